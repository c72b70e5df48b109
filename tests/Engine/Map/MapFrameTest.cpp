// MapFrameTest: the map's frame on the recording back-end: update and draw order, the listener, the reflection pass, the overlays' view changes, the preferences and the walkable-tile picture.
#include "Engine/Map/Map.h"

#include "Base/Rtl/Time.h"
#include "Engine/Gr/GrDev.h"
#include "Engine/Gr/GrForTest.h"
#include "Engine/Gr/GrMatConst.h"
#include "Engine/Map/Environment/EnvInt.h"
#include "Engine/Map/Terrain/TrnLod.h"
#include "Engine/Map/Environment/Environment.h"
#include "Engine/Map/Shore/ShoreInt.h"
#include "Engine/Map/Zones/Zones.h"
#include "../Gr/GrTestBackend.h"
#include "MapTestFixture.h"
#include "Engine/Gr/GrTex.h"
#include "Engine/Map/Terrain/Terrain.h"
#include "Engine/Sound/SndRecordDevice.h"

#include <gtest/gtest.h>

#include <math.h>
#include <algorithm>
#include <string.h>
#include <string>
#include <vector>

namespace MapFrameTestNs {

typedef std::vector<std::string> Steps;

class MapFrameTest : public MapTest {
protected:
    void SetUp () override {
        MapTest::SetUp();
        m_sound.Start(L"MapFrameTestSound");
        TimeContextSet(TIME_EPOCH_2001, 1);
        GrDeviceResetForTest();
        m_device = GrDeviceCreate(GR_INTERFACE_NULL, 0, nullptr);
        ASSERT_NE(m_device, nullptr);
        ASSERT_TRUE(MapLoad(L"(null)", nullptr, nullptr));
        MapFrameRecordForTest(true);
    }
    void TearDown () override {
        MapFrameRecordForTest(false);
        // The preferences are the process's: leave them as found.
        MapPrefSet(MAP_PREF_VIS_DEBUG, 0);
        MapPrefSet(MAP_PREF_REFLECTIONS, 0);
        MapPrefSet(MAP_PREF_TEX_QUALITY, 0);
        MapPrefSet(MAP_PREF_HIGH_DETAIL, 0);
        if (MapIsCreated())
            MapDestroy();
        if (m_device)
            HandleClose(m_device);
        GrDeviceResetForTest();
        MapTest::TearDown();
        m_sound.Stop();
    }
    static Steps Taken () {
        Steps steps;
        for (const char * step : MapFrameGetStepsForTest())
            steps.push_back(step);
        MapFrameRecordForTest(true);
        return steps;
    }
    static Vec3 Update (const Vec3 & camera, const Vec3 & target, const Vec3 & up = Vec3{ 0, 0, -1 }) {
        Vec3 dir;
        MapUpdate(0.0f, camera, target, up, &dir);
        return dir;
    }
    // Where the sound device hears from once the sound engine has had its
    // next frame (the map's own update may have been too soon after the last).
    bool LastListener (Vec3 * position) {
        m_sound.Frames(1, 1000);
        *position = Vec3{ m_sound.device.listener[0], m_sound.device.listener[1], m_sound.device.listener[2] };
        return m_sound.device.listenerUpdates > 0;
    }

    GrTestBackend::Backend m_backend;
    HGrDevice              m_device = nullptr;
    SndRecord::Engine      m_sound;
};

TEST_F(MapFrameTest, TheFirstUpdateRunsEveryLayerInOrderAndLaterOnesSkipTheOnceOnlySteps) {
    Update(Vec3{ 0, -100, -300 }, Vec3{ 0, 0, 0 });
    EXPECT_EQ(Taken(), (Steps{ "MapSoundUpdate", "EnvUpdate", "ShrUpdate", "MapVisUpdate", "MapVisMarkAllVisible",
                               "GrDeviceRecreateSurface", "TrnTexSetLight", "ShrSetLighting", "TrnUpdate",
                               "PrUpdate", "ZnUpdate", "SndSetListener", "MapOverlayViewChanged" }));
    EXPECT_EQ(Current()->frameCount, 1u);
    Update(Vec3{ 0, -100, -300 }, Vec3{ 0, 0, 0 });
    EXPECT_EQ(Taken(), (Steps{ "MapSoundUpdate", "EnvUpdate", "ShrUpdate", "MapVisUpdate", "TrnTexSetLight",
                               "ShrSetLighting", "TrnUpdate", "PrUpdate", "ZnUpdate", "SndSetListener" }));
    EXPECT_EQ(Current()->frameCount, 2u);
}

// The environment's light reaches the terrain's constants and the shore
// every frame, each colour channel in its place.
TEST_F(MapFrameTest, TheEnvironmentsLightReachesTheTerrainAndTheShoreChannelByChannel) {
    ASSERT_TRUE(Current()->terrain);
    ASSERT_TRUE(Current()->shore);
    EnvLightSection & light = Current()->environment->global.params.light;
    const u8          ambientBgr[3] = { 10, 60, 200 }, sunBgr[3] = { 250, 120, 30 };
    memcpy(light.ambientColor, ambientBgr, 3);
    memcpy(light.sunColor, sunBgr, 3);
    light.ambientIntensity = 0.5f;
    light.sunIntensity     = 0.8f;
    Update(Vec3{ 0, -100, -300 }, Vec3{ 0, 0, 0 });
    float dir[3];
    EnvGetLightDirection(Current()->environment, dir);

    u32                 count = 0;
    const float(*values)[4] = nullptr;
    GrDdiGetConstants(GrDeviceGetIndex(), &count, &values);
    const u32 ambientId = GrMatConstRegister("lightAmbient"), sumId = GrMatConstRegister("lightDiffusePlusAmbient");
    ASSERT_LT(ambientId, count);
    ASSERT_LT(sumId, count);
    for (unsigned c = 0; c < 3; ++c) {
        const float ambient = ambientBgr[2 - c] / 255.0f * 0.5f;
        const float sum     = std::min(1.0f, ambient + sunBgr[2 - c] / 255.0f * 0.8f * dir[2]);
        EXPECT_NEAR(values[ambientId][c], ambient, 1e-6f) << c;
        EXPECT_NEAR(values[sumId][c], sum, 1e-6f) << c;
        // The shore keeps blue, green, red.
        const float level = (dir[2] * 0.8f * sunBgr[c] / 255.0f + 0.5f * ambientBgr[c] / 255.0f) * 255.0f;
        const u8    want  = level <= 0.0f ? 0 : level >= 255.0f ? 255 : (u8)level;
        EXPECT_EQ(Current()->shore->color[c], want) << c;
    }
    EXPECT_EQ(values[ambientId][3], 1.0f);
    EXPECT_EQ(values[sumId][3], 1.0f);
}

TEST_F(MapFrameTest, TheDrawAppendsTheLayersInOrderAndClearsToTheFogWhenTheWaterShows) {
    Update(Vec3{ 0, -100, -300 }, Vec3{ 0, 0, 0 });
    Taken();
    Current()->drawFlags = 3;
    TArray<HGrModel> models;
    u32              clear = 7, color = 0;
    MapDraw(0.0f, &models, nullptr, &clear, &color);
    EXPECT_EQ(Taken(), (Steps{ "PrCollect", "ZnQueryModels", "MapOverlayCollect", "TrnGetRenderModels", "ShrDraw",
                               "PathCollectDebugModel", "OccludersCollectDebug", "EnvCollectModels",
                               "MapWaterDraw" }));
    EXPECT_EQ(clear, 1u);
    EXPECT_EQ(color >> 24, 0xFFu);

    Current()->drawFlags = 0;
    models.SetCount(0);
    MapDraw(0.0f, &models, nullptr, &clear, &color);
    EXPECT_EQ(Taken(), (Steps{ "PrCollect", "ZnQueryModels", "TrnGetRenderModels", "PathCollectDebugModel",
                               "OccludersCollectDebug", "EnvCollectModels" }));
    EXPECT_EQ(clear, 0u);
}

struct ListenerCase {
    float distance;
    bool  paused;
    float expectFromTarget;   // along the line to the camera
};

TEST_F(MapFrameTest, TheListenerStands360FromTheTargetOnlyWhenFartherAndNotPaused) {
    const ListenerCase cases[] = {
        { 500.0f, false, 360.0f },
        { 200.0f, false, 200.0f },
        { 500.0f, true, 500.0f },
    };
    for (const ListenerCase & c : cases) {
        SCOPED_TRACE(c.distance);
        if (c.paused)
            MapPauseAnimation();
        else
            MapResumeAnimation();
        // Camera and target 3-4-0 apart scaled to the distance.
        const Vec3 target = { 100, 200, -50 };
        const Vec3 camera = { target.x - 0.6f * c.distance, target.y - 0.8f * c.distance, target.z };
        Update(camera, target);
        Vec3 at;
        ASSERT_TRUE(LastListener(&at));
        EXPECT_NEAR(at.x, target.x - 0.6f * c.expectFromTarget, 1e-3f);
        EXPECT_NEAR(at.y, target.y - 0.8f * c.expectFromTarget, 1e-3f);
        EXPECT_NEAR(at.z, target.z, 1e-3f);
    }
    MapResumeAnimation();
}

TEST_F(MapFrameTest, PausingAndResumingTheAnimationStopsAndRestartsTheGroundcoversFading) {
    Taken();
    MapPauseAnimation();
    EXPECT_EQ(Taken(), (Steps{ "ZnSetUpdateEnabled" }));
    MapResumeAnimation();
    EXPECT_EQ(Taken(), (Steps{ "ZnSetUpdateEnabled" }));
}

TEST_F(MapFrameTest, ACameraOnItsTargetGivesNoDirectionAndTheFrameGoesOn) {
    const Vec3 dir = Update(Vec3{ 10, 20, -30 }, Vec3{ 10, 20, -30 });
    EXPECT_EQ(dir.x, 0.0f);
    EXPECT_EQ(dir.y, 0.0f);
    EXPECT_EQ(dir.z, 0.0f);
    Vec3 at;
    ASSERT_TRUE(LastListener(&at));
    EXPECT_EQ(at.z, -30.0f);
}

struct ReflectCase {
    unsigned pref;
    u32      envFlags;
    Steps    expect;
};

TEST_F(MapFrameTest, TheReflectionPreferenceDecidesWhatTheWaterMirrors) {
    const ReflectCase cases[] = {
        { 0, 7, { "EnvCollectModels", "MapWaterCollect" } },
        { 3, 0, { "PrCollect", "ZnQueryModels", "TrnGetRenderModels", "EnvCollectModels", "MapWaterCollect" } },
        { 1, 4, { "TrnGetRenderModels", "EnvCollectModels", "MapWaterCollect" } },
        { 2, 2, { "PrCollect", "ZnQueryModels", "EnvCollectModels", "MapWaterCollect" } },
    };
    Update(Vec3{ 0, -100, -300 }, Vec3{ 0, 0, 0 });
    for (const ReflectCase & c : cases) {
        SCOPED_TRACE(c.pref);
        MapPrefSet(MAP_PREF_REFLECTIONS, c.pref);
        Current()->drawFlags |= 2;
        Current()->environment->waterVisible              = 1;
        Current()->environment->current.water.reflectFlags = c.envFlags;
        Taken();
        MapCollectModels(0.0f, 0, nullptr);
        EXPECT_EQ(Taken(), c.expect);
        EXPECT_EQ(Current()->renderModels.Count(), 0u);
    }
    // Water that cannot be seen reflects nothing.
    Current()->drawFlags &= ~2u;
    MapCollectModels(0.0f, 0, nullptr);
    EXPECT_TRUE(Taken().empty());
}

TEST_F(MapFrameTest, OnlyAChangedViewTellsTheOverlays) {
    const Vec3 camera = { 0, -100, -300 }, target = { 0, 0, 0 };
    Update(camera, target, Vec3{ 0, 0, -1 });
    Taken();
    Update(camera, target, Vec3{ 0, 0, -1 });
    Steps same = Taken();
    EXPECT_EQ(std::count(same.begin(), same.end(), "MapOverlayViewChanged"), 0);
    Update(camera, target, Vec3{ 0, 1, 0 });
    Steps up = Taken();
    EXPECT_EQ(std::count(up.begin(), up.end(), "MapOverlayViewChanged"), 1);
    EXPECT_EQ(Current()->up.y, 1.0f);
}

TEST_F(MapFrameTest, HighDetailActsOnlyWhenTheSwitchChanges) {
    MapPrefSet(MAP_PREF_HIGH_DETAIL, 1);
    Steps on = Taken();
    EXPECT_EQ(on.back(), "HighDetailOn");
    EXPECT_EQ(ZnGetDensity(), 2u);      // groundcover doubles for the next map
    EXPECT_NEAR(TrnGetLodFactor(), 0.1f, 1e-3f);   // ten times the detail (a fast reciprocal)
    MapPrefSet(MAP_PREF_HIGH_DETAIL, 5);
    EXPECT_TRUE(Taken().empty());
    MapPrefSet(MAP_PREF_HIGH_DETAIL, 0);
    EXPECT_EQ(Taken().back(), "HighDetailOff");
    EXPECT_EQ(ZnGetDensity(), 1u);
    EXPECT_NEAR(TrnGetLodFactor(), 1.0f, 1e-2f);
}

TEST_F(MapFrameTest, StoredPreferencesOutOfRangeAreClampedAndLogged) {
    MapPrefSet(MAP_PREF_REFLECTIONS, 9);
    EXPECT_EQ(MapPrefGet(MAP_PREF_REFLECTIONS), 3u);
    MapPrefSet(MAP_PREF_TEX_QUALITY, 77);
    EXPECT_EQ(MapPrefGet(MAP_PREF_TEX_QUALITY), 4u);
    EXPECT_GE(m_log.Count(L"out of range"), 1);
    MapPrefSet(MAP_PREF_TEX_QUALITY, 2);
    EXPECT_EQ(MapPrefGet(MAP_PREF_TEX_QUALITY), 2u);
    // An unknown id is ignored.
    MapPrefSet(9, 1);
    EXPECT_EQ(MapPrefGet(MAP_PREF_VIS_DEBUG), 0u);
}

TEST_F(MapFrameTest, TheWalkableTilePictureIsRedFifteenOnEveryWalkableTileAndToggles) {
    // The stand-in map is 6144 units: 64 x 64 tiles, a power of two already.
    MapDrawDebug();
    EXPECT_EQ(Current()->debugState, 1u);
    Coord2u     dims;
    const u16 * image = MapDrawDebugGetImageForTest(&dims);
    ASSERT_EQ(dims.x, 64u);
    ASSERT_EQ(dims.y, 64u);
    for (unsigned i = 0; i < dims.x * dims.y; ++i)
        ASSERT_EQ(image[i], 0x7800) << i;
    EXPECT_EQ(Taken().back(), "TrnTexSetDisplayMode");
    // The terrain draws the picture over its tiles: mode 1 with it as the overlay.
    ASSERT_TRUE(Current()->terrain);
    HGrTexture overlay = nullptr;
    EXPECT_EQ(TrnTexGetDisplayMode(Current()->terrain, &overlay), 1u);
    ASSERT_NE(overlay, nullptr);
    Coord2u overlayDims;
    u32     levels, flags;
    IGrTextureFromHandle(overlay)->m_data->GetLevels(&overlayDims, &levels, &flags);
    EXPECT_EQ(overlayDims.x, 64u);
    MapDrawDebug();
    EXPECT_EQ(Current()->debugState, 0u);
    EXPECT_EQ(Taken().back(), "TrnTexSetDisplayMode");
    EXPECT_EQ(TrnTexGetDisplayMode(Current()->terrain, &overlay), 0u);
}

TEST_F(MapFrameTest, TheVisibilityDebugRefreshesOnEveryUpdateAndJoinsTheDraw) {
    MapPrefSet(MAP_PREF_VIS_DEBUG, 1);
    Update(Vec3{ 0, -100, -300 }, Vec3{ 0, 0, 0 });
    EXPECT_EQ(Taken().back(), "MapVisDebugBuild");
    Current()->drawFlags = 0;
    TArray<HGrModel> models;
    MapDraw(0.0f, &models, nullptr, nullptr, nullptr);
    // The picture goes last, over everything the scene drew.
    EXPECT_EQ(Taken().back(), "MapVisDebugPicture");
    MapToggleVisDebug();
    EXPECT_EQ(MapPrefGet(MAP_PREF_VIS_DEBUG), 0u);
    Update(Vec3{ 0, -100, -300 }, Vec3{ 0, 0, 0 });
    EXPECT_EQ(Taken().back(), "SndSetListener");
}

TEST_F(MapFrameTest, TheLoadingFrameDrawsWithoutOverlaysAndPutsTheGameViewBack) {
    const Vec3 camera = { 0, -100, -300 }, target = { 0, 0, 0 };
    Update(camera, target);
    Current()->drawFlags = 1;
    Taken();
    MapDrawLoading(Vec3{ 500, 500, -900 }, Vec3{ 100, 100, 0 }, Vec3{ 0, 0, -1 }, nullptr);
    const Steps steps = Taken();
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "MapOverlayCollect"), 0);
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "MapVisMarkAllVisible"), 2);
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "PrUpdate"), 2);
    EXPECT_EQ(Current()->drawFlags & 1u, 1u);
    EXPECT_EQ(Current()->camera.z, camera.z);
    EXPECT_EQ(Current()->target.x, target.x);
    EXPECT_EQ(Current()->renderModels.Count(), 0u);
}

}   // namespace MapFrameTestNs
