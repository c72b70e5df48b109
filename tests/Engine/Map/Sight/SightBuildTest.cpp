// SightBuildTest: the sight data built from placed prop models: vertices and footprints, the tree's splits, the written bytes, the matrix inverse and the bloat of the Stripped chunk.
#include "SightTestUtil.h"

#include "Engine/Map/Props/Props.h"
#include "../Props/PropsChunkWriter.h"
#include "Engine/Map/Zones/Zones.h"
#include "../Zones/ZonesWriter.h"
#include "Engine/Model/Model.h"

#include <math.h>

namespace SightBuildTestNs {

using namespace SightTest;
namespace Mw = ModelFileWriter;

struct Built {
    TArray<u8>          tree;
    TArray<StPlacement> placements;
    TArray<u8>          models;
};

static void BuildAll (const float rect[4], const std::vector<StSource> & list, Built * out) {
    TArray<StSource> sources;
    for (const StSource & source : list)
        sources.Add(source);
    StBuild(rect, sources, &out->tree, &out->placements, &out->models);
}

// The indices listed by each node, in the tree's order.
static std::vector<std::vector<u32>> Lists (const Built & built) {
    std::vector<std::vector<u32>> lists;
    for (const ReadNode & node : ReadTree(built.tree))
        lists.push_back(node.placements);
    return lists;
}

class SightBuild : public ::testing::Test {
protected:
    SightBuild() : m_files(L"SightBuild") {
        m_box  = m_files.Write(L"box.col", { Mw::Hull { 0, Mw::CubePlanes(1) } });
        m_big  = m_files.Write(L"big.col", { Mw::Hull { 0, Mw::CubePlanes(300) } });
        m_mid  = m_files.Write(L"mid.col", { Mw::Hull { 0, Mw::CubePlanes(10) } });
        m_slab = m_files.Write(L"slab.col", { Mw::Hull { 0, { { 1, 0, 0, -1 }, { -1, 0, 0, -1 }, { 0, 1, 0, -1 } } } });
        m_mixed = m_files.Write(
            L"mixed.col", { Mw::Hull { 0, Mw::CubePlanes(1) }, Mw::Hull { 4, { { 1, 0, 0, -1 }, { -1, 0, 0, -1 } } } });
        m_state = m_files.Write(L"state.col", { Mw::Hull { 1, Mw::CubePlanes(1) }, Mw::Hull { 2, Mw::CubePlanes(3) } });
    }

    ModelFolder  m_files;
    std::wstring m_box, m_big, m_mid, m_slab, m_mixed, m_state;
};

TEST_F(SightBuild, NoPlacementsGiveOneEmptyNode) {
    const float rect[4] = { 0, 0, 100, 50 };
    Built       built;
    BuildAll(rect, {}, &built);
    ASSERT_EQ(built.tree.Count(), 16u);
    const std::vector<ReadNode> nodes = ReadTree(built.tree);
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_EQ(nodes[0].first, 0u);
    EXPECT_EQ(nodes[0].second, 0u);
    EXPECT_EQ(nodes[0].split, 50.0f);
    EXPECT_TRUE(nodes[0].placements.empty());
    EXPECT_EQ(built.placements.Count(), 0u);
    EXPECT_EQ(built.models.Count(), 0u);

    TArray<StSource> none;
    StSight *        sight = Import(BuildChunk(rect, none));
    ASSERT_NE(sight, nullptr);
    float fraction = 5;
    EXPECT_FALSE(StQueryLine(sight, Vec3 { 0, 0, 0 }, Vec3 { 100, 50, 0 }, 0, &fraction, 2));
    EXPECT_EQ(fraction, 1.0f);
    StDestroy(sight);
}

TEST_F(SightBuild, ModelsWithoutVolumeBlockNothing) {
    const float        rect[4] = { 0, 0, 1000, 1000 };
    CTestLogCapture    log;
    const std::wstring missing = L"SightBuild\\absent.col";
    const struct {
        const char *         what;
        const std::wstring * model;
    } cases[] = { { "planes that enclose nothing", &m_slab },
                  { "one solid of two encloses nothing", &m_mixed },
                  { "no collision data", &missing } };
    for (const auto & c : cases) {
        Built built;
        BuildAll(rect, { Source(*c.model, 100, 100, 0) }, &built);
        EXPECT_EQ(built.placements.Count(), 0u) << c.what;
        EXPECT_EQ(built.models.Count(), 0u) << c.what;
        EXPECT_EQ(built.tree.Count(), 16u) << c.what;
    }
}

TEST_F(SightBuild, SixthSmallPlacementSplitsALeaf) {
    const float           rect[4] = { 0, 0, 1000, 1000 };
    const float           xs[5]   = { 100, 200, 300, 600, 800 };
    std::vector<StSource> five;
    for (float x : xs)
        five.push_back(Source(m_box, x, 100, 0));
    Built built;
    BuildAll(rect, five, &built);
    EXPECT_EQ(Lists(built), (std::vector<std::vector<u32>> { { 0, 1, 2, 3, 4 } }));

    // The sixth: the root's placements go down into its halves, x at or
    // below 500 and above; the tree is written second half first.
    std::vector<StSource> six = five;
    six.push_back(Source(m_box, 700, 700, 0));
    BuildAll(rect, six, &built);
    std::vector<ReadNode> nodes = ReadTree(built.tree);
    ASSERT_EQ(nodes.size(), 3u);
    EXPECT_EQ(Lists(built), (std::vector<std::vector<u32>> { {}, { 0, 1, 2 }, { 3, 4, 5 } }));
    EXPECT_EQ(nodes[0].split, 500.0f);
    EXPECT_EQ(nodes[1].split, 500.0f) << "the halves split y at their middle";
    EXPECT_EQ(nodes[0].second, nodes[1].offset);
    EXPECT_EQ(nodes[0].first, nodes[2].offset);
    EXPECT_EQ(built.placements[0].matrix[0][3], -600.0f);
    EXPECT_EQ(built.placements[2].matrix[1][3], -700.0f);
    EXPECT_EQ(built.placements[3].matrix[0][3], -100.0f);

    // More than a quarter of the root stays there; one across the root's
    // split is listed on both sides, and written once.
    six.push_back(Source(m_big, 500, 500, 0));
    six.push_back(Source(m_mid, 500, 300, 0));
    BuildAll(rect, six, &built);
    EXPECT_EQ(Lists(built), (std::vector<std::vector<u32>> { { 0 }, { 1, 2, 3, 4 }, { 5, 6, 7, 4 } }));
    EXPECT_EQ(built.placements.Count(), 8u);
    EXPECT_EQ(built.placements[0].matrix[0][3], -500.0f);
    EXPECT_EQ(built.placements[4].matrix[1][3], -300.0f);
}

static unsigned Depth (const TArray<u8> & tree, u32 at) {
    const u32      first = ReadWord(tree.Data() + at), second = ReadWord(tree.Data() + at + 4);
    const unsigned a = first ? 1 + Depth(tree, first) : 0, b = second ? 1 + Depth(tree, second) : 0;
    return a > b ? a : b;
}

// Footprints of no area are never too large to go down: many at one spot
// would split the tree once more for each. The tree stops at its deepest
// level, and the import takes what the build writes.
TEST_F(SightBuild, FootprintsOfNoAreaStopAtTheDeepestLevel) {
    const std::wstring sheet   = m_files.Write(L"sheet.col", { Mw::Hull { 0,
                                                                        { { 1, 0, 0, 0 },
                                                                            { -1, 0, 0, 0 },
                                                                            { 0, 1, 0, 0 },
                                                                            { 0, -1, 0, 0 },
                                                                            { 0, 0, 1, -5 },
                                                                            { 0, 0, -1, -5 } } } });
    const float        rect[4] = { 0, 0, 1000, 1000 };
    TArray<StSource>   sources;
    for (int i = 0; i < 200; ++i)
        sources.Add(Source(sheet, 300, 300, 0));
    Built built;
    StBuild(rect, sources, &built.tree, &built.placements, &built.models);
    ASSERT_EQ(built.placements.Count(), 200u);
    EXPECT_EQ(Depth(built.tree, 0), ST_TREE_MAX_DEPTH);
    StSight * sight = Import(BuildChunk(rect, sources));
    ASSERT_NE(sight, nullptr);
    EXPECT_TRUE(StQueryLine(sight, Vec3 { 300, 300, -20 }, Vec3 { 300, 300, 20 }, 0, nullptr, 0));
    StDestroy(sight);
}

// The vertex search grows with the fourth power of a solid's planes: a solid
// of too many is taken to enclose nothing, with an error.
TEST_F(SightBuild, SolidOfTooManyPlanesBlocksNothing) {
    std::vector<std::vector<float>> planes = Mw::CubePlanes(1);
    while (planes.size() <= ST_SOLID_MAX_PLANES)
        planes.push_back({ 0, 0, 1, -1 - (float)planes.size() });
    const std::wstring many    = m_files.Write(L"many.col", { Mw::Hull { 0, planes } });
    const float        rect[4] = { 0, 0, 1000, 1000 };
    CTestLogCapture    log;
    Built              built;
    BuildAll(rect, { Source(many, 100, 100, 0) }, &built);
    EXPECT_EQ(built.placements.Count(), 0u);
    EXPECT_EQ(log.Count(L"planes; the model blocks nothing"), 1);
    planes.pop_back();
    const std::wstring enough = m_files.Write(L"enough.col", { Mw::Hull { 0, planes } });
    BuildAll(rect, { Source(enough, 100, 100, 0) }, &built);
    EXPECT_EQ(built.placements.Count(), 1u);
}

TEST_F(SightBuild, PlacementsCarryTheirPoseAndId) {
    const float rect[4] = { 0, 0, 1000, 1000 };
    // Two names for one file: the model is written once.
    std::wstring upper = m_box;
    for (wchar_t & c : upper)
        c = (wchar_t)towupper(c);
    StSource turned = Source(m_box, 100, 200, 0, 9, 2);
    turned.forward  = Vec3 { 1, 0, 0 };
    TArray<StSource> sources;
    sources.Add(turned);
    sources.Add(Source(upper, 400, 200, 0, 10));
    Built built;
    StBuild(rect, sources, &built.tree, &built.placements, &built.models);
    EXPECT_EQ(built.models.Count(), 4u + 4 + 8 + 6 * 16);
    ASSERT_EQ(built.placements.Count(), 2u);

    StSight * sight = Import(BuildChunk(rect, sources));
    ASSERT_NE(sight, nullptr);
    float fraction = 5;
    // Scale 2 makes the box half-size 2.
    EXPECT_TRUE(StQueryLine(sight, Vec3 { 90, 200, 0 }, Vec3 { 110, 200, 0 }, 0, &fraction, 0));
    EXPECT_NEAR(fraction, 0.4f, 1e-5f);
    EXPECT_TRUE(StQueryLine(sight, Vec3 { 100, 190, 0 }, Vec3 { 100, 210, 0 }, 0, &fraction, 0));
    EXPECT_NEAR(fraction, 0.4f, 1e-5f);
    EXPECT_FALSE(StQueryLine(sight, Vec3 { 90, 202.5f, 0 }, Vec3 { 110, 202.5f, 0 }, 0, &fraction, 0));
    EXPECT_TRUE(StQueryLine(sight, Vec3 { 390, 200, 0 }, Vec3 { 410, 200, 0 }, 0, &fraction, 0));
    EXPECT_NEAR(fraction, 0.45f, 1e-5f);
    ASSERT_EQ(sight->data->placements.Count(), 2u);
    EXPECT_EQ(sight->data->placements[0].id + sight->data->placements[1].id, 19);
    StDestroy(sight);
}

TEST_F(SightBuild, StateSolidsKeepTheirFlags) {
    const float      rect[4] = { 0, 0, 1000, 1000 };
    TArray<StSource> sources;
    sources.Add(Source(m_state, 10, 0, 0, 77));
    StSight * sight = Import(BuildChunk(rect, sources));
    ASSERT_NE(sight, nullptr);
    const Vec3 a = { 0, 0, 0 }, b = { 20, 0, 0 };
    float      fraction;
    EXPECT_FALSE(StQueryLine(sight, a, b, 0, &fraction, 0));
    StSetState(sight, 77, 1);
    EXPECT_TRUE(StQueryLine(sight, a, b, 0, &fraction, 0));
    EXPECT_NEAR(fraction, 0.45f, 1e-6f);
    StSetState(sight, 77, 2);
    EXPECT_TRUE(StQueryLine(sight, a, b, 0, &fraction, 0));
    EXPECT_NEAR(fraction, 0.35f, 1e-6f);
    StDestroy(sight);
}

static void Multiply (const float a[3][4], const float b[3][4], float out[3][4]) {
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c)
            out[r][c] = a[r][0] * b[0][c] + a[r][1] * b[1][c] + a[r][2] * b[2][c] + (c == 3 ? a[r][3] : 0);
    }
}

TEST(SightMatrix, InverseUndoesThePlacement) {
    const struct {
        Vec3  position, forward, up;
        float scale;
    } cases[] = {
        { { 0, 0, 0 }, { 0, 1, 0 }, { 0, 0, -1 }, 1 },
        { { 100, -200, 30 }, { 0.6f, 0.8f, 0 }, { 0, 0, -1 }, 2.5f },
        { { 7, 8, 9 }, { 0, 0.6f, 0.8f }, { 0, 0.8f, -0.6f }, 0.5f },
    };
    for (const auto & c : cases) {
        float m[3][4], inverse[3][4], product[3][4];
        MathMatrixFromAxes(c.position, c.forward, c.up, c.scale, m[0], m[1], m[2]);
        StMatrixInvert(m, inverse);
        Multiply(inverse, m, product);
        for (int r = 0; r < 3; ++r)
            for (int col = 0; col < 4; ++col)
                EXPECT_NEAR(product[r][col], r == col ? 1.0f : 0.0f, 1e-4f) << r << "," << col;
    }
    // Too small a determinant leaves the matrix as it was.
    const float flat[3][4] = { { 1, 0, 0, 5 }, { 0, 1, 0, 6 }, { 0, 0, 0.000000001f, 7 } };
    float       out[3][4];
    StMatrixInvert(flat, out);
    EXPECT_EQ(memcmp(out, flat, sizeof(out)), 0);
}

TEST(SightSources, PropsAndGroundcoverBecomeSources) {
    TArray<PrSightProp> props;
    props.Add(PrSightProp { L"a", { 1, 2, 3 }, { 1, 0, 0 }, { 0, 0, -1 }, 2, 5, 0, 0 });
    props.Add(PrSightProp { L"skipped", { 0, 0, 0 }, { 0, 1, 0 }, { 0, 0, -1 }, 1, 6, 0x80 | 1, 1 });
    props.Add(PrSightProp { L"b", { 4, 5, 6 }, { 0, 1, 0 }, { 0, 0, -1 }, 1, (u32)-1, 0x7f, 2 });
    TArray<ZnPlacement> zones;
    ZnPlacement         tree {};
    wcscpy(tree.model, L"tree");
    tree.position = Vec3 { 7, 8, 9 };
    tree.up       = Vec3 { 0, 0.6f, -0.8f };
    tree.scale    = 3;
    zones.Add(tree);
    TArray<StSource> sources;
    StGatherSources(props, zones, &sources);
    ASSERT_EQ(sources.Count(), 3u);
    EXPECT_STREQ(sources[0].model, L"a");
    EXPECT_EQ(sources[0].forward.x, 1.0f);
    EXPECT_EQ(sources[0].up.z, -1.0f);
    EXPECT_EQ(sources[0].scale, 2.0f);
    EXPECT_EQ(sources[0].id, 5);
    EXPECT_STREQ(sources[1].model, L"b");
    EXPECT_EQ(sources[1].id, -1);
    EXPECT_STREQ(sources[2].model, L"tree");
    EXPECT_EQ(sources[2].forward.y, 1.0f);
    EXPECT_EQ(sources[2].up.y, 0.6f);
    EXPECT_EQ(sources[2].scale, 3.0f);
    EXPECT_EQ(sources[2].id, -1);
}

TEST_F(SightBuild, BloatWritesTheBuiltSections) {
    const MapParams params = Params(0, 0, 1000, 1000);
    // One zone around the far corner of slot 4 of level-1 cell (0, 0), at
    // (103.2, 64.8), reaching over the coverage mask's first cell edge: one
    // box grows there at level 1; the level-0 boxes of the same zone lie
    // below the level the sight takes.
    const std::u16string box(m_box.begin(), m_box.end());
    ZnWChunk             chunk;
    ZnWDef               def;
    def.id = 1;
    ZnWModel tree;
    tree.size     = 12;
    tree.pattern  = 4;
    tree.names    = { box };
    ZnWModel grass = tree;
    grass.size     = 5;
    def.models     = { tree, grass };
    chunk.defs     = { def };
    chunk.modelList = { { 1, 0 } };
    chunk.zones    = { ZnWChunk::Square(1, 83, 45, 123, 200) };
    const std::string    zonesChunk = chunk.Build();
    TArray<u8>           zonesBloated;
    ASSERT_TRUE(ZnDataBloat(params, (unsigned)zonesChunk.size(), zonesChunk.data(), &zonesBloated));
    const std::u16string deps16 = chunk.Deps();
    const std::wstring   deps(deps16.begin(), deps16.end());
    PrProps *            props = PrCreate(params);
    CZones * zones = ZnCreateFromBloat(params, 0, zonesBloated.Count(), zonesBloated.Data(), deps.c_str());
    ASSERT_NE(zones, nullptr);
    const std::string stripped = Sw::Stripped();
    TArray<u8>        out;
    ASSERT_TRUE(StDataBloat(params, 0, (unsigned)stripped.size(), stripped.data(), props, zones, nullptr, &out));
    const std::string bloated((const char *)out.Data(), out.Count());
    EXPECT_EQ(bloated.substr(0, 8), stripped.substr(0, 8));
    EXPECT_EQ(bloated.substr(bloated.size() - 5), std::string("\xff\0\0\0\0", 5));
    StSight * sight = Import(bloated);
    ASSERT_NE(sight, nullptr);
    EXPECT_EQ(sight->data->placements.Count(), 1u);
    // The box turns by its random angle: its side lies 1 to 1.41 from its centre.
    float fraction;
    EXPECT_TRUE(StQueryLine(sight, Vec3 { 93.2f, 64.8f, 0 }, Vec3 { 123.2f, 64.8f, 0 }, 0, &fraction, 0));
    EXPECT_GE(fraction, (10 - 1.4143f) / 30);
    EXPECT_LE(fraction, 0.3f + 1e-5f);
    StDestroy(sight);

    CTestLogCapture   log;
    const std::string bad[] = { "",
                                stripped.substr(0, 7),
                                Sw::Stripped(0x53474855),
                                Sw::Stripped(0x53474854, 3),
                                stripped.substr(0, 8),
                                stripped.substr(0, 8) + "\x01" };
    for (const std::string & chunk : bad) {
        EXPECT_FALSE(StDataBloat(params, 0, (unsigned)chunk.size(), chunk.data(), props, zones, nullptr, &out))
            << chunk.size();
    }
    for (const TestLogLine & line : log.Lines())
        EXPECT_EQ(line.first, LOG_ERROR);
    ZnDestroy(zones);
    PrDestroy(props);
}

// Props of the Bloated props chunk: one whose flags have 0x80 never
// blocks, and an addressed one takes its state by its id.
TEST_F(SightBuild, BloatPlacesThePropsOfTheLayer) {
    const MapParams params = Params(-1000, -1000, 1000, 1000);
    PropWChunk      chunk;
    chunk.stage = 2;
    PropWBloat prop;
    prop.position[0] = 10;
    chunk.bloat.push_back(prop);
    prop.position[0] = 5;
    prop.flags       = 0x80;
    chunk.bloat.push_back(prop);
    prop.position[0] = 40;
    prop.flags       = 0;
    prop.name        = 1;
    chunk.bloat.push_back(prop);
    chunk.ids.push_back({ 42, 2 });
    chunk.owners             = { 0 };
    const std::string  bytes = chunk.Build();
    const std::wstring names = m_box + L'\0' + m_state + L'\0' + L'\0';
    PrProps *          props = PrDataImport(params, (unsigned)bytes.size(), bytes.data(), names.c_str(), 1);
    ASSERT_NE(props, nullptr);

    const std::string stripped = Sw::Stripped();
    TArray<u8>        out;
    ASSERT_TRUE(StDataBloat(params, 0, (unsigned)stripped.size(), stripped.data(), props, nullptr, nullptr, &out));
    PrDestroy(props);
    StSight * sight = StCreateFromBloat(kGuid, params, out.Count(), out.Data());
    ASSERT_NE(sight, nullptr);
    EXPECT_EQ(sight->data->placements.Count(), 2u);
    float fraction;
    EXPECT_TRUE(StQueryLine(sight, Vec3 { 0, 0, 0 }, Vec3 { 100, 0, 0 }, 0, &fraction, 0));
    EXPECT_NEAR(fraction, 0.09f, 1e-6f) << "the box at 10, not the one at 5";
    EXPECT_TRUE(StQueryLine(sight, Vec3 { 30, 0, 0 }, Vec3 { 50, 0, 0 }, 0, nullptr, 0) == false);
    StSetState(sight, 42, 2);
    EXPECT_TRUE(StQueryLine(sight, Vec3 { 30, 0, 0 }, Vec3 { 50, 0, 0 }, 0, &fraction, 0));
    EXPECT_NEAR(fraction, 0.35f, 1e-6f);
    StDestroy(sight);
}

} // namespace SightBuildTestNs
