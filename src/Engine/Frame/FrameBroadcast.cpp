// FrameBroadcast: messages that reach every frame registered for their id, whoever sends them.
#include "Engine/Frame/FrameInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"

#include <new>
#include <stddef.h>
#include <string.h>

// Rings of links: a broadcast moves every receiver once, so the moves stay
// here where they inline.
static inline void RingInit (FrameRegLink * ring) {
    ring->prev = ring;
    ring->next = ring;
}
static inline void RingRemove (FrameRegLink * link) {
    link->prev->next = link->next;
    link->next->prev = link->prev;
    RingInit(link);
}
static inline void RingAddTail (FrameRegLink * ring, FrameRegLink * link) {
    link->prev       = ring->prev;
    link->next       = ring;
    ring->prev->next = link;
    ring->prev       = link;
}

struct FrameRegNode {
    FrameRegLink m_idLink;      // in the id's ring, or in a running broadcast's own; first, so the link is the node
    FrameRegLink m_frameLink;   // in the frame's ring
    Frame *      frame;
    u32          msgId;
};

static FrameRegNode * NodeOfFrameLink (FrameRegLink * link) {
    return (FrameRegNode *)((u8 *)link - offsetof(FrameRegNode, m_frameLink));
}

// One per message id, made at its first registration and kept for the life of the process.
struct FrameRegList {
    THashLink    m_link;
    u32          msgId;
    FrameRegLink m_nodes;
};

static THashBase & Lists () {
    static THashBase * s_lists = [] {
        THashBase * lists = new (MEM_ALLOC(sizeof(THashBase))) THashBase(offsetof(FrameRegList, m_link));
        lists->HashSetSlotCount(8);
        return lists;
    }();
    return *s_lists;
}

// Most broadcasts go to ids nobody listens to (the models tell the windows of
// every change), so the answer of the table, found or not, is remembered per
// id here. Lists live as long as the process; a new one clears what was remembered.
struct FrameRecentList {
    u32            msgId;
    u32            generation;     // 0: nothing remembered
    FrameRegList * list;
};
static const unsigned  RECENT_LISTS = 64;
static FrameRecentList s_recentLists[RECENT_LISTS];
static u32             s_listGeneration = 1;

static FrameRegList * FindList (u32 msgId) {
    FrameRecentList & recent = s_recentLists[msgId % RECENT_LISTS];
    if (recent.generation == s_listGeneration && recent.msgId == msgId)
        return recent.list;
    FrameRegList * list = (FrameRegList *)Lists().FindIf(HashDword(msgId), [msgId] (void * node) {
        return ((FrameRegList *)node)->msgId == msgId;
    });
    recent.msgId      = msgId;
    recent.generation = s_listGeneration;
    recent.list       = list;
    return list;
}

static void FreeNode (FrameRegNode * node) {
    RingRemove(&node->m_idLink);
    RingRemove(&node->m_frameLink);
    MemFree(node);
}

void FrameRegister (FrameId frameId, u32 msgId) {
    ASSERT(frameId);
    FrameRegLink * own = &FrameLookup(frameId)->msg.m_regs;
    for (FrameRegLink * link = own->next; link != own; link = link->next) {
        if (NodeOfFrameLink(link)->msgId == msgId)
            return;
    }
    FrameRegList * list = FindList(msgId);
    if (!list) {
        list        = new (MEM_ALLOC(sizeof(FrameRegList))) FrameRegList;
        list->msgId = msgId;
        RingInit(&list->m_nodes);
        Lists().HashAdd(list, HashDword(msgId));
        // A wrapped generation would revive entries of long ago: start again from nothing.
        if (++s_listGeneration == 0) {
            memset(s_recentLists, 0, sizeof(s_recentLists));
            s_listGeneration = 1;
        }
    }
    FrameRegNode * node = (FrameRegNode *)MEM_ALLOC(sizeof(FrameRegNode));
    node->frame         = FrameLookup(frameId);
    node->msgId         = msgId;
    RingAddTail(&list->m_nodes, &node->m_idLink);
    RingAddTail(own, &node->m_frameLink);
}

void FrameUnregister (FrameId frameId, u32 msgId) {
    ASSERT(frameId);
    FrameRegLink * own = &FrameLookup(frameId)->msg.m_regs;
    for (FrameRegLink * link = own->next; link != own; link = link->next) {
        if (NodeOfFrameLink(link)->msgId == msgId) {
            FreeNode(NodeOfFrameLink(link));
            return;
        }
    }
}

void FrameRegsRelease (Frame * frame) {
    FrameRegLink * own = &frame->msg.m_regs;
    while (own->next != own)
        FreeNode(NodeOfFrameLink(own->next));
}

void FrameMsgBroadcast (u32 msgId, void * data, void * result) {
    FrameRegList * list = FindList(msgId);
    if (!list || list->m_nodes.next == &list->m_nodes)
        return;
    // The receivers wait in a ring of this call's own: a node that leaves it
    // (unregistered, or its frame destroyed) is not reached, and a node added
    // meanwhile joins the id's ring behind those served, for the next broadcast.
    FrameRegLink   waiting;
    FrameRegLink * ids = &list->m_nodes;
    waiting.next       = ids->next;
    waiting.prev       = ids->prev;
    waiting.next->prev = &waiting;
    waiting.prev->next = &waiting;
    RingInit(ids);
    while (waiting.next != &waiting) {
        FrameRegNode * node = (FrameRegNode *)waiting.next;
        RingRemove(&node->m_idLink);
        RingAddTail(ids, &node->m_idLink);
        ASSERT_TEXT(node->msgId == msgId, "node->id == GetValue()");
        FrameMsgDispatch(node->frame, msgId, data, result);
    }
}

void FrameBroadcast (u32 msgId, void * data, void * result) {
    ASSERT(msgId >= FRAME_MSG_EX);
    FrameMsgBroadcast(msgId, data, result);
}
