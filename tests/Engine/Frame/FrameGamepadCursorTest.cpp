// FrameGamepadCursorTest: the gamepad cursor: when it shows, its clicks, its movement, the flick and directional
// navigation, with time passing only by the turns' elapsed milliseconds.
#include "FrameGamepadTestFixture.h"

#include <gtest/gtest.h>

namespace {

class FrameGamepadCursor : public FrameGamepadTest {
protected:
    void SetUp () override {
        FrameGamepadTest::SetUp();
        In([this] {
            FrameGamepadInitRoot(L"gamepadcursor.tga", {32, 32}, {0, 32}, 16);
            // No flick and no snap unless a test asks for them.
            FrameSetGamepadParams(100.0f, 0.5f, 0);
            FrameSetGamepadTuning(0, 0);
            FrameSetGamepadDeadzones(0, 0);
            m_win = Place("win", 0, 0, 0, 700, 400);
            FrameRegister(m_win, FRAME_MSG_GAMEPAD_CURSOR);
            LogGamepad(m_win, {FRAME_MSG_GAMEPAD_CURSOR});
        });
        Wait(1);
        TakeRouted();
    }

    // A navigable button of the window, which can hold the gamepad focus.
    FrameId Button (const char * name, float x, float y, float w = 60, float h = 40) {
        FrameId id = 0;
        In([&] {
            id = Place(name, m_win, x, y, w, h);
            FrameSetGamepadFlags(id, FRAME_GAMEPAD_FOCUS | FRAME_GAMEPAD_NAVIGABLE | FRAME_GAMEPAD_SNAP, 0);
        });
        return id;
    }
    // The window uses the cursor and the gamepad is picked up: the cursor goes onto the window's focus frame.
    void StartNavigating () {
        In([this] { FrameAddGamepadCursorUser(m_win); });
        Stick(0, 0, 0);
        Wait(2);
        ASSERT_EQ("win:71(1)", TakeGamepadLog());
    }
    // Read between turns, on the thread that drives them: a turn of its own would move the cursor on.
    static std::string MouseFocus () { return FrameScriptName(FrameGetMouseFocus()); }
    static Vec2 Point () { return FrameGamepadCursorGetPoint(); }

    FrameId m_win = 0;
};

TEST_F(FrameGamepadCursor, ThreeClicks300MsApartMakeOnlyTheSecondADoubleClick) {
    FrameId ok = Button("ok", 100, 100);
    StartNavigating();
    EXPECT_EQ("ok", MouseFocus());
    In([&] { LogGamepad(ok, {FRAME_MSG_MOUSE_DOWN}); });
    for (int click = 0; click < 3; ++click) {
        PadDown(1, 0);
        PadUp(1, 100);
        Wait(1, 200);
    }
    EXPECT_EQ("ok:36(dbl0) ok:36(dbl1) ok:36(dbl0)", TakeGamepadLog());
    // The click is the cursor's: no confirm action and no key.
    EXPECT_EQ("", TakeRouted({FRAME_MSG_KEY_DOWN}));
}

TEST_F(FrameGamepadCursor, WithoutAUserOrTheSwitchTheCursorNeverShows) {
    Button("ok", 100, 100);
    Stick(0, 1.0f, 0);
    PadDown(1);
    PadUp(1);
    PadDown(16);
    PadUp(16);
    Stick(0, 0, 0);
    Wait(3);
    EXPECT_EQ("", TakeGamepadLog());
    u32 mode = 99;
    In([&] { mode = FrameGetPointerMode(); });
    EXPECT_EQ((u32)FRAME_POINTER_MOUSE, mode);

    // The switch shows it; a user keeps it once the switch is off again; without either it goes.
    In([] { FrameToggleGamepadMode(); });
    EXPECT_EQ("win:71(1)", TakeGamepadLog());
    In([&] {
        mode = FrameGetPointerMode();
        FrameAddGamepadCursorUser(m_win);
        FrameToggleGamepadMode();
    });
    EXPECT_EQ((u32)FRAME_POINTER_GAMEPAD, mode);
    EXPECT_EQ("", TakeGamepadLog());
    In([&] { FrameRemoveGamepadCursorUser(m_win); });
    EXPECT_EQ("win:71(0)", TakeGamepadLog());
    In([&] { mode = FrameGetPointerMode(); });
    EXPECT_EQ((u32)FRAME_POINTER_MOUSE, mode);
}

TEST_F(FrameGamepadCursor, HalfDeflectionWithoutDeadZoneSettlesAtAnEighthOfTheSpeed) {
    const float speed = 0.1f;   // units per ms
    In([&] { FrameSetGamepadTuning(speed, 0.1f); });     // a tenth of a unit per ms more each second
    StartNavigating();
    std::vector<float> xs;
    Stick(0, 0.5f, 0, 20);
    xs.push_back(Point().x);
    for (int turn = 0; turn < 12; ++turn) {
        Wait(1, 20);
        xs.push_back(Point().x);
    }
    // The speed grows by 0.002 per 20 ms turn up to 0.0125 per ms, then stays: 0.25 units a turn.
    EXPECT_NEAR(0.004f * 20, xs[1] - xs[0], 1e-3f);
    for (size_t i = 8; i < xs.size(); ++i)
        EXPECT_NEAR(speed / 8 * 20, xs[i] - xs[i - 1], 1e-3f) << i;
}

TEST_F(FrameGamepadCursor, AStickReadingBeyondTheRangeMovesAsFullDeflection) {
    In([] { FrameSetGamepadTuning(0.1f, 0); });
    StartNavigating();
    Vec2 start = Point();
    Stick(0, NAN, INFINITY, 20);
    Wait(2, 20);
    EXPECT_EQ(start.x, Point().x);
    EXPECT_EQ(start.y, Point().y);
    Stick(0, 40.0f, 0, 20);
    Vec2 moved = Point();
    EXPECT_NEAR(0.1f * 20, moved.x - start.x, 1e-3f);
    EXPECT_EQ(start.y, moved.y);
    Stick(0, 0, 0, 20);
}

TEST_F(FrameGamepadCursor, AFlickThatChangesTheHoverTargetDoesNotNavigate) {
    Button("a", 20, 100);
    Button("b", 120, 100);
    Button("c", 220, 100);
    Button("d", 320, 100);
    In([] { FrameSetGamepadParams(0.5f, 1.0f, 0); });
    StartNavigating();
    ASSERT_EQ("a", MouseFocus());

    // A flick that leaves the cursor where it was: the next frame that way.
    Stick(0, 1.0f, 0, 20);
    Wait(2, 20);
    Stick(0, 0, 0, 20);
    Wait(2, 20);
    EXPECT_EQ("b", MouseFocus());

    // The same flick carrying the cursor onto the next frame: it stays there and does not go on to d.
    In([] { FrameSetGamepadTuning(2.0f, 0); });
    Stick(0, 1.0f, 0, 20);
    Wait(1, 20);
    EXPECT_EQ("c", MouseFocus());
    In([] { FrameSetGamepadTuning(0, 0); });
    Stick(0, 0, 0, 20);
    Wait(2, 20);
    EXPECT_EQ("c", MouseFocus());
}

struct BehindCase {
    float behind;       // of the reference's width
    const char * focus; // after the d-pad's right
};

class FrameGamepadBehind : public FrameGamepadCursor, public ::testing::WithParamInterface<BehindCase> {};

TEST_P(FrameGamepadBehind, ACandidateALittleBehindTheReferenceStillLiesAhead) {
    const BehindCase & c = GetParam();
    Button("a", 100, 100, 100, 40);
    Button("b", 200 - 100 * c.behind, 100, 100, 40);
    StartNavigating();
    ASSERT_EQ("a", MouseFocus());
    In([] { FrameGamepadSetCursorPos({130, 120}); });
    Wait(2);
    ASSERT_EQ("a", MouseFocus());
    PadDown(16);
    PadUp(16);
    Wait(2);
    EXPECT_EQ(c.focus, MouseFocus());
}

INSTANTIATE_TEST_SUITE_P(Cases, FrameGamepadBehind,
                         ::testing::Values(BehindCase{0.0f, "b"}, BehindCase{0.05f, "b"}, BehindCase{0.10f, "a"}));

TEST_F(FrameGamepadCursor, NavigationPicksTheNearestFrameInTheDirection) {
    Button("a", 300, 200);
    Button("up", 300, 300);
    Button("far_up", 300, 350, 60, 30);
    Button("right", 450, 200);
    Button("below", 280, 50);
    StartNavigating();
    In([] { FrameGamepadSetCursorPos({330, 220}); });
    Wait(2);
    ASSERT_EQ("a", MouseFocus());
    struct Step {
        u32          button;
        const char * focus;
    } steps[] = {{15, "up"}, {15, "far_up"}, {13, "up"}, {13, "a"}, {16, "right"}, {14, "a"}, {13, "below"}};
    for (const Step & step : steps) {
        PadDown(step.button);
        PadUp(step.button);
        Wait(2);
        EXPECT_EQ(step.focus, MouseFocus()) << step.button;
    }
}

TEST_F(FrameGamepadCursor, TheMouseTakesTheInputBackOnlyOnceThePadRests) {
    FrameId ok = Button("ok", 100, 100);
    StartNavigating();
    In([&] { LogGamepad(ok, {FRAME_MSG_MOUSE_DOWN}); });
    // Just after the pad's use a mouse press is dropped.
    Press(130, 120);
    Release(130, 120);
    EXPECT_EQ("", TakeGamepadLog());
    EXPECT_EQ((u32)FRAME_POINTER_GAMEPAD, FrameGetPointerMode());

    // A second later the mouse takes over, and the pad wins it back only after the mouse rested two seconds.
    Wait(1, 1100);
    Move(140, 120);
    EXPECT_EQ("win:71(0)", TakeGamepadLog());
    EXPECT_EQ((u32)FRAME_POINTER_MOUSE, FrameGetPointerMode());
    Wait(1, 1000);
    Stick(0, 0, 0);
    EXPECT_EQ("", TakeGamepadLog());
    Wait(1, 1100);
    Stick(0, 0, 0);
    EXPECT_EQ("win:71(1)", TakeGamepadLog());
}

TEST_F(FrameGamepadCursor, ADyingUserTakesTheCursorAway) {
    Button("ok", 100, 100);
    StartNavigating();
    In([&] { FrameDestroy(m_win); });
    u32 mode = 99;
    In([&] { mode = FrameGetPointerMode(); });
    EXPECT_EQ((u32)FRAME_POINTER_MOUSE, mode);
}

}  // namespace
