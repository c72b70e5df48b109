// CtFilterTest: tests of the chat filter.
// The player's word file over a table of lines, its refresh by store time and clock, bad word files, and the
// message-of-the-day file's lists by level and by the server's filter state.
#include "Game/Chat/CtFilter.h"
#include "Game/Chat/CtFilterForTest.h"

#include "Base/Os/Win32/Install/InstallForTest.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Prop.h"
#include "Base/Rtl/Time.h"
#include "Game/Net/Cli/GcAccount.h"
#include "Game/Net/Cli/GcApiForTest.h"
#include "../Net/Cli/GcScratchArchive.h"
#include "TestUtil.h"

#include <string>
#include <vector>
#include <windows.h>

namespace {

// Store times the tests give the player's file (Windows file times).
const u64 CT_TEST_TIME = 0x01D5000000000000ull;
const u64 CT_TEST_SECOND = 10000000ull;

// The text as a UTF-16 little-endian profile file with its byte-order mark.
std::string CtTestUtf16 (const std::wstring & text) {
    std::string bytes("\xFF\xFE");
    for (wchar_t ch : text) {
        bytes += (char)(ch & 0xFF);
        bytes += (char)(ch >> 8);
    }
    return bytes;
}

class CtFilterTest : public ::testing::Test {
protected:
    void SetUp () override {
        m_context = PropContextCreate(PROP_FLAG_INTERACTIVE);
        PropContextSet(m_context);
        EventContextMarkCreated();
        TimeContextSet(TIME_EPOCH_2001 + 1000 * TIME_FILETIME_PER_SECOND, 5000);
        m_folder = TestScratchFolder(L"CtFilterUser");
        InSetUserDataPathForTest(m_folder.c_str());
        GcAccountResetForTest();
        ChatFilterResetForTest();
    }

    void TearDown () override {
        ChatFilterResetForTest();
        GcAccountResetForTest();
        InSetUserDataPathForTest(nullptr);
        TestRemoveTree(m_folder);
        EventContextMarkDestroyed();
        PropContextSet(nullptr);
        PropContextDestroy(m_context);
    }

    std::wstring UserFile () const { return m_folder + L"\\" CT_FILTER_USER_FILE; }

    // The player's file: the lines below its "ChatFilter" header, stored at the time given.
    void WriteUserFile (const std::wstring & lines, u64 storeTime) const {
        std::string bytes = CtTestUtf16(L"[ChatFilter]\r\n" + lines + L"\r\n");
        HANDLE file = CreateFileW(UserFile().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        EXPECT_TRUE(WriteFile(file, bytes.data(), (DWORD)bytes.size(), &written, nullptr));
        CloseHandle(file);
        // The time is set on its own, after the content is closed, so that
        // nothing the writing does moves it.
        file = CreateFileW(UserFile().c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        FILETIME time = { (DWORD)storeTime, (DWORD)(storeTime >> 32) };
        EXPECT_TRUE(SetFileTime(file, nullptr, nullptr, &time));
        CloseHandle(file);
    }

    static std::wstring Apply (const std::wstring & line, unsigned level) {
        std::vector<wchar_t> text(line.begin(), line.end());
        text.push_back(0);
        ChatFilterApply(text.data(), level);
        return text.data();
    }

    PropContext * m_context = nullptr;
    std::wstring  m_folder;
};

//============================================================================
// The player's word file
//============================================================================
struct CtFileCase {
    const char * name;
    std::wstring file;      // the lines of the "ChatFilter" section
    unsigned     level;
    std::wstring text;
    std::wstring expected;
    int          errors;    // Error lines of the word reader
};

std::vector<CtFileCase> CtFileCases () {
    std::wstring manyWords;
    for (unsigned i = 0; i <= 4096; ++i)
        manyWords += L"w" + std::to_wstring(i) + L"=Censor,Word\r\n";
    const std::wstring longWord(257, L'x');
    return {
        // Whole words: alone, inside a word, in capitals, and the first occurrence only looked at.
        { "WordAlone", L"darn=Censor,Word", 0, L"darn it", L"---- it", 0 },
        { "WordInsideWord", L"darn=Censor,Word", 0, L"darnit", L"darnit", 0 },
        { "WordCapitals", L"darn=Censor,Word", 0, L"DARN.", L"----.", 0 },
        { "WordFirstOccurrenceOnly", L"darn=Censor,Word", 0, L"darnit darn", L"darnit darn", 0 },
        // Every character that may stand beside a whole word, and some that may not.
        { "WordBoundsCommaColon", L"darn=Censor,Word", 0, L"a,darn:b", L"a,----:b", 0 },
        { "WordBoundsSemicolonLess", L"darn=Censor,Word", 0, L";darn<", L";----<", 0 },
        { "WordBoundsGreaterQuote", L"darn=Censor,Word", 0, L">darn\"", L">----\"", 0 },
        { "WordBoundsHyphenDot", L"darn=Censor,Word", 0, L"-darn.", L"-----.", 0 },
        { "WordBoundsQuoteBlank", L"darn=Censor,Word", 0, L"\"darn x", L"\"---- x", 0 },
        { "WordNotBoundUnderscore", L"darn=Censor,Word", 0, L"_darn", L"_darn", 0 },
        { "WordNotBoundBang", L"darn=Censor,Word", 0, L"darn!", L"darn!", 0 },
        { "WordNotBoundTab", L"darn=Censor,Word", 0, L"\tdarn", L"\tdarn", 0 },
        // Anywhere: inside words, the first occurrence only.
        { "AnywhereInsideWord", L"darn=Censor", 0, L"darnit", L"----it", 0 },
        { "AnywhereFirstOnly", L"darn=Censor", 0, L"darn darn", L"---- darn", 0 },
        // Suppress empties the whole text, in any case, and the censor list is not applied after it.
        { "SuppressAnyCase", L"spam=Suppress", 0, L"cheap SpAm here", L"", 0 },
        { "SuppressInsideWord", L"spam=Suppress", 0, L"antispammer", L"", 0 },
        { "SuppressBeforeCensor", L"spa=Censor\r\nspam=Suppress", 0, L"spam", L"", 0 },
        { "SuppressWholeWordInsideWord", L"spam=Suppress,Word", 0, L"spammer darn", L"spammer darn", 0 },
        { "SuppressMissesCensorStill", L"spam=Suppress\r\ndarn=Censor", 0, L"darn it", L"---- it", 0 },
        // The first value: other ones leave the word out, none or an empty one censors anywhere.
        { "OtherFirstValueIgnored", L"darn=Blank", 0, L"darn", L"darn", 1 },
        { "NoValueCensorsAnywhere", L"darn", 0, L"undarned", L"un----ed", 0 },
        { "EmptyFirstValueCensors", L"darn=,Word", 0, L"a darn", L"a ----", 0 },
        { "ValuesIgnoreCase", L"darn=cEnSoR,wOrD", 0, L"darnit", L"darnit", 0 },
        { "SuppressIgnoresCase", L"spam=SUPPRESS", 0, L"spam", L"", 0 },
        { "SecondValueNotWordIsAnywhere", L"darn=Censor,Words", 0, L"darnit", L"----it", 0 },
        // Entries in the file's order; other sections are not the filter's.
        { "FileOrder", L"dar=Censor\r\ndarn=Censor", 0, L"darn", L"---n", 0 },
        { "OtherSectionIgnored", L"darn=Censor\r\n[Other]\r\nheck=Censor", 0, L"heck darn", L"heck ----", 0 },
        // The fixed filter runs first: at level 1 it masks the word before the player's list sees it.
        { "FixedFilterFirst", L"blorf=Suppress", 1, L"blorf", L"-----", 0 },
        { "FixedFilterLevelZero", L"blorf=Suppress", 0, L"blorf", L"", 0 },
        // Bad word files: what is refused is logged and the rest kept.
        { "EmptyWordLeftOut", L"=Suppress\r\ndarn", 0, L"a darn", L"a ----", 1 },
        { "LongWordLeftOut", longWord + L"=Suppress", 0, longWord, longWord, 1 },
        { "LongestWordKept", longWord.substr(1) + L"=Suppress", 0, longWord, L"", 0 },
        { "WordsPastCapLeftOut", manyWords, 0, L"w4095 w4096", L"----- w4096", 1 },
    };
}

TEST_F(CtFilterTest, UserFileTable) {
    for (const CtFileCase & c : CtFileCases()) {
        SCOPED_TRACE(c.name);
        ChatFilterResetForTest();
        WriteUserFile(c.file, CT_TEST_TIME);
        CTestLogCapture log;
        EXPECT_EQ(Apply(c.text, c.level), c.expected);
        int errors = 0;
        for (const TestLogLine & line : log.Lines()) {
            if (line.first == LOG_ERROR) {
                EXPECT_EQ(line.second.rfind(L"CtFilterRead: ", 0), 0u);
                ++errors;
            }
        }
        EXPECT_EQ(errors, c.errors);
    }
}

// The file is looked at again once a second has passed, and read again only
// when it was stored later; one that does not open keeps the lists.
TEST_F(CtFilterTest, UserFileRefresh) {
    EXPECT_EQ(Apply(L"darn heck", 0), L"darn heck");     // no file: no lists
    WriteUserFile(L"darn=Censor", CT_TEST_TIME);
    EXPECT_EQ(Apply(L"darn heck", 0), L"---- heck");     // not loaded yet: looked at at once

    // Rewritten with the same store time: kept, however long after.
    WriteUserFile(L"heck=Censor", CT_TEST_TIME);
    TimeContextAdvance(5000);
    EXPECT_EQ(Apply(L"darn heck", 0), L"---- heck");
    // Stored earlier: kept.
    WriteUserFile(L"heck=Censor", CT_TEST_TIME - CT_TEST_SECOND);
    TimeContextAdvance(1000);
    EXPECT_EQ(Apply(L"darn heck", 0), L"---- heck");

    // Stored later: read again once a second has passed since the last look.
    WriteUserFile(L"heck=Censor", CT_TEST_TIME + CT_TEST_SECOND);
    TimeContextAdvance(999);
    EXPECT_EQ(Apply(L"darn heck", 0), L"---- heck");
    TimeContextAdvance(1);
    EXPECT_EQ(Apply(L"darn heck", 0), L"darn ----");

    // Gone: the lists stay as they were.
    EXPECT_TRUE(DeleteFileW(UserFile().c_str()));
    TimeContextAdvance(1000);
    EXPECT_EQ(Apply(L"darn heck", 0), L"darn ----");
}

TEST_F(CtFilterTest, NullTextAsserts) {
    EXPECT_ASSERTION(ChatFilterApply(nullptr, 0), "text");
}

//============================================================================
// The message-of-the-day file's lists
//============================================================================
class CtFilterArchiveTest : public CtFilterTest {
protected:
    static void PutMotd (const std::wstring & filterLines) {
        CScratchArchive::Put(10, CtTestUtf16(L"[News]\r\nheader=darn\r\n[ChatFilter]\r\n" + filterLines + L"\r\n"));
    }

    CScratchArchive m_archive { L"CtFilterArchive" };
};

// Level 0 never reads the file: the lists read later are the ones of that time.
TEST_F(CtFilterArchiveTest, LevelZeroNeverReads) {
    GcAccountSetChatFilterReady();
    PutMotd(L"rude=Suppress");
    EXPECT_EQ(Apply(L"so rude meh", 0), L"so rude meh");
    PutMotd(L"meh=Censor,Word");
    EXPECT_EQ(Apply(L"so rude meh", 1), L"so rude ---");
    // Read once: a later file changes nothing.
    PutMotd(L"rude=Suppress");
    EXPECT_EQ(Apply(L"so rude meh", 2), L"so rude ---");
}

// Until the server's list is processed the file is not read, and it is
// tried again on the next call.
TEST_F(CtFilterArchiveTest, WaitsForTheServersList) {
    PutMotd(L"rude=Suppress");
    EXPECT_EQ(Apply(L"so rude", 1), L"so rude");
    GcAccountSetChatFilterReady();
    EXPECT_EQ(Apply(L"so rude", 1), L"");
}

// The player's lists first, then the server's: each list pair suppresses
// before it censors.
TEST_F(CtFilterArchiveTest, AfterThePlayersLists) {
    GcAccountSetChatFilterReady();
    WriteUserFile(L"rude=Censor", CT_TEST_TIME);
    PutMotd(L"rude=Suppress\r\nmeh=Censor");
    EXPECT_EQ(Apply(L"so rude meh", 1), L"so ---- ---");
}

// The server's suppress list before its censor list.
TEST_F(CtFilterArchiveTest, ArchiveSuppressesFirst) {
    GcAccountSetChatFilterReady();
    PutMotd(L"ba=Censor\r\nbad=Suppress");
    EXPECT_EQ(Apply(L"a bad", 1), L"");
    EXPECT_EQ(Apply(L"a bat", 1), L"a --t");
}

// A missing file is logged once and read as empty lists.
TEST_F(CtFilterArchiveTest, MissingFileLoggedOnce) {
    GcAccountSetChatFilterReady();
    CTestLogCapture log;
    EXPECT_EQ(Apply(L"so rude", 1), L"so rude");
    PutMotd(L"rude=Suppress");
    EXPECT_EQ(Apply(L"so rude", 1), L"so rude");
    std::vector<TestLogLine> lines = log.Lines();
    int failed = 0;
    for (const TestLogLine & line : lines) {
        if (line.second.find(L"Failed to load message of the day file.") != std::wstring::npos) {
            EXPECT_EQ(line.first, LOG_ERROR);
            ++failed;
        }
    }
    EXPECT_EQ(failed, 1);
}

} // namespace
