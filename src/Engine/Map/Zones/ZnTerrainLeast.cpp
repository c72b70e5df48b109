// ZnTerrainLeast: the two terrain queries the groundcover population asks before the terrain answers them itself.
// LEAST STAND-IN: the terrain's ground normal and light-map queries replace this file.
#include "Engine/Map/Terrain/Terrain.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/TileGrid.h"

static float Height (TrnTerrain * terrain, u32 column, u32 row) {
    column = column < terrain->dims.x ? column : terrain->dims.x;
    row    = row < terrain->dims.y ? row : terrain->dims.y;
    return *(const float *)TileGridCell(&terrain->mapMgr.heights, column, row);
}

// The normal of the cell triangle under the point: the cell splits along its
// north-east to south-west diagonal.
void TrnQueryGeoNormal (TrnTerrain * terrain, float x, float y, Vec3 * normal) {
    ASSERT_TEXT(terrain, "terrainPtr");
    ASSERT(normal);
    const float fx = x - terrain->mapRect.x0;
    const float fy = terrain->mapRect.y1 - y;
    ASSERT(fx >= 0 && fy >= 0);
    u32 column = MathFloorPos(fx / TRN_CELL_UNITS);
    u32 row    = MathFloorPos(fy / TRN_CELL_UNITS);
    column     = column < terrain->dims.x ? column : terrain->dims.x - 1;
    row        = row < terrain->dims.y ? row : terrain->dims.y - 1;
    const float h00 = Height(terrain, column, row);
    const float h10 = Height(terrain, column + 1, row);
    const float h01 = Height(terrain, column, row + 1);
    const float h11 = Height(terrain, column + 1, row + 1);
    const float ex  = fx - TRN_CELL_UNITS * (float)column;
    const float ey  = fy - TRN_CELL_UNITS * (float)row;
    Vec3        n;
    if (ex + ey <= TRN_CELL_UNITS)
        n = Vec3{ 96 * (h10 - h00), 96 * (h00 - h01), -9216 };
    else
        n = Vec3{ 96 * (h11 - h01), 96 * (h10 - h11), -9216 };
    Vec3Normalize(normal, n);
}

// No light map is sampled yet: the ground is never taken as fully lit.
bool TrnQueryLightMapAlphaFull (TrnTerrain * terrain, float x, float y) {
    ASSERT_TEXT(terrain, "terrainPtr");
    (void)x;
    (void)y;
    return false;
}
