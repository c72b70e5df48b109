// SndDevice: the interface between the sound engine and its interchangeable devices, and the level meter.
#pragma once

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Types.h"

//============================================================================
// Formats and the play record
//============================================================================
// The standard 18-byte wave format record; all data handed to a device is
// 16-bit PCM, mono or stereo.
#pragma pack(push, 1)
struct SndWaveFormat {
    u16 formatTag;
    u16 channels;
    u32 samplesPerSec;
    u32 avgBytesPerSec;
    u16 blockAlign;
    u16 bitsPerSample;
    u16 extraSize;
};
#pragma pack(pop)
static_assert(sizeof(SndWaveFormat) == 18, "wave format record");

// A key of an envelope: a value reached at a time (ms from the sound's start).
template <typename T>
struct SndEnvelopeKey {
    T   value;
    u32 time;
};

template <typename T>
struct SndEnvelope {
    SndEnvelope () : m_keys(32), m_index(0), m_elapsed(0) {}
    TArray<SndEnvelopeKey<T>> m_keys;
    u32                       m_index;
    u32                       m_elapsed;
};

// How a sound is to be played: built by the play calls and scripts, copied
// into each sound, read by the devices' Play.
struct SndPlayParams {
    u32                  flags;
    i32                  volume;        // mB, set by a script
    i32                  handleVolume;  // mB, set through SndSetHandleVolume
    i32                  curVolume;     // the level last handed to the device
    float                pan;
    float                pitch;
    float                distance;
    u32                  timeLimit;
    float                position[3];
    u32                  category;
    SndEnvelope<i32>     volumeEnv;
    SndEnvelope<float>   pitchEnv;
    SndEnvelope<float>   panEnv;
};

// A device's buffer; what it points to is private to the device that made it.
typedef void * SndDevBuffer;

// The listener's reverb, device-independent; 23 fields of 32 bits.
struct SndRoomPreset {
    i32   room;
    i32   roomHF;
    i32   roomLF;
    float roomRolloffFactor;
    float decayTime;
    float decayHFRatio;
    float decayLFRatio;
    i32   reflections;
    float reflectionsDelay;
    float reflectionsPan[3];
    float echoTime;
    float echoDepth;
    float modulationTime;
    float modulationDepth;
    i32   reverb;
    float reverbDelay;
    float reverbPan[3];
    float environmentDiffusion;
    float airAbsorptionHF;
};
static_assert(sizeof(SndRoomPreset) == 23 * 4, "room preset record");

// One 3-D sound's reverb send and filtering; 12 fields of 32 bits.
struct SndSourceEffect {
    i32   direct;
    i32   directHF;
    i32   room;
    i32   roomHF;
    float roomRolloffFactor;
    i32   obstruction;
    float occlusionRoomRatio;
    float obstructionLFRatio;
    i32   occlusion;
    float occlusionLFRatio;
    i32   exclusion;
    float exclusionLFRatio;
};
static_assert(sizeof(SndSourceEffect) == 12 * 4, "source effect record");

#define SND_DEVICE_NAME_CHARS 48

//============================================================================
// The device interface (33 operations in this slot order)
//============================================================================
class CSndDevice {
public:
    virtual void         AddRef (SndDevBuffer buffer)                                                    = 0;
    virtual SndDevBuffer CreateSound (u32 flags, const SndWaveFormat & format, u32 bytes, const void * data) = 0;
    virtual void         Shutdown ()                                                                     = 0;
    virtual SndDevBuffer DuplicateSound (SndDevBuffer buffer)                                            = 0;
    virtual bool         HasFailed ()                                                                    = 0;
    virtual int          GetBufferCount ()                                                               = 0;
    virtual const char * GetDeviceName ()                                                                = 0;
    virtual int          GetRoomEffectLevel ()                                                           = 0;
    virtual int          Get2dChannels ()                                                                = 0;
    virtual int          Get3dChannels ()                                                                = 0;
    virtual bool         GetPosition (SndDevBuffer buffer, u32 * position)                               = 0;
    virtual int          GetSpeakerLayout ()                                                             = 0;
    virtual const char * GetVendorName ()                                                                = 0;
    virtual bool         Initialize ()                                                                   = 0;
    virtual bool         Lock (SndDevBuffer buffer, u32 offset, u32 bytes, void ** ptr1, u32 * bytes1, void ** ptr2,
                               u32 * bytes2)                                                             = 0;
    virtual void         Play (const SndPlayParams & params, const SndWaveFormat & format, SndDevBuffer buffer) = 0;
    virtual bool         IsPlaying (SndDevBuffer buffer)                                                 = 0;
    virtual void         Release (SndDevBuffer buffer)                                                   = 0;
    virtual void         SetRoomEffectLimit (int level)                                                  = 0;
    virtual void         SetMaxHardwareBuffers (int count)                                               = 0;
    virtual void         SetQuality (int stereo)                                                         = 0;
    virtual void         Set3dParams (float rolloff, float minScale, float maxScale, float defaultDistance) = 0;
    virtual void         ClearFailure ()                                                                 = 0;
    virtual void         EndLoop (SndDevBuffer buffer)                                                   = 0;
    virtual void         Update ()                                                                       = 0;
    virtual void         SetFrequency (SndDevBuffer buffer, u32 samplesPerSec)                           = 0;
    virtual void         UpdateListener (const float position[3], const float forward[3])               = 0;
    virtual void         SetRoomPreset (const SndRoomPreset & preset)                                    = 0;
    virtual void         SetPan (SndDevBuffer buffer, float pan)                                         = 0;
    virtual void         SetPosition (SndDevBuffer buffer, const float position[3])                      = 0;
    virtual void         SetSourceEffect (SndDevBuffer buffer, const SndSourceEffect & effect)           = 0;
    virtual void         SetVolume (SndDevBuffer buffer, i32 volume)                                     = 0;
    virtual void         Unlock (SndDevBuffer buffer, void * ptr1, u32 bytes1, void * ptr2, u32 bytes2, u32 written) = 0;
};

// The room effects' records brought into their ranges, as a device takes them.
void SndRoomPresetClamp (SndRoomPreset * preset);
void SndSourceEffectClamp (SndSourceEffect * effect);

// Every device is one static instance reached through its getter.
CSndDevice * SndGetNullDevice ();
CSndDevice * SndGetMuteDevice ();
CSndDevice * SndGetDsDevice ();
CSndDevice * SndGetFModDevice ();
CSndDevice * SndGetOpenALDevice ();

// The engine's hardware 3-D mode, which decides where a device puts its
// buffers: 0 hardware 3-D in use, 1 hardware for 3-D sounds only, 2 off.
unsigned SndGetHwMode ();

// Levels below this are silence for every device.
#define SND_MIN_VOLUME (-10000)
#define SND_MAX_VOLUME 0

//============================================================================
// Level meter
//============================================================================
#define SND_FILTER_READ_RESET 200

class SndFilter {
public:
    virtual ~SndFilter () {}
    virtual void Attach (const SndWaveFormat & format, u32 ringSize)    = 0;
    virtual void GetLevel (float * level)                               = 0;
    virtual void Process (const i16 * samples, u32 bytes)               = 0;
    virtual void Reset ()                                               = 0;

    i32           m_refCount;
    SndWaveFormat m_format;
    u32           m_ringSize;
    u32           m_readStep;
    float *       m_ring;
    u32           m_readIndex;
    u32           m_writeIndex;
    u32           m_blockLength;
    u32           m_blockCount;
    float         m_blockPeak;
    float         m_level;
    float         m_velocity;
    bool          m_hasData;
    SndFilter *   m_next;
};

// Kind 0, the level meter, is the only kind.
SndFilter * SndFilterCreate (unsigned kind);
// Operations on a chain through m_next.
void        SndFilterChainAddRef (SndFilter * chain);
void        SndFilterChainRelease (SndFilter * chain);
void        SndFilterChainSetReadStep (SndFilter * chain, u32 step);
void        SndFilterChainProcess (SndFilter * chain, const i16 * samples, u32 bytes);
void        SndFilterChainReset (SndFilter * chain);
void        SndFilterChainAttach (SndFilter * chain, const SndWaveFormat & format, u32 ringSize);
