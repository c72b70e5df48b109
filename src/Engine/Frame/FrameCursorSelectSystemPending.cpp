// FrameCursorSelectSystemPending: the system cursor selection the non-client part calls, until the cursors exist.
#include "Engine/Frame/FrameInt.h"

// LEAST STAND-IN: nothing is shown; the cursors put the system cursor's art on show here.
void FrameCursorSelectSystem (u32) {}
