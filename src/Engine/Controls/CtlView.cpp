// CtlView: the scrolling view: one page frame seen through a clipping container, an optional header above it and
// the scroll bars the page's size calls for, made, placed and destroyed by every layout.
#include "Engine/Controls/Ctl.h"
#include "Engine/Controls/CtlInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"

#include <math.h>
#include <new>
#include <stdint.h>
#include <string.h>

#define CTL_VIEW_LINE_STEP   32
#define CTL_VIEW_WHEEL_NOTCH 120.0f
// Children re-measure and re-arrange the view when their layout changes.
#define CTL_VIEW_CHILD_STYLE (FRAME_STYLE_REARRANGE_PARENT | FRAME_STYLE_REMEASURE_PARENT)
#define CTL_VIEW_BAR_STYLE   FRAME_STYLE_REARRANGE_PARENT
#define CTL_VIEW_BAR_GAP     4.0f
// Within this much the page still counts as fitting, so that rounding never brings a bar.
#define CTL_VIEW_FIT_SLACK   0.1f

// The header across the full free width at the top, its height taken out of the free rect.
#define CTL_VIEW_HEADER_PLACE (FRAME_MARGINS_TOP | FRAME_MARGINS_FILL_WIDTH | FRAME_MARGINS_TAKE_HEIGHT)
#define CTL_VIEW_VERT_PLACE   (FRAME_MARGINS_FILL_HEIGHT | FRAME_MARGINS_TAKE_WIDTH)
#define CTL_VIEW_HORZ_PLACE   (FRAME_MARGINS_FILL_WIDTH | FRAME_MARGINS_TAKE_HEIGHT)
#define CTL_VIEW_REST_PLACE   (FRAME_MARGINS_FILL_WIDTH | FRAME_MARGINS_FILL_HEIGHT)

struct CtlViewInstance {
    i32               lineStep;
    FrameId           frameId;
    i32               showBars;
    CWheelAccumulator wheel;
};

static CtlViewInstance * Instance (const FrameMsgHdr * hdr) {
    ASSERT(hdr->param);
    ASSERT_TEXT(*hdr->param, "ptr");
    return (CtlViewInstance *)*hdr->param;
}

//============================================================================
// Numbers: page sizes are floats, bar positions whole units
//============================================================================
static i32 SaturateI32 (double value) {
    if (!(value > (double)INT32_MIN))
        return value != value ? 0 : INT32_MIN;
    if (value > (double)INT32_MAX)
        return INT32_MAX;
    return (i32)value;
}

static i32 CeilI32 (float value) {
    return SaturateI32(ceil((double)value));
}

static i32 FloorI32 (float value) {
    return SaturateI32(floor((double)value));
}

static u32 RoundU32 (float value) {
    double rounded = round((double)value);
    if (!(rounded > 0))
        return 0;
    return rounded >= 4294967295.0 ? 0xFFFFFFFFu : (u32)rounded;
}

static bool RectIsValid (const FrameRectF & rect) {
    return rect.x1 >= rect.x0 && rect.y1 >= rect.y0;
}

//============================================================================
// Children
//============================================================================
static FrameId Container (FrameId view) {
    return FrameGetChild(view, CTL_VIEW_CHILD_CONTAINER);
}

static FrameId Page (FrameId view) {
    FrameId container = Container(view);
    return container ? FrameGetChild(container, 0) : 0;
}

static CtlViewScrollData BarData (FrameId bar) {
    CtlViewScrollData scrollData = {};
    if (!bar)
        return scrollData;
    FrameSend(bar, CTL_SCROLL_MSG_GET_SIZE, nullptr, &scrollData.size);
    FrameSend(bar, CTL_SCROLL_MSG_GET_RANGE, nullptr, &scrollData.range);
    FrameSend(bar, CTL_SCROLL_MSG_GET_POS, nullptr, &scrollData.pos);
    return scrollData;
}

static i32 BarPos (FrameId bar) {
    i32 pos = 0;
    if (bar)
        FrameSend(bar, CTL_SCROLL_MSG_GET_POS, nullptr, &pos);
    return pos;
}

// The size the view last gave the page: it is placed from its bottom-left corner.
static Vec2 PageSize (FrameId page) {
    FramePlacement placement;
    FrameGetPosition(page, &placement);
    return Vec2 { placement.x1 - placement.x0, placement.y1 - placement.y0 };
}

// The page moves against the bars: right as the horizontal position grows, up as the vertical one does.
static void UpdatePageOffset (FrameId view) {
    FrameId container = Container(view);
    if (!container)
        return;
    i64 x = -(i64)BarPos(FrameGetChild(view, CTL_VIEW_CHILD_HORZ_SCROLL));
    i64 y = BarPos(FrameGetChild(view, CTL_VIEW_CHILD_VERT_SCROLL));
    FrameSetScrollOffset(container, (i32)(x < INT32_MIN ? INT32_MIN : x > INT32_MAX ? INT32_MAX : x), (i32)y);
}

static void SmoothBy (FrameId bar, i64 delta) {
    delta = delta < INT32_MIN ? INT32_MIN : delta > INT32_MAX ? INT32_MAX : delta;
    FrameSend(bar, CTL_SCROLL_MSG_SMOOTH, (void *)(intptr_t)(i32)delta, nullptr);
}

static void SetBarPos (FrameId view, FrameId bar, i32 pos) {
    if (!bar || BarPos(bar) == pos)
        return;
    FrameSend(bar, CTL_SCROLL_MSG_SET_POS, (void *)(intptr_t)pos, nullptr);
    if (FrameIsValid(view))
        UpdatePageOffset(view);
}

static void CreatePage (FrameId view, const CtlViewCreateData * page) {
    ASSERT(page);
    FrameId container = Container(view);
    if (!container)
        return;
    FrameDestroyChildren(container);
    FrameCreate(container, page->style | CTL_VIEW_CHILD_STYLE, 0, page->proc, page->createParam, nullptr);
}

static void CreateHeader (FrameId view, const CtlViewCreateData * header) {
    ASSERT(header);
    if (FrameId old = FrameGetChild(view, CTL_VIEW_CHILD_HEADER))
        FrameDestroy(old);
    if (FrameIsValid(view))
        FrameCreate(view, header->style | CTL_VIEW_CHILD_STYLE, CTL_VIEW_CHILD_HEADER, header->proc,
                    header->createParam, nullptr);
}

//============================================================================
// Layout
//============================================================================
// Makes or destroys one bar and places a needed one against its edge of the free rect, leaving a gap beside it.
// Returns the bar, 0 when there is none.
static FrameId FitBar (const CtlViewInstance * inst, FrameId bar, bool needed, u32 barStyle, i32 childCode, u32 edge,
                       u32 place, FrameProc skin, FrameRectF * free) {
    FrameId view = inst->frameId;
    if (!needed) {
        if (bar)
            FrameDestroy(bar);
        return 0;
    }
    if (!bar) {
        bar = FrameCreate(view, barStyle, childCode, CtlScrollProc, nullptr, nullptr);
        if (!bar || !FrameIsValid(view))
            return 0;
        if (skin)
            FrameAddClass(bar, skin, 0);
        if (!FrameIsValid(bar))
            return 0;
    }
    FrameShow(bar, inst->showBars != 0);
    FrameMarginsPlace(bar, edge | place, free, nullptr);
    FrameMarginsInset(free, CTL_VIEW_BAR_GAP, edge);
    return FrameIsValid(bar) ? bar : 0;
}

static void Layout (CtlViewInstance * inst, u32 style, float width, float height) {
    FrameId view = inst->frameId;
    FrameId page = Page(view);
    if (!page)
        return;
    FrameId    header      = FrameGetChild(view, CTL_VIEW_CHILD_HEADER);
    FrameId    hbar        = FrameGetChild(view, CTL_VIEW_CHILD_HORZ_SCROLL);
    FrameId    vbar        = FrameGetChild(view, CTL_VIEW_CHILD_VERT_SCROLL);
    const bool hAllowed    = (style & (CTL_VIEW_STYLE_SCROLL_ON_BOTTOM | CTL_VIEW_STYLE_SCROLL_ON_TOP)) != 0;
    const bool vAllowed    = (style & (CTL_VIEW_STYLE_SCROLL_ON_LEFT | CTL_VIEW_STYLE_SCROLL_ON_RIGHT)) != 0;
    const bool always      = (style & CTL_VIEW_STYLE_SCROLL_ALWAYS) != 0;
    const bool headerShown = header && FrameIsShown(header);

    // What the header leaves decides whether the bars are needed.
    FrameRectF free = { 0, 0, width, height };
    if (headerShown) {
        Vec2 occupied = { 0, 0 };
        FrameMarginsMeasure(header, CTL_VIEW_HEADER_PLACE, &free, &occupied, nullptr);
        if (!FrameIsValid(view))
            return;
        ASSERT_TEXT(RectIsValid(free), "MathRectIsValid(rect)");
    }
    const float freeWidth  = free.x1 - free.x0;
    const float freeHeight = free.y1 - free.y0;
    Vec2        pageSize   = { 0, 0 };
    FrameMeasure(page, Vec2 { hAllowed ? 0 : freeWidth, vAllowed ? 0 : freeHeight }, &pageSize);
    if (!FrameIsValid(view) || !FrameIsValid(page))
        return;

    free                               = { 0, 0, width, height };
    const Vec2              pageBefore = PageSize(page);
    const CtlViewScrollData hBefore    = BarData(hbar);
    const CtlViewScrollData vBefore    = BarData(vbar);

    FrameProc skin = nullptr;
    FrameSend(view, CTL_VIEW_MSG_GET_SKIN, nullptr, &skin);
    if (!FrameIsValid(view) || Page(view) != page)
        return;
    header = FrameGetChild(view, CTL_VIEW_CHILD_HEADER);
    hbar   = FrameGetChild(view, CTL_VIEW_CHILD_HORZ_SCROLL);
    vbar   = FrameGetChild(view, CTL_VIEW_CHILD_VERT_SCROLL);

    // Both decisions use the space before any bar took its share: a vertical bar that narrows the viewport does
    // not bring a horizontal one in the same layout.
    const bool vNeeded = vAllowed && (always || pageSize.y > freeHeight + CTL_VIEW_FIT_SLACK);
    const u32  vEdge   = (style & CTL_VIEW_STYLE_SCROLL_ON_LEFT) ? FRAME_MARGINS_LEFT : FRAME_MARGINS_RIGHT;
    vbar = FitBar(inst, vbar, vNeeded, CTL_VIEW_BAR_STYLE, CTL_VIEW_CHILD_VERT_SCROLL, vEdge, CTL_VIEW_VERT_PLACE, skin,
                  &free);
    if (!FrameIsValid(view))
        return;
    const bool hNeeded = hAllowed && (always || pageSize.x > freeWidth + CTL_VIEW_FIT_SLACK);
    const u32  hEdge   = (style & CTL_VIEW_STYLE_SCROLL_ON_BOTTOM) ? FRAME_MARGINS_BOTTOM : FRAME_MARGINS_TOP;
    hbar               = FitBar(inst, hbar, hNeeded, (u32)CTL_SCROLL_STYLE_HORIZONTAL | CTL_VIEW_BAR_STYLE,
                                CTL_VIEW_CHILD_HORZ_SCROLL, hEdge, CTL_VIEW_HORZ_PLACE, skin, &free);
    if (!FrameIsValid(view))
        return;

    if (headerShown && FrameIsValid(header)) {
        FrameMarginsPlace(header, CTL_VIEW_HEADER_PLACE, &free, nullptr);
        if (!FrameIsValid(view))
            return;
    }
    ASSERT_TEXT(RectIsValid(free), "MathRectIsValid(rect)");
    const float viewWidth  = free.x1 - free.x0;
    const float viewHeight = free.y1 - free.y0;
    if (viewWidth != freeWidth || viewHeight != freeHeight) {
        FrameMeasure(page, Vec2 { hbar ? 0 : viewWidth, vbar ? 0 : viewHeight }, &pageSize);
        if (!FrameIsValid(view) || !FrameIsValid(page))
            return;
    }

    if (vbar) {
        CtlScrollRange range = { 0, CeilI32(pageSize.y) };
        FrameSend(vbar, CTL_SCROLL_MSG_SET_SIZE, (void *)(uintptr_t)RoundU32(viewHeight), nullptr);
        FrameSend(vbar, CTL_SCROLL_MSG_SET_RANGE, &range, nullptr);
    }
    if (hbar) {
        CtlScrollRange range = { 0, CeilI32(pageSize.x) };
        FrameSend(hbar, CTL_SCROLL_MSG_SET_SIZE, (void *)(uintptr_t)RoundU32(viewWidth), nullptr);
        FrameSend(hbar, CTL_SCROLL_MSG_SET_RANGE, &range, nullptr);
    }

    if (FrameId container = Container(view))
        FrameMarginsPlace(container, CTL_VIEW_REST_PLACE, &free, nullptr);
    if (!FrameIsValid(view) || !FrameIsValid(page))
        return;

    // A tall page stands below the viewport's bottom so that its top meets the viewport's top; the vertical
    // position lifts it from there.
    float x = (style & CTL_VIEW_STYLE_ALIGN_RIGHT) && viewWidth > pageSize.x ? viewWidth - pageSize.x : 0;
    float y = (style & CTL_VIEW_STYLE_ALIGN_BOTTOM) && viewHeight > pageSize.y ? 0 : viewHeight - pageSize.y;
    FrameSetRect(page, Vec2 { x, y }, pageSize);
    UpdatePageOffset(view);

    const bool wheel = inst->showBars && (hbar || vbar);
    FrameSetMouseFlags(view, wheel ? FRAME_MOUSE_WHEEL : 0, wheel ? 0 : FRAME_MOUSE_WHEEL);

    if (pageBefore.x != pageSize.x || pageBefore.y != pageSize.y) {
        CtlViewResizeInfo info = { pageBefore, hBefore, vBefore, pageSize, BarData(hbar), BarData(vbar) };
        FrameNotify(view, CTL_VIEW_NOTIFY_RESIZED, &info, nullptr);
    }
}

//============================================================================
// Input and requests
//============================================================================
static void OnWheel (CtlViewInstance * inst, const FrameMouseMsg * mouse) {
    float delta;
    memcpy(&delta, &mouse->button, sizeof(delta));
    // One line per message, however many notches it held.
    float   taken = inst->wheel.Add(delta);
    FrameId bar   = FrameGetChild(inst->frameId, CTL_VIEW_CHILD_VERT_SCROLL);
    if (!bar)
        bar = FrameGetChild(inst->frameId, CTL_VIEW_CHILD_HORZ_SCROLL);
    if (taken != 0 && bar)
        SmoothBy(bar, taken > 0 ? -(i64)inst->lineStep : (i64)inst->lineStep);
}

// False when the notification is not a bar's request.
static bool OnBarNotify (CtlViewInstance * inst, const FrameNotifyRecord * record) {
    FrameId bar  = record->childId;
    i64     step = inst->lineStep;
    switch (record->notifyId) {
        case CTL_SCROLL_NOTIFY_LINE_NEXT:
            SmoothBy(bar, step);
            return true;
        case CTL_SCROLL_NOTIFY_LINE_PREV:
            SmoothBy(bar, -step);
            return true;
        case CTL_SCROLL_NOTIFY_PAGE_NEXT:
            SmoothBy(bar, (i64)BarData(bar).size - step);
            return true;
        case CTL_SCROLL_NOTIFY_PAGE_PREV:
            SmoothBy(bar, step - (i64)BarData(bar).size);
            return true;
        case CTL_SCROLL_NOTIFY_POS: {
            FrameId view = inst->frameId;
            FrameSend(bar, CTL_SCROLL_MSG_SET_POS, record->data, nullptr);
            if (FrameIsValid(view))
                UpdatePageOffset(view);
            return true;
        }
    }
    return false;
}

// False when the notification goes to default processing.
static bool OnNotify (CtlViewInstance * inst, const FrameNotifyRecord * record) {
    switch (record->childCode) {
        case CTL_VIEW_CHILD_CONTAINER:
            // The page's notification, which the container made its own, becomes the view's.
            if (record->notifyId < FRAME_NOTIFY_EX)
                return false;
            FrameNotify(inst->frameId, record->notifyId, record->data, record->result);
            return true;
        case CTL_VIEW_CHILD_HORZ_SCROLL:
        case CTL_VIEW_CHILD_VERT_SCROLL:
            return OnBarNotify(inst, record);
    }
    return false;
}

static void EnsureVisible (FrameId view, const FrameRectF * rect) {
    ASSERT_TEXT(rect && RectIsValid(*rect), "MathRectIsValid(data)");
    if (FrameId hbar = FrameGetChild(view, CTL_VIEW_CHILD_HORZ_SCROLL)) {
        CtlScrollRange span = { FloorI32(rect->x0), CeilI32(rect->x1) };
        FrameSend(hbar, CTL_SCROLL_MSG_SHOW_SPAN, &span, nullptr);
        if (!FrameIsValid(view))
            return;
    }
    // Page y grows upwards, vertical positions downwards from the page's top.
    if (FrameId vbar = FrameGetChild(view, CTL_VIEW_CHILD_VERT_SCROLL)) {
        i64            top  = BarData(vbar).range.max;
        CtlScrollRange span = { SaturateI32((double)(top - CeilI32(rect->y1))),
                                SaturateI32((double)(top - FloorI32(rect->y0))) };
        FrameSend(vbar, CTL_SCROLL_MSG_SHOW_SPAN, &span, nullptr);
    }
}

static void AnswerGamepadTarget (FrameId view, FrameGamepadSnapAnswer * answer) {
    FrameId page = Page(view);
    if (!page || !answer)
        return;
    FrameId bar = FrameGetChild(view, CTL_VIEW_CHILD_VERT_SCROLL);
    if (!bar)
        bar = FrameGetChild(view, CTL_VIEW_CHILD_HORZ_SCROLL);
    if ((answer->ancestorQuery & 0x1) && bar) {
        answer->frame = bar;
        answer->flags |= 0x1;
    }
    else {
        answer->frame = page;
    }
}

static void Measure (FrameId view, const FrameMeasureData * measure) {
    FrameId page = Page(view);
    if (!page)
        return;
    Vec2 size = { 0, 0 };
    FrameMeasure(page, Vec2 { measure->availWidth, measure->availHeight }, &size);
    if (!FrameIsValid(view))
        return;
    measure->size[0] = fminf(size.x, measure->availWidth);
    measure->size[1] = fminf(size.y, measure->availHeight);
}

static void WriteScrollData (void * result, FrameId bar) {
    ASSERT_TEXT(result, "scrollData");
    *(CtlViewScrollData *)result = BarData(bar);
}

//============================================================================
// The classes
//============================================================================
i32 CtlViewContainerProc (const FrameMsgHdr * hdr, void * data, void * result) {
    if (hdr->msgId == FRAME_MSG_NOTIFY) {
        const FrameNotifyRecord * record = (const FrameNotifyRecord *)data;
        if (record->notifyId >= FRAME_NOTIFY_EX) {
            FrameNotify(hdr->frameId, record->notifyId, record->data, record->result);
            return 0;
        }
    }
    return FrameCallNext(hdr, data, result);
}

i32 CtlViewProc (const FrameMsgHdr * hdr, void * data, void * result) {
    FrameId id = hdr->frameId;
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_CREATE:
            ((FrameClassCreate *)data)->baseProc = CtlDefProc;
            return 0;

        case FRAME_MSG_CREATE: {
            ASSERT_TEXT(!*hdr->param, "!*hdr.param");
            ASSERT_TEXT(
                !((hdr->style & CTL_VIEW_STYLE_SCROLL_ON_LEFT) && (hdr->style & CTL_VIEW_STYLE_SCROLL_ON_RIGHT)),
                "!(FrameTestStyles(m_frame, CTL_VIEW_STYLE_SCROLL_ON_LEFT) && "
                "FrameTestStyles(m_frame, CTL_VIEW_STYLE_SCROLL_ON_RIGHT))");
            ASSERT_TEXT(
                !((hdr->style & CTL_VIEW_STYLE_SCROLL_ON_BOTTOM) && (hdr->style & CTL_VIEW_STYLE_SCROLL_ON_TOP)),
                "!(FrameTestStyles(m_frame, CTL_VIEW_STYLE_SCROLL_ON_BOTTOM) && "
                "FrameTestStyles(m_frame, CTL_VIEW_STYLE_SCROLL_ON_TOP))");
            CtlViewInstance * inst = new (MEM_ALLOC(sizeof(CtlViewInstance))) CtlViewInstance();
            inst->lineStep         = CTL_VIEW_LINE_STEP;
            inst->frameId          = id;
            inst->showBars         = 1;
            inst->wheel.Init(CTL_VIEW_WHEEL_NOTCH, CWheelAccumulator::FLAG_RESET_ON_REVERSAL);
            *hdr->param = inst;
            FrameId container =
                FrameCreate(id, CTL_VIEW_CHILD_STYLE, CTL_VIEW_CHILD_CONTAINER, CtlViewContainerProc, nullptr, nullptr);
            if (!FrameIsValid(id) || !container)
                return 0;
            FrameSetScrollOffset(container, 0, 0);
            FrameSetMouseFlags(container, 0, 0xFFFFFFFFu);
            const CtlViewCreateData * page = data ? *(const CtlViewCreateData * const *)data : nullptr;
            if (page)
                CreatePage(id, page);
            return 0;
        }

        case FRAME_MSG_DESTROY: {
            CtlInstanceDestroy(hdr, Instance(hdr));
            return 0;
        }

        case FRAME_MSG_FOCUS:
            if (FrameId page = Page(id)) {
                FrameDispatch(page, FRAME_MSG_FOCUS, data, result);
                if (!FrameIsValid(id))
                    return 0;
            }
            break;

        case FRAME_MSG_GAMEPAD_SNAP:
            AnswerGamepadTarget(id, (FrameGamepadSnapAnswer *)result);
            break;

        case FRAME_MSG_WHEEL:
            OnWheel(Instance(hdr), (const FrameMouseMsg *)data);
            if (!FrameIsValid(id))
                return 0;
            break;

        case FRAME_MSG_NOTIFY:
            if (OnNotify(Instance(hdr), (const FrameNotifyRecord *)data))
                return 0;
            break;

        case FRAME_MSG_CLIENT_RESIZED: {
            const FrameClientResizedData * resized = (const FrameClientResizedData *)data;
            Layout(Instance(hdr), hdr->style, resized->width, resized->height);
            if (!FrameIsValid(id))
                return 0;
            break;
        }

        case FRAME_MSG_MEASURE:
            if (Page(id)) {
                Measure(id, (const FrameMeasureData *)data);
                return 0;
            }
            break;

        case CTL_VIEW_MSG_GET_HEADER:
            ASSERT_TEXT(result, "headerId");
            *(FrameId *)result = FrameGetChild(id, CTL_VIEW_CHILD_HEADER);
            break;

        case CTL_VIEW_MSG_GET_HORZ_SCROLL_DATA:
            WriteScrollData(result, FrameGetChild(id, CTL_VIEW_CHILD_HORZ_SCROLL));
            break;

        case CTL_VIEW_MSG_GET_PAGE:
            ASSERT_TEXT(result, "pageId");
            *(FrameId *)result = Page(id);
            break;

        case CTL_VIEW_MSG_GET_SCROLL_DATA:
            WriteScrollData(result, FrameGetChild(id, CTL_VIEW_CHILD_VERT_SCROLL));
            break;

        case CTL_VIEW_MSG_SET_LAYOUT_VALUE:
            Instance(hdr)->showBars = data != nullptr;
            FrameInvalidateLayout(id);
            break;

        case CTL_VIEW_MSG_ENSURE_VISIBLE:
            EnsureVisible(id, (const FrameRectF *)data);
            if (!FrameIsValid(id))
                return 0;
            break;

        case CTL_VIEW_MSG_CREATE_HEADER:
            CreateHeader(id, (const CtlViewCreateData *)data);
            if (!FrameIsValid(id))
                return 0;
            break;

        case CTL_VIEW_MSG_SET_HORZ_SCROLL_POS:
            SetBarPos(id, FrameGetChild(id, CTL_VIEW_CHILD_HORZ_SCROLL), (i32)(intptr_t)data);
            if (!FrameIsValid(id))
                return 0;
            break;

        case CTL_VIEW_MSG_SET_PARAM:
            Instance(hdr)->lineStep = (i32)(intptr_t)data;
            break;

        case CTL_VIEW_MSG_CREATE_PAGE:
            CreatePage(id, (const CtlViewCreateData *)data);
            if (!FrameIsValid(id))
                return 0;
            break;

        case CTL_VIEW_MSG_SET_SCROLL_POS:
            SetBarPos(id, FrameGetChild(id, CTL_VIEW_CHILD_VERT_SCROLL), (i32)(intptr_t)data);
            if (!FrameIsValid(id))
                return 0;
            break;

        case CTL_VIEW_MSG_SHOW_HEADER: {
            FrameId header = FrameGetChild(id, CTL_VIEW_CHILD_HEADER);
            ASSERT_TEXT(header, "headerId");
            FrameShow(header, data != nullptr);
            if (FrameIsValid(id))
                FrameInvalidateLayout(id);
            break;
        }

        default:
            // A caller may send the page's own messages to the view.
            if (hdr->msgId >= FRAME_MSG_EX) {
                if (FrameId page = Page(id)) {
                    FrameSend(page, hdr->msgId, data, result);
                    if (!FrameIsValid(id))
                        return 0;
                }
            }
            break;
    }
    return FrameCallNext(hdr, data, result);
}

//============================================================================
// Wrappers
//============================================================================
FrameId CtlViewGetHeader (FrameId frameId) {
    ASSERT(frameId);
    FrameId header = 0;
    FrameSend(frameId, CTL_VIEW_MSG_GET_HEADER, nullptr, &header);
    return header;
}

void CtlViewGetHorzScrollData (FrameId frameId, CtlViewScrollData * scrollData) {
    ASSERT(frameId);
    FrameSend(frameId, CTL_VIEW_MSG_GET_HORZ_SCROLL_DATA, nullptr, scrollData);
}

FrameId CtlViewGetPage (FrameId frameId) {
    ASSERT(frameId);
    FrameId page = 0;
    FrameSend(frameId, CTL_VIEW_MSG_GET_PAGE, nullptr, &page);
    return page;
}

void CtlViewGetScrollData (FrameId frameId, CtlViewScrollData * scrollData) {
    ASSERT(frameId);
    FrameSend(frameId, CTL_VIEW_MSG_GET_SCROLL_DATA, nullptr, scrollData);
}

void CtlViewSetLayoutValue (FrameId frameId, bool showBars) {
    ASSERT(frameId);
    FrameSend(frameId, CTL_VIEW_MSG_SET_LAYOUT_VALUE, (void *)(uintptr_t)(showBars ? 1 : 0), nullptr);
}

void CtlViewEnsureVisible (FrameId frameId, const FrameRectF & rect) {
    ASSERT(frameId);
    FrameRectF copy = rect;
    FrameSend(frameId, CTL_VIEW_MSG_ENSURE_VISIBLE, &copy, nullptr);
}

void CtlViewCreateHeader (FrameId frameId, u32 style, FrameProc proc, void * createParam) {
    ASSERT(frameId);
    CtlViewCreateData header = { style, proc, createParam };
    FrameSend(frameId, CTL_VIEW_MSG_CREATE_HEADER, &header, nullptr);
}

void CtlViewSetHorzScrollPos (FrameId frameId, i32 pos) {
    ASSERT(frameId);
    FrameSend(frameId, CTL_VIEW_MSG_SET_HORZ_SCROLL_POS, (void *)(intptr_t)pos, nullptr);
}

void CtlViewSetParam (FrameId frameId, i32 step) {
    ASSERT(frameId);
    FrameSend(frameId, CTL_VIEW_MSG_SET_PARAM, (void *)(intptr_t)step, nullptr);
}

void CtlViewCreatePage (FrameId frameId, u32 style, FrameProc proc, void * createParam) {
    ASSERT(frameId);
    CtlViewCreateData page = { style, proc, createParam };
    FrameSend(frameId, CTL_VIEW_MSG_CREATE_PAGE, &page, nullptr);
}

void CtlViewSetScrollPos (FrameId frameId, i32 pos) {
    ASSERT(frameId);
    FrameSend(frameId, CTL_VIEW_MSG_SET_SCROLL_POS, (void *)(intptr_t)pos, nullptr);
}

void CtlViewShowHeader (FrameId frameId, bool show) {
    ASSERT(frameId);
    FrameSend(frameId, CTL_VIEW_MSG_SHOW_HEADER, (void *)(uintptr_t)(show ? 1 : 0), nullptr);
}
