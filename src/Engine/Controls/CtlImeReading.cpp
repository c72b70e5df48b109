// CtlImeReading: the input method's reading string drawn by the game: the keys typed so far, in a row or a column
// with the current one marked, under the edit control that composes.
#include "Engine/Controls/CtlInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"
#include "Engine/Gr/GrProc.h"

#include <new>

#define IME_READING_TEXTS       20
#define IME_READING_CHUNK       128
#define IME_READING_LINES_MIN   4
#define IME_READING_GAP_H       3.0f
#define IME_READING_GAP_V       2.0f
#define IME_READING_TEXT_LAYER  6u
#define IME_READING_MARK_LAYER  4u
#define IME_READING_FLAGS_H     (FRAME_TEXT_ONE_LINE | FRAME_TEXT_CENTER_Y)
#define IME_READING_FLAGS_V     FRAME_TEXT_ONE_LINE

enum {
    ELEMENT_BACKGROUND = 0,
    ELEMENT_SELECTED   = 1,
};
static const u32 s_elementColor[] = { 0x80000000u, 0xC8C83232u };

// The word layout of the reading report (FrameImeReading words).
enum {
    REPORT_HORIZONTAL,
    REPORT_COUNT,
    REPORT_SELECTED,
    REPORT_BLOCK_BYTES,
};

struct CtlImeReadingInstance {
    u32     horizontal;
    u32     count;
    u32     selected;       // count or more: none
    wchar_t texts[IME_READING_TEXTS][IME_READING_CHUNK];
};

static CtlImeReadingInstance * Instance (const FrameMsgHdr * hdr) {
    ASSERT(hdr->param);
    ASSERT_TEXT(*hdr->param, "ptr");
    return (CtlImeReadingInstance *)*hdr->param;
}

static void Relayout (FrameId id) {
    FrameClearContent(id);
    FrameUpdateLayout(id);
}

// The block comes from the system's input method: the texts are read only as far as its bytes go, a text that
// reaches the block's end without a terminator ends there, and the count is what the block holds.
static void OnReport (FrameId id, CtlImeReadingInstance * inst, const FrameImeReading * report) {
    ASSERT_TEXT(report, "reading");
    const u32 *     words = report->words;
    const wchar_t * at    = (const wchar_t *)report->data;
    const wchar_t * end   = at + words[REPORT_BLOCK_BYTES] / sizeof(wchar_t);
    u32             count = 0;
    while (count < words[REPORT_COUNT] && count < IME_READING_TEXTS && at < end) {
        const wchar_t * text = at;
        while (at < end && *at)
            ++at;
        u32 chars = (u32)(at - text);
        if (chars > IME_READING_CHUNK - 1)
            chars = IME_READING_CHUNK - 1;
        MemCopy(inst->texts[count], text, chars * sizeof(wchar_t));
        inst->texts[count][chars] = L'\0';
        ++count;
        ++at;
    }
    // More than twenty is the window's limit; fewer than announced is a report that does not hold what it says.
    if (count < words[REPORT_COUNT] && count < IME_READING_TEXTS)
        LogPrint(LOG_ERROR, "Ctl: input-method reading report of %u texts holds %u", words[REPORT_COUNT], count);
    inst->horizontal = words[REPORT_HORIZONTAL];
    inst->count      = count;
    inst->selected   = words[REPORT_SELECTED];
    Relayout(id);
}

static Vec2 MeasureOne (FrameId id, const wchar_t * text, float width, float height, u32 flags) {
    return FrameMeasureText(id, text, (u32)-1, FrameRectF { 0, 0, width, height }, flags, FRAME_TEXT_STYLE_DEFAULT,
                            0, nullptr);
}

static void DrawTexts (FrameId id, const CtlImeReadingInstance * inst, const FrameBuildContent * build) {
    if (!(build->layers & (1u << IME_READING_TEXT_LAYER)))
        return;
    float x   = 0;
    float top = build->height;
    for (u32 i = 0; i < inst->count; ++i) {
        const wchar_t * text = inst->texts[i];
        if (inst->horizontal) {
            Vec2       size = MeasureOne(id, text, build->width, build->height, IME_READING_FLAGS_H);
            FrameRectF rect = { x, 0, x + size.x, build->height };
            FrameSendText(id, CTL_IME_READING_MSG_DRAW_TEXT, text, (u32)-1, rect, IME_READING_FLAGS_H, 0, 0, 0, 0);
            x += size.x + IME_READING_GAP_H;
        }
        else {
            Vec2       size = MeasureOne(id, text, build->width, build->height, IME_READING_FLAGS_V);
            FrameRectF rect = { 0, top - size.y, build->width, top };
            if (i == inst->selected)
                FrameNotifyRect(id, ELEMENT_SELECTED, 0, rect, IME_READING_MARK_LAYER, nullptr);
            if (!FrameIsValid(id))
                return;
            FrameSendText(id, CTL_IME_READING_MSG_DRAW_TEXT, text, (u32)-1, rect, IME_READING_FLAGS_V, 0, 0, 0, 0);
            top -= size.y + IME_READING_GAP_V;
        }
        if (!FrameIsValid(id))
            return;
    }
}

static void Measure (FrameId id, const CtlImeReadingInstance * inst, const FrameMeasureData * measure) {
    float font = FrameGetFontHeight(id);
    float width = 0, height = 0;
    for (u32 i = 0; i < inst->count; ++i) {
        u32  flags = inst->horizontal ? IME_READING_FLAGS_H : IME_READING_FLAGS_V;
        Vec2 size  = MeasureOne(id, inst->texts[i], measure->availWidth, measure->availHeight, flags);
        if (inst->horizontal) {
            width += size.x;
            height = size.y > height ? size.y : height;
        }
        else {
            width = size.x > width ? size.x : width;
            height += size.y;
        }
    }
    if (inst->horizontal) {
        if (inst->count)
            width += IME_READING_GAP_H * (float)(inst->count - 1);
        height = font > height ? font : height;
    }
    else {
        u32 lines = inst->count > IME_READING_LINES_MIN ? inst->count : IME_READING_LINES_MIN;
        width     = font > width ? font : width;
        height   += font * (float)(lines - inst->count) + IME_READING_GAP_V * (float)(lines - 1);
    }
    measure->size[0] = width;
    measure->size[1] = height;
}

static void DrawElement (FrameId id, const FrameDrawElement * add) {
    u32         color    = s_elementColor[add->element];
    HGrMaterial material = GrBuildSolidColorMaterial(&color, FRAME_MATERIAL_FLAGS, 0);
    HGrModel    model    = FrameModelCreateQuad(FrameRectF { add->x0, add->y0, add->x1, add->y1 }, FrameUv { 0, 0 },
                                                FrameUv { 1, 1 }, material);
    HandleClose(material);
    if (add->model) {
        *add->model = model;
        return;
    }
    FrameSetLayerModels(id, 1, &model, add->layer);
    HandleClose(model);
}

i32 CtlImeReadingProc (const FrameMsgHdr * hdr, void * data, void * result) {
    FrameId id = hdr->frameId;
    switch (hdr->msgId) {
        case FRAME_MSG_DRAW_ELEMENT: {
            const FrameDrawElement * add = (const FrameDrawElement *)data;
            if (add->element < arrsize(s_elementColor)) {
                DrawElement(id, add);
                return 0;
            }
            break;
        }

        case FRAME_MSG_CLASS_CREATE:
            ((FrameClassCreate *)data)->baseProc = CtlDefProc;
            return 0;

        case FRAME_MSG_CREATE: {
            ASSERT_TEXT(!*hdr->param, "!*hdr.param");
            *hdr->param = new (MEM_ALLOCZ(sizeof(CtlImeReadingInstance))) CtlImeReadingInstance();
            break;
        }

        case FRAME_MSG_DESTROY: {
            CtlInstanceDestroy(hdr, Instance(hdr));
            break;
        }

        case FRAME_MSG_BUILD_CONTENT:
            DrawTexts(id, Instance(hdr), (const FrameBuildContent *)data);
            if (!FrameIsValid(id))
                return 0;
            break;

        case FRAME_MSG_NC_EXTENTS: {
            FrameNcExtents * extents = (FrameNcExtents *)result;
            ASSERT_TEXT(extents, "clientBorder");
            *extents = { 3, 2, 3, 2 };
            return 0;
        }

        case FRAME_MSG_MEASURE:
            Measure(id, Instance(hdr), (const FrameMeasureData *)data);
            return 0;

        case FRAME_MSG_TEXT_STYLE:
            Relayout(id);
            return 0;

        case CTL_IME_MSG_REPORT:
            OnReport(id, Instance(hdr), (const FrameImeReading *)data);
            return 0;

        case CTL_IME_READING_MSG_DRAW_TEXT:
            ASSERT_TEXT(data, "record");
            FrameSetLayerTextEx(id, *(const FrameTextRecord *)data);
            return 0;
    }
    return FrameCallNext(hdr, data, result);
}
