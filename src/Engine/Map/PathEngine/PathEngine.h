// PathEngine: the optional PathEngine mesh of a map and its ground and trace queries.
#pragma once

#include "Base/Rtl/Math.h"
#include "Base/Rtl/Types.h"

// The map's object for its PathEngine chunk: the library's interface, the
// mesh, the agent shape and the library itself. Without the library (the
// usual case) the object is empty, PeIsLoaded is false and the map answers
// from its terrain and path layer.
struct PeMesh;

PeMesh * PeCreate ();
// Null when the chunk holds a mesh the library refuses.
PeMesh * PeCreateFromChunk (unsigned bytes, const void * data);
void     PeDestroy (PeMesh * pe);

// Replaces the mesh by the chunk's; true for an empty chunk or without the
// library.
bool PeLoadMesh (PeMesh * pe, unsigned bytes, const void * data);
bool PeIsLoaded (const PeMesh * pe);

// The ground altitude (negated mesh height, world z grows downwards) under a
// point; false and 0 off the mesh.
bool PeQueryAltitude (const PeMesh * pe, const Vec2 & point, float * altitude);

// The shortest path between two points on the mesh: at most maxCount of its
// positions are written to points; 0 when either end is off the mesh.
void PePathTraceTo (PeMesh * pe, const Vec2 & start, const Vec2 & goal, unsigned maxCount, unsigned * count,
                    Vec2 * points);
// A walk from start along vector: the end when it is free, else the contact
// with the wall and, unless stop is set, a second leg along the wall. At most
// min(2, maxCount) points; 0 when start is off the mesh.
void PePathTrace (PeMesh * pe, const Vec2 & start, const Vec2 & vector, bool stop, unsigned maxCount,
                  unsigned * count, Vec2 * points);
