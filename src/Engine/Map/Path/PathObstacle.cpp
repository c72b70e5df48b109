// PathObstacle: the obstacle grid of the path data: build, section, point test and ray cast.
#include "Engine/Map/Path/Path.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Buffer.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Math.h"
#include "Engine/Map/Zones/Zones.h"
#include "Engine/Services/GrGridWalk.h"

#include <math.h>
#include <string.h>

// Circles beyond this reach are no map's groundcover (maps end at 258,048
// units); keeping them out also keeps every square below in range of a float.
#define OBSTACLE_MAX_REACH 1048576.0f

namespace IPath {
namespace IBuild {

// One per obstacle and grid cell it is registered in; cells list theirs
// through next, newest first.
struct Obstacle {
    float x, y, radius;
    u32   next;
};

} // namespace IBuild
} // namespace IPath

#define NO_OBSTACLE 0xFFFFFFFFu

static bool IsPlausible (float x, float y, float radius) {
    return fabsf(x) <= OBSTACLE_MAX_REACH && fabsf(y) <= OBSTACLE_MAX_REACH && radius >= 0.0f &&
           radius <= OBSTACLE_MAX_REACH;
}

static bool IsMapRectUsable (const float mapRect[4]) {
    return isfinite(mapRect[0]) && isfinite(mapRect[1]) && isfinite(mapRect[2]) && isfinite(mapRect[3]) &&
           mapRect[0] < mapRect[2] && mapRect[1] < mapRect[3];
}

//============================================================================
// Build
//============================================================================
void PathObstaclesClear (PathObstacleGrid * grid) {
    grid->width  = 0;
    grid->height = 0;
    grid->cells.SetCountExact(0);
    grid->obstacles.SetCountExact(0);
}

// Columns or rows [*lo, *hi) of the offsets a..b from the grid's edge, in cells.
static void CellRange (float a, float b, u32 cells, u32 * lo, u32 * hi) {
    float first = floorf(a / PATH_OBSTACLE_CELL_SIZE);
    float end   = ceilf(b / PATH_OBSTACLE_CELL_SIZE);
    *lo         = first <= 0.0f ? 0 : (u32)first;
    *hi         = end >= (float)cells ? cells : (u32)end;
}

bool PathObstaclesBuild (const float mapRect[4], const ZnPlacement * placements, unsigned count,
                         PathObstacleGrid * grid) {
    PathObstaclesClear(grid);
    if (!IsMapRectUsable(mapRect)) {
        LogPrint(LOG_ERROR, "PathObstacles: invalid map rectangle");
        return false;
    }
    const float left = mapRect[0], bottom = mapRect[1], right = mapRect[2], top = mapRect[3];
    const float width  = ceilf((right - left) / PATH_OBSTACLE_CELL_SIZE);
    const float height = ceilf((top - bottom) / PATH_OBSTACLE_CELL_SIZE);
    // The section's fields are 16 bits; the maps in use need a few hundred
    // cells a side.
    if (width > 65535.0f || height > 65535.0f || width * height > (float)(1u << 20)) {
        LogPrint(LOG_ERROR, "PathObstacles: map rectangle too large for the grid");
        return false;
    }
    const u32 cellCount = (u32)width * (u32)height;

    TArray<u32>                    heads;
    TArray<u32>                    counts;
    TArray<IPath::IBuild::Obstacle> records(1024);
    heads.SetCountExact(cellCount);
    counts.SetCountExact(cellCount);
    for (u32 i = 0; i < cellCount; ++i) {
        heads[i]  = NO_OBSTACLE;
        counts[i] = 0;
    }

    for (unsigned i = 0; i < count; ++i) {
        const ZnPlacement & p = placements[i];
        const float x = p.position.x, y = p.position.y, radius = p.radius;
        if (radius == 0.0f)
            continue;
        // The zones' data comes from the map file: a circle that is no circle
        // is left out rather than trusted.
        if (!IsPlausible(x, y, radius)) {
            LogPrint(LOG_ERROR, "PathObstacles: placement %u has an invalid circle", i);
            continue;
        }
        float sqLeft   = x - radius - PATH_OBSTACLE_MARGIN;
        float sqBottom = y - radius - PATH_OBSTACLE_MARGIN;
        float sqRight  = x + radius + PATH_OBSTACLE_MARGIN;
        float sqTop    = y + radius + PATH_OBSTACLE_MARGIN;
        sqLeft   = sqLeft > left ? sqLeft : left;
        sqBottom = sqBottom > bottom ? sqBottom : bottom;
        sqRight  = sqRight < right ? sqRight : right;
        sqTop    = sqTop < top ? sqTop : top;
        // Zero area, or a circle wholly off the map: nothing to register.
        if (!(sqLeft < sqRight) || !(sqBottom < sqTop))
            continue;

        u32 col0, col1, row0, row1;
        CellRange(sqLeft - left, sqRight - left, (u32)width, &col0, &col1);
        CellRange(top - sqTop, top - sqBottom, (u32)height, &row0, &row1);
        for (u32 row = row0; row < row1; ++row) {
            for (u32 col = col0; col < col1; ++col) {
                const u32 cell = row * (u32)width + col;
                if (++counts[cell] > PATH_OBSTACLE_MAX_PER_CELL || records.Count() >= PATH_OBSTACLE_MAX_COUNT) {
                    LogPrint(LOG_ERROR, "PathObstacles: too many obstacles (cell %u of %u)", cell, cellCount);
                    return false;
                }
                const u32 index = records.Add({ x, y, radius, heads[cell] });
                heads[cell]     = index;
            }
        }
    }

    // Flatten: cells in row-major order, each cell's records newest first.
    grid->width  = (u32)width;
    grid->height = (u32)height;
    grid->cells.SetCountExact(cellCount);
    grid->obstacles.SetCountExact(records.Count());
    u32 next = 0;
    for (u32 cell = 0; cell < cellCount; ++cell) {
        grid->cells[cell] = { counts[cell], next };
        for (u32 r = heads[cell]; r != NO_OBSTACLE; r = records[r].next)
            grid->obstacles[next++] = { records[r].x, records[r].y, records[r].radius };
    }
    ASSERT(next == grid->obstacles.Count());
    return true;
}

//============================================================================
// Section
//============================================================================
static void PutU16 (TArray<u8> * out, u32 value) {
    ASSERT(value <= 0xFFFF);
    const u8 bytes[2] = { (u8)value, (u8)(value >> 8) };
    out->Append(bytes, 2);
}

static void PutF32 (TArray<u8> * out, float value) {
    u8 bytes[4];
    memcpy(bytes, &value, 4);       // the target is little-endian, like the file
    out->Append(bytes, 4);
}

void PathObstaclesWrite (const PathObstacleGrid & grid, TArray<u8> * out) {
    PutU16(out, grid.width);
    PutU16(out, grid.height);
    PutU16(out, grid.obstacles.Count());
    for (const PathObstacleCell & cell : grid.cells) {
        ASSERT(cell.count <= PATH_OBSTACLE_MAX_PER_CELL);
        const u8 count = (u8)cell.count;
        out->Append(&count, 1);
        PutU16(out, cell.first);
    }
    for (const PathObstacle & o : grid.obstacles) {
        PutF32(out, o.x);
        PutF32(out, o.y);
        PutF32(out, o.radius);
    }
}

static u32 GetU16 (const u8 * p) {
    return (u32)p[0] | ((u32)p[1] << 8);
}

static float GetF32 (const u8 * p) {
    float value;
    memcpy(&value, p, 4);
    return value;
}

bool PathObstaclesRead (unsigned bytes, const void * data, PathObstacleGrid * grid) {
    PathObstaclesClear(grid);
    const u8 * cursor = (const u8 *)data;
    const u8 * end    = cursor + bytes;
    const u8 * header = BufferSkip(&cursor, end, 6);
    if (!header) {
        LogPrint(LOG_ERROR, "PathObstacles: section too short (%u bytes)", bytes);
        return false;
    }
    const u32  width = GetU16(header), height = GetU16(header + 2), count = GetU16(header + 4);
    const u64  cellCount  = (u64)width * height;
    const u8 * cells      = BufferSkip(&cursor, end, cellCount * 3);
    const u8 * obstacles  = cells ? BufferSkip(&cursor, end, (u64)count * 12) : nullptr;
    if (!obstacles) {
        LogPrint(LOG_ERROR, "PathObstacles: section of %u bytes too short for %ux%u cells and %u obstacles", bytes,
                 width, height, count);
        return false;
    }

    grid->cells.SetCountExact((unsigned)cellCount);
    for (u32 i = 0; i < (u32)cellCount; ++i) {
        const u32 n = cells[i * 3], first = GetU16(cells + i * 3 + 1);
        if (first + n > count) {
            LogPrint(LOG_ERROR, "PathObstacles: cell %u lists obstacles %u..%u of %u", i, first, first + n, count);
            PathObstaclesClear(grid);
            return false;
        }
        grid->cells[i] = { n, first };
    }
    grid->obstacles.SetCountExact(count);
    for (u32 i = 0; i < count; ++i) {
        const u8 * p = obstacles + i * 12;
        const PathObstacle o = { GetF32(p), GetF32(p + 4), GetF32(p + 8) };
        if (!IsPlausible(o.x, o.y, o.radius)) {
            LogPrint(LOG_ERROR, "PathObstacles: obstacle %u is not a valid circle", i);
            PathObstaclesClear(grid);
            return false;
        }
        grid->obstacles[i] = o;
    }
    grid->width  = width;
    grid->height = height;
    return true;
}

//============================================================================
// Queries
//============================================================================
bool PathObstacleHitsPoint (const PathObstacleGrid & grid, const float mapRect[4], const float point[2]) {
    const float x = point[0], y = point[1];
    if (!(x > mapRect[0] && x < mapRect[2] && y > mapRect[1] && y < mapRect[3]))
        return false;
    const float col = floorf((x - mapRect[0]) / PATH_OBSTACLE_CELL_SIZE);
    const float row = floorf((mapRect[3] - y) / PATH_OBSTACLE_CELL_SIZE);
    if (!(col < (float)grid.width && row < (float)grid.height))
        return false;
    const PathObstacleCell & cell = grid.cells[(u32)row * grid.width + (u32)col];
    const PathObstacle *     o    = grid.obstacles.Data() + cell.first;
    for (u32 i = 0; i < cell.count; ++i, ++o) {
        const float dx = x - o->x, dy = y - o->y;
        if (o->radius * o->radius > dx * dx + dy * dy)
            return true;
    }
    return false;
}

float PathObstacleRayCast (const PathObstacleGrid & grid, const float mapRect[4], const float start[2],
                           const float direction[2], float extraRadius, const float limits[4], float center[2],
                           float * radius) {
    center[0] = (float)HUGE_VAL;
    center[1] = (float)HUGE_VAL;
    *radius   = 0.0f;
    const float dx = direction[0], dy = direction[1];
    if (dx == 0.0f && dy == 0.0f)
        return (float)HUGE_VAL;
    if (!grid.width || !grid.height || !grid.obstacles.Count())
        return (float)HUGE_VAL;

    // The walker's cells must be the grid's 1024-unit cells, so it spans the
    // whole cells, down and right of the map's top-left corner.
    const float gridRect[4] = { mapRect[0], mapRect[3] - (float)grid.height * PATH_OBSTACLE_CELL_SIZE,
                                mapRect[0] + (float)grid.width * PATH_OBSTACLE_CELL_SIZE, mapRect[3] };
    const u32   dims[2]     = { grid.width, grid.height };
    CGridWalker walker;
    walker.Init(gridRect, dims);
    if (!walker.BeginRect(start, direction, limits))
        return (float)HUGE_VAL;

    const float dd = dx * dx + dy * dy;
    do {
        const PathObstacleCell & cell = grid.cells[walker.GetRow() * grid.width + walker.GetColumn()];
        const PathObstacle *     o    = grid.obstacles.Data() + cell.first;
        float                    best = (float)HUGE_VAL;
        const PathObstacle *     hit  = nullptr;
        for (u32 i = 0; i < cell.count; ++i, ++o) {
            const float fx = start[0] - o->x, fy = start[1] - o->y;
            const float F  = fx * dx + fy * dy;
            if (F >= 0.0f)
                continue;               // not ahead
            const float R  = o->radius + extraRadius;
            const float ff = fx * fx + fy * fy;
            if (ff < R * R) {
                center[0] = o->x;
                center[1] = o->y;
                *radius   = o->radius;
                return 0.0f;
            }
            const float c = ff - R * R;
            ASSERT(c >= 0);
            const float D = F * F - dd * c;
            if (!(D > 0.0f))
                continue;
            const float t = (-F - sqrtf(D)) / dd;
            if (t < 0.0f)
                continue;
            if (t < best) {
                best = t;
                hit  = o;
            }
        }
        if (hit) {
            center[0] = hit->x;
            center[1] = hit->y;
            *radius   = hit->radius;
            return best;
        }
    } while (walker.Step());
    return (float)HUGE_VAL;
}
