// Snd: the sound engine as the shell sees it: device, variables, profiles, start and shutdown.
#pragma once

#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Math.h"
#include "Base/Rtl/Types.h"

enum ESndDevice {
    SND_DEVICE_DEFAULT  = 0,    // none chosen
    SND_DEVICE_KIT      = 1,
    SND_DEVICE_DSOUND   = 2,
    SND_DEVICE_MUTE     = 3,
    SND_DEVICE_NONE     = 4,
};

// Before SndInitialize.
void     SndSetDevice (unsigned device);
unsigned SndGetDevice ();

// Global variables by the hash of their name.
#define SND_VARIABLES 32
struct SndVariable {
    u32 key;
    u32 value;
};
void SndSetVariable (const SndVariable & variable);
// False (and *value untouched) for a variable never set.
bool SndGetVariable (u32 key, u32 * value);

// Sound categories. An empty path selects the built-in defaults; a file that
// does not open keeps what was loaded before (a log line says so).
void SndLoadProfile (const wchar_t * path);
// Room-effect presets, the same way.
void SndLoadRoomEffects (const wchar_t * path);

// seed 0 = random.
void SndInitialize (u32 seed);
void SndSetAppActive (bool active);
bool SndIsAppActive ();
bool SndIsInitialized ();
void SndShutdown ();

//============================================================================
// What the profiles gave (for the engine and the tests)
//============================================================================
#define SND_NAME_CHARS 64

struct SndCategory {
    wchar_t name[SND_NAME_CHARS];
    float   volume;
    u32     effects;
    u32     minSounds;
    u32     maxSounds;
    u32     soundType;
    u32     mode3d;
};

struct SndRoomEffect {
    wchar_t name[SND_NAME_CHARS];
    int     roomEffect;
    int     roomEffectHF;
    int     roomEffectLF;
    float   roomRolloffFactor;
    float   decayTime;
    float   decayHFRatio;
    float   decayLFRatio;
};

unsigned              SndGetCategoryCount ();
const SndCategory *   SndGetCategory (unsigned index);
// Null when there is none of that name.
const SndCategory *   SndFindCategory (const wchar_t * name);
unsigned              SndGetRoomEffectCount ();
const SndRoomEffect * SndFindRoomEffect (const wchar_t * name);

//============================================================================
// Sounds placed in the world (models' sequence events and ambient sounds)
//============================================================================
// LEAST STAND-IN: the handles exist and are recorded, nothing plays; the
// sound engine opens, positions and mixes them.
typedef HandleRec * HSound;
#define SND_SOUND_KEY HANDLE_KEY('s', 'n', 'd', ' ')

// A playing sound, or null when it cannot start; closed with HandleClose.
// The model runtime passes the flag words 0x801 and 0x2801 (sequence
// events) and 0x811 (ambient sounds).
HSound SndPlay3d (const wchar_t * path, u32 flags, const Vec3 & position, float distance);
// Non-zero while the sound still plays.
int    SndSetPosition (HSound sound, const Vec3 & position);
void   SndScriptSetVariable (HSound sound, u32 key, u32 value);

//============================================================================
// Sounds of the map (ambient sources, music) and the listener
//============================================================================
// LEAST STAND-IN: the handles exist and are recorded, nothing plays.
// A playing sound, or null when it cannot start; closed with HandleClose.
HSound SndPlay (const wchar_t * path, u32 flags);
void   SndStop (HSound sound, unsigned fadeMs);
// volume 0..1.
void   SndSetHandleVolume (HSound sound, float volume);
// Every sound fades out over fadeMs.
void   SndStopAll (unsigned fadeMs);
// The 3-D listener, once a frame.
void   SndSetListener (const Vec3 & position, const Vec3 & forward);
// The engine's work of a frame.
void   SndUpdate ();
