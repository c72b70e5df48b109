// ModelImpostorTest: impostors on the recording back-end: octants, eyes, sizes, fades, target sets and the sheets' housekeeping.
#include "ModelTestFile.h"

#include "Engine/Gr/GrDdi.h"
#include "Engine/Gr/GrTexSheet.h"
#include "Engine/Model/ModelImpostorInt.h"

#include <list>
#include <math.h>

using ModelTestFile::File;

namespace {

// Models of one impostor skeleton; the sheets live only inside a test.
class ImpostorFixture : public ModelTestFile::Fixture {
protected:
    void SetUp () override {
        ModelTestFile::Fixture::SetUp();
        Caps(DEVCAP_RENDER_TARGET_ALPHA);
        // The model clock and the time of the last housekeeping pass outlive
        // a test: a second from here the next pass is due, whatever ran before.
        ModelAdvanceTime(1.0f);
    }
    void TearDown () override {
        ModelImpostorShutdown();
        ModelTestFile::Fixture::TearDown();
    }
    void Caps (u32 caps) {
        typedef void (*SetMetric)(u32, u32, u32, u32, bool);
        ((SetMetric)m_backend.upcalls->entry[GR_UPCALL_SET_MODE_METRIC])(GrDeviceLookup(m_device)->m_id,
                                                                         GR_MODE_WINDOWED, GR_METRIC_CAPS, caps, false);
    }
    // A served file of an impostor skeleton of distance d and bounds (e,
    // top, bottom); it lives until the fixture has withdrawn it.
    File & Impostor (const wchar_t * name, float d, const Vec3 & bounds = Vec3 { 36, 72, 0 }) {
        m_own.emplace_back(name);
        File & file = m_own.back();
        file.skel.m_skeletonFlags |= MODEL_SKELETON_FLAG_IMPOSTOR;
        file.skel.m_impostorDistance = d;
        file.skel.m_bounds[0]        = bounds;
        file.recordsOnly             = m_recordsOnly;
        return Serve(file);
    }
    std::list<File> m_own;
    // Values a file's loader would replace, served as they are.
    bool            m_recordsOnly = false;
    static u32 ImpId (HModel model) { return Obj(model)->m_impostor; }
    static ImpostorTargetSet * SetOf (HModel model) {
        ImpostorCache & c = ImpostorGetCache();
        return c.m_targetSetRef[c.m_impostors[ImpId(model)]->setId];
    }
    // The eye standing in direction angle (degrees) at distance r from the model.
    static ModelView ViewAt (HModel model, float degrees, float r) {
        const float a = degrees * 3.14159265f / 180.0f;
        ModelView   view {};
        const Vec3 & p = Obj(model)->m_position;
        view.position  = Vec3 { p.x + r * cosf(a), p.y + r * sinf(a), p.z };
        return view;
    }
    // One selection seen from that direction at the model clock.
    static int Select (HModel model, float degrees, float r, u32 drawFlags = 0, u32 * considered = nullptr) {
        ModelView view = ViewAt(model, degrees, r);
        u32       c    = 0;
        return ModelImpostorSelect(ImpId(model), &view, 1000.0f * 1000.0f, ModelGetTime(), drawFlags,
                                   considered ? considered : &c);
    }
    // The angle a selection from that direction uses: the octant of the
    // direction from the eye to the model.
    static u32 AngleFrom (float degrees) {
        const float a = degrees * 3.14159265f / 180.0f;
        return ImpostorOctant(-cosf(a), -sinf(a));
    }
};

TEST(ModelImpostorOctant, TiesTakeTheDocumentedBranches) {
    struct Case {
        float x, y;
        u32   octant;
    } const cases[] = {
        { -1, 0, 7 },  { 1, 0, 4 },   { 0, 0, 5 },   { 1, 1, 2 },    { -1, 1, 1 },  { 1, -1, 5 },
        { -1, -1, 6 }, { 2, 1, 3 },   { -2, 1, 0 },  { 2, -1, 4 },   { -2, -1, 7 }, { 0, 1, 2 },
        { 0, -1, 5 },
    };
    for (const Case & c : cases)
        EXPECT_EQ(c.octant, ImpostorOctant(c.x, c.y)) << c.x << ", " << c.y;
}

TEST_F(ImpostorFixture, EightEyesStandAtTheDistanceTimesCos15AroundTheModel) {
    Impostor(L"Eyes.mdl", 2000);
    const Vec3 at { 100, -50, 30 };
    HModel     model = Create(L"Eyes.mdl", at);
    ASSERT_TRUE(ImpId(model));
    const ImpostorTargetSet * set = SetOf(model);
    const double              pi  = 3.14159265358979323846;
    for (u32 i = 0; i < MODEL_IMPOSTOR_ANGLES; ++i) {
        const double a = (-22.5 - 45.0 * i) * pi / 180.0, k = cos(15.0 * pi / 180.0) * 2000.0;
        EXPECT_NEAR(at.x + k * cos(a), set->targets[i].eye.x, 0.01) << i;
        EXPECT_NEAR(at.y + k * sin(a), set->targets[i].eye.y, 0.01) << i;
        EXPECT_NEAR(at.z - 205.4, set->targets[i].eye.z, 0.001) << i;
        // Each eye looks at the model along its own angle's octant.
        EXPECT_EQ(i, ImpostorOctant((float)-cos(a), (float)-sin(a))) << i;
    }
}

TEST_F(ImpostorFixture, PictureSizeFollowsTheHorizontalAndVerticalBounds) {
    struct Case {
        Vec3 bounds;
        u32  width, height;
    } const cases[] = {
        { { 45, 90, 0 }, 32, 32 },    // E 45, C 90: the small size
        { { 46, 90, 0 }, 64, 64 },    // E just over
        { { 45, 91, 0 }, 64, 64 },    // C just over
        { { 100, 40, 0 }, 64, 32 },   // E > 2C: the height halved
        { { 20, 100, 0 }, 32, 64 },   // 4E < C: the width halved
        { { 25, -10, 90 }, 64, 64 },  // 4E = C: neither
    };
    for (size_t i = 0; i < arrsize(cases); ++i) {
        std::wstring name = L"Size" + std::to_wstring(i) + L".mdl";
        Impostor(name.c_str(), 3000, cases[i].bounds);
        HModel model = Create(name.c_str());
        ASSERT_TRUE(ImpId(model)) << i;
        for (const ImpostorTarget & t : SetOf(model)->targets) {
            EXPECT_EQ(cases[i].width, t.width) << i;
            EXPECT_EQ(cases[i].height, t.height) << i;
        }
    }
}

TEST_F(ImpostorFixture, FirstSelectionStartsAtFullFadeOnlyBeyondTheThresholdWithRoomOrAPicture) {
    Impostor(L"Fade.mdl", 1000);
    struct Case {
        bool sheets;
        float distance;
        i32  fade;
        int  drawn;
    } const cases[] = {
        { true, 1500, 150000, 1 },   // beyond, with room
        { true, 500, 0, 1 },         // nearer: the model, though the quad may show the fade out
        { false, 1500, 0, 0 },       // beyond, but no sheet has room
    };
    for (const Case & c : cases) {
        if (c.sheets)
            ModelImpostorInitialize();
        HModel model = Create(L"Fade.mdl");
        u32    considered = 0;
        EXPECT_EQ(c.drawn, Select(model, 30, c.distance, 0, &considered)) << c.distance << " " << c.sheets;
        EXPECT_EQ(c.fade, ModelImpostorGetFade(ImpId(model))) << c.distance << " " << c.sheets;
        EXPECT_EQ(1u, considered);
        Forget(model);
        HandleClose(model);
        ModelImpostorShutdown();
    }
}

TEST_F(ImpostorFixture, FadeMovesByModelTimeUnlessFrozenAndFreezingRecordsNoUse) {
    Impostor(L"Freeze.mdl", 1000);
    ModelImpostorInitialize();
    HModel model = Create(L"Freeze.mdl");
    EXPECT_EQ(1, Select(model, 0, 1500));
    EXPECT_EQ(150000, ModelImpostorGetFade(ImpId(model)));
    const u32             angle = AngleFrom(0);
    const ImpostorTarget & t    = SetOf(model)->targets[angle];
    const u32             stamp = t.useStamp;
    ModelAdvanceTime(0.25f);
    // Frozen and nearer: neither the fade nor the angle's use moves.
    Select(model, 0, 500, MODEL_UPDATE_FREEZE);
    EXPECT_EQ(150000, ModelImpostorGetFade(ImpId(model)));
    EXPECT_EQ(stamp, t.useStamp);
    EXPECT_EQ(1u, t.useCount);
    // Unfrozen, the 0.25 s since the last step count.
    Select(model, 0, 500);
    EXPECT_EQ(150000 - 25000, ModelImpostorGetFade(ImpId(model)));
    EXPECT_EQ(ModelGetTime(), t.useStamp);
    // Bit 0 nearer than the threshold: not drawn, yet the fade moved on.
    ModelAdvanceTime(0.5f);
    u32 considered = 0;
    EXPECT_EQ(0, Select(model, 0, 500, MODEL_UPDATE_IMPOSTOR_ONLY, &considered));
    EXPECT_EQ(150000 - 75000, ModelImpostorGetFade(ImpId(model)));
    EXPECT_EQ(0u, considered);
}

TEST_F(ImpostorFixture, TurningWithinAnOctantKeepsTheSetAndTiltCrossingMovesIt) {
    Impostor(L"Turn.mdl", 1000);
    HModel     model = Create(L"Turn.mdl");
    HModel     other = Create(L"Turn.mdl");
    const Vec3 up { 0, 0, -1 };
    const u32  first = ImpostorGetCache().m_impostors[ImpId(model)]->setId;
    EXPECT_EQ(first, ImpostorGetCache().m_impostors[ImpId(other)]->setId);
    EXPECT_EQ(2u, SetOf(model)->count);
    // (0, 1) is octant 2; (0.3, 0.95) is too.
    const float f = 0.3f, g = sqrtf(1 - f * f);
    ModelSetPosition(model, Vec3 { 5, 5, 0 }, Vec3 { f, g, 0 }, up);
    EXPECT_EQ(first, ImpostorGetCache().m_impostors[ImpId(model)]->setId);
    EXPECT_EQ(5.0f, ImpostorGetCache().m_impostors[ImpId(model)]->position.x);
    // (0.95, 0.3) is octant 3: a set of its own, the old one keeps the other.
    ModelSetPosition(model, Vec3 { 5, 5, 0 }, Vec3 { g, f, 0 }, up);
    const u32 second = ImpostorGetCache().m_impostors[ImpId(model)]->setId;
    EXPECT_NE(first, second);
    EXPECT_EQ(3u, SetOf(model)->octant);
    EXPECT_EQ(1u, SetOf(other)->count);
    EXPECT_EQ(1u, SetOf(model)->count);
}

TEST_F(ImpostorFixture, TiltOfAModelLeaningSidewaysBlendsBetweenItsTwoQuaternions) {
    Impostor(L"Tilt.mdl", 1000);
    HModel model = Create(L"Tilt.mdl");
    // Upright: A and B are both (0, 0, 0, -1), no tilt.
    const ::Impostor * imp = ImpostorGetCache().m_impostors[ImpId(model)];
    const float        none[4] = { 0, 0, 0, -1 };
    for (u32 i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(none[i], imp->tiltA[i]);
        EXPECT_FLOAT_EQ(none[i], imp->tiltB[i]);
    }
    // Leaning: up (0.6, 0, -0.8), forward (0, 1, 0): A = 0.6 * 0.6, B = 0.
    const float s = 0.6f, c = 0.8f;
    ModelSetPosition(model, Vec3 { 0, 0, 0 }, Vec3 { -1, 0, 0 }, Vec3 { s, 0, -c });   // octant change: tilt again
    ::Impostor * moved = ImpostorGetCache().m_impostors[ImpId(model)];
    // A = Ux*Fy - Uy*Fx = 0, B = Ux*Fx + Uy*Fy = -0.6: B' = -0.36.
    const float b   = -0.36f, len = sqrtf(b * b + 1);
    EXPECT_FLOAT_EQ(b / len, moved->tiltB[1]);
    EXPECT_FLOAT_EQ(-1 / len, moved->tiltB[3]);
    EXPECT_FLOAT_EQ(0, moved->tiltA[1]);
}

TEST_F(ImpostorFixture, BlendSplitsTheAlphaByTheFadeAndColoursTheQuadOnChange) {
    Impostor(L"Blend.mdl", 1000);
    ModelImpostorInitialize();
    HModel model = Create(L"Blend.mdl");
    Select(model, 0, 1500);
    ModelAdvanceTime(0.5f);
    Select(model, 0, 500);   // fade 100000
    u32 modelAlpha = 0;
    EXPECT_EQ(0, ModelImpostorBlend(ImpId(model), 200, &modelAlpha));
    EXPECT_EQ(200u - 133u, modelAlpha);
    CGrModel * quad = IGrModelFromHandle(ModelImpostorGetModel(ImpId(model)));
    ASSERT_TRUE(quad);
    EXPECT_EQ(0x85FFFFFFu, quad->m_submodel[0].color);
    ModelAdvanceTime(0.1f);
    Select(model, 0, 1500);
    EXPECT_EQ(110000, ModelImpostorGetFade(ImpId(model)));
    ModelAdvanceTime(1.0f);
    Select(model, 0, 1500);
    EXPECT_EQ(1, ModelImpostorBlend(ImpId(model), 255, &modelAlpha));
    EXPECT_EQ(0u, modelAlpha);
}

TEST_F(ImpostorFixture, QuadOfAFadeRoundingToNoAlphaIsTransparentFromItsFirstBlend) {
    Impostor(L"Faint.mdl", 1000);
    ModelImpostorInitialize();
    HModel model = Create(L"Faint.mdl");
    Select(model, 0, 500);   // nearer: fade 0
    ModelAdvanceTime(0.001f);
    Select(model, 0, 1500);   // about 100 ticks of fade in: the quad's alpha rounds to 0
    EXPECT_GT(ModelImpostorGetFade(ImpId(model)), 0);
    EXPECT_LT(ModelImpostorGetFade(ImpId(model)), 150000 / 255);
    u32 modelAlpha = 0;
    EXPECT_EQ(0, ModelImpostorBlend(ImpId(model), 255, &modelAlpha));
    EXPECT_EQ(255u, modelAlpha);
    EXPECT_EQ(0x00FFFFFFu, IGrModelFromHandle(ModelImpostorGetModel(ImpId(model)))->m_submodel[0].color);
}

//============================================================================
// The sheets, on the recording back-end
//============================================================================
TEST_F(ImpostorFixture, InitialisationMakesFourteenSheetsOnlyOnADeviceWithRenderTargetSheets) {
    Caps(0);
    ModelImpostorInitialize();
    EXPECT_FALSE(ModelImpostorIsEnabled());
    EXPECT_EQ(0u, ImpostorGetCache().m_freeSheetCount);
    Caps(DEVCAP_RENDER_TARGET_ALPHA);
    ModelImpostorInitialize();
    EXPECT_TRUE(ModelImpostorIsEnabled());
    ASSERT_EQ(14u, ImpostorGetCache().m_freeSheetCount);
    for (const ImpostorSheetNode & node : ImpostorGetCache().m_freeSheets) {
        HGrTexture texture = GrTextureSheetGetTexture(node.sheet);
        u32        dims[2] = {};
        u32 levels = 0, flags = 0;
        GrDdiTextureGetLevels(IGrTextureGetId(IGrTextureFromHandle(texture)), dims, &levels, &flags);
        EXPECT_EQ(256u, dims[0]);
        EXPECT_EQ(256u, dims[1]);
        HandleClose(texture);
    }
    // Without them the model is drawn: no selection ever shows the quad.
    ModelImpostorShutdown();
    Caps(0);
    ModelImpostorInitialize();
    Impostor(L"Off.mdl", 1000);
    HModel model = Create(L"Off.mdl");
    EXPECT_EQ(0, Select(model, 0, 5000));
    EXPECT_EQ(0, ModelImpostorGetFade(ImpId(model)));
}

TEST_F(ImpostorFixture, SelectingAnAngleRendersItsPictureOnceIntoItsRectangle) {
    Impostor(L"Picture.mdl", 1000);
    ModelImpostorInitialize();
    HModel model = Create(L"Picture.mdl");
    HModel twin  = Create(L"Picture.mdl");
    EXPECT_EQ(1, Select(model, 0, 1500));
    const ImpostorTarget & t = SetOf(model)->targets[AngleFrom(0)];
    EXPECT_EQ((u32)IMP_STATUS_READY, t.status);
    ASSERT_TRUE(t.mtl);
    EXPECT_EQ(1u, ImpostorPerfCounts()[IMP_COUNTER_RENDERS]);
    EXPECT_EQ(1u, ImpostorPerfCounts()[IMP_COUNTER_TARGETS]);
    EXPECT_NEAR(32.0f / 256.0f, t.uv[2] - t.uv[0], 1e-6f);
    EXPECT_NEAR(32.0f / 256.0f, t.uv[3] - t.uv[1], 1e-6f);
    // The twin shares the set: its selection from the same side renders nothing new.
    EXPECT_EQ(1, Select(twin, 0, 1500));
    EXPECT_EQ(1u, ImpostorPerfCounts()[IMP_COUNTER_RENDERS]);
    CGrModel * quad = IGrModelFromHandle(ModelImpostorGetModel(ImpId(twin)));
    EXPECT_EQ(IGrMaterialFromHandle(t.mtl), quad->m_submodel[0].material);
}

TEST_F(ImpostorFixture, PictureOfAModelThatBuildsNothingIsTakenWithoutEndingTheGame) {
    // Valid files, but no sequence: the instance build refuses the pair.
    File & file = Impostor(L"Empty.mdl", 1000);
    file.seqs.clear();
    file.Serve();
    ModelImpostorInitialize();
    HModel model = Create(L"Empty.mdl");
    ASSERT_TRUE(ImpId(model));
    EXPECT_FALSE(ModelIsReady(model));
    EXPECT_EQ(1, Select(model, 0, 1500));
    EXPECT_EQ((u32)IMP_STATUS_READY, SetOf(model)->targets[AngleFrom(0)].status);
}

TEST_F(ImpostorFixture, ReleasedAngleShowsTheWhiteDummyOnItsQuads) {
    Impostor(L"Dummy.mdl", 1000);
    ModelImpostorInitialize();
    HModel model = Create(L"Dummy.mdl");
    EXPECT_EQ(1, Select(model, 0, 1500));
    const u32 angle = AngleFrom(0);
    CGrModel * quad = IGrModelFromHandle(ModelImpostorGetModel(ImpId(model)));
    EXPECT_NE(IGrMaterialFromHandle(ImpostorDummyMaterial()), quad->m_submodel[0].material);
    ImpostorTargetRelease(ImpostorGetCache().m_impostors[ImpId(model)]->setId, angle);
    EXPECT_EQ(IGrMaterialFromHandle(ImpostorDummyMaterial()), quad->m_submodel[0].material);
    EXPECT_EQ(0u, ImpostorPerfCounts()[IMP_COUNTER_TARGETS]);
    // Selected again, the angle gets a new picture.
    EXPECT_EQ(1, Select(model, 0, 1500));
    EXPECT_NE(IGrMaterialFromHandle(ImpostorDummyMaterial()), quad->m_submodel[0].material);
}

TEST_F(ImpostorFixture, HousekeepingWithFullSheetsKeepsTheAnglesUsedInTheLastFrame) {
    Impostor(L"KeepA.mdl", 1000);
    Impostor(L"KeepB.mdl", 1000);
    // One sheet of four 32 x 32 pictures.
    ImpostorCacheInit(1, 64, 64);
    HModel ma = Create(L"KeepA.mdl"), mb = Create(L"KeepB.mdl");
    const float sides[4] = { 0, 90, 180, 270 };
    for (float side : sides)
        EXPECT_EQ(1, Select(ma, side, 1500)) << side;
    ModelAdvanceTime(1.0f);   // housekeeping of the first frame: the sheet is full
    // Frame 2: two of A's angles and one of B's (no room: the model is drawn).
    EXPECT_EQ(1, Select(ma, 0, 1500));
    EXPECT_EQ(1, Select(ma, 90, 1500));
    EXPECT_EQ(0, Select(mb, 0, 1500));
    ModelAdvanceTime(0.01f);
    const ImpostorTargetSet * sa = SetOf(ma);
    EXPECT_EQ((u32)IMP_STATUS_READY, sa->targets[AngleFrom(0)].status);
    EXPECT_EQ((u32)IMP_STATUS_READY, sa->targets[AngleFrom(90)].status);
    // Of the two unused ones, the first by set and angle stays: three kept, one freed.
    EXPECT_EQ(3u, ImpostorPerfCounts()[IMP_COUNTER_TARGETS]);
    EXPECT_EQ(1, Select(mb, 0, 1500));
    EXPECT_EQ((u32)IMP_STATUS_READY, SetOf(mb)->targets[AngleFrom(0)].status);
}

TEST_F(ImpostorFixture, AnAngleUsedMoreEvictsTheLeastUsedWhenEveryAngleWasUsed) {
    Impostor(L"EvictA.mdl", 1000);
    Impostor(L"EvictB.mdl", 1000);
    ImpostorCacheInit(1, 64, 64);
    HModel ma = Create(L"EvictA.mdl"), mb = Create(L"EvictB.mdl"), mb2 = Create(L"EvictB.mdl");
    const float sides[4] = { 0, 90, 180, 270 };
    for (float side : sides)
        EXPECT_EQ(1, Select(ma, side, 1500)) << side;
    ModelAdvanceTime(1.0f);
    for (float side : sides)
        Select(ma, side, 1500);
    EXPECT_EQ(0, Select(mb, 0, 1500));
    EXPECT_EQ(0, Select(mb2, 0, 1500));
    const u32 renders = ImpostorPerfCounts()[IMP_COUNTER_RENDERS];
    ModelAdvanceTime(0.01f);
    // B's angle, used twice, took the place of A's last angle by set and angle order.
    EXPECT_EQ((u32)IMP_STATUS_READY, SetOf(mb)->targets[AngleFrom(0)].status);
    EXPECT_EQ(1u, ImpostorPerfCounts()[IMP_COUNTER_RENDERS]);
    (void)renders;
    u32 readyA = 0;
    for (const ImpostorTarget & t : SetOf(ma)->targets)
        readyA += t.status == IMP_STATUS_READY;
    EXPECT_EQ(3u, readyA);
    EXPECT_EQ(4u, ImpostorPerfCounts()[IMP_COUNTER_TARGETS]);
}

TEST_F(ImpostorFixture, HousekeepingTwiceWithinHalfASecondDoesNothingTheSecondTime) {
    Impostor(L"TwiceA.mdl", 1000);
    Impostor(L"TwiceB.mdl", 1000);
    ImpostorCacheInit(1, 64, 64);
    HModel ma = Create(L"TwiceA.mdl"), mb = Create(L"TwiceB.mdl");
    const float sides[4] = { 0, 90, 180, 270 };
    for (float side : sides)
        Select(ma, side, 1500);
    ModelAdvanceTime(1.0f);
    // The pass just run; within 0.5 s the full sheet is not balanced again,
    // however much B's angle is wanted.
    ModelAdvanceTime(0.2f);
    EXPECT_EQ(0, Select(mb, 0, 1500));
    ImpostorGetCache().m_allocated = 1;
    ModelImpostorUpdate(ModelGetTime());
    EXPECT_EQ(4u, ImpostorPerfCounts()[IMP_COUNTER_TARGETS]);
    EXPECT_EQ(0, Select(mb, 0, 1500));
    // Past the half second it is.
    ModelAdvanceTime(0.4f);
    EXPECT_EQ(0, Select(mb, 0, 1500));
    ModelImpostorUpdate(ModelGetTime());
    EXPECT_EQ(1, Select(mb, 0, 1500));
}

TEST_F(ImpostorFixture, SurfaceChangeRendersEveryReadyAngleAgainIntoItsOwnRectangle) {
    Impostor(L"Reset.mdl", 1000);
    ModelImpostorInitialize();
    ModelAdvanceTime(0.01f);   // the device's generation is seen
    HModel model = Create(L"Reset.mdl");
    Select(model, 0, 1500);
    Select(model, 90, 1500);
    const ImpostorTargetSet * set = SetOf(model);
    const ImpostorTarget &    t0  = set->targets[AngleFrom(0)];
    const ImpostorTarget &    t1  = set->targets[AngleFrom(90)];
    const HGrTexture          rt0 = t0.renderTarget, rt1 = t1.renderTarget;
    const float               uv0 = t0.uv[0], uv1 = t1.uv[0];
    const u32                 before = ImpostorPerfCounts()[IMP_COUNTER_RENDERS];
    m_backend.calls.clear();
    GrDeviceRecreateSurface(m_device);
    ModelAdvanceTime(0.01f);
    EXPECT_EQ(before + 2, ImpostorPerfCounts()[IMP_COUNTER_RENDERS]);
    EXPECT_EQ(rt0, t0.renderTarget);
    EXPECT_EQ(rt1, t1.renderTarget);
    EXPECT_EQ(uv0, t0.uv[0]);
    EXPECT_EQ(uv1, t1.uv[0]);
    EXPECT_TRUE(t0.mtl && t1.mtl);
    // A change to a device without render-target sheets shuts the cache down.
    Caps(0);
    GrDeviceRecreateSurface(m_device);
    ModelAdvanceTime(0.01f);
    EXPECT_FALSE(ModelImpostorIsEnabled());
    EXPECT_EQ(0u, ImpostorPerfCounts()[IMP_COUNTER_TARGETS]);
    EXPECT_FALSE(ModelImpostorGetModel(ImpId(model)));
}

} // namespace

namespace {

TEST_F(ImpostorFixture, ImpostorSkeletonWithoutAUsableDistanceOrBoundsIsRefused) {
    struct Case {
        float distance;
        Vec3  bounds;
    } const cases[] = {
        { 0, { 36, 72, 0 } },             // the eyes would stand straight above the model
        { INFINITY, { 36, 72, 0 } },
        { 1000, { NAN, 72, 0 } },
        { 1000, { -1, 72, 0 } },
        { 1000, { 36, INFINITY, 0 } },
        { 1000, { 36, 72, NAN } },
    };
    // The validation pass's own check, on values a file's loader would replace first.
    m_recordsOnly = true;
    for (size_t i = 0; i < arrsize(cases); ++i) {
        ModelTestFile::LogReader log;
        std::wstring             name = L"Bad" + std::to_wstring(i) + L".mdl";
        Impostor(name.c_str(), cases[i].distance, cases[i].bounds);
        HModel model = Create(name.c_str());
        EXPECT_FALSE(ModelIsReady(model)) << i;
        EXPECT_EQ(0u, ImpId(model)) << i;
        EXPECT_EQ(1u, log.Count(LOG_ERROR, "impostor bounds")) << i;
    }
}

} // namespace
