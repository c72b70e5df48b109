// DsDevice: the sound device over DirectSound 8: hardware and software buffers, the 3-D listener, start and shutdown.
#include "Engine/Sound/Ds/DsForTest.h"
#include "Engine/Sound/Ds/DsInt.h"
#include "Engine/Sound/Snd.h"

#include "Base/Os/Win32/ErrDump/EdGuard.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Str.h"

#include <string.h>

typedef HRESULT (WINAPI * DsCreate8Proc)(LPCGUID device, IDirectSound8 ** ds, IUnknown * outer);

// 32-bit floats of the device's state start as the engine's own defaults.
DsState g_ds = {
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, sizeof(DSBUFFERDESC), "Unknown Device", "Unknown Vendor",
    0, 0, 0, 0, {0}, {false}, 0, 0, 5, DS_MAX_HW_BUFFERS, 0, 1.5f, 0.3f, 40.0f, 480.0f, 0, false,
};

static DsWrapProc s_wrapForTest;

// The 3-D algorithm of the higher quality levels, which hardware streaming buffers also carry.
static const GUID s_dsAlgorithmHigh = { 0, 0, 0, { 0, 0, 0, 0xC0, 0, 0, 0, 0 } };

namespace {

class CDsDevice : public CSndDevice {
public:
    void         AddRef (SndDevBuffer buffer) override;
    SndDevBuffer CreateSound (u32 flags, const SndWaveFormat & format, u32 bytes, const void * data) override;
    void         Shutdown () override;
    SndDevBuffer DuplicateSound (SndDevBuffer buffer) override;
    bool         HasFailed () override { return g_ds.failed; }
    int          GetBufferCount () override { return g_ds.hwBuffers; }
    const char * GetDeviceName () override { return g_ds.deviceName; }
    int          GetRoomEffectLevel () override { return g_ds.usedLevel; }
    int          Get2dChannels () override { return g_ds.channels2d; }
    int          Get3dChannels () override { return g_ds.channels3d; }
    bool         GetPosition (SndDevBuffer buffer, u32 * position) override;
    int          GetSpeakerLayout () override { return g_ds.speakerLayout; }
    const char * GetVendorName () override { return g_ds.vendorName; }
    bool         Initialize () override;
    bool         Lock (SndDevBuffer buffer, u32 offset, u32 bytes, void ** ptr1, u32 * bytes1, void ** ptr2,
                       u32 * bytes2) override;
    void         Play (const SndPlayParams & params, const SndWaveFormat & format, SndDevBuffer buffer) override;
    bool         IsPlaying (SndDevBuffer buffer) override;
    void         Release (SndDevBuffer buffer) override;
    void         SetRoomEffectLimit (int level) override { g_ds.roomEffectLimit = level; }
    void         SetMaxHardwareBuffers (int count) override { g_ds.maxHwBuffers = count; }
    void         SetQuality (int stereo) override { g_ds.quality = stereo; }
    void         Set3dParams (float rolloff, float minScale, float maxScale, float defaultDistance) override;
    void         ClearFailure () override { g_ds.failed = false; }
    void         EndLoop (SndDevBuffer buffer) override;
    void         Update () override {}
    void         SetFrequency (SndDevBuffer buffer, u32 samplesPerSec) override;
    void         UpdateListener (const float position[3], const float forward[3]) override;
    void         SetRoomPreset (const SndRoomPreset & preset) override { DsEaxSetRoom(preset); }
    void         SetPan (SndDevBuffer buffer, float pan) override;
    void         SetPosition (SndDevBuffer buffer, const float position[3]) override;
    void         SetSourceEffect (SndDevBuffer buffer, const SndSourceEffect & effect) override;
    void         SetVolume (SndDevBuffer buffer, i32 volume) override;
    void         Unlock (SndDevBuffer buffer, void * ptr1, u32 bytes1, void * ptr2, u32 bytes2, u32 written) override;
};

} // namespace

static CDsDevice s_device;

CSndDevice * SndGetDsDevice () {
    return &s_device;
}

static IDirectSoundBuffer8 * Dsb (SndDevBuffer buffer) {
    return (IDirectSoundBuffer8 *)buffer;
}

static void SafeRelease (IUnknown * unknown) {
    if (unknown)
        unknown->Release();
}

static void ForgetAll () {
    g_ds.dll      = nullptr;
    g_ds.ds       = nullptr;
    g_ds.primary  = nullptr;
    g_ds.listener = nullptr;
    g_ds.probe    = nullptr;
    g_ds.props    = nullptr;
}

static void NoteDriverLoss (HRESULT result) {
    if (result == DSERR_NODRIVER)
        g_ds.failed = true;
}

// Every exception raised inside the guarded DirectSound calls ends at the guard.
static long CatchAll (EXCEPTION_POINTERS *, void *) {
    return EXCEPTION_EXECUTE_HANDLER;
}

static void FillFormat (WAVEFORMATEX * wf, u16 channels, u32 rate) {
    memset(wf, 0, sizeof(*wf));
    wf->wFormatTag      = WAVE_FORMAT_PCM;
    wf->nChannels       = channels;
    wf->nSamplesPerSec  = rate;
    wf->wBitsPerSample  = 16;
    wf->nBlockAlign     = (WORD)(channels * 2);
    wf->nAvgBytesPerSec = rate * wf->nBlockAlign;
}

HRESULT DsCreateBuffer (DSBUFFERDESC * desc, IDirectSoundBuffer ** buffer) {
    *buffer       = nullptr;
    desc->dwSize  = g_ds.descSize;
    HRESULT result = g_ds.ds->CreateSoundBuffer(desc, buffer, nullptr);
    if (FAILED(result) && g_ds.descSize == sizeof(DSBUFFERDESC)) {
        // Systems before DirectX 7 know only the descriptor without the 3-D
        // algorithm, whose fields are the newer one's first fields.
        desc->dwSize    = sizeof(DSBUFFERDESC1);
        HRESULT older   = g_ds.ds->CreateSoundBuffer(desc, buffer, nullptr);
        if (SUCCEEDED(older)) {
            g_ds.descSize = sizeof(DSBUFFERDESC1);
            result        = older;
        }
    }
    return result;
}

//============================================================================
// Start and shutdown
//============================================================================
// Test buffers of hardware channels, made until the driver refuses one.
static int CountHardwareChannels (bool check3D, bool check2D) {
    ASSERT_TEXT(check3D || check2D, "check3D || check2D");
    WAVEFORMATEX wf;
    FillFormat(&wf, 1, 44100);
    DSBUFFERDESC desc = {};
    desc.dwFlags       = DSBCAPS_GETCURRENTPOSITION2 | DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLFREQUENCY | DSBCAPS_LOCHARDWARE;
    desc.dwFlags      |= check3D ? DSBCAPS_CTRL3D : DSBCAPS_CTRLPAN;
    desc.dwBufferBytes = DS_PROBE_BYTES;
    desc.lpwfxFormat   = &wf;

    IDirectSoundBuffer * made[DS_MAX_HW_BUFFERS];
    int                  count = 0;
    while (count < DS_MAX_HW_BUFFERS && SUCCEEDED(DsCreateBuffer(&desc, &made[count])) && made[count])
        ++count;
    for (int i = 0; i < count; ++i)
        made[i]->Release();
    return count;
}

static void MakeEaxProbe () {
    WAVEFORMATEX wf;
    FillFormat(&wf, 1, 44100);
    DSBUFFERDESC desc  = {};
    desc.dwFlags       = DSBCAPS_LOCHARDWARE | DSBCAPS_CTRL3D;
    desc.dwBufferBytes = DS_PROBE_BYTES;
    desc.lpwfxFormat   = &wf;
    IDirectSoundBuffer * buffer = nullptr;
    if (FAILED(DsCreateBuffer(&desc, &buffer)) || !buffer)
        return;
    HRESULT result = buffer->QueryInterface(IID_IDirectSoundBuffer8, (void **)&g_ds.probe);
    buffer->Release();
    if (FAILED(result) || !g_ds.probe) {
        g_ds.probe = nullptr;
        return;
    }
    if (FAILED(g_ds.probe->QueryInterface(IID_IKsPropertySet, (void **)&g_ds.props)) || !g_ds.props) {
        g_ds.props = nullptr;
        g_ds.probe->Release();
        g_ds.probe = nullptr;
    }
}

static void ReleaseAll () {
    SafeRelease(g_ds.probe);
    SafeRelease(g_ds.props);
    SafeRelease(g_ds.listener);
    SafeRelease(g_ds.primary);
    SafeRelease(g_ds.ds);
    if (g_ds.dll)
        FreeLibrary(g_ds.dll);
    ForgetAll();
    g_ds.usedLevel = 0;
}

static bool InitializeDevice () {
    g_ds.driverCount      = 0;
    g_ds.hwBuffers        = 0;
    g_ds.commitExceptions = 0;
    HWND window      = (HWND)SndGetWindow();
    if (!window)
        return false;

    g_ds.dll = LoadLibraryW(L"dsound.dll");
    if (!g_ds.dll)
        return false;
    DsCreate8Proc create = (DsCreate8Proc)(void *)GetProcAddress(g_ds.dll, "DirectSoundCreate8");
    if (!create || FAILED(create(nullptr, &g_ds.ds, nullptr)) || !g_ds.ds) {
        g_ds.ds = nullptr;
        return false;
    }
    if (s_wrapForTest)
        g_ds.ds = s_wrapForTest(g_ds.ds);
    g_ds.descSize = sizeof(DSBUFFERDESC);

    DSCAPS caps = {};
    caps.dwSize = sizeof(caps);
    g_ds.ds->GetCaps(&caps);
    DWORD speakers = 0;
    g_ds.speakerLayout = 0;
    if (SUCCEEDED(g_ds.ds->GetSpeakerConfig(&speakers))) {
        switch (DSSPEAKER_CONFIG(speakers)) {
        case DSSPEAKER_QUAD: g_ds.speakerLayout = 1; break;
        case DSSPEAKER_SURROUND: g_ds.speakerLayout = 2; break;
        case DSSPEAKER_5POINT1: g_ds.speakerLayout = 3; break;
        case DSSPEAKER_7POINT1: g_ds.speakerLayout = 4; break;
        default: break;
        }
    }
    if (g_ds.quality)
        g_ds.ds->SetSpeakerConfig(DSSPEAKER_STEREO);

    bool priority = SUCCEEDED(g_ds.ds->SetCooperativeLevel(window, DSSCL_PRIORITY));
    if (!priority)
        g_ds.ds->SetCooperativeLevel(window, DSSCL_NORMAL);

    DSBUFFERDESC desc = {};
    desc.dwFlags      = DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D;
    if (FAILED(DsCreateBuffer(&desc, &g_ds.primary)) || !g_ds.primary) {
        desc         = DSBUFFERDESC();
        desc.dwFlags = DSBCAPS_PRIMARYBUFFER;
        if (FAILED(DsCreateBuffer(&desc, &g_ds.primary)) || !g_ds.primary) {
            g_ds.primary = nullptr;
            return false;
        }
    }
    else if (FAILED(g_ds.primary->QueryInterface(IID_IDirectSound3DListener, (void **)&g_ds.listener))) {
        g_ds.listener = nullptr;
    }
    if (g_ds.listener) {
        // World units are inches.
        g_ds.listener->SetDistanceFactor(0.0254f, DS3D_DEFERRED);
        g_ds.listener->SetRolloffFactor(g_ds.rolloff, DS3D_DEFERRED);
    }
    if (priority) {
        WAVEFORMATEX wf;
        FillFormat(&wf, 2, 44100);
        g_ds.primary->SetFormat(&wf);
    }
    g_ds.primary->Play(0, 0, DSBPLAY_LOOPING);

    g_ds.channels3d = CountHardwareChannels(true, false);
    g_ds.channels2d = CountHardwareChannels(false, true);
    MakeEaxProbe();
    g_ds.detectedLevel = DsEaxDetect();
    DsEnumerateDrivers();

    int level = g_ds.detectedLevel;
    if (level > g_ds.roomEffectLimit)
        level = g_ds.roomEffectLimit;
    if (level > 3)
        level = 3;
    g_ds.usedLevel = level < 0 ? 0 : level;
    return true;
}

static void InitializeProc (void * param) {
    *(bool *)param = InitializeDevice();
}

bool CDsDevice::Initialize () {
    // A second start without a shutdown would lose the first one's interfaces.
    if (g_ds.ds)
        ReleaseAll();
    bool ok = false;
    if (!EdGuardCall(InitializeProc, &ok, CatchAll, nullptr)) {
        LogPrint(LOG_ERROR, "DirectSound initialization exception caught");
        // The interfaces may be in any state: forgotten, never released.
        ForgetAll();
        g_ds.usedLevel = 0;
        return false;
    }
    if (!ok)
        ReleaseAll();
    return ok;
}

void CDsDevice::Shutdown () {
    ReleaseAll();
}

//============================================================================
// Buffers
//============================================================================
void CDsDevice::AddRef (SndDevBuffer buffer) {
    ASSERT_TEXT(buffer, "dsb");
    Dsb(buffer)->AddRef();
}

SndDevBuffer CDsDevice::CreateSound (u32 flags, const SndWaveFormat & format, u32 bytes, const void * data) {
    if (!g_ds.ds)
        return nullptr;
    WAVEFORMATEX wf;
    memcpy(&wf, &format, sizeof(wf));
    static_assert(sizeof(WAVEFORMATEX) == sizeof(SndWaveFormat), "wave format record");

    DSBUFFERDESC desc  = {};
    desc.dwFlags       = DSBCAPS_GLOBALFOCUS | DSBCAPS_CTRLVOLUME;
    desc.dwBufferBytes = bytes;
    desc.lpwfxFormat   = &wf;
    bool hardware      = false;
    if (flags & SND_FLAG_STREAMING) {
        desc.dwFlags |= DSBCAPS_GETCURRENTPOSITION2;
        hardware      = SndGetHwMode() == 0;
    }
    desc.dwFlags |= hardware ? DSBCAPS_LOCHARDWARE : DSBCAPS_LOCSOFTWARE;
    if (flags & SND_FLAG_PITCH)
        desc.dwFlags |= DSBCAPS_CTRLFREQUENCY;
    if ((flags & SND_FLAG_3D) && g_ds.listener) {
        desc.dwFlags |= DSBCAPS_CTRL3D | DSBCAPS_MUTE3DATMAXDISTANCE;
        if (hardware)
            desc.guid3DAlgorithm = s_dsAlgorithmHigh;
        else
            desc.guid3DAlgorithm = SndGetSpeakerMode() <= 2 ? DS3DALG_NO_VIRTUALIZATION : s_dsAlgorithmHigh;
    }
    else if (flags & SND_FLAG_PAN) {
        desc.dwFlags |= DSBCAPS_CTRLPAN;
    }

    IDirectSoundBuffer * made   = nullptr;
    HRESULT              result = DsCreateBuffer(&desc, &made);
    IDirectSoundBuffer8 * dsb   = nullptr;
    if (SUCCEEDED(result) && made) {
        result = made->QueryInterface(IID_IDirectSoundBuffer8, (void **)&dsb);
        made->Release();
        if (FAILED(result))
            dsb = nullptr;
    }
    if (!dsb) {
        LogPrint(LOG_ERROR, "DsDevice::CreateSound() failed %#x", (unsigned)result);
        NoteDriverLoss(result);
        return nullptr;
    }

    if (data) {
        void * p1 = nullptr, *p2 = nullptr;
        DWORD  n1 = 0, n2 = 0;
        result = dsb->Lock(0, bytes, &p1, &n1, &p2, &n2, 0);
        if (FAILED(result)) {
            LogPrint(LOG_ERROR, "DsDev::CreateSound() lock failed %#x", (unsigned)result);
            dsb->Release();
            return nullptr;
        }
        // The lock never gives more than the buffer holds.
        memcpy(p1, data, n1 < bytes ? n1 : bytes);
        if (p2 && n1 < bytes)
            memcpy(p2, (const u8 *)data + n1, n2 < bytes - n1 ? n2 : bytes - n1);
        result = dsb->Unlock(p1, n1, p2, n2);
        if (FAILED(result))
            LogPrint(LOG_DEBUG, "DsDev::CreateSound() unlock failed %#x", (unsigned)result);
    }
    if (hardware)
        ++g_ds.hwBuffers;
    return dsb;
}

// A hardware copy of the buffer's data, or null.
static IDirectSoundBuffer8 * HardwareCopy (IDirectSoundBuffer8 * source, const DSBCAPS & caps) {
    WAVEFORMATEX wf = {};
    if (FAILED(source->GetFormat(&wf, sizeof(wf), nullptr)))
        return nullptr;
    DSBUFFERDESC desc  = {};
    desc.dwFlags       = (caps.dwFlags & ~DSBCAPS_LOCSOFTWARE) | DSBCAPS_LOCHARDWARE;
    desc.dwBufferBytes = caps.dwBufferBytes;
    desc.lpwfxFormat   = &wf;
    IDirectSoundBuffer * made = nullptr;
    if (FAILED(DsCreateBuffer(&desc, &made)) || !made)
        return nullptr;
    IDirectSoundBuffer8 * copy = nullptr;
    HRESULT result = made->QueryInterface(IID_IDirectSoundBuffer8, (void **)&copy);
    made->Release();
    if (FAILED(result) || !copy)
        return nullptr;

    void * to1 = nullptr, *to2 = nullptr, *from1 = nullptr, *from2 = nullptr;
    DWORD  toBytes1 = 0, toBytes2 = 0, fromBytes1 = 0, fromBytes2 = 0;
    result = copy->Lock(0, caps.dwBufferBytes, &to1, &toBytes1, &to2, &toBytes2, 0);
    if (SUCCEEDED(result)) {
        result = source->Lock(0, caps.dwBufferBytes, &from1, &fromBytes1, &from2, &fromBytes2, 0);
        if (FAILED(result)) {
            HRESULT unlocked = copy->Unlock(to1, toBytes1, to2, toBytes2);
            if (FAILED(unlocked))
                LogPrint(LOG_DEBUG, "DsUnlock failed %#x", (unsigned)unlocked);
        }
    }
    if (FAILED(result)) {
        LogPrint(LOG_DEBUG, "DsDev::DsLock() failed %#x", (unsigned)result);
        copy->Release();
        return nullptr;
    }
    // Both locks cover the same size from offset 0: one piece each.
    DWORD bytes = toBytes1 < fromBytes1 ? toBytes1 : fromBytes1;
    memcpy(to1, from1, bytes);
    HRESULT unlocked = copy->Unlock(to1, toBytes1, to2, toBytes2);
    if (FAILED(unlocked))
        LogPrint(LOG_DEBUG, "DsUnlock failed %#x", (unsigned)unlocked);
    unlocked = source->Unlock(from1, fromBytes1, from2, fromBytes2);
    if (FAILED(unlocked))
        LogPrint(LOG_DEBUG, "DsUnlock failed %#x", (unsigned)unlocked);
    ++g_ds.hwBuffers;
    return copy;
}

SndDevBuffer CDsDevice::DuplicateSound (SndDevBuffer buffer) {
    ASSERT_TEXT(buffer, "old_dsb");
    if (!g_ds.ds)
        return nullptr;
    IDirectSoundBuffer8 * source = Dsb(buffer);
    DSBCAPS caps = {};
    caps.dwSize  = sizeof(caps);
    if (FAILED(source->GetCaps(&caps)))
        return nullptr;
    unsigned mode = SndGetHwMode();
    bool tryHardware = !(mode == 2 || (mode == 1 && !(caps.dwFlags & DSBCAPS_CTRL3D)) ||
                         g_ds.hwBuffers >= g_ds.maxHwBuffers);
    if (tryHardware) {
        if (IDirectSoundBuffer8 * copy = HardwareCopy(source, caps))
            return copy;
    }
    if (mode == 0)
        return nullptr;

    IDirectSoundBuffer * dup    = nullptr;
    HRESULT              result = g_ds.ds->DuplicateSoundBuffer((IDirectSoundBuffer *)source, &dup);
    if (FAILED(result) || !dup) {
        NoteDriverLoss(result);
        return nullptr;
    }
    IDirectSoundBuffer8 * dsb = nullptr;
    result = dup->QueryInterface(IID_IDirectSoundBuffer8, (void **)&dsb);
    dup->Release();
    if (FAILED(result) || !dsb)
        return nullptr;
    // A duplicate of a hardware buffer is one more hardware buffer, which its
    // release will take off the count again.
    DSBCAPS dupCaps = {};
    dupCaps.dwSize  = sizeof(dupCaps);
    if (SUCCEEDED(dsb->GetCaps(&dupCaps)) && (dupCaps.dwFlags & DSBCAPS_LOCHARDWARE))
        ++g_ds.hwBuffers;
    return dsb;
}

void CDsDevice::Release (SndDevBuffer buffer) {
    ASSERT_TEXT(buffer, "dsb");
    DSBCAPS caps = {};
    caps.dwSize  = sizeof(caps);
    bool hardware = SUCCEEDED(Dsb(buffer)->GetCaps(&caps)) && (caps.dwFlags & DSBCAPS_LOCHARDWARE);
    if (!Dsb(buffer)->Release() && hardware)
        --g_ds.hwBuffers;
}

bool CDsDevice::GetPosition (SndDevBuffer buffer, u32 * position) {
    ASSERT_TEXT(buffer, "dsb");
    DWORD play = 0;
    if (FAILED(Dsb(buffer)->GetCurrentPosition(&play, nullptr)))
        return false;
    *position = play;
    return true;
}

bool CDsDevice::Lock (SndDevBuffer buffer, u32 offset, u32 bytes, void ** ptr1, u32 * bytes1, void ** ptr2,
                      u32 * bytes2) {
    ASSERT_TEXT(buffer, "dsb");
    void * p1 = nullptr, *p2 = nullptr;
    DWORD  n1 = 0, n2 = 0;
    HRESULT result = Dsb(buffer)->Lock(offset, bytes, &p1, &n1, ptr2 ? &p2 : nullptr, ptr2 ? &n2 : nullptr, 0);
    if (result == DSERR_BUFFERLOST) {
        Dsb(buffer)->Restore();
        result = Dsb(buffer)->Lock(offset, bytes, &p1, &n1, ptr2 ? &p2 : nullptr, ptr2 ? &n2 : nullptr, 0);
    }
    if (FAILED(result))
        return false;
    *ptr1   = p1;
    *bytes1 = n1;
    if (ptr2)
        *ptr2 = p2;
    if (bytes2)
        *bytes2 = ptr2 ? n2 : 0;
    return true;
}

void CDsDevice::Unlock (SndDevBuffer buffer, void * ptr1, u32 bytes1, void * ptr2, u32 bytes2, u32) {
    ASSERT_TEXT(buffer, "dsb");
    Dsb(buffer)->Unlock(ptr1, bytes1, ptr2, bytes2);
}

//============================================================================
// Playing
//============================================================================
void CDsDevice::SetVolume (SndDevBuffer buffer, i32 volume) {
    ASSERT_TEXT(buffer, "dsb");
    // The music library's volumes can come above full: they play at full.
    if (volume > DSBVOLUME_MAX)
        volume = DSBVOLUME_MAX;
    if (volume < DSBVOLUME_MIN)
        volume = DSBVOLUME_MIN;
    Dsb(buffer)->SetVolume(volume);
}

void CDsDevice::SetPan (SndDevBuffer buffer, float pan) {
    ASSERT_TEXT(buffer, "dsb");
    Dsb(buffer)->SetPan((LONG)(pan * 10000.0f));
}

void CDsDevice::SetFrequency (SndDevBuffer buffer, u32 samplesPerSec) {
    ASSERT_TEXT(buffer, "dsb");
    Dsb(buffer)->SetFrequency(samplesPerSec);
}

void CDsDevice::Play (const SndPlayParams & params, const SndWaveFormat & format, SndDevBuffer buffer) {
    ASSERT_TEXT(buffer, "dsb");
    IDirectSoundBuffer8 * dsb = Dsb(buffer);
    SetVolume(buffer, params.volume);
    if (params.flags & SND_FLAG_PAN)
        dsb->SetPan((LONG)(params.pan * 10000.0f));
    if (params.flags & SND_FLAG_PITCH)
        dsb->SetFrequency((DWORD)(format.samplesPerSec * params.pitch));
    if (!g_ds.failed && (params.flags & SND_FLAG_3D) && g_ds.listener) {
        IDirectSound3DBuffer * b3d = nullptr;
        if (SUCCEEDED(dsb->QueryInterface(IID_IDirectSound3DBuffer, (void **)&b3d)) && b3d) {
            float base = (params.flags & SND_FLAG_DISTANCE) ? params.distance : g_ds.defaultDistance;
            b3d->SetMinDistance(base * g_ds.minScale, DS3D_DEFERRED);
            b3d->SetMaxDistance(base * g_ds.maxScale, DS3D_DEFERRED);
            b3d->SetPosition(params.position[0], params.position[1], params.position[2], DS3D_DEFERRED);
            b3d->Release();
        }
    }
    bool    looping = (params.flags & (SND_FLAG_STREAMING | SND_FLAG_TIMED | SND_FLAG_LOOPING)) != 0;
    HRESULT result  = dsb->Play(0, 0, looping ? DSBPLAY_LOOPING : 0);
    NoteDriverLoss(result);
}

bool CDsDevice::IsPlaying (SndDevBuffer buffer) {
    ASSERT_TEXT(buffer, "dsb");
    DWORD   status = 0;
    HRESULT result = Dsb(buffer)->GetStatus(&status);
    NoteDriverLoss(result);
    return SUCCEEDED(result) && (status & DSBSTATUS_PLAYING);
}

void CDsDevice::EndLoop (SndDevBuffer buffer) {
    ASSERT_TEXT(buffer, "dsb");
    Dsb(buffer)->Play(0, 0, 0);
}

//============================================================================
// 3-D
//============================================================================
void CDsDevice::Set3dParams (float rolloff, float minScale, float maxScale, float defaultDistance) {
    g_ds.rolloff         = rolloff;
    g_ds.minScale        = minScale;
    g_ds.maxScale        = maxScale;
    g_ds.defaultDistance = defaultDistance;
    if (g_ds.listener)
        g_ds.listener->SetRolloffFactor(rolloff, DS3D_IMMEDIATE);
}

void CDsDevice::SetPosition (SndDevBuffer buffer, const float position[3]) {
    ASSERT_TEXT(buffer, "dsb");
    if (!g_ds.listener)
        return;
    IDirectSound3DBuffer * b3d = nullptr;
    if (SUCCEEDED(Dsb(buffer)->QueryInterface(IID_IDirectSound3DBuffer, (void **)&b3d)) && b3d) {
        b3d->SetPosition(position[0], position[1], position[2], DS3D_DEFERRED);
        b3d->Release();
    }
}

static void CommitProc (void *) {
    g_ds.listener->CommitDeferredSettings();
}

void CDsDevice::UpdateListener (const float position[3], const float forward[3]) {
    if (!g_ds.listener)
        return;
    g_ds.listener->SetPosition(position[0], position[1], position[2], DS3D_DEFERRED);
    g_ds.listener->SetOrientation(forward[0], forward[1], forward[2], 0.0f, 0.0f, -1.0f, DS3D_DEFERRED);
    if (EdGuardCall(CommitProc, nullptr, CatchAll, nullptr))
        return;
    LogPrint(LOG_ERROR, "DirectSound initialization exception caught");
    if (++g_ds.commitExceptions >= 2) {
        g_ds.failed = true;
        LogPrint(LOG_ERROR, "DsDevice::UpdateListener(): Unhandled exception in CommitDeferredSettings().");
    }
}

void CDsDevice::SetSourceEffect (SndDevBuffer buffer, const SndSourceEffect & effect) {
    ASSERT_TEXT(buffer, "dsb");
    if (!g_ds.usedLevel)
        return;
    DSBCAPS caps = {};
    caps.dwSize  = sizeof(caps);
    if (FAILED(Dsb(buffer)->GetCaps(&caps)))
        return;
    if ((caps.dwFlags & (DSBCAPS_LOCHARDWARE | DSBCAPS_CTRL3D)) != (DSBCAPS_LOCHARDWARE | DSBCAPS_CTRL3D))
        return;
    DsEaxSetSource(Dsb(buffer), effect);
}

//============================================================================
// Test seams
//============================================================================
void DsSetWrapForTest (DsWrapProc wrap) {
    s_wrapForTest = wrap;
}

u32 DsGetDescriptorSizeForTest () {
    return g_ds.descSize;
}

int DsGetUsedLevelForTest () {
    return g_ds.usedLevel;
}

int DsGetDetectedLevelForTest () {
    return g_ds.detectedLevel;
}

void DsResetSettingsForTest () {
    g_ds.roomEffectLimit  = 5;
    g_ds.maxHwBuffers     = DS_MAX_HW_BUFFERS;
    g_ds.quality          = 0;
    g_ds.commitExceptions = 0;
    g_ds.failed           = false;
}
