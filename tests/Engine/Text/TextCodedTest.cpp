// TextCodedTest: the encoder's words, its refusals, and the validator against a grammar walk of random trees.
#include "Engine/Text/TextInt.h"
#include "TextCodedTree.h"

#include "Base/Rtl/Log.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// A language's string files, 100 strings to a file, as many as hold the ids below fileIds.
void CodedSetFiles (TextContext * context, unsigned language, u32 fileIds) {
    context->cache.m_stringsPerFile = 100;
    context->cache.m_fileArray[language].Clear();
    for (u32 i = 0; i < fileIds / 100; ++i)
        context->cache.m_fileArray[language].Add(nullptr);
}

std::unique_ptr<TextContext> CodedContext (u32 strCount, const u32 * securityBits) {
    std::unique_ptr<TextContext> context(new TextContext());
    context->strCount     = strCount;
    context->securityBits = securityBits;
    return context;
}

void CodedEncode (TextContext * context, TextBuffer * buffer, u32 stringId, ...) {
    va_list params;
    va_start(params, stringId);
    TextEncodeString(context, buffer, stringId, params);
    va_end(params);
}

void CodedEncodeFrom (TextContext * context, TextBuffer * buffer, const wchar_t * source, ...) {
    va_list params;
    va_start(params, source);
    TextEncodeFromCoded(context, buffer, source, params);
    va_end(params);
}

std::vector<unsigned> CodedWords (const TextBuffer & buffer) {
    return std::vector<unsigned>(buffer.begin(), buffer.end());
}

std::vector<std::wstring> CodedErrorLines (LogQueue * log) {
    std::vector<std::wstring> lines;
    int severity;
    while (const wchar_t * line = LogQueueRead(log, &severity))
        if (severity == LOG_ERROR)
            lines.push_back(line);
    return lines;
}

// String 7 is enciphered.
const u32 kCodedSecurity[2] = { 1u << 7, 0 };

struct CodedEncodeCase {
    const char *                                   name;
    std::function<void(TextContext *, TextBuffer *)> build;
    std::vector<unsigned>                          words;
    bool                                           logsEnciphered;
};

TEST(TextCoded, TheEncoderWritesTheWordFormat) {
    static const wchar_t kSource[] = { 0x8101, 0x0105, 0x8102, 0x0103, 0x0101, 0x0107, 0x0000 };
    static const wchar_t kLiteralFirst[] = { CONCAT_LITERAL, L'x', TERM_INTERMEDIATE, 0x0109, 0x0000 };
    static const wchar_t kNested[] = { 0x0106, 0x0102, 0x0103, 0x0000 };
    const CodedEncodeCase cases[] = {
        { "one word", [](TextContext * c, TextBuffer * b) { CodedEncode(c, b, 0x7EFF, 0); }, { 0x7FFF, 0 }, false },
        { "two words", [](TextContext * c, TextBuffer * b) { CodedEncode(c, b, 0x7F00, 0); },
          { 0x8101, 0x0100, 0 }, false },
        { "the last id", [](TextContext * c, TextBuffer * b) { CodedEncode(c, b, 100297, 0); },
          { 0x8103, 0x0BC9, 0 }, false },
        { "the largest number",
          [](TextContext * c, TextBuffer * b) { CodedEncode(c, b, 1, TEXT_PARAM_NUM1, 0xFFFFFFFFu, 0); },
          { 0x0101, 0x0101, 0x8104, 0x8908, 0x08FF, 0 }, false },
        { "number zero", [](TextContext * c, TextBuffer * b) { CodedEncode(c, b, 5, 3, 0u, 0); },
          { 0x0105, 0x0103, 0x0100, 0 }, false },
        { "a second reference joins",
          [](TextContext * c, TextBuffer * b) {
              CodedEncode(c, b, 5, 0);
              CodedEncode(c, b, 6, 0);
          },
          { 0x0105, 0x0002, 0x0106, 0x0000 }, false },
        { "a literal is escaped",
          [](TextContext * c, TextBuffer * b) { CodedEncode(c, b, 5, TEXT_PARAM_STR1, L"a[b]", 0); },
          { 0x0105, 0x0107, 0x61, 0x5C, 0x5B, 0x62, 0x5C, 0x5D, 0x0001, 0 }, false },
        { "a backslash is escaped",
          [](TextContext * c, TextBuffer * b) { CodedEncode(c, b, 5, 9, L"\\", 0); },
          { 0x0105, 0x0109, 0x5C, 0x5C, 0x0001, 0 }, false },
        { "units below the first character become spaces",
          [](TextContext * c, TextBuffer * b) { CodedEncode(c, b, 5, 8, L"a\tb\x01\x09\x0A", 0); },
          { 0x0105, 0x0108, 0x61, 0x20, 0x62, 0x20, 0x20, 0x0A, 0x0001, 0 }, false },
        { "a nested string loses its end",
          [](TextContext * c, TextBuffer * b) { CodedEncode(c, b, 5, TEXT_PARAM_CODED1 + 1, kNested, 0); },
          { 0x0105, 0x010B, 0x0106, 0x0102, 0x0103, 0x0001, 0 }, false },
        { "an enciphered id is written as 0", [](TextContext * c, TextBuffer * b) { CodedEncode(c, b, 7, 0); },
          { 0x0100, 0 }, true },
        { "ids at or past the count are never enciphered",
          [](TextContext * c, TextBuffer * b) { CodedEncode(c, b, 32 + 7, 0); }, { 0x0100 + 39, 0 }, false },
        { "appending a leading literal run needs no join",
          [](TextContext * c, TextBuffer * b) {
              CodedEncode(c, b, 5, 0);
              TextEncodeAppendCoded(b, kLiteralFirst);
          },
          { 0x0105, CONCAT_LITERAL, L'x', TERM_INTERMEDIATE, 0x0109, 0 }, false },
        { "appending a reference joins",
          [](TextContext * c, TextBuffer * b) {
              CodedEncode(c, b, 5, 0);
              TextEncodeAppendCoded(b, kNested);
          },
          { 0x0105, CONCAT_CODED, 0x0106, 0x0102, 0x0103, 0 }, false },
        { "appending nothing changes nothing",
          [](TextContext * c, TextBuffer * b) {
              CodedEncode(c, b, 5, 0);
              TextEncodeAppendCoded(b, L"");
          },
          { 0x0105, 0 }, false },
        { "from a coded string: its id and key, new parameters",
          [](TextContext * c, TextBuffer * b) { CodedEncodeFrom(c, b, kSource, 2, 4u, 0); },
          { 0x8101, 0x0105, 0x8102, 0x0103, 0x0102, 0x0104, 0 }, false },
        { "from an enciphered coded string: copied as it is",
          [](TextContext * c, TextBuffer * b) { CodedEncodeFrom(c, b, L"\x0107", 0); }, { 0x0107, 0 }, false },
    };
    for (const CodedEncodeCase & test : cases) {
        SCOPED_TRACE(test.name);
        // The security bits cover ids 0..31 only.
        auto       context = CodedContext(32, kCodedSecurity);
        TextBuffer buffer;
        LogQueue * log = LogQueueCreate(0);
        test.build(context.get(), &buffer);
        std::vector<std::wstring> errors = CodedErrorLines(log);
        LogQueueDestroy(log);
        EXPECT_EQ(CodedWords(buffer), test.words);
        if (test.logsEnciphered)
            EXPECT_EQ(errors, std::vector<std::wstring>{
                                  L"Text: Encoding encrypted string (7). Check this string's security field." });
        else
            EXPECT_TRUE(errors.empty());
        // What the encoder writes passes the strict check.
        EXPECT_EQ(CParser::Validate(buffer.Data(), TextBufferTerm(buffer), true), TextBufferTerm(buffer));
    }
}

struct CodedRefusalCase {
    const char *                                   name;
    std::function<void(TextContext *, TextBuffer *)> build;
    const char *                                   rule;
};

TEST(TextCoded, TheEncoderRefusesWhatOnlyAFaultCouldAskFor) {
    const CodedRefusalCase cases[] = {
        { "kind 16", [](TextContext * c, TextBuffer * b) { CodedEncode(c, b, 5, 16, 1u, 0); },
          "kind >= 1 && kind <= 15" },
        { "kind 0x8000 would make up a key",
          [](TextContext * c, TextBuffer * b) { CodedEncode(c, b, 5, 0x8000, 1u, 0); }, "kind >= 1 && kind <= 15" },
        { "a negative kind", [](TextContext * c, TextBuffer * b) { CodedEncode(c, b, 5, -1, 1u, 0); },
          "kind >= 1 && kind <= 15" },
        { "a null literal",
          [](TextContext * c, TextBuffer * b) { CodedEncode(c, b, 5, 7, (const wchar_t *)nullptr, 0); },
          "string" },
        { "a buffer that is not a coded string",
          [](TextContext * c, TextBuffer * b) {
              b->Add(0x105);
              CodedEncode(c, b, 5, 0);
          },
          "buffer ends in TERM_FINAL" },
        { "finishing an empty buffer", [](TextContext *, TextBuffer * b) { TextEncodeFinish(b); },
          "buffer holds an element" },
        { "a source that does not start with a value",
          [](TextContext * c, TextBuffer * b) { CodedEncodeFrom(c, b, L"\x0003x\x0001", 0); },
          "(value & ~WORD_BIT_MORE) >= WORD_VALUE_BASE" },
    };
    for (const CodedRefusalCase & test : cases) {
        SCOPED_TRACE(test.name);
        auto       context = CodedContext(32, kCodedSecurity);
        TextBuffer buffer;
        EXPECT_ASSERTION(test.build(context.get(), &buffer), test.rule);
    }
}

//============================================================================
// The validator
//============================================================================
struct CodedValidateCase {
    const char *          name;
    std::vector<unsigned> words;    // the whole array, TERM_FINAL included
    bool                  valid;
};

std::u16string CodedU16 (const std::vector<unsigned> & words) {
    std::u16string text;
    for (unsigned word : words)
        text.push_back((char16_t)word);
    return text;
}

// A chain of segment parameters `depth` deep.
std::vector<unsigned> CodedChain (unsigned depth) {
    std::vector<unsigned> words = { 0x0105 };
    for (unsigned i = 0; i < depth; ++i)
        words.insert(words.end(), { 0x010A, 0x0106 });
    for (unsigned i = 0; i < depth; ++i)
        words.push_back(TERM_INTERMEDIATE);
    words.push_back(TERM_FINAL);
    return words;
}

TEST(TextCoded, TheLenientCheckRefusesWhatWouldWrapOrRecurse) {
    const CodedValidateCase cases[] = {
        { "a reference", { 0x0105, 0 }, true },
        { "an id of three words", { 0x8100, 0x8100, 0x0105, 0 }, true },
        { "an id of four words", { 0x8100, 0x8100, 0x8100, 0x0105, 0 }, false },
        { "the largest id", { 0x8104, 0x8908, 0x08FF, 0 }, true },
        { "an id past 32 bits", { 0x8104, 0x8908, 0x0900, 0 }, false },
        { "a number past 32 bits", { 0x0105, 0x0101, 0x8104, 0x8908, 0x0900, 0 }, false },
        { "a number of four words", { 0x0105, 0x0101, 0x8100, 0x8100, 0x8100, 0x0100, 0 }, false },
        { "a key of five words", { 0x0105, 0x8100, 0x8100, 0x8100, 0x8100, 0x0101, 0 }, true },
        { "a key of six words", { 0x0105, 0x8100, 0x8100, 0x8100, 0x8100, 0x8100, 0x0101, 0 }, false },
        { "the largest key", { 0x0105, 0x8110, 0xC1C2, 0xC443, 0x8481, 0x01FF, 0 }, true },
        { "a key past 64 bits", { 0x0105, 0x8110, 0xC1C2, 0xC443, 0x8481, 0x0200, 0 }, false },
        { "nesting 16 deep", CodedChain(16), true },
        { "nesting 17 deep", CodedChain(17), false },
        { "a literal run", { 0x0105, CONCAT_LITERAL, L'a', TERM_INTERMEDIATE, 0 }, true },
        { "a tab in a literal run", { 0x0105, CONCAT_LITERAL, L'\t', TERM_INTERMEDIATE, 0 }, false },
        { "a join before a literal run", { 0x0105, CONCAT_CODED, CONCAT_LITERAL, L'a', TERM_INTERMEDIATE, 0 },
          false },
        { "a parameter word past kind 15", { 0x0105, 0x0110, 0x0100, 0 }, false },
        { "a word after the end", { 0x0105, 0, 0x0105 }, false },
        { "no end", { 0x0105, 0x0101 }, false },
        { "an intermediate end at the top", { 0x0105, TERM_INTERMEDIATE, 0 }, false },
        { "a final end inside a segment", { 0x0105, 0x010A, 0x0106, 0 }, false },
        { "a key of one word is a parameter word", { 0x0105, 0x0101, 0x0100, 0 }, true },
        { "a word 4 where an element starts", { 0x0105, 4, 0 }, false },
    };
    for (const CodedValidateCase & test : cases) {
        SCOPED_TRACE(test.name);
        std::u16string words = CodedU16(test.words);
        auto * begin = (const wchar_t *)words.data();
        auto * term  = begin + words.size();
        EXPECT_EQ(CParser::Validate(begin, term, false) == term, test.valid);
        if (words.find(u'\0') == words.size() - 1) {
            EXPECT_EQ(TextValidateCoded(begin), test.valid);
        }
    }
}

TEST(TextCoded, GivenAContextTheLenientCheckRefusesIdsPastTheFiles) {
    struct IdCase {
        u32      id;
        unsigned language;
        bool     valid;
    };
    // 1000 strings; English files hold 800, German 500, Italian more than there are strings.
    const IdCase cases[] = {
        { 499, 3, true }, { 500, 3, false }, { 799, 0, true }, { 800, 0, false }, { 999, 0, false },
        { 1000, 0, false }, { 100297, 0, false }, { 999, 4, true }, { 1000, 4, false },
    };
    auto context = CodedContext(1000, nullptr);
    CodedSetFiles(context.get(), 0, 800);
    CodedSetFiles(context.get(), 3, 500);
    CodedSetFiles(context.get(), 4, 1200);
    for (const IdCase & test : cases) {
        SCOPED_TRACE(testing::Message() << "id " << test.id << " language " << test.language);
        context->language = test.language;
        // The id stands in a nested segment, where decoding meets it last.
        TextBuffer inner, buffer;
        CodedEncode(context.get(), &inner, test.id, 0);
        CodedEncode(context.get(), &buffer, 5, TEXT_PARAM_CODED1, inner.Data(), 0);
        EXPECT_EQ(CParser::Validate(buffer.Data(), TextBufferTerm(buffer), false, context.get()) ==
                      TextBufferTerm(buffer),
                  test.valid);
        // Without a context only the grammar counts.
        EXPECT_EQ(CParser::Validate(buffer.Data(), TextBufferTerm(buffer), false), TextBufferTerm(buffer));
    }
}

TEST(TextCoded, TheStrictCheckEndsTheProcessAfterDumpingTheString) {
    static const wchar_t kBroken[] = { 0x0105, 0x0110, 0x0100, 0x0101, 0x0102, 0x0103, 0x0104, 0x0105, 0x0106, 0 };
    LogQueue * log = LogQueueCreate(0);
    EXPECT_ASSERTION(CParser::Validate(kBroken, kBroken + 10, true), "IsParam(data)");
    std::vector<std::wstring> errors = CodedErrorLines(log);
    LogQueueDestroy(log);
    EXPECT_EQ(errors, (std::vector<std::wstring>{ L"Text parser data string:",
                                                  L"0105 0110 0100 0101 0102 0103 0104 0105 ",
                                                  L"0106 0000 ", L"" }));
}

TEST(TextCoded, TheCheckAgreesWithAGrammarWalkOfRandomTrees) {
    static const u32    kFileIds[] = { 700, 0, 300, 0, 0, 1200 };
    auto                context = CodedContext(1000, nullptr);
    for (unsigned language = 0; language < 6; ++language)
        CodedSetFiles(context.get(), language, kFileIds[language]);
    CodedTree::Maker    maker(0xC0DED);
    for (unsigned round = 0; round < 4000; ++round) {
        // Now and then a chain of nesting around the limit.
        unsigned            chain = maker.Below(8) ? 0 : 14 + maker.Below(5);
        CodedTree::Segment  tree  = maker.Tree(chain);
        std::u16string      words = CodedTree::Words(tree);
        bool                mutated = maker.Below(2);
        if (mutated)
            for (unsigned n = 1 + maker.Below(2); n > 0; --n)
                maker.Mutate(&words);
        SCOPED_TRACE(testing::Message() << "round " << round);

        CodedTree::Segment read;
        bool               grammar = CodedTree::Reader(words).Read(&read);
        if (!mutated) {
            ASSERT_TRUE(grammar);
            ASSERT_TRUE(read == tree);
        }
        CodedTree::Limits limits;
        bool              lenient = grammar && CodedTree::WithinLimits(read, limits, 0);
        static const unsigned kLanguages[] = { 0, 2, 5 };
        context->language = kLanguages[maker.Below(3)];
        limits.checkIds   = true;
        limits.strCount   = context->strCount;
        limits.fileIds    = kFileIds[context->language];
        bool withIds      = grammar && CodedTree::WithinLimits(read, limits, 0);

        auto * begin = (const wchar_t *)words.data();
        auto * term  = begin + words.size();
        EXPECT_EQ(CParser::Validate(begin, term, false) == term, lenient);
        EXPECT_EQ(CParser::Validate(begin, term, false, context.get()) == term, withIds);
        // Only trees that hold no 0 before their end are coded strings to TextValidateCoded.
        if (words.find(u'\0') == words.size() - 1) {
            EXPECT_EQ(TextValidateCoded(begin), lenient && TextIsValueWord(words[0]));
        }
        // The strict check is the grammar alone.
        if (round % 8 == 0) {
            if (grammar) {
                EXPECT_EQ(CParser::Validate(begin, term, true), term);
            }
            else {
                EXPECT_ASSERTION(CParser::Validate(begin, term, true), "");
            }
        }
    }
}

}  // namespace
