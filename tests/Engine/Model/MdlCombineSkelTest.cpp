// MdlCombineSkelTest: the combined skeleton: bones pruned to those in use and turned into the stack encoding, action points of the skeleton and of emitters, texture animations still named, and clouds bound to their new transforms.
#include "MdlCombineFixture.h"

namespace MdlCombineSkelTest {

using namespace MdlCombineFixture;
using ModelTestFile::File;
using ModelTestFile::LogReader;

class MdlCombineSkel : public Fixture {};

TEST_F(MdlCombineSkel, ParentsBecomePopCountsAndTheStackLeftIsTheLastPop) {
    // Bone 0 the root, bones 1 and 3 its children, bone 2 a child of bone 1.
    const std::wstring        skel = WriteSkeleton(L"Stack.skl", Composited({ 0, 1, 2, 1 }));
    std::vector<std::wstring> parts;
    for (uint32_t b = 0; b < 4; ++b)
        parts.push_back(WritePart(L"Bone" + std::to_wstring(b) + L".mdl", OneTriangle(b, Layered(), (float)b)));
    HModel model = Build(skel, parts);
    ASSERT_TRUE(ModelIsReady(model));
    const CModelSkel * s = Skel(model);
    ASSERT_EQ(s->m_boneCount, 4u);
    const u32 pops[4] = { 0, 0, 0, 2 };
    for (u32 b = 0; b < 4; ++b) {
        EXPECT_EQ(s->m_bones[b].flags & MODEL_BONE_POP_MASK, pops[b]) << b;
        EXPECT_FALSE(s->m_bones[b].flags & MDL_COMBINE_NO_TRANSFORM) << b;
    }
    EXPECT_EQ(s->m_finalPop, 2u);
}

TEST_F(MdlCombineSkel, UnusedBonesGoAndAnActionPointBoneIsKeptWithoutATransform) {
    // 0 root; 1 and 2 under it; 3 under 2 with nothing on it; 4 under 1 with a point.
    Cw::Skeleton s = Composited({ 0, 1, 1, 3, 2 });
    s.actionPoints.push_back(Point(100, 4));
    s.bones[4].flags |= 0x40000000u;   // a carried bit
    const std::wstring skel  = WriteSkeleton(L"Prune.skl", s);
    const std::wstring part  = WritePart(L"Arm.mdl", OneTriangle(1));
    HModel             model = Build(skel, { part });
    ASSERT_TRUE(ModelIsReady(model));
    const CModelSkel * k = Skel(model);
    // Kept: 0 (holder), 1 (used), 4 (point holder); 2 and 3 dropped.
    ASSERT_EQ(k->m_boneCount, 3u);
    EXPECT_EQ(k->m_bones[0].flags, MDL_COMBINE_NO_TRANSFORM);
    EXPECT_EQ(k->m_bones[1].flags, 0u);
    EXPECT_EQ(k->m_bones[2].flags, 0x40000000u | MDL_COMBINE_NO_TRANSFORM | (1u << 8));
    ASSERT_EQ(k->m_attachCount, 1u);
    EXPECT_EQ(k->m_attach[0].id, 100u);
    // The point follows its bone into the new skeleton: the model links there.
    EXPECT_EQ(Obj(model)->m_actionPoints.Count(), 1u);
    EXPECT_EQ(Geom(model)->m_meshParts[0].geoset->transformIndices[0], 0u);
}

TEST_F(MdlCombineSkel, UnderTheBlitRuleTheSkeletonsOwnPointsGo) {
    Cw::Skeleton s = Composited({ 0, 1 });
    s.visTracks.push_back(Cw::VisTrack());
    s.actionPoints.push_back(Point(100, 1, 1));
    const std::wstring skel = WriteSkeleton(L"Rule.skl", s);
    const std::wstring part = WritePart(L"Body.mdl", OneTriangle(0));
    for (u32 flags : { 0u, 1u }) {
        HModel model = Build(skel, { part }, nullptr, flags);
        ASSERT_TRUE(ModelIsReady(model));
        EXPECT_EQ(Skel(model)->m_attachCount, flags ? 0u : 1u) << flags;
        // Shown by track 1 while it is there.
        ASSERT_EQ(Geom(model)->m_visListCount, 1u);
        EXPECT_EQ(Geom(model)->m_visLists[0].count, flags ? 0u : 1u) << flags;
        EXPECT_EQ(Skel(model)->m_boneCount, flags ? 1u : 2u) << flags;
    }
}

TEST_F(MdlCombineSkel, TextureAnimationsNoMaterialReadsGoAndTheOthersKeepTheirOrder) {
    Cw::Skeleton s = Composited({ 0 });
    for (uint32_t id : { 7u, 8u, 9u, 8u, 5u }) {
        Cw::TexAnim a;
        a.id = id;
        s.texAnims.push_back(a);
    }
    const std::wstring skel = WriteSkeleton(L"Anim.skl", s);
    Part               part = OneTriangle(0);
    Cw::LayeredMtl     two  = Layered();
    two.shaders.push_back(Cw::Shader());
    for (uint32_t k : { 0u, 1u }) {
        two.shaders[k].texFlags  = 0x40;   // the transform flag
        two.shaders[k].transform = k ? 4 : 1;   // the animations of ids 5 and 8
        two.shaders[k].slot      = SlotByte(kOwnTexture);
    }
    part.header.layered[0] = two;
    HModel model           = Build(skel, { WritePart(L"Anim.mdl", part) });
    ASSERT_TRUE(ModelIsReady(model));
    const CModelSkel * k = Skel(model);
    ASSERT_EQ(k->m_texAnimCount, 2u);
    EXPECT_EQ(k->m_texAnims[0].name, 8u);
    EXPECT_EQ(k->m_texAnims[1].name, 5u);
    // The layers read them at their new places.
    EXPECT_EQ(Geom(model)->m_layers.valueB[0], 0);
    EXPECT_EQ(Geom(model)->m_layers.valueB[1], 1);
}

TEST_F(MdlCombineSkel, LineageMembersAndBoneListsFollowTheNewNumbers) {
    File rider(L"Lineage.skl", 4, 0);
    rider.skel.m_skeletonFlags = MODEL_SKELETON_FLAG_COMPOSITED;
    const u32 parents[4]       = { 0, 1, 1, 3 };
    for (u32 b = 0; b < 4; ++b)
        rider.bones[b].flags = parents[b];
    rider.lineageNames.push_back(L"LineageHorse.skl");
    rider.lineageDeformers.push_back(ModelDeformerTable {});
    rider.SetDeformers({ { { 10, 0 }, { 1, 2, 3, 4 } } });
    File horse(L"LineageHorse.skl", 4, 0);
    horse.bones[3].flags = 0x80000000u;
    File arm(L"LineageArm.mdl", 2, 0);
    arm.AddCloth();
    // The cloth hangs on bone 3 (numbered from 0).
    static const u32 kValues[1] = { 3 };
    arm.cloths[0].valueCount   = 1;
    arm.cloths[0].groupValues  = kValues;
    Serve(rider);
    Serve(horse);
    Serve(arm);
    HModel handle = ModelCreateFromSkeleton(L"Lineage.skl", Vec3 {}, 0, nullptr);
    m_models.push_back(handle);
    const wchar_t * names[1]   = { L"LineageArm.mdl" };
    u32             results[1] = { 7 };
    ModelBuildFromFiles(handle, 1, names, results);
    EXPECT_EQ(results[0], 1u);
    ASSERT_TRUE(ModelIsReady(handle));
    const CModelSkel * k = Skel(handle);
    // Kept: 0 and 2 as holders, 3 used; bone 1 dropped.
    ASSERT_EQ(k->m_boneCount, 3u);
    ASSERT_EQ(k->m_deformers.count, 1u);
    const u32 * numbers = k->m_deformers.records[0].numbers;
    EXPECT_EQ(numbers[0], 1u);
    EXPECT_EQ(numbers[1], 0u);
    EXPECT_EQ(numbers[2], 2u);
    EXPECT_EQ(numbers[3], 3u);
    ASSERT_EQ(k->m_lineage.Count(), 1u);
    const CModelSkel * member = k->m_lineage[0];
    ASSERT_EQ(member->m_boneCount, 3u);
    // The member's bones take the new flags words and keep their own tracks.
    EXPECT_EQ(member->m_bones[2].flags, k->m_bones[2].flags);
    EXPECT_EQ(Geom(handle)->m_cloths[0].groupValues[0], 0u);
}

TEST_F(MdlCombineSkel, CloudsBoundToABoneTakeItsNewTransformAndOthersKeepTheirs) {
    File body(L"CloudBody.skl", 4, 0);
    body.skel.m_skeletonFlags = MODEL_SKELETON_FLAG_COMPOSITED;
    const u32 parents[4]      = { 0, 1, 1, 1 };
    for (u32 b = 0; b < 4; ++b)
        body.bones[b].flags = parents[b];
    File fx(L"CloudFx.mdl", 2, 0);
    const i32 slots[3] = { 0, -1, 3 };
    for (i32 slot : slots) {
        const u32 c = fx.AddCloud();
        fx.clouds[c].transformSlot = slot;
        fx.AddEmitter(c, 0);
    }
    Serve(body);
    Serve(fx);
    HModel handle = ModelCreateFromSkeleton(L"CloudBody.skl", Vec3 {}, 0, nullptr);
    m_models.push_back(handle);
    const wchar_t * names[1]   = { L"CloudFx.mdl" };
    u32             results[1] = { 7 };
    ModelBuildFromFiles(handle, 1, names, results);
    EXPECT_EQ(results[0], 1u);
    const CModelGeom * geom = Geom(handle);
    ASSERT_EQ(geom->m_cloudCount, 3u);
    EXPECT_EQ(geom->m_clouds[0].transformSlot, 0);
    EXPECT_EQ(geom->m_clouds[1].transformSlot, -1);
    // Bone 3 is the only bone with a transform.
    EXPECT_EQ(geom->m_clouds[2].transformSlot, 0);
    // Each emitter hangs on the point made for it, in point order.
    ASSERT_EQ(geom->m_emitterCount, 3u);
    ASSERT_EQ(Skel(handle)->m_attachCount, 3u);
    for (u32 e = 0; e < 3; ++e) {
        EXPECT_EQ(geom->m_emitters[e].attachPoint, e);
        EXPECT_EQ(geom->m_emitters[e].cloud, e);
    }
}

TEST_F(MdlCombineSkel, ANegativeCloudScaleLeavesThePartFileOut) {
    File body(L"ScaleBody.skl", 2, 0);
    body.skel.m_skeletonFlags = MODEL_SKELETON_FLAG_COMPOSITED;
    File fx(L"ScaleFx.mdl", 2, 0);
    fx.AddCloud();
    fx.clouds[0].scale = -1;
    Serve(body);
    Serve(fx);
    HModel handle = ModelCreateFromSkeleton(L"ScaleBody.skl", Vec3 {}, 0, nullptr);
    m_models.push_back(handle);
    LogReader       log;
    const wchar_t * names[1]   = { L"ScaleFx.mdl" };
    u32             results[1] = { 7 };
    ModelBuildFromFiles(handle, 1, names, results);
    EXPECT_EQ(results[0], 0u);
    EXPECT_EQ(log.Count(LOG_ERROR, "left out"), 1u);
    EXPECT_FALSE(ModelIsReady(handle));
}

// A bone holds at most 30 points: the file whose emitters would pass that is
// left out, the files before it stay.
TEST_F(MdlCombineSkel, EmittersPastThirtyPointsOnABoneLeaveTheirFileOut) {
    File body(L"PointsBody.skl", 2, 0);
    body.skel.m_skeletonFlags = MODEL_SKELETON_FLAG_COMPOSITED;
    File few(L"PointsFew.mdl", 2, 0), many(L"PointsMany.mdl", 2, 0);
    for (u32 e = 0; e < 20; ++e) {
        few.AddEmitter(few.AddCloud(), 0);
        many.AddEmitter(many.AddCloud(), 0);
    }
    Serve(body);
    Serve(few);
    Serve(many);
    HModel handle = ModelCreateFromSkeleton(L"PointsBody.skl", Vec3 {}, 0, nullptr);
    m_models.push_back(handle);
    LogReader       log;
    const wchar_t * names[2]   = { L"PointsFew.mdl", L"PointsMany.mdl" };
    u32             results[2] = { 7, 7 };
    ModelBuildFromFiles(handle, 2, names, results);
    EXPECT_EQ(results[0], 1u);
    EXPECT_EQ(results[1], 0u);
    EXPECT_EQ(log.Count(LOG_ERROR, "too many action points"), 1u);
    EXPECT_EQ(Geom(handle)->m_cloudCount, 20u);
    EXPECT_EQ(Skel(handle)->m_attachCount, 20u);
    EXPECT_EQ((Skel(handle)->m_bones[0].flags & 0xff00) >> 8, 20u);
}

} // namespace MdlCombineSkelTest
