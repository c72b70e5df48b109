// TrnQueryLeast: the least terrain queries: windows, cells and the ground's normal over the vertex heights.
// LEAST STAND-IN: the terrain's own basic queries and ground normals replace this file.
#include "Engine/Map/Terrain/Terrain.h"

#include "Base/Rtl/Assert.h"
#include "Engine/Map/Terrain/TrnMap.h"

#include <math.h>
#include <string.h>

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
// Cells and tiles of the map's surface query
//============================================================================
bool TrnQueryCoord (TrnTerrain * terrain, const Vec2 & point, Coord2u * cell) {
    ASSERT_TEXT(terrain, "terrain");
    ASSERT_TEXT(cell, "cell");
    // The cell of a vertex reaches half a cell each way.
    const float fx   = point.x - terrain->mapRect.x0;
    const float fy   = terrain->mapRect.y1 - point.y;
    const float half = TRN_CELL_UNITS * 0.5f;
    if (!(fx > -half && fx < TRN_CELL_UNITS * (float)terrain->dims.x + half && fy > -half &&
          fy < TRN_CELL_UNITS * (float)terrain->dims.y + half))
        return false;
    *cell = Coord2u{ MathRoundPos(fx / TRN_CELL_UNITS), MathRoundPos(fy / TRN_CELL_UNITS) };
    return true;
}


// The altitude (the negated z) of the vertex nearest a point; false when the
// point does not round to a vertex of the grid.
static bool NearestAltitude (TrnTerrain * terrain, float x, float y, float * altitude) {
    Coord2u vertex;
    if (!TrnQueryCoord(terrain, Vec2{ x, y }, &vertex))
        return false;
    *altitude = -TrnMapHeight(&terrain->mapMgr, vertex.x, vertex.y);
    return true;
}

bool TrnQueryGeoCircle (TrnTerrain * terrain, float x, float y, float radius, Vec3 * normal) {
    ASSERT_TEXT(terrain, "terrain");
    ASSERT_TEXT(normal, "normal");
    *normal = Vec3{ 0, 0, -1 };
    float centre;
    if (!NearestAltitude(terrain, x, y, &centre))
        return false;
    if (!(radius > 0.0f))
        return true;
    // Heights across the circle each way; a side off the terrain takes the
    // centre's height.
    float east = centre, west = centre, north = centre, south = centre;
    NearestAltitude(terrain, x + radius, y, &east);
    NearestAltitude(terrain, x - radius, y, &west);
    NearestAltitude(terrain, x, y + radius, &north);
    NearestAltitude(terrain, x, y - radius, &south);
    const float dx = (east - west) / (2.0f * radius);
    const float dy = (north - south) / (2.0f * radius);
    // Ground rising eastward leans the up normal west.
    const float len = sqrtf(dx * dx + dy * dy + 1.0f);
    *normal = Vec3{ -dx / len, -dy / len, -1.0f / len };
    return true;
}
