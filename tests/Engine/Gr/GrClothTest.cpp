// GrClothTest: cloth creation checks, stepping at the fixed rate, jumps, scaling, levels of detail, colliders and output.
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/GrCloth.h"

#include "Engine/Gr/GrDev.h"
#include "Engine/Gr/GrDevInt.h"
#include "Engine/Gr/GrForTest.h"
#include "Engine/Gr/GrDyn.h"
#include "Engine/Gr/GrGeo.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Gr/GrTrans.h"
#include "GrTestBackend.h"
#include "GrTestContext.h"
#include "GrTestRefusedGeoset.h"
#include "TestUtil.h"

#include <gtest/gtest.h>
#include <math.h>
#include <string.h>
#include <vector>

namespace GrClothTest {

const float kClothStep   = 1.0f / 30.0f;
const float kClothStepSq = kClothStep * kClothStep;
const u32   kClothTag    = HANDLE_KEY('c', 'l', 't', 'h');

// A vertex of a cloth with one texture-coordinate set.
struct ClothVertex {
    float x, y, z, u, v;
};

GrMatrix ClothTranslation (float x, float y, float z, float scale = 1) {
    GrMatrix m = {};
    m.m[0][0] = m.m[1][1] = m.m[2][2] = scale;
    m.m[0][3]                         = x;
    m.m[1][3]                         = y;
    m.m[2][3]                         = z;
    m.flags                           = scale != 1 ? GR_MATRIX_SCALE : 0;
    return m;
}

CGrDynGeometry * ClothObject (HGrCloth cloth) {
    return static_cast<CGrDynGeometry *>(HandleGetObject(cloth, GR_GEOSET_KEY));
}

// Vertex 0 is locked at the origin; vertices 1.. lie along +x one unit apart.
// Triangles fan from vertex 0.
struct ClothStrip {
    std::vector<ClothVertex> vertices;
    std::vector<u16>         indices;

    explicit ClothStrip(u32 count) {
        for (u32 i = 0; i < count; ++i)
            vertices.push_back(ClothVertex { (float)i, 0, 0, (float)i / 8, 0.5f });
        for (u32 i = 1; i + 1 < count; ++i) {
            indices.push_back(0);
            indices.push_back((u16)i);
            indices.push_back((u16)(i + 1));
        }
    }
};

class ClothFixture : public GrTestContext::Fixture {
protected:
    void TearDown () override {
        for (HGrCloth cloth : m_cloths)
            HandleClose(cloth);
        GrClothSetEnabled(1);
        GrTestContext::Fixture::TearDown();
    }

    HGrCloth Make (const ClothStrip & strip, u32 lockCount = 1, u32 flags = 0, const u32 * groups = nullptr,
                   u32 groupCount = 1) {
        HGrCloth cloth = GrClothCreate(1, (u32)strip.vertices.size(), strip.vertices.data(), (u32)strip.indices.size(),
                                       strip.indices.data(), lockCount, groups, groupCount, nullptr, 0, nullptr, flags);
        if (cloth)
            m_cloths.push_back(cloth);
        return cloth;
    }

    // Updates against a single transform.
    void Update (HGrCloth cloth, float dt, u32 iterations, const GrMatrix & root, Vec3 gravity = { 0, 0, 0 },
                 float inertia = 1) {
        GrClothUpdateWithTransforms(cloth, dt, iterations, &root, 1, kClothTag, gravity, inertia);
    }

    std::vector<HGrCloth> m_cloths;
};

} // namespace GrClothTest

using namespace GrClothTest;

//============================================================================
// Records from model files that would index past the cloth's arrays
//============================================================================
TEST_F(ClothFixture, CreationRefusesRecordsThatIndexPastTheCloth) {
    const ClothStrip strip(4);
    const u32        badGroup[2]  = { 0, 2 };
    const u32        goodGroup[2] = { 0, 1 };
    const u16        badTri[3]    = { 0, 1, 4 };
    struct Case {
        const char * name;
        u32          texCount, lockCount, groupCount, flags;
        const u32 *  groups;
        const u16 *  indices;
        u32          refused;
    } cases[] = {
        { "fine", 1, 2, 2, 0, goodGroup, nullptr, 0 },
        { "no locked vertex", 1, 0, 1, 0, nullptr, nullptr, 1 },
        { "more locked than vertices", 1, 5, 1, 0, nullptr, nullptr, 1 },
        { "group past the groups", 1, 2, 2, 0, badGroup, nullptr, 1 },
        { "group past the single group", 1, 2, 0, 0, goodGroup, nullptr, 1 },
        { "triangle index past the vertices", 1, 1, 1, 0, nullptr, badTri, 1 },
        { "no texture coordinates", 0, 1, 1, 0, nullptr, nullptr, 1 },
        { "five texture coordinate sets", 5, 1, 1, 0, nullptr, nullptr, 1 },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(c.name);
        CTestLogCapture log;
        // Records of up to five sets: big enough for every case.
        std::vector<float> bytes(4 * 13, 0.0f);
        for (u32 i = 0; i < 4; ++i)
            bytes[i * (3 + 2 * (c.texCount ? c.texCount : 1))] = (float)i;
        const u16 * indices    = c.indices ? c.indices : strip.indices.data();
        const u32   indexCount = c.indices ? 3 : (u32)strip.indices.size();
        HGrCloth    cloth      = GrClothCreate(c.texCount, 4, bytes.data(), indexCount, indices, c.lockCount, c.groups,
                                               c.groupCount, nullptr, 0, nullptr, 0);
        EXPECT_EQ(cloth == nullptr, c.refused != 0);
        EXPECT_EQ(log.Count(L"Cloth refused"), (int)c.refused);
        if (cloth)
            HandleClose(cloth);
    }
}

TEST_F(ClothFixture, SoftLockGroupsAreCheckedForEveryVertex) {
    const ClothStrip strip(3);
    const u32        groups[3] = { 0, 0, 1 };
    CTestLogCapture  log;
    EXPECT_EQ(Make(strip, 1, GR_CLOTH_SOFT_LOCK, groups, 1), nullptr);
    EXPECT_NE(Make(strip, 1, 0, groups, 1), nullptr); // only the locked vertex's group is read
    EXPECT_NE(Make(strip, 1, GR_CLOTH_SOFT_LOCK, groups, 2), nullptr);
    EXPECT_EQ(log.Count(L"Cloth refused"), 1);
}

TEST_F(ClothFixture, LaterRecordsAreRefusedAndLeaveTheClothAsItWas) {
    const ClothStrip strip(4);
    HGrCloth         cloth = Make(strip, 1, 0, nullptr, 2);
    ASSERT_NE(cloth, nullptr);
    const u16   goodPair[1][2]   = { { 0, 3 } };
    const u16   badPair[1][2]    = { { 1, 4 } };
    const float rest[1]          = { 1.5f };
    const u16   lodTri[3]        = { 0, 1, 2 };
    const u16   badLodTri[3]     = { 0, 1, 3 };
    const float weights[2][3]    = { { 0.5f, 0.5f, 0 }, { 1, 0, 0 } };
    const u16   rebuild[2][3]    = { { 0, 1, 1 }, { 1, 1, 1 } };
    const u16   badRebuild[2][3] = { { 0, 1, 1 }, { 1, 2, 1 } };
    const u16   rebuild1[3][3]   = { { 0, 0, 0 }, { 0, 0, 0 }, { 0, 0, 0 } };
    const float weights1[3][3]   = {};

    CTestLogCapture log;
    struct Case {
        const char * name;
        bool         accepted;
    };
    std::vector<Case> cases = {
        { "constraint index past the vertices", GrClothSetConstraints(cloth, 0, 1, badPair, rest) },
        { "constraints for level 1 before it exists", GrClothSetConstraints(cloth, 1, 1, goodPair, rest) },
        { "collider transform past the groups",
          GrClothAddCollider(cloth, GR_CLOTH_COLLIDER_SPHERE, 2, Vec3 { 0, 0, 0 }, Vec3 { 0, 1, 0 }, 1) },
        { "unknown collider type", GrClothAddCollider(cloth, 3, 0, Vec3 { 0, 0, 0 }, Vec3 { 0, 1, 0 }, 1) },
        { "reduced level without the locked vertex", GrClothAddLod(cloth, 0, 0, nullptr, nullptr, nullptr) },
        { "reduced level larger than the cloth", GrClothAddLod(cloth, 5, 3, lodTri, nullptr, nullptr) },
        { "reduced level triangle past its vertices", GrClothAddLod(cloth, 2, 3, badLodTri, weights, rebuild) },
        { "rebuild index past the reduced level", GrClothAddLod(cloth, 2, 3, lodTri, weights, badRebuild) },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(c.accepted);
    }
    EXPECT_EQ(log.Count(L"Cloth refused"), (int)cases.size());
    u32 count;
    GrClothGetConstraints(cloth, 0, &count);
    EXPECT_EQ(count, 0u);
    GrClothSetLod(cloth, 1);
    EXPECT_EQ(GrClothGetLod(cloth), 0u); // no reduced level was added

    // The same calls with good data are taken.
    EXPECT_TRUE(GrClothSetConstraints(cloth, 0, 1, goodPair, rest));
    EXPECT_TRUE(GrClothAddCollider(cloth, GR_CLOTH_COLLIDER_PLANE, 1, Vec3 { 0, 0, 0 }, Vec3 { 0, 1, 0 }, 1));
    EXPECT_TRUE(GrClothAddLod(cloth, 1, 0, nullptr, weights1, rebuild1));
    EXPECT_TRUE(GrClothSetConstraints(cloth, 1, 0, nullptr, nullptr));
}

TEST_F(ClothFixture, ConstraintsAreSortedByFirstThenSecondIndex) {
    const ClothStrip strip(5);
    HGrCloth         cloth       = Make(strip);
    const u16        pairs[5][2] = { { 3, 1 }, { 0, 4 }, { 3, 0 }, { 1, 2 }, { 0, 2 } };
    const float      rest[5]     = { 31, 4, 30, 12, 2 };
    ASSERT_TRUE(GrClothSetConstraints(cloth, 0, 5, pairs, rest));
    u32                       count;
    const GrClothConstraint * c = GrClothGetConstraints(cloth, 0, &count);
    ASSERT_EQ(count, 5u);
    const u32   expect[5][2] = { { 0, 2 }, { 0, 4 }, { 1, 2 }, { 3, 0 }, { 3, 1 } };
    const float lengths[5]   = { 2, 4, 12, 30, 31 };
    for (u32 i = 0; i < 5; ++i) {
        EXPECT_EQ(c[i].index[0], expect[i][0]);
        EXPECT_EQ(c[i].index[1], expect[i][1]);
        EXPECT_EQ(c[i].restLength, lengths[i]);
    }
}

//============================================================================
// Stepping
//============================================================================
TEST_F(ClothFixture, SwitchedOffNeitherStepsNorDrawsAndResumes) {
    const ClothStrip strip(3);
    HGrCloth         cloth = Make(strip);
    const GrMatrix   root  = ClothTranslation(0, 0, 0);
    Update(cloth, 0, 1, root);
    EXPECT_EQ(ClothObject(cloth)->GetVertexCount(), 3u);
    EXPECT_EQ(ClothObject(cloth)->GetIndexCount(), 3u);

    GrClothSetEnabled(0);
    EXPECT_EQ(ClothObject(cloth)->GetVertexCount(), 0u);
    EXPECT_EQ(ClothObject(cloth)->GetIndexCount(), 0u);
    const float before = GrClothGetAccumulator(cloth);
    Update(cloth, 1, 1, root, Vec3 { 0, -10, 0 });
    EXPECT_EQ(GrClothGetAccumulator(cloth), before);
    EXPECT_EQ(GrClothGetPositions(cloth, 0, nullptr)[2].y, 0.0f);

    GrClothSetEnabled(1);
    EXPECT_EQ(ClothObject(cloth)->GetVertexCount(), 3u);
    Update(cloth, 1, 1, root, Vec3 { 0, -10, 0 });
    EXPECT_NEAR(GrClothGetPositions(cloth, 0, nullptr)[2].y, -10 * kClothStepSq, 1e-6f);
}

// However long the frame, at most one step runs; the free point falls as
// far as one step of the given acceleration takes it from rest.
TEST_F(ClothFixture, ALongFrameRunsOneStep) {
    const struct {
        float dt;
        float accumulator;
    } cases[] = {
        { 0.1f, 0 },
        { 0.05f, 2 * kClothStep - 0.05f },
        { 1.0f, 0 },
    };
    for (const auto & c : cases) {
        SCOPED_TRACE(c.dt);
        const ClothStrip strip(3);
        HGrCloth         cloth = Make(strip);
        const GrMatrix   root  = ClothTranslation(0, 0, 0);
        Update(cloth, 0, 3, root); // places the cloth at rest
        EXPECT_NEAR(GrClothGetAccumulator(cloth), kClothStep, 1e-7f);
        Update(cloth, c.dt, 3, root, Vec3 { 0, -9, 0 });
        EXPECT_NEAR(GrClothGetAccumulator(cloth), c.accumulator, 1e-6f);
        const Vec3 * prev;
        const Vec3 * curr = GrClothGetPositions(cloth, 0, &prev);
        EXPECT_NEAR(curr[2].y, -9 * kClothStepSq, 1e-6f);
        EXPECT_NEAR(curr[2].x, 2, 1e-6f);
        EXPECT_EQ(prev[2].y, 0.0f);
        EXPECT_EQ(curr[0].y, 0.0f); // pinned by its transform
    }
}

TEST_F(ClothFixture, ZeroTimeChangesNothingOncePlaced) {
    const ClothStrip strip(3);
    HGrCloth         cloth = Make(strip);
    const GrMatrix   root  = ClothTranslation(0, 0, 0);
    Update(cloth, 0, 1, root);
    Update(cloth, kClothStep, 1, root, Vec3 { 0, -9, 0 });
    const Vec3 * prev;
    const Vec3 * curr = GrClothGetPositions(cloth, 0, &prev);
    const Vec3   c2 = curr[2], p2 = prev[2];
    const float  acc = GrClothGetAccumulator(cloth);
    Update(cloth, 0, 1, root, Vec3 { 0, -9, 0 });
    curr = GrClothGetPositions(cloth, 0, &prev);
    EXPECT_EQ(curr[2].y, c2.y);
    EXPECT_EQ(prev[2].y, p2.y);
    EXPECT_EQ(GrClothGetAccumulator(cloth), acc);
}

// The first step places the cloth by its root (the locked vertex's
// transform); the free points start at rest there.
TEST_F(ClothFixture, TheFirstStepPlacesTheClothAtItsRoot) {
    const ClothStrip strip(3);
    HGrCloth         cloth = Make(strip);
    Update(cloth, 0, 0, ClothTranslation(5, 6, 7), Vec3 { 0, -9, 0 });
    const Vec3 * prev;
    const Vec3 * curr = GrClothGetPositions(cloth, 0, &prev);
    for (u32 i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(curr[i].x, 5 + (float)i, 1e-5f);
        EXPECT_NEAR(curr[i].y, 6 - 9 * kClothStepSq, 1e-5f);
        EXPECT_NEAR(curr[i].z, 7, 1e-5f);
        EXPECT_EQ(curr[i].y, prev[i].y); // no velocity
    }
}

// A root that moves more than 40 units in one step carries every point
// along from its previous position with no velocity; 39 units is motion,
// and the cloth trails it by 30 x V / inertia.
TEST_F(ClothFixture, JumpsOfMoreThanFortyUnitsCarryTheCloth) {
    const float inertia = 2;
    for (float move : { 41.0f, 39.0f }) {
        SCOPED_TRACE(move);
        const ClothStrip strip(3);
        HGrCloth         cloth = Make(strip);
        Update(cloth, 0, 0, ClothTranslation(0, 0, 0));
        // One step of free fall gives the points a velocity.
        Update(cloth, kClothStep, 0, ClothTranslation(0, 0, 0), Vec3 { 0, -9, 0 }, inertia);
        const Vec3 * prev;
        const Vec3 * curr = GrClothGetPositions(cloth, 0, &prev);
        const Vec3   c    = curr[2];
        const Vec3   p    = prev[2];
        Update(cloth, kClothStep, 0, ClothTranslation(move, 0, 0), Vec3 { 0, -9, 0 }, inertia);
        curr = GrClothGetPositions(cloth, 0, &prev);
        if (move > 40) {
            EXPECT_NEAR(curr[2].x, p.x + move, 1e-4f);
            EXPECT_NEAR(curr[2].y, p.y - 9 * kClothStepSq, 1e-6f);
            EXPECT_EQ(curr[2].x, prev[2].x);
            EXPECT_EQ(curr[2].y, prev[2].y);
        }
        else {
            const float ax = -(move / kClothStep) / inertia;
            EXPECT_NEAR(curr[2].x, 2 * c.x - p.x + ax * kClothStepSq, 1e-4f);
            EXPECT_NEAR(curr[2].y, 2 * c.y - p.y - 9 * kClothStepSq, 1e-6f);
            EXPECT_NE(curr[2].y, prev[2].y);
        }
    }
}

TEST_F(ClothFixture, ScalingTheRootScalesRestLengthsOnce) {
    const ClothStrip strip(3);
    HGrCloth         cloth       = Make(strip);
    const u16        pairs[2][2] = { { 0, 1 }, { 1, 2 } };
    const float      rest[2]     = { 1, 1.5f };
    ASSERT_TRUE(GrClothSetConstraints(cloth, 0, 2, pairs, rest));
    Update(cloth, 0, 0, ClothTranslation(0, 0, 0));
    // The root's scale is the fast estimate of its row length, good to
    // about 1/256; a scale seen again must not scale a second time.
    const float scales[] = { 2, 2, 2, 1 };
    float       last[2]  = { 0, 0 };
    for (u32 i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const float s = scales[i];
        Update(cloth, kClothStep, 0, ClothTranslation(0, 0, 0, s));
        u32                       count;
        const GrClothConstraint * c = GrClothGetConstraints(cloth, 0, &count);
        EXPECT_NEAR(c[0].restLength, 1 * s, s / 128);
        EXPECT_NEAR(c[1].restLength, 1.5f * s, s / 128);
        if (i == 1 || i == 2) {
            EXPECT_EQ(c[0].restLength, last[0]);
            EXPECT_EQ(c[1].restLength, last[1]);
        }
        last[0] = c[0].restLength;
        last[1] = c[1].restLength;
    }
}

TEST_F(ClothFixture, AScaledRootAtTheFirstStepScalesRestLengths) {
    const ClothStrip strip(3);
    HGrCloth         cloth       = Make(strip);
    const u16        pairs[1][2] = { { 0, 1 } };
    const float      rest[1]     = { 1 };
    ASSERT_TRUE(GrClothSetConstraints(cloth, 0, 1, pairs, rest));
    Update(cloth, 0, 0, ClothTranslation(0, 0, 0, 3));
    u32 count;
    EXPECT_NEAR(GrClothGetConstraints(cloth, 0, &count)[0].restLength, 3, 3.0f / 128);
}

// One relaxation of a stretched pair moves both ends toward each other by
// the first-order correction; then the locked end goes back to its target.
// Iterations 0 leave the locked end where the step put it.
TEST_F(ClothFixture, RelaxationAndPinning) {
    for (u32 iterations : { 0u, 1u }) {
        SCOPED_TRACE(iterations);
        ClothStrip strip(2);
        strip.vertices[1].x = 2;
        strip.indices.clear();
        HGrCloth    cloth       = Make(strip);
        const u16   pairs[1][2] = { { 0, 1 } };
        const float rest[1]     = { 1 };
        ASSERT_TRUE(GrClothSetConstraints(cloth, 0, 1, pairs, rest));
        Update(cloth, 0, iterations, ClothTranslation(0, 0, 0), Vec3 { 0, -3, 0 });
        const Vec3 * curr = GrClothGetPositions(cloth, 0, nullptr);
        // d = 2, c = 1: f = 5, a = f / 2c = 2.5, k = 2c / f = 0.4,
        // l = k (a - c) / 2 = 0.3, each end moves 0.3 x 2 = 0.6.
        const float fall = -3 * kClothStepSq;
        if (iterations) {
            EXPECT_NEAR(curr[1].x, 1.4f, 0.01f);
            EXPECT_EQ(curr[0].x, 0.0f);
            EXPECT_EQ(curr[0].y, 0.0f);
        }
        else {
            EXPECT_NEAR(curr[1].x, 2, 1e-6f);
            EXPECT_NEAR(curr[0].y, fall, 1e-6f);
        }
    }
}

// Each kind pushes a free point out by the same first-order approximation:
// a point at distance v inside radius r goes to v r / ((r^2 + v^2) / 2r).
TEST_F(ClothFixture, CollidersPushFreePointsOut) {
    const struct {
        const char * name;
        u32          type;
        Vec3         point, direction;
        float        radius;
        Vec3         start, expect;
    } cases[] = {
        { "sphere inside", GR_CLOTH_COLLIDER_SPHERE, { 0, 0, 0 }, { 0, 0, 0 }, 1, { 0.5f, 0, 0 }, { 0.8f, 0, 0 } },
        { "sphere outside", GR_CLOTH_COLLIDER_SPHERE, { 0, 0, 0 }, { 0, 0, 0 }, 1, { 1.5f, 0, 0 }, { 1.5f, 0, 0 } },
        { "plane below", GR_CLOTH_COLLIDER_PLANE, { 0, 1, 0 }, { 0, 2, 0 }, 0, { 3, 0.7f, 0 }, { 3, 1, 0 } },
        { "plane above", GR_CLOTH_COLLIDER_PLANE, { 0, 1, 0 }, { 0, 2, 0 }, 0, { 3, 1.5f, 0 }, { 3, 1.5f, 0 } },
        { "cylinder inside", GR_CLOTH_COLLIDER_CYLINDER, { 0, 0, 0 }, { 0, 3, 0 }, 1, { 0.5f, 2, 0 }, { 0.8f, 2, 0 } },
        { "cylinder before its start",
          GR_CLOTH_COLLIDER_CYLINDER,
          { 0, 0, 0 },
          { 0, 3, 0 },
          1,
          { 0.5f, -1, 0 },
          { 0.5f, -1, 0 } },
    };
    for (const auto & c : cases) {
        SCOPED_TRACE(c.name);
        ClothStrip strip(2);
        strip.vertices[0] = ClothVertex { 10, 10, 10, 0, 0 };
        strip.vertices[1] = ClothVertex { c.start.x, c.start.y, c.start.z, 0, 0 };
        strip.indices.clear();
        HGrCloth cloth = Make(strip);
        ASSERT_TRUE(GrClothAddCollider(cloth, c.type, 0, c.point, c.direction, c.radius));
        Update(cloth, 0, 1, ClothTranslation(0, 0, 0));
        const Vec3 * curr = GrClothGetPositions(cloth, 0, nullptr);
        EXPECT_NEAR(curr[1].x, c.expect.x, 0.01f);
        EXPECT_NEAR(curr[1].y, c.expect.y, 0.01f);
        EXPECT_NEAR(curr[1].z, c.expect.z, 0.01f);
        EXPECT_EQ(curr[0].x, 10.0f); // locked points are never pushed
    }
}

TEST_F(ClothFixture, CollidersFollowTheirTransformAndItsScale) {
    ClothStrip strip(2);
    strip.vertices[1] = ClothVertex { 5, 0, 0, 0, 0 };
    strip.indices.clear();
    HGrCloth cloth = Make(strip, 1, 0, nullptr, 2);
    ASSERT_TRUE(GrClothAddCollider(cloth, GR_CLOTH_COLLIDER_SPHERE, 1, Vec3 { 0, 0, 0 }, Vec3 { 0, 0, 0 }, 1));
    // The sphere sits at x = 4 with radius 2: the point is 1 inside, at v = 1.
    const GrMatrix transforms[2] = { ClothTranslation(0, 0, 0), ClothTranslation(4, 0, 0, 2) };
    GrClothUpdateWithTransforms(cloth, 0, 1, transforms, 2, kClothTag, Vec3 { 0, 0, 0 }, 1);
    // 1 x 2 / ((4 + 1) / 4) = 1.6 from the centre.
    EXPECT_NEAR(GrClothGetPositions(cloth, 0, nullptr)[1].x, 5.6f, 0.02f);
}

//============================================================================
// Levels of detail
//============================================================================
TEST_F(ClothFixture, LevelsClampAndTheWayBackRebuildsAtRest) {
    const ClothStrip strip(4);
    HGrCloth         cloth = Make(strip);
    GrClothSetLod(cloth, 3);
    EXPECT_EQ(GrClothGetLod(cloth), 0u);

    const u16   tri[3]        = { 0, 1, 2 };
    const float weights[1][3] = { { 0.25f, 0.5f, 0.25f } };
    const u16   rebuild[1][3] = { { 0, 1, 2 } };
    ASSERT_TRUE(GrClothAddLod(cloth, 3, 3, tri, weights, rebuild));
    GrClothSetLod(cloth, 7);
    EXPECT_EQ(GrClothGetLod(cloth), 1u);
    EXPECT_EQ(ClothObject(cloth)->GetVertexCount(), 3u);

    const GrMatrix root = ClothTranslation(0, 0, 0);
    Update(cloth, 0, 0, root);
    Update(cloth, kClothStep, 0, root, Vec3 { 0, -9, 0 });
    const Vec3 * prev;
    const Vec3 * curr = GrClothGetPositions(cloth, 1, &prev);
    const Vec3   v0 = curr[0], v1 = curr[1], v2 = curr[2];

    GrClothSetLod(cloth, 0);
    EXPECT_EQ(GrClothGetLod(cloth), 0u);
    EXPECT_EQ(GrClothGetAccumulator(cloth), 0.0f);
    curr = GrClothGetPositions(cloth, 0, &prev);
    EXPECT_FLOAT_EQ(curr[3].x, 0.25f * v0.x + 0.5f * v1.x + 0.25f * v2.x);
    EXPECT_FLOAT_EQ(curr[3].y, 0.25f * v0.y + 0.5f * v1.y + 0.25f * v2.y);
    EXPECT_EQ(prev[3].x, curr[3].x);
    EXPECT_EQ(prev[3].y, curr[3].y);
    EXPECT_EQ(curr[2].y, v2.y); // shared vertices carry over
    EXPECT_EQ(ClothObject(cloth)->GetVertexCount(), 4u);
}

//============================================================================
// Output
//============================================================================
TEST_F(ClothFixture, DoubleSidedDrawsEveryTriangleTwice) {
    const ClothStrip strip(4);
    HGrCloth         cloth = Make(strip, 1, GR_CLOTH_DOUBLE_SIDED);
    u32              count;
    const u16 *      ib = GrClothGetIndices(cloth, 0, &count);
    ASSERT_EQ(count, 2 * (u32)strip.indices.size());
    for (u32 t = 0; t < strip.indices.size(); t += 3) {
        const u16 * front = ib + t;
        const u16 * back  = ib + strip.indices.size() + t;
        EXPECT_EQ(front[0], strip.indices[t]);
        EXPECT_EQ(back[0], 4 + strip.indices[t + 2]);
        EXPECT_EQ(back[1], 4 + strip.indices[t + 1]);
        EXPECT_EQ(back[2], 4 + strip.indices[t]);
    }
    CGrDynGeometry * object = ClothObject(cloth);
    EXPECT_EQ(object->GetVertexCount(), 8u);
    EXPECT_EQ(object->GetIndexCount(), count);

    Update(cloth, 0, 1, ClothTranslation(0, 0, 0));
    float            out[8][8];
    std::vector<u16> indices(count);
    u32              transformed = 0;
    const GrMatrix   world       = ClothTranslation(0, 0, 0);
    object->OutputVertices(8, out, object->GetState(), count, indices.data(), &world, nullptr, &transformed, 0);
    EXPECT_EQ(transformed, 1u);
    EXPECT_EQ(memcmp(indices.data(), ib, count * sizeof(u16)), 0);
    for (u32 i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        for (u32 k = 0; k < 3; ++k) {
            EXPECT_EQ(out[i + 4][k], out[i][k]);
            EXPECT_EQ(out[i + 4][3 + k], -out[i][3 + k]);
        }
        EXPECT_NEAR(out[i][0], (float)i, 1e-5f);
        EXPECT_EQ(out[i][6], strip.vertices[i].u);
        EXPECT_EQ(out[i + 4][7], strip.vertices[i].v);
    }
}

// The summed face normals of a square of two triangles, and their
// normalised form.
TEST_F(ClothFixture, NormalsSumFacesAndNormaliseOnRequest) {
    for (u32 flags : { 0u, (u32)GR_CLOTH_NORMALIZE }) {
        SCOPED_TRACE(flags);
        ClothStrip strip(4);
        strip.vertices[0] = ClothVertex { 0, 0, 0, 0, 0 };
        strip.vertices[1] = ClothVertex { 2, 0, 0, 0, 0 };
        strip.vertices[2] = ClothVertex { 2, 2, 0, 0, 0 };
        strip.vertices[3] = ClothVertex { 0, 2, 0, 0, 0 };
        strip.indices     = { 0, 1, 2, 0, 2, 3 };
        HGrCloth cloth    = Make(strip, 1, flags);
        Update(cloth, 0, 0, ClothTranslation(0, 0, 0));
        Update(cloth, kClothStep, 0, ClothTranslation(0, 0, 0));
        CGrDynGeometry * object = ClothObject(cloth);
        float            out[4][8];
        u16              indices[6];
        u32              transformed;
        const GrMatrix   world = ClothTranslation(0, 0, 0);
        object->OutputVertices(4, out, object->GetState(), 6, indices, &world, nullptr, &transformed, 0);
        // Each triangle's cross product is (0, 0, 4); vertices 0 and 2 are in both.
        const float sums[4] = { 8, 4, 8, 4 };
        for (u32 i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(out[i][3], 0.0f);
            EXPECT_EQ(out[i][4], 0.0f);
            EXPECT_NEAR(out[i][5], flags ? 1.0f : sums[i], flags ? 0.01f : 1e-5f);
        }
    }
}

// Locked vertices are drawn where their transforms put their rest
// positions; free ones where the simulation has them, between the last two
// steps by the time left over.
TEST_F(ClothFixture, OutputInterpolatesBetweenTheLastTwoSteps) {
    const ClothStrip strip(3);
    HGrCloth         cloth = Make(strip);
    const GrMatrix   root  = ClothTranslation(0, 0, 0);
    Update(cloth, 0, 0, root);
    Update(cloth, kClothStep, 0, root, Vec3 { 0, -9, 0 });
    // Half a step left over: half way between the steps.
    Update(cloth, kClothStep / 2, 0, root, Vec3 { 0, -9, 0 });
    CGrDynGeometry * object = ClothObject(cloth);
    float            out[3][8];
    u16              indices[3];
    u32              transformed;
    const GrMatrix   world = ClothTranslation(1, 2, 3);
    object->OutputVertices(3, out, object->GetState(), 3, indices, &world, nullptr, &transformed, 0);
    const Vec3 * prev;
    const Vec3 * curr = GrClothGetPositions(cloth, 0, &prev);
    EXPECT_NEAR(out[2][1], 2 + 0.5f * (prev[2].y + curr[2].y), 1e-5f);
    EXPECT_NEAR(out[2][0], 1 + 2, 1e-5f);
    EXPECT_NEAR(out[0][0], 1, 1e-6f);
    EXPECT_NEAR(out[0][1], 2, 1e-6f);
    EXPECT_EQ(object->GetKindValue(), kClothTag);
    EXPECT_ASSERTION(object->OutputVertices(3, out, GR_FVF_POSITION, 3, indices, &world, nullptr, &transformed, 0),
                     "vertexFvf == m_fvf");
}

//============================================================================
// Through a model
//============================================================================
namespace GrClothTest {

// Models need materials, which need textures, which need a device.
class ClothModelFixture : public ClothFixture {
protected:
    void SetUp () override {
        ClothFixture::SetUp();
        GrDeviceResetForTest();
        m_device = GrDeviceCreate(GR_INTERFACE_NULL, 0, nullptr);
        ASSERT_NE(m_device, nullptr);
    }
    void TearDown () override {
        if (m_device)
            HandleClose(m_device);
        GrDeviceResetForTest();
        ClothFixture::TearDown();
    }

    GrTestBackend::Backend m_backend;
    HGrDevice              m_device = nullptr;
};

} // namespace GrClothTest

TEST_F(ClothModelFixture, TheClothOfARefusedModelWaitsInsteadOfEndingTheProcess) {
    // Beside geometry whose group data the combiner refuses (an index array
    // shorter than its influences), the whole model is refused; updating its
    // cloth must leave the cloth where it is.
    const ClothStrip strip(3);
    HGrCloth         cloth = Make(strip);
    ASSERT_NE(cloth, nullptr);
    const float       positions[3][3] = { { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 } };
    HGrGeoset         bad             = GrTestShortGroupGeoset(positions, 3);
    HGrMaterial       material        = GrTestPlainMaterial();
    const HGrGeometry geometry[2]  = { bad, cloth };
    const HGrMaterial materials[2] = { material, material };
    CTestLogCapture   log;
    HGrModel          model = GrModelCreate(2, geometry, materials, nullptr, nullptr);
    GrMaterialClose(material);
    HandleClose(bad);
    EXPECT_EQ(1, log.Count(L"the model is not drawn"));
    GrTransformSetIdentity(GR_TRANSFORM_WORLD);
    GrTransformTranslate(GR_TRANSFORM_WORLD, Vec3 { 3, 4, 5 });
    GrModelSetWorldTransform(model, 0);

    std::vector<Vec3> before(GrClothGetPositions(cloth, 0, nullptr), GrClothGetPositions(cloth, 0, nullptr) + 3);
    GrClothUpdate(cloth, 0.1f, 1, model, 1, Vec3 { 0, 0, -10 }, 1);
    const Vec3 * after = GrClothGetPositions(cloth, 0, nullptr);
    for (u32 i = 0; i < 3; ++i) {
        EXPECT_EQ(before[i].x, after[i].x) << i;
        EXPECT_EQ(before[i].y, after[i].y) << i;
        EXPECT_EQ(before[i].z, after[i].z) << i;
    }
    GrModelClose(model);
}

TEST_F(ClothModelFixture, UpdateStepsAgainstTheModelsTransformsAndTag) {
    const ClothStrip strip(3);
    HGrCloth         cloth = Make(strip);
    ASSERT_NE(cloth, nullptr);
    HGrTexture  texture  = GrTextureCreateEmpty(GR_FORMAT_ARGB8888, Coord2u { 4, 4 }, 0, 0);
    const i32   op[1]    = { 0 };
    HGrMaterial material = GrMaterialCreate(1, &texture, op, nullptr, nullptr, nullptr, 0, 0);
    HandleClose(texture);
    const HGrGeometry geometry[1] = { cloth };
    GrTransformSetIdentity(GR_TRANSFORM_WORLD);
    GrTransformTranslate(GR_TRANSFORM_WORLD, Vec3 { 3, 4, 5 });
    HGrModel model = GrModelCreate(1, geometry, &material, nullptr, nullptr);
    GrMaterialClose(material);
    GrModelSetWorldTransform(model, 0);
    GrModelSetTag(model, kClothTag);

    GrClothUpdate(cloth, 0, 1, model, 0, Vec3 { 0, 0, 0 }, 1);
    const Vec3 * curr = GrClothGetPositions(cloth, 0, nullptr);
    for (u32 i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(curr[i].x, 3 + (float)i, 1e-5f);
        EXPECT_NEAR(curr[i].y, 4, 1e-5f);
        EXPECT_NEAR(curr[i].z, 5, 1e-5f);
    }
    EXPECT_EQ(ClothObject(cloth)->GetKindValue(), kClothTag);
    // Handles of other objects are not cloths.
    EXPECT_ASSERTION(GrClothUpdate(model, 0, 1, model, 0, Vec3 { 0, 0, 0 }, 1), "accessKey");
    HGrDynaset set = GrDynasetCreate(GR_FVF_POSITION, 0);
    EXPECT_ASSERTION(GrClothSetLod(set, 0), "HGrCloth");
    HandleClose(set);
    GrModelClose(model);
}
