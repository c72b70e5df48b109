// ModelSoundTest: the sounds of models: sequence events and ambient sounds placed with the model, their variables, their end, and the event records refused when bad.
#include "ModelTestFile.h"

#include "Base/Os/Win32/OsPath.h"
#include "Engine/Sound/SndForTest.h"

#include <functional>

namespace ModelSoundTest {

using ModelTestFile::File;
using ModelTestFile::LogReader;

class ModelSound : public ModelTestFile::Fixture {
protected:
    void SetUp () override {
        ModelTestFile::Fixture::SetUp();
        SndRecordForTest(true);
    }
    void TearDown () override {
        ModelTestFile::Fixture::TearDown();
        EXPECT_EQ(SndGetLiveCountForTest(), 0u) << "every sound closed with its model";
        SndRecordForTest(false);
    }
    static std::vector<SndCallForTest> Calls (u32 kind) {
        std::vector<SndCallForTest> calls;
        for (const SndCallForTest & call : SndGetCallsForTest())
            if (call.kind == kind)
                calls.push_back(call);
        return calls;
    }
};

static void ExpectNear (const Vec3 & got, const Vec3 & want) {
    EXPECT_NEAR(got.x, want.x, 1e-4f);
    EXPECT_NEAR(got.y, want.y, 1e-4f);
    EXPECT_NEAR(got.z, want.z, 1e-4f);
}

TEST_F(ModelSound, SequenceEventsStartAtThePlacedPositionWithTheModelsFlagWord) {
    struct Case {
        u32  createFlags;
        bool started;
        u32  flags;
    };
    const Case cases[] = {
        { 0, true, 0x801 },
        { MODEL_CREATE_SOUND_2800, true, 0x2801 },
        { MODEL_CREATE_NO_SOUNDS, false, 0 },
    };
    File file(L"Bell.mdl");
    file.soundPaths.push_back(L"ring.wav");
    file.AddSoundEvent(0, 200, 0, 35.0f, 1, 2, 3);
    Serve(file);
    for (const Case & c : cases) {
        SndClearCallsForTest();
        HModel model = ModelCreate(L"Bell.mdl", Vec3 {}, c.createFlags, nullptr);
        // Forward x and up -z: the model's x runs along world -y, its y along world x.
        ModelSetPosition(model, Vec3 { 100, 200, 300 }, Vec3 { 1, 0, 0 }, Vec3 { 0, 0, -1 });
        ModelAdvanceSequences(Obj(model), 300);
        const std::vector<SndCallForTest> plays = Calls(SND_CALL_PLAY);
        ASSERT_EQ(plays.size(), c.started ? 1u : 0u) << c.createFlags;
        if (c.started) {
            EXPECT_STREQ(plays[0].path, L"ring.wav");
            EXPECT_EQ(plays[0].flags, c.flags);
            EXPECT_EQ(plays[0].distance, 35.0f);
            ExpectNear(plays[0].position, Vec3 { 102, 199, 303 });
            EXPECT_TRUE(Obj(model)->m_stateFlags & MODEL_STATE_SOUNDS);
        }
        HandleClose(model);
    }
}

TEST_F(ModelSound, AnEventSoundIsNamedFromTheModelsFolderAndTakesItsVariables) {
    File file(L"Props\\Bell.mdl");
    file.soundPaths.push_back(L"Sounds\\ring.wav");
    file.AddSoundEvent(0, 0, 0, 1.0f);
    Serve(file);
    HModel model = Create(L"Props\\Bell.mdl");
    ModelSetSoundVariable(model, 7, 70);
    ModelSetSoundVariable(model, 3, 30);
    ModelAdvanceSequences(Obj(model), 10);
    wchar_t expected[MODEL_PATH_CHARS];
    ASSERT_TRUE(PathFromString(expected, L"Props\\Sounds\\ring.wav", arrsize(expected)));
    const std::vector<SndCallForTest> plays = Calls(SND_CALL_PLAY);
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_STREQ(plays[0].path, expected);
    const std::vector<SndCallForTest> vars = Calls(SND_CALL_VARIABLE);
    ASSERT_EQ(vars.size(), 2u);
    EXPECT_EQ(vars[0].key, 3u) << "in key order";
    EXPECT_EQ(vars[0].value, 30u);
    EXPECT_EQ(vars[1].key, 7u);
    EXPECT_EQ(vars[1].sound, plays[0].sound);
}

TEST_F(ModelSound, ANameWhosePathWouldNotFitStartsNothing) {
    // 255 characters of folder: with the sound's name the path is too long.
    const std::wstring folder(250, L'f');
    const std::wstring names[] = { folder + L"\\Bell.mdl", folder + folder + L"\\Bell.mdl" };
    for (const std::wstring & name : names) {
        File file(name.c_str());
        // No disk takes a path this long: the records are served as they are.
        file.recordsOnly = true;
        file.soundPaths.push_back(L"Sounds\\ring.wav");
        file.AddSoundEvent(0, 0, 0, 1.0f);
        file.Serve();
        LogReader log;
        HModel    model = ModelCreate(name.c_str(), Vec3 {}, 0, nullptr);
        ModelAdvanceSequences(Obj(model), 10);
        EXPECT_EQ(Calls(SND_CALL_PLAY).size(), 0u) << name.size();
        EXPECT_EQ(log.Count(LOG_ERROR, "names a file"), 1u) << name.size();
        HandleClose(model);
        ModelShutdown();
        file.Withdraw();
    }
}

TEST_F(ModelSound, AmbientSoundsStartLoopingAtBuildAndTakeLaterVariables) {
    File file(L"Brook.mdl");
    file.soundPaths.push_back(L"water.wav");
    file.soundPaths.push_back(L"wind.wav");
    // Index 1 is beyond the one sequence: of no sequence.
    file.AddSoundEvent(1, 0, 1, 50.0f, 10, 0, 0);
    file.AddSoundEvent(1, 0, 0, 60.0f);
    file.AddSoundEvent(0, 900, 0, 5.0f);
    Serve(file);
    HModel                            model = Create(L"Brook.mdl", Vec3 { 1, 2, 3 });
    const std::vector<SndCallForTest> plays = Calls(SND_CALL_PLAY);
    ASSERT_EQ(plays.size(), 2u);
    EXPECT_STREQ(plays[0].path, L"wind.wav");
    EXPECT_EQ(plays[0].flags, 0x811u);
    ExpectNear(plays[0].position, Vec3 { 11, 2, 3 });
    EXPECT_STREQ(plays[1].path, L"water.wav");
    EXPECT_EQ(Obj(model)->m_ambientSounds.Count(), 2u);
    SndClearCallsForTest();
    ModelSetSoundVariable(model, 4, 1);
    EXPECT_EQ(Calls(SND_CALL_VARIABLE).size(), 2u);
    SndClearCallsForTest();
    ModelSetSoundVariable(model, 4, 1);
    EXPECT_TRUE(SndGetCallsForTest().Count() == 0) << "the same value touches no sound";
    EXPECT_EQ(Calls(SND_CALL_PLAY).size(), 0u);

    HModel quiet = Create(L"Brook.mdl", Vec3 {}, MODEL_CREATE_NO_SOUNDS);
    EXPECT_EQ(Obj(quiet)->m_ambientSounds.Count(), 0u);
}

TEST_F(ModelSound, SoundsFollowTheModelAndAFinishedOneIsClosedAndRemoved) {
    File file(L"Chimes.mdl");
    file.soundPaths.push_back(L"a.wav");
    file.soundPaths.push_back(L"b.wav");
    file.AddSoundEvent(0, 0, 0, 1.0f);
    file.AddSoundEvent(0, 0, 1, 1.0f, 0, 0, 4);
    Serve(file);
    HModel model = Create(L"Chimes.mdl");
    ModelAdvanceSequences(Obj(model), 10);
    const std::vector<SndCallForTest> plays = Calls(SND_CALL_PLAY);
    ASSERT_EQ(plays.size(), 2u);
    SndClearCallsForTest();
    ModelSetPositionOnly(model, Vec3 { 0, 0, 100 });
    ASSERT_TRUE(SndEndForTest(plays[0].sound));
    TArray<HGrModel> list;
    ModelUpdate(model, 0.0001f, &list, 0);
    const std::vector<SndCallForTest> closes = Calls(SND_CALL_CLOSE);
    ASSERT_EQ(closes.size(), 1u);
    EXPECT_EQ(closes[0].sound, plays[0].sound);
    ASSERT_EQ(Obj(model)->m_eventSounds.Count(), 1u);
    const std::vector<SndCallForTest> moves = Calls(SND_CALL_POSITION);
    ASSERT_EQ(moves.size(), 2u);
    ExpectNear(moves[1].position, Vec3 { 0, 0, 104 });
    EXPECT_TRUE(Obj(model)->m_stateFlags & MODEL_STATE_SOUNDS);

    ASSERT_TRUE(SndEndForTest(plays[1].sound));
    ModelUpdate(model, 0.0001f, &list, 0);
    EXPECT_EQ(Obj(model)->m_eventSounds.Count(), 0u);
    EXPECT_FALSE(Obj(model)->m_stateFlags & MODEL_STATE_SOUNDS);
    EXPECT_EQ(SndGetLiveCountForTest(), 0u);
}

//============================================================================
// Refused event records
//============================================================================
const wchar_t * const kSafePath[1] = { L"a.wav" };

TEST_F(ModelSound, EachBadEventRecordRefusesTheFile) {
    const ModelTestFile::Refusal cases[] = {
        { "sound path index", [](File & f) { f.AddSoundEvent(0, 0, 0, 1.0f); } },
        { "sound path index",
          [](File & f) {
              f.soundPaths.push_back(L"a.wav");
              f.AddSoundEvent(1, 0, 1, 1.0f);
          } },
        { "sound event order",
          [](File & f) {
              f.soundPaths.push_back(L"a.wav");
              f.AddSoundEvent(0, 0, 0, 1.0f);
              f.AddSoundEvent(1, 0, 0, 1.0f);
              std::swap(f.soundEventSeqs[0], f.soundEventSeqs[1]);
          } },
        { "sound distance",
          [](File & f) {
              f.soundPaths.push_back(L"a.wav");
              f.AddSoundEvent(0, 0, 0, NAN);
          } },
        { "sound path", [](File & f) { f.soundPaths.push_back(L"..\\a.wav"); } },
        { "sound path", [](File & f) { f.soundPaths.push_back(L"C:\\a.wav"); } },
        { "sound path", [](File & f) { f.soundPaths.push_back(nullptr); } },
        { "spawned file name", [](File & f) { f.fileNames.push_back(L"\\\\server\\x.mdl"); } },
        { "spawn events", [](File & f) { f.AddSpawn(10, 0); } },
        { "spawn events",
          [](File & f) {
              f.fileNames.push_back(L"x.mdl");
              f.AddSpawn(10, 0);
              f.AddSpawn(20, 0);
              std::swap(f.spawns[0], f.spawns[1]);
          } },
    };
    ModelTestFile::ExpectRefusals("BadEvent", cases);
    EXPECT_EQ(Calls(SND_CALL_PLAY).size(), 0u);
}

TEST_F(ModelSound, GoodEventRecordsAreAccepted) {
    File file(L"GoodEvents.mdl");
    file.seqs.push_back(ModelSeqRec { 12, 0, 0, 10, 0, {} });
    file.soundPaths.push_back(L"Sub\\a.wav");
    file.AddSoundEvent(1, 5, 0, 0.0f);
    file.AddSoundEvent(0, 5, 0, 2.0f);
    file.AddSoundEvent(2, 0, 0, 2.0f);
    file.fileNames.push_back(L"Sub\\b.mdl");
    file.AddSpawn(10, 0);
    file.AddSpawn(10, 0, 3);
    Serve(file);
    LogReader log;
    EXPECT_TRUE(ModelIsReady(Create(L"GoodEvents.mdl")));
    EXPECT_EQ(log.Count(LOG_ERROR, "invalid model file"), 0u);
}

} // namespace ModelSoundTest
