// TrnQueryBasic: the small queries between world coordinates and the vertex grid: sizes, windows, coordinates and light-map alpha.
#include "Engine/Map/Terrain/Terrain.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Gr/GrTexMod.h"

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

TrnRect * MathRectIntersect (TrnRect * out, const TrnRect & a, const TrnRect & b) {
    ASSERT(out);
    // Read everything before writing: out may be a or b.
    const TrnRect r = { a.x0 > b.x0 ? a.x0 : b.x0, a.y0 > b.y0 ? a.y0 : b.y0, a.x1 < b.x1 ? a.x1 : b.x1,
                        a.y1 < b.y1 ? a.y1 : b.y1 };
    *out = r;
    return out;
}

bool TrnQueryCoord (TrnTerrain * terrain, const Vec2 & point, Coord2u * coord) {
    ASSERT_TEXT(terrain, "terrain");
    ASSERT_TEXT(coord, "coord");
    // A point belongs to the grid when it rounds to one of its vertices:
    // half a cell beyond the edges at most. A point that is no number
    // belongs nowhere.
    const float fx   = point.x - terrain->mapRect.x0;
    const float fy   = terrain->mapRect.y1 - point.y;
    const float half = TRN_CELL_UNITS * 0.5f;
    if (!(fx > -half && fx < TRN_CELL_UNITS * (float)terrain->dims.x + half && fy > -half &&
          fy < TRN_CELL_UNITS * (float)terrain->dims.y + half))
        return false;
    *coord = Coord2u{ MathRoundPos(fx / TRN_CELL_UNITS), MathRoundPos(fy / TRN_CELL_UNITS) };
    return true;
}

// A window edge one vertex past the vertex nearest `units` from the grid's
// first line. An edge more than half a cell west of (or north of) the grid
// ends the window before it: empty, not below zero.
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

    const TrnRect & map    = terrain->mapRect;
    const float     left   = map.x0 > cx - hx ? map.x0 : cx - hx;
    const float     right  = map.x1 < cx + hx ? map.x1 : cx + hx;
    const float     bottom = map.y0 > cy - hy ? map.y0 : cy - hy;
    const float     top    = map.y1 < cy + hy ? map.y1 : cy + hy;
    // left >= x0 and top <= y1 keep the first edges on the grid; the far
    // edges of a rectangle wholly west or north of the terrain lie before
    // it and give an empty window.
    Rect2u rect;
    rect.x0 = MathRoundPos((left - map.x0) / TRN_CELL_UNITS);
    rect.x1 = EndVertex(right - map.x0);
    rect.y0 = MathRoundPos((map.y1 - top) / TRN_CELL_UNITS);
    rect.y1 = EndVertex(map.y1 - bottom);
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
        *centre = Coord2u{ NearestVertex(cx - map.x0), NearestVertex(map.y1 - cy) };
    return rect.x0 < rect.x1 && rect.y0 < rect.y1;
}

bool TrnQueryLightMapAlphaFull (TrnTerrain * terrain, const Vec2 & position) {
    ASSERT_TEXT(terrain, "terrain");
    // Columns count from the west edge and rows from the north edge, so the
    // east and south edges belong to no chunk. A point that is no number
    // fails every test.
    const TrnRect & map = terrain->mapRect;
    if (!(position.x >= map.x0 && position.x < map.x1 && position.y > map.y0 && position.y <= map.y1))
        return false;
    const float    fx     = (position.x - map.x0) * (1.0f / TRN_CHUNK_UNITS);
    const float    fy     = (map.y1 - position.y) * (1.0f / TRN_CHUNK_UNITS);
    const unsigned column = MathFloorPos(fx);
    const unsigned row    = MathFloorPos(fy);
    // The product may round up to the next chunk for a point a hair inside
    // the far edge; the chunk's first vertex must lie on the grid.
    if (column * CHUNK_SIZE >= terrain->dims.x || row * CHUNK_SIZE >= terrain->dims.y)
        return false;
    unsigned   level   = 0;
    HGrTexture texture = TrnTexLightSample(terrain, Coord2u{ column * CHUNK_SIZE, row * CHUNK_SIZE }, &level);
    if (!texture)
        return false;
    // Level 0 and 1 light maps are sampled at their 64-texel level, coarser
    // ones at their own.
    const u32  mip   = level < 2 ? 2 - level : 0;
    const u32  alpha = GrTextureSampleAlpha(texture, Vec2{ fx - (float)column, fy - (float)row }, mip);
    HandleClose(texture);
    return alpha == 255;
}
