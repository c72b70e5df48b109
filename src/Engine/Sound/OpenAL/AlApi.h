// AlApi: the OpenAL 1.1 entries, constants and EAX records this program uses, declared by the project; the library is loaded at run time.
#pragma once

#include "Base/Rtl/Types.h"
#include "Engine/Sound/SndEax.h"

typedef char         ALboolean;
typedef char         ALchar;
typedef int          ALint;
typedef unsigned int ALuint;
typedef int          ALsizei;
typedef int          ALenum;
typedef float        ALfloat;
typedef void         ALvoid;
typedef char         ALCboolean;
typedef char         ALCchar;
typedef int          ALCenum;
typedef int          ALCint;
struct ALCdevice;
struct ALCcontext;

#define AL_NONE                     0
#define AL_FALSE                    0
#define AL_TRUE                     1
#define AL_NO_ERROR                 0
#define AL_SOURCE_RELATIVE          0x0202
#define AL_PITCH                    0x1003
#define AL_POSITION                 0x1004
#define AL_LOOPING                  0x1007
#define AL_BUFFER                   0x1009
#define AL_GAIN                     0x100A
#define AL_ORIENTATION              0x100F
#define AL_SOURCE_STATE             0x1010
#define AL_INITIAL                  0x1011
#define AL_PLAYING                  0x1012
#define AL_STOPPED                  0x1014
#define AL_BUFFERS_QUEUED           0x1015
#define AL_BUFFERS_PROCESSED        0x1016
#define AL_REFERENCE_DISTANCE       0x1020
#define AL_ROLLOFF_FACTOR           0x1021
#define AL_MAX_DISTANCE             0x1023
#define AL_BYTE_OFFSET              0x1026
#define AL_FORMAT_MONO8             0x1100
#define AL_FORMAT_MONO16            0x1101
#define AL_FORMAT_STEREO8           0x1102
#define AL_FORMAT_STEREO16          0x1103
#define AL_FREQUENCY                0x2001
#define AL_SIZE                     0x2004
#define AL_INVALID_NAME             0xA001
#define AL_INVALID_VALUE            0xA003
#define AL_INVALID_OPERATION        0xA004
#define AL_OUT_OF_MEMORY            0xA005
#define AL_VENDOR                   0xB001
#define AL_INVERSE_DISTANCE_CLAMPED 0xD002
#define ALC_DEVICE_SPECIFIER        0x1005

// The library's file, looked for as the system looks for libraries.
#define AL_LIBRARY_NAME L"OpenAL32.dll"
#define AL_EFX_EXTENSION "ALC_EXT_EFX"

// The entries the device calls; every one must be there.
#define AL_CORE_ENTRIES(X)                                                                                  \
    X(ALCdevice *, alcOpenDevice, (const ALCchar * name))                                                  \
    X(ALCboolean, alcCloseDevice, (ALCdevice * device))                                                    \
    X(ALCcontext *, alcCreateContext, (ALCdevice * device, const ALCint * attributes))                     \
    X(ALCboolean, alcMakeContextCurrent, (ALCcontext * context))                                           \
    X(void, alcProcessContext, (ALCcontext * context))                                                     \
    X(void, alcDestroyContext, (ALCcontext * context))                                                     \
    X(const ALCchar *, alcGetString, (ALCdevice * device, ALCenum param))                                  \
    X(ALCboolean, alcIsExtensionPresent, (ALCdevice * device, const ALCchar * name))                       \
    X(void *, alGetProcAddress, (const ALchar * name))                                                     \
    X(ALenum, alGetError, ())                                                                              \
    X(const ALchar *, alGetString, (ALenum param))                                                         \
    X(void, alDistanceModel, (ALenum model))                                                               \
    X(void, alListenerfv, (ALenum param, const ALfloat * values))                                          \
    X(void, alGenSources, (ALsizei n, ALuint * sources))                                                   \
    X(void, alDeleteSources, (ALsizei n, const ALuint * sources))                                          \
    X(void, alSourcei, (ALuint source, ALenum param, ALint value))                                         \
    X(void, alSourcef, (ALuint source, ALenum param, ALfloat value))                                       \
    X(void, alSource3f, (ALuint source, ALenum param, ALfloat v1, ALfloat v2, ALfloat v3))                 \
    X(void, alGetSourcei, (ALuint source, ALenum param, ALint * value))                                    \
    X(void, alSourcePlay, (ALuint source))                                                                 \
    X(void, alSourceStop, (ALuint source))                                                                 \
    X(void, alSourceQueueBuffers, (ALuint source, ALsizei n, const ALuint * buffers))                      \
    X(void, alSourceUnqueueBuffers, (ALuint source, ALsizei n, ALuint * buffers))                          \
    X(void, alGenBuffers, (ALsizei n, ALuint * buffers))                                                   \
    X(void, alDeleteBuffers, (ALsizei n, const ALuint * buffers))                                          \
    X(void, alBufferData, (ALuint buffer, ALenum format, const ALvoid * data, ALsizei size, ALsizei freq)) \
    X(void, alGetBufferi, (ALuint buffer, ALenum param, ALint * value))

#define AL_ENTRY_TYPE(result, name, args) typedef result (*name##Fn) args;
AL_CORE_ENTRIES(AL_ENTRY_TYPE)
#undef AL_ENTRY_TYPE

struct AlEntries {
#define AL_ENTRY_FIELD(result, name, args) name##Fn name;
    AL_CORE_ENTRIES(AL_ENTRY_FIELD)
#undef AL_ENTRY_FIELD
};

//============================================================================
// EFX and its EAX entry
//============================================================================
struct AlGuid {
    u32 data1;
    u16 data2;
    u16 data3;
    u8  data4[8];
};
static_assert(sizeof(AlGuid) == 16, "GUID record");

typedef void (*alAuxiliaryEffectSlotiFn)(ALuint slot, ALenum param, ALint value);
typedef void (*alDeleteAuxiliaryEffectSlotsFn)(ALsizei n, const ALuint * slots);
typedef void (*alDeleteEffectsFn)(ALsizei n, const ALuint * effects);
typedef void (*alEffectfFn)(ALuint effect, ALenum param, ALfloat value);
typedef void (*alEffectfvFn)(ALuint effect, ALenum param, const ALfloat * values);
typedef void (*alEffectiFn)(ALuint effect, ALenum param, ALint value);
typedef void (*alGenAuxiliaryEffectSlotsFn)(ALsizei n, ALuint * slots);
typedef void (*alGenEffectsFn)(ALsizei n, ALuint * effects);
typedef ALenum (*EAXSetDirectFn)(ALCcontext * context, const AlGuid * propertySet, ALuint property, ALuint source,
                                 ALvoid * data, ALuint size);

// The nine entries bound with the extension, in this order.
#define AL_EFX_ENTRY_NAMES                                                                                   \
    "alAuxiliaryEffectSloti", "alDeleteAuxiliaryEffectSlots", "alDeleteEffects", "alEffectf", "alEffectfv", \
        "alEffecti", "alGenAuxiliaryEffectSlots", "alGenEffects", "EAXSetDirect"
#define AL_EFX_ENTRIES 9

struct AlEfxEntries {
    alAuxiliaryEffectSlotiFn       alAuxiliaryEffectSloti;
    alDeleteAuxiliaryEffectSlotsFn alDeleteAuxiliaryEffectSlots;
    alDeleteEffectsFn              alDeleteEffects;
    alEffectfFn                    alEffectf;
    alEffectfvFn                   alEffectfv;
    alEffectiFn                    alEffecti;
    alGenAuxiliaryEffectSlotsFn    alGenAuxiliaryEffectSlots;
    alGenEffectsFn                 alGenEffects;
    EAXSetDirectFn                 EAXSetDirect;
};
static_assert(sizeof(AlEfxEntries) == AL_EFX_ENTRIES * sizeof(void *), "one pointer per entry");

// Property 1 of each set takes the whole record.
#define AL_EAX_ALL_PARAMETERS 1
// The listener's reverb in effect slot 0, and one source's send.
#define AL_EAX_SLOT0_GUID  { 0xC4D79F1Eu, 0xF1AC, 0x436B, { 0xA8, 0x1D, 0xA7, 0x38, 0xE7, 0x04, 0x54, 0x69 } }
#define AL_EAX_SOURCE_GUID { 0x1B86B823u, 0x22DF, 0x4EAE, { 0x8B, 0x3C, 0x12, 0x78, 0xCE, 0x54, 0x42, 0x27 } }

typedef SndEaxListener AlEaxReverb;
typedef SndEaxSource   AlEaxSource;
