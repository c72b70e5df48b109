// CtlEditMultiTest: the multi-line edit typed into through the event engine: the scroll bar's page and drag, the
// line keys with the remembered x, Enter, the wheel, the pointer on lines, and the wrapped lines kept up to date
// around each change.
#include "CtlTestFixture.h"

#include "Engine/Controls/CtlEditMultiInt.h"

#include <random>
#include <vector>

namespace {

struct MlDrawn {
    u32        element;
    u32        layer;
    FrameRectF rect;
};

// The font is 10 units high at one unit per pixel: lines step by 12. The edit's client area is 100 by 60, five
// lines; the scroll bar takes 12 of the width and a quarter line of air 2.5 more.
class CtlEditMultiTest : public CtlTextFixture {
protected:
    static constexpr float CLIENT_W = 100;
    static constexpr float CLIENT_H = 60;
    static constexpr float LEFT     = 14;     // the client area's left and bottom in the parent, which is the root's
    static constexpr float BOTTOM   = 14;

    void SetUp () override {
        CtlTextFixture::SetUp();
        FrameScripts().quiet[1] = true;
        FrameScripts().on[1] = [this] (const FrameMsgHdr * hdr, void * data, void * result) {
            if (hdr->msgId == CTL_EDIT_MSG_DRAW_TEXT) {
                const FrameTextRecord * record = (const FrameTextRecord *)data;
                m_text.assign(record->text, record->length);
            }
            if (hdr->msgId == FRAME_MSG_DRAW_ELEMENT) {
                const FrameDrawElement * element = (const FrameDrawElement *)data;
                m_drawn.push_back({ element->element, element->layer,
                                    { element->x0, element->y0, element->x1, element->y1 } });
            }
            return FrameCallNext(hdr, data, result);
        };
    }

    FrameId Edit (u32 style = 0) {
        FrameId id = 0;
        In([&] {
            m_parent = Place("parent", 0, 0, 0, 400, 200);
            id       = FrameCreate(m_parent, CTL_EDIT_STYLE_MULTILINE | style, 5, CtlEditProc, nullptr, nullptr);
            FrameAddClass(id, s_frameScriptProcs[1], 0);
            FrameSetRect(id, { 10, 10 }, { CLIENT_W + 8, CLIENT_H + 8 });
            FrameLayoutProcess();
            FrameSetFocus(id);
            TakeNotes();
        });
        m_edit = id;
        return id;
    }
    void SetText (const wchar_t * text) {
        In([&] { CtlEditSetText(m_edit, text); });
        Draw();
    }
    // Inside In() only.
    FrameId Bar () const { return FrameGetChild(m_edit, 0); }
    u32 BarWord (u32 msgId) {
        u32 value = 0;
        In([&] { FrameSend(Bar(), msgId, nullptr, &value); });
        return value;
    }
    CtlScrollRange BarRange () {
        CtlScrollRange range = {};
        In([&] { CtlScrollGetRange(&range, Bar()); });
        return range;
    }

    // Characters reach the focus while it holds a key down, as a real keyboard's do; the control leaves F1 alone.
    void Type (const wchar_t * text) {
        std::vector<OsInputRecord> records = { Rec(OS_INPUT_KEY_DOWN, 0, 0, KEY_F1) };
        for (; *text; ++text)
            records.push_back(Rec(OS_INPUT_CHAR, 0, 0, (i32)*text));
        records.push_back(Rec(OS_INPUT_KEY_UP, 0, 0, KEY_F1));
        Feed(records);
        Draw();
    }
    void Key (u32 key, std::initializer_list<u32> held = {}) {
        for (u32 modifier : held)
            KeyDown(modifier);
        KeyDown(key);
        KeyUp(key);
        for (u32 modifier : held)
            KeyUp(modifier);
        Draw();
    }
    std::string Text () {
        wchar_t buffer[512] = {};
        In([&] { CtlEditGetText(m_edit, 512, buffer); });
        return CtlTestNarrow(buffer);
    }
    std::string Notes () {
        std::string out;
        In([&] { out = TakeNotes(); });
        return out;
    }
    // Where the caret is: a character typed lands there and Backspace takes it away again.
    int CaretAt () {
        Type(L"|");
        std::string text = Text();
        Key(KEY_BACKSPACE);
        Notes();
        return (int)text.find('|');
    }
    // Where the drawn caret stands: its row from the view's top and its x from the text's left edge. Unlike
    // CaretAt it leaves the remembered x alone.
    struct Spot {
        int   row;
        float x;
    };
    Spot CaretSpot () const {
        const MlDrawn * caret = Find(1);
        if (!caret)
            return { -1, 0 };
        return { (int)lroundf((CLIENT_H - caret->rect.y1) / 12), (caret->rect.x0 + caret->rect.x1) / 2 };
    }
    // Draws the edit afresh, as the next picture does, and keeps what it drew.
    void Draw () {
        m_drawn.clear();
        m_text.clear();
        In([&] {
            FrameClearContent(m_edit);
            FrameLayoutProcess();
            FrameContentUpdate(0.016f);
        });
    }
    std::string Shown () const {
        std::string out;
        for (wchar_t c : m_text)
            out += (char)c;
        return out;
    }
    const MlDrawn * Find (u32 element) const {
        for (const MlDrawn & drawn : m_drawn)
            if (drawn.element == element)
                return &drawn;
        return nullptr;
    }
    float Width (const wchar_t * text) {
        float width = 0;
        In([&] {
            width = FrameMeasureText(m_edit, text, (u32)-1, FrameRectF { 0, 0, 1.0e9f, 100 }, FRAME_TEXT_ONE_LINE,
                                     FRAME_TEXT_STYLE_DEFAULT, 0, nullptr).x;
        });
        return width;
    }
    // The lines "l0" to "l<count - 1>", one per line.
    static std::wstring Numbered (int count) {
        std::wstring text;
        for (int i = 0; i < count; ++i)
            text += (i ? L"\nl" : L"l") + std::to_wstring(i);
        return text;
    }

    FrameId            m_parent = 0;
    FrameId            m_edit   = 0;
    std::wstring       m_text;
    std::vector<MlDrawn> m_drawn;
};

TEST_F(CtlEditMultiTest, ATextThatFitsMakesTheBarsPageTheLineCountAndScrollsNowhere) {
    Edit();
    SetText(L"ab\ncd\nef");
    EXPECT_EQ(BarWord(CTL_SCROLL_MSG_GET_SIZE), 3u);
    EXPECT_EQ(BarRange().max, 2);
    EXPECT_EQ(Shown(), "ab\ncd\nef");
    // Every request leaves the view as it is.
    In([&] {
        for (u32 request : { 7u, 8u, 9u, 10u })
            FrameNotify(Bar(), request, nullptr, nullptr);
        FrameNotify(Bar(), CTL_SCROLL_NOTIFY_POS, (void *)(intptr_t)2, nullptr);
    });
    Feed({ Rec(OS_INPUT_WHEEL, Px(LEFT + 20), Py(BOTTOM + 30), -120) });
    Draw();
    EXPECT_EQ(Shown(), "ab\ncd\nef");
    EXPECT_EQ(BarWord(CTL_SCROLL_MSG_GET_POS), 0u);

    SetText(L"");
    EXPECT_EQ(BarWord(CTL_SCROLL_MSG_GET_SIZE), 1u) << "an empty text has the caret's line";
    EXPECT_EQ(BarRange().max, 0);
}

TEST_F(CtlEditMultiTest, TheBarDraggedToItsEndShowsTheLastPage) {
    Edit();
    std::wstring text = Numbered(12);
    SetText(text.c_str());
    EXPECT_EQ(Shown(), "l0\nl1\nl2\nl3\nl4\n") << "five lines of the twelve";
    EXPECT_EQ(BarWord(CTL_SCROLL_MSG_GET_SIZE), 1u);
    EXPECT_EQ(BarRange().max, 7) << "the last page's first line";

    // The thumb sits under the top arrow; it is pulled far below the bar's end.
    Vec2 top = {}, size = {};
    In([&] {
        FrameMapPoint(Bar(), m_parent, Vec2 { 0, 0 }, &top);
        FrameRectInfo info;
        FrameGetRectInfo(&info, Bar());
        size = { info.width, info.height };
    });
    ASSERT_GT(size.y, 30.0f);
    float x = top.x + size.x / 2, y = top.y + size.y - 12 - 4;
    Press(x, y);
    EXPECT_EQ(BarWord(CTL_SCROLL_MSG_GET_ELEMENT), (u32)CTL_SCROLL_ELEMENT_THUMB);
    Feed({ Rec(OS_INPUT_MOUSE_MOVE, Px(x), Py(y - 200)) });
    Release(x, y - 200);
    Draw();
    EXPECT_EQ(Shown(), "l7\nl8\nl9\nl10\nl11") << "the last line at the bottom of a full page";
    EXPECT_EQ(BarWord(CTL_SCROLL_MSG_GET_POS), 7u) << "not past the last page's first line";

    // A position beyond the lines asked for directly comes to the same page.
    In([&] { FrameNotify(Bar(), CTL_SCROLL_NOTIFY_POS, (void *)(intptr_t)40, nullptr); });
    Draw();
    EXPECT_EQ(Shown(), "l7\nl8\nl9\nl10\nl11");
    In([&] { FrameNotify(Bar(), CTL_SCROLL_NOTIFY_POS, (void *)(intptr_t)3, nullptr); });
    Draw();
    EXPECT_EQ(Shown(), "l3\nl4\nl5\nl6\nl7\n");
    In([&] {
        EXPECT_ASSERTION(FrameNotify(Bar(), CTL_SCROLL_NOTIFY_POS, (void *)(intptr_t)-1, nullptr),
                         "0<=(int)msg.notifyData");
    });
}

TEST_F(CtlEditMultiTest, DownOnTheLastLineKeepsTheLineAndTheRememberedX) {
    Edit();
    std::wstring text = Numbered(6) + L"\nabcdef\nab";
    SetText(text.c_str());
    Key(KEY_END, { KEY_CONTROL });
    std::string page = Shown();
    EXPECT_EQ(page, "l3\nl4\nl5\nabcdef\nab") << "the end of the text in view";
    Key(KEY_UP);
    Key(KEY_END);
    EXPECT_EQ(CaretSpot().row, 3);
    EXPECT_NEAR(CaretSpot().x, Width(L"abcdef"), 0.01f);
    Key(KEY_DOWN);
    EXPECT_EQ(CaretSpot().row, 4);
    EXPECT_NEAR(CaretSpot().x, Width(L"ab"), 0.01f) << "the end of the shorter last line";
    Key(KEY_DOWN);
    EXPECT_EQ(CaretSpot().row, 4) << "still on the last line";
    EXPECT_NEAR(CaretSpot().x, Width(L"ab"), 0.01f);
    EXPECT_EQ(Shown(), page) << "the view did not scroll";
    Key(KEY_UP);
    EXPECT_EQ(CaretSpot().row, 3);
    EXPECT_NEAR(CaretSpot().x, Width(L"abcdef"), 0.01f) << "back to the remembered x, not the short line's end";

    // From the second character of the last line Down goes nowhere.
    Key(KEY_DOWN);
    Key(KEY_HOME);
    Key(KEY_RIGHT);
    Key(KEY_DOWN);
    EXPECT_EQ(Shown(), page);
    EXPECT_EQ(CaretAt(), (int)text.size() - 1);
}

TEST_F(CtlEditMultiTest, EndThenUpStaysAtTheRightEnd) {
    Edit();
    // A newline, then words wrapped at the spaces: two fit the 85.5 beside the bar, the third goes on.
    SetText(L"abcdefgh\nab\naaaaaaaaaa bbbbbbbbbb cccccccccc dd");
    ASSERT_LT(Width(L"aaaaaaaaaa bbbbbbbbbb"), 85.5f);
    ASSERT_GT(Width(L"aaaaaaaaaa bbbbbbbbbb cccccccccc"), 85.5f);
    ASSERT_LT(Width(L"cccccccccc dd"), 85.5f);
    Key(KEY_DOWN);
    Key(KEY_END);
    EXPECT_EQ(CaretSpot().row, 1);
    Key(KEY_UP);
    EXPECT_EQ(CaretSpot().row, 0);
    EXPECT_NEAR(CaretSpot().x, Width(L"abcdefgh"), 0.01f) << "the end of the longer line above";

    Key(KEY_END, { KEY_CONTROL });
    EXPECT_EQ(CaretSpot().row, 3);
    Key(KEY_HOME);
    Key(KEY_END);
    Key(KEY_UP);
    EXPECT_EQ(CaretSpot().row, 2) << "on the wrapped line";
    EXPECT_NEAR(CaretSpot().x, Width(L"aaaaaaaaaa bbbbbbbbbb"), 0.01f) << "at its right end";
    Type(L"|");
    EXPECT_EQ(Text(), "abcdefgh\nab\naaaaaaaaaa bbbbbbbbbb| cccccccccc dd") << "before the space the line broke at";
}

// A word longer than the line breaks inside it: End goes past the line's last character, to where the next line
// starts, and the caret shows at the line's end, not at the next line's start; pressed again it stays.
TEST_F(CtlEditMultiTest, EndOnALineBrokenInsideAWordGoesPastItsLastCharacter) {
    Edit();
    SetText(std::wstring(30, L'm').c_str());
    // Where the second line starts, found by Home on it.
    Key(KEY_DOWN);
    Key(KEY_HOME);
    const int split = CaretAt();
    ASSERT_GT(split, 0);
    ASSERT_LT(split, 30);
    const float lineEnd = Width(std::wstring(split, L'm').c_str());

    Key(KEY_HOME, { KEY_CONTROL });
    for (int press = 1; press <= 2; ++press) {
        Key(KEY_END);
        EXPECT_EQ(CaretSpot().row, 0) << "press " << press;
        EXPECT_NEAR(CaretSpot().x, lineEnd, 0.01f) << "press " << press;
    }
    // Up and Down keep that right end; Home goes back along the same line.
    Key(KEY_DOWN);
    EXPECT_EQ(CaretSpot().row, 1);
    Key(KEY_UP);
    Key(KEY_END);
    Key(KEY_HOME);
    EXPECT_EQ(CaretSpot().row, 0);
    EXPECT_EQ(CaretAt(), 0);
    Key(KEY_END);
    EXPECT_EQ(CaretAt(), split) << "a character typed there follows the line's last";
    EXPECT_EQ(Text(), std::string(30, 'm'));
}

TEST_F(CtlEditMultiTest, EnterTypesALineFeedAndNotifies) {
    struct Case {
        u32         style;
        const char *text;
        const char *notes;
    };
    const Case cases[] = {
        { 0, "a\nb", "7 7 10 7" },
        { CTL_EDIT_STYLE_NO_NEWLINE, "ab", "7 10 7" },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << std::hex << c.style);
        Edit(c.style);
        Type(L"a");
        Key(KEY_ENTER);
        Type(L"b");
        EXPECT_EQ(Text(), c.text);
        EXPECT_EQ(Notes(), c.notes);
        Key(KEY_PAD_ENTER, { KEY_ALT });
        EXPECT_EQ(Notes(), "") << "nothing with Alt";
        In([&] { FrameDestroy(m_parent); });
    }
}

TEST_F(CtlEditMultiTest, AFinalLineFeedPutsTheCaretOnANewLine) {
    Edit();
    Type(L"ab");
    const MlDrawn * caret = Find(1);
    ASSERT_TRUE(caret);
    float firstTop = caret->rect.y1;
    EXPECT_NEAR(firstTop, CLIENT_H, 0.01f) << "the first line at the top";
    Key(KEY_ENTER);
    caret = Find(1);
    ASSERT_TRUE(caret) << "the caret is in view";
    EXPECT_NEAR(caret->rect.y1, firstTop - 12, 0.01f) << "a line lower";
    EXPECT_NEAR(caret->rect.x0, 0, 0.01f) << "at the line's start";
}

TEST_F(CtlEditMultiTest, TypingPastTheLastShownLineKeepsTheCaretInView) {
    Edit();
    for (int i = 0; i < 9; ++i) {
        Type(L"x");
        Key(KEY_ENTER);
    }
    Type(L"end");
    const MlDrawn * caret = Find(1);
    ASSERT_TRUE(caret);
    EXPECT_GE(caret->rect.y0, 0.0f);
    EXPECT_EQ(Shown(), "x\nx\nx\nx\nend") << "scrolled a line at a time";
    Key(KEY_HOME, { KEY_CONTROL });
    EXPECT_EQ(Shown(), "x\nx\nx\nx\nx\n") << "back at the top";
    EXPECT_EQ(CaretAt(), 0);
}

TEST_F(CtlEditMultiTest, TheWheelAndThePageKeysScroll) {
    Edit();
    std::wstring text = Numbered(12);
    SetText(text.c_str());
    Feed({ Rec(OS_INPUT_WHEEL, Px(LEFT + 20), Py(BOTTOM + 30), -60) });
    Draw();
    EXPECT_EQ(Shown(), "l0\nl1\nl2\nl3\nl4\n") << "half a notch is not a step";
    Feed({ Rec(OS_INPUT_WHEEL, Px(LEFT + 20), Py(BOTTOM + 30), -60) });
    Draw();
    EXPECT_EQ(Shown(), "l1\nl2\nl3\nl4\nl5\n");
    Feed({ Rec(OS_INPUT_WHEEL, Px(LEFT + 20), Py(BOTTOM + 30), 360) });
    Draw();
    EXPECT_EQ(Shown(), "l0\nl1\nl2\nl3\nl4\n") << "one line a message";

    Key(KEY_PAGEDOWN);
    EXPECT_EQ(Shown(), "l5\nl6\nl7\nl8\nl9\n");
    EXPECT_EQ(CaretAt(), (int)text.find(L"l5"));
    Key(KEY_PAGEDOWN);
    EXPECT_EQ(Shown(), "l7\nl8\nl9\nl10\nl11") << "the last page";
    Key(KEY_PAGEUP);
    EXPECT_EQ(Shown(), "l2\nl3\nl4\nl5\nl6\n");
    EXPECT_EQ(CaretAt(), (int)text.find(L"l2"));
}

TEST_F(CtlEditMultiTest, APressPlacesTheCaretOnTheLineUnderIt) {
    Edit();
    SetText(L"abc\ndef\nghi");
    // The second line's box is 12 lower than the first's, whose top is the client area's.
    float y = BOTTOM + CLIENT_H - 12 - 5;
    float x = LEFT + Width(L"de") + 1;
    Press(x, y);
    Release(x, y);
    EXPECT_EQ(CaretAt(), 6);
    Press(LEFT + 80, BOTTOM + 1);
    Release(LEFT + 80, BOTTOM + 1);
    EXPECT_EQ(CaretAt(), 11) << "below the last line, far right: its end";
    Press(LEFT - 3, BOTTOM + CLIENT_H - 1);
    Release(LEFT - 3, BOTTOM + CLIENT_H - 1);
    EXPECT_EQ(CaretAt(), 0);
}

TEST_F(CtlEditMultiTest, SetTextPutsTheCaretAtTheStartAndTheViewAtTheTop) {
    Edit();
    std::wstring text = Numbered(12);
    SetText(text.c_str());
    Key(KEY_END, { KEY_CONTROL });
    EXPECT_EQ(Shown(), "l7\nl8\nl9\nl10\nl11");
    SetText(text.c_str());
    EXPECT_EQ(Shown(), "l0\nl1\nl2\nl3\nl4\n");
    EXPECT_EQ(CaretAt(), 0);
}

TEST_F(CtlEditMultiTest, AHiddenBarLeavesTheWholeWidthToTheText) {
    Edit(0x40000);
    In([&] { EXPECT_FALSE(FrameIsShown(Bar())); });
    // Wider than the room beside a bar, narrower than the whole width.
    std::wstring word(1, L'm');
    while (Width(word.c_str()) <= 88)
        word += L'm';
    ASSERT_LT(Width(word.c_str()), 99.0f);
    SetText(word.c_str());
    EXPECT_EQ(BarWord(CTL_SCROLL_MSG_GET_SIZE), 1u) << "one line";
    In([&] { FrameDestroy(m_parent); });
    Edit();
    SetText(word.c_str());
    EXPECT_EQ(BarWord(CTL_SCROLL_MSG_GET_SIZE), 2u) << "cut in two beside the bar";
}

// The lines kept up to date around each change must be the lines of a layout from scratch.
TEST_F(CtlEditMultiTest, TheLinesAroundAChangeAreTheLinesOfAFreshLayout) {
    FrameId edit = Edit();
    std::mt19937       random(46);
    const wchar_t      letters[] = L"ab cd  efghijklmnop\n(x) \x3042\x3044\x3001wz, ";
    const u32          letterCount = (u32)(sizeof(letters) / sizeof(letters[0]) - 1);
    std::wstring       text;
    for (int i = 0; i < 600; ++i)
        text += letters[random() % letterCount];
    In([&] {
        CtlEditLines kept;
        CtlEditLinesChange change;
        CtlEditLinesUpdate(&kept, edit, text.c_str(), (u32)text.size(), 70, &change);
        for (int step = 0; step < 300; ++step) {
            u32 at      = (u32)(random() % (text.size() + 1));
            u32 removed = (u32)(random() % 4);
            if (at + removed > text.size())
                removed = (u32)text.size() - at;
            std::wstring inserted;
            for (u32 n = (u32)(random() % 5); n; --n)
                inserted += letters[random() % letterCount];
            text.replace(at, removed, inserted);
            if (step % 50 == 49)
                text.erase(random() % (text.size() - 60), 60);
            CtlEditLinesUpdate(&kept, edit, text.c_str(), (u32)text.size(), 70, &change);

            CtlEditLines fresh;
            CtlEditLinesUpdate(&fresh, edit, text.c_str(), (u32)text.size(), 70, &change);
            ASSERT_EQ(kept.lines.Count(), fresh.lines.Count()) << "step " << step;
            for (u32 i = 0; i < kept.lines.Count(); ++i) {
                const CtlEditLine & a = kept.lines[i];
                const CtlEditLine & b = fresh.lines[i];
                ASSERT_TRUE(a.start == b.start && a.drawn == b.drawn && a.consumed == b.consumed &&
                            a.width == b.width)
                    << "step " << step << ", line " << i;
            }
        }
        ASSERT_GT(kept.lines.Count(), 20u);
    });
}

// More than the text layout's 1,000 lines of one call: every line is there, the last one reachable.
TEST_F(CtlEditMultiTest, ATextOfMoreThanAThousandLinesKeepsThemAll) {
    Edit();
    std::wstring text = Numbered(1500);
    SetText(text.c_str());
    EXPECT_EQ(BarRange().max, 1495);
    Key(KEY_END, { KEY_CONTROL });
    EXPECT_EQ(Shown(), "l1495\nl1496\nl1497\nl1498\nl1499");
}

} // namespace
