// CtlDefTest: the default control and dialog classes: the tab order of dialogs, the dialog's focus and enabled
// state, and the wheel accumulator. Keys and clicks come as the player's input through the event engine.
#include "Engine/Frame/FrameRouteTestFixture.h"

#include "Engine/Controls/Ctl.h"

namespace {

class CtlDefTest : public FrameRouteTest {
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
    static FrameId At (FrameId id, float x, float y, float w, float h) {
        FrameSetRect(id, { x, y }, { w, h });
        return id;
    }
    static std::string CurrentFocus () {
        FrameId focus = FrameGetFocus();
        return focus ? FrameScriptName(focus) : "none";
    }
    std::string FocusName () {
        std::string out;
        In([&] { out = CurrentFocus(); });
        return out;
    }
    // The frames the focus visits with Tab pressed again and again while the modifier keys are held.
    std::string Walk (std::initializer_list<u32> held, int presses) {
        std::string out = FocusName();
        for (u32 key : held)
            KeyDown(key);
        for (int i = 0; i < presses; ++i) {
            KeyDown(KEY_TAB);
            KeyUp(KEY_TAB);
            out += " " + FocusName();
        }
        for (u32 key : held)
            KeyUp(key);
        return out;
    }
    void Click (float x, float y, u32 button = 0) {
        Press(x, y, button);
        Release(x, y, button);
    }
};

TEST_F(CtlDefTest, TabWrapsFromTheLastTabStopAndShiftTabGoesBack) {
    In([] {
        FrameId dialog = Dialog("dialog");
        FrameId a      = Control("a", dialog);
        Control("b", dialog);
        Control("c", dialog);
        FrameSetFocus(a);
    });
    EXPECT_EQ(Walk({}, 4), "a b c a b");
    EXPECT_EQ(Walk({ KEY_SHIFT }, 4), "b a c b a");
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
    });
    EXPECT_EQ(Walk({}, 4), "a k1 k2 b a");
    EXPECT_EQ(Walk({ KEY_SHIFT }, 4), "a b k2 k1 a");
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
    });
    EXPECT_EQ(Walk({}, 2), "a b a");
    EXPECT_EQ(Walk({ KEY_SHIFT }, 2), "a b a");
}

TEST_F(CtlDefTest, TabWithControlOrAltMovesNothing) {
    In([] {
        FrameId dialog = Dialog("dialog");
        FrameId a      = Control("a", dialog);
        Control("b", dialog);
        FrameSetFocus(a);
    });
    const std::initializer_list<u32> held[] = {
        { KEY_ALT },
        { KEY_CONTROL },
        { KEY_ALT, KEY_CONTROL },
        { KEY_SHIFT, KEY_ALT },
        { KEY_SHIFT, KEY_CONTROL },
        { KEY_SHIFT, KEY_CONTROL, KEY_ALT },
    };
    for (const auto & keys : held)
        EXPECT_EQ(Walk(keys, 1), "a a") << "with " << keys.size() << " keys from " << *keys.begin();
    // Another key with no modifier moves nothing either.
    KeyDown(KEY_ENTER);
    KeyUp(KEY_ENTER);
    EXPECT_EQ(FocusName(), "a");
    // Tab alone still walks after the modifiers are let go.
    EXPECT_EQ(Walk({}, 1), "a b");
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
        At(Control("outside", 0), 0, 0, 100, 100);
        FrameId dialog = At(Dialog("dialog"), 200, 0, 400, 300);
        At(Control("no stop", dialog, 0), 10, 10, 50, 50);
        At(Control("a", dialog), 70, 10, 50, 50);
        FrameId b = At(Control("b", dialog), 130, 10, 50, 50);
        FrameSetMouseFlags(b, FRAME_MOUSE_RIGHT, 0);
        FrameLayoutProcess();
    });
    // A primary click on a tab stop focuses it.
    Click(50, 50);
    EXPECT_EQ(FocusName(), "outside");
    // The dialog's background, with the focus outside and then inside.
    Click(500, 200);
    EXPECT_EQ(FocusName(), "a");
    Click(355, 35);
    EXPECT_EQ(FocusName(), "b");
    Click(500, 200);
    EXPECT_EQ(FocusName(), "b");
    // A control without the style is no tab stop, and its click does not reach the dialog.
    Click(50, 50);
    Click(235, 35);
    EXPECT_EQ(FocusName(), "outside");
    // Only the primary button focuses a tab stop.
    Click(355, 35, 1);
    EXPECT_EQ(FocusName(), "outside");
}

TEST_F(CtlDefTest, AnActivatedDialogFocusesItsFirstTabStopOnlyFromOutside) {
    In([] {
        At(Make("plain"), 0, 0, 100, 100);
        At(Control("outside", 0), 0, 200, 100, 100);
        FrameId dialog = At(Dialog("dialog", 0, FRAME_STYLE_POPUP), 200, 0, 400, 300);
        At(Control("no stop", dialog, 0), 10, 10, 50, 50);
        At(Control("a", dialog), 70, 10, 50, 50);
        At(Control("b", dialog), 130, 10, 50, 50);
        FrameLayoutProcess();
    });
    Click(50, 250);
    EXPECT_EQ(FocusName(), "outside");
    // A click on the control without a tab stop reaches only it; the dialog hears it was activated.
    Click(235, 35);
    EXPECT_EQ(FocusName(), "a");
    Click(355, 35);
    EXPECT_EQ(FocusName(), "b");
    // Deactivated by a click elsewhere, it moves nothing; activated again with the focus inside, neither.
    Click(50, 50);
    EXPECT_EQ(FocusName(), "b");
    Click(235, 35);
    EXPECT_EQ(FocusName(), "b");
}

TEST_F(CtlDefTest, ADialogTakingTheFocusPassesItToItsFirstTabStopOrDropsIt) {
    In([] {
        FrameId dialog = Dialog("dialog");
        Control("no stop", dialog, 0);
        Control("a", dialog);
        FrameSetFocus(dialog);
        EXPECT_EQ(CurrentFocus(), "a");
        FrameId empty = Dialog("empty");
        Control("no stop", empty, 0);
        FrameSetFocus(empty);
        EXPECT_EQ(CurrentFocus(), "none");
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
