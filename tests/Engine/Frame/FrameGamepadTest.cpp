// FrameGamepadTest: gamepad buttons as actions and keys, the modifier layers, tap and hold keys, and pads that
// report more than the routing knows.
#include "FrameGamepadTestFixture.h"

#include <gtest/gtest.h>

namespace {

constexpr u32 KEY_MOD1 = 20;    // selects layer 1
constexpr u32 KEY_MOD2 = 21;    // selects layer 2

class FrameGamepadButtons : public FrameGamepadTest {
protected:
    void SetUp () override {
        FrameGamepadTest::SetUp();
        In([this] {
            u32 modifiers[OS_GAMEPAD_MODIFIER_COUNT] = {FRAME_KEYS, KEY_MOD1, KEY_MOD2};
            FrameSetGamepadModifierKeys(OS_GAMEPAD_MODIFIER_COUNT, modifiers);
            MapLayer(0, {{1, {60, 0, 0}}, {2, {61, 0, 0}}, {5, {0, 70, 71}}, {6, {62, 0, 0}}});
            MapLayer(1, {{1, {50, 0, 0}}, {2, {51, 0, 0}}});
            m_win = Place("win", 0, 10, 10, 300, 200);
            FrameSetGamepadFlags(m_win, FRAME_GAMEPAD_ACTIONS, 0);
            FrameSetFocus(m_win);
            FrameRegister(m_win, FRAME_MSG_GAMEPAD_MODIFIER);
            LogGamepad(m_win, {FRAME_MSG_GAMEPAD_ACTION, FRAME_MSG_GAMEPAD_MODIFIER});
        });
        Wait(1);
        TakeRouted();
        TakeGamepadLog();
    }
    std::string Keys () { return TakeRouted({FRAME_MSG_KEY_DOWN, FRAME_MSG_KEY_UP}); }

    FrameId m_win = 0;
};

TEST_F(FrameGamepadButtons, ALayerTurnsConfirmAndCancelIntoItsKeys) {
    m_handled.insert("win:15");
    PadDown(1);
    PadUp(1);
    PadDown(2);
    PadUp(2);
    EXPECT_EQ("win:15(1) win:15(2)", TakeGamepadLog());
    EXPECT_EQ("", Keys());

    KeyDown(KEY_MOD1);
    EXPECT_EQ("win:73(1,1)", TakeGamepadLog());
    PadDown(1);
    PadUp(1);
    PadDown(2);
    PadUp(2);
    // Layer 1's map, not layer 0's keys and not the actions.
    EXPECT_EQ("", TakeGamepadLog());
    EXPECT_EQ("win:32(50,0) win:34(50,1) win:32(51,0) win:34(51,1)", Keys());

    KeyUp(KEY_MOD1);
    EXPECT_EQ("win:73(1,0)", TakeGamepadLog());
    // An action nobody takes goes on to layer 0's key.
    m_handled.clear();
    PadDown(1);
    PadUp(1);
    EXPECT_EQ("win:15(1)", TakeGamepadLog());
    EXPECT_EQ("win:32(60,0) win:34(60,1)", Keys());
}

TEST_F(FrameGamepadButtons, ATapGivesItsTapKeyAndAHoldItsHoldKeyFrom250Ms) {
    // Released at 200 ms: the tap key, pressed and released at once.
    PadDown(5, 0);
    Wait(4, 50);
    EXPECT_EQ("", Keys());
    PadUp(5, 0);
    EXPECT_EQ("win:32(70,0) win:34(70,1)", Keys());

    // Held 300 ms: the hold key goes down at 250 ms and up with the button.
    PadDown(5, 0);
    Wait(4, 50);
    EXPECT_EQ("", Keys());
    Wait(1, 50);
    EXPECT_EQ("win:32(71,0)", Keys());
    Wait(1, 50);
    EXPECT_EQ("", Keys());
    PadUp(5, 0);
    EXPECT_EQ("win:34(71,1)", Keys());
}

struct LatchCase {
    bool        latch;
    const char * afterFirstPress;
    const char * afterFirstRelease;
    const char * afterSecondPress;
    bool        activeAfterFirstRelease;
};

class FrameGamepadLatch : public FrameGamepadButtons, public ::testing::WithParamInterface<LatchCase> {};

TEST_P(FrameGamepadLatch, TheModifierKeyTogglesOrHoldsItsLayer) {
    const LatchCase & c = GetParam();
    In([&] { FrameSetGamepadModifierLatch(c.latch); });
    KeyDown(KEY_MOD1);
    EXPECT_EQ(c.afterFirstPress, TakeGamepadLog());
    KeyUp(KEY_MOD1);
    EXPECT_EQ(c.afterFirstRelease, TakeGamepadLog());
    bool active = false;
    In([&] { active = FrameIsGamepadModifierActive(1); });
    EXPECT_EQ(c.activeAfterFirstRelease, active);
    KeyDown(KEY_MOD1);
    EXPECT_EQ(c.afterSecondPress, TakeGamepadLog());
    KeyUp(KEY_MOD1);
    TakeGamepadLog();
    In([&] { active = FrameIsGamepadModifierActive(1); });
    EXPECT_FALSE(active);
    // The modifier key itself never reaches the focus.
    EXPECT_EQ("", Keys());
}

INSTANTIATE_TEST_SUITE_P(Cases, FrameGamepadLatch,
                         ::testing::Values(LatchCase{true, "win:73(1,1)", "", "win:73(1,0)", true},
                                           LatchCase{false, "win:73(1,1)", "win:73(1,0)", "win:73(1,1)", false}));

TEST_F(FrameGamepadButtons, TheLatchedLayerOfTheOtherKeyReplacesTheFirst) {
    In([] { FrameSetGamepadModifierLatch(true); });
    KeyDown(KEY_MOD1);
    KeyUp(KEY_MOD1);
    KeyDown(KEY_MOD2);
    KeyUp(KEY_MOD2);
    EXPECT_EQ("win:73(1,1) win:73(1,0) win:73(2,1)", TakeGamepadLog());
    // Clearing the latch drops the layer.
    In([] { FrameSetGamepadModifierLatch(false); });
    EXPECT_EQ("win:73(2,0)", TakeGamepadLog());
}

TEST_F(FrameGamepadButtons, TheKeyFocusSeesConfirmBeforeTheGamepadFocus) {
    FrameId pad = 0;
    In([&] {
        pad = Place("pad", 0, 400, 10, 100, 100);
        FrameId child = Place("child", pad, 10, 10, 20, 20);
        FrameSetGamepadFlags(pad, FRAME_GAMEPAD_ACTIONS | FRAME_GAMEPAD_FOCUS, 0);
        FrameSetGamepadFlags(child, FRAME_GAMEPAD_ACTIONS, 0);
        LogGamepad(pad, {FRAME_MSG_GAMEPAD_ACTION});
        LogGamepad(child, {FRAME_MSG_GAMEPAD_ACTION});
        FrameGamepadSetFocus(FrameLookup(pad));
    });
    PadDown(1);
    PadUp(1);
    EXPECT_EQ("win:15(1) pad:15(1) child:15(1)", TakeGamepadLog());
    EXPECT_EQ("win:32(60,0) win:34(60,1)", Keys());

    m_handled.insert("win:15");
    PadDown(1);
    PadUp(1);
    EXPECT_EQ("win:15(1)", TakeGamepadLog());

    // Without the action flag the key focus is passed over.
    In([&] { FrameSetGamepadFlags(m_win, 0, FRAME_GAMEPAD_ACTIONS); });
    m_handled = {"child:15"};
    PadDown(1);
    PadUp(1);
    EXPECT_EQ("pad:15(1) child:15(1)", TakeGamepadLog());
    // The taken press swallows its release and gives no key.
    EXPECT_EQ("", Keys());
}

TEST_F(FrameGamepadButtons, ButtonsAndAxesBeyondTheMapAreDroppedWithAnError) {
    CTestLogCapture capture;
    for (u32 button : {21u, 31u}) {
        PadDown(button);
        PadUp(button);
    }
    Stick(6, 1.0f, 1.0f);
    Stick(31, 1.0f, 1.0f);
    EXPECT_EQ("", Keys());
    EXPECT_EQ("", TakeGamepadLog());
    EXPECT_GE(capture.Count(L"gamepad button 21 out of range"), 1);
    EXPECT_GE(capture.Count(L"gamepad button 31 out of range"), 1);
    EXPECT_GE(capture.Count(L"gamepad axis 6 out of range"), 1);
    // The routing goes on for the buttons it knows.
    PadDown(6);
    PadUp(6);
    EXPECT_EQ("win:32(62,0) win:34(62,1)", Keys());
}

TEST_F(FrameGamepadButtons, KeysLongAfterTheLastGamepadUseEndGamepadMode) {
    PadDown(6);
    PadUp(6);
    bool active = false;
    In([&] { active = FrameIsGamepadActive(); });
    EXPECT_TRUE(active);
    Wait(1, 1500);
    KeyDown(30);
    KeyUp(30);
    In([&] { active = FrameIsGamepadActive(); });
    EXPECT_TRUE(active);
    Wait(1, 600);
    KeyDown(30);
    In([&] { active = FrameIsGamepadActive(); });
    EXPECT_FALSE(active);
    KeyUp(30);
}

TEST_F(FrameGamepadButtons, OverridesOfTheGamepadFocusReplaceLayerZeroKeys) {
    FrameId pad = 0;
    In([&] {
        pad = Place("pad", 0, 400, 10, 100, 100);
        FrameRegister(m_win, FRAME_MSG_GAMEPAD_OVERRIDES);
        LogGamepad(m_win, {FRAME_MSG_GAMEPAD_OVERRIDES});
        FrameGamepadOverride overrides[1] = {{6, 80}};
        FrameInitGamepad(pad, 1, overrides);
        FrameGamepadSetFocus(FrameLookup(pad));
    });
    EXPECT_EQ("win:72", TakeGamepadLog());
    PadDown(6);
    PadUp(6);
    EXPECT_EQ("win:32(80,0) win:34(80,1)", Keys());
    // New overrides of the focus count at once.
    In([&] {
        FrameGamepadOverride overrides[1] = {{6, 81}};
        FrameInitGamepad(pad, 1, overrides);
    });
    PadDown(6);
    PadUp(6);
    EXPECT_EQ("win:32(81,0) win:34(81,1)", Keys());
    EXPECT_EQ("", TakeGamepadLog());
    // The focus dies: the map's own key again.
    In([&] { FrameDestroy(pad); });
    EXPECT_EQ("win:72", TakeGamepadLog());
    PadDown(6);
    PadUp(6);
    EXPECT_EQ("win:32(62,0) win:34(62,1)", Keys());
}

TEST_F(FrameGamepadButtons, NoticesGoDeepestFirstAndStayInsideTheTopModalFrame) {
    FrameId low = 0, high = 0, modal = 0;
    In([&] {
        u32 axes[GAMEPAD_AXIS_COUNT] = {0, 0, 90, 0, 0, 0};
        FrameGamepadButtonKeys buttons[GAMEPAD_BUTTON_COUNT] = {};
        FrameSetGamepadButtonMap(0, buttons, GAMEPAD_BUTTON_COUNT, axes, GAMEPAD_AXIS_COUNT);
        low  = Place("low", 0, 400, 10, 50, 50);
        high = Place("high", 0, 500, 10, 50, 50);
        FrameSetDepth(high, 5);
        for (FrameId id : {high, low}) {
            FrameSetGamepadFlags(id, FRAME_GAMEPAD_BUTTONS | FRAME_GAMEPAD_AXES, 0);
            FrameGamepadBringToFront(id);
            LogGamepad(id, {FRAME_MSG_GAMEPAD_BUTTON_DOWN, FRAME_MSG_GAMEPAD_BUTTON_UP, FRAME_MSG_GAMEPAD_STICK});
        }
        FrameGamepadSetFocus(FrameLookup(low));
    });
    PadDown(7);
    PadUp(7);
    Stick(2, 0.5f, 0);
    EXPECT_EQ("high:17(7) low:17(7) high:18(7) low:18(7) high:16(90) low:16(90)", TakeGamepadLog());
    m_handled = {"high:17"};
    PadDown(7);
    PadUp(7);
    EXPECT_EQ("high:17(7) high:18(7) low:18(7)", TakeGamepadLog());
    m_handled.clear();

    // A modal frame keeps the notices to itself and takes the gamepad focus away until it closes.
    In([&] {
        modal = Make("modal", 0, 0, FRAME_STYLE_MODAL);
        FrameId inner = Place("inner", modal, 10, 10, 20, 20);
        FrameSetGamepadFlags(inner, FRAME_GAMEPAD_BUTTONS, 0);
        FrameGamepadBringToFront(inner);
        LogGamepad(inner, {FRAME_MSG_GAMEPAD_BUTTON_DOWN});
        EXPECT_EQ(nullptr, FrameGamepadGetFocus());
    });
    PadDown(7);
    PadUp(7);
    EXPECT_EQ("inner:17(7)", TakeGamepadLog());
    In([&] {
        FrameDestroy(modal);
        EXPECT_EQ(FrameLookup(low), FrameGamepadGetFocus());
    });
}

TEST_F(FrameGamepadButtons, DisconnectingTheActiveGamepadEndsGamepadMode) {
    In([&] {
        FrameRegister(m_win, FRAME_MSG_GAMEPAD_CONNECTED);
        FrameRegister(m_win, FRAME_MSG_GAMEPAD_DISCONNECTED);
        LogGamepad(m_win, {FRAME_MSG_GAMEPAD_CONNECTED, FRAME_MSG_GAMEPAD_DISCONNECTED});
    });
    Queue(EVENT_PAD_CONNECTED, {1}, 16);
    Queue(EVENT_PAD_BUTTON_DOWN, {1, 6}, 16);
    Queue(EVENT_PAD_BUTTON_UP, {1, 6}, 16);
    i32 active = -2;
    In([&] { active = FrameGetActiveGamepad(); });
    EXPECT_EQ(1, active);
    Queue(EVENT_PAD_DISCONNECTED, {0}, 16);
    In([&] { active = FrameGetActiveGamepad(); });
    EXPECT_EQ(1, active);
    Queue(EVENT_PAD_DISCONNECTED, {1}, 16);
    In([&] { active = FrameGetActiveGamepad(); });
    EXPECT_EQ(-1, active);
    EXPECT_EQ("win:13(1) win:14(0) win:14(1)", TakeGamepadLog());
}

}  // namespace
