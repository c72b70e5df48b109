// MapDrawDebug: the terrain's picture of the walkable tiles, resampled from the path layer's tile grid.
#include "Engine/Map/MapUpdateInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Log.h"
#include "Engine/Gr/GrTex.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Map/Path/Path.h"
#include "Engine/Map/Terrain/Terrain.h"

#include <math.h>

// The red field of RGB 565: 15 of its 31 steps at full cover.
#define DEBUG_RED_SHIFT 11
#define DEBUG_RED_FULL  15.0f

static TArray<u16> s_image;
static Coord2u     s_imageDims;

static u32 NextPowerOfTwo (u32 value) {
    u32 power = 1;
    while (power < value)
        power <<= 1;
    return power;
}

// The part of [a0, a1) that [b0, b1) covers.
static float Overlap (float a0, float a1, float b0, float b1) {
    const float lo = a0 > b0 ? a0 : b0;
    const float hi = a1 < b1 ? a1 : b1;
    return hi > lo ? hi - lo : 0.0f;
}

// Each texel's red is the nearest step to 15 times the fraction of its area
// that nonzero cells cover.
static void Resample (const u8 * cells, Coord2u grid, Coord2u dims, u16 * out) {
    const float sx = (float)grid.x / (float)dims.x;
    const float sy = (float)grid.y / (float)dims.y;
    for (u32 ty = 0; ty < dims.y; ++ty) {
        const float y0 = ty * sy, y1 = (ty + 1) * sy;
        for (u32 tx = 0; tx < dims.x; ++tx) {
            const float x0 = tx * sx, x1 = (tx + 1) * sx;
            float covered = 0.0f;
            for (u32 cy = (u32)y0; cy < grid.y && (float)cy < y1; ++cy) {
                const float h = Overlap(y0, y1, (float)cy, (float)cy + 1);
                for (u32 cx = (u32)x0; cx < grid.x && (float)cx < x1; ++cx)
                    if (cells[cy * grid.x + cx])
                        covered += h * Overlap(x0, x1, (float)cx, (float)cx + 1);
            }
            const float fraction = covered / (sx * sy);
            out[ty * dims.x + tx]  = (u16)((u32)floorf(DEBUG_RED_FULL * fraction + 0.5f) << DEBUG_RED_SHIFT);
        }
    }
}

static bool BuildImage (Map * map) {
    if (!map->path)
        return false;
    Coord2u    grid = { 0, 0 };
    TArray<u8> cells;
    const float rect[4] = { map->params.x0, map->params.y0, map->params.x1, map->params.y1 };
    PathGetTileMap(map->path, rect, &grid, &cells);
    if (!grid.x || !grid.y || cells.Count() != grid.x * grid.y)
        return false;
    Coord2u dims = { NextPowerOfTwo(grid.x), NextPowerOfTwo(grid.y) };
    if (dims.x < dims.y)
        dims.x = dims.y;
    s_image.SetCount(dims.x * dims.y);
    s_imageDims = dims;
    Resample(cells.Data(), grid, dims, s_image.Data());

    // The texture copies the picture: the test seam keeps reading it here.
    // The terrain keeps its own handle on it as the overlay of mode 1.
    if (map->terrain) {
        void *     bits[1] = { s_image.Data() };
        HGrTexture texture = GrTextureCreate(bits, GR_FORMAT_RGB565, dims, 1, GR_TEXTURE_NO_MIP_LEVELS);
        TrnTexSetOverlay(map->terrain, texture);
        HandleCloseSafe(texture);
    }
    return true;
}

void MapDrawDebug () {
    Map * map = MapFrameCurrent();
    ASSERT_TEXT(map, "map");
    if (map->debugState == 1) {
        map->debugState = 0;
    } else if (BuildImage(map)) {
        map->debugState = 1;
    } else {
        LogPrint(LOG_ERROR, "MapDrawDebug: the map has no walkable tiles to show");
    }
    // The terrain draws the picture over its tiles in display mode 1.
    if (map->terrain)
        TrnTexSetDisplayMode(map->terrain, map->debugState);
    MapFrameStep("TrnTexSetDisplayMode");
}

const u16 * MapDrawDebugGetImageForTest (Coord2u * dims) {
    *dims = s_imageDims;
    return s_image.Data();
}
