// CtlTextBtnTest: the text button's activation by key and mouse and its text, and the selectable text's
// selection, activation, sorting and coded text.
#include "CtlTestFixture.h"

namespace {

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

}   // namespace
