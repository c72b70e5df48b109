// EnvImportTest: the Environment chunk import: conversions, optional and required sections, refused bodies, name references.
#include "EnvTestFixture.h"

#include <math.h>

namespace EnvImportTest {

using namespace EnvChunkWriter;

class EnvImport : public EnvTest {
protected:
    // The bare import, without set-up; null when it fails.
    Environment * Import (const Chunk & chunk, const std::vector<wchar_t> & deps = Deps({})) {
        Bytes body = chunk.Build();
        return Import(body, deps);
    }
    Environment * Import (const Bytes & body, const std::vector<wchar_t> & deps = Deps({})) {
        Environment * env = EnvImportData((unsigned)body.size(), body.data(), deps.data());
        if (env)
            m_imported.push_back(env);
        return env;
    }
    void TearDown () override {
        for (Environment * env : m_imported)
            delete env;
        EnvTest::TearDown();
    }
    std::vector<Environment *> m_imported;
};

TEST_F(EnvImport, GlobalRecordConvertsEveryField) {
    static const uint8_t  amb[3]   = {10, 20, 30};
    static const uint8_t  sun[3]   = {40, 50, 60};
    static const uint16_t names[4] = {0, 1, 2, 3};
    static const float    water[10] = {5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
    Chunk c = Minimal();
    c.tables[kCloud].push_back(CloudEntry(64, 32, 2500, 128, 192, 4));
    c.tables[kPost].push_back(PostEntry(128, 64, 32, 1, 2, 3));
    c.tables[kFog].push_back(FogEntry(7, 8, 9, 4000, 9000, -300, 200));
    c.tables[kLight].push_back(LightEntry(amb, 64, sun, 192));
    c.tables[kAux].push_back(AuxEntry(5));
    c.tables[kSky].push_back(SkyEntry(200, names, 16, 0, 65535, 8));
    c.tables[kWater].push_back(WaterEntry(3, 0xFF, water, 0x11223344u, 0x55667788u, 6, kNone));
    c.tables[kWind].push_back(WindEntry(64, 65, 128, 10));
    Indices idx;
    for (int t = 0; t < kTables; ++t)
        idx.at[t] = 1;
    c.global = GlobalEntry(idx, 64);
    std::vector<wchar_t> deps = Deps({L"ramp.dds", L"dome.dds", L"cloud.dds", L"sun.dds", L"layer.dds", L"aux", L"pattern.dds"});

    Environment * env = Import(c, deps);
    ASSERT_NE(env, nullptr);
    const EnvParams & p = env->global.params;
    EXPECT_EQ(p.mask, 0xFFFFFFFFu);
    EXPECT_EQ(env->global.listIndex, -1);
    EXPECT_FLOAT_EQ(p.light.sunAngle, 1.5707964f);

    EXPECT_FLOAT_EQ(p.cloud.opacity, 0.25f);
    EXPECT_FLOAT_EQ(p.cloud.alphaBand, 0.125f);
    EXPECT_FLOAT_EQ(p.cloud.altitude, 2500.0f);
    EXPECT_FLOAT_EQ(p.cloud.tiling, 1.0f + 128.0f * 15.0f / 256.0f);
    EXPECT_FLOAT_EQ(p.cloud.scrollSpeed, 0.75f);
    EXPECT_STREQ(p.cloud.texture, L"layer.dds");

    EXPECT_FLOAT_EQ(p.post.bloom, 0.5f);
    EXPECT_FLOAT_EQ(p.post.tintAmount, 0.25f);
    EXPECT_FLOAT_EQ(p.post.tintLevel, 0.125f);
    EXPECT_EQ(p.post.tintColor[0], 1);
    EXPECT_EQ(p.post.tintColor[2], 3);

    EXPECT_EQ(p.fog.color[0], 7);
    EXPECT_EQ(p.fog.color[2], 9);
    EXPECT_FLOAT_EQ(p.fog.start, 4000.0f);
    EXPECT_FLOAT_EQ(p.fog.end, 9000.0f);
    EXPECT_FLOAT_EQ(p.fog.hazeStart, -300.0f);
    EXPECT_FLOAT_EQ(p.fog.hazeEnd, 200.0f);

    EXPECT_EQ(p.light.ambientColor[1], 20);
    EXPECT_FLOAT_EQ(p.light.ambientIntensity, 0.25f);
    EXPECT_EQ(p.light.sunColor[2], 60);
    EXPECT_FLOAT_EQ(p.light.sunIntensity, 0.75f);

    EXPECT_STREQ(p.auxName, L"aux");

    EXPECT_FLOAT_EQ(p.sky.cloudDomeSize, 200.0f / 256.0f);
    EXPECT_STREQ(p.sky.texture[ENV_SKY_TEXTURE_RAMP], L"ramp.dds");
    EXPECT_STREQ(p.sky.texture[ENV_SKY_TEXTURE_DOME], L"dome.dds");
    EXPECT_STREQ(p.sky.texture[ENV_SKY_TEXTURE_CLOUD], L"cloud.dds");
    EXPECT_STREQ(p.sky.sunTexture, L"sun.dds");
    EXPECT_FLOAT_EQ(p.sky.hazeScale, 0.0625f);
    EXPECT_FLOAT_EQ(p.sky.scrollSpeed[0], -1.0f);
    EXPECT_NEAR(p.sky.scrollSpeed[1], 1.0f, 1e-4f);
    EXPECT_FLOAT_EQ(p.sky.sunSize, 8.0f / 256.0f);
    EXPECT_EQ(p.sky.hazeOffset, 0.0f);

    EXPECT_EQ(p.water.kind, 3u);
    EXPECT_EQ(p.water.reflectFlags, 7u);
    EXPECT_EQ(p.water.depth, 5.0f);
    EXPECT_EQ(p.water.glintSize, 14.0f);
    EXPECT_EQ(p.water.absorptionColor, 0x11223344u);
    EXPECT_EQ(p.water.surfaceColor, 0x55667788u);
    EXPECT_STREQ(p.water.patternTexture, L"pattern.dds");
    EXPECT_EQ(p.water.perturbTexture, nullptr);

    // 64 steps is exactly a right angle and kept; one more wraps below zero.
    EXPECT_EQ(p.wind.azimuth, 1.5707964f);
    EXPECT_NEAR(p.wind.elevation, -4.6879, 1e-3);
    EXPECT_FLOAT_EQ(p.wind.gustiness, 0.5f);
    EXPECT_FLOAT_EQ(p.wind.speed, 39.0625f);

    // The names point into the interned table, not into the chunk's list.
    EXPECT_EQ(EnvNameRefCount(L"ramp.dds"), 1u);
    EXPECT_TRUE(p.sky.texture[0] < deps.data() || p.sky.texture[0] >= deps.data() + deps.size());
}

TEST_F(EnvImport, WindElevationAtRightAngleIsKept) {
    Chunk c = Minimal();
    c.tables[kWind].push_back(WindEntry(0, 64, 0, 0));
    Indices idx;
    idx.at[kWind] = 1;
    c.global = GlobalEntry(idx, 0);
    Environment * env = Import(c);
    ASSERT_NE(env, nullptr);
    EXPECT_EQ(env->global.params.wind.elevation, 1.5707964f);
}

TEST_F(EnvImport, EmptyTableFailsTheImport) {
    for (int t = 0; t < kTables; ++t) {
        Chunk c = Minimal();
        c.tables[t].clear();
        EXPECT_EQ(Import(c), nullptr) << "table " << t;
    }
}

TEST_F(EnvImport, PolygonSectionIsOptionalTheEndTagIsNot) {
    Chunk c = Minimal();
    EXPECT_NE(Import(c), nullptr);
    c.hasPolygons = true;
    EXPECT_NE(Import(c), nullptr);
    c.hasPolygons = false;
    c.endTag      = false;
    EXPECT_EQ(Import(c), nullptr);
}

TEST_F(EnvImport, ExtensionMakesSkyEntriesSixteenBytes) {
    static const uint16_t noNames[4] = {kNone, kNone, kNone, kNone};
    Chunk c = Minimal();
    c.extension = 1;
    // 15-byte entries under the extension leave the next section misplaced.
    EXPECT_EQ(Import(c), nullptr);

    c.tables[kSky].clear();
    c.tables[kSky].push_back(SkyEntry(0, noNames, 0, 0, 0, 0, true, 0));
    c.tables[kSky].push_back(SkyEntry(0, noNames, 0, 0, 0, 0, true, 64));
    Indices idx;
    idx.at[kSky] = 1;
    c.global = GlobalEntry(idx, 0);
    Environment * env = Import(c);
    ASSERT_NE(env, nullptr);
    EXPECT_FLOAT_EQ(env->global.params.sky.hazeOffset, 0.25f);
}

TEST_F(EnvImport, LocalMaskHasTheBitsOfNonZeroIndices) {
    Chunk c = Minimal();
    for (int t = 0; t < kTables; ++t)
        c.tables[t].push_back(c.tables[t][0]);
    c.locals.push_back(LocalEntry(Indices(), 100, -200, 10, 20));
    Indices some;
    some.at[kCloud] = 1;
    some.at[kAux]   = 1;
    some.at[kWind]  = 1;
    c.locals.push_back(LocalEntry(some, 0, 0, 0, 0));
    Environment * env = Import(c);
    ASSERT_NE(env, nullptr);
    ASSERT_EQ(env->locals.Count(), 2u);
    const EnvParams & a = env->locals[0]->params;
    EXPECT_EQ(a.mask, 0u);
    EXPECT_EQ(a.centerX, 100.0f);
    EXPECT_EQ(a.centerY, -200.0f);
    EXPECT_EQ(a.innerRadiusSq, 100.0f);
    EXPECT_EQ(a.outerRadiusSq, 400.0f);
    EXPECT_EQ(env->locals[1]->params.mask, (u32)(ENV_SECTION_CLOUD | ENV_SECTION_AUX | ENV_SECTION_WIND));
    EXPECT_EQ(env->locals[0]->tag, nullptr);
}

TEST_F(EnvImport, TagsNameRecordsAndTheGlobalRecord) {
    Chunk c = Minimal();
    c.locals.push_back(LocalEntry(Indices(), 0, 0, 0, 0));
    c.tags.push_back(TagEntry(7, kNone, 0xFE));
    c.tags.push_back(TagEntry(9, 0, 0x01));
    Environment * env = Import(c);
    ASSERT_NE(env, nullptr);
    EnvTag * global = EnvTagFind(env, 7);
    ASSERT_NE(global, nullptr);
    EXPECT_EQ(global->index, -1);
    EXPECT_EQ(global->flags, 0u);
    EXPECT_EQ(env->global.tag, global);
    EnvTag * local = EnvTagFind(env, 9);
    ASSERT_NE(local, nullptr);
    EXPECT_EQ(local->index, 0);
    EXPECT_EQ(local->flags, ENV_TAG_FADE_ONLY);
    EXPECT_EQ(env->locals[0]->tag, local);
    EXPECT_EQ(EnvTagFind(env, 8), nullptr);
}

TEST_F(EnvImport, PolygonSetsCentreAndOuterRadius) {
    Chunk c = Minimal();
    c.locals.push_back(LocalEntry(Indices(), 5, 5, 30, 1));
    c.hasPolygons = true;
    c.polygons.push_back(PolygonEntry(0, {{0, 0}, {100, 0}}));
    c.polygons.push_back(PolygonEntry(0, {}));
    c.polygons.push_back(PolygonEntry(0, {{100, 200}, {0, 200}}));
    Environment * env = Import(c);
    ASSERT_NE(env, nullptr);
    const EnvRecord * r = env->locals[0];
    ASSERT_EQ(r->polygon.Count(), 4u);
    EXPECT_EQ(r->params.centerX, 50.0f);
    EXPECT_EQ(r->params.centerY, 100.0f);
    EXPECT_EQ(r->params.outerRadiusSq, 50.0f * 50.0f + 100.0f * 100.0f);
    EXPECT_EQ(r->params.innerRadiusSq, 900.0f);
}

// Each body is refused as a whole; nothing of it survives.
TEST_F(EnvImport, BadBodiesAreRefused) {
    static const float bad[10] = {0, 1, 1, NAN, 1, 1, 1, 0.5f, 0, 0.5f};
    static const float inf[10] = {INFINITY, 1, 1, 1, 1, 1, 1, 0.5f, 0, 0.5f};
    struct Case {
        const char * what;
        void (*edit)(Chunk &);
    } cases[] = {
        {"signature", [](Chunk & c) { c.signature = 0x92991031u; }},
        {"version", [](Chunk & c) { c.version = 15; }},
        {"water kind", [](Chunk & c) { c.tables[kWater][0][0] = 4; }},
        {"water NaN", [](Chunk & c) { c.tables[kWater][0] = WaterEntry(0, 0, bad, 0, 0); }},
        {"water infinity", [](Chunk & c) { c.tables[kWater][0] = WaterEntry(0, 0, inf, 0, 0); }},
        {"index beyond table", [](Chunk & c) { Indices i; i.at[kFog] = 1; c.global = GlobalEntry(i, 0); }},
        {"name beyond list", [](Chunk & c) { c.tables[kAux][0] = AuxEntry(3); }},
        {"tag beyond records", [](Chunk & c) { c.tags.push_back(TagEntry(1, 0, 0)); }},
        {"polygon beyond records", [](Chunk & c) { c.hasPolygons = true; c.polygons.push_back(PolygonEntry(0, {{1, 1}})); }},
        {"polygon not finite", [](Chunk & c) {
             c.locals.push_back(LocalEntry(Indices(), 0, 0, 0, 0));
             c.hasPolygons = true;
             c.polygons.push_back(PolygonEntry(0, {{1, NAN}}));
         }},
    };
    for (const Case & k : cases) {
        Chunk c = Minimal();
        k.edit(c);
        EXPECT_EQ(Import(c), nullptr) << k.what;
    }
    EXPECT_GE(m_log.Count(L"Environment"), 1);
}

// A count the body cannot hold is refused before anything is sized by it.
TEST_F(EnvImport, CountsBeyondTheBodyAreRefused) {
    Chunk c = Minimal();
    Bytes body = c.Build();
    // The cloud table's count is the u16 right after its tag at offset 8.
    body[9] = 0xFF;
    body[10] = 0xFF;
    EXPECT_EQ(Import(body), nullptr);

    Chunk locals = Minimal();
    Bytes b2 = locals.Build();
    // The local count follows tag 9, which follows the 17-byte global entry.
    size_t at = b2.size() - 1 - 3 - 3;
    ASSERT_EQ(b2[at], 9);
    b2[at + 1] = 0xFF;
    b2[at + 2] = 0xFF;
    EXPECT_EQ(Import(b2), nullptr);
}

TEST_F(EnvImport, EveryShortenedBodyIsRefused) {
    Chunk c = Minimal();
    c.locals.push_back(LocalEntry(Indices(), 0, 0, 0, 0));
    c.tags.push_back(TagEntry(1, 0, 0));
    c.hasPolygons = true;
    c.polygons.push_back(PolygonEntry(0, {{0, 0}, {10, 0}, {10, 10}}));
    Bytes body = c.Build();
    ASSERT_NE(Import(body), nullptr);
    for (size_t n = 0; n < body.size(); ++n) {
        Bytes part(body.begin(), body.begin() + (long)n);
        // Any cut inside the optional polygon section still leaves a tag
        // that is not the end tag, or no byte at all.
        EXPECT_EQ(Import(part), nullptr) << "length " << n;
    }
    EXPECT_EQ(EnvImportData(0, nullptr, nullptr), nullptr);
}

// A failed fill of the third local record takes back exactly the references
// the import took: the counts are as before.
TEST_F(EnvImport, FailureInThirdLocalKeepsNameCounts) {
    std::vector<wchar_t> deps = Deps({L"keep.dds", L"pattern.dds", L"local.dds"});
    Chunk holder = Minimal();
    holder.tables[kCloud][0] = CloudEntry(1, 0, 100, 0, 0, 0);
    Environment * held = Import(holder, deps);
    ASSERT_NE(held, nullptr);
    ASSERT_EQ(EnvNameRefCount(L"keep.dds"), 1u);

    Chunk c = Minimal();
    c.tables[kCloud][0] = CloudEntry(1, 0, 100, 0, 0, 0);
    c.tables[kAux].push_back(AuxEntry(2));
    c.tables[kWater][0] = WaterEntry(1, 7, std::vector<float>(10, 1.0f).data(), 0, 0, 1, kNone);
    Indices local;
    local.at[kAux] = 1;
    c.locals.push_back(LocalEntry(local, 0, 0, 0, 10));
    c.locals.push_back(LocalEntry(local, 50, 0, 0, 10));
    Indices broken = local;
    broken.at[kFog] = 5;
    c.locals.push_back(LocalEntry(broken, 90, 0, 0, 10));
    EXPECT_EQ(Import(c, deps), nullptr);
    EXPECT_EQ(EnvNameRefCount(L"keep.dds"), 1u);
    EXPECT_EQ(EnvNameRefCount(L"pattern.dds"), 0u);
    EXPECT_EQ(EnvNameRefCount(L"local.dds"), 0u);

    // The same body without the broken record holds one reference per record naming it.
    c.locals.pop_back();
    Environment * env = Import(c, deps);
    ASSERT_NE(env, nullptr);
    EXPECT_EQ(EnvNameRefCount(L"keep.dds"), 4u);
    EXPECT_EQ(EnvNameRefCount(L"local.dds"), 2u);
}

} // namespace EnvImportTest
