// TrnTablesTri: the chunk's triangle bintree: neighbours across hypotenuses, border flags, sizes, vertices and orientations.
#include "Engine/Map/Terrain/TrnTables.h"

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Assert.h"

// First triangle of level L: 2^(L+1) - 2; the level ends before the next one's.
static inline unsigned LevelFirst (unsigned level) {
    return (2u << level) - 2;
}

static inline unsigned Parent (unsigned t) {
    return (t >> 1) - 1;
}

//============================================================================
// Neighbours, border flags and sizes
//============================================================================
void TrnTablesInit3 () {
    // Levels 0 and 1: the chunk's two halves and the four triangles about its
    // centre, every one with an edge on the border; the level-1 triangles'
    // base neighbours are the mirrored ones of the next chunk.
    static const u32 s_firstBases[6] = { 1, 0, 4, 5, 2, 3 };
    for (unsigned t = 0; t < 6; ++t) {
        s_triBase[t]     = s_firstBases[t];
        s_triOnBorder[t] = 1;
        s_triSize[t]     = 32;
    }
    for (unsigned level = 2; level < TRN_TABLE_TRI_LEVELS; ++level) {
        const u32  size = 32u >> (level / 2);
        const bool even = !(level & 1);
        for (unsigned t = LevelFirst(level); t < LevelFirst(level + 1); ++t) {
            const unsigned p = Parent(t);
            const unsigned g = Parent(p);
            s_triSize[t]     = size;
            const bool tOdd = t & 1, pOdd = p & 1;
            if (tOdd == pOdd) {
                // Across the parent's base: a child of the grandparent's base
                // neighbour's children, at the same parity.
                s_triBase[t]     = 4 * s_triBase[g] + (tOdd ? 6 : 9);
                s_triOnBorder[t] = s_triOnBorder[p];
            }
            else {
                // The sibling.
                s_triBase[t]     = tOdd ? t + 1 : t - 1;
                s_triOnBorder[t] = even ? s_triOnBorder[p] : 0;
            }
        }
    }
}

//============================================================================
// The canonical bintree
//============================================================================
static inline bool SharesAxis (const TrnBoxCoord & a, const TrnBoxCoord & b) {
    return a.x == b.x || a.y == b.y;
}

static inline bool DiffersInBoth (const TrnBoxCoord & a, const TrnBoxCoord & b) {
    return a.x != b.x && a.y != b.y;
}

// The midpoint of the parent's hypotenuse, found from the coordinates: at
// even levels the parents' hypotenuses run along an axis, at odd levels
// diagonally.
static TrnBoxCoord HypotenuseMidpoint (unsigned level, unsigned a, unsigned b, unsigned c) {
    const TrnBoxCoord & va = s_vertCoord[a];
    const TrnBoxCoord & vb = s_vertCoord[b];
    const TrnBoxCoord & vc = s_vertCoord[c];
    const TrnBoxCoord * end0 = nullptr;
    const TrnBoxCoord * end1 = nullptr;
    if (!(level & 1)) {
        if (SharesAxis(va, vb)) {
            end0 = &va;
            end1 = &vb;
        }
        else if (SharesAxis(va, vc)) {
            end0 = &va;
            end1 = &vc;
        }
        else if (SharesAxis(vb, vc)) {
            end0 = &vb;
            end1 = &vc;
        }
        else {
            FATAL("No hypotenuse found\n");
        }
    }
    else {
        if (DiffersInBoth(va, vb)) {
            end0 = &va;
            end1 = &vb;
        }
        else if (DiffersInBoth(va, vc)) {
            end0 = &va;
            end1 = &vc;
        }
        else {
            ASSERT_TEXT(DiffersInBoth(vb, vc), "vert2.x != vert3.x && vert2.y != vert3.y");
            end0 = &vb;
            end1 = &vc;
        }
    }
    return { (end0->x + end1->x) / 2, (end0->y + end1->y) / 2 };
}

u32 TrnTableBuild (u32 * vertexCount) {
    static const TrnBoxCoord s_firstVerts[5] = { { 0, 32 }, { 0, 0 }, { 32, 0 }, { 32, 32 }, { 16, 16 } };
    static const u16         s_firstTris[6][3] = { { 1, 2, 0 }, { 3, 0, 2 }, { 4, 0, 1 },
                                                   { 4, 1, 2 }, { 4, 2, 3 }, { 4, 3, 0 } };
    static const u8          s_firstOrients[6] = { 0, 1, 4, 5, 6, 7 };
    // The orientations of the first and second child of each orientation.
    static const u8          s_childOrients[8][2] = { { 4, 5 }, { 6, 7 }, { 7, 4 }, { 5, 6 },
                                                      { 0, 2 }, { 3, 0 }, { 1, 3 }, { 2, 1 } };
    for (unsigned v = 0; v < 5; ++v)
        s_vertCoord[v] = s_firstVerts[v];
    for (unsigned t = 0; t < 6; ++t) {
        s_triVerts[t][0] = s_firstTris[t][0];
        s_triVerts[t][1] = s_firstTris[t][1];
        s_triVerts[t][2] = s_firstTris[t][2];
        s_triOrient[t]   = s_firstOrients[t];
    }
    u32 count = 5;

    // The midpoint a triangle creates is shared with its sibling and with the
    // children of its parent's base neighbour, which split the same edge; 0
    // (a corner, never a midpoint) marks "none yet".
    TArray<u32> pending;
    pending.SetCountExact(TRN_TABLE_TRIS);
    for (unsigned level = 2; level < TRN_TABLE_TRI_LEVELS; ++level) {
        const bool     even  = !(level & 1);
        const unsigned first = LevelFirst(level), end = LevelFirst(level + 1);
        for (unsigned t = first; t < end; ++t)
            pending[t] = 0;
        for (unsigned t = first; t < end; ++t) {
            const unsigned p       = Parent(t);
            const unsigned a       = s_triVerts[p][0];
            const unsigned b       = s_triVerts[p][1];
            const unsigned c       = s_triVerts[p][2];
            const bool     isFirst = !(t & 1);
            unsigned       m       = pending[t];
            if (!m) {
                ASSERT(count < TRN_TABLE_VERTS);
                m = count++;
            }
            if (even == isFirst) {
                s_triVerts[t][0] = (u16)m;
                s_triVerts[t][1] = (u16)a;
                s_triVerts[t][2] = (u16)b;
            }
            else {
                s_triVerts[t][0] = (u16)m;
                s_triVerts[t][1] = (u16)c;
                s_triVerts[t][2] = (u16)a;
            }
            if (isFirst) {
                pending[t + 1] = m;
                // A parent whose hypotenuse lies on the chunk's border has its
                // base neighbour in the next chunk.
                if (!(even && s_triOnBorder[p])) {
                    const unsigned base = s_triBase[p];
                    pending[2 * base + 2] = m;
                    pending[2 * base + 3] = m;
                }
            }
            s_vertCoord[m] = HypotenuseMidpoint(level, a, b, c);
            s_triOrient[t] = s_childOrients[s_triOrient[p]][isFirst ? 0 : 1];
        }
    }
    if (vertexCount)
        *vertexCount = count;
    return count;
}
