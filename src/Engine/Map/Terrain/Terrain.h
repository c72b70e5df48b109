// Terrain: the ground of a map, its heights and its texturing, as the map calls it.
#pragma once

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Math.h"
#include "Base/Rtl/Types.h"
#include "Engine/Map/Terrain/TrnData.h"

struct HandleRec;
struct MapParams;
struct MsProgress;
struct TileGridCursor;
struct TrnTerrain;
typedef HandleRec * HGrTexture;
typedef HandleRec * HGrGeoset;

// World units of a terrain chunk and of a cell (the distance between two
// neighbouring vertices).
#define TRN_CHUNK_UNITS 3072.0f
#define TRN_CELL_UNITS  96.0f

// The elements whose size the terrain answers.
enum ETrnElement {
    TRN_ELEMENT_CHUNK = 0,
    TRN_ELEMENT_CELL  = 1,
};

// The terrain has dims cells each way and one vertex more: vertex (c, r)
// lies at (x0 + 96 c, y1 - 96 r), rows counted from the north edge.
//
// The flat terrain of a map without a Terrain chunk, over the map's rectangle
// kept at its top-left corner: heights -100, one tile, full light.
TrnTerrain * TrnCreateFromStrip (const MapParams & params, u32 flags);
// From the Bloated Terrain chunk; null (logged) when it is bad.
TrnTerrain * Terrain (const MapParams & params, u32 flags, unsigned bytes, const void * data, const wchar_t * deps,
                      MsProgress * progress);
void         TrnDestroy (TrnTerrain * terrain);
// TrnDataBloat (TrnData.h) turns a Stripped Terrain chunk into its Bloated stage.

// Preferences shared by every terrain.
enum ETrnPref {
    TRN_PREF_REFLECTIONS = 1,   // 0..3, default 1
    TRN_PREF_TEX_QUALITY = 2,   // 0..4, default 2
};
unsigned TrnPrefGet (unsigned type);
// Types other than the two are ignored.
void     TrnPrefSet (unsigned type, unsigned value);
// Brings the terrain's texturing in line with the stored texture quality,
// queueing its built chunks again when it changed.
void     TrnApplyPrefs (TrnTerrain * terrain);
// The build radius multiplier, at least 1.
void     TrnSetDetailLevel (unsigned level);
unsigned TrnGetDetailLevel ();

// Each frame: the camera (world units) moves the built chunks and their
// work, which then runs under the frame's budget unless process is 0 (the
// next frame then keeps this one's boost). target is not used.
void TrnUpdate (TrnTerrain * terrain, const Vec3 & camera, const Vec3 & target, unsigned process);
// Appends the render models of the built chunks the map's visibility shows
// for a view (0 main, 1 reflection).
void TrnGetRenderModels (TrnTerrain * terrain, unsigned view, TArray<HandleRec *> * models);

// The terrain's work budget, one of MAP_TERRAIN_BUDGETS.
#define MAP_TERRAIN_BUDGETS 3u
void TrnSetBudget (TrnTerrain * terrain, unsigned budget);
void TrnSetUpdateEnabled (TrnTerrain * terrain, bool enabled);

// The highest ground (least z) under a circle {x, y, radius} over the full-
// resolution cells; normal (optional) receives the normalised sum of the
// unit normals of the triangles it touches. A radius below 1 counts as 1.
// 0 when no triangle touches it: *altitude 0, and the normal untouched when
// the circle misses the terrain, else (0, 0, 0). On a terrain with the
// zero-level clamp, ground below z = 0 answers 0 and (0, 0, -1). A
// negative radius, or one or a centre that is no number, misses.
int TrnQueryAlt (TrnTerrain * terrain, const Circle & circle, float * altitude, Vec3 * normal);
// The same over the surface that is drawn: the level-of-detail triangles of
// the chunks that have objects, the cells elsewhere. Altitude only.
int TrnQueryAltLod (TrnTerrain * terrain, const Circle & circle, float * altitude);
// The height grid without the last column and row: dims x by dims y f32, row
// by row from the top row. Returns dims.
Coord2u TrnMapCopyHeights (TrnTerrain * terrain, TArray<float> * out);

//============================================================================
// Basic queries (TrnQueryBasic.cpp)
//============================================================================
// The world size of a chunk (element 0) or a cell (element 1).
Vec2 * TrnQueryElementSize (Vec2 * size, unsigned element);
// The whole vertex grid {0, 0, dims.x + 1, dims.y + 1}, half-open.
Rect2u * TrnQueryVertexRect (Rect2u * rect, TrnTerrain * terrain);
// The vertex window that covers worldRect {x0, y0, x1, y1} once its centre is
// snapped to the vertex lattice, clipped to the terrain; with an alignment
// above 1 (a power of two) its corners are rounded outward to multiples of
// it and it ends at dims at most. centre (optional) receives the snapped
// centre's vertex, windowSize (optional) the vertices across the snapped
// rectangle before clipping. Nonzero when the window is not empty; a
// rectangle off the terrain gives an empty or inverted window.
int TrnQueryHeights (TrnTerrain * terrain, const float worldRect[4], unsigned alignment, Rect2u * vertexRect,
                     Coord2u * centre, int windowSize[2]);
// The vertex nearest a point, when it lies within half a cell of the grid;
// false (coord untouched) otherwise.
bool TrnQueryCoord (TrnTerrain * terrain, const Vec2 & point, Coord2u * coord);
// Whether the light map of the chunk under the point is fully dark there
// (alpha 255); false off the terrain (its east and south edges included) and
// where the chunk has no light map.
bool TrnQueryLightMapAlphaFull (TrnTerrain * terrain, const Vec2 & position);
// {max x0, max y0, min x1, min y1}: possibly empty or inverted. out may be a
// or b.
TrnRect * MathRectIntersect (TrnRect * out, const TrnRect & a, const TrnRect & b);

//============================================================================
// Ground normals (TrnQueryNormal.cpp): unit vectors pointing up, toward -z,
// from the full-resolution heights; flat ground gives (0, 0, -1), and so
// does a point or circle off the terrain.
//============================================================================
// The normal of the triangle under a point (its z ignored).
void TrnQueryGeoNormal (TrnTerrain * terrain, const Vec3 & point, Vec3 * normal);
// The vertex normals within the circle averaged by closeness to its centre;
// below a radius of one cell, or without an inner vertex inside the circle,
// the point normal at the centre. A negative radius or one that is no number
// gives (0, 0, -1).
void TrnQueryGeoCircle (TrnTerrain * terrain, const Circle & circle, Vec3 * normal);

// Row cursors over a vertex rectangle of the height grid (each cell an f32
// z) and of the tile index grid (each cell one byte). The rectangle lies
// within the vertex grid.
void TrnMapGetCellRect (TileGridCursor * cursor, TrnTerrain * terrain, const Rect2u & rect);
void TrnMapGetVisRect (TileGridCursor * cursor, TrnTerrain * terrain, const Rect2u & rect);
// The tile id list the tile index grid points into.
const u32 * TrnMapGetTiles (TrnTerrain * terrain, unsigned * count);

// A new reference on the light-map texture of the chunk holding a vertex
// (below dims), or null; level (optional) receives the chunk's texture level
// (0 without a chunk). TrnTexLight.cpp.
HGrTexture TrnTexLightSample (TrnTerrain * terrain, const Coord2u & coord, unsigned * level);
// The texture display mode; overlay receives the map-wide overlay texture
// of mode 1 (no reference taken), else null.
unsigned   TrnTexGetDisplayMode (TrnTerrain * terrain, HGrTexture * overlay);
// A new display mode (0 .. 4) retextures the built chunks, running the
// pending tasks before and after; the same mode does nothing.
void       TrnTexSetDisplayMode (TrnTerrain * terrain, unsigned mode);
// The map-wide picture of mode 1 (the terrain keeps its own handle; null
// for none); the built chunks are retextured.
void       TrnTexSetOverlay (TrnTerrain * terrain, HGrTexture texture);
// The debug display: chunk borders drawn over the ground.
void       TrnToggleDebug (TrnTerrain * terrain);
bool       TrnTexGetDebugDisplay (TrnTerrain * terrain);

// The ground's triangles under a footprint, within the chunks the update
// keeps built: the drawn level-of-detail triangles of chunk objects, the
// cells elsewhere, as a plain triangle list of positions (vertex format 1).
// *geoset and *hash belong to the caller: the geoset is rebuilt (the old
// one closed) only when the triangles' hash differs from *hash, and closed
// (null, hash 0) when nothing lies under the footprint; *changed is then 1,
// else 0. A circle of radius 0 collects nothing. The quadrilateral's corners
// run clockwise (x east, y north). At most 16,383 points (5,461 triangles)
// are kept, the rest dropped and logged.
void TrnQueryGeoPoint (TrnTerrain * terrain, const Circle & circle, HGrGeoset * geoset, u32 * hash, int * changed);
void TrnQueryGeoRect (TrnTerrain * terrain, const Vec2 corners[4], HGrGeoset * geoset, u32 * hash, int * changed);

//============================================================================
// TEST SEAM ONLY
//============================================================================
// Heights (z values) of the terrains made from now on: dims.x by dims.y
// vertices 96 units apart, row by row from the north-west vertex at origin
// (rows run south). The terrain has dims cells; its last column and row
// repeat the ones before them.
void TrnSetHeightsForTest (const Vec2 & origin, const Coord2u & dims, const float * heights);
// Terrain() refuses every chunk while set, as it would a damaged one.
void TrnFailForTest (bool fail);
void TrnClearForTest ();
// The triangle steps a chunk's walk of TrnQueryLine may take; 0 restores
// the product's 1000, which no walk over a sound mesh comes near.
void TrnQueryDrapeSetStepLimitForTest (unsigned steps);

//============================================================================
// Segments against the ground
//============================================================================
// The first crossing of the ground, from above, of the segment from origin
// to origin + direction * min(*distance, 40,000): on a hit *distance becomes
// t times that length (t the hit's fraction of the segment), else it is
// left. The direction is meant to be a unit one. A zero direction, or any
// value that is no finite number, meets nothing.
int  TrnQueryInt (TrnTerrain * terrain, const Vec3 & origin, const Vec3 & direction, float * distance);
// The first crossing of the segment from start to end: *fraction its t, or
// 0 without one (left alone when the track misses the terrain).
int  TrnQueryIntFirst (TrnTerrain * terrain, const Vec3 & start, const Vec3 & end, float * fraction);
// The ground line from start to end draped over the drawn surface, one
// point where it enters each level-of-detail triangle, appended to
// lineVertices. Fewer than two points become the flat pair (start, 0),
// (end, 0). True when the line's track touches the terrain.
bool TrnQueryLine (TrnTerrain * terrain, const Vec2 & start, const Vec2 & end, TArray<Vec3> * lineVertices);

//============================================================================
// Tiles of the map's surface query
//============================================================================
// The tile word of a vertex TrnQueryCoord gave.
u32  TrnMapGetTileAt (TrnTerrain * terrain, const Coord2u & cell);
