// LogOnceTest: tests of rate-limited logging: once per source line and text in ten seconds.
#include "Base/Rtl/Log.h"
#include "Base/Os/Win32/Exe/Exe.h"
#include "Base/Os/Win32/Exe/ExeForTest.h"

#include "TestUtil.h"

#include <string>
#include <utility>
#include <vector>

namespace {



// Both calls of a pair must come from one source line.
void FromLineA (const char * text) {
    LogPrintOnce(LOG_ERROR, __FILE__, __LINE__, "%s", text);
}

void FromLineB (const char * text) {
    LogPrintOnce(LOG_ERROR, __FILE__, __LINE__, "%s", text);
}

// Moves the millisecond clock for the life of the object.
class ClockShift {
public:
    explicit ClockShift (u32 ms) : m_previous(ExeTimeSetNowForTest(ExeTimeGetMs() + ms)) {}
    ~ClockShift () { ExeTimeSetOffsetForTest(m_previous); }

private:
    u32 m_previous;
};

} // namespace

TEST(LogOnce, SameLineAndTextWaitsTenSeconds) {
    CTestLogCapture capture;
    FromLineA("quiet for ten seconds");
    FromLineA("quiet for ten seconds");
    std::vector<TestLogLine> lines = capture.Lines();
    ASSERT_EQ(lines.size(), 1u);
    // A refusal logged once is still an Error line.
    EXPECT_EQ(lines[0], TestLogLine(LOG_ERROR, L"quiet for ten seconds"));

    {
        ClockShift shift(9990);
        FromLineA("quiet for ten seconds");
        EXPECT_TRUE(capture.Lines().empty());
    }
    {
        ClockShift shift(10000);
        FromLineA("quiet for ten seconds");
        EXPECT_EQ(capture.Lines().size(), 1u);
    }
}

TEST(LogOnce, AnotherLineOrTextIsWrittenAtOnce) {
    CTestLogCapture capture;
    FromLineA("from two lines");
    FromLineB("from two lines");
    FromLineA("another text");
    std::vector<TestLogLine> lines = capture.Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1].second, L"from two lines");
    EXPECT_EQ(lines[2].second, L"another text");

    // A file is told by its address, as __FILE__ gives it.
    static const char s_otherFile[] = __FILE__;
    LogPrintOnce(LOG_DEBUG, s_otherFile, 1, "same place %d", 1);
    LogPrintOnce(LOG_DEBUG, __FILE__, 1, "same place %d", 1);
    LogPrintOnce(LOG_DEBUG, s_otherFile, 1, "same place %d", 1);
    EXPECT_EQ(capture.Lines().size(), 2u);
}

TEST(LogOnce, TextIsFormattedOnce) {
    CTestLogCapture capture;
    FromLineA("100%d %s");
    LogPrintOnceW(LOG_FATAL, __FILE__, __LINE__, L"%s=%d", L"wide", 7);
    std::vector<TestLogLine> lines = capture.Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].second, L"100%d %s");
    EXPECT_EQ(lines[1], TestLogLine(LOG_FATAL, L"wide=7"));
}

// Each severity reaches the log as given.
TEST(LogOnce, TheSeverityGivenIsKept) {
    CTestLogCapture capture;
    for (int severity = LOG_DEBUG; severity < LOG_NUM_LOGTYPES; ++severity)
        LogPrintOnce(severity, __FILE__, __LINE__, "severity %d", severity);
    std::vector<TestLogLine> lines = capture.Lines();
    ASSERT_EQ(lines.size(), (size_t)LOG_NUM_LOGTYPES);
    for (int severity = LOG_DEBUG; severity < LOG_NUM_LOGTYPES; ++severity)
        EXPECT_EQ(lines[severity], TestLogLine(severity, L"severity " + std::to_wstring(severity)));
}

TEST(LogOnce, LongTextIsCut) {
    CTestLogCapture capture;
    std::string  narrow(3000, 'n');
    std::wstring wide(3000, L'w');
    LogPrintOnce(LOG_PERF, __FILE__, __LINE__, "%s", narrow.c_str());
    LogPrintOnceW(LOG_PERF, __FILE__, __LINE__, L"%s", wide.c_str());
    std::vector<TestLogLine> lines = capture.Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].second, std::wstring(1023, L'n'));
    EXPECT_EQ(lines[1].second, std::wstring(1023, L'w'));
}

TEST(LogOnce, Misuse) {
    EXPECT_ASSERTION(LogPrintOnce(LOG_NUM_LOGTYPES, __FILE__, __LINE__, "x"),
                     "severity >= 0 && severity < LOG_NUM_LOGTYPES");
    EXPECT_ASSERTION(LogPrintOnceW(-1, __FILE__, __LINE__, L"x"), "severity >= 0 && severity < LOG_NUM_LOGTYPES");
    EXPECT_ASSERTION(LogPrintOnce(LOG_ERROR, __FILE__, __LINE__, nullptr), "format");
}
