// OsLocale: the user's locale, ANSI code page and country code mapped onto the program's codes.
#include "Base/Os/Win32/OsLocale.h"

#include "Base/Rtl/Str.h"

#include <windows.h>

// The locale's country code is short; anything longer is not a code we know.
static const int COUNTRY_TEXT_CHARS = 16;

int OsLanguageFromLangId (u16 langId) {
    switch (PRIMARYLANGID(langId)) {
        case LANG_KOREAN:   return OS_LANGUAGE_KOREAN;
        case LANG_FRENCH:   return OS_LANGUAGE_FRENCH;
        case LANG_GERMAN:   return OS_LANGUAGE_GERMAN;
        case LANG_ITALIAN:  return OS_LANGUAGE_ITALIAN;
        case LANG_SPANISH:
        case LANG_CATALAN:
        case LANG_BASQUE:
        case LANG_GALICIAN: return OS_LANGUAGE_SPANISH;
        case LANG_JAPANESE: return OS_LANGUAGE_JAPANESE;
        case LANG_POLISH:   return OS_LANGUAGE_POLISH;
        case LANG_RUSSIAN:  return OS_LANGUAGE_RUSSIAN;
        case LANG_CHINESE:
            // The script, not the country, decides which texts can be read.
            switch (SUBLANGID(langId)) {
                case SUBLANG_CHINESE_TRADITIONAL:
                case SUBLANG_CHINESE_HONGKONG:
                case SUBLANG_CHINESE_MACAU:     return OS_LANGUAGE_CHINESE_TRAD;
                case SUBLANG_CHINESE_SIMPLIFIED:
                case SUBLANG_CHINESE_SINGAPORE: return OS_LANGUAGE_CHINESE_SIMP;
                default:                        return OS_LANGUAGE_ENGLISH;
            }
        default:            return OS_LANGUAGE_ENGLISH;
    }
}

int OsCharsetFromCodePage (unsigned codePage) {
    switch (codePage) {
        case 1252: return OS_CHARSET_WESTERN;
        case 949:  return OS_CHARSET_KOREAN;
        case 950:  return OS_CHARSET_CHINESE_TRAD;
        case 936:  return OS_CHARSET_CHINESE_SIMP;
        case 932:  return OS_CHARSET_JAPANESE;
        case 1250: return OS_CHARSET_CENTRAL_EUROPE;
        case 1251: return OS_CHARSET_CYRILLIC;
        default:   return OS_CHARSET_OTHER;
    }
}

int OsRegionFromCountryText (const wchar_t * text) {
    switch (StrToUnsigned(text, nullptr, 0)) {
        case 1:
        case 2:  return 0;
        case 82: return 1;
        default: return -1;
    }
}

int OsGetLanguage () {
    return OsLanguageFromLangId(LANGIDFROMLCID(GetUserDefaultLCID()));
}

int OsGetCodePageCharset () {
    return OsCharsetFromCodePage(GetACP());
}

int OsGetCountryRegion () {
    wchar_t text[COUNTRY_TEXT_CHARS] = {};
    if (!GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IDEFAULTCOUNTRY, text, COUNTRY_TEXT_CHARS))
        text[0] = 0;
    return OsRegionFromCountryText(text);
}
