// GrMeshReduce: lower-detail index lists of a triangle mesh by repeated edge collapse.
#include "Engine/Services/MeshReduce/GrMeshReduce.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Hash.h"
#include "Base/Rtl/List.h"
#include "Base/Rtl/Math.h"
#include "Base/Rtl/PriQ.h"

#include <bit>
#include <math.h>
#include <new>

namespace {

const float MR_INFINITY = INFINITY;

// Byte offset of a member inside records that are not all standard-layout;
// only addresses inside the probe are taken.
template <class T, class M>
u32 MrMemberOffset (M T::* member) {
    alignas(T) static unsigned char probe[sizeof(T)];
    return (u32)((unsigned char *)&(reinterpret_cast<T *>(probe)->*member) - probe);
}

// Records of one kind in storage sized before set-up: rings, tables and the
// queue point into them, so they are made in place and never move.
template <class T>
class TMrRecords {
public:
    TMrRecords () : m_data(nullptr), m_alloc(0), m_count(0) {}
    ~TMrRecords () {
        for (u32 i = m_count; i-- > 0;)
            m_data[i].~T();
        MemFree(m_data);
    }
    TMrRecords (const TMrRecords &)             = delete;
    TMrRecords & operator= (const TMrRecords &) = delete;

    void Reserve (u32 alloc) {
        ASSERT(!m_data);
        m_alloc = alloc ? alloc : 1;
        m_data  = (T *)MEM_ALLOC((size_t)m_alloc * sizeof(T));
    }
    // Appends a new record; storage that had to grow would leave every
    // pointer into it dangling.
    T * Push () {
        ASSERT_TEXT(m_count < m_alloc, "oldPtr == newPtr");
        return new (m_data + m_count++) T;
    }
    void Make (u32 count) {
        while (m_count < count)
            Push();
    }
    u32 Count () const { return m_count; }
    T & operator[] (u32 index) {
        ASSERT(index < m_count);
        return m_data[index];
    }
    const T & operator[] (u32 index) const {
        ASSERT(index < m_count);
        return m_data[index];
    }

private:
    T * m_data;
    u32 m_alloc;
    u32 m_count;
};

//============================================================================
// Records
//============================================================================
// Upper triangle of a symmetric 4 x 4 matrix (xx, xy, xz, xw, yy, yz, yw, zz,
// zw, ww) and the area that went into it.
struct MrQuadric {
    float m[10];
    float w;
};

struct MrVertex;
struct MrEdge;
struct MrTriangle;

// One end of an edge use: the corner's vertex and its place in that vertex's ring.
struct MrVertexUse {
    MrVertex *         vPtr;
    struct MrEdgeUse * eu;
    TLink              link;
    u32                mark;
};

// One side of a triangle, from corner k to corner k + 1.
struct MrEdgeUse {
    MrEdge *      edge;
    MrVertexUse * vuPtr[2];
    MrTriangle *  tri;
    TLink         link;
    u32           mark;
};

struct MrFace;

struct MrTriangle {
    MrFace *    face;       // null once removed
    MrEdgeUse * eu[3];
    TLink       link;
    u32         mark;
};

struct MrShared {
    u32         count;
    const u16 * members;
};

struct MrVertex {
    MrVertex () : ring(MrMemberOffset(&MrVertexUse::link)) {}

    float              tex[4];      // W, W u, W v, W (u^2 + v^2)
    u32                index;
    u32                locked;
    Vec3               pos;
    Vec2               uv;
    MrQuadric          q;
    MrShared *         shared;
    TList<MrVertexUse> ring;
};

struct MrEdge {
    MrEdge () : euRing(MrMemberOffset(&MrEdgeUse::link)) {}

    u32              key;           // smaller index << 16 | larger index
    TList<MrEdgeUse> euRing;
    CPriority        prio;
    float            cost;
    u32              flags;
    MrVertex *       collapseVertex;
    u32              mark;
    THashLink        link;
};

enum {
    MR_EDGE_BOUNDARY = 0x2,
    MR_EDGE_SEAM     = 0x4,
};

// Triangles over the same three vertices, whatever their order.
struct MrFace {
    MrFace () : ring(MrMemberOffset(&MrTriangle::link)) {}

    u32               key0;         // largest << 16 | smallest
    u32               key1;         // middle << 8
    TList<MrTriangle> ring;
    u32               mark;
    THashLink         link;
};

// A companion collapse chosen before any of them runs: later collapses may
// recompute an edge's own choice, or retire the record.
struct MrCompanion {
    MrEdge *   edge;
    u32        key;
    MrVertex * v0;
};

//============================================================================
// Small vector and quadric helpers
//============================================================================
Vec3 MrSub (const Vec3 & a, const Vec3 & b) {
    return { a.x - b.x, a.y - b.y, a.z - b.z };
}

Vec3 MrCross (const Vec3 & a, const Vec3 & b) {
    return { a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x };
}

float MrDot (const Vec3 & a, const Vec3 & b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

void MrQuadricFromPlane (MrQuadric * q, float a, float b, float c, float d, float weight) {
    q->m[0] = weight * a * a;
    q->m[1] = weight * a * b;
    q->m[2] = weight * a * c;
    q->m[3] = weight * a * d;
    q->m[4] = weight * b * b;
    q->m[5] = weight * b * c;
    q->m[6] = weight * b * d;
    q->m[7] = weight * c * c;
    q->m[8] = weight * c * d;
    q->m[9] = weight * d * d;
    q->w    = weight;
}

void MrQuadricAdd (MrQuadric * q, const MrQuadric & other) {
    for (unsigned i = 0; i < 10; ++i)
        q->m[i] += other.m[i];
    q->w += other.w;
}

// p Q p for p = (x, y, z, 1).
float MrQuadricEval (const MrQuadric & q, const Vec3 & p) {
    const float * m = q.m;
    return m[0] * p.x * p.x + 2.0f * m[1] * p.x * p.y + 2.0f * m[2] * p.x * p.z + 2.0f * m[3] * p.x
         + m[4] * p.y * p.y + 2.0f * m[5] * p.y * p.z + 2.0f * m[6] * p.y
         + m[7] * p.z * p.z + 2.0f * m[8] * p.z
         + m[9];
}

// A zero weight means the quadric holds only zero-area planes: no error.
float MrGeoError (const MrQuadric & q, const Vec3 & p) {
    if (!(q.w > 0.0f))
        return 0.0f;
    return MathSqrt(fabsf(MrQuadricEval(q, p)) / q.w);
}

// The spread of texture coordinates around t, weighted by area.
float MrTexError (const Vec2 & t, const float m[4]) {
    float w = m[0];
    if (!(w > 0.0f))
        return 0.0f;
    float e = w * (t.x * t.x + t.y * t.y) - 2.0f * (t.x * m[1] + t.y * m[2]) + m[3];
    if (!(e > 0.0f))
        e = 0.0f;
    return MathSqrt(w * MathSqrt(e / w) * 1.4142135f / 6.2831855f);
}

// Unit normal by the table reciprocal root; a degenerate triangle gives a
// zero normal (the root of zero is large but finite).
Vec3 MrUnitNormal (const Vec3 & a, const Vec3 & b, const Vec3 & c, float * area) {
    Vec3  n   = MrCross(MrSub(b, a), MrSub(c, a));
    float len = MrDot(n, n);
    *area     = 0.5f * sqrtf(len);
    float r   = MathRecipSqrtFast(len);
    return { n.x * r, n.y * r, n.z * r };
}

// Queue keys: costs are never negative, and the bits of non-negative floats
// (up to +infinity) order as the floats do, well inside the heap's
// wrap-around window.
i32 MrCostKey (float cost) {
    if (!(cost >= 0.0f))
        cost = MR_INFINITY;
    return (i32)std::bit_cast<u32>(cost + 0.0f);
}

u32 MrEdgeKey (u32 a, u32 b) {
    return a < b ? (a << 16) | b : (b << 16) | a;
}

unsigned MrSlotCount (u32 items) {
    unsigned slots = 8;
    while (slots < items && slots < 0x10000)
        slots <<= 1;
    return slots;
}

//============================================================================
// CMeshReduce: the working state of one call
//============================================================================
class CMeshReduce {
public:
    CMeshReduce ()
        : m_queue(MrMemberOffset(&MrEdge::prio)), m_edgeTable(MrMemberOffset(&MrEdge::link)),
          m_faceTable(MrMemberOffset(&MrFace::link)) {}

    void SetUp (GrFvf vertexFormat, u32 vertexCount, const void * vertices, u32 indexCount, const u16 * indices,
                const MeshAdjacency & adjacency, float boundaryWeight, float seamWeight);
    void Lock (u32 lockedCount, const u16 * locked);
    void Reduce (bool byCost, float maxCost, u32 maxCollapses);
    void Write (TArray<u16> * out) const;

private:
    MrEdge * FindEdge (u32 key) const {
        return (MrEdge *)m_edgeTable.FindIf(HashDword(key), [key](void * node) {
            return ((const MrEdge *)node)->key == key;
        });
    }
    MrEdge * FindOrCreateEdge (u32 a, u32 b);
    void     FreeEdge (MrEdge * edge);
    MrFace * FindOrCreateFace (u32 a, u32 b, u32 c);
    void     FreeFace (MrFace * face);

    MrVertex * Corner (const MrTriangle * tri, unsigned k) const { return tri->eu[k]->vuPtr[0]->vPtr; }
    float      TexArea (const MrVertex * a, const MrVertex * b, const MrVertex * c) const;
    bool       MoveIsValid (MrVertex * v, MrVertex * w);
    void       ComputeCost (MrEdge * edge);
    void       Queue (MrEdge * edge) {
        if (!edge->prio.IsLinked())
            m_queue.PriQInsert(edge);
    }
    void RemoveTriangle (MrTriangle * tri);
    void Collapse (MrEdge * edge);
    void Merge (MrVertex * v, MrVertex * w);
    void AddConstraintPlanes (float boundaryWeight, float seamWeight);

    // The members of a vertex's shared group, or the vertex alone.
    u32 MemberCount (const MrVertex * v) const { return v->shared ? v->shared->count : 1; }
    MrVertex * Member (MrVertex * v, u32 i) { return v->shared ? &m_vertices[v->shared->members[i]] : v; }

    // Records never move once made: rings and tables point into them.
    TMrRecords<MrVertex>    m_vertices;
    TMrRecords<MrVertexUse> m_vertexUses;
    TMrRecords<MrEdgeUse>   m_edgeUses;
    TMrRecords<MrTriangle>  m_triangles;
    TMrRecords<MrEdge>      m_edges;
    TMrRecords<MrFace>      m_faces;
    TArray<MrShared>    m_shared;
    TArray<u16>         m_sharedWords;
    TArray<MrEdge *>    m_freeEdges;     // reused last-in first-out
    TArray<MrFace *>    m_freeFaces;
    TArray<MrEdgeUse *> m_moved;
    TArray<MrCompanion> m_companions;
    bool                m_hasTex = false;
    u32                 m_mark   = 0;

    // Torn down before the records.
    TPriQ<MrEdge>       m_queue;
    THash<MrEdge>       m_edgeTable;
    THash<MrFace>       m_faceTable;
};

MrEdge * CMeshReduce::FindOrCreateEdge (u32 a, u32 b) {
    u32      key  = MrEdgeKey(a, b);
    MrEdge * edge = FindEdge(key);
    if (edge)
        return edge;
    if (m_freeEdges.Count()) {
        edge = m_freeEdges[m_freeEdges.Count() - 1];
        m_freeEdges.SetCount(m_freeEdges.Count() - 1);
    }
    else {
        edge = m_edges.Push();
    }
    edge->key            = key;
    edge->cost           = 0.0f;
    edge->flags          = 0;
    edge->collapseVertex = nullptr;
    edge->mark           = 0;
    m_edgeTable.HashAdd(edge, HashDword(key));
    return edge;
}

void CMeshReduce::FreeEdge (MrEdge * edge) {
    if (edge->prio.IsLinked())
        m_queue.PriQRemove(edge);
    m_edgeTable.HashRemove(edge);
    m_freeEdges.Add(edge);
}

MrFace * CMeshReduce::FindOrCreateFace (u32 a, u32 b, u32 c) {
    // Sort the three indices.
    if (a > b) {
        u32 t = a;
        a     = b;
        b     = t;
    }
    if (b > c) {
        u32 t = b;
        b     = c;
        c     = t;
    }
    if (a > b) {
        u32 t = a;
        a     = b;
        b     = t;
    }
    u32 key0 = (c << 16) | a;
    u32 key1 = b << 8;
    MrFace * face = (MrFace *)m_faceTable.FindIf(key0 ^ key1, [key0, key1](void * node) {
        return ((const MrFace *)node)->key0 == key0 && ((const MrFace *)node)->key1 == key1;
    });
    if (face)
        return face;
    if (m_freeFaces.Count()) {
        face = m_freeFaces[m_freeFaces.Count() - 1];
        m_freeFaces.SetCount(m_freeFaces.Count() - 1);
    }
    else {
        face = m_faces.Push();
    }
    face->key0 = key0;
    face->key1 = key1;
    face->mark = 0;
    m_faceTable.HashAdd(face, key0 ^ key1);
    return face;
}

void CMeshReduce::FreeFace (MrFace * face) {
    m_faceTable.HashRemove(face);
    m_freeFaces.Add(face);
}

//============================================================================
// Set-up
//============================================================================
void CMeshReduce::SetUp (GrFvf vertexFormat, u32 vertexCount, const void * vertices, u32 indexCount,
                         const u16 * indices, const MeshAdjacency & adjacency, float boundaryWeight,
                         float seamWeight) {
    ASSERT(indexCount % 3 == 0);
    ASSERT(vertexCount && vertices);
    // The adjacency must describe this index list.
    ASSERT(adjacency.indexAdjacency.Count() == indexCount);
    ASSERT(adjacency.positionAdjacency.Count() == indexCount);

    u32 triCount = indexCount / 3;
    m_vertices.Reserve(vertexCount);
    m_vertices.Make(vertexCount);
    m_vertexUses.Reserve(2 * indexCount);
    m_vertexUses.Make(2 * indexCount);
    m_edgeUses.Reserve(indexCount);
    m_edgeUses.Make(indexCount);
    m_triangles.Reserve(triCount);
    m_triangles.Make(triCount);
    // Every edge and face set-up and the merges can hold at once fits: live
    // edges never outnumber edge uses, nor live faces triangles, and a
    // record is given back before its replacement is made.
    m_edges.Reserve(indexCount);
    m_faces.Reserve(triCount);
    m_edgeTable.HashSetSlotCount(MrSlotCount(indexCount));
    m_faceTable.HashSetSlotCount(MrSlotCount(triCount));

    u32        stride    = GrFvfGetVertexSize(vertexFormat);
    u32        uvOffset  = GrFvfGetVertexSize(vertexFormat & 0xFF);
    m_hasTex             = (vertexFormat & GR_FVF_TEXCOORD0) != 0;
    const u8 * bytes     = (const u8 *)vertices;
    for (u32 i = 0; i < vertexCount; ++i) {
        MrVertex * v = &m_vertices[i];
        MemZero(v->tex, sizeof(v->tex));
        MemZero(&v->q, sizeof(v->q));
        v->index  = i;
        v->locked = 0;
        v->shared = nullptr;
        MemCopy(&v->pos, bytes + (size_t)i * stride, sizeof(v->pos));
        if (m_hasTex)
            MemCopy(&v->uv, bytes + (size_t)i * stride + uvOffset, sizeof(v->uv));
        else
            v->uv = { 0.0f, 0.0f };
    }

    // Shared groups.
    m_sharedWords = adjacency.sharedGroups;
    for (u32 at = 0; at < m_sharedWords.Count();) {
        u32 count = m_sharedWords[at];
        ASSERT(at + 1 + count <= m_sharedWords.Count());
        MrShared group = { count, m_sharedWords.Data() + at + 1 };
        m_shared.Add(group);
        at += 1 + count;
    }
    for (u32 g = 0, at = 0; g < m_shared.Count(); ++g) {
        MrShared * group = &m_shared[g];
        group->members   = m_sharedWords.Data() + at + 1;
        for (u32 i = 0; i < group->count; ++i) {
            ASSERT(group->members[i] < vertexCount);
            MrVertex * v0 = &m_vertices[group->members[i]];
            ASSERT(v0->shared == NULL);
            v0->shared = group;
        }
        at += 1 + group->count;
    }

    // Triangles, their edges and faces, and the planes they lie in.
    for (u32 t = 0; t < triCount; ++t) {
        const u16 * c   = indices + 3 * t;
        MrTriangle * tri = &m_triangles[t];
        for (unsigned k = 0; k < 3; ++k)
            ASSERT(c[k] < vertexCount);
        for (unsigned k = 0; k < 3; ++k) {
            u32      a    = c[k];
            u32      b    = c[(k + 1) % 3];
            MrEdge * edge = FindOrCreateEdge(a, b);
            i32      byPos   = adjacency.positionAdjacency[3 * t + k];
            i32      byIndex = adjacency.indexAdjacency[3 * t + k];
            if (byPos == -1)
                edge->flags |= MR_EDGE_BOUNDARY;
            if (byIndex != byPos)
                edge->flags |= MR_EDGE_SEAM;

            MrEdgeUse *   eu  = &m_edgeUses[3 * t + k];
            MrVertexUse * vu0 = &m_vertexUses[6 * t + 2 * k];
            MrVertexUse * vu1 = vu0 + 1;
            eu->edge     = edge;
            eu->tri      = tri;
            eu->vuPtr[0] = vu0;
            eu->vuPtr[1] = vu1;
            eu->mark     = 0;
            vu0->vPtr    = &m_vertices[a];
            vu1->vPtr    = &m_vertices[b];
            vu0->eu      = eu;
            vu1->eu      = eu;
            vu0->mark    = 0;
            vu1->mark    = 0;
            tri->eu[k]   = eu;
            edge->euRing.LinkTail(eu);
            m_vertices[a].ring.LinkTail(vu0);
            m_vertices[b].ring.LinkTail(vu1);
        }
        MrFace * face = FindOrCreateFace(c[0], c[1], c[2]);
        tri->face     = face;
        tri->mark     = 0;
        face->ring.LinkTail(tri);

        float     area;
        const Vec3 & p0 = m_vertices[c[0]].pos;
        Vec3      n  = MrUnitNormal(p0, m_vertices[c[1]].pos, m_vertices[c[2]].pos, &area);
        MrQuadric plane;
        MrQuadricFromPlane(&plane, n.x, n.y, n.z, -MrDot(n, p0), area);
        for (unsigned k = 0; k < 3; ++k)
            MrQuadricAdd(&m_vertices[c[k]].q, plane);
    }

    // Texture moments, weighted by the area around each vertex.
    if (m_hasTex) {
        for (u32 i = 0; i < vertexCount; ++i) {
            MrVertex * v = &m_vertices[i];
            float      w = v->q.w;
            v->tex[0]    = w;
            v->tex[1]    = w * v->uv.x;
            v->tex[2]    = w * v->uv.y;
            v->tex[3]    = w * (v->uv.x * v->uv.x + v->uv.y * v->uv.y);
        }
    }

    AddConstraintPlanes(boundaryWeight, seamWeight);

    // Vertices at one position share everything they know, so that they
    // price and move alike.
    for (u32 g = 0; g < m_shared.Count(); ++g) {
        const MrShared & group = m_shared[g];
        MrQuadric        q;
        float            tex[4] = {};
        MemZero(&q, sizeof(q));
        for (u32 i = 0; i < group.count; ++i) {
            const MrVertex & v = m_vertices[group.members[i]];
            MrQuadricAdd(&q, v.q);
            for (unsigned j = 0; j < 4; ++j)
                tex[j] += v.tex[j];
        }
        for (u32 i = 0; i < group.count; ++i) {
            MrVertex * v = &m_vertices[group.members[i]];
            v->q         = q;
            MemCopy(v->tex, tex, sizeof(tex));
        }
    }
}

// Boundaries and seams get planes standing on the edge, across its triangle,
// so that moving a vertex off the edge's line costs in proportion to its weight.
void CMeshReduce::AddConstraintPlanes (float boundaryWeight, float seamWeight) {
    for (u32 e = 0; e < m_edges.Count(); ++e) {
        MrEdge * edge = &m_edges[e];
        if (!(edge->flags & (MR_EDGE_BOUNDARY | MR_EDGE_SEAM)))
            continue;
        float scale = ((edge->flags & MR_EDGE_BOUNDARY) ? boundaryWeight : 0.0f)
                    + ((edge->flags & MR_EDGE_SEAM) ? seamWeight : 0.0f);
        for (MrEdgeUse * eu = edge->euRing.Head(); eu; eu = edge->euRing.Next(eu)) {
            MrVertex * a   = eu->vuPtr[0]->vPtr;
            MrVertex * b   = eu->vuPtr[1]->vPtr;
            float      area;
            Vec3       nt  = MrUnitNormal(Corner(eu->tri, 0)->pos, Corner(eu->tri, 1)->pos, Corner(eu->tri, 2)->pos,
                                          &area);
            Vec3       n;
            MathNormalize3(&n, MrCross(nt, MrSub(b->pos, a->pos)));
            MrQuadric plane;
            MrQuadricFromPlane(&plane, n.x, n.y, n.z, -MrDot(n, a->pos), area);
            for (unsigned i = 0; i < 10; ++i)
                plane.m[i] *= scale;
            MrQuadricAdd(&a->q, plane);
            MrQuadricAdd(&b->q, plane);
        }
    }
}

// Locked vertices never move. A lock holds the vertex's whole shared group:
// the copies at one position move together, so one that may not move holds
// the others.
void CMeshReduce::Lock (u32 lockedCount, const u16 * locked) {
    for (u32 i = 0; i < lockedCount; ++i) {
        ASSERT(locked[i] < m_vertices.Count());
        MrVertex * v = &m_vertices[locked[i]];
        for (u32 j = 0; j < MemberCount(v); ++j)
            Member(v, j)->locked = 1;
    }
}

//============================================================================
// Costs
//============================================================================
float CMeshReduce::TexArea (const MrVertex * a, const MrVertex * b, const MrVertex * c) const {
    if (!m_hasTex)
        return 0.0f;
    const Vec2 & ta = a->uv;
    const Vec2 & tb = b->uv;
    const Vec2 & tc = c->uv;
    float lenSq = (tc.x - ta.x) * (tc.x - ta.x) + (tc.y - ta.y) * (tc.y - ta.y);
    float len   = MathSqrt(lenSq);
    float r     = MathRecipSqrtFast(lenSq);
    Vec2  m     = { (tc.y - ta.y) * r, (ta.x - tc.x) * r };
    return fabsf((m.x * tb.x + m.y * tb.y) - (m.x * ta.x + m.y * ta.y)) * len * 0.5f;
}

// Moving v onto w must not squash a triangle to nothing, turn one over, or
// shrink the texture area around v by more than 40%.
bool CMeshReduce::MoveIsValid (MrVertex * v, MrVertex * w) {
    u32   mark = ++m_mark;
    float areaOld = 0.0f;
    float texOld  = 0.0f;
    float texNew  = 0.0f;
    for (MrVertexUse * vu = v->ring.Head(); vu; vu = v->ring.Next(vu)) {
        MrTriangle * tri = vu->eu->tri;
        if (tri->mark == mark)
            continue;
        tri->mark = mark;
        MrVertex * c[3] = { Corner(tri, 0), Corner(tri, 1), Corner(tri, 2) };
        Vec3 nOld = MrCross(MrSub(c[1]->pos, c[0]->pos), MrSub(c[2]->pos, c[0]->pos));
        areaOld += MathSqrt(MrDot(nOld, nOld));
        texOld += TexArea(c[0], c[1], c[2]);
        for (unsigned k = 0; k < 3; ++k) {
            if (c[k] == v)
                c[k] = w;
        }
        if (c[0] == c[1] || c[1] == c[2] || c[2] == c[0])
            continue;
        Vec3 nNew = MrCross(MrSub(c[1]->pos, c[0]->pos), MrSub(c[2]->pos, c[0]->pos));
        if (MathSqrt(MrDot(nNew, nNew)) < 0.001f && areaOld >= 0.001f)
            return false;
        if (MrDot(nOld, nNew) < 0.001f)
            return false;
        texNew += TexArea(c[0], c[1], c[2]);
    }
    return !(0.6f * texOld > texNew);
}

void CMeshReduce::ComputeCost (MrEdge * edge) {
    MrEdgeUse * eu = edge->euRing.Head();
    MrVertex *  r  = eu->vuPtr[0]->vPtr;
    MrVertex *  s  = eu->vuPtr[1]->vPtr;
    // A triangle with a repeated corner gives an edge from a vertex to
    // itself. Nothing collapses along it, and no companion search finds it,
    // so at a finite cost the loop would take it off the queue for ever.
    if (r == s) {
        edge->cost           = MR_INFINITY;
        edge->collapseVertex = r;
        if (edge->prio.IsLinked())
            m_queue.PriQSetPriority(edge, MrCostKey(edge->cost));
        else
            edge->prio.SetPriority(MrCostKey(edge->cost));
        return;
    }
    MrQuadric   q  = r->q;
    MrQuadricAdd(&q, s->q);
    float m[4];
    for (unsigned j = 0; j < 4; ++j)
        m[j] = r->tex[j] + s->tex[j];

    float geoRS = r->locked ? MR_INFINITY : MrGeoError(q, s->pos) * q.w;
    float geoSR = s->locked ? MR_INFINITY : MrGeoError(q, r->pos) * q.w;
    float texRS = MrTexError(s->uv, m) * m[0];
    float texSR = MrTexError(r->uv, m) * m[0];
    float denom = m[0] + q.w;
    auto  price = [denom](float sum) {
        if (denom > 0.0f)
            return sum / denom;
        return sum > 0.0f ? MR_INFINITY : 0.0f;
    };
    float costRS = price(texRS + geoRS);
    float costSR = price(texSR + geoSR);

    MrVertex * other;
    if (costSR > costRS) {
        edge->cost           = costRS;
        edge->collapseVertex = r;
        other                = s;
    }
    else {
        edge->cost           = costSR;
        edge->collapseVertex = s;
        other                = r;
    }

    if (edge->cost < MR_INFINITY) {
        MrVertex * v     = edge->collapseVertex;
        bool       valid = MoveIsValid(v, other);
        for (u32 i = 0; valid && v->shared && i < v->shared->count; ++i)
            valid = MoveIsValid(&m_vertices[v->shared->members[i]], other);
        if (!valid)
            edge->cost *= 4.0f;
    }
    if (edge->prio.IsLinked())
        m_queue.PriQSetPriority(edge, MrCostKey(edge->cost));
    else
        edge->prio.SetPriority(MrCostKey(edge->cost));
}

//============================================================================
// Collapse
//============================================================================
void CMeshReduce::RemoveTriangle (MrTriangle * tri) {
    for (unsigned k = 0; k < 3; ++k) {
        MrEdgeUse * eu = tri->eu[k];
        for (unsigned j = 0; j < 2; ++j)
            eu->vuPtr[j]->vPtr->ring.Unlink(eu->vuPtr[j]);
        MrEdge * edge = eu->edge;
        edge->euRing.Unlink(eu);
        if (edge->euRing.Empty())
            FreeEdge(edge);
    }
    MrFace * face = tri->face;
    face->ring.Unlink(tri);
    if (face->ring.Empty())
        FreeFace(face);
    tri->face = nullptr;
}

void CMeshReduce::Collapse (MrEdge * edge) {
    MrVertex *  v  = edge->collapseVertex;
    MrEdgeUse * eu = edge->euRing.Head();
    ASSERT(v == eu->vuPtr[0]->vPtr || v == eu->vuPtr[1]->vPtr);
    MrVertex * v0 = v;
    MrVertex * v1 = v == eu->vuPtr[0]->vPtr ? eu->vuPtr[1]->vPtr : eu->vuPtr[0]->vPtr;
    ASSERT(!v0->locked);
    // The last triangle's removal retires the edge, which leaves its ring empty.
    while (MrEdgeUse * head = edge->euRing.Head())
        RemoveTriangle(head->tri);
    Merge(v0, v1);
}

void CMeshReduce::Merge (MrVertex * v, MrVertex * w) {
    if (v == w)
        return;
    // Every corner of v becomes a corner of w first, so that edges and faces
    // are looked up with both ends already moved.
    m_moved.SetCount(0);
    while (MrVertexUse * vu = v->ring.Head()) {
        vu->vPtr = w;
        w->ring.LinkTail(vu);
        m_moved.Add(vu->eu);
    }

    u32 mark = ++m_mark;
    for (u32 i = 0; i < m_moved.Count(); ++i) {
        MrEdgeUse * eu = m_moved[i];
        if (eu->mark == mark)
            continue;
        eu->mark = mark;

        u32      key = MrEdgeKey(eu->vuPtr[0]->vPtr->index, eu->vuPtr[1]->vPtr->index);
        MrEdge * old = eu->edge;
        if (old->key != key) {
            // Give the old record back before asking for a new one, so that
            // the edge records never outnumber the edge uses.
            old->euRing.Unlink(eu);
            if (old->euRing.Empty())
                FreeEdge(old);
            MrEdge * edge = FindOrCreateEdge(eu->vuPtr[0]->vPtr->index, eu->vuPtr[1]->vPtr->index);
            edge->euRing.LinkTail(eu);
            eu->edge = edge;
        }

        MrTriangle * tri = eu->tri;
        if (tri->mark == mark)
            continue;
        tri->mark = mark;
        MrFace * oldFace = tri->face;
        oldFace->ring.Unlink(tri);
        if (oldFace->ring.Empty())
            FreeFace(oldFace);
        MrFace * face = FindOrCreateFace(Corner(tri, 0)->index, Corner(tri, 1)->index, Corner(tri, 2)->index);
        face->ring.LinkTail(tri);
        tri->face = face;
    }

    MrQuadricAdd(&w->q, v->q);
    for (unsigned j = 0; j < 4; ++j)
        w->tex[j] += v->tex[j];

    // Only the edges around w see a changed quadric or neighbourhood.
    mark = ++m_mark;
    for (MrVertexUse * vu = w->ring.Head(); vu; vu = w->ring.Next(vu)) {
        MrEdge * edge = vu->eu->edge;
        if (edge->mark == mark)
            continue;
        edge->mark = mark;
        ComputeCost(edge);
        Queue(edge);
    }
}

//============================================================================
// The loop
//============================================================================
void CMeshReduce::Reduce (bool byCost, float maxCost, u32 maxCollapses) {
    for (u32 e = 0; e < m_edges.Count(); ++e) {
        ComputeCost(&m_edges[e]);
        Queue(&m_edges[e]);
    }

    u32 collapses = 0;
    while (MrEdge * edge = m_queue.Head()) {
        if (byCost ? !(edge->cost < maxCost) : collapses >= maxCollapses)
            break;
        m_queue.PriQDequeue();
        if (edge->cost == MR_INFINITY)
            break;

        // Costs are refreshed only around the vertex that received a merge,
        // but a move's validity also depends on triangles one step further
        // out; an edge priced before they changed could squash or turn over
        // a triangle at a valid move's price. Price it again before acting:
        // dearer now, it waits its turn; otherwise it keeps its queued cost,
        // which a deferral may have raised.
        float queued = edge->cost;
        ComputeCost(edge);
        if (edge->cost > queued) {
            Queue(edge);
            continue;
        }
        edge->cost = queued;

        // The edges between the copies of its two positions collapse
        // together, so that seams stay closed.
        MrVertex * a = edge->euRing.Head()->vuPtr[0]->vPtr;
        MrVertex * b = edge->euRing.Head()->vuPtr[1]->vPtr;
        ASSERT((edge->collapseVertex == edge->euRing.Head()->vuPtr[0]->vPtr) ||
               (edge->collapseVertex == edge->euRing.Head()->vuPtr[1]->vPtr));
        bool fromA = edge->collapseVertex == a;
        u32  mark  = ++m_mark;
        m_companions.SetCount(0);
        float highest = edge->cost;
        for (u32 i = 0; i < MemberCount(a); ++i) {
            MrVertex * ma = Member(a, i);
            for (u32 j = 0; j < MemberCount(b); ++j) {
                MrVertex * mb = Member(b, j);
                if (ma == mb)
                    continue;
                MrEdge * companion = FindEdge(MrEdgeKey(ma->index, mb->index));
                if (!companion || companion->mark == mark)
                    continue;
                companion->mark = mark;
                MrCompanion rec = { companion, companion->key, fromA ? ma : mb };
                m_companions.Add(rec);
                if (companion != edge && companion->cost > highest)
                    highest = companion->cost;
            }
        }
        if (highest > edge->cost) {
            // A dearer copy holds the collapse back until its cost comes up.
            edge->cost = highest;
            edge->prio.SetPriority(MrCostKey(highest));
            Queue(edge);
            continue;
        }

        MrVertex * v0    = edge->collapseVertex;
        MrVertex * other = fromA ? b : a;
        for (u32 i = 0; i < m_companions.Count(); ++i) {
            const MrCompanion & rec = m_companions[i];
            // An earlier collapse of this step may have moved the edge away.
            if (!rec.edge->link.IsLinked() || rec.edge->key != rec.key)
                continue;
            rec.edge->collapseVertex = rec.v0;
            Collapse(rec.edge);
        }
        // Each copy joins the copy of the other position whose texture
        // coordinate is nearest, the other vertex itself on ties.
        if (v0->shared) {
            for (u32 i = 0; i < v0->shared->count; ++i) {
                MrVertex * member = &m_vertices[v0->shared->members[i]];
                MrVertex * target = other;
                float      best   = (member->uv.x - other->uv.x) * (member->uv.x - other->uv.x)
                                  + (member->uv.y - other->uv.y) * (member->uv.y - other->uv.y);
                for (u32 j = 0; j < MemberCount(other); ++j) {
                    MrVertex * candidate = Member(other, j);
                    float      d         = (member->uv.x - candidate->uv.x) * (member->uv.x - candidate->uv.x)
                                         + (member->uv.y - candidate->uv.y) * (member->uv.y - candidate->uv.y);
                    if (d < best) {
                        best   = d;
                        target = candidate;
                    }
                }
                Merge(member, target);
            }
        }
        ++collapses;
    }
}

void CMeshReduce::Write (TArray<u16> * out) const {
    for (u32 t = 0; t < m_triangles.Count(); ++t) {
        const MrTriangle & tri = m_triangles[t];
        if (!tri.face)
            continue;
        for (unsigned k = 0; k < 3; ++k)
            out->Add((u16)Corner(&tri, k)->index);
    }
}

} // namespace

//============================================================================
void MeshReduceRun (GrFvf vertexFormat, u32 vertexCount, const void * vertices, u32 indexCount, const u16 * indices,
                    u32 lockedCount, const u16 * locked, const MeshAdjacency & adjacency, float maxCost,
                    float boundaryWeight, float seamWeight, TArray<u16> * out) {
    CMeshReduce state;
    state.SetUp(vertexFormat, vertexCount, vertices, indexCount, indices, adjacency, boundaryWeight, seamWeight);
    state.Lock(lockedCount, locked);
    state.Reduce(true, maxCost, 0);
    state.Write(out);
}

void MeshReduceCloth (GrFvf vertexFormat, u32 vertexCount, const void * vertices, u32 indexCount,
                      const u16 * indices, u32 lockedCount, const u16 * locked, const MeshAdjacency & adjacency,
                      u32 targetTriangles, float boundaryWeight, float seamWeight, TArray<u16> * out) {
    CMeshReduce state;
    state.SetUp(vertexFormat, vertexCount, vertices, indexCount, indices, adjacency, boundaryWeight, seamWeight);
    state.Lock(lockedCount, locked);
    // Unsigned: a target above the triangle count wraps to no limit.
    u32 maxCollapses = (indexCount / 3 - targetTriangles) / 2;
    state.Reduce(false, 0.0f, maxCollapses);
    state.Write(out);
}
