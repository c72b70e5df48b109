// ModelObjTest: model objects: missing and invalid files, handles and links, shared file data and its purge, the clock, cull distances.
#include "ModelTestFile.h"

#include "Base/Rtl/Handle.h"

#include <math.h>

namespace ModelObjTest {

using ModelTestFile::File;
using ModelTestFile::FakeMs;
using ModelTestFile::LogReader;

class ModelObj : public ModelTestFile::Fixture {};

TEST_F(ModelObj, MissingFileIsNotReadyAndKeepsItsName) {
    LogReader log;
    HModel    model = Create(L"Art\\Missing.mdl");
    EXPECT_FALSE(ModelIsReady(model));
    wchar_t name[64];
    ModelGetFileName(model, 64, name);
    EXPECT_STREQ(name, L"Art\\Missing.mdl");
    // A short buffer is still terminated.
    ModelGetFileName(model, 4, name);
    EXPECT_STREQ(name, L"Art");
    EXPECT_EQ(log.Count(LOG_ERROR, "Model: invalid model file 'Art\\Missing.mdl'"), 1u);
    // Not ready, yet every operation takes it.
    ModelSetCullDistance(model, 5.0f);
    ModelSetOpacity(model, 128);
    EXPECT_EQ(Obj(model)->m_targetOpacity, 255u);
}

TEST_F(ModelObj, InvalidFileIsNotReadyKeepsItsNameAndLogsOnce) {
    File bad(L"Bad.mdl");
    bad.meshParts[1].material = 7;
    Serve(bad);
    LogReader log;
    HModel    first  = Create(L"Bad.mdl");
    HModel    second = Create(L"Bad.mdl");
    EXPECT_FALSE(ModelIsReady(first));
    EXPECT_FALSE(ModelIsReady(second));
    // The placeholder stands in.
    ASSERT_TRUE(Obj(first)->m_grModel);
    EXPECT_EQ(Gr(Obj(first))->m_submodel.Count(), 1u);
    wchar_t name[16];
    ModelGetFileName(second, 16, name);
    EXPECT_STREQ(name, L"Bad.mdl");
    EXPECT_EQ(log.Count(LOG_ERROR, "Model: invalid model file 'Bad.mdl'"), 1u);
    // Refused data is dropped: nothing of it is read later.
    EXPECT_EQ(Obj(first)->m_geom->m_meshPartCount, 0u);
}

TEST_F(ModelObj, ValidFileIsReadyWithItsSubmodelsInOrder) {
    File good(L"Good.mdl", 2, 3);
    good.AddCloud(0);
    good.AddCloth(1);
    Serve(good);
    HModel model = Create(L"Good.mdl", Vec3 { 1, 2, 3 });
    ASSERT_TRUE(ModelIsReady(model));
    CModel * obj = Obj(model);
    EXPECT_EQ(ModelSubmodelFirst(obj->m_geom, MODEL_SUBMODEL_CLOUD), 3u);
    EXPECT_EQ(ModelSubmodelFirst(obj->m_geom, MODEL_SUBMODEL_CLOTH), 4u);
    ASSERT_NE(obj->m_grModel, nullptr);
    ASSERT_EQ(Gr(obj)->m_submodel.Count(), 5u);
    // The base colour (0.4, 0.4, 0.5) at full opacity, truncated: 102, 102, 127.
    EXPECT_EQ(Gr(obj)->m_submodel[4].color, 0xff66667fu);
    EXPECT_EQ(obj->m_stateFlags & 0x4020000u, 0x4020000u);
    EXPECT_EQ(obj->m_mainPlay.seq, &obj->m_skel->m_seqs[0]);
}

TEST_F(ModelObj, ClosingALinkedModelKeepsItUntilTheParentLetsGo) {
    File parentFile(L"Parent.mdl");
    parentFile.AddPoint(7, Vec3 { 0, 0, 0 });
    Serve(parentFile);
    File childFile(L"Child.mdl");
    Serve(childFile);
    HModel parent = Create(L"Parent.mdl");
    HModel child  = ModelCreate(L"Child.mdl", Vec3 {}, 0, nullptr);
    ModelLink(parent, 7, child, 0);
    CModel * childObj = Obj(child);
    HandleClose(child);
    EXPECT_EQ(ModelGetLiveCountForTest(), 2u);
    EXPECT_TRUE(childObj->m_stateFlags & MODEL_STATE_LINKED);
    HandleClose(parent);
    Forget(parent);
    EXPECT_EQ(ModelGetLiveCountForTest(), 0u);
}

TEST_F(ModelObj, FileObjectsAreReusedUntilAPurgeAfterTheirExpiry) {
    // A purge pass with nothing to purge starts the purge interval afresh.
    ModelAdvanceTime(10.0f);
    File file(L"Shared.mdl");
    file.skel.m_scale = 0;
    Serve(file);
    HModel model = ModelCreate(L"Shared.mdl", Vec3 {}, 0, nullptr);
    EXPECT_EQ(ModelGetFileScale(model), 1.0f);
    HandleClose(model);
    EXPECT_EQ(ModelGetUnusedCountForTest(), 2u);

    // New data under the name shows whether the file was read again.
    file.skel.m_scale = 2.0f;
    Serve(file);
    FakeMs() += 500;
    ModelAdvanceTime(10.0f);   // a purge pass, before the expiry
    EXPECT_EQ(ModelGetUnusedCountForTest(), 2u);
    model = ModelCreate(L"Shared.mdl", Vec3 {}, 0, nullptr);
    EXPECT_EQ(ModelGetUnusedCountForTest(), 0u);
    EXPECT_EQ(ModelGetFileScale(model), 1.0f);
    HandleClose(model);

    // Past the expiry, but the purge runs only after 10 s of model time.
    FakeMs() += 1001;
    ModelAdvanceTime(5.0f);
    EXPECT_EQ(ModelGetUnusedCountForTest(), 2u);
    ModelAdvanceTime(5.0f);
    EXPECT_EQ(ModelGetUnusedCountForTest(), 0u);
    model = Create(L"Shared.mdl");
    EXPECT_EQ(ModelGetFileScale(model), 2.0f);
}

TEST_F(ModelObj, WithoutRetentionTheLastModelTakesTheFileDataAlong) {
    File file(L"Once.mdl");
    Serve(file);
    ModelSetStartFlag(0);
    HModel a = ModelCreate(L"Once.mdl", Vec3 {}, 0, nullptr);
    HModel b = ModelCreate(L"Once.mdl", Vec3 {}, 0, nullptr);
    HandleClose(a);
    EXPECT_EQ(ModelGetUnusedCountForTest(), 0u);
    HandleClose(b);
    EXPECT_EQ(ModelGetUnusedCountForTest(), 0u);
    EXPECT_EQ(ModelGetLiveCountForTest(), 0u);
}

TEST_F(ModelObj, TheClockWrapsAndItsDifferencesStayPositive) {
    u32 start = ModelGetTime();
    ModelAdvanceTime(1.5f);
    EXPECT_EQ(ModelTimeDiff(ModelGetTime(), start), 150000);
    bool wrapped = false;
    for (int i = 0; i < 3; ++i) {
        u32 before = ModelGetTime();
        ModelAdvanceTime(20000.0f);
        u32 after = ModelGetTime();
        wrapped   = wrapped || after < before;
        EXPECT_EQ(ModelTimeDiff(after, before), 2000000000);
    }
    EXPECT_TRUE(wrapped);
    // A wild step is cut to the largest positive difference; a negative or
    // undefined one does nothing.
    u32 before = ModelGetTime();
    ModelAdvanceTime(1e9f);
    EXPECT_EQ(ModelTimeDiff(ModelGetTime(), before), 0x7fffffff);
    before = ModelGetTime();
    ModelAdvanceTime(-3.0f);
    ModelAdvanceTime(NAN);
    EXPECT_EQ(ModelGetTime(), before);
}

TEST_F(ModelObj, CullDistanceZeroRestoresAndInfinityTurnsTheImpostorOff) {
    File file(L"Far.mdl");
    file.skel.m_skeletonFlags    = MODEL_SKELETON_FLAG_IMPOSTOR;
    file.skel.m_impostorDistance = 100.0f;
    Serve(file);
    HModel   model = Create(L"Far.mdl");
    CModel * obj   = Obj(model);
    ASSERT_TRUE(ModelIsReady(model));
    EXPECT_TRUE(obj->m_stateFlags & MODEL_STATE_IMPOSTOR);
    EXPECT_EQ(obj->m_impostorDistance, 10000.0f);
    ModelSetCullDistance(model, 50.0f);
    EXPECT_EQ(obj->m_impostorDistance, 2500.0f);
    obj->m_stateFlags &= ~MODEL_STATE_DIRTY;
    ModelSetCullDistance(model, INFINITY);
    EXPECT_FALSE(obj->m_stateFlags & MODEL_STATE_IMPOSTOR);
    EXPECT_TRUE(obj->m_stateFlags & MODEL_STATE_DIRTY);
    EXPECT_EQ(obj->m_impostorDistance, INFINITY);
    ModelSetCullDistance(model, 0);
    EXPECT_TRUE(obj->m_stateFlags & MODEL_STATE_IMPOSTOR);
    EXPECT_EQ(obj->m_impostorDistance, 10000.0f);
    ModelSetCullDistance(model, -5.0f);
    EXPECT_EQ(obj->m_impostorDistance, -25.0f);

    // Creation flag 0x2 gives no impostor, and the distance does not bring one.
    HModel plain = Create(L"Far.mdl", Vec3 {}, MODEL_CREATE_NO_IMPOSTOR);
    EXPECT_EQ(Obj(plain)->m_impostorDistance, INFINITY);
    ModelSetCullDistance(plain, 0);
    EXPECT_FALSE(Obj(plain)->m_stateFlags & MODEL_STATE_IMPOSTOR);
}

TEST_F(ModelObj, AccessorsReadTheFileData) {
    File file(L"Info.mdl");
    file.AddPoint(3, Vec3 {});
    file.AddPoint(9, Vec3 {});
    file.skel.m_flags2    = 0x80;
    file.skel.m_attachKey = 0x1234;
    file.skel.m_bounds[1] = Vec3 { 1, 2, 3 };
    file.geom.m_fileFlags = 0x40;
    Serve(file);
    HModel      model = Create(L"Info.mdl");
    TArray<u32> ids;
    ModelGetSkeletonInfo(model, &ids);
    ASSERT_EQ(ids.Count(), 2u);
    EXPECT_EQ(ids[0], 3u);
    EXPECT_EQ(ids[1], 9u);
    EXPECT_EQ(ModelGetFileFlags(model), 0x40u);
    EXPECT_EQ(ModelGetFileFlags2(model), 0x80u);
    EXPECT_EQ(ModelGetSkeletonValue(model), 0x1234u);
    float x, y, z;
    ModelGetBoundsCorner(model, 1, &x, &y, &z);
    EXPECT_EQ(x, 1.0f);
    EXPECT_EQ(z, 3.0f);
    ModelSetScale(model, 2.5f);
    EXPECT_EQ(ModelGetScale(model), 2.5f);
    HGrTexture slot = (HGrTexture)1, second = (HGrTexture)1;
    ModelGetBlitTexture(model, 5, &slot, &second);
    EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(second, nullptr);
}

TEST_F(ModelObj, SoundFilesByKeyAndSoundVariablesSorted) {
    File file(L"Sounds.mdl");
    const ModelSoundFile sounds[4] = { { 1, L"a.wav" }, { 4, L"b.wav" }, { 4, L"c.wav" }, { 9, L"d.wav" } };
    file.skel.m_soundFileCount     = 4;
    file.skel.m_soundFiles         = sounds;
    Serve(file);
    HModel                   model = Create(L"Sounds.mdl");
    TArray<const wchar_t *> files;
    ModelGetSoundFiles(model, 4, &files);
    ASSERT_EQ(files.Count(), 2u);
    EXPECT_STREQ(files[0], L"b.wav");
    EXPECT_STREQ(files[1], L"c.wav");
    files.Clear();
    ModelGetSoundFiles(model, 5, &files);
    EXPECT_EQ(files.Count(), 0u);

    ModelSetSoundVariable(model, 30, 1);
    ModelSetSoundVariable(model, 10, 2);
    ModelSetSoundVariable(model, 20, 3);
    ModelSetSoundVariable(model, 10, 4);
    const TArray<ModelSoundVariable> & vars = Obj(model)->m_soundVariables;
    ASSERT_EQ(vars.Count(), 3u);
    EXPECT_EQ(vars[0].key, 10u);
    EXPECT_EQ(vars[0].value, 4u);
    EXPECT_EQ(vars[1].key, 20u);
    EXPECT_EQ(vars[2].key, 30u);
}

TEST_F(ModelObj, SoundFileNamesAreCheckedLikeOtherNames) {
    File file(L"BadSounds.mdl");
    const ModelSoundFile sounds[2] = { { 1, L"a.wav" }, { 2, L"..\\b.wav" } };
    file.skel.m_soundFileCount     = 2;
    file.skel.m_soundFiles         = sounds;
    Serve(file);
    LogReader log;
    EXPECT_FALSE(ModelIsReady(Create(L"BadSounds.mdl")));
    EXPECT_EQ(log.Count(LOG_ERROR, "(sound file name)"), 1u);
}

TEST_F(ModelObj, AModelOfTheSkeletonAloneHasAnEmptyGeometry) {
    File file(L"SkelOnly.mdl");
    file.skel.m_skeletonFlags    = MODEL_SKELETON_FLAG_IMPOSTOR;
    file.skel.m_impostorDistance = 10.0f;
    file.AddPoint(5, Vec3 {});
    Serve(file);
    HModel model = ModelCreateFromSkeleton(L"SkelOnly.mdl", Vec3 {}, 0, nullptr);
    m_models.push_back(model);
    CModel * obj = Obj(model);
    EXPECT_STREQ(obj->m_geom->m_fileName, L"");
    EXPECT_EQ(obj->m_impostorDistance, INFINITY);
    EXPECT_EQ(obj->m_actionPoints.Count(), 1u);
    EXPECT_FALSE(ModelIsReady(model));
    wchar_t name[32];
    ModelGetFileName(model, 32, name);
    EXPECT_STREQ(name, L"SkelOnly.mdl");
}

} // namespace ModelObjTest
