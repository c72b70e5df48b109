// ItemCliDownloadSeam: the download the item client asks for its files; the fuzz target completes the batch itself.
#include "../FuzzUtil.h"

#include "Game/Download/Download.h"

static DownloadCallback s_callback;

void DownloadRequest (unsigned count, const u32 * baseIds, unsigned) {
    FUZZ_CHECK(count && baseIds);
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
