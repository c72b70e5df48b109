// ExeHeap: the heap hooks under the allocation front end, over the process heap.
#include "Base/Os/Win32/Exe/Exe.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"

#include <windows.h>

void * ExeHeapAlloc (size_t bytes, unsigned flags, const char * file, int line) {
    ASSERT_TEXT(bytes < MEM_MAX_ALLOC, "bytes < MAX_ALLOC");
    // A zero-byte block still needs an address of its own.
    void * block = HeapAlloc(GetProcessHeap(), (flags & MEM_ZERO) ? HEAP_ZERO_MEMORY : 0, bytes ? bytes : 1);
    if (!block)
        MemOutOfMemory(file, line);
    return block;
}

void * ExeHeapRealloc (void * block, size_t bytes, unsigned flags, const char * file, int line) {
    if (!block)
        return ExeHeapAlloc(bytes, flags, file, line);
    ASSERT_TEXT(bytes < MEM_MAX_ALLOC, "bytes < MAX_ALLOC");
    if (!bytes)
        bytes = 1;
    if (flags & MEM_INPLACE) {
        void * result = HeapReAlloc(GetProcessHeap(), HEAP_REALLOC_IN_PLACE_ONLY, block, bytes);
        if (!result || HeapSize(GetProcessHeap(), 0, result) < bytes)
            return nullptr;
        return result;
    }
    void * result = HeapReAlloc(GetProcessHeap(), 0, block, bytes);
    if (!result)
        MemOutOfMemory(file, line);
    return result;
}

void ExeHeapFree (void * block) {
    if (block)
        HeapFree(GetProcessHeap(), 0, block);
}

size_t ExeHeapSize (const void * block) {
    return HeapSize(GetProcessHeap(), 0, block);
}

void MemHeapWalk (MemHeapWalkProc, void *) {
    // The process heap keeps no file and line per block: nothing to report.
}
