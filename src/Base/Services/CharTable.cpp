// CharTable: the character tables of the chat and name rules.
// Unicode ranges ("spaces"), the letter test, ASCII case folding, CJK ideograph classes and string lists.
#include "Base/Services/CharTable.h"
#include "Base/Rtl/Assert.h"

const CharRange g_charRanges[CHAR_RANGES] = {
    { 0x0000, 0x001F },
    { 0x0020, 0x007E },
    { 0x00A1, 0x017F },
    { 0x0391, 0x045F },
    { 0x2010, 0x20B5 },
    { 0x2100, 0x266A },
    { 0x3000, 0x301F },
    { 0x3041, 0x3094 },
    { 0x30A1, 0x30FE },
    { 0x3105, 0x3129 },
    { 0x3131, 0x318E },
    { 0x4E00, 0x9FA5 },
    { 0xAC00, 0xD7A3 },
    { 0xF900, 0xFA6A },
    { 0xFF01, 0xFF64 },
    { 0xFF65, 0xFF9F },
    { 0xFFE0, 0xFFE6 },
};

int SpaceFindCharRange (wchar_t ch) {
    int low  = 0;
    int high = CHAR_RANGES - 1;
    while (low <= high) {
        int mid = (low + high) / 2;
        if (ch < g_charRanges[mid].first)
            high = mid - 1;
        else if (ch > g_charRanges[mid].last)
            low = mid + 1;
        else
            return mid;
    }
    return -1;
}

static const CharRange s_letterRanges[] = {
    { L'A', L'Z' },
    { L'a', L'z' },
    { 0x00C0, 0x017F },
    { 0x0391, 0x045F },
    { 0x3041, 0x3094 },
    { 0x30A1, 0x30FE },
    { 0x3105, 0x3129 },
    { 0x3131, 0x318E },
    { 0x4E00, 0x9FA5 },
    { 0xAC00, 0xD7A3 },
    { 0xF900, 0xFA6A },
    { 0xFF21, 0xFF3A },
    { 0xFF41, 0xFF5A },
};

bool StrIsLetter (wchar_t ch) {
    for (const CharRange & range : s_letterRanges) {
        if (ch < range.first)
            return false;
        if (ch <= range.last)
            return true;
    }
    return false;
}

wchar_t CharToLowerW (wchar_t ch) {
    return (ch >= L'A' && ch <= L'Z') ? (wchar_t)(ch + (L'a' - L'A')) : ch;
}

wchar_t CharToUpperW (wchar_t ch) {
    return (ch >= L'a' && ch <= L'z') ? (wchar_t)(ch - (L'a' - L'A')) : ch;
}

u8 CharGetCjkClass (wchar_t ch) {
    if (ch < CHAR_CJK_FIRST || ch > CHAR_CJK_LAST)
        return 0;
    return g_charCjkClass[ch - CHAR_CJK_FIRST];
}

template <class C>
static const C * ListNext (const C ** cursor, const C * end) {
    ASSERT(cursor);
    const C * str = *cursor;
    if (!str)
        return nullptr;
    for (const C * ch = str; ch < end; ++ch) {
        if (!*ch) {
            *cursor = ch + 1;
            return str;
        }
    }
    return nullptr;
}

const char * StrListNextA (const char ** cursor, const char * end) {
    return ListNext(cursor, end);
}

const wchar_t * StrListNext (const wchar_t ** cursor, const wchar_t * end) {
    return ListNext(cursor, end);
}
