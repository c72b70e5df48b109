// Fifo: growth of the ring-buffer queue.
#include "Base/Rtl/Fifo.h"

#include "Base/Rtl/Mem.h"

void FifoReserve (FifoStore * queue, unsigned count, unsigned elemBytes) {
    ASSERT(queue && elemBytes);
    if (count <= queue->m_alloc)
        return;
    unsigned alloc = queue->m_alloc * 2 > count ? queue->m_alloc * 2 : count;
    if (alloc < queue->m_alloc)         // doubling wrapped: take what was asked
        alloc = count;
    ASSERT((u64)alloc * elemBytes <= MEM_MAX_ALLOC);
    u8 * data = (u8 *)MEM_ALLOC((size_t)alloc * elemBytes);
    // The queued elements run from head to the ring's end, then on from slot 0.
    unsigned first = queue->m_alloc - queue->m_head;
    if (first > queue->m_count)
        first = queue->m_count;
    if (queue->m_count) {
        memcpy(data, queue->m_data + (size_t)queue->m_head * elemBytes, (size_t)first * elemBytes);
        memcpy(data + (size_t)first * elemBytes, queue->m_data, (size_t)(queue->m_count - first) * elemBytes);
    }
    MemFree(queue->m_data);
    queue->m_data  = data;
    queue->m_alloc = alloc;
    queue->m_head  = 0;
}

void FifoFree (FifoStore * queue) {
    MemFree(queue->m_data);
    queue->m_data  = nullptr;
    queue->m_alloc = 0;
    queue->m_head  = 0;
    queue->m_count = 0;
}
