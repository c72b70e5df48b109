// TrnRecord: the terrain record's creation for a size in cells, shared by the flat default and the import.
#include "Engine/Map/Terrain/TrnData.h"
#include "Engine/Map/Terrain/Terrain.h"

#include "Base/Rtl/Assert.h"

TrnTerrain * TrnRecordCreate (const TrnRect & mapRect, u32 flags, const Coord2u & dims) {
    TrnTerrain * terrain = new TrnTerrain;
    terrain->type    = TERRAIN_TYPE_CLIENT;
    terrain->dims    = dims;
    terrain->chunks  = Coord2u{ dims.x / CHUNK_SIZE, dims.y / CHUNK_SIZE };
    terrain->flags   = flags;
    terrain->mapRect = mapRect;

    TrnMapInit(&terrain->mapMgr, dims);
    TrnChunkManagerInit(&terrain->chunkMgr, terrain->chunks);
    TrnTaskManagerInit(&terrain->taskMgr);
    // The texturing starts at the stored quality: applying the preferences
    // below has nothing to change for a new terrain.
    TrnTexCreate(&terrain->texturing);
    TrnUpdateInit(&terrain->update);

    TrnApplyPrefs(terrain);
    if (flags & TRN_FLAG_ALT_MATERIAL)
        TrnTexSetAltMaterials(&terrain->texturing, terrain, true);
    return terrain;
}
