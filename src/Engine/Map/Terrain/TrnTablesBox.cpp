// TrnTablesBox: the chunk's box quadtree: sizes, origins, neighbours, sides, triangle bits and the leaves' curve order.
#include "Engine/Map/Terrain/TrnTables.h"

#include "Base/Rtl/Assert.h"

// Quadrants: bit 0 right, bit 1 bottom.
#define QUAD_TOP_LEFT       0
#define QUAD_TOP_RIGHT      1
#define QUAD_BOTTOM_LEFT    2
#define QUAD_BOTTOM_RIGHT   3

static inline unsigned BoxParent (unsigned c) {
    return (c - 1) >> 2;
}

static inline unsigned BoxQuadrant (unsigned c) {
    return (c - 1) & 3;
}

static inline unsigned BoxLevel (unsigned b) {
    unsigned level = 0;
    for (; b; b = BoxParent(b))
        ++level;
    return level;
}

// The box of the given level whose area holds grid point (x, y), x and y below 32.
static unsigned BoxAt (unsigned x, unsigned y, unsigned level) {
    unsigned b = 0;
    for (unsigned k = 1; k <= level; ++k) {
        const unsigned shift = 5 - k;
        b = 4 * b + 1 + (((x >> shift) & 1) | (((y >> shift) & 1) << 1));
    }
    return b;
}

static inline bool QuadrantTouches (unsigned q, unsigned side) {
    switch (side) {
        case TRN_SIDE_LEFT:     return !(q & 1);
        case TRN_SIDE_RIGHT:    return (q & 1) != 0;
        case TRN_SIDE_TOP:      return !(q & 2);
        default:                return (q & 2) != 0;
    }
}

//============================================================================
// Box tables
//============================================================================
// The two triangles of level 2 x (box level) inside each box. A box of
// quadrant 1 or 2, like the chunk, is cut from bottom-left to top-right:
// first the triangle with its right angle at the top-left corner, second at
// the bottom-right. A box of quadrant 0 or 3 is cut the other way: first at
// the bottom-left, second at the top-right.
static void FindBoxTriangles () {
    for (unsigned level = 0; 2 * level < TRN_TABLE_TRI_LEVELS; ++level) {
        const unsigned triLevel = 2 * level;
        const unsigned first = (2u << triLevel) - 2, end = (2u << (triLevel + 1)) - 2;
        for (unsigned t = first; t < end; ++t) {
            const TrnBoxCoord & a = s_vertCoord[s_triVerts[t][0]];
            const TrnBoxCoord & b = s_vertCoord[s_triVerts[t][1]];
            const TrnBoxCoord & c = s_vertCoord[s_triVerts[t][2]];
            const u32 minX = a.x < b.x ? (a.x < c.x ? a.x : c.x) : (b.x < c.x ? b.x : c.x);
            const u32 minY = a.y < b.y ? (a.y < c.y ? a.y : c.y) : (b.y < c.y ? b.y : c.y);
            const unsigned box  = BoxAt(minX, minY, level);
            const u32      size = s_boxSize[box];
            ASSERT(s_boxOrigin[box].x == minX && s_boxOrigin[box].y == minY);
            const bool     right  = a.x != minX;
            const bool     bottom = a.y != minY;
            ASSERT(!right || a.x == minX + size);
            ASSERT(!bottom || a.y == minY + size);
            const unsigned corner = (right ? 1u : 0u) | (bottom ? 2u : 0u);
            const unsigned q      = box ? BoxQuadrant(box) : QUAD_TOP_RIGHT;
            unsigned       slot;
            if (q == QUAD_TOP_RIGHT || q == QUAD_BOTTOM_LEFT) {
                ASSERT(corner == QUAD_TOP_LEFT || corner == QUAD_BOTTOM_RIGHT);
                slot = corner == QUAD_TOP_LEFT ? 0 : 1;
            }
            else {
                ASSERT(corner == QUAD_BOTTOM_LEFT || corner == QUAD_TOP_RIGHT);
                slot = corner == QUAD_BOTTOM_LEFT ? 0 : 1;
            }
            s_boxTris[box][slot] = t;
        }
    }
}

void TrnTablesInit1 () {
    s_boxSize[0]     = 32;
    s_boxOrigin[0]   = { 0, 0 };
    for (unsigned e = 0; e < TRN_SIDES; ++e) {
        s_boxNeighbour[e][0] = 0;
        s_boxAtEdge[e][0]    = 1;
    }
    s_boxEdgeMask[0]  = 0xF;
    s_boxBitOffset[0] = 0;

    for (unsigned c = 1; c < TRN_TABLE_BOXES; ++c) {
        const unsigned p = BoxParent(c);
        const unsigned q = BoxQuadrant(c);
        const u32      s = s_boxSize[p] / 2;
        s_boxSize[c]      = s;
        s_boxOrigin[c].x  = s_boxOrigin[p].x + ((q & 1) ? s : 0);
        s_boxOrigin[c].y  = s_boxOrigin[p].y + ((q & 2) ? s : 0);
        s_boxBitOffset[c] = s_boxBitOffset[p] + q * 4 * s * s;

        // A sibling inside the parent, else the mirrored child of the
        // parent's neighbour (in the next chunk for a parent on that side).
        u32 * left   = &s_boxNeighbour[TRN_SIDE_LEFT][c];
        u32 * right  = &s_boxNeighbour[TRN_SIDE_RIGHT][c];
        u32 * top    = &s_boxNeighbour[TRN_SIDE_TOP][c];
        u32 * bottom = &s_boxNeighbour[TRN_SIDE_BOTTOM][c];
        switch (q) {
            case QUAD_TOP_LEFT:
                *left   = 4 * s_boxNeighbour[TRN_SIDE_LEFT][p] + 2;
                *right  = c + 1;
                *top    = 4 * s_boxNeighbour[TRN_SIDE_TOP][p] + 3;
                *bottom = c + 2;
                break;
            case QUAD_TOP_RIGHT:
                *left   = c - 1;
                *right  = 4 * s_boxNeighbour[TRN_SIDE_RIGHT][p] + 1;
                *top    = 4 * s_boxNeighbour[TRN_SIDE_TOP][p] + 4;
                *bottom = c + 2;
                break;
            case QUAD_BOTTOM_LEFT:
                *left   = 4 * s_boxNeighbour[TRN_SIDE_LEFT][p] + 4;
                *right  = c + 1;
                *top    = c - 2;
                *bottom = 4 * s_boxNeighbour[TRN_SIDE_BOTTOM][p] + 1;
                break;
            default:
                *left   = c - 1;
                *right  = 4 * s_boxNeighbour[TRN_SIDE_RIGHT][p] + 3;
                *top    = c - 2;
                *bottom = 4 * s_boxNeighbour[TRN_SIDE_BOTTOM][p] + 2;
                break;
        }

        u32 mask = 0;
        for (unsigned e = 0; e < TRN_SIDES; ++e) {
            s_boxAtEdge[e][c] = QuadrantTouches(q, e) ? s_boxAtEdge[e][p] : 0;
            mask |= s_boxAtEdge[e][c] << e;
        }
        s_boxEdgeMask[c] = mask;
    }

    FindBoxTriangles();

    // A box's two triangles take its origin; the odd levels between take
    // their parent's.
    for (unsigned t = 0; t < TRN_TABLE_TRIS; ++t)
        s_triBoxOrigin[t] = { 0, 0 };
    for (unsigned b = 0; b < TRN_TABLE_BOXES; ++b) {
        s_triBoxOrigin[s_boxTris[b][0]] = s_boxOrigin[b];
        s_triBoxOrigin[s_boxTris[b][1]] = s_boxOrigin[b];
    }
    for (unsigned t = 2; t < TRN_TABLE_TRIS; ++t) {
        unsigned level = 0;
        while ((2u << (level + 1)) - 2 <= t)
            ++level;
        if (level & 1)
            s_triBoxOrigin[t] = s_triBoxOrigin[(t >> 1) - 1];
    }
}

//============================================================================
// Curve order
//============================================================================
// The 2 x 2 cycle top-left, top-right, bottom-right, bottom-left, and each
// quadrant's place in it.
static const unsigned s_cycle[4]    = { QUAD_TOP_LEFT, QUAD_TOP_RIGHT, QUAD_BOTTOM_RIGHT, QUAD_BOTTOM_LEFT };
static const unsigned s_cyclePos[4] = { 0, 1, 3, 2 };

// The side of quadrant `from` that faces quadrant `to`, two quadrants that
// share a side.
static unsigned SideTowards (unsigned from, unsigned to) {
    if ((from >> 1) == (to >> 1))
        return (to & 1) ? TRN_SIDE_RIGHT : TRN_SIDE_LEFT;
    ASSERT((from & 1) == (to & 1));
    return (to & 2) ? TRN_SIDE_BOTTOM : TRN_SIDE_TOP;
}

static inline unsigned OppositeSide (unsigned side) {
    return side ^ 1;
}

// The quadrant across a side: mirrored in that side's axis.
static inline unsigned MirrorQuadrant (unsigned q, unsigned side) {
    return side <= TRN_SIDE_RIGHT ? q ^ 1 : q ^ 2;
}

void TrnTablesInit2 () {
    s_boxFirstQuadrant[0] = QUAD_TOP_LEFT;
    s_boxNext[1]          = 2;
    s_boxNext[2]          = 4;
    s_boxNext[4]          = 3;
    s_boxNext[3]          = 1;

    unsigned start = 1;
    for (unsigned level = 1; level <= 4; ++level) {
        unsigned box   = start;
        unsigned entry = QUAD_BOTTOM_LEFT;
        do {
            const unsigned next = s_boxNext[box];
            const unsigned q = BoxQuadrant(box), nq = BoxQuadrant(next);
            const unsigned side =
                BoxParent(box) == BoxParent(next) ? SideTowards(q, nq) : OppositeSide(SideTowards(q, nq));

            // Around the cycle from the entry quadrant, in the direction whose
            // last quadrant touches the side towards the next box.
            const unsigned pos       = s_cyclePos[entry];
            const unsigned lastAhead = s_cycle[(pos + 3) & 3];
            const int      step      = QuadrantTouches(lastAhead, side) ? 1 : 3;
            unsigned       order[4];
            for (unsigned i = 0; i < 4; ++i)
                order[i] = s_cycle[(pos + i * step) & 3];
            ASSERT(QuadrantTouches(order[3], side));

            const unsigned nextEntry = MirrorQuadrant(order[3], side);
            s_boxFirstQuadrant[box] = (u8)entry;
            for (unsigned i = 0; i < 3; ++i)
                s_boxNext[4 * box + 1 + order[i]] = 4 * box + 1 + order[i + 1];
            s_boxNext[4 * box + 1 + order[3]] = 4 * next + 1 + nextEntry;

            box   = next;
            entry = nextEntry;
        } while (box != start);
        ASSERT(entry == QUAD_BOTTOM_LEFT);
        start = 4 * start + 1 + s_boxFirstQuadrant[start];
    }
}
