// TrnRecord: the terrain record's creation for a size in cells, shared by the flat default and the import.
// LEAST STAND-IN: the chunk manager, the task manager, the preferences and the update state join the
// record with the terrain object; the record holds its map data, its texturing settings and build radius.
#include "Engine/Map/Terrain/TrnData.h"

#include "Base/Rtl/Assert.h"

#include <math.h>

TrnTerrain * TrnRecordCreate (const TrnRect & mapRect, u32 flags, const Coord2u & dims) {
    TrnTerrain * terrain = new TrnTerrain;
    terrain->type        = TERRAIN_TYPE_CLIENT;
    terrain->dims        = dims;
    terrain->chunks      = Coord2u{ dims.x / CHUNK_SIZE, dims.y / CHUNK_SIZE };
    terrain->flags       = flags;
    terrain->mapRect     = mapRect;
    terrain->buildRadius = 3;
    TrnMapInit(&terrain->mapMgr, dims);
    TrnTexCreate(&terrain->texturing);
    if (flags & TRN_FLAG_ALT_MATERIAL)
        TrnTexSetAltMaterials(&terrain->texturing, terrain, true);
    return terrain;
}

void TrnSetBuildRadius (TrnTerrain * terrain, float radius) {
    ASSERT(terrain);
    ASSERT(radius >= 0.0f);
    // A radius wider than any map is as good as the widest.
    const double chunks  = floor((double)radius / (CHUNK_SIZE * XY_DIST) + 0.5);
    terrain->buildRadius = chunks > 0xFFFF ? 0xFFFFu : chunks > 3 ? (u32)chunks : 3u;
}
