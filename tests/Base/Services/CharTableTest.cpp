// CharTableTest: tests of the character tables.
// Ranges, the letter test, ASCII case folding, CJK ideograph classes and string lists.
#include "Base/Services/CharTable.h"
#include "TestUtil.h"

#include <string>

TEST(CharTable, RangesAreFoundAtTheirEdges) {
    struct Range { unsigned first, last; } ranges[CHAR_RANGES] = {
        { 0x0000, 0x001F }, { 0x0020, 0x007E }, { 0x00A1, 0x017F }, { 0x0391, 0x045F }, { 0x2010, 0x20B5 },
        { 0x2100, 0x266A }, { 0x3000, 0x301F }, { 0x3041, 0x3094 }, { 0x30A1, 0x30FE }, { 0x3105, 0x3129 },
        { 0x3131, 0x318E }, { 0x4E00, 0x9FA5 }, { 0xAC00, 0xD7A3 }, { 0xF900, 0xFA6A }, { 0xFF01, 0xFF64 },
        { 0xFF65, 0xFF9F }, { 0xFFE0, 0xFFE6 },
    };
    for (int i = 0; i < CHAR_RANGES; ++i) {
        EXPECT_EQ(SpaceFindCharRange((wchar_t)ranges[i].first), i) << i;
        EXPECT_EQ(SpaceFindCharRange((wchar_t)ranges[i].last), i) << i;
        EXPECT_EQ(SpaceFindCharRange((wchar_t)((ranges[i].first + ranges[i].last) / 2)), i) << i;
        // Ranges 14 and 15 and ranges 0 and 1 touch; elsewhere the neighbours lie in no range.
        if (i && ranges[i - 1].last + 1 != ranges[i].first) {
            EXPECT_EQ(SpaceFindCharRange((wchar_t)(ranges[i].first - 1)), -1) << i;
        }
        if (i + 1 < CHAR_RANGES && ranges[i].last + 1 != ranges[i + 1].first) {
            EXPECT_EQ(SpaceFindCharRange((wchar_t)(ranges[i].last + 1)), -1) << i;
        }
    }
    struct Case { unsigned ch; int range; } cases[] = {
        { 0x00A0, -1 }, { 0x0041, 1 }, { 0x4E00, 11 }, { 0x007F, -1 }, { 0xFFFF, -1 }, { 0xD800, -1 }, { 0x1F, 0 },
    };
    for (const Case & c : cases)
        EXPECT_EQ(SpaceFindCharRange((wchar_t)c.ch), c.range) << std::hex << c.ch;
}

TEST(CharTable, LettersOfTheScriptsNamesAccept) {
    struct Case { unsigned ch; bool letter; } cases[] = {
        { 'A', true },     { 'Z', true },     { 'a', true },     { 'z', true },
        { '0', false },    { '@', false },    { '[', false },    { '`', false },    { '{', false },   { ' ', false },
        { 0x00BF, false }, { 0x00C0, true },  { 0x00D7, true },  { 0x00F7, true },  { 0x017F, true }, { 0x0180, false },
        { 0x0390, false }, { 0x0391, true },  { 0x045F, true },  { 0x0460, false },
        { 0x3040, false }, { 0x3041, true },  { 0x3094, true },  { 0x3095, false },
        { 0x30A0, false }, { 0x30A1, true },  { 0x30FE, true },  { 0x30FF, false },
        { 0x3105, true },  { 0x3129, true },  { 0x3131, true },  { 0x318E, true },  { 0x318F, false },
        { 0x4DFF, false }, { 0x4E00, true },  { 0x9FA5, true },  { 0x9FA6, false },
        { 0xAC00, true },  { 0xD7A3, true },  { 0xD7A4, false }, { 0xF900, true },  { 0xFA6A, true }, { 0xFA6B, false },
        { 0xFF20, false }, { 0xFF21, true },  { 0xFF3A, true },  { 0xFF3B, false },
        { 0xFF40, false }, { 0xFF41, true },  { 0xFF5A, true },  { 0xFF5B, false }, { 0xFFFF, false },
    };
    for (const Case & c : cases)
        EXPECT_EQ(StrIsLetter((wchar_t)c.ch), c.letter) << std::hex << c.ch;
}

TEST(CharTable, CaseFoldingIsAsciiOnly) {
    struct Case { unsigned ch, lower, upper; } cases[] = {
        { 'A', 'a', 'A' }, { 'Z', 'z', 'Z' }, { 'a', 'a', 'A' }, { 'z', 'z', 'Z' },
        { '@', '@', '@' }, { '[', '[', '[' }, { '`', '`', '`' }, { '{', '{', '{' }, { '5', '5', '5' },
        { 0x00C0, 0x00C0, 0x00C0 }, { 0x00E0, 0x00E0, 0x00E0 }, { 0xFF21, 0xFF21, 0xFF21 }, { 0x0391, 0x0391, 0x0391 },
    };
    for (const Case & c : cases) {
        EXPECT_EQ(CharToLowerW((wchar_t)c.ch), (wchar_t)c.lower) << std::hex << c.ch;
        EXPECT_EQ(CharToUpperW((wchar_t)c.ch), (wchar_t)c.upper) << std::hex << c.ch;
    }
}

TEST(CharTable, IdeographClassesMarkTheNameLanguages) {
    const unsigned ALL = CHAR_CJK_CLASS_CHS | CHAR_CJK_CLASS_CHT | CHAR_CJK_CLASS_JPN;
    struct Case { unsigned ch; unsigned bits; } cases[] = {
        { 0x4E00, ALL },                                        // one: in every set
        { 0x56FD, CHAR_CJK_CLASS_CHS | CHAR_CJK_CLASS_JPN },    // country, simplified and Japanese form
        { 0x570B, CHAR_CJK_CLASS_CHT | CHAR_CJK_CLASS_JPN },    // country, traditional form
        { 0x9F99, CHAR_CJK_CLASS_CHS },                         // dragon, simplified
        { 0x9F8D, CHAR_CJK_CLASS_CHT | CHAR_CJK_CLASS_JPN },    // dragon, traditional
        { 0x5B66, CHAR_CJK_CLASS_CHS | CHAR_CJK_CLASS_JPN },    // study, simplified
        { 0x5B78, CHAR_CJK_CLASS_CHT | CHAR_CJK_CLASS_JPN },    // study, traditional
        { 0x4E02, 0 },                                          // a rare ideograph no name set holds
    };
    for (const Case & c : cases)
        EXPECT_EQ(CharGetCjkClass((wchar_t)c.ch) & ALL, c.bits) << std::hex << c.ch;

    for (unsigned ch : { 0u, 0x41u, 0x3042u, 0x4DFFu, 0x9FA6u, 0xAC00u, 0xF900u, 0xFFFFu })
        EXPECT_EQ(CharGetCjkClass((wchar_t)ch), 0) << std::hex << ch;

    // The sets' sizes: GB 2312's 6,763 ideographs; Big5's 13,053 and the 8
    // more of its symbol rows; JIS X 0208's 6,355 and the one of its symbol rows.
    unsigned chs = 0, cht = 0, jpn = 0;
    for (unsigned ch = CHAR_CJK_FIRST; ch <= CHAR_CJK_LAST; ++ch) {
        u8 cls = CharGetCjkClass((wchar_t)ch);
        chs += (cls & CHAR_CJK_CLASS_CHS) != 0;
        cht += (cls & CHAR_CJK_CLASS_CHT) != 0;
        jpn += (cls & CHAR_CJK_CLASS_JPN) != 0;
    }
    EXPECT_EQ(chs, 6763u);
    EXPECT_EQ(cht, 13061u);
    EXPECT_EQ(jpn, 6356u);
}

TEST(CharTable, StringListsStopAtTheEnd) {
    const wchar_t   block[] = { L'a', L'b', 0, L'c', 0, 0, L'd', L'e' };
    const wchar_t * cursor  = block;
    const wchar_t * end     = block + arrsize(block);
    EXPECT_STREQ(StrListNext(&cursor, end), L"ab");
    EXPECT_STREQ(StrListNext(&cursor, end), L"c");
    EXPECT_STREQ(StrListNext(&cursor, end), L"");
    // "de" has no terminator before the end.
    EXPECT_EQ(StrListNext(&cursor, end), nullptr);
    EXPECT_EQ(cursor, block + 6);

    const char   narrow[] = "one\0two";     // the literal's own terminator ends "two"
    const char * at       = narrow;
    EXPECT_STREQ(StrListNextA(&at, narrow + sizeof(narrow)), "one");
    EXPECT_STREQ(StrListNextA(&at, narrow + sizeof(narrow)), "two");
    EXPECT_EQ(StrListNextA(&at, narrow + sizeof(narrow)), nullptr);
    EXPECT_EQ(at, narrow + sizeof(narrow));
}
