// FrameCursorPending: what the gamepad needs of the cursors until they are built: nothing to hide and no picture.
#include "Engine/Frame/FrameInt.h"

void FrameCursorShow (bool) {}

HGrTexture FrameCursorGetOverlayTexture () {
    return nullptr;
}
