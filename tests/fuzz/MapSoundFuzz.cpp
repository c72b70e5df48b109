// MapSoundFuzz: the map's Sound chunk from untrusted bytes: imported with a dependency list of its own, mixed at a few listener positions, paused and freed.
#include "FuzzUtil.h"

#include "Engine/Map/Sound/MapSoundInt.h"

#include <math.h>

// Input: one byte, the number of dependency names (below 8; the target's
// own "s0", "s1", ...), then the chunk.
static const wchar_t * const kNames[8] = { L"s0", L"s1", L"s2", L"s3", L"s4", L"s5", L"s6", L"s7" };

static void CheckChannel (const MapSoundChannel & channel) {
    FUZZ_CHECK(!channel.enabled || channel.entries.Count() <= MAP_SOUND_CHANNEL_VOICES);
    for (const MapSoundEntry & e : channel.entries)
        FUZZ_CHECK(e.name && (e.state == MAP_SOUND_ENTRY_FAILED || e.sound));
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t * data, size_t size) {
    if (size < 1 || size > 1 << 20)
        return 0;
    const unsigned count = data[0] & 7;
    wchar_t        deps[8 * 3 + 1];
    unsigned       at = 0;
    for (unsigned i = 0; i < count; ++i) {
        deps[at++] = kNames[i][0];
        deps[at++] = kNames[i][1];
        deps[at++] = 0;
    }
    deps[at] = 0;

    FuzzBlock  chunk(data + 1, (unsigned)(size - 1));
    MapSound * sound = MapSoundImport(chunk.bytes, chunk.data, deps);
    if (!sound)
        return 0;
    FUZZ_CHECK((u64)sound->sources.Count() * 24 <= chunk.bytes);
    for (const MapSoundSource & s : sound->sources)
        FUZZ_CHECK(s.innerSq > 0 && s.innerSq <= s.middleSq && s.middleSq <= s.outerSq);
    Vec3 probes[3] = { { 0, 0, 0 }, { 1e9f, -1e9f, 0 }, { 0, 0, 0 } };
    if (sound->sources.Count())
        probes[2] = Vec3{ sound->sources[0].x + 1.0f, sound->sources[0].y, 0 };
    for (const Vec3 & at : probes) {
        MapSoundUpdate(sound, at);
        CheckChannel(sound->ambientChannel);
        CheckChannel(sound->musicChannel);
        for (const MapSoundEntry & e : sound->ambientChannel.entries)
            FUZZ_CHECK(isfinite(e.weight) && e.weight >= 0.0f);
    }
    MapSoundSetEnabled(sound, false, true);
    FUZZ_CHECK(sound->musicChannel.entries.Count() == 0);
    MapSoundUpdate(sound, probes[0]);
    MapSoundFree(sound);
    for (const wchar_t * name : kNames)
        FUZZ_CHECK(MapSoundNameRefsForTest(name) == 0);
    return 0;
}
