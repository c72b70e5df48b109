// FrameForTest: the frame system's test-only interface; only tests include it.
#pragma once

#include "Base/Rtl/Types.h"
#include "Engine/Gr/GrModel.h"

// TEST SEAM ONLY: from the next FrameInitialize on, the event context counts
// as a playback (which this system never records), so that capture mode,
// started by a "Capture" folder in the current folder, can be reached.
void FrameSetPlaybackForTest (bool playback);

// TEST SEAM ONLY: the render cache's draw commands as built by the last render: {type, first, second}, types
// 0 draw models (first model, count), 1 render a 3-D view, 2 inner viewport, 3 clip viewport (command frame).
struct FrameCacheCommand {
    u32 type;
    u32 first;
    u32 second;
};
const FrameCacheCommand * FrameCacheGetCommandsForTest (u32 * count);
// The frame that a command of types 1 to 3 names by its first word.
u32                       FrameCacheGetCommandFrameForTest (u32 index);
const HGrModel *          FrameCacheGetModelsForTest (u32 * count);
// TEST SEAM ONLY: whether the draw order and the draw commands are built.
void                      FrameCacheGetBuiltForTest (bool * order, bool * commands);

// TEST SEAM ONLY: the form registry as at process start, and how many controls it holds.
void FrameFormResetForTest ();
u32  FrameFormControlCountForTest ();
