// GrMeshAdjTest: neighbours by index and by welded position, vertex welding and shared groups, against hand cases and a brute-force search.
#include "Engine/Services/MeshReduce/GrMeshAdj.h"

#include "TestUtil.h"

#include <gtest/gtest.h>
#include <vector>

namespace GrMeshAdjTest {

struct Pos {
    float x, y, z;
};

struct Result {
    bool             shared;
    std::vector<int> byIndex;
    std::vector<int> byPos;
    std::vector<int> groups;
};

Result Build (const std::vector<Pos> & pos, const std::vector<u16> & idx, float epsilon) {
    MeshAdjacency adj;
    Result        r;
    MeshAdjResult got =
        MeshReduceBuildAdjacency(sizeof(Pos), (u32)pos.size(), pos.data(), (u32)idx.size(), idx.data(), epsilon, &adj);
    EXPECT_NE(got, MESH_ADJ_REFUSED);
    r.shared = got == MESH_ADJ_SHARED_EDGE;
    r.byIndex.assign(adj.indexAdjacency.begin(), adj.indexAdjacency.end());
    r.byPos.assign(adj.positionAdjacency.begin(), adj.positionAdjacency.end());
    r.groups.assign(adj.sharedGroups.begin(), adj.sharedGroups.end());
    return r;
}

TEST(GrMeshAdj, SplitVerticesNeighbourByPositionOnlyAndGroupHighFirst) {
    // A unit square whose diagonal is split: 3 copies 1, 4 copies 2.
    std::vector<Pos> pos = { { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 }, { 1, 0, 0 }, { 0, 1, 0 }, { 1, 1, 0 } };
    std::vector<u16> idx = { 0, 1, 2, 3, 5, 4 };
    Result r = Build(pos, idx, 0.1f);
    EXPECT_FALSE(r.shared);
    EXPECT_EQ(r.byIndex, std::vector<int>({ -1, -1, -1, -1, -1, -1 }));
    // Corner 1 of triangle 0 runs 1 -> 2; corner 2 of triangle 1 runs 4 -> 3.
    EXPECT_EQ(r.byPos, std::vector<int>({ -1, 1, -1, -1, -1, 0 }));
    EXPECT_EQ(r.groups, std::vector<int>({ 2, 3, 1, 2, 4, 2 }));
}

TEST(GrMeshAdj, WeldDistanceAgainstEpsilon) {
    struct Case {
        Pos  a, b;
        bool weld;
    };
    // Bucket slabs are 10 epsilon = 1 thick in x + y + z; pairs across slab
    // edges (1, -1, and the double-width slab around 0) must still weld.
    const Case cases[] = {
        { { 3, 4, 5 }, { 3.05f, 4, 5 }, true },
        { { 3, 4, 5 }, { 3, 4, 5.2f }, false },
        { { 3, 4, 5 }, { 3.03f, 4.03f, 4.97f }, true },
        { { 0.98f, 0, 0 }, { 1.03f, 0, 0 }, true },
        { { -0.98f, 0, 0 }, { -1.03f, 0, 0 }, true },
        { { -0.02f, 0, 0 }, { 0.03f, 0, 0 }, true },
        { { 0.9f, 0, 0 }, { 1.1f, 0, 0 }, false },
        { { 1, 1, 1 }, { 1.06f, 1.06f, 1.06f }, false },  // 0.104 apart
    };
    for (const Case & c : cases) {
        std::vector<Pos> pos = { c.a, c.b, { 50, 0, 0 } };
        Result r = Build(pos, { 0, 1, 2 }, 0.1f);
        if (c.weld)
            EXPECT_EQ(r.groups, std::vector<int>({ 2, 1, 0 })) << c.a.x << " " << c.b.x;
        else
            EXPECT_TRUE(r.groups.empty()) << c.a.x << " " << c.b.x;
    }
}

TEST(GrMeshAdj, ClosedTetrahedronHasNoOpenEdge) {
    std::vector<Pos> pos = { { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 }, { 0, 0, 1 } };
    // Outward winding throughout.
    std::vector<u16> idx = { 0, 2, 1, 0, 1, 3, 1, 2, 3, 0, 3, 2 };
    Result r = Build(pos, idx, 0.1f);
    EXPECT_FALSE(r.shared);
    EXPECT_TRUE(r.groups.empty());
    // Edge 0 -> 2 of triangle 0 meets 2 -> 0 in triangle 3, 2 -> 1 meets
    // 1 -> 2 in triangle 2, 1 -> 0 meets 0 -> 1 in triangle 1.
    EXPECT_EQ(r.byIndex, std::vector<int>({ 3, 2, 1, 0, 2, 3, 0, 3, 1, 1, 2, 0 }));
    EXPECT_EQ(r.byPos, r.byIndex);
}

TEST(GrMeshAdj, DirectedEdgeUsedTwiceIsReported) {
    struct Case {
        std::vector<u16> idx;
        bool             shared;
    };
    const Case cases[] = {
        { { 0, 1, 2, 0, 1, 3 }, true },     // same winding over 0 -> 1
        { { 0, 1, 2, 1, 0, 3 }, false },    // opposite windings: a proper neighbour
        { { 0, 1, 2, 4, 1, 3 }, true },     // 4 welds to 0, so 4 -> 1 repeats 0 -> 1
        { { 0, 1, 2, 2, 1, 0 }, false },    // the back face: every edge reversed
    };
    std::vector<Pos> pos = { { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 }, { 0, -1, 0 }, { 0.01f, 0, 0 } };
    for (const Case & c : cases) {
        Result r = Build(pos, c.idx, 0.1f);
        EXPECT_EQ(r.shared, c.shared) << c.idx[3] << c.idx[4] << c.idx[5];
    }
    // The first triangle keeps the record: triangle 2 reverses 0 -> 1 and
    // finds triangle 0, not 1.
    Result r = Build(pos, { 0, 1, 2, 0, 1, 3, 1, 0, 2 }, 0.1f);
    EXPECT_EQ(r.byIndex[6], 0);
    EXPECT_EQ(r.byIndex[0], 2);
    EXPECT_EQ(r.byIndex[3], 2);
}

TEST(GrMeshAdj, BadArgumentsAssert) {
    Pos pos[3]    = {};
    u16 idx[4]    = { 0, 1, 2, 0 };
    MeshAdjacency adj;
    EXPECT_ASSERTION(MeshReduceBuildAdjacency(8, 3, pos, 3, idx, 0.1f, &adj), "vertexSize >= sizeof(Coord3f)");
    EXPECT_ASSERTION(MeshReduceBuildAdjacency(12, 3, pos, 4, idx, 0.1f, &adj), "indexCount % 3 == 0");
    EXPECT_ASSERTION(MeshReduceBuildAdjacency(12, 0, pos, 3, idx, 0.1f, &adj), "vertexCount && vertex");
    EXPECT_ASSERTION(MeshReduceBuildAdjacency(12, 3, nullptr, 3, idx, 0.1f, &adj), "vertexCount && vertex");
    EXPECT_ASSERTION(MeshReduceBuildAdjacency(12, 3, pos, 0, idx, 0.1f, &adj), "indexCount && index");
    EXPECT_ASSERTION(MeshReduceBuildAdjacency(12, 3, pos, 3, nullptr, 0.1f, &adj), "indexCount && index");
    EXPECT_ASSERTION(MeshReduceBuildAdjacency(12, 3, pos, 3, idx, 0.1f, nullptr), "result");
}

TEST(GrMeshAdj, IndexPastTheVerticesRefusesTheMeshWithAnError) {
    // Indices come from model files: one naming a vertex that is not there
    // must refuse the mesh, leave nothing a reduction could read as valid,
    // and not end the process.
    struct Case {
        const char *     name;
        u32              vertexCount;
        std::vector<u16> idx;
    };
    const Case cases[] = {
        { "one past the end", 3, { 0, 1, 2, 0, 2, 3 } },
        { "far past the end", 3, { 0, 1, 2, 65535, 1, 0 } },
        { "first index", 2, { 2, 0, 1 } },
    };
    const Pos pos[4] = { { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 }, { 1, 1, 0 } };
    for (const Case & c : cases) {
        SCOPED_TRACE(c.name);
        MeshAdjacency adj;
        // Left over from an earlier mesh: must not survive the refusal.
        adj.indexAdjacency.Add(7);
        adj.positionAdjacency.Add(7);
        adj.sharedGroups.Add(2);
        CTestLogCapture log;
        MeshAdjResult   got =
            MeshReduceBuildAdjacency(sizeof(Pos), c.vertexCount, pos, (u32)c.idx.size(), c.idx.data(), 0.1f, &adj);
        EXPECT_EQ(got, MESH_ADJ_REFUSED);
        EXPECT_EQ(adj.indexAdjacency.Count(), 0u);
        EXPECT_EQ(adj.positionAdjacency.Count(), 0u);
        EXPECT_EQ(adj.sharedGroups.Count(), 0u);
        std::vector<TestLogLine> lines = log.Lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].first, LOG_ERROR);
        EXPECT_NE(lines[0].second.find(L"mesh refused"), std::wstring::npos);
    }
    // The same mesh with every index in range is taken.
    MeshAdjacency adj;
    EXPECT_EQ(MeshReduceBuildAdjacency(sizeof(Pos), 4, pos, 6, cases[0].idx.data(), 0.1f, &adj), MESH_ADJ_MANIFOLD);
    EXPECT_EQ(adj.indexAdjacency.Count(), 6u);
}

//============================================================================
// Random meshes against a brute-force search
//============================================================================
struct Lcg {
    u32 state;
    u32 Next () {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
    float Unit () { return (float)(Next() & 0xFFFF) / 65536.0f; }
};

// Vertices with a stride of 20 bytes: position, then two floats the search must skip.
struct Vert {
    float x, y, z, u, v;
};

TEST(GrMeshAdj, RandomMeshesMatchBruteForce) {
    Lcg rng = { 12345 };
    for (int round = 0; round < 40; ++round) {
        // Base points on a lattice 1 apart; copies jitter by at most 0.02 per
        // axis, so copies of one base lie within epsilon 0.1 and copies of
        // different bases far outside it.
        u32 baseCount = 3 + rng.Next() % 12;
        u32 vertCount = baseCount + rng.Next() % 20;
        std::vector<Pos>  bases(baseCount);
        for (u32 i = 0; i < baseCount; ++i)
            bases[i] = { (float)(int)(rng.Next() % 7) - 3.0f, (float)(int)(rng.Next() % 7) - 3.0f,
                         (float)(int)(rng.Next() % 7) - 3.0f };
        std::vector<u32>  baseOf(vertCount);
        std::vector<Vert> verts(vertCount);
        for (u32 i = 0; i < vertCount; ++i) {
            baseOf[i] = i < baseCount ? i : rng.Next() % baseCount;
            const Pos & b = bases[baseOf[i]];
            verts[i] = { b.x + (rng.Unit() - 0.5f) * 0.04f, b.y + (rng.Unit() - 0.5f) * 0.04f,
                         b.z + (rng.Unit() - 0.5f) * 0.04f, rng.Unit(), rng.Unit() };
        }
        // Bases may coincide on the lattice: such vertices weld too.
        std::vector<u32> cls(vertCount);
        for (u32 i = 0; i < vertCount; ++i) {
            cls[i] = i;
            for (u32 j = 0; j < i; ++j) {
                const Pos & a = bases[baseOf[i]];
                const Pos & b = bases[baseOf[j]];
                if (a.x == b.x && a.y == b.y && a.z == b.z) {
                    cls[i] = cls[j];
                    break;
                }
            }
        }

        u32 triCount = 1 + rng.Next() % 30;
        std::vector<u16> idx(3 * triCount);
        for (u16 & i : idx)
            i = (u16)(rng.Next() % vertCount);

        MeshAdjacency adj;
        MeshAdjResult got =
            MeshReduceBuildAdjacency(sizeof(Vert), vertCount, verts.data(), (u32)idx.size(), idx.data(), 0.1f, &adj);
        ASSERT_NE(got, MESH_ADJ_REFUSED);
        bool shared = got == MESH_ADJ_SHARED_EDGE;

        // The first triangle holding the directed edge from -> to.
        auto firstWith = [&](auto same, u32 from, u32 to) {
            for (u32 t = 0; t < triCount; ++t) {
                for (u32 k = 0; k < 3; ++k) {
                    if (same(idx[3 * t + k], from) && same(idx[3 * t + (k + 1) % 3], to))
                        return (int)t;
                }
            }
            return -1;
        };
        auto sameIndex = [](u32 a, u32 b) { return a == b; };
        auto samePos   = [&](u32 a, u32 b) { return cls[a] == cls[b]; };
        bool expectShared = false;
        for (u32 t = 0; t < triCount; ++t) {
            for (u32 k = 0; k < 3; ++k) {
                u32 a = idx[3 * t + k];
                u32 b = idx[3 * t + (k + 1) % 3];
                ASSERT_EQ(adj.indexAdjacency[3 * t + k], firstWith(sameIndex, b, a)) << round << " " << t << k;
                ASSERT_EQ(adj.positionAdjacency[3 * t + k], firstWith(samePos, b, a)) << round << " " << t << k;
                for (u32 s = 0; s < 3 * t + k; ++s) {
                    u32 t2 = s / 3, k2 = s % 3;
                    if (samePos(idx[3 * t2 + k2], a) && samePos(idx[3 * t2 + (k2 + 1) % 3], b))
                        expectShared = true;
                }
            }
        }
        EXPECT_EQ(shared, expectShared) << round;

        // Groups: classes in order of their lowest vertex, members from the highest down.
        std::vector<int> groups;
        for (u32 i = 0; i < vertCount; ++i) {
            if (cls[i] != i)
                continue;
            std::vector<int> members;
            for (u32 j = vertCount; j-- > 0;) {
                if (cls[j] == i)
                    members.push_back((int)j);
            }
            if (members.size() < 2)
                continue;
            groups.push_back((int)members.size());
            groups.insert(groups.end(), members.begin(), members.end());
        }
        EXPECT_EQ(std::vector<int>(adj.sharedGroups.begin(), adj.sharedGroups.end()), groups) << round;
    }
}

} // namespace GrMeshAdjTest
