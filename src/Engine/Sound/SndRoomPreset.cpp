// SndRoomPreset: the room-effect presets the profile file gives, in file order.
#include "Engine/Sound/SndInt.h"

#include "Base/Rtl/Array.h"
#include "Base/Rtl/File.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"
#include "Base/Services/Profile.h"

const SndRoomPreset s_sndBasePreset = {
    -1000, -100, 0, 0.0f, 1.49f, 0.83f, 1.0f, -2602, 0.007f, { 0.0f, 0.0f, 0.0f }, 0.25f, 0.0f, 0.25f, 0.0f,
    200, 0.011f, { 1.0f, 0.0f, 0.0f }, 0.0f, -5.0f,
};

static TArray<SndRoomPreset> s_presets;

// The path as messages show it, narrow: an archive path as its id.
void SndDisplayName (const wchar_t * path, char * dest, unsigned destBytes) {
    wchar_t * name = FileDisplayName(path);
    StrToUtf8(dest, name, destBytes);
    MemFree(name);
}

static void ReadPreset (HProfile profile, const wchar_t * section, SndRoomPreset * p) {
    const SndRoomPreset & d = s_sndBasePreset;
    p->room                 = ProfileGetInt(profile, section, L"RoomEffect", d.room, 0);
    p->roomHF               = ProfileGetInt(profile, section, L"RoomEffectHF", d.roomHF, 0);
    p->roomLF               = ProfileGetInt(profile, section, L"RoomEffectLF", d.roomLF, 0);
    p->roomRolloffFactor    = ProfileGetFloat(profile, section, L"RoomRolloffFactor", d.roomRolloffFactor, 0);
    p->decayTime            = ProfileGetFloat(profile, section, L"DecayTime", d.decayTime, 0);
    p->decayHFRatio         = ProfileGetFloat(profile, section, L"DecayHFRatio", d.decayHFRatio, 0);
    p->decayLFRatio         = ProfileGetFloat(profile, section, L"DecayLFRatio", d.decayLFRatio, 0);
    p->reflections          = ProfileGetInt(profile, section, L"Reflections", d.reflections, 0);
    p->reflectionsDelay     = ProfileGetFloat(profile, section, L"ReflectionsDelay", d.reflectionsDelay, 0);
    for (unsigned i = 0; i < 3; ++i)
        p->reflectionsPan[i] = ProfileGetFloat(profile, section, L"ReflectionsPan", d.reflectionsPan[i], i);
    p->echoTime        = ProfileGetFloat(profile, section, L"EchoTime", d.echoTime, 0);
    p->echoDepth       = ProfileGetFloat(profile, section, L"EchoDepth", d.echoDepth, 0);
    p->modulationTime  = ProfileGetFloat(profile, section, L"ModulationTime", d.modulationTime, 0);
    p->modulationDepth = ProfileGetFloat(profile, section, L"ModulationDepth", d.modulationDepth, 0);
    p->reverb          = ProfileGetInt(profile, section, L"Reverb", d.reverb, 0);
    p->reverbDelay     = ProfileGetFloat(profile, section, L"ReverbDelay", d.reverbDelay, 0);
    for (unsigned i = 0; i < 3; ++i)
        p->reverbPan[i] = ProfileGetFloat(profile, section, L"ReverbPan", d.reverbPan[i], i);
    p->environmentDiffusion = ProfileGetFloat(profile, section, L"EnvironmentDiffusion", d.environmentDiffusion, 0);
    p->airAbsorptionHF      = ProfileGetFloat(profile, section, L"AirAbsorptionHF", d.airAbsorptionHF, 0);
}

bool SndLoadRoomEffects (const wchar_t * path) {
    if (!path)
        return false;
    SndRoomFadeTo(1.0f, 0);
    HProfile profile = ProfileCreate();
    if (!ProfileLoad(profile, path)) {
        char name[260];
        SndDisplayName(path, name, sizeof(name));
        LogPrint(LOG_ERROR, "Sound: Failed to load eax init file %s", name);
        HandleClose(profile);
        return false;
    }
    HProfSectionEnum sections = ProfileSectionEnumCreate(profile);
    while (const wchar_t * section = ProfileSectionEnumNext(sections))
        ReadPreset(profile, section, s_presets.PushSlot());
    HandleClose(sections);
    HandleClose(profile);
    return s_presets.Count() != 0;
}

unsigned SndRoomPresetCount () {
    return s_presets.Count();
}

const SndRoomPreset * SndRoomPresetGet (unsigned index) {
    return index < s_presets.Count() ? &s_presets[index] : nullptr;
}

void SndRoomPresetsFree () {
    s_presets.Free();
}
