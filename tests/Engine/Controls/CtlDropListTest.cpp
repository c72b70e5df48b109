// CtlDropListTest: the drop list: its items and selection, sorting with texts still to come, opening and closing by
// pointer and keys, typing to search an open modal list, where the dropped list goes, and what the closed control
// draws.
#include "CtlTestFixture.h"

#include "Engine/Gr/GrGeo.h"
#include "Engine/Gr/GrMatInt.h"
#include "Engine/Gr/GrModelInt.h"
#include "Engine/Gr/GrProc.h"
#include "Engine/Gr/GrTex2d.h"

#include <stdint.h>
#include <string.h>
#include <wchar.h>

namespace {

const u32 DROP_NONE = (u32)-1;

// A skin above the drop list: the texts it is asked to show, and the metrics it answers.
std::vector<std::string> s_dropShown;
CtlDropListMetrics       s_dropMetrics;

i32 DropSkinProc (const FrameMsgHdr * hdr, void * data, void * result) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_CREATE:
            ((FrameClassCreate *)data)->baseProc = CtlDropListProc;
            return 0;
        case CTL_DROP_LIST_MSG_DRAW_TEXT: {
            const FrameTextRecord * record = (const FrameTextRecord *)data;
            s_dropShown.push_back(CtlTestNarrow(std::wstring(record->text, record->length).c_str()));
            break;
        }
        case CTL_DROP_LIST_MSG_GET_METRICS:
            *(CtlDropListMetrics *)result = s_dropMetrics;
            return 0;
    }
    return FrameCallNext(hdr, data, result);
}

u32 DropAlphabetical (const wchar_t * a, u32, const wchar_t * b, u32) {
    return wcscmp(a, b) > 0 ? 1 : 0;
}

u32 DropByData (const wchar_t *, u32 a, const wchar_t *, u32 b) {
    return a > b ? 1 : 0;
}

// The coded texts one after the other, each with its 0, and the 0 that ends them.
std::wstring DropCreateParam (std::initializer_list<u32> ids) {
    std::wstring out;
    for (u32 id : ids) {
        out += TextWordsOfRef(id);
        out += L'\0';
    }
    out += L'\0';
    return out;
}

// The solid quads of a layer: their corners and colours.
std::string DropLayerQuads (const TArray<HGrModel> & layer) {
    static const u32 colors[] = { 0xFF202020u, 0xFF404040u, 0xFF8080FFu, 0xFF000000u };
    struct Vertex {
        float x, y, z, u, v;
    };
    std::string out;
    for (HGrModel model : layer) {
        const CGrModel *      object = IGrModelFromHandle(model);
        const CGrGeosetData * geo    = object->m_submodel[0].geoset->data;
        const Vertex *        v      = (const Vertex *)geo->vertices.Data();
        const void * bits  = IGrTexture2dGetData(object->m_submodel[0].material->m_textureSet->m_texture[0])->m_bits[0];
        std::string  color = "?";
        for (u32 argb : colors) {
            HGrTexture reference = GrBuildSolidColorTexture(&argb);
            if (!memcmp(IGrTexture2dGetData(IGrTextureFromHandle(reference))->m_bits[0], bits, 8)) {
                char hex[16];
                snprintf(hex, sizeof(hex), "%08X", argb);
                color = hex;
            }
            HandleClose(reference);
        }
        char line[96];
        snprintf(line, sizeof(line), "{%g %g %g %g} %s", v[0].x + 0.0f, v[0].y + 0.0f, v[3].x + 0.0f, v[3].y + 0.0f,
                 color.c_str());
        out += (out.empty() ? "" : ", ") + std::string(line);
    }
    return out;
}

// A drop list 100 × 20 at (50, 300) of a parent at the root's corner; the parent's notes are kept.
class CtlDropListTest : public CtlTextFixture {
protected:
    void SetUp () override {
        CtlTextFixture::SetUp();
        s_dropShown.clear();
        s_dropMetrics = {};
    }

    FrameId Control (const std::wstring * texts, u32 style = 0, Vec2 origin = { 50, 300 }) {
        m_parent = Place("parent", 0, 0, 0, 600, 600);
        Answer(m_parent, FRAME_MSG_NOTIFY, [this] (const FrameMsgHdr * hdr, void * data, void * result) {
            const FrameNotifyRecord * record = (const FrameNotifyRecord *)data;
            if (record->notifyId >= FRAME_NOTIFY_EX) {
                std::string note = std::to_string(record->notifyId);
                if (record->notifyId == CTL_DROP_LIST_NOTIFY_SELECTED)
                    note += ":" + std::to_string((i32)(intptr_t)record->data);
                m_notes.push_back(note);
            }
            return FrameCallNext(hdr, data, result);
        });
        m_origin   = origin;
        FrameId id = FrameCreate(m_parent, style, 3, DropSkinProc, texts ? (void *)texts->c_str() : nullptr, nullptr);
        FrameSetRect(id, origin, { 100, 20 });
        Rebuild();
        m_notes.clear();
        s_dropShown.clear();
        return id;
    }
    static void Rebuild () {
        FrameLayoutProcess();
        FrameContentUpdate(0.016f);
    }
    std::string Notes () {
        std::string out;
        for (const std::string & note : m_notes)
            out += (out.empty() ? "" : " ") + note;
        m_notes.clear();
        return out;
    }
    static std::string Shown () {
        std::string out;
        for (const std::string & text : s_dropShown)
            out += (out.empty() ? "" : ", ") + text;
        s_dropShown.clear();
        return out;
    }
    // Every item's decoded text, "" for one still to come.
    static std::string Texts (FrameId id) {
        std::string out;
        for (u32 index = 0; index < CtlDropListGetCount(id); ++index) {
            wchar_t              buffer[32];
            CtlDropListTextQuery query = { index, 32, buffer };
            FrameSend(id, CTL_DROP_LIST_MSG_GET_TEXT, &query, nullptr);
            out += (index ? "," : "") + CtlTestNarrow(buffer);
        }
        return out;
    }
    void Type (u32 key) {
        KeyDown(key);
        KeyUp(key);
    }
    static void SelectIndex (FrameId id, u32 index) {
        FrameSend(id, CTL_DROP_LIST_MSG_SELECT, (void *)(uintptr_t)index, nullptr);
    }
    // The dropped list's rect in the drop list's client area.
    static FrameRectInfo ListRect (FrameId id) {
        FrameRectInfo info = {};
        FrameGetRectInfo(&info, FrameGetChild(id, CTL_LIST));
        return info;
    }
    // In root units: a point of the drop list, and the middle of a row of its open list.
    Vec2 OnControl () const { return { m_origin.x + 20, m_origin.y + 10 }; }
    Vec2 OnRow (FrameId id, u32 row) {
        Vec2 at;
        In([&] {
            FrameRectInfo info = ListRect(id);
            float         line = FrameGetFontHeight(FrameGetChild(id, CTL_LIST));
            at                 = { m_origin.x + info.x + 10, m_origin.y + info.y + info.height - line * (row + 0.5f) };
        });
        return at;
    }

    FrameId                  m_parent = 0;
    Vec2                     m_origin = { 0, 0 };
    std::vector<std::string> m_notes;
};

TEST_F(CtlDropListTest, ItemsFromTheCreateParamSelectTheFirstAndNoneSelectNothing) {
    In([&] {
        std::wstring texts = DropCreateParam({ 1, 2, 3 });
        FrameId      id    = Control(&texts);
        EXPECT_EQ(CtlDropListGetCount(id), 3u);
        EXPECT_EQ(CtlDropListGetSelection(id), 0u);
        EXPECT_EQ(Texts(id), "one,two,three");
        FrameClearContent(id);
        Rebuild();
        EXPECT_EQ(Shown(), "one");
        FrameDestroy(m_parent);

        id = Control(nullptr);
        EXPECT_EQ(CtlDropListGetCount(id), 0u);
        EXPECT_EQ(CtlDropListGetSelection(id), DROP_NONE);
        FrameClearContent(id);
        Rebuild();
        EXPECT_EQ(Shown(), "");
        // An item added later is not selected by itself.
        CtlDropListAddItem(id, TextWordsOfRef(2).c_str(), 7);
        EXPECT_EQ(CtlDropListGetSelection(id), DROP_NONE);
        EXPECT_EQ(CtlDropListGetItemData(id, 0), 7u);
        CtlDropListSetItemData(id, DROP_NONE, 9);
        EXPECT_EQ(CtlDropListGetItemData(id, 0), 9u);
    });
}

TEST_F(CtlDropListTest, SelectingTheLastMeansTheLastItemOrNoneWithoutItems) {
    In([&] {
        std::wstring texts = DropCreateParam({ 0, 1, 2, 3 });
        FrameId      id    = Control(&texts);
        SelectIndex(id, DROP_NONE);
        EXPECT_EQ(CtlDropListGetSelection(id), 3u);
        SelectIndex(id, 1);
        EXPECT_EQ(CtlDropListGetSelection(id), 1u);
        Rebuild();
        EXPECT_EQ(Shown(), "one");
        EXPECT_EQ(Notes(), "") << "selecting by message tells no one";
        EXPECT_ASSERTION(SelectIndex(id, 4), "selection == (unsigned)-1 || selection < prop->items.Count()");

        FrameSend(id, CTL_DROP_LIST_MSG_CLEAR, nullptr, nullptr);
        EXPECT_EQ(CtlDropListGetCount(id), 0u);
        EXPECT_EQ(CtlDropListGetSelection(id), DROP_NONE);
        SelectIndex(id, DROP_NONE);
        EXPECT_EQ(CtlDropListGetSelection(id), DROP_NONE);
        CtlDropListSetItemData(id, DROP_NONE, 5); // the last of none: nothing to set
        EXPECT_ASSERTION(CtlDropListGetItemData(id, 0), "msg->index < prop->items.Count()");
        EXPECT_ASSERTION(CtlDropListSetItemData(id, 0, 5),
                         "msg.index == (unsigned)-1 || msg.index < prop->items.Count()");
    });
}

TEST_F(CtlDropListTest, AnItemStillToComeShowsNothingAndKeepsItsPlaceWhileTheSelectionFollowsItsItem) {
    In([&] {
        std::wstring texts = DropCreateParam({ 2, 5, 1, 0 });
        FrameId      id    = Control(&texts);
        EXPECT_EQ(Texts(id), "two,,one,zero");
        EXPECT_EQ(CtlDropListGetSelection(id), 0u);

        FrameSend(id, CTL_DROP_LIST_MSG_SET_SORT, (void *)DropAlphabetical, nullptr);
        EXPECT_EQ(Texts(id), "one,,two,zero");
        EXPECT_EQ(CtlDropListGetSelection(id), 2u) << "the selected \"two\" moved to 2";

        SelectIndex(id, 1);
        Rebuild();
        EXPECT_EQ(Shown(), "") << "an item still to come shows nothing";
    });
    Arrive();
    In([&] {
        FrameId id = FrameGetChild(m_parent, 3);
        EXPECT_EQ(Texts(id), "f_ive,one,two,zero");
        EXPECT_EQ(CtlDropListGetSelection(id), 0u) << "the selection went with \"f_ive\"";
        Rebuild();
        EXPECT_EQ(Shown(), "f_ive");
    });
}

TEST_F(CtlDropListTest, SortingOrdersEveryDecodedItemWithItsDataAndSelection) {
    // Data words in reverse order of the texts, so that a sort moving texts without their items shows.
    In([&] {
        FrameId id = Control(nullptr);
        for (u32 i = 0; i < 40; ++i)
            CtlDropListAddItem(id, TextWordsOfRef(i % 4).c_str(), 1000 + i);
        SelectIndex(id, 37); // "one", data 1037
        FrameSend(id, CTL_DROP_LIST_MSG_SET_SORT, (void *)DropAlphabetical, nullptr);
        std::string texts = Texts(id);
        EXPECT_EQ(texts.substr(0, 8), "one,one,");
        EXPECT_EQ(texts.substr(texts.size() - 9), "zero,zero");
        u32 previous = 0;
        for (u32 index = 0; index < 40; ++index) {
            wchar_t              buffer[8];
            CtlDropListTextQuery query = { index, 8, buffer };
            FrameSend(id, CTL_DROP_LIST_MSG_GET_TEXT, &query, nullptr);
            const wchar_t * names[] = { L"zero", L"one", L"two", L"three" };
            EXPECT_STREQ(buffer, names[(CtlDropListGetItemData(id, index) - 1000) % 4]) << index;
            u32 rank = buffer[0] == L'o' ? 0 : buffer[1] == L'h' ? 1 : buffer[0] == L't' ? 2 : 3;
            EXPECT_GE(rank, previous) << index;
            previous = rank;
        }
        EXPECT_EQ(CtlDropListGetItemData(id, CtlDropListGetSelection(id)), 1037u);
        // The text query copies what fits, always terminated.
        wchar_t              small[3];
        CtlDropListTextQuery query = { 39, 3, small };
        FrameSend(id, CTL_DROP_LIST_MSG_GET_TEXT, &query, nullptr);
        EXPECT_STREQ(small, L"ze");
        FrameDestroy(m_parent);

        // Many distinct keys in a scrambled order come out in order, the selection still on its item.
        id = Control(nullptr);
        for (u32 i = 0; i < 600; ++i)
            CtlDropListAddItem(id, TextWordsOfRef(i % 4).c_str(), (i * 337) % 600);
        SelectIndex(id, 5); // data 1685 % 600 = 485
        FrameSend(id, CTL_DROP_LIST_MSG_SET_SORT, (void *)DropByData, nullptr);
        u32 misplaced = 0;
        for (u32 index = 0; index < 600; ++index)
            misplaced += CtlDropListGetItemData(id, index) != index;
        EXPECT_EQ(misplaced, 0u);
        EXPECT_EQ(CtlDropListGetSelection(id), 485u);
    });
}

TEST_F(CtlDropListTest, AReleaseOutsideTheOpenListKeepsItOpenAndTheNextPressClosesIt) {
    FrameId id = 0;
    In([&] {
        std::wstring texts = DropCreateParam({ 0, 1, 2 });
        id                 = Control(&texts);
    });
    Press(OnControl().x, OnControl().y);
    In([&] {
        EXPECT_TRUE(CtlDropListIsOpen(id));
        EXPECT_EQ(Notes(), "9");
    });
    Release(OnControl().x, OnControl().y);
    In([&] {
        EXPECT_TRUE(CtlDropListIsOpen(id));
        EXPECT_EQ(Notes(), "");
    });
    Press(OnControl().x, OnControl().y);
    In([&] {
        EXPECT_FALSE(CtlDropListIsOpen(id));
        EXPECT_EQ(Notes(), "8");
        EXPECT_EQ(CtlDropListGetSelection(id), 0u);
    });
}

TEST_F(CtlDropListTest, DraggingOntoARowMarksItAndReleasingThereChoosesIt) {
    FrameId id = 0;
    In([&] {
        std::wstring texts = DropCreateParam({ 0, 1, 2 });
        id                 = Control(&texts);
    });
    Press(OnControl().x, OnControl().y);
    In([&] { Rebuild(); });
    Vec2 row2 = OnRow(id, 2);
    Move(row2.x, row2.y);
    In([&] {
        u32 marked = DROP_NONE;
        FrameSend(FrameGetChild(id, CTL_LIST), CTL_LIST_MSG_GET_SELECTION, &marked, nullptr);
        EXPECT_EQ(marked, 2u);
        EXPECT_EQ(CtlDropListGetSelection(id), 0u) << "a marked row is not chosen yet";
        Notes();
    });
    Release(row2.x, row2.y);
    In([&] {
        EXPECT_EQ(CtlDropListGetSelection(id), 2u);
        EXPECT_FALSE(CtlDropListIsOpen(id));
        EXPECT_EQ(Notes(), "7:2 8");
    });
}

TEST_F(CtlDropListTest, HoveringMarksTheRowUnderThePointerAndAClickOnARowChoosesIt) {
    FrameId id = 0;
    In([&] {
        std::wstring texts = DropCreateParam({ 0, 1, 2 });
        id                 = Control(&texts);
    });
    Press(OnControl().x, OnControl().y);
    Release(OnControl().x, OnControl().y);
    In([&] {
        Rebuild();
        Notes();
    });
    Vec2 row1 = OnRow(id, 1);
    Move(row1.x, row1.y);
    In([&] {
        u32 marked = DROP_NONE;
        FrameSend(FrameGetChild(id, CTL_LIST), CTL_LIST_MSG_GET_SELECTION, &marked, nullptr);
        EXPECT_EQ(marked, 1u);
        EXPECT_EQ(CtlDropListGetSelection(id), 0u);
    });
    Press(row1.x, row1.y);
    Release(row1.x, row1.y);
    In([&] {
        EXPECT_EQ(CtlDropListGetSelection(id), 1u);
        EXPECT_FALSE(CtlDropListIsOpen(id));
        EXPECT_EQ(Notes(), "7:1 8");
    });
}

TEST_F(CtlDropListTest, TheDroppedRowsCarryTheItemsTextsAndStates) {
    struct Case {
        u32 style;
        u32 textState; // the rows of selectable items
    };
    const Case cases[] = { { 0, 0 }, { CTL_DROP_LIST_STYLE_ROW_TEXT_FLAG, CTL_LIST_STATE_ONE_LINE } };
    for (const Case & c : cases) {
        SCOPED_TRACE(c.style);
        In([&] {
            FrameId id = Control(nullptr, c.style);
            CtlDropListAddItem(id, TextWordsOfRef(1).c_str(), 0);
            CtlDropListAddItemText(id, TextWordsOfRef(2).c_str(), 0);
            CtlDropListOpen(id);
            Rebuild();
            FrameId list  = FrameGetChild(id, CTL_LIST);
            u32     count = 0;
            FrameSend(list, CTL_LIST_MSG_GET_ROW_COUNT, &count, nullptr);
            EXPECT_EQ(count, 2u);
            const u32    states[] = { c.textState, c.textState | CTL_LIST_STATE_UNSELECTABLE };
            const char * names[]  = { "one", "two" };
            for (u32 row = 0; row < 2; ++row) {
                wchar_t     text[16];
                CtlListItem item = {};
                item.fieldMask   = CtlListItem::FIELD_STATE | CtlListItem::FIELD_TEXT;
                item.index       = row;
                item.textChars   = 16;
                item.text        = text;
                FrameSend(list, CTL_LIST_MSG_GET_ITEM, &item, nullptr);
                EXPECT_EQ(item.state, states[row]) << row;
                EXPECT_EQ(CtlTestNarrow(text), names[row]);
            }
            FrameDestroy(m_parent);
        });
    }
}

TEST_F(CtlDropListTest, KeysOpenCloseAndStepThroughTheItems) {
    struct Case {
        bool         open;
        u32          before;
        u32          key;
        u32          after;
        bool         openAfter;
        const char * notes;
    };
    const Case cases[] = {
        { false, 0, KEY_DOWN, 0, true, "9" },
        { false, 1, KEY_RIGHT, 1, true, "9" },
        { false, 1, KEY_UP, 1, false, "" },
        { false, 1, KEY_ESCAPE, 1, false, "" },
        { true, 1, KEY_ESCAPE, 1, false, "8" },
        { true, 1, KEY_ENTER, 1, false, "8" },
        { true, 1, KEY_PAD_ENTER, 1, false, "8" },
        { true, 1, KEY_DOWN, 2, true, "7:2" },
        { true, 2, KEY_DOWN, 2, true, "" },             // the last stays
        { true, DROP_NONE, KEY_RIGHT, 0, true, "7:0" }, // none: the first
        { true, 1, KEY_UP, 0, true, "7:0" },
        { true, 0, KEY_LEFT, 0, true, "" },          // the first stays
        { true, DROP_NONE, KEY_UP, 2, true, "7:2" }, // none: the last
        { true, 1, KEY_A, 1, true, "" },             // typing searches only a modal list
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << c.key << " from " << (i32)c.before << (c.open ? " open" : ""));
        FrameId id = 0;
        In([&] {
            // Only items added after creation leave the selection at none.
            std::wstring texts = DropCreateParam({ 0, 1, 2 });
            id                 = Control(c.before == DROP_NONE ? nullptr : &texts);
            if (c.before == DROP_NONE) {
                for (u32 ref = 0; ref < 3; ++ref)
                    CtlDropListAddItem(id, TextWordsOfRef(ref).c_str(), 0);
            }
            else
                SelectIndex(id, c.before);
            if (c.open)
                CtlDropListOpen(id);
            FrameSetFocus(id);
            Rebuild();
            Notes();
        });
        KeyDown(c.key);
        KeyUp(c.key);
        In([&] {
            EXPECT_EQ(CtlDropListGetSelection(id), c.after);
            EXPECT_EQ(CtlDropListIsOpen(id), c.openAfter);
            EXPECT_EQ(Notes(), c.notes);
            if (c.openAfter) {
                u32 marked = DROP_NONE;
                FrameSend(FrameGetChild(id, CTL_LIST), CTL_LIST_MSG_GET_SELECTION, &marked, nullptr);
                EXPECT_EQ(marked, c.after) << "the open list shows the selection";
            }
            FrameDestroy(m_parent);
        });
    }
    // Without items the arrows have nothing to move to.
    In([&] {
        FrameId id = Control(nullptr);
        CtlDropListOpen(id);
        FrameSetFocus(id);
        Notes();
    });
    KeyDown(KEY_UP);
    KeyDown(KEY_DOWN);
    In([&] {
        EXPECT_EQ(CtlDropListGetSelection(FrameGetChild(m_parent, 3)), DROP_NONE);
        EXPECT_EQ(Notes(), "");
    });
}

TEST_F(CtlDropListTest, AParentThatDestroysTheDropListOnANewSelectionLeavesNothingBehind) {
    FrameId id = 0;
    In([&] {
        std::wstring texts = DropCreateParam({ 0, 1, 2 });
        id                 = Control(&texts);
        Answer(m_parent, FRAME_MSG_NOTIFY, [] (const FrameMsgHdr * hdr, void * data, void * result) {
            const FrameNotifyRecord * record = (const FrameNotifyRecord *)data;
            if (record->notifyId == CTL_DROP_LIST_NOTIFY_SELECTED)
                FrameDestroy(record->childId);
            return FrameCallNext(hdr, data, result);
        });
        CtlDropListOpen(id);
        FrameSetFocus(id);
    });
    KeyDown(KEY_DOWN);
    In([&] {
        EXPECT_FALSE(FrameIsValid(id));
        EXPECT_EQ(FrameGetChild(m_parent, 3), 0u);
    });
}

TEST_F(CtlDropListTest, TypingInAnOpenModalListSelectsTheFirstItemStartingWithItInAnyCase) {
    // Strings 4 to 7 arrive as "Axe", "bay", "ABLE" and "abc".
    FrameId id = 0;
    strings->Put(strings->Second(), TextFileOf({ TextRecordPlain(L"Axe"), TextRecordPlain(L"bay"),
                                                 TextRecordPlain(L"ABLE"), TextRecordPlain(L"abc") }));
    In([&] {
        std::wstring texts = DropCreateParam({ 0, 1, 4, 5, 6, 7 });
        id                 = Control(&texts, CTL_DROP_LIST_STYLE_MODAL);
    });
    In([&] { TextCacheAge(32); });
    In([&] {
        ASSERT_EQ(Texts(id), "zero,one,Axe,bay,ABLE,abc");
        CtlDropListOpen(id);
        EXPECT_EQ(FrameGetFocus(), id);
        EXPECT_EQ(Notes(), "") << "opening by message tells no one";
    });
    Type(KEY_A);
    In([&] { EXPECT_EQ(Notes(), "7:2"); });
    Type(KEY_A + 1);
    In([&] {
        EXPECT_EQ(CtlDropListGetSelection(id), 4u) << "\"ab\" is \"ABLE\"";
        EXPECT_EQ(Notes(), "7:4");
        FrameUpdateTimers(0.5f);
    });
    // Half a second on the buffer holds "ab": "abo" finds nothing and the selection stays.
    Type(KEY_A + ('o' - 'a'));
    In([&] {
        EXPECT_EQ(CtlDropListGetSelection(id), 4u);
        FrameUpdateTimers(1.0f);
    });
    // A second after the last key the buffer is empty: "o" starts afresh.
    Type(KEY_A + ('o' - 'a'));
    In([&] {
        EXPECT_EQ(CtlDropListGetSelection(id), 1u);
        EXPECT_EQ(Notes(), "7:1");
        EXPECT_TRUE(CtlDropListIsOpen(id));
        FrameSend(id, CTL_DROP_LIST_MSG_CLOSE, nullptr, nullptr);
        EXPECT_FALSE(CtlDropListIsOpen(id));
        EXPECT_EQ(Notes(), "8");
    });
}

TEST_F(CtlDropListTest, TheListOpensBelowUnlessItWouldReachBelowTheRoot) {
    struct Case {
        float y;
        bool  above;
    };
    const Case cases[] = { { 300, false }, { 5, true } };
    for (const Case & c : cases) {
        SCOPED_TRACE(c.y);
        In([&] {
            std::wstring texts = DropCreateParam({ 0, 1, 2 });
            FrameId      id    = Control(&texts, 0, { 50, c.y });
            CtlDropListOpen(id);
            Rebuild();
            FrameRectInfo list = ListRect(id);
            EXPECT_GT(list.height, 0.0f);
            EXPECT_EQ(list.width, 100.0f) << "the drop list's whole width";
            if (c.above)
                EXPECT_EQ(list.y, 20.0f) << "on the drop list's top edge";
            else
                EXPECT_EQ(list.y + list.height, 0.0f) << "under the drop list's bottom edge";
            FrameDestroy(m_parent);
        });
    }
    // A lower maximum height shortens an open list at once.
    In([&] {
        std::wstring texts = DropCreateParam({ 0, 1, 2 });
        FrameId      id    = Control(&texts, 0, { 50, 300 });
        CtlDropListOpen(id);
        Rebuild();
        float full = ListRect(id).height;
        CtlDropListSetMaxHeight(id, full / 2);
        Rebuild();
        EXPECT_GT(ListRect(id).height, 0.0f);
        EXPECT_LE(ListRect(id).height, full / 2);
        FrameDestroy(m_parent);
    });
    // A skin moves and widens the list on either side.
    In([&] {
        s_dropMetrics      = { nullptr, 4, 10, -2, 3 };
        std::wstring texts = DropCreateParam({ 0, 1, 2 });
        FrameId      id    = Control(&texts, 0, { 50, 300 });
        CtlDropListOpen(id);
        Rebuild();
        FrameRectInfo list = ListRect(id);
        EXPECT_EQ(list.x, 4.0f);
        EXPECT_EQ(list.width, 106.0f);
        EXPECT_EQ(list.y + list.height, -2.0f);
    });
}

TEST_F(CtlDropListTest, TheControlDrawsItsButtonSquareBrighterWhileOpen) {
    In([&] {
        std::wstring texts = DropCreateParam({ 0 });
        FrameId      id    = Control(&texts);
        EXPECT_EQ(DropLayerQuads(FrameLookup(id)->content.m_layers[0]), "{80 0 100 20} FF404040, {0 0 80 20} FF202020");
        CtlDropListOpen(id);
        Rebuild();
        EXPECT_EQ(DropLayerQuads(FrameLookup(id)->content.m_layers[0]), "{80 0 100 20} FF8080FF, {0 0 80 20} FF202020");
        FrameId list = FrameGetChild(id, CTL_LIST);
        EXPECT_NE(DropLayerQuads(FrameLookup(list)->content.m_layers[0]).find("FF000000"), std::string::npos)
            << "the plain dropped list is black";
    });
}

TEST_F(CtlDropListTest, TheControlMeasuresItsWidestTextOneLineHigh) {
    In([&] {
        FrameId id = Control(nullptr);
        Vec2    empty;
        FrameMeasure(id, { 0, 0 }, &empty);
        std::wstring texts = DropCreateParam({ 1, 3, 2 });
        id                 = Control(&texts);
        Vec2 size;
        FrameMeasure(id, { 0, 0 }, &size);
        Vec2 widest = FrameMeasureText(id, L"three", (u32)-1, FrameRectF { 0, 0, 1000, 100 }, 0,
                                       FRAME_TEXT_STYLE_DEFAULT, 0, nullptr);
        EXPECT_EQ(size.y, 10.0f);
        EXPECT_FLOAT_EQ(size.x - empty.x, widest.x - 10.0f) << "an empty list is one line wide";
    });
}

TEST_F(CtlDropListTest, LosingTheFocusOrHidingClosesTheList) {
    In([&] {
        std::wstring texts = DropCreateParam({ 0, 1 });
        FrameId      id    = Control(&texts, CTL_DROP_LIST_STYLE_MODAL);
        FrameId      other = Place("other", m_parent, 300, 300, 50, 50);
        CtlDropListOpen(id);
        EXPECT_EQ(FrameGetFocus(), id);
        FrameSetFocus(other);
        EXPECT_FALSE(CtlDropListIsOpen(id));
        CtlDropListOpen(id);
        FrameShow(id, false);
        EXPECT_FALSE(CtlDropListIsOpen(id));
        EXPECT_EQ(Notes(), "8 8");
    });
}

TEST_F(CtlDropListTest, ALanguageChangeDecodesEveryItemAgain) {
    In([&] {
        std::wstring texts = DropCreateParam({ 0, 1 });
        FrameId      id    = Control(&texts);
        FrameSetFontSet(0, 1);
        EXPECT_EQ(Texts(id), "zero,one");
        EXPECT_EQ(CtlDropListGetCount(id), 2u);
    });
}

} // namespace
