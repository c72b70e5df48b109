// SndKit: the sound kit's library as this program calls it: its entries, records and codes, found by name in
// the kit's DLL at run time; and the test switch of the project's own kit.
#pragma once

#define SND_KIT_DLL L"VdSoundKit.dll"
#define SND_KIT_API __stdcall

// Every entry answers a result: 0 success, anything else a failure.
#define SND_KIT_OK 0

typedef struct SndKitSystem  SndKitSystem;
typedef struct SndKitSound   SndKitSound;
typedef struct SndKitChannel SndKitChannel;

struct SndKitVector {
    float x, y, z;
};

// Speaker modes of the kit.
enum {
    SND_KIT_SPEAKER_RAW,
    SND_KIT_SPEAKER_MONO,
    SND_KIT_SPEAKER_STEREO,
    SND_KIT_SPEAKER_QUAD,
    SND_KIT_SPEAKER_SURROUND,
    SND_KIT_SPEAKER_5POINT1,
    SND_KIT_SPEAKER_7POINT1,
};

// Output types: the kit's default choice, its own DirectSound output, WinMM and ASIO.
#define SND_KIT_OUTPUT_AUTO        0
#define SND_KIT_OUTPUT_DSOUND      6
#define SND_KIT_OUTPUT_WINMM       7
#define SND_KIT_OUTPUT_ASIO        10

// Driver capability bits.
#define SND_KIT_CAPS_HARDWARE_EMULATED 0x0002u
#define SND_KIT_CAPS_EAX2              0x0100u
#define SND_KIT_CAPS_EAX3              0x0200u
#define SND_KIT_CAPS_EAX4              0x0400u

// Mode bits of a sound.
#define SND_KIT_MODE_LOOP_OFF      0x00000001u
#define SND_KIT_MODE_LOOP_NORMAL   0x00000002u
#define SND_KIT_MODE_2D            0x00000008u
#define SND_KIT_MODE_3D            0x00000010u
#define SND_KIT_MODE_SOFTWARE      0x00000040u
#define SND_KIT_MODE_OPENMEMORY    0x00000800u
#define SND_KIT_MODE_OPENRAW       0x00001000u
#define SND_KIT_MODE_WORLD_3D      0x00080000u

// Sample formats.
#define SND_KIT_FORMAT_PCM16 2

// The extended creation record of a sound from memory; the kit reads the
// fields its size covers.
struct SndKitCreateInfo {
    int      size;              // sizeof(SndKitCreateInfo)
    unsigned length;            // bytes of PCM
    unsigned fileOffset;
    int      channels;
    int      defaultFrequency;
    int      format;            // SND_KIT_FORMAT_*
    unsigned reserved[21];
};
static_assert(sizeof(SndKitCreateInfo) == 108, "the kit's creation record");

#define SND_KIT_ENTRIES(X)                                                                                      \
    X(SystemCreate, (SndKitSystem * *system))                                                                   \
    X(SystemRelease, (SndKitSystem * system))                                                                   \
    X(GetNumDrivers, (SndKitSystem * system, int * count))                                                      \
    X(GetDriverName, (SndKitSystem * system, int id, char * name, int chars))                                  \
    X(GetDriverCaps, (SndKitSystem * system, int id, unsigned * caps, int * minFrequency, int * maxFrequency,  \
                      int * speakerMode))                                                                       \
    X(SetSoftwareChannels, (SndKitSystem * system, int count))                                                  \
    X(SetSpeakerMode, (SndKitSystem * system, int mode))                                                        \
    X(SetDspBufferSize, (SndKitSystem * system, unsigned samples, int count))                                  \
    X(SetOutput, (SndKitSystem * system, int output))                                                           \
    X(Init, (SndKitSystem * system, int channels, unsigned flags, void * window))                               \
    X(Update, (SndKitSystem * system))                                                                          \
    X(GetHardwareChannels, (SndKitSystem * system, int * channels2d, int * channels3d))                        \
    X(Set3dSettings, (SndKitSystem * system, float doppler, float distanceFactor, float rolloff))               \
    X(Set3dListener, (SndKitSystem * system, int listener, const SndKitVector * position,                      \
                      const SndKitVector * velocity, const SndKitVector * forward, const SndKitVector * up))    \
    X(CreateSound, (SndKitSystem * system, const void * data, unsigned mode, SndKitCreateInfo * info,          \
                    SndKitSound * *sound))                                                                      \
    X(PlaySound, (SndKitSystem * system, SndKitSound * sound, int paused, SndKitChannel * *channel))            \
    X(SoundLock, (SndKitSound * sound, unsigned offset, unsigned bytes, void ** ptr1, void ** ptr2,            \
                  unsigned * bytes1, unsigned * bytes2))                                                        \
    X(SoundUnlock, (SndKitSound * sound, void * ptr1, void * ptr2, unsigned bytes1, unsigned bytes2))          \
    X(SoundRelease, (SndKitSound * sound))                                                                      \
    X(ChannelStop, (SndKitChannel * channel))                                                                   \
    X(ChannelSetPaused, (SndKitChannel * channel, int paused))                                                  \
    X(ChannelSetVolume, (SndKitChannel * channel, float volume))                                                \
    X(ChannelSetFrequency, (SndKitChannel * channel, float hz))                                                 \
    X(ChannelSetPan, (SndKitChannel * channel, float pan))                                                      \
    X(ChannelGetPosition, (SndKitChannel * channel, unsigned * bytes))                                          \
    X(ChannelSet3dAttributes, (SndKitChannel * channel, const SndKitVector * position,                         \
                               const SndKitVector * velocity))                                                  \
    X(ChannelSet3dMinMaxDistance, (SndKitChannel * channel, float minDistance, float maxDistance))             \
    X(ChannelIsPlaying, (SndKitChannel * channel, int * playing))                                               \
    X(ChannelSetLoopCount, (SndKitChannel * channel, int count))

// The exported names are "SndKit" and the entry's name.
#define SND_KIT_TYPEDEF(name, args) typedef int(SND_KIT_API * SndKit##name##Fn) args;
SND_KIT_ENTRIES(SND_KIT_TYPEDEF)
#undef SND_KIT_TYPEDEF

//============================================================================
// The test switch of the project's own kit
//============================================================================
enum {
    SND_KIT_TEST_RECORD       = 0x01,   // one text line per kit call, with its arguments
    SND_KIT_TEST_FAIL_CREATE  = 0x02,   // SystemCreate fails
    SND_KIT_TEST_FAIL_INIT    = 0x04,   // Init fails
    SND_KIT_TEST_FAIL_CAPS    = 0x08,   // GetDriverCaps fails
    SND_KIT_TEST_FAIL_SOUND   = 0x10,   // CreateSound fails
    SND_KIT_TEST_FAIL_PLAY    = 0x20,   // PlaySound fails
    SND_KIT_TEST_DRIVERS      = 0x40,   // the drivers set by SetTestDrivers in place of DirectSound's
};
// Sets the switch bits and answers the previous ones; switching recording on starts an empty record.
typedef unsigned(SND_KIT_API * SndKitSetTestFn)(unsigned flags);
// Copies the record (lines ending in '\n') into out, cut to size - 1 bytes and ended by a zero, empties it
// and answers its full length.
typedef unsigned(SND_KIT_API * SndKitTakeRecordFn)(char * out, unsigned size);
// The drivers answered while SND_KIT_TEST_DRIVERS is set: count names with their capability flags,
// frequencies and speaker modes.
struct SndKitTestDriver {
    char     name[64];
    unsigned caps;
    int      minFrequency;
    int      maxFrequency;
    int      speakerMode;
};
typedef void(SND_KIT_API * SndKitSetTestDriversFn)(const SndKitTestDriver * drivers, int count);
#define SND_KIT_SET_TEST         "SndKitSetTest"
#define SND_KIT_TAKE_RECORD      "SndKitTakeRecord"
#define SND_KIT_SET_TEST_DRIVERS "SndKitSetTestDrivers"
