// CtlScroll: the scroll bar: an integer range with a page and a position, drawn as two arrows, a track and a thumb.
// Presses, drags, held buttons and keys become requests to the parent, which sets the position itself; a position
// can also glide towards a target on a critically damped spring.
#include "Engine/Controls/Ctl.h"

#include "Base/Os/Win32/OsInput.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Gr/GrProc.h"

#include <math.h>
#include <new>
#include <stdint.h>

// Engine messages the scroll bar answers that carry no name of their own.
#define CTL_SCROLL_MSG_MOUSE_MOVE     44u

// The thumb alone moves, so it lives in a layer of its own.
#define CTL_SCROLL_LAYER_STATIC 4u
#define CTL_SCROLL_LAYER_THUMB  5u
#define CTL_SCROLL_MASK_STATIC  (1u << CTL_SCROLL_LAYER_STATIC)
#define CTL_SCROLL_MASK_THUMB   (1u << CTL_SCROLL_LAYER_THUMB)

#define CTL_SCROLL_REPEAT_TIMER    0
#define CTL_SCROLL_REPEAT_FIRST    0.5f
#define CTL_SCROLL_REPEAT_NEXT     0.1f
#define CTL_SCROLL_THUMB_MIN       32.0f
#define CTL_SCROLL_SMOOTH_TIME     0.08f
#define CTL_SCROLL_DEFAULT_BREADTH 12.0f
#define CTL_SCROLL_DEFAULT_LENGTH  24.0f

struct CtlScrollSmooth {
    float smoothTime;
    float current;
    float target;
    float velocity;
};

struct CtlScrollAxis;

struct CtlScrollInstance {
    const CtlScrollAxis * axis;
    u32                   m_element; // CtlScrollElement under the held press
    FrameId               frameId;
    float                 width, height; // from the last content rebuild
    float                 measuredWidth, measuredHeight;
    float                 coord; // the last pointer coordinate along the axis
    u32                   size;
    i32                   pos;
    CtlScrollRange        range;
    u32                   axisIndex; // 0 x, 1 y
    CtlScrollSmooth *     smooth;
    float                 grab; // from the thumb's leading edge to the pointer that pressed it
};

// Where the parts lie along the axis.
struct CtlScrollGeometry {
    float start, end;  // the track's ends, next to the start arrow and next to the end arrow
    float thumb;       // the thumb's length
    float step;        // units per position
    float lead, trail; // the thumb's edges, lead nearer the start
};

// Everything that differs between the two directions. A horizontal bar starts at x 0; a vertical bar starts at its
// top, so its coordinate falls as the position grows.
struct CtlScrollAxis {
    void (*destroy)(CtlScrollInstance * inst);
    float (*extent)(const CtlScrollInstance * inst);
    float (*breadth)(const CtlScrollInstance * inst);
    void (*trackEnds)(const CtlScrollInstance * inst, float arrow, float * start, float * end);
    bool (*before)(float a, float b);
    float (*advance)(float from, float by);
    float (*dragLead)(const CtlScrollGeometry & geo, float coord, float grab);
    float (*along)(float start, float coord);
    float (*startEdge)(const CtlScrollInstance * inst);
    float (*endEdge)(const CtlScrollInstance * inst);
    // The full breadth between two places along the axis, the first nearer the start.
    FrameRectF (*span)(const CtlScrollInstance * inst, float from, float to);
    FrameRectF (*endArrowTarget)(float v, float measuredWidth, float measuredHeight);
};

static void FreeSmooth (CtlScrollInstance * inst) {
    if (!inst->smooth)
        return;
    MemFree(inst->smooth);
    inst->smooth = nullptr;
}

static void Destroy (CtlScrollInstance * inst) {
    FreeSmooth(inst);
    inst->~CtlScrollInstance();
    MemFree(inst);
}

//============================================================================
// The two axes
//============================================================================
static float HorzExtent (const CtlScrollInstance * inst) {
    return inst->width;
}
static float HorzBreadth (const CtlScrollInstance * inst) {
    return inst->height;
}
static void HorzTrackEnds (const CtlScrollInstance * inst, float arrow, float * start, float * end) {
    *end   = fmaxf(inst->width - arrow, inst->width / 2);
    *start = inst->width - *end;
}
static bool HorzBefore (float a, float b) {
    return a < b;
}
static float HorzAdvance (float from, float by) {
    return from + by;
}
static float HorzDragLead (const CtlScrollGeometry & geo, float coord, float grab) {
    return fmaxf(geo.start, fminf(geo.end - geo.thumb, coord - grab));
}
static float HorzAlong (float start, float coord) {
    return coord - start;
}
static float HorzStartEdge (const CtlScrollInstance *) {
    return 0;
}
static float HorzEndEdge (const CtlScrollInstance * inst) {
    return inst->width;
}
static FrameRectF HorzSpan (const CtlScrollInstance * inst, float from, float to) {
    return FrameRectF { from, 0, to, inst->height };
}
static FrameRectF HorzEndArrowTarget (float v, float measuredWidth, float measuredHeight) {
    return FrameRectF { v, 0, measuredWidth, measuredHeight };
}

static float VertExtent (const CtlScrollInstance * inst) {
    return inst->height;
}
static float VertBreadth (const CtlScrollInstance * inst) {
    return inst->width;
}
static void VertTrackEnds (const CtlScrollInstance * inst, float arrow, float * start, float * end) {
    *end   = fminf(arrow, inst->height / 2);
    *start = inst->height - *end;
}
static bool VertBefore (float a, float b) {
    return a > b;
}
static float VertAdvance (float from, float by) {
    return from - by;
}
static float VertDragLead (const CtlScrollGeometry & geo, float coord, float grab) {
    return fminf(geo.start, fmaxf(geo.end + geo.thumb, coord + grab));
}
static float VertAlong (float start, float coord) {
    return start - coord;
}
static float VertStartEdge (const CtlScrollInstance * inst) {
    return inst->height;
}
static float VertEndEdge (const CtlScrollInstance *) {
    return 0;
}
static FrameRectF VertSpan (const CtlScrollInstance * inst, float from, float to) {
    return FrameRectF { 0, to, inst->width, from };
}
static FrameRectF VertEndArrowTarget (float v, float measuredWidth, float) {
    return FrameRectF { 0, 0, measuredWidth, v };
}

static const CtlScrollAxis s_horizontal = {
    Destroy,      HorzExtent, HorzBreadth,   HorzTrackEnds, HorzBefore, HorzAdvance,
    HorzDragLead, HorzAlong,  HorzStartEdge, HorzEndEdge,   HorzSpan,   HorzEndArrowTarget,
};
static const CtlScrollAxis s_vertical = {
    Destroy,      VertExtent, VertBreadth,   VertTrackEnds, VertBefore, VertAdvance,
    VertDragLead, VertAlong,  VertStartEdge, VertEndEdge,   VertSpan,   VertEndArrowTarget,
};

//============================================================================
// Range, page and position
//============================================================================
static CtlScrollInstance * Instance (const FrameMsgHdr * hdr) {
    ASSERT(hdr->param);
    ASSERT_TEXT(*hdr->param, "ptr");
    return (CtlScrollInstance *)*hdr->param;
}

static bool IsReverse (const CtlScrollInstance * inst) {
    return FrameTestStyles(inst->frameId, CTL_SCROLL_STYLE_REVERSE) != 0;
}

// Counted in 64 bits: the whole i32 range holds 2^32 positions.
static u64 Count (const CtlScrollInstance * inst) {
    return (u64)((i64)inst->range.max - inst->range.min + 1);
}

static bool PageCovers (const CtlScrollInstance * inst) {
    return inst->size >= Count(inst);
}

// The position of a page ending at range.max.
static i64 LastPos (const CtlScrollInstance * inst) {
    return (i64)inst->range.max - inst->size + 1;
}

// Compared as signed numbers, so that a negative position inside a negative range stays where it is.
static i32 Clamp (const CtlScrollInstance * inst, i64 pos) {
    if (PageCovers(inst))
        return inst->range.min;
    // Only a page size of 0, before any was set, reaches past range.max.
    i64 upper = LastPos(inst) < INT32_MAX ? LastPos(inst) : INT32_MAX;
    if (pos < inst->range.min)
        pos = inst->range.min;
    if (pos > upper)
        pos = upper;
    return (i32)pos;
}

static void Notify (FrameId frameId, u32 notifyId, i32 value) {
    FrameNotify(frameId, notifyId, (void *)(intptr_t)value, nullptr);
}

//============================================================================
// Geometry
//============================================================================
static CtlScrollMetrics GetMetrics (FrameId frameId) {
    CtlScrollMetrics metrics = {};
    FrameSend(frameId, CTL_SCROLL_MSG_GET_METRICS, nullptr, &metrics);
    return metrics;
}

// False when the frame did not survive its skin's answer.
static bool ComputeGeometry (CtlScrollInstance * inst, CtlScrollGeometry * geo) {
    CtlScrollMetrics metrics = GetMetrics(inst->frameId);
    if (!FrameIsValid(inst->frameId))
        return false;
    const CtlScrollAxis * axis  = inst->axis;
    float                 arrow = metrics.arrowLength != 0 ? metrics.arrowLength : axis->breadth(inst);
    axis->trackEnds(inst, arrow, &geo->start, &geo->end);
    float length = fabsf(geo->end - geo->start);
    u64   count  = Count(inst);
    if (inst->size < count) {
        geo->thumb = length * (float)inst->size / (float)count;
        if (geo->thumb < CTL_SCROLL_THUMB_MIN)
            geo->thumb = fminf(length / 2, CTL_SCROLL_THUMB_MIN);
        geo->step = (length - geo->thumb) / (float)(count - inst->size);
    }
    else {
        geo->thumb = length;
        geo->step  = 0;
    }
    if (inst->m_element == CTL_SCROLL_ELEMENT_THUMB)
        geo->lead = axis->dragLead(*geo, inst->coord, inst->grab);
    else {
        i64 k     = IsReverse(inst) ? LastPos(inst) - inst->pos : (i64)inst->pos - inst->range.min;
        geo->lead = axis->advance(geo->start, geo->step * (float)k);
    }
    geo->trail = axis->advance(geo->lead, geo->thumb);
    return true;
}

static i32 PosFromCoord (const CtlScrollInstance * inst, const CtlScrollGeometry & geo, float coord) {
    i64 k = 0;
    if (geo.step > 0) {
        // A pointer far outside the bar must not overflow the conversion; the clamp below decides anyway.
        double steps = round((double)((inst->axis->along(geo.start, coord) - inst->grab) / geo.step));
        steps        = fmax(-8589934592.0, fmin(8589934592.0, steps));
        k            = (i64)steps;
    }
    return Clamp(inst, IsReverse(inst) ? LastPos(inst) - k : (i64)inst->range.min + k);
}

static u32 HitTest (const CtlScrollInstance * inst, const CtlScrollGeometry & geo, float coord, float * grab) {
    const CtlScrollAxis * axis = inst->axis;
    if (coord < 0 || coord > axis->extent(inst))
        return CTL_SCROLL_ELEMENT_NONE;
    if (axis->before(coord, geo.start))
        return CTL_SCROLL_ELEMENT_START_ARROW;
    if (axis->before(geo.end, coord))
        return CTL_SCROLL_ELEMENT_END_ARROW;
    if (axis->before(coord, geo.lead))
        return CTL_SCROLL_ELEMENT_PAGE_BEFORE;
    if (axis->before(geo.trail, coord))
        return CTL_SCROLL_ELEMENT_PAGE_AFTER;
    if (grab)
        *grab = fabsf(geo.lead - coord);
    return CTL_SCROLL_ELEMENT_THUMB;
}

//============================================================================
// Requests to the parent
//============================================================================
static u32 Swapped (u32 notifyId, bool reverse) {
    if (!reverse)
        return notifyId;
    switch (notifyId) {
        case CTL_SCROLL_NOTIFY_LINE_NEXT:
            return CTL_SCROLL_NOTIFY_LINE_PREV;
        case CTL_SCROLL_NOTIFY_LINE_PREV:
            return CTL_SCROLL_NOTIFY_LINE_NEXT;
        case CTL_SCROLL_NOTIFY_PAGE_NEXT:
            return CTL_SCROLL_NOTIFY_PAGE_PREV;
        case CTL_SCROLL_NOTIFY_PAGE_PREV:
            return CTL_SCROLL_NOTIFY_PAGE_NEXT;
    }
    return notifyId;
}

static void RunAction (const CtlScrollInstance * inst) {
    u32 notifyId;
    u32 m_element = inst->m_element;
    switch (m_element) {
        case CTL_SCROLL_ELEMENT_END_ARROW:
            notifyId = CTL_SCROLL_NOTIFY_LINE_NEXT;
            break;
        case CTL_SCROLL_ELEMENT_START_ARROW:
            notifyId = CTL_SCROLL_NOTIFY_LINE_PREV;
            break;
        case CTL_SCROLL_ELEMENT_PAGE_AFTER:
            notifyId = CTL_SCROLL_NOTIFY_PAGE_NEXT;
            break;
        case CTL_SCROLL_ELEMENT_PAGE_BEFORE:
            notifyId = CTL_SCROLL_NOTIFY_PAGE_PREV;
            break;
            DEFAULT_FATAL(m_element);
            return;
    }
    Notify(inst->frameId, Swapped(notifyId, IsReverse(inst)), 0);
}

static bool Repeats (u32 element) {
    return element >= CTL_SCROLL_ELEMENT_END_ARROW && element <= CTL_SCROLL_ELEMENT_PAGE_BEFORE;
}

static u32 KeyRequest (u32 key) {
    switch (key) {
        case KEY_PAGEDOWN:
            return CTL_SCROLL_NOTIFY_PAGE_NEXT;
        case KEY_PAGEUP:
            return CTL_SCROLL_NOTIFY_PAGE_PREV;
        case KEY_DOWN:
        case KEY_RIGHT:
            return CTL_SCROLL_NOTIFY_LINE_NEXT;
        case KEY_LEFT:
        case KEY_UP:
            return CTL_SCROLL_NOTIFY_LINE_PREV;
    }
    return 0;
}

//============================================================================
// Smooth scrolling
//============================================================================
static void SmoothBy (CtlScrollInstance * inst, i32 delta) {
    CtlScrollSmooth * smooth = inst->smooth;
    if (!smooth) {
        smooth             = (CtlScrollSmooth *)MEM_ALLOC(sizeof(CtlScrollSmooth));
        smooth->smoothTime = CTL_SCROLL_SMOOTH_TIME;
        smooth->current    = (float)inst->pos;
        smooth->target     = (float)Clamp(inst, (i64)inst->pos + delta);
        smooth->velocity   = 0;
        inst->smooth       = smooth;
        FrameRegister(inst->frameId, FRAME_MSG_UPDATE);
        return;
    }
    // Someone set the position meanwhile: glide on from there.
    if (llroundf(smooth->current) != inst->pos)
        smooth->current = (float)inst->pos;
    smooth->target = (float)Clamp(inst, llround((double)smooth->target + delta));
}

// False when the frame did not survive the notification.
static bool SmoothStep (CtlScrollInstance * inst, float dt) {
    CtlScrollSmooth * smooth   = inst->smooth;
    const float       omega    = 2.0f / smooth->smoothTime;
    const float       x        = omega * dt;
    const float       f        = 1.0f / (1.0f + x + x * x / 2.0f + x * x * x / 6.0f);
    const float       distance = smooth->current - smooth->target;
    const float       t        = (smooth->velocity + omega * distance) * dt;
    smooth->current            = smooth->target + (distance + t) * f;
    smooth->velocity           = (smooth->velocity - omega * t) * f;
    i64 value                  = llroundf(smooth->current);
    value                      = value < INT32_MIN ? INT32_MIN : value > INT32_MAX ? INT32_MAX : value;
    FrameId frameId            = inst->frameId;
    Notify(frameId, CTL_SCROLL_NOTIFY_POS, (i32)value);
    if (!FrameIsValid(frameId))
        return false;
    // The parent may have dropped or extended the glide while it heard the step.
    smooth = inst->smooth;
    if (smooth && llroundf(smooth->current) == llroundf(smooth->target))
        FreeSmooth(inst);
    return true;
}

//============================================================================
// Drawing and measuring
//============================================================================
static void DrawPart (FrameId frameId, const FrameDrawElement * add) {
    static const u32 s_partColor[] = { 0, 0xFF606060u, 0xFF606060u, 0xFFC8C8C8u, 0xFF808080u };
    u32              color         = s_partColor[add->element];
    HGrMaterial      material      = GrBuildSolidColorMaterial(&color, FRAME_MATERIAL_FLAGS, 0);
    FrameSetLayerModel(frameId, FrameRectF { add->x0, add->y0, add->x1, add->y1 }, material, FrameUv { 1, 1 },
                       FrameUv { 0, 0 }, add->layer, add->model);
    HandleClose(material);
}

static bool IsPart (u32 element) {
    return element >= CTL_SCROLL_PART_END_ARROW && element <= CTL_SCROLL_PART_THUMB;
}

// False when the frame did not survive its skin.
static bool BuildContent (CtlScrollInstance * inst, u32 style, const FrameBuildContent * build) {
    inst->width  = build->width;
    inst->height = build->height;
    CtlScrollGeometry geo;
    if (!ComputeGeometry(inst, &geo))
        return false;
    const CtlScrollAxis * axis  = inst->axis;
    const bool            track = !(style & CTL_SCROLL_STYLE_NO_TRACK);
    const struct {
        bool       drawn;
        u32        part;
        u32        layer;
        FrameRectF rect;
    } parts[] = {
        { track && (build->layers & CTL_SCROLL_MASK_THUMB), CTL_SCROLL_PART_THUMB, CTL_SCROLL_LAYER_THUMB,
          axis->span(inst, geo.lead, geo.trail) },
        { track && (build->layers & CTL_SCROLL_MASK_STATIC), CTL_SCROLL_PART_TRACK, CTL_SCROLL_LAYER_STATIC,
          axis->span(inst, geo.start, geo.end) },
        { (build->layers & CTL_SCROLL_MASK_STATIC) != 0, CTL_SCROLL_PART_START_ARROW, CTL_SCROLL_LAYER_STATIC,
          axis->span(inst, axis->startEdge(inst), geo.start) },
        { (build->layers & CTL_SCROLL_MASK_STATIC) != 0, CTL_SCROLL_PART_END_ARROW, CTL_SCROLL_LAYER_STATIC,
          axis->span(inst, geo.end, axis->endEdge(inst)) },
    };
    FrameId frameId = inst->frameId;
    for (const auto & part : parts) {
        if (!part.drawn || !(part.rect.x0 < part.rect.x1 && part.rect.y0 < part.rect.y1))
            continue;
        FrameNotifyRect(frameId, part.part, 0, part.rect, part.layer, nullptr);
        if (!FrameIsValid(frameId))
            return false;
    }
    return true;
}

static bool Measure (CtlScrollInstance * inst, u32 style, const FrameMeasureData * measure) {
    CtlScrollMetrics metrics = GetMetrics(inst->frameId);
    if (!FrameIsValid(inst->frameId))
        return false;
    float breadth = metrics.breadth != 0 ? metrics.breadth : CTL_SCROLL_DEFAULT_BREADTH;
    float length  = metrics.arrowLength != 0 ? 2 * metrics.arrowLength : CTL_SCROLL_DEFAULT_LENGTH;
    if (!(style & CTL_SCROLL_STYLE_NO_TRACK))
        length = fmaxf(inst->axisIndex ? measure->availHeight : measure->availWidth, length);
    measure->size[inst->axisIndex]     = length;
    measure->size[1 - inst->axisIndex] = breadth;
    return true;
}

static bool AnswerGamepadTarget (CtlScrollInstance * inst, FrameGamepadSnapAnswer * answer) {
    CtlScrollGeometry geo;
    if (!ComputeGeometry(inst, &geo))
        return false;
    float      mw = inst->measuredWidth, mh = inst->measuredHeight;
    FrameRectF rect = inst->axis->endArrowTarget(fmaxf(fminf(mw, mh), geo.end), mw, mh);
    if (answer) {
        answer->x = (rect.x0 + rect.x1) / 2;
        answer->y = (rect.y0 + rect.y1) / 2;
    }
    return true;
}

//============================================================================
// Input
//============================================================================
static float PointerCoord (const CtlScrollInstance * inst, const FrameMouseMsg * mouse) {
    return inst->axisIndex ? mouse->y : mouse->x;
}

static bool OnMouseDown (CtlScrollInstance * inst, const FrameMouseMsg * mouse) {
    if (mouse->buttons != 0x1)
        return true;
    FrameId frameId = inst->frameId;
    FreeSmooth(inst);
    inst->coord     = PointerCoord(inst, mouse);
    inst->m_element = CTL_SCROLL_ELEMENT_NONE;
    CtlScrollGeometry geo;
    if (!ComputeGeometry(inst, &geo))
        return false;
    inst->m_element = HitTest(inst, geo, inst->coord, &inst->grab);
    FrameClearContent(frameId);
    if (!Repeats(inst->m_element))
        return true;
    RunAction(inst);
    if (!FrameIsValid(frameId))
        return false;
    FrameKillTimer(frameId, CTL_SCROLL_REPEAT_TIMER);
    FrameSetTimer(frameId, CTL_SCROLL_REPEAT_TIMER, CTL_SCROLL_REPEAT_FIRST);
    return true;
}

static bool OnTimer (CtlScrollInstance * inst) {
    // Only a held arrow or page area repeats; its release kills the timer.
    if (!Repeats(inst->m_element))
        return true;
    FrameId           frameId = inst->frameId;
    CtlScrollGeometry geo;
    if (!ComputeGeometry(inst, &geo))
        return false;
    if (HitTest(inst, geo, inst->coord, nullptr) == inst->m_element) {
        RunAction(inst);
        if (!FrameIsValid(frameId))
            return false;
    }
    FrameSetTimer(frameId, CTL_SCROLL_REPEAT_TIMER, CTL_SCROLL_REPEAT_NEXT);
    return true;
}

static bool OnMouseMove (CtlScrollInstance * inst, const FrameMouseMsg * mouse) {
    if (!(mouse->buttons & 0x1))
        return true;
    float coord = PointerCoord(inst, mouse);
    if (inst->m_element != CTL_SCROLL_ELEMENT_THUMB) {
        inst->coord = coord;
        return true;
    }
    FrameId           frameId = inst->frameId;
    CtlScrollGeometry geo;
    if (!ComputeGeometry(inst, &geo))
        return false;
    i32 was     = PosFromCoord(inst, geo, inst->coord);
    i32 now     = PosFromCoord(inst, geo, coord);
    inst->coord = coord;
    if (was != now) {
        Notify(frameId, CTL_SCROLL_NOTIFY_POS, now);
        if (!FrameIsValid(frameId))
            return false;
    }
    FrameClearContentLayers(frameId, CTL_SCROLL_MASK_THUMB);
    return true;
}

//============================================================================
// The class
//============================================================================
i32 CtlScrollProc (const FrameMsgHdr * hdr, void * data, void * result) {
    FrameId id = hdr->frameId;
    switch (hdr->msgId) {
        case FRAME_MSG_DRAW_ELEMENT: {
            const FrameDrawElement * add = (const FrameDrawElement *)data;
            if (IsPart(add->element)) {
                DrawPart(id, add);
                return 0;
            }
            break;
        }

        case FRAME_MSG_CLASS_CREATE:
            ((FrameClassCreate *)data)->baseProc = CtlDefProc;
            break;

        case FRAME_MSG_BUILD_CONTENT:
            if (!BuildContent(Instance(hdr), hdr->style, (const FrameBuildContent *)data))
                return 0;
            break;

        case FRAME_MSG_CREATE: {
            ASSERT_TEXT(!*hdr->param, "!*hdr.param");
            CtlScrollInstance * inst       = new (MEM_ALLOCZ(sizeof(CtlScrollInstance))) CtlScrollInstance();
            bool                horizontal = (hdr->style & CTL_SCROLL_STYLE_HORIZONTAL) != 0;
            inst->axis                     = horizontal ? &s_horizontal : &s_vertical;
            inst->axisIndex                = horizontal ? 0 : 1;
            inst->frameId                  = id;
            *hdr->param                    = inst;
            break;
        }

        case FRAME_MSG_DESTROY: {
            CtlScrollInstance * inst = Instance(hdr);
            inst->axis->destroy(inst);
            *hdr->param = nullptr;
            break;
        }

        case FRAME_MSG_GAMEPAD_SNAP:
            if (!AnswerGamepadTarget(Instance(hdr), (FrameGamepadSnapAnswer *)result))
                return 0;
            break;

        case FRAME_MSG_KEY_DOWN: {
            const FrameKeyMsg * msg      = (const FrameKeyMsg *)data;
            u32                 notifyId = KeyRequest(msg->key);
            if (notifyId) {
                Notify(id, Swapped(notifyId, (hdr->style & CTL_SCROLL_STYLE_REVERSE) != 0), 0);
                if (!FrameIsValid(id))
                    return 0;
            }
            break;
        }

        case FRAME_MSG_MOUSE_DOWN:
            if (!OnMouseDown(Instance(hdr), (const FrameMouseMsg *)data))
                return 0;
            break;

        case CTL_SCROLL_MSG_MOUSE_MOVE:
            if (!OnMouseMove(Instance(hdr), (const FrameMouseMsg *)data))
                return 0;
            break;

        case FRAME_MSG_MOUSE_UP:
            if (((const FrameMouseMsg *)data)->button == 0) {
                Instance(hdr)->m_element = CTL_SCROLL_ELEMENT_NONE;
                FrameClearContent(id);
                FrameKillTimer(id, CTL_SCROLL_REPEAT_TIMER);
            }
            break;

        case FRAME_MSG_CLIENT_RESIZED: {
            const FrameClientResizedData * resized = (const FrameClientResizedData *)data;
            CtlScrollInstance *            inst    = Instance(hdr);
            inst->measuredWidth                    = resized->width;
            inst->measuredHeight                   = resized->height;
            break;
        }

        case FRAME_MSG_MEASURE:
            if (!Measure(Instance(hdr), hdr->style, (const FrameMeasureData *)data))
                return 0;
            break;

        case FRAME_MSG_TIMER:
            if (((const FrameMsgTimer *)data)->code == CTL_SCROLL_REPEAT_TIMER && !OnTimer(Instance(hdr)))
                return 0;
            break;

        case FRAME_MSG_UPDATE: {
            CtlScrollInstance * inst = Instance(hdr);
            if (!inst->smooth)
                FrameUnregister(id, FRAME_MSG_UPDATE);
            else if (!SmoothStep(inst, ((const FrameMsgUpdate *)data)->smoothed))
                return 0;
            break;
        }

        case CTL_SCROLL_MSG_GET_ELEMENT:
            ASSERT_TEXT(result, "element");
            *(u32 *)result = Instance(hdr)->m_element;
            break;

        case CTL_SCROLL_MSG_GET_SIZE:
            ASSERT_TEXT(result, "size");
            *(u32 *)result = Instance(hdr)->size;
            break;

        case CTL_SCROLL_MSG_GET_POS:
            ASSERT_TEXT(result, "pos");
            *(i32 *)result = Instance(hdr)->pos;
            break;

        case CTL_SCROLL_MSG_GET_RANGE:
            ASSERT_TEXT(result, "range");
            *(CtlScrollRange *)result = Instance(hdr)->range;
            break;

        case CTL_SCROLL_MSG_SMOOTH:
            SmoothBy(Instance(hdr), (i32)(intptr_t)data);
            break;

        case CTL_SCROLL_MSG_SHOW_SPAN: {
            const CtlScrollRange * span = (const CtlScrollRange *)data;
            ASSERT(span);
            ASSERT_TEXT(span->max >= span->min, "range.max >= range.min");
            CtlScrollInstance * inst = Instance(hdr);
            const i64           lo = span->min, hi = span->max;
            const bool          before = lo < inst->pos;
            const bool          after  = hi > (i64)inst->pos + inst->size;
            if (before != after) {
                const bool fits = hi - lo <= (i64)inst->size;
                Notify(id, CTL_SCROLL_NOTIFY_POS, Clamp(inst, before == fits ? lo : hi - inst->size));
                if (!FrameIsValid(id))
                    return 0;
            }
            break;
        }

        case CTL_SCROLL_MSG_SET_SIZE: {
            CtlScrollInstance * inst = Instance(hdr);
            u32                 size = (u32)(uintptr_t)data;
            inst->size               = size ? size : 1;
            inst->pos                = Clamp(inst, inst->pos);
            FrameClearContentLayers(id, CTL_SCROLL_MASK_THUMB);
            break;
        }

        case CTL_SCROLL_MSG_SET_POS: {
            CtlScrollInstance * inst = Instance(hdr);
            inst->pos                = Clamp(inst, (i32)(intptr_t)data);
            FrameClearContentLayers(id, CTL_SCROLL_MASK_THUMB);
            break;
        }

        case CTL_SCROLL_MSG_SET_RANGE: {
            const CtlScrollRange * range = (const CtlScrollRange *)data;
            ASSERT(range);
            ASSERT_TEXT(range->max >= range->min, "range.max >= range.min");
            CtlScrollInstance * inst = Instance(hdr);
            inst->range              = *range;
            inst->pos                = Clamp(inst, inst->pos);
            FrameClearContentLayers(id, CTL_SCROLL_MASK_THUMB);
            break;
        }
    }
    return FrameCallNext(hdr, data, result);
}

//============================================================================
// Wrappers
//============================================================================
CtlScrollRange * CtlScrollGetRange (CtlScrollRange * range, FrameId frameId) {
    ASSERT(range);
    ASSERT(frameId);
    FrameSend(frameId, CTL_SCROLL_MSG_GET_RANGE, nullptr, range);
    return range;
}

bool CtlScrollIsNeeded (FrameId frameId) {
    ASSERT(frameId);
    u32            size  = 0;
    CtlScrollRange range = {};
    FrameSend(frameId, CTL_SCROLL_MSG_GET_SIZE, nullptr, &size);
    FrameSend(frameId, CTL_SCROLL_MSG_GET_RANGE, nullptr, &range);
    return size < (u64)((i64)range.max - range.min + 1);
}
