// CharTable: the character tables of the chat and name rules.
// Unicode ranges ("spaces"), the letter test, ASCII case folding, CJK ideograph classes and string lists.
#pragma once

#include "Base/Rtl/Types.h"

//============================================================================
// Character ranges, in ascending order: 0 control characters, 1 ASCII,
// 2 Latin-1 and Latin Extended-A, 3 Greek and Cyrillic, 4 punctuation to
// currency signs, 5 letter-like symbols to musical signs, 6 CJK symbols and
// punctuation, 7 Hiragana, 8 Katakana, 9 Bopomofo, 10 Hangul compatibility
// Jamo, 11 CJK unified ideographs, 12 Hangul syllables, 13 CJK compatibility
// ideographs, 14 full-width forms, 15 half-width forms, 16 full-width signs.
//============================================================================
#define CHAR_RANGES 17

struct CharRange {
    wchar_t first;
    wchar_t last;
};
extern const CharRange g_charRanges[CHAR_RANGES];

// The index of the range that holds the character, or -1.
int SpaceFindCharRange (wchar_t ch);

// Letters of the scripts that names accept: ASCII, U+00C0 to U+017F (the
// whole block, signs included), Greek and Cyrillic, kana, Bopomofo, Hangul,
// the CJK ideographs and the full-width Latin letters.
bool StrIsLetter (wchar_t ch);

// ASCII case folding only; every other character is returned unchanged.
wchar_t CharToLowerW (wchar_t ch);
wchar_t CharToUpperW (wchar_t ch);

//============================================================================
// CJK ideograph classes: one byte per code point from U+4E00 to U+9FA5. The
// name rules test one bit per language.
//============================================================================
#define CHAR_CJK_FIRST 0x4E00
#define CHAR_CJK_LAST  0x9FA5
#define CHAR_CJK_COUNT (CHAR_CJK_LAST - CHAR_CJK_FIRST + 1)

enum {
    CHAR_CJK_CLASS_CHS = 0x40,  // allowed in simplified-Chinese names
    CHAR_CJK_CLASS_CHT = 0x10,  // allowed in traditional-Chinese names
    CHAR_CJK_CLASS_JPN = 0x04,  // allowed in Japanese names
};

extern const u8 g_charCjkClass[CHAR_CJK_COUNT];

// The class byte of an ideograph of the table, 0 for any other character.
u8 CharGetCjkClass (wchar_t ch);

//============================================================================
// String lists: terminated strings one after another in a block that ends
// at `end`.
//============================================================================
// The string at the cursor, moving the cursor past its terminator; null,
// with the cursor unchanged, when no terminator lies before the end.
const char *    StrListNextA (const char ** cursor, const char * end);
const wchar_t * StrListNext (const wchar_t ** cursor, const wchar_t * end);
