// SndPlay: the play calls and what a sound's handle does: every request goes to the sound cache.
#include "Engine/Sound/Snd.h"
#include "Engine/Sound/SndForTest.h"
#include "Engine/Sound/SndInt.h"
#include "Engine/Sound/SndScriptInt.h"

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"

// The flags only the engine sets, and those a plain play may not pass.
#define SND_NOT_ALLOWED_2D 0xF0001F80u
#define SND_NOT_ALLOWED_3D 0xF0000380u

// LEAST STAND-IN: while a test records, the calls are recorded and nothing
// plays; a recording device of the test tree replaces this.
static TArray<SndCallForTest> s_calls;
static TArray<CSoundHandle *> s_recorded;
static u32                    s_serials;
static bool                   s_record;
static TArray<wchar_t *>      s_failing;

// What a recorded script child was played with, and the level it reports.
struct RecordedChild {
    u32             serial;
    float           level;
    SndPlayParams * params;
};
static TArray<RecordedChild> s_children;

static void Record (u32 kind, u32 sound, u32 value) {
    if (!s_record)
        return;
    SndCallForTest call = {};
    call.kind           = kind;
    call.sound          = sound;
    call.value          = value;
    s_calls.Add(call);
}

CSoundHandle::~CSoundHandle () {
    if (m_serial) {
        for (unsigned i = 0; i < s_children.Count(); ++i)
            if (s_children[i].serial == m_serial) {
                delete s_children[i].params;
                s_children.DeleteUnordered(i);
                break;
            }
        for (unsigned i = 0; i < s_recorded.Count(); ++i)
            if (s_recorded[i] == this) {
                s_recorded.DeleteUnordered(i);
                break;
            }
        Record(SND_CALL_CLOSE, m_serial, 0);
    }
    if (!m_sound)
        return;
    CSoundImp * sound = m_sound;
    sound->DetachHandle();
    if ((sound->m_info.flags & SND_FLAG_LOOPING) || sound->m_context)
        SndSoundFree(sound);
}

static CSoundHandle * FromHandle (HSound handle) {
    CSoundHandle * object = static_cast<CSoundHandle *>(HandleGetObject(handle, SND_SOUND_KEY));
    ASSERT_TEXT(object, "handle");
    return object;
}

// The sound behind a handle, or null once it has ended.
static CSoundImp * SoundOf (HSound handle) {
    return FromHandle(handle)->m_sound;
}

static HSound RecordPlay (u32 kind, const wchar_t * path, u32 flags, const Vec3 * position, float distance) {
    for (const wchar_t * name : s_failing)
        if (!StrCmpI(name, path))
            return nullptr;
    CSoundHandle * object = new CSoundHandle;
    object->m_serial      = ++s_serials;
    s_recorded.Add(object);
    SndCallForTest call = {};
    call.kind           = kind;
    call.sound          = object->m_serial;
    StrCopy(call.path, path, SND_PATH_CHARS_FOR_TEST);
    call.flags = flags;
    if (position)
        call.position = *position;
    call.distance = distance;
    s_calls.Add(call);
    return HandleCreate(object, "HSound", SND_SOUND_KEY, nullptr, nullptr);
}

// The routine behind both play calls and the scripts' child sounds.
static HSound PlaySound (const wchar_t * path, SndPlayParams * params) {
    ASSERT_TEXT(path, "filename");
    HSound         handle = nullptr;
    CSoundHandle * object = nullptr;
    if (params->flags & SND_FLAG_NO_HANDLE) {
        ASSERT_TEXT(!(params->flags & SND_FLAG_LOOPING), "(info.flags & SND_FLAG_LOOPING) == 0");
        params->flags |= SND_FLAG_DETACHED;
    } else {
        object = new CSoundHandle;
        handle = HandleCreate(object, "HSound", SND_SOUND_KEY, nullptr, nullptr);
    }
    if (SndIsOff())
        return handle;
    if ((params->flags & SND_FLAG_DISTANCE) && params->distance == 0.0f)
        params->flags &= ~SND_FLAG_DISTANCE;
    if ((params->flags & SND_FLAG_PAN) && (params->flags & SND_FLAG_3D))
        params->flags &= ~SND_FLAG_3D;
    SndCacheRequest(path, object, params->flags, params);
    return handle;
}

HSound SndPlayScriptChild (const wchar_t * path, const SndPlayParams & params) {
    ASSERT(path);
    if (s_record) {
        HSound handle = RecordPlay(SND_CALL_CHILD, path, params.flags, nullptr, params.distance);
        if (handle)
            s_children.Add({ FromHandle(handle)->m_serial, 0.0f, new SndPlayParams(params) });
        return handle;
    }
    SndPlayParams copy = params;
    return PlaySound(path, &copy);
}

HSound SndPlay (const wchar_t * path, u32 flags) {
    ASSERT(path);
    if (s_record)
        return RecordPlay(SND_CALL_PLAY_2D, path, flags, nullptr, 0.0f);
    SndPlayParams params = {};
    params.flags         = flags & ~SND_NOT_ALLOWED_2D;
    params.pitch         = 1.0f;
    return PlaySound(path, &params);
}

HSound SndPlay3d (const wchar_t * path, u32 flags, const Vec3 & position, float distance) {
    ASSERT(path);
    if (s_record)
        return RecordPlay(SND_CALL_PLAY, path, flags, &position, distance);
    SndPlayParams params = {};
    params.flags         = (flags & ~SND_NOT_ALLOWED_3D) | SND_FLAG_3D | SND_FLAG_DISTANCE;
    params.pitch         = 1.0f;
    params.position[0]   = position.x;
    params.position[1]   = position.y;
    params.position[2]   = position.z;
    params.distance      = distance;
    return PlaySound(path, &params);
}

//============================================================================
// Handle calls
//============================================================================
void SndStart (HSound handle) {
    if (CSoundImp * sound = SoundOf(handle))
        sound->DetachHandle();
}

bool SndIsPlaying (HSound handle) {
    CSoundHandle * object = FromHandle(handle);
    if (object->m_serial)
        return !object->m_ended;
    return object->m_sound != nullptr;
}

float SndGetLevel (HSound handle) {
    if (const u32 serial = FromHandle(handle)->m_serial) {
        for (const RecordedChild & c : s_children)
            if (c.serial == serial)
                return c.level;
        return 0.0f;
    }
    CSoundImp * sound = SoundOf(handle);
    return sound ? sound->GetLevel() : 0.0f;
}

int SndSetPosition (HSound handle, const Vec3 & position) {
    CSoundHandle * object = FromHandle(handle);
    if (object->m_serial) {
        if (s_record) {
            SndCallForTest call = {};
            call.kind           = SND_CALL_POSITION;
            call.sound          = object->m_serial;
            call.position       = position;
            s_calls.Add(call);
        }
        return !object->m_ended;
    }
    if (!object->m_sound)
        return 0;
    float p[3] = { position.x, position.y, position.z };
    object->m_sound->SetPosition(p);
    return 1;
}

void SndScriptSetVariable (HSound handle, u32 key, u32 value) {
    CSoundHandle * object = FromHandle(handle);
    if (object->m_serial && s_record) {
        SndCallForTest call = {};
        call.kind           = SND_CALL_VARIABLE;
        call.sound          = object->m_serial;
        call.key            = key;
        call.value          = value;
        s_calls.Add(call);
    }
    // Variables reach a script's context once scripts run.
}

void SndStop (HSound handle, unsigned fadeMs) {
    CSoundHandle * object = FromHandle(handle);
    if (object->m_serial) {
        object->m_ended = true;
        Record(SND_CALL_STOP, object->m_serial, fadeMs);
        return;
    }
    CSoundImp * sound = object->m_sound;
    if (!sound)
        return;
    if (fadeMs && sound->m_buffer)
        SndDecodeFadeOut(sound->m_buffer, sound->m_info.curVolume, fadeMs);
    SndSoundFree(sound);
}

void SndSetHandleVolume (HSound handle, float volume) {
    CSoundHandle * object = FromHandle(handle);
    if (object->m_serial) {
        if (s_record) {
            SndCallForTest call = {};
            call.kind           = SND_CALL_VOLUME;
            call.sound          = object->m_serial;
            call.volume         = volume;
            s_calls.Add(call);
        }
        return;
    }
    if (object->m_sound)
        object->m_sound->SetVolume(volume < 0.0f ? 0.0f : volume > 1.0f ? 1.0f : volume);
}

void SndStopAll (unsigned fadeMs) {
    for (CSoundHandle * object : s_recorded)
        object->m_ended = true;
    Record(SND_CALL_STOP_ALL, 0, fadeMs);
    SndSoundsFadeOut(fadeMs);
    // The current piece fades out with its own fade before every piece goes.
    SndMusicStopCurrent();
    SndSoundsRelease();
    SndMusicStopAll();
}

void SndPlayRecordListener (const Vec3 & position, const Vec3 & forward) {
    if (s_record) {
        SndCallForTest call = {};
        call.kind           = SND_CALL_LISTENER;
        call.position       = position;
        call.forward        = forward;
        s_calls.Add(call);
    }
}

void SndPlayRecordUpdate () {
    Record(SND_CALL_UPDATE, 0, 0);
}

//============================================================================
// Test seam
//============================================================================
void SndRecordForTest (bool record) {
    s_record = record;
    s_calls.SetCountExact(0);
}

const TArray<SndCallForTest> & SndGetCallsForTest () {
    return s_calls;
}

void SndClearCallsForTest () {
    s_calls.SetCount(0);
}

bool SndEndForTest (u32 sound) {
    for (CSoundHandle * object : s_recorded)
        if (object->m_serial == sound) {
            object->m_ended = true;
            return true;
        }
    return false;
}

unsigned SndGetLiveCountForTest () {
    return s_recorded.Count();
}

void SndFailForTest (const wchar_t * path) {
    ASSERT(path);
    s_failing.Add(StrDup(path));
}

void SndClearFailuresForTest () {
    for (wchar_t * name : s_failing)
        MemFree(name);
    s_failing.Free();
}

bool SndHasVoiceForTest (HSound handle) {
    CSoundImp * sound = SoundOf(handle);
    return sound && sound->m_buffer && !sound->m_virtual;
}

const SndPlayParams * SndGetChildParamsForTest (u32 sound) {
    for (const RecordedChild & c : s_children)
        if (c.serial == sound)
            return c.params;
    return nullptr;
}

void SndSetLevelForTest (u32 sound, float level) {
    for (RecordedChild & c : s_children)
        if (c.serial == sound)
            c.level = level;
}

void SndMusicRecordForTest (u32 kind, const wchar_t * path, u32 flags, u32 key, u32 value) {
    if (!s_record)
        return;
    SndCallForTest call = {};
    call.kind           = kind;
    StrCopy(call.path, path, SND_PATH_CHARS_FOR_TEST);
    call.flags = flags;
    call.key   = key;
    call.value = value;
    s_calls.Add(call);
}
