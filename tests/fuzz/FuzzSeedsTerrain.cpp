// FuzzSeedsTerrain: the seeds of the terrain payload and tile file targets, written by the tests' own writers.
#include "FuzzSeeds.h"
#include "FuzzUtil.h"

#include "../Engine/Map/Terrain/TrnPayloadWriter.h"
#include "../Engine/Map/Terrain/TrnTileWriter.h"

static void Seed (const char * target, const char * name, const std::string & bytes) {
    WriteSeed(target, name, bytes.data(), bytes.size());
}

// A hilly 2 x 1-chunk terrain with tiles, shadows and the shiny section, a
// flat one, one with escapes in its heights, one cut in its heights, and the
// highest and a too high one.
void TerrainSeeds () {
    TrnWTerrain hills;
    hills.chunksX = 2;
    TrnWChunk c;
    c.dcBase = -200;
    c.dcBits = 10;
    for (unsigned b = 0; b < 64; ++b) {
        c.k[b][0] = -200 + (int)(b * 13 % 1000);
        for (unsigned i = 1; i < 16; ++i)
            c.k[b][i] = (int)((b * 7 + i * 3) % 40) - 20;
    }
    hills.chunks    = { c, TrnWChunk::Flat(-40) };
    hills.tileTypes = { 2, 0, 1 };
    hills.tileIds   = { 4, 8, 60 };
    hills.listWidth = 6;
    for (unsigned i = 0; i < hills.Cells(); ++i)
        hills.tileIndices.push_back((u8)(i % 3));
    std::vector<u8> map(272 * 34);
    for (unsigned y = 30; y < 90; ++y)
        map[y * 34 + 5] = 0xF0;
    TrnWShadow s;
    s.runs     = TrnWShadowRuns(map);
    s.cells[3] = 0x80;
    hills.shadows = { s };
    hills.shiny   = true;

    TrnWTerrain escapes;
    TrnWChunk   e = TrnWChunk::Flat(0);
    e.dcBits      = 4;
    e.k[0][1]     = -32768;
    e.k[9][3]     = 32767;
    e.k[20][15]   = 1000;
    escapes.chunks = { e };

    const std::string flatStripped = TrnWFlatStripped(1, 1);
    Seed("TrnBloatFuzz", "hills", hills.Stripped());
    Seed("TrnBloatFuzz", "flat", flatStripped);
    Seed("TrnBloatFuzz", "escapes", escapes.Stripped());
    Seed("TrnBloatFuzz", "cut", flatStripped.substr(0, 40));
    Seed("TrnImportFuzz", "hills", hills.Bloated());
    Seed("TrnImportFuzz", "flat", TrnWFlatBloated(1, 1));
    Seed("TrnImportFuzz", "escapes", escapes.Bloated());
    Seed("TrnImportFuzz", "cut", TrnWFlatBloated(1, 1).substr(0, 5000));

    // The heights of the Stripped stage at their largest (every coefficient
    // 98302) import; one far beyond them is refused.
    TrnWTerrain highest;
    TrnWChunk   h;
    h.dcBase  = 32767;
    h.escBase = 32767;
    for (auto & block : h.k)
        for (int & k : block)
            k = 98302;
    highest.chunks = { h };
    Seed("TrnImportFuzz", "highest", highest.Bloated());
    TrnWTerrain        beyond;
    std::vector<float> heights = beyond.Heights();
    heights[700]               = 3e38f;
    Seed("TrnImportFuzz", "beyond", beyond.Bloated(&heights));
}

// A plain tile texture, a bloated one, one whose trailer points past its
// end and one too short for a trailer.
void TerrainTileSeeds () {
    const std::string plain = TrnWPlainTile([](unsigned x, unsigned y) {
        return TrnWUniform((u16)((x * 4) << 11 | (y * 8) << 5 | ((x + y) & 31)), (x / 8 + y / 8) % 3 != 0);
    });
    TrnWBloated bloated;
    TrnWBloated far;
    far.offsetDelta = 4096;
    Seed("TrnTileFileFuzz", "plain", plain);
    Seed("TrnTileFileFuzz", "bloated", bloated.Bytes());
    Seed("TrnTileFileFuzz", "far", far.Bytes());
    Seed("TrnTileFileFuzz", "short", "QTTX\x01");
}
