// AlStandIn: the test switch of the tests' own OpenAL32.dll, which mixes its sources into a stereo sink the tests read.
#pragma once

// The sink's rate: a source at this rate and pitch 1 moves one frame per frame mixed.
#define AL_STANDIN_SINK_RATE 44100
#define AL_STANDIN_DEVICE    "Valdren Test Sink"
#define AL_STANDIN_VENDOR    "Valdren Stand-In"

// Switch bits: recording, and the failures the stand-in injects while a bit is set.
enum {
    AL_STANDIN_RECORD           = 0x001, // one text line per call that changes something, with its arguments
    AL_STANDIN_FAIL_OPEN        = 0x002, // alcOpenDevice answers null
    AL_STANDIN_FAIL_CONTEXT     = 0x004, // alcCreateContext answers null
    AL_STANDIN_NO_EFX           = 0x008, // the device does not list ALC_EXT_EFX
    AL_STANDIN_NO_EAX_ENTRY     = 0x010, // alGetProcAddress knows no EAXSetDirect
    AL_STANDIN_FAIL_GEN_SOURCES = 0x020, // alGenSources raises AL_OUT_OF_MEMORY and makes none
    AL_STANDIN_FAIL_DELETE      = 0x040, // alDeleteSources and alDeleteBuffers raise AL_INVALID_NAME
    AL_STANDIN_FAIL_BUFFER_DATA = 0x080, // alBufferData raises AL_OUT_OF_MEMORY and stores nothing
};

// Exported by OpenAL32.dll; find them with GetProcAddress.
// Sets the switch bits and answers the previous ones. Switching recording on starts an empty record.
typedef unsigned(__stdcall * AlStandInSetTestFn)(unsigned flags);
// Copies the record (lines ending in '\n') into out, cut to size - 1 bytes and ended by a zero, empties
// it and answers its full length.
typedef unsigned(__stdcall * AlStandInTakeRecordFn)(char * out, unsigned size);
// Mixes the playing sources into frames of interleaved 16-bit stereo, moving them on; answers how many
// sources played.
typedef unsigned(__stdcall * AlStandInMixFn)(short * out, unsigned frames);
// Copies the last record EAXSetDirect was given into out (at most size bytes); answers its size.
typedef unsigned(__stdcall * AlStandInLastEaxFn)(void * out, unsigned size);
// The live sources and buffers.
typedef void(__stdcall * AlStandInCountsFn)(unsigned * sources, unsigned * buffers);
#define AL_STANDIN_SET_TEST    "VdAlStandInSetTest"
#define AL_STANDIN_TAKE_RECORD "VdAlStandInTakeRecord"
#define AL_STANDIN_MIX         "VdAlStandInMix"
#define AL_STANDIN_LAST_EAX    "VdAlStandInLastEax"
#define AL_STANDIN_COUNTS      "VdAlStandInCounts"
