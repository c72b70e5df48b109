// ConstText: the text system's tables: embedded texts, string-file sets, fonts, character ranges, text styles.
#include "Game/Const/ConstForTest.h"
#include "Game/Const/ConstInt.h"

#include "Base/Os/Win32/OsLocale.h"
#include "Base/Rtl/Assert.h"

//============================================================================
// Embedded texts
//============================================================================
static int s_charsetForTest  = -1;
static int s_languageForTest = -1;

void ConstSetLocaleForTest (int charset, int language) {
    s_charsetForTest  = charset;
    s_languageForTest = language;
}

const char * ConstTxtEmbGetColumnForTest (unsigned textEmb, unsigned language) {
    ASSERT(textEmb < TEXTEMBS);
    ASSERT(language < CONST_LANGUAGES);
    return g_constTxtEmb[textEmb].text[language];
}

// A language is shown only when the system's code page can display it:
// every other combination falls back on English.
static unsigned TxtEmbColumn () {
    int charset  = s_charsetForTest >= 0 ? s_charsetForTest : OsGetCodePageCharset();
    int language = s_languageForTest >= 0 ? s_languageForTest : OsGetLanguage();
    switch (charset) {
        case OS_CHARSET_WESTERN:
            if (language >= OS_LANGUAGE_FRENCH && language <= OS_LANGUAGE_SPANISH)
                return (unsigned)language;
            break;
        case OS_CHARSET_KOREAN:
            if (language == OS_LANGUAGE_KOREAN)
                return OS_LANGUAGE_KOREAN;
            break;
        case OS_CHARSET_CHINESE_TRAD:
            if (language == OS_LANGUAGE_CHINESE_TRAD)
                return OS_LANGUAGE_CHINESE_TRAD;
            break;
        case OS_CHARSET_CHINESE_SIMP:
            if (language == OS_LANGUAGE_CHINESE_SIMP)
                return OS_LANGUAGE_CHINESE_SIMP;
            break;
        case OS_CHARSET_JAPANESE:
            if (language == OS_LANGUAGE_JAPANESE)
                return OS_LANGUAGE_JAPANESE;
            break;
        case OS_CHARSET_CENTRAL_EUROPE:
            if (language == OS_LANGUAGE_POLISH)
                return OS_LANGUAGE_POLISH;
            break;
        case OS_CHARSET_CYRILLIC:
            if (language == OS_LANGUAGE_RUSSIAN)
                return OS_LANGUAGE_RUSSIAN;
            break;
        default:
            break;
    }
    return OS_LANGUAGE_ENGLISH;
}

const char * ConstTxtEmbGet (unsigned textEmb) {
    ASSERT(textEmb < TEXTEMBS);
    return g_constTxtEmb[textEmb].text[TxtEmbColumn()];
}

//============================================================================
// String files and security bits
//============================================================================
// The generated tables under the names their bounds are known by.
static const auto & s_fileId = g_constTextFiles;
static const auto & s_font   = g_constFonts;

const u32 * ConstTextGetSecurityBits () {
    return g_constSecurityBits;
}

const ConstArchivePath * ConstTextGetFileIdTable (unsigned index) {
    ASSERT(index < arrsize(s_fileId));
    return s_fileId[index];
}

//============================================================================
// Fonts
//============================================================================
static const ConstCharRange s_charRanges[CONST_FONT_CHAR_RANGES] = {
    { 0x21, 0x7F },     { 0xA1, 0xFF },     { 0x100, 0x180 },   { 0x391, 0x460 },   { 0x2010, 0x266B },
    { 0x3000, 0x3020 }, { 0x3041, 0x3100 }, { 0x3105, 0x312A }, { 0x3131, 0x318F }, { 0xAC00, 0xD7A4 },
    { 0x4E00, 0x9FA6 }, { 0xF900, 0xFA6B }, { 0xFF01, 0xFFE7 },
};

const ConstFont * ConstFontGet (unsigned index) {
    ASSERT(index < arrsize(s_font));
    return &s_font[index];
}

const ConstCharRange * ConstFontGetCharRanges () {
    return s_charRanges;
}

//============================================================================
// Text styles
//============================================================================
static const ConstTextStyle s_textStyle[CONST_TEXT_STYLES] = {
    { 0, 0, 0, 240, 240, 240, L"Body" },
    { 1, 1, 0, 255, 255, 255, L"Emphasis" },
    { 2, 0, 0, 180, 180, 180, L"Deemphasis" },
    { 3, 0, 66, 255, 234, 184, L"" },
    { 4, 0, 66, 160, 160, 160, L"" },
    { 5, 0, 66, 255, 245, 223, L"" },
    { 6, 2, 64, 255, 241, 215, L"" },
    { 7, 3, 64, 255, 245, 223, L"Header1" },
    { 8, 4, 64, 255, 234, 184, L"Header2" },
    { 9, 6, 16, 235, 215, 160, L"BannerSub" },
    { 10, 7, 16, 255, 235, 180, L"" },
    { 11, 5, 64, 240, 240, 240, L"" },
    { 12, 0, 0, 15, 15, 15, L"" },
    { 13, 3, 0, 0, 10, 32, L"" },
    { 14, 4, 0, 0, 21, 71, L"" },
};

const ConstTextStyle * ConstTxtStyleGet (unsigned index) {
    ASSERT(index < arrsize(s_textStyle));
    return &s_textStyle[index];
}
