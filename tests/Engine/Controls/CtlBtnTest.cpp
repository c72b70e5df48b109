// CtlBtnTest: buttons, check boxes and radio groups: clicks by mouse, key and message, their notifications,
// captions with their mnemonic keys, images from image lists, and measuring.
#include "CtlTestFixture.h"

#include "Engine/Gr/GrGeo.h"
#include "Engine/Gr/GrMatInt.h"
#include "Engine/Gr/GrModelInt.h"
#include "Engine/Gr/GrStage.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Gr/Img/ImgFmt.h"

namespace {

// Buttons stand in a row in a parent at the root's corner, 50 wide and 30 high, 10 apart.
class CtlBtnTest : public CtlTextFixture {
protected:
    FrameId Button (const char * name, FrameId parent, u32 style, const wchar_t * coded = nullptr) {
        const wchar_t * param[1] = { coded };
        FrameId         id       = FrameCreate(parent, style, 5, CtlBtnProc, coded ? (void *)param : nullptr, nullptr);
        FrameScripts().names[id] = name;
        if (parent) {
            float x = 10 + 60 * (float)m_placed++;
            FrameSetRect(id, { x, 10 }, { 50, 30 });
            m_centre[id] = { x + 25, 25 };
            FrameLayoutProcess();
        }
        return id;
    }
    FrameId Parent () {
        m_placed = 0;
        return Place("parent", 0, 0, 0, 600, 100);
    }
    std::string Checked (std::initializer_list<FrameId> ids) {
        std::string out;
        In([&] {
            for (FrameId id : ids)
                out += CtlBtnIsChecked(id) ? "x" : "-";
        });
        return out;
    }
    bool Pushed (FrameId id) {
        bool pushed = false;
        In([&] { pushed = CtlBtnIsPushed(id); });
        return pushed;
    }
    std::string Notes () {
        std::string out;
        In([&] { out = TakeNotes(); });
        return out;
    }
    void PressOn (FrameId id) { Press(m_centre[id].x, m_centre[id].y); }
    void ReleaseOn (FrameId id) { Release(m_centre[id].x, m_centre[id].y); }
    void ClickOn (FrameId id) {
        PressOn(id);
        ReleaseOn(id);
    }
    // A key pressed and released, as the player types it, with the modifier keys held.
    void TypeKey (u32 key, std::initializer_list<u32> held = {}) {
        for (u32 modifier : held)
            KeyDown(modifier);
        KeyDown(key);
        KeyUp(key);
        for (u32 modifier : held)
            KeyUp(modifier);
    }

    u32                      m_placed = 0;
    std::map<FrameId, Vec2>  m_centre;
    std::vector<std::string> m_clicked;    // the buttons whose clicks the parent heard
};

TEST_F(CtlBtnTest, ClickingTheMiddleRadioUnchecksItsGroupOnly) {
    FrameId r1 = 0, r2 = 0, r3 = 0, next = 0, after = 0;
    In([&] {
        FrameId parent = Parent();
        r1             = Button("r1", parent, CTLBTN_STYLE_RADIO | CTLBTN_STYLE_GROUP);
        r2             = Button("r2", parent, CTLBTN_STYLE_RADIO);
        r3             = Button("r3", parent, CTLBTN_STYLE_RADIO);
        next           = Button("next", parent, CTLBTN_STYLE_RADIO | CTLBTN_STYLE_GROUP);
        after          = Button("after", parent, CTLBTN_STYLE_RADIO);
        for (FrameId id : { r1, r3, next, after })
            FrameSend(id, CTLBTN_MSG_SET_CHECKED, (void *)(uintptr_t)1, nullptr);
    });
    EXPECT_EQ(Notes(), "") << "setting the checked state notifies nothing";
    ClickOn(r2);
    EXPECT_EQ(Checked({ r1, r2, r3, next, after }), "-x-xx");
    EXPECT_EQ(Notes(), "8 7");
    // A checked radio button clicked again only says it was clicked.
    ClickOn(r2);
    EXPECT_EQ(Checked({ r1, r2, r3, next, after }), "-x-xx");
    EXPECT_EQ(Notes(), "7");
    // The last of a group walks back to the group's first button.
    ClickOn(after);
    EXPECT_EQ(Checked({ r1, r2, r3, next, after }), "-x--x");
}

TEST_F(CtlBtnTest, ACheckBoxClickedTwiceSaysCheckedThenUnchecked) {
    FrameId box = 0;
    In([&] { box = Button("box", Parent(), CTLBTN_STYLE_CHECKBOX | CTL_STYLE_TAB_STOP); });
    ClickOn(box);
    EXPECT_EQ(Checked({ box }), "x");
    ClickOn(box);
    EXPECT_EQ(Checked({ box }), "-");
    EXPECT_EQ(Notes(), "8 7 9 7");
    // Disabled, it ignores clicks, presses and keys, also while it holds the focus.
    In([&] { EXPECT_EQ(FrameGetFocus(), box); });
    In([&] {
        FrameEnable(box, false);
        CtlBtnClick(box);
    });
    PressOn(box);
    EXPECT_FALSE(Pushed(box));
    ReleaseOn(box);
    TypeKey(KEY_SPACE);
    EXPECT_EQ(Notes(), "");
}

TEST_F(CtlBtnTest, PressDragOutAndReleaseDoesNotClick) {
    FrameId button = 0;
    In([&] { button = Button("button", Parent(), 0); });
    const Vec2 in = m_centre[button], out = { in.x, in.y + 200 };
    Press(in.x, in.y);
    EXPECT_TRUE(Pushed(button));
    Move(out.x, out.y);
    EXPECT_FALSE(Pushed(button));
    Move(in.x, in.y);
    EXPECT_TRUE(Pushed(button)) << "back inside it is pushed again";
    Move(out.x, out.y);
    Release(out.x, out.y);
    EXPECT_FALSE(Pushed(button));
    EXPECT_EQ(Notes(), "");
    // A move over it without the button held changes nothing.
    Move(in.x, in.y);
    EXPECT_FALSE(Pushed(button));
    // Pressed, dragged out and back in, released: a click.
    Press(in.x, in.y);
    Move(out.x, out.y);
    Move(in.x, in.y);
    Release(in.x, in.y);
    EXPECT_EQ(Notes(), "7");
}

// The window around it disabled while it is held, a release over it is no click: the button itself keeps its
// enabled bit, and no move came between to say it is no longer under the pointer.
TEST_F(CtlBtnTest, AButtonWhoseWindowIsDisabledWhileHeldIsNotClickedByTheRelease) {
    FrameId parent = 0, button = 0;
    In([&] {
        parent = Parent();
        button = Button("button", parent, 0);
    });
    PressOn(button);
    EXPECT_TRUE(Pushed(button));
    In([&] { FrameEnable(parent, false); });
    ReleaseOn(button);
    EXPECT_FALSE(Pushed(button));
    EXPECT_EQ(Notes(), "");
    // Enabled again, it clicks.
    In([&] { FrameEnable(parent, true); });
    ClickOn(button);
    EXPECT_EQ(Notes(), "7");
}

TEST_F(CtlBtnTest, AClickOnPressStyleClicksOnThePressOnly) {
    FrameId button = 0;
    In([&] { button = Button("button", Parent(), CTLBTN_STYLE_CLICK_ON_PRESS); });
    PressOn(button);
    EXPECT_EQ(Notes(), "7");
    ReleaseOn(button);
    EXPECT_EQ(Notes(), "");
}

TEST_F(CtlBtnTest, TheCaptionsMnemonicIsAKeyOfTheButtonUntilTheCaptionChanges) {
    FrameId button = 0, focus = 0;
    In([&] {
        FrameId parent = Parent();
        button         = Button("button", parent, 0);
        focus          = Make("focus", parent);
        CtlBtnSetTextPlain(button, L"_a");
    });
    TypeKey(KEY_A);
    EXPECT_EQ(Notes(), "7") << "plain, with nothing focused";
    TypeKey(KEY_A, { KEY_ALT });
    EXPECT_EQ(Notes(), "7") << "with Alt";
    In([&] { FrameSetFocus(focus); });
    TakeRouted();
    TypeKey(KEY_A);
    EXPECT_EQ(Notes(), "") << "plain, the focus keeps it";
    EXPECT_EQ(TakeRouted({ FRAME_MSG_KEY_DOWN }), "focus:32(65,0)");
    TypeKey(KEY_A, { KEY_ALT });
    EXPECT_EQ(Notes(), "7") << "with Alt over the focus";
    TypeKey(KEY_A, { KEY_CONTROL });
    EXPECT_EQ(Notes(), "") << "with Control it is no mnemonic";
    In([&] { FrameSetFocus(0); });
    // A new caption: its own key, the old one no more.
    In([&] { CtlBtnSetTextPlain(button, L"_bc"); });
    TypeKey(KEY_A);
    TypeKey(KEY_A, { KEY_ALT });
    EXPECT_EQ(Notes(), "");
    TypeKey(KEY_A + 1);
    EXPECT_EQ(Notes(), "7");
    // A coded caption registers its key once decoded.
    In([&] { CtlBtnSetText(button, TextWordsOfRef(5).c_str()); });
    TypeKey(KEY_A + 1);
    EXPECT_EQ(Notes(), "") << "the old caption's key went with it";
    Arrive();
    TypeKey(KEY_A + ('I' - 'A'));
    EXPECT_EQ(Notes(), "7") << "f_ive";
    // A caption without a letter or digit after the underscore has no key.
    In([&] { CtlBtnSetTextPlain(button, L"a_ b"); });
    TypeKey(KEY_A + ('I' - 'A'));
    EXPECT_EQ(Notes(), "");
}

// The modifier keys of Shift+Tab and of Alt with a mnemonic reach the focused button on their own first.
TEST_F(CtlBtnTest, AFocusedButtonIsNotClickedByTheModifiersOfAChord) {
    FrameId first = 0, second = 0;
    In([&] {
        FrameScripts().base[0] = CtlDefDlgProc;
        FrameId dialog         = Parent();
        FrameScripts().base[0] = nullptr;
        first                  = Button("first", dialog, CTL_STYLE_TAB_STOP);
        second                 = Button("second", dialog, CTL_STYLE_TAB_STOP);
        CtlBtnSetTextPlain(Button("third", dialog, 0), L"_x");
    });
    ClickOn(second);
    EXPECT_EQ(Notes(), "7");
    TypeKey(KEY_TAB, { KEY_SHIFT });
    In([&] { EXPECT_EQ(FrameGetFocus(), first); });
    EXPECT_EQ(Notes(), "") << "Shift+Tab";
    TypeKey(KEY_A + ('X' - 'A'), { KEY_ALT });
    EXPECT_EQ(Notes(), "7") << "Alt+X clicks the third only";
    TypeKey(KEY_TAB, { KEY_CONTROL });
    EXPECT_EQ(Notes(), "") << "Control+Tab";
    // A key of its own still clicks it.
    TypeKey(KEY_SPACE);
    EXPECT_EQ(Notes(), "7");
    In([&] { EXPECT_EQ(FrameGetFocus(), first); });
    (void)second;
}

// Letters typed while a button holds the focus reach it: only the keys that press a button click it, not another
// button's mnemonic.
TEST_F(CtlBtnTest, AFocusedButtonIsClickedOnlyByTheKeysThatPressAButton) {
    FrameId focused = 0;
    In([&] {
        FrameId parent = Parent();
        CtlBtnSetTextPlain(Button("accept", parent, CTL_STYLE_TAB_STOP), L"_accept");
        focused = Button("decline", parent, CTL_STYLE_TAB_STOP);
        CtlBtnSetTextPlain(focused, L"_decline");
        FrameSetFocus(focused);
    });
    struct Case {
        u32                        key;
        std::initializer_list<u32> held;
        const char *               notes;
    };
    const Case cases[] = {
        { KEY_A, {}, "" },                  // the other button's mnemonic, plain: the focus keeps it
        { KEY_A + 25, {}, "" },             // any other key
        { KEY_ESCAPE, {}, "" },
        { KEY_A + 3, {}, "7" },             // its own mnemonic
        { KEY_SPACE, {}, "7" },
        { KEY_ENTER, {}, "7" },
        { KEY_PAD_ENTER, {}, "7" },
        { KEY_A, { KEY_ALT }, "7" },        // the other's with Alt: that one
    };
    for (const Case & c : cases) {
        TypeKey(c.key, c.held);
        EXPECT_EQ(Notes(), c.notes) << "key " << c.key;
    }
}

// The focus hears a held key's repeats, a registration without 0x10 does not: both click once.
TEST_F(CtlBtnTest, AHeldKeyClicksOnce) {
    FrameId focused = 0;
    In([&] {
        FrameId parent = Parent();
        focused        = Button("focused", parent, CTL_STYLE_TAB_STOP);
        Button("default", parent, CTLBTN_STYLE_DEFAULT);
    });
    for (bool withFocus : { true, false }) {
        In([&] { FrameSetFocus(withFocus ? focused : 0); });
        KeyDown(KEY_SPACE);
        for (u32 repeat = 1; repeat <= 3; ++repeat)
            KeyDown(KEY_SPACE, repeat);
        KeyUp(KEY_SPACE);
        EXPECT_EQ(Notes(), "7") << (withFocus ? "the focused button" : "the default button");
    }
}

TEST_F(CtlBtnTest, TheWidthStylesMakeTheCaptionAtLeastAMultipleOfItsHeight) {
    In([&] {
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
    In([&] {
        FrameId button = Button("button", 0, 0);
        EXPECT_ASSERTION(FrameSend(button, CTLBTN_MSG_IS_CHECKED, nullptr, nullptr), "checked");
        EXPECT_ASSERTION(FrameSend(button, CTLBTN_MSG_IS_PUSHED, nullptr, nullptr), "pushed");
        EXPECT_ASSERTION(CtlBtnSetText(button, nullptr), "codedText");
        EXPECT_ASSERTION(CtlBtnSetTextPlain(button, nullptr), "text");
        FrameDestroy(button);
    });
}

TEST_F(CtlBtnTest, HotKeyStylesRegisterTheirKeysAgainstOrUnderTheFocus) {
    FrameId                    focus   = 0;
    std::vector<std::string> & clicked = m_clicked;
    In([&] {
        FrameId parent = Parent();
        focus          = Make("focus", parent);
        Button("cancel", parent, CTLBTN_STYLE_CANCEL);
        Button("enter", parent, CTLBTN_STYLE_ENTER);
        Button("default", parent, CTLBTN_STYLE_DEFAULT);
        Answer(parent, FRAME_MSG_NOTIFY, [this] (const FrameMsgHdr * hdr, void * data, void * result) {
            const FrameNotifyRecord * note = (const FrameNotifyRecord *)data;
            if (note->notifyId == CTLBTN_NOTIFY_CLICKED)
                m_clicked.push_back(FrameScriptName(note->childId));
            return FrameCallNext(hdr, data, result);
        });
    });
    struct Case {
        u32          key;
        bool         focused;
        const char * taker;
    };
    const Case cases[] = {
        { KEY_ESCAPE, true, "cancel" },     // preferred: over the focus
        { KEY_ENTER, true, "enter" },       // preferred over the focus and over the default button
        { KEY_PAD_ENTER, true, "enter" },
        { KEY_SPACE, true, "focus" },       // plain: the focus keeps it
        { KEY_SPACE, false, "default" },    // without a focus the later registration
    };
    for (const Case & c : cases) {
        In([&] { FrameSetFocus(c.focused ? focus : 0); });
        TakeRouted();
        clicked.clear();
        TypeKey(c.key);
        std::string got = TakeRouted({ FRAME_MSG_KEY_DOWN });
        if (got.empty() && clicked.size() == 1)
            got = clicked[0];
        else if (!got.empty())
            got = got.substr(0, got.find(':')) + (clicked.empty() ? "" : " and a click");
        EXPECT_EQ(got, c.taker) << "key " << c.key;
    }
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
    In([&] {
        FrameId parent = Parent();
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
    });
    // Both captions and their keys are there afterwards: "f_ive" decoded again, "_p" kept as it was.
    TypeKey(KEY_A + ('P' - 'A'));
    EXPECT_EQ(Notes(), "7");
    TypeKey(KEY_A + ('I' - 'A'));
    EXPECT_EQ(Notes(), "7");
}

// A blank list of two 16 x 8 images, each written, so that each page has a material.
HFrameImageList BtnImageList () {
    HFrameImageList list = FrameImageListCreateBlank(GR_FORMAT_ARGB8888, GR_TEXOP_LOAD, 0, Coord2u { 16, 8 }, 2);
    static u32 s_texels[16 * 8];
    void *     levels[1] = { s_texels };
    HGrTexture source    = GrTextureCreate(levels, GR_FORMAT_ARGB8888, Coord2u { 16, 8 }, 1, GR_TEXTURE_BLIT_SOURCE);
    for (u32 i = 0; i < 2; ++i)
        FrameImageListSetImage(list, FrameImageListAllocImage(list), source, Coord2u { 0, 0 }, 0, 0);
    HandleClose(source);
    return list;
}

// The rect a layer's one quad covers, "none" without one.
std::string BtnQuadRect (FrameId id, u32 layer) {
    const TArray<HGrModel> & models = FrameLookup(id)->content.m_layers[layer];
    if (models.Count() != 1)
        return models.Count() ? "several" : "none";
    const CGrGeosetData * geo = IGrModelFromHandle(models[0])->m_submodel[0].geoset->data;
    const float *         v   = (const float *)geo->vertices.Data();
    float x0 = v[0], y0 = v[1], x1 = v[0], y1 = v[1];
    for (u32 i = 1; i < geo->vertexCount; ++i) {
        x0 = std::min(x0, v[i * 5]);
        x1 = std::max(x1, v[i * 5]);
        y0 = std::min(y0, v[i * 5 + 1]);
        y1 = std::max(y1, v[i * 5 + 1]);
    }
    char line[64];
    // Snapping turns 0 into -0.
    snprintf(line, sizeof(line), "{%g %g %g %g}", x0 + 0.0f, y0 + 0.0f, x1 + 0.0f, y1 + 0.0f);
    return line;
}

// In a client of 92 x 32, a 16 x 8 image by fit mode; the insets leave {2 4 86 28} (84 x 24) unless the right one
// is wide, which leaves {2 4 14 28} (12 x 24). The caption starts at the image's right edge, a gap further with a
// check mark, which the image replaces.
TEST_F(CtlBtnTest, TheImageIsPlacedByTheSkinsFitModeAndTheCaptionFollowsIt) {
    struct Case {
        CtlBtnMetrics metrics;
        u32           style;
        const char *  image;
        const char *  text;
    } const cases[] = {
        { { 0, 0, 0, 1, 2, 4, 6, 4 }, 0, "{2 4 86 28}", "text ab layout 5 render 2 skip 0 {86 0 92 32}" },
        { { 0, 0, 0, 2, 2, 4, 6, 4 }, 0, "{2 -5 86 37}", "text ab layout 5 render 2 skip 0 {86 0 92 32}" },
        { { 0, 0, 0, 3, 2, 4, 6, 4 }, 0, "{36 12 52 20}", "text ab layout 5 render 2 skip 0 {52 0 92 32}" },
        { { 0, 0, 0, 3, 2, 4, 78, 4 }, 0, "{2 13 14 19}", "text ab layout 5 render 2 skip 0 {14 0 92 32}" },
        { { 0, 0, 0, 0, 2, 4, 6, 4 }, 0, "{0 12 16 20}", "text ab layout 5 render 2 skip 0 {16 0 92 32}" },
        { { 12, 14, 3, 0, 0, 0, 0, 0 }, CTLBTN_STYLE_CHECKBOX, "{0 12 16 20}",
          "text ab layout 4 render 2 skip 0 {19 0 92 32}" },
    };
    In([&] {
        HFrameImageList list = BtnImageList();
        for (const Case & c : cases) {
            SCOPED_TRACE(c.image);
            s_skinMetrics = c.metrics;
            s_skinDrawn.clear();
            FrameId button = FrameCreate(0, c.style, 0, SkinProc, nullptr, nullptr);
            CtlBtnSetTextPlain(button, L"ab");
            CtlBtnSetIcon(button, list, 1);
            FrameSetRect(button, { 10, 10 }, { 100, 40 });
            FrameLayoutProcess();
            FrameContentUpdate(0.016f);
            EXPECT_EQ(BtnQuadRect(button, 4), c.image);
            // Image 1 is on page 1: the quad draws with that page's material.
            FrameUv     dims, at;
            HGrMaterial page = FrameImageListGetTexCoords(list, 1, &dims, &at);
            const TArray<HGrModel> & layer = FrameLookup(button)->content.m_layers[4];
            if (layer.Count()) {
                EXPECT_EQ(IGrModelFromHandle(layer[0])->m_submodel[0].material, IGrMaterialFromHandle(page));
            }
            HandleClose(page);
            ASSERT_EQ(s_skinDrawn.size(), 2u) << "the background and the caption; no check mark";
            EXPECT_EQ(s_skinDrawn[1], c.text);
            FrameDestroy(button);
        }
        HandleClose(list);
    });
}

// The button keeps a list of its own: the caller may close its handle. Without a caption it measures the image;
// without a list again it draws the mark or nothing in the image's layer.
TEST_F(CtlBtnTest, TheButtonKeepsItsOwnImageListAndMeasuresItsImage) {
    In([&] {
        s_skinMetrics = {};
        s_skinDrawn.clear();
        FrameId         button = FrameCreate(0, CTLBTN_STYLE_WIDTH_3, 0, SkinProc, nullptr, nullptr);
        HFrameImageList list   = BtnImageList();
        CtlBtnSetIcon(button, list, 0);
        HandleClose(list);
        Vec2 size;
        FrameMeasure(button, { 200, 200 }, &size);
        // 16 x 8, at least three times as wide as high, and the frame of 4 all round.
        EXPECT_FLOAT_EQ(size.x, 24 + 8);
        EXPECT_FLOAT_EQ(size.y, 8 + 8);
        FrameSetRect(button, { 10, 10 }, { 100, 40 });
        FrameLayoutProcess();
        FrameContentUpdate(0.016f);
        EXPECT_EQ(BtnQuadRect(button, 4), "{0 12 16 20}");
        // No list takes the image away, and the button measures a square of its font.
        FrameSend(button, CTLBTN_MSG_SET_LIST, nullptr, nullptr);
        FrameContentUpdate(0.016f);
        EXPECT_EQ(BtnQuadRect(button, 4), "none");
        FrameMeasure(button, { 200, 200 }, &size);
        float font = FrameGetFontHeight(button);
        EXPECT_FLOAT_EQ(size.y, font + 8);
        FrameDestroy(button);
    });
}

}   // namespace

namespace {

TEST_F(CtlBtnTest, TheGamepadCursorGoesOntoTheMarkOfACheckBox) {
    In([] {
        s_skinMetrics  = { 12, 14, 3, 0, 0, 0, 0, 0 };
        FrameId box    = FrameCreate(0, CTLBTN_STYLE_CHECKBOX, 0, SkinProc, nullptr, nullptr);
        FrameId button = FrameCreate(0, 0, 0, SkinProc, nullptr, nullptr);
        // Buttons take actions, the gamepad focus, navigation and the cursor's snap.
        EXPECT_EQ(FrameLookup(box)->gamepad.m_flags, (u32)(FRAME_GAMEPAD_ACTIONS | FRAME_GAMEPAD_FOCUS |
                                                           FRAME_GAMEPAD_NAVIGABLE | FRAME_GAMEPAD_SNAP));
        FrameSetRect(box, { 10, 10 }, { 100, 40 });
        FrameSetRect(button, { 10, 60 }, { 100, 40 });
        FrameLayoutProcess();
        FrameGamepadSnapQuery  query = { 1, 1 };
        FrameGamepadSnapAnswer answer;
        for (FrameId id : { box, button }) {
            answer = { 0, FRAME_GAMEPAD_NO_SNAP, FRAME_GAMEPAD_NO_SNAP, 0, 0, 0 };
            FrameMsgDispatch(FrameLookup(id), FRAME_MSG_GAMEPAD_SNAP, &query, &answer);
            // Before its first content build the mark has no place yet.
            EXPECT_EQ(answer.x, FRAME_GAMEPAD_NO_SNAP);
        }
        FrameContentUpdate(0.016f);
        answer = { 0, FRAME_GAMEPAD_NO_SNAP, FRAME_GAMEPAD_NO_SNAP, 0, 0, 0 };
        FrameMsgDispatch(FrameLookup(box), FRAME_MSG_GAMEPAD_SNAP, &query, &answer);
        EXPECT_EQ(answer.x, 7.0f);
        EXPECT_EQ(answer.y, 6.0f);
        EXPECT_EQ(answer.flags & 1, 1u);
        answer = { 0, FRAME_GAMEPAD_NO_SNAP, FRAME_GAMEPAD_NO_SNAP, 0, 0, 0 };
        FrameMsgDispatch(FrameLookup(button), FRAME_MSG_GAMEPAD_SNAP, &query, &answer);
        EXPECT_EQ(answer.x, FRAME_GAMEPAD_NO_SNAP);
        FrameDestroy(box);
        FrameDestroy(button);
    });
}

}  // namespace
