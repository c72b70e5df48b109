// ModelMtlInstTest: an instance's material side: effect ids keying its opaque set, blit slots, effect settings and readiness.
#include "Engine/Model/ModelMtlTestFile.h"

namespace {

class ModelMtlInstFixture : public MtlTestDevice {
protected:
    void SetUp () override {
        MtlTestDevice::SetUp();
        m_data.Textures(2);
        m_data.Layered(0, 0, 0, {{0, 0, 0, 2}, {13, 0, 1}});   // layer 0 from blit slot 2
        m_file = m_data.Done();
    }
    void TearDown () override {
        for (ModelMtlInstance & inst : m_inst)
            ModelMtlInstanceRelease(&inst, m_file);
        ModelMtlSetFreeAll();
        MtlTestDevice::TearDown();
    }

    MtlTestFile      m_data;
    ModelMtlFile *   m_file = nullptr;
    ModelMtlInstance m_inst[2];
};

TEST_F(ModelMtlInstFixture, EffectIdsChangeTheOpaqueSetOnlyOnceReady) {
    u32 flags = 0;
    EXPECT_FALSE(ModelEffectIdAdd(&m_inst[0], m_file, 2, &flags, 5, nullptr, 0));
    EXPECT_EQ(0u, ModelEffectIdWord(m_inst[0].effectIds)) << "not ready: nothing";
    flags = 0x1000000;
    ModelMtlSetAcquire(m_file, 0, m_inst[0].blitTexs, 2, &m_inst[0].opaque, &flags);
    ModelMtlSet * plain = m_inst[0].opaque;
    EXPECT_TRUE(ModelEffectIdAdd(&m_inst[0], m_file, 2, &flags, 5, nullptr, 0));
    EXPECT_NE(plain, m_inst[0].opaque);
    // No table: the keyed set's layered materials are the fallback.
    EXPECT_TRUE(Same(ModelMtlShared(MODEL_MTL_FALLBACK), ModelMtlSetMaterial(m_inst[0].opaque, 0)));
    EXPECT_FALSE(ModelEffectIdAdd(&m_inst[0], m_file, 2, &flags, 5, nullptr, 0));
    EXPECT_TRUE(ModelEffectIdRemove(&m_inst[0], m_file, 2, &flags, 5, nullptr, 0));
    EXPECT_EQ(plain, m_inst[0].opaque) << "the plain set, waiting, taken back";
    EXPECT_FALSE(ModelEffectIdRemove(&m_inst[0], m_file, 2, &flags, 7, nullptr, 0));
}

TEST_F(ModelMtlInstFixture, BlitTexturesKeyBothSetsAndEmptySlotsShareTheFilesTextures) {
    const u32  red     = 0xFFFF0000;
    HGrTexture texture = GrBuildSolidColorTexture(&red);
    u32        flags[2] = {0x1000000, 0x1000000};
    for (int i = 0; i < 2; ++i)
        ModelBlitTextureApply(&m_inst[i], m_file, 2, &flags[i], 2, texture);
    HandleClose(texture);
    ASSERT_TRUE(m_inst[0].opaque && m_inst[0].translucent);
    EXPECT_EQ(m_inst[0].opaque, m_inst[1].opaque);
    EXPECT_EQ(m_inst[0].translucent, m_inst[1].translucent);
    EXPECT_EQ(2u, ModelMtlSetRefCount(m_inst[0].opaque));
    EXPECT_EQ(0x20000000u, m_inst[0].translucentFlags);

    // Slot 2 emptied again: the file's own texture for it fills both instances, one texture behind both handles.
    for (int i = 0; i < 2; ++i)
        ModelBlitTextureApply(&m_inst[i], m_file, 2, &flags[i], 2, nullptr);
    ASSERT_TRUE(m_inst[0].blitTexs[2] && m_inst[1].blitTexs[2]);
    EXPECT_NE(m_inst[0].blitTexs[2], m_inst[1].blitTexs[2]);
    EXPECT_EQ(IGrTextureFromHandle(m_inst[0].blitTexs[2])->m_data, IGrTextureFromHandle(m_inst[1].blitTexs[2])->m_data);
    EXPECT_EQ(IGrTextureFromHandle(m_file->slotTexs[2])->m_data, IGrTextureFromHandle(m_inst[0].blitTexs[2])->m_data);
    EXPECT_EQ(m_inst[0].opaque, m_inst[1].opaque);
}

TEST_F(ModelMtlInstFixture, SettingsWaitForReadinessAndSettingThreeAsksForColours) {
    const u32 value[4] = {1, 2, 3, 4};
    u32       flags    = 0;
    EXPECT_EQ(0u, ModelSetEffectParam(&m_inst[0], &flags, 3, value, nullptr, 0));
    EXPECT_EQ(3u, m_inst[0].settings[3][2]);
    flags = 0x1000000;
    EXPECT_EQ(0x21000000u, ModelSetEffectParam(&m_inst[0], &flags, 3, value, nullptr, 0));
    EXPECT_EQ(0x21000000u, ModelSetEffectParam(&m_inst[0], &flags, 1, value, nullptr, 0));
}

TEST_F(ModelMtlInstFixture, TextureModesUseTheDebugVariants) {
    u32 flags = 0x1000000;
    m_inst[0].texMode = 2;
    ModelBlitTextureApply(&m_inst[0], m_file, 2, &flags, 0, nullptr);
    EXPECT_TRUE(Same(ModelMtlShared(MODEL_MTL_DEBUG_WHITE), ModelMtlSetMaterial(m_inst[0].opaque, 0)));
    EXPECT_EQ(1, ModelMaterialsReady(&m_inst[0], nullptr, 0));
}

} // namespace
