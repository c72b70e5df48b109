// TrnTexBlend: tile blending: which tile textures a tile draws in which order and shape, near from the atlas, far composed on the CPU.
#include "Engine/Map/Terrain/TrnTexBlend.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/TileGrid.h"
#include "Engine/Gr/GrImage.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Map/Terrain/Terrain.h"
#include "Engine/Map/Terrain/TrnData.h"
#include "Engine/Map/Terrain/TrnGeom.h"
#include "Engine/Map/Terrain/TrnTexBlock.h"
#include "Engine/Map/Terrain/TrnUpdate.h"

#include <string.h>

#define CHUNK_TILES     32
#define MAX_LAYERS      3
#define EMPTY_ENTRY     0xFFFF0000u

// The plain quadrants Q0..Q3 as cells: what a tile's first layer draws for its variation.
static const u8 s_baseCell[4] = { 12, 2, 5, 8 };

// Blocks per tile row, cost factor and tile rows per step of each level.
static const u32 s_rowBlocks[TILE_LEVELS] = { 2048, 512, 128, 32 };
static const u32 s_costFactor[TILE_LEVELS] = { 700, 748, 983, 1147 };
static const u32 s_stepRows[TILE_LEVELS]   = { 1, 4, 16, 32 };

static bool s_tooManyLayersLogged;

//============================================================================
// Corner codes and layers
//============================================================================
static u8 TileKey (const TrnTerrain * terrain, u8 tile) {
    const TArray<u8> & types = terrain->mapMgr.tileTypes;
    ASSERT_TEXT(types.Count(), "tileTypes");
    return tile < types.Count() ? types[tile] : types[0];
}

void TrnTexCornerCodes (TrnTexState * state, TrnTerrain * terrain, const Coord2u & chunk) {
    ASSERT(state && terrain);
    if (state->cornerChunk.x == chunk.x && state->cornerChunk.y == chunk.y)
        return;
    TileGrid * grid = &terrain->mapMgr.tileIndex;
    u8 *       code = state->cornerCodes;
    for (unsigned r = 0; r < CHUNK_TILES; ++r) {
        const unsigned y = CHUNK_TILES * chunk.y + r;
        for (unsigned c = 0; c < CHUNK_TILES; ++c) {
            const unsigned x       = CHUNK_TILES * chunk.x + c;
            const u8       keys[4] = { TileKey(terrain, *TileGridCell(grid, x, y)),
                                       TileKey(terrain, *TileGridCell(grid, x + 1, y)),
                                       TileKey(terrain, *TileGridCell(grid, x, y + 1)),
                                       TileKey(terrain, *TileGridCell(grid, x + 1, y + 1)) };
            u8 p[4] = { 0, 1, 2, 3 };
            // A fixed selection network: the first position ends with the
            // lowest-numbered corner of least key.
            static const u8 s_pairs[6][2] = { { 0, 1 }, { 0, 2 }, { 0, 3 }, { 1, 2 }, { 1, 3 }, { 2, 3 } };
            for (const u8 * pair : s_pairs) {
                if (keys[p[pair[0]]] > keys[p[pair[1]]]) {
                    const u8 t = p[pair[0]];
                    p[pair[0]] = p[pair[1]];
                    p[pair[1]] = t;
                }
            }
            *code++ = (u8)(p[0] | p[1] << 2 | p[2] << 4 | p[3] << 6);
        }
    }
    state->cornerChunk = chunk;
}

void TrnTexSeedChunk (TrnTexState * state, const Coord2u & chunk) {
    ASSERT(state);
    RandomSeed(&state->random, chunk.x << 16 ^ chunk.y);
}

u32 TrnTexTileVariation (const TrnTerrain * terrain, unsigned x, unsigned y) {
    const TrnVariation & image = terrain->mapMgr.variation;
    if (x >= image.width || y >= image.height)
        return 0;
    const unsigned bit = (y * (image.width / 4) * 4 + x) * 2;
    if (bit / 8 >= image.bits.Count())
        return 0;
    return (image.bits[bit / 8] >> (bit % 8)) & 3;
}

// A layer after the first: the tile of its first corner over the corner set.
struct TrnTexGroup {
    u8 tile;
    u8 mask;
};

// The tile's variation (drawing the generator once whatever it is) and its
// groups of corners of equal key above the first corner's key.
static unsigned TileGroups (TrnTexState * state, TrnTerrain * terrain, const u8 tiles[4], u32 code, u32 variation,
                            u32 * base, TrnTexGroup groups[MAX_LAYERS]) {
    const u32 drawn = RandomNext(&state->random) & 3;
    *base           = variation ? variation & 3 : drawn;
    const u8 first  = TileKey(terrain, tiles[code & 3]);
    unsigned count  = 0;
    int      key    = -1;
    for (unsigned i = 1; i < 4; ++i) {
        const unsigned corner = (code >> (2 * i)) & 3;
        const u8       k      = TileKey(terrain, tiles[corner]);
        if (k == first && key < 0)
            continue;
        if (k != key) {
            ASSERT(count < MAX_LAYERS);
            groups[count++] = TrnTexGroup{ tiles[corner], 0 };
            key             = k;
        }
        groups[count - 1].mask |= (u8)(1u << corner);
    }
    return count;
}

static void TooManyLayers () {
    if (s_tooManyLayersLogged)
        return;
    s_tooManyLayersLogged = true;
    LogPrint(LOG_ERROR, "TrnTexBlend: a tile needs more than %u layers; the first %u are drawn", MAX_LAYERS, MAX_LAYERS);
}

//============================================================================
// Near chunks: atlas coordinates
//============================================================================
void TrnTexBlendHiTile (TrnTexState * state, TrnTerrain * terrain, const u8 tiles[4], u32 cornerCode, u32 variation,
                        TrnHighVertex vertices[4]) {
    ASSERT(state && terrain && vertices);
    TrnTexGroup groups[MAX_LAYERS];
    u32         base;
    const unsigned groupCount = TileGroups(state, terrain, tiles, cornerCode, variation, &base, groups);

    u32      tileVar[MAX_LAYERS] = { EMPTY_ENTRY, EMPTY_ENTRY, EMPTY_ENTRY };
    unsigned varIndex            = 0;
    tileVar[varIndex++]          = tiles[cornerCode & 3] | base << 16;
    bool dropped                 = false;
    for (unsigned g = 0; g < groupCount; ++g) {
        for (unsigned piece = 0; piece < 2; ++piece) {
            const u32 pieceCode = g_trnTileCells[groups[g].mask][piece];
            if (pieceCode == TRN_TILE_NO_PIECE)
                continue;
            if (varIndex < MAX_LAYERS)
                tileVar[varIndex++] = groups[g].tile | pieceCode << 16;
            else
                dropped = true;
        }
    }
    if (dropped)
        TooManyLayers();

    const TrnTexAtlas & atlas = state->tileSet.atlas;
    for (unsigned l = 0; l < MAX_LAYERS; ++l) {
        const u32 entry = tileVar[l];
        const u32 tile  = entry & 0xFFFF;
        float     uv[4][2];
        // A tile index without a record has no slot of its own: it draws
        // the blank slot, as an empty layer does.
        if (entry == EMPTY_ENTRY || tile >= state->tileSet.records.Count()) {
            const float cu = atlas.blankCentreU, cv = atlas.blankCentreV;
            const float du = atlas.texelU, dv = atlas.texelV;
            const float blank[4][2] = { { cu, cv }, { cu + du, cv }, { cu, cv + dv }, { cu + du, cv + dv } };
            memcpy(uv, blank, sizeof(uv));
        }
        else {
            const TrnTileTexture * record = state->tileSet.records[tile];
            const u32              q      = entry >> 16;
            const float ou = atlas.quadOrigin[q & 3][0] + record->atlasU;
            const float ov = atlas.quadOrigin[q & 3][1] + record->atlasV;
            const float su = atlas.quadU, sv = atlas.quadV;
            if (q & TRN_TILE_ROTATED) {
                const float turned[4][2] = { { ou + su, ov + sv }, { ou, ov + sv }, { ou + su, ov }, { ou, ov } };
                memcpy(uv, turned, sizeof(uv));
            }
            else {
                const float plain[4][2] = { { ou, ov }, { ou + su, ov }, { ou, ov + sv }, { ou + su, ov + sv } };
                memcpy(uv, plain, sizeof(uv));
            }
        }
        for (unsigned v = 0; v < 4; ++v) {
            vertices[v].layers[2 * l]     = uv[v][0];
            vertices[v].layers[2 * l + 1] = uv[v][1];
        }
    }
}

//============================================================================
// Distant chunks: the composed texture
//============================================================================
static const u8 * CellBlocks (const TrnTileSet * set, u8 tile, unsigned cell, unsigned level) {
    const TrnTileTexture * record = TrnTileSetGet(set, tile);
    const unsigned         side   = 8u >> level;
    return (const u8 *)record->loRes[level] + (size_t)cell * side * side * sizeof(TrnDxt3Block);
}

void TrnTexBlendLoTile (TrnTexState * state, TrnTerrain * terrain, unsigned level, const u8 tiles[4], u32 cornerCode,
                        unsigned tileBlocks, unsigned pitch, u32 variation, TrnDxt1Block * dest) {
    ASSERT_TEXT(level < TILE_LEVELS, "level < TILE_LEVELS");
    ASSERT(tileBlocks == 8u >> level && pitch >= tileBlocks);
    TrnTexGroup    groups[MAX_LAYERS];
    u32            base;
    unsigned       groupCount = TileGroups(state, terrain, tiles, cornerCode, variation, &base, groups);
    if (groupCount > MAX_LAYERS - 1) {
        TooManyLayers();
        groupCount = MAX_LAYERS - 1;
    }
    const u8 * layer[MAX_LAYERS] = { g_trnTexClearBlock, g_trnTexClearBlock, g_trnTexClearBlock };
    unsigned   step[MAX_LAYERS]  = { 0, 0, 0 };
    layer[0] = CellBlocks(&state->tileSet, tiles[cornerCode & 3], s_baseCell[base], level);
    step[0]  = sizeof(TrnDxt3Block);
    for (unsigned g = 0; g < groupCount; ++g) {
        layer[g + 1] = CellBlocks(&state->tileSet, groups[g].tile, groups[g].mask, level);
        step[g + 1]  = sizeof(TrnDxt3Block);
    }
    for (unsigned r = 0; r < tileBlocks; ++r, dest += pitch - tileBlocks) {
        for (unsigned c = 0; c < tileBlocks; ++c, ++dest) {
            TrnTexBlockChoose(dest, layer[0], layer[1], layer[2]);
            for (unsigned l = 0; l < MAX_LAYERS; ++l)
                layer[l] += step[l];
        }
    }
}

u32 TrnTexBlendLoCost (unsigned level) {
    ASSERT_TEXT(level < TILE_LEVELS, "level < TILE_LEVELS");
    const u32 cost = s_rowBlocks[level] * s_costFactor[level] * s_stepRows[level] / 1024;
    return cost < 1000 ? cost : 1000;
}

// The texture task at the head of its queue, and its chunk's texture level.
static TrnTask * BlendTask (TrnTerrain * terrain, u32 * chunkLevel) {
    TrnTask * task = TrnTaskHead(&terrain->taskMgr, TASK_TEXTURE);
    ASSERT_TEXT(task, "task");
    const TrnChunk * chunk = TrnChunkGet(&terrain->chunkMgr, Coord2u{ task->x, task->y });
    ASSERT_TEXT(chunk, "chunk");
    ASSERT_TEXT(chunk->textureLevel >= 0 && chunk->textureLevel < TILE_LEVELS, "level < TILE_LEVELS");
    *chunkLevel = (u32)chunk->textureLevel;
    return task;
}

bool TrnTexStepBlendLo (TrnTexState * state, TrnTerrain * terrain, i64 * allowance) {
    ASSERT(state && terrain && allowance);
    u32            chunkLevel;
    TrnTask *      task   = BlendTask(terrain, &chunkLevel);
    const Coord2u  chunk  = { task->x, task->y };
    const u32      offset = task->step >> 16, row = task->step & 0xFFFF;
    const u32      level  = chunkLevel + offset;
    const u32      cost   = TrnTexBlendLoCost(level);
    if (*allowance < (i64)cost)
        return false;
    *allowance -= cost;

    TrnTexCornerCodes(state, terrain, chunk);
    if (!task->step) {
        TrnTexSeedChunk(state, chunk);
        ASSERT_TEXT(!state->m_loResBuffer, "!m_loResBuffer");
        const u32 side      = 1024u >> chunkLevel;
        state->m_loResBuffer = GrImageAlloc(GR_FORMAT_DXT1, Coord2u{ side, side }, 0, nullptr);
    }

    const unsigned tileBlocks = 8u >> level;
    const unsigned pitch      = CHUNK_TILES * tileBlocks;
    TrnDxt1Block * image      = (TrnDxt1Block *)state->m_loResBuffer[level - chunkLevel];
    TileGrid *     grid       = &terrain->mapMgr.tileIndex;
    const u32      rows       = s_stepRows[level];
    for (u32 r = row; r < row + rows && r < CHUNK_TILES; ++r) {
        const unsigned y = CHUNK_TILES * chunk.y + r;
        for (unsigned c = 0; c < CHUNK_TILES; ++c) {
            const unsigned x        = CHUNK_TILES * chunk.x + c;
            const u8       tiles[4] = { *TileGridCell(grid, x, y), *TileGridCell(grid, x + 1, y),
                                        *TileGridCell(grid, x, y + 1), *TileGridCell(grid, x + 1, y + 1) };
            TrnTexBlendLoTile(state, terrain, level, tiles, state->cornerCodes[r * CHUNK_TILES + c], tileBlocks,
                              pitch, TrnTexTileVariation(terrain, x, y),
                              image + (size_t)r * tileBlocks * pitch + c * tileBlocks);
        }
    }

    if (row + rows < CHUNK_TILES) {
        task->step = (row + rows) | offset << 16;
        return true;
    }
    // Every level draws the same variations.
    TrnTexSeedChunk(state, chunk);
    if (level == TILE_LEVELS - 1) {
        task->step  = 0;
        task->phase = TRN_TEX_PHASE_BLEND_LO_MIPS;
    }
    else {
        task->step = (offset + 1) << 16;
    }
    return true;
}

bool TrnTexStepBlendLoMips (TrnTexState * state, TrnTerrain * terrain, i64 * allowance) {
    ASSERT(state && terrain && allowance);
    u32       chunkLevel;
    TrnTask * task = BlendTask(terrain, &chunkLevel);
    ASSERT_TEXT(state->m_loResBuffer, "m_loResBuffer");
    if (*allowance < (i64)TRN_TEX_BLEND_LO_MIPS_COST)
        return false;
    *allowance -= TRN_TEX_BLEND_LO_MIPS_COST;
    const u32 top    = 1024u >> chunkLevel;
    const u32 levels = GrImageCalcLevelCount(Coord2u{ top, top });
    for (u32 i = TILE_LEVELS - chunkLevel; i < levels; ++i) {
        const u32            side   = top >> i;
        const TrnDxt1Block * source = (const TrnDxt1Block *)state->m_loResBuffer[i - 1];
        TrnDxt1Block *       dest   = (TrnDxt1Block *)state->m_loResBuffer[i];
        if (side < 4) {
            TrnTexBlockReduceSmall(dest, source, side);
            continue;
        }
        const u32 blocks = side / 4;
        for (u32 by = 0; by < blocks; ++by)
            for (u32 bx = 0; bx < blocks; ++bx)
                TrnTexBlockReduce(dest + by * blocks + bx, source + (2 * by) * (2 * blocks) + 2 * bx, 2 * blocks);
    }
    task->phase = TRN_TEX_PHASE_FINISH;
    return true;
}
