// Exe: the I/O executive's public interface (heap hooks, fatal errors, window helpers).
#pragma once

#include "Base/Rtl/Types.h"

// Heap hooks under the allocation front end (Mem).
void *  ExeHeapAlloc (size_t bytes, unsigned flags, const char * file, int line);
void *  ExeHeapRealloc (void * block, size_t bytes, unsigned flags, const char * file, int line);
void    ExeHeapFree (void * block);
size_t  ExeHeapSize (const void * block);

// Walks the heap's live blocks; this heap keeps no per-block records, so it walks nothing.
typedef bool (*MemHeapWalkProc)(void * param, const char * file, int line, size_t bytes, const void * address);
void    MemHeapWalk (MemHeapWalkProc proc, void * param);

// A fatal error of a system call the executive cannot do without.
[[noreturn]] void ExeFatal (const char * format, ...);

// Hides a full-screen topmost window so that a following message box can be seen.
void    ExeDropTopmost ();

// Writes "MemErr.log" from the heap walk; the first step of the out-of-memory end.
void    MemReportOutOfMemory ();

//============================================================================
// Millisecond clocks
//============================================================================
// The system's millisecond clock. It starts within 65,536 ms below a wrap
// (2^31 or 2^32), so two readings are compared only by their signed difference.
u32     ExeTimeGetMs ();
// The current system time in 100-ns units since 1601-01-01 UTC.
u64     ExeTimeGetFileTime ();

// A finer clock for one worker: the millisecond clock interpolated with the
// performance counter. The state lives on the worker's stack.
struct ExeTimePrecise {
    u64 frequency;      // counts per second
    u64 baseCounter;
    u32 baseTime;       // ms clock at baseCounter
    u32 last;           // last time returned
};
void    ExeTimeInitPrecise (ExeTimePrecise * state);
u32     ExeTimeGetPreciseMs (ExeTimePrecise * state);

// TEST SEAM ONLY -- never called by the product. Replaces the clock offset
// (kept odd, so that it still counts as chosen; 0 makes the next reading
// choose afresh) and returns the one replaced.
u32     ExeTimeSetOffsetForTest (u32 offset);
// TEST SEAM ONLY. Moves the clock so that it reads `now` (or now + 1, the
// offset being odd) at the call; returns the offset replaced, for
// ExeTimeSetOffsetForTest to restore.
u32     ExeTimeSetNowForTest (u32 now);

//============================================================================
// Waiting rule and I/O performance counters
//============================================================================
// Fatal "AssertCanWait" on a thread that must not block (a worker completing I/O).
void    ExeAssertCanWait ();
// Marks the calling thread as one that must not block (workers), or clears the mark.
void    ExeSetFailWaitCall (bool failWait);
bool    ExeGetFailWaitCall ();

enum {
    IOPERF_NONE                 = 0,
    IOPERF_THREADS_RUNNING      = 1,
    IOPERF_THREADS_STARTED      = 2,
    IOPERF_CONNECTS_PENDING     = 3,
    IOPERF_CONNECTS_STARTED     = 4,
    IOPERF_ACCEPTED             = 5,
    IOPERF_DROPPED_BACKLOG      = 6,
    IOPERF_DROPPED_SILENT       = 7,
    IOPERF_SOCK_BYTES_WRITING   = 8,
    IOPERF_SOCK_BYTES_QUEUED    = 9,
    IOPERF_SOCKETS              = 10,
    IOPERF_FILE_BYTES_READING   = 11,
    IOPERF_FILE_BYTES_WRITING   = 12,
    IOPERF_FILES                = 13,
    IOPERF_LOOKUPS_PENDING      = 14,
    IOPERF_LOOKUPS_STARTED      = 15,
    IOPERF_UNKNOWN_CONN_TYPE    = 16,
    NUM_IOPERF_COUNTERS
};
// Fatal "id < NUM_IOPERF_COUNTERS" for an unknown id.
int     ExeGetIoPerfCounter (unsigned id);
// Interlocked change of a counter; returns the new value.
int     ExeIoPerfAdd (unsigned id, int delta);
