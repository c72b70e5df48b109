// Path: the walking data of a map: its path layer (path maps of trapezoids) and the obstacle grid of the groundcover.
#pragma once

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Math.h"
#include "Base/Rtl/Types.h"

struct ZnPlacement;

//============================================================================
// Obstacle grid
//
// Groundcover that blocks walking is a set of circles. A coarse grid of
// 1024-unit cells over the map rectangle lists, per cell, every circle whose
// square (grown by 100 units) touches the cell, so that a query looks at one
// cell only. Rows count down from the map's top (largest y), columns right
// from its left. Map rectangles are {left, bottom, right, top}.
//============================================================================
#define PATH_OBSTACLE_CELL_SIZE    1024.0f
#define PATH_OBSTACLE_MARGIN       100.0f
// The section's fields: a one-byte count per cell and 16-bit indices.
#define PATH_OBSTACLE_MAX_PER_CELL 255u
#define PATH_OBSTACLE_MAX_COUNT    65535u

struct PathObstacle {
    float x, y, radius;
};

struct PathObstacleCell {
    u32 count;
    u32 first;          // index of the cell's first obstacle; its obstacles follow it
};

struct PathObstacleGrid {
    u32                      width  = 0;
    u32                      height = 0;
    TArray<PathObstacleCell> cells;        // width x height, row-major
    TArray<PathObstacle>     obstacles;
};

// Builds the grid of the map rectangle from groundcover placements (those of
// the zones from mip level 2). False, with an empty grid, when the grid cannot
// be stored: more than 255 obstacles in one cell or 65,535 in all.
bool PathObstaclesBuild (const float mapRect[4], const ZnPlacement * placements, unsigned count,
                         PathObstacleGrid * grid);
void PathObstaclesClear (PathObstacleGrid * grid);

// The section body of the grid (tag 13 of the path chunk), appended to out:
// u16 width, u16 height, u16 obstacle count n, then width x height cells of
// {u8 count, u16 first index}, then n obstacles of {f32 x, f32 y, f32 radius}.
void PathObstaclesWrite (const PathObstacleGrid & grid, TArray<u8> * out);
// Reads a section body; false, with an empty grid, when the body is short for
// its counts, a cell's run leaves the obstacle list or an obstacle is not a
// plausible circle.
bool PathObstaclesRead (unsigned bytes, const void * data, PathObstacleGrid * grid);

// Whether point {x, y} lies strictly inside some obstacle; a point on the map
// rectangle's border or outside it never does.
bool PathObstacleHitsPoint (const PathObstacleGrid & grid, const float mapRect[4], const float point[2]);

// A circle of radius extraRadius moving from start along start + t direction,
// against the obstacles met in the grid cells the ray crosses within the walk
// limits (a world rectangle {min x, min y, max x, max y}): the parameter t of
// its first contact, with that obstacle's centre and radius. 0 when it already
// overlaps an obstacle it moves toward; +infinity, centre (+infinity,
// +infinity) and radius 0 when it meets none or direction is zero. Obstacles
// the circle moves away from are never hit.
float PathObstacleRayCast (const PathObstacleGrid & grid, const float mapRect[4], const float start[2],
                           const float direction[2], float extraRadius, const float limits[4], float center[2],
                           float * radius);

//============================================================================
// Path layer
//
// The walkable surface of a map in path maps (planes): map 0 the terrain,
// every further map a walkable layer of a prop. The map loads it from the
// Bloated path chunk, which the client writes itself from the downloaded one.
//============================================================================
struct PathState;
struct MsProgress;
struct MapParams;
struct MapCollision;
struct TrnTerrain;
struct PrProps;
struct ZnZones;

// Imports a Bloated path chunk; null when the chunk is short, out of order or
// inconsistent (the map is then bloated again).
PathState * PathCreateFromBloat (const u32 (&guid)[4], unsigned bytes, const void * data, MsProgress * progress);
// A path without path maps that keeps the start points.
PathState * PathCreateFromStartPoints (const u32 (&guid)[4], unsigned count, const Vec2 * points);
void        PathDestroy (PathState * path);
// Appends the Bloated chunk built from a Stripped one to out.
bool        PathDataBloat (unsigned formatLevel, const MapParams & params, u32 flags, unsigned bytes,
                           const void * data, TrnTerrain * terrain, PrProps * props, ZnZones * zones,
                           MapCollision * collision, TArray<u8> * out);
