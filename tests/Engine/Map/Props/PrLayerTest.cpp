// PrLayerTest: the props layer's candidate lists, lazy models, animation steps, texture tables, visualisation modes and occlusion fade.
#include "PrLayerFixture.h"

#include "Base/Rtl/Prop.h"
#include "Engine/Gr/GrTex.h"
#include "Engine/Model/ModelInt.h"

namespace PrLayerTest {

using namespace PrLayerFixture;

class PrLayerTest : public Fixture {};

static i32 SequenceTime (HModel model) {
    return ModelFromHandle(model)->m_mainPlay.time;
}

TEST_F(PrLayerTest, ViewDistanceFollowsTheFactorInForceAtCreationUpToItsCap) {
    const struct {
        float factor;
        float distance;
    } cases[] = { { 0, 21504 }, { 1, 21504 }, { 1.5f, 32256 }, { 2, 36864 }, { 3, 36864 } };
    for (const auto & c : cases) {
        PrSetDistanceFactor(c.factor);
        Layer();
        PrSetDistanceFactor(1);
        EXPECT_EQ(PrGetViewDistance(m_props), c.distance) << c.factor;
        PrDestroy(m_props);
        m_props = nullptr;
    }
}

TEST_F(PrLayerTest, AMapWithoutPropsGetsAnEmptyLayerOfTheFactorsViewDistance) {
    PrSetDistanceFactor(2);
    ASSERT_TRUE(MapLoad(L"(null)", nullptr, nullptr));
    PrSetDistanceFactor(1);
    const Map * map = static_cast<const Map *>(PropGet(PROP_SLOT_MAP));
    ASSERT_TRUE(map && map->props);
    EXPECT_EQ(PrGetCount(map->props), 0u);
    EXPECT_EQ(PrGetViewDistance(map->props), 36864.0f);
    MapDestroy();
}

TEST_F(PrLayerTest, ListsTakeSeenCellsNearTheCameraAndAnAlwaysPropOnceAFrame) {
    Layer();
    const std::wstring model  = Model(0x101);
    IProps::Prop *     nearProp   = Add(model, Record(CellMiddle(2, 2).x, CellMiddle(2, 2).y));
    IProps::Prop *     water  = Add(model, Record(CellMiddle(3, 2).x, CellMiddle(3, 2).y));
    IProps::Prop *     farProp    = Add(model, Record(CellMiddle(6, 2).x, CellMiddle(6, 2).y));
    IProps::Prop *     hidden = Add(model, Record(CellMiddle(2, 3).x, CellMiddle(2, 3).y));
    IProps::Prop *     always = Add(model, Record(CellMiddle(3, 2).x, CellMiddle(3, 2).y, 0, PROP_FLAG_ALWAYS));
    SeeCells(0, { { 2, 2 }, { 3, 2 }, { 6, 2 } });
    SeeCells(1, { { 3, 2 } });
    // 2,000 units reach two cells out of the camera's.
    const Vec3 camera = CellMiddle(2, 2, -100);
    for (u32 frame = 1; frame <= 2; ++frame) {
        PrUpdate(m_props, camera, CellMiddle(3, 2), 2000);
        EXPECT_TRUE(Listed(m_props->listA, nearProp));
        EXPECT_TRUE(Listed(m_props->listA, water));
        EXPECT_FALSE(Listed(m_props->listA, farProp)) << "beyond the reach";
        EXPECT_FALSE(Listed(m_props->listA, hidden)) << "its cell is not seen";
        EXPECT_TRUE(Listed(m_props->listA, always));
        EXPECT_FALSE(Listed(m_props->listB, nearProp));
        EXPECT_TRUE(Listed(m_props->listB, water));
        EXPECT_TRUE(Listed(m_props->listB, always));
        EXPECT_EQ(m_props->listA.Count(), 3u);
        EXPECT_EQ(m_props->listB.Count(), 2u);
        // Drawn, the "always" prop takes its place in the partition too.
        PrCollect(m_props, 0, 0.1f, frame, &m_drawn, nullptr);
        PrCollect(m_props, 1, 0.1f, frame, &m_drawn, nullptr);
        EXPECT_TRUE(always->model);
    }
    // Far enough to reach the sixth cell.
    PrUpdate(m_props, camera, CellMiddle(3, 2), 100000);
    EXPECT_TRUE(Listed(m_props->listA, farProp));
}

TEST_F(PrLayerTest, TheReflectionPassDrawsListBAloneAndLeavesTheDrawPassAsItWas) {
    Layer();
    const std::wstring model    = Model(0x101);
    IProps::Prop *     dry      = Add(model, Record(CellMiddle(2, 2).x, CellMiddle(2, 2).y));
    IProps::Prop *     mirrored = Add(model, Record(CellMiddle(3, 2).x, CellMiddle(3, 2).y));
    SeeCells(0, { { 2, 2 } });
    SeeCells(1, { { 3, 2 } });
    const Vec3 camera = CellMiddle(2, 2, -500), target = CellMiddle(3, 2);
    ModelSetView(camera.x, camera.y, camera.z, target.x - camera.x, target.y - camera.y, target.z - camera.z);
    PrUpdate(m_props, camera, target, 100000);
    TArray<HGrModel> reflected;
    PrCollect(m_props, 1, 0, 5, &reflected, nullptr);
    EXPECT_EQ(dry->model, nullptr);
    ASSERT_NE(mirrored->model, nullptr);
    EXPECT_GT(reflected.Count(), 0u);
    EXPECT_EQ(m_props->passCounter, 0u);
    EXPECT_EQ(m_props->grModels.Count(), 0u);
    EXPECT_EQ(mirrored->lastFrame, 5u);
    const i32 before = SequenceTime(mirrored->model);
    PrCollect(m_props, 1, 0.1f, 5, &reflected, nullptr);
    EXPECT_EQ(SequenceTime(mirrored->model), before) << "the same frame counter";
    PrCollect(m_props, 1, 0.1f, 6, &reflected, nullptr);
    EXPECT_NEAR(SequenceTime(mirrored->model) - before, 10000, 1) << "reflections step by the seconds alone";
}

TEST_F(PrLayerTest, NothingIsListedBeforeTheVisibilitySeesIt) {
    Layer();
    Add(Model(0x101), Record(CellMiddle(2, 2).x, CellMiddle(2, 2).y));
    PrUpdate(m_props, CellMiddle(2, 2, -100), CellMiddle(3, 2), 100000);
    EXPECT_EQ(m_props->listA.Count(), 0u);
    EXPECT_EQ(m_props->listB.Count(), 0u);
}

TEST_F(PrLayerTest, AMapWiderThanThePartitionIsCutAndLogged) {
    Layer(256 * kCell);
    EXPECT_EQ(m_log.Count(L"Props: map rectangle"), 1);
    EXPECT_EQ(m_props->partition.GetDimX(), 255u);
    EXPECT_EQ(m_props->partition.GetDimY(), 255u);
    // A prop on the cut-off column is in no cell and never listed.
    IProps::Prop * cut = Add(Model(0x101), Record(255.5f * kCell, 256 * kCell - 0.5f * kCell));
    SeeAll(0);
    PrUpdate(m_props, cut->position, Vec3 { 0, 0, 0 }, 100000);
    EXPECT_FALSE(Listed(m_props->listA, cut));
}

TEST_F(PrLayerTest, ASeenFileNameReusesItsModelDataReadFromTheFirstModel) {
    Layer();
    const std::wstring plain  = Model(0x101, ModelDesc { 50, 300, -10 });
    const std::wstring marked = Model(0x102, ModelDesc { 36, 72, 0, 0x40 });
    IProps::Prop *     a      = Add(plain, Record(CellMiddle(2, 2).x, CellMiddle(2, 2).y));
    IProps::Prop *     b      = Add(plain, Record(CellMiddle(2, 2).x + 500, CellMiddle(2, 2).y));
    IProps::Prop *     c      = Add(marked, Record(CellMiddle(2, 2).x - 500, CellMiddle(2, 2).y));
    EXPECT_EQ(a->modelData, b->modelData);
    EXPECT_NE(a->modelData, c->modelData);
    EXPECT_EQ(a->modelData->flags, 0u);
    SeeAll(0);
    Frame(CellMiddle(2, 2, -100), CellMiddle(3, 2), 0.1f, 1);
    ASSERT_TRUE(a->model && b->model && c->model);
    EXPECT_NE(a->model, b->model);
    EXPECT_EQ(a->modelData->flags, (u32)PR_MODEL_DATA_READ);
    EXPECT_EQ(a->modelData->radius, 50.0f);
    EXPECT_EQ(a->modelData->top, 300.0f);
    EXPECT_EQ(a->modelData->bottom, -10.0f);
    EXPECT_EQ(c->modelData->flags, (u32)(PR_MODEL_DATA_READ | PR_MODEL_DATA_NO_FADE));
    // Each drawn prop owns its run of the pass's graphics models, handed out in order.
    EXPECT_EQ(m_drawn.Count(), m_props->grModels.Count());
    u32 next = 0;
    for (IProps::Prop * p : m_props->listA) {
        EXPECT_EQ(p->grIndex, next);
        EXPECT_GT(p->grCount, 0u);
        next += p->grCount;
        EXPECT_EQ(p->lastPass, m_props->passCounter);
    }
}

TEST_F(PrLayerTest, TheSameFrameCounterAdvancesNoAnimationAndNeighboursStepApart) {
    Layer();
    const std::wstring model = Model(0x101);
    IProps::Prop *     a     = Add(model, Record(CellMiddle(2, 2).x, CellMiddle(2, 2).y));
    IProps::Prop *     b     = Add(model, Record(CellMiddle(2, 2).x + 300, CellMiddle(2, 2).y));
    SeeAll(0);
    const Vec3 camera = CellMiddle(2, 2, -500), target = CellMiddle(3, 3);
    Frame(camera, target, 0, 3);
    ASSERT_TRUE(a->model && b->model);
    ASSERT_EQ(m_props->listA[0], a);
    const i32 a0 = SequenceTime(a->model), b0 = SequenceTime(b->model);
    // Frame 4 starts the list at factor 1.02; the next prop takes the next, 1.06.
    Frame(camera, target, 0.1f, 4);
    EXPECT_NEAR(SequenceTime(a->model) - a0, 10200, 1);
    EXPECT_NEAR(SequenceTime(b->model) - b0, 10600, 1);
    const i32 a1 = SequenceTime(a->model);
    Frame(camera, target, 0.1f, 4);
    EXPECT_EQ(SequenceTime(a->model), a1) << "the same frame counter";
    EXPECT_EQ(a->lastFrame, 4u);
}

TEST_F(PrLayerTest, AScaleOrBlitSlotTheModelRefusesIsLoggedAndLeftOut) {
    Layer();
    const std::wstring m = Model(0x101);
    const float        scales[] = { 0, -1, 10000, NAN, 2 };
    for (float scale : scales)
        Add(m, Record(CellMiddle(2, 2).x + 100 * PrGetCount(m_props), CellMiddle(2, 2).y, 0, 0, scale));
    SeeAll(0);
    Frame(CellMiddle(2, 2, -500), CellMiddle(3, 3), 0.1f, 1);
    EXPECT_EQ(m_log.Count(L"drawn at scale 1"), 4);
    for (u32 i = 0; i < 4; ++i)
        EXPECT_EQ(ModelGetScale(m_props->propArray[i]->model), 1.0f) << i;
    EXPECT_EQ(ModelGetScale(m_props->propArray[4]->model), 2.0f);
    PrSetState(m_props, 0, 6);
    EXPECT_EQ(m_log.Count(L"Props: prop 0 has no blit slot 6"), 1);
    PrSetState(m_props, 0, 5);
    EXPECT_EQ(m_log.Count(L"no blit slot"), 1);
}

TEST_F(PrLayerTest, AnIdLooksUpItsPropAndAnUnknownOneNothing) {
    Layer();
    const std::wstring model = Model(0x101);
    Add(model, Record(100, 100));
    Add(model, Record(200, 100));
    PrIdRecord id;
    id.key       = 77;
    id.propIndex = 1;
    m_props->idHash.HashAdd(&id, HashDword(77));
    EXPECT_EQ(PrFindById(m_props, 77), 1);
    EXPECT_EQ(PrFindById(m_props, 78), -1);
    EXPECT_EQ(PrFindById(m_props, 0), -1);
    m_props->idHash.HashRemove(&id);
}

TEST_F(PrLayerTest, AnEqualAdjustmentReusesItsIndex) {
    Layer();
    const std::wstring model = Model(0x101);
    IProps::Prop *     a     = Add(model, Record(100, 100));
    IProps::Prop *     b     = Add(model, Record(200, 100));
    const float        warm[5] = { 0.1f, 1.2f, 0.3f, 1, 1 };
    const float        cold[5] = { 0.1f, 1.2f, -0.3f, 1, 1 };
    PrSetTextureAdjust(m_props, 0, warm);
    EXPECT_EQ(a->adjustIndex, 1u);
    PrSetTextureAdjust(m_props, 1, warm);
    EXPECT_EQ(b->adjustIndex, 1u);
    EXPECT_EQ(m_props->adjusts.Count(), 2u);
    PrSetTextureAdjust(m_props, 1, cold);
    EXPECT_EQ(b->adjustIndex, 2u);
    EXPECT_EQ(m_props->adjusts.Count(), 3u);
    PrSetTextureAdjust(m_props, 1, warm);
    EXPECT_EQ(b->adjustIndex, 1u);
    EXPECT_EQ(m_props->adjusts.Count(), 3u);
    // All zero is the placeholder: no adjustment.
    const float none[5] = {};
    PrSetTextureAdjust(m_props, 0, none);
    EXPECT_EQ(a->adjustIndex, 0u);
    EXPECT_EQ(m_props->adjusts.Count(), 3u);
}

struct EffectCall {
    const void * texture;   // the texture object: the handle is the layer's own
    u32        key;
    u32        slot2;
};
static std::vector<EffectCall> s_effects;
static void RecordEffect (HGrTexture texture, u32 key, u32 slot2) {
    s_effects.push_back(EffectCall { IGrTextureFromHandleChecked(texture), key, slot2 });
}

TEST_F(PrLayerTest, EffectsRunOnTheSecondBlitSlotAndKeyZeroCallsNothing) {
    Layer();
    ModelDesc desc;
    desc.slot2             = true;
    const std::wstring m   = Model(0x101, desc);
    IProps::Prop *     a   = Add(m, Record(CellMiddle(2, 2).x, CellMiddle(2, 2).y));
    s_effects.clear();
    // Stored while the prop has no model; run when the model is made.
    PrSetEffect(m_props, 0, 9, RecordEffect);
    EXPECT_TRUE(s_effects.empty());
    EXPECT_EQ(a->effectIndex, 1u);
    SeeAll(0);
    Frame(CellMiddle(2, 2, -500), CellMiddle(3, 3), 0.1f, 1);
    ASSERT_TRUE(a->model);
    HGrTexture slot = nullptr;
    ModelGetBlitTexture(a->model, 2, &slot, nullptr);
    ASSERT_TRUE(slot) << "the test model fills blit slot 2";
    ASSERT_EQ(s_effects.size(), 1u);
    EXPECT_EQ(s_effects[0].key, 9u);
    EXPECT_EQ(s_effects[0].slot2, 1u);
    EXPECT_EQ(s_effects[0].texture, (const void *)IGrTextureFromHandleChecked(slot));
    HandleClose(slot);
    // The same key again reuses its entry.
    PrSetEffect(m_props, 0, 9, RecordEffect);
    EXPECT_EQ(s_effects.size(), 2u);
    EXPECT_EQ(m_props->effects.Count(), 2u);
    PrSetEffect(m_props, 0, 0, RecordEffect);
    EXPECT_EQ(s_effects.size(), 2u) << "key 0 re-blits and calls nothing";
    EXPECT_EQ(a->effectIndex, 0u);
}

// A prop keeps its table index in 16 bits: each table holds 65,536 entries
// at most. The last one still goes in; past it a new adjustment or effect
// is refused with an Error and the prop keeps what it had, while one already
// in the table is still found.
TEST_F(PrLayerTest, TheTextureTablesStopAt65536Entries) {
    Layer();
    const std::wstring model = Model(0x101);
    IProps::Prop *     a     = Add(model, Record(100, 100));
    // Filled as earlier calls would have: entry i holds i as its first value.
    while (m_props->adjusts.Count() < 65535) {
        PrAdjust entry = {};
        entry.values[0] = (float)m_props->adjusts.Count();
        u32 bits;
        memcpy(&bits, &entry.values[0], sizeof(bits));
        entry.key = bits;
        m_props->adjusts.Add(entry);
    }
    while (m_props->effects.Count() < 65535)
        m_props->effects.Add(PrEffect { 1000000 + m_props->effects.Count(), nullptr });

    CTestLogCapture log;
    const float last[5] = { -1, 0, 0, 0, 0 };
    PrSetTextureAdjust(m_props, 0, last);
    EXPECT_EQ(a->adjustIndex, 65535u);
    EXPECT_EQ(m_props->adjusts.Count(), 65536u);
    PrSetEffect(m_props, 0, 7, nullptr);
    EXPECT_EQ(a->effectIndex, 65535u);
    EXPECT_EQ(m_props->effects.Count(), 65536u);
    EXPECT_EQ(log.Count(L"table full"), 0);

    const float more[5] = { -2, 0, 0, 0, 0 };
    PrSetTextureAdjust(m_props, 0, more);
    EXPECT_EQ(a->adjustIndex, 65535u);
    EXPECT_EQ(m_props->adjusts.Count(), 65536u);
    PrSetEffect(m_props, 0, 8, nullptr);
    EXPECT_EQ(a->effectIndex, 65535u);
    EXPECT_EQ(m_props->effects.Count(), 65536u);
    EXPECT_EQ(log.Count(L"Props: texture adjustment table full; prop 0 keeps its adjustment"), 1);
    EXPECT_EQ(log.Count(L"Props: texture effect table full; prop 0 keeps its effect"), 1);

    // Entries already in the full tables are still found.
    const float early[5] = { 1234, 0, 0, 0, 0 };
    PrSetTextureAdjust(m_props, 0, early);
    EXPECT_EQ(a->adjustIndex, 1234u);
    PrSetEffect(m_props, 0, 1000000 + 4321, nullptr);
    EXPECT_EQ(a->effectIndex, 4321u);
    PrSetEffect(m_props, 0, 0, nullptr);
    EXPECT_EQ(a->effectIndex, 0u);
    EXPECT_EQ(log.Count(L"table full"), 2);
}

TEST_F(PrLayerTest, VisualisationModesGiveEachPropItsTextureSource) {
    Layer();
    const std::wstring m     = Model(0x101);
    IProps::Prop *     plain = Add(m, Record(CellMiddle(2, 2).x, CellMiddle(2, 2).y));
    IProps::Prop *     foot  = Add(m, Record(CellMiddle(2, 2).x + 300, CellMiddle(2, 2).y, 0, PROP_FLAG_NO_OUTLINE));
    IProps::Prop *     mark  = Add(m, Record(CellMiddle(2, 2).x - 300, CellMiddle(2, 2).y, 0, PROP_FLAG_VIS_80));
    SeeAll(0);
    Frame(CellMiddle(2, 2, -500), CellMiddle(3, 3), 0.1f, 1);
    ASSERT_TRUE(plain->model && foot->model && mark->model);
    EXPECT_EQ(m_props->visMode, 6u);
    const struct {
        u32 mode;
        u32 plain, foot, mark;
        u32 textureMode;
    } steps[] = { { 0, 2, 0, 2, 0 }, { 1, 1, 1, 0, 0 }, { 2, 3, 0, 0, 0 }, { 3, 9, 9, 9, 0 },
                  { 4, 10, 10, 10, 0 }, { 5, 0, 0, 0, 2 }, { 6, 0, 0, 0, 0 }, { 0, 2, 0, 2, 0 } };
    for (const auto & s : steps) {
        PrCycleVisMode(m_props);
        EXPECT_EQ(m_props->visMode, s.mode);
        EXPECT_EQ(ModelFromHandle(plain->model)->m_overlayType, s.plain) << s.mode;
        EXPECT_EQ(ModelFromHandle(foot->model)->m_overlayType, s.foot) << s.mode;
        EXPECT_EQ(ModelFromHandle(mark->model)->m_overlayType, s.mark) << s.mode;
        EXPECT_EQ(ModelFromHandle(plain->model)->m_textureMode, s.textureMode) << s.mode;
    }
}

//============================================================================
// The occlusion fade
//============================================================================
class PrFadeTest : public Fixture {
protected:
    // A prop in cell (5, 5); the camera 1,000 units west of it looks at a
    // target 1,000 units east (through it) or north (past it).
    // Each model file its own id: a name's file data is read once.
    IProps::Prop * Tall (const ModelDesc & desc = ModelDesc(), FileId id = 0x101) {
        Layer();
        SeeAll(0);
        const Vec3 at = CellMiddle(5, 5);
        return Add(Model(id, desc), Record(at.x, at.y));
    }
    void Step (float seconds, bool through) {
        const Vec3 at     = CellMiddle(5, 5);
        const Vec3 camera = { at.x - 1000, at.y, -50 };
        const Vec3 target = through ? Vec3 { at.x + 1000, at.y, -50 } : Vec3 { camera.x, camera.y + 1000, -50 };
        Frame(camera, target, seconds, ++m_frame);
    }
    u32 m_frame = 0;
};

TEST_F(PrFadeTest, AnOccludingPropWaitsOneAndAHalfSecondsThenFadesToAFifthInFourTenths) {
    IProps::Prop * p = Tall();
    for (int i = 0; i < 6; ++i) {
        Step(0.25f, true);
        EXPECT_EQ(p->opacity, 1.0f) << i;
    }
    EXPECT_EQ(p->fadeTimer, 0.0f);
    Step(0.25f, true);
    EXPECT_FLOAT_EQ(p->opacity, 0.5f);
    Step(0.125f, true);
    EXPECT_FLOAT_EQ(p->opacity, 0.25f);
    Step(0.025f, true);
    EXPECT_NEAR(p->opacity, 0.2f, 1e-6f);
    Step(1, true);
    EXPECT_EQ(p->opacity, 0.2f) << "never below a fifth";
    EXPECT_EQ(ModelFromHandle(p->model)->m_targetOpacity, 51u);

    // Back: half a second of waiting (a longer step stops at its end), then 0.2 s to full.
    Step(0.4f, false);
    Step(0.4f, false);
    EXPECT_EQ(p->fadeTimer, 0.5f);
    EXPECT_EQ(p->opacity, 0.2f);
    Step(0.125f, false);
    Step(0.0625f, false);
    EXPECT_NEAR(p->opacity, 0.95f, 1e-6f);
    Step(0.015625f, false);
    EXPECT_EQ(p->opacity, 1.0f);
    EXPECT_EQ(p->fadeTimer, 1.5f);
    EXPECT_EQ(ModelFromHandle(p->model)->m_targetOpacity, 255u);
}

TEST_F(PrFadeTest, AStepPastTheWaitStopsItAtZero) {
    IProps::Prop * p = Tall();
    Step(1, true);
    Step(1, true);
    EXPECT_EQ(p->fadeTimer, 0.0f);
    EXPECT_EQ(p->opacity, 1.0f);
    Step(0.25f, true);
    EXPECT_EQ(p->opacity, 0.5f);
    Step(0.5f, false);
    EXPECT_EQ(p->fadeTimer, 0.5f) << "the way back waits its full half second";
    EXPECT_EQ(p->opacity, 0.5f);
}

TEST_F(PrFadeTest, ExemptShortAndPausedPropsNeverFade) {
    const struct {
        const char * what;
        ModelDesc    desc;
        bool         paused;
    } cases[] = {
        { "file flag 0x40", ModelDesc { 36, 72, 0, 0x40 }, false },
        { "no taller than 36", ModelDesc { 36, 36, 0 }, false },
        { "paused", ModelDesc(), true },
    };
    FileId id = 0x200;
    for (const auto & c : cases) {
        IProps::Prop * p = Tall(c.desc, ++id);
        PrSetAnimating(m_props, !c.paused);
        for (int i = 0; i < 12; ++i)
            Step(0.25f, true);
        EXPECT_EQ(p->opacity, 1.0f) << c.what;
        EXPECT_EQ(p->fadeTimer, 1.5f) << c.what;
        PrDestroy(m_props);
        m_props = nullptr;
    }
}

TEST_F(PrFadeTest, ACameraOnItsTargetSkipsTheFadeAndSaysSoOnce) {
    IProps::Prop * p = Tall();
    const Vec3     at = CellMiddle(5, 5);
    Add(p->modelData->fileName, Record(at.x + 200, at.y));
    const Vec3 camera = { at.x - 1000, at.y, -50 };
    Frame(camera, camera, 0.25f, 1);
    EXPECT_EQ(m_log.Count(L"Props: uVec=(0,0,0)"), 1);
    EXPECT_EQ(p->fadeTimer, 1.5f);
    EXPECT_EQ(p->opacity, 1.0f);
    // The next frame with a view fades as usual.
    Step(0.25f, true);
    EXPECT_EQ(p->fadeTimer, 1.25f);
}

} // namespace PrLayerTest
