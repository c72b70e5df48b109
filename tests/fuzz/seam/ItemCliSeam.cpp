// ItemCliSeam: what the item and character clients read below them that the fuzz build has no platform for: the download they ask for their files, whose batch the target completes itself, and the real-time clock, which stands still.
#include "../FuzzUtil.h"

#include "Base/Rtl/Time.h"
#include "Game/Download/Download.h"

// Seconds since 2001: the market entries' offer times count back from it.
u32 TimeGetRealTimeLocal () {
    return 800000000u;
}

static DownloadCallback s_callback;

void DownloadRequest (unsigned count, const u32 * baseIds, unsigned) {
    FUZZ_CHECK(count && baseIds);
}

// The download engine runs all through a fuzzed game.
bool DownloadIsEnabled () {
    return true;
}

void DownloadAddCallback (DownloadCallback proc, bool complete) {
    FUZZ_CHECK(proc && complete);
    // One callback at a time: the item client registers once per batch.
    FUZZ_CHECK(!s_callback || s_callback == proc);
    s_callback = proc;
}

void DownloadRemoveCallback (DownloadCallback proc) {
    FUZZ_CHECK(s_callback == proc);
    s_callback = nullptr;
}

// Runs a registered completion once, as the download would.
void FuzzDownloadComplete () {
    DownloadCallback proc = s_callback;
    s_callback            = nullptr;
    if (proc)
        proc();
}
