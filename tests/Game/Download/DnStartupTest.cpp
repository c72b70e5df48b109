// DnStartupTest: the start-up check and the headless steps, driven through the module's seams over a real archive.
#include "DnStartupFake.h"

#include "Base/Os/Win32/Nt/NtForTest.h"
#include "Base/Os/Win32/OsDpi.h"
#include "Base/Os/Win32/OsPath.h"
#include "Base/Os/Win32/OsStr.h"
#include "Base/Rtl/Crc.h"
#include "Base/Rtl/Exe/ExeFile.h"
#include "Base/Rtl/File.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Path.h"
#include "Base/Rtl/Prop.h"
#include "TestUtil.h"
#include "Game/Download/DownloadForTest.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

// The test program itself is an executable for this machine: it stands in
// for a downloaded build.
std::string StartupOwnImage () {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    return TestReadFile(self);
}

std::wstring StartupExpectedTarget () {
    wchar_t folder[MAX_PATH];
    wchar_t target[MAX_PATH];
    InGetDefaultInstallFolder(arrsize(folder), folder);
    PathAddFilename(target, folder, ProductGetTag(), arrsize(target));
    PathSetExtension(target, target, L".exe", arrsize(target));
    return target;
}

class DnStartup : public ::testing::Test {
protected:
    void SetUp () override {
        DnStartupRegistryFolder();
        DnStartupFakeReset();
        DnGetArchivePath(m_archivePath, arrsize(m_archivePath));
        DeleteFileW(m_archivePath);
        ASSERT_TRUE(DnOpenArchives(true));
        m_context = PropContextCreate(PROP_FLAG_INTERACTIVE);
        PropContextSet(m_context);
    }

    void TearDown () override {
        PropContextSet(nullptr);
        // Closes the archives the fixture opened.
        DnStartupFakeRestore();
        PropContextDestroy(m_context);
        DeleteFileW(m_archivePath);
    }

    // Stores the image under the build's file id, as the file client does.
    void StoreProgram (unsigned build, const std::string & image) {
        PropContextSet(nullptr);
        unsigned error = 0;
        HFile    file  = FileOpenId(build, FILE_OPEN_WRITE, &error);
        ASSERT_NE(file, nullptr) << error;
        EXPECT_TRUE(FileWrite(file, image.data(), (unsigned)image.size()));
        HandleClose(file);
        PropContextSet(m_context);
    }

    void Receive (const std::string & image) {
        g_dnStartup.received      = true;
        g_dnStartup.receivedBytes = (unsigned)image.size();
        g_dnStartup.receivedCrc   = CrcUpdate(0, image.data(), (unsigned)image.size());
    }

    unsigned Steps (unsigned count) {
        unsigned step = 0;
        for (unsigned i = 0; i < count; ++i)
            step = DownloadStep();
        return step;
    }

    wchar_t       m_archivePath[MAX_PATH];
    PropContext * m_context = nullptr;
};

std::vector<u32> StartupManifest () {
    unsigned    count = 0;
    const u32 * ids   = ConstManifestGet(CONST_MANIFEST_STARTUP, &count);
    return std::vector<u32>(ids, ids + count);
}

//============================================================================
// Headless
//============================================================================
TEST_F(DnStartup, HeadlessSameBuildAsksForTheStartupFilesAtOnce) {
    struct Case {
        bool     image;
        unsigned flags;
    };
    for (const Case & c : { Case { false, 0x02u }, Case { true, 0x42u } }) {
        g_dnFake.requests.clear();
        g_dnFake.requestStates.clear();
        DownloadStart(c.image, 0);
        EXPECT_EQ(g_dnFake.modes.back(), 1u);
        EXPECT_EQ(DownloadStep(), (unsigned)DOWNLOAD_STEP_MANIFEST);
        EXPECT_EQ(g_dnStartup.programRequests, 0u);
        ASSERT_EQ(g_dnFake.requests.size(), 1u);
        EXPECT_EQ(g_dnFake.requests[0].baseIds, StartupManifest());
        EXPECT_EQ(g_dnFake.requests[0].flags, c.flags);
        EXPECT_EQ(DownloadStep(), (unsigned)DOWNLOAD_STEP_MANIFEST);
        g_dnFake.requestStates[g_dnFake.requests[0].sequence] = FILECLI_STATE_DONE;
        EXPECT_EQ(DownloadStep(), (unsigned)DOWNLOAD_STEP_DONE);
    }
}

TEST_F(DnStartup, HeadlessEndsOnAFailedConnectionOrRequest) {
    // No server at all: build 0 with the failure state.
    g_dnStartup.buildState = FILECLI_STATE_LOOKUP;
    g_dnStartup.build      = 0;
    DownloadStart(false, 0);
    EXPECT_EQ(Steps(3), (unsigned)DOWNLOAD_STEP_CONNECTING);
    g_dnStartup.buildState = FILECLI_STATE_CONNECT_FAILURE;
    EXPECT_EQ(DownloadStep(), (unsigned)DOWNLOAD_STEP_FAILED);
    EXPECT_TRUE(g_dnFake.requests.empty());

    // The start-up files fail after the build was known.
    g_dnStartup.buildState = FILECLI_STATE_DONE;
    g_dnStartup.build      = ConstGetBuildNumber();
    DownloadStart(false, 0);
    EXPECT_EQ(DownloadStep(), (unsigned)DOWNLOAD_STEP_MANIFEST);
    g_dnFake.requestStates[g_dnFake.requests.back().sequence] = FILECLI_STATE_CONNECT_FAILURE;
    EXPECT_EQ(DownloadStep(), (unsigned)DOWNLOAD_STEP_FAILED);
}

TEST_F(DnStartup, HeadlessNewerBuildIsCheckedBeforeItIsInstalled) {
    const std::string image = StartupOwnImage();
    std::string       other = image;
    other[other.size() / 2] ^= 0x5A;
    const unsigned build = ConstGetBuildNumber() + 1;

    enum Arrival { ARRIVED, NOT_IN_THIS_RUN, OTHER_BYTES, NOT_STORED };
    struct Case {
        Arrival  arrival;
        bool     image;
        unsigned step;
    };
    const Case cases[] = {
        { ARRIVED, false, DOWNLOAD_STEP_PATCHED },
        { ARRIVED, true, DOWNLOAD_STEP_PATCHED },
        { NOT_IN_THIS_RUN, false, DOWNLOAD_STEP_FAILED },
        { OTHER_BYTES, false, DOWNLOAD_STEP_FAILED },
        { NOT_STORED, false, DOWNLOAD_STEP_FAILED },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(c.arrival);
        g_dnStartup.patches.clear();
        g_dnStartup.received = false;
        g_dnStartup.build    = build;
        if (c.arrival != NOT_STORED)
            StoreProgram(build, image);
        if (c.arrival == ARRIVED)
            Receive(image);
        if (c.arrival == OTHER_BYTES)
            Receive(other);

        unsigned requests = g_dnStartup.programRequests;
        DownloadStart(c.image, 0);
        EXPECT_EQ(DownloadStep(), (unsigned)DOWNLOAD_STEP_EXECUTABLE);
        EXPECT_EQ(g_dnStartup.programRequests, requests + 1);
        EXPECT_EQ(DownloadStep(), (unsigned)DOWNLOAD_STEP_EXECUTABLE);
        g_dnFake.requestStates[g_dnFake.nextSequence - 1] = FILECLI_STATE_DONE;
        EXPECT_EQ(DownloadStep(), c.step);

        if (c.step == DOWNLOAD_STEP_PATCHED) {
            ASSERT_EQ(g_dnStartup.patches.size(), 1u);
            EXPECT_EQ(g_dnStartup.patches[0].first, StartupExpectedTarget());
            EXPECT_EQ(g_dnStartup.patches[0].second, image.size());
        }
        else {
            // Nothing unchecked is written or started.
            EXPECT_TRUE(g_dnStartup.patches.empty());
        }
    }
}

//============================================================================
// Splash
//============================================================================
TEST_F(DnStartup, SplashSameBuildFetchesTheStartupFilesAndMayStartTheGame) {
    struct Case {
        bool     image;
        unsigned flags;
        bool     result;
    };
    for (const Case & c : { Case { false, 0x02u, true }, Case { true, 0x42u, false } }) {
        g_dnFake.requests.clear();
        g_dnStartup.calls.clear();
        // The first request made gets this sequence.
        g_dnFake.requestStates[g_dnFake.nextSequence] = FILECLI_STATE_DONE;
        EXPECT_EQ(DownloadCheck(false, c.image, false, 0, false), c.result);
        EXPECT_EQ(g_dnStartup.programRequests, 0u);
        ASSERT_EQ(g_dnFake.requests.size(), 1u);
        EXPECT_EQ(g_dnFake.requests[0].baseIds, StartupManifest());
        EXPECT_EQ(g_dnFake.requests[0].flags, c.flags);
        ASSERT_FALSE(g_dnStartup.calls.empty());
        EXPECT_EQ(g_dnStartup.calls.front(), "updatewindow 0");
        EXPECT_EQ(g_dnStartup.calls.back(), "redraw 0");
        // The window outlives the check until the game has started.
        EXPECT_EQ(std::count(g_dnStartup.calls.begin(), g_dnStartup.calls.end(), "destroy 0"), 0);
        DownloadGameStarted();
        EXPECT_EQ(g_dnStartup.calls.back(), "destroy 0");
    }
}

TEST_F(DnStartup, SplashInstallModeFetchesTheExecutableEvenWhenUpToDate) {
    const std::string image = StartupOwnImage();
    const unsigned    build = ConstGetBuildNumber();
    StoreProgram(build, image);
    Receive(image);
    g_dnFake.requestStates[g_dnFake.nextSequence] = FILECLI_STATE_DONE;

    // Success ends the check: the installed program takes over.
    EXPECT_FALSE(DownloadCheck(true, false, false, 0, false));
    EXPECT_EQ(g_dnStartup.programRequests, 1u);
    EXPECT_TRUE(g_dnFake.requests.empty());
    EXPECT_TRUE(g_dnStartup.patches.empty());
    ASSERT_EQ(g_dnStartup.folderInstalls.size(), 1u);
    EXPECT_EQ(g_dnStartup.folderInstalls[0].first, StartupExpectedTarget());
    EXPECT_EQ(g_dnStartup.folderInstalls[0].second, image.size());
    EXPECT_EQ(g_dnStartup.calls.front(), "install 0");
}

TEST_F(DnStartup, SplashInstallFailureShowsItsPageAndWaitsForTheUser) {
    const std::string image = StartupOwnImage();
    StoreProgram(ConstGetBuildNumber(), image);
    Receive(image);
    g_dnFake.requestStates[g_dnFake.nextSequence] = FILECLI_STATE_DONE;
    g_dnStartup.installResult      = false;
    g_dnStartup.updatesBeforeClose = 6;

    EXPECT_FALSE(DownloadCheck(true, false, false, 0, false));
    EXPECT_EQ(g_dnStartup.folderInstalls.size(), 1u);
    auto error = std::find(g_dnStartup.calls.begin(), g_dnStartup.calls.end(), "installerror 0");
    ASSERT_NE(error, g_dnStartup.calls.end());
    // The failure stays on screen until the window is closed.
    EXPECT_NE(std::find(error, g_dnStartup.calls.end(), "update 4"), g_dnStartup.calls.end());
    EXPECT_EQ(g_dnStartup.calls.back(), "destroy 0");
}

TEST_F(DnStartup, SplashInstallModeNeverHandsOnAnUncheckedExecutable) {
    std::string image = StartupOwnImage();
    StoreProgram(ConstGetBuildNumber(), image);
    // The server's size and checksum are of other bytes.
    image[image.size() / 3] ^= 0x11;
    Receive(image);
    g_dnFake.requestStates[g_dnFake.nextSequence] = FILECLI_STATE_DONE;
    g_dnStartup.updatesBeforeClose                = 4;

    EXPECT_FALSE(DownloadCheck(true, false, false, 0, false));
    EXPECT_TRUE(g_dnStartup.folderInstalls.empty());
    EXPECT_TRUE(g_dnStartup.patches.empty());
    EXPECT_NE(std::find(g_dnStartup.calls.begin(), g_dnStartup.calls.end(), "installerror 0"), g_dnStartup.calls.end());
}

TEST_F(DnStartup, SplashInstallModeNeedsAdministratorRights) {
    g_dnStartup.administrator = false;
    EXPECT_FALSE(DownloadCheck(true, false, false, 0, false));
    EXPECT_EQ(g_dnStartup.programRequests, 0u);
    EXPECT_TRUE(g_dnFake.requests.empty());
    EXPECT_TRUE(g_dnStartup.calls.empty());
}

TEST_F(DnStartup, SplashFailurePageStaysUntilTheWindowIsClosed) {
    g_dnStartup.buildState         = FILECLI_STATE_CONNECT_FAILURE;
    g_dnStartup.build              = 0;
    g_dnStartup.updatesBeforeClose = 5;
    EXPECT_FALSE(DownloadCheck(false, false, false, 0, false));
    EXPECT_TRUE(g_dnFake.requests.empty());
    EXPECT_EQ(std::count(g_dnStartup.calls.begin(), g_dnStartup.calls.end(), "update 4"), 5);
    EXPECT_EQ(g_dnStartup.calls.back(), "destroy 0");
    // The program ends with the download failure's code.
    EXPECT_TRUE(DownloadCheckFailed());

    // A user who closes the window while it connects has seen no failure.
    g_dnStartup.calls.clear();
    g_dnStartup.buildState         = FILECLI_STATE_KNOWN;
    g_dnStartup.updatesBeforeClose = 3;
    EXPECT_FALSE(DownloadCheck(false, false, false, 0, false));
    EXPECT_FALSE(DownloadCheckFailed());
}

// The update window's bar, as the tracker gives it to the real window on
// each update: the file client's figures move along a script of eight files.
struct StartupBarScript {
    std::vector<u32> bars;
    unsigned         frames = 0;
};
StartupBarScript g_startupBar;

bool StartupBarUpdate (DnDlg *, unsigned state, const FcProgress & progress) {
    u32 signature, percent, bar, phase, bytes, rate, files;
    DnTrackPoll(state, progress, &signature, &percent, &bar, &phase, &bytes, &rate, &files);
    g_startupBar.bars.push_back(bar);
    g_dnFake.nowMs += 100;
    if (g_dnFake.requests.empty())
        return true;
    // After the request: one more file received and stored each frame.
    const u32  total = 8;
    u32        done  = g_startupBar.frames < total ? g_startupBar.frames : total;
    FcProgress & p   = g_dnFake.progress;
    p                = {};
    p.totalFileCount = total;
    p.downloadIndex  = done;
    p.bloatIndex     = done;
    p.totalBytes     = done * 20000;
    if (++g_startupBar.frames > total)
        g_dnFake.requestStates[g_dnFake.requests[0].sequence] = FILECLI_STATE_DONE;
    return true;
}

// The request counts its eight missing files at once, as the file client
// does when it has its table and a server.
unsigned StartupBarRequest (const u32 * baseIds, unsigned count, unsigned flags) {
    unsigned sequence                 = DnFakeRequestProc(baseIds, count, flags);
    g_dnFake.progress                 = {};
    g_dnFake.progress.totalFileCount  = 8;
    return sequence;
}

TEST_F(DnStartup, SplashBarFillsByTheFilesDoneAndIsFullOnlyAtTheEnd) {
    g_startupBar = {};
    // The build is known and nothing is asked for yet: no file is counted.
    g_dnFake.progress = {};
    DnStartupExtern calls = g_dnStartupFakeExtern;
    calls.update          = StartupBarUpdate;
    DnSetTestStartupExtern(&calls);
    // Kept past the test: the fixture's tear-down still calls through it.
    static DnExtern ext;
    ext         = g_dnFakeExtern;
    ext.request = StartupBarRequest;
    DnSetTestExtern(&ext);
    EXPECT_TRUE(DownloadCheck(false, false, false, 0, false));
    DownloadGameStarted();

    const std::vector<u32> & bars = g_startupBar.bars;
    ASSERT_GT(bars.size(), 10u);
    // Empty while nothing is done: the frames before the request and the one after it.
    EXPECT_EQ(bars[0], 0u);
    size_t firstDone = bars.size() - g_startupBar.frames;
    for (size_t i = 0; i <= firstDone; ++i)
        EXPECT_EQ(bars[i], 0u) << "frame " << i;
    // Then it moves with the files, never back, and is full once all are stored.
    bool between = false;
    for (size_t i = 1; i < bars.size(); ++i) {
        EXPECT_GE(bars[i], bars[i - 1]) << "frame " << i;
        between |= bars[i] > 0 && bars[i] < DOWNLOAD_BAR_FULL;
    }
    EXPECT_TRUE(between);
    EXPECT_EQ(bars.back(), (u32)DOWNLOAD_BAR_FULL);
}

// Files stored while the tracker collects the archive's changes are on the
// medium when either path reports the start-up files done.
TEST_F(DnStartup, StoredFilesAreCommittedBeforeTheGameMayStart) {
    for (bool headless : { false, true }) {
        SCOPED_TRACE(headless ? "headless" : "splash");
        ExeFileArchive * store = FileArchiveGetStore(DnGetArchive());
        ASSERT_NE(store, nullptr);
        DnSetAutoCommit(0);
        const char      data[] = "a start-up file as the file client stores it";
        ExeFileStream * opened = nullptr;
        ASSERT_TRUE(ExeFileWrite(store, headless ? 0x5101 : 0x5100, 0, data, sizeof(data), 0, &opened));
        ExeFileClose(store, headless ? 0x5101 : 0x5100, 0, &opened);
        ASSERT_FALSE(ExeFileArchiveIsCommitted(store));

        g_dnFake.requestStates[g_dnFake.nextSequence] = FILECLI_STATE_DONE;
        if (headless) {
            DownloadStart(false, 0);
            EXPECT_EQ(DownloadStep(), (unsigned)DOWNLOAD_STEP_MANIFEST);
            EXPECT_EQ(DownloadStep(), (unsigned)DOWNLOAD_STEP_DONE);
        }
        else {
            EXPECT_TRUE(DownloadCheck(false, false, false, 0, false));
            DownloadGameStarted();
        }
        EXPECT_TRUE(ExeFileArchiveIsCommitted(store));
    }
}

TEST_F(DnStartup, SplashUpdateWindowIsSmallOnASmallScreen) {
    // At the test display's 96 dots per inch the scale is 1.
    ASSERT_EQ(OsGetDpiScale(), 1.0f);
    struct Case {
        int  width, height;
        bool small;
    };
    const Case cases[] = {
        { 1280, 800, false }, { 1920, 1080, false }, { 1279, 800, true }, { 1280, 799, true }, { 1024, 768, true },
    };
    for (const Case & c : cases) {
        g_dnStartup.calls.clear();
        g_dnStartup.screenWidth  = c.width;
        g_dnStartup.screenHeight = c.height;
        g_dnFake.requestStates[g_dnFake.nextSequence] = FILECLI_STATE_DONE;
        EXPECT_TRUE(DownloadCheck(false, false, false, 0, false));
        ASSERT_FALSE(g_dnStartup.calls.empty());
        EXPECT_EQ(g_dnStartup.calls.front(), c.small ? "updatewindow 1" : "updatewindow 0") << c.width << "x" << c.height;
        DownloadGameStarted();
    }
}

//============================================================================
// Archive set-up
//============================================================================
TEST_F(DnStartup, ArchiveOpensAloneWithoutASnapshot) {
    wchar_t snapshot[MAX_PATH];
    PathGetProgramFile(snapshot, L".snapshot", arrsize(snapshot));
    ASSERT_FALSE(OsFileExists(snapshot));
    EXPECT_NE(DnGetArchive(), nullptr);
    EXPECT_EQ(DnGetSnapshot(), nullptr);
    EXPECT_TRUE(g_dnStartup.errors.empty());
}

TEST_F(DnStartup, ArchiveThatStaysLockedIsReportedAfterTenAttempts) {
    // The fixture's archive goes; another holder keeps the file locked.
    PropContextSet(nullptr);
    DnCloseArchives();
    HANDLE holder = CreateFileW(m_archivePath, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, 0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);

    struct Case {
        bool     administrator;
        unsigned sleeps;
        unsigned errors;
    };
    for (const Case & c : { Case { true, 9, 1 }, Case { false, 0, 0 } }) {
        g_dnStartup.sleeps.clear();
        g_dnStartup.errors.clear();
        g_dnStartup.administrator = c.administrator;
        EXPECT_FALSE(DnOpenArchives(true));
        // Every open request counts, also one that opened nothing.
        DnCloseArchives();
        EXPECT_EQ(g_dnStartup.sleeps, std::vector<unsigned>(c.sleeps, 500u));
        ASSERT_EQ(g_dnStartup.errors.size(), c.errors);
        if (c.errors) {
            char path[MAX_PATH];
            OsStrToNarrow(path, m_archivePath, sizeof(path));
            EXPECT_EQ(g_dnStartup.errors[0].rfind("Unable To Open Archive File", 0), 0u) << g_dnStartup.errors[0];
            EXPECT_NE(g_dnStartup.errors[0].find(path), std::string::npos) << g_dnStartup.errors[0];
        }
    }
    CloseHandle(holder);
    DeleteFileW(m_archivePath);
    // The fixture's tear-down closes one more.
    ASSERT_TRUE(DnOpenArchives(true));
    PropContextSet(m_context);
}

// A disk with no room for a new archive is told as the full disk it is, at
// once: waiting frees no space, and the file's access is not at fault.
TEST_F(DnStartup, ArchiveThatFindsNoRoomIsReportedAsTheDiskFull) {
    PropContextSet(nullptr);
    DnCloseArchives();
    DeleteFileW(m_archivePath);
    FileClearWriteFailure();
    g_dnStartup.sleeps.clear();
    g_dnStartup.errors.clear();
    g_dnStartup.administrator = true;
    NtFileSetIssueHookForTest([](bool write, u64, u32) -> unsigned { return write ? ERROR_DISK_FULL : 0; });
    EXPECT_FALSE(DnOpenArchives(true));
    NtFileSetIssueHookForTest(nullptr);
    DnCloseArchives();
    EXPECT_TRUE(g_dnStartup.sleeps.empty());
    ASSERT_EQ(g_dnStartup.errors.size(), 1u);
    EXPECT_EQ(g_dnStartup.errors[0].rfind("Disk Full\n\n", 0), 0u) << g_dnStartup.errors[0];
    EXPECT_EQ(g_dnStartup.errors[0].find("accessible and writeable"), std::string::npos) << g_dnStartup.errors[0];
    EXPECT_EQ(FileGetWriteFailure(), (unsigned)FILE_ERROR_DISK_FULL);
    FileClearWriteFailure();
    DeleteFileW(m_archivePath);
    // The fixture's tear-down closes one more.
    ASSERT_TRUE(DnOpenArchives(true));
    PropContextSet(m_context);
}

TEST_F(DnStartup, RepairDrivesTheRepairWindow) {
    DnRepairProgress(0, 8);
    DnRepairProgress(2, 8);
    DnRepairProgress(8, 8);
    // A scan that needs no repair shows nothing.
    DnRepairProgress(5, 5);
    const std::vector<std::string> expected = {
        "repair 0", "bar 0",    "redraw 0", "pump 0", "bar 1024", "redraw 0",
        "pump 0",   "bar 4096", "redraw 0", "pump 0", "destroy 0",
    };
    EXPECT_EQ(g_dnStartup.calls, expected);
}

} // namespace
