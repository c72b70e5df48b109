// CtlFrameListTest: the frame list: sorted insertion and sorting by moving frames, stacking and measuring the
// items, hidden items, finding and reordering items, the items' notifications, and the selection layer.
#include "CtlTestFixture.h"

#include <algorithm>
#include <random>

namespace {

// An item's key (its create param) sorts it and makes it 20 + key wide; every item is 10 high.
std::vector<std::string> listItemHeard;
u32                      listSortCalls;

i32 ListItemProc (const FrameMsgHdr * hdr, void * data, void * result) {
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE:
            FrameSetUserData(hdr->frameId, (u32)(uintptr_t) * (void **)data);
            break;
        case FRAME_MSG_MEASURE: {
            const FrameMeasureData * measure = (const FrameMeasureData *)data;
            measure->size[0]                 = 20.0f + (float)FrameGetUserData(hdr->frameId);
            measure->size[1]                 = 10;
            return 0;
        }
        case CTL_FRAME_LIST_ITEM_MSG_DESELECT:
        case CTL_FRAME_LIST_ITEM_MSG_SELECT:
            listItemHeard.push_back(std::to_string(FrameGetChildCode(hdr->frameId)) + ":" + std::to_string(hdr->msgId));
            return 0;
    }
    return FrameCallNext(hdr, data, result);
}

bool ListKeyAfter (FrameId first, FrameId second) {
    ++listSortCalls;
    return FrameGetUserData(first) > FrameGetUserData(second);
}

bool ListKeyBefore (FrameId first, FrameId second) {
    return FrameGetUserData(first) < FrameGetUserData(second);
}

// The items' child codes, space-separated, in the order a stable sort by key leaves them.
template <typename Key>
std::string FrameListStableOrder (std::vector<std::pair<Key, i32>> items) {
    std::stable_sort(items.begin(), items.end(), [] (const auto & a, const auto & b) { return a.first < b.first; });
    std::string order;
    for (const auto & item : items)
        order += (order.empty() ? "" : " ") + std::to_string(item.second);
    return order;
}

// The list stands at (10, 20) of a parent at the root's corner, 100 x 100.
class CtlFrameListTest : public CtlTextFixture {
protected:
    void SetUp () override {
        CtlTextFixture::SetUp();
        listItemHeard.clear();
        listSortCalls = 0;
    }

    FrameId List (u32 style, FrameProc proc = CtlFrameListSelectProc) {
        m_parent = Place("parent", 0, 0, 0, 600, 500);
        Answer(m_parent, FRAME_MSG_NOTIFY, [this] (const FrameMsgHdr * hdr, void * data, void * result) {
            const FrameNotifyRecord * record = (const FrameNotifyRecord *)data;
            if (record->notifyId == CTL_FRAME_LIST_NOTIFY_ITEM) {
                const CtlFrameListItemNotify * item = (const CtlFrameListItemNotify *)record->data;
                EXPECT_EQ(FrameGetChild(record->childId, item->childCode), item->itemFrameId);
                m_notes.push_back("7:" + std::to_string(item->childCode) + "/" + std::to_string(item->notifyId) + "/" +
                                  std::to_string((uintptr_t)item->value) + "/" + std::to_string((uintptr_t)item->data));
            }
            else if (record->notifyId >= FRAME_NOTIFY_EX) {
                m_notes.push_back(std::to_string(record->notifyId) + ":" + std::to_string((intptr_t)record->data));
            }
            return FrameCallNext(hdr, data, result);
        });
        FrameId list = FrameCreate(m_parent, style, 5, proc, nullptr, nullptr);
        FrameSetRect(list, { 10, 20 }, { 100, 100 });
        return list;
    }
    static FrameId Add (FrameId list, i32 code, u32 key) {
        return CtlFrameListAddItem(list, 0, code, ListItemProc, (void *)(uintptr_t)key);
    }
    // The child codes in order, walked through the list's own relations.
    static std::string Order (FrameId list, u32 message = CTL_FRAME_LIST_MSG_GET_RELATED_ITEM) {
        std::string         out;
        i32                 code  = 0;
        FrameId             item  = 0;
        CtlFrameListRelated first = { CTL_FRAME_LIST_REL_FIRST, 0, &item, &code };
        FrameSend(list, message, &first, nullptr);
        while (item) {
            out += (out.empty() ? "" : " ") + std::to_string(code);
            CtlFrameListRelated next = { CTL_FRAME_LIST_REL_NEXT, code, &item, &code };
            FrameSend(list, message, &next, nullptr);
        }
        return out;
    }
    // The items' rects in the root, "code:x0 y0 x1 y1".
    static std::string Rects (FrameId list, std::initializer_list<i32> codes) {
        std::string out;
        for (i32 code : codes) {
            FrameRectF rect;
            CtlFrameListGetItemRect(list, code, &rect);
            char text[64];
            snprintf(text, sizeof(text), "%d:%g %g %g %g", code, rect.x0, rect.y0, rect.x1, rect.y1);
            out += (out.empty() ? "" : ", ") + std::string(text);
        }
        return out;
    }
    std::string Notes () {
        std::string out;
        for (const std::string & note : m_notes)
            out += (out.empty() ? "" : " ") + note;
        m_notes.clear();
        return out;
    }
    static std::string Heard () {
        std::string out;
        for (const std::string & entry : listItemHeard)
            out += (out.empty() ? "" : " ") + entry;
        listItemHeard.clear();
        return out;
    }
    static std::string Selection (FrameId list) {
        i32 code = -1;
        return CtlFrameListGetSelection(list, &code) ? std::to_string(code) : "none:" + std::to_string(code);
    }

    FrameId                  m_parent = 0;
    std::vector<std::string> m_notes;
};

TEST_F(CtlFrameListTest, AnItemEqualToTheFirstGoesBeforeItAndOneEqualToALaterOneAfterItsEquals) {
    In([&] {
        FrameId list = List(0, CtlFrameListProc);
        CtlFrameListSetSortHandler(list, ListKeyAfter);
        struct Step {
            i32          code;
            u32          key;
            const char * order;
        };
        const Step steps[] = {
            { 1, 5, "1" },
            { 2, 5, "2 1" }, // equal to the first
            { 3, 7, "2 1 3" },
            { 4, 3, "4 2 1 3" },
            { 5, 7, "4 2 1 3 5" }, // after its equal at the end
            { 6, 6, "4 2 1 6 3 5" },
            { 7, 6, "4 2 1 6 7 3 5" },     // after its equal in the middle
            { 8, 2, "8 4 2 1 6 7 3 5" },   // below the first
            { 9, 5, "8 4 2 1 9 6 7 3 5" }, // after its equals, not the first's
        };
        for (const Step & step : steps) {
            SCOPED_TRACE(step.code);
            FrameId item = Add(list, step.code, step.key);
            EXPECT_EQ(Order(list), step.order);
            EXPECT_EQ(CtlFrameListGetItemFrameId(list, step.code), item);
        }
        EXPECT_TRUE(FrameTestStyles(CtlFrameListGetItemFrameId(list, 3),
                                    FRAME_STYLE_REARRANGE_PARENT | FRAME_STYLE_REMEASURE_PARENT) == 0x300u);
    });
}

TEST_F(CtlFrameListTest, ASortHandlerSortsAtOnceAndTheSameOneAgainDoesNothing) {
    In([&] {
        FrameId list = List(0, CtlFrameListProc);
        Add(list, 1, 3);
        Add(list, 2, 1);
        Add(list, 3, 2);
        EXPECT_EQ(Order(list), "1 2 3") << "unsorted: child order";
        CtlFrameListSetSortHandler(list, ListKeyAfter);
        EXPECT_EQ(Order(list), "2 3 1");
        CtlFrameListReorderItem(list, 2, CTL_FRAME_LIST_REL_LAST, 0);
        EXPECT_EQ(Order(list), "3 1 2");
        listSortCalls = 0;
        CtlFrameListSetSortHandler(list, ListKeyAfter);
        EXPECT_EQ(listSortCalls, 0u);
        EXPECT_EQ(Order(list), "3 1 2");
        CtlFrameListSortItem(list, 2);
        EXPECT_EQ(Order(list), "2 3 1") << "one item to its place";
        CtlFrameListReorderItem(list, 2, CTL_FRAME_LIST_REL_LAST, 0);
        CtlFrameListSortAll(list);
        EXPECT_EQ(Order(list), "2 3 1");
        // Another handler sorts again; none leaves the order and sorts nothing.
        CtlFrameListSetSortHandler(list, ListKeyBefore);
        EXPECT_EQ(Order(list), "1 3 2");
        CtlFrameListSetSortHandler(list, nullptr);
        CtlFrameListSortAll(list);
        CtlFrameListSortItem(list, 1);
        EXPECT_EQ(Order(list), "1 3 2");
    });
}

TEST_F(CtlFrameListTest, SortingRandomItemsEqualsAStableSort) {
    // Of every size up to 40 and then 1,000 items, keys with many equals.
    std::mt19937     random(46);
    std::vector<u32> sizes;
    for (u32 n = 0; n <= 40; ++n)
        sizes.push_back(n);
    sizes.push_back(1000);
    for (u32 n : sizes) {
        SCOPED_TRACE(n);
        In([&] {
            FrameId                          list = List(0, CtlFrameListProc);
            std::vector<std::pair<u32, i32>> items;
            for (u32 i = 0; i < n; ++i) {
                u32 key = (u32)(random() % (n / 4 + 1));
                Add(list, (i32)i + 1, key);
                items.push_back({ key, (i32)i + 1 });
            }
            CtlFrameListSetSortHandler(list, ListKeyAfter);
            EXPECT_EQ(Order(list), FrameListStableOrder(items));
            FrameDestroy(m_parent);
        });
    }
}

TEST_F(CtlFrameListTest, SelectableTextsSortByTheirTexts) {
    In([&] {
        FrameId               list    = List(0, CtlFrameListProc);
        const wchar_t * const texts[] = { L"b10", L"a", L"b9", L"a", L"" };
        for (i32 code = 0; code < 5; ++code) {
            FrameId item = CtlFrameListAddItem(list, 0, code + 1, CtlTextSelectableProc, nullptr);
            FrameSend(item, CTLTEXTSEL_MSG_SET_TEXT, (void *)texts[code], nullptr);
        }
        CtlFrameListSetSortHandler(list, CtlTextSelectableCompareFrames);
        EXPECT_EQ(Order(list), "5 2 4 3 1");
    });
}

// Counts what the items are asked for their texts.
u32 textQuestions;

i32 CountTextQuestions (const FrameMsgHdr * hdr, void * data, void * result) {
    if (hdr->msgId == CTLTEXTSEL_MSG_GET_TEXT)
        ++textQuestions;
    return FrameCallNext(hdr, data, result);
}

TEST_F(CtlFrameListTest, SortingByTextAsksEachItemOnceAndAChangedTextMovesAtTheNextSort) {
    In([&] {
        FrameId               list    = List(0, CtlFrameListProc);
        const wchar_t * const texts[] = { L"b10", L"a", L"b9", L"a", L"", L"a9c", L"a10b" };
        std::vector<FrameId>  items;
        for (i32 code = 0; code < 7; ++code) {
            FrameId item = CtlFrameListAddItem(list, 0, code + 1, CtlTextSelectableProc, nullptr);
            FrameSend(item, CTLTEXTSEL_MSG_SET_TEXT, (void *)texts[code], nullptr);
            FrameAddClass(item, CountTextQuestions, 0);
            items.push_back(item);
        }
        textQuestions = 0;
        CtlFrameListSetSortHandler(list, CtlTextSelectableCompareFrames);
        // Numbers by value, but the letters behind them first; equal texts keep their order.
        EXPECT_EQ(Order(list), "5 2 4 7 6 3 1");
        EXPECT_EQ(textQuestions, 7u);

        FrameSend(items[0], CTLTEXTSEL_MSG_SET_TEXT, (void *)L"a", nullptr);
        textQuestions = 0;
        CtlFrameListSortAll(list);
        EXPECT_EQ(Order(list), "5 2 4 1 7 6 3");
        EXPECT_EQ(textQuestions, 7u);
    });
}

TEST_F(CtlFrameListTest, SortingRandomTextsEqualsAStableSort) {
    // Texts of letters alone sort as plain strings; short ones from three letters make many equals.
    std::mt19937 random(47);
    for (u32 n : { 0u, 1u, 2u, 3u, 5u, 8u, 13u, 40u, 1000u }) {
        SCOPED_TRACE(n);
        In([&] {
            FrameId                                   list = List(0, CtlFrameListProc);
            std::vector<std::pair<std::wstring, i32>> items;
            for (u32 i = 0; i < n; ++i) {
                std::wstring text;
                for (u32 length = (u32)(random() % 4); length; --length)
                    text += (wchar_t)(L'a' + random() % 3);
                FrameId item = CtlFrameListAddItem(list, 0, (i32)i + 1, CtlTextSelectableProc, nullptr);
                FrameSend(item, CTLTEXTSEL_MSG_SET_TEXT, (void *)text.c_str(), nullptr);
                items.push_back({ text, (i32)i + 1 });
            }
            CtlFrameListSetSortHandler(list, CtlTextSelectableCompareFrames);
            EXPECT_EQ(Order(list), FrameListStableOrder(items));
            FrameDestroy(m_parent);
        });
    }
}

TEST_F(CtlFrameListTest, ItemsStackFromTheTopAndHidingOneClosesItsGapUnlessHiddenItemsKeepTheirPlace) {
    for (u32 style : { 0u, (u32)CTL_FRAME_LIST_STYLE_LAYOUT_HIDDEN }) {
        SCOPED_TRACE(style);
        In([&] {
            FrameId list = List(style);
            Add(list, 1, 0);
            Add(list, 2, 30);
            Add(list, 3, 10);
            FrameLayoutProcess();
            EXPECT_EQ(Rects(list, { 1, 2, 3 }), "1:10 110 110 120, 2:10 100 110 110, 3:10 90 110 100");
            CtlFrameListShowItem(list, 2, false);
            EXPECT_FALSE(CtlFrameListIsItemShown(list, 2));
            FrameLayoutProcess();
            EXPECT_EQ(Rects(list, { 3 }), style ? "3:10 90 110 100" : "3:10 100 110 110");
            Vec2 size;
            FrameMeasure(list, Vec2 { 70, 0 }, &size);
            EXPECT_EQ(size.x, 70);
            EXPECT_EQ(size.y, style ? 30 : 20);
            CtlFrameListShowItem(list, 2, true);
            FrameLayoutProcess();
            EXPECT_EQ(Rects(list, { 3 }), "3:10 90 110 100");
            FrameDestroy(m_parent);
        });
    }
}

TEST_F(CtlFrameListTest, NaturalWidthMeasuresTheWidestItem) {
    In([&] {
        FrameId list = List(CTL_FRAME_LIST_STYLE_NATURAL_WIDTH);
        Vec2    size;
        FrameMeasure(list, Vec2 { 300, 0 }, &size);
        EXPECT_EQ(size.x, 0);
        EXPECT_EQ(size.y, 0);
        Add(list, 1, 5);
        Add(list, 2, 40);
        Add(list, 3, 0);
        FrameMeasure(list, Vec2 { 300, 0 }, &size);
        EXPECT_EQ(size.x, 60);
        EXPECT_EQ(size.y, 30);
    });
}

// A layout of the caller's: the items side by side, 25 apart.
std::string listArranged;
void        ListArrangeSideBySide (const TArray<FrameId> & items, const Vec2 & size) {
           listArranged =
               std::to_string(items.Count()) + " in " + std::to_string((int)size.x) + "x" + std::to_string((int)size.y);
           float x = 0;
           for (FrameId item : items) {
               FrameSetRect(item, Vec2 { x, 0 }, Vec2 { 20, size.y });
               x += 25;
    }
}
void ListMeasureFixed (const TArray<FrameId> & items, const FrameMeasureData * measure) {
    measure->size[0] = 25.0f * (float)items.Count();
    measure->size[1] = 7;
}

TEST_F(CtlFrameListTest, TheCallersLayoutAndMeasureTakeTheItemsInPlay) {
    In([&] {
        FrameId list = List(0);
        Add(list, 1, 0);
        Add(list, 2, 0);
        Add(list, 3, 0);
        CtlFrameListShowItem(list, 1, false);
        CtlFrameListSetArrangeProc(list, ListArrangeSideBySide);
        CtlFrameListSetMeasureProc(list, ListMeasureFixed);
        FrameLayoutProcess();
        EXPECT_EQ(listArranged, "2 in 100x100");
        EXPECT_EQ(Rects(list, { 2, 3 }), "2:10 20 30 120, 3:35 20 55 120");
        Vec2 size;
        FrameMeasure(list, Vec2 { 300, 0 }, &size);
        EXPECT_EQ(size.x, 50);
        EXPECT_EQ(size.y, 7);
        CtlFrameListSetArrangeProc(list, nullptr);
        FrameLayoutProcess();
        EXPECT_EQ(Rects(list, { 2, 3 }), "2:10 110 110 120, 3:10 100 110 110");
    });
}

TEST_F(CtlFrameListTest, FindingWalksToTheNearestShownItem) {
    In([&] {
        FrameId list = List(0);
        EXPECT_TRUE(CtlFrameListIsEmpty(list));
        for (i32 code = 1; code <= 5; ++code)
            Add(list, code, 0);
        EXPECT_FALSE(CtlFrameListIsEmpty(list));
        CtlFrameListShowItem(list, 1, false);
        CtlFrameListShowItem(list, 3, false);
        CtlFrameListShowItem(list, 5, false);
        EXPECT_EQ(Order(list), "1 2 3 4 5");
        EXPECT_EQ(Order(list, CTL_FRAME_LIST_MSG_FIND_ITEM), "2 4");
        struct Case {
            u32 relation;
            i32 from;
            i32 related;
            i32 found;
        };
        const Case cases[] = {
            { CTL_FRAME_LIST_REL_NEXT, 2, 3, 4 },  { CTL_FRAME_LIST_REL_PREV, 4, 3, 2 },
            { CTL_FRAME_LIST_REL_NEXT, 4, 5, 0 },  { CTL_FRAME_LIST_REL_PREV, 2, 1, 0 },
            { CTL_FRAME_LIST_REL_FIRST, 0, 1, 2 }, { CTL_FRAME_LIST_REL_LAST, 0, 5, 4 },
            { CTL_FRAME_LIST_REL_PREV, 1, 0, 0 },
        };
        for (const Case & c : cases) {
            SCOPED_TRACE(testing::Message() << c.relation << " from " << c.from);
            FrameId item = 99;
            i32     code = 99;
            CtlFrameListGetRelatedItem(list, c.relation, c.from, &item, &code);
            EXPECT_EQ(code, c.related);
            EXPECT_EQ(item, CtlFrameListGetItemFrameId(list, c.related));
            CtlFrameListFindItem(list, c.relation, c.from, &item, &code);
            EXPECT_EQ(code, c.found);
            EXPECT_EQ(item, CtlFrameListGetItemFrameId(list, c.found));
        }
        i32 code = 99;
        CtlFrameListFindItem(list, CTL_FRAME_LIST_REL_NEXT, 2, nullptr, &code);
        EXPECT_EQ(code, 4) << "each out only when given";
        EXPECT_EQ(CtlFrameListGetItemFrameId(list, 9), 0u);
    });
}

TEST_F(CtlFrameListTest, ReorderingMovesAnItemAndTheLayoutFollows) {
    In([&] {
        FrameId list = List(0);
        for (i32 code = 1; code <= 4; ++code)
            Add(list, code, 0);
        FrameLayoutProcess();
        struct Step {
            i32          code;
            u32          relation;
            i32          sibling;
            const char * order;
        };
        const Step steps[] = {
            { 1, CTL_FRAME_LIST_REL_NEXT, 3, "2 3 1 4" },
            { 4, CTL_FRAME_LIST_REL_PREV, 2, "4 2 3 1" },
            { 3, CTL_FRAME_LIST_REL_FIRST, 0, "3 4 2 1" },
            { 3, CTL_FRAME_LIST_REL_LAST, 0, "4 2 1 3" },
        };
        for (const Step & step : steps) {
            CtlFrameListReorderItem(list, step.code, step.relation, step.sibling);
            EXPECT_EQ(Order(list), step.order);
        }
        FrameLayoutProcess();
        EXPECT_EQ(Rects(list, { 4, 3 }), "4:10 110 110 120, 3:10 80 110 90");
        FrameSend(list, CTL_FRAME_LIST_MSG_REMOVE_ITEM, (void *)(intptr_t)2, nullptr);
        EXPECT_EQ(Order(list), "4 1 3");
        FrameSend(list, CTL_FRAME_LIST_MSG_DESTROY_ITEMS, nullptr, nullptr);
        EXPECT_TRUE(CtlFrameListIsEmpty(list));
    });
}

TEST_F(CtlFrameListTest, TheItemsNotificationsFromSevenOnReachTheParentWrapped) {
    In([&] {
        FrameId list = List(0, CtlFrameListProc);
        FrameId item = Add(list, 3, 0);
        FrameUpdateLayout(item);
        EXPECT_EQ(Notes(), "") << "the engine's own notifications (created, layout) stay";
        FrameNotify(item, 7, (void *)(intptr_t)41, (void *)(intptr_t)42);
        FrameNotify(item, 12, (void *)(intptr_t)43, nullptr);
        EXPECT_EQ(Notes(), "7:3/7/41/42 7:3/12/43/0");
        // The selection layer takes 7 and 8 itself.
        FrameDestroy(m_parent);
        list = List(0);
        item = Add(list, 3, 0);
        Add(list, 4, 0);
        Notes();
        FrameNotify(item, 7, nullptr, nullptr);
        EXPECT_EQ(Notes(), "") << "not the selected item: dropped";
        FrameNotify(item, 8, nullptr, nullptr);
        EXPECT_EQ(Notes(), "9:3") << "asked to be selected";
        EXPECT_EQ(Heard(), "3:85");
        FrameNotify(item, 12, (void *)(intptr_t)6, nullptr);
        EXPECT_EQ(Notes(), "7:3/12/6/0");
        FrameNotify(item, 7, nullptr, nullptr);
        EXPECT_EQ(Notes(), "8:3") << "the selected item went away";
        EXPECT_EQ(Heard(), "3:84");
        EXPECT_EQ(Selection(list), "none:0");
    });
}

TEST_F(CtlFrameListTest, RemovingTheSelectedItemSelectsTheNextShownThenThePreviousThenNone) {
    In([&] {
        FrameId list = List(CTL_FRAME_LIST_STYLE_SELECT_NEIGHBOUR);
        for (i32 code = 1; code <= 4; ++code)
            Add(list, code, 0);
        CtlFrameListShowItem(list, 3, false);
        CtlFrameListSelect(list, 2);
        EXPECT_EQ(Notes(), "9:2");
        EXPECT_EQ(Heard(), "2:85");
        CtlFrameListSelect(list, 2);
        EXPECT_EQ(Notes(), "") << "already selected";
        struct Step {
            i32          removed;
            const char * notes;
            const char * selection;
        };
        const Step steps[] = {
            { 2, "8:2 9:4", "4" },  // past the hidden 3
            { 4, "8:4 9:1", "1" },  // the end: the previous shown
            { 3, "", "1" },         // not the selected one
            { 1, "8:1", "none:0" }, // alone
        };
        for (const Step & step : steps) {
            SCOPED_TRACE(step.removed);
            FrameSend(list, CTL_FRAME_LIST_MSG_REMOVE_ITEM, (void *)(intptr_t)step.removed, nullptr);
            EXPECT_EQ(Notes(), step.notes);
            EXPECT_EQ(Selection(list), step.selection);
        }
        EXPECT_TRUE(CtlFrameListIsEmpty(list));
    });
}

TEST_F(CtlFrameListTest, HidingTheSelectedItemMovesOrClearsTheSelection) {
    for (u32 style : { 0u, (u32)CTL_FRAME_LIST_STYLE_SELECT_NEIGHBOUR }) {
        SCOPED_TRACE(style);
        In([&] {
            FrameId list = List(style);
            Add(list, 1, 0);
            Add(list, 2, 0);
            CtlFrameListSelect(list, 2);
            Notes();
            Heard();
            CtlFrameListShowItem(list, 2, false);
            EXPECT_EQ(Notes(), style ? "8:2 9:1" : "8:2");
            EXPECT_EQ(Heard(), style ? "2:84 1:85" : "2:84");
            EXPECT_EQ(Selection(list), style ? "1" : "none:0");
            CtlFrameListClearSelection(list);
            CtlFrameListClearSelection(list);
            EXPECT_EQ(Notes(), style ? "8:1" : "");
            FrameSend(list, CTL_FRAME_LIST_MSG_REMOVE_ITEM, (void *)(intptr_t)1, nullptr);
            EXPECT_EQ(Notes(), "") << "nothing selected";
            FrameDestroy(m_parent);
        });
    }
}

TEST_F(CtlFrameListTest, SelectFirstSelectsTheItemAddedToAnEmptyList) {
    In([&] {
        FrameId list = List(CTL_FRAME_LIST_STYLE_SELECT_FIRST);
        Add(list, 6, 0);
        EXPECT_EQ(Selection(list), "6");
        Add(list, 7, 0);
        EXPECT_EQ(Selection(list), "6");
        EXPECT_EQ(Notes(), "9:6");
        FrameSend(list, CTL_FRAME_LIST_MSG_DESTROY_ITEMS, nullptr, nullptr);
        EXPECT_EQ(Notes(), "8:6") << "cleared before the items go";
        EXPECT_EQ(Selection(list), "none:0");
        Add(list, 8, 0);
        EXPECT_EQ(Selection(list), "8");
    });
}

TEST_F(CtlFrameListTest, TheGamepadCursorGoesToTheFirstItem) {
    In([&] {
        FrameId list = List(0);
        auto    ask  = [&] {
            FrameGamepadSnapQuery  query  = { 1, 1 };
            FrameGamepadSnapAnswer answer = { 0, FRAME_GAMEPAD_NO_SNAP, FRAME_GAMEPAD_NO_SNAP, 0, 0, 0 };
            FrameMsgDispatch(FrameLookup(list), FRAME_MSG_GAMEPAD_SNAP, &query, &answer);
            return answer.frame;
        };
        EXPECT_EQ(ask(), 0u);
        Add(list, 4, 0);
        FrameId first = Add(list, 2, 0);
        CtlFrameListReorderItem(list, 2, CTL_FRAME_LIST_REL_FIRST, 0);
        EXPECT_EQ(ask(), first);
    });
}

TEST_F(CtlFrameListTest, MisuseIsAnAssertion) {
    In([&] {
        FrameId list = List(0);
        Add(list, 1, 0);
        Add(list, 2, 0);
        CtlFrameListShowItem(list, 2, false);
        EXPECT_ASSERTION(CtlFrameListSelect(list, 2), "FrameIsShown(itemFrameId)");
        EXPECT_EQ(Selection(list), "none:0");
        EXPECT_EQ(Heard(), "");
        EXPECT_ASSERTION(CtlFrameListSelect(list, 9), "itemFrameId");
        const char * relation = "No valid case for switch variable 'msg.relation'";
        FrameId      item     = 0;
        EXPECT_ASSERTION(CtlFrameListGetRelatedItem(list, 4, 1, &item, nullptr), relation);
        EXPECT_ASSERTION(CtlFrameListFindItem(list, 4, 1, &item, nullptr), relation);
        EXPECT_ASSERTION(CtlFrameListReorderItem(list, 1, 4, 2), relation);
        EXPECT_ASSERTION(CtlFrameListGetRelatedItem(list, CTL_FRAME_LIST_REL_NEXT, 9, &item, nullptr),
                         "siblingFrameId");
        EXPECT_ASSERTION(CtlFrameListReorderItem(list, 1, CTL_FRAME_LIST_REL_PREV, 9), "siblingFrameId");
        EXPECT_ASSERTION(CtlFrameListReorderItem(list, 9, CTL_FRAME_LIST_REL_FIRST, 0), "itemFrameId");
        EXPECT_ASSERTION(FrameSend(list, CTL_FRAME_LIST_MSG_REMOVE_ITEM, (void *)(intptr_t)9, nullptr), "itemFrameId");
        EXPECT_ASSERTION(CtlFrameListShowItem(list, 9, true), "itemFrameId");
        EXPECT_ASSERTION(CtlFrameListIsItemShown(list, 9), "itemFrameId");
        EXPECT_ASSERTION(CtlFrameListSortItem(list, 9), "itemFrameId");
        FrameRectF rect;
        EXPECT_ASSERTION(CtlFrameListGetItemRect(list, 9, &rect), "itemFrameId");
        EXPECT_ASSERTION(CtlFrameListGetItemRect(list, 1, nullptr), "itemRect");
        EXPECT_ASSERTION(FrameSend(list, CTL_FRAME_LIST_MSG_IS_EMPTY, nullptr, nullptr), "isEmpty");
        EXPECT_ASSERTION(FrameSend(list, CTL_FRAME_LIST_MSG_GET_ITEM_FRAME, nullptr, nullptr), "itemFrameId");
        EXPECT_ASSERTION(FrameSend(list, CTL_FRAME_LIST_MSG_GET_SELECTION, nullptr, nullptr), "selection");
        EXPECT_ASSERTION(CtlFrameListGetSelection(list, nullptr), "selectedCode");
        EXPECT_EQ(Order(list), "1 2") << "nothing changed";
    });
}

} // namespace
