// CharPoolTest: the character data tables and the pools, alone and as agents' pool sets on the agents' clock, with the server's bad values.
#include "Engine/Agent/Agent.h"
#include "Engine/Agent/AgentInt.h"
#include "Engine/Event/EventTestDrive.h"
#include "Game/Char/CharData.h"
#include "Game/Char/CharPool.h"
#include "TestUtil.h"

#include <functional>
#include <limits>
#include <math.h>
#include <string>
#include <vector>

namespace {

// A pool as the algorithm's examples state it.
CharPool CharPoolTestMake (float current, float range, float rate, u32 stamp) {
    CharPool pool;
    pool.current = current;
    pool.range   = range;
    pool.rate    = rate;
    pool.stamp   = stamp;
    return pool;
}

struct CharDataPoolCase {
    const char *           name;
    std::function<double()> actual;
    double                 expected;
};

// The band of the experience as {start, end} packed in one number for the table.
double CharPoolTestBand (u32 experience) {
    u32 start = 0xDEADu, end = 0xDEADu;
    CharDataExperienceGetRange(experience, &start, &end);
    return (double)start * 1e7 + (double)end;
}
double CharPoolTestBandOf (u32 start, u32 end) {
    return (double)start * 1e7 + (double)end;
}

// Moves the agents' synchronised clock as the server's time message does.
void CharPoolTestClockAdvance (u32 ms) {
    AgTimerAdvance(&AgentGetContext()->world[WORLD_SYNC].timerQueue, ms);
}
void CharPoolTestClockSet (u32 t) {
    AgTimerSetTime(&AgentGetContext()->world[WORLD_SYNC].timerQueue, t);
}

// The Error lines logged that name the operation.
int CharPoolTestErrors (CTestLogCapture & log, const wchar_t * operation) {
    int count = 0;
    for (const TestLogLine & line : log.Lines())
        count += line.first == LOG_ERROR && line.second.find(operation) != std::wstring::npos;
    return count;
}

class CharPoolDriveTest : public EventDriveTest {
protected:
    void SetUp () override {
        // The agents' context lives in a slot of the driven context.
        AgentRegister();
        drive.Start();
    }

    // Runs fn in a turn of the driven context, where the agents' clock is.
    void InTurn (std::function<void()> fn) {
        bool ran = false;
        drive.InTurn([&] {
            fn();
            ran = true;
        });
        EXPECT_TRUE(ran);
    }
};

} // namespace

//============================================================================
// The tables and the pools, with the values worked out by hand from the rules
//============================================================================
TEST(CharDataPoolTest, DataAndPools) {
    const CharDataPoolCase cases[] = {
        // Appearance: race is the top two bits; hair style bits 24-29.
        { "race 3 packs into the top two bits", [] { return (double)CharDataAppearanceMake(CHAR_APPEARANCE_RACE, 3); },
          (double)0xC0000000u },
        { "hair style of all ones is 63",
          [] { return (double)CharDataAppearanceGet(CHAR_APPEARANCE_HAIR_STYLE, 0xFFFFFFFFu); }, 63 },
        { "a value wider than its slot is cut (sex 3)", [] { return (double)CharDataAppearanceMake(CHAR_APPEARANCE_SEX, 3); },
          1 },
        { "a value wider than its slot is cut (profession 0x1F)",
          [] { return (double)CharDataAppearanceMake(CHAR_APPEARANCE_PROFESSION, 0x1F); }, (double)0x00F00000u },
        { "height 9 lies in bits 1-4", [] { return (double)CharDataAppearanceMake(CHAR_APPEARANCE_HEIGHT, 9); }, 18 },
        { "face of 0x000F8000 is 31", [] { return (double)CharDataAppearanceGet(CHAR_APPEARANCE_FACE, 0x000F8000u); }, 31 },
        { "the slots cover 32 bits without overlap",
          [] {
              u32      all  = 0;
              unsigned bits = 0;
              for (unsigned slot = 0; slot < CHAR_APPEARANCES; ++slot) {
                  u32 field = CharDataAppearanceMake(slot, 0xFFFFFFFFu);
                  all |= field;
                  bits += (unsigned)__builtin_popcount(field);
              }
              return all == 0xFFFFFFFFu ? (double)bits : -1.0;
          },
          32 },
        // Attribute costs.
        { "next cost of rank 12 is -1", [] { return (double)CharDataAttribGetNextCost(12); }, -1 },
        { "last cost of rank 0 is 0", [] { return (double)CharDataAttribGetLastCost(0); }, 0 },
        { "last cost of rank 12 is 20", [] { return (double)CharDataAttribGetLastCost(12); }, 20 },
        { "next cost of rank 7 is 9", [] { return (double)CharDataAttribGetNextCost(7); }, 9 },
        { "0 to 12 costs 97 points",
          [] {
              int sum = 0;
              for (unsigned rank = 0; rank < 12; ++rank)
                  sum += CharDataAttribGetNextCost(rank);
              return (double)sum;
          },
          97 },
        // Purchase costs.
        { "purchase cost of 25 is the last, 1000", [] { return (double)CharDataGetPurchaseCost(25); }, 1000 },
        { "purchase cost of 0 is 50", [] { return (double)CharDataGetPurchaseCost(0); }, 50 },
        { "purchase cost of 14 is 475", [] { return (double)CharDataGetPurchaseCost(14); }, 475 },
        // Experience: req(20) = 7700 x 20, req(21) = 8000 x 21, req(22) = 15000 x 22 - 147400.
        { "requirement of 21 is 168000", [] { return (double)CharDataExperienceGetSkillRequirement(21); }, 168000 },
        { "requirement of 22 is 182600", [] { return (double)CharDataExperienceGetSkillRequirement(22); }, 182600 },
        { "167999 lies in [154000, 168000)", [] { return CharPoolTestBand(167999); }, CharPoolTestBandOf(154000, 168000) },
        { "168000 lies in [168000, 182600)", [] { return CharPoolTestBand(168000); }, CharPoolTestBandOf(168000, 182600) },
        { "0 lies in [0, 2000)", [] { return CharPoolTestBand(0); }, CharPoolTestBandOf(0, 2000) },
        { "1999 lies in [0, 2000)", [] { return CharPoolTestBand(1999); }, CharPoolTestBandOf(0, 2000) },
        { "2000 lies in [2000, 4600)", [] { return CharPoolTestBand(2000); }, CharPoolTestBandOf(2000, 4600) },
        { "182599 lies in [168000, 182600)", [] { return CharPoolTestBand(182599); }, CharPoolTestBandOf(168000, 182600) },
        { "182600 lies in [182600, 197600)", [] { return CharPoolTestBand(182600); }, CharPoolTestBandOf(182600, 197600) },
        // 15000 x 286340 - 147400 = 4294952600 is the last band start within 32 bits.
        { "the top of 32 bits lies in the last band",
          [] {
              u32 start = 0, end = 0;
              CharDataExperienceGetRange(0xFFFFFFFFu, &start, &end);
              return (double)start;
          },
          4294952600.0 },
        // Pools: 0.5 - 0.1 x 10 would be -0.5; a pool above 0 stops at 0.
        { "0.5 at rate -0.1 ends at 0 after 10 s",
          [] {
              CharPool pool = CharPoolTestMake(0.5f, 1, -0.1f, 0);
              return (double)CharPoolUpdate(&pool, 10000);
          },
          0 },
        { "0.5 at rate 0.1 is 0.75 after 2.5 s",
          [] {
              CharPool pool = CharPoolTestMake(0.5f, 1, 0.1f, 1000);
              return (double)CharPoolGet(&pool, 3500);
          },
          0.75 },
        { "a rising pool stops at its range",
          [] {
              CharPool pool = CharPoolTestMake(0.5f, 1, 0.1f, 0);
              return (double)CharPoolGet(&pool, 60000);
          },
          1 },
        { "-1 at rate -1 stays at -1",
          [] {
              CharPool pool = CharPoolTestMake(-1, 1, -1, 0);
              return (double)CharPoolUpdate(&pool, 5000);
          },
          -1 },
        { "a time before the stamp advances nothing",
          [] {
              CharPool pool = CharPoolTestMake(0.5f, 1, 0.1f, 5000);
              return (double)CharPoolGet(&pool, 4000);
          },
          0.5 },
        { "range 100 to 150 keeping the deficit at 80 gives 130",
          [] {
              CharPool pool = CharPoolTestMake(80, 100, 0, 0);
              CharPoolSetRange(&pool, 0, 150, true);
              return (double)pool.current;
          },
          130 },
        { "range 100 to 150 keeping the deficit when full gives 150",
          [] {
              CharPool pool = CharPoolTestMake(100, 100, 0, 0);
              CharPoolSetRange(&pool, 0, 150, true);
              return (double)pool.current;
          },
          150 },
        { "range 100 to 50 keeping the deficit at 30 gives -20",
          [] {
              CharPool pool = CharPoolTestMake(30, 100, 0, 0);
              CharPoolSetRange(&pool, 0, 50, true);
              return (double)pool.current;
          },
          -20 },
        { "range 100 to 50 without the deficit leaves 30",
          [] {
              CharPool pool = CharPoolTestMake(30, 100, 0, 0);
              return CharPoolSetRange(&pool, 0, 50, false) ? (double)pool.current : -1.0;
          },
          30 },
        { "the same range changes nothing",
          [] {
              CharPool pool = CharPoolTestMake(30, 100, 1, 0);
              return CharPoolSetRange(&pool, 5000, 100, true) ? -1.0 : (double)pool.stamp;
          },
          0 },
        { "the same rate again does not advance the pool",
          [] {
              CharPool pool = CharPoolTestMake(0.5f, 1, 0.1f, 0);
              bool     set  = CharPoolSetRate(&pool, 2000, 0.1f);
              return set || pool.stamp ? -1.0 : (double)pool.current;
          },
          0.5 },
        { "a new rate advances the pool first",
          [] {
              CharPool pool = CharPoolTestMake(0.5f, 1, 0.1f, 0);
              CharPoolSetRate(&pool, 2000, -0.1f);
              return (double)CharPoolGet(&pool, 3000);
          },
          0.6 },
        { "a delta below 0 from above 0 stops at 0",
          [] {
              CharPool pool = CharPoolTestMake(0, 100, 0, 0);
              return (double)CharPoolSetDelta(&pool, 0, 20, -50, true);
          },
          0 },
        { "a delta without the clamp goes below 0",
          [] {
              CharPool pool = CharPoolTestMake(0, 100, 0, 0);
              return (double)CharPoolSetDelta(&pool, 0, 20, -50, false);
          },
          -30 },
        { "a delta above the range stops at the range",
          [] {
              CharPool pool = CharPoolTestMake(0, 100, 0, 0);
              return (double)CharPoolSetDelta(&pool, 0, 90, 50, true);
          },
          100 },
        { "a new pool is 1 of 1, still",
          [] {
              CharPool pool = CharPoolTestMake(7, 7, 7, 7);
              CharPoolInit(&pool);
              return pool.range == 1 && pool.rate == 0 && pool.stamp == 0 ? (double)pool.current : -1.0;
          },
          1 },
    };
    for (const CharDataPoolCase & c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(c.actual(), c.expected, 1e-5);
    }
}

// The program's own lookups keep their assertions.
TEST(CharDataPoolTest, ProgramSideLookupsAssert) {
    EXPECT_ASSERTION(CharDataAppearanceMake(CHAR_APPEARANCES, 0), "slot < arrsize(s_appearanceSlot)");
    EXPECT_ASSERTION(CharDataAppearanceGet(CHAR_APPEARANCES, 0), "slot < arrsize(s_appearanceSlot)");
    EXPECT_ASSERTION(CharDataAttribGetNextCost(13), "level < arrsize(s_attribPoints)");
    EXPECT_ASSERTION(CharDataAttribGetLastCost(13), "level < arrsize(s_attribPoints)");
    CharPool pool = CharPoolTestMake(1, 1, 0, 0);
    EXPECT_ASSERTION(CharPoolSetFraction(&pool, 0, 1.5f), "fraction <= 1.0f");
    EXPECT_ASSERTION(CharPoolSetRange(&pool, 0, 0, true), "range > 0");
}

//============================================================================
// Pool sets on the agents' clock
//============================================================================
TEST_F(CharPoolDriveTest, SetsFollowTheAgentsClock) {
    InTurn([] {
        CharPoolTestClockSet(1000);
        CharAgentPoolTable table = {};
        CharAgentPools *   set   = CharAgentPoolTableGrow(&table, 7, "test");
        ASSERT_NE(set, nullptr);
        // Energy range 100, health range 200; then health at half, draining 0.1 of its range a second.
        CharAgentPoolsOnEvent(set, 41, 100);
        CharAgentPoolsOnEvent(set, 42, 200);
        CharAgentPoolsOnValue(set, 34, 0.5f);
        CharAgentPoolsOnValue(set, 44, -0.1f);
        EXPECT_EQ(set->pool[CHAR_POOL_HEALTH].stamp, 1000u);
        EXPECT_FLOAT_EQ(set->pool[CHAR_POOL_HEALTH].rate, -20.0f);
        CharPoolTestClockAdvance(2500);
        EXPECT_FLOAT_EQ(CharPoolGet(&set->pool[CHAR_POOL_HEALTH], AgentGetTime()), 50.0f);
        // Half of 200, less 20 a second: 0 after 5 s, and no lower after 10.
        CharPoolTestClockAdvance(7500);
        EXPECT_FLOAT_EQ(CharPoolGet(&set->pool[CHAR_POOL_HEALTH], AgentGetTime()), 0.0f);

        // Refilled, then a hit of 0.25 of the range: 200 - 50.
        CharAgentPoolsOnEvent(set, 32, 0);
        CharAgentPoolsOnValue(set, 16, -0.25f);
        EXPECT_FLOAT_EQ(set->pool[CHAR_POOL_HEALTH].current, 150.0f);

        // The ceiling at half of 100 rising 10 a second; spending 10 of energy
        // starts from the smaller of energy (100) and the ceiling (70 by then).
        CharAgentPoolsSetCeiling(set, 0.5f, 0.1f);
        EXPECT_FLOAT_EQ(set->pool[CHAR_POOL_ENERGY_CEILING].current, 50.0f);
        CharPoolTestClockAdvance(2000);
        EXPECT_FLOAT_EQ(CharPoolGet(&set->pool[CHAR_POOL_ENERGY_CEILING], AgentGetTime()), 70.0f);
        CharAgentPoolsOnValue(set, 52, -0.1f);
        EXPECT_FLOAT_EQ(set->pool[CHAR_POOL_ENERGY].current, 60.0f);

        // Death empties and stops every pool; a range change then keeps no deficit.
        CharAgentPoolsSetFlags(set, CHAR_STATUS_DEAD);
        for (const CharPool & pool : set->pool) {
            EXPECT_EQ(pool.current, 0.0f);
            EXPECT_EQ(pool.rate, 0.0f);
        }
        CharAgentPoolsOnEvent(set, 42, 300);
        EXPECT_EQ(set->pool[CHAR_POOL_HEALTH].current, 0.0f);
        EXPECT_EQ(set->pool[CHAR_POOL_HEALTH].range, 300.0f);

        // The table grew to the agent, every set before it a new one.
        const CharAgentPools * first = CharAgentPoolTableFind(&table, 0);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->pool[CHAR_POOL_HEALTH].current, 1.0f);
        EXPECT_EQ(first->flags, 0u);
        EXPECT_EQ(CharAgentPoolTableFind(&table, 8), nullptr);
        CharAgentPoolTableFree(&table);
        EXPECT_EQ(CharAgentPoolTableFind(&table, 7), nullptr);
    });
}

//============================================================================
// The server's bad values
//============================================================================
struct CharPoolBadFraction {
    const char * name;
    u32          channel;
    float        value;
    float        expected;   // NaN: the pool keeps what it had
};

TEST_F(CharPoolDriveTest, FractionsAreClampedAndNotANumberDropped) {
    const float                nan = std::numeric_limits<float>::quiet_NaN();
    const float                inf = std::numeric_limits<float>::infinity();
    const CharPoolBadFraction cases[] = {
        { "energy above 1", 33, 1.5f, 80.0f },
        { "health above 1", 34, 2.0f, 80.0f },
        { "health of +infinity", 34, inf, 80.0f },
        { "energy of -infinity", 33, -inf, 0.0f },
        { "health below 0", 34, -0.25f, 0.0f },
        { "energy not a number", 33, nan, nan },
        { "health not a number", 34, nan, nan },
    };
    InTurn([&] {
        CharPoolTestClockSet(500);
        for (const CharPoolBadFraction & c : cases) {
            SCOPED_TRACE(c.name);
            CharAgentPools set;
            CharAgentPoolsInit(&set);
            CharAgentPoolsOnEvent(&set, 41, 80);
            CharAgentPoolsOnEvent(&set, 42, 80);
            CharPool & pool = set.pool[c.channel == 33 ? CHAR_POOL_ENERGY : CHAR_POOL_HEALTH];
            CharPoolSetFraction(&pool, AgentGetTime(), 0.25f);
            CTestLogCapture log;
            CharAgentPoolsOnValue(&set, c.channel, c.value);
            EXPECT_EQ(pool.current, isnan(c.expected) ? 20.0f : c.expected);
            EXPECT_EQ(CharPoolTestErrors(log, L"CharAgentPoolsOnValue"), 1);
        }
    });
}

TEST_F(CharPoolDriveTest, RangesOfZeroOrLessAreDropped) {
    InTurn([] {
        for (u32 event : { 41u, 42u }) {
            for (u32 value : { 0u, (u32)-5, 0x80000000u }) {
                SCOPED_TRACE(std::to_string(event) + " " + std::to_string(value));
                CharAgentPools set;
                CharAgentPoolsInit(&set);
                CTestLogCapture log;
                CharAgentPoolsOnEvent(&set, event, value);
                for (const CharPool & pool : set.pool) {
                    EXPECT_EQ(pool.range, 1.0f);
                    EXPECT_EQ(pool.current, 1.0f);
                }
                EXPECT_EQ(CharPoolTestErrors(log, L"CharAgentPoolsOnEvent"), 1);
            }
        }
    });
}

// The server moving the clock back must not read as weeks of regeneration.
TEST_F(CharPoolDriveTest, ATimeBeforeTheStampAdvancesNothing) {
    InTurn([] {
        CharPoolTestClockSet(20000);
        CharAgentPools set;
        CharAgentPoolsInit(&set);
        CharAgentPoolsOnEvent(&set, 42, 100);
        CharAgentPoolsOnValue(&set, 34, 0.5f);
        CharAgentPoolsOnValue(&set, 44, 0.01f);
        CharPoolTestClockSet(1000);
        CharPool & health = set.pool[CHAR_POOL_HEALTH];
        EXPECT_EQ(CharPoolGet(&health, AgentGetTime()), 50.0f);
        // A hit from there starts at the value the pool had, not at its range.
        CharAgentPoolsOnValue(&set, 16, -0.1f);
        EXPECT_EQ(health.current, 40.0f);
        CharPoolTestClockAdvance(1000);
        EXPECT_FLOAT_EQ(CharPoolGet(&health, AgentGetTime()), 41.0f);
    });
}

// An endless rate or delta would leave not-a-number in the pool.
TEST_F(CharPoolDriveTest, EndlessValuesAreDropped) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    InTurn([&] {
        for (u32 channel : { 16u, 43u, 44u, 52u, 55u, 62u }) {
            for (float value : { inf, -inf, nan, 3e38f }) {
                SCOPED_TRACE(std::to_string(channel) + " " + std::to_string(value));
                CharAgentPools set;
                CharAgentPoolsInit(&set);
                CharAgentPoolsOnEvent(&set, 41, 100);
                CharAgentPoolsOnEvent(&set, 42, 100);
                CTestLogCapture log;
                CharAgentPoolsOnValue(&set, channel, value);
                for (const CharPool & pool : set.pool) {
                    EXPECT_EQ(pool.current, 100.0f);
                    EXPECT_EQ(pool.rate, 0.0f);
                }
                EXPECT_EQ(CharPoolTestErrors(log, L"CharAgentPoolsOnValue"), 1);
            }
        }
        CharAgentPools set;
        CharAgentPoolsInit(&set);
        CTestLogCapture log;
        CharAgentPoolsSetCeiling(&set, nan, 0);
        CharAgentPoolsSetCeiling(&set, 0.5f, inf);
        EXPECT_EQ(set.pool[CHAR_POOL_ENERGY_CEILING].current, 1.0f);
        EXPECT_EQ(set.pool[CHAR_POOL_ENERGY_CEILING].rate, 0.0f);
        EXPECT_EQ(CharPoolTestErrors(log, L"CharAgentPoolsSetCeiling"), 2);
    });
}

// The table grows to server ids below the agents' limit and refuses the rest.
TEST(CharDataPoolTest, PoolTableStopsAtTheAgentLimit) {
    CharAgentPoolTable table = {};
    {
        CTestLogCapture log;
        EXPECT_EQ(CharAgentPoolTableGrow(&table, AGENT_ID_LIMIT, "CharCliOnAgentEvent"), nullptr);
        EXPECT_EQ(CharAgentPoolTableGrow(&table, 0xFFFFFFFFu, "CharCliOnAgentEvent"), nullptr);
        EXPECT_EQ(CharPoolTestErrors(log, L"CharCliOnAgentEvent"), 2);
        EXPECT_EQ(table.sets, nullptr);
    }
    CharAgentPools * last = CharAgentPoolTableGrow(&table, AGENT_ID_LIMIT - 1, "CharCliOnAgentEvent");
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->pool[CHAR_POOL_ENERGY].range, 1.0f);
    EXPECT_EQ(CharAgentPoolTableFind(&table, AGENT_ID_LIMIT - 1), last);
    EXPECT_EQ(CharAgentPoolTableFind(&table, AGENT_ID_LIMIT), nullptr);
    // Growing again to a lower id keeps what the sets hold.
    last->flags = CHAR_STATUS_DEAD;
    EXPECT_EQ(CharAgentPoolTableGrow(&table, 5, "CharCliOnAgentEvent")->flags, 0u);
    EXPECT_EQ(CharAgentPoolTableFind(&table, AGENT_ID_LIMIT - 1)->flags, (u32)CHAR_STATUS_DEAD);
    CharAgentPoolTableFree(&table);
}
