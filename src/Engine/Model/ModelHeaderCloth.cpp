// ModelHeaderCloth: the expanded cloth records of the header chunk, checked against their own counts and read into cloth records.
#include "Engine/Model/ModelHeaderInt.h"

#include <math.h>
#include <string.h>

#define CLOTH_HEAD_BYTES     46
#define CLOTH_FLAG_NO_REDUCED 0x02
#define CLOTH_FLAG_ALL_GROUPS 0x40
#define CLOTH_TEX_SETS_MAX   8
#define CLOTH_COLLIDER_BYTES 36
#define REST_LENGTH_MIN      0.001f

namespace {

// The arrays of one expanded record, in their order.
struct ClothArrays {
    const u8 * groupTransforms;
    const u8 * transforms;
    const u8 * vertGroups;
    const u8 * vertices;
    const u8 * indices;
    const u8 * colliders;
    const u8 * softLocks;
    const u8 * edges;
    const u8 * rests;
    const u8 * lodEdges;
    const u8 * lodRests;
    const u8 * lodIndices;
    const u8 * weights;
    const u8 * lodVertices;
};

} // namespace

static bool U16sBelow (const u8 * values, u64 count, u32 limit) {
    for (u64 i = 0; i < count; ++i)
        if (ModelChunkU16(values + 2 * i) >= limit)
            return false;
    return true;
}

static bool EdgesValid (const u8 * edges, const u8 * rests, u32 count, u32 vertexLimit) {
    for (u32 e = 0; e < count; ++e) {
        const u32 v0 = ModelChunkU16(edges + 4 * e);
        const u32 v1 = ModelChunkU16(edges + 4 * e + 2);
        if (v0 >= v1 || v1 >= vertexLimit)
            return false;
        if (!(ModelHdrF32(rests + 4 * e) > REST_LENGTH_MIN) || isinf(ModelHdrF32(rests + 4 * e)))
            return false;
    }
    return true;
}

static bool ReadCloth (ModelHdrParse * p, ModelChunkCursor * c, ModelClothRec * cloth) {
    const u8 * h = ModelChunkTake(c, 1, CLOTH_HEAD_BYTES);
    if (!h)
        return false;
    const u32 G = ModelChunkU32(h), T = ModelChunkU32(h + 4);
    const u32 flags = h[12], n = h[19];
    const u32 V = ModelChunkU16(h + 20), I = ModelChunkU32(h + 22), L = ModelChunkU32(h + 26);
    const u32 R = ModelChunkU32(h + 30), F = ModelChunkU16(h + 34);
    const u32 E0 = ModelChunkU16(h + 36), E1 = ModelChunkU16(h + 38), V1 = ModelChunkU16(h + 40);
    const u32 I1      = ModelChunkU32(h + 42);
    const bool reduced = !(flags & CLOTH_FLAG_NO_REDUCED);
    if (n > CLOTH_TEX_SETS_MAX || L > V || (F && F != V - L))
        return false;
    if (reduced ? (V1 < L || V1 > V) : (E1 || V1 || I1))
        return false;
    const u32 P = (flags & CLOTH_FLAG_ALL_GROUPS) ? V : L;
    const u32 D = reduced ? V - V1 : 0;

    ClothArrays a;
    if (!(a.groupTransforms = ModelChunkTake(c, G, 4)) || !(a.transforms = ModelChunkTake(c, T, 4)) ||
        !(a.vertGroups = ModelChunkTake(c, P, 4)) || !(a.vertices = ModelChunkTake(c, V, 12 + 8 * n)) ||
        !(a.indices = ModelChunkTake(c, I, 2)) || !(a.colliders = ModelChunkTake(c, R, CLOTH_COLLIDER_BYTES)) ||
        !(a.softLocks = ModelChunkTake(c, F, 4)) || !(a.edges = ModelChunkTake(c, E0, 4)) ||
        !(a.rests = ModelChunkTake(c, E0, 4)) || !(a.lodEdges = ModelChunkTake(c, E1, 4)) ||
        !(a.lodRests = ModelChunkTake(c, E1, 4)) || !(a.lodIndices = ModelChunkTake(c, I1, 2)) ||
        !(a.weights = ModelChunkTake(c, D, 12)) || !(a.lodVertices = ModelChunkTake(c, D, 6)))
        return false;

    u64 sum = 0;
    for (u32 g = 0; g < G; ++g)
        sum += ModelChunkU32(a.groupTransforms + 4 * g);
    if (sum != T)
        return false;
    for (u32 v = 0; v < P; ++v)
        if (ModelChunkU32(a.vertGroups + 4 * v) >= G)
            return false;
    if (!U16sBelow(a.indices, I, V) || !U16sBelow(a.lodIndices, I1, V1) || !U16sBelow(a.lodVertices, 3ull * D, V1))
        return false;
    if (!EdgesValid(a.edges, a.rests, E0, V) || !EdgesValid(a.lodEdges, a.lodRests, E1, V1))
        return false;

    ModelClothCollider * colliders = (ModelClothCollider *)ModelHdrAlloc(p, (u64)R * sizeof(ModelClothCollider));
    for (u32 r = 0; r < R; ++r) {
        const u8 * b           = a.colliders + CLOTH_COLLIDER_BYTES * r;
        colliders[r].transform = ModelChunkU32(b);
        colliders[r].kind      = ModelChunkU32(b + 4);
        memcpy(&colliders[r].point, b + 8, 12);
        memcpy(&colliders[r].direction, b + 20, 12);
        colliders[r].radius = ModelHdrF32(b + 32);
    }
    cloth->material             = ModelChunkU32(h + 8);
    cloth->flags                = flags;
    cloth->rigidness            = h[17];
    cloth->weight               = ModelHdrF32(h + 13);
    cloth->texCount             = n;
    cloth->vertexCount          = V;
    cloth->vertices             = ModelHdrCopy(p, a.vertices, (u64)V * (12 + 8 * n));
    cloth->indexCount           = I;
    cloth->indices              = (const u16 *)ModelHdrCopy(p, a.indices, 2ull * I);
    cloth->lockCount            = L;
    cloth->vertGroups           = (const u32 *)ModelHdrCopy(p, a.vertGroups, 4ull * P);
    cloth->groupCount           = G;
    cloth->groupTransformCounts = (const u32 *)ModelHdrCopy(p, a.groupTransforms, 4ull * G);
    cloth->valueCount           = T;
    cloth->groupValues          = (const u32 *)ModelHdrCopy(p, a.transforms, 4ull * T);
    cloth->constraintCount      = E0;
    cloth->constraintPairs      = (const u16(*)[2])ModelHdrCopy(p, a.edges, 4ull * E0);
    cloth->restLengths          = (const float *)ModelHdrCopy(p, a.rests, 4ull * E0);
    cloth->lodVertexCount       = V1;
    cloth->lodIndexCount        = I1;
    cloth->lodIndices           = (const u16 *)ModelHdrCopy(p, a.lodIndices, 2ull * I1);
    cloth->lodWeights           = (const float(*)[3])ModelHdrCopy(p, a.weights, 12ull * D);
    cloth->lodVertices          = (const u16(*)[3])ModelHdrCopy(p, a.lodVertices, 6ull * D);
    cloth->colliderCount        = R;
    cloth->colliders            = colliders;
    cloth->softLockCount        = F;
    cloth->softLocks            = (const float *)ModelHdrCopy(p, a.softLocks, 4ull * F);
    return true;
}

bool ModelHdrReadCloths (ModelHdrParse * p) {
    const u8 * head = ModelChunkTake(&p->c, 1, 8);
    if (!head)
        return false;
    const u32  bytes = ModelChunkU32(head);
    const u32  count = ModelChunkU32(head + 4);
    const u8 * body  = count ? ModelChunkTake(&p->c, bytes, 1) : nullptr;
    if (!body)
        return false;
    // The records fill the byte count exactly; the smallest is its head.
    if ((u64)count * CLOTH_HEAD_BYTES > bytes)
        return false;
    ModelChunkCursor c      = { body, bytes, 0 };
    ModelClothRec *  cloths = (ModelClothRec *)ModelHdrAlloc(p, (u64)count * sizeof(ModelClothRec));
    for (u32 i = 0; i < count; ++i)
        if (!ReadCloth(p, &c, &cloths[i]))
            return false;
    if (c.at != bytes)
        return false;
    p->geom->m_clothCount = count;
    p->geom->m_cloths     = cloths;
    p->info->clothCount   = count;
    p->info->clothBytes   = bytes;
    p->info->clothBlock   = ModelHdrCopy(p, body, bytes);
    return true;
}
