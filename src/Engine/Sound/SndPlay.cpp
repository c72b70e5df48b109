// SndPlay: sounds as handles that record what was asked of them, and the sounds' and cache's frame passes.
// LEAST STAND-IN: nothing plays; the sounds and categories, the sound cache and the scripts replace this file.
#include "Engine/Sound/Snd.h"
#include "Engine/Sound/SndForTest.h"
#include "Engine/Sound/SndInt.h"
#include "Engine/Sound/SndScriptInt.h"

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"

namespace {

class CSndSound : public CRefObj {
public:
    explicit CSndSound (u32 serial) : m_serial(serial), m_ended(false), m_level(0.0f), m_params(nullptr) {}
    ~CSndSound () override;
    u32             m_serial;
    bool            m_ended;
    float           m_level;
    SndPlayParams * m_params;     // a script's child: what it was played with
};

} // namespace

static TArray<SndCallForTest> s_calls;
static TArray<CSndSound *>    s_live;
static u32                    s_serials;
static bool                   s_record;
static TArray<wchar_t *>      s_failing;

CSndSound::~CSndSound () {
    delete m_params;
    for (unsigned i = 0; i < s_live.Count(); ++i)
        if (s_live[i] == this) {
            s_live.DeleteUnordered(i);
            break;
        }
    if (s_record) {
        SndCallForTest call = {};
        call.kind           = SND_CALL_CLOSE;
        call.sound          = m_serial;
        s_calls.Add(call);
    }
}

static CSndSound * FromHandle (HSound sound) {
    CSndSound * object = static_cast<CSndSound *>(HandleGetObject(sound, SND_SOUND_KEY));
    ASSERT_TEXT(object, "sound");
    return object;
}

// A new live sound, its start recorded with the path and flags; the caller
// adds what else the record of its kind carries.
static HSound StartSound (u32 kind, const wchar_t * path, u32 flags, const Vec3 * position, float distance) {
    ASSERT(path);
    CSndSound * object = new CSndSound(++s_serials);
    s_live.Add(object);
    if (s_record) {
        SndCallForTest call = {};
        call.kind           = kind;
        call.sound          = object->m_serial;
        StrCopy(call.path, path, SND_PATH_CHARS_FOR_TEST);
        call.flags = flags;
        if (position)
            call.position = *position;
        call.distance = distance;
        s_calls.Add(call);
    }
    return HandleCreate(object, "HSound", SND_SOUND_KEY, nullptr, nullptr);
}

HSound SndPlay3d (const wchar_t * path, u32 flags, const Vec3 & position, float distance) {
    return StartSound(SND_CALL_PLAY, path, flags, &position, distance);
}

int SndSetPosition (HSound sound, const Vec3 & position) {
    CSndSound * object = FromHandle(sound);
    if (s_record) {
        SndCallForTest call = {};
        call.kind           = SND_CALL_POSITION;
        call.sound          = object->m_serial;
        call.position       = position;
        s_calls.Add(call);
    }
    return !object->m_ended;
}

void SndScriptSetVariable (HSound sound, u32 key, u32 value) {
    CSndSound * object = FromHandle(sound);
    if (s_record) {
        SndCallForTest call = {};
        call.kind           = SND_CALL_VARIABLE;
        call.sound          = object->m_serial;
        call.key            = key;
        call.value          = value;
        s_calls.Add(call);
    }
}

HSound SndPlayScriptChild (const wchar_t * path, const SndPlayParams & params) {
    ASSERT(path);
    for (const wchar_t * name : s_failing)
        if (!StrCmpI(name, path))
            return nullptr;
    HSound      sound  = StartSound(SND_CALL_CHILD, path, params.flags, nullptr, params.distance);
    CSndSound * object = FromHandle(sound);
    object->m_params   = new SndPlayParams(params);
    return sound;
}

bool SndIsPlaying (HSound sound) {
    return !FromHandle(sound)->m_ended;
}

float SndGetLevel (HSound sound) {
    return FromHandle(sound)->m_level;
}

//============================================================================
// Sounds of the map
//============================================================================
static void RecordCall (u32 kind, u32 sound, u32 value) {
    if (!s_record)
        return;
    SndCallForTest call = {};
    call.kind           = kind;
    call.sound          = sound;
    call.value          = value;
    s_calls.Add(call);
}

HSound SndPlay (const wchar_t * path, u32 flags) {
    ASSERT(path);
    for (const wchar_t * name : s_failing)
        if (!StrCmpI(name, path))
            return nullptr;
    return StartSound(SND_CALL_PLAY_2D, path, flags, nullptr, 0.0f);
}

void SndStop (HSound sound, unsigned fadeMs) {
    CSndSound * object = FromHandle(sound);
    object->m_ended    = true;
    RecordCall(SND_CALL_STOP, object->m_serial, fadeMs);
}

void SndSetHandleVolume (HSound sound, float volume) {
    CSndSound * object = FromHandle(sound);
    if (s_record) {
        SndCallForTest call = {};
        call.kind           = SND_CALL_VOLUME;
        call.sound          = object->m_serial;
        call.volume         = volume;
        s_calls.Add(call);
    }
}

void SndStopAll (unsigned fadeMs) {
    for (CSndSound * object : s_live)
        object->m_ended = true;
    RecordCall(SND_CALL_STOP_ALL, 0, fadeMs);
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
    RecordCall(SND_CALL_UPDATE, 0, 0);
}

//============================================================================
// The sounds' and the cache's passes: nothing is queued, cached or decoded
//============================================================================
void SndCheckSounds () {
}
void SndAllocateVoices () {
}
void SndUpdateEnvelopes () {
}
void SndUpdatePositions () {
    SndRoomFaderUpdate();
}
void SndSoundsUpdateVolume () {
}
void SndSoundsRelease () {
}
void SndSoundsReset () {
}
unsigned SndSoundsActiveCount () {
    return 0;
}
unsigned SndSoundsStreamingCount () {
    return 0;
}
void SndCacheUpdatePending () {
}
void SndCacheTrim () {
}
void SndCacheUpdateTypeVolume (unsigned) {
}
void SndCacheDropBuffers () {
}
void SndCacheShutdown () {
}
unsigned SndCacheDecodesRunning () {
    return 0;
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
    for (CSndSound * object : s_live)
        if (object->m_serial == sound) {
            object->m_ended = true;
            return true;
        }
    return false;
}

unsigned SndGetLiveCountForTest () {
    return s_live.Count();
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

const SndPlayParams * SndGetChildParamsForTest (u32 sound) {
    for (CSndSound * object : s_live)
        if (object->m_serial == sound)
            return object->m_params;
    return nullptr;
}

void SndSetLevelForTest (u32 sound, float level) {
    for (CSndSound * object : s_live)
        if (object->m_serial == sound)
            object->m_level = level;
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
