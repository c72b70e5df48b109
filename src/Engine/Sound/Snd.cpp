// Snd: the sound engine's state: the device and its choice, start-up and shut-down, and the frame's update.
#include "Engine/Sound/Snd.h"
#include "Engine/Sound/SndForTest.h"
#include "Engine/Sound/SndInt.h"
#include "Engine/Sound/SndScriptInt.h"

#include "Base/Os/Win32/Exe/Exe.h"
#include "Base/Os/Win32/OsSysInfo.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Random.h"
#include "Base/Rtl/Str.h"

#include <math.h>

#define SND_MAX_ELAPSED_MS 200

static const SndQualityConfig s_qualityTable[SND_QUALITY_LEVELS] = {
    { 6, 80, 200, 100, 4, 1296.0f, 0.970296f, 28 },
    { 8, 60, 150, 50, 6, 900.0f, 0.974370f, 36 },
    { 10, 40, 100, 0, 8, 576.0f, 0.978148f, 44 },
    { 12, 30, 50, 0, 10, 324.0f, 0.981627f, 60 },
    { 14, 20, 25, 0, 12, 144.0f, 0.984808f, 92 },
};


static CSndDevice *     s_device;
static unsigned         s_deviceCode;
static i32              s_volume[SND_NUM_TYPES] = { -193, -193, -193, -193, -193 };
static SndFader         s_faders[SND_NUM_TYPES] = {
    { 1.0f, 1.0f, 1.0f, 0, 0, 0, 0 }, { 1.0f, 1.0f, 1.0f, 0, 0, 0, 0 }, { 1.0f, 1.0f, 1.0f, 0, 0, 0, 0 },
    { 1.0f, 1.0f, 1.0f, 0, 0, 0, 0 }, { 1.0f, 1.0f, 1.0f, 0, 0, 0, 0 },
};
static u32              s_hardware3d;
static u32              s_openAL;
static u32              s_roomEffects;
static u32              s_playInBackground;
static u32              s_appActive = 1;
static u32              s_stereo;
static u32              s_qualityLevel = 2;
static SndQualityConfig s_quality      = s_qualityTable[2];
static u32              s_maxVoices    = 32;
static u32              s_hwMode       = 2;
static float            s_voiceRatio   = 1.0f;
static float            s_listenerPos[3];
static float            s_listenerFwd[3] = { 0.0f, 1.0f, 0.0f };
static u32              s_positionsDirty;
static u32              s_listenerMoved;
static float            s_audibleDistSq;
static u32              s_now;
static u32              s_elapsed;
static u32              s_lastUpdate;
static bool             s_updatedOnce;
static u32              s_lastCommit;
static u32              s_lastFaderStep;
static void *           s_window;
static RandomMinStdGen  s_random = { 1, 1 };
static SndClockProc     s_clock;
// The engine's own byte count, apart from the cache's (which keeps script
// entries across a device change): nothing adds to it.
static u32              s_cacheBytes;
static u32              s_initCount;
static u32              s_shutdownCount;

struct SndKeyValue {
    u32 key;
    i32 value;
};
struct SndCallbackRec {
    u32             key;
    SndCallbackProc fn;
    void *          user;
};
// The fixed ids of the engine and its scripts are few: a flat array serves.
static TArray<SndKeyValue>    s_variables;
static TArray<SndCallbackRec> s_callbacks;

//============================================================================
// Clock and accessors
//============================================================================
static u32 Clock () {
    return s_clock ? s_clock() : ExeTimeGetMs();
}

u32 SndReadClockMs () {
    return Clock();
}

SndClockProc SndSetClockForTest (SndClockProc clock) {
    SndClockProc old = s_clock;
    s_clock          = clock;
    return old;
}

void SndGetLifeCountsForTest (u32 * inits, u32 * shutdowns) {
    *inits     = s_initCount;
    *shutdowns = s_shutdownCount;
}

// The music's calls, recorded while a test asks.
static TArray<SndCallForTest> s_musicCalls;
static bool                   s_musicRecord;

void SndMusicRecordForTest (u32 kind, const wchar_t * path, u32 flags, u32 key, u32 value) {
    if (!s_musicRecord)
        return;
    SndCallForTest call = {};
    call.kind           = kind;
    StrCopy(call.path, path, SND_PATH_CHARS_FOR_TEST);
    call.flags = flags;
    call.key   = key;
    call.value = value;
    s_musicCalls.Add(call);
}

void SndMusicRecordStartForTest (bool record) {
    s_musicRecord = record;
    s_musicCalls.Free();
}

const TArray<SndCallForTest> & SndMusicGetCallsForTest () {
    return s_musicCalls;
}

CSndDevice * SndGetCurrentDevice () {
    return s_device ? s_device : SndGetNullDevice();
}

bool SndIsOff () {
    return SndGetCurrentDevice() == SndGetNullDevice();
}

u32 SndGetNowMs () {
    return s_now;
}
u32 SndGetElapsedMs () {
    return s_elapsed;
}
float SndGetNowSeconds () {
    return s_now / 1000.0f;
}
float SndGetElapsedSeconds () {
    return s_elapsed / 1000.0f;
}
const SndQualityConfig & SndGetQualityConfig () {
    return s_quality;
}
unsigned SndGetHwMode () {
    return s_hwMode;
}
float SndGetVoiceRatio () {
    return s_voiceRatio;
}
float SndGetAudibleDistSq () {
    return s_audibleDistSq;
}
const float * SndGetListenerPosition () {
    return s_listenerPos;
}
void SndMarkPositionsDirty () {
    s_positionsDirty = 1;
}
unsigned SndGetDeviceCode () {
    return s_deviceCode;
}
u32 SndRandom () {
    return RandomMinStdNext(&s_random);
}
void SndRandomSeed (u32 seed) {
    RandomMinStdSeed(&s_random, seed);
}
i32 SndRandomRange (i32 lo, i32 hi) {
    return RandomMinStdNextRange(&s_random, lo, hi);
}
unsigned SndGetMaxVoicesForTest () {
    return s_maxVoices;
}
bool SndGetListenerMovedForTest () {
    return s_listenerMoved != 0;
}
float SndGetListenerForTest (unsigned index) {
    return index < 3 ? s_listenerPos[index] : s_listenerFwd[index - 3];
}
i32 SndGetTypeVolumeStoredForTest (unsigned type) {
    ASSERT(type < SND_NUM_TYPES);
    return s_volume[type];
}
void SndSetVoiceRatioForTest (float ratio) {
    s_voiceRatio = ratio;
}

//============================================================================
// Volumes and faders
//============================================================================
i32 SndVolumeToMb (float volume) {
    ASSERT(volume >= 0.0f);
    ASSERT(volume <= 1.0f);
    if (volume < 0.01f)
        return SND_MIN_VOLUME;
    i32 result = (i32)(log10f(volume) * 2000.0f);
    ASSERT(result <= 0);
    return result;
}

float SndMbToVolume (i32 mb) {
    return powf(10.0f, mb / 2000.0f);
}

static float Clamp01 (float v) {
    return v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v;
}

void SndSetTypeVolume (unsigned type, float volume) {
    ASSERT_TEXT(type < SND_NUM_TYPES, "(unsigned)type < arrsize(s_volume)");
    i32 mb = SndVolumeToMb(Clamp01(volume));
    if (mb == s_volume[type])
        return;
    s_volume[type] = mb;
    SndCacheUpdateTypeVolume(type);
    SndMusicUpdateVolume(type);
}

float SndGetVolume (unsigned type) {
    ASSERT_TEXT(type < SND_NUM_TYPES, "(unsigned)type < arrsize(s_volume)");
    return Clamp01(SndMbToVolume(s_volume[type]));
}

i32 SndGetTypeVolumeMb (unsigned type) {
    ASSERT(type < SND_NUM_TYPES);
    return s_volume[type] + s_faders[type].value;
}

void SndSetTypeVolumeScale (unsigned type, float scale, unsigned fadeMs) {
    ASSERT(type < SND_NUM_TYPES);
    ASSERT(scale >= 0.0f && scale <= 1.0f);
    SndFaderStart(s_faders[type], scale, fadeMs);
}

void SndSetMasterVolume (float volume) {
    volume = Clamp01(volume);
    for (SndFader & f : s_faders) {
        f.scale  = volume;
        f.active = 1;
    }
}

i32 SndGetFaderForTest (unsigned type) {
    ASSERT(type < SND_NUM_TYPES);
    return s_faders[type].value;
}

//============================================================================
// Settings
//============================================================================
void SndSetDevice (unsigned device) {
    s_deviceCode = device;
}

unsigned SndGetDevice () {
    return s_deviceCode;
}

void SndSetDirectSound (void * window) {
    s_window = window;
}

void * SndGetWindow () {
    return s_window;
}

void SndSetAppActive (bool active) {
    s_appActive = active ? 1 : 0;
    SndSoundsUpdateVolume();
    SndMusicAppActive();
}

bool SndIsAppActive () {
    return s_appActive != 0;
}

void SndSetPlayInBackground (bool on) {
    s_playInBackground = on ? 1 : 0;
}

bool SndGetPlayInBackground () {
    return s_playInBackground != 0;
}

void SndSetRoomEffects (bool on) {
    s_roomEffects = s_deviceCode == SND_DEVICE_OPENAL ? 1 : (on ? 1 : 0);
    SndRoomEffectsApply();
}

bool SndGetRoomEffects () {
    return s_roomEffects != 0;
}

static void UpdateHwMode () {
    if (s_hardware3d) {
        s_hwMode = SndGetCurrentDevice()->Get2dChannels() >= 28 ? 0 : 1;
    }
    else {
        s_hwMode      = 2;
        s_roomEffects = s_deviceCode == SND_DEVICE_OPENAL ? 1 : 0;
        SndRoomEffectsApply();
    }
}

static void UpdateMaxVoices () {
    if (s_hwMode == 0) {
        u32 channels = (u32)SndGetCurrentDevice()->Get3dChannels();
        s_maxVoices  = channels < s_quality.voiceBudget ? channels : s_quality.voiceBudget;
    }
    else if (s_hwMode == 2) {
        s_maxVoices = s_quality.voiceBudget;
    }
    else {
        s_maxVoices = s_qualityTable[0].voiceBudget;
    }
}

static void ListenerReset () {
    Snd3dSettings(1.5f, 0.3f, 40.0f, 480.0f);
    SndSetListener(Vec3(0.0f, 0.0f, 0.0f), Vec3(0.0f, 1.0f, 0.0f));
    s_positionsDirty = 1;
}

static void SndReinitDevice () {
    if (SndIsOff())
        return;
    SndSoundsReset();
    SndMusicStopAll();
    s_device->ClearFailure();
    SndDecodeThreadStop();
    SndCacheDropBuffers();
    ASSERT_TEXT(!s_cacheBytes, "!s_cacheBytes");
    s_device->Shutdown();
    if (s_deviceCode == SND_DEVICE_DSOUND || s_hwMode != 2)
        s_device = SndGetDsDevice();
    else if (s_deviceCode == SND_DEVICE_OPENAL)
        s_device = SndGetOpenALDevice();
    else
        s_device = SndGetFModDevice();
    s_device->SetQuality((int)s_stereo);
    if (!s_device->Initialize()) {
        LogPrint(LOG_ERROR, "Sound failed to re-initialize");
        SndShutdown();
        return;
    }
    if (!SndDecodeThreadStart()) {
        LogPrint(LOG_ERROR, "Sound decode thread failed to re-initialize");
        SndShutdown();
        return;
    }
    UpdateMaxVoices();
    ListenerReset();
}

void SndSetHardware3d (bool on) {
    u32 old      = s_hardware3d;
    s_hardware3d = on ? 1 : 0;
    UpdateHwMode();
    if (old != s_hardware3d)
        SndReinitDevice();
}

bool SndGetHardware3d () {
    return s_hardware3d != 0;
}

void SndSetQuality (unsigned stereo) {
    u32 old  = s_stereo;
    s_stereo = stereo;
    UpdateHwMode();
    if (old != s_stereo)
        SndReinitDevice();
}

unsigned SndGetQuality () {
    return s_stereo;
}

void SndSetOpenAL (bool on) {
    u32 old       = s_openAL;
    s_openAL      = on ? 1 : 0;
    s_deviceCode  = on ? SND_DEVICE_OPENAL : SND_DEVICE_DEFAULT;
    s_roomEffects = s_openAL;
    SndRoomEffectsApply();
    if (old != s_openAL)
        SndReinitDevice();
}

bool SndGetOpenAL () {
    return s_openAL != 0;
}

static void SelectQuality (unsigned level) {
    s_qualityLevel = level;
    s_quality      = s_qualityTable[level];
    UpdateMaxVoices();
}

void SndSetSpeakerMode (int level) {
    if (level == (int)s_qualityLevel)
        return;
    SelectQuality(level < 0 ? 0 : level > SND_QUALITY_LEVELS - 1 ? SND_QUALITY_LEVELS - 1 : (unsigned)level);
}

int SndGetSpeakerMode () {
    return (int)s_qualityLevel;
}

void Snd3dSettings (float rolloff, float minScale, float maxScale, float defaultDistance) {
    ASSERT(rolloff >= 0);
    ASSERT(rolloff <= 10);
    s_positionsDirty = 1;
    float audible    = maxScale * defaultDistance;
    s_audibleDistSq  = audible * audible;
    SndGetCurrentDevice()->Set3dParams(rolloff, minScale, maxScale, defaultDistance);
}

void SndResetSettings () {
    s_playInBackground = 0;
    u32 was3d          = s_hardware3d;
    s_hardware3d       = 0;
    UpdateHwMode();
    if (was3d)
        SndReinitDevice();
    s_roomEffects = s_deviceCode == SND_DEVICE_OPENAL ? 1 : 0;
    SndRoomEffectsApply();
    if (s_qualityLevel != 2)
        SelectQuality(2);
    u32 wasStereo = s_stereo;
    s_stereo      = 0;
    UpdateHwMode();
    if (wasStereo)
        SndReinitDevice();
    for (unsigned type = 0; type < SND_NUM_TYPES; ++type)
        SndSetTypeVolume(type, 0.8f);
}

unsigned SndDeviceQuery () {
    return (unsigned)SndGetCurrentDevice()->GetSpeakerLayout();
}

unsigned SndGetTypeInfo (unsigned item) {
    switch (item) {
    case 0: return SndSoundsActiveCount();
    case 1: return SndSoundsStreamingCount();
    case 2: return SndSoundsScheduledCount();
    case 4: return SndCacheDecodesRunning();
    default: return 0;
    }
}

void SndSetListener (const Vec3 & position, const Vec3 & forward) {
    s_listenerMoved = 1;
    float dx        = position.x - s_listenerPos[0];
    float dy        = position.y - s_listenerPos[1];
    float dz        = position.z - s_listenerPos[2];
    float dot       = forward.x * s_listenerFwd[0] + forward.y * s_listenerFwd[1] + forward.z * s_listenerFwd[2];
    if (dx * dx + dy * dy + dz * dz <= s_quality.positionThreshold && fabsf(dot) >= s_quality.orientationThreshold)
        return;
    s_listenerPos[0] = position.x;
    s_listenerPos[1] = position.y;
    s_listenerPos[2] = position.z;
    s_listenerFwd[0] = forward.x;
    s_listenerFwd[1] = forward.y;
    s_listenerFwd[2] = forward.z;
}

//============================================================================
// Variables and callbacks
//============================================================================
void SndSetVariable (u32 key, i32 value) {
    bool found = false;
    for (SndKeyValue & kv : s_variables)
        if (kv.key == key) {
            kv.value = value;
            found    = true;
            break;
        }
    if (!found)
        s_variables.Add({ key, value });
    SndMusicNoteVariable(key, value);
}

i32 SndGetVariable (u32 key) {
    for (const SndKeyValue & kv : s_variables)
        if (kv.key == key)
            return kv.value;
    return 0;
}

void SndSetMusicState (i32 state, i32 theme) {
    SndSetVariable(SND_VAR_MUSIC_STATE, state);
    SndSetVariable(SND_VAR_MUSIC_THEME, theme);
}

i32 SndGetMusicState () {
    return SndGetVariable(SND_VAR_MUSIC_STATE);
}

void SndSetMusicVariable (i32 value) {
    SndSetVariable(SND_VAR_MUSIC_VARIABLE, value);
}

void SndCallbackRegister (SndCallbackProc fn, u32 key, void * user) {
    ASSERT(fn);
    s_callbacks.Add({ key, fn, user });
}

static int FindCallback (u32 key) {
    for (unsigned i = 0; i < s_callbacks.Count(); ++i)
        if (s_callbacks[i].key == key)
            return (int)i;
    return -1;
}

void SndCallbackUnregister (u32 key) {
    int index = FindCallback(key);
    if (index >= 0)
        s_callbacks.DeleteOrdered((unsigned)index);
}

void SndCallbackInvoke (u32 key) {
    int index = FindCallback(key);
    if (index >= 0)
        s_callbacks[(unsigned)index].fn(s_callbacks[(unsigned)index].user);
}

unsigned SndKeyValueNodeLink () {
    return SndMusicLibGetState();
}

//============================================================================
// Life
//============================================================================
void SndInitialize (u32 seed) {
    ++s_initCount;
    s_now = Clock();
    SndSetVariable(SND_VAR_STARTED, 0);
    if (!seed)
        seed = RandomGetContext();
    SndRandomSeed(seed);
    SndCacheSetLimit();
    for (unsigned type = 0; type < SND_NUM_TYPES; ++type)
        SndSetTypeVolumeScale(type, 1.0f, 0);

    switch (s_deviceCode) {
    case SND_DEVICE_DEFAULT: s_device = s_hwMode != 2 ? SndGetDsDevice() : SndGetFModDevice(); break;
    case SND_DEVICE_KIT: s_device = SndGetFModDevice(); break;
    case SND_DEVICE_DSOUND: s_device = SndGetDsDevice(); break;
    case SND_DEVICE_MUTE: s_device = SndGetMuteDevice(); break;
    case SND_DEVICE_OPENAL: s_device = SndGetOpenALDevice(); break;
    case SND_DEVICE_NONE: s_device = SndGetNullDevice(); return;
    default: break;
    }
    if (!s_device)
        s_device = SndGetNullDevice();

    s_device->SetQuality((int)s_stereo);
    if (!s_device->Initialize()) {
        LogPrint(LOG_ERROR, "Sound failed to init");
        SndShutdown();
        return;
    }
    if (!SndDecodeThreadStart()) {
        LogPrint(LOG_ERROR, "Sound decode thread failed to init");
        SndShutdown();
        return;
    }
    UpdateHwMode();
    UpdateMaxVoices();
    ListenerReset();

    char name[24];
    char vendor[16];
    SndCopyNarrow(name, s_device->GetDeviceName(), arrsize(name));
    SndCopyNarrow(vendor, s_device->GetVendorName(), arrsize(vendor));
    OsSysInfoSetSound(name, vendor, (unsigned)s_device->Get2dChannels(), (unsigned)s_device->Get3dChannels(),
                      (unsigned)s_device->GetRoomEffectLevel());

    SndSetVariable(SND_VAR_MUSIC_STATE, 0);
    SndSetVariable(SND_VAR_MUSIC_THEME, 0);
    SndSetVariable(SND_VAR_MUSIC_VARIABLE, 0);
}

void SndShutdown () {
    ++s_shutdownCount;
    s_callbacks.Free();
    s_variables.Free();
    SndSoundsRelease();
    SndMusicStopAll();
    CSndDevice * device = SndGetCurrentDevice();
    device->ClearFailure();
    SndDecodeThreadStop();
    SndCacheShutdown();
    ASSERT_TEXT(!s_cacheBytes, "!s_cacheBytes");
    ASSERT_TEXT(SndSoundsCheckListEmpty(), "!s_checkSnd.Head()");
    device->Shutdown();
    SndRoomPresetsFree();
    SndCategoriesDestroy();
    s_device      = SndGetNullDevice();
    s_updatedOnce = false;
}

//============================================================================
// The frame
//============================================================================
static void UpdateVoiceRatio () {
    float r = s_maxVoices ? (float)SndSoundsActiveCount() / (float)s_maxVoices : 1.0f;
    r       = Clamp01(r);
    float target = 1.0f - r;
    float dt     = s_elapsed / 1000.0f;
    if (target > s_voiceRatio + 0.1f) {
        float step = target - s_voiceRatio;
        s_voiceRatio += (step < 0.03f ? step : 0.03f) * dt;
    }
    else if (target < s_voiceRatio - 0.1f) {
        float step = s_voiceRatio - target;
        s_voiceRatio -= (step < 0.5f ? step : 0.5f) * dt;
    }
    s_voiceRatio = Clamp01(s_voiceRatio);
}

u32 SndUpdate () {
    s_now = Clock();
    if (!s_updatedOnce) {
        s_updatedOnce   = true;
        s_lastUpdate    = s_now;
        s_lastCommit    = s_now;
        s_lastFaderStep = s_now;
    }
    u32 elapsed = s_now - s_lastUpdate;
    s_elapsed   = elapsed < SND_MAX_ELAPSED_MS ? elapsed : SND_MAX_ELAPSED_MS;

    SndDecodeTaskReap();
    SndCheckSounds();
    SndCacheUpdatePending();
    SndScriptSchedule();

    CSndDevice * device = SndGetCurrentDevice();
    u32          t      = s_now - s_lastCommit;
    if (s_hwMode == 2) {
        if (t >= s_quality.listenerIntervalSw)
            s_positionsDirty = 1;
        else if (s_qualityLevel < 2)
            s_positionsDirty = 0;
    }
    else if (t >= s_quality.listenerIntervalHw) {
        s_positionsDirty = 1;
    }
    if (device == SndGetFModDevice() || (s_positionsDirty && s_listenerMoved)) {
        device->UpdateListener(s_listenerPos, s_listenerFwd);
        SndRoomEnvironmentsUpdate();
        SndAllocateVoices();
        s_positionsDirty = 0;
        s_listenerMoved  = 0;
        s_lastCommit     = s_now;
    }

    SndUpdateEnvelopes();
    SndUpdatePositions();
    SndMusicUpdate();

    if (s_now - s_lastFaderStep >= s_quality.faderInterval) {
        s_lastFaderStep = s_now;
        for (unsigned type = 0; type < SND_NUM_TYPES; ++type) {
            if (!s_faders[type].active)
                continue;
            SndFaderStep(s_faders[type]);
            SndCacheUpdateTypeVolume(type);
            SndMusicUpdateVolume(type);
        }
    }

    SndCacheTrim();
    UpdateVoiceRatio();
    SndCategoriesUpdateLimits();

    device->Update();
    if (device->HasFailed()) {
        LogPrint(LOG_ERROR, "A serious sound error occurred, turning off sound.");
        SndShutdown();
    }
    s_lastUpdate = s_now;
    return s_now;
}
