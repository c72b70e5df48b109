// Pref: every preference's value in memory, accessors, change broadcasts and delayed flushing.
#include "Game/Pref/PrefInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"

#include <math.h>

//============================================================================
// State
//============================================================================
// A mapped value whose stored form differs from its client value.
struct StoredForm {
    u32 key;        // first word: the array is kept sorted by it
    u32 stored;
};

static bool       s_initialized;
static u32        s_enums[PREF_ENUMS];      // indexes into the value tables
static u32        s_flags[PREF_FLAGS];
static wchar_t    s_strings[PREF_STRINGS][PREF_STRING_CHARS];
static u32        s_values[PREF_VALUES];
static PrefWindow s_windows[PREF_WINDOWS];
static u32        s_keyMap[PREF_KEYS];
static TArray<StoredForm> s_storedForms(8);

// Flush state per location.
static u32 s_dirtyFlags;
static u32 s_firstChangeFlags;
static u32 s_firstChangeMs[PREF_LOCATION_COUNT];
static u32 s_lastFlushMs[PREF_LOCATION_COUNT];
// The promised flush: the delay set with the timer (-1: none) and the time
// it falls due.
static u32 s_flushDelay[PREF_LOCATION_COUNT];
static u32 s_flushDueMs[PREF_LOCATION_COUNT];

// By volatility: windows move often and matter little, so they wait longer.
static const u32 s_delay[] = { 3000, 30000 };

#define NO_DELAY ((u32)-1)

//============================================================================
// Services
//============================================================================
// Filled from the real services on first use, so that nothing here depends
// on the order in which the program's statics start.
static PrefServices s_services;
static bool         s_servicesSet;

void PrefSetServices (const PrefServices * services) {
    const PrefServices & real = PrefIntGetRealServices();
    s_services    = services ? *services : real;
    s_servicesSet = true;
#define KEEP_REAL(name) if (!s_services.name) s_services.name = real.name
    KEEP_REAL(getMs);
    KEEP_REAL(setTimer);
    KEEP_REAL(clearTimer);
    KEEP_REAL(sendAccountBlob);
    KEEP_REAL(sendCharBlob);
    KEEP_REAL(getHomeRegion);
    KEEP_REAL(getSystemLanguage);
    KEEP_REAL(getDeviceMetric);
    KEEP_REAL(getAdapterInfo);
    KEEP_REAL(broadcast);
    KEEP_REAL(setKeyRemap);
    KEEP_REAL(getDefaultKeys);
    KEEP_REAL(isChatLanguageVisible);
    KEEP_REAL(isLanguageSupported);
    KEEP_REAL(resolveLanguage);
#undef KEEP_REAL
}

const PrefServices & PrefGetServices () {
    if (!s_servicesSet)
        PrefSetServices(nullptr);
    return s_services;
}

//============================================================================
// Broadcasts
//============================================================================
static void Broadcast (u32 msgId, unsigned pref, u32 value, const PrefWindow * window = nullptr) {
    PrefChangeMsg record = { pref, value, window };
    PrefGetServices().broadcast(msgId, &record);
}

//============================================================================
// Marking and flushing
//============================================================================
static void ClearFlushState (unsigned location) {
    u32 bit = 1u << location;
    s_flushDelay[location]  = NO_DELAY;
    s_lastFlushMs[location] = PrefGetServices().getMs();
    s_dirtyFlags           &= ~bit;
    s_firstChangeFlags     &= ~bit;
}

static void Mark (unsigned location, unsigned volatility) {
    ASSERT(location < PREF_LOCATION_COUNT);
    ASSERT(volatility < arrsize(s_delay));
    u32 bit = 1u << location;
    u32 now = PrefGetServices().getMs();

    u32 age;
    if (s_firstChangeFlags & bit) {
        age = now - s_firstChangeMs[location];
    }
    else {
        s_firstChangeMs[location] = now;
        s_firstChangeFlags       |= bit;
        age = 0;
    }

    u32 delay = s_delay[volatility] > age ? s_delay[volatility] - age : 0;
    // An earlier promise is kept by its due time, not by its length: a
    // later, slower change must not push a flush that is already due sooner.
    if (s_flushDelay[location] != NO_DELAY) {
        i32 left       = (i32)(s_flushDueMs[location] - now);
        u32 promised   = left > 0 ? (u32)left : 0;
        if (promised < delay)
            delay = promised;
    }

    PrefGetServices().clearTimer(location);
    PrefGetServices().setTimer((float)delay / 1000.0f, location);
    s_flushDelay[location] = delay;
    s_flushDueMs[location] = now + delay;
    s_dirtyFlags          |= bit;
}

static bool SendBlob (unsigned location) {
    TArray<u8> blob(256);
    PrefBlobBuild(location, &blob);
    if (location == PREF_LOCATION_ACCT)
        return PrefGetServices().sendAccountBlob(blob.Count(), blob.Data());
    return PrefGetServices().sendCharBlob(blob.Count(), blob.Data());
}

void PrefIntFlushLocation (unsigned location) {
    ASSERT(s_dirtyFlags != 0);
    bool dirty = (s_dirtyFlags & (1u << location)) != 0;
    switch (location) {
        case PREF_LOCATION_ACCT:
        case PREF_LOCATION_CHAR:
            // A blob that cannot go out now stays dirty; the next change
            // arms the timer again.
            if (dirty && SendBlob(location))
                ClearFlushState(location);
            break;

        case PREF_LOCATION_LOCAL:
            // A failed save keeps the change pending so that the next flush
            // tries again, rather than losing it.
            if (dirty && PrefStoreSaveLocal())
                ClearFlushState(location);
            break;

        DEFAULT_FATAL(location);
    }
}

u32 PrefIntGetDirtyFlags () {
    return s_dirtyFlags;
}

//============================================================================
// Internal setters
//============================================================================
void PrefIntSetFlag (unsigned pref, u32 value, bool mark) {
    ASSERT(pref < PREF_FLAGS);
    if (!value == !s_flags[pref])
        return;
    s_flags[pref] = value;
    if (mark)
        Mark(PrefDefGetFlag(pref)->location, 0);
    Broadcast(PREF_MSG_FLAG_CHANGED, pref, value);
}

void PrefIntSetEnumIndex (unsigned pref, unsigned index, bool mark) {
    ASSERT(pref < PREF_ENUMS);
    ASSERT(index < PrefDefGetEnum(pref)->valueCount);
    if (s_enums[pref] == index)
        return;
    s_enums[pref] = index;
    if (mark)
        Mark(PrefDefGetEnum(pref)->location, 0);
}

unsigned PrefIntGetEnumIndex (unsigned pref) {
    ASSERT(pref < PREF_ENUMS);
    return s_enums[pref];
}

static void RememberStoredForm (unsigned pref, u32 clientValue) {
    const PrefValueInfo & info = *PrefDefGetValue(pref);
    const PrefMapping *   mappingPtr;
    unsigned              tableSize;
    PrefDefGetMapping(pref, &mappingPtr, &tableSize);
    const PrefMapping * mappingTerm = mappingPtr + tableSize;
    for (; mappingPtr != mappingTerm; ++mappingPtr) {
        if (mappingPtr->client == clientValue)
            break;
    }
    ASSERT(mappingPtr != mappingTerm);

    unsigned     index;
    StoredForm * entry = s_storedForms.FindSorted(info.key, &index);
    if (mappingPtr->stored != clientValue) {
        if (entry) {
            entry->stored = mappingPtr->stored;
        }
        else {
            StoredForm form = { info.key, mappingPtr->stored };
            if (index == s_storedForms.Count())
                s_storedForms.Add(form);
            else
                s_storedForms.Insert(index, form);
        }
    }
    else if (entry) {
        s_storedForms.DeleteOrdered(index);
    }
}

bool PrefIntSetValue (unsigned pref, u32 value, bool mark) {
    ASSERT(pref < PREF_VALUES);
    const PrefValueInfo & info = *PrefDefGetValue(pref);
    u32 clamped = info.clampProc ? info.clampProc(pref, value) : value;
    if (clamped != s_values[pref]) {
        s_values[pref] = clamped;
        if (info.getMappingProc)
            RememberStoredForm(pref, clamped);
        if (mark)
            Mark(info.location, 0);
    }
    return clamped == value;
}

u32 PrefIntGetStoredValue (unsigned pref) {
    ASSERT(pref < PREF_VALUES);
    const PrefValueInfo & info = *PrefDefGetValue(pref);
    if (info.getMappingProc) {
        if (const StoredForm * entry = s_storedForms.FindSorted(info.key))
            return entry->stored;
    }
    return s_values[pref];
}

u32 PrefIntStoredToClient (unsigned pref, u32 stored) {
    const PrefValueInfo & info = *PrefDefGetValue(pref);
    if (!info.getMappingProc)
        return stored;
    const PrefMapping * table;
    unsigned            count;
    PrefDefGetMapping(pref, &table, &count);
    for (unsigned index = 0; index < count; ++index) {
        if (table[index].stored == stored)
            return table[index].client;
    }
    return table[0].client;
}

void PrefIntSetString (unsigned pref, const wchar_t * text, bool mark) {
    ASSERT(pref < PREF_STRINGS);
    const PrefStringInfo & info = *PrefDefGetString(pref);

    wchar_t normalized[PREF_STRING_CHARS];
    if (info.normalizeProc) {
        info.normalizeProc(text, normalized, arrsize(normalized));
        text = normalized;
    }
    // A text is cut before it is compared, so that setting the same long
    // text twice is no change.
    wchar_t capped[PREF_STRING_MAX_CHARS + 1];
    StrCopy(capped, text, arrsize(capped));

    bool same = (info.flags & PREF_STRING_FLAG_CASE) ? !StrCmp(capped, s_strings[pref])
                                                      : !StrCmpI(capped, s_strings[pref]);
    if (same)
        return;
    StrCopy(s_strings[pref], capped, arrsize(s_strings[pref]));
    if (mark)
        Mark(info.location, 0);
}

void PrefIntSetWindow (unsigned pref, const PrefWindow & window, bool mark) {
    ASSERT(pref < arrsize(s_windows));
    s_windows[pref] = window;
    if (mark)
        Mark(PrefDefGetWindow(pref)->location, 1);
}

void PrefIntSetKeyMap (const u32 * map, bool mark) {
    ASSERT(map);
    if (!MemCmp(s_keyMap, map, sizeof(s_keyMap)))
        return;
    MemCopy(s_keyMap, map, sizeof(s_keyMap));
    if (mark)
        Mark(PREF_LOCATION_ACCT, 0);
}

i32 PrefRoundCoord (float value) {
    if (!(value == value))
        return 0;
    if (value >= 2147483647.0f)
        return 0x7FFFFFFF;
    if (value <= -2147483648.0f)
        return (i32)0x80000000;
    return (i32)lroundf(value);
}

//============================================================================
// Life cycle
//============================================================================
void PrefIntStart (bool loadLocal, bool uiScaleNormal) {
    if (s_initialized)
        return;
    s_initialized = true;

    for (unsigned location = 0; location < PREF_LOCATION_COUNT; ++location) {
        ASSERT(location < arrsize(s_flushDelay));
        ClearFlushState(location);
    }

    PrefDefApplyDefaults(true);

    if (loadLocal)
        PrefStoreLoadLocal();

    if (uiScaleNormal) {
        const PrefEnumInfo & info = *PrefDefGetEnum(PREF_ENUM_UI_SCALE);
        for (unsigned index = 0; index < info.valueCount; ++index) {
            if (info.values[index] == 0)
                PrefIntSetEnumIndex(PREF_ENUM_UI_SCALE, index, false);
        }
        PrefIntSetValue(PREF_VALUE_MOBILE_UI_SCALE, 2, false);
    }
}

void PrefResetSession () {
    ASSERT(s_initialized);
    for (unsigned location = PREF_LOCATION_ACCT; location <= PREF_LOCATION_CHAR; ++location) {
        ClearFlushState(location);
        PrefGetServices().clearTimer(location);
    }
    PrefDefApplyDefaults(false);
}

void PrefFlush () {
    if (!s_initialized || !(s_dirtyFlags & (1u << PREF_LOCATION_LOCAL)))
        return;
    if (PrefStoreSaveLocal()) {
        ClearFlushState(PREF_LOCATION_LOCAL);
        // The pending timer would find nothing left to write.
        PrefGetServices().clearTimer(PREF_LOCATION_LOCAL);
    }
}

void PrefReset () {
    if (s_initialized) {
        for (unsigned location = 0; location < PREF_LOCATION_COUNT; ++location) {
            if (s_flushDelay[location] != NO_DELAY)
                PrefGetServices().clearTimer(location);
        }
    }
    s_initialized = false;
    MemZero(s_enums, sizeof(s_enums));
    MemZero(s_flags, sizeof(s_flags));
    MemZero(s_strings, sizeof(s_strings));
    MemZero(s_values, sizeof(s_values));
    MemZero(s_windows, sizeof(s_windows));
    MemZero(s_keyMap, sizeof(s_keyMap));
    s_storedForms.SetAllocCount(0, 0);
    s_dirtyFlags       = 0;
    s_firstChangeFlags = 0;
    for (unsigned location = 0; location < PREF_LOCATION_COUNT; ++location) {
        s_flushDelay[location]    = NO_DELAY;
        s_flushDueMs[location]    = 0;
        s_firstChangeMs[location] = 0;
        s_lastFlushMs[location]   = 0;
    }
}

//============================================================================
// Getters
//============================================================================
u32 PrefGetFlag (unsigned pref) {
    ASSERT(s_initialized);
    ASSERT(pref < PREF_FLAGS);
    return s_flags[pref];
}

u32 PrefGetValue (unsigned pref) {
    ASSERT(s_initialized);
    ASSERT(pref < PREF_VALUES);
    return s_values[pref];
}

const wchar_t * PrefGetString (unsigned pref) {
    ASSERT(s_initialized);
    ASSERT(pref < PREF_STRINGS);
    return s_strings[pref];
}

u32 PrefGetEnum (unsigned pref) {
    ASSERT(s_initialized);
    ASSERT(pref < PREF_ENUMS);
    const PrefEnumInfo & info = *PrefDefGetEnum(pref);
    ASSERT(s_enums[pref] < info.valueCount);
    return info.values[s_enums[pref]];
}

const u32 * PrefGetKeyMap () {
    ASSERT(s_initialized);
    return s_keyMap;
}

void PrefGetWindow (unsigned pref, PrefWindow * window) {
    ASSERT(s_initialized);
    ASSERT(pref < PREF_WINDOWS);
    ASSERT(window);
    *window = s_windows[pref];
}

bool PrefIsWindowVisible (unsigned pref) {
    ASSERT(s_initialized);
    ASSERT(pref < PREF_WINDOWS);
    return (s_windows[pref].flags & PREF_WINDOW_FLAG_VISIBLE) != 0;
}

bool PrefIsWindowMarked (unsigned pref) {
    ASSERT(s_initialized);
    ASSERT(pref < PREF_WINDOWS);
    return (s_windows[pref].flags & PREF_WINDOW_FLAG_MARKED) != 0;
}

bool PrefIsWindowDefault (unsigned pref) {
    ASSERT(s_initialized);
    ASSERT(pref < PREF_WINDOWS);
    PrefWindow window;
    PrefDefGetDefaultWindow(pref, &window);
    return PrefWindowEqual(s_windows[pref], window);
}

bool PrefWindowEqual (const PrefWindow & a, const PrefWindow & b) {
    return a.flags == b.flags
        && PrefRoundCoord(a.left) == PrefRoundCoord(b.left)
        && PrefRoundCoord(a.top) == PrefRoundCoord(b.top)
        && PrefRoundCoord(a.right) == PrefRoundCoord(b.right)
        && PrefRoundCoord(a.bottom) == PrefRoundCoord(b.bottom);
}

unsigned PrefGetRegionMode () {
    ASSERT(s_initialized);
    unsigned homeRegion = PrefGetServices().getHomeRegion();
    if (homeRegion == 5 || homeRegion == 6)
        return 3;
    if (s_flags[PREF_FLAG_ACCT_2])
        return 2;
    return s_flags[PREF_FLAG_ACCT_3] ? 0 : 1;
}

u32 PrefGetOptionBits () {
    ASSERT(s_initialized);
    u32 bits = 29;
    if (s_flags[PREF_FLAG_POST_PROC_BLOOM_HD])
        bits += 2;
    if (s_flags[PREF_FLAG_POST_PROC_FXAA])
        bits += 32;
    if (s_flags[PREF_FLAG_POST_PROC_SSAO])
        bits += 64;
    return bits;
}

//============================================================================
// Setters
//============================================================================
void PrefSetFlag (unsigned pref, u32 value) {
    ASSERT(s_initialized);
    ASSERT(pref < PREF_FLAGS);
    PrefIntSetFlag(pref, value, true);
}

void PrefSetFlags2And3 (unsigned mode) {
    ASSERT(mode <= 2);
    PrefSetFlag(PREF_FLAG_ACCT_2, mode == 2);
    PrefSetFlag(PREF_FLAG_ACCT_3, mode == 0);
}

void PrefSetEnum (unsigned pref, u32 value) {
    ASSERT(s_initialized);
    ASSERT(pref < PREF_ENUMS);
    const PrefEnumInfo & info = *PrefDefGetEnum(pref);
    unsigned tableCount = info.valueCount;
    ASSERT(tableCount);
    unsigned index = 0;
    for (unsigned i = 0; i < tableCount; ++i) {
        if (info.values[i] == value) {
            index = i;
            break;
        }
    }
    if (index == s_enums[pref])
        return;
    PrefIntSetEnumIndex(pref, index, true);
    Broadcast(PREF_MSG_ENUM_CHANGED, pref, index);
}

void PrefSetString (unsigned pref, const wchar_t * string) {
    ASSERT(s_initialized);
    ASSERT(pref < PREF_STRINGS);
    ASSERT(string);
    PrefIntSetString(pref, string, true);
}

void PrefSetValue (unsigned pref, u32 value) {
    ASSERT(s_initialized);
    ASSERT(pref < PREF_VALUES);
    const PrefValueInfo & info = *PrefDefGetValue(pref);
    if ((info.flags & PREF_VALUE_FLAG_STRICT) && info.clampProc) {
        u32 clientValue  = value;
        u32 clampedValue = info.clampProc(pref, clientValue);
        if (clampedValue != clientValue) {
            LogPrint(LOG_ERROR, "Pref: Client value out of range (pref: %u, value: %u, clamped: %u)", pref,
                     clientValue, clampedValue);
            ASSERT(clampedValue == clientValue);
        }
    }
    PrefIntSetValue(pref, value, true);
    Broadcast(PREF_MSG_VALUE_SET, pref, s_values[pref]);
}

void PrefSetKeys (unsigned count, const u32 * table) {
    ASSERT(s_initialized);
    ASSERT_TEXT(count == PREF_KEYS, "count == KEYS");
    ASSERT(table);
    if (!MemCmp(s_keyMap, table, sizeof(s_keyMap)))
        return;
    PrefIntSetKeyMap(table, true);
    PrefGetServices().setKeyRemap(s_keyMap);
}

void PrefSetWindow (unsigned pref, const PrefWindow & window) {
    ASSERT(s_initialized);
    ASSERT(pref < arrsize(s_windows));
    if (PrefWindowEqual(s_windows[pref], window))
        return;
    PrefIntSetWindow(pref, window, true);
    Broadcast(PREF_MSG_WINDOW_CHANGED, pref, 0, &s_windows[pref]);
}

void PrefSetWindowDefault (unsigned pref, bool visible) {
    ASSERT(s_initialized);
    ASSERT(pref < arrsize(s_windows));
    PrefWindow window = s_windows[pref];
    window.flags = (window.flags & ~(u32)PREF_WINDOW_FLAG_VISIBLE) | (visible ? PREF_WINDOW_FLAG_VISIBLE : 0);
    if (window.flags == s_windows[pref].flags)
        return;
    PrefIntSetWindow(pref, window, true);
    Broadcast(PREF_MSG_WINDOW_CHANGED, pref, 0, &s_windows[pref]);
}

void PrefClearWindowRect (unsigned pref) {
    ASSERT(s_initialized);
    ASSERT(pref < arrsize(s_windows));
    PrefWindow window;
    PrefDefGetDefaultWindow(pref, &window);
    PrefSetWindow(pref, window);
}

// Window flag bit of each placement bit 0..5.
static const u32 s_placementToWindow[] = {
    PREF_WINDOW_FLAG_PLACE_0, PREF_WINDOW_FLAG_PLACE_1, PREF_WINDOW_FLAG_PLACE_2,
    PREF_WINDOW_FLAG_PLACE_3, PREF_WINDOW_FLAG_PLACE_4, PREF_WINDOW_FLAG_MARKED,
};

void PrefSetWindowRect (unsigned pref, const PrefPlacement * placement, PrefWindow * window) {
    ASSERT(s_initialized);
    ASSERT(pref < arrsize(s_windows));
    ASSERT(placement);
    ASSERT(window);
    *window = s_windows[pref];
    for (unsigned bit = 0; bit < arrsize(s_placementToWindow); ++bit) {
        if (placement->flags & (1u << bit))
            window->flags |= s_placementToWindow[bit];
        else
            window->flags &= ~s_placementToWindow[bit];
    }
    window->left   = placement->a;
    window->bottom = placement->b;
    window->right  = placement->c;
    window->top    = placement->d;
}

void PrefWindowToPlacement (const PrefWindow * window, PrefPlacement * position) {
    ASSERT(window);
    ASSERT(position);
    position->flags = 0;
    for (unsigned bit = 0; bit < arrsize(s_placementToWindow); ++bit) {
        if (window->flags & s_placementToWindow[bit])
            position->flags |= 1u << bit;
    }
    position->a = window->left;
    position->b = window->bottom;
    position->c = window->right;
    position->d = window->top;
}

void PrefSetKeyMap (unsigned bytes, const void * data) {
    ASSERT(s_initialized);
    ASSERT(bytes || !data);
    PrefBlobRead(PREF_LOCATION_ACCT, data ? bytes : 0, data);
    PrefGetServices().setKeyRemap(s_keyMap);
}

void PrefSetServerData (unsigned bytes, const void * data) {
    ASSERT(s_initialized);
    ASSERT(bytes || !data);
    PrefWindow & window = s_windows[PREF_WINDOW_96];
    if (window.flags & PREF_WINDOW_FLAG_VISIBLE) {
        window.flags &= ~(u32)PREF_WINDOW_FLAG_VISIBLE;
        Broadcast(PREF_MSG_WINDOW_CHANGED, PREF_WINDOW_96, 0, &window);
    }
    PrefBlobRead(PREF_LOCATION_CHAR, data ? bytes : 0, data);
}
