// SndEax: the reverb records of EAX 3 and later, as DirectSound's property sets and OpenAL's EAX entry both take them.
#pragma once

#include "Base/Rtl/Types.h"

// Byte-exact with the drivers' records: no pointer, 4-byte packing.
#pragma pack(push, 4)
struct SndEaxListener {
    u32   environment;
    float environmentSize;
    float environmentDiffusion;
    i32   room;
    i32   roomHF;
    i32   roomLF;
    float decayTime;
    float decayHFRatio;
    float decayLFRatio;
    i32   reflections;
    float reflectionsDelay;
    float reflectionsPan[3];
    i32   reverb;
    float reverbDelay;
    float reverbPan[3];
    float echoTime;
    float echoDepth;
    float modulationTime;
    float modulationDepth;
    float airAbsorptionHF;
    float hfReference;
    float lfReference;
    float roomRolloffFactor;
    u32   flags;
};
static_assert(sizeof(SndEaxListener) == 112, "EAX 3 listener record");

struct SndEaxSource {
    i32   direct;
    i32   directHF;
    i32   room;
    i32   roomHF;
    i32   obstruction;
    float obstructionLFRatio;
    i32   occlusion;
    float occlusionLFRatio;
    float occlusionRoomRatio;
    float occlusionDirectRatio;
    i32   exclusion;
    float exclusionLFRatio;
    i32   outsideVolumeHF;
    float dopplerFactor;
    float rolloffFactor;
    float roomRolloffFactor;
    float airAbsorptionFactor;
    u32   flags;
};
static_assert(sizeof(SndEaxSource) == 72, "EAX 3 source record");
#pragma pack(pop)

struct SndRoomPreset;
struct SndSourceEffect;

// The listener's record of a room preset: environment 0 of size 7.5, the
// references at 5,000 and 250 Hz, flags 0x20.
void SndEaxListenerFromPreset (const SndRoomPreset & preset, SndEaxListener * record);
// A source's record of its effect; the Doppler and air absorption factors
// are each device's own.
void SndEaxSourceFromEffect (const SndSourceEffect & effect, float doppler, float airAbsorption, SndEaxSource * record);
