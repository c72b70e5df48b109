// CtlPage: the page control: pages shown one at a time under a row of tab buttons. A page is the child under its
// page code, its tab the child under ~code, so a child's sign tells the two apart and each code converts to the other.
#include "Engine/Controls/Ctl.h"

#include "Base/Rtl/Assert.h"
#include "Engine/Controls/CtlInt.h"

#include <math.h>
#include <stdint.h>

#define CTL_PAGE_TAB_STYLE       ((u32)CTLBTN_STYLE_CLICK_ON_PRESS | (u32)FRAME_STYLE_REARRANGE_PARENT)
#define CTL_PAGE_PAGE_STYLE_BITS FRAME_STYLE_REMEASURE_PARENT

struct CtlPageInstance {
    FrameId frameId = 0;
    i32     code    = -1;   // the current page, -1 none
};

static bool IsBtnCode (i32 code) {
    return code < 0;
}

// A skin's class slot that has no skin yet: it keeps the slot so that a later skin can take it over.
static i32 PassProc (const FrameMsgHdr * hdr, void * data, void * result) {
    return FrameCallNext(hdr, data, result);
}

static u32 TabCount (FrameId frameId) {
    u32 count = 0;
    for (FrameId child = FrameGetRelative(frameId, FRAME_REL_FIRST_CHILD, 0); child;
         child         = FrameGetRelative(frameId, FRAME_REL_NEXT_CHILD, child))
        count += IsBtnCode(FrameGetChildCode(child)) ? 1 : 0;
    return count;
}

bool CtlPageIsSingleTab (FrameId frameId) {
    return FrameTestStyles(frameId, CTL_PAGE_STYLE_HIDE_SINGLE_TAB) && TabCount(frameId) <= 1;
}

static CtlPageMetrics GetMetrics (FrameId frameId, bool single) {
    CtlPageMetrics metrics = {};
    FrameSend(frameId, CTL_PAGE_MSG_GET_METRICS, (void *)(uintptr_t)(single ? 1 : 0), &metrics);
    return metrics;
}

static FrameId PageFrame (FrameId frameId, i32 pageCode) {
    ASSERT_TEXT(!IsBtnCode(pageCode), "!IsBtnCode(pageCode)");
    FrameId itemFrame = FrameGetChild(frameId, pageCode);
    ASSERT_TEXT(itemFrame, "itemFrame");
    return itemFrame;
}

static FrameId TabFrame (FrameId frameId, i32 pageCode) {
    FrameId btnFrame = FrameGetChild(frameId, ~pageCode);
    ASSERT_TEXT(btnFrame, "btnFrame");
    return btnFrame;
}

//============================================================================
// Selecting and adding
//============================================================================
// False when the control did not survive the notification.
static bool CtlPageSelect (CtlPageInstance * inst, i32 pageCode, bool notify) {
    if (pageCode == inst->code)
        return true;
    FrameId id   = inst->frameId;
    FrameId page = PageFrame(id, pageCode);
    FrameId tab  = TabFrame(id, pageCode);
    if (inst->code >= 0) {
        FrameId oldPage = FrameGetChild(id, inst->code);
        FrameId oldTab  = FrameGetChild(id, ~inst->code);
        if (oldPage)
            FrameShow(oldPage, false);
        if (oldTab) {
            FrameSend(oldTab, CTLBTN_MSG_SET_CHECKED, (void *)0, nullptr);
            FrameSetDepth(oldTab, -1);
        }
    }
    FrameShow(page, true);
    FrameSend(tab, CTLBTN_MSG_SET_CHECKED, (void *)1, nullptr);
    FrameSetDepth(tab, 1);
    FrameClearContent(id);
    FrameInvalidateLayout(id);
    if (FrameTestStyles(id, CTL_PAGE_STYLE_FIT_CURRENT_HEIGHT | CTL_PAGE_STYLE_FIT_CURRENT_WIDTH))
        FrameUpdateLayout(id);
    inst->code = pageCode;
    FrameActivate(page);
    if (notify)
        FrameNotify(id, CTL_PAGE_NOTIFY_SELECTED, (void *)(intptr_t)pageCode, nullptr);
    return FrameIsValid(id);
}

static FrameId CtlPageAddPage (CtlPageInstance * inst, const CtlPageAddRecord & item) {
    ASSERT_TEXT(!IsBtnCode(item.pageCode), "!IsBtnCode(item.code)");
    FrameId id          = inst->frameId;
    bool    hadChildren = FrameGetRelative(id, FRAME_REL_FIRST_CHILD, 0) != 0;
    FrameId page = FrameCreate(id, item.pageStyle | CTL_PAGE_PAGE_STYLE_BITS, item.pageCode, item.pageProc,
                               item.pageParam, nullptr);
    FrameShow(page, false);
    FrameId tab = FrameCreate(id, CTL_PAGE_TAB_STYLE, ~item.pageCode, CtlBtnProc, item.tabParam, nullptr);
    FrameSetDepth(tab, -1);

    CtlPageMetrics metrics = GetMetrics(id, CtlPageIsSingleTab(id));
    FrameSetUserData(tab, (u32)FrameAddClass(tab, metrics.tabProc ? metrics.tabProc : PassProc, 0));
    FrameSetUserData(page, (u32)FrameAddClass(page, metrics.pageProc ? metrics.pageProc : PassProc, 0));

    const bool hideSingle = FrameTestStyles(id, CTL_PAGE_STYLE_HIDE_SINGLE_TAB) != 0;
    if (!hadChildren) {
        CtlPageSelect(inst, item.pageCode, false);
        if (hideSingle)
            FrameShow(tab, false);
    }
    else if (hideSingle) {
        for (FrameId child = FrameGetRelative(id, FRAME_REL_FIRST_CHILD, 0); child;
             child         = FrameGetRelative(id, FRAME_REL_NEXT_CHILD, child)) {
            if (child == page || child == tab)
                continue;
            u32 index = FrameGetUserData(child);
            if (IsBtnCode(FrameGetChildCode(child))) {
                FrameReplaceClass(child, index, metrics.tabProc ? metrics.tabProc : PassProc, 0);
                FrameShow(child, true);
            }
            else
                FrameReplaceClass(child, index, metrics.pageProc ? metrics.pageProc : PassProc, 0);
        }
    }
    FrameClearContent(id);
    FrameInvalidateLayout(id);
    return page;
}

//============================================================================
// Layout and measure
//============================================================================
static float MeasuredWidth (FrameId tab) {
    Vec2 dims;
    FrameMeasure(tab, Vec2 { 0, 0 }, &dims);
    return isfinite(dims.x) && dims.x > 0 ? dims.x : 0;
}

// The widest a tab may be so that the row fits: the widest tabs are cut first, down to an equal share.
static float TabCap (FrameId id, const CtlPageMetrics & metrics, float width) {
    const float available = fmaxf(0, width - metrics.tabLeftMargin);
    float       cap       = INFINITY;
    for (;;) {
        float sum   = 0;
        float below = -1;
        u32   count = 0;
        for (FrameId child = FrameGetRelative(id, FRAME_REL_FIRST_CHILD, 0); child;
             child         = FrameGetRelative(id, FRAME_REL_NEXT_CHILD, child)) {
            if (!IsBtnCode(FrameGetChildCode(child)) || !FrameIsShown(child))
                continue;
            float w = fminf(MeasuredWidth(child), cap);
            sum += metrics.tabSpacing + w;
            if (w < cap)
                below = fmaxf(below, w);
            ++count;
        }
        if (available >= sum)
            break;
        // Every tab already at the cap (none below it) would cut forever: they share the row equally instead.
        if (count && below < available / (float)count) {
            cap = available / (float)count;
            break;
        }
        if (!count)
            break;
        cap = below;
    }
    return cap;
}

static void CtlPageLayout (CtlPageInstance * inst, float width, float height) {
    FrameId        id       = inst->frameId;
    const bool     single   = CtlPageIsSingleTab(id);
    CtlPageMetrics metrics  = GetMetrics(id, single);
    const bool     wrap     = FrameTestStyles(id, CTL_PAGE_STYLE_WRAP_TABS) != 0;
    float          pageTall = height;
    if (!single) {
        const float cap = wrap ? INFINITY : TabCap(id, metrics, width);
        float       x   = metrics.tabLeftMargin;
        float       y   = height - metrics.tabRowHeight;
        for (FrameId child = FrameGetRelative(id, FRAME_REL_FIRST_CHILD, 0); child;
             child         = FrameGetRelative(id, FRAME_REL_NEXT_CHILD, child)) {
            if (!IsBtnCode(FrameGetChildCode(child)) || !FrameIsShown(child))
                continue;
            float w = fmaxf(fminf(MeasuredWidth(child), cap), metrics.minTabWidth);
            // A tab too wide for any row keeps the row it starts rather than leaving one empty.
            if (wrap && x > metrics.tabLeftMargin && width < x + metrics.tabSpacing + w) {
                x = metrics.tabLeftMargin;
                y -= metrics.tabRowHeight;
            }
            FrameSetRect(child, Vec2 { x, y }, Vec2 { w, metrics.tabRowHeight });
            x += w + metrics.tabSpacing;
        }
        pageTall = fmaxf(0, y - metrics.tabGap);
    }
    for (FrameId child = FrameGetRelative(id, FRAME_REL_FIRST_CHILD, 0); child;
         child         = FrameGetRelative(id, FRAME_REL_NEXT_CHILD, child)) {
        if (IsBtnCode(FrameGetChildCode(child)))
            continue;
        FrameSetRect(child, Vec2 { 0, 0 }, Vec2 { width, pageTall });
        // Wrapped rows change the measured height, which the parent must hear of.
        if (wrap) {
            FrameUpdateLayout(id);
            if (!FrameIsValid(id))
                return;
        }
    }
}

static void CtlPageMeasure (CtlPageInstance * inst, const FrameMeasureData * measure) {
    FrameId    id     = inst->frameId;
    const bool single = CtlPageIsSingleTab(id);
    Vec2       best   = { 0, 0 };
    Vec2       curr   = { 0, 0 };
    for (FrameId child = FrameGetRelative(id, FRAME_REL_FIRST_CHILD, 0); child;
         child         = FrameGetRelative(id, FRAME_REL_NEXT_CHILD, child)) {
        i32 code = FrameGetChildCode(child);
        if (IsBtnCode(code))
            continue;
        Vec2 dims;
        FrameMeasure(child, Vec2 { measure->availWidth, measure->availHeight }, &dims);
        best.x = fmaxf(best.x, dims.x);
        best.y = fmaxf(best.y, dims.y);
        if (code == inst->code)
            curr = dims;
    }
    if (FrameTestStyles(id, CTL_PAGE_STYLE_FIT_CURRENT_HEIGHT))
        best.y = curr.y;
    if (FrameTestStyles(id, CTL_PAGE_STYLE_FIT_CURRENT_WIDTH))
        best.x = curr.x;
    CtlPageMetrics metrics = GetMetrics(id, single);
    if (FrameTestStyles(id, CTL_PAGE_STYLE_WRAP_TABS)) {
        float lowest = INFINITY, highest = -INFINITY, tallest = 0;
        for (FrameId child = FrameGetRelative(id, FRAME_REL_FIRST_CHILD, 0); child;
             child         = FrameGetRelative(id, FRAME_REL_NEXT_CHILD, child)) {
            if (!IsBtnCode(FrameGetChildCode(child)) || !FrameIsShown(child))
                continue;
            FrameRectInfo info;
            FrameGetRectInfo(&info, child);
            lowest  = fminf(lowest, info.y);
            highest = fmaxf(highest, info.y);
            tallest = fmaxf(tallest, info.height);
        }
        if (tallest > 0)
            best.y += metrics.tabRowHeight * floorf((highest - lowest) / tallest);
    }
    if (!single)
        best.y += metrics.tabRowHeight;
    measure->size[0] = best.x;
    measure->size[1] = best.y;
}

//============================================================================
// The class
//============================================================================
static CtlPageInstance * Instance (const FrameMsgHdr * hdr) {
    ASSERT_TEXT(hdr->param && *hdr->param, "obj");
    return (CtlPageInstance *)*hdr->param;
}

i32 CtlPageProc (const FrameMsgHdr * hdr, void * data, void * result) {
    FrameId id = hdr->frameId;
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_CREATE:
            ((FrameClassCreate *)data)->baseProc = CtlDefProc;
            break;

        case FRAME_MSG_CREATE: {
            ASSERT_TEXT(!*hdr->param, "!obj");
            CtlPageInstance * inst = new (MEM_ALLOC(sizeof(CtlPageInstance))) CtlPageInstance();
            inst->frameId          = id;
            *hdr->param            = inst;
            break;
        }

        case FRAME_MSG_DESTROY:
            CtlInstanceDestroy(hdr, Instance(hdr));
            break;

        case FRAME_MSG_NOTIFY: {
            const FrameNotifyRecord * record = (const FrameNotifyRecord *)data;
            if (FrameGetParent(record->childId) != id)
                break;
            if (!IsBtnCode(record->childCode)) {
                CtlPageNote note = { record->childCode, record->notifyId, record->data };
                FrameNotify(id, CTL_PAGE_NOTIFY_PAGE, &note, nullptr);
                if (!FrameIsValid(id))
                    return 0;
            }
            else if (record->notifyId == CTLBTN_NOTIFY_CLICKED) {
                if (!CtlPageSelect(Instance(hdr), ~record->childCode, true))
                    return 0;
            }
            break;
        }

        case FRAME_MSG_CLIENT_RESIZED: {
            const FrameClientResizedData * placed = (const FrameClientResizedData *)data;
            CtlPageLayout(Instance(hdr), placed->width, placed->height);
            if (!FrameIsValid(id))
                return 0;
            break;
        }

        case FRAME_MSG_MEASURE: {
            i32 answer = FrameCallNext(hdr, data, result);
            if (FrameIsValid(id))
                CtlPageMeasure(Instance(hdr), (const FrameMeasureData *)data);
            return answer;
        }

        case CTL_PAGE_MSG_ADD: {
            ASSERT(data);
            FrameId page = CtlPageAddPage(Instance(hdr), *(const CtlPageAddRecord *)data);
            if (result)
                *(FrameId *)result = page;
            break;
        }

        case CTL_PAGE_MSG_DISABLE:
        case CTL_PAGE_MSG_ENABLE: {
            i32 pageCode = (i32)(intptr_t)data;
            ASSERT_TEXT(!IsBtnCode(pageCode), "!IsBtnCode(pageCode)");
            FrameEnable(TabFrame(id, pageCode), hdr->msgId == CTL_PAGE_MSG_ENABLE);
            break;
        }

        case CTL_PAGE_MSG_GET_CURRENT:
            ASSERT_TEXT(result, "code");
            *(i32 *)result = Instance(hdr)->code;
            break;

        case CTL_PAGE_MSG_GET_PAGE: {
            i32 pageCode = (i32)(intptr_t)data;
            ASSERT_TEXT(!IsBtnCode(pageCode), "!IsBtnCode(pageCode)");
            ASSERT_TEXT(result, "itemFrame");
            *(FrameId *)result = FrameGetChild(id, pageCode);
            break;
        }

        case CTL_PAGE_MSG_GET_PAGE_CODE: {
            i32 btnCode = (i32)(intptr_t)data;
            ASSERT_TEXT(IsBtnCode(btnCode), "IsBtnCode(btnCode)");
            ASSERT_TEXT(result, "pageCode");
            *(i32 *)result = ~btnCode;
            break;
        }

        case CTL_PAGE_MSG_IS_PAGE_ENABLED: {
            i32 pageCode = (i32)(intptr_t)data;
            ASSERT_TEXT(result, "isEnabled");
            ASSERT_TEXT(!IsBtnCode(pageCode), "!IsBtnCode(pageCode)");
            *(u32 *)result = FrameIsEnabled(TabFrame(id, pageCode)) ? 1 : 0;
            break;
        }

        case CTL_PAGE_MSG_SELECT: {
            i32 pageCode = (i32)(intptr_t)data;
            ASSERT_TEXT(!IsBtnCode(pageCode), "!IsBtnCode(code)");
            if (!CtlPageSelect(Instance(hdr), pageCode, false))
                return 0;
            break;
        }

        case CTL_PAGE_MSG_GET_METRICS: {
            ASSERT(result);
            CtlPageMetrics metrics = { nullptr, nullptr, 0, 1, 0, 20, 0 };
            *(CtlPageMetrics *)result = metrics;
            return 0;
        }
    }
    return FrameCallNext(hdr, data, result);
}

//============================================================================
// Wrappers
//============================================================================
FrameId CtlPageAdd (FrameId frameId, void * tabParam, u32 pageStyle, i32 pageCode, FrameProc pageProc,
                    void * pageParam) {
    CtlPageAddRecord item = { tabParam, pageStyle, pageCode, pageProc, pageParam };
    FrameId          page = 0;
    FrameSend(frameId, CTL_PAGE_MSG_ADD, &item, &page);
    return page;
}

FrameId CtlPageGetPage (FrameId frameId, i32 pageCode) {
    FrameId page = 0;
    FrameSend(frameId, CTL_PAGE_MSG_GET_PAGE, (void *)(intptr_t)pageCode, &page);
    return page;
}

i32 CtlPageGetPageCode (FrameId frameId, i32 btnCode) {
    i32 pageCode = 0;
    FrameSend(frameId, CTL_PAGE_MSG_GET_PAGE_CODE, (void *)(intptr_t)btnCode, &pageCode);
    return pageCode;
}

u32 CtlPageIsPageEnabled (FrameId frameId, i32 pageCode) {
    u32 enabled = 0;
    FrameSend(frameId, CTL_PAGE_MSG_IS_PAGE_ENABLED, (void *)(intptr_t)pageCode, &enabled);
    return enabled;
}
