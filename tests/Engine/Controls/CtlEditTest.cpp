// CtlEditTest: the edit control typed into through the event engine: filters and capacity, keys and words, the
// hint, the password style, the clipboard, scrolling, the input method's reports and the on-screen keyboard.
#include "CtlTestFixture.h"

#include "Base/Os/Win32/Ime/OsIme.h"
#include "Base/Os/Win32/OsClipboard.h"
#include "Engine/Controls/CtlInt.h"

#include <vector>

namespace {

struct Drawn {
    u32        element;
    u32        layer;
    FrameRectF rect;
};

// A skin class above the edit sees what it draws: the text records (message 93) and the draw elements.
class CtlEditTest : public CtlTextFixture {
protected:
    void SetUp () override {
        CtlTextFixture::SetUp();
        FrameScripts().quiet[1] = true;
        FrameScripts().on[1] = [this] (const FrameMsgHdr * hdr, void * data, void * result) {
            if (hdr->msgId == CTL_EDIT_MSG_DRAW_TEXT) {
                const FrameTextRecord * record = (const FrameTextRecord *)data;
                m_text.assign(record->text, record->length);
                m_textX = record->x0;
            }
            if (hdr->msgId == FRAME_MSG_DRAW_ELEMENT) {
                const FrameDrawElement * element = (const FrameDrawElement *)data;
                m_drawn.push_back({ element->element, element->layer,
                                    { element->x0, element->y0, element->x1, element->y1 } });
            }
            if (hdr->msgId == CTL_EDIT_MSG_GET_IME_PROCS && m_candidateProc) {
                ((CtlEditImeProcs *)result)->candidates = m_candidateProc;
                return 0;
            }
            if (hdr->msgId == CTL_EDIT_MSG_GET_CAPS_WARNING && m_capsText) {
                ((CtlEditCapsWarning *)result)->codedText = m_capsText;
                return 0;
            }
            return FrameCallNext(hdr, data, result);
        };
    }
    void TearDown () override {
        In([] { CtlEditSetGlobalValue(0); });
        CtlTextFixture::TearDown();
    }

    // An edit 100 wide and 20 high (92 by 12 inside its borders) in a parent at the root's corner.
    FrameId Edit (u32 style, float width = 100) {
        FrameId id = 0;
        In([&] {
            m_parent = Place("parent", 0, 0, 0, 400, 100);
            id       = FrameCreate(m_parent, style, 5, CtlEditProc, nullptr, nullptr);
            FrameScripts().names[id] = "edit";
            FrameAddClass(id, s_frameScriptProcs[1], 0);
            FrameSetRect(id, { 10, 10 }, { width, 20 });
            FrameLayoutProcess();
            FrameSetFocus(id);
            TakeNotes();
        });
        m_edit = id;
        return id;
    }

    // Characters reach the focus while it holds a key down, as a real keyboard's do; the control leaves F1 alone.
    void Type (const wchar_t * text) {
        std::vector<OsInputRecord> records = { Rec(OS_INPUT_KEY_DOWN, 0, 0, KEY_F1) };
        for (; *text; ++text)
            records.push_back(Rec(OS_INPUT_CHAR, 0, 0, (i32)*text));
        records.push_back(Rec(OS_INPUT_KEY_UP, 0, 0, KEY_F1));
        Feed(records);
    }
    // The key pressed and released with modifier keys held around it.
    void Key (u32 key, std::initializer_list<u32> held = {}) {
        for (u32 modifier : held)
            KeyDown(modifier);
        KeyDown(key);
        KeyUp(key);
        for (u32 modifier : held)
            KeyUp(modifier);
    }

    std::string Text () {
        wchar_t buffer[256] = {};
        In([&] { CtlEditGetText(m_edit, 256, buffer); });
        return CtlTestNarrow(buffer);
    }
    u32 Length () {
        u32 length = 0;
        In([&] { length = CtlEditGetTextLength(m_edit); });
        return length;
    }
    std::string Notes () {
        std::string out;
        In([&] { out = TakeNotes(); });
        return out;
    }
    // Draws the edit afresh and keeps what it drew.
    void Draw () {
        m_drawn.clear();
        m_text.clear();
        In([&] {
            FrameClearContent(m_edit);
            FrameLayoutProcess();
            FrameContentUpdate(0.016f);
        });
    }
    const Drawn * Find (u32 element) const {
        for (const Drawn & drawn : m_drawn)
            if (drawn.element == element)
                return &drawn;
        return nullptr;
    }
    // The width of a text in the edit's font, from the text's start.
    float Width (const wchar_t * text) {
        float width = 0;
        In([&] {
            width = FrameMeasureText(m_edit, text, (u32)-1, FrameRectF { 0, 0, 1.0e9f, 100 }, FRAME_TEXT_ONE_LINE,
                                     FRAME_TEXT_STYLE_DEFAULT, 0, nullptr).x;
        });
        return width;
    }
    static std::string Clipboard () {
        TArray<wchar_t> text;
        OsClipboardGetText(256, &text);
        return CtlTestNarrow(text.Data());
    }
    std::vector<u32> ImeCommands () {
        std::vector<u32> out;
        for (const DdiCommand * command : m_backend.AllRecords())
            if (command->type == DDI_CMD_IME)
                out.push_back(((const DdiCmdIme *)command)->command);
        return out;
    }

    FrameId            m_parent   = 0;
    FrameId            m_edit     = 0;
    std::wstring       m_text;
    float              m_textX    = 0;
    std::vector<Drawn> m_drawn;
    const wchar_t *    m_capsText = nullptr;
    FrameProc          m_candidateProc = nullptr;
};

TEST_F(CtlEditTest, CapacityStopsTypingAndCutsAPaste) {
    FrameId edit = Edit(0);
    In([&] { CtlEditSetMaxLength(edit, 20); });
    Type(L"abcdefghijklmnopqrstuvwxyz");
    EXPECT_EQ(Text(), "abcdefghijklmnopqrs") << "19 characters and the terminator";
    EXPECT_EQ(Notes(), "7 7 7 7 7 7 7 7 7 7 7 7 7 7 7 7 7 7 7") << "nothing for the refused ones";

    In([&] { CtlEditSetText(edit, L""); });
    OsClipboardSetText(L"0123456789ABCDEFGHIJ0123456789");
    Key(KEY_A + ('V' - 'A'), { KEY_CONTROL });
    EXPECT_EQ(Text(), "0123456789ABCDEFGHI");
    EXPECT_EQ(Notes(), "7");
    // Full, a paste changes nothing and says nothing.
    Key(KEY_A + ('V' - 'A'), { KEY_CONTROL });
    EXPECT_EQ(Notes(), "");
}

TEST_F(CtlEditTest, FiltersByStyle) {
    struct Case {
        u32            style;
        const wchar_t *typed;
        const char *   text;
        u32            length;
    };
    const Case cases[] = {
        { CTL_EDIT_STYLE_MULTIWORD | CTL_EDIT_STYLE_ALPHA, L"  a  b ", "a b", 3 },
        { CTL_EDIT_STYLE_LOWER | CTL_EDIT_STYLE_UPPER, L"mIX c", "Mix C", 5 },
        { CTL_EDIT_STYLE_UPPER, L"mIx", "MIX", 3 },
        { CTL_EDIT_STYLE_LOWER, L"mIx", "mix", 3 },
        { CTL_EDIT_STYLE_NUMERIC, L"a1 b2", "12", 2 },
        { CTL_EDIT_STYLE_NO_WHITESPACE, L"a b\tc", "abc", 3 },
        { 0, L"a\tb", "a b", 3 },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << std::hex << c.style);
        Edit(c.style);
        Type(c.typed);
        EXPECT_EQ(Text(), c.text);
        EXPECT_EQ(Length(), c.length);
        In([&] { FrameDestroy(m_parent); });
    }
}

TEST_F(CtlEditTest, BackspaceAtTheStartDeletesNothingButNotifies) {
    FrameId edit = Edit(0);
    Type(L"ab");
    Notes();
    Key(KEY_HOME);
    Key(KEY_BACKSPACE);
    EXPECT_EQ(Text(), "ab");
    EXPECT_EQ(Notes(), "7");
    Key(KEY_DELETE);
    EXPECT_EQ(Text(), "b");
    Key(KEY_END);
    Key(KEY_BACKSPACE);
    EXPECT_EQ(Text(), "");
    EXPECT_EQ(Notes(), "7 7");
    (void)edit;
}

TEST_F(CtlEditTest, AFocusedEmptyControlShowsItsHintSelectedAndCopiesIt) {
    FrameId edit = Edit(0);
    const std::wstring coded = TextWordsOfRef(1);
    In([&] { FrameSend(edit, CTL_EDIT_MSG_SET_HINT, (void *)coded.c_str(), nullptr); });
    Draw();
    EXPECT_EQ(m_text, L"one");
    const Drawn * selection = Find(13);
    ASSERT_TRUE(selection) << "the hint shows selected";
    EXPECT_EQ(selection->layer, 8u);
    EXPECT_NEAR(selection->rect.x1 - selection->rect.x0, Width(L"one"), 0.01f);
    EXPECT_FALSE(Find(1)) << "no caret beside a selection";

    OsClipboardSetText(L"before");
    Key(KEY_A + ('C' - 'A'), { KEY_CONTROL });
    EXPECT_EQ(Clipboard(), "one");
    EXPECT_EQ(Text(), "") << "the hint is not the text";

    Type(L"x");
    Draw();
    EXPECT_EQ(m_text, L"x") << "typing hides the hint";
}

TEST_F(CtlEditTest, ALanguageChangeDecodesTheHintAgain) {
    FrameId edit = Edit(0);
    const std::wstring coded = TextWordsOfRef(5);
    In([&] { FrameSend(edit, CTL_EDIT_MSG_SET_HINT, (void *)coded.c_str(), nullptr); });
    Draw();
    EXPECT_EQ(m_text, L"") << "the hint's string file has not arrived";
    Arrive();
    Draw();
    EXPECT_EQ(m_text, L"f_ive");
    struct {
        i32 fontSet;
        u32 slot;
    } change = { 0, 0 };
    In([&] { FrameMsgBroadcast(FRAME_MSG_FONT_SET, &change, nullptr); });
    Draw();
    EXPECT_EQ(m_text, L"f_ive") << "decoded again from the kept coded hint";
    In([&] { FrameSend(edit, CTL_EDIT_MSG_SET_HINT, nullptr, nullptr); });
    Draw();
    EXPECT_EQ(m_text, L"") << "no hint";
}

TEST_F(CtlEditTest, APasswordShowsAsterisksRefusesCopyAndCutAndWarnsOfCapsLock) {
    BYTE keys[256];
    auto caps = [&] (bool on) {
        In([&] {
            GetKeyboardState(keys);
            keys[VK_CAPITAL] = on ? 1 : 0;
            SetKeyboardState(keys);
        });
    };
    caps(false);
    const std::wstring coded = TextWordsOfRef(1);
    m_capsText = coded.c_str();
    FrameId edit = Edit(CTL_EDIT_STYLE_PASSWORD);
    Type(L"secret");
    Draw();
    EXPECT_EQ(m_text, L"******");
    EXPECT_EQ(Text(), "secret");

    OsClipboardSetText(L"kept");
    Key(KEY_A + ('A' - 'A'), { KEY_CONTROL });
    Key(KEY_A + ('C' - 'A'), { KEY_CONTROL });
    Key(KEY_A + ('X' - 'A'), { KEY_CONTROL });
    EXPECT_EQ(Clipboard(), "kept");
    EXPECT_EQ(Text(), "secret");

    In([&] { EXPECT_FALSE(FrameGetChild(edit, CTL_EDIT_CHILD_CAPS_LOCK)); });
    caps(true);
    Key(KEY_CAPSLOCK);
    Feed({});
    In([&] {
        FrameId warning = FrameGetChild(edit, CTL_EDIT_CHILD_CAPS_LOCK);
        ASSERT_TRUE(warning);
        FrameLayoutProcess();
        Vec2 origin, size;
        FrameMapPoint(warning, edit, Vec2 { 0, 0 }, &origin);
        FrameMeasure(warning, Vec2 { 200, 0 }, &size);
        EXPECT_GT(size.x, 0.0f);
        EXPECT_NEAR(origin.x + size.x, 92 - 16, 0.01f) << "16 from the right edge of the client area";
        EXPECT_NEAR(origin.y + size.y, 12, 0.01f) << "against the top";
    });
    caps(false);
}

TEST_F(CtlEditTest, CtrlLeftAndRightMoveByWords) {
    Edit(0);
    Type(L"ab cd");
    Notes();
    auto caretAt = [&] () {
        // A character typed lands at the caret; Backspace takes it away again.
        Type(L"|");
        std::string text = Text();
        Key(KEY_BACKSPACE);
        return (int)text.find('|');
    };
    Key(KEY_LEFT);
    EXPECT_EQ(caretAt(), 4) << "inside the second word";
    Key(KEY_LEFT, { KEY_CONTROL });
    EXPECT_EQ(caretAt(), 3) << "its start";
    Key(KEY_LEFT, { KEY_CONTROL });
    EXPECT_EQ(caretAt(), 0) << "the first word's start";
    Key(KEY_RIGHT);
    Key(KEY_RIGHT, { KEY_CONTROL });
    EXPECT_EQ(caretAt(), 3) << "from inside the first word to the second";
    Key(KEY_RIGHT, { KEY_CONTROL, KEY_SHIFT });
    Type(L"X");
    EXPECT_EQ(Text(), "ab X") << "Shift kept the anchor: the word was selected and replaced";
}

TEST_F(CtlEditTest, ALongLineScrollsInStepsOf80WithNoSpaceAfterTheEnd) {
    FrameId edit = Edit(0);
    std::wstring line(100, L'm');
    In([&] { CtlEditSetText(edit, line.c_str()); });
    float textWidth = Width(line.c_str());
    ASSERT_GT(textWidth, 300.0f);
    Draw();
    EXPECT_NEAR(m_textX, 92 - textWidth, 0.01f) << "the end against the right edge";
    Key(KEY_HOME);
    Draw();
    EXPECT_EQ(m_textX, 0.0f);
    float last = 0;
    for (u32 i = 1; i <= 100; ++i) {
        Key(KEY_RIGHT);
        Draw();
        float caretX = Width(line.substr(0, i).c_str());
        EXPECT_LE(caretX + m_textX, 92.01f) << "the caret in view at " << i;
        EXPECT_GE(caretX + m_textX, -0.01f);
        if (m_textX != last) {
            bool step = fmodf(-m_textX, 80.0f) == 0.0f;
            EXPECT_TRUE(step || fabsf(m_textX - (92 - textWidth)) < 0.01f) << m_textX;
            EXPECT_GE(m_textX, 92 - textWidth - 0.01f) << "no empty space after the end";
            last = m_textX;
        }
    }
    EXPECT_LT(last, -80.0f) << "it scrolled more than once";
}

TEST_F(CtlEditTest, APressInAScrolledLineCountsTheScroll) {
    FrameId edit = Edit(0);
    std::wstring line(100, L'm');
    In([&] { CtlEditSetText(edit, line.c_str()); });
    Draw();
    float scroll = m_textX;
    ASSERT_LT(scroll, -200.0f);
    float x = 14 + scroll + Width(line.substr(0, 97).c_str()) + 0.5f;
    Press(x, 20);
    Release(x, 20);
    Type(L"|");
    std::string text = Text();
    EXPECT_EQ(text.find('|'), 97u);
}

TEST_F(CtlEditTest, WithAltHeldNoKeyActs) {
    Edit(0);
    Type(L"ab");
    Notes();
    for (u32 key : { (u32)KEY_BACKSPACE, (u32)KEY_ENTER, (u32)KEY_ESCAPE, (u32)KEY_HOME }) {
        Key(key, { KEY_ALT });
        EXPECT_EQ(Notes(), "") << key;
    }
    Type(L"c");
    EXPECT_EQ(Text(), "abc") << "the caret stayed at the end";
    Key(KEY_ENTER);
    Key(KEY_PAD_ENTER);
    Key(KEY_ESCAPE);
    Key(KEY_TAB);
    EXPECT_EQ(Notes(), "7 10 10 11 12");
}

TEST_F(CtlEditTest, APasteWithControlCharactersArrivesFiltered) {
    Edit(0);
    OsClipboardSetText(L"a\tb\x01" L"c\r\n");
    Key(KEY_A + ('V' - 'A'), { KEY_CONTROL });
    EXPECT_EQ(Text(), "a b c  ");
    Edit(CTL_EDIT_STYLE_MULTIWORD | CTL_EDIT_STYLE_ALPHA);
    Key(KEY_A + ('V' - 'A'), { KEY_CONTROL });
    EXPECT_EQ(Text(), "a b c");
}

TEST_F(CtlEditTest, APressPlacesTheCaretAtTheNearerBoundaryAndADragSelects) {
    Edit(0);
    Type(L"ab cd");
    // The client area starts 4 units inside the edit at (10, 10).
    float left = 14, middle = 20;
    Press(left + Width(L"ab c") + 1, middle);
    Release(left + Width(L"ab c") + 1, middle);
    Type(L"|");
    EXPECT_EQ(Text(), "ab c|d");
    Key(KEY_BACKSPACE);
    Press(left - 2, middle);
    Release(left - 2, middle);
    Type(L"|");
    EXPECT_EQ(Text(), "|ab cd") << "left of the text: the start";
    Key(KEY_BACKSPACE);
    // Pressed after the first character and dragged to the end of the third: those two are selected.
    Press(left + Width(L"a"), middle);
    Feed({ Rec(OS_INPUT_MOUSE_MOVE, Px(left + Width(L"ab ")), Py(middle)) });
    Release(left + Width(L"ab "), middle);
    Type(L"X");
    EXPECT_EQ(Text(), "aXcd");
}

TEST_F(CtlEditTest, HighlightsDrawOneElementPerRunOfEqualValues) {
    FrameId edit = Edit(0);
    Type(L"abcde");
    const u32 values[] = { 0, 1, 1, 2, 1 };
    In([&] { CtlEditSetImages(edit, 5, values); });
    Draw();
    std::vector<std::pair<u32, float>> runs;
    for (const Drawn & drawn : m_drawn)
        if (drawn.element == 3 || drawn.element == 4) {
            EXPECT_EQ(drawn.layer, 4u);
            runs.push_back({ drawn.element, drawn.rect.x1 - drawn.rect.x0 });
        }
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].first, 3u);
    EXPECT_NEAR(runs[0].second, Width(L"abc") - Width(L"a"), 0.01f) << "b and c as one run";
    EXPECT_EQ(runs[1].first, 4u);
    EXPECT_EQ(runs[2].first, 3u);
    In([&] { CtlEditSetImages(edit, 0, nullptr); });
    Draw();
    EXPECT_FALSE(Find(3));
}

TEST_F(CtlEditTest, AReadOnlyControlTakesNoEditsButCopies) {
    FrameId edit = Edit(0);
    Type(L"ab");
    Notes();
    In([&] { FrameSend(edit, CTL_EDIT_MSG_SET_READ_ONLY, (void *)(uintptr_t)1, nullptr); });
    Type(L"c");
    Key(KEY_BACKSPACE);
    Key(KEY_A + ('X' - 'A'), { KEY_CONTROL });
    OsClipboardSetText(L"zz");
    Key(KEY_A + ('V' - 'A'), { KEY_CONTROL });
    EXPECT_EQ(Text(), "ab");
    EXPECT_EQ(Notes(), "");
    Key(KEY_A + ('A' - 'A'), { KEY_CONTROL });
    Key(KEY_A + ('C' - 'A'), { KEY_CONTROL });
    EXPECT_EQ(Clipboard(), "ab");
    u32 readOnly = 0;
    In([&] { FrameSend(edit, CTL_EDIT_MSG_GET_READ_ONLY, nullptr, &readOnly); });
    EXPECT_EQ(readOnly, 1u);
}

// The input method's composition block: eight words, the text, then the clauses.
void * CompositionBlock (u32 cursor, u32 anchor, u32 blink, const std::wstring & text,
                         const std::vector<CtlEditClause> & clauses) {
    u32 textBytes   = (u32)(text.size() * sizeof(wchar_t));
    u32 clauseBytes = (u32)(clauses.size() * sizeof(CtlEditClause));
    u32 words[8]    = { cursor, anchor, 0, 1, blink, clauseBytes, textBytes, clauseBytes };
    u8 * block      = (u8 *)MEM_ALLOC(sizeof(words) + textBytes + clauseBytes);
    memcpy(block, words, sizeof(words));
    memcpy(block + sizeof(words), text.data(), textBytes);
    if (clauseBytes)
        memcpy(block + sizeof(words) + textBytes, clauses.data(), clauseBytes);
    return block;
}

class CtlEditImeTest : public CtlEditTest {
protected:
    FrameId ImeEdit () {
        FrameId edit = Edit(CTL_EDIT_STYLE_ENABLE_IME);
        // The input method reports itself open: the indicator word becomes non-zero.
        Feed({ Rec(OS_INPUT_IME_LANGUAGE, 0, 0, 1, IME_LANG_JAPANESE) });
        return edit;
    }
};

TEST_F(CtlEditImeTest, ACompositionWithTargetClausesDrawsTheirSpan) {
    ImeEdit();
    Feed({ Rec(OS_INPUT_IME_COMPOSITION, 0, 0, 0, 0,
               CompositionBlock(4, 4, 0, L"abcd", { { 0, 1, 0 }, { 1, 2, 1 }, { 2, 3, 3 }, { 3, 4, 2 } })) });
    EXPECT_EQ(Text(), "abcd");
    Draw();
    const Drawn * selection = Find(13);
    ASSERT_TRUE(selection);
    EXPECT_EQ(selection->layer, 8u);
    float inset = 12.0f;    // the indicator's room: 1.2 font heights
    EXPECT_NEAR(selection->rect.x0, inset + Width(L"a"), 0.01f);
    EXPECT_NEAR(selection->rect.x1, inset + Width(L"abc"), 0.01f);
    EXPECT_FALSE(Find(1)) << "no caret while the targets show";
    std::vector<u32> clauses;
    for (const Drawn & drawn : m_drawn)
        if (drawn.element >= 5 && drawn.element <= 8)
            clauses.push_back(drawn.element);
    EXPECT_EQ(clauses, (std::vector<u32>{ 5, 6, 8, 7 }));
}

TEST_F(CtlEditImeTest, WithBlinkSelectionTheSelectionBlinksInsteadOfTheCaret) {
    ImeEdit();
    Feed({ Rec(OS_INPUT_IME_COMPOSITION, 0, 0, 0, 0, CompositionBlock(3, 1, 1, L"abcd", { { 0, 4, 1 } })) });
    Draw();
    const Drawn * selection = Find(13);
    ASSERT_TRUE(selection);
    EXPECT_EQ(selection->layer, 7u) << "the blinking layer";
    EXPECT_NEAR(selection->rect.x0, 12.0f + Width(L"a"), 0.01f) << "the stored selection, not the clause";
    EXPECT_NEAR(selection->rect.x1, 12.0f + Width(L"abc"), 0.01f);
    EXPECT_FALSE(Find(1));
}

TEST_F(CtlEditImeTest, LosingTheFocusMidCompositionCancelsClosesAndDisables) {
    ImeEdit();
    Feed({ Rec(OS_INPUT_IME_COMPOSITION, 0, 0, 0, 0, CompositionBlock(1, 1, 0, L"k", {})) });
    Notes();
    m_backend.calls.clear();
    In([&] { FrameSetFocus(0); });
    EXPECT_EQ(ImeCommands(), (std::vector<u32>{ 5, 2, 0 }));
    EXPECT_EQ(Notes(), "7 9");
}

// Fault mended: the report's indices were taken as they came, and a caret past the text ended the next insert.
TEST_F(CtlEditImeTest, AReportsIndicesAreKeptInsideTheText) {
    FrameId edit = ImeEdit();
    Feed({ Rec(OS_INPUT_IME_COMPOSITION, 0, 0, 0, 0,
               CompositionBlock(99, 70000, 0, L"ab", { { 1, 99, 1 }, { 500, 2, 3 } })) });
    EXPECT_EQ(Text(), "ab");
    Draw();
    for (const Drawn & drawn : m_drawn) {
        if (drawn.element != 0) {
            EXPECT_LE(drawn.rect.x1, 12.0f + Width(L"ab") + 0.01f) << "element " << drawn.element;
        }
    }
    // The composition ends; the text services then move the selection past the end.
    Feed({ Rec(OS_INPUT_IME_COMPOSITION, 0, 0, 0, 0, [] {
        void * block = CompositionBlock(0, 0, 0, L"ab", {});
        ((u32 *)block)[3] = 0;
        return block;
    }()) });
    Feed({ Rec(OS_INPUT_IME_SELECTION, 1000, 0, 2000, 3000) });
    Type(L"c");
    EXPECT_EQ(Text(), "abc");
    (void)edit;
}

TEST_F(CtlEditImeTest, CandidateAndReadingReportsOpenAndCloseTheirWindows) {
    FrameId edit = ImeEdit();
    auto candidates = [] {
        u32  words[8] = { 1, 3, 1, 0, 0, 3, 3, 6 };
        u8 * block    = (u8 *)MEM_ALLOC(sizeof(words) + 6);
        memcpy(block, words, sizeof(words));
        memcpy(block + sizeof(words), L"a\0b", 6);
        return (void *)block;
    };
    Feed({ Rec(OS_INPUT_IME_CANDIDATES, 0, 0, 0, 0, candidates()) });
    In([&] { EXPECT_FALSE(FrameGetChild(edit, CTL_EDIT_CHILD_CANDIDATES)) << "a change opens nothing"; });
    Feed({ Rec(OS_INPUT_IME_CANDIDATES_OPEN, 0, 0, 0, 0, candidates()) });
    In([&] { EXPECT_TRUE(FrameGetChild(edit, CTL_EDIT_CHILD_CANDIDATES)); });
    Feed({ Rec(OS_INPUT_IME_CANDIDATES_CLOSE) });
    In([&] { EXPECT_FALSE(FrameGetChild(edit, CTL_EDIT_CHILD_CANDIDATES)); });

    u8 * reading = (u8 *)MEM_ALLOC(16 + 4);
    u32  head[4] = { 1, 1, 0, 4 };
    memcpy(reading, head, sizeof(head));
    memcpy(reading + 16, L"r", 4);
    Feed({ Rec(OS_INPUT_IME_READING, 0, 0, 0, 0, reading), Rec(OS_INPUT_IME_CANDIDATES_OPEN, 0, 0, 0, 0, candidates()) });
    In([&] {
        EXPECT_TRUE(FrameGetChild(edit, CTL_EDIT_CHILD_READING));
        FrameSetFocus(0);
        EXPECT_FALSE(FrameGetChild(edit, CTL_EDIT_CHILD_READING)) << "the connection's end takes both";
        EXPECT_FALSE(FrameGetChild(edit, CTL_EDIT_CHILD_CANDIDATES));
    });
}

TEST_F(CtlEditImeTest, ASkinChoosesTheCandidateWindowsClass) {
    m_candidateProc = s_frameScriptProcs[2];
    FrameScripts().base[2] = CtlDefProc;
    FrameId edit = ImeEdit();
    u32  words[8] = { 1, 1, 1, 0, 0, 1, 1, 4 };
    u8 * block    = (u8 *)MEM_ALLOC(sizeof(words) + 4);
    memcpy(block, words, sizeof(words));
    memcpy(block + sizeof(words), L"a", 4);
    Feed({ Rec(OS_INPUT_IME_CANDIDATES_OPEN, 0, 0, 0, 0, block) });
    In([&] {
        FrameId window = FrameGetChild(edit, CTL_EDIT_CHILD_CANDIDATES);
        ASSERT_TRUE(window);
        EXPECT_TRUE(FrameHasClass(window, s_frameScriptProcs[2]));
        EXPECT_FALSE(FrameHasClass(window, CtlImeCandProc));
    });
}

TEST_F(CtlEditImeTest, TheConnectionStartsWithTheFocusAndTheIndicatorMakesRoom) {
    m_backend.calls.clear();
    ImeEdit();
    EXPECT_EQ(ImeCommands(), (std::vector<u32>{ 1 }));
    Type(L"ab");
    Draw();
    EXPECT_NEAR(m_textX, 12.0f, 0.01f) << "1.2 font heights for the indicator";
    m_backend.calls.clear();
    In([&] { FrameSetFocus(0); });
    EXPECT_EQ(ImeCommands(), (std::vector<u32>{ 2, 0 })) << "nothing to cancel";
    Draw();
    EXPECT_EQ(m_textX, 0.0f) << "the indicator went with the connection";
}

//============================================================================
// On-screen keyboard
//============================================================================
class CFakeKeyboard : public COsInputOskProvider {
public:
    void Notify (OsInputOskProc, void *) override {}
    bool IsActive () override { return true; }
    bool ShowAt (const OsInputOskRect & rect) override {
        ++shown;
        at = rect;
        return true;
    }
    void Show () override { ++hidden; }

    int            shown  = 0;
    int            hidden = 0;
    OsInputOskRect at     = {};
};

TEST_F(CtlEditTest, TheKeyboardOpensOnFocusWhenAllowedAndClosesOnLoss) {
    CFakeKeyboard keyboard;
    OsInputOskAddProvider(&keyboard, 5);
    Edit(0);
    EXPECT_EQ(keyboard.shown, 0) << "not allowed";
    In([&] {
        CtlEditSetGlobalValue(1);
        FrameSetFocus(0);
        FrameSetFocus(m_edit);
    });
    EXPECT_EQ(keyboard.shown, 1);
    EXPECT_LT(keyboard.at.left, keyboard.at.right);
    EXPECT_LT(keyboard.at.top, keyboard.at.bottom) << "y from the window's top";
    In([&] { FrameSetFocus(0); });
    EXPECT_EQ(keyboard.hidden, 1);
    In([&] { FrameSetFocus(m_edit); FrameDestroy(m_parent); });
    EXPECT_EQ(keyboard.hidden, 2) << "destruction closes what it opened";
    OsInputOskRemoveProvider(&keyboard);
}

TEST_F(CtlEditTest, MisusesAreAssertions) {
    FrameId edit = Edit(0);
    Type(L"ab");
    In([&] {
        EXPECT_ASSERTION(CtlEditSetSelection(edit, 3, 0), "selection.cursorIndex < m_text.Count()");
        EXPECT_ASSERTION(CtlEditSetSelection(edit, 0, 3), "selection.selectionTermIndex < m_text.Count()");
        EXPECT_ASSERTION(CtlEditSetMaxLength(edit, 0), "charCount >= 1");
        FrameDestroy(m_parent);
    });
}

}  // namespace
