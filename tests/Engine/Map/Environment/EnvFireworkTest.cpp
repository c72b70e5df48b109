// EnvFireworkTest: the fireworks' emitter cap, rocket ends and bursts, the flash light's owner, palettes and the show's start and stop.
#include "EnvSkyTestFixture.h"

#include "Base/Rtl/Random.h"

#include <set>
#include <stdlib.h>

namespace {

class EnvFireworkTest : public EnvSkyDeviceFixture {
protected:
    void SetUp () override {
        EnvSkyDeviceFixture::SetUp();
        srand(7);
        RandomSeedContext(11, 13);
    }
    void TearDown () override {
        if (m_fireworks)
            EnvFireworksDestroy(m_fireworks);
        m_fireworks = nullptr;
        EnvSkyDeviceFixture::TearDown();
        EXPECT_EQ(0u, EnvFireworkLiveEmitters());
    }
    EnvFireworks * Make (i32 palette = 0) {
        m_fireworks = EnvFireworksCreate(nullptr, nullptr, palette);
        return m_fireworks;
    }
    EnvFireworks * m_fireworks = nullptr;
};

// Every update spawns both rocket kinds, which stay at age 0. A spawn that
// would make the 20th emitter is dropped.
TEST_F(EnvFireworkTest, AtMostNineteenEmittersLive) {
    EnvFireworks * fw      = Make();
    float          view[3] = {1.0f, 0.0f, 0.0f};
    for (u32 i = 0; i < 15; ++i) {
        fw->spawn[ENV_EMITTER_FLASH]  = 100.0f;
        fw->spawn[ENV_EMITTER_RING]   = 0.0f;
        fw->spawn[ENV_EMITTER_SPHERE] = 0.0f;
        EnvFireworksUpdate(fw, 0.0f, view);
        EXPECT_LE(EnvFireworkLiveEmitters(), 19u) << i;
        EXPECT_EQ(fw->emitters.Count(), EnvFireworkLiveEmitters()) << i;
    }
    EXPECT_EQ(19u, fw->emitters.Count());
}

TEST_F(EnvFireworkTest, RocketOfAgeExactlyOneEndsWithoutABurst) {
    EnvFireworks * fw     = Make();
    EnvEmitter *   rocket = EnvEmitterCreate(ENV_EMITTER_RING);
    EXPECT_EQ(0.0f, rocket->launch.z);
    EXPECT_EQ(rocket->target.x, rocket->launch.x);
    EXPECT_FALSE(EnvEmitterUpdate(rocket, fw, 1.0f));
    EXPECT_EQ(0u, fw->groups[ENV_FW_GROUP_FLASH].Count());
    EXPECT_EQ(1u, fw->groups[ENV_FW_GROUP_TRAIL].Count());
    EnvEmitterDestroy(rocket);

    // Past 1.0 a ring rocket bursts: a flash and 60 stars, the last one
    // still and lit.
    rocket = EnvEmitterCreate(ENV_EMITTER_RING);
    EXPECT_TRUE(EnvEmitterUpdate(rocket, fw, 0.5f));
    EXPECT_FALSE(EnvEmitterUpdate(rocket, fw, 0.5001f));
    const TArray<EnvParticle> & ring = fw->groups[ENV_FW_GROUP_FLASH];
    ASSERT_EQ(61u, ring.Count());
    EXPECT_EQ(0xFFFFFFFFu, ring[0].color);
    EXPECT_EQ(1u, ring[60].light);
    EXPECT_EQ(0.0f, ring[60].endSize);
    EXPECT_EQ(500.0f, ring[1].endSize);
    EnvEmitterDestroy(rocket);

    rocket = EnvEmitterCreate(ENV_EMITTER_SPHERE);
    EXPECT_FALSE(EnvEmitterUpdate(rocket, fw, 1.5f));
    EXPECT_EQ(100u, fw->groups[ENV_FW_GROUP_SPHERE].Count());
    EXPECT_EQ(1000.0f, fw->groups[ENV_FW_GROUP_SPHERE][0].endSize);
    EnvEmitterDestroy(rocket);
}

TEST_F(EnvFireworkTest, TheLightChangesOwner) {
    EnvFireworks * fw = Make();
    EnvParticle    p  = {};
    p.lifetime        = 1.0f;
    p.color           = 0xFF102030;
    EnvFireworksAddParticle(fw, 0, p, true);
    EnvFireworksAddParticle(fw, 1, p, true);
    EXPECT_EQ(1u, fw->groups[0][0].light);
    EXPECT_EQ(0u, fw->groups[1][0].light);
    EXPECT_EQ(1u, fw->lightOwned);
    // The owner dies (the other outlives it): the light is free again.
    fw->groups[1][0].lifetime = 5.0f;
    EnvFireworksIntegrate(fw, 2.0f);
    EXPECT_EQ(0u, fw->groups[0].Count());
    EXPECT_EQ(1u, fw->groups[1].Count());
    EXPECT_EQ(0u, fw->lightOwned);
    EnvFireworksAddParticle(fw, 2, p, true);
    EXPECT_EQ(1u, fw->groups[2][0].light);
}

TEST_F(EnvFireworkTest, PaletteOneUsesEntriesSixToEleven) {
    for (i32 palette = 0; palette < 2; ++palette) {
        EnvFireworks * fw = Make(palette);
        std::set<u32>  seen;
        for (u32 i = 0; i < 20; ++i) {
            EnvEmitter * rocket = EnvEmitterCreate(ENV_EMITTER_SPHERE);
            EnvEmitterUpdate(rocket, fw, 2.0f);
            EnvEmitterDestroy(rocket);
            seen.insert(fw->groups[ENV_FW_GROUP_SPHERE][fw->groups[ENV_FW_GROUP_SPHERE].Count() - 1].color);
        }
        for (u32 color : seen) {
            u32 entry = 0;
            while (entry < 12 && g_envFireworkParams[entry] != color)
                ++entry;
            EXPECT_EQ(palette ? 1u : 0u, entry / 6) << std::hex << color;
        }
        EXPECT_GT(seen.size(), 1u);
        EnvFireworksDestroy(fw);
        m_fireworks = nullptr;
    }
}

TEST(EnvFireworkAlpha, FadesInHoldsAndFadesOut) {
    struct Case {
        float fadeIn, hold, t, alpha;
    } cases[] = {
        {0.2f, 0.3f, 0.0f, 0.0f}, {0.2f, 0.3f, 0.1f, 0.5f},  {0.2f, 0.3f, 0.2f, 1.0f}, {0.2f, 0.3f, 0.49f, 1.0f},
        {0.2f, 0.3f, 0.75f, 0.5f}, {0.2f, 0.3f, 1.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.5f, 0.5f},
        {0.4f, 0.6f, 1.0f, 0.0f},   // no fade-out left: none, not 0 / 0
    };
    for (const Case & c : cases) {
        EnvParticle p = {};
        p.fadeIn      = c.fadeIn;
        p.hold        = c.hold;
        EXPECT_NEAR(c.alpha, EnvFireworkAlpha(p, c.t), 1e-6f) << c.fadeIn << " " << c.hold << " " << c.t;
    }
}

TEST_F(EnvFireworkTest, StartPutsNightValuesStopRestores) {
    Caps(0);
    MakeEnv();
    EnvParams & g = m_env->global.params;
    SetName(&g, &g.sky.texture[ENV_SKY_TEXTURE_DOME], L"dome.dds");
    SetName(&g, &g.sky.texture[ENV_SKY_TEXTURE_CLOUD], L"cloudsky.dds");
    g.sky.sunSize = 0.3f;
    EnvParams before = g;
    unsigned  domeRefs = EnvNameRefCount(L"dome.dds");
    const wchar_t * textures[4] = {L"a.dds", L"b.dds", L"c.dds", L"d.dds"};
    EnvFireworksStart(m_env, textures, L"night.dds", nullptr, 1);
    ASSERT_NE(nullptr, m_env->fireworks);
    EnvFireworks * running = m_env->fireworks;
    EXPECT_EQ(0.0f, g.sky.sunSize);
    EXPECT_EQ(1.0f, g.sky.hazeScale);
    EXPECT_FLOAT_EQ(0.6f, g.post.bloom);
    EXPECT_FLOAT_EQ(0.2f, g.light.ambientIntensity);
    EXPECT_EQ(105, g.light.ambientColor[2]);
    EXPECT_EQ(118, g.light.sunColor[2]);
    EXPECT_EQ(nullptr, g.sky.texture[ENV_SKY_TEXTURE_DOME]);
    EXPECT_EQ(nullptr, g.sky.texture[ENV_SKY_TEXTURE_CLOUD]);
    EXPECT_EQ(0, g.fog.color[0] | g.fog.color[1] | g.fog.color[2]);
    EXPECT_EQ(domeRefs, EnvNameRefCount(L"dome.dds")) << "the saved copy holds the dropped reference";
    EXPECT_EQ(ENV_KEY_REBUILD, EnvSkyGetSelectionKey(m_env->sky));
    // Starting twice changes nothing.
    EnvFireworksStart(m_env, textures, L"night.dds", nullptr, 0);
    EXPECT_EQ(running, m_env->fireworks);

    EnvFireworksStop(m_env);
    EXPECT_EQ(nullptr, m_env->fireworks);
    EXPECT_EQ(0.3f, g.sky.sunSize);
    EXPECT_EQ(before.sky.texture[ENV_SKY_TEXTURE_DOME], g.sky.texture[ENV_SKY_TEXTURE_DOME]);
    EXPECT_EQ(domeRefs, EnvNameRefCount(L"dome.dds"));
    EXPECT_EQ(0, memcmp(&before, &g, sizeof(g)));
    // Stopping without a show only invalidates the sky.
    EnvFireworksStop(m_env);
    EXPECT_EQ(0.3f, g.sky.sunSize);
}

} // namespace
