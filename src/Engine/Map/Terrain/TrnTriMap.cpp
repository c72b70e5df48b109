// TrnTriMap: the local triangle bintrees of leaf boxes in a box state's triangle map, their splits and their emission.
#include "Engine/Map/Terrain/TrnStitch.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Math.h"
#include "Engine/Map/Terrain/TrnBox.h"
#include "Engine/Map/Terrain/TrnTables.h"

static inline u32 TriParent (u32 t) {
    return (t >> 1) - 1;
}

static inline void SetBit (TrnTriMap * triMap, u32 t) {
    const u32 bit = triMap->m_bitOffset + t;
    triMap->data[bit >> 3] |= (u8)(1u << (bit & 7));
}

TrnTriMap TrnTriMapOf (TrnChunkBox * state, unsigned b) {
    const u32 s = s_boxSize[b];
    return TrnTriMap{ state->m_triMap, s_boxBitOffset[b], 4 * s * s - 2 };
}

unsigned TrnTriMapSplit (TrnTriMap * triMap, u32 t, u32 * first, u32 * flagged, u32 * created) {
    if (created)
        *created = 0;
    ASSERT_TEXT(!triMap->IsTriSplit(t), "!triMap.IsTriSplit(triIndex)");
    ASSERT(t < triMap->nodeCount / 2 - 1);
    if (!triMap->Exists(t)) {
        // A conforming mesh is at most one level coarser beside a triangle:
        // the nearest existing ancestor is split to make t.
        u32 a = TriParent(t);
        while (a > 1 && !triMap->Exists(a))
            a = TriParent(a);
        ASSERT_TEXT(a > 1, "success");
        SetBit(triMap, 2 * a + 2);
        SetBit(triMap, 2 * a + 3);
        if (created)
            *created = 1;
    }
    SetBit(triMap, 2 * t + 2);
    SetBit(triMap, 2 * t + 3);

    if (!first)
        return 0;
    *first = 2 * t + 2;
    if (!flagged)
        return 2;
    unsigned n = 0;
    for (u32 child = 2 * t + 2; child <= 2 * t + 3; ++child) {
        if (s_triOnBorder[child]) {
            ++n;
            *flagged = child;
        }
    }
    return n;
}

unsigned TrnBoxEmitTriangles (TrnChunkBox * state, unsigned b, u16 * out) {
    const u32       s      = s_boxSize[b];
    const unsigned  shift  = 5 - MathHighBitPos(s);
    const TrnBoxCoord origin = s_boxOrigin[b];
    const TrnTriMap triMap = TrnTriMapOf(state, b);
    const u32       bottom = 2 * s * s - 2;

    // Depth first, root 0 before root 1 and the first child before the
    // second; a box's tree is at most 10 levels deep.
    u32      stack[2 * TRN_TABLE_TRI_LEVELS + 2];
    unsigned depth = 0, written = 0;
    stack[depth++] = 1;
    stack[depth++] = 0;
    while (depth) {
        const u32 t = stack[--depth];
        if (t < bottom && (!triMap.Exists(t) || triMap.Exists(2 * t + 2) || triMap.Exists(2 * t + 3))) {
            // Only existing nodes are pushed, and a split sets both children.
            ASSERT(depth + 2 <= sizeof(stack) / sizeof(stack[0]));
            stack[depth++] = 2 * t + 3;
            stack[depth++] = 2 * t + 2;
            continue;
        }
        for (unsigned i = 0; i < 3; ++i) {
            const TrnBoxCoord & v = s_vertCoord[s_triVerts[t][i]];
            const u32           x = (v.x >> shift) + origin.x, y = (v.y >> shift) + origin.y;
            out[written++]        = (u16)s_vertLookup[y * TRN_TABLE_GRID + x];
        }
    }
    return written;
}
