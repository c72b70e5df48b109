// ExeIoPerf: the executive's I/O performance counters, changed only by interlocked operations.
#include "Base/Os/Win32/Exe/Exe.h"
#include "Base/Rtl/Assert.h"

#include <atomic>

static std::atomic<int> s_ioPerf[NUM_IOPERF_COUNTERS];

int ExeGetIoPerfCounter (unsigned id) {
    ASSERT(id < NUM_IOPERF_COUNTERS);
    return s_ioPerf[id].load();
}

int ExeIoPerfAdd (unsigned id, int delta) {
    ASSERT(id < NUM_IOPERF_COUNTERS);
    // Counter 0 counts nothing.
    if (id == IOPERF_NONE)
        return 0;
    return s_ioPerf[id].fetch_add(delta) + delta;
}
