// TrnTexBlend: tile blending: corner codes, layers of a tile, the near chunks' atlas coordinates and the distant chunks' composed texture.
#pragma once

#include "Base/Rtl/Math.h"
#include "Base/Rtl/Types.h"

struct TrnDxt1Block;
struct TrnHighVertex;
struct TrnTerrain;
struct TrnTexState;

// The corner codes of the chunk's 32 x 32 tiles, row by row, into the
// state's cache, unless it already holds that chunk's. A code's bits 0-1
// name the corner drawn first, 2-3 the second, 4-5 the third, 6-7 the last.
void TrnTexCornerCodes (TrnTexState * state, TrnTerrain * terrain, const Coord2u & chunk);
// Seeds the variations the chunk's tiles draw.
void TrnTexSeedChunk (TrnTexState * state, const Coord2u & chunk);
// The 2-bit variation of the tile whose first vertex is (x, y); 0 past the image.
u32  TrnTexTileVariation (const TrnTerrain * terrain, unsigned x, unsigned y);

// The three atlas layers' coordinate pairs of one tile's four vertices
// (corners 0..3), from its corner tile indices, corner code and variation.
void TrnTexBlendHiTile (TrnTexState * state, TrnTerrain * terrain, const u8 tiles[4], u32 cornerCode, u32 variation,
                        TrnHighVertex vertices[4]);
// One tile of a distant chunk's texture at texture level `level`: tileBlocks
// x tileBlocks DXT1 blocks at dest, pitch blocks from one row to the next.
void TrnTexBlendLoTile (TrnTexState * state, TrnTerrain * terrain, unsigned level, const u8 tiles[4], u32 cornerCode,
                        unsigned tileBlocks, unsigned pitch, u32 variation, TrnDxt1Block * dest);

// The texture task's phases after the light map of a distant chunk.
#define TRN_TEX_PHASE_BLEND_LO      3
#define TRN_TEX_PHASE_BLEND_LO_MIPS 4
#define TRN_TEX_PHASE_FINISH        5
#define TRN_TEX_BLEND_LO_MIPS_COST 265u

// Phase 3 (TrnTexStepBlendLo, TrnUpdate.h): rows of the distant chunk's
// texture into m_loResBuffer, level by level, the step word holding the
// tile row in its low 16 bits and the level offset in its high 16. Phase 4
// (TrnTexStepBlendLoMips): its levels below 64 texels. What a step of
// phase 3 costs at a texture level:
u32  TrnTexBlendLoCost (unsigned level);
