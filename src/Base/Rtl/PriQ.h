// PriQ: TPriQ, a binary min-heap of intrusive priority records.
#pragma once

#include "Base/Rtl/Array.h"
#include "Base/Rtl/List.h"
#include "Base/Rtl/Types.h"

#include <type_traits>

class TPriQBase;
class CPriority;

// a comes before b when a - b, with wrap-around, is negative: millisecond
// times order correctly across the wrap of the 32-bit clock while they lie
// within about 24 days of each other.
inline bool PriQBefore (i32 a, i32 b) {
    return (i32)((u32)a - (u32)b) < 0;
}

//============================================================================
// CPriority: the record embedded in each queued element. Destroying a queued
// record takes it out of its queue.
//============================================================================
class CPriority {
public:
    CPriority () : m_queue(nullptr), m_index(0), m_priority(0) {}
    explicit CPriority (i32 priority) : m_queue(nullptr), m_index(0), m_priority(priority) {}
    virtual ~CPriority ();
    CPriority (const CPriority &)             = delete;
    CPriority & operator= (const CPriority &) = delete;

    bool        IsLinked () const { return m_queue != nullptr; }
    TPriQBase * GetQueue () const { return m_queue; }
    unsigned    GetIndex () const { return m_index; }
    i32         GetPriority () const { return m_priority; }

    // Stores the value; a queued element moves to its new place.
    void SetPriority (i32 priority);

private:
    friend class TPriQBase;
    TPriQBase * m_queue;        // null when not queued
    unsigned    m_index;        // position in the queue's heap
    i32         m_priority;
};

//============================================================================
// TPriQBase: the untyped queue. Nodes are element addresses; the CPriority
// lies m_linkOffset bytes into each element. Element 0 of the heap has the
// earliest priority.
//============================================================================
class TPriQBase {
public:
    TPriQBase () : m_linkOffset(LINK_OFFSET_UNINIT) {}
    explicit TPriQBase (u32 linkOffset) : m_linkOffset(linkOffset) {}
    ~TPriQBase () { PriQFree(); }
    TPriQBase (const TPriQBase &)             = delete;
    TPriQBase & operator= (const TPriQBase &) = delete;

    void SetLinkOffset (u32 linkOffset);
    u32  LinkOffset () const { return m_linkOffset; }

    unsigned Count () const { return m_heap.Count(); }
    // The earliest element, or null.
    void *   Head () const;
    // The element at a heap position (for walks over the whole queue; not in order).
    void *   At (unsigned index) const;

    void     PriQInsert (void * node);
    void     PriQRemoveAt (unsigned index);
    // Takes a queued node out of this queue.
    void     PriQRemove (void * node);
    // Takes the earliest element out and returns it, or null.
    void *   PriQDequeue ();
    void     PriQSetPriority (void * node, i32 priority);
    // Marks every element unqueued and frees the heap; elements are not freed.
    void     PriQClear ();
    // PriQClear for a queue that is going away; a queue never given an offset has nothing to clear.
    void     PriQFree () {
        if (m_linkOffset != LINK_OFFSET_UNINIT)
            PriQClear();
    }
    // Tells the element now at a heap position where it is.
    void     PriQSetIndex (unsigned index);

    CPriority * PriorityOf (const void * node) const {
        return (CPriority *)((unsigned_ptr)node + m_linkOffset);
    }
    void * NodeOf (const CPriority * priority) const {
        return (void *)((unsigned_ptr)priority - m_linkOffset);
    }

private:
    static void PriQClearIndex (CPriority * priority) {
        priority->m_queue = nullptr;
        priority->m_index = 0;
    }
    i32  PriorityAt (unsigned index) const { return PriorityOf(m_heap[index])->m_priority; }
    void SiftUp (void * node, unsigned index);
    void SiftDown (void * node, unsigned index);
    void Place (void * node, unsigned index);

    u32            m_linkOffset;
    TArray<void *> m_heap;
};

//============================================================================
// Offsets of a priority record inside element types that are not
// standard-layout (the record's virtual destructor makes every element so),
// where offsetof is not portable. Only addresses inside the probe are taken;
// no T is ever constructed there.
//============================================================================
template <class T>
inline unsigned char * PriQProbe () {
    alignas(T) static unsigned char probe[sizeof(T)];
    return probe;
}

// PriQMemberOffset(&CTimer::m_priority)
template <class T>
inline u32 PriQMemberOffset (CPriority T::* member) {
    unsigned char * probe = PriQProbe<T>();
    return (u32)((unsigned char *)&(reinterpret_cast<T *>(probe)->*member) - probe);
}

// For elements that derive from CPriority.
template <class T>
inline u32 PriQBaseOffset () {
    unsigned char * probe = PriQProbe<T>();
    return (u32)((unsigned char *)static_cast<CPriority *>(reinterpret_cast<T *>(probe)) - probe);
}

//============================================================================
// TPriQ<T>: typed queue of T. Elements that derive from CPriority need no
// offset; others give it at construction:
// TPriQ<CTimer> queue(PriQMemberOffset(&CTimer::m_priority)).
// TPriQDecl<T, offset> fixes a constant offset in the type, for members.
//============================================================================
template <class T>
class TPriQ : public TPriQBase {
public:
    TPriQ () {
        if constexpr (std::is_base_of_v<CPriority, T>)
            SetLinkOffset(PriQBaseOffset<T>());
    }
    explicit TPriQ (u32 linkOffset) : TPriQBase(linkOffset) {}

    T *  Head () const { return (T *)TPriQBase::Head(); }
    T *  At (unsigned index) const { return (T *)TPriQBase::At(index); }
    T *  PriQDequeue () { return (T *)TPriQBase::PriQDequeue(); }
    void PriQInsert (T * node) { TPriQBase::PriQInsert(node); }
    void PriQRemove (T * node) { TPriQBase::PriQRemove(node); }
    void PriQSetPriority (T * node, i32 priority) { TPriQBase::PriQSetPriority(node, priority); }
};

template <class T, size_t OFFSET>
class TPriQDecl : public TPriQ<T> {
public:
    TPriQDecl () : TPriQ<T>((u32)OFFSET) {}
};
