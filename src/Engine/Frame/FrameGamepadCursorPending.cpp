// FrameGamepadCursorPending: until the gamepad cursor exists, nobody shows the cursor art on its overlay.
#include "Engine/Frame/FrameInt.h"

void FrameGamepadCursorSetOverlay (HGrTexture) {}
