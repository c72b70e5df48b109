// Str: bounded wide and narrow string operations that always terminate what they write.
#pragma once

#include "Base/Rtl/Types.h"

#include <stdarg.h>

// A growable text: a TArray of characters whose count includes the terminator.
template <class T> class TArray;

// Sizes are in characters (wide units or bytes) and include the terminator.
// A maximum of STR_UNBOUNDED (-1, all bits set) stops only at the terminator.
#define STR_UNBOUNDED ((size_t)-1)

// Comparisons return exactly -1, 0 or 1. Wide characters compare as unsigned
// 16-bit units; narrow characters as signed bytes, so bytes 0x80 and above
// sort before ASCII. Case-insensitive forms fold only 'A'..'Z'.

//============================================================================
// Length and search
//============================================================================
unsigned StrLen (const wchar_t * text);
unsigned StrLenA (const char * text);
// Bytes including the terminator.
unsigned StrSize (const wchar_t * text);
unsigned StrSizeA (const char * text);

// First occurrence within maxChars characters; the terminator ends the search
// and can be found itself.
const wchar_t * StrChr (const wchar_t * text, wchar_t ch, size_t maxChars = STR_UNBOUNDED);
wchar_t *       StrChr (wchar_t * text, wchar_t ch, size_t maxChars = STR_UNBOUNDED);
const char *    StrChrA (const char * text, char ch, size_t maxChars = STR_UNBOUNDED);
char *          StrChrA (char * text, char ch, size_t maxChars = STR_UNBOUNDED);

// Last occurrence before the terminator; null for an empty text.
const wchar_t * StrChrRev (const wchar_t * text, wchar_t ch);
wchar_t *       StrChrRev (wchar_t * text, wchar_t ch);
const char *    StrChrRevA (const char * text, char ch);
char *          StrChrRevA (char * text, char ch);

// First occurrence of the pattern; the text itself for an empty pattern.
const wchar_t * StrStr (const wchar_t * text, const wchar_t * pattern);
wchar_t *       StrStr (wchar_t * text, const wchar_t * pattern);
const char *    StrStrA (const char * text, const char * pattern);
char *          StrStrA (char * text, const char * pattern);
const wchar_t * StrStrI (const wchar_t * text, const wchar_t * pattern);
wchar_t *       StrStrI (wchar_t * text, const wchar_t * pattern);
const char *    StrStrIA (const char * text, const char * pattern);
char *          StrStrIA (char * text, const char * pattern);

//============================================================================
// Comparison: up to maxChars characters or to a common terminator
//============================================================================
int StrCmp (const wchar_t * a, const wchar_t * b, size_t maxChars = STR_UNBOUNDED);
int StrCmpA (const char * a, const char * b, size_t maxChars = STR_UNBOUNDED);
int StrCmpI (const wchar_t * a, const wchar_t * b, size_t maxChars = STR_UNBOUNDED);
int StrCmpIA (const char * a, const char * b, size_t maxChars = STR_UNBOUNDED);

//============================================================================
// Copying and building
//============================================================================
// Copy at most size - 1 characters and terminate; size 0 writes nothing.
// The wide form returns 0. The narrow form returns the size left from the
// terminator on (size - characters copied), so copies can be chained.
unsigned StrCopy (wchar_t * dest, const wchar_t * source, size_t size);
unsigned StrCopyA (char * dest, const char * source, size_t size);
// As StrCopy; returns the characters copied.
unsigned StrCopyLen (wchar_t * dest, const wchar_t * source, size_t size);
// As StrCopy, folding 'A'..'Z' to lower case.
void StrCopyLower (wchar_t * dest, const wchar_t * source, size_t size);
// Fold 'A'..'Z' in place, at most size - 1 characters.
void StrLower (wchar_t * text, size_t size = STR_UNBOUNDED);
// ASCII and the Latin-1 capitals; 0xD7 (multiplication sign), 0xD8 and 0xDE stay as they are.
wchar_t CharToLowerLatin (wchar_t ch);

// Append after the destination's terminator, size - 1 characters in all. A
// destination with no terminator within size - 1 characters is cut there.
void StrCat (wchar_t * dest, const wchar_t * source, size_t size);
void StrCatA (char * dest, const char * source, size_t size);

// A MemAlloc copy that the caller frees with MemFree; it carries the caller's
// file and line into the allocation records.
wchar_t * StrDup (const wchar_t * text, const char * file = __builtin_FILE(), int line = __builtin_LINE());
char *    StrDupA (const char * text, const char * file = __builtin_FILE(), int line = __builtin_LINE());

// Decimal digits; when they do not fit, the most significant size - 1 are
// written. Returns the digits written (0 for size 0).
unsigned StrFromUint64A (char * buffer, size_t size, u64 value);
// "0123456789ABCDEF"[value & 15]
char StrHexDigit (unsigned value);

//============================================================================
// Formatting
//============================================================================
// Bounded formatting with the legacy wide convention: in a wide format %s is
// wide and %S narrow; in a narrow format %s is narrow and %S wide. A result
// that does not fit is cut at size - 1 characters and size - 1 is returned.
int StrPrintf (wchar_t * buffer, size_t size, const wchar_t * format, ...);
int StrPrintfA (char * buffer, size_t size, const char * format, ...);
int StrPrintfV (wchar_t * buffer, size_t size, const wchar_t * format, va_list args);
int StrPrintfVA (char * buffer, size_t size, const char * format, va_list args);

// Append formatted text to a growable text, keeping exactly one terminator at
// the end (a text without one is taken as it stands).
void StrAppendf (TArray<wchar_t> * dest, const wchar_t * format, ...);
void StrAppendfA (TArray<char> * dest, const char * format, ...);
void StrAppendfVA (TArray<char> * dest, const char * format, va_list args);

//============================================================================
// Conversion
//============================================================================
// The C library's conversions; base 0 accepts the 0x and leading-0 prefixes.
// The end pointer may be null.
unsigned long StrToUnsigned (const wchar_t * text, wchar_t ** end, int base);
long          StrToLong (const wchar_t * text, wchar_t ** end, int base);
unsigned long StrToUnsignedLongA (const char * text, char ** end, int base);
long          StrToLongA (const char * text, char ** end, int base);
i64           StrToInt64A (const char * text, char ** end, int base);
// Decimal conversion rounded to single precision.
float         StrToFloat (const wchar_t * text, wchar_t ** end);

// Read exactly 2 * bytes hex digits (an optional 0x first; characters of skip,
// which may be null, are passed over) into out, first digit high. On any other
// character it fails, leaving the cursor and out untouched; on success the
// cursor moves past the last digit.
bool StrParseHex (const wchar_t ** cursor, unsigned bytes, void * out, const wchar_t * skip);

// UTF-8 works per UTF-16 unit (1 to 3 bytes each; a surrogate is three bytes
// of its own). A unit that does not fit with a terminator after it ends the
// conversion. Returns the bytes written without the terminator.
unsigned StrToUtf8 (char * dest, const wchar_t * source, size_t destBytes);
// Bytes needed including the terminator, for at most maxChars units.
unsigned StrUtf8Size (const wchar_t * source, size_t maxChars = STR_UNBOUNDED);
// Decode into destChars characters and terminate; returns the characters
// written. Stray continuation bytes and 4-byte sequences are dropped.
unsigned StrFromUtf8 (wchar_t * dest, const char * source, size_t destChars);
// The same, reading at most sourceBytes bytes (and stopping at a zero byte).
unsigned StrFromUtf8N (wchar_t * dest, const char * source, size_t destChars, size_t sourceBytes);

//============================================================================
// Tokenizing
//============================================================================
// Split the next token off the text at the cursor. A double quote opens a
// quoted token (in which other separators are ordinary) only when it is one
// of the separators. At most size - 1 characters are stored; the rest of a
// longer token is consumed and dropped. True when a token was found (a quoted
// one may be empty).
bool StrTokenize (const wchar_t ** cursor, wchar_t * buffer, size_t size, const wchar_t * separators);
// The same into an empty growable text, which receives the token and a
// terminator (a lone terminator when no token was found).
bool StrTokenizeQuoted (const wchar_t ** cursor, TArray<wchar_t> * destArray, const wchar_t * separators);
