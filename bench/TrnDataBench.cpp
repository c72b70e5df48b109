// TrnDataBench: a 2,048 x 2,048-cell terrain payload: the import of its Bloated stage against a memcpy of its bytes, and the bloat of its Stripped stage against zlib inflating as many bytes and lighting every vertex.
#include "Bench.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/Terrain/Terrain.h"
#include "Engine/Map/Terrain/TrnData.h"
#include "Engine/Map/Terrain/TrnMap.h"

#include "../tests/Engine/Map/Terrain/TrnPayloadWriter.h"

#include <math.h>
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

// The bloat's own work beside its decoding: every vertex lit from its four
// neighbours (past the map's edge the vertex stands in), each of the four
// faces around it normalised in double precision, their sum normalised, the
// light's share of it curved into a byte. Written plainly over a row-major
// grid, as a program with the heights in hand would.
static void AddFace (const double q[3], const double r[3], const double s[3], double n[3]) {
    const double a[3] = { s[0] - r[0], s[1] - r[1], s[2] - r[2] };
    const double b[3] = { q[0] - r[0], q[1] - r[1], q[2] - r[2] };
    const double c[3] = { a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0] };
    const double len  = sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
    for (unsigned i = 0; i < 3; ++i)
        n[i] += len != 0.0 ? c[i] / len : 0.0;
}

static void LightEveryVertex (unsigned w, unsigned h, const float * z, double lightX, double lightZ, u8 * out) {
    const double d = 96.0;
    for (unsigned y = 0; y < h; ++y)
        for (unsigned x = 0; x < w; ++x) {
            const float * p     = z + (size_t)y * w + x;
            const double  c     = *p;
            const double  up    = y ? p[-(ptrdiff_t)w] : c;
            const double  left  = x ? p[-1] : c;
            const double  right = x + 1 < w ? p[1] : c;
            const double  down  = y + 1 < h ? p[w] : c;
            const double  p0[3] = { 0, -d, up }, p1[3] = { -d, 0, left }, p2[3] = { 0, 0, c },
                         p3[3] = { d, 0, right }, p4[3] = { 0, d, down };
            double n[3] = { 0, 0, 0 };
            AddFace(p0, p2, p1, n);
            AddFace(p0, p3, p2, n);
            AddFace(p1, p2, p4, n);
            AddFace(p2, p3, p4, n);
            const double len = sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            double       lit = len > 0 ? (n[0] * lightX + n[2] * lightZ) / len : 0.0;
            lit              = lit > 0.0 ? (lit < 1.0 ? lit : 1.0) : 0.0;
            const double dark = 1.0 - lit;
            out[(size_t)y * w + x] = (u8)(255.0 * (1.0 - dark * dark * dark * dark) + 0.5);
        }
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
    if (!terrain) {
        printf("  !! the import failed\n");
        return 1;
    }
    // The heights row-major and the light, for the bloat's reference.
    const unsigned     w = terrain->dims.x, h = terrain->dims.y;
    std::vector<float> heights((size_t)w * h);
    std::vector<u8>    lit((size_t)w * h);
    for (unsigned y = 0; y < h; ++y)
        for (unsigned x = 0; x < w; ++x)
            heights[(size_t)y * w + x] = TrnMapHeight(&terrain->mapMgr, x, y);
    const double lightX = terrain->texturing.lightDir.x, lightZ = terrain->texturing.lightDir.z;
    BenchReport("import of the Bloated stage", importTime, "memcpy into a new block", memcpyTime, bloated.Count());
    printf("  goal: within 4x: %s\n", importTime <= 4 * memcpyTime ? "met" : "MISSED");

    // Bloat against zlib inflating the Bloated bytes and lighting every
    // vertex: the bloat makes its intensity section from the heights, which
    // no inflate of stored bytes does.
    std::vector<u8> packed(compressBound(bloated.Count()));
    uLongf          packedBytes = (uLongf)packed.size();
    compress2(packed.data(), &packedBytes, bloated.Data(), bloated.Count(), 6);
    std::vector<u8> unpacked(bloated.Count());
    const double    inflateTime = BenchTime([&] {
        uLongf size = (uLongf)unpacked.size();
        uncompress(unpacked.data(), &size, packed.data(), packedBytes);
        LightEveryVertex(w, h, heights.data(), lightX, lightZ, lit.data());
        BenchKeep(lit[lit.size() / 2]);
    }, 3);
    // The reference lights as the bloat does, but in exact arithmetic where
    // the format takes the fast reciprocal square roots: a step or two apart
    // where the light grazes the ground and the curve is steepest.
    unsigned apart = 0, widest = 0;
    for (unsigned y = 0; y < h; ++y)
        for (unsigned x = 0; x < w; ++x) {
            const unsigned d = (unsigned)abs((int)*TileGridCell(&terrain->mapMgr.intensity, x, y) -
                                             (int)lit[(size_t)y * w + x]);
            apart += d > 1;
            widest = d > widest ? d : widest;
        }
    TrnDestroy(terrain);
    printf("  the reference's lighting and the bloat's: %u of %u vertices more than one step apart, at most %u\n",
           apart, w * h, widest);
    TArray<u8>   out;
    const double bloatTime = BenchTimeAfter([&] { out.SetCount(0); },
                                            [&] { TrnDataBloat(rect, (unsigned)stripped.size(), stripped.data(),
                                                               &progress, &out); }, 3);
    if (out.Count() != bloated.Count() || memcmp(out.Data(), bloated.Data(), out.Count()))
        printf("  !! the bloat differs between runs\n");
    BenchReport("bloat of the Stripped stage", bloatTime, "inflate as many, light each vertex", inflateTime,
                bloated.Count());
    printf("  goal: within 2x: %s\n", bloatTime <= 2 * inflateTime ? "met" : "MISSED");
    return 0;
}
