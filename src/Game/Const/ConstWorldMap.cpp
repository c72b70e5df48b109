// ConstWorldMap: the archive files of the world maps' chunk, parchment and satellite tiles.
#include "Game/Const/ConstInt.h"

#include "Base/Rtl/Assert.h"

// Each kind of tile with its world's counts of tiles across and down, and
// the checks of a tile's place, as they read in an assertion.
struct TileKind {
    u32 ConstWorldData::*cx;
    u32 ConstWorldData::*cy;
    const char *         xText;
    const char *         yText;
};
static const TileKind s_tileKinds[CONST_WORLD_FILE_KINDS] = {
    { &ConstWorldData::chunkCX, &ConstWorldData::chunkCY, "chunk.x < worldData.chunkCX",
      "chunk.y < worldData.chunkCY" },
    { &ConstWorldData::parchmentCX, &ConstWorldData::parchmentCY, "chunk.x < worldData.parchmentCX",
      "chunk.y < worldData.parchmentCY" },
    { &ConstWorldData::satelliteCX, &ConstWorldData::satelliteCY, "chunk.x < worldData.satelliteCX",
      "chunk.y < worldData.satelliteCY" },
};

static const wchar_t * TileFile (unsigned world, unsigned kind, Coord2u chunk) {
    ASSERT(world < WORLDS);
    // The worlds past these have no tiles at all.
    if (world >= CONST_WORLDS_WITH_FILES)
        return nullptr;
    const ConstWorldData & worldData = *ConstWorldGet(world);
    const TileKind &       tiles     = s_tileKinds[kind];
    ASSERT_TEXT(chunk.x < worldData.*tiles.cx, tiles.xText);
    ASSERT_TEXT(chunk.y < worldData.*tiles.cy, tiles.yText);
    const ConstPathList & files  = g_constWorldMapFiles[world].files[kind];
    unsigned              offset = chunk.y * (worldData.*tiles.cx) + chunk.x;
    ASSERT(offset < files.count);
    return files.paths[offset];
}

const wchar_t * ConstWorldMapGetChunkFile (unsigned world, Coord2u chunk) {
    return TileFile(world, CONST_WORLD_FILES_CHUNK, chunk);
}

const wchar_t * ConstWorldMapGetParchmentFile (unsigned world, Coord2u chunk) {
    return TileFile(world, CONST_WORLD_FILES_PARCHMENT, chunk);
}

const wchar_t * ConstWorldMapGetSatelliteFile (unsigned world, Coord2u chunk) {
    return TileFile(world, CONST_WORLD_FILES_SATELLITE, chunk);
}
