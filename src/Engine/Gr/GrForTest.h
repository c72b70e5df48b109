// GrForTest: the Gr module's test-only interface; only tests, benchmarks, fuzz seams and the module's own definitions include it.
#pragma once

#include "Engine/Gr/GrDdi.h"
#include "Engine/Gr/GrDevInt.h"
#include "Engine/Gr/GrFont.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Gr/GrLight.h"
#include "Engine/Gr/GrPerf.h"
#include "Engine/Gr/GrRender.h"

//============================================================================
// GrDdi.h
//============================================================================
// TEST SEAM ONLY: every call of GrDispatch goes to this entry instead (null: the real back-ends).
void GrSetDispatchForTest (GrDdiEntryProc entry);

//============================================================================
// GrDevInt.h
//============================================================================
// TEST SEAM ONLY: the real-time clock of the frame-time graph (null: the
// real one), and a fresh start of the process-wide state (the chosen
// interface and the frame-time filter).
void GrDeviceSetClockForTest (u64 (*clock)());
void GrDeviceResetForTest ();
// The last sample given to the frame-time graph: {frame ms, smoothed ms}.
void GrDeviceGetFrameSampleForTest (float * sample);

//============================================================================
// GrFont.h
//============================================================================
// TEST SEAM ONLY: the glyph pages of the shared page cache.
class CIGrTextureSheet;
u32                GrFontPageCountForTest ();
CIGrTextureSheet * GrFontPageForTest (u32 index);
// TEST SEAM ONLY: the millisecond clock the frame step reads (null: the real one).
void    GrFontSetClockForTest (u32 (* clock)());

//============================================================================
// GrFvf.h
//============================================================================
// TEST SEAM ONLY: the field-by-field path alone, from vertex 0, as ConvertFvf
// would take it for the key (transform: the effective one).
void GrFvfConvertGenericForTest (void * dest, GrFvf destFvf, const void * source, GrFvf sourceFvf, u32 count,
                                 const GrMatrix * matrices, u32 matrixCount, bool transform);

//============================================================================
// GrLight.h
//============================================================================
// Tests: a collector that decides instead (null restores the built-in one).
typedef bool (*GrLightCollectProc)(const GrBound * bound, GrLightBatch * batch);
void GrLightSetCollectorForTest (GrLightCollectProc proc);
// TEST SEAM ONLY: what a light holds: colours blue, green, red already
// scaled by their intensities, its vector, its range and its zone.
struct GrLightStateForTest {
    float          color[3];
    float          color2[3];
    float          vector[3];
    float          nearDist;
    float          farDist;
    CGrLightZone * zone;
};
void GrLightGetStateForTest (HGrLight light, GrLightStateForTest * state);

//============================================================================
// GrPerf.h
//============================================================================
// TEST SEAM ONLY: the millisecond clock of the snapshots (null: the real one).
void GrPerfSetClockForTest (u32 (*clock)());
// TEST SEAM ONLY: receives every slow-conversion notice as formatted text (null: none).
void GrPerfSetSlowConversionHookForTest (void (*hook)(const char * file, int line, const wchar_t * text));

//============================================================================
// GrRender.h
//============================================================================
// TEST SEAM ONLY: as GrDeviceRenderModels of no models, but with the given
// submodels filed by their sort order as if models had queued them.
void GrDeviceRenderSubmodelsForTest (HGrDevice device, u32 count, GrSubmodel * const submodels[], u32 flags);
