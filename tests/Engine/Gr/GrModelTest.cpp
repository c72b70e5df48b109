// GrModelTest: models: the combiner of world slots, world matrices, settings, clones, ray tests, baking and bounds.
#include "Engine/Gr/GrModel.h"

#include "Base/Rtl/Log.h"
#include "Engine/Gr/GrBound.h"
#include "Engine/Gr/GrDyn.h"
#include "Engine/Gr/GrGeo.h"
#include "Engine/Gr/GrLight.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrModelInt.h"
#include "Engine/Gr/GrStage.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Gr/GrTrans.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/GrDevInt.h"
#include "Engine/Gr/GrForTest.h"
#include "GrTestBackend.h"
#include "GrTestContext.h"
#include "TestUtil.h"

#include <gtest/gtest.h>
#include <math.h>
#include <stdlib.h>
#include <vector>

namespace GrModelTest {

struct GroupVertex {
    float x, y, z;
    u32   group;
};

// A one-layer material over a small texture; texTransform -1 for none.
// texArray: the layer's texture-coordinate set.
HGrMaterial ModelTestMaterial (i32 texTransform = -1, u32 sortOrder = 0, i32 texArray = 0) {
    HGrTexture  texture  = GrTextureCreateEmpty(GR_FORMAT_ARGB8888, Coord2u { 4, 4 }, 0, 0);
    const i32   op[1]    = { 0 };
    const i32   xfm[1]   = { texTransform };
    const i32   arr[1]   = { texArray };
    const u32   flg[1]   = { texTransform >= 0 ? (u32)GR_TEXFLAG_TRANSFORM : 0u };
    HGrMaterial material = GrMaterialCreate(1, &texture, op, flg, arr, xfm, 0, sortOrder);
    // The material holds its own reference.
    HandleClose(texture);
    return material;
}

// Dynamic geometry whose groups and bound the test sets.
class ModelTestDyn : public CGrDynGeometry {
public:
    const GrBound * GetBound () override { return &m_bound; }
    u32             GetGroupCount () override { return m_groups; }
    const u32 *     GetGroupInfluences () override { return m_influences.data(); }
    u32             GetTransformCount () override { return m_transforms; }
    u32             GetVertexCount () override { return 3; }
    u32             GetIndexCount () override { return 3; }
    u32             GetState () override { return 0; }

    GrBound          m_bound {};
    u32              m_groups     = 1;
    std::vector<u32> m_influences = { 1, 0 };
    u32              m_transforms = 1;
};

GrMatrix ModelTestRows (const float r0[4], const float r1[4], const float r2[4]) {
    GrMatrix m;
    GrMatrixFromRows(&m, r0, r1, r2);
    return m;
}

GrMatrix ModelTestTranslation (float x, float y, float z) {
    const float r0[4] = { 1, 0, 0, x };
    const float r1[4] = { 0, 1, 0, y };
    const float r2[4] = { 0, 0, 1, z };
    return ModelTestRows(r0, r1, r2);
}

// Rotation about z by angle radians, uniform scale s, then translation.
GrMatrix ModelTestPlacement (float angle, float s, float x, float y, float z) {
    const float c     = cosf(angle) * s;
    const float n     = sinf(angle) * s;
    const float r0[4] = { c, -n, 0, x };
    const float r1[4] = { n, c, 0, y };
    const float r2[4] = { 0, 0, s, z };
    return ModelTestRows(r0, r1, r2);
}

Vec3 ModelTestApply (const GrMatrix & m, const Vec3 & p) {
    return Vec3 { m.m[0][0] * p.x + m.m[0][1] * p.y + m.m[0][2] * p.z + m.m[0][3],
                  m.m[1][0] * p.x + m.m[1][1] * p.y + m.m[1][2] * p.z + m.m[1][3],
                  m.m[2][0] * p.x + m.m[2][1] * p.y + m.m[2][2] * p.z + m.m[2][3] };
}

// Plain ray-triangle intersection (both faces): distance along dir, or -1.
float ModelTestRayTriangle (const Vec3 & o, const Vec3 & d, const Vec3 & a, const Vec3 & b, const Vec3 & c) {
    const Vec3  e1  = { b.x - a.x, b.y - a.y, b.z - a.z };
    const Vec3  e2  = { c.x - a.x, c.y - a.y, c.z - a.z };
    const Vec3  p   = { d.y * e2.z - d.z * e2.y, d.z * e2.x - d.x * e2.z, d.x * e2.y - d.y * e2.x };
    const float det = e1.x * p.x + e1.y * p.y + e1.z * p.z;
    if (fabsf(det) < 1e-12f)
        return -1;
    const Vec3  t = { o.x - a.x, o.y - a.y, o.z - a.z };
    const float u = (t.x * p.x + t.y * p.y + t.z * p.z) / det;
    if (u < 0 || u > 1)
        return -1;
    const Vec3  q = { t.y * e1.z - t.z * e1.y, t.z * e1.x - t.x * e1.z, t.x * e1.y - t.y * e1.x };
    const float v = (d.x * q.x + d.y * q.y + d.z * q.z) / det;
    if (v < 0 || u + v > 1)
        return -1;
    const float dist = (e2.x * q.x + e2.y * q.y + e2.z * q.z) / det;
    return dist >= 0 ? dist : -1;
}

class ModelFixture : public GrTestContext::Fixture {
protected:
    void SetUp () override {
        GrTestContext::Fixture::SetUp();
        GrTransformSetIdentity(GR_TRANSFORM_WORLD);
        m_material = ModelTestMaterial();
    }
    void TearDown () override {
        for (HGrModel m : m_models)
            GrModelClose(m);
        for (HGrGeoset g : m_sets)
            HandleClose(g);
        GrMaterialClose(m_material);
        GrTransformSetIdentity(GR_TRANSFORM_WORLD);
        GrTestContext::Fixture::TearDown();
    }

    // One triangle per group; group g's triangle lies at height 10 g around
    // the z axis, wound to face a ray coming up from below.
    HGrGeoset Grouped (const std::vector<u32> & counts, const std::vector<u32> & slots) {
        std::vector<GroupVertex> v;
        std::vector<u16>         idx;
        for (u32 g = 0; g < counts.size(); ++g) {
            const float h = 10.0f * g;
            v.push_back({ -1, -1, h, g });
            v.push_back({ 0, 1, h, g });
            v.push_back({ 1, -1, h, g });
            for (u16 k = 0; k < 3; ++k)
                idx.push_back((u16)(3 * g + k));
        }
        HGrGeoset set =
            GrGeosetCreateGrouped((u32)v.size(), GR_FVF_POSITION | GR_FVF_GROUP, v.data(), (u32)idx.size(), idx.data(),
                                  (u32)counts.size(), counts.data(), (u32)slots.size(), slots.data(), 0);
        m_sets.push_back(set);
        return set;
    }
    HGrGeoset Triangle (const Vec3 & a, const Vec3 & b, const Vec3 & c) {
        const Vec3 v[3]   = { a, b, c };
        const u16  idx[3] = { 0, 1, 2 };
        HGrGeoset  set    = GrGeosetCreate(3, GR_FVF_POSITION, v, 3, idx, 0);
        m_sets.push_back(set);
        return set;
    }
    HGrModel Model (std::vector<HGrGeometry> geometry) {
        std::vector<HGrMaterial> materials(geometry.size(), m_material);
        HGrModel model = GrModelCreate((unsigned)geometry.size(), geometry.data(), materials.data(), nullptr, nullptr);
        m_models.push_back(model);
        return model;
    }
    HGrModel Keep (HGrModel model) {
        m_models.push_back(model);
        return model;
    }
    static void SetWorld (HGrModel model, u32 slot, const GrMatrix & m) {
        GrTransformSetMatrix(GR_TRANSFORM_WORLD, &m);
        GrModelSetWorldTransform(model, slot);
    }

    HGrMaterial            m_material = nullptr;
    std::vector<HGrModel>  m_models;
    std::vector<HGrGeoset> m_sets;
};

void ModelExpectMatrix (const GrMatrix & got, const GrMatrix & want) {
    for (unsigned r = 0; r < 3; ++r)
        for (unsigned c = 0; c < 4; ++c)
            EXPECT_NEAR(got.m[r][c], want.m[r][c], 1e-5f) << "row " << r << " column " << c;
}

//============================================================================
// The combiner
//============================================================================
struct ModelCombinerCase {
    const char *     name;
    std::vector<u32> counts; // influences per group
    std::vector<u32> slots;  // the groups' world slots in order
    std::vector<u32> instructions;
    std::vector<u32> storage; // the entry of each world slot
    u32              entries;
};

const u32 kEnd = 0xFFFFFFFF;

const ModelCombinerCase kModelCombinerCases[] = {
    // Slots 0 and 1 are stored in the one-slot groups 0 and 1; group 2 blends them.
    { "two singles and a blend", { 1, 1, 2 }, { 0, 1, 0, 1 }, { kEnd, kEnd, 2, 0, 1, kEnd, kEnd }, { 0, 1 }, 3 },
    // Slot 0 keeps the group's entry, slot 1 gets the extra entry 1.
    { "one blend", { 2 }, { 0, 1 }, { kEnd, kEnd, 0, 0, 1, kEnd, kEnd }, { 0, 1 }, 2 },
    // Two one-slot groups on slot 0: the higher group holds it, the lower copies it.
    { "shared single", { 1, 1 }, { 0, 0 }, { kEnd, kEnd, kEnd, 0, 1, kEnd }, { 1 }, 2 },
    // Slots 1 to 3 go with the three-blend (fewer influences); slot 1, the
    // lowest, keeps its entry and slots 3 and 2 get entries 2 and 3.
    { "four and three",
      { 4, 3 },
      { 0, 1, 2, 3, 1, 2, 3 },
      { 0, 0, 1, 3, 2, kEnd, 1, 1, 3, 2, kEnd, kEnd, kEnd },
      { 0, 1, 3, 2 },
      4 },
};

class ModelCombinerTest : public ModelFixture, public ::testing::WithParamInterface<ModelCombinerCase> {};

TEST_P(ModelCombinerTest, InstructionsAndStorage) {
    const ModelCombinerCase & c     = GetParam();
    HGrModel                  model = Model({ Grouped(c.counts, c.slots) });
    CGrModel *                ptr   = IGrModelFromHandle(model);
    EXPECT_EQ(std::vector<u32>(ptr->m_combineInstructions.begin(), ptr->m_combineInstructions.end()), c.instructions);
    EXPECT_EQ(std::vector<u32>(ptr->m_worldToCombined.begin(), ptr->m_worldToCombined.end()), c.storage);
    EXPECT_EQ(ptr->m_combined.Count(), c.entries);
    EXPECT_EQ(ptr->m_groupRange[1], (u32)c.counts.size());
}

INSTANTIATE_TEST_SUITE_P(Layouts, ModelCombinerTest, ::testing::ValuesIn(kModelCombinerCases),
                         [] (const ::testing::TestParamInfo<ModelCombinerCase> & info) {
                             std::string name = info.param.name;
                             for (char & ch : name)
                                 if (ch == ' ')
                                     ch = '_';
                             return name;
                         });

TEST_F(ModelFixture, BlendedGroupIsTheAverageOfItsSlots) {
    HGrModel   model = Model({ Grouped({ 1, 1, 2 }, { 0, 1, 0, 1 }) });
    CGrModel * ptr   = IGrModelFromHandle(model);
    GrMatrix   a     = ModelTestPlacement(0.5f, 2.0f, 10, 20, 30);
    GrMatrix   b     = ModelTestTranslation(-4, 8, 100);
    SetWorld(model, 0, a);
    SetWorld(model, 1, b);

    u32              count;
    const GrMatrix * groups = IGrModelGetSubmodelMatrices(ptr, 0, &count);
    ASSERT_EQ(count, 3u);
    GrMatrix avg = a;
    for (unsigned r = 0; r < 3; ++r)
        for (unsigned k = 0; k < 4; ++k)
            avg.m[r][k] = (a.m[r][k] + b.m[r][k]) * 0.5f;
    ModelExpectMatrix(groups[0], a);
    ModelExpectMatrix(groups[1], b);
    ModelExpectMatrix(groups[2], avg);
    EXPECT_EQ(groups[2].flags, a.flags | b.flags);

    // The group's spheres follow: group 2's triangle (at height 20) through
    // the blend, the others translated or rotated.
    u32              sphereCount;
    const GrSphere * spheres = IGrModelGetBoundSpheres(ptr, &sphereCount);
    ASSERT_EQ(sphereCount, 3u);
    // Each triangle's box centre is (0, 0, h); its farthest corner is (+-1, -1).
    const float r  = sqrtf(2.0f);
    Vec3        c0 = ModelTestApply(a, Vec3 { 0, 0, 0 });
    Vec3        c2 = ModelTestApply(avg, Vec3 { 0, 0, 20 });
    EXPECT_NEAR(spheres[0].x, c0.x, 1e-4f);
    EXPECT_NEAR(spheres[0].z, c0.z, 1e-4f);
    // Sphere radii and scales come through the fast square root: each good
    // to about 0.2 %.
    EXPECT_NEAR(spheres[0].r, r * 2.0f, 0.006f * r * 2.0f);
    EXPECT_NEAR(spheres[1].x, -4.0f, 1e-4f);
    EXPECT_NEAR(spheres[1].z, 110.0f, 1e-4f);
    EXPECT_NEAR(spheres[1].r, r, 3e-3f);
    EXPECT_NEAR(spheres[2].x, c2.x, 1e-4f);
    EXPECT_NEAR(spheres[2].y, c2.y, 1e-4f);
    EXPECT_NEAR(spheres[2].z, c2.z, 1e-4f);
}

TEST_F(ModelFixture, FourInfluencesAverageWithTheQuarter) {
    HGrModel   model = Model({ Grouped({ 4 }, { 0, 1, 2, 3 }) });
    CGrModel * ptr   = IGrModelFromHandle(model);
    GrMatrix   m[4];
    for (u32 i = 0; i < 4; ++i) {
        m[i] = ModelTestPlacement(0.3f * i, 1.0f + i, 3.0f * i, -2.0f * i, 7.0f);
        SetWorld(model, i, m[i]);
    }
    u32              count;
    const GrMatrix * groups = IGrModelGetSubmodelMatrices(ptr, 0, &count);
    ASSERT_EQ(count, 1u);
    GrMatrix want = m[0];
    for (unsigned r = 0; r < 3; ++r)
        for (unsigned k = 0; k < 4; ++k)
            want.m[r][k] = (m[0].m[r][k] + m[1].m[r][k] + m[2].m[r][k] + m[3].m[r][k]) * 0.25f;
    ModelExpectMatrix(groups[0], want);
}

TEST_F(ModelFixture, BoundsFollowSlotsFirstReadAsMatrices) {
    // The transform upcalls read matrices alone; the spheres, the submodel
    // bound and the ray test asked afterwards must still see the new slot.
    HGrModel   model = Model({ Grouped({ 1 }, { 0 }) });
    CGrModel * ptr   = IGrModelFromHandle(model);
    u32        count;
    for (float x : { 40.0f, -300.0f }) {
        SCOPED_TRACE(x);
        SetWorld(model, 0, ModelTestTranslation(x, 5, 0));
        EXPECT_EQ(IGrModelGetSubmodelMatrices(ptr, 0, &count)->m[0][3], x);
        const GrSphere * spheres = IGrModelGetBoundSpheres(ptr, &count);
        ASSERT_EQ(count, 1u);
        EXPECT_EQ(spheres[0].x, x);
        EXPECT_EQ(spheres[0].y, 5.0f);
        EXPECT_EQ(ptr->m_submodel[0].bound.centre.x, x);

        // And with the ray test as the first to ask for bounds.
        SetWorld(model, 0, ModelTestTranslation(x + 1, 5, 0));
        IGrModelGetSubmodelMatrices(ptr, 0, &count);
        float dist = 1e6f;
        EXPECT_TRUE(GrModelIntersectRay(model, Vec3 { x + 1, 4.8f, -100 }, Vec3 { 0, 0, 1 }, 0, &dist, 0));
        EXPECT_NEAR(dist, 100.0f, 1e-3f);
        EXPECT_EQ(ptr->m_submodel[0].bound.centre.x, x + 1);
    }
}

TEST_F(ModelFixture, InstructionsCutShortStopAtTheirEnd) {
    // A list that ends inside its sections: the instructions before the cut
    // run, the run stops at the last word without reading past it, and the
    // combiner is rebuilt. The one-blend list is [-1, -1, 0, 0, 1, -1, -1].
    struct Cut {
        u32            count;
        const wchar_t *head;
        const wchar_t *words;
        float          entry0x; // slot 0's matrix after the rebuild
    };
    const Cut cuts[] = {
        // The blend ran, so slot 0's entry holds the average.
        { 5, L"at 4 of 5", L"All instructions: ffffffff ffffffff 00000000 00000000 00000001 ", 3.0f },
        // Two sections ended, the third starts past the end.
        { 2, L"at 1 of 2", L"All instructions: ffffffff ffffffff ", 1.0f },
    };
    for (const Cut & c : cuts) {
        SCOPED_TRACE(c.count);
        HGrModel   model = Model({ Grouped({ 2 }, { 0, 1 }) });
        CGrModel * ptr   = IGrModelFromHandle(model);
        SetWorld(model, 0, ModelTestTranslation(1, 2, 3));
        SetWorld(model, 1, ModelTestTranslation(5, 6, 7));
        ptr->m_combineInstructions.SetCount(c.count);

        CTestLogCapture log;
        IGrModelUpdateCombined(ptr);
        std::vector<TestLogLine> lines = log.Lines();
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_NE(lines[0].second.find(std::wstring(L"GrCombiner: Invalid combine instruction ") + c.head),
                  std::wstring::npos);
        EXPECT_NE(lines[1].second.find(c.words), std::wstring::npos);
        EXPECT_EQ(ptr->m_combineInstructions.Count(), 7u);
        EXPECT_EQ(ptr->m_combined[0].m[0][3], c.entry0x);
    }
}

TEST_F(ModelFixture, WorldSlotOfAWrongHandleIsFatal) {
    HGrModel  model = Model({ Grouped({ 1 }, { 0 }) });
    HGrGeoset set   = Grouped({ 1 }, { 0 });
    EXPECT_ASSERTION(GrModelSetWorldTransform(set, 0), "accessKey");
    EXPECT_ASSERTION(GrModelSetWorldTransform(nullptr, 0), "ptr");
    GrModelSetWorldTransform(model, 0);
}

TEST_F(ModelFixture, CorruptInstructionIsLoggedAndTheCombinerRebuilt) {
    HGrModel   model = Model({ Grouped({ 2 }, { 0, 1 }) });
    CGrModel * ptr   = IGrModelFromHandle(model);
    SetWorld(model, 0, ModelTestTranslation(1, 2, 3));
    SetWorld(model, 1, ModelTestTranslation(5, 6, 7));
    ptr->m_combineInstructions[3] = 9; // a source entry that does not exist

    CTestLogCapture log;
    IGrModelUpdateCombined(ptr);
    std::vector<TestLogLine> lines = log.Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].first, LOG_ERROR);
    EXPECT_NE(lines[0].second.find(L"GrCombiner: Invalid combine instruction at 3 of 7 for model 0x0"),
              std::wstring::npos);
    EXPECT_NE(lines[1].second.find(L"GrCombiner: All instructions: ffffffff ffffffff 00000000 00000009 00000001 "
                                   L"ffffffff ffffffff "),
              std::wstring::npos);
    const std::vector<u32> rebuilt = { kEnd, kEnd, 0, 0, 1, kEnd, kEnd };
    EXPECT_EQ(std::vector<u32>(ptr->m_combineInstructions.begin(), ptr->m_combineInstructions.end()), rebuilt);

    // The next request runs the mended instructions.
    u32              count;
    const GrMatrix * groups = IGrModelGetSubmodelMatrices(ptr, 0, &count);
    ModelExpectMatrix(groups[0], ModelTestTranslation(3, 4, 5));
}

//============================================================================
// World slots
//============================================================================
TEST_F(ModelFixture, BadTransformsAreLoggedForTheFirstEightOnly) {
    HGrModel model = Model({ Grouped({ 1 }, { 0 }) });
    GrModelSetTag(model, 0x74657374);
    // The counter is the process's: counted in a fresh one, where these are
    // the first bad matrices.
    EXPECT_EXIT(
        {
            CTestLogCapture log;
            for (int i = 0; i < 12; ++i)
                SetWorld(model, 0, ModelTestTranslation(0, i % 2 ? INFINITY : 0, 2000000.0f));
            int heads = log.Count(L"Bad transform (index 0) set on model 0x74657374. (1.000000, 1.000000, "
                                  L"1.000000)");
            int rows  = log.Count(L"(0.000000, 0.000000, 1.000000, 2000000.000000)");
            // Straight out: the exit routines would find the test's context set.
            _Exit(heads == 8 && rows == 8 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(ModelFixture, FarTranslationBecomesIdentity) {
    HGrModel model = Model({ Grouped({ 1 }, { 0 }) });
    SetWorld(model, 0, ModelTestTranslation(2000000.0f, 0, 0));
    GrMatrix identity;
    GrMatrixSetIdentity(&identity);
    ModelExpectMatrix(*IGrModelGetWorldMatrix(IGrModelFromHandle(model), 0), identity);
    // Just inside the limit is kept.
    SetWorld(model, 0, ModelTestTranslation(999999.0f, 0, -999999.0f));
    EXPECT_EQ(IGrModelGetWorldMatrix(IGrModelFromHandle(model), 0)->m[2][3], -999999.0f);
    // A NaN translation is as bad as a far one.
    SetWorld(model, 0, ModelTestTranslation(NAN, 0, 0));
    EXPECT_EQ(IGrModelGetWorldMatrix(IGrModelFromHandle(model), 0)->m[0][3], 0.0f);
}

// Each row is checked in a lane of its own: a bad term anywhere in any row
// must be caught, and one just fine must be kept as set.
TEST_F(ModelFixture, EveryTermOfEveryRowIsChecked) {
    HGrModel model = Model({ Grouped({ 1 }, { 0 }) });
    GrMatrix identity;
    GrMatrixSetIdentity(&identity);
    struct Case {
        float value;
        bool  bad;
    };
    // Rotation terms: a square past the largest float is bad; 1.1e19 squared
    // is about 1.21e38, fine alone, but three such in a row sum past it.
    const Case rotation[] = { { 2e19f, true }, { INFINITY, true }, { NAN, true }, { 1.1e19f, false } };
    for (unsigned r = 0; r < 3; ++r) {
        for (unsigned c = 0; c < 3; ++c)
            for (const Case & k : rotation) {
                GrMatrix m = ModelTestTranslation(1, 2, 3);
                m.m[r][c]  = k.value;
                SetWorld(model, 0, m);
                const GrMatrix & got = *IGrModelGetWorldMatrix(IGrModelFromHandle(model), 0);
                SCOPED_TRACE(::testing::Message() << "row " << r << " column " << c << " value " << k.value);
                if (k.bad)
                    ModelExpectMatrix(got, identity);
                else
                    EXPECT_EQ(got.m[r][c], k.value);
            }
        GrMatrix m = ModelTestTranslation(1, 2, 3);
        m.m[r][0] = m.m[r][1] = m.m[r][2] = 1.1e19f;
        SetWorld(model, 0, m);
        SCOPED_TRACE(::testing::Message() << "row " << r << " summed past the largest float");
        ModelExpectMatrix(*IGrModelGetWorldMatrix(IGrModelFromHandle(model), 0), identity);
    }
    const Case moves[] = { { -1000000.0f, true }, { NAN, true }, { -999999.0f, false } };
    for (unsigned r = 0; r < 3; ++r)
        for (const Case & k : moves) {
            GrMatrix m = ModelTestTranslation(1, 2, 3);
            m.m[r][3]  = k.value;
            SetWorld(model, 0, m);
            const GrMatrix & got = *IGrModelGetWorldMatrix(IGrModelFromHandle(model), 0);
            SCOPED_TRACE(::testing::Message() << "move of row " << r << " value " << k.value);
            if (k.bad)
                ModelExpectMatrix(got, identity);
            else
                EXPECT_EQ(got.m[r][3], k.value);
        }
}

TEST_F(ModelFixture, ShearedWorldMatrixIsFatal) {
    HGrModel model = Model({ Grouped({ 1 }, { 0 }) });
    GrMatrix m     = ModelTestTranslation(0, 0, 0);
    m.flags |= GR_MATRIX_SHEAR;
    GrTransformSetMatrix(GR_TRANSFORM_WORLD, &m);
    EXPECT_ASSERTION(GrModelSetWorldTransform(model, 0), "!(m.flags & GR_MATRIX_SHEAR)");
    GrTransformSetIdentity(GR_TRANSFORM_WORLD);
    EXPECT_ASSERTION(GrModelSetWorldTransform(model, 1), "index < m_worldToCombined.Count()");
    EXPECT_ASSERTION(GrModelLoadWorldSlot(model, 1), "index < m_worldToCombined.Count()");
}

TEST_F(ModelFixture, LoadWorldSlotMakesItTheWorldTransform) {
    HGrModel model = Model({ Grouped({ 1, 2 }, { 1, 0, 1 }) });
    GrMatrix m     = ModelTestPlacement(1.0f, 3.0f, 4, 5, 6);
    SetWorld(model, 0, m);
    GrTransformSetIdentity(GR_TRANSFORM_WORLD);
    GrModelLoadWorldSlot(model, 0);
    ModelExpectMatrix(*GrTransformGetMatrix(GR_TRANSFORM_WORLD), m);
}

TEST_F(ModelFixture, NewGeometryKeepsTheSlotsBothLayoutsHave) {
    HGrModel model = Model({ Grouped({ 1, 1, 1 }, { 0, 1, 2 }) });
    SetWorld(model, 0, ModelTestTranslation(1, 0, 0));
    SetWorld(model, 1, ModelTestTranslation(2, 0, 0));
    SetWorld(model, 2, ModelTestTranslation(3, 0, 0));
    HGrGeoset two = Grouped({ 2 }, { 0, 1 });
    GrModelSetGeosets(model, 1, &two);
    CGrModel * ptr = IGrModelFromHandle(model);
    ASSERT_EQ(ptr->m_worldToCombined.Count(), 2u);
    EXPECT_EQ(IGrModelGetWorldMatrix(ptr, 0)->m[0][3], 1.0f);
    EXPECT_EQ(IGrModelGetWorldMatrix(ptr, 1)->m[0][3], 2.0f);
    EXPECT_EQ(ptr->m_submodel[0].geosetId, IGrGeosetFromHandle(two)->m_id);
    u32 count;
    EXPECT_EQ(IGrModelGetSubmodelMatrices(ptr, 0, &count)->m[0][3], 1.5f);

    HGrGeoset three = Grouped({ 1, 1, 1 }, { 0, 1, 2 });
    GrModelSetSubmodelGeometry(model, 0, three);
    EXPECT_EQ(IGrModelGetWorldMatrix(ptr, 2)->m[0][3], 0.0f);
    EXPECT_ASSERTION(GrModelSetGeosets(model, 2, &two), "count <= m_submodel.Count()");
}

//============================================================================
// Settings and copies
//============================================================================
TEST_F(ModelFixture, SubmodelParametersStayOrderedAndReplaceByKey) {
    HGrModel    model = Model({ Grouped({ 1 }, { 0 }) });
    const float v7[4] = { 7, 7, 7, 7 }, v3[4] = { 3, 3, 3, 3 }, v5[4] = { 5, 5, 5, 5 }, w5[4] = { 1, 2, 3, 4 };
    GrModelSetSubmodelParam(model, 0, 7, v7);
    GrModelSetSubmodelParam(model, 0, 3, v3);
    GrModelSetSubmodelParam(model, 0, 5, v5);
    const TArray<GrSubmodelParam> & params = IGrModelFromHandle(model)->m_submodel[0].params;
    ASSERT_EQ(params.Count(), 3u);
    EXPECT_EQ(params[0].key, 3u);
    EXPECT_EQ(params[1].key, 5u);
    EXPECT_EQ(params[2].key, 7u);
    GrModelSetSubmodelParam(model, 0, 5, w5);
    ASSERT_EQ(params.Count(), 3u);
    EXPECT_EQ(params[1].value[0], 1.0f);
    EXPECT_EQ(params[1].value[3], 4.0f);
    EXPECT_EQ(params[2].value[0], 7.0f);
    EXPECT_ASSERTION(GrModelSetSubmodelParam(model, 1, 5, w5), "index < m_submodel.Count()");
}

TEST_F(ModelFixture, ColoursSwitchesAndSortGroups) {
    HGrModel   model = Model({ Grouped({ 1 }, { 0 }), Grouped({ 1 }, { 0 }) });
    CGrModel * ptr   = IGrModelFromHandle(model);
    EXPECT_EQ(ptr->m_submodel[1].color, 0xFFFFFFFFu);
    EXPECT_EQ(ptr->m_submodel[1].enabled, 1u);
    EXPECT_EQ(ptr->m_submodel[1].frustumId, DDI_INVALID_ID);
    EXPECT_EQ(ptr->m_submodel[1].index, 1u);
    EXPECT_EQ(ptr->m_submodel[1].modelId, ptr->m_id);
    EXPECT_EQ(ptr->m_submodel[1].dynamicId, DDI_INVALID_ID);
    const u32 blue = 0x800000FF, red = 0xFFFF0000;
    GrModelSetColor(model, &blue);
    GrModelSetSubmodelColor(model, 1, &red);
    GrModelSetAlpha(model, 0x20);
    EXPECT_EQ(ptr->m_submodel[0].color, 0x200000FFu);
    EXPECT_EQ(ptr->m_submodel[1].color, 0x20FF0000u);
    GrModelSetVisible(model, 0);
    GrModelSetSubmodelEnabled(model, 1, 1);
    EXPECT_EQ(ptr->m_submodel[0].enabled, 0u);
    EXPECT_EQ(ptr->m_submodel[1].enabled, 1u);

    // Groups beyond the nine counters are kept as given; the render call
    // tests their mask bit and adds their triangles to no counter.
    for (u32 group : { 0u, 8u, 9u, 12u, 40u }) {
        GrModelSetSortGroup(model, group);
        EXPECT_EQ(ptr->m_sortGroup, group);
    }
}

TEST_F(ModelFixture, MaterialsGiveDrawWordsAndTransformSlots) {
    HGrMaterial plain = m_material;
    HGrMaterial moved = ModelTestMaterial(2, 11);
    HGrModel    model = Model({ Grouped({ 1 }, { 0 }), Grouped({ 1 }, { 0 }) });
    CGrModel *  ptr   = IGrModelFromHandle(model);
    u32         textureCount;
    IGrModelGetTextureTransforms(ptr, &textureCount);
    EXPECT_EQ(textureCount, GrMaterialGetTexTransformRange(plain));

    GrModelSetSubmodelMaterial(model, 1, moved);
    u32 shaderId, shaderFlags, texSetId, flags, sortOrder;
    GrMaterialGetDrawInfo(moved, &shaderId, &shaderFlags, &texSetId, &flags, &sortOrder);
    const GrSubmodel & sub = ptr->m_submodel[1];
    EXPECT_EQ(sub.shaderId, shaderId);
    EXPECT_EQ(sub.shaderFlags, shaderFlags);
    EXPECT_EQ(sub.texSetId, texSetId);
    EXPECT_EQ(sub.materialFlags, flags);
    EXPECT_EQ(sub.sortOrder, sortOrder);
    // The slots grow to what the new material reads.
    IGrModelGetTextureTransforms(ptr, &textureCount);
    EXPECT_EQ(textureCount, GrMaterialGetTexTransformRange(moved));
    EXPECT_GE(textureCount, 3u);

    GrModelSetMaterial(model, moved);
    EXPECT_EQ(ptr->m_submodel[0].sortOrder, sortOrder);
    // The model's references keep the material alive after its handle goes.
    GrMaterialClose(moved);
    EXPECT_EQ(ptr->m_submodel[0].material, ptr->m_submodel[1].material);
    GrModelSetMaterial(model, plain);
}

TEST_F(ModelFixture, WrongHandlesAndStaleIdsAreFatal) {
    HGrModel  model = Model({ Grouped({ 1 }, { 0 }) });
    HGrGeoset set   = Grouped({ 1 }, { 0 });
    EXPECT_ASSERTION(GrModelSetTag(set, 1), "accessKey");
    EXPECT_ASSERTION(GrModelSetSubmodelGeometry(model, 0, model), "accessKey");
    float          radius;
    float          z[2];
    const HGrModel wrong[2] = { model, set };
    EXPECT_ASSERTION(GrModelArrayGetBounds(2, wrong, 0, 0, &radius, z), "accessKey");
    const u32 id = IGrModelFromHandle(model)->m_id;
    GrModelClose(model);
    m_models.clear();
    EXPECT_ASSERTION(GrDdiGetModelTag(id), "ptr");
}

TEST_F(ModelFixture, CloneStartsWithTagAndGroupZero) {
    ModelTestDyn * dyn    = new ModelTestDyn;
    dyn->m_bound          = GrBound { { 1, 2, 3 }, 4, { 1, 1, 1 } };
    HGrGeometry dynHandle = HandleCreate(dyn, "HGrDynaset", GR_GEOSET_KEY, nullptr, nullptr);
    HGrModel    model     = Model({ Grouped({ 1, 2 }, { 0, 0, 1 }), dynHandle });
    HandleClose(dynHandle);
    GrModelSetTag(model, HANDLE_KEY('f', 'r', 'm', 'e'));
    GrModelSetSortGroup(model, 5);
    const float value[4] = { 1, 2, 3, 4 };
    GrModelSetSubmodelParam(model, 0, 2, value);
    SetWorld(model, 1, ModelTestTranslation(0, 0, 50));
    const GrMatrix texture = ModelTestTranslation(0.5f, 0, 0);
    GrTransformSetMatrix(GR_TRANSFORM_TEXTURE0, &texture);
    GrModelSetTextureTransform(model, 2);
    GrTransformSetIdentity(GR_TRANSFORM_TEXTURE0);

    HGrModel   copy = Keep(GrModelClone(model));
    CGrModel * src  = IGrModelFromHandle(model);
    CGrModel * dst  = IGrModelFromHandle(copy);
    EXPECT_NE(dst->m_id, src->m_id);
    EXPECT_EQ(dst->m_tag, 0u);
    EXPECT_EQ(dst->m_sortGroup, 0u);
    EXPECT_EQ(dst->m_cachedCount, 0u);
    ASSERT_EQ(dst->m_submodel.Count(), 2u);
    EXPECT_EQ(dst->m_submodel[0].modelId, dst->m_id);
    EXPECT_EQ(dst->m_submodel[1].dynamicId, dyn->m_id);
    ASSERT_EQ(dst->m_submodel[0].params.Count(), 1u);
    EXPECT_EQ(dst->m_submodel[0].params[0].value[2], 3.0f);
    EXPECT_EQ(IGrModelGetWorldMatrix(dst, 1)->m[2][3], 50.0f);
    u32 textureCount;
    EXPECT_EQ(IGrModelGetTextureTransforms(dst, &textureCount)[2].m[0][3], 0.5f);
    EXPECT_EQ(textureCount, 3u);
    EXPECT_EQ(IGrModelGetTag(src), HANDLE_KEY('f', 'r', 'm', 'e'));

    // The clone's dynamic bound lands in its own group bounds, not the source's.
    ASSERT_EQ(dst->m_dynasetToBound.Count(), 1u);
    EXPECT_EQ(dst->m_dynasetToBound[0].bound, dst->m_combinedBound.Element(2));
    dyn->m_bound.centre.x = 100;
    u32 n;
    EXPECT_EQ(IGrModelGetBoundSpheres(dst, &n)[2].x, 100.0f);
    EXPECT_EQ(src->m_combinedBound[2].centre.x, 1.0f);

    // Each copy holds its own references: the source can go first.
    GrModelClose(model);
    m_models.erase(m_models.begin());
    EXPECT_EQ(IGrModelGetSubmodelGeometry(dst, 1), dyn);
    EXPECT_EQ(IGrModelGetSubmodelGeometry(dst, 0)->m_type, (u32)DDI_ID_GEOSET);
}

TEST_F(ModelFixture, DynamicBoundFollowsItsShapeOnEveryRequest) {
    ModelTestDyn * dyn = new ModelTestDyn;
    dyn->m_groups      = 2;
    dyn->m_influences  = { 1, 0, 2, 0, 1 };
    dyn->m_transforms  = 2;
    dyn->m_bound       = GrBound { { 0, 0, 0 }, 1, { 0.5f, 0.5f, 0.5f } };
    HGrGeometry handle = HandleCreate(dyn, "HGrDynaset", GR_GEOSET_KEY, nullptr, nullptr);
    HGrModel    model  = Model({ handle });
    HandleClose(handle);
    CGrModel * ptr = IGrModelFromHandle(model);
    SetWorld(model, 0, ModelTestTranslation(10, 0, 0));
    u32 n;
    EXPECT_EQ(IGrModelGetBoundSpheres(ptr, &n)[0].x, 10.0f);
    dyn->m_bound.centre.y = 3;
    // Nothing marked dirty, yet the shape moved.
    EXPECT_EQ(IGrModelGetBoundSpheres(ptr, &n)[0].y, 3.0f);
}

TEST_F(ModelFixture, ClosingACachedModelIsFatal) {
    HGrModel model = Model({ Grouped({ 1 }, { 0 }) });
    GrModelArrayCache(1, &model);
    EXPECT_EQ(IGrModelFromHandle(model)->m_cachedCount, 1u);
    EXPECT_ASSERTION_DEATH(GrModelClose(model), "Model closed while cached");
    HGrModel queued = Model({ Grouped({ 1 }, { 0 }) });
    EXPECT_ASSERTION_DEATH(
        {
            IGrModelFromHandle(queued)->m_renderRefCount = 1;
            GrModelClose(queued);
        },
        "Model closed while in render queue");
    GrModelArrayUncache(1, &model);
    EXPECT_ASSERTION(GrModelArrayUncache(1, &model), "m_cachedCount");
}

TEST_F(ModelFixture, FrustumAndLightsAreBoundWithAReference) {
    HGrModel   model = Model({ Grouped({ 1 }, { 0 }) });
    CGrModel * ptr   = IGrModelFromHandle(model);
    {
        // The camera state needs a device.
        GrTestBackend::Backend backend;
        GrDeviceResetForTest();
        HGrDevice device = GrDeviceCreate(GR_INTERFACE_NULL, 0, nullptr);
        ASSERT_NE(device, nullptr);
        GrModelArraySetCurrentTransforms(1, &model);
        CGrFrustum * first = ptr->m_frustum;
        ASSERT_NE(first, nullptr);
        GrTransformTranslate(GR_TRANSFORM_VIEW, Vec3 { 1, 0, 0 });
        GrModelSetCurrentTransforms(model);
        EXPECT_NE(ptr->m_frustum, nullptr);
        HGrModel copy = GrModelClone(model);
        EXPECT_EQ(IGrModelFromHandle(copy)->m_frustum, ptr->m_frustum);
        GrModelClose(copy);
        // Closing the model lets go of its camera before the device goes.
        GrModelClose(model);
        m_models.clear();
        GrTransformSetIdentity(GR_TRANSFORM_VIEW);
        HandleClose(device);
        GrDeviceResetForTest();
    }
    model = Model({ Grouped({ 1 }, { 0 }) });
    ptr   = IGrModelFromHandle(model);
    GrModelArraySetCurrentLights(1, &model);
    ASSERT_NE(ptr->m_lights, nullptr);
    HGrLightZone   zone    = GrLightZoneCreate(0);
    CGrLightZone * zonePtr = IGrLightZoneFromHandle(zone);
    GrModelArraySetLightZone(zone, 1, &model);
    EXPECT_EQ(ptr->m_lights, zonePtr);
    GrLightZoneClose(zone);
    // The model's reference keeps the zone alive.
    EXPECT_EQ(zonePtr->m_refCount.load(), 1);
    GrModelArraySetLightZone(nullptr, 1, &model);
    EXPECT_EQ(ptr->m_lights, nullptr);

    ptr->m_renderRefCount = 1;
    EXPECT_ASSERTION(GrModelSetCurrentTransforms(model), "m_renderRefCount == 0");
    EXPECT_ASSERTION(GrModelArraySetCurrentLights(1, &model), "m_renderRefCount == 0");
    EXPECT_ASSERTION(GrModelSetMaterial(model, m_material), "m_renderRefCount == 0");
    ptr->m_renderRefCount = 0;
}

TEST_F(ModelFixture, ModelTagUpcallAndTransformUpcalls) {
    HGrModel   model = Model({ Grouped({ 1, 1 }, { 0, 1 }) });
    CGrModel * ptr   = IGrModelFromHandle(model);
    GrModelSetTag(model, 0x1234);
    EXPECT_EQ(GrDdiGetModelTag(ptr->m_id), 0x1234u);

    SetWorld(model, 1, ModelTestTranslation(7, 8, 9));
    u32           count;
    const float * packed;
    GrDdiGetSubmodelTransforms(ptr->m_id, 0, &count, &packed);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(packed[12 + 3], 7.0f);
    EXPECT_EQ(packed[12 + 11], 9.0f);

    const float r0[4] = { 2, 3, 0, 0 }, r1[4] = { 4, 5, 0, 0 }, r2[4] = { 0, 0, 1, 0 };
    GrMatrix    t = ModelTestRows(r0, r1, r2);
    GrTransformSetMatrix(GR_TRANSFORM_TEXTURE1, &t);
    GrModelSetPerturbTransform(model, 1);
    GrTransformSetIdentity(GR_TRANSFORM_TEXTURE1);
    const u32     indices[1] = { 0x101 };
    const float * entries;
    GrDdiGetModelTransforms(ptr->m_id, 1, indices, &entries);
    EXPECT_EQ(entries[0], 2.0f);
    EXPECT_EQ(entries[1], 4.0f);
    EXPECT_EQ(entries[2], 3.0f);
    EXPECT_EQ(entries[3], 5.0f);
}

//============================================================================
// Ray tests
//============================================================================
struct ModelRayCase {
    const char * name;
    Vec3         origin;
    Vec3         direction;
};

TEST_F(ModelFixture, RayHitsAndMissesThroughTheGroupMatrices) {
    // Group 0 follows slot 0, group 1 slot 1; group 1's triangle sits at
    // height 10 in its own space.
    HGrModel       model = Model({ Grouped({ 1, 1 }, { 0, 1 }) });
    const GrMatrix m0    = ModelTestTranslation(100, 0, 5);
    const GrMatrix m1    = ModelTestPlacement(0.7f, 3.0f, -50, 20, 0);
    SetWorld(model, 0, m0);
    SetWorld(model, 1, m1);
    const Vec3 tri[3] = { { -1, -1, 0 }, { 0, 1, 0 }, { 1, -1, 0 } };

    const ModelRayCase cases[] = {
        { "group 0 centre", { 100, -0.2f, -1000 }, { 0, 0, 1 } },
        { "group 0 edge", { 100.9f, -0.9f, -1000 }, { 0, 0, 1 } },
        { "group 1 placed", { -50, 20, -1000 }, { 0, 0, 1 } },
        { "group 1 slanted", { -40, 20, -1000 }, { -0.01f, 0, 0.99995f } },
        { "where group 0 was", { 0, 0, -1000 }, { 0, 0, 1 } },
        { "beside group 1", { -50, 26, -1000 }, { 0, 0, 1 } },
        { "from above", { 100, 0, 1000 }, { 0, 0, -1 } },
    };
    for (const ModelRayCase & c : cases) {
        SCOPED_TRACE(c.name);
        float want = -1;
        for (const GrMatrix * m : { &m0, &m1 }) {
            const float h = m == &m0 ? 0.0f : 10.0f;
            Vec3        p[3];
            for (int k = 0; k < 3; ++k)
                p[k] = ModelTestApply(*m, Vec3 { tri[k].x, tri[k].y, tri[k].z + h });
            float d = ModelTestRayTriangle(c.origin, c.direction, p[0], p[1], p[2]);
            // Only faces turned towards the start are hit.
            const Vec3  e1 = { p[1].x - p[0].x, p[1].y - p[0].y, p[1].z - p[0].z };
            const Vec3  e2 = { p[2].x - p[0].x, p[2].y - p[0].y, p[2].z - p[0].z };
            const float nz = e1.x * e2.y - e1.y * e2.x;
            if (d >= 0 && nz * c.direction.z < 0 && (want < 0 || d < want))
                want = d;
        }
        float dist = 1e6f;
        bool  hit  = GrModelIntersectRay(model, c.origin, c.direction, 0, &dist, 0);
        EXPECT_EQ(hit, want >= 0);
        if (want >= 0)
            EXPECT_NEAR(dist, want, 1e-2f);
        else
            EXPECT_EQ(dist, 1e6f);
    }
}

TEST_F(ModelFixture, RaySkipsHiddenSubmodelsAndKeepsANearerDistance) {
    HGrModel model = Model({ Grouped({ 1 }, { 0 }) });
    SetWorld(model, 0, ModelTestTranslation(0, 0, 0));
    const Vec3 origin = { 0, -0.2f, -10 }, up = { 0, 0, 1 };
    float      dist = 5;
    EXPECT_FALSE(GrModelIntersectRay(model, origin, up, 0, &dist, 0));
    EXPECT_EQ(dist, 5.0f);
    dist = 100;
    EXPECT_TRUE(GrModelIntersectRay(model, origin, up, 0, &dist, 0));
    EXPECT_NEAR(dist, 10.0f, 1e-3f);
    GrModelSetVisible(model, 0);
    dist = 100;
    EXPECT_FALSE(GrModelIntersectRay(model, origin, up, 0, &dist, 0));
    GrModelSetVisible(model, 1);
    // A cone cast (its radius grows along the ray) touches the triangle from beside it.
    dist = 100;
    EXPECT_TRUE(GrModelIntersectRay(model, Vec3 { 0, 1.5f, -10 }, up, 0.5f, &dist, 0));
    dist = 100;
    EXPECT_FALSE(GrModelIntersectRay(model, Vec3 { 0, 1.5f, -10 }, up, 0, &dist, 0));
}

TEST_F(ModelFixture, RayDirectionMustBeAUnitVector) {
    HGrModel model = Model({ Grouped({ 1 }, { 0 }) });
    SetWorld(model, 0, ModelTestTranslation(0, 0, 0));
    const Vec3 origin = { 0, -0.2f, -10 };
    float      dist   = 100;
    // Squared lengths 1.015 and 1.03.
    EXPECT_TRUE(GrModelIntersectRay(model, origin, Vec3 { 0, 0, sqrtf(1.015f) }, 0, &dist, 0));
    CTestLogCapture log;
    EXPECT_ASSERTION(GrModelIntersectRay(model, origin, Vec3 { 0, 0, sqrtf(1.03f) }, 0, &dist, 0),
                     "Invalid unit vector");
    EXPECT_EQ(log.Count(L"(0, 0, 1.01489) magnitude 1.01489"), 1);
}

//============================================================================
// Baking and bounds
//============================================================================
TEST_F(ModelFixture, BakingPlacesEachSetAndRebasesIndices) {
    HGrGeoset         a        = Triangle(Vec3 { 0, 0, 0 }, Vec3 { 1, 0, 0 }, Vec3 { 0, 1, 0 });
    HGrGeoset         b        = Triangle(Vec3 { 0, 0, 1 }, Vec3 { 0, 2, 1 }, Vec3 { 3, 0, 1 });
    const HGrGeometry sets[2]  = { a, b };
    const float       x[2][4]  = { { 2, 0, 0, 10 }, { 0, -1, 0, 20 } };
    const float       y[2][4]  = { { 0, 2, 0, 11 }, { 1, 0, 0, 21 } };
    const float       z[2][4]  = { { 0, 0, 2, 12 }, { 0, 0, 1, 22 } };
    const float       tx[2][3] = { { 1, 0, 0 }, { 1, 0, 0 } };
    const float       ty[2][3] = { { 0, 1, 0 }, { 0, 1, 0 } };
    HGrModel          model    = Keep(GrModelCreateTransformed(2, sets, m_material, x, y, z, tx, ty, 0x1));
    CGrModel *        ptr      = IGrModelFromHandle(model);
    ASSERT_EQ(ptr->m_submodel.Count(), 1u);
    const CGrGeoset *     baked = static_cast<const CGrGeoset *>(IGrModelGetSubmodelGeometry(ptr, 0));
    const CGrGeosetData * d     = baked->data;
    ASSERT_EQ(d->vertexCount, 6u);
    EXPECT_EQ(d->vertexFvf, (u32)(GR_FVF_POSITION | GR_FVF_TEXCOORD0));
    ASSERT_EQ(d->indices.Count(), 6u);
    for (u16 i = 0; i < 6; ++i)
        EXPECT_EQ(d->indices[i], i);

    const Vec3 source[6] = { { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 }, { 0, 0, 1 }, { 0, 2, 1 }, { 3, 0, 1 } };
    for (u32 i = 0; i < 6; ++i) {
        const u32      set = i / 3;
        const GrMatrix m   = ModelTestRows(x[set], y[set], z[set]);
        const Vec3     p   = ModelTestApply(m, source[i]);
        const float *  v   = (const float *)(d->vertices.Data() + i * d->vertexSize);
        EXPECT_NEAR(v[0], p.x, 1e-5f) << i;
        EXPECT_NEAR(v[1], p.y, 1e-5f) << i;
        EXPECT_NEAR(v[2], p.z, 1e-5f) << i;
        // Generated set 0: where the piece stands.
        EXPECT_EQ(v[3], x[set][3]) << i;
        EXPECT_EQ(v[4], y[set][3]) << i;
    }

    // A set of more than one group cannot be baked.
    HGrGeoset         grouped = Grouped({ 1, 1 }, { 0, 1 });
    const HGrGeometry bad[1]  = { grouped };
    EXPECT_ASSERTION(GrModelCreateTransformed(1, bad, m_material, x, y, z, tx, ty, 0),
                     "IGrGeosetGetGroupCount(**geosetCurr) <= 1");
}

// The baked format has as many texture-coordinate sets as the generation
// codes name (the highest set bit / 4, plus 1) or the material reads,
// whichever is more.
TEST_F(ModelFixture, BakedTextureSetsFollowCodesAndMaterial) {
    struct Case {
        u32 texGen;
        i32 texArray;
        u32 sets;
    };
    const Case cases[] = {
        { 0x0, 0, 1 }, { 0x1, 0, 1 }, { 0x2, 0, 1 }, { 0x200, 0, 3 }, { 0x1000, 0, 4 }, { 0x1, 2, 3 }, { 0x21, 0, 2 },
    };
    HGrGeoset         set     = Triangle(Vec3 { 0, 0, 0 }, Vec3 { 1, 0, 0 }, Vec3 { 0, 1, 0 });
    const float       x[1][4] = { { 1, 0, 0, 5 } }, y[1][4] = { { 0, 1, 0, 6 } }, z[1][4] = { { 0, 0, 1, 7 } };
    const float       tx[1][3] = { { 1, 0, 0 } }, ty[1][3] = { { 0, 1, 0 } };
    const HGrGeometry sets[1] = { set };
    for (const Case & c : cases) {
        SCOPED_TRACE(c.texGen);
        HGrMaterial material = ModelTestMaterial(-1, 0, c.texArray);
        HGrModel    model    = Keep(GrModelCreateTransformed(1, sets, material, x, y, z, tx, ty, c.texGen));
        GrMaterialClose(material);
        const CGrGeoset * baked =
            static_cast<const CGrGeoset *>(IGrModelGetSubmodelGeometry(IGrModelFromHandle(model), 0));
        EXPECT_EQ(baked->data->vertexFvf, GR_FVF_POSITION | GR_FVF_TEXCOORDS(c.sets));
        // Code 1 in set 0 places the piece's coordinates at its translation.
        if ((c.texGen & 0xF) == 1) {
            const float * v = (const float *)baked->data->vertices.Data();
            EXPECT_EQ(v[3], 5.0f);
            EXPECT_EQ(v[4], 6.0f);
        }
    }
}

TEST_F(ModelFixture, ArrayBoundsOfNoModelsIsEmpty) {
    float radius = 5;
    float z[2]   = { 0, 0 };
    GrModelArrayGetBounds(0, nullptr, 1, 2, &radius, z);
    EXPECT_EQ(radius, 0.0f);
    EXPECT_EQ(z[0], INFINITY);
    EXPECT_EQ(z[1], -INFINITY);
}

TEST_F(ModelFixture, ArrayBoundsReachTheFarthestSphere) {
    HGrModel a = Model({ Grouped({ 1 }, { 0 }) });
    HGrModel b = Model({ Grouped({ 1, 1 }, { 0, 1 }) });
    SetWorld(a, 0, ModelTestTranslation(10, 0, 4));
    SetWorld(b, 0, ModelTestTranslation(0, -20, -7));
    SetWorld(b, 1, ModelTestPlacement(0, 2, 3, 3, 3));
    // Each group's triangle: box centre (0, 0, h), sphere radius sqrt(2).
    const float r  = sqrtf(2.0f);
    const float px = 1, py = 1;
    const float want =
        fmaxf(fmaxf(hypotf(10 - px, 0 - py) + r, hypotf(0 - px, -20 - py) + r), hypotf(3 - px, 3 - py) + 2 * r);
    const HGrModel both[2] = { a, b };
    float          radius;
    float          z[2];
    GrModelArrayGetBounds(2, both, px, py, &radius, z);
    // Radii and scales good to the fast square root's 0.2 % each.
    EXPECT_NEAR(radius, want, 0.006f * 2 * r);
    EXPECT_NEAR(z[0], -7 - r, 3e-3f);
    // Group 1 of b lies at height 10, doubled, plus 3.
    EXPECT_NEAR(z[1], 23 + 2 * r, 0.006f * 2 * r);
}

} // namespace GrModelTest
