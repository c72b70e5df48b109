// CtlList: the multi-column list: rows of cells with coded texts, images, data bytes and a value, an optional
// header row, one selected row, scrolling by whole rows through a vertical scroll bar, and the keys and pointer
// that select, hover and scroll. Measuring, layout and drawing are CtlListDraw.cpp.
#include "Engine/Controls/CtlListInt.h"
#include "Engine/Controls/CtlInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"

#include <float.h>
#include <new>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#define CTL_LIST_WHEEL_NOTCH    120.0f
#define CTL_LIST_ANCHOR_RIGHT   (FRAME_ANCHOR_FILL | FRAME_ANCHOR_RIGHT)
#define CTL_LIST_ANCHOR_LEFT    (FRAME_ANCHOR_FILL | FRAME_ANCHOR_LEFT)
// A cell's images and data share its allocation; more than this is no cell's.
#define CTL_LIST_CELL_EXTRA_MAX (1u << 28)

#define LIST_KEY_DOWN  28u
#define LIST_KEY_LEFT  29u
#define LIST_KEY_RIGHT 30u
#define LIST_KEY_UP    31u

// Every text the lists decode takes a slot of its own, so that a late result finds its cell or none.
static u32 s_decodeSlot;

static CtlListInstance * Instance (const FrameMsgHdr * hdr) {
    ASSERT(hdr->param);
    ASSERT_TEXT(*hdr->param, "ptr");
    return (CtlListInstance *)*hdr->param;
}

static u32 NewSlot () {
    if (++s_decodeSlot == 0)
        ++s_decodeSlot;
    return s_decodeSlot;
}

bool CtlListHasHeader (const CtlListInstance * inst) {
    return FrameTestStyles(inst->frameId, CTL_LIST_STYLE_HEADER) != 0;
}

static bool OriginBottom (const CtlListInstance * inst) {
    return FrameTestStyles(inst->frameId, CTL_LIST_STYLE_ORIGIN_BOTTOM) != 0;
}

FrameId CtlListScrollBar (const CtlListInstance * inst) {
    return FrameGetChild(inst->frameId, CTL_LIST_CHILD_SCROLL);
}

void CtlListGetMetrics (const CtlListInstance * inst, CtlListMetrics * metrics) {
    memset(metrics, 0, sizeof(*metrics));
    FrameSend(inst->frameId, CTL_LIST_MSG_GET_METRICS, nullptr, metrics);
}

static bool IsItem (const CtlListInstance * inst, u32 index) {
    return index < inst->m_rowArray.Count();
}

static u32 HeaderRows (const CtlListInstance * inst) {
    return CtlListHasHeader(inst) ? 1u : 0u;
}

static CtlListCell * Cell (const CtlListInstance * inst, u32 row, u32 column) {
    const CtlListRow * cells = inst->m_rowArray[row];
    return column < cells->Count() ? (*cells)[column] : nullptr;
}

static bool IsSelectable (const CtlListInstance * inst, u32 row) {
    if (!IsItem(inst, row))
        return false;
    const CtlListCell * first = Cell(inst, row, 0);
    return first && !(first->state & CTL_LIST_STATE_UNSELECTABLE);
}

// A list of one column takes any column as its only one.
static u32 ColumnOf (const CtlListInstance * inst, u32 column) {
    return inst->m_widths.Count() < 2 ? 0 : column;
}

static const wchar_t * DecodedText (const CtlListCell * cell) {
    return cell->decoded >= 0 ? cell->text.Data() + cell->decoded : nullptr;
}

//============================================================================
// Cells
//============================================================================
void CtlListReleaseModels (CtlListCell * cell) {
    for (HGrModel model : cell->models)
        HandleClose(model);
    cell->models.Clear();
}

void CtlListDropMeasures (CtlListInstance * inst) {
    for (CtlListRow * row : inst->m_rowArray)
        for (CtlListCell * cell : *row)
            cell->flags &= ~CTL_LIST_CELL_MEASURED;
}

static void SetCodedText (CtlListCell * cell, const wchar_t * coded) {
    const unsigned length = StrLen(coded) + 1;
    cell->text.Clear();
    // Room for a decoded text as long as the coded one, which it seldom passes: the decoded text then goes in
    // behind without a second allocation.
    cell->text.Resize(length > UINT32_MAX / 2 ? length : 2 * length, 0);
    cell->text.Append(coded, length);
    cell->decoded = -1;
    cell->slot    = NewSlot();
}

// Null when the record asks for more images and data than a cell holds; the error is logged.
static CtlListCell * CellCreate (const CtlListItem & item) {
    const u32 imageCount = (item.fieldMask & CtlListItem::FIELD_IMAGES) ? item.imageCount : 0;
    const u32 dataBytes  = (item.fieldMask & CtlListItem::FIELD_DATA) ? item.dataBytes : 0;
    ASSERT_TEXT(!imageCount || item.images, "!imageCount || images");
    ASSERT_TEXT(!dataBytes || item.data, "!dataBytes || data");
    const u64 extra = (u64)imageCount * sizeof(u32) + dataBytes;
    if (extra > CTL_LIST_CELL_EXTRA_MAX) {
        LogPrint(LOG_ERROR, "CtlList: a cell of %u images and %u data bytes refused", imageCount, dataBytes);
        return nullptr;
    }
    void *        memory = MEM_ALLOCZ(sizeof(CtlListCell) + (size_t)extra);
    CtlListCell * cell   = new (memory) CtlListCell();
    cell->decoded        = -1;
    cell->fieldMask      = item.fieldMask;
    cell->imageCount     = imageCount;
    cell->images         = (u32 *)(cell + 1);
    cell->dataBytes      = dataBytes;
    cell->data           = (u8 *)(cell->images + imageCount);
    if (imageCount)
        memcpy(cell->images, item.images, imageCount * sizeof(u32));
    if (dataBytes)
        memcpy(cell->data, item.data, dataBytes);
    if (item.fieldMask & CtlListItem::FIELD_STATE)
        cell->state = item.state;
    if (item.fieldMask & CtlListItem::FIELD_VALUE)
        cell->value = item.value;
    if (item.fieldMask & CtlListItem::FIELD_STYLE) {
        cell->styleColor = item.styleColor;
        cell->styleText  = item.styleText;
    }
    if ((item.fieldMask & CtlListItem::FIELD_TEXT) && item.text)
        SetCodedText(cell, item.text);
    return cell;
}

static void CellDestroy (CtlListCell * cell) {
    CtlListReleaseModels(cell);
    cell->~CtlListCell();
    MemFree(cell);
}

static void RowDestroy (CtlListRow * row) {
    for (CtlListCell * cell : *row)
        CellDestroy(cell);
    row->~CtlListRow();
    MemFree(row);
}

static void DecodeRow (CtlListInstance * inst, CtlListRow * row) {
    FrameId   id         = inst->frameId;
    const u32 generation = inst->removals;
    // A result may arrive at once, and a class above the list may remove rows while it handles it.
    for (u32 c = 0; c < row->Count(); ++c) {
        CtlListCell * cell = (*row)[c];
        if (!cell->text.Count() || cell->decoded >= 0)
            continue;
        FrameDecodeText(id, cell->text.Data(), cell->slot);
        if (!FrameIsValid(id) || inst->removals != generation)
            return;
    }
}

//============================================================================
// Scrolling
//============================================================================
void CtlListUpdateBarPos (CtlListInstance * inst) {
    FrameId bar = CtlListScrollBar(inst);
    if (!bar)
        return;
    i64 pos = inst->topRow;
    if (OriginBottom(inst)) {
        pos = (i64)inst->m_rowArray.Count() - inst->topRow - inst->pageRows;
        pos = pos < 0 ? 0 : pos;
    }
    FrameSend(bar, CTL_SCROLL_MSG_SET_POS, (void *)(intptr_t)(i32)(pos > INT32_MAX ? INT32_MAX : pos), nullptr);
}

static void SetBarRange (CtlListInstance * inst, i64 max) {
    FrameId bar = CtlListScrollBar(inst);
    if (!bar)
        return;
    // A header row alone would leave max below min.
    CtlScrollRange range = { 0, (i32)(max < 0 ? 0 : max > INT32_MAX ? INT32_MAX : max) };
    FrameSend(bar, CTL_SCROLL_MSG_SET_RANGE, &range, nullptr);
}

void CtlListSetTopRow (CtlListInstance * inst, i64 top) {
    i64 last = (i64)inst->m_rowArray.Count() - inst->pageRows - HeaderRows(inst);
    if (top > last)
        top = last;
    if (top < 0)
        top = 0;
    if ((u32)top == inst->topRow)
        return;
    inst->topRow    = (u32)top;
    inst->shownRows = 0;
    FrameClearContent(inst->frameId);
    CtlListUpdateBarPos(inst);
}

// Rows in view, before a draw has counted them: the page.
static u32 ShownOrPage (const CtlListInstance * inst) {
    return inst->shownRows ? inst->shownRows : inst->pageRows;
}

//============================================================================
// Selection
//============================================================================
static void CtlListSelect (CtlListInstance * inst, u32 index, bool notify) {
    FrameId id = inst->frameId;
    if (FrameTestStyles(id, CTL_LIST_STYLE_NO_SELECTION))
        return;
    ASSERT_TEXT(index == CTL_LIST_NONE || IsItem(inst, index), "index == (unsigned)-1 || IsItem(index)");
    if (index != inst->m_selection) {
        FrameClearContent(id);
        if (index != CTL_LIST_NONE && !IsSelectable(inst, index))
            index = CTL_LIST_NONE;
        inst->m_selection = index;
        if (index != CTL_LIST_NONE) {
            const u32 scrolled = index - HeaderRows(inst);
            const u32 shown    = ShownOrPage(inst);
            if (scrolled < inst->topRow)
                CtlListSetTopRow(inst, scrolled);
            else if (scrolled >= inst->topRow + shown)
                CtlListSetTopRow(inst, (i64)scrolled - shown + 1);
        }
    }
    if (notify)
        FrameNotify(id, CTL_LIST_NOTIFY_SELECTED, (void *)(uintptr_t)inst->m_selection, nullptr);
}

//============================================================================
// Rows
//============================================================================
// The list's own layout runs again too: the page and the bar depend on the rows.
static void Relayout (FrameId id) {
    FrameUpdateLayout(id);
    FrameInvalidateLayout(id);
}

static void AfterRowsChanged (CtlListInstance * inst, i64 rangeMax) {
    FrameId id = inst->frameId;
    Relayout(id);
    FrameClearContent(id);
    SetBarRange(inst, rangeMax);
    if (OriginBottom(inst))
        CtlListUpdateBarPos(inst);
}

static void CtlListInsertRow (CtlListInstance * inst, const CtlListItem * msg) {
    ASSERT_TEXT(msg, "msg");
    const bool header = CtlListHasHeader(inst);
    const u32  count  = inst->m_rowArray.Count();
    const u32  insert = (msg[0].fieldMask & CtlListItem::FIELD_INDEX) && msg[0].index < count ? msg[0].index : count;
    ASSERT_TEXT(!(header && insert == CTL_LIST_INDEX_HEADER) || !count,
                "!(header && insert == CTL_LIST_INDEX_HEADER) || !m_rowArray.Count()");
    const u32    columns = inst->m_widths.Count();
    CtlListRow * row     = new (MEM_ALLOC(sizeof(CtlListRow))) CtlListRow(64);
    for (u32 c = 0; c < columns; ++c) {
        ASSERT_TEXT(row->Count() < columns, "m_rowArray[msg->index].Count() < m_widths.Count()");
        CtlListCell * cell = CellCreate(msg[c]);
        if (!cell) {
            RowDestroy(row);
            return;
        }
        row->Add(cell);
    }
    inst->m_rowArray.Insert(insert, row);
    if (inst->m_selection != CTL_LIST_NONE && inst->m_selection >= insert)
        ++inst->m_selection;
    inst->hoverColumn = inst->hoverRow = -1;
    // Texts decoded at once are laid out with the row itself.
    const u32 generation = inst->removals;
    inst->inserting      = true;
    DecodeRow(inst, row);
    if (!FrameIsValid(inst->frameId))
        return;
    inst->inserting = false;
    if (inst->removals == generation)
        AfterRowsChanged(inst, (i64)count - (header ? 1 : 0));
}

// Frees one row; false when the list went with the notification.
static bool FreeRow (CtlListInstance * inst, u32 index) {
    FrameId id = inst->frameId;
    FrameNotify(id, CTL_LIST_NOTIFY_ROW_FREED, (void *)(uintptr_t)index, nullptr);
    if (!FrameIsValid(id))
        return false;
    if (index >= inst->m_rowArray.Count())
        return true;
    CtlListRow * row = inst->m_rowArray[index];
    inst->m_rowArray.DeleteOrdered(index);
    ++inst->removals;
    // The rows counted at the last draw may reach past the rows left until the next one.
    inst->shownRows = 0;
    RowDestroy(row);
    return true;
}

// The heir of a removed selection: the row now at its place (or the new last), the rows before it nearest first,
// then the rows after it.
static u32 Heir (const CtlListInstance * inst, u32 removed) {
    const u32 count = inst->m_rowArray.Count();
    if (!count)
        return CTL_LIST_NONE;
    const u32 start = removed < count ? removed : count - 1;
    for (u32 i = start + 1; i-- > 0;)
        if (IsSelectable(inst, i))
            return i;
    for (u32 i = start + 1; i < count; ++i)
        if (IsSelectable(inst, i))
            return i;
    return CTL_LIST_NONE;
}

static void CtlListRemoveRow (CtlListInstance * inst, u32 index) {
    FrameId    id     = inst->frameId;
    const bool header = CtlListHasHeader(inst);
    if (index == CTL_LIST_NONE)
        index = inst->m_selection;
    ASSERT_TEXT(!header || index != CTL_LIST_INDEX_HEADER,
                "!FrameTestStyles(m_frame, CTL_LIST_STYLE_HEADER) || index != CTL_LIST_INDEX_HEADER");
    if (index >= inst->m_rowArray.Count())
        return;
    inst->hoverColumn = inst->hoverRow = -1;
    if (!FreeRow(inst, index))
        return;
    CtlListSetTopRow(inst, inst->topRow);
    const u32 count = inst->m_rowArray.Count();
    if (inst->m_selection != CTL_LIST_NONE) {
        if (inst->m_selection > index) {
            --inst->m_selection;
            ASSERT_TEXT(inst->m_selection <= count, "m_selection <= count");
        }
        else if (inst->m_selection == index) {
            inst->m_selection = CTL_LIST_NONE;
            CtlListSelect(inst, Heir(inst, index), true);
            if (!FrameIsValid(id))
                return;
        }
    }
    inst->shownRows = 0;
    const i64 rows  = inst->m_rowArray.Count();
    AfterRowsChanged(inst, (rows > 1 ? rows - 1 : 0) - (header && rows > 1 ? 1 : 0));
}

static void Clear (CtlListInstance * inst) {
    FrameId   id   = inst->frameId;
    const u32 keep = HeaderRows(inst);
    while (inst->m_rowArray.Count() > keep)
        if (!FreeRow(inst, inst->m_rowArray.Count() - 1))
            return;
    inst->m_selection = CTL_LIST_NONE;
    inst->hoverColumn = inst->hoverRow = -1;
    inst->topRow                       = 0;
    inst->shownRows                    = 0;
    CtlListUpdatePageRows(inst);
    if (!FrameIsValid(id))
        return;
    SetBarRange(inst, 0);
    CtlListUpdateBarPos(inst);
    Relayout(id);
    FrameClearContent(id);
}

static void Invalidate (CtlListInstance * inst, const CtlListCellRef * ref) {
    ASSERT(ref);
    const u32 column = ColumnOf(inst, ref->column);
    const u32 rows   = inst->m_rowArray.Count();
    ASSERT_TEXT(column == CTL_LIST_NONE || column < inst->m_widths.Count(), "colIndex < m_widths.Count()");
    for (u32 r = 0; r < rows; ++r) {
        if (ref->row != CTL_LIST_NONE && ref->row != r)
            continue;
        CtlListRow * row = inst->m_rowArray[r];
        for (u32 c = 0; c < row->Count(); ++c)
            if (column == CTL_LIST_NONE || column == c)
                (*row)[c]->flags &= ~CTL_LIST_CELL_MEASURED;
    }
    FrameClearContent(inst->frameId);
}

static bool CellMatches (const CtlListCell * cell, const CtlListItem & msg) {
    const u32 mask = msg.fieldMask;
    if (mask & CtlListItem::FIELD_TEXT) {
        const wchar_t * decoded = DecodedText(cell);
        if (!decoded || !msg.text || StrCmp(decoded, msg.text) != 0)
            return false;
    }
    if ((mask & CtlListItem::FIELD_STATE) && cell->state != msg.state)
        return false;
    if (mask & CtlListItem::FIELD_IMAGES) {
        if (msg.imageCount > cell->imageCount || (msg.imageCount && !msg.images) ||
            memcmp(cell->images, msg.images, msg.imageCount * sizeof(u32)) != 0)
            return false;
    }
    if (mask & CtlListItem::FIELD_DATA) {
        if (msg.dataBytes > cell->dataBytes || (msg.dataBytes && !msg.data) ||
            memcmp(cell->data, msg.data, msg.dataBytes) != 0)
            return false;
    }
    if ((mask & CtlListItem::FIELD_VALUE) && cell->value != msg.value)
        return false;
    if (mask & CtlListItem::FIELD_STYLE) {
        if (memcmp(&cell->styleColor, &msg.styleColor, sizeof(u32)) != 0 || cell->styleText != msg.styleText)
            return false;
    }
    return true;
}

static void CtlListFindRow (CtlListInstance * inst, CtlListItem * msg) {
    ASSERT_TEXT(msg, "msg");
    const u32 column = ColumnOf(inst, msg->column);
    ASSERT_TEXT(column < inst->m_widths.Count(), "column < m_widths.Count()");
    msg->index = CTL_LIST_NONE;
    for (u32 r = HeaderRows(inst); r < inst->m_rowArray.Count(); ++r) {
        const CtlListCell * cell = Cell(inst, r, column);
        if (cell && CellMatches(cell, *msg)) {
            msg->index = r;
            return;
        }
    }
}

static void CtlListGetItem (CtlListInstance * inst, CtlListItem * msg) {
    ASSERT_TEXT(msg, "msg");
    const u32 row    = msg->index == CTL_LIST_NONE ? inst->m_selection : msg->index;
    const u32 column = ColumnOf(inst, msg->column);
    ASSERT_TEXT(column < inst->m_widths.Count(), "column < m_widths.Count()");
    const CtlListCell * cell = IsItem(inst, row) ? Cell(inst, row, column) : nullptr;
    if (!cell) {
        msg->index = CTL_LIST_NONE;
        return;
    }
    const u32 mask = msg->fieldMask;
    if ((mask & CtlListItem::FIELD_TEXT) && msg->textChars) {
        ASSERT_TEXT(msg->text, "text");
        const wchar_t * decoded = DecodedText(cell);
        StrCopy(msg->text, decoded ? decoded : L"", msg->textChars);
    }
    if (mask & CtlListItem::FIELD_IMAGES) {
        const u32 count = msg->imageCount < cell->imageCount ? msg->imageCount : cell->imageCount;
        ASSERT_TEXT(!count || msg->images, "images");
        if (count)
            memcpy(msg->images, cell->images, count * sizeof(u32));
        msg->imageCount = count;
    }
    if (mask & CtlListItem::FIELD_DATA) {
        const u32 bytes = msg->dataBytes < cell->dataBytes ? msg->dataBytes : cell->dataBytes;
        ASSERT_TEXT(!bytes || msg->data, "data");
        if (bytes)
            memcpy(msg->data, cell->data, bytes);
    }
    if (mask & CtlListItem::FIELD_STATE)
        msg->state = cell->state;
    if (mask & CtlListItem::FIELD_VALUE)
        msg->value = cell->value;
    if (mask & CtlListItem::FIELD_STYLE) {
        msg->styleColor = cell->styleColor;
        msg->styleText  = cell->styleText;
    }
}

static void CtlListSetItem (CtlListInstance * inst, const CtlListItem & msg) {
    FrameId id = inst->frameId;
    ASSERT_TEXT(msg.index < inst->m_rowArray.Count(), "msg.index < m_rowArray.Count()");
    CtlListCell * ptr = Cell(inst, msg.index, ColumnOf(inst, msg.column));
    ASSERT_TEXT(ptr, "ptr");
    ASSERT_TEXT(!(msg.fieldMask & CtlListItem::FIELD_IMAGES) || msg.images,
                "!(msg.fieldMask & CtlListItem::FIELD_IMAGES) || msg.images");
    ASSERT_TEXT(!(msg.fieldMask & CtlListItem::FIELD_IMAGES) || msg.imageCount <= ptr->imageCount,
                "!(msg.fieldMask & CtlListItem::FIELD_IMAGES) || msg.imageCount <= ptr->imageCount");
    ASSERT_TEXT(!(msg.fieldMask & CtlListItem::FIELD_DATA) || msg.data,
                "!(msg.fieldMask & CtlListItem::FIELD_DATA) || msg.data");
    ASSERT_TEXT(!(msg.fieldMask & CtlListItem::FIELD_DATA) || msg.dataBytes <= ptr->dataBytes,
                "!(msg.fieldMask & CtlListItem::FIELD_DATA) || msg.dataBytes <= ptr->dataBytes");
    ptr->fieldMask     = msg.fieldMask;
    const bool newText = (msg.fieldMask & CtlListItem::FIELD_TEXT) && msg.text;
    if (newText) {
        SetCodedText(ptr, msg.text);
        ptr->state &= ~(CTL_LIST_STATE_UNSELECTABLE | CTL_LIST_STATE_ONE_LINE);
    }
    if (msg.fieldMask & CtlListItem::FIELD_STATE)
        ptr->state = msg.state;
    if (msg.fieldMask & CtlListItem::FIELD_IMAGES)
        memcpy(ptr->images, msg.images, msg.imageCount * sizeof(u32));
    if (msg.fieldMask & CtlListItem::FIELD_DATA)
        memcpy(ptr->data, msg.data, msg.dataBytes);
    if (msg.fieldMask & CtlListItem::FIELD_VALUE)
        ptr->value = msg.value;
    if (msg.fieldMask & CtlListItem::FIELD_STYLE) {
        ptr->styleColor = msg.styleColor;
        ptr->styleText  = msg.styleText;
    }
    if (newText)
        Relayout(id);
    ptr->flags &= ~CTL_LIST_CELL_MEASURED;
    FrameClearContent(id);
    if (newText)
        FrameDecodeText(id, ptr->text.Data(), ptr->slot);
}

static void CtlListMoveRow (CtlListInstance * inst, const CtlListMove & msg) {
    ASSERT_TEXT(IsItem(inst, msg.srcIndex), "IsItem(msg.srcIndex)");
    ASSERT_TEXT(IsItem(inst, msg.dstIndex), "IsItem(msg.dstIndex)");
    if (CtlListHasHeader(inst)) {
        ASSERT_TEXT(msg.srcIndex != CTL_LIST_INDEX_HEADER, "msg.srcIndex != CTL_LIST_INDEX_HEADER");
        ASSERT_TEXT(msg.dstIndex != CTL_LIST_INDEX_HEADER, "msg.dstIndex != CTL_LIST_INDEX_HEADER");
    }
    const u32    src = msg.srcIndex, dst = msg.dstIndex;
    CtlListRow * row = inst->m_rowArray[src];
    inst->m_rowArray.DeleteOrdered(src);
    inst->m_rowArray.Insert(dst, row);
    u32 & sel = inst->m_selection;
    if (sel == src)
        sel = dst;
    else if (src < dst && sel > src && sel <= dst)
        --sel;
    else if (dst < src && sel >= dst && sel < src)
        ++sel;
    inst->hoverColumn = inst->hoverRow = -1;
    FrameClearContent(inst->frameId);
}

//============================================================================
// Decoded texts
//============================================================================
static void OnDecoded (CtlListInstance * inst, const FrameTextDecoded * decoded) {
    // Rows are searched from the last, where new rows usually are.
    for (u32 r = inst->m_rowArray.Count(); r-- > 0;) {
        for (CtlListCell * cell : *inst->m_rowArray[r]) {
            if (cell->slot != decoded->slot || !cell->text.Count())
                continue;
            ASSERT_TEXT(cell->decoded == -1, "item->offsetResolved == (unsigned)-1");
            cell->decoded = (i32)cell->text.Count();
            cell->text.Append(decoded->text, StrLen(decoded->text) + 1);
            cell->flags &= ~CTL_LIST_CELL_MEASURED;
            if (!inst->inserting) {
                Relayout(inst->frameId);
                FrameClearContent(inst->frameId);
            }
            return;
        }
    }
}

static void OnFontSet (CtlListInstance * inst) {
    FrameId id = inst->frameId;
    for (CtlListRow * row : inst->m_rowArray) {
        for (CtlListCell * cell : *row) {
            if (!cell->text.Count())
                continue;
            if (cell->decoded >= 0)
                cell->text.Trim((unsigned)cell->decoded);
            cell->decoded = -1;
            cell->slot    = NewSlot();
            cell->flags &= ~CTL_LIST_CELL_MEASURED;
        }
    }
    for (u32 r = 0; r < inst->m_rowArray.Count(); ++r) {
        DecodeRow(inst, inst->m_rowArray[r]);
        if (!FrameIsValid(id))
            return;
    }
}

//============================================================================
// Pointer and keys
//============================================================================
// The column of a point inside a drawn row, or none.
static u32 HitColumn (const CtlListInstance * inst, const CtlListRow * row, float x) {
    for (u32 c = 0; c < row->Count(); ++c) {
        const CtlListCell * cell  = (*row)[c];
        const float         width = c < inst->m_widths.Count() ? inst->m_widths[c] * inst->m_dims.x : 0;
        if (x >= cell->pos.x && x < cell->pos.x + width)
            return c;
    }
    return CTL_LIST_NONE;
}

static bool HitRow (const CtlListInstance * inst, u32 r, float x, float y, u32 * row, u32 * column) {
    const CtlListRow * cells = inst->m_rowArray[r];
    if (!cells->Count())
        return false;
    const CtlListCell * first = (*cells)[0];
    if (y < first->pos.y || y >= first->pos.y + first->size.y)
        return false;
    const u32 c = HitColumn(inst, cells, x);
    if (c == CTL_LIST_NONE)
        return false;
    *row    = r;
    *column = c;
    return true;
}

static void ChainText (FrameId frameId, char * text, size_t bytes) {
    text[0]    = 0;
    size_t len = 0;
    for (FrameId walk = frameId; walk && FrameGetParent(walk); walk = FrameGetParent(walk)) {
        int wrote = snprintf(text + len, bytes - len, ",%d", FrameGetChildCode(walk));
        if (wrote < 0 || (size_t)wrote >= bytes - len)
            break;
        len += (size_t)wrote;
    }
}

static void HitTest (const CtlListInstance * inst, float x, float y, u32 * row, u32 * column) {
    *row = *column   = CTL_LIST_NONE;
    const u32 header = HeaderRows(inst);
    if (header && inst->m_rowArray.Count() && HitRow(inst, 0, x, y, row, column))
        return;
    const u32 first = inst->topRow + header;
    if (!inst->shownRows)
        return;
    if ((u64)first + inst->shownRows > inst->m_rowArray.Count()) {
        char chain[256];
        ChainText(inst->frameId, chain, sizeof(chain));
        LogPrint(LOG_ERROR, "Field out of bounds %s", chain);
        FATAL("Field out of bounds");
    }
    for (u32 r = first; r < first + inst->shownRows; ++r)
        if (HitRow(inst, r, x, y, row, column))
            return;
}

static Vec2 ToParent (FrameId id, float x, float y) {
    Vec2    out    = { x, y };
    FrameId parent = FrameGetParent(id);
    if (parent)
        FrameMapPoint(id, parent, Vec2 { x, y }, &out);
    return out;
}

static Vec2 CellPoint (const CtlListCell * cell, float x, float y) {
    return Vec2 { x - cell->pos.x, y - cell->pos.y };
}

static void OnMouseDown (CtlListInstance * inst, const FrameMouseMsg * mouse) {
    FrameId id = inst->frameId;
    u32     row, column;
    HitTest(inst, mouse->x, mouse->y, &row, &column);
    if (row == CTL_LIST_NONE || !IsSelectable(inst, row))
        return;
    CtlListSelect(inst, row, true);
    if (!FrameIsValid(id) || !IsItem(inst, row))
        return;
    const CtlListCell * cell  = Cell(inst, row, column);
    const Vec2          point = ToParent(id, mouse->x, mouse->y);
    if (!cell)
        return;
    if (mouse->button == 0 && (mouse->flags & FRAME_MOUSE_DOUBLE_CLICK)) {
        CtlListPressNote note = { row, column, point };
        FrameNotify(id, CTL_LIST_NOTIFY_DOUBLE_CLICK, &note, nullptr);
    }
    else if (mouse->buttons == FRAME_MOUSE_LEFT) {
        const float      width = column < inst->m_widths.Count() ? inst->m_widths[column] * inst->m_dims.x : 0;
        CtlListClickNote note  = {
             row,   column,       cell->value,    point,           CellPoint(cell, mouse->x, mouse->y),
             width, cell->size.y, mouse->buttons, mouse->modifiers
        };
        FrameNotify(id, CTL_LIST_NOTIFY_CLICK, &note, nullptr);
    }
}

static void SendCellNote (CtlListInstance * inst, u32 notifyId, i32 row, i32 column, float x, float y) {
    if (row < 0 || !IsItem(inst, (u32)row))
        return;
    const CtlListCell * cell = Cell(inst, (u32)row, (u32)column);
    if (!cell)
        return;
    CtlListCellNote note = { (u32)row, (u32)column, cell->value, ToParent(inst->frameId, x, y), CellPoint(cell, x, y) };
    FrameNotify(inst->frameId, notifyId, &note, nullptr);
}

static void SetHover (CtlListInstance * inst, u32 row, u32 column, float x, float y) {
    FrameId id = inst->frameId;
    i32     r = row == CTL_LIST_NONE ? -1 : (i32)row, c = column == CTL_LIST_NONE ? -1 : (i32)column;
    if (r == inst->hoverRow && c == inst->hoverColumn)
        return;
    const i32 oldRow = inst->hoverRow, oldColumn = inst->hoverColumn;
    inst->hoverRow    = r;
    inst->hoverColumn = c;
    SendCellNote(inst, CTL_LIST_NOTIFY_CELL_LEAVE, oldRow, oldColumn, x, y);
    if (FrameIsValid(id))
        SendCellNote(inst, CTL_LIST_NOTIFY_CELL_ENTER, r, c, x, y);
}

static void OnMouseUp (CtlListInstance * inst, const FrameMouseMsg * mouse) {
    if (inst->m_selection == CTL_LIST_NONE || !mouse->over)
        return;
    CtlListClick click = { CTL_LIST_NONE, mouse->x, mouse->y };
    if (mouse->button == 0)
        FrameSend(inst->frameId, CTL_LIST_MSG_CLICK, &click, nullptr);
    else if (mouse->button == 2)
        FrameSend(inst->frameId, CTL_LIST_MSG_MIDDLE_CLICK, &click, nullptr);
}

static void OnClickMsg (CtlListInstance * inst, const CtlListClick * click, u32 notifyId) {
    ASSERT(click);
    const u32 row = click->row == CTL_LIST_NONE ? inst->m_selection : click->row;
    if (!IsItem(inst, row))
        return;
    CtlListRowNote note = { row, ToParent(inst->frameId, click->x, click->y) };
    FrameNotify(inst->frameId, notifyId, &note, nullptr);
}

static void OnDrag (CtlListInstance * inst, u32 msgId, const FrameDragMsg * drag) {
    static const u32 s_notes[] = { CTL_LIST_NOTIFY_DRAG_END, CTL_LIST_NOTIFY_DRAG_MOVE, CTL_LIST_NOTIFY_DROP, 0,
                                   CTL_LIST_NOTIFY_DRAG_OVER };
    u32              row, column;
    HitTest(inst, drag->x, drag->y, &row, &column);
    CtlListDragNote note = { row, 0, ToParent(inst->frameId, drag->x, drag->y), Vec2 { drag->x, drag->y } };
    if (row != CTL_LIST_NONE) {
        if (const CtlListCell * first = Cell(inst, row, 0)) {
            note.value     = first->value;
            note.cellPoint = CellPoint(first, drag->x, drag->y);
        }
    }
    FrameNotify(inst->frameId, s_notes[msgId - FRAME_MSG_DRAG_END], &note, nullptr);
}

static void OnWheel (CtlListInstance * inst, const FrameMouseMsg * mouse) {
    float delta;
    memcpy(&delta, &mouse->button, sizeof(delta));
    const float taken = inst->wheel.Add(delta);
    const i64   d     = OriginBottom(inst) ? -1 : 1;
    if (taken > 0)
        CtlListSetTopRow(inst, (i64)inst->topRow - d);
    else if (taken < 0)
        CtlListSetTopRow(inst, (i64)inst->topRow + d);
}

static bool OnBarNotify (CtlListInstance * inst, const FrameNotifyRecord * record) {
    if (record->childCode != CTL_LIST_CHILD_SCROLL || record->childId != CtlListScrollBar(inst))
        return false;
    const i64 d     = OriginBottom(inst) ? -1 : 1;
    const i64 top   = inst->topRow;
    const i64 shown = inst->shownRows;
    switch (record->notifyId) {
        case CTL_SCROLL_NOTIFY_LINE_NEXT:
            CtlListSetTopRow(inst, top + d);
            return true;
        case CTL_SCROLL_NOTIFY_LINE_PREV:
            CtlListSetTopRow(inst, top - d);
            return true;
        case CTL_SCROLL_NOTIFY_PAGE_NEXT:
            CtlListSetTopRow(inst, top + d * (shown - 1));
            return true;
        case CTL_SCROLL_NOTIFY_PAGE_PREV:
            CtlListSetTopRow(inst, top - d * (shown + 1));
            return true;
        case CTL_SCROLL_NOTIFY_POS: {
            const i64 pos = (i32)(intptr_t)record->data;
            CtlListSetTopRow(inst, OriginBottom(inst) ? (i64)inst->m_rowArray.Count() - shown - pos : pos);
            return true;
        }
    }
    return false;
}

static void OnKey (CtlListInstance * inst, const FrameKeyMsg * key) {
    const u32 count = inst->m_rowArray.Count();
    const u32 sel   = inst->m_selection;
    u32       next  = sel;
    if (key->key == LIST_KEY_DOWN || key->key == LIST_KEY_RIGHT) {
        for (u32 r = sel == CTL_LIST_NONE ? 0 : sel + 1; r < count; ++r) {
            if (IsSelectable(inst, r)) {
                next = r;
                break;
            }
        }
    }
    else if (key->key == LIST_KEY_LEFT || key->key == LIST_KEY_UP) {
        for (u32 r = sel == CTL_LIST_NONE ? count : sel; r-- > 0;) {
            if (IsSelectable(inst, r)) {
                next = r;
                break;
            }
        }
    }
    CtlListSelect(inst, next, true);
}

//============================================================================
// Life
//============================================================================
static void CreateColumns (CtlListInstance * inst, const CtlListCreate * create) {
    ASSERT_TEXT(!inst->m_widths.Count(), "!m_widths.Count()");
    float remainingWidth = 1.0f;
    if (create) {
        ASSERT_TEXT(create->columns.count, "create->columns");
        ASSERT_TEXT(create->columns.count == 1 || create->columns.widths, "create->columns");
        for (u32 c = 0; c + 1 < create->columns.count; ++c) {
            const float colWidth = create->columns.widths[c];
            ASSERT_TEXT(colWidth > -FLT_EPSILON, "colWidth > -FLT_EPSILON");
            ASSERT_TEXT(colWidth <= remainingWidth, "colWidth <= remainingWidth");
            inst->m_widths.Add(colWidth);
            remainingWidth -= colWidth;
        }
    }
    inst->m_widths.Add(remainingWidth);
}

static void InsertHeader (CtlListInstance * inst, const CtlListCreate * create) {
    ASSERT_TEXT(create, "create");
    ASSERT_TEXT(create->headerItems, "create->headerItems");
    const u32           columns = inst->m_widths.Count();
    TArray<CtlListItem> items(64);
    items.Append(create->headerItems, columns);
    for (CtlListItem & item : items) {
        item.index = CTL_LIST_INDEX_HEADER;
        item.fieldMask |= CtlListItem::FIELD_INDEX;
        if (item.fieldMask & CtlListItem::FIELD_STATE) {
            item.state |= CTL_LIST_STATE_UNSELECTABLE;
        }
        else {
            item.state = CTL_LIST_STATE_UNSELECTABLE;
            item.fieldMask |= CtlListItem::FIELD_STATE;
        }
    }
    CtlListInsertRow(inst, items.Data());
}

static void Create (const FrameMsgHdr * hdr, void * data) {
    FrameId id = hdr->frameId;
    ASSERT_TEXT(!*hdr->param, "!obj");
    ASSERT_TEXT(!((hdr->style & CTL_LIST_STYLE_ORIGIN_BOTTOM) && (hdr->style & CTL_LIST_STYLE_HEADER)),
                "!FrameTestStyles(m_frame, CTL_LIST_STYLE_ORIGIN_BOTTOM)");
    CtlListInstance * inst = CtlInstanceCreate<CtlListInstance>(hdr);
    inst->frameId          = id;
    inst->ops              = (hdr->style & CTL_LIST_STYLE_OWNER_DRAW) ? &g_ctlListOwnerOps : &g_ctlListDefaultOps;
    inst->wheel.Init(CTL_LIST_WHEEL_NOTCH, CWheelAccumulator::FLAG_RESET_ON_REVERSAL);
    FrameSetMouseFlags(id, FRAME_MOUSE_MIDDLE | FRAME_MOUSE_WHEEL, 0);
    FrameRegister(id, FRAME_MSG_FONT_SET);
    FrameId bar = FrameCreate(id, 0, CTL_LIST_CHILD_SCROLL, CtlScrollProc, nullptr, nullptr);
    if (!FrameIsValid(id))
        return;
    if (bar)
        FrameSend(bar, CTL_SCROLL_MSG_SET_SIZE, (void *)(uintptr_t)inst->pageRows, nullptr);
    FrameLayoutAddAnchor(id, CTL_LIST_CHILD_SCROLL,
                         (hdr->style & CTL_LIST_STYLE_SCROLL_ON_LEFT) ? CTL_LIST_ANCHOR_LEFT : CTL_LIST_ANCHOR_RIGHT,
                         -1);
    const CtlListCreate * create = data ? *(const CtlListCreate * const *)data : nullptr;
    CreateColumns(inst, create);
    if (hdr->style & CTL_LIST_STYLE_HEADER) {
        InsertHeader(inst, create);
        if (!FrameIsValid(id))
            return;
    }
    CtlListUpdatePageRows(inst);
}

static void Destroy (const FrameMsgHdr * hdr) {
    CtlListInstance * inst = Instance(hdr);
    FrameId           id   = inst->frameId;
    for (u32 r = inst->m_rowArray.Count(); r-- > 0;)
        FrameNotify(id, CTL_LIST_NOTIFY_ROW_FREED, (void *)(uintptr_t)r, nullptr);
    for (CtlListRow * row : inst->m_rowArray)
        RowDestroy(row);
    inst->m_rowArray.Clear();
    inst->m_widths.Clear();
    inst->imageList = (HFrameImageList)HandleCloseSafe(inst->imageList);
    CtlInstanceDestroy(hdr, inst);
}

static void SetImageList (CtlListInstance * inst, HFrameImageList list) {
    HFrameImageList old = inst->imageList;
    inst->imageList     = list ? HandleDuplicate(list) : nullptr;
    HandleCloseSafe(old);
    FrameClearContent(inst->frameId);
}

static void WriteOut (void * data, u32 value) {
    ASSERT_TEXT(data, "out");
    *(u32 *)data = value;
}

// False when the list went while handling the message.
static bool Handle (const FrameMsgHdr * hdr, void * data, void * result) {
    FrameId id = hdr->frameId;
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE:
            Create(hdr, data);
            return FrameIsValid(id);

        case FRAME_MSG_CREATED: {
            CtlListInstance * inst = Instance(hdr);
            CtlListMetrics    metrics;
            CtlListGetMetrics(inst, &metrics);
            if (!FrameIsValid(id))
                return false;
            if (metrics.scrollProc)
                if (FrameId bar = CtlListScrollBar(inst))
                    FrameAddClass(bar, metrics.scrollProc, 0);
            return FrameIsValid(id);
        }

        case FRAME_MSG_DESTROY:
            Destroy(hdr);
            return true;

        case FRAME_MSG_BUILD_CONTENT:
            CtlListDraw(Instance(hdr), hdr->style, (const FrameBuildContent *)data);
            break;

        case FRAME_MSG_KEY_DOWN:
            OnKey(Instance(hdr), (const FrameKeyMsg *)data);
            break;

        case FRAME_MSG_MOUSE_DOWN:
            OnMouseDown(Instance(hdr), (const FrameMouseMsg *)data);
            break;

        case FRAME_MSG_MOUSE_FOCUS:
            if (!data)
                SetHover(Instance(hdr), CTL_LIST_NONE, CTL_LIST_NONE, 0, 0);
            break;

        case FRAME_MSG_DRAG_END:
        case FRAME_MSG_DRAG_MOVE:
        case FRAME_MSG_DROP:
        case FRAME_MSG_DRAG_OVER:
            OnDrag(Instance(hdr), hdr->msgId, (const FrameDragMsg *)data);
            break;

        case FRAME_MSG_MOUSE_MOVE: {
            const FrameMouseMsg * mouse = (const FrameMouseMsg *)data;
            if (!mouse->buttons) {
                CtlListInstance * inst = Instance(hdr);
                u32               row, column;
                HitTest(inst, mouse->x, mouse->y, &row, &column);
                SetHover(inst, row, column, mouse->x, mouse->y);
            }
            break;
        }

        case FRAME_MSG_MOUSE_UP:
            OnMouseUp(Instance(hdr), (const FrameMouseMsg *)data);
            break;

        case FRAME_MSG_WHEEL:
            OnWheel(Instance(hdr), (const FrameMouseMsg *)data);
            break;

        case FRAME_MSG_NOTIFY:
            OnBarNotify(Instance(hdr), (const FrameNotifyRecord *)data);
            break;

        case FRAME_MSG_CLIENT_RESIZED: {
            const FrameClientResizedData * resized = (const FrameClientResizedData *)data;
            CtlListLayout(Instance(hdr), hdr->style, resized->width, resized->height);
            break;
        }

        case FRAME_MSG_MEASURE:
            CtlListMeasure(Instance(hdr), (const FrameMeasureData *)data);
            break;

        case FRAME_MSG_TEXT_STYLE:
            CtlListDropMeasures(Instance(hdr));
            FrameInvalidateLayout(id);
            FrameClearContent(id);
            FrameUpdateLayout(id);
            break;

        case FRAME_MSG_TEXT_DECODED:
            OnDecoded(Instance(hdr), (const FrameTextDecoded *)data);
            break;

        case FRAME_MSG_FONT_SET:
            OnFontSet(Instance(hdr));
            break;

        case CTL_LIST_MSG_INSERT_ROW:
            CtlListInsertRow(Instance(hdr), (const CtlListItem *)data);
            break;

        case CTL_LIST_MSG_CLEAR:
            Clear(Instance(hdr));
            break;

        case CTL_LIST_MSG_REMOVE_ROW:
            CtlListRemoveRow(Instance(hdr), (u32)(uintptr_t)data);
            break;

        case CTL_LIST_MSG_INVALIDATE:
            Invalidate(Instance(hdr), (const CtlListCellRef *)data);
            break;

        case CTL_LIST_MSG_FIND_ROW:
            CtlListFindRow(Instance(hdr), (CtlListItem *)data);
            break;

        case CTL_LIST_MSG_HIT_TEST: {
            CtlListHitTest * test = (CtlListHitTest *)data;
            ASSERT(test);
            HitTest(Instance(hdr), test->x, test->y, &test->row, &test->column);
            break;
        }

        case CTL_LIST_MSG_GET_ITEM:
            CtlListGetItem(Instance(hdr), (CtlListItem *)data);
            break;

        case CTL_LIST_MSG_GET_ROW_COUNT:
            WriteOut(data, Instance(hdr)->m_rowArray.Count());
            break;

        case CTL_LIST_MSG_GET_TOP_ROW: {
            CtlListInstance * inst = Instance(hdr);
            WriteOut(data, inst->topRow + HeaderRows(inst));
            break;
        }

        case CTL_LIST_MSG_GET_SELECTION:
            WriteOut(data, Instance(hdr)->m_selection);
            break;

        case CTL_LIST_MSG_CLICK:
            OnClickMsg(Instance(hdr), (const CtlListClick *)data, CTL_LIST_NOTIFY_RELEASED);
            break;

        case CTL_LIST_MSG_MIDDLE_CLICK:
            OnClickMsg(Instance(hdr), (const CtlListClick *)data, CTL_LIST_NOTIFY_MIDDLE_RELEASED);
            break;

        case CTL_LIST_MSG_MOVE_ROW:
            ASSERT(data);
            CtlListMoveRow(Instance(hdr), *(const CtlListMove *)data);
            break;

        case CTL_LIST_MSG_SET_IMAGE_LIST:
            SetImageList(Instance(hdr), (HFrameImageList)data);
            break;

        case CTL_LIST_MSG_SET_ITEM:
            ASSERT(data);
            CtlListSetItem(Instance(hdr), *(const CtlListItem *)data);
            break;

        case CTL_LIST_MSG_SET_TOP_ROW: {
            CtlListInstance * inst  = Instance(hdr);
            const u32         index = (u32)(uintptr_t)data;
            ASSERT_TEXT(index < inst->m_rowArray.Count(), "index < m_rowArray.Count()");
            const u32 header = HeaderRows(inst);
            CtlListSetTopRow(inst, index < header ? 0 : index - header);
            break;
        }

        case CTL_LIST_MSG_ADD_SCROLL_CLASS: {
            FrameId scroll = CtlListScrollBar(Instance(hdr));
            ASSERT_TEXT(scroll, "scroll");
            FrameAddClass(scroll, (FrameProc)data, 0);
            break;
        }

        case CTL_LIST_MSG_SELECT: {
            CtlListInstance * inst  = Instance(hdr);
            const u32         index = (u32)(uintptr_t)data;
            ASSERT_TEXT(index == CTL_LIST_NONE || index < inst->m_rowArray.Count(),
                        "index == (unsigned)-1 || index < m_rowArray.Count()");
            CtlListSelect(inst, index, false);
            break;
        }

        case CTL_LIST_MSG_DRAW_TEXT:
        case CTL_LIST_MSG_DRAW_TEXT_DISABLED:
        case CTL_LIST_MSG_DRAW_TEXT_SELECTED:
            ASSERT(data);
            FrameSetLayerTextEx(id, *(const FrameTextRecord *)data);
            break;
    }
    return FrameIsValid(id);
}

i32 CtlListProc (const FrameMsgHdr * hdr, void * data, void * result) {
    if (hdr->msgId == FRAME_MSG_CLASS_CREATE) {
        ((FrameClassCreate *)data)->baseProc = CtlDefProc;
        return 0;
    }
    if (!Handle(hdr, data, result))
        return 0;
    return FrameCallNext(hdr, data, result);
}
