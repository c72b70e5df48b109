// TrnTexLight: the terrain's light maps: each chunk's shadow mask, its light texels by level and their DXT5 encoding.
#include "Engine/Map/Terrain/Terrain.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Handle.h"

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
