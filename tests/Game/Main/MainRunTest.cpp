// MainRunTest: the real executable under Wine: its start-up and shutdown order as its log shows them, the exit option, and an end by closing its window.
#include "TestUtil.h"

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
    }

    void TearDown () override {
        if (m_process.hProcess) {
            TerminateProcess(m_process.hProcess, 9);
            WaitForSingleObject(m_process.hProcess, RUN_TIMEOUT_MS);
            CloseHandle(m_process.hProcess);
            CloseHandle(m_process.hThread);
        }
        TestRemoveTree(m_folder);
    }

    void Start (const wchar_t * options) {
        std::wstring cmdLine = L"\"" + m_exe + L"\" " + options;
        STARTUPINFOW startup = {};
        startup.cb           = sizeof(startup);
        ASSERT_TRUE(CreateProcessW(m_exe.c_str(), cmdLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                   m_folder.c_str(), &startup, &m_process));
    }

    // The exit code, or ~0 when the process did not end in time.
    DWORD Wait () {
        if (WaitForSingleObject(m_process.hProcess, RUN_TIMEOUT_MS) != WAIT_OBJECT_0)
            return ~0u;
        DWORD code = ~0u;
        GetExitCodeProcess(m_process.hProcess, &code);
        return code;
    }

    // The game window of the process, waited for.
    HWND FindGameWindow () {
        struct Search {
            DWORD pid;
            HWND  found;
        } search = { m_process.dwProcessId, nullptr };
        for (unsigned waited = 0; waited < RUN_TIMEOUT_MS && !search.found; waited += 100) {
            EnumWindows(
                [](HWND window, LPARAM param) -> BOOL {
                    Search * s   = (Search *)param;
                    DWORD    pid = 0;
                    GetWindowThreadProcessId(window, &pid);
                    char title[64] = {};
                    GetWindowTextA(window, title, sizeof(title));
                    if (pid != s->pid || strcmp(title, "Valdren Ascendant"))
                        return TRUE;
                    s->found = window;
                    return FALSE;
                },
                (LPARAM)&search);
            if (!search.found) {
                if (WaitForSingleObject(m_process.hProcess, 100) == WAIT_OBJECT_0)
                    break;
            }
        }
        return search.found;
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
};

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

TEST_F(MainRunTest, WithoutTheLogOptionNoLogFileIsWritten) {
    Start(L"-exit");
    EXPECT_EQ(Wait(), 0u);
    EXPECT_EQ(GetFileAttributesW((m_folder + L"\\Vd.log").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(MainRunTest, ClosingTheWindowEndsTheRunInOrder) {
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

TEST_F(MainRunTest, DiagnosticToolRunsInsteadOfTheGame) {
    Start(L"-log -diag");
    EXPECT_EQ(Wait(), 0u);

    std::string log = Log();
    ExpectInOrder(log, { "Main: install texts and user data folder set", "NetworkDiag.log",
                         "Main: start-up stopped (network diagnostic tool)", "Main: shut down" });
    EXPECT_EQ(log.find("install check"), std::string::npos) << log;
    EXPECT_EQ(GetFileAttributesW((m_folder + L"\\Vd.dat").c_str()), INVALID_FILE_ATTRIBUTES);
}
