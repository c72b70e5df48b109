// SndInt: what the sound engine's files share: the engine state's accessors and the passes of a frame.
#pragma once

#include "Engine/Sound/Artistry/Artistry.h"
#include "Engine/Sound/Snd.h"
#include "Engine/Sound/SndDevice.h"

#include "Base/Rtl/Handle.h"
#include "Base/Rtl/List.h"
#include "Base/Rtl/PriQ.h"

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
bool     SndSoundsCheckListEmpty ();
void     SndSoundsFadeOut (u32 fadeMs);
i32      SndSoundGetVolumeMb (const SndPlayParams * params);
// A volume envelope moved on by dt ms: its value there.
i32      SndEnvelopeStepMb (SndEnvelope<i32> & env, u32 dt);
bool     SndIsAudible (const SndPlayParams * params, float * distSq);
unsigned SndGetPriorityClass (u32 flags);
bool     SndIsDroppable (u32 flags);

// Cache.
void     SndCacheSetLimit ();
u32      SndCacheGetLimit ();
void     SndCacheUpdatePending ();
void     SndCacheTrim ();
void     SndCacheUpdateTypeVolume (unsigned type);
void     SndCacheDropBuffers ();
void     SndCacheShutdown ();
unsigned SndCacheDecodesRunning ();
// Raised and lowered by the decode tasks.
void     SndCacheDecodeBegin ();
void     SndCacheDecodeEnd ();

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
// The owner lets go (null accepted): a stream ends at its next step.
void        SndDecodeTaskClose (HDecodeTask handle);
// A stream ends at its next step; callback runs when the task is destroyed,
// at once when it is gone already.
void        SndDecodeTaskSetCallback (HDecodeTask handle, void (*callback)(void *), void * param);
// Fades the buffer out from volumeOffset (mB) over fadeMs, then releases it.
void        SndDecodeFadeOut (SndDevBuffer buffer, i32 volumeOffset, u32 fadeMs);
bool        SndDecodeWantsStream (const void * data, u32 bytes, u32 flags);
// The engine's clock read now (not the frame's time).
u32         SndReadClockMs ();

// Music.
void     SndMusicStopAll ();
void     SndMusicUpdate ();
void     SndMusicUpdateVolume (unsigned type);
void     SndMusicNoteVariable (u32 key, i32 value);
void     SndMusicAppActive ();
// The outside music library as the decode thread reads it.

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
//============================================================================
// Sounds and cache entries
//============================================================================
class CSoundImp;
class CSndCacheImp;

// The object behind an HSound: the sound, or null once it has ended.
class CSoundHandle : public CRefObj {
public:
    CSoundHandle ();
    ~CSoundHandle () override;
    CSoundImp * m_sound;
};

typedef HandleRec * HSndScriptCode;
typedef HandleRec * HSndScriptContext;

class CSoundImp : public CSndRoomEnvSource {
public:
    CSoundImp ();
    HandleRec * RoomScriptContext () override { return m_context; }
    i32         RoomVolumeMb () override { return m_info.curVolume; }
    ~CSoundImp ();

    void         DetachHandle ();
    void         SetPosition (const float position[3]);
    void         SetVolume (float volume);
    bool         StartStream ();
    bool         IsPlaying ();
    // False when the schedule is full: the sound is refused.
    bool         AttachScript (HSndScriptCode code);
    void         UpdateTypeVolume (unsigned type);
    float        GetLevel ();

    TLink          m_entryLink;
    TLink          m_environmentLink;
    CPriority      m_priority;
    CPriority      m_schedule;
    TLink          m_checkLink;
    TLink          m_envelopeLink;
    TLink          m_loopLink;
    SndPlayParams  m_info;
    float          m_distSq;
    CSoundHandle * m_handle;
    SndDevBuffer   m_buffer;
    HSndScriptContext m_context;
    CSndCacheImp * m_source;
    u32            m_startTime;
    u32            m_envelopeTime;
    u32            m_meterTime;
    HDecodeTask    m_stream;
    u32            m_virtual;
    CSndCategory * m_category;
    float          m_occlusion[2];
    SndSourceEffect m_effect;
};

// Called by the cache for each request: allocates and sets up a sound.
CSoundImp * SndSoundCreate (CSndCacheImp * entry, CSoundHandle * handle, const SndPlayParams * params, u32 flags);
// Starts a sound whose data is ready (the cache calls it): true when it
// started, false when a limit or a missing buffer refused it.
bool        SndSoundPlay (CSoundImp * sound);
// Destroys the sound and returns it to the pool.
void        SndSoundFree (CSoundImp * sound);

// The cache-entry operations the sounds use.
void                  SndCacheAddSound (CSndCacheImp * entry, CSoundImp * sound);
void                  SndCacheRemoveSound (CSndCacheImp * entry, CSoundImp * sound);
u32                   SndCacheStreamStopped (CSndCacheImp * entry);
const SndWaveFormat & SndCacheGetFormat (const CSndCacheImp * entry);
const wchar_t *       SndCacheGetName (const CSndCacheImp * entry);
u32                   SndCacheGetFlags (const CSndCacheImp * entry);
SndDevBuffer          SndCacheCreateBuffer (CSndCacheImp * entry);
HDecodeTask           SndCacheCreateDecodeTask (CSndCacheImp * entry);
bool                  SndCachePollStream (CSndCacheImp * entry, HDecodeTask * task, SndDevBuffer * buffer);
void                  SndCacheMarkFailed (CSndCacheImp * entry);
u32                   SndCacheCountStreamBytes (CSndCacheImp * entry);
void                  SndCacheMeterStep (CSndCacheImp * entry, u32 ms);
float                 SndCacheGetLevel (const CSndCacheImp * entry);

// Every play request goes here.
void SndCacheRequest (const wchar_t * path, CSoundHandle * handle, u32 flags, const SndPlayParams * params);


// Offset of a member inside a class that is not standard-layout.
template <class T, class M>
inline u32 SndMemberOffset (M T::* member) {
    unsigned char * probe = PriQProbe<T>();
    return (u32)((unsigned char *)&(reinterpret_cast<T *>(probe)->*member) - probe);
}
