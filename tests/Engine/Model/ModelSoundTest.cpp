// ModelSoundTest: the sounds of models: sequence events and ambient sounds placed with the model, their variables, their end, and the event records refused when bad.
#include "ModelTestFile.h"

#include "Base/Os/Win32/OsPath.h"
#include "Engine/Sound/SndRecordDevice.h"
#include "../Sound/SndScriptWriter.h"

#include <functional>

namespace ModelSoundTest {

using ModelTestFile::File;
using ModelTestFile::LogReader;

class ModelSound : public ModelTestFile::Fixture {
protected:
    void SetUp () override {
        ModelTestFile::Fixture::SetUp();
        m_sound.Start(L"ModelSoundSound");
    }
    void TearDown () override {
        for (HModel model : m_models)
            HandleClose(model);
        m_models.clear();
        // The sound files are held open until the engine stops.
        m_sound.Stop();
        ModelTestFile::Fixture::TearDown();
    }
    // A sound file in the working folder, tagged with its name.
    void Sound (const std::wstring & path) { m_sound.WriteSound(path, std::string(path.begin(), path.end()), 44100, true); }
    std::vector<const SndRecord::Buffer *> Plays () const { return m_sound.device.Played(); }
    // The listener's frame: looping sounds in space get their voices.
    void Frame () {
        SndSetListener(Vec3 { 0, 0, 0 }, Vec3 { 0, 1, 0 });
        m_sound.Frames(1, 1000);
    }

    SndRecord::Engine m_sound;
};

static void ExpectNear (const float * got, const Vec3 & want) {
    EXPECT_NEAR(got[0], want.x, 1e-4f);
    EXPECT_NEAR(got[1], want.y, 1e-4f);
    EXPECT_NEAR(got[2], want.z, 1e-4f);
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
    Sound(L"ring.wav");
    for (const Case & c : cases) {
        m_sound.device.ForgetPlays();
        HModel model = ModelCreate(L"Bell.mdl", Vec3 {}, c.createFlags, nullptr);
        // Forward x and up -z: the model's x runs along world -y, its y along world x.
        ModelSetPosition(model, Vec3 { 100, 200, 300 }, Vec3 { 1, 0, 0 }, Vec3 { 0, 0, -1 });
        ModelAdvanceSequences(Obj(model), 300);
        const std::vector<const SndRecord::Buffer *> plays = Plays();
        ASSERT_EQ(plays.size(), c.started ? 1u : 0u) << c.createFlags;
        if (c.started) {
            EXPECT_EQ(plays[0]->name, "ring.wav");
            EXPECT_EQ(plays[0]->params.flags & ~(SND_FLAG_3D | SND_FLAG_DISTANCE | SndRecord::ENGINE_FLAGS), c.flags);
            EXPECT_EQ(plays[0]->params.flags & (SND_FLAG_3D | SND_FLAG_DISTANCE), SND_FLAG_3D | SND_FLAG_DISTANCE);
            EXPECT_EQ(plays[0]->params.distance, 35.0f);
            ExpectNear(plays[0]->params.position, Vec3 { 102, 199, 303 });
            EXPECT_TRUE(Obj(model)->m_stateFlags & MODEL_STATE_SOUNDS);
        }
        HandleClose(model);
    }
}

TEST_F(ModelSound, AnEventSoundIsNamedFromTheModelsFolderAndTakesItsVariables) {
    // The sound is a script that copies its variables 3 and 7 to the
    // engine's, where the test reads them.
    using namespace SndScriptWriter;
    const u32                 G3 = 0x4D530003u, G7 = 0x4D530007u;
    std::vector<std::wstring> names = { L"x.wav" };
    const std::string         code  = Asm().Call(GETV, { 3 }).PushI((i32)G3).Op(SETG).Call(GETV, { 7 }).PushI((i32)G7)
                                 .Op(SETG).Call(WAIT, { 100 }).Jmp(0).code;
    const std::string         script = SndScriptWriter::File(&names, &code);
    CreateDirectoryW(L"Props", nullptr);
    CreateDirectoryW(L"Props\\Sounds", nullptr);
    m_sound.WriteFile(L"Props\\Sounds\\ring.wav", script);
    SndSetVariable(G3, -1);
    SndSetVariable(G7, -1);

    ModelTestFile::File file(L"Props\\Bell.mdl");
    file.soundPaths.push_back(L"Sounds\\ring.wav");
    file.AddSoundEvent(0, 0, 0, 1.0f);
    Serve(file);
    HModel model = Create(L"Props\\Bell.mdl");
    ModelSetSoundVariable(model, 7, 70);
    ModelSetSoundVariable(model, 3, 30);
    ModelAdvanceSequences(Obj(model), 10);
    EXPECT_EQ(SndGetTypeInfo(2), 1u) << "the script runs";
    m_sound.Frames(1, 10);
    EXPECT_EQ(SndGetVariable(G3), 30);
    EXPECT_EQ(SndGetVariable(G7), 70);
    // A later value reaches the playing sound.
    ModelSetSoundVariable(model, 7, 71);
    m_sound.Frames(1, 200);
    EXPECT_EQ(SndGetVariable(G7), 71);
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
        EXPECT_TRUE(Plays().empty()) << name.size();
        EXPECT_EQ(log.Count(LOG_ERROR, "names a file"), 1u) << name.size();
        HandleClose(model);
        ModelShutdown();
        file.Withdraw();
    }
}

TEST_F(ModelSound, AmbientSoundsStartLoopingAtBuildAndTakeLaterVariables) {
    ModelTestFile::File file(L"Brook.mdl");
    file.soundPaths.push_back(L"water.wav");
    file.soundPaths.push_back(L"wind.wav");
    // Index 1 is beyond the one sequence: of no sequence.
    file.AddSoundEvent(1, 0, 1, 50.0f, 10, 0, 0);
    file.AddSoundEvent(1, 0, 0, 60.0f);
    file.AddSoundEvent(0, 900, 0, 5.0f);
    Serve(file);
    Sound(L"water.wav");
    Sound(L"wind.wav");
    HModel model = Create(L"Brook.mdl", Vec3 { 1, 2, 3 });
    EXPECT_EQ(Obj(model)->m_ambientSounds.Count(), 2u);
    Frame();
    std::vector<const SndRecord::Buffer *> wind  = m_sound.device.Played("wind.wav");
    std::vector<const SndRecord::Buffer *> water = m_sound.device.Played("water.wav");
    ASSERT_EQ(wind.size(), 1u);
    ASSERT_EQ(water.size(), 1u);
    EXPECT_EQ(Plays().size(), 2u);
    EXPECT_EQ(wind[0]->params.flags & ~(SND_FLAG_3D | SND_FLAG_DISTANCE | SndRecord::ENGINE_FLAGS), 0x811u);
    ExpectNear(wind[0]->params.position, Vec3 { 11, 2, 3 });
    EXPECT_EQ(water[0]->params.distance, 60.0f);

    HModel quiet = Create(L"Brook.mdl", Vec3 {}, MODEL_CREATE_NO_SOUNDS);
    EXPECT_EQ(Obj(quiet)->m_ambientSounds.Count(), 0u);
    Frame();
    EXPECT_EQ(Plays().size(), 2u);
}

TEST_F(ModelSound, SoundsFollowTheModelAndAFinishedOneIsClosedAndRemoved) {
    ModelTestFile::File file(L"Chimes.mdl");
    file.soundPaths.push_back(L"a.wav");
    file.soundPaths.push_back(L"b.wav");
    file.AddSoundEvent(0, 0, 0, 1.0f);
    file.AddSoundEvent(0, 0, 1, 1.0f, 0, 0, 4);
    Serve(file);
    Sound(L"a.wav");
    Sound(L"b.wav");
    HModel model = Create(L"Chimes.mdl");
    ModelAdvanceSequences(Obj(model), 10);
    const std::vector<const SndRecord::Buffer *> plays = Plays();
    ASSERT_EQ(plays.size(), 2u);
    EXPECT_EQ(plays[0]->name, "a.wav");
    ModelSetPositionOnly(model, Vec3 { 0, 0, 100 });
    // The first sound finishes: the engine notices within its frames.
    m_sound.device.End(plays[0]);
    m_sound.Frames(4, 10);
    TArray<HGrModel> list;
    ModelUpdate(model, 0.0001f, &list, 0);
    ASSERT_EQ(Obj(model)->m_eventSounds.Count(), 1u);
    EXPECT_TRUE(plays[0]->released);
    Frame();
    ExpectNear(plays[1]->position, Vec3 { 0, 0, 104 });
    EXPECT_TRUE(Obj(model)->m_stateFlags & MODEL_STATE_SOUNDS);

    m_sound.device.End(plays[1]);
    m_sound.Frames(4, 10);
    ModelUpdate(model, 0.0001f, &list, 0);
    EXPECT_EQ(Obj(model)->m_eventSounds.Count(), 0u);
    EXPECT_FALSE(Obj(model)->m_stateFlags & MODEL_STATE_SOUNDS);
    EXPECT_EQ(m_sound.device.LiveBuffers(), 0u);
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
    EXPECT_TRUE(Plays().empty());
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
