// EnvBlendTest: a local record's weight, the per-frame blend, fades, the fog scale and the wind.
#include "EnvTestFixture.h"

#include "Engine/Model/Model.h"
#include "Engine/Model/ModelInt.h"

#include <math.h>

namespace EnvBlendTest {

using namespace EnvChunkWriter;

//============================================================================
// Weight of a local record
//============================================================================
struct WeightCase {
    const char * what;
    float        inner, outer;     // squared
    float        x;                // focus (x, 0); circle at the origin
    bool         inRange;
    float        weight;
};

TEST(EnvRecordWeight, Circle) {
    const WeightCase cases[] = {
        {"inside inner", 100.0f, 400.0f, 5.0f, true, 1.0f},
        {"between", 100.0f, 400.0f, 15.0f, true, (400.0f - 225.0f) / 300.0f},
        {"on the outer circle", 100.0f, 400.0f, 20.0f, true, 0.0f},
        {"beyond", 100.0f, 400.0f, 20.5f, false, 0.0f},
        {"rim of equal radii", 400.0f, 400.0f, 20.0f, true, 1.0f},
        {"centre of a point record", 0.0f, 0.0f, 0.0f, true, 1.0f},
    };
    for (const WeightCase & c : cases) {
        EnvRecord r;
        r.params.innerRadiusSq = c.inner;
        r.params.outerRadiusSq = c.outer;
        float w = -1.0f;
        EXPECT_EQ(EnvRecordWeight(&r, c.x, 0.0f, &w), c.inRange) << c.what;
        if (c.inRange) {
            EXPECT_FLOAT_EQ(w, c.weight) << c.what;
        }
    }
}

TEST(EnvRecordWeight, Polygon) {
    EnvRecord r;
    const Vec2 square[] = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
    for (const Vec2 & v : square)
        r.polygon.Add(v);
    float w = -1.0f;
    EXPECT_FALSE(EnvRecordWeight(&r, -1.0f, 50.0f, &w));
    EXPECT_FALSE(EnvRecordWeight(&r, 50.0f, 150.0f, &w));
    ASSERT_TRUE(EnvRecordWeight(&r, 50.0f, 50.0f, &w));
    EXPECT_EQ(w, 1.0f);

    // A fade band of 20 units: 10 units in weighs a quarter, the middle fully.
    r.params.innerRadiusSq = 400.0f;
    ASSERT_TRUE(EnvRecordWeight(&r, 10.0f, 50.0f, &w));
    EXPECT_FLOAT_EQ(w, 0.25f);
    ASSERT_TRUE(EnvRecordWeight(&r, 50.0f, 50.0f, &w));
    EXPECT_EQ(w, 1.0f);

    // Reversed winding is inside too.
    EnvRecord back;
    for (int i = 3; i >= 0; --i)
        back.polygon.Add(square[i]);
    EXPECT_TRUE(EnvRecordWeight(&back, 50.0f, 50.0f, &w));
}

//============================================================================
// The blend
//============================================================================
class EnvBlend : public EnvTest {
protected:
    // Tables of two entries: 0 the global record's, 1 the local records'.
    static Chunk TwoEntries () {
        static const uint8_t  grey[3]  = {100, 100, 100};
        static const uint16_t none[4]  = {kNone, kNone, kNone, kNone};
        static const float    water[10] = {40, 2, 2, 2, 2, 2, 2, 0.25f, 1, 0.25f};
        Chunk c = Minimal();
        c.tables[kCloud].push_back(CloudEntry(64, 0, 3000, 0, 64));
        c.tables[kPost].push_back(PostEntry(128, 0, 128, 0, 0, 0));
        c.tables[kFog].push_back(FogEntry(0, 0, 0, 1000, 3000, -500, -500));
        c.tables[kLight].push_back(LightEntry(grey, 64, grey, 64));
        c.tables[kAux].push_back(AuxEntry(kNone));
        c.tables[kSky].push_back(SkyEntry(0, none, 128, 0, 0, 64));
        c.tables[kWater].push_back(WaterEntry(2, 1, water, 0xFF000000u, 0x00FFFFFFu));
        c.tables[kWind].push_back(WindEntry(64, 0, 0, 128));
        return c;
    }
    static Indices AllLocal () {
        Indices idx;
        for (int t = 0; t < kTables; ++t)
            idx.at[t] = 1;
        return idx;
    }
};

TEST_F(EnvBlend, WithoutLocalRecordsTheGlobalRecordHolds) {
    Environment * env = Load(TwoEntries());
    ASSERT_NE(env, nullptr);
    Update(env, 1000.0f, 1000.0f, 0.1f);
    EXPECT_EQ(memcmp(&env->current, &env->global.params, sizeof(EnvParams)), 0);
}

TEST_F(EnvBlend, FocusOnTheOuterCircleChangesNothing) {
    Chunk c = TwoEntries();
    c.locals.push_back(LocalEntry(AllLocal(), 5000, 5000, 100, 400));
    Environment * env = Load(c);
    ASSERT_NE(env, nullptr);
    Update(env, 5400.0f, 5000.0f);
    const EnvParams & cur = env->current;
    EXPECT_EQ(cur.fog.start, env->global.params.fog.start);
    EXPECT_EQ(cur.post.bloom, env->global.params.post.bloom);
    EXPECT_EQ(cur.wind.speed, env->global.params.wind.speed);
    // Weight 0 still beats the global record's -1 for the unblended sections.
    EXPECT_EQ(cur.cloud.altitude, 3000.0f);
    EXPECT_EQ(cur.water.kind, 2u);
}

TEST_F(EnvBlend, TwoRecordsOfThreeQuartersShareEvenly) {
    Chunk c = TwoEntries();
    c.tables[kFog].push_back(FogEntry(200, 100, 0, 2000, 5000, 0, 0));
    Indices a = AllLocal();
    Indices b = AllLocal();
    b.at[kFog] = 2;
    // Both inner radii 0, outer 200: at the midpoint (distance 100) each weighs 0.75.
    c.locals.push_back(LocalEntry(a, 10000, 10000, 0, 200));
    c.locals.push_back(LocalEntry(b, 10200, 10000, 0, 200));
    Environment * env = Load(c);
    ASSERT_NE(env, nullptr);
    Update(env, 10100.0f, 10000.0f);
    EXPECT_FLOAT_EQ(env->current.fog.start, 1500.0f);
    EXPECT_FLOAT_EQ(env->current.fog.end, 4000.0f);
    EXPECT_EQ(env->current.fog.color[0], 100);
    EXPECT_EQ(env->current.fog.color[1], 50);
    // Nothing of the global record is left in a section both records have.
    EXPECT_FLOAT_EQ(env->current.post.bloom, 0.5f);
}

TEST_F(EnvBlend, PartialWeightMixesInTheGlobalRecord) {
    Chunk c = TwoEntries();
    c.locals.push_back(LocalEntry(AllLocal(), 10000, 10000, 0, 200));
    Environment * env = Load(c);
    ASSERT_NE(env, nullptr);
    // Distance 100: weight 0.75 of the record's 1000, 0.25 of the global 5000.
    Update(env, 10100.0f, 10000.0f);
    EXPECT_FLOAT_EQ(env->current.fog.start, 2000.0f);
    // The sun angle is never blended.
    EXPECT_EQ(env->current.light.sunAngle, env->global.params.light.sunAngle);
}

TEST_F(EnvBlend, SectionsOutsideTheMaskComeFromTheGlobalRecord) {
    Chunk c = TwoEntries();
    Indices fogOnly;
    fogOnly.at[kFog] = 1;
    c.locals.push_back(LocalEntry(fogOnly, 10000, 10000, 300, 400));
    Environment * env = Load(c);
    ASSERT_NE(env, nullptr);
    Update(env, 10000.0f, 10000.0f);
    EXPECT_EQ(env->current.fog.start, 1000.0f);
    EXPECT_EQ(env->current.post.bloom, env->global.params.post.bloom);
    EXPECT_EQ(env->current.cloud.altitude, env->global.params.cloud.altitude);
    EXPECT_EQ(env->current.water.kind, env->global.params.water.kind);
}

TEST_F(EnvBlend, FadeOnlyRecordNeverBlendsByPosition) {
    Chunk c = TwoEntries();
    c.locals.push_back(LocalEntry(AllLocal(), 10000, 10000, 300, 400));
    c.tags.push_back(TagEntry(5, 0, 1));
    Environment * env = Load(c);
    ASSERT_NE(env, nullptr);
    Update(env, 10000.0f, 10000.0f);
    EXPECT_EQ(memcmp(&env->current, &env->global.params, sizeof(EnvParams)), 0);

    // It can still be faded to.
    c.tags.push_back(TagEntry(6, kNone, 0));
    env = Load(c);
    ASSERT_NE(env, nullptr);
    EnvFade(env, 6, 5, 1.0f);
    EXPECT_EQ(env->global.params.fog.start, 1000.0f);
}

TEST_F(EnvBlend, FadeCopiesSectionsNotTheArea) {
    Chunk c = TwoEntries();
    c.locals.push_back(LocalEntry(Indices(), 1000, 1000, 10, 20));
    c.locals.push_back(LocalEntry(AllLocal(), 9000, 9000, 30, 40));
    c.tags.push_back(TagEntry(1, 0, 0));
    c.tags.push_back(TagEntry(2, 1, 0));
    Environment * env = Load(c);
    ASSERT_NE(env, nullptr);
    EnvFade(env, 1, 2, 0.0f);
    const EnvParams & faded = env->locals[0]->params;
    EXPECT_EQ(faded.fog.start, 1000.0f);
    EXPECT_EQ(faded.cloud.altitude, 3000.0f);
    EXPECT_EQ(faded.centerX, 1000.0f);
    EXPECT_EQ(faded.outerRadiusSq, 400.0f);
    EXPECT_EQ(faded.mask, 0u);
    EXPECT_EQ(env->locals[0]->tag, EnvTagFind(env, 1));

    // A missing "from" tag fades the global record.
    EnvFade(env, 99, 2, 0.0f);
    EXPECT_EQ(env->global.params.fog.start, 1000.0f);
}

TEST_F(EnvBlend, FadeWithOneTagTwiceStillForcesTheRebuild) {
    Chunk c = TwoEntries();
    c.locals.push_back(LocalEntry(AllLocal(), 9000, 9000, 30, 40));
    c.tags.push_back(TagEntry(2, 0, 0));
    Environment * env = Load(c);
    ASSERT_NE(env, nullptr);
    Update(env, 100.0f, 100.0f);
    EnvParams before = env->locals[0]->params;
    EnvFade(env, 2, 2, 0.0f);
    EXPECT_EQ(memcmp(&before, &env->locals[0]->params, sizeof(EnvParams)), 0);
    EXPECT_EQ(EnvCloudGetSelectionKey(env->cloud), ENV_KEY_REBUILD);
    EXPECT_EQ(EnvSkyGetSelectionKey(env->sky), ENV_KEY_REBUILD);
}

TEST_F(EnvBlend, FadeFaultsAreLoggedAndChangeNothing) {
    Chunk c = TwoEntries();
    c.locals.push_back(LocalEntry(AllLocal(), 9000, 9000, 30, 40));
    c.tags.push_back(TagEntry(1, 0, 0));
    c.tags.push_back(TagEntry(3, kNone, 0));
    Environment * env = Load(c);
    ASSERT_NE(env, nullptr);
    EnvParams global = env->global.params;
    EnvParams local  = env->locals[0]->params;
    EnvFade(env, 1, 77, 0.0f);
    EXPECT_EQ(m_log.Count(L"EnvFade() could not find tagged environment 77"), 1);
    // Fading to the global record would copy it onto what it feeds: refused.
    EnvFade(env, 1, 3, 0.0f);
    EXPECT_EQ(m_log.Count(L"EnvFade() tagged environment 3"), 1);
    EXPECT_EQ(memcmp(&global, &env->global.params, sizeof(EnvParams)), 0);
    EXPECT_EQ(memcmp(&local, &env->locals[0]->params, sizeof(EnvParams)), 0);
}

TEST_F(EnvBlend, FadeMovesNameReferences) {
    Chunk c = TwoEntries();
    c.tables[kCloud][1] = CloudEntry(64, 0, 3000, 0, 64, 0);
    c.locals.push_back(LocalEntry(Indices(), 1000, 1000, 10, 20));
    c.locals.push_back(LocalEntry(AllLocal(), 9000, 9000, 30, 40));
    c.tags.push_back(TagEntry(1, 0, 0));
    c.tags.push_back(TagEntry(2, 1, 0));
    std::vector<wchar_t> deps = Deps({L"fadecloud.dds"});
    Environment * env = Load(c, deps);
    ASSERT_NE(env, nullptr);
    EXPECT_EQ(EnvNameRefCount(L"fadecloud.dds"), 1u);
    EnvFade(env, 1, 2, 0.0f);
    EXPECT_EQ(EnvNameRefCount(L"fadecloud.dds"), 2u);
    Forget(env);
    EnvDestroy(env);
    EXPECT_EQ(EnvNameRefCount(L"fadecloud.dds"), 0u);
}

TEST_F(EnvBlend, FogScaleHasAFloor) {
    Environment * env = Load(TwoEntries());
    ASSERT_NE(env, nullptr);
    const float end = env->global.params.fog.end;
    EnvSetFogScale(0.05f);
    Update(env, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(EnvGetViewDistance(env), end * 0.1f);
    EXPECT_FLOAT_EQ(DeviceFog().fogFar, end * 0.1f);
    EnvSetFogScale(2.0f);
    Update(env, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(EnvGetViewDistance(env), end * 2.5f);
    EXPECT_FLOAT_EQ(DeviceFog().fogFar, end * 2.0f);
}

TEST_F(EnvBlend, SetUpSetsAndDestroySwitchesOffTheFog) {
    Environment * env = Load(TwoEntries());
    ASSERT_NE(env, nullptr);
    GrFogEntry fog = DeviceFog();
    EXPECT_EQ(fog.color, 0xFF608080u);
    EXPECT_EQ(fog.fogNear, 5000.0f);
    EXPECT_EQ(fog.fogFar, 15000.0f);
    EXPECT_EQ(fog.hazeNear, 1000.0f);
    Forget(env);
    EnvDestroy(env);
    fog = DeviceFog();
    EXPECT_EQ(fog.fogFar, 0.0f);
    EXPECT_EQ(fog.hazeFar, 0.0f);
}

TEST_F(EnvBlend, WindIsLeftAloneWithoutGustsOrChange) {
    Environment * env = Load(TwoEntries());
    ASSERT_NE(env, nullptr);
    const Vec3 marker = {1.0f, 2.0f, 3.0f};
    ModelSetWind(marker);
    Update(env, 0.0f, 0.0f, 0.5f);
    EXPECT_EQ(ModelGetWind().x, marker.x);
    EXPECT_EQ(ModelGetWind().z, marker.z);

    // A local record with another wind changes it: speed 500 along +y.
    Chunk c = TwoEntries();
    Indices wind;
    wind.at[kWind] = 1;
    c.locals.push_back(LocalEntry(wind, 100, 100, 300, 400));
    env = Load(c);
    ASSERT_NE(env, nullptr);
    Update(env, 100.0f, 100.0f, 0.5f);
    const Vec3 & v = ModelGetWind();
    EXPECT_NEAR(v.y, 500.0f, 5.0f);
    EXPECT_NEAR(v.x, 0.0f, 1.0f);
    EXPECT_NEAR(env->windDir[1], 1.0f, 1e-6f);
}

TEST_F(EnvBlend, GustsMoveTheWindTowardTheWander) {
    Chunk c = TwoEntries();
    c.tables[kWind][0] = WindEntry(0, 0, 255, 100);
    Environment * env = Load(c);
    ASSERT_NE(env, nullptr);
    const Vec3 marker = {0.0f, 0.0f, 0.0f};
    ModelSetWind(marker);
    Update(env, 0.0f, 0.0f, 0.25f);
    const Vec3 & v = ModelGetWind();
    float len = sqrtf(v.x * v.x + v.y * v.y + v.z * v.z);
    EXPECT_NEAR(len, 390.625f, 4.0f);
    EXPECT_EQ(v.z, 0.0f);
}

TEST_F(EnvBlend, HeaviestRecordHoldsTheUnblendedSections) {
    Chunk c = TwoEntries();
    static const float water[10] = {7, 1, 1, 1, 1, 1, 1, 0.5f, 0, 0.5f};
    c.tables[kCloud].push_back(CloudEntry(64, 0, 5000, 0, 64));
    c.tables[kWater].push_back(WaterEntry(3, 4, water, 0, 0, kNone, 0));
    Indices light = AllLocal();
    Indices heavy = AllLocal();
    heavy.at[kCloud] = 2;
    heavy.at[kWater] = 2;
    // At (10100, 10000): the first weighs 0.75, the second 1.
    c.locals.push_back(LocalEntry(light, 10000, 10000, 0, 200));
    c.locals.push_back(LocalEntry(heavy, 10100, 10000, 50, 100));
    std::vector<wchar_t> deps = Deps({L"perturb.dds"});
    Environment * env = Load(c, deps);
    ASSERT_NE(env, nullptr);
    Update(env, 10100.0f, 10000.0f);
    EXPECT_EQ(env->current.cloud.altitude, 5000.0f);
    EXPECT_EQ(env->current.water.kind, 3u);
    EXPECT_EQ(env->current.water.reflectFlags, 4u);
    EXPECT_EQ(env->current.water.depth, 7.0f);
    EXPECT_STREQ(env->current.water.perturbTexture, L"perturb.dds");
    // Blended water values mix both records.
    EXPECT_FLOAT_EQ(env->current.water.waveAmplitude, (0.75f * 2.0f + 1.0f * 1.0f) / 1.75f);
}

TEST_F(EnvBlend, DefaultEnvironmentHoldsTheBuiltInRecord) {
    Environment * env = EnvCreateDefault(Params());
    ASSERT_NE(env, nullptr);
    m_envs.push_back(env);
    EXPECT_EQ(memcmp(&env->global.params, &g_envDefaultParams, sizeof(EnvParams)), 0);
    EXPECT_EQ(DeviceFog().color, 0xFF608080u);
    EXPECT_EQ(DeviceFog().fogFar, 15000.0f);
    EXPECT_EQ(DeviceFog().hazeNear, 1000.0f);
    Update(env, 100.0f, 100.0f);
    u32 light[5];
    EnvGetLight(env, light);
    EXPECT_EQ(light[0], 0xC8C8FFu);   // R 200, G 200, B 255
    EXPECT_EQ(light[2], 0xFFFF80u);   // R 255, G 255, B 128
    float angle;
    memcpy(&angle, &light[4], 4);
    EXPECT_FLOAT_EQ(angle, 0.7853982f);
    EXPECT_EQ(EnvGetWaterKind(env), 1u);
    EXPECT_EQ(EnvGetReflectFlags(env), 7u);
    EXPECT_EQ(EnvGetWindSway(env), 0.0f);
    u8 fog[3];
    EnvGetFogColor(env, fog);
    EXPECT_EQ(fog[2], 96);
    float dir[3];
    EnvGetLightDirection(env, dir);
    EXPECT_NEAR(dir[0], 0.7071068f, 1e-5f);
    EXPECT_NEAR(dir[2], 0.7071068f, 1e-5f);
}

TEST_F(EnvBlend, MapLightIsTheGlobalRecordsWhereverTheFocus) {
    Chunk c = TwoEntries();
    c.locals.push_back(LocalEntry(AllLocal(), 10000, 10000, 300, 400));
    Environment * env = Load(c);
    ASSERT_NE(env, nullptr);
    Update(env, 10000.0f, 10000.0f);
    u32 here[5], map[5];
    EnvGetLight(env, here);
    EnvGetMapLight(env, map);
    EXPECT_EQ(here[0], 0x646464u);
    EXPECT_EQ(map[0], 0x808080u);
    EXPECT_EQ(env->locals[0]->listIndex, 0);
    EXPECT_FLOAT_EQ(EnvGetWindSway(env), 500.0f / 800.0f);
}

} // namespace EnvBlendTest
