// GrGeo: geometry sets (static vertices, triangle indices and vertex groups), their data for the back-ends, and ray, cone and cylinder casts against them.
#pragma once

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Math.h"
#include "Base/Rtl/Types.h"
#include "Engine/Gr/GrBound.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Gr/GrId.h"
#include "Engine/Gr/GrMatrix.h"

typedef HandleRec * HGrGeoset;

// Shared with the dynamic geometry sets and cloth; each checks its own kind.
#define GR_GEOSET_KEY HANDLE_KEY('g', 'r', 'g', 'm')

// Flags of the creates: the caller's MemAlloc block becomes the storage
// instead of being copied (loaders hand their blocks over).
enum {
    GR_GEOSET_OWN_INDICES  = 0x1,
    GR_GEOSET_OWN_VERTICES = 0x2,
};

// The geometry itself, shared by reference between a set and its copies;
// it never changes once built.
class CGrGeosetData : public CRefObj {
public:
    ~CGrGeosetData();
    TArray<u16> indices; // three per triangle; a trailing one or two are ignored
    u32         groupCount      = 1;
    u32         usedVertexCount = 0; // vertices the indices may name
    TArray<u8>  vertices;
    TArray<u32> groupVertexCount; // vertices are stored group after group
    TArray<u32> groupTransformCount;
    TArray<u32> transformIndex;
    u32         vertexFvf      = 0;
    u32         vertexCount    = 0;
    u32         vertexSize     = 0;
    u32         transformRange = 1;
    bool        badIndexLogged = false; // index data can come from model files
};

class CGrGeoset : public CGrIdObject {
public:
    CGrGeoset();
    ~CGrGeoset();
    CGrGeosetData * data = nullptr;
};

//============================================================================
// Creation (interactive context only)
//============================================================================
HGrGeoset GrGeosetCreate (u32 vertexCount, u32 vertexFvf, const void * vertices, u32 indexCount, const u16 * indices,
                          u32 flags);
HGrGeoset GrGeosetCreateGrouped (u32 vertexCount, u32 vertexFvf, const void * vertices, u32 indexCount,
                                 const u16 * indices, u32 groupCount, const u32 * groupTransformCount,
                                 u32 transformIndexCount, const u32 * transformIndex, u32 flags);
// One reference and no handle, for the graphics core's own builders.
CGrGeoset * IGrGeosetCreate (u32 vertexCount, u32 vertexFvf, const void * vertices, u32 indexCount, const u16 * indices,
                             u32 flags);
void        IGrGeosetRelease (CGrGeoset * geo);
HGrGeoset   GrGeosetCreateWithIndices (HGrGeoset source, u32 indexCount, const u16 * indices, u32 flags);
// New data with these indices under the same id; devices drop their buffers.
void GrGeosetSetIndices (HGrGeoset geoset, u32 indexCount, const u16 * indices, u32 usedVertexCount, u32 flags);

CGrGeoset * IGrGeosetFromHandle (HGrGeoset geoset);

// What a geoset holds now, for a caller that compares it with what it would
// put in its place. The pointers stay valid until the geoset's data changes.
struct GrGeosetView {
    const void * vertices;
    u32          vertexBytes;
    u32          vertexFvf;
    u32          vertexCount;
    u32          vertexSize;
    const u16 *  indices;
    u32          indexCount;
    u32          usedVertexCount;
    u32          groupCount;
    u32          groupVertexCounts; // entries of the per-group vertex counts
    bool         badIndexLogged;
};
// False when the handle holds no geoset data.
bool GrGeosetGetView (HGrGeoset geoset, GrGeosetView * view);

//============================================================================
// Casts. Geometry in the current world transform; start and unit direction
// in world space, so distances are lengths along dir. Only triangles facing
// the start are hit. The intersects return non-zero when *dist was lowered.
//============================================================================
// Appends the three object-space corners (index order) of every triangle the
// ray (radius 0) or cylinder touches.
void GrGeosetGatherTriangles (HGrGeoset geoset, const Vec3 & start, const Vec3 & dir, float radius, TArray<Vec3> * out);
u32  GrGeosetIntersectCone (HGrGeoset geoset, const Vec3 & start, const Vec3 & dir, float slope, float * dist);
u32  GrGeosetIntersectCylinder (HGrGeoset geoset, const Vec3 & start, const Vec3 & dir, float radius, float * dist);
// As the cone cast, each vertex group placed by its own matrix.
u32 IGrGeosetIntersectRay (CGrGeoset * geo, const GrMatrix * groupMatrix, const Vec3 & start, const Vec3 & dir,
                           float slope, float * dist);

//============================================================================
// Access for the rest of the graphics core
//============================================================================
u32  IGrGeosetGetGroupCount (const CGrGeoset * geo);
u32  IGrGeosetGetIndexCount (const CGrGeoset * geo);
u32  IGrGeosetGetVertexCount (const CGrGeoset * geo); // the used count
u32  IGrGeosetGetTransformRange (const CGrGeoset * geo);
void IGrGeosetGetTransformInfo (const CGrGeoset * geo, const u32 ** groupTransformCount, const u32 ** transformIndex);
// groupCount bounds, one per group's vertex positions.
void IGrGeosetGetGroupBounds (const CGrGeoset * geo, GrBound * bounds);
void IGrGeosetAppend (const CGrGeoset * geo, void * destVertices, u32 destFvf, u16 * destIndices, u32 * vertexBase,
                      u32 * indexPos, const GrMatrix * transform, const GrMatrix * texTransform);

// When the geometry's own format lacks texture set texCoord, writes uv (the
// fill) or (0, 0) (the clear) into that set of each of its vertices in a
// buffer of destFvf vertices stride bytes apart.
void IGrGeosetFillTexCoords (const CGrGeoset * geo, void * buffer, u32 destFvf, u32 stride, const float uv[2],
                             u32 texCoord);
void IGrGeosetClearTexCoords (const CGrGeoset * geo, void * buffer, u32 destFvf, u32 stride, u32 texCoord);

//============================================================================
// Back-end upcalls 16 and 17
//============================================================================
void GrDdiGetGeosetIndexData (u32 id, u32 * indexCount, const u16 ** indices, u32 * usedVertexCount);
void GrDdiGetGeosetData (u32 id, u32 * vertexCount, const void ** vertices, u32 * vertexFvf);
