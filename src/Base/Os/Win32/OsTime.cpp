// OsTime: calendar fields, the servers' packed stamps, the clock style and the performance counter.
#include "Base/Os/Win32/OsTime.h"
#include "Base/Rtl/Assert.h"

#include <atomic>
#include <string.h>
#include <windows.h>

#define LOCALE_TIME_FORMAT_CHARS 80

static void DescFromSystemTime (const SYSTEMTIME & st, OsTimeDesc * desc) {
    desc->year      = st.wYear;
    desc->month     = st.wMonth;
    desc->day       = st.wDay;
    desc->dayOfWeek = st.wDayOfWeek;
    desc->hour      = st.wHour;
    desc->minute    = st.wMinute;
    desc->second    = st.wSecond;
}

static FILETIME ToFileTime (u64 fileTime) {
    FILETIME ft;
    ft.dwLowDateTime  = (DWORD)fileTime;
    ft.dwHighDateTime = (DWORD)(fileTime >> 32);
    return ft;
}

bool OsTimeFormat (u64 fileTime, OsTimeDesc * desc) {
    ASSERT(desc);
    FILETIME ft = ToFileTime(fileTime);
    SYSTEMTIME st;
    if (!FileTimeToSystemTime(&ft, &st)) {
        *desc = {};
        return false;
    }
    DescFromSystemTime(st, desc);
    return true;
}

bool OsTimeFormatLocal (u64 fileTime, OsTimeDesc * desc) {
    ASSERT(desc);
    FILETIME ft = ToFileTime(fileTime);
    SYSTEMTIME utc;
    SYSTEMTIME local;
    // By the time zone's rule for that date, so a summer date reads as summer time in winter too.
    if (!FileTimeToSystemTime(&ft, &utc) || !SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local)) {
        *desc = {};
        return false;
    }
    DescFromSystemTime(local, desc);
    return true;
}

static bool IsLeapYear (int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

static int DaysInMonth (int year, int month) {
    static const u8 s_days[12] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    return (month == 2 && IsLeapYear(year)) ? 29 : s_days[month - 1];
}

u64 OsTimeFromDate (const OsTimeDesc * desc) {
    ASSERT(desc);
    // Checked here rather than left to the system, which does not refuse
    // every day that its month lacks on all versions.
    if (desc->year < 1601 || desc->year > 30827 || desc->month < 1 || desc->month > 12)
        return 0;
    if (desc->day < 1 || desc->day > DaysInMonth(desc->year, desc->month))
        return 0;
    if (desc->hour < 0 || desc->hour > 23 || desc->minute < 0 || desc->minute > 59 || desc->second < 0 || desc->second > 59)
        return 0;

    SYSTEMTIME st = {};
    st.wYear   = (WORD)desc->year;
    st.wMonth  = (WORD)desc->month;
    st.wDay    = (WORD)desc->day;
    st.wHour   = (WORD)desc->hour;
    st.wMinute = (WORD)desc->minute;
    st.wSecond = (WORD)desc->second;
    FILETIME ft;
    if (!SystemTimeToFileTime(&st, &ft))
        return 0;
    return ((u64)ft.dwHighDateTime << 32) | ft.dwLowDateTime;
}

u64 OsTimeUnixToFileTime (u32 packed) {
    u64 days    = packed & 0xFFFF;
    u64 minutes = packed >> 16;
    return (days * 86400 + minutes * 60) * 10000000 + OS_TIME_FILETIME_1900;
}

unsigned OsTimeClockStyleFromFormat (const wchar_t * format) {
    bool twoDigit = wcsstr(format, L"hh") != nullptr;
    if (wcschr(format, L'H'))
        return OS_CLOCK_24_HOUR | (twoDigit ? OS_CLOCK_TWO_DIGIT : 0);
    return (twoDigit ? OS_CLOCK_TWO_DIGIT : 0) | (wcschr(format, L't') ? OS_CLOCK_AM_PM : 0);
}

unsigned OsTimeGetClockStyle () {
    wchar_t format[LOCALE_TIME_FORMAT_CHARS];
    if (!GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STIMEFORMAT, format, LOCALE_TIME_FORMAT_CHARS))
        format[0] = 0;
    return OsTimeClockStyleFromFormat(format);
}

//============================================================================
// Performance counter
//============================================================================
static u64 GetFrequency () {
    // Fixed at boot: read once.
    static std::atomic<u64> s_frequency;
    u64 frequency = s_frequency.load(std::memory_order_relaxed);
    if (!frequency) {
        LARGE_INTEGER value;
        BOOL result = QueryPerformanceFrequency(&value) && value.QuadPart > 0;
        ASSERT(result);
        frequency = (u64)value.QuadPart;
        s_frequency.store(frequency, std::memory_order_relaxed);
    }
    return frequency;
}

u64 OsTimeGetPerformanceCounter () {
    LARGE_INTEGER value;
    BOOL result = QueryPerformanceCounter(&value);
    ASSERT(result);
    return (u64)value.QuadPart;
}

// ticks x scale / frequency without the 64-bit product overflowing, which a
// 10 MHz counter would do after three weeks of uptime in microseconds.
static u64 ScaleTicks (u64 ticks, u64 scale) {
    u64 frequency = GetFrequency();
    return ticks / frequency * scale + ticks % frequency * scale / frequency;
}

u64 OsTimeTicksToMs (u64 ticks) {
    return ScaleTicks(ticks, 1000);
}

u64 OsTimeTicksToUs (u64 ticks) {
    return ScaleTicks(ticks, 1000000);
}

void OsTimeSleepUs (u32 us) {
    // The relative delay under Sleep takes 100-ns units; Sleep itself rounds
    // to whole milliseconds, too coarse to wake just before a frame.
    typedef LONG (WINAPI * DelayProc)(BOOLEAN alertable, const LARGE_INTEGER * interval);
    static DelayProc s_delay = (DelayProc)(void *)GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtDelayExecution");
    if (!s_delay) {
        Sleep((us + 999) / 1000);
        return;
    }
    LARGE_INTEGER interval;
    interval.QuadPart = -(LONGLONG)us * 10;
    s_delay(FALSE, &interval);
}
