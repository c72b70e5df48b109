// MainRunTest: tests of the real executable under Wine.
// Start-up and shutdown order as its log shows them, the exit option, and an end by closing its window.
#include "TestUtil.h"
#include "../Download/DnVdRun.h"

#include "Game/Main/Main.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <windows.h>

// A run ends long before this unless something hangs.
#define RUN_TIMEOUT_MS 60000

class MainRunTest : public ::testing::Test {
protected:
    void SetUp () override {
        // The program keeps its log and archive beside itself, so each test
        // runs its own copy in a scratch folder.
        wchar_t self[MAX_PATH];
        GetModuleFileNameW(nullptr, self, MAX_PATH);
        std::wstring built = self;
        built              = built.substr(0, built.find_last_of(L'\\'));
        built              = built.substr(0, built.find_last_of(L'\\')) + L"\\Vd.exe";
        m_folder           = TestScratchFolder(L"MainRun");
        m_exe              = m_folder + L"\\Vd.exe";
        ASSERT_TRUE(CopyFileW(built.c_str(), m_exe.c_str(), FALSE)) << "no Vd.exe beside the tests";
        m_hasFileServer = m_fileServer.Open();
    }

    // The game starts only after the start-up download: the file servers
    // announce this very build and serve the start-up files; a snapshot
    // beside the program keeps it out of install mode.
    bool ServeStartup () {
        if (!m_hasFileServer)
            return false;
        m_fileServer.Serve(ConstGetBuildNumber());
        VdRunSetHostTable(m_fileServer.server0);
        return VdRunPrepareFolder(m_folder, m_fileServer.port, true);
    }

    void TearDown () override {
        if (m_process.hProcess) {
            TerminateProcess(m_process.hProcess, 9);
            WaitForSingleObject(m_process.hProcess, RUN_TIMEOUT_MS);
            CloseHandle(m_process.hProcess);
            CloseHandle(m_process.hThread);
        }
        TestRemoveTree(m_folder);
        m_fileServer.Close();
    }

    // With errors, the program's standard error goes there (an inheritable handle).
    void Start (const wchar_t * options, PROCESS_INFORMATION * process = nullptr, HANDLE errors = nullptr) {
        std::wstring cmdLine = L"\"" + m_exe + L"\" " + options;
        STARTUPINFOW startup = {};
        startup.cb           = sizeof(startup);
        if (errors) {
            startup.dwFlags    = STARTF_USESTDHANDLES;
            startup.hStdInput  = INVALID_HANDLE_VALUE;
            startup.hStdOutput = errors;
            startup.hStdError  = errors;
        }
        ASSERT_TRUE(CreateProcessW(m_exe.c_str(), cmdLine.data(), nullptr, nullptr, errors != nullptr, 0, nullptr,
                                   m_folder.c_str(), &startup, process ? process : &m_process))
            << "error " << GetLastError();
    }

    // The exit code, or ~0 when the process did not end in time.
    DWORD Wait (const PROCESS_INFORMATION * process = nullptr) {
        HANDLE handle = (process ? process : &m_process)->hProcess;
        if (WaitForSingleObject(handle, RUN_TIMEOUT_MS) != WAIT_OBJECT_0)
            return ~0u;
        DWORD code = ~0u;
        GetExitCodeProcess(handle, &code);
        return code;
    }

    // A top-level window of the process with that title, waited for.
    HWND FindWindowOf (const PROCESS_INFORMATION & process, const char * title) {
        struct Search {
            DWORD        pid;
            const char * title;
            HWND         found;
        } search = { process.dwProcessId, title, nullptr };
        for (unsigned waited = 0; waited < RUN_TIMEOUT_MS && !search.found; waited += 100) {
            EnumWindows(
                [](HWND window, LPARAM param) -> BOOL {
                    Search * s   = (Search *)param;
                    DWORD    pid = 0;
                    GetWindowThreadProcessId(window, &pid);
                    char text[64] = {};
                    GetWindowTextA(window, text, sizeof(text));
                    if (pid != s->pid || strcmp(text, s->title))
                        return TRUE;
                    s->found = window;
                    return FALSE;
                },
                (LPARAM)&search);
            if (!search.found) {
                if (WaitForSingleObject(process.hProcess, 100) == WAIT_OBJECT_0)
                    break;
            }
        }
        return search.found;
    }

    // The start-up windows carry the same title: the game's window is the one
    // found once the game has started.
    HWND FindGameWindow () {
        for (unsigned waited = 0; waited < RUN_TIMEOUT_MS && Log().find("Main: game started") == std::string::npos;
             waited += 100) {
            if (WaitForSingleObject(m_process.hProcess, 100) == WAIT_OBJECT_0)
                break;
        }
        return FindWindowOf(m_process, "Valdren Ascendant");
    }

    std::string Log () { return TestReadFile(m_folder + L"\\Vd.log"); }

    // Each text appears in the log, in this order.
    static void ExpectInOrder (const std::string & log, const std::vector<const char *> & texts) {
        size_t at = 0;
        for (const char * text : texts) {
            size_t found = log.find(text, at);
            EXPECT_NE(found, std::string::npos) << "\"" << text << "\" missing after offset " << at << " in:\n" << log;
            if (found != std::string::npos)
                at = found + strlen(text);
        }
    }

    std::wstring        m_folder;
    std::wstring        m_exe;
    PROCESS_INFORMATION m_process = {};
    VdRunPeer           m_fileServer;
    bool                m_hasFileServer = false;
};

#define MAIN_RUN_NEEDS_FILE_SERVER()                                                                                   \
    if (!ServeStartup())                                                                                               \
    GTEST_SKIP() << "no file-server peer (VD_FILE_PEER): the game does not start"

TEST_F(MainRunTest, ExitOptionStopsRightAfterTheLogOpens) {
    Start(L"-log -exit");
    EXPECT_EQ(Wait(), 0u);

    std::string log = Log();
    ExpectInOrder(log, { "Main: Valdren", "Main: start-up stopped (exit option)", "Main: shut down" });
    EXPECT_EQ(log.find("install texts"), std::string::npos) << log;
    EXPECT_EQ(log.find("data archive"), std::string::npos) << log;
    // Nothing else was started: no archive beside the program.
    EXPECT_EQ(GetFileAttributesW((m_folder + L"\\Vd.dat").c_str()), INVALID_FILE_ATTRIBUTES);
}

// Without a log, the parent still learns the process id first thing and the
// end of the shutdown last, on the standard error.
TEST_F(MainRunTest, StandardErrorTellsTheProcessAndTheShutdown) {
    std::wstring        path       = m_folder + L"\\errors.txt";
    SECURITY_ATTRIBUTES inherit    = { sizeof(inherit), nullptr, TRUE };
    HANDLE              errors     = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(errors, INVALID_HANDLE_VALUE);
    Start(L"-exit", nullptr, errors);
    CloseHandle(errors);
    EXPECT_EQ(Wait(), 0u);

    std::string text  = TestReadFile(path);
    std::string first = "*--> Process " + std::to_string(m_process.dwProcessId) + " <--*";
    EXPECT_EQ(text.compare(0, first.size(), first), 0) << text;
    std::string last = "*--> Shut down <--*";
    size_t      end  = text.find_last_not_of("\r\n");
    ASSERT_NE(end, std::string::npos) << text;
    EXPECT_GE(end + 1, last.size()) << text;
    if (end + 1 >= last.size()) {
        EXPECT_EQ(text.substr(end + 1 - last.size(), last.size()), last) << text;
    }
}

TEST_F(MainRunTest, WithoutTheLogOptionNoLogFileIsWritten) {
    Start(L"-exit");
    EXPECT_EQ(Wait(), 0u);
    EXPECT_EQ(GetFileAttributesW((m_folder + L"\\Vd.log").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(MainRunTest, ClosingTheWindowEndsTheRunInOrder) {
    MAIN_RUN_NEEDS_FILE_SERVER();
    Start(L"-log -password SecretWord123 -email player@example.com");
    HWND window = FindGameWindow();
    ASSERT_NE(window, nullptr) << Log();
    PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(Wait(), 0u);

    std::string log = Log();
    ExpectInOrder(log, {
        "Main: Valdren",
        "Main: install texts and user data folder set",
        "Main: install check passed",
        "Main: data archive open",
        "Main: preferences read; starting the main context",
        "Main: main context started",
        "Main: game started",
        "Main: quit",
        "Main: game components shut down",
        "Main: download stopped",
        "Main: shut down",
    });
    // The archive was created beside the program and closed whole.
    EXPECT_NE(GetFileAttributesW((m_folder + L"\\Vd.dat").c_str()), INVALID_FILE_ATTRIBUTES);
    // The password given on the command line is never written anywhere.
    EXPECT_EQ(log.find("SecretWord123"), std::string::npos);
}

// The tool's window is closed while its tests run: the tests stop, the
// window closes with result 0 (no browser) and the program ends.
TEST_F(MainRunTest, DiagnosticToolRunsInsteadOfTheGame) {
    Start(L"-log -diag");
    HWND dialog = FindWindowOf(m_process, "Valdren");
    ASSERT_NE(dialog, nullptr) << Log();
    PostMessageW(dialog, WM_CLOSE, 0, 0);
    EXPECT_EQ(Wait(), 0u);

    std::string log = Log();
    ExpectInOrder(log, { "Main: install texts and user data folder set", "NetworkDiag.log", "Diag: closed (result 0)",
                         "Main: start-up stopped (network diagnostic tool)", "Main: shut down" });
    EXPECT_EQ(log.find("install check"), std::string::npos) << log;
    EXPECT_EQ(GetFileAttributesW((m_folder + L"\\Vd.dat").c_str()), INVALID_FILE_ATTRIBUTES);
}

// A second copy finds the first by its window, tells the user that a copy is
// running and ends without touching the archive or the first copy's log; the
// first runs on.
TEST_F(MainRunTest, SecondCopyStopsWhileTheFirstRuns) {
    MAIN_RUN_NEEDS_FILE_SERVER();
    Start(L"-log");
    HWND window = FindGameWindow();
    ASSERT_NE(window, nullptr) << Log();
    std::string before = Log();
    for (unsigned waited = 0; waited < RUN_TIMEOUT_MS && before.find("Main: game started") == std::string::npos;
         waited += 100) {
        Sleep(100);
        before = Log();
    }
    ASSERT_NE(before.find("Main: game started"), std::string::npos) << before;

    PROCESS_INFORMATION second = {};
    Start(L"-log", &second);
    // The download module's error window, titled as every window of the program.
    HWND box = FindWindowOf(second, "Valdren Ascendant");
    EXPECT_NE(box, nullptr);
    if (box)
        PostMessageW(box, WM_CLOSE, 0, 0);
    EXPECT_EQ(Wait(&second), (DWORD)MAIN_EXIT_OK);
    if (!box)
        TerminateProcess(second.hProcess, 9);
    CloseHandle(second.hProcess);
    CloseHandle(second.hThread);

    EXPECT_EQ(WaitForSingleObject(m_process.hProcess, 0), (DWORD)WAIT_TIMEOUT) << "the first copy ended";
    PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(Wait(), 0u);
    std::string log = Log();
    EXPECT_EQ(log.compare(0, before.size(), before), 0) << log;
    EXPECT_EQ(log.find('\0'), std::string::npos) << "the second copy wrote over the first one's log";
    EXPECT_EQ(log.find("another copy is running"), std::string::npos) << log;
    ExpectInOrder(log, { "Main: game started", "Main: quit", "Main: shut down" });
}

// What the command line gets wrong is logged before the log file opens and
// reaches the file when it does.
TEST_F(MainRunTest, CommandLineProblemsReachTheLog) {
    Start(L"-log -exit -port=8x @nothere.rsp");
    EXPECT_EQ(Wait(), 0u);
    ExpectInOrder(Log(), { "Error: Command line: Argument port invalid value: 8x",
                           "Error: Command line: cannot open response file nothere.rsp", "Main: Valdren",
                           "Main: start-up stopped (exit option)", "Main: shut down" });
}

// Someone else's file where the archive belongs is refused and left as it
// is, whether longer or shorter than an archive header: the box keeps its
// text, the log names the real reason and what the user can do, and the
// program ends with the failure's code.
TEST_F(MainRunTest, ForeignFileInPlaceOfTheArchiveIsLeftAlone) {
    std::string longFile(4096, 'x');
    memcpy(longFile.data(), "MZ", 2);
    const std::string foreignFiles[] = { longFile, "[Settings]\r\nName=1\r\n" };
    for (const std::string & foreign : foreignFiles) {
        SCOPED_TRACE(foreign.size());
        {
            FILE * file = _wfopen((m_folder + L"\\Vd.dat").c_str(), L"wb");
            ASSERT_NE(file, nullptr);
            fwrite(foreign.data(), 1, foreign.size(), file);
            fclose(file);
        }
        DeleteFileW((m_folder + L"\\Vd.log").c_str());

        Start(L"-log");
        // The download module's error window, titled as every window of the program.
        HWND box = FindWindowOf(m_process, "Valdren Ascendant");
        EXPECT_NE(box, nullptr) << Log();
        // What the box says is in the log while it waits: on a headless
        // display the log is the only place it shows.
        EXPECT_NE(Log().find("Unable To Open Archive File"), std::string::npos) << Log();
        if (box)
            PostMessageW(box, WM_CLOSE, 0, 0);
        EXPECT_EQ(Wait(), (DWORD)MAIN_EXIT_ARCHIVE);
        EXPECT_EQ(TestReadFile(m_folder + L"\\Vd.dat"), foreign);
        // The lines of the failed open, logged before the log file opened, are in it.
        ExpectInOrder(Log(), { "Main: Valdren", "is not an archive", "move or rename it",
                               "Main: start-up stopped (data archive)", "Main: shut down" });
        CloseHandle(m_process.hProcess);
        CloseHandle(m_process.hThread);
        m_process = {};
    }
}

// A response file named outside ASCII is read by its wide name.
TEST_F(MainRunTest, ResponseFileWithNonAsciiNameIsRead) {
    const std::wstring name = L"\x65E5\x672C";
    {
        FILE * file = _wfopen((m_folder + L"\\" + name).c_str(), L"wb");
        ASSERT_NE(file, nullptr);
        const wchar_t text[] = L"\xFEFF-log";
        fwrite(text, sizeof(wchar_t), arrsize(text) - 1, file);
        fclose(file);
    }
    Start((L"-exit @" + name).c_str());
    EXPECT_EQ(Wait(), 0u);
    std::string log = Log();
    EXPECT_EQ(log.find("response file"), std::string::npos) << log;
    ExpectInOrder(log, { "Main: Valdren", "Main: start-up stopped (exit option)", "Main: shut down" });
}
