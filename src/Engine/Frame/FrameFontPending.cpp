// FrameFontPending: helper "font"'s temporary stand-ins for the frame metrics, which helper "clock" builds; deleted at merge.
#include "Engine/Frame/FrameInt.h"

static float s_pendingPixelSize = 1.0f;

float FrameGetPixelSize () {
    return s_pendingPixelSize;
}

// Only the pixel size, from the display size and the font scale.
void FrameComputeMetrics (Coord2u displaySize, float dpiFactor) {
    FrameFontChooseDisplayLevel(dpiFactor > 1.0f ? dpiFactor : 1.0f);
    float s = FrameFontGetScale();
    if (displaySize.x >= 792 && displaySize.y >= 536) {
        u64 d = (u64)displaySize.x * displaySize.x + (u64)displaySize.y * displaySize.y;
        if (d < 1638400)
            s *= 0.9f;
    }
    s_pendingPixelSize = 1.0f / s;
}
