// CtlBtn: the standard button: push button, check box, radio button and image button with a coded caption, its
// mnemonic key, hot keys for default and cancel buttons, a flashing caption, and flat placeholders where no skin
// draws.
#include "Engine/Controls/Ctl.h"
#include "Engine/Controls/CtlInt.h"

#include "Base/Os/Win32/OsInput.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"
#include "Base/Services/CharTable.h"
#include "Engine/Gr/GrProc.h"

#include <math.h>
#include <new>

// Engine messages the button answers that carry no name of their own.
#define CTLBTN_MSG_GAMEPAD_TARGET   19u
#define CTLBTN_MSG_MOUSE_MOVE       44u

#define CTLBTN_STATE_CHECKED    0x1u
#define CTLBTN_STATE_FLASH      0x2u
#define CTLBTN_STATE_PUSHED     0x4u

#define CTLBTN_LAYER_IMAGE      4u
#define CTLBTN_LAYER_CAPTION    6u
#define CTLBTN_MASK_IMAGE       (1u << CTLBTN_LAYER_IMAGE)
#define CTLBTN_MASK_CAPTION     (1u << CTLBTN_LAYER_CAPTION)
#define CTLBTN_NO_KEY           OS_INPUT_KEYS
// The frame system's flat placeholder material.

// Mnemonics: plain, yielding to the focus, and with Alt, taking precedence.
#define CTLBTN_KEY_PLAIN        0x0u
#define CTLBTN_KEY_ALT          0x3u

struct CtlBtnInstance {
    u32             state = 0;
    // The coded caption, then, once decoded, the decoded caption; each with its terminator.
    TArray<wchar_t> caption { 128 };
    i32             decodedStart = -1;
    HFrameImageList imageList    = nullptr;    // our own duplicate of the caller's
    u32             imageIndex   = 0;
    float           flashPeriod  = 0.0f;
    Vec2            markHalf     = { -1.0f, -1.0f };
    u32             mnemonicKey  = CTLBTN_NO_KEY;
};

static CtlBtnInstance * Instance (const FrameMsgHdr * hdr) {
    ASSERT(hdr->param);
    ASSERT_TEXT(*hdr->param, "ptr");
    return (CtlBtnInstance *)*hdr->param;
}

static bool HasMark (u32 style) {
    return (style & (CTLBTN_STYLE_CHECKBOX | CTLBTN_STYLE_RADIO)) && !(style & CTLBTN_STYLE_NO_MARK);
}

static CtlBtnMetrics GetMetrics (FrameId frameId) {
    CtlBtnMetrics metrics = {};
    FrameSend(frameId, CTLBTN_MSG_GET_METRICS, nullptr, &metrics);
    return metrics;
}

static const wchar_t * Decoded (const CtlBtnInstance * inst) {
    if (inst->decodedStart < 0 || (unsigned)inst->decodedStart >= inst->caption.Count())
        return nullptr;
    return inst->caption.Data() + inst->decodedStart;
}

//============================================================================
// Mnemonic
//============================================================================
// The key after the caption's first underscore, upper-cased, when it is a digit or a letter that has a key.
static u32 MnemonicKey (const wchar_t * caption) {
    if (!caption)
        return CTLBTN_NO_KEY;
    const wchar_t * mark = StrChr(caption, L'_');
    if (!mark || !mark[1])
        return CTLBTN_NO_KEY;
    wchar_t ch = CharToUpperW(mark[1]);
    if (!((ch >= L'0' && ch <= L'9') || StrIsLetter(ch)))
        return CTLBTN_NO_KEY;
    // Key codes name the digits and A to Z by their characters; other letters have no key.
    return (u32)ch < OS_INPUT_KEYS ? (u32)ch : CTLBTN_NO_KEY;
}

static void UnregisterMnemonic (FrameId frameId, CtlBtnInstance * inst) {
    if (inst->mnemonicKey == CTLBTN_NO_KEY)
        return;
    FrameUnregisterKey(frameId, inst->mnemonicKey, CTLBTN_KEY_PLAIN);
    FrameUnregisterKey(frameId, inst->mnemonicKey, CTLBTN_KEY_ALT);
    inst->mnemonicKey = CTLBTN_NO_KEY;
}

static void RegisterMnemonic (FrameId frameId, CtlBtnInstance * inst) {
    UnregisterMnemonic(frameId, inst);
    u32 key = MnemonicKey(Decoded(inst));
    if (key == CTLBTN_NO_KEY)
        return;
    inst->mnemonicKey = key;
    FrameRegisterKey(frameId, key, CTLBTN_KEY_PLAIN);
    FrameRegisterKey(frameId, key, CTLBTN_KEY_ALT);
}

//============================================================================
// Clicking
//============================================================================
static void Redraw (FrameId frameId) {
    FrameClearContent(frameId);
    FrameInvalidateLayout(frameId);
}

static bool IsButton (FrameId frameId) {
    return FrameHasClass(frameId, CtlBtnProc);
}

// The radio buttons of the group, back to its first button and on to the next group's, are unchecked.
static void UncheckGroup (FrameId frameId) {
    FrameId parent = FrameGetParent(frameId);
    if (!parent)
        return;
    for (FrameId current = frameId; !FrameTestStyles(current, CTLBTN_STYLE_GROUP);) {
        FrameId prev = FrameGetRelative(parent, FRAME_REL_PREV_CHILD, current);
        if (!prev || !IsButton(prev))
            break;
        if (FrameTestStyles(prev, CTLBTN_STYLE_RADIO))
            FrameSend(prev, CTLBTN_MSG_SET_CHECKED, (void *)(uintptr_t)0, nullptr);
        if (!FrameIsValid(frameId) || !FrameIsValid(prev))
            return;
        current = prev;
    }
    for (FrameId current = frameId;;) {
        FrameId next = FrameGetRelative(parent, FRAME_REL_NEXT_CHILD, current);
        if (!next || !IsButton(next) || FrameTestStyles(next, CTLBTN_STYLE_GROUP))
            break;
        if (FrameTestStyles(next, CTLBTN_STYLE_RADIO))
            FrameSend(next, CTLBTN_MSG_SET_CHECKED, (void *)(uintptr_t)0, nullptr);
        if (!FrameIsValid(frameId) || !FrameIsValid(next))
            return;
        current = next;
    }
}

static void Click (FrameId frameId, CtlBtnInstance * inst) {
    if (!FrameIsEnabled(frameId))
        return;
    u32 style = FrameTestStyles(frameId, 0xFFFFFFFFu);
    if (style & CTLBTN_STYLE_CHECKBOX) {
        inst->state ^= CTLBTN_STATE_CHECKED;
        Redraw(frameId);
        FrameNotify(frameId, (inst->state & CTLBTN_STATE_CHECKED) ? CTLBTN_NOTIFY_CHECKED : CTLBTN_NOTIFY_UNCHECKED,
                    nullptr, nullptr);
        if (!FrameIsValid(frameId))
            return;
    }
    else if (style & CTLBTN_STYLE_RADIO) {
        if (!(inst->state & CTLBTN_STATE_CHECKED)) {
            inst->state |= CTLBTN_STATE_CHECKED;
            Redraw(frameId);
            FrameNotify(frameId, CTLBTN_NOTIFY_CHECKED, nullptr, nullptr);
            if (!FrameIsValid(frameId))
                return;
        }
        UncheckGroup(frameId);
        if (!FrameIsValid(frameId))
            return;
    }
    FrameNotify(frameId, CTLBTN_NOTIFY_CLICKED, nullptr, nullptr);
}

// Every key typed while the button holds the focus reaches it: the letters of other buttons' mnemonics, Tab on its
// way to the dialog, the modifier keys of a chord on their own. Only Space, the Enters and the keys it registered
// press it.
static bool PressesButton (const CtlBtnInstance * inst, u32 style, u32 key) {
    if (key == KEY_SPACE || key == KEY_ENTER || key == KEY_PAD_ENTER || key == inst->mnemonicKey)
        return true;
    return key == KEY_ESCAPE && (style & CTLBTN_STYLE_CANCEL);
}

static void SetPushed (FrameId frameId, CtlBtnInstance * inst, bool pushed) {
    if (((inst->state & CTLBTN_STATE_PUSHED) != 0) == pushed)
        return;
    inst->state ^= CTLBTN_STATE_PUSHED;
    FrameClearContent(frameId);
}

//============================================================================
// Drawing and measuring
//============================================================================
static void DrawBackground (FrameId frameId, const CtlBtnInstance * inst, const FrameDrawElement * add) {
    u32 color = (inst->state & (CTLBTN_STATE_CHECKED | CTLBTN_STATE_PUSHED)) ? 0xFF8080FFu
              : FrameHasMouseFocus(frameId)                                  ? 0xFF808080u
                                                                             : 0xFF404040u;
    FrameRectF  rect     = { add->x0 + 1, add->y0 + 1, add->x1 - 1, add->y1 - 1 };
    HGrMaterial material = GrBuildSolidColorMaterial(&color, FRAME_MATERIAL_FLAGS, 0);
    HGrModel    model    = FrameModelCreateQuad(rect, FrameUv { 0, 0 }, FrameUv { 1, 1 }, material);
    HandleClose(material);
    if (add->model) {
        *add->model = model;
        return;
    }
    FrameSetLayerModels(frameId, 1, &model, add->layer);
    HandleClose(model);
}

static void DrawCaption (FrameId frameId, const CtlBtnTextRecord * record) {
    if (record->skip)
        return;
    u32 color = !FrameIsEnabledInTree(frameId) ? 0xFF808080u
              : FrameHasMouseFocus(frameId)    ? 0xFFFFFFFFu
                                               : 0xFFDCDCDCu;
    FrameSetLayerText(frameId, record->text, (u32)-1, record->rect, record->layoutFlags, record->renderFlags, color,
                      nullptr, nullptr, CTLBTN_LAYER_CAPTION);
}

static float WidthMultiple (u32 style) {
    switch (style & CTLBTN_STYLE_WIDTH_6) {
        case CTLBTN_STYLE_WIDTH_3:   return 3.0f;
        case CTLBTN_STYLE_WIDTH_4_5: return 4.5f;
        case CTLBTN_STYLE_WIDTH_6:   return 6.0f;
        default:                     return 1.0f;
    }
}

static void Measure (FrameId frameId, u32 style, const CtlBtnInstance * inst, const FrameMeasureData * measure) {
    CtlBtnMetrics metrics = GetMetrics(frameId);
    bool          mark    = HasMark(style);
    FrameRectF    rect    = { mark ? metrics.markGap + metrics.markWidth : 0.0f, 0, measure->availWidth,
                              measure->availHeight };
    rect.x1               = fmaxf(rect.x1, rect.x0);
    Vec2            size;
    const wchar_t * caption = Decoded(inst);
    if (!caption && inst->imageList) {
        FrameUv dims = FrameImageListGetImageDims(inst->imageList);
        size         = { dims.u, dims.v };
    }
    else if (!caption) {
        float height = FrameGetFontHeight(frameId);
        size         = { height, height };
    }
    else {
        size = FrameMeasureText(frameId, caption, (u32)-1, rect, mark ? 0 : FRAME_TEXT_ONE_LINE,
                                FRAME_TEXT_STYLE_DEFAULT, 0, nullptr);
    }
    size.x = fmaxf(size.x, size.y * WidthMultiple(style));
    if (mark) {
        size.x += metrics.markGap + metrics.markWidth;
        size.y = fmaxf(size.y, metrics.markHeight);
    }
    measure->size[0] = size.x;
    measure->size[1] = size.y;
}

// The image's natural size placed by the skin's fit mode: 1 stretched over the rect less the insets, 2 enlarged
// only and 3 shrunk only, keeping its proportions and centred in that area, any other at the left edge, centred
// vertically.
static FrameRectF ImageRect (const CtlBtnMetrics & metrics, FrameUv natural, float width, float height) {
    FrameRectF area  = { metrics.insetLeft, metrics.insetBottom, width - metrics.insetRight,
                         height - metrics.insetTop };
    float      availW = area.x1 - area.x0, availH = area.y1 - area.y0;
    float      scale  = 1.0f;
    switch (metrics.imageFit) {
        case 1:
            return area;
        case 2:
        case 3: {
            if (natural.u <= 0 || natural.v <= 0)
                break;
            float rx = availW / natural.u, ry = availH / natural.v;
            if (metrics.imageFit == 2 && fmaxf(rx, ry) > 1.0f)
                scale = fmaxf(rx, ry);
            if (metrics.imageFit == 3 && fminf(rx, ry) < 1.0f)
                scale = fminf(rx, ry);
            float w = natural.u * scale, h = natural.v * scale;
            float x = area.x0 + (availW - w) * 0.5f, y = area.y0 + (availH - h) * 0.5f;
            return { x, y, x + w, y + h };
        }
        default:
            break;
    }
    float y = (height - natural.v) * 0.5f;
    return { 0, y, natural.u, y + natural.v };
}

static void BuildContent (FrameId frameId, u32 style, CtlBtnInstance * inst, const FrameBuildContent * build) {
    CtlBtnMetrics metrics = GetMetrics(frameId);
    if (!FrameIsValid(frameId))
        return;
    bool       mark        = HasMark(style);
    FrameRectF pictureRect = { 0, 0, 0, 0 };   // the image's, or else the check mark's
    if (inst->imageList)
        pictureRect = ImageRect(metrics, FrameImageListGetImageDims(inst->imageList), build->width, build->height);
    else if (mark) {
        pictureRect.x1 = metrics.markWidth;
        pictureRect.y0 = (build->height - metrics.markHeight) * 0.5f;
        pictureRect.y1 = pictureRect.y0 + metrics.markHeight;
    }
    if ((build->layers & CTLBTN_MASK_IMAGE) && inst->imageList)
        FrameSetLayerImage(frameId, pictureRect, inst->imageList, inst->imageIndex, CTLBTN_LAYER_IMAGE, nullptr);
    else if ((build->layers & CTLBTN_MASK_IMAGE) && mark) {
        FrameNotifyRect(frameId, 1, inst->state, pictureRect, CTLBTN_LAYER_IMAGE, nullptr);
        if (!FrameIsValid(frameId))
            return;
    }
    const wchar_t * caption = Decoded(inst);
    if ((build->layers & CTLBTN_MASK_CAPTION) && caption) {
        CtlBtnTextRecord record = {
            caption,
            { pictureRect.x1 + (mark ? metrics.markGap : 0.0f), 0, build->width, build->height },
            mark ? (u32)FRAME_TEXT_CENTER_Y : (u32)(FRAME_TEXT_CENTER_X | FRAME_TEXT_CENTER_Y),
            2,
            (inst->state & CTLBTN_STATE_FLASH) ? 1u : 0u,
        };
        record.rect.x1 = fmaxf(record.rect.x1, record.rect.x0);
        FrameSend(frameId, CTLBTN_MSG_DRAW_TEXT, &record, nullptr);
        if (!FrameIsValid(frameId))
            return;
    }
    if (mark)
        inst->markHalf = { metrics.markWidth * 0.5f, metrics.markHeight * 0.5f };
}

//============================================================================
// The class
//============================================================================
static void SetCaption (CtlBtnInstance * inst, const wchar_t * text, i32 decodedStart) {
    inst->caption.Clear();
    inst->caption.Append(text, StrLen(text) + 1);
    inst->decodedStart = decodedStart;
}

static void RegisterHotKeys (FrameId frameId, u32 style) {
    if (style & CTLBTN_STYLE_CANCEL)
        FrameRegisterKey(frameId, KEY_ESCAPE, 0x1);
    if (style & CTLBTN_STYLE_ENTER) {
        FrameRegisterKey(frameId, KEY_ENTER, 0x1);
        FrameRegisterKey(frameId, KEY_PAD_ENTER, 0x1);
        FrameRegisterKey(frameId, KEY_SPACE, 0x0);
    }
    if (style & CTLBTN_STYLE_DEFAULT) {
        FrameRegisterKey(frameId, KEY_ENTER, 0x0);
        FrameRegisterKey(frameId, KEY_PAD_ENTER, 0x0);
        FrameRegisterKey(frameId, KEY_SPACE, 0x0);
    }
}

i32 CtlBtnProc (const FrameMsgHdr * hdr, void * data, void * result) {
    FrameId id = hdr->frameId;
    switch (hdr->msgId) {
        case FRAME_MSG_DRAW_ELEMENT:
            if (((const FrameDrawElement *)data)->element == 0) {
                DrawBackground(id, Instance(hdr), (const FrameDrawElement *)data);
                return 0;
            }
            break;

        case FRAME_MSG_CLASS_CREATE:
            ((FrameClassCreate *)data)->baseProc = CtlDefProc;
            break;

        case FRAME_MSG_BUILD_CONTENT:
            BuildContent(id, hdr->style, Instance(hdr), (const FrameBuildContent *)data);
            if (!FrameIsValid(id))
                return 0;
            break;

        case FRAME_MSG_CREATE: {
            ASSERT_TEXT(!*hdr->param, "!*hdr.param");
            CtlBtnInstance * inst = new (MEM_ALLOCZ(sizeof(CtlBtnInstance))) CtlBtnInstance();
            *hdr->param           = inst;
            const void * param    = data ? *(const void * const *)data : nullptr;
            if (const wchar_t * coded = param ? *(const wchar_t * const *)param : nullptr) {
                SetCaption(inst, coded, -1);
                FrameDecodeText(id, inst->caption.Data(), 0);
            }
            FrameSetGamepadFlags(id, FRAME_GAMEPAD_ACTIONS | FRAME_GAMEPAD_FOCUS | FRAME_GAMEPAD_NAVIGABLE |
                                     FRAME_GAMEPAD_SNAP, 0);
            FrameRegister(id, FRAME_MSG_FONT_SET);
            RegisterHotKeys(id, hdr->style);
            break;
        }

        case FRAME_MSG_DESTROY: {
            CtlBtnInstance * inst = Instance(hdr);
            inst->imageList       = HandleCloseSafe(inst->imageList);
            CtlInstanceDestroy(hdr, inst);
            break;
        }

        case FRAME_MSG_ENABLE:
        case FRAME_MSG_FOCUS:
        case FRAME_MSG_MOUSE_FOCUS:
        case FRAME_MSG_SHOW:
            FrameClearContent(id);
            break;

        case CTLBTN_MSG_GAMEPAD_TARGET: {
            // The cursor goes onto the check mark rather than the caption.
            CtlBtnInstance *         inst   = Instance(hdr);
            FrameGamepadSnapAnswer * answer = (FrameGamepadSnapAnswer *)result;
            if (inst && answer && inst->markHalf.x >= 0 && inst->markHalf.y >= 0) {
                answer->x = inst->markHalf.x;
                answer->y = inst->markHalf.y;
                answer->flags |= 1;
            }
            break;
        }

        case FRAME_MSG_NC_EXTENTS: {
            FrameNcExtents * extents = (FrameNcExtents *)result;
            ASSERT(extents);
            *extents = { 4, 4, 4, 4 };
            return 0;
        }

        case FRAME_MSG_KEY_DOWN: {
            // A held key clicks once: the focus hears its repeats, where a hot key without the repeat flag does not.
            const FrameKeyMsg * msg = (const FrameKeyMsg *)data;
            if (!msg->repeat && PressesButton(Instance(hdr), hdr->style, msg->key)) {
                Click(id, Instance(hdr));
                if (!FrameIsValid(id))
                    return 0;
            }
            break;
        }

        case FRAME_MSG_MOUSE_DOWN: {
            const FrameMouseMsg * mouse = (const FrameMouseMsg *)data;
            CtlBtnInstance *      inst  = Instance(hdr);
            if (mouse->button == 0 && FrameIsEnabled(id) && !(inst->state & CTLBTN_STATE_PUSHED)) {
                SetPushed(id, inst, true);
                if (hdr->style & CTLBTN_STYLE_CLICK_ON_PRESS)
                    Click(id, inst);
                if (!FrameIsValid(id))
                    return 0;
            }
            break;
        }

        case CTLBTN_MSG_MOUSE_MOVE: {
            const FrameMouseMsg * mouse = (const FrameMouseMsg *)data;
            if (mouse->buttons & 0x1)
                SetPushed(id, Instance(hdr), mouse->over && FrameIsEnabled(id));
            break;
        }

        case FRAME_MSG_MOUSE_UP: {
            const FrameMouseMsg * mouse = (const FrameMouseMsg *)data;
            CtlBtnInstance *      inst  = Instance(hdr);
            if (mouse->button == 0 && (inst->state & CTLBTN_STATE_PUSHED)) {
                SetPushed(id, inst, false);
                if (mouse->over && !(hdr->style & CTLBTN_STYLE_CLICK_ON_PRESS))
                    Click(id, inst);
                if (!FrameIsValid(id))
                    return 0;
            }
            break;
        }

        case FRAME_MSG_MEASURE:
            Measure(id, hdr->style, Instance(hdr), (const FrameMeasureData *)data);
            if (!FrameIsValid(id))
                return 0;
            break;

        case FRAME_MSG_TEXT_STYLE:
            FrameClearContentLayers(id, CTLBTN_MASK_IMAGE | CTLBTN_MASK_CAPTION);
            FrameInvalidateLayout(id);
            break;

        case FRAME_MSG_TEXT_DECODED: {
            CtlBtnInstance *         inst    = Instance(hdr);
            const FrameTextDecoded * decoded = (const FrameTextDecoded *)data;
            // A decode that a plain caption overtook is of no use.
            if (inst->decodedStart != -1 || !inst->caption.Count())
                break;
            inst->decodedStart = (i32)inst->caption.Count();
            inst->caption.Append(decoded->text, StrLen(decoded->text) + 1);
            FrameClearContentLayers(id, CTLBTN_MASK_CAPTION);
            FrameInvalidateLayout(id);
            RegisterMnemonic(id, inst);
            break;
        }

        case FRAME_MSG_TIMER: {
            CtlBtnInstance * inst = Instance(hdr);
            if (((const FrameMsgTimer *)data)->code == 0 && inst->flashPeriod) {
                inst->state ^= CTLBTN_STATE_FLASH;
                FrameSetTimer(id, 0, inst->flashPeriod);
                FrameClearContentLayers(id, CTLBTN_MASK_CAPTION);
            }
            break;
        }

        case FRAME_MSG_FONT_SET: {
            CtlBtnInstance * inst = Instance(hdr);
            // A plain caption stays as it is.
            if (inst->decodedStart == 0 || !inst->caption.Count())
                break;
            UnregisterMnemonic(id, inst);
            inst->caption.Trim(StrLen(inst->caption.Data()) + 1);
            inst->decodedStart = -1;
            FrameDecodeText(id, inst->caption.Data(), 0);
            break;
        }

        case CTLBTN_MSG_CLICK:
            if (!(Instance(hdr)->state & CTLBTN_STATE_PUSHED)) {
                Click(id, Instance(hdr));
                if (!FrameIsValid(id))
                    return 0;
            }
            break;

        case CTLBTN_MSG_SET_CHECKED: {
            CtlBtnInstance * inst    = Instance(hdr);
            bool             checked = (uintptr_t)data != 0;
            if (((inst->state & CTLBTN_STATE_CHECKED) != 0) != checked) {
                inst->state ^= CTLBTN_STATE_CHECKED;
                FrameClearContent(id);
            }
            break;
        }

        case CTLBTN_MSG_IS_CHECKED:
            ASSERT_TEXT(result, "checked");
            *(u32 *)result = (Instance(hdr)->state & CTLBTN_STATE_CHECKED) ? 1 : 0;
            break;

        case CTLBTN_MSG_IS_PUSHED:
            ASSERT_TEXT(result, "pushed");
            *(u32 *)result = (Instance(hdr)->state & CTLBTN_STATE_PUSHED) ? 1 : 0;
            break;

        case CTLBTN_MSG_SET_IMAGE:
            Instance(hdr)->imageIndex = (u32)(uintptr_t)data;
            FrameClearContentLayers(id, CTLBTN_MASK_IMAGE);
            break;

        case CTLBTN_MSG_SET_LIST: {
            CtlBtnInstance * inst = Instance(hdr);
            // Duplicated before the old one is closed, so that handing the same list again cannot free it.
            HFrameImageList  list = data ? HandleDuplicate((HFrameImageList)data) : nullptr;
            HandleCloseSafe(inst->imageList);
            inst->imageList = list;
            FrameClearContentLayers(id, CTLBTN_MASK_IMAGE);
            FrameInvalidateLayout(id);
            break;
        }

        case CTLBTN_MSG_SET_TEXT: {
            ASSERT_TEXT(data, "codedText");
            CtlBtnInstance * inst = Instance(hdr);
            UnregisterMnemonic(id, inst);
            SetCaption(inst, (const wchar_t *)data, -1);
            FrameDecodeText(id, inst->caption.Data(), 0);
            break;
        }

        case CTLBTN_MSG_FLASH: {
            CtlBtnInstance * inst   = Instance(hdr);
            float            period = data ? *(const float *)data : 0.0f;
            if ((period != 0.0f) != (inst->flashPeriod != 0.0f)) {
                // Flashing starts with the caption hidden; stopped, the caption shows whatever the phase was.
                if (period != 0.0f) {
                    inst->state |= CTLBTN_STATE_FLASH;
                    FrameSetTimer(id, 0, period);
                }
                else {
                    inst->state &= ~CTLBTN_STATE_FLASH;
                    FrameKillTimer(id, 0);
                }
            }
            inst->flashPeriod = period;
            FrameClearContentLayers(id, CTLBTN_MASK_CAPTION);
            break;
        }

        case CTLBTN_MSG_SET_TEXT_PLAIN: {
            ASSERT_TEXT(data, "text");
            CtlBtnInstance * inst = Instance(hdr);
            UnregisterMnemonic(id, inst);
            SetCaption(inst, (const wchar_t *)data, 0);
            FrameClearContentLayers(id, CTLBTN_MASK_CAPTION);
            FrameInvalidateLayout(id);
            RegisterMnemonic(id, inst);
            break;
        }

        case CTLBTN_MSG_DRAW_TEXT:
            DrawCaption(id, (const CtlBtnTextRecord *)data);
            break;
    }
    return FrameCallNext(hdr, data, result);
}

//============================================================================
// Wrappers
//============================================================================
void CtlBtnClick (FrameId frameId) {
    ASSERT(frameId);
    FrameSend(frameId, CTLBTN_MSG_CLICK, nullptr, nullptr);
}

bool CtlBtnIsChecked (FrameId frameId) {
    ASSERT(frameId);
    u32 checked = 0;
    FrameSend(frameId, CTLBTN_MSG_IS_CHECKED, nullptr, &checked);
    return checked != 0;
}

bool CtlBtnIsPushed (FrameId frameId) {
    ASSERT(frameId);
    u32 pushed = 0;
    FrameSend(frameId, CTLBTN_MSG_IS_PUSHED, nullptr, &pushed);
    return pushed != 0;
}

void CtlBtnSetText (FrameId frameId, const wchar_t * codedText) {
    ASSERT(frameId);
    ASSERT_TEXT(codedText, "codedText");
    FrameSend(frameId, CTLBTN_MSG_SET_TEXT, (void *)codedText, nullptr);
}

void CtlBtnSetIcon (FrameId frameId, HFrameImageList list, u32 index) {
    ASSERT(frameId);
    FrameSend(frameId, CTLBTN_MSG_SET_LIST, list, nullptr);
    FrameSend(frameId, CTLBTN_MSG_SET_IMAGE, (void *)(uintptr_t)index, nullptr);
}

void CtlBtnSetTextPlain (FrameId frameId, const wchar_t * text) {
    ASSERT(frameId);
    ASSERT_TEXT(text, "text");
    FrameSend(frameId, CTLBTN_MSG_SET_TEXT_PLAIN, (void *)text, nullptr);
}
