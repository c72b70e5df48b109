// SndPlay: the play calls and what a sound's handle does: every request goes to the sound cache.
#include "Engine/Sound/Snd.h"
#include "Engine/Sound/SndForTest.h"
#include "Engine/Sound/SndInt.h"
#include "Engine/Sound/SndScriptInt.h"

#include "Base/Rtl/Assert.h"

// The flags only the engine sets, and those a plain play may not pass.
#define SND_NOT_ALLOWED_2D 0xF0001F80u
#define SND_NOT_ALLOWED_3D 0xF0000380u

// Live handles, for the tests' check that every owner closed its sounds.
static unsigned s_handleCount;

CSoundHandle::CSoundHandle () : m_sound(nullptr) {
    ++s_handleCount;
}

CSoundHandle::~CSoundHandle () {
    --s_handleCount;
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
    SndPlayParams copy = params;
    return PlaySound(path, &copy);
}

HSound SndPlay (const wchar_t * path, u32 flags) {
    ASSERT(path);
    SndPlayParams params = {};
    params.flags         = flags & ~SND_NOT_ALLOWED_2D;
    params.pitch         = 1.0f;
    return PlaySound(path, &params);
}

HSound SndPlay3d (const wchar_t * path, u32 flags, const Vec3 & position, float distance) {
    ASSERT(path);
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
    return SoundOf(handle) != nullptr;
}

float SndGetLevel (HSound handle) {
    CSoundImp * sound = SoundOf(handle);
    return sound ? sound->GetLevel() : 0.0f;
}

int SndSetPosition (HSound handle, const Vec3 & position) {
    CSoundHandle * object = FromHandle(handle);
    if (!object->m_sound)
        return 0;
    float p[3] = { position.x, position.y, position.z };
    object->m_sound->SetPosition(p);
    return 1;
}

void SndScriptSetVariable (HSound handle, u32 key, u32 value) {
    CSoundImp * sound = SoundOf(handle);
    if (sound && sound->m_context)
        SndScriptSetVar(sound->m_context, key, (i32)value);
}

void SndStop (HSound handle, unsigned fadeMs) {
    CSoundImp * sound = SoundOf(handle);
    if (!sound)
        return;
    if (fadeMs && sound->m_buffer)
        SndDecodeFadeOut(sound->m_buffer, sound->m_info.curVolume, fadeMs);
    SndSoundFree(sound);
}

void SndSetHandleVolume (HSound handle, float volume) {
    if (CSoundImp * sound = SoundOf(handle))
        sound->SetVolume(volume < 0.0f ? 0.0f : volume > 1.0f ? 1.0f : volume);
}

void SndStopAll (unsigned fadeMs) {
    SndSoundsFadeOut(fadeMs);
    // The current piece fades out with its own fade before every piece goes.
    SndMusicStopCurrent();
    SndSoundsRelease();
    SndMusicStopAll();
}

//============================================================================
// Test seam
//============================================================================
unsigned SndGetHandleCountForTest () {
    return s_handleCount;
}

bool SndHasVoiceForTest (HSound handle) {
    CSoundImp * sound = SoundOf(handle);
    return sound && sound->m_buffer && !sound->m_virtual;
}

bool SndIsVoicePlayingForTest (HSound handle) {
    CSoundImp * sound = SoundOf(handle);
    return sound && sound->m_buffer && !sound->m_virtual && SndGetCurrentDevice()->IsPlaying(sound->m_buffer);
}
