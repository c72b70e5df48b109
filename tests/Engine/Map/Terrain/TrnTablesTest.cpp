// TrnTablesTest: the chunk subdivision tables and the terrain's start-up tables, as filled before main.
#include "Engine/Map/Terrain/TrnTables.h"
#include "TestUtil.h"

#include <gtest/gtest.h>
#include <set>
#include <vector>

namespace {

unsigned TriLevel (unsigned t) {
    unsigned level = 0;
    while ((2u << (level + 1)) - 2 <= t)
        ++level;
    return level;
}

unsigned BoxLevel (unsigned b) {
    unsigned level = 0;
    for (; b; b = (b - 1) >> 2)
        ++level;
    return level;
}

TrnBoxCoord Vert (unsigned t, unsigned i) {
    return s_vertCoord[s_triVerts[t][i]];
}

bool OnBorderEdge (const TrnBoxCoord & a, const TrnBoxCoord & b) {
    return (a.x == 0 && b.x == 0) || (a.x == 32 && b.x == 32) || (a.y == 0 && b.y == 0) || (a.y == 32 && b.y == 32);
}

// The orientation read from a triangle's coordinates.
unsigned OrientOf (unsigned t) {
    const TrnBoxCoord a = Vert(t, 0), b = Vert(t, 1), c = Vert(t, 2);
    const int bx = (int)b.x - (int)a.x, by = (int)b.y - (int)a.y;
    const int cx = (int)c.x - (int)a.x, cy = (int)c.y - (int)a.y;
    if (bx == 0 || by == 0) {
        // Legs along the axes: the right angle's corner of the bounding box.
        const int dx = bx + cx, dy = by + cy;
        if (dx > 0 && dy > 0)
            return 0;
        if (dx < 0 && dy < 0)
            return 1;
        if (dx > 0 && dy < 0)
            return 2;
        return 3;
    }
    // Diagonal legs: where the hypotenuse lies as seen from the right angle.
    const int hx = (int)(b.x + c.x) - 2 * (int)a.x, hy = (int)(b.y + c.y) - 2 * (int)a.y;
    if (hx < 0)
        return 4;
    if (hy < 0)
        return 5;
    if (hx > 0)
        return 6;
    return 7;
}

} // namespace

//============================================================================
// Start-up tables
//============================================================================
TEST(TrnTables, StartupTables) {
    EXPECT_EQ(0.00048828125f, s_texCoord[0]);
    EXPECT_EQ(0.5f, s_texCoord[16]);
    EXPECT_EQ(0.99951171875f, s_texCoord[32]);
    for (unsigned k = 1; k < TRN_TABLE_GRID; ++k)
        EXPECT_LT(s_texCoord[k - 1], s_texCoord[k]);

    struct { unsigned i; u32 value; } divisions[] = {
        { 0, 0 }, { 1, 0x70000 }, { 2, 0x38000 }, { 7, 0x10000 }, { 100, 4587 }, { 255, 1799 },
    };
    for (auto & d : divisions)
        EXPECT_EQ(d.value, g_trnDivTable[d.i]) << d.i;

    for (unsigned i = 0; i < TRN_INDEX_TABLE_COUNT; ++i)
        ASSERT_EQ(i, g_trnIndexTable[i]);
    EXPECT_EQ(4u, g_trnQuadPool.count);
    for (u64 entry : g_trnQuadPool.entries)
        EXPECT_EQ(0u, entry);

    // a = min(0x30000 / i, 0xFFFF): clamped up to i = 3, 447 at i = 439.
    struct { unsigned i; u16 a, b, c; } packed[] = {
        { 0, 1, 0x8000, 0 }, { 1, 0xFFFF, 0, 1 }, { 3, 0xFFFF, 0, 3 }, { 4, 0xC000, 0, 4 },
        { 96, 2048, 16, 96 }, { 439, 447, 73, 439 },
    };
    for (auto & p : packed) {
        for (unsigned lane = 0; lane < 4; ++lane) {
            EXPECT_EQ(p.a, g_trnPackedA[p.i][lane]) << p.i;
            EXPECT_EQ(p.b, g_trnPackedB[p.i][lane]) << p.i;
            EXPECT_EQ(p.c, g_trnPackedC[p.i][lane]) << p.i;
        }
    }
}

//============================================================================
// Vertices
//============================================================================
TEST(TrnTables, VertexIdsAreABijectionOfTheGrid) {
    // Building again from the same neighbour tables gives the same count and ids.
    std::vector<TrnBoxCoord> before(s_vertCoord, s_vertCoord + TRN_TABLE_VERTS);
    u32 count = 0;
    EXPECT_EQ(1089u, TrnTableBuild(&count));
    EXPECT_EQ(1089u, count);
    for (unsigned v = 0; v < TRN_TABLE_VERTS; ++v)
        ASSERT_TRUE(before[v].x == s_vertCoord[v].x && before[v].y == s_vertCoord[v].y) << v;

    std::set<u32> ids;
    for (unsigned y = 0; y < TRN_TABLE_GRID; ++y) {
        for (unsigned x = 0; x < TRN_TABLE_GRID; ++x) {
            const u32 v = s_vertLookup[y * TRN_TABLE_GRID + x];
            ASSERT_LT(v, 1089u);
            EXPECT_EQ(x, s_vertCoord[v].x);
            EXPECT_EQ(y, s_vertCoord[v].y);
            ids.insert(v);
        }
    }
    EXPECT_EQ(1089u, ids.size());

    const TrnBoxCoord first[9] = { { 0, 32 }, { 0, 0 }, { 32, 0 }, { 32, 32 }, { 16, 16 },
                                   { 0, 16 }, { 16, 0 }, { 32, 16 }, { 16, 32 } };
    for (unsigned v = 0; v < 9; ++v) {
        EXPECT_EQ(first[v].x, s_vertCoord[v].x) << v;
        EXPECT_EQ(first[v].y, s_vertCoord[v].y) << v;
    }
}

//============================================================================
// Triangles
//============================================================================
TEST(TrnTables, KnownTriangles) {
    const TrnBoxCoord t6[3] = { { 0, 16 }, { 16, 16 }, { 0, 32 } };
    const TrnBoxCoord t7[3] = { { 0, 16 }, { 0, 0 }, { 16, 16 } };
    for (unsigned i = 0; i < 3; ++i) {
        EXPECT_EQ(t6[i].x, Vert(6, i).x) << i;
        EXPECT_EQ(t6[i].y, Vert(6, i).y) << i;
        EXPECT_EQ(t7[i].x, Vert(7, i).x) << i;
        EXPECT_EQ(t7[i].y, Vert(7, i).y) << i;
    }
    EXPECT_EQ(13u, s_triBase[6]);
    EXPECT_EQ(8u, s_triBase[7]);
    EXPECT_EQ(1, s_triOnBorder[14]);
    EXPECT_EQ(0, s_triOnBorder[15]);
    const u32 firstBases[6] = { 1, 0, 4, 5, 2, 3 };
    const u8  firstOrients[6] = { 0, 1, 4, 5, 6, 7 };
    for (unsigned t = 0; t < 6; ++t) {
        EXPECT_EQ(firstBases[t], s_triBase[t]);
        EXPECT_EQ(firstOrients[t], s_triOrient[t]);
        EXPECT_EQ(32u, s_triSize[t]);
    }
}

TEST(TrnTables, EveryTriangleAgreesWithItsCoordinates) {
    for (unsigned t = 0; t < TRN_TABLE_TRIS; ++t) {
        const unsigned    level = TriLevel(t);
        const TrnBoxCoord a = Vert(t, 0), b = Vert(t, 1), c = Vert(t, 2);
        const int abx = (int)b.x - (int)a.x, aby = (int)b.y - (int)a.y;
        const int acx = (int)c.x - (int)a.x, acy = (int)c.y - (int)a.y;
        // A right isosceles triangle with its right angle at A.
        ASSERT_EQ(0, abx * acx + aby * acy) << t;
        ASSERT_EQ(abx * abx + aby * aby, acx * acx + acy * acy) << t;
        EXPECT_EQ(OrientOf(t), s_triOrient[t]) << t;

        // Its box holds it, and the box has the triangle's size.
        const u32 size = s_triSize[t];
        EXPECT_EQ(32u >> (level / 2), size) << t;
        const TrnBoxCoord o = s_triBoxOrigin[t];
        for (const TrnBoxCoord & v : { a, b, c }) {
            EXPECT_TRUE(v.x >= o.x && v.x <= o.x + size && v.y >= o.y && v.y <= o.y + size) << t;
        }

        EXPECT_EQ(OnBorderEdge(a, b) || OnBorderEdge(a, c) || OnBorderEdge(b, c), s_triOnBorder[t] != 0) << t;

        // The base neighbour shares the hypotenuse; across the border it is
        // the mirrored triangle of the next chunk.
        const unsigned base = s_triBase[t];
        ASSERT_EQ(level, TriLevel(base)) << t;
        TrnBoxCoord nb = Vert(base, 1), nc = Vert(base, 2);
        if (OnBorderEdge(b, c)) {
            const bool vertical = b.x == c.x;
            for (TrnBoxCoord * v : { &nb, &nc }) {
                if (vertical)
                    v->x = 32 - v->x;
                else
                    v->y = 32 - v->y;
            }
        }
        else {
            EXPECT_EQ(t, s_triBase[base]) << t;
        }
        const bool same  = nb.x == b.x && nb.y == b.y && nc.x == c.x && nc.y == c.y;
        const bool swapd = nb.x == c.x && nb.y == c.y && nc.x == b.x && nc.y == b.y;
        EXPECT_TRUE(same || swapd) << t << " base " << base;
    }
}

TEST(TrnTables, EachLevelTilesTheChunk) {
    // Twice the area of every triangle of a level adds up to twice the chunk's.
    for (unsigned level = 0; level < TRN_TABLE_TRI_LEVELS; ++level) {
        long twiceArea = 0;
        for (unsigned t = (2u << level) - 2; t < (2u << (level + 1)) - 2; ++t) {
            const TrnBoxCoord a = Vert(t, 0), b = Vert(t, 1), c = Vert(t, 2);
            const long cross = ((long)b.x - a.x) * ((long)c.y - a.y) - ((long)b.y - a.y) * ((long)c.x - a.x);
            twiceArea += cross < 0 ? -cross : cross;
        }
        EXPECT_EQ(2 * 32 * 32, twiceArea) << level;
    }
}

//============================================================================
// Boxes
//============================================================================
TEST(TrnTables, KnownBoxes) {
    EXPECT_EQ(2u, s_boxNeighbour[TRN_SIDE_LEFT][1]);
    EXPECT_EQ(2u, s_boxNeighbour[TRN_SIDE_RIGHT][1]);
    EXPECT_EQ(3u, s_boxNeighbour[TRN_SIDE_TOP][1]);
    EXPECT_EQ(3u, s_boxNeighbour[TRN_SIDE_BOTTOM][1]);
    EXPECT_EQ(5u, s_boxEdgeMask[1]);
    EXPECT_EQ(0xFu, s_boxEdgeMask[0]);
    for (unsigned e = 0; e < TRN_SIDES; ++e)
        EXPECT_EQ(0u, s_boxNeighbour[e][0]);

    const u32 offsets[9] = { 0, 0, 1024, 2048, 3072, 0, 256, 512, 768 };
    for (unsigned b = 0; b < 9; ++b)
        EXPECT_EQ(offsets[b], s_boxBitOffset[b]) << b;

    const u32 tris[5][2] = { { 0, 1 }, { 7, 8 }, { 9, 10 }, { 6, 13 }, { 12, 11 } };
    for (unsigned b = 0; b < 5; ++b) {
        EXPECT_EQ(tris[b][0], s_boxTris[b][0]) << b;
        EXPECT_EQ(tris[b][1], s_boxTris[b][1]) << b;
    }
}

TEST(TrnTables, EveryBoxAgreesWithItsPlace) {
    std::set<u32> unitBits;
    for (unsigned b = 1; b < TRN_TABLE_BOXES; ++b) {
        const unsigned    level = BoxLevel(b);
        const u32         s     = s_boxSize[b];
        const TrnBoxCoord o     = s_boxOrigin[b];
        ASSERT_EQ(32u >> level, s) << b;
        ASSERT_EQ(0u, o.x % s);
        ASSERT_EQ(0u, o.y % s);

        const bool at[4] = { o.x == 0, o.x + s == 32, o.y == 0, o.y + s == 32 };
        u32 mask = 0;
        for (unsigned e = 0; e < TRN_SIDES; ++e) {
            EXPECT_EQ(at[e] ? 1u : 0u, s_boxAtEdge[e][b]) << b << " side " << e;
            mask |= (at[e] ? 1u : 0u) << e;
        }
        EXPECT_EQ(mask, s_boxEdgeMask[b]) << b;

        // The neighbour is a box of the same size beside this one; across
        // the chunk's side, at the mirrored place of the next chunk.
        const int dx[4] = { -1, 1, 0, 0 }, dy[4] = { 0, 0, -1, 1 };
        for (unsigned e = 0; e < TRN_SIDES; ++e) {
            const u32 n = s_boxNeighbour[e][b];
            ASSERT_LT(n, (u32)TRN_TABLE_BOXES);
            EXPECT_EQ(s, s_boxSize[n]) << b << " side " << e;
            const int nx = ((int)o.x + dx[e] * (int)s + 32) % 32;
            const int ny = ((int)o.y + dy[e] * (int)s + 32) % 32;
            EXPECT_EQ((u32)nx, s_boxOrigin[n].x) << b << " side " << e;
            EXPECT_EQ((u32)ny, s_boxOrigin[n].y) << b << " side " << e;
        }

        // Its two triangles are of level 2 x (box level) and lie inside it.
        for (unsigned i = 0; i < 2; ++i) {
            const u32 t = s_boxTris[b][i];
            EXPECT_EQ(2 * level, TriLevel(t)) << b;
            for (unsigned k = 0; k < 3; ++k) {
                const TrnBoxCoord v = Vert(t, k);
                EXPECT_TRUE(v.x >= o.x && v.x <= o.x + s && v.y >= o.y && v.y <= o.y + s) << b;
            }
            EXPECT_EQ(o.x, s_triBoxOrigin[t].x);
            EXPECT_EQ(o.y, s_triBoxOrigin[t].y);
        }
        EXPECT_NE(s_boxTris[b][0], s_boxTris[b][1]);

        // Each box's local bintree holds 4 s^2 bits inside the chunk's
        // 4,096; the unit boxes' four bits each partition them.
        EXPECT_LE(s_boxBitOffset[b] + 4 * s * s, (u32)TRN_TABLE_TRI_BITS) << b;
        if (s == 1) {
            EXPECT_EQ(0u, s_boxBitOffset[b] % 4);
            unitBits.insert(s_boxBitOffset[b]);
        }
    }
    EXPECT_EQ(1024u, unitBits.size());
}

TEST(TrnTables, CurveVisitsEveryLevelAlongSharedSides) {
    EXPECT_EQ(0, s_boxFirstQuadrant[0]);
    EXPECT_EQ(2, s_boxFirstQuadrant[1]);
    // Box 1's children in curve order: 7, 5, 6, 8.
    EXPECT_EQ(5u, s_boxNext[7]);
    EXPECT_EQ(6u, s_boxNext[5]);
    EXPECT_EQ(8u, s_boxNext[6]);

    const std::set<std::vector<unsigned>> orders = {
        { 1, 0, 2, 3 }, { 1, 3, 2, 0 }, { 2, 0, 1, 3 }, { 2, 3, 1, 0 },
    };
    unsigned start = 1;
    for (unsigned level = 1; level <= 5; ++level) {
        const unsigned first = ((1u << (2 * level)) - 1) / 3, count = 1u << (2 * level);
        std::set<unsigned> seen;
        unsigned box = start;
        do {
            ASSERT_TRUE(box >= first && box < first + count) << level << " " << box;
            ASSERT_TRUE(seen.insert(box).second) << "box " << box << " visited twice";
            // Consecutive boxes share a side.
            const unsigned    next = s_boxNext[box];
            const TrnBoxCoord a = s_boxOrigin[box], b = s_boxOrigin[next];
            const u32         s = s_boxSize[box];
            const u32 ddx = a.x > b.x ? a.x - b.x : b.x - a.x, ddy = a.y > b.y ? a.y - b.y : b.y - a.y;
            EXPECT_TRUE((ddx == s && ddy == 0) || (ddx == 0 && ddy == s)) << box << " -> " << next;
            // A parent's four children come one after another, in one of the
            // four orders.
            if (level < 5) {
                std::vector<unsigned> order;
                unsigned child = 4 * box + 1 + s_boxFirstQuadrant[box];
                for (unsigned i = 0; i < 4; ++i, child = s_boxNext[child]) {
                    ASSERT_EQ(box, (child - 1) >> 2) << box;
                    order.push_back((child - 1) & 3);
                }
                EXPECT_EQ(1u, orders.count(order)) << box;
                EXPECT_EQ(4 * s_boxNext[box] + 1 + s_boxFirstQuadrant[s_boxNext[box]], child) << box;
            }
            box = next;
        } while (box != start);
        EXPECT_EQ(count, seen.size()) << level;
        if (level < 5)
            start = 4 * start + 1 + s_boxFirstQuadrant[start];
    }

    // The unit boxes' order begins at (0, 15).
    const TrnBoxCoord begin[7] = { { 0, 15 }, { 1, 15 }, { 1, 14 }, { 0, 14 }, { 0, 13 }, { 0, 12 }, { 1, 12 } };
    unsigned box = start;
    for (unsigned i = 0; i < 7; ++i, box = s_boxNext[box]) {
        EXPECT_EQ(begin[i].x, s_boxOrigin[box].x) << i;
        EXPECT_EQ(begin[i].y, s_boxOrigin[box].y) << i;
    }
}
