// GrDyn: dynamic geometry (the geometry whose shape changes from frame to frame), its back-end upcalls, and the dynamic vertex sets.
#pragma once

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Math.h"
#include "Base/Rtl/Types.h"
#include "Engine/Gr/GrBound.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Gr/GrId.h"
#include "Engine/Gr/GrMatrix.h"

//============================================================================
// CGrDynGeometry: what the models, the renderer and the back-ends read of any
// dynamic geometry (DDI kind 2, access key 'grgm' shared with the geometry
// sets): dynamic vertex sets, cloth, particle clouds, lightning and streaks.
// Its one bound follows its current shape; its groups say which world slots
// of the model move its vertices.
//============================================================================
class CGrDynGeometry : public CGrIdObject {
public:
    CGrDynGeometry () : CGrIdObject(DDI_ID_DYNAMIC_VERTEX_SET) {}

    virtual const GrBound * GetBound () = 0;
    virtual u32             GetGroupCount () = 0;
    // Per group: an influence count n, then n world slot indices.
    virtual const u32 *     GetGroupInfluences () = 0;
    // One more than the largest world slot the groups reference.
    virtual u32             GetTransformCount () = 0;
    virtual u32             GetVertexCount () = 0;
    virtual u32             GetIndexCount () = 0;
    // The vertex format (GrFvf) of what OutputVertices writes: upcall 10.
    // The renderer lights only geometry whose format has a normal
    // (GR_DYN_STATE_LIT).
    virtual u32             GetState () = 0;

    // A value of the kind's own; 0 unless the kind says otherwise (cloth does).
    virtual u32 GetKindValue () { return 0; }

    // Writes the current vertices (vertexFvf, vertexCount of them) and the
    // 16-bit indices (indexCount) into back-end memory. world is the matrix
    // of the transform bound to the drawn submodel, view the camera's.
    // *transformed := 1 when the vertices written are final, so that the
    // renderer applies no world matrix and the back-ends count them as
    // transformed on the processor; else 0. Every kind the back-ends draw
    // overrides it; reaching this one is a fault of the kind.
    virtual void OutputVertices (u32 vertexCount, void * vertices, GrFvf vertexFvf, u32 indexCount, u16 * indices,
                                 const GrMatrix * world, const GrMatrix * view, u32 * transformed, u32 drawFlags);
};

enum : u32 {
    GR_DYN_STATE_LIT = GR_FVF_NORMAL,
};

//============================================================================
// CGrDynBase: the bound and the groups that every kind keeps, and the answers
// that follow from them.
//============================================================================
class CGrDynBase : public CGrDynGeometry {
public:
    // One group moved by the model's world slot transformIndex; empty bound.
    explicit CGrDynBase (u32 transformIndex);
    // groupCount 0 counts as 1. Without transform counts every group uses one
    // slot; a given count of 0 is fatal ("m_groupTransformCount[group]").
    // The values (world slots, group after group) are copied into
    // max(groupCount, valueCount) entries, zero where none are given.
    CGrDynBase (u32 groupCount, const u32 * groupTransformCount, u32 valueCount, const u32 * values);

    const GrBound * GetBound () override { return &m_bound; }
    u32             GetGroupCount () override { return m_groupCount; }
    const u32 *     GetGroupInfluences () override { return m_influences.Data(); }
    u32             GetTransformCount () override { return m_valueLimit; }
    u32             GetIndexCount () override { return 0; }

    GrBound     m_bound;
    TArray<u32> m_groupTransformCount;
    TArray<u32> m_groupValue;
    TArray<u32> m_influences; // both arrays interleaved, as GetGroupInfluences hands them out
    u32         m_valueLimit;
    u32         m_groupCount;

private:
    void BuildInfluences ();
};

// The bound of the box; a box reaching past +-1,000,000 on any axis (an owner
// that lost track of its vertices) clears the bound instead.
void GrDynGeometrySetBoundFromBox (CGrDynBase * object, const Vec3 & boxMin, const Vec3 & boxMax);
void GrDynGeometryClearBound (CGrDynBase * object);
// Writes the object's bound into each of its groups' entries.
void GrDynGeometryGetGroupBounds (CGrDynBase * object, GrBound * out);
void GrDynGeometryGetGroupArrays (CGrDynBase * object, const u32 ** groupTransformCount, const u32 ** values);

//============================================================================
// Back-end upcalls 10 to 13, by geometry id. The back-ends ask, in this
// order, for the format, the vertex count and the index count, then for one
// output into memory sized by them.
//============================================================================
u32 GrDdiDynasetGetValue (u32 geometryId);  // upcall 10: the vertex format
u32 GrDdiDynasetGetValue2 (u32 geometryId); // upcall 11: the index count
u32 GrDdiDynasetGetValue3 (u32 geometryId); // upcall 12: the vertex count
// Upcall 13: OutputVertices of the geometry, with the view matrix of the
// transform object transformId (kind 3).
void GrDdiDynasetGetData (u32 vertexCount, void * vertices, GrFvf vertexFvf, u32 indexCount, u16 * indices,
                          u32 geometryId, u32 transformId, const GrMatrix * world, u32 * transformed,
                          u32 drawFlags);

inline u32 GrDdiDynasetGetFvf (u32 geometryId) {
    return GrDdiDynasetGetValue(geometryId);
}
inline u32 GrDdiDynasetGetIndexCount (u32 geometryId) {
    return GrDdiDynasetGetValue2(geometryId);
}
inline u32 GrDdiDynasetGetVertexCount (u32 geometryId) {
    return GrDdiDynasetGetValue3(geometryId);
}

//============================================================================
// Dynamic vertex sets: vertices and indices their owner rewrites at will
// (interface quads, bars, trails, generated meshes). Lock, write, unlock;
// the back-ends copy the current contents whenever they fill a buffer, so no
// lock may be held across a draw. Storage only grows: rewriting a set every
// frame allocates nothing once it has reached its size. Close with
// HandleClose.
//============================================================================
typedef HandleRec * HGrDynaset;

// One group moved by world slot transformIndex (callers pass 0).
HGrDynaset GrDynasetCreate (GrFvf vertexFvf, u32 transformIndex);
// Room for count vertices of the set's format; what the caller does not
// write keeps whatever the storage held.
void * GrDynasetLockVertices (HGrDynaset dynaset, u32 count);
// The bound becomes that of the box (GrDynGeometrySetBoundFromBox).
void   GrDynasetUnlockVertices (HGrDynaset dynaset, const Vec3 & boxMin, const Vec3 & boxMax);
u16 *  GrDynasetLockIndices (HGrDynaset dynaset, u32 count);
void   GrDynasetUnlockIndices (HGrDynaset dynaset);
// A copy of count indices; count 0 frees the index storage.
void   GrDynasetSetIndices (HGrDynaset dynaset, u32 count, const u16 * indices);
