// Path: the walking data of a map: the obstacle grid of the groundcover's blocking circles.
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
// Terrain flood
//
// Path map 0's walls are the outline of the terrain a character can reach
// from the map's start points: the height grid's triangles are classed by
// slope, flooded from the start points, and the reached ground's outline is
// traced and simplified into polygons whose edges become map 0's segments.
//============================================================================
struct PathVec2d {
    double x, y;
};

// A segment of a path map as the trapezoid build takes it: start has the
// larger y (on equal y the larger x); vector = end - start, never zero.
struct PathBuildSegment {
    PathVec2d start;
    PathVec2d end;
    PathVec2d vector;
    u16       map;
    u16       def;      // portal definition it bounds, PATH_SEGMENT_NO_DEF for none
};
#define PATH_SEGMENT_NO_DEF 0xFFFFu

// Heights: dims.x by dims.y terrain heights (z values, 96 units apart) row by
// row from the top row, the first at origin (the map's left x and top y).
// formatLevel is the top byte of the map parameters' flags word, levelGround
// its bit 0 (ground at or below level 0 is walkable whatever its slope).
// portalPoints come in pairs, each pair a portal line that stays walkable.
// Appends map 0's segments to segments in a fixed shuffled order. False, with
// nothing appended, for an odd portal point count or a height grid that
// cannot be flooded.
bool PathFlood (unsigned formatLevel, const Coord2u & dims, const float * heights, const Vec2 & origin,
                bool levelGround, const Vec2 * startPoints, unsigned startCount, const Vec2 * portalPoints,
                unsigned portalCount, TArray<PathBuildSegment> * segments);
