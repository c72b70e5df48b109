// SndSound: the playing sounds: setup, the start under the global cap and category limits, the end check,
// the voices of looping positioned sounds, envelopes, positions and the script schedule.
#include "Engine/Sound/SndForTest.h"
#include "Engine/Sound/SndInt.h"
#include "Engine/Sound/SndScriptInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"

#include <new>

#include <stdlib.h>

// The queue holds every sound that competes for a voice; past this many the
// least important one gives way or the newcomer is refused.
#define SND_MAX_QUEUED 256

// The runtime's queue keeps its earliest (smallest) value at the top, and the
// top must be the least important sound: the node holds the class, 0 least.
static TPriQ<CSoundImp> s_queue(SndMemberOffset(&CSoundImp::m_priority));
static TPriQ<CSoundImp> s_schedule(SndMemberOffset(&CSoundImp::m_schedule));
static TList<CSoundImp> s_checkSnd(SndMemberOffset(&CSoundImp::m_checkLink));
static TList<CSoundImp> s_envelopes(SndMemberOffset(&CSoundImp::m_envelopeLink));
static TList<CSoundImp> s_loops(SndMemberOffset(&CSoundImp::m_loopLink));
static unsigned         s_streaming;

#define SND_ENVELOPE_FLAGS (SND_FLAG_VOLUME_ENV | SND_FLAG_PITCH_ENV | SND_FLAG_PAN_ENV)

//============================================================================
// Classes and levels
//============================================================================
unsigned SndGetPriorityClass (u32 flags) {
    if (flags & SND_FLAG_LOOPING)
        return 6;
    switch (flags & SND_FLAG_TYPE_MASK) {
    case SND_TYPE_DIALOG: return 5;
    case SND_TYPE_MUSIC:  return 4;
    case SND_TYPE_UI:     return 3;
    }
    if (flags & SND_FLAG_PRIORITY)
        return 2;
    return (flags & SND_FLAG_TYPE_MASK) == SND_TYPE_EFFECT ? 1 : 0;
}

bool SndIsDroppable (u32 flags) {
    return SndGetPriorityClass(flags) < 4;
}

i32 SndSoundGetVolumeMb (const SndPlayParams * params) {
    ASSERT(params);
    if (!SndIsAppActive() && !SndGetPlayInBackground())
        return SND_MIN_VOLUME;
    unsigned type = params->flags & SND_FLAG_TYPE_MASK;
    i64      v    = (type < SND_NUM_TYPES ? SndGetTypeVolumeMb(type) : SND_MIN_VOLUME);
    v += params->volume;
    v += params->handleVolume;
    if (params->flags & SND_FLAG_CATEGORY) {
        CSndCategory * category = SndCategoryFind(params->category);
        v += category->volume;
    }
    if (v > SND_MAX_VOLUME)
        v = SND_MAX_VOLUME;
    if (v < SND_MIN_VOLUME)
        v = SND_MIN_VOLUME;
    return (i32)v;
}

bool SndIsAudible (const SndPlayParams * params, float * distSq) {
    ASSERT(params);
    const float * listener = SndGetListenerPosition();
    float         dx       = params->position[0] - listener[0];
    float         dy       = params->position[1] - listener[1];
    float         dz       = params->position[2] - listener[2];
    float         d        = dx * dx + dy * dy + dz * dz;
    if (distSq)
        *distSq = d;
    float range = SndGetAudibleDistSq();
    if ((params->flags & SND_FLAG_DISTANCE) && params->distance > 0.0f)
        range *= params->distance * params->distance;
    return d <= range;
}

// Stores a changed level and hands it to the device.
static void UpdateLevel (CSoundImp * sound) {
    i32 v = SndSoundGetVolumeMb(&sound->m_info);
    if (v == sound->m_info.curVolume)
        return;
    sound->m_info.curVolume = v;
    if (sound->m_buffer)
        SndGetCurrentDevice()->SetVolume(sound->m_buffer, v);
}

static void JoinQueue (CSoundImp * sound) {
    if (!sound->m_priority.IsLinked())
        s_queue.PriQInsert(sound);
}

static void LeaveQueue (CSoundImp * sound) {
    if (sound->m_priority.IsLinked())
        s_queue.PriQRemove(sound);
}

static void ReleaseBuffer (CSoundImp * sound) {
    if (!sound->m_buffer || (sound->m_info.flags & SND_FLAG_STREAMING))
        return;
    SndGetCurrentDevice()->Release(sound->m_buffer);
    sound->m_buffer = nullptr;
}

static void MakeVirtual (CSoundImp * sound) {
    sound->m_virtual = 1;
    LeaveQueue(sound);
    ReleaseBuffer(sound);
}

//============================================================================
// Envelopes
//============================================================================
template <typename T>
static T EnvelopeValue (SndEnvelope<T> & env, u32 dt) {
    ASSERT_TEXT(env.m_keys.Count(), "m_keys.Count()");
    env.m_elapsed += dt;
    while (env.m_index + 1 < env.m_keys.Count()) {
        const SndEnvelopeKey<T> & a = env.m_keys[env.m_index];
        const SndEnvelopeKey<T> & b = env.m_keys[env.m_index + 1];
        if (env.m_elapsed < b.time) {
            if (b.time <= a.time || env.m_elapsed <= a.time)
                return a.value;
            float f = (float)(env.m_elapsed - a.time) / (float)(b.time - a.time);
            return (T)((float)a.value + ((float)b.value - (float)a.value) * f);
        }
        ++env.m_index;
    }
    return env.m_keys[env.m_keys.Count() - 1].value;
}

template <typename T>
static bool EnvelopeDone (const SndEnvelope<T> & env) {
    return env.m_index + 1 >= env.m_keys.Count();
}

static void EnvelopeStep (CSoundImp * sound) {
    if (!sound->m_buffer)
        return;
    u32 now = SndGetNowMs();
    u32 dt  = now - sound->m_envelopeTime;
    if (dt < SndGetQualityConfig().faderInterval)
        return;
    sound->m_envelopeTime = now;
    CSndDevice *    device = SndGetCurrentDevice();
    SndPlayParams & info   = sound->m_info;
    if ((info.flags & SND_FLAG_VOLUME_ENV) && info.volumeEnv.m_keys.Count()) {
        i32 v = EnvelopeValue(info.volumeEnv, dt);
        if (v != info.volume) {
            info.volume = v;
            UpdateLevel(sound);
        }
        if (EnvelopeDone(info.volumeEnv))
            info.flags &= ~SND_FLAG_VOLUME_ENV;
    }
    if ((info.flags & SND_FLAG_PITCH_ENV) && info.pitchEnv.m_keys.Count()) {
        float v = EnvelopeValue(info.pitchEnv, dt);
        if (v != info.pitch) {
            info.pitch = v;
            device->SetFrequency(sound->m_buffer, (u32)(v * (float)SndCacheGetFormat(sound->m_source).samplesPerSec));
        }
        if (EnvelopeDone(info.pitchEnv))
            info.flags &= ~SND_FLAG_PITCH_ENV;
    }
    if ((info.flags & SND_FLAG_PAN_ENV) && info.panEnv.m_keys.Count()) {
        float v = EnvelopeValue(info.panEnv, dt);
        if (v != info.pan) {
            info.pan = v;
            device->SetPan(sound->m_buffer, v);
        }
        if (EnvelopeDone(info.panEnv))
            info.flags &= ~SND_FLAG_PAN_ENV;
    }
    if (!(info.flags & (SND_ENVELOPE_FLAGS | SND_FLAG_FILTER)))
        s_envelopes.Unlink(sound);
}

//============================================================================
// The record
//============================================================================
static CSoundImp * s_poolFree;

CSoundImp::CSoundImp ()
    : m_info(), m_distSq(0.0f), m_handle(nullptr), m_buffer(nullptr), m_context(nullptr), m_source(nullptr),
      m_startTime(0), m_envelopeTime(0), m_meterTime(0), m_stream(nullptr), m_virtual(0), m_category(nullptr) {
    m_occlusion[0] = 0.0f;
    m_occlusion[1] = 1.0f;
    SndSourceEffectDefault(&m_effect);
}

CSoundImp::~CSoundImp () {
}

static void SoundDestroy (CSoundImp * sound) {
    CSndDevice * device = SndGetCurrentDevice();
    if (sound->m_handle) {
        sound->m_handle->m_sound = nullptr;
        sound->m_handle          = nullptr;
    }
    if ((sound->m_info.flags & SND_FLAG_STREAMING) && sound->m_buffer) {
        SndCacheStreamStopped(sound->m_source);
        ASSERT(s_streaming);
        --s_streaming;
    }
    if (sound->m_source) {
        SndCacheRemoveSound(sound->m_source, sound);
        sound->m_source = nullptr;
    }
    if (sound->m_buffer) {
        device->Release(sound->m_buffer);
        sound->m_buffer = nullptr;
    }
    if (sound->m_info.flags & SND_FLAG_COUNTED) {
        ASSERT_TEXT(sound->m_category && sound->m_category->numPlaying, "m_category->GetNumPlaying()");
        --sound->m_category->numPlaying;
        sound->m_info.flags &= ~SND_FLAG_COUNTED;
    }
    sound->m_context = HandleCloseSafe(sound->m_context);
    if (sound->m_stream) {
        SndDecodeTaskClose(sound->m_stream);
        sound->m_stream = nullptr;
    }
    sound->m_info.volumeEnv.m_keys.Free();
    sound->m_info.pitchEnv.m_keys.Free();
    sound->m_info.panEnv.m_keys.Free();
    LeaveQueue(sound);
    if (sound->m_schedule.IsLinked())
        s_schedule.PriQRemove(sound);
    sound->m_checkLink.Unlink();
    sound->m_envelopeLink.Unlink();
    sound->m_loopLink.Unlink();
    sound->m_environmentLink.Unlink();
    SndRoomEnvironmentRemove(sound);
}

void SndSoundFree (CSoundImp * sound) {
    ASSERT(sound);
    SoundDestroy(sound);
    sound->~CSoundImp();
    *(CSoundImp **)sound = s_poolFree;
    s_poolFree           = sound;
}

static CSoundImp * SoundAlloc () {
    void * memory;
    if (s_poolFree) {
        memory     = s_poolFree;
        s_poolFree = *(CSoundImp **)memory;
    } else {
        memory = MEM_ALLOC(sizeof(CSoundImp));
    }
    return new (memory) CSoundImp;
}

static void PoolRelease () {
    while (s_poolFree) {
        CSoundImp * next = *(CSoundImp **)s_poolFree;
        MemFree(s_poolFree);
        s_poolFree = next;
    }
}

CSoundImp * SndSoundCreate (CSndCacheImp * entry, CSoundHandle * handle, const SndPlayParams * params, u32 flags) {
    ASSERT(entry && params);
    CSoundImp * sound = SoundAlloc();
    sound->m_source   = entry;
    sound->m_info     = *params;
    sound->m_info.flags = flags;
    if (handle) {
        handle->m_sound = sound;
        sound->m_handle = handle;
    }
    SndCacheAddSound(entry, sound);

    SndPlayParams & info = sound->m_info;
    if (!(info.flags & SND_FLAG_CATEGORY)) {
        info.flags |= SND_FLAG_CATEGORY;
        info.category = SND_CATEGORY_DEFAULT_ID;
    }
    if (!(info.flags & SND_FLAG_VOLUME))
        info.volume = 0;
    if (info.flags & (SND_FLAG_FILTER | SND_ENVELOPE_FLAGS)) {
        s_envelopes.LinkTail(sound);
        if ((info.flags & SND_FLAG_PITCH_ENV) && info.pitchEnv.m_keys.Count())
            info.pitch = EnvelopeValue(info.pitchEnv, 0);
        if ((info.flags & SND_FLAG_PAN_ENV) && info.panEnv.m_keys.Count())
            info.pan = EnvelopeValue(info.panEnv, 0);
        if ((info.flags & SND_FLAG_VOLUME_ENV) && info.volumeEnv.m_keys.Count())
            info.volume = EnvelopeValue(info.volumeEnv, 0);
    }
    sound->m_category = SndCategoryFind(info.category);
    if (!(info.flags & SND_FLAG_TYPE_MASK))
        info.flags |= sound->m_category->soundType & SND_FLAG_TYPE_MASK;
    info.curVolume = SndSoundGetVolumeMb(&info);
    sound->m_priority.SetPriority((i32)SndGetPriorityClass(info.flags));
    JoinQueue(sound);
    return sound;
}

// A sound that takes a voice: level, position and the device's Play.
static void StartVoice (CSoundImp * sound) {
    sound->m_info.curVolume = SndSoundGetVolumeMb(&sound->m_info);
    if (sound->m_info.flags & SND_FLAG_3D)
        SndMarkPositionsDirty();
    SndGetCurrentDevice()->Play(sound->m_info, SndCacheGetFormat(sound->m_source), sound->m_buffer);
}

//============================================================================
// Operations
//============================================================================
void CSoundImp::DetachHandle () {
    if (m_handle)
        m_handle->m_sound = nullptr;
    m_handle = nullptr;
}

void CSoundImp::SetPosition (const float position[3]) {
    if (!(m_info.flags & SND_FLAG_MOVABLE))
        return;
    float dx = position[0] - m_info.position[0];
    float dy = position[1] - m_info.position[1];
    float dz = position[2] - m_info.position[2];
    if (dx * dx + dy * dy + dz * dz < SndGetQualityConfig().positionThreshold)
        return;
    m_info.position[0] = position[0];
    m_info.position[1] = position[1];
    m_info.position[2] = position[2];
    SndMarkPositionsDirty();
    if (m_buffer)
        SndGetCurrentDevice()->SetPosition(m_buffer, m_info.position);
}

void CSoundImp::SetVolume (float volume) {
    m_info.handleVolume = SndVolumeToMb(volume);
    UpdateLevel(this);
}

void CSoundImp::UpdateTypeVolume (unsigned type) {
    if ((m_info.flags & SND_FLAG_TYPE_MASK) == type)
        UpdateLevel(this);
}

bool CSoundImp::IsPlaying () {
    if (m_virtual || m_context)
        return true;
    if (m_buffer)
        return SndGetCurrentDevice()->IsPlaying(m_buffer);
    return false;
}

float CSoundImp::GetLevel () {
    return m_source ? SndCacheGetLevel(m_source) : 0.0f;
}

bool CSoundImp::StartStream () {
    if (!m_stream) {
        ASSERT_TEXT(!(m_info.flags & SND_FLAG_STREAMING), "!(m_info.flags & SND_FLAG_STREAMING)");
        m_stream = SndCacheCreateDecodeTask(m_source);
        m_info.flags |= SND_FLAG_STREAMING;
        return false;
    }
    SndDevBuffer buffer = nullptr;
    if (!SndCachePollStream(m_source, &m_stream, &buffer))
        return false;
    if (!buffer) {
        SndCacheMarkFailed(m_source);
        return true;
    }
    m_buffer = buffer;
    SndCacheCountStreamBytes(m_source);
    ++s_streaming;
    return true;
}

bool SndSoundPlay (CSoundImp * sound) {
    ASSERT_TEXT(sound->m_category, "m_category");
    u32 now        = SndGetNowMs();
    sound->m_startTime    = now;
    sound->m_envelopeTime = now;
    sound->m_meterTime    = now;

    if ((sound->m_info.flags & (SND_FLAG_3D | SND_FLAG_MOVABLE)) && SndCacheGetFormat(sound->m_source).channels > 1)
        sound->m_info.flags &= ~(SND_FLAG_3D | SND_FLAG_MOVABLE);

    if (sound->m_info.flags & SND_FLAG_3D) {
        if (sound->m_info.flags & SND_FLAG_LOOPING) {
            s_loops.LinkTail(sound);
            MakeVirtual(sound);
            return true;
        }
        if (!(sound->m_info.flags & SND_FLAG_STREAMING) && !SndIsAudible(&sound->m_info, nullptr))
            return false;
    }

    // The newcomer sits in the queue since its setup: the cap counts the others.
    unsigned others = s_queue.Count() - (sound->m_priority.IsLinked() ? 1 : 0);
    if (others >= SND_MAX_QUEUED) {
        CSoundImp * top = s_queue.Head();
        if (top == sound)
            return false;
        if (SndGetPriorityClass(top->m_info.flags) >= SndGetPriorityClass(sound->m_info.flags))
            return false;
        SndSoundFree(top);
    }

    if ((i64)sound->m_category->numPlaying >= (i64)sound->m_category->limit)
        return false;

    if (!(sound->m_info.flags & SND_FLAG_STREAMING)) {
        ASSERT_TEXT(!sound->m_buffer, "!m_buffer");
        sound->m_buffer = SndCacheCreateBuffer(sound->m_source);
        if (!sound->m_buffer)
            return false;
    }

    sound->m_info.flags |= SND_FLAG_COUNTED;
    ++sound->m_category->numPlaying;
    if (!(sound->m_info.flags & SND_FLAG_LOOPING))
        s_checkSnd.LinkTail(sound);
    StartVoice(sound);
    return true;
}

bool CSoundImp::AttachScript (HSndScriptCode code) {
    ASSERT_TEXT(!m_buffer, "!m_buffer");
    ASSERT_TEXT(!m_context, "!m_context");
    // Scripted sounds leave the priority queue and its cap: a script that
    // plays itself would multiply within one frame, so the schedule refuses
    // a script past its own cap as the queue refuses a sound.
    if (s_schedule.Count() >= SND_SCHEDULE_MAX)
        return false;
    m_context = SndScriptContextCreate(code, m_info.position, m_info.distance, m_info.flags);
    LeaveQueue(this);
    m_schedule.SetPriority((i32)SndGetNowMs());
    s_schedule.PriQInsert(this);
    return true;
}

//============================================================================
// Frame passes
//============================================================================
static bool IsAlive (CSoundImp * sound) {
    if (sound->m_info.flags & SND_FLAG_TIMED)
        return SndGetNowMs() - sound->m_startTime < sound->m_info.timeLimit;
    return sound->IsPlaying();
}

void SndCheckSounds () {
    while (CSoundImp * head = s_checkSnd.Head()) {
        if (IsAlive(head)) {
            s_checkSnd.Unlink(head);
            s_checkSnd.LinkTail(head);
            return;
        }
        SndSoundFree(head);
    }
}

void SndScriptSchedule () {
    u32 now = SndGetNowMs();
    while (CSoundImp * sound = s_schedule.Head()) {
        if (PriQBefore((i32)now, sound->m_schedule.GetPriority()))
            return;
        u32 delay = SndScriptRun(sound->m_context);
        if (SndScriptTakeEnvironment(sound->m_context))
            SndRoomEnvironmentAdd(sound);
        if (!delay) {
            SndSoundFree(sound);
            continue;
        }
        s_schedule.PriQSetPriority(sound, (i32)(now + delay));
    }
}

static int CompareCandidates (const void * a, const void * b) {
    const CSoundImp * x = *(const CSoundImp * const *)a;
    const CSoundImp * y = *(const CSoundImp * const *)b;
    if (x->m_info.category != y->m_info.category)
        return x->m_info.category < y->m_info.category ? -1 : 1;
    if (x->m_distSq != y->m_distSq)
        return x->m_distSq < y->m_distSq ? -1 : 1;
    return 0;
}

void SndAllocateVoices () {
    static TArray<CSoundImp *> candidates;
    candidates.SetCount(0);
    for (CSoundImp * sound = s_loops.Head(); sound; sound = s_loops.Next(sound)) {
        if (SndIsAudible(&sound->m_info, &sound->m_distSq))
            candidates.Add(sound);
        else if (!sound->m_context && !sound->m_virtual)
            MakeVirtual(sound);
    }
    if (candidates.Count() > 1)
        qsort(candidates.Data(), candidates.Count(), sizeof(CSoundImp *), CompareCandidates);
    u32 category = 0;
    i64 n        = 0;
    for (unsigned i = 0; i < candidates.Count(); ++i) {
        CSoundImp * sound = candidates[i];
        if (!i || sound->m_info.category != category) {
            category = sound->m_info.category;
            n        = 0;
        }
        if (n < sound->m_category->limit) {
            if (!sound->m_context && sound->m_virtual) {
                sound->m_virtual = 0;
                JoinQueue(sound);
                if (!sound->m_buffer) {
                    sound->m_buffer = SndCacheCreateBuffer(sound->m_source);
                    if (sound->m_buffer)
                        StartVoice(sound);
                }
            }
            ++n;
        } else if (!sound->m_context && !sound->m_virtual) {
            MakeVirtual(sound);
        }
    }
}

void SndUpdateEnvelopes () {
    u32 now = SndGetNowMs();
    for (CSoundImp * sound = s_envelopes.Head(), *next; sound; sound = next) {
        next = s_envelopes.Next(sound);
        if ((sound->m_info.flags & SND_FLAG_FILTER) && sound->IsPlaying()) {
            u32 ms = now - sound->m_meterTime;
            SndCacheMeterStep(sound->m_source, ms ? ms : 1);
            sound->m_meterTime = now;
        }
        if (sound->m_info.flags & SND_ENVELOPE_FLAGS)
            EnvelopeStep(sound);
    }
}

void SndUpdatePositions () {
    SndRoomFaderUpdate();
    CSndDevice * device = SndGetCurrentDevice();
    for (unsigned i = 0; i < s_queue.Count(); ++i) {
        CSoundImp * sound = s_queue.At(i);
        if (!sound->m_buffer)
            continue;
        // m_occlusion holds the next check time and the target.
        SndSourceEffectUpdate(sound->m_info.position, sound->m_category ? sound->m_category->effects : 0,
                              &sound->m_effect, &sound->m_occlusion[1], &sound->m_occlusion[0]);
        device->SetSourceEffect(sound->m_buffer, sound->m_effect);
    }
}

//============================================================================
// All sounds at once
//============================================================================
void SndSoundsUpdateVolume () {
    for (unsigned i = 0; i < s_queue.Count(); ++i)
        UpdateLevel(s_queue.At(i));
}

void SndSoundsFadeOut (u32 fadeMs) {
    for (unsigned i = 0; i < s_queue.Count(); ++i) {
        CSoundImp * sound = s_queue.At(i);
        if (sound->m_buffer && !sound->m_virtual)
            SndDecodeFadeOut(sound->m_buffer, sound->m_info.curVolume, fadeMs);
    }
}

static void DestroyAll (bool scripts) {
    if (scripts)
        while (CSoundImp * sound = s_schedule.Head())
            SndSoundFree(sound);
    while (CSoundImp * sound = s_queue.Head())
        SndSoundFree(sound);
    while (CSoundImp * sound = s_loops.Head())
        SndSoundFree(sound);
}

void SndSoundsRelease () {
    DestroyAll(true);
    PoolRelease();
}

void SndSoundsReset () {
    for (unsigned i = 0; i < s_schedule.Count(); ++i)
        SndScriptReset(s_schedule.At(i)->m_context);
    DestroyAll(false);
}

unsigned SndSoundsActiveCount () {
    unsigned queued = s_queue.Count();
    return queued > s_streaming ? queued - s_streaming : 0;
}

unsigned SndSoundsStreamingCount () {
    return s_streaming;
}

unsigned SndSoundsScheduledCount () {
    return s_schedule.Count();
}

bool SndSoundsCheckListEmpty () {
    return !s_checkSnd.Head();
}

i32 SndEnvelopeStepMb (SndEnvelope<i32> & env, u32 dt) {
    return EnvelopeValue(env, dt);
}
