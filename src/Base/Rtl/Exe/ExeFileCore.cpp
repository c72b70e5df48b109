// ExeFileCore: the core of the cached file layer.
// The file lock, content buffers, the registry of open disk files, requests and their completions, the throttle.
#include "Base/Rtl/Exe/ExeFileInt.h"

#include "Base/Os/Win32/OsLock.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Crc.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"
#include "Base/Rtl/Exe/RtlExeForTest.h"

#include <atomic>
#include <new>
#include <stdlib.h>

namespace {

struct FileState {
    OsCritSect                        lock;
    HASH_DECL(ExeFileObj, m_hashLink) registry;
    u64                               bytesInFlight = 0;
    u64                               throttle      = 0;
    ExeFileTraceProc                  trace         = nullptr;
    u64                               expansionLimit = 0;
    std::atomic<unsigned>             writeFailure{ FILE_SUCCESS };

    FileState () {
        OsCritSectInit(&lock);
        registry.HashSetSlotCount(8);
    }
};

} // namespace

// Built on first use and never destroyed: completions may arrive on workers
// while the process is ending.
static FileState * State () {
    alignas(FileState) static u8 s_storage[sizeof(FileState)];
    static FileState *           s_state = new (s_storage) FileState;
    return s_state;
}

// How often the calling thread holds the lock: a wait that leaves it must
// leave it wholly, or the completion it waits for could never take it.
static thread_local unsigned s_lockDepth;

void ExeFileLockEnter () {
    OsCritSectEnter(&State()->lock);
    ++s_lockDepth;
}

void ExeFileLockLeave () {
    --s_lockDepth;
    OsCritSectLeave(&State()->lock);
}

unsigned ExeFileLockDepth () {
    return s_lockDepth;
}

//============================================================================
// Buffers
//============================================================================
// Buffers come from the C heap, like the archive engine's blocks sized from
// the file, so that one of them can fail softly.
static ExeFileBuffer * BufferAlloc (u64 bytes) {
    ASSERT(bytes <= EXE_FILE_BUFFER_MAX);
    void * block = malloc(sizeof(ExeFileBuffer) + (size_t)bytes + 2);
    if (!block)
        return nullptr;
    ExeFileBuffer * buffer = new (block) ExeFileBuffer();
    buffer->m_refCount   = 1;
    buffer->m_lockCount  = 0;
    buffer->m_totalBytes = (u32)bytes;
    buffer->m_crc        = 0;
    buffer->extraBytes   = 0;
    buffer->m_op         = OP_READY;
    buffer->m_corrupt    = false;
    buffer->m_intact     = false;
    buffer->m_ioId       = 0;
    buffer->m_ioBytes    = 0;
    buffer->m_ioOffset   = 0;
    buffer->m_conn       = nullptr;
    buffer->m_issuer     = nullptr;
    u8 * data            = ExeFileBufferData(buffer);
    data[bytes]          = 0;
    data[bytes + 1]      = 0;
    return buffer;
}

ExeFileBuffer * ExeFileBufferCreate (u64 bytes) {
    ExeFileBuffer * buffer = BufferAlloc(bytes);
    if (!buffer)
        MemOutOfMemory(__FILE__, __LINE__);
    return buffer;
}

ExeFileBuffer * ExeFileBufferTryCreate (u64 bytes) {
    u64 limit = State()->expansionLimit;
    if (limit && bytes > limit)
        return nullptr;
    return BufferAlloc(bytes);
}

void ExeFileBufferAddRef (ExeFileBuffer * buffer) {
    buffer->m_refCount.fetch_add(1);
}

void ExeFileBufferRelease (ExeFileBuffer * buffer) {
    if (!buffer)
        return;
    i32 left = buffer->m_refCount.fetch_sub(1) - 1;
    ASSERT(left >= 0);
    if (left)
        return;
    ASSERT(!buffer->m_lockCount);
    ASSERT(!buffer->m_writingLink.IsLinked());
    buffer->~ExeFileBuffer();
    free(buffer);
}

const void * ExeFileBufferLock (ExeFileBuffer * buffer) {
    ExeFileBufferAddRef(buffer);
    ++buffer->m_lockCount;
    return ExeFileBufferData(buffer);
}

void ExeFileReadRelease (const void * data) {
    ASSERT(data);
    CExeFileLock    lock;
    ExeFileBuffer * buffer = (ExeFileBuffer *)data - 1;
    ASSERT(buffer->m_lockCount);
    --buffer->m_lockCount;
    ExeFileBufferRelease(buffer);
}

//============================================================================
// Objects and the registry
//============================================================================
ExeFileObj::ExeFileObj (unsigned kind)
    : m_kind(kind), m_path(nullptr), m_conn(nullptr), m_openLength(0), m_writeTime(0), m_diskLength(0),
      m_fallbackError(0), m_writeError(0), m_refCount(1), m_requests(0), m_lastIoId(0) {}

ExeFileObj::~ExeFileObj () {
    if (m_path)
        MemFree(m_path);
}

ExeFileArchive::ExeFileArchive () : ExeFileObj(EXE_FILE_ARCHIVE) {
    m_hashTable.HashSetSlotCount(8);
}

ExeFileObj * ExeFileRegistryFind (const wchar_t * fullPath) {
    return State()->registry.HashFindStrI(fullPath);
}

bool ExeFileIsOpen (const wchar_t * fullPath) {
    ASSERT(fullPath);
    CExeFileLock lock;
    return ExeFileRegistryFind(fullPath) != nullptr;
}

static void Notify (NtFile * file, unsigned code, void * record, void ** ownerValue);

bool ExeFileObjOpen (ExeFileObj * obj, const wchar_t * fullPath, unsigned flags, unsigned * error) {
    unsigned ioFlags = 0;
    if (flags & FILE_OPEN_WRITE)
        ioFlags = IO_FILE_OPEN_WRITE;
    else if (flags & FILE_OPEN_SHARE_READ)
        ioFlags = IO_FILE_OPEN_READONLY;

    unsigned ioError = EXE_IO_SUCCESS;
    u64      length  = 0;
    u64      time    = 0;
    NtFile * conn    = ExeIoFileOpen(fullPath, Notify, &ioError, ioFlags, obj, &length, &time);
    if (!conn) {
        // The executive's codes are the layer's but for this one.
        *error = ioError == EXE_IO_DISK_FULL ? (unsigned)FILE_ERROR_DISK_FULL : ioError;
        return false;
    }
    obj->m_conn          = conn;
    obj->m_openLength    = length;
    obj->m_diskLength    = length;
    obj->m_writeTime     = time;
    obj->m_fallbackError = ioError;
    obj->m_path          = StrDup(fullPath);
    State()->registry.HashAdd(obj, StrHashI(obj->m_path));
    *error = FILE_SUCCESS;
    return true;
}

void ExeFileObjAddRef (ExeFileObj * obj) {
    obj->m_refCount.fetch_add(1);
}

void ExeFileObjRelease (ExeFileObj * obj) {
    i32 left = obj->m_refCount.fetch_sub(1) - 1;
    ASSERT(left >= 0);
    if (left)
        return;
    ASSERT(!obj->m_requests);
    // A file that is going is no longer there to be shared.
    State()->registry.HashRemove(obj);
    if (obj->m_kind == EXE_FILE_PLAIN)
        ExeFileDiskClose((ExeFileDisk *)obj);
    else
        ExeFileArchiveClose((ExeFileArchive *)obj);
}

void ExeFileObjReleaseOpener (ExeFileObj * obj) {
    // The last opener: once this returns, the file is closed on disk, so
    // another program (or a second open here) finds it as written. A worker
    // must not wait; the file then closes with its last request.
    if (!ExeGetFailWaitCall() && ExeFileLockDepth() == 1) {
        while (obj->m_requests && obj->m_refCount.load() - (i32)obj->m_requests == 1) {
            u32      ioId = obj->m_lastIoId;
            NtFile * conn = obj->m_conn;
            ExeFileLockLeave();
            ExeIoFileWait(conn, ioId, 0xFFFFFFFF);
            ExeFileLockEnter();
        }
    }
    ExeFileObjRelease(obj);
}

//============================================================================
// Requests
//============================================================================
// Flushes and markers carry what they are in their owner value.
static void * const TAG_FLUSH      = (void *)(unsigned_ptr)EXE_FILE_TRACE_FLUSH;
static void * const TAG_SET_LENGTH = (void *)(unsigned_ptr)EXE_FILE_TRACE_SET_LENGTH;

static void BeginRequest (ExeFileObj * obj, u32 ioId) {
    ASSERT(ioId);
    obj->m_lastIoId = ioId;
}

static void PrepareTransfer (ExeFileObj * obj, ExeFileBuffer * buffer, unsigned op, u64 offset, u32 bytes) {
    ASSERT(buffer->m_op == OP_READY);
    ASSERT(bytes);
    ExeFileBufferAddRef(buffer);
    ExeFileObjAddRef(obj);
    ++obj->m_requests;
    buffer->m_op       = (u8)op;
    buffer->m_ioBytes  = bytes;
    buffer->m_ioOffset = offset;
    buffer->m_conn     = obj->m_conn;
    buffer->m_issuer   = obj;
    State()->bytesInFlight += bytes;
}

void ExeFileIssueRead (ExeFileObj * obj, ExeFileBuffer * buffer, u64 offset, u32 bytes) {
    // Reads never pass the end that the disk holds: a short transfer of a
    // buffered file is the executive's fatal error.
    ASSERT(offset <= obj->m_diskLength && bytes <= obj->m_diskLength - offset);
    ASSERT(bytes <= buffer->m_totalBytes);
    PrepareTransfer(obj, buffer, OP_READING, offset, bytes);
    ExeFileTrace(EXE_FILE_TRACE_READ, false, offset, bytes, obj);
    buffer->m_ioId = ExeIoFileRead(obj->m_conn, offset, ExeFileBufferData(buffer), bytes, IO_FILE_RW_NOTIFY, buffer);
    BeginRequest(obj, buffer->m_ioId);
}

void ExeFileIssueWrite (ExeFileObj * obj, ExeFileBuffer * buffer, u32 from, u64 offset, u32 bytes) {
    ASSERT(from <= buffer->m_totalBytes && bytes <= buffer->m_totalBytes - from);
    // The disk holds the bytes once the write has completed without error
    // (until then a reader takes them from the buffer): a write that found
    // the disk full leaves the file's end where it was, and nothing reads
    // past it.
    PrepareTransfer(obj, buffer, OP_WRITING, offset, bytes);
    ExeFileTrace(EXE_FILE_TRACE_WRITE, false, offset, bytes, obj);
    buffer->m_ioId = ExeIoFileWrite(obj->m_conn, offset, ExeFileBufferData(buffer) + from, bytes, IO_FILE_RW_NOTIFY,
                                    buffer);
    BeginRequest(obj, buffer->m_ioId);
}

void ExeFileIssueFlush (ExeFileObj * obj, u64 truncateSize) {
    ExeFileObjAddRef(obj);
    ++obj->m_requests;
    bool setLength = truncateSize != IO_FILE_DONT_TRUNCATE;
    if (setLength)
        obj->m_diskLength = truncateSize;
    ExeFileTrace(setLength ? EXE_FILE_TRACE_SET_LENGTH : EXE_FILE_TRACE_FLUSH, false, setLength ? truncateSize : 0, 0,
                 obj);
    BeginRequest(obj, ExeIoFileFlush(obj->m_conn, truncateSize, true, setLength ? TAG_SET_LENGTH : TAG_FLUSH));
}

void ExeFileIssueMarker (ExeFileObj * obj) {
    ExeFileObjAddRef(obj);
    ++obj->m_requests;
    ExeFileTrace(EXE_FILE_TRACE_MARKER, false, 0, 0, obj);
    BeginRequest(obj, ExeIoFileNotify(obj->m_conn, true, nullptr));
}

bool ExeFileWaitRead (ExeFileBuffer * buffer) {
    if (buffer->m_op != OP_READING)
        return false;
    // The buffer and the file stay while their request is in flight, and
    // the executive's file with them.
    ASSERT(ExeFileLockDepth() == 1);
    NtFile * conn = buffer->m_conn;
    u32      ioId = buffer->m_ioId;
    ExeFileBufferAddRef(buffer);
    ExeFileLockLeave();
    // A read of a cached file is usually done within a few turns of the
    // scheduler; blocking costs an event per wait.
    bool done = false;
    for (unsigned spin = 0; spin < 64 && !done; ++spin) {
        done = ExeIoFileWait(conn, ioId, 0);
        if (!done)
            ExeSleep(0);
    }
    if (!done)
        ExeIoFileWait(conn, ioId, 0xFFFFFFFF);
    ExeFileLockEnter();
    ExeFileBufferRelease(buffer);
    return true;
}

//============================================================================
// Completions: on a worker, with no lock held.
//============================================================================
unsigned FileGetWriteFailure () {
    return State()->writeFailure.load();
}

void FileClearWriteFailure () {
    State()->writeFailure.store(FILE_SUCCESS);
}

void ExeFileNoteWriteFailure (ExeFileObj * obj, unsigned error) {
    unsigned failure = error == EXE_IO_DISK_FULL ? FILE_ERROR_DISK_FULL : FILE_ERROR_ACCESS;
    unsigned none    = FILE_SUCCESS;
    State()->writeFailure.compare_exchange_strong(none, failure);
    none = 0;
    obj->m_writeError.compare_exchange_strong(none, error);
    LogPrint(LOG_ERROR, "Write of file %S failed%s", obj->m_path,
             failure == FILE_ERROR_DISK_FULL ? ": the disk is full" : "");
}

static void CompleteTransfer (ExeFileObj * obj, unsigned code, ExeIoFileRwNotify * record) {
    ExeFileBuffer * buffer = (ExeFileBuffer *)record->ownerValue;
    unsigned        error  = code == IO_FILE_NOTIFY_WRITE ? record->error : 0;
    if (error)
        ExeFileNoteWriteFailure(obj, error);

    // The check of a long read runs outside the lock; the buffer is still
    // being read, so no one else looks at its bytes meanwhile.
    ExeFileLockEnter();
    u32 crc = code == IO_FILE_NOTIFY_READ ? buffer->m_crc : 0;
    ExeFileLockLeave();
    bool corrupt = crc && CrcUpdate(0, ExeFileBufferData(buffer), buffer->m_ioBytes) != crc;

    ExeFileLockEnter();
    ASSERT(buffer->m_issuer == obj);
    if (code == IO_FILE_NOTIFY_WRITE && !error && record->offset + record->bytes > obj->m_diskLength)
        obj->m_diskLength = record->offset + record->bytes;
    State()->bytesInFlight -= buffer->m_ioBytes;
    buffer->m_op     = OP_READY;
    buffer->m_crc    = 0;
    buffer->m_issuer = nullptr;
    if (corrupt) {
        // Read as empty: the two zero bytes after the content move to its start.
        buffer->m_corrupt    = true;
        buffer->m_totalBytes = 0;
        buffer->extraBytes   = 0;
        ExeFileBufferData(buffer)[0] = 0;
        ExeFileBufferData(buffer)[1] = 0;
    }
    --obj->m_requests;
    ExeFileTrace(code == IO_FILE_NOTIFY_READ ? EXE_FILE_TRACE_READ : EXE_FILE_TRACE_WRITE, true, record->offset,
                 record->bytes, obj);
    if (obj->m_kind == EXE_FILE_PLAIN)
        ExeFileDiskOnComplete((ExeFileDisk *)obj, code, buffer, error);
    else
        ExeFileArchiveOnComplete((ExeFileArchive *)obj, code, buffer, error);
    ExeFileBufferRelease(buffer);
    ExeFileObjRelease(obj);
    ExeFileLockLeave();
}

static void CompleteOther (ExeFileObj * obj, unsigned code, void * tag, unsigned error) {
    CExeFileLock lock;
    --obj->m_requests;
    unsigned kind = code == IO_FILE_NOTIFY_BARRIER ? (unsigned)EXE_FILE_TRACE_MARKER : (unsigned)(unsigned_ptr)tag;
    ExeFileTrace(kind, true, kind == EXE_FILE_TRACE_SET_LENGTH ? obj->m_diskLength : 0, 0, obj);
    if (error)
        LogPrint(LOG_ERROR, "Flush of file %S failed (%u)", obj->m_path, error);
    if (obj->m_kind == EXE_FILE_PLAIN)
        ExeFileDiskOnComplete((ExeFileDisk *)obj, code, nullptr, error);
    else
        ExeFileArchiveOnComplete((ExeFileArchive *)obj, code, nullptr, error);
    ExeFileObjRelease(obj);
}

static void Notify (NtFile *, unsigned code, void * record, void ** ownerValue) {
    ExeFileObj * obj = (ExeFileObj *)*ownerValue;
    switch (code) {
        case IO_FILE_NOTIFY_READ:
        case IO_FILE_NOTIFY_WRITE:
            CompleteTransfer(obj, code, (ExeIoFileRwNotify *)record);
            break;
        case IO_FILE_NOTIFY_FLUSH: {
            ExeIoFileFlushNotify * flush = (ExeIoFileFlushNotify *)record;
            CompleteOther(obj, code, flush->ownerValue, flush->error);
            break;
        }
        case IO_FILE_NOTIFY_BARRIER:
            CompleteOther(obj, code, nullptr, 0);
            break;
        DEFAULT_FATAL(code);
    }
}

//============================================================================
// Throttle and trace
//============================================================================
void ExeFileThrottleWait () {
    FileState * state = State();
    for (unsigned round = 0; state->throttle && state->bytesInFlight >= state->throttle; ++round) {
        ASSERT(ExeFileLockDepth() == 1);
        ExeFileLockLeave();
        ExeSleep(round ? 1 : 0);
        ExeFileLockEnter();
    }
}

u64 ExeFileGetBytesInFlight () {
    CExeFileLock lock;
    return State()->bytesInFlight;
}

void ExeFileSetThrottle (u64 bytes) {
    CExeFileLock lock;
    State()->throttle = bytes;
}

void ExeFileTrace (unsigned kind, bool done, u64 offset, u32 bytes, const ExeFileObj * obj) {
    if (ExeFileTraceProc trace = State()->trace) {
        ExeFileTraceEvent event = { kind, done, offset, bytes, obj->m_path };
        trace(event);
    }
}

ExeFileTraceProc ExeFileSetTraceForTest (ExeFileTraceProc proc) {
    CExeFileLock     lock;
    ExeFileTraceProc old = State()->trace;
    State()->trace       = proc;
    return old;
}

void ExeFileSetExpansionLimitForTest (u64 bytes) {
    CExeFileLock lock;
    State()->expansionLimit = bytes;
}
