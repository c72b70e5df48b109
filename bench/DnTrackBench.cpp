// DnTrackBench: the cost of one download-progress poll against the 16 ms budget of a frame.
#include "Game/Download/DnInt.h"
#include "Game/Download/DownloadForTest.h"
#include "Game/Download/Download.h"
#include "Bench.h"

#include <stdio.h>

#define POLLS          200000
#define WORST_POLLS    2000
#define FRAME_BUDGET_NS 16.0e6

static u32        s_benchNow;
static FcProgress s_benchProgress;

static unsigned BenchRequest (const u32 *, unsigned, unsigned) {
    return 1;
}
static void BenchCancel (unsigned) {
}
static unsigned BenchRequestState (unsigned) {
    return FILECLI_STATE_CONNECTED;
}
static unsigned BenchProgress (FcProgress * progress) {
    *progress = s_benchProgress;
    return FILECLI_STATE_CONNECTED;
}
static bool BenchPump () {
    return false;
}
static void BenchSetMode (u32) {
}
static void BenchAutoCommit (unsigned) {
}
static u32 BenchClock () {
    return s_benchNow;
}

static const DnExtern s_benchExtern = {
    BenchRequest, BenchCancel, BenchRequestState, BenchProgress, BenchPump, BenchSetMode, BenchAutoCommit, BenchClock,
};

static void Report (const char * name, double seconds, unsigned polls) {
    double ns = seconds * 1e9 / polls;
    printf("%-44s %10.1f ns/poll   frame budget %10.0f ns   share %.5f%%\n", name, ns, FRAME_BUDGET_NS,
           100.0 * ns / FRAME_BUDGET_NS);
    fflush(stdout);
}

int main () {
    printf("Download progress poll against the frame budget (16 ms)\n");
    DnSetTestExtern(&s_benchExtern);
    u32 sink = 0;

    // A steady download: 2,000 files of about 20 KB, a frame every 16 ms,
    // about 40 KB a frame; the bar moves a step or two per poll.
    double steady = BenchTime([&sink] {
        s_benchProgress                = {};
        s_benchProgress.totalFileCount = 2000;
        s_benchNow                     = 0;
        DnTrackBegin(false, false);
        for (unsigned poll = 0; poll < POLLS; ++poll) {
            s_benchNow += 16;
            FcProgress & p = s_benchProgress;
            p.totalBytes += 40000;
            p.fileSize  = 20000;
            p.fileBytes = 10000;
            if (p.downloadIndex < p.totalFileCount - 1 && poll % 2 == 0) {
                p.downloadIndex += 1;
                p.bloatIndex = p.downloadIndex;
            }
            u32 signature, bar, phase, bytes, rate, files;
            DnTrackPoll(FILECLI_STATE_CONNECTED, p, &signature, nullptr, &bar, &phase, &bytes, &rate, &files);
            sink += signature + bar;
        }
    }, 3);
    Report("poll, steady download", steady, POLLS);

    // The worst case: everything received at once, the bar walking all its
    // steps in one poll.
    double worst = BenchTime([&sink] {
        for (unsigned poll = 0; poll < WORST_POLLS; ++poll) {
            s_benchProgress                = {};
            s_benchProgress.totalFileCount = 2;
            s_benchNow                     = 0;
            DnTrackBegin(false, false);
            FcProgress p     = s_benchProgress;
            p.downloadIndex  = 2;
            p.bloatIndex     = 1;
            p.totalBytes     = 50000000;
            s_benchNow       = 1000;
            u32 signature, bar, phase, bytes, rate, files;
            DnTrackPoll(FILECLI_STATE_CONNECTED, p, &signature, nullptr, &bar, &phase, &bytes, &rate, &files);
            sink += signature + bar;
        }
    }, 3);
    Report("poll, bar from 0 to 4,095 at once", worst, WORST_POLLS);

    BenchKeep(sink);
    DnSetTestExtern(nullptr);
    return 0;
}
