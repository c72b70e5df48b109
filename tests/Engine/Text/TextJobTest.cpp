// TextJobTest: decode jobs: when results come, cancelling, languages, bad strings and bad texts given as "".
#include "Engine/Text/Text.h"

#include "TextTestWorld.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

namespace {

// Language 0 has files 7201 and 7202; strings 0..3 say "zero".."three",
// strings 4..7 wait for file 7202, which comes only when a test puts it.
class TextJobFixture : public ::testing::Test {
protected:
    TextJobFixture () : world(L"TextJob") {
        world.Files(0, 7201, 2);
        world.Put(7201, TextFileOf({ TextRecordPlain(L"zero"), TextRecordPlain(L"one"), TextRecordPlain(L"two"),
                                     TextRecordPlain(L"three") }));
    }

    void PutSecondFile (const std::vector<TextBytes> & records) { world.Put(7202, TextFileOf(records)); }

    CTextWorld world;
};

TEST_F(TextJobFixture, ADecodeOfCachedStringsCallsBackBeforeItReturns) {
    // The first decode reads the file, the second finds the string cached:
    // both deliver at once, joined references as one text.
    const std::wstring coded = TextWordsOfRef(1) + L'\x0002' + TextWordsOfRef(3);
    for (unsigned pass = 0; pass < 2; ++pass) {
        TextResults results;
        TextDecode(coded.c_str(), TextCollectResult, &results);
        EXPECT_EQ(results.texts, std::vector<std::wstring>({ L"onethree" })) << "pass " << pass;
    }
}

TEST_F(TextJobFixture, ACancelledJobNeverCallsBack) {
    TextResults cancelled, other;
    TextDecode(TextWordsOfRef(5).c_str(), TextCollectResult, &cancelled);
    TextDecode(TextWordsOfRef(6).c_str(), TextCollectResult, &other);
    TextDecodeCancel(TextCollectResult, &cancelled);
    PutSecondFile({ TextRecordPlain(L"four"), TextRecordPlain(L"five"), TextRecordPlain(L"six"),
                    TextRecordPlain(L"seven") });
    TextCacheAge(32);
    EXPECT_TRUE(cancelled.texts.empty());
    EXPECT_EQ(other.texts, std::vector<std::wstring>({ L"six" }));
    // The pair may decode again, and is heard again.
    TextDecode(TextWordsOfRef(5).c_str(), TextCollectResult, &cancelled);
    EXPECT_EQ(cancelled.texts, std::vector<std::wstring>({ L"five" }));
}

TEST_F(TextJobFixture, JobsKeepTheLanguageOfTheirStart) {
    world.Files(3, 7301, 2);
    world.Put(7301, TextFileOf({ TextRecordPlain(L"null"), TextRecordPlain(L"eins"), TextRecordPlain(L"zwei"),
                                 TextRecordPlain(L"drei") }));
    TextResults english, german;
    TextDecode(TextWordsOfRef(4).c_str(), TextCollectResult, &english);
    TextSetLanguage(3);
    EXPECT_EQ(TextGetLanguage(), 3u);
    TextDecode(TextWordsOfRef(4).c_str(), TextCollectResult, &german);
    PutSecondFile({ TextRecordPlain(L"four"), TextRecordPlain(L"x"), TextRecordPlain(L"x"), TextRecordPlain(L"x") });
    world.Put(7302, TextFileOf({ TextRecordPlain(L"vier"), TextRecordPlain(L"x"), TextRecordPlain(L"x"),
                                 TextRecordPlain(L"x") }));
    TextCacheAge(32);
    EXPECT_EQ(english.texts, std::vector<std::wstring>({ L"four" }));
    EXPECT_EQ(german.texts, std::vector<std::wstring>({ L"vier" }));
}

// Strings from servers and players: each is refused with an Error and
// delivered as "", never fatal.
TEST_F(TextJobFixture, AnInvalidCodedStringIsLoggedAndDeliveredEmpty) {
    struct BadCoded {
        const char * name;
        std::wstring words;
    };
    const BadCoded cases[] = {
        { "an id beyond the language's files", TextWordsOfRef(8) },
        { "an id at the string count", TextWordsOfRef(TEXT_STRING_COUNT) },
        { "a literal run first", std::wstring(L"\x0003" L"ab\x0001") },
        { "a value of four words", std::wstring(L"\x8100\x8100\x8100\x0101") },
        { "a parameter word of kind 16", TextWordsOfRef(1) + L'\x0110' },
        { "a segment never closed", TextWordsOfRef(1) + L'\x010A' + TextWordsOfRef(2) },
        { "a control word in a literal parameter", TextWordsOfRef(1) + L"\x0107" L"a\x0005\x0001" },
        { "nesting 17 deep", [] {
              std::wstring words = TextWordsOfRef(1);
              for (unsigned depth = 0; depth < 17; ++depth)
                  words += L'\x010A' + TextWordsOfRef(1);
              return words + std::wstring(17, L'\x0001');
          }() },
    };
    for (const BadCoded & c : cases) {
        CTestLogCapture log;
        TextResults     results;
        TextDecode(c.words.c_str(), TextCollectResult, &results);
        EXPECT_EQ(results.texts, std::vector<std::wstring>({ L"" })) << c.name;
        bool logged = false;
        for (const TestLogLine & line : log.Lines())
            logged |= line.first == LOG_ERROR && line.second.find(L"invalid coded string") != std::wstring::npos;
        EXPECT_TRUE(logged) << c.name;
    }
    // Nesting 16 deep is still a string.
    std::wstring deep = TextWordsOfRef(1);
    for (unsigned depth = 0; depth < 16; ++depth)
        deep += L'\x010A' + TextWordsOfRef(1);
    deep += std::wstring(16, L'\x0001');
    EXPECT_TRUE(TextValidateCoded(deep.c_str()));
}

TEST_F(TextJobFixture, ATextWithControlUnitsIsLoggedAndDeliveredEmpty) {
    struct ControlCase {
        std::wstring text;
        std::wstring delivered;
    };
    const ControlCase cases[] = {
        { L"a\tb", L"" },
        { std::wstring(L"a\x0001" L"b"), L"" },
        { std::wstring(L"a\x0003" L"b"), L"" },
        { L"a\x001F" L"b", L"" },
        { L"a\nb", L"a\nb" },
    };
    u32 file = 7401;
    for (const ControlCase & c : cases) {
        world.Files(file - 7401 + 4, file, 1);
        world.Put(file, TextFileOf({ TextRecordPlain(c.text), TextRecordPlain(L"x"), TextRecordPlain(L"x"),
                                     TextRecordPlain(L"x") }));
        TextSetLanguage(file - 7401 + 4);
        CTestLogCapture log;
        TextResults     results;
        TextDecode(TextWordsOfRef(0).c_str(), TextCollectResult, &results);
        EXPECT_EQ(results.texts, std::vector<std::wstring>({ c.delivered })) << "file " << file;
        EXPECT_EQ(log.Count(L"Invalid string:"), c.delivered.empty() ? 1 : 0) << "file " << file;
        ++file;
    }
}

// A plain text or a literal parameter may end in a backslash: it escapes
// nothing, and the text is shown without it rather than refused.
TEST_F(TextJobFixture, ABackslashAtTheEndOfALiteralEscapesNothing) {
    PutSecondFile({ TextRecordPlain(L"x"), TextRecordPlain(L"a\\"), TextRecordPlain(L"Hi %str1%"),
                    TextRecordPlain(L"x") });
    struct Case {
        const char * name;
        std::wstring coded;
        std::wstring text;
    };
    const Case cases[] = {
        { "a plain text", L"\x0105", L"a" },     // the words 0105 0000
        { "a plain text before another", TextWordsOfRef(5) + L'\x0002' + TextWordsOfRef(1), L"aone" },
        { "a parameter from a server", TextWordsOfRef(6) + L'\x0107' + L"x\\" + L'\x0001', L"Hi x" },
    };
    for (const Case & c : cases) {
        CTestLogCapture log;
        TextResults     results;
        TextDecode(c.coded.c_str(), TextCollectResult, &results);
        TextCacheAge(32);
        EXPECT_EQ(results.texts, std::vector<std::wstring>({ c.text })) << c.name;
        EXPECT_EQ(log.Count(L"Invalid string:"), 0) << c.name;
    }
}

// A result function that decodes again: no result function ever runs
// inside another, and every job delivers once.
struct JobNesting {
    int                       depth;
    int                       deepest;
    std::vector<std::wstring> texts;
};
JobNesting g_jobNesting;

void JobNestingInner (void *, const wchar_t * text) {
    ++g_jobNesting.depth;
    g_jobNesting.deepest = std::max(g_jobNesting.deepest, g_jobNesting.depth);
    g_jobNesting.texts.push_back(std::wstring(L"inner ") + text);
    --g_jobNesting.depth;
}

void JobNestingOuter (void * param, const wchar_t * text) {
    ++g_jobNesting.depth;
    g_jobNesting.deepest = std::max(g_jobNesting.deepest, g_jobNesting.depth);
    g_jobNesting.texts.push_back(text);
    if (param)
        TextDecode(TextWordsOfRef(2).c_str(), JobNestingInner, nullptr);
    --g_jobNesting.depth;
}

TEST_F(TextJobFixture, AResultFunctionThatDecodesRunsNothingNested) {
    g_jobNesting = JobNesting();
    TextResults cached;
    TextDecode(TextWordsOfRef(0).c_str(), TextCollectResult, &cached);
    ASSERT_EQ(cached.texts, std::vector<std::wstring>({ L"zero" }));
    // Three jobs wait for string 4; the last registered is served first and decodes.
    int marks[3];
    TextDecode(TextWordsOfRef(4).c_str(), JobNestingOuter, nullptr);
    TextDecode(TextWordsOfRef(4).c_str(), JobNestingOuter, &marks[1]);
    TextDecode(TextWordsOfRef(4).c_str(), JobNestingOuter, &marks[2]);
    PutSecondFile({ TextRecordPlain(L"four"), TextRecordPlain(L"x"), TextRecordPlain(L"x"), TextRecordPlain(L"x") });
    TextCacheAge(32);
    EXPECT_EQ(g_jobNesting.deepest, 1);
    EXPECT_EQ(g_jobNesting.texts,
              std::vector<std::wstring>({ L"four", L"four", L"four", L"inner two", L"inner two" }));
}

// One coded string, a name and a number in it, decoded in English and in
// German: substitution, number formatting and the fix-up pass of each language.
TEST(TextJobLanguages, OneCodedStringDecodedInEnglishAndGerman) {
    struct LanguageCase {
        unsigned     language;
        const wchar_t * record;
        std::wstring    text;
    };
    const LanguageCase cases[] = {
        { 0, L"%str1% found [an] egg and %num1% coin[s].", L"Ann [x] found an egg and 1,000 coins." },
        { 3, L"%str1% fand [ein] [n]Ei und %num1% M\u00FCnze[n].", L"Ann [x] fand ein Ei und 1.000 M\u00FCnzen." },
    };
    CTextWorld world(L"TextJobLanguages");
    FileId     file = 7501;
    for (const LanguageCase & c : cases) {
        world.Files(c.language, file, 1);
        world.Put(file, TextFileOf({ TextRecordPlain(c.record), TextRecordPlain(L"x"), TextRecordPlain(L"x"),
                                     TextRecordPlain(L"x") }));
        ++file;
    }
    // Built once, before any language is chosen: the coded string names no language.
    const std::wstring coded = TextBuildParams(0, TEXT_PARAM_STR1, L"Ann [x]", TEXT_PARAM_NUM1, 1000u, TEXT_PARAM_END);
    for (const LanguageCase & c : cases) {
        TextSetLanguage(c.language);
        TextResults results;
        TextDecode(coded.c_str(), TextCollectResult, &results);
        EXPECT_EQ(results.texts, std::vector<std::wstring>({ c.text })) << "language " << c.language;
    }
    TextFrameCleanup();
}

// A string that shows its parameter three times, nested twelve deep by a
// player, would be 3^12 copies of the innermost text: the decode stops
// growing it, logs and delivers "".
TEST_F(TextJobFixture, ATextThatMultipliesThroughNestingIsDeliveredEmpty) {
    PutSecondFile({ TextRecordPlain(L"%str1%%str1%%str1%"), TextRecordPlain(L"x"), TextRecordPlain(L"x"),
                    TextRecordPlain(L"x") });
    struct Case {
        unsigned     depth;
        std::wstring text;
    };
    const Case cases[] = {
        { 2, std::wstring(9, L'y') },       // well inside the bound: every copy shows
        { 12, L"" },
    };
    for (const Case & c : cases) {
        std::wstring coded = TextWordsOfRef(4) + L'\x0107' + L"y" + L'\x0001';
        for (unsigned level = 1; level < c.depth; ++level)
            coded = TextWordsOfRef(4) + L'\x010A' + coded + L'\x0001';
        TextResults results;
        TextDecode(coded.c_str(), TextCollectResult, &results);
        TextCacheAge(32);
        EXPECT_EQ(results.texts, std::vector<std::wstring>({ c.text })) << "depth " << c.depth;
    }
}

}  // namespace
