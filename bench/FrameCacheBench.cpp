// FrameCacheBench: drawing a static 2,000-frame interface through the render cache, against building its draw
// order and commands afresh for every picture before drawing them the same way. The goal is judged with a back-end
// that walks every record as a device's does; the recording back-end, which also copies each command block onto
// the heap for every picture, is measured beside it.
#include "Bench.h"
#include "BenchFrame.h"

#include "../tests/Engine/Gr/GrTestBackend.h"

#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Time.h"
#include "Engine/Event/Event.h"
#include "Engine/Frame/FrameForTest.h"
#include "Engine/Frame/FrameInt.h"
#include "Engine/Gr/GrForTest.h"

#include <vector>

static const unsigned kTop      = 40;
static const unsigned kChildren = 49;   // per top frame
static const unsigned kFrames   = kTop + kTop * kChildren;     // 2,000
static const unsigned kPictures = 50;

static GrTestBackend::Backend * s_backend;

// One picture: the commands run and the device's frame ends, the recording kept only for the picture.
static void Picture (bool rebuild) {
    if (rebuild)
        FrameCacheReset();
    FrameCacheRender(0.016f);
    GrDeviceEndFrame(nullptr);
    s_backend->calls.clear();
}

int main () {
    GrTestBackend::Backend backend;
    s_backend = &backend;
    if (!BenchFrameStart("FrameCacheBench", false))
        return 1;
    FrameComputeMetrics(1024, 768, 1.0f);
    // Panels with rows of controls, each drawing its background in layer 0.
    std::vector<FrameId> ids;
    for (unsigned t = 0; t < kTop; ++t) {
        FrameId top = FrameCreate(0, 0, 0, FrameDefProc, nullptr, nullptr);
        FrameSetRect(top, Vec2 { (float)(t % 8) * 128, (float)(t / 8) * 150 }, Vec2 { 120, 140 });
        ids.push_back(top);
        for (unsigned c = 0; c < kChildren; ++c) {
            FrameId child = FrameCreate(top, 0, 0, FrameDefProc, nullptr, nullptr);
            FrameSetRect(child, Vec2 { (float)(c % 7) * 17, (float)(c / 7) * 20 }, Vec2 { 16, 18 });
            ids.push_back(child);
        }
    }
    FrameLayoutProcess();
    FrameContentUpdate(0.016f);
    Picture(true);

    u32 commandCount = 0, modelCount = 0;
    FrameCacheGetCommandsForTest(&commandCount);
    FrameCacheGetModelsForTest(&modelCount);

    auto cached = [] {
        return BenchTime([] {
            for (unsigned i = 0; i < kPictures; ++i)
                Picture(false);
        });
    };
    auto rebuilt = [] {
        return BenchTime([] {
            for (unsigned i = 0; i < kPictures; ++i)
                Picture(true);
        });
    };
    // Per frame drawn.
    double recordedCached  = cached();
    double recordedRebuilt = rebuilt();
    GrSetDispatchForTest(BenchFrameAcceptEntry);
    double walkedCached  = cached();
    double walkedRebuilt = rebuilt();
    GrSetDispatchForTest(GrTestBackend::Backend::Entry);
    BenchReport("FrameCacheRender, 2,000 static frames", walkedCached, "order and commands rebuilt", walkedRebuilt,
                (uint64_t)kPictures * kFrames);
    BenchReport("the same, recording back-end", recordedCached, "order and commands rebuilt", recordedRebuilt,
                (uint64_t)kPictures * kFrames);
    printf("goal: at least 10x faster: %.1fx, %s (recording back-end: %.1fx)\n", walkedRebuilt / walkedCached,
           walkedRebuilt >= 10.0 * walkedCached ? "met" : "missed", recordedRebuilt / recordedCached);
    printf("checks: %u frames, %u commands, %u models drawn\n", (unsigned)ids.size(), commandCount, modelCount);

    BenchFrameStop();
    return 0;
}
