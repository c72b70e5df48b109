// FrameIdMgr: the frame-id table, which tells holders of an id whether the frame still lives.
// LEAST STAND-IN: a plain id table; the UI frame system's id manager replaces it.
#include "Engine/Frame/FrameInt.h"

#include "Base/Rtl/Assert.h"

struct IdSlot {
    FrameRecord * frame;    // null: free
    u32           nextFree;
};

// A freed slot waits until this many others are free before it is reused,
// oldest first: code that kept the id of a frame that a handler destroyed
// (and perhaps replaced by a new frame) must still find the id dead, or it
// would go on with a freed record.
#define IDMGR_REUSE_DELAY 256

// Slot 0 is never handed out, so that a zeroed id names nothing.
static TArray<IdSlot> s_slots;
static u32            s_freeHead;
static u32            s_freeTail;
static unsigned       s_freeCount;

u32 IdMgrAdd (FrameRecord * frame) {
    ASSERT(frame);
    if (!s_slots.Count()) {
        IdSlot * none   = s_slots.PushSlot();
        none->frame     = nullptr;
        none->nextFree  = 0;
    }
    u32 id;
    if (s_freeCount > IDMGR_REUSE_DELAY) {
        --s_freeCount;
        id         = s_freeHead;
        s_freeHead = s_slots[id].nextFree;
        if (!s_freeHead)
            s_freeTail = 0;
    }
    else {
        id = s_slots.Count();
        s_slots.PushSlot();
    }
    s_slots[id].frame    = frame;
    s_slots[id].nextFree = 0;
    return id;
}

void IdMgrRemove (u32 id) {
    ASSERT(IdMgrIsValid(id));
    s_slots[id].frame    = nullptr;
    s_slots[id].nextFree = 0;
    if (s_freeTail)
        s_slots[s_freeTail].nextFree = id;
    else
        s_freeHead = id;
    s_freeTail = id;
    ++s_freeCount;
}

u32 IdMgrIsValid (u32 id) {
    if (id >= s_slots.Count())
        return 0;
    const FrameRecord * frame = s_slots[id].frame;
    return frame && frame->id == id ? 1 : 0;
}

FrameRecord * IdMgrGetFrame (u32 id) {
    return IdMgrIsValid(id) ? s_slots[id].frame : nullptr;
}
