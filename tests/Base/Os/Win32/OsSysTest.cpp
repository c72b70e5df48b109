// OsSysTest: tests of the environment reader and of the timer period chosen from the multimedia timer's limits.
#include "Base/Os/Win32/OsSys.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <wchar.h>

TEST(OsEnvironment, SetUnsetEmptyAndTooLong) {
    const wchar_t * name = L"VD_OSSYS_TEST_VARIABLE";
    wchar_t         value[8];
    ASSERT_TRUE(SetEnvironmentVariableW(name, L"C:\\ab"));
    EXPECT_TRUE(OsGetEnvironment(name, value, 8));
    EXPECT_STREQ(value, L"C:\\ab");
    // Seven characters and the terminator fit eight; eight do not.
    ASSERT_TRUE(SetEnvironmentVariableW(name, L"abcdefg"));
    EXPECT_TRUE(OsGetEnvironment(name, value, 8));
    ASSERT_TRUE(SetEnvironmentVariableW(name, L"abcdefgh"));
    EXPECT_FALSE(OsGetEnvironment(name, value, 8));
    EXPECT_STREQ(value, L"");
    ASSERT_TRUE(SetEnvironmentVariableW(name, L""));
    EXPECT_FALSE(OsGetEnvironment(name, value, 8));
    ASSERT_TRUE(SetEnvironmentVariableW(name, nullptr));
    wcscpy(value, L"x");
    EXPECT_FALSE(OsGetEnvironment(name, value, 8));
    EXPECT_STREQ(value, L"");
}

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
