// FrameRectPending: temporary definitions for the rect helper of what the metrics and the fonts build (the lead deletes this file).
#include "Engine/Frame/FrameInt.h"

// The root at the default display of 1024 x 768 with no scaling.
float FrameGetRootWidth () {
    return 1024.0f;
}
float FrameGetRootHeight () {
    return 768.0f;
}

float FrameTextStyleGetFontHeight (u32) {
    return 16.0f;
}
