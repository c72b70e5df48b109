// CtlTextBtn: the text button, a link-like caption that changes colour under the pointer and reports activation,
// and the selectable text, a line of text with an optional number column that lists select, highlight and sort.
#include "Engine/Controls/Ctl.h"
#include "Engine/Controls/CtlInt.h"

#include "Base/Os/Win32/OsInput.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Gr/GrProc.h"

#include <new>
#include <stdio.h>

#define CTLTEXTBTN_LAYER        6u
#define CTLTEXTBTN_LAYER_MASK   (1u << CTLTEXTBTN_LAYER)
#define CTLTEXTBTN_PRESSED      0x1u

// Both controls keep the coded text with its terminator, then the decoded text with its own; or a plain text.
// decodedStart is -1 while a coded text waits (or there is none), 0 for a plain text, else the decoded start.
static void StoreText (TArray<wchar_t> * text, i32 * decodedStart, const wchar_t * source, u32 maxChars,
                       i32 start) {
    u32 len = StrLen(source);
    if (len > maxChars)
        len = maxChars;
    text->Clear();
    text->Append(source, len);
    text->Add(L'\0');
    *decodedStart = start;
}

static const wchar_t * Decoded (const TArray<wchar_t> & text, i32 decodedStart) {
    if (decodedStart < 0 || (unsigned)decodedStart >= text.Count())
        return nullptr;
    return text.Data() + decodedStart;
}

// A decode that a plain text or a newer decode overtook is of no use.
static bool TakeDecoded (TArray<wchar_t> * text, i32 * decodedStart, const FrameTextDecoded * decoded) {
    if (*decodedStart != -1 || !text->Count())
        return false;
    *decodedStart = (i32)text->Count();
    text->Append(decoded->text, StrLen(decoded->text) + 1);
    return true;
}

// The language changed: a coded text decodes again in the slot the broadcast names.
static void DecodeAgain (FrameId frameId, TArray<wchar_t> * text, i32 * decodedStart, const void * data) {
    if (*decodedStart == 0 || !text->Count())
        return;
    const u32 * words = (const u32 *)data;
    if (*decodedStart > 0)
        text->Trim(StrLen(text->Data()) + 1);
    *decodedStart = -1;
    FrameDecodeText(frameId, text->Data(), words ? words[1] : 0);
}

static void Relayout (FrameId frameId) {
    FrameClearContentLayers(frameId, CTLTEXTBTN_LAYER_MASK);
    FrameUpdateLayout(frameId);
}

static bool IsActivationKey (u32 key) {
    return key == KEY_ENTER || key == KEY_SPACE || key == KEY_PAD_ENTER;
}

//============================================================================
// Text button
//============================================================================
struct CtlTextBtnInstance {
    u32              flags        = 0;
    TArray<wchar_t>  text { 128 };
    i32              decodedStart = -1;
    u32              color        = 0xFF64BEEBu;
    u32              hoverColor   = 0xFF78D2FFu;
    u32              attributes   = 256;
    TArray<HGrModel> models { 64 };
    // White until set: the kept models' colour multiplies the caption's, and 0 would hide it.
    u32              modelColor   = 0xFFFFFFFFu;
};

static CtlTextBtnInstance * BtnInstance (const FrameMsgHdr * hdr) {
    ASSERT(hdr->param);
    ASSERT_TEXT(*hdr->param, "ptr");
    return (CtlTextBtnInstance *)*hdr->param;
}

static void BtnCloseModels (CtlTextBtnInstance * inst) {
    for (HGrModel model : inst->models)
        HandleClose(model);
    inst->models.Clear();
}

static void BtnActivate (FrameId frameId, u32 value) {
    FrameNotify(frameId, CTLTEXTBTN_NOTIFY_ACTIVATED, (void *)(uintptr_t)value, nullptr);
}

static void BtnSetPressed (FrameId frameId, CtlTextBtnInstance * inst, bool pressed) {
    if (((inst->flags & CTLTEXTBTN_PRESSED) != 0) == pressed)
        return;
    inst->flags ^= CTLTEXTBTN_PRESSED;
    FrameClearContent(frameId);
}

static void BtnDraw (const FrameMsgHdr * hdr, CtlTextBtnInstance * inst, const FrameBuildContent * build) {
    const wchar_t * text = Decoded(inst->text, inst->decodedStart);
    if (!text || !(build->layers & CTLTEXTBTN_LAYER_MASK))
        return;
    FrameRectF rect  = { 0, 0, build->width, build->height };
    u32        color = FrameHasMouseFocus(hdr->frameId) ? inst->hoverColor : inst->color;
    if (!(hdr->style & CTLTEXTBTN_STYLE_MODEL)) {
        FrameSetLayerText(hdr->frameId, text, (u32)-1, rect, FRAME_TEXT_CENTER_Y, inst->attributes, color, nullptr,
                          nullptr, CTLTEXTBTN_LAYER);
        return;
    }
    BtnCloseModels(inst);
    FrameSetLayerText(hdr->frameId, text, (u32)-1, rect, FRAME_TEXT_CENTER_Y, inst->attributes, color, nullptr,
                      &inst->models, CTLTEXTBTN_LAYER);
    for (HGrModel model : inst->models)
        GrModelSetColor(model, &inst->modelColor);
}

i32 CtlTextBtnProc (const FrameMsgHdr * hdr, void * data, void * result) {
    FrameId id = hdr->frameId;
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_CREATE:
            ((FrameClassCreate *)data)->baseProc = CtlDefProc;
            return 0;

        case FRAME_MSG_CREATE: {
            CtlTextBtnInstance * inst = CtlInstanceCreate<CtlTextBtnInstance>(hdr);
            if (const wchar_t * coded = data ? *(const wchar_t * const *)data : nullptr) {
                StoreText(&inst->text, &inst->decodedStart, coded, (u32)-1, -1);
                FrameDecodeText(id, inst->text.Data(), 0);
            }
            FrameSetCursor(id, 1);
            FrameRegister(id, FRAME_MSG_FONT_SET);
            return 0;
        }

        case FRAME_MSG_DESTROY: {
            CtlTextBtnInstance * inst = BtnInstance(hdr);
            BtnCloseModels(inst);
            CtlInstanceDestroy(hdr, inst);
            return 0;
        }

        case FRAME_MSG_BUILD_CONTENT:
            BtnDraw(hdr, BtnInstance(hdr), (const FrameBuildContent *)data);
            break;

        case FRAME_MSG_MEASURE: {
            const FrameMeasureData * measure = (const FrameMeasureData *)data;
            CtlTextBtnInstance *     inst    = BtnInstance(hdr);
            const wchar_t *          text    = Decoded(inst->text, inst->decodedStart);
            measure->size[0] = measure->size[1] = 0;
            if (text) {
                FrameRectF bounds = { 0, 0, measure->availWidth, measure->availHeight };
                Vec2 size = FrameMeasureText(id, text, (u32)-1, bounds, 0, FRAME_TEXT_STYLE_DEFAULT,
                                             inst->attributes, nullptr);
                measure->size[0] = size.x;
                measure->size[1] = size.y;
            }
            return 0;
        }

        case FRAME_MSG_FOCUS:
            FrameClearContent(id);
            break;

        case FRAME_MSG_MOUSE_FOCUS:
            FrameClearContent(id);
            FrameNotify(id, CTLTEXTBTN_NOTIFY_HOVER, data, nullptr);
            if (!FrameIsValid(id))
                return 0;
            break;

        case FRAME_MSG_KEY_DOWN: {
            const FrameKeyMsg * key = (const FrameKeyMsg *)data;
            if (!IsActivationKey(key->key))
                break;
            BtnSetPressed(id, BtnInstance(hdr), true);
            if ((hdr->style & CTLTEXTBTN_STYLE_ON_PRESS) && !key->repeat)
                BtnActivate(id, 0);
            return 0;
        }

        case FRAME_MSG_KEY_UP: {
            const FrameKeyMsg *  key  = (const FrameKeyMsg *)data;
            CtlTextBtnInstance * inst = BtnInstance(hdr);
            if (!IsActivationKey(key->key) || !(inst->flags & CTLTEXTBTN_PRESSED))
                break;
            BtnSetPressed(id, inst, false);
            if (!(hdr->style & CTLTEXTBTN_STYLE_ON_PRESS)) {
                BtnActivate(id, 0);
                if (!FrameIsValid(id))
                    return 0;
            }
            break;
        }

        case FRAME_MSG_MOUSE_DOWN: {
            const FrameMouseMsg * mouse = (const FrameMouseMsg *)data;
            if (mouse->button != 0)
                break;
            BtnSetPressed(id, BtnInstance(hdr), true);
            if (hdr->style & CTLTEXTBTN_STYLE_ON_PRESS) {
                BtnActivate(id, mouse->flags & 0x1);
                if (!FrameIsValid(id))
                    return 0;
            }
            break;
        }

        case FRAME_MSG_MOUSE_MOVE: {
            const FrameMouseMsg * mouse = (const FrameMouseMsg *)data;
            if (mouse->buttons & 0x1)
                BtnSetPressed(id, BtnInstance(hdr), mouse->over != 0);
            break;
        }

        case FRAME_MSG_MOUSE_UP: {
            const FrameMouseMsg * mouse = (const FrameMouseMsg *)data;
            CtlTextBtnInstance *  inst  = BtnInstance(hdr);
            if (mouse->button != 0 || !(inst->flags & CTLTEXTBTN_PRESSED))
                break;
            BtnSetPressed(id, inst, false);
            if (mouse->over && !(hdr->style & CTLTEXTBTN_STYLE_ON_PRESS)) {
                BtnActivate(id, 0);
                if (!FrameIsValid(id))
                    return 0;
            }
            break;
        }

        case FRAME_MSG_TEXT_STYLE:
            Relayout(id);
            return 0;

        case FRAME_MSG_TEXT_DECODED: {
            CtlTextBtnInstance *     inst    = BtnInstance(hdr);
            const FrameTextDecoded * decoded = (const FrameTextDecoded *)data;
            if (!TakeDecoded(&inst->text, &inst->decodedStart, decoded))
                return 0;
            Relayout(id);
            if (FrameIsValid(id))
                FrameNotify(id, CTLTEXTBTN_NOTIFY_DECODED, (void *)(uintptr_t)decoded->slot, nullptr);
            return 0;
        }

        case FRAME_MSG_FONT_SET: {
            CtlTextBtnInstance * inst = BtnInstance(hdr);
            DecodeAgain(id, &inst->text, &inst->decodedStart, data);
            return 0;
        }

        case CTLTEXTBTN_MSG_CLICK:
            if (!(BtnInstance(hdr)->flags & CTLTEXTBTN_PRESSED))
                BtnActivate(id, 0);
            return 0;

        case CTLTEXTBTN_MSG_GET_COLOR:
            ASSERT(result);
            *(u32 *)result = BtnInstance(hdr)->color;
            return 0;

        case CTLTEXTBTN_MSG_GET_HOVER_COLOR:
            ASSERT(result);
            *(u32 *)result = BtnInstance(hdr)->hoverColor;
            return 0;

        case CTLTEXTBTN_MSG_GET_TEXT: {
            const CtlTextBtnGetTextData * get = (const CtlTextBtnGetTextData *)data;
            ASSERT_TEXT(get && get->text, "text");
            if (!get->maxChars)
                return 0;
            CtlTextBtnInstance * inst = BtnInstance(hdr);
            const wchar_t *      text = Decoded(inst->text, inst->decodedStart);
            StrCopy(get->text, text ? text : L"", get->maxChars);
            return 0;
        }

        case CTLTEXTBTN_MSG_GET_TEXT_LENGTH: {
            ASSERT_TEXT(result, "textLen");
            CtlTextBtnInstance * inst = BtnInstance(hdr);
            const wchar_t *      text = Decoded(inst->text, inst->decodedStart);
            *(u32 *)result            = text ? StrLen(text) : 0;
            return 0;
        }

        case CTLTEXTBTN_MSG_SET_COLOR:
            BtnInstance(hdr)->color = (u32)(uintptr_t)data;
            FrameClearContent(id);
            return 0;

        case CTLTEXTBTN_MSG_SET_STYLE_VALUE:
            BtnInstance(hdr)->attributes = (u32)(uintptr_t)data;
            FrameClearContent(id);
            FrameUpdateLayout(id);
            return 0;

        case CTLTEXTBTN_MSG_SET_HOVER_COLOR:
            BtnInstance(hdr)->hoverColor = (u32)(uintptr_t)data;
            FrameClearContent(id);
            return 0;

        case CTLTEXTBTN_MSG_SET_MODEL_COLOR: {
            CtlTextBtnInstance * inst = BtnInstance(hdr);
            inst->modelColor          = (u32)(uintptr_t)data;
            for (HGrModel model : inst->models)
                GrModelSetColor(model, &inst->modelColor);
            return 0;
        }

        case CTLTEXTBTN_MSG_SET_TEXT: {
            ASSERT_TEXT(data, "codedText");
            CtlTextBtnInstance * inst = BtnInstance(hdr);
            StoreText(&inst->text, &inst->decodedStart, (const wchar_t *)data, (u32)-1, -1);
            FrameDecodeText(id, inst->text.Data(), 0);
            return 0;
        }

        case CTLTEXTBTN_MSG_SET_PLAIN_TEXT: {
            const CtlTextBtnGetTextData * set = (const CtlTextBtnGetTextData *)data;
            ASSERT_TEXT(set && set->text, "text");
            CtlTextBtnInstance * inst = BtnInstance(hdr);
            StoreText(&inst->text, &inst->decodedStart, set->text, set->maxChars, 0);
            Relayout(id);
            return 0;
        }
    }
    return FrameCallNext(hdr, data, result);
}

void CtlTextBtnGetText (FrameId frameId, wchar_t * buffer, u32 maxChars) {
    ASSERT(frameId);
    ASSERT_TEXT(buffer, "text");
    CtlTextBtnGetTextData get = { buffer, maxChars };
    if (maxChars)
        buffer[0] = L'\0';
    FrameSend(frameId, CTLTEXTBTN_MSG_GET_TEXT, &get, nullptr);
}

void CtlTextBtnSetStyleValue (FrameId frameId, u32 value) {
    ASSERT(frameId);
    FrameSend(frameId, CTLTEXTBTN_MSG_SET_STYLE_VALUE, (void *)(uintptr_t)value, nullptr);
}

void CtlTextBtnSetText (FrameId frameId, const wchar_t * codedText) {
    ASSERT(frameId);
    ASSERT_TEXT(codedText, "codedText");
    FrameSend(frameId, CTLTEXTBTN_MSG_SET_TEXT, (void *)codedText, nullptr);
}

void CtlTextBtnSetPlainText (FrameId frameId, const wchar_t * text, u32 maxChars) {
    ASSERT(frameId);
    ASSERT_TEXT(text, "text");
    CtlTextBtnGetTextData set = { (wchar_t *)text, maxChars };
    FrameSend(frameId, CTLTEXTBTN_MSG_SET_PLAIN_TEXT, &set, nullptr);
}

//============================================================================
// Selectable text
//============================================================================
struct CtlTextSelInstance {
    FrameId         frameId                = 0;
    u32             m_selected             = 0;
    u32             m_selectable           = 1;
    TArray<wchar_t> text { 128 };
    i32             m_textResolvedOffset   = -1;
    u32             layoutFlags            = 0;
    i32             number                 = -1;
    float           columnWidth            = 0.0f;
};

static CtlTextSelInstance * SelInstance (const FrameMsgHdr * hdr) {
    ASSERT(hdr->param);
    ASSERT_TEXT(*hdr->param, "ptr");
    return (CtlTextSelInstance *)*hdr->param;
}

static void SelSendDraw (FrameId frameId, u32 msgId, const wchar_t * text, const FrameRectF & rect, u32 layoutFlags) {
    CtlTextSelectableDraw record = { text, (u32)-1, rect, layoutFlags, 0, nullptr, nullptr };
    FrameSend(frameId, msgId, &record, nullptr);
}

static void SelDraw (const FrameMsgHdr * hdr, CtlTextSelInstance * inst, const FrameBuildContent * build) {
    FrameId id = hdr->frameId;
    if (build->layers & CTLTEXTBTN_LAYER_MASK) {
        float left = 0;
        if (inst->number != -1) {
            wchar_t digits[16];
            swprintf(digits, 16, L"%i", inst->number);
            float right = inst->columnWidth < build->width ? inst->columnWidth : build->width;
            SelSendDraw(id, CTLTEXTSEL_MSG_DRAW_TEXT_NUMBER, digits, FrameRectF { 0, 0, right, build->height }, 0);
            if (!FrameIsValid(id))
                return;
            left = right;
        }
        if (const wchar_t * text = Decoded(inst->text, inst->m_textResolvedOffset)) {
            SelSendDraw(id, CTLTEXTSEL_MSG_DRAW_TEXT, text, FrameRectF { left, 0, build->width, build->height },
                        inst->layoutFlags);
            if (!FrameIsValid(id))
                return;
        }
    }
    FrameSend(id, CTLTEXTSEL_MSG_DRAW_BACKGROUND, (void *)build, nullptr);
}

static void SelDrawRecord (FrameId frameId, const CtlTextSelectableDraw * record) {
    ASSERT(record);
    u32 color = FrameIsEnabled(frameId) ? 0 : 0xFF808080u;
    FrameSetLayerText(frameId, record->text, record->length, record->rect, record->layoutFlags, record->attributes,
                      color, record->params, record->models, CTLTEXTBTN_LAYER);
}

static void SelDrawBackground (FrameId frameId, const CtlTextSelInstance * inst, const FrameBuildContent * build) {
    if (!(build->layers & 0x1u) || !inst->m_selectable)
        return;
    bool hover = FrameHasMouseFocus(frameId);
    u32  color;
    if (inst->m_selected)
        color = hover ? 0xFF969696u : 0xFF808080u;
    else if (hover)
        color = 0xFF404040u;
    else
        return;
    HGrMaterial material = GrBuildSolidColorMaterial(&color, FRAME_MATERIAL_FLAGS, 0);
    FrameSetLayerModel(frameId, FrameRectF { 0, 0, build->width, build->height }, material, FrameUv { 1, 1 },
                       FrameUv { 0, 0 }, 0, nullptr);
    HandleClose(material);
}

static void SelMeasure (const FrameMsgHdr * hdr, const CtlTextSelInstance * inst, const FrameMeasureData * measure) {
    FrameId         id    = hdr->frameId;
    const wchar_t * text  = Decoded(inst->text, inst->m_textResolvedOffset);
    float           font  = FrameGetFontHeight(id);
    float           avail = measure->availHeight;
    if (text) {
        FrameRectF bounds = { 0, 0, measure->availWidth, measure->availHeight };
        Vec2 size = FrameMeasureText(id, text, (u32)-1, bounds, inst->layoutFlags, FRAME_TEXT_STYLE_DEFAULT, 0,
                                     nullptr);
        measure->size[0] = size.x;
        measure->size[1] = size.y;
    }
    else {
        measure->size[0] = 0;
        measure->size[1] = (hdr->style & CTLTEXTSEL_STYLE_ONE_LINE) ? (font < avail ? font : avail) : 0;
    }
    if (inst->number != -1) {
        float width = measure->size[0] + inst->columnWidth;
        measure->size[0] = width < measure->availWidth ? width : measure->availWidth;
        float height = measure->size[1] > font ? measure->size[1] : font;
        measure->size[1] = height < avail ? height : avail;
    }
}

i32 CtlTextSelectableProc (const FrameMsgHdr * hdr, void * data, void * result) {
    FrameId id = hdr->frameId;
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_CREATE:
            ((FrameClassCreate *)data)->baseProc = CtlDefProc;
            return 0;

        case FRAME_MSG_CREATE: {
            CtlTextSelInstance * inst = CtlInstanceCreate<CtlTextSelInstance>(hdr);
            inst->frameId             = id;
            if (hdr->style & CTLTEXTSEL_STYLE_ONE_LINE)
                inst->layoutFlags = FRAME_TEXT_ONE_LINE;
            if (const wchar_t * coded = data ? *(const wchar_t * const *)data : nullptr) {
                StoreText(&inst->text, &inst->m_textResolvedOffset, coded, (u32)-1, -1);
                FrameDecodeText(id, inst->text.Data(), 0);
            }
            FrameRegister(id, FRAME_MSG_FONT_SET);
            return 0;
        }

        case FRAME_MSG_DESTROY: {
            CtlInstanceDestroy(hdr, SelInstance(hdr));
            return 0;
        }

        case FRAME_MSG_BUILD_CONTENT:
            SelDraw(hdr, SelInstance(hdr), (const FrameBuildContent *)data);
            return 0;

        case FRAME_MSG_MEASURE:
            SelMeasure(hdr, SelInstance(hdr), (const FrameMeasureData *)data);
            return 0;

        case FRAME_MSG_NC_EXTENTS: {
            FrameNcExtents * extents = (FrameNcExtents *)result;
            ASSERT(extents);
            *extents = { 1, 0, 1, 2 };
            return 0;
        }

        case FRAME_MSG_ENABLE:
            // A selected item that can no longer be used gives its selection back to the owner.
            if (!data && SelInstance(hdr)->m_selected) {
                FrameNotify(id, CTLTEXTSEL_NOTIFY_UNSELECT, nullptr, nullptr);
                if (!FrameIsValid(id))
                    return 0;
            }
            FrameClearContent(id);
            break;

        case FRAME_MSG_MOUSE_FOCUS:
            FrameClearContent(id);
            break;

        case FRAME_MSG_MOUSE_DOWN: {
            const FrameMouseMsg * mouse = (const FrameMouseMsg *)data;
            CtlTextSelInstance *  inst  = SelInstance(hdr);
            if (mouse->button != 0 || !inst->m_selectable)
                break;
            if (!inst->m_selected) {
                FrameNotify(id, CTLTEXTSEL_NOTIFY_WANT_SELECT, nullptr, nullptr);
                if (!FrameIsValid(id))
                    return 0;
            }
            if (!(hdr->style & CTLTEXTSEL_STYLE_ON_RELEASE)) {
                FrameNotify(id, CTLTEXTSEL_NOTIFY_ACTIVATED, data, nullptr);
                if (!FrameIsValid(id))
                    return 0;
            }
            break;
        }

        case FRAME_MSG_MOUSE_UP: {
            const FrameMouseMsg * mouse = (const FrameMouseMsg *)data;
            if (mouse->button == 0 && mouse->over && (hdr->style & CTLTEXTSEL_STYLE_ON_RELEASE)) {
                FrameNotify(id, CTLTEXTSEL_NOTIFY_ACTIVATED, data, nullptr);
                if (!FrameIsValid(id))
                    return 0;
            }
            break;
        }

        case FRAME_MSG_MOUSE_MOVE:
            if ((hdr->style & CTLTEXTSEL_STYLE_HOVER_SELECT) && !SelInstance(hdr)->m_selected) {
                FrameNotify(id, CTLTEXTSEL_NOTIFY_WANT_SELECT, nullptr, nullptr);
                if (!FrameIsValid(id))
                    return 0;
            }
            break;

        case FRAME_MSG_TEXT_STYLE:
            Relayout(id);
            return 0;

        case FRAME_MSG_TEXT_DECODED: {
            CtlTextSelInstance *     inst    = SelInstance(hdr);
            const FrameTextDecoded * decoded = (const FrameTextDecoded *)data;
            if (!TakeDecoded(&inst->text, &inst->m_textResolvedOffset, decoded))
                return 0;
            Relayout(id);
            if (FrameIsValid(id))
                FrameNotify(id, CTLTEXTSEL_NOTIFY_DECODED, (void *)(uintptr_t)decoded->slot, nullptr);
            return 0;
        }

        case FRAME_MSG_FONT_SET: {
            CtlTextSelInstance * inst = SelInstance(hdr);
            DecodeAgain(id, &inst->text, &inst->m_textResolvedOffset, data);
            return 0;
        }

        case CTLTEXTSEL_MSG_DESELECT: {
            CtlTextSelInstance * inst = SelInstance(hdr);
            ASSERT_TEXT(inst->m_selected, "m_selected");
            inst->m_selected = 0;
            FrameClearContent(id);
            return 0;
        }

        case CTLTEXTSEL_MSG_SELECT: {
            CtlTextSelInstance * inst = SelInstance(hdr);
            ASSERT_TEXT(!inst->m_selected, "!m_selected");
            ASSERT_TEXT(inst->m_selectable, "m_selectable");
            inst->m_selected = 1;
            FrameClearContent(id);
            return 0;
        }

        case CTLTEXTSEL_MSG_GET_NUMBER: {
            ASSERT(result);
            CtlTextSelInstance * inst = SelInstance(hdr);
            *(CtlTextSelectableNumber *)result = { inst->number, inst->columnWidth };
            return 0;
        }

        case CTLTEXTSEL_MSG_GET_STATE:
            ASSERT(result);
            *(u32 *)result = SelInstance(hdr)->m_selectable;
            return 0;

        case CTLTEXTSEL_MSG_GET_SELECTION:
            ASSERT(result);
            *(u32 *)result = SelInstance(hdr)->m_selected;
            return 0;

        case CTLTEXTSEL_MSG_GET_TEXT: {
            ASSERT_TEXT(result, "unencodedText");
            CtlTextSelInstance * inst = SelInstance(hdr);
            TArray<wchar_t> *    out  = (TArray<wchar_t> *)result;
            const wchar_t *      text = Decoded(inst->text, inst->m_textResolvedOffset);
            out->Clear();
            if (!text)
                text = L"";
            out->Append(text, StrLen(text) + 1);
            return 0;
        }

        case CTLTEXTSEL_MSG_SET_NUMBER: {
            ASSERT(data);
            const CtlTextSelectableNumber * set  = (const CtlTextSelectableNumber *)data;
            CtlTextSelInstance *            inst = SelInstance(hdr);
            if (set->number != inst->number || set->columnWidth != inst->columnWidth) {
                inst->number      = set->number;
                inst->columnWidth = set->columnWidth;
                Relayout(id);
            }
            return 0;
        }

        case CTLTEXTSEL_MSG_SET_SELECTABLE: {
            CtlTextSelInstance * inst       = SelInstance(hdr);
            u32                  selectable = (u32)(uintptr_t)data;
            if (selectable == inst->m_selectable)
                return 0;
            inst->m_selectable = selectable;
            FrameClearContent(id);
            if (!selectable && inst->m_selected)
                FrameNotify(id, CTLTEXTSEL_NOTIFY_UNSELECT, nullptr, nullptr);
            return 0;
        }

        case CTLTEXTSEL_MSG_SET_CODED_TEXT: {
            CtlTextSelInstance * inst  = SelInstance(hdr);
            const wchar_t *      coded = (const wchar_t *)data;
            if (!coded) {
                inst->text.Clear();
                inst->m_textResolvedOffset = -1;
                Relayout(id);
                return 0;
            }
            if (inst->m_textResolvedOffset != 0 && inst->text.Count() && !StrCmp(inst->text.Data(), coded))
                return 0;
            StoreText(&inst->text, &inst->m_textResolvedOffset, coded, (u32)-1, -1);
            FrameDecodeText(id, inst->text.Data(), 0);
            return 0;
        }

        case CTLTEXTSEL_MSG_SET_TEXT: {
            CtlTextSelInstance * inst = SelInstance(hdr);
            const wchar_t *      text = (const wchar_t *)data;
            if (!text) {
                inst->text.Clear();
                inst->m_textResolvedOffset = -1;
            }
            else if (inst->m_textResolvedOffset == 0 && inst->text.Count() && !StrCmp(inst->text.Data(), text)) {
                return 0;
            }
            else {
                StoreText(&inst->text, &inst->m_textResolvedOffset, text, (u32)-1, 0);
            }
            Relayout(id);
            return 0;
        }

        case CTLTEXTSEL_MSG_DRAW_TEXT:
        case CTLTEXTSEL_MSG_DRAW_TEXT_NUMBER:
            SelDrawRecord(id, (const CtlTextSelectableDraw *)data);
            return 0;

        case CTLTEXTSEL_MSG_DRAW_BACKGROUND:
            SelDrawBackground(id, SelInstance(hdr), (const FrameBuildContent *)data);
            return 0;
    }
    return FrameCallNext(hdr, data, result);
}

// Reads the unsigned number at text as a C literal would: "0x" then hex digits, "0" then octal digits, else
// decimal; saturates rather than wraps so that a long digit run still sorts after a shorter one.
static u64 SelReadNumber (const wchar_t ** text) {
    const wchar_t * p    = *text;
    u32             base = 10;
    if (p[0] == L'0' && (p[1] == L'x' || p[1] == L'X') &&
        ((p[2] >= L'0' && p[2] <= L'9') || (p[2] >= L'a' && p[2] <= L'f') || (p[2] >= L'A' && p[2] <= L'F'))) {
        base = 16;
        p += 2;
    }
    else if (p[0] == L'0') {
        base = 8;
    }
    u64 value = 0;
    for (;; ++p) {
        u32 digit;
        if (*p >= L'0' && *p <= L'9')
            digit = (u32)(*p - L'0');
        else if (base == 16 && *p >= L'a' && *p <= L'f')
            digit = (u32)(*p - L'a' + 10);
        else if (base == 16 && *p >= L'A' && *p <= L'F')
            digit = (u32)(*p - L'A' + 10);
        else
            break;
        if (digit >= base)
            break;
        value = value > (~0ull - digit) / base ? ~0ull : value * base + digit;
    }
    *text = p;
    return value;
}

i32 CtlTextSelectableCompare (const wchar_t * a, const wchar_t * b) {
    ASSERT(a && b);
    bool held = false;
    u64  heldA = 0, heldB = 0;
    for (;;) {
        bool digitA = *a >= L'0' && *a <= L'9';
        bool digitB = *b >= L'0' && *b <= L'9';
        if (digitA && digitB) {
            if (held && heldA != heldB)
                return heldA < heldB ? -1 : 1;
            heldA = SelReadNumber(&a);
            heldB = SelReadNumber(&b);
            held  = true;
            continue;
        }
        if (*a != *b)
            return (u16)*a < (u16)*b ? -1 : 1;
        if (!*a)
            break;
        ++a;
        ++b;
    }
    if (held && heldA != heldB)
        return heldA < heldB ? -1 : 1;
    return 0;
}

// A sort compares each item many times: the two texts are read into buffers kept between calls, so that only
// the first comparisons allocate.
static TArray<wchar_t> s_compareA, s_compareB;

bool CtlTextSelectableCompareFrames (FrameId a, FrameId b) {
    CtlTextSelectableGetText(a, &s_compareA);
    CtlTextSelectableGetText(b, &s_compareB);
    return CtlTextSelectableCompare(s_compareA.Data(), s_compareB.Data()) > 0;
}

u32 CtlTextSelectableGetState (FrameId frameId) {
    ASSERT(frameId);
    u32 state = 0;
    FrameSend(frameId, CTLTEXTSEL_MSG_GET_STATE, nullptr, &state);
    return state;
}

u32 CtlTextSelectableGetSelection (FrameId frameId) {
    ASSERT(frameId);
    u32 selected = 0;
    FrameSend(frameId, CTLTEXTSEL_MSG_GET_SELECTION, nullptr, &selected);
    return selected;
}

void CtlTextSelectableGetText (FrameId frameId, TArray<wchar_t> * text) {
    ASSERT(frameId);
    ASSERT_TEXT(text, "unencodedText");
    text->Clear();
    FrameSend(frameId, CTLTEXTSEL_MSG_GET_TEXT, nullptr, text);
    if (!text->Count())
        text->Add(L'\0');
}

void CtlTextSelectableSetNumber (FrameId frameId, i32 number, float columnWidth) {
    ASSERT(frameId);
    CtlTextSelectableNumber set = { number, columnWidth };
    FrameSend(frameId, CTLTEXTSEL_MSG_SET_NUMBER, &set, nullptr);
}
