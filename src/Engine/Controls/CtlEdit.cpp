// CtlEdit: the edit control, a line of text to type into: its frame procedure, its messages and wrappers, the
// focus with the input-method connection, the input-method reports and windows, the caps-lock warning and the
// on-screen keyboard.
#include "Engine/Controls/CtlInt.h"

#include "Base/Os/Win32/Ime/OsIme.h"
#include "Base/Os/Win32/OsInput.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"
#include "Engine/Event/EventInput.h"
#include "Engine/Gr/GrProc.h"

#include <new>
#include <string.h>

#define GAMEPAD_FLAGS       (FRAME_GAMEPAD_ACTIONS | FRAME_GAMEPAD_FOCUS | FRAME_GAMEPAD_NAVIGABLE | FRAME_GAMEPAD_SNAP)
#define CHILD_STYLE         (FRAME_STYLE_POPUP | FRAME_STYLE_REARRANGE_PARENT)
#define FADE_SECONDS        0.15f
#define IME_CMD_DISABLE     0u
#define IME_CMD_ENABLE      1u
#define IME_CMD_CLOSE_CANDS 2u
#define IME_CMD_CANCEL      5u
#define IME_CMD_COMPLETE    6u
#define IME_CARET_ACTIVE    5u

// The edit that holds the keyboard focus; the input-method windows follow its caret.
static FrameId s_focusedEdit;
// Set once by the interface root: whether edits may open the on-screen keyboard.
static u32     s_oskEnabled;

// The colours of the control's own draw elements; 0 draws nothing.
static const u32 s_elementColors[] = {
    0,              // 0 background: chosen by state
    0xFFF0F0F0u,    // 1 caret
    0,              // 2 never requested
    0x80FA3232u,    // 3 highlight 1
    0,              // 4 highlight 2
    0x80C8C832u,    // 5 clause: input
    0xFF64C864u,    // 6 clause: target converted
    0x8064C864u,    // 7 clause: converted
    0xFF32C8C8u,    // 8 clause: target not converted
    0x80FA3232u,    // 9
    0x4032C8C8u,    // 10
    0x40C8C832u,    // 11
    0,              // 12 indicator
    0x60A096DCu,    // 13 selection
};

CtlEditInstance * CtlEditGetInstance (const FrameMsgHdr * hdr) {
    ASSERT(hdr->param);
    ASSERT_TEXT(*hdr->param, "ptr");
    return (CtlEditInstance *)*hdr->param;
}

u32 CtlEditLength (const CtlEditInstance * inst) {
    return inst->m_text.Count() - 1;
}

bool CtlEditHasSelection (const CtlEditInstance * inst) {
    return inst->cursorIndex != inst->selectionIndex;
}

const wchar_t * CtlEditShownHint (const CtlEditInstance * inst) {
    if (inst->m_text.Count() != 1 || inst->composing || inst->hintDecodedStart < 0)
        return nullptr;
    if ((u32)inst->hintDecodedStart >= inst->hint.Count())
        return nullptr;
    return inst->hint.Data() + inst->hintDecodedStart;
}

static bool Notify (FrameId frameId, u32 notifyId) {
    FrameNotify(frameId, notifyId, nullptr, nullptr);
    return FrameIsValid(frameId);
}

static void Relayout (FrameId frameId) {
    FrameClearContent(frameId);
    FrameUpdateLayout(frameId);
}

static void ComposingComplete (const CtlEditInstance * inst) {
    if (inst->composing && FrameHasFocus(inst->frameId))
        CtlEditImeCommand(IME_CMD_COMPLETE, 0);
}

//============================================================================
// Window pixels, for the platform's keyboard and input-method windows
//============================================================================
static FrameId RootOf (FrameId frameId) {
    for (FrameId parent = FrameGetParent(frameId); parent; parent = FrameGetParent(parent))
        frameId = parent;
    return frameId;
}

// A rect of the control's client area in window pixels, y from the top.
static OsInputOskRect ToWindowPixels (FrameId frameId, const FrameRectF & rect, float bottomExtra) {
    FrameId    root = RootOf(frameId);
    Vec2       low = { rect.x0, rect.y0 }, high = { rect.x1, rect.y1 };
    FrameRectF rootRect;
    FrameGetRootRect(&rootRect);
    if (root != frameId) {
        FrameMapPoint(frameId, root, Vec2 { rect.x0, rect.y0 }, &low);
        FrameMapPoint(frameId, root, Vec2 { rect.x1, rect.y1 }, &high);
    }
    float pixel  = FrameGetPixelSize();
    float height = rootRect.y1 - rootRect.y0;
    return { low.x / pixel, (height - high.y) / pixel, high.x / pixel, (height - low.y) / pixel + bottomExtra };
}

//============================================================================
// On-screen keyboard
//============================================================================
static bool OpenKeyboard (CtlEditInstance * inst) {
    if (!s_oskEnabled)
        return false;
    if (!inst->placed) {
        inst->keyboardPending = true;
        return false;
    }
    inst->keyboardPending = false;
    FrameRectF client = { 0, 0, inst->clientWidth, inst->clientHeight };
    if (!OsInputOskShowAt(ToWindowPixels(inst->frameId, client, 0)))
        return false;
    inst->keyboardShown = true;
    return true;
}

static void CloseKeyboard (CtlEditInstance * inst) {
    inst->keyboardPending = false;
    if (!inst->keyboardShown)
        return;
    inst->keyboardShown = false;
    OsInputOskHide();
}

void CtlEditSetGlobalValue (u32 enabled) {
    s_oskEnabled = enabled;
}

//============================================================================
// Input-method windows and connection
//============================================================================
void CtlEditPlaceImeWindows (CtlEditInstance * inst, u32 style) {
    FrameId id     = inst->frameId;
    float   width  = inst->clientWidth;
    float   height = inst->clientHeight;
    float running = inst->caretX;
    for (i32 code : { CTL_EDIT_CHILD_CANDIDATES, CTL_EDIT_CHILD_READING }) {
        FrameId child = FrameGetChild(id, code);
        if (!child)
            continue;
        Vec2 size = { 0, 0 };
        FrameMeasure(child, Vec2 { 0, 0 }, &size);
        float x = width - size.x < running ? width - size.x : running;
        if (x < 0)
            x = 0;
        FrameSetRect(child, Vec2 { x, inst->caretY - size.y }, size);
        running += size.x;
    }
    if (s_focusedEdit == id && (style & CTL_EDIT_STYLE_ENABLE_IME)) {
        FrameRectF     caret = { inst->caretX, 0, inst->caretX, height };
        OsInputOskRect px    = ToWindowPixels(id, caret, 0.5f);
        OsImeSetCompositionInfo((int)px.left, (int)px.top, (int)px.right, (int)px.bottom);
    }
}

static CtlEditImeProcs ImeProcs (FrameId frameId) {
    CtlEditImeProcs procs = { CtlImeCandProc, CtlImeReadingProc, CtlScrollProc };
    FrameSend(frameId, CTL_EDIT_MSG_GET_IME_PROCS, nullptr, &procs);
    return procs;
}

static void DestroyChild (FrameId frameId, i32 code) {
    if (FrameId child = FrameGetChild(frameId, code))
        FrameDestroy(child);
}

// Hands a report to the window, creating it first when the report may open it.
static void ForwardReport (const FrameMsgHdr * hdr, CtlEditInstance * inst, i32 code, bool create, void * data) {
    FrameId child = FrameGetChild(hdr->frameId, code);
    if (!child && create) {
        CtlEditImeProcs procs = ImeProcs(hdr->frameId);
        if (!FrameIsValid(hdr->frameId))
            return;
        FrameProc proc = code == CTL_EDIT_CHILD_CANDIDATES ? procs.candidates : procs.reading;
        child          = FrameCreate(hdr->frameId, CHILD_STYLE, code, proc, nullptr, nullptr);
    }
    if (!child)
        return;
    FrameSend(child, CTL_IME_MSG_REPORT, data, nullptr);
    if (FrameIsValid(hdr->frameId))
        CtlEditPlaceImeWindows(inst, hdr->style);
}

static void StartIme (CtlEditInstance * inst, u32 style) {
    if (!inst->imeConnected) {
        inst->imeConnected = true;
        CtlEditImeCommand(IME_CMD_ENABLE, 0);
        EventSetCaretPos(inst->imeConversion, IME_CARET_ACTIVE);
    }
    OsImeSetText(inst->m_text.Data(), CtlEditLength(inst));
    CtlEditImeSelection(inst, style);
}

static void EndIme (CtlEditInstance * inst, bool notify) {
    if (!inst->imeConnected)
        return;
    FrameId id         = inst->frameId;
    inst->imeConnected = false;
    if (inst->composing) {
        inst->composing = 0;
        inst->clauses.Clear();
        CtlEditImeCommand(IME_CMD_CANCEL, 0);
    }
    DestroyChild(id, CTL_EDIT_CHILD_CANDIDATES);
    CtlEditImeCommand(IME_CMD_CLOSE_CANDS, 0);
    DestroyChild(id, CTL_EDIT_CHILD_READING);
    CtlEditImeCommand(IME_CMD_DISABLE, 0);
    inst->imeIndicator = 0;
    EventSetCaretPos(inst->imeConversion, 0);
    FrameClearContent(id);
    if (notify)
        Notify(id, CTL_EDIT_NOTIFY_CHANGED);
}

static u32 ClampIndex (u32 index, const CtlEditInstance * inst) {
    u32 length = CtlEditLength(inst);
    return index < length ? index : length;
}

static void OnComposition (const FrameMsgHdr * hdr, CtlEditInstance * inst, const FrameImeComposition * msg) {
    if (inst->readOnly || !inst->imeIndicator || !msg)
        return;
    // The report is the input method's: the text ends at its first terminator and every index is kept inside it.
    u32 length = 0;
    while (msg->text && length < msg->length && msg->text[length])
        ++length;
    inst->m_text.Clear();
    if (length)
        inst->m_text.Append(msg->text, length);
    inst->m_text.Add(0);
    inst->clauses.Clear();
    u32 clauseCount = msg->attributes ? msg->attributeBytes / (u32)sizeof(CtlEditClause) : 0;
    for (u32 i = 0; i < clauseCount; ++i) {
        CtlEditClause clause;
        MemCopy(&clause, (const u8 *)msg->attributes + i * sizeof(CtlEditClause), sizeof(clause));
        clause.start = clause.start < length ? clause.start : length;
        clause.end   = clause.end < length ? clause.end : length;
        if (clause.end < clause.start)
            clause.end = clause.start;
        inst->clauses.Add(clause);
    }
    inst->cursorIndex    = ClampIndex(msg->words[0], inst);
    inst->selectionIndex = ClampIndex(msg->words[1], inst);
    inst->composing      = msg->words[3];
    inst->blinkSelection = msg->words[4];
    CtlEditMaxLengthRule(inst, hdr->style, true, false);
    FrameClearContent(hdr->frameId);
    Notify(hdr->frameId, CTL_EDIT_NOTIFY_CHANGED);
}

//============================================================================
// Caps-lock warning
//============================================================================
static void PlaceCapsWarning (FrameId frameId, const CtlEditInstance * inst) {
    FrameId warning = FrameGetChild(frameId, CTL_EDIT_CHILD_CAPS_LOCK);
    if (!warning)
        return;
    float width  = inst->clientWidth;
    float height = inst->clientHeight;
    Vec2 size = { 0, 0 };
    FrameMeasure(warning, Vec2 { 200, 0 }, &size);
    FrameSetRect(warning, Vec2 { width - size.x - 16, height - size.y }, size);
}

static void FadeOutCapsWarning (FrameId frameId) {
    if (FrameId warning = FrameGetChild(frameId, CTL_EDIT_CHILD_CAPS_LOCK))
        FrameFade(warning, 1, 0, FADE_SECONDS, FRAME_FADE_FLAG_DESTROY);
}

static void FollowCapsLock (const FrameMsgHdr * hdr) {
    FrameId id = hdr->frameId;
    if (!(hdr->style & CTL_EDIT_STYLE_PASSWORD))
        return;
    if (!FrameIsKeyToggled(KEY_CAPSLOCK)) {
        FadeOutCapsWarning(id);
        return;
    }
    if (FrameGetChild(id, CTL_EDIT_CHILD_CAPS_LOCK))
        return;
    CtlEditCapsWarning answer = {};
    FrameSend(id, CTL_EDIT_MSG_GET_CAPS_WARNING, nullptr, &answer);
    if (!FrameIsValid(id) || !answer.codedText)
        return;
    FrameId warning =
        FrameCreate(id, CHILD_STYLE, CTL_EDIT_CHILD_CAPS_LOCK, CtlTextProc, (void *)answer.codedText, nullptr);
    if (!warning)
        return;
    if (answer.extraProc)
        FrameAddClass(warning, answer.extraProc, 0);
    FrameSetOpacity(warning, 0);
    FrameFade(warning, 0, 1, FADE_SECONDS, 0);
    PlaceCapsWarning(id, CtlEditGetInstance(hdr));
}

//============================================================================
// Focus, pointer
//============================================================================
static void OnFocus (const FrameMsgHdr * hdr, CtlEditInstance * inst, bool gained) {
    FrameId id    = hdr->frameId;
    u32     style = hdr->style;
    if (gained) {
        s_focusedEdit = id;
        FollowCapsLock(hdr);
        if (!FrameIsValid(id))
            return;
        if (!inst->readOnly && !(style & CTL_EDIT_STYLE_KEEP_SELECTION)) {
            inst->cursorIndex    = CtlEditLength(inst);
            inst->selectionIndex = 0;
        }
        FrameClearContent(id);
        if (!Notify(id, CTL_EDIT_NOTIFY_FOCUS))
            return;
        if (style & CTL_EDIT_STYLE_ENABLE_IME)
            StartIme(inst, style);
        OpenKeyboard(inst);
        return;
    }
    if (s_focusedEdit == id)
        s_focusedEdit = 0;
    FadeOutCapsWarning(id);
    EndIme(inst, true);
    if (!FrameIsValid(id))
        return;
    CloseKeyboard(inst);
    if (!(style & CTL_EDIT_STYLE_KEEP_SELECTION))
        inst->selectionIndex = inst->cursorIndex;
    FrameClearContent(id);
    Notify(id, CTL_EDIT_NOTIFY_FOCUS_LOST);
}

static u32 PointerIndex (const FrameMsgHdr * hdr, CtlEditInstance * inst, const FrameMouseMsg * mouse) {
    if (inst->multiLine)
        return CtlEditMlHitTest(hdr, inst, mouse->x, mouse->y);
    return CtlEditHitTest(hdr, inst, mouse->x);
}

static void OnPress (const FrameMsgHdr * hdr, CtlEditInstance * inst, const FrameMouseMsg * mouse) {
    FrameId id = hdr->frameId;
    if (mouse->button != 0)
        return;
    if (inst->composing) {
        ComposingComplete(inst);
        return;
    }
    inst->pressX = mouse->x;
    inst->pressY = mouse->y;
    if (mouse->flags & 0x1) {
        u32 at               = inst->cursorIndex;
        inst->selectionIndex = CtlEditWordStartBefore(inst, at);
        inst->cursorIndex    = CtlEditNextWordStart(inst, at);
    }
    else {
        inst->cursorIndex = PointerIndex(hdr, inst, mouse);
        if (!(mouse->modifiers & 0x4u))
            inst->selectionIndex = inst->cursorIndex;
        if (FrameHasFocus(id))
            OpenKeyboard(inst);
    }
    FrameClearContent(id);
    CtlEditImeSelection(inst, hdr->style);
}

static void OnDrag (const FrameMsgHdr * hdr, CtlEditInstance * inst, const FrameMouseMsg * mouse) {
    if (inst->composing || !(mouse->buttons & 0x1))
        return;
    float dx = mouse->x - inst->pressX, dy = mouse->y - inst->pressY;
    if (dx * dx + dy * dy <= 1.1920929e-7f)
        return;
    inst->cursorIndex = PointerIndex(hdr, inst, mouse);
    FrameClearContent(hdr->frameId);
    CtlEditImeSelection(inst, hdr->style);
}

//============================================================================
// Draw elements
//============================================================================
static void DrawElement (const FrameMsgHdr * hdr, CtlEditInstance * inst, const FrameDrawElement * element) {
    ASSERT(element);
    ASSERT_TEXT(element->element != 2, "element != 2");
    if (element->element >= sizeof(s_elementColors) / sizeof(s_elementColors[0]))
        return;
    u32 color = s_elementColors[element->element];
    if (element->element == 0)
        color = FrameHasFocus(hdr->frameId) && !inst->readOnly ? 0xFF555555u : 0xFF464646u;
    if (!color)
        return;
    HGrMaterial material = GrBuildSolidColorMaterial(&color, FRAME_MATERIAL_FLAGS, 0);
    FrameSetLayerModel(hdr->frameId, FrameRectF { element->x0, element->y0, element->x1, element->y1 }, material,
                       FrameUv { 1, 1 }, FrameUv { 0, 0 }, element->layer, element->model);
    HandleClose(material);
}

//============================================================================
// Messages
//============================================================================
static void SetText (const FrameMsgHdr * hdr, CtlEditInstance * inst, const wchar_t * text) {
    ComposingComplete(inst);
    inst->m_text.Clear();
    inst->m_text.Append(text, StrLen(text) + 1);
    inst->cursorIndex = inst->selectionIndex = CtlEditLength(inst);
    CtlEditMaxLengthRule(inst, hdr->style, true, false);
    FrameClearContent(hdr->frameId);
}

static void SetHint (const FrameMsgHdr * hdr, CtlEditInstance * inst, const wchar_t * coded) {
    inst->hint.Clear();
    inst->hintDecodedStart = -1;
    if (coded && *coded) {
        inst->hint.Append(coded, StrLen(coded) + 1);
        FrameDecodeText(hdr->frameId, inst->hint.Data(), 0);
        FrameRegister(hdr->frameId, FRAME_MSG_FONT_SET);
    }
    FrameClearContent(hdr->frameId);
}

static void GetText (const FrameMsgHdr * hdr, const CtlEditInstance * inst, u32 bufferChars, wchar_t * buffer) {
    ASSERT_TEXT(buffer, "text");
    if (!bufferChars)
        return;
    u32 length = CtlEditLength(inst);
    if ((hdr->style & CTL_EDIT_STYLE_MULTIWORD) && length && inst->m_text[length - 1] == L' ')
        --length;
    if (length > bufferChars - 1)
        length = bufferChars - 1;
    MemCopy(buffer, inst->m_text.Data(), length * sizeof(wchar_t));
    buffer[length] = 0;
}

static void SetImages (CtlEditInstance * inst, const CtlEditImages * images) {
    ASSERT(images);
    if (images->count == inst->highlights.Count() &&
        (!images->count || !memcmp(images->values, inst->highlights.Data(), images->count * sizeof(u32))))
        return;
    inst->highlights.Clear();
    if (images->count) {
        ASSERT(images->values);
        inst->highlights.Append(images->values, images->count);
    }
    FrameClearContent(inst->frameId);
}

static void CreateInstance (const FrameMsgHdr * hdr) {
    ASSERT_TEXT(!*hdr->param, "!*hdr.param");
    CtlEditInstance * inst = (hdr->style & CTL_EDIT_STYLE_MULTILINE)
                                 ? CtlEditMlCreate()
                                 : new (MEM_ALLOC(sizeof(CtlEditInstance))) CtlEditInstance();
    inst->frameId          = hdr->frameId;
    inst->m_text.Add(0);
    *hdr->param = inst;
}

static void DestroyInstance (const FrameMsgHdr * hdr) {
    CtlEditInstance * inst = CtlEditGetInstance(hdr);
    CloseKeyboard(inst);
    if (s_focusedEdit == hdr->frameId)
        s_focusedEdit = 0;
    if (inst->multiLine) {
        CtlEditMlDestroy(inst);
    }
    else {
        inst->~CtlEditInstance();
        MemFree(inst);
    }
    *hdr->param = nullptr;
}

static void OnStatus (FrameId frameId, CtlEditInstance * inst, const u32 * words) {
    if (!words || (words[0] == inst->imeConversion && words[1] == inst->imeIndicator))
        return;
    inst->imeConversion = words[0];
    inst->imeIndicator  = words[1];
    Relayout(frameId);
}

i32 CtlEditProc (const FrameMsgHdr * hdr, void * data, void * result) {
    FrameId id = hdr->frameId;
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_CREATE: {
            FrameClassCreate * create = (FrameClassCreate *)data;
            u32                style  = *create->style;
            ASSERT_TEXT(!((style & CTL_EDIT_STYLE_ENABLE_IME) && (style & CTL_EDIT_STYLE_PASSWORD)),
                        "!(style & CTL_EDIT_STYLE_ENABLE_IME) || !(style & CTL_EDIT_STYLE_PASSWORD)");
            ASSERT_TEXT(!(style & CTL_EDIT_STYLE_MULTIWORD) ||
                            (style & (CTL_EDIT_STYLE_ALPHA | CTL_EDIT_STYLE_NUMERIC)),
                        "!(style & CTL_EDIT_STYLE_MULTIWORD) || (style & (CTL_EDIT_STYLE_ALPHA | "
                        "CTL_EDIT_STYLE_NUMERIC))");
            ASSERT_TEXT(!((style & CTL_EDIT_STYLE_MULTIWORD) && (style & CTL_EDIT_STYLE_NO_WHITESPACE)),
                        "!(style & CTL_EDIT_STYLE_MULTIWORD) || !(style & CTL_EDIT_STYLE_NO_WHITESPACE)");
            create->baseProc = CtlDefProc;
            *create->style |= CTL_STYLE_TAB_STOP;
            return 0;
        }
        case FRAME_MSG_CREATE:
            CreateInstance(hdr);
            return 0;
        case FRAME_MSG_DESTROY:
            DestroyInstance(hdr);
            return 0;
        case FRAME_MSG_DRAW_ELEMENT:
            DrawElement(hdr, CtlEditGetInstance(hdr), (const FrameDrawElement *)data);
            return 0;
    }

    if (hdr->msgId == FRAME_MSG_CLASS_INIT || hdr->msgId == FRAME_MSG_CLASS_TERM || !hdr->param || !*hdr->param)
        return FrameCallNext(hdr, data, result);
    CtlEditInstance * inst = CtlEditGetInstance(hdr);
    i32               answer = 0;
    if (inst->multiLine && CtlEditMlProc(hdr, inst, data, result, &answer))
        return answer;

    switch (hdr->msgId) {
        case FRAME_MSG_CHAR:
            CtlEditOnChar(hdr, inst, (const FrameKeyMsg *)data);
            if (!FrameIsValid(id))
                return 0;
            break;

        case FRAME_MSG_BUILD_CONTENT:
            CtlEditBuildContent(hdr, inst, (const FrameBuildContent *)data);
            if (!FrameIsValid(id))
                return 0;
            break;

        case FRAME_MSG_CREATED:
            FrameSetGamepadFlags(id, GAMEPAD_FLAGS, 0);
            break;

        case FRAME_MSG_GAMEPAD_ACTION: {
            const FrameGamepadAction * action = (const FrameGamepadAction *)data;
            if (action && action->action == FRAME_GAMEPAD_ACTION_CONFIRM && OpenKeyboard(inst) && result)
                *(u32 *)result = 1;
            break;
        }

        case FRAME_MSG_NC_EXTENTS: {
            ASSERT_TEXT(result, "param");
            *(FrameNcExtents *)result = { 4, 4, 4, 4 };
            return 0;
        }

        case FRAME_MSG_IME_CANDIDATES:
        case FRAME_MSG_IME_CANDIDATES_OPEN:
            ForwardReport(hdr, inst, CTL_EDIT_CHILD_CANDIDATES, hdr->msgId == FRAME_MSG_IME_CANDIDATES_OPEN, data);
            if (!FrameIsValid(id))
                return 0;
            break;

        case FRAME_MSG_IME_CANDIDATES_CLOSE:
            DestroyChild(id, CTL_EDIT_CHILD_CANDIDATES);
            break;

        case FRAME_MSG_IME_STATE:
            OnStatus(id, inst, (const u32 *)data);
            break;

        case FRAME_MSG_IME_READING_CLOSE:
            DestroyChild(id, CTL_EDIT_CHILD_READING);
            break;

        case FRAME_MSG_IME_READING:
            ForwardReport(hdr, inst, CTL_EDIT_CHILD_READING, true, data);
            if (!FrameIsValid(id))
                return 0;
            break;

        case FRAME_MSG_IME_VALUE: {
            const u32 * words = (const u32 *)data;
            if (!words)
                break;
            // The text services' indices are kept inside the text.
            inst->cursorIndex    = ClampIndex(words[0], inst);
            inst->selectionIndex = ClampIndex(words[0] == words[2] ? words[1] : words[2], inst);
            FrameClearContent(id);
            break;
        }

        case FRAME_MSG_IME_COMPOSITION:
            OnComposition(hdr, inst, (const FrameImeComposition *)data);
            if (!FrameIsValid(id))
                return 0;
            break;

        case FRAME_MSG_KEY_DOWN: {
            const FrameKeyMsg * key = (const FrameKeyMsg *)data;
            if (key->key == KEY_CAPSLOCK && !(key->modifiers & 0x1u))
                FollowCapsLock(hdr);
            else
                CtlEditOnKey(hdr, inst, key);
            if (!FrameIsValid(id))
                return 0;
            break;
        }

        case FRAME_MSG_FOCUS:
            OnFocus(hdr, inst, data != nullptr);
            if (!FrameIsValid(id))
                return 0;
            break;

        case FRAME_MSG_MOUSE_DOWN:
            OnPress(hdr, inst, (const FrameMouseMsg *)data);
            break;

        case FRAME_MSG_MOUSE_MOVE:
            OnDrag(hdr, inst, (const FrameMouseMsg *)data);
            break;

        case FRAME_MSG_CLIENT_RESIZED: {
            const FrameClientResizedData * placed = (const FrameClientResizedData *)data;
            inst->clientWidth  = placed->width;
            inst->clientHeight = placed->height;
            PlaceCapsWarning(id, inst);
            CtlEditPlaceImeWindows(inst, hdr->style);
            inst->placed = true;
            if (inst->keyboardPending)
                OpenKeyboard(inst);
            break;
        }

        case FRAME_MSG_NOTIFY: {
            // The warning's text arrives decoded later than it was placed: its size is known only now.
            const FrameNotifyRecord * notify = (const FrameNotifyRecord *)data;
            if (notify && notify->childCode == CTL_EDIT_CHILD_CAPS_LOCK && notify->notifyId == CTLTEXT_NOTIFY_DECODED)
                PlaceCapsWarning(id, inst);
            break;
        }

        case FRAME_MSG_MEASURE:
            CtlEditMeasure(hdr, inst, (const FrameMeasureData *)data);
            return 0;

        case FRAME_MSG_TEXT_STYLE:
            Relayout(id);
            break;

        case FRAME_MSG_TEXT_DECODED: {
            const FrameTextDecoded * decoded = (const FrameTextDecoded *)data;
            if (!decoded || decoded->slot != 0 || !inst->hint.Count())
                break;
            if (inst->hintDecodedStart > 0)
                inst->hint.Trim((u32)inst->hintDecodedStart);
            inst->hintDecodedStart = (i32)inst->hint.Count();
            inst->hint.Append(decoded->text, StrLen(decoded->text) + 1);
            if (inst->m_text.Count() == 1)
                Relayout(id);
            break;
        }

        case FRAME_MSG_FONT_SET:
            if (inst->hint.Count()) {
                if (inst->hintDecodedStart > 0)
                    inst->hint.Trim((u32)inst->hintDecodedStart);
                inst->hintDecodedStart = -1;
                FrameDecodeText(id, inst->hint.Data(), 0);
            }
            break;

        case CTL_EDIT_MSG_GET_READ_ONLY:
            ASSERT_TEXT(result, "readOnly");
            *(u32 *)result = inst->readOnly;
            return 0;

        case CTL_EDIT_MSG_GET_TEXT:
            GetText(hdr, inst, (u32)(uintptr_t)data, (wchar_t *)result);
            return 0;

        case CTL_EDIT_MSG_GET_TEXT_LENGTH: {
            ASSERT_TEXT(result, "textLen");
            ASSERT_TEXT(inst->m_text.Count(), "m_text.Count()");
            u32 length = CtlEditLength(inst);
            if ((hdr->style & CTL_EDIT_STYLE_MULTIWORD) && length && inst->m_text[length - 1] == L' ')
                --length;
            *(u32 *)result = length;
            return 0;
        }

        case CTL_EDIT_MSG_SET_IMAGES:
            SetImages(inst, (const CtlEditImages *)data);
            return 0;

        case CTL_EDIT_MSG_SET_MAX_LENGTH: {
            u32 capacity = (u32)(uintptr_t)data;
            ASSERT_TEXT(capacity >= 1, "charCount >= 1");
            inst->m_maxCharCount = capacity;
            if (inst->m_text.Count() > capacity) {
                CtlEditMaxLengthRule(inst, hdr->style, false, false);
                FrameClearContent(id);
            }
            return 0;
        }

        case CTL_EDIT_MSG_SET_READ_ONLY:
            ComposingComplete(inst);
            inst->readOnly = (u32)(uintptr_t)data;
            FrameClearContent(id);
            return 0;

        case CTL_EDIT_MSG_SET_HINT:
            SetHint(hdr, inst, (const wchar_t *)data);
            return 0;

        case CTL_EDIT_MSG_SET_SELECTION: {
            const CtlEditSelection * selection = (const CtlEditSelection *)data;
            ASSERT(selection);
            ASSERT_TEXT(selection->cursorIndex < inst->m_text.Count(), "selection.cursorIndex < m_text.Count()");
            ASSERT_TEXT(selection->selectionTermIndex < inst->m_text.Count(),
                        "selection.selectionTermIndex < m_text.Count()");
            inst->cursorIndex    = selection->cursorIndex;
            inst->selectionIndex = selection->selectionTermIndex;
            FrameClearContent(id);
            CtlEditImeSelection(inst, hdr->style);
            return 0;
        }

        case CTL_EDIT_MSG_SET_TEXT:
            ASSERT_TEXT(data, "text");
            SetText(hdr, inst, (const wchar_t *)data);
            return 0;

        case CTL_EDIT_MSG_DRAW_TEXT:
            ASSERT(data);
            FrameSetLayerTextEx(id, *(const FrameTextRecord *)data);
            return 0;

        case CTL_EDIT_MSG_GET_CAPS_WARNING:
        case CTL_EDIT_MSG_GET_IME_PROCS:
            // The sender's defaults stand unless a class above answers.
            return 0;
    }
    return FrameCallNext(hdr, data, result);
}

//============================================================================
// Wrappers
//============================================================================
void CtlEditGetText (FrameId frameId, u32 bufferChars, wchar_t * buffer) {
    ASSERT(frameId);
    ASSERT_TEXT(buffer, "text");
    if (bufferChars)
        buffer[0] = 0;
    FrameSend(frameId, CTL_EDIT_MSG_GET_TEXT, (void *)(uintptr_t)bufferChars, buffer);
}

u32 CtlEditGetTextLength (FrameId frameId) {
    ASSERT(frameId);
    u32 length = 0;
    FrameSend(frameId, CTL_EDIT_MSG_GET_TEXT_LENGTH, nullptr, &length);
    return length;
}

void CtlEditSetImages (FrameId frameId, u32 count, const u32 * values) {
    ASSERT(frameId);
    ASSERT(!count || values);
    CtlEditImages images = { count, values };
    FrameSend(frameId, CTL_EDIT_MSG_SET_IMAGES, &images, nullptr);
}

void CtlEditSetMaxLength (FrameId frameId, u32 capacity) {
    ASSERT(frameId);
    ASSERT_TEXT(capacity >= 1, "charCount >= 1");
    FrameSend(frameId, CTL_EDIT_MSG_SET_MAX_LENGTH, (void *)(uintptr_t)capacity, nullptr);
}

void CtlEditSetSelection (FrameId frameId, u32 cursorIndex, u32 selectionIndex) {
    ASSERT(frameId);
    CtlEditSelection selection = { cursorIndex, selectionIndex };
    FrameSend(frameId, CTL_EDIT_MSG_SET_SELECTION, &selection, nullptr);
}

void CtlEditSetText (FrameId frameId, const wchar_t * text) {
    ASSERT(frameId);
    ASSERT_TEXT(text, "text");
    FrameSend(frameId, CTL_EDIT_MSG_SET_TEXT, (void *)text, nullptr);
}
