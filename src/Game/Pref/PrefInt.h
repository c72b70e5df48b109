// PrefInt: what the preference files share among themselves.
// The definition records, the internal setters, the stored forms and the services they call.
#pragma once

#include "Game/Pref/Pref.h"

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Types.h"

//============================================================================
// Definitions (PrefDefs.cpp)
//============================================================================
// Where a default comes from when it is not a constant.
enum PrefDefaultKind : u8 {
    PREF_DEFAULT_CONST,
    PREF_DEFAULT_DEVICE,            // the graphics defaults of the machine
    PREF_DEFAULT_SYSTEM_LANGUAGE,
    PREF_DEFAULT_FIRST_PAIR,        // the client value of the mapping table's first pair
};

enum {
    PREF_STRING_FLAG_CASE   = 0x1,  // compare with letter case
    PREF_VALUE_FLAG_STRICT  = 0x1,  // PrefSetValue refuses (fatally) what the clamp would change
    PREF_WINDOW_DEF_VISIBLE = 0x1,
};

typedef u32  (*PrefClampProc)(unsigned pref, u32 value);
typedef void (*PrefNormalizeProc)(const wchar_t * source, wchar_t * dest, unsigned chars);
typedef void (*PrefGetMappingProc)(unsigned pref, const PrefMapping ** table, unsigned * count);

struct PrefEnumInfo {
    const wchar_t * name;
    unsigned        valueCount;
    const u32 *     values;
    u32             key;
    u32             location;
    PrefDefaultKind defaultKind;
    u32             defaultValue;   // a value of the table, not an index
};

struct PrefFlagInfo {
    const wchar_t * name;           // null for flags that are not local
    u32             key;
    u32             location;
    PrefDefaultKind defaultKind;
    u32             defaultValue;
};

struct PrefStringInfo {
    const wchar_t *   name;
    u32               flags;
    PrefNormalizeProc normalizeProc;
    u32               key;
    u32               location;
};

struct PrefValueInfo {
    const wchar_t *    name;
    u32                flags;
    u32                key;
    u32                location;
    PrefClampProc      clampProc;
    PrefGetMappingProc getMappingProc;
    u32                rangeMin;    // the range rule's bounds, when it is the clamp
    u32                rangeMax;
    PrefDefaultKind    defaultKind;
    u32                defaultValue;
};

struct PrefWindowInfo {
    const wchar_t * name;
    u32             key;
    u32             location;
    u32             defaultFlags;   // PREF_WINDOW_DEF_VISIBLE
};

const PrefEnumInfo *   PrefDefGetEnum (unsigned pref);
const PrefFlagInfo *   PrefDefGetFlag (unsigned pref);
const PrefStringInfo * PrefDefGetString (unsigned pref);
const PrefValueInfo *  PrefDefGetValue (unsigned pref);
const PrefWindowInfo * PrefDefGetWindow (unsigned pref);

// The index of the definition with that key, or -1.
int PrefDefFindFlagByKey (u32 key);
int PrefDefFindValueByKey (u32 key);
int PrefDefFindWindowByKey (u32 key);

// The first definition of the location at or after index; the kind's count
// when there is none.
unsigned PrefDefNextEnum (unsigned location, unsigned index);
unsigned PrefDefNextFlag (unsigned location, unsigned index);
unsigned PrefDefNextString (unsigned location, unsigned index);
unsigned PrefDefNextValue (unsigned location, unsigned index);
unsigned PrefDefNextWindow (unsigned location, unsigned index);

// The value's mapping table (fatal for a value without one).
void PrefDefGetMapping (unsigned pref, const PrefMapping ** table, unsigned * count);

// The default window record of a window.
void PrefDefGetDefaultWindow (unsigned pref, PrefWindow * window);

// Sets every preference to its default without marking a location; local
// ones only when asked.
void PrefDefApplyDefaults (bool includeLocal);

//============================================================================
// Values in memory (Pref.cpp)
//============================================================================
// The internal setters: none of them asserts on the value itself, so the
// readers of outside data call them after their own checks.
void PrefIntSetFlag (unsigned pref, u32 value, bool mark);
void PrefIntSetEnumIndex (unsigned pref, unsigned index, bool mark);
// Clamps, stores, keeps the stored form; false when the clamp changed it.
bool PrefIntSetValue (unsigned pref, u32 value, bool mark);
// Cut to PREF_STRING_MAX_CHARS.
void PrefIntSetString (unsigned pref, const wchar_t * text, bool mark);
void PrefIntSetWindow (unsigned pref, const PrefWindow & window, bool mark);
void PrefIntSetKeyMap (const u32 * map, bool mark);

unsigned PrefIntGetEnumIndex (unsigned pref);

// The form of a value that the blobs and the servers see, and the way back
// (the client value the stored form stands for).
u32 PrefIntGetStoredValue (unsigned pref);
u32 PrefIntStoredToClient (unsigned pref, u32 stored);

// The flush timer's work for one location.
void PrefIntFlushLocation (unsigned location);
// Bit per location with changes not yet written.
u32  PrefIntGetDirtyFlags ();

// Rounds a coordinate to the nearest whole number (halves away from zero).
i32 PrefRoundCoord (float value);

//============================================================================
// Storage (PrefStore.cpp, PrefBlob.cpp, PrefBlobUpgrade.cpp)
//============================================================================
#define PREF_ACCT_BLOB_VERSION 8
#define PREF_CHAR_BLOB_VERSION 5

// The archive file that holds the local preferences.
#define PREF_LOCAL_FILE_ID 3

// The local profile file: false when it did not open (or could not be saved).
bool PrefStoreLoadLocal ();
bool PrefStoreSaveLocal ();

// Builds the blob of the account or the character location.
void PrefBlobBuild (unsigned location, TArray<u8> * blob);
// Applies a received blob; bad data ends the walk, never the program.
void PrefBlobRead (unsigned location, unsigned bytes, const void * data);
// Little-endian reading within bounds: every read fails, and leaves the
// cursor alone, when the bytes are not there.
struct PrefBlobCursor {
    const u8 * p;
    const u8 * end;

    unsigned Left () const { return (unsigned)(end - p); }
    bool     Done () const { return p == end; }
    bool Bytes (unsigned count, const u8 ** bytes) {
        if (Left() < count)
            return false;
        *bytes = p;
        p += count;
        return true;
    }
    bool U8 (u8 * value) {
        if (Left() < 1)
            return false;
        *value = *p++;
        return true;
    }
    bool U16 (u16 * value) {
        if (Left() < 2)
            return false;
        *value = (u16)(p[0] | (p[1] << 8));
        p += 2;
        return true;
    }
};

inline PrefBlobCursor PrefBlobCursorInit (const void * data, unsigned bytes) {
    const u8 * begin = (const u8 *)data;
    return { begin, begin + (data ? bytes : 0) };
}

inline void PrefBlobPutU8 (TArray<u8> * blob, unsigned value) {
    blob->Add((u8)value);
}

inline void PrefBlobPutU16 (TArray<u8> * blob, unsigned value) {
    blob->Add((u8)value);
    blob->Add((u8)(value >> 8));
}

inline void PrefBlobPutBytes (TArray<u8> * blob, const void * bytes, unsigned count) {
    if (count)
        MemCopy(blob->GrowBy(count), bytes, count);
}

// Brings a blob of an older version to the current one in out; false when
// it cannot.
bool PrefBlobUpgrade (unsigned location, unsigned bytes, const void * data, TArray<u8> * out);

//============================================================================
// Services the preferences call, replaceable so that the flushing, the
// clock and the machine can be driven from tests; everything above the base
// layer is reached through them, so that the readers of outside data build
// without the engine
//============================================================================
struct PrefServices {
    u32  (*getMs)();
    // A one-shot flush timer for the location, and its removal.
    void (*setTimer)(float seconds, unsigned location);
    void (*clearTimer)(unsigned location);
    bool (*sendAccountBlob)(unsigned bytes, const void * data);
    bool (*sendCharBlob)(unsigned bytes, const void * data);
    unsigned (*getHomeRegion)();
    int  (*getSystemLanguage)();
    u32  (*getDeviceMetric)(unsigned metric);
    void (*getAdapterInfo)(u32 * caps, u64 * videoMemory);
    // The frame system: change broadcasts and the key map (PREF_KEYS words).
    void (*broadcast)(u32 msgId, const PrefChangeMsg * record);
    void (*setKeyRemap)(const u32 * map);
    // The game's data behind the defaults and the language rules.
    const u32 * (*getDefaultKeys)();    // PREF_KEYS words
    bool (*isChatLanguageVisible)(u32 language);
    bool (*isLanguageSupported)(int language);
    int  (*resolveLanguage)(int language);
};

// Null restores the real services; a null member of a replacement keeps the
// real one.
void PrefSetServices (const PrefServices * services);
const PrefServices & PrefGetServices ();
// The engine's, the servers' and the machine's (PrefEngine.cpp).
const PrefServices & PrefIntGetRealServices ();

// PrefInitialize's work with the start-up options given: once; later calls
// do nothing.
void PrefIntStart (bool loadLocal, bool uiScaleNormal);

// Forgets every value and the initialised state, so that PrefInitialize
// runs again as at start-up (tests; a restart within one process).
void PrefReset ();
