// PosixSeam: the platform below the fuzzed modules on a native POSIX build: heap hooks, locks, fatal ends, logging.
#include "Base/Os/Win32/Exe/Exe.h"
#include "Base/Os/Win32/OsLock.h"
#include "Base/Os/Win32/OsPath.h"
#include "Base/Os/Win32/OsThreadSlot.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"

#include <atomic>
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
    // %S is a wide string here, which the C library would read as four-byte
    // characters: such a line is shown unformatted.
    if (strstr(format, "%S")) {
        fprintf(stderr, "log %d: %s\n", severity, format);
        return;
    }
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

// Once-per-site lines are checked and, like the others, shown only on request (unformatted).
void LogPrintOnce (int severity, const char * file, int line, const char * format, ...) {
    ASSERT(format);
    ASSERT(file);
    ASSERT(severity >= 0 && severity < LOG_NUM_LOGTYPES);
    if (LogWanted())
        fprintf(stderr, "log once %d (%s:%d): %s\n", severity, file, line, format);
}

//============================================================================
// Wide numbers. The product's StrConvert.cpp calls the C library's wide
// conversions, which on Windows read a 32-bit long; these read the text as
// narrow ASCII (anything else stops the number, as it does there) and keep
// the Windows results: a long is clamped to 32 bits, an unsigned long
// saturates at 32 bits and a negative one wraps within them.
//============================================================================
static const wchar_t * NarrowNumber (const wchar_t * text, char (&narrow)[128]) {
    unsigned count = 0;
    for (const wchar_t * ch = text; *ch && count < sizeof(narrow) - 1; ++ch)
        narrow[count++] = (*ch < 0x80) ? (char)*ch : '\x01';
    narrow[count] = 0;
    return text;
}

long StrToLong (const wchar_t * text, wchar_t ** end, int base) {
    char  narrow[128];
    char * stop;
    NarrowNumber(text, narrow);
    long long value = strtoll(narrow, &stop, base);
    if (end)
        *end = (wchar_t *)text + (stop - narrow);
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return (long)value;
}

unsigned long StrToUnsigned (const wchar_t * text, wchar_t ** end, int base) {
    char  narrow[128];
    char * stop;
    NarrowNumber(text, narrow);
    const char * digits = narrow;
    while (*digits == ' ' || (*digits >= '\t' && *digits <= '\r'))
        ++digits;
    bool negative = *digits == '-';
    if (*digits == '-' || *digits == '+')
        ++digits;
    // Only a digit or letter may follow the sign: a second sign or more
    // blanks convert nothing, and the end is the start.
    bool digitNext = (*digits >= '0' && *digits <= '9') || ((*digits | 0x20) >= 'a' && (*digits | 0x20) <= 'z');
    unsigned long long magnitude = digitNext ? strtoull(digits, &stop, base) : 0;
    if (!digitNext || stop == digits)
        stop = narrow;
    if (end)
        *end = (wchar_t *)text + (stop - narrow);
    if (stop == narrow)
        return 0;
    if (magnitude > UINT32_MAX)
        return UINT32_MAX;
    return negative ? (u32)(0u - (u32)magnitude) : (u32)magnitude;
}

float StrToFloat (const wchar_t * text, wchar_t ** end) {
    char  narrow[128];
    char * stop;
    NarrowNumber(text, narrow);
    double value = strtod(narrow, &stop);
    if (end)
        *end = (wchar_t *)text + (stop - narrow);
    return (float)value;
}

// Wide formatting. In a wide format %s is a wide string and %S a narrow
// one, as the Windows C library has it; the C library here would read four-
// byte characters, so each conversion is done on its own: strings are copied,
// anything else goes through the narrow printf one value at a time. The
// result is cut as the product's is: at size - 1 characters, which it counts.
static void AddChar (wchar_t * buffer, size_t size, size_t * count, wchar_t ch) {
    if (*count + 1 < size)
        buffer[*count] = ch;
    ++*count;
}

int StrPrintf (wchar_t * buffer, size_t size, const wchar_t * format, ...) {
    if (!size)
        return 0;
    va_list args;
    va_start(args, format);
    size_t count = 0;
    for (const wchar_t * ch = format; *ch; ++ch) {
        if (*ch != L'%') {
            AddChar(buffer, size, &count, *ch);
            continue;
        }
        // The narrow spelling of the conversion, its length letters counted.
        char     directive[32]  = "%";
        unsigned directiveChars = 1;
        unsigned longs          = 0;
        bool     wide64         = false;
        for (++ch; *ch && StrChr(L"-+ #0123456789.", *ch); ++ch) {
            ASSERT(directiveChars < sizeof(directive) - 8);
            directive[directiveChars++] = (char)*ch;
        }
        for (; *ch == L'l' || *ch == L'h' || *ch == L'z' || *ch == L'I'; ++ch) {
            if (*ch == L'I' && ch[1] == L'6' && ch[2] == L'4') {
                wide64 = true;
                ch += 2;
            }
            else if (*ch == L'z')
                wide64 = true;     // size_t is 64 bits on the Windows build too
            else if (*ch == L'l')
                ++longs;
        }
        wchar_t conversion = *ch;
        ASSERT(conversion);
        if (conversion == L'%') {
            AddChar(buffer, size, &count, L'%');
            continue;
        }
        if (conversion == L's' || conversion == L'S') {
            // %ls is wide too; only %S and %hs are narrow in a wide format.
            if (conversion == L's') {
                const wchar_t * str = va_arg(args, const wchar_t *);
                for (str = str ? str : L"(null)"; *str; ++str)
                    AddChar(buffer, size, &count, *str);
            }
            else {
                const char * str = va_arg(args, const char *);
                for (str = str ? str : "(null)"; *str; ++str)
                    AddChar(buffer, size, &count, (wchar_t)(u8)*str);
            }
            continue;
        }
        if (conversion == L'c') {
            AddChar(buffer, size, &count, (wchar_t)va_arg(args, int));
            continue;
        }
        ASSERT_TEXT(StrChr(L"diuxXofgeEGp", conversion), "a conversion the seam knows");
        char narrow[128];
        if (conversion == L'f' || conversion == L'g' || conversion == L'e' || conversion == L'E' || conversion == L'G') {
            directive[directiveChars++] = (char)conversion;
            directive[directiveChars]   = 0;
            snprintf(narrow, sizeof(narrow), directive, va_arg(args, double));
        }
        else if (conversion == L'p') {
            snprintf(narrow, sizeof(narrow), "%p", va_arg(args, void *));
        }
        else {
            // A Windows long is 32 bits: only %ll, %I64 and %z take 64.
            directive[directiveChars++] = 'l';
            directive[directiveChars++] = 'l';
            directive[directiveChars++] = (char)conversion;
            directive[directiveChars]   = 0;
            bool     is64   = wide64 || longs >= 2;
            bool     signed_ = conversion == L'd' || conversion == L'i';
            long long value;
            if (is64)
                value = va_arg(args, long long);
            else
                value = signed_ ? (long long)va_arg(args, int) : (long long)va_arg(args, unsigned);
            snprintf(narrow, sizeof(narrow), directive, value);
        }
        for (const char * n = narrow; *n; ++n)
            AddChar(buffer, size, &count, (wchar_t)(u8)*n);
    }
    va_end(args);
    if (count >= size) {
        buffer[size - 1] = 0;
        return (int)(size - 1);
    }
    buffer[count] = 0;
    return (int)count;
}

//============================================================================
// The process's command line: the native build has none to give, and
// every caller there passes its own.
//============================================================================
const wchar_t * OsGetCommandLine () {
    return L"";
}

//============================================================================
// Thread slots: native thread-local storage takes no lock here.
//============================================================================
static const unsigned           THREAD_SLOTS = 64;
static thread_local void *      s_threadSlots[THREAD_SLOTS];
static std::atomic<unsigned>    s_threadSlotsTaken;

unsigned OsThreadSlotAlloc () {
    unsigned slot = s_threadSlotsTaken++;
    ASSERT_TEXT(slot < THREAD_SLOTS, "slot < THREAD_SLOTS");
    return slot;
}

void * OsThreadSlotGet (unsigned slot) {
    ASSERT_TEXT(slot < THREAD_SLOTS, "slot < THREAD_SLOTS");
    return s_threadSlots[slot];
}

void OsThreadSlotSet (unsigned slot, void * value) {
    ASSERT_TEXT(slot < THREAD_SLOTS, "slot < THREAD_SLOTS");
    s_threadSlots[slot] = value;
}
