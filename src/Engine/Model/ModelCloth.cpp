// ModelCloth: the expansion of stored cloth records: constraint edges with rest lengths, the reduced level of detail with its transitions, and the check that every edge of a level hangs from a locked vertex.
#include "Engine/Model/ModelBloatInt.h"

#include "Base/Rtl/Log.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Services/MeshReduce/GrMeshAdj.h"
#include "Engine/Services/MeshReduce/GrMeshReduce.h"

#include <math.h>

// A rest length at or below this makes the solver divide by nearly nothing.
#define CLOTH_MIN_REST_LENGTH 0.001f
#define CLOTH_ADJ_TOLERANCE   0.1f
#define CLOTH_MAX_TEX_SETS    8
#define CLOTH_U16_MAX         0xFFFFu

static bool ClothRefused (u32 cloth, const char * why) {
    LogPrint(LOG_ERROR, "Model: cloth %u refused (%s)", cloth, why);
    return false;
}

//============================================================================
// Unique edges in the order of their first insertion
//============================================================================
struct EdgeSet {
    TArray<u32> slots;   // open addressing: the packed pair, or EDGE_EMPTY
    TArray<u32> order;   // the packed pairs as first inserted
};

#define EDGE_EMPTY 0xFFFFFFFFu

static u32 EdgeKey (u32 a, u32 b) {
    return a < b ? (a << 16) | b : (b << 16) | a;
}

static void EdgeSetInit (EdgeSet * set, u32 expected) {
    unsigned capacity = 16;
    while (capacity < 2 * (u64)expected + 1)
        capacity *= 2;
    set->slots.SetCount(capacity);
    for (u32 & s : set->slots)
        s = EDGE_EMPTY;
    set->order.Clear();
}

static void EdgeSetInsert (EdgeSet * set, u32 a, u32 b) {
    const u32 key  = EdgeKey(a, b);
    const u32 mask = set->slots.Count() - 1;
    for (u32 i = (key * 2654435761u) & mask;; i = (i + 1) & mask) {
        if (set->slots[i] == key)
            return;
        if (set->slots[i] == EDGE_EMPTY) {
            set->slots[i] = key;
            set->order.Add(key);
            return;
        }
    }
}

//============================================================================
// Validation
//============================================================================
bool MdlClothValidate (u32 vertexCount, u32 indexCount, const u16 * indices, u32 lockCount) {
    if (!indexCount || !indices || indexCount % 3 || !lockCount)
        return false;
    if (lockCount > vertexCount)
        return false;
    TArray<u8> used;
    used.SetCount(vertexCount);
    MemZero(used.Data(), vertexCount);
    for (u32 i = 0; i < indexCount; ++i)
        if (indices[i] < vertexCount)
            used[indices[i]] = 1;
    for (u32 v = 0; v < lockCount; ++v)
        if (!used[v])
            return false;

    EdgeSet edges;
    EdgeSetInit(&edges, indexCount);
    for (u32 i = 0; i < indexCount; i += 3) {
        EdgeSetInsert(&edges, indices[i], indices[i + 1]);
        EdgeSetInsert(&edges, indices[i + 1], indices[i + 2]);
        EdgeSetInsert(&edges, indices[i + 2], indices[i]);
    }
    const u32 edgeCount = edges.order.Count();
    // Every vertex's edges, as one array of edge numbers cut by first[].
    TArray<u32> first;
    first.SetCount(vertexCount + 1);
    MemZero(first.Data(), first.Bytes());
    for (u32 key : edges.order) {
        const u32 a = key >> 16, b = key & 0xFFFF;
        if (a >= vertexCount || b >= vertexCount)
            return false;
        ++first[a + 1];
        ++first[b + 1];
    }
    for (u32 v = 0; v < vertexCount; ++v)
        first[v + 1] += first[v];
    TArray<u32> fill;
    fill.SetCount(vertexCount);
    MemCopy(fill.Data(), first.Data(), fill.Bytes());
    TArray<u32> vertexEdges;
    vertexEdges.SetCount(2 * edgeCount);
    for (u32 e = 0; e < edgeCount; ++e) {
        const u32 key           = edges.order[e];
        vertexEdges[fill[key >> 16]++]   = e;
        vertexEdges[fill[key & 0xFFFF]++] = e;
    }

    TArray<u8> entered;
    entered.SetCount(vertexCount);
    MemZero(entered.Data(), vertexCount);
    TArray<u8> reached;
    reached.SetCount(edgeCount);
    MemZero(reached.Data(), edgeCount);
    TArray<u32> stack;
    for (u32 lock = 0; lock < lockCount; ++lock) {
        if (entered[lock])
            continue;
        entered[lock] = 1;
        stack.Add(lock);
        while (stack.Count()) {
            const u32 v = *stack.Top();
            stack.SetCount(stack.Count() - 1);
            for (u32 k = first[v]; k < first[v + 1]; ++k) {
                const u32 e = vertexEdges[k];
                if (reached[e])
                    continue;
                reached[e]    = 1;
                const u32 key = edges.order[e];
                const u32 other = (key >> 16) == v ? key & 0xFFFF : key >> 16;
                if (!entered[other]) {
                    entered[other] = 1;
                    stack.Add(other);
                }
            }
        }
    }
    for (u32 e = 0; e < edgeCount; ++e)
        if (!reached[e]) {
            LogPrint(LOG_ERROR, "Cloth edge (%u, %u) is not connected to a locked vertex.", edges.order[e] >> 16,
                     edges.order[e] & 0xFFFF);
            return false;
        }
    return true;
}

//============================================================================
// Expansion of one record
//============================================================================
struct ClothIn {
    u32        groupCount, transformCount, material;
    u8         flags;
    u8         param[4];
    u8         param2, bend, texSets;
    u32        vertexCount, indexCount, lockCount, boneCount, softCount;
    u32        groupEntries;   // P
    u32        vertexSize;
    const u8 * groups;         // G + T words
    const u8 * vertGroups;     // P words
    const u8 * vertices;
    const u8 * indices;
    const u8 * bones;
    const u8 * softs;
};

struct ClothLevel {
    TArray<u16>   edges;     // pairs
    TArray<float> lengths;
};

static const float * VertexPos (const TArray<u8> & vertices, u32 vertexSize, u32 v) {
    return (const float *)(vertices.Data() + (size_t)v * vertexSize);
}

static bool ReadClothHead (u32 cloth, MdlCursor * c, ClothIn * in) {
    const u8 * h = MdlCursorTake(c, MDL_CLOTH_STORED_HEAD);
    if (!h)
        return ClothRefused(cloth, "head past the section");
    in->groupCount     = MdlGet32(h);
    in->transformCount = MdlGet32(h + 4);
    in->material       = MdlGet32(h + 8);
    in->flags          = h[12];
    MemCopy(in->param, h + 13, 4);
    in->param2      = h[17];
    in->bend        = h[18];
    in->texSets     = h[19];
    in->vertexCount = MdlGet16(h + 20);
    in->indexCount  = MdlGet32(h + 22);
    in->lockCount   = MdlGet16(h + 26);
    in->boneCount   = h[28];
    in->softCount   = MdlGet16(h + 29);
    if (in->texSets > CLOTH_MAX_TEX_SETS)
        return ClothRefused(cloth, "texture coordinate sets");
    if (in->lockCount > in->vertexCount)
        return ClothRefused(cloth, "more locked vertices than vertices");
    if (in->indexCount % 3)
        return ClothRefused(cloth, "index count");
    in->vertexSize   = 12 + 8 * in->texSets;
    in->groupEntries = (in->flags & MDL_CLOTH_GROUP_ALL) ? in->vertexCount : in->lockCount;
    if (!(in->groups = MdlCursorTake(c, 4 * ((u64)in->groupCount + in->transformCount)))
        || !(in->vertGroups = MdlCursorTake(c, 4 * (u64)in->groupEntries))
        || !(in->vertices = MdlCursorTake(c, (u64)in->vertexCount * in->vertexSize))
        || !(in->indices = MdlCursorTake(c, 2 * (u64)in->indexCount))
        || !(in->bones = MdlCursorTake(c, 36 * (u64)in->boneCount))
        || !(in->softs = MdlCursorTake(c, 3 * (u64)in->softCount)))
        return ClothRefused(cloth, "record past the section");
    for (u32 i = 0; i < in->indexCount; ++i)
        if (MdlGet16(in->indices + 2 * i) >= in->vertexCount)
            return ClothRefused(cloth, "index past the vertices");
    if (!MdlPositionsSound(in->vertices, in->vertexCount, in->vertexSize))
        return ClothRefused(cloth, "position out of range");
    // A triangle on fewer than three vertices has an edge of no length,
    // which neither the solver nor the reduction can take.
    for (u32 t = 0; t < in->indexCount; t += 3) {
        const u16 a = MdlGet16(in->indices + 2 * t), b = MdlGet16(in->indices + 2 * t + 2);
        const u16 c = MdlGet16(in->indices + 2 * t + 4);
        if (a == b || b == c || a == c)
            return ClothRefused(cloth, "triangle on fewer than three vertices");
    }
    // The group totals must name transforms the record has, or readers
    // of the expanded record walk past its transform array.
    u64 transforms = 0;
    for (u32 g = 0; g < in->groupCount; ++g)
        transforms += MdlGet32(in->groups + 4 * g);
    if (transforms > in->transformCount)
        return ClothRefused(cloth, "group transforms");
    for (u32 i = 0; i < in->groupEntries; ++i)
        if (MdlGet32(in->vertGroups + 4 * i) >= in->groupCount)
            return ClothRefused(cloth, "vertex group");
    return true;
}

// The edges of one level in the order the solver relaxes them; false for a
// shared edge that is not on its neighbour or a rest length too short.
static bool BuildEdges (u32 cloth, const ClothIn & in, const TArray<u8> & vertices, u32 vertexCount, const u16 * idx,
                        u32 indexCount, ClothLevel * level) {
    MeshAdjacency adj;
    if (indexCount && MeshReduceBuildAdjacency(in.vertexSize, vertexCount, vertices.Data(), indexCount, idx,
                                               CLOTH_ADJ_TOLERANCE, &adj) == MESH_ADJ_REFUSED)
        return ClothRefused(cloth, "adjacency");
    EdgeSet set;
    EdgeSetInit(&set, indexCount * (in.bend ? 2 : 1));
    for (u32 t = 0; t < indexCount; t += 3) {
        EdgeSetInsert(&set, idx[t], idx[t + 1]);
        EdgeSetInsert(&set, idx[t + 1], idx[t + 2]);
        EdgeSetInsert(&set, idx[t + 2], idx[t]);
        if (!in.bend)
            continue;
        for (u32 k = 0; k < 3; ++k) {
            const i32 n = adj.positionAdjacency.Count() > t + k ? adj.positionAdjacency[t + k] : -1;
            if (n < 0)
                continue;
            if ((u64)n * 3 + 2 >= indexCount)
                return ClothRefused(cloth, "neighbour triangle");
            const u16   a = idx[t + k], b = idx[t + (k + 1) % 3];
            const u16 * m = idx + 3 * n;
            int         onEdge = 0, other = -1;
            for (int j = 0; j < 3; ++j) {
                if (m[j] == a || m[j] == b)
                    ++onEdge;
                else
                    other = m[j];
            }
            if (onEdge < 2 || other < 0)
                return ClothRefused(cloth, "shared edge not on its neighbour");
            const u16 own = idx[t + (k + 2) % 3];
            if (own != other)
                EdgeSetInsert(&set, own, (u32)other);
        }
    }
    for (u32 key : set.order) {
        const u32 a = key >> 16, b = key & 0xFFFF;
        if (a < in.lockCount && b < in.lockCount)
            continue;
        const float * pa = VertexPos(vertices, in.vertexSize, a);
        const float * pb = VertexPos(vertices, in.vertexSize, b);
        const float   dx = pb[0] - pa[0], dy = pb[1] - pa[1], dz = pb[2] - pa[2];
        const float   length = sqrtf(dx * dx + dy * dy + dz * dz);
        if (!(length > CLOTH_MIN_REST_LENGTH))
            return ClothRefused(cloth, "rest length");
        level->edges.Add((u16)a);
        level->edges.Add((u16)b);
        level->lengths.Add(length);
    }
    if (level->lengths.Count() > CLOTH_U16_MAX)
        return ClothRefused(cloth, "edge count");
    return true;
}

static float TriangleArea (const float * p, const float * q, const float * r) {
    const float ux = q[0] - p[0], uy = q[1] - p[1], uz = q[2] - p[2];
    const float vx = r[0] - p[0], vy = r[1] - p[1], vz = r[2] - p[2];
    const float cx = uy * vz - uz * vy, cy = uz * vx - ux * vz, cz = ux * vy - uy * vx;
    return 0.5f * sqrtf(cx * cx + cy * cy + cz * cz);
}

// The reduced triangle that best reproduces vertex v, with its weights.
static void FindTransition (const TArray<u8> & vertices, u32 vertexSize, const TArray<u16> & reduced, u32 v,
                            float weights[3], u16 corners[3]) {
    weights[0] = weights[1] = weights[2] = 0;
    corners[0] = corners[1] = corners[2] = 0;
    const float * p    = VertexPos(vertices, vertexSize, v);
    float         best = 0;
    bool          have = false;
    for (u32 t = 0; t + 2 < reduced.Count(); t += 3) {
        const float * a  = VertexPos(vertices, vertexSize, reduced[t]);
        const float * b  = VertexPos(vertices, vertexSize, reduced[t + 1]);
        const float * c  = VertexPos(vertices, vertexSize, reduced[t + 2]);
        const float   wa = TriangleArea(p, b, c), wb = TriangleArea(p, c, a), wc = TriangleArea(p, a, b);
        const float   s  = wa + wb + wc;
        // A triangle without area (and P on it) can only stand in by a corner.
        const float w[3] = { s > 0 ? wa / s : 1.0f, s > 0 ? wb / s : 0.0f, s > 0 ? wc / s : 0.0f };
        float       error = 0;
        for (int k = 0; k < 3; ++k) {
            const float d = w[0] * a[k] + w[1] * b[k] + w[2] * c[k] - p[k];
            error += d * d;
        }
        if (have && !(error < best))
            continue;
        have = true;
        best = error;
        for (int k = 0; k < 3; ++k) {
            weights[k] = w[k];
            corners[k] = reduced[t + k];
        }
    }
}

static bool ExpandOne (u32 cloth, MdlCursor * c, TArray<u8> * out) {
    ClothIn in;
    if (!ReadClothHead(cloth, c, &in))
        return false;
    const u32 V = in.vertexCount, L = in.lockCount, I = in.indexCount;
    u8        flags = in.flags;
    if (L == V)
        flags |= MDL_CLOTH_NO_REDUCED;

    TArray<u8> vertices;
    vertices.SetCount(V * in.vertexSize);
    MdlCopy(vertices.Data(), in.vertices, vertices.Bytes());
    TArray<u16> full;
    full.SetCount(I);
    MdlCopy(full.Data(), in.indices, full.Bytes());
    TArray<u32> vertGroups;
    vertGroups.SetCount(in.groupEntries);
    MdlCopy(vertGroups.Data(), in.vertGroups, vertGroups.Bytes());
    TArray<u32> renumber;   // old vertex to new
    renumber.SetCount(V);
    for (u32 v = 0; v < V; ++v)
        renumber[v] = v;

    TArray<u16>   reduced;
    TArray<float> weights;
    TArray<u16>   corners;
    u32           reducedVerts = 0;
    if (!(flags & MDL_CLOTH_NO_REDUCED)) {
        if (!I)
            return ClothRefused(cloth, "free vertex on no triangle");
        MeshAdjacency adj;
        if (MeshReduceBuildAdjacency(in.vertexSize, V, vertices.Data(), I, full.Data(), CLOTH_ADJ_TOLERANCE, &adj)
            == MESH_ADJ_REFUSED)
            return ClothRefused(cloth, "adjacency");
        TArray<u16> locked;
        locked.SetCount(L);
        for (u32 v = 0; v < L; ++v)
            locked[v] = (u16)v;
        MeshReduceCloth(GR_FVF_POSITION | GR_FVF_TEXCOORDS(in.texSets), V, vertices.Data(), I, full.Data(), L,
                        locked.Data(), adj, I / 6, 100.0f, 100.0f, &reduced);
        for (u16 i : reduced)
            if (i >= V)
                return ClothRefused(cloth, "reduced index");

        // Locked vertices first, then those the reduced level uses, then the rest.
        for (u32 v = L; v < V; ++v)
            renumber[v] = EDGE_EMPTY;
        u32 next = L;
        for (u16 i : reduced)
            if (renumber[i] == EDGE_EMPTY)
                renumber[i] = next++;
        for (u16 i : full)
            if (renumber[i] == EDGE_EMPTY)
                renumber[i] = next++;
        if (next != V)
            return ClothRefused(cloth, "free vertex on no triangle");
        TArray<u8> moved;
        moved.SetCount(vertices.Count());
        for (u32 v = 0; v < V; ++v)
            MemCopy(moved.Data() + (size_t)renumber[v] * in.vertexSize, vertices.Data() + (size_t)v * in.vertexSize,
                    in.vertexSize);
        vertices = static_cast<TArray<u8> &&>(moved);
        for (u16 & i : full)
            i = (u16)renumber[i];
        for (u16 & i : reduced) {
            i            = (u16)renumber[i];
            reducedVerts = i + 1u > reducedVerts ? i + 1u : reducedVerts;
        }
        if (in.groupEntries == V) {
            TArray<u32> groups;
            groups.SetCount(V);
            for (u32 v = 0; v < V; ++v)
                groups[renumber[v]] = vertGroups[v];
            vertGroups = static_cast<TArray<u32> &&>(groups);
        }
        for (u32 v = reducedVerts; v < V; ++v) {
            float w[3];
            u16   k[3];
            FindTransition(vertices, in.vertexSize, reduced, v, w, k);
            for (int j = 0; j < 3; ++j) {
                weights.Add(w[j]);
                corners.Add(k[j]);
            }
        }
    }

    // A soft lock names a free vertex: a locked one would land before the array.
    TArray<float> softs;
    if (in.softCount) {
        softs.SetCount(V - L);
        for (float & f : softs)
            f = 0;
        for (u32 s = 0; s < in.softCount; ++s) {
            const u8 * e = in.softs + 3 * s;
            const u32  v = MdlGet16(e);
            if (v < L || v >= V)
                return ClothRefused(cloth, "soft lock on a locked or absent vertex");
            softs[renumber[v] - L] = e[2] / 255.0f;
        }
    }

    ClothLevel level0, level1;
    if (!BuildEdges(cloth, in, vertices, V, full.Data(), I, &level0))
        return false;
    bool keepReduced = !(flags & MDL_CLOTH_NO_REDUCED);
    if (keepReduced) {
        // An unsound reduced level only costs the cloth its cheaper level.
        keepReduced = BuildEdges(cloth, in, vertices, reducedVerts, reduced.Data(), reduced.Count(), &level1)
                      && MdlClothValidate(reducedVerts, reduced.Count(), reduced.Data(), L);
        if (!keepReduced) {
            flags |= MDL_CLOTH_NO_REDUCED;
            reduced.Clear();
            level1.edges.Clear();
            level1.lengths.Clear();
            weights.Clear();
            corners.Clear();
            reducedVerts = 0;
        }
    }

    u8 * h = out->GrowBy(MDL_CLOTH_EXPANDED_HEAD);
    MdlPut32(h, in.groupCount);
    MdlPut32(h + 4, in.transformCount);
    MdlPut32(h + 8, in.material);
    h[12] = flags;
    MemCopy(h + 13, in.param, 4);
    h[17] = in.param2;
    h[18] = in.bend;
    h[19] = in.texSets;
    MdlPut16(h + 20, (u16)V);
    MdlPut32(h + 22, I);
    MdlPut32(h + 26, L);
    MdlPut32(h + 30, in.boneCount);
    MdlPut16(h + 34, (u16)softs.Count());
    MdlPut16(h + 36, (u16)level0.lengths.Count());
    MdlPut16(h + 38, (u16)level1.lengths.Count());
    MdlPut16(h + 40, (u16)reducedVerts);
    MdlPut32(h + 42, reduced.Count());
    MdlAppend(out, in.groups, 4 * ((u64)in.groupCount + in.transformCount));
    MdlAppend(out, vertGroups.Data(), vertGroups.Bytes());
    MdlAppend(out, vertices.Data(), vertices.Bytes());
    MdlAppend(out, full.Data(), full.Bytes());
    MdlAppend(out, in.bones, 36 * (u64)in.boneCount);
    MdlAppend(out, softs.Data(), softs.Bytes());
    MdlAppend(out, level0.edges.Data(), level0.edges.Bytes());
    MdlAppend(out, level0.lengths.Data(), level0.lengths.Bytes());
    MdlAppend(out, level1.edges.Data(), level1.edges.Bytes());
    MdlAppend(out, level1.lengths.Data(), level1.lengths.Bytes());
    MdlAppend(out, reduced.Data(), reduced.Bytes());
    MdlAppend(out, weights.Data(), weights.Bytes());
    MdlAppend(out, corners.Data(), corners.Bytes());
    return true;
}

bool MdlClothExpand (u32 clothCount, const void * stored, unsigned storedBytes, TArray<u8> * out) {
    MdlCursor c = MdlCursorMake(stored, storedBytes);
    for (u32 i = 0; i < clothCount; ++i)
        if (!ExpandOne(i, &c, out))
            return false;
    // Records that do not fill their section were not written as counted.
    if (c.p != c.end)
        return ClothRefused(clothCount, "bytes after the last record");
    return true;
}
