// Frame: frame records, their classes, their messages and notifications, and their destruction.
// LEAST STAND-IN: bare records, classes and messages; the UI frame system adds layout, drawing, input
// routing and controls.
#include "Engine/Frame/FrameInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"

#include <new>

//============================================================================
// Life
//============================================================================
FrameRecord * FrameCreate (FrameRecord * parent) {
    if (parent)
        ASSERT(parent->state.Test(FRAME_STATE_CREATED));
    void *        storage = MEM_ALLOCZ(sizeof(FrameRecord));
    FrameRecord * frame   = new (storage) FrameRecord();
    frame->state.bits     = 0;
    frame->parent         = parent;
    frame->children.SetChunk(8);
    frame->classes.SetChunk(4);
    frame->id             = IdMgrAdd(frame);
    frame->state.Set(FRAME_STATE_CREATED);
    if (parent)
        parent->children.Add(frame);
    return frame;
}

unsigned FrameAttachClass (FrameRecord * frame, FrameClassProc proc, void * data, u32 flags) {
    ASSERT(frame);
    FrameClassEntry entry = { proc, data, flags };
    return frame->classes.Add(entry);
}

// A class hears its own end whether it is dispatchable or not, so that it
// can release its data.
static void SendDestroy (FrameRecord * frame) {
    for (unsigned index = frame->classes.Count(); index--;) {
        FrameClassEntry entry = frame->classes[index];
        if (!entry.proc)
            continue;
        FrameMsgHeader header = { frame->id, FRAME_MSG_DESTROY, entry.data, entry.flags, index };
        entry.proc(&header, nullptr, nullptr);
    }
    frame->classes.Free();
}

static void Unlink (FrameRecord * frame) {
    FrameRecord * parent = frame->parent;
    if (!parent)
        return;
    TArray<FrameRecord *> & siblings = parent->children;
    for (unsigned index = siblings.Count(); index--;) {
        if (siblings[index] == frame) {
            siblings.DeleteOrdered(index);
            break;
        }
    }
    frame->parent = nullptr;
}

void FrameFreeRecord (FrameRecord * frame) {
    ASSERT(frame);
    ASSERT(frame->state.Test(FRAME_STATE_CREATED));

    // Every handler below may destroy this frame (or its parent) itself;
    // once the id names nothing the record is gone and must not be touched.
    u32 id = frame->id;
    if (!frame->state.Test(FRAME_STATE_DESTROYING)) {
        frame->state.Set(FRAME_STATE_DESTROYING);
        FrameMsgNotify(frame, FRAME_NOTIFY_DESTROYING, nullptr, nullptr);
        if (!IdMgrIsValid(id))
            return;
    }

    while (frame->children.Count()) {
        FrameFreeRecord(*frame->children.Top());
        if (!IdMgrIsValid(id))
            return;
    }

    // From here on the frame is dead to everyone: a class that tries to free
    // it again while hearing its end fails the created-state assertion
    // instead of freeing it twice.
    IdMgrRemove(id);
    FrameBroadcastForget(id);
    frame->state.Clear(FRAME_STATE_CREATED);
    Unlink(frame);
    SendDestroy(frame);

    frame->~FrameRecord();
    MemFree(frame);
}

//============================================================================
// Messages
//============================================================================
// The topmost class entry that takes messages, or -1.
static int FindDispatchable (const FrameRecord * frame) {
    for (unsigned index = frame->classes.Count(); index--;) {
        const FrameClassEntry & entry = frame->classes[index];
        if (entry.proc && (entry.flags & CLASS_FLAG_DISPATCHABLE))
            return (int)index;
    }
    return -1;
}

void FrameMsgDispatch (FrameRecord * frame, u32 msgId, const void * data, void * result) {
    ASSERT(frame);
    ASSERT(msgId != FRAME_MSG_CREATE);
    ASSERT(msgId != FRAME_MSG_DESTROY);
    int index = FindDispatchable(frame);
    if (index < 0)
        return;
    // A copy: the procedure may attach classes or free the frame.
    FrameClassEntry entry  = frame->classes[(unsigned)index];
    FrameMsgHeader  header = { frame->id, msgId, entry.data, entry.flags, (u32)index };
    entry.proc(&header, data, result);
}

void FrameMsgNotify (FrameRecord * frame, u32 notifyId, const void * data, void * result) {
    ASSERT(frame);
    if (!frame->parent)
        return;
    u32         id      = frame->id;
    FrameNotify notify  = { id, notifyId, data, result };
    u32         handled = 0;
    FrameMsgDispatch(frame, FRAME_MSG_NOTIFY, &notify, &handled);
    if (handled || !IdMgrIsValid(id))
        return;
    // A live frame still has its parent: children die before their parents.
    FrameMsgDispatch(frame->parent, FRAME_MSG_CHILD_NOTIFY, &notify, result);
}

//============================================================================
// Input state
//============================================================================
static u32      s_gamepadActive;
static u32      s_keyMap[FRAME_KEY_MAP_WORDS];
static unsigned s_keyMapCount;

u32 FrameIsGamepadActive () {
    return s_gamepadActive;
}

void FrameSetGamepadActive (bool active) {
    s_gamepadActive = active ? 1 : 0;
}

void FrameSetKeyRemap (unsigned count, const u32 * map) {
    ASSERT(count <= FRAME_KEY_MAP_WORDS);
    ASSERT(map || !count);
    MemCopy(s_keyMap, map, count * sizeof(u32));
    s_keyMapCount = count;
}

const u32 * FrameGetKeyRemap (unsigned * count) {
    ASSERT(count);
    *count = s_keyMapCount;
    return s_keyMap;
}
