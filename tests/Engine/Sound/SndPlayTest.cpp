// SndPlayTest: sounds under the global cap and category limits, voices of looping positioned sounds, the end
// check, and the sound cache's entries, decodes, uniqueness, skipping and trimming, on the mute device.
#include "Engine/Sound/Snd.h"
#include "Engine/Sound/SndDevice.h"
#include "Engine/Sound/SndForTest.h"
#include "Engine/Sound/SndInt.h"
#include "Engine/Sound/SndScriptInt.h"

#include "Base/Rtl/File.h"
#include "SndScriptWriter.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

u32 s_playMs;
u32 PlayClock () {
    return s_playMs;
}

class SndPlayTest : public ::testing::Test {
protected:
    void SetUp () override {
        SndShutdown();
        SndResetSettings();
        SndSetMasterVolume(1.0f);
        SndLoadProfile(nullptr);
        m_oldClock = SndSetClockForTest(PlayClock);
        s_playMs = 5000;
        m_folder   = TestScratchFolder(L"SndPlayTest");
        SndSetDevice(SND_DEVICE_MUTE);
        // The files here are PCM, decoded at once: the decode thread's own
        // tests cover the decoding.
        SndDecodeSetRawPcmForTest(true);
        SndInitialize(1);
        ASSERT_FALSE(SndIsOff());
    }
    void TearDown () override {
        for (HSound sound : m_handles)
            HandleCloseSafe(sound);
        SndShutdown();
        SndDecodeSetRawPcmForTest(false);
        for (HFile file : m_files)
            HandleCloseSafe(file);
        SndResetSettings();
        SndSetDevice(SND_DEVICE_DEFAULT);
        SndSetVoiceRatioForTest(1.0f);
        SndCacheSetMemoryForTest(0);
        SndSetClockForTest(m_oldClock);
        TestRemoveTree(m_folder);
    }

    // A sound file of that many bytes (played as 16-bit mono PCM).
    std::wstring WriteSound (const wchar_t * name, unsigned bytes) {
        return WriteFile(name, std::string(bytes, 0x11));
    }
    std::wstring WriteFile (const wchar_t * name, const std::string & data) {
        std::wstring      path  = m_folder + L"\\" + name;
        const unsigned    bytes = (unsigned)data.size();
        HFile             file = FileOpen(path.c_str(), FILE_OPEN_WRITE, nullptr);
        EXPECT_TRUE(file && FileWrite(file, data.data(), bytes));
        HandleCloseSafe(file);
        // Held open and read through, the cache's open of the file shares
        // the content that has already arrived: no frame waits for the disk.
        HFile        held  = FileOpen(path.c_str(), FILE_OPEN_READ, nullptr);
        unsigned     count = 0;
        const void * read  = held ? FileRead(held, &count) : nullptr;
        EXPECT_TRUE(read);
        EXPECT_EQ(count, bytes);
        if (read)
            FileReadRelease(held, read);
        m_files.push_back(held);
        return path;
    }
    // The default category plays this many at once whatever the voice ratio.
    void SetDefaultLimit (i32 limit) {
        CSndCategory * c = SndCategoryGet(SND_CATEGORY_DEFAULT_ID);
        c->minSounds     = limit;
        c->maxSounds     = limit;
        c->limit         = limit;
    }
    HSound Keep (HSound sound) {
        m_handles.push_back(sound);
        return sound;
    }
    // A frame some time later, with the listener moved so that voices are given out again.
    void Frame (u32 ms, float listenerX = 0.0f) {
        s_playMs += ms;
        SndSetListener(Vec3(listenerX, 0.0f, 0.0f), Vec3(0.0f, 1.0f, 0.0f));
        SndUpdate();
    }

    SndClockProc        m_oldClock;
    std::wstring        m_folder;
    std::vector<HSound> m_handles;
    std::vector<HFile>  m_files;
};

} // namespace

TEST_F(SndPlayTest, TheCapRefusesTheUnimportantAndLetsTheImportantSteal) {
    SetDefaultLimit(1000);
    std::wstring path = WriteSound(L"a.wav", 44100);
    for (unsigned i = 0; i < 256; ++i)
        ASSERT_TRUE(SndIsPlaying(Keep(SndPlay(path.c_str(), SND_TYPE_BACKGROUND))));
    EXPECT_EQ(SndGetTypeInfo(0), 256u);

    HSound refused = Keep(SndPlay(path.c_str(), SND_TYPE_BACKGROUND));
    EXPECT_FALSE(SndIsPlaying(refused));
    EXPECT_EQ(SndGetTypeInfo(0), 256u);

    HSound dialog = Keep(SndPlay(path.c_str(), SND_TYPE_DIALOG));
    EXPECT_TRUE(SndIsPlaying(dialog));
    EXPECT_EQ(SndGetTypeInfo(0), 256u);
    unsigned alive = 0;
    for (unsigned i = 0; i < 256; ++i)
        alive += SndIsPlaying(m_handles[i]);
    EXPECT_EQ(alive, 255u);
    EXPECT_EQ(SndCategoryGet(SND_CATEGORY_DEFAULT_ID)->numPlaying, 256u);
}

TEST_F(SndPlayTest, TheCategoryLimitRefusesAndAnEndedSoundFreesItsPlace) {
    SetDefaultLimit(2);
    std::wstring path = WriteSound(L"short.wav", 4410);   // 100 ms
    HSound       a    = Keep(SndPlay(path.c_str(), SND_TYPE_EFFECT));
    HSound       b    = Keep(SndPlay(path.c_str(), SND_TYPE_EFFECT));
    HSound       c    = Keep(SndPlay(path.c_str(), SND_TYPE_EFFECT));
    EXPECT_TRUE(SndIsPlaying(a));
    EXPECT_TRUE(SndIsPlaying(b));
    EXPECT_FALSE(SndIsPlaying(c));

    // The end check destroys ended heads and tests one live sound a frame.
    for (int i = 0; i < 4; ++i)
        Frame(200);
    EXPECT_FALSE(SndIsPlaying(a));
    EXPECT_FALSE(SndIsPlaying(b));
    EXPECT_EQ(SndCategoryGet(SND_CATEGORY_DEFAULT_ID)->numPlaying, 0u);
    EXPECT_TRUE(SndIsPlaying(Keep(SndPlay(path.c_str(), SND_TYPE_EFFECT))));
}

TEST_F(SndPlayTest, TheNearestLoopsGetVoicesAndTheOrderTurnsWithTheListener) {
    SetDefaultLimit(3);
    std::wstring path = WriteSound(L"loop.wav", 4410);
    HSound       sounds[5];
    for (int i = 0; i < 5; ++i)
        sounds[i] = Keep(SndPlay3d(path.c_str(), SND_FLAG_LOOPING, Vec3(10.0f * (i + 1), 0.0f, 0.0f), 0.0f));
    Frame(500, 0.0f);
    const bool nearFirst[5] = { true, true, true, false, false };
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(SndIsPlaying(sounds[i]));
        EXPECT_EQ(SndHasVoiceForTest(sounds[i]), nearFirst[i]) << i;
    }
    Frame(500, 60.0f);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(SndHasVoiceForTest(sounds[i]), nearFirst[4 - i]) << i;
    EXPECT_EQ(SndGetTypeInfo(0), 3u);
    EXPECT_EQ(SndCategoryGet(SND_CATEGORY_DEFAULT_ID)->numPlaying, 0u);

    // Closing the handle of a looping sound ends it.
    HandleClose(sounds[0]);
    m_handles[0] = nullptr;
    Frame(500, 0.0f);
    EXPECT_EQ(SndGetTypeInfo(0), 3u);
}

TEST_F(SndPlayTest, AFireAndForgetSoundHasNoHandleAndPlays) {
    std::wstring path = WriteSound(L"ff.wav", 4410);
    EXPECT_EQ(SndPlay(path.c_str(), SND_FLAG_NO_HANDLE), nullptr);
    EXPECT_EQ(SndGetTypeInfo(0), 1u);
    // A plain sound plays on after its handle closes.
    HandleClose(SndPlay(path.c_str(), SND_TYPE_EFFECT));
    EXPECT_EQ(SndGetTypeInfo(0), 2u);
    EXPECT_ASSERTION(SndPlay(path.c_str(), SND_FLAG_NO_HANDLE | SND_FLAG_LOOPING), "(info.flags & SND_FLAG_LOOPING) == 0");
}

TEST_F(SndPlayTest, OneEntryPerBufferKindAndOneDecodeForRepeats) {
    std::wstring path = WriteSound(L"k.wav", 4410);
    u32          before = SndCacheDecodesStartedForTest();
    Keep(SndPlay(path.c_str(), SND_TYPE_EFFECT));
    Keep(SndPlay(path.c_str(), SND_TYPE_EFFECT));
    EXPECT_EQ(SndCacheEntryCountForTest(), 1u);
    EXPECT_EQ(SndCacheDecodesStartedForTest() - before, 1u);
    Keep(SndPlay3d(path.c_str(), SND_TYPE_EFFECT, Vec3(1.0f, 0.0f, 0.0f), 0.0f));
    Keep(SndPlay(path.c_str(), SND_TYPE_EFFECT | SND_FLAG_LOOPING));
    EXPECT_EQ(SndCacheEntryCountForTest(), 2u);
    EXPECT_EQ(SndCacheDecodesStartedForTest() - before, 2u);
    EXPECT_EQ(SndCacheGetBytesForTest(), 2u * 4410u);
}

TEST_F(SndPlayTest, AUniqueSoundWaitsForTheFilesLastSound) {
    std::wstring path  = WriteSound(L"u.wav", 4410);
    HSound       first = Keep(SndPlay(path.c_str(), SND_TYPE_EFFECT));
    HSound       again = Keep(SndPlay(path.c_str(), SND_TYPE_EFFECT | SND_FLAG_UNIQUE));
    EXPECT_TRUE(SndIsPlaying(first));
    EXPECT_FALSE(SndIsPlaying(again));
    SndStop(first, 0);
    EXPECT_TRUE(SndIsPlaying(Keep(SndPlay(path.c_str(), SND_TYPE_EFFECT | SND_FLAG_UNIQUE))));
}

TEST_F(SndPlayTest, ASilentTypeSkipsTheDecodeAndLaterRequestsFailAtOnce) {
    std::wstring path   = WriteSound(L"s.wav", 4410);
    u32          before = SndCacheDecodesStartedForTest();
    SndSetTypeVolume(SND_TYPE_BACKGROUND, 0.0f);
    EXPECT_FALSE(SndIsPlaying(Keep(SndPlay(path.c_str(), SND_TYPE_BACKGROUND))));
    EXPECT_EQ(SndCacheDecodesStartedForTest() - before, 0u);
    // Its data is gone: a further request fails at once instead of waiting as
    // a playing sound for a load that never comes.
    EXPECT_FALSE(SndIsPlaying(Keep(SndPlay(path.c_str(), SND_TYPE_BACKGROUND))));
    Frame(100);
    EXPECT_EQ(SndGetTypeInfo(0), 0u);

    std::wstring loop = WriteSound(L"sl.wav", 4410);
    EXPECT_TRUE(SndIsPlaying(Keep(SndPlay(loop.c_str(), SND_TYPE_BACKGROUND | SND_FLAG_LOOPING))));
    EXPECT_EQ(SndCacheDecodesStartedForTest() - before, 1u);
}

TEST_F(SndPlayTest, AMissingFileLogsOnceAndFails) {
    CTestLogCapture log;
    std::wstring    path = m_folder + L"\\missing.wav";
    EXPECT_FALSE(SndIsPlaying(Keep(SndPlay(path.c_str(), SND_TYPE_EFFECT))));
    EXPECT_FALSE(SndIsPlaying(Keep(SndPlay(path.c_str(), SND_TYPE_EFFECT))));
    Frame(100);
    EXPECT_EQ(log.Count(L"not found"), 1);
    EXPECT_EQ(SndGetTypeInfo(0), 0u);
}

TEST_F(SndPlayTest, TheTrimDropsTheOldestIdleEntriesAndSparesThoseWithSounds) {
    SndShutdown();
    SndCacheSetMemoryForTest(200);
    SndInitialize(1);
    ASSERT_EQ(SndCacheGetLimit(), 16u * 1024 * 1024);
    SetDefaultLimit(100);
    const unsigned mib = 1024 * 1024;
    // Twenty entries of 1 MiB; the first two keep a looping sound.
    for (unsigned i = 0; i < 20; ++i) {
        wchar_t name[32];
        swprintf(name, 32, L"t%02u.wav", i);
        std::wstring path  = WriteSound(name, mib);
        HSound       sound = SndPlay(path.c_str(), SND_TYPE_EFFECT | (i < 2 ? SND_FLAG_LOOPING : 0));
        ASSERT_TRUE(SndIsPlaying(sound)) << i;
        if (i < 2)
            Keep(sound);
        else
            SndStop(sound, 0);
    }
    EXPECT_EQ(SndCacheGetBytesForTest(), 20u * mib);
    SndUpdate();
    EXPECT_LT(SndCacheGetBytesForTest(), 16u * mib);
    EXPECT_EQ(SndCacheGetBytesForTest(), 15u * mib);
    EXPECT_TRUE(SndIsPlaying(m_handles[0]));
    EXPECT_TRUE(SndIsPlaying(m_handles[1]));
    // The oldest idle entries went: a request for the third file decodes again.
    u32          before = SndCacheDecodesStartedForTest();
    std::wstring third  = m_folder + L"\\t02.wav";
    Keep(SndPlay(third.c_str(), SND_TYPE_EFFECT));
    EXPECT_EQ(SndCacheDecodesStartedForTest() - before, 1u);
    std::wstring last = m_folder + L"\\t19.wav";
    Keep(SndPlay(last.c_str(), SND_TYPE_EFFECT));
    EXPECT_EQ(SndCacheDecodesStartedForTest() - before, 1u);
}

TEST_F(SndPlayTest, AScriptPlayingItselfStopsAtTheSchedulesCap) {
    // Each run plays the file itself again: within one frame the copies
    // multiply until the schedule is full, and every further one is refused.
    using namespace SndScriptWriter;
    std::vector<std::wstring> names = { L"self.sfx" };
    const std::string         code  = Asm().Call(PLAY, { 0 }).Call(WAIT, { 1000 }).Op(END).code;
    std::wstring              path  = WriteFile(L"self.sfx", File(&names, &code));
    HSound                    first = Keep(SndPlay(path.c_str(), SND_TYPE_EFFECT));
    EXPECT_TRUE(SndIsPlaying(first));
    EXPECT_EQ(SndGetTypeInfo(2), 1u);
    Frame(10);
    EXPECT_EQ(SndGetTypeInfo(2), (unsigned)SND_SCHEDULE_MAX);
    // Their next runs are a second away: the schedule holds, nothing more runs.
    Frame(10);
    EXPECT_EQ(SndGetTypeInfo(2), (unsigned)SND_SCHEDULE_MAX);
    SndStopAll(0);
    EXPECT_EQ(SndGetTypeInfo(2), 0u);
}
