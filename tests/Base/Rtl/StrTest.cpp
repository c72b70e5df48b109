// StrTest: tests of the bounded string operations.
// Search, comparison, copies, formatting, conversion and tokenizing.
#include "Base/Rtl/Str.h"
#include "Base/Rtl/Array.h"
#include "Base/Rtl/Mem.h"
#include "TestUtil.h"

#include <gtest/gtest.h>
#include <string.h>
#include <string>
#include <wchar.h>
#include <vector>

namespace {

//============================================================================
// Guarded buffers: the operation is given `size` characters of a larger
// buffer filled with a canary; everything from `size` on must keep the canary
// and, for size >= 1, a terminator must lie within the first size characters.
//============================================================================
template <class Char>
struct Guarded {
    static constexpr size_t kCapacity = 64;
    static constexpr size_t kSlack    = 8;
    static constexpr Char   kCanary   = (Char)(sizeof(Char) == 1 ? 0xCC : 0xCCCC);

    Char   buffer[kCapacity + kSlack];
    size_t size;

    explicit Guarded (size_t size) : size(size) {
        for (Char & ch : buffer)
            ch = kCanary;
    }

    // Writes into the guarded part and checks the guards; the result is the
    // terminated text, or the canary state for size 0.
    std::basic_string<Char> Text () const {
        for (size_t i = size; i < arrsize(buffer); ++i)
            EXPECT_EQ(buffer[i], kCanary) << "overrun at " << i << " of size " << size;
        if (!size)
            return std::basic_string<Char>();
        for (size_t i = 0; i < size; ++i) {
            if (!buffer[i])
                return std::basic_string<Char>(buffer, i);
        }
        ADD_FAILURE() << "no terminator within size " << size;
        return std::basic_string<Char>();
    }
};

std::string Show (const std::wstring & text) {
    std::string shown;
    for (wchar_t ch : text) {
        char hex[8];
        StrPrintfA(hex, arrsize(hex), ch >= 0x20 && ch < 0x7F ? "%c" : "<%04X>", (unsigned)ch);
        shown += hex;
    }
    return shown;
}

}   // namespace

//============================================================================
// Bounded writes into buffers of 0, 1 and n characters
//============================================================================
TEST(Str, WideBoundedWritesStayInsideAndTerminate) {
    struct Case {
        const char *    what;
        unsigned     (* op) (wchar_t * buffer, size_t size);
        size_t          size;
        const wchar_t * expect;
        unsigned        result;
    };
    static const Case cases[] = {
        #define OP(body) [] (wchar_t * b, size_t n) -> unsigned { body; }
        { "StrCopy",    OP(return StrCopy(b, L"abcdef", n)), 0, L"",       0 },
        { "StrCopy",    OP(return StrCopy(b, L"abcdef", n)), 1, L"",       0 },
        { "StrCopy",    OP(return StrCopy(b, L"abcdef", n)), 4, L"abc",    0 },
        { "StrCopy",    OP(return StrCopy(b, L"abcdef", n)), 7, L"abcdef", 0 },
        { "StrCopyLen", OP(return StrCopyLen(b, L"abcdef", n)), 0, L"",       0 },
        { "StrCopyLen", OP(return StrCopyLen(b, L"abcdef", n)), 1, L"",       0 },
        { "StrCopyLen", OP(return StrCopyLen(b, L"abcdef", n)), 4, L"abc",    3 },
        { "StrCopyLen", OP(return StrCopyLen(b, L"abcdef", n)), 9, L"abcdef", 6 },
        { "StrCopyLower", OP(StrCopyLower(b, L"AbC\xC9[Z", n); return 0), 1, L"",             0 },
        { "StrCopyLower", OP(StrCopyLower(b, L"AbC\xC9[Z", n); return 0), 3, L"ab",           0 },
        { "StrCopyLower", OP(StrCopyLower(b, L"AbC\xC9[Z", n); return 0), 9, L"abc\xC9[z",    0 },
        // Appending to "ab" within the same size.
        { "StrCat", OP(StrCopy(b, L"ab", n); StrCat(b, L"cdef", n); return 0), 0, L"",       0 },
        { "StrCat", OP(StrCopy(b, L"ab", n); StrCat(b, L"cdef", n); return 0), 1, L"",       0 },
        { "StrCat", OP(StrCopy(b, L"ab", n); StrCat(b, L"cdef", n); return 0), 3, L"ab",     0 },
        { "StrCat", OP(StrCopy(b, L"ab", n); StrCat(b, L"cdef", n); return 0), 5, L"abcd",   0 },
        { "StrCat", OP(StrCopy(b, L"ab", n); StrCat(b, L"cdef", n); return 0), 9, L"abcdef", 0 },
        // A destination with no terminator is cut at size - 1.
        { "StrCat unterminated", OP(for (size_t i = 0; i < n; ++i) b[i] = 'x'; StrCat(b, L"yz", n); return 0), 1, L"",    0 },
        { "StrCat unterminated", OP(for (size_t i = 0; i < n; ++i) b[i] = 'x'; StrCat(b, L"yz", n); return 0), 4, L"xxx", 0 },
        { "StrPrintf", OP(return StrPrintf(b, n, L"%s", L"123456789")), 0,  L"",          0 },
        { "StrPrintf", OP(return StrPrintf(b, n, L"%s", L"123456789")), 1,  L"",          0 },
        { "StrPrintf", OP(return StrPrintf(b, n, L"%s", L"123456789")), 8,  L"1234567",   7 },
        { "StrPrintf", OP(return StrPrintf(b, n, L"%s", L"123456789")), 9,  L"12345678",  8 },
        { "StrPrintf", OP(return StrPrintf(b, n, L"%s", L"123456789")), 10, L"123456789", 9 },
        // 41 C3 A9 F0 9F 98 80 42: the four-byte sequence vanishes.
        { "StrFromUtf8", OP(return StrFromUtf8(b, "A\xC3\xA9\xF0\x9F\x98\x80" "B", n)), 0,  L"",          0 },
        { "StrFromUtf8", OP(return StrFromUtf8(b, "A\xC3\xA9\xF0\x9F\x98\x80" "B", n)), 1,  L"",          0 },
        { "StrFromUtf8", OP(return StrFromUtf8(b, "A\xC3\xA9\xF0\x9F\x98\x80" "B", n)), 2,  L"A",         1 },
        { "StrFromUtf8", OP(return StrFromUtf8(b, "A\xC3\xA9\xF0\x9F\x98\x80" "B", n)), 3,  L"A\xE9",     2 },
        { "StrFromUtf8", OP(return StrFromUtf8(b, "A\xC3\xA9\xF0\x9F\x98\x80" "B", n)), 4,  L"A\xE9" L"B", 3 },
        { "StrFromUtf8", OP(return StrFromUtf8(b, "A\xC3\xA9\xF0\x9F\x98\x80" "B", n)), 20, L"A\xE9" L"B", 3 },
        // The byte count ends the text inside a sequence: the bits gathered so far are stored.
        { "StrFromUtf8N", OP(return StrFromUtf8N(b, "A\xC3\xA9" "B", n, 2)), 20, L"A\x03",       2 },
        { "StrFromUtf8N", OP(return StrFromUtf8N(b, "A\xC3\xA9" "B", n, 3)), 20, L"A\xE9",       2 },
        { "StrFromUtf8N", OP(return StrFromUtf8N(b, "A\xC3\xA9" "B", n, 3)), 2,  L"A",           1 },
        { "StrFromUtf8N", OP(return StrFromUtf8N(b, "A\xC3\xA9" "B", n, 0)), 20, L"",            0 },
        // The rest of a token too long is consumed and dropped.
        { "StrTokenize", OP(const wchar_t * c = L"  \"a b\" c"; return StrTokenize(&c, b, n, L" \"")), 0, L"",    1 },
        { "StrTokenize", OP(const wchar_t * c = L"  \"a b\" c"; return StrTokenize(&c, b, n, L" \"")), 1, L"",    1 },
        { "StrTokenize", OP(const wchar_t * c = L"  \"a b\" c"; return StrTokenize(&c, b, n, L" \"")), 3, L"a ",  1 },
        { "StrTokenize", OP(const wchar_t * c = L"  \"a b\" c"; return StrTokenize(&c, b, n, L" \"")), 4, L"a b", 1 },
        { "StrTokenize", OP(const wchar_t * c = L"   "; return StrTokenize(&c, b, n, L" \"")),         4, L"",    0 },
        #undef OP
    };
    for (const Case & c : cases) {
        Guarded<wchar_t> guarded(c.size);
        unsigned result = c.op(guarded.buffer, c.size);
        SCOPED_TRACE(testing::Message() << c.what << " into " << c.size);
        std::wstring text = guarded.Text();
        if (c.size) {
            EXPECT_EQ(Show(text), Show(c.expect));
        }
        EXPECT_EQ(result, c.result);
    }
}

TEST(Str, NarrowBoundedWritesStayInsideAndTerminate) {
    struct Case {
        const char * what;
        unsigned  (* op) (char * buffer, size_t size);
        size_t       size;
        const char * expect;
        unsigned     result;
    };
    static const Case cases[] = {
        #define OP(body) [] (char * b, size_t n) -> unsigned { body; }
        // The narrow copy returns the size left from the terminator on.
        { "StrCopyA", OP(return StrCopyA(b, "abcdef", n)), 0,  "",       0 },
        { "StrCopyA", OP(return StrCopyA(b, "abcdef", n)), 1,  "",       1 },
        { "StrCopyA", OP(return StrCopyA(b, "abcdef", n)), 4,  "abc",    1 },
        { "StrCopyA", OP(return StrCopyA(b, "abcdef", n)), 7,  "abcdef", 1 },
        { "StrCopyA", OP(return StrCopyA(b, "abcdef", n)), 10, "abcdef", 4 },
        { "StrCopyA chained", OP(unsigned left = StrCopyA(b, "abc", n); return StrCopyA(b + n - left, "def", left)), 5,  "abcd",   1 },
        { "StrCatA", OP(StrCopyA(b, "ab", n); StrCatA(b, "cdef", n); return 0), 0, "",       0 },
        { "StrCatA", OP(StrCopyA(b, "ab", n); StrCatA(b, "cdef", n); return 0), 1, "",       0 },
        { "StrCatA", OP(StrCopyA(b, "ab", n); StrCatA(b, "cdef", n); return 0), 4, "abc",    0 },
        { "StrCatA", OP(StrCopyA(b, "ab", n); StrCatA(b, "cdef", n); return 0), 7, "abcdef", 0 },
        { "StrCatA unterminated", OP(for (size_t i = 0; i < n; ++i) b[i] = 'x'; StrCatA(b, "yz", n); return 0), 3, "xx", 0 },
        { "StrPrintfA", OP(return StrPrintfA(b, n, "%s", "123456789")), 0,  "",          0 },
        { "StrPrintfA", OP(return StrPrintfA(b, n, "%s", "123456789")), 1,  "",          0 },
        { "StrPrintfA", OP(return StrPrintfA(b, n, "%s", "123456789")), 8,  "1234567",   7 },
        { "StrPrintfA", OP(return StrPrintfA(b, n, "%s", "123456789")), 9,  "12345678",  8 },
        { "StrPrintfA", OP(return StrPrintfA(b, n, "%s", "123456789")), 10, "123456789", 9 },
        { "StrFromUint64A", OP(return StrFromUint64A(b, n, 123456)), 0, "",       0 },
        { "StrFromUint64A", OP(return StrFromUint64A(b, n, 123456)), 1, "",       0 },
        { "StrFromUint64A", OP(return StrFromUint64A(b, n, 123456)), 4, "123",    3 },
        { "StrFromUint64A", OP(return StrFromUint64A(b, n, 123456)), 7, "123456", 6 },
        { "StrFromUint64A", OP(return StrFromUint64A(b, n, 0)),      2, "0",      1 },
        { "StrFromUint64A", OP(return StrFromUint64A(b, n, ~(u64)0)), 21, "18446744073709551615", 20 },
        // A, U+00E9, U+20AC: 1 + 2 + 3 bytes; a unit that does not fit with
        // a terminator after it ends the conversion.
        { "StrToUtf8", OP(return StrToUtf8(b, L"A\xE9\x20AC", n)), 0, "",                       0 },
        { "StrToUtf8", OP(return StrToUtf8(b, L"A\xE9\x20AC", n)), 1, "",                       0 },
        { "StrToUtf8", OP(return StrToUtf8(b, L"A\xE9\x20AC", n)), 2, "A",                      1 },
        { "StrToUtf8", OP(return StrToUtf8(b, L"A\xE9\x20AC", n)), 3, "A",                      1 },
        { "StrToUtf8", OP(return StrToUtf8(b, L"A\xE9\x20AC", n)), 4, "A\xC3\xA9",              3 },
        { "StrToUtf8", OP(return StrToUtf8(b, L"A\xE9\x20AC", n)), 6, "A\xC3\xA9",              3 },
        { "StrToUtf8", OP(return StrToUtf8(b, L"A\xE9\x20AC", n)), 7, "A\xC3\xA9\xE2\x82\xAC", 6 },
        { "StrToUtf8", OP(return StrToUtf8(b, L"\x20AC", n)),       3, "",                       0 },
        { "StrToUtf8", OP(return StrToUtf8(b, L"\x20AC", n)),       4, "\xE2\x82\xAC",           3 },
        #undef OP
    };
    for (const Case & c : cases) {
        Guarded<char> guarded(c.size);
        unsigned result = c.op(guarded.buffer, c.size);
        SCOPED_TRACE(testing::Message() << c.what << " into " << c.size);
        std::string text = guarded.Text();
        if (c.size) {
            EXPECT_EQ(text, c.expect);
        }
        EXPECT_EQ(result, c.result);
    }
}

//============================================================================
// Length and search
//============================================================================
TEST(Str, LengthAndSize) {
    EXPECT_EQ(StrLen(L""), 0u);
    EXPECT_EQ(StrLen(L"abc"), 3u);
    EXPECT_EQ(StrLenA("\xE9\xE9"), 2u);
    EXPECT_EQ(StrSize(L""), 2u);
    EXPECT_EQ(StrSize(L"abc"), 8u);
    EXPECT_EQ(StrSizeA(""), 1u);
    EXPECT_EQ(StrSizeA("abc"), 4u);
}

TEST(Str, ChrStopsAtTheMaximumAndFindsTheTerminator) {
    const wchar_t * wide = L"abcabc";
    const char *    narrow = "abcabc";
    struct { wchar_t ch; size_t max; int found; int foundRev; } cases[] = {
        { 'a', STR_UNBOUNDED, 0,  3 },
        { 'c', STR_UNBOUNDED, 2,  5 },
        { 'c', 2,             -1, 5 },
        { 'c', 3,             2,  5 },
        { 'x', STR_UNBOUNDED, -1, -1 },
        { 0,   STR_UNBOUNDED, 6,  -1 },   // the terminator ends the search and can be found
        { 0,   6,             -1, -1 },
        { 'a', 0,             -1, 3 },
    };
    for (auto & c : cases) {
        SCOPED_TRACE(testing::Message() << "char " << (int)c.ch << " max " << (long long)c.max);
        const wchar_t * w = StrChr(wide, c.ch, c.max);
        const char *    n = StrChrA(narrow, (char)c.ch, c.max);
        EXPECT_EQ(w ? (int)(w - wide) : -1, c.found);
        EXPECT_EQ(n ? (int)(n - narrow) : -1, c.found);
        const wchar_t * wr = StrChrRev(wide, c.ch);
        const char *    nr = StrChrRevA(narrow, (char)c.ch);
        EXPECT_EQ(wr ? (int)(wr - wide) : -1, c.foundRev);
        EXPECT_EQ(nr ? (int)(nr - narrow) : -1, c.foundRev);
    }
    EXPECT_EQ(StrChrRev(L"", 'a'), nullptr);
    EXPECT_EQ(StrChrRevA("", 0), nullptr);

    // The mutable overload hands back a mutable position in the same text.
    wchar_t text[] = L"key=value";
    wchar_t * equals = StrChr(text, '=');
    ASSERT_EQ(equals, text + 3);
    *equals = 0;
    EXPECT_EQ(StrCmp(text, L"key"), 0);
}

TEST(Str, StrStrPlainAndFolded) {
    struct { const char * text; const char * pattern; int found; int foundI; } cases[] = {
        { "abcabc",  "",     0,  0 },
        { "",        "",     0,  0 },
        { "",        "a",    -1, -1 },
        { "abcabc",  "cab",  2,  2 },
        { "abcabc",  "CAB",  -1, 2 },
        { "aaab",    "aab",  1,  1 },
        { "abc",     "abcd", -1, -1 },
        { "xA[y",    "a[",   -1, 1 },
        { "x@Y",     "`y",   -1, -1 },    // '@' and '`' are 32 apart but not letters
    };
    for (auto & c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << " / " << c.pattern);
        std::wstring wideText(c.text, c.text + strlen(c.text));
        std::wstring widePattern(c.pattern, c.pattern + strlen(c.pattern));
        const wchar_t * w  = StrStr(wideText.c_str(), widePattern.c_str());
        const wchar_t * wi = StrStrI(wideText.c_str(), widePattern.c_str());
        const char *    n  = StrStrA(c.text, c.pattern);
        const char *    ni = StrStrIA(c.text, c.pattern);
        EXPECT_EQ(w ? (int)(w - wideText.c_str()) : -1, c.found);
        EXPECT_EQ(n ? (int)(n - c.text) : -1, c.found);
        EXPECT_EQ(wi ? (int)(wi - wideText.c_str()) : -1, c.foundI);
        EXPECT_EQ(ni ? (int)(ni - c.text) : -1, c.foundI);
    }
}

//============================================================================
// Comparison
//============================================================================
TEST(Str, CompareIsExactlyMinusOneZeroOrOne) {
    struct { const char * a; const char * b; size_t max; int cmp; int cmpI; } cases[] = {
        { "abc",  "abd",  2,             0,  0 },
        { "abc",  "abd",  3,             -1, -1 },
        { "abd",  "abc",  STR_UNBOUNDED, 1,  1 },
        { "ABC",  "abc",  STR_UNBOUNDED, -1, 0 },
        { "abc",  "ABC",  STR_UNBOUNDED, 1,  0 },
        { "ab",   "abc",  STR_UNBOUNDED, -1, -1 },
        { "abc",  "ab",   STR_UNBOUNDED, 1,  1 },
        { "ab",   "abc",  2,             0,  0 },
        { "x",    "y",    0,             0,  0 },
        { "",     "",     STR_UNBOUNDED, 0,  0 },
        { "a",    "z",    STR_UNBOUNDED, -1, -1 },   // far apart, still -1
        { "[",    "{",    STR_UNBOUNDED, -1, -1 },   // not letters: not folded
        { "_",    "A",    STR_UNBOUNDED, 1,  -1 },   // folding changes the order against '_'
    };
    for (auto & c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " vs " << c.b << " max " << (long long)c.max);
        std::wstring a(c.a, c.a + strlen(c.a));
        std::wstring b(c.b, c.b + strlen(c.b));
        EXPECT_EQ(StrCmp(a.c_str(), b.c_str(), c.max), c.cmp);
        EXPECT_EQ(StrCmpA(c.a, c.b, c.max), c.cmp);
        EXPECT_EQ(StrCmpI(a.c_str(), b.c_str(), c.max), c.cmpI);
        EXPECT_EQ(StrCmpIA(c.a, c.b, c.max), c.cmpI);
    }
    // A common terminator ends the comparison whatever the maximum.
    EXPECT_EQ(StrCmp(L"same\0x", L"same\0y", 7), 0);
    EXPECT_EQ(StrCmpIA("same\0x", "same\0y", 7), 0);
}

TEST(Str, NarrowComparesSignedWideUnsigned) {
    EXPECT_EQ(StrCmpA("\xE9", "a"), -1);
    EXPECT_EQ(StrCmpIA("\xE9", "A"), -1);
    EXPECT_EQ(StrCmp(L"\xE9", L"a"), 1);
    EXPECT_EQ(StrCmpI(L"\xE9", L"A"), 1);
    EXPECT_EQ(StrCmp(L"\xFFFF", L"\x7FFF"), 1);
    // Latin-1 capitals are not folded by the comparison.
    EXPECT_EQ(StrCmpI(L"\xC9", L"\xE9"), -1);
}

//============================================================================
// Case folding, duplicates, digits
//============================================================================
TEST(Str, LowerFoldsOnlyWithinTheSize) {
    wchar_t text[] = L"ABCDEF\xC9";
    StrLower(text, 4);
    EXPECT_STREQ(text, L"abcDEF\xC9");
    StrLower(text, 0);
    EXPECT_STREQ(text, L"abcDEF\xC9");
    StrLower(text);
    EXPECT_STREQ(text, L"abcdef\xC9");
}

TEST(Str, CharToLowerLatin) {
    struct { wchar_t in; wchar_t out; } cases[] = {
        { 'A', 'a' }, { 'Z', 'z' }, { '@', '@' }, { '[', '[' }, { 'a', 'a' },
        { 0xC0, 0xE0 }, { 0xD6, 0xF6 }, { 0xD7, 0xD7 }, { 0xD8, 0xD8 },
        { 0xD9, 0xF9 }, { 0xDD, 0xFD }, { 0xDE, 0xDE }, { 0xDF, 0xDF }, { 0xE0, 0xE0 },
        { 0x100, 0x100 },
    };
    for (auto & c : cases)
        EXPECT_EQ(CharToLowerLatin(c.in), c.out) << std::hex << (unsigned)c.in;
}

TEST(Str, DupMakesAnOwnedCopy) {
    const wchar_t * wide = L"wide text";
    wchar_t * wideCopy = StrDup(wide);
    EXPECT_NE(wideCopy, wide);
    EXPECT_STREQ(wideCopy, wide);
    EXPECT_GE(MemSize(wideCopy), StrSize(wide));
    MemFree(wideCopy);

    char * narrowCopy = StrDupA("");
    EXPECT_STREQ(narrowCopy, "");
    MemFree(narrowCopy);
}

TEST(Str, HexDigit) {
    EXPECT_EQ(StrHexDigit(0), '0');
    EXPECT_EQ(StrHexDigit(9), '9');
    EXPECT_EQ(StrHexDigit(10), 'A');
    EXPECT_EQ(StrHexDigit(0x1F), 'F');
    EXPECT_EQ(StrHexDigit(0x123), '3');
}

//============================================================================
// Formatting
//============================================================================
TEST(Str, LegacyStringConventionInBothFormats) {
    wchar_t wide[64];
    EXPECT_EQ(StrPrintf(wide, arrsize(wide), L"%s|%S|%d", L"wide", "narrow", -5), 14);
    EXPECT_STREQ(wide, L"wide|narrow|-5");
    char narrow[64];
    EXPECT_EQ(StrPrintfA(narrow, arrsize(narrow), "%s|%S|%x", "narrow", L"wide", 255), 14);
    EXPECT_STREQ(narrow, "narrow|wide|ff");
    // %ls and %hs name the width outright in either format.
    StrPrintf(wide, arrsize(wide), L"%ls|%hs", L"w", "n");
    EXPECT_STREQ(wide, L"w|n");
}

TEST(Str, PrintfTextThatExactlyFillsTheBufferIsCut) {
    // Eight characters need nine with the terminator.
    char narrow[8];
    EXPECT_EQ(StrPrintfA(narrow, arrsize(narrow), "%s", "12345678"), 7);
    EXPECT_STREQ(narrow, "1234567");
    EXPECT_EQ(StrPrintfA(narrow, arrsize(narrow), "%s", "1234567"), 7);
    EXPECT_STREQ(narrow, "1234567");
}

TEST(Str, FormattingErrorIsClippedAndDoesNotGrowForever) {
    // A wide string with no narrow form cannot be formatted at all in the C
    // locale: the bounded printf reports it like a cut, and appending gives up
    // rather than doubling its room without end.
    Guarded<char> guarded(16);
    EXPECT_EQ(StrPrintfA(guarded.buffer, guarded.size, "a%Sb", L"\x4E00"), 15);
    EXPECT_EQ(guarded.buffer[15], 0);
    guarded.Text();

    TArray<char> text;
    StrAppendfA(&text, "x");
    StrAppendfA(&text, "a%Sb", L"\x4E00");
    ASSERT_EQ(text.Count(), 2u);
    EXPECT_STREQ(text.Data(), "x");
}

static void AppendVA (TArray<char> * dest, const char * format, ...) {
    va_list args;
    va_start(args, format);
    StrAppendfVA(dest, format, args);
    va_end(args);
}

TEST(Str, AppendfKeepsOneTerminatorAcrossGrowth) {
    // Lengths around the first trial room of 128 and its doublings.
    const unsigned lengths[] = { 0, 1, 127, 128, 129, 255, 256, 300 };
    for (unsigned length : lengths) {
        SCOPED_TRACE(length);
        TArray<wchar_t> wide;
        StrAppendf(&wide, L"%*s", (int)length, L"");
        ASSERT_EQ(wide.Count(), length + 1);
        EXPECT_EQ(StrLen(wide.Data()), length);

        StrAppendf(&wide, L"%S%d", "x", 42);
        ASSERT_EQ(wide.Count(), length + 4);
        EXPECT_EQ(StrCmp(wide.Data() + length, L"x42"), 0);

        TArray<char> narrow;
        StrAppendfA(&narrow, "%*s", (int)length, "");
        AppendVA(&narrow, "%S|%s", L"w", "n");
        ASSERT_EQ(narrow.Count(), length + 4);
        EXPECT_STREQ(narrow.Data() + length, "w|n");
    }
}

TEST(Str, AppendfOnEmptyTextGivesCount301For300Characters) {
    std::wstring expect(300, 'q');
    TArray<wchar_t> text;
    StrAppendf(&text, L"%s", expect.c_str());
    EXPECT_EQ(text.Count(), 301u);
    EXPECT_EQ(text.Data(), expect);
}

TEST(Str, AppendfTakesAnUnterminatedTextAsItStands) {
    TArray<char> text;
    text.Append("ab", 2);
    StrAppendfA(&text, "%c%c", 'c', 'd');
    ASSERT_EQ(text.Count(), 5u);
    EXPECT_STREQ(text.Data(), "abcd");
}

//============================================================================
// Number conversion
//============================================================================
TEST(Str, NumberConversions) {
    wchar_t * wideEnd;
    const wchar_t * wide = L"0x1Fz";
    EXPECT_EQ(StrToUnsigned(wide, &wideEnd, 0), 31ul);
    EXPECT_EQ(wideEnd, wide + 4);
    EXPECT_EQ(StrToUnsigned(L"017", nullptr, 0), 15ul);
    EXPECT_EQ(StrToUnsigned(L"017", nullptr, 10), 17ul);
    EXPECT_EQ(StrToLong(L"  -42 ", &wideEnd, 10), -42l);
    EXPECT_EQ(*wideEnd, ' ');

    char * narrowEnd;
    const char * narrow = "ff;";
    EXPECT_EQ(StrToUnsignedLongA(narrow, &narrowEnd, 16), 255ul);
    EXPECT_EQ(narrowEnd, narrow + 2);
    EXPECT_EQ(StrToLongA("-0x10", nullptr, 0), -16l);
    EXPECT_EQ(StrToInt64A("-9000000000", nullptr, 10), -9000000000ll);
    EXPECT_EQ(StrToInt64A("76561197960287930", nullptr, 10), 76561197960287930ll);

    const wchar_t * real = L"1.1e1x";
    EXPECT_EQ(StrToFloat(real, &wideEnd), 11.0f);
    EXPECT_EQ(wideEnd, real + 5);
    EXPECT_EQ(StrToFloat(L"0.1", nullptr), 0.1f);
}

TEST(Str, ParseHexMovesTheCursorOnlyOnSuccess) {
    struct {
        const wchar_t * text;
        unsigned        bytes;
        const wchar_t * skip;
        bool            ok;
        unsigned        consumed;
        u8              expect[4];
    } cases[] = {
        { L"0x1a2B",        2, nullptr, true,  6, { 0x1A, 0x2B } },
        { L"0X00ff",        2, nullptr, true,  6, { 0x00, 0xFF } },
        { L"123456",        2, nullptr, true,  4, { 0x12, 0x34 } },
        { L"12345678-1234", 4, L"-",    true,  8, { 0x12, 0x34, 0x56, 0x78 } },
        { L"-1-2-3-4",      2, L"-",    true,  8, { 0x12, 0x34 } },
        { L"12 34",         2, L" -",   true,  5, { 0x12, 0x34 } },
        { L"12-34",         2, nullptr, false, 0, {} },
        { L"12g4",          2, nullptr, false, 0, {} },
        { L"123",           2, nullptr, false, 0, {} },     // the terminator is not a digit
        { L"{1234}",        2, L"-",    false, 0, {} },
        { L"0x",            1, nullptr, false, 0, {} },
    };
    for (auto & c : cases) {
        SCOPED_TRACE(Show(c.text));
        u8 out[4] = { 0xEE, 0xEE, 0xEE, 0xEE };
        const wchar_t * cursor = c.text;
        EXPECT_EQ(StrParseHex(&cursor, c.bytes, out, c.skip), c.ok);
        EXPECT_EQ(cursor, c.text + c.consumed);
        for (unsigned i = 0; i < arrsize(out); ++i)
            EXPECT_EQ(out[i], (c.ok && i < c.bytes) ? c.expect[i] : 0xEE) << "byte " << i;
    }
}

//============================================================================
// UTF-8
//============================================================================
TEST(Str, Utf8SizeCountsPerUnit) {
    EXPECT_EQ(StrUtf8Size(L"A\xE9\x20AC"), 7u);
    EXPECT_EQ(StrUtf8Size(L"A\xE9\x20AC", 2), 4u);
    EXPECT_EQ(StrUtf8Size(L"A\xE9\x20AC", 0), 1u);
    EXPECT_EQ(StrUtf8Size(L"\x7F\x80\x7FF\x800"), 9u);
    EXPECT_EQ(StrUtf8Size(L"\xD83D\xDE00"), 7u);
}

TEST(Str, Utf8SurrogatesTravelAsTwoThreeByteUnits) {
    char bytes[16];
    EXPECT_EQ(StrToUtf8(bytes, L"\xD83D\xDE00", arrsize(bytes)), 6u);
    EXPECT_STREQ(bytes, "\xED\xA0\xBD\xED\xB8\x80");
    wchar_t back[8];
    EXPECT_EQ(StrFromUtf8(back, bytes, arrsize(back)), 2u);
    EXPECT_STREQ(back, L"\xD83D\xDE00");
}

TEST(Str, Utf8DecoderSkipsAndCutsMalformedInput) {
    struct { const char * bytes; const wchar_t * expect; } cases[] = {
        { "\x80\xBF" "a",          L"a" },              // stray continuation bytes
        { "\xF8\xFF" "a",          L"a" },              // never lead bytes
        { "\xC3" "AB",             L"\x03" L"B" },      // a non-continuation is eaten in its place
        { "\xE2\x82",              L"\x82" },           // cut by the end: the bits so far
        { "\xE2\x82\xAC\xC2\xA0",  L"\x20AC\xA0" },
        { "\xC0\x80" "x",          L"\0x" },            // overlong forms are not rejected
        { "\xED\xA0\xBD",          L"\xD83D" },
    };
    for (auto & c : cases) {
        wchar_t out[8];
        unsigned count = StrFromUtf8(out, c.bytes, arrsize(out));
        size_t expectCount = c.expect[0] ? wcslen(c.expect) : 1 + wcslen(c.expect + 1);
        ASSERT_EQ(count, expectCount) << c.bytes;
        EXPECT_EQ(Show(std::wstring(out, count)), Show(std::wstring(c.expect, expectCount)));
    }
}

//============================================================================
// Tokenizing
//============================================================================
TEST(Str, TokenizeQuotedTokenLeavesCursorBeforeTheSeparator) {
    const wchar_t * text = L"  \"a b\" c";
    const wchar_t * cursor = text;
    wchar_t token[16];
    ASSERT_TRUE(StrTokenize(&cursor, token, arrsize(token), L" \""));
    EXPECT_STREQ(token, L"a b");
    EXPECT_EQ(cursor, text + 7);

    cursor = text;
    TArray<wchar_t> array;
    ASSERT_TRUE(StrTokenizeQuoted(&cursor, &array, L" \""));
    EXPECT_EQ(array.Count(), 4u);
    EXPECT_STREQ(array.Data(), L"a b");
    EXPECT_EQ(cursor, text + 7);
}

// Splits the whole text into tokens joined by '|', by both forms.
static std::wstring Tokens (const wchar_t * text, const wchar_t * separators, bool quotedForm) {
    std::wstring joined;
    const wchar_t * cursor = text;
    for (int guard = 0; guard < 16; ++guard) {
        std::wstring token;
        bool found;
        if (quotedForm) {
            TArray<wchar_t> array;
            found = StrTokenizeQuoted(&cursor, &array, separators);
            EXPECT_EQ(array.Count(), StrLen(array.Data()) + 1);
            token = array.Data();
        }
        else {
            wchar_t buffer[32];
            found = StrTokenize(&cursor, buffer, arrsize(buffer), separators);
            token = buffer;
        }
        if (!found) {
            EXPECT_EQ(token, L"");
            EXPECT_EQ(*cursor, 0);
            return joined;
        }
        joined += guard ? L"|" : L"";
        joined += token;
    }
    ADD_FAILURE() << "tokenizing does not end";
    return joined;
}

TEST(Str, TokenizeSplitsAtSeparatorsAndQuotes) {
    struct { const wchar_t * text; const wchar_t * separators; const wchar_t * tokens; } cases[] = {
        { L"  \"a b\" c",     L" \"",  L"a b|c" },
        { L"  \"a b\" c",     L" ",    L"\"a|b\"|c" },      // quotes are ordinary when not separators
        { L"\"\" x",          L" \"",  L"|x" },             // an empty quoted token still counts
        { L"ab\"cd ef\"",     L" \"",  L"ab|cd ef" },
        { L"\"ab",            L" \"",  L"ab" },             // unclosed quote: to the end
        { L"a;;b;",           L";",    L"a|b" },
        { L"",                L" ",    L"" },
        { L"   ",             L" \"",  L"" },
        { L"/log \"C:\\My Logs\\x.txt\" /fps 30", L" \t\"", L"/log|C:\\My Logs\\x.txt|/fps|30" },
    };
    for (auto & c : cases) {
        SCOPED_TRACE(Show(c.text));
        EXPECT_EQ(Show(Tokens(c.text, c.separators, false)), Show(c.tokens));
        EXPECT_EQ(Show(Tokens(c.text, c.separators, true)), Show(c.tokens));
    }
}

TEST(Str, TokenizeQuotedNeedsAnEmptyText) {
    TArray<wchar_t> array;
    array.Add('x');
    const wchar_t * cursor = L"a";
    EXPECT_ASSERTION(StrTokenizeQuoted(&cursor, &array, L" "), "!destArray->Count()");
}
