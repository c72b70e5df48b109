// FrameMouse: the mouse routing: hover and mouse focus, the frames that keep a held button, drag and drop, the
// wheel and the ephemeral frame.
#include "Engine/Frame/FrameInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Event/Event.h"
#include "Engine/Event/EventInput.h"

#include <math.h>
#include <new>

// The mouse's buttons 3 and 4 are routed as these keys.
#define MOUSE_KEY_BUTTON3   110
#define MOUSE_BUTTONS       3       // buttons routed as mouse buttons

enum {
    REFRESH_HOVER       = 0x1,  // the hover must be looked up again
    REFRESH_SUSPENDED   = 0x2,  // hover is off (touch)
    REFRESH_CURSOR_HIDDEN = 0x4,  // by another pointer source, until the mouse is used again
};

// One per held button per frame: the frame keeps receiving that button's events.
struct MouseCapture {
    u32     button;
    Frame * frame;
    TLink   globalLink;
    TLink   frameLink;
};

// The pointer event every message is built from.
typedef FramePointerEvent PointerEvent;

struct DragRecord {
    bool         running;
    u32          button;
    u32          flags;
    u32          value;
    const void * data;
    void *       owned;     // the copy when the caller gave a byte count
    i32          accepted;
};

static bool                         s_running;
static Frame *                      s_focus;
static Frame *                      s_nonclientFocus;
static Frame *                      s_dragSource;
static Frame *                      s_dragTarget;
static Frame *                      s_ephemeral;
static LIST_DECL(MouseCapture, globalLink) s_dispatchList;
static u32                          s_buttonState;
static u32                          s_pointerMode;
static DragRecord                   s_drag;
static PointerEvent                 s_last;
static bool                         s_lastValid;
static u32                          s_updateMs;
static u32                          s_refresh;
static bool                         s_refreshing;   // the move is the hover looked up again
static float                        s_cursorRadius;     // the gamepad cursor's, frame units

static const u32 s_buttonMasks[MOUSE_BUTTONS] = {FRAME_MOUSE_LEFT, FRAME_MOUSE_RIGHT, FRAME_MOUSE_MIDDLE};

static FrameId IdOf (const Frame * frame) {
    return frame ? frame->msg.m_id : 0;
}

//============================================================================
// The part
//============================================================================
void FrameMouseBuild (Frame * frame) {
    FrameMousePart * part = &frame->mouse;
    part->m_buttonState   = 0;
    part->m_flags         = FRAME_MOUSE_LEFT | FRAME_MOUSE_HOVER;
    new (&part->m_dispatchList) TListBase(offsetof(MouseCapture, frameLink));
}

void FrameMouseTeardown (Frame * frame) {
    FrameMousePart * part = &frame->mouse;
    ASSERT_TEXT(part->m_dispatchList.Empty(), "m_dispatchList.Empty()");
    ASSERT_TEXT(!part->m_buttonState, "!m_buttonState");
    part->m_dispatchList.~TListBase();
}

void FrameSetMouseFlags (FrameId frameId, u32 set, u32 clear) {
    ASSERT_TEXT(frameId, "frameId");
    Frame * frame         = FrameLookup(frameId);
    frame->mouse.m_flags = set | (frame->mouse.m_flags & ~clear);
}

u32 FrameGetMouseFlags (FrameId frameId) {
    ASSERT_TEXT(frameId, "frameId");
    return FrameLookup(frameId)->mouse.m_flags;
}

FrameId FrameGetMouseFocus () {
    return IdOf(s_focus);
}

u32 FrameGetPointerMode () {
    return s_pointerMode;
}

//============================================================================
// Messages
//============================================================================
static Vec2 RootPoint (float x, float y) {
    float width, height;
    FrameGetRootSize(&width, &height);
    return {x * width, y * height};
}

static Vec2 ClientPoint (const Frame * frame, float x, float y) {
    Vec2 p = RootPoint(x, y);
    p.x -= frame->rect.m_client.x0;
    p.y -= frame->rect.m_client.y0;
    if (frame->style & FRAME_STYLE_VIEW_3D) {
        Vec2 normal;
        FrameMapNormalizedPoint(&normal, frame->msg.m_id, p);
        p = normal;
    }
    return p;
}

static void SendMouse (Frame * frame, u32 msgId, const PointerEvent & event, u32 over) {
    FrameMouseMsg msg;
    msg.button    = event.button;
    msg.flags     = event.flags;
    Vec2 p        = msgId == FRAME_MSG_MOUSE_CAPTURED ? RootPoint(event.x, event.y)
                                                      : ClientPoint(frame, event.x, event.y);
    msg.x         = p.x;
    msg.y         = p.y;
    msg.over      = over;
    msg.buttons   = frame->mouse.m_buttonState;
    msg.modifiers = event.modifiers;
    FrameMsgDispatch(frame, msgId, &msg, nullptr);
}

// Once per switch to another source, so that the mouse's return balances it.
static void HideCursorForSource () {
    if (s_refresh & REFRESH_CURSOR_HIDDEN)
        return;
    s_refresh |= REFRESH_CURSOR_HIDDEN;
    FrameCursorShow(false);
}

static void ShowCursorForMouse () {
    if (!(s_refresh & REFRESH_CURSOR_HIDDEN))
        return;
    s_refresh &= ~REFRESH_CURSOR_HIDDEN;
    FrameCursorShow(true);
}

static void SendValue (Frame * frame, u32 msgId, uintptr_t value) {
    FrameMsgDispatch(frame, msgId, (void *)value, nullptr);
}

static PointerEvent MakeEvent (u32 button, u32 flags, float x, float y) {
    return {button, flags, x, y, s_buttonState, FrameKeyGetModifiers()};
}

//============================================================================
// Search
//============================================================================
// The draw list from the top down (FrameHitTest); the gamepad cursor takes the nearest frame within its radius.
static Frame * Search (float x, float y, u32 mask, u32 * hit) {
    *hit = 0;
    if (!isfinite(x) || !isfinite(y))
        return nullptr;
    Vec2 p = RootPoint(x, y);
    if (s_pointerMode == FRAME_POINTER_GAMEPAD)
        return FrameHitTestNearest(FrameHitTestNearestParams { p, s_cursorRadius, mask, hit });
    return FrameHitTest(mask, p, hit);
}

//============================================================================
// Mouse focus and the non-client focus
//============================================================================
static void SetMouseFocus (Frame * next) {
    if (next == s_focus)
        return;
    Frame * old    = s_focus;
    FrameId oldId  = IdOf(old);
    FrameId nextId = IdOf(next);
    s_focus        = nullptr;
    if (old) {
        FrameChangeState(old, 0, FRAME_STATE_MOUSE_FOCUS, 0);
        if (FrameIsValid(oldId))
            SendValue(old, FRAME_MSG_MOUSE_FOCUS, 0);
    }
    if (s_focus)
        return;
    if (next) {
        next = FrameTryLookup(nextId);
        if (!next)
            return;
        s_focus = next;
        FrameChangeState(next, FRAME_STATE_MOUSE_FOCUS, 0, 0);
        SendValue(next, FRAME_MSG_MOUSE_FOCUS, 1);
    }
    u32 change[2] = {nextId, FrameIsValid(oldId) ? oldId : 0};
    FrameMsgBroadcast(FRAME_MSG_MOUSE_FOCUS_CHANGED, change, nullptr);
    FrameCursorSetActivePart(s_focus);
}

// The old holder's part hears it lost the pointer, the new one's that it has it.
static void SetNonclientFocus (Frame * frame) {
    if (frame == s_nonclientFocus)
        return;
    FrameId id = IdOf(frame);
    if (s_nonclientFocus) {
        s_nonclientFocus = nullptr;
        FrameNcClearFocus(true);
    }
    if (frame && !s_nonclientFocus && FrameIsValid(id)) {
        s_nonclientFocus = frame;
        FrameNcSetFocus(frame);
    }
}

// The holder's part handles the pointer with the hit code when the holder is the frame under it, else 0.
static u32 NonclientCode (FrameId underId, u32 hit) {
    return IdOf(s_nonclientFocus) == underId ? hit : 0;
}

void FrameMouseSetCursorRadius (float radius) {
    ASSERT(radius >= 0);
    s_cursorRadius = radius;
}

void FrameMouseSetHover (bool on) {
    if (on)
        s_refresh &= ~REFRESH_SUSPENDED;
    else
        s_refresh |= REFRESH_SUSPENDED;
}

Frame * FrameMouseGetDragTarget () {
    return s_drag.running ? s_dragTarget : nullptr;
}

Frame * FrameMouseGetNonclientFocus () {
    return s_nonclientFocus;
}

//============================================================================
// Capture nodes
//============================================================================
static void AddCapture (u32 button, Frame * frame) {
    MouseCapture * node = new (MEM_ALLOC(sizeof(MouseCapture))) MouseCapture;
    node->button        = button;
    node->frame         = frame;
    s_dispatchList.LinkTail(node);
    frame->mouse.m_dispatchList.LinkTail(node);
    frame->mouse.m_buttonState |= 1u << button;
}

static void FreeCapture (MouseCapture * node) {
    node->frame->mouse.m_buttonState &= ~(1u << node->button);
    node->~MouseCapture();
    MemFree(node);
}

// The frames of the capture nodes that match; the routing re-checks each, since handlers change the lists.
static void CollectCaptures (TArray<FrameId> * ids, u32 buttons) {
    for (MouseCapture * node = s_dispatchList.Head(); node; node = s_dispatchList.Next(node)) {
        if (buttons & (1u << node->button))
            ids->Add(node->frame->msg.m_id);
    }
}

static void SendToCaptures (u32 msgId, const PointerEvent & event, const Frame * under) {
    ASSERT_TEXT(event.buttons, "evt.buttonState");
    TArray<FrameId> ids;
    CollectCaptures(&ids, event.buttons);
    FrameId underId = IdOf(under);
    for (FrameId id : ids) {
        if (Frame * frame = FrameTryLookup(id))
            SendMouse(frame, msgId, event, msgId == FRAME_MSG_MOUSE_CAPTURED ? 0 : id == underId);
    }
}

//============================================================================
// Drag and drop
//============================================================================
static FrameDragMsg DragMsg (const Frame * frame, const PointerEvent & event) {
    FrameDragMsg msg;
    Vec2         p  = ClientPoint(frame, event.x, event.y);
    msg.x           = p.x;
    msg.y           = p.y;
    msg.value       = s_drag.value;
    msg.data        = s_drag.data;
    msg.accepted    = s_drag.accepted;
    msg.accept      = nullptr;
    msg.modifiers   = event.modifiers;
    msg.doubleClick = event.flags & FRAME_MOUSE_DOUBLE_CLICK;
    return msg;
}

static void LeaveTarget () {
    Frame * old  = s_dragTarget;
    s_dragTarget = nullptr;
    if (!old)
        return;
    FrameId id = old->msg.m_id;
    FrameChangeState(old, 0, FRAME_STATE_DROP_TARGET, 0);
    if (FrameIsValid(id))
        SendValue(old, FRAME_MSG_DROP_TARGET, 0);
}

static void ChangeTarget (Frame * next) {
    FrameId nextId = IdOf(next);
    LeaveTarget();
    if (s_dragTarget || !next || !FrameIsValid(nextId))
        return;
    s_dragTarget = next;
    FrameChangeState(next, FRAME_STATE_DROP_TARGET, 0, 0);
    SendValue(next, FRAME_MSG_DROP_TARGET, 1);
}

static void EndDrag () {
    if (!s_drag.running)
        return;
    s_drag.running = false;
    Frame * source = s_dragSource;
    s_dragSource   = nullptr;
    if (source) {
        PointerEvent event = s_last;
        FrameDragMsg msg   = DragMsg(source, event);
        FrameMsgDispatch(source, FRAME_MSG_DRAG_END, &msg, nullptr);
    }
    if (s_drag.owned)
        MemFree(s_drag.owned);
    s_drag.owned = nullptr;
    s_drag.data  = nullptr;
    // Whatever the drag showed gives way to the cursor of the frame under the mouse.
    FrameCursorSetActivePart(s_focus);
    LeaveTarget();
    s_refresh |= REFRESH_HOVER;
}

// Message 42 to the target; true when it took the drop.
static bool AskTarget (const PointerEvent & event) {
    Frame * target = s_dragTarget;
    if (!target)
        return false;
    s_drag.accepted  = 0;
    FrameDragMsg msg = DragMsg(target, event);
    msg.accept       = &s_drag.accepted;
    FrameMsgDispatch(target, FRAME_MSG_DRAG_OVER, &msg, nullptr);
    return s_drag.accepted != 0;
}

// On a press or a release; true when the drag ended in a drop.
static bool DropCheck (const PointerEvent & event) {
    bool held = (s_buttonState >> s_drag.button) & 1;
    bool drop = (s_drag.flags & FRAME_DRAG_END_ON_PRESS) ? held : !held;
    if (!drop)
        return false;
    s_drag.accepted = 0;
    Frame * target  = s_dragTarget;
    FrameId id      = IdOf(target);
    if (AskTarget(event) && s_dragTarget == target && FrameIsValid(id)) {
        FrameDragMsg msg = DragMsg(target, event);
        FrameMsgDispatch(target, FRAME_MSG_DROP, &msg, nullptr);
    }
    EndDrag();
    return true;
}

static void Move (const PointerEvent & event);

void FrameBeginDrag (FrameId sourceFrameId, u32 button, u32 dragFlags, u32 dragValue, const void * data,
                     u32 dataBytes) {
    ASSERT_TEXT(sourceFrameId, "sourceFrameId");
    ASSERT(button < EVENT_INPUT_BUTTONS);
    if (s_drag.running) {
        s_drag.accepted = 0;
        EndDrag();
    }
    Frame * source = FrameLookup(sourceFrameId);
    s_drag.running  = true;
    s_drag.button   = button;
    s_drag.flags    = dragFlags;
    s_drag.value    = dragValue;
    s_drag.accepted = -1;
    s_drag.owned    = nullptr;
    s_drag.data     = data;
    if (dataBytes) {
        ASSERT(data);
        s_drag.owned = MEM_ALLOC(dataBytes);
        MemCopy(s_drag.owned, data, dataBytes);
        s_drag.data = s_drag.owned;
    }
    s_dragSource = source;
    if (s_focus != source)
        SetMouseFocus(source);
    if (s_drag.running && s_lastValid)
        Move(s_last);
}

void FrameCancelDrag () {
    if (!s_drag.running)
        return;
    s_drag.accepted = 0;
    EndDrag();
}

//============================================================================
// Ephemeral frame
//============================================================================
static Frame * EphemeralAncestor (const Frame * frame) {
    for (Frame * up = FrameRelationParent(frame); up; up = FrameRelationParent(up)) {
        if (up->style & FRAME_STYLE_EPHEMERAL)
            return up;
    }
    return nullptr;
}

bool FrameMouseEscape () {
    if (s_drag.running) {
        FrameCancelDrag();
        return true;
    }
    if (s_ephemeral) {
        FrameFreeRecord(s_ephemeral);
        return true;
    }
    return false;
}

//============================================================================
// Routing
//============================================================================
static bool Enabled (const Frame * frame) {
    return frame && FrameIsEffectivelyEnabled(frame);
}

static void ButtonDown (const PointerEvent & event) {
    u32 bit = 1u << event.button;
    if (s_drag.running && DropCheck(event))
        return;
    u32     hit   = 0;
    Frame * found = Search(event.x, event.y, s_buttonMasks[event.button], &hit);
    FrameId id    = IdOf(found);
    if (found) {
        FrameActivate(id);
        found = FrameTryLookup(id);
    }
    if (s_ephemeral) {
        Frame * parent = FrameRelationParent(s_ephemeral);
        if (!found || (!FrameRelationInSubtree(found, s_ephemeral) && found != parent)) {
            FrameFreeRecord(s_ephemeral);
            found = FrameTryLookup(id);
        }
    }
    if (s_buttonState == bit) {
        if (!Enabled(found))
            found = nullptr;
        SetNonclientFocus(found);
        SetMouseFocus(hit == 1 ? FrameTryLookup(IdOf(found)) : nullptr);
    }
    if (Frame * focus = s_focus) {
        FrameId focusId = focus->msg.m_id;
        AddCapture(event.button, focus);
        SendMouse(focus, FRAME_MSG_MOUSE_DOWN, event, 1);
        if (Frame * still = FrameTryLookup(focusId)) {
            FrameMouseMsg msg;
            Vec2          p = ClientPoint(still, event.x, event.y);
            msg             = {event.button, event.flags, p.x, p.y, 1, still->mouse.m_buttonState, event.modifiers};
            FrameMsgNotify(still, FRAME_NOTIFY_MOUSE_DOWN, &msg, nullptr);
        }
    }
    if (s_nonclientFocus)
        FrameNcOnPress(hit, event);
}

static void Move (const PointerEvent & event) {
    s_refresh &= ~REFRESH_HOVER;
    s_last      = event;
    s_lastValid = true;
    FrameCursorOnMouseMove(event.x, event.y);
    u32 hit = 0;
    if (s_drag.running) {
        Frame * target = Search(event.x, event.y, FRAME_MOUSE_DROP, &hit);
        FrameTipSetActive(target);
        if (target != s_dragTarget)
            ChangeTarget(target);
        s_drag.accepted = 0;
        AskTarget(event);
        if (s_drag.running && s_dragSource) {
            FrameDragMsg msg = DragMsg(s_dragSource, event);
            FrameMsgDispatch(s_dragSource, FRAME_MSG_DRAG_MOVE, &msg, nullptr);
        }
        return;
    }
    if ((s_refresh & REFRESH_SUSPENDED) && s_pointerMode == FRAME_POINTER_MOUSE)
        return;
    Frame * found = Search(event.x, event.y, FRAME_MOUSE_HOVER, &hit);
    // Turning to the gamepad took the tip away; looking the hover up again must not bring it back.
    if (!(s_refreshing && FrameIsGamepadActive()))
        FrameTipSetActive(found);
    if (!Enabled(found))
        found = nullptr;
    FrameId foundId = IdOf(found);
    if (s_buttonState)
        SendToCaptures(FRAME_MSG_MOUSE_MOVE, event, found);
    else {
        SetNonclientFocus(found);
        SetMouseFocus(hit == 1 ? FrameTryLookup(foundId) : nullptr);
        if (s_focus)
            SendMouse(s_focus, FRAME_MSG_MOUSE_MOVE, event, 1);
    }
    if (s_nonclientFocus)
        FrameNcOnMove(NonclientCode(foundId, hit), event);
}

static void ButtonUp (const PointerEvent & event) {
    if (s_drag.running)
        DropCheck(event);
    u32     hit   = 0;
    Frame * found = Search(event.x, event.y, s_buttonMasks[event.button], &hit);
    // A frame disabled with its window while the button was held keeps its own enabled bit and so its capture;
    // as for a move, a disabled frame is not under the pointer, or its release would be a click.
    FrameId under = Enabled(found) ? IdOf(found) : 0;
    if (s_nonclientFocus)
        FrameNcOnRelease(NonclientCode(IdOf(found), hit), event);
    TArray<FrameId> ids;
    while (true) {
        MouseCapture * node = s_dispatchList.Head();
        while (node && node->button != event.button)
            node = s_dispatchList.Next(node);
        if (!node)
            break;
        Frame * frame = node->frame;
        FreeCapture(node);
        ids.Add(frame->msg.m_id);
    }
    for (FrameId id : ids) {
        if (Frame * frame = FrameTryLookup(id))
            SendMouse(frame, FRAME_MSG_MOUSE_UP, event, id == under);
    }
}

static void Wheel (float amount, u32 mask, u32 msgId, const PointerEvent & at) {
    u32     hit   = 0;
    Frame * found = Search(at.x, at.y, mask, &hit);
    if (!Enabled(found))
        return;
    PointerEvent event = at;
    MemCopy(&event.button, &amount, sizeof(amount));
    SendMouse(found, msgId, event, 1);
}

//============================================================================
// Release of a frame's roles
//============================================================================
static void Release (Frame * frame, bool destroying) {
    FrameId id = frame->msg.m_id;
    while (MouseCapture * node = (MouseCapture *)frame->mouse.m_dispatchList.Head()) {
        PointerEvent event = s_last;
        event.button       = node->button;
        FreeCapture(node);
        SendMouse(frame, FRAME_MSG_MOUSE_UP, event, 0);
        if (!FrameIsValid(id))
            return;
    }
    if (s_dragSource == frame) {
        s_drag.accepted = 0;
        EndDrag();
    }
    if (s_dragTarget == frame)
        LeaveTarget();
    if (s_focus == frame)
        SetMouseFocus(nullptr);
    if (s_nonclientFocus == frame)
        SetNonclientFocus(nullptr);
    if (destroying && s_ephemeral == frame)
        s_ephemeral = EphemeralAncestor(frame);
    s_refresh |= REFRESH_HOVER;
}

void FrameMouseStateChanged (Frame * frame, u32 changed) {
    if (changed & FRAME_STATE_HIDDEN_MASK)
        s_refresh |= REFRESH_HOVER;
    bool died     = (changed & FRAME_STATE_DESTROYING) && (frame->state & FRAME_STATE_DESTROYING);
    bool disabled = (changed & FRAME_STATE_DISABLED) && (frame->state & FRAME_STATE_DISABLED);
    if (died || disabled) {
        Release(frame, died);
        return;
    }
    if ((changed & FRAME_STATE_CREATED) && (frame->state & FRAME_STATE_CREATED) &&
        (frame->style & FRAME_STYLE_EPHEMERAL)) {
        if (s_ephemeral && !FrameRelationInSubtree(frame, s_ephemeral)) {
            FrameId id = frame->msg.m_id;
            FrameFreeRecord(s_ephemeral);
            if (!FrameIsValid(id))
                return;
        }
        s_ephemeral = frame;
    }
}

// The classes are gone: a role the frame took again while it died ends without a word.
void FrameMouseRolesEnd (Frame * frame) {
    while (MouseCapture * node = (MouseCapture *)frame->mouse.m_dispatchList.Head())
        FreeCapture(node);
    if (s_dragSource == frame) {
        s_dragSource    = nullptr;
        s_drag.accepted = 0;
        EndDrag();
    }
    if (s_dragTarget == frame)
        s_dragTarget = nullptr;
    if (s_focus == frame)
        s_focus = nullptr;
    if (s_nonclientFocus == frame) {
        s_nonclientFocus = nullptr;
        FrameNcClearFocus(false);
    }
    if (s_ephemeral == frame)
        s_ephemeral = EphemeralAncestor(frame);
}

//============================================================================
// Passes
//============================================================================
void FrameMouseInvalidateHover () {
    s_refresh |= REFRESH_HOVER;
}

void FrameMouseRefresh (u32 ms) {
    s_updateMs += ms;
    if ((s_refresh & REFRESH_HOVER) && s_lastValid) {
        PointerEvent event = s_last;
        event.buttons      = s_buttonState;
        event.modifiers    = FrameKeyGetModifiers();
        s_refreshing       = true;
        Move(event);
        s_refreshing = false;
    }
}

//============================================================================
// Event handlers
//============================================================================
static EventMouseRecord ReadRecord (const EventInfo * info, const void * data) {
    ASSERT_TEXT(info->bytes == sizeof(EventMouseRecord), "hdr.bytes == sizeof(*data)");
    EventMouseRecord record;
    MemCopy(&record, data, sizeof(record));
    return record;
}

//============================================================================
// Pointer sources: the mouse, the gamepad cursor and touch share the routing
//============================================================================
static void PointerDown (u32 button, u32 flags, float x, float y) {
    if (button >= MOUSE_BUTTONS) {
        FrameKeyDown(MOUSE_KEY_BUTTON3 + button - MOUSE_BUTTONS, 0);
        return;
    }
    s_buttonState |= 1u << button;
    ButtonDown(MakeEvent(button, flags, x, y));
}

static void PointerUp (u32 button, u32 flags, float x, float y) {
    if (button >= MOUSE_BUTTONS) {
        FrameKeyUp(MOUSE_KEY_BUTTON3 + button - MOUSE_BUTTONS);
        return;
    }
    s_buttonState &= ~(1u << button);
    ButtonUp(MakeEvent(button, flags, x, y));
}

static u32 SourceFlags (u32 mode) {
    return mode == FRAME_POINTER_GAMEPAD ? FRAME_MOUSE_FROM_GAMEPAD
         : mode == FRAME_POINTER_TOUCH   ? FRAME_MOUSE_FROM_TOUCH
                                         : 0;
}

void FrameMouseSetPointerMode (u32 mode) {
    ASSERT(mode <= FRAME_POINTER_TOUCH);
    if (mode == s_pointerMode)
        return;
    // What the old source holds is let go as that source would.
    u32 flags = SourceFlags(s_pointerMode);
    for (u32 button = 0; button < MOUSE_BUTTONS; ++button) {
        if (s_buttonState & (1u << button))
            PointerUp(button, flags, s_last.x, s_last.y);
    }
    for (u32 button = MOUSE_BUTTONS; button < EVENT_INPUT_BUTTONS; ++button)
        PointerUp(button, flags, s_last.x, s_last.y);
    s_pointerMode = mode;
}

void FrameMouseSourceDown (u32 mode, u32 button, float x, float y, u32 flags) {
    ASSERT(button < EVENT_INPUT_BUTTONS);
    if (!s_running || mode != s_pointerMode || mode == FRAME_POINTER_MOUSE)
        return;
    if (mode == FRAME_POINTER_TOUCH) {
        s_refresh |= REFRESH_SUSPENDED;
        HideCursorForSource();
    }
    PointerDown(button, SourceFlags(mode) | (flags & FRAME_MOUSE_DOUBLE_CLICK), x, y);
}

void FrameMouseSourceUp (u32 mode, u32 button, float x, float y) {
    ASSERT(button < EVENT_INPUT_BUTTONS);
    if (s_running && mode == s_pointerMode && mode != FRAME_POINTER_MOUSE)
        PointerUp(button, SourceFlags(mode), x, y);
}

void FrameMouseSourceMove (u32 mode, float x, float y) {
    if (s_running && mode == s_pointerMode && mode != FRAME_POINTER_MOUSE)
        Move(MakeEvent(EVENT_INPUT_BUTTONS, SourceFlags(mode), x, y));
}

void FrameMouseSourceWheel (u32 mode, float vertical, float horizontal) {
    if (!s_running || mode != s_pointerMode || mode == FRAME_POINTER_MOUSE || !s_lastValid)
        return;
    PointerEvent at = s_last;
    at.flags        = SourceFlags(mode);
    at.buttons      = s_buttonState;
    at.modifiers    = FrameKeyGetModifiers();
    if (vertical != 0)
        Wheel(vertical, FRAME_MOUSE_WHEEL, FRAME_MSG_WHEEL, at);
    if (horizontal != 0)
        Wheel(horizontal, FRAME_MOUSE_HWHEEL, FRAME_MSG_HWHEEL, at);
}

static void OnButtonDown (const EventInfo * info, const void * data) {
    if (!s_running)
        return;
    EventMouseRecord record = ReadRecord(info, data);
    // The event engine delivers only the buttons of its masks.
    ASSERT_TEXT(record.button < EVENT_INPUT_BUTTONS, "button < BUTTONS");
    // The gamepad routing weighs its preference first.
    if (FrameGamepadMouseHook(true) || s_pointerMode == FRAME_POINTER_GAMEPAD)
        return;
    ShowCursorForMouse();
    s_refresh &= ~REFRESH_SUSPENDED;
    PointerDown(record.button, record.flag & FRAME_MOUSE_DOUBLE_CLICK, record.x, record.y);
}

static void OnButtonUp (const EventInfo * info, const void * data) {
    if (!s_running)
        return;
    EventMouseRecord record = ReadRecord(info, data);
    ASSERT_TEXT(record.button < EVENT_INPUT_BUTTONS, "button < BUTTONS");
    if (FrameGamepadMouseHook(true) || s_pointerMode == FRAME_POINTER_GAMEPAD)
        return;
    ShowCursorForMouse();
    PointerUp(record.button, 0, record.x, record.y);
}

static void OnMove (const EventInfo * info, const void * data) {
    if (!s_running)
        return;
    EventMouseRecord record = ReadRecord(info, data);
    FrameGamepadMouseHook(false);
    if (s_pointerMode == FRAME_POINTER_MOUSE)
        ShowCursorForMouse();
    Move(MakeEvent(record.button, 0, record.x, record.y));
}

static void OnCaptured (const EventInfo * info, const void * data) {
    if (!s_running)
        return;
    EventMouseRecord record = ReadRecord(info, data);
    // Relative movement is only asked for while a button is held; one released meanwhile has ended it.
    if (!s_buttonState)
        return;
    FrameGamepadMouseHook(false);
    SendToCaptures(FRAME_MSG_MOUSE_CAPTURED, MakeEvent(record.button, 0, record.x, record.y), nullptr);
}

static void OnLeft (const EventInfo *, const void *) {
    if (s_running && s_pointerMode == FRAME_POINTER_MOUSE)
        SetMouseFocus(nullptr);
}

static void OnWheel (const EventInfo * info, const void * data) {
    if (!s_running)
        return;
    EventMouseRecord record = ReadRecord(info, data);
    float            amount;
    MemCopy(&amount, &record.button, sizeof(amount));
    FrameGamepadMouseHook(false);
    PointerEvent at = s_lastValid ? s_last : MakeEvent(0, 0, record.x, record.y);
    at.buttons      = s_buttonState;
    at.modifiers    = FrameKeyGetModifiers();
    Wheel(amount, FRAME_MOUSE_WHEEL, FRAME_MSG_WHEEL, at);
}

void FrameMouseInitialize () {
    s_focus          = nullptr;
    s_nonclientFocus = nullptr;
    s_dragSource     = nullptr;
    s_dragTarget     = nullptr;
    s_ephemeral      = nullptr;
    s_buttonState    = 0;
    s_pointerMode    = FRAME_POINTER_MOUSE;
    s_drag           = DragRecord{};
    s_last           = PointerEvent{};
    s_lastValid      = false;
    s_updateMs       = 0;
    s_refresh        = 0;
    s_cursorRadius   = 0;
    s_running        = true;
    EventSetHandler(EVENT_MOUSE_RELATIVE, OnCaptured, 0);
    EventSetHandler(EVENT_MOUSE_DOWN, OnButtonDown, 0);
    EventSetHandler(EVENT_MOUSE_LEFT, OnLeft, 0);
    EventSetHandler(EVENT_MOUSE_MOVE, OnMove, 0);
    EventSetHandler(EVENT_MOUSE_UP, OnButtonUp, 0);
    EventSetHandler(EVENT_MOUSE_WHEEL, OnWheel, 0);
}

void FrameMouseShutdown () {
    ASSERT_TEXT(s_dispatchList.Empty(), "s_dispatchList.Empty()");
    if (s_drag.owned)
        MemFree(s_drag.owned);
    s_drag    = DragRecord{};
    s_running = false;
}
