// TrnBlendBench: a distant chunk's texture composed in compressed form, against decoding, blending and encoding with stb_dxt; each step per charged unit.
#include "Bench.h"

#include "Base/Rtl/File.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Random.h"
#include "Base/Rtl/TileGrid.h"
#include "Engine/Gr/GrImage.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/Terrain/Terrain.h"
#include "Engine/Map/Terrain/TrnData.h"
#include "Engine/Map/Terrain/TrnMap.h"
#include "Engine/Map/Terrain/TrnTexBlend.h"
#include "Engine/Map/Terrain/TrnTexBlock.h"

#include <math.h>
#include <random>
#include <string>
#include <string.h>
#include <vector>

#include "BenchStbDxt.h"

namespace {

const unsigned kTiles = 3;

// A plain tile texture as artists make them: smooth colour, and in each
// quadrant a coverage shape that is opaque inside, clear outside and soft
// over a few texels between; the tile set reads it through the real loader,
// which bloats it.
std::string PlainTile (unsigned seed) {
    std::string s = "DDS ";
    auto put = [&s](u32 v) { s.append((const char *)&v, 4); };
    const u32 header[] = { 124, 0x81007, 256, 256, 65536, 0, 1 };
    for (u32 v : header)
        put(v);
    for (unsigned i = 0; i < 11; ++i)
        put(0);
    put(32), put(4);
    s += "DXT3";
    for (unsigned i = 0; i < 5; ++i)
        put(0);
    put(0x1000);
    for (unsigned i = 0; i < 4; ++i)
        put(0);
    for (unsigned by = 0; by < 64; ++by)
        for (unsigned bx = 0; bx < 64; ++bx) {
            TrnDxt3Block b = {};
            for (unsigned i = 0; i < 16; ++i) {
                const int x = (int)(bx * 4 + i % 4) % 128 - 64, y = (int)(by * 4 + i / 4) % 128 - 64;
                const int d = (int)sqrtf((float)(x * x + y * y)) - 40 - (int)(seed * 5);
                const int a = d < 0 ? 15 : d > 6 ? 0 : 15 - 15 * d / 6;
                b.alpha[i / 2] |= (u8)(a << (4 * (i % 2)));
            }
            b.c0      = (u16)(((bx / 2 + seed * 9) % 32) << 11 | ((by + seed * 20) % 64) << 5 | (bx + by) % 32);
            b.c1      = (u16)(b.c0 & 0x7BEF) >> 1;
            b.indices = 0xE4E4E4E4u;
            s.append((const char *)&b, sizeof(b));
        }
    return s;
}

void MakeTiles (TrnTexState * tex) {
    std::vector<std::wstring>    paths;
    std::vector<const wchar_t *> names;
    for (unsigned t = 0; t < kTiles; ++t) {
        paths.push_back(L"TrnBlendBench" + std::to_wstring(t) + L".dds");
        const std::string bytes = PlainTile(t);
        HFile             file  = FileOpen(paths.back().c_str(), FILE_OPEN_WRITE, nullptr);
        FileWrite(file, bytes.data(), (unsigned)bytes.size());
        HandleClose(file);
    }
    for (const std::wstring & p : paths)
        names.push_back(p.c_str());
    TrnTileSetLoad(tex, kTiles, names.data());
    for (const std::wstring & p : paths)
        FileDelete(p.c_str(), nullptr);
}

// Every tile's layer cells at level 0, as the blending picks them, for the
// reference to decode: the cell of the first corner's tile and each group's.
struct TileLayers {
    const u8 * cells[3];
    unsigned   count;
};

std::vector<TileLayers> PickLayers (TrnTerrain * terrain) {
    TrnTexState * tex = &terrain->texturing;
    TrnTexCornerCodes(tex, terrain, Coord2u{ 0, 0 });
    std::vector<TileLayers> out;
    for (unsigned r = 0; r < 32; ++r)
        for (unsigned c = 0; c < 32; ++c) {
            const u8 tiles[4] = { *TileGridCell(&terrain->mapMgr.tileIndex, c, r),
                                  *TileGridCell(&terrain->mapMgr.tileIndex, c + 1, r),
                                  *TileGridCell(&terrain->mapMgr.tileIndex, c, r + 1),
                                  *TileGridCell(&terrain->mapMgr.tileIndex, c + 1, r + 1) };
            const u8   code = tex->cornerCodes[r * 32 + c];
            TileLayers l    = {};
            auto       cell = [&](u8 tile, unsigned m) {
                return (const u8 *)tex->tileSet.records[tile]->loRes[0] + m * 64 * 16;
            };
            l.cells[l.count++] = cell(tiles[code & 3], 12);
            const u8 * types   = terrain->mapMgr.tileTypes.Data();
            int        key     = types[tiles[code & 3]];
            for (unsigned i = 1; i < 4 && l.count < 3; ++i) {
                const unsigned corner = (code >> (2 * i)) & 3;
                if (types[tiles[corner]] != key) {
                    key                = types[tiles[corner]];
                    l.cells[l.count++] = cell(tiles[corner], 1u << corner);
                }
            }
            out.push_back(l);
        }
    return out;
}

// Decoded DXT3 texels, ARGB as bytes R, G, B, A.
void DecodeDxt3 (const u8 * block, u8 out[16][4]) {
    TrnTexel t[16];
    u16      c0, c1;
    u32      indices;
    memcpy(&c0, block + 8, 2);
    memcpy(&c1, block + 10, 2);
    memcpy(&indices, block + 12, 4);
    TrnTexBlockDecode(t, c0, c1, indices);
    for (unsigned i = 0; i < 16; ++i) {
        out[i][0] = (u8)(t[i].r << 3 | t[i].r >> 2);
        out[i][1] = (u8)(t[i].g << 2 | t[i].g >> 4);
        out[i][2] = (u8)(t[i].b << 3 | t[i].b >> 2);
        out[i][3] = (u8)(17 * ((block[i / 2] >> (4 * (i % 2))) & 15));
    }
}

// The bare program: every block of every layer decoded, laid over the ones
// below by its alpha, and the result encoded by stb_dxt.
void RunBare (const std::vector<TileLayers> & layers, u8 * out) {
    for (const TileLayers & l : layers) {
        for (unsigned b = 0; b < 64; ++b) {
            u8 px[16][4], over[16][4];
            DecodeDxt3(l.cells[0] + 16 * b, px);
            for (unsigned k = 1; k < l.count; ++k) {
                DecodeDxt3(l.cells[k] + 16 * b, over);
                for (unsigned i = 0; i < 16; ++i) {
                    const unsigned a = over[i][3];
                    for (unsigned ch = 0; ch < 3; ++ch)
                        px[i][ch] = (u8)((a * over[i][ch] + (255 - a) * px[i][ch] + 127) / 255);
                }
            }
            for (unsigned i = 0; i < 16; ++i)
                px[i][3] = 255;
            stb_compress_dxt_block(out, &px[0][0], 0, STB_DXT_NORMAL);
            out += 8;
        }
    }
}

} // namespace

int main () {
    MapParams params = {};
    params.x1 = params.y1 = 3072.0f;
    TrnTerrain * terrain = TrnCreateFromStrip(params, 0);
    const u8     keys[kTiles] = { 1, 2, 3 };
    TrnMapSetTileTypes(&terrain->mapMgr, kTiles, keys);
    std::mt19937 rng(3);
    for (unsigned y = 0; y <= 32; ++y)
        for (unsigned x = 0; x <= 32; ++x)
            *TileGridCell(&terrain->mapMgr.tileIndex, x, y) = (u8)((x / 4 + y / 3 + rng() % 2) % kTiles);
    TrnTexState * tex = &terrain->texturing;
    MakeTiles(tex);

    // Level 0 composed by the texture task's own steps: 32 steps of one tile
    // row. The first, which also allocates the image, runs before the clock
    // starts; the other 31 rows are timed and scaled to the whole chunk.
    // (Row 0's blocks are cleared again, which the timed rows never read.)
    // The steps work on the texture task at the head of its queue.
    const Coord2u origin = { 0, 0 };
    TrnChunk *    chunk  = TrnChunkGetOrCreate(&terrain->chunkMgr, origin);
    TrnTask *     task   = nullptr;
    auto release = [&] {
        if (tex->m_loResBuffer)
            GrImageFree(tex->m_loResBuffer);
        tex->m_loResBuffer = nullptr;
        TrnTaskRemoveChunk(&terrain->taskMgr, TASK_TEXTURE, origin);
    };
    auto start = [&](u32 chunkLevel) {
        release();
        chunk->textureLevel = (i32)chunkLevel;
        TrnTaskAdd(&terrain->taskMgr, TASK_TEXTURE, 1, origin);
        task        = TrnTaskHead(&terrain->taskMgr, TASK_TEXTURE);
        task->phase = TRN_TEX_PHASE_BLEND_LO;
    };
    auto first = [&] {
        start(0);
        i64 budget = 1000;
        TrnTexStepBlendLo(tex, terrain, &budget);
        // The image's pages are touched before the clock starts, as the
        // reference's output is by its earlier runs.
        memset(tex->m_loResBuffer[0], 0, 1024 * 1024 / 2);
    };
    auto compose = [&] {
        i64 budget;
        do {
            budget = 1000;
            TrnTexStepBlendLo(tex, terrain, &budget);
        } while (task->step && !(task->step >> 16));
    };
    const double product = BenchTimeAfter(first, compose, 25) * 32.0 / 31.0;
    release();

    std::vector<TileLayers> layers = PickLayers(terrain);
    std::vector<u8>         out(1024 * 64 * 8);
    const double            bare = BenchTime([&] { RunBare(layers, out.data()); }, 25);
    BenchKeep(out[0]);
    const u64 blocks = 1024 * 64;
    BenchReport("compose level 0 per block", product, "decode, blend, stb_dxt", bare, blocks);
    const double speedup = product > 0 ? bare / product : 0;
    printf("goal >= 4x faster: %.2fx, %s\n", speedup, speedup >= 4.0 ? "met" : "MISSED");

    // Each step of phases 3 and 4 per 1,000 charged units.
    for (u32 chunkLevel = 0; chunkLevel < TILE_LEVELS; ++chunkLevel) {
        u32    steps = 0, units = 0;
        auto   run   = [&] {
            steps = units = 0;
            while (task->phase != TRN_TEX_PHASE_FINISH) {
                i64 budget = 1000;
                if (task->phase == TRN_TEX_PHASE_BLEND_LO)
                    TrnTexStepBlendLo(tex, terrain, &budget);
                else
                    TrnTexStepBlendLoMips(tex, terrain, &budget);
                units += (u32)(1000 - budget);
                ++steps;
            }
        };
        const double seconds = BenchTimeAfter([&] { start(chunkLevel); }, run);
        release();
        const double msPerKilo = seconds * 1e3 * 1000.0 / units;
        printf("chunk level %u: %u steps, %u units, %.3f ms per 1,000 units; goal <= 1 ms: %s\n", chunkLevel, steps,
               units, msPerKilo, msPerKilo <= 1.0 ? "met" : "MISSED");
    }
    TrnDestroy(terrain);
    return 0;
}
