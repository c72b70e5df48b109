// ModelMtlSetTest: material sets shared per key and kept 10 s after their last release, and the effect ids that key them.
#include "Engine/Model/ModelMtlTestFile.h"

#include <algorithm>

namespace {

TEST(ModelEffectIds, IdsKeepDescendingOrderInAnyInsertionOrder) {
    u32 ids[3] = {3, 5, 9};
    do {
        u8 bytes[4] = {};
        for (u32 id : ids)
            EXPECT_TRUE(ModelEffectIdInsert(bytes, id));
        EXPECT_EQ(9, bytes[0]);
        EXPECT_EQ(5, bytes[1]);
        EXPECT_EQ(3, bytes[2]);
        EXPECT_EQ(0, bytes[3]);
        EXPECT_EQ(0x00030509u, ModelEffectIdWord(bytes));
        EXPECT_FALSE(ModelEffectIdInsert(bytes, 5)) << "already there";
    } while (std::next_permutation(ids, ids + 3));
}

TEST(ModelEffectIds, AFullSetDropsTheSmallestForALargerIdAndIgnoresASmallerOne) {
    u8 bytes[4] = {};
    for (u32 id : {20, 40, 30, 10})
        ModelEffectIdInsert(bytes, id);
    EXPECT_EQ(0x0A141E28u, ModelEffectIdWord(bytes));
    EXPECT_FALSE(ModelEffectIdInsert(bytes, 5));
    EXPECT_EQ(0x0A141E28u, ModelEffectIdWord(bytes));
    EXPECT_TRUE(ModelEffectIdInsert(bytes, 35));
    EXPECT_EQ(0x141E2328u, ModelEffectIdWord(bytes));
    EXPECT_FALSE(ModelEffectIdErase(bytes, 10));
    EXPECT_TRUE(ModelEffectIdErase(bytes, 35));
    EXPECT_EQ(0x00141E28u, ModelEffectIdWord(bytes));
}

class ModelMtlSetFixture : public MtlTestDevice {
protected:
    void SetUp () override {
        MtlTestDevice::SetUp();
        m_data.Textures(2);
        m_data.Layered(0, 0, 0, {{0}, {13, 0, 1}});
        m_data.Layered(0, 0, 0, {{0, 0, 1}});
        m_file = m_data.Done();
    }
    void TearDown () override {
        ModelMtlSetFreeAll();
        MtlTestDevice::TearDown();
    }
    u32 Live () {
        u32 live, built;
        ModelMtlSetGetCounts(&live, &built);
        return live;
    }
    u32 Built () {
        u32 live, built;
        ModelMtlSetGetCounts(&live, &built);
        return built;
    }

    MtlTestFile    m_data;
    ModelMtlFile * m_file  = nullptr;
    HGrTexture     m_none[MODEL_NUM_TEX_BLITIDS] = {};
};

TEST_F(ModelMtlSetFixture, InstancesShareASetAndAReleasedOneWaitsTenSeconds) {
    ModelMtlSet * a = nullptr;
    ModelMtlSet * b = nullptr;
    u32           flagsA = 0, flagsB = 0;
    u32           built  = Built();
    ModelMtlSetAcquire(m_file, 0, m_none, 2, &a, &flagsA);
    ModelMtlSetAcquire(m_file, 0, m_none, 2, &b, &flagsB);
    ASSERT_TRUE(a);
    EXPECT_EQ(a, b);
    EXPECT_EQ(2u, ModelMtlSetRefCount(a));
    EXPECT_EQ(built + 1, Built());
    ASSERT_EQ(2u, ModelMtlSetCount(a));
    HGrMaterial first = ModelMtlSetMaterial(a, 0);
    EXPECT_EQ(2u, LayerCount(first));

    ModelMtlSetRelease(m_file, a);
    ModelMtlSetRelease(m_file, b);
    a = b = nullptr;
    ModelMtlSetAge(999999);
    ModelMtlSetAcquire(m_file, 0, m_none, 2, &a, &flagsA);
    EXPECT_EQ(built + 1, Built()) << "taken back within 10 s";
    EXPECT_EQ(first, ModelMtlSetMaterial(a, 0));
    EXPECT_TRUE(GrMaterialIsValid(first));

    ModelMtlSetRelease(m_file, a);
    a = nullptr;
    u32 live = Live();
    ModelMtlSetAge(1000000);
    EXPECT_EQ(live - 1, Live()) << "freed after 10 s";
    ModelMtlSetAcquire(m_file, 0, m_none, 2, &a, &flagsA);
    EXPECT_EQ(built + 2, Built()) << "rebuilt";
    ModelMtlSetRelease(m_file, a);
}

TEST_F(ModelMtlSetFixture, KeysDifferByVariantBlitTexturesAndBuildFlags) {
    ModelMtlSet * sets[4] = {};
    u32           flags[4] = {0, 0, 0x20, 0};
    HGrTexture    blit[MODEL_NUM_TEX_BLITIDS] = {};
    const u32     red = 0xFFFF0000;
    blit[2]           = GrBuildSolidColorTexture(&red);
    ModelMtlSetAcquire(m_file, 0, m_none, 2, &sets[0], &flags[0]);
    ModelMtlSetAcquire(m_file, 1, m_none, 2, &sets[1], &flags[1]);
    ModelMtlSetAcquire(m_file, 0, m_none, 2, &sets[2], &flags[2]);
    ModelMtlSetAcquire(m_file, 0, blit, 2, &sets[3], &flags[3]);
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j)
            EXPECT_NE(sets[i], sets[j]) << i << " " << j;
    EXPECT_EQ(0x20000000u, flags[1]) << "the translucent set's result flag";
    // A duplicate handle on the same texture is the same key.
    HGrTexture    again[MODEL_NUM_TEX_BLITIDS] = {};
    again[2]                                     = GrTextureDuplicate(blit[2]);
    ModelMtlSet * same                           = nullptr;
    u32           sameFlags                      = 0;
    ModelMtlSetAcquire(m_file, 0, again, 2, &same, &sameFlags);
    EXPECT_EQ(sets[3], same);
    ModelMtlSetRelease(m_file, same);
    for (int i = 0; i < 4; ++i)
        ModelMtlSetRelease(m_file, sets[i]);
    HandleClose(blit[2]);
    HandleClose(again[2]);
}

TEST_F(ModelMtlSetFixture, ReacquiringReplacesThePreviousSetsResultFlags) {
    ModelMtlSet * holder = nullptr;
    u32           flags  = 0x4;
    ModelMtlSetAcquire(m_file, 1, m_none, 2, &holder, &flags);
    EXPECT_EQ(0x20000004u, flags);
    ModelMtlSet * translucent = holder;
    ModelMtlSetAcquire(m_file, 0, m_none, 2, &holder, &flags);
    EXPECT_EQ(0x4u, flags);
    EXPECT_EQ(0u, ModelMtlSetRefCount(translucent));
    ModelMtlSetAcquire(m_file, 1, m_none, 2, &holder, &flags);
    EXPECT_EQ(translucent, holder) << "the cached set, taken back";
    EXPECT_EQ(0x20000004u, flags);
    ModelMtlSetRelease(m_file, holder);
}

TEST_F(ModelMtlSetFixture, AClockOverflowFreesEveryWaitingSetAndQualityChangesFreeThem) {
    // Any step past the limit restarts the clock at 0.
    ModelMtlSetAge(0x80000000u);
    ModelMtlSet * a = nullptr;
    ModelMtlSet * b = nullptr;
    u32           flags = 0;
    ModelMtlSetAcquire(m_file, 0, m_none, 2, &a, &flags);
    ModelMtlSetAcquire(m_file, 1, m_none, 2, &b, &flags);
    ModelMtlSetRelease(m_file, a);
    a = nullptr;
    u32 live = Live();
    ModelMtlSetAge(0x7FFFFF00);
    EXPECT_EQ(live - 1, Live());
    ModelMtlSetAcquire(m_file, 0, m_none, 2, &a, &flags);
    ModelMtlSetRelease(m_file, a);
    a = nullptr;
    ModelMtlSetRelease(m_file, b);
    b = nullptr;
    // The clock stands near its limit: the next step passes it.
    live = Live();
    ModelMtlSetAge(0x200);
    EXPECT_EQ(live - 2, Live());

    ModelMtlSetAcquire(m_file, 0, m_none, 2, &a, &flags);
    ModelMtlSetRelease(m_file, a);
    a = nullptr;
    live = Live();
    ModelSetTextureQuality(ModelGetTextureQuality());
    EXPECT_EQ(live, Live()) << "the same mode frees nothing";
    ModelSetTextureQuality(1);
    EXPECT_EQ(live - 1, Live());
}

} // namespace
