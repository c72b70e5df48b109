// Str: length, search, comparison and bounded copies of wide and narrow text.
#include "Base/Rtl/Str.h"
#include "Base/Rtl/Mem.h"

// Each operation is written once over the character type; the wide and narrow
// names are thin instances. CharKey gives the value a character compares by:
// wide units unsigned, narrow bytes signed (the narrow order the protocol and
// file formats were built against).
static inline int CharKey (wchar_t ch) { return (u16)ch; }
static inline int CharKey (char ch)    { return (i8)ch; }

template <class Char>
static inline Char FoldAscii (Char ch) {
    return (ch >= 'A' && ch <= 'Z') ? (Char)(ch + ('a' - 'A')) : ch;
}

template <class Char>
static unsigned Len (const Char * text) {
    const Char * end = text;
    while (*end)
        ++end;
    return (unsigned)(end - text);
}

template <class Char>
static Char * Chr (const Char * text, Char ch, size_t maxChars) {
    for (; maxChars; --maxChars, ++text) {
        if (*text == ch)
            return (Char *)text;
        if (!*text)
            break;
    }
    return nullptr;
}

template <class Char>
static Char * ChrRev (const Char * text, Char ch) {
    const Char * found = nullptr;
    for (; *text; ++text) {
        if (*text == ch)
            found = text;
    }
    return (Char *)found;
}

template <bool fold, class Char>
static Char * Find (const Char * text, const Char * pattern) {
    for (;; ++text) {
        const Char * t = text;
        const Char * p = pattern;
        while (*p && (fold ? FoldAscii(*t) == FoldAscii(*p) : *t == *p)) {
            ++t;
            ++p;
        }
        if (!*p)
            return (Char *)text;
        // The text ran out before the pattern did: no later start can match.
        if (!*t)
            return nullptr;
    }
}

template <bool fold, class Char>
static int Cmp (const Char * a, const Char * b, size_t maxChars) {
    for (; maxChars; --maxChars, ++a, ++b) {
        int ka = CharKey(fold ? FoldAscii(*a) : *a);
        int kb = CharKey(fold ? FoldAscii(*b) : *b);
        if (ka != kb)
            return ka < kb ? -1 : 1;
        if (!ka)
            break;
    }
    return 0;
}

// Copies at most size - 1 characters, terminates, returns the count copied.
template <bool fold, class Char>
static unsigned Copy (Char * dest, const Char * source, size_t size) {
    if (!size)
        return 0;
    Char * start = dest;
    for (Char * last = dest + size - 1; dest < last && *source; ++dest, ++source)
        *dest = fold ? FoldAscii(*source) : *source;
    *dest = 0;
    return (unsigned)(dest - start);
}

template <class Char>
static void Cat (Char * dest, const Char * source, size_t size) {
    if (!size)
        return;
    size_t used = 0;
    while (used < size - 1 && dest[used])
        ++used;
    // An unterminated destination ends up cut at size - 1 by the copy of
    // nothing (size - used == 1).
    Copy<false>(dest + used, source, size - used);
}

template <class Char>
static Char * Dup (const Char * text, const char * file, int line) {
    size_t bytes = (Len(text) + 1) * sizeof(Char);
    Char * copy = (Char *)MemAlloc(bytes, 0, file, line);
    MemCopy(copy, text, bytes);
    return copy;
}

//============================================================================
// Length and search
//============================================================================
unsigned StrLen (const wchar_t * text) { return Len(text); }
unsigned StrLenA (const char * text) { return Len(text); }
unsigned StrSize (const wchar_t * text) { return (Len(text) + 1) * sizeof(wchar_t); }
unsigned StrSizeA (const char * text) { return Len(text) + 1; }

const wchar_t * StrChr (const wchar_t * text, wchar_t ch, size_t maxChars) { return Chr(text, ch, maxChars); }
wchar_t *       StrChr (wchar_t * text, wchar_t ch, size_t maxChars) { return Chr<wchar_t>(text, ch, maxChars); }
const char *    StrChrA (const char * text, char ch, size_t maxChars) { return Chr(text, ch, maxChars); }
char *          StrChrA (char * text, char ch, size_t maxChars) { return Chr<char>(text, ch, maxChars); }

const wchar_t * StrChrRev (const wchar_t * text, wchar_t ch) { return ChrRev(text, ch); }
wchar_t *       StrChrRev (wchar_t * text, wchar_t ch) { return ChrRev<wchar_t>(text, ch); }
const char *    StrChrRevA (const char * text, char ch) { return ChrRev(text, ch); }
char *          StrChrRevA (char * text, char ch) { return ChrRev<char>(text, ch); }

const wchar_t * StrStr (const wchar_t * text, const wchar_t * pattern) { return Find<false>(text, pattern); }
wchar_t *       StrStr (wchar_t * text, const wchar_t * pattern) { return Find<false, wchar_t>(text, pattern); }
const char *    StrStrA (const char * text, const char * pattern) { return Find<false>(text, pattern); }
char *          StrStrA (char * text, const char * pattern) { return Find<false, char>(text, pattern); }
const wchar_t * StrStrI (const wchar_t * text, const wchar_t * pattern) { return Find<true>(text, pattern); }
wchar_t *       StrStrI (wchar_t * text, const wchar_t * pattern) { return Find<true, wchar_t>(text, pattern); }
const char *    StrStrIA (const char * text, const char * pattern) { return Find<true>(text, pattern); }
char *          StrStrIA (char * text, const char * pattern) { return Find<true, char>(text, pattern); }

//============================================================================
// Comparison
//============================================================================
int StrCmp (const wchar_t * a, const wchar_t * b, size_t maxChars) { return Cmp<false>(a, b, maxChars); }
int StrCmpA (const char * a, const char * b, size_t maxChars) { return Cmp<false>(a, b, maxChars); }
int StrCmpI (const wchar_t * a, const wchar_t * b, size_t maxChars) { return Cmp<true>(a, b, maxChars); }
int StrCmpIA (const char * a, const char * b, size_t maxChars) { return Cmp<true>(a, b, maxChars); }

//============================================================================
// Copying and building
//============================================================================
unsigned StrCopy (wchar_t * dest, const wchar_t * source, size_t size) {
    Copy<false>(dest, source, size);
    return 0;
}

unsigned StrCopyA (char * dest, const char * source, size_t size) {
    return (unsigned)(size - Copy<false>(dest, source, size));
}

unsigned StrCopyLen (wchar_t * dest, const wchar_t * source, size_t size) {
    return Copy<false>(dest, source, size);
}

void StrCopyLower (wchar_t * dest, const wchar_t * source, size_t size) {
    Copy<true>(dest, source, size);
}

void StrLower (wchar_t * text, size_t size) {
    if (!size)
        return;
    for (size_t i = 0; i < size - 1 && text[i]; ++i)
        text[i] = FoldAscii(text[i]);
}

wchar_t CharToLowerLatin (wchar_t ch) {
    // Latin-1 capitals 0xC0..0xDD except the multiplication sign 0xD7; 0xD8
    // stays too, as it always has in this table.
    if ((ch >= 'A' && ch <= 'Z') || (ch >= 0xC0 && ch <= 0xD6) || (ch >= 0xD9 && ch <= 0xDD))
        return (wchar_t)(ch + 32);
    return ch;
}

void StrCat (wchar_t * dest, const wchar_t * source, size_t size) { Cat(dest, source, size); }
void StrCatA (char * dest, const char * source, size_t size) { Cat(dest, source, size); }

wchar_t * StrDup (const wchar_t * text, const char * file, int line) { return Dup(text, file, line); }
char *    StrDupA (const char * text, const char * file, int line) { return Dup(text, file, line); }

char StrHexDigit (unsigned value) {
    return "0123456789ABCDEF"[value & 15];
}
