// MapDemoSceneDx9Test: sky, sun, a ground cloud layer and water drawn through the engine's own path on the real Direct3D 9 device.
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Time.h"
#include "Engine/Gr/GrDev.h"
#include "Engine/Gr/GrDevInt.h"
#include "Engine/Gr/Dx9/Dx9TestDevice.h"
#include "Engine/Gr/GrForTest.h"
#include "Engine/Gr/GrImage.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Gr/GrRender.h"
#include "Engine/Gr/GrTestContext.h"
#include "Engine/Gr/GrTrans.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Img/ImgMem.h"
#include "Engine/Gr/Window/Win32/GrWindowForTest.h"
#include "Engine/Map/Environment/Environment.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapWater.h"
#include "Environment/EnvChunkWriter.h"

#include <gtest/gtest.h>

#include <math.h>
#include <stdio.h>

#include <vector>

namespace DemoScene {

using namespace EnvChunkWriter;

const u32 kWidth = 320, kHeight = 240;

// The scene's inputs, chosen so that each probe has one term that counts.
const u32 kRamp    = 0xFF3050C0;   // sky colour ramp, one colour (no dome texture)
const u32 kCloudTexel   = 0x80E0E0E0;   // ground cloud layer texture: half covered
const u32 kPattern = 0xFF20A060;   // water pattern texture
const u32 kSurface = 0xFF808080;   // water surface colour: opaque, so the pattern is all there is
const u8  kFogBgr[3]  = {0x30, 0xB0, 0x90};   // B, G, R
const float kCloudAltitude = 3000.0f;
const float kEyeAltitude   = 200.0f;

// The hazed sky's fog factor is grey x haze + offset with haze = 1 / scale^2:
// a haze byte of 128 (scale 128 / 255) makes it reach 1 a little above the
// horizon rings, whose grey is 1 (of 255).
const u8 kHazeByte = 128;

// The capability of materials made from programs rather than from embedded data.
const u32 kCapsPrograms = 0x200;
// The fog factor reaches the rasteriser as a byte: half a step either way,
// plus a step for the blend's rounding.
const double kHorizonTolerance = 1.5;

u8 Channel (u32 argb, int shift) {
    return (u8)(argb >> shift);
}

class MapDemoSceneDx9Test : public GrTestContext::Fixture {
protected:
    void SetUp () override {
        Fixture::SetUp();
        TimeContextSet(0x01D0000000000000ull, 1);
        m_device = Dx9TestCoreDevice(kWidth, kHeight);
        if (!m_device)
            GTEST_SKIP() << "no Direct3D 9 device";
        ASSERT_TRUE(GrDeviceValidate(m_device));
        MapWaterResetAnimation();
        EnvSetFogScale(1.0f);
    }
    void TearDown () override {
        if (m_env)
            EnvDestroy(m_env);
        MapWaterFree(m_water);
        if (m_device)
            HandleClose(m_device);
        GrDeviceResetForTest();
        GrWindowSetHiddenForTest(false);
        Fixture::TearDown();
    }

    // A 4 x 4 texture file of one ARGB colour, in the test's folder.
    static void WriteSolid (const wchar_t * name, u32 argb) {
        const Coord2u dims{4, 4};
        void **       bits = ImgMemAllocFormat(GR_FORMAT_ARGB8888, dims, 1, nullptr);
        for (u32 i = 0; i < 16; ++i)
            ((u32 *)bits[0])[i] = argb;
        EXPECT_TRUE(GrImageWriteFile(name, bits, nullptr, GR_FORMAT_ARGB8888, dims, 1));
        MemFree(bits);
    }

    // The map's environment: one global record whose sky names a ramp and a
    // sun, a cloud layer at kCloudAltitude, fog far beyond the scene (so the
    // fixed-function models are not fogged and the hazed sky and the water
    // bring their own factors), and a flat water at level 0 with a pattern.
    void Build () {
        WriteSolid(L"demo-ramp.dds", kRamp);
        WriteSolid(L"demo-sun.dds", 0xFFFFFFFF);
        WriteSolid(L"demo-cloud.dds", kCloudTexel);
        WriteSolid(L"demo-pattern.dds", kPattern);
        const std::vector<wchar_t> deps =
            Deps({L"demo-ramp.dds", L"demo-sun.dds", L"demo-cloud.dds", L"demo-pattern.dds"});
        static const u8       grey[3]  = {128, 128, 128};
        static const u16      sky[4]   = {0, kNone, kNone, 1};
        static const float    water[10] = {0, 0, 1, 1, 1, 1, 1, 0.5f, 0, 0.5f};
        Chunk c;
        c.tables[kCloud].push_back(CloudEntry(255, 0, (u32)kCloudAltitude, 0, 128, 2));
        c.tables[kPost].push_back(PostEntry(0, 0, 0, 255, 255, 255));
        c.tables[kFog].push_back(FogEntry(kFogBgr[0], kFogBgr[1], kFogBgr[2], 200000, 300000, 200000, 300000));
        c.tables[kLight].push_back(LightEntry(grey, 128, grey, 128));
        c.tables[kAux].push_back(AuxEntry(kNone));
        c.tables[kSky].push_back(SkyEntry(128, sky, kHazeByte, 32768, 32768, 128));
        c.tables[kWater].push_back(WaterEntry(1, 0, water, 0xC080B0D0u, kSurface, 3));
        c.tables[kWind].push_back(WindEntry(0, 0, 0, 0));
        c.global = GlobalEntry(Indices(), 32);
        const Bytes body = c.Build();
        MapParams   params = {};
        params.x1 = params.y1 = 30720.0f;
        m_water = MapWaterCreate();
        m_env   = EnvCreateFromData(params, (unsigned)body.size(), body.data(), deps.data(), nullptr, m_water);
        ASSERT_TRUE(m_env);
    }

    // One frame from the eye towards target: the environment's update and
    // models, the water's reflection pass and model, drawn and read back.
    void Frame (const Vec3 & target, const Vec3 & up, std::vector<u32> * pixels, TArray<HGrModel> * drawn) {
        const Vec3 eye{0, 0, -kEyeAltitude};
        GrTransformSetIdentity(GR_TRANSFORM_PROJECTION);
        GrTransformPerspective(GR_TRANSFORM_PROJECTION, 1.0f, 100000.0f, (float)kWidth / kHeight,
                               GR_PERSPECTIVE_HORIZONTAL);
        GrTransformSetIdentity(GR_TRANSFORM_VIEW);
        GrTransformLookAt(GR_TRANSFORM_VIEW, eye, target, up);
        Vec3 dir{target.x - eye.x, target.y - eye.y, target.z - eye.z};
        const float length = sqrtf(dir.x * dir.x + dir.y * dir.y + dir.z * dir.z);
        const float focus[3] = {target.x, target.y, target.z};
        const float view[3]  = {dir.x / length, dir.y / length, dir.z / length};
        const float camera[3] = {eye.x, eye.y, eye.z};
        EnvUpdate(m_env, m_water, 0.05f, focus, view);
        drawn->Clear();
        EnvCollectModels(m_env, camera, drawn);
        MapWaterCollect(m_water, 0, nullptr);
        MapWaterDraw(m_water, drawn);
        GrModelArraySetCurrentTransforms(drawn->Count(), drawn->Data());
        const u32 background = 0xFF102030;
        GrDeviceClear(nullptr, GR_CLEAR_COLOR | GR_CLEAR_DEPTH, &background);
        GrDeviceRenderModels(nullptr, drawn->Count(), drawn->Data(), 0);
        EXPECT_TRUE(GrDeviceFlush(nullptr));
        pixels->assign(kWidth * kHeight, 0);
        const Coord2u dims{kWidth, kHeight};
        GrDeviceReadPixels(nullptr, 0 /* ARGB 8888 */, &dims, pixels->data());
        GrDeviceEndFrame(nullptr);
    }

    // Checks a probe pixel against a wanted colour (r, g, b in 0..255).
    static void Probe (const char * what, u32 pixel, const double want[3], double tolerance) {
        const int got[3] = {Channel(pixel, 16), Channel(pixel, 8), Channel(pixel, 0)};
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(want[i], got[i], tolerance)
                << what << ": drawn " << std::hex << (pixel & 0xFFFFFF) << std::dec << " channel " << "rgb"[i];
    }

    // The capability word as the back-end reports it, without a device update.
    void SetCaps (u32 caps) {
        GrDdiSetModeMetric(GrDeviceLookup(m_device)->m_id, GR_MODE_WINDOWED, GR_METRIC_CAPS, caps, false);
        ASSERT_EQ(caps, GrDeviceGetMetric(nullptr, GR_METRIC_CAPS));
    }

    HGrDevice     m_device = nullptr;
    MapWater *    m_water  = nullptr;
    Environment * m_env    = nullptr;
};

// Wanted values, worked from the formulas by hand (tolerance 3/255: the
// rasteriser's rounding, plus the horizon's small share of the ramp):
// - water: an opaque pattern under an opaque surface colour shows pattern x
//   surface, and the water's fog factor 1 keeps the fog colour out;
// - horizon fog: the sky's lowest rings have grey 1, so the fog factor is
//   haze / 255 and the pixel is fog + factor x (ramp - fog), within
//   kHorizonTolerance: one colour, so no ramp share to allow for;
// - zenith: the fog factor is past 1 there, so the sky is the ramp, under
//   the cloud layer's disc centre (vertex alpha 255, layer alpha 255: far
//   from its altitude, opacity and weight 1), which lays its texture over it
//   by the texture's alpha.

TEST_F(MapDemoSceneDx9Test, TheZenithShowsTheCloudLayerOverTheSkyRamp) {
    Build();
    std::vector<u32>  pixels;
    TArray<HGrModel> drawn;
    Frame(Vec3{0, 0, -kEyeAltitude - 10000}, Vec3{0, 1, 0}, &pixels, &drawn);
    // The dome, the sun, the cloud layer and the water.
    EXPECT_EQ(4u, drawn.Count());
    const double ramp[3] = {(double)Channel(kRamp, 16), (double)Channel(kRamp, 8), (double)Channel(kRamp, 0)};
    const double cover = Channel(kCloudTexel, 24) / 255.0;
    double zenith[3];
    for (int i = 0; i < 3; ++i)
        zenith[i] = Channel(kCloudTexel, 16 - 8 * i) * cover + ramp[i] * (1 - cover);
    Probe("zenith", pixels[(kHeight / 2) * kWidth + kWidth / 2], zenith, 3);
}

// Looking north along the flat water: the horizon in the middle row.
TEST_F(MapDemoSceneDx9Test, TheWaterShowsItsPatternUnfogged) {
    Build();
    std::vector<u32>  pixels;
    TArray<HGrModel> drawn;

    Frame(Vec3{0, 10000, -kEyeAltitude}, Vec3{0, 0, -1}, &pixels, &drawn);
    const u32 caps = GrDeviceGetMetric(nullptr, GR_METRIC_CAPS);
    if (MapWaterGetTechnique(m_water) != 3)
        GTEST_SKIP() << "the water's program technique is not available: capabilities " << std::hex << caps;
    // The dome, the sun, the cloud layer and the water.
    EXPECT_EQ(4u, drawn.Count());
    EXPECT_TRUE(MapWaterIsVisible(m_water));

    const double surface = Channel(kSurface, 16) / 255.0;
    const double water[3] = {Channel(kPattern, 16) * surface, Channel(kPattern, 8) * surface,
                             Channel(kPattern, 0) * surface};
    // 80 rows below the horizon: about 15 degrees down, 730 units out.
    Probe("water", pixels[(kHeight / 2 + 80) * kWidth + kWidth / 2], water, 3);
    // Looking along the flat water it stretches to the rim.
    Probe("near the rim", pixels[(kHeight / 2 + 4) * kWidth + kWidth / 2], water, 3);
}

// Looking north just above the horizon, through the embedded materials and
// through the written programs (capability 0x200): both bring the hazed
// sky's fog factor to the device's fog.
TEST_F(MapDemoSceneDx9Test, TheHorizonShowsTheFogColour) {
    const double haze   = 1.0 / ((kHazeByte / 255.0) * (kHazeByte / 255.0));
    const double factor = haze / 255.0;
    const double fog[3] = {(double)kFogBgr[2], (double)kFogBgr[1], (double)kFogBgr[0]};
    const double ramp[3] = {(double)Channel(kRamp, 16), (double)Channel(kRamp, 8), (double)Channel(kRamp, 0)};
    double horizon[3];
    for (int i = 0; i < 3; ++i)
        horizon[i] = fog[i] + factor * (ramp[i] - fog[i]);

    const u32 caps = GrDeviceGetMetric(nullptr, GR_METRIC_CAPS);
    const struct {
        const char * name;
        u32          caps;
    } paths[] = {
        {"embedded materials", caps & ~(u32)kCapsPrograms},
        {"written programs", caps | kCapsPrograms},
    };
    for (const auto & path : paths) {
        SCOPED_TRACE(path.name);
        SetCaps(path.caps);
        Build();
        std::vector<u32>  pixels;
        TArray<HGrModel> drawn;
        Frame(Vec3{0, 10000, -kEyeAltitude}, Vec3{0, 0, -1}, &pixels, &drawn);
        // 8 rows above the middle: about 1.5 degrees up, below the third ring
        // (3.2 degrees) and the cloud layer's rim (5.7 degrees).
        Probe("horizon", pixels[(kHeight / 2 - 8) * kWidth + kWidth / 2], horizon, kHorizonTolerance);
        EnvDestroy(m_env);
        m_env = nullptr;
        MapWaterFree(m_water);
        m_water = nullptr;
    }
}

} // namespace DemoScene
