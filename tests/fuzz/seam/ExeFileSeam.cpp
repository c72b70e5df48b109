// ExeFileSeam: the content buffers a file's text is read into, and the system's narrow-text conversion, on the fuzz build.
#include "../FuzzUtil.h"

#include "Base/Os/Win32/OsStr.h"
#include "Base/Rtl/Exe/ExeFileInt.h"

#include <new>

// The fuzz build reads on one thread.
void ExeFileLockEnter () {}
void ExeFileLockLeave () {}

ExeFileBuffer * ExeFileBufferCreate (u64 bytes) {
    FUZZ_CHECK(bytes <= EXE_FILE_BUFFER_MAX);
    void * block = malloc(sizeof(ExeFileBuffer) + (size_t)bytes + 2);
    FUZZ_CHECK(block);
    ExeFileBuffer * buffer = new (block) ExeFileBuffer();
    buffer->m_refCount     = 1;
    buffer->m_lockCount    = 0;
    buffer->m_totalBytes   = (u32)bytes;
    u8 * data              = ExeFileBufferData(buffer);
    data[bytes]            = 0;
    data[bytes + 1]        = 0;
    return buffer;
}

void ExeFileBufferAddRef (ExeFileBuffer * buffer) {
    buffer->m_refCount.fetch_add(1);
}

void ExeFileBufferRelease (ExeFileBuffer * buffer) {
    i32 left = buffer->m_refCount.fetch_sub(1) - 1;
    FUZZ_CHECK(left >= 0);
    if (left)
        return;
    FUZZ_CHECK(!buffer->m_lockCount);
    buffer->~ExeFileBuffer();
    free(buffer);
}

const void * ExeFileBufferLock (ExeFileBuffer * buffer) {
    ExeFileBufferAddRef(buffer);
    ++buffer->m_lockCount;
    return ExeFileBufferData(buffer);
}

void ExeFileReadRelease (const void * data) {
    ExeFileBuffer * buffer = (ExeFileBuffer *)data - 1;
    FUZZ_CHECK(buffer->m_lockCount);
    --buffer->m_lockCount;
    ExeFileBufferRelease(buffer);
}

// The code page here is Latin-1: each byte one unit, as the system's
// conversion never makes more units than bytes.
size_t OsStrToWide (wchar_t * dest, const char * source, size_t destChars) {
    FUZZ_CHECK(dest && source && destChars);
    size_t n = 0;
    for (; n + 1 < destChars && source[n]; ++n)
        dest[n] = (wchar_t)(u8)source[n];
    dest[n] = 0;
    return n;
}
