// Occluders: the invisible quads of a map behind which nothing is drawn, and the ball tree that finds those near the camera.
#pragma once

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Math.h"
#include "Base/Rtl/Types.h"
#include "Engine/Gr/GrModel.h"

struct OccluderSet;

// Occluders reach the view culling four corner points each.
#define OCCLUDER_POINTS 4
// The reach of a query around the camera.
#define OCCLUDER_QUERY_RADIUS 20000.0f

// The empty set of a map without an Occluders chunk.
OccluderSet * OccludersCreate ();
// The chunk's bytes; null when the chunk is damaged. deps is not read.
OccluderSet * OccludersCreateFromData (unsigned bytes, const void * data, const wchar_t * deps);
// Takes null.
void          OccludersDestroy (OccluderSet * occluders);

// Copies the points into a new occluder at the end of the list; returns its index.
unsigned OccludersAdd (OccluderSet * occluders, const Vec3 * points, unsigned pointCount, u32 id);
// Appends the points of every occluder whose centre lies within
// OCCLUDER_QUERY_RADIUS of the point, and gives their count.
void     OccludersQuery (OccluderSet * occluders, const Vec3 & point, TArray<Vec3> * points, unsigned * count);
// The occluders' debug models while debug drawing is on; nothing turns it on.
void     OccludersCollectDebug (const OccluderSet * occluders, TArray<HGrModel> * models);
