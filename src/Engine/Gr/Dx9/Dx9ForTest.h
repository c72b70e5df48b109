// Dx9ForTest: the Dx9 module's test-only interface; only tests, benchmarks, fuzz seams and the module's own definitions include it.
#pragma once

#include "Engine/Gr/Dx9/Dx9Bind.h"
#include "Engine/Gr/Dx9/Dx9Ddi.h"
#include "Engine/Gr/Dx9/Dx9Dev.h"
#include "Engine/Gr/Dx9/Dx9Enum.h"
#include "Engine/Gr/Dx9/Dx9PerfHud.h"
#include "Engine/Gr/Dx9/Dx9Shader.h"

//============================================================================
// Dx9Bind.h
//============================================================================
// Called with each Direct3D object the binding makes; the binding keeps what it returns (a wrapper that
// took over the object's reference, or the object itself). Null: the object as made.
typedef IDirect3D9 * (*Dx9BindWrapProc)(IDirect3D9 * d3d);
void     Dx9BindSetWrapForTest (Dx9BindWrapProc wrap);
// The same for each DXGI factory the binding makes.
struct IDXGIFactory;
typedef IDXGIFactory * (*Dx9BindWrapDxgiProc)(IDXGIFactory * factory);
void     Dx9BindSetDxgiWrapForTest (Dx9BindWrapDxgiProc wrap);
// Bindings made from now on find no dxgi.dll (true), or look for it again (false).
void     Dx9BindSetNoDxgiForTest (bool missing);
// References the devices hold on the binding, and whether it is bound.
unsigned Dx9BindGetRefCountForTest ();
bool     Dx9BindIsBoundForTest ();

//============================================================================
// Dx9Ddi.h
//============================================================================
// Slots of the context table (trailing empty slots are dropped when a device goes).
unsigned       Dx9DdiGetSlotCountForTest ();
// Whether the slot holds a context.
bool           Dx9DdiHasContextForTest (u32 deviceIndex);
// The device window of a context; null without context or window.
OsWindowHandle Dx9DdiGetWindowForTest (u32 deviceIndex);
// The context of a device index, or null.
DxContext *    Dx9DdiGetContextForTest (u32 deviceIndex);
// Records of the type answer the result without running (a type above 34 ends it).
void           Dx9DdiSetResultForTest (u32 type, DdiResult result);

//============================================================================
// Dx9Dev.h
//============================================================================
// Present pacing's clock (100-ns units) and sleep; null: the monotonic precise clock and the system's sleep.
void Dx9DevSetClockForTest(u64 (*clock)());
void Dx9DevSetSleepForTest (void (*sleep)(u32 ms));

//============================================================================
// Dx9Enum.h
//============================================================================
// The video memory figure finds no ddraw.dll while set.
void     Dx9EnumSetNoDirectDrawForTest (bool missing);

//============================================================================
// Dx9PerfHud.h
//============================================================================
// TEST SEAM ONLY: the shown graph id (0: none), whether a graph id has its overlay record, the chart rectangle
// {left, top, right, bottom} with the strips' length (0 before the first layout), a strip's y at a column, and
// the scale's text at (step + 1) tenths of the range.
u32             Dx9PerfHudGetCurrentForTest (const CDx9PerfHud * hud);
bool            Dx9PerfHudHasGraphForTest (const CDx9PerfHud * hud, u32 graphId);
bool            Dx9PerfHudGetChartForTest (const CDx9PerfHud * hud, u32 graphId, float * rect, u32 * columns);
float           Dx9PerfHudGetStripYForTest (const CDx9PerfHud * hud, u32 graphId, u32 series, u32 column);
const wchar_t * Dx9PerfHudGetScaleTextForTest (const CDx9PerfHud * hud, u32 graphId, u32 step);

//============================================================================
// Dx9ShaderBinary.h
//============================================================================
// The constant map that SetPass hands out for a precompiled pass: word 0 the number of pairs, then the pairs
// {constant id, register | register count << 16} sorted by id.

//============================================================================
// TEST SEAMS ONLY
//============================================================================
// A pass's sampler-block array: [0] the stage count, [1 + s] where stage s's block starts in the array.
const u32 * Dx9ShaderBinaryGetSamplerBlocksForTest (CDx9Shader * shader, u32 pass);
// The chosen technique's index, 0xFFFFFFFF for none.
u32         Dx9ShaderBinaryGetTechniqueForTest (CDx9Shader * shader);

//============================================================================
// Dx9ShaderStage.h
//============================================================================
// The words of a stage-based shader's compiled pass and their count; null for a pass it does not have.
const u32 * Dx9ShaderStageGetRecordForTest (CDx9Shader * shader, u32 pass, u32 * wordCount);

//============================================================================
// Dx9ShaderProgram.cpp
//============================================================================
// A program pass's texture-transform words (0x100 marks the stage that takes the bump matrix) and their
// count; null for a pass it does not have.
const u32 * Dx9ShaderProgramGetTransformsForTest (CDx9Shader * shader, u32 pass, u32 * count);
// The stages whose coordinates the pass divides by their w.
u32         Dx9ShaderProgramGetProjectedForTest (CDx9Shader * shader, u32 pass);
