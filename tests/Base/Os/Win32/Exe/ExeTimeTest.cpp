// ExeTimeTest: tests of the executive's millisecond clock, its start offset and the precise clock.
#include "Base/Os/Win32/Exe/Exe.h"
#include "Base/Os/Win32/Exe/ExeForTest.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <mmsystem.h>

namespace {

// Puts the clock back as it was when the test leaves, so other tests see one clock.
class ExeTime : public ::testing::Test {
protected:
    void SetUp () override    { m_offset = ExeTimeSetOffsetForTest(1); ExeTimeSetOffsetForTest(m_offset); }
    void TearDown () override { ExeTimeSetOffsetForTest(m_offset); }
    u32 m_offset = 0;
};

// Waits until the clock has moved on by at least `ms`.
void WaitClock (u32 ms) {
    u32 start = ExeTimeGetMs();
    while ((int)(ExeTimeGetMs() - start) < (int)ms)
        Sleep(1);
}

}

TEST_F(ExeTime, StartOffsetIsOddAndTracksTicks) {
    EXPECT_EQ(m_offset & 1, 1u);
    u32 before = timeGetTime();
    u32 ms     = ExeTimeGetMs();
    u32 after  = timeGetTime();
    EXPECT_GE(ms - m_offset, before);
    EXPECT_LE(ms - m_offset, after);
}

TEST_F(ExeTime, FreshOffsetStartsJustBelowAWrap) {
    // Retry until the tick count stands still across the choice, so the
    // expected value can be worked out from the tick it was chosen with.
    bool checked = false;
    for (int attempt = 0; attempt < 100 && !checked; ++attempt) {
        u32 ticks = timeGetTime();
        ExeTimeSetOffsetForTest(0);
        u32 ms = ExeTimeGetMs();
        if (timeGetTime() != ticks)
            continue;
        checked = true;

        u32 start = (ticks & 0xFFFF) | 0x7FFF0000;
        u32 wrap  = 0x80000000;
        if (!(ticks & 0x80)) {
            start += 0x80000000;
            wrap = 0;
        }
        u32 offset = (start - ticks) | 1;
        EXPECT_EQ(ms, ticks + offset) << "ticks " << ticks;
        EXPECT_LE(wrap - ms, 0x10000u) << "ticks " << ticks;
        EXPECT_GT(wrap - ms, 0u) << "ticks " << ticks;
        EXPECT_EQ(ExeTimeSetOffsetForTest(m_offset), offset);
    }
    EXPECT_TRUE(checked);
}

TEST_F(ExeTime, ReadingsAcrossAWrapCompareBySignedDifference) {
    const u32 belowWraps[] = { 0xFFFFFFFF - 10, 0x7FFFFFFF - 10 };
    for (u32 belowWrap : belowWraps) {
        ExeTimeSetNowForTest(belowWrap);
        u32 earlier = ExeTimeGetMs();
        WaitClock(30);
        u32 later = ExeTimeGetMs();
        EXPECT_GT((int)(later - earlier), 0) << std::hex << earlier << " " << later;
        EXPECT_GE((int)(later - earlier), 30);
        // The plain comparison is the mistake the odd start is there to catch.
        if (belowWrap == 0xFFFFFFFF - 10)
            EXPECT_LT(later, earlier);
        else
            EXPECT_GE(later, 0x80000000u);
    }
}

TEST_F(ExeTime, FileTimeIsTheSystemTime) {
    FILETIME raw;
    GetSystemTimeAsFileTime(&raw);
    u64 system = ((u64)raw.dwHighDateTime << 32) | raw.dwLowDateTime;
    u64 now    = ExeTimeGetFileTime();
    EXPECT_GE(now, system);
    EXPECT_LT(now - system, 10000000ull);     // within a second
}

//============================================================================
// Precise clock
//============================================================================
TEST_F(ExeTime, PreciseFollowsTheMillisecondClock) {
    ExeTimePrecise state;
    ExeTimeInitPrecise(&state);
    EXPECT_GT(state.frequency, 0u);
    EXPECT_EQ(state.last, state.baseTime);
    for (int i = 0; i < 20; ++i) {
        u32 before  = ExeTimeGetMs();
        u32 precise = ExeTimeGetPreciseMs(&state);
        u32 after   = ExeTimeGetMs();
        EXPECT_LE((int)(before - precise), 100);
        EXPECT_LE((int)(precise - after), 100);
        EXPECT_EQ(state.last, precise);
        Sleep(1);
    }
}

TEST_F(ExeTime, PreciseMovesItsBaseBySecondsWithoutAJump) {
    ExeTimePrecise state;
    ExeTimeInitPrecise(&state);
    // A base one second older, in both clocks, reads the same time.
    u64 baseCounter = state.baseCounter;
    u32 baseTime    = state.baseTime;
    state.baseCounter -= state.frequency;
    state.baseTime    -= 1000;
    WaitClock(3);

    u32 precise = ExeTimeGetPreciseMs(&state);
    EXPECT_EQ(state.baseCounter, baseCounter);
    EXPECT_EQ(state.baseTime, baseTime);
    EXPECT_GT((int)(precise - baseTime), 0);  // the two clocks may differ by a tick
    EXPECT_LE((int)(precise - ExeTimeGetMs()), 100);
}

TEST_F(ExeTime, PreciseNeverGoesBack) {
    ExeTimePrecise state;
    ExeTimeInitPrecise(&state);
    u32 previous = ExeTimeGetPreciseMs(&state);
    auto check = [&](const char * step) {
        u32 now = ExeTimeGetPreciseMs(&state);
        EXPECT_GE((int)(now - previous), 0) << step;
        previous = now;
        return now;
    };

    // The millisecond clock steps back five seconds: the precise clock holds still.
    ExeTimeSetOffsetForTest(m_offset - 5000);
    u32 held = check("clock back");
    for (int i = 0; i < 5; ++i) {
        Sleep(2);
        EXPECT_EQ(check("held"), held);
    }

    // The machine "slept" ten seconds: the precise clock catches up at once.
    ExeTimeSetOffsetForTest(m_offset + 10000);
    u32 before = ExeTimeGetMs();
    u32 caught = check("clock forward");
    u32 after  = ExeTimeGetMs();
    EXPECT_GE((int)(caught - before), 0);
    EXPECT_GE((int)(after - caught), 0);

    // The counter leaps two seconds ahead of the millisecond clock.
    state.baseCounter -= 2 * state.frequency;
    before = ExeTimeGetMs();
    u32 leapt = check("counter leap");
    EXPECT_LE((int)(leapt - before), 100);
    for (int i = 0; i < 5; ++i) {
        Sleep(2);
        check("after leap");
    }
}
