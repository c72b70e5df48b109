// TimeTest: tests of the game clocks, the epoch conversions and the elapsed-time units.
#include "Base/Rtl/Time.h"
#include "Base/Os/Win32/Exe/Exe.h"
#include "Base/Rtl/Prop.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

// 400 Gregorian years from 1601 to 2001 hold 146,097 days.
static const u64 kEpochFromDays = 146097ull * 86400 * 10000000;

TEST(Time, EpochConversions) {
    EXPECT_EQ(TIME_EPOCH_2001, 126227808000000000ull);
    EXPECT_EQ(TIME_EPOCH_2001, kEpochFromDays);
    EXPECT_EQ(TimeToFileTime(0), 126227808000000000ull);
    EXPECT_EQ(TimeFileTimeToSeconds2001(126227808000000000ull), 0u);
    EXPECT_EQ(TimeToFileTime(86400), kEpochFromDays + 86400ull * 10000000);
    // Whole seconds: a tick short of the next second still counts the one before.
    EXPECT_EQ(TimeFileTimeToSeconds2001(kEpochFromDays + 2 * 10000000ull - 1), 1u);
    EXPECT_EQ(TimeFileTimeToSeconds2001(TimeToFileTime(0xFFFFFFFF)), 0xFFFFFFFFu);
}

TEST(Time, ElapsedUnitsAtTheirBoundaries) {
    struct { u32 seconds, unit, count; } cases[] = {
        { 0,          TIME_UNIT_SECONDS, 0 },
        { 59,         TIME_UNIT_SECONDS, 59 },
        { 60,         TIME_UNIT_MINUTES, 1 },
        { 3599,       TIME_UNIT_MINUTES, 59 },
        { 3600,       TIME_UNIT_HOURS,   1 },
        { 86399,      TIME_UNIT_HOURS,   23 },
        { 86400,      TIME_UNIT_DAYS,    1 },
        { 604799,     TIME_UNIT_DAYS,    6 },
        { 604800,     TIME_UNIT_WEEKS,   1 },
        { 2629743,    TIME_UNIT_WEEKS,   4 },
        { 2629744,    TIME_UNIT_MONTHS,  1 },
        { 31556925,   TIME_UNIT_MONTHS,  11 },
        { 31556926,   TIME_UNIT_YEARS,   1 },
        { 0xFFFFFFFF, TIME_UNIT_YEARS,   136 },
    };
    for (auto & c : cases) {
        TimeElapsed elapsed = { 99, 99 };
        TimeGetElapsedUnit(c.seconds, &elapsed);
        EXPECT_EQ(elapsed.unit, c.unit) << c.seconds;
        EXPECT_EQ(elapsed.count, c.count) << c.seconds;
    }
}

TEST(Time, WithoutAnEventContextTheSystemClockServes) {
    u32 before = TimeGetSystemMs();
    u32 ms     = TimeGetMs();
    u32 after  = TimeGetSystemMs();
    EXPECT_GE((int)(ms - before), 0);
    EXPECT_GE((int)(after - ms), 0);

    u64 fileBefore = ExeTimeGetFileTime();
    u64 real       = TimeGetReal64();
    u64 fileAfter  = ExeTimeGetFileTime();
    EXPECT_GE(real, fileBefore);
    EXPECT_LE(real, fileAfter);
    EXPECT_EQ(TimeGetRealTime64(), (u32)(fileAfter / 600000000 - 210379680));
}

//============================================================================
// Time contexts
//============================================================================
namespace {

// A property context of its own, current on this thread, with the engine running.
class TimeContextTest : public ::testing::Test {
protected:
    void SetUp () override {
        m_context = PropContextCreate(0);
        PropContextSet(m_context);
        EventContextMarkCreated();
    }
    void TearDown () override {
        EventContextMarkDestroyed();
        PropContextSet(nullptr);
        PropContextDestroy(m_context);
    }
    PropContext * m_context = nullptr;
};

}

TEST_F(TimeContextTest, ClocksComeFromTheContext) {
    ASSERT_NE(PropGet(PROP_SLOT_TIME), nullptr);
    TimeContextSet(TIME_EPOCH_2001, 0xFFFFFF00);
    EXPECT_EQ(TimeGetMs(), 0xFFFFFF00u);
    EXPECT_EQ(TimeGetReal64(), TIME_EPOCH_2001);
    EXPECT_EQ(TimeGetRealTimeLocal(), 0u);
    EXPECT_EQ(TimeGetRealTime64(), 0u);

    // One day on; the millisecond clock wraps on the way.
    u32 ms = TimeContextAdvance(86400000);
    EXPECT_EQ(ms, (u32)(0xFFFFFF00u + 86400000u));
    EXPECT_EQ(TimeGetMs(), ms);
    EXPECT_EQ(TimeGetReal64(), TIME_EPOCH_2001 + 86400ull * 10000000);
    EXPECT_EQ(TimeGetRealTimeLocal(), 86400u);
    EXPECT_EQ(TimeGetRealTime64(), 1440u);

    // Time stands still between advances.
    EXPECT_EQ(TimeGetMs(), ms);
    EXPECT_EQ(TimeContextAdvance(0), ms);

    // The engine's scheduling keeps to the system clock.
    u32 before = ExeTimeGetMs();
    u32 system = TimeGetSystemMs();
    EXPECT_GE((int)(system - before), 0);
    EXPECT_LE((int)(system - before), 1000);
}

TEST_F(TimeContextTest, AfterTheLastContextTheSystemClockServes) {
    TimeContextSet(TIME_EPOCH_2001, 5);
    EXPECT_EQ(TimeGetMs(), 5u);
    EventContextMarkDestroyed();
    EXPECT_NE(TimeGetReal64(), TIME_EPOCH_2001);
    u32 before = ExeTimeGetMs();
    EXPECT_LE(TimeGetMs() - before, 1000u);
    EventContextMarkCreated();
    EXPECT_EQ(TimeGetMs(), 5u);
}

TEST_F(TimeContextTest, ContextsKeepTheirOwnTime) {
    TimeContextSet(TIME_EPOCH_2001, 100);
    PropContext * other = PropContextCreate(0);
    PropContextSet(other);
    TimeContextSet(TIME_EPOCH_2001 + 10000000, 200);
    TimeContextAdvance(50);
    PropContextSet(m_context);
    EXPECT_EQ(TimeGetMs(), 100u);
    PropContextSet(other);
    EXPECT_EQ(TimeGetMs(), 250u);
    EXPECT_EQ(TimeGetRealTimeLocal(), 1u);
    PropContextSet(m_context);
    PropContextDestroy(other);
}

TEST_F(TimeContextTest, Assertions) {
    // Read before the engine's first turn set it.
    EXPECT_ASSERTION(TimeGetMs(), "context->realTime");
    EXPECT_ASSERTION(TimeContextAdvance(1), "context->realTime");
    EXPECT_ASSERTION(TimeContextSet(0, 1), "realTime");
    TimeContextSet(TIME_EPOCH_2001, 1);
    EXPECT_ASSERTION(TimeContextSet(TIME_EPOCH_2001, 1), "!context->realTime");
}
