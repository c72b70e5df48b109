// OsTimeTest: tests of calendar fields, packed stamps, clock styles and the performance counter.
#include "Base/Os/Win32/OsTime.h"
#include "TestUtil.h"

#include <gtest/gtest.h>
#include <windows.h>

namespace {

// 1601 to 1900: 299 years with 72 leap days (1700 and 1800 are not leap years).
const u64 kFileTime1900 = (299ull * 365 + 72) * 86400 * 10000000;
// 1601 to 2001: 400 whole Gregorian years.
const u64 kFileTime2001 = 146097ull * 86400 * 10000000;

struct Fields { int year, month, day, dayOfWeek, hour, minute, second; };

void ExpectFields (const OsTimeDesc & desc, const Fields & f) {
    EXPECT_EQ(desc.year, f.year);
    EXPECT_EQ(desc.month, f.month);
    EXPECT_EQ(desc.day, f.day);
    EXPECT_EQ(desc.dayOfWeek, f.dayOfWeek);
    EXPECT_EQ(desc.hour, f.hour);
    EXPECT_EQ(desc.minute, f.minute);
    EXPECT_EQ(desc.second, f.second);
}

}

TEST(OsTime, PackedServerStamps) {
    EXPECT_EQ(OS_TIME_FILETIME_1900, 94354848000000000ull);
    EXPECT_EQ(OS_TIME_FILETIME_1900, kFileTime1900);

    OsTimeDesc desc;
    u64 stamp0 = OsTimeUnixToFileTime(0);
    EXPECT_EQ(stamp0, kFileTime1900);
    ASSERT_TRUE(OsTimeFormat(stamp0, &desc));
    ExpectFields(desc, { 1900, 1, 1, 1, 0, 0, 0 });        // a Monday

    u64 stamp = OsTimeUnixToFileTime((90u << 16) | 1);
    EXPECT_EQ(stamp, kFileTime1900 + (86400ull + 90 * 60) * 10000000);
    ASSERT_TRUE(OsTimeFormat(stamp, &desc));
    ExpectFields(desc, { 1900, 1, 2, 2, 1, 30, 0 });

    // The largest stamp: day 65,535 (2079-06-06) at minute 65,535 runs on into later days.
    u64 last = OsTimeUnixToFileTime(0xFFFFFFFF);
    EXPECT_EQ(last, kFileTime1900 + (65535ull * 86400 + 65535ull * 60) * 10000000);
}

TEST(OsTime, FormatFields) {
    OsTimeDesc desc;
    ASSERT_TRUE(OsTimeFormat(kFileTime2001, &desc));
    ExpectFields(desc, { 2001, 1, 1, 1, 0, 0, 0 });
    ASSERT_TRUE(OsTimeFormat(kFileTime2001 - 10000000, &desc));
    ExpectFields(desc, { 2000, 12, 31, 0, 23, 59, 59 });
    // 2000-02-29 12:34:56, a Tuesday: 59 days into the leap year 2000, one year before the epoch.
    u64 leapDay = kFileTime2001 - (366ull - 59) * 86400 * 10000000 + (12 * 3600 + 34 * 60 + 56) * 10000000ull;
    ASSERT_TRUE(OsTimeFormat(leapDay, &desc));
    ExpectFields(desc, { 2000, 2, 29, 2, 12, 34, 56 });
    // Past the calendar's end.
    EXPECT_FALSE(OsTimeFormat(0xFFFFFFFFFFFFFFFFull, &desc));
    EXPECT_EQ(desc.year, 0);
    EXPECT_ASSERTION(OsTimeFormat(kFileTime2001, nullptr), "desc");
}

TEST(OsTime, FromDateRoundTripsAndRefusesBadDates) {
    const Fields dates[] = {
        { 1601, 1, 1, 0, 0, 0, 1 },         // 00:00:00 itself is file time 0, the failure value
        { 1900, 1, 2, 0, 1, 30, 0 },
        { 2000, 2, 29, 0, 12, 34, 56 },
        { 2024, 12, 31, 0, 23, 59, 59 },
    };
    for (const Fields & f : dates) {
        OsTimeDesc desc = { f.year, f.month, f.day, 5, f.hour, f.minute, f.second };
        u64 time = OsTimeFromDate(&desc);
        ASSERT_NE(time, 0u) << f.year;
        OsTimeDesc back;
        ASSERT_TRUE(OsTimeFormat(time, &back));
        EXPECT_EQ(back.year, f.year);
        EXPECT_EQ(back.month, f.month);
        EXPECT_EQ(back.day, f.day);
        EXPECT_EQ(back.hour, f.hour);
        EXPECT_EQ(back.minute, f.minute);
        EXPECT_EQ(back.second, f.second);
    }
    OsTimeDesc epoch = { 2001, 1, 1, 0, 0, 0, 0 };
    EXPECT_EQ(OsTimeFromDate(&epoch), kFileTime2001);

    const Fields bad[] = {
        { 2001, 2, 29, 0, 0, 0, 0 },
        { 1900, 2, 29, 0, 0, 0, 0 },
        { 2001, 4, 31, 0, 0, 0, 0 },
        { 2001, 13, 1, 0, 0, 0, 0 },
        { 2001, 0, 1, 0, 0, 0, 0 },
        { 2001, 1, 0, 0, 0, 0, 0 },
        { 2001, 1, 1, 0, 24, 0, 0 },
        { 2001, 1, 1, 0, 0, 60, 0 },
        { 2001, 1, 1, 0, 0, 0, 60 },
        { 2001, 1, 1, 0, -1, 0, 0 },
        { 1600, 12, 31, 0, 0, 0, 0 },
    };
    for (const Fields & f : bad) {
        OsTimeDesc desc = { f.year, f.month, f.day, 0, f.hour, f.minute, f.second };
        EXPECT_EQ(OsTimeFromDate(&desc), 0u) << f.year << "-" << f.month << "-" << f.day << " " << f.hour << ":" << f.minute << ":" << f.second;
    }
}

TEST(OsTime, LocalFieldsAreAWholeZoneOffsetAway) {
    u64 time = kFileTime2001 + 200ull * 86400 * 10000000;     // a summer day
    OsTimeDesc local;
    ASSERT_TRUE(OsTimeFormatLocal(time, &local));
    u64 localTime = OsTimeFromDate(&local);
    ASSERT_NE(localTime, 0u);
    i64 offset = (i64)(localTime - time) / 10000000;
    EXPECT_EQ(offset % (15 * 60), 0);
    EXPECT_LE(offset, 14 * 3600);
    EXPECT_GE(offset, -14 * 3600);
}

TEST(OsTime, ClockStyleFromFormat) {
    struct { const wchar_t * format; unsigned style; } cases[] = {
        { L"H",           OS_CLOCK_24_HOUR },
        { L"HH:mm:ss",    OS_CLOCK_24_HOUR },
        { L"H:mm tt",     OS_CLOCK_24_HOUR },                        // the 24-hour hour wins over the marker
        { L"H hh",        OS_CLOCK_24_HOUR | OS_CLOCK_TWO_DIGIT },
        { L"h t",         OS_CLOCK_AM_PM },
        { L"h:mm:ss tt",  OS_CLOCK_AM_PM },
        { L"hh t",        OS_CLOCK_AM_PM | OS_CLOCK_TWO_DIGIT },
        { L"hh:mm",       OS_CLOCK_TWO_DIGIT },
        { L"h:mm",        0 },
        { L"h:mm T",      0 },                                       // case-sensitive
        { L"",            0 },
    };
    for (auto & c : cases)
        EXPECT_EQ(OsTimeClockStyleFromFormat(c.format), c.style) << "'" << testing::PrintToString(c.format) << "'";

    wchar_t format[80];
    ASSERT_NE(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STIMEFORMAT, format, 80), 0);
    EXPECT_EQ(OsTimeGetClockStyle(), OsTimeClockStyleFromFormat(format));
}

TEST(OsTime, PerformanceCounterConversions) {
    LARGE_INTEGER raw;
    ASSERT_TRUE(QueryPerformanceFrequency(&raw));
    u64 frequency = (u64)raw.QuadPart;

    EXPECT_EQ(OsTimeTicksToMs(frequency), 1000u);
    EXPECT_EQ(OsTimeTicksToUs(frequency), 1000000u);
    EXPECT_EQ(OsTimeTicksToMs(0), 0u);
    EXPECT_EQ(OsTimeTicksToMs(frequency / 2), 500u);
    EXPECT_EQ(OsTimeTicksToUs(frequency - 1), (frequency - 1) * 1000000 / frequency);
    // A hundred days of counts: far past where ticks x 1,000,000 would overflow 64 bits.
    u64 days100 = frequency * 8640000;
    EXPECT_EQ(OsTimeTicksToUs(days100), 8640000000000ull);
    EXPECT_EQ(OsTimeTicksToUs(days100 + frequency / 4), 8640000250000ull);
    EXPECT_EQ(OsTimeTicksToMs(days100), 8640000000ull);

    u64 first  = OsTimeGetPerformanceCounter();
    u64 second = OsTimeGetPerformanceCounter();
    EXPECT_GE(second, first);
}
