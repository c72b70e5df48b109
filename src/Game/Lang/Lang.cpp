// Lang: which languages have texts, and the choice of one when the asked one is missing.
// LEAST STAND-IN: the language choice only; the game client model brings the languages' texts.
#include "Game/Lang/Lang.h"
#include "Game/Lang/LangForTest.h"

#include "Base/Os/Win32/OsLocale.h"

// Language 6 has no texts of its own.
#define LANG_UNSUPPORTED 6
#define LANG_LAST        7

bool LangIsSupported (int language) {
    return language >= 0 && language <= LANG_LAST && language != LANG_UNSUPPORTED;
}

// Negative: ask the locale.
static int s_systemForTest = -1;

int LangGetSystemLanguage () {
    return s_systemForTest >= 0 ? s_systemForTest : OsGetLanguage();
}

int LangResolve (int language) {
    if (LangIsSupported(language))
        return language;
    int system = LangGetSystemLanguage();
    return LangIsSupported(system) ? system : 0;
}

void LangSetSystemLanguageForTest (int language) {
    s_systemForTest = language;
}
