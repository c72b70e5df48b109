// FrameClockPending: helper "clock"'s temporary definitions of the layout's and the fonts' calls; deleted at merge.
#include "Engine/Frame/FrameInt.h"

void FrameLayoutProcess () {}
void FrameRelayoutAll () {}
void FrameFontSetUiLevel (i32) {}
void FrameFontSetFontSet (i32) {}
void FrameFontSetTextLevel (i32) {}
void FrameFontChooseDisplayLevel (float) {}
float FrameFontGetScale () {
    return 1.0f;
}
