// Path: the walking data of a map: its path layer (path maps of trapezoids) and the obstacle grid of the groundcover.
#pragma once

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Math.h"
#include "Base/Rtl/Types.h"
#include "Engine/Gr/GrModel.h"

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
struct CZones;

// Imports a Bloated path chunk; null when the chunk is short, out of order or
// inconsistent (the map is then bloated again).
PathState * PathCreateFromBloat (const u32 (&guid)[4], unsigned bytes, const void * data, MsProgress * progress);
// A path without path maps that keeps the start points.
PathState * PathCreateFromStartPoints (const u32 (&guid)[4], unsigned count, const Vec2 * points);
void        PathDestroy (PathState * path);
// Appends the Bloated chunk built from a Stripped one to out.
bool        PathDataBloat (unsigned formatLevel, const MapParams & params, u32 flags, unsigned bytes,
                           const void * data, TrnTerrain * terrain, PrProps * props, CZones * zones,
                           MapCollision * collision, TArray<u8> * out);

//============================================================================
// Path layer interface: what the map asks of its path layer
//
// Points carry their plane (path map) themselves. Map rectangles are {x0,
// y0, x1, y1}, the map parameters', which the map hands in.
//============================================================================
struct MapPoint;

// A walk from start along a unit direction for length: flags nonzero stops
// at the first wall, 0 slides along walls. The start is not written; false
// (count 0) when the walk failed.
bool PathTraceDir (PathState * path, const MapPoint & start, const Vec2 & direction, float length, u32 flags,
                   unsigned maxCount, unsigned * pathCount, MapPoint * pathArray);
// The way points of a route from start to goal no longer than limit, the
// start not written. False when there is none: the count is 0, or the points
// are those of the straight walk toward the goal, as far as it got.
bool PathFindRoute (PathState * path, const MapPoint & start, const MapPoint & goal, float limit,
                    unsigned maxCount, unsigned * pathCount, MapPoint * pathArray);

// The prop and its layer a plane belongs to; -1 and -1 for the ground, and
// for a plane beyond the path maps (logged).
void PathGetProp (const PathState * path, u32 mapIndex, i32 * propIndex, i32 * propLayer);
// The plane of a prop's layer; 0 when the prop has no path map on that layer.
u32  PathFindPropMap (const PathState * path, u32 propIndex, u32 layer);
// A blocked plane is neither searched into nor walked into.
void PathSetMapBlocked (PathState * path, u32 mapIndex);
void PathClearMapBlocked (PathState * path, u32 mapIndex);

// The point can be located on its plane, within the location's buffer.
bool PathIsPointValid (PathState * path, const MapPoint & point);
// The point lies exactly on a walkable trapezoid of its plane and in no
// obstacle.
bool PathIsPointClear (PathState * path, const float mapRect[4], const MapPoint & point);
// PathObstacleRayCast over the layer's obstacle grid.
float PathCastObstacles (const PathState * path, const float mapRect[4], const float start[2],
                         const float direction[2], float extraRadius, const float limits[4], float obstacleCenter[2],
                         float * obstacleRadius);
// The client's own build of the path data agreed with the server's checksum.
bool PathIsValid (const PathState * path);

// The tiles of the map rectangle (96 units, rounded), each 1, and 0 where the
// ground map's trapezoids cover it; row 0 at the top.
void PathGetTileMap (PathState * path, const float mapRect[4], Coord2u * tileDims, TArray<u8> * tileMap);
// Destroys the debug model of walls and obstacles, or builds it in the colour
// (ARGB) when there is none and the layer has path maps.
void PathToggleDebugModel (PathState * path, u32 color);
// Appends the debug model, when there is one, to the models the map draws.
void PathCollectDebugModel (const PathState * path, TArray<HGrModel> * models);
