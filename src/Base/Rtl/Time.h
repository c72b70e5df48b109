// Time: the game's replayable clocks per event context, epoch conversions and elapsed-time units.
#pragma once

#include "Base/Rtl/Types.h"

// 2001-01-01 00:00 UTC, the system's epoch, as a file time (100-ns units since 1601).
#define TIME_EPOCH_2001             0x01C07385C89DC000ull
#define TIME_FILETIME_PER_SECOND    10000000ull
#define TIME_FILETIME_PER_MS        10000ull
#define TIME_FILETIME_PER_MINUTE    600000000ull
// The epoch in whole minutes of file time.
#define TIME_EPOCH_2001_MINUTES     210379680u

enum ETimeUnit {
    TIME_UNIT_SECONDS,
    TIME_UNIT_MINUTES,
    TIME_UNIT_HOURS,
    TIME_UNIT_DAYS,
    TIME_UNIT_WEEKS,
    TIME_UNIT_MONTHS,
    TIME_UNIT_YEARS,
    TIME_UNITS
};

struct TimeElapsed {
    u32 unit;           // ETimeUnit
    u32 count;
};

// Time of the current event context while the event engine runs, otherwise
// of the system.
u32     TimeGetMs ();
u64     TimeGetReal64 ();
// Whole minutes since the epoch.
u32     TimeGetRealTime64 ();
// Whole seconds since the epoch.
u32     TimeGetRealTimeLocal ();

// The system's millisecond clock whatever the context (the engine's own scheduling).
u32     TimeGetSystemMs ();

// Epoch conversions; file times before the epoch are not supported.
u32     TimeFileTimeToSeconds2001 (u64 fileTime);
u64     TimeToFileTime (u32 seconds2001);

// The largest unit that fits the seconds and the whole count of it.
void    TimeGetElapsedUnit (u32 seconds, TimeElapsed * elapsed);

// The current property context's time context, driven by the event engine.
void    TimeContextSet (u64 realTime, u32 ms);
u32     TimeContextAdvance (u32 ms);

// The event engine reports its first context created and its last destroyed.
void    EventContextMarkCreated ();
void    EventContextMarkDestroyed ();
