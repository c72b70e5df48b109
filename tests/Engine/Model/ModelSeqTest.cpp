// ModelSeqTest: sequences found by id with fallbacks, bound to bones, restarted, phased and stopped.
#include "ModelTestFile.h"

namespace ModelSeqTest {

using ModelTestFile::File;
using ModelTestFile::LogReader;

// Sequences 5 (twice: the skeleton's and its lineage member's), 7 and 9;
// deformers of 5 variant 0 drive bones 3 and 1, variant 1 bone 2.
class ModelSeqFixture : public ModelTestFile::Fixture {
protected:
    void SetUp () override {
        ModelTestFile::Fixture::SetUp();
        m_file.seqs = { ModelSeqRec { 5, 0, 1000, 3000, 0, {} }, ModelSeqRec { 5, 1, 0, 10, 0, {} },
                        ModelSeqRec { 7, 0, 0, 100, 0, {} }, ModelSeqRec { 9, 0, 40, 50, 0, {} } };
        m_file.SetDeformers({ { { 5, 0 }, { 3, 1 } }, { { 5, 1 }, { 2 } }, { { 7, 0 }, { 2 } } });
        m_file.lineageNames.push_back(L"Lineage.mdl");
        m_file.lineageDeformers.push_back(ModelDeformerTable { 1, m_lineageRec });
        Serve(m_file);
        m_model = Create(L"Seq.mdl");
        ASSERT_TRUE(ModelIsReady(m_model));
        m_obj = Obj(m_model);
    }
    void TearDown () override {
        ModelTestFile::Fixture::TearDown();
    }
    const ModelSeqRec * Rec (unsigned index) { return &m_obj->m_skel->m_seqs[index]; }

    File                   m_file { L"Seq.mdl", 4, 1 };
    const u32              m_lineageBones[2]  = { 4, 2 };
    const ModelDeformerRec m_lineageRec[1]    = { { 5, 0, 2, m_lineageBones } };
    HModel                 m_model            = nullptr;
    CModel *               m_obj              = nullptr;
};

TEST_F(ModelSeqFixture, RangesAndLookups) {
    u32 count = 99, start = 99;
    ModelGetSequenceRange(m_model, 5, &count, &start);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(start, 0u);
    ModelGetSequenceRange(m_model, 8, &count, &start);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(start, 3u);
    EXPECT_EQ(ModelSeqFind(m_obj, 7), Rec(2));
    EXPECT_EQ(ModelSeqFind(m_obj, 9), Rec(3));
}

TEST_F(ModelSeqFixture, FallbacksAreFollowedOnceAndAMissThenGivesTheFirstRecord) {
    // Missing with no table: the first record.
    EXPECT_EQ(ModelSeqFind(m_obj, 8), Rec(0));
    const u32 pairs[4][2] = { { 8, 9 }, { 11, 12 }, { 12, 7 }, { 13, 0xffffffffu } };
    ModelSeqSetFallback(4, pairs);
    EXPECT_EQ(ModelSeqFind(m_obj, 8), Rec(3));
    // 11 falls back to 12, which is missing too: not followed again.
    EXPECT_EQ(ModelSeqFind(m_obj, 11), Rec(0));
    EXPECT_EQ(ModelSeqFind(m_obj, 13), Rec(0));
    EXPECT_EQ(ModelSeqFind(m_obj, 14), Rec(0));
    // A present id is never replaced.
    EXPECT_EQ(ModelSeqFind(m_obj, 7), Rec(2));
}

TEST_F(ModelSeqFixture, StartingBindsOneEntryPerDeformerSortedByBone) {
    EXPECT_EQ(ModelSeqStart(m_obj, Rec(0), 0, 0.25f, 0x40), 0x40u);
    EXPECT_EQ(ModelSeqStart(m_obj, Rec(2), 0, 0.5f, 0x1), 0x1u);
    const TArray<ModelExtraPlay> & plays = m_obj->m_extraPlays;
    ASSERT_EQ(plays.Count(), 3u);
    EXPECT_EQ(plays[0].deformer, 0u);
    EXPECT_EQ(plays[0].seq, Rec(0));
    EXPECT_EQ(plays[1].deformer, 1u);
    EXPECT_EQ(plays[1].seq, Rec(2));
    EXPECT_EQ(plays[2].deformer, 2u);
    EXPECT_EQ(plays[0].time, 1000);
    EXPECT_EQ(plays[0].phase, 0.25f);
    // The lineage member's record uses its own deformer table.
    ModelSeqStart(m_obj, Rec(1), 0, 1.0f, 0);
    ASSERT_EQ(plays.Count(), 5u);
    EXPECT_EQ(plays[4].deformer, 3u);
    EXPECT_EQ(plays[4].seq, Rec(1));
}

TEST_F(ModelSeqFixture, StartingAnActiveSequenceOnlyTakesTheNewFlags) {
    ModelSeqStart(m_obj, Rec(0), 0, 0.25f, 0x1);
    ModelSeqSetPhase(m_obj, Rec(0), 0.5f);
    EXPECT_EQ(m_obj->m_extraPlays[0].time, 2000);
    m_obj->m_stateFlags &= ~MODEL_STATE_DIRTY;
    // Flag 0x10 keeps the time.
    EXPECT_EQ(ModelSeqStart(m_obj, Rec(0), 1, 0.9f, 0x12), 0x12u);
    ASSERT_EQ(m_obj->m_extraPlays.Count(), 2u);
    EXPECT_EQ(m_obj->m_extraPlays[0].flags, 0x12u);
    EXPECT_EQ(m_obj->m_extraPlays[1].flags, 0x12u);
    EXPECT_EQ(m_obj->m_extraPlays[0].time, 2000);
    EXPECT_EQ(m_obj->m_extraPlays[0].phase, 0.25f);
    EXPECT_TRUE(m_obj->m_stateFlags & MODEL_STATE_DIRTY);
    // Without it the time restarts.
    ModelSeqStart(m_obj, Rec(0), 0, 0, 0x2);
    EXPECT_EQ(m_obj->m_extraPlays[1].time, 1000);
    EXPECT_EQ(m_obj->m_extraPlays.Count(), 2u);
}

TEST_F(ModelSeqFixture, PhasesAreClampedToTheSequence) {
    ModelSeqStart(m_obj, Rec(0), 0, 0, 0);
    struct Case {
        float phase;
        i32   time;
    };
    const Case cases[] = { { 1.5f, 3000 }, { 1.0f, 3000 }, { -0.5f, 1000 }, { 0.25f, 1500 }, { NAN, 1000 } };
    for (const Case & c : cases) {
        ModelSetSequencePhase(m_model, 5, c.phase);
        EXPECT_EQ(m_obj->m_extraPlays[0].time, c.time) << c.phase;
        EXPECT_EQ(m_obj->m_extraPlays[1].time, c.time) << c.phase;
    }
    // A phase given at the start is clamped as well.
    ModelSeqStart(m_obj, Rec(2), 0, 1.5f, 0);
    EXPECT_EQ(m_obj->m_extraPlays[1].phase, 1.0f);
}

TEST_F(ModelSeqFixture, AMissingVariantIsLoggedAndStopKeepsTheOthersInOrder) {
    LogReader log;
    EXPECT_EQ(ModelSeqStart(m_obj, Rec(3), 0, 0, 0x1), 0u);
    EXPECT_EQ(log.Count(LOG_DEBUG, "model Seq.mdl has no deformers for sequence 0x9:0"), 1u);
    EXPECT_EQ(m_obj->m_extraPlays.Count(), 0u);
    ModelStartSequence(m_model, 6, 0, 0, 0);
    EXPECT_EQ(log.Count(LOG_DEBUG, "model Seq.mdl has no deformers for sequence 0x6"), 1u);

    ModelStartSequence(m_model, 5, 0, 0, 0);   // both records of id 5
    ModelSeqStart(m_obj, Rec(2), 0, 0, 0);
    ASSERT_EQ(m_obj->m_extraPlays.Count(), 5u);
    ModelStopSequence(m_model, 5);
    ASSERT_EQ(m_obj->m_extraPlays.Count(), 1u);
    EXPECT_EQ(m_obj->m_extraPlays[0].seq, Rec(2));
}

TEST_F(ModelSeqFixture, PlayingSetsTheMainSequence) {
    ModelPlaySequence(m_model, 9, MODEL_PLAY_ONCE);
    EXPECT_EQ(m_obj->m_mainPlay.seq, Rec(3));
    EXPECT_EQ(m_obj->m_mainPlay.time, 40);
    EXPECT_EQ(m_obj->m_mainPlay.flags, (u32)MODEL_PLAY_ONCE);
}

} // namespace ModelSeqTest
