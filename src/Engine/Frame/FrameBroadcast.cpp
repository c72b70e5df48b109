// FrameBroadcast: messages that reach every frame registered for their id, whoever sends them.
#include "Engine/Frame/FrameInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"

#include <new>
#include <stddef.h>

struct FrameRegNode {
    Frame * frame;
    u32     msgId;
    TLink   m_idLink;       // in the id's list, or in a running broadcast's private list
    TLink   m_frameLink;    // in the frame's own list
};

// One per message id, made at its first registration and kept for the life of the process.
struct FrameRegList {
    THashLink m_link;
    u32       msgId;
    TListBase m_nodes;
};

static THashBase & Lists () {
    static THashBase * s_lists = [] {
        THashBase * lists = new (MEM_ALLOC(sizeof(THashBase))) THashBase(offsetof(FrameRegList, m_link));
        lists->HashSetSlotCount(8);
        return lists;
    }();
    return *s_lists;
}

static FrameRegList * FindList (u32 msgId) {
    return (FrameRegList *)Lists().FindIf(HashDword(msgId), [msgId] (void * node) {
        return ((FrameRegList *)node)->msgId == msgId;
    });
}

static void FreeNode (FrameRegNode * node) {
    node->~FrameRegNode();
    MemFree(node);
}

void FrameRegister (FrameId frameId, u32 msgId) {
    ASSERT(frameId);
    Frame *      frame = FrameLookup(frameId);
    TListBase &  own   = frame->msg.m_regs;
    if (own.LinkOffset() == LINK_OFFSET_UNINIT)
        own.SetLinkOffset(offsetof(FrameRegNode, m_frameLink));
    for (FrameRegNode * node = (FrameRegNode *)own.Head(); node; node = (FrameRegNode *)own.Next(node)) {
        if (node->msgId == msgId)
            return;
    }
    FrameRegList * list = FindList(msgId);
    if (!list) {
        list        = new (MEM_ALLOC(sizeof(FrameRegList))) FrameRegList;
        list->msgId = msgId;
        list->m_nodes.SetLinkOffset(offsetof(FrameRegNode, m_idLink));
        Lists().HashAdd(list, HashDword(msgId));
    }
    FrameRegNode * node = new (MEM_ALLOC(sizeof(FrameRegNode))) FrameRegNode;
    node->frame         = frame;
    node->msgId         = msgId;
    list->m_nodes.LinkTail(node);
    own.LinkTail(node);
}

void FrameUnregister (FrameId frameId, u32 msgId) {
    ASSERT(frameId);
    TListBase & own = FrameLookup(frameId)->msg.m_regs;
    if (own.LinkOffset() == LINK_OFFSET_UNINIT)
        return;
    for (FrameRegNode * node = (FrameRegNode *)own.Head(); node; node = (FrameRegNode *)own.Next(node)) {
        if (node->msgId == msgId) {
            FreeNode(node);
            return;
        }
    }
}

void FrameRegsRelease (Frame * frame) {
    TListBase & own = frame->msg.m_regs;
    if (own.LinkOffset() == LINK_OFFSET_UNINIT)
        return;
    while (FrameRegNode * node = (FrameRegNode *)own.Head())
        FreeNode(node);
}

void FrameMsgBroadcast (u32 msgId, void * data, void * result) {
    FrameRegList * list = FindList(msgId);
    if (!list)
        return;
    // The receivers wait in a list of this call's own: a node that leaves it
    // (unregistered, or its frame destroyed) is not reached, and a node added
    // meanwhile joins the id's list behind them, for the next broadcast.
    TListBase waiting(offsetof(FrameRegNode, m_idLink));
    waiting.Splice(&list->m_nodes, nullptr, nullptr, LIST_LINK_BEFORE, nullptr);
    while (FrameRegNode * node = (FrameRegNode *)waiting.Head()) {
        list->m_nodes.LinkTail(node);
        ASSERT_TEXT(node->msgId == msgId, "node->id == GetValue()");
        FrameMsgDispatch(node->frame, msgId, data, result);
    }
}

void FrameBroadcast (u32 msgId, void * data, void * result) {
    ASSERT(msgId >= FRAME_MSG_EX);
    FrameMsgBroadcast(msgId, data, result);
}
