// TrnMap: the map manager's reads for the terrain's own files: heights, chunk bounds, and the tile index check.
#pragma once

#include "Engine/Map/Terrain/TrnData.h"

// A chunk's world rectangle and the range of its heights.
struct TrnChunkBounds {
    float x0, y0, x1, y1, min, max;
};

// A zeroed grid of one value (4 or 1 bytes) per vertex of dims cells: the
// interior blocks one after another in chunk order, the extra column and
// line of vertices in shared edge blocks after them; every block pointer
// addresses its values with a line stride of 32.
void TrnVertexGridInit (TileGrid * grid, const Coord2u & dims, unsigned valueBytes);
void TrnVertexGridFree (TileGrid * grid);

float TrnMapHeight (TrnMapMgr * mgr, unsigned x, unsigned y);
void  TrnMapSetHeight (TrnMapMgr * mgr, unsigned x, unsigned y, float z);

// x0 = mapRect.x0 + 3,072 x, y1 = mapRect.y1 - 3,072 y, a chunk across;
// min and max from the chunk's height range.
TrnChunkBounds TrnMapChunkBounds (const TArray<TrnHeightRange> & ranges, const Coord2u & chunks,
                                  const Coord2u & coord, const TrnRect & mapRect);

// Tile indices at or above the tile count name no tile: they become 0, the
// first one logged. Returns how many were mended.
unsigned TrnMapClampTileIndices (TrnMapMgr * mgr);
