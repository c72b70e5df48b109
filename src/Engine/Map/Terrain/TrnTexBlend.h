// TrnTexBlend: what the chunk geometry asks of the texturing: corner codes, the chunk's seed, the high-detail layers, the debug display.
#pragma once

#include "Base/Rtl/Math.h"
#include "Base/Rtl/Types.h"

struct TrnHighVertex;
struct TrnTerrain;
struct TrnTexState;

// The blend code of each of the chunk's 32 x 32 cells, row by row.
void TrnTexCornerCodes (TrnTexState * state, TrnTerrain * terrain, const Coord2u & chunk, u8 codes[]);
// Seeds the per-chunk choices of the blending.
void TrnTexSeedChunk (const Coord2u & chunk);
// The three tile layers' coordinate pairs of one cell's four vertices from
// its corner tile indices (top-left, top-right, bottom-left, bottom-right),
// its corner code and its 2 variation bits.
void TrnTexBlendHiTile (TrnTexState * state, const u8 tiles[4], u32 cornerCode, u32 variation, TrnHighVertex vertices[4]);

// The terrain's debug display (chunk borders drawn), flipped by TrnToggleDebug.
bool TrnTexGetDebugDisplay (TrnTerrain * terrain);
void TrnToggleDebug (TrnTerrain * terrain);
