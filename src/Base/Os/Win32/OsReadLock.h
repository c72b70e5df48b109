// OsReadLock: a lock that lets many readers in at once and one writer alone.
#pragma once

#include "Base/Rtl/Types.h"

// Readers that find no writer get in with one compare-and-swap and never touch
// the kernel; that is what makes it cheap enough for a look-up done on every
// socket completion. Writers are rare and may sleep.
//
// Status word:
//   bits  0..9   readers inside
//   bits 10..19  readers waiting on the semaphore
//   bits 20..29  writers inside or waiting
//   bit  31      a writer is inside (also keeps readers out)
class CLock {
public:
    static const u32 READER_ONE    = 1u << 0;
    static const u32 READER_MASK   = 0x3ffu << 0;
    static const u32 WAITING_ONE   = 1u << 10;
    static const u32 WAITING_MASK  = 0x3ffu << 10;
    static const u32 WRITER_ONE    = 1u << 20;
    static const u32 WRITER_MASK   = 0x3ffu << 20;
    static const u32 WRITER_INSIDE = 1u << 31;

    CLock ();
    ~CLock ();
    CLock (const CLock &) = delete;
    CLock & operator= (const CLock &) = delete;

    void EnterRead ();
    void LeaveRead ();
    void EnterWrite ();
    void LeaveWrite ();

    // A snapshot of the status word, for diagnostics.
    u32  Status () const { return (u32)m_status; }

private:
    volatile long m_status;
    void *        m_readers;    // semaphore, count 0..1024
    void *        m_writer;     // auto-reset event
};

// Scoped holds.
class CLockRead {
public:
    explicit CLockRead (CLock * lock) : m_lock(lock) { m_lock->EnterRead(); }
    ~CLockRead () { m_lock->LeaveRead(); }
    CLockRead (const CLockRead &) = delete;
    CLockRead & operator= (const CLockRead &) = delete;
private:
    CLock * m_lock;
};

class CLockWrite {
public:
    explicit CLockWrite (CLock * lock) : m_lock(lock) { m_lock->EnterWrite(); }
    ~CLockWrite () { m_lock->LeaveWrite(); }
    CLockWrite (const CLockWrite &) = delete;
    CLockWrite & operator= (const CLockWrite &) = delete;
private:
    CLock * m_lock;
};

// The platform layer's process-wide instance; it exists before main and must be
// free again when the static destructors run.
extern CLock g_osReadLock;
