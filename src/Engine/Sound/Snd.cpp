// Snd: the sound engine's settings before any sound plays, and the engine's life.
// LEAST STAND-IN: settings and profiles only, nothing plays; the sound engine opens the device, plays and mixes.
#include "Engine/Sound/Snd.h"

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/File.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Str.h"
#include "Base/Rtl/Time.h"
#include "Base/Services/Profile.h"

static unsigned    s_device = SND_DEVICE_DEFAULT;
static SndVariable s_variables[SND_VARIABLES];
static unsigned    s_variableCount;
static bool        s_initialized;
static bool        s_appActive;
static u32         s_seed;

static TArray<SndCategory>   s_categories;
static TArray<SndRoomEffect> s_roomEffects;

//============================================================================
// Device and variables
//============================================================================
void SndSetDevice (unsigned device) {
    ASSERT(device <= SND_DEVICE_NONE);
    s_device = device;
}

unsigned SndGetDevice () {
    return s_device;
}

void SndSetVariable (const SndVariable & variable) {
    for (unsigned index = 0; index < s_variableCount; ++index) {
        if (s_variables[index].key == variable.key) {
            s_variables[index].value = variable.value;
            return;
        }
    }
    // The keys are a fixed set named by the code, so running out is a
    // programming error, not a condition to handle.
    ASSERT(s_variableCount < SND_VARIABLES);
    s_variables[s_variableCount++] = variable;
}

bool SndGetVariable (u32 key, u32 * value) {
    ASSERT(value);
    for (unsigned index = 0; index < s_variableCount; ++index) {
        if (s_variables[index].key == key) {
            *value = s_variables[index].value;
            return true;
        }
    }
    return false;
}

//============================================================================
// Profiles
//============================================================================
// Built-in defaults: used when no profile is named, and the values that
// keys missing from a profile's section take.
static const SndCategory s_defaultCategory = { L"", 1.0f, 0, 0, 8, 0, 0 };
static const SndCategory s_builtinCategories[] = {
    { L"Default",   1.0f, 0, 0, 8,  0, 0 },
    { L"Music",     1.0f, 0, 0, 2,  1, 0 },
    { L"Ambient",   0.8f, 1, 0, 8,  0, 1 },
    { L"Effects",   1.0f, 1, 0, 32, 0, 1 },
    { L"Voice",     1.0f, 0, 0, 4,  0, 1 },
    { L"Interface", 1.0f, 0, 1, 4,  0, 0 },
};

static const SndRoomEffect s_defaultRoomEffect = { L"", -1000, -100, 0, 0.0f, 1.49f, 0.83f, 1.0f };
static const SndRoomEffect s_builtinRoomEffects[] = {
    { L"Generic", -1000, -100, 0, 0.0f, 1.49f, 0.83f, 1.0f },
};

// The profile, or null (and a log line) when the file does not open.
static HProfile OpenProfile (const wchar_t * path, const char * what) {
    HProfile profile = ProfileCreate();
    if (ProfileLoad(profile, path))
        return profile;
    // Archive paths are characters no one can read: name the file by its id.
    if (FileId fileId = ExtractArchiveFileId(path)) {
        LogPrint(LOG_ERROR, "Sound: unable to open %s profile (archive file %u)", what, fileId);
    }
    else {
        char narrow[260];
        StrToUtf8(narrow, path, arrsize(narrow));
        LogPrint(LOG_ERROR, "Sound: unable to open %s profile %s", what, narrow);
    }
    HandleClose(profile);
    return nullptr;
}

// Fills the table from the sections of the profile at the path (each
// section one record, read by `read`), or with the built-in records for an
// empty path. A file that does not open keeps the table as it was.
template <typename T, unsigned N, typename ReadProc>
static void LoadTable (TArray<T> & table, const T (&builtin)[N], const wchar_t * path, const char * what,
                       ReadProc read) {
    ASSERT(path);
    if (!path[0]) {
        table.SetCountExact(0);
        table.Append(builtin, N);
        return;
    }
    HProfile profile = OpenProfile(path, what);
    if (!profile)
        return;

    table.SetCountExact(0);
    HProfSectionEnum sections = ProfileSectionEnumCreate(profile);
    while (const wchar_t * name = ProfileSectionEnumNext(sections)) {
        T record;
        StrCopy(record.name, name, arrsize(record.name));
        read(profile, name, &record);
        table.Add(record);
    }
    HandleClose(sections);
    HandleClose(profile);
}

void SndLoadProfile (const wchar_t * path) {
    LoadTable(s_categories, s_builtinCategories, path, "category",
              [](HProfile profile, const wchar_t * name, SndCategory * category) {
                  const SndCategory & d = s_defaultCategory;
                  category->volume    = ProfileGetFloat(profile, name, L"Volume", d.volume, 0);
                  category->effects   = ProfileGetUnsigned(profile, name, L"Effects", d.effects, 0);
                  category->minSounds = ProfileGetUnsigned(profile, name, L"MinSounds", d.minSounds, 0);
                  category->maxSounds = ProfileGetUnsigned(profile, name, L"MaxSounds", d.maxSounds, 0);
                  category->soundType = ProfileGetUnsigned(profile, name, L"SoundType", d.soundType, 0);
                  category->mode3d    = ProfileGetUnsigned(profile, name, L"3DMode", d.mode3d, 0);
              });
}

void SndLoadRoomEffects (const wchar_t * path) {
    LoadTable(s_roomEffects, s_builtinRoomEffects, path, "room-effect",
              [](HProfile profile, const wchar_t * name, SndRoomEffect * effect) {
                  const SndRoomEffect & d = s_defaultRoomEffect;
                  effect->roomEffect        = ProfileGetInt(profile, name, L"RoomEffect", d.roomEffect, 0);
                  effect->roomEffectHF      = ProfileGetInt(profile, name, L"RoomEffectHF", d.roomEffectHF, 0);
                  effect->roomEffectLF      = ProfileGetInt(profile, name, L"RoomEffectLF", d.roomEffectLF, 0);
                  effect->roomRolloffFactor = ProfileGetFloat(profile, name, L"RoomRolloffFactor", d.roomRolloffFactor, 0);
                  effect->decayTime         = ProfileGetFloat(profile, name, L"DecayTime", d.decayTime, 0);
                  effect->decayHFRatio      = ProfileGetFloat(profile, name, L"DecayHFRatio", d.decayHFRatio, 0);
                  effect->decayLFRatio      = ProfileGetFloat(profile, name, L"DecayLFRatio", d.decayLFRatio, 0);
              });
}

unsigned SndGetCategoryCount () {
    return s_categories.Count();
}

const SndCategory * SndGetCategory (unsigned index) {
    return s_categories.Element(index);
}

const SndCategory * SndFindCategory (const wchar_t * name) {
    ASSERT(name);
    for (const SndCategory & category : s_categories) {
        if (!StrCmpI(category.name, name))
            return &category;
    }
    return nullptr;
}

unsigned SndGetRoomEffectCount () {
    return s_roomEffects.Count();
}

const SndRoomEffect * SndFindRoomEffect (const wchar_t * name) {
    ASSERT(name);
    for (const SndRoomEffect & effect : s_roomEffects) {
        if (!StrCmpI(effect.name, name))
            return &effect;
    }
    return nullptr;
}

//============================================================================
// Life
//============================================================================
void SndInitialize (u32 seed) {
    // The seed varies the choice among a sound's alternatives.
    s_seed        = seed ? seed : (u32)TimeGetReal64() | 1;
    s_initialized = true;
}

bool SndIsInitialized () {
    return s_initialized;
}

void SndSetAppActive (bool active) {
    // Nothing plays yet, so no volume needs recomputing.
    s_appActive = active;
}

bool SndIsAppActive () {
    return s_appActive;
}

void SndShutdown () {
    s_initialized   = false;
    s_appActive     = false;
    s_seed          = 0;
    s_device        = SND_DEVICE_DEFAULT;
    s_variableCount = 0;
    s_categories.Free();
    s_roomEffects.Free();
}
