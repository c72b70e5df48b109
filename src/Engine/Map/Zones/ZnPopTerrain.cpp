// ZnPopTerrain: whether the ground under a groundcover candidate takes it: the map's edges, the tiles' flags, the zone's altitude and the slope.
#include "Engine/Map/Zones/ZnInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/TileGrid.h"
#include "Engine/Map/Terrain/Terrain.h"

#include <math.h>

#define ZN_TILE_SHORE       0x2u    // variants need leave to grow on these tiles
#define ZN_TILE_GROWS       0x40u   // the tiles some variants keep to
#define ZN_ABOVE_ZONE       16.0f
#define ZN_BELOW_ZONE_DEEP  120.0f
// cos^2 / sin^2 of 30 and 60 degrees, as squared ratios of the normal's parts.
#define ZN_GENTLE_RATIO     2.9929001f
#define ZN_CLIFF_RATIO      0.332929f
// Props this small are lit as the ground is where its light map is full.
#define ZN_LIT_SIZE         76.8f

enum : u32 {
    ZN_PLACE_OK    = 0,
    ZN_PLACE_LIT   = 1,
    ZN_PLACE_NO    = 2,
};

u32 ZnPlaceTest (CZonePop * pop, const Vec2 & candidate, float size, float altitude, u32 flags, Vec3 * normal) {
    const float * r  = pop->mapRect;
    const float   px = candidate.x, py = candidate.y;
    if (!(px >= r[0] && px < r[2] && py >= r[1] && py < r[3]))
        return ZN_PLACE_NO;
    TrnTerrain * terrain = pop->terrain;
    if (!terrain)
        return ZN_PLACE_OK;

    // The vertices around the candidate, clipped to the terrain's grid: a
    // terrain smaller than the map has no ground beyond its own edge.
    const float x0 = r[0], y0 = r[1], x1 = r[2], y1 = r[3];
    Rect2u      grid;
    TrnQueryVertexRect(&grid, terrain);
    u32 c0 = MathFloorPos(((px - size > x0 ? px - size : x0) - x0) / TRN_CELL_UNITS);
    u32 c1 = MathCeilPos(((px + size + TRN_CELL_UNITS < x1 ? px + size + TRN_CELL_UNITS : x1) - x0) / TRN_CELL_UNITS);
    u32 r0 = MathFloorPos((y1 - (py + size < y1 ? py + size : y1)) / TRN_CELL_UNITS);
    u32 r1 = MathCeilPos((y1 - (py - size - TRN_CELL_UNITS > y0 ? py - size - TRN_CELL_UNITS : y0)) / TRN_CELL_UNITS);
    ASSERT_TEXT(c0 <= c1 && r0 <= r1, "MathRectIsValid(rect)");
    c1 = c1 < grid.x1 ? c1 : grid.x1;
    r1 = r1 < grid.y1 ? r1 : grid.y1;
    if (c0 >= c1 || r0 >= r1)
        return ZN_PLACE_OK;
    const Rect2u rect = { c0, r0, c1, r1 };

    TileGridCursor cursor;
    unsigned       flagCount = 0;
    const u32 *    tileFlags = TrnMapGetTiles(terrain, &flagCount);
    TrnMapGetVisRect(&cursor, terrain, rect);
    do {
        const u32 index = *cursor.m_cell;
        // The terrain's import checks its tile indices; one past the list is
        // taken as a tile nothing may grow on.
        if (index >= flagCount)
            return ZN_PLACE_NO;
        const u32 f = tileFlags[index];
        if ((f & ZN_TILE_SHORE) && !(flags & ZN_VARIANT_TILE_2))
            return ZN_PLACE_NO;
        if ((flags & ZN_VARIANT_TILE_40_ONLY) && !(f & ZN_TILE_GROWS))
            return ZN_PLACE_NO;
    } while (TileGridCursorAdvance(&cursor));

    // z grows downward: higher ground has the smaller z.
    if (!(flags & ZN_VARIANT_ANY_ALTITUDE)) {
        TrnMapGetCellRect(&cursor, terrain, rect);
        do {
            const float h = *(const float *)cursor.m_cell;
            if (flags & ZN_VARIANT_DEEP) {
                if (h < altitude + ZN_BELOW_ZONE_DEEP)
                    return ZN_PLACE_NO;
            }
            else if (flags & (ZN_VARIANT_ZONE_Z | ZN_VARIANT_UNDER)) {
                if (h < altitude)
                    return ZN_PLACE_NO;
            }
            else if (h > altitude - ZN_ABOVE_ZONE) {
                return ZN_PLACE_NO;
            }
        } while (TileGridCursorAdvance(&cursor));
    }

    Vec3 n = { 0, 0, -1 };
    if (py > y0)
        TrnQueryGeoNormal(terrain, Vec3{ px, py, 0.0f }, &n);
    const float across = n.x * n.x + n.y * n.y;
    if (flags & ZN_VARIANT_GENTLE) {
        if (n.z * n.z < across * ZN_GENTLE_RATIO)
            return ZN_PLACE_NO;
    }
    else if ((flags & ZN_VARIANT_CLIFF) && across * ZN_CLIFF_RATIO < n.z * n.z) {
        return ZN_PLACE_NO;
    }
    *normal = n;
    return size <= ZN_LIT_SIZE && TrnQueryLightMapAlphaFull(terrain, Vec2{ px, py }) ? ZN_PLACE_LIT : ZN_PLACE_OK;
}
