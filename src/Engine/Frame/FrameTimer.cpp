// FrameTimer: frames' one-shot timers, advanced by the raw frame time once per render pass.
#include "Engine/Frame/FrameInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"

#include <math.h>
#include <new>
#include <stddef.h>

// Frames that have at least one timer, FrameTimerPart by m_link.
static TListBase s_timerParts(offsetof(FrameTimerPart, m_link));
static Pool      s_nodePool;
static bool      s_poolReady;

static bool IsMarker (const FrameTimerNode * node) {
    return isinf(node->m_interval);
}

static void InitPart (FrameTimerPart * part, Frame * frame) {
    new (part) FrameTimerPart;
    part->m_timers.SetLinkOffset(offsetof(FrameTimerNode, m_link));
    part->m_frame = frame;
}

static void InitMarkerNode (FrameTimerNode * marker) {
    marker->m_code     = 0;
    marker->m_interval = INFINITY;
    marker->m_elapsed  = 0;
}

// A real node goes back to the pool, a marker is only unlinked; a frame whose
// last timer went leaves the list of frames with timers.
static void RemoveNode (FrameTimerPart * part, FrameTimerNode * node) {
    part->m_timers.Unlink(node);
    if (IsMarker(node))
        InitMarkerNode(node);
    else {
        node->~FrameTimerNode();
        PoolFree(&s_nodePool, node);
    }
    if (part->m_timers.Empty())
        part->m_link.Unlink();
}

//============================================================================
// Record hooks
//============================================================================
void FrameTimerBuild (Frame * frame) {
    InitPart(&frame->timer, frame);
}

void FrameTimerTeardown (Frame * frame) {
    FrameTimerPart * part = &frame->timer;
    // A walk over this frame's timers sees its marker unlinked and ends.
    while (FrameTimerNode * node = (FrameTimerNode *)part->m_timers.Head())
        RemoveNode(part, node);
    part->m_link.Unlink();
    part->~FrameTimerPart();
}

void FrameTimerShutdown () {
    if (s_poolReady && s_timerParts.Empty()) {
        PoolFreeAll(&s_nodePool);
        s_poolReady = false;
    }
}

//============================================================================
// Interface
//============================================================================
void FrameSetTimer (FrameId frameId, i32 code, float seconds) {
    ASSERT(frameId);
    ASSERT_TEXT(seconds >= 0, "seconds >= 0");
    ASSERT_TEXT(seconds < INFINITY, "seconds < (float)((double)((float)(1e+300 * 1e+300)))");
    Frame * frame = FrameLookup(frameId);
    if (!s_poolReady) {
        PoolInit(&s_nodePool);
        s_poolReady = true;
    }
    FrameTimerNode * node = new (PoolAlloc(&s_nodePool, sizeof(FrameTimerNode), __FILE__)) FrameTimerNode;
    node->m_code          = code;
    node->m_interval      = seconds;
    node->m_elapsed       = 0;
    FrameTimerPart * part = &frame->timer;
    part->m_timers.LinkTail(node);
    if (!part->m_link.IsLinked())
        s_timerParts.LinkTail(part);
}

void FrameKillTimer (FrameId frameId, i32 code) {
    ASSERT(frameId);
    FrameTimerPart * part = &FrameLookup(frameId)->timer;
    FrameTimerNode * node = (FrameTimerNode *)part->m_timers.Head();
    while (node) {
        FrameTimerNode * next = (FrameTimerNode *)part->m_timers.Next(node);
        if (!IsMarker(node) && node->m_code == code)
            RemoveNode(part, node);
        node = next;
    }
}

//============================================================================
// The tick
//============================================================================
// Handlers of message 59 may set and kill timers and destroy frames: the
// marker keeps the walk's place, and a frame's death unlinks it. A timer set
// by a handler lies behind the end marker: it counts this pass's time but
// fires no earlier than the next pass, so that a handler re-arming its timer
// for less than the pass's time cannot keep the walk going for ever.
static void TickFrame (FrameTimerPart * part, float elapsed) {
    FrameTimerNode marker, end;
    InitMarkerNode(&marker);
    InitMarkerNode(&end);
    part->m_timers.LinkHead(&marker);
    part->m_timers.LinkTail(&end);
    bool setInPass = false;
    while (FrameTimerNode * node = (FrameTimerNode *)part->m_timers.Next(&marker)) {
        part->m_timers.Link(&marker, LIST_LINK_AFTER, node);
        if (node == &end)
            setInPass = true;
        if (IsMarker(node))
            continue;
        node->m_elapsed += elapsed;
        if (node->m_interval > node->m_elapsed || setInPass)
            continue;
        FrameMsgTimer msg = {node->m_code, node->m_elapsed};
        Frame *       frame = part->m_frame;
        RemoveNode(part, node);
        FrameMsgDispatch(frame, FRAME_MSG_TIMER, &msg, nullptr);
        if (!marker.m_link.IsLinked())
            return;
    }
    RemoveNode(part, &marker);
    RemoveNode(part, &end);
}

void FrameUpdateTimers (float elapsed) {
    FrameTimerPart marker;
    InitPart(&marker, nullptr);
    s_timerParts.LinkHead(&marker);
    while (FrameTimerPart * part = (FrameTimerPart *)s_timerParts.Next(&marker)) {
        s_timerParts.Link(&marker, LIST_LINK_AFTER, part);
        if (part->m_frame)
            TickFrame(part, elapsed);
    }
    marker.m_link.Unlink();
}
