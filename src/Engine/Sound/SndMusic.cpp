// SndMusic: music streams: one piece at a time, cross-faded into the next, from a file or the outside music library.
#include "Engine/Sound/SndDecodeInt.h"
#include "Engine/Sound/SndForTest.h"
#include "Engine/Sound/SndScriptInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/File.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"
#include "Base/Services/Riff.h"

#define MUSIC_FADE_MS           1000u
#define MUSIC_FADE_MAX_MS       3500u
#define MUSIC_STEP_MS           50u
#define MUSIC_LIB_WORDS         6
#define MUSIC_NAME_CHARS        260
// A current piece with this flag is not interrupted: a new request waits for its end.
#define MUSIC_FLAG_KEEP         0x8000u

enum EMusicState {
    MUSIC_OPENING,
    MUSIC_WAITING,
    MUSIC_PLAYING,
    MUSIC_STOPPING,
    MUSIC_FINISHED,
};

class CMusicRef;

struct CMusic {
    TLink         m_link;
    CMusicRef *   m_handleRec;
    HDecodeTask   m_decodeTask;
    SndPlayParams m_info;
    SndDevBuffer  m_buffer;
    u32           m_state;
    HFile         m_file;
    SndWaveFormat m_format;
    const void *  m_data;
    u32           m_dataSize;
    u32           m_lastStep;
    u32           m_fadeMs;
    wchar_t       m_name[MUSIC_NAME_CHARS];
};

// The object behind an HMusic: the piece, or null once it is gone.
class CMusicRef : public CRefObj {
public:
    ~CMusicRef () override;
    CMusic * m_music = nullptr;
};

static TList<CMusic> s_music(SndMemberOffset(&CMusic::m_link));
static i32           s_libSelection[MUSIC_LIB_WORDS] = { 1, 0, 0, 0, 0, 0 };

// The device that made the pieces' buffers: the decode tasks'.
static CSndDevice * Device () {
    return SndDecodeDevice();
}

static CMusic * Current () {
    return s_music.Head();
}

static void SendVolume (CMusic * music) {
    music->m_info.curVolume = SndSoundGetVolumeMb(&music->m_info);
    if (music->m_buffer)
        Device()->SetVolume(music->m_buffer, music->m_info.curVolume);
}

//============================================================================
// Life of a piece
//============================================================================
static void OnTaskEnded (void * param) {
    CMusic * music = (CMusic *)param;
    if (music == Current() && music->m_state == MUSIC_STOPPING)
        music->m_state = MUSIC_FINISHED;
}

static void SndMusicStop (CMusic * music) {
    if (music->m_state == MUSIC_STOPPING || music->m_state == MUSIC_FINISHED)
        return;
    if (music->m_buffer) {
        if (Device()->IsPlaying(music->m_buffer))
            SndDecodeFadeOut(music->m_buffer, music->m_info.curVolume, music->m_fadeMs);
        Device()->Release(music->m_buffer);
        music->m_buffer = nullptr;
    }
    if (music->m_decodeTask) {
        music->m_state = MUSIC_STOPPING;
        SndDecodeTaskSetCallback(music->m_decodeTask, OnTaskEnded, music);
    }
    else {
        music->m_state = MUSIC_FINISHED;
    }
}

static void Destroy (CMusic * music) {
    if (music->m_handleRec) {
        music->m_handleRec->m_music = nullptr;
        music->m_handleRec          = nullptr;
    }
    if (music->m_data) {
        FileReadRelease(music->m_file, music->m_data);
        music->m_data = nullptr;
    }
    if (music->m_decodeTask) {
        SndDecodeTaskSetCallback(music->m_decodeTask, nullptr, nullptr);
        SndDecodeTaskClose(music->m_decodeTask);
        music->m_decodeTask = nullptr;
    }
    music->m_file = HandleCloseSafe(music->m_file);
    if (music->m_buffer) {
        Device()->Release(music->m_buffer);
        music->m_buffer = nullptr;
    }
    music->m_info.volumeEnv.m_keys.Free();
    music->m_info.pitchEnv.m_keys.Free();
    music->m_info.panEnv.m_keys.Free();
    music->m_link.Unlink();
    delete music;
}

CMusicRef::~CMusicRef () {
    if (CMusic * music = m_music) {
        music->m_handleRec = nullptr;
        m_music            = nullptr;
        SndMusicStop(music);
    }
}

static CMusic * MusicOf (HMusic handle) {
    CMusicRef * ref = static_cast<CMusicRef *>(HandleGetObject(handle, SND_MUSIC_KEY));
    return ref ? ref->m_music : nullptr;
}

//============================================================================
// Stepping
//============================================================================
static int StepOpening (CMusic * music) {
    if (!(music->m_info.flags & SND_FLAG_SCRIPT_MUSIC)) {
        if (void * context = SndMusicLibStart(s_libSelection)) {
            music->m_decodeTask = SndDecodeTaskCreateLibStream(context);
            music->m_info.volume = SndMusicLibGetVolume(context);
            music->m_state       = MUSIC_WAITING;
            return 1;
        }
    }
    unsigned error = 0;
    music->m_file  = FileOpen(music->m_name, FILE_OPEN_READ, &error);
    if (!music->m_file) {
        char name[MUSIC_NAME_CHARS];
        SndDisplayName(music->m_name, name, sizeof(name));
        LogPrint(LOG_ERROR, "Music '%s' failed to open (%d)", name, (int)error);
        return 0;
    }
    music->m_state = MUSIC_WAITING;
    return 1;
}

static int StepWaiting (CMusic * music) {
    if (music->m_decodeTask) {
        SndDevBuffer buffer = nullptr;
        u32          bytes  = 0;
        if (!SndDecodeTaskGetResult(&music->m_decodeTask, &buffer, &bytes, &music->m_format))
            return 1;
        if (!buffer)
            return 0;
        music->m_buffer = buffer;
        music->m_info.curVolume = SndSoundGetVolumeMb(&music->m_info);
        Device()->Play(music->m_info, music->m_format, buffer);
        music->m_lastStep = SndGetNowMs();
        music->m_state    = MUSIC_PLAYING;
        return 1;
    }
    if (!FileGetSize(music->m_file))
        return 1;
    unsigned     bytes = 0;
    const void * data  = FileRead(music->m_file, &bytes);
    music->m_data      = data;
    music->m_dataSize  = bytes;
    if (!data || !bytes || RiffIsValid(data, bytes) == SND_SCRIPT_RIFF_TYPE)
        return 0;
    music->m_decodeTask = SndDecodeTaskCreate(music->m_file, data, bytes, music->m_info.flags & SND_FLAG_STREAMING,
                                              nullptr);
    ASSERT_TEXT(music->m_decodeTask, "m_decodeTask");
    return 1;
}

static void StepEnvelope (CMusic * music, u32 dt) {
    SndPlayParams & info = music->m_info;
    if (!(info.flags & SND_FLAG_VOLUME_ENV))
        return;
    ASSERT_TEXT(info.volumeEnv.m_keys.Count(), "m_keys.Count()");
    i32 value = SndEnvelopeStepMb(info.volumeEnv, dt);
    if (value != info.volume) {
        info.volume = value;
        SendVolume(music);
    }
    if (info.volumeEnv.m_index + 1 >= info.volumeEnv.m_keys.Count())
        info.flags &= ~SND_FLAG_VOLUME_ENV;
}

static int StepPlaying (CMusic * music) {
    if (!music->m_buffer)
        return 1;
    u32 now = SndGetNowMs();
    u32 dt  = now - music->m_lastStep;
    if (dt >= MUSIC_STEP_MS) {
        music->m_lastStep = now;
        StepEnvelope(music, dt);
        if (!Device()->IsPlaying(music->m_buffer))
            SndMusicStop(music);
    }
    return 1;
}

static int SndMusicStep (CMusic * music) {
    switch (music->m_state) {
    case MUSIC_OPENING: return StepOpening(music);
    case MUSIC_WAITING: return StepWaiting(music);
    case MUSIC_PLAYING: return StepPlaying(music);
    case MUSIC_STOPPING: return 1;
    case MUSIC_FINISHED: return 0;
    default: ASSERT_TEXT(false, "No valid case for switch variable 'm_state'"); return 0;
    }
}

void SndMusicUpdate () {
    // The current piece plays on (or fades) while the requests wait behind it.
    if (CMusic * current = Current()) {
        if (SndMusicStep(current))
            return;
        Destroy(current);
    }
    CMusic * last = s_music.Tail();
    if (!last)
        return;
    // Only the most recent request survives; it becomes the current piece.
    last->m_link.Unlink();
    while (CMusic * other = s_music.Head())
        Destroy(other);
    s_music.LinkTail(last);
}

//============================================================================
// The engine's and the scripts' calls
//============================================================================
HMusic SndMusicPlay (const wchar_t * path, const SndPlayParams & params) {
    ASSERT_TEXT(!(params.flags & SND_FLAG_NO_HANDLE), "!(info.flags & SND_FLAG_NO_HANDLE)");
    SndMusicRecordForTest(SND_CALL_MUSIC, path, params.flags, 0, 0);
    CMusicRef * ref    = new CMusicRef;
    HMusic      handle = HandleCreate(ref, "HMusic", SND_MUSIC_KEY, nullptr, nullptr);
    if (SndIsOff())
        return handle;
    CMusic * music       = new CMusic();
    music->m_handleRec   = ref;
    ref->m_music         = music;
    music->m_info        = params;
    music->m_info.flags |= SND_FLAG_STREAMING | SND_FLAG_CATEGORY;
    music->m_info.category = SndCategoryMusicId();
    StrCopy(music->m_name, path ? path : L"", MUSIC_NAME_CHARS);
    music->m_fadeMs = MUSIC_FADE_MS;
    music->m_state  = MUSIC_OPENING;
    CMusic * current = Current();
    s_music.LinkTail(music);
    if (current && !(current->m_info.flags & MUSIC_FLAG_KEEP))
        SndMusicStop(current);
    return handle;
}

void SndMusicSetVolume (HMusic handle, float volume) {
    ASSERT_TEXT(handle, "handle");
    CMusic * music = MusicOf(handle);
    if (!music)
        return;
    music->m_info.handleVolume = SndVolumeToMb(volume < 0.0f ? 0.0f : volume > 1.0f ? 1.0f : volume);
    SendVolume(music);
}

void SndMusicUpdateVolume (unsigned type) {
    if (type != SND_TYPE_MUSIC)
        return;
    if (CMusic * music = Current())
        SendVolume(music);
}

void SndMusicAppActive () {
    SndMusicUpdateVolume(SND_TYPE_MUSIC);
}

bool SndMusicIsActive (HMusic handle) {
    return MusicOf(handle) != nullptr;
}

void SndMusicFadeOutAll (u32 fadeMs) {
    if (fadeMs > MUSIC_FADE_MAX_MS)
        fadeMs = MUSIC_FADE_MAX_MS;
    CMusic * current = Current();
    while (CMusic * queued = s_music.Tail()) {
        if (queued == current)
            break;
        Destroy(queued);
    }
    if (current) {
        current->m_fadeMs = fadeMs;
        SndMusicStop(current);
    }
}

void SndMusicStopCurrent () {
    CMusic * current = Current();
    while (CMusic * queued = s_music.Tail()) {
        if (queued == current)
            break;
        Destroy(queued);
    }
    if (current)
        SndMusicStop(current);
}

void SndMusicStopAll () {
    while (CMusic * music = s_music.Head())
        Destroy(music);
}

i32 SndMusicGetTheme () {
    return SndGetVariable(SND_VAR_MUSIC_THEME);
}

void SndMusicSetLibValues (i32 a, i32 b, i32 c) {
    SndMusicRecordForTest(SND_CALL_MUSIC_LIB, L"", (u32)c, (u32)a, (u32)b);
    s_libSelection[3] = a;
    s_libSelection[4] = b;
    s_libSelection[5] = c;
}

void SndMusicNoteVariable (u32 key, i32 value) {
    if (key == SND_VAR_MUSIC_STATE)
        s_libSelection[1] = value;
    else if (key == SND_VAR_MUSIC_VARIABLE)
        s_libSelection[2] = value;
}

//============================================================================
// TEST SEAM ONLY
//============================================================================
const i32 * SndMusicGetLibSelectionForTest () {
    return s_libSelection;
}

unsigned SndMusicCountForTest () {
    unsigned n = 0;
    for (CMusic * m = s_music.Head(); m; m = s_music.Next(m))
        ++n;
    return n;
}

int SndMusicStateForTest (HMusic handle) {
    CMusic * music = MusicOf(handle);
    return music ? (int)music->m_state : -1;
}

bool SndMusicIsCurrentForTest (HMusic handle) {
    CMusic * music = MusicOf(handle);
    return music && music == Current();
}

u32 SndMusicGetFadeForTest (HMusic handle) {
    CMusic * music = MusicOf(handle);
    return music ? music->m_fadeMs : 0;
}

void * SndMusicGetBufferForTest (HMusic handle) {
    CMusic * music = MusicOf(handle);
    return music ? music->m_buffer : nullptr;
}
