// OsLocaleTest: tests of the language, code-page and region tables.
#include "Base/Os/Win32/OsLocale.h"

#include <gtest/gtest.h>
#include <windows.h>

TEST(OsLocale, Language) {
    struct Case { u16 primary, sub; int language; } cases[] = {
        { LANG_ENGLISH,  SUBLANG_ENGLISH_US,          0 },
        { LANG_ENGLISH,  SUBLANG_ENGLISH_UK,          0 },
        { LANG_KOREAN,   SUBLANG_KOREAN,              1 },
        { LANG_FRENCH,   SUBLANG_FRENCH,              2 },
        { LANG_FRENCH,   SUBLANG_FRENCH_CANADIAN,     2 },
        { LANG_GERMAN,   SUBLANG_GERMAN_AUSTRIAN,     3 },
        { LANG_ITALIAN,  SUBLANG_ITALIAN,             4 },
        { LANG_SPANISH,  SUBLANG_SPANISH_MEXICAN,     5 },
        { LANG_CATALAN,  SUBLANG_DEFAULT,             5 },
        { LANG_BASQUE,   SUBLANG_DEFAULT,             5 },
        { LANG_GALICIAN, SUBLANG_DEFAULT,             5 },
        { LANG_CHINESE,  SUBLANG_CHINESE_TRADITIONAL, 6 },
        { LANG_CHINESE,  SUBLANG_CHINESE_HONGKONG,    6 },
        { LANG_CHINESE,  SUBLANG_CHINESE_MACAU,       6 },
        { LANG_CHINESE,  SUBLANG_CHINESE_SIMPLIFIED,  7 },
        { LANG_CHINESE,  SUBLANG_CHINESE_SINGAPORE,   7 },
        { LANG_CHINESE,  0,                           0 },
        { LANG_CHINESE,  6,                           0 },
        { LANG_JAPANESE, SUBLANG_DEFAULT,             8 },
        { LANG_POLISH,   SUBLANG_DEFAULT,             9 },
        { LANG_RUSSIAN,  SUBLANG_DEFAULT,             10 },
        // Unlisted languages, including close neighbours of listed ones.
        { LANG_PORTUGUESE, SUBLANG_PORTUGUESE_BRAZILIAN, 0 },
        { LANG_DUTCH,    SUBLANG_DUTCH,               0 },
        { LANG_UKRAINIAN, SUBLANG_DEFAULT,            0 },
        { LANG_CZECH,    SUBLANG_DEFAULT,             0 },
        { LANG_NEUTRAL,  SUBLANG_NEUTRAL,             0 },
    };
    for (const Case & c : cases)
        EXPECT_EQ(c.language, OsLanguageFromLangId(MAKELANGID(c.primary, c.sub)))
            << std::hex << "primary " << c.primary << " sub " << c.sub;
}

TEST(OsLocale, CodePageClass) {
    struct Case { unsigned codePage; int charset; } cases[] = {
        { 1252, 1 }, { 949, 2 }, { 950, 3 }, { 936, 4 }, { 932, 5 }, { 1250, 6 }, { 1251, 7 },
        { 874, 0 }, { 1253, 0 }, { 1257, 0 }, { 65001, 0 }, { 437, 0 }, { 0, 0 },
    };
    for (const Case & c : cases)
        EXPECT_EQ(c.charset, OsCharsetFromCodePage(c.codePage)) << c.codePage;
}

TEST(OsLocale, CountryRegion) {
    struct Case { const wchar_t * text; int region; } cases[] = {
        { L"1", 0 }, { L"2", 0 }, { L"82", 1 },
        { L"44", -1 }, { L"49", -1 }, { L"86", -1 }, { L"0", -1 }, { L"", -1 }, { L"abc", -1 },
        // Base prefixes are honoured: 0x52 is 82, 0122 is octal 82, 082 stops at the 8.
        { L"0x52", 1 }, { L"0122", 1 }, { L"082", -1 },
    };
    for (size_t i = 0; i < arrsize(cases); ++i)
        EXPECT_EQ(cases[i].region, OsRegionFromCountryText(cases[i].text)) << "case " << i;
}

TEST(OsLocale, MachineAnswersAreInRange) {
    int language = OsGetLanguage();
    EXPECT_TRUE(language >= 0 && language <= 10) << language;
    int charset = OsGetCodePageCharset();
    EXPECT_TRUE(charset >= 0 && charset <= 7) << charset;
    int region = OsGetCountryRegion();
    EXPECT_TRUE(region >= -1 && region <= 1) << region;
}
