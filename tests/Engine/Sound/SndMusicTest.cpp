// SndMusicTest: music pieces from files and from the tests' own music library, played on a recording device frame by frame.
#include "Engine/Sound/Artistry/Artistry.h"
#include "Engine/Sound/Artistry/StandIn/ArStandIn.h"
#include "Engine/Sound/Snd.h"
#include "Engine/Sound/SndDevNull.h"
#include "Engine/Sound/SndForTest.h"
#include "Engine/Sound/SndInt.h"
#include "Engine/Sound/SndScriptInt.h"
#include "Mp3/Mp3FrameWriter.h"
#include "SndScriptWriter.h"

#include "Base/Rtl/File.h"
#include "Base/Rtl/Handle.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string.h>
#include <string>
#include <vector>

namespace {

//============================================================================
// The recording device: what each buffer was played with, its volumes and
// whether it still plays (the test ends it).
//============================================================================
struct MusBuffer {
    std::vector<u8>  data;
    int              refs    = 1;
    bool             playing = false;
    int              plays   = 0;
    i32              volume  = 0;
    std::vector<i32> volumes;
};

class MusDevice : public CSndNullDevice {
public:
    std::vector<MusBuffer *> buffers;
    std::vector<MusBuffer *> played;

    ~MusDevice () {
        for (MusBuffer * b : buffers)
            delete b;
    }
    void AddRef (SndDevBuffer buffer) override { ++((MusBuffer *)buffer)->refs; }
    SndDevBuffer CreateSound (u32, const SndWaveFormat &, u32 bytes, const void * data) override {
        MusBuffer * b = new MusBuffer;
        b->data.assign(bytes, 0);
        if (data)
            memcpy(b->data.data(), data, bytes);
        buffers.push_back(b);
        return b;
    }
    void Release (SndDevBuffer buffer) override { --((MusBuffer *)buffer)->refs; }
    bool GetPosition (SndDevBuffer, u32 * position) override {
        *position = 0;
        return true;
    }
    bool Lock (SndDevBuffer buffer, u32 offset, u32 bytes, void ** p1, u32 * b1, void ** p2, u32 * b2) override {
        MusBuffer * b    = (MusBuffer *)buffer;
        u32         size = (u32)b->data.size();
        u32         n    = bytes < size - offset ? bytes : size - offset;
        *p1              = b->data.data() + offset;
        *b1              = n;
        if (p2) {
            *p2 = n < bytes ? b->data.data() : nullptr;
            *b2 = bytes - n;
        }
        return true;
    }
    void Play (const SndPlayParams & params, const SndWaveFormat &, SndDevBuffer buffer) override {
        MusBuffer * b = (MusBuffer *)buffer;
        b->playing    = true;
        ++b->plays;
        b->volume = params.curVolume;
        played.push_back(b);
    }
    bool IsPlaying (SndDevBuffer buffer) override { return ((MusBuffer *)buffer)->playing; }
    void SetVolume (SndDevBuffer buffer, i32 volume) override {
        MusBuffer * b = (MusBuffer *)buffer;
        b->volume     = volume;
        b->volumes.push_back(volume);
    }
};

u32 s_musClockMs;
u32 MusClock () {
    return s_musClockMs;
}

// The folder of the test program, where its own music library lies.
std::wstring MusProgramFolder () {
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder = path;
    return folder.substr(0, folder.find_last_of(L"\\/"));
}

// The library's registry value, set for one test and removed after it.
void MusSetRegistryFolder (const wchar_t * folder) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\" ARTISTRY_REG_KEY, 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return;
    RegSetValueExW(key, ARTISTRY_REG_VALUE, 0, REG_SZ, (const BYTE *)folder,
                   (DWORD)((wcslen(folder) + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
}

void MusClearRegistry () {
    RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\" ARTISTRY_REG_KEY);
}

// The tests' own library, held open for its test switch.
struct MusStandIn {
    MusStandIn () {
        std::wstring path = MusProgramFolder() + L"\\" ARTISTRY_FILE_NAME;
        module            = LoadLibraryW(path.c_str());
        EXPECT_NE(nullptr, module) << "the tests' music library beside the test program";
        if (module) {
            setTest    = (ArStandInSetTestFn)(void *)GetProcAddress(module, AR_STANDIN_SET_TEST);
            takeRecord = (ArStandInTakeRecordFn)(void *)GetProcAddress(module, AR_STANDIN_TAKE_RECORD);
        }
    }
    ~MusStandIn () {
        if (setTest)
            setTest(0, 0, 0);
        if (module)
            FreeLibrary(module);
    }
    std::string Take () {
        char text[4096];
        takeRecord(text, sizeof(text));
        return text;
    }
    HMODULE               module     = nullptr;
    ArStandInSetTestFn    setTest    = nullptr;
    ArStandInTakeRecordFn takeRecord = nullptr;
};

class SndMusicTest : public ::testing::Test {
protected:
    void SetUp () override {
        SndShutdown();
        MusClearRegistry();
        s_musClockMs = 100000;
        m_oldClock   = SndSetClockForTest(MusClock);
        SndDecodeSetManualForTest(true);
        SndDecodeSetDeviceForTest(&m_device);
        SndSetMasterVolume(1.0f);
        SndSetTypeVolume(SND_TYPE_MUSIC, 1.0f);
        SndSetDevice(SND_DEVICE_MUTE);
        SndInitialize(1);
        m_params = {};
    }
    void TearDown () override {
        for (HMusic & h : m_handles)
            h = HandleCloseSafe(h);
        SndShutdown();
        for (HFile & f : m_files)
            f = HandleCloseSafe(f);
        MusClearRegistry();
        SndSetDevice(SND_DEVICE_DEFAULT);
        SndDecodeSetDeviceForTest(nullptr);
        SndDecodeSetManualForTest(false);
        SndSetClockForTest(m_oldClock);
        SndSetTypeVolume(SND_TYPE_MUSIC, 0.8f);
    }
    HMusic Play (const std::wstring & name, u32 flags = SND_TYPE_MUSIC | SND_FLAG_SCRIPT_MUSIC) {
        SndPlayParams params = m_params;
        params.flags         = flags;
        HMusic handle        = SndMusicPlay(name.c_str(), params);
        m_handles.push_back(handle);
        return handle;
    }
    // Frames of ms each: the decode thread's pass, then the engine's update.
    void Frames (unsigned count, u32 ms = 20) {
        for (unsigned i = 0; i < count; ++i) {
            s_musClockMs += ms;
            SndDecodeRunPassForTest();
            SndUpdate();
        }
    }
    // Frames until the piece plays; false when it never does.
    bool UntilPlaying (HMusic music, unsigned limit = 50) {
        for (unsigned i = 0; i < limit; ++i) {
            if (SndMusicStateForTest(music) == 2)
                return true;
            Frames(1);
        }
        return false;
    }
    // A music file of identical frames, written where the test works. Held
    // open and read through, the music's open of it shares the content that
    // has already arrived: no frame waits for the disk.
    std::wstring WriteMusic (const wchar_t * name, int frames) {
        std::vector<uint8_t> file;
        for (int i = 0; i < frames; ++i) {
            std::vector<uint8_t> frame = Mp3WriteFrame(Mp3TestFrame());
            file.insert(file.end(), frame.begin(), frame.end());
        }
        return WriteFile(name, file);
    }
    std::wstring WriteFile (const wchar_t * name, const std::vector<uint8_t> & file) {
        HFile out = FileOpen(name, FILE_OPEN_WRITE, nullptr);
        EXPECT_TRUE(out && FileWrite(out, file.data(), (unsigned)file.size()));
        HandleCloseSafe(out);
        HFile        held  = FileOpen(name, FILE_OPEN_READ, nullptr);
        unsigned     count = 0;
        const void * read  = held ? FileRead(held, &count) : nullptr;
        EXPECT_EQ(file.size(), count);
        if (read)
            FileReadRelease(held, read);
        m_files.push_back(held);
        return name;
    }
    MusBuffer * BufferOf (HMusic music) { return (MusBuffer *)SndMusicGetBufferForTest(music); }

    MusDevice           m_device;
    SndClockProc        m_oldClock = nullptr;
    SndPlayParams       m_params;
    std::vector<HMusic> m_handles;
    std::vector<HFile>  m_files;
};

//============================================================================
// Pieces from files
//============================================================================
TEST_F(SndMusicTest, ThreeRequestsInOneFramePlayOnlyTheThirdWhileTheFirstFades) {
    std::wstring a = WriteMusic(L"mus_a.mp3", 40);
    HMusic       first = Play(a);
    ASSERT_TRUE(UntilPlaying(first));
    MusBuffer * firstBuffer = BufferOf(first);
    ASSERT_NE(nullptr, firstBuffer);
    EXPECT_EQ(1u, m_device.played.size());

    HMusic second = Play(a);
    HMusic third  = Play(a);
    // The first piece stops at once and hands its buffer to a fade.
    EXPECT_EQ(3, SndMusicStateForTest(first));
    EXPECT_EQ(0, SndMusicStateForTest(second));
    EXPECT_EQ(3u, SndMusicCountForTest());
    ASSERT_TRUE(UntilPlaying(third));
    EXPECT_FALSE(SndMusicIsActive(first));
    EXPECT_FALSE(SndMusicIsActive(second));
    EXPECT_TRUE(SndMusicIsCurrentForTest(third));
    EXPECT_EQ(1u, SndMusicCountForTest());
    ASSERT_EQ(2u, m_device.played.size());
    EXPECT_EQ(BufferOf(third), m_device.played[1]);
    // The new piece began while the old one's fade was still under way.
    ASSERT_FALSE(firstBuffer->volumes.empty());
    EXPECT_GT(firstBuffer->volumes.back(), SND_MIN_VOLUME);
    EXPECT_GT(firstBuffer->refs, 0);
    // The fade ends within its second and lets the buffer go.
    Frames(60);
    EXPECT_EQ(SND_MIN_VOLUME, firstBuffer->volumes.back());
    EXPECT_EQ(0, firstBuffer->refs);
}

TEST_F(SndMusicTest, APieceThatKeepsItsPlaceIsNotInterrupted) {
    std::wstring a    = WriteMusic(L"mus_keep.mp3", 40);
    HMusic       kept = Play(a, SND_TYPE_MUSIC | SND_FLAG_SCRIPT_MUSIC | 0x8000u);
    ASSERT_TRUE(UntilPlaying(kept));
    HMusic next = Play(a);
    Frames(30);
    EXPECT_EQ(2, SndMusicStateForTest(kept));
    EXPECT_TRUE(SndMusicIsCurrentForTest(kept));
    EXPECT_EQ(0, SndMusicStateForTest(next));
    EXPECT_EQ(1u, m_device.played.size());
    // Once it has played out the request starts; nothing faded.
    MusBuffer * keptBuffer = BufferOf(kept);
    keptBuffer->playing    = false;
    ASSERT_TRUE(UntilPlaying(next));
    EXPECT_FALSE(SndMusicIsActive(kept));
    EXPECT_EQ(2u, m_device.played.size());
    for (i32 volume : keptBuffer->volumes)
        EXPECT_EQ(0, volume);
}

TEST_F(SndMusicTest, FadeOutAllFadesAtMostThreeAndAHalfSeconds) {
    std::wstring a       = WriteMusic(L"mus_fade.mp3", 40);
    // The current piece keeps its place, so the request only waits.
    HMusic current = Play(a, SND_TYPE_MUSIC | SND_FLAG_SCRIPT_MUSIC | 0x8000u);
    ASSERT_TRUE(UntilPlaying(current));
    MusBuffer * buffer = BufferOf(current);
    i32         level  = buffer->volume;
    HMusic      queued = Play(a);
    EXPECT_TRUE(SndMusicIsActive(queued));
    SndMusicFadeOutAll(10000);
    EXPECT_FALSE(SndMusicIsActive(queued));
    EXPECT_EQ(3500u, SndMusicGetFadeForTest(current));
    // Half way the fade is at half the scale: 2,000 x log10(0.5) below the level.
    s_musClockMs += 1750;
    SndDecodeRunPassForTest();
    EXPECT_EQ(level - 602, buffer->volumes.back());
    s_musClockMs += 1750;
    SndDecodeRunPassForTest();
    EXPECT_EQ(SND_MIN_VOLUME, buffer->volumes.back());
}

TEST_F(SndMusicTest, TheVolumeEnvelopeRunsInStepsOfFiftyMilliseconds) {
    std::wstring a = WriteMusic(L"mus_env.mp3", 40);
    m_params.volumeEnv.m_keys.Add({ -2000, 0 });
    m_params.volumeEnv.m_keys.Add({ 0, 1000 });
    HMusic music = Play(a, SND_TYPE_MUSIC | SND_FLAG_SCRIPT_MUSIC | SND_FLAG_VOLUME_ENV);
    ASSERT_TRUE(UntilPlaying(music));
    MusBuffer * buffer = BufferOf(music);
    for (int i = 0; i < 10; ++i) {
        s_musClockMs += 50;
        SndUpdate();
    }
    EXPECT_EQ(-1000, buffer->volume);
    for (int i = 0; i < 10; ++i) {
        s_musClockMs += 50;
        SndUpdate();
    }
    EXPECT_EQ(0, buffer->volume);
    size_t sent = buffer->volumes.size();
    // The envelope has ended: no more levels are sent.
    Frames(5, 50);
    EXPECT_EQ(sent, buffer->volumes.size());
}

TEST_F(SndMusicTest, StopAllFadesTheCurrentPieceInsteadOfCuttingIt) {
    std::wstring a     = WriteMusic(L"mus_stopall.mp3", 40);
    HMusic       music = Play(a);
    ASSERT_TRUE(UntilPlaying(music));
    MusBuffer * buffer = BufferOf(music);
    SndStopAll(0);
    EXPECT_FALSE(SndMusicIsActive(music));
    EXPECT_EQ(0u, SndMusicCountForTest());
    // The buffer lives on in its fade over the piece's own second.
    ASSERT_GT(buffer->refs, 0);
    s_musClockMs += 500;
    SndDecodeRunPassForTest();
    EXPECT_EQ(-602, buffer->volumes.back());
    s_musClockMs += 500;
    SndDecodeRunPassForTest();
    EXPECT_EQ(SND_MIN_VOLUME, buffer->volumes.back());
}

TEST_F(SndMusicTest, AFileWithoutMusicEndsThePieceSilently) {
    std::vector<std::wstring> names  = { L"a.wav" };
    std::string               code   = "\x0a";
    std::string               script = SndScriptWriter::File(&names, &code);
    std::string               other  = SndScriptWriter::File(&names, &code, 7);
    struct Case {
        const wchar_t *      name;
        std::vector<uint8_t> data;
        bool                 plays;
    } cases[] = {
        { L"mus_empty.mp3", {}, false },
        { L"mus_script.mp3", std::vector<uint8_t>(script.begin(), script.end()), false },
        // A chunk file of another type is no script: it goes to the decoder,
        // which finds no frame in it.
        { L"mus_chunks.mp3", std::vector<uint8_t>(other.begin(), other.end()), false },
    };
    for (const Case & c : cases) {
        HMusic music = Play(WriteFile(c.name, c.data));
        Frames(20);
        EXPECT_FALSE(SndMusicIsActive(music)) << c.name;
        EXPECT_EQ(0u, SndMusicCountForTest()) << c.name;
    }
    EXPECT_TRUE(m_device.played.empty());
}

TEST_F(SndMusicTest, AMissingFileLogsAndEndsThePiece) {
    CTestLogCapture log;
    HMusic          music = Play(L"no_such_music.mp3");
    EXPECT_TRUE(SndMusicIsActive(music));
    Frames(1);
    EXPECT_FALSE(SndMusicIsActive(music));
    EXPECT_EQ(1, log.Count(L"Music 'no_such_music.mp3' failed to open ("));
    EXPECT_TRUE(m_device.played.empty());
}

TEST_F(SndMusicTest, TheNullDeviceGivesHandlesWithoutMusic) {
    SndShutdown();
    ASSERT_TRUE(SndIsOff());
    HMusic music = Play(L"mus_any.mp3");
    EXPECT_NE(nullptr, music);
    EXPECT_FALSE(SndMusicIsActive(music));
    EXPECT_EQ(0u, SndMusicCountForTest());
}

TEST_F(SndMusicTest, ScriptVolumeAndTypeVolumeReachThePiece) {
    std::wstring a     = WriteMusic(L"mus_vol.mp3", 40);
    HMusic       music = Play(a);
    ASSERT_TRUE(UntilPlaying(music));
    MusBuffer * buffer = BufferOf(music);
    EXPECT_EQ(0, buffer->volume);
    SndMusicSetVolume(music, 0.5f);
    EXPECT_EQ(-602, buffer->volume);
    SndSetTypeVolume(SND_TYPE_MUSIC, 0.5f);
    EXPECT_EQ(-1204, buffer->volume);
    // Closing the handle stops the piece, which fades from its level.
    HandleClose(music);
    m_handles.clear();
    EXPECT_EQ(1u, SndMusicCountForTest());
    Frames(80);
    EXPECT_EQ(0u, SndMusicCountForTest());
    EXPECT_EQ(SND_MIN_VOLUME, buffer->volumes.back());
}

//============================================================================
// The outside music library
//============================================================================
TEST_F(SndMusicTest, LibraryStateFollowsTheRegistry) {
    std::wstring    folder      = MusProgramFolder();
    std::wstring    folderSlash = folder + L"\\";
    struct Case {
        const wchar_t * value;
        unsigned        state;
        const wchar_t * logged;
    } cases[] = {
        { nullptr, 0, nullptr },
        { L"C:\\windows", 1, L"did not load" },
        // A folder the current folder would complete is refused.
        { L"tests", 1, L"is not a full path" },
        { L".\\", 1, L"is not a full path" },
        { folder.c_str(), 2, nullptr },
        { folderSlash.c_str(), 2, nullptr },
    };
    for (const Case & c : cases) {
        CTestLogCapture log;
        MusClearRegistry();
        if (c.value)
            MusSetRegistryFolder(c.value);
        SndMusicLibInit();
        EXPECT_EQ(c.state, SndMusicLibGetState()) << (c.value ? c.value : L"(none)");
        EXPECT_EQ(c.state, SndKeyValueNodeLink());
        if (c.logged) {
            EXPECT_EQ(1, log.Count(c.logged)) << c.value;
        }
        SndMusicLibShutdown();
    }
}

TEST_F(SndMusicTest, ABrokenLibraryIsDestroyedAndMusicPlaysFromFiles) {
    MusStandIn standIn;
    ASSERT_NE(nullptr, standIn.setTest);
    standIn.setTest(AR_STANDIN_RECORD | AR_STANDIN_FAIL_INITIALIZE, 0, 0);
    MusSetRegistryFolder(MusProgramFolder().c_str());
    SndMusicLibInit();
    EXPECT_EQ(1u, SndMusicLibGetState());
    EXPECT_EQ("ArtistryInitialize\nArtistryDestroy\n", standIn.Take());
    // A piece that may use the library plays its file instead.
    std::wstring a     = WriteMusic(L"mus_broken.mp3", 40);
    HMusic       music = Play(a, SND_TYPE_MUSIC);
    EXPECT_TRUE(UntilPlaying(music));
    EXPECT_EQ("", standIn.Take());
}

TEST_F(SndMusicTest, TheLibraryStreamsItsToneWithTheSelection) {
    MusStandIn standIn;
    ASSERT_NE(nullptr, standIn.setTest);
    standIn.setTest(AR_STANDIN_RECORD, -300, 0);
    MusSetRegistryFolder(MusProgramFolder().c_str());
    SndMusicLibInit();
    ASSERT_EQ(2u, SndMusicLibGetState());
    SndSetMusicState(5, 77);
    SndSetMusicVariable(6);
    SndMusicSetLibValues(7, 8, 9);
    const i32 * words = SndMusicGetLibSelectionForTest();
    EXPECT_EQ(1, words[0]);
    EXPECT_EQ(9, words[5]);
    standIn.Take();

    HMusic music = Play(L"unused.mp3", SND_TYPE_MUSIC);
    ASSERT_TRUE(UntilPlaying(music));
    EXPECT_EQ(3u, SndMusicLibGetState());
    std::string record = standIn.Take();
    EXPECT_EQ(0u, record.find("ArtistryStart 1 5 6 7 8 9\nArtistryGetVolume\nArtistryGetFormat\nArtistryGetData "))
        << record;
    // The library's level is the piece's own: -300 at full type volume.
    MusBuffer * buffer = BufferOf(music);
    EXPECT_EQ(-300, buffer->volume);
    // Four seconds of the tone in the ring: 441 Hz, 16-bit stereo.
    ASSERT_EQ(4u * AR_STANDIN_RATE * 4, buffer->data.size());
    const i16 * pcm = (const i16 *)buffer->data.data();
    EXPECT_EQ(0, pcm[0]);
    EXPECT_EQ(pcm[2], pcm[3]);
    EXPECT_NEAR(AR_STANDIN_AMPLITUDE * 0.125333, pcm[2], 1.0);
    EXPECT_EQ(pcm[2], pcm[2 * (AR_STANDIN_PERIOD + 1)]);

    // Stopping the piece ends the stream once its task is gone.
    SndMusicStopCurrent();
    Frames(20);
    EXPECT_EQ(2u, SndMusicLibGetState());
    EXPECT_NE(std::string::npos, standIn.Take().find("ArtistryStop\n"));
}

TEST_F(SndMusicTest, TheLibraryIsHeldToItsRequestAndItsRange) {
    MusStandIn standIn;
    ASSERT_NE(nullptr, standIn.setTest);
    MusSetRegistryFolder(MusProgramFolder().c_str());
    SndMusicLibInit();
    ASSERT_EQ(2u, SndMusicLibGetState());
    const i32 selection[ARTISTRY_SELECTION_WORDS] = { 1, 0, 0, 0, 0, 0 };
    CTestLogCapture log;

    // More bytes claimed than asked are not taken.
    standIn.setTest(AR_STANDIN_OVERDELIVER, 0, 0);
    void * context = SndMusicLibStart(selection);
    ASSERT_NE(nullptr, context);
    std::vector<u8> dest(4096 + 64, 0xAB);
    EXPECT_EQ(4096u, SndMusicLibRead(context, dest.data(), 4096));
    EXPECT_EQ(1, log.Count(L"Music library: 4160 bytes delivered for 4096 asked"));

    struct Case {
        int volume;
        i32 expected;
        int logged;
    } cases[] = {
        { -300, -300, 0 }, { 0, 0, 0 }, { 500, 0, 1 }, { -10000, -10000, 0 }, { -20000, -10000, 1 },
    };
    for (const Case & c : cases) {
        standIn.setTest(0, c.volume, 0);
        int before = log.Count(L"is out of range");
        EXPECT_EQ(c.expected, SndMusicLibGetVolume(context)) << c.volume;
        EXPECT_EQ(c.logged, log.Count(L"is out of range") - before) << c.volume;
    }

    // A stopped stream's context is answered by nothing.
    SndMusicLibStop(context);
    EXPECT_EQ(0u, SndMusicLibRead(context, dest.data(), 4096));
    EXPECT_EQ(0, SndMusicLibGetVolume(context));
    SndWaveFormat format{};
    EXPECT_FALSE(SndMusicLibGetFormat(context, &format));
    // The next stream has a context of its own.
    void * next = SndMusicLibStart(selection);
    EXPECT_NE(context, next);
    EXPECT_TRUE(SndMusicLibGetFormat(next, &format));
    EXPECT_EQ(2, format.channels);
    EXPECT_EQ((u32)AR_STANDIN_RATE, format.samplesPerSec);
    SndMusicLibStop(next);
}

} // namespace
