// CtlDefTest: the default control and dialog classes: the tab order of dialogs, the dialog's focus and enabled
// state, and the wheel accumulator. Keys and clicks arrive as the messages the routing sends to their frame.
#include "Engine/Frame/FrameTestFixture.h"

#include "Base/Os/Win32/OsInput.h"
#include "Engine/Controls/Ctl.h"

namespace {

class CtlDefTest : public FrameSystemTest {
protected:
    static FrameId Dialog (const char * name, FrameId parent = 0, u32 style = 0) {
        return Named(name, FrameCreate(parent, style, 0, CtlDefDlgProc, nullptr, nullptr));
    }
    static FrameId Control (const char * name, FrameId parent, u32 style = CTL_STYLE_TAB_STOP) {
        return Named(name, FrameCreate(parent, style, 0, CtlDefProc, nullptr, nullptr));
    }
    static FrameId Named (const char * name, FrameId id) {
        FrameScripts().names[id] = name;
        return id;
    }
    static std::string FocusName () {
        FrameId focus = FrameGetFocus();
        return focus ? FrameScriptName(focus) : "none";
    }
    // A key press as the key routing hands it to the focus.
    static void Key (u32 key, u32 modifiers) {
        FrameKeyMsg msg = { key, 0, modifiers };
        FrameMsgDispatch(FrameLookup(FrameGetFocus()), FRAME_MSG_KEY_DOWN, &msg, nullptr);
    }
    // The frames the focus visits with one key after another, from the current focus.
    static std::string Walk (u32 modifiers, int presses) {
        std::string out = FocusName();
        for (int i = 0; i < presses; ++i) {
            Key(KEY_TAB, modifiers);
            out += " " + FocusName();
        }
        return out;
    }
    static void Press (FrameId frameId) {
        FrameMouseMsg msg = { 0, 0, 1, 1, 1, 1, 0 };
        FrameMsgDispatch(FrameLookup(frameId), FRAME_MSG_MOUSE_DOWN, &msg, nullptr);
    }
};

TEST_F(CtlDefTest, TabWrapsFromTheLastTabStopAndShiftTabGoesBack) {
    In([] {
        FrameId dialog = Dialog("dialog");
        FrameId a      = Control("a", dialog);
        Control("b", dialog);
        Control("c", dialog);
        FrameSetFocus(a);
        EXPECT_EQ(Walk(0, 4), "a b c a b");
        EXPECT_EQ(Walk(0x4, 4), "b a c b a");
    });
}

TEST_F(CtlDefTest, AContainersChildrenComeBeforeIt) {
    In([] {
        FrameId dialog = Dialog("dialog");
        FrameId a      = Control("a", dialog);
        FrameId box    = Control("box", dialog);
        Control("k1", box);
        Control("k2", box);
        Control("b", dialog);
        FrameSetFocus(a);
        EXPECT_EQ(Walk(0, 4), "a k1 k2 b a");
        EXPECT_EQ(Walk(0x4, 4), "a b k2 k1 a");
    });
}

TEST_F(CtlDefTest, DisabledHiddenAndNonControlFramesAreSkipped) {
    In([] {
        FrameId dialog = Dialog("dialog");
        FrameId a      = Control("a", dialog);
        Control("disabled", dialog, CTL_STYLE_TAB_STOP | FRAME_STYLE_DISABLED);
        Control("hidden", dialog, CTL_STYLE_TAB_STOP | FRAME_STYLE_HIDDEN);
        Make("plain", dialog, 0, CTL_STYLE_TAB_STOP);
        Control("no stop", dialog, 0);
        FrameId box = Control("box", dialog, CTL_STYLE_TAB_STOP | FRAME_STYLE_DISABLED);
        Control("in disabled box", box);
        FrameId hiddenBox = Make("hidden box", dialog, 0, FRAME_STYLE_HIDDEN);
        Control("in hidden box", hiddenBox);
        Control("b", dialog);
        FrameSetFocus(a);
        EXPECT_EQ(Walk(0, 2), "a b a");
        EXPECT_EQ(Walk(0x4, 2), "a b a");
    });
}

TEST_F(CtlDefTest, TabWithControlOrAltMovesNothing) {
    In([] {
        FrameId dialog = Dialog("dialog");
        FrameId a      = Control("a", dialog);
        Control("b", dialog);
        FrameSetFocus(a);
        for (u32 modifiers : { 0x1u, 0x2u, 0x3u, 0x5u, 0x6u, 0x7u })
            EXPECT_EQ(Walk(modifiers, 1), "a a") << "modifiers " << modifiers;
        // Another key with no modifier moves nothing either.
        Key(KEY_ENTER, 0);
        EXPECT_EQ(FocusName(), "a");
    });
}

TEST_F(CtlDefTest, DisablingADialogDisablesAllButWindowsOfTheirOwn) {
    In([] {
        FrameId dialog = Dialog("dialog");
        FrameId a      = Control("a", dialog);
        FrameId box    = Make("box", dialog);
        FrameId inBox  = Control("in box", box);
        FrameId own    = Make("own", dialog, 0, FRAME_STYLE_POPUP);
        FrameId inOwn  = Control("in own", own);
        FrameEnable(dialog, false);
        EXPECT_FALSE(FrameIsEnabled(a));
        EXPECT_FALSE(FrameIsEnabled(box));
        EXPECT_FALSE(FrameIsEnabled(inBox));
        EXPECT_TRUE(FrameIsEnabled(own));
        EXPECT_TRUE(FrameIsEnabled(inOwn));
        FrameEnable(own, false);
        FrameEnable(dialog, true);
        EXPECT_TRUE(FrameIsEnabled(a));
        EXPECT_TRUE(FrameIsEnabled(box));
        EXPECT_TRUE(FrameIsEnabled(inBox));
        EXPECT_FALSE(FrameIsEnabled(own));
    });
}

TEST_F(CtlDefTest, AClickOnTheDialogFocusesItsFirstTabStopOnlyFromOutside) {
    In([] {
        FrameId outside = Control("outside", 0);
        FrameId dialog  = Dialog("dialog");
        Control("no stop", dialog, 0);
        Control("a", dialog);
        FrameId b = Control("b", dialog);
        FrameSetFocus(outside);
        Press(dialog);
        EXPECT_EQ(FocusName(), "a");
        FrameSetFocus(b);
        Press(dialog);
        EXPECT_EQ(FocusName(), "b");
        // A primary click on a tab stop focuses it; on a control without the style it does not.
        Press(outside);
        EXPECT_EQ(FocusName(), "outside");
        Press(FrameGetChild(dialog, 0));
        EXPECT_EQ(FocusName(), "outside");
    });
}

TEST_F(CtlDefTest, AnActivatedDialogFocusesItsFirstTabStopOnlyFromOutside) {
    In([] {
        FrameId outside = Control("outside", 0);
        FrameId dialog  = Dialog("dialog");
        Control("a", dialog);
        FrameId b = Control("b", dialog);
        FrameSetFocus(outside);
        FrameMsgDispatch(FrameLookup(dialog), FRAME_MSG_ACTIVATE, (void *)(uintptr_t)0, nullptr);
        EXPECT_EQ(FocusName(), "outside") << "deactivation moves nothing";
        FrameMsgDispatch(FrameLookup(dialog), FRAME_MSG_ACTIVATE, (void *)(uintptr_t)1, nullptr);
        EXPECT_EQ(FocusName(), "a");
        FrameSetFocus(b);
        FrameMsgDispatch(FrameLookup(dialog), FRAME_MSG_ACTIVATE, (void *)(uintptr_t)1, nullptr);
        EXPECT_EQ(FocusName(), "b");
    });
}

TEST_F(CtlDefTest, ADialogTakingTheFocusPassesItToItsFirstTabStopOrDropsIt) {
    In([] {
        FrameId dialog = Dialog("dialog");
        Control("no stop", dialog, 0);
        Control("a", dialog);
        FrameSetFocus(dialog);
        EXPECT_EQ(FocusName(), "a");
        FrameId empty = Dialog("empty");
        Control("no stop", empty, 0);
        FrameSetFocus(empty);
        EXPECT_EQ(FocusName(), "none");
    });
}

TEST_F(CtlDefTest, TheDefaultClassesCheckTheirChain) {
    In([] {
        FrameId plain = Make("plain");
        FrameMsgHdr hdr   = { plain, FRAME_MSG_CREATE, nullptr, 0, 0, 0 };
        void *      param = nullptr;
        hdr.param         = &param;
        EXPECT_ASSERTION(CtlDefProc(&hdr, nullptr, nullptr), "FrameHasClass(frameId, CtlDefProc)");
        EXPECT_ASSERTION(CtlDefDlgProc(&hdr, nullptr, nullptr), "FrameHasClass(frameId, CtlDefDlgProc)");
    });
}

TEST(CtlWheelTest, StepsComeWholeAndAReversalDropsTheRemainder) {
    struct Case {
        float flag;
        float deltas[3];
        float steps[3];
    };
    const Case cases[] = {
        { 1, { 60, 60, 0 }, { 0, 120, 0 } },
        { 1, { 100, -130, -110 }, { 0, -120, -120 } },
        { 0, { 100, -130, 150 }, { 0, 0, 120 } },
        { 1, { 250, 0, -10 }, { 240, 0, 0 } },
    };
    for (const Case & c : cases) {
        CWheelAccumulator wheel;
        wheel.Init(-120, (u8)c.flag);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(wheel.Add(c.deltas[i]), c.steps[i]) << "flag " << c.flag << " step " << i;
    }
}

}   // namespace
