// CtlSlider: the slider: an integer in [min, max] picked by dragging a thumb, by holding the button on the track (the
// thumb steps towards the pointer) or by the arrow keys. The thumb always rests on an integer value.
#include "Engine/Controls/Ctl.h"

#include "Base/Os/Win32/OsInput.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Controls/CtlInt.h"
#include "Engine/Gr/GrProc.h"
#include "Engine/Gr/GrTrans.h"

#include <math.h>
#include <stdint.h>

#define CTL_SLIDER_LAYER_TRACK 4u
#define CTL_SLIDER_LAYER_THUMB 5u
#define CTL_SLIDER_MASK_TRACK  (1u << CTL_SLIDER_LAYER_TRACK)
#define CTL_SLIDER_MASK_THUMB  (1u << CTL_SLIDER_LAYER_THUMB)

#define CTL_SLIDER_FLAG_DRAGGING 0x1u
#define CTL_SLIDER_STEP_TIMER    0
#define CTL_SLIDER_FIRST_STEP    0.25f

struct CtlSliderInstance {
    u32            flags        = 0;
    float          grabOffset   = 0;
    FrameId        frameId      = 0;
    CtlSliderRange m_range      = { 0, 0 };
    float          fraction     = 0;
    float          target       = 0;
    Vec2           thumb        = { 0, 0 };
    Vec2           travel       = { 0, 0 };
    HGrModel       thumbModel   = nullptr;
    Vec2           size         = { 0, 0 };  // from the last rebuild
};

static CtlSliderInstance * Instance (const FrameMsgHdr * hdr) {
    ASSERT(hdr->param);
    ASSERT_TEXT(*hdr->param, "obj");
    return (CtlSliderInstance *)*hdr->param;
}

static bool IsVertical (const CtlSliderInstance * inst) {
    return FrameTestStyles(inst->frameId, CTL_SLIDER_STYLE_VERTICAL) != 0;
}

// A range of one value, or a reversed one, has no steps: the value stays at min and the fraction at 0.
static double Span (const CtlSliderInstance * inst) {
    double span = (double)inst->m_range.max - (double)inst->m_range.min;
    return span > 0 ? span : 0;
}

static i32 ValueOf (const CtlSliderInstance * inst, float fraction) {
    return (i32)((double)inst->m_range.min + round((double)fraction * Span(inst)));
}

static CtlSliderMetrics GetMetrics (FrameId frameId) {
    CtlSliderMetrics metrics = {};
    FrameSend(frameId, CTL_SLIDER_MSG_GET_METRICS, nullptr, &metrics);
    return metrics;
}

// The fraction under a point, clamped; a track no longer than the thumb leaves nowhere to go.
static float FractionAt (const CtlSliderInstance * inst, float along) {
    float travel = IsVertical(inst) ? inst->travel.y : inst->travel.x;
    float half   = IsVertical(inst) ? inst->thumb.y / 2 : inst->thumb.x / 2;
    if (!(travel > 0))
        return 0;
    float fraction = (along - half) / travel;
    return fraction < 0 ? 0 : fraction > 1 ? 1 : fraction;
}

static void CtlSliderMoveThumb (CtlSliderInstance * inst) {
    if (!inst->thumbModel)
        return;
    double span   = Span(inst);
    double k      = round((double)inst->fraction * span);
    float  offset = 0;
    if (span > 0)
        offset = (float)(k * (IsVertical(inst) ? inst->travel.y : inst->travel.x) / span);
    GrTransformPush(GR_TRANSFORM_WORLD);
    GrTransformSetIdentity(GR_TRANSFORM_WORLD);
    GrTransformTranslate(GR_TRANSFORM_WORLD, IsVertical(inst) ? Vec3 { 0, offset, 0 } : Vec3 { offset, 0, 0 });
    GrModelSetWorldTransform(inst->thumbModel, 0);
    GrTransformPop(GR_TRANSFORM_WORLD, 1);
}

// False when the slider did not survive the notification.
static bool CtlSliderSetFraction (CtlSliderInstance * inst, float fraction, bool notify) {
    fraction = fraction < 0 ? 0 : fraction > 1 ? 1 : fraction;
    if (Span(inst) == 0)
        fraction = 0;
    if (fraction == inst->fraction)
        return true;
    i32 was        = ValueOf(inst, inst->fraction);
    inst->fraction = fraction;
    if (inst->thumbModel)
        CtlSliderMoveThumb(inst);
    else
        FrameClearContentLayers(inst->frameId, CTL_SLIDER_MASK_THUMB);
    i32 now = ValueOf(inst, fraction);
    if (notify && now != was) {
        FrameId id = inst->frameId;
        FrameNotify(id, CTL_SLIDER_NOTIFY_CHANGED, (void *)(intptr_t)now, nullptr);
        return FrameIsValid(id);
    }
    return true;
}

// 1 when the thumb moved one value towards the target, 0 when that would not bring it closer; -1 when the slider
// did not survive.
static i32 CtlSliderStep (CtlSliderInstance * inst) {
    double span = Span(inst);
    if (span == 0)
        return 0;
    float s         = (float)(1.0 / span);
    float candidate = inst->fraction < inst->target ? inst->fraction + s : inst->fraction - s;
    if (!(fabsf(candidate - inst->target) < fabsf(inst->fraction - inst->target)))
        return 0;
    return CtlSliderSetFraction(inst, candidate, true) ? 1 : -1;
}

static void ReleaseThumb (CtlSliderInstance * inst) {
    if (inst->thumbModel)
        HandleClose(inst->thumbModel);
    inst->thumbModel = nullptr;
}

//============================================================================
// Drawing and measuring
//============================================================================
static void CtlSliderDraw (CtlSliderInstance * inst, const FrameBuildContent * build) {
    FrameId          id      = inst->frameId;
    CtlSliderMetrics metrics = GetMetrics(id);
    if (!FrameIsValid(id))
        return;
    const float W = build->width, H = build->height;
    const float tw = metrics.thumbWidth, th = metrics.thumbHeight, b = metrics.trackBreadth;
    const bool  vertical = IsVertical(inst);
    inst->size           = { W, H };
    inst->thumb          = { tw, th };
    inst->travel         = { W - tw, H - th };
    if (build->layers & CTL_SLIDER_MASK_THUMB) {
        ReleaseThumb(inst);
        FrameRectF rect = vertical ? FrameRectF { W / 2 - tw / 2, 0, W / 2 + tw / 2, th }
                                   : FrameRectF { 0, H / 2 - th / 2, tw, H / 2 + th / 2 };
        HGrModel   model = nullptr;
        FrameNotifyRect(id, CTL_SLIDER_PART_THUMB, 0, rect, CTL_SLIDER_LAYER_THUMB, &model);
        if (!FrameIsValid(id)) {
            HandleCloseSafe(model);
            return;
        }
        // The layer holds a duplicate; the slider keeps the model to move the thumb without a rebuild.
        inst->thumbModel = model;
        if (model)
            FrameSetLayerModels(id, 1, &model, CTL_SLIDER_LAYER_THUMB);
        CtlSliderMoveThumb(inst);
    }
    if (build->layers & CTL_SLIDER_MASK_TRACK) {
        FrameRectF rect = vertical ? FrameRectF { W / 2 - b / 2, 0, W / 2 + b / 2, H }
                                   : FrameRectF { 0, H / 2 - b / 2, W, H / 2 + b / 2 };
        FrameNotifyRect(id, CTL_SLIDER_PART_TRACK, 0, rect, CTL_SLIDER_LAYER_TRACK, nullptr);
    }
}

static void DrawPart (FrameId frameId, const FrameDrawElement * add) {
    u32         color    = add->element == CTL_SLIDER_PART_THUMB && FrameIsEnabled(frameId) ? 0xFF808080u : 0xFFC8C8C8u;
    HGrMaterial material = GrBuildSolidColorMaterial(&color, FRAME_MATERIAL_FLAGS, 0);
    FrameRectF  rect     = { add->x0, add->y0, add->x1, add->y1 };
    // A part asked for with a model comes back to the asker, who places it.
    if (add->model)
        *add->model = FrameModelCreateQuad(rect, FrameUv { 0, 0 }, FrameUv { 1, 1 }, material);
    else
        FrameSetLayerModel(frameId, rect, material, FrameUv { 1, 1 }, FrameUv { 0, 0 }, add->layer, nullptr);
    HandleClose(material);
}

static void Measure (CtlSliderInstance * inst, const FrameMeasureData * measure) {
    CtlSliderMetrics metrics = GetMetrics(inst->frameId);
    if (!FrameIsValid(inst->frameId))
        return;
    float span = (float)Span(inst);
    if (IsVertical(inst)) {
        float width      = fmaxf(metrics.thumbWidth, metrics.trackBreadth);
        measure->size[0] = width;
        measure->size[1] = span * width * 0.5f;
    }
    else {
        float height     = fmaxf(metrics.thumbWidth, metrics.thumbHeight);
        measure->size[0] = span * height * 0.5f;
        measure->size[1] = height;
    }
}

//============================================================================
// Input
//============================================================================
static float Along (const CtlSliderInstance * inst, const FrameMouseMsg * mouse) {
    return IsVertical(inst) ? mouse->y : mouse->x;
}

static bool OnMouseDown (CtlSliderInstance * inst, const FrameMouseMsg * mouse) {
    FrameId id = inst->frameId;
    FrameNotify(id, CTL_SLIDER_NOTIFY_PRESSED, (void *)0, nullptr);
    if (!FrameIsValid(id))
        return false;
    // Across the axis the thumb is tested where it is drawn, centred on the track, so that a slider broader than
    // its thumb still grabs it.
    const float f = inst->fraction;
    FrameRectF  thumb;
    if (IsVertical(inst)) {
        float x0 = (inst->size.x - inst->thumb.x) / 2;
        thumb    = { x0, f * inst->travel.y, x0 + inst->thumb.x, f * inst->travel.y + inst->thumb.y };
    }
    else {
        float y0 = (inst->size.y - inst->thumb.y) / 2;
        thumb    = { f * inst->travel.x, y0, f * inst->travel.x + inst->thumb.x, y0 + inst->thumb.y };
    }
    bool inside = mouse->x >= thumb.x0 && mouse->x < thumb.x1 && mouse->y >= thumb.y0 && mouse->y < thumb.y1;
    if (inside) {
        float centre     = IsVertical(inst) ? (thumb.y0 + thumb.y1) / 2 : (thumb.x0 + thumb.x1) / 2;
        inst->grabOffset = Along(inst, mouse) - centre;
        inst->flags |= CTL_SLIDER_FLAG_DRAGGING;
        return CtlSliderSetFraction(inst, FractionAt(inst, Along(inst, mouse) - inst->grabOffset), true);
    }
    inst->target = FractionAt(inst, Along(inst, mouse));
    i32 stepped  = CtlSliderStep(inst);
    if (stepped < 0)
        return false;
    if (stepped)
        FrameSetTimer(id, CTL_SLIDER_STEP_TIMER, CTL_SLIDER_FIRST_STEP);
    return true;
}

static bool OnTimer (CtlSliderInstance * inst) {
    i32 stepped = CtlSliderStep(inst);
    if (stepped < 0)
        return false;
    // Each further step takes a share of one second, so the whole range takes one.
    if (stepped)
        FrameSetTimer(inst->frameId, CTL_SLIDER_STEP_TIMER, (float)(1.0 / Span(inst)));
    return true;
}

static bool OnMouseMove (CtlSliderInstance * inst, const FrameMouseMsg * mouse) {
    if (inst->flags & CTL_SLIDER_FLAG_DRAGGING)
        return CtlSliderSetFraction(inst, FractionAt(inst, Along(inst, mouse) - inst->grabOffset), true);
    if (mouse->buttons & 0x1)
        inst->target = FractionAt(inst, Along(inst, mouse));
    return true;
}

static bool OnMouseUp (CtlSliderInstance * inst, const FrameMouseMsg * mouse) {
    FrameId id = inst->frameId;
    i32     value;
    if (inst->flags & CTL_SLIDER_FLAG_DRAGGING) {
        value       = ValueOf(inst, FractionAt(inst, Along(inst, mouse) - inst->grabOffset));
        double span = Span(inst);
        inst->flags &= ~CTL_SLIDER_FLAG_DRAGGING;
        if (!CtlSliderSetFraction(inst, span > 0 ? (float)(((double)value - inst->m_range.min) / span) : 0, false))
            return false;
    }
    else {
        value = ValueOf(inst, inst->fraction);
        FrameKillTimer(id, CTL_SLIDER_STEP_TIMER);
    }
    FrameNotify(id, CTL_SLIDER_NOTIFY_RELEASED, (void *)(intptr_t)value, nullptr);
    return FrameIsValid(id);
}

static bool OnKey (CtlSliderInstance * inst, u32 key) {
    double span = Span(inst);
    if (span == 0)
        return true;
    float s = (float)(1.0 / span);
    switch (key) {
        case KEY_DOWN:
        case KEY_RIGHT:
            return CtlSliderSetFraction(inst, inst->fraction + s, true);
        case KEY_LEFT:
        case KEY_UP:
            return CtlSliderSetFraction(inst, inst->fraction - s, true);
    }
    return true;
}

//============================================================================
// The class
//============================================================================
i32 CtlSliderProc (const FrameMsgHdr * hdr, void * data, void * result) {
    FrameId id = hdr->frameId;
    switch (hdr->msgId) {
        case FRAME_MSG_DRAW_ELEMENT: {
            const FrameDrawElement * add = (const FrameDrawElement *)data;
            if (add->element == CTL_SLIDER_PART_TRACK || add->element == CTL_SLIDER_PART_THUMB) {
                DrawPart(id, add);
                return 0;
            }
            break;
        }

        case FRAME_MSG_CLASS_CREATE:
            ((FrameClassCreate *)data)->baseProc = CtlDefProc;
            break;

        case FRAME_MSG_BUILD_CONTENT:
            CtlSliderDraw(Instance(hdr), (const FrameBuildContent *)data);
            if (!FrameIsValid(id))
                return 0;
            break;

        case FRAME_MSG_CREATE: {
            CtlSliderInstance *    inst  = CtlInstanceCreate<CtlSliderInstance>(hdr);
            const CtlSliderRange * range = data ? *(const CtlSliderRange * const *)data : nullptr;
            inst->frameId                = id;
            if (range)
                inst->m_range = *range;
            break;
        }

        case FRAME_MSG_DESTROY: {
            CtlSliderInstance * inst = Instance(hdr);
            ReleaseThumb(inst);
            CtlInstanceDestroy(hdr, inst);
            break;
        }

        case FRAME_MSG_KEY_DOWN:
            if (!OnKey(Instance(hdr), ((const FrameKeyMsg *)data)->key))
                return 0;
            break;

        case FRAME_MSG_MOUSE_DOWN:
            if (((const FrameMouseMsg *)data)->button == 0 && !OnMouseDown(Instance(hdr), (const FrameMouseMsg *)data))
                return 0;
            break;

        case FRAME_MSG_MOUSE_MOVE:
            if (!OnMouseMove(Instance(hdr), (const FrameMouseMsg *)data))
                return 0;
            break;

        case FRAME_MSG_MOUSE_UP:
            if (((const FrameMouseMsg *)data)->button == 0 && !OnMouseUp(Instance(hdr), (const FrameMouseMsg *)data))
                return 0;
            break;

        case FRAME_MSG_MEASURE: {
            i32 answer = FrameCallNext(hdr, data, result);
            if (FrameIsValid(id))
                Measure(Instance(hdr), (const FrameMeasureData *)data);
            return answer;
        }

        case FRAME_MSG_TEXT_STYLE:
            FrameUpdateLayout(id);
            break;

        case FRAME_MSG_TIMER:
            if (((const FrameMsgTimer *)data)->code == CTL_SLIDER_STEP_TIMER && !OnTimer(Instance(hdr)))
                return 0;
            break;

        case CTL_SLIDER_MSG_SET_RANGE: {
            ASSERT(data);
            Instance(hdr)->m_range = *(const CtlSliderRange *)data;
            FrameClearContentLayers(id, CTL_SLIDER_MASK_THUMB);
            FrameUpdateLayout(id);
            break;
        }

        case CTL_SLIDER_MSG_SET_VALUE: {
            CtlSliderInstance * inst  = Instance(hdr);
            i32                 value = (i32)(intptr_t)data;
            ASSERT_TEXT(value >= inst->m_range.min, "value >= m_range.min");
            ASSERT_TEXT(value <= inst->m_range.max, "value <= m_range.max");
            double span = Span(inst);
            CtlSliderSetFraction(inst, span > 0 ? (float)(((double)value - inst->m_range.min) / span) : 0, false);
            break;
        }

        case CTL_SLIDER_MSG_GET_VALUE: {
            ASSERT_TEXT(result, "value");
            CtlSliderInstance * inst = Instance(hdr);
            *(i32 *)result           = ValueOf(inst, inst->fraction);
            break;
        }

        case CTL_SLIDER_MSG_GET_METRICS: {
            ASSERT(result);
            CtlSliderMetrics metrics    = { 4, 16, 8 };
            *(CtlSliderMetrics *)result = metrics;
            return 0;
        }
    }
    return FrameCallNext(hdr, data, result);
}
