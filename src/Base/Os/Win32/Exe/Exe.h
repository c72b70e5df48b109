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
