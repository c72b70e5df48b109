// PosixSeam: the platform below the fuzzed modules on a native POSIX build: heap hooks, locks, fatal ends, logging.
#include "Base/Os/Win32/Exe/Exe.h"
#include "Base/Os/Win32/OsLock.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"

#include <malloc.h>
#include <pthread.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

//============================================================================
// Heap hooks. Each block is its own malloc block, so AddressSanitizer sees
// the exact size every caller asked for and reports a byte read past it.
//============================================================================
void * ExeHeapAlloc (size_t bytes, unsigned flags, const char * file, int line) {
    ASSERT_TEXT(bytes < MEM_MAX_ALLOC, "bytes < MAX_ALLOC");
    void * block = (flags & MEM_ZERO) ? calloc(1, bytes ? bytes : 1) : malloc(bytes ? bytes : 1);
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
    // The C heap cannot promise a block stays where it is: only a shrink does.
    if (flags & MEM_INPLACE)
        return bytes <= malloc_usable_size(block) ? block : nullptr;
    void * result = realloc(block, bytes);
    if (!result)
        MemOutOfMemory(file, line);
    return result;
}

void ExeHeapFree (void * block) {
    free(block);
}

size_t ExeHeapSize (const void * block) {
    return malloc_usable_size((void *)block);
}

void MemHeapWalk (MemHeapWalkProc, void *) {
}

void MemReportOutOfMemory () {
    fprintf(stderr, "MemReportOutOfMemory: the heap is empty\n");
}

//============================================================================
// Locks. A Windows critical section may be entered again by the thread that
// holds it, so the mutex is a recursive one.
//============================================================================
static_assert(sizeof(pthread_mutex_t) <= sizeof(OsCritSect), "a mutex fits in a critical section's storage");
static_assert(alignof(pthread_mutex_t) <= alignof(OsCritSect), "a mutex fits in a critical section's storage");

void OsCritSectInit (OsCritSect * cs) {
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init((pthread_mutex_t *)cs->opaque, &attr);
    pthread_mutexattr_destroy(&attr);
}

void OsCritSectDelete (OsCritSect * cs) {
    pthread_mutex_destroy((pthread_mutex_t *)cs->opaque);
}

void OsCritSectEnter (OsCritSect * cs) {
    pthread_mutex_lock((pthread_mutex_t *)cs->opaque);
}

void OsCritSectLeave (OsCritSect * cs) {
    pthread_mutex_unlock((pthread_mutex_t *)cs->opaque);
}

//============================================================================
// Fatal ends: abort() so that the fuzzer keeps the input and reports it.
//============================================================================
void EdAssertFailed (const char * expression, const char * file, int line) {
    fprintf(stderr, "ASSERTION FAILED: %s (%s:%d)\n", expression, file, line);
    fflush(stderr);
    abort();
}

void ExeFatal (const char * format, ...) {
    va_list args;
    va_start(args, format);
    vfprintf(stderr, format, args);
    va_end(args);
    fputc('\n', stderr);
    abort();
}

//============================================================================
// Narrow formatting. The product's StrPrintf.cpp calls the Windows C
// library's legacy printf; these keep its result: a text that does not fit
// is cut, terminated, and counted as the characters kept.
//============================================================================
int StrPrintfVA (char * buffer, size_t size, const char * format, va_list args) {
    if (!size)
        return 0;
    int result = vsnprintf(buffer, size, format, args);
    if (result < 0 || (size_t)result >= size)
        return (int)(size - 1);
    return result;
}

int StrPrintfA (char * buffer, size_t size, const char * format, ...) {
    va_list args;
    va_start(args, format);
    int result = StrPrintfVA(buffer, size, format, args);
    va_end(args);
    return result;
}

//============================================================================
// Logging. The product's log formats through the Windows C library's wide
// printf, which a POSIX C library with two-byte wchar_t cannot give; the
// fuzzed modules log only narrow lines, so those are formatted here. Lines
// are dropped unless FUZZ_LOG is set: a parser logs every corrupt input,
// and millions of lines would only slow the run.
//============================================================================
static bool LogWanted () {
    static const bool s_wanted = getenv("FUZZ_LOG") != nullptr;
    return s_wanted;
}

void LogPrint (int severity, const char * format, ...) {
    ASSERT(format);
    ASSERT(severity >= 0 && severity < LOG_NUM_LOGTYPES);
    if (!LogWanted())
        return;
    char line[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    fprintf(stderr, "log %d: %s\n", severity, line);
}

// Wide lines are checked but not formatted: the C library's %ls expects four-byte characters.
void LogPrintW (int severity, const wchar_t * format, ...) {
    ASSERT(format);
    ASSERT(severity >= 0 && severity < LOG_NUM_LOGTYPES);
}

void LogPrintV (int severity, const wchar_t * format, va_list * argListPtr) {
    ASSERT(format);
    ASSERT(argListPtr);
    ASSERT(severity >= 0 && severity < LOG_NUM_LOGTYPES);
}
