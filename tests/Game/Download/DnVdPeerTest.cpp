// DnVdPeerTest: the start-up download of Vd.exe under Wine against the tests' file servers, on both paths.
// Tests are named DownloadPeer* and skip without the peer (VD_FILE_PEER). Each runs its own copy of the
// program in a scratch folder; real time only bounds the waits.
#include "DnVdRun.h"

#include "Game/Main/Main.h"

#include <gtest/gtest.h>

namespace {

// A run ends long before this unless something hangs.
#define PEER_RUN_TIMEOUT_MS 90000

class DownloadPeer : public ::testing::Test {
protected:
    void SetUp () override {
        if (!m_peer.Open())
            GTEST_SKIP() << "no file-server peer (VD_FILE_PEER)";
        wchar_t self[MAX_PATH];
        GetModuleFileNameW(nullptr, self, MAX_PATH);
        m_testFolder = self;
        m_testFolder = m_testFolder.substr(0, m_testFolder.find_last_of(L'\\'));
        std::wstring built = m_testFolder.substr(0, m_testFolder.find_last_of(L'\\')) + L"\\Vd.exe";
        m_folder           = TestScratchFolder(L"DownloadPeer");
        ASSERT_TRUE(CopyFileW(built.c_str(), (m_folder + L"\\Vd.exe").c_str(), FALSE)) << "no Vd.exe";
        VdRunSetHostTable(m_peer.server0);
    }

    void TearDown () override {
        if (m_process.hProcess) {
            TerminateProcess(m_process.hProcess, 9);
            WaitForSingleObject(m_process.hProcess, PEER_RUN_TIMEOUT_MS);
            CloseHandle(m_process.hProcess);
            CloseHandle(m_process.hThread);
        }
        if (!m_folder.empty())
            TestRemoveTree(m_folder);
        m_peer.Close();
    }

    void Start (const wchar_t * options) {
        std::wstring exe     = m_folder + L"\\Vd.exe";
        std::wstring cmdLine = L"\"" + exe + L"\" -log " + options;
        STARTUPINFOW startup = {};
        startup.cb           = sizeof(startup);
        ASSERT_TRUE(CreateProcessW(exe.c_str(), cmdLine.data(), nullptr, nullptr, FALSE, 0, nullptr, m_folder.c_str(),
                                   &startup, &m_process))
            << "error " << GetLastError();
    }

    // Waits until the log shows the text or the program ends.
    bool WaitForLog (const char * text) {
        for (unsigned waited = 0; waited < PEER_RUN_TIMEOUT_MS; waited += 100) {
            if (Log().find(text) != std::string::npos)
                return true;
            if (WaitForSingleObject(m_process.hProcess, 100) == WAIT_OBJECT_0)
                return Log().find(text) != std::string::npos;
        }
        return false;
    }

    // The exit code. A window the program leaves up (the failure page, the
    // game window) is closed, as the user would.
    DWORD Finish () {
        for (unsigned waited = 0; waited < PEER_RUN_TIMEOUT_MS; waited += 200) {
            if (WaitForSingleObject(m_process.hProcess, 200) == WAIT_OBJECT_0)
                break;
            EnumWindows(
                [](HWND window, LPARAM param) -> BOOL {
                    DWORD pid = 0;
                    GetWindowThreadProcessId(window, &pid);
                    if (pid == (DWORD)param && IsWindowVisible(window))
                        PostMessageW(window, WM_CLOSE, 0, 0);
                    return TRUE;
                },
                (LPARAM)m_process.dwProcessId);
        }
        DWORD code = ~0u;
        GetExitCodeProcess(m_process.hProcess, &code);
        return code;
    }

    // The exit code of a program that ends by itself; nothing is closed for it.
    DWORD WaitForExit () {
        if (WaitForSingleObject(m_process.hProcess, PEER_RUN_TIMEOUT_MS) != WAIT_OBJECT_0)
            return ~0u;
        DWORD code = ~0u;
        GetExitCodeProcess(m_process.hProcess, &code);
        return code;
    }

    std::string Log () { return TestReadFile(m_folder + L"\\Vd.log"); }

    std::string PatchMarker () {
        std::string marker;
        for (unsigned waited = 0; waited < 20000 && marker.empty(); waited += 100) {
            Sleep(100);
            marker = TestReadFile(m_folder + L"\\patched.log");
        }
        // A second start would come right after the first.
        Sleep(1000);
        return TestReadFile(m_folder + L"\\patched.log");
    }

    std::string MarkerImage () { return TestReadFile(m_testFolder + L"\\VdTestPatchMarker.exe"); }

    static unsigned Lines (const std::string & text) {
        return (unsigned)std::count(text.begin(), text.end(), '\n');
    }

    VdRunPeer           m_peer;
    std::wstring        m_testFolder;
    std::wstring        m_folder;
    PROCESS_INFORMATION m_process = {};
};

TEST_F(DownloadPeer, HeadlessSameBuildStoresTheStartupFilesAndStartsTheGame) {
    m_peer.Serve(ConstGetBuildNumber());
    ASSERT_TRUE(VdRunPrepareFolder(m_folder, m_peer.port, false));
    Start(L"-nopatchui");
    EXPECT_TRUE(WaitForLog("Main: game started")) << Log();
    EXPECT_EQ(Finish(), (DWORD)MAIN_EXIT_OK);
    std::vector<u32> manifest = VdRunPeer::BaseIds({});
    EXPECT_EQ(VdRunStoredIds(m_folder, manifest), manifest);
    EXPECT_EQ(Log().find("Download failed"), std::string::npos) << Log();
}

TEST_F(DownloadPeer, HeadlessNewerBuildIsCheckedInstalledAndStartedOnce) {
    const unsigned    build = ConstGetBuildNumber() + 1;
    const std::string image = MarkerImage();
    ASSERT_FALSE(image.empty()) << "no VdTestPatchMarker.exe beside the tests";
    m_peer.Serve(build);
    m_peer.Put(build, image);
    ASSERT_TRUE(VdRunPrepareFolder(m_folder, m_peer.port, false));
    Start(L"-nopatchui");
    EXPECT_TRUE(WaitForLog("Executable patched, shutting down.")) << Log();
    EXPECT_EQ(Finish(), (DWORD)MAIN_EXIT_OK);
    EXPECT_EQ(Log().find("Main: game started"), std::string::npos) << Log();
    std::string marker = PatchMarker();
    EXPECT_EQ(Lines(marker), 1u) << marker;
    // The program's own file stays until the new copy puts itself in place.
    EXPECT_NE(GetFileAttributesW((m_folder + L"\\Vd.exe").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(DownloadPeer, HeadlessDamagedExecutableIsNeverStarted) {
    const unsigned build = ConstGetBuildNumber() + 1;
    // Arrives whole and passes its checksum, but is no executable.
    std::string image = MarkerImage();
    ASSERT_FALSE(image.empty());
    image[0] = 'X';
    m_peer.Serve(build);
    m_peer.Put(build, image);
    ASSERT_TRUE(VdRunPrepareFolder(m_folder, m_peer.port, false));
    Start(L"-nopatchui");
    EXPECT_TRUE(WaitForLog("Download failed, shutting down.")) << Log();
    EXPECT_EQ(Finish(), (DWORD)MAIN_EXIT_DOWNLOAD);
    EXPECT_NE(Log().find("fails its check"), std::string::npos) << Log();
    EXPECT_EQ(TestReadFile(m_folder + L"\\patched.log"), "");
    EXPECT_EQ(GetFileAttributesW((m_folder + L"\\Vd.tmp").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(DownloadPeer, SplashFetchesTheStartupFilesAndStartsTheGame) {
    m_peer.Serve(ConstGetBuildNumber());
    ASSERT_TRUE(VdRunPrepareFolder(m_folder, m_peer.port, true));
    Start(L"");
    EXPECT_TRUE(WaitForLog("Main: game started")) << Log();
    EXPECT_EQ(Finish(), (DWORD)MAIN_EXIT_OK);
    std::vector<u32> manifest = VdRunPeer::BaseIds({});
    EXPECT_EQ(VdRunStoredIds(m_folder, manifest), manifest);
}

TEST_F(DownloadPeer, SplashImageFetchesTheWholeTableAndEnds) {
    // Files only the table names: the image fetches them too.
    const std::vector<u32> extra = { 0x2300, 0x2301 };
    m_peer.Serve(ConstGetBuildNumber(), extra);
    ASSERT_TRUE(VdRunPrepareFolder(m_folder, m_peer.port, true));
    Start(L"-image");
    // The update window is left alone: closing it would end the check early.
    EXPECT_EQ(WaitForExit(), (DWORD)MAIN_EXIT_OK);
    std::string log = Log();
    EXPECT_EQ(log.find("Main: game started"), std::string::npos) << log;
    std::vector<u32> all = VdRunPeer::BaseIds(extra);
    EXPECT_EQ(VdRunStoredIds(m_folder, all), all) << log;
}

} // namespace
