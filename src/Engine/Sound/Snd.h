// Snd: the sound engine: device choice, settings, the listener, variables, callbacks, start and shutdown.
#pragma once

#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Math.h"
#include "Base/Rtl/Types.h"

// Device selection codes.
enum ESndDevice {
    SND_DEVICE_DEFAULT  = 0,    // automatic choice
    SND_DEVICE_KIT      = 1,
    SND_DEVICE_DSOUND   = 2,
    SND_DEVICE_MUTE     = 3,
    SND_DEVICE_NONE     = 4,
    SND_DEVICE_OPENAL   = 5,
};

// Sound types: the low four bits of the flags.
enum ESndType {
    SND_TYPE_BACKGROUND = 0,
    SND_TYPE_EFFECT     = 1,
    SND_TYPE_UI         = 2,
    SND_TYPE_MUSIC      = 3,
    SND_TYPE_DIALOG     = 4,
    SND_NUM_TYPES       = 5,
};

#define SND_FLAG_TYPE_MASK     0x0000000Fu
#define SND_FLAG_LOOPING       0x00000010u
#define SND_FLAG_UNIQUE        0x00000020u
#define SND_FLAG_NO_HANDLE     0x00000040u
#define SND_FLAG_VOLUME        0x00000080u
#define SND_FLAG_PAN           0x00000100u
#define SND_FLAG_PITCH         0x00000200u
#define SND_FLAG_3D            0x00000400u
#define SND_FLAG_MOVABLE       0x00000800u
#define SND_FLAG_DISTANCE      0x00001000u
#define SND_FLAG_PRIORITY      0x00002000u
#define SND_FLAG_TIMED         0x00004000u
#define SND_FLAG_FILTER        0x00010000u
#define SND_FLAG_CATEGORY      0x00040000u
#define SND_FLAG_VOLUME_ENV    0x00080000u
#define SND_FLAG_PITCH_ENV     0x00100000u
#define SND_FLAG_PAN_ENV       0x00200000u
#define SND_FLAG_SCRIPT_MUSIC  0x10000000u
#define SND_FLAG_COUNTED       0x20000000u
#define SND_FLAG_STREAMING     0x40000000u
#define SND_FLAG_DETACHED      0x80000000u

// Global variables with a fixed meaning.
#define SND_VAR_STARTED        0x30001F5Eu
#define SND_VAR_MUSIC_STATE    0x4DD95B92u
#define SND_VAR_MUSIC_THEME    0x9735747Cu
#define SND_VAR_MUSIC_VARIABLE 0x9F0460BAu
#define SND_VAR_ASIO           0x30027BEAu
#define SND_VAR_WINMM          0x30311CD0u
#define SND_VAR_FAST_BUFFER    0x636FFF0Fu

//============================================================================
// Start-up and shut-down
//============================================================================
// Before SndInitialize.
void     SndSetDevice (unsigned device);
unsigned SndGetDevice ();
// The native window the DirectSound and kit devices need; null at interface shut-down.
void     SndSetDirectSound (void * window);
void *   SndGetWindow ();

// The category file; a null or empty path, or a file that does not load,
// leaves every category at its defaults.
void SndLoadProfile (const wchar_t * path);
// Appends the room-effect presets of the file; true when any preset is loaded.
bool SndLoadRoomEffects (const wchar_t * path);

// seed 0 = random.
void SndInitialize (u32 seed);
void SndShutdown ();
// True while the null device is current.
bool SndIsOff ();

//============================================================================
// Settings
//============================================================================
// Linear volume 0..1 to hundredths of a decibel, -10000..0.
i32   SndVolumeToMb (float volume);
float SndMbToVolume (i32 mb);

void  SndSetTypeVolume (unsigned type, float volume);
float SndGetVolume (unsigned type);
void  SndSetTypeVolumeScale (unsigned type, float scale, unsigned fadeMs);
void  SndSetMasterVolume (float volume);
void  SndSetAppActive (bool active);
bool  SndIsAppActive ();
void  SndSetPlayInBackground (bool on);
bool  SndGetPlayInBackground ();
void  SndSetRoomEffects (bool on);
bool  SndGetRoomEffects ();
void  SndSetHardware3d (bool on);
bool  SndGetHardware3d ();
void  SndSetOpenAL (bool on);
bool  SndGetOpenAL ();
void  SndSetQuality (unsigned stereo);
unsigned SndGetQuality ();
// The quality level 0..4.
void  SndSetSpeakerMode (int level);
int   SndGetSpeakerMode ();
void  Snd3dSettings (float rolloff, float minScale, float maxScale, float defaultDistance);
void  SndResetSettings ();
unsigned SndDeviceQuery ();
// 0 queued sounds, 1 streaming sounds, 2 scheduled scripts, 3 always 0, 4 decodes running.
unsigned SndGetTypeInfo (unsigned item);

//============================================================================
// Variables, music state and callbacks
//============================================================================
void SndSetVariable (u32 key, i32 value);
// 0 when absent.
i32  SndGetVariable (u32 key);
void SndSetMusicState (i32 state, i32 theme);
i32  SndGetMusicState ();
void SndSetMusicVariable (i32 value);
typedef void (*SndCallbackProc)(void * user);
void SndCallbackRegister (SndCallbackProc fn, u32 key, void * user);
void SndCallbackUnregister (u32 key);
void SndCallbackInvoke (u32 key);
unsigned SndKeyValueNodeLink ();

// A category's id from its name of at most seven letters.
u32 SndNameCode (const char * name);

//============================================================================
// Sounds
//============================================================================
typedef HandleRec * HSound;
#define SND_SOUND_KEY HANDLE_KEY('a', 's', 'n', 'd')

// A handle to the sound; null with SND_FLAG_NO_HANDLE. A handle whose sound
// could not start reports it ended. Closed with HandleClose: a looping or
// scripted sound ends with its last handle, any other plays on.
// The model runtime passes the flag words 0x801 and 0x2801 (sequence
// events) and 0x811 (ambient sounds).
HSound SndPlay3d (const wchar_t * path, u32 flags, const Vec3 & position, float distance);
HSound SndPlay (const wchar_t * path, u32 flags);
// Non-zero while the sound still plays.
int    SndSetPosition (HSound sound, const Vec3 & position);
void   SndScriptSetVariable (HSound sound, u32 key, u32 value);
void   SndStop (HSound sound, unsigned fadeMs);
// The sound plays on by itself once its handle closes.
void   SndStart (HSound sound);
bool   SndIsPlaying (HSound sound);
float  SndGetLevel (HSound sound);
// volume 0..1.
void   SndSetHandleVolume (HSound sound, float volume);
// Every sound fades out over fadeMs.
void   SndStopAll (unsigned fadeMs);

// The map's line-of-sight test, registered by the map while one is loaded
// (null when none is): nonzero when the segment is blocked, with the
// fraction of the way to the first hit.
typedef bool (*SndSightQueryProc)(const Vec3 & from, const Vec3 & to, u32 flags, float * fraction, float radius);
void   SndSetSightQuery (SndSightQueryProc query);

// The 3-D listener, once a frame.
void   SndSetListener (const Vec3 & position, const Vec3 & forward);
// The engine's work of a frame; returns the engine's time in ms.
u32    SndUpdate ();
