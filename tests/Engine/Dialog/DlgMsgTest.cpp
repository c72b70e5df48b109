// DlgMsgTest: the message box: which buttons a style brings and what each answers, by key and by mouse, when the
// box closes, its check box, its layout and measure, the tab order and the skin classes.
#include "Engine/Controls/CtlTestFixture.h"

#include "Engine/Dialog/Dlg.h"
#include "Engine/Gr/GrGeo.h"
#include "Engine/Gr/GrMatInt.h"
#include "Engine/Gr/GrModelInt.h"
#include "Engine/Gr/GrStage.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Gr/Img/ImgFmt.h"

#include <algorithm>
#include <functional>

namespace {

class DlgMsgTest : public CtlTextFixture {
protected:
    // The box in an owner at the root's corner, placed 500 x 300; the owner writes down the box's answers as
    // "id" or "id:data", and counts the box's destruction.
    FrameId Box (u32 style, const wchar_t * coded = nullptr, FrameProc proc = DlgMsgProc) {
        FrameId box = 0;
        In([&] {
            m_owner                  = Place("owner", 0, 0, 0, 1000, 700);
            const wchar_t * param[1] = { coded };
            box                      = FrameCreate(m_owner, style, 9, proc, (void *)param, nullptr);
            FrameScripts().names[box] = "box";
            FrameSetRect(box, { 100, 100 }, { 500, 300 });
            FrameLayoutProcess();
            FrameActivate(box);
            Answer(m_owner, FRAME_MSG_NOTIFY, [this, box] (const FrameMsgHdr * hdr, void * data, void * result) {
                const FrameNotifyRecord * note = (const FrameNotifyRecord *)data;
                if (note->childId == box && note->notifyId == FRAME_NOTIFY_DESTROYING)
                    ++m_destroyed;
                if (note->childId == box && note->notifyId >= FRAME_NOTIFY_EX) {
                    std::string entry = std::to_string(note->notifyId);
                    if (note->notifyId == DLG_MSG_NOTIFY_CHECK)
                        entry += ":" + std::to_string((uintptr_t)note->data);
                    m_answers += (m_answers.empty() ? "" : " ") + entry;
                    if (m_onAnswer)
                        m_onAnswer(box, note->notifyId);
                }
                return FrameCallNext(hdr, data, result);
            });
        });
        m_answers.clear();
        m_destroyed = 0;
        return box;
    }
    std::string TakeAnswers () {
        std::string out = m_answers;
        m_answers.clear();
        return out;
    }
    bool Valid (FrameId id) {
        bool valid = false;
        In([&] { valid = FrameIsValid(id); });
        return valid;
    }
    // In the box's client coordinates.
    FrameRectInfo RectOf (FrameId box, i32 childCode) {
        FrameRectInfo info = {};
        In([&] {
            FrameId child = FrameGetChild(box, childCode);
            EXPECT_NE(child, 0u) << "child " << childCode;
            if (child)
                FrameGetRectInfo(&info, child);
        });
        return info;
    }
    // The button codes from left to right.
    std::string ButtonRow (FrameId box) {
        std::vector<std::pair<float, i32>> row;
        In([&] {
            for (i32 code : { 2, 4, 5, 6 }) {
                if (FrameId button = FrameGetChild(box, code)) {
                    FrameRectInfo info;
                    FrameGetRectInfo(&info, button);
                    row.push_back({ info.x, code });
                }
            }
        });
        std::sort(row.begin(), row.end());
        std::string out;
        for (auto & entry : row)
            out += (out.empty() ? "" : " ") + std::to_string(entry.second);
        return out;
    }
    void ClickChild (FrameId box, i32 childCode) {
        Vec2 centre = { 0, 0 };
        In([&] {
            FrameId       child = FrameGetChild(box, childCode);
            FrameRectInfo info;
            FrameGetRectInfo(&info, child);
            FrameMapPoint(box, 1, Vec2 { info.x + info.width / 2, info.y + info.height / 2 }, &centre);
        });
        Press(centre.x, centre.y);
        Release(centre.x, centre.y);
    }
    void TypeKey (u32 key) {
        KeyDown(key);
        KeyUp(key);
    }
    Vec2 MeasureBox (FrameId box) {
        Vec2 size = { 0, 0 };
        Feed({});
        In([&] { FrameMeasure(box, Vec2 { 0, 0 }, &size); });
        return size;
    }

    FrameId                                m_owner     = 0;
    std::string                            m_answers;
    u32                                    m_destroyed = 0;
    std::function<void(FrameId box, u32)>  m_onAnswer;
};

TEST_F(DlgMsgTest, EachStyleBringsItsButtonsAndTheirHotKeys) {
    struct Case {
        u32          style;
        const char * row;           // child codes left to right
        const char * enter;         // the answer of Enter
        const char * escape;        // the answer of Escape
    };
    const Case cases[] = {
        { DLG_MSG_STYLE_BTN_OK, "5", "11", "11" },
        { DLG_MSG_STYLE_BTN_YES | DLG_MSG_STYLE_BTN_NO | DLG_MSG_STYLE_BTN_CANCEL, "6 4 2", "12", "8" },
        { DLG_MSG_STYLE_BTN_YES | DLG_MSG_STYLE_BTN_NO, "6 4", "12", "10" },
        { DLG_MSG_STYLE_BTN_OK | DLG_MSG_STYLE_BTN_CANCEL, "5 2", "11", "8" },
        { 0, "2", "8", "8" },
        { DLG_MSG_STYLE_BTN_YES, "2", "8", "8" },   // half a pair brings no pair
    };
    for (const Case & c : cases) {
        for (u32 key : { KEY_ENTER, KEY_ESCAPE }) {
            FrameId box = Box(c.style);
            EXPECT_EQ(ButtonRow(box), c.row) << "style " << std::hex << c.style;
            TypeKey(key);
            EXPECT_EQ(TakeAnswers(), key == KEY_ENTER ? c.enter : c.escape) << "style " << std::hex << c.style;
            EXPECT_FALSE(Valid(box)) << "an answered box closes";
            EXPECT_EQ(m_destroyed, 1u);
            In([&] { FrameDestroy(m_owner); });
        }
    }
}

TEST_F(DlgMsgTest, EveryButtonOfTheRowAnswersByTheMouse) {
    for (i32 code : { 6, 4, 2 }) {
        FrameId box = Box(DLG_MSG_STYLE_BTN_YES | DLG_MSG_STYLE_BTN_NO | DLG_MSG_STYLE_BTN_CANCEL);
        ClickChild(box, code);
        EXPECT_EQ(TakeAnswers(), code == 6 ? "12" : code == 4 ? "10" : "8");
        EXPECT_FALSE(Valid(box));
        In([&] { FrameDestroy(m_owner); });
    }
}

TEST_F(DlgMsgTest, AnOwnerThatDestroysTheBoxOnTheAnswerLeavesOneDestruction) {
    m_onAnswer  = [] (FrameId box, u32 notifyId) {
        if (notifyId == DLG_MSG_NOTIFY_OK)
            FrameDestroy(box);
    };
    FrameId box = Box(DLG_MSG_STYLE_BTN_OK);
    TypeKey(KEY_ENTER);
    EXPECT_EQ(TakeAnswers(), "11");
    EXPECT_FALSE(Valid(box));
    EXPECT_EQ(m_destroyed, 1u);
}

TEST_F(DlgMsgTest, AKeptBoxStaysAndItsCheckBoxReportsBothStatesWithoutClosing) {
    FrameId box = Box(DLG_MSG_STYLE_BTN_OK | DLG_MSG_STYLE_BTN_CHECK | DLG_MSG_STYLE_KEEP_OPEN);
    ClickChild(box, DLG_MSG_CHILD_OK);
    EXPECT_EQ(TakeAnswers(), "11");
    EXPECT_TRUE(Valid(box));
    ClickChild(box, DLG_MSG_CHILD_CHECK);
    u32 checked = 0;
    In([&] { FrameSend(box, DLG_MSG_IS_CHECKED, nullptr, &checked); });
    EXPECT_EQ(checked, 1u);
    ClickChild(box, DLG_MSG_CHILD_CHECK);
    EXPECT_EQ(TakeAnswers(), "9:1 9:0");
    In([&] { FrameSend(box, DLG_MSG_IS_CHECKED, nullptr, &checked); });
    EXPECT_EQ(checked, 0u);
    // Set by message: no answer.
    In([&] {
        FrameSend(box, DLG_MSG_SET_CHECKED, (void *)1, nullptr);
        FrameSend(box, DLG_MSG_IS_CHECKED, nullptr, &checked);
    });
    EXPECT_EQ(checked, 1u);
    EXPECT_EQ(TakeAnswers(), "");
    EXPECT_EQ(m_destroyed, 0u);
}

TEST_F(DlgMsgTest, TheCheckBoxNeverClosesTheBox) {
    FrameId box = Box(DLG_MSG_STYLE_BTN_CHECK);
    ClickChild(box, DLG_MSG_CHILD_CHECK);
    EXPECT_EQ(TakeAnswers(), "9:1");
    EXPECT_TRUE(Valid(box));
    TypeKey(KEY_ESCAPE);
    EXPECT_EQ(TakeAnswers(), "8");
    EXPECT_FALSE(Valid(box));
}

TEST_F(DlgMsgTest, AnActivatedLinkInTheMessageAnswersWithItsNoteAndClosesTheBox) {
    for (u32 style : { 0u, (u32)DLG_MSG_STYLE_KEEP_OPEN }) {
        FrameId             box  = Box(style);
        CtlTextMlAnchorNote note = { 3, nullptr };
        const void *        seen = nullptr;
        m_onAnswer               = nullptr;
        In([&] {
            Answer(m_owner, FRAME_MSG_NOTIFY, [&] (const FrameMsgHdr * hdr, void * data, void * result) {
                const FrameNotifyRecord * record = (const FrameNotifyRecord *)data;
                if (record->notifyId == DLG_MSG_NOTIFY_LINK)
                    seen = record->data;
                return FrameCallNext(hdr, data, result);
            });
            FrameId page = CtlViewGetPage(FrameGetChild(box, DLG_MSG_CHILD_TEXT));
            // Other notes of the text are no answer.
            FrameNotify(page, CTLTEXTML_NOTIFY_DECODED, nullptr, nullptr);
            EXPECT_TRUE(FrameIsValid(box));
            FrameNotify(page, CTLTEXTML_NOTIFY_ANCHOR, &note, nullptr);
        });
        EXPECT_EQ(seen, &note);
        EXPECT_EQ(Valid(box), style == DLG_MSG_STYLE_KEEP_OPEN);
        In([&] { FrameDestroy(m_owner); });
    }
}

TEST_F(DlgMsgTest, ButtonsLineUpFromTheRightUnderTheIconAndTheText) {
    FrameId box = Box(DLG_MSG_STYLE_BTN_YES | DLG_MSG_STYLE_BTN_NO | DLG_MSG_STYLE_BTN_CANCEL |
                      DLG_MSG_STYLE_ICON_0 | DLG_MSG_STYLE_BTN_CHECK, L"");
    Vec2 client = { 0, 0 };
    In([&] {
        FrameRectInfo info;
        FrameGetRectInfo(&info, box);
        client = { info.width, info.height };
    });
    FrameRectInfo right = RectOf(box, 2), middle = RectOf(box, 4), left = RectOf(box, 6);
    EXPECT_FLOAT_EQ(right.x + right.width, client.x);
    EXPECT_FLOAT_EQ(middle.x + middle.width, right.x);
    EXPECT_FLOAT_EQ(left.x + left.width, middle.x);
    float tallest = 0;
    for (const FrameRectInfo & button : { right, middle, left }) {
        EXPECT_GE(button.width, 120.0f);
        EXPECT_FLOAT_EQ(button.y, 0.0f);
        tallest = std::max(tallest, button.height);
    }
    FrameRectInfo icon = RectOf(box, DLG_MSG_CHILD_ICON);
    EXPECT_FLOAT_EQ(icon.x, 0.0f);
    EXPECT_FLOAT_EQ(icon.y + icon.height, client.y);
    EXPECT_FLOAT_EQ(icon.width, 56.0f);
    EXPECT_FLOAT_EQ(icon.height, 56.0f);
    FrameRectInfo check = RectOf(box, DLG_MSG_CHILD_CHECK);
    EXPECT_FLOAT_EQ(check.x, 66.0f);
    EXPECT_FLOAT_EQ(check.y, tallest + 10);
    FrameRectInfo text = RectOf(box, DLG_MSG_CHILD_TEXT);
    EXPECT_FLOAT_EQ(text.x, 66.0f);
    EXPECT_FLOAT_EQ(text.y + text.height, client.y - 10);
    EXPECT_GE(text.y, check.y + check.height + 16);
}

TEST_F(DlgMsgTest, TheBoxMeasuresAtLeastItsMinimumAndWrapsTheTextAtItsWidth) {
    Vec2 empty = MeasureBox(Box(0));
    EXPECT_GE(empty.x, 330.0f);
    EXPECT_GE(empty.y, 130.0f);

    std::wstring long_;
    for (int i = 0; i < 240; ++i)
        long_ += L"word ";
    std::wstring coded = L"\x0100\x0003" + long_ + L"\x0001";
    Vec2 narrow = MeasureBox(Box(0, coded.c_str()));
    Vec2 wide   = MeasureBox(Box(DLG_MSG_STYLE_WIDE, coded.c_str()));
    Vec2 icon   = MeasureBox(Box(DLG_MSG_STYLE_ICON_1, coded.c_str()));
    EXPECT_GT(narrow.x, 330.0f);
    EXPECT_LE(narrow.x, 360.0f);
    EXPECT_GT(wide.x, 360.0f);
    EXPECT_LE(wide.x, 560.0f);
    EXPECT_GT(narrow.y, wide.y) << "the narrow box wraps into more lines";
    EXPECT_LE(icon.x, 400.0f);
    EXPECT_GT(icon.x, 360.0f);
}

TEST_F(DlgMsgTest, TabWalksTheButtonsAndWraps) {
    FrameId     box = Box(DLG_MSG_STYLE_BTN_YES | DLG_MSG_STYLE_BTN_NO | DLG_MSG_STYLE_BTN_CANCEL);
    std::string walk;
    auto        focused = [&] {
        In([&] {
            FrameId focus = FrameGetFocus();
            walk += (walk.empty() ? "" : " ") +
                    (focus && FrameGetParent(focus) == box ? std::to_string(FrameGetChildCode(focus)) : "none");
        });
    };
    focused();
    for (int i = 0; i < 3; ++i) {
        TypeKey(KEY_TAB);
        focused();
    }
    EXPECT_EQ(walk, "2 4 6 2");
}

// Classes a skin answers with, and its class over the box.
i32 ButtonSkinProc (const FrameMsgHdr * hdr, void * data, void * result) {
    return FrameCallNext(hdr, data, result);
}
i32 TextSkinProc (const FrameMsgHdr * hdr, void * data, void * result) {
    return FrameCallNext(hdr, data, result);
}
i32 SkinnedBoxProc (const FrameMsgHdr * hdr, void * data, void * result) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_CREATE:
            ((FrameClassCreate *)data)->baseProc = DlgMsgProc;
            return 0;
        case DLG_MSG_GET_SKIN:
            *(DlgMsgSkin *)result = DlgMsgSkin { ButtonSkinProc, TextSkinProc };
            return 0;
    }
    return FrameCallNext(hdr, data, result);
}

TEST_F(DlgMsgTest, ASkinsClassesGoOntoTheButtonsTheCheckBoxAndTheText) {
    FrameId box = Box(DLG_MSG_STYLE_BTN_OK | DLG_MSG_STYLE_BTN_CANCEL | DLG_MSG_STYLE_BTN_CHECK, nullptr,
                      SkinnedBoxProc);
    In([&] {
        for (i32 code : { 2, 3, 5 })
            EXPECT_TRUE(FrameHasClass(FrameGetChild(box, code), ButtonSkinProc)) << "child " << code;
        EXPECT_FALSE(FrameHasClass(FrameGetChild(box, DLG_MSG_CHILD_TEXT), ButtonSkinProc));
        EXPECT_TRUE(FrameHasClass(FrameGetChild(box, DLG_MSG_CHILD_TEXT), TextSkinProc));
        EXPECT_TRUE(FrameTestStyles(box, FRAME_STYLE_MODAL | FRAME_STYLE_POPUP) ==
                    (FRAME_STYLE_MODAL | FRAME_STYLE_POPUP));
    });
}

TEST_F(DlgMsgTest, TheMessageTextReachesTheMarkupPage) {
    FrameId box = Box(0, L"\x0003" L"first\x0001");
    In([&] {
        FrameId         page = CtlViewGetPage(FrameGetChild(box, DLG_MSG_CHILD_TEXT));
        TArray<wchar_t> text;
        CtlTextMlGetBaseText(page, &text);
        EXPECT_STREQ(text.Data(), L"\x0003" L"first\x0001");
        FrameSend(box, DLG_MSG_SET_TEXT, (void *)L"\x0003" L"second\x0001", nullptr);
        CtlTextMlGetBaseText(page, &text);
        EXPECT_STREQ(text.Data(), L"\x0003" L"second\x0001");
    });
}

TEST_F(DlgMsgTest, TheCheckBoxMessagesAndTheImageListCheckTheirArguments) {
    FrameId box = Box(DLG_MSG_STYLE_BTN_OK);
    FrameId checkBox = Box(DLG_MSG_STYLE_BTN_CHECK);
    In([&] {
        u32 checked = 0;
        EXPECT_ASSERTION(FrameSend(box, DLG_MSG_IS_CHECKED, nullptr, &checked),
                         "FrameTestStyles(frameId, DLG_MSG_STYLE_BTN_CHECK)");
        EXPECT_ASSERTION(FrameSend(box, DLG_MSG_SET_CHECKED, (void *)1, nullptr),
                         "FrameTestStyles(frameId, DLG_MSG_STYLE_BTN_CHECK)");
        EXPECT_ASSERTION(FrameSend(checkBox, DLG_MSG_IS_CHECKED, nullptr, nullptr), "isChecked");
        EXPECT_ASSERTION(DlgMsgSetImageList(nullptr), "imageList");
    });
}

// The first texel of the picture the icon shows, 0 when it shows none.
u32 IconTexel (FrameId icon) {
    const TArray<HGrModel> & models = FrameLookup(icon)->content.m_layers[5];
    if (models.Count() != 1)
        return 0;
    const GrSubmodel &  sub  = IGrModelFromHandle(models[0])->m_submodel[0];
    CIGrTexture2dData * data = IGrTexture2dGetData(sub.material->m_textureSet->m_texture[0]);
    void *              bits = nullptr;
    u32                 format;
    Coord2u             dims;
    data->GetLevel(0, &bits, &format, &dims);
    return bits ? *(const u32 *)bits : 0;
}

TEST_F(DlgMsgTest, TheIconShowsTheImageItsStyleChoosesFromTheKeptList) {
    In([&] {
        HFrameImageList list = FrameImageListCreateBlank(GR_FORMAT_ARGB8888, GR_TEXOP_LOAD, 0, Coord2u { 16, 8 }, 3);
        for (u32 i = 0; i < 3; ++i) {
            static u32 s_texels[16 * 8];
            std::fill(std::begin(s_texels), std::end(s_texels), 0xFF000000u | (i + 1));
            void *     levels[1] = { s_texels };
            HGrTexture source    = GrTextureCreate(levels, GR_FORMAT_ARGB8888, Coord2u { 16, 8 }, 1, 48);
            FrameImageListSetImage(list, FrameImageListAllocImage(list), source, Coord2u { 0, 0 }, 0, 0);
            HandleClose(source);
        }
        DlgMsgSetImageList(list);
        HandleClose(list);
    });
    struct Case {
        u32 style;
        u32 image;
    };
    const Case cases[] = {
        { DLG_MSG_STYLE_ICON_0, 0 },
        { DLG_MSG_STYLE_ICON_1, 1 },
        { DLG_MSG_STYLE_ICON_2, 2 },
        { DLG_MSG_STYLE_ICON_2 | DLG_MSG_STYLE_ICON_0, 2 },
        { DLG_MSG_STYLE_ICON_1 | DLG_MSG_STYLE_ICON_0, 0 },
    };
    for (const Case & c : cases) {
        FrameId box = Box(c.style);
        In([&] {
            FrameId icon = FrameGetChild(box, DLG_MSG_CHILD_ICON);
            Vec2    size;
            FrameMeasure(icon, Vec2 { 0, 0 }, &size);
            EXPECT_FLOAT_EQ(size.x, 16.0f) << "the box keeps its own duplicate of the list";
            EXPECT_FLOAT_EQ(size.y, 8.0f);
            FrameContentUpdate(0.016f);
            EXPECT_EQ(IconTexel(icon), 0xFF000000u | (c.image + 1)) << "style " << std::hex << c.style;
            FrameDestroy(m_owner);
        });
    }
    In([&] {
        FrameId box = FrameCreate(0, 0, 9, DlgMsgProc, nullptr, nullptr);
        EXPECT_EQ(FrameGetChild(box, DLG_MSG_CHILD_ICON), 0u) << "no icon style, no icon";
        FrameDestroy(box);
    });
}

}   // namespace
