// TrnLod: a chunk's level of detail: the metric and scale, distance levels, box error bytes and box selection.
#pragma once

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Math.h"
#include "Base/Rtl/Types.h"

struct TrnChunk;
struct TrnChunkBox;
struct TrnTerrain;

// Directions between chunks; the opposite of d is d ^ 1.
#define DIRECTION_LEFT      0   // chunk x - 1
#define DIRECTION_RIGHT     1   // chunk x + 1
#define DIRECTION_TOP       2   // chunk y - 1
#define DIRECTION_BOTTOM    3   // chunk y + 1
#define DIRECTIONS          4

// Sides of a square: the low nibble is the side's bit in an edge mask.
#define EDGE_VERTICAL       0x10
#define EDGE_HORIZONTAL     0x20
#define EDGE_LEFT           0x11
#define EDGE_RIGHT          0x12
#define EDGE_TOP            0x24
#define EDGE_BOTTOM         0x28

// The edge mask bit of each direction's side.
#define EDGE_MASK_ALL       0xF

// A chunk coordinate waiting in a queue.
struct TrnChunkCoord {
    u32 x;
    u32 y;
};

// The largest distance level: full resolution at 0.
#define TRN_LOD_LEVELS      4

// The highest texture quality the level thresholds know.
#define TRN_LOD_MAX_QUALITY 4

// Error bytes above this always split their box once.
#define TRN_LOD_SPLIT_ERROR 40

//============================================================================
// Metric and scale
//============================================================================
// The global factor (one for all terrains): the reciprocal of the scale, a
// scale below 0.1 counting as 0.1. A terrain, when given, re-classifies its
// visible chunks on its next update.
void  TrnSetLodScale (TrnTerrain * terrain, float scale);
float TrnGetLodFactor ();

// (dist + 1e-13 dist^4) x scale / 5000 in single precision.
float TrnLodMetric (const Vec3 & camera, const Vec3 & point);

//============================================================================
// Per chunk
//============================================================================
// Result of TrnChunkUpdateLevel.
enum {
    TRN_LEVEL_UNCHANGED   = 0,
    TRN_LEVEL_GEOMETRY    = 1,   // the geometry kind changes: rebuild and retexture
    TRN_LEVEL_TEXTURE     = 2,   // only the distance level changed: retexture
};

// Scaled distance, distance level and the full-split and high-detail flags
// from the camera's ground position.
void TrnChunkUpdateLevel (TrnChunk * chunk, TrnTerrain * terrain, const Vec2 & camera, u32 * result);

// The next box map for the camera; queues the chunk and, per changed side,
// its neighbours for triangulation.
void TrnChunkPredecimate (TrnChunk * chunk, const Vec3 & camera, TArray<TrnChunkCoord> * queue);

// The chunk's 341 box error bytes from the height grid.
void TrnChunkComputeErrors (TrnTerrain * terrain, const Coord2u & coord);

//============================================================================
// The pure steps, over explicit inputs
//============================================================================
// Heights of a chunk's 33 x 33 vertices, row by row.
#define TRN_LOD_WINDOW      33

// The error bytes of the 341 splittable boxes of a chunk whose heights are
// given. Heights that are no number or too large to square give 255.
void TrnLodComputeErrors (const float heights[TRN_LOD_WINDOW * TRN_LOD_WINDOW], u8 errors[]);

// The box selection: resets next and splits it by the corner metrics
// {m00, m10, m11, m01} and the error bytes; edges receives the mask of the
// sides whose boxes differ from previous, changed whether the leaf count or
// signature differ.
void TrnChunkComputeBoxes (TrnChunkBox * next, const TrnChunkBox * previous, const u8 errors[],
                        const float metrics[4], u32 * edges, bool * changed);

// The global factor alone, for TrnSetLodScale.
void TrnLodSetScale (float scale);

// The distance level of a scaled distance at a texture quality.
unsigned TrnLodLevel (float scaled, unsigned quality);
