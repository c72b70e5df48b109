// ModelPlayTest: the advance of playing sequences: play once, loops with their loop start, the seam's cross-fade, and the events they fire.
#include "ModelTestFile.h"

#include "Base/Os/Win32/OsPath.h"
#include "Engine/Sound/SndRecordDevice.h"

namespace ModelPlayTest {

using ModelTestFile::File;
using ModelTestFile::LogReader;

class ModelPlay : public ModelTestFile::Fixture {
protected:
    void SetUp () override {
        ModelTestFile::Fixture::SetUp();
        m_sound.Start(L"ModelPlaySound");
        for (const wchar_t * name : kNames)
            m_sound.WriteSound(name, std::string(name, name + wcslen(name)), 44100, true);
    }
    void TearDown () override {
        for (HModel model : m_models)
            HandleClose(model);
        m_models.clear();
        // The sound files are held open until the engine stops.
        m_sound.Stop();
        ModelTestFile::Fixture::TearDown();
    }
    // The files of the sounds the device played since the last call, in
    // order; they stop, so that no limit refuses the next.
    std::vector<std::wstring> Fired () {
        std::vector<std::wstring> paths;
        for (const SndRecord::Buffer * b : m_sound.device.Played())
            paths.push_back(std::wstring(b->name.begin(), b->name.end()));
        m_sound.device.ForgetPlays();
        SndStopAll(0);
        return paths;
    }
    // Advances the model and reports whether it still plays.
    static bool Advance (CModel * model, i32 ticks) {
        model->m_stateFlags &= ~MODEL_STATE_DIRTY;
        ModelAdvanceSequences(model, ticks);
        return (model->m_stateFlags & MODEL_STATE_DIRTY) != 0;
    }
    // A file of one sequence with sound events named by their relative times.
    SndRecord::Engine m_sound;

    static void SetEvents (File & file, const ModelSeqRec & seq, const std::vector<i32> & times) {
        file.seqs[0] = seq;
        file.soundPaths.clear();
        for (size_t i = 0; i < times.size(); ++i) {
            file.soundPaths.push_back(kNames[i]);
            file.AddSoundEvent(0, times[i], (u32)i, 10.0f);
        }
    }
    static const wchar_t * const kNames[4];
};

const wchar_t * const ModelPlay::kNames[4] = { L"a.wav", L"b.wav", L"c.wav", L"d.wav" };

using Paths = std::vector<std::wstring>;

TEST_F(ModelPlay, PlayOnceStopsAtTheEndFiresTheRestOnceAndThenReportsFinished) {
    File file(L"Once.mdl");
    SetEvents(file, ModelSeqRec { 10, 0, 0, 1000, 0, {} }, { 100, 900, 999 });
    Serve(file);
    CModel * m = Obj(Create(L"Once.mdl"));
    ModelPlaySequenceObj(m, 10, MODEL_PLAY_ONCE | MODEL_PLAY_NO_CROSSFADE);
    EXPECT_TRUE(Advance(m, 500));
    EXPECT_EQ(Fired(), Paths({ L"a.wav" }));
    EXPECT_TRUE(Advance(m, 700)) << "the step that reaches the end still plays";
    EXPECT_EQ(m->m_mainPlay.time, 1000);
    EXPECT_EQ(Fired(), Paths({ L"b.wav", L"c.wav" }));
    EXPECT_FALSE(Advance(m, 10));
    EXPECT_EQ(m->m_mainPlay.time, 1000);
    EXPECT_TRUE(Fired().empty());
}

TEST_F(ModelPlay, ALoopStartOffsetWrapsBehindItAndFiresTheEventsAfterIt) {
    File file(L"Offset.mdl");
    // Loops over [1400, 2000) once it has played from 1000.
    SetEvents(file, ModelSeqRec { 10, 0, 1000, 2000, 400, {} }, { 100, 450, 950 });
    Serve(file);
    CModel * m = Obj(Create(L"Offset.mdl"));
    EXPECT_TRUE(Advance(m, 900));
    EXPECT_EQ(m->m_mainPlay.time, 1900);
    EXPECT_EQ(Fired(), Paths({ L"a.wav", L"b.wav" }));
    EXPECT_TRUE(Advance(m, 600));
    EXPECT_EQ(m->m_mainPlay.time, 1900) << "1400 + (2500 - 1400) mod 600";
    EXPECT_EQ(Fired(), Paths({ L"c.wav", L"b.wav" })) << "the end's, then those after the offset";
    EXPECT_TRUE(Advance(m, 1800));
    EXPECT_EQ(m->m_mainPlay.time, 1900);
}

TEST_F(ModelPlay, AStepLandingOnTheEndWrapsAndFiresNothingTwice) {
    File file(L"Seam.mdl");
    SetEvents(file, ModelSeqRec { 10, 0, 0, 1000, 0, {} }, { 0, 500 });
    Serve(file);
    CModel * m = Obj(Create(L"Seam.mdl"));
    Advance(m, 500);

    EXPECT_EQ(Fired(), Paths({ L"a.wav" }));
    Advance(m, 500);
    EXPECT_EQ(m->m_mainPlay.time, 0);
    EXPECT_EQ(Fired(), Paths({ L"b.wav" }));
    Advance(m, 100);
    EXPECT_EQ(Fired(), Paths({ L"a.wav" }));
}

TEST_F(ModelPlay, ALoopOffsetOutsideTheSequenceLoopsTheWholeOfIt) {
    const i32 offsets[] = { 1000, 5000, -20 };
    for (i32 offset : offsets) {
        File file(L"BadOffset.mdl");
        SetEvents(file, ModelSeqRec { 10, 0, 0, 1000, offset, {} }, { 100 });
        file.Serve();
        CModel * m = Obj(Create(L"BadOffset.mdl"));
        EXPECT_TRUE(Advance(m, 1500)) << offset;
        EXPECT_EQ(m->m_mainPlay.time, 500) << offset;
        EXPECT_EQ(Fired(), Paths({ L"a.wav", L"a.wav" })) << offset;
        for (HModel h : m_models)
            HandleClose(h);
        m_models.clear();
        ModelShutdown();
        file.Withdraw();
    }
}

// The file form has no loop point: a sequence read from a file that starts
// late still loops from its own start, and cross-fades at its seam.
TEST_F(ModelPlay, ASequenceReadFromAFileLoopsOverItsWholeLength) {
    File file(L"Late.mdl");
    file.seqs[0] = ModelSeqRec { 10, 0, 30000, 90000, 0, {} };
    Serve(file);
    ASSERT_TRUE(file.OnDisk());
    CModel * m = Obj(Create(L"Late.mdl"));
    ASSERT_TRUE(m->m_stateFlags & MODEL_STATE_READY);
    m->m_mainPlay.time = 89000;
    EXPECT_TRUE(Advance(m, 2000));
    EXPECT_EQ(m->m_mainPlay.time, 31000);
    // 1000 ticks past the seam: the end side still weighs 0.45.
    m->m_blendTime = 0;
    m->m_mainPlay.time = 30500;
    EXPECT_FLOAT_EQ(ModelAdvanceSequences(m, 500), 0.45f);
    EXPECT_EQ(m->m_blendPlay.time, 90000);
}

TEST_F(ModelPlay, OnlyLoopsLongerThan20000TicksCrossFadeHalfAndHalfAtTheSeam) {
    struct Case {
        i32   length;
        u32   flags;
        float w;
    };
    const Case cases[] = {
        { 20000, 0, 0.0f },
        { 20001, 0, 0.5f },
        { 20001, MODEL_PLAY_NO_CROSSFADE, 0.0f },
        { 40000, 0, 0.5f },
    };
    for (const Case & c : cases) {
        File file(L"Fade.mdl");
        file.seqs[0] = ModelSeqRec { 10, 0, 100, 100 + c.length, 0, {} };
        file.Serve();
        CModel * m = Obj(Create(L"Fade.mdl"));
        ModelPlaySequenceObj(m, 10, c.flags);
        // Without the fade-out of the sequence it replaced.
        m->m_blendTime = 0;
        m->m_mainPlay.time = 100 + c.length - 1;
        EXPECT_EQ(ModelAdvanceSequences(m, 1), c.w) << c.length;
        EXPECT_EQ(m->m_mainPlay.time, 100) << c.length;
        if (c.w != 0) {
            EXPECT_EQ(m->m_blendPlay.seq, m->m_mainPlay.seq);
            EXPECT_EQ(m->m_blendPlay.time, 100 + c.length) << "the other side of the seam";
            // Just before the seam the start is blended in.
            m->m_mainPlay.time = 100 + c.length - 2001;
            EXPECT_FLOAT_EQ(ModelAdvanceSequences(m, 1), 0.4f);
            EXPECT_EQ(m->m_blendPlay.time, 100);
            m->m_mainPlay.time = 100 + c.length / 2 - 1;
            EXPECT_EQ(ModelAdvanceSequences(m, 1), 0.0f) << "away from the seam";
        }
        for (HModel h : m_models)
            HandleClose(h);
        m_models.clear();
        ModelShutdown();
        file.Withdraw();
    }
}

TEST_F(ModelPlay, ASequenceOfNoLengthIsNotPlayingEvenFrozen) {
    const u32 flags[] = { 0, MODEL_PLAY_FROZEN, MODEL_PLAY_ONCE };
    File      file(L"Empty.mdl");
    file.seqs.push_back(ModelSeqRec { 12, 0, 500, 500, 0, {} });
    file.seqs.push_back(ModelSeqRec { 14, 0, 0, 800, 0, {} });
    Serve(file);
    CModel * m = Obj(Create(L"Empty.mdl"));
    for (u32 f : flags) {
        ModelPlaySequenceObj(m, 12, f | MODEL_PLAY_NO_CROSSFADE);
        EXPECT_FALSE(Advance(m, 100)) << f;
        EXPECT_EQ(m->m_mainPlay.time, 500) << f;
    }
    ModelPlaySequenceObj(m, 14, MODEL_PLAY_FROZEN | MODEL_PLAY_NO_CROSSFADE);
    EXPECT_TRUE(Advance(m, 100)) << "a frozen sequence with length plays on the spot";
    EXPECT_EQ(m->m_mainPlay.time, 0);
}

TEST_F(ModelPlay, ATimedBlendRampsInAndOutAndEnds) {
    File file(L"Blend.mdl");
    file.seqs.push_back(ModelSeqRec { 12, 0, 0, 5000, 0, {} });
    Serve(file);
    CModel * m = Obj(Create(L"Blend.mdl"));
    ModelPlaySequenceObj(m, 10, MODEL_PLAY_NO_CROSSFADE);
    m->m_blendPlay  = ModelSeqPlay { 0, 0, &m->m_skel->m_seqs[1] };
    m->m_blendRatio = 0.8f;
    m->m_blendTime  = 1000;
    m->m_rampIn     = 200;
    m->m_rampOut    = 400;
    m->m_stateFlags |= MODEL_STATE_BLENDING;
    EXPECT_FLOAT_EQ(ModelAdvanceSequences(m, 100), 0.8f * 0.5f) << "halfway up the ramp in";
    EXPECT_FLOAT_EQ(ModelAdvanceSequences(m, 400), 0.8f) << "at 500";
    EXPECT_FLOAT_EQ(ModelAdvanceSequences(m, 300), 0.8f * 0.5f) << "halfway down the ramp out";
    EXPECT_EQ(m->m_blendPlay.time, 800);
    EXPECT_EQ(ModelAdvanceSequences(m, 200), 0.0f);
    EXPECT_FALSE(m->m_stateFlags & MODEL_STATE_BLENDING);
    EXPECT_EQ(m->m_blendTime, 0);
    EXPECT_EQ(m->m_blendElapsed, 0);
}

TEST_F(ModelPlay, ATimedBlendWithoutABlendPlayWeighsNothing) {
    File file(L"NoBlend.mdl");
    Serve(file);
    HModel   model = Create(L"NoBlend.mdl");
    CModel * m     = Obj(model);
    m->m_blendRatio = 1.0f;
    m->m_blendTime  = 1000;
    m->m_stateFlags |= MODEL_STATE_BLENDING;
    EXPECT_EQ(ModelAdvanceSequences(m, 100), 0.0f);
    TArray<HGrModel> list;
    ModelUpdate(model, 0.001f, &list, 0);
    EXPECT_EQ(m->m_blendElapsed, 200) << "the blend runs its time all the same";
}

TEST_F(ModelPlay, FinishedExtraPlaysAreRemovedInOrder) {
    File file(L"Extra.mdl", 3);
    file.seqs.push_back(ModelSeqRec { 12, 0, 0, 300, 0, {} });
    file.seqs.push_back(ModelSeqRec { 14, 0, 0, 900, 0, {} });
    Serve(file);
    CModel *                  m    = Obj(Create(L"Extra.mdl"));
    const ModelSeqRec *       seqs = m->m_skel->m_seqs;
    m->m_extraPlays.Add(ModelExtraPlay { MODEL_PLAY_ONCE, 0, &seqs[2], 0, 1 });
    m->m_extraPlays.Add(ModelExtraPlay { MODEL_PLAY_ONCE, 0, &seqs[1], 1, 1 });
    m->m_extraPlays.Add(ModelExtraPlay { MODEL_PLAY_ONCE, 0, &seqs[2], 2, 1 });
    ModelAdvanceSequences(m, 300);
    ASSERT_EQ(m->m_extraPlays.Count(), 3u) << "the one reaching its end still plays";
    ModelAdvanceSequences(m, 300);
    ASSERT_EQ(m->m_extraPlays.Count(), 2u);
    EXPECT_EQ(m->m_extraPlays[0].deformer, 0u);
    EXPECT_EQ(m->m_extraPlays[1].deformer, 2u);
    EXPECT_EQ(m->m_extraPlays[1].time, 600);
}

//============================================================================
// Spawned models
//============================================================================
TEST_F(ModelPlay, ASpawnEventCreatesItsModelAndLinksItToBeRemovedWhenDone) {
    // Served under the name the parent's folder gives it.
    wchar_t full[MODEL_PATH_CHARS];
    ASSERT_TRUE(PathFromString(full, L"Folder\\Spark.mdl", arrsize(full)));
    File child(full);
    child.skel.m_attachKey = 77;
    Serve(child);
    File parent(L"Folder\\Torch.mdl");
    parent.AddPoint(77, Vec3 { 0, 0, 5 });
    parent.fileNames.push_back(L"Spark.mdl");
    parent.AddSpawn(300, 0);
    Serve(parent);
    CModel * p = Obj(Create(L"Folder\\Torch.mdl"));
    EXPECT_EQ(ModelGetLiveCountForTest(), 1u);
    ModelAdvanceSequences(p, 299);
    EXPECT_EQ(ModelGetLiveCountForTest(), 1u);
    ModelAdvanceSequences(p, 2);
    ASSERT_EQ(ModelGetLiveCountForTest(), 2u);
    ASSERT_TRUE(p->m_actionPoints[0].children);
    ASSERT_EQ(p->m_actionPoints[0].children->Count(), 1u);
    CModel * c = (*p->m_actionPoints[0].children)[0];
    EXPECT_TRUE(c->m_stateFlags & MODEL_STATE_LINK_REMOVE);
    EXPECT_TRUE(c->m_stateFlags & MODEL_STATE_READY);
    EXPECT_EQ(c->m_refCount, 1) << "the link alone keeps it";
    EXPECT_STREQ(c->m_skel->m_fileName, full) << "named from the parent's folder";
}

TEST_F(ModelPlay, ASpawnOfTheLastTimeIsLinkedForGoodWhenBuilt) {
    File child(L"Halo.mdl");
    child.skel.m_attachKey = 5;
    Serve(child);
    File parent(L"Saint.mdl");
    parent.AddPoint(5, Vec3 {});
    parent.fileNames.push_back(L"Halo.mdl");
    parent.AddSpawn(0x7fffffff, 0);
    Serve(parent);
    CModel * p = Obj(Create(L"Saint.mdl"));
    ASSERT_TRUE(p->m_actionPoints[0].children);
    ASSERT_EQ(p->m_actionPoints[0].children->Count(), 1u);
    EXPECT_FALSE((*p->m_actionPoints[0].children)[0]->m_stateFlags & MODEL_STATE_LINK_REMOVE);
}

TEST_F(ModelPlay, AFileSpawningItselfAtBuildStopsEightDeep) {
    File file(L"Mirror.mdl");
    file.AddPoint(9, Vec3 {});
    file.skel.m_attachKey = 9;
    file.fileNames.push_back(L"Mirror.mdl");
    file.AddSpawn(0x7fffffff, 0);
    Serve(file);
    LogReader log;
    Create(L"Mirror.mdl");
    EXPECT_EQ(ModelGetLiveCountForTest(), 9u);
    EXPECT_EQ(log.Count(LOG_ERROR, "spawns models more than 8 deep"), 1u);
}

TEST_F(ModelPlay, ASpawnedModelWithoutAnAttachKeyIsClosedAtOnce) {
    File child(L"Puff.mdl");
    Serve(child);
    File parent(L"Chimney.mdl");
    parent.fileNames.push_back(L"Puff.mdl");
    parent.AddSpawn(10, 0);
    Serve(parent);
    CModel * p = Obj(Create(L"Chimney.mdl"));
    ModelAdvanceSequences(p, 20);
    EXPECT_EQ(ModelGetLiveCountForTest(), 1u);
}

} // namespace ModelPlayTest
