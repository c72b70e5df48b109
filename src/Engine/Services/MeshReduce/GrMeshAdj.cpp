// GrMeshAdj: triangle neighbours of an index list, by shared indices and by welded positions, for mesh reduction.
#include "Engine/Services/MeshReduce/GrMeshAdj.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Hash.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Math.h"

#include <math.h>
#include <stddef.h>

namespace {

// One welded position: the vertices within epsilon of the first one found there.
struct AdjWeld {
    THashLink link;         // keyed by bucket
    i32       bucket;
    Vec3      pos;
    u32       firstUse;     // head of the vertex list in the use array, or ADJ_NONE
    u32       count;
};

// One vertex of a welded position's list.
struct AdjUse {
    u32 vertex;
    u32 next;
};

// The first triangle seen on a directed edge.
struct AdjEdge {
    THashLink link;
    u32       from;
    u32       to;
    u32       triangle;
};

const u32 ADJ_NONE = 0xFFFFFFFF;

// Tables sized for the mesh up front: the runtime's tables stop doubling
// early, and long slot lists would make every probe a walk.
unsigned AdjSlotCount (u32 items) {
    unsigned slots = 8;
    while (slots < items && slots < 0x10000)
        slots <<= 1;
    return slots;
}

u32 AdjEdgeHash (u32 from, u32 to) {
    return HashDword(from * 0x9E3779B1u ^ to);
}

// Buckets are slabs of the sum of coordinates 10 epsilon thick: two points
// within epsilon differ in that sum by at most sqrt(3) epsilon, so they lie
// in the same or neighbouring slabs. Sums beyond the int range (and NaN)
// clamp, leaving room for the neighbours.
i32 AdjBucket (const Vec3 & p, float epsilon) {
    double k = trunc(((double)p.x + (double)p.y + (double)p.z) / (10.0 * (double)epsilon));
    if (!(k > -2147483000.0))
        return k != k ? 0 : -2147483000;
    if (k > 2147483000.0)
        return 2147483000;
    return (i32)k;
}

class CAdjBuilder {
public:
    CAdjBuilder (u32 vertexCount, u32 indexCount)
        : m_vertexCount(vertexCount), m_welds(offsetof(AdjWeld, link)), m_weldEdges(offsetof(AdjEdge, link)),
          m_indexEdges(offsetof(AdjEdge, link)) {
        // Records hold table links, which may not move: made once, in place.
        m_weldArray      = new AdjWeld[vertexCount];
        m_weldEdgeArray  = new AdjEdge[indexCount];
        m_indexEdgeArray = new AdjEdge[indexCount];
        m_useArray.SetCountExact(vertexCount);
        m_welds.HashSetSlotCount(AdjSlotCount(vertexCount));
        m_weldEdges.HashSetSlotCount(AdjSlotCount(indexCount));
        m_indexEdges.HashSetSlotCount(AdjSlotCount(indexCount));
    }

    ~CAdjBuilder () {
        m_welds.HashClear();
        m_weldEdges.HashClear();
        m_indexEdges.HashClear();
        delete[] m_weldArray;
        delete[] m_weldEdgeArray;
        delete[] m_indexEdgeArray;
    }
    CAdjBuilder (const CAdjBuilder &)             = delete;
    CAdjBuilder & operator= (const CAdjBuilder &) = delete;

    void Weld (u32 vertexSize, u32 vertexCount, const void * vertex, float epsilon);
    bool RecordEdges (u32 indexCount, const u16 * index);
    void FindNeighbours (u32 indexCount, const u16 * index, MeshAdjacency * result);
    void WriteGroups (MeshAdjacency * result);

private:
    const AdjEdge * FindEdge (const THash<AdjEdge> & table, u32 from, u32 to) const {
        return (const AdjEdge *)table.FindIf(AdjEdgeHash(from, to), [from, to](void * node) {
            return ((const AdjEdge *)node)->from == from && ((const AdjEdge *)node)->to == to;
        });
    }
    // True when the edge was recorded before.
    bool AddEdge (THash<AdjEdge> & table, AdjEdge * records, u32 * used, u32 from, u32 to, u32 triangle);

    AdjWeld *        m_weldArray;
    AdjEdge *        m_weldEdgeArray;
    AdjEdge *        m_indexEdgeArray;
    TArray<AdjUse>   m_useArray;
    u32              m_vertexCount;
    TArray<u32>      m_indexMap;        // vertex -> its welded position
    u32              m_weldCount       = 0;
    u32              m_weldEdgeCount   = 0;
    u32              m_indexEdgeCount  = 0;
    THash<AdjWeld>   m_welds;
    THash<AdjEdge>   m_weldEdges;
    THash<AdjEdge>   m_indexEdges;
};

void CAdjBuilder::Weld (u32 vertexSize, u32 vertexCount, const void * vertex, float epsilon) {
    float     epsilonSq  = epsilon * epsilon;
    AdjWeld * currShared = m_weldArray;
    AdjWeld * termShared = currShared + m_vertexCount;
    AdjUse *  currUse    = m_useArray.Data();
    AdjUse *  termUse    = currUse + m_useArray.Count();
    TArray<u32> * indexMap = &m_indexMap;
    indexMap->SetCountExact(vertexCount);

    const u8 * bytes = (const u8 *)vertex;
    for (u32 v = 0; v < vertexCount; ++v) {
        Vec3 p;
        MemCopy(&p, bytes + (size_t)v * vertexSize, sizeof(p));
        i32 bucket = AdjBucket(p, epsilon);

        AdjWeld * found = nullptr;
        for (i32 probe = bucket - 1; probe <= bucket + 1 && !found; ++probe) {
            // Within a bucket the newest welded position is tried first.
            u32 hash = HashDword((u32)probe);
            for (AdjWeld * w = m_welds.SlotHead(m_welds.SlotOf(hash)); w; w = m_welds.SlotNext(w)) {
                if (w->bucket != probe)
                    continue;
                float dx = w->pos.x - p.x;
                float dy = w->pos.y - p.y;
                float dz = w->pos.z - p.z;
                if (dx * dx + dy * dy + dz * dz <= epsilonSq)
                    found = w;
            }
        }
        if (!found) {
            ASSERT(currShared < termShared);
            found           = currShared++;
            found->bucket   = bucket;
            found->pos      = p;
            found->firstUse = ADJ_NONE;
            found->count    = 0;
            m_welds.HashAdd(found, HashDword((u32)bucket));
            ++m_weldCount;
        }

        ASSERT(currUse < termUse);
        AdjUse * use   = currUse++;
        use->vertex    = v;
        use->next      = found->firstUse;
        found->firstUse = (u32)(use - m_useArray.Data());
        ++found->count;
        (*indexMap)[v] = (u32)(found - m_weldArray);
    }
    ASSERT(indexMap->Count() == vertexCount);
    TArray<AdjUse> * useArray = &m_useArray;
    ASSERT(useArray->Count() == vertexCount);
}

bool CAdjBuilder::AddEdge (THash<AdjEdge> & table, AdjEdge * records, u32 * used, u32 from, u32 to,
                           u32 triangle) {
    if (FindEdge(table, from, to))
        return true;
    AdjEdge * edge  = &records[(*used)++];
    edge->from      = from;
    edge->to        = to;
    edge->triangle  = triangle;
    table.HashAdd(edge, AdjEdgeHash(from, to));
    return false;
}

bool CAdjBuilder::RecordEdges (u32 indexCount, const u16 * index) {
    bool shared = false;
    for (u32 t = 0; t < indexCount / 3; ++t) {
        for (u32 k = 0; k < 3; ++k) {
            u32 a = index[3 * t + k];
            u32 b = index[3 * t + (k + 1) % 3];
            if (AddEdge(m_weldEdges, m_weldEdgeArray, &m_weldEdgeCount, m_indexMap[a], m_indexMap[b], t))
                shared = true;
            AddEdge(m_indexEdges, m_indexEdgeArray, &m_indexEdgeCount, a, b, t);
        }
    }
    return shared;
}

void CAdjBuilder::FindNeighbours (u32 indexCount, const u16 * index, MeshAdjacency * result) {
    for (u32 t = 0; t < indexCount / 3; ++t) {
        for (u32 k = 0; k < 3; ++k) {
            u32 a = index[3 * t + k];
            u32 b = index[3 * t + (k + 1) % 3];
            const AdjEdge * byIndex = FindEdge(m_indexEdges, b, a);
            const AdjEdge * byWeld  = FindEdge(m_weldEdges, m_indexMap[b], m_indexMap[a]);
            result->indexAdjacency[3 * t + k]    = byIndex ? (i32)byIndex->triangle : -1;
            result->positionAdjacency[3 * t + k] = byWeld ? (i32)byWeld->triangle : -1;
        }
    }
}

void CAdjBuilder::WriteGroups (MeshAdjacency * result) {
    result->sharedGroups.SetCount(0);
    for (u32 w = 0; w < m_weldCount; ++w) {
        const AdjWeld & weld = m_weldArray[w];
        if (weld.count < 2)
            continue;
        result->sharedGroups.Add((u16)weld.count);
        // Each vertex went to the front of its list, so the list runs from
        // the highest index down.
        for (u32 use = weld.firstUse; use != ADJ_NONE; use = m_useArray[use].next)
            result->sharedGroups.Add((u16)m_useArray[use].vertex);
    }
}

} // namespace

//============================================================================
MeshAdjResult MeshReduceBuildAdjacency (u32 vertexSize, u32 vertexCount, const void * vertex, u32 indexCount,
                                        const u16 * index, float epsilon, MeshAdjacency * result) {
    ASSERT_TEXT(vertexSize >= sizeof(Vec3), "vertexSize >= sizeof(Coord3f)");
    ASSERT(indexCount % 3 == 0);
    ASSERT(vertexCount && vertex);
    ASSERT(indexCount && index);
    ASSERT(result);
    // An index past the vertices would read outside the caller's data; the
    // indices come from model files, so the mesh is refused, not asserted on.
    // Empty arrays make a reduction that ignored the refusal stop on its own
    // checks rather than read them.
    for (u32 i = 0; i < indexCount; ++i) {
        if (index[i] >= vertexCount) {
            LogPrint(LOG_ERROR, "MeshAdjacency: index %u names vertex %u of %u; mesh refused", i, index[i],
                     vertexCount);
            result->indexAdjacency.SetCount(0);
            result->positionAdjacency.SetCount(0);
            result->sharedGroups.SetCount(0);
            return MESH_ADJ_REFUSED;
        }
    }

    result->indexAdjacency.SetCount(indexCount);
    result->positionAdjacency.SetCount(indexCount);

    CAdjBuilder builder(vertexCount, indexCount);
    builder.Weld(vertexSize, vertexCount, vertex, epsilon);
    bool shared = builder.RecordEdges(indexCount, index);
    builder.FindNeighbours(indexCount, index, result);
    builder.WriteGroups(result);
    return shared ? MESH_ADJ_SHARED_EDGE : MESH_ADJ_MANIFOLD;
}
