// Fifo: TFifo, a first-in first-out queue in a ring buffer that grows on demand.
#pragma once

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Types.h"

#include <string.h>
#include <type_traits>

// The storage of a queue of elemBytes-sized elements: the element at the
// front sits at slot head, the rest follow it round the ring.
struct FifoStore {
    u8 *     m_data;
    unsigned m_alloc;   // slots
    unsigned m_head;    // slot of the front element
    unsigned m_count;   // elements queued
};

// Grows the ring to hold at least count elements without disturbing their
// order: the queue is unwrapped into the new storage with its front at slot 0.
// Growth at least doubles, so pushing one at a time costs amortised constant
// time. Never shrinks.
void FifoReserve (FifoStore * queue, unsigned count, unsigned elemBytes);

// Frees the storage; the queue is empty afterwards.
void FifoFree (FifoStore * queue);

//============================================================================
// TFifo: elements move as raw bytes.
//============================================================================
template <class T>
class TFifo {
    static_assert(std::is_trivially_copyable_v<T>, "TFifo moves its elements as bytes");

public:
    TFifo () : m_store{ nullptr, 0, 0, 0 } {}
    ~TFifo () { FifoFree(&m_store); }
    TFifo (const TFifo &)             = delete;
    TFifo & operator= (const TFifo &) = delete;

    unsigned Count () const { return m_store.m_count; }
    unsigned Alloc () const { return m_store.m_alloc; }

    void Reserve (unsigned count) { FifoReserve(&m_store, count, sizeof(T)); }

    void Push (const T & value) {
        if (m_store.m_count == m_store.m_alloc)
            Reserve(m_store.m_count + 1);
        unsigned slot = m_store.m_head + m_store.m_count;
        if (slot >= m_store.m_alloc)
            slot -= m_store.m_alloc;
        memcpy(m_store.m_data + (size_t)slot * sizeof(T), &value, sizeof(T));
        ++m_store.m_count;
    }

    T Pop () {
        ASSERT(m_store.m_count);
        T value;
        memcpy(&value, m_store.m_data + (size_t)m_store.m_head * sizeof(T), sizeof(T));
        if (++m_store.m_head == m_store.m_alloc)
            m_store.m_head = 0;
        --m_store.m_count;
        return value;
    }

    // Empties the queue and keeps its storage.
    void Clear () {
        m_store.m_head  = 0;
        m_store.m_count = 0;
    }

private:
    FifoStore m_store;
};
