// CtlListFixture: a multi-column list in a parent that writes down what it hears, under a skin that records the
// texts and the selection bar the list draws; rows of coded texts of the test strings, ten units high.
#pragma once

#include "CtlTestFixture.h"

#include "Engine/Frame/FrameInt.h"

#include <stdint.h>
#include <string>
#include <vector>

namespace CtlListTestSupport {

inline std::vector<std::string> & Drawn () {
    static std::vector<std::string> s_drawn;
    return s_drawn;
}
// What the skin answers for the list's metrics; none while the row spacing is negative.
inline CtlListMetrics & SkinMetrics () {
    static CtlListMetrics s_metrics;
    return s_metrics;
}
// Owner-drawn cells measure this high.
inline float & OwnerHeight () {
    static float s_height = 10;
    return s_height;
}

inline i32 ListSkinProc (const FrameMsgHdr * hdr, void * data, void * result) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_CREATE:
            ((FrameClassCreate *)data)->baseProc = CtlListProc;
            return 0;
        case CTL_LIST_MSG_GET_METRICS:
            if (SkinMetrics().rowSpacing >= 0) {
                *(CtlListMetrics *)result = SkinMetrics();
                return 0;
            }
            break;
        case FRAME_MSG_DRAW_ELEMENT: {
            const FrameDrawElement * add = (const FrameDrawElement *)data;
            if (!add->element)
                break;
            char text[96];
            snprintf(text, sizeof(text), "part %u/%u {%g %g %g %g}", add->element, add->layer, add->x0, add->y0,
                     add->x1, add->y1);
            Drawn().push_back(text);
            break;
        }
        case CTL_LIST_MSG_DRAW_TEXT:
        case CTL_LIST_MSG_DRAW_TEXT_DISABLED:
        case CTL_LIST_MSG_DRAW_TEXT_SELECTED: {
            const FrameTextRecord * record = (const FrameTextRecord *)data;
            Drawn().push_back(std::to_string(hdr->msgId) + " " +
                              CtlTestNarrow(std::wstring(record->text, record->length).c_str()));
            break;
        }
    }
    return FrameCallNext(hdr, data, result);
}

} // namespace CtlListTestSupport

// Lists stand at (10, 100) in a parent at the root's corner.
class CtlListFixture : public CtlTextFixture {
protected:
    void SetUp () override {
        CtlTextFixture::SetUp();
        CtlListTestSupport::Drawn().clear();
        CtlListTestSupport::OwnerHeight()            = 10;
        CtlListTestSupport::SkinMetrics()            = {};
        CtlListTestSupport::SkinMetrics().rowSpacing = -1;
    }

    FrameId List (u32 style, const CtlListCreate * create = nullptr, Vec2 dims = { 200, 50 }) {
        m_parent = Place("parent", 0, 0, 0, 600, 400);
        Answer(m_parent, FRAME_MSG_NOTIFY, [this] (const FrameMsgHdr * hdr, void * data, void * result) {
            Note((const FrameNotifyRecord *)data);
            return FrameCallNext(hdr, data, result);
        });
        m_list = FrameCreate(m_parent, style, 2, CtlListTestSupport::ListSkinProc, (void *)create, nullptr);
        FrameSetRect(m_list, m_origin, dims);
        Rebuild();
        m_notes.clear();
        return m_list;
    }

    void Note (const FrameNotifyRecord * record) {
        const u32   id = record->notifyId;
        std::string note;
        switch (id) {
            case CTL_LIST_NOTIFY_ROW_FREED:
            case CTL_LIST_NOTIFY_SELECTED:
                note = std::to_string((i32)(intptr_t)record->data);
                break;
            case CTL_LIST_NOTIFY_DOUBLE_CLICK:
            case CTL_LIST_NOTIFY_CLICK:
            case CTL_LIST_NOTIFY_RELEASED:
            case CTL_LIST_NOTIFY_MIDDLE_RELEASED:
            case CTL_LIST_NOTIFY_DRAG_END:
            case CTL_LIST_NOTIFY_DRAG_MOVE:
            case CTL_LIST_NOTIFY_DROP:
            case CTL_LIST_NOTIFY_DRAG_OVER:
                note = std::to_string(*(const u32 *)record->data);
                break;
            case CTL_LIST_NOTIFY_CELL_ENTER:
            case CTL_LIST_NOTIFY_CELL_LEAVE: {
                const CtlListCellNote * cell = (const CtlListCellNote *)record->data;
                note                         = std::to_string(cell->row) + "/" + std::to_string(cell->column);
                break;
            }
            case CTL_LIST_NOTIFY_MEASURE_CELL: {
                const CtlListMeasureNote * measure = (const CtlListMeasureNote *)record->data;
                char                       text[64];
                snprintf(text, sizeof(text), "%u/%g", measure->row, measure->availWidth);
                note           = text;
                *measure->size = Vec2 { 20, CtlListTestSupport::OwnerHeight() };
                break;
            }
            case CTL_LIST_NOTIFY_DRAW_CELL:
                note = std::to_string(((const CtlListDrawNote *)record->data)->row);
                break;
            default:
                if (id < FRAME_NOTIFY_EX || record->childId != m_list)
                    return;
                break;
        }
        m_notes.push_back(std::to_string(id) + ":" + note);
    }

    std::string Notes () {
        std::string out;
        for (const std::string & note : m_notes)
            out += (out.empty() ? "" : " ") + note;
        m_notes.clear();
        return out;
    }
    // Only the notifications with this id.
    std::string Notes (u32 id) {
        std::string out, prefix = std::to_string(id) + ":";
        for (const std::string & note : m_notes)
            if (note.compare(0, prefix.size(), prefix) == 0)
                out += (out.empty() ? "" : " ") + note;
        m_notes.clear();
        return out;
    }
    static std::string TakeDrawn () {
        std::string out;
        for (const std::string & line : CtlListTestSupport::Drawn())
            out += (out.empty() ? "" : ", ") + line;
        CtlListTestSupport::Drawn().clear();
        return out;
    }

    static void Rebuild () {
        FrameLayoutProcess();
        FrameContentUpdate(0.016f);
    }

    // A row of one cell per text: the coded string of each test string id; state and value go to every cell.
    static void Row (FrameId list, std::vector<u32> strings, u32 state = 0, u32 index = CTL_LIST_NONE_INDEX) {
        std::vector<std::wstring> coded;
        for (u32 id : strings)
            coded.push_back(TextWordsOfRef(id));
        std::vector<CtlListItem> items(strings.size());
        for (size_t i = 0; i < items.size(); ++i) {
            items[i]           = {};
            items[i].fieldMask = CtlListItem::FIELD_TEXT | CtlListItem::FIELD_STATE | CtlListItem::FIELD_VALUE;
            items[i].text      = (wchar_t *)coded[i].c_str();
            items[i].state     = state;
            items[i].value     = strings[i];
        }
        if (index != CTL_LIST_NONE_INDEX) {
            items[0].fieldMask |= CtlListItem::FIELD_INDEX;
            items[0].index = index;
        }
        FrameSend(list, CTL_LIST_MSG_INSERT_ROW, items.data(), nullptr);
    }
    // Rows of one cell: string id i % 4 for row i.
    static void Rows (FrameId list, u32 count) {
        for (u32 i = 0; i < count; ++i)
            Row(list, { i % 4 });
    }

    static u32 Out (FrameId list, u32 msgId) {
        u32 value = 12345;
        FrameSend(list, msgId, &value, nullptr);
        return value;
    }
    static u32  Selection (FrameId list) { return Out(list, CTL_LIST_MSG_GET_SELECTION); }
    static u32  Count (FrameId list) { return Out(list, CTL_LIST_MSG_GET_ROW_COUNT); }
    static u32  Top (FrameId list) { return Out(list, CTL_LIST_MSG_GET_TOP_ROW); }
    static void Select (FrameId list, u32 row) {
        FrameSend(list, CTL_LIST_MSG_SELECT, (void *)(uintptr_t)row, nullptr);
    }
    static FrameId     Bar (FrameId list) { return FrameGetChild(list, CTL_LIST_CHILD_SCROLL); }
    static std::string Text (FrameId list, u32 row, u32 column = 0) {
        wchar_t     buffer[32] = L"?";
        CtlListItem item       = {};
        item.fieldMask         = CtlListItem::FIELD_TEXT;
        item.index             = row;
        item.column            = column;
        item.textChars         = 32;
        item.text              = buffer;
        FrameSend(list, CTL_LIST_MSG_GET_ITEM, &item, nullptr);
        return item.index == (u32)-1 ? "none" : CtlTestNarrow(buffer);
    }
    // The row and column under a point of the list's client area.
    static std::string Hit (FrameId list, float x, float y) {
        CtlListHitTest test = { x, y, 0, 0 };
        FrameSend(list, CTL_LIST_MSG_HIT_TEST, &test, nullptr);
        return std::to_string((i32)test.row) + "/" + std::to_string((i32)test.column);
    }

    static constexpr u32 CTL_LIST_NONE_INDEX = (u32)-1;

    Vec2                     m_origin = { 10, 100 };
    FrameId                  m_parent = 0;
    FrameId                  m_list   = 0;
    std::vector<std::string> m_notes;
};
