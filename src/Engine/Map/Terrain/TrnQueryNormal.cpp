// TrnQueryNormal: the upward normal of the ground under a point or averaged over a circle, from the full-resolution heights.
#include "Engine/Map/Terrain/Terrain.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/TileGrid.h"

#include <math.h>
#include <string.h>

// Heights grow downward: flat ground faces (0, 0, -1), and so does every
// answer for a place the terrain does not cover.
static const Vec3 s_up = { 0.0f, 0.0f, -1.0f };

static float CellHeight (const u8 * cell) {
    float z;
    memcpy(&z, cell, sizeof(z));
    return z;
}

static void CheckTerrain (TrnTerrain * terrain) {
    ASSERT_TEXT(terrain, "terrainPtr");
    ASSERT_TEXT(terrain->type == TERRAIN_TYPE_CLIENT, "terrainPtr->type == TERRAIN_TYPE_CLIENT");
}

void TrnQueryGeoNormal (TrnTerrain * terrain, const Vec3 & point, Vec3 * normal) {
    CheckTerrain(terrain);
    ASSERT_TEXT(normal, "normal");
    *normal = s_up;
    // Points off the terrain (or that are no number) stand on flat ground:
    // movement and placement reach the edge of the world in ordinary play.
    const TrnRect & map = terrain->mapRect;
    if (!(point.x >= map.x0 && point.x <= map.x1 && point.y >= map.y0 && point.y <= map.y1))
        return;

    // The chunk first, then the cell within it: the offsets stay small
    // enough for the triangle test to be exact.
    const Coord2u  chunks = { (terrain->dims.x + CHUNK_SIZE - 1) >> CHUNK_SIZE_LOG2,
                              (terrain->dims.y + CHUNK_SIZE - 1) >> CHUNK_SIZE_LOG2 };
    unsigned       chunkX = MathFloorPos((point.x - map.x0) / TRN_CHUNK_UNITS);
    unsigned       chunkY = MathFloorPos((map.y1 - point.y) / TRN_CHUNK_UNITS);
    // The east and south edges (and a rounding past them) belong to the
    // last chunk, whose last cell then holds the point on its far side.
    chunkX = chunkX < chunks.x ? chunkX : chunks.x - 1;
    chunkY = chunkY < chunks.y ? chunkY : chunks.y - 1;
    float left = map.x0 + TRN_CHUNK_UNITS * (float)chunkX;
    float top  = map.y1 - TRN_CHUNK_UNITS * (float)chunkY;
    left       = left < point.x ? left : point.x;
    top        = top > point.y ? top : point.y;
    unsigned column = chunkX * CHUNK_SIZE + MathFloorPos((point.x - left) / TRN_CELL_UNITS);
    unsigned row    = chunkY * CHUNK_SIZE + MathFloorPos((top - point.y) / TRN_CELL_UNITS);
    column          = column < terrain->dims.x ? column : terrain->dims.x - 1;
    row             = row < terrain->dims.y ? row : terrain->dims.y - 1;
    const float fx  = point.x - (map.x0 + TRN_CELL_UNITS * (float)column);
    const float fy  = (map.y1 - TRN_CELL_UNITS * (float)row) - point.y;

    TileGridCursor cursor;
    TileGridCursorInit(&cursor, &terrain->mapMgr.heights, column, row, column + 2, row + 2);
    const float h00 = CellHeight(cursor.m_cell);
    const float h10 = CellHeight(TileGridCursorPeekRight(&cursor));
    const float h01 = CellHeight(TileGridCursorPeekDown(&cursor));
    TileGridCursorAdvance(&cursor);
    const float h11 = CellHeight(TileGridCursorPeekDown(&cursor));

    // North-west triangle (A, B, C) up to and on the diagonal, south-east
    // triangle (B, D, C) beyond it.
    const float d = TRN_CELL_UNITS;
    const Vec3  n = fx + fy <= TRN_CELL_UNITS ? Vec3{ d * (h10 - h00), d * (h00 - h01), -d * d }
                                              : Vec3{ d * (h11 - h01), d * (h10 - h11), -d * d };
    Vec3Normalize(normal, n);
}

void TrnQueryGeoCircle (TrnTerrain * terrain, const Circle & circle, Vec3 * normal) {
    CheckTerrain(terrain);
    ASSERT_TEXT(normal, "normal");
    *normal = s_up;
    // A radius or centre that is no number, or a negative radius, comes
    // from a caller's bad data: it stands on flat ground.
    const float radius = circle.radius;
    if (!(radius >= 0.0f) || !isfinite(circle.x) || !isfinite(circle.y))
        return;
    const Vec3 centre = { circle.x, circle.y, 0.0f };
    if (radius < TRN_CELL_UNITS) {
        TrnQueryGeoNormal(terrain, centre, normal);
        return;
    }

    TrnRect         bounds;
    const TrnRect & map = terrain->mapRect;
    MathRectIntersect(&bounds, map,
                      TrnRect{ circle.x - radius, circle.y - radius, circle.x + radius, circle.y + radius });
    if (!(bounds.x0 < bounds.x1 && bounds.y0 < bounds.y1))
        return;

    // Only vertices with all four neighbours on the grid contribute: not
    // the border, nor the last inner column and row.
    unsigned c0 = MathFloorPos((bounds.x0 - map.x0) / TRN_CELL_UNITS);
    unsigned c1 = MathCeilPos((bounds.x1 - map.x0) / TRN_CELL_UNITS);
    unsigned r0 = MathFloorPos((map.y1 - bounds.y1) / TRN_CELL_UNITS);
    unsigned r1 = MathCeilPos((map.y1 - bounds.y0) / TRN_CELL_UNITS);
    c0          = c0 ? c0 : 1;
    r0          = r0 ? r0 : 1;
    c1          = c1 < terrain->dims.x ? c1 : terrain->dims.x - 1;
    r1          = r1 < terrain->dims.y ? r1 : terrain->dims.y - 1;
    if (c0 >= c1 || r0 >= r1) {
        TrnQueryGeoNormal(terrain, centre, normal);
        return;
    }

    const float    d       = TRN_CELL_UNITS;
    const float    recipR2 = 1.0f / (radius * radius);
    Vec3           sum     = { 0.0f, 0.0f, 0.0f };
    bool           any     = false;
    TileGridCursor cursor;
    TileGridCursorInit(&cursor, &terrain->mapMgr.heights, c0, r0, c1, r1);
    for (unsigned r = r0; r < r1; ++r) {
        TileGridCursorSeek(&cursor, c0, r);
        const float dy = circle.y - (map.y1 - d * (float)r);
        for (unsigned c = c0; c < c1; ++c, TileGridCursorAdvance(&cursor)) {
            const float dx = (map.x0 + d * (float)c) - circle.x;
            const float w  = 1.0f - (dx * dx + dy * dy) * recipR2;
            if (!(w >= 0.0f))
                continue;
            const float h = CellHeight(cursor.m_cell);
            const float n = CellHeight(TileGridCursorPeekUp(&cursor)) - h;
            const float e = CellHeight(TileGridCursorPeekRight(&cursor)) - h;
            const float s = CellHeight(TileGridCursorPeekDown(&cursor)) - h;
            const float west = CellHeight(TileGridCursorPeekLeft(&cursor)) - h;
            const Vec3  v = { 2.0f * d * (e - west), 2.0f * d * (n - s), -4.0f * d * d };
            const float k = w * MathRecipSqrtFast(v.x * v.x + v.y * v.y + v.z * v.z);
            sum.x += v.x * k;
            sum.y += v.y * k;
            sum.z += v.z * k;
            any = any || w > 0.0f;
        }
    }
    // No vertex inside the circle (only those on its rim, or none of the
    // range): the sum has no direction, and the point normal answers.
    if (!any) {
        TrnQueryGeoNormal(terrain, centre, normal);
        return;
    }
    const float k = MathRecipSqrtFast(sum.x * sum.x + sum.y * sum.y + sum.z * sum.z);
    *normal       = Vec3{ sum.x * k, sum.y * k, sum.z * k };
}
