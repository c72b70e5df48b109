// FrameFormSeam: the frame system below the form registry: one root frame without children, of a size the target sets.
#include "FrameFormSeam.h"

#include "Base/Rtl/Assert.h"

static float s_rootWidth  = 1024;
static float s_rootHeight = 768;

Frame * FrameFormSeamRoot () {
    static Frame * s_root = new Frame();
    return s_root;
}

void FrameFormSeamSetRootSize (float width, float height) {
    s_rootWidth  = width;
    s_rootHeight = height;
}

Frame * FrameGetRoot () {
    return FrameFormSeamRoot();
}

// Only the root exists.
Frame * FrameLookup (FrameId frameId) {
    ASSERT_TEXT(frameId == 1, "Validate(id)");
    return FrameFormSeamRoot();
}

FrameId FrameGetChild (FrameId, i32) {
    return 0;
}

Frame * FrameFindChildByHash (Frame *, u32) {
    return nullptr;
}

void FrameRectQueue (Frame *) {}

float FrameGetRootWidth () {
    return s_rootWidth;
}

float FrameGetRootHeight () {
    return s_rootHeight;
}
