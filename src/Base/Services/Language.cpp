// Language: the stored program language.
#include "Base/Services/Language.h"
#include "Base/Os/Win32/OsLocale.h"

// Written at start-up and by the UI thread only.
static int s_language = LANGUAGE_INVALID;

void OsSetLanguage (int language) {
    if (language < OS_LANGUAGE_ENGLISH || language > OS_LANGUAGE_RUSSIAN)
        language = OS_LANGUAGE_ENGLISH;
    s_language = language;
}

int OsGetProgramLanguage () {
    return s_language;
}
