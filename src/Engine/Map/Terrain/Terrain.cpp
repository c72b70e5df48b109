// Terrain: the terrain object: its creation from a chunk or flat, its destruction, and the terrain preferences.
#include "Engine/Map/Terrain/Terrain.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/Terrain/TrnMap.h"
#include "Engine/Map/Terrain/TrnQuery.h"
#include "Engine/Map/Terrain/TrnStitch.h"

#include <math.h>
#include <string.h>

// The flat terrain's height and, without a size, its cells each way.
#define TRN_FLAT_HEIGHT     -100.0f
#define TRN_DEFAULT_CELLS   64u
// The widest flat terrain, in cells each way.
#define TRN_MAX_STRIP_DIMS  4096u

struct TrnPrefs {
    unsigned reflections;
    unsigned texQuality;
};

static TrnPrefs s_prefs       = { 1, 2 };
static unsigned s_detailLevel = 1;

static Vec2          s_testOrigin;
static Coord2u       s_testDims;
static TArray<float> s_testHeights;
static bool          s_testFail;

static void AssertClient (const TrnTerrain * terrain) {
    ASSERT_TEXT(terrain, "terrainPtr");
    ASSERT_TEXT(terrain->type == TERRAIN_TYPE_CLIENT, "terrainPtr->type == TERRAIN_TYPE_CLIENT");
}

//============================================================================
// Preferences
//============================================================================
unsigned TrnPrefGet (unsigned type) {
    switch (type) {
        case TRN_PREF_REFLECTIONS: return s_prefs.reflections;
        case TRN_PREF_TEX_QUALITY: return s_prefs.texQuality;
        default:
            ASSERT_TEXT(false, "No valid case for switch variable '\"Invalid pref\"'");
            return 0;
    }
}

void TrnPrefSet (unsigned type, unsigned value) {
    switch (type) {
        case TRN_PREF_TEX_QUALITY:
            s_prefs.texQuality = value;
            ASSERT_TEXT(s_prefs.texQuality < MAP_PREF_TEX_QUALITY_TERM, "s_prefs.texQuality < MAP_PREF_TEX_QUALITY_TERM");
            break;
        case TRN_PREF_REFLECTIONS:
            s_prefs.reflections = value;
            ASSERT_TEXT(s_prefs.reflections < MAP_PREF_REFLECTIONS_TERM,
                        "s_prefs.reflections < MAP_PREF_REFLECTIONS_TERM");
            break;
        default:
            break;
    }
}

void TrnApplyPrefs (TrnTerrain * terrain) {
    AssertClient(terrain);
    if (s_prefs.texQuality == terrain->texturing.quality)
        return;
    TrnTexSetQuality(&terrain->texturing, s_prefs.texQuality);
    // The built chunks are textured again as one new generation.
    ++terrain->update.generation;
    TrnUpdateQueueRect(terrain, terrain->update.builtRect, 0);
    terrain->update.flags |= TRN_UPDATE_REFRESH;
    TrnUpdateProcessPending(terrain);
}

void TrnSetDetailLevel (unsigned level) {
    s_detailLevel = level > 1 ? level : 1;
}

unsigned TrnGetDetailLevel () {
    return s_detailLevel;
}

//============================================================================
// Creation
//============================================================================
// Cells across an extent: the nearest whole number; none becomes 64, any
// other count rounds up to whole chunks.
static u32 StripCells (float extent) {
    const u32 cells = (u32)floor((double)extent / XY_DIST + 0.5);
    if (!cells)
        return TRN_DEFAULT_CELLS;
    return (cells + CHUNK_SIZE - 1) / CHUNK_SIZE * CHUNK_SIZE;
}

// The rectangle of dims cells that keeps rect's top-left corner.
static TrnRect FromTopLeft (float x0, float y1, const Coord2u & dims) {
    return TrnRect{ x0, y1 - (float)XY_DIST * (float)dims.y, x0 + (float)XY_DIST * (float)dims.x, y1 };
}

// The flat ground's data: one tile, the light of the default texturing,
// no shadow.
static void FillFlat (TrnTerrain * terrain, float height) {
    TrnMapMgr &   mgr  = terrain->mapMgr;
    const Coord2u dims = mgr.dims;
    for (unsigned y = 0; y <= dims.y; ++y)
        for (unsigned x = 0; x <= dims.x; ++x) {
            TrnMapSetHeight(&mgr, x, y, height);
            *TileGridCell(&mgr.tileIndex, x, y) = 0;
        }
    TrnMapComputeRanges(&mgr, Rect2u{ 0, 0, terrain->chunks.x, terrain->chunks.y });
    const u8  tileType = 0;
    const u32 tileId   = 0;
    TrnMapSetTileTypes(&mgr, 1, &tileType);
    TrnMapSetTileIds(&mgr, 1, &tileId);

    const TrnTexState & tex   = terrain->texturing;
    double              light = (double)tex.ambient + (double)tex.diffuse * sin((double)tex.lightAngle);
    if (light > 1.0)
        light = 1.0;
    const u8 intensity = (u8)floor(light * 255.0 + 0.5);
    for (unsigned y = 0; y <= dims.y; ++y)
        for (unsigned x = 0; x <= dims.x; ++x)
            *TileGridCell(&mgr.intensity, x, y) = intensity;
    TrnMapShadowInitEmpty(&mgr.shadows);

    TrnTexSetTileFiles(&terrain->texturing, 0, nullptr);
    TrnTexSetShadowColor(&terrain->texturing, terrain, 0);
}

// The terrain a test asked for: its origin and size (any size; the grids
// take whole chunks), its heights, the last column and row repeated.
static TrnTerrain * CreateForTest (u32 flags) {
    const Coord2u dims   = s_testDims;
    const Coord2u padded = { (dims.x + CHUNK_SIZE - 1) / CHUNK_SIZE * CHUNK_SIZE,
                             (dims.y + CHUNK_SIZE - 1) / CHUNK_SIZE * CHUNK_SIZE };
    TrnTerrain * terrain = TrnRecordCreate(FromTopLeft(s_testOrigin.x, s_testOrigin.y, padded), flags, padded);
    FillFlat(terrain, 0.0f);
    terrain->dims    = dims;
    terrain->mapRect = FromTopLeft(s_testOrigin.x, s_testOrigin.y, dims);
    for (unsigned r = 0; r <= dims.y; ++r) {
        const unsigned from = r < dims.y ? r : dims.y - 1;
        for (unsigned c = 0; c <= dims.x; ++c)
            TrnMapSetHeight(&terrain->mapMgr, c, r, s_testHeights[from * dims.x + (c < dims.x ? c : dims.x - 1)]);
    }
    TrnMapComputeRanges(&terrain->mapMgr, Rect2u{ 0, 0, terrain->chunks.x, terrain->chunks.y });
    return terrain;
}

TrnTerrain * TrnCreateFromStrip (const MapParams & params, u32 flags) {
    if (s_testDims.x && s_testDims.y)
        return CreateForTest(flags);
    ASSERT_TEXT(params.x1 - params.x0 >= 0, "mapRect.x1 - mapRect.x0 >= 0");
    ASSERT_TEXT(params.y1 - params.y0 >= 0, "mapRect.y1 - mapRect.y0 >= 0");
    const Coord2u dims = { StripCells(params.x1 - params.x0), StripCells(params.y1 - params.y0) };
    ASSERT_TEXT(dims.x <= TRN_MAX_STRIP_DIMS, "adjDims->x <= 4096");
    ASSERT_TEXT(dims.y <= TRN_MAX_STRIP_DIMS, "adjDims->y <= 4096");
    TrnTerrain * terrain = TrnRecordCreate(FromTopLeft(params.x0, params.y1, dims), flags, dims);
    FillFlat(terrain, TRN_FLAT_HEIGHT);
    return terrain;
}

TrnTerrain * Terrain (const MapParams & params, u32 flags, unsigned bytes, const void * data, const wchar_t * deps,
                      MsProgress * progress) {
    // Heights a test set stand in for the chunk's.
    if (!s_testFail && s_testDims.x && s_testDims.y)
        return CreateForTest(flags);
    // A chunk without a dependency list names no tile files.
    TrnTerrain * terrain = s_testFail ? nullptr : TrnDataImport(params, flags, bytes, data, deps ? deps : L"", progress);
    if (!terrain)
        LogPrint(LOG_ERROR, "Terrain: Failed to import data.");
    return terrain;
}

void TrnDestroy (TrnTerrain * terrain) {
    ASSERT_TEXT(terrain, "terrain");
    TrnUpdateProcessPending(terrain);
    TrnUpdateFree(&terrain->update);
    TrnTexDestroy(&terrain->texturing);
    TrnTaskManagerFree(&terrain->taskMgr);
    TrnChunkManagerFree(&terrain->chunkMgr);
    TrnSplitNodesRelease();
    TrnQueryFreeBuffers();
    TrnMapFree(&terrain->mapMgr);
    delete terrain;
}

//============================================================================
// Test seam
//============================================================================
void TrnSetHeightsForTest (const Vec2 & origin, const Coord2u & dims, const float * heights) {
    s_testOrigin = origin;
    s_testDims   = dims;
    s_testHeights.SetCountExact(0);
    s_testHeights.Append(heights, dims.x * dims.y);
}

void TrnFailForTest (bool fail) {
    s_testFail = fail;
}

void TrnClearForTest () {
    s_testFail   = false;
    s_testOrigin = Vec2{};
    s_testDims   = Coord2u{};
    s_testHeights.Free();
    s_prefs       = TrnPrefs{ 1, 2 };
    s_detailLevel = 1;
}
