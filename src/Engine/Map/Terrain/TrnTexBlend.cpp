// TrnTexBlend: the texturing's part in the chunk geometry: the high-detail mesh's layers and the debug display.
// LEAST STAND-IN: no tile blending yet: every cell has corner code 0 and its
// layer coordinates are 0; one debug display flag serves every terrain. The
// texturing state and the tile blending replace this file.
#include "Engine/Map/Terrain/TrnTexBlend.h"

#include "Engine/Map/Terrain/TrnGeom.h"

#include <string.h>

void TrnTexCornerCodes (TrnTexState * state, TrnTerrain * terrain, const Coord2u & chunk, u8 codes[]) {
    memset(codes, 0, 32 * 32);
}

void TrnTexSeedChunk (const Coord2u & chunk) {
}

void TrnTexBlendHiTile (TrnTexState * state, const u8 tiles[4], u32 cornerCode, u32 variation, TrnHighVertex vertices[4]) {
    for (unsigned i = 0; i < 4; ++i)
        memset(vertices[i].layers, 0, sizeof(vertices[i].layers));
}

static bool s_debugDisplay;

bool TrnTexGetDebugDisplay (TrnTerrain * terrain) {
    return s_debugDisplay;
}

void TrnToggleDebug (TrnTerrain * terrain) {
    s_debugDisplay = !s_debugDisplay;
}
