// GrPerf: the graphics core's work counters with their one-second history, performance graphs, slow-conversion notices.
#include "Engine/Gr/GrPerf.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/List.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"
#include "Base/Rtl/Time.h"
#include "Engine/Gr/GrDdi.h"
#include "Engine/Gr/GrForTest.h"
#include "Engine/Gr/GrDev.h"
#include "Engine/Gr/GrId.h"
#include "Engine/Gr/Img/ImgFmt.h"

#include <stddef.h>

#define GR_PERF_GRAPH_KEY     HANDLE_KEY('g', 'r', 'p', 'g')
#define GR_PERF_HISTORY_MS    1000

//============================================================================
// Counters and their snapshots
//============================================================================
namespace {

struct PerfSnapshot {
    u32   counter[GR_COUNTERS];
    u32   time;
    TLink m_link;
};

typedef TListDecl<PerfSnapshot, offsetof(PerfSnapshot, m_link)> PerfSnapshotList;

// The history outlives every caller, static destructors included, so it is
// built on first use and never torn down: snapshots are never freed while
// the process runs.
struct PerfState {
    u32              counter[GR_COUNTERS];
    PerfSnapshotList m_frameList;   // oldest first; never empty
    PerfSnapshotList m_spareList;

    PerfState () {
        MemZero(counter, sizeof(counter));
        PerfSnapshot * start = NewSnapshot();
        MemZero(start->counter, sizeof(start->counter));
        start->time = Now();
        m_frameList.LinkTail(start);
    }

    PerfSnapshot * NewSnapshot () {
        PerfSnapshot * snapshot = m_spareList.Head();
        if (snapshot) {
            m_spareList.Unlink(snapshot);
            return snapshot;
        }
        return new PerfSnapshot;
    }

    static u32 Now ();
};

} // namespace

static u32 (*s_clockForTest)();
static void (*s_slowConversionHookForTest)(const char * file, int line, const wchar_t * text);

u32 PerfState::Now () {
    return s_clockForTest ? s_clockForTest() : TimeGetMs();
}

static PerfState & State () {
    static PerfState * s_state = new PerfState;
    return *s_state;
}

void GrPerfAddCount (u32 counter, u32 amount) {
    ASSERT((counter == GR_COUNTER_DRAW_CALLS) || (counter == GR_COUNTER_MATERIALS)
           || (counter == GR_COUNTER_MATERIAL_PASSES) || (counter == GR_COUNTER_VERTICES_HARDWARE_TRANSFORM)
           || (counter == GR_COUNTER_VERTICES_SOFTWARE_TRANSFORM) || (counter == GR_COUNTER_VIDMEM_RESOURCES)
           || (counter == GR_COUNTER_VIDMEM_TOTAL));
    State().counter[counter] += amount;
}

void GrPerfCount (u32 counter, u32 amount) {
    ASSERT(counter < GR_COUNTERS);
    State().counter[counter] += amount;
}

void GrPerfCountEach (u32 count, const u32 counters[], const u32 amounts[]) {
    PerfState & state = State();
    for (u32 i = 0; i < count; ++i) {
        ASSERT(counters[i] < GR_COUNTERS);
        state.counter[counters[i]] += amounts[i];
    }
}

u32 GrPerfGetCounter (u32 counter, u32 period) {
    ASSERT(counter < GR_COUNTERS);
    ASSERT(period < GR_PERIODS);
    PerfState &          state = State();
    const PerfSnapshot * head  = state.m_frameList.Head();
    const PerfSnapshot * tail  = state.m_frameList.Tail();
    switch (period) {
        case GR_PERIOD_AVERAGE: {
            // Before the first frame has ended head and tail are one
            // snapshot: no frame to average over, so nothing to report.
            u32 frames = tail->counter[GR_COUNTER_FRAMES] - head->counter[GR_COUNTER_FRAMES];
            if (!frames)
                return 0;
            return (tail->counter[counter] - head->counter[counter] + frames / 2) / frames;
        }
        case GR_PERIOD_CURRENT:
            return state.counter[counter] - tail->counter[counter];
        case GR_PERIOD_LAST: {
            const PerfSnapshot * prev = state.m_frameList.Prev(tail);
            return prev ? tail->counter[counter] - prev->counter[counter] : 0;
        }
        case GR_PERIOD_SECOND:
            return tail->counter[counter] - head->counter[counter];
        case GR_PERIOD_TOTAL:
            return tail->counter[counter];
        DEFAULT_FATAL(period);
    }
}

void GrPerfEndFrame () {
    PerfState & state = State();
    ++state.counter[GR_COUNTER_FRAMES];

    ASSERT(state.counter[GR_COUNTER_FRAMES] == state.m_frameList.Tail()->counter[GR_COUNTER_FRAMES] + 1);
    PerfSnapshot * snapshot = state.NewSnapshot();
    MemCopy(snapshot->counter, state.counter, sizeof(snapshot->counter));
    u32 now        = PerfState::Now();
    snapshot->time = now;
    state.m_frameList.LinkTail(snapshot);

    // Keep the newest snapshot older than the window as the baseline.
    for (;;) {
        PerfSnapshot * head = state.m_frameList.Head();
        PerfSnapshot * next = state.m_frameList.Next(head);
        ASSERT(next);
        if (now - next->time < GR_PERF_HISTORY_MS)
            break;
        state.m_frameList.Unlink(head);
        state.m_spareList.LinkTail(head);
    }
}

//============================================================================
// Slow conversions
//============================================================================
void GrPerfWarnSlowConversion (const char * file, int line, const wchar_t * function, u32 destFormat,
                               u32 sourceFormat, u32 bltFlags) {
    wchar_t text[256];
    StrPrintf(text, sizeof(text) / sizeof(text[0]), L"%s: No direct blitter for conversion from %s to %s%s%s%s",
              function, ImgFmtGetName(sourceFormat), ImgFmtGetName(destFormat),
              (bltFlags & 1) ? L" (blending)" : L"", (bltFlags & 4) ? L" (preserve rgb)" : L"",
              (bltFlags & 2) ? L" (preserve alpha)" : L"");
    if (s_slowConversionHookForTest)
        s_slowConversionHookForTest(file, line, text);
    DebugNoop(file, line, "%S", text);
}

//============================================================================
// Graphs
//============================================================================
class CGrPerfGraph : public CGrIdObject {
public:
    CGrPerfGraph () : CGrIdObject(DDI_ID_PERF_GRAPH) {}
    ~CGrPerfGraph () override;

    wchar_t *   m_title         = nullptr;
    u32         m_seriesCount   = 0;
    wchar_t **  m_seriesNames   = nullptr;
    u32 *       m_seriesColors  = nullptr;
    GrPerfRange m_range         = {};
    u32         m_toggleCount   = 0;
    wchar_t **  m_toggleNames   = nullptr;
    u32         m_toggles       = 0xFFFFFFFF;
    float *     m_sample        = nullptr;
};

static wchar_t ** DupStrings (u32 count, const wchar_t * const * strings) {
    if (!count)
        return nullptr;
    wchar_t ** copy = (wchar_t **)MEM_ALLOC(count * sizeof(wchar_t *));
    for (u32 i = 0; i < count; ++i)
        copy[i] = StrDup(strings[i]);
    return copy;
}

static void FreeStrings (u32 count, wchar_t ** strings) {
    if (!strings)
        return;
    for (u32 i = 0; i < count; ++i)
        MemFree(strings[i]);
    MemFree(strings);
}

CGrPerfGraph::~CGrPerfGraph () {
    MemFree(m_title);
    FreeStrings(m_seriesCount, m_seriesNames);
    MemFree(m_seriesColors);
    FreeStrings(m_toggleCount, m_toggleNames);
    MemFree(m_sample);
}

CGrPerfGraph * GrPerfGraphCreateObj (const wchar_t * title, u32 seriesCount, const wchar_t * const * seriesNames,
                                     const u32 * seriesColors, const GrPerfRange * range, u32 toggleCount,
                                     const wchar_t * const * toggleNames) {
    ASSERT(title);
    ASSERT(seriesCount);
    ASSERT_TEXT(seriesNames, "seriesName");
    ASSERT_TEXT(seriesColors, "seriesColor");
    ASSERT(toggleCount <= 32);
    ASSERT(toggleNames || !toggleCount);

    CGrPerfGraph * graph  = new CGrPerfGraph;
    graph->m_title        = StrDup(title);
    graph->m_seriesCount  = seriesCount;
    graph->m_seriesNames  = DupStrings(seriesCount, seriesNames);
    graph->m_seriesColors = (u32 *)MemAllocCopy(seriesColors, seriesCount * sizeof(u32), 0, __FILE__, __LINE__);
    graph->m_range        = range ? *range : GrPerfRange{ 0.0f, 0.0f };
    graph->m_toggleCount  = toggleCount;
    graph->m_toggleNames  = DupStrings(toggleCount, toggleNames);
    graph->m_sample       = (float *)MEM_ALLOCZ(seriesCount * sizeof(float));
    // The creator's reference, as a handle would hold it.
    ++graph->m_refCount;
    return graph;
}

void GrPerfGraphReleaseObj (CGrPerfGraph * graph) {
    if (!graph)
        return;
    i32 prevCount = graph->m_refCount--;
    ASSERT_TEXT(prevCount > 0, "prevCount");
    if (prevCount == 1)
        delete graph;
}

void GrPerfGraphAddSampleObj (CGrPerfGraph * graph, const float * values) {
    ASSERT_TEXT(graph, "ptr");
    MemCopy(graph->m_sample, values, graph->m_seriesCount * sizeof(float));

    u32 deviceIndex = GrDeviceGetIndex();
    if (deviceIndex == DDI_INVALID_ID)
        return;
    // The record points at the graph's own array: the back-end draws the
    // values the graph holds when the queue is sent, not those of this call.
    DdiCmdPerfGraphData * cmd = (DdiCmdPerfGraphData *)GrDdiQueueAppend(deviceIndex, GR_QUEUE_DRAW,
                                                                        sizeof(DdiCmdPerfGraphData));
    cmd->hdr.type = DDI_CMD_PERF_GRAPH_DATA;
    cmd->graphId  = graph->m_id;
    cmd->pad      = 0;
    cmd->sample   = graph->m_sample;
}

HGrPerfGraph GrPerfGraphCreate (const wchar_t * title, u32 seriesCount, const wchar_t * const * seriesNames,
                                const u32 * seriesColors, const GrPerfRange * range, u32 toggleCount,
                                const wchar_t * const * toggleNames) {
    CGrPerfGraph * graph = GrPerfGraphCreateObj(title, seriesCount, seriesNames, seriesColors, range, toggleCount,
                                                toggleNames);
    HGrPerfGraph handle = HandleCreate(graph, "HGrPerfGraph", GR_PERF_GRAPH_KEY, nullptr, nullptr);
    // From now on the handle alone keeps the graph.
    GrPerfGraphReleaseObj(graph);
    return handle;
}

void GrPerfGraphAddSample (HGrPerfGraph handle, const float * values) {
    CGrPerfGraph * graph = (CGrPerfGraph *)GrIdFromHandle(handle, GR_PERF_GRAPH_KEY, DDI_ID_PERF_GRAPH);
    ASSERT_TEXT(graph, "ptr");
    GrPerfGraphAddSampleObj(graph, values);
}

static CGrPerfGraph * LiveGraph (u32 graphId) {
    IdMgr * mgr = GrIdGetMgr(DDI_ID_PERF_GRAPH);
    if (!IdMgrIsValid(mgr, graphId))
        return nullptr;
    return (CGrPerfGraph *)IdMgrGet(mgr, graphId);
}

void GrDdiGetPerfGraph (u32 graphId, const wchar_t ** title, u32 * seriesCount, const wchar_t * const ** seriesNames,
                        const u32 ** seriesColors, GrPerfRange * range, u32 * toggleCount,
                        const wchar_t * const ** toggleNames, u32 * toggles) {
    CGrPerfGraph * graph = LiveGraph(graphId);
    if (!graph) {
        *seriesCount = 0;
        return;
    }
    *title        = graph->m_title;
    *seriesCount  = graph->m_seriesCount;
    *seriesNames  = graph->m_seriesNames;
    *seriesColors = graph->m_seriesColors;
    *range        = graph->m_range;
    *toggleCount  = graph->m_toggleCount;
    *toggleNames  = graph->m_toggleNames;
    *toggles      = graph->m_toggles;
}

void GrDdiSetPerfGraphToggles (u32 graphId, u32 toggles) {
    if (CGrPerfGraph * graph = LiveGraph(graphId))
        graph->m_toggles = toggles;
}

//============================================================================
// Test seams
//============================================================================
void GrPerfSetClockForTest (u32 (*clock)()) {
    s_clockForTest = clock;
}

void GrPerfSetSlowConversionHookForTest (void (*hook)(const char * file, int line, const wchar_t * text)) {
    s_slowConversionHookForTest = hook;
}
