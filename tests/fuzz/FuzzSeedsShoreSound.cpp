// FuzzSeedsShoreSound: the seeds of the shore and map sound chunk targets, written by the tests' own chunk writers.
#include "FuzzSeeds.h"
#include "FuzzUtil.h"

#include "../Engine/Map/Shore/ShoreChunkWriter.h"
#include "../Engine/Map/Sound/SoundChunkWriter.h"

// The target's input: the dependency name count, then the chunk.
static void Seed (const char * target, const char * name, unsigned names, const std::string & chunk) {
    const std::string input = std::string(1, (char)names) + chunk;
    WriteSeed(target, name, input.data(), input.size());
}

// An open chain across a cell border, a loop of five points, a still
// chain; an empty chunk; a chain cut inside its points.
static void ShoreChunkSeeds () {
    const ShrWChain open  = { 0, 10.0f, 0.75f, 0.5f, { { 2900, 500 }, { 3000, 520 }, { 3100, 480 }, { 3250, 500 } }, 0 };
    const ShrWChain loop  = { 1, -5.0f, 1.0f, 0.25f, { { 0, 0 }, { 100, 0 }, { 130, 80 }, { 40, 140 }, { -30, 60 } }, 1 };
    const ShrWChain still = { 0, 0.0f, 0.0f, 0.0f, { { -6000, -6000 }, { -5900, -5990 } }, 2 };
    const std::string three = ShrWChunk({ open, loop, still });
    Seed("ShoreFuzz", "chains", 3, three);
    Seed("ShoreFuzz", "empty", 0, ShrWChunk({}));
    Seed("ShoreFuzz", "cut", 3, three.substr(0, 60));
}

// Defaults and sources of every kind: both names, ambient only, music only,
// equal radii, a source that is skipped; an empty list; a name past the list.
static void SoundChunkSeeds () {
    const std::vector<SndWSource> sources = {
        { 2, 3, 0, 0, 100, 400, 200 },      { 4, SNDW_NONE, 300, 0, 50, 300, 100 },
        { SNDW_NONE, 5, -200, 100, 10, 600, 300 }, { 2, 5, 0, 0, 80, 80, 80 },
        { 4, 3, 50, 50, 0, 10, 5 },
    };
    Seed("MapSoundFuzz", "sources", 6, SndWChunk(0, 1, sources));
    Seed("MapSoundFuzz", "empty", 0, SndWChunk(SNDW_NONE, SNDW_NONE, {}));
    Seed("MapSoundFuzz", "bad-name", 2, SndWChunk(0, 7, {}));
}

void ShoreSoundSeeds () {
    ShoreChunkSeeds();
    SoundChunkSeeds();
}
