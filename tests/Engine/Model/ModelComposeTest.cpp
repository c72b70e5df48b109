// ModelComposeTest: private skeletons and their lineage, and recomposition from geometry files keeping the children whose attachment ids remain.
#include "ModelTestFile.h"

namespace ModelComposeTest {

using ModelTestFile::File;
using ModelTestFile::LogReader;

class ModelCompose : public ModelTestFile::Fixture {
protected:
    // A composited skeleton with points 100 and 200, and no parts of its own.
    static void Body (File & body) {
        body.skel.m_skeletonFlags = MODEL_SKELETON_FLAG_COMPOSITED;
        body.AddPoint(100, Vec3 { 1, 0, 0 });
        body.AddPoint(200, Vec3 { 0, 1, 0 });
        body.meshParts.clear();
    }
    // A part file's geometry as the combiner takes it (position, group,
    // normal, a texture set on bone 0), each part with a material of its own.
    static File & Part (File & part) {
        static const float kVertices[3][9] = { { 0, 0, 0, 0, 0, 0, 1, 0, 0 },
                                               { 1, 0, 0, 0, 0, 0, 1, 1, 0 },
                                               { 0, 1, 0, 0, 0, 0, 1, 0, 1 } };
        static const u16   kIndices[3]     = { 0, 1, 2 };
        static const u32   kOne[1]         = { 1 };
        static const u32   kBone[1]        = { 0 };
        static const ModelMeshGeometry kMesh = { 3, GR_FVF_POSITION | GR_FVF_GROUP | GR_FVF_NORMAL | GR_FVF_TEXCOORD0,
                                                 kVertices, { kIndices, kIndices, kIndices }, 1, kOne, 1, kBone };
        for (ModelMeshPart & p : part.meshParts)
            p.geoset = &kMesh;
        for (size_t i = 0; i < part.layerOps.size(); ++i)
            part.layerOps[i] = (i32)i;
        return part;
    }
};

TEST_F(ModelCompose, ASkeletonModelIsAPrivateCopyUntilItIsComposed) {
    File body(L"Body.skl");
    Body(body);
    File armour(L"Armour.mdl", 2, 3);
    Part(armour);
    Serve(body);
    Serve(armour);
    HModel   handle = ModelCreateFromSkeleton(L"Body.skl", Vec3 {}, 0, nullptr);
    m_models.push_back(handle);
    CModel * model  = Obj(handle);
    ASSERT_TRUE(model->m_skel->m_parent);
    EXPECT_EQ(model->m_skel->m_parent->m_attachCount, 2u);
    EXPECT_FALSE(ModelIsReady(handle));
    EXPECT_FALSE(model->m_stateFlags & MODEL_STATE_IMPOSTOR);

    const wchar_t * names[1] = { L"Armour.mdl" };
    u32             results[1] = { 7 };
    ModelBuildFromFiles(handle, 1, names, results);
    EXPECT_EQ(results[0], 1u);
    EXPECT_TRUE(ModelIsReady(handle));
    EXPECT_EQ(Gr(model)->m_submodel.Count(), 3u);
    EXPECT_EQ(Gr(model)->m_sortGroup, 1u);
}

TEST_F(ModelCompose, AFileWithoutComponentsIsNotCombined) {
    File body(L"Body2.skl");
    Body(body);
    File empty(L"Empty.mdl", 2, 0);
    Serve(body);
    Serve(empty);
    HModel handle = ModelCreateFromSkeleton(L"Body2.skl", Vec3 {}, 0, nullptr);
    m_models.push_back(handle);
    const wchar_t * names[1]   = { L"Empty.mdl" };
    u32             results[1] = { 7 };
    ModelBuildFromFiles(handle, 1, names, results);
    EXPECT_EQ(results[0], 0u);
    EXPECT_FALSE(ModelIsReady(handle));
}

TEST_F(ModelCompose, RecomposingKeepsChildrenAtIdsThatRemainAndDropsTheOthers) {
    File body(L"Knight.skl");
    Body(body);
    File armour(L"Plate.mdl");
    Part(armour);
    File sword(L"Sword.mdl");
    File cape(L"Cape.mdl");
    Serve(body);
    Serve(armour);
    Serve(sword);
    Serve(cape);
    HModel handle = ModelCreateFromSkeleton(L"Knight.skl", Vec3 {}, 0, nullptr);
    m_models.push_back(handle);
    const wchar_t * names[1] = { L"Plate.mdl" };
    ModelBuildFromFiles(handle, 1, names, nullptr);
    ASSERT_TRUE(ModelIsReady(handle));
    HModel weapon = Create(L"Sword.mdl");
    HModel back   = Create(L"Cape.mdl");
    ModelLink(handle, 100, weapon, 0);
    ModelLink(handle, 200, back, 0);
    CModel * model = Obj(handle);
    ASSERT_EQ(model->m_linkedChildren, 2);

    // The skeleton the copy refreshes from now has only point 100.
    body.attach.clear();
    body.bones[0].flags &= ~MODEL_BONE_ATTACH_MASK;
    body.AddPoint(100, Vec3 { 1, 0, 0 });
    body.Finish();
    *static_cast<ModelSkeletonData *>(model->m_skel->m_parent) = body.skel;
    ModelBuildFromFiles(handle, 1, names, nullptr);

    ASSERT_EQ(model->m_actionPoints.Count(), 1u);
    ASSERT_TRUE(model->m_actionPoints[0].children);
    ASSERT_EQ(model->m_actionPoints[0].children->Count(), 1u);
    EXPECT_EQ((*model->m_actionPoints[0].children)[0], Obj(weapon));
    EXPECT_EQ(model->m_actionPoints[0].id, 100u);
    EXPECT_TRUE(Obj(weapon)->m_stateFlags & MODEL_STATE_LINKED);
    EXPECT_FALSE(Obj(back)->m_stateFlags & MODEL_STATE_LINKED);
    EXPECT_EQ(model->m_linkedChildren, 1);
    // The dropped child has only its own handle left.
    EXPECT_EQ(Obj(back)->m_refCount.load(), 1);
}

TEST_F(ModelCompose, ALineageMembersSequenceColoursWithThatMembersTracks) {
    static const i32 kTimes[2] = { 0, 1000 };
    static const u8  kGreen[8] = { 0, 255, 0, 255, 0, 255, 0, 255 };
    static const u8  kRed[8]   = { 255, 0, 0, 255, 255, 0, 0, 255 };
    File rider(L"Rider.skl");
    Body(rider);
    rider.lineageNames.push_back(L"Horse.skl");
    rider.lineageDeformers.push_back(ModelDeformerTable {});
    rider.seqs[0].owner = 1;
    rider.colourTracks.push_back(ModelNamedTrack { 1, { 2, kTimes, kGreen } });
    File horse(L"Horse.skl");
    horse.colourTracks.push_back(ModelNamedTrack { 1, { 2, kTimes, kRed } });
    File saddle(L"Saddle.mdl", 2, 1);
    Part(saddle);
    static const ModelMtlColour kLooks[1] = { { 1, MODEL_MTL_COLOUR_SEQUENCE } };
    saddle.geom.m_mtlColours = kLooks;
    // The saddle's material colours have no place in a written file, so it is
    // served from memory, without the signatures a file carries: the
    // skeletons are served alike, or the combiner would find them foreign.
    rider.recordsOnly = horse.recordsOnly = true;
    Serve(rider);
    Serve(horse);
    Serve(saddle);
    HModel handle = ModelCreateFromSkeleton(L"Rider.skl", Vec3 {}, 0, nullptr);
    m_models.push_back(handle);
    CModel * model = Obj(handle);
    ASSERT_EQ(model->m_skel->m_lineage.Count(), 1u);
    EXPECT_EQ(model->m_skel->m_lineage[0]->m_parent->m_colourTrackCount, 1u);
    const wchar_t * names[1] = { L"Saddle.mdl" };
    ModelBuildFromFiles(handle, 1, names, nullptr);
    ASSERT_TRUE(ModelIsReady(handle));
    model->m_stateFlags |= MODEL_STATE_COLOURS;
    ModelApplyColours(model);
    EXPECT_EQ(Gr(model)->m_submodel[0].color, 0xffff0000u);
}

TEST_F(ModelCompose, ALineageMembersSequenceMovesTheBonesWithThatMembersTracks) {
    static const i32   kTimes[2] = { 0, 1000 };
    static const float kMoves[6] = { 5, 0, 0, 5, 0, 0 };
    File rider(L"Jockey.skl");
    Body(rider);
    rider.lineageNames.push_back(L"Mount.skl");
    rider.lineageDeformers.push_back(ModelDeformerTable {});
    rider.seqs[0].owner = 1;
    File mount(L"Mount.skl");
    mount.bones[0].position = ModelKeyTrack { 2, kTimes, kMoves };
    File saddle(L"Tack.mdl", 2, 1);
    Part(saddle);
    Serve(rider);
    Serve(mount);
    Serve(saddle);
    HModel handle = ModelCreateFromSkeleton(L"Jockey.skl", Vec3 {}, 0, nullptr);
    m_models.push_back(handle);
    const wchar_t * names[1] = { L"Tack.mdl" };
    ModelBuildFromFiles(handle, 1, names, nullptr);
    CModel * model = Obj(handle);
    ASSERT_TRUE(ModelIsReady(handle));
    GrTransformSetIdentity(GR_TRANSFORM_WORLD);
    ModelPose(model, 0);
    const GrMatrix * slot = IGrModelGetWorldMatrix(Gr(model), 0);
    EXPECT_FLOAT_EQ(slot->m[0][3], 5.0f);
    EXPECT_FLOAT_EQ(slot->m[1][3], 0.0f);
}

TEST_F(ModelCompose, ASkeletonThatIsNotCompositedIsNotRecomposed) {
    File plain(L"Plain.mdl");
    Serve(plain);
    HModel handle = Create(L"Plain.mdl");
    LogReader log;
    const wchar_t * names[1]   = { L"Plain.mdl" };
    u32             results[1] = { 7 };
    ModelBuildFromFiles(handle, 1, names, results);
    EXPECT_EQ(results[0], 0u);
    EXPECT_TRUE(ModelIsReady(handle));
    EXPECT_EQ(log.Count(LOG_ERROR, "not a composited skeleton"), 1u);
}

} // namespace ModelComposeTest
