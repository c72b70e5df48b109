// ConstWorldMap: the archive files of the world maps' chunk, parchment and satellite tiles.
#include "Game/Const/ConstInt.h"

#include "Base/Rtl/Assert.h"

static const wchar_t * TileFile (unsigned world, unsigned kind, Coord2u chunk, u32 tilesX) {
    if (world >= CONST_WORLDS_WITH_FILES)
        return nullptr;
    const ConstPathList & files  = g_constWorldMapFiles[world].files[kind];
    unsigned              offset = chunk.y * tilesX + chunk.x;
    ASSERT(offset < files.count);
    return files.paths[offset];
}

const wchar_t * ConstWorldMapGetChunkFile (unsigned world, Coord2u chunk) {
    ASSERT(world < WORLDS);
    const ConstWorldData & worldData = *ConstWorldGet(world);
    ASSERT(chunk.x < worldData.chunkCX);
    ASSERT(chunk.y < worldData.chunkCY);
    return TileFile(world, CONST_WORLD_FILES_CHUNK, chunk, worldData.chunkCX);
}

const wchar_t * ConstWorldMapGetParchmentFile (unsigned world, Coord2u chunk) {
    ASSERT(world < WORLDS);
    const ConstWorldData & worldData = *ConstWorldGet(world);
    ASSERT(chunk.x < worldData.parchmentCX);
    ASSERT(chunk.y < worldData.parchmentCY);
    return TileFile(world, CONST_WORLD_FILES_PARCHMENT, chunk, worldData.parchmentCX);
}

const wchar_t * ConstWorldMapGetSatelliteFile (unsigned world, Coord2u chunk) {
    ASSERT(world < WORLDS);
    const ConstWorldData & worldData = *ConstWorldGet(world);
    ASSERT(chunk.x < worldData.satelliteCX);
    ASSERT(chunk.y < worldData.satelliteCY);
    return TileFile(world, CONST_WORLD_FILES_SATELLITE, chunk, worldData.satelliteCX);
}
