// FrameNonClient: the non-client parts of window frames: their title and hot-key texts, the element pressed and
// hovered, the sizing cursors, and the moves and resizes the user drags on the title bar and the borders.
#include "Engine/Frame/FrameInt.h"

#include "Base/Rtl/Assert.h"
#include "Engine/Text/Text.h"

#include <math.h>
#include <wchar.h>

#define NC_ELEMENTS         14
// The elements the table knows; another hit code (the client's 1 among them) counts as none.
#define NC_KNOWN_MASK       0x3FF5u
// A drag starts once the mouse has travelled more than this from the press, in frame units.
#define NC_DRAG_THRESHOLD   4.0f
// No drag makes a window smaller than this.
#define NC_MIN_SIZE         10.0f

enum {
    NC_SLOT_TITLE   = 0,
    NC_SLOT_HOTKEY  = 1,
};

// The system cursor of each element.
static const u32 s_cursors[NC_ELEMENTS] = {0, 0, 0, 0, 5, 4, 5, 4, 3, 2, 3, 2, 0, 0};

static Frame * s_focus;         // the frame whose part holds the non-client mouse focus
static u32     s_pressed;
static u32     s_hovered;
static Vec2    s_pressMouse;    // fractions of the root's size
static Vec2    s_pressPoint;    // the window-drag point at the press
static Vec2    s_pressSize;     // the outer size at the press
static bool    s_dragging;
static u32     s_cursor;        // the system cursor selected last

//============================================================================
// Elements
//============================================================================
static u32 Known (u32 code) {
    return code < NC_ELEMENTS && ((NC_KNOWN_MASK >> code) & 1) ? code : (u32)FRAME_NC_NONE;
}

static bool IsSizing (u32 element) {
    return element >= FRAME_NC_TOP_LEFT && element <= FRAME_NC_LEFT;
}
static bool IsLeft (u32 element) {
    return element == FRAME_NC_TOP_LEFT || element == FRAME_NC_BOTTOM_LEFT || element == FRAME_NC_LEFT;
}
static bool IsRight (u32 element) {
    return element == FRAME_NC_TOP_RIGHT || element == FRAME_NC_BOTTOM_RIGHT || element == FRAME_NC_RIGHT;
}
static bool IsTop (u32 element) {
    return element == FRAME_NC_TOP_LEFT || element == FRAME_NC_TOP_RIGHT || element == FRAME_NC_TOP;
}
static bool IsBottom (u32 element) {
    return element == FRAME_NC_BOTTOM_RIGHT || element == FRAME_NC_BOTTOM_LEFT || element == FRAME_NC_BOTTOM;
}

static void SelectCursor (u32 element) {
    u32 cursor = s_cursors[element];
    if (cursor == s_cursor)
        return;
    s_cursor = cursor;
    FrameCursorSelectSystem(cursor);
}

// The frame hears of every element that stopped or started being pressed or hovered.
static void SetElements (Frame * frame, u32 pressed, u32 hovered, u32 flags) {
    if (pressed == s_pressed && hovered == s_hovered)
        return;
    u32 changed = 0;
    if (pressed != s_pressed)
        changed |= 1u << s_pressed | 1u << pressed;
    if (hovered != s_hovered)
        changed |= 1u << s_hovered | 1u << hovered;
    s_pressed              = pressed;
    s_hovered              = hovered;
    FrameNcElementsMsg msg = {flags, changed, pressed, hovered};
    FrameMsgDispatch(frame, FRAME_MSG_NC_ELEMENTS, &msg, nullptr);
}

void FrameNcGetElements (const Frame * frame, u32 * pressed, u32 * hovered) {
    ASSERT_TEXT(pressed, "clickElement");
    ASSERT_TEXT(hovered, "trackElement");
    bool held = frame && frame == s_focus;
    *pressed  = held ? s_pressed : 0;
    *hovered  = held ? s_hovered : 0;
}

u32 FrameNcGetCursor () {
    return s_cursor;
}

//============================================================================
// Drags
//============================================================================
// False when the frame is gone.
static bool BeginDrag (Frame * frame, u32 state, u32 msgId) {
    FrameId id = frame->msg.m_id;
    s_dragging = true;
    FrameChangeState(frame, state, 0, 0);
    if (FrameIsValid(id))
        FrameMsgDispatch(frame, msgId, nullptr, nullptr);
    return FrameIsValid(id);
}

// A move or size drag under way ends; false when the frame is gone.
static bool EndDrag (Frame * frame, u32 pressed) {
    if (!s_dragging)
        return true;
    s_dragging    = false;
    bool sizing   = IsSizing(pressed);
    FrameId id    = frame->msg.m_id;
    FrameChangeState(frame, 0, sizing ? FRAME_STATE_NC_SIZING : FRAME_STATE_NC_MOVING, 0);
    if (FrameIsValid(id))
        FrameMsgDispatch(frame, sizing ? FRAME_MSG_NC_SIZE_END : FRAME_MSG_NC_MOVE_END, nullptr, nullptr);
    return FrameIsValid(id);
}

static void MoveDrag (Frame * frame, float dx, float dy) {
    if (!s_dragging && !BeginDrag(frame, FRAME_STATE_NC_MOVING, FRAME_MSG_NC_MOVE_BEGIN))
        return;
    FrameRectDragTo(frame, {s_pressPoint.x + dx, s_pressPoint.y - dy});
}

// The edges opposite the dragged ones stay where they were.
static void SizeDrag (Frame * frame, float dx, float dy) {
    u32   element = s_pressed;
    float w0 = s_pressSize.x, h0 = s_pressSize.y;
    float w = w0, h = h0;
    if (IsLeft(element))
        w = fmaxf(w0 - dx, NC_MIN_SIZE);
    else if (IsRight(element))
        w = fmaxf(w0 + dx, NC_MIN_SIZE);
    if (IsTop(element))
        h = fmaxf(h0 + dy, NC_MIN_SIZE);
    else if (IsBottom(element))
        h = fmaxf(h0 - dy, NC_MIN_SIZE);
    Vec2 least = FrameGetDefaultSize(frame);
    if (least.x && least.x > w)
        w = least.x;
    if (least.y && least.y > h)
        h = least.y;
    const i16 * most = frame->rect.m_sizeHint;
    if (most[0] && most[0] < w)
        w = most[0];
    if (most[1] && most[1] < h)
        h = most[1];
    Vec2 point = s_pressPoint;
    if (IsLeft(element))
        point.x = s_pressPoint.x - (w - w0);
    // The point is measured down from the parent's top: the top edge rises by the height gained.
    if (IsTop(element))
        point.y = s_pressPoint.y + h0 - h;
    if (!s_dragging && !BeginDrag(frame, FRAME_STATE_NC_SIZING, FRAME_MSG_NC_SIZE_BEGIN))
        return;
    FrameRectDragTo(frame, point);
    FrameSetSize(frame->msg.m_id, {w, h});
}

//============================================================================
// The pointer
//============================================================================
static Vec2 Clamp01 (float x, float y) {
    return {fminf(fmaxf(x, 0.0f), 1.0f), fminf(fmaxf(y, 0.0f), 1.0f)};
}

void FrameNcSetFocus (Frame * frame) {
    ASSERT(frame);
    s_focus = frame;
}

void FrameNcClearFocus (bool tell) {
    Frame * frame = s_focus;
    u32     pressed = s_pressed;
    // The frame may die while it hears of this: it no longer holds the focus.
    s_focus = nullptr;
    if (!frame || !tell) {
        s_dragging = false;
        s_pressed  = 0;
        s_hovered  = 0;
        return;
    }
    // A drag cut short must not leave the frame marked as moving or sizing.
    if (!EndDrag(frame, pressed)) {
        s_pressed = 0;
        s_hovered = 0;
        return;
    }
    SetElements(frame, 0, 0, 0);
}

void FrameNcOnPress (u32 element, const FramePointerEvent & event) {
    Frame * frame = s_focus;
    if (!frame || event.buttons != 1)
        return;
    element      = Known(element);
    s_pressMouse = Clamp01(event.x, event.y);
    s_dragging   = false;
    if (IsSizing(element)) {
        s_pressPoint                 = FrameRectGetDragPoint(frame);
        const FrameRectF &     outer = frame->rect.m_outer;
        const FramePlacement & place = frame->rect.m_placement;
        s_pressSize = {outer.x1 - outer.x0, outer.y1 - outer.y0};
        // An axis the placement leaves without a size keeps none when the drag does not change it.
        if ((element == FRAME_NC_TOP || element == FRAME_NC_BOTTOM) && place.x0 == place.x1)
            s_pressSize.x = 0;
        if ((element == FRAME_NC_RIGHT || element == FRAME_NC_LEFT) && place.y0 == place.y1)
            s_pressSize.y = 0;
    }
    else if (element == FRAME_NC_CAPTION)
        s_pressPoint = FrameRectGetDragPoint(frame);
    else if (element != FRAME_NC_CLOSE && element != FRAME_NC_COLLAPSE)
        return;
    SelectCursor(element);
    SetElements(frame, element, element, event.flags);
}

void FrameNcOnMove (u32 element, const FramePointerEvent & event) {
    Frame * frame = s_focus;
    if (!frame)
        return;
    element = Known(element);
    Vec2 mouse = Clamp01(event.x, event.y);
    if (IsSizing(s_pressed) || s_pressed == FRAME_NC_CAPTION) {
        u32   pressed = s_pressed;
        float width, height;
        FrameGetRootSize(&width, &height);
        float   dx = (mouse.x - s_pressMouse.x) * width;
        float   dy = (mouse.y - s_pressMouse.y) * height;
        FrameId id = frame->msg.m_id;
        if (s_dragging || dx * dx + dy * dy > NC_DRAG_THRESHOLD * NC_DRAG_THRESHOLD) {
            if (pressed == FRAME_NC_CAPTION)
                MoveDrag(frame, dx, dy);
            else
                SizeDrag(frame, dx, dy);
        }
        if (FrameIsValid(id) && s_focus == frame)
            SetElements(frame, pressed, pressed, event.flags);
        return;
    }
    if (s_pressed == FRAME_NC_CLOSE) {
        SetElements(frame, s_pressed, element, event.flags);
        return;
    }
    SelectCursor(element);
    SetElements(frame, s_pressed, element, event.flags);
}

void FrameNcOnRelease (u32 element, const FramePointerEvent & event) {
    Frame * frame = s_focus;
    if (!frame)
        return;
    element     = Known(element);
    u32 pressed = s_pressed;
    FrameId id  = frame->msg.m_id;
    if (!EndDrag(frame, pressed) || s_focus != frame)
        return;
    if (pressed == FRAME_NC_CLOSE && element == FRAME_NC_CLOSE) {
        if (FrameTryClose(frame) || s_focus != frame)
            return;
    }
    else if (pressed == FRAME_NC_COLLAPSE) {
        FramePlacement & place = frame->rect.m_placement;
        place.flags ^= FRAME_PLACE_CARRIED;
        FrameRectQueue(frame);
        FrameNcCollapseMsg msg = {id, (place.flags & FRAME_PLACE_CARRIED) ? 1u : 0u};
        FrameMsgDispatch(frame, FRAME_MSG_NC_COLLAPSE, &msg, nullptr);
        if (!FrameIsValid(id) || s_focus != frame)
            return;
    }
    SelectCursor(element);
    SetElements(frame, 0, element, event.flags);
}

//============================================================================
// Texts: one entry per frame that has any, sorted by the frame's id. Each buffer holds the coded string and
// its 0, then the decoded text and its 0 once it has arrived.
//============================================================================
struct NcTexts {
    FrameId         owner;
    TArray<wchar_t> buffers[2];
    NcTexts () : owner(0), buffers{TArray<wchar_t>(128), TArray<wchar_t>(128)} {}
};

static TArray<NcTexts> s_texts;

static void * DecodeParam (FrameId owner, u32 slot) {
    return (void *)(((uintptr_t)owner << 1) | slot);
}

// Characters of the coded string and its 0.
static unsigned CodedCount (const TArray<wchar_t> & buffer) {
    return (unsigned)wcslen(buffer.Data()) + 1;
}

static void DecodeDone (void * param, const wchar_t * text) {
    uintptr_t key   = (uintptr_t)param;
    FrameId   owner = (FrameId)(key >> 1);
    NcTexts * entry = s_texts.FindSorted(owner);
    if (!entry)
        return;
    TArray<wchar_t> & buffer = entry->buffers[key & 1];
    buffer.SetCount(CodedCount(buffer));
    buffer.Append(text, (unsigned)wcslen(text) + 1);
    if (Frame * frame = FrameTryLookup(owner))
        FrameContentOnRectChange(frame, 4, 0xFFFFFFFFu);
}

// The coded string in the buffer is decoded (again); a decode still pending for it is forgotten.
static void Decode (FrameId owner, u32 slot) {
    void * param = DecodeParam(owner, slot);
    TextDecodeCancel(DecodeDone, param);
    NcTexts * entry = s_texts.FindSorted(owner);
    ASSERT(entry);
    TArray<wchar_t> & buffer = entry->buffers[slot];
    buffer.SetCount(CodedCount(buffer));
    // The text may arrive before TextDecode returns and grow the buffer under the string it reads.
    TArray<wchar_t> coded;
    coded.Append(buffer.Data(), buffer.Count());
    TextDecode(coded.Data(), DecodeDone, param);
}

static void SetText (Frame * frame, const wchar_t * text, u32 slot) {
    ASSERT_TEXT(text, "text");
    FrameId  owner = frame->msg.m_id;
    unsigned index;
    NcTexts * entry = s_texts.FindSorted(owner, &index);
    if (!entry) {
        NcTexts fresh;
        fresh.owner = owner;
        s_texts.Insert(index, fresh);
        entry                      = &s_texts[index];
        frame->nonclient.m_hasTexts = 1;
    }
    TArray<wchar_t> & buffer = entry->buffers[slot];
    buffer.SetCount(0);
    buffer.Append(text, (unsigned)wcslen(text) + 1);
    Decode(owner, slot);
}

static const wchar_t * GetText (FrameId frameId, u32 slot) {
    ASSERT_TEXT(frameId, "frameId");
    FrameLookup(frameId);
    const NcTexts * entry = s_texts.FindSorted(frameId);
    if (!entry || !entry->buffers[slot].Count())
        return nullptr;
    const TArray<wchar_t> & buffer = entry->buffers[slot];
    unsigned                coded  = (unsigned)wcslen(buffer.Data()) + 1;
    return coded < buffer.Count() ? buffer.Data() + coded : nullptr;
}

void FrameNcRedecodeTitles () {
    for (unsigned i = 0; i < s_texts.Count(); ++i) {
        if (s_texts[i].buffers[NC_SLOT_TITLE].Count())
            Decode(s_texts[i].owner, NC_SLOT_TITLE);
    }
}

void FrameSetTitle (FrameId frameId, const wchar_t * encodedTitle) {
    ASSERT_TEXT(encodedTitle, "encodedTitle");
    ASSERT_TEXT(frameId, "frameId");
    SetText(FrameLookup(frameId), encodedTitle, NC_SLOT_TITLE);
}

void FrameSetHotkeyText (FrameId frameId, const wchar_t * encodedHotkey) {
    ASSERT_TEXT(encodedHotkey, "encodedHotkey");
    ASSERT_TEXT(frameId, "frameId");
    SetText(FrameLookup(frameId), encodedHotkey, NC_SLOT_HOTKEY);
}

const wchar_t * FrameGetTitle (FrameId frameId) {
    return GetText(frameId, NC_SLOT_TITLE);
}

const wchar_t * FrameGetHotkeyText (FrameId frameId) {
    return GetText(frameId, NC_SLOT_HOTKEY);
}

//============================================================================
// The part
//============================================================================
void FrameNcBuild (Frame * frame) {
    frame->nonclient.m_hasTexts = 0;
}

void FrameNcTeardown (Frame * frame) {
    ASSERT_TEXT(frame != s_focus, "this != s_focus");
    if (!frame->nonclient.m_hasTexts)
        return;
    FrameId owner = frame->msg.m_id;
    TextDecodeCancel(DecodeDone, DecodeParam(owner, NC_SLOT_TITLE));
    TextDecodeCancel(DecodeDone, DecodeParam(owner, NC_SLOT_HOTKEY));
    unsigned index;
    if (s_texts.FindSorted(owner, &index))
        s_texts.DeleteOrdered(index);
    if (!s_texts.Count())
        s_texts.Free();
    frame->nonclient.m_hasTexts = 0;
}

void FrameNcInitialize () {
    s_focus    = nullptr;
    s_pressed  = 0;
    s_hovered  = 0;
    s_dragging = false;
    s_cursor   = 0;
}
