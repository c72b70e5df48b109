// PrefSeam: the preferences' services in the fuzz build: a quiet machine in place of the engine and the servers.
#include "PrefSeam.h"

#include "Game/Pref/PrefInt.h"

// The clock moves on at each call so that the flush bookkeeping sees time pass.
static u32 s_nowMs = 100000;

static u32  GetMs () { return s_nowMs += 7; }
static void SetTimer (float seconds, unsigned location) {}
static void ClearTimer (unsigned location) {}
static bool SendBlob (unsigned bytes, const void * data) { return true; }
static unsigned GetHomeRegion () { return 0; }
static int  GetSystemLanguage () { return 3; }
static u32  GetDeviceMetric (unsigned metric) { return 0; }
static void GetAdapterInfo (u32 * caps, u64 * videoMemory) {
    *caps        = 0;
    *videoMemory = 0;
}
static void Broadcast (u32 msgId, const PrefChangeMsg * record) {}
static void SetKeyRemap (const u32 * map) {}

// The game's default bindings bind every key to itself.
static const u32 * GetDefaultKeys () {
    static u32 s_keys[PREF_KEYS];
    for (unsigned key = 0; key < PREF_KEYS; ++key)
        s_keys[key] = key;
    return s_keys;
}

// The game's language rules, in small: one hidden chat channel, languages
// 0..5 and 7 supported.
static bool IsChatLanguageVisible (u32 language) { return language != 6; }
static bool IsLanguageSupported (int language) { return (language >= 0 && language <= 5) || language == 7; }
static int  ResolveLanguage (int language) {
    if (IsLanguageSupported(language))
        return language;
    return IsLanguageSupported(GetSystemLanguage()) ? GetSystemLanguage() : 0;
}

static const PrefServices s_services = {
    GetMs,
    SetTimer,
    ClearTimer,
    SendBlob,
    SendBlob,
    GetHomeRegion,
    GetSystemLanguage,
    GetDeviceMetric,
    GetAdapterInfo,
    Broadcast,
    SetKeyRemap,
    GetDefaultKeys,
    IsChatLanguageVisible,
    IsLanguageSupported,
    ResolveLanguage,
};

const PrefServices & PrefIntGetRealServices () {
    return s_services;
}

void PrefSeamRestart (bool loadLocal) {
    PrefReset();
    PrefSetServices(nullptr);
    PrefIntStart(loadLocal, false);
}

void PrefSeamLocalPath (wchar_t (&path)[3]) {
    MakeArchiveFilePath(PREF_LOCAL_FILE_ID, path);
}
