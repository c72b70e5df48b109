// TrnTexLight: the terrain's light maps: each chunk's shadow mask, its light texels by level and their DXT5 encoding.
#include "Engine/Map/Terrain/Terrain.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Prop.h"
#include "Base/Rtl/TileGrid.h"
#include "Engine/Gr/GrImage.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Map/Terrain/TrnCodec.h"

#include <string.h>

static_assert(TRN_TEX_SHADOW_MASK_BYTES == TRN_SHADOW_MAP_BYTES, "the mask is one decoded shadow map");
static_assert(TRN_TEX_SHADOW_LINE_BYTES == TRN_SHADOW_LINE_BYTES, "the mask's lines are the shadow map's");

// Level-0 texels per tile side, and the border of the mask on every side.
#define TILE_TEXELS 8u
#define MASK_BORDER 8u
#define TILES       32u     // tiles per chunk side
#define LIGHT_SIDE  256u    // light texels per chunk side at level 0

// Per texture level: row steps, budget units of a row step (before the cap)
// and of the encoding.
static const unsigned s_rowSteps[TRN_TEX_LIGHT_LEVELS]   = { 2, 1, 1, 1 };
static const unsigned s_rowCost[TRN_TEX_LIGHT_LEVELS]    = { 1500, 1300, 210, 125 };
static const unsigned s_encodeCost[TRN_TEX_LIGHT_LEVELS] = { 1000, 601, 151, 38 };

unsigned TrnTexLightRowSteps (unsigned level) {
    ASSERT(level < TRN_TEX_LIGHT_LEVELS);
    return s_rowSteps[level];
}

unsigned TrnTexLightRowCost (unsigned level) {
    ASSERT(level < TRN_TEX_LIGHT_LEVELS);
    return s_rowCost[level] < TRN_TEX_STEP_COST_CAP ? s_rowCost[level] : TRN_TEX_STEP_COST_CAP;
}

unsigned TrnTexLightEncodeCost (unsigned level) {
    ASSERT(level < TRN_TEX_LIGHT_LEVELS);
    return s_encodeCost[level];
}

//============================================================================
// State
//============================================================================
void TrnTexLightCreate (TrnTexState * state) {
    ASSERT(state);
    memset(state->shadowMask, 0, sizeof(state->shadowMask));
    state->m_lightMap  = nullptr;
    // Only the interactive context draws: elsewhere the terrain answers
    // queries and makes no light map.
    state->lightBuffer = PropIsInteractive() ? (u8 *)MEM_ALLOCZ(TRN_TEX_LIGHT_BUFFER_BYTES) : nullptr;
}

void TrnTexLightRelease (TrnTexState * state) {
    ASSERT(state);
    if (state->m_lightMap)
        GrImageFree(state->m_lightMap);
    state->m_lightMap = nullptr;
}

void TrnTexLightDestroy (TrnTexState * state) {
    ASSERT(state);
    TrnTexLightRelease(state);
    if (state->lightBuffer)
        MemFree(state->lightBuffer);
    state->lightBuffer = nullptr;
}

HGrTexture TrnTexLightSample (TrnTerrain * terrain, const Coord2u & coord, unsigned * level) {
    ASSERT_TEXT(terrain, "terrainPtr");
    ASSERT_TEXT(terrain->type == TERRAIN_TYPE_CLIENT, "terrainPtr->type == TERRAIN_TYPE_CLIENT");
    ASSERT_TEXT(coord.x < terrain->dims.x && coord.y < terrain->dims.y,
                "coord.x < terrainPtr->dims.x && coord.y < terrainPtr->dims.y");
    const TrnChunk * chunk =
        TrnChunkGet(&terrain->chunkMgr, Coord2u{ coord.x >> CHUNK_SIZE_LOG2, coord.y >> CHUNK_SIZE_LOG2 });
    if (!chunk) {
        if (level)
            *level = 0;
        return nullptr;
    }
    // A chunk not yet textured has no light map; its level reads as 0.
    if (level)
        *level = chunk->textureLevel > 0 ? (unsigned)chunk->textureLevel : 0;
    return chunk->lightMap ? HandleDuplicate(chunk->lightMap) : nullptr;
}

//============================================================================
// Phase 1: the shadow mask
//============================================================================
bool TrnTexLightShadowMask (TrnTexState * state, TrnTerrain * terrain, const Coord2u & chunk) {
    ASSERT(state && terrain);
    ASSERT_TEXT(TrnChunkGet(&terrain->chunkMgr, chunk), "chunk");
    if (TrnMapShadowDecode(&terrain->mapMgr.shadows, chunk, state->shadowMask))
        return true;
    // A damaged record costs the chunk its shadow, never its light.
    memset(state->shadowMask, 0, sizeof(state->shadowMask));
    LogPrint(LOG_ERROR, "Shadow decompression failure");
    return false;
}

//============================================================================
// Phase 2: light texels per tile
//============================================================================
// What a tile shader works from.
struct TrnTexLightContext {
    u8         shadow;      // the value shadowed texels are pulled to: 0, full darkness
    u8         i[4];        // corner intensities: north-west, north-east, south-west, south-east
    unsigned   level;
    const u8 * mask;        // the tile's first mask byte: line 8 + 8 tile rows, byte 1 + tile column
    u8 *       out;         // the tile's first texel
    unsigned   pitch;       // of the output
};

// Lines dy = -2 .. 9 of the mask around a tile as 24-bit words: the byte
// west of the tile, the tile's byte, the byte east. Mask column dx (-8 ..
// 15, the tile's own 0 .. 7) is bit 15 - dx.
struct TrnTexMaskWindow {
    u32 line[12];

    u32 Bits (int dx, int dy, unsigned count) const {
        return (line[dy + 2] >> (16 - dx - (int)count)) & ((1u << count) - 1);
    }
};

static void MaskWindow (const u8 * mask, TrnTexMaskWindow * window) {
    for (int dy = -2; dy < 10; ++dy) {
        const u8 * p           = mask + dy * (int)TRN_TEX_SHADOW_LINE_BYTES;
        window->line[dy + 2] = (u32)p[-1] << 16 | (u32)p[0] << 8 | p[1];
    }
}

static inline unsigned Count (u32 bits) {
    return (unsigned)__builtin_popcount(bits);
}

// t := (v w + (W - w) t) >> k towards the shadow value v.
static inline u8 Darken (unsigned t, unsigned v, unsigned w, unsigned whole, unsigned shift) {
    return (u8)((v * w + (whole - w) * t) >> shift);
}

// The plane of the tile's north-west triangle up to the diagonal, of its
// south-east triangle beyond it, in fixed point rounded to nearest.
static void PlaneTile (const TrnTexLightContext * context, unsigned n) {
    const int i0 = context->i[0], i1 = context->i[1], i2 = context->i[2], i3 = context->i[3];
    const int m  = (int)n;
    for (int r = 0; r < m; ++r) {
        u8 * out = context->out + r * context->pitch;
        for (int c = 0; c < m; ++c) {
            const int sum = c + r <= m ? m * i0 + m / 2 + c * (i1 - i0) + r * (i2 - i0)
                                       : m * i3 + m / 2 - (m - c) * (i3 - i2) - (m - r) * (i3 - i1);
            out[c] = (u8)(sum / m);
        }
    }
}

// Level 0: each texel against its 3 x 3 mask bits weighted 1 2 1 / 2 4 2 /
// 1 2 1, reaching into the border and the neighbouring tiles.
static void TrnTexLightShadow0 (const TrnTexLightContext * context) {
    TrnTexMaskWindow window;
    MaskWindow(context->mask, &window);
    for (int r = 0; r < (int)TILE_TEXELS; ++r) {
        u8 * out = context->out + r * context->pitch;
        for (int c = 0; c < (int)TILE_TEXELS; ++c) {
            unsigned w = 0;
            for (int dy = -1; dy <= 1; ++dy) {
                const u32      b   = window.Bits(c - 1, r + dy, 3);
                const unsigned row = (b >> 2) + 2 * ((b >> 1) & 1) + (b & 1);
                w += dy ? row : 2 * row;
            }
            out[c] = Darken(out[c], context->shadow, w, 16, 4);
        }
    }
}

// Level 1: each texel covers 2 x 2 mask bits; the counts of the 3 x 3 such
// squares around it weighted 1 2 1 / 2 4 2 / 1 2 1.
static void TrnTexLightShadow1 (const TrnTexLightContext * context) {
    TrnTexMaskWindow window;
    MaskWindow(context->mask, &window);
    for (int r = 0; r < 4; ++r) {
        u8 * out = context->out + r * context->pitch;
        for (int c = 0; c < 4; ++c) {
            unsigned w = 0;
            for (int sy = -1; sy <= 1; ++sy)
                for (int sx = -1; sx <= 1; ++sx) {
                    const int      x = 2 * (c + sx), y = 2 * (r + sy);
                    const unsigned n = Count(window.Bits(x, y, 2)) + Count(window.Bits(x, y + 1, 2));
                    w += n << ((sx == 0) + (sy == 0));
                }
            out[c] = Darken(out[c], context->shadow, w, 64, 6);
        }
    }
}

// Level 2: each texel covers 4 x 4 mask bits, counted.
static void TrnTexLightShadow2 (const TrnTexLightContext * context) {
    TrnTexMaskWindow window;
    MaskWindow(context->mask, &window);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c) {
            unsigned w = 0;
            for (int y = 4 * r; y < 4 * r + 4; ++y)
                w += Count(window.Bits(4 * c, y, 4));
            u8 * out = context->out + r * context->pitch + c;
            *out     = Darken(*out, context->shadow, w, 16, 4);
        }
}

static void TrnTexLightTile0 (const TrnTexLightContext * context) {
    PlaneTile(context, 8);
    TrnTexLightShadow0(context);
}

static void TrnTexLightTile1 (const TrnTexLightContext * context) {
    PlaneTile(context, 4);
    TrnTexLightShadow1(context);
}

static void TrnTexLightTile2 (const TrnTexLightContext * context) {
    const unsigned i0 = context->i[0], i1 = context->i[1], i2 = context->i[2];
    u8 *           out = context->out;
    out[0]                  = (u8)i0;
    out[1]                  = (u8)((i0 + i1 + 1) >> 1);
    out[context->pitch]     = (u8)((i0 + i2 + 1) >> 1);
    out[context->pitch + 1] = (u8)((i1 + i2 + 1) >> 1);
    TrnTexLightShadow2(context);
}

// Level 3: one texel, the north-west corner, against all 64 bits of the tile.
static void TrnTexLightTile3 (const TrnTexLightContext * context) {
    unsigned w = 0;
    for (unsigned y = 0; y < TILE_TEXELS; ++y)
        w += Count(context->mask[y * TRN_TEX_SHADOW_LINE_BYTES]);
    context->out[0] = Darken(context->i[0], context->shadow, w, 64, 6);
}

typedef void (*TrnTexTileShader)(const TrnTexLightContext * context);
static const TrnTexTileShader s_tileShader[] = { TrnTexLightTile0, TrnTexLightTile1, TrnTexLightTile2,
                                                 TrnTexLightTile3 };

// One line of a chunk's 33 vertex intensities.
static void IntensityLine (TrnTerrain * terrain, const Coord2u & chunk, unsigned row, u8 out[TILES + 1]) {
    TileGrid * grid = &terrain->mapMgr.intensity;
    memcpy(out, TileGridCell(grid, chunk.x * TILES, chunk.y * TILES + row), TILES);
    out[TILES] = *TileGridCell(grid, chunk.x * TILES + TILES, chunk.y * TILES + row);
}

u32 TrnTexStepLightRows (TrnTexState * state, TrnTerrain * terrain, const Coord2u & chunk, unsigned level, u32 step) {
    ASSERT(state && terrain);
    ASSERT_TEXT(state->lightBuffer, "lightBuffer");
    TrnTexLightContext context;
    context.shadow = 0;
    context.level  = level;
    ASSERT_TEXT(context.level < arrsize(s_tileShader), "context.level < arrsize(s_tileShader)");
    ASSERT(step < s_rowSteps[level]);
    ASSERT(chunk.x < terrain->chunks.x && chunk.y < terrain->chunks.y);

    const unsigned   n        = TILE_TEXELS >> level;
    const unsigned   rows     = TILES / s_rowSteps[level];
    const unsigned   first    = rows * step;
    const TrnShadowStore & store = terrain->mapMgr.shadows;
    const u8 *       full     = store.cells.Data() + (size_t)(chunk.y * store.chunks.x + chunk.x) * TRN_SHADOW_CELL_BYTES;
    context.pitch             = LIGHT_SIDE >> level;
    TrnTexTileShader shader   = s_tileShader[level];

    u8 above[TILES + 1], below[TILES + 1];
    IntensityLine(terrain, chunk, first, below);
    for (unsigned ty = first; ty < first + rows; ++ty) {
        memcpy(above, below, sizeof(above));
        IntensityLine(terrain, chunk, ty + 1, below);
        const u8 * fullRow = full + ty * (TILES / 8);
        const u8 * maskRow = state->shadowMask + (MASK_BORDER + TILE_TEXELS * ty) * TRN_TEX_SHADOW_LINE_BYTES + 1;
        u8 *       outRow  = state->lightBuffer + ty * n * context.pitch;
        for (unsigned tx = 0; tx < TILES; ++tx) {
            context.out = outRow + tx * n;
            if (fullRow[tx >> 3] & (0x80u >> (tx & 7))) {
                // Wholly in shadow: no light to shade, no edge to filter.
                for (unsigned r = 0; r < n; ++r)
                    memset(context.out + r * context.pitch, context.shadow, n);
                continue;
            }
            context.i[0] = above[tx];
            context.i[1] = above[tx + 1];
            context.i[2] = below[tx];
            context.i[3] = below[tx + 1];
            context.mask = maskRow + tx;
            shader(&context);
        }
    }
    return step + 1 < s_rowSteps[level] ? step + 1 : TRN_TEX_STEP_ENCODE;
}

//============================================================================
// Phase 2, last step: the DXT5 light map
//============================================================================
void TrnTexStepLightEncode (TrnTexState * state, unsigned level) {
    ASSERT(state);
    ASSERT_TEXT(state->lightBuffer, "lightBuffer");
    ASSERT(level < TRN_TEX_LIGHT_LEVELS);
    ASSERT_TEXT(!state->m_lightMap, "!m_lightMap");
    const unsigned side   = LIGHT_SIDE >> level;
    const unsigned levels = 9 - level;      // down to 1 x 1
    state->m_lightMap     = GrImageAlloc(GR_FORMAT_DXT5, Coord2u{ side, side }, levels, nullptr);
    // Every level reads the buffer's top-left corner, where the level
    // above left its 2 x 2 averages; the pitch stays the top level's.
    u8 * const buffer = state->lightBuffer;
    for (unsigned mip = 0; mip < levels; ++mip) {
        const unsigned blocks = (side >> mip) / 4 ? (side >> mip) / 4 : 1;
        u8 *           block  = (u8 *)state->m_lightMap[mip];
        for (unsigned by = 0; by < blocks; ++by)
            for (unsigned bx = 0; bx < blocks; ++bx, block += 16)
                TrnCodecBlockEncode(buffer + 4 * by * side + 4 * bx, side, state->shadowColor, block,
                                    buffer + 2 * by * side + 2 * bx);
    }
}
