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
void                       SndRoomFaderFade (float target, u32 fadeMs);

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

// Decode thread. HDecodeTask: type "HDecodeTask", key 'sdec'.
struct HandleRec;
typedef HandleRec * HDecodeTask;
bool        SndDecodeThreadStart ();
void        SndDecodeThreadStop ();
void        SndDecodeTaskReap ();
// file keeps data alive (it may be null when the caller owns the bytes).
HDecodeTask SndDecodeTaskCreate (HandleRec * file, const void * data, u32 bytes, u32 flags, SndFilter * filter);
HDecodeTask SndDecodeTaskCreateLibStream (void * context);
// 0 while working; 1 when done: the buffer (one reference for the caller, or
// null) with its size and format. The handle is closed and cleared unless it
// is a stream's that made its ring.
int         SndDecodeTaskGetResult (HDecodeTask * handle, SndDevBuffer * buffer, u32 * bytes, SndWaveFormat * format);
// A stream ends at its next step; callback runs when the task is destroyed,
// at once when it is gone already.
void        SndDecodeTaskSetCallback (HDecodeTask handle, void (*callback)(void *), void * param);
void        SndDecodeFadeOut (SndDevBuffer buffer, u32 fadeMs, i32 volumeOffset);
bool        SndDecodeWantsStream (const void * data, u32 bytes, u32 flags);
// Memory decodes not finished and reaped yet.
unsigned    SndDecodeMemTaskCount ();
// The engine's clock read now (not the frame's time).
u32         SndReadClockMs ();

// Music.
void     SndMusicStopAll ();
void     SndMusicUpdate ();
void     SndMusicUpdateVolume (unsigned type);
void     SndMusicNoteVariable (u32 key, i32 value);
void     SndMusicAppActive ();
unsigned SndMusicLibGetState ();
// The outside music library as the decode thread reads it.
void     SndMusicLibInit ();
void     SndMusicLibShutdown ();
bool     SndMusicLibGetFormat (void * context, SndWaveFormat * format);
u32      SndMusicLibRead (void * context, void * dest, u32 bytes);
void     SndMusicLibStop (void * context);

// Room effects.
void     SndRoomEffectsApply ();
void     SndRoomEnvironmentsUpdate ();
void     SndRoomFaderUpdate ();
