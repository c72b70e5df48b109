// ModelLinkTest: links at attachment points: their flags, double links, points sharing an id, placement and queries.
#include "ModelTestFile.h"

namespace ModelLinkTest {

using ModelTestFile::File;
using ModelTestFile::LogReader;

class ModelLinkFixture : public ModelTestFile::Fixture {
protected:
    // A parent with points 7 at (1, 0, 0) and (2, 0, 0) and 8 at (0, 3, 0).
    void SetUp () override {
        ModelTestFile::Fixture::SetUp();
        m_parentFile.AddPoint(7, Vec3 { 1, 0, 0 });
        m_parentFile.AddPoint(7, Vec3 { 2, 0, 0 });
        m_parentFile.AddPoint(8, Vec3 { 0, 3, 0 });
        m_parentFile.seqs.push_back(ModelSeqRec { 20, 0, 100, 200, 0, {} });
        Serve(m_parentFile);
        Serve(m_childFile);
    }
    static TArray<CModel *> * Children (CModel * model, unsigned point) {
        return model->m_actionPoints[point].children;
    }

    File m_parentFile { L"LinkParent.mdl" };
    File m_childFile { L"LinkChild.mdl" };
};

TEST_F(ModelLinkFixture, LinkingTwiceLogsOnceAndKeepsOneEntry) {
    HModel    parent = Create(L"LinkParent.mdl");
    HModel    child  = Create(L"LinkChild.mdl");
    LogReader log;
    ModelLink(parent, 7, child, 0);
    ModelLink(parent, 7, child, 0);
    ModelLink(parent, 8, child, 0);
    EXPECT_EQ(log.Count(LOG_ERROR, "ModelLink(): Trying to link model that is already linked"), 2u);
    EXPECT_EQ(Children(Obj(parent), 0)->Count(), 1u);
    EXPECT_EQ(Children(Obj(parent), 2), nullptr);
    EXPECT_EQ(Obj(parent)->m_linkedChildren, 1);
    EXPECT_EQ(Obj(child)->m_refCount.load(), 2);
    ModelUnlink(parent, 7, child);
    EXPECT_EQ(Obj(child)->m_refCount.load(), 1);
    EXPECT_EQ(Obj(parent)->m_linkedChildren, 0);
    EXPECT_EQ(Obj(child)->m_stateFlags & (MODEL_STATE_LINKED | MODEL_STATE_LINK_OPACITY | MODEL_STATE_LINK_SEQUENCE), 0u);
    // Unlinking again, or from a point it is not on, changes nothing.
    ModelUnlink(parent, 7, child);
    ModelLink(parent, 8, child, 0);
    ModelUnlink(parent, 7, child);
    EXPECT_EQ(Children(Obj(parent), 2)->Count(), 1u);
}

TEST_F(ModelLinkFixture, PointsSharingAnIdLinkAtTheFirstAndAreAllReported) {
    HModel parent = Create(L"LinkParent.mdl", Vec3 { 10, 20, 30 });
    HModel child  = Create(L"LinkChild.mdl");
    ModelLink(parent, 7, child, MODEL_LINK_POSITION_ONLY);
    EXPECT_EQ(Children(Obj(parent), 0)->Count(), 1u);
    EXPECT_EQ(Children(Obj(parent), 1), nullptr);

    // Before the first evaluation: the model's position and forward axis, once per point.
    ModelSetPosition(parent, Vec3 { 10, 20, 30 }, Vec3 { 1, 0, 0 }, Vec3 { 0, 0, -1 });
    TArray<float> positions, orientations;
    ModelGetAttachments(parent, 7, &positions, &orientations);
    const float before[6] = { 10, 20, 30, 10, 20, 30 };
    const float forward[6] = { 1, 0, 0, 1, 0, 0 };
    ASSERT_EQ(positions.Count(), 6u);
    ASSERT_EQ(orientations.Count(), 6u);
    for (unsigned i = 0; i < 6; ++i) {
        EXPECT_EQ(positions[i], before[i]) << i;
        EXPECT_EQ(orientations[i], forward[i]) << i;
    }

    // Placed by a bone turned a quarter about z and moved to (100, 0, 0).
    GrMatrix bone {};
    bone.m[0][1] = -1;
    bone.m[1][0] = 1;
    bone.m[2][2] = 1;
    bone.m[0][3] = 100;
    bone.flags   = GR_MATRIX_ROTATION;
    ModelPlaceBonePoints(Obj(parent), 0, 3, &bone);
    Obj(parent)->m_stateFlags |= MODEL_STATE_COMPLETE;
    positions.Clear();
    orientations.Clear();
    ModelGetAttachments(parent, 7, &positions, &orientations);
    const float placed[6] = { 100, 1, 0, 100, 2, 0 };
    const float turned[6] = { -1, 0, 0, -1, 0, 0 };
    ASSERT_EQ(positions.Count(), 6u);
    for (unsigned i = 0; i < 6; ++i) {
        EXPECT_FLOAT_EQ(positions[i], placed[i]) << i;
        EXPECT_FLOAT_EQ(orientations[i], turned[i]) << i;
    }
    // The positioned-only child stands at the first point, turned with the bone.
    CModel * c = Obj(child);
    EXPECT_FLOAT_EQ(c->m_position.x, 100.0f);
    EXPECT_FLOAT_EQ(c->m_position.y, 1.0f);
    EXPECT_FLOAT_EQ(c->m_forward.x, -1.0f);
    EXPECT_EQ(c->m_stateFlags & 0x4020000u, 0x4020000u);
    positions.Clear();
    ModelGetAttachments(parent, 99, &positions, nullptr);
    EXPECT_EQ(positions.Count(), 0u);
}

TEST_F(ModelLinkFixture, LinkFlagsMarkTheChild) {
    struct Case {
        u32 linkFlags;
        u32 state;
    };
    const Case cases[] = {
        { 0, MODEL_STATE_LINKED | MODEL_STATE_LINK_OPACITY | MODEL_STATE_LINK_SEQUENCE },
        { MODEL_LINK_REMOVE_WHEN_DONE,
          MODEL_STATE_LINKED | MODEL_STATE_LINK_REMOVE | MODEL_STATE_LINK_OPACITY | MODEL_STATE_LINK_SEQUENCE },
        { MODEL_LINK_NO_OPACITY | MODEL_LINK_NO_SEQUENCE, MODEL_STATE_LINKED },
        { MODEL_LINK_UPDATE_HIDDEN | MODEL_LINK_POSITION_ONLY | MODEL_LINK_NO_OPACITY | MODEL_LINK_NO_SEQUENCE,
          MODEL_STATE_LINKED | MODEL_STATE_LINK_HIDDEN | MODEL_STATE_LINK_POSITION },
    };
    const u32 linkBits = MODEL_STATE_LINKED | MODEL_STATE_LINK_REMOVE | MODEL_STATE_LINK_OPACITY |
                         MODEL_STATE_LINK_SEQUENCE | MODEL_STATE_LINK_HIDDEN | MODEL_STATE_LINK_POSITION;
    for (const Case & c : cases) {
        HModel parent = Create(L"LinkParent.mdl", Vec3 {}, MODEL_CREATE_FULL_DETAIL);
        HModel child  = Create(L"LinkChild.mdl");
        ModelPlaySequence(parent, 20, 0);
        ModelLink(parent, 8, child, c.linkFlags);
        CModel * obj = Obj(child);
        EXPECT_EQ(obj->m_stateFlags & linkBits, c.state) << c.linkFlags;
        EXPECT_TRUE(obj->m_stateFlags & MODEL_STATE_FULL_DETAIL);
        EXPECT_TRUE(Obj(parent)->m_stateFlags & MODEL_STATE_DIRTY);
        // A child that follows the sequence plays the parent's: the child's
        // file has no id 20, so its first record stands in.
        if (!(c.linkFlags & MODEL_LINK_NO_SEQUENCE))
            EXPECT_EQ(obj->m_mainPlay.flags, (c.linkFlags & MODEL_LINK_REMOVE_WHEN_DONE) ? 6u : 2u);
        else
            EXPECT_EQ(obj->m_mainPlay.flags, 0u);
    }
}

TEST_F(ModelLinkFixture, AChildThatIsNotReadyIsNotLinkedToBeRemovedWhenDone) {
    HModel    parent = Create(L"LinkParent.mdl");
    HModel    child  = Create(L"NoSuchChild.mdl");
    LogReader log;
    ModelLink(parent, 7, child, MODEL_LINK_REMOVE_WHEN_DONE);
    EXPECT_EQ(log.Count(LOG_ERROR, "Model NoSuchChild.mdl: invalid model file cannot be linked"), 1u);
    EXPECT_EQ(Children(Obj(parent), 0), nullptr);
    EXPECT_EQ(Obj(child)->m_stateFlags & MODEL_STATE_LINKED, 0u);
    EXPECT_EQ(Obj(child)->m_refCount.load(), 1);
    // Without the flag it links.
    ModelLink(parent, 7, child, 0);
    EXPECT_EQ(Children(Obj(parent), 0)->Count(), 1u);
}

TEST_F(ModelLinkFixture, OpacityReachesInheritingChildrenOnly) {
    HModel parent    = Create(L"LinkParent.mdl");
    HModel follower  = Create(L"LinkChild.mdl");
    HModel own       = Create(L"LinkChild.mdl");
    HModel grandKid  = Create(L"LinkParent.mdl");
    ModelSetOpacity(parent, 200);
    // Linked: the parent's target opacity at once.
    ModelLink(parent, 7, grandKid, 0);
    EXPECT_EQ(Obj(grandKid)->m_targetOpacity, 200u);
    ModelLink(grandKid, 8, follower, 0);
    ModelLink(parent, 8, own, MODEL_LINK_NO_OPACITY);
    ModelSetOpacity(parent, 0x180);   // the low byte counts
    EXPECT_EQ(Obj(parent)->m_targetOpacity, 0x80u);
    EXPECT_EQ(Obj(grandKid)->m_targetOpacity, 0x80u);
    EXPECT_EQ(Obj(follower)->m_targetOpacity, 0x80u);
    EXPECT_EQ(Obj(own)->m_targetOpacity, 255u);
    EXPECT_EQ(Obj(follower)->m_stateFlags & 0x24000000u, 0x24000000u);
}

TEST_F(ModelLinkFixture, BoundingRadiusNeedsExactlyOnePoint) {
    File one(L"Bound1.mdl");
    one.AddPoint(0x64b0b3fa, Vec3 {});
    one.skel.m_radius = 12.5f;
    Serve(one);
    File two(L"Bound2.mdl");
    two.AddPoint(0x64b0b3fa, Vec3 {});
    two.AddPoint(0x64b0b3fa, Vec3 {});
    Serve(two);
    Vec3  centre {};
    float radius = 0;
    HModel a = Create(L"Bound1.mdl");
    GrMatrix bone {};
    bone.m[0][0] = bone.m[1][1] = bone.m[2][2] = 1;
    bone.m[2][3] = 4;
    ModelPlaceBonePoints(Obj(a), 0, 1, &bone);
    EXPECT_TRUE(ModelGetBoundingRadius(a, 2, &centre, &radius));
    EXPECT_EQ(radius, 12.5f);
    EXPECT_EQ(centre.z, 4.0f);
    EXPECT_FALSE(ModelGetBoundingRadius(a, 1, &centre, &radius));
    EXPECT_FALSE(ModelGetBoundingRadius(Create(L"Bound2.mdl"), 2, &centre, &radius));
}

struct LinkEvalCall {
    CModel * model;
    u32      flags;
};
std::vector<LinkEvalCall> & LinkEvalCalls () {
    static std::vector<LinkEvalCall> s_calls;
    return s_calls;
}
// Children whose file has second flags 0x2 say they are done; others are dirty.
u32 LinkEvaluate (CModel * model, u32 flags) {
    LinkEvalCalls().push_back(LinkEvalCall { model, flags });
    return (model->m_skel->m_flags2 & 0x2) ? 0u : (u32)MODEL_STATE_DIRTY;
}

TEST_F(ModelLinkFixture, ChildrenAreEvaluatedWithTheParentAndRemovedWhenDone) {
    File doneFile(L"LinkDone.mdl");
    doneFile.skel.m_flags2 = 0x2;
    Serve(doneFile);
    HModel parent  = Create(L"LinkParent.mdl", Vec3 { 5, 6, 7 });
    HModel done    = ModelCreate(L"LinkDone.mdl", Vec3 {}, 0, nullptr);
    HModel going   = Create(L"LinkChild.mdl");
    HModel placed  = Create(L"LinkChild.mdl");
    HModel hidden  = Create(L"LinkChild.mdl");
    HModel shown   = Create(L"LinkChild.mdl");
    ModelLink(parent, 7, done, MODEL_LINK_REMOVE_WHEN_DONE);
    ModelLink(parent, 7, going, MODEL_LINK_REMOVE_WHEN_DONE);
    ModelLink(parent, 7, placed, MODEL_LINK_POSITION_ONLY);
    ModelLink(parent, 8, hidden, 0);
    ModelLink(parent, 8, shown, MODEL_LINK_UPDATE_HIDDEN);
    // The handle of the finished child is closed: its link holds it alone.
    HandleClose(done);
    CModel * p = Obj(parent);
    p->m_actionPoints[2].visible = 0;
    p->m_stateFlags &= ~MODEL_STATE_DIRTY;
    LinkEvalCalls().clear();

    u32 result = ModelEvaluateChildren(p, MODEL_EVAL_NO_PARTICLES, LinkEvaluate);
    EXPECT_EQ(result, (u32)MODEL_STATE_DIRTY);
    EXPECT_TRUE(p->m_stateFlags & MODEL_STATE_DIRTY);
    // In point order, then list order; the positioned-only child and the
    // one at the hidden point without 0x4 are not evaluated.
    ASSERT_EQ(LinkEvalCalls().size(), 3u);
    EXPECT_EQ(LinkEvalCalls()[0].flags, (u32)(MODEL_EVAL_NO_PARTICLES | MODEL_EVAL_NOT_DRAWN));
    EXPECT_EQ(LinkEvalCalls()[1].model, Obj(going));
    EXPECT_EQ(LinkEvalCalls()[1].flags, (u32)MODEL_EVAL_NO_PARTICLES);
    EXPECT_EQ(LinkEvalCalls()[2].model, Obj(shown));
    EXPECT_EQ(Obj(going)->m_position.y, 6.0f);
    // The finished child was unlinked and, its last reference gone, destroyed.
    EXPECT_EQ(ModelGetLiveCountForTest(), 5u);
    ASSERT_EQ(Children(p, 0)->Count(), 2u);
    EXPECT_EQ((*Children(p, 0))[0], Obj(going));
    EXPECT_EQ(p->m_linkedChildren, 4);
}

} // namespace ModelLinkTest
