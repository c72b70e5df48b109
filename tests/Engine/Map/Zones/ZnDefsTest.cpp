// ZnDefsTest: zone definitions' levels, fade starts and ids, the model list's ordinals and the facts read from model files.
#include "ZonesTestFixture.h"

#include "../../Model/ModelFileWriter.h"

#include <stdio.h>

using namespace ZonesTest;

namespace {

class ZnDefs : public ::testing::Test {
protected:
    void SetUp () override { ZnDefsInit(&m_defs); }
    void TearDown () override {
        ZnDefsDestroy(&m_defs);
        ZnSetDensity(1);
    }
    // One model of the size and fade kind with one variant.
    ZoneDef * Def (u32 id, float size, u32 fadeKind = 0, const wchar_t * name = nullptr) {
        const u32   variants = 1, pattern = 0, flags = 0;
        const float zero = 0, one = 1, density = 1;
        return ZnDefCreate(&m_defs, id, name, 1, &fadeKind, &size, &zero, &density, &zero, &pattern, &variants, &one,
                           L"a.mdl", &flags);
    }
    CZoneDefs       m_defs;
    CTestLogCapture m_log;
};

} // namespace

TEST_F(ZnDefs, SizesChooseLevels) {
    const struct {
        float size;
        u32   level;
    } cases[] = { { 0, 0 }, { 9.59f, 0 }, { 9.6f, 1 }, { 19.19f, 1 }, { 19.2f, 2 }, { 38.4f, 3 }, { 76.8f, 4 },
                  { 153.59f, 4 }, { 153.6f, 4 }, { 5000, 4 } };
    for (const auto & c : cases)
        EXPECT_EQ(Def(0, c.size)->models[0].level, c.level) << c.size;
}

TEST_F(ZnDefs, FadeStartsByKindAndDensity) {
    const struct {
        u32   density;
        u32   level;
        u32   kind;
        float start;
    } cases[] = {
        { 1, 2, 2, 5296 }, { 1, 2, 7, 6296 }, { 1, 2, 0, 6796 }, { 1, 0, 2, 960 },  { 1, 4, 1, 14360 },
        { 2, 0, 0, 7180 }, { 2, 1, 2, 6832 },
    };
    for (const auto & c : cases)
        EXPECT_EQ(ZnDefFadeStart(c.level, c.kind, c.density), c.start) << c.density << " " << c.level << " " << c.kind;
    ZnSetDensity(2);
    EXPECT_EQ(Def(0, 30, 2)->models[0].fadeStart, 12592.0f);     // level 2: 14592 - 2000
}

TEST_F(ZnDefs, FreedIdsAreReusedLastInFirstOut) {
    for (u32 id = 1; id <= 4; ++id)
        ZnDefAddRef(Def(id, 5));
    ZnDefRelease(m_defs.m_defArray[3]);
    const u32 changes = m_defs.changes;
    ZnDefPurge(&m_defs);
    EXPECT_EQ(m_defs.m_defArray[3], nullptr);
    EXPECT_EQ(m_defs.changes, changes + 1);
    EXPECT_EQ(Def(0, 5)->id, 3u);
    EXPECT_EQ(Def(0, 5)->id, 5u);
    for (u32 id : { 1u, 2u, 4u })
        ZnDefRelease(m_defs.m_defArray[id]);
}

TEST_F(ZnDefs, ZeroModelsAreLoggedByNameOrId) {
    const u32   none = 0;
    const float zero = 0;
    ZnDefCreate(&m_defs, 0, L"meadow", 1, &none, &zero, &zero, &zero, &zero, &none, &none, nullptr, L"", nullptr);
    ZnDefCreate(&m_defs, 7, nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, L"",
                nullptr);
    EXPECT_EQ(m_log.Count(L"Zones: Zone definition meadow has zero models"), 1);
    EXPECT_EQ(m_log.Count(L"Zones: Zone id #7 has zero models"), 1);
}

TEST_F(ZnDefs, ClusterNamesAreTheLevelZeroVariantsOnce) {
    const u32   counts[2] = { 3, 1 }, kinds[2] = { 0, 0 }, patterns[2] = { 0, 0 }, flags[4] = {};
    const float sizes[2] = { 3, 50 }, zero[2] = {}, cumulative[4] = { 0.5f, 0.9f, 1, 1 };
    ZoneDef * def = ZnDefCreate(&m_defs, 0, nullptr, 2, kinds, sizes, zero, zero, zero, patterns, counts, cumulative,
                                L"grass.mdl\0GRASS.mdl\0clover.mdl\0tree.mdl\0", flags);
    TArray<const wchar_t *> names;
    ZnDefCollectClusterNames(&m_defs, true, &names);
    EXPECT_EQ(names.Count(), 0u);       // referenced by no zone
    ZnDefAddRef(def);
    ZnDefCollectClusterNames(&m_defs, true, &names);
    ASSERT_EQ(names.Count(), 2u);
    EXPECT_STREQ(names[0], L"grass.mdl");
    EXPECT_STREQ(names[1], L"clover.mdl");
    EXPECT_STREQ(def->models[1].names[0], L"tree.mdl");
    ZnDefRelease(def);
}

TEST(ZnModelList, RepeatedNameTakesOneOrdinal) {
    CZoneModels models;
    ZnModelsInit(&models);
    const wchar_t * names[4] = { L"a.mdl", L"b.mdl", L"A.MDL", L"c.mdl" };
    const u32       sizes[8] = { 8, 8, 16, 8, 32, 32, 64, 32 };
    ZnModelListSet(&models, 4, names, sizes);
    ASSERT_EQ(models.list.Count(), 3u);
    EXPECT_EQ(ZnModelListFind(&models, L"B.mdl")->ordinal, 2u);
    EXPECT_EQ(ZnModelListFind(&models, L"c.mdl")->ordinal, 3u);
    EXPECT_EQ(ZnModelListFind(&models, L"c.mdl")->width, 64u);
    EXPECT_EQ(ZnModelListFind(&models, L"a.mdl")->width, 8u);
    EXPECT_EQ(ZnModelListFind(&models, L"d.mdl"), nullptr);
    // A new list replaces the old.
    ZnModelListSet(&models, 1, names + 3, sizes + 6);
    EXPECT_EQ(ZnModelListFind(&models, L"c.mdl")->ordinal, 1u);
    EXPECT_EQ(ZnModelListFind(&models, L"a.mdl"), nullptr);
    ZnModelsDestroy(&models);
}

// Model files on disk written from the layout: the bounding-cylinder list
// (kind, a, b) and the class flags.
class ZnModelInfo : public ::testing::Test {
protected:
    void SetUp () override { m_folder = TestScratchFolder(L"ZonesModels"); }
    void TearDown () override {
        ZnModelsDestroy(&m_models);
        TestRemoveTree(m_folder);
    }
    std::wstring Model (const wchar_t * name, const std::vector<std::vector<uint32_t>> & records, u32 headerFlags) {
        namespace Cw = ModelFileWriter;
        const std::string bytes = Cw::File({ Cw::InfoChunk(0, headerFlags), Cw::ListChunk(4007, 1, records) });
        const std::wstring path = m_folder + L"\\" + name;
        FILE *             out  = _wfopen(path.c_str(), L"wb");
        EXPECT_TRUE(out);
        if (out) {
            fwrite(bytes.data(), 1, bytes.size(), out);
            fclose(out);
        }
        return path;
    }
    static u32 Bits (float f) {
        u32 word;
        memcpy(&word, &f, 4);
        return word;
    }
    CZoneModels  m_models;
    std::wstring m_folder;
};

TEST_F(ZnModelInfo, FactsOfTheFile) {
    const struct {
        const wchar_t * name;
        std::vector<std::vector<uint32_t>> records;
        u32   flags;
        float extent, height, fade;
        u32   flag;
    } cases[] = {
        { L"small.mdl", { { 0, Bits(10), Bits(30), 0 } }, 0, 0, 30, 3000, 0 },
        { L"tall.mdl", { { 0, Bits(100), Bits(500), 0 } }, 0x40, 0, 500, 3393.8f, 1 },
        { L"huge.mdl", { { 0, Bits(5000), Bits(1), 0 } }, 0, 0, 1, 16000, 0 },
        { L"wide.mdl", { { 1, Bits(44), Bits(12), 0 }, { 0, Bits(1), Bits(99), 0 } }, 0xBF, 44, 12, 3000, 0 },
    };
    for (const auto & c : cases) {
        const std::wstring path = Model(c.name, c.records, c.flags);
        const ZoneModelInfo * info = ZnModelInfoGet(&m_models, path.c_str());
        EXPECT_EQ(info->extent, c.extent) << c.name;
        EXPECT_EQ(info->height, c.height) << c.name;
        EXPECT_NEAR(info->fadeDistance, c.fade, 0.1f) << c.name;
        EXPECT_EQ(info->flag, c.flag) << c.name;
        EXPECT_EQ(ZnModelInfoGet(&m_models, path.c_str()), info);     // cached
    }
    const ZoneModelInfo * missing = ZnModelInfoGet(&m_models, L"gone.mdl");
    EXPECT_EQ(missing->fadeDistance, 3000.0f);
    EXPECT_EQ(missing->height, 0.0f);
}
