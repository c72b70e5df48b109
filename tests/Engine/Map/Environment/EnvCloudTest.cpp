// EnvCloudTest: the ground cloud layers' disc, terrain alpha textures, selection, models and fading.
#include "EnvSkyTestFixture.h"

#include "Engine/Map/Terrain/Terrain.h"

#include <math.h>

namespace {

TEST(EnvCloudDisc, VerticesAlphaAndIndices) {
    ASSERT_EQ(169, ENV_CLOUD_DISC_VERTS);
    std::vector<EnvSkyVertex> v(ENV_CLOUD_DISC_VERTS);
    std::vector<u16>          idx(ENV_CLOUD_DISC_INDICES);
    EnvCloudBuildMeshData(v.data(), idx.data());
    EXPECT_EQ(0xFFFFFFFFu, v[0].color);
    EXPECT_EQ(0.0f, v[0].x);
    const u32 alphas[7] = {255, 247, 226, 191, 141, 77, 0};
    for (u32 i = 0; i < 7; ++i) {
        float f = i / 6.0f;
        for (u32 j = 0; j < 24; ++j) {
            const EnvSkyVertex & p = v[1 + 24 * i + j];
            SCOPED_TRACE(testing::Message() << "ring " << i << " vertex " << j);
            EXPECT_EQ(alphas[i] << 24 | 0xFFFFFFu, p.color);
            EXPECT_NEAR(28072.0f * f, sqrtf(p.x * p.x + p.y * p.y), 0.05f);
            EXPECT_EQ(0.0f, p.z);
            EXPECT_NEAR(0.5f * f, sqrtf(p.u * p.u + p.v * p.v), 1e-5f);
            EXPECT_NEAR(p.x / 28072.0f * 0.5f, p.u, 1e-5f);
        }
    }
    // The fan from the centre, then the first pair of ring 0 to ring 1.
    const u16 fan[6] = {0, 1, 2, 0, 2, 3};
    for (u32 i = 0; i < 6; ++i)
        EXPECT_EQ(fan[i], idx[i]);
    EXPECT_EQ(24, idx[3 * 23 + 1]);
    EXPECT_EQ(1, idx[3 * 23 + 2]);   // the fan wraps from vertex 23 to vertex 0
    for (u16 i : idx)
        EXPECT_LT(i, 169);
    EXPECT_EQ(936u, idx.size());
}

class EnvCloudTest : public EnvSkyDeviceFixture {
protected:
    // The terrain goes first: its graphics objects belong to the device.
    void TearDown () override {
        if (m_env)
            EnvDestroy(m_env);
        m_env = nullptr;
        if (m_terrain)
            TrnDestroy(m_terrain);
        m_terrain = nullptr;
        TrnClearForTest();
        EnvSkyDeviceFixture::TearDown();
    }
    // An 8 x 8-cell terrain whose columns rise from west to east; the
    // heights are the negated z values.
    TrnTerrain * MakeTerrain (const std::vector<float> & columnHeights) {
        std::vector<float> z(64);
        for (u32 r = 0; r < 8; ++r)
            for (u32 c = 0; c < 8; ++c)
                z[r * 8 + c] = -columnHeights[c];
        TrnSetHeightsForTest(Vec2{0.0f, 768.0f}, Coord2u{8, 8}, z.data());
        MapParams params = {};
        params.x1        = 768.0f;
        params.y1        = 768.0f;
        m_terrain        = TrnCreateFromStrip(params, 0);
        return m_terrain;
    }
    // A cloud layer of altitude and band on a record.
    void Layer (EnvParams * p, float altitude, float band, const wchar_t * texture = L"cloud.dds") {
        p->cloud.altitude  = altitude;
        p->cloud.alphaBand = band;
        p->cloud.opacity   = 1.0f;
        SetName(p, &p->cloud.texture, texture);
    }
    std::vector<HGrModel> Collect (float z) {
        TArray<HGrModel> models;
        float            camera[3] = {100.0f, 200.0f, z};
        EnvCloudCollect(m_env, camera, &models);
        return std::vector<HGrModel>(models.begin(), models.end());
    }
    void Select (std::vector<EnvLayerWeight> select) {
        EnvCloudClearWeights(m_env->cloud);
        for (const EnvLayerWeight & w : select)
            EnvCloudAddWeight(m_env->cloud, w.index, w.weight);
        float wind[3] = {1.0f, 0.0f, 0.0f};
        EnvCloudUpdate(m_env->cloud, 0.0f, wind);
    }

    TrnTerrain * m_terrain = nullptr;
};

// Altitude 1000, band 0.25: full alpha up to 500, fading to none at 1000.
TEST_F(EnvCloudTest, AlphaTexelsFollowTheTerrainAtHalfResolution) {
    TrnTerrain * terrain = MakeTerrain({0, 0, 750, 750, 1000, 1000, 2000, 2000});
    TArray<u32>  texels;
    Coord2u      dims;
    ASSERT_TRUE(EnvCloudAlphaTexels(1000.0f, 0.25f, terrain, &texels, &dims));
    // 9 vertices each way: half is 4, already a power of two.
    EXPECT_EQ(4u, dims.x);
    EXPECT_EQ(4u, dims.y);
    // Columns 0, 2, 4 and 6 (c x 9 / 4) are sampled.
    const u32 alpha[4] = {255, 127, 0, 0};
    for (u32 r = 0; r < 4; ++r)
        for (u32 c = 0; c < 4; ++c)
            EXPECT_EQ(alpha[c] << 24 | 0xFFFFFFu, texels[r * 4 + c]) << r << "," << c;
}

TEST_F(EnvCloudTest, OneAltitudeSharesOneAlphaTexture) {
    MakeEnv();
    MakeTerrain({0, 0, 0, 0, 0, 0, 0, 0});
    Layer(&m_env->global.params, 1600.0f, 0.5f);
    EnvRecord * same  = AddLocal(ENV_SECTION_CLOUD);
    EnvRecord * other = AddLocal(ENV_SECTION_CLOUD);
    Layer(&other->params, 900.0f, 0.5f);
    EnvRecord * noBand = AddLocal(ENV_SECTION_CLOUD);
    Layer(&noBand->params, 700.0f, 0.0f);
    EnvRecord * notOwn = AddLocal(0);
    Layer(&notOwn->params, 600.0f, 0.5f);
    (void)same;
    EnvCloudSetup(m_env->cloud, m_terrain);
    EnvCloud * cloud = m_env->cloud;
    EXPECT_NE(nullptr, cloud->alpha[0]);
    EXPECT_EQ(1600.0f, cloud->altitude[0]);
    EXPECT_NE(nullptr, cloud->alpha[1]);
    EXPECT_EQ(900.0f, cloud->altitude[1]);
    for (u32 i = 2; i < ENV_CLOUD_ALPHA_MAPS; ++i)
        EXPECT_EQ(nullptr, cloud->alpha[i]) << i;

    // Past five altitudes the rest are logged and get none.
    for (u32 i = 0; i < 5; ++i)
        Layer(&AddLocal(ENV_SECTION_CLOUD)->params, 100.0f + i, 0.5f);
    EnvCloudSetup(m_env->cloud, m_terrain);
    for (u32 i = 0; i < ENV_CLOUD_ALPHA_MAPS; ++i)
        EXPECT_NE(nullptr, cloud->alpha[i]) << i;
    EXPECT_EQ(2, m_log.Count(L"Maps can have a maximum of 5 cloud alpha textures."));
}

TEST_F(EnvCloudTest, WithoutTerrainTheTwoStageMaterial) {
    MakeEnv();
    Layer(&m_env->global.params, 1600.0f, 0.5f);
    EnvCloudSetup(m_env->cloud, nullptr);
    for (u32 i = 0; i < ENV_CLOUD_ALPHA_MAPS; ++i)
        EXPECT_EQ(nullptr, m_env->cloud->alpha[i]);
    Select({{-1, 1.0f}});
    ASSERT_NE(nullptr, m_env->cloud->models[0]);
    EXPECT_EQ(0u, m_env->cloud->usesAlpha[0]);
    EXPECT_EQ(4u, Model(m_env->cloud->models[0])->m_sortGroup);
    // With the terrain's texture the layer takes the three-stage one.
    MakeTerrain({0, 0, 0, 0, 0, 0, 0, 0});
    EnvCloudSetup(m_env->cloud, m_terrain);
    Select({{-1, 1.0f}});
    ASSERT_NE(nullptr, m_env->cloud->models[0]);
    EXPECT_EQ(1u, m_env->cloud->usesAlpha[0]);
}

TEST_F(EnvCloudTest, ThreeWeightsKeepTheTwoHeaviest) {
    MakeEnv();
    Layer(&m_env->global.params, 1600.0f, 0.0f);
    Layer(&AddLocal(ENV_SECTION_CLOUD)->params, 1000.0f, 0.0f);
    Layer(&AddLocal(ENV_SECTION_CLOUD)->params, 800.0f, 0.0f);
    Select({{0, 0.3f}, {1, 0.2f}, {-1, 0.5f}});
    const TArray<EnvLayerWeight> & c = m_env->cloud->contributions;
    ASSERT_EQ(2u, c.Count());
    EXPECT_EQ(-1, c[0].index);
    EXPECT_FLOAT_EQ(0.625f, c[0].weight);
    EXPECT_EQ(0, c[1].index);
    EXPECT_FLOAT_EQ(0.375f, c[1].weight);
}

TEST_F(EnvCloudTest, SwappedOrderRebuildsNewWeightsDoNot) {
    MakeEnv();
    Layer(&m_env->global.params, 1600.0f, 0.0f);
    Layer(&AddLocal(ENV_SECTION_CLOUD)->params, 1000.0f, 0.0f);
    Layer(&AddLocal(ENV_SECTION_CLOUD)->params, 800.0f, 0.0f);
    Select({{0, 0.6f}, {1, 0.4f}});
    HGrModel first = m_env->cloud->models[0];
    ASSERT_NE(nullptr, first);
    Select({{0, 0.7f}, {1, 0.3f}});
    EXPECT_EQ(first, m_env->cloud->models[0]);
    Select({{0, 0.3f}, {1, 0.7f}});
    EXPECT_NE(first, m_env->cloud->models[0]);
    EXPECT_EQ(1 << 8 | 0, EnvCloudGetSelectionKey(m_env->cloud));
    // The global record last packs to -1 whatever precedes it: the records
    // themselves decide.
    Select({{0, 0.6f}, {-1, 0.4f}});
    HGrModel before = m_env->cloud->models[0];
    Select({{1, 0.6f}, {-1, 0.4f}});
    EXPECT_NE(before, m_env->cloud->models[0]);
    EXPECT_EQ(1, m_env->cloud->builtIndex[0]);
}

TEST_F(EnvCloudTest, ACameraAtALayersAltitudeHidesItAndTheNext) {
    MakeEnv();
    Layer(&m_env->global.params, 1600.0f, 0.0f);
    Layer(&AddLocal(ENV_SECTION_CLOUD)->params, 1000.0f, 0.0f);
    Select({{-1, 0.5f}, {0, 0.5f}});
    EXPECT_EQ(2u, Collect(-5000.0f).size());
    EXPECT_EQ(0u, Collect(-1600.0f).size());
    // At the second layer's altitude only the first is drawn.
    std::vector<HGrModel> models = Collect(-1000.0f);
    ASSERT_EQ(1u, models.size());
    // d = 600 / 500 capped at 1: alpha 255 x 1 x 1 x 0.5.
    EXPECT_EQ(127u << 24 | 0xFFFFFFu, Model(models[0])->m_submodel[0].color);
    const GrMatrix * world = IGrModelGetWorldMatrix(Model(models[0]), 0);
    EXPECT_FLOAT_EQ(-1600.0f, world->m[2][3]);
    // Halfway: d = 250 / 500, alpha 255 x 0.25 x 0.5.
    models = Collect(-1350.0f);
    ASSERT_EQ(2u, models.size());
    EXPECT_EQ(31u << 24 | 0xFFFFFFu, Model(models[0])->m_submodel[0].color);
}

} // namespace
