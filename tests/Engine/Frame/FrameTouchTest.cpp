// FrameTouchTest: touches from the platform's records to the frames: the frame a touch lands on keeps it, the first
// touch that no frame keeps drives the mouse, and double taps.
#include "FrameRouteTestFixture.h"

namespace {

class FrameTouchTest : public FrameRouteTest {
protected:
    void SetUp () override {
        FrameRouteTest::SetUp();
        Touches().clear();
        RecordBeforeRouting(Record);
    }
    void TearDown () override {
        FrameRouteTest::TearDown();
        Touches().clear();
    }

    void TouchDown (u32 slot, float x, float y, u32 ms = 16) {
        Feed({Rec(OS_INPUT_TOUCH_DOWN, Px(x), Py(y), (i32)slot)}, ms);
    }
    void TouchMove (u32 slot, float x, float y) { Feed({Rec(OS_INPUT_TOUCH_MOVE, Px(x), Py(y), (i32)slot)}); }
    void TouchUp (u32 slot, float x, float y) { Feed({Rec(OS_INPUT_TOUCH_UP, Px(x), Py(y), (i32)slot)}); }

    // The touch messages as "frame:msg(index,over,touch state)", the mouse's 36 with its flags, 44 and 46 with
    // over, and notify 6 to the frame itself; taking them empties the log.
    static std::string TakeTouches () {
        std::string out;
        for (const std::string & entry : Touches())
            out += (out.empty() ? "" : " ") + entry;
        Touches().clear();
        return out;
    }

    // The last touch message's point.
    static inline Vec2 s_lastPoint;

    // A frame that keeps every touch it gets from the mouse.
    static void Keep (FrameId id) {
        Answer(id, FRAME_MSG_TOUCH_DOWN, [] (const FrameMsgHdr *, void *, void * result) {
            *(u32 *)result = 1;
            return 1;
        });
    }

private:
    static std::vector<std::string> & Touches () {
        static std::vector<std::string> s_touches;
        return s_touches;
    }

    static void Record (const FrameMsgHdr * hdr, void * data) {
        std::string entry = FrameScriptName(hdr->frameId) + ":" + std::to_string(hdr->msgId);
        switch (hdr->msgId) {
            case FRAME_MSG_TOUCH_ENDED:
            case FRAME_MSG_TOUCH_DOWN:
            case FRAME_MSG_TOUCH_MOVE:
            case FRAME_MSG_TOUCH_UP: {
                const FrameTouchMsg * msg = (const FrameTouchMsg *)data;
                entry += "(i" + std::to_string(msg->index) + ",over" + std::to_string(msg->over) + ",s" +
                         std::to_string(msg->touchState) + ")";
                s_lastPoint = {msg->x, msg->y};
                break;
            }
            case FRAME_MSG_MOUSE_DOWN:
                entry += "(f" + std::to_string(((const FrameMouseMsg *)data)->flags) + ")";
                break;
            case FRAME_MSG_MOUSE_MOVE:
            case FRAME_MSG_MOUSE_UP:
                entry += "(over" + std::to_string(((const FrameMouseMsg *)data)->over) + ")";
                break;
            case FRAME_MSG_NOTIFY_SELF: {
                u32 notifyId = ((const FrameNotifyRecord *)data)->notifyId;
                if (notifyId != FRAME_NOTIFY_TOUCH_DOWN)
                    return;
                entry += "/" + std::to_string(notifyId);
                break;
            }
            default:
                return;
        }
        Touches().push_back(entry);
    }
};

TEST_F(FrameTouchTest, ASecondFingerReachesAFrameHoldingOneOnlyWhenItTakesSeveral) {
    struct Case {
        u32         flags;
        const char * down;
        const char * move;
    };
    const Case cases[] = {
        {FRAME_TOUCH_TAKE, "", ""},
        {FRAME_TOUCH_TAKE | FRAME_TOUCH_MULTIPLE, "a:61(i1,over1,s3) a:50/6", "a:62(i1,over0,s3)"},
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(c.flags);
        FrameId a = 0, b = 0;
        In([&] {
            a = Place("a", 0, 0, 0, 200, 200);
            b = Place("b", 0, 300, 0, 200, 200);
            FrameSetTouchParams(a, c.flags, 0);
            FrameLayoutProcess();
        });
        TakeTouches();
        // The first finger becomes the mouse's left button on the frame.
        TouchDown(0, 50, 50, 1000);
        EXPECT_EQ(TakeTouches(), "a:61(i0,over1,s1) a:50/6 a:44(over1) a:36(f4)");
        In([] { EXPECT_EQ(FrameGetPointerMode(), (u32)FRAME_POINTER_TOUCH); });
        // The second finger lands beside the first and slides onto b: the mouse, held on a, does not follow.
        TouchDown(1, 100, 100);
        EXPECT_EQ(TakeTouches(), c.down);
        TouchMove(1, 350, 100);
        EXPECT_EQ(TakeTouches(), c.move);
        TouchUp(1, 350, 100);
        TouchUp(0, 50, 50);
        EXPECT_EQ(TakeTouches(), std::string(c.flags & FRAME_TOUCH_MULTIPLE ? "a:63(i1,over0,s1) " : "") +
                                     "a:63(i0,over0,s0) a:46(over1)");
        In([&] {
            FrameDestroy(a);
            FrameDestroy(b);
        });
    }
}

TEST_F(FrameTouchTest, ANonZeroAnswerToTouchDownKeepsTheTouchFromTheMouse) {
    for (bool keep : {true, false}) {
        SCOPED_TRACE(keep);
        FrameId a = 0;
        In([&] {
            a = Place("a", 0, 0, 0, 200, 200);
            FrameSetTouchParams(a, FRAME_TOUCH_TAKE, 0);
            FrameLayoutProcess();
        });
        if (keep)
            Keep(a);
        else
            Answer(a, FRAME_MSG_TOUCH_DOWN, [] (const FrameMsgHdr *, void *, void *) { return 0; });
        TakeTouches();
        TouchDown(0, 50, 50);
        TouchMove(0, 60, 50);
        TouchUp(0, 60, 50);
        EXPECT_EQ(TakeTouches(), keep ? "a:61(i0,over1,s1) a:50/6 a:62(i0,over1,s1) a:63(i0,over0,s0)"
                                      : "a:61(i0,over1,s1) a:50/6 a:44(over1) a:36(f4) a:62(i0,over1,s1) a:44(over1) "
                                        "a:63(i0,over0,s0) a:46(over1)");
        In([&] {
            EXPECT_EQ(FrameGetPointerMode(), (u32)(keep ? FRAME_POINTER_MOUSE : FRAME_POINTER_TOUCH));
            FrameDestroy(a);
        });
    }
}

// Times through the engine's clock: each record's turn moves it on by the turn's milliseconds.
TEST_F(FrameTouchTest, TapsOfOneIndexWithinHalfASecondDoubleClick) {
    struct Case {
        u32 slot;
        u32 gapMs;
        u32 flags;  // of the second tap's press
    };
    const Case cases[] = {
        {0, 400, FRAME_MOUSE_FROM_TOUCH | FRAME_MOUSE_DOUBLE_CLICK},
        {0, 600, FRAME_MOUSE_FROM_TOUCH},
        {1, 100, FRAME_MOUSE_FROM_TOUCH},
    };
    // A frame that takes no touches gets the touch as the mouse's target, and the mouse's press.
    auto tap = [] (u32 slot, u32 flags) {
        std::string i = std::to_string(slot);
        return "a:61(i" + i + ",over1,s" + std::to_string(1u << slot) + ") a:50/6 a:44(over1) a:36(f" +
               std::to_string(flags) + ") a:63(i" + i + ",over0,s0) a:46(over1)";
    };
    FrameId a = 0;
    In([&] {
        a = Place("a", 0, 0, 0, 200, 200);
        FrameLayoutProcess();
    });
    for (const Case & c : cases) {
        SCOPED_TRACE(c.gapMs);
        TouchDown(0, 50, 50, 2000);
        TouchUp(0, 50, 50);
        EXPECT_EQ(TakeTouches(), tap(0, FRAME_MOUSE_FROM_TOUCH));
        TouchDown(c.slot, 50, 50, c.gapMs - 16);
        TouchUp(c.slot, 50, 50);
        EXPECT_EQ(TakeTouches(), tap(c.slot, c.flags));
    }
    In([&] { FrameDestroy(a); });
}

TEST_F(FrameTouchTest, ACapturedTouchStaysWithItsFrameOverZeroElsewhere) {
    FrameId a = 0, b = 0;
    In([&] {
        a = Place("a", 0, 100, 50, 200, 200);
        b = Place("b", 0, 400, 50, 200, 200);
        FrameSetTouchParams(a, FRAME_TOUCH_TAKE, 0);
        FrameSetTouchParams(b, FRAME_TOUCH_TAKE, 0);
        FrameLayoutProcess();
    });
    Keep(a);
    Keep(b);
    TakeTouches();
    TouchDown(0, 130, 70);
    EXPECT_EQ(TakeTouches(), "a:61(i0,over1,s1) a:50/6");
    // Relative to the receiver's client origin.
    EXPECT_NEAR(s_lastPoint.x, 30, 2);
    EXPECT_NEAR(s_lastPoint.y, 20, 2);
    TouchMove(0, 450, 100);
    EXPECT_EQ(TakeTouches(), "a:62(i0,over0,s1)");
    EXPECT_NEAR(s_lastPoint.x, 350, 2);
    TouchMove(0, 150, 100);
    EXPECT_EQ(TakeTouches(), "a:62(i0,over1,s1)");
    TouchUp(0, 450, 100);
    EXPECT_EQ(TakeTouches(), "a:63(i0,over0,s0)");
    In([&] {
        FrameDestroy(a);
        FrameDestroy(b);
    });
}

// The event engine never sends a touch ended; the routing still takes one.
TEST_F(FrameTouchTest, ATouchEndedWithoutReleaseLeavesTheMouseHeld) {
    FrameId a = 0;
    In([&] {
        a = Place("a", 0, 0, 0, 200, 200);
        FrameSetTouchParams(a, FRAME_TOUCH_TAKE, 0);
        FrameLayoutProcess();
    });
    TakeTouches();
    TouchDown(2, 50, 50);
    EXPECT_EQ(TakeTouches(), "a:61(i2,over1,s4) a:50/6 a:44(over1) a:36(f4)");
    EventTouchRecord ended = {2, 50 / m_rootW, 50 / m_rootH, 0, 0};
    ASSERT_TRUE(EventQueueAppend(drive.context, 42, &ended, sizeof(ended)));
    drive.Turn(16);
    EXPECT_EQ(TakeTouches(), "a:60(i2,over0,s0)");
    // The touch is gone from the frame, but it still drives the mouse until its release.
    TouchMove(2, 60, 50);
    TouchUp(2, 60, 50);
    EXPECT_EQ(TakeTouches(), "a:44(over1) a:46(over1)");
    In([&] { FrameDestroy(a); });
}

TEST_F(FrameTouchTest, AFrameThatDiesLetsGoOfItsTouches) {
    FrameId a = 0;
    In([&] {
        a = Place("a", 0, 0, 0, 200, 200);
        FrameSetTouchParams(a, FRAME_TOUCH_TAKE | FRAME_TOUCH_MULTIPLE, 0);
        FrameLayoutProcess();
    });
    Keep(a);
    TouchDown(0, 50, 50);
    TouchDown(3, 60, 60);
    TakeTouches();
    In([&] { FrameDestroy(a); });
    EXPECT_EQ(TakeTouches(), "a:63(i0,over0,s8) a:63(i3,over0,s0)");
    TouchUp(0, 50, 50);
    TouchUp(3, 60, 60);
    EXPECT_EQ(TakeTouches(), "");
}

// The event engine keeps its touch slots below 32, the bits of a frame's touch state.
TEST_F(FrameTouchTest, AnIndexBeyondTheTouchStateIsAFault) {
    EventTouchRecord bad = {32, 0.5f, 0.5f, 0, 0};
    EXPECT_ASSERTION_DEATH(
        {
            EventQueueAppend(drive.context, EVENT_TOUCH_DOWN, &bad, sizeof(bad));
            drive.Turn();
        },
        "index < TOUCH_INDICES");
}

}  // namespace
