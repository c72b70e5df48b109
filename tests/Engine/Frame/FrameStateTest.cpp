// FrameStateTest: shown and enabled frames, the interface hidden by count, the gamepad mode and the hit tests over
// the drawn frames.
#include "FrameTestFixture.h"

#include "Engine/Frame/FrameForTest.h"

#include "Base/Os/Win32/OsInput.h"
#include "Engine/Event/EventInput.h"

namespace {

class FrameStateTest : public FrameSystemTest {
protected:
    void SetUp () override {
        FrameSystemTest::SetUp();
        for (FrameProc & base : FrameScripts().base)
            base = FrameDefProc;
        In([] { FrameComputeMetrics(1024, 768, 1.0f); });
    }

    // "frame:msg=data" for the messages that carry a plain value.
    static void LogValuesOf (u32 msgId) {
        FrameScripts().quiet[0] = true;
        FrameScripts().on[0]    = [msgId] (const FrameMsgHdr * hdr, void * data, void * result) {
            if (hdr->msgId == msgId)
                FrameScripts().log.push_back(FrameScriptName(hdr->frameId) + ":" + std::to_string(msgId) + "=" +
                                             std::to_string((uintptr_t)data));
            return FrameCallNext(hdr, data, result);
        };
    }
    // "index/active" for every broadcast 70 the frame hears.
    static void LogGamepadModes (FrameId listener) {
        FrameScripts().quiet[0] = true;
        FrameScripts().on[0]    = [] (const FrameMsgHdr * hdr, void * data, void * result) {
            if (hdr->msgId == FRAME_MSG_GAMEPAD_MODE) {
                const FrameMsgGamepadMode * mode = (const FrameMsgGamepadMode *)data;
                FrameScripts().log.push_back(std::to_string(mode->index) + "/" + std::to_string(mode->active));
            }
            return FrameCallNext(hdr, data, result);
        };
        FrameRegister(listener, FRAME_MSG_GAMEPAD_MODE);
        FrameScripts().log.clear();
    }

    static void PlaceAt (FrameId id, float x, float y, float w, float h) {
        FrameSetRect(id, Vec2 { x, y }, Vec2 { w, h });
        FrameLayoutProcess();
    }
    static std::vector<FrameId> DrawOrder () {
        u32                  count  = 0;
        Frame **             frames = FrameCacheGetFrames(&count);
        std::vector<FrameId> out;
        for (u32 i = 0; i < count; ++i)
            out.push_back(frames[i]->msg.m_id);
        return out;
    }
    static bool OrderBuilt () {
        bool order, commands;
        FrameCacheGetBuiltForTest(&order, &commands);
        return order;
    }
    static FrameId IdOf (const Frame * frame) { return frame ? frame->msg.m_id : 0; }
};

//============================================================================
// Shown and enabled
//============================================================================
TEST_F(FrameStateTest, ShowAndEnableSendTheirMessageOnlyWhenTheFramesOwnBitChanges) {
    static const struct {
        const char * name;
        void (*set)(FrameId, bool);
        bool (*get)(FrameId);
        u32 msgId;
    } cases[] = {
        { "show", FrameShow, FrameIsShown, FRAME_MSG_SHOW },
        { "enable", FrameEnable, FrameIsEnabled, FRAME_MSG_ENABLE },
    };
    for (const auto & c : cases) {
        In([&] {
            LogValuesOf(c.msgId);
            FrameId a = Make("a");
            c.set(a, true);
            EXPECT_EQ(TakeLog(), "") << c.name << ": already so";
            c.set(a, false);
            c.set(a, false);
            EXPECT_FALSE(c.get(a)) << c.name;
            c.set(a, true);
            EXPECT_TRUE(c.get(a)) << c.name;
            std::string expected = "a:" + std::to_string(c.msgId) + "=0 a:" + std::to_string(c.msgId) + "=1";
            EXPECT_EQ(TakeLog(), expected) << c.name;
            FrameDestroy(a);
        });
    }
}

TEST_F(FrameStateTest, AShownFrameUnderAHiddenParentIsNotVisibleAndLeavesTheDrawing) {
    In([this] {
        FrameId parent = Make("parent");
        FrameId child  = Make("child", parent);
        EXPECT_TRUE(FrameIsVisible(child));
        FrameShow(parent, false);
        EXPECT_TRUE(FrameIsShown(child));
        EXPECT_FALSE(FrameIsVisible(child));
        EXPECT_EQ(DrawOrder(), (std::vector<FrameId> { 1 }));
        FrameShow(parent, true);
        EXPECT_TRUE(FrameIsVisible(child));
        EXPECT_EQ(DrawOrder(), (std::vector<FrameId> { 1, parent, child }));
    });
}

TEST_F(FrameStateTest, ADisabledParentDisablesTheTreeUpToThePopupThatHoldsIt) {
    In([] {
        FrameId outer = Make("outer");
        FrameId popup = Make("popup", outer, 0, FRAME_STYLE_POPUP);
        FrameId plain = Make("plain", outer);
        FrameId below = Make("below", popup);
        FrameEnable(outer, false);
        EXPECT_TRUE(FrameIsEnabled(plain));
        EXPECT_FALSE(FrameIsEnabledInTree(plain));
        EXPECT_TRUE(FrameIsEnabledInTree(below)) << "the popup is a window of its own";
        FrameEnable(popup, false);
        EXPECT_FALSE(FrameIsEnabledInTree(below));
    });
}

//============================================================================
// The interface hidden by count
//============================================================================
TEST_F(FrameStateTest, HidingTheInterfaceTwiceNeedsShowingTwiceAndResetsTheDrawOrderOnlyAtTheSignChange) {
    In([this] {
        FrameId a    = Make("a");
        FrameId view = Make("view");
        FrameSetHideWithUi(view, false);
        static const struct {
            bool show;
            bool shown;
            bool reset;
        } steps[] = {
            { false, false, true },
            { false, false, false },
            { true, false, false },
            { true, true, true },
            { true, true, false },
        };
        for (size_t i = 0; i < sizeof(steps) / sizeof(steps[0]); ++i) {
            DrawOrder();
            ASSERT_TRUE(OrderBuilt()) << "step " << i;
            FrameShowUi(steps[i].show);
            EXPECT_EQ(FrameIsUiShown(), steps[i].shown) << "step " << i;
            EXPECT_EQ(!OrderBuilt(), steps[i].reset) << "step " << i;
        }
        EXPECT_EQ(DrawOrder(), (std::vector<FrameId> { 1, a, view }));
        FrameShowUi(false);
    });
}

// Mend: a frame that stopped going with the interface while it was hidden stayed undrawn until something else
// changed the tree.
TEST_F(FrameStateTest, AFrameThatStopsGoingWithTheHiddenInterfaceIsDrawnAtOnce) {
    In([this] {
        FrameId a    = Make("a");
        FrameId kept = Make("kept");
        FrameId view = Make("view");
        FrameSetHideWithUi(kept, false);
        FrameShowUi(false);
        EXPECT_EQ(DrawOrder(), (std::vector<FrameId> { kept })) << "new frames go with the interface";
        FrameSetHideWithUi(view, false);
        EXPECT_EQ(DrawOrder(), (std::vector<FrameId> { kept, view }));
        FrameSetHideWithUi(view, true);
        EXPECT_EQ(DrawOrder(), (std::vector<FrameId> { kept }));
        FrameShowUi(true);
        EXPECT_EQ(DrawOrder(), (std::vector<FrameId> { 1, a, kept, view }));
    });
}

//============================================================================
// Gamepad mode
//============================================================================
TEST_F(FrameStateTest, TheGamepadModeIsBroadcastOnceWithTheIndexAndBackWithMinusOne) {
    In([] {
        FrameId listener = Make("listener");
        LogGamepadModes(listener);
        FrameEnableGamepadSupport();
        EXPECT_EQ(FrameGetActiveGamepad(), -1);
        FrameSetGamepadActive(true, 2);
        FrameSetGamepadActive(true, 2);
        EXPECT_EQ(TakeLog(), "2/1");
        EXPECT_TRUE(FrameIsGamepadActive());
        EXPECT_EQ(FrameGetActiveGamepad(), 2);
        FrameSetGamepadActive(true, 3);
        EXPECT_EQ(TakeLog(), "3/1") << "another gamepad";
        FrameSetGamepadActive(false, 3);
        FrameSetGamepadActive(false, 1);
        EXPECT_EQ(TakeLog(), "-1/0");
        EXPECT_FALSE(FrameIsGamepadActive());
        EXPECT_EQ(FrameGetActiveGamepad(), -1);
    });
}

TEST_F(FrameStateTest, WithoutGamepadSupportTheModeNeverChangesNorIsBroadcast) {
    In([] {
        FrameId listener = Make("listener");
        LogGamepadModes(listener);
        FrameSetGamepadActive(true, 1);
        FrameSetGamepadActive(false, 0);
        FrameSetGamepadActive(true, 0);
        EXPECT_EQ(TakeLog(), "");
        EXPECT_FALSE(FrameIsGamepadActive());
        EXPECT_EQ(FrameGetActiveGamepad(), -1);
    });
}

// The support and the mode end with the frame system, so that the next start begins without them.
TEST_F(FrameStateTest, TheGamepadModeEndsWithTheFrameSystem) {
    In([] {
        FrameEnableGamepadSupport();
        FrameSetGamepadActive(true, 4);
        FrameShutdown();
        EXPECT_EQ(FrameGetActiveGamepad(), -1);
        FrameSetGamepadActive(true, 4);
        EXPECT_FALSE(FrameIsGamepadActive()) << "support is off again";
    });
}

//============================================================================
// Hit tests over the drawn frames
//============================================================================
TEST_F(FrameStateTest, HitTestFindsTheTopmostFrameWithTheMaskAndNothingBelowAModalFrame) {
    In([this] {
        FrameId low  = Make("low");
        FrameId high = Make("high");
        PlaceAt(low, 0, 0, 100, 100);
        PlaceAt(high, 50, 50, 100, 100);
        FrameLookup(high)->mouse.m_flags = 0x10;
        // The root takes the pointer wherever nothing else does; here it stands aside.
        FrameLookup(1)->mouse.m_flags = 0;
        u32 code                      = 7;
        EXPECT_EQ(IdOf(FrameHitTest(0x10, Vec2 { 60, 60 }, &code)), high);
        EXPECT_EQ(code, 1u);
        EXPECT_EQ(IdOf(FrameHitTest(0x1, Vec2 { 60, 60 }, &code)), low) << "the higher frame lacks the mask";
        EXPECT_EQ(IdOf(FrameHitTest(0x1, Vec2 { 120, 120 }, &code)), 0u);
        EXPECT_EQ(code, 0u);

        FrameId modal = Make("modal", 0, 0, FRAME_STYLE_MODAL);
        PlaceAt(modal, 200, 200, 10, 10);
        EXPECT_EQ(IdOf(FrameHitTest(0x10, Vec2 { 60, 60 }, &code)), 0u) << "below the modal frame";
        EXPECT_EQ(IdOf(FrameHitTest(0x10, Vec2 { 205, 205 }, &code)), modal);
        EXPECT_ASSERTION(FrameHitTest(0x10, Vec2 { 60, 60 }, nullptr), "element");
    });
}

TEST_F(FrameStateTest, NearestHitTestTakesTheClosestFrameTheHigherOnATieAndPassesOverItsBackground) {
    In([this] {
        FrameId back  = Make("back");
        FrameId left  = Make("left", back);
        FrameId right = Make("right", back);
        FrameId tie   = Make("tie", back);
        PlaceAt(back, 0, 0, 400, 100);
        PlaceAt(left, 10, 10, 40, 40);
        PlaceAt(right, 100, 10, 40, 40);
        PlaceAt(tie, 100, 60, 40, 20);
        FrameLookup(1)->mouse.m_flags = 0;
        u32                       code   = 0;
        FrameHitTestNearestParams params = { Vec2 { 70, 30 }, 40, 0x10, &code };
        EXPECT_EQ(IdOf(FrameHitTestNearest(params)), left) << "20 from left, 30 from right";
        EXPECT_EQ(code, 1u);
        params.point = Vec2 { 120, 55 };
        EXPECT_EQ(IdOf(FrameHitTestNearest(params)), tie) << "5 from both: the one drawn higher";
        params.point  = Vec2 { 300, 30 };
        params.radius = 1000;
        EXPECT_EQ(IdOf(FrameHitTestNearest(params)), right) << "the frame under the point holds the best whole";
        params.point  = Vec2 { 600, 30 };
        params.radius = 10;
        EXPECT_EQ(IdOf(FrameHitTestNearest(params)), 0u);
        EXPECT_EQ(code, 0u);
    });
}

//============================================================================
// Texts sent with their rect
//============================================================================
TEST_F(FrameStateTest, SendTextHandsTheTextRectAndWordsOverInArgumentOrder) {
    In([] {
        FrameId     edit = Make("edit");
        std::string got;
        FrameScripts().quiet[0] = true;
        FrameScripts().on[0]    = [&got] (const FrameMsgHdr * hdr, void * data, void * result) {
            if (hdr->msgId == FRAME_MSG_EX + 9) {
                const FrameTextRecord * r = (const FrameTextRecord *)data;
                got = std::string(r->text[0] == L'x' ? "x" : "?") + " " + std::to_string(r->length) + " " +
                      std::to_string((int)r->x0) + "," + std::to_string((int)r->y0) + "," + std::to_string((int)r->x1) +
                      "," + std::to_string((int)r->y1);
                for (u32 word : r->words)
                    got += " " + std::to_string(word);
                got += result ? " result" : "";
                return 5;
            }
            return FrameCallNext(hdr, data, result);
        };
        EXPECT_EQ(FrameSendText(edit, FRAME_MSG_EX + 9, L"xy", 2, FrameRectF { 1, 2, 3, 4 }, 10, 20, 30, 40, 50), 5);
        EXPECT_EQ(got, "x 2 1,2,3,4 10 20 30 40 50");
        EXPECT_ASSERTION(FrameSendText(edit, FRAME_MSG_EX + 9, nullptr, 0, FrameRectF {}, 0, 0, 0, 0, 0), "text");
        EXPECT_ASSERTION(FrameSendText(edit, FRAME_MSG_SHOW, L"x", 1, FrameRectF {}, 0, 0, 0, 0, 0),
                         "msgId >= FRAME_MSG_EX");
    });
}

//============================================================================
// Keys and buttons held, as the event engine keeps them
//============================================================================
std::vector<OsInputRecord> s_stateInject;

class FrameStateInputTest : public FrameWindowTest {
protected:
    void FirstTurn () override {
        CEventDrive::s_pollHook = [] (EventContext * context) {
            std::vector<OsInputRecord> records = std::move(s_stateInject);
            s_stateInject.clear();
            for (const OsInputRecord & r : records)
                EventInputTranslate(context, r);
        };
    }
    void Deliver (std::initializer_list<OsInputRecord> records) {
        s_stateInject = records;
        drive.Turn();
    }
    static OsInputRecord Input (u32 type, i32 value) {
        OsInputRecord r = {};
        r.type          = type;
        r.value         = value;
        return r;
    }
};

TEST_F(FrameStateInputTest, KeysAndButtonsReadTheStateTheEventEngineKeeps) {
    Deliver({ Input(OS_INPUT_KEY_DOWN, KEY_A), Input(OS_INPUT_BUTTON_DOWN, OS_INPUT_BUTTON_RIGHT) });
    In([] {
        EXPECT_TRUE(FrameIsKeyDown(KEY_A));
        EXPECT_TRUE(FrameGetKeyState(KEY_A));
        EXPECT_FALSE(FrameIsKeyDown(KEY_SHIFT));
        EXPECT_TRUE(FrameIsMouseButtonDown(OS_INPUT_BUTTON_RIGHT));
        EXPECT_FALSE(FrameIsMouseButtonDown(OS_INPUT_BUTTON_LEFT));
        EXPECT_ASSERTION(FrameIsKeyDown(OS_INPUT_KEYS), "key < KEYS");
        EXPECT_ASSERTION(FrameGetKeyState(OS_INPUT_KEYS), "key < KEYS");
        EXPECT_ASSERTION(FrameIsMouseButtonDown(5), "button < 5");
    });
    Deliver({ Input(OS_INPUT_KEY_UP, KEY_A), Input(OS_INPUT_BUTTON_UP, OS_INPUT_BUTTON_RIGHT) });
    In([] {
        EXPECT_FALSE(FrameIsKeyDown(KEY_A));
        EXPECT_FALSE(FrameGetKeyState(KEY_A));
        EXPECT_FALSE(FrameIsMouseButtonDown(OS_INPUT_BUTTON_RIGHT));
    });
}

}  // namespace
