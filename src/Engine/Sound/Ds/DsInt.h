// DsInt: what the DirectSound device's files share: its interfaces, its state and the reverb records.
#pragma once

#include "Engine/Sound/SndDevice.h"
#include "Engine/Sound/SndEax.h"

#include <windows.h>
#include <mmsystem.h>
#include <mmreg.h>
#include <dsound.h>

#include <atomic>

#define DS_NAME_CHARS     SND_DEVICE_NAME_CHARS
#define DS_MAX_HW_BUFFERS 256
#define DS_PROBE_BYTES    16

// The device's state; every field but the counters is touched only by the
// game thread's Initialize and Shutdown, and read by both threads between them.
struct DsState {
    HMODULE                  dll;
    IDirectSound8 *          ds;
    IDirectSoundBuffer *     primary;
    IDirectSound3DListener * listener;
    IDirectSoundBuffer8 *    probe;
    IKsPropertySet *         props;
    DWORD                    descSize;      // sizeof(DSBUFFERDESC), or the older descriptor's size
    char                     deviceName[DS_NAME_CHARS];
    char                     vendorName[DS_NAME_CHARS];
    int                      detectedLevel;
    int                      usedLevel;
    int                      channels3d;
    int                      channels2d;
    // Changed by the game thread and the decode thread alike.
    std::atomic<int>         hwBuffers;
    std::atomic<bool>        failed;
    int                      driverCount;
    int                      speakerLayout;
    int                      roomEffectLimit;
    int                      maxHwBuffers;
    int                      quality;
    float                    rolloff;
    float                    minScale;
    float                    maxScale;
    float                    defaultDistance;
    int                      commitExceptions;
    bool                     enumerated;
};
extern DsState g_ds;

// Creates a buffer with the device's descriptor size, falling back once for
// good to the older descriptor when DirectSound refuses the newer one.
HRESULT DsCreateBuffer (DSBUFFERDESC * desc, IDirectSoundBuffer ** buffer);

// EAX: the level the probe's property set supports under the room-effect limit.
int  DsEaxDetect ();
void DsEaxSetRoom (const SndRoomPreset & preset);
void DsEaxSetSource (IDirectSoundBuffer8 * buffer, const SndSourceEffect & effect);

// The sound drivers, once per process; the report goes to the crash report.
void DsEnumerateDrivers ();

//============================================================================
// Reverb property records, as the property sets take them
//============================================================================
#pragma pack(push, 4)
struct DsEax2Listener {
    i32   room;
    i32   roomHF;
    float roomRolloffFactor;
    float decayTime;
    float decayHFRatio;
    i32   reflections;
    float reflectionsDelay;
    i32   reverb;
    float reverbDelay;
    u32   environment;
    float environmentSize;
    float environmentDiffusion;
    float airAbsorptionHF;
    u32   flags;
};
static_assert(sizeof(DsEax2Listener) == 56, "EAX 2 listener record");

typedef SndEaxListener DsEax3Listener;

struct DsEax2Buffer {
    i32   direct;
    i32   directHF;
    i32   room;
    i32   roomHF;
    float roomRolloffFactor;
    i32   obstruction;
    float obstructionLFRatio;
    i32   occlusion;
    float occlusionRatio;
    float occlusionRoomRatio;
    i32   outsideVolumeHF;
    float airAbsorptionFactor;
    u32   flags;
};
static_assert(sizeof(DsEax2Buffer) == 52, "EAX 2 buffer record");

typedef SndEaxSource DsEax3Buffer;
#pragma pack(pop)

// Property sets of the EAX generations; property 1 of a listener or buffer
// set carries all its parameters.
extern const GUID g_dsEax2Listener;
extern const GUID g_dsEax2Buffer;
extern const GUID g_dsEax3Listener;
extern const GUID g_dsEax3Buffer;
#define DS_EAX_ALL_PARAMETERS 1
