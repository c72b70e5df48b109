// OsReadLock: the many-readers lock over one status word, a semaphore and an event.
#include "Base/Os/Win32/OsReadLock.h"

#include "Base/Rtl/Assert.h"

#include <windows.h>

static_assert(sizeof(long) == sizeof(LONG) && sizeof(LONG) == 4, "the status word is one 32-bit interlocked word");

// Enough for every reader the waiting field can count.
static const LONG READERS_WAITING_MAX = 1024;

CLock g_osReadLock;

// Swaps in next when the word still holds expected.
static inline bool StatusSwap (volatile long * status, u32 expected, u32 next) {
    return (u32)InterlockedCompareExchange(status, (LONG)next, (LONG)expected) == expected;
}

CLock::CLock () : m_status(0) {
    m_readers = CreateSemaphoreW(nullptr, 0, READERS_WAITING_MAX, nullptr);
    m_writer  = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    ASSERT(m_readers && m_writer);
}

CLock::~CLock () {
    // Someone still inside or queued would wake up on closed handles.
    ASSERT(!m_status);
    CloseHandle(m_readers);
    CloseHandle(m_writer);
}

void CLock::EnterRead () {
    for (;;) {
        u32 status = (u32)m_status;
        if (status & (WRITER_INSIDE | WRITER_MASK)) {
            // Writers go first, including those still waiting, so that a steady
            // stream of readers cannot starve them.
            if (!StatusSwap(&m_status, status, status + WAITING_ONE))
                continue;
            // The leaving writer has already counted us as inside when it
            // releases the semaphore, so there is nothing left to do on waking.
            DWORD rc = WaitForSingleObject(m_readers, INFINITE);
            ASSERT(!rc);
            return;
        }
        if (StatusSwap(&m_status, status, status + READER_ONE))
            return;
    }
}

void CLock::LeaveRead () {
    for (;;) {
        u32 status = (u32)m_status;
        ASSERT_TEXT(status & READER_MASK, "CLock: reader not owned");
        u32 next = status - READER_ONE;
        if (!StatusSwap(&m_status, status, next))
            continue;
        if (!(next & READER_MASK) && (next & WRITER_MASK)) {
            // The last reader out hands the lock to one waiting writer.
            BOOL rc = SetEvent(m_writer);
            ASSERT(rc);
        }
        return;
    }
}

void CLock::EnterWrite () {
    u32 prev = (u32)InterlockedExchangeAdd(&m_status, (LONG)WRITER_ONE);
    if (prev & (READER_MASK | WRITER_MASK)) {
        // Whoever empties the lock (the last reader, or the writer before us)
        // sets the event for exactly one writer.
        DWORD rc = WaitForSingleObject(m_writer, INFINITE);
        ASSERT(!rc);
    }
    InterlockedOr(&m_status, (LONG)WRITER_INSIDE);
}

void CLock::LeaveWrite () {
    for (;;) {
        u32 status = (u32)m_status;
        ASSERT_TEXT(status & WRITER_INSIDE, "CLock: writer not owned");
        // Every waiting reader is moved inside at once; a writer still queued
        // behind them gets the lock from the last of them.
        u32 waiting = (status & WAITING_MASK) / WAITING_ONE;
        u32 next = status - WRITER_INSIDE - WRITER_ONE - waiting * WAITING_ONE + waiting * READER_ONE;
        if (!StatusSwap(&m_status, status, next))
            continue;
        if (waiting) {
            BOOL rc = ReleaseSemaphore(m_readers, (LONG)waiting, nullptr);
            ASSERT(rc);
        }
        else if (next & WRITER_MASK) {
            BOOL rc = SetEvent(m_writer);
            ASSERT(rc);
        }
        return;
    }
}
