// TrnMatDx9Test: the terrain's built-in material data drawn through the graphics core on the real Direct3D 9 device, pixels against the shading worked out here.
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Time.h"
#include "Engine/Gr/Dx9/Dx9TestDevice.h"
#include "Engine/Gr/GrDev.h"
#include "Engine/Gr/GrGeo.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrMatConst.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Gr/GrProc.h"
#include "Engine/Gr/GrRender.h"
#include "Engine/Gr/GrTestContext.h"
#include "Engine/Gr/GrTrans.h"
#include "Engine/Gr/Window/Win32/GrWindowForTest.h"
#include "Engine/Map/Terrain/TrnGeom.h"
#include "Engine/Map/Terrain/TrnMatBuiltin.h"

#include <gtest/gtest.h>
#include <math.h>
#include <vector>

namespace {

const u32 WIDTH = 160, HEIGHT = 120;
const u32 BACKGROUND = 0xFF000010;

// Channel c (0 red, 1 green, 2 blue, 3 alpha) of an ARGB word, in 0..1.
double Chan (u32 argb, int c) {
    static const int shift[4] = {16, 8, 0, 24};
    return ((argb >> shift[c]) & 0xFF) / 255.0;
}

double Lerp (double a, double b, double t) {
    return a + (b - a) * t;
}

double Sat (double v) {
    return v < 0 ? 0 : v > 1 ? 1 : v;
}

class TrnMatDx9Test : public GrTestContext::Fixture {
protected:
    void SetUp () override {
        Fixture::SetUp();
        TimeContextSet(0x01D0000000000000ull, 1);
        m_device = Dx9TestCoreDevice(WIDTH, HEIGHT);
        if (!m_device)
            GTEST_SKIP() << "no Direct3D 9 device";
        ASSERT_TRUE(GrDeviceValidate(m_device));
    }
    void TearDown () override {
        for (HandleRec * h : m_handles)
            HandleClose(h);
        if (m_device)
            HandleClose(m_device);
        GrDeviceResetForTest();
        GrWindowSetHiddenForTest(false);
        Fixture::TearDown();
    }

    HGrTexture Solid (u32 argb) {
        HGrTexture t = GrBuildSolidColorTexture(&argb);
        m_handles.push_back(t);
        return t;
    }
    HGrTexture Cube (u32 argb) {
        HGrTexture t = GrBuildSolidColorCubeTexture(&argb, 0);
        m_handles.push_back(t);
        return t;
    }
    HGrMaterial Material (u32 which, bool alt, const std::vector<HGrTexture> & textures) {
        u32          bytes = 0;
        const void * data  = TrnMatBuiltinData(which, alt, &bytes);
        HGrMaterial  m     = GrMaterialCreateFromData(bytes, data, (unsigned)textures.size(), textures.data(), 0,
                                                      nullptr, 0);
        m_handles.push_back(m);
        return m;
    }
    static void Light (const float ambient[4], const float diffusePlusAmbient[4]) {
        GrDeviceSetConstant(nullptr, GrMatConstRegister("lightAmbient"), ambient);
        GrDeviceSetConstant(nullptr, GrMatConstRegister("lightDiffusePlusAmbient"), diffusePlusAmbient);
    }

    // A square of 400 around the origin at height z (the ground's up is -z),
    // with the terrain's high-detail or distant vertices, seen from above at
    // an angle; the frame read back as ARGB words.
    std::vector<u32> Draw (HGrMaterial material, bool hi, float z = 0) {
        GrTransformSetIdentity(GR_TRANSFORM_PROJECTION);
        GrTransformPerspective(GR_TRANSFORM_PROJECTION, 1.0f, 50000.0f, (float)WIDTH / HEIGHT,
                               GR_PERSPECTIVE_HORIZONTAL);
        GrTransformSetIdentity(GR_TRANSFORM_VIEW);
        GrTransformLookAt(GR_TRANSFORM_VIEW, m_eye, Vec3{0, 0, z}, Vec3{0, 0, -1});
        const float corners[4][2] = {{-200, -200}, {200, -200}, {-200, 200}, {200, 200}};
        const u16   indices[6]    = {0, 2, 1, 2, 3, 1};
        HGrGeoset   geoset        = nullptr;
        if (hi) {
            TrnHighVertex v[4] = {};
            for (u32 i = 0; i < 4; ++i) {
                v[i].position = Vec3{corners[i][0], corners[i][1], z};
                v[i].normal   = Vec3{0, 0, -2};
                for (float & uv : v[i].layers)
                    uv = 0.5f;
                v[i].u = v[i].v = 0.5f;
            }
            geoset = GrGeosetCreate(4, TRN_FVF_HIGH_DETAIL, v, 6, indices, 0);
        } else {
            TrnLodVertex v[4] = {};
            for (u32 i = 0; i < 4; ++i) {
                v[i].position = Vec3{corners[i][0], corners[i][1], z};
                v[i].normal   = Vec3{0, 0, -2};
                v[i].u = v[i].v = 0.5f;
            }
            geoset = GrGeosetCreate(4, TRN_FVF_LOD, v, 6, indices, 0);
        }
        HGrGeometry geometry = (HGrGeometry)geoset;
        HGrModel    model    = GrModelCreate(1, &geometry, &material, nullptr, nullptr);
        HandleClose(geoset);
        m_handles.push_back(model);
        GrTransformSetIdentity(GR_TRANSFORM_WORLD);
        GrModelSetWorldTransform(model, 0);
        GrModelSetCurrentTransforms(model);
        GrDeviceClear(nullptr, GR_CLEAR_COLOR | GR_CLEAR_DEPTH, &BACKGROUND);
        GrDeviceRenderModels(nullptr, 1, &model, 0);
        EXPECT_TRUE(GrDeviceFlush(nullptr));
        std::vector<u32> frame(WIDTH * HEIGHT);
        const Coord2u    dims{WIDTH, HEIGHT};
        GrDeviceReadPixels(nullptr, 0 /* ARGB 8888 */, &dims, frame.data());
        GrDeviceEndFrame(nullptr);
        return frame;
    }
    static u32 Centre (const std::vector<u32> & frame) { return frame[(HEIGHT / 2) * WIDTH + WIDTH / 2]; }

    HGrDevice                m_device = nullptr;
    std::vector<HandleRec *> m_handles;
    Vec3                     m_eye = {100, 300, -600};
};

// Each data variant over solid textures: the three atlas layers (layer 1
// and 2 over the one before by their alpha) or the chunk texture, the light
// map's alpha a the darkness, and the light constants A (ambient) and D
// (ambient plus diffuse). Whatever the form, a = 0 lights with D and a = 1
// with A alone; mode 4 then lays grey over it at half alpha. Worked out in
// double precision from the texels' bytes, within 3 per channel.
TEST_F(TrnMatDx9Test, TheDataVariantsShadeAsTheirFormulas) {
    struct Case {
        u32   which;
        bool  alt;
        u32   layers[3];   // the atlas layers, or the chunk texture in [0]
        u8    darkness;    // the light map's alpha
        float ambient[4], diffusePlusAmbient[4];
    } cases[] = {
        {TRN_MAT_DATA_HI, false, {0xFFC08040, 0x80204080, 0x40FFFFFF}, 0, {0.2f, 0.3f, 0.4f, 1}, {0.9f, 0.8f, 0.7f, 1}},
        {TRN_MAT_DATA_HI, false, {0xFFC08040, 0x80204080, 0x40FFFFFF}, 255, {0.2f, 0.3f, 0.4f, 1}, {0.9f, 0.8f, 0.7f, 1}},
        {TRN_MAT_DATA_HI, false, {0xFF80C0E0, 0x00FF0000, 0xFF406020}, 96, {0.25f, 0.25f, 0.5f, 1}, {1, 0.75f, 0.5f, 1}},
        {TRN_MAT_DATA_HI, true, {0xFFC08040, 0x80204080, 0x40FFFFFF}, 0, {0.2f, 0.3f, 0.4f, 1}, {0.9f, 0.8f, 0.7f, 1}},
        {TRN_MAT_DATA_HI, true, {0xFF80C0E0, 0xC0FF0000, 0x20406020}, 160, {0.3f, 0.2f, 0.1f, 1}, {1, 1, 0.6f, 1}},
        {TRN_MAT_DATA_LO, false, {0xFF60A0E0}, 0, {0.2f, 0.3f, 0.4f, 1}, {0.9f, 0.8f, 0.7f, 1}},
        {TRN_MAT_DATA_LO, false, {0xFF60A0E0}, 200, {0.2f, 0.3f, 0.4f, 1}, {0.9f, 0.8f, 0.7f, 1}},
        {TRN_MAT_DATA_LO, true, {0xFFE0A060}, 64, {0.1f, 0.4f, 0.3f, 1}, {0.8f, 0.9f, 1, 1}},
        {TRN_MAT_DATA_HI_MODE4, false, {0xFFC08040, 0x80204080, 0x40FFFFFF}, 96, {0.2f, 0.3f, 0.4f, 1}, {0.9f, 0.8f, 0.7f, 1}},
        {TRN_MAT_DATA_HI_MODE4, true, {0xFF80C0E0, 0x00FF0000, 0xFF406020}, 32, {0.25f, 0.25f, 0.5f, 1}, {1, 0.75f, 0.5f, 1}},
        {TRN_MAT_DATA_LO_MODE4, false, {0xFF60A0E0}, 128, {0.2f, 0.3f, 0.4f, 1}, {0.9f, 0.8f, 0.7f, 1}},
        {TRN_MAT_DATA_LO_MODE4, true, {0xFFE0A060}, 0, {0.1f, 0.4f, 0.3f, 1}, {0.8f, 0.9f, 1, 1}},
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(testing::Message() << "data " << c.which << (c.alt ? " alternate" : "") << " darkness "
                                        << (int)c.darkness);
        const bool hi    = c.which == TRN_MAT_DATA_HI || c.which == TRN_MAT_DATA_HI_MODE4;
        const bool mode4 = c.which == TRN_MAT_DATA_HI_MODE4 || c.which == TRN_MAT_DATA_LO_MODE4;
        const u32  lightMap = (u32)c.darkness << 24 | 0xFFFFFF;
        std::vector<HGrTexture> textures;
        for (u32 n = 0; n < (hi ? 3u : 1u); ++n)
            textures.push_back(Solid(c.layers[n]));
        textures.push_back(Solid(lightMap));
        Light(c.ambient, c.diffusePlusAmbient);
        const u32 pixel = Centre(Draw(Material(c.which, c.alt, textures), hi));
        const double a = c.darkness / 255.0;
        for (int ch = 0; ch < 3; ++ch) {
            double albedo = Chan(c.layers[0], ch);
            if (hi) {
                albedo = Lerp(albedo, Chan(c.layers[1], ch), Chan(c.layers[1], 3));
                albedo = Lerp(albedo, Chan(c.layers[2], ch), Chan(c.layers[2], 3));
            }
            const double A = c.ambient[ch], D = c.diffusePlusAmbient[ch];
            double       want = c.alt ? 2 * albedo * (Sat(1 - a) * (D - A) / 2 + A / 2)
                                      : albedo * Sat((1 - a) * (D - A) + A);
            if (mode4)
                want = Lerp(want, 0.5, 0.5);
            EXPECT_NEAR(want * 255, Chan(pixel, ch) * 255, 3) << "channel " << ch << " pixel " << std::hex << pixel;
        }
    }
}

} // namespace
