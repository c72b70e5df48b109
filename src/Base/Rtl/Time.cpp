// Time: the game's clocks, epoch conversions and elapsed-time units.
#include "Base/Rtl/Time.h"
#include "Base/Os/Win32/Exe/Exe.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Prop.h"

#include <atomic>

// A context's time stands still during a turn and moves only when the engine
// advances it, so a recorded event stream replays with the same times.
struct TimeContext {
    u64 realTime;       // file time; 0 until the engine's first turn
    u32 ms;
};

enum {
    ENGINE_NOT_STARTED,
    ENGINE_RUNNING,
    ENGINE_STOPPED,
};

// Written by the event engine under its lock, read here without one.
static std::atomic<unsigned> s_engineState;

static const u32 s_unitSeconds[TIME_UNITS] = {
    1,              // seconds
    60,             // minutes
    3600,           // hours
    86400,          // days
    604800,         // weeks
    2629744,        // months: a twelfth of a mean year
    31556926,       // years: the mean tropical year
};

// The time context that time queries consult, or null when they read the system clock.
static TimeContext * GetActiveContext () {
    if (s_engineState.load(std::memory_order_relaxed) != ENGINE_RUNNING)
        return nullptr;
    TimeContext * context = (TimeContext *)PropGet(PROP_SLOT_TIME);
    if (context)
        ASSERT(context->realTime);
    return context;
}

u32 TimeGetMs () {
    if (TimeContext * context = GetActiveContext())
        return context->ms;
    return ExeTimeGetMs();
}

u32 TimeGetSystemMs () {
    return ExeTimeGetMs();
}

u64 TimeGetReal64 () {
    if (TimeContext * context = GetActiveContext())
        return context->realTime;
    return ExeTimeGetFileTime();
}

u32 TimeGetRealTime64 () {
    return (u32)(TimeGetReal64() / TIME_FILETIME_PER_MINUTE - TIME_EPOCH_2001_MINUTES);
}

u32 TimeGetRealTimeLocal () {
    return TimeFileTimeToSeconds2001(TimeGetReal64());
}

u32 TimeFileTimeToSeconds2001 (u64 fileTime) {
    return (u32)((fileTime - TIME_EPOCH_2001) / TIME_FILETIME_PER_SECOND);
}

u64 TimeToFileTime (u32 seconds2001) {
    return seconds2001 * TIME_FILETIME_PER_SECOND + TIME_EPOCH_2001;
}

void TimeGetElapsedUnit (u32 seconds, TimeElapsed * elapsed) {
    unsigned unit = TIME_UNITS - 1;
    while (unit && seconds < s_unitSeconds[unit])
        --unit;
    elapsed->unit  = unit;
    elapsed->count = seconds / s_unitSeconds[unit];
}

void TimeContextSet (u64 realTime, u32 ms) {
    TimeContext * context = (TimeContext *)PropGet(PROP_SLOT_TIME);
    ASSERT(context);
    ASSERT(realTime);
    ASSERT(!context->realTime);
    context->realTime = realTime;
    context->ms       = ms;
}

u32 TimeContextAdvance (u32 ms) {
    TimeContext * context = (TimeContext *)PropGet(PROP_SLOT_TIME);
    ASSERT(context);
    ASSERT(context->realTime);
    context->realTime += (u64)ms * TIME_FILETIME_PER_MS;
    context->ms       += ms;
    return context->ms;
}

void EventContextMarkCreated () {
    s_engineState.store(ENGINE_RUNNING, std::memory_order_relaxed);
}

void EventContextMarkDestroyed () {
    s_engineState.store(ENGINE_STOPPED, std::memory_order_relaxed);
}

//============================================================================
// Property slot
//============================================================================
static void * TimeContextCreate () {
    return MemAlloc(sizeof(TimeContext), MEM_ZERO, __FILE__, __LINE__);
}

static void TimeContextDestroy (void * object) {
    MemFree(object);
}

namespace {
struct TimeRegister {
    TimeRegister () {
        PropRegisterCreateProc(PROP_SLOT_TIME, TimeContextCreate);
        PropRegisterDestroyProc(PROP_SLOT_TIME, TimeContextDestroy);
    }
};
}
static TimeRegister s_timeRegister;
