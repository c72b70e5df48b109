// PeSdk: the interface of the optional PathEngine library, as this client calls it.
#pragma once

#include "Base/Rtl/Types.h"

// The library is not shipped with the client; when a player installs it next
// to the program it answers ground and trace queries on a map's mesh. Only
// the operations below are used: the interfaces are abstract classes whose
// virtual calls reach the library's objects.

// A place on the mesh: integer world coordinates and the mesh cell under
// them, cell -1 when the point is off the mesh.
struct PeSdkPosition {
    i32 x, y;
    i32 cell;
};

// Receives the library's error reports; the library calls it, never frees it.
class iPeErrorHandler {
public:
    virtual ~iPeErrorHandler () {}
    // type and message are narrow strings; attributes is a null-ended list
    // of key/value strings or null. The answer 0 lets the library continue.
    virtual int Handle (const char * type, const char * message, const char * const * attributes) = 0;
};

class iPeShape {
public:
    virtual ~iPeShape () {}
};

// A path found on the mesh: its positions from start to goal.
class iPePath {
public:
    virtual ~iPePath () {}
    virtual u32           Size () const               = 0;
    virtual PeSdkPosition Position (u32 index) const  = 0;
    virtual void          Release ()                  = 0;
};

// The first edge a straight movement meets: the edge's line as two integer
// points {x0, y0, x1, y1}.
class iPeCollisionInfo {
public:
    virtual ~iPeCollisionInfo () {}
    virtual void GetCollidingLine (i32 line[4]) const = 0;
    virtual void Release ()                           = 0;
};

class iPeMesh {
public:
    virtual ~iPeMesh () {}
    virtual void GenerateCollisionPreprocessFor (iPeShape * shape, const char * const * options)  = 0;
    virtual void GeneratePathfindPreprocessFor (iPeShape * shape, const char * const * options)   = 0;
    // The position of an integer point {x, y, z}: z is a height to search
    // down from.
    virtual PeSdkPosition PositionFor3D (const i32 point[3]) const                               = 0;
    // The ground height of a position on the mesh (heights grow upwards).
    virtual float         HeightAtPosition (const PeSdkPosition & position) const                = 0;
    // The shortest path for the shape, or null when there is none.
    virtual iPePath *     FindShortestPathFor (iPeShape * shape, const PeSdkPosition & start,
                                               const PeSdkPosition & goal)                        = 0;
    // The first edge met moving the shape straight from start to (x, y), or
    // null when the movement is free.
    virtual iPeCollisionInfo * FirstCollision (iPeShape * shape, const PeSdkPosition & start, i32 x, i32 y) = 0;
};

class iPeInterface {
public:
    virtual ~iPeInterface () {}
    // A convex shape from count integer points {x, y, x, y, ...}.
    virtual iPeShape * NewShape (u32 count, const i32 * coords)                                  = 0;
    // A mesh from a buffer in the named format ("tok"), or null.
    virtual iPeMesh *  LoadMeshFromBuffer (const char * format, const char * data, u32 bytes,
                                           const char * const * options)                          = 0;
    // Frees every mesh, shape and path the interface made.
    virtual void       DeleteAllObjects ()                                                        = 0;
};

// The library's export with ordinal 1.
typedef iPeInterface * (*PeSdkGetInterfaceProc)(iPeErrorHandler * handler);
