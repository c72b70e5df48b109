// ExeFileDisk: plain disk files of the cached layer.
// Shared opens by path, whole-content reads, writes that an interruption leaves usable, deletion.
#include "Base/Rtl/Exe/ExeFileInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"

#include <new>

static void SetError (unsigned * error, unsigned code) {
    if (error)
        *error = code;
}

//============================================================================
// Requests in order
//============================================================================
// Issues what may go now: one request at a time, each after the write or
// flush before it has completed; a request marked flush-before-issue first
// has everything before it flushed.
static void Pump (ExeFileDisk * file) {
    while (!file->m_writeCount && !file->m_flushCount && file->m_queue.Count()) {
        ExeFileRequest & head = file->m_queue[0];
        if (head.flushBefore) {
            head.flushBefore = false;
            ++file->m_flushCount;
            ExeFileIssueFlush(file, IO_FILE_DONT_TRUNCATE);
            return;
        }
        ExeFileRequest request = head;
        file->m_queue.DeleteOrdered(0);
        if (!request.buffer) {
            ++file->m_flushCount;
            file->m_highEnd = request.offset;
            ExeFileIssueFlush(file, request.offset);
            continue;
        }
        ++file->m_writeCount;
        if (request.offset + request.bytes > file->m_highEnd)
            file->m_highEnd = request.offset + request.bytes;
        ExeFileIssueWrite(file, request.buffer, (u32)request.offset, request.offset, request.bytes);
        ExeFileBufferRelease(request.buffer);
    }
}

static void Queue (ExeFileDisk * file, ExeFileBuffer * buffer, u64 offset, u32 bytes, bool flushBefore) {
    ExeFileRequest request;
    request.offset      = offset;
    request.bytes       = bytes;
    request.flushBefore = flushBefore;
    request.buffer      = buffer;
    if (buffer)
        ExeFileBufferAddRef(buffer);
    file->m_queue.Add(request);
}

void ExeFileDiskOnComplete (ExeFileDisk * file, unsigned code, ExeFileBuffer *, unsigned) {
    switch (code) {
        case IO_FILE_NOTIFY_WRITE:
            ASSERT(file->m_writeCount);
            --file->m_writeCount;
            break;
        case IO_FILE_NOTIFY_FLUSH:
            ASSERT(file->m_flushCount);
            --file->m_flushCount;
            break;
        default:
            return;
    }
    Pump(file);
}

//============================================================================
// Opening and closing
//============================================================================
// A buffer of the whole file, filled by one read; false when the file is
// too large to be held whole.
static bool StartRead (ExeFileDisk * file) {
    if (file->m_buffer)
        return true;
    u64 length = file->m_openLength;
    if (length > EXE_FILE_BUFFER_MAX)
        return false;
    file->m_buffer = ExeFileBufferCreate(length);
    if (length)
        ExeFileIssueRead(file, file->m_buffer, 0, (u32)length);
    return true;
}

ExeFileDisk * ExeFileDiskOpen (const wchar_t * fullPath, unsigned flags, unsigned * error) {
    ASSERT(fullPath);
    CExeFileLock lock;
    ExeFileThrottleWait();

    ExeFileDisk * file = nullptr;
    if (ExeFileObj * open = ExeFileRegistryFind(fullPath)) {
        if (open->m_kind != EXE_FILE_PLAIN) {
            SetError(error, FILE_ERROR_SHARING);
            return nullptr;
        }
        if ((flags & FILE_OPEN_WRITE) && open->m_fallbackError) {
            SetError(error, open->m_fallbackError);
            return nullptr;
        }
        file = (ExeFileDisk *)open;
        ExeFileObjAddRef(file);
    }
    else {
        file = new ExeFileDisk;
        unsigned code;
        if (!ExeFileObjOpen(file, fullPath, flags, &code)) {
            delete file;
            SetError(error, code);
            return nullptr;
        }
        file->m_length  = file->m_openLength;
        file->m_highEnd = file->m_openLength;
    }

    if ((flags & FILE_OPEN_READ) && !StartRead(file)) {
        ExeFileObjRelease(file);
        SetError(error, FILE_ERROR_ACCESS);
        return nullptr;
    }
    SetError(error, FILE_SUCCESS);
    return file;
}

void ExeFileDiskClose (ExeFileDisk * file) {
    ASSERT(!file->m_queue.Count());
    ExeFileBufferRelease(file->m_buffer);
    // A shorter content written without the exact-length flag left the old
    // tail on disk until now.
    u64 cut = file->m_highEnd > file->m_length ? file->m_length : IO_FILE_DONT_TRUNCATE;
    ExeIoFileClose(file->m_conn, cut);
    delete file;
}

void ExeFileDiskRelease (ExeFileDisk * file) {
    ASSERT(file);
    CExeFileLock lock;
    ExeFileObjReleaseOpener(file);
}

//============================================================================
// Reading and writing
//============================================================================
bool ExeFileDiskIsReady (ExeFileDisk * file) {
    ASSERT(file);
    CExeFileLock lock;
    return !file->m_buffer || file->m_buffer->m_op != OP_READING;
}

const void * ExeFileDiskRead (ExeFileDisk * file, unsigned * bytes) {
    ASSERT(file);
    ASSERT(bytes);
    CExeFileLock lock;
    for (;;) {
        if (!file->m_buffer && !StartRead(file)) {
            // Opened for writing only, and too large to be read whole.
            *bytes = 0;
            ExeFileBuffer * empty = ExeFileBufferCreate(0);
            const void *    data  = ExeFileBufferLock(empty);
            ExeFileBufferRelease(empty);
            return data;
        }
        // A write may replace the buffer while the read is waited for.
        if (!ExeFileWaitRead(file->m_buffer))
            break;
    }
    *bytes = file->m_buffer->m_totalBytes;
    return ExeFileBufferLock(file->m_buffer);
}

void ExeFileDiskWrite (ExeFileDisk * file, const void * data, unsigned bytes, bool exactLength) {
    ASSERT(file);
    ASSERT(data || !bytes);
    ASSERT(bytes <= EXE_FILE_BUFFER_MAX);
    CExeFileLock lock;
    // Writers never share a file that could be had only for reading.
    ASSERT(!file->m_fallbackError);
    ExeFileThrottleWait();

    ExeFileBuffer * buffer = ExeFileBufferCreate(bytes);
    if (bytes)
        MemCopy(ExeFileBufferData(buffer), data, bytes);
    ExeFileBufferRelease(file->m_buffer);
    file->m_buffer = buffer;

    u64 oldLength = file->m_length;
    if (!exactLength || bytes == oldLength) {
        if (bytes)
            Queue(file, buffer, 0, bytes, false);
    }
    else if (bytes < oldLength) {
        if (bytes)
            Queue(file, buffer, 0, bytes, false);
        Queue(file, nullptr, bytes, 0, false);
    }
    else {
        // The new tail first: until it is on disk, the old content stays whole.
        u32 old = (u32)oldLength;
        Queue(file, buffer, old, bytes - old, false);
        if (old)
            Queue(file, buffer, 0, old, true);
    }
    file->m_length = bytes;
    Pump(file);
}

u64 ExeFileDiskGetWriteTime (ExeFileDisk * file) {
    ASSERT(file);
    return file->m_writeTime;
}

bool ExeFileDiskDelete (const wchar_t * fullPath, unsigned * error) {
    ASSERT(fullPath);
    CExeFileLock lock;
    if (ExeFileRegistryFind(fullPath)) {
        SetError(error, FILE_ERROR_SHARING);
        return false;
    }
    if (!ExeIoFileDelete(fullPath)) {
        SetError(error, FILE_ERROR_ACCESS);
        return false;
    }
    SetError(error, FILE_SUCCESS);
    return true;
}
