// OsTime: calendar fields, the servers' packed stamps, the clock style and the performance counter.
#pragma once

#include "Base/Rtl/Types.h"

struct OsTimeDesc {
    int year;
    int month;          // 1..12
    int day;            // 1..31
    int dayOfWeek;      // 0 = Sunday
    int hour;
    int minute;
    int second;
};

// File time of 1900-01-01 00:00 UTC, day 0 of the servers' packed stamps.
#define OS_TIME_FILETIME_1900   94354848000000000ull

enum {
    OS_CLOCK_24_HOUR    = 1,    // "H"
    OS_CLOCK_AM_PM      = 2,    // "t"
    OS_CLOCK_TWO_DIGIT  = 4,    // "hh"
};

// UTC fields; false (and all fields 0) when the time cannot be converted.
bool OsTimeFormat (u64 fileTime, OsTimeDesc * desc);
// Local-time fields.
bool OsTimeFormatLocal (u64 fileTime, OsTimeDesc * desc);
// From year, month, day, hour, minute and second (day of week ignored); 0 when they are not a valid date.
u64  OsTimeFromDate (const OsTimeDesc * desc);
// Low 16 bits: days since 1900-01-01; high 16 bits: minutes into that day.
u64  OsTimeUnixToFileTime (u32 packed);

// The user's clock style (OS_CLOCK_* bits) from the locale's time format.
unsigned OsTimeGetClockStyle ();
// The same from a given time format (case-sensitive search).
unsigned OsTimeClockStyleFromFormat (const wchar_t * format);

u64  OsTimeGetPerformanceCounter ();
u64  OsTimeTicksToMs (u64 ticks);
u64  OsTimeTicksToUs (u64 ticks);
// Sleeps about that many microseconds, as finely as the system's clock allows
// (to tens of microseconds under some systems, to the timer period under others).
void OsTimeSleepUs (u32 us);
