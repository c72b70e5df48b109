// FrameStatePending: the "state" branch's stand-in for the mouse routing's pointer source; the "route" branch defines it.
#include "Engine/Frame/FrameInt.h"

u32 FrameMouseGetPointerMode () {
    return FRAME_POINTER_MOUSE;
}
