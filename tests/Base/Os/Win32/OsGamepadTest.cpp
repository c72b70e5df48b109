// OsGamepadTest: tests of pad reports (dead zones, triggers, buttons) and a missing pad or library.
#include "Base/Os/Win32/OsGamepad.h"
#include "Base/Os/Win32/Win32ForTest.h"

#include "TestUtil.h"

#include <gtest/gtest.h>
#include <math.h>
#include <windows.h>
#include <xinput.h>

namespace {

float Length (float x, float y) {
    return sqrtf(x * x + y * y);
}

// The raw value whose normalised coordinate is v.
i16 Raw (float v) {
    return (i16)lrintf(v * 32767.5f - 0.5f);
}

} // namespace

TEST(OsGamepad, Sticks) {
    struct Case {
        i16   rawX, rawY;
        float x, y;         // expected, within the table root's precision
    } cases[] = {
        { 0, 0, 0.0f, 0.0f },
        { -1, 0, 0.0f, 0.0f },                      // the centre either way is still the centre
        { -32768, 0, -1.0f, 0.0f },
        { 32767, 0, 1.0f, 0.0f },
        { 0, -32768, 0.0f, -1.0f },
        // Inside the dead zone of radius 0.24, on an axis and on a diagonal.
        { Raw(0.2399f), 0, 0.0f, 0.0f },
        { Raw(0.169f), Raw(0.169f), 0.0f, 0.0f },
        // Radius 0.62 is half way out of the dead zone.
        { Raw(0.62f), 0, 0.5f, 0.0f },
        { 0, Raw(-0.62f), 0.0f, -0.5f },
        { Raw(0.62f * 0.6f), Raw(0.62f * 0.8f), 0.3f, 0.4f },
        // A corner lies past radius 1: the direction is kept, the length is 1.
        { 32767, 32767, 0.70710678f, 0.70710678f },
        { -32768, 32767, -0.70710678f, 0.70710678f },
    };
    for (const Case & c : cases) {
        float x = 9, y = 9;
        OsGamepadNormalizeStick(c.rawX, c.rawY, &x, &y);
        SCOPED_TRACE(::testing::Message() << c.rawX << ", " << c.rawY);
        EXPECT_NEAR(c.x, x, 0.006f);
        EXPECT_NEAR(c.y, y, 0.006f);
        EXPECT_LE(Length(x, y), 1.0f + 1e-6f);
    }
}

TEST(OsGamepad, SticksStayInRangeAndNeverPointBackwards) {
    // Every angle at radii across the dead-zone edge and past the rim.
    for (int step = 0; step < 64; ++step) {
        float angle = step * 6.2831853f / 64;
        for (float radius : { 0.2395f, 0.2400f, 0.2401f, 0.2403f, 0.2405f, 0.241f, 0.25f, 0.5f, 0.99f, 1.0f, 1.2f, 1.5f }) {
            float fx = cosf(angle) * radius, fy = sinf(angle) * radius;
            if (fabsf(fx) > 1.0f || fabsf(fy) > 1.0f)
                continue;
            i16 rawX = Raw(fx), rawY = Raw(fy);
            float x, y;
            OsGamepadNormalizeStick(rawX, rawY, &x, &y);
            SCOPED_TRACE(::testing::Message() << "angle step " << step << " radius " << radius);
            EXPECT_GE(x, -1.0f);
            EXPECT_LE(x, 1.0f);
            EXPECT_GE(y, -1.0f);
            EXPECT_LE(y, 1.0f);
            EXPECT_GE(x * ((float)rawX + 0.5f) + y * ((float)rawY + 0.5f), 0.0f) << "reported against the deflection";
        }
    }
}

TEST(OsGamepad, TriggersAndButtons) {
    OsXInputPad pad = {};
    OsGamepadState state;
    OsGamepadNormalize(pad, &state);
    EXPECT_EQ(0u, state.buttons);
    EXPECT_EQ(0.0f, state.leftTrigger);

    pad.leftTrigger  = 1;
    pad.rightTrigger = 255;
    OsGamepadNormalize(pad, &state);
    EXPECT_FLOAT_EQ(1.0f / 255.0f, state.leftTrigger);
    EXPECT_EQ(1.0f, state.rightTrigger);
    EXPECT_EQ((u32)(OS_GAMEPAD_LEFT_TRIGGER | OS_GAMEPAD_RIGHT_TRIGGER), state.buttons);

    struct Case { u16 pad; u32 ours; } cases[] = {
        { XINPUT_GAMEPAD_A,              1u << 1 },
        { XINPUT_GAMEPAD_B,              1u << 2 },
        { XINPUT_GAMEPAD_X,              1u << 3 },
        { XINPUT_GAMEPAD_Y,              1u << 4 },
        { XINPUT_GAMEPAD_START,          1u << 5 },
        { XINPUT_GAMEPAD_BACK,           1u << 6 },
        { XINPUT_GAMEPAD_LEFT_SHOULDER,  1u << 7 },
        { XINPUT_GAMEPAD_RIGHT_SHOULDER, 1u << 8 },
        { XINPUT_GAMEPAD_LEFT_THUMB,     1u << 11 },
        { XINPUT_GAMEPAD_RIGHT_THUMB,    1u << 12 },
        { XINPUT_GAMEPAD_DPAD_DOWN,      1u << 13 },
        { XINPUT_GAMEPAD_DPAD_LEFT,      1u << 14 },
        { XINPUT_GAMEPAD_DPAD_UP,        1u << 15 },
        { XINPUT_GAMEPAD_DPAD_RIGHT,     1u << 16 },
        // Flags the pad may set that mean nothing to us.
        { 0x0400,                        0 },
        { 0x0800,                        0 },
    };
    pad = {};
    u32 all = 0;
    for (const Case & c : cases) {
        pad.buttons = c.pad;
        OsGamepadNormalize(pad, &state);
        EXPECT_EQ(c.ours, state.buttons) << std::hex << c.pad;
        all |= c.ours;
    }
    pad.buttons = 0xFFFF;
    OsGamepadNormalize(pad, &state);
    EXPECT_EQ(all, state.buttons);
    EXPECT_EQ(0u, state.buttons & 1) << "bit 0 is never set";
}

TEST(OsGamepad, NoPadsUnderThisSystem) {
    OsInputGamepadUnload();
    // The library is there, the pads are not.
    EXPECT_EQ((unsigned)OS_GAMEPAD_TYPE_XINPUT, OsInputGamepadGetType(0));
    for (unsigned pad = 0; pad < OS_INPUT_MAX_GAMEPADS; ++pad) {
        OsGamepadState state = {};
        EXPECT_FALSE(OsInputGamepadGetState(pad, &state)) << pad;
    }
    OsInputGamepadUnload();
}

TEST(OsGamepad, NoLibrary) {
    static const char * const missing[] = { "vd_no_such_xinput_a", "vd_no_such_xinput_b" };
    OsInputGamepadUnload();
    OsInputGamepadSetLibrariesForTest(missing, arrsize(missing));
    EXPECT_EQ((unsigned)OS_GAMEPAD_TYPE_NONE, OsInputGamepadGetType(3));
    for (unsigned pad = 0; pad < OS_INPUT_MAX_GAMEPADS; ++pad) {
        OsGamepadState state = {};
        EXPECT_FALSE(OsInputGamepadGetState(pad, &state)) << pad;
    }

    // A later library in the list is taken when the first ones are missing.
    static const char * const later[] = { "vd_no_such_xinput_a", "xinput1_3" };
    OsInputGamepadUnload();
    OsInputGamepadSetLibrariesForTest(later, arrsize(later));
    EXPECT_EQ((unsigned)OS_GAMEPAD_TYPE_XINPUT, OsInputGamepadGetType(0));

    OsInputGamepadUnload();
    OsInputGamepadSetLibrariesForTest(nullptr, 0);
}

TEST(OsGamepad, IndexOutOfRange) {
    OsGamepadState state;
    EXPECT_ASSERTION(OsInputGamepadGetType(OS_INPUT_MAX_GAMEPADS), "index < OS_INPUT_MAX_GAMEPADS");
    EXPECT_ASSERTION(OsInputGamepadGetState(7, &state), "index < OS_INPUT_MAX_GAMEPADS");
}
