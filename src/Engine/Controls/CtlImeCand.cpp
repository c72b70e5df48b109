// CtlImeCand: the input method's candidate list drawn by the game: a page of numbered entries with page buttons,
// a scroll bar or a page indicator, under the edit control that composes.
#include "Engine/Controls/CtlInt.h"

#include "Base/Os/Win32/Ime/OsIme.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Gr/GrDev.h"
#include "Engine/Gr/GrProc.h"

#include <new>
#include <stdint.h>
#include <stdio.h>

enum {
    CHILD_NEXT_PAGE       = 0,
    CHILD_PREV_PAGE       = 1,
    CHILD_CANDIDATE_FIRST = 2,
    CHILD_CANDIDATE_TERM  = 12,
    CHILD_SCROLL          = 13,
    CHILD_INDICATOR       = 14,
};
#define IME_CAND_PAGE_MAX       (CHILD_CANDIDATE_TERM - CHILD_CANDIDATE_FIRST)
// The scroll bar's range and position are i32.
#define IME_CAND_TOTAL_MAX      0x7FFFFFFFu
#define IME_CAND_BACKGROUND     0x80000000u

#define IME_CAND_STYLE_PAGE_BTN 0x40000u
#define IME_CAND_STYLE_ENTRY    0x4300u
#define IME_CAND_STYLE_SCROLL   0u
#define IME_CAND_STYLE_INDICATOR 0x90000u

// The input method's commands through the device.
enum {
    IME_CMD_CLOSE_LIST   = 2,
    IME_CMD_SELECT       = 3,
    IME_CMD_SELECT_START = 4,
};

// The word layout of the candidate report (FrameImeBlock words).
enum {
    REPORT_VERTICAL,
    REPORT_TOTAL,
    REPORT_FIRST_LABEL,
    REPORT_SELECTED,
    REPORT_PAGE_START,
    REPORT_PAGE_SIZE,
    REPORT_CUR_PAGE_SIZE,
    REPORT_BLOCK_BYTES,
};

struct CtlImeCandInstance {
    FrameId         frameId        = 0;
    u32             pageStart      = 0;
    i32             shownSelection = -1;
    u32             vertical       = 0;
    CtlImeCandSetup setup          = {};
};

// The side controls from the right edge leftwards.
static const i32 s_sideOrder[] = { CHILD_INDICATOR, CHILD_NEXT_PAGE, CHILD_PREV_PAGE, CHILD_SCROLL };

static float SideGap (const CtlImeCandInstance * inst, i32 childCode) {
    switch (childCode) {
        case CHILD_INDICATOR: return inst->setup.indicatorGap;
        case CHILD_PREV_PAGE: return inst->setup.prevPageGap;
        case CHILD_SCROLL:    return inst->setup.scrollGap;
        default:              return 0.0f;
    }
}

static CtlImeCandInstance * TryInstance (const FrameMsgHdr * hdr) {
    return hdr->param ? (CtlImeCandInstance *)*hdr->param : nullptr;
}

static CtlImeCandInstance * Instance (const FrameMsgHdr * hdr) {
    ASSERT(hdr->param);
    ASSERT_TEXT(*hdr->param, "ptr");
    return (CtlImeCandInstance *)*hdr->param;
}

//============================================================================
// The default children
//============================================================================
static i32 PageBtnProc (const FrameMsgHdr * hdr, void * data, void * result, const wchar_t * caption) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_CREATE:
            ((FrameClassCreate *)data)->baseProc = CtlBtnProc;
            return 0;
        case FRAME_MSG_CREATED:
            CtlBtnSetTextPlain(hdr->frameId, caption);
            break;
    }
    return FrameCallNext(hdr, data, result);
}

static i32 NextPageProc (const FrameMsgHdr * hdr, void * data, void * result) {
    return PageBtnProc(hdr, data, result, L">");
}

static i32 PrevPageProc (const FrameMsgHdr * hdr, void * data, void * result) {
    return PageBtnProc(hdr, data, result, L"<");
}

// A selectable text whose number sits centred in its column.
static i32 EntryProc (const FrameMsgHdr * hdr, void * data, void * result) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_CREATE:
            ((FrameClassCreate *)data)->baseProc = CtlTextSelectableProc;
            return 0;
        case CTLTEXTSEL_MSG_DRAW_TEXT_NUMBER:
            ((CtlTextSelectableDraw *)data)->layoutFlags |= FRAME_TEXT_CENTER_X;
            break;
    }
    return FrameCallNext(hdr, data, result);
}

//============================================================================
// The report
//============================================================================
// The page's texts as they stand in the block, each copied with its terminator: the block comes from the system's
// input method, and a last text that runs to the block's end without a terminator still ends there.
struct ImeCandTexts {
    TArray<wchar_t> chars { 256 };
    u32             start[IME_CAND_PAGE_MAX];
    u32             count = 0;
};

static void ReadTexts (ImeCandTexts * texts, const void * block, u32 bytes) {
    const wchar_t * at  = (const wchar_t *)block;
    const wchar_t * end = at + bytes / sizeof(wchar_t);
    while (at < end && texts->count < IME_CAND_PAGE_MAX) {
        const wchar_t * text = at;
        while (at < end && *at)
            ++at;
        texts->start[texts->count++] = texts->chars.Count();
        texts->chars.Append(text, (u32)(at - text));
        texts->chars.Add(L'\0');
        ++at;
    }
}

// The report's values as the window uses them; whatever does not fit the ten entries or the texts that came is
// brought inside and logged.
struct ImeCandReport {
    bool vertical;
    u32  total;
    u32  firstLabel;
    i32  selected;
    u32  pageStart;
    u32  pageSize;
    u32  curPageSize;
};

static void CheckReport (const FrameImeBlock * block, const ImeCandTexts & texts, ImeCandReport * report) {
    const u32 * words   = block->words;
    report->vertical    = words[REPORT_VERTICAL] != 0;
    report->total       = words[REPORT_TOTAL] < IME_CAND_TOTAL_MAX ? words[REPORT_TOTAL] : IME_CAND_TOTAL_MAX;
    report->firstLabel  = words[REPORT_FIRST_LABEL] <= 10 ? words[REPORT_FIRST_LABEL] : 1;
    report->pageStart   = words[REPORT_PAGE_START] < report->total ? words[REPORT_PAGE_START] : report->total;
    report->pageSize    = words[REPORT_PAGE_SIZE];
    if (report->pageSize < 1)
        report->pageSize = 1;
    if (report->pageSize > IME_CAND_PAGE_MAX)
        report->pageSize = IME_CAND_PAGE_MAX;
    report->curPageSize = words[REPORT_CUR_PAGE_SIZE];
    if (report->curPageSize > report->pageSize)
        report->curPageSize = report->pageSize;
    if (report->curPageSize > texts.count)
        report->curPageSize = texts.count;
    if (report->curPageSize > report->total - report->pageStart)
        report->curPageSize = report->total - report->pageStart;
    i32 selected     = (i32)words[REPORT_SELECTED];
    report->selected = selected >= 0 && (u32)selected < report->total ? selected : -1;

    if (report->total != words[REPORT_TOTAL] || report->firstLabel != words[REPORT_FIRST_LABEL] ||
        report->pageStart != words[REPORT_PAGE_START] || report->pageSize != words[REPORT_PAGE_SIZE] ||
        report->curPageSize != words[REPORT_CUR_PAGE_SIZE] || report->selected != selected) {
        LogPrint(LOG_ERROR,
                 "Ctl: input-method candidate report out of bounds (total %u, label %u, selected %d, page start %u, "
                 "page size %u, on page %u, %u texts); shown within them",
                 words[REPORT_TOTAL], words[REPORT_FIRST_LABEL], selected, words[REPORT_PAGE_START],
                 words[REPORT_PAGE_SIZE], words[REPORT_CUR_PAGE_SIZE], texts.count);
    }
}

static void SetEntries (FrameId id, const CtlImeCandInstance * inst, const ImeCandReport & report,
                        const ImeCandTexts & texts) {
    float columnWidth = report.vertical ? inst->setup.numberWidthV : inst->setup.numberWidthH;
    for (u32 k = 0; k < IME_CAND_PAGE_MAX; ++k) {
        FrameId entry = FrameGetChild(id, CHILD_CANDIDATE_FIRST + (i32)k);
        if (!entry)
            continue;
        bool enabled = k < report.curPageSize;
        FrameShow(entry, k < report.pageSize);
        FrameEnable(entry, enabled);
        FrameSend(entry, CTLTEXTSEL_MSG_SET_SELECTABLE, (void *)(uintptr_t)(report.selected != -1), nullptr);
        u32 label = report.firstLabel + k;
        CtlTextSelectableSetNumber(entry, label == 10 ? 0 : (i32)label, columnWidth);
        FrameSend(entry, CTLTEXTSEL_MSG_SET_TEXT, enabled ? (void *)(texts.chars.Data() + texts.start[k]) : nullptr,
                  nullptr);
        if (!FrameIsValid(id))
            return;
    }
}

static void SetSideControls (FrameId id, const ImeCandReport & report) {
    bool    selection = report.selected != -1;
    FrameId next      = FrameGetChild(id, CHILD_NEXT_PAGE);
    FrameId prev      = FrameGetChild(id, CHILD_PREV_PAGE);
    FrameId scroll    = FrameGetChild(id, CHILD_SCROLL);
    FrameId indicator = FrameGetChild(id, CHILD_INDICATOR);
    bool    pages     = selection && !report.vertical;

    // The buttons' state follows the page even while they are hidden, so that a skin that shows them is right.
    if (next) {
        FrameShow(next, pages);
        FrameEnable(next, (u64)report.pageStart + report.curPageSize < report.total);
    }
    if (prev) {
        FrameShow(prev, pages);
        FrameEnable(prev, report.pageStart != 0);
    }
    if (scroll) {
        bool shown = selection && report.vertical;
        FrameShow(scroll, shown);
        if (shown) {
            CtlScrollRange range = { 0, report.total ? (i32)(report.total - 1) : 0 };
            FrameSend(scroll, CTL_SCROLL_MSG_SET_RANGE, &range, nullptr);
            FrameSend(scroll, CTL_SCROLL_MSG_SET_SIZE, (void *)(uintptr_t)report.pageSize, nullptr);
            FrameSend(scroll, CTL_SCROLL_MSG_SET_POS, (void *)(intptr_t)(i32)report.pageStart, nullptr);
        }
    }
    if (indicator) {
        FrameShow(indicator, !report.vertical);
        if (!report.vertical) {
            wchar_t text[32];
            if (selection) {
                swprintf(text, arrsize(text), L"%u/%u", (u32)report.selected + 1, report.total);
            }
            else {
                u32 pages = (u32)(((u64)report.total + report.pageSize - 1) / report.pageSize);
                swprintf(text, arrsize(text), L"%u/%u", report.pageStart / report.pageSize + 1, pages);
            }
            CtlTextSetText(indicator, text);
        }
    }
}

static void ShowSelection (FrameId id, CtlImeCandInstance * inst, const ImeCandReport & report) {
    i32 shown = -1;
    if (report.selected != -1 && (u32)report.selected >= report.pageStart &&
        (u32)report.selected - report.pageStart < report.curPageSize)
        shown = (i32)((u32)report.selected - report.pageStart);
    if (shown == inst->shownSelection)
        return;
    i32 old              = inst->shownSelection;
    inst->shownSelection = shown;
    if (old != -1) {
        if (FrameId entry = FrameGetChild(id, CHILD_CANDIDATE_FIRST + old))
            FrameSend(entry, CTLTEXTSEL_MSG_DESELECT, nullptr, nullptr);
    }
    if (shown != -1 && FrameIsValid(id)) {
        if (FrameId entry = FrameGetChild(id, CHILD_CANDIDATE_FIRST + shown))
            FrameSend(entry, CTLTEXTSEL_MSG_SELECT, nullptr, nullptr);
    }
}

static void OnReport (FrameId id, CtlImeCandInstance * inst, const FrameImeBlock * block) {
    ASSERT_TEXT(block, "candidates");
    ImeCandTexts texts;
    ReadTexts(&texts, block->data, block->words[REPORT_BLOCK_BYTES]);
    ImeCandReport report;
    CheckReport(block, texts, &report);

    SetEntries(id, inst, report, texts);
    if (!FrameIsValid(id))
        return;
    SetSideControls(id, report);
    if (!FrameIsValid(id))
        return;
    ShowSelection(id, inst, report);
    if (!FrameIsValid(id))
        return;
    if (report.vertical != (inst->vertical != 0))
        FrameInvalidateLayout(id);
    inst->pageStart = report.pageStart;
    inst->vertical  = report.vertical;
}

//============================================================================
// What the children tell
//============================================================================
static i32 ScrollTarget (FrameId scroll, const CtlImeCandInstance * inst, const FrameNotifyRecord * note) {
    i64 start = inst->pageStart;
    i64 target;
    switch (note->notifyId) {
        case CTL_SCROLL_NOTIFY_LINE_NEXT: target = start + 1; break;
        case CTL_SCROLL_NOTIFY_LINE_PREV: target = start - 1; break;
        case CTL_SCROLL_NOTIFY_POS:       target = (i32)(intptr_t)note->data; break;
        default: {
            u32 page = 0;
            FrameSend(scroll, CTL_SCROLL_MSG_GET_SIZE, nullptr, &page);
            target = note->notifyId == CTL_SCROLL_NOTIFY_PAGE_NEXT ? start + page - 1 : start - page + 1;
            break;
        }
    }
    if (target < INT32_MIN)
        target = INT32_MIN;
    if (target > INT32_MAX)
        target = INT32_MAX;
    return (i32)target;
}

static bool OnNotify (const FrameMsgHdr * hdr, const FrameNotifyRecord * note) {
    FrameId              id   = hdr->frameId;
    CtlImeCandInstance * inst = Instance(hdr);
    i32                  code = note->childCode;
    if (code >= CHILD_CANDIDATE_FIRST && code < CHILD_CANDIDATE_TERM) {
        if (note->notifyId != CTLTEXTSEL_NOTIFY_ACTIVATED)
            return false;
        GrDeviceImeCommand(nullptr, IME_CMD_SELECT, 0, inst->pageStart + (u32)(code - CHILD_CANDIDATE_FIRST));
        GrDeviceImeCommand(nullptr, IME_CMD_CLOSE_LIST, 0, 0);
        return true;
    }
    if ((code == CHILD_NEXT_PAGE || code == CHILD_PREV_PAGE) && note->notifyId == CTLBTN_NOTIFY_CLICKED) {
        if (code == CHILD_NEXT_PAGE)
            OsImeSendKey();
        else
            OsImeSendKey2();
        return true;
    }
    if (code == CHILD_SCROLL && note->notifyId >= CTL_SCROLL_NOTIFY_LINE_NEXT &&
        note->notifyId <= CTL_SCROLL_NOTIFY_POS) {
        FrameId scroll = note->childId;
        FrameSend(scroll, CTL_SCROLL_MSG_SET_POS, (void *)(intptr_t)ScrollTarget(scroll, inst, note), nullptr);
        if (!FrameIsValid(id) || !FrameIsValid(scroll))
            return true;
        i32 pos = 0;
        FrameSend(scroll, CTL_SCROLL_MSG_GET_POS, nullptr, &pos);
        GrDeviceImeCommand(nullptr, IME_CMD_SELECT_START, 0, (u32)pos);
        return true;
    }
    return false;
}

//============================================================================
// Layout and measure
//============================================================================
static FrameId ShownChild (FrameId id, i32 code) {
    FrameId child = FrameGetChild(id, code);
    return child && FrameIsShown(child) ? child : 0;
}

static void Layout (FrameId id, const CtlImeCandInstance * inst, float width, float height) {
    float right = width;
    for (i32 code : s_sideOrder) {
        FrameId child = ShownChild(id, code);
        if (!child)
            continue;
        Vec2 size = {};
        FrameMeasure(child, Vec2 { right, height }, &size);
        FrameSetRect(child, Vec2 { right - size.x, 0 }, Vec2 { size.x, height });
        right -= size.x + SideGap(inst, code);
    }
    if (right < 0)
        right = 0;
    float top  = height;
    float left = 0;
    for (i32 code = CHILD_CANDIDATE_FIRST; code < CHILD_CANDIDATE_TERM; ++code) {
        FrameId entry = ShownChild(id, code);
        if (!entry)
            continue;
        if (inst->vertical) {
            Vec2 size = {};
            FrameMeasure(entry, Vec2 { right, top }, &size);
            FrameSetRect(entry, Vec2 { 0, top - size.y }, Vec2 { right, size.y });
            top -= size.y;
        }
        else {
            Vec2 size = {};
            FrameMeasure(entry, Vec2 { right - left, height }, &size);
            float w = size.x < right - left ? size.x : right - left;
            if (w < 0)
                w = 0;
            FrameSetRect(entry, Vec2 { left, 0 }, Vec2 { w, height });
            left += w;
        }
    }
}

static void Measure (FrameId id, const CtlImeCandInstance * inst, const FrameMeasureData * measure) {
    float width = 0, height = 0;
    Vec2  avail = { measure->availWidth, measure->availHeight };
    for (i32 code = CHILD_CANDIDATE_FIRST; code < CHILD_CANDIDATE_TERM; ++code) {
        FrameId entry = ShownChild(id, code);
        if (!entry)
            continue;
        Vec2 size = {};
        FrameMeasure(entry, avail, &size);
        if (inst->vertical) {
            width = size.x > width ? size.x : width;
            height += size.y;
        }
        else {
            width += size.x;
            height = size.y > height ? size.y : height;
        }
    }
    if (inst->vertical && width < inst->setup.minWidthV)
        width = inst->setup.minWidthV;
    for (i32 code : s_sideOrder) {
        FrameId child = ShownChild(id, code);
        if (!child)
            continue;
        // An available width of 0 would read as unbounded.
        float left = avail.x > 0 ? avail.x - width : 0;
        if (avail.x > 0 && left < 1)
            left = 1;
        Vec2 size = {};
        FrameMeasure(child, Vec2 { left, height }, &size);
        width += SideGap(inst, code) + size.x;
    }
    measure->size[0] = width;
    measure->size[1] = height;
}

static void DrawBackground (FrameId id, const FrameBuildContent * build) {
    if (!(build->layers & 0x1u))
        return;
    u32         color    = IME_CAND_BACKGROUND;
    HGrMaterial material = GrBuildSolidColorMaterial(&color, FRAME_MATERIAL_FLAGS, 0);
    FrameSetLayerModel(id, FrameRectF { build->x0, build->y0, build->x1, build->y1 }, material, FrameUv { 1, 1 },
                       FrameUv { 0, 0 }, 0, nullptr);
    HandleClose(material);
}

//============================================================================
// The class
//============================================================================
static void Create (FrameId id, CtlImeCandInstance * inst) {
    CtlImeCandSetup * setup = &inst->setup;
    setup->nextPageProc     = NextPageProc;
    setup->prevPageProc     = PrevPageProc;
    setup->entryProc        = EntryProc;
    setup->scrollProc       = CtlScrollProc;
    setup->indicatorProc    = CtlTextProc;
    setup->prevPageGap      = 2;
    setup->scrollGap        = 0;
    setup->indicatorGap     = 6;
    setup->numberWidthH     = 16;
    setup->minWidthV        = 60;
    setup->numberWidthV     = 24;
    FrameSend(id, CTL_IME_CAND_MSG_SETUP, nullptr, setup);
    if (!FrameIsValid(id))
        return;
    FrameCreate(id, IME_CAND_STYLE_PAGE_BTN, CHILD_NEXT_PAGE, setup->nextPageProc, nullptr, nullptr);
    FrameCreate(id, IME_CAND_STYLE_PAGE_BTN, CHILD_PREV_PAGE, setup->prevPageProc, nullptr, nullptr);
    for (i32 code = CHILD_CANDIDATE_FIRST; code < CHILD_CANDIDATE_TERM; ++code)
        FrameCreate(id, IME_CAND_STYLE_ENTRY, code, setup->entryProc, nullptr, nullptr);
    FrameCreate(id, IME_CAND_STYLE_SCROLL, CHILD_SCROLL, setup->scrollProc, nullptr, nullptr);
    FrameCreate(id, IME_CAND_STYLE_INDICATOR, CHILD_INDICATOR, setup->indicatorProc, nullptr, nullptr);
}

i32 CtlImeCandProc (const FrameMsgHdr * hdr, void * data, void * result) {
    FrameId id = hdr->frameId;
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_CREATE:
            ((FrameClassCreate *)data)->baseProc = CtlDefProc;
            return 0;

        case FRAME_MSG_CREATED: {
            CtlImeCandInstance * inst = CtlInstanceCreate<CtlImeCandInstance>(hdr);
            inst->frameId             = id;
            Create(id, inst);
            if (!FrameIsValid(id))
                return 0;
            break;
        }

        case FRAME_MSG_DESTROY: {
            // A window destroyed before its creation finished never had an instance.
            if (CtlImeCandInstance * inst = TryInstance(hdr)) {
                CtlInstanceDestroy(hdr, inst);
            }
            break;
        }

        case FRAME_MSG_BUILD_CONTENT:
            DrawBackground(id, (const FrameBuildContent *)data);
            break;

        case FRAME_MSG_NOTIFY:
            if (OnNotify(hdr, (const FrameNotifyRecord *)data))
                return 0;
            break;

        case FRAME_MSG_CLIENT_RESIZED: {
            const FrameClientResizedData * placed = (const FrameClientResizedData *)data;
            if (CtlImeCandInstance * inst = TryInstance(hdr))
                Layout(id, inst, placed->width, placed->height);
            break;
        }

        case FRAME_MSG_MEASURE:
            if (CtlImeCandInstance * inst = TryInstance(hdr)) {
                Measure(id, inst, (const FrameMeasureData *)data);
                return 0;
            }
            break;

        case CTL_IME_MSG_REPORT:
            OnReport(id, Instance(hdr), (const FrameImeBlock *)data);
            return 0;

        case CTL_IME_CAND_MSG_SETUP:
            return 0;
    }
    return FrameCallNext(hdr, data, result);
}
