// CtlText: the static text control: a coded text decoded through the frame system, or a plain text, drawn into
// content layer 6 and measured for layout; its model style keeps the text models to colour them.
#include "Engine/Controls/Ctl.h"
#include "Engine/Controls/CtlInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"
#include "Engine/Gr/GrModel.h"

#include <new>

#define CTLTEXT_LAYER       6u
#define CTLTEXT_LAYER_MASK  (1u << CTLTEXT_LAYER)

struct CtlTextInstance {
    // The coded text with its terminator, then the decoded text with its own; or a plain text alone.
    TArray<wchar_t>  text { 128 };
    // -1 while a coded text waits (or there is none), 0 for a plain text, else where the decoded text starts.
    i32              decodedStart = -1;
    u32              color        = 0;
    u32              attributes   = 0;
    // CTLTEXT_STYLE_MODEL only.
    TArray<HGrModel> models;
    u32              modelColor   = 0xFFFFFFFFu;
};

static CtlTextInstance * Instance (const FrameMsgHdr * hdr) {
    ASSERT(hdr->param);
    ASSERT_TEXT(*hdr->param, "ptr");
    return (CtlTextInstance *)*hdr->param;
}

static u32 LayoutFlags (u32 style) {
    u32 flags = 0;
    if (style & CTLTEXT_STYLE_CENTER_X)
        flags |= FRAME_TEXT_CENTER_X;
    if (style & CTLTEXT_STYLE_RIGHT)
        flags |= FRAME_TEXT_RIGHT;
    if (style & CTLTEXT_STYLE_BOTTOM)
        flags |= FRAME_TEXT_BOTTOM;
    if (style & CTLTEXT_STYLE_CENTER_Y)
        flags |= FRAME_TEXT_CENTER_Y;
    if (style & CTLTEXT_STYLE_ONE_LINE)
        flags |= FRAME_TEXT_ONE_LINE;
    return flags;
}

static void CloseModels (CtlTextInstance * inst) {
    for (HGrModel model : inst->models)
        HandleClose(model);
    inst->models.Clear();
}

static void SetText (CtlTextInstance * inst, const wchar_t * text, i32 decodedStart) {
    inst->text.Clear();
    inst->text.Append(text, StrLen(text) + 1);
    inst->decodedStart = decodedStart;
}

// Copies a part of the text array with its terminator; an empty string when there is none.
static void CopyOut (TArray<wchar_t> * out, const CtlTextInstance * inst, i32 start) {
    out->Clear();
    if (start >= 0 && (unsigned)start < inst->text.Count()) {
        const wchar_t * text = inst->text.Data() + start;
        out->Append(text, StrLen(text) + 1);
    }
    else {
        out->Add(L'\0');
    }
}

static bool HasCodedText (const CtlTextInstance * inst) {
    return inst->decodedStart != 0 && inst->text.Count() != 0;
}

static void Draw (const FrameMsgHdr * hdr, CtlTextInstance * inst, const FrameBuildContent * build) {
    if (!inst->text.Count() || inst->decodedStart < 0 || !(build->layers & CTLTEXT_LAYER_MASK))
        return;
    const wchar_t * text = inst->text.Data() + inst->decodedStart;
    FrameRectF      rect = { 0, 0, build->width, build->height };
    if (!(hdr->style & CTLTEXT_STYLE_MODEL)) {
        FrameSetLayerText(hdr->frameId, text, (u32)-1, rect, LayoutFlags(hdr->style), inst->attributes, inst->color,
                          nullptr, nullptr, CTLTEXT_LAYER);
        return;
    }
    CloseModels(inst);
    FrameSetLayerText(hdr->frameId, text, (u32)-1, rect, LayoutFlags(hdr->style), inst->attributes, inst->color,
                      nullptr, &inst->models, CTLTEXT_LAYER);
    for (HGrModel model : inst->models)
        GrModelSetColor(model, &inst->modelColor);
}

static void Measure (const FrameMsgHdr * hdr, const CtlTextInstance * inst, const FrameMeasureData * measure) {
    if (inst->decodedStart < 0 || !inst->text.Count()) {
        measure->size[0] = 0;
        measure->size[1] = (hdr->style & CTLTEXT_STYLE_ONE_LINE) ? FrameGetFontHeight(hdr->frameId) : 0;
        return;
    }
    FrameRectF bounds = { 0, 0, measure->availWidth, measure->availHeight };
    Vec2       size   = FrameMeasureText(hdr->frameId, inst->text.Data() + inst->decodedStart, (u32)-1, bounds,
                                         LayoutFlags(hdr->style), FRAME_TEXT_STYLE_DEFAULT, inst->attributes, nullptr);
    measure->size[0] = size.x;
    measure->size[1] = size.y;
}

static void Relayout (FrameId frameId) {
    FrameClearContentLayers(frameId, CTLTEXT_LAYER_MASK);
    FrameUpdateLayout(frameId);
}

i32 CtlTextProc (const FrameMsgHdr * hdr, void * data, void * result) {
    FrameId id = hdr->frameId;
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_CREATE:
            ((FrameClassCreate *)data)->baseProc = CtlDefProc;
            return 0;

        case FRAME_MSG_CREATE: {
            CtlTextInstance * inst = CtlInstanceCreate<CtlTextInstance>(hdr);
            const wchar_t * coded  = data ? *(const wchar_t * const *)data : nullptr;
            if (coded) {
                SetText(inst, coded, -1);
                FrameDecodeText(id, inst->text.Data(), 0);
            }
            FrameSetMouseFlags(id, 0, 0xFFFFFFFFu);
            FrameSetGamepadFlags(id, 0, FRAME_GAMEPAD_NAVIGABLE | FRAME_GAMEPAD_SNAP);
            FrameRegister(id, FRAME_MSG_FONT_SET);
            return 0;
        }

        case FRAME_MSG_DESTROY: {
            CtlTextInstance * inst = Instance(hdr);
            CloseModels(inst);
            CtlInstanceDestroy(hdr, inst);
            return 0;
        }

        case FRAME_MSG_BUILD_CONTENT:
            Draw(hdr, Instance(hdr), (const FrameBuildContent *)data);
            return 0;

        case FRAME_MSG_MEASURE:
            Measure(hdr, Instance(hdr), (const FrameMeasureData *)data);
            return 0;

        case FRAME_MSG_TEXT_STYLE:
            FrameClearContent(id);
            FrameUpdateLayout(id);
            return 0;

        case FRAME_MSG_TEXT_DECODED: {
            CtlTextInstance *        inst    = Instance(hdr);
            const FrameTextDecoded * decoded = (const FrameTextDecoded *)data;
            // A decode that a plain text or a newer decode overtook is of no use.
            if (inst->decodedStart != -1 || !inst->text.Count())
                return 0;
            inst->decodedStart = (i32)inst->text.Count();
            inst->text.Append(decoded->text, StrLen(decoded->text) + 1);
            Relayout(id);
            if (FrameIsValid(id))
                FrameNotify(id, CTLTEXT_NOTIFY_DECODED, (void *)(uintptr_t)decoded->slot, nullptr);
            return 0;
        }

        case FRAME_MSG_FONT_SET: {
            CtlTextInstance * inst = Instance(hdr);
            if (!HasCodedText(inst))
                return 0;
            const u32 * words = (const u32 *)data;
            u32         slot  = words ? words[1] : 0;
            if (inst->decodedStart > 0)
                inst->text.Trim(StrLen(inst->text.Data()) + 1);
            inst->decodedStart = -1;
            FrameDecodeText(id, inst->text.Data(), slot);
            return 0;
        }

        case CTLTEXT_MSG_GET_CODED_TEXT:
            ASSERT(result);
            CopyOut((TArray<wchar_t> *)result, Instance(hdr), 0);
            return 0;

        case CTLTEXT_MSG_GET_COLOR:
            ASSERT(result);
            *(u32 *)result = Instance(hdr)->color;
            return 0;

        case CTLTEXT_MSG_GET_TEXT:
            ASSERT_TEXT(result, "decodedText");
            CopyOut((TArray<wchar_t> *)result, Instance(hdr), Instance(hdr)->decodedStart);
            return 0;

        case CTLTEXT_MSG_SET_MODEL_COLOR: {
            ASSERT_TEXT(FrameTestStyles(id, CTLTEXT_STYLE_MODEL), "FrameTestStyles(hdr.frameId, CTLTEXT_STYLE_MODEL)");
            CtlTextInstance * inst  = Instance(hdr);
            u32               color = (u32)(uintptr_t)data;
            if (color != inst->modelColor) {
                inst->modelColor = color;
                for (HGrModel model : inst->models)
                    GrModelSetColor(model, &inst->modelColor);
            }
            return 0;
        }

        case CTLTEXT_MSG_SET_COLOR: {
            CtlTextInstance * inst  = Instance(hdr);
            u32               color = (u32)(uintptr_t)data;
            if (color != inst->color) {
                inst->color = color;
                FrameClearContentLayers(id, CTLTEXT_LAYER_MASK);
            }
            return 0;
        }

        case CTLTEXT_MSG_SET_ATTRIBUTES: {
            CtlTextInstance * inst       = Instance(hdr);
            u32               attributes = (u32)(uintptr_t)data;
            if (attributes != inst->attributes) {
                inst->attributes = attributes;
                Relayout(id);
            }
            return 0;
        }

        case CTLTEXT_MSG_SET_CODED_TEXT: {
            ASSERT_TEXT(data, "codedText");
            CtlTextInstance * inst = Instance(hdr);
            SetText(inst, (const wchar_t *)data, -1);
            FrameDecodeText(id, inst->text.Data(), 0);
            return 0;
        }

        case CTLTEXT_MSG_SET_TEXT:
            ASSERT_TEXT(data, "text");
            SetText(Instance(hdr), (const wchar_t *)data, 0);
            Relayout(id);
            return 0;
    }
    return FrameCallNext(hdr, data, result);
}

//============================================================================
// Wrappers
//============================================================================
void CtlTextGetCodedText (FrameId frameId, TArray<wchar_t> * codedText) {
    ASSERT(frameId);
    ASSERT_TEXT(codedText, "codedText");
    FrameSend(frameId, CTLTEXT_MSG_GET_CODED_TEXT, nullptr, codedText);
}

u32 CtlTextGetColor (FrameId frameId) {
    ASSERT(frameId);
    u32 color = 0;
    FrameSend(frameId, CTLTEXT_MSG_GET_COLOR, nullptr, &color);
    return color;
}

void CtlTextGetText (FrameId frameId, TArray<wchar_t> * decodedText) {
    ASSERT(frameId);
    ASSERT_TEXT(decodedText, "decodedText");
    decodedText->Clear();
    FrameSend(frameId, CTLTEXT_MSG_GET_TEXT, nullptr, decodedText);
}

void CtlTextSetCodedText (FrameId frameId, const wchar_t * codedText) {
    ASSERT(frameId);
    ASSERT_TEXT(codedText, "codedText");
    FrameSend(frameId, CTLTEXT_MSG_SET_CODED_TEXT, (void *)codedText, nullptr);
}

void CtlTextSetText (FrameId frameId, const wchar_t * text) {
    ASSERT(frameId);
    ASSERT_TEXT(text, "text");
    FrameSend(frameId, CTLTEXT_MSG_SET_TEXT, (void *)text, nullptr);
}
