// OsGamepad: up to four gamepads read through XInput, with dead-zoned sticks and our own buttons.
#pragma once

#include "Base/Rtl/Types.h"

#define OS_INPUT_MAX_GAMEPADS 4

// Kinds of pad interface.
enum {
    OS_GAMEPAD_TYPE_NONE   = 1,     // no usable XInput library
    OS_GAMEPAD_TYPE_XINPUT = 2,
};

// Bits of OsGamepadState::buttons; bit 0 is never set.
enum {
    OS_GAMEPAD_A              = 1u << 1,
    OS_GAMEPAD_B              = 1u << 2,
    OS_GAMEPAD_X              = 1u << 3,
    OS_GAMEPAD_Y              = 1u << 4,
    OS_GAMEPAD_START          = 1u << 5,
    OS_GAMEPAD_BACK           = 1u << 6,
    OS_GAMEPAD_LEFT_SHOULDER  = 1u << 7,
    OS_GAMEPAD_RIGHT_SHOULDER = 1u << 8,
    OS_GAMEPAD_LEFT_TRIGGER   = 1u << 9,
    OS_GAMEPAD_RIGHT_TRIGGER  = 1u << 10,
    OS_GAMEPAD_LEFT_THUMB     = 1u << 11,
    OS_GAMEPAD_RIGHT_THUMB    = 1u << 12,
    OS_GAMEPAD_DPAD_DOWN      = 1u << 13,
    OS_GAMEPAD_DPAD_LEFT      = 1u << 14,
    OS_GAMEPAD_DPAD_UP        = 1u << 15,
    OS_GAMEPAD_DPAD_RIGHT     = 1u << 16,
};

struct OsGamepadState {
    float leftX, leftY;     // -1..1, 0 inside the dead zone
    float rightX, rightY;
    float leftTrigger;      // 0..1
    float rightTrigger;
    u32   buttons;
};
static_assert(sizeof(OsGamepadState) == 28);

// The pad as the library reports it (XINPUT_GAMEPAD).
struct OsXInputPad {
    u16 buttons;
    u8  leftTrigger;
    u8  rightTrigger;
    i16 thumbLX, thumbLY;
    i16 thumbRX, thumbRY;
};
static_assert(sizeof(OsXInputPad) == 12);

// OS_GAMEPAD_TYPE_XINPUT when the library offers its state entry.
unsigned OsInputGamepadGetType (unsigned index);
// False when the pad is absent or no library is there.
bool OsInputGamepadGetState (unsigned index, OsGamepadState * state);
// Frees the library; the next query loads it again.
void OsInputGamepadUnload ();

// The normalisation of one report.
void OsGamepadNormalize (const OsXInputPad & pad, OsGamepadState * state);
void OsGamepadNormalizeStick (i16 rawX, i16 rawY, float * x, float * y);
