// TrnDataBench: a 2,048 x 2,048-cell terrain payload: the import of its Bloated stage against a memcpy of its bytes, and the bloat of its Stripped stage against zlib inflating as many bytes.
#include "Bench.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/Terrain/Terrain.h"
#include "Engine/Map/Terrain/TrnData.h"

#include "../tests/Engine/Map/Terrain/TrnPayloadWriter.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <vector>
#include <zlib.h>

static u32 s_seed = 56;
static u32 Next () {
    s_seed = s_seed * 1103515245u + 12345u;
    return s_seed >> 8;
}

// Rolling ground: block means drift, small detail coefficients, a few
// tiles and some shadow on every chunk.
static TrnWTerrain Terrain2048 () {
    TrnWTerrain t;
    t.chunksX = 64;
    t.chunksY = 64;
    for (unsigned i = 0; i < 64 * 64; ++i) {
        TrnWChunk c;
        c.dcBase = -1000;
        c.dcBits = 11;
        for (auto & block : c.k) {
            block[0] = -1000 + (int)(Next() % 2000);
            for (unsigned k = 1; k < 16; ++k)
                block[k] = k < 4 ? (int)(Next() % 41) - 20 : (int)(Next() % 5) - 2;
        }
        t.chunks.push_back(c);
    }
    t.tileTypes = { 0, 1, 2, 3 };
    t.tileIds   = { 1, 2, 3, 4 };
    t.listWidth = 3;
    for (unsigned i = 0; i < t.Cells(); ++i)
        t.tileIndices.push_back((u8)((i >> 6) & 3));
    std::vector<u8> map(272 * 34);
    for (unsigned y = 40; y < 120; ++y)
        for (unsigned x = 3; x < 12; ++x)
            map[y * 34 + x] = 0xFF;
    TrnWShadow s;
    s.runs = TrnWShadowRuns(map);
    t.shadows.assign(64 * 64, s);
    return t;
}

int main () {
    const TrnWTerrain t        = Terrain2048();
    const std::string stripped = t.Stripped();
    MapParams         rect     = {};
    rect.x1                    = 2048.0f * 96.0f;
    rect.y1                    = 2048.0f * 96.0f;
    MsProgress progress;
    MsProgressInit(&progress, nullptr, nullptr);

    TArray<u8> bloated;
    if (!TrnDataBloat(rect, (unsigned)stripped.size(), stripped.data(), &progress, &bloated)) {
        printf("  !! the bloat failed\n");
        return 1;
    }
    printf("2,048 x 2,048 cells: Stripped %zu bytes, Bloated %u bytes\n", stripped.size(), bloated.Count());

    // Import against a copy of the same bytes. The import makes its grids
    // anew each time (the terrain before it is destroyed), so the bare
    // program copies into a block of its own made for the copy: both pay
    // for the fresh pages they fill.
    const double memcpyTime = BenchTime([&] {
        u8 * copy = (u8 *)malloc(bloated.Count());
        memcpy(copy, bloated.Data(), bloated.Count());
        BenchKeep(copy);
        free(copy);
    });
    TrnTerrain *    terrain    = nullptr;
    const double    importTime = BenchTimeAfter(
        [&] {
            if (terrain)
                TrnDestroy(terrain);
            terrain = nullptr;
        },
        [&] { terrain = TrnDataImport(rect, 0, bloated.Count(), bloated.Data(), L"", &progress); }, 3);
    if (!terrain)
        printf("  !! the import failed\n");
    else
        TrnDestroy(terrain);
    BenchReport("import of the Bloated stage", importTime, "memcpy into a new block", memcpyTime, bloated.Count());
    printf("  goal: within 4x: %s\n", importTime <= 4 * memcpyTime ? "met" : "MISSED");

    // Bloat against zlib inflating the Bloated bytes.
    std::vector<u8> packed(compressBound(bloated.Count()));
    uLongf          packedBytes = (uLongf)packed.size();
    compress2(packed.data(), &packedBytes, bloated.Data(), bloated.Count(), 6);
    std::vector<u8> unpacked(bloated.Count());
    const double    inflateTime = BenchTime([&] {
        uLongf size = (uLongf)unpacked.size();
        uncompress(unpacked.data(), &size, packed.data(), packedBytes);
    }, 3);
    TArray<u8>   out;
    const double bloatTime = BenchTimeAfter([&] { out.SetCount(0); },
                                            [&] { TrnDataBloat(rect, (unsigned)stripped.size(), stripped.data(),
                                                               &progress, &out); }, 3);
    if (out.Count() != bloated.Count() || memcmp(out.Data(), bloated.Data(), out.Count()))
        printf("  !! the bloat differs between runs\n");
    BenchReport("bloat of the Stripped stage", bloatTime, "zlib inflate of as many bytes", inflateTime,
                bloated.Count());
    printf("  goal: within 2x: %s\n", bloatTime <= 2 * inflateTime ? "met" : "MISSED");
    return 0;
}
