// SndDevKit: the device over the sound kit, a library that mixes in software and reaches the system's audio
// through outputs of its own; every kit call is made under one lock, since the decode thread uses it too.
#include "Engine/Sound/SndDevice.h"
#include "Engine/Sound/SndForTest.h"
#include "Engine/Sound/SndInt.h"
#include "Engine/Sound/SndKit.h"

#include "Base/Os/Win32/ErrDump/ErrDump.h"
#include "Base/Os/Win32/OsLock.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"

#include <math.h>
#include <stdio.h>
#include <windows.h>

// Eight seconds of 44.1 kHz 16-bit stereo: the content of a new stream.
#define KIT_STAGING_BYTES 1411200u
#define KIT_CHANNELS      128
#define KIT_DSP_SAMPLES   1024

namespace {

struct KitApi {
#define SND_KIT_MEMBER(name, args) SndKit##name##Fn name;
    SND_KIT_ENTRIES(SND_KIT_MEMBER)
#undef SND_KIT_MEMBER
};

// The kit sound that duplicates share.
struct KitHolder {
    i32           refCount;
    SndKitSound * sound;
};

// The device's buffer: a holder and the channel it plays on.
struct fmodsound {
    i32             refCount;
    KitHolder *     holder;
    SndKitChannel * channel;
    KitHolder *     GetSound () const { return holder; }
    SndKitChannel * GetChannel () const { return channel; }
};

class CSndKitDevice : public CSndDevice {
public:
    void         AddRef (SndDevBuffer buffer) override;
    SndDevBuffer CreateSound (u32 flags, const SndWaveFormat & format, u32 bytes, const void * data) override;
    void         Shutdown () override;
    SndDevBuffer DuplicateSound (SndDevBuffer buffer) override;
    bool         HasFailed () override { return false; }
    int          GetBufferCount () override { return 0; }
    const char * GetDeviceName () override;
    int          GetRoomEffectLevel () override;
    int          Get2dChannels () override;
    int          Get3dChannels () override;
    bool         GetPosition (SndDevBuffer buffer, u32 * position) override;
    int          GetSpeakerLayout () override;
    const char * GetVendorName () override { return "Unknown Vendor"; }
    bool         Initialize () override;
    bool         Lock (SndDevBuffer buffer, u32 offset, u32 bytes, void ** ptr1, u32 * bytes1, void ** ptr2,
                       u32 * bytes2) override;
    void         Play (const SndPlayParams & params, const SndWaveFormat & format, SndDevBuffer buffer) override;
    bool         IsPlaying (SndDevBuffer buffer) override;
    void         Release (SndDevBuffer buffer) override;
    void         SetRoomEffectLimit (int level) override;
    void         SetMaxHardwareBuffers (int) override {}
    void         SetQuality (int stereo) override;
    void         Set3dParams (float rolloff, float minScale, float maxScale, float defaultDistance) override;
    void         ClearFailure () override {}
    void         EndLoop (SndDevBuffer buffer) override;
    void         Update () override;
    void         SetFrequency (SndDevBuffer buffer, u32 samplesPerSec) override;
    void         UpdateListener (const float position[3], const float forward[3]) override;
    void         SetRoomPreset (const SndRoomPreset &) override {}
    void         SetPan (SndDevBuffer buffer, float pan) override;
    void         SetPosition (SndDevBuffer buffer, const float position[3]) override;
    void         SetSourceEffect (SndDevBuffer, const SndSourceEffect &) override {}
    void         SetVolume (SndDevBuffer buffer, i32 volume) override;
    void         Unlock (SndDevBuffer buffer, void * ptr1, u32 bytes1, void * ptr2, u32 bytes2, u32 written) override;
};

// The lock is made before any device call and kept until the program ends.
struct KitLock {
    KitLock () { OsCritSectInit(&cs); }
    ~KitLock () { OsCritSectDelete(&cs); }
    OsCritSect cs;
};

} // namespace

static CSndKitDevice s_kitDevice;
static KitLock       s_lock;
static HMODULE       s_library;
static wchar_t       s_libraryPath[MAX_PATH] = SND_KIT_DLL;
static KitApi        s_kit;
static SndKitSystem * s_system;
static char          s_deviceName[SND_DEVICE_NAME_CHARS] = "Unknown Device";
static int           s_eaxLevel;
static int           s_roomLevel;
static int           s_roomLimit = 3;
static int           s_stereo;
static float         s_minScale  = 1.0f;
static float         s_maxScale  = 1.0f;
static float         s_distance  = 1.0f;
static float         s_rolloff   = 1.0f;
static int           s_driverCount;
static int           s_channels2d;
static int           s_channels3d;
static int           s_speakerLayout;
static bool          s_infoPrinted;
static u8 *          s_staging;

CSndDevice * SndGetFModDevice () {
    return &s_kitDevice;
}

static fmodsound * Buf (SndDevBuffer buffer) {
    ASSERT_TEXT(buffer, "fmodsound");
    return (fmodsound *)buffer;
}

//============================================================================
// The library
//============================================================================
// The kit's entries, found once; a missing library or entry leaves the kit
// unusable and says which.
static bool LoadKit () {
    if (s_library)
        return true;
    HMODULE library = LoadLibraryW(s_libraryPath);
    if (!library) {
        LogPrint(LOG_ERROR, "Sound kit: the library is missing");
        return false;
    }
    KitApi api = {};
#define SND_KIT_FIND(name, args)                                                                  \
    api.name = (SndKit##name##Fn)(void *)GetProcAddress(library, "SndKit" #name);                \
    if (!api.name) {                                                                              \
        LogPrint(LOG_ERROR, "Sound kit: the library lacks SndKit%s", #name);                      \
        FreeLibrary(library);                                                                     \
        return false;                                                                             \
    }
    SND_KIT_ENTRIES(SND_KIT_FIND)
#undef SND_KIT_FIND
    s_kit     = api;
    s_library = library;
    return true;
}

static int LayoutOf (int speakerMode) {
    switch (speakerMode) {
    case SND_KIT_SPEAKER_SURROUND: return 2;
    case SND_KIT_SPEAKER_5POINT1: return 3;
    case SND_KIT_SPEAKER_7POINT1: return 4;
    default: return 0;
    }
}

static int EaxLevelOf (unsigned caps) {
    if (caps & SND_KIT_CAPS_EAX4)
        return 4;
    if (caps & SND_KIT_CAPS_EAX3)
        return 3;
    if (caps & SND_KIT_CAPS_EAX2)
        return 2;
    return 0;
}

//============================================================================
// Life
//============================================================================
// The real device behind "Primary Sound Driver" is the later driver whose
// capabilities equal the primary one's: it names the device and its EAX level.
static void FindPrimaryDevice () {
    unsigned refCaps = 0;
    int      refMin = 0, refMax = 0, refMode = SND_KIT_SPEAKER_STEREO;
    for (int i = 0; i < s_driverCount; ++i) {
        char name[256] = {};
        if (s_kit.GetDriverName(s_system, i, name, (int)sizeof(name)) != SND_KIT_OK)
            continue;
        unsigned caps = 0;
        int      minF = 0, maxF = 0, mode = 0;
        if (s_kit.GetDriverCaps(s_system, i, &caps, &minF, &maxF, &mode) != SND_KIT_OK)
            continue;
        if (!strcmp(name, "Primary Sound Driver")) {
            refCaps = caps;
            refMin  = minF;
            refMax  = maxF;
            refMode = mode;
            continue;
        }
        if (caps == refCaps && minF == refMin && maxF == refMax && mode == refMode) {
            SndCopyNarrow(s_deviceName, name, sizeof(s_deviceName));
            s_eaxLevel  = EaxLevelOf(caps);
            s_roomLevel = s_eaxLevel < s_roomLimit ? s_eaxLevel : s_roomLimit;
            return;
        }
    }
}

static int DspBufferCount (unsigned caps) {
    if (caps & SND_KIT_CAPS_HARDWARE_EMULATED)
        return 10;
    if (SndGetVariable(SND_VAR_FAST_BUFFER))
        return 4;
    static const int s_counts[SND_QUALITY_LEVELS] = { 8, 8, 6, 4, 4 };
    int level = SndGetSpeakerMode();
    return s_counts[level < 0 ? 0 : level >= SND_QUALITY_LEVELS ? SND_QUALITY_LEVELS - 1 : level];
}

static bool InitKit () {
    void * window = SndGetWindow();
    if (!window || !LoadKit())
        return false;
    COsCritSectLock lock(&s_lock.cs);
    if (s_kit.SystemCreate(&s_system) != SND_KIT_OK || !s_system) {
        s_system = nullptr;
        return false;
    }
    SndCopyNarrow(s_deviceName, "Unknown Device", sizeof(s_deviceName));
    s_eaxLevel  = 0;
    s_roomLevel = 0;
    if (s_kit.GetNumDrivers(s_system, &s_driverCount) != SND_KIT_OK)
        s_driverCount = 0;
    FindPrimaryDevice();

    s_kit.SetSoftwareChannels(s_system, KIT_CHANNELS);
    unsigned caps = 0;
    int      mode = 0;
    if (s_kit.GetDriverCaps(s_system, 0, &caps, nullptr, nullptr, &mode) != SND_KIT_OK)
        return false;
    s_speakerLayout = LayoutOf(mode);
    s_kit.SetSpeakerMode(s_system, s_stereo ? SND_KIT_SPEAKER_STEREO : mode);

    int buffers = DspBufferCount(caps);
    if (SndGetVariable(SND_VAR_WINMM)) {
        s_kit.SetOutput(s_system, SND_KIT_OUTPUT_WINMM);
        buffers = 10;
    }
    else if (SndGetVariable(SND_VAR_ASIO)) {
        s_kit.SetOutput(s_system, SND_KIT_OUTPUT_ASIO);
    }
    s_kit.SetDspBufferSize(s_system, KIT_DSP_SAMPLES, buffers);

    if (s_kit.Init(s_system, KIT_CHANNELS, 0, window) != SND_KIT_OK)
        return false;
    if (s_kit.GetHardwareChannels(s_system, &s_channels2d, &s_channels3d) != SND_KIT_OK)
        s_channels2d = s_channels3d = 0;
    return true;
}

bool CSndKitDevice::Initialize () {
    if (!InitKit()) {
        LogPrint(LOG_ERROR, "Unable to initialize FMod.");
        Shutdown();
        return false;
    }
    if (!s_infoPrinted) {
        s_infoPrinted = true;
        static const char * const s_eaxNames[] = { "None", "EAX 1", "EAX 2", "EAX 3", "EAX 4", "EAX 5" };
        char                      text[256];
        snprintf(text, sizeof(text),
                 "3D channels  = %i\r\n2D channels  = %i\r\nEAX support  = %s\r\nDevice count = %i\r\n", s_channels3d,
                 s_channels2d, s_eaxNames[s_eaxLevel], s_driverCount);
        EdPrintText("DirectSound Device Info", text);
    }
    return true;
}

void CSndKitDevice::Shutdown () {
    COsCritSectLock lock(&s_lock.cs);
    if (s_system)
        s_kit.SystemRelease(s_system);
    s_system = nullptr;
    MemFree(s_staging);
    s_staging = nullptr;
}

//============================================================================
// Buffers
//============================================================================
SndDevBuffer CSndKitDevice::CreateSound (u32 flags, const SndWaveFormat & format, u32 bytes, const void * data) {
    if (!s_system)
        return nullptr;
    SndKitCreateInfo info = {};
    info.size             = sizeof(info);
    info.length           = bytes;
    info.channels         = format.channels;
    info.defaultFrequency = (int)format.samplesPerSec;
    info.format           = SND_KIT_FORMAT_PCM16;
    if (!data) {
        // A stream starts as silence from the staging block, which holds no
        // more than eight seconds: a longer ring is refused, not overrun.
        if (bytes > KIT_STAGING_BYTES) {
            LogPrint(LOG_ERROR, "Sound kit: a stream of %u bytes is longer than %u", bytes, KIT_STAGING_BYTES);
            return nullptr;
        }
        if (!s_staging)
            s_staging = (u8 *)MEM_ALLOCZ(KIT_STAGING_BYTES);
        data = s_staging;
    }
    unsigned mode = SND_KIT_MODE_OPENMEMORY | SND_KIT_MODE_OPENRAW | SND_KIT_MODE_SOFTWARE;
    mode |= (flags & SND_FLAG_3D) ? SND_KIT_MODE_3D | SND_KIT_MODE_WORLD_3D : SND_KIT_MODE_2D;
    mode |= (flags & (SND_FLAG_STREAMING | SND_FLAG_TIMED | SND_FLAG_LOOPING)) ? SND_KIT_MODE_LOOP_NORMAL
                                                                                : SND_KIT_MODE_LOOP_OFF;
    SndKitSound * sound = nullptr;
    {
        COsCritSectLock lock(&s_lock.cs);
        if (s_kit.CreateSound(s_system, data, mode, &info, &sound) != SND_KIT_OK || !sound)
            return nullptr;
    }
    KitHolder * holder = new KitHolder;
    holder->refCount   = 1;
    holder->sound      = sound;
    fmodsound * b      = new fmodsound;
    b->refCount        = 1;
    b->holder          = holder;
    b->channel         = nullptr;
    return b;
}

void CSndKitDevice::AddRef (SndDevBuffer buffer) {
    ++Buf(buffer)->refCount;
}

SndDevBuffer CSndKitDevice::DuplicateSound (SndDevBuffer buffer) {
    fmodsound * from = Buf(buffer);
    fmodsound * b    = new fmodsound;
    b->refCount      = 1;
    b->holder        = from->holder;
    b->channel       = nullptr;
    ++b->holder->refCount;
    return b;
}

void CSndKitDevice::Release (SndDevBuffer buffer) {
    fmodsound * b = Buf(buffer);
    if (b->refCount > 1) {
        --b->refCount;
        return;
    }
    COsCritSectLock lock(&s_lock.cs);
    if (b->channel && s_system)
        s_kit.ChannelStop(b->channel);
    if (--b->holder->refCount == 0) {
        if (s_system)
            s_kit.SoundRelease(b->holder->sound);
        delete b->holder;
    }
    delete b;
}

bool CSndKitDevice::Lock (SndDevBuffer buffer, u32 offset, u32 bytes, void ** ptr1, u32 * bytes1, void ** ptr2,
                          u32 * bytes2) {
    fmodsound * b = Buf(buffer);
    ASSERT_TEXT(b->GetSound(), "fmodsound && fmodsound->GetSound()");
    void *          p1 = nullptr;
    void *          p2 = nullptr;
    unsigned        b1 = 0, b2 = 0;
    COsCritSectLock lock(&s_lock.cs);
    if (!s_system || s_kit.SoundLock(b->holder->sound, offset, bytes, &p1, &p2, &b1, &b2) != SND_KIT_OK)
        return false;
    *ptr1   = p1;
    *bytes1 = b1;
    if (ptr2)
        *ptr2 = p2;
    if (bytes2)
        *bytes2 = b2;
    return true;
}

void CSndKitDevice::Unlock (SndDevBuffer buffer, void * ptr1, u32 bytes1, void * ptr2, u32 bytes2, u32) {
    fmodsound * b = Buf(buffer);
    ASSERT_TEXT(b->GetSound(), "fmodsound && fmodsound->GetSound()");
    COsCritSectLock lock(&s_lock.cs);
    if (s_system)
        s_kit.SoundUnlock(b->holder->sound, ptr1, ptr2, bytes1, bytes2);
}

//============================================================================
// Playing
//============================================================================
static SndKitVector Vec (const float v[3]) {
    SndKitVector out = { v[0], v[1], v[2] };
    return out;
}

void CSndKitDevice::Play (const SndPlayParams & params, const SndWaveFormat & format, SndDevBuffer buffer) {
    fmodsound * b = Buf(buffer);
    ASSERT_TEXT(b->GetSound(), "fmodsound && fmodsound->GetSound()");
    {
        COsCritSectLock lock(&s_lock.cs);
        if (!s_system)
            return;
        if (b->channel)
            s_kit.ChannelStop(b->channel);
        b->channel = nullptr;
        if (s_kit.PlaySound(s_system, b->holder->sound, 1, &b->channel) != SND_KIT_OK || !b->channel) {
            b->channel = nullptr;
            return;
        }
    }
    SetVolume(buffer, params.curVolume);
    COsCritSectLock lock(&s_lock.cs);
    if (params.flags & (SND_FLAG_STREAMING | SND_FLAG_LOOPING))
        s_kit.ChannelSetLoopCount(b->channel, -1);
    if (params.flags & SND_FLAG_PAN)
        s_kit.ChannelSetPan(b->channel, params.pan);
    if (params.flags & SND_FLAG_PITCH)
        s_kit.ChannelSetFrequency(b->channel, params.pitch * (float)format.samplesPerSec);
    if (params.flags & SND_FLAG_3D) {
        const float base = (params.flags & SND_FLAG_DISTANCE) ? params.distance : s_distance;
        s_kit.ChannelSet3dMinMaxDistance(b->channel, base * s_minScale, base * s_maxScale);
        const SndKitVector position = Vec(params.position);
        const SndKitVector still    = { 0.0f, 0.0f, 0.0f };
        s_kit.ChannelSet3dAttributes(b->channel, &position, &still);
    }
    s_kit.ChannelSetPaused(b->channel, 0);
}

bool CSndKitDevice::IsPlaying (SndDevBuffer buffer) {
    // A buffer whose play the kit refused has no channel: it plays nothing.
    fmodsound * b = Buf(buffer);
    if (!b->GetChannel())
        return false;
    int             playing = 0;
    COsCritSectLock lock(&s_lock.cs);
    return s_system && s_kit.ChannelIsPlaying(b->channel, &playing) == SND_KIT_OK && playing;
}

bool CSndKitDevice::GetPosition (SndDevBuffer buffer, u32 * position) {
    fmodsound * b = Buf(buffer);
    if (!b->channel)
        return false;
    unsigned        bytes = 0;
    COsCritSectLock lock(&s_lock.cs);
    if (!s_system || s_kit.ChannelGetPosition(b->channel, &bytes) != SND_KIT_OK)
        return false;
    *position = bytes;
    return true;
}

void CSndKitDevice::EndLoop (SndDevBuffer buffer) {
    fmodsound * b = Buf(buffer);
    if (!b->GetChannel())
        return;
    COsCritSectLock lock(&s_lock.cs);
    if (s_system)
        s_kit.ChannelSetLoopCount(b->channel, 0);
}

void CSndKitDevice::SetFrequency (SndDevBuffer buffer, u32 samplesPerSec) {
    fmodsound * b = Buf(buffer);
    if (!b->GetChannel())
        return;
    COsCritSectLock lock(&s_lock.cs);
    if (s_system)
        s_kit.ChannelSetFrequency(b->channel, (float)samplesPerSec);
}

void CSndKitDevice::SetPan (SndDevBuffer buffer, float pan) {
    fmodsound * b = Buf(buffer);
    if (!b->GetChannel())
        return;
    COsCritSectLock lock(&s_lock.cs);
    if (s_system)
        s_kit.ChannelSetPan(b->channel, pan);
}

void CSndKitDevice::SetPosition (SndDevBuffer buffer, const float position[3]) {
    fmodsound * b = Buf(buffer);
    if (!b->GetChannel())
        return;
    const SndKitVector at    = Vec(position);
    const SndKitVector still = { 0.0f, 0.0f, 0.0f };
    COsCritSectLock    lock(&s_lock.cs);
    if (s_system)
        s_kit.ChannelSet3dAttributes(b->channel, &at, &still);
}

void CSndKitDevice::SetVolume (SndDevBuffer buffer, i32 volume) {
    fmodsound * b = Buf(buffer);
    if (!b->GetChannel())
        return;
    if (volume < SND_MIN_VOLUME)
        volume = SND_MIN_VOLUME;
    if (volume > SND_MAX_VOLUME)
        volume = SND_MAX_VOLUME;
    COsCritSectLock lock(&s_lock.cs);
    if (s_system)
        s_kit.ChannelSetVolume(b->channel, powf(10.0f, (float)volume / 2000.0f));
}

//============================================================================
// Settings and the listener
//============================================================================
const char * CSndKitDevice::GetDeviceName () {
    return s_deviceName;
}

int CSndKitDevice::GetRoomEffectLevel () {
    return s_roomLevel;
}

int CSndKitDevice::Get2dChannels () {
    return s_channels2d;
}

int CSndKitDevice::Get3dChannels () {
    return s_channels3d;
}

int CSndKitDevice::GetSpeakerLayout () {
    return s_speakerLayout;
}

void CSndKitDevice::SetRoomEffectLimit (int level) {
    s_roomLimit = level;
}

void CSndKitDevice::SetQuality (int stereo) {
    s_stereo = stereo;
}

void CSndKitDevice::Set3dParams (float rolloff, float minScale, float maxScale, float defaultDistance) {
    ASSERT_TEXT(s_system, "s_system");
    s_rolloff  = rolloff;
    s_minScale = minScale;
    s_maxScale = maxScale;
    s_distance = defaultDistance;
    COsCritSectLock lock(&s_lock.cs);
    s_kit.Set3dSettings(s_system, 1.0f, 0.0254f, rolloff);
}

void CSndKitDevice::Update () {
    ASSERT_TEXT(s_system, "s_system");
    COsCritSectLock lock(&s_lock.cs);
    s_kit.Update(s_system);
}

void CSndKitDevice::UpdateListener (const float position[3], const float forward[3]) {
    ASSERT_TEXT(s_system, "s_system");
    const SndKitVector at    = Vec(position);
    const SndKitVector still = { 0.0f, 0.0f, 0.0f };
    const SndKitVector ahead = Vec(forward);
    const SndKitVector up    = { 0.0f, 0.0f, -1.0f };
    COsCritSectLock    lock(&s_lock.cs);
    s_kit.Set3dListener(s_system, 0, &at, &still, &ahead, &up);
}

//============================================================================
// Test seams
//============================================================================
void SndKitSetLibraryForTest (const wchar_t * path) {
    ASSERT_TEXT(!s_system, "!s_system");
    if (s_library)
        FreeLibrary(s_library);
    s_library = nullptr;
    s_kit     = KitApi();
    const wchar_t * from = path ? path : SND_KIT_DLL;
    ASSERT_TEXT(wcslen(from) < MAX_PATH, "wcslen(path) < MAX_PATH");
    wcscpy(s_libraryPath, from);
}
