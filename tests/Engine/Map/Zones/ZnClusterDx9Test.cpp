// ZnClusterDx9Test: the clusters' programs and material on the real Direct3D 9 device, and a grass zone drawn through the engine: pixels against values worked by hand.
#include "Engine/Gr/Dx9/Dx9TestCoreFixture.h"
#include "Engine/Gr/Dx9/Dx9TestRawFixture.h"
#include "ZonesTestFixture.h"
#include "ZnClusterImages.h"

#include "Base/Rtl/Time.h"
#include "Engine/Gr/Dx9/Dx9TestDevice.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrMatConst.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Gr/GrProc.h"
#include "Engine/Gr/GrRender.h"
#include "Engine/Gr/GrTestContext.h"
#include "Engine/Gr/GrTrans.h"
#include "Engine/Map/MapInt.h"

#include <math.h>
#include <string.h>

#include <array>
#include <vector>

using namespace ZonesTest;

namespace {

const float kAmbient[4]        = { 0.2f, 0.25f, 0.1f, 1 };
const float kDiffuseAmbient[4] = { 0.9f, 0.8f, 0.6f, 1 };

// The pixel program's formula, worked here from its description: the light
// between lightDiffusePlusAmbient (no darkness) and lightAmbient (full
// darkness) by the light texel's alpha, times the atlas texel, times the
// colour, doubled in the alternate variant and held at 1.
void Lit (u32 lightTexel, u32 atlasTexel, const float colour[4], bool alternate, double out[3]) {
    const double dark = (lightTexel >> 24) / 255.0;
    for (int i = 0; i < 3; ++i) {
        const double light = dark * kAmbient[i] + (1 - dark) * kDiffuseAmbient[i];
        const double atlas = ((atlasTexel >> (16 - 8 * i)) & 0xFF) / 255.0;
        double       v     = atlas * light * colour[i] * (alternate ? 2 : 1);
        out[i]             = 255.0 * (v > 1 ? 1 : v);
    }
}

//============================================================================
// The programs alone, on a device of the test's own
//============================================================================
class ZnClusterDx9Programs : public Dx9TestRawFixture {
protected:
    void SetUp () override {
        Dx9TestRawFixture::SetUp();
        if (!m_d)
            return;
        m_d->SetRenderState(D3DRS_LIGHTING, FALSE);
        m_d->SetRenderState(D3DRS_ZENABLE, FALSE);
        m_d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        m_d->SetRenderState(D3DRS_FOGENABLE, FALSE);
        m_d->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
        for (DWORD s = 0; s < 2; ++s) {
            m_d->SetSamplerState(s, D3DSAMP_MINFILTER, D3DTEXF_POINT);
            m_d->SetSamplerState(s, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
            m_d->SetSamplerState(s, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
        }
    }
};

TEST_F(ZnClusterDx9Programs, ThePixelProgramDarkensTheAtlasByTheLightTexelsAlpha) {
    const struct {
        u32   light, atlas;
        float colour[4];
        bool  alternate;
    } cases[] = {
        { 0x00FFFFFF, 0xFFFFFFFF, { 1, 1, 1, 1 }, false },   // no darkness: diffuse plus ambient
        { 0xFF000000, 0xFFFFFFFF, { 1, 1, 1, 1 }, false },   // full darkness: ambient
        { 0x80FFFFFF, 0xFF8040FF, { 1, 0.5f, 1, 1 }, false },
        { 0x40FFFFFF, 0xFFC0C0C0, { 0.75f, 0.75f, 0.75f, 0.5f }, false },
        { 0x00FFFFFF, 0xFF808080, { 1, 1, 1, 1 }, true },    // doubled: 0.9 reaches 1 in red
        { 0xC0FFFFFF, 0xFF604020, { 1, 1, 1, 1 }, true },
    };
    for (const auto & c : cases) {
        IDirect3DPixelShader9 * ps = Pixel(ZnClusterPixelTokens(c.alternate));
        ASSERT_TRUE(ps);
        m_d->SetTexture(0, Solid(c.light));
        m_d->SetTexture(1, Solid(c.atlas));
        m_d->SetPixelShaderConstantF(0, c.colour, 1);
        m_d->SetPixelShaderConstantF(1, kAmbient, 1);
        m_d->SetPixelShaderConstantF(2, kDiffuseAmbient, 1);
        m_d->SetPixelShader(ps);
        struct V {
            float x, y, z, w;
            float uv[2][2];
        } q[4];
        const float xy[4][2] = { { 0, 0 }, { 64, 0 }, { 0, 64 }, { 64, 64 } };
        for (u32 i = 0; i < 4; ++i)
            q[i] = { xy[i][0], xy[i][1], 0, 1, { { 0.5f, 0.5f }, { 0.5f, 0.5f } } };
        EXPECT_EQ(D3D_OK, m_d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0));
        EXPECT_EQ(D3D_OK, m_d->BeginScene());
        m_d->SetFVF(D3DFVF_XYZRHW | D3DFVF_TEX2);
        EXPECT_EQ(D3D_OK, m_d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, q, sizeof(q[0])));
        m_d->EndScene();
        m_d->SetPixelShader(nullptr);
        ps->Release();
        const u32 pixel = Frame()[32 * 64 + 32];
        double    want[3];
        Lit(c.light, c.atlas, c.colour, c.alternate, want);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(want[i], (double)((pixel >> (16 - 8 * i)) & 0xFF), 2.0)
                << std::hex << c.light << " " << c.atlas << (c.alternate ? " doubled" : "") << " channel " << i;
    }
}

// The vertex program through a view-projection that maps x from -4 to 4
// onto the 64 columns (8 per unit): a quad one unit wide at x = 0 moves by
// the sway, weight x 16 x 0.2 x sin(phase + 0.001 (x + y of the instance)),
// worked here with the C library's sine. Its drawn centre is found to a
// pixel, an eighth of a unit.
TEST_F(ZnClusterDx9Programs, TheVertexProgramSwaysByTheWeightWithThePolynomialSine) {
    IDirect3DVertexShader9 * vs = nullptr;
    const std::vector<u32>   tokens = ZnClusterVertexTokens(true);
    ASSERT_EQ(D3D_OK, m_d->CreateVertexShader((const DWORD *)tokens.data(), &vs));
    // ps_1_1: mov r0, c0 (white).
    IDirect3DPixelShader9 * ps = Pixel({ 0xFFFF0101, 0x1, 0x800F0000, 0xA0E40000, 0xFFFF });
    ASSERT_TRUE(ps);
    const float white[4] = { 1, 1, 1, 1 };
    m_d->SetPixelShaderConstantF(0, white, 1);
    m_d->SetVertexShader(vs);
    m_d->SetPixelShader(ps);
    const struct {
        float phase, weight, ix, iy;
    } cases[] = {
        { 0, 1, 0, 0 },        { 1.5707964f, 1, 0, 0 }, { 3.1415927f, 1, 0, 0 },  { 4.0f, 1, 300, 200 },
        { 1.0f, 0.5f, 0, 0 },  { 2.0f, 0, 0, 0 },       { 6.0f, 1, 1000, 2000 }, { 5.0f, 1, -900, -700 },
    };
    for (const auto & c : cases) {
        float k[17][4] = {};
        const float afs[4] = { 16.0f, 0.2f, 0, c.phase };
        memcpy(k[3], afs, sizeof(afs));
        const float c3[4] = { 0.15915494f, 0.25f, 0.001f, 0 };
        const float c1[4] = { 6.2831855f, -3.1415927f, 1.0f, -0.5f };
        const float c2[4] = { -2.5239851e-07f, 2.4760900e-05f, -0.0013888397f, 0.041666642f };
        const float zh[4] = { 0, 0.5f, 1, 2 };
        memcpy(k[4], c3, sizeof(c3));
        memcpy(k[5], c1, sizeof(c1));
        memcpy(k[6], c2, sizeof(c2));
        memcpy(k[7], zh, sizeof(zh));
        k[8][0]  = 0.25f;   // clip x = x / 4
        k[9][1]  = 0.25f;   // clip y = y / 4
        k[10][3] = 0.5f;    // z 0.5
        k[11][3] = 1;       // w 1
        m_d->SetVertexShaderConstantF(0, &k[0][0], 17);
        struct V {
            float x, y, z;
            float uv[3][2];
        } q[4];
        const float xy[4][2] = { { -0.5f, -4 }, { 0.5f, -4 }, { -0.5f, 4 }, { 0.5f, 4 } };
        for (u32 i = 0; i < 4; ++i)
            q[i] = { xy[i][0], xy[i][1], 0, { { 0, 0 }, { c.weight, 0 }, { c.ix, c.iy } } };
        EXPECT_EQ(D3D_OK, m_d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0));
        EXPECT_EQ(D3D_OK, m_d->BeginScene());
        m_d->SetFVF(D3DFVF_XYZ | D3DFVF_TEX3);
        EXPECT_EQ(D3D_OK, m_d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, q, sizeof(q[0])));
        m_d->EndScene();
        const std::vector<u32> frame = Frame();
        int first = -1, last = -1;
        for (int x = 0; x < 64; ++x)
            if (frame[32 * 64 + x] & 0xFFFFFF) {
                first = first < 0 ? x : first;
                last  = x;
            }
        ASSERT_GE(first, 0) << c.phase;
        EXPECT_EQ(8, last - first + 1) << c.phase << ": the quad keeps its width";
        const double drawn = ((first + last + 1) / 2.0 - 32.0) / 8.0;
        const double want  = c.weight * 16.0 * 0.2 * sin((double)c.phase + 0.001 * ((double)c.ix + c.iy));
        EXPECT_NEAR(want, drawn, 0.15) << "phase " << c.phase << " weight " << c.weight << " at " << c.ix << ", " << c.iy;
    }
    m_d->SetVertexShader(nullptr);
    m_d->SetPixelShader(nullptr);
    vs->Release();
    ps->Release();
}

// The light-map coordinate is the position (x, y, 1, 1) through texture
// transform 0's rows; the atlas coordinate is set 0 as it came. A probe
// pixel program shows both.
TEST_F(ZnClusterDx9Programs, TheVertexProgramsCoordinatesComeThroughTheTextureRows) {
    for (bool sway : { false, true }) {
        IDirect3DVertexShader9 * vs     = nullptr;
        const std::vector<u32>   tokens = ZnClusterVertexTokens(sway);
        ASSERT_EQ(D3D_OK, m_d->CreateVertexShader((const DWORD *)tokens.data(), &vs));
        // One probe for each output set: ps_1_1 texcoord t<set>; mov r0, t<set>.
        for (u32 set = 0; set < 2; ++set) {
            IDirect3DPixelShader9 * ps = Pixel({ 0xFFFF0101, 0x40, 0xB00F0000 | set, 0x1, 0x800F0000, 0xB0E40000 | set,
                                                 0xFFFF });
            ASSERT_TRUE(ps);
            float k[17][4]  = {};
            k[5][2]         = 1;     // znConst1.z: the polynomial's constant term (no sway at weight 0 anyway)
            k[7][2]         = 1;     // grZhot.z
            k[8][0]         = 0.25f;
            k[9][1]         = 0.25f;
            k[10][3]        = 0.5f;
            k[11][3]        = 1;
            const float r0[4] = { 0.1f, 0, 0.25f, 0 };
            const float r1[4] = { 0, 0.05f, 0.5f, 0 };
            memcpy(k[15], r0, sizeof(r0));
            memcpy(k[16], r1, sizeof(r1));
            m_d->SetVertexShaderConstantF(0, &k[0][0], 17);
            m_d->SetVertexShader(vs);
            m_d->SetPixelShader(ps);
            struct V {
                float x, y, z;
                float uv[3][2];
            } q[4];
            const float xy[4][2] = { { -4, -4 }, { 4, -4 }, { -4, 4 }, { 4, 4 } };
            for (u32 i = 0; i < 4; ++i)
                q[i] = { xy[i][0], xy[i][1], 0, { { 0.75f, 0.125f }, { 0, 0 }, { 0, 0 } } };
            EXPECT_EQ(D3D_OK, m_d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0));
            EXPECT_EQ(D3D_OK, m_d->BeginScene());
            m_d->SetFVF(D3DFVF_XYZ | D3DFVF_TEX3);
            EXPECT_EQ(D3D_OK, m_d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, q, sizeof(q[0])));
            m_d->EndScene();
            m_d->SetPixelShader(nullptr);
            m_d->SetVertexShader(nullptr);
            ps->Release();
            // Pixel (48, 16): x = 2, y = 2 (rows run down, y up) within a pixel: 0.0125 of u, 3 / 255.
            const u32 pixel = Frame()[16 * 64 + 48];
            const int red = (int)(pixel >> 16) & 0xFF, green = (int)(pixel >> 8) & 0xFF;
            if (set == 0) {
                EXPECT_NEAR(255 * (0.1 * 2 + 0.25), red, 4) << "sway " << sway;
                EXPECT_NEAR(255 * (0.05 * 2 + 0.5), green, 4) << "sway " << sway;
            } else {
                EXPECT_NEAR(255 * 0.75, red, 2) << "sway " << sway;
                EXPECT_NEAR(255 * 0.125, green, 2) << "sway " << sway;
            }
        }
        vs->Release();
    }
}

//============================================================================
// Through the engine, on the graphics core's own device
//============================================================================
class ZnClusterDx9Core : public Dx9TestCoreFixture {
protected:
    ZnClusterDx9Core () : Dx9TestCoreFixture(kWidth, kHeight) {}
    void TearDown () override {
        if (m_zones)
            ZnDestroy(m_zones);
        ZnSetDensity(1);
        Dx9TestCoreFixture::TearDown();
    }
    template <class H> H Keep (H handle) {
        if (handle)
            m_handles.push_back((HandleRec *)handle);
        return handle;
    }
    std::vector<u32> Draw (const Vec3 & eye, const Vec3 & target, const Vec3 & up, u32 count, HGrModel * models) {
        GrTransformSetIdentity(GR_TRANSFORM_PROJECTION);
        GrTransformPerspective(GR_TRANSFORM_PROJECTION, 1.0f, 50000.0f, (float)kWidth / kHeight,
                               GR_PERSPECTIVE_HORIZONTAL);
        GrTransformSetIdentity(GR_TRANSFORM_VIEW);
        GrTransformLookAt(GR_TRANSFORM_VIEW, eye, target, up);
        GrModelArraySetCurrentTransforms(count, models);
        GrDeviceClear(nullptr, GR_CLEAR_COLOR | GR_CLEAR_DEPTH, &kBackground);
        GrDeviceRenderModels(nullptr, count, models, 0);
        EXPECT_TRUE(GrDeviceFlush(nullptr));
        std::vector<u32> frame(kWidth * kHeight);
        const Coord2u    dims{ kWidth, kHeight };
        GrDeviceReadPixels(nullptr, 0 /* ARGB 8888 */, &dims, frame.data());
        GrDeviceEndFrame(nullptr);
        return frame;
    }

    static constexpr u32 kWidth = 320, kHeight = 240;
    static constexpr u32 kBackground = 0xFF3060A0;
    CZones *     m_zones = nullptr;
    std::wstring m_deps;
};

// Direct3D 9 reports no capability 0x200: a block with a light texture
// takes a precompiled material, which the device accepts and draws as the
// pixel program's formula says with the device's light constants. The
// light texture is reached through the cluster's light transform: the
// block's texel is the same everywhere, so any coordinate shows it.
TEST_F(ZnClusterDx9Core, ALitBlockDrawsItsPrecompiledMaterial) {
    const u32 caps = GrDeviceGetMetric(nullptr, GR_METRIC_CAPS);
    if ((caps & 0x2008000) != 0x2008000)
        GTEST_SKIP() << "device capabilities " << std::hex << caps;
    ASSERT_FALSE(caps & 0x200);
    const u32 atlasTexel = 0xFFC08040, lightTexel = 0x60FFFFFF;
    HGrTexture atlas = Keep(GrBuildSolidColorTexture(&atlasTexel));
    HGrTexture light = Keep(GrBuildSolidColorTexture(&lightTexel));
    GrDeviceSetConstant(nullptr, GrMatConstRegister("lightAmbient"), kAmbient);
    GrDeviceSetConstant(nullptr, GrMatConstRegister("lightDiffusePlusAmbient"), kDiffuseAmbient);
    // The swaying variants too: the quad's vertices bring no weights (set 1
    // is zero), so nothing moves.
    for (u32 variant = 0; variant < 4; ++variant) {
        const bool alternate = variant & 1, animated = variant >= 2;
        CZoneMap   map;
        map.mapFlags      = alternate ? 0x20 : 0;
        map.materialState = 1;
        map.animPhase     = 0;
        map.afsConstant   = -1;
        ZoneCluster cluster;
        memset(&cluster, 0, sizeof(cluster));
        HGrMaterial material = Keep(ZnClusterMaterialCreate(&map, atlas, light, &cluster, animated));
        ASSERT_TRUE(material);
        EXPECT_EQ(CLUSTER_FLAG_MULTITEXTURED | (animated ? CLUSTER_FLAG_ANIMATED : 0), cluster.flags);
        EXPECT_EQ(1u, map.materialState) << "no program tried";
        EXPECT_TRUE(GrDeviceValidateMaterial(nullptr, material));

        // A quad of 2000 x 2000 in the plane z = 0, its atlas rectangle the whole texture.
        struct Vertex {
            float x, y, z, u, v;
        } quad[4] = { { -1000, -1000, 0, 0, 0 }, { 1000, -1000, 0, 1, 0 }, { -1000, 1000, 0, 0, 1 },
                      { 1000, 1000, 0, 1, 1 } };
        const u16   indices[6] = { 0, 1, 2, 2, 1, 3 };
        HGrGeoset   geoset     = Keep(GrGeosetCreate(4, GR_FVF_POSITION | GR_FVF_TEXCOORDS(1), quad, 6, indices, 0));
        HGrGeometry geometry   = (HGrGeometry)geoset;
        const float xw[1][4] = { { 1, 0, 0, 0 } }, yw[1][4] = { { 0, 1, 0, 0 } }, zw[1][4] = { { 0, 0, 1, 0 } };
        const float xt[1][3] = { { 1, 0, 0 } }, yt[1][3] = { { 0, 1, 0 } };
        cluster.model = Keep(GrModelCreateTransformed(1, &geometry, material, xw, yw, zw, xt, yt, animated ? 0x120 : 0));
        if (animated)
            ZnClusterSetAnimPhase(&map, 0.5f, 1.0f);
        ASSERT_TRUE(cluster.model);
        const u32 white = 0xFFFFFFFF;
        GrModelSetSubmodelColor(cluster.model, 0, &white);
        GrTransformSetIdentity(GR_TRANSFORM_WORLD);
        GrModelSetWorldTransform(cluster.model, 0);
        ZnClusterSetLightTransform(&cluster);

        const std::vector<u32> frame = Draw(Vec3{ 0, 0, -500 }, Vec3{ 0, 0, 0 }, Vec3{ 0, 1, 0 }, 1, &cluster.model);
        const u32              pixel = frame[(kHeight / 2) * kWidth + kWidth / 2];
        const float            colour[4] = { 1, 1, 1, 1 };
        double                 want[3];
        Lit(lightTexel, atlasTexel, colour, alternate, want);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(want[i], (double)((pixel >> (16 - 8 * i)) & 0xFF), 3.0)
                << "variant " << variant << " " << std::hex << pixel << " channel " << i;
    }
}

// A generated grass zone on flat ground (the zone's own altitude, 0): the
// window of clusters around the groundcover's eye at the origin, drawn from
// high above and behind. Each pixel is traced to the ground plane: pixels
// over ground near the eye show grass. A cluster fades by its centre and
// is gone at the fade end, 2208 units: only the blocks of 4 x 4 cells of 96
// (squares of 384 from the origin) whose centre lies nearer than that can
// show, each prop standing inside its block as an upright quad 32 wide and
// 32 high (the props' fallback, the model having no geometry). A pixel
// whose ray, between the ground and 32 above it, stays more than 16 units
// (half the quad) from every such block lies past all of them: it shows
// nothing.
TEST_F(ZnClusterDx9Core, AGrassZoneShowsNearTheEyeAndNothingPastItsReach) {
    const ZnWChunk    chunk   = GrassChunk({ u"grass.mdl" }, { { 0, 3 } }, -6000, -6000, 6000, 6000);
    const std::string bloated = Bloat(chunk.Build());
    ASSERT_NE("<failed>", bloated);
    m_deps  = Wide(chunk.Deps());
    m_zones = ZnCreateFromBloat(Params(), 0, (unsigned)bloated.size(), bloated.data(), m_deps.c_str());
    ASSERT_TRUE(m_zones);
    MapVisMarkAllVisible();
    ZnUpdate(m_zones, Vec3{ 0, 0, 0 }, Vec3{ 0, 100, 0 });
    TArray<HGrModel> models;
    ZnQueryModels(m_zones, 0, 0.05f, 1, 1, &models);
    ASSERT_GT(models.Count(), 0u);

    const Vec3             eye{ 0, -3000, -5000 }, target{ 0, 0, 0 }, up{ 0, 0, -1 };
    const std::vector<u32> frame = Draw(eye, target, up, models.Count(), models.Data());
    // The camera's frame, as the look-at builds it: forward f, right r, up u.
    Vec3        f{ target.x - eye.x, target.y - eye.y, target.z - eye.z };
    const float fl = sqrtf(f.x * f.x + f.y * f.y + f.z * f.z);
    f              = { f.x / fl, f.y / fl, f.z / fl };
    Vec3        r{ up.y * f.z - up.z * f.y, up.z * f.x - up.x * f.z, up.x * f.y - up.y * f.x };
    const float rl = sqrtf(r.x * r.x + r.y * r.y + r.z * r.z);
    r              = { r.x / rl, r.y / rl, r.z / rl };
    const Vec3  u{ f.y * r.z - f.z * r.y, f.z * r.x - f.x * r.z, f.x * r.y - f.y * r.x };
    const float focal = (kWidth / 2.0f) / tanf(0.5f);
    // The blocks whose cluster may show: {x0, y0, x1, y1}.
    const float fadeEnd = 2208, block = 384, halfQuad = 16, height = 32;
    std::vector<std::array<float, 4>> shown;
    for (int j = -8; j < 8; ++j)
        for (int i = -8; i < 8; ++i) {
            const float cx = block * (float)i + block / 2, cy = block * (float)j + block / 2;
            if (cx * cx + cy * cy < fadeEnd * fadeEnd)
                shown.push_back({ block * (float)i, block * (float)j, block * (float)(i + 1), block * (float)(j + 1) });
        }
    ASSERT_GT(shown.size(), 80u);
    // The squared distance from (x, y) to a block's square.
    auto distance2 = [](const std::array<float, 4> & b, float x, float y) {
        const float dx = x < b[0] ? b[0] - x : x > b[2] ? x - b[2] : 0;
        const float dy = y < b[1] ? b[1] - y : y > b[3] ? y - b[3] : 0;
        return dx * dx + dy * dy;
    };
    // Whether the segment from a to b comes within halfQuad of a shown block:
    // the distance to a square is convex along a segment, so its least value
    // is found by narrowing the interval by thirds.
    auto reachable = [&](float ax, float ay, float bx, float by) {
        for (const std::array<float, 4> & b : shown) {
            if (fmaxf(ax, bx) < b[0] - halfQuad || fminf(ax, bx) > b[2] + halfQuad ||
                fmaxf(ay, by) < b[1] - halfQuad || fminf(ay, by) > b[3] + halfQuad)
                continue;
            float lo = 0, hi = 1;
            for (int k = 0; k < 60; ++k) {
                const float m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
                if (distance2(b, ax + m1 * (bx - ax), ay + m1 * (by - ay)) <=
                    distance2(b, ax + m2 * (bx - ax), ay + m2 * (by - ay)))
                    hi = m2;
                else
                    lo = m1;
            }
            const float t = (lo + hi) / 2;
            if (distance2(b, ax + t * (bx - ax), ay + t * (by - ay)) <= halfQuad * halfQuad)
                return true;
        }
        return false;
    };
    u32 nearGrass = 0, nearTotal = 0, farDrawn = 0, farTotal = 0;
    for (u32 py = 0; py < kHeight; ++py)
        for (u32 px = 0; px < kWidth; ++px) {
            // The ray through the point Direct3D 9 samples the pixel at,
            // its whole coordinates, to z = 0 (the screen's rows run down).
            const float sx = ((float)px - kWidth / 2.0f) / focal;
            const float sy = (kHeight / 2.0f - (float)py) / focal;
            const Vec3  d{ f.x + sx * r.x + sy * u.x, f.y + sx * r.y + sy * u.y, f.z + sx * r.z + sy * u.z };
            if (d.z <= 0)
                continue;
            const float t = -eye.z / d.z;
            const float gx = eye.x + t * d.x, gy = eye.y + t * d.y;
            const float s  = sqrtf(gx * gx + gy * gy);
            const bool  drawn = (frame[py * kWidth + px] & 0xFFFFFF) != (kBackground & 0xFFFFFF);
            if (s < 1000) {
                ++nearTotal;
                nearGrass += drawn;
            }
            // Past every shown block: the rays through the pixel's square
            // (its corners, the middles of its sides and its sample point;
            // any point of it may be sampled) all stay out of reach between
            // the ground and a prop's height above it.
            bool past = true;
            for (float ox : { 0.0f, -0.5f, 0.5f })
                for (float oy : { 0.0f, -0.5f, 0.5f }) {
                    const float qx = sx + ox / focal, qy = sy - oy / focal;
                    const Vec3  e{ f.x + qx * r.x + qy * u.x, f.y + qx * r.y + qy * u.y, f.z + qx * r.z + qy * u.z };
                    const float t0 = -eye.z / e.z, t2 = (-height - eye.z) / e.z;
                    past = past && !reachable(eye.x + t0 * e.x, eye.y + t0 * e.y, eye.x + t2 * e.x, eye.y + t2 * e.y);
                }
            if (past) {
                ++farTotal;
                farDrawn += drawn;
                if (drawn && farDrawn <= 5)
                    ADD_FAILURE() << "pixel " << px << ", " << py << " over ground " << s << " from the eye";
            }
        }
    ASSERT_GT(nearTotal, 1000u);
    ASSERT_GT(farTotal, 1000u);
    printf("grass: %u of %u near pixels, %u of %u far\n", nearGrass, nearTotal, farDrawn, farTotal);
    EXPECT_GT(nearGrass, nearTotal / 10) << "grass near the eye";
    EXPECT_EQ(0u, farDrawn) << "nothing past the clusters' reach";
}

} // namespace
