// Mem: the allocation front end (file and line of every caller), block pools, raw memory work.
#pragma once

#include "Base/Rtl/Types.h"

enum {
    MEM_INPLACE = 1,    // MemRealloc: resize where the block lies or return null
    MEM_ZERO    = 2,    // zero-fill a new block
};

// Largest request + 1; requests must stay below it.
constexpr size_t MEM_MAX_ALLOC = 0x7FFFFFFF;

struct MemStatus {
    u32 totalPhysMb;
    u32 availPhysMb;
    u32 totalPageFileMb;
    u32 availPageFileMb;
    u32 totalVirtualMb;
    u32 availVirtualMb;
    u32 memoryLoad;     // percent
};

void *  MemAlloc (size_t bytes, unsigned flags, const char * file, int line);
void *  MemAllocCopy (const void * source, size_t bytes, unsigned flags, const char * file, int line);
void *  MemRealloc (void * block, size_t bytes, unsigned flags, const char * file, int line);
void    MemFree (void * block);
size_t  MemSize (const void * block);
void *  MemNew (size_t bytes);
void    MemFreeThunk (void * block);
void    MemGetStatus (MemStatus * status);

void    MemCopy (void * dest, const void * source, size_t bytes);
void    MemSet (void * dest, int value, size_t bytes);
void    MemZero (void * dest, size_t bytes);
int     MemCmp (const void * a, const void * b, size_t bytes);
// Zeroes memory even when nothing reads it again: secrets are wiped this way.
void    MemZeroSecure (void * buffer, size_t bytes);

// Entered when the heap has no memory left; writes "MemErr.log" and ends the process.
[[noreturn]] void MemOutOfMemory (const char * file, int line);

// Block reporter of the out-of-memory and leak reports.
struct MemReport {
    void *          file;       // open file, or null before the first block
    bool            showBoxes;
    const wchar_t * fileName;
};
bool MemReportBlock (MemReport * report, const char * file, int line, size_t bytes, const void * address);

// Leak report at exit; crash paths switch it off.
void MemDisableLeakReport ();

// The debug trace hook: notices that only a debug build would show go here and vanish.
void DebugNoop ();
void DebugNoop (const char * file, int line, const char * format, ...);

#define MEM_ALLOC(bytes)                MemAlloc((bytes), 0, __FILE__, __LINE__)
#define MEM_ALLOCZ(bytes)               MemAlloc((bytes), MEM_ZERO, __FILE__, __LINE__)
#define MEM_REALLOC(block, bytes)       MemRealloc((block), (bytes), 0, __FILE__, __LINE__)

//============================================================================
// Block pools of fixed-size items. Every call on one pool passes the same
// item size; blocks are never returned to the heap before PoolFreeAll.
//============================================================================
struct Pool {
    void *   freeList;
    void *   chunkList;
    unsigned itemsPerChunk;
};

void   PoolInit (Pool * pool);
void * PoolAlloc (Pool * pool, unsigned itemBytes, const char * file);
void   PoolFree (Pool * pool, void * block);
void   PoolFreeAll (Pool * pool);
