// FuzzSeedsSound: the seeds of the sound engine's category and room-effect file target.
#include "FuzzSeeds.h"
#include "FuzzUtil.h"

static void Seed (const char * name, const ProfileValue * values, unsigned count) {
    ProfileSeedFor("SndProfileFuzz", name, values, count);
}

// Categories with every key, a solo, a long name and bad numbers; presets with the panned keys.
void SoundSeeds () {
    static const ProfileValue categories[] = {
        { L"music", L"Volume", 0, L"-300" },   { L"music", L"SoundType", 0, L"3" },
        { L"music", L"MinSounds", 0, L"1" },   { L"music", L"MaxSounds", 0, L"2" },
        { L"amb", L"3DMode", 0, L"1" },        { L"amb", L"Effects", 0, L"-2000" },
        { L"voice", L"Solo", 0, L"1" },        { L"ui", L"Mute", 0, L"1" },
        { L"toolongx", L"Volume", 0, L"-1" },  { L"bad", L"SoundType", 0, L"9" },
        { L"huge", L"MaxSounds", 0, L"2147483647" }, { L"huge", L"MinSounds", 0, L"-2147483648" },
    };
    Seed("categories", categories, sizeof(categories) / sizeof(categories[0]));
    static const ProfileValue rooms[] = {
        { L"Cave", L"RoomEffect", 0, L"-500" },  { L"Cave", L"ReverbPan", 0, L"0.5" },
        { L"Cave", L"ReverbPan", 2, L"-1" },     { L"Hall", L"DecayTime", 0, L"3.5" },
        { L"Hall", L"ReflectionsPan", 1, L"1" }, { L"Hall", L"AirAbsorptionHF", 0, L"-7" },
    };
    Seed("rooms", rooms, sizeof(rooms) / sizeof(rooms[0]));
}
