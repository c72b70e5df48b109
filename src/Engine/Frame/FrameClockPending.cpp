// FrameClockPending: helper "clock"'s temporary definitions of the layout's calls; deleted at merge.
#include "Engine/Frame/FrameInt.h"

void FrameLayoutProcess () {}
void FrameRelayoutAll () {}
