// PriQ: heap insertion, removal at any position and re-prioritising of intrusive priority records.
#include "Base/Rtl/PriQ.h"

//============================================================================
// CPriority
//============================================================================
CPriority::~CPriority () {
    if (m_queue)
        m_queue->PriQRemoveAt(m_index);
}

void CPriority::SetPriority (i32 priority) {
    if (priority == m_priority)
        return;
    m_priority = priority;
    if (m_queue) {
        TPriQBase * queue = m_queue;
        void *      node  = queue->NodeOf(this);
        queue->PriQRemoveAt(m_index);
        queue->PriQInsert(node);
    }
}

//============================================================================
// TPriQBase
//============================================================================
void TPriQBase::SetLinkOffset (u32 linkOffset) {
    ASSERT(!m_heap.Count());
    m_linkOffset = linkOffset;
}

void * TPriQBase::Head () const {
    ASSERT(m_linkOffset != LINK_OFFSET_UNINIT);
    return m_heap.Count() ? m_heap[0] : nullptr;
}

void * TPriQBase::At (unsigned index) const {
    ASSERT(m_linkOffset != LINK_OFFSET_UNINIT);
    return m_heap[index];
}

void TPriQBase::Place (void * node, unsigned index) {
    m_heap[index] = node;
    CPriority * priority = PriorityOf(node);
    priority->m_queue = this;
    priority->m_index = index;
}

// Moves earlier-due parents down into the hole at index until node fits.
void TPriQBase::SiftUp (void * node, unsigned index) {
    i32 value = PriorityOf(node)->m_priority;
    while (index) {
        unsigned parent = (index - 1) / 2;
        if (!PriQBefore(value, PriorityAt(parent)))
            break;
        Place(m_heap[parent], index);
        index = parent;
    }
    Place(node, index);
}

// Moves earlier-due children up into the hole at index until node fits.
void TPriQBase::SiftDown (void * node, unsigned index) {
    i32 value = PriorityOf(node)->m_priority;
    unsigned count = m_heap.Count();
    for (;;) {
        unsigned child = 2 * index + 1;
        if (child >= count)
            break;
        // Ties keep the left child.
        if (child + 1 < count && PriQBefore(PriorityAt(child + 1), PriorityAt(child)))
            ++child;
        if (PriQBefore(value, PriorityAt(child)))
            break;
        Place(m_heap[child], index);
        index = child;
    }
    Place(node, index);
}

void TPriQBase::PriQInsert (void * node) {
    ASSERT(m_linkOffset != LINK_OFFSET_UNINIT);
    CPriority * priority = PriorityOf(node);
    ASSERT(!priority->IsLinked());
    unsigned index = m_heap.Add(node);
    SiftUp(node, index);
}

void TPriQBase::PriQRemoveAt (unsigned index) {
    ASSERT(m_linkOffset != LINK_OFFSET_UNINIT);
    ASSERT_TEXT(m_heap.Count(), "this->m_count");
    PriQClearIndex(PriorityOf(m_heap[index]));
    void * last = m_heap.Pop();
    // The last position leaves no hole.
    if (index == m_heap.Count())
        return;
    if (index && PriQBefore(PriorityOf(last)->m_priority, PriorityAt((index - 1) / 2)))
        SiftUp(last, index);
    else
        SiftDown(last, index);
}

void TPriQBase::PriQRemove (void * node) {
    ASSERT(m_linkOffset != LINK_OFFSET_UNINIT);
    CPriority * priority = PriorityOf(node);
    ASSERT(priority->m_queue == this);
    PriQRemoveAt(priority->m_index);
}

void * TPriQBase::PriQDequeue () {
    void * node = Head();
    if (node)
        PriQRemoveAt(0);
    return node;
}

void TPriQBase::PriQSetPriority (void * node, i32 value) {
    ASSERT(m_linkOffset != LINK_OFFSET_UNINIT);
    PriorityOf(node)->SetPriority(value);
}

void TPriQBase::PriQClear () {
    ASSERT(m_linkOffset != LINK_OFFSET_UNINIT);
    for (unsigned index = m_heap.Count(); index--; )
        PriQClearIndex(PriorityOf(m_heap[index]));
    m_heap.SetAllocCount(0, 0);
}

void TPriQBase::PriQSetIndex (unsigned index) {
    ASSERT(m_linkOffset != LINK_OFFSET_UNINIT);
    PriorityOf(m_heap[index])->m_index = index;
}
