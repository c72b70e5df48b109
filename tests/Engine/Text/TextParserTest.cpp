// TextParserTest: collecting ids, finding keys, substitution passes, placeholders, numbers and resolving.
#include "Engine/Text/TextInt.h"

#include "Base/Rtl/Log.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace {

typedef std::vector<unsigned> ParserWords;

ParserWords ParserChars (const wchar_t * text) {
    ParserWords words;
    for (; *text; ++text)
        words.push_back((u16)*text);
    return words;
}

ParserWords ParserJoin (std::initializer_list<ParserWords> parts) {
    ParserWords words;
    for (const ParserWords & part : parts)
        words.insert(words.end(), part.begin(), part.end());
    return words;
}

std::wstring ParserWide (const ParserWords & words) {
    std::wstring text;
    for (unsigned word : words)
        text.push_back((wchar_t)word);
    return text;
}

ParserWords ParserOut (const TextBuffer & buffer) {
    return ParserWords(buffer.begin(), buffer.end());
}

std::vector<u32> ParserIds (const TArray<u32> & ids) {
    return std::vector<u32>(ids.begin(), ids.end());
}

std::unique_ptr<TextContext> ParserContext () {
    return std::unique_ptr<TextContext>(new TextContext());
}

bool ParserDebugClear (const TextContext & context) {
    return !context.debug.parserDebugDataStart && !context.debug.parserDebugDataTerm && !context.debug.substituteId &&
           !context.debug.substituteText;
}

// 5 with a kind-10 parameter that holds 6 with the number 42.
const ParserWords kParserNested = { 0x0105, 0x010A, 0x0106, 0x0101, 0x012A, TERM_INTERMEDIATE, TERM_FINAL };

//============================================================================
// Collecting ids
//============================================================================
struct ParserCollectCase {
    const char *     name;
    ParserWords      words;
    std::vector<u32> ids;
};

TEST(TextParser, CollectingListsTheInnermostReferencesFirst) {
    const ParserCollectCase cases[] = {
        { "one reference", { 0x0105, 0 }, { 5 } },
        { "joined references", { 0x0105, CONCAT_CODED, 0x8101, 0x0100, CONCAT_CODED, 0x0105, 0 }, { 5, 0x7F00, 5 } },
        { "a nested reference only", kParserNested, { 6 } },
        { "two nested segments",
          { 0x0105, 0x010A, 0x0106, TERM_INTERMEDIATE, 0x010B, 0x0107, CONCAT_CODED, 0x0108, TERM_INTERMEDIATE, 0 },
          { 6, 7, 8 } },
        { "three deep", { 0x0105, 0x010C, 0x0106, 0x010A, 0x0107, TERM_INTERMEDIATE, TERM_INTERMEDIATE, 0 }, { 7 } },
        { "a nested literal run holds no reference",
          ParserJoin({ { 0x0105, 0x010A, CONCAT_LITERAL }, ParserChars(L"ab"), { TERM_INTERMEDIATE, TERM_INTERMEDIATE, 0 } }),
          { 5 } },
        { "literal runs and a key",
          ParserJoin({ { CONCAT_LITERAL }, ParserChars(L"x"), { TERM_INTERMEDIATE, 0x0109, 0x8101, 0x0102, 0x0107 },
                       ParserChars(L"y"), { TERM_INTERMEDIATE, 0 } }),
          { 9 } },
    };
    for (const ParserCollectCase & test : cases) {
        SCOPED_TRACE(test.name);
        auto            context = ParserContext();
        std::wstring    words   = ParserWide(test.words);
        TArray<u32>     ids;
        const wchar_t * term = words.data() + words.size();
        EXPECT_EQ(TextCollectIds(context.get(), words.data(), term, &ids), term);
        EXPECT_EQ(ParserIds(ids), test.ids);
        EXPECT_TRUE(ParserDebugClear(*context));
    }
}

//============================================================================
// Keys
//============================================================================
struct ParserKeyCase {
    const char * name;
    ParserWords  words;
    u32          id;
    u64          key;
};

TEST(TextParser, TheKeyOfTheLastReferenceToTheIdWins) {
    const ParserKeyCase cases[] = {
        { "no key", { 0x0105, 0x0101, 0x0100, 0 }, 5, 0 },
        { "a two-word key", { 0x0105, 0x8101, 0x0102, 0 }, 5, 0x7F02 },
        { "another id's key", { 0x0105, 0x8101, 0x0102, CONCAT_CODED, 0x0106, 0 }, 6, 0 },
        { "the last reference wins", { 0x0105, 0x8101, 0x0102, CONCAT_CODED, 0x0105, 0x8100, 0x0109, 0 }, 5, 9 },
        { "a later reference without key clears it", { 0x0105, 0x8101, 0x0102, CONCAT_CODED, 0x0105, 0 }, 5, 0 },
        { "inside a nested segment", { 0x0105, 0x010A, 0x0106, 0x8102, 0x0100, TERM_INTERMEDIATE, 0 }, 6, 2 * 0x7F00 },
        { "a full 64-bit key", { 0x0105, 0x8110, 0xC1C2, 0xC443, 0x8481, 0x01FF, 0 }, 5, ~(u64)0 },
    };
    for (const ParserKeyCase & test : cases) {
        SCOPED_TRACE(test.name);
        auto            context = ParserContext();
        std::wstring    words   = ParserWide(test.words);
        const wchar_t * term    = words.data() + words.size();
        u64             key     = 12345;
        EXPECT_EQ(TextFindKey(context.get(), words.data(), term, test.id, &key), term);
        EXPECT_EQ(key, test.key);
        EXPECT_TRUE(ParserDebugClear(*context));
    }
}

//============================================================================
// Substitution passes
//============================================================================
struct ParserSubstituteCase {
    const char *     name;
    ParserWords      words;
    u32              id;
    const wchar_t *  text;
    ParserWords      out;
    std::vector<u32> ids;
};

TEST(TextParser, APassReplacesTheReferencesWhoseParametersAreText) {
    const ParserSubstituteCase cases[] = {
        { "the inner string first", kParserNested, 6, L"six %num1%",
          ParserJoin({ { 0x0105, 0x010A, CONCAT_LITERAL }, ParserChars(L"six 42[plur]"),
                       { TERM_INTERMEDIATE, TERM_INTERMEDIATE, 0 } }),
          { 5 } },
        { "then the outer one",
          ParserJoin({ { 0x0105, 0x010A, CONCAT_LITERAL }, ParserChars(L"six"), { TERM_INTERMEDIATE, TERM_INTERMEDIATE, 0 } }),
          5, L"(%str1%)",
          ParserJoin({ { CONCAT_LITERAL }, ParserChars(L"(six)"), { TERM_INTERMEDIATE, 0 } }), {} },
        { "the outer one waits for its parameter", kParserNested, 5, L"five", kParserNested, {} },
        { "the outer one waits for its other parameter",
          { 0x0105, 0x010A, 0x0106, TERM_INTERMEDIATE, 0x010B, 0x0107, TERM_INTERMEDIATE, 0 }, 6, L"six",
          ParserJoin({ { 0x0105, 0x010A, CONCAT_LITERAL }, ParserChars(L"six"),
                       { TERM_INTERMEDIATE, TERM_INTERMEDIATE, 0x010B, 0x0107, TERM_INTERMEDIATE, 0 } }),
          {} },
        { "both references to the id, the join dropped",
          { 0x0105, 0x0101, 0x0101, CONCAT_CODED, 0x0106, CONCAT_CODED, 0x0105, 0x0101, 0x0102, 0 }, 5, L"n%num1%",
          ParserJoin({ { CONCAT_LITERAL }, ParserChars(L"n1[sing]"), { TERM_INTERMEDIATE, CONCAT_CODED, 0x0106 },
                       { CONCAT_LITERAL }, ParserChars(L"n2[plur]"), { TERM_INTERMEDIATE, 0 } }),
          {} },
        { "other references copied with key and parameters",
          ParserJoin({ { 0x0106, 0x8101, 0x0102, 0x0107 }, ParserChars(L"\\[x"),
                       { TERM_INTERMEDIATE, 0x010D, 0x0109, CONCAT_LITERAL }, ParserChars(L"z"),
                       { TERM_INTERMEDIATE, CONCAT_CODED, 0x0105, 0 } }),
          5, L"five",
          ParserJoin({ { 0x0106, 0x8101, 0x0102, 0x0107 }, ParserChars(L"\\[x"),
                       { TERM_INTERMEDIATE, 0x010D, 0x0109, CONCAT_LITERAL }, ParserChars(L"z"),
                       { TERM_INTERMEDIATE, CONCAT_LITERAL }, ParserChars(L"five"), { TERM_INTERMEDIATE, 0 } }),
          {} },
        { "a player's link tag stays text",
          ParserJoin({ { 0x0105, 0x0107 }, ParserChars(L"<a=1>Bob</a>"), { TERM_INTERMEDIATE, 0 } }), 5,
          L"<c=@Warning>%str1%</c> waves",
          ParserJoin({ { CONCAT_LITERAL }, ParserChars(L"<c=@Warning>\x2039" L"a=1>Bob\x2039/a></c> waves"),
                       { TERM_INTERMEDIATE, 0 } }),
          {} },
    };
    for (const ParserSubstituteCase & test : cases) {
        SCOPED_TRACE(test.name);
        auto            context = ParserContext();
        std::wstring    words   = ParserWide(test.words);
        const wchar_t * term    = words.data() + words.size();
        TextBuffer      out;
        TArray<u32>     ids;
        EXPECT_EQ(TextSubstitute(context.get(), words.data(), term, test.id, test.text, &out, &ids), term);
        EXPECT_EQ(ParserOut(out), test.out);
        EXPECT_EQ(ParserIds(ids), test.ids);
        EXPECT_TRUE(ParserDebugClear(*context));
        // A pass's result is again a coded string.
        EXPECT_EQ(CParser::Validate(out.Data(), TextBufferTerm(out), false), TextBufferTerm(out));
    }
}

TEST(TextParser, ANestedReferenceIsFetchedBeforeTheOneHoldingIt) {
    // What a decode job does: fetch what is listed, substitute, repeat.
    struct Fetch {
        u32             id;
        const wchar_t * text;
    };
    static const Fetch kTexts[] = { { 5, L"[%str1%]" }, { 6, L"<%num1%>" } };
    auto             context = ParserContext();
    std::wstring     words   = ParserWide(kParserNested);
    TArray<u32>      ids;
    std::vector<u32> fetched;
    TextCollectIds(context.get(), words.data(), words.data() + words.size(), &ids);
    while (ids.Count()) {
        u32 id = ids[0];
        ids.DeleteOrdered(0);
        fetched.push_back(id);
        const wchar_t * text = nullptr;
        for (const Fetch & fetch : kTexts)
            if (fetch.id == id)
                text = fetch.text;
        ASSERT_TRUE(text);
        TextBuffer out;
        TextSubstitute(context.get(), words.data(), words.data() + words.size(), id, text, &out, &ids);
        words.assign(out.begin(), out.end());
    }
    EXPECT_EQ(fetched, (std::vector<u32>{ 6, 5 }));
    EXPECT_EQ(ParserJoin({ { CONCAT_LITERAL }, ParserChars(L"[<42[plur]>]"), { TERM_INTERMEDIATE, 0 } }),
              ParserWords(words.begin(), words.end()));
}

//============================================================================
// Placeholders and numbers
//============================================================================
struct ParserFormatCase {
    const char *    name;
    const wchar_t * text;
    ParserWords     params;     // ended by TERM_FINAL
    const wchar_t * out;
};

TEST(TextParser, PlaceholdersFillFromTheFirstParameterOfTheirKind) {
    const ParserWords kText2 = ParserJoin({ { 0x0108 }, ParserChars(L"lit"), { TERM_INTERMEDIATE, 0x010B, CONCAT_LITERAL },
                                            ParserChars(L"<b>seg"), { TERM_INTERMEDIATE, CONCAT_LITERAL },
                                            ParserChars(L"ment"), { TERM_INTERMEDIATE, TERM_INTERMEDIATE, 0 } });
    const ParserFormatCase cases[] = {
        { "capitals fill", L"a%NUM1%b", { 0x0101, 0x0107, 0 }, L"a7[plur]b" },
        { "mixed case fills", L"%NuM2%", { 0x0102, 0x0101, 0 }, L"1[sing]" },
        { "number 7 writes nothing", L"a%num7%b", { 0x0101, 0x0107, 0 }, L"ab" },
        { "a doubled percent", L"100%% sure", {}, L"100% sure" },
        { "an unknown name is dropped", L"a%what%b", {}, L"ab" },
        { "no closing percent drops the rest", L"a%num1", { 0x0101, 0x0107, 0 }, L"a" },
        { "an absent parameter writes nothing", L"[%num3%]", { 0x0101, 0x0107, 0 }, L"[]" },
        { "the first of a kind", L"%num1%", { 0x0101, 0x0102, 0x0101, 0x0103, 0 }, L"2[plur]" },
        { "kind 13 is never read", L"%num1%%str1%", { 0x010D, 0x0105, 0 }, L"" },
        { "a literal text keeps its escapes",
          L"%str1%", ParserJoin({ { 0x0107 }, ParserChars(L"\\[x\\]"), { TERM_INTERMEDIATE, 0 } }), L"\\[x\\]" },
        { "a literal before a segment", L"%str2%", kText2, L"lit" },
        { "literal text with a tag", L"%str1%",
          ParserJoin({ { 0x0107 }, ParserChars(L"<a=1>x"), { TERM_INTERMEDIATE, 0 } }), L"\x2039" L"a=1>x" },
        { "a segment's runs joined", L"%str2%",
          ParserJoin({ { 0x010B, CONCAT_LITERAL }, ParserChars(L"<b>seg"), { TERM_INTERMEDIATE, CONCAT_LITERAL },
                       ParserChars(L"ment"), { TERM_INTERMEDIATE, TERM_INTERMEDIATE, 0 } }),
          L"<b>segment" },
        { "the parameters are passed over", L"x", { 0x0101, 0x0101, 0x0107, L'y', TERM_INTERMEDIATE, 0 }, L"x" },
    };
    for (const ParserFormatCase & test : cases) {
        SCOPED_TRACE(test.name);
        auto        context = ParserContext();
        ParserWords params  = test.params;
        if (params.empty())
            params.push_back(TERM_FINAL);
        std::wstring    words = ParserWide(params);
        const wchar_t * term  = words.data() + words.size();
        TextBuffer      out;
        const wchar_t * end = TextFormatString(context.get(), test.text, words.data(), term, 0, &out);
        EXPECT_EQ(std::wstring(out.begin(), out.end()), test.out);
        // The position after the parameters: the segment's end.
        EXPECT_TRUE(*end == TERM_FINAL || *end == TERM_INTERMEDIATE);
    }
}

TEST(TextParser, NumbersCarryTheirSeparatorAndPluralTags) {
    struct NumberCase {
        u32             value;
        const wchar_t * text;
    };
    const NumberCase cases[] = {
        { 0, L"0[plur]" },
        { 1, L"1[sing]" },
        { 2, L"2[plur]" },
        { 999, L"999[plur]" },
        { 1000, L"1[sep]000[plur]" },
        { 100000, L"100[sep]000[plur]" },
        { 1234567, L"1[sep]234[sep]567[plur]" },
        { 4294967295u, L"4[sep]294[sep]967[sep]295[plur]" },
    };
    for (const NumberCase & test : cases) {
        TextBuffer out;
        TextFormatNumber(&out, test.value);
        EXPECT_EQ(std::wstring(out.begin(), out.end()), test.text) << test.value;
    }
}

//============================================================================
// Resolving numeric parameters
//============================================================================
const wchar_t * ParserResolveName (u32 value) {
    static const wchar_t kName[] = { 0x0120, 0x0107, L'B', L'o', L'b', TERM_INTERMEDIATE, 0 };
    return value == 1 ? kName : nullptr;
}

struct ParserResolveCase {
    const char * name;
    ParserWords  words;
    unsigned     firstKind;
    unsigned     lastKind;
    ParserWords  out;
};

TEST(TextParser, ResolvingTurnsNumbersIntoNestedStrings) {
    const ParserResolveCase cases[] = {
        { "a resolved number", { 0x0105, 0x010D, 0x0101, 0 }, 13, 15,
          { 0x0105, 0x010A, 0x0120, 0x0107, L'B', L'o', L'b', TERM_INTERMEDIATE, TERM_INTERMEDIATE, 0 } },
        { "an unresolved number is an empty text", { 0x0105, 0x010D, 0x0102, 0 }, 13, 15,
          { 0x0105, 0x0107, TERM_INTERMEDIATE, 0 } },
        { "the second kind of the range", { 0x0105, 0x010E, 0x0101, 0x010F, 0x0109, 0 }, 13, 15,
          { 0x0105, 0x010B, 0x0120, 0x0107, L'B', L'o', L'b', TERM_INTERMEDIATE, TERM_INTERMEDIATE, 0x0109,
            TERM_INTERMEDIATE, 0 } },
        { "kinds outside the range copied", { 0x0105, 0x0101, 0x0101, 0x010D, 0x8101, 0x0100, 0 }, 14, 15,
          { 0x0105, 0x0101, 0x0101, 0x010D, 0x8101, 0x0100, 0 } },
        { "a range of numbers", { 0x0105, 0x0102, 0x0101, 0 }, 1, 2,
          { 0x0105, 0x010B, 0x0120, 0x0107, L'B', L'o', L'b', TERM_INTERMEDIATE, TERM_INTERMEDIATE, 0 } },
        { "inside nested segments, keys kept",
          { 0x0105, 0x8101, 0x0102, 0x010A, 0x0106, 0x010D, 0x0101, TERM_INTERMEDIATE, CONCAT_CODED, 0x0107, 0 }, 13,
          15,
          { 0x0105, 0x8101, 0x0102, 0x010A, 0x0106, 0x010A, 0x0120, 0x0107, L'B', L'o', L'b', TERM_INTERMEDIATE,
            TERM_INTERMEDIATE, TERM_INTERMEDIATE, CONCAT_CODED, 0x0107, 0 } },
    };
    for (const ParserResolveCase & test : cases) {
        SCOPED_TRACE(test.name);
        auto            context = ParserContext();
        std::wstring    words   = ParserWide(test.words);
        const wchar_t * term    = words.data() + words.size();
        TextBuffer      out;
        EXPECT_EQ(TextResolveParams(context.get(), words.data(), term, test.firstKind, test.lastKind,
                                    ParserResolveName, &out),
                  term);
        EXPECT_EQ(ParserOut(out), test.out);
        EXPECT_TRUE(ParserDebugClear(*context));
    }
}

//============================================================================
// Broken strings
//============================================================================
ParserWords ParserChain (unsigned depth) {
    ParserWords words = { 0x0105 };
    for (unsigned i = 0; i < depth; ++i)
        words.insert(words.end(), { 0x010A, 0x0106 });
    for (unsigned i = 0; i < depth; ++i)
        words.push_back(TERM_INTERMEDIATE);
    words.push_back(TERM_FINAL);
    return words;
}

struct ParserBrokenCase {
    const char * name;
    ParserWords  words;
    const char * rule;
};

TEST(TextParser, EveryWalkRefusesWhatTheLenientCheckWouldHaveRefused) {
    const ParserBrokenCase cases[] = {
        { "nesting past the limit", ParserChain(TEXT_MAX_NESTING + 1), "depth <= TEXT_MAX_NESTING" },
        { "an id past 32 bits", { 0x8104, 0x8908, 0x0900, 0 }, "value fits its width" },
        { "a number past 32 bits", { 0x0105, 0x0101, 0x8104, 0x8908, 0x0900, 0 }, "value fits its width" },
        { "a key past 64 bits", { 0x0105, 0x8110, 0xC1C2, 0xC443, 0x8481, 0x0200, 0 }, "value fits its width" },
        { "a parameter word past kind 15", { 0x0105, 0x0110, 0 }, "IsParam(data)" },
        { "no end", { 0x0105, 0x0101 }, "data < term" },
        { "a tab in a literal run", { 0x0105, CONCAT_LITERAL, L'\t', TERM_INTERMEDIATE, 0 },
          "(*data == TERM_INTERMEDIATE) || (*data >= STRING_CHAR_FIRST)" },
    };
    for (const ParserBrokenCase & test : cases) {
        SCOPED_TRACE(test.name);
        std::wstring    words = ParserWide(test.words);
        const wchar_t * begin = words.data();
        const wchar_t * term  = begin + words.size();
        auto            context = ParserContext();
        TArray<u32>     ids;
        u64             key;
        TextBuffer      out;
        EXPECT_ASSERTION(TextCollectIds(context.get(), begin, term, &ids), test.rule);
        EXPECT_ASSERTION(TextFindKey(context.get(), begin, term, 5, &key), test.rule);
        EXPECT_ASSERTION(TextSubstitute(context.get(), begin, term, 9, L"x", &out, &ids), test.rule);
        EXPECT_ASSERTION(TextResolveParams(context.get(), begin, term, 13, 15, ParserResolveName, &out), test.rule);
        // A failed walk leaves the record free for the next one.
        EXPECT_TRUE(ParserDebugClear(*context));
    }
    // The deepest string the check lets through walks.
    std::wstring words   = ParserWide(ParserChain(TEXT_MAX_NESTING));
    auto         context = ParserContext();
    TArray<u32>  ids;
    EXPECT_EQ(TextCollectIds(context.get(), words.data(), words.data() + words.size(), &ids),
              words.data() + words.size());
    EXPECT_EQ(ParserIds(ids), std::vector<u32>{ 6 });
}

TEST(TextParser, AFatalWalkDumpsTheStringAndTheSubstitutedText) {
    static const wchar_t kBroken[] = { 0x0105, 0x010A, 0x0106, 0x0110, TERM_INTERMEDIATE, 0 };
    auto        context = ParserContext();
    TextBuffer  out;
    TArray<u32> ids;
    LogQueue *  log = LogQueueCreate(0);
    EXPECT_ASSERTION(TextSubstitute(context.get(), kBroken, kBroken + 6, 6, L"ab", &out, &ids), "IsParam(data)");
    std::vector<std::wstring> lines;
    int                       severity;
    while (const wchar_t * line = LogQueueRead(log, &severity))
        if (severity == LOG_ERROR)
            lines.push_back(line);
    LogQueueDestroy(log);
    EXPECT_EQ(lines, (std::vector<std::wstring>{ L"Text parser data string:", L"0105 010a 0106 0110 0001 0000 ", L"",
                                                 L"Text parser substitute string 6:", L"0061 0062 0000 ", L"" }));
}

TEST(TextParser, TopLevelWalksNeverNest) {
    static const wchar_t kString[] = { 0x0105, 0 };
    auto context = ParserContext();
    context->debug.parserDebugDataStart = kString;
    TArray<u32> ids;
    EXPECT_ASSERTION(TextCollectIds(context.get(), kString, kString + 2, &ids), "!context->parserDebugDataStart");
    context->debug = TextParserDebug();
    ids.Add(3);
    EXPECT_ASSERTION(TextCollectIds(context.get(), kString, kString + 2, &ids), "!context->decodeIdArray.Count()");
}

}  // namespace
