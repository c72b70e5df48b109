// MathRandTest: the effects' random generator, its scripted test source, and the critically damped springs.
#include "Base/Rtl/Math.h"

#include <gtest/gtest.h>
#include <vector>

namespace MathRandTest {

// The published first outputs of PCG32 (XSH RR) seeded with state 42 and
// stream 54 (the generator's demonstration program).
const u32 kRandPcgOutputs[] = { 0xa15c02b7u, 0x7b47f409u, 0xba1d3330u, 0x83d2f293u, 0xbfa4784bu, 0xcbed606eu };

std::vector<u32> g_randScript;
size_t           g_randPos;

u32 RandScripted () {
    return g_randScript[g_randPos++ % g_randScript.size()];
}

} // namespace MathRandTest

using namespace MathRandTest;

TEST(MathRand, FollowsThePublishedSequenceTopFifteenBits) {
    MathRandSeed(42, 54);
    for (u32 value : kRandPcgOutputs)
        EXPECT_EQ(MathRand(), value >> 17);
}

TEST(MathRand, SeedRestartsTheSequence) {
    MathRandSeed(7, 3);
    std::vector<u32> first;
    for (int i = 0; i < 16; ++i)
        first.push_back(MathRand());
    MathRandSeed(7, 3);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(MathRand(), first[i]) << i;
}

// Every value in range, and both ends and each 1/8 of the range reached:
// a generator that dropped its top bit or stuck on one value fails.
TEST(MathRand, CoversTheWholeRange) {
    MathRandSeed(1, 1);
    u32 lo = MATH_RAND_MAX, hi = 0;
    u32 eighths[8] = {};
    for (int i = 0; i < 20000; ++i) {
        const u32 r = MathRand();
        ASSERT_LE(r, 32767u);
        lo = r < lo ? r : lo;
        hi = r > hi ? r : hi;
        ++eighths[r >> 12];
    }
    EXPECT_LT(lo, 16u);
    EXPECT_GT(hi, 32751u);
    for (u32 n : eighths) {
        EXPECT_GT(n, 2000u);
        EXPECT_LT(n, 3000u);
    }
}

TEST(MathRand, ScriptedSourceReplacesAndRestores) {
    MathRandSeed(42, 54);
    g_randScript = { 5, 32767, 0x18000 | 9 };
    g_randPos    = 0;
    EXPECT_EQ(MathRandSetSource(RandScripted), nullptr);
    EXPECT_EQ(MathRand(), 5u);
    EXPECT_EQ(MathRand(), 32767u);
    EXPECT_EQ(MathRand(), 9u); // bits above 15 are dropped
    EXPECT_EQ(MathRandSetSource(nullptr), &RandScripted);
    // The generator did not advance while the script ran.
    EXPECT_EQ(MathRand(), kRandPcgOutputs[0] >> 17);
}

// One step worked by hand: smooth time 2 gives w = 1; dt 1 gives
// x = 1, k = 1 / (1 + 1 + 1/2 + 1/6) = 0.375.
TEST(MathSpring, OneStepByHand) {
    struct Case {
        float value, target, velocity, dt;
        float newValue, newVelocity;
    };
    const Case cases[] = {
        // c = 1, t = 1: value 0 + 2 * 0.375, velocity (0 - 1) * 0.375
        { 1, 0, 0, 1, 0.75f, -0.375f },
        // c = 0, t = 2: value 3 + 2 * 0.375, velocity (2 - 2) * 0.375
        { 3, 3, 2, 1, 3.75f, 0.0f },
        // dt 0: k = 1, t = 0: nothing moves
        { 5, 1, -4, 0, 5.0f, -4.0f },
    };
    for (const Case & c : cases) {
        SpringDamper1 s = { 2, c.value, c.target, c.velocity };
        SpringDamperUpdate1(&s, c.dt);
        EXPECT_FLOAT_EQ(s.value, c.newValue);
        EXPECT_FLOAT_EQ(s.velocity, c.newVelocity);
        EXPECT_EQ(s.target, c.target);
        EXPECT_EQ(s.smoothTime, 2.0f);
    }
}

// The wider springs step each component as the one-component spring does.
TEST(MathSpring, ComponentsStepIndependently) {
    SpringDamper3 s3 = { 0.5f, { 1, -2, 4 }, { 0, 3, 4 }, { 0.25f, 0, -1 } };
    SpringDamper2 s2 = { 0.5f, { 1, -2 }, { 0, 3 }, { 0.25f, 0 } };
    SpringDamperUpdate3(&s3, 1.0f / 30);
    SpringDamperUpdate2(&s2, 1.0f / 30);
    const float values[3][4] = { { 1, 0, 0.25f }, { -2, 3, 0 }, { 4, 4, -1 } };
    const float got3[3][2]   = { { s3.value.x, s3.velocity.x },
                                 { s3.value.y, s3.velocity.y },
                                 { s3.value.z, s3.velocity.z } };
    for (int i = 0; i < 3; ++i) {
        SpringDamper1 s1 = { 0.5f, values[i][0], values[i][1], values[i][2] };
        SpringDamperUpdate1(&s1, 1.0f / 30);
        EXPECT_EQ(got3[i][0], s1.value) << i;
        EXPECT_EQ(got3[i][1], s1.velocity) << i;
        if (i == 0) {
            EXPECT_EQ(s2.value.x, s1.value);
            EXPECT_EQ(s2.velocity.x, s1.velocity);
        }
        else if (i == 1) {
            EXPECT_EQ(s2.value.y, s1.value);
            EXPECT_EQ(s2.velocity.y, s1.velocity);
        }
    }
}

// Critical damping: from rest the value closes in on the target without
// ever passing it, and is there within a few smooth times.
TEST(MathSpring, SettlesWithoutOvershoot) {
    SpringDamper1 s    = { 0.25f, 10, 0, 0 };
    float         last = s.value;
    for (int frame = 0; frame < 120; ++frame) {
        SpringDamperUpdate1(&s, 1.0f / 60);
        EXPECT_GE(s.value, 0.0f) << frame;
        EXPECT_LE(s.value, last) << frame;
        last = s.value;
    }
    EXPECT_LT(s.value, 0.01f);
}
