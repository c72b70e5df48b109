// GrRender: turns lists of models into sorted draw batches in a device's draw queue.
#pragma once

#include "Base/Rtl/Types.h"
#include "Engine/Gr/GrDev.h"
#include "Engine/Gr/GrModel.h"

struct GrSubmodel;

// Flags of GrDeviceRenderModels; the low eight bits go on to the queueing of
// each model.
enum : u32 {
    GR_RENDER_KEEP_DEPTHS      = 0x1,   // order shaders and texture sets by the previous call's depths
    GR_RENDER_ONLY_SORT_16     = 0x2,   // only sort order 16; without it sort order 16 is left out
    GR_RENDER_ONLY_NEAR_STATE  = 0x4,   // only sort orders 1 to 3
    GR_RENDER_SKIP_NEAR_STATE  = 0x8,   // no sort orders 1 to 3
};

// Queues the visible submodels of the models (device null: the default
// device) as draw batches: sort order 1 first, 16 last, each sort group in
// its own order. Opens the device's frame and sub-frame; sends nothing.
void GrDeviceRenderModels (HGrDevice device, u32 modelCount, const HGrModel models[], u32 flags);

// What a render call filed, in which order, and the batch it wrote, kept for a
// caller that queues the same models picture after picture (the interface).
// The models a memo keeps count as cached (GrModelArrayCache): closing one
// before the memo is reset or destroyed is fatal.
struct GrRenderMemo;
GrRenderMemo * GrRenderMemoCreate ();
void           GrRenderMemoDestroy (GrRenderMemo * memo);
// Forgets what the memo kept; the next calls fill it again.
void           GrRenderMemoReset (GrRenderMemo * memo);
// As GrDeviceRenderModels, with the same result. When the same call was kept
// and nothing it read has changed since (the models, their submodels, bounds,
// frustums, materials' readiness, geometry counts, the device's debug look,
// the ambient light), the kept filing and batch are queued again without
// culling or sorting. A call seen twice in a row is kept.
void GrDeviceRenderModelsMemo (HGrDevice device, GrRenderMemo * memo, u32 modelCount, const HGrModel models[],
                               u32 flags);
