// TrnMatDx9Test: the terrain's built-in material data drawn through the graphics core on the real Direct3D 9 device, pixels against the shading worked out here.
#include "Engine/Gr/Dx9/Dx9TestRawFixture.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Time.h"
#include "Engine/Gr/Dx9/Dx9TestCoreFixture.h"
#include "Engine/Gr/GrDev.h"
#include "Engine/Gr/GrGeo.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrMatConst.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Gr/GrProgram.h"
#include "Engine/Gr/GrStage.h"
#include "Engine/Gr/GrRender.h"
#include "Engine/Gr/GrTestContext.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Gr/GrTexCube.h"
#include "Engine/Gr/Img/ImgFmt.h"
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

class TrnMatDx9Test : public Dx9TestCoreFixture {
protected:
    TrnMatDx9Test () : Dx9TestCoreFixture(WIDTH, HEIGHT) {}

    // 4 x 4 texels of exactly this colour, uncompressed, one level.
    HGrTexture Solid (u32 argb) {
        u32    texels[16];
        void * levels[1] = {texels};
        for (u32 & t : texels)
            t = argb;
        HGrTexture t = GrTextureCreate(levels, GR_FORMAT_ARGB8888, Coord2u{4, 4}, 1, 0);
        m_handles.push_back(t);
        return t;
    }
    // A cube map whose faces (+x, -x, +y, -y, +z, -z) are solid colours.
    HGrTexture Cube (const u32 faces[6]) {
        u32    texels[6][16];
        void * levels[6][1];
        void * bits[6];
        for (u32 f = 0; f < 6; ++f) {
            for (u32 & t : texels[f])
                t = faces[f];
            levels[f][0] = texels[f];
            bits[f]      = levels[f];
        }
        HGrTexture t = GrTextureCubeCreate(bits, GR_FORMAT_ARGB8888, Coord2u{4, 4}, 1, 0);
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
    // A material of the shine pass's programs with the normal map (over
    // the normal map three times and the cube map), made as the program
    // variants are, with the 15 constant names.
    HGrMaterial ShinePass (const HGrTexture textures[4]) {
        u32                  count = 0;
        const char * const * names = TrnMatBuiltinConstants(&count);
        HGrMaterialProgram   programs[2];
        for (u32 kind = 0; kind < 2; ++kind) {
            u32          bytes = 0;
            const void * data  = TrnMatBuiltinProgram(kind ? TRN_MAT_VS_SHINE_NORMAL : TRN_MAT_PS_SHINE_NORMAL, &bytes);
            programs[kind]     = GrMaterialProgramCreate(kind, bytes, data, count, names);
            m_handles.push_back(programs[kind]);
        }
        const unsigned textureCount[1] = {4};
        const i32      blend[1]        = {GR_TEXOP_LOAD};
        HGrMaterial    m = GrMaterialCreateWithProgram(1, &programs[0], &programs[1], textureCount, textures, nullptr,
                                                       nullptr, nullptr, blend, 0, 0);
        m_handles.push_back(m);
        return m;
    }
    // The shine's constants as the shiny settings give them: strength,
    // height, normal scale; the normal map repeats every 64.
    static void Shiny (float strength, float height, float normalScale) {
        const float k[4] = {-1 / (2 * height), 0, 0, 0}, step[4] = {-0.472f, 17.857141f, -2.0f, 3.0f};
        const float strength4[4] = {strength, strength, strength, strength};
        const float scale[4] = {1 / 64.0f, 1 / 64.0f, 1 / 64.0f, 1 / 64.0f}, normal[4] = {normalScale, 0, 0, 0};
        const float const0[4] = {1, 0, 0, 0};
        GrDeviceSetConstant(nullptr, GrMatConstRegister("trnShinyHeight"), k);
        GrDeviceSetConstant(nullptr, GrMatConstRegister("trnShinyStep"), step);
        GrDeviceSetConstant(nullptr, GrMatConstRegister("trnShinyStrength"), strength4);
        GrDeviceSetConstant(nullptr, GrMatConstRegister("trnShinyScale"), scale);
        GrDeviceSetConstant(nullptr, GrMatConstRegister("trnNScale"), normal);
        GrDeviceSetConstant(nullptr, GrMatConstRegister("trnConst0"), const0);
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
        GrTransformLookAt(GR_TRANSFORM_VIEW, m_eye, Vec3{0, 0, z}, m_up);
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
        return DrawFrame(Model(geoset, material), BACKGROUND);
    }
    static u32 Centre (const std::vector<u32> & frame) { return frame[(HEIGHT / 2) * WIDTH + WIDTH / 2]; }

    Vec3                     m_eye = {100, 300, -600};
    Vec3                     m_up  = {0, 0, -1};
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

// The shine pass added over the base pass: a solid cube map (its colour the
// same whichever way the eye is reflected, so the flat normal map and the
// vertex normal agree) times the fade of the height, with the constants as
// the shiny settings give them for height h = 100 and strength 0.75: k =
// -1 / (2h), t = clamp((z k - 0.472) 17.857141, 0, 1), f = 0.75 (1 - (3 -
// 2t) t^2). Ground at z = 0 (t = 0) shines whole, at z = -100 (up is -z; t
// = 0.5) half, at z = -200 (t = 1) not at all. The base is the data
// variant's shading with a = 0 (ambient plus diffuse).
TEST_F(TrnMatDx9Test, TheShineFadesWithHeight) {
    Shiny(0.75f, 100, 1);
    const float ambient[4] = {0.2f, 0.2f, 0.2f, 1}, full[4] = {0.5f, 0.4f, 0.3f, 1};
    Light(ambient, full);
    const u32 ground = 0xFF808080, cube = 0xFF4080C0, flatNormal = 0xFF8080FF;
    struct Case {
        u32   which;
        float z;
        float fade;   // worked out from t
    } cases[] = {
        {TRN_MAT_DATA_HI_SHINY, 0, 0.75f},          {TRN_MAT_DATA_HI_SHINY, -100, 0.375f},
        {TRN_MAT_DATA_HI_SHINY, -200, 0},           {TRN_MAT_DATA_LO_SHINY, -100, 0.375f},
        {TRN_MAT_DATA_HI_SHINY_NORMAL, 0, 0.75f},   {TRN_MAT_DATA_HI_SHINY_NORMAL, -100, 0.375f},
        {TRN_MAT_DATA_LO_SHINY_NORMAL, -200, 0},    {TRN_MAT_DATA_LO_SHINY_NORMAL, -100, 0.375f},
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(testing::Message() << "data " << c.which << " at z " << c.z);
        const bool hi     = c.which == TRN_MAT_DATA_HI_SHINY || c.which == TRN_MAT_DATA_HI_SHINY_NORMAL;
        const bool normal = c.which == TRN_MAT_DATA_HI_SHINY_NORMAL || c.which == TRN_MAT_DATA_LO_SHINY_NORMAL;
        std::vector<HGrTexture> textures;
        for (u32 n = 0; n < (hi ? 3u : 1u); ++n)
            textures.push_back(Solid(ground));
        textures.push_back(Solid(0x00FFFFFF));
        if (normal)
            textures.push_back(Solid(flatNormal));
        const u32 faces[6] = {cube, cube, cube, cube, cube, cube};
        textures.push_back(Cube(faces));
        const u32 pixel = Centre(Draw(Material(c.which, false, textures), hi, c.z));
        for (int ch = 0; ch < 3; ++ch) {
            const double want = Chan(ground, ch) * full[ch] + Chan(cube, ch) * c.fade;
            EXPECT_NEAR(want * 255, Chan(pixel, ch) * 255, 3) << "channel " << ch << " pixel " << std::hex << pixel;
        }
    }
}

// Fog fades the whole ground, shine and all: the base pass mixes towards
// the fog colour and the added shine towards black, both by the fog factor
// f = (end - depth) / (end - start) of the core's linear fog. The centre
// pixel lies at the point the camera looks at, its depth the eye's distance
// from it, so each fogged pixel is f times the same pixel of the unfogged
// scene plus (1 - f) times the fog colour; a shine left unfogged would
// stand (1 - f) times its own colour above that.
TEST_F(TrnMatDx9Test, FogFadesTheShineWithTheGround) {
    Shiny(0.75f, 100, 1);
    const float ambient[4] = {0.2f, 0.2f, 0.2f, 1}, full[4] = {0.5f, 0.4f, 0.3f, 1};
    Light(ambient, full);
    const u32   ground = 0xFF808080, cube = 0xFF4080C0, flatNormal = 0xFF8080FF, fog = 0xFF20A040;
    const float fogStart = 400, fogEnd = 1000;
    const float depth = sqrtf(m_eye.x * m_eye.x + m_eye.y * m_eye.y + m_eye.z * m_eye.z);
    const double f    = (fogEnd - depth) / (fogEnd - fogStart);
    ASSERT_GT(f, 0.25);
    ASSERT_LT(f, 0.75);
    for (u32 which : {TRN_MAT_DATA_HI_SHINY, TRN_MAT_DATA_LO_SHINY, TRN_MAT_DATA_HI_SHINY_NORMAL,
                      TRN_MAT_DATA_LO_SHINY_NORMAL}) {
        SCOPED_TRACE(testing::Message() << "data " << which);
        const bool hi     = which == TRN_MAT_DATA_HI_SHINY || which == TRN_MAT_DATA_HI_SHINY_NORMAL;
        const bool normal = which == TRN_MAT_DATA_HI_SHINY_NORMAL || which == TRN_MAT_DATA_LO_SHINY_NORMAL;
        std::vector<HGrTexture> textures;
        for (u32 n = 0; n < (hi ? 3u : 1u); ++n)
            textures.push_back(Solid(ground));
        textures.push_back(Solid(0x00FFFFFF));
        if (normal)
            textures.push_back(Solid(flatNormal));
        const u32 faces[6] = {cube, cube, cube, cube, cube, cube};
        textures.push_back(Cube(faces));
        const HGrMaterial material = Material(which, false, textures);
        GrDeviceSetFog(nullptr, &fog, 0, 0);
        const u32 clear = Centre(Draw(material, hi));
        GrDeviceSetFog(nullptr, &fog, fogStart, fogEnd);
        const u32 fogged = Centre(Draw(material, hi));
        GrDeviceSetFog(nullptr, &fog, 0, 0);
        for (int ch = 0; ch < 3; ++ch) {
            // The unfogged scene is the ground with its shine, as worked out above.
            EXPECT_NEAR((Chan(ground, ch) * full[ch] + Chan(cube, ch) * 0.75) * 255, Chan(clear, ch) * 255, 3)
                << "channel " << ch << " unfogged " << std::hex << clear;
            const double want = f * Chan(clear, ch) + (1 - f) * Chan(fog, ch);
            EXPECT_NEAR(want * 255, Chan(fogged, ch) * 255, 3)
                << "channel " << ch << " fogged " << std::hex << fogged << " unfogged " << clear;
        }
    }
}

// The normal map turns the reflection: seen from straight above, the eye
// vector e is up (-z) and a flat normal reflects it back up, into the -z
// face. A normal tilted 45 degrees towards the tangent (+x, the normal map's
// x) is u = (1, 0, -1) / sqrt 2 and reflects e to 2 (u.e) u - e = +x;
// towards the binormal (+y, its y) to +y. A normal scale of 0 flattens the
// tilt away again. The ground is black, so the pixel is the face's colour,
// through the data variant (whose programs write the lookup out on a
// device of pixel programs 2.0) and through the program variant's shine
// pass, whose texm3x3vspec makes it.
TEST_F(TrnMatDx9Test, TheNormalMapTurnsTheReflectionThroughTheTangentFrame) {
    m_eye = Vec3{0, 0, -600};
    m_up  = Vec3{0, 1, 0};
    const float ambient[4] = {0.2f, 0.2f, 0.2f, 1}, full[4] = {0.5f, 0.4f, 0.3f, 1};
    Light(ambient, full);
    const u32 faces[6] = {0xFFC02020, 0xFF602020, 0xFF20C020, 0xFF206020, 0xFF2020C0, 0xFF202060};
    struct Case {
        u32   normal;        // the normal map's texel (x, y, z in red, green, blue)
        float normalScale;
        u32   face;
    } cases[] = {
        {0xFF8080FF, 1, 5}, {0xFFDA80DA, 1, 0}, {0xFF80DADA, 1, 2}, {0xFFDA80DA, 0, 5},
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.normal << " scaled by " << c.normalScale);
        Shiny(1, 100, c.normalScale);
        std::vector<HGrTexture> textures;
        for (u32 n = 0; n < 3; ++n)
            textures.push_back(Solid(0xFF000000));
        textures.push_back(Solid(0x00FFFFFF));
        textures.push_back(Solid(c.normal));
        textures.push_back(Cube(faces));
        // The data variant, and the program variant's shine pass alone
        // (texm3x3vspec over the normal map given three times).
        const HGrTexture shine[4] = {textures[4], textures[4], textures[4], textures[5]};
        const u32 pixels[2] = {Centre(Draw(Material(TRN_MAT_DATA_HI_SHINY_NORMAL, false, textures), true)),
                               Centre(Draw(ShinePass(shine), true))};
        for (u32 pixel : pixels) {
            for (int ch = 0; ch < 3; ++ch)
                EXPECT_NEAR(Chan(faces[c.face], ch) * 255, Chan(pixel, ch) * 255, 3) << "channel " << ch << " pixel "
                                                                                     << std::hex << pixel;
        }
    }
}

// The program variants' pixel programs on the device directly, as a device
// with the program capability would draw them: a screen quad whose diffuse
// colour is c0 (full light) and specular colour c1 (ambient alone) over
// solid textures, every coordinate set at the texels' centre. The pixel is
// lerp(albedo c0, albedo c1, a), within 3 per channel.
class TrnMatProgramDx9Test : public Dx9TestRawFixture {
protected:
    // The quad drawn with the program; the centre pixel as ARGB.
    u32 Draw (IDirect3DPixelShader9 * ps, u32 diffuse, u32 specular) {
        struct V {
            float x, y, z, w;
            u32   diffuse, specular;
            float uv[4][2];
        } q[4];
        const float xy[4][2] = {{0, 0}, {64, 0}, {0, 64}, {64, 64}};
        for (u32 i = 0; i < 4; ++i)
            q[i] = {xy[i][0], xy[i][1], 0, 1, diffuse, specular, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}}};
        m_d->SetRenderState(D3DRS_LIGHTING, FALSE);
        m_d->SetRenderState(D3DRS_ZENABLE, FALSE);
        m_d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        m_d->SetRenderState(D3DRS_FOGENABLE, FALSE);
        m_d->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
        m_d->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
        for (DWORD s = 0; s < 4; ++s) {
            m_d->SetSamplerState(s, D3DSAMP_MINFILTER, D3DTEXF_POINT);
            m_d->SetSamplerState(s, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
            m_d->SetSamplerState(s, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
        }
        EXPECT_EQ(D3D_OK, m_d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0));
        EXPECT_EQ(D3D_OK, m_d->BeginScene());
        m_d->SetPixelShader(ps);
        m_d->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX4);
        EXPECT_EQ(D3D_OK, m_d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, q, sizeof(q[0])));
        m_d->EndScene();
        m_d->SetPixelShader(nullptr);
        IDirect3DSurface9 * back = nullptr;
        EXPECT_EQ(D3D_OK, m_d->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back));
        u32 pixel = 0;
        D3DLOCKED_RECT lr;
        if (back && SUCCEEDED(back->LockRect(&lr, nullptr, D3DLOCK_READONLY))) {
            pixel = ((const u32 *)lr.pBits)[32 * lr.Pitch / 4 + 32];
            back->UnlockRect();
        }
        if (back)
            back->Release();
        return pixel;
    }
};

TEST_F(TrnMatProgramDx9Test, TheProgramVariantsLerpTheLitAlbedoByTheDarkness) {
    struct Case {
        bool hi;
        u32  layers[3];
        u8   darkness;
        u32  full, ambient;   // c0 and c1
    } cases[] = {
        {true, {0xFFC08040, 0x80204080, 0x40FFFFFF}, 0, 0xFFE0D0C0, 0xFF304050},
        {true, {0xFFC08040, 0x80204080, 0x40FFFFFF}, 255, 0xFFE0D0C0, 0xFF304050},
        {true, {0xFF80C0E0, 0xC0FF0000, 0x20406020}, 96, 0xFFFFC080, 0xFF402010},
        {false, {0xFF60A0E0}, 0, 0xFFE0D0C0, 0xFF304050},
        {false, {0xFF60A0E0}, 200, 0xFFE0D0C0, 0xFF304050},
    };
    IDirect3DPixelShader9 * programs[2] = {};
    for (u32 i = 0; i < 2; ++i) {
        u32          bytes  = 0;
        const void * tokens = TrnMatBuiltinProgram(i ? TRN_MAT_PS_LO : TRN_MAT_PS_HI, &bytes);
        ASSERT_EQ(D3D_OK, m_d->CreatePixelShader((const DWORD *)tokens, &programs[i]));
    }
    // The shine passes' programs are taken by the device too.
    for (u32 which : {TRN_MAT_PS_SHINE_NORMAL, TRN_MAT_PS_SHINE}) {
        u32                     bytes = 0;
        IDirect3DPixelShader9 * ps    = nullptr;
        EXPECT_EQ(D3D_OK, m_d->CreatePixelShader((const DWORD *)TrnMatBuiltinProgram(which, &bytes), &ps)) << which;
        if (ps)
            ps->Release();
    }
    for (u32 which : {TRN_MAT_VS_SHINE_NORMAL, TRN_MAT_VS_SHINE}) {
        u32                      bytes = 0;
        IDirect3DVertexShader9 * vs    = nullptr;
        EXPECT_EQ(D3D_OK, m_d->CreateVertexShader((const DWORD *)TrnMatBuiltinProgram(which, &bytes), &vs)) << which;
        if (vs)
            vs->Release();
    }
    for (const Case & c : cases) {
        SCOPED_TRACE(testing::Message() << (c.hi ? "high" : "low") << " darkness " << (int)c.darkness);
        u32 stage = 0;
        for (u32 n = 0; n < (c.hi ? 3u : 1u); ++n)
            m_d->SetTexture(stage++, Solid(c.layers[n]));
        m_d->SetTexture(stage, Solid((u32)c.darkness << 24 | 0xFFFFFF));
        const u32    pixel = Draw(programs[c.hi ? 0 : 1], c.full, c.ambient);
        const double a     = c.darkness / 255.0;
        for (int ch = 0; ch < 3; ++ch) {
            double albedo = Chan(c.layers[0], ch);
            if (c.hi) {
                albedo = Lerp(albedo, Chan(c.layers[1], ch), Chan(c.layers[1], 3));
                albedo = Lerp(albedo, Chan(c.layers[2], ch), Chan(c.layers[2], 3));
            }
            const double want = Lerp(albedo * Chan(c.full, ch), albedo * Chan(c.ambient, ch), a);
            EXPECT_NEAR(want * 255, Chan(pixel, ch) * 255, 3) << "channel " << ch << " pixel " << std::hex << pixel;
        }
    }
    for (IDirect3DPixelShader9 * ps : programs)
        ps->Release();
}

} // namespace
