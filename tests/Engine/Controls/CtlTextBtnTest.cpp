// CtlTextBtnTest: the text button's activation by key and mouse, its text, its colours and where its caption sits,
// and the selectable text's selection, activation, highlight, sorting and coded text.
#include "CtlTestFixture.h"
#include "CtlTexels.h"

#include "Engine/Gr/GrGeo.h"
#include "Engine/Gr/GrMatInt.h"
#include "Engine/Gr/GrModelInt.h"
#include "Engine/Gr/GrProc.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Gr/Img/ImgMem.h"

#include <algorithm>

namespace {

// The same text drawn by the frame text drawing in a colour, as the reference for a control's.
std::vector<u16> TextTexelsIn (FrameId id, const wchar_t * text, const FrameRectF & rect, u32 layoutFlags,
                               u32 renderFlags, u32 color) {
    TArray<HGrModel> models;
    FrameTextBuild(id, text, (u32)-1, rect, layoutFlags, FRAME_TEXT_STYLE_DEFAULT, renderFlags, color, nullptr,
                   &models);
    std::vector<u16> out;
    for (HGrModel model : models) {
        std::vector<u16> one = CtlTextTexels(model);
        out.insert(out.end(), one.begin(), one.end());
        HandleClose(model);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// The lowest and highest y of a model's vertices.
Vec2 ModelYRange (HGrModel model) {
    const CGrGeosetData * geo = IGrModelFromHandle(model)->m_submodel[0].geoset->data;
    const float *         v   = (const float *)geo->vertices.Data();
    Vec2                  out = { v[1], v[1] };
    for (u32 i = 1; i < geo->vertexCount; ++i) {
        out.x = std::min(out.x, v[i * 5 + 1]);
        out.y = std::max(out.y, v[i * 5 + 1]);
    }
    return out;
}

// Whether a solid quad's texture is that of the colour.
bool IsSolid (HGrModel model, u32 argb) {
    CIGrTexture * texture = IGrModelFromHandle(model)->m_submodel[0].material->m_textureSet->m_texture[0];
    HGrTexture    ref     = GrBuildSolidColorTexture(&argb);
    void *        a = nullptr, * b = nullptr;
    u32           fa, fb;
    Coord2u       da, db;
    IGrTexture2dGetData(texture)->GetLevel(0, &a, &fa, &da);
    IGrTexture2dGetData(IGrTextureFromHandle(ref))->GetLevel(0, &b, &fb, &db);
    bool same = a && b && fa == fb && da.x == db.x && da.y == db.y &&
                !memcmp(a, b, ImgCalcFormatLevelSize(fa, da, 0));
    HandleClose(ref);
    return same;
}

// Controls stand in a parent at the root's corner, 80 wide and 20 high, at (10, 10).
class CtlTextBtnTest : public CtlTextFixture {
protected:
    FrameId Control (FrameProc proc, u32 style, const wchar_t * coded = nullptr) {
        m_parent   = Place("parent", 0, 0, 0, 400, 100);
        FrameId id = FrameCreate(m_parent, style, 5, proc, (void *)coded, nullptr);
        FrameScripts().names[id] = "control";
        FrameSetRect(id, { 10, 10 }, { 80, 20 });
        FrameLayoutProcess();
        return id;
    }
    std::string Notes () {
        std::string out;
        In([&] { out = TakeNotes(); });
        return out;
    }

    FrameId m_parent = 0;
};

TEST_F(CtlTextBtnTest, AnActivationKeyNotifiesOnceOnReleaseOrOnPressWithTheStyle) {
    struct Case {
        u32         key;
        u32         style;
        const char *afterDown, *afterUp;
    };
    const Case cases[] = {
        { KEY_ENTER, 0, "", "7" },
        { KEY_SPACE, 0, "", "7" },
        { KEY_PAD_ENTER, 0, "", "7" },
        { KEY_ENTER, CTLTEXTBTN_STYLE_ON_PRESS, "7", "" },
        { KEY_PAD_ENTER, CTLTEXTBTN_STYLE_ON_PRESS, "7", "" },
        { KEY_ESCAPE, 0, "", "" },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << c.key << " style " << c.style);
        FrameId button = 0;
        In([&] {
            button = Control(CtlTextBtnProc, c.style);
            FrameSetFocus(button);
            TakeNotes();
        });
        KeyDown(c.key);
        EXPECT_EQ(Notes(), c.afterDown);
        KeyUp(c.key);
        EXPECT_EQ(Notes(), c.afterUp);
        In([&] { FrameDestroy(m_parent); });
    }
}

TEST_F(CtlTextBtnTest, DraggingOffAPressedTextButtonAndReleasingSendsNothing) {
    In([&] { Control(CtlTextBtnProc, 0); });
    Move(50, 80);
    Notes();
    Move(50, 20);
    EXPECT_EQ(Notes(), "8") << "the pointer entered";
    Press(50, 20);
    Move(50, 80);
    Release(50, 80);
    EXPECT_EQ(Notes().find('7'), std::string::npos);
    // Pressed, dragged off and back in, released there: one activation.
    Move(50, 20);
    Notes();
    Press(50, 20);
    Move(50, 80);
    Move(50, 20);
    Release(50, 20);
    EXPECT_EQ(Notes(), "7");
}

TEST_F(CtlTextBtnTest, OnPressTheTextButtonNotifiesAtTheButtonDownOnly) {
    In([&] { Control(CtlTextBtnProc, CTLTEXTBTN_STYLE_ON_PRESS); });
    Move(50, 20);
    Notes();
    Press(50, 20);
    EXPECT_EQ(Notes(), "7");
    Release(50, 20);
    EXPECT_EQ(Notes(), "");
}

TEST_F(CtlTextBtnTest, GetTextCopiesWhatFitsWithATerminator) {
    struct Case {
        const wchar_t * plain;      // null: a coded text still waiting
        u32             setMax;
        u32             bufferChars;
        const char *    expected;
        u32             length;
    };
    const Case cases[] = {
        { L"abcde", 100, 4, "abc", 5 },
        { L"abcde", 100, 1, "", 5 },
        { L"abcde", 2, 10, "ab", 2 },
        { nullptr, 0, 10, "", 0 },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(c.expected);
        In([&] {
            FrameId button = Control(CtlTextBtnProc, 0, c.plain ? nullptr : TextWordsOfRef(5).c_str());
            if (c.plain)
                CtlTextBtnSetPlainText(button, c.plain, c.setMax);
            wchar_t buffer[16];
            for (wchar_t & ch : buffer)
                ch = L'#';
            CtlTextBtnGetText(button, buffer, c.bufferChars);
            EXPECT_EQ(CtlTestNarrow(buffer), c.expected);
            u32 length = 99;
            FrameSend(button, CTLTEXTBTN_MSG_GET_TEXT_LENGTH, nullptr, &length);
            EXPECT_EQ(length, c.length);
            FrameDestroy(m_parent);
        });
    }
}

TEST_F(CtlTextBtnTest, ACodedCaptionDecodesAndNotifiesWithItsSlot) {
    In([&] {
        FrameId button = Control(CtlTextBtnProc, 0);
        TakeNotes();
        CtlTextBtnSetText(button, TextWordsOfRef(2).c_str());
        EXPECT_EQ(TakeNotes(), "9");
        wchar_t buffer[16];
        CtlTextBtnGetText(button, buffer, 16);
        EXPECT_EQ(CtlTestNarrow(buffer), "two");
        FrameDestroy(m_parent);
    });
}

TEST_F(CtlTextBtnTest, CompareSortsNumbersByValueButLettersAfterThemFirst) {
    struct Case {
        const wchar_t * a;
        const wchar_t * b;
        i32             expected;
    };
    const Case cases[] = {
        { L"9", L"10", -1 },
        { L"a10b", L"a9c", -1 },
        { L"a9c", L"a10b", 1 },
        { L"a9", L"a10", -1 },
        { L"a2b1", L"a1b2", 1 },        // the held pair decides when the next pair is met
        { L"0x10", L"15", 1 },          // hexadecimal 16
        { L"010", L"9", -1 },           // octal 8
        { L"abc", L"abc", 0 },
        { L"ab", L"abc", -1 },
        { L"b", L"a10", 1 },
        { L"x07", L"x7", 0 },
        { L"", L"", 0 },
    };
    for (const Case & c : cases)
        EXPECT_EQ(CtlTextSelectableCompare(c.a, c.b), c.expected)
            << CtlTestNarrow(c.a) << " against " << CtlTestNarrow(c.b);
}

TEST_F(CtlTextBtnTest, CompareFramesIsTrueWhenTheFirstSortsAfter) {
    In([&] {
        FrameId parent = Place("parent", 0, 0, 0, 400, 100);
        FrameId a      = FrameCreate(parent, 0, 1, CtlTextSelectableProc, nullptr, nullptr);
        FrameId b      = FrameCreate(parent, 0, 2, CtlTextSelectableProc, nullptr, nullptr);
        FrameSend(a, CTLTEXTSEL_MSG_SET_TEXT, (void *)L"item 10", nullptr);
        FrameSend(b, CTLTEXTSEL_MSG_SET_TEXT, (void *)L"item 9", nullptr);
        EXPECT_TRUE(CtlTextSelectableCompareFrames(a, b));
        EXPECT_FALSE(CtlTextSelectableCompareFrames(b, a));
        FrameDestroy(parent);
    });
}

TEST_F(CtlTextBtnTest, SelectionMisusesAreAssertions) {
    In([&] {
        FrameId item = Control(CtlTextSelectableProc, 0);
        EXPECT_ASSERTION(FrameSend(item, CTLTEXTSEL_MSG_DESELECT, nullptr, nullptr), "m_selected");
        FrameSend(item, CTLTEXTSEL_MSG_SELECT, nullptr, nullptr);
        EXPECT_EQ(CtlTextSelectableGetSelection(item), 1u);
        EXPECT_ASSERTION(FrameSend(item, CTLTEXTSEL_MSG_SELECT, nullptr, nullptr), "!m_selected");
        FrameSend(item, CTLTEXTSEL_MSG_DESELECT, nullptr, nullptr);
        FrameSend(item, CTLTEXTSEL_MSG_SET_SELECTABLE, (void *)(uintptr_t)0, nullptr);
        EXPECT_EQ(CtlTextSelectableGetState(item), 0u);
        EXPECT_ASSERTION(FrameSend(item, CTLTEXTSEL_MSG_SELECT, nullptr, nullptr), "m_selectable");
        FrameDestroy(m_parent);
    });
}

TEST_F(CtlTextBtnTest, LosingSelectabilityWhileSelectedTellsTheOwner) {
    In([&] {
        FrameId item = Control(CtlTextSelectableProc, 0);
        FrameSend(item, CTLTEXTSEL_MSG_SET_SELECTABLE, (void *)(uintptr_t)0, nullptr);
        FrameSend(item, CTLTEXTSEL_MSG_SET_SELECTABLE, (void *)(uintptr_t)1, nullptr);
        EXPECT_EQ(TakeNotes(), "") << "not selected";
        FrameSend(item, CTLTEXTSEL_MSG_SELECT, nullptr, nullptr);
        FrameSend(item, CTLTEXTSEL_MSG_SET_SELECTABLE, (void *)(uintptr_t)0, nullptr);
        EXPECT_EQ(TakeNotes(), "7");
        FrameDestroy(m_parent);
    });
}

TEST_F(CtlTextBtnTest, TheSameCodedTextTwiceDecodesOnce) {
    In([&] {
        FrameId item = Control(CtlTextSelectableProc, 0);
        TakeNotes();
        const std::wstring coded = TextWordsOfRef(2);
        FrameSend(item, CTLTEXTSEL_MSG_SET_CODED_TEXT, (void *)coded.c_str(), nullptr);
        EXPECT_EQ(TakeNotes(), "10");
        FrameSend(item, CTLTEXTSEL_MSG_SET_CODED_TEXT, (void *)coded.c_str(), nullptr);
        EXPECT_EQ(TakeNotes(), "") << "no second decode";
        TArray<wchar_t> text;
        CtlTextSelectableGetText(item, &text);
        EXPECT_EQ(CtlTestNarrow(text.Data()), "two");
        // Null clears it.
        FrameSend(item, CTLTEXTSEL_MSG_SET_CODED_TEXT, nullptr, nullptr);
        CtlTextSelectableGetText(item, &text);
        EXPECT_EQ(CtlTestNarrow(text.Data()), "");
        FrameDestroy(m_parent);
    });
}

TEST_F(CtlTextBtnTest, APressOnASelectableTextAsksForSelectionThenActivates) {
    struct Case {
        u32         style;
        bool        selectable;
        const char *afterPress, *afterRelease;
    };
    const Case cases[] = {
        { 0, true, "8 9", "" },
        { CTLTEXTSEL_STYLE_ON_RELEASE, true, "8", "9" },
        { 0, false, "", "" },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << c.style << " selectable " << c.selectable);
        In([&] {
            FrameId item = Control(CtlTextSelectableProc, c.style);
            FrameSend(item, CTLTEXTSEL_MSG_SET_SELECTABLE, (void *)(uintptr_t)c.selectable, nullptr);
        });
        Move(50, 20);
        Notes();
        Press(50, 20);
        EXPECT_EQ(Notes(), c.afterPress);
        Release(50, 20);
        EXPECT_EQ(Notes(), c.afterRelease);
        In([&] { FrameDestroy(m_parent); });
    }
}

TEST_F(CtlTextBtnTest, ASelectableTextMeasuresItsNumberColumnAndOneLineWhenEmpty) {
    In([&] {
        FrameId oneLine = Control(CtlTextSelectableProc, CTLTEXTSEL_STYLE_ONE_LINE);
        FrameId plain   = FrameCreate(m_parent, 0, 6, CtlTextSelectableProc, nullptr, nullptr);
        float   font    = FrameGetFontHeight(oneLine);
        ASSERT_GT(font, 4.0f);
        // The non-client margins: 1 left, 1 right, 2 top.
        const float ncW = 2, ncH = 2;
        Vec2        size;
        FrameMeasure(oneLine, { 200, 200 }, &size);
        EXPECT_EQ(size.x, ncW);
        EXPECT_EQ(size.y, font + ncH);
        FrameMeasure(oneLine, { 200, 4 }, &size);
        EXPECT_EQ(size.y, 4.0f) << "no higher than there is room";
        FrameMeasure(plain, { 200, 200 }, &size);
        EXPECT_EQ(size.x, ncW);
        EXPECT_EQ(size.y, ncH);
        // A number column widens it, up to the room there is, and makes it a line high.
        CtlTextSelectableSetNumber(plain, 3, 30);
        FrameMeasure(plain, { 200, 200 }, &size);
        EXPECT_EQ(size.x, 30.0f + ncW);
        EXPECT_EQ(size.y, font + ncH);
        FrameSend(plain, CTLTEXTSEL_MSG_SET_TEXT, (void *)L"abc", nullptr);
        Vec2 text = FrameMeasureText(plain, L"abc", (u32)-1, FrameRectF { 0, 0, 200, 200 }, 0,
                                     FRAME_TEXT_STYLE_DEFAULT, 0, nullptr);
        FrameMeasure(plain, { 200, 200 }, &size);
        EXPECT_EQ(size.x, text.x + 30.0f + ncW);
        FrameMeasure(plain, { 20, 200 }, &size);
        EXPECT_EQ(size.x, 20.0f);
        CtlTextSelectableNumber number = {};
        FrameSend(plain, CTLTEXTSEL_MSG_GET_NUMBER, nullptr, &number);
        EXPECT_EQ(number.number, 3);
        EXPECT_EQ(number.columnWidth, 30.0f);
        FrameDestroy(m_parent);
    });
}

TEST_F(CtlTextBtnTest, ASelectableTextDrawsItsNumberTextAndSelectionBackground) {
    In([&] {
        FrameId item = Control(CtlTextSelectableProc, 0);
        FrameSend(item, CTLTEXTSEL_MSG_SET_TEXT, (void *)L"abc", nullptr);
        FrameLayoutProcess();
        FrameContentUpdate(0.016f);
        TArray<HGrModel> & background = FrameLookup(item)->content.m_layers[0];
        TArray<HGrModel> & text       = FrameLookup(item)->content.m_layers[6];
        EXPECT_EQ(text.Count(), 1u) << "the text alone";
        EXPECT_EQ(background.Count(), 0u) << "neither selected nor under the pointer";
        CtlTextSelectableSetNumber(item, 12, 20);
        FrameSend(item, CTLTEXTSEL_MSG_SELECT, nullptr, nullptr);
        FrameLayoutProcess();
        FrameContentUpdate(0.016f);
        EXPECT_EQ(text.Count(), 2u) << "the number and the text";
        EXPECT_EQ(background.Count(), 1u) << "the selection's quad";
        // Unselectable, a selected item shows no selection.
        FrameSend(item, CTLTEXTSEL_MSG_SET_SELECTABLE, (void *)(uintptr_t)0, nullptr);
        FrameContentUpdate(0.016f);
        EXPECT_EQ(background.Count(), 0u);
        FrameDestroy(m_parent);
    });
}

TEST_F(CtlTextBtnTest, DisablingASelectedItemTellsTheOwner) {
    In([&] {
        FrameId item = Control(CtlTextSelectableProc, 0);
        FrameEnable(item, false);
        FrameEnable(item, true);
        EXPECT_EQ(TakeNotes(), "") << "not selected";
        FrameSend(item, CTLTEXTSEL_MSG_SELECT, nullptr, nullptr);
        FrameEnable(item, false);
        EXPECT_EQ(TakeNotes(), "7");
        FrameDestroy(m_parent);
    });
}

TEST_F(CtlTextBtnTest, ALanguageChangeDecodesCodedTextsAgainAndLeavesPlainOnes) {
    struct {
        i32 fontSet;
        u32 slot;
    } change = { 0, 3 };
    In([&] {
        FrameId parent = Place("parent", 0, 0, 0, 400, 100);
        const std::wstring coded = TextWordsOfRef(1);
        FrameId button = FrameCreate(parent, 0, 1, CtlTextBtnProc, (void *)coded.c_str(), nullptr);
        FrameId item   = FrameCreate(parent, 0, 2, CtlTextSelectableProc, nullptr, nullptr);
        FrameId plain  = FrameCreate(parent, 0, 3, CtlTextBtnProc, nullptr, nullptr);
        CtlTextBtnSetText(button, coded.c_str());
        FrameSend(item, CTLTEXTSEL_MSG_SET_CODED_TEXT, (void *)coded.c_str(), nullptr);
        CtlTextBtnSetPlainText(plain, L"plain", 10);
        TakeNotes();
        FrameMsgBroadcast(FRAME_MSG_FONT_SET, &change, nullptr);
        EXPECT_EQ(TakeNotes(), "9 10") << "each coded text once, the plain one not at all";
        wchar_t buffer[8];
        CtlTextBtnGetText(button, buffer, 8);
        EXPECT_EQ(CtlTestNarrow(buffer), "one");
        CtlTextBtnGetText(plain, buffer, 8);
        EXPECT_EQ(CtlTestNarrow(buffer), "plain");
        FrameDestroy(parent);
    });
}

TEST_F(CtlTextBtnTest, TheCaptionIsCentredVertically) {
    In([&] {
        FrameId button = Control(CtlTextBtnProc, 0);
        FrameSetRect(button, { 10, 10 }, { 80, 60 });
        CtlTextBtnSetPlainText(button, L"Ab", 10);
        FrameLayoutProcess();
        FrameContentUpdate(0.016f);
        const TArray<HGrModel> & layer = FrameLookup(button)->content.m_layers[6];
        ASSERT_EQ(layer.Count(), 1u);
        // A line 10 high in a frame 60 high: centred it lies about 25 to 35, at the top 50 to 60.
        Vec2 range = ModelYRange(layer[0]);
        EXPECT_NEAR((range.x + range.y) * 0.5f, 30.0f, 3.0f) << range.x << " to " << range.y;
        FrameDestroy(m_parent);
    });
}

TEST_F(CtlTextBtnTest, TheCaptionTakesTheHoverColourUnderThePointer) {
    FrameId button = 0;
    const FrameRectF rect = { 0, 0, 80, 20 };
    auto drawn = [&] {
        std::vector<u16> out;
        In([&] {
            const TArray<HGrModel> & layer = FrameLookup(button)->content.m_layers[6];
            EXPECT_EQ(layer.Count(), 1u);
            if (layer.Count())
                out = CtlTextTexels(layer[0]);
        });
        return out;
    };
    auto in = [&] (u32 color) {
        std::vector<u16> out;
        In([&] { out = TextTexelsIn(button, L"link", rect, FRAME_TEXT_CENTER_Y, 256, color); });
        return out;
    };
    In([&] {
        button = Control(CtlTextBtnProc, 0);
        CtlTextBtnSetPlainText(button, L"link", 10);
        u32 color = 0, hover = 0;
        FrameSend(button, CTLTEXTBTN_MSG_GET_COLOR, nullptr, &color);
        FrameSend(button, CTLTEXTBTN_MSG_GET_HOVER_COLOR, nullptr, &hover);
        EXPECT_EQ(color, 0xFF64BEEBu);
        EXPECT_EQ(hover, 0xFF78D2FFu);
    });
    Move(50, 80);
    ASSERT_FALSE(in(0xFF64BEEBu).empty());
    ASSERT_NE(in(0xFF64BEEBu), in(0xFF78D2FFu)) << "the two colours must show apart";
    EXPECT_EQ(drawn(), in(0xFF64BEEBu));
    Move(50, 20);
    EXPECT_EQ(drawn(), in(0xFF78D2FFu)) << "under the pointer";
    In([&] { FrameSend(button, CTLTEXTBTN_MSG_SET_HOVER_COLOR, (void *)(uintptr_t)0xFFFF2020u, nullptr); });
    Move(51, 20);
    EXPECT_EQ(drawn(), in(0xFFFF2020u));
    Move(50, 80);
    In([&] { FrameSend(button, CTLTEXTBTN_MSG_SET_COLOR, (void *)(uintptr_t)0xFF20FF20u, nullptr); });
    Move(51, 80);
    EXPECT_EQ(drawn(), in(0xFF20FF20u)) << "the pointer gone, the colour set";
    In([&] { FrameDestroy(m_parent); });
}

// Fault mended: the model colour was 0 until set, which drew a kept-model caption fully transparent.
TEST_F(CtlTextBtnTest, TheKeptModelsTakeTheModelColourWhichStartsWhite) {
    In([&] {
        FrameId button = Control(CtlTextBtnProc, CTLTEXTBTN_STYLE_MODEL);
        FrameId plain  = FrameCreate(m_parent, 0, 6, CtlTextBtnProc, nullptr, nullptr);
        FrameSetRect(plain, { 100, 10 }, { 80, 20 });
        CtlTextBtnSetPlainText(button, L"kept", 10);
        CtlTextBtnSetPlainText(plain, L"kept", 10);
        FrameLayoutProcess();
        FrameContentUpdate(0.016f);
        const TArray<HGrModel> & layer = FrameLookup(button)->content.m_layers[6];
        const TArray<HGrModel> & other = FrameLookup(plain)->content.m_layers[6];
        ASSERT_EQ(layer.Count(), 1u);
        ASSERT_EQ(other.Count(), 1u);
        auto color = [] (HGrModel model) { return IGrModelFromHandle(model)->m_submodel[0].color; };
        EXPECT_EQ(color(layer[0]), 0xFFFFFFFFu);
        FrameSend(button, CTLTEXTBTN_MSG_SET_MODEL_COLOR, (void *)(uintptr_t)0x80FF0000u, nullptr);
        FrameSend(plain, CTLTEXTBTN_MSG_SET_MODEL_COLOR, (void *)(uintptr_t)0x80FF0000u, nullptr);
        EXPECT_EQ(color(layer[0]), 0x80FF0000u) << "the kept model at once";
        EXPECT_EQ(FrameLookup(button)->content.m_invalidLayers, 0u) << "without a rebuild";
        EXPECT_EQ(color(other[0]), 0xFFFFFFFFu) << "without the style nothing is kept";
        // Drawn again, the new models take it too.
        CtlTextBtnSetPlainText(button, L"again", 10);
        FrameContentUpdate(0.016f);
        ASSERT_EQ(layer.Count(), 1u);
        EXPECT_EQ(color(layer[0]), 0x80FF0000u);
        FrameDestroy(m_parent);
    });
}

TEST_F(CtlTextBtnTest, WithTheHoverStyleThePointerAsksForSelectionUntilSelected) {
    struct Case {
        u32         style;
        const char *overIt, *overItSelected;
    } const cases[] = {
        { CTLTEXTSEL_STYLE_HOVER_SELECT, "8", "" },
        { 0, "", "" },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(c.style);
        FrameId item = 0;
        In([&] { item = Control(CtlTextSelectableProc, c.style); });
        Move(50, 80);
        Notes();
        Move(50, 20);
        EXPECT_EQ(Notes(), c.overIt);
        Move(52, 21);
        EXPECT_EQ(Notes(), c.overIt) << "each move while not selected";
        In([&] { FrameSend(item, CTLTEXTSEL_MSG_SELECT, nullptr, nullptr); });
        Move(50, 20);
        EXPECT_EQ(Notes(), c.overItSelected);
        In([&] { FrameDestroy(m_parent); });
    }
}

// The background: selected and under the pointer, selected, under the pointer only, neither.
TEST_F(CtlTextBtnTest, TheSelectableTextsBackgroundShowsSelectionAndPointer) {
    struct Case {
        bool selected, over;
        u32  argb;     // 0: none
    } const cases[] = {
        { true, true, 0xFF969696u }, { true, false, 0xFF808080u }, { false, true, 0xFF404040u }, { false, false, 0 },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(testing::Message() << c.selected << c.over);
        In([&] {
            FrameId item = Control(CtlTextSelectableProc, 0);
            if (c.selected)
                FrameSend(item, CTLTEXTSEL_MSG_SELECT, nullptr, nullptr);
        });
        Move(50, c.over ? 20.0f : 80.0f);
        In([&] {
            FrameId                  item  = FrameGetChild(m_parent, 5);
            const TArray<HGrModel> & layer = FrameLookup(item)->content.m_layers[0];
            EXPECT_EQ(layer.Count(), c.argb ? 1u : 0u);
            if (c.argb && layer.Count() == 1) {
                EXPECT_TRUE(IsSolid(layer[0], c.argb)) << std::hex << c.argb;
            }
            FrameDestroy(m_parent);
        });
    }
}

// Enabled, the text and the number draw in the frame's own colour; disabled, both grey.
TEST_F(CtlTextBtnTest, ADisabledSelectableTextDrawsGrey) {
    In([&] {
        FrameId item = Control(CtlTextSelectableProc, 0);
        FrameSend(item, CTLTEXTSEL_MSG_SET_TEXT, (void *)L"item", nullptr);
        CtlTextSelectableSetNumber(item, 7, 20);
        FrameLayoutProcess();
        FrameContentUpdate(0.016f);
        auto drawn = [item] {
            std::vector<u16> out;
            for (HGrModel model : FrameLookup(item)->content.m_layers[6]) {
                std::vector<u16> one = CtlTextTexels(model);
                out.insert(out.end(), one.begin(), one.end());
            }
            std::sort(out.begin(), out.end());
            return out;
        };
        auto in = [item] (u32 color) {
            std::vector<u16> out = TextTexelsIn(item, L"7", FrameRectF { 0, 0, 20, 20 }, 0, 0, color);
            std::vector<u16> text = TextTexelsIn(item, L"item", FrameRectF { 20, 0, 80, 20 }, 0, 0, color);
            out.insert(out.end(), text.begin(), text.end());
            std::sort(out.begin(), out.end());
            return out;
        };
        ASSERT_NE(in(0), in(0xFF808080u)) << "grey must show apart from the frame's colour";
        EXPECT_EQ(drawn(), in(0));
        FrameEnable(item, false);
        FrameContentUpdate(0.016f);
        EXPECT_EQ(drawn(), in(0xFF808080u));
        FrameDestroy(m_parent);
    });
}

}   // namespace
