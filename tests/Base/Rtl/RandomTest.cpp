// RandomTest: tests of the context generator and the private generators against their steps.
#include "Base/Rtl/Random.h"
#include "Base/Rtl/Prop.h"
#include "TestUtil.h"

#include <gtest/gtest.h>
#include <limits.h>
#include <math.h>
#include <random>

namespace {

// Reference of the private step written as Schrage's split in 64-bit signed
// arithmetic: 48271 x (s mod 44488) - 3399 x (s div 44488), a negative value
// gaining 2^31 (the 32-bit form clears its top bit).
u32 RefPrivateNext (u32 s) {
    i64 v = 48271ll * (s % 44488) - 3399ll * (s / 44488);
    if (v < 0)
        v += 0x80000000ll;
    return v ? (u32)v : 123459876u;
}

// Reference of the context step, in 64-bit arithmetic reduced modulo 2^32.
struct RefContextGen {
    u64 w, z;
    u32 Next () {
        z = (36969 * (z & 0xFFFF) + (z >> 16)) & 0xFFFFFFFF;
        if (!z)
            z = 0x159A55E5;
        w = (18000 * (w & 0xFFFF) + (w >> 16)) & 0xFFFFFFFF;
        if (!w)
            w = 0x1F123BB5;
        return (u32)((((z & 0xFFFF) << 16) + w) & 0xFFFFFFFF);
    }
};

// A property context of its own, current on this thread.
class RandomContext : public ::testing::Test {
protected:
    void SetUp () override {
        m_context = PropContextCreate(0);
        PropContextSet(m_context);
    }
    void TearDown () override {
        PropContextSet(nullptr);
        PropContextDestroy(m_context);
    }
    PropContext * m_context = nullptr;
};

}

//============================================================================
// Private generators
//============================================================================
TEST(Random, PrivateSeedZeroVector) {
    RandomGen gen;
    RandomSeed(&gen, 0);
    EXPECT_EQ(gen.seed, 123459876u);
    EXPECT_EQ(gen.state, 123459876u);
    EXPECT_EQ(RandomNext(&gen), 264553971u);
    EXPECT_EQ(RandomNext(&gen), 1346969079u);
    EXPECT_EQ(gen.seed, 123459876u);
}

TEST(Random, PrivateFollowsItsStep) {
    // Where the split is not negative the step is the minimal standard one;
    // where it is, the result is one more. Both kinds must turn up.
    const u32 seeds[] = { 1, 2, 44488, 0x7FFFFFFE, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0xDEADBEEF };
    unsigned negatives = 0, positives = 0;
    for (u32 seed : seeds) {
        RandomGen gen;
        RandomSeed(&gen, seed);
        u32 s = seed;
        for (int i = 0; i < 200; ++i) {
            u32 next = RefPrivateNext(s);
            ASSERT_EQ(RandomNext(&gen), next) << "seed " << seed << " step " << i;
            ASSERT_LT(next, 0x80000000u);
            if (s < 0x80000000u) {
                u32 minimal = (u32)((u64)s * 48271 % 0x7FFFFFFF);
                bool negative = 48271ll * (s % 44488) < 3399ll * (s / 44488);
                u32 expect = minimal + (negative ? 1 : 0);
                EXPECT_EQ(next, expect ? expect : 123459876u);   // 2^31 - 1 steps to 0
                ++(negative ? negatives : positives);
            }
            s = next;
        }
    }
    EXPECT_GT(negatives, 0u);
    EXPECT_GT(positives, 0u);
}

TEST(Random, PrivateRangeAndFloat) {
    RandomGen gen, ref;
    RandomSeed(&gen, 77);
    RandomSeed(&ref, 77);
    bool sawMin = false, sawMax = false;
    for (int i = 0; i < 400; ++i) {
        int value = RandomNextRange(&gen, -3, 3);
        ASSERT_EQ(value, -3 + (int)(RandomNext(&ref) % 7));
        sawMin |= value == -3;
        sawMax |= value == 3;
    }
    EXPECT_TRUE(sawMin);
    EXPECT_TRUE(sawMax);    // both ends included

    for (int i = 0; i < 100; ++i) {
        u32 next = RandomNext(&ref);
        float value = RandomNextFloat(&gen);
        ASSERT_EQ(value, (float)ldexp((double)next, -31));
        ASSERT_GT(value, 0.0f);
        ASSERT_LT(value, 1.0f);
    }
}

// States within 64 of 2^31 round to 1.0f; a caller scaling the draw to an
// index would step one past the end, so the top is held below 1.
TEST(Random, PrivateFloatStaysInsideTheOpenInterval) {
    const float belowOne = nextafterf(1.0f, 0.0f);
    struct Case { u32 seed; u32 state; float expect; } cases[] = {
        { 75184839,   2147483587u, belowOne },                     // rounds to 1.0f unheld
        { 1,          48271u,      (float)ldexp(48271.0, -31) },  // small values pass unchanged
    };
    for (const Case & c : cases) {
        RandomGen gen, ref;
        RandomSeed(&gen, c.seed);
        RandomSeed(&ref, c.seed);
        ASSERT_EQ(RandomNext(&ref), c.state) << c.seed;
        float value = RandomNextFloat(&gen);
        EXPECT_EQ(value, c.expect) << c.seed;
        EXPECT_GT(value, 0.0f) << c.seed;
        EXPECT_LT(value, 1.0f) << c.seed;
        EXPECT_EQ(gen.state, c.state) << c.seed;   // the sequence itself is untouched
    }
}

//============================================================================
// Context generator
//============================================================================
TEST_F(RandomContext, NewContextVector) {
    EXPECT_EQ(RandomGetContext(), 820856226u);
    RefContextGen ref = { 0x1F123BB5, 0x159A55E5 };
    EXPECT_EQ(ref.Next(), 0x30ED45A2u);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(RandomGetContext(), ref.Next()) << i;
}

TEST_F(RandomContext, SeedZeroRestartsTheStartSequence) {
    RandomSeedContext(12345, 67890);
    RefContextGen ref = { 12345, 67890 };
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(RandomGetContext(), ref.Next()) << i;
    auto * gen = (RandomContextGen *)PropGet(PROP_SLOT_RANDOM);
    EXPECT_EQ(gen->seedW, 12345u);
    EXPECT_EQ(gen->seedZ, 67890u);

    RandomSeedContext(0, 0);
    EXPECT_EQ(gen->seedW, RANDOM_CONTEXT_SEED_W);
    EXPECT_EQ(gen->seedZ, RANDOM_CONTEXT_SEED_Z);
    EXPECT_EQ(RandomGetContext(), 820856226u);

    // Each word is replaced on its own.
    RandomSeedContext(0, 5);
    RefContextGen half = { 0x1F123BB5, 5 };
    EXPECT_EQ(RandomGetContext(), half.Next());
}

TEST_F(RandomContext, IntRangeIsHalfOpen) {
    RandomSeedContext(99, 101);
    RefContextGen ref = { 99, 101 };
    bool sawMin = false;
    for (int i = 0; i < 400; ++i) {
        int value = RandomIntRange(-10, -6);
        ASSERT_EQ(value, -10 + (int)(ref.Next() % 4));
        ASSERT_LT(value, -6);
        sawMin |= value == -10;
    }
    EXPECT_TRUE(sawMin);
}

TEST_F(RandomContext, FloatScale) {
    // These seeds make the first value 0xFFFFFFFF, which rounds to 2^32: the largest float is 1 - 2^-24.
    RandomSeedContext(0xFFFF0000, 0xFFFF0000);
    EXPECT_EQ(RandomFloat(), (float)(1.0 - ldexp(1.0, -24)));

    RandomSeedContext(3, 4);
    RefContextGen ref = { 3, 4 };
    const float scale = (float)ldexp(16777215.0, -56);
    for (int i = 0; i < 200; ++i) {
        float expect = (float)ref.Next() * scale;
        float value  = RandomFloat();
        ASSERT_EQ(value, expect);
        ASSERT_GE(value, 0.0f);
        ASSERT_LT(value, 1.0f);
    }
    float expect = 2.0f + ((float)ref.Next() * scale) * (5.0f - 2.0f);
    EXPECT_EQ(RandomFloatRange(2.0f, 5.0f), expect);
}

TEST(Random, DefaultContextHasAStaticGenerator) {
    PropContext * remembered = PropContextGet();
    PropContextSet(nullptr);
    ASSERT_EQ(PropGet(PROP_SLOT_RANDOM), &g_randomDefaultGen);
    EXPECT_EQ(g_randomDefaultGen.seedW, RANDOM_CONTEXT_SEED_W);
    EXPECT_EQ(g_randomDefaultGen.seedZ, RANDOM_CONTEXT_SEED_Z);
    RefContextGen ref = { g_randomDefaultGen.stateW, g_randomDefaultGen.stateZ };
    EXPECT_EQ(RandomGetContext(), ref.Next());
    EXPECT_EQ(g_randomDefaultGen.stateW, ref.w);
    PropContextSet(remembered);
}

TEST(Random, MissingGeneratorAsserts) {
    PropContext * context = PropContextCreate(PROP_FLAG_NO_CREATE);
    PropContextSet(context);
    EXPECT_ASSERTION(RandomGetContext(), "context");
    PropContextSet(PROP_CONTEXT_INVALID);
    EXPECT_ASSERTION(RandomIntRange(0, 2), "context");
    PropContextSet(nullptr);
    PropContextDestroy(context);
}

//============================================================================
// The exact minimal standard generator
//============================================================================
TEST(RandomMinStd, SeedZeroFollowsTheStandardLibrarysMinStd) {
    RandomMinStdGen gen;
    RandomMinStdSeed(&gen, 0);
    EXPECT_EQ(123459876u, gen.seed);
    EXPECT_EQ(123459876u, gen.state);
    std::minstd_rand ref(123459876u);
    for (int i = 0; i < 100000; ++i)
        ASSERT_EQ((u32)ref(), RandomMinStdNext(&gen)) << "value " << i + 1;
}

TEST(RandomMinStd, LeavesTheFoldedGeneratorAtThe39thValue) {
    // The private generator's fold gives one more than the true modulus
    // there; every value before it is the same.
    RandomMinStdGen exact;
    RandomGen       folded;
    RandomMinStdSeed(&exact, 0);
    RandomSeed(&folded, 0);
    for (int i = 1; i < 39; ++i)
        ASSERT_EQ(RandomNext(&folded), RandomMinStdNext(&exact)) << "value " << i;
    EXPECT_EQ(2099406801u, RandomMinStdNext(&exact));
    EXPECT_EQ(2099406802u, RandomNext(&folded));
}

TEST(RandomMinStd, SeedsAreReducedAndNeverZero) {
    struct { u32 seed, state; } cases[] = {
        { 1, 1 }, { 0x7FFFFFFE, 0x7FFFFFFE },
        { 0x7FFFFFFF, 123459876 },      // reduces to 0, which would repeat forever
        { 0xFFFFFFFE, 123459876 },      // twice the modulus
        { 0x80000000, 1 }, { 0xFFFFFFFF, 1 },
    };
    for (auto & c : cases) {
        RandomMinStdGen gen;
        RandomMinStdSeed(&gen, c.seed);
        EXPECT_EQ(c.state, gen.state) << c.seed;
        std::minstd_rand ref(c.state);
        for (int i = 0; i < 1000; ++i)
            ASSERT_EQ((u32)ref(), RandomMinStdNext(&gen)) << c.seed << " value " << i + 1;
    }
}

TEST(RandomMinStd, RangeAndFloatScaleTheNextValue) {
    RandomMinStdGen gen, raw;
    RandomMinStdSeed(&gen, 77);
    RandomMinStdSeed(&raw, 77);
    for (int i = 0; i < 1000; ++i) {
        const u32 r = RandomMinStdNext(&raw);
        const int v = RandomMinStdNextRange(&gen, -3, 5);
        ASSERT_EQ(-3 + (int)(r % 9), v);
    }
    // All 2^32 integers: the value itself, shifted.
    RandomMinStdSeed(&gen, 5);
    RandomMinStdSeed(&raw, 5);
    EXPECT_EQ((int)(0x80000000u + RandomMinStdNext(&raw)), RandomMinStdNextRange(&gen, INT_MIN, INT_MAX));
    for (int i = 0; i < 1000; ++i) {
        const u32   r = RandomMinStdNext(&raw);
        const float f = RandomMinStdNextFloat(&gen);
        ASSERT_GT(f, 0.0f);
        ASSERT_LT(f, 1.0f);
        ASSERT_NEAR((double)r / 2147483648.0, f, 1e-7);
    }
    // The largest state, 2^31 - 2, rounds to 1.0f and is held just below it.
    // (1899818559 is the multiplier's inverse modulo 2^31 - 1.)
    gen.state = (u32)((u64)2147483646u * 1899818559u % 2147483647u);
    EXPECT_EQ(1.0f - 1.0f / 16777216.0f, RandomMinStdNextFloat(&gen));
    EXPECT_EQ(2147483646u, gen.state);
}
