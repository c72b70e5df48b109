// DiagTest: the diagnostic tool's log, its child processes, the cancel during the route trace and its window.
#include "Net/DiagLib/Diag.h"
#include "Net/DiagLib/DiagInt.h"
#include "Net/DiagLib/DiagLibForTest.h"
#include "Net/DiagLib/DiagTestUtil.h"

#include <atomic>
#include <thread>

namespace {

TEST(DiagLog, SavedFormHasCarriageReturnLineFeedsAndNoNul) {
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        { "a\nb\n", "a\r\nb\r\n" },
        { "a\r\nb", "a\r\nb" },                         // a tool's own line ends are not doubled
        { std::string("x\0y\n", 4), "xy\r\n" },         // a wide report read as bytes
        { "\r\r\n\n", "\r\n\r\n" },
        { "", "" },
    };
    for (const auto & c : cases) {
        TArray<char> saved;
        DiagTextToFileForm(c.in.data(), (unsigned)c.in.size(), &saved);
        EXPECT_EQ(std::string(saved.Data() ? saved.Data() : "", saved.Count()), c.out);
    }
}

// A tool that writes without end fills the log up to its limit and no
// further; the tool's own lines (the end of the log) still fit.
TEST(DiagLog, TextStopsAtItsLimit) {
    DiagText out;
    DiagTextInit(&out);
    std::string block(1 << 20, 'x');
    for (unsigned i = 0; i <= DIAG_LOG_MAX_BYTES >> 20; ++i)
        DiagTextAppend(&out, block.data(), (unsigned)block.size());
    EXPECT_EQ(out.text.Count(), DIAG_LOG_MAX_BYTES);
    DiagTextAppend(&out, "y", 1);
    DiagTextPrintf(&out, "Test %s\n<EOF>\n", "complete");
    ASSERT_EQ(out.text.Count(), DIAG_LOG_MAX_BYTES + 20);
    EXPECT_EQ(std::string(out.text.Data() + DIAG_LOG_MAX_BYTES - 1, 21), "xTest complete\n<EOF>\n");
    DiagTextDestroy(&out);
}

TEST(DiagLog, VersionClassPicksTheRouteCommand) {
    const struct {
        unsigned platform, major, minor, expected;
    } cases[] = {
        { VER_PLATFORM_WIN32_WINDOWS, 4, 10, 0 },
        { VER_PLATFORM_WIN32_NT, 4, 0, 1 },
        { VER_PLATFORM_WIN32_NT, 5, 0, 2 },
        { VER_PLATFORM_WIN32_NT, 5, 1, 3 },
        { VER_PLATFORM_WIN32_NT, 5, 2, 3 },
        { VER_PLATFORM_WIN32_NT, 6, 0, 3 },
        { VER_PLATFORM_WIN32_NT, 10, 0, 3 },
        { 7, 1, 0, 3 },                                 // any other platform
    };
    for (const auto & c : cases)
        EXPECT_EQ(DiagVersionClass(c.platform, c.major, c.minor), c.expected)
            << c.platform << " " << c.major << "." << c.minor;
}

// The tool is started by its quoted full path in the system folder, never
// by a bare name that the program's own folder could answer.
TEST(DiagLog, CommandNamesTheSystemToolByItsQuotedPath) {
    wchar_t system[MAX_PATH];
    GetSystemDirectoryW(system, MAX_PATH);
    wchar_t command[512];
    DiagMakeCommand(L"ipconfig", L"/all", command, 512);
    EXPECT_EQ(std::wstring(command), L"\"" + std::wstring(system) + L"\\ipconfig.exe\" /all");
    DiagMakeCommand(L"netstat", L"", command, 512);
    EXPECT_EQ(std::wstring(command), L"\"" + std::wstring(system) + L"\\netstat.exe\"");
}

TEST(DiagLog, TemplateHoldsTheWindowAndItsThirteenItems) {
    alignas(4) unsigned char buffer[1024];
    unsigned bytes = DiagBuildTemplateForTest(buffer, sizeof(buffer));
    ASSERT_LE(bytes, 1024u);
    DWORD style;
    WORD  items, cx, cy;
    memcpy(&style, buffer + 12, 4);
    memcpy(&items, buffer + 16, 2);
    memcpy(&cx, buffer + 22, 2);
    memcpy(&cy, buffer + 24, 2);
    EXPECT_EQ(style, 0x90C80AC8u);
    EXPECT_EQ(items, 13);
    EXPECT_EQ(cx, 190);
    EXPECT_EQ(cy, 100);
    EXPECT_EQ(std::wstring((const wchar_t *)(buffer + 30)), L"Valdren");
}

//============================================================================
// Child processes, with the test's own tool
//============================================================================
class DiagExecTest : public DiagToolFixture {};

TEST_F(DiagExecTest, OutputOfBothPipesAndTheExitCodeReachTheLog) {
    SetEnvironmentVariableA("VD_DIAG_TOOL_EXIT", "3");
    DiagText out;
    DiagTextInit(&out);
    DiagExec(L"pathping", L"-w 500 127.0.0.9", &out, nullptr);
    std::string text(out.text.Data(), out.text.Count());
    DiagTextDestroy(&out);

    EXPECT_NE(text.find("*--> \""), std::string::npos) << text;
    EXPECT_NE(text.find("pathping.exe\" -w 500 127.0.0.9 <--*\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Tracing route to 127.0.0.9\r\n"), std::string::npos) << text;
    size_t errorLine = text.find("stand-in arguments: 3\r\n");
    EXPECT_NE(errorLine, std::string::npos) << text;
    // The tool writes its own line ends; its last line has none, still
    // arrives whole and is given one. The two pipes are read side by side:
    // the error pipe's line may come before or after it, never inside it.
    size_t lastLine = text.find("Trace complete.\n");
    EXPECT_NE(lastLine, std::string::npos) << text;
    // The exit code comes last, after all the tool wrote on either pipe.
    const std::string exitLine = "' exit code 3\n";
    ASSERT_GE(text.size(), exitLine.size()) << text;
    EXPECT_EQ(text.compare(text.size() - exitLine.size(), exitLine.size(), exitLine), 0) << text;
    size_t exitStart = text.rfind("\n'\"");
    EXPECT_NE(exitStart, std::string::npos) << text;
    EXPECT_GT(exitStart, errorLine) << text;
    EXPECT_GT(exitStart, lastLine) << text;
}

TEST_F(DiagExecTest, AMissingToolWritesTheFailureAndGoesOn) {
    DiagText out;
    DiagTextInit(&out);
    DiagExec(L"vd-no-such-tool", L"", &out, nullptr);
    std::string text(out.text.Data(), out.text.Count());
    DiagTextDestroy(&out);
    EXPECT_NE(text.find("Exec() failed 2\n"), std::string::npos) << text;
}

//============================================================================
// The series without a window
//============================================================================
class DiagSeriesTest : public DiagToolFixture {};

// The route trace is held; the cancel stops it midway: the trace process is
// terminated (its later line never comes), the series ends there and says so.
TEST_F(DiagSeriesTest, CancelDuringTheRouteTraceEndsTheLogCanceled) {
    ExeAddrSetHostTable(L"route.diaghold.valdren.net=127.0.0.1");
    QuickHosts("route.diaghold.valdren.net");
    std::wstring marker = DiagTestFolder() + L"\\route-started.mark";
    std::wstring log    = DiagTestFolder() + L"\\cancel.log";
    DeleteFileW(marker.c_str());
    DeleteFileW(log.c_str());
    SetEnvironmentVariableW(L"VD_DIAG_TOOL_HOLD", marker.c_str());

    std::atomic<bool> cancelled{ false };
    std::thread canceller([&] {
        // Up to a minute for the trace to start on a loaded machine.
        for (int i = 0; i < 600 && GetFileAttributesW(marker.c_str()) == INVALID_FILE_ATTRIBUTES; ++i)
            Sleep(100);
        cancelled = GetFileAttributesW(marker.c_str()) != INVALID_FILE_ATTRIBUTES;
        DiagTestsCancel();
    });
    DiagRunTestsForTest(log.c_str());
    canceller.join();
    ASSERT_TRUE(cancelled) << "the route trace never started";

    std::string text = DiagTestReadFile(log);
    DiagTestExpectFileForm(text);
    EXPECT_EQ(text.find("Orvane diagnostic utility [37969]\r\n\r\nWindows version: "), 0u) << text.substr(0, 200);
    EXPECT_NE(text.find("= Tracing network paths\r\n"), std::string::npos);
    EXPECT_NE(text.find("Tracing route to 127.0.0.1\r\n"), std::string::npos);
    EXPECT_EQ(text.find("Trace went on after the hold"), std::string::npos);
    EXPECT_EQ(text.find("= Running DirectX diagnostic"), std::string::npos);
    EXPECT_EQ(DiagTestCount(text, DIAG_TEST_UNRESOLVED " - address lookup failed\r\n"), 5u);
    const std::string end = "= Result\r\n" + std::string(78, '=') + "\r\nTest canceled\r\n<EOF>\r\n";
    ASSERT_GE(text.size(), end.size());
    EXPECT_EQ(text.substr(text.size() - end.size()), end);
    DeleteFileW(marker.c_str());
    DeleteFileW(log.c_str());
}

//============================================================================
// The window
//============================================================================
class DiagDialogTest : public DiagToolFixture {
protected:
    static std::string ItemText (HWND dialog, int id) {
        char text[128] = "";
        GetDlgItemTextA(dialog, id, text, sizeof(text));
        return text;
    }
    static bool WaitFor (HWND dialog, int id, const char * text) {
        for (int i = 0; i < 1200; ++i) {
            if (ItemText(dialog, id) == text)
                return true;
            Sleep(100);
        }
        return false;
    }
    static std::atomic<HWND> s_dialog;
    static void Hook (HWND dialog) { s_dialog = dialog; }
};
std::atomic<HWND> DiagDialogTest::s_dialog;

// Closing while the route trace runs: the button says so and goes grey, the
// window waits for the tests to stop and closes with result 0.
TEST_F(DiagDialogTest, CancelDuringTheRouteTraceClosesWithResultZero) {
    ExeAddrSetHostTable(L"route.diaghold.valdren.net=127.0.0.1");
    QuickHosts("route.diaghold.valdren.net");
    std::wstring marker = DiagTestFolder() + L"\\dialog-route.mark";
    std::wstring log    = DiagTestFolder() + L"\\dialog-cancel.log";
    DeleteFileW(marker.c_str());
    SetEnvironmentVariableW(L"VD_DIAG_TOOL_HOLD", marker.c_str());

    s_dialog = nullptr;
    std::string labels[DIAG_TESTS], button, cancelling, tracing;
    bool        buttonEnabled = true;
    std::thread driver([&] {
        for (int i = 0; i < 600 && !s_dialog; ++i)
            Sleep(100);
        HWND dialog = s_dialog;
        if (!dialog)
            return;
        button = ItemText(dialog, IDCANCEL);
        for (int i = 0; i < 600 && GetFileAttributesW(marker.c_str()) == INVALID_FILE_ATTRIBUTES; ++i)
            Sleep(100);
        for (unsigned i = 0; i < DIAG_TESTS; ++i)
            labels[i] = ItemText(dialog, 2000 + i);
        WaitFor(dialog, 3004, "Testing...");
        tracing = ItemText(dialog, 3004);
        PostMessageW(dialog, WM_CLOSE, 0, 0);
        for (int i = 0; i < 100 && ItemText(dialog, IDCANCEL) == button; ++i)
            Sleep(50);
        cancelling    = ItemText(dialog, IDCANCEL);
        buttonEnabled = IsWindowEnabled(GetDlgItem(dialog, IDCANCEL));
    });
    INT_PTR result = DiagDialogRunForTest(nullptr, log.c_str(), Hook);
    driver.join();

    EXPECT_EQ(result, 0);
    EXPECT_EQ(button, "&Cancel");
    EXPECT_EQ(labels[0], "Gathering adapter settings");
    EXPECT_EQ(labels[5], "Running DirectX diagnostic");
    EXPECT_EQ(tracing, "Testing...");
    // The window may already be gone when it is read; then the text is empty.
    EXPECT_TRUE(cancelling == "Canceling" || cancelling.empty()) << cancelling;
    EXPECT_TRUE(!buttonEnabled || cancelling.empty());
    std::string text = DiagTestReadFile(log);
    EXPECT_NE(text.find("Test canceled\r\n<EOF>\r\n"), std::string::npos);
    DeleteFileW(marker.c_str());
    DeleteFileW(log.c_str());
}

// A series that runs to its end offers the results; the button then closes
// the window with result 1.
TEST_F(DiagDialogTest, FinishedSeriesOffersTheResultsAndClosesWithResultOne) {
    ExeAddrSetHostTable(L"route.diagquick.valdren.net=127.0.0.1");
    QuickHosts("route.diagquick.valdren.net");
    std::wstring log = DiagTestFolder() + L"\\dialog-done.log";

    s_dialog = nullptr;
    bool        offered = false;
    std::string statuses[DIAG_TESTS];
    std::thread driver([&] {
        for (int i = 0; i < 600 && !s_dialog; ++i)
            Sleep(100);
        HWND dialog = s_dialog;
        if (!dialog)
            return;
        offered = WaitFor(dialog, IDCANCEL, "&View results");
        for (unsigned i = 0; i < DIAG_TESTS; ++i)
            statuses[i] = ItemText(dialog, 3000 + i);
        PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    INT_PTR result = DiagDialogRunForTest(nullptr, log.c_str(), Hook);
    driver.join();

    EXPECT_TRUE(offered);
    EXPECT_EQ(result, 1);
    for (const std::string & status : statuses)
        EXPECT_EQ(status, "Complete");
    std::string text = DiagTestReadFile(log);
    EXPECT_NE(text.find("Test complete\r\n<EOF>\r\n"), std::string::npos);
    // The system's report, read back from its temporary file, once.
    EXPECT_EQ(DiagTestCount(text, "dxdiag.exe\" /whql:off /t \""), 1u);
    EXPECT_EQ(DiagTestCount(text, "ipconfig.exe\" /all <--*"), 1u);
    DeleteFileW(log.c_str());
}

}  // namespace
