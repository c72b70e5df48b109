// CtlBtnTest: buttons, check boxes and radio groups: clicks by mouse, key and message, their notifications,
// captions with their mnemonic keys, and measuring.
#include "CtlTestFixture.h"

namespace {

// A key pressed and released, as the player types it.
void TypeKey (u32 key) {
    FrameKeyDown(key, 0);
    FrameKeyUp(key);
}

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
        FrameKeyMsg key = { KEY_SPACE, 0, 0 };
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
        TypeKey(KEY_A);
        EXPECT_EQ(TakeNotes(), "7");
        // A new caption: its own key, the old one no more.
        CtlBtnSetTextPlain(button, L"_bc");
        TypeKey(KEY_A);
        EXPECT_EQ(TakeNotes(), "");
        TypeKey(KEY_A + 1);
        EXPECT_EQ(TakeNotes(), "7");
        // A coded caption registers its key once decoded.
        CtlBtnSetText(button, TextWordsOfRef(5).c_str());
        TypeKey(KEY_A + 1);
        EXPECT_EQ(TakeNotes(), "") << "the old caption's key went with it";
    });
    Arrive();
    In([&] {
        TypeKey(KEY_A + ('I' - 'A'));
        EXPECT_EQ(TakeNotes(), "7") << "f_ive";
        // A caption without a letter or digit after the underscore has no key; keys stay with the focus.
        CtlBtnSetTextPlain(button, L"a_ b");
        TypeKey(KEY_A + ('I' - 'A'));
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

TEST_F(CtlBtnTest, HotKeyStylesRegisterTheirKeysAgainstOrUnderTheFocus) {
    In([] {
        FrameId parent = Make("parent");
        FrameId focus  = Make("focus", parent);
        FrameId cancel = Button("cancel", parent, CTLBTN_STYLE_CANCEL);
        FrameId enter  = Button("enter", parent, CTLBTN_STYLE_ENTER);
        Button("default", parent, CTLBTN_STYLE_DEFAULT);
        (void)cancel;
        (void)enter;
        struct Case {
            u32         key;
            bool        focused;
            const char * clicked;
        };
        const Case cases[] = {
            { KEY_ESCAPE, true, "cancel" },     // preferred: over the focus
            { KEY_ENTER, true, "enter" },       // preferred over the focus and over the default button
            { KEY_PAD_ENTER, true, "enter" },
            { KEY_SPACE, true, "focus" },       // plain: the focus keeps it
            { KEY_SPACE, false, "default" },    // without a focus the later registration
        };
        for (const Case & c : cases) {
            FrameSetFocus(c.focused ? focus : 0);
            FrameScripts().log.clear();
            TypeKey(c.key);
            std::string got;
            for (const std::string & entry : FrameScripts().log) {
                if (entry == "focus:32")
                    got = "focus";
                else if (entry.find("49/7") != std::string::npos)
                    got = entry;
            }
            std::string expected = c.clicked;
            if (expected != "focus")
                expected = "parent:49/7";
            EXPECT_EQ(got, expected) << "key " << c.key;
        }
        FrameSetFocus(0);
        FrameDestroy(parent);
    });
}

// A skin above the button: its metrics, and what the button asks it to draw.
CtlBtnMetrics            s_skinMetrics;
std::vector<std::string> s_skinDrawn;

i32 SkinProc (const FrameMsgHdr * hdr, void * data, void * result) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_CREATE:
            ((FrameClassCreate *)data)->baseProc = CtlBtnProc;
            return 0;
        case CTLBTN_MSG_GET_METRICS:
            *(CtlBtnMetrics *)result = s_skinMetrics;
            return 0;
        case FRAME_MSG_DRAW_ELEMENT: {
            const FrameDrawElement * add = (const FrameDrawElement *)data;
            char                     line[96];
            snprintf(line, sizeof(line), "element %u value %u layer %u {%g %g %g %g}", add->element, add->value,
                     add->layer, add->x0, add->y0, add->x1, add->y1);
            s_skinDrawn.push_back(line);
            break;
        }
        case CTLBTN_MSG_DRAW_TEXT: {
            const CtlBtnTextRecord * text = (const CtlBtnTextRecord *)data;
            char                     line[96];
            snprintf(line, sizeof(line), " layout %u render %u skip %u {%g %g %g %g}", text->layoutFlags,
                     text->renderFlags, text->skip, text->rect.x0, text->rect.y0, text->rect.x1, text->rect.y1);
            s_skinDrawn.push_back("text " + CtlTestNarrow(text->text) + line);
            break;
        }
    }
    return FrameCallNext(hdr, data, result);
}

TEST_F(CtlBtnTest, ACheckBoxLaysItsMarkOutByTheSkinsMetrics) {
    In([] {
        s_skinMetrics = { 12, 14, 3, 0, 0, 0, 0, 0 };
        s_skinDrawn.clear();
        FrameId box = FrameCreate(0, CTLBTN_STYLE_CHECKBOX, 0, SkinProc, nullptr, nullptr);
        CtlBtnSetTextPlain(box, L"ab");
        Vec2 caption = FrameMeasureText(box, L"ab", (u32)-1, FrameRectF { 0, 0, 200, 200 }, 0,
                                        FRAME_TEXT_STYLE_DEFAULT, 0, nullptr);
        Vec2 size;
        FrameMeasure(box, { 200, 200 }, &size);
        EXPECT_FLOAT_EQ(size.x - 8, std::max(caption.x, 10.0f) + 17);
        EXPECT_FLOAT_EQ(size.y - 8, 12);
        FrameSetRect(box, { 10, 10 }, { 100, 40 });
        FrameLayoutProcess();
        FrameContentUpdate(0.016f);
        // The client is 92 by 32 inside the frame of 4; element 0 spans the whole frame.
        EXPECT_EQ(s_skinDrawn, (std::vector<std::string> {
                                   "element 0 value 0 layer 0 {-4 -4 96 36}",
                                   "element 1 value 0 layer 4 {0 10 14 22}",
                                   "text ab layout 4 render 2 skip 0 {17 0 92 32}",
                               }));
        // Checked, the mark is drawn with the state.
        s_skinDrawn.clear();
        FrameSend(box, CTLBTN_MSG_SET_CHECKED, (void *)(uintptr_t)1, nullptr);
        FrameContentUpdate(0.016f);
        ASSERT_EQ(s_skinDrawn.size(), 3u);
        EXPECT_EQ(s_skinDrawn[1], "element 1 value 1 layer 4 {0 10 14 22}");
        FrameDestroy(box);
    });
}

TEST_F(CtlBtnTest, AFlashingCaptionIsSkippedEveryOtherPeriod) {
    In([] {
        s_skinMetrics = {};
        s_skinDrawn.clear();
        FrameId button = FrameCreate(0, 0, 0, SkinProc, nullptr, nullptr);
        CtlBtnSetTextPlain(button, L"go");
        FrameSetRect(button, { 10, 10 }, { 100, 40 });
        FrameLayoutProcess();
        FrameContentUpdate(0.016f);
        auto skips = [] {
            std::string out;
            for (const std::string & line : s_skinDrawn) {
                if (line.rfind("text", 0) == 0)
                    out += line.substr(line.find("skip ") + 5, 1);
            }
            s_skinDrawn.clear();
            return out;
        };
        EXPECT_EQ(skips(), "0");
        float period = 0.5f;
        FrameSend(button, CTLBTN_MSG_FLASH, &period, nullptr);
        FrameContentUpdate(0.016f);
        for (int i = 0; i < 3; ++i) {
            FrameUpdateTimers(0.5f);
            FrameContentUpdate(0.016f);
        }
        EXPECT_EQ(skips(), "1010");
        FrameSend(button, CTLBTN_MSG_FLASH, nullptr, nullptr);
        FrameContentUpdate(0.016f);
        FrameUpdateTimers(0.5f);
        FrameContentUpdate(0.016f);
        EXPECT_EQ(skips(), "0") << "stopped, the caption shows and stays";
        FrameDestroy(button);
    });
}

TEST_F(CtlBtnTest, ACodedCaptionIsDecodedAgainOnALanguageChangeAPlainOneStays) {
    FrameId parent = 0;
    In([&] {
        parent = Make("parent");
        Button("coded", parent, 0, TextWordsOfRef(5).c_str());
        FrameId plain = Button("plain", parent, 0, TextWordsOfRef(2).c_str());
        CtlBtnSetTextPlain(plain, L"_p");
    });
    Arrive();
    In([&] {
        struct {
            i32 fontSet;
            u32 flag;
        } msg = { 0, 0 };
        FrameMsgBroadcast(FRAME_MSG_FONT_SET, &msg, nullptr);
        TakeNotes();
        // Both captions and their keys are there afterwards: "f_ive" decoded again, "_p" kept as it was.
        TypeKey(KEY_A + ('P' - 'A'));
        EXPECT_EQ(TakeNotes(), "7");
        TypeKey(KEY_A + ('I' - 'A'));
        EXPECT_EQ(TakeNotes(), "7");
        FrameDestroy(parent);
    });
}

}   // namespace
