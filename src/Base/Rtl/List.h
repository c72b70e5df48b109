// List: the intrusive doubly linked list TList, whose elements carry a TLink at a fixed offset.
#pragma once

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Types.h"

#include <stddef.h>

typedef uintptr_t unsigned_ptr;

// Link offset of a list whose element type is not known yet.
#define LINK_OFFSET_UNINIT 0xDDDDDDDDu

enum ELinkType {
    LIST_LINK_AFTER  = 1,
    LIST_LINK_BEFORE = 2,
};

// A next pointer with bit 0 set is no element: it marks the end of a list
// (the value minus 1, plus the link offset, is the list's terminator link).
inline bool TermCheck (const void * ptr) {
    return ((unsigned_ptr)ptr & 1) != 0;
}

//============================================================================
// TLink
//
// m_prevLink is the previous link (the terminator for the first element);
// m_nextNode is the next element, tagged when it is the terminator. A link
// finds its own offset inside its element from its neighbour's pointer to
// it, so a link can unlink itself without knowing its list.
//
// An unlinked link points at itself, so unlinking it again changes nothing.
// Destroying a link unlinks it. Links are not copyable: a copy would claim
// neighbours that do not point back at it.
//============================================================================
class TLink {
public:
    TLink () { Init(); }
    ~TLink () { Unlink(); }
    TLink (const TLink &)             = delete;
    TLink & operator= (const TLink &) = delete;

    // Unlinked state; elements must be 4-byte aligned so that bit 0 of an
    // element address is free for the terminator tag.
    void Init () {
        ASSERT(!((unsigned_ptr)this & 3));
        m_prevLink = this;
        m_nextNode = (unsigned_ptr)this + 1;
    }

    bool IsLinked () const { return m_prevLink != this; }

    // Joins the neighbours and leaves this link self-linked.
    void Unlink ();

    // Byte offset of this link inside its element, read from the previous
    // link's next pointer (which names this link's element).
    unsigned_ptr CalcLinkOffset () const {
        return (unsigned_ptr)this - (m_prevLink->m_nextNode & ~(unsigned_ptr)1);
    }

    void AssertOffset (unsigned_ptr linkOffset) const {
        ASSERT(linkOffset == CalcLinkOffset());
    }

    TLink *      m_prevLink;
    unsigned_ptr m_nextNode;   // element address, or (terminator - offset) + 1
};

// Unlinked state for a link in raw memory (pool blocks, MemAlloc records).
void ListInitLink (TLink * link);

//============================================================================
// TListBase: the untyped list. Nodes are element addresses; the link lies
// m_linkOffset bytes into each element. TList<T> below is the typed face.
//
// The terminator's m_nextNode is the head (tagged to the terminator itself
// when empty) and its m_prevLink is the tail's link. The list may not be
// copied or moved: its elements point at its terminator.
//============================================================================
class TListBase {
public:
    TListBase () { InitEmpty(LINK_OFFSET_UNINIT); }
    explicit TListBase (u32 linkOffset) {
        InitEmpty(LINK_OFFSET_UNINIT);
        SetLinkOffset(linkOffset);
    }
    ~TListBase () {
        // A list whose offset was never set cannot hold elements.
        if (m_linkOffset != LINK_OFFSET_UNINIT)
            UnlinkAll();
    }
    TListBase (const TListBase &)             = delete;
    TListBase & operator= (const TListBase &) = delete;

    // For lists whose element type is known only at run time; the list must be empty.
    void SetLinkOffset (u32 linkOffset);
    u32  LinkOffset () const { return m_linkOffset; }

    // The walks are inline: the frame system's routing, layout and tab order
    // step through lists on every message.
    void * Head () const {
        ASSERT(m_linkOffset != LINK_OFFSET_UNINIT);
        unsigned_ptr node = m_terminator.m_nextNode;
        return (node & 1) ? nullptr : (void *)node;
    }
    void * Tail () const {
        ASSERT(m_linkOffset != LINK_OFFSET_UNINIT);
        const TLink * link = m_terminator.m_prevLink;
        return link == &m_terminator ? nullptr : NodeOf(link);
    }
    void * Next (const void * node) const {
        ASSERT(m_linkOffset != LINK_OFFSET_UNINIT);
        unsigned_ptr next = LinkOf(node)->m_nextNode;
        return (next & 1) ? nullptr : (void *)next;
    }
    void * Prev (const void * node) const {
        ASSERT(m_linkOffset != LINK_OFFSET_UNINIT);
        const TLink * link = LinkOf(node)->m_prevLink;
        // The first element's previous link is the terminator; an unlinked
        // element's is its own link.
        if (link == &m_terminator || link == LinkOf(node))
            return nullptr;
        return NodeOf(link);
    }
    bool   Empty () const { return !Head(); }

    // Links node after or before existingNode (null: the terminator, so
    // after is the head and before is the tail). The node is first unlinked
    // from any list it is in.
    void Link (void * node, ELinkType linkType = LIST_LINK_BEFORE, void * existingNode = nullptr);
    void LinkHead (void * node) { Link(node, LIST_LINK_AFTER, nullptr); }
    void LinkTail (void * node) { Link(node, LIST_LINK_BEFORE, nullptr); }

    void Unlink (void * node);

    // Makes every element and the terminator self-linked; frees nothing.
    void UnlinkAll ();

    // Moves the elements strictly between afterNode and beforeNode of `list`
    // (null afterNode: from its head; null beforeNode: to its tail) after or
    // before targetNode of this list (null: the terminator), keeping their
    // order. Constant time.
    void Splice (TListBase * list, void * afterNode, void * beforeNode, ELinkType linkType, void * targetNode);

    TLink * LinkOf (const void * node) const { return (TLink *)((unsigned_ptr)node + m_linkOffset); }
    void *  NodeOf (const TLink * link) const { return (void *)((unsigned_ptr)link - m_linkOffset); }

protected:
    void InitEmpty (u32 linkOffset);

    // The link after `link`, found from its tagged next pointer.
    TLink * NextLink (const TLink * link) const {
        return (TLink *)((link->m_nextNode & ~(unsigned_ptr)1) + m_linkOffset);
    }

    u32   m_linkOffset;
    TLink m_terminator;
};

//============================================================================
// TList<T>: typed list of T whose link sits at a byte offset given at
// construction: TList<CNode> list(offsetof(CNode, m_link)).
// TListDecl<T, offset> fixes the offset in the type, for members.
//============================================================================
template <class T>
class TList : public TListBase {
public:
    TList () {}
    explicit TList (u32 linkOffset) : TListBase(linkOffset) {}

    T * Head () const { return (T *)TListBase::Head(); }
    T * Tail () const { return (T *)TListBase::Tail(); }
    T * Next (const T * node) const { return (T *)TListBase::Next(node); }
    T * Prev (const T * node) const { return (T *)TListBase::Prev(node); }

    void Link (T * node, ELinkType linkType = LIST_LINK_BEFORE, T * existingNode = nullptr) {
        TListBase::Link(node, linkType, existingNode);
    }
    void LinkHead (T * node) { TListBase::Link(node, LIST_LINK_AFTER, nullptr); }
    void LinkTail (T * node) { TListBase::Link(node, LIST_LINK_BEFORE, nullptr); }
    void Unlink (T * node) { TListBase::Unlink(node); }

    void Splice (TList * list, T * afterNode, T * beforeNode, ELinkType linkType, T * targetNode) {
        TListBase::Splice(list, afterNode, beforeNode, linkType, targetNode);
    }
};

template <class T, size_t OFFSET>
class TListDecl : public TList<T> {
public:
    TListDecl () : TList<T>((u32)OFFSET) {}
};

// TListDecl for a link member: LIST_DECL(CNode, m_link) m_nodes;
#define LIST_DECL(type, link) TListDecl<type, offsetof(type, link)>

//============================================================================
// Named operations.
//============================================================================
void ListLink (TListBase * list, void * node, ELinkType linkType, void * existingNode);
// Links node before existingNode (null: at the tail), unlinking it first
// from any list it is in.
void ListInsertBefore (TListBase * list, void * node, void * existingNode);
void ListUnlink (TListBase * list, void * node);
void ListUnlinkAll (TListBase * list);
void ListSplice (TListBase * list, TListBase * source, void * afterNode, void * beforeNode, ELinkType linkType,
                 void * targetNode);

// Construct an empty list, in place, whose elements keep their TLink at byte
// offset 0, 8 or 16. The offsets are bytes, as the names say: they fit
// elements whose link follows nothing, one pointer-sized field or two.
// Elements laid out otherwise use TListBase(offsetof(...)).
void ListConstruct0 (TListBase * list);
void ListConstruct8 (TListBase * list);
void ListConstruct16 (TListBase * list);

// A tree node: a list of its children followed by its own link in its
// parent's list. The 12 in ListConstructTree12 is the link's byte offset where
// pointers take 4 bytes; with 8-byte pointers the link lies at
// offsetof(TListTreeNode, m_link) (24). The name stays because its callers use it.
struct TListTreeNode {
    TListBase m_children;
    TLink     m_link;
};

// Initialises a tree node in raw memory: its link unlinked, its children list
// empty and linked through the children's m_link.
void ListConstructTree12 (TListTreeNode * node);
