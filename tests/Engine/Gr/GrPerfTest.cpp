// GrPerfTest: the work counters over their periods under a test clock, slow-conversion notices, performance graphs.
#include "Engine/Gr/GrDdi.h"
#include "Engine/Gr/GrDev.h"
#include "Engine/Gr/GrDevInt.h"
#include "Engine/Gr/GrId.h"
#include "Engine/Gr/GrPerf.h"
#include "Engine/Gr/GrForTest.h"

#include "Base/Rtl/Handle.h"
#include "GrTestBackend.h"
#include "TestUtil.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <string>
#include <vector>

namespace GrPerfTest {

static u32 s_now;
static u32 Clock () {
    return s_now;
}

// The counters live for the process and other tests end frames too, so
// every test starts from a history of its own: two frames far apart on the
// test clock leave only the second snapshot and its predecessor.
class GrPerfTestClock : public ::testing::Test {
protected:
    void SetUp () override {
        GrPerfSetClockForTest(Clock);
        s_now += 100000;
        GrPerfEndFrame();
        s_now += 100000;
        GrPerfEndFrame();
    }
    void TearDown () override { GrPerfSetClockForTest(nullptr); }

    // Ends one frame after adding draws to the draw-call counter.
    static void Frame (u32 ms, u32 draws) {
        GrPerfAddCount(GR_COUNTER_DRAW_CALLS, draws);
        s_now += ms;
        GrPerfEndFrame();
    }
};

// Before any frame has ended there is one snapshot of zeros: nothing to
// average, no last frame, no total. Only a fresh process shows it.
static int StartUpQueries () {
    for (u32 counter : { (u32)GR_COUNTER_FRAMES, (u32)GR_COUNTER_DRAW_CALLS }) {
        for (u32 period : { (u32)GR_PERIOD_AVERAGE, (u32)GR_PERIOD_LAST, (u32)GR_PERIOD_SECOND, (u32)GR_PERIOD_TOTAL })
            if (GrPerfGetCounter(counter, period))
                return 1;
    }
    return 0;
}

TEST(GrPerfStartUp, EveryPeriodAnswersZeroBeforeTheFirstFrame) {
    EXPECT_EXIT(_exit(StartUpQueries()), ::testing::ExitedWithCode(0), "");
}

// Frames of a fixed length: the one-second window keeps every snapshot of
// the last second plus the newest older one, so it spans ceil(1000 / ms)
// frames (all of them while fewer have ended).
struct GrPerfWindowCase {
    u32 frameMs;
    u32 frames;
};

TEST_F(GrPerfTestClock, WindowSpansOneSecondOfFrames) {
    const GrPerfWindowCase cases[] = {
        { 16, 200 }, { 10, 300 }, { 250, 20 }, { 1500, 5 }, { 16, 40 }, { 1000, 3 },
    };
    for (const GrPerfWindowCase & c : cases) {
        SCOPED_TRACE(testing::Message() << c.frameMs << " ms x " << c.frames);
        // Leave the previous case's frames behind.
        s_now += 100000;
        GrPerfEndFrame();

        // The frame that left the previous case behind drew nothing.
        std::vector<u32> draws(1, 0);
        for (u32 i = 0; i < c.frames; ++i) {
            draws.push_back((i * 7) % 5);
            Frame(c.frameMs, draws.back());
        }
        u32 window = (1000 + c.frameMs - 1) / c.frameMs;
        if (window > draws.size())
            window = (u32)draws.size();
        u32 sum = 0;
        for (u32 i = (u32)draws.size() - window; i < draws.size(); ++i)
            sum += draws[i];

        EXPECT_EQ(window, GrPerfGetCounter(GR_COUNTER_FRAMES, GR_PERIOD_SECOND));
        EXPECT_EQ(1u, GrPerfGetCounter(GR_COUNTER_FRAMES, GR_PERIOD_AVERAGE));
        EXPECT_EQ(sum, GrPerfGetCounter(GR_COUNTER_DRAW_CALLS, GR_PERIOD_SECOND));
        EXPECT_EQ((sum + window / 2) / window, GrPerfGetCounter(GR_COUNTER_DRAW_CALLS, GR_PERIOD_AVERAGE));
        EXPECT_EQ(draws.back(), GrPerfGetCounter(GR_COUNTER_DRAW_CALLS, GR_PERIOD_LAST));
    }
}

TEST_F(GrPerfTestClock, SixteenMsFramesAverageOverSixtyThree) {
    // Frame i draws i, the last 40 more: the window's sum tells which
    // frames it holds, and its average (268.6) shows the rounding.
    for (u32 i = 0; i < 300; ++i)
        Frame(16, i == 299 ? 339 : i);
    // The head is the newest snapshot 1,000 ms or more before the last:
    // frame 236 ended 63 x 16 = 1,008 ms before frame 299, frame 237 992 ms.
    u32 sum = 40;
    for (u32 i = 237; i < 300; ++i)
        sum += i;
    EXPECT_EQ(63u, GrPerfGetCounter(GR_COUNTER_FRAMES, GR_PERIOD_SECOND));
    EXPECT_EQ(sum, GrPerfGetCounter(GR_COUNTER_DRAW_CALLS, GR_PERIOD_SECOND));
    EXPECT_EQ(269u, GrPerfGetCounter(GR_COUNTER_DRAW_CALLS, GR_PERIOD_AVERAGE));
    EXPECT_EQ(339u, GrPerfGetCounter(GR_COUNTER_DRAW_CALLS, GR_PERIOD_LAST));
}

TEST_F(GrPerfTestClock, CurrentFrameAndTotalFollowTheLiveCounter) {
    u32 total = GrPerfGetCounter(GR_COUNTER_VIDMEM_TOTAL, GR_PERIOD_TOTAL);
    EXPECT_EQ(0u, GrPerfGetCounter(GR_COUNTER_VIDMEM_TOTAL, GR_PERIOD_CURRENT));

    GrPerfAddCount(GR_COUNTER_VIDMEM_TOTAL, 300);
    GrPerfAddCount(GR_COUNTER_VIDMEM_TOTAL, 45);
    EXPECT_EQ(345u, GrPerfGetCounter(GR_COUNTER_VIDMEM_TOTAL, GR_PERIOD_CURRENT));
    EXPECT_EQ(total, GrPerfGetCounter(GR_COUNTER_VIDMEM_TOTAL, GR_PERIOD_TOTAL)) << "not before the frame ends";
    EXPECT_EQ(0u, GrPerfGetCounter(GR_COUNTER_VIDMEM_TOTAL, GR_PERIOD_LAST));

    s_now += 16;
    GrPerfEndFrame();
    EXPECT_EQ(0u, GrPerfGetCounter(GR_COUNTER_VIDMEM_TOTAL, GR_PERIOD_CURRENT));
    EXPECT_EQ(345u, GrPerfGetCounter(GR_COUNTER_VIDMEM_TOTAL, GR_PERIOD_LAST));
    EXPECT_EQ(total + 345u, GrPerfGetCounter(GR_COUNTER_VIDMEM_TOTAL, GR_PERIOD_TOTAL));
}

TEST_F(GrPerfTestClock, CountersWrapAt32Bits) {
    GrPerfAddCount(GR_COUNTER_VERTICES_SOFTWARE_TRANSFORM, 0xFFFFFFF0u);
    Frame(16, 0);
    GrPerfAddCount(GR_COUNTER_VERTICES_SOFTWARE_TRANSFORM, 0x20u);
    Frame(16, 0);
    EXPECT_EQ(0x20u, GrPerfGetCounter(GR_COUNTER_VERTICES_SOFTWARE_TRANSFORM, GR_PERIOD_LAST));
    EXPECT_EQ(0x10u, GrPerfGetCounter(GR_COUNTER_VERTICES_SOFTWARE_TRANSFORM, GR_PERIOD_SECOND));
}

static const char kGrPerfAddCountText[] =
    "(counter == GR_COUNTER_DRAW_CALLS) || (counter == GR_COUNTER_MATERIALS) || "
    "(counter == GR_COUNTER_MATERIAL_PASSES) || (counter == GR_COUNTER_VERTICES_HARDWARE_TRANSFORM) || "
    "(counter == GR_COUNTER_VERTICES_SOFTWARE_TRANSFORM) || (counter == GR_COUNTER_VIDMEM_RESOURCES) || "
    "(counter == GR_COUNTER_VIDMEM_TOTAL)";

TEST(GrPerfCounters, OnlyTheBackEndsCountersTakeCounts) {
    const bool backEnd[GR_COUNTERS] = { false, false, true,  false, false, false, true, true,  false,
                                        false, false, false, false, false, true,  true, true, true };
    for (u32 counter = 0; counter < GR_COUNTERS; ++counter) {
        SCOPED_TRACE(counter);
        u32 before = GrPerfGetCounter(counter, GR_PERIOD_CURRENT);
        if (backEnd[counter]) {
            GrPerfAddCount(counter, 3);
            EXPECT_EQ(before + 3, GrPerfGetCounter(counter, GR_PERIOD_CURRENT));
        }
        else {
            EXPECT_ASSERTION(GrPerfAddCount(counter, 3), kGrPerfAddCountText);
            EXPECT_EQ(before, GrPerfGetCounter(counter, GR_PERIOD_CURRENT));
        }
    }
    EXPECT_ASSERTION(GrPerfAddCount(GR_COUNTERS, 1), kGrPerfAddCountText);
}

TEST(GrPerfCounters, QueryBoundsAreFatal) {
    EXPECT_ASSERTION(GrPerfGetCounter(GR_COUNTERS, GR_PERIOD_TOTAL), "counter < GR_COUNTERS");
    EXPECT_ASSERTION(GrPerfGetCounter(GR_COUNTER_FRAMES, GR_PERIODS), "period < GR_PERIODS");
}

//============================================================================
// Slow conversions
//============================================================================
static std::wstring s_slowText;
static std::string  s_slowFile;
static int          s_slowLine;

static void SlowHook (const char * file, int line, const wchar_t * text) {
    s_slowFile = file;
    s_slowLine = line;
    s_slowText = text;
}

struct GrPerfSlowCase {
    u32             dest, source, flags;
    const wchar_t * text;
};

TEST(GrPerfSlowConversion, NamesBothFormatsAndTheFlags) {
    const GrPerfSlowCase cases[] = {
        { 15, 0, 3, L"Upload: No direct blitter for conversion from ARGB 8888 to DXT1 (blending) (preserve alpha)" },
        { 0, 15, 0, L"Upload: No direct blitter for conversion from DXT1 to ARGB 8888" },
        { 11, 19, 4, L"Upload: No direct blitter for conversion from DXT5 to L 8 (preserve rgb)" },
        { 26, 13, 7,
          L"Upload: No direct blitter for conversion from P 8 to UV 88 (blending) (preserve rgb) (preserve alpha)" },
        { 2, 14, 2, L"Upload: No direct blitter for conversion from VU 88 to ARGB 4444 (preserve alpha)" },
    };
    GrPerfSetSlowConversionHookForTest(SlowHook);
    for (const GrPerfSlowCase & c : cases) {
        s_slowText.clear();
        GrPerfWarnSlowConversion("GrTex.cpp", 321, L"Upload", c.dest, c.source, c.flags);
        EXPECT_EQ(std::wstring(c.text), s_slowText);
        EXPECT_EQ("GrTex.cpp", s_slowFile);
        EXPECT_EQ(321, s_slowLine);
    }
    GrPerfSetSlowConversionHookForTest(nullptr);
}

//============================================================================
// Graphs
//============================================================================
struct GrPerfGraphDesc {
    const wchar_t *         title       = nullptr;
    u32                     seriesCount = 0;
    const wchar_t * const * seriesNames = nullptr;
    const u32 *             colors      = nullptr;
    GrPerfRange             range       = {};
    u32                     toggleCount = 0;
    const wchar_t * const * toggleNames = nullptr;
    u32                     toggles     = 0;
};

static GrPerfGraphDesc Describe (u32 graphId) {
    GrPerfGraphDesc desc;
    desc.seriesCount = 0xDEAD;
    GrDdiGetPerfGraph(graphId, &desc.title, &desc.seriesCount, &desc.seriesNames, &desc.colors, &desc.range,
                      &desc.toggleCount, &desc.toggleNames, &desc.toggles);
    return desc;
}

// A graph is an id object first: its id object lies at its start.
static u32 GraphId (HGrPerfGraph graph) {
    return ((CGrIdObject *)HandleGetObject(graph, HANDLE_KEY('g', 'r', 'p', 'g')))->m_id;
}

TEST(GrPerfGraph, CreationCopiesEverything) {
    wchar_t     title[]     = L"Frame";
    wchar_t     series0[]   = L"cpu";
    wchar_t     series1[]   = L"gpu";
    wchar_t     toggle0[]   = L"smooth";
    const wchar_t * names[] = { series0, series1 };
    const wchar_t * toggles[] = { toggle0 };
    u32         colors[]    = { 0xFFFF0000u, 0xFF00FF00u };
    GrPerfRange range       = { 0.0f, 33.5f };

    HGrPerfGraph graph = GrPerfGraphCreate(title, 2, names, colors, &range, 1, toggles);
    ASSERT_NE(nullptr, graph);
    // Nothing of the caller's may be kept.
    title[0] = series0[0] = series1[0] = toggle0[0] = L'X';
    colors[0] = colors[1] = 0;
    range     = { 5.0f, 6.0f };

    u32             id   = GraphId(graph);
    GrPerfGraphDesc desc = Describe(id);
    ASSERT_EQ(2u, desc.seriesCount);
    EXPECT_STREQ(L"Frame", desc.title);
    EXPECT_STREQ(L"cpu", desc.seriesNames[0]);
    EXPECT_STREQ(L"gpu", desc.seriesNames[1]);
    EXPECT_EQ(0xFFFF0000u, desc.colors[0]);
    EXPECT_EQ(0xFF00FF00u, desc.colors[1]);
    EXPECT_EQ(0.0f, desc.range.minValue);
    EXPECT_EQ(33.5f, desc.range.maxValue);
    ASSERT_EQ(1u, desc.toggleCount);
    EXPECT_STREQ(L"smooth", desc.toggleNames[0]);
    EXPECT_EQ(0xFFFFFFFFu, desc.toggles);

    GrDdiSetPerfGraphToggles(id, 0x5u);
    EXPECT_EQ(0x5u, Describe(id).toggles);

    HandleClose(graph);
    EXPECT_EQ(0u, Describe(id).seriesCount) << "a dead id is no graph";
    GrDdiSetPerfGraphToggles(id, 0x7u);   // ignored, not fatal
    EXPECT_EQ(0u, Describe(0).seriesCount);
}

TEST(GrPerfGraph, ToggleCountAndMissingPartsAreFatal) {
    const wchar_t * names[1] = { L"a" };
    std::vector<const wchar_t *> toggles(33, L"t");
    u32         colors[1] = { 0 };
    GrPerfRange range     = { 0.0f, 1.0f };

    EXPECT_ASSERTION(GrPerfGraphCreate(L"g", 1, names, colors, &range, 33, toggles.data()), "toggleCount <= 32");
    EXPECT_ASSERTION(GrPerfGraphCreate(nullptr, 1, names, colors, &range, 0, nullptr), "title");
    EXPECT_ASSERTION(GrPerfGraphCreate(L"g", 0, names, colors, &range, 0, nullptr), "seriesCount");
    EXPECT_ASSERTION(GrPerfGraphCreate(L"g", 1, nullptr, colors, &range, 0, nullptr), "seriesName");
    EXPECT_ASSERTION(GrPerfGraphCreate(L"g", 1, names, nullptr, &range, 0, nullptr), "seriesColor");
    EXPECT_ASSERTION(GrPerfGraphAddSample(nullptr, nullptr), "ptr");

    HGrPerfGraph graph = GrPerfGraphCreate(L"g", 1, names, colors, &range, 32, toggles.data());
    EXPECT_EQ(32u, Describe(GraphId(graph)).toggleCount);
    HandleClose(graph);
}

TEST(GrPerfGraph, SamplesAreKeptWithoutADevice) {
    const wchar_t * names[] = { L"a", L"b", L"c" };
    u32             colors[] = { 1, 2, 3 };
    GrPerfRange     range    = { 0.0f, 1.0f };
    CGrPerfGraph *  graph    = GrPerfGraphCreateObj(L"obj", 3, names, colors, &range, 0, nullptr);
    u32             id       = ((CGrIdObject *)graph)->m_id;
    EXPECT_EQ(3u, Describe(id).seriesCount);

    // Without a default device no queue takes the record; the values stay.
    const float values[] = { 1.5f, -2.0f, 8.25f };
    GrPerfGraphAddSampleObj(graph, values);
    GrPerfGraphReleaseObj(graph);
    EXPECT_EQ(0u, Describe(id).seriesCount);
}

// The device's queue takes a record that points at the graph's own
// values: two samples in one frame both show the second when sent.
TEST(GrPerfGraph, SamplesReachTheDefaultDevicesDrawQueue) {
    GrDeviceResetForTest();
    GrTestBackend::Backend backend;
    const wchar_t *        names[]  = { L"a", L"b" };
    u32                    colors[] = { 1, 2 };
    GrPerfRange            range    = { 0.0f, 1.0f };
    HGrPerfGraph           graph    = GrPerfGraphCreate(L"queued", 2, names, colors, &range, 0, nullptr);
    u32                    id       = GraphId(graph);

    // No device: nothing is queued, and nothing turns up later.
    const float early[] = { 9.0f, 9.0f };
    GrPerfGraphAddSample(graph, early);
    HGrDevice device = GrDeviceCreate(GR_INTERFACE_NULL, 0, nullptr);
    ASSERT_NE(nullptr, device);
    ASSERT_NE(DDI_INVALID_ID, GrDeviceGetIndex());
    backend.Clear();
    ASSERT_TRUE(GrDeviceFlush(device));
    for (const DdiCommand * command : backend.AllRecords())
        EXPECT_FALSE(command->type == DDI_CMD_PERF_GRAPH_DATA && GrTestBackend::Word(command, 8) == id);

    const float first[]  = { 1.0f, 2.0f };
    const float second[] = { 3.5f, -4.0f };
    GrPerfGraphAddSample(graph, first);
    GrPerfGraphAddSample(graph, second);
    backend.Clear();
    ASSERT_TRUE(GrDeviceFlush(device));
    std::vector<const DdiCommand *> samples;
    u32                             call = 0;
    for (const GrTestBackend::Call & c : backend.calls) {
        for (const DdiCommand * command : c.Records()) {
            if (command->type == DDI_CMD_PERF_GRAPH_DATA && GrTestBackend::Word(command, 8) == id) {
                samples.push_back(command);
                call = c.deviceIndex;
            }
        }
    }
    ASSERT_EQ(2u, samples.size());
    EXPECT_EQ(GrDeviceGetIndex(), call);
    for (const DdiCommand * command : samples) {
        EXPECT_EQ(24u, command->size);
        const float * values = (const float *)GrTestBackend::Pointer(command, 16);
        ASSERT_NE(nullptr, values);
        EXPECT_EQ(3.5f, values[0]);
        EXPECT_EQ(-4.0f, values[1]);
    }
    EXPECT_EQ(GrTestBackend::Pointer(samples[0], 16), GrTestBackend::Pointer(samples[1], 16));

    HandleClose(device);
    HandleClose(graph);
    GrDeviceResetForTest();
}

} // namespace GrPerfTest
