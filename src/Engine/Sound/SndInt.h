// SndInt: what the sound engine's files share: the engine state's accessors and the passes of a frame.
#pragma once

#include "Engine/Sound/Snd.h"
#include "Engine/Sound/SndDevice.h"

// Copies a narrow text, cut to fit and always terminated.
inline void SndCopyNarrow (char * dest, const char * source, unsigned size) {
    unsigned i = 0;
    for (; size && i < size - 1 && source[i]; ++i)
        dest[i] = source[i];
    if (size)
        dest[i] = 0;
}

// A file's name as messages show it, narrow: an archive path as its id.
void SndDisplayName (const wchar_t * path, char * dest, unsigned destBytes);

// One row of the quality table.
struct SndQualityConfig {
    u32   decodeLimit;
    u32   faderInterval;
    u32   listenerIntervalSw;
    u32   listenerIntervalHw;
    u32   decodeSteps;
    float positionThreshold;    // squared distance
    float orientationThreshold; // cosine
    u32   voiceBudget;
};

#define SND_QUALITY_LEVELS 5

// A volume scale moving to its target over a time; its value in mB.
struct SndFader {
    float scale;
    float start;
    float target;
    u32   startTime;
    u32   endTime;
    i32   value;
    u32   active;
};
// Starts the move from the present value (target 0..1) at the engine's time.
void SndFaderStart (SndFader & f, float target, u32 fadeMs);
// The value at the engine's time; the fader stops at its end.
void SndFaderStep (SndFader & f);

// Engine state read by the other parts of the engine.
CSndDevice *             SndGetCurrentDevice ();
u32                      SndGetNowMs ();
u32                      SndGetElapsedMs ();
float                    SndGetNowSeconds ();
float                    SndGetElapsedSeconds ();
const SndQualityConfig & SndGetQualityConfig ();
unsigned                 SndGetHwMode ();
float                    SndGetVoiceRatio ();
float                    SndGetAudibleDistSq ();
const float *            SndGetListenerPosition ();
void                     SndMarkPositionsDirty ();
i32                      SndGetTypeVolumeMb (unsigned type);
unsigned                 SndGetDeviceCode ();
u32                      SndRandom ();

//============================================================================
// Categories
//============================================================================
#define SND_CATEGORY_NAME_CHARS 8
#define SND_CATEGORY_DEFAULT_ID 0xD2FA8D3Fu
#define SND_CATEGORY_MUSIC_ID   0x300A2B5Bu

struct CSndCategory {
    u32  id;
    i32  volume;
    i32  effects;
    u32  numPlaying;
    i32  maxSounds;
    i32  limit;
    i32  minSounds;
    u32  soundType;
    u32  mode3d;
    u32  solo;
    u32  mute;
    char name[SND_CATEGORY_NAME_CHARS];
};

CSndCategory * SndCategoryGet (u32 id);
CSndCategory * SndCategoryFind (u32 id);
u32            SndCategoryDefaultId ();
u32            SndCategoryMusicId ();
void           SndCategoriesUpdateLimits ();
void           SndCategoriesDestroy ();

//============================================================================
// Room-effect presets
//============================================================================
extern const SndRoomPreset s_sndBasePreset;
unsigned                   SndRoomPresetCount ();
const SndRoomPreset *      SndRoomPresetGet (unsigned index);
void                       SndRoomPresetsFree ();
// Room effects' scale 0..1 (clamped) reached over fadeMs.
void                       SndRoomFadeTo (float target, u32 fadeMs);

//============================================================================
// The passes and hooks of the parts the engine drives
//============================================================================
// Sounds.
void     SndCheckSounds ();
void     SndScriptSchedule ();
void     SndAllocateVoices ();
void     SndUpdateEnvelopes ();
void     SndUpdatePositions ();
void     SndSoundsUpdateVolume ();
void     SndSoundsRelease ();
void     SndSoundsReset ();
unsigned SndSoundsActiveCount ();   // non-virtual less streaming
unsigned SndSoundsStreamingCount ();
unsigned SndSoundsScheduledCount ();
void     SndPlayRecordListener (const Vec3 & position, const Vec3 & forward);
void     SndPlayRecordUpdate ();

// Cache.
void     SndCacheSetLimit ();
u32      SndCacheGetLimit ();
void     SndCacheUpdatePending ();
void     SndCacheTrim ();
void     SndCacheUpdateTypeVolume (unsigned type);
void     SndCacheDropBuffers ();
void     SndCacheShutdown ();
unsigned SndCacheDecodesRunning ();

// Decode thread.
bool     SndDecodeThreadStart ();
void     SndDecodeThreadStop ();
void     SndDecodeTaskReap ();

// Music.
void     SndMusicStopAll ();
void     SndMusicUpdate ();
void     SndMusicUpdateVolume (unsigned type);
void     SndMusicNoteVariable (u32 key, i32 value);
void     SndMusicAppActive ();
unsigned SndMusicLibGetState ();

// Room effects.
void     SndRoomEffectsApply ();
void     SndRoomEnvironmentsUpdate ();
void     SndRoomFaderUpdate ();

// A sound whose script names a room environment: what the blend asks of it.
class CSndRoomEnvSource {
public:
    virtual HandleRec * RoomScriptContext () = 0;  // the sound's HSndScriptContext
    virtual i32         RoomVolumeMb ()      = 0;  // its current level
};
// A source joins once; it leaves before it is destroyed.
void     SndRoomEnvironmentAdd (CSndRoomEnvSource * source);
void     SndRoomEnvironmentRemove (CSndRoomEnvSource * source);
void     SndSourceEffectDefault (SndSourceEffect * effect);
// One 3-D sound's effect; *nextCheck starts at 0 and *target at 1.0.
void     SndSourceEffectUpdate (const float position[3], i32 roomLevel, SndSourceEffect * effect, float * target,
                                float * nextCheck);
void     SndRoomPresetClamp (SndRoomPreset * preset);
void     SndSourceEffectClamp (SndSourceEffect * effect);
