// FrameForTest: the frame system's test-only interface; only tests include it.
#pragma once

#include "Base/Rtl/Types.h"

// TEST SEAM ONLY: from the next FrameInitialize on, the event context counts
// as a playback (which this system never records), so that capture mode,
// started by a "Capture" folder in the current folder, can be reached.
void FrameSetPlaybackForTest (bool playback);
