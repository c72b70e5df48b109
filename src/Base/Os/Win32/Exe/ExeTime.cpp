// ExeTime: the executive's millisecond clock, the system file time, the per-worker precise clock.
#include "Base/Os/Win32/Exe/Exe.h"
#include "Base/Os/Win32/Exe/ExeForTest.h"
#include "Base/Rtl/Assert.h"

#include <atomic>
#include <windows.h>
#include <mmsystem.h>

// Two readings further apart than this are taken as a jump of one of the
// clocks (a sleep of the machine, a counter that leapt) rather than drift.
#define PRECISE_MAX_DRIFT_MS 100
#define PRECISE_REBASE_MS    1000

// 0 until chosen, odd from then on.
static std::atomic<u32> s_offset;

static u32 ExeTimeGetTicks () {
    // 1 ms resolution once start-up has raised the multimedia timer resolution.
    return timeGetTime();
}

// Starts the clock just below 2^31 or 2^32, by one bit of the tick count, so
// that code comparing times without a signed difference fails early and
// visibly rather than after 25 days of uptime.
static u32 ChooseOffset () {
    u32 ticks = ExeTimeGetTicks();
    u32 start = (ticks & 0xFFFF) | 0x7FFF0000;
    if (!(ticks & 0x80))
        start += 0x80000000;
    u32 offset = (start - ticks) | 1;

    // The first chooser wins, so every thread sees one clock.
    u32 expected = 0;
    if (!s_offset.compare_exchange_strong(expected, offset, std::memory_order_relaxed))
        return expected;
    return offset;
}

static inline u32 GetOffset () {
    u32 offset = s_offset.load(std::memory_order_relaxed);
    return offset ? offset : ChooseOffset();
}

u32 ExeTimeGetMs () {
    u32 offset = GetOffset();
    return ExeTimeGetTicks() + offset;
}

u64 ExeTimeGetFileTime () {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    return ((u64)now.dwHighDateTime << 32) | now.dwLowDateTime;
}

// Choose the offset before main, so that readers on different threads never race to choose it.
namespace {
struct ExeTimeStart {
    ExeTimeStart () { GetOffset(); }
};
}
static ExeTimeStart s_timeStart;

//============================================================================
// Precise clock
//============================================================================
void ExeTimeInitPrecise (ExeTimePrecise * state) {
    LARGE_INTEGER frequency;
    LARGE_INTEGER counter;
    BOOL result = QueryPerformanceFrequency(&frequency) && frequency.QuadPart > 0;
    ASSERT(result);
    result = QueryPerformanceCounter(&counter);
    ASSERT(result);
    state->frequency   = (u64)frequency.QuadPart;
    state->baseCounter = (u64)counter.QuadPart;
    state->baseTime    = ExeTimeGetMs();
    state->last        = state->baseTime;
}

u32 ExeTimeGetPreciseMs (ExeTimePrecise * state) {
    LARGE_INTEGER counter;
    BOOL result = QueryPerformanceCounter(&counter);
    ASSERT(result);
    u64 elapsed = ((u64)counter.QuadPart - state->baseCounter) * 1000 / state->frequency;
    u32 now     = ExeTimeGetMs();
    u32 time    = (u32)elapsed + state->baseTime;

    if ((u32)(time - now) <= PRECISE_MAX_DRIFT_MS || (u32)(now - time) <= PRECISE_MAX_DRIFT_MS) {
        state->last = time;
        // Keep the base recent so that the 64-bit products stay small; moving
        // it by exactly one second of counts keeps the readings continuous.
        if (elapsed > PRECISE_REBASE_MS && (u32)(now - state->baseTime) > PRECISE_REBASE_MS) {
            state->baseTime    += PRECISE_REBASE_MS;
            state->baseCounter += state->frequency;
        }
        return time;
    }

    // The clocks have parted: follow the millisecond clock again, but never go
    // back behind a time already handed out.
    u32 restart = ((u32)(state->last - now) < 0x7FFFFFFF) ? state->last : now;
    state->baseCounter = (u64)counter.QuadPart;
    state->baseTime    = restart;
    state->last        = restart;
    return restart;
}

//============================================================================
// Test seams
//============================================================================
u32 ExeTimeSetOffsetForTest (u32 offset) {
    u32 previous = GetOffset();
    s_offset.store(offset ? (offset | 1) : 0, std::memory_order_relaxed);
    return previous;
}

u32 ExeTimeSetNowForTest (u32 now) {
    u32 previous = GetOffset();
    s_offset.store((now - ExeTimeGetTicks()) | 1, std::memory_order_relaxed);
    return previous;
}
