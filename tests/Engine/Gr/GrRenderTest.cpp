// GrRenderTest: model rendering into the recording back-end: sort orders, depth keys, draw batches and their records.
#include "Engine/Gr/GrRender.h"

#include "Engine/Gr/GrDdi.h"
#include "Engine/Gr/GrDevInt.h"
#include "Engine/Gr/GrDyn.h"
#include "Engine/Gr/GrLight.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrModelInt.h"
#include "Engine/Gr/GrGeo.h"
#include "Engine/Gr/GrInt.h"
#include "Engine/Gr/GrPerf.h"
#include "Engine/Gr/GrForTest.h"
#include "Engine/Gr/GrStage.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Gr/GrTrans.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Base/Rtl/Prop.h"
#include "GrTestBackend.h"
#include "TestUtil.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <deque>
#include <math.h>
#include <random>
#include <stdio.h>
#include <string>
#include <string.h>
#include <vector>

namespace GrRenderTest {

using GrTestBackend::Backend;

//============================================================================
// Records as the back-end reads them, sub-commands of batches included
//============================================================================
struct RenderRec {
    u32   type;
    u32   a = 0, b = 0;         // batch: ambient, total; shader: id, flags; material: id
    float depth = 0;            // material: nearest depth
    // Draws.
    u32       modelId = 0, submodel = 0, geoId = 0, transformId = 0, materialFlags = 0, color = 0, run = 0,
              lightMask = 0, paramCount = 0;
    uintptr_t params = 0;
};

// Every record of every call, stepping into batches record by record, with
// each batch's total checked against the bytes its sub-commands take.
static std::vector<RenderRec> RenderRecords (const Backend & backend) {
    std::vector<RenderRec> out;
    for (const GrTestBackend::Call & call : backend.calls) {
        size_t at        = 0;
        size_t batchEnd  = 0;
        while (at + sizeof(DdiCommand) <= call.bytes.size()) {
            const DdiCommand * command = (const DdiCommand *)(call.bytes.data() + at);
            RenderRec          rec;
            rec.type = command->type;
            switch (command->type) {
                case DDI_CMD_DRAW_BATCH: {
                    const DdiCmdDrawBatch * batch = (const DdiCmdDrawBatch *)command;
                    EXPECT_EQ(16u, command->size);
                    EXPECT_EQ(at, batchEnd) << "a batch starts inside another";
                    batchEnd = at + batch->total;
                    EXPECT_LE(batchEnd, call.bytes.size());
                    rec.a = batch->ambient;
                    rec.b = batch->total;
                    break;
                }
                case DDI_CMD_BATCH_SHADER: {
                    const DdiCmdBatchShader * shader = (const DdiCmdBatchShader *)command;
                    EXPECT_EQ(16u, command->size);
                    rec.a = shader->shaderId;
                    rec.b = shader->shaderFlags;
                    break;
                }
                case DDI_CMD_BATCH_MATERIAL: {
                    const DdiCmdBatchMaterial * material = (const DdiCmdBatchMaterial *)command;
                    EXPECT_EQ(16u, command->size);
                    rec.a     = material->textureSetId;
                    rec.depth = material->nearestDepth;
                    break;
                }
                case DDI_CMD_BATCH_DRAW:
                case DDI_CMD_BATCH_DRAW_DYNAMIC: {
                    const DdiCmdBatchDraw * draw = (const DdiCmdBatchDraw *)command;
                    EXPECT_EQ(sizeof(DdiCmdBatchDraw), command->size);
                    rec.modelId       = draw->modelId;
                    rec.submodel      = draw->submodel;
                    rec.geoId         = draw->geosetId;
                    rec.transformId   = draw->transformId;
                    rec.materialFlags = draw->materialFlags;
                    rec.color         = draw->color;
                    rec.run           = draw->run;
                    rec.lightMask     = draw->lightMask;
                    rec.params        = (uintptr_t)draw->params;
                    rec.paramCount    = draw->paramCount;
                    break;
                }
                default:
                    break;
            }
            bool inBatch = at < batchEnd && command->type != DDI_CMD_DRAW_BATCH;
            bool subType = command->type >= DDI_CMD_BATCH_MATERIAL && command->type <= DDI_CMD_BATCH_SHADER;
            EXPECT_EQ(subType, inBatch) << "record type " << command->type << " at " << at;
            out.push_back(rec);
            if (command->size < sizeof(DdiCommand))
                break;
            at += command->size;
        }
        EXPECT_LE(batchEnd, at);
    }
    return out;
}

// Only the render records, in order.
static std::vector<RenderRec> BatchRecords (const Backend & backend) {
    std::vector<RenderRec> out;
    for (const RenderRec & rec : RenderRecords(backend))
        if (rec.type >= DDI_CMD_DRAW_BATCH && rec.type <= DDI_CMD_BATCH_SHADER)
            out.push_back(rec);
    return out;
}

// A short text of the records for comparisons: B (batch), S<shader>,
// M<texture set>, D<model>.<submodel>/r<run>.
static std::string RenderShape (const std::vector<RenderRec> & recs) {
    std::string out;
    char        text[64];
    for (const RenderRec & rec : recs) {
        switch (rec.type) {
            case DDI_CMD_DRAW_BATCH: snprintf(text, sizeof(text), "B "); break;
            case DDI_CMD_BATCH_SHADER: snprintf(text, sizeof(text), "S%u ", rec.a); break;
            case DDI_CMD_BATCH_MATERIAL: snprintf(text, sizeof(text), "M%u ", rec.a); break;
            case DDI_CMD_BATCH_DRAW:
            case DDI_CMD_BATCH_DRAW_DYNAMIC:
                snprintf(text, sizeof(text), "D%u/r%u ", rec.modelId, rec.run);
                break;
            default: snprintf(text, sizeof(text), "?%u ", rec.type); break;
        }
        out += text;
    }
    if (!out.empty())
        out.pop_back();
    return out;
}

//============================================================================
// Submodels as models would file them
//============================================================================
struct RenderSub {
    u32   sortOrder;
    float depth;
    u32   shader;
    u32   texSet;
    u32   transform;
    u32   model;        // tells the draws apart
};

static u32 s_refuseModel;       // the collector refuses the submodel of this model id; 0: none
static u32 s_collectorCalls;

// The collector sees the bound only: the test keeps the model id in its x.
static bool RenderCollector (const GrBound * bound, GrLightBatch * batch) {
    ++s_collectorCalls;
    (void)batch;
    return (u32)bound->centre.x != s_refuseModel;
}

class RenderFixture : public ::testing::Test {
protected:
    void SetUp () override {
        GrDeviceResetForTest();
        m_device = GrDeviceCreate(GR_INTERFACE_NULL, 0, nullptr);
        ASSERT_NE(m_device, nullptr);
        EXPECT_TRUE(GrDeviceSetMode(m_device, GR_MODE_WINDOWED));
        EXPECT_TRUE(GrDeviceValidate(m_device));
        m_backend.Clear();
        s_refuseModel    = 0;
        s_collectorCalls = 0;
        GrLightSetCollectorForTest(RenderCollector);
    }
    void TearDown () override {
        GrLightSetCollectorForTest(nullptr);
        if (m_device)
            HandleClose(m_device);
        GrDeviceResetForTest();
    }

    GrSubmodel * Make (const RenderSub & sub) {
        m_store.emplace_back();
        GrSubmodel & sm  = m_store.back();
        sm.modelId       = sub.model;
        sm.index         = sub.model % 7;
        sm.dynamicId     = DDI_INVALID_ID;
        sm.geosetId      = 1000 + sub.model;
        sm.sortOrder     = sub.sortOrder;
        sm.depth         = sub.depth;
        sm.shaderId      = sub.shader;
        sm.shaderFlags   = m_shaderFlags;
        sm.texSetId      = sub.texSet;
        sm.materialFlags = 0;
        sm.frustumId     = sub.transform;
        sm.color         = 0xFFFFFFFF;
        sm.lights        = nullptr;
        sm.lightsExtra   = nullptr;
        memset(&sm.bound, 0, sizeof(sm.bound));
        sm.bound.centre.x = (float)sub.model;
        sm.lightMask     = 0xDEAD;
        sm.dynamic       = nullptr;
        sm.geoset        = nullptr;
        sm.geoset2       = nullptr;
        sm.material      = nullptr;
        sm.enabled       = 1;
        return &sm;
    }
    // Renders the submodels and sends them; answers the render records.
    std::vector<RenderRec> Render (const std::vector<GrSubmodel *> & subs, u32 flags = 0) {
        m_backend.Clear();
        GrDeviceRenderSubmodelsForTest(m_device, (u32)subs.size(), subs.data(), flags);
        EXPECT_TRUE(GrDeviceFlush(m_device));
        return BatchRecords(m_backend);
    }
    std::vector<RenderRec> Render (const std::vector<RenderSub> & subs, u32 flags = 0) {
        std::vector<GrSubmodel *> made;
        for (const RenderSub & sub : subs)
            made.push_back(Make(sub));
        return Render(made, flags);
    }

    Backend                m_backend;
    HGrDevice              m_device      = nullptr;
    u32                    m_shaderFlags = 0;
    std::deque<GrSubmodel> m_store;     // stays put while it grows
};

//============================================================================
// Order and batches
//============================================================================
TEST_F(RenderFixture, GroupsFourAndTwelveMakeOneBatchFarthestFirstThenStateOrder) {
    std::vector<RenderRec> recs = Render(std::vector<RenderSub>{
        // sort, depth, shader, texture set, transform, model
        {12, 10.0f, 9, 3, 1, 21},
        {4, 2.0f, 5, 6, 1, 11},
        {12, 11.0f, 8, 4, 1, 22},
        {4, 7.0f, 5, 6, 1, 12},
        {12, 12.0f, 8, 2, 1, 23},
        {4, 5.0f, 5, 6, 1, 13},
    });
    EXPECT_EQ("B S5 M6 D12/r1 D13/r2 D11/r3 S8 M2 D23/r4 M4 D22/r4 S9 M3 D21/r4", RenderShape(recs));
    // Each texture set carries its nearest depth.
    ASSERT_EQ(14u, recs.size());
    EXPECT_EQ(2.0f, recs[2].depth);
    EXPECT_EQ(12.0f, recs[7].depth);
    EXPECT_EQ(11.0f, recs[9].depth);
    EXPECT_EQ(10.0f, recs[12].depth);
    // The header's total covers itself, three shader and four material
    // records of 16 bytes, and six draws.
    EXPECT_EQ(16u + 3 * 16 + 4 * 16 + 6 * sizeof(DdiCmdBatchDraw), recs[0].b);
    EXPECT_EQ(0u, recs[0].a);   // the light module's ambient
}

TEST_F(RenderFixture, GroupsDrawInAscendingOrderWhateverTheFilingOrder) {
    std::vector<RenderRec> recs = Render(std::vector<RenderSub>{
        {16, 1.0f, 1, 1, 1, 16},
        {2, 1.0f, 1, 1, 1, 2},
        {15, 1.0f, 1, 1, 1, 15},
        {1, 1.0f, 1, 1, 1, 1},
        {13, 1.0f, 1, 1, 1, 13},
        {7, 1.0f, 1, 1, 1, 7},
    });
    // Sort orders differ from draw to draw, so every draw is a run of its own.
    EXPECT_EQ("B S1 M1 D1/r1 D2/r2 D7/r3 D13/r4 D15/r5 D16/r6", RenderShape(recs));
}

TEST_F(RenderFixture, NearStateGroupsOrderWholeShadersByTheirNearestDepth) {
    struct Case {
        const char *           name;
        std::vector<RenderSub> subs;
        const char *           shape;
    };
    const Case cases[] = {
        {"shader 21 (nearest 3) before shader 20 (nearest 5), whatever the own depths",
         {{1, 5.0f, 20, 1, 1, 1}, {1, 30.0f, 21, 2, 1, 2}, {1, 9.0f, 20, 1, 2, 3}, {1, 3.0f, 21, 2, 2, 4}},
         "B S21 M2 D2/r1 D4/r1 S20 M1 D1/r1 D3/r1"},
        {"equal nearest depths: the lower shader id first",
         {{2, 4.0f, 31, 1, 1, 1}, {2, 4.0f, 30, 2, 1, 2}},
         "B S30 M2 D2/r1 S31 M1 D1/r1"},
        {"within a shader, texture sets nearest first, then ascending transform state",
         {{3, 8.0f, 7, 41, 3, 1}, {3, 2.0f, 7, 40, 2, 2}, {3, 1.0f, 7, 41, 1, 3}, {3, 6.0f, 7, 40, 1, 4}},
         "B S7 M41 D3/r1 D1/r1 M40 D4/r1 D2/r1"},
        {"equal texture-set depths: the lower texture-set id first",
         {{1, 4.0f, 7, 51, 1, 1}, {1, 4.0f, 7, 50, 1, 2}},
         "B S7 M50 D2/r1 M51 D1/r1"},
        {"a shader's nearest depth may come from another sort group",
         {{1, 5.0f, 20, 1, 1, 1}, {1, 4.0f, 21, 2, 1, 2}, {4, 1.0f, 20, 3, 1, 3}},
         "B S20 M1 D1/r1 S21 M2 D2/r1 S20 M3 D3/r2"},
    };
    for (const Case & c : cases)
        EXPECT_EQ(c.shape, RenderShape(Render(c.subs))) << c.name;
}

TEST_F(RenderFixture, OrdersBreakTiesByStateAndCompareIdsAsSignedDistances) {
    struct Case {
        const char *           name;
        std::vector<RenderSub> subs;
        const char *           shape;
    };
    const Case cases[] = {
        {"farthest first; equal depths by shader, texture set, transform state",
         {{5, 3.0f, 2, 1, 1, 1}, {5, 3.0f, 1, 2, 1, 2}, {5, 3.0f, 1, 1, 2, 3}, {5, 3.0f, 1, 1, 1, 4},
          {5, 9.0f, 3, 3, 3, 5}},
         "B S3 M3 D5/r1 S1 M1 D4/r2 D3/r3 M2 D2/r4 S2 M1 D1/r5"},
        {"state order: shader, then texture set, then transform state",
         {{14, 1.0f, 2, 1, 1, 1}, {14, 9.0f, 1, 2, 1, 2}, {14, 5.0f, 1, 1, 2, 3}, {14, 7.0f, 1, 1, 1, 4}},
         "B S1 M1 D4/r1 D3/r1 M2 D2/r1 S2 M1 D1/r1"},
        {"a transform id past the wrap (0x10) follows one just before it (0xFFFFFFF0)",
         {{13, 1.0f, 1, 1, 0x10, 1}, {13, 1.0f, 1, 1, 0xFFFFFFF0, 2}},
         "B S1 M1 D2/r1 D1/r1"},
    };
    for (const Case & c : cases)
        EXPECT_EQ(c.shape, RenderShape(Render(c.subs))) << c.name;
}

TEST_F(RenderFixture, EqualNeighboursShareOneShaderAndOneMaterialRecord) {
    std::vector<RenderRec> recs = Render(std::vector<RenderSub>{
        {13, 1.0f, 4, 9, 3, 1},
        {13, 2.0f, 4, 9, 1, 2},
        {13, 3.0f, 4, 9, 2, 3},
    });
    EXPECT_EQ("B S4 M9 D2/r1 D3/r1 D1/r1", RenderShape(recs));
}

TEST_F(RenderFixture, ACollectorRefusingTheFourthSubmodelSplitsTwoBatches) {
    struct Case {
        const char * name;
        u32          shaderFlags;
        u32          refuse;
        const char * shape;
        u32          collectorCalls;
        u32          debugMode = 0;
    };
    const Case cases[] = {
        {"lit submodels: the fourth starts the second batch, which it enters first", 0x80000, 4,
         "B S1 M1 D1/r1 D2/r1 D3/r1 B S1 M1 D4/r1 D5/r1 D6/r1", 7},
        {"a refused first submodel still enters its batch", 0x80000, 1,
         "B S1 M1 D1/r1 D2/r1 D3/r1 D4/r1 D5/r1 D6/r1", 6},
        {"unlit submodels never meet the collector", 0, 4, "B S1 M1 D1/r1 D2/r1 D3/r1 D4/r1 D5/r1 D6/r1", 0},
        // Drawn with the debug look's shader and textures (%u: their ids).
        {"a device with a debug object lights every submodel", 0, 4,
         "B S%u M%u D1/r1 D2/r1 D3/r1 B S%u M%u D4/r1 D5/r1 D6/r1", 7, 2},
    };
    for (const Case & c : cases) {
        GrDeviceSetDebugMode(m_device, c.debugMode);
        m_shaderFlags    = c.shaderFlags;
        s_refuseModel    = c.refuse;
        s_collectorCalls = 0;
        std::vector<RenderSub> subs;
        for (u32 i = 1; i <= 6; ++i)
            subs.push_back({12, 1.0f, 1, 1, i, i});
        std::vector<RenderRec> recs = Render(subs);
        std::string            shape = c.shape;
        if (c.debugMode) {
            // The look's own ids: the first material of the mode's pair, as its object reports it.
            u32 shader = 0, state = 0, set = 0, flags = 0;
            GrDebugSubstitute(GrDeviceLookup(m_device)->m_debug, &shader, &state, &set, &flags);
            char text[128];
            snprintf(text, sizeof(text), c.shape, shader, set, shader, set);
            shape = text;
        }
        EXPECT_EQ(shape, RenderShape(recs)) << c.name;
        EXPECT_EQ(c.collectorCalls, s_collectorCalls) << c.name;
        for (const RenderRec & rec : recs) {
            if (rec.type == DDI_CMD_BATCH_DRAW) {
                EXPECT_EQ(0u, rec.lightMask) << c.name;     // written by the collector, or 0 unlit
            }
        }
        GrDeviceSetDebugMode(m_device, 0);
    }
}

TEST_F(RenderFixture, ARefusalSplitsBatchesAcrossGroupsAndRunsStartAgain) {
    m_shaderFlags = 0x80000;
    s_refuseModel = 3;
    std::vector<RenderRec> recs = Render(std::vector<RenderSub>{
        {4, 9.0f, 1, 1, 1, 1},
        {4, 8.0f, 1, 1, 1, 2},
        {12, 1.0f, 2, 2, 1, 3},
        {12, 1.0f, 2, 2, 2, 4},
    });
    EXPECT_EQ("B S1 M1 D1/r1 D2/r2 B S2 M2 D3/r1 D4/r1", RenderShape(recs));
}

// Ids above every id met before in this process: the depth keys have no
// entry for them yet.
static u32 s_renderFreshId = 300000;

TEST_F(RenderFixture, KeepingDepthsOrdersByTheEarlierCallsNearestDepths) {
    for (bool keep : {true, false}) {
        // The first call makes shader 20 nearest at 3 and shader 21 at 5, and
        // covers id 22 (through 23) without meeting it.
        Render(std::vector<RenderSub>{{1, 3.0f, 20, 1, 1, 1}, {1, 5.0f, 21, 2, 1, 2}, {4, 9.0f, 23, 23, 1, 9}});
        // The second puts shader 21 nearer (1), meets 22 and a fresh id.
        u32                    fresh = ++s_renderFreshId;
        std::vector<RenderRec> recs  = Render(std::vector<RenderSub>{{1, 4.0f, 20, 1, 1, 1}, {1, 1.0f, 21, 2, 1, 2},
                                                                     {1, 2.0f, 22, 22, 1, 3}, {1, 6.0f, fresh, fresh, 1, 4}},
                                             keep ? (u32)GR_RENDER_KEEP_DEPTHS : 0u);
        char shape[160];
        std::vector<float> depths;
        if (keep) {
            // Kept: 20 at 3, 21 at 5; 22 was reset by the first call (+infinity); the fresh id is new (0).
            snprintf(shape, sizeof(shape), "B S%u M%u D4/r1 S20 M1 D1/r1 S21 M2 D2/r1 S22 M22 D3/r1", fresh, fresh);
            depths = {0.0f, 3.0f, 5.0f, INFINITY};
        }
        else {
            snprintf(shape, sizeof(shape), "B S21 M2 D2/r1 S22 M22 D3/r1 S20 M1 D1/r1 S%u M%u D4/r1", fresh, fresh);
            depths = {1.0f, 2.0f, 4.0f, 6.0f};
        }
        EXPECT_EQ(shape, RenderShape(recs)) << "keep " << keep;
        std::vector<float> materialDepths;
        for (const RenderRec & rec : recs)
            if (rec.type == DDI_CMD_BATCH_MATERIAL)
                materialDepths.push_back(rec.depth);
        EXPECT_EQ(depths, materialDepths) << "keep " << keep;
    }
}

//============================================================================
// Draw records
//============================================================================
TEST_F(RenderFixture, DrawRecordsCarryTheSubmodelAndHalveColoursForFlag0x2000) {
    struct Case {
        u32 materialFlags;
        u32 color;
        u32 drawn;
    };
    const Case cases[] = {
        {0x2000, 0xFFFFFFFF, 0x7F7F7F7F},
        {0x2000 | 0x80, 0x80402011, 0x40201008},
        {0x2000, 0x01010101, 0x00000000},
        {0x1FFF, 0x80402011, 0x80402011},
        {0, 0xFFFFFFFF, 0xFFFFFFFF},
    };
    for (const Case & c : cases) {
        GrSubmodel * sm   = Make({6, 1.0f, 3, 4, 77, 5});
        sm->materialFlags = c.materialFlags;
        sm->color         = c.color;
        float value[4]    = {1, 2, 3, 4};
        sm->params.Add({2, {value[0], value[1], value[2], value[3]}});
        sm->params.Add({9, {value[0], value[1], value[2], value[3]}});
        std::vector<RenderRec> recs = Render(std::vector<GrSubmodel *>{sm});
        ASSERT_EQ(4u, recs.size());
        const RenderRec & draw = recs[3];
        EXPECT_EQ((u32)DDI_CMD_BATCH_DRAW, draw.type);
        EXPECT_EQ(c.drawn, draw.color) << std::hex << c.color;
        EXPECT_EQ(c.materialFlags, draw.materialFlags);
        EXPECT_EQ(5u, draw.modelId);
        EXPECT_EQ(5u, draw.submodel);
        EXPECT_EQ(1005u, draw.geoId);
        EXPECT_EQ(77u, draw.transformId);
        EXPECT_EQ(1u, draw.run);
        EXPECT_EQ((uintptr_t)sm->params.Data(), draw.params);
        EXPECT_EQ(2u, draw.paramCount);
    }
}

// Dynamic geometry whose state says whether it may be lit.
class RenderDyn : public CGrDynGeometry {
public:
    explicit RenderDyn (u32 state) : m_state(state) {}
    const GrBound * GetBound () override { return &m_bound; }
    u32             GetGroupCount () override { return 1; }
    const u32 *     GetGroupInfluences () override { return m_influences; }
    u32             GetTransformCount () override { return 1; }
    u32             GetVertexCount () override { return 3; }
    u32             GetIndexCount () override { return 0; }
    u32             GetState () override { return m_state; }

    GrBound m_bound       = {};
    u32     m_influences[2] = {1, 0};
    u32     m_state;
};

TEST_F(RenderFixture, DynamicGeometryDrawsByItsIdAndIsLitOnlyWhenItsStateSaysSo) {
    struct Case {
        u32 state;
        u32 collectorCalls;
    };
    const Case cases[] = {{GR_DYN_STATE_LIT, 1}, {GR_DYN_STATE_LIT | 0x3, 1}, {0x3, 0}, {0, 0}};
    m_shaderFlags = 0x80000;
    for (const Case & c : cases) {
        RenderDyn    dynObj(c.state);
        RenderDyn *  dyn  = &dynObj;
        GrSubmodel * sm   = Make({8, 1.0f, 1, 1, 1, 3});
        sm->dynamicId     = dyn->m_id;
        sm->dynamic       = dyn;
        s_collectorCalls  = 0;
        std::vector<RenderRec> recs = Render(std::vector<GrSubmodel *>{sm});
        ASSERT_EQ(4u, recs.size());
        EXPECT_EQ((u32)DDI_CMD_BATCH_DRAW_DYNAMIC, recs[3].type);
        EXPECT_EQ(dyn->m_id, recs[3].geoId);
        EXPECT_EQ(c.collectorCalls, s_collectorCalls) << std::hex << c.state;
    }
}

//============================================================================
// Frames, counters and fatal input
//============================================================================
TEST_F(RenderFixture, AnEmptyListOpensTheFrameAndSubFrameAndCountsOneRender) {
    CGrDevice * ptr = GrDeviceLookup(m_device);
    ASSERT_FALSE(ptr->InSubFrame());
    u32 renders = GrPerfGetCounter(GR_COUNTER_MODEL_RENDERS, GR_PERIOD_CURRENT);
    u32 models  = GrPerfGetCounter(GR_COUNTER_MODELS_RENDERED, GR_PERIOD_CURRENT);
    m_backend.Clear();
    GrDeviceRenderModels(m_device, 0, nullptr, 0);
    EXPECT_TRUE(ptr->InFrame());
    EXPECT_TRUE(ptr->InSubFrame());
    EXPECT_EQ(renders + 1, GrPerfGetCounter(GR_COUNTER_MODEL_RENDERS, GR_PERIOD_CURRENT));
    EXPECT_EQ(models, GrPerfGetCounter(GR_COUNTER_MODELS_RENDERED, GR_PERIOD_CURRENT));
    EXPECT_TRUE(GrDeviceFlush(m_device));
    EXPECT_TRUE(BatchRecords(m_backend).empty());
}

TEST_F(RenderFixture, TheDefaultDeviceServesANullHandle) {
    ASSERT_EQ(GrDeviceLookup(m_device), GrDeviceGetDefault());     // the first device made
    std::vector<GrSubmodel *> subs = {Make({5, 1.0f, 1, 1, 1, 1})};
    m_backend.Clear();
    GrDeviceRenderSubmodelsForTest(nullptr, 1, subs.data(), 0);
    EXPECT_TRUE(GrDeviceFlush(m_device));
    EXPECT_EQ("B S1 M1 D1/r1", RenderShape(BatchRecords(m_backend)));
}

TEST_F(RenderFixture, ASubmodelInSortGroupZeroIsFatal) {
    std::vector<GrSubmodel *> subs = {Make({4, 1.0f, 1, 1, 1, 1}), Make({0, 1.0f, 1, 1, 1, 2})};
    EXPECT_ASSERTION(GrDeviceRenderSubmodelsForTest(m_device, 2, subs.data(), 0), "!array[GR_SORT_DEFAULT].Count()");
    // The next call starts from empty groups.
    EXPECT_EQ("B S1 M1 D1/r1", RenderShape(Render(std::vector<GrSubmodel *>{subs[0]})));
}

//============================================================================
// Property: the quicksort against std::sort under the same keys
//============================================================================
struct RenderRef {
    const GrSubmodel * sm;
    u32                k;   // the transform id's distance from the base: signed order without wrap
};

TEST_F(RenderFixture, RandomSubmodelsComeInTheOrderOfAReferenceSort) {
    static const u32 kSortType[GR_SORTS] = {0, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 2, 2};
    const u32        base                = 0xFFFFFF00;     // transform ids cross the wrap
    std::mt19937     rng(20);
    for (int round = 0; round < 8; ++round) {
        u32                       count = 1 + rng() % 700;
        std::vector<GrSubmodel *> subs;
        std::vector<u32>          order(count);
        for (u32 i = 0; i < count; ++i)
            order[i] = i;
        std::shuffle(order.begin(), order.end(), rng);      // unique transform ids: no ties
        std::vector<float> depths(count);
        for (u32 i = 0; i < count; ++i)
            depths[i] = (float)i * 0.5f + 1.0f;
        std::shuffle(depths.begin(), depths.end(), rng);    // unique depths
        for (u32 i = 0; i < count; ++i) {
            u32 group = 1 + rng() % 16;
            subs.push_back(Make({group, depths[i], 1 + rng() % 6, 1 + rng() % 9, base + order[i], i + 1}));
        }

        // Nearest depths over every group, worked out here.
        std::vector<float> shaderNear(16, INFINITY), texNear(16, INFINITY);
        for (const GrSubmodel * sm : subs) {
            shaderNear[sm->shaderId] = std::min(shaderNear[sm->shaderId], sm->depth);
            texNear[sm->texSetId]    = std::min(texNear[sm->texSetId], sm->depth);
        }
        auto stateLess = [&](const GrSubmodel * a, const GrSubmodel * b) {
            if (a->shaderId != b->shaderId)
                return a->shaderId < b->shaderId;
            if (a->texSetId != b->texSetId)
                return a->texSetId < b->texSetId;
            return a->frustumId - base < b->frustumId - base;
        };
        auto refLess = [&](const GrSubmodel * a, const GrSubmodel * b) {
            if (a->sortOrder != b->sortOrder)
                return a->sortOrder < b->sortOrder;
            switch (kSortType[a->sortOrder]) {
                case 1:
                    if (a->shaderId != b->shaderId) {
                        float da = shaderNear[a->shaderId], db = shaderNear[b->shaderId];
                        return da != db ? da < db : a->shaderId < b->shaderId;
                    }
                    if (a->texSetId != b->texSetId) {
                        float da = texNear[a->texSetId], db = texNear[b->texSetId];
                        return da != db ? da < db : a->texSetId < b->texSetId;
                    }
                    return a->frustumId - base < b->frustumId - base;
                case 2:
                    if (a->depth != b->depth)
                        return a->depth > b->depth;
                    return stateLess(a, b);
                default:
                    break;
            }
            return stateLess(a, b);
        };
        std::vector<GrSubmodel *> expect = subs;
        std::sort(expect.begin(), expect.end(), refLess);

        std::vector<RenderRec> recs = Render(subs);
        std::vector<u32>       gotModels, gotRuns, expectModels, expectRuns;
        for (const RenderRec & rec : recs) {
            if (rec.type == DDI_CMD_BATCH_DRAW) {
                gotModels.push_back(rec.modelId);
                gotRuns.push_back(rec.run);
            }
        }
        u32 run = 0, lastSort = 0;
        for (const GrSubmodel * sm : expect) {
            expectModels.push_back(sm->modelId);
            if (sm->sortOrder != lastSort || kSortType[sm->sortOrder] == 2)
                ++run;
            lastSort = sm->sortOrder;
            expectRuns.push_back(run);
        }
        EXPECT_EQ(expectModels, gotModels) << "round " << round << ", " << count << " submodels";
        EXPECT_EQ(expectRuns, gotRuns) << "round " << round;
    }
}

//============================================================================
// Models: queueing, filters, sort-group masks and render references
//============================================================================
class RenderModelFixture : public RenderFixture {
protected:
    void SetUp () override {
        // Graphics objects are made on the interactive context only.
        m_prevContext = PropContextGet();
        m_context     = PropContextCreate(PROP_FLAG_INTERACTIVE);
        PropContextSet(m_context);
        RenderFixture::SetUp();
        for (GrTransform t = 0; t < GR_TRANSFORMS; ++t)
            GrTransformSetIdentity(t);
        // Looking down +z; the triangles stand at z = 10.
        GrTransformFrustum(GR_TRANSFORM_PROJECTION, GrRect{-100.0f, -100.0f, 100.0f, 100.0f}, 100.0f);
        static const float s_vertices[3][3] = {{-1.0f, -1.0f, 10.0f}, {1.0f, -1.0f, 10.0f}, {0.0f, 1.0f, 10.0f}};
        static const u16   s_indices[3]     = {0, 1, 2};
        m_geoset  = GrGeosetCreate(3, GR_FVF_POSITION, s_vertices, 3, s_indices, 0);
        m_texture = GrTextureCreateEmpty(GR_FORMAT_ARGB8888, Coord2u{4, 4}, 0, 0);
    }
    void TearDown () override {
        for (HGrModel model : m_models)
            GrModelClose(model);
        for (HGrMaterial material : m_materials)
            GrMaterialClose(material);
        HandleCloseSafe(m_geoset);
        HandleCloseSafe(m_texture);
        for (GrTransform t = 0; t < GR_TRANSFORMS; ++t)
            GrTransformSetIdentity(t);
        RenderFixture::TearDown();
        PropContextSet(m_prevContext);
        PropContextDestroy(m_context);
    }

    // A visible one-triangle model whose material has the sort order: opaque
    // materials keep 1 to 3 and 12 to 14, translucent ones the others.
    HGrModel Model (u32 sortOrder) {
        bool        opaque = (sortOrder >= 1 && sortOrder <= 3) || (sortOrder >= 12 && sortOrder <= 14);
        i32         op     = opaque ? GR_TEXOP_LOAD : GR_TEXOP_BLEND;
        HGrMaterial mat    = GrMaterialCreate(1, &m_texture, &op, nullptr, nullptr, nullptr, 0, sortOrder);
        m_materials.push_back(mat);
        HGrGeometry geo   = m_geoset;
        HGrModel    model = GrModelCreate(1, &geo, &mat, nullptr, nullptr);
        m_models.push_back(model);
        GrModelSetWorldTransform(model, 0);
        GrModelSetCurrentTransforms(model);
        EXPECT_EQ(sortOrder, IGrModelFromHandle(model)->m_submodel[0].sortOrder);
        return model;
    }
    static u32 Id (HGrModel model) { return IGrModelFromHandle(model)->m_id; }
    static CGrModel * Obj (HGrModel model) { return IGrModelFromHandle(model); }

    std::vector<u32> DrawnModels (const std::vector<HGrModel> & models, u32 flags) {
        m_backend.Clear();
        GrDeviceRenderModels(m_device, (u32)models.size(), models.data(), flags);
        EXPECT_TRUE(GrDeviceFlush(m_device));
        std::vector<u32> drawn;
        for (const RenderRec & rec : BatchRecords(m_backend))
            if (rec.type == DDI_CMD_BATCH_DRAW)
                drawn.push_back(rec.modelId);
        return drawn;
    }

    PropContext *            m_prevContext = nullptr;
    PropContext *            m_context     = nullptr;
    HGrGeoset                m_geoset  = nullptr;
    HGrTexture               m_texture = nullptr;
    std::vector<HGrMaterial> m_materials;
    std::vector<HGrModel>    m_models;
};

TEST_F(RenderModelFixture, QueueFlagsChooseSortOrders) {
    HGrModel nearModel = Model(2), farModel = Model(4), topModel = Model(16);
    struct Case {
        u32                   flags;
        std::vector<HGrModel> drawn;
    };
    const Case cases[] = {
        {0, {nearModel, farModel}},
        {GR_RENDER_ONLY_SORT_16, {topModel}},
        {GR_RENDER_ONLY_NEAR_STATE, {nearModel}},
        {GR_RENDER_SKIP_NEAR_STATE, {farModel}},
        {GR_RENDER_ONLY_SORT_16 | GR_RENDER_ONLY_NEAR_STATE, {}},
        {GR_RENDER_ONLY_SORT_16 | GR_RENDER_SKIP_NEAR_STATE, {topModel}},
        {0x100 | GR_RENDER_ONLY_SORT_16, {topModel}},     // bits above the low eight are not handed on
    };
    for (const Case & c : cases) {
        std::vector<u32> expect;
        for (HGrModel model : c.drawn)
            expect.push_back(Id(model));
        EXPECT_EQ(expect, DrawnModels({topModel, farModel, nearModel}, c.flags)) << "flags " << std::hex << c.flags;
    }
}

TEST_F(RenderModelFixture, QueueingCountsModelsSubmodelsTrianglesAndVertices) {
    HGrModel a = Model(2), b = Model(16);
    struct Counter {
        u32 counter;
        u32 added;
    };
    // b is left out (sort order 16 without flag 0x2): considered, not queued.
    const Counter counters[] = {
        {GR_COUNTER_MODEL_RENDERS, 1},   {GR_COUNTER_MODELS_RENDERED, 2},  {GR_COUNTER_SUBMODELS_CONSIDERED, 2},
        {GR_COUNTER_SUBMODELS_QUEUED, 1}, {GR_COUNTER_TRIANGLES_QUEUED, 1}, {GR_COUNTER_VERTICES_QUEUED, 3},
    };
    std::vector<u32> before;
    for (const Counter & c : counters)
        before.push_back(GrPerfGetCounter(c.counter, GR_PERIOD_CURRENT));
    EXPECT_EQ(std::vector<u32>{Id(a)}, DrawnModels({a, b}, 0));
    for (size_t i = 0; i < sizeof(counters) / sizeof(counters[0]); ++i)
        EXPECT_EQ(before[i] + counters[i].added, GrPerfGetCounter(counters[i].counter, GR_PERIOD_CURRENT))
            << "counter " << counters[i].counter;
}

TEST_F(RenderModelFixture, SortGroupsSelectAMaskBitAndCountOnlyWhereACounterExists) {
    HGrModel model = Model(4);
    u32      index = GrDeviceLookup(m_device)->m_id;
    struct Case {
        u32  group;
        u32  mask;
        bool filed;
        int  counter;   // the total that gets the triangle, -1: none
    };
    const Case cases[] = {
        {0, 1u << 0, true, 0},
        {8, 1u << 8, true, 8},
        {3, ~(1u << 3), false, -1},     // held in the render list, nothing filed
        {9, 1u << 9, true, -1},         // no counter of its own
        {40, 1u << 8, true, -1},        // the mask bit is the group modulo 32
        {40, ~(1u << 8), false, -1},
    };
    for (const Case & c : cases) {
        GrModelSetSortGroup(model, c.group);
        GrSortList lists[GR_SORTS];
        float      totals[GR_SORT_GROUPS + 1] = {};
        GrModelQueueForRender(index, Obj(model), totals, GR_SORT_GROUPS, c.mask, 0, lists);
        EXPECT_EQ(1u, Obj(model)->m_renderRefCount) << "group " << c.group;
        EXPECT_EQ(c.filed ? 1u : 0u, lists[4].Count()) << "group " << c.group;
        for (int g = 0; g <= GR_SORT_GROUPS; ++g)
            EXPECT_EQ(g == c.counter ? 1.0f : 0.0f, totals[g]) << "group " << c.group << ", total " << g;
        GrModelReleaseRenderList(index);
        EXPECT_EQ(0u, Obj(model)->m_renderRefCount) << "group " << c.group;
    }
}

TEST_F(RenderModelFixture, RenderingAddsToTheDevicesTriangleCounterOfTheModelsGroup) {
    HGrModel   model = Model(12);
    CGrDevice * ptr  = GrDeviceLookup(m_device);
    for (u32 group : {5u, 9u}) {
        GrModelSetSortGroup(model, group);
        float before[GR_SORT_GROUPS];
        memcpy(before, ptr->m_triangles, sizeof(before));
        EXPECT_EQ(std::vector<u32>{Id(model)}, DrawnModels({model}, 0)) << "group " << group;
        for (u32 g = 0; g < GR_SORT_GROUPS; ++g)
            EXPECT_EQ(before[g] + (g == group ? 1.0f : 0.0f), ptr->m_triangles[g]) << "group " << group;
    }
}

// A kept call queues again what the full path would: the same records, counters and triangle totals, the
// totals added one submodel at a time wherever the float sum depends on it (from 2^24 on, adding 1 three times
// leaves 2^24, adding 3 at once gives 2^24 + 4).
TEST_F(RenderModelFixture, AKeptCallLeavesWhatTheFullPathWouldWhateverTheTotalsStartAt) {
    std::vector<HGrModel> models = {Model(4), Model(12), Model(5), Model(16)};
    for (HGrModel model : models)
        GrModelSetSortGroup(model, 2);
    CGrDevice *          ptr  = GrDeviceLookup(m_device);
    GrRenderMemo *       memo = GrRenderMemoCreate();
    const u32            counters[] = {GR_COUNTER_MODELS_RENDERED, GR_COUNTER_SUBMODELS_CONSIDERED,
                                       GR_COUNTER_SUBMODELS_QUEUED, GR_COUNTER_TRIANGLES_QUEUED,
                                       GR_COUNTER_VERTICES_QUEUED, GR_COUNTER_MODEL_WORK};
    struct Outcome {
        std::vector<u8>  bytes;
        std::vector<u32> counted;
        float            total;
    };
    auto draw = [&] (float start, bool kept) {
        ptr->m_triangles[2] = start;
        std::vector<u32> before;
        for (u32 counter : counters)
            before.push_back(GrPerfGetCounter(counter, GR_PERIOD_CURRENT));
        m_backend.Clear();
        if (kept)
            GrDeviceRenderModelsMemo(m_device, memo, (u32)models.size(), models.data(), 0);
        else
            GrDeviceRenderModels(m_device, (u32)models.size(), models.data(), 0);
        Outcome out;
        out.total = ptr->m_triangles[2];
        for (size_t i = 0; i < before.size(); ++i)
            out.counted.push_back(GrPerfGetCounter(counters[i], GR_PERIOD_CURRENT) - before[i]);
        EXPECT_TRUE(GrDeviceFlush(m_device));
        for (const GrTestBackend::Call & call : m_backend.calls)
            out.bytes.insert(out.bytes.end(), call.bytes.begin(), call.bytes.end());
        return out;
    };
    // Seen, then kept: the calls from the third on replay.
    draw(0.0f, true);
    draw(0.0f, true);
    const float starts[] = {0.0f, 1000.5f, 16777214.0f, 16777216.0f, 33554432.0f, 1.0e30f, INFINITY};
    for (float start : starts) {
        Outcome kept = draw(start, true);
        Outcome full = draw(start, false);
        EXPECT_EQ(full.total, kept.total) << "from " << start;
        EXPECT_EQ(full.counted, kept.counted) << "from " << start;
        EXPECT_EQ(full.bytes, kept.bytes) << "from " << start;
    }
    EXPECT_EQ(16777216.0f, draw(16777216.0f, false).total) << "three single triangles, one by one";
    GrRenderMemoDestroy(memo);
}

// The kept call marks the textures its materials use now: a texture given data of its own under a new id after
// the call was kept is marked by its new id, as the full path marks it.
TEST_F(RenderModelFixture, AKeptCallMarksTheTexturesItsMaterialsUseNow) {
    HGrTexture  shared = GrTextureCreateEmpty(GR_FORMAT_ARGB8888, Coord2u{4, 4}, 0, GR_TEXTURE_ENABLE_MODIFICATION);
    HGrTexture  own    = GrTextureDuplicate(shared);
    i32         op     = GR_TEXOP_LOAD;
    HGrMaterial mat    = GrMaterialCreate(1, &own, &op, nullptr, nullptr, nullptr, 0, 4);
    m_materials.push_back(mat);
    HGrGeometry geo   = m_geoset;
    HGrModel    model = GrModelCreate(1, &geo, &mat, nullptr, nullptr);
    m_models.push_back(model);
    GrModelSetWorldTransform(model, 0);
    GrModelSetCurrentTransforms(model);
    GrRenderMemo * memo = GrRenderMemoCreate();
    auto draw = [&] (bool kept) {
        m_backend.Clear();
        if (kept)
            GrDeviceRenderModelsMemo(m_device, memo, 1, &model, 0);
        else
            GrDeviceRenderModels(m_device, 1, &model, 0);
        EXPECT_TRUE(GrDeviceFlush(m_device));
        std::vector<u8> bytes;
        for (const GrTestBackend::Call & call : m_backend.calls)
            bytes.insert(bytes.end(), call.bytes.begin(), call.bytes.end());
        return bytes;
    };
    draw(true);
    draw(true);
    std::vector<u8> before = draw(true);
    IGrTextureMakeWritable(IGrTextureFromHandle(own));
    std::vector<u8> kept = draw(true);
    std::vector<u8> full = draw(false);
    EXPECT_NE(before, full) << "the touched ids changed";
    EXPECT_EQ(full, kept);
    GrRenderMemoDestroy(memo);
    HandleClose(own);
    HandleClose(shared);
}

TEST_F(RenderModelFixture, TheSubFrameCloseDropsTheRenderReferences) {
    HGrModel a = Model(2), b = Model(4);
    std::vector<HGrModel> list = {a, b, a};
    GrDeviceRenderModels(m_device, 3, list.data(), 0);
    GrDeviceRenderModels(m_device, 1, &b, 0);
    EXPECT_EQ(2u, Obj(a)->m_renderRefCount);
    EXPECT_EQ(2u, Obj(b)->m_renderRefCount);
    EXPECT_TRUE(GrDeviceFlush(m_device));
    EXPECT_EQ(0u, Obj(a)->m_renderRefCount);
    EXPECT_EQ(0u, Obj(b)->m_renderRefCount);
}

TEST_F(RenderModelFixture, DisabledAndCulledSubmodelsAreNotFiled) {
    HGrModel shown = Model(4), hidden = Model(5), away = Model(6);
    GrModelSetSubmodelEnabled(hidden, 0, 0);
    // Moved behind the eye, out of the frustum.
    GrTransformTranslate(GR_TRANSFORM_WORLD, Vec3{0.0f, 0.0f, -50.0f});
    GrModelSetWorldTransform(away, 0);
    EXPECT_EQ(std::vector<u32>{Id(shown)}, DrawnModels({shown, hidden, away}, 0));
}

TEST_F(RenderModelFixture, CullingFollowsASlotWhoseMatricesWereReadFirst) {
    // The transform upcalls bring only the matrices up to date; queueing
    // must still move the bound before the frustum test, both ways.
    HGrModel model = Model(4);
    EXPECT_EQ(std::vector<u32>{Id(model)}, DrawnModels({model}, 0));
    u32 count;
    GrTransformTranslate(GR_TRANSFORM_WORLD, Vec3{0.0f, 0.0f, -50.0f});
    GrModelSetWorldTransform(model, 0);
    IGrModelGetSubmodelMatrices(Obj(model), 0, &count);
    EXPECT_EQ(std::vector<u32>{}, DrawnModels({model}, 0));
    GrTransformSetIdentity(GR_TRANSFORM_WORLD);
    GrModelSetWorldTransform(model, 0);
    IGrModelGetSubmodelMatrices(Obj(model), 0, &count);
    EXPECT_EQ(std::vector<u32>{Id(model)}, DrawnModels({model}, 0));
}

TEST_F(RenderModelFixture, AModelWhoseGroupDataIsRefusedDrawsNothingAndStaysHarmless) {
    // Group data of a geometry set comes from model files. Each case is one
    // triangle in one group whose transform data the combiner cannot lay
    // out; the model must be refused with an Error, draw nothing beside a
    // good model, take world matrices and ray tests without harm, and draw
    // again once its geometry is good.
    struct Vertex {
        float x, y, z;
        u32   group;
    };
    struct Case {
        const char *     name;
        u32              influences;
        std::vector<u32> slots;
        u32              worldSlots; // the slots the refused model still takes
    };
    const Case cases[] = {
        { "index array shorter than the influences", 2, { 0 }, 1 },
        { "more than four influences", 5, { 0, 1, 2, 3, 4 }, 5 },
        { "slot past the transform range", 1, { 0xFFFFFFFFu }, 0 },
        { "slot far beyond any skeleton", 1, { 0x7FFFFFFFu }, 0x10000 },
    };
    const Vertex vertices[3] = { { -1, -1, 10, 0 }, { 1, -1, 10, 0 }, { 0, 1, 10, 0 } };
    const u16    indices[3]  = { 0, 1, 2 };
    HGrModel     good        = Model(4);
    for (const Case & c : cases) {
        SCOPED_TRACE(c.name);
        HGrGeoset bad = GrGeosetCreateGrouped(3, GR_FVF_POSITION | GR_FVF_GROUP, vertices, 3, indices, 1, &c.influences,
                                              (u32)c.slots.size(), c.slots.data(), 0);
        ASSERT_NE(bad, nullptr);
        CTestLogCapture log;
        HGrGeometry     geometry = bad;
        HGrModel        model    = GrModelCreate(1, &geometry, &m_materials.back(), nullptr, nullptr);
        ASSERT_NE(model, nullptr);
        m_models.push_back(model);
        EXPECT_EQ(1, log.Count(L"the model is not drawn"));
        GrModelSetCurrentTransforms(model);

        // Its owner still sets its slots and asks for its bounds.
        EXPECT_EQ(c.worldSlots, Obj(model)->m_worldToCombined.Count());
        for (u32 slot = 0; slot < c.worldSlots && slot < 8; ++slot)
            GrModelSetWorldTransform(model, slot);
        u32 count = 99;
        IGrModelGetSubmodelMatrices(Obj(model), 0, &count);
        EXPECT_EQ(0u, count);
        IGrModelGetBoundSpheres(Obj(model), &count);
        EXPECT_EQ(0u, count);
        float distance = INFINITY;
        EXPECT_FALSE(GrModelIntersectRay(model, Vec3 { 0, 0, 0 }, Vec3 { 0, 0, 1 }, 0, &distance, 0));

        EXPECT_EQ(std::vector<u32> { Id(good) }, DrawnModels({ model, good }, 0));
        EXPECT_EQ(0u, Obj(model)->m_renderRefCount) << "its render reference is dropped with the others";

        // Good geometry makes it an ordinary model again.
        GrModelSetSubmodelGeometry(model, 0, m_geoset);
        GrModelSetWorldTransform(model, 0);
        std::vector<u32> drawn = DrawnModels({ model, good }, 0);
        std::sort(drawn.begin(), drawn.end());
        std::vector<u32> both = { Id(model), Id(good) };
        std::sort(both.begin(), both.end());
        EXPECT_EQ(both, drawn);
        EXPECT_EQ(0, log.Count(L"Invalid combine instruction"));
        HandleClose(bad);
    }
}

} // namespace GrRenderTest
