// Dx9ShaderProgramTest: materials made from their own pixel and vertex programs, drawn through the graphics core on the real Direct3D 9 device.
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Time.h"
#include "../../Map/MapWaterImages.h"
#include "Dx9TestCoreFixture.h"
#include "Engine/Gr/Dx9/Dx9ForTest.h"
#include "Engine/Gr/Dx9/Dx9ShaderCache.h"
#include "Engine/Gr/GrDev.h"
#include "Engine/Gr/GrDevInt.h"
#include "Engine/Gr/GrShader.h"
#include "Engine/Gr/GrForTest.h"
#include "Engine/Gr/GrGeo.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrMatConst.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Gr/GrProgram.h"
#include "Engine/Gr/GrRender.h"
#include "Engine/Gr/GrStage.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Img/ImgMem.h"
#include "Engine/Gr/GrTestContext.h"
#include "Engine/Gr/GrTrans.h"
#include "Engine/Gr/Window/Win32/GrWindowForTest.h"

#include <gtest/gtest.h>
#include <math.h>
#include <vector>

namespace Dx9ShaderProgramTest {

// Shader model 1.1 tokens, written out by hand.
enum : u32 { R = 0, V = 1, C = 2, T = 3, RAST = 4, ATTR = 5, OT = 6 };
enum : u32 { MOV = 1, ADD = 2, MAD = 4, MUL = 5, DP4 = 9, DCL = 0x1F, TEX = 0x42, END = 0xFFFF };
static u32 Dst (u32 file, u32 reg, u32 mask = 0xF) {
    return 0x80000000 | file << 28 | mask << 16 | reg;
}
static u32 Src (u32 file, u32 reg, u32 swizzle = 0xE4) {
    return 0x80000000 | file << 28 | swizzle << 16 | reg;
}

// Clip position through the world-view-projection rows (c0..c3); the diffuse colour is the fog colour (c4);
// the specular colour the camera position (c5) scaled by c6; the fog output the z of the literal c7, so
// the device's fog leaves the colour alone.
static const char * const s_vsNames[] = {"grWorldViewProjT0", "grWorldViewProjT1", "grWorldViewProjT2",
                                         "grWorldViewProjT3", "grFogColor",        "grCamera",
                                         "progScale",         "grZhot"};
static std::vector<u32> VsTokens () {
    std::vector<u32> t = {0xFFFE0101, DCL, 0x80000000, Dst(V, 0)};
    for (u32 i = 0; i < 4; ++i)
        t.insert(t.end(), {DP4, Dst(RAST, 0, 1u << i), Src(V, 0), Src(C, i)});
    t.insert(t.end(), {MOV, Dst(ATTR, 0), Src(C, 4)});
    t.insert(t.end(), {MUL, Dst(ATTR, 1), Src(C, 5), Src(C, 6)});
    t.insert(t.end(), {MOV, Dst(RAST, 1, 1), Src(C, 7, 0xAA)});
    t.push_back(END);
    return t;
}

// colour = diffuse x c0 + specular x c1, with c1 the literal (0, 0.5, 1, 2).
static const char * const s_psNames[] = {"progTint", "grZhot"};
static std::vector<u32> PsTokens () {
    return {0xFFFF0101, MUL, Dst(R, 0), Src(V, 0), Src(C, 0), MAD, Dst(R, 0), Src(V, 1), Src(C, 1), Src(R, 0), END};
}

static const u32 WIDTH = 320, HEIGHT = 240;
static const u32 s_background = 0xFF000010;

class Dx9ShaderProgram : public Dx9TestCoreFixture {
protected:
    Dx9ShaderProgram () : Dx9TestCoreFixture(WIDTH, HEIGHT) {}

    HGrMaterialProgram Program (u32 vertexFlag, const std::vector<u32> & tokens, u32 count, const char * const names[]) {
        HGrMaterialProgram p = GrMaterialProgramCreate(vertexFlag, (u32)tokens.size() * 4, tokens.data(), count, names);
        m_handles.push_back(p);
        return p;
    }

    HGrMaterial Material (HGrMaterialProgram pixel, HGrMaterialProgram vertex, HGrTexture texture = nullptr) {
        const unsigned count[1] = {texture ? 1u : 0u};
        const i32        blend[1] = {GR_TEXOP_LOAD};
        HGrMaterial m = GrMaterialCreateWithProgram(1, &pixel, &vertex, count, &texture, nullptr, nullptr, nullptr, blend,
                                                    0, 0);
        m_handles.push_back(m);
        return m;
    }

    // A square of 400 around the origin in the z = 0 plane, seen from above at an angle (its face towards the
    // eye: the device culls the other).
    std::vector<u32> Draw (HGrMaterial material) {
        GrTransformSetIdentity(GR_TRANSFORM_PROJECTION);
        GrTransformPerspective(GR_TRANSFORM_PROJECTION, 1.0f, 50000.0f, (float)WIDTH / HEIGHT,
                               GR_PERSPECTIVE_HORIZONTAL);
        GrTransformSetIdentity(GR_TRANSFORM_VIEW);
        GrTransformLookAt(GR_TRANSFORM_VIEW, m_eye, Vec3{0, 0, 0}, Vec3{0, 0, -1});
        const Vec3 corners[4] = {{-200, -200, 0}, {200, -200, 0}, {-200, 200, 0}, {200, 200, 0}};
        const u16  indices[6] = {0, 2, 1, 2, 3, 1};
        return DrawFrame(Model(GrGeosetCreate(4, GR_FVF_POSITION, corners, 6, indices, 0), material), s_background);
    }

    // The pixel a world point lands on, by the core's own projection.
    u32 PixelAt (const std::vector<u32> & frame, const Vec3 & point) {
        float ndc[2];
        GrTransformWorldToScreen(ndc, point);
        int x = (int)((ndc[0] + 1.0f) * 0.5f * WIDTH), y = (int)((1.0f - ndc[1]) * 0.5f * HEIGHT);
        EXPECT_TRUE(x >= 0 && x < (int)WIDTH && y >= 0 && y < (int)HEIGHT) << x << ", " << y;
        x = x < 0 ? 0 : x >= (int)WIDTH ? WIDTH - 1 : x;
        y = y < 0 ? 0 : y >= (int)HEIGHT ? HEIGHT - 1 : y;
        return frame[y * WIDTH + x] & 0xFFFFFF;
    }

    Vec3                    m_eye = {100, 300, -600};
};

// The values reach the programs from four places: the engine's transforms
// (the rows of the world-view-projection matrix and the camera position), the
// device's fog colour, a named device constant and literals the programs
// name. Worked by hand: fog colour (0x40, 0x80, 0xC0) / 255, tint (0.5, 1,
// 0.25), specular = eye x (0.002, 0.002, -0.001) = (0.2, 0.6, 0.6):
//   red   = 0.25098 x 0.5  + 0.2 x 0   = 0.12549 -> 32
//   green = 0.50196 x 1    + 0.6 x 0.5 = 0.80196 -> 204.5
//   blue  = 0.75294 x 0.25 + 0.6 x 1   = 0.78824 -> 201
// within 3/255 for the colour interpolators' precision.
TEST_F(Dx9ShaderProgram, TheProgramsDrawWithTheirConstantsFilled) {
    HGrMaterialProgram vs = Program(1, VsTokens(), 8, s_vsNames);
    HGrMaterialProgram ps = Program(0, PsTokens(), 2, s_psNames);
    HGrMaterial material = Material(ps, vs);
    ASSERT_TRUE(GrDeviceValidateMaterial(nullptr, material));

    const float tint[4]  = {0.5f, 1.0f, 0.25f, 1.0f};
    const float scale[4] = {0.002f, 0.002f, -0.001f, 0.0f};
    GrDeviceSetConstant(nullptr, GrMatConstRegister("progTint"), tint);
    GrDeviceSetConstant(nullptr, GrMatConstRegister("progScale"), scale);
    const u32 fog = 0xFF4080C0;
    GrDeviceSetFog(nullptr, &fog, 40000.0f, 50000.0f);

    std::vector<u32> frame = Draw(material);
    const u32 want[3] = {32, 204, 201};     // red, green, blue
    for (const Vec3 & inside : {Vec3{150, 150, 0}, Vec3{-150, 150, 0}, Vec3{150, -150, 0}, Vec3{-150, -150, 0}}) {
        u32 got = PixelAt(frame, inside);
        for (u32 c = 0; c < 3; ++c)
            EXPECT_NEAR((int)want[c], (int)((got >> (16 - 8 * c)) & 0xFF), 3)
                << std::hex << got << " at " << inside.x << ", " << inside.y;
    }
    // The square's edges where the rows put them: just beyond them the clear colour stays.
    for (const Vec3 & outside : {Vec3{260, 0, 0}, Vec3{-260, 0, 0}, Vec3{0, 260, 0}, Vec3{0, -260, 0}})
        EXPECT_EQ(s_background & 0xFFFFFF, PixelAt(frame, outside)) << outside.x << ", " << outside.y;
}

// The camera position follows the view: moved, the specular term moves with it.
TEST_F(Dx9ShaderProgram, TheCameraConstantFollowsTheView) {
    HGrMaterial material = Material(Program(0, PsTokens(), 2, s_psNames), Program(1, VsTokens(), 8, s_vsNames));
    const float tint[4]  = {0, 0, 0, 0};
    const float scale[4] = {0.002f, 0.002f, -0.001f, 0.0f};
    GrDeviceSetConstant(nullptr, GrMatConstRegister("progTint"), tint);
    GrDeviceSetConstant(nullptr, GrMatConstRegister("progScale"), scale);
    const u32 fog = 0xFF000000;
    GrDeviceSetFog(nullptr, &fog, 40000.0f, 50000.0f);
    m_eye = {250, 50, -400};
    std::vector<u32> frame = Draw(material);
    // (0.5, 0.1, 0.4) x (0, 0.5, 1) = (0, 0.05, 0.4) -> (0, 12.75, 102).
    u32 got = PixelAt(frame, Vec3{0, 0, 0});
    EXPECT_NEAR(0, (int)((got >> 16) & 0xFF), 3) << std::hex << got;
    EXPECT_NEAR(13, (int)((got >> 8) & 0xFF), 3) << std::hex << got;
    EXPECT_NEAR(102, (int)(got & 0xFF), 3) << std::hex << got;
}

// A pixel program reads the fog colour and a named constant from its own
// registers: (0x40, 0x80, 0xC0) x (0.5, 1, 0.25) = (32, 128, 48).
TEST_F(Dx9ShaderProgram, APixelProgramReadsTheFogColourAndNamedConstants) {
    const char * const     names[] = {"grFogColor", "progTint"};
    const std::vector<u32> ps      = {0xFFFF0101, MUL, Dst(R, 0), Src(C, 0), Src(C, 1), END};
    HGrMaterial material = Material(Program(0, ps, 2, names), Program(1, VsTokens(), 8, s_vsNames));
    const float tint[4]  = {0.5f, 1.0f, 0.25f, 1.0f};
    GrDeviceSetConstant(nullptr, GrMatConstRegister("progTint"), tint);
    const u32 fog = 0xFF4080C0;
    GrDeviceSetFog(nullptr, &fog, 40000.0f, 50000.0f);
    std::vector<u32> frame = Draw(material);
    u32 got = PixelAt(frame, Vec3{0, 0, 0});
    EXPECT_NEAR(32, (int)((got >> 16) & 0xFF), 3) << std::hex << got;
    EXPECT_NEAR(128, (int)((got >> 8) & 0xFF), 3) << std::hex << got;
    EXPECT_NEAR(48, (int)(got & 0xFF), 3) << std::hex << got;
}

// Programs the back-end cannot take make a material the device refuses,
// rather than one drawn with another material's shaders: rows of a matrix
// out of their registers, and byte code of the wrong kind.
TEST_F(Dx9ShaderProgram, ProgramsThatCannotBeBoundAreRefused) {
    const char * const shiftedRows[] = {"grWorldViewProjT1", "grWorldViewProjT0", "grWorldViewProjT2",
                                        "grWorldViewProjT3", "grFogColor",        "grCamera",
                                        "progScale",         "grZhot"};
    struct Case {
        const char *               what;
        HGrMaterialProgram         pixel, vertex;
    } cases[] = {
        {"rows out of place", Program(0, PsTokens(), 2, s_psNames), Program(1, VsTokens(), 8, shiftedRows)},
        {"vertex code as the pixel program", Program(0, VsTokens(), 8, s_vsNames), nullptr},
    };
    for (const Case & c : cases)
        EXPECT_FALSE(GrDeviceValidateMaterial(nullptr, Material(c.pixel, c.vertex))) << c.what;
}

// A 4 x 4 texture whose texels tell their column and row: red 30 + 60
// column, green 30 + 60 row, blue 0x40.
static u32 Texel (u32 column, u32 row) {
    return 0xFF000040 | (30 + 60 * column) << 16 | (30 + 60 * row) << 8;
}

// A vertex program that writes the w of a texture coordinate has the
// coordinate divided by it: (1.125, 1.875) / 3 = (0.375, 0.625), the centre
// of the texel in column 1, row 2. Undivided, the lookup would wrap to
// (0.125, 0.875), column 0, row 3.
TEST_F(Dx9ShaderProgram, ATextureCoordinateWithItsWIsDividedByIt) {
    Coord2u dims  = {4, 4};
    void ** block = ImgMemAllocFormat(GR_FORMAT_ARGB8888, dims, 1, nullptr);
    for (u32 row = 0; row < 4; ++row)
        for (u32 column = 0; column < 4; ++column)
            ((u32 *)block[0])[4 * row + column] = Texel(column, row);
    HGrTexture texture = GrTextureCreate(block, GR_FORMAT_ARGB8888, dims, 1, 0);
    MemFree(block);
    m_handles.push_back(texture);

    const char * const vsNames[] = {"grWorldViewProjT0", "grWorldViewProjT1", "grWorldViewProjT2",
                                    "grWorldViewProjT3", "progCoord"};
    std::vector<u32> vs = {0xFFFE0101, DCL, 0x80000000, Dst(V, 0)};
    for (u32 i = 0; i < 4; ++i)
        vs.insert(vs.end(), {DP4, Dst(RAST, 0, 1u << i), Src(V, 0), Src(C, i)});
    vs.insert(vs.end(), {MOV, Dst(OT, 0, 0xB), Src(C, 4), END});
    const std::vector<u32> ps = {0xFFFF0101, TEX, Dst(T, 0), MOV, Dst(R, 0), Src(T, 0), END};
    HGrMaterial material = Material(Program(0, ps, 0, nullptr), Program(1, vs, 5, vsNames), texture);
    ASSERT_TRUE(GrDeviceValidateMaterial(nullptr, material));
    const float coord[4] = {1.125f, 1.875f, 0.0f, 3.0f};
    GrDeviceSetConstant(nullptr, GrMatConstRegister("progCoord"), coord);

    std::vector<u32> frame = Draw(material);
    const u32 want = Texel(1, 2) & 0xFFFFFF, got = PixelAt(frame, Vec3{0, 0, 0});
    for (u32 shift : {0u, 8u, 16u})
        EXPECT_NEAR((int)((want >> shift) & 0xFF), (int)((got >> shift) & 0xFF), 3) << std::hex << got;
}

//============================================================================
// The water's passes, compiled against a real device
//============================================================================
static DdiResult ProgramCoreAnswer (u32, u32, const void *) {
    return DDI_OK;
}

// The water's own programs on a null core device and a real Direct3D 9 device, so that the compiled passes
// can be read.
class ProgramFixture : public GrTestContext::Fixture {
protected:
    void SetUp () override {
        Fixture::SetUp();
        GrDeviceResetForTest();
        GrSetDispatchForTest(ProgramCoreAnswer);
        m_core = GrDeviceCreate(GR_INTERFACE_NULL, 0, nullptr);
        ASSERT_NE(nullptr, m_core);
        GrDeviceSetMode(m_core, GR_MODE_WINDOWED);
        m_dev = new Dx9TestDevice();
        ASSERT_TRUE(m_dev->Ok());
        m_ctx                     = m_dev->Context();
        m_ctx->deviceIndex        = GrDeviceLookup(m_core)->m_id;
        m_ctx->info.textureStages = 7;
        m_ctx->shaderCache        = Dx9ShaderCacheCreate(m_ctx->device, {m_ctx->upcalls, m_ctx->deviceIndex});
    }
    void TearDown () override {
        delete m_shader;
        if (m_ctx && m_ctx->shaderCache)
            Dx9ShaderCacheFree(m_ctx->shaderCache);
        if (m_ctx)
            m_ctx->shaderCache = nullptr;
        if (m_coreShader)
            IGrShaderRelease(m_coreShader);
        for (HGrMaterialProgram p : m_programs)
            HandleClose(p);
        delete m_dev;
        if (m_core)
            HandleClose(m_core);
        GrDeviceResetForTest();
        GrSetDispatchForTest(nullptr);
        Fixture::TearDown();
    }

    CIGrMaterialProgram * Water (u32 which) {
        const std::string              bytes = MapWaterPrograms()[which];
        const std::vector<std::string> names = MapWaterProgramConstants(which);
        std::vector<const char *>      ptrs;
        for (const std::string & n : names)
            ptrs.push_back(n.c_str());
        HGrMaterialProgram p = GrMaterialProgramCreate(which % 2, (u32)bytes.size(), bytes.data(), (u32)ptrs.size(),
                                                       ptrs.data());
        m_programs.push_back(p);
        return IGrMaterialProgramFromHandle(p);
    }

    HGrDevice                        m_core       = nullptr;
    Dx9TestDevice *                  m_dev        = nullptr;
    DxContext *                      m_ctx        = nullptr;
    CIGrShader *                     m_coreShader = nullptr;
    CDx9Shader *                     m_shader     = nullptr;
    std::vector<HGrMaterialProgram>  m_programs;
};

// The water's two passes: perturbation (bump, slot 2), reflection (slot 1),
// fresnel (no transform), pattern (slot 0); then perturbation, specular
// (slot 3), fresnel. The programs' bump lookup reads the matrix of the
// stage it displaces, so the bump mark goes to the stage after the bump
// texture; the vertex programs write the reflection coordinate's w, so that
// stage's coordinates are divided.
TEST_F(ProgramFixture, TheWaterPassesMoveTheBumpMatrixAndDivideTheReflection) {
    const u32 T = GR_TEXFLAG_TRANSFORM, B = GR_TEXFLAG_TRANSFORM | GR_TEXFLAG_BUMP;
    const unsigned        count[2]     = {4, 3};
    const i32             blend[2]     = {GR_TEXOP_BLEND, GR_TEXOP_ADD};
    const u32             flags[7]     = {B, T, 0, T, B, T, 0};
    const i32             transform[7] = {2, 1, -1, 0, 2, 3, -1};
    // The programs in the order the water keeps them: pixel 1, vertex 1, pixel 2, vertex 2.
    CIGrMaterialProgram * pixel[2]     = {Water(0), Water(2)};
    CIGrMaterialProgram * vertex[2]    = {Water(1), Water(3)};
    m_coreShader = IGrShaderCreateWithProgram(0, 0, 2, count, blend, pixel, vertex, flags, nullptr, transform);
    ASSERT_TRUE(m_coreShader);
    const u32 id = IGrShaderGetId(m_coreShader);
    ASSERT_TRUE(Dx9ShaderIsProgram(m_ctx, id));
    m_shader = Dx9ShaderProgramCreate(m_ctx, id);
    ASSERT_TRUE(m_shader->IsReady());
    ASSERT_EQ(2u, m_shader->GetPassCount());

    const std::vector<u32> want[2] = {{2, 1 | 0x100, 0xFFFFFFFF, 0}, {2, 3 | 0x100, 0xFFFFFFFF}};
    for (u32 pass = 0; pass < 2; ++pass) {
        u32         n     = 0;
        const u32 * words = Dx9ShaderProgramGetTransformsForTest(m_shader, pass, &n);
        ASSERT_TRUE(words);
        EXPECT_EQ(want[pass], std::vector<u32>(words, words + n)) << pass;
        EXPECT_EQ(0x2u, Dx9ShaderProgramGetProjectedForTest(m_shader, pass)) << pass;
    }
}

} // namespace Dx9ShaderProgramTest
