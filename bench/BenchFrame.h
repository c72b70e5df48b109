// BenchFrame: the frame system started on the main context for a benchmark, on a device whose commands all succeed.
#pragma once

#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Time.h"
#include "Engine/Event/Event.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Gr/GrDdi.h"
#include "Engine/Gr/GrDev.h"
#include "Engine/Gr/GrForTest.h"

#include <random>
#include <stdio.h>
#include <string>
#include <vector>
#include <wchar.h>

inline HGrDevice & BenchFrameDevice () {
    static HGrDevice s_device;
    return s_device;
}

inline void (*& BenchFrameStarted ())() {
    static void (*s_started)();
    return s_started;
}

inline DdiResult BenchFrameAcceptRun (void *, const DdiCommand *) {
    return DDI_OK;
}
inline DdiResult BenchFrameAcceptEntry (u32, u32 bytes, const void * records) {
    return GrDdiWalk(bytes, records, BenchFrameAcceptRun, nullptr);
}

inline void BenchFrameOnStart (const EventInfo *, const void *) {
    HGrDevice & device = BenchFrameDevice();
    device             = GrDeviceCreate(GR_INTERFACE_NULL, 0, nullptr);
    if (!device)
        return;
    FrameInitialize(device);
    if (BenchFrameStarted())
        BenchFrameStarted()();
}

// Starts the unpaced main context and runs its start event, which makes the device and starts the frame
// system, then calls started there. acceptCommands: the device's commands go nowhere (else the caller has put
// a back-end in place). False, after a line naming the benchmark, without a device.
inline bool BenchFrameStart (const char * name, bool acceptCommands, void (*started)() = nullptr) {
    if (acceptCommands)
        GrSetDispatchForTest(BenchFrameAcceptEntry);
    BenchFrameStarted() = started;
    EventSetFrameRate(0);
    EventStartMain(BenchFrameOnStart, 0, nullptr);
    EventSchedulerIdleProc(TimeGetSystemMs() + 1, 1);
    if (!BenchFrameDevice()) {
        printf("%s: no device\n", name);
        return false;
    }
    return true;
}

inline void BenchFrameStop () {
    FrameShutdown();
    EventQuit();
    EventSchedulerIdleProc(TimeGetSystemMs() + 1000, 1);
    HandleClose(BenchFrameDevice());
    GrSetDispatchForTest(nullptr);
}

// Texts like "qk 417 r" for the sort benchmarks: letters and numbers, many
// sharing a prefix, in a shuffled order fixed by the seed.
inline std::vector<std::wstring> BenchSortTexts (unsigned count, unsigned seed) {
    std::mt19937              random(seed);
    std::vector<std::wstring> texts;
    for (unsigned i = 0; i < count; ++i) {
        wchar_t text[32];
        swprintf(text, 32, L"%c%c %u %c", L'a' + (wchar_t)(random() % 6), L'a' + (wchar_t)(random() % 26),
                 (unsigned)(random() % 1000), L'a' + (wchar_t)(random() % 26));
        texts.push_back(text);
    }
    return texts;
}
