// EnvSkyTest: the sky's dome and sun geometry, its layer selection, constants, materials and ramp cache.
#include "EnvSkyImages.h"
#include "EnvSkyTestFixture.h"

#include "Engine/Gr/GrMatFile.h"
#include "Engine/Gr/GrShader.h"

#include <math.h>

namespace {

TEST(EnvSkyDome, RingsGreyLevelsAndIndices) {
    std::vector<EnvSkyVertex> v(ENV_SKY_DOME_VERTS);
    std::vector<u16>          idx(ENV_SKY_DOME_INDICES);
    ASSERT_EQ(264, ENV_SKY_DOME_VERTS);
    ASSERT_EQ(1380, ENV_SKY_DOME_INDICES);
    EnvSkyBuildDomeData(1000.0f, v.data(), idx.data());
    // ring: height, radius, texture row, grey level
    struct Ring {
        float h, r, f;
        u32   grey;
    };
    const Ring rings[11] = {{0, 1, 1, 1},          {0.03125f, 1, 0.96875f, 1},    {0.0625f, 1, 0.9375f, 1},
                            {0.125f, 1, 0.875f, 3}, {0.25f, 1, 0.75f, 15},          {1, 1, 0.25f, 143},
                            {1, 0.5f, 0.125f, 195}, {1, 0.25f, 0.0625f, 224},       {1, 0.125f, 0.03125f, 239},
                            {1, 0.0625f, 0.015625f, 247}, {1, 0, 0.001953f, 254}};
    for (u32 k = 0; k < 11; ++k) {
        // 255 (1 - f)^2, truncated, at least 1.
        u32 grey = (u32)(255.0 * (1.0 - rings[k].f) * (1.0 - rings[k].f));
        grey     = grey < 1 ? 1 : grey;
        EXPECT_EQ(rings[k].grey, grey) << k;
        for (u32 j = 0; j < 24; ++j) {
            const EnvSkyVertex & p = v[24 * k + j];
            SCOPED_TRACE(testing::Message() << "ring " << k << " vertex " << j);
            EXPECT_NEAR(-1000.0f * rings[k].h, p.z, 1e-3f);
            EXPECT_NEAR(1000.0f * rings[k].r, sqrtf(p.x * p.x + p.y * p.y), 1e-2f);
            EXPECT_EQ(0xFF000000u | grey * 0x010101u, p.color);
            EXPECT_FLOAT_EQ(rings[k].f, p.v);
            EXPECT_NEAR(1.0f - j / 23.0f, p.u, 1e-6f);
        }
        // The seam's last vertex sits on the first.
        EXPECT_EQ(v[24 * k].x, v[24 * k + 23].x);
        EXPECT_EQ(v[24 * k].y, v[24 * k + 23].y);
    }
    EXPECT_NEAR(1000.0f * cosf(2.0f * 3.14159265f / 23.0f), v[1].x, 1e-2f);
    // (a, b + 24, b) and (a, a + 24, b + 24) per quad, 23 quads per ring.
    const u16 first[6] = {0, 25, 1, 0, 24, 25};
    for (u32 i = 0; i < 6; ++i)
        EXPECT_EQ(first[i], idx[i]);
    const u16 last[6] = {238, 263, 239, 238, 262, 263};
    for (u32 i = 0; i < 6; ++i)
        EXPECT_EQ(last[i], idx[1374 + i]);
    for (u16 i : idx)
        EXPECT_LT(i, 264);
}

TEST(EnvSkyDome, SunQuadFacesItsDirection) {
    EnvSkyVertex v[4];
    u16          idx[6];
    EnvSkyBuildSunQuadData(100.0f, 10.0f, Vec3{1, 0, 0}, v, idx);
    // A = (0, -1, 0), B = d x A = (0, 0, -1).
    const float want[4][5] = {{100, 10, -10, 0, 0}, {100, -10, -10, 1, 0}, {100, 10, 10, 0, 1}, {100, -10, 10, 1, 1}};
    for (u32 i = 0; i < 4; ++i) {
        EXPECT_NEAR(want[i][0], v[i].x, 0.1f) << i;
        EXPECT_NEAR(want[i][1], v[i].y, 0.1f) << i;
        EXPECT_NEAR(want[i][2], v[i].z, 0.1f) << i;
        EXPECT_EQ(want[i][3], v[i].u);
        EXPECT_EQ(want[i][4], v[i].v);
        EXPECT_EQ(0xFFFFFFFFu, v[i].color);
    }
    const u16 tris[6] = {0, 1, 2, 2, 1, 3};
    for (u32 i = 0; i < 6; ++i)
        EXPECT_EQ(tris[i], idx[i]);
    // Straight overhead the quad keeps its size instead of collapsing.
    EnvSkyBuildSunQuadData(100.0f, 10.0f, Vec3{0, 0, -1}, v, idx);
    for (u32 i = 0; i < 4; ++i) {
        EXPECT_TRUE(isfinite(v[i].x) && isfinite(v[i].y) && isfinite(v[i].z));
        EXPECT_NEAR(-100.0f, v[i].z, 1e-3f);
    }
    EXPECT_NEAR(20.0f, fabsf(v[1].x - v[0].x) + fabsf(v[1].y - v[0].y), 0.1f);
}

TEST(EnvSkyBuiltin, TheCommittedTableIsTheGeneratorsAndTheCoreAcceptsIt) {
    std::vector<std::vector<u32>> programs = EnvSkyProgramTokens();
    ASSERT_EQ((size_t)ENV_SKY_PROGRAMS, programs.size());
    for (u32 i = 0; i < ENV_SKY_PROGRAMS; ++i) {
        u32          bytes = 0;
        const void * data  = EnvSkyBuiltinProgram(i, &bytes);
        std::string  want  = EnvSkyTokenBytes(programs[i]);
        ASSERT_EQ(want.size(), bytes) << i << ": run scripts/envsky/make-builtin.sh";
        EXPECT_EQ(0, memcmp(want.data(), data, bytes)) << i;
        // Shader model 1.1: pixel programs first, then the two vertex programs.
        EXPECT_EQ(i < ENV_SKY_VS_CLOUD ? 0xFFFF0101u : 0xFFFE0101u, programs[i][0]) << i;
        EXPECT_EQ(0x0000FFFFu, programs[i].back()) << i;
    }
    std::vector<std::string> materials = EnvSkyMaterialImages();
    ASSERT_EQ((size_t)ENV_SKY_MATERIALS, materials.size());
    const u32 textures[ENV_SKY_MATERIALS] = {2, 4, 1, 2};
    for (u32 i = 0; i < ENV_SKY_MATERIALS; ++i) {
        u32          bytes = 0;
        const void * data  = EnvSkyBuiltinMaterial(i, &bytes);
        ASSERT_EQ(materials[i].size(), bytes) << i << ": run scripts/envsky/make-builtin.sh";
        EXPECT_EQ(0, memcmp(materials[i].data(), data, bytes)) << i;
        GrMatFileHeader header;
        EXPECT_TRUE(IGrMatFileReadHeader(data, bytes, &header)) << i;
        EXPECT_EQ(textures[i], header.textureCount) << i;
        const void * chunk = IGrMatFindChunkInBytes(data, bytes, GR_MATFILE_CHUNK_DX9S);
        ASSERT_TRUE(chunk) << i;
        EXPECT_TRUE(IGrMatDx9sValidate(chunk, 1)) << i;
        EXPECT_EQ(0, IGrMatDx9sChooseTechnique(chunk, 1, 3, 0x101, 0x101)) << i;
    }
}

class EnvSkyTest : public EnvSkyDeviceFixture {
protected:
    // One frame of the sky alone: the selection, the update and the collection.
    std::vector<HGrModel> Frame (std::vector<EnvLayerWeight> select, float seconds = 0.0f) {
        EnvSky * sky = m_env->sky;
        EnvSkyClearWeights(sky);
        for (const EnvLayerWeight & w : select)
            EnvSkyAddWeight(sky, w.index, w.weight);
        EnvSkyUpdate(sky, seconds, m_env, &m_env->current);
        TArray<HGrModel> models;
        EnvSkyCollect(sky, &m_env->current.sky, &models);
        return std::vector<HGrModel>(models.begin(), models.end());
    }
    static constexpr u32 SHADERS = 0x2000000 | 0x8000;
};

TEST_F(EnvSkyTest, HazeScaleZeroGivesAHundredMillion) {
    Caps(SHADERS | 0x200);
    MakeEnv();
    m_env->current.sky.hazeScale  = 0.0f;
    m_env->current.sky.hazeOffset = 0.25f;
    Frame({{-1, 1.0f}});
    const float * haze = Constant(m_env->sky->constHazeScale);
    EXPECT_EQ(100000000.0f, haze[0]);
    EXPECT_EQ(-0.25f, haze[1]);
    m_env->current.sky.hazeScale = 0.5f;
    Frame({{-1, 1.0f}});
    EXPECT_FLOAT_EQ(4.0f, Constant(m_env->sky->constHazeScale)[0]);
}

TEST_F(EnvSkyTest, CloudDomeScaleCapsAtNinetyFiveHundredths) {
    Caps(SHADERS | 0x200);
    MakeEnv();
    SetName(&m_env->global.params, &m_env->global.params.sky.texture[ENV_SKY_TEXTURE_CLOUD], L"clouds.dds");
    m_env->current = m_env->global.params;
    const float sizes[][2] = {{1.0f, 0.975f}, {0.95f, 0.975f}, {0.5f, 0.75f}, {0.0f, 0.5f}};
    for (const auto & c : sizes) {
        m_env->current.sky.cloudDomeSize = c[0];
        std::vector<HGrModel> models     = Frame({{-1, 1.0f}});
        ASSERT_EQ(2u, models.size());
        EXPECT_EQ(m_env->sky->dome[1], models[1]);
        const GrMatrix * world = IGrModelGetWorldMatrix(Model(models[1]), 0);
        EXPECT_FLOAT_EQ(c[1], world->m[0][0]) << c[0];
        EXPECT_FLOAT_EQ(c[1], world->m[2][2]) << c[0];
    }
    // Without a cloud texture the cloud dome is left out.
    SetName(&m_env->global.params, &m_env->global.params.sky.texture[ENV_SKY_TEXTURE_CLOUD], nullptr);
    EnvSkyInvalidate(m_env->sky);
    EXPECT_EQ(1u, Frame({{-1, 1.0f}}).size());
}

TEST_F(EnvSkyTest, NegativeScrollRunsThePhaseBackwards) {
    Caps(SHADERS | 0x200);
    MakeEnv();
    m_env->current.sky.scrollSpeed[0] = -1.0f;
    m_env->current.sky.scrollSpeed[1] = 0.5f;
    Frame({{-1, 1.0f}}, 4.0f);
    EXPECT_FLOAT_EQ(-0.125f, m_env->sky->phase[0]);
    EXPECT_FLOAT_EQ(1.5707964f + 0.0625f, m_env->sky->phase[1]);
    EXPECT_FLOAT_EQ(fmodf(-0.125f / 6.2831855f, 1.0f), Constant(m_env->sky->constScroll1)[0]);
    EXPECT_LT(Constant(m_env->sky->constScroll1)[0], 0.0f);
    EXPECT_FLOAT_EQ(fmodf((1.5707964f + 0.0625f) / 6.2831855f, 1.0f), Constant(m_env->sky->constScroll2)[0]);
}

TEST_F(EnvSkyTest, WithoutShadersOneDomeMixesTwoLayersByColour) {
    Caps(0x200);
    MakeEnv();
    AddLocal(ENV_SECTION_SKY);
    m_env->current.sky.scrollSpeed[0] = 1.0f;
    std::vector<HGrModel> models = Frame({{0, 0.75f}, {-1, 0.25f}}, 1.0f);
    EXPECT_EQ(0u, m_env->sky->m_useShaders);
    EXPECT_EQ(nullptr, m_env->sky->dome[1]);
    ASSERT_EQ(1u, models.size());
    // 255 - int(255 x 0.75) = 64 in all four bytes.
    EXPECT_EQ(0x40404040u, Model(models[0])->m_submodel[0].color);
    // The scroll goes through the texture transform.
    u32              count = 0;
    const GrMatrix * tex   = IGrModelGetTextureTransforms(Model(models[0]), &count);
    ASSERT_GE(count, 1u);
    float p1 = fmodf(0.03125f / 6.2831855f, 1.0f);
    EXPECT_NEAR(p1, tex[0].m[0][3], 1e-6f);
}

TEST_F(EnvSkyTest, TwoLayersSetBothBlendWeights) {
    Caps(SHADERS | 0x200);
    MakeEnv();
    AddLocal(ENV_SECTION_SKY);
    AddLocal(ENV_SECTION_SKY);
    // Three layers keep the two heaviest, sharing their sum.
    Frame({{0, 0.2f}, {1, 0.3f}, {-1, 0.5f}});
    ASSERT_EQ(2u, m_env->sky->m_selectArray.Count());
    EXPECT_EQ(-1, m_env->sky->m_selectArray[0].index);
    EXPECT_EQ(1, m_env->sky->m_selectArray[1].index);
    EXPECT_FLOAT_EQ(0.625f, Constant(m_env->sky->constBlend0)[3]);
    EXPECT_FLOAT_EQ(0.375f, Constant(m_env->sky->constBlend1)[3]);
}

// The global record last in the selection packs to -1 whatever comes before
// it; a change of the record before it must still rebuild the materials.
TEST_F(EnvSkyTest, AChangeBeforeTheGlobalRecordRebuilds) {
    Caps(SHADERS | 0x200);
    MakeEnv();
    AddLocal(ENV_SECTION_SKY);
    EnvRecord * other = AddLocal(ENV_SECTION_SKY);
    SetName(&other->params, &other->params.sky.texture[ENV_SKY_TEXTURE_DOME], L"dome1.dds");
    Frame({{0, 0.6f}, {-1, 0.4f}});
    CIGrMaterial * before = Model(m_env->sky->dome[0])->m_submodel[0].material;
    int            key    = EnvSkyGetSelectionKey(m_env->sky);
    Frame({{0, 0.7f}, {-1, 0.3f}});
    EXPECT_EQ(before, Model(m_env->sky->dome[0])->m_submodel[0].material) << "same records: no rebuild";
    Frame({{1, 0.6f}, {-1, 0.4f}});
    EXPECT_EQ(1, m_env->sky->builtIndex[0]);
    EXPECT_NE(before, Model(m_env->sky->dome[0])->m_submodel[0].material);
    EXPECT_NE(ENV_KEY_REBUILD, key);
    EnvSkyInvalidate(m_env->sky);
    EXPECT_EQ(ENV_KEY_REBUILD, EnvSkyGetSelectionKey(m_env->sky));
}

TEST_F(EnvSkyTest, SunOnlyWithATextureAndASize) {
    Caps(SHADERS | 0x200);
    MakeEnv();
    Frame({{-1, 1.0f}});
    EnvSky *      sky     = m_env->sky;
    EnvSkySection section = m_env->current.sky;
    section.sunTexture    = L"sun.dds";
    section.sunSize       = 0.0f;
    EnvSkySetSun(sky, section, Vec3{0.7f, 0.0f, 0.7f});
    EXPECT_EQ(nullptr, sky->sun);
    section.sunSize = 0.5f;
    EnvSkySetSun(sky, section, Vec3{0.7f, 0.0f, 0.7f});
    ASSERT_NE(nullptr, sky->sun);
    EXPECT_EQ(4u, Model(sky->sun)->m_sortGroup);
    TArray<HGrModel> models;
    EnvSkyCollect(sky, &m_env->current.sky, &models);
    EXPECT_EQ(sky->sun, models[models.Count() - 1]);
    section.sunTexture = nullptr;
    EnvSkySetSun(sky, section, Vec3{0.7f, 0.0f, 0.7f});
    EXPECT_EQ(nullptr, sky->sun);
}

// A cache entry keeps its own name: interned names can be freed by a fade
// while the cache lives on.
TEST_F(EnvSkyTest, RampCacheKeepsItsOwnName) {
    Caps(0);
    MakeEnv();
    Frame({{-1, 1.0f}});
    EnvSky *     sky  = m_env->sky;
    std::wstring name = L"ramp-missing.dds";
    EnvSkyCacheTexture(sky, name.c_str());
    unsigned count = sky->cache.Count();
    ASSERT_NE(nullptr, EnvSkyFindCached(sky, L"ramp-missing.dds"));
    name.assign(name.size(), L'x');
    EXPECT_NE(nullptr, EnvSkyFindCached(sky, L"ramp-missing.dds"));
    EnvSkyCacheTexture(sky, L"ramp-missing.dds");
    EXPECT_EQ(count, sky->cache.Count());
}

} // namespace

namespace {

// Each device class gets a material the core accepts: programs, the
// embedded material files, or fixed-function stages; one and two layers.
TEST_F(EnvSkyTest, EveryDeviceClassGetsALayerMaterial) {
    const u32 caps[] = {SHADERS | 0x200, SHADERS, 0};
    for (u32 c : caps) {
        SCOPED_TRACE(testing::Message() << std::hex << c);
        Caps(c);
        MakeEnv();
        SetName(&m_env->global.params, &m_env->global.params.sky.texture[ENV_SKY_TEXTURE_CLOUD], L"clouds.dds");
        EnvRecord * local = AddLocal(ENV_SECTION_SKY);
        SetName(&local->params, &local->params.sky.texture[ENV_SKY_TEXTURE_DOME], L"dome.dds");
        Frame({{-1, 1.0f}});
        CIGrMaterial * one = Model(m_env->sky->dome[0])->m_submodel[0].material;
        ASSERT_NE(nullptr, one);
        Frame({{0, 0.5f}, {-1, 0.5f}});
        CIGrMaterial * two = Model(m_env->sky->dome[0])->m_submodel[0].material;
        ASSERT_NE(nullptr, two);
        EXPECT_NE(one, two);
        if (c & SHADERS) {
            ASSERT_NE(nullptr, m_env->sky->dome[1]);
            EXPECT_NE(nullptr, Model(m_env->sky->dome[1])->m_submodel[0].material);
            EXPECT_EQ(1u, m_env->sky->cloudTextureFlag);
        }
        if (c == SHADERS) {
            // The embedded material files bind with their textures.
            const u32  textures[ENV_SKY_MATERIALS] = {2, 4, 1, 2};
            HGrTexture four[4];
            for (HGrTexture & t : four)
                t = m_env->sky->m_placeHolderTexture;
            for (u32 i = 0; i < ENV_SKY_MATERIALS; ++i) {
                u32          bytes    = 0;
                const void * data     = EnvSkyBuiltinMaterial(i, &bytes);
                HGrMaterial  material = GrMaterialCreateFromData(bytes, data, textures[i], four, 0, nullptr, 192);
                EXPECT_NE(nullptr, material) << i;
                if (material)
                    GrMaterialClose(material);
            }
        }
        EnvDestroy(m_env);
        m_env = nullptr;
    }
}

} // namespace

namespace {

// Through the environment's own frame: the blend's selection reaches the
// sky, and its dome is collected.
TEST_F(EnvSkyTest, TheEnvironmentFrameDrivesTheSky) {
    Caps(SHADERS | 0x200);
    MakeEnv();
    float focus[3]  = {1000.0f, 1000.0f, 0.0f};
    float view[3]   = {1.0f, 0.0f, 0.0f};
    float camera[3] = {900.0f, 1000.0f, -100.0f};
    EnvUpdate(m_env, nullptr, 0.1f, focus, view);
    TArray<HGrModel> models;
    EnvCollectModels(m_env, camera, &models);
    ASSERT_GE(models.Count(), 1u);
    bool hasDome = false;
    for (HGrModel model : models)
        hasDome |= model == m_env->sky->dome[0];
    EXPECT_TRUE(hasDome);
    EXPECT_EQ(1u, m_env->sky->builtCount);
    EXPECT_EQ(-1, m_env->sky->builtIndex[0]);
    EXPECT_NE(ENV_KEY_REBUILD, EnvSkyGetSelectionKey(m_env->sky));
    EXPECT_NE(ENV_KEY_REBUILD, EnvCloudGetSelectionKey(m_env->cloud));
}

} // namespace
