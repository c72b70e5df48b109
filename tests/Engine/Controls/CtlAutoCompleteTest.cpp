// CtlAutoCompleteTest: the auto-complete edit typed into through the event engine: the list of matching candidates,
// the inline completion, Up and Down, a replaced candidate set, choosing with the pointer and where the list hangs.
#include "CtlTestFixture.h"

#include "Base/Os/Win32/OsClipboard.h"

#include <vector>

namespace {

// Strings 4 to 7 of the second string file, there from the start.
enum {
    ABD  = 4,
    XYZ  = 5,
    ABC  = 6,
    LONG = 7,
};

class CtlAutoCompleteTest : public CtlTextFixture {
protected:
    void SetUp () override {
        CtlTextFixture::SetUp();
        strings->Put(strings->Second(), TextFileOf({ TextRecordPlain(L"abd"), TextRecordPlain(L"xyz"),
                                                     TextRecordPlain(L"abc"), TextRecordPlain(L"abcdefghij") }));
        In([] { TextCacheAge(32); });
    }

    // A control 100 wide and 20 high (92 by 12 inside its borders) at (10, y) in a parent over the whole root.
    FrameId Edit (u32 style, float y = 400) {
        FrameId id = 0;
        In([&] {
            m_parent                 = Place("parent", 0, 0, 0, m_rootW, m_rootH);
            id                       = FrameCreate(m_parent, style, 5, CtlEditAutoCompleteProc, nullptr, nullptr);
            FrameScripts().names[id] = "edit";
            FrameSetRect(id, { 10, y }, { 100, 20 });
            FrameLayoutProcess();
            TakeNotes();
        });
        m_edit = id;
        return id;
    }
    void Focus () {
        In([&] {
            FrameSetFocus(m_edit);
            FrameLayoutProcess();
            TakeNotes();
        });
    }

    // The coded texts, each with its terminator, as one block.
    static std::wstring Block (std::initializer_list<u32> stringIds) {
        std::wstring block;
        for (u32 stringId : stringIds) {
            block += TextWordsOfRef(stringId);
            block += L'\0';
        }
        return block;
    }
    void SetBlock (const std::wstring & block, u32 length) {
        CtlEditAutoCompleteCandidates set = { block.data(), 0, length };
        In([&] { FrameSend(m_edit, CTL_EDIT_AUTOCOMPLETE_MSG_SET_CANDIDATES, &set, nullptr); });
    }
    void SetCandidates (std::initializer_list<u32> stringIds) {
        std::wstring block = Block(stringIds);
        SetBlock(block, (u32)block.size());
    }

    void Type (const wchar_t * text) {
        std::vector<OsInputRecord> records = { Rec(OS_INPUT_KEY_DOWN, 0, 0, KEY_F1) };
        for (; *text; ++text)
            records.push_back(Rec(OS_INPUT_CHAR, 0, 0, (i32)*text));
        records.push_back(Rec(OS_INPUT_KEY_UP, 0, 0, KEY_F1));
        Feed(records);
        In([] { FrameLayoutProcess(); });
    }
    void Key (u32 key, std::initializer_list<u32> held = {}) {
        for (u32 modifier : held)
            KeyDown(modifier);
        KeyDown(key);
        KeyUp(key);
        for (u32 modifier : held)
            KeyUp(modifier);
        In([] { FrameLayoutProcess(); });
    }

    std::string Text () {
        wchar_t buffer[256] = {};
        In([&] { CtlEditGetText(m_edit, 256, buffer); });
        return CtlTestNarrow(buffer);
    }
    // What Ctrl+C puts on the clipboard: the selection, "-" when nothing is selected.
    std::string Selection () {
        OsClipboardSetText(L"-");
        Key(KEY_A + ('C' - 'A'), { KEY_CONTROL });
        TArray<wchar_t> text;
        OsClipboardGetText(256, &text);
        return CtlTestNarrow(text.Data());
    }

    FrameId List () {
        FrameId list = 0;
        In([&] { list = FrameGetChild(m_edit, 0); });
        return list;
    }
    FrameId Page () {
        FrameId page = 0;
        In([&] {
            if (FrameId list = FrameGetChild(m_edit, 0))
                page = CtlViewGetPage(list);
        });
        return page;
    }
    static std::string ItemText (FrameId item) {
        TArray<wchar_t> text;
        CtlTextSelectableGetText(item, &text);
        return CtlTestNarrow(text.Data());
    }
    // The items' texts in list order, "-" for no list; hidden ones only when asked for, in brackets.
    std::string Items (bool hiddenToo = false) {
        std::string out = "-";
        In([&] {
            FrameId page = FrameGetChild(m_edit, 0) ? CtlViewGetPage(FrameGetChild(m_edit, 0)) : 0;
            if (!page)
                return;
            out.clear();
            for (FrameId item = FrameGetRelative(page, FRAME_REL_FIRST_CHILD, 0); item;
                 item         = FrameGetRelative(page, FRAME_REL_NEXT_CHILD, item)) {
                bool shown = FrameIsShown(item);
                if (!shown && !hiddenToo)
                    continue;
                out += (out.empty() ? "" : " ") + (shown ? ItemText(item) : "(" + ItemText(item) + ")");
            }
        });
        return out;
    }
    // The selected item's text, "" for none.
    std::string Selected () {
        std::string out;
        In([&] {
            FrameId list = FrameGetChild(m_edit, 0);
            i32     code = 0;
            if (list && CtlFrameListGetSelection(list, &code))
                out = ItemText(CtlFrameListGetItemFrameId(list, code));
        });
        return out;
    }
    std::string Notes () {
        std::string out;
        In([&] { out = TakeNotes(); });
        return out;
    }

    static FrameId Root (FrameId frameId) {
        while (FrameId parent = FrameGetParent(frameId))
            frameId = parent;
        return frameId;
    }

    FrameId m_parent = 0;
    FrameId m_edit   = 0;
};

TEST_F(CtlAutoCompleteTest, TypingShowsTheMatchesAndCompletesInlineWithTheFirst) {
    Edit(0);
    SetCandidates({ ABD, XYZ, ABC });
    Focus();
    EXPECT_EQ(List(), 0u) << "nothing typed, nothing to show";

    Type(L"a");
    EXPECT_EQ(Items(true), "abc abd (xyz)") << "sorted by text, the third hidden";
    EXPECT_EQ(Text(), "abc") << "completed with the first shown";
    EXPECT_EQ(Selection(), "bc") << "the completion selected, so that typing on replaces it";
    EXPECT_EQ(Notes(), "7") << "the parent still hears of the change";

    Type(L"b");
    EXPECT_EQ(Items(), "abc abd");
    EXPECT_EQ(Text(), "abc");
    EXPECT_EQ(Selection(), "c");

    Key(KEY_BACKSPACE);
    EXPECT_EQ(Text(), "ab") << "Backspace took the completion away and completed nothing";
    EXPECT_EQ(Selection(), "-");
    EXPECT_EQ(Items(), "abc abd");
    Key(KEY_BACKSPACE);
    EXPECT_EQ(Text(), "a");
    EXPECT_EQ(Items(), "abc abd");

    Type(L"bd");
    EXPECT_EQ(Text(), "abd");
    EXPECT_EQ(Items(), "abd");
    Type(L"q");
    EXPECT_EQ(Text(), "abdq") << "nothing left to complete with";
    EXPECT_EQ(Items(), "");
}

TEST_F(CtlAutoCompleteTest, MatchingIgnoresCaseAndCompletesWithTheCandidatesOwn) {
    Edit(0);
    SetCandidates({ ABD, XYZ, ABC });
    Focus();
    Type(L"AB");
    EXPECT_EQ(Items(), "abc abd");
    EXPECT_EQ(Text(), "abc");
    EXPECT_EQ(Selection(), "c");
}

TEST_F(CtlAutoCompleteTest, DownAndUpWalkTheShownItemsAndRestoreTheTypedText) {
    Edit(0);
    SetCandidates({ ABD, XYZ, ABC });
    Focus();
    Type(L"a");
    ASSERT_EQ(Text(), "abc");
    EXPECT_EQ(Selected(), "");

    struct Step {
        u32          key;
        const char * selected;
        const char * text;
    };
    const Step steps[] = {
        { KEY_DOWN, "abc", "abc" },                        // nothing selected: the first
        { KEY_DOWN, "abd", "abd" }, { KEY_DOWN, "", "a" }, // past the last: the typed text again
        { KEY_UP, "abd", "abd" },                          // nothing selected: the last
        { KEY_UP, "abc", "abc" },   { KEY_UP, "", "a" },
    };
    for (const Step & step : steps) {
        Key(step.key);
        EXPECT_EQ(Selected(), step.selected) << "after key " << step.key;
        EXPECT_EQ(Text(), step.text) << "after key " << step.key;
    }
    EXPECT_EQ(Notes(), "7") << "only the typing changed the text as the user did";
}

TEST_F(CtlAutoCompleteTest, TheSameSetAgainKeepsItemsAndIdsAndALeftOutStringGoes) {
    Edit(0);
    SetCandidates({ ABD, XYZ, ABC });
    Focus();
    Type(L"a");
    Key(KEY_DOWN);
    ASSERT_EQ(Selected(), "abc");

    typedef std::vector<std::pair<i32, FrameId>> Codes;
    auto                                         codes = [&] () {
        Codes out;
        In([&] {
            FrameId page = CtlViewGetPage(FrameGetChild(m_edit, 0));
            for (FrameId item = FrameGetRelative(page, FRAME_REL_FIRST_CHILD, 0); item;
                 item = FrameGetRelative(page, FRAME_REL_NEXT_CHILD, item))
                out.push_back({ FrameGetChildCode(item), item });
        });
        return out;
    };
    const auto before = codes();
    ASSERT_EQ(before.size(), 3u);
    EXPECT_EQ(before[0].first, 2) << "ids follow the block: abc was the third";
    EXPECT_EQ(before[1].first, 0);
    EXPECT_EQ(before[2].first, 1);

    SetCandidates({ ABC, ABD, XYZ });
    EXPECT_EQ(codes(), before) << "the same items under the same ids";
    EXPECT_EQ(Selected(), "abc");
    EXPECT_EQ(Items(true), "abc abd (xyz)");

    // The same strings twice, and empty ones between them, count once.
    std::wstring twice = std::wstring(1, L'\0') + Block({ ABC, ABD, ABD }) + std::wstring(1, L'\0');
    SetBlock(twice, (u32)twice.size());
    const Codes kept(before.begin(), before.end() - 1);
    EXPECT_EQ(codes(), kept) << "xyz left out";
    EXPECT_EQ(Selected(), "abc");

    SetCandidates({ ABD, LONG, ABC });
    const auto after = codes();
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after[0], before[0]);
    EXPECT_EQ(after[1].first, 3) << "a new string takes the next id, sorted into place";
    EXPECT_EQ(after[2], before[1]);
    EXPECT_EQ(Items(), "abc abcdefghij abd") << "shown, since it matches";
}

TEST_F(CtlAutoCompleteTest, ABlockIsReadOnlyUpToItsLength) {
    Edit(0);
    // The last string has no terminator: the words of another follow it beyond the length.
    std::wstring block  = Block({ ABC }) + TextWordsOfRef(ABD);
    u32          length = (u32)block.size();
    block += TextWordsOfRef(XYZ);
    SetBlock(block, length);
    Focus();
    Type(L"a");
    EXPECT_EQ(Items(true), "abc abd");
    SetBlock(block, 0);
    EXPECT_EQ(Items(true), "") << "an empty block leaves no candidate";
}

// A text that cannot be decoded is logged by the text system and shows as no row, not as a blank one that would
// empty the edit when chosen.
TEST_F(CtlAutoCompleteTest, ACandidateThatDecodesToNothingShowsNoRow) {
    CTestLogCapture log;
    Edit(CTL_EDIT_AUTOCOMPLETE_STYLE_SHOW_EMPTY);
    std::wstring junk = std::wstring(L"x") + L'\0' + Block({ ABC });
    SetBlock(junk, (u32)junk.size());
    Focus();
    EXPECT_EQ(Items(true), "() abc");
    EXPECT_EQ(log.Count(L"invalid coded string"), 1);
    Key(KEY_DOWN);
    EXPECT_EQ(Text(), "abc");
    Key(KEY_DOWN);
    Key(KEY_UP);
    EXPECT_EQ(Text(), "abc") << "the blank item is never reached";
}

TEST_F(CtlAutoCompleteTest, ACandidateLongerThanTheCapacityCompletesWhatFits) {
    FrameId edit = Edit(0);
    In([&] { CtlEditSetMaxLength(edit, 6); });
    SetCandidates({ LONG });
    Focus();
    Type(L"a");
    EXPECT_EQ(Text(), "abcde");
    EXPECT_EQ(Selection(), "bcde");
}

TEST_F(CtlAutoCompleteTest, TheListLivesWhileTheControlHasTheFocusAndSomethingToShow) {
    Edit(0);
    SetCandidates({ ABD, XYZ, ABC });
    Focus();
    Type(L"a");
    EXPECT_NE(List(), 0u);
    Key(KEY_BACKSPACE);
    Key(KEY_BACKSPACE);
    EXPECT_EQ(Text(), "");
    EXPECT_EQ(List(), 0u) << "the text erased";
    Type(L"x");
    EXPECT_EQ(Items(), "xyz");
    In([&] { FrameSetFocus(0); });
    EXPECT_EQ(List(), 0u) << "the focus lost";

    // With the style the list shows everything on an empty text, and from the moment the focus comes.
    In([&] { FrameDestroy(m_parent); });
    Edit(CTL_EDIT_AUTOCOMPLETE_STYLE_SHOW_EMPTY);
    SetCandidates({ ABD, XYZ, ABC });
    Focus();
    EXPECT_EQ(Items(), "abc abd xyz");
    Type(L"a");
    Key(KEY_BACKSPACE);
    Key(KEY_BACKSPACE);
    EXPECT_EQ(Text(), "");
    EXPECT_EQ(Items(), "abc abd xyz");
}

TEST_F(CtlAutoCompleteTest, ChoosingAnItemWithThePointerTakesItsTextAndClosesTheList) {
    Edit(0);
    SetCandidates({ ABD, XYZ, ABC });
    Focus();
    Type(L"a");
    Vec2 at = {};
    In([&] {
        FrameLayoutProcess();
        FrameId list = FrameGetChild(m_edit, 0);
        FrameId item = CtlFrameListGetItemFrameId(list, 0);
        ASSERT_TRUE(item);
        EXPECT_EQ(ItemText(item), "abd");
        FrameRectInfo info;
        FrameGetRectInfo(&info, item);
        FrameMapPoint(CtlViewGetPage(list), Root(list), Vec2 { info.x + info.width / 2, info.y + info.height / 2 },
                      &at);
    });
    Move(at.x, at.y);
    EXPECT_EQ(Selected(), "abd") << "hovering selects";
    Press(at.x, at.y);
    Release(at.x, at.y);
    EXPECT_EQ(List(), 0u);
    EXPECT_EQ(Text(), "abd");
    EXPECT_EQ(Selection(), "abd") << "all of it selected";
    EXPECT_EQ(Notes(), "7") << "only the typing";
}

TEST_F(CtlAutoCompleteTest, NearTheBottomOfTheScreenTheListOpensAbove) {
    struct Case {
        float editY;
        bool  above;
    };
    for (const Case & c : { Case { 400, false }, Case { 10, true } }) {
        SCOPED_TRACE(c.editY);
        Edit(0, c.editY);
        SetCandidates({ ABD, XYZ, ABC });
        Focus();
        Type(L"a");
        In([&] {
            FrameLayoutProcess();
            FrameId list = FrameGetChild(m_edit, 0);
            ASSERT_TRUE(list);
            FrameRectInfo info;
            FrameGetRectInfo(&info, list);
            // The edit's outer rect in its client coordinates: 4 units of border around 92 by 12.
            EXPECT_NEAR(info.x, -4, 0.01f);
            EXPECT_NEAR(info.width, 100, 0.01f);
            EXPECT_GT(info.height, 15.0f) << "two items";
            if (c.above) {
                EXPECT_NEAR(info.y, 16, 0.01f) << "standing on the edit's top";
            }
            else {
                EXPECT_NEAR(info.y + info.height, -4, 0.01f) << "hanging from the edit's bottom";
            }
            Vec2 bottom;
            FrameMapPoint(m_edit, Root(m_edit), Vec2 { info.x, info.y }, &bottom);
            EXPECT_GE(bottom.y, 0.0f) << "on the screen";
        });
        In([&] { FrameDestroy(m_parent); });
    }
}

// A skin class above the control moves the list's edges and caps its height; a walk past what shows scrolls it.
TEST_F(CtlAutoCompleteTest, ASkinPlacesTheListAndTheWalkKeepsTheSelectionInView) {
    FrameId edit            = Edit(0);
    FrameScripts().quiet[1] = true;
    FrameScripts().on[1]    = [] (const FrameMsgHdr * hdr, void * data, void * result) {
        if (hdr->msgId == CTL_EDIT_AUTOCOMPLETE_MSG_GET_LIST_SETUP) {
            CtlEditAutoCompleteSetup * setup = (CtlEditAutoCompleteSetup *)result;
            EXPECT_EQ(setup->maxHeight, 100.0f) << "the defaults come pre-filled";
            setup->xOffset    = 10;
            setup->extraWidth = 5;
            setup->gapBelow   = 2;
            setup->maxHeight  = 20;
            return 0;
        }
        return FrameCallNext(hdr, data, result);
    };
    In([&] { FrameAddClass(edit, s_frameScriptProcs[1], 0); });
    SetCandidates({ ABD, LONG, ABC });
    Focus();
    Type(L"a");
    In([&] {
        FrameLayoutProcess();
        FrameId       list = FrameGetChild(m_edit, 0);
        FrameRectInfo info;
        FrameGetRectInfo(&info, list);
        EXPECT_NEAR(info.x, -4 + 10, 0.01f);
        EXPECT_NEAR(info.width, 100 - 10 + 5, 0.01f);
        EXPECT_NEAR(info.height, 20, 0.01f) << "three items would need more";
        EXPECT_NEAR(info.y + info.height, -4 + 2, 0.01f);
        CtlViewScrollData scroll = {};
        CtlViewGetScrollData(list, &scroll);
        EXPECT_EQ(scroll.pos, 0);
    });
    Key(KEY_DOWN);
    Key(KEY_DOWN);
    Key(KEY_DOWN);
    EXPECT_EQ(Selected(), "abd");
    In([&] {
        FrameId           list   = FrameGetChild(m_edit, 0);
        CtlViewScrollData scroll = {};
        CtlViewGetScrollData(list, &scroll);
        EXPECT_GT(scroll.pos, 0) << "scrolled down to the last item";
        EXPECT_EQ(scroll.pos, scroll.range.max - (i32)scroll.size);
    });
}

} // namespace
