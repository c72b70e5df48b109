// UrlTest: tests of the page addresses: every kind of entry, escaping, the search page, checks.
#include "Base/Services/Url.h"
#include "Base/Services/Language.h"

#include <gtest/gtest.h>
#include "TestUtil.h"
#include <string>

namespace {

std::string Page (unsigned urlId, int language, const char * pageName = "", unsigned chars = 512) {
    OsSetLanguage(language);
    char buffer[512];
    UrlMakePage(urlId, pageName, chars, buffer);
    return buffer;
}

std::string Escape (const char * text, unsigned chars = 256) {
    char buffer[256];
    UrlEscape(buffer, chars, text);
    return buffer;
}

} // namespace

TEST(Url, EveryKindOfEntry) {
    struct {
        unsigned     id;
        int          language;
        const char * pageName;
        const char * address;
    } const cases[] = {
        // The web site in the language's abbreviation (English for languages without pages).
        { 4, 2, "", "https://www.valdren.com/fr" },
        { 4, 4, "", "https://www.valdren.com/en" },
        { 11, 3, "", "https://account.valdren.com/password-reset" },
        { 21, 3, "", "https://www.valdren.com/herald/default.php?id=2&lang=de" },
        { 25, 5, "", "https://www.valdren.com/herald/default.php?id=3&lang=es" },
        { 15, 0, "", "https://store.valdren.com/" },
        // The help centre names English "en-us" only for language 0.
        { 39, 0, "", "https://help.valdren.com/hc/en-us/articles/115015910888-Error-Code-45" },
        { 39, 1, "", "https://help.valdren.com/hc/en/articles/115015910888-Error-Code-45" },
        { 39, 5, "", "https://help.valdren.com/hc/es/articles/115015910888-Error-Code-45" },
        { 1, 2, "", "https://help.valdren.com/hc/fr/" },
        // The wiki: page name, else the entry's text, else the main page.
        { 3, 0, "", "https://wiki.valdren.com/wiki/List_of_fansites" },
        { 5, 0, "Warrior", "https://wiki.valdren.com/wiki/Warrior" },
        { 20, 0, "", "https://wiki.valdren.com/wiki/Main_Page" },
        // The publisher's support page by language.
        { 18, 2, "", "https://support.valdren.com/fr/" },
        { 18, 3, "", "https://support.valdren.com/de/" },
        { 18, 4, "", "https://support.valdren.com/it/" },
        { 18, 5, "", "https://support.valdren.com/es/" },
        { 18, 8, "", "https://support.valdren.jp/" },
        { 18, 6, "", "https://support.valdren.com/" },
        // News entries that ignore the page name.
        { 40, 3, "ignored", "https://www.valdren.com/herald/default.php?id=11&lang=de" },
        { 51, 0, "", "https://www.valdren.com/herald/default.php?id=23&lang=en" },
    };
    for (const auto & c : cases)
        EXPECT_EQ(Page(c.id, c.language, c.pageName), c.address) << c.id << " in " << c.language;
}

TEST(Url, EveryIdBuildsAnAddress) {
    for (unsigned id = 1; id < URL_IDS; ++id) {
        for (int language = 0; language <= 10; ++language) {
            std::string address = Page(id, language);
            EXPECT_EQ(address.compare(0, 8, "https://"), 0) << id << " in " << language << ": " << address;
        }
    }
}

TEST(Url, AddressIsCutToTheBuffer) {
    EXPECT_EQ(Page(11, 0, "", 12), "https://acc");
    EXPECT_EQ(Page(15, 0, "", 9), "https://");
}

TEST(Url, Escape) {
    EXPECT_EQ(Escape("a b&"), "a+b%26");
    EXPECT_EQ(Escape("Az09_-.~"), "Az09_%2D%2E%7E");
    EXPECT_EQ(Escape("\xC3\xA9"), "%C3%A9");
    EXPECT_EQ(Escape(""), "");
    // An escape that does not fit is left out whole.
    EXPECT_EQ(Escape("a&b", 5), "a%26");
    EXPECT_EQ(Escape("a&b", 4), "a");
    EXPECT_EQ(Escape("ab", 2), "a");
    EXPECT_EQ(Escape("ab", 1), "");
    EXPECT_EQ(UrlEscapeSize("a b&"), 13u);
    EXPECT_EQ(UrlEscapeSize(""), 1u);
}

TEST(Url, Search) {
    OsSetLanguage(0);
    char buffer[256];
    UrlMakeSearch(L"h\u00E9llo w\u00F6rld&", arrsize(buffer), buffer);
    EXPECT_STREQ(buffer, "https://wiki.valdren.com/wiki/?search=h%C3%A9llo+w%C3%B6rld%26");
}

TEST(Url, LanguageMustBeSetFirst) {
    char buffer[64];
    EXPECT_ASSERTION_DEATH(UrlMakePage(4, "", arrsize(buffer), buffer), "LANGUAGE_INVALID != language");
}

TEST(Url, Misuse) {
    OsSetLanguage(0);
    char buffer[64];
    EXPECT_ASSERTION(UrlMakePage(URL_ID_NONE, "", arrsize(buffer), buffer), "urlId != URL_ID_NONE");
    EXPECT_ASSERTION(UrlMakePage(URL_IDS, "", arrsize(buffer), buffer), "urlId < arrsize(s_urls)");
    EXPECT_ASSERTION(UrlMakePage(39, "page", arrsize(buffer), buffer), "!pageName[0]");
    EXPECT_ASSERTION(UrlMakeSearch(L"", arrsize(buffer), buffer), "searchText[0]");
}
