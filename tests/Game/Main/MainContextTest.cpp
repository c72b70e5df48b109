// MainContextTest: tests of the main context's handlers driven turn by turn.
// Start, activation and focus, the sound options, quit.
#include "Engine/Event/EventTestDrive.h"
#include "../Net/Cli/GcScratchArchive.h"
#include "TestUtil.h"

#include "Base/Os/Win32/Nt/NtFile.h"
#include "Base/Os/Win32/Nt/NtForTest.h"
#include "Base/Os/Win32/OsFatal.h"
#include "Base/Rtl/File.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Str.h"
#include "Engine/Gr/GrDev.h"
#include "Engine/Gr/Window/Win32/GrWindow.h"
#include "Engine/Gr/Window/Win32/GrWindowForTest.h"
#include "Engine/Sound/Snd.h"
#include "Engine/Sound/SndForTest.h"
#include "Engine/Text/Text.h"
#include "Game/Main/Main.h"
#include "Game/Main/MainForTest.h"
#include "Game/Main/MainLogin.h"
#include "Game/Param/Param.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/Ui.h"

#include "Base/Os/Win32/Install/InstallInt.h"
#include "Game/Composite/Composite.h"
#include "Game/Const/Const.h"
#include "Game/Download/DnInt.h"
#include "Game/Download/DownloadForTest.h"
#include "Game/Net/Cli/NetGameClient.h"

#include <memory>
#include <vector>
#include <windows.h>

// Install data (the territory the start handler checks) goes to scratch keys
// of the current user, never to the machine's own.
static void UseScratchInstallData () {
    static bool done;
    if (done)
        return;
    done = true;
    HKEY machine = nullptr;
    HKEY user    = nullptr;
    RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\ValdrenTest\\MainContext\\Machine", 0, nullptr, 0, KEY_ALL_ACCESS,
                    nullptr, &machine, nullptr);
    RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\ValdrenTest\\MainContext\\User", 0, nullptr, 0, KEY_ALL_ACCESS,
                    nullptr, &user, nullptr);
    InHostSettings settings;
    InGetHostSettings(&settings);
    settings.machineRoot = machine;
    settings.userRoot    = user;
    settings.quiet       = true;
    InSetHostSettings(settings);
    MainSetInstallStrings();
}

// The start handler's start-up check meets a file client that announces this
// very build and has every start-up file at once, and shows no window.
static const DnExtern s_contextFileClient = {
    [](const u32 *, unsigned, unsigned) { return 1u; },
    [](unsigned) {},
    [](unsigned) { return (unsigned)FILECLI_STATE_DONE; },
    [](FcProgress * progress) {
        *progress = {};
        return (unsigned)FILECLI_STATE_DONE;
    },
    []() { return false; },
    [](u32) {},
    [](unsigned) {},
    []() { return (u32)GetTickCount(); },
};
static DnStartupExtern MainContextStartupCalls () {
    DnStartupExtern calls = {};
    calls.fcInitialize    = [](HArchive, HArchive, bool) {};
    calls.fcShutdown      = []() {};
    calls.fcGetBuild      = [](unsigned * build) {
        *build = ConstGetBuildNumber();
        return (unsigned)FILECLI_STATE_DONE;
    };
    calls.createUpdate  = [](bool) { return (DnDlg *)nullptr; };
    calls.createInstall = [](wchar_t *, unsigned) { return (DnDlg *)nullptr; };
    return calls;
}

class MainContextTest : public EventDriveTest {
protected:
    void SetUp () override {
        UseScratchInstallData();
        static const DnStartupExtern startup = MainContextStartupCalls();
        DnSetTestExtern(&s_contextFileClient);
        DnSetTestStartupExtern(&startup);
        // Installed: the check takes the normal path.
        NetGameClientSetInstallFlag(1);
        ParamParse(L"");
        PrefInitialize();
        // The game start reads the composite data file: the smallest whole
        // one, no race tables and the placeholder entry alone.
        m_archive = std::make_unique<CScratchArchive>(L"MainContext");
        CScratchArchive::Put(COMPOSITE_FILE_ID, std::string(5, '\0'));
    }

    void TearDown () override {
        EventDriveTest::TearDown();
        m_archive.reset();
        ParamParse(L"");
        DnSetTestStartupExtern(nullptr);
        DnSetTestExtern(nullptr);
    }

    // The start ends as a failed start-up download does: no device, no game,
    // the download's exit code, and no composite data file left behind.
    void ExpectStartEndsWithoutCompositeData () {
        MainSetExitCode(MAIN_EXIT_OK);
        CTestLogCapture capture;
        StartMain();
        EXPECT_TRUE(RunUntil(drive, [this] { return !drive.Alive(); }));
        EXPECT_FALSE(GrDeviceIsCreated());
        EXPECT_EQ(MainGetExitCode(), MAIN_EXIT_DOWNLOAD);
        bool errorLogged = false;
        bool gameStarted = false;
        for (const TestLogLine & line : capture.Lines()) {
            errorLogged |= line.first == LOG_ERROR && line.second.find(L"CompositeLoadData: Failed to") == 0;
            gameStarted |= line.second.find(L"Main: game started") != std::wstring::npos;
        }
        EXPECT_TRUE(errorLogged);
        EXPECT_FALSE(gameStarted);
        EXPECT_EQ(CScratchArchive::Get(COMPOSITE_FILE_ID, 0), "<none>");
        MainSetExitCode(MAIN_EXIT_OK);
    }

    std::unique_ptr<CScratchArchive> m_archive;

    // Starts the context with MainOnStart as its start handler would run,
    // handing it a block that carries a password.
    void StartMain () {
        LoginParams params = {};
        StrCopy(params.password, L"hunter2", arrsize(params.password));
        drive.Start(
            [] {
                MainOnStart(&CEventDrive::s_startInfo, CEventDrive::s_startPayload.data());
            },
            sizeof(params), &params);
    }

    // The context is paced on the machine clock by the frame cap it keeps
    // setting itself, and a scheduler call may only wait for the next frame:
    // call it on the real clock until the condition holds.
    static bool RunUntil (CEventDrive & drive, std::function<bool()> cond) {
        for (unsigned i = 0; i < 200 && !cond(); ++i) {
            Sleep(5);
            drive.now = TimeGetSystemMs();
            drive.Turn(0);
        }
        return cond();
    }

    void Post (unsigned id, u32 word) { EventQueueAppend(drive.context, id, &word, sizeof(word)); }
    void Post (unsigned id) { EventQueueAppend(drive.context, id, nullptr, 0); }
};

TEST_F(MainContextTest, StartRunsTheGameInactiveAtSixtyFrames) {
    u32 initsBefore = 0, shutdowns = 0;
    SndGetLifeCountsForTest(&initsBefore, &shutdowns);
    StartMain();
    ASSERT_TRUE(drive.Alive());
    EXPECT_TRUE(GrDeviceIsCreated());
    EXPECT_EQ(MainIsActive(), 0u);
    EXPECT_EQ(EventGetFrameRate(), 60u);
    u32 inits = 0;
    SndGetLifeCountsForTest(&inits, &shutdowns);
    EXPECT_EQ(inits, initsBefore + 1) << "start-up starts the sound engine once";

    // The block's password copy handed to the start handler is wiped.
    const LoginParams * sent = (const LoginParams *)(CEventDrive::s_startPayload.data() + sizeof(EventStartHeader));
    for (wchar_t unit : sent->password)
        ASSERT_EQ(unit, 0);
}

// The strings the string files keep enciphered are handed to the text
// system at start, which then refuses to put them into a coded text.
TEST_F(MainContextTest, StartHandsTheTextSystemTheEncipheredStrings) {
    StartMain();
    ASSERT_TRUE(drive.Alive());
    CTestLogCapture log;
    drive.InTurn([] {
        TextBuild(115);
        TextBuild(372);
        TextBuild(398);
        TextBuild(407);
    });
    for (const wchar_t * id : { L"(115)", L"(372)", L"(398)", L"(407)" })
        EXPECT_EQ(log.Count((std::wstring(L"Encoding encrypted string ") + id).c_str()), 1) << id;
}

TEST_F(MainContextTest, FocusSwitchesActivityAndTheFrameCap) {
    StartMain();
    unsigned inactive = EventGetFrameRate();

    Post(EVENT_FOCUS_GAINED);
    EXPECT_TRUE(RunUntil(drive, [] { return MainIsActive() == 1; }));
    unsigned active = EventGetFrameRate();
    EXPECT_EQ(active, UiApplyFrameRateLimit(0));
    EXPECT_NE(active, 60u);
    EXPECT_TRUE(SndIsAppActive());

    Post(EVENT_FOCUS_LOST);
    EXPECT_TRUE(RunUntil(drive, [] { return MainIsActive() == 0; }));
    EXPECT_EQ(EventGetFrameRate(), inactive);
    EXPECT_FALSE(SndIsAppActive());
}

TEST_F(MainContextTest, ActivationFollowsOnlyAWindowedDevice) {
    StartMain();
    ASSERT_EQ(GrDeviceGetMode(nullptr), (u32)GR_MODE_WINDOWED);
    Post(EVENT_ACTIVATE, 1);
    EXPECT_TRUE(RunUntil(drive, [] { return MainIsActive() == 1; }));
    Post(EVENT_ACTIVATE, 0);
    EXPECT_TRUE(RunUntil(drive, [] { return MainIsActive() == 0; }));

    // A device in another mode ignores activation, focus does not. (The
    // event engine keeps its own handle on the device until the context
    // ends, so the device outlives the UI here.)
    GrDeviceSetMode(nullptr, GR_MODE_HIDDEN);
    ASSERT_EQ(GrDeviceGetMode(nullptr), (u32)GR_MODE_HIDDEN);
    // An observer after the main handler shows when the activation was dispatched.
    static bool s_activationSeen;
    s_activationSeen        = false;
    CEventDrive::s_pollHook = [](EventContext *) {
        EventSetHandler(EVENT_ACTIVATE, [](const EventInfo *, const void *) { s_activationSeen = true; }, -1);
        CEventDrive::s_pollHook = nullptr;
    };
    Post(EVENT_ACTIVATE, 1);
    EXPECT_TRUE(RunUntil(drive, [] { return s_activationSeen; }));
    EXPECT_EQ(MainIsActive(), 0u);
    Post(EVENT_FOCUS_GAINED);
    EXPECT_TRUE(RunUntil(drive, [] { return MainIsActive() == 1; }));
}

// A start that cannot make its window ends the context and leaves the exit
// code of that failure for the process.
TEST_F(MainContextTest, DeviceThatCannotBeCreatedEndsTheRunWithItsExitCode) {
    MainSetExitCode(MAIN_EXIT_OK);
    GrWindowFailCreateForTest(true);
    StartMain();
    GrWindowFailCreateForTest(false);
    EXPECT_FALSE(GrDeviceIsCreated());
    EXPECT_TRUE(RunUntil(drive, [this] { return !drive.Alive(); }));
    EXPECT_EQ(MainGetExitCode(), MAIN_EXIT_DEVICE);
    MainSetExitCode(MAIN_EXIT_OK);
}

TEST_F(MainContextTest, AMissingCompositeDataFileEndsTheStartAsAFailedDownload) {
    ASSERT_TRUE(FileArchiveRemove(nullptr, COMPOSITE_FILE_ID));
    ExpectStartEndsWithoutCompositeData();
}

// A corrupt file is removed, so that the next start fetches it again.
TEST_F(MainContextTest, ACorruptCompositeDataFileIsRemovedAndEndsTheStartAsAFailedDownload) {
    CScratchArchive::Put(COMPOSITE_FILE_ID, std::string(1, '\1'));
    ExpectStartEndsWithoutCompositeData();
}

// A write the disk refused for lack of space before the game start (a
// start-up file the download could not store): no game start, the user is
// told why in a box, the log has the Error and the run ends with the code of
// that failure.
static int         s_fullDiskBoxes;
static std::string s_fullDiskBoxText;

static unsigned MainFullDiskHook (bool write, u64, u32) {
    return write ? ERROR_DISK_FULL : 0;
}

TEST_F(MainContextTest, FullDiskBeforeTheGameStartEndsTheRunWithItsExitCode) {
    FileClearWriteFailure();
    MainResetWriteFailureForTest();
    std::wstring path = TestScratchFolder(L"MainFullDisk") + L"\\full.bin";
    NtFileSetIssueHookForTest(MainFullDiskHook);
    HFile file = FileOpen(path.c_str(), FILE_OPEN_WRITE, nullptr);
    ASSERT_NE(file, nullptr);
    FileWrite(file, "data", 4);
    HandleClose(file);
    for (unsigned i = 0; i < 6000 && !FileGetWriteFailure(); ++i)
        Sleep(10);
    NtFileSetIssueHookForTest(nullptr);
    ASSERT_EQ(FileGetWriteFailure(), (unsigned)FILE_ERROR_DISK_FULL);

    s_fullDiskBoxes = 0;
    s_fullDiskBoxText.clear();
    OsMessageBoxProc previous = OsSetMessageBoxProc([](OsWindowHandle, const char * text, const char *, unsigned) {
        ++s_fullDiskBoxes;
        s_fullDiskBoxText = text;
        return 1;
    });
    MainSetExitCode(MAIN_EXIT_OK);
    CTestLogCapture capture;
    StartMain();
    EXPECT_TRUE(RunUntil(drive, [this] { return !drive.Alive(); }));
    OsSetMessageBoxProc(previous);
    EXPECT_FALSE(GrDeviceIsCreated());
    EXPECT_EQ(MainGetExitCode(), MAIN_EXIT_DISK);
    EXPECT_EQ(s_fullDiskBoxes, 1);
    EXPECT_NE(s_fullDiskBoxText.find("disk is full"), std::string::npos) << s_fullDiskBoxText;
    bool errorLogged = false;
    bool gameStarted = false;
    for (const TestLogLine & line : capture.Lines()) {
        // As every box is logged: its title, an empty line, then its text.
        errorLogged |= line.first == LOG_ERROR && line.second.find(L"\n\nThe disk is full") != std::wstring::npos;
        gameStarted |= line.second.find(L"Main: game started") != std::wstring::npos;
    }
    EXPECT_TRUE(errorLogged);
    EXPECT_FALSE(gameStarted);

    MainSetExitCode(MAIN_EXIT_OK);
    FileClearWriteFailure();
    MainResetWriteFailureForTest();
    TestRemoveTree(path.substr(0, path.find_last_of(L'\\')));
}

TEST_F(MainContextTest, QuitShutsTheGameDownAndEndsTheContext) {
    StartMain();
    u32 inits = 0, shutdowns = 0, later = 0;
    SndGetLifeCountsForTest(&inits, &shutdowns);
    drive.Quit();
    EXPECT_FALSE(GrDeviceIsCreated());
    SndGetLifeCountsForTest(&inits, &later);
    EXPECT_EQ(later, shutdowns + 1);
    EXPECT_TRUE(SndIsOff());
}

// The first option in the order nosound, mute, dsound, sndasio, sndwinmm,
// sndfastbuf, fmod decides; sndfastbuf keeps the device.
TEST(MainSound, FirstOptionInOrderChoosesTheDevice) {
    struct Case {
        const wchar_t * options;
        unsigned        device;
        u32             variable;   // 0: none set
    };
    const Case cases[] = {
        { L"", SND_DEVICE_DEFAULT, 0 },
        { L"-fmod -mute -nosound", SND_DEVICE_NONE, 0 },
        { L"-dsound -mute", SND_DEVICE_MUTE, 0 },
        { L"-sndasio -dsound", SND_DEVICE_DSOUND, 0 },
        { L"-sndwinmm -sndasio", SND_DEVICE_KIT, 0x30027BEA },
        { L"-sndfastbuf -sndwinmm", SND_DEVICE_KIT, 0x30311CD0 },
        { L"-sndfastbuf", SND_DEVICE_DEFAULT, 0x636FFF0F },
        { L"-fmod", SND_DEVICE_KIT, 0 },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(testing::Message() << c.options);
        SndShutdown();
        SndSetDevice(SND_DEVICE_DEFAULT);
        ParamParse(c.options);
        MainChooseSoundDevice();
        EXPECT_EQ(SndGetDevice(), c.device);
        for (u32 key : { 0x30027BEAu, 0x30311CD0u, 0x636FFF0Fu })
            EXPECT_EQ(SndGetVariable(key), key == c.variable ? 1 : 0) << std::hex << key;
    }
    ParamParse(L"");
}
