// FrameTouch: the touch routing: each touch stays with the frame it landed on, and the first touch that no frame
// keeps drives the mouse routing as its left button.
#include "Engine/Frame/FrameInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Time.h"
#include "Engine/Event/Event.h"
#include "Engine/Event/EventInput.h"

#include <math.h>
#include <new>

// A touch that ends without a release; the event engine turns a cancelled touch into releases instead, but the
// routing takes the event.
#define EVENT_TOUCH_ENDED   42
// A frame's touch state has a bit per index: the event engine keeps its touch slots below this.
#define TOUCH_INDICES       32
// Two taps of one index closer than this make a double click.
#define DOUBLE_TAP_MS       500

// One per touch a frame holds: the frame receives the touch's moves and its end.
struct TouchNode {
    u32     index;
    Frame * frame;
    float   x, y;       // the last position, for an end the frame's death forces
    TLink   globalLink;
    TLink   frameLink;
};

static bool                           s_running;
static LIST_DECL(TouchNode, globalLink) s_touchList;
static i32                            s_primary;        // the touch that drives the mouse, -1 for none
static i32                            s_prevIndex;      // the previous primary touch, -1 for none
static u32                            s_prevMs;         // when it began

//============================================================================
// The part
//============================================================================
void FrameTouchBuild (Frame * frame) {
    FrameTouchPart * part = &frame->touch;
    part->m_touchState    = 0;
    part->m_flags         = 0;
    new (&part->m_dispatchList) TListBase(offsetof(TouchNode, frameLink));
}

void FrameTouchTeardown (Frame * frame) {
    FrameTouchPart * part = &frame->touch;
    ASSERT_TEXT(part->m_dispatchList.Empty(), "m_dispatchList.Empty()");
    ASSERT_TEXT(!part->m_touchState, "!m_touchState");
    part->m_dispatchList.~TListBase();
}

void FrameSetTouchParams (FrameId frameId, u32 set, u32 clear) {
    ASSERT_TEXT(frameId, "frameId");
    Frame * frame        = FrameLookup(frameId);
    frame->touch.m_flags = set | (frame->touch.m_flags & ~clear);
}

static Vec2 RootPoint (float x, float y) {
    float width, height;
    FrameGetRootSize(&width, &height);
    return {x * width, y * height};
}

// The frame under a touch at x, y (0..1 over the window): a frame that takes touches, or with a mouse mask a
// frame that takes that mouse input.
static Frame * FindUnder (float x, float y, u32 mouseMask, u32 * hit) {
    *hit = 0;
    if (!isfinite(x) || !isfinite(y))
        return nullptr;
    return FrameHitTestTouch(FRAME_TOUCH_TAKE, mouseMask, RootPoint(x, y), hit);
}

//============================================================================
// Touch nodes and messages
//============================================================================
static TouchNode * FindNode (u32 index) {
    for (TouchNode * node = s_touchList.Head(); node; node = s_touchList.Next(node)) {
        if (node->index == index)
            return node;
    }
    return nullptr;
}

static void AddNode (u32 index, Frame * frame, float x, float y) {
    TouchNode * node = new (MEM_ALLOC(sizeof(TouchNode))) TouchNode;
    node->index      = index;
    node->frame      = frame;
    node->x          = x;
    node->y          = y;
    s_touchList.LinkTail(node);
    frame->touch.m_dispatchList.LinkTail(node);
    frame->touch.m_touchState |= 1u << index;
}

static void FreeNode (TouchNode * node) {
    Frame * frame = node->frame;
    ASSERT_TEXT(frame->touch.m_touchState & (1u << node->index), "m_touchState & (1 << evt.index)");
    frame->touch.m_touchState &= ~(1u << node->index);
    node->~TouchNode();
    MemFree(node);
}

static FrameTouchMsg MakeMsg (const Frame * frame, u32 index, float x, float y, u32 over) {
    Vec2 p = RootPoint(x, y);
    p.x -= frame->rect.m_client.x0;
    p.y -= frame->rect.m_client.y0;
    if (frame->style & FRAME_STYLE_VIEW_3D) {
        Vec2 normal;
        FrameMapNormalizedPoint(&normal, frame->msg.m_id, p);
        p = normal;
    }
    return {index, 0, p.x, p.y, over, frame->touch.m_touchState};
}

// The node leaves both lists and its frame hears that the touch ended (60) or was released (63).
static void EndNode (TouchNode * node, u32 msgId, float x, float y) {
    Frame * frame = node->frame;
    u32     index = node->index;
    FreeNode(node);
    FrameTouchMsg msg = MakeMsg(frame, index, x, y, 0);
    FrameMsgDispatch(frame, msgId, &msg, nullptr);
}

//============================================================================
// Release of a frame's touches
//============================================================================
void FrameTouchStateChanged (Frame * frame, u32 changed) {
    if (!(changed & frame->state & FRAME_STATE_DESTROYING))
        return;
    FrameId id = frame->msg.m_id;
    while (TouchNode * node = (TouchNode *)frame->touch.m_dispatchList.Head()) {
        EndNode(node, FRAME_MSG_TOUCH_UP, node->x, node->y);
        if (!FrameIsValid(id))
            return;
    }
}

void FrameTouchContactsEnd (Frame * frame) {
    while (TouchNode * node = (TouchNode *)frame->touch.m_dispatchList.Head())
        FreeNode(node);
}

//============================================================================
// Event handlers
//============================================================================
static EventTouchRecord ReadRecord (const EventInfo * info, const void * data) {
    ASSERT_TEXT(info->bytes == sizeof(EventTouchRecord), "hdr.bytes == sizeof(*data)");
    EventTouchRecord record;
    MemCopy(&record, data, sizeof(record));
    // The event engine delivers only the slots it can keep in its own touch mask.
    ASSERT_TEXT(record.slot < TOUCH_INDICES, "index < TOUCH_INDICES");
    return record;
}

static bool IsPrimary (u32 index) {
    return s_primary >= 0 && (u32)s_primary == index;
}

static void OnTouchDown (const EventInfo * info, const void * data) {
    if (!s_running)
        return;
    EventTouchRecord record = ReadRecord(info, data);
    u32              hit    = 0;
    Frame *          frame  = FindUnder(record.x, record.y, s_primary < 0 ? FRAME_MOUSE_LEFT : 0, &hit);
    // A frame that holds a touch takes another only when it asked for several.
    if (frame && frame->touch.m_touchState && !(frame->touch.m_flags & FRAME_TOUCH_MULTIPLE)) {
        frame = nullptr;
        hit   = 0;
    }
    FrameId id = frame ? frame->msg.m_id : 0;
    if (frame && hit) {
        FrameActivate(id);
        frame = FrameTryLookup(id);
    }
    if (frame && FrameIsEffectivelyEnabled(frame)) {
        AddNode(record.slot, frame, record.x, record.y);
        u32           result = 0;
        FrameTouchMsg msg    = MakeMsg(frame, record.slot, record.x, record.y, 1);
        FrameMsgDispatch(frame, FRAME_MSG_TOUCH_DOWN, &msg, &result);
        if (Frame * still = FrameTryLookup(id))
            FrameMsgNotify(still, FRAME_NOTIFY_TOUCH_DOWN, &msg, &result);
        if (result)
            return;
    }
    if (s_primary >= 0)
        return;
    u32  now       = TimeGetMs();
    bool doubleTap = s_prevIndex == (i32)record.slot && now - s_prevMs < DOUBLE_TAP_MS;
    s_prevIndex    = (i32)record.slot;
    s_prevMs       = now;
    s_primary      = (i32)record.slot;
    FrameMouseSetPointerMode(FRAME_POINTER_TOUCH);
    FrameMouseSourceMove(FRAME_POINTER_TOUCH, record.x, record.y);
    FrameMouseSourceDown(FRAME_POINTER_TOUCH, 0, record.x, record.y, doubleTap ? FRAME_MOUSE_DOUBLE_CLICK : 0);
}

static void OnTouchMove (const EventInfo * info, const void * data) {
    if (!s_running)
        return;
    EventTouchRecord record = ReadRecord(info, data);
    if (TouchNode * node = FindNode(record.slot)) {
        node->x         = record.x;
        node->y         = record.y;
        FrameId holder  = node->frame->msg.m_id;
        u32     hit     = 0;
        Frame * under   = FindUnder(record.x, record.y, 0, &hit);
        FrameId underId = under ? under->msg.m_id : 0;
        // The hit-test handlers may have ended the touch with its frame.
        if ((node = FindNode(record.slot)) != nullptr && node->frame->msg.m_id == holder) {
            FrameTouchMsg msg = MakeMsg(node->frame, record.slot, record.x, record.y, underId == holder);
            FrameMsgDispatch(node->frame, FRAME_MSG_TOUCH_MOVE, &msg, nullptr);
        }
    }
    if (IsPrimary(record.slot))
        FrameMouseSourceMove(FRAME_POINTER_TOUCH, record.x, record.y);
}

static void OnTouchUp (const EventInfo * info, const void * data) {
    if (!s_running)
        return;
    EventTouchRecord record = ReadRecord(info, data);
    if (TouchNode * node = FindNode(record.slot))
        EndNode(node, FRAME_MSG_TOUCH_UP, record.x, record.y);
    if (IsPrimary(record.slot)) {
        s_primary = -1;
        FrameMouseSourceUp(FRAME_POINTER_TOUCH, 0, record.x, record.y);
    }
}

// The touch ended without a release: its frame hears so; the emulated mouse keeps its button.
static void OnTouchEnded (const EventInfo * info, const void * data) {
    if (!s_running)
        return;
    EventTouchRecord record = ReadRecord(info, data);
    if (TouchNode * node = FindNode(record.slot))
        EndNode(node, FRAME_MSG_TOUCH_ENDED, record.x, record.y);
}

//============================================================================
// Start and end
//============================================================================
void FrameTouchInitialize () {
    s_primary   = -1;
    s_prevIndex = -1;
    s_prevMs    = 0;
    s_running   = true;
    EventSetHandler(EVENT_TOUCH_ENDED, OnTouchEnded, 0);
    EventSetHandler(EVENT_TOUCH_DOWN, OnTouchDown, 0);
    EventSetHandler(EVENT_TOUCH_MOVE, OnTouchMove, 0);
    EventSetHandler(EVENT_TOUCH_UP, OnTouchUp, 0);
}

void FrameTouchShutdown () {
    ASSERT_TEXT(s_touchList.Empty(), "s_touchList.Empty()");
    s_primary = -1;
    s_running = false;
}
