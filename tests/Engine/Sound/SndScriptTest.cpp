// SndScriptTest: sound scripts from the tests' writer run on the recording device: every opcode, its errors and clamps.
#include "Engine/Sound/SndForTest.h"
#include "Engine/Sound/SndScriptInt.h"

#include "Base/Services/Riff.h"
#include "SndRecordDevice.h"
#include "SndScriptWriter.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

#include <limits.h>

#include <functional>
#include <set>

using namespace SndScriptWriter;

namespace {

// The variable the table's programs leave their result in, and its value
// when they never reach the store.
const u32 RESULT     = 0x12345678u;
const i32 NOT_STORED = -424242;

class SndScriptTest : public ::testing::Test {
protected:
    void SetUp () override {
        m_engine.Start(L"SndScriptTest");
        SndMusicRecordStartForTest(true);
        // The children's files: each holds its name.
        for (const char * name : { "a.wav", "b.wav", "wind.wav" })
            m_engine.WriteSound(L"Sounds\\" + std::wstring(name, name + strlen(name)), name);
    }
    void TearDown () override {
        Close();
        SndRoomFadeTo(1.0f, 0);
        SndRoomFaderUpdate();
        SndMusicRecordStartForTest(false);
        m_engine.Stop();
    }
    void Close () {
        m_context = HandleCloseSafe(m_context);
        m_code    = HandleCloseSafe(m_code);
    }
    // Loads the file from the writer as the cache does and makes its context;
    // a relative path lies in the scratch folder.
    void Load (const std::string & file, const wchar_t * path = L"Sounds\\amb.sfx", u32 flags = SND_FLAG_3D) {
        Close();
        HRiff riff = RiffOpenData(0, (unsigned)file.size(), file.data());
        ASSERT_NE(riff, nullptr);
        const std::wstring full = path[0] >= 0xAF00 ? std::wstring(path) : m_engine.Folder() + L"\\" + path;
        m_code = SndScriptCodeLoad(full.c_str(), riff);
        HandleClose(riff);
        const float position[3] = { 10.0f, 20.0f, 30.0f };
        m_context               = SndScriptContextCreate(m_code, position, 480.0f, flags);
    }
    void LoadCode (const Asm & a, u32 flags = SND_FLAG_3D, std::vector<std::wstring> names = { L"a.wav", L"b.wav" }) {
        Load(File(&names, &a.code), L"Sounds\\amb.sfx", flags);
    }
    u32 Run () { return SndScriptRun(m_context); }
    i32 Pc () { return SndScriptGetPcForTest(m_context); }
    const SndPlayParams & Params () { return *SndScriptGetParamsForTest(m_context); }
    // The children played since the last Forget, in order.
    std::vector<const SndRecord::Buffer *> Children () { return m_engine.device.Played(); }
    void Forget () { m_engine.device.ForgetPlays(); }
    // A frame after the listener moved: looping children in space get their voices.
    void Voices () {
        SndSetListener(Vec3(0.0f, 0.0f, 0.0f), Vec3(0.0f, 1.0f, 0.0f));
        m_engine.Frames(1, 1000);
    }
    // The child's sound finishes; the engine notices within a few frames.
    void End (const SndRecord::Buffer * child) {
        m_engine.device.End(child);
        m_engine.Frames(4, 10);
    }

    SndRecord::Engine m_engine;
    HSndScriptCode    m_code    = nullptr;
    HSndScriptContext m_context = nullptr;
};

} // namespace

TEST_F(SndScriptTest, WaitReturnsItsDelayThenTheEndReturnsZero) {
    LoadCode(Asm().PushI(250).Op(WAIT).Op(END));
    EXPECT_EQ(Run(), 250u);
    EXPECT_EQ(Run(), 0u);
    EXPECT_EQ(Pc(), -1);
}

TEST_F(SndScriptTest, AnEndlessLoopStopsAfterTheStepLimit) {
    // JMP 0 forever: 499 jumps, then the script is stopped.
    LoadCode(Asm().Jmp(0));
    EXPECT_EQ(Run(), 0u);
    EXPECT_EQ(Pc(), -1);
    // A loop of 499 instructions that counts in local 0 shows the count.
    LoadCode(Asm().PushL(0).PushI(1).Op(ADD).StoreL(0).Op(DROP).Jmp(0));
    EXPECT_EQ(Run(), 0u);
    // 499 steps of six instructions: 83 whole rounds and the push of one more.
    EXPECT_EQ(SndScriptGetStackForTest(m_context, 0), 83);
}

TEST_F(SndScriptTest, EmptyOrMissingCodeEndsAtOnce) {
    std::vector<std::wstring> names = { L"a.wav" };
    const std::string         empty;
    for (const std::string & file : { File(&names, &empty), File(&names, nullptr), File<std::wstring>(nullptr, nullptr) }) {
        Load(file);
        EXPECT_EQ(Run(), 0u);
        EXPECT_EQ(Pc(), -1);
    }
}

// One table of programs: each leaves its result on the stack and SETG stores
// it in RESULT, unless the program stopped first.
TEST_F(SndScriptTest, ProgramsComputeTheirResults) {
    struct Case {
        const char *         name;
        std::function<void(Asm &)> body;
        i32                  result;     // RESULT after the run
    };
    SndSetVariable(0x55, 77);
    SndSetMusicState(6, 0);
    const Case cases[] = {
        { "PUSHI SUB", [](Asm & a) { a.Call(SUB, { 5, 2 }); }, 3 },
        { "ADD wraps", [](Asm & a) { a.Call(ADD, { INT_MAX, 1 }); }, INT_MIN },
        { "SUB wraps", [](Asm & a) { a.Call(SUB, { INT_MIN, 1 }); }, INT_MAX },
        { "LT signed", [](Asm & a) { a.Call(LT, { -1, 1 }); }, 1 },
        { "EQ", [](Asm & a) { a.Call(EQ, { 4, 4 }); }, 1 },
        { "NE", [](Asm & a) { a.Call(NE, { 4, 4 }); }, 0 },
        { "STOREL PUSHL", [](Asm & a) { a.PushI(9).StoreL(31).Op(DROP).PushL(31); }, 9 },
        { "STOREL 40 uses local 0", [](Asm & a) { a.PushI(9).StoreL(40).Op(DROP).PushL(0); }, 9 },
        { "DROP on empty", [](Asm & a) { a.Op(DROP).PushI(3); }, 3 },
        { "JZ taken", [](Asm & a) { a.PushI(0).Jz(13).PushI(1).PushI(2); }, 2 },
        { "JNZ taken", [](Asm & a) { a.PushI(5).Jnz(13).PushI(1).PushI(2); }, 2 },
        { "JZ not taken", [](Asm & a) { a.PushI(5).Jz(13).PushI(1); }, 1 },
        { "MSTATE", [](Asm & a) { a.Op(MSTATE); }, 6 },
        { "SETMSTATE", [](Asm & a) { a.PushI(4).Op(SETMSTATE).Op(MSTATE); }, 4 },
        { "THEME", [](Asm & a) { a.Op(THEME); }, (i32)0x80000005 },
        { "THEMEBIT 31", [](Asm & a) { a.Call(THEMEBIT, { 31 }); }, INT_MIN },
        { "THEMEBIT 34 is bit 2", [](Asm & a) { a.Call(THEMEBIT, { 34 }); }, 4 },
        { "PRIO", [](Asm & a) { a.Op(PRIO); }, 0x2000 },
        { "MACTIVE", [](Asm & a) { a.Op(MACTIVE); }, 0 },
        { "SETV GETV", [](Asm & a) { a.Call(SETV, { 42, 0x99 }).Call(GETV, { 0x99 }); }, 42 },
        { "GETV absent", [](Asm & a) { a.Call(GETV, { 0x98 }); }, 0 },
        { "GETG", [](Asm & a) { a.Call(GETG, { 0x55 }); }, 77 },
        { "SETG", [](Asm & a) { a.Call(SETG, { 8, 0x56 }).Call(GETG, { 0x56 }); }, 8 },
        { "SKIP", [](Asm & a) { a.PushI(1).Call(SKIP, { 2 }); }, 1 },
        { "SKIP on empty stops", [](Asm & a) { a.Op(SKIP).PushI(1); }, NOT_STORED },
        { "SUB on one value stops", [](Asm & a) { a.Call(SUB, { 7 }); }, NOT_STORED },
        { "PUSHL 32 stops", [](Asm & a) { a.PushL(32); }, NOT_STORED },
        { "opcode 48 stops", [](Asm & a) { a.PushI(1).Op(48); }, NOT_STORED },
        { "WAIT 0 stops", [](Asm & a) { a.Call(WAIT, { 0 }).PushI(1); }, NOT_STORED },
        { "WAIT 300001 stops", [](Asm & a) { a.Call(WAIT, { 300001 }).PushI(1); }, NOT_STORED },
        { "PAN 1.5 stops", [](Asm & a) { a.Call(PAN, { 150 }).PushI(1); }, NOT_STORED },
        { "VOL 1.01 stops", [](Asm & a) { a.Call(VOL, { 101 }).PushI(1); }, NOT_STORED },
        { "PITCH 0.1 stops", [](Asm & a) { a.Call(PITCH, { 10 }).PushI(1); }, NOT_STORED },
        { "TYPESCALE of type 5 stops", [](Asm & a) { a.Call(TYPESCALE, { 0, 50, 5 }).PushI(1); }, NOT_STORED },
        { "PLAY of name 2 stops", [](Asm & a) { a.Call(PLAY, { 2 }).PushI(1); }, NOT_STORED },
        { "PLAY of name -1 stops", [](Asm & a) { a.Call(PLAY, { -1 }).PushI(1); }, NOT_STORED },
    };
    for (const Case & c : cases) {
        SndSetVariable(RESULT, NOT_STORED);
        // SETMSTATE clears the theme: each program starts with it set.
        SndSetVariable(SND_VAR_MUSIC_THEME, (i32)0x80000005);
        Asm a;
        c.body(a);
        a.PushI((i32)RESULT).Op(SETG).Op(END);
        LoadCode(a, SND_FLAG_PRIORITY);
        EXPECT_EQ(Run(), 0u) << c.name;
        EXPECT_EQ(SndGetVariable(RESULT), c.result) << c.name;
        EXPECT_EQ(Pc(), -1) << c.name;
    }
}

TEST_F(SndScriptTest, SubOnOneValueStoresItsResultInTheBottomSlot) {
    LoadCode(Asm().Call(SUB, { 7 }).PushI(1));
    EXPECT_EQ(Run(), 0u);
    EXPECT_EQ(Pc(), -1);
    EXPECT_EQ(SndScriptGetSpForTest(m_context), 0u);
    EXPECT_EQ(SndScriptGetStackForTest(m_context, 0), 0);
}

TEST_F(SndScriptTest, AFullStackDropsFurtherPushes) {
    Asm a;
    for (int i = 0; i < 33; ++i)
        a.PushI(i);
    LoadCode(a.PushI(5).Op(WAIT));
    // The delay pushed onto a full stack is dropped: WAIT pops 31, a delay in range.
    EXPECT_EQ(Run(), 31u);
    EXPECT_EQ(SndScriptGetSpForTest(m_context), 31u);
}

TEST_F(SndScriptTest, OperandsRunningPastTheCodeStopIt) {
    // A PUSHI cut short by the end of the code: its operand would read the
    // appended END and beyond.
    std::string code = Asm().PushI(1).code.substr(0, 3);
    std::vector<std::wstring> names;
    Load(File(&names, &code));
    EXPECT_EQ(Run(), 0u);
    EXPECT_EQ(Pc(), -1);
    // A jump past the end ends every run there.
    LoadCode(Asm().Jmp(0x7000));
    EXPECT_EQ(Run(), 0u);
    EXPECT_EQ(Run(), 0u);
}

TEST_F(SndScriptTest, RandomNumbersStayInTheirRanges) {
    struct Case {
        i32 a, b, x;
        bool rndx;
        i32 lo, hi;
    };
    const Case cases[] = {
        { 7, 3, 0, false, 3, 7 },
        { 3, 7, 3, true, 4, 7 },         // x = lo: never lo
        { 3, 7, 7, true, 3, 6 },         // x = hi: wraps, never hi
        { 5, 5, 5, true, 5, 5 },
        { INT_MIN, INT_MAX, 0, false, INT_MIN, INT_MAX },
        { INT_MAX, INT_MIN, INT_MAX, true, INT_MIN, INT_MAX - 1 },
    };
    for (const Case & c : cases) {
        Asm a;
        if (c.rndx)
            a.Call(RNDX, { c.x, c.a, c.b });
        else
            a.Call(RND, { c.a, c.b });
        LoadCode(a.PushI((i32)RESULT).Op(SETG));
        std::set<i32> seen;
        for (int i = 0; i < 200; ++i) {
            SndScriptReset(m_context);
            Run();
            const i32 r = SndGetVariable(RESULT);
            EXPECT_GE(r, c.lo) << c.a << " " << c.b;
            EXPECT_LE(r, c.hi) << c.a << " " << c.b;
            seen.insert(r);
        }
        if ((i64)c.hi - c.lo < 10) {
            EXPECT_EQ(seen.size(), (size_t)(c.hi - c.lo + 1)) << c.a << " " << c.b;
        }
    }
}

TEST_F(SndScriptTest, ChildrenTakeTheParametersAndTheFlagsStartAgain) {
    LoadCode(Asm()
                 .Call(PAN, { -50 })
                 .Call(VOL, { 50 })
                 .Call(PITCH, { 150 })
                 .Call(DIST, { 10 })
                 .Op(METER)
                 .Call(LOOP, { 3000 })
                 .Call(PLAY, { 1 })
                 .Call(MODE3D, { 2 })
                 .Call(VOLMB, { 5 })
                 .Call(PLAY, { 0 })
                 .Op(END),
             SND_FLAG_DETACHED | SND_FLAG_3D | SND_FLAG_LOOPING | 0x8000u);
    EXPECT_EQ(Run(), 100u);
    std::vector<const SndRecord::Buffer *> children = Children();
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(children[0]->name, "b.wav");
    EXPECT_EQ(children[1]->name, "a.wav");
    const SndPlayParams & p    = children[0]->params;
    const u32             base = SND_FLAG_DETACHED | 0x8000u | SND_TYPE_EFFECT;
    EXPECT_EQ(p.flags & ~SndRecord::ENGINE_FLAGS, base | SND_FLAG_PAN | SND_FLAG_VOLUME | SND_FLAG_PITCH | SND_FLAG_FILTER | SND_FLAG_TIMED);
    EXPECT_EQ(p.pan, -0.5f);
    EXPECT_EQ(p.volume, SndVolumeToMb(0.5f));
    EXPECT_EQ(p.pitch, 1.5f);
    EXPECT_EQ(p.distance, 120.0f);
    EXPECT_EQ(p.timeLimit, 3000u);
    EXPECT_EQ(p.position[2], 30.0f);
    const SndPlayParams & q = children[1]->params;
    EXPECT_EQ(q.flags & ~SndRecord::ENGINE_FLAGS, base | SND_FLAG_3D | SND_FLAG_DISTANCE | SND_FLAG_MOVABLE | SND_FLAG_VOLUME);
    EXPECT_EQ(q.volume, -10000);
    EXPECT_EQ(Params().flags, base);
}

TEST_F(SndScriptTest, LoopingIsRefusedUnderADetachedOwner) {
    struct Case {
        u32  owner;
        bool looping;
    };
    const Case cases[] = { { SND_FLAG_DETACHED, false }, { 0, true } };
    for (const Case & c : cases) {
        Forget();
        LoadCode(Asm().Call(LOOP, { 0 }).Call(PLAY, { 0 }).Op(END), c.owner);
        Run();
        ASSERT_EQ(Children().size(), 1u);
        EXPECT_EQ((Children()[0]->params.flags & SND_FLAG_LOOPING) != 0, c.looping) << c.owner;
    }
}

TEST_F(SndScriptTest, ModeFromThePanAndTheCategory) {
    // A panned child takes no 3-D flags from MODE3D.
    LoadCode(Asm().Call(PAN, { 0 }).Call(MODE3D, { 1 }).Call(MODE3D, { 7 }).Call(PLAY, { 0 }).Op(END));
    Run();
    ASSERT_EQ(Children().size(), 1u);
    EXPECT_EQ(Children()[0]->params.flags & (SND_FLAG_3D | SND_FLAG_DISTANCE), 0u);
}

TEST_F(SndScriptTest, EnvelopeKeysStartAtZeroAndIgnoreEarlierTimes) {
    LoadCode(Asm()
                 .Call(VOLKEY, { 100, -500 })
                 .Call(VOLKEY, { 50, -200 })      // earlier than the last key: ignored
                 .Call(VOLKEY, { 300, 0 })
                 .Call(PANKEY, { 0, 50 })
                 .Call(PITCHKEY, { 200, 150 })
                 .Call(WAIT, { 10 })
                 .Call(PLAY, { 0 })
                 .Op(END));
    EXPECT_EQ(Run(), 10u);
    const SndPlayParams & p = Params();
    ASSERT_EQ(p.volumeEnv.m_keys.Count(), 3u);
    EXPECT_EQ(p.volumeEnv.m_keys[0].value, -500);
    EXPECT_EQ(p.volumeEnv.m_keys[0].time, 0u);
    EXPECT_EQ(p.volumeEnv.m_keys[1].time, 100u);
    EXPECT_EQ(p.volumeEnv.m_keys[2].value, 0);
    ASSERT_EQ(p.panEnv.m_keys.Count(), 1u);
    EXPECT_EQ(p.panEnv.m_keys[0].value, 0.5f);
    ASSERT_EQ(p.pitchEnv.m_keys.Count(), 2u);
    EXPECT_EQ(p.pitchEnv.m_keys[1].value, 1.5f);
    const u32 envFlags = SND_FLAG_VOLUME | SND_FLAG_VOLUME_ENV | SND_FLAG_PAN | SND_FLAG_PAN_ENV | SND_FLAG_PITCH |
                         SND_FLAG_PITCH_ENV;
    EXPECT_EQ(p.flags & envFlags, envFlags);
    Run();
    // The child took the envelopes; the next one starts empty.
    ASSERT_EQ(Children().size(), 1u);
    EXPECT_EQ(Children()[0]->params.volumeEnv.m_keys.Count(), 3u);
    EXPECT_EQ(Params().volumeEnv.m_keys.Count(), 0u);
}

TEST_F(SndScriptTest, AVolumeKeyOutOfRangeStopsWithSilence) {
    LoadCode(Asm().Call(VOLKEY, { 0, 50 }).Call(PLAY, { 0 }));
    EXPECT_EQ(Run(), 0u);
    EXPECT_EQ(Pc(), -1);
    ASSERT_EQ(Params().volumeEnv.m_keys.Count(), 1u);
    EXPECT_EQ(Params().volumeEnv.m_keys[0].value, -10000);
    EXPECT_TRUE(Children().empty());
}

TEST_F(SndScriptTest, TheTwoHundredFiftySeventhKeyStopsTheScript) {
    // One key and one wait per run.
    LoadCode(Asm().Call(VOLKEY, { 0, -100 }).Call(WAIT, { 1 }).Jmp(0));
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(Run(), 1u) << i;
    EXPECT_EQ(Params().volumeEnv.m_keys.Count(), 256u);
    EXPECT_EQ(Run(), 0u);
    EXPECT_EQ(Pc(), -1);
    EXPECT_EQ(Params().volumeEnv.m_keys.Count(), 256u);
}

TEST_F(SndScriptTest, BusyWaitsForTheChildren) {
    LoadCode(Asm().Call(PLAY, { 0 }).Call(PLAY, { 1 }).Op(BUSY).PushI(9).PushI((i32)RESULT).Op(SETG).Op(END));
    EXPECT_EQ(Run(), 500u);
    EXPECT_EQ(Run(), 500u);
    std::vector<const SndRecord::Buffer *> children = Children();
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(SndScriptGetChildCountForTest(m_context), 2u);
    End(children[0]);
    EXPECT_EQ(Run(), 500u);
    EXPECT_EQ(SndScriptGetChildCountForTest(m_context), 1u);
    End(children[1]);
    SndSetVariable(RESULT, 0);
    EXPECT_EQ(Run(), 0u);
    EXPECT_EQ(SndGetVariable(RESULT), 9);
}

TEST_F(SndScriptTest, AStoppedScriptPollsWhileItsChildrenPlay) {
    LoadCode(Asm().Call(PLAY, { 0 }).Op(END));
    EXPECT_EQ(Run(), 100u);
    EXPECT_EQ(Run(), 100u);
    ASSERT_EQ(Children().size(), 1u);
    End(Children()[0]);
    EXPECT_EQ(Run(), 0u);
    EXPECT_EQ(SndScriptGetChildCountForTest(m_context), 0u);
    EXPECT_EQ(m_engine.device.LiveBuffers(), 0u);
}

TEST_F(SndScriptTest, ChildNamesOutsideTheFolderAreRefused) {
    struct Case {
        const wchar_t * name;
        const char *    played;     // null: refused
    };
    const Case cases[] = {
        { L"wind.wav", "wind.wav" },
        { L"..\\secret.wav", nullptr },
        { L"a\\..\\..\\b.wav", nullptr },
        { L"C:\\x.wav", nullptr },
        { L"\\x.wav", nullptr },
        { L"", nullptr },
    };
    m_engine.WriteSound(L"secret.wav", "secret.wav");
    for (const Case & c : cases) {
        Forget();
        std::vector<std::wstring> names = { c.name };
        std::string               code  = Asm().Call(PLAY, { 0 }).PushI(1).Op(END).code;
        Load(File(&names, &code));
        Run();
        std::vector<const SndRecord::Buffer *> children = Children();
        if (c.played) {
            ASSERT_EQ(children.size(), 1u) << c.name;
            EXPECT_EQ(children[0]->name, c.played);
        }
        else {
            EXPECT_TRUE(children.empty()) << c.name;
            EXPECT_EQ(Pc(), -1) << c.name;
        }
    }
}

TEST_F(SndScriptTest, AChildWithoutItsFileDoesNotStopTheScript) {
    // The common routine answers with a handle whose sound never plays.
    std::vector<std::wstring> names = { L"gone.wav" };
    std::string               code  = Asm().Call(PLAY, { 0 }).Call(WAIT, { 5 }).code;
    Load(File(&names, &code));
    EXPECT_EQ(Run(), 5u);
    EXPECT_TRUE(Children().empty());
}

TEST_F(SndScriptTest, MusicTakesItsLibraryValuesAndIsClosedWhenInactive) {
    // The music's file is missing, so the piece ends at the engine's update.
    std::vector<std::wstring> names = { L"a.wav", L"gone.wav" };
    std::string               code  = Asm().Call(MUSIC, { 10, 20, 30, 1 }).Call(WAIT, { 5 }).Op(END).code;
    Load(File(&names, &code));
    EXPECT_EQ(Run(), 5u);
    const TArray<SndCallForTest> & calls = SndMusicGetCallsForTest();
    const std::wstring             gone  = m_engine.Folder() + L"\\Sounds\\gone.wav";
    const std::wstring             b     = m_engine.Folder() + L"\\Sounds\\b.wav";
    ASSERT_EQ(calls.Count(), 2u);
    EXPECT_EQ(calls[0].kind, (u32)SND_CALL_MUSIC_LIB);
    EXPECT_EQ(calls[0].key, 30u);
    EXPECT_EQ(calls[0].value, 20u);
    EXPECT_EQ(calls[0].flags, 10u);
    EXPECT_EQ(calls[1].kind, (u32)SND_CALL_MUSIC);
    EXPECT_EQ(calls[1].path, gone);
    EXPECT_EQ(calls[1].flags & SND_FLAG_TYPE_MASK, (u32)SND_TYPE_MUSIC);
    // The music plays until the engine's update finds its file missing;
    // then the next run closes the inactive handle and ends.
    EXPECT_EQ(Run(), 100u);
    SndUpdate();
    EXPECT_EQ(Run(), 0u);
    // A bad name plays no music; after music a child plays as script music.
    SndMusicRecordStartForTest(true);
    LoadCode(Asm().Call(MUSIC, { 0, 0, 0, 7 }).Call(MUSIC, { 0, 0, 0, 0 }).Call(PLAY, { 1 }).Op(END));
    Run();
    ASSERT_EQ(SndMusicGetCallsForTest().Count(), 4u);
    EXPECT_EQ(SndMusicGetCallsForTest()[3].kind, (u32)SND_CALL_MUSIC);
    EXPECT_EQ(SndMusicGetCallsForTest()[3].path, b);
    EXPECT_EQ(SndMusicGetCallsForTest()[3].flags & SND_FLAG_SCRIPT_MUSIC, SND_FLAG_SCRIPT_MUSIC);
    EXPECT_TRUE(Children().empty());
}

TEST_F(SndScriptTest, CategoryCallbackAndMusicOperations) {
    static int s_calls;
    s_calls = 0;
    SndCallbackRegister([](void *) { ++s_calls; }, 0x77, nullptr);
    LoadCode(Asm().Call(CAT, { 0x1234 }).Call(CALL, { 0x77 }).Call(CALL, { 0x78 }).Op(MSTOP).Call(MFADE, { 100 })
                 .Call(ENV, { 2 }).Call(WAIT, { 1 }));
    EXPECT_EQ(Run(), 1u);
    EXPECT_EQ(s_calls, 1);
    EXPECT_EQ(Params().category, 0x1234u);
    EXPECT_EQ(Params().flags & (SND_FLAG_CATEGORY | SND_FLAG_TYPE_MASK), SND_FLAG_CATEGORY);
    EXPECT_EQ(SndScriptGetEnvironment(m_context), 2);
    EXPECT_TRUE(SndScriptTakeEnvironment(m_context));
    EXPECT_FALSE(SndScriptTakeEnvironment(m_context));
}

TEST_F(SndScriptTest, TypeScaleIsClampedToItsRange) {
    struct Case {
        i32 v;
        i32 fader;
    };
    const Case cases[] = { { 150, 0 }, { -20, -10000 }, { 50, SndVolumeToMb(0.5f) } };
    for (const Case & c : cases) {
        LoadCode(Asm().Call(TYPESCALE, { 0, c.v, SND_TYPE_UI }).Call(ROOMFADE, { 0, c.v }).Op(END));
        EXPECT_EQ(Run(), 0u);
        // The first update only starts the fader's clock.
        m_engine.Frames(2, 1000);
        EXPECT_EQ(SndGetFaderForTest(SND_TYPE_UI), c.fader) << c.v;
        EXPECT_EQ(SndRoomGetFaderForTest(), c.fader) << c.v;
    }
}

TEST_F(SndScriptTest, StopResetPositionAndVolumeReachTheChildren) {
    LoadCode(Asm().Call(MODE3D, { 2 }).Call(LOOP, { 0 }).Call(PLAY, { 0 }).Call(MODE3D, { 2 }).Call(LOOP, { 0 })
                 .Call(PLAY, { 1 }).PushI(4).StoreL(3).Call(WAIT, { 50 }).Op(END));
    EXPECT_EQ(Run(), 50u);
    Voices();
    std::vector<const SndRecord::Buffer *> children = Children();
    ASSERT_EQ(children.size(), 2u);
    const float to[3] = { 1.0f, 2.0f, 3.0f };
    SndScriptSetPosition(m_context, to);
    SndScriptSetVolume(m_context, 0.5f);
    EXPECT_EQ(Params().position[0], 1.0f);
    Voices();
    for (const SndRecord::Buffer * child : children) {
        EXPECT_EQ(child->position[2], 3.0f) << child->name;
        EXPECT_EQ(child->volume, SndGetTypeVolumeMb(SND_TYPE_EFFECT) + SndVolumeToMb(0.5f)) << child->name;
    }

    // Reset closes the children and starts again from the first instruction.
    SndScriptSetVar(m_context, 0x10, 3);
    SndScriptReset(m_context);
    EXPECT_EQ(Pc(), 0);
    EXPECT_EQ(SndScriptGetSpForTest(m_context), 0u);
    EXPECT_EQ(SndScriptGetChildCountForTest(m_context), 0u);
    EXPECT_EQ(m_engine.device.LiveBuffers(), 0u);
    Forget();
    EXPECT_EQ(Run(), 50u);
    Voices();
    EXPECT_EQ(Children().size(), 2u);

    // Stop ends every child and closes it.
    SndScriptStop(m_context, 0);
    EXPECT_EQ(m_engine.device.LiveBuffers(), 0u);
    EXPECT_EQ(SndScriptGetChildCountForTest(m_context), 0u);
    EXPECT_EQ(Pc(), -1);
    EXPECT_EQ(Run(), 0u);
}

TEST_F(SndScriptTest, AnArchiveScriptPlaysArchivePathsOnly) {
    // A plain name under an archive script is refused before any file is
    // looked for; an archive name is looked for in the archive.
    struct Case {
        const wchar_t * name;
        int             looked;
    };
    const Case cases[] = { { L"plain.wav", 0 }, { L"\xAF57\x0102", 1 } };
    for (const Case & c : cases) {
        CTestLogCapture           log;
        std::vector<std::wstring> names = { c.name };
        std::string               code  = Asm().Call(PLAY, { 0 }).Op(END).code;
        Load(File(&names, &code), L"\xAF56\x0102");
        Run();
        EXPECT_EQ(log.Count(L"not found"), c.looked) << c.looked;
        EXPECT_EQ(Pc(), -1);
    }
}
