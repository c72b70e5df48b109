// List: linking, unlinking and splicing of intrusive lists over tagged terminator pointers.
#include "Base/Rtl/List.h"

#include <new>

static const unsigned_ptr TAG = 1;

//============================================================================
// TLink
//============================================================================
void TLink::Unlink () {
    // Works for any list: the offset comes from the links themselves. A
    // self-linked link rewrites its own pointers with the same values.
    unsigned_ptr offset = CalcLinkOffset();
    TLink *      next   = (TLink *)((m_nextNode & ~TAG) + offset);
    m_prevLink->m_nextNode = m_nextNode;
    next->m_prevLink       = m_prevLink;
    m_prevLink             = this;
    m_nextNode             = (unsigned_ptr)this - offset + TAG;
}

void ListInitLink (TLink * link) {
    // A link in raw memory has no constructor run; the checks are those of
    // a constructed link plus that the address itself is no tagged value.
    const void * ptr = link;
    ASSERT(!TermCheck(ptr));
    link->Init();
}

//============================================================================
// TListBase
//============================================================================
void TListBase::InitEmpty (u32 linkOffset) {
    m_linkOffset             = linkOffset;
    m_terminator.m_prevLink  = &m_terminator;
    m_terminator.m_nextNode  = (unsigned_ptr)&m_terminator - linkOffset + TAG;
}

void TListBase::SetLinkOffset (u32 linkOffset) {
    // Head() would refuse an unset offset, and the odd unset offset leaves
    // the terminator's own next pointer untagged: ask the tail link instead.
    ASSERT_TEXT(m_terminator.m_prevLink == &m_terminator, "!Head()");
    InitEmpty(linkOffset);
}

void TListBase::Link (void * node, ELinkType linkType, void * existingNode) {
    ASSERT(m_linkOffset != LINK_OFFSET_UNINIT);
    ASSERT(node != existingNode);
    {
        const void * ptr = node;
        ASSERT(!TermCheck(ptr));
    }
    TLink * existing = existingNode ? LinkOf(existingNode) : &m_terminator;
    u32 linkOffset = m_linkOffset;
    existing->AssertOffset(linkOffset);

    TLink * link = LinkOf(node);
    link->Unlink();

    if (linkType == LIST_LINK_AFTER) {
        link->m_prevLink                = existing;
        link->m_nextNode                = existing->m_nextNode;
        NextLink(existing)->m_prevLink  = link;
        existing->m_nextNode            = (unsigned_ptr)node;
        return;
    }

    ASSERT((linkType == LIST_LINK_AFTER) || (linkType == LIST_LINK_BEFORE));
    TLink * prev         = existing->m_prevLink;
    link->m_prevLink     = prev;
    link->m_nextNode     = prev->m_nextNode;
    prev->m_nextNode     = (unsigned_ptr)node;
    existing->m_prevLink = link;
}

void TListBase::Unlink (void * node) {
    ASSERT(m_linkOffset != LINK_OFFSET_UNINIT);
    ASSERT(node);
    LinkOf(node)->Unlink();
}

void TListBase::UnlinkAll () {
    ASSERT(m_linkOffset != LINK_OFFSET_UNINIT);
    // Backwards from the terminator, so each step reads only links not yet reset.
    TLink * link = m_terminator.m_prevLink;
    while (link != &m_terminator) {
        TLink * prev     = link->m_prevLink;
        link->m_prevLink = link;
        link->m_nextNode = (unsigned_ptr)NodeOf(link) + TAG;
        link             = prev;
    }
    InitEmpty(m_linkOffset);
}

void TListBase::Splice (TListBase * list, void * afterNode, void * beforeNode, ELinkType linkType,
                        void * targetNode) {
    ASSERT(m_linkOffset != LINK_OFFSET_UNINIT);
    ASSERT(m_linkOffset == list->m_linkOffset);
    TLink * sourceTerminator = &list->m_terminator;
    ASSERT(sourceTerminator != &m_terminator);

    TLink * afterLink  = afterNode ? LinkOf(afterNode) : sourceTerminator;
    TLink * beforeLink = beforeNode ? LinkOf(beforeNode) : sourceTerminator;
    TLink * lastLink   = beforeLink->m_prevLink;
    if (afterLink == lastLink)
        return;
    TLink * firstLink = NextLink(afterLink);
    ASSERT(firstLink != beforeLink);
    void * firstNode = TermCheck((const void *)afterLink->m_nextNode) ? nullptr : (void *)afterLink->m_nextNode;
    ASSERT(firstNode);
    unsigned_ptr lastNextNode = lastLink->m_nextNode;
    ASSERT(lastNextNode);

    TLink * target = targetNode ? LinkOf(targetNode) : &m_terminator;
    TLink * t1;
    TLink * t2;
    switch (linkType) {
        case LIST_LINK_AFTER:
            t1 = target;
            t2 = NextLink(target);
            break;
        case LIST_LINK_BEFORE:
            t1 = target->m_prevLink;
            t2 = target;
            break;
        DEFAULT_FATAL(linkType);
    }

    firstLink->m_prevLink = t1;
    lastLink->m_nextNode  = t1->m_nextNode;
    t2->m_prevLink        = lastLink;
    t1->m_nextNode        = (unsigned_ptr)firstNode;
    afterLink->m_nextNode = lastNextNode;
    beforeLink->m_prevLink = afterLink;
}

//============================================================================
// Named operations
//============================================================================
void ListLink (TListBase * list, void * node, ELinkType linkType, void * existingNode) {
    list->Link(node, linkType, existingNode);
}

void ListInsertBefore (TListBase * list, void * node, void * existingNode) {
    list->Link(node, LIST_LINK_BEFORE, existingNode);
}

void ListUnlink (TListBase * list, void * node) {
    list->Unlink(node);
}

void ListUnlinkAll (TListBase * list) {
    list->UnlinkAll();
}

void ListSplice (TListBase * list, TListBase * source, void * afterNode, void * beforeNode, ELinkType linkType,
                 void * targetNode) {
    list->Splice(source, afterNode, beforeNode, linkType, targetNode);
}

void ListConstruct0 (TListBase * list) {
    new (list) TListBase(0);
}

void ListConstruct8 (TListBase * list) {
    new (list) TListBase(8);
}

void ListConstruct16 (TListBase * list) {
    new (list) TListBase(16);
}

void ListConstructTree12 (TListTreeNode * node) {
    ListInitLink(&node->m_link);
    new (&node->m_children) TListBase(offsetof(TListTreeNode, m_link));
}
