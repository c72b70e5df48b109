// FrameInput: the gamepad switch the frame system keeps for the game.
// LEAST STAND-IN: the switch only; the gamepad routing uses it.
#include "Engine/Frame/FrameInt.h"

static u32 s_gamepadActive;

u32 FrameIsGamepadActive () {
    return s_gamepadActive;
}

void FrameSetGamepadActive (bool active) {
    s_gamepadActive = active ? 1 : 0;
}
