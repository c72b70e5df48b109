// LogTest: tests of logging: the queue and its readers, line length, log files and threads.
#include "Base/Rtl/Log.h"

#include <gtest/gtest.h>
#include "TestUtil.h"
#include <stdio.h>
#include <string>
#include <thread>
#include <utility>
#include <vector>
#include <windows.h>

namespace {

typedef std::pair<int, std::wstring> Line;

std::vector<Line> ReadAll (LogQueue * reader) {
    std::vector<Line> lines;
    int               severity = -1;
    while (const wchar_t * text = LogQueueRead(reader, &severity))
        lines.push_back({ severity, text });
    EXPECT_EQ(severity, LOG_QUEUE_EMPTY);
    return lines;
}

// Lines kept in memory right now, as a reader over all of them sees them.
std::vector<Line> KeptLines () {
    LogQueue *        probe = LogQueueCreate(LOG_QUEUE_FROM_START);
    std::vector<Line> lines = ReadAll(probe);
    LogQueueDestroy(probe);
    return lines;
}

} // namespace

//============================================================================
// Queue
//============================================================================
TEST(LogQueue, ReaderFromStartReadsKeptLines) {
    // Lines logged with no reader are not kept.
    LogPrint(LOG_ERROR, "nobody keeps this");
    EXPECT_TRUE(KeptLines().empty());

    LogQueue * keeper = LogQueueCreate(0);
    LogPrint(LOG_ERROR, "one");
    LogPrint(LOG_PERF, "two %d", 2);
    LogPrintW(LOG_FATAL, L"three %s", L"3");

    LogQueue * all   = LogQueueCreate(LOG_QUEUE_FROM_START);
    LogQueue * later = LogQueueCreate(0);
    std::vector<Line> expect = { { LOG_ERROR, L"one" }, { LOG_PERF, L"two 2" }, { LOG_FATAL, L"three 3" } };
    EXPECT_EQ(ReadAll(all), expect);
    // Still empty on a second look.
    int severity = -1;
    EXPECT_EQ(LogQueueRead(all, &severity), nullptr);
    EXPECT_EQ(severity, LOG_QUEUE_EMPTY);
    EXPECT_TRUE(ReadAll(later).empty());

    LogPrint(LOG_DEBUG, "four");
    expect = { { LOG_DEBUG, L"four" } };
    EXPECT_EQ(ReadAll(later), expect);
    EXPECT_EQ(ReadAll(all), expect);

    LogQueueDestroy(later);
    LogQueueDestroy(all);
    LogQueueDestroy(keeper);
    // The last reader gone, nothing is kept and new lines are not kept either.
    LogPrint(LOG_ERROR, "after");
    EXPECT_TRUE(KeptLines().empty());
}

TEST(LogQueue, ReadReleasesPassedLines) {
    LogQueue * reader = LogQueueCreate(0);
    LogPrint(LOG_ERROR, "first");
    int severity = -1;
    EXPECT_STREQ(LogQueueRead(reader, &severity), L"first");
    EXPECT_EQ(severity, LOG_ERROR);
    // The line just returned stays alive for its reader.
    EXPECT_EQ(KeptLines(), (std::vector<Line>{ { LOG_ERROR, L"first" } }));

    LogPrint(LOG_ERROR, "second");
    LogPrint(LOG_PERF, "third");
    EXPECT_STREQ(LogQueueRead(reader, &severity), L"second");
    EXPECT_EQ(severity, LOG_ERROR);
    EXPECT_EQ(KeptLines(), (std::vector<Line>{ { LOG_ERROR, L"second" }, { LOG_PERF, L"third" } }));

    EXPECT_STREQ(LogQueueRead(reader, &severity), L"third");
    EXPECT_EQ(LogQueueRead(reader, &severity), nullptr);
    EXPECT_EQ(severity, LOG_QUEUE_EMPTY);
    EXPECT_TRUE(KeptLines().empty());
    LogQueueDestroy(reader);
}

TEST(LogQueue, TwoReaders) {
    LogQueue * slow = LogQueueCreate(0);
    LogQueue * fast = LogQueueCreate(0);
    LogPrint(LOG_ERROR, "a");
    LogPrint(LOG_ERROR, "b");
    LogPrint(LOG_ERROR, "c");

    std::vector<Line> abc = { { LOG_ERROR, L"a" }, { LOG_ERROR, L"b" }, { LOG_ERROR, L"c" } };
    EXPECT_EQ(ReadAll(fast), abc);
    // The slow reader still holds every line it has not passed.
    EXPECT_EQ(KeptLines(), abc);

    int severity;
    EXPECT_STREQ(LogQueueRead(slow, &severity), L"a");
    LogPrint(LOG_ERROR, "d");
    EXPECT_STREQ(LogQueueRead(slow, &severity), L"b");
    EXPECT_EQ(KeptLines(), (std::vector<Line>{ { LOG_ERROR, L"b" }, { LOG_ERROR, L"c" }, { LOG_ERROR, L"d" } }));
    EXPECT_STREQ(LogQueueRead(fast, &severity), L"d");

    // Destroying the slow reader releases what only it held.
    LogQueueDestroy(slow);
    EXPECT_EQ(KeptLines(), (std::vector<Line>{ { LOG_ERROR, L"d" } }));
    EXPECT_EQ(LogQueueRead(fast, &severity), nullptr);
    LogQueueDestroy(fast);
}

TEST(LogQueue, LongLinesAreCut) {
    std::string  narrow(2000, 'n');
    std::wstring wide(2000, L'w');
    LogQueue *   reader = LogQueueCreate(0);
    LogPrint(LOG_ERROR, "%s", narrow.c_str());
    LogPrintW(LOG_ERROR, L"%s", wide.c_str());
    LogPrint(LOG_ERROR, "%s!", narrow.c_str() + 2000 - 1023);     // 1,024 characters: one too many
    std::vector<Line> lines = ReadAll(reader);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].second, std::wstring(1023, L'n'));
    EXPECT_EQ(lines[1].second, std::wstring(1023, L'w'));
    EXPECT_EQ(lines[2].second, std::wstring(1023, L'n'));
    LogQueueDestroy(reader);
}

// A narrow format with a wide path outside the code page (a Cyrillic, a CJK
// folder name) keeps the whole line, the text after the path included.
TEST(LogQueue, WideArgumentsOfNarrowFormatsAreWhole) {
    const wchar_t * path = L"C:\\Users\\J\u00f6rg\\\u0414\u0430\u043d\\\u4e2d\u6587\\Vd.dat";
    auto line = [&](const wchar_t * before, const wchar_t * after) {
        return std::wstring(before) + path + after;
    };
    const std::wstring expects[] = {
        line(L"archive ", L" not opened"),
        line(L"ok in ", L" (5) 100%"),
        line(L"[", L"] [x] [narrow]"),
    };
    LogQueue * reader = LogQueueCreate(0);
    LogPrint(LOG_ERROR, "archive %S not opened", path);
    LogPrint(LOG_ERROR, "%s in %S (%d) 100%%", "ok", path, 5);
    LogPrint(LOG_ERROR, "[%ls] [%C] [%hs]", path, L'x', "narrow");
    std::vector<Line> lines = ReadAll(reader);
    ASSERT_EQ(lines.size(), arrsize(expects));
    for (unsigned i = 0; i < arrsize(expects); ++i)
        EXPECT_EQ(lines[i].second, expects[i]) << "line " << i;

    // Cut to the line's length as any other line.
    std::wstring long_(2000, L'\u4e2d');
    LogPrint(LOG_ERROR, "%S", long_.c_str());
    lines = ReadAll(reader);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].second, std::wstring(1023, L'\u4e2d'));
    LogQueueDestroy(reader);
}

TEST(LogQueue, Misuse) {
    EXPECT_ASSERTION(LogQueueRead(nullptr, nullptr), "node");
    EXPECT_ASSERTION(LogQueueDestroy(nullptr), "logQ");
    EXPECT_ASSERTION(LogPrint(LOG_NUM_LOGTYPES, "x"), "severity >= 0 && severity < LOG_NUM_LOGTYPES");
}

//============================================================================
// Files
//============================================================================
TEST(LogFile, LinesOnDisk) {
    unsigned handle = LogFileOpen(L"LogTestLines.log");
    ASSERT_EQ(handle, 1u);
    LogPrint(LOG_ERROR, "text");
    // Flushed line by line: the bytes are there while the file is open.
    EXPECT_EQ(TestReadFile(L"LogTestLines.log"), "Error: text\r\n");
    LogPrint(LOG_DEBUG, "d %d", 1);
    LogPrint(LOG_PERF, "p");
    LogPrintW(LOG_FATAL, L"f %s", L"wide");
    LogFileClose(handle);
    EXPECT_EQ(TestReadFile(L"LogTestLines.log"), "Error: text\r\nDebug: d 1\r\nPerf: p\r\nFatal: f wide\r\n");

    // Closed: the sink is gone, nothing more is written.
    LogPrint(LOG_ERROR, "late");
    EXPECT_EQ(TestReadFile(L"LogTestLines.log"), "Error: text\r\nDebug: d 1\r\nPerf: p\r\nFatal: f wide\r\n");
    remove("LogTestLines.log");
}

// A folder name outside the ANSI code page (U+4E2D) still takes the log.
TEST(LogFile, WidePathOpens) {
    const wchar_t * folder = L"LogTest\u4E2D";
    const wchar_t * path   = L"LogTest\u4E2D\\wide.log";
    CreateDirectoryW(folder, nullptr);
    unsigned handle = LogFileOpen(path);
    ASSERT_EQ(handle, 1u);
    LogPrint(LOG_ERROR, "in a wide folder");
    LogFileClose(handle);

    std::string bytes;
    if (FILE * file = _wfopen(path, L"rb")) {
        char   buffer[256];
        size_t read = fread(buffer, 1, sizeof(buffer), file);
        bytes.assign(buffer, read);
        fclose(file);
    }
    EXPECT_EQ(bytes, "Error: in a wide folder\r\n");
    DeleteFileW(path);
    RemoveDirectoryW(folder);
}

TEST(LogFile, UnmappableCharacterKeepsTheLine) {
    unsigned handle = LogFileOpen(L"LogTestWide.log");
    ASSERT_EQ(handle, 1u);
    LogPrintW(LOG_ERROR, L"before \u4e2d\u20ac after");
    LogFileClose(handle);
    std::string bytes = TestReadFile(L"LogTestWide.log");
    EXPECT_EQ(bytes.rfind("Error: before ", 0), 0u) << bytes;
    ASSERT_GE(bytes.size(), 8u);
    EXPECT_EQ(bytes.substr(bytes.size() - 8), " after\r\n") << bytes;
    remove("LogTestWide.log");
}

TEST(LogFile, OpenTruncates) {
    FILE * old = fopen("LogTestTrunc.log", "wb");
    ASSERT_TRUE(old);
    fputs("old content\n", old);
    fclose(old);
    unsigned handle = LogFileOpen(L"LogTestTrunc.log");
    ASSERT_EQ(handle, 1u);
    LogPrint(LOG_PERF, "new");
    LogFileClose(handle);
    EXPECT_EQ(TestReadFile(L"LogTestTrunc.log"), "Perf: new\r\n");
    remove("LogTestTrunc.log");
}

TEST(LogFile, BadHandlesAndPathsAreIgnored) {
    EXPECT_EQ(LogFileOpen(L"no such folder\\x.log"), 0u);
    LogFileClose(1);    // nothing open

    unsigned handle = LogFileOpen(L"LogTestBad.log");
    ASSERT_EQ(handle, 1u);
    LogFileClose(0);
    LogFileClose(2);
    LogFileClose(0xFFFFFFFF);
    LogPrint(LOG_ERROR, "still open");
    LogFileClose(handle);
    EXPECT_EQ(TestReadFile(L"LogTestBad.log"), "Error: still open\r\n");
    remove("LogTestBad.log");
}

TEST(LogFile, ClosingMiddleFileMovesLastIntoItsHandle) {
    const wchar_t * names[] = { L"LogTestA.log", L"LogTestB.log", L"LogTestC.log" };
    EXPECT_EQ(LogFileOpen(L"LogTestA.log"), 1u);
    EXPECT_EQ(LogFileOpen(L"LogTestB.log"), 2u);
    EXPECT_EQ(LogFileOpen(L"LogTestC.log"), 3u);
    LogPrint(LOG_ERROR, "all");
    LogFileClose(2);
    LogPrint(LOG_ERROR, "a and c");
    LogFileClose(3);    // beyond the count now
    LogFileClose(2);    // was C's handle
    LogPrint(LOG_ERROR, "a");
    LogFileClose(1);

    EXPECT_EQ(TestReadFile(names[0]), "Error: all\r\nError: a and c\r\nError: a\r\n");
    EXPECT_EQ(TestReadFile(names[1]), "Error: all\r\n");
    EXPECT_EQ(TestReadFile(names[2]), "Error: all\r\nError: a and c\r\n");
    for (const wchar_t * name : names)
        _wremove(name);
}

// A second opener of a log that is open (another copy of the program) is
// refused before it can truncate the lines already written.
TEST(LogFile, OpenLogIsNeitherTruncatedNorSharedForWriting) {
    unsigned first = LogFileOpen(L"LogTestHeld.log");
    ASSERT_EQ(first, 1u);
    LogPrint(LOG_DEBUG, "first copy's line");
    EXPECT_EQ(LogFileOpen(L"LogTestHeld.log"), 0u);
    EXPECT_EQ(TestReadFile(L"LogTestHeld.log"), "Debug: first copy's line\r\n");

    // Another process opening it for writing the way the C runtime does.
    FILE * other = _wfopen(L"LogTestHeld.log", L"w");
    EXPECT_EQ(other, nullptr);
    if (other)
        fclose(other);
    LogPrint(LOG_DEBUG, "second line");
    LogFileClose(first);
    EXPECT_EQ(TestReadFile(L"LogTestHeld.log"), "Debug: first copy's line\r\nDebug: second line\r\n");
    remove("LogTestHeld.log");
}

TEST(LogHold, HeldLinesComeFirstInTheFirstFileOpened) {
    LogHoldBegin();
    LogPrint(LOG_ERROR, "before %d", 1);
    LogPrintW(LOG_DEBUG, L"before %d", 2);
    unsigned handle = LogFileOpen(L"LogTestHoldA.log");
    ASSERT_EQ(handle, 1u);
    LogPrint(LOG_PERF, "after");
    LogFileClose(handle);
    EXPECT_EQ(TestReadFile(L"LogTestHoldA.log"), "Error: before 1\r\nDebug: before 2\r\nPerf: after\r\n");

    // The open ended the holding: a later file starts empty.
    LogPrint(LOG_DEBUG, "between");
    handle = LogFileOpen(L"LogTestHoldB.log");
    ASSERT_EQ(handle, 1u);
    LogFileClose(handle);
    EXPECT_EQ(TestReadFile(L"LogTestHoldB.log"), "");
    remove("LogTestHoldA.log");
    remove("LogTestHoldB.log");
}

TEST(LogHold, EndDropsWhatIsHeldAndAFailedOpenKeepsIt) {
    LogHoldBegin();
    LogPrint(LOG_ERROR, "kept");
    EXPECT_EQ(LogFileOpen(L"no such folder\\x.log"), 0u);
    unsigned handle = LogFileOpen(L"LogTestHoldC.log");
    ASSERT_EQ(handle, 1u);
    LogFileClose(handle);
    EXPECT_EQ(TestReadFile(L"LogTestHoldC.log"), "Error: kept\r\n");

    LogHoldBegin();
    LogPrint(LOG_ERROR, "dropped");
    LogHoldEnd();
    handle = LogFileOpen(L"LogTestHoldC.log");
    ASSERT_EQ(handle, 1u);
    LogFileClose(handle);
    EXPECT_EQ(TestReadFile(L"LogTestHoldC.log"), "");
    remove("LogTestHoldC.log");
}

// The hold is bounded: the earliest lines are kept whole and the rest counted.
TEST(LogHold, LinesPastTheBoundAreCounted) {
    const std::string pad(500, 'x');
    LogHoldBegin();
    for (unsigned i = 0; i < 100; ++i)
        LogPrint(LOG_DEBUG, "%03u %s", i, pad.c_str());
    unsigned handle = LogFileOpen(L"LogTestHoldD.log");
    ASSERT_EQ(handle, 1u);
    LogFileClose(handle);
    std::string text = TestReadFile(L"LogTestHoldD.log");
    remove("LogTestHoldD.log");

    // Held, a line is "Debug: NNN " + 500 + LF = 512 bytes: 32 KiB holds 64.
    unsigned kept = 0;
    for (size_t at = 0; (at = text.find("Debug: ", at)) != std::string::npos; at += 7)
        ++kept;
    EXPECT_EQ(kept, 64u);
    EXPECT_NE(text.find("Debug: 063 "), std::string::npos);
    EXPECT_EQ(text.find("Debug: 064 "), std::string::npos);
    EXPECT_NE(text.find("Error: Log: 36 lines logged before the log file opened were not kept\r\n"), std::string::npos)
        << text.substr(text.size() > 200 ? text.size() - 200 : 0);
}

//============================================================================
// Threads
//============================================================================
TEST(Log, LinesFromThreadsArriveWhole) {
    const unsigned THREADS = 4, LINES = 250;
    const std::string pad(200, '.');
    LogQueue * reader = LogQueueCreate(0);
    unsigned   file   = LogFileOpen(L"LogTestThreads.log");
    ASSERT_EQ(file, 1u);

    std::vector<std::thread> threads;
    for (unsigned t = 0; t < THREADS; ++t) {
        threads.emplace_back([t, &pad] {
            for (unsigned i = 0; i < LINES; ++i) {
                if (i & 1)
                    LogPrint(LOG_PERF, "thread %u line %u %s", t, i, pad.c_str());
                else
                    LogPrintW(LOG_PERF, L"thread %u line %u %S", t, i, pad.c_str());
            }
        });
    }
    for (std::thread & thread : threads)
        thread.join();
    LogFileClose(file);

    // Each line whole, each thread's lines in its own order.
    unsigned next[THREADS] = {};
    for (const Line & line : ReadAll(reader)) {
        unsigned t, i;
        wchar_t  rest[256];
        ASSERT_EQ(swscanf(line.second.c_str(), L"thread %u line %u %255ls", &t, &i, rest), 3) << line.second;
        ASSERT_LT(t, THREADS);
        EXPECT_EQ(i, next[t]++);
        EXPECT_EQ(std::wstring(rest), std::wstring(pad.begin(), pad.end()));
        EXPECT_EQ(line.first, LOG_PERF);
    }
    for (unsigned t = 0; t < THREADS; ++t)
        EXPECT_EQ(next[t], LINES);
    LogQueueDestroy(reader);

    std::string bytes = TestReadFile(L"LogTestThreads.log");
    unsigned    fileNext[THREADS] = {};
    size_t      start = 0, lineCount = 0;
    for (size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2, ++lineCount) {
        std::string line = bytes.substr(start, end - start);
        unsigned    t, i;
        char        rest[256];
        ASSERT_EQ(sscanf(line.c_str(), "Perf: thread %u line %u %255s", &t, &i, rest), 3) << line;
        ASSERT_LT(t, THREADS);
        EXPECT_EQ(i, fileNext[t]++);
        EXPECT_EQ(std::string(rest), pad);
    }
    EXPECT_EQ(start, bytes.size());
    EXPECT_EQ(lineCount, THREADS * LINES);
    remove("LogTestThreads.log");
}
