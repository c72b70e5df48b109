// GrDyn: dynamic geometry (the geometry whose shape changes from frame to frame), its back-end upcalls, and the dynamic vertex sets.
#include "Engine/Gr/GrDyn.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Prop.h"
#include "Engine/Gr/GrGeo.h"
#include "Engine/Gr/GrTrans.h"

// Owners that lose track of their vertices (a particle flung to infinity, an
// uninitialised box) report absurd boxes; beyond this reach on any axis the
// bound is cleared rather than built, so that it culls nothing wrongly and
// never trips the bound's own checks.
static const float BOX_LIMIT = 1000000.0f;

//============================================================================
// Dynamic geometry
//============================================================================
void CGrDynGeometry::OutputVertices (u32, void *, GrFvf, u32, u16 *, const GrMatrix *, const GrMatrix *, u32 *, u32) {
    FATAL("Dynamic geometry without vertex output");
}

CGrDynBase::CGrDynBase (u32 transformIndex) : m_valueLimit(transformIndex + 1), m_groupCount(1) {
    GrBoundClear(&m_bound);
    m_groupTransformCount.SetCountExact(1);
    m_groupTransformCount[0] = 1;
    m_groupValue.SetCountExact(1);
    m_groupValue[0] = transformIndex;
    BuildInfluences();
}

CGrDynBase::CGrDynBase (u32 groupCount, const u32 * groupTransformCount, u32 valueCount, const u32 * values) {
    GrBoundClear(&m_bound);
    if (!groupCount)
        groupCount = 1;
    m_groupCount = groupCount;
    m_groupTransformCount.SetCountExact(groupCount);
    for (u32 group = 0; group < groupCount; ++group) {
        m_groupTransformCount[group] = groupTransformCount ? groupTransformCount[group] : 1;
        ASSERT(m_groupTransformCount[group]);
    }
    // At least one value per group, so that every group names a slot.
    const u32 slots = groupCount > valueCount ? groupCount : valueCount;
    m_groupValue.SetCountExact(slots);
    u32 largest = 0;
    for (u32 i = 0; i < slots; ++i) {
        const u32 value = (values && i < valueCount) ? values[i] : 0;
        m_groupValue[i] = value;
        if (value > largest)
            largest = value;
    }
    m_valueLimit = largest + 1;
    BuildInfluences();
}

void CGrDynBase::BuildInfluences () {
    // Counts may add up to more values than were given; the missing ones
    // name slot 0, as the zero-filled values would.
    m_influences.SetCount(0);
    u32 pos = 0;
    for (u32 group = 0; group < m_groupCount; ++group) {
        const u32 n = m_groupTransformCount[group];
        m_influences.Add(n);
        for (u32 k = 0; k < n; ++k, ++pos)
            m_influences.Add(pos < m_groupValue.Count() ? m_groupValue[pos] : 0);
    }
}

void GrDynGeometrySetBoundFromBox (CGrDynBase * object, const Vec3 & boxMin, const Vec3 & boxMax) {
    // Written so that a NaN coordinate clears the bound as well.
    const bool inReach = boxMin.x >= -BOX_LIMIT && boxMin.y >= -BOX_LIMIT && boxMin.z >= -BOX_LIMIT &&
                         boxMax.x <= BOX_LIMIT && boxMax.y <= BOX_LIMIT && boxMax.z <= BOX_LIMIT;
    if (inReach)
        GrBoundFromBox(&object->m_bound, boxMin, boxMax);
    else
        GrBoundClear(&object->m_bound);
}

void GrDynGeometryClearBound (CGrDynBase * object) {
    GrBoundClear(&object->m_bound);
}

void GrDynGeometryGetGroupBounds (CGrDynBase * object, GrBound * out) {
    for (u32 group = 0; group < object->m_groupCount; ++group)
        out[group] = object->m_bound;
}

void GrDynGeometryGetGroupArrays (CGrDynBase * object, const u32 ** groupTransformCount, const u32 ** values) {
    *groupTransformCount = object->m_groupTransformCount.Data();
    *values              = object->m_groupValue.Data();
}

//============================================================================
// Upcalls
//============================================================================
static CGrDynGeometry * DynFromId (u32 geometryId) {
    // Every object of this kind is dynamic geometry.
    return static_cast<CGrDynGeometry *>(GrIdDeref(DDI_ID_DYNAMIC_VERTEX_SET, geometryId));
}

u32 GrDdiDynasetGetValue (u32 geometryId) {
    return DynFromId(geometryId)->GetState();
}

u32 GrDdiDynasetGetValue2 (u32 geometryId) {
    return DynFromId(geometryId)->GetIndexCount();
}

u32 GrDdiDynasetGetValue3 (u32 geometryId) {
    return DynFromId(geometryId)->GetVertexCount();
}

void GrDdiDynasetGetData (u32 vertexCount, void * vertices, GrFvf vertexFvf, u32 indexCount, u16 * indices,
                          u32 geometryId, u32 transformId, const GrMatrix * world, u32 * transformed,
                          u32 drawFlags) {
    CGrDynGeometry * geometry = DynFromId(geometryId);
    const GrMatrix * view     = GrDdiGetTransformView(transformId);
    geometry->OutputVertices(vertexCount, vertices, vertexFvf, indexCount, indices, world, view, transformed,
                             drawFlags);
}

//============================================================================
// Dynamic vertex sets
//============================================================================
namespace {

class CGrDynaset : public CGrDynBase {
public:
    CGrDynaset (GrFvf vertexFvf, u32 transformIndex)
        : CGrDynBase(transformIndex), m_vertexFvf(vertexFvf), m_vertexSize(GrFvfGetVertexSize(vertexFvf)) {}

    u32  GetState () override { return m_vertexFvf; }
    u32  GetIndexCount () override { return m_index.Count(); }
    u32  GetVertexCount () override { return m_vertexCount; }
    void OutputVertices (u32 vertexCount, void * vertices, GrFvf vertexFvf, u32 indexCount, u16 * indices,
                         const GrMatrix * world, const GrMatrix * view, u32 * transformed, u32 drawFlags) override;

    void * LockVertices (u32 count);
    void   UnlockVertices (const Vec3 & boxMin, const Vec3 & boxMax);
    u16 *  LockIndices (u32 count);
    void   UnlockIndices ();
    void   SetIndices (u32 count, const u16 * indices);

    u32         m_indicesLocked  = 0;
    u32         m_verticesLocked = 0;
    TArray<u16> m_index { 128 };
    TArray<u8>  m_vertex { 256 };
    u32         m_vertexCount = 0;
    u32         m_vertexFvf;
    u32         m_vertexSize;
};

} // namespace

void CGrDynaset::OutputVertices (u32 vertexCount, void * vertices, GrFvf vertexFvf, u32 indexCount, u16 * indices,
                                 const GrMatrix *, const GrMatrix *, u32 * transformed, u32) {
    // The back-end sized its memory from the counts and format it asked for
    // a moment ago; anything else means the owner changed the set mid-draw.
    ASSERT(vertexFvf == m_vertexFvf);
    ASSERT(indexCount == m_index.Count());
    ASSERT(vertexCount == m_vertexCount);
    // The owner wrote the vertices in the set's own format and space: the
    // renderer applies the world matrix as for any geometry.
    const size_t bytes = (size_t)vertexCount * m_vertexSize;
    if (bytes)
        MemCopy(vertices, m_vertex.Data(), bytes);
    *transformed = 0;
    if (indexCount)
        MemCopy(indices, m_index.Data(), (size_t)indexCount * sizeof(u16));
}

void * CGrDynaset::LockVertices (u32 count) {
    ASSERT(!m_verticesLocked);
    const u64 bytes = (u64)count * m_vertexSize;
    ASSERT_TEXT(bytes <= 0xFFFFFFFFu, "count * m_vertexSize fits");
    m_verticesLocked = 1;
    m_vertexCount    = count;
    // Grows only: a set rewritten every frame keeps its storage.
    m_vertex.SetCount((u32)bytes);
    return m_vertex.Data();
}

void CGrDynaset::UnlockVertices (const Vec3 & boxMin, const Vec3 & boxMax) {
    ASSERT(m_verticesLocked);
    m_verticesLocked = 0;
    GrDynGeometrySetBoundFromBox(this, boxMin, boxMax);
}

u16 * CGrDynaset::LockIndices (u32 count) {
    ASSERT(!m_indicesLocked);
    m_indicesLocked = 1;
    m_index.SetCount(count);
    return m_index.Data();
}

void CGrDynaset::UnlockIndices () {
    ASSERT(m_indicesLocked);
    m_indicesLocked = 0;
}

void CGrDynaset::SetIndices (u32 count, const u16 * indices) {
    if (!count) {
        m_index.SetAllocCount(0, 0);
        return;
    }
    m_index.SetCount(count);
    MemCopy(m_index.Data(), indices, (size_t)count * sizeof(u16));
}

static CGrDynaset * DynasetFromHandle (HGrDynaset dynaset) {
    CGrIdObject * ptr = GrIdFromHandle(dynaset, GR_GEOSET_KEY, DDI_ID_DYNAMIC_VERTEX_SET);
    ASSERT(ptr);
    // Cloth and the effects share the kind and the key; only a set made
    // here has the set's storage.
    CGrDynaset * set = dynamic_cast<CGrDynaset *>(ptr);
    ASSERT_TEXT(set, "HGrDynaset");
    return set;
}

HGrDynaset GrDynasetCreate (GrFvf vertexFvf, u32 transformIndex) {
    ASSERT(PropIsInteractive());
    return HandleCreate(new CGrDynaset(vertexFvf, transformIndex), "HGrDynaset", GR_GEOSET_KEY, nullptr, nullptr);
}

void * GrDynasetLockVertices (HGrDynaset dynaset, u32 count) {
    return DynasetFromHandle(dynaset)->LockVertices(count);
}

void GrDynasetUnlockVertices (HGrDynaset dynaset, const Vec3 & boxMin, const Vec3 & boxMax) {
    DynasetFromHandle(dynaset)->UnlockVertices(boxMin, boxMax);
}

u16 * GrDynasetLockIndices (HGrDynaset dynaset, u32 count) {
    return DynasetFromHandle(dynaset)->LockIndices(count);
}

void GrDynasetUnlockIndices (HGrDynaset dynaset) {
    DynasetFromHandle(dynaset)->UnlockIndices();
}

void GrDynasetSetIndices (HGrDynaset dynaset, u32 count, const u16 * indices) {
    DynasetFromHandle(dynaset)->SetIndices(count, indices);
}
