// EdDialogTest: tests of the crash dialog, shown by a child process and driven from the test.
// Its texts, the details, sending with the countdown, and the outcome shown to the player.
#include "Base/Os/Win32/ErrDump/EdMailPeer.h"

#include "Base/Os/Win32/ErrDump/EdReport.h"
#include "Base/Os/Win32/ErrDump/ErrDump.h"
#include "Base/Os/Win32/ErrDump/ErrDumpForTest.h"
#include "Base/Rtl/Product.h"
#include "Base/Rtl/Str.h"

#include "TestUtil.h"

#include <stdio.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const char DLG_CAPTION[] = "ErrDumpTests.exe";
const char DLG_REPORT[]  = "*--> Crash <--*\r\nAssertion: shown by the child\r\nChild.cpp(12)\r\n";
const char DLG_REPORTER[] = "player@home.test";
const char DLG_PLACEHOLDER[] = "placeholder@child.test.invalid";
const wchar_t DLG_GAME_CLASS[] = L"Orvane_Dx_Window_Class";
// The child's exit code is the dialog's result plus this.
const int DLG_EXIT_BASE = 10;

// The child's clock, read from memory the test writes.
volatile unsigned * s_dlgChildClock;

unsigned DlgChildClock () {
    return *s_dlgChildClock;
}

//============================================================================
// The child side
//============================================================================
void DlgRunChild (const std::string & scenario) {
    if (const char * server = getenv("VD_SMTP_PEER"))
        ProductSetEndpoint(PRODUCT_ENDPOINT_REPORT_SERVER, server);
    ProductSetEndpoint(PRODUCT_ENDPOINT_REPORT_SENDER, DLG_PLACEHOLDER);
    ProductSetEndpoint(PRODUCT_ENDPOINT_MAIL_DOMAIN, "child.test.invalid");
    ProductSetEndpoint(PRODUCT_ENDPOINT_REPORT_RECIPIENTS, "bugs@child.test.invalid");
    wchar_t reporter[64];
    MultiByteToWideChar(CP_ACP, 0, DLG_REPORTER, -1, reporter, arrsize(reporter));
    EdSetReporterEmail(reporter);
    if (scenario == "texts") {
        for (unsigned i = 0; i < ED_DIALOG_TEXTS; ++i) {
            char text[64];
            StrPrintfA(text, arrsize(text), i == 8 ? "Wait %%u (%u)" : "Item text %u", i);
            EdSetText(i, text);
        }
    }
    if (const char * name = getenv("VD_ED_CLOCK")) {
        HANDLE mapping = OpenFileMappingA(FILE_MAP_READ, FALSE, name);
        if (mapping)
            s_dlgChildClock = (volatile unsigned *)MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, sizeof(unsigned));
        if (s_dlgChildClock)
            EdSetCrashClockForTest(DlgChildClock);
    }
    if (scenario == "owned" || scenario == "owned-below") {
        // The game's device window: topmost as in full screen, or a window's
        // (below the topmost windows of other processes).
        WNDCLASSW windowClass     = {};
        windowClass.lpfnWndProc   = DefWindowProcW;
        windowClass.hInstance     = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = DLG_GAME_CLASS;
        RegisterClassW(&windowClass);
        CreateWindowExW(scenario == "owned" ? WS_EX_TOPMOST : 0, DLG_GAME_CLASS, L"game", WS_POPUP | WS_VISIBLE, 0, 0,
                        64, 64, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    }
    EdReport * report = EdReportAlloc();
    if (!report)
        _exit(3);
    StrCopyA(report->text, DLG_REPORT, ED_TEXT_BYTES);
    SetLastError(0);
    int result = EdShowCrashDialog(DLG_CAPTION, "Assertion", "C:\\src\\Child.cpp", 12, ED_TEXT_BYTES, report->text);
    if (!result) {
        fprintf(stderr, "the crash dialog did not come up: error %lu\n", GetLastError());
        fflush(stderr);
    }
    _exit(DLG_EXIT_BASE + result);
}

//============================================================================
// The test side
//============================================================================
// A message to the child's window, answered within a minute, as the tests'
// other waits for the child. A loaded two-core machine can keep the child
// from its messages for seconds: five seconds, or giving up at once on a
// window that looks hung, dropped the click or the text the test goes on to
// check.
// An answer that took long is told: the child was kept from its messages.
bool DlgSend (HWND window, UINT message, WPARAM wParam, LPARAM lParam, DWORD_PTR * result) {
    DWORD start    = GetTickCount();
    bool  answered = SendMessageTimeoutW(window, message, wParam, lParam, SMTO_NORMAL, 60000, result) != 0;
    DWORD waited   = GetTickCount() - start;
    if (waited > 5000) {
        fprintf(stderr, "EdDialog: message 0x%x to window %p %s after %lu ms\n", message, (void *)window,
                answered ? "answered" : "unanswered", waited);
        fflush(stderr);
    }
    return answered;
}

std::string DlgText (HWND window) {
    wchar_t    text[4096] = {};
    DWORD_PTR  chars      = 0;
    if (!DlgSend(window, WM_GETTEXT, arrsize(text), (LPARAM)text, &chars))
        return "<no answer>";
    char narrow[4096];
    WideCharToMultiByte(CP_ACP, 0, text, -1, narrow, sizeof(narrow), nullptr, nullptr);
    return narrow;
}

struct DlgFind {
    DWORD       process;
    std::string text;       // a message box's: empty for the dialog itself
    HWND        found;
};

BOOL CALLBACK DlgFindChildText (HWND child, LPARAM param) {
    DlgFind * find = (DlgFind *)param;
    if (DlgText(child) != find->text)
        return TRUE;
    find->found = GetAncestor(child, GA_ROOT);
    return FALSE;
}

BOOL CALLBACK DlgFindTop (HWND window, LPARAM param) {
    DlgFind * find    = (DlgFind *)param;
    DWORD     process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process != find->process || !IsWindowVisible(window))
        return TRUE;
    if (find->text.empty()) {
        if (GetDlgItem(window, 1006)) {
            find->found = window;
            return FALSE;
        }
        return TRUE;
    }
    if (GetDlgItem(window, 1006))
        return TRUE;
    EnumChildWindows(window, DlgFindChildText, param);
    return !find->found;
}

// A crash dialog shown by a copy of this test program.
class DlgChild {
public:
    ~DlgChild () {
        if (m_process.hProcess) {
            if (WaitForSingleObject(m_process.hProcess, 0) != WAIT_OBJECT_0)
                TerminateProcess(m_process.hProcess, 99);
            CloseHandle(m_process.hProcess);
            CloseHandle(m_process.hThread);
        }
        if (m_clock)
            UnmapViewOfFile((void *)m_clock);
        if (m_mapping)
            CloseHandle(m_mapping);
        if (m_output)
            CloseHandle(m_output);
    }

    // With a clock, the child's countdown reads the time this test sets.
    // A child that never shows its dialog is reported with what it left:
    // its exit code and what it wrote.
    ::testing::AssertionResult Start (const char * scenario, bool clock) {
        char name[64] = {};
        static unsigned s_count;
        ++s_count;
        if (clock) {
            StrPrintfA(name, arrsize(name), "VdEdClock%u-%u", (unsigned)GetCurrentProcessId(), s_count);
            m_mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, name);
            if (!m_mapping)
                return ::testing::AssertionFailure() << "no clock mapping: error " << GetLastError();
            m_clock = (volatile unsigned *)MapViewOfFile(m_mapping, FILE_MAP_WRITE, 0, 0, sizeof(unsigned));
            SetClock(0);
        }
        // The child's output goes to a file of its own beside the test's
        // work, which only it inherits.
        char output[64];
        StrPrintfA(output, arrsize(output), "EdDialogChild%u-%u.txt", (unsigned)GetCurrentProcessId(), s_count);
        SECURITY_ATTRIBUTES inherit = { sizeof(inherit), nullptr, TRUE };
        m_output = CreateFileA(output, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE
                               | FILE_SHARE_DELETE, &inherit, CREATE_ALWAYS, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (m_output == INVALID_HANDLE_VALUE) {
            m_output = nullptr;
            return ::testing::AssertionFailure() << "no output file for the child: error " << GetLastError();
        }
        SIZE_T attributeBytes = 0;
        InitializeProcThreadAttributeList(nullptr, 1, 0, &attributeBytes);
        std::vector<char> attributes(attributeBytes);
        STARTUPINFOEXW startup = {};
        startup.StartupInfo.cb         = sizeof(startup);
        startup.StartupInfo.dwFlags    = STARTF_USESTDHANDLES;
        startup.StartupInfo.hStdOutput = m_output;
        startup.StartupInfo.hStdError  = m_output;
        startup.lpAttributeList        = (LPPROC_THREAD_ATTRIBUTE_LIST)attributes.data();
        if (!InitializeProcThreadAttributeList(startup.lpAttributeList, 1, 0, &attributeBytes)
            || !UpdateProcThreadAttribute(startup.lpAttributeList, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, &m_output,
                                          sizeof(m_output), nullptr, nullptr))
            return ::testing::AssertionFailure() << "no handle list for the child: error " << GetLastError();

        wchar_t program[MAX_PATH];
        GetModuleFileNameW(nullptr, program, MAX_PATH);
        std::wstring command = L"\"" + std::wstring(program) + L"\" --gtest_filter=EdDialogChild.Show --gtest_brief=1";
        SetEnvironmentVariableA("VD_ED_DIALOG_CHILD", scenario);
        SetEnvironmentVariableA("VD_ED_CLOCK", clock ? name : nullptr);
        bool  started = CreateProcessW(program, &command[0], nullptr, nullptr, TRUE, EXTENDED_STARTUPINFO_PRESENT,
                                       nullptr, nullptr, &startup.StartupInfo, &m_process) != 0;
        DWORD error   = GetLastError();
        SetEnvironmentVariableA("VD_ED_DIALOG_CHILD", nullptr);
        SetEnvironmentVariableA("VD_ED_CLOCK", nullptr);
        DeleteProcThreadAttributeList(startup.lpAttributeList);
        if (!started)
            return ::testing::AssertionFailure() << "the child was not started: error " << error;
        m_dialog = Wait("");
        if (m_dialog)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "no dialog from the child " << m_process.dwProcessId << ": "
                                             << Ending();
    }

    // How the child ended, and what it wrote.
    std::string Ending () {
        std::string ending;
        DWORD       code = 0;
        if (WaitForSingleObject(m_process.hProcess, 0) != WAIT_OBJECT_0)
            ending = "still running";
        else if (GetExitCodeProcess(m_process.hProcess, &code))
            ending = "exit code " + std::to_string(code) + (code >= 0x80000000u ? " (" + Hex(code) + ")" : "");
        else
            ending = "no exit code: error " + std::to_string(GetLastError());
        char  text[4096];
        DWORD read = 0;
        SetFilePointer(m_output, 0, nullptr, FILE_BEGIN);
        if (ReadFile(m_output, text, sizeof(text) - 1, &read, nullptr) && read)
            ending += ", wrote:\n" + std::string(text, read);
        else
            ending += ", wrote nothing";
        return ending;
    }

    // Milliseconds from the clock's start, which lies just below a wrap.
    void SetClock (unsigned ms) { *m_clock = 0xFFFFC000u + ms; }

    HWND Dialog () const { return m_dialog; }
    HWND Item (int id) const { return GetDlgItem(m_dialog, id); }
    std::string ItemText (int id) const { return DlgText(Item(id)); }
    bool Visible (int id) const { return IsWindowVisible(Item(id)) != 0; }

    void Click (HWND button) {
        DWORD_PTR result;
        DlgSend(button, BM_CLICK, 0, 0, &result);
    }
    void Click (int id) { Click(Item(id)); }

    // The dialog (empty text) or a message box showing text.
    HWND Wait (const std::string & text, unsigned ms = 30000) {
        for (unsigned waited = 0; waited < ms; waited += 20) {
            DlgFind find = { m_process.dwProcessId, text, nullptr };
            EnumWindows(DlgFindTop, (LPARAM)&find);
            if (find.found)
                return find.found;
            if (WaitForSingleObject(m_process.hProcess, 20) == WAIT_OBJECT_0)
                return nullptr;
        }
        return nullptr;
    }

    bool WaitItemText (int id, const std::string & text) {
        for (unsigned waited = 0; waited < 30000; waited += 20) {
            if (ItemText(id) == text)
                return true;
            Sleep(20);
        }
        return false;
    }

    // The dialog's result, or -1 when the child did not end.
    int WaitResult () {
        if (WaitForSingleObject(m_process.hProcess, 30000) != WAIT_OBJECT_0)
            return -1;
        DWORD code = 0;
        GetExitCodeProcess(m_process.hProcess, &code);
        return (int)code - DLG_EXIT_BASE;
    }

private:
    PROCESS_INFORMATION  m_process = {};
    HANDLE               m_mapping = nullptr;
    volatile unsigned *  m_clock   = nullptr;
    HWND                 m_dialog  = nullptr;
    HANDLE               m_output  = nullptr;

    static std::string Hex (DWORD value) {
        char text[16];
        StrPrintfA(text, arrsize(text), "0x%08X", (unsigned)value);
        return text;
    }
};

// Wine hides a window that a window manager manages only once the manager
// confirms it, and gives up after two seconds; the tests' display has no
// manager, so every dialog, message box and game window the child hid cost
// that wait. Wine's per-program setting leaves this program's windows
// unmanaged, which hides them at once; nothing checked here depends on a
// window manager. On Windows nothing is changed.
class DlgUnmanagedWindows {
public:
    void Apply () {
        if (!GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version"))
            return;
        wchar_t program[MAX_PATH] = {};
        GetModuleFileNameW(nullptr, program, MAX_PATH);
        const wchar_t * name = wcsrchr(program, L'\\') ? wcsrchr(program, L'\\') + 1 : program;
        m_appKey             = std::wstring(L"Software\\Wine\\AppDefaults\\") + name;
        HKEY existing        = nullptr;
        m_createdApp = RegOpenKeyExW(HKEY_CURRENT_USER, m_appKey.c_str(), 0, KEY_READ, &existing) != ERROR_SUCCESS;
        if (existing)
            RegCloseKey(existing);
        HKEY driver = nullptr;
        if (RegCreateKeyExW(HKEY_CURRENT_USER, (m_appKey + L"\\X11 Driver").c_str(), 0, nullptr, 0,
                            KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &driver, nullptr) != ERROR_SUCCESS)
            return;
        m_setValue = RegQueryValueExW(driver, L"Managed", nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS;
        if (m_setValue)
            RegSetValueExW(driver, L"Managed", 0, REG_SZ, (const BYTE *)L"N", sizeof(L"N"));
        RegCloseKey(driver);
    }

    ~DlgUnmanagedWindows () {
        if (m_createdApp) {
            RegDeleteTreeW(HKEY_CURRENT_USER, m_appKey.c_str());
        }
        else if (m_setValue) {
            HKEY driver = nullptr;
            if (RegOpenKeyExW(HKEY_CURRENT_USER, (m_appKey + L"\\X11 Driver").c_str(), 0, KEY_SET_VALUE, &driver)
                == ERROR_SUCCESS) {
                RegDeleteValueW(driver, L"Managed");
                RegCloseKey(driver);
            }
        }
    }

private:
    std::wstring m_appKey;
    bool         m_createdApp = false;
    bool         m_setValue   = false;
};

const char DLG_SENT[]     = "Your error log has been sent to Orvane. Your help is appreciated!";
const char DLG_NOT_SENT[] = "An error prevented your email from being sent to Orvane!";

} // namespace

// The child's entry: it runs only when a test starts it.
TEST(EdDialogChild, Show) {
    const char * scenario = getenv("VD_ED_DIALOG_CHILD");
    if (!scenario)
        GTEST_SKIP() << "the crash dialog's child process";
    DlgRunChild(scenario);
}

class EdDialog : public ::testing::Test {
protected:
    DlgUnmanagedWindows m_unmanaged;    // undone after the last child has ended
    EdMailPeer          m_peer;
    DlgChild            m_child;

    void SetUp () override {
        ED_REQUIRE_MAIL_PEER(m_peer);
        m_unmanaged.Apply();
    }
};

TEST_F(EdDialog, TextsOnTheirItemsAndDetailsGrowIt) {
    ASSERT_TRUE(m_child.Start("texts", false));
    EXPECT_EQ(DlgText(m_child.Dialog()), DLG_CAPTION);
    const struct {
        int          id;
        const char * text;
    } items[] = {
        { IDOK, "Item text 0" }, { IDCANCEL, "Item text 1" }, { 1000, "Item text 2" }, { 1001, "Item text 3" },
        { 1002, "Item text 4" }, { 1005, "Item text 5" },     { 1006, "Item text 9" },
    };
    for (const auto & item : items)
        EXPECT_EQ(m_child.ItemText(item.id), item.text) << item.id;
    EXPECT_FALSE(m_child.Visible(1003));
    EXPECT_EQ(SendMessageW(m_child.Item(1005), BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(SendMessageW(m_child.Item(1004), EM_GETLIMITTEXT, 0, 0), 512);

    RECT before, report, notes, after;
    GetWindowRect(m_child.Dialog(), &before);
    GetWindowRect(m_child.Item(1003), &report);
    GetWindowRect(m_child.Item(1004), &notes);
    int growth = report.bottom - notes.bottom;
    ASSERT_GT(growth, 0);
    m_child.Click(1006);
    GetWindowRect(m_child.Dialog(), &after);
    EXPECT_EQ(after.top, before.top - growth / 2);
    EXPECT_EQ(after.bottom, before.bottom + growth - growth / 2);
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.right, before.right);
    EXPECT_FALSE(m_child.Visible(1006));
    EXPECT_TRUE(m_child.Visible(1003));
    EXPECT_EQ(m_child.ItemText(1003), DLG_REPORT);

    m_child.Click(IDCANCEL);
    EXPECT_EQ(m_child.WaitResult(), IDCANCEL);
    EXPECT_FALSE(m_peer.Next(300).ended) << "a mail went out without the send button";
}

// The player's notes and address reach the mail; the thanks close the dialog.
TEST_F(EdDialog, SendingShowsThanksThenCloses) {
    const struct {
        bool         clearCheckBox;
        const char * sender;
    } cases[] = {
        { false, DLG_REPORTER },
        { true, DLG_PLACEHOLDER },
    };
    for (const auto & c : cases) {
        SCOPED_TRACE(c.sender);
        ASSERT_EQ(m_peer.Command("RESET"), "OK");
        DlgChild child;
        ASSERT_TRUE(child.Start("defaults", false));
        EXPECT_EQ(child.ItemText(IDOK), "&Send report to Orvane");
        EXPECT_EQ(child.ItemText(1006), "Sho&w details >>");
        DWORD_PTR result;
        DlgSend(child.Item(1004), WM_SETTEXT, 0, (LPARAM)L"Crashed on load", &result);
        if (c.clearCheckBox)
            child.Click(1005);

        child.Click(IDOK);
        HWND box = child.Wait(DLG_SENT);
        ASSERT_TRUE(box);
        EXPECT_EQ(DlgText(box), DLG_CAPTION);
        EXPECT_FALSE(child.Visible(IDOK));
        EXPECT_FALSE(child.Visible(IDCANCEL));
        EXPECT_FALSE(child.Visible(1005));
        child.Click(GetDlgItem(box, IDOK));
        EXPECT_EQ(child.WaitResult(), IDOK);

        EdMailSession session = m_peer.Next();
        ASSERT_TRUE(session.ended);
        std::string message = EdMailUnstuff(session.data);
        EXPECT_NE(message.find("\r\nSubject: Error:ErrDumpTests.exe Assertion (Child.cpp:12) (notes)\r\n"),
                  std::string::npos) << message;
        EXPECT_NE(message.find(std::string("\r\n*--> Email from <--*\r\n") + c.sender + "\r\n\r\n"
                               + "User notes:\r\nCrashed on load\r\n\r\n"),
                  std::string::npos) << message;
        EXPECT_NE(message.find(DLG_REPORT), std::string::npos);
        EXPECT_FALSE(m_peer.Next(300).ended) << "a second mail";
    }
}

TEST_F(EdDialog, SecondOkClosesWithOneMail) {
    ASSERT_EQ(m_peer.Command("MODE STALL"), "OK");
    ASSERT_TRUE(m_child.Start("defaults", false));
    m_child.Click(IDOK);
    ASSERT_EQ(m_peer.Command("ACCEPTED 1 30000"), "OK");
    m_child.Click(IDOK);
    EXPECT_EQ(m_child.WaitResult(), IDOK);
    EXPECT_TRUE(m_peer.Next().ended);
    EXPECT_EQ(m_peer.Command("ACCEPTED 2 300"), "NONE");
}

// The countdown runs on the child's clock, which this test moves; the
// deadline passing with the mail still out is a failure, and nothing is
// tried again.
TEST_F(EdDialog, CountdownRunsOutWithoutRetry) {
    ASSERT_EQ(m_peer.Command("MODE STALL"), "OK");
    ASSERT_TRUE(m_child.Start("texts", true));
    m_child.Click(IDOK);
    EXPECT_TRUE(m_child.WaitItemText(IDOK, "Wait 60 (8)"));
    const struct {
        unsigned     ms;
        const char * text;
    } steps[] = {
        { 1500, "Wait 58 (8)" },
        { 59999, "Wait 0 (8)" },
    };
    for (const auto & step : steps) {
        m_child.SetClock(step.ms);
        EXPECT_TRUE(m_child.WaitItemText(IDOK, step.text)) << step.ms;
    }
    ASSERT_EQ(m_peer.Command("ACCEPTED 1 30000"), "OK");
    m_child.SetClock(60001);
    HWND box = m_child.Wait("Item text 7");
    ASSERT_TRUE(box);
    EXPECT_FALSE(m_child.Visible(IDOK));
    m_child.Click(GetDlgItem(box, IDOK));
    // The dialog stays until closed from its system menu.
    Sleep(200);
    EXPECT_TRUE(IsWindowVisible(m_child.Dialog()));
    EXPECT_EQ(m_peer.Command("ACCEPTED 2 300"), "NONE");
    PostMessageW(m_child.Dialog(), WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(m_child.WaitResult(), IDCANCEL);
}

// A server that refuses the message: the mail was written out, not sent.
TEST_F(EdDialog, RefusedMessageShowsTheFailure) {
    ASSERT_EQ(m_peer.Command("MODE REFUSE message 554"), "OK");
    ASSERT_TRUE(m_child.Start("defaults", false));
    m_child.Click(IDOK);
    HWND box = m_child.Wait(DLG_NOT_SENT);
    ASSERT_TRUE(box);
    m_child.Click(GetDlgItem(box, IDOK));
    PostMessageW(m_child.Dialog(), WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(m_child.WaitResult(), IDCANCEL);
    EdMailSession session = m_peer.Next();
    ASSERT_TRUE(session.ended);
    ASSERT_FALSE(session.commands.empty());
    EXPECT_EQ(session.commands.back(), "data");
}

// The game's device window owns the dialog, and a topmost one is hidden so
// as not to cover it; a window of the same class in another process is none
// of the dialog's business, also when it lies above the game's own (here a
// topmost one of this test's above the child's plain window).
TEST_F(EdDialog, GameWindowOfThisProcessOwnsIt) {
    WNDCLASSW windowClass     = {};
    windowClass.lpfnWndProc   = DefWindowProcW;
    windowClass.hInstance     = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = DLG_GAME_CLASS;
    ATOM atom                 = RegisterClassW(&windowClass);
    HWND mine = CreateWindowExW(WS_EX_TOPMOST, DLG_GAME_CLASS, L"", WS_POPUP | WS_VISIBLE, 0, 0, 8, 8, nullptr,
                                nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_TRUE(mine);
    {
        DlgChild child;
        ASSERT_TRUE(child.Start("defaults", false));
        EXPECT_EQ(GetWindow(child.Dialog(), GW_OWNER), nullptr);
        child.Click(IDCANCEL);
        EXPECT_EQ(child.WaitResult(), IDCANCEL);
    }
    {
        DlgChild child;
        ASSERT_TRUE(child.Start("owned-below", false));
        HWND  game    = GetWindow(child.Dialog(), GW_OWNER);
        DWORD process = 0;
        EXPECT_TRUE(game) << "the window of another process above the child's own was taken for it";
        EXPECT_NE(game, mine);
        GetWindowThreadProcessId(game, &process);
        EXPECT_NE(process, GetCurrentProcessId());
        EXPECT_TRUE(IsWindowVisible(game)) << "a window that is not topmost stays";
        child.Click(IDCANCEL);
        EXPECT_EQ(child.WaitResult(), IDCANCEL);
    }
    DestroyWindow(mine);
    if (atom)
        UnregisterClassW(DLG_GAME_CLASS, GetModuleHandleW(nullptr));

    ASSERT_TRUE(m_child.Start("owned", false));
    HWND game = GetWindow(m_child.Dialog(), GW_OWNER);
    ASSERT_TRUE(game);
    wchar_t name[64] = {};
    GetClassNameW(game, name, arrsize(name));
    EXPECT_STREQ(name, DLG_GAME_CLASS);
    EXPECT_FALSE(IsWindowVisible(game));
    m_child.Click(IDCANCEL);
    EXPECT_EQ(m_child.WaitResult(), IDCANCEL);
}
