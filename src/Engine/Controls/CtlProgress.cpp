// CtlProgress: the progress bar: curr out of max as a filled part, counting by itself at a rate, with an automatic
// percent or count text or a coded one. A bar taller than wide fills upwards and shows no text.
#include "Engine/Controls/Ctl.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Str.h"
#include "Engine/Controls/CtlInt.h"
#include "Engine/Gr/GrTrans.h"

#include <math.h>
#include <stdint.h>

#define CTL_PROGRESS_LAYER_BAR  4u
#define CTL_PROGRESS_MASK_BAR   (1u << CTL_PROGRESS_LAYER_BAR)
#define CTL_PROGRESS_MASK_TEXT  (1u << FRAME_TEXT_LAYER)
#define CTL_PROGRESS_TEXT_CHARS 64

struct CtlProgressInstance {
    FrameId         frameId             = 0;
    u32             curr                = 0;
    u32             max                 = 100;
    float           incrementsPerSecond = 0;
    float           accumulated         = 0;
    TArray<wchar_t> coded { 128 };
    TArray<wchar_t> shown { 128 };
};

static CtlProgressInstance * Instance (const FrameMsgHdr * hdr) {
    ASSERT(hdr->param);
    ASSERT_TEXT(*hdr->param, "obj");
    return (CtlProgressInstance *)*hdr->param;
}

static void Redraw (FrameId frameId) {
    u32 code = FrameTestStyles(frameId, CTL_PROGRESS_AUTO_TEXT_STYLE_MASK) ? 7u : 3u;
    FrameSend(frameId, CTL_PROGRESS_MSG_CLEAR, (void *)(uintptr_t)code, nullptr);
}

static void SetText (TArray<wchar_t> * text, const wchar_t * from) {
    text->Clear();
    if (from)
        text->Append(from, (u32)StrLen(from) + 1);
}

static u32 TextLength (const TArray<wchar_t> & text) {
    return text.Count() ? (u32)StrLen(text.Data()) : 0;
}

// Counted in 64 bits: curr × 100 passes 32 bits from 42,949,673 on; a bar without a max shows 0%.
static u32 Percent (u32 curr, u32 max) {
    return max ? (u32)((u64)curr * 100 / max) : 0;
}

//============================================================================
// Geometry
//============================================================================
static bool MathRectIsValid (const FrameRectF & rect) {
    return rect.x0 <= rect.x1 && rect.y0 <= rect.y1;
}

bool CtlProgressRectIsVertical (const FrameRectF & rect) {
    ASSERT_TEXT(MathRectIsValid(rect), "MathRectIsValid(rect)");
    return rect.y1 - rect.y0 > rect.x1 - rect.x0;
}

void CtlProgressRotateRect (FrameRectF * rect) {
    ASSERT_TEXT(rect, "rect");
    ASSERT_TEXT(CtlProgressRectIsVertical(*rect), "CtlProgressRectIsVertical(*rect)");
    // 0 - x rather than -x: an edge at 0 stays +0.
    FrameRectF turned = { rect->y0, 0 - rect->x1, rect->y1, 0 - rect->x0 };
    *rect             = turned;
}

void CtlProgressRotateModels (u32 count, const HGrModel * models) {
    static const float s_axisX[4] = { 0, -1, 0, 0 };
    static const float s_axisY[4] = { 1, 0, 0, 0 };
    static const float s_axisZ[4] = { 0, 0, 1, 0 };
    for (u32 i = 0; i < count; ++i) {
        if (!models[i])
            continue;
        GrTransformPush(GR_TRANSFORM_WORLD);
        GrTransformSetIdentity(GR_TRANSFORM_WORLD);
        GrTransformMultiplyRows(GR_TRANSFORM_WORLD, s_axisX, s_axisY, s_axisZ);
        GrModelSetWorldTransform(models[i], 0);
        GrTransformPop(GR_TRANSFORM_WORLD, 1);
    }
}

//============================================================================
// Drawing
//============================================================================
static void CtlProgressDraw (FrameId frameId, const CtlProgressDrawRecord * record) {
    const FrameBuildContent & build   = record->build;
    FrameRectF                content = { build.x0, build.y0, build.x1, build.y1 };
    if (!MathRectIsValid(content))
        return;
    const bool vertical = CtlProgressRectIsVertical(content);
    if (build.layers & CTL_PROGRESS_MASK_BAR) {
        // A curr past max fills the bar and no further.
        double fraction = record->max ? (double)record->curr / (double)record->max : 0;
        fraction        = fraction > 1 ? 1 : fraction;
        FrameRectF rect = content;
        if (vertical)
            CtlProgressRotateRect(&rect);
        FrameRectF fill = { rect.x0, rect.y0, rect.x0 + (rect.x1 - rect.x0) * (float)fraction, rect.y1 };
        if (fill.x1 > fill.x0) {
            HGrModel model = nullptr;
            FrameNotifyRect(frameId, CTL_PROGRESS_PART_FILL, 0, fill, CTL_PROGRESS_LAYER_BAR, &model);
            if (!FrameIsValid(frameId)) {
                HandleCloseSafe(model);
                return;
            }
            if (model) {
                if (vertical)
                    CtlProgressRotateModels(1, &model);
                FrameSetLayerModels(frameId, 1, &model, CTL_PROGRESS_LAYER_BAR);
                HandleClose(model);
            }
        }
    }
    if ((build.layers & CTL_PROGRESS_MASK_TEXT) && record->text && !vertical &&
        content.y1 - content.y0 >= 0.85f * FrameGetFontHeight(frameId))
        FrameSendText(frameId, CTL_PROGRESS_MSG_DRAW_TEXT, record->text, (u32)StrLen(record->text), content, 21, 16, 0,
                      0, 0);
}

static void Rebuild (CtlProgressInstance * inst, u32 style, const FrameBuildContent * build) {
    wchar_t text[CTL_PROGRESS_TEXT_CHARS];
    if (style & CTL_PROGRESS_STYLE_TEXT_PERCENT) {
        StrPrintf(text, CTL_PROGRESS_TEXT_CHARS, L"%u%%", Percent(inst->curr, inst->max));
        SetText(&inst->shown, text);
    }
    else if (style & CTL_PROGRESS_STYLE_TEXT_COUNT) {
        StrPrintf(text, CTL_PROGRESS_TEXT_CHARS, L"%u / %u", inst->curr, inst->max);
        SetText(&inst->shown, text);
    }
    CtlProgressDrawRecord record = { *build, inst->curr, inst->max,
                                     TextLength(inst->shown) >= 1 ? inst->shown.Data() : nullptr };
    FrameSend(inst->frameId, CTL_PROGRESS_MSG_DRAW, &record, nullptr);
}

//============================================================================
// Counting
//============================================================================
// False when the bar did not survive the notification.
static bool Count (CtlProgressInstance * inst, float dt) {
    if (inst->incrementsPerSecond == 0)
        return true;
    FrameId id = inst->frameId;
    if (inst->curr <= inst->max) {
        const double rate = fabs((double)inst->incrementsPerSecond);
        inst->accumulated += dt;
        double whole = floor((double)inst->accumulated * rate);
        if (whole < 1)
            return true;
        // A long stall must not overflow the count: nothing moves past max or 0 anyway.
        u32 n = whole >= 4294967295.0 ? 0xFFFFFFFFu : (u32)whole;
        inst->accumulated -= (float)((double)n / rate);
        if (inst->incrementsPerSecond > 0)
            inst->curr += n < inst->max - inst->curr ? n : inst->max - inst->curr;
        else
            inst->curr -= n < inst->curr ? n : inst->curr;
        Redraw(id);
        if (!FrameIsValid(id))
            return false;
        if (inst->curr > 0 && inst->curr < inst->max)
            return true;
    }
    inst->incrementsPerSecond = 0;
    FrameNotify(id, CTL_PROGRESS_NOTIFY_STOPPED, nullptr, nullptr);
    return FrameIsValid(id);
}

//============================================================================
// The class
//============================================================================
i32 CtlProgressProc (const FrameMsgHdr * hdr, void * data, void * result) {
    FrameId id = hdr->frameId;
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_CREATE:
            ((FrameClassCreate *)data)->baseProc = CtlDefProc;
            break;

        case FRAME_MSG_BUILD_CONTENT:
            Rebuild(Instance(hdr), hdr->style, (const FrameBuildContent *)data);
            if (!FrameIsValid(id))
                return 0;
            break;

        case FRAME_MSG_CREATE: {
            CtlProgressInstance * inst = CtlInstanceCreate<CtlProgressInstance>(hdr);
            inst->frameId              = id;
            FrameSetMouseFlags(id, 0, FrameGetMouseFlags(id));
            FrameRegister(id, FRAME_MSG_FONT_SET);
            break;
        }

        case FRAME_MSG_DESTROY:
            CtlInstanceDestroy(hdr, Instance(hdr));
            break;

        case FRAME_MSG_MEASURE: {
            i32 answer = FrameCallNext(hdr, data, result);
            if (FrameIsValid(id)) {
                const FrameMeasureData * measure = (const FrameMeasureData *)data;
                measure->size[0]                 = measure->availWidth;
                measure->size[1]                 = 1.5f * FrameGetFontHeight(id);
            }
            return answer;
        }

        case FRAME_MSG_TEXT_STYLE:
            Redraw(id);
            FrameClearContentLayers(id, CTL_PROGRESS_MASK_TEXT);
            FrameUpdateLayout(id);
            break;

        case FRAME_MSG_TEXT_DECODED: {
            const FrameTextDecoded * decoded = (const FrameTextDecoded *)data;
            SetText(&Instance(hdr)->shown, decoded->text);
            FrameClearContentLayers(id, CTL_PROGRESS_MASK_TEXT);
            break;
        }

        case FRAME_MSG_UPDATE:
            if (!Count(Instance(hdr), ((const FrameMsgUpdate *)data)->smoothed))
                return 0;
            break;

        case FRAME_MSG_FONT_SET: {
            CtlProgressInstance * inst = Instance(hdr);
            if (TextLength(inst->coded))
                FrameDecodeText(id, inst->coded.Data(), 0);
            break;
        }

        case CTL_PROGRESS_MSG_GET_CURR:
            ASSERT_TEXT(result, "curr");
            *(u32 *)result = Instance(hdr)->curr;
            break;

        case CTL_PROGRESS_MSG_GET_MAX:
            ASSERT_TEXT(result, "max");
            *(u32 *)result = Instance(hdr)->max;
            break;

        case CTL_PROGRESS_MSG_SET_CURR:
        case CTL_PROGRESS_MSG_SET_MAX:
        case CTL_PROGRESS_MSG_SET_PERCENT: {
            CtlProgressInstance * inst  = Instance(hdr);
            u32                   value = (u32)(uintptr_t)data;
            u32 *                 field = hdr->msgId == CTL_PROGRESS_MSG_SET_MAX ? &inst->max : &inst->curr;
            if (hdr->msgId == CTL_PROGRESS_MSG_SET_PERCENT) {
                u64 curr = (u64)value * inst->max / 100;
                value    = curr > 0xFFFFFFFFu ? 0xFFFFFFFFu : (u32)curr;
            }
            if (*field != value) {
                *field = value;
                Redraw(id);
            }
            break;
        }

        case CTL_PROGRESS_MSG_SET_RATE: {
            ASSERT_TEXT(data, "incrementsPerSecond");
            CtlProgressInstance * inst = Instance(hdr);
            float                 rate = *(const float *)data;
            if (rate != inst->incrementsPerSecond) {
                inst->incrementsPerSecond = rate;
                inst->accumulated         = 0;
                FrameRegister(id, FRAME_MSG_UPDATE);
            }
            break;
        }

        case CTL_PROGRESS_MSG_SET_TEXT: {
            ASSERT_TEXT(!FrameTestStyles(id, CTL_PROGRESS_AUTO_TEXT_STYLE_MASK),
                        "!FrameTestStyles(m_frameId, CTL_PROGRESS_AUTO_TEXT_STYLE_MASK)");
            CtlProgressInstance * inst  = Instance(hdr);
            const wchar_t *       coded = (const wchar_t *)data;
            if (!coded) {
                if (inst->coded.Count()) {
                    inst->coded.Clear();
                    inst->shown.Clear();
                    FrameClearContentLayers(id, CTL_PROGRESS_MASK_TEXT);
                }
                break;
            }
            if (inst->coded.Count() && !StrCmp(inst->coded.Data(), coded))
                break;
            SetText(&inst->coded, coded);
            FrameDecodeText(id, inst->coded.Data(), 0);
            break;
        }

        case CTL_PROGRESS_MSG_DRAW_TEXT:
            FrameSetLayerTextEx(id, *(const FrameTextRecord *)data);
            break;

        case CTL_PROGRESS_MSG_DRAW:
            CtlProgressDraw(id, (const CtlProgressDrawRecord *)data);
            if (!FrameIsValid(id))
                return 0;
            break;

        case CTL_PROGRESS_MSG_CLEAR: {
            u32 code = (u32)(uintptr_t)data;
            if (code & 0x4)
                FrameClearContentLayers(id, CTL_PROGRESS_MASK_TEXT);
            if (code & 0x3)
                FrameClearContentLayers(id, CTL_PROGRESS_MASK_BAR);
            break;
        }
    }
    return FrameCallNext(hdr, data, result);
}

//============================================================================
// Wrappers
//============================================================================
u32 CtlProgressGetMax (FrameId frameId) {
    u32 max = 0;
    FrameSend(frameId, CTL_PROGRESS_MSG_GET_MAX, nullptr, &max);
    return max;
}

void CtlProgressSetIncrementsPerSecond (FrameId frameId, float rate) {
    FrameSend(frameId, CTL_PROGRESS_MSG_SET_RATE, &rate, nullptr);
}
