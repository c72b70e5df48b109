// PrefStore: the local preferences as a profile file (section "Prefs") inside the data archive.
#include "Game/Pref/PrefInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/File.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Str.h"
#include "Base/Services/Profile.h"

static const wchar_t s_section[] = L"Prefs";

static void LocalPath (wchar_t (&path)[3]) {
    MakeArchiveFilePath(PREF_LOCAL_FILE_ID, path);
}

//============================================================================
// Reading
//============================================================================
// The file is the user's to edit and may be damaged: every entry is checked
// here, and a bad one is logged and leaves the current value in place.
bool PrefStoreLoadLocal () {
    wchar_t  path[3];
    LocalPath(path);
    HProfile profile = ProfileCreate();
    if (!ProfileLoad(profile, path)) {
        HandleClose(profile);
        return false;
    }

    for (unsigned pref = PrefDefNextFlag(PREF_LOCATION_LOCAL, 0); pref < PREF_FLAGS;
         pref = PrefDefNextFlag(PREF_LOCATION_LOCAL, pref + 1)) {
        const PrefFlagInfo & info    = *PrefDefGetFlag(pref);
        u32                  current = PrefGetFlag(pref) ? 1 : 0;
        u32                  value   = ProfileGetUnsigned(profile, s_section, info.name, current, 0);
        if (value > 1) {
            LogPrint(LOG_ERROR, "Pref: Bad flag in preferences file (pref: %u, value: %u)", pref, value);
            continue;
        }
        PrefIntSetFlag(pref, value, false);
    }

    for (unsigned pref = PrefDefNextEnum(PREF_LOCATION_LOCAL, 0); pref < PREF_ENUMS;
         pref = PrefDefNextEnum(PREF_LOCATION_LOCAL, pref + 1)) {
        const PrefEnumInfo & info  = *PrefDefGetEnum(pref);
        u32                  index = ProfileGetUnsigned(profile, s_section, info.name, PrefIntGetEnumIndex(pref), 0);
        if (index >= info.valueCount) {
            LogPrint(LOG_ERROR, "Pref: Bad enumeration index in preferences file (pref: %u, index: %u)", pref, index);
            continue;
        }
        PrefIntSetEnumIndex(pref, index, false);
    }

    for (unsigned pref = PrefDefNextValue(PREF_LOCATION_LOCAL, 0); pref < PREF_VALUES;
         pref = PrefDefNextValue(PREF_LOCATION_LOCAL, pref + 1)) {
        const PrefValueInfo & info   = *PrefDefGetValue(pref);
        u32                   stored = ProfileGetUnsigned(profile, s_section, info.name, PrefIntGetStoredValue(pref), 0);
        u32                   value  = PrefIntStoredToClient(pref, stored);
        if (!PrefIntSetValue(pref, value, false))
            LogPrint(LOG_ERROR, "Pref: Value out of range in preferences file (pref: %u, value: %u, kept: %u)", pref,
                     value, PrefGetValue(pref));
    }

    for (unsigned pref = PrefDefNextString(PREF_LOCATION_LOCAL, 0); pref < PREF_STRINGS;
         pref = PrefDefNextString(PREF_LOCATION_LOCAL, pref + 1)) {
        const PrefStringInfo & info = *PrefDefGetString(pref);
        const wchar_t *        text = ProfileGetString(profile, s_section, info.name, PrefGetString(pref), 0);
        // A missing value reads as the default, so an empty value is never
        // handed out as null.
        PrefIntSetString(pref, text ? text : L"", false);
    }

    HandleClose(profile);
    return true;
}

//============================================================================
// Writing
//============================================================================
bool PrefStoreSaveLocal () {
    HProfile profile = ProfileCreate();

    for (unsigned pref = PrefDefNextFlag(PREF_LOCATION_LOCAL, 0); pref < PREF_FLAGS;
         pref = PrefDefNextFlag(PREF_LOCATION_LOCAL, pref + 1))
        ProfileSetUnsigned(profile, s_section, PrefDefGetFlag(pref)->name, PrefGetFlag(pref) ? 1 : 0, 0);

    for (unsigned pref = PrefDefNextEnum(PREF_LOCATION_LOCAL, 0); pref < PREF_ENUMS;
         pref = PrefDefNextEnum(PREF_LOCATION_LOCAL, pref + 1))
        ProfileSetUnsigned(profile, s_section, PrefDefGetEnum(pref)->name, PrefIntGetEnumIndex(pref), 0);

    // The reader takes a value as its stored form; writing that same form
    // keeps the two consistent whatever a value's mapping table is.
    for (unsigned pref = PrefDefNextValue(PREF_LOCATION_LOCAL, 0); pref < PREF_VALUES;
         pref = PrefDefNextValue(PREF_LOCATION_LOCAL, pref + 1))
        ProfileSetUnsigned(profile, s_section, PrefDefGetValue(pref)->name, PrefIntGetStoredValue(pref), 0);

    for (unsigned pref = PrefDefNextString(PREF_LOCATION_LOCAL, 0); pref < PREF_STRINGS;
         pref = PrefDefNextString(PREF_LOCATION_LOCAL, pref + 1))
        ProfileSetString(profile, s_section, PrefDefGetString(pref)->name, PrefGetString(pref), 0);

    wchar_t path[3];
    LocalPath(path);
    bool saved = ProfileSave(profile, path);
    HandleClose(profile);
    if (!saved)
        LogPrint(LOG_ERROR, "Failed to write preferences file to archive.");
    return saved;
}
