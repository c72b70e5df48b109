// FrameChildBench: children created under one parent that already has many, for lists of 2,500, 10,000 and 20,000
// children, against the same work at the smallest list: the time per child must stay flat as the list grows.
// Each run times the last 2,500 children of its list and destroys them untimed before the next run, so that every
// count takes its records from the same freed heap memory (a fresh page costs more than a whole creation under
// Wine, the same for any list); a list that costs the square of its length shows as a ratio growing with the count.
#include "Bench.h"
#include "BenchFrame.h"

#include "Engine/Frame/Frame.h"

#include <vector>

static const unsigned kCounts[] = { 2500, 10000, 20000 };
static const unsigned kTimed    = 2500;

// A class that answers no message, as most children of a list do.
static i32 Plain (const FrameMsgHdr *, void *, void *) {
    return 0;
}

// Seconds to create the last kTimed of count children of one parent. created: the children the depth order
// holds after a run.
static double CreateChildren (unsigned count, unsigned * created) {
    FrameId parent = FrameCreate(0, 0, 1, Plain, nullptr, nullptr);
    for (unsigned i = 0; i < count - kTimed; ++i)
        FrameCreate(parent, 0, (i32)i + 1, Plain, nullptr, nullptr);
    std::vector<FrameId> timed(kTimed);
    bool                 first = true;
    double               best  = BenchTimeAfter(
        [&] {
            if (!first) {
                for (unsigned i = kTimed; i--;)
                    FrameDestroy(timed[i]);
            }
            first = false;
        },
        [&] {
            for (unsigned i = 0; i < kTimed; ++i)
                timed[i] = FrameCreate(parent, 0, (i32)(count - kTimed + i) + 1, Plain, nullptr, nullptr);
        },
        5);
    *created = 0;
    for (FrameId child = FrameGetRelative(parent, FRAME_REL_FIRST_DEPTH, 0); child;
         child = FrameGetRelative(parent, FRAME_REL_NEXT_DEPTH, child))
        ++*created;
    FrameDestroy(parent);
    return best;
}

int main () {
    if (!BenchFrameStart("FrameChildBench", true))
        return 1;
    unsigned created[3];
    double   seconds[3];
    for (unsigned i = 0; i < 3; ++i)
        seconds[i] = CreateChildren(kCounts[i], &created[i]);
    bool flat = true;
    for (unsigned i = 0; i < 3; ++i) {
        char name[64], ref[64];
        snprintf(name, sizeof(name), "FrameCreate, children to %u", kCounts[i]);
        snprintf(ref, sizeof(ref), "the same to %u", kCounts[0]);
        BenchReport(name, seconds[i], ref, seconds[0], kTimed);
        if (seconds[i] > 2.0 * seconds[0])
            flat = false;
    }
    printf("goal: time per child within 2x of that in a list of %u: %s\n", kCounts[0], flat ? "met" : "missed");
    printf("checks: %u %u %u children in depth order\n", created[0], created[1], created[2]);
    BenchFrameStop();
    return 0;
}
