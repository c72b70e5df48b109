// Url: the page table and the rules that make an address of an entry, a page and the language.
#include "Base/Services/Url.h"
#include "Base/Services/Language.h"
#include "Base/Os/Win32/OsLocale.h"
#include "Base/Os/Win32/OsShell.h"
#include "Base/Rtl/Array.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Str.h"

// How an entry's address is built.
enum {
    URL_TYPE_SITE,          // web site + "/" text "/" language
    URL_TYPE_ACCOUNT,       // account site + "/" text
    URL_TYPE_NEWS,          // news page of id text; no page name
    URL_TYPE_FULL,          // text is the whole address; no page name
    URL_TYPE_HELP,          // help centre in the language; no page name
    URL_TYPE_WIKI,          // wiki page: page name, else text, else the main page
    URL_TYPE_SUPPORT,       // the publisher's support page for the language
    URL_TYPE_NEWS_ANY,      // news page of id text, page name ignored
};

struct UrlData {
    unsigned     type;
    const char * text;
};

static const char s_webSite[]     = "https://www.valdren.com";
static const char s_accountSite[] = "https://account.valdren.com";
static const char s_newsFormat[]  = "https://www.valdren.com/herald/default.php?id=%s&lang=%s";
static const char s_helpFormat[]  = "https://help.valdren.com/hc/%s/%s";
static const char s_wikiFormat[]  = "https://wiki.valdren.com/wiki/%s";

static const UrlData s_urls[URL_IDS] = {
    /*  0 */ { URL_TYPE_FULL, "" },
    /*  1 */ { URL_TYPE_HELP, "" },
    /*  2 */ { URL_TYPE_HELP, "requests/new" },
    /*  3 */ { URL_TYPE_WIKI, "List_of_fansites" },
    /*  4 */ { URL_TYPE_SITE, "" },
    /*  5 */ { URL_TYPE_WIKI, "Category:Guides" },
    /*  6 */ { URL_TYPE_HELP, "categories/200101-Account" },
    /*  7 */ { URL_TYPE_HELP, "categories/200102-Billing" },
    /*  8 */ { URL_TYPE_HELP, "categories/200103-Technical-Support" },
    /*  9 */ { URL_TYPE_HELP, "categories/200104-Gameplay" },
    /* 10 */ { URL_TYPE_FULL, "https://account.valdren.com/" },
    /* 11 */ { URL_TYPE_ACCOUNT, "password-reset" },
    /* 12 */ { URL_TYPE_FULL, "https://account.valdren.com/security" },
    /* 13 */ { URL_TYPE_HELP, "articles/200201-Connection-Problems" },
    /* 14 */ { URL_TYPE_HELP, "articles/200202-Account-Security" },
    /* 15 */ { URL_TYPE_FULL, "https://store.valdren.com/" },
    /* 16 */ { URL_TYPE_HELP, "articles/200203-Reporting-Players" },
    /* 17 */ { URL_TYPE_FULL, "https://help.valdren.com/hc/en-us/articles/200204-Terms-of-Use" },
    /* 18 */ { URL_TYPE_SUPPORT, "" },
    /* 19 */ { URL_TYPE_WIKI, "Game_updates" },
    /* 20 */ { URL_TYPE_WIKI, "" },
    /* 21 */ { URL_TYPE_NEWS, "2" },
    /* 22 */ { URL_TYPE_NEWS, "4" },
    /* 23 */ { URL_TYPE_NEWS, "5" },
    /* 24 */ { URL_TYPE_NEWS, "1" },
    /* 25 */ { URL_TYPE_NEWS, "3" },
    /* 26 */ { URL_TYPE_FULL, "https://store.valdren.com/expansions" },
    /* 27 */ { URL_TYPE_FULL, "https://store.valdren.com/character-slots" },
    /* 28 */ { URL_TYPE_FULL, "https://store.valdren.com/storage" },
    /* 29 */ { URL_TYPE_FULL, "https://store.valdren.com/gems" },
    /* 30 */ { URL_TYPE_FULL, "https://store.valdren.com/costumes" },
    /* 31 */ { URL_TYPE_FULL, "https://store.valdren.com/services" },
    /* 32 */ { URL_TYPE_FULL, "https://account.valdren.com/keys" },
    /* 33 */ { URL_TYPE_FULL, "https://account.valdren.com/authenticator" },
    /* 34 */ { URL_TYPE_FULL, "https://account.valdren.com/email" },
    /* 35 */ { URL_TYPE_FULL, "https://account.valdren.com/create" },
    /* 36 */ { URL_TYPE_FULL, "https://help.valdren.com/hc/en-us/articles/200205-System-Requirements" },
    /* 37 */ { URL_TYPE_FULL, "https://www.valdren.com/legal" },
    /* 38 */ { URL_TYPE_FULL, "https://www.valdren2.com/" },
    /* 39 */ { URL_TYPE_HELP, "articles/115015910888-Error-Code-45" },
    /* 40 */ { URL_TYPE_NEWS_ANY, "11" },
    /* 41 */ { URL_TYPE_NEWS_ANY, "12" },
    /* 42 */ { URL_TYPE_NEWS_ANY, "13" },
    /* 43 */ { URL_TYPE_NEWS_ANY, "14" },
    /* 44 */ { URL_TYPE_NEWS_ANY, "15" },
    /* 45 */ { URL_TYPE_NEWS_ANY, "16" },
    /* 46 */ { URL_TYPE_NEWS_ANY, "17" },
    /* 47 */ { URL_TYPE_NEWS_ANY, "18" },
    /* 48 */ { URL_TYPE_FULL, "https://account.valdren.com/redeem" },
    /* 49 */ { URL_TYPE_NEWS_ANY, "20" },
    /* 50 */ { URL_TYPE_NEWS_ANY, "21" },
    /* 51 */ { URL_TYPE_NEWS_ANY, "23" },
};

// Pages exist in few languages; the rest read the English ones.
static const char * const s_languageAbbrev[] = {
    "en", "en", "fr", "de", "en", "es", "en", "en", "en", "en", "en",
};

static const char * LanguageAbbrev () {
    int language = OsGetProgramLanguage();
    ASSERT(LANGUAGE_INVALID != language);
    ASSERT((unsigned)language < arrsize(s_languageAbbrev));
    return s_languageAbbrev[language];
}

static const char * SupportPage () {
    switch (OsGetProgramLanguage()) {
        case OS_LANGUAGE_FRENCH:   return "https://support.valdren.com/fr/";
        case OS_LANGUAGE_GERMAN:   return "https://support.valdren.com/de/";
        case OS_LANGUAGE_ITALIAN:  return "https://support.valdren.com/it/";
        case OS_LANGUAGE_SPANISH:  return "https://support.valdren.com/es/";
        case OS_LANGUAGE_JAPANESE: return "https://support.valdren.jp/";
        default:                   return "https://support.valdren.com/";
    }
}

void UrlMakePage (unsigned urlId, const char * pageName, unsigned chars, char * buffer) {
    ASSERT(urlId != URL_ID_NONE);
    ASSERT(urlId < arrsize(s_urls));
    ASSERT(pageName);
    ASSERT(chars > 0);
    ASSERT(buffer);

    const UrlData & urlData = s_urls[urlId];
    switch (urlData.type) {
        case URL_TYPE_SITE:
            if (urlData.text[0])
                StrPrintfA(buffer, chars, "%s/%s/%s", s_webSite, urlData.text, LanguageAbbrev());
            else
                StrPrintfA(buffer, chars, "%s/%s", s_webSite, LanguageAbbrev());
        break;

        case URL_TYPE_ACCOUNT:
            StrPrintfA(buffer, chars, "%s/%s", s_accountSite, urlData.text);
        break;

        case URL_TYPE_NEWS:
            ASSERT(!pageName[0]);
            StrPrintfA(buffer, chars, s_newsFormat, urlData.text, LanguageAbbrev());
        break;

        case URL_TYPE_FULL:
            ASSERT(!pageName[0]);
            StrCopyA(buffer, urlData.text, chars);
        break;

        case URL_TYPE_HELP: {
            ASSERT(!pageName[0]);
            // The help centre names its English pages by region.
            const char * abbrev = LanguageAbbrev();
            if (OsGetProgramLanguage() == OS_LANGUAGE_ENGLISH)
                abbrev = "en-us";
            StrPrintfA(buffer, chars, s_helpFormat, abbrev, urlData.text);
        }
        break;

        case URL_TYPE_WIKI: {
            const char * page = pageName[0] ? pageName : urlData.text[0] ? urlData.text : "Main_Page";
            StrPrintfA(buffer, chars, s_wikiFormat, page);
        }
        break;

        case URL_TYPE_SUPPORT:
            StrCopyA(buffer, SupportPage(), chars);
        break;

        case URL_TYPE_NEWS_ANY:
            StrPrintfA(buffer, chars, s_newsFormat, urlData.text, LanguageAbbrev());
        break;

        DEFAULT_FATAL(urlData.type);
    }
}

void UrlMakeSearch (const wchar_t * searchText, unsigned chars, char * buffer) {
    ASSERT(searchText[0]);
    TArray<char> utf8;
    utf8.SetCount(StrUtf8Size(searchText));
    StrToUtf8(utf8.Data(), searchText, utf8.Count());

    TArray<char> escaped;
    escaped.SetCount(UrlEscapeSize(utf8.Data()));
    UrlEscape(escaped.Data(), escaped.Count(), utf8.Data());

    TArray<char> pageName;
    pageName.SetCount(escaped.Count() + 8);
    StrPrintfA(pageName.Data(), pageName.Count(), "?search=%s", escaped.Data());
    UrlMakePage(URL_ID_WIKI_SEARCH, pageName.Data(), chars, buffer);
}

static bool IsPlain (u8 ch) {
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_';
}

void UrlEscape (char * buffer, unsigned chars, const char * text) {
    ASSERT(chars);
    char * end = buffer + chars - 1;    // room for the terminator
    char * dst = buffer;
    for (; *text; ++text) {
        u8 ch = (u8)*text;
        if (ch == ' ' || IsPlain(ch)) {
            if (dst == end)
                break;
            *dst++ = ch == ' ' ? '+' : (char)ch;
        }
        else {
            if (end - dst < 3)
                break;
            *dst++ = '%';
            *dst++ = StrHexDigit(ch >> 4);
            *dst++ = StrHexDigit(ch & 15);
        }
    }
    *dst = 0;
}

unsigned UrlEscapeSize (const char * text) {
    return 3 * StrLenA(text) + 1;
}

bool UrlOpenPage (unsigned urlId) {
    char url[1024];
    UrlMakePage(urlId, "", arrsize(url), url);
    ASSERT(url[0]);
    return UrlOpenA(url);
}

bool UrlOpenA (const char * url) {
    // Addresses are ASCII once escaped; UTF-8 keeps any other byte intact.
    wchar_t wide[1024];
    StrFromUtf8(wide, url, arrsize(wide));
    return UrlOpen(wide);
}

bool UrlOpen (const wchar_t * url) {
    return OsShellOpen(url);
}
