// MapWaterDx9Test: the water's written programs run on the real Direct3D 9 device; the pixels go to a numpy rendering of their formulas.
#include "Engine/Gr/Dx9/Dx9TestRawFixture.h"
#include "Engine/Gr/Dx9/Dx9TestDevice.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Time.h"
#include "Engine/Gr/GrForTest.h"
#include "Engine/Gr/GrTestContext.h"
#include "Engine/Gr/Window/Win32/GrWindowForTest.h"
#include "Engine/Gr/GrRender.h"
#include "Engine/Gr/GrTrans.h"
#include "Engine/Map/MapWater.h"
#include "Engine/Map/MapWaterImages.h"

#include <math.h>
#include <stdio.h>

namespace {

// Each case's inputs and the pixel read back are written, one line per case,
// to water-programs.txt; water_programs.py renders the same formula with
// numpy and compares within 2/255. The in-test checks only guard that the
// device drew at all.
class MapWaterDx9Test : public Dx9TestRawFixture {
protected:
    void SetUp () override {
        Dx9TestRawFixture::SetUp();
        if (!m_d)
            return;
        m_out = fopen("water-programs.txt", m_first ? "w" : "a");
        m_first = false;
        ASSERT_TRUE(m_out);
    }
    void TearDown () override {
        if (m_out)
            fclose(m_out);
        Dx9TestRawFixture::TearDown();
    }

    // The centre pixel of the back buffer as A, R, G, B bytes.
    u32 Centre () {
        IDirect3DSurface9 * back = nullptr;
        EXPECT_EQ(D3D_OK, m_d->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back));
        if (!back)
            return 0;
        D3DLOCKED_RECT lr;
        u32            pixel = 0;
        if (SUCCEEDED(back->LockRect(&lr, nullptr, D3DLOCK_READONLY))) {
            pixel = ((const u32 *)lr.pBits)[32 * lr.Pitch / 4 + 32];
            back->UnlockRect();
        }
        back->Release();
        return pixel;
    }
    void States () {
        m_d->SetRenderState(D3DRS_LIGHTING, FALSE);
        m_d->SetRenderState(D3DRS_ZENABLE, FALSE);
        m_d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        m_d->SetRenderState(D3DRS_FOGENABLE, FALSE);
        m_d->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
        for (DWORD s = 0; s < 4; ++s) {
            m_d->SetSamplerState(s, D3DSAMP_MINFILTER, D3DTEXF_POINT);
            m_d->SetSamplerState(s, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
            m_d->SetSamplerState(s, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
            for (DWORD m = D3DTSS_BUMPENVMAT00; m <= D3DTSS_BUMPENVMAT11; ++m)
                m_d->SetTextureStageState(s, (D3DTEXTURESTAGESTATETYPE)m, 0);
        }
    }
    // A screen quad with diffuse colour and four coordinate sets at 0.5.
    u32 DrawScreenQuad (u32 diffuse) {
        struct V {
            float x, y, z, w;
            u32   c;
            float uv[4][2];
        } q[4];
        const float xy[4][2] = {{0, 0}, {64, 0}, {0, 64}, {64, 64}};
        for (u32 i = 0; i < 4; ++i) {
            q[i] = {xy[i][0], xy[i][1], 0, 1, diffuse, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}}};
        }
        EXPECT_EQ(D3D_OK, m_d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0));
        EXPECT_EQ(D3D_OK, m_d->BeginScene());
        m_d->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX4);
        EXPECT_EQ(D3D_OK, m_d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, q, sizeof(q[0])));
        m_d->EndScene();
        return Centre();
    }
    static void Floats (FILE * out, const float v[4]) {
        fprintf(out, " %.6f %.6f %.6f %.6f", v[0], v[1], v[2], v[3]);
    }
    // A texel or colour as r g b a in 0..1.
    static void Argb (FILE * out, u32 argb) {
        fprintf(out, " %.6f %.6f %.6f %.6f", ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0,
                (argb & 0xFF) / 255.0, (argb >> 24) / 255.0);
    }

    FILE *                              m_out = nullptr;
    static bool                         m_first;
};

bool MapWaterDx9Test::m_first = true;

TEST_F(MapWaterDx9Test, FirstPassPixelProgram) {
    IDirect3DPixelShader9 * ps = Pixel(MapWaterPixelTokens1());
    ASSERT_TRUE(ps);
    struct Case {
        u32   reflection, fresnel, pattern, diffuse;
        float pattern4[4], absorption[4], fog[4];
    } cases[] = {
        {0xFF4080C0, 0x80FFFFFF, 0x60A0A0A0, 0x00FFFFFF, {1, 1, 1, 0.5f}, {0.5f, 0.7f, 0.9f, 0.75f}, {0.2f, 0.3f, 0.4f, 1}},
        {0xFFFFFFFF, 0xFFFFFFFF, 0x00202020, 0x80FFFFFF, {0.8f, 0.6f, 0.4f, 0.2f}, {1, 1, 1, 1}, {0.9f, 0.1f, 0.5f, 1}},
        {0xFF102030, 0x40FFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, {0.5f, 0.5f, 0.5f, 1}, {0.3f, 0.3f, 0.3f, 0.5f}, {0.6f, 0.6f, 0.6f, 1}},
        {0xFF808080, 0xC0FFFFFF, 0xC0405060, 0x40FFFFFF, {1, 0.5f, 0.25f, 0.6f}, {0.8f, 0.4f, 0.2f, 0.9f}, {0, 0, 1, 1}},
    };
    States();
    for (const Case & c : cases) {
        m_d->SetTexture(0, Solid(0, D3DFMT_V8U8));
        m_d->SetTexture(1, Solid(c.reflection, D3DFMT_A8R8G8B8));
        m_d->SetTexture(2, Solid(c.fresnel, D3DFMT_A8R8G8B8));
        m_d->SetTexture(3, Solid(c.pattern, D3DFMT_A8R8G8B8));
        const float one[4] = {1, 1, 1, 1};
        m_d->SetPixelShaderConstantF(0, c.pattern4, 1);
        m_d->SetPixelShaderConstantF(1, c.absorption, 1);
        m_d->SetPixelShaderConstantF(2, c.fog, 1);
        m_d->SetPixelShaderConstantF(3, one, 1);
        m_d->SetPixelShader(ps);
        u32 pixel = DrawScreenQuad(c.diffuse);
        m_d->SetPixelShader(nullptr);
        fprintf(m_out, "pixel1");
        Argb(m_out, c.reflection);
        Argb(m_out, c.fresnel);
        Argb(m_out, c.pattern);
        Argb(m_out, c.diffuse);
        Floats(m_out, c.pattern4);
        Floats(m_out, c.absorption);
        Floats(m_out, c.fog);
        fprintf(m_out, " %u %u %u\n", (pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
    }
    for (int s = 0; s < 4; ++s)
        m_d->SetTexture(s, nullptr);
    ps->Release();
}

// Worked by hand rather than through the numpy step, so that a swapped
// lerp in both could not agree with itself. The vertex colour's alpha is
// the fog factor: 1 leaves the water alone, 0 is all fog. An opaque
// pattern shows the pattern; a clear one the reflection times the
// absorption, darkened by the fresnel alpha times the absorption alpha.
// Fog colour (0.25, 0.5, 0.75) is (64, 128, 191) within 2/255.
TEST_F(MapWaterDx9Test, TheFogFactorAndPatternAlphaWeighTheRightColours) {
    IDirect3DPixelShader9 * ps = Pixel(MapWaterPixelTokens1());
    ASSERT_TRUE(ps);
    struct Case {
        u32   pattern, reflection, fresnel, diffuse;
        float absorption[4];
        u8    want[3];   // R, G, B
    } cases[] = {
        // f = 1, pattern opaque: the pattern (0x80, 0x40, 0x20).
        {0xFF804020, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, {1, 1, 1, 1}, {0x80, 0x40, 0x20}},
        // f = 1, pattern clear: reflection (1, 1, 1) x absorption (0.5, 0.25, 1) x alpha 1.
        {0x00FFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, {0.5f, 0.25f, 1, 1}, {128, 64, 255}},
        // f = 1, pattern clear, fresnel alpha 0.5 x absorption alpha 0.5: a quarter of the reflection.
        {0x00FFFFFF, 0xFFFFFFFF, 0x80FFFFFF, 0xFFFFFFFF, {1, 1, 1, 0.5f}, {64, 64, 64}},
        // f = 0: the fog colour whatever the water.
        {0xFF804020, 0xFFFFFFFF, 0xFFFFFFFF, 0x00FFFFFF, {1, 1, 1, 1}, {64, 128, 191}},
    };
    States();
    const float pattern4[4] = {1, 1, 1, 1}, fog[4] = {0.25f, 0.5f, 0.75f, 1}, one[4] = {1, 1, 1, 1};
    for (const Case & c : cases) {
        m_d->SetTexture(0, Solid(0, D3DFMT_V8U8));
        m_d->SetTexture(1, Solid(c.reflection, D3DFMT_A8R8G8B8));
        m_d->SetTexture(2, Solid(c.fresnel, D3DFMT_A8R8G8B8));
        m_d->SetTexture(3, Solid(c.pattern, D3DFMT_A8R8G8B8));
        m_d->SetPixelShaderConstantF(0, pattern4, 1);
        m_d->SetPixelShaderConstantF(1, c.absorption, 1);
        m_d->SetPixelShaderConstantF(2, fog, 1);
        m_d->SetPixelShaderConstantF(3, one, 1);
        m_d->SetPixelShader(ps);
        const u32 pixel = DrawScreenQuad(c.diffuse);
        m_d->SetPixelShader(nullptr);
        const int got[3] = {(int)(pixel >> 16) & 0xFF, (int)(pixel >> 8) & 0xFF, (int)pixel & 0xFF};
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(c.want[i], got[i], 2) << std::hex << c.pattern << " " << c.diffuse << " channel " << i;
    }
    for (int s = 0; s < 4; ++s)
        m_d->SetTexture(s, nullptr);
    ps->Release();
}

TEST_F(MapWaterDx9Test, SecondPassPixelProgram) {
    IDirect3DPixelShader9 * ps = Pixel(MapWaterPixelTokens2());
    ASSERT_TRUE(ps);
    struct Case {
        u32   specular, diffuse;
        float color[4];
    } cases[] = {
        {0xFFFFFFFF, 0xFFFFFFFF, {0.5f, 0.25f, 1, 1}},
        {0xFF808080, 0xFF4080C0, {1, 1, 1, 1}},
        {0xFF20E060, 0xFFC0C0C0, {0.9f, 0.6f, 0.3f, 1}},
    };
    States();
    for (const Case & c : cases) {
        m_d->SetTexture(0, Solid(0, D3DFMT_V8U8));
        m_d->SetTexture(1, Solid(c.specular, D3DFMT_A8R8G8B8));
        m_d->SetPixelShaderConstantF(0, c.color, 1);
        m_d->SetPixelShader(ps);
        u32 pixel = DrawScreenQuad(c.diffuse);
        m_d->SetPixelShader(nullptr);
        EXPECT_NE(0u, pixel & 0xFFFFFF);
        fprintf(m_out, "pixel2");
        Argb(m_out, c.specular);
        Argb(m_out, c.diffuse);
        Floats(m_out, c.color);
        fprintf(m_out, " %u %u %u\n", (pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
    }
    for (int s = 0; s < 2; ++s)
        m_d->SetTexture(s, nullptr);
    ps->Release();
}

// The vertex programs: a quad of world points through identity-like rows;
// probe pixel programs show the fresnel coordinate (set 2) and the colour
// output the pixel program reads as its fog factor.
TEST_F(MapWaterDx9Test, VertexProgramsFresnelCoordinateAndFog) {
    using namespace WaterAsm;
    // ps_1_1: texcoord t2; mov r0, t2  /  mov r0, v0
    IDirect3DPixelShader9 * showCoord  = Pixel({0xFFFF0101, 0x40, Dst(T, 2), MOV, Dst(R, 0), Src(T, 2), END});
    IDirect3DPixelShader9 * showColour = Pixel({0xFFFF0101, MOV, Dst(R, 0), Src(V, 0), END});
    ASSERT_TRUE(showCoord && showColour);
    struct Case {
        u32   pass;
        float camera[3];
        float fresnel;
        float zhot;
    } cases[] = {
        {1, {0, 0, -10}, 0.9f, 0.25f},
        {1, {6, 0, -8}, 0.5f, 0.75f},
        {2, {0, -3, -4}, 1.0f, 0.5f},
        {2, {0, 0, 10}, 0.5f, 0.1f},   // from below: d.z > 0
    };
    States();
    for (const Case & c : cases) {
        IDirect3DVertexShader9 * vs = Vertex(MapWaterVertexTokens(c.pass));
        ASSERT_TRUE(vs);
        float k[25][4] = {};
        // Clip rows: x, y through, z 0.5, w 1; view rows identity; world rows identity.
        k[0][0] = k[1][1] = 1;
        k[2][3] = 0.5f;
        k[3][3] = 1;
        k[4][0] = k[5][1] = k[6][2] = 1;
        k[7][2] = c.zhot;
        k[15][0] = k[16][1] = k[17][2] = 1;
        for (int i = 0; i < 3; ++i)
            k[18][i] = c.camera[i];
        for (int i = 0; i < 4; ++i)
            k[19][i] = c.fresnel;
        m_d->SetVertexShaderConstantF(0, &k[0][0], 25);
        m_d->SetVertexShader(vs);
        const float quad[4][3] = {{-1, -1, 0}, {1, -1, 0}, {-1, 1, 0}, {1, 1, 0}};
        u32 pixels[2];
        for (int probe = 0; probe < 2; ++probe) {
            m_d->SetPixelShader(probe ? showColour : showCoord);
            EXPECT_EQ(D3D_OK, m_d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0));
            EXPECT_EQ(D3D_OK, m_d->BeginScene());
            m_d->SetFVF(D3DFVF_XYZ);
            EXPECT_EQ(D3D_OK, m_d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(quad[0])));
            m_d->EndScene();
            pixels[probe] = Centre();
        }
        m_d->SetVertexShader(nullptr);
        m_d->SetPixelShader(nullptr);
        vs->Release();
        fprintf(m_out, "vertex %u %.6f %.6f %.6f %.6f %.6f %u %u %u %u\n", c.pass, c.camera[0], c.camera[1],
                c.camera[2], c.fresnel, c.zhot, (pixels[0] >> 16) & 0xFF, (pixels[0] >> 8) & 0xFF,
                (pixels[1] >> 16) & 0xFF, (pixels[1] >> 8) & 0xFF);
    }
    showCoord->Release();
    showColour->Release();
}

// The water on the graphics core's own Direct3D 9 device: the technique its
// capabilities allow is the one taken, so the written programs and the
// materials over them pass the device's validation.
class MapWaterCoreDx9Test : public GrTestContext::Fixture {
protected:
    void SetUp () override {
        Fixture::SetUp();
        TimeContextSet(0x01D0000000000000ull, 1);
        m_device = Dx9TestCoreDevice(320, 240);
        if (!m_device)
            GTEST_SKIP() << "no Direct3D 9 device";
        ASSERT_TRUE(GrDeviceValidate(m_device));
        MapWaterResetAnimation();
    }
    void TearDown () override {
        MapWaterFree(m_water);
        if (m_device)
            HandleClose(m_device);
        GrDeviceResetForTest();
        GrWindowSetHiddenForTest(false);
        Fixture::TearDown();
    }
    HGrDevice  m_device = nullptr;
    MapWater * m_water  = nullptr;
};

TEST_F(MapWaterCoreDx9Test, TheDeviceTakesTheTechniqueItsCapabilitiesAllow) {
    const u32 caps   = GrDeviceGetMetric(nullptr, GR_METRIC_CAPS);
    const u32 needed = 0x100000 | 0x8000 | 0x2000000;
    const unsigned want = (caps & needed) == needed ? 3 : (caps & 0x100000) ? 2 : 0;
    // Looking down at the water from 500 above, 2000 back.
    GrTransformSetIdentity(GR_TRANSFORM_PROJECTION);
    GrTransformPerspective(GR_TRANSFORM_PROJECTION, 1.0f, 50000.0f, 320.0f / 240.0f, GR_PERSPECTIVE_HORIZONTAL);
    GrTransformSetIdentity(GR_TRANSFORM_VIEW);
    GrTransformLookAt(GR_TRANSFORM_VIEW, Vec3{0, -2000, -500}, Vec3{0, 0, 0}, Vec3{0, 0, -1});
    m_water = MapWaterCreate();
    const MapWaterParams * params = MapWaterGetDefaults();
    const float view[3] = {0, 0, 0}, sun[3] = {0.3f, 0.2f, 1.0f};
    const u8    sunColor[4] = {255, 255, 255, 255};
    u32         reflect = 0;
    MapWaterUpdate(m_water, 0.05f, view, sun, sunColor, params, &reflect);
    EXPECT_EQ(want, MapWaterGetTechnique(m_water)) << std::hex << caps;
    ASSERT_TRUE(MapWaterGetModel(m_water));
    EXPECT_TRUE(GrDeviceValidateMaterial(nullptr, MapWaterGetMaterial(m_water, 0)));
    EXPECT_EQ(want ? 1u : 0u, reflect);
    // One frame: the reflection pass and the water drawn. Direct3D 9 leaves
    // capability bit 0x200 clear, so the water takes its embedded material,
    // which the back-end draws with the material's own programs; the
    // programs' pixels are checked on the device directly above and in a
    // whole scene by MapDemoSceneDx9Test.
    MapWaterCollect(m_water, 0, nullptr);
    HGrModel model = MapWaterGetModel(m_water);
    GrModelSetCurrentTransforms(model);
    const u32 background = 0xFF3060A0;
    GrDeviceClear(nullptr, GR_CLEAR_COLOR | GR_CLEAR_DEPTH, &background);
    GrDeviceRenderModels(nullptr, 1, &model, 0);
    EXPECT_TRUE(GrDeviceFlush(nullptr));
    GrDeviceEndFrame(nullptr);
}

// With the program stages switched off the water takes the fixed-function
// bump technique, which the back-end draws: below the horizon the water
// covers the clear colour with its reflection (the target was cleared to
// black and nothing was collected into it) under the default pattern (solid
// black), so black; above the horizon the clear colour stays.
TEST_F(MapWaterCoreDx9Test, TheBumpTechniqueDrawsBelowTheHorizon) {
    GrDeviceDisableCaps(nullptr, 0x8000);
    const u32 caps = GrDeviceGetMetric(nullptr, GR_METRIC_CAPS);
    if (!(caps & 0x100000) || (caps & 0x8000))
        GTEST_SKIP() << "device capabilities " << std::hex << caps;
    GrTransformSetIdentity(GR_TRANSFORM_PROJECTION);
    GrTransformPerspective(GR_TRANSFORM_PROJECTION, 1.0f, 50000.0f, 320.0f / 240.0f, GR_PERSPECTIVE_HORIZONTAL);
    GrTransformSetIdentity(GR_TRANSFORM_VIEW);
    GrTransformLookAt(GR_TRANSFORM_VIEW, Vec3{0, -2000, -200}, Vec3{0, 0, -200}, Vec3{0, 0, -1});
    m_water = MapWaterCreate();
    MapWaterParams params = *MapWaterGetDefaults();
    const float view[3] = {0, 0, 0}, sun[3] = {0.3f, 0.2f, 1.0f};
    const u8    sunColor[4] = {255, 255, 255, 255};
    u32         reflect = 0;
    params.waveAmplitude = 0;
    MapWaterUpdate(m_water, 0.05f, view, sun, sunColor, &params, &reflect);
    ASSERT_EQ(2u, MapWaterGetTechnique(m_water));
    MapWaterCollect(m_water, 0, nullptr);
    HGrModel model = MapWaterGetModel(m_water);
    GrModelSetCurrentTransforms(model);
    const u32 background = 0xFF3060A0;
    GrDeviceClear(nullptr, GR_CLEAR_COLOR | GR_CLEAR_DEPTH, &background);
    GrDeviceRenderModels(nullptr, 1, &model, 0);
    EXPECT_TRUE(GrDeviceFlush(nullptr));
    std::vector<u32> frame(320 * 240);
    const Coord2u    dims{320, 240};
    GrDeviceReadPixels(nullptr, 0 /* ARGB 8888 */, &dims, frame.data());
    GrDeviceEndFrame(nullptr);
    const u32 below = frame[220 * 320 + 160] & 0xFFFFFF, above = frame[20 * 320 + 160] & 0xFFFFFF;
    printf("water %06X sky %06X\n", below, above);
    EXPECT_EQ(background & 0xFFFFFF, above);
    for (int shift : {0, 8, 16})
        EXPECT_LE((int)((below >> shift) & 0xFF), 2) << shift;
}

} // namespace
