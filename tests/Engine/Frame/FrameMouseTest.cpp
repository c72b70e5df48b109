// FrameMouseTest: pointer input from the platform's records to the frames: presses, focus, capture, drag and
// drop, the ephemeral frame, and the buttons that arrive as keys.
#include "FrameRouteTestFixture.h"

namespace {

using FrameMouseTest = FrameRouteTest;

TEST_F(FrameMouseTest, NewFramesTakeTheLeftButtonAndHover) {
    In([] {
        FrameId a = Make("a");
        EXPECT_EQ(FrameGetMouseFlags(a), (u32)(FRAME_MOUSE_LEFT | FRAME_MOUSE_HOVER));
        FrameSetMouseFlags(a, FRAME_MOUSE_WHEEL, FRAME_MOUSE_LEFT);
        EXPECT_EQ(FrameGetMouseFlags(a), (u32)(FRAME_MOUSE_WHEEL | FRAME_MOUSE_HOVER));
    });
}

TEST_F(FrameMouseTest, PressOnADisabledFrameActivatesItsPopupOnly) {
    FrameId popup = 0, other = 0, dead = 0;
    In([&] {
        popup = Place("popup", 0, 0, 0, 200, 200, FRAME_STYLE_POPUP);
        dead  = Place("dead", popup, 10, 10, 50, 50, FRAME_STYLE_DISABLED);
        other = Place("other", 0, 300, 0, 100, 100, FRAME_STYLE_POPUP);
        FrameLayoutProcess();
    });
    TakeLog();
    Press(30, 30);
    EXPECT_NE(Log().find("popup:2(1)"), std::string::npos) << Log();
    EXPECT_EQ(TakeRouted({FRAME_MSG_MOUSE_DOWN}), "");
    In([&] { EXPECT_EQ(FrameGetMouseFocus(), 0u); });
    Release(30, 30);
    EXPECT_EQ(TakeRouted({FRAME_MSG_MOUSE_UP}), "");
    (void)other;
    (void)dead;
}

TEST_F(FrameMouseTest, PressOnACaptionClearsTheFocusAndReachesOnlyTheNonclientPart) {
    FrameId a = 0, caption = 0;
    In([&] {
        a       = Place("a", 0, 0, 0, 100, 100);
        caption = Place("caption", 0, 200, 0, 100, 100);
        FrameLayoutProcess();
    });
    // The caption answers for its whole rect; the clip test asks every frame.
    Answer(caption, FRAME_MSG_NC_HIT_TEST, [] (const FrameMsgHdr *, void * data, void *) {
        u32 * code = ((FrameHitTestData *)data)->code;
        if (*code == 1)
            *code = 2;
        return 1;
    });
    Move(50, 50);
    In([&] { EXPECT_EQ(FrameGetMouseFocus(), a); });
    TakeRouted();
    Press(250, 50);
    EXPECT_EQ(TakeRouted({FRAME_MSG_MOUSE_FOCUS, FRAME_MSG_MOUSE_DOWN}), "a:37(0)");
    In([&] {
        EXPECT_EQ(FrameGetMouseFocus(), 0u);
        EXPECT_EQ(FrameMouseGetNonclientFocus(), FrameLookup(caption));
    });
    Release(250, 50);
    EXPECT_EQ(TakeRouted({FRAME_MSG_MOUSE_UP}), "");
}

TEST_F(FrameMouseTest, AReleaseIsAClickOnlyOverThePressedFrame) {
    In([&] {
        Place("a", 0, 0, 0, 100, 100);
        FrameLayoutProcess();
    });
    Press(50, 50);
    Release(60, 60);
    EXPECT_EQ(TakeRouted({FRAME_MSG_MOUSE_DOWN, FRAME_MSG_MOUSE_UP}), "a:36(b0,over1) a:46(b0,over1)");
    Press(50, 50);
    Release(500, 500);
    EXPECT_EQ(TakeRouted({FRAME_MSG_MOUSE_DOWN, FRAME_MSG_MOUSE_UP}), "a:36(b0,over1) a:46(b0,over0)");
}

// Disabling the window leaves the pressed frame's own enabled bit, and so its capture, as they were.
TEST_F(FrameMouseTest, AReleaseOverAFrameDisabledWithItsWindowIsNoClick) {
    FrameId window = 0;
    In([&] {
        window = Place("window", 0, 0, 0, 200, 200);
        Place("a", window, 0, 0, 100, 100);
        FrameLayoutProcess();
    });
    Press(50, 50);
    In([&] { FrameEnable(window, false); });
    Release(50, 50);
    EXPECT_EQ(TakeRouted({FRAME_MSG_MOUSE_DOWN, FRAME_MSG_MOUSE_UP}), "a:36(b0,over1) a:46(b0,over0)");
    In([&] { FrameEnable(window, true); });
    Press(50, 50);
    Release(50, 50);
    EXPECT_EQ(TakeRouted({FRAME_MSG_MOUSE_DOWN, FRAME_MSG_MOUSE_UP}), "a:36(b0,over1) a:46(b0,over1)");
}

TEST_F(FrameMouseTest, TheFocusHoldsWhileAnyButtonIsHeld) {
    FrameId a = 0, b = 0;
    In([&] {
        a = Place("a", 0, 0, 0, 100, 100);
        b = Place("b", 0, 200, 0, 100, 100);
        FrameSetMouseFlags(b, FRAME_MOUSE_RIGHT, 0);
        FrameLayoutProcess();
    });
    Press(50, 50);
    Move(250, 50);
    Press(250, 50, 1);
    In([&] {
        EXPECT_EQ(FrameGetMouseFocus(), a);
        EXPECT_EQ(FrameLookup(a)->mouse.m_buttonState, 3u);
    });
    Release(250, 50, 0);
    Move(260, 50);
    In([&] { EXPECT_EQ(FrameGetMouseFocus(), a) << "button 1 is still held"; });
    Release(250, 50, 1);
    EXPECT_EQ(TakeRouted({FRAME_MSG_MOUSE_DOWN, FRAME_MSG_MOUSE_MOVE, FRAME_MSG_MOUSE_UP}),
              "a:36(b0,over1) a:44(b5,over0) a:36(b1,over1) a:46(b0,over0) a:44(b5,over0) a:46(b1,over0)");
    Move(270, 50);
    In([&] { EXPECT_EQ(FrameGetMouseFocus(), b); });
}

// The target takes the drop when told so; the source hears every move and the end.
struct DragCase {
    const char * name;
    u32          dragFlags;
    bool         accepts;
    const char * afterRelease;
    const char * afterNextPress;
};

class FrameDragTest : public FrameRouteTest, public ::testing::WithParamInterface<DragCase> {};

TEST_P(FrameDragTest, DropsOnTheReleaseOrTheNextPress) {
    const DragCase & c = GetParam();
    FrameId source = 0, target = 0;
    In([&] {
        source = Place("source", 0, 0, 0, 100, 100);
        target = Place("target", 0, 200, 0, 100, 100);
        FrameSetMouseFlags(target, FRAME_MOUSE_DROP, 0);
        FrameLayoutProcess();
    });
    if (c.accepts)
        Answer(target, FRAME_MSG_DRAG_OVER, [] (const FrameMsgHdr *, void * data, void *) {
            *((FrameDragMsg *)data)->accept = 1;
            return 1;
        });
    Press(50, 50);
    In([&] { FrameBeginDrag(source, 0, c.dragFlags, 7, "abc", 4); });
    Move(250, 50);
    EXPECT_EQ(TakeRouted({38, 39, 40, 41, 42}), "target:41(1) target:42 source:39");
    Release(250, 50);
    EXPECT_EQ(TakeRouted({38, 39, 40, 41, 42}), c.afterRelease);
    Press(250, 50);
    EXPECT_EQ(TakeRouted({38, 39, 40, 41, 42}), c.afterNextPress);
    Release(250, 50);
    In([&] { EXPECT_EQ(FrameLookup(target)->state & FRAME_STATE_DROP_TARGET, 0u); });
}

const DragCase s_dragCases[] = {
    {"EndsOnRelease", 0, true, "target:42 target:40 source:38 target:41(0)", ""},
    {"EndsOnNextPress", FRAME_DRAG_END_ON_PRESS, true, "", "target:42 target:40 source:38 target:41(0)"},
    {"NeverAccepted", 0, false, "target:42 source:38 target:41(0)", ""},
};
INSTANTIATE_TEST_SUITE_P(Cases, FrameDragTest, ::testing::ValuesIn(s_dragCases),
                         [] (const ::testing::TestParamInfo<DragCase> & info) { return info.param.name; });

TEST_F(FrameMouseTest, TheEphemeralFrameStaysForItsParentAndClosesElsewhere) {
    FrameId parent = 0, ephemeral = 0, other = 0;
    In([&] {
        parent    = Place("parent", 0, 0, 0, 300, 300);
        ephemeral = Place("ephemeral", parent, 100, 100, 100, 100, FRAME_STYLE_EPHEMERAL);
        other     = Place("other", 0, 400, 0, 100, 100);
        FrameLayoutProcess();
    });
    Press(20, 20);
    Release(20, 20);
    Press(150, 150);
    Release(150, 150);
    In([&] { EXPECT_TRUE(FrameIsValid(ephemeral)) << "a click on its parent and inside it keeps it"; });
    Press(450, 50);
    Release(450, 50);
    In([&] { EXPECT_FALSE(FrameIsValid(ephemeral)); });
    (void)other;
}

TEST_F(FrameMouseTest, EscapeClosesTheEphemeralFrameAndANewOneReplacesTheOld) {
    FrameId first = 0, second = 0;
    In([&] {
        first  = Place("first", 0, 0, 0, 100, 100, FRAME_STYLE_EPHEMERAL);
        second = Place("second", 0, 200, 0, 100, 100, FRAME_STYLE_EPHEMERAL);
        EXPECT_FALSE(FrameIsValid(first));
    });
    KeyDown(KEY_ESCAPE);
    KeyUp(KEY_ESCAPE);
    In([&] { EXPECT_FALSE(FrameIsValid(second)); });
}

TEST_F(FrameMouseTest, ButtonsThreeAndFourArriveAsKeys) {
    FrameId a = 0;
    In([&] {
        a = Place("a", 0, 0, 0, 100, 100);
        FrameSetMouseFlags(a, FRAME_MOUSE_LEFT | FRAME_MOUSE_RIGHT | FRAME_MOUSE_MIDDLE, 0);
        FrameLayoutProcess();
        FrameSetFocus(a);
    });
    Move(50, 50);
    TakeRouted();
    Press(50, 50, 3);
    Press(50, 50, 4);
    Release(50, 50, 4);
    Release(50, 50, 3);
    EXPECT_EQ(TakeRouted(), "a:32(110,0) a:32(111,0) a:34(111,1) a:34(110,1)");
}

TEST_F(FrameMouseTest, CapturedMovementGoesToThePressedFrames) {
    FrameId a = 0;
    In([&] {
        a = Place("a", 0, 0, 0, 100, 100);
        FrameLayoutProcess();
    });
    Vec2 moved = {0, 0};
    Answer(a, FRAME_MSG_MOUSE_CAPTURED, [&] (const FrameMsgHdr *, void * data, void *) {
        moved = {((FrameMouseMsg *)data)->x, ((FrameMouseMsg *)data)->y};
        return 1;
    });
    Feed({Rec(OS_INPUT_MOUSE_RELATIVE, 10, 0)});
    EXPECT_EQ(moved.x, 0.0f) << "no button is held";
    Press(50, 50);
    // Relative motion of 256 pixels right and 192 down: a quarter of the window each way.
    Feed({Rec(OS_INPUT_MOUSE_RELATIVE, WINDOW_W / 4, WINDOW_H / 4)});
    EXPECT_FLOAT_EQ(moved.x, m_rootW / 4);
    EXPECT_FLOAT_EQ(moved.y, -m_rootH / 4);
    Release(50, 50);
}

TEST_F(FrameMouseTest, TheWheelGoesToTheFrameUnderThePointerThatTakesIt) {
    FrameId a = 0;
    In([&] {
        a = Place("a", 0, 0, 0, 100, 100);
        FrameLayoutProcess();
    });
    Move(50, 50);
    Feed({Rec(OS_INPUT_WHEEL, Px(50), Py(50), 120)});
    EXPECT_EQ(TakeRouted({FRAME_MSG_WHEEL}), "") << "the frame does not take the wheel";
    In([&] { FrameSetMouseFlags(a, FRAME_MOUSE_WHEEL, 0); });
    float amount = 0;
    Answer(a, FRAME_MSG_WHEEL, [&] (const FrameMsgHdr *, void * data, void *) {
        memcpy(&amount, &((FrameMouseMsg *)data)->button, sizeof(amount));
        return 1;
    });
    Feed({Rec(OS_INPUT_WHEEL, Px(50), Py(50), -120)});
    EXPECT_EQ(TakeRouted({FRAME_MSG_WHEEL}), "a:47");
    EXPECT_EQ(amount, -120.0f);
}

TEST_F(FrameMouseTest, DestroyingAPressedFrameReleasesItsButton) {
    FrameId a = 0;
    In([&] {
        a = Place("a", 0, 0, 0, 100, 100);
        FrameLayoutProcess();
    });
    Press(50, 50);
    TakeRouted();
    In([&] { FrameDestroy(a); });
    EXPECT_EQ(TakeRouted({FRAME_MSG_MOUSE_UP, FRAME_MSG_MOUSE_FOCUS}), "a:46(b0,over0) a:37(0)");
    Release(50, 50);
    EXPECT_EQ(TakeRouted({FRAME_MSG_MOUSE_UP}), "");
}

TEST_F(FrameMouseTest, TheHoverFollowsFramesThatAppearAndHideUnderAStillPointer) {
    Move(50, 50);
    In([&] { EXPECT_EQ(FrameGetMouseFocus(), 1u) << "the root"; });
    FrameId a = 0;
    In([&] {
        a = Place("a", 0, 0, 0, 100, 100);
        FrameLayoutProcess();
    });
    Feed({});
    In([&] { EXPECT_EQ(FrameGetMouseFocus(), a); });
    In([&] { FrameChangeState(FrameLookup(a), FRAME_STATE_HIDDEN, 0, 0); });
    Feed({});
    In([&] { EXPECT_EQ(FrameGetMouseFocus(), 1u); });
    EXPECT_EQ(TakeRouted({FRAME_MSG_MOUSE_FOCUS}), "a:37(1) a:37(0)");
}

TEST_F(FrameMouseTest, SwitchingThePointerSourceReleasesWhatTheOldOneHeld) {
    FrameId a = 0;
    u32     flags = 0;
    In([&] {
        a = Place("a", 0, 0, 0, 100, 100);
        FrameLayoutProcess();
        FrameSetFocus(a);
    });
    Answer(a, FRAME_MSG_MOUSE_DOWN, [&] (const FrameMsgHdr *, void * data, void *) {
        flags = ((FrameMouseMsg *)data)->flags;
        return 1;
    });
    Move(50, 50);
    Press(50, 50);
    Press(50, 50, 3);
    TakeRouted();
    In([] { FrameMouseSetPointerMode(FRAME_POINTER_TOUCH); });
    EXPECT_EQ(TakeRouted({FRAME_MSG_MOUSE_UP, FRAME_MSG_KEY_UP}), "a:46(b0,over1) a:34(110,1)");
    // Only the source in use is routed: touch as the mouse with its flag; the mouse's press is not dropped.
    In([&] {
        FrameMouseSourceDown(FRAME_POINTER_GAMEPAD, 0, 0.01f, 0.01f, 0);
        FrameMouseSourceDown(FRAME_POINTER_TOUCH, 0, 0.01f, 0.01f, 0);
        FrameMouseSourceUp(FRAME_POINTER_TOUCH, 0, 0.01f, 0.01f);
    });
    EXPECT_EQ(TakeRouted({FRAME_MSG_MOUSE_DOWN, FRAME_MSG_MOUSE_UP}), "a:36(b0,over1) a:46(b0,over1)");
    EXPECT_EQ(flags, (u32)FRAME_MOUSE_FROM_TOUCH);
    // A mouse press while the gamepad cursor is the source is dropped.
    In([] { FrameMouseSetPointerMode(FRAME_POINTER_GAMEPAD); });
    Release(50, 50);
    Release(50, 50, 3);
    Press(50, 50);
    EXPECT_EQ(TakeRouted({FRAME_MSG_MOUSE_DOWN}), "");
    In([] { FrameMouseSetPointerMode(FRAME_POINTER_MOUSE); });
    Release(50, 50);
}

TEST_F(FrameMouseTest, TheGamepadCursorFindsTheNearestFrameWithinItsRadius) {
    struct Case {
        float       x;
        const char * focus;
    };
    // a spans 0..100, b 115..200 (inside its parent p, 110..300), all 0..100 up; the radius is 20.
    const Case cases[] = {
        {105, "a"},     // 5 from a, 10 from b
        {111, "b"},     // 11 from a, 4 from b; p holds the point but encloses b
        {150, "b"},     // inside b, and inside p below it
        {250, "p"},
        {350, "root"},  // 50 from p: beyond the radius, so nothing encloses a best
    };
    In([&] {
        Place("a", 0, 0, 0, 100, 100);
        FrameId p = Place("p", 0, 110, 0, 190, 100);
        Place("b", p, 5, 0, 85, 100);
        FrameLayoutProcess();
        FrameMouseSetCursorRadius(20);
        FrameMouseSetPointerMode(FRAME_POINTER_GAMEPAD);
    });
    for (const Case & c : cases) {
        SCOPED_TRACE(c.x);
        In([&] {
            FrameMouseSourceMove(FRAME_POINTER_GAMEPAD, c.x / m_rootW, 50 / m_rootH);
            EXPECT_EQ(FrameScriptName(FrameGetMouseFocus()), c.focus);
        });
    }
    In([] { FrameMouseSetPointerMode(FRAME_POINTER_MOUSE); });
}

// The event engine delivers buttons below EVENT_INPUT_BUTTONS; the masks are indexed by it.
TEST_F(FrameMouseTest, AButtonBeyondTheMasksIsAFault) {
    EventMouseRecord bad = {7, 0, 0.5f, 0.5f, 0, 0};
    EXPECT_ASSERTION_DEATH(
        {
            EventQueueAppend(drive.context, EVENT_MOUSE_DOWN, &bad, sizeof(bad));
            drive.Turn();
        },
        "button < BUTTONS");
    EXPECT_ASSERTION_DEATH(
        {
            EventQueueAppend(drive.context, EVENT_MOUSE_UP, &bad, sizeof(bad));
            drive.Turn();
        },
        "button < BUTTONS");
}

}  // namespace
