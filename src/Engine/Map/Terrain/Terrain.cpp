// Terrain: the least terrain: its creation, flat over the map unless a test sets its heights, and its queries.
// LEAST STAND-IN: the terrain object and its renderer replace this file; its chunks are imported by TrnDataImport.
#include "Engine/Map/Terrain/Terrain.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/TileGrid.h"
#include "Engine/Gr/GrGeo.h"
#include "Engine/Map/Map.h"

#include <math.h>
#include <string.h>

// The widest map the parameters admit (twice their largest coordinate) in
// cells: a rectangle claiming more is none.
#define TRN_MAX_SIDE_CELLS 5376u

static Vec2          s_testOrigin;
static Coord2u       s_testDims;
static TArray<float> s_testHeights;
static bool          s_testFail;

static float GetHeight (TrnTerrain * terrain, unsigned column, unsigned row) {
    float z;
    memcpy(&z, TileGridCell(&terrain->mapMgr.heights, column, row), sizeof(z));
    return z;
}

static void SetHeight (TrnTerrain * terrain, unsigned column, unsigned row, float z) {
    memcpy(TileGridCell(&terrain->mapMgr.heights, column, row), &z, sizeof(z));
}

// Whole cells between two edges; a span that is no number, not positive or
// beyond any map gives none.
static u32 CellsBetween (float from, float to) {
    const double cells = ((double)to - (double)from) / TRN_CELL_UNITS;
    if (!(cells >= 1.0) || cells > TRN_MAX_SIDE_CELLS)
        return 0;
    return (u32)cells;
}

static TrnTerrain * NewTerrain (const MapParams & params) {
    TrnTerrain * terrain = new TrnTerrain;
    terrain->type        = TERRAIN_TYPE_CLIENT;
    terrain->flags       = 0;
    terrain->buildRadius = 3;
    TrnTexCreate(&terrain->texturing);
    if (s_testDims.x && s_testDims.y) {
        terrain->dims = s_testDims;
        terrain->mapRect.x0   = s_testOrigin.x;
        terrain->mapRect.y1   = s_testOrigin.y;
        terrain->mapRect.x1   = s_testOrigin.x + TRN_CELL_UNITS * (float)s_testDims.x;
        terrain->mapRect.y0   = s_testOrigin.y - TRN_CELL_UNITS * (float)s_testDims.y;
    }
    else {
        terrain->dims = Coord2u{ CellsBetween(params.x0, params.x1), CellsBetween(params.y0, params.y1) };
        if (!terrain->dims.x || !terrain->dims.y)
            terrain->dims = Coord2u{};
        terrain->mapRect.x0 = params.x0;
        terrain->mapRect.y1 = params.y1;
        terrain->mapRect.x1 = params.x0 + TRN_CELL_UNITS * (float)terrain->dims.x;
        terrain->mapRect.y0 = params.y1 - TRN_CELL_UNITS * (float)terrain->dims.y;
    }

    const Coord2u dims     = terrain->dims;
    terrain->chunks        = Coord2u{ dims.x / CHUNK_SIZE, dims.y / CHUNK_SIZE };
    terrain->mapMgr.dims   = dims;
    TileGridInit(&terrain->mapMgr.heights, dims.x + 1, dims.y + 1, sizeof(float));
    TileGridInit(&terrain->mapMgr.tileIndex, dims.x + 1, dims.y + 1, 1);
    terrain->mapMgr.tileIds.Add(0);
    if (s_testDims.x && s_testDims.y) {
        // The last column and row repeat the ones before them, as the
        // terrain's own reader fills its extra vertices.
        for (unsigned r = 0; r <= dims.y; ++r) {
            const unsigned from = r < dims.y ? r : dims.y - 1;
            for (unsigned c = 0; c <= dims.x; ++c)
                SetHeight(terrain, c, r, s_testHeights[from * dims.x + (c < dims.x ? c : dims.x - 1)]);
        }
    }
    return terrain;
}

TrnTerrain * TrnCreateFromStrip (const MapParams & params, u32 flags) {
    return NewTerrain(params);
}

TrnTerrain * Terrain (const MapParams & params, u32 flags, unsigned bytes, const void * data, const wchar_t * deps,
                      MsProgress * progress) {
    if (s_testFail)
        return nullptr;
    // Heights a test set stand in for the chunk's.
    if (s_testDims.x && s_testDims.y)
        return NewTerrain(params);
    // A chunk without a dependency list names no tile files.
    TrnTerrain * terrain = TrnDataImport(params, flags, bytes, data, deps ? deps : L"", progress);
    if (!terrain)
        LogPrint(LOG_ERROR, "Terrain: Failed to import data.");
    return terrain;
}

void TrnDestroy (TrnTerrain * terrain) {
    ASSERT(terrain);
    TrnMapFree(&terrain->mapMgr);
    TrnTexDestroy(&terrain->texturing);
    delete terrain;
}

bool TrnQueryAlt (TrnTerrain * terrain, const Vec3 & point, float * altitude, Vec3 * normal) {
    ASSERT(terrain);
    ASSERT(altitude);
    // A point belongs to the grid when it rounds to one of its vertices:
    // half a cell beyond the edges at most. A point that is no number
    // belongs nowhere.
    const float fx   = point.x - terrain->mapRect.x0;
    const float fy   = terrain->mapRect.y1 - point.y;
    const float half = TRN_CELL_UNITS * 0.5f;
    if (!(fx > -half && fx < TRN_CELL_UNITS * (float)terrain->dims.x + half && fy > -half &&
          fy < TRN_CELL_UNITS * (float)terrain->dims.y + half))
        return false;
    const unsigned column = MathRoundPos(fx / TRN_CELL_UNITS);
    const unsigned row    = MathRoundPos(fy / TRN_CELL_UNITS);
    *altitude = -GetHeight(terrain, column, row);
    if (normal)
        *normal = Vec3{ 0, 0, -1 };
    return true;
}

Coord2u TrnMapCopyHeights (TrnTerrain * terrain, TArray<float> * out) {
    ASSERT(terrain);
    ASSERT(out);
    const Coord2u dims = terrain->dims;
    out->SetCount(dims.x * dims.y);
    for (unsigned r = 0; r < dims.y; ++r) {
        for (unsigned c = 0; c < dims.x; ++c)
            (*out)[r * dims.x + c] = GetHeight(terrain, c, r);
    }
    return dims;
}

Vec2 * TrnQueryElementSize (Vec2 * size, unsigned element) {
    ASSERT(size);
    switch (element) {
        case TRN_ELEMENT_CHUNK:
            *size = Vec2{ TRN_CHUNK_UNITS, TRN_CHUNK_UNITS };
            break;
        case TRN_ELEMENT_CELL:
            *size = Vec2{ TRN_CELL_UNITS, TRN_CELL_UNITS };
            break;
        DEFAULT_FATAL(element);
    }
    return size;
}

Rect2u * TrnQueryVertexRect (Rect2u * rect, TrnTerrain * terrain) {
    ASSERT(rect);
    ASSERT(terrain);
    *rect = Rect2u{ 0, 0, terrain->dims.x + 1, terrain->dims.y + 1 };
    return rect;
}

// A window edge one vertex past the vertex nearest `units` from the grid's
// first line. An edge west of (or north of) the grid ends the window before
// it: empty, not below zero.
static u32 EndVertex (float units) {
    const int end = MathRound(units / TRN_CELL_UNITS) + 1;
    return end > 0 ? (u32)end : 0;
}

// The vertex nearest `units` from the grid's first line, the first one when
// it lies before it.
static u32 NearestVertex (float units) {
    const int vertex = MathRound(units / TRN_CELL_UNITS);
    return vertex > 0 ? (u32)vertex : 0;
}

int TrnQueryHeights (TrnTerrain * terrain, const float worldRect[4], unsigned alignment, Rect2u * vertexRect,
                     Coord2u * centre, int windowSize[2]) {
    ASSERT_TEXT(terrain, "terrain");
    ASSERT_TEXT(vertexRect, "vertexRect");
    ASSERT(worldRect);
    ASSERT_TEXT(worldRect[2] >= worldRect[0], "worldRect.x1 >= worldRect.x0");
    ASSERT_TEXT(worldRect[3] >= worldRect[1], "worldRect.y1 >= worldRect.y0");
    ASSERT_TEXT(MathIsPow2(alignment), "MathBitCount(alignment) == 1");

    // The rectangle keeps its size; its centre moves to the nearest vertex
    // of the world's lattice.
    const float hx = (worldRect[2] - worldRect[0]) * 0.5f;
    const float hy = (worldRect[3] - worldRect[1]) * 0.5f;
    const float cx = (float)MathRound((worldRect[0] + hx) / TRN_CELL_UNITS) * TRN_CELL_UNITS;
    const float cy = (float)MathRound((worldRect[1] + hy) / TRN_CELL_UNITS) * TRN_CELL_UNITS;
    if (windowSize) {
        windowSize[0] = MathRound((cx + hx) / TRN_CELL_UNITS) + 1 - MathRound((cx - hx) / TRN_CELL_UNITS);
        windowSize[1] = MathRound((cy + hy) / TRN_CELL_UNITS) + 1 - MathRound((cy - hy) / TRN_CELL_UNITS);
    }

    const float left   = terrain->mapRect.x0 > cx - hx ? terrain->mapRect.x0 : cx - hx;
    const float right  = terrain->mapRect.x1 < cx + hx ? terrain->mapRect.x1 : cx + hx;
    const float bottom = terrain->mapRect.y0 > cy - hy ? terrain->mapRect.y0 : cy - hy;
    const float top    = terrain->mapRect.y1 < cy + hy ? terrain->mapRect.y1 : cy + hy;
    // left >= x0 and top <= y1: their vertices are never before the grid.
    Rect2u rect;
    rect.x0 = MathRoundPos((left - terrain->mapRect.x0) / TRN_CELL_UNITS);
    rect.x1 = EndVertex(right - terrain->mapRect.x0);
    rect.y0 = MathRoundPos((terrain->mapRect.y1 - top) / TRN_CELL_UNITS);
    rect.y1 = EndVertex(terrain->mapRect.y1 - bottom);
    if (alignment > 1) {
        const u32 mask = alignment - 1;
        rect.x0 &= ~mask;
        rect.y0 &= ~mask;
        rect.x1 = (rect.x1 - 1 + alignment) & ~mask;
        rect.y1 = (rect.y1 - 1 + alignment) & ~mask;
        if (rect.x1 > terrain->dims.x)
            rect.x1 = terrain->dims.x;
        if (rect.y1 > terrain->dims.y)
            rect.y1 = terrain->dims.y;
    }
    *vertexRect = rect;
    if (centre)
        *centre = Coord2u{ NearestVertex(cx - terrain->mapRect.x0), NearestVertex(terrain->mapRect.y1 - cy) };
    return rect.x0 < rect.x1 && rect.y0 < rect.y1;
}

static void CursorOver (TileGridCursor * cursor, TrnTerrain * terrain, TileGrid * grid, const Rect2u & rect) {
    ASSERT(cursor);
    ASSERT_TEXT(rect.x1 <= terrain->dims.x + 1, "rect.x1 <= terrain->dims.x + 1");
    ASSERT_TEXT(rect.y1 <= terrain->dims.y + 1, "rect.y1 <= terrain->dims.y + 1");
    ASSERT_TEXT(rect.x0 <= rect.x1, "rect.x0 <= rect.x1");
    ASSERT_TEXT(rect.y0 <= rect.y1, "rect.y0 <= rect.y1");
    TileGridCursorInit(cursor, grid, rect.x0, rect.y0, rect.x1, rect.y1);
}

void TrnMapGetCellRect (TileGridCursor * cursor, TrnTerrain * terrain, const Rect2u & rect) {
    ASSERT_TEXT(terrain, "terrain");
    CursorOver(cursor, terrain, &terrain->mapMgr.heights, rect);
}

void TrnMapGetVisRect (TileGridCursor * cursor, TrnTerrain * terrain, const Rect2u & rect) {
    ASSERT_TEXT(terrain, "terrain");
    CursorOver(cursor, terrain, &terrain->mapMgr.tileIndex, rect);
}

const u32 * TrnMapGetTiles (TrnTerrain * terrain, unsigned * count) {
    ASSERT_TEXT(terrain, "terrain");
    ASSERT_TEXT(count, "count");
    *count = terrain->mapMgr.tileIds.Count();
    return terrain->mapMgr.tileIds.Data();
}

HGrTexture TrnTexLightSample (TrnTerrain * terrain, const Coord2u & coord, unsigned * level) {
    ASSERT_TEXT(terrain, "terrainPtr");
    ASSERT_TEXT(coord.x < terrain->dims.x && coord.y < terrain->dims.y,
                "coord.x < terrainPtr->dims.x && coord.y < terrainPtr->dims.y");
    // No chunk has a light map yet.
    if (level)
        *level = 0;
    return nullptr;
}

unsigned TrnTexGetDisplayMode (TrnTerrain * terrain, HGrTexture * overlay) {
    ASSERT_TEXT(terrain, "terrainPtr");
    if (overlay)
        *overlay = nullptr;
    return 0;
}

//============================================================================
// Test seam
//============================================================================
void TrnSetHeightsForTest (const Vec2 & origin, const Coord2u & dims, const float * heights) {
    s_testOrigin = origin;
    s_testDims = dims;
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
}

//============================================================================
// Geometry under overlays
//============================================================================
// LEAST STAND-IN: the ground under an overlay is the vertex grid over the
// shape's bounding square, one quad per cell; the terrain renderer's own
// tile geometry replaces it.
struct TrnGeoVertex {
    float x, y, z;
    float u, v;
};
#define TRN_GEO_FVF 0x101u
// Vertices a 16-bit index reaches: 256 a side.
#define TRN_GEO_MAX_SIDE 256

static u32 GeoHash (u32 hash, u32 word) {
    return (hash ^ word) * 16777619u;
}

// The grid's vertices within {x0, y0, x1, y1}; false when none lies there.
static bool GeoWindow (TrnTerrain * terrain, float x0, float y0, float x1, float y1, Rect2u * window) {
    if (!terrain->dims.x || !terrain->dims.y || !(x0 <= x1) || !(y0 <= y1))
        return false;
    const double c0 = ceil(((double)x0 - terrain->mapRect.x0) / TRN_CELL_UNITS);
    const double c1 = floor(((double)x1 - terrain->mapRect.x0) / TRN_CELL_UNITS);
    const double r0 = ceil(((double)terrain->mapRect.y1 - y1) / TRN_CELL_UNITS);
    const double r1 = floor(((double)terrain->mapRect.y1 - y0) / TRN_CELL_UNITS);
    const double cMax = terrain->dims.x, rMax = terrain->dims.y;
    Rect2u w;
    w.x0 = (u32)(c0 < 0 ? 0 : c0 > cMax ? cMax : c0);
    w.y0 = (u32)(r0 < 0 ? 0 : r0 > rMax ? rMax : r0);
    w.x1 = (u32)(c1 < 0 ? 0 : c1 > cMax ? cMax : c1);
    w.y1 = (u32)(r1 < 0 ? 0 : r1 > rMax ? rMax : r1);
    if (c1 < 0 || r1 < 0 || c0 > cMax || r0 > rMax || w.x1 <= w.x0 || w.y1 <= w.y0)
        return false;
    if (w.x1 - w.x0 >= TRN_GEO_MAX_SIDE)
        w.x1 = w.x0 + TRN_GEO_MAX_SIDE - 1;
    if (w.y1 - w.y0 >= TRN_GEO_MAX_SIDE)
        w.y1 = w.y0 + TRN_GEO_MAX_SIDE - 1;
    *window = w;
    return true;
}

static bool GeoBuild (TrnTerrain * terrain, bool any, const Rect2u & w, HGrGeoset * geoset, u32 * checksum) {
    ASSERT(terrain && geoset && checksum);
    u32 hash = 2166136261u;
    if (any) {
        hash = GeoHash(GeoHash(GeoHash(GeoHash(hash, w.x0), w.y0), w.x1), w.y1);
        for (u32 r = w.y0; r <= w.y1; ++r)
            for (u32 c = w.x0; c <= w.x1; ++c) {
                u32 bits;
                const float z = GetHeight(terrain, c, r);
                memcpy(&bits, &z, sizeof(bits));
                hash = GeoHash(hash, bits);
            }
    }
    if (*geoset ? hash == *checksum : !any)
        return false;
    *checksum = hash;
    if (*geoset)
        HandleClose(*geoset);
    *geoset = nullptr;
    if (!any)
        return true;
    const u32 cols = w.x1 - w.x0 + 1, rows = w.y1 - w.y0 + 1;
    TArray<TrnGeoVertex> vertices;
    TArray<u16>          indices;
    for (u32 r = w.y0; r <= w.y1; ++r)
        for (u32 c = w.x0; c <= w.x1; ++c) {
            const float x = terrain->mapRect.x0 + TRN_CELL_UNITS * (float)c;
            const float y = terrain->mapRect.y1 - TRN_CELL_UNITS * (float)r;
            vertices.Add(TrnGeoVertex{ x, y, GetHeight(terrain, c, r), x, y });
        }
    for (u32 r = 0; r + 1 < rows; ++r)
        for (u32 c = 0; c + 1 < cols; ++c) {
            const u16 a = (u16)(r * cols + c), b = (u16)(a + 1), d = (u16)(a + cols), e = (u16)(d + 1);
            const u16 quad[6] = { a, d, b, b, d, e };
            indices.Append(quad, 6);
        }
    *geoset = GrGeosetCreate(vertices.Count(), TRN_GEO_FVF, vertices.Data(), indices.Count(), indices.Data(), 0);
    return true;
}

bool TrnQueryGeoPoint (TrnTerrain * terrain, float x, float y, float radius, HGrGeoset * geoset, u32 * checksum) {
    ASSERT(terrain);
    Rect2u     w   = {};
    const bool any = GeoWindow(terrain, x - radius, y - radius, x + radius, y + radius, &w);
    return GeoBuild(terrain, any, w, geoset, checksum);
}

bool TrnQueryGeoRect (TrnTerrain * terrain, const Vec2 corners[4], HGrGeoset * geoset, u32 * checksum) {
    ASSERT(terrain && corners);
    float x0 = corners[0].x, y0 = corners[0].y, x1 = x0, y1 = y0;
    for (unsigned i = 1; i < 4; ++i) {
        x0 = corners[i].x < x0 ? corners[i].x : x0;
        y0 = corners[i].y < y0 ? corners[i].y : y0;
        x1 = corners[i].x > x1 ? corners[i].x : x1;
        y1 = corners[i].y > y1 ? corners[i].y : y1;
    }
    Rect2u     w   = {};
    const bool any = GeoWindow(terrain, x0, y0, x1, y1, &w);
    return GeoBuild(terrain, any, w, geoset, checksum);
}

//============================================================================
// Cells and tiles of the map's surface query
//============================================================================
bool TrnQueryCoord (TrnTerrain * terrain, const Vec2 & point, Coord2u * cell) {
    ASSERT_TEXT(terrain, "terrain");
    ASSERT_TEXT(cell, "cell");
    // The cell of a vertex reaches half a cell each way, as TrnQueryAlt's.
    const float fx   = point.x - terrain->mapRect.x0;
    const float fy   = terrain->mapRect.y1 - point.y;
    const float half = TRN_CELL_UNITS * 0.5f;
    if (!(fx > -half && fx < TRN_CELL_UNITS * (float)terrain->dims.x + half && fy > -half &&
          fy < TRN_CELL_UNITS * (float)terrain->dims.y + half))
        return false;
    *cell = Coord2u{ MathRoundPos(fx / TRN_CELL_UNITS), MathRoundPos(fy / TRN_CELL_UNITS) };
    return true;
}

u32 TrnMapGetTileAt (TrnTerrain * terrain, const Coord2u & cell) {
    ASSERT_TEXT(terrain, "terrain");
    ASSERT_TEXT(cell.x <= terrain->dims.x && cell.y <= terrain->dims.y, "cell within the vertex grid");
    const u8 index = *TileGridCell(&terrain->mapMgr.tileIndex, cell.x, cell.y);
    return index < terrain->mapMgr.tileIds.Count() ? terrain->mapMgr.tileIds[index] : 0;
}
