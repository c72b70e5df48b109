// CtlBtnTest: buttons, check boxes and radio groups: clicks by mouse, key and message, their notifications,
// captions with their mnemonic keys, and measuring.
#include "CtlTestFixture.h"

namespace {

class CtlBtnTest : public CtlTextFixture {
protected:
    static FrameId Button (const char * name, FrameId parent, u32 style, const wchar_t * coded = nullptr) {
        const wchar_t * param[1] = { coded };
        FrameId         id       = FrameCreate(parent, style, 5, CtlBtnProc, coded ? (void *)param : nullptr, nullptr);
        FrameScripts().names[id] = name;
        return id;
    }
    static std::string Checked (std::initializer_list<FrameId> ids) {
        std::string out;
        for (FrameId id : ids)
            out += CtlBtnIsChecked(id) ? "x" : "-";
        return out;
    }
    static void Press (FrameId id) { Mouse(id, FRAME_MSG_MOUSE_DOWN, 1, 1); }
    static void Move (FrameId id, bool over) { Mouse(id, 44, over ? 1 : 0, 1); }
    static void Release (FrameId id, bool over) { Mouse(id, FRAME_MSG_MOUSE_UP, over ? 1 : 0, 0); }
};

TEST_F(CtlBtnTest, ClickingTheMiddleRadioUnchecksItsGroupOnly) {
    In([] {
        FrameId parent = Make("parent");
        FrameId r1     = Button("r1", parent, CTLBTN_STYLE_RADIO | CTLBTN_STYLE_GROUP);
        FrameId r2     = Button("r2", parent, CTLBTN_STYLE_RADIO);
        FrameId r3     = Button("r3", parent, CTLBTN_STYLE_RADIO);
        FrameId next   = Button("next", parent, CTLBTN_STYLE_RADIO | CTLBTN_STYLE_GROUP);
        FrameId after  = Button("after", parent, CTLBTN_STYLE_RADIO);
        for (FrameId id : { r1, r3, next, after })
            FrameSend(id, CTLBTN_MSG_SET_CHECKED, (void *)(uintptr_t)1, nullptr);
        EXPECT_EQ(TakeNotes(), "") << "setting the checked state notifies nothing";
        Press(r2);
        Release(r2, true);
        EXPECT_EQ(Checked({ r1, r2, r3, next, after }), "-x-xx");
        EXPECT_EQ(TakeNotes(), "8 7");
        // A checked radio button clicked again only says it was clicked.
        CtlBtnClick(r2);
        EXPECT_EQ(Checked({ r1, r2, r3, next, after }), "-x-xx");
        EXPECT_EQ(TakeNotes(), "7");
        // The last of a group walks back to the group's first button.
        CtlBtnClick(after);
        EXPECT_EQ(Checked({ r1, r2, r3, next, after }), "-x--x");
        FrameDestroy(parent);
    });
}

TEST_F(CtlBtnTest, ACheckBoxClickedTwiceSaysCheckedThenUnchecked) {
    In([] {
        FrameId parent = Make("parent");
        FrameId box    = Button("box", parent, CTLBTN_STYLE_CHECKBOX);
        Press(box);
        Release(box, true);
        EXPECT_TRUE(CtlBtnIsChecked(box));
        Press(box);
        Release(box, true);
        EXPECT_FALSE(CtlBtnIsChecked(box));
        EXPECT_EQ(TakeNotes(), "8 7 9 7");
        // Disabled, it ignores clicks, presses and keys.
        FrameEnable(box, false);
        CtlBtnClick(box);
        Press(box);
        EXPECT_FALSE(CtlBtnIsPushed(box));
        FrameMsgKey key = { KEY_SPACE, 0, 0 };
        FrameMsgDispatch(FrameLookup(box), FRAME_MSG_KEY_DOWN, &key, nullptr);
        EXPECT_EQ(TakeNotes(), "");
        FrameDestroy(parent);
    });
}

TEST_F(CtlBtnTest, PressDragOutAndReleaseDoesNotClick) {
    In([] {
        FrameId parent = Make("parent");
        FrameId button = Button("button", parent, 0);
        Press(button);
        EXPECT_TRUE(CtlBtnIsPushed(button));
        Move(button, false);
        EXPECT_FALSE(CtlBtnIsPushed(button));
        Move(button, true);
        EXPECT_TRUE(CtlBtnIsPushed(button)) << "back inside it is pushed again";
        Move(button, false);
        Release(button, false);
        EXPECT_FALSE(CtlBtnIsPushed(button));
        EXPECT_EQ(TakeNotes(), "");
        // A move without the button held changes nothing.
        Mouse(button, 44, 1, 0);
        EXPECT_FALSE(CtlBtnIsPushed(button));
        FrameDestroy(parent);
    });
}

TEST_F(CtlBtnTest, AClickOnPressStyleClicksOnThePressOnly) {
    In([] {
        FrameId parent = Make("parent");
        FrameId button = Button("button", parent, CTLBTN_STYLE_CLICK_ON_PRESS);
        Press(button);
        EXPECT_EQ(TakeNotes(), "7");
        Release(button, true);
        EXPECT_EQ(TakeNotes(), "");
        FrameDestroy(parent);
    });
}

TEST_F(CtlBtnTest, TheCaptionsMnemonicIsAKeyOfTheButtonUntilTheCaptionChanges) {
    FrameId parent = 0, button = 0;
    In([&] {
        parent = Make("parent");
        button = Button("button", parent, 0);
        CtlBtnSetTextPlain(button, L"_a");
        FrameKeyDown(KEY_A, 0);
        EXPECT_EQ(TakeNotes(), "7");
        // A new caption: its own key, the old one no more.
        CtlBtnSetTextPlain(button, L"_bc");
        FrameKeyDown(KEY_A, 0);
        EXPECT_EQ(TakeNotes(), "");
        FrameKeyDown(KEY_A + 1, 0);
        EXPECT_EQ(TakeNotes(), "7");
        // A coded caption registers its key once decoded.
        CtlBtnSetText(button, TextWordsOfRef(5).c_str());
        FrameKeyDown(KEY_A + 1, 0);
        EXPECT_EQ(TakeNotes(), "") << "the old caption's key went with it";
    });
    Arrive();
    In([&] {
        FrameKeyDown(KEY_A + ('I' - 'A'), 0);
        EXPECT_EQ(TakeNotes(), "7") << "f_ive";
        // A caption without a letter or digit after the underscore has no key; keys stay with the focus.
        CtlBtnSetTextPlain(button, L"a_ b");
        FrameKeyDown(KEY_A + ('I' - 'A'), 0);
        EXPECT_EQ(TakeNotes(), "");
        FrameDestroy(parent);
    });
}

TEST_F(CtlBtnTest, TheWidthStylesMakeTheCaptionAtLeastAMultipleOfItsHeight) {
    In([] {
        struct Case {
            u32   style;
            float multiple;
        };
        const Case cases[] = {
            { 0, 1 },
            { CTLBTN_STYLE_WIDTH_3, 3 },
            { CTLBTN_STYLE_WIDTH_4_5, 4.5f },
            { CTLBTN_STYLE_WIDTH_6, 6 },
        };
        for (const Case & c : cases) {
            FrameId button = Button("button", 0, c.style);
            CtlBtnSetTextPlain(button, L"ab");
            Vec2 caption = FrameMeasureText(button, L"ab", (u32)-1, FrameRectF { 0, 0, 200, 200 },
                                            FRAME_TEXT_ONE_LINE, FRAME_TEXT_STYLE_DEFAULT, 0, nullptr);
            ASSERT_EQ(caption.y, 10.0f);
            ASSERT_LT(caption.x, 30.0f);
            Vec2 size;
            FrameMeasure(button, { 200, 200 }, &size);
            // The button's own frame of 4 on every side comes around it.
            EXPECT_FLOAT_EQ(size.x - 8, std::max(10 * c.multiple, caption.x)) << "style " << c.style;
            EXPECT_FLOAT_EQ(size.y - 8, 10);
            FrameDestroy(button);
        }
    });
}

TEST_F(CtlBtnTest, TheButtonsMessagesCheckTheirArguments) {
    In([] {
        FrameId button = Button("button", 0, 0);
        EXPECT_ASSERTION(FrameSend(button, CTLBTN_MSG_IS_CHECKED, nullptr, nullptr), "checked");
        EXPECT_ASSERTION(FrameSend(button, CTLBTN_MSG_IS_PUSHED, nullptr, nullptr), "pushed");
        EXPECT_ASSERTION(CtlBtnSetText(button, nullptr), "codedText");
        EXPECT_ASSERTION(CtlBtnSetTextPlain(button, nullptr), "text");
        FrameDestroy(button);
    });
}

}   // namespace
