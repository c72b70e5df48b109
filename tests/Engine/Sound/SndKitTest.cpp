// SndKitTest: the sound-kit device over the project's own kit, read through the kit's recording: its start-up
// settings, the primary driver's device, the info printed once, the sounds' modes and volumes, streams too
// long for the staging block, the automatic choice, a library missing or lacking an entry, and a sound that
// plays and ends under Wine's DirectSound.
#include "SndPlayCheck.h"
#include "Engine/Sound/Snd.h"
#include "Engine/Sound/SndDevice.h"
#include "Engine/Sound/SndForTest.h"
#include "Engine/Sound/SndInt.h"
#include "Engine/Sound/SndKit.h"

#include "Base/Os/Win32/ErrDump/EdReport.h"
#include "Base/Rtl/File.h"
#include "Base/Rtl/Handle.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class SndKitTest : public ::testing::Test {
protected:
    void SetUp () override {
        m_library = LoadLibraryW(SND_KIT_DLL);
        ASSERT_NE(m_library, nullptr) << "the kit's library beside the test program";
        m_setTest    = (SndKitSetTestFn)(void *)GetProcAddress(m_library, SND_KIT_SET_TEST);
        m_take       = (SndKitTakeRecordFn)(void *)GetProcAddress(m_library, SND_KIT_TAKE_RECORD);
        m_setDrivers = (SndKitSetTestDriversFn)(void *)GetProcAddress(m_library, SND_KIT_SET_TEST_DRIVERS);
        ASSERT_TRUE(m_setTest && m_take && m_setDrivers);
        m_setTest(SND_KIT_TEST_RECORD);
        m_window = CreateWindowW(L"STATIC", L"SndKitTest", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(m_window, nullptr);
        SndSetDirectSound(m_window);
        m_device = SndGetFModDevice();
    }
    void TearDown () override {
        SndShutdown();
        SndDecodeSetRawPcmForTest(false);
        SndSetDevice(SND_DEVICE_DEFAULT);
        for (HFile file : m_files)
            HandleCloseSafe(file);
        if (!m_folder.empty())
            TestRemoveTree(m_folder);
        m_device->Shutdown();
        SndKitSetLibraryForTest(nullptr);
        SndSetVariable(SND_VAR_WINMM, 0);
        SndSetVariable(SND_VAR_ASIO, 0);
        SndSetVariable(SND_VAR_FAST_BUFFER, 0);
        SndSetDirectSound(nullptr);
        if (m_window)
            DestroyWindow(m_window);
        if (m_setTest)
            m_setTest(0);
        if (m_library)
            FreeLibrary(m_library);
    }
    std::string Record () {
        std::vector<char> text(1 << 16);
        const unsigned    length = m_take(text.data(), (unsigned)text.size());
        EXPECT_LT(length, text.size()) << "the record fits";
        return text.data();
    }
    static unsigned Count (const std::string & text, const std::string & what) {
        unsigned n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    }
    // A file of that many bytes (played as 16-bit mono PCM), held open and
    // read through: the engine's open of it shares the content that arrived.
    std::wstring WriteSound (const wchar_t * name, unsigned bytes) {
        if (m_folder.empty())
            m_folder = TestScratchFolder(L"SndKitTest");
        std::wstring      path = m_folder + L"\\" + name;
        std::vector<char> data(bytes, 0x11);
        HFile             file = FileOpen(path.c_str(), FILE_OPEN_WRITE, nullptr);
        EXPECT_TRUE(file && FileWrite(file, data.data(), bytes));
        HandleCloseSafe(file);
        HFile        held  = FileOpen(path.c_str(), FILE_OPEN_READ, nullptr);
        unsigned     count = 0;
        const void * read  = held ? FileRead(held, &count) : nullptr;
        EXPECT_TRUE(read);
        if (read)
            FileReadRelease(held, read);
        m_files.push_back(held);
        return path;
    }
    static SndWaveFormat Mono () {
        SndWaveFormat f = { 1, 1, 22050, 44100, 2, 16, 0 };
        return f;
    }

    HMODULE                m_library    = nullptr;
    SndKitSetTestFn        m_setTest    = nullptr;
    SndKitTakeRecordFn     m_take       = nullptr;
    SndKitSetTestDriversFn m_setDrivers = nullptr;
    HWND                   m_window     = nullptr;
    CSndDevice *           m_device     = nullptr;
    std::wstring           m_folder;
    std::vector<HFile>     m_files;
};

} // namespace

TEST_F(SndKitTest, TheOutputAndMixingBufferFollowTheOptions) {
    struct Case {
        unsigned    caps;       // of driver 0
        int         quality;
        unsigned    variable;   // an option's sound variable, 0 none
        bool        starts;
        const char *output;     // the line SetOutput records, null none
        const char *buffer;
    };
    const Case cases[] = {
        { 0, 2, 0, true, nullptr, "SetDspBufferSize 1024 6\n" },
        { 0, 0, 0, true, nullptr, "SetDspBufferSize 1024 8\n" },
        { 0, 4, 0, true, nullptr, "SetDspBufferSize 1024 4\n" },
        { SND_KIT_CAPS_HARDWARE_EMULATED, 2, SND_VAR_FAST_BUFFER, true, nullptr, "SetDspBufferSize 1024 10\n" },
        { 0, 0, SND_VAR_FAST_BUFFER, true, nullptr, "SetDspBufferSize 1024 4\n" },
        { 0, 0, SND_VAR_WINMM, true, "SetOutput 7\n", "SetDspBufferSize 1024 10\n" },
        { 0, 2, SND_VAR_ASIO, false, "SetOutput 10\n", "SetDspBufferSize 1024 6\n" },
    };
    for (const Case & c : cases) {
        // One driver, as the test gives it: no driver is opened to ask.
        const SndKitTestDriver primary = { "Primary Sound Driver", c.caps, 100, 200000, SND_KIT_SPEAKER_STEREO };
        m_setDrivers(&primary, 1);
        m_setTest(SND_KIT_TEST_RECORD | SND_KIT_TEST_DRIVERS);
        SndSetSpeakerMode(c.quality);
        if (c.variable)
            SndSetVariable(c.variable, 1);
        CTestLogCapture log;
        EXPECT_EQ(m_device->Initialize(), c.starts) << c.buffer;
        const std::string record = Record();
        EXPECT_EQ(Count(record, "SetSoftwareChannels 128\n"), 1u) << record;
        EXPECT_EQ(Count(record, c.buffer), 1u) << record;
        EXPECT_EQ(Count(record, "SetOutput"), c.output ? 1u : 0u) << record;
        if (c.output) {
            EXPECT_EQ(Count(record, c.output), 1u) << record;
        }
        EXPECT_EQ(Count(record, "Init 128 0x0\n"), 1u) << record;
        EXPECT_EQ(log.Count(L"Unable to initialize FMod."), c.starts ? 0 : 1);
        m_device->Shutdown();
        if (c.variable)
            SndSetVariable(c.variable, 0);
    }
    SndSetSpeakerMode(2);
}

TEST_F(SndKitTest, TheDeviceBehindThePrimaryDriverGivesTheNameAndTheRoomLevel) {
    struct Case {
        std::vector<SndKitTestDriver> drivers;
        const char *                  name;
        int                           level;
    };
    const SndKitTestDriver primary = { "Primary Sound Driver", SND_KIT_CAPS_EAX4, 100, 200000, SND_KIT_SPEAKER_5POINT1 };
    const SndKitTestDriver other   = { "Other Card", 0, 100, 200000, SND_KIT_SPEAKER_STEREO };
    const SndKitTestDriver card    = { "Real Card", SND_KIT_CAPS_EAX4, 100, 200000, SND_KIT_SPEAKER_5POINT1 };
    const Case             cases[] = {
        { { primary, other, card }, "Real Card", 3 },                    // EAX 4 under the limit of 3
        { { other, card }, "Unknown Device", 0 },                        // no primary driver
        { { card, primary }, "Unknown Device", 0 },                      // only drivers after it match
    };
    m_setTest(SND_KIT_TEST_RECORD | SND_KIT_TEST_DRIVERS);
    for (const Case & c : cases) {
        m_setDrivers(c.drivers.data(), (int)c.drivers.size());
        ASSERT_TRUE(m_device->Initialize()) << c.name;
        EXPECT_STREQ(m_device->GetDeviceName(), c.name);
        EXPECT_STREQ(m_device->GetVendorName(), "Unknown Vendor");
        EXPECT_EQ(m_device->GetRoomEffectLevel(), c.level) << c.name;
        // Driver 0 sets the speaker layout.
        EXPECT_EQ(m_device->GetSpeakerLayout(), c.drivers[0].speakerMode == SND_KIT_SPEAKER_5POINT1 ? 3 : 0);
        m_device->Shutdown();
    }
}

TEST_F(SndKitTest, TheInfoIsPrintedOnce) {
    ASSERT_TRUE(m_device->Initialize());
    m_device->Shutdown();
    ASSERT_TRUE(m_device->Initialize());
    EdReport * report = EdReportAlloc();
    ASSERT_NE(report, nullptr);
    EdCopyExtraText(report);
    const std::string text(report->text, report->length);
    EdReportFree(report);
    EXPECT_EQ(Count(text, "DirectSound Device Info"), 1u) << text;
    EXPECT_EQ(Count(text, "EAX support  = None\r\n"), 1u) << text;
}

TEST_F(SndKitTest, WithoutAWindowOrWhenTheKitFailsNothingStarts) {
    struct Case {
        unsigned fail;
        bool     window;
    };
    const Case cases[] = { { 0, false }, { SND_KIT_TEST_FAIL_CREATE, true }, { SND_KIT_TEST_FAIL_CAPS, true },
                           { SND_KIT_TEST_FAIL_INIT, true } };
    for (const Case & c : cases) {
        m_setTest(SND_KIT_TEST_RECORD | c.fail);
        SndSetDirectSound(c.window ? m_window : nullptr);
        CTestLogCapture log;
        EXPECT_FALSE(m_device->Initialize()) << c.fail;
        EXPECT_EQ(log.Count(L"Unable to initialize FMod."), 1) << c.fail;
        // Whatever was made is released.
        const std::string record = Record();
        EXPECT_EQ(Count(record, "SystemCreate\n"), Count(record, "SystemRelease\n") + (c.fail == SND_KIT_TEST_FAIL_CREATE))
            << record;
    }
}

// A copy of the kit's library with one exported name altered in its export
// table lacks that entry; a path with no file is a missing library.
TEST_F(SndKitTest, AMissingLibraryOrEntryTakesTheFailurePath) {
    wchar_t kitPath[MAX_PATH];
    ASSERT_GT(GetModuleFileNameW(m_library, kitPath, MAX_PATH), 0u);
    const std::string  kit     = TestReadFile(kitPath);
    const std::wstring scratch = TestScratchFolder(L"SndKitLibrary");
    struct Case {
        const wchar_t * file;
        const char *    entry;     // the export renamed in the copy; null: no file at all
        const wchar_t * logged;
    };
    const Case cases[] = {
        { L"NoKit.dll", nullptr, L"Sound kit: the library is missing" },
        { L"KitNoCreate.dll", "SndKitSystemCreate", L"Sound kit: the library lacks SndKitSystemCreate" },
        { L"KitNoLoopCount.dll", "SndKitChannelSetLoopCount", L"Sound kit: the library lacks SndKitChannelSetLoopCount" },
        { L"KitNoUpdate.dll", "SndKitUpdate", L"Sound kit: the library lacks SndKitUpdate" },
    };
    for (const Case & c : cases) {
        const std::wstring path = scratch + L"\\" + c.file;
        if (c.entry) {
            // Every copy of the name with its ending zero (the export table's
            // and the symbols'), its last letter changed: the table keeps its
            // order, so only that name is lost.
            const std::string name(c.entry, strlen(c.entry) + 1);
            std::string       copy = kit;
            unsigned          renamed = 0;
            for (size_t at = copy.find(name); at != std::string::npos; at = copy.find(name, at + 1), ++renamed)
                copy[at + name.size() - 2] = '_';
            ASSERT_GT(renamed, 0u) << c.entry;
            FILE * file = _wfopen(path.c_str(), L"wb");
            ASSERT_NE(file, nullptr);
            ASSERT_EQ(fwrite(copy.data(), 1, copy.size(), file), copy.size());
            fclose(file);
        }
        SndKitSetLibraryForTest(path.c_str());
        Record();
        CTestLogCapture log;
        EXPECT_FALSE(m_device->Initialize()) << c.logged;
        std::vector<TestLogLine> lines = log.Lines();
        unsigned                 named = 0, failed = 0;
        for (const TestLogLine & line : lines) {
            named += line.first == LOG_ERROR && line.second.find(c.logged) != std::wstring::npos;
            failed += line.first == LOG_ERROR && line.second.find(L"Unable to initialize FMod.") != std::wstring::npos;
        }
        EXPECT_EQ(named, 1u) << c.logged;
        EXPECT_EQ(failed, 1u) << c.logged;
        // Nothing reached the kit beside the program, and the device makes nothing.
        EXPECT_EQ(Record(), "") << c.logged;
        std::vector<char> pcm(4410, 0);
        EXPECT_EQ(m_device->CreateSound(0, Mono(), 4410, pcm.data()), nullptr);
        m_device->Shutdown();
    }
    // The kit beside the program serves again.
    SndKitSetLibraryForTest(nullptr);
    EXPECT_TRUE(m_device->Initialize());
    m_device->Shutdown();
    SndKitSetLibraryForTest(nullptr);
    TestRemoveTree(scratch);
}

TEST_F(SndKitTest, SoundsTakeTheirModesAndStreamsFitTheStagingBlock) {
    ASSERT_TRUE(m_device->Initialize());
    struct Case {
        u32         flags;
        u32         bytes;
        bool        data;
        const char *mode;     // null: refused
    };
    const Case cases[] = {
        { 0, 4410, true, "CreateSound 0x1849 4410 1 22050 2" },
        { SND_FLAG_LOOPING, 4410, true, "CreateSound 0x184A 4410 1 22050 2" },
        { SND_FLAG_3D, 4410, true, "CreateSound 0x81851 4410 1 22050 2" },
        { SND_FLAG_3D | SND_FLAG_LOOPING, 4410, true, "CreateSound 0x81852 4410 1 22050 2" },
        { SND_FLAG_STREAMING, 1411200, false, "CreateSound 0x184A 1411200 1 22050 2" },
        { SND_FLAG_STREAMING, 1411202, false, nullptr },
        { SND_FLAG_STREAMING, 2000000, false, nullptr },
    };
    std::vector<char> pcm(4410, 0);
    for (const Case & c : cases) {
        Record();
        CTestLogCapture log;
        SndDevBuffer    buffer = m_device->CreateSound(c.flags, Mono(), c.bytes, c.data ? pcm.data() : nullptr);
        EXPECT_EQ(buffer != nullptr, c.mode != nullptr) << c.bytes;
        if (c.mode)
            EXPECT_EQ(Count(Record(), c.mode), 1u) << c.mode;
        else
            EXPECT_EQ(log.Count(L"longer than 1411200"), 1) << c.bytes;
        if (buffer)
            m_device->Release(buffer);
    }
}

TEST_F(SndKitTest, PlayAppliesTheRecordAndVolumesBelowSilenceActAsSilence) {
    ASSERT_TRUE(m_device->Initialize());
    m_device->Set3dParams(1.5f, 0.3f, 40.0f, 480.0f);
    std::vector<char> pcm(4410, 0);
    SndDevBuffer      buffer = m_device->CreateSound(SND_FLAG_3D | SND_FLAG_LOOPING, Mono(), 4410, pcm.data());
    ASSERT_NE(buffer, nullptr);
    SndDevBuffer copy = m_device->DuplicateSound(buffer);
    ASSERT_NE(copy, nullptr);
    SndPlayParams params = {};
    params.flags         = SND_FLAG_3D | SND_FLAG_LOOPING | SND_FLAG_DISTANCE | SND_FLAG_PITCH;
    params.curVolume     = 0;
    params.pitch         = 2.0f;
    params.distance      = 100.0f;
    params.position[0]   = 5.0f;
    Record();
    m_device->Play(params, Mono(), copy);
    const std::string record = Record();
    EXPECT_EQ(Count(record, "PlaySound 1\nChannelSetVolume 1\nChannelSetLoopCount -1\nChannelSetFrequency 44100\n"
                            "ChannelSet3dMinMaxDistance 30 4000\nChannelSet3dAttributes 5 0 0\nChannelSetPaused 0\n"),
              1u)
        << record;
    EXPECT_TRUE(m_device->IsPlaying(copy));
    for (i32 volume : { -12000, -10000 }) {
        m_device->SetVolume(copy, volume);
        EXPECT_EQ(Record(), "ChannelSetVolume 1e-05\n") << volume;
    }
    m_device->EndLoop(copy);
    EXPECT_EQ(Record(), "ChannelSetLoopCount 0\n");
    // The copy stops its channel; the sound goes with the last holder.
    m_device->Release(copy);
    EXPECT_EQ(Record(), "ChannelStop\n");
    m_device->Release(buffer);
    EXPECT_EQ(Record(), "SoundRelease\n");
}

TEST_F(SndKitTest, TheAutomaticChoiceStartsTheEngineOnTheKit) {
    SndShutdown();
    SndSetDevice(SND_DEVICE_DEFAULT);
    SndInitialize(1);
    EXPECT_EQ(SndGetCurrentDevice(), SndGetFModDevice());
    SndShutdown();
    // Without a window the kit cannot start: the engine runs silent.
    SndSetDirectSound(nullptr);
    SndInitialize(1);
    EXPECT_TRUE(SndIsOff());
    SndShutdown();
}

TEST_F(SndKitTest, ASoundPlaysThroughTheKitAndEnds) {
    ASSERT_TRUE(m_device->Initialize());
    // A quarter of a second of a quiet tone.
    std::vector<i16> pcm(5512);
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = (i16)((i / 25) % 2 ? 64 : -64);
    SndDevBuffer buffer = m_device->CreateSound(0, Mono(), (u32)(pcm.size() * 2), pcm.data());
    ASSERT_NE(buffer, nullptr);
    SndPlayParams params = {};
    m_device->Play(params, Mono(), buffer);
    u32  position = 0, furthest = 0;
    bool playing  = true;
    // Wine's mixer runs on its own thread at its own pace; a few seconds at most.
    const DWORD start = GetTickCount();
    while ((playing = m_device->IsPlaying(buffer)) && GetTickCount() - start < 10000) {
        if (m_device->GetPosition(buffer, &position) && position > furthest)
            furthest = position;
        SwitchToThread();
    }
    EXPECT_FALSE(playing) << "the sound ends";
    EXPECT_GT(furthest, 0u) << "its position advanced";
    m_device->Release(buffer);
}

// A file whose content has arrived plays on a kit channel from the SndPlay
// that asks for it: also when the same file plays in space, which is an entry
// of its own (the play benchmark once timed such first plays as cached ones).
TEST_F(SndKitTest, EverySoundSndPlayAcceptsPlaysOnAChannelFromTheCall) {
    SndShutdown();
    SndSetDevice(SND_DEVICE_KIT);
    SndDecodeSetRawPcmForTest(true);
    SndInitialize(1);
    ASSERT_EQ(SndGetCurrentDevice(), m_device);
    const std::wstring path = WriteSound(L"shot.wav", 44100);
    SndExpectEveryPlayStartsFromTheCall(path, m_folder);
}
