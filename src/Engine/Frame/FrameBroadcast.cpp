// FrameBroadcast: UI messages that reach every frame that asked for them, whoever sends them.
// LEAST STAND-IN: a flat list of registrations; the UI frame system's message routing replaces it.
#include "Engine/Frame/FrameInt.h"

#include "Base/Rtl/Assert.h"

struct Registration {
    u32 msgId;
    u32 frameId;
};

// Registrations are few and a broadcast is rare: a flat list in
// registration order serves.
static TArray<Registration> s_registrations;

static int Find (u32 frameId, u32 msgId) {
    for (unsigned index = 0; index < s_registrations.Count(); ++index) {
        const Registration & reg = s_registrations[index];
        if (reg.frameId == frameId && reg.msgId == msgId)
            return (int)index;
    }
    return -1;
}

void FrameRegisterBroadcast (FrameRecord * frame, u32 msgId) {
    ASSERT(frame);
    ASSERT(frame->state.Test(FRAME_STATE_CREATED));
    ASSERT(msgId >= FRAME_MSG_UI_FIRST);
    if (Find(frame->id, msgId) >= 0)
        return;
    Registration reg = { msgId, frame->id };
    s_registrations.Add(reg);
}

void FrameUnregisterBroadcast (FrameRecord * frame, u32 msgId) {
    ASSERT(frame);
    int index = Find(frame->id, msgId);
    if (index >= 0)
        s_registrations.DeleteOrdered((unsigned)index);
}

void FrameBroadcastForget (u32 frameId) {
    for (unsigned index = s_registrations.Count(); index--;) {
        if (s_registrations[index].frameId == frameId)
            s_registrations.DeleteOrdered(index);
    }
}

void FrameBroadcast (u32 msgId, const void * record, void * result) {
    ASSERT(msgId >= FRAME_MSG_UI_FIRST);

    // The receivers are fixed before the first delivery: a handler may
    // register, unregister or free frames, and those changes must not make
    // the walk skip or repeat anyone.
    TArray<u32> receivers(8);
    for (const Registration & reg : s_registrations) {
        if (reg.msgId == msgId)
            receivers.Add(reg.frameId);
    }
    for (u32 frameId : receivers) {
        FrameRecord * frame = IdMgrGetFrame(frameId);
        if (!frame || Find(frameId, msgId) < 0)
            continue;
        FrameMsgDispatch(frame, msgId, record, result);
    }
}
