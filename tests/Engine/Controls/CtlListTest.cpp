// CtlListTest: the multi-column list's rows and selection: the header row kept and never selected or moved, the
// selection that follows insertions and moves and finds an heir when its row goes, paging and the wheel, the keys
// and presses that select, the one-column list that takes any column, finding, reading and changing cells.
#include "CtlListFixture.h"

namespace {

class CtlListTest : public CtlListFixture {
protected:
    // Two columns with a header row of strings 0 and 1.
    FrameId HeaderList () {
        m_header[0] = {};
        m_header[1] = {};
        m_coded[0]  = TextWordsOfRef(0);
        m_coded[1]  = TextWordsOfRef(1);
        for (int i = 0; i < 2; ++i) {
            m_header[i].fieldMask = CtlListItem::FIELD_TEXT;
            m_header[i].text      = (wchar_t *)m_coded[i].c_str();
        }
        m_create = { { 2, &m_share }, 0, m_header };
        return List(CTL_LIST_STYLE_HEADER, &m_create);
    }

    float         m_share = 0.5f;
    CtlListItem   m_header[2];
    std::wstring  m_coded[2];
    CtlListCreate m_create;
};

TEST_F(CtlListTest, TheHeaderRowSurvivesClearingAndIsNeverSelectedOrMoved) {
    In([&] {
        FrameId list = HeaderList();
        EXPECT_EQ(1u, Count(list));
        CtlScrollRange range = { -5, -5 };
        FrameSend(Bar(list), CTL_SCROLL_MSG_GET_RANGE, nullptr, &range);
        EXPECT_EQ(0, range.min);
        EXPECT_EQ(0, range.max) << "the header row alone leaves an empty range, never max below min";
        Row(list, { 2, 3 });
        Row(list, { 3, 2 });
        EXPECT_EQ(3u, Count(list));
        EXPECT_EQ("zero", Text(list, 0, 0));
        EXPECT_EQ("one", Text(list, 0, 1));
        EXPECT_EQ("three", Text(list, 2, 0));

        Select(list, 0);
        EXPECT_EQ((u32)-1, Selection(list)) << "the header row is not selectable";
        FrameKeyMsg up = { 31, 0, 0 };
        FrameDispatch(list, FRAME_MSG_KEY_DOWN, &up, nullptr);
        FrameDispatch(list, FRAME_MSG_KEY_DOWN, &up, nullptr);
        FrameDispatch(list, FRAME_MSG_KEY_DOWN, &up, nullptr);
        EXPECT_EQ(1u, Selection(list)) << "Up stops at the first row below the header";
        Notes();

        CtlListMove move = { 0, 2 };
        EXPECT_ASSERTION(FrameSend(list, CTL_LIST_MSG_MOVE_ROW, &move, nullptr),
                         "msg.srcIndex != CTL_LIST_INDEX_HEADER");
        move = { 2, 0 };
        EXPECT_ASSERTION(FrameSend(list, CTL_LIST_MSG_MOVE_ROW, &move, nullptr),
                         "msg.dstIndex != CTL_LIST_INDEX_HEADER");
        EXPECT_ASSERTION(FrameSend(list, CTL_LIST_MSG_REMOVE_ROW, (void *)0, nullptr),
                         "!FrameTestStyles(m_frame, CTL_LIST_STYLE_HEADER) || index != CTL_LIST_INDEX_HEADER");

        FrameSend(list, CTL_LIST_MSG_CLEAR, nullptr, nullptr);
        EXPECT_EQ("8:2 8:1", Notes());
        EXPECT_EQ(1u, Count(list));
        EXPECT_EQ("zero", Text(list, 0, 0));
        EXPECT_EQ((u32)-1, Selection(list));
        Row(list, { 1, 1 });
        EXPECT_EQ(2u, Count(list)) << "rows go in after the header again";
        EXPECT_EQ("one", Text(list, 1, 0));
    });
}

TEST_F(CtlListTest, RemovingTheSelectionSelectsItsHeirAndNotifies) {
    struct Case {
        std::vector<u32> states; // of each row's first cell
        u32              selected;
        u32              removed;
        u32              heir;
        const char *     notes;
    };
    const Case cases[] = {
        { { 0, 0, 0, 0 }, 3, 3, 2, "8:3 18:2" },     // the last row: the one before it
        { { 0, 0, 0, 0 }, 1, 1, 1, "8:1 18:1" },     // the row that takes its place
        { { 0, 0, 1, 0 }, 1, 1, 0, "8:1 18:0" },     // nearest before it when that one cannot be
        { { 1, 0, 1, 0 }, 1, 1, 2, "8:1 18:2" },     // then after it
        { { 1, 0, 1 }, 1, 1, (u32)-1, "8:1 18:-1" }, // the only selectable row: none
        { { 0, 0, 0 }, 2, 0, 1, "8:0" },             // before it: it moves up quietly
        { { 0, 0, 0 }, 0, 2, 0, "8:2" },             // after it: nothing changes
    };
    for (const Case & c : cases) {
        In([&] {
            FrameId list = List(0);
            for (u32 state : c.states)
                Row(list, { 2 }, state);
            Select(list, c.selected);
            Notes();
            FrameSend(list, CTL_LIST_MSG_REMOVE_ROW, (void *)(uintptr_t)c.removed, nullptr);
            EXPECT_EQ(c.heir, Selection(list)) << "selected " << c.selected << ", removed " << c.removed;
            EXPECT_EQ(c.notes, Notes()) << "selected " << c.selected << ", removed " << c.removed;
            FrameDestroy(m_parent);
        });
    }
}

TEST_F(CtlListTest, RemovingPastTheRowsDoesNothingAndMinusOneRemovesTheSelection) {
    In([&] {
        FrameId list = List(0);
        Rows(list, 3);
        FrameSend(list, CTL_LIST_MSG_REMOVE_ROW, (void *)(uintptr_t)7, nullptr);
        EXPECT_EQ(3u, Count(list));
        EXPECT_EQ("", Notes());
        FrameSend(list, CTL_LIST_MSG_REMOVE_ROW, (void *)(uintptr_t)(u32)-1, nullptr);
        EXPECT_EQ(3u, Count(list)) << "no selection, nothing removed";
        Select(list, 1);
        FrameSend(list, CTL_LIST_MSG_REMOVE_ROW, (void *)(uintptr_t)(u32)-1, nullptr);
        EXPECT_EQ(2u, Count(list));
        EXPECT_EQ("zero", Text(list, 0));
        EXPECT_EQ("two", Text(list, 1));
    });
}

TEST_F(CtlListTest, PagingMovesByShownRowsLessOneDownAndShownRowsAndOneUp) {
    In([&] {
        FrameId list = List(0);
        Rows(list, 20);
        Rebuild();
        FrameSend(list, CTL_LIST_MSG_SET_TOP_ROW, (void *)(uintptr_t)10, nullptr);
        Rebuild();
        EXPECT_EQ(10u, Top(list));
        FrameId bar = Bar(list);
        FrameNotify(bar, CTL_SCROLL_NOTIFY_PAGE_NEXT, nullptr, nullptr);
        EXPECT_EQ(14u, Top(list)) << "five rows shown";
        Rebuild();
        FrameNotify(bar, CTL_SCROLL_NOTIFY_PAGE_PREV, nullptr, nullptr);
        EXPECT_EQ(8u, Top(list));
        Rebuild();
        FrameNotify(bar, CTL_SCROLL_NOTIFY_LINE_NEXT, nullptr, nullptr);
        EXPECT_EQ(9u, Top(list));
        FrameNotify(bar, CTL_SCROLL_NOTIFY_LINE_PREV, nullptr, nullptr);
        EXPECT_EQ(8u, Top(list));
        FrameNotify(bar, CTL_SCROLL_NOTIFY_POS, (void *)(intptr_t)99, nullptr);
        EXPECT_EQ(15u, Top(list)) << "no further than the last page";
        FrameNotify(bar, CTL_SCROLL_NOTIFY_POS, (void *)(intptr_t)-4, nullptr);
        EXPECT_EQ(0u, Top(list));
        i32 pos = -1;
        FrameSend(bar, CTL_SCROLL_MSG_GET_POS, nullptr, &pos);
        EXPECT_EQ(0, pos);
    });
}

TEST_F(CtlListTest, TheWheelMovesOneRowPerCompletedNotch) {
    In([&] {
        FrameId list = List(0);
        Rows(list, 20);
        Rebuild();
        auto wheel = [list] (float delta) {
            FrameMouseMsg mouse = {};
            memcpy(&mouse.button, &delta, sizeof(delta));
            FrameDispatch(list, FRAME_MSG_WHEEL, &mouse, nullptr);
        };
        wheel(-120);
        EXPECT_EQ(1u, Top(list));
        wheel(-60);
        EXPECT_EQ(1u, Top(list));
        wheel(-60);
        EXPECT_EQ(2u, Top(list));
        wheel(-60);
        wheel(120);
        EXPECT_EQ(1u, Top(list)) << "the remainder dropped on a change of direction";
    });
}

TEST_F(CtlListTest, AListOfOneColumnIgnoresTheColumnGiven) {
    In([&] {
        FrameId list = List(0);
        Rows(list, 3);
        // 90
        EXPECT_EQ("two", Text(list, 2, 7));
        // 88
        std::wstring two  = L"two";
        CtlListItem  find = {};
        find.fieldMask    = CtlListItem::FIELD_TEXT;
        find.text         = (wchar_t *)two.c_str();
        find.column       = 5;
        FrameSend(list, CTL_LIST_MSG_FIND_ROW, &find, nullptr);
        EXPECT_EQ(2u, find.index);
        // 99
        CtlListItem set = {};
        set.fieldMask   = CtlListItem::FIELD_VALUE;
        set.index       = 1;
        set.column      = 3;
        set.value       = 77;
        FrameSend(list, CTL_LIST_MSG_SET_ITEM, &set, nullptr);
        CtlListItem get = {};
        get.fieldMask   = CtlListItem::FIELD_VALUE;
        get.index       = 1;
        get.column      = 9;
        FrameSend(list, CTL_LIST_MSG_GET_ITEM, &get, nullptr);
        EXPECT_EQ(77u, get.value);
        // 87
        CtlListCellRef ref = { 1, 4 };
        FrameSend(list, CTL_LIST_MSG_INVALIDATE, &ref, nullptr);

        // Two columns check the column.
        float         share  = 0.5f;
        CtlListCreate create = { { 2, &share }, 0, nullptr };
        FrameId       two2   = List(0, &create);
        Row(two2, { 0, 1 });
        EXPECT_EQ("one", Text(two2, 0, 1));
        get.index  = 0;
        get.column = 2;
        EXPECT_ASSERTION(FrameSend(two2, CTL_LIST_MSG_GET_ITEM, &get, nullptr), "column < m_widths.Count()");
        ref = { 0, 2 };
        EXPECT_ASSERTION(FrameSend(two2, CTL_LIST_MSG_INVALIDATE, &ref, nullptr), "colIndex < m_widths.Count()");
    });
}

TEST_F(CtlListTest, AnInsertionBeforeTheSelectionMovesItQuietly) {
    In([&] {
        FrameId list = List(0);
        Rows(list, 3);
        Select(list, 1);
        EXPECT_EQ("", Notes()) << "message 102 selects without notification";
        Row(list, { 3 }, 0, 0);
        EXPECT_EQ(2u, Selection(list));
        EXPECT_EQ("three", Text(list, 0));
        Row(list, { 3 }, 0, 2);
        EXPECT_EQ(3u, Selection(list)) << "at the selection's index: it moves down";
        Row(list, { 3 }, 0, 9);
        EXPECT_EQ(3u, Selection(list)) << "an index past the rows appends";
        EXPECT_EQ("three", Text(list, 5));
        EXPECT_EQ("", Notes());
    });
}

TEST_F(CtlListTest, MovingARowTakesTheSelectionAlongOrShiftsIt) {
    struct Case {
        u32 src, dst, selected, after;
    };
    const Case cases[] = {
        { 1, 3, 1, 3 }, { 1, 3, 2, 1 }, { 1, 3, 3, 2 }, { 1, 3, 0, 0 },
        { 3, 1, 3, 1 }, { 3, 1, 1, 2 }, { 3, 1, 2, 3 }, { 3, 1, 4, 4 },
    };
    for (const Case & c : cases) {
        In([&] {
            FrameId list = List(0);
            Rows(list, 5);
            Select(list, c.selected);
            CtlListMove move = { c.src, c.dst };
            FrameSend(list, CTL_LIST_MSG_MOVE_ROW, &move, nullptr);
            EXPECT_EQ(c.after, Selection(list)) << c.src << " to " << c.dst << " with " << c.selected;
            EXPECT_EQ("", Notes());
            FrameDestroy(m_parent);
        });
    }
    In([&] {
        FrameId list = List(0);
        Rows(list, 4);
        CtlListMove move = { 0, 3 };
        FrameSend(list, CTL_LIST_MSG_MOVE_ROW, &move, nullptr);
        EXPECT_EQ("one", Text(list, 0));
        EXPECT_EQ("zero", Text(list, 3));
    });
}

TEST_F(CtlListTest, EveryKeyHandledOrNotNotifiesTheSelection) {
    struct Case {
        u32          key;
        const char * notes;
        u32          selection;
    };
    // Rows 0 and 3 cannot be selected.
    const Case cases[] = {
        { 28, "18:1", 1 },                    // Down from none: the first selectable
        { 28, "18:2", 2 }, { 28, "18:2", 2 }, // nothing selectable further down
        { 5, "18:2", 2 },                     // a key the list does not use
        { 31, "18:1", 1 }, { 29, "18:1", 1 }, // nothing selectable further up
        { 30, "18:2", 2 },
    };
    In([&] {
        FrameId list = List(0);
        Row(list, { 0 }, CTL_LIST_STATE_UNSELECTABLE);
        Row(list, { 1 });
        Row(list, { 2 });
        Row(list, { 3 }, CTL_LIST_STATE_UNSELECTABLE);
        for (const Case & c : cases) {
            FrameKeyMsg key = { c.key, 0, 0 };
            FrameDispatch(list, FRAME_MSG_KEY_DOWN, &key, nullptr);
            EXPECT_EQ(c.notes, Notes()) << "key " << c.key;
            EXPECT_EQ(c.selection, Selection(list)) << "key " << c.key;
        }
        FrameId fresh = List(0);
        Rows(fresh, 3);
        FrameKeyMsg up = { 31, 0, 0 };
        FrameDispatch(fresh, FRAME_MSG_KEY_DOWN, &up, nullptr);
        EXPECT_EQ("18:2", Notes()) << "Up from none starts at the last row";
        FrameId none = List(CTL_LIST_STYLE_NO_SELECTION);
        Rows(none, 3);
        FrameDispatch(none, FRAME_MSG_KEY_DOWN, &up, nullptr);
        EXPECT_EQ((u32)-1, Selection(none));
        EXPECT_EQ("", Notes()) << "a list without selection selects nothing";
    });
}

TEST_F(CtlListTest, APressSelectsASelectableCellAndReportsIt) {
    FrameId list = 0;
    In([&] {
        list = List(0);
        Row(list, { 0 });
        Row(list, { 1 }, CTL_LIST_STATE_UNSELECTABLE);
        Row(list, { 2 });
        Rebuild();
        // Row r stands from 40 - 10 r to 50 - 10 r in the list.
        EXPECT_EQ("1/0", Hit(list, 50, 35));
        EXPECT_EQ("-1/-1", Hit(list, 50, 5)) << "below the rows";
    });
    Press(m_origin.x + 50, m_origin.y + 35);
    Release(m_origin.x + 50, m_origin.y + 35);
    In([&] {
        EXPECT_EQ((u32)-1, Selection(list)) << "an unselectable cell";
        EXPECT_EQ("", Notes());
    });
    Press(m_origin.x + 50, m_origin.y + 25);
    In([&] {
        EXPECT_EQ(2u, Selection(list));
        EXPECT_EQ("18:2 9:2", Notes());
    });
    Release(m_origin.x + 50, m_origin.y + 25);
    In([&] { EXPECT_EQ("11:2", Notes()); });
}

TEST_F(CtlListTest, ThePointerEnteringAndLeavingCellsIsReported) {
    In([&] {
        FrameId list = List(0);
        Rows(list, 2);
        Rebuild();
    });
    Move(m_origin.x + 50, m_origin.y + 45);
    Move(m_origin.x + 50, m_origin.y + 35);
    Move(m_origin.x + 50, m_origin.y + 5);
    In([&] { EXPECT_EQ("19:0/0 20:0/0 19:1/0 20:1/0", Notes()); });
}

TEST_F(CtlListTest, FindingComparesTheDecodedTextAndTheFieldsNamed) {
    In([&] {
        FrameId list = List(0);
        Rows(list, 4);
        u32         data[2] = { 0xAB, 0xCD };
        CtlListItem item    = {};
        item.fieldMask      = CtlListItem::FIELD_DATA | CtlListItem::FIELD_VALUE | CtlListItem::FIELD_INDEX;
        item.data           = data;
        item.dataBytes      = sizeof(data);
        item.value          = 9;
        item.index          = 1;
        FrameSend(list, CTL_LIST_MSG_INSERT_ROW, &item, nullptr);

        CtlListItem find = {};
        find.fieldMask   = CtlListItem::FIELD_VALUE;
        find.value       = 9;
        FrameSend(list, CTL_LIST_MSG_FIND_ROW, &find, nullptr);
        EXPECT_EQ(1u, find.index);
        u32 other[2]   = { 0xAB, 0xCE };
        find.fieldMask = CtlListItem::FIELD_DATA;
        find.data      = other;
        find.dataBytes = sizeof(other);
        FrameSend(list, CTL_LIST_MSG_FIND_ROW, &find, nullptr);
        EXPECT_EQ((u32)-1, find.index);
        find.dataBytes = 4;
        FrameSend(list, CTL_LIST_MSG_FIND_ROW, &find, nullptr);
        EXPECT_EQ(1u, find.index) << "over the bytes given";
        u32 longer[3]  = { 0xAB, 0xCD, 0 };
        find.data      = longer;
        find.dataBytes = sizeof(longer);
        FrameSend(list, CTL_LIST_MSG_FIND_ROW, &find, nullptr);
        EXPECT_EQ((u32)-1, find.index) << "more bytes than the cell holds never match";

        // The data read back is cut to what the cell holds.
        u32         out[4] = { 1, 1, 1, 1 };
        CtlListItem get    = {};
        get.fieldMask      = CtlListItem::FIELD_DATA;
        get.index          = 1;
        get.data           = out;
        get.dataBytes      = sizeof(out);
        FrameSend(list, CTL_LIST_MSG_GET_ITEM, &get, nullptr);
        EXPECT_EQ(0xABu, out[0]);
        EXPECT_EQ(0xCDu, out[1]);
        EXPECT_EQ(1u, out[2]);
        get.index = 40;
        FrameSend(list, CTL_LIST_MSG_GET_ITEM, &get, nullptr);
        EXPECT_EQ((u32)-1, get.index) << "an invalid row";
        EXPECT_EQ("", Text(list, 1)) << "a cell without text reads empty";
    });
}

TEST_F(CtlListTest, AnUndecodedTextNeverMatchesAndANewTextIsDecodedAgain) {
    In([&] {
        FrameId list = List(0);
        Row(list, { 5 }); // waits for the second string file
        Row(list, { 2 });
        std::wstring five = L"f_ive";
        CtlListItem  find = {};
        find.fieldMask    = CtlListItem::FIELD_TEXT;
        find.text         = (wchar_t *)five.c_str();
        FrameSend(list, CTL_LIST_MSG_FIND_ROW, &find, nullptr);
        EXPECT_EQ((u32)-1, find.index);
        std::wstring coded = TextWordsOfRef(3);
        CtlListItem  set   = {};
        set.fieldMask      = CtlListItem::FIELD_TEXT;
        set.index          = 1;
        set.text           = (wchar_t *)coded.c_str();
        FrameSend(list, CTL_LIST_MSG_SET_ITEM, &set, nullptr);
        EXPECT_EQ("three", Text(list, 1));
    });
    Arrive();
    In([&] {
        FrameContentUpdate(0.016f);
        std::wstring five = L"f_ive";
        CtlListItem  find = {};
        find.fieldMask    = CtlListItem::FIELD_TEXT;
        find.text         = (wchar_t *)five.c_str();
        FrameSend(m_list, CTL_LIST_MSG_FIND_ROW, &find, nullptr);
        EXPECT_EQ(0u, find.index);
    });
}

TEST_F(CtlListTest, DestructionFreesEveryRowLastFirst) {
    In([&] {
        FrameId list = List(0);
        Rows(list, 3);
        FrameDestroy(list);
        EXPECT_EQ("8:2 8:1 8:0", Notes(CTL_LIST_NOTIFY_ROW_FREED));
    });
}

TEST_F(CtlListTest, ReleasesOfTheFirstAndMiddleButtonsReportTheSelection) {
    In([&] {
        FrameId list = List(0);
        Rows(list, 3);
        CtlListClick click = { (u32)-1, 5, 5 };
        FrameSend(list, CTL_LIST_MSG_CLICK, &click, nullptr);
        EXPECT_EQ("", Notes()) << "no selection";
        Select(list, 1);
        FrameSend(list, CTL_LIST_MSG_CLICK, &click, nullptr);
        FrameSend(list, CTL_LIST_MSG_MIDDLE_CLICK, &click, nullptr);
        click.row = 2;
        FrameSend(list, CTL_LIST_MSG_CLICK, &click, nullptr);
        click.row = 3;
        FrameSend(list, CTL_LIST_MSG_CLICK, &click, nullptr);
        EXPECT_EQ("11:1 17:1 11:2", Notes());
    });
}

TEST_F(CtlListTest, SelectingARowOutOfViewScrollsItIn) {
    In([&] {
        FrameId list = List(0);
        Rows(list, 20);
        Rebuild();
        Select(list, 12);
        EXPECT_EQ(8u, Top(list)) << "at the bottom of five shown rows";
        Rebuild();
        Select(list, 3);
        EXPECT_EQ(3u, Top(list));
        EXPECT_ASSERTION(Select(list, 20), "index == (unsigned)-1 || index < m_rowArray.Count()");
    });
}

TEST_F(CtlListTest, ARowBelowTheViewIsScrolledInBeforeTheRowsWereCounted) {
    In([&] {
        FrameId list = List(0);
        Rows(list, 21);
        Rebuild();
        FrameSend(list, CTL_LIST_MSG_REMOVE_ROW, (void *)(uintptr_t)20, nullptr);
        Select(list, 15);
        EXPECT_EQ(11u, Top(list)) << "the page's five rows, not none";
    });
}

TEST_F(CtlListTest, ADoubleClickAndDragsAreReportedWithTheRow) {
    In([&] {
        FrameId list = List(0);
        Rows(list, 3);
        Rebuild();
        FrameMouseMsg press = { 0, FRAME_MOUSE_DOUBLE_CLICK, 50, 35, 1, FRAME_MOUSE_LEFT, 0 };
        FrameDispatch(list, FRAME_MSG_MOUSE_DOWN, &press, nullptr);
        EXPECT_EQ("18:1 7:1", Notes());
        press = { 1, 0, 50, 25, 1, FRAME_MOUSE_LEFT | FRAME_MOUSE_RIGHT, 0 };
        FrameDispatch(list, FRAME_MSG_MOUSE_DOWN, &press, nullptr);
        EXPECT_EQ("18:2", Notes()) << "not the first button alone";
        const u32 dragMsgs[] = { FRAME_MSG_DRAG_END, FRAME_MSG_DRAG_MOVE, FRAME_MSG_DROP, FRAME_MSG_DRAG_OVER };
        for (u32 msgId : dragMsgs) {
            FrameDragMsg drag = { 50, 45, 0, nullptr, -1, nullptr, 0, 0 };
            FrameDispatch(list, msgId, &drag, nullptr);
        }
        EXPECT_EQ("13:0 14:0 15:0 16:0", Notes());
    });
}

TEST_F(CtlListTest, AChangedFontSetDecodesEveryTextAgain) {
    In([&] {
        FrameId list = List(0);
        Rows(list, 3);
        u32 fontSet[2] = { 0, 0 };
        FrameDispatch(list, FRAME_MSG_FONT_SET, fontSet, nullptr);
        Rebuild();
        EXPECT_EQ("zero", Text(list, 0));
        EXPECT_EQ("two", Text(list, 2));
        EXPECT_EQ("103 zero, 103 one, 103 two", TakeDrawn());
    });
}

TEST_F(CtlListTest, ACellAskingForAnUnboundedAllocationIsRefused) {
    In([&] {
        FrameId     list  = List(0);
        u32         image = 1;
        CtlListItem item  = {};
        item.fieldMask    = CtlListItem::FIELD_IMAGES;
        item.images       = &image;
        item.imageCount   = 0x40000000u;
        FrameSend(list, CTL_LIST_MSG_INSERT_ROW, &item, nullptr);
        EXPECT_EQ(0u, Count(list)) << "logged and refused, nothing read past the one image";
        item.imageCount = 1;
        FrameSend(list, CTL_LIST_MSG_INSERT_ROW, &item, nullptr);
        EXPECT_EQ(1u, Count(list));
    });
}
TEST_F(CtlListTest, AParentAskingWhatIsHitWhileRowsAreFreedFindsNothingStale) {
    In([&] {
        FrameId list = List(0);
        Rows(list, 5);
        Rebuild();
        std::string hits;
        Answer(m_parent, FRAME_MSG_NOTIFY, [&] (const FrameMsgHdr * hdr, void * data, void * result) {
            const FrameNotifyRecord * record = (const FrameNotifyRecord *)data;
            if (record->notifyId == CTL_LIST_NOTIFY_ROW_FREED || record->notifyId == CTL_LIST_NOTIFY_SELECTED)
                hits += Hit(list, 50, 45) + " ";
            return FrameCallNext(hdr, data, result);
        });
        Select(list, 4);
        FrameSend(list, CTL_LIST_MSG_REMOVE_ROW, (void *)(uintptr_t)4, nullptr);
        FrameSend(list, CTL_LIST_MSG_CLEAR, nullptr, nullptr);
        EXPECT_EQ(0u, Count(list));
        EXPECT_EQ("0/0 -1/-1 -1/-1 -1/-1 -1/-1 -1/-1 ", hits);
    });
}

} // namespace
