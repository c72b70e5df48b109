// SightImportTest: the Bloated Sight chunk's import: a good chunk's data, and every damaged offset, count and section refused with an error.
#include "SightTestUtil.h"

namespace SightImportTestNs {

using namespace SightTest;

static std::string GoodModels (std::vector<u32> * offsets) {
    return Sw::Models({ { Sw::Solid { 12, Sw::BoxPlanes(1) } },
                        { Sw::Solid { 4, Sw::BoxPlanes(2) }, Sw::Solid { 9, Sw::BoxPlanes(3) } } },
                      offsets);
}

TEST(SightImport, KeepsTheSectionsAndTheIds) {
    std::vector<u32>  models;
    const std::string modelBytes = GoodModels(&models);
    const std::string tree       = Sw::Tree({ Sw::Node { 0, 24, 10, { 0, 2 } }, Sw::Node { 0, 0, 5, { 1 } } });
    const std::string placements = Sw::Placements(
        { Sw::At(models[0], 1, 2, 3, 40), Sw::At(models[1], 4, 5, 6), Sw::At(models[1], 7, 8, 9, 41) });
    const std::string chunk = Sw::Chunk(tree, placements, modelBytes);
    StSight * sight = Import(chunk);
    ASSERT_NE(sight, nullptr);
    const StData * data = sight->data;
    EXPECT_EQ(std::string((const char *)data->tree.Data(), data->tree.Count()), tree);
    EXPECT_EQ(std::string((const char *)data->models.Data(), data->models.Count()), modelBytes);
    ASSERT_EQ(data->placements.Count(), 3u);
    EXPECT_EQ(data->placements[1].model, models[1]);
    EXPECT_EQ(data->placements[2].matrix[1][3], -8.0f);
    EXPECT_EQ(data->placements[2].id, 41);
    EXPECT_EQ(sight->stamps.Count(), 3u);
    ASSERT_EQ(sight->states.Count(), 3u);
    EXPECT_EQ(sight->states[0] | sight->states[1] | sight->states[2], 0u);
    EXPECT_EQ(data->guid[3], 4u);
    EXPECT_EQ(data->rect[2], 1000.0f);
    StSetState(sight, 41, 2);
    StSetState(sight, 40, 1);
    EXPECT_EQ(sight->states[0], 1u);
    EXPECT_EQ(sight->states[1], 0u);
    EXPECT_EQ(sight->states[2], 2u);
    StDestroy(sight);
}

TEST(SightImport, EmptySectionsImportAsNoTree) {
    StSight * sight = Import(Sw::Chunk("", "", ""));
    ASSERT_NE(sight, nullptr);
    EXPECT_FALSE(StQueryLine(sight, Vec3 { 0, 0, 0 }, Vec3 { 9, 9, 9 }, 0, nullptr, 1));
    StDestroy(sight);
}

TEST(SightImport, DamagedChunksAreRefused) {
    std::vector<u32>  models;
    const std::string modelBytes = GoodModels(&models);
    const std::string placements = Sw::Placements({ Sw::At(models[0], 0, 0, 0), Sw::At(models[1], 0, 0, 0) });
    const std::string tree       = Sw::Tree({ Sw::Node { 0, 0, 10, { 0, 1 } } });
    const std::string good       = Sw::Chunk(tree, placements, modelBytes);
    StSight *         whole      = Import(good);
    ASSERT_NE(whole, nullptr) << "the chunk the cases damage";
    StDestroy(whole);
    MapBytes swapped;
    swapped.U32(0x53474854);
    swapped.U32(2);
    swapped.Section(2, 1, placements);
    swapped.Section(2, 0, tree);
    swapped.Section(2, 2, modelBytes);
    swapped.Section(2, 255, "");

    // A model whose solid count, solid offset or plane count runs past the bytes.
    std::string solidCount = modelBytes, solidOffset = modelBytes, planeCount = modelBytes;
    const u32   hugeCount = 0x40000001; // times 4 wraps 32 bits to 4
    memcpy(&solidCount[models[1]], &hugeCount, 4);
    const u32 past = (u32)modelBytes.size() - 4;
    memcpy(&solidOffset[models[1] + 8], &past, 4);
    const u32 manyPlanes = 0x10000001; // times 16 wraps 32 bits to 16
    memcpy(&planeCount[models[0] + 12], &manyPlanes, 4);
    // A chain of nodes deeper than any build makes.
    std::vector<Sw::Node> chain;
    for (u32 i = 0; i < 40; ++i)
        chain.push_back(Sw::Node { i + 1 < 40 ? (i + 1) * 16 : 0, 0, 0, {} });

    const struct {
        const char * what;
        std::string  chunk;
    } cases[] = {
        { "empty", "" },
        { "short header", good.substr(0, 7) },
        { "signature", Sw::Chunk(tree, placements, modelBytes, 0x53474855) },
        { "version", Sw::Chunk(tree, placements, modelBytes, 0x53474854, 1) },
        { "no tree section", good.substr(0, 8) },
        { "tree length past the chunk", good.substr(0, 8 + 5 + tree.size() - 1) },
        { "placements cut", good.substr(0, 8 + 5 + tree.size() + 5 + 10) },
        { "no end tag", good.substr(0, good.size() - 5) },
        { "sections out of order", swapped.bytes },
        { "placements not whole", Sw::Chunk(tree, placements + "1234", modelBytes) },
        { "model offset past the bytes",
          Sw::Chunk(tree, Sw::Placements({ Sw::At((u32)modelBytes.size(), 0, 0, 0) }), modelBytes) },
        { "model head cut",
          Sw::Chunk(tree, Sw::Placements({ Sw::At((u32)modelBytes.size() - 2, 0, 0, 0) }), modelBytes) },
        { "solid count past the bytes", Sw::Chunk(tree, placements, solidCount) },
        { "solid offset past the bytes", Sw::Chunk(tree, placements, solidOffset) },
        { "plane count past the bytes", Sw::Chunk(tree, placements, planeCount) },
        { "node count past the bytes",
          Sw::Chunk(Sw::Tree({ Sw::Node { 0, 0, 10, { 0, 1 } } }).substr(0, 20), placements, modelBytes) },
        { "placement index past the count",
          Sw::Chunk(Sw::Tree({ Sw::Node { 0, 0, 10, { 0, 2 } } }), placements, modelBytes) },
        { "child past the bytes", Sw::Chunk(Sw::Tree({ Sw::Node { 16, 0, 10, {} } }), placements, modelBytes) },
        { "child straddling the end", Sw::Chunk(Sw::Tree({ Sw::Node { 8, 0, 10, {} } }), placements, modelBytes) },
        { "child is its parent",
          Sw::Chunk(Sw::Tree({ Sw::Node { 16, 0, 10, {} }, Sw::Node { 0, 16, 0, {} } }), placements, modelBytes) },
        { "child before its parent",
          Sw::Chunk(Sw::Tree({ Sw::Node { 16, 0, 10, {} }, Sw::Node { 0, 32, 0, {} }, Sw::Node { 16, 0, 0, {} } }),
                    placements, modelBytes) },
        { "a node reached twice",
          Sw::Chunk(Sw::Tree({ Sw::Node { 16, 16, 10, {} }, Sw::Node { 0, 0, 0, {} } }), placements, modelBytes) },
        { "deeper than a build", Sw::Chunk(Sw::Tree(chain), placements, modelBytes) },
    };
    CTestLogCapture log;
    for (const auto & c : cases) {
        StSight * sight = Import(c.chunk);
        EXPECT_EQ(sight, nullptr) << c.what;
        if (sight)
            StDestroy(sight);
    }
    for (const TestLogLine & line : log.Lines())
        EXPECT_EQ(line.first, LOG_ERROR);
}

TEST(SightImport, NullBytesWithALengthAssert) {
    EXPECT_ASSERTION(StCreateFromBloat(kGuid, Params(0, 0, 1, 1), 5, nullptr), "bloatData || !bloatDataLength");
}

} // namespace SightImportTestNs
