// OsLocale: the user's language, code-page class and region, which pick texts, fonts and defaults.
#pragma once

#include "Base/Rtl/Types.h"

// Program languages.
enum {
    OS_LANGUAGE_ENGLISH,            // also every language not listed
    OS_LANGUAGE_KOREAN,
    OS_LANGUAGE_FRENCH,
    OS_LANGUAGE_GERMAN,
    OS_LANGUAGE_ITALIAN,
    OS_LANGUAGE_SPANISH,            // also Catalan, Basque and Galician
    OS_LANGUAGE_CHINESE_TRAD,
    OS_LANGUAGE_CHINESE_SIMP,
    OS_LANGUAGE_JAPANESE,
    OS_LANGUAGE_POLISH,
    OS_LANGUAGE_RUSSIAN,
};

// Classes of the ANSI code page: which scripts the system can show.
enum {
    OS_CHARSET_OTHER,
    OS_CHARSET_WESTERN,             // 1252
    OS_CHARSET_KOREAN,              // 949
    OS_CHARSET_CHINESE_TRAD,        // 950
    OS_CHARSET_CHINESE_SIMP,        // 936
    OS_CHARSET_JAPANESE,            // 932
    OS_CHARSET_CENTRAL_EUROPE,      // 1250
    OS_CHARSET_CYRILLIC,            // 1251
};

// From the user's default locale.
int OsGetLanguage ();
// From the system's ANSI code page.
int OsGetCodePageCharset ();
// From the user's default country code: 0 for North America (1) and its old
// Canadian code (2), 1 for Korea (82), -1 for anywhere else.
int OsGetCountryRegion ();

// The mappings themselves, so that they can be checked without changing the
// machine's locale.
int OsLanguageFromLangId (u16 langId);
int OsCharsetFromCodePage (unsigned codePage);
// text is the country code as the locale gives it; a base prefix is allowed.
int OsRegionFromCountryText (const wchar_t * text);
