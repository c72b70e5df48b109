// Lang: the languages the game knows, which of them the client runs in, and the order the options list shows them.
#include "Game/Lang/Lang.h"
#include "Game/Lang/LangForTest.h"

#include "Base/Os/Win32/OsLocale.h"
#include "Base/Rtl/Assert.h"

// Language 6 has no texts of its own.
#define LANG_UNSUPPORTED 6
#define LANG_LAST        7

// The text id that names no string.
#define LANG_NO_TEXT 100298u

struct LangRecord {
    int language;
    u32 nameText;
    u32 nativeNameText;
};

// In ascending order of the language value: the options list's order after
// the system's own language.
static const LangRecord s_languages[LANG_COUNT] = {
    { 0, 2563, 57796 },
    { 1, 2564, 57797 },
    { 2, 2565, 57798 },
    { 3, 2566, 57799 },
    { 4, 2567, 57800 },
    { 5, 2568, 57801 },
    { 6, 2569, 57802 },
    { 7, 2570, 57803 },
    { 8, 57795, 57804 },
    { 9, 44179, 57805 },
    { 10, 58781, 58782 },
    { 17, 2572, 57806 },
};

static int s_langEnumLUT[LANG_COUNT];

// Negative: ask the locale.
static int s_systemForTest = -1;

static const LangRecord * Find (int language) {
    for (const LangRecord & record : s_languages) {
        if (record.language == language)
            return &record;
    }
    return nullptr;
}

//============================================================================
// Support and resolution
//============================================================================
bool LangIsSupported (int language) {
    return language >= 0 && language <= LANG_LAST && language != LANG_UNSUPPORTED;
}

int LangGetSystemLanguage () {
    return s_systemForTest >= 0 ? s_systemForTest : OsGetLanguage();
}

int LangResolve (int language) {
    if (LangIsSupported(language))
        return language;
    int system = LangGetSystemLanguage();
    return LangIsSupported(system) ? system : 0;
}

//============================================================================
// Names
//============================================================================
u32 LangGetNameText (int language) {
    const LangRecord * record = Find(language);
    return record ? record->nameText : LANG_NO_TEXT;
}

u32 LangGetNativeNameText (int language) {
    const LangRecord * record = Find(language);
    return record ? record->nativeNameText : LANG_NO_TEXT;
}

//============================================================================
// The options list's order
//============================================================================
void LangStartupInit () {
    int first = LangGetSystemLanguage();
    if (!Find(first))
        first = s_languages[0].language;
    unsigned count         = 0;
    s_langEnumLUT[count++] = first;
    for (const LangRecord & record : s_languages) {
        if (record.language != first)
            s_langEnumLUT[count++] = record.language;
    }
    ASSERT(count == arrsize(s_langEnumLUT));
}

unsigned LangGetCount () {
    return arrsize(s_langEnumLUT);
}

int LangEnumGet (unsigned index) {
    ASSERT_TEXT(index < arrsize(s_langEnumLUT), "index < arrsize(s_langEnumLUT)");
    return s_langEnumLUT[index];
}

void LangSetSystemLanguageForTest (int language) {
    s_systemForTest = language;
    LangStartupInit();
}
