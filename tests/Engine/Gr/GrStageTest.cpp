// GrStageTest: the texture-stage planner: packing layers into stages and passes, budgets and replays.
#include "Engine/Gr/GrStage.h"

#include "TestUtil.h"

#include <gtest/gtest.h>
#include <string.h>
#include <vector>

namespace GrStageTest {

// The planner's fields of one expected stage.
struct Want {
    i32 colorOp;
    i32 alphaOp;
    u32 flags;
    i32 layer;
};

struct PassCase {
    const char *        name;
    std::vector<i32>    ops;
    std::vector<u32>    flags;
    unsigned            budget;
    unsigned            pass;
    std::vector<unsigned> earlier;  // counts of the passes before 'pass'
    std::vector<Want>   want;
    u32                 lastPass;
};

static const i32 kEnd = GR_TEXOPS;
static const i32 kKeep = GR_TEXOP_FIRST_EFFECT;

static const PassCase kCases[] = {
    {"single load layer", {0}, {0}, 2, 0, {},
        {{0, kKeep, 0, 0}, {0, kEnd, 0, -1}}, 1},
    {"single load layer, large budget", {0}, {0}, 8, 0, {},
        {{0, kKeep, 0, 0}, {0, kEnd, 0, -1}}, 1},
    {"two modulate layers fit one pass", {13, 13}, {0, 0}, 3, 0, {},
        {{0, kKeep, 0, 0}, {13, kKeep, 0, 1}, {13, kEnd, 0, -1}}, 1},
    {"two modulate layers, budget 2, first pass", {13, 13}, {0, 0}, 2, 0, {},
        {{0, kKeep, 0, 0}, {13, kEnd, 0, -1}}, 0},
    {"two modulate layers, budget 2, second pass", {13, 13}, {0, 0}, 2, 1, {2},
        {{0, kKeep, 0, 1}, {13, kEnd, 0, -1}}, 1},
    {"load then modulate", {0, 13}, {0, 0}, 7, 0, {},
        {{0, kKeep, 0, 0}, {13, kKeep, 0, 1}, {0, kEnd, 0, -1}}, 1},
    {"load then two adds", {0, 3, 3}, {0, 0, 0}, 7, 0, {},
        {{0, kKeep, 0, 0}, {3, kKeep, 0, 1}, {3, kKeep, 0, 2}, {0, kEnd, 0, -1}}, 1},
    {"load with a modulate modifier", {0}, {0x2}, 4, 0, {},
        {{13, kKeep, 0x2, 0}, {0, kEnd, 0, -1}}, 1},
    {"new-pass layer, first pass", {0, 0}, {0, 0x400000}, 4, 0, {},
        {{0, kKeep, 0, 0}, {0, kEnd, 0, -1}}, 0},
    {"new-pass layer, second pass carries the flag", {0, 0}, {0, 0x400000}, 4, 1, {2},
        {{0, kKeep, 0x400000, 1}, {0, kEnd, 0x400000, -1}}, 1},
    // A modified layer above the load goes first; the load layer then
    // lies under it through the reversed blend.
    {"modified blend layer over a load", {0, 7}, {0, 0x2 | 0x8}, 4, 0, {},
        {{13, 13, 0xA, 1}, {22, kKeep, 0, 0}, {0, kEnd, 0, -1}}, 1},
    // Another op ends the group; the next group goes on in the same pass.
    {"second group in the same pass", {0, 3, 13}, {0, 0, 0}, 6, 0, {},
        {{0, kKeep, 0, 0}, {3, kKeep, 0, 1}, {13, kKeep, 0, 2}, {0, kEnd, 0, -1}}, 1},
    // A blending first layer needs its alpha taken from the stage.
    {"blend layer alone", {7}, {0}, 4, 0, {},
        {{0, 0, 0, 0}, {7, kEnd, 0, -1}}, 1},
    // Bit 19 is carried to the stages after the one that has it.
    {"carried bit reaches the later stages", {0, 3}, {0x80000, 0}, 4, 0, {},
        {{0, kKeep, 0x80000, 0}, {3, kKeep, 0x80000, 1}, {0, kEnd, 0x80000, -1}}, 1},
};

static void PlanCheck (const PassCase & c) {
    SCOPED_TRACE(c.name);
    std::vector<unsigned> counts(c.earlier);
    counts.push_back(c.budget);
    std::vector<GrStageRecord> out(c.budget + 1);
    memset(out.data(), 0xCD, out.size() * sizeof(GrStageRecord));
    u32 last = 77;
    GrStagePlanPass((unsigned)c.ops.size(), c.ops.data(), c.flags.data(), c.pass, counts.data(), out.data(), &last);
    ASSERT_EQ(c.want.size(), counts[c.pass]);
    EXPECT_EQ(c.lastPass, last);
    for (size_t i = 0; i < c.want.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(c.want[i].colorOp, out[i].colorOp);
        EXPECT_EQ(c.want[i].alphaOp, out[i].alphaOp);
        EXPECT_EQ(c.want[i].flags, out[i].texFlags);
        EXPECT_EQ(c.want[i].layer, out[i].texLayer);
        EXPECT_EQ(-1, out[i].pixelProgram);
    }
    // Nothing past the pass's records is touched.
    u32 untouched;
    memset(&untouched, 0xCD, sizeof(untouched));
    EXPECT_EQ(untouched, (u32)out[c.want.size()].colorOp);
}

TEST(GrStagePlan, TableOfPasses) {
    for (const PassCase & c : kCases)
        PlanCheck(c);
}

// Every pass of a material asked in turn, each call replaying the earlier
// ones with the counts they returned, covers each layer exactly once.
TEST(GrStagePlan, PassesAskedInTurnCoverEveryLayerOnce) {
    const i32 ops[]   = {13, 13, 13, 13, 13};
    const u32 flags[] = {0, 0, 0, 0, 0};
    unsigned  counts[8] = {};
    std::vector<int> seen(5, 0);
    u32 last = 0;
    unsigned pass = 0;
    for (; pass < 8 && !last; ++pass) {
        GrStageRecord out[3];
        counts[pass] = 3;
        GrStagePlanPass(5, ops, flags, pass, counts, out, &last);
        ASSERT_GE(counts[pass], 2u);
        EXPECT_EQ(kEnd, out[counts[pass] - 1].alphaOp);
        EXPECT_EQ(13, out[counts[pass] - 1].colorOp) << "modulate layers blend into the frame";
        for (unsigned s = 0; s + 1 < counts[pass]; ++s) {
            ASSERT_GE(out[s].texLayer, 0);
            seen[out[s].texLayer] += 1;
        }
    }
    EXPECT_EQ(3u, pass) << "two layers per pass";
    for (int n : seen)
        EXPECT_EQ(1, n);
}

TEST(GrStagePlan, PassBeyondTheLastWritesNothing) {
    const i32 ops[]   = {0};
    const u32 flags[] = {0};
    unsigned counts[2] = {2, 5};
    GrStageRecord out[5];
    memset(out, 0xAB, sizeof(out));
    u32 last = 0;
    GrStagePlanPass(1, ops, flags, 1, counts, out, &last);
    EXPECT_EQ(1u, last);
    EXPECT_EQ(5u, counts[1]);
    const u8 * bytes = (const u8 *)out;
    for (size_t i = 0; i < sizeof(out); ++i)
        ASSERT_EQ(0xAB, bytes[i]);
}

TEST(GrStagePlan, CheckLoadOpFollowsTheReversedOps) {
    struct { i32 op; bool want; } cases[] = {
        {0, false}, {1, true}, {2, true}, {3, false}, {4, true}, {5, true}, {6, false},
        {7, true}, {8, true}, {9, false}, {10, false}, {11, true}, {12, true},
        {13, false}, {14, false}, {15, true}, {16, true}, {20, true}, {23, true},
    };
    for (auto & c : cases)
        EXPECT_EQ(c.want, CheckLoadOp(c.op)) << c.op;
}

TEST(GrStagePlan, InconsistentEarlierCountIsFatal) {
    const i32 ops[]   = {13, 13};
    const u32 flags[] = {0, 0};
    unsigned counts[2] = {2, 3};    // a budget of 2 for pass 0 gives 2 records
    GrStageRecord out[4];
    u32 last = 0;
    GrStagePlanPass(2, ops, flags, 1, counts, out, &last);
    EXPECT_EQ(2u, counts[1]);
    counts[0] = 5;                  // but a stored count of 5 cannot be replayed
    EXPECT_ASSERTION(GrStagePlanPass(2, ops, flags, 1, counts, out, &last),
        "(state.currentPass == state.pass) || (state.currentStage == stageCount[state.currentPass])");
}

TEST(GrStagePlan, EffectLayerWithoutModifierIsFatal) {
    const i32 ops[]   = {3};
    const u32 flags[] = {0x200000};
    unsigned counts[1] = {4};
    GrStageRecord out[4];
    u32 last = 0;
    EXPECT_ASSERTION(GrStagePlanPass(1, ops, flags, 0, counts, out, &last), "colorOp != GR_TEXOPS");
}

} // namespace GrStageTest
