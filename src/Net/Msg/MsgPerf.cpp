// MsgPerf: byte-rate statistics of the message layer, in rings of 512-ms running totals.
#include "Net/Msg/Msg.h"
#include "Net/Msg/MsgForTest.h"

#include "Base/Os/Win32/Exe/Exe.h"
#include "Base/Os/Win32/OsLock.h"
#include "Base/Rtl/Assert.h"

#include <atomic>

#define arrsize(a) (sizeof(a) / sizeof((a)[0]))

#define PERF_STEP_MS    512
#define PERF_WINDOW_MS  4096
#define PERF_SAMPLES    8

struct PerfSample {
    u32              time;      // start of its step, a multiple of 512
    bool             used;      // the ring starts with no samples
    std::atomic<u64> total;     // bytes counted up to the end of its step
};

struct PerfTable {
    PerfSample samples[PERF_SAMPLES];
    unsigned   newest;
};

static PerfTable        s_tables[2];
static MsgPerfClockProc s_clock = ExeTimeGetMs;

namespace {
// Created before main: workers feed the statistics only once the network runs.
class CPerfLock {
public:
    CPerfLock () { OsCritSectInit(&cs); }
    ~CPerfLock () { OsCritSectDelete(&cs); }
    OsCritSect cs;
};
static CPerfLock s_lock;
} // namespace

static u32 StepNow () {
    return s_clock() & ~(u32)(PERF_STEP_MS - 1);
}

void MsgPerfAdd (unsigned counter, unsigned bytes) {
    ASSERT(counter < arrsize(s_tables));
    PerfTable * table = s_tables + counter;
    u32 t = StepNow();
    PerfSample * newest = table->samples + table->newest;
    if (!newest->used || newest->time != t) {
        COsCritSectLock lock(&s_lock.cs);
        // Another thread may have advanced the ring meanwhile.
        PerfSample * previous = table->samples + table->newest;
        if (!previous->used || previous->time != t) {
            table->newest = (table->newest + 1) % PERF_SAMPLES;
            PerfSample * next = table->samples + table->newest;
            next->total.store(previous->total.load());
            next->time = t;
            next->used = true;
        }
        newest = table->samples + table->newest;
    }
    newest->total.fetch_add(bytes);
}

unsigned MsgPerfGetRate (unsigned counter) {
    ASSERT(counter < arrsize(s_tables));
    PerfTable * table = s_tables + counter;
    COsCritSectLock lock(&s_lock.cs);
    u32 t = StepNow();
    u64 newestTotal = table->samples[table->newest].total.load();
    for (unsigned k = 1; k <= PERF_SAMPLES; ++k) {
        const PerfSample * sample = table->samples + (table->newest + k) % PERF_SAMPLES;
        if (!sample->used)
            continue;
        // Signed: the clock may wrap between two samples.
        i32 age = (i32)(t - sample->time);
        if (age > PERF_WINDOW_MS || age < 0)
            continue;
        if (!age)
            return 0;
        return (unsigned)((newestTotal - sample->total.load()) * 1000 / (u32)age);
    }
    return 0;
}

MsgPerfClockProc MsgPerfSetClockForTest (MsgPerfClockProc clock) {
    MsgPerfClockProc previous = s_clock;
    s_clock = clock ? clock : ExeTimeGetMs;
    return previous;
}

void MsgPerfResetForTest () {
    COsCritSectLock lock(&s_lock.cs);
    for (PerfTable & table : s_tables) {
        for (PerfSample & sample : table.samples) {
            sample.time = 0;
            sample.used = false;
            sample.total.store(0);
        }
        table.newest = 0;
    }
}
