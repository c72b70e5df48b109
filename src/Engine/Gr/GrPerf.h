// GrPerf: the graphics core's work counters with their one-second history, performance graphs, slow-conversion notices.
#pragma once

#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Types.h"

typedef HandleRec * HGrPerfGraph;
class CGrPerfGraph;

enum {
    GR_COUNTER_MODEL_RENDERS                = 0,
    GR_COUNTER_MODEL_WORK                   = 1,
    GR_COUNTER_DRAW_CALLS                   = 2,
    GR_COUNTER_FONT_WORK                    = 3,
    GR_COUNTER_FRAMES                       = 4,
    GR_COUNTER_LIGHT_WORK                   = 5,
    GR_COUNTER_MATERIALS                    = 6,
    GR_COUNTER_MATERIAL_PASSES              = 7,
    GR_COUNTER_MODELS_RENDERED              = 8,
    GR_COUNTER_EFFECT_WORK                  = 9,
    GR_COUNTER_SUBMODELS_CONSIDERED         = 10,
    GR_COUNTER_SUBMODELS_QUEUED             = 11,
    GR_COUNTER_TRIANGLES_QUEUED             = 12,
    GR_COUNTER_VERTICES_QUEUED              = 13,
    GR_COUNTER_VERTICES_HARDWARE_TRANSFORM  = 14,
    GR_COUNTER_VERTICES_SOFTWARE_TRANSFORM  = 15,
    GR_COUNTER_VIDMEM_RESOURCES             = 16,
    GR_COUNTER_VIDMEM_TOTAL                 = 17,
    GR_COUNTERS                             = 18,
};

// Periods of a query: per-frame average over the last second, the current
// frame so far, the last ended frame, the sum over the last second, the total.
enum {
    GR_PERIOD_AVERAGE = 0,
    GR_PERIOD_CURRENT = 1,
    GR_PERIOD_LAST    = 2,
    GR_PERIOD_SECOND  = 3,
    GR_PERIOD_TOTAL   = 4,
    GR_PERIODS        = 5,
};

// Back-ends' counts (upcall 20); the other counters belong to the core.
void GrPerfAddCount (u32 counter, u32 amount);
u32  GrPerfGetCounter (u32 counter, u32 period);
// The core modules' own counts (any counter: models, fonts...).
void GrPerfCount (u32 counter, u32 amount);
// Several counts at once (counters[i] by amounts[i]), for a caller that makes
// them on every draw: one visit to the counters instead of one per count.
void GrPerfCountEach (u32 count, const u32 counters[], const u32 amounts[]);
// The frame tick, at every end of a device frame.
void GrPerfEndFrame ();
// An image conversion that had to go through ARGB 8888 in two passes.
void GrPerfWarnSlowConversion (const char * file, int line, const wchar_t * function, u32 destFormat,
                               u32 sourceFormat, u32 bltFlags);

struct GrPerfRange {
    float minValue, maxValue;
};

HGrPerfGraph   GrPerfGraphCreate (const wchar_t * title, u32 seriesCount, const wchar_t * const * seriesNames,
                                  const u32 * seriesColors, const GrPerfRange * range, u32 toggleCount,
                                  const wchar_t * const * toggleNames);
void           GrPerfGraphAddSample (HGrPerfGraph graph, const float * values);
// The same for a graph object without a handle; the creator holds one reference.
CGrPerfGraph * GrPerfGraphCreateObj (const wchar_t * title, u32 seriesCount, const wchar_t * const * seriesNames,
                                     const u32 * seriesColors, const GrPerfRange * range, u32 toggleCount,
                                     const wchar_t * const * toggleNames);
void           GrPerfGraphAddSampleObj (CGrPerfGraph * graph, const float * values);
void           GrPerfGraphReleaseObj (CGrPerfGraph * graph);

// Upcalls of the performance overlay: a series count of 0 for an id that is not a live graph.
void GrDdiGetPerfGraph (u32 graphId, const wchar_t ** title, u32 * seriesCount, const wchar_t * const ** seriesNames,
                        const u32 ** seriesColors, GrPerfRange * range, u32 * toggleCount,
                        const wchar_t * const ** toggleNames, u32 * toggles);
void GrDdiSetPerfGraphToggles (u32 graphId, u32 toggles);
