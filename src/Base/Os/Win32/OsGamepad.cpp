// OsGamepad: the XInput library loaded at run time, and the normalisation of its pad reports.
#include "Base/Os/Win32/OsGamepad.h"
#include "Base/Os/Win32/Win32ForTest.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Math.h"

#include <stdlib.h>
#include <windows.h>
#include <xinput.h>

static_assert(sizeof(OsXInputPad) == sizeof(XINPUT_GAMEPAD));
static_assert(offsetof(OsXInputPad, leftTrigger) == offsetof(XINPUT_GAMEPAD, bLeftTrigger));
static_assert(offsetof(OsXInputPad, thumbLX) == offsetof(XINPUT_GAMEPAD, sThumbLX));
static_assert(offsetof(OsXInputPad, thumbRY) == offsetof(XINPUT_GAMEPAD, sThumbRY));

typedef DWORD (WINAPI * XInputGetStateProc)(DWORD index, XINPUT_STATE * state);

// Newest first: every Windows since XP has one of them.
static const char * const s_defaultLibraries[] = { "xinput1_4", "xinput9_1_0", "xinput1_3", "xinput1_1" };

static const char * const * s_libraries     = s_defaultLibraries;
static unsigned             s_libraryCount  = arrsize(s_defaultLibraries);
static HMODULE              s_library;
static XInputGetStateProc   s_getState;
static bool                 s_loaded;
static bool                 s_exitRegistered;

static void GamepadExit () {
    OsInputGamepadUnload();
}

static void Load () {
    if (s_loaded)
        return;
    for (unsigned i = 0; i < s_libraryCount && !s_library; ++i)
        s_library = LoadLibraryA(s_libraries[i]);
    if (s_library)
        s_getState = (XInputGetStateProc)(void *)GetProcAddress(s_library, "XInputGetState");
    // Without a library the answer stays "none" until an unload asks again.
    s_loaded = true;
    if (!s_exitRegistered) {
        s_exitRegistered = true;
        atexit(GamepadExit);
    }
}

// The library is forgotten, never freed: the input library runs threads of
// its own, and freeing it while one of them is inside it (as at process exit)
// crashes the process. The system unloads it when the process ends.
void OsInputGamepadUnload () {
    s_library  = nullptr;
    s_getState = nullptr;
    s_loaded   = false;
}

void OsInputGamepadSetLibrariesForTest (const char * const * names, unsigned count) {
    s_libraries    = names ? names : s_defaultLibraries;
    s_libraryCount = names ? count : (unsigned)arrsize(s_defaultLibraries);
}

unsigned OsInputGamepadGetType (unsigned index) {
    ASSERT(index < OS_INPUT_MAX_GAMEPADS);
    Load();
    return s_getState ? OS_GAMEPAD_TYPE_XINPUT : OS_GAMEPAD_TYPE_NONE;
}

bool OsInputGamepadGetState (unsigned index, OsGamepadState * state) {
    ASSERT(index < OS_INPUT_MAX_GAMEPADS);
    Load();
    if (!s_getState)
        return false;
    XINPUT_STATE xstate = {};
    if (s_getState(index, &xstate) != ERROR_SUCCESS)
        return false;
    OsXInputPad pad;
    memcpy(&pad, &xstate.Gamepad, sizeof(pad));
    OsGamepadNormalize(pad, state);
    return true;
}

//============================================================================
// Normalisation
//============================================================================
// Radius of the dead zone, in the stick's -1..1 space.
#define STICK_DEAD_ZONE    0.24f
#define STICK_DEAD_ZONE_SQ 0.0576f

static float Clamp1 (float value) {
    return value < -1.0f ? -1.0f : value > 1.0f ? 1.0f : value;
}

void OsGamepadNormalizeStick (i16 rawX, i16 rawY, float * x, float * y) {
    // -32768..32767 onto -1..1 exactly, with no zero offset either way.
    float fx = ((float)rawX + 0.5f) / 32767.5f;
    float fy = ((float)rawY + 0.5f) / 32767.5f;
    float sq = fx * fx + fy * fy;
    if (sq < STICK_DEAD_ZONE_SQ) {
        *x = 0.0f;
        *y = 0.0f;
        return;
    }
    // Past the dead zone the length starts again from 0, so small
    // deflections are reachable rather than jumping to 0.24.
    float length = MathSqrt(sq);
    float radius = ((length < 1.0f ? length : 1.0f) - STICK_DEAD_ZONE) / (1.0f - STICK_DEAD_ZONE);
    // The table root errs by up to 1/256: just past the edge it can land
    // inside the dead zone, and a negative radius would point the stick
    // the other way.
    if (radius < 0.0f)
        radius = 0.0f;
    *x = Clamp1(fx / length * radius);
    *y = Clamp1(fy / length * radius);
}

void OsGamepadNormalize (const OsXInputPad & pad, OsGamepadState * state) {
    OsGamepadNormalizeStick(pad.thumbLX, pad.thumbLY, &state->leftX, &state->leftY);
    OsGamepadNormalizeStick(pad.thumbRX, pad.thumbRY, &state->rightX, &state->rightY);
    state->leftTrigger  = pad.leftTrigger / 255.0f;
    state->rightTrigger = pad.rightTrigger / 255.0f;

    static const struct { u16 pad; u32 ours; } s_buttons[] = {
        { XINPUT_GAMEPAD_A,              OS_GAMEPAD_A },
        { XINPUT_GAMEPAD_B,              OS_GAMEPAD_B },
        { XINPUT_GAMEPAD_X,              OS_GAMEPAD_X },
        { XINPUT_GAMEPAD_Y,              OS_GAMEPAD_Y },
        { XINPUT_GAMEPAD_START,          OS_GAMEPAD_START },
        { XINPUT_GAMEPAD_BACK,           OS_GAMEPAD_BACK },
        { XINPUT_GAMEPAD_LEFT_SHOULDER,  OS_GAMEPAD_LEFT_SHOULDER },
        { XINPUT_GAMEPAD_RIGHT_SHOULDER, OS_GAMEPAD_RIGHT_SHOULDER },
        { XINPUT_GAMEPAD_LEFT_THUMB,     OS_GAMEPAD_LEFT_THUMB },
        { XINPUT_GAMEPAD_RIGHT_THUMB,    OS_GAMEPAD_RIGHT_THUMB },
        { XINPUT_GAMEPAD_DPAD_DOWN,      OS_GAMEPAD_DPAD_DOWN },
        { XINPUT_GAMEPAD_DPAD_LEFT,      OS_GAMEPAD_DPAD_LEFT },
        { XINPUT_GAMEPAD_DPAD_UP,        OS_GAMEPAD_DPAD_UP },
        { XINPUT_GAMEPAD_DPAD_RIGHT,     OS_GAMEPAD_DPAD_RIGHT },
    };
    u32 buttons = 0;
    for (const auto & b : s_buttons) {
        if (pad.buttons & b.pad)
            buttons |= b.ours;
    }
    if (pad.leftTrigger)
        buttons |= OS_GAMEPAD_LEFT_TRIGGER;
    if (pad.rightTrigger)
        buttons |= OS_GAMEPAD_RIGHT_TRIGGER;
    state->buttons = buttons;
}
