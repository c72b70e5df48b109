// ModelObjMtlTest: models draw with their file's shared material sets; effect ids and blit textures re-key them, unused sets linger 10 s of model time, and shutdown closes the model textures.
#include "ModelTestFile.h"

#include "Engine/Gr/GrTex.h"
#include "Engine/Model/ModelMatInt.h"

#include <string.h>

namespace ModelObjMtlTest {

using ModelTestFile::File;

class ModelObjMtl : public ModelTestFile::Fixture {
protected:
    // Two mesh parts; the first material has sort order 3.
    void SetUp () override {
        ModelTestFile::Fixture::SetUp();
        m_file.layered[0].sortOrder = 3;
        Serve(m_file);
    }
    static u32 Built () {
        u32 live, built;
        ModelMtlSetGetCounts(&live, &built);
        return built;
    }
    // Every submodel draws the set's material at its part's material index.
    static void ExpectDrawsSet (CModel * model, const ModelMtlSet * set) {
        ASSERT_TRUE(set);
        CGrModel * gr = Gr(model);
        ASSERT_EQ(gr->m_submodel.Count(), 2u);
        for (u32 i = 0; i < 2; ++i)
            EXPECT_EQ(gr->m_submodel[i].material, IGrMaterialFromHandle(ModelMtlSetMaterial(set, i))) << i;
    }
    static u32 EffectWord (CModel * model) { return ModelEffectIdWord(model->m_mtl.effectIds); }

    File m_file { L"Dressed.mdl" };
};

TEST_F(ModelObjMtl, ModelsOfOneFileDrawItsSharedSet) {
    CModel * a = Obj(Create(L"Dressed.mdl"));
    CModel * b = Obj(Create(L"Dressed.mdl"));
    ASSERT_TRUE(a->m_mtl.opaque);
    EXPECT_EQ(a->m_mtl.opaque, b->m_mtl.opaque);
    EXPECT_EQ(a->m_mtl.translucent, b->m_mtl.translucent);
    EXPECT_NE(a->m_mtl.opaque, a->m_mtl.translucent);
    ExpectDrawsSet(a, a->m_mtl.opaque);
    ExpectDrawsSet(b, a->m_mtl.opaque);
    // What the back-end is given to sort by is the file's, not a stand-in's.
    EXPECT_EQ(Gr(a)->m_submodel[0].sortOrder, 3u);
}

TEST_F(ModelObjMtl, EffectIdsKeyTheOpaqueSetAndComeBackToTheSameSet) {
    HModel   model = Create(L"Dressed.mdl");
    CModel * obj   = Obj(model);
    const ModelMtlSet * plain = obj->m_mtl.opaque;
    for (u32 id : { 5u, 9u, 3u })
        ModelAddEffect(model, id);
    EXPECT_EQ(EffectWord(obj), 0x00030509u);
    EXPECT_NE(obj->m_mtl.opaque, plain);
    ExpectDrawsSet(obj, obj->m_mtl.opaque);
    // No effects table is loaded: an effect key gives layered materials the fallback.
    EXPECT_EQ(Gr(obj)->m_submodel[0].material, IGrMaterialFromHandle(ModelMtlShared(MODEL_MTL_FALLBACK)));

    for (u32 id : { 9u, 5u, 3u })
        ModelRemoveEffect(model, id);
    EXPECT_EQ(EffectWord(obj), 0u);
    EXPECT_EQ(obj->m_mtl.opaque, plain);
    ExpectDrawsSet(obj, plain);
    EXPECT_EQ(Gr(obj)->m_submodel[0].sortOrder, 3u);
}

TEST_F(ModelObjMtl, AModelThatIsNotReadyTakesNoEffectIds) {
    HModel model = Create(L"Absent.mdl");
    ModelAddEffect(model, 7);
    EXPECT_EQ(EffectWord(Obj(model)), 0u);
    EXPECT_FALSE(Obj(model)->m_mtl.opaque);
}

TEST_F(ModelObjMtl, AnUnusedSetIsTakenBackWithinTenSecondsAndRebuiltAfter) {
    HModel model = Create(L"Dressed.mdl");
    ModelAddEffect(model, 5);
    const ModelMtlSet * keyed = Obj(model)->m_mtl.opaque;
    ModelRemoveEffect(model, 5);
    u32 built = Built();

    ModelAdvanceTime(9.9f);
    ModelAddEffect(model, 5);
    EXPECT_EQ(Built(), built);
    EXPECT_EQ(Obj(model)->m_mtl.opaque, keyed);
    ModelRemoveEffect(model, 5);

    for (int i = 0; i < 3; ++i)
        ModelAdvanceTime(3.5f);
    ModelAddEffect(model, 5);
    EXPECT_EQ(Built(), built + 1);
    ExpectDrawsSet(Obj(model), Obj(model)->m_mtl.opaque);
}

TEST_F(ModelObjMtl, ABlitTextureReKeysBothSets) {
    HModel   model = Create(L"Dressed.mdl");
    CModel * obj   = Obj(model);
    const ModelMtlSet * opaque      = obj->m_mtl.opaque;
    const ModelMtlSet * translucent = obj->m_mtl.translucent;
    u32        argb    = 0xff102030;
    HGrTexture texture = GrBuildSolidColorTexture(&argb);
    ModelSetBlitTexture(model, 2, texture);
    EXPECT_NE(obj->m_mtl.opaque, opaque);
    EXPECT_NE(obj->m_mtl.translucent, translucent);
    ExpectDrawsSet(obj, obj->m_mtl.opaque);
    HGrTexture held = nullptr;
    ModelGetBlitTexture(model, 2, &held, nullptr);
    ASSERT_TRUE(held);
    EXPECT_EQ(IGrTextureFromHandle(held)->m_data, IGrTextureFromHandle(texture)->m_data);
    HandleClose(held);
    HandleClose(texture);

    // Emptied again, the slot keys the sets the model began with.
    ModelSetBlitTexture(model, 2, nullptr);
    EXPECT_EQ(obj->m_mtl.opaque, opaque);
    EXPECT_EQ(obj->m_mtl.translucent, translucent);
    ExpectDrawsSet(obj, opaque);
}

TEST_F(ModelObjMtl, TheBaseColourSettingAsksForColoursAgain) {
    HModel   model = Create(L"Dressed.mdl");
    CModel * obj   = Obj(model);
    obj->m_stateFlags &= ~MODEL_STATE_COLOURS;
    const float base[4] = { 0.25f, 0.5f, 0.75f, 1.0f };
    ModelSetEffectSetting(model, 3, base);
    EXPECT_TRUE(obj->m_stateFlags & MODEL_STATE_COLOURS);
    EXPECT_EQ(obj->m_effectParams[3][2], 0.75f);
    EXPECT_EQ(memcmp(obj->m_mtl.settings[3], base, sizeof(base)), 0);

    // Not ready: stored, nothing asked for.
    HModel absent = Create(L"Absent.mdl");
    ModelSetEffectSetting(absent, 3, base);
    EXPECT_FALSE(Obj(absent)->m_stateFlags & MODEL_STATE_COLOURS);
    EXPECT_EQ(Obj(absent)->m_effectParams[3][0], 0.25f);
}

TEST_F(ModelObjMtl, ShutdownClosesTheModelTextures) {
    HModel model = Create(L"Dressed.mdl");
    EXPECT_TRUE(ModelTexIsInitialized());
    HandleClose(model);
    Forget(model);
    ModelShutdown();
    EXPECT_FALSE(ModelTexIsInitialized());

    // Without the retention switch the last model's end closes them.
    ModelSetStartFlag(0);
    model = Create(L"Dressed.mdl");
    EXPECT_TRUE(ModelTexIsInitialized());
    HandleClose(model);
    Forget(model);
    EXPECT_FALSE(ModelTexIsInitialized());
    EXPECT_EQ(ModelGetUnusedCountForTest(), 0u);
}

} // namespace ModelObjMtlTest
