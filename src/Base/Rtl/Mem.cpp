// Mem: the allocation front end over the executive's heap hooks, and raw memory operations.
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Assert.h"
#include "Base/Os/Win32/Exe/Exe.h"

#include <atomic>
#include <new>
#include <string.h>
#include <unistd.h>

void * MemAlloc (size_t bytes, unsigned flags, const char * file, int line) {
    return ExeHeapAlloc(bytes, flags, file, line);
}

void * MemAllocCopy (const void * source, size_t bytes, unsigned flags, const char * file, int line) {
    void * block = ExeHeapAlloc(bytes, flags, file, line);
    memcpy(block, source, bytes);
    return block;
}

void * MemRealloc (void * block, size_t bytes, unsigned flags, const char * file, int line) {
    return ExeHeapRealloc(block, bytes, flags, file, line);
}

void MemFree (void * block) {
    ExeHeapFree(block);
}

size_t MemSize (const void * block) {
    return ExeHeapSize(block);
}

void * MemNew (size_t bytes) {
    return ExeHeapAlloc(bytes, 0, __FILE__, __LINE__);
}

void MemFreeThunk (void * block) {
    ExeHeapFree(block);
}

void MemCopy (void * dest, const void * source, size_t bytes) {
    memmove(dest, source, bytes);
}

void MemSet (void * dest, int value, size_t bytes) {
    memset(dest, value, bytes);
}

void MemZero (void * dest, size_t bytes) {
    memset(dest, 0, bytes);
}

void MemZeroSecure (void * buffer, size_t bytes) {
    // Stores through a volatile pointer are side effects the compiler may not drop.
    volatile u8 * dest = (volatile u8 *)buffer;
    while (bytes--)
        *dest++ = 0;
}

int MemCmp (const void * a, const void * b, size_t bytes) {
    const u8 * pa = (const u8 *)a;
    const u8 * pb = (const u8 *)b;
    // Words first; the differing word is settled byte by byte so that the
    // result depends on the first differing byte, not on the byte order.
    while (bytes >= 4) {
        u32 wa, wb;
        memcpy(&wa, pa, 4);
        memcpy(&wb, pb, 4);
        if (wa != wb)
            break;
        pa += 4;
        pb += 4;
        bytes -= 4;
    }
    for (; bytes; --bytes, ++pa, ++pb) {
        if (*pa != *pb)
            return *pa < *pb ? -1 : 1;
    }
    return 0;
}

void DebugNoop () {
}

void DebugNoop (const char *, int, const char *, ...) {
}

static std::atomic<int> s_outOfMemory;

void MemOutOfMemory (const char * file, int line) {
    // Only the first thread writes the report. Any later arrival, another
    // thread or the reporting thread itself when the report's own work finds
    // the heap empty again, ends the whole process at once: ending just the
    // thread would leave a process whose report never finishes and which
    // never ends.
    if (s_outOfMemory.exchange(1))
        _exit(1);
    MemReportOutOfMemory();
    EdAssertFailed("Out of memory", file, line);
}

//============================================================================
// The system's global allocation operators.
//============================================================================
void * operator new (size_t bytes) {
    return MemNew(bytes);
}

void * operator new[] (size_t bytes) {
    return MemNew(bytes);
}

void * operator new (size_t bytes, const std::nothrow_t &) noexcept {
    return MemNew(bytes);
}

void * operator new[] (size_t bytes, const std::nothrow_t &) noexcept {
    return MemNew(bytes);
}

void operator delete (void * block) noexcept {
    MemFreeThunk(block);
}

void operator delete[] (void * block) noexcept {
    MemFreeThunk(block);
}

void operator delete (void * block, size_t) noexcept {
    MemFreeThunk(block);
}

void operator delete[] (void * block, size_t) noexcept {
    MemFreeThunk(block);
}
