// ModelSeqTest: sequences found by id with fallbacks, bound to bones, restarted, phased and stopped.
#include "ModelTestFile.h"
#include "TestUtil.h"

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
        // Read by the loader: the lineage member is an animation file beside it.
        ASSERT_TRUE(m_file.OnDisk());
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
    EXPECT_ASSERTION_DEATH(ModelGetSequenceRange(m_model, 5, nullptr, &start), "seqCount");
    EXPECT_ASSERTION_DEATH(ModelGetSequenceRange(m_model, 5, &count, nullptr), "seqStartIndex");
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
    ModelStartSequence(m_model, 6, 0, 0);
    EXPECT_EQ(log.Count(LOG_DEBUG, "model Seq.mdl has no deformers for sequence 0x6"), 1u);
    EXPECT_EQ(m_obj->m_extraPlays.Count(), 0u);

    ModelStartSequence(m_model, 5, 0, 0);
    ModelSeqStart(m_obj, Rec(2), 0, 0, 0);
    ASSERT_EQ(m_obj->m_extraPlays.Count(), 3u);
    ModelStopSequence(m_model, 5);
    ASSERT_EQ(m_obj->m_extraPlays.Count(), 1u);
    EXPECT_EQ(m_obj->m_extraPlays[0].seq, Rec(2));
    // Stopping an id without records leaves the others playing.
    ModelStopSequence(m_model, 6);
    EXPECT_EQ(m_obj->m_extraPlays.Count(), 1u);
}

// Id 5 has two records (the skeleton's and the lineage member's) and bone
// lists of sub-index 0 and 1: the layered calls drive the first record on
// the bones of sub-index 0 only, and never touch the second.
TEST_F(ModelSeqFixture, TheLayeredCallsDriveOnlyTheFirstRecordOfTheRangeOnSubIndex0) {
    ModelStartSequence(m_model, 5, 0.25f, 0x40);
    const TArray<ModelExtraPlay> & plays = m_obj->m_extraPlays;
    ASSERT_EQ(plays.Count(), 2u);
    for (unsigned i = 0; i < 2; ++i) {
        EXPECT_EQ(plays[i].seq, Rec(0));
        EXPECT_EQ(plays[i].flags, 0x40u);
        EXPECT_EQ(plays[i].time, 1000);
        EXPECT_EQ(plays[i].phase, 0.25f);
    }
    EXPECT_EQ(plays[0].deformer, 0u);
    EXPECT_EQ(plays[1].deformer, 2u) << "bones 1 and 3 of sub-index 0, not bone 2 of sub-index 1";

    // The second record of the range, started on its own.
    ModelSeqStart(m_obj, Rec(1), 0, 0.5f, 0);
    ASSERT_EQ(plays.Count(), 4u);
    ModelSetSequencePhase(m_model, 5, 0.5f);
    for (unsigned i = 0; i < plays.Count(); ++i)
        EXPECT_EQ(plays[i].time, plays[i].seq == Rec(0) ? 2000 : 0) << i;
    ModelStopSequence(m_model, 5);
    ASSERT_EQ(plays.Count(), 2u);
    EXPECT_EQ(plays[0].seq, Rec(1));
    EXPECT_EQ(plays[1].seq, Rec(1));

    // The value is clamped to 0..1.
    ModelStartSequence(m_model, 7, 1.5f, 0);
    ModelStartSequence(m_model, 9, -2.0f, 0);   // no bone list: nothing
    ASSERT_EQ(plays.Count(), 3u);
    EXPECT_EQ(plays[1].seq, Rec(2));
    EXPECT_EQ(plays[1].phase, 1.0f);
}

TEST_F(ModelSeqFixture, PlayingSetsTheMainSequence) {
    ModelPlaySequence(m_model, 9, MODEL_PLAY_ONCE);
    EXPECT_EQ(m_obj->m_mainPlay.seq, Rec(3));
    EXPECT_EQ(m_obj->m_mainPlay.time, 40);
    EXPECT_EQ(m_obj->m_mainPlay.flags, (u32)MODEL_PLAY_ONCE);
}

// Ids 2, 5, 5, 9, 12; sequence 2 (the second 5) runs from 1.0 to 2.5 s.
class ModelPlayFixture : public ModelTestFile::Fixture {
protected:
    void SetUp () override {
        ModelTestFile::Fixture::SetUp();
        m_file.seqs = { ModelSeqRec { 2, 0, 0, 1000, 0, {} }, ModelSeqRec { 5, 0, 2000, 3000, 0, {} },
                        ModelSeqRec { 5, 0, 100000, 250000, 0, {} }, ModelSeqRec { 9, 0, 500, 900, 0, {} },
                        ModelSeqRec { 12, 0, 0, 10, 0, {} } };
        m_extras[1] = ModelSeqExtra { 0.75f, 0, 2, m_keys };
        m_file.skel.m_seqExtras = m_extras;
        Serve(m_file);
        ASSERT_TRUE(m_file.OnDisk());
        m_model = Create(L"Play.mdl");
        ASSERT_TRUE(ModelIsReady(m_model));
        m_obj = Obj(m_model);
    }
    void TearDown () override {
        ModelSeqFallbackDestroy();
        ModelTestFile::Fixture::TearDown();
    }
    const ModelSeqRec * Rec (unsigned index) { return &m_obj->m_skel->m_seqs[index]; }
    // A running blend of ratio 0.8 with ramps 0.2 s in and 0.3 s out over 1 s, elapsed e.
    void RunningBlend (i32 elapsed) {
        ModelPlaySequence(m_model, 2, MODEL_PLAY_NO_CROSSFADE);
        ModelBlendSequence(m_model, 3, 0, 1.0f, 0.2f, 0.3f, 0.8f);
        m_obj->m_blendElapsed = elapsed;
    }

    File                m_file { L"Play.mdl", 2, 1 };
    const ModelSeqKey   m_keys[2]   = { { 7, 0.5f }, { 9, 1.25f } };
    ModelSeqExtra       m_extras[5] = {};
    HModel              m_model     = nullptr;
    CModel *            m_obj       = nullptr;
};

TEST_F(ModelPlayFixture, IdsPlayTheFirstOfTheirRangeAndMissesFallBackOnceOrToTheFirst) {
    ModelPlaySequence(m_model, 5, MODEL_PLAY_NO_CROSSFADE);
    EXPECT_EQ(m_obj->m_mainPlay.seq, Rec(1));
    EXPECT_EQ(m_obj->m_mainPlay.time, 2000);
    u32 count = 99, start = 99;
    ModelGetSequenceRange(m_model, 5, &count, &start);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(start, 1u);
    ModelGetSequenceRange(m_model, 6, &count, &start);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(start, 3u);

    ModelPlaySequence(m_model, 7, MODEL_PLAY_NO_CROSSFADE);
    EXPECT_EQ(m_obj->m_mainPlay.seq, Rec(0)) << "no fallback: the first sequence";
    const u32 pairs[1][2] = { { 7, 9 } };
    ModelSeqSetFallback(1, pairs);
    ModelPlaySequence(m_model, 7, MODEL_PLAY_NO_CROSSFADE | MODEL_PLAY_AT_END);
    EXPECT_EQ(m_obj->m_mainPlay.seq, Rec(3));
    EXPECT_EQ(m_obj->m_mainPlay.time, 900) << "flag 0x1 starts at the end";
}

TEST_F(ModelPlayFixture, ANewMainSequenceFadesTheOldOneOut) {
    ModelPlaySequenceIndex(m_model, 3, MODEL_PLAY_NO_CROSSFADE);
    m_obj->m_mainPlay.time = 700;
    m_obj->m_stateFlags &= ~MODEL_STATE_DIRTY;
    ModelPlaySequenceIndex(m_model, 0, 0);
    EXPECT_EQ(m_obj->m_mainPlay.seq, Rec(0));
    EXPECT_EQ(m_obj->m_blendPlay.seq, Rec(3));
    EXPECT_EQ(m_obj->m_blendPlay.time, 700) << "the old sequence keeps its place";
    EXPECT_EQ(m_obj->m_blendTime, 20000);
    EXPECT_EQ(m_obj->m_rampIn, 0);
    EXPECT_EQ(m_obj->m_rampOut, 20000);
    EXPECT_EQ(m_obj->m_blendRatio, 1.0f);
    EXPECT_EQ(m_obj->m_blendElapsed, 0);
    EXPECT_TRUE(m_obj->m_stateFlags & MODEL_STATE_DIRTY);
    EXPECT_FALSE(m_obj->m_stateFlags & MODEL_STATE_BLENDING);
}

TEST_F(ModelPlayFixture, TheCurrentSequenceWithFlag0x10OnlyTakesTheFlags) {
    ModelPlaySequenceIndex(m_model, 3, MODEL_PLAY_NO_CROSSFADE);
    m_obj->m_mainPlay.time = 700;
    ModelPlaySequence(m_model, 9, MODEL_PLAY_KEEP | MODEL_PLAY_ONCE);
    EXPECT_EQ(m_obj->m_mainPlay.time, 700);
    EXPECT_EQ(m_obj->m_mainPlay.flags, (u32)(MODEL_PLAY_KEEP | MODEL_PLAY_ONCE));
    EXPECT_EQ(m_obj->m_blendTime, 0) << "no fade either";
    // Without it the sequence restarts.
    ModelPlaySequence(m_model, 9, MODEL_PLAY_NO_CROSSFADE);
    EXPECT_EQ(m_obj->m_mainPlay.time, 500);
}

TEST_F(ModelPlayFixture, ABlendStartClampsToTheSequenceEndAndASecondBlendIsIgnored) {
    ModelBlendSequence(m_model, 2, 3.0f, 1.0f, 0.25f, 0.5f, 0.5f);
    EXPECT_EQ(m_obj->m_blendPlay.seq, Rec(2));
    EXPECT_EQ(m_obj->m_blendPlay.time, 250000);
    EXPECT_EQ(m_obj->m_blendPlay.flags, 0u);
    EXPECT_EQ(m_obj->m_blendTime, 100000);
    EXPECT_EQ(m_obj->m_rampIn, 25000);
    EXPECT_EQ(m_obj->m_rampOut, 50000);
    EXPECT_EQ(m_obj->m_blendRatio, 0.5f);
    EXPECT_TRUE(m_obj->m_stateFlags & MODEL_STATE_BLENDING);
    ModelBlendSequence(m_model, 3, 0, 0.5f, 0, 0, 1.0f);
    EXPECT_EQ(m_obj->m_blendPlay.seq, Rec(2));
    EXPECT_EQ(m_obj->m_blendTime, 100000);
}

TEST_F(ModelPlayFixture, BlendRampsThatPassTheBlendTimeAreACallerError) {
    EXPECT_ASSERTION_DEATH(ModelBlendSequence(m_model, 0, 0, 1.0f, 0.6f, 0.5f, 1.0f),
                           "rampInTime+rampOutTime<=blendTime");
    EXPECT_ASSERTION_DEATH(ModelBlendSequence(m_model, 0, 0, 1.0f, 0, 0, 0), "blendRatio > 0 && blendRatio <= 1.0f");
}

// The envelope at 0.1, 0.5 and 0.85 s is 0.5, 1 and 0.5: a new sequence
// takes over the blend's place while ratio x envelope is below 0.5.
TEST_F(ModelPlayFixture, TheEnvelopeDecidesWhetherANewSequenceTakesTheBlendsPlace) {
    struct Case {
        i32  elapsed;
        bool replaced;
    };
    const Case cases[] = { { 10000, true }, { 50000, false }, { 85000, true } };
    for (const Case & c : cases) {
        RunningBlend(c.elapsed);
        ModelPlaySequenceIndex(m_model, 1, 0);
        EXPECT_EQ(m_obj->m_mainPlay.seq, Rec(1)) << c.elapsed;
        EXPECT_TRUE(m_obj->m_stateFlags & MODEL_STATE_BLENDING) << c.elapsed;
        EXPECT_EQ(m_obj->m_blendElapsed, c.elapsed) << c.elapsed;
        if (c.replaced) {
            EXPECT_EQ(m_obj->m_blendPlay.seq, Rec(0)) << c.elapsed;
            EXPECT_FLOAT_EQ(m_obj->m_blendRatio, 0.6f) << c.elapsed;
            EXPECT_NEAR(m_obj->m_blendTime, 8000, 1) << c.elapsed;
            EXPECT_EQ(m_obj->m_rampOut, m_obj->m_blendTime) << c.elapsed;
            EXPECT_EQ(m_obj->m_rampIn, 0) << c.elapsed;
        }
        else {
            EXPECT_EQ(m_obj->m_blendPlay.seq, Rec(3)) << c.elapsed;
            EXPECT_EQ(m_obj->m_blendRatio, 0.8f) << c.elapsed;
            EXPECT_EQ(m_obj->m_blendTime, 100000) << c.elapsed;
        }
        ModelPlaySequence(m_model, 2, MODEL_PLAY_NO_CROSSFADE);
        EXPECT_FALSE(m_obj->m_stateFlags & MODEL_STATE_BLENDING) << "flag 0x2 ends the blend";
        EXPECT_EQ(m_obj->m_blendTime, 0);
    }
}

TEST_F(ModelPlayFixture, QueriesReportTheTableAndAnInvalidIndexIsLoggedAndTakenAs0) {
    ModelSeqInfo info {};
    ModelQuerySequence(m_model, 2, &info);
    EXPECT_EQ(info.id, 5u);
    EXPECT_FLOAT_EQ(info.length, 1.5f);
    ModelQuerySequence(m_model, 1, &info);
    EXPECT_EQ(info.value, 0.75f);
    LogReader log;
    ModelQuerySequence(m_model, 7, &info);
    EXPECT_EQ(log.Count(LOG_ERROR, "Attempt to query invalid sequence 7 on model Play.mdl"), 1u);
    EXPECT_EQ(info.id, 2u);
    EXPECT_FLOAT_EQ(info.length, 0.01f);

    u32                 count = 99;
    const ModelSeqKey * keys  = ModelGetPlayingSequences(m_model, 1, &count);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(keys[1].value, 9u);
    EXPECT_EQ(ModelGetPlayingSequences(m_model, 5, &count), nullptr);
    EXPECT_EQ(count, 0u);
    TArray<u32> ids;
    ids.Add(1);
    ModelGetSequenceArray(m_model, &ids);
    ASSERT_EQ(ids.Count(), 6u);
    EXPECT_EQ(ids[0], 1u) << "appended";
    EXPECT_EQ(ids[2], 5u);
    EXPECT_EQ(ids[4], 9u);
    EXPECT_EQ(ids[5], 12u);
}

TEST_F(ModelPlayFixture, LinkedModelsFollowTheParentsSequenceByTheirOwnTable) {
    File child(L"PlayChild.mdl", 1, 1);
    child.seqs = { ModelSeqRec { 5, 0, 10, 20, 0, {} }, ModelSeqRec { 9, 0, 30, 40, 0, {} } };
    Serve(child);
    File parent(L"PlayParent.mdl", 1, 1);
    parent.seqs = { ModelSeqRec { 5, 0, 0, 100, 0, {} }, ModelSeqRec { 9, 0, 0, 100, 0, {} } };
    parent.AddPoint(36543, Vec3 { 0, 0, 0 });
    parent.AddPoint(11, Vec3 { 0, 0, 0 });
    Serve(parent);
    HModel p = Create(L"PlayParent.mdl");
    HModel a = Create(L"PlayChild.mdl");
    HModel b = Create(L"PlayChild.mdl");
    HModel c = Create(L"PlayChild.mdl");
    ModelLink(p, 36543, a, 0);
    ModelLink(p, 11, b, 0);
    ModelLink(p, 11, c, MODEL_LINK_NO_SEQUENCE);
    Obj(a)->m_mainPlay.flags = MODEL_PLAY_ONCE;
    Obj(b)->m_mainPlay.flags = MODEL_PLAY_ONCE;
    ModelPlaySequence(p, 9, 0);
    EXPECT_EQ(Obj(b)->m_mainPlay.seq->id, 9u);
    EXPECT_EQ(Obj(b)->m_mainPlay.flags, (u32)MODEL_PLAY_ONCE) << "its own flags";
    EXPECT_EQ(Obj(b)->m_mainPlay.time, 30);
    EXPECT_EQ(Obj(c)->m_mainPlay.seq->id, 5u) << "not following";
    // At a point of kind 36543 the play carries 0x10: a current sequence is not restarted.
    EXPECT_EQ(Obj(a)->m_mainPlay.seq->id, 9u);
    EXPECT_EQ(Obj(a)->m_mainPlay.flags, (u32)(MODEL_PLAY_ONCE | MODEL_PLAY_KEEP));
    Obj(a)->m_mainPlay.time = 35;
    ModelBlendSequence(p, 1, 0, 1.0f, 0, 0, 1.0f);
    EXPECT_EQ(Obj(a)->m_mainPlay.time, 35);
    ModelUnlink(p, 36543, a);
    ModelUnlink(p, 11, b);
    ModelUnlink(p, 11, c);
}

} // namespace ModelSeqTest
