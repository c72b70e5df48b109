// OsSysTest: tests of the timer period chosen from the multimedia timer's limits.
#include "Base/Os/Win32/OsSys.h"

#include <gtest/gtest.h>

TEST(OsTimerPeriod, ChosenFromTheLimits) {
    struct Case {
        unsigned minPeriod, maxPeriod, expected;
    };
    const Case cases[] = {
        { 1, 1000000, 1 },
        { 0, 1000000, 1 },     // a minimum of 0 asks for 1 ms
        { 5, 16, 5 },
        { 20, 16, 16 },        // a minimum above the maximum asks for the maximum
        { 0, 0, 0 },
    };
    for (const Case & c : cases)
        EXPECT_EQ(OsTimerChoosePeriod(c.minPeriod, c.maxPeriod), c.expected) << c.minPeriod << ", " << c.maxPeriod;
}

TEST(OsTimerPeriod, BeginAndEndPair) {
    unsigned period = OsTimerBeginPeriod();
    EXPECT_LE(period, 16u);
    OsTimerEndPeriod(period);
    OsTimerEndPeriod(0);
}
