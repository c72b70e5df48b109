// GrMeshReduceTest: edge-collapse reduction: locks, the cloth collapse budget, seams that stay closed, kept winding, and no flipped or squashed triangles.
#include "Engine/Services/MeshReduce/GrMeshReduce.h"

#include "Base/Rtl/Math.h"
#include "TestUtil.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <float.h>
#include <math.h>
#include <set>
#include <vector>

namespace GrMeshReduceTest {

// Position and one texture-coordinate set.
struct Vert {
    float x, y, z, u, v;
};

const GrFvf kFvfUv  = GR_FVF_POSITION | GR_FVF_TEXCOORD0;
const GrFvf kFvfPos = GR_FVF_POSITION;

struct Mesh {
    std::vector<Vert> verts;
    std::vector<u16>  idx;
};

// The caller's pipeline: adjacency at epsilon 0.1, weights 100. Vertices of
// the position-only format are handed over packed to 12 bytes.
std::vector<u16> Reduce (const Mesh & mesh, GrFvf fvf, const std::vector<u16> & locked, bool cloth, float maxCost,
                         u32 target) {
    std::vector<float> packed;
    const void *       data = mesh.verts.data();
    if (fvf == kFvfPos) {
        for (const Vert & v : mesh.verts)
            packed.insert(packed.end(), { v.x, v.y, v.z });
        data = packed.data();
    }
    u32 stride = fvf == kFvfPos ? 12 : sizeof(Vert);
    MeshAdjacency adj;
    MeshReduceBuildAdjacency(stride, (u32)mesh.verts.size(), data, (u32)mesh.idx.size(), mesh.idx.data(), 0.1f,
                             &adj);
    TArray<u16> out;
    if (cloth)
        MeshReduceCloth(fvf, (u32)mesh.verts.size(), data, (u32)mesh.idx.size(), mesh.idx.data(),
                        (u32)locked.size(), locked.data(), adj, target, 100.0f, 100.0f, &out);
    else
        MeshReduceRun(fvf, (u32)mesh.verts.size(), data, (u32)mesh.idx.size(), mesh.idx.data(),
                      (u32)locked.size(), locked.data(), adj, maxCost, 100.0f, 100.0f, &out);
    return std::vector<u16>(out.begin(), out.end());
}

// A flat grid of (n + 1) x (n + 1) vertices in the z = 0 plane, unit cells,
// two triangles a cell wound counter-clockwise seen from +z.
Mesh FlatGrid (u32 n) {
    Mesh m;
    for (u32 y = 0; y <= n; ++y) {
        for (u32 x = 0; x <= n; ++x)
            m.verts.push_back({ (float)x, (float)y, 0.0f, (float)x / n, (float)y / n });
    }
    for (u32 y = 0; y < n; ++y) {
        for (u32 x = 0; x < n; ++x) {
            u16 a = (u16)(y * (n + 1) + x);
            u16 b = (u16)(a + 1);
            u16 c = (u16)(a + n + 1);
            u16 d = (u16)(c + 1);
            m.idx.insert(m.idx.end(), { a, b, d, a, d, c });
        }
    }
    return m;
}

// The normal of a triangle, twice its area long; its z is twice the area
// seen from +z.
Vec3 Normal (const Mesh & m, u16 a, u16 b, u16 c) {
    const Vert & p = m.verts[a];
    const Vert & q = m.verts[b];
    const Vert & r = m.verts[c];
    float ux = q.x - p.x, uy = q.y - p.y, uz = q.z - p.z;
    float vx = r.x - p.x, vy = r.y - p.y, vz = r.z - p.z;
    return { uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx };
}

float UpArea (const Mesh & m, u16 a, u16 b, u16 c) {
    return Normal(m, a, b, c).z;
}

// Every output triangle has three different corners, is not squashed flat,
// and is not turned over: the input faces +z, so the output may not face
// down (for flat input that means strictly up).
void ExpectUpright (const Mesh & m, const std::vector<u16> & out, const char * what) {
    ASSERT_EQ(out.size() % 3, 0u);
    for (size_t t = 0; t < out.size(); t += 3) {
        EXPECT_TRUE(out[t] != out[t + 1] && out[t + 1] != out[t + 2] && out[t + 2] != out[t]) << what << " " << t;
        Vec3 n = Normal(m, out[t], out[t + 1], out[t + 2]);
        EXPECT_GT(sqrtf(n.x * n.x + n.y * n.y + n.z * n.z), 1e-3f) << what << " " << t;
        EXPECT_GE(n.z, 0.0f) << what << " " << t;
    }
}

TEST(GrMeshReduce, LockedFlatSquareComesBackUnchanged) {
    Mesh m;
    m.verts = { { 0, 0, 0, 0, 0 }, { 1, 0, 0, 1, 0 }, { 1, 1, 0, 1, 1 }, { 0, 1, 0, 0, 1 } };
    m.idx   = { 0, 1, 2, 0, 2, 3 };
    for (GrFvf fvf : { kFvfUv, kFvfPos }) {
        EXPECT_EQ(Reduce(m, fvf, { 0, 1, 2, 3 }, false, FLT_MAX, 0), m.idx);
        EXPECT_EQ(Reduce(m, fvf, { 3, 2, 1, 0 }, true, 0, 0), m.idx);
    }
}

TEST(GrMeshReduce, EdgeWithOneLockedEndCollapsesOntoIt) {
    // The square (0, 1, 2), (0, 2, 3) with one corner free: the free corner
    // has only edges to locked corners; either move removes its triangle.
    struct Case {
        std::vector<u16> locked;
        std::vector<u16> out;
    };
    const Case cases[] = {
        { { 0, 1, 2 }, { 0, 1, 2 } },
        { { 0, 2, 3 }, { 0, 2, 3 } },
    };
    Mesh m;
    m.verts = { { 0, 0, 0, 0, 0 }, { 1, 0, 0, 1, 0 }, { 1, 1, 0, 1, 1 }, { 0, 1, 0, 0, 1 } };
    m.idx   = { 0, 1, 2, 0, 2, 3 };
    for (const Case & c : cases) {
        for (GrFvf fvf : { kFvfUv, kFvfPos })
            EXPECT_EQ(Reduce(m, fvf, c.locked, false, FLT_MAX, 0), c.out) << c.locked[1];
    }
}

TEST(GrMeshReduce, FreeCentreOfLockedGridMovesOntoARim) {
    // 3 x 3 vertices, all but the centre (4) locked: the centre goes onto one
    // of its neighbours, its two triangles on that edge go, the rest stay
    // upright and still cover the square.
    Mesh m = FlatGrid(2);
    for (GrFvf fvf : { kFvfUv, kFvfPos }) {
        std::vector<u16> out = Reduce(m, fvf, { 0, 1, 2, 3, 5, 6, 7, 8 }, false, FLT_MAX, 0);
        ASSERT_EQ(out.size(), 18u);
        EXPECT_EQ(std::count(out.begin(), out.end(), (u16)4), 0);
        ExpectUpright(m, out, "centre");
        float area = 0;
        for (size_t t = 0; t < out.size(); t += 3)
            area += UpArea(m, out[t], out[t + 1], out[t + 2]) * 0.5f;
        EXPECT_FLOAT_EQ(area, 4.0f);
    }
}

TEST(GrMeshReduce, BadMoveIsDearerButStillTheOnlyOne) {
    // A free centre in a star of locked vertices, shaped so that moving the
    // centre onto any of them squashes or turns over a triangle: the move is
    // priced higher, not refused, so with no cost limit it still happens.
    const float ring[8][2] = { { 4, 3 }, { -2, 3 }, { -4, 1 }, { -2, -1 }, { -1, -1 }, { -3, -4 }, { 0, -1 }, { 3, -3 } };
    Mesh m;
    m.verts.push_back({ 0, 0, 0, 0, 0 });
    for (const auto & p : ring)
        m.verts.push_back({ p[0], p[1], 0, 0, 0 });
    for (u16 i = 1; i <= 8; ++i)
        m.idx.insert(m.idx.end(), { 0, i, (u16)(i % 8 + 1) });
    std::vector<u16> locked = { 1, 2, 3, 4, 5, 6, 7, 8 };
    for (size_t t = 0; t < m.idx.size(); t += 3)
        ASSERT_GT(UpArea(m, m.idx[t], m.idx[t + 1], m.idx[t + 2]), 0.0f);

    std::vector<u16> out = Reduce(m, kFvfPos, locked, false, FLT_MAX, 0);
    ASSERT_EQ(out.size(), 18u);
    EXPECT_EQ(std::count(out.begin(), out.end(), (u16)0), 0);
    bool bad = false;
    for (size_t t = 0; t < out.size(); t += 3)
        bad |= UpArea(m, out[t], out[t + 1], out[t + 2]) < 0.5f;
    EXPECT_TRUE(bad);
    EXPECT_EQ(Reduce(m, kFvfPos, locked, false, 0.0f, 0), m.idx);
}

TEST(GrMeshReduce, ClothTargetBoundsCollapses) {
    // Each collapse removes one or two triangles, and the cloth allows
    // (triangles - target) / 2 of them.
    Mesh m = FlatGrid(8);
    u32  n = (u32)m.idx.size() / 3;
    struct Case {
        u32 target;
    };
    const Case cases[] = { { n / 3 }, { n / 2 }, { n - 2 }, { n }, { 0 } };
    for (const Case & c : cases) {
        u32 limit = (n - c.target) / 2;
        for (GrFvf fvf : { kFvfUv, kFvfPos }) {
            SCOPED_TRACE(testing::Message() << "fvf " << fvf << " target " << c.target);
            std::vector<u16> out = Reduce(m, fvf, {}, true, 0, c.target);
            u32 left = (u32)out.size() / 3;
            EXPECT_LE(left, n - limit) << c.target;
            EXPECT_GE(left, n - 2 * limit) << c.target;
            ExpectUpright(m, out, "cloth");
        }
    }
    // A target above the count sets no limit: far more goes than any budget
    // of the table would allow.
    std::vector<u16> out = Reduce(m, kFvfPos, {}, true, 0, n + 1);
    EXPECT_LT(out.size() / 3, (size_t)n / 3);
}

// A flat grid cut along x = n / 2: the triangles right of the cut use copies
// of the cut's vertices with texture coordinates shifted by 1.
Mesh SeamGrid (u32 n, std::vector<std::pair<u16, u16>> * copies) {
    Mesh m = FlatGrid(n);
    u32  half = n / 2;
    std::vector<u16> copyOf(m.verts.size(), 0xFFFF);
    for (u32 y = 0; y <= n; ++y) {
        u16  original = (u16)(y * (n + 1) + half);
        Vert v        = m.verts[original];
        v.u += 1.0f;
        copyOf[original] = (u16)m.verts.size();
        copies->push_back({ original, (u16)m.verts.size() });
        m.verts.push_back(v);
    }
    for (size_t t = 0; t < m.idx.size(); t += 3) {
        float cx = 0;
        for (int k = 0; k < 3; ++k)
            cx += m.verts[m.idx[t + k]].x;
        if (cx / 3 < (float)half)
            continue;
        for (int k = 0; k < 3; ++k) {
            if (copyOf[m.idx[t + k]] != 0xFFFF)
                m.idx[t + k] = copyOf[m.idx[t + k]];
        }
    }
    return m;
}

TEST(GrMeshReduce, SeamCopiesCollapseTogether) {
    std::vector<std::pair<u16, u16>> copies;
    u32  n = 8;
    Mesh m = SeamGrid(n, &copies);
    // Only the cut's inner vertices may move, so every collapse is a seam
    // collapse.
    std::set<u16> free;
    for (u32 y = 1; y < n; ++y) {
        free.insert(copies[y].first);
        free.insert(copies[y].second);
    }
    std::vector<u16> locked;
    for (u16 i = 0; i < (u16)m.verts.size(); ++i) {
        if (!free.count(i))
            locked.push_back(i);
    }
    // One collapse, three, as many as the cloth allows, and as many as cost permits.
    u32 triangles = (u32)m.idx.size() / 3;
    struct Case {
        bool cloth;
        u32  target;
    };
    const Case cases[] = { { true, triangles - 2 }, { true, triangles - 6 }, { true, 0 }, { false, 0 } };
    for (const Case & c : cases) {
        bool cloth = c.cloth;
        std::vector<u16> out = Reduce(m, kFvfUv, locked, cloth, FLT_MAX, c.target);
        ExpectUpright(m, out, "seam");
        std::set<u16> used(out.begin(), out.end());
        u32 gone = 0;
        for (auto & copy : copies) {
            EXPECT_EQ(used.count(copy.first), used.count(copy.second)) << copy.first << " " << copy.second;
            gone += !used.count(copy.first);
        }
        // Not vacuous: some cut vertex did move.
        EXPECT_GT(gone, 0u) << cloth << " " << c.target;

        // No crack: by position, every open edge of the result lies on the
        // grid's outer border.
        auto key = [&](u16 i) { return std::make_pair(m.verts[i].x, m.verts[i].y); };
        std::multiset<std::pair<std::pair<float, float>, std::pair<float, float>>> directed;
        for (size_t t = 0; t < out.size(); t += 3) {
            for (int k = 0; k < 3; ++k)
                directed.insert({ key(out[t + k]), key(out[t + (k + 1) % 3]) });
        }
        for (auto & e : directed) {
            if (directed.count({ e.second, e.first }))
                continue;
            bool onBorder = (e.first.first == e.second.first && (e.first.first == 0 || e.first.first == (float)n)) ||
                            (e.first.second == e.second.second &&
                             (e.first.second == 0 || e.first.second == (float)n));
            EXPECT_TRUE(onBorder) << e.first.first << "," << e.first.second << " -> " << e.second.first << ","
                                  << e.second.second;
        }
    }
}

TEST(GrMeshReduce, RepeatedCornersInOneGroupEnd) {
    // Found by fuzzing a model's geoset: sixteen vertices at one point (one
    // shared group) and triangles with repeated corners, whose edges run from
    // a vertex to itself. No companion search collapses such an edge, and
    // the reduction went round it for ever.
    Mesh m;
    const float uv[16][2] = { { 0, 0 },       { 0.25f, 0 },    { 0.5f, 0 },     { 0, 0 },
                              { 0, 0.25f },    { 0.25f, 0.25f }, { 0.5f, 0.25f }, { 0.75f, 0.25f },
                              { 0, 0.5f },     { 0.25f, 0.5f },  { 0.5f, 0.5f },  { 0.75f, 0.5f },
                              { 0, 0.75f },    { 0.25f, 0.75f }, { 0.5f, 0.75f }, { 0.75f, 0.75f } };
    for (const auto & t : uv)
        m.verts.push_back({ 0, 0, 0, t[0], t[1] });
    m.idx = { 0, 4, 1, 1, 4, 5, 1, 5, 2,  2, 5, 6,   2, 6,  3,  3, 6, 7, 4, 8, 5, 5, 8, 9, 5, 9,
              6, 6, 9, 10, 6, 10, 7, 7, 10, 11, 8, 12, 9, 9, 12, 13, 9, 13, 10, 10, 1, 1, 0, 0, 0, 0, 0, 0 };
    for (float maxCost : { 0.5f, 0.25f }) {
        std::vector<u16> out = Reduce(m, kFvfUv, {}, false, maxCost, 0);
        ASSERT_EQ(out.size() % 3, 0u);
        EXPECT_LE(out.size(), m.idx.size());
        for (u16 i : out)
            EXPECT_LT(i, 16u);
    }
    std::vector<u16> out = Reduce(m, kFvfUv, {}, true, 0, 0);
    EXPECT_LE(out.size(), m.idx.size());
}

TEST(GrMeshReduce, LockingOneCopyHoldsTheOthers) {
    // Copies at one position move together, so a lock on one of them holds
    // all: with the border locked too (so the square stays covered), locking
    // only the left copy of the cut's middle keeps both.
    std::vector<std::pair<u16, u16>> copies;
    u32  n = 8;
    Mesh m = SeamGrid(n, &copies);
    std::vector<u16> locked = { copies[n / 2].first };
    for (u16 i = 0; i < (u16)m.verts.size(); ++i) {
        const Vert & v = m.verts[i];
        if (v.x == 0 || v.y == 0 || v.x == (float)n || v.y == (float)n)
            locked.push_back(i);
    }
    for (bool cloth : { false, true }) {
        std::vector<u16> out  = Reduce(m, kFvfUv, locked, cloth, FLT_MAX, 0);
        std::set<u16>    used(out.begin(), out.end());
        EXPECT_TRUE(used.count(copies[n / 2].first)) << cloth;
        EXPECT_TRUE(used.count(copies[n / 2].second)) << cloth;
    }
}

TEST(GrMeshReduce, RandomHeightFieldsStayUprightAndKeepWinding) {
    u32 rng = 777;
    auto next = [&rng]() {
        rng = rng * 1664525u + 1013904223u;
        return (float)((rng >> 8) & 0xFFFF) / 65536.0f;
    };
    for (int round = 0; round < 6; ++round) {
        Mesh m = FlatGrid(10);
        for (Vert & v : m.verts)
            v.z = next() * 0.3f;
        u32 triangles = (u32)m.idx.size() / 3;
        for (GrFvf fvf : { kFvfUv, kFvfPos }) {
            std::vector<u16> cloth = Reduce(m, fvf, {}, true, 0, triangles / 3);
            EXPECT_LT(cloth.size(), m.idx.size());
            ExpectUpright(m, cloth, "cloth");
            std::vector<u16> run = Reduce(m, fvf, {}, false, 0.5f, 0);
            EXPECT_LT(run.size(), m.idx.size());
            ExpectUpright(m, run, "run");
        }
    }
}

TEST(GrMeshReduce, RunStopsAtTheCostLimit) {
    // A limit of 0 collapses nothing; the output is the input in order.
    Mesh m = FlatGrid(3);
    for (GrFvf fvf : { kFvfUv, kFvfPos })
        EXPECT_EQ(Reduce(m, fvf, {}, false, 0.0f, 0), m.idx);
}

TEST(GrMeshReduce, VertexInTwoGroupsAsserts) {
    Mesh m;
    m.verts = { { 0, 0, 0, 0, 0 }, { 1, 0, 0, 1, 0 }, { 1, 1, 0, 1, 1 } };
    m.idx   = { 0, 1, 2 };
    MeshAdjacency adj;
    MeshReduceBuildAdjacency(sizeof(Vert), 3, m.verts.data(), 3, m.idx.data(), 0.1f, &adj);
    const u16 groups[] = { 2, 1, 0, 2, 2, 1 };
    adj.sharedGroups.Append(groups, 6);
    TArray<u16> out;
    EXPECT_ASSERTION(MeshReduceRun(kFvfUv, 3, m.verts.data(), 3, m.idx.data(), 0, nullptr, adj, FLT_MAX, 100.0f,
                                   100.0f, &out),
                     "v0->shared == NULL");
}

} // namespace GrMeshReduceTest
