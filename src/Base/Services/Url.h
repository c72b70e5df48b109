// Url: the outside web pages' addresses in the program language, and opening them.
// Help, news, wiki and account pages, opened in the browser.
#pragma once

#include "Base/Rtl/Types.h"

// Page ids: 1..51; 0 names no page.
enum {
    URL_ID_NONE           = 0,
    URL_ID_HELP           = 1,
    URL_ID_WEB_SITE       = 4,
    URL_ID_PASSWORD_RESET = 11,
    URL_ID_SUPPORT        = 18,
    URL_ID_WIKI_SEARCH    = 20,
    URL_ID_ERROR_CODE_45  = 39,
    URL_IDS               = 52,
};

// The page's address for the program language (which must be set). Kinds
// that take no page name want an empty one.
void UrlMakePage (unsigned urlId, const char * pageName, unsigned chars, char * buffer);
// The wiki's search page for a text.
void UrlMakeSearch (const wchar_t * searchText, unsigned chars, char * buffer);

// Copies text escaped for a query: ' ' -> '+', letters, digits and '_'
// stay, any other byte -> "%XX". Stops before an escape that does not fit,
// and always terminates.
void     UrlEscape (char * buffer, unsigned chars, const char * text);
// Characters that the escaped text may need, terminator included.
unsigned UrlEscapeSize (const char * text);

// Open in the default browser; false when the shell refused.
bool UrlOpenPage (unsigned urlId);
bool UrlOpenA (const char * url);
bool UrlOpen (const wchar_t * url);
