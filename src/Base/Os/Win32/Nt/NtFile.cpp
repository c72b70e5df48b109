// NtFile: overlapped file I/O at 64-bit offsets.
// Flushes and barriers in issue order, unbuffered files, and the split-and-retry path for short system resources.
#include "Base/Os/Win32/Nt/NtFile.h"
#include "Base/Os/Win32/Nt/NtForTest.h"
#include "Base/Os/Win32/Exe/ExeTimer.h"
#include "Base/Os/Win32/OsPath.h"
#include "Base/Rtl/Array.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"

#include <atomic>
#include <new>

// A file object; the connection header comes first, so the worker pool's
// NtConn * and the owner's NtFile * name the same object.
struct NtFile {
    NtFile () : conn(NT_FILE), queueWrites(0), sectorSizeMask(0) { path[0] = 0; }

    NtConn   conn;
    unsigned queueWrites;           // flushes issued and not yet executed; under conn.critsect
    u32      sectorSizeMask;        // sector size - 1 when unbuffered, else 0
    wchar_t  path[MAX_PATH];
    TLink    pendLink;              // in the retry list; under the file-list lock
    TLink    openLink;              // in the open list; under the file-list lock
};

static NtFile * FileOf (NtConn * conn) {
    return reinterpret_cast<NtFile *>(conn);
}

namespace {

// A read or write. The op the caller issued is the whole transfer; when it
// is split, it keeps the first piece itself and the further pieces hang off
// it in offset order through `next`. Chunks are issued strictly in that
// order, so `cursor` (the first chunk not yet issued) is all the queue needs.
struct NtFileRw {
    NtOp               op;
    u64                offset;      // of this chunk
    u32                bytes;       // of this chunk
    NtFileRw *         parent;      // the whole transfer, for a piece; null for the op itself
    NtFileRw *         next;        // the following chunk
    // Synchronous calls only. Set by the worker once it is done with the
    // chunk, not by the system: a short read is zero-filled after the
    // transfer, and the caller must not see the buffer before that.
    HANDLE             syncEvent;
    // Of the whole transfer, under the file's lock:
    NtFileRw *         cursor;
    unsigned           outstanding; // chunks not yet completed
    unsigned           inFlight;    // chunks issued and not yet completed
    bool               write;
    bool               sync;
    bool               split;
    // Of this chunk, under the file's lock: the system error with which it
    // completes without a transfer (refused when issued, or never issued
    // behind a refused one), 0 when the system's status says.
    unsigned           issueError;
    unsigned *         syncError;   // a synchronous caller's, for the write's error
    ExeIoFileRwNotify  record;
};

struct NtFileFlushOp {
    NtOp                 op;
    u64                  truncateSize;
    ExeIoFileFlushNotify record;
};

struct NtFileBarrierOp {
    NtOp                   op;
    ExeIoFileBarrierNotify record;
};

struct FileLayerState {
    // Guards the open and retry lists. A file's lock may be held while this
    // is taken, never the other way round.
    CRITICAL_SECTION              listLock;
    LIST_DECL(NtFile, openLink)   openFiles;
    LIST_DECL(NtFile, pendLink)   retryFiles;
    ExeTimer *                    retryTimer;

    FileLayerState () : retryTimer(nullptr) { InitializeCriticalSection(&listLock); }
};

} // namespace

// Built on first use, before main, and never destroyed: a process that ends
// without the executive's exit routine (a test, a crash) may still have
// workers or the timer thread touching it.
static FileLayerState * State () {
    alignas(FileLayerState) static u8 s_storage[sizeof(FileLayerState)];
    static FileLayerState *           s_state = new (s_storage) FileLayerState;
    return s_state;
}

static volatile long                s_pendingOps;  // flushes and barriers issued and not yet executed
static std::atomic<NtFileIssueHook> s_issueHook;

NtFileIssueHook NtFileSetIssueHookForTest (NtFileIssueHook hook) {
    return s_issueHook.exchange(hook);
}

static const char * RwName (const NtFileRw * op) {
    return op->write ? "write" : "read";
}

static unsigned RwCounter (const NtFileRw * op) {
    return op->write ? IOPERF_FILE_BYTES_WRITING : IOPERF_FILE_BYTES_READING;
}

static bool IsResourceError (unsigned error) {
    return error >= ERROR_NO_SYSTEM_RESOURCES && error <= ERROR_COMMITMENT_LIMIT;
}

static HANDLE CreateManualEvent () {
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!event)
        ExeFatal("CreateEvent %#x", GetLastError());
    return event;
}

// The legacy seek reports a failure it did not have when the low half of the
// new position is all ones; only a system error makes it a real failure.
static bool TruncateHandle (HANDLE handle, u64 size) {
    LONG high = (LONG)(size >> 32);
    SetLastError(NO_ERROR);
    DWORD low = SetFilePointer(handle, (LONG)(DWORD)size, &high, FILE_BEGIN);
    if (low == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR)
        return false;
    return SetEndOfFile(handle) != FALSE;
}

//============================================================================
// The retry list and its timer
//============================================================================
static int RetryTimerProc (void *);

static void EnsureRetryTimer () {
    FileLayerState * state = State();
    EnterCriticalSection(&state->listLock);
    if (!state->retryTimer)
        ExeTimerCreate(&state->retryTimer, RetryTimerProc, EXE_TIMER_STOP, nullptr, nullptr);
    LeaveCriticalSection(&state->listLock);
}

// Under the file's lock, with a queued read or write at the head of its op list.
static void RetryListAdd (NtFile * file) {
    FileLayerState * state = State();
    EnterCriticalSection(&state->listLock);
    ASSERT(!file->pendLink.IsLinked());
    state->retryFiles.LinkTail(file);
    ExeTimer * timer = state->retryTimer;
    LeaveCriticalSection(&state->listLock);
    ExeTimerSet(timer, 0, EXE_TIMER_SET_EARLIER);
}

//============================================================================
// Issuing reads and writes
//============================================================================
// Under the file's lock: a chunk that failed at once, or was never issued,
// is completed through the port all the same. A call that failed at once
// may still have queued its packet: Wine does, leaving the status block
// pending, where Windows queues none. One packet per chunk, or its op would
// complete twice.
static void PostFailed (NtFile * file, NtFileRw * chunk, unsigned error, bool issued) {
    chunk->issueError = error;
    if (issued && chunk->op.overlapped.Internal == STATUS_PENDING)
        return;
    chunk->op.overlapped.Internal = 0;
    NtOpPost(&file->conn, &chunk->op, 0);
}

// Under the file's lock. Returns the system error of the call, 0 when the
// completion will come through the port.
static unsigned IssueChunk (NtFile * file, NtFileRw * op, NtFileRw * chunk) {
    OVERLAPPED * overlapped   = &chunk->op.overlapped;
    overlapped->Internal      = 0;
    overlapped->InternalHigh  = 0;
    overlapped->Offset        = (DWORD)chunk->offset;
    overlapped->OffsetHigh    = (DWORD)(chunk->offset >> 32);
    u8 * buffer               = (u8 *)op->record.buffer + (size_t)(chunk->offset - op->offset);

    if (NtFileIssueHook hook = s_issueHook.load()) {
        if (unsigned error = hook(op->write, chunk->offset, chunk->bytes))
            return error;
    }

    BOOL ok = op->write ? WriteFile(file->conn.fileHandle, buffer, chunk->bytes, nullptr, overlapped)
                        : ReadFile(file->conn.fileHandle, buffer, chunk->bytes, nullptr, overlapped);
    if (ok)
        return 0;
    DWORD error = GetLastError();
    if (error == ERROR_IO_PENDING)
        return 0;
    if (error == ERROR_HANDLE_EOF && !op->write) {
        // A read wholly past the end can fail at once; it completes as a
        // transfer of no bytes.
        PostFailed(file, chunk, error, true);
        return 0;
    }
    return error;
}

// Under the file's lock: a write the system refused (error), or a chunk of
// it behind a refused one, never issued (0). The medium is the outside
// world's (it fills up, it goes away): the owner hears of the failure with
// the transfer's completion rather than the process ending. The chunk
// completes through the port with no bytes.
static void FailWrite (NtFile * file, NtFileRw * op, NtFileRw * chunk, unsigned error) {
    ASSERT(op->write);
    if (!op->record.error) {
        SetLastError(error);
        op->record.error = ExeIoGetLastError();
        if (!op->record.error)
            op->record.error = EXE_IO_BAD_PATH;
        LogPrint(LOG_ERROR, "Disk write of %u bytes at 0x%llx to %S failed (%u)", chunk->bytes,
                 (unsigned long long)chunk->offset, file->path, error);
    }
    PostFailed(file, chunk, error ? error : ERROR_CANCELLED, error != 0);
}

// Under the file's lock: cuts a transfer that is not split yet into pieces,
// keeping the first piece in the op itself.
static void SplitTransfer (NtFileRw * op, TArray<HANDLE> * events) {
    ASSERT(!op->split && op->cursor == op && !op->next);
    op->split        = true;
    u32 total        = op->bytes;
    op->bytes        = NT_FILE_PIECE_BYTES;
    NtFileRw * prev  = op;
    // Counted down rather than up, so that a size near 4 GiB cannot wrap.
    u32 done = NT_FILE_PIECE_BYTES;
    u32 rest = total - NT_FILE_PIECE_BYTES;
    while (rest) {
        NtFileRw * piece = (NtFileRw *)NtOpAlloc(sizeof(NtFileRw), op->write ? OP_FILE_WRITE : OP_FILE_READ);
        piece->parent    = op;
        piece->write     = op->write;
        piece->offset    = op->offset + done;
        piece->bytes     = rest < NT_FILE_PIECE_BYTES ? rest : NT_FILE_PIECE_BYTES;
        if (events) {
            piece->syncEvent = CreateManualEvent();
            events->Add(piece->syncEvent);
        }
        prev->next = piece;
        prev       = piece;
        ++op->outstanding;
        done += piece->bytes;
        rest -= piece->bytes;
    }
}

// Under the file's lock: issues the asynchronous transfer's chunks from the
// cursor on. A chunk that finds the system short of resources, with nothing
// of the transfer in flight, leaves the transfer queued: ordered completion
// hands it over when it reaches the head of the op list, and at the head
// the retry timer issues it. With chunks in flight, the next one to complete
// carries on.
static void IssueAsync (NtFile * file, NtFileRw * op) {
    op->op.opType = op->write ? OP_FILE_WRITE : OP_FILE_READ;
    while (NtFileRw * chunk = op->cursor) {
        unsigned error = op->record.error ? 0 : IssueChunk(file, op, chunk);
        if (op->record.error && !error)
            FailWrite(file, op, chunk, 0);
        if (!error) {
            op->cursor = chunk->next;
            ++op->inFlight;
            continue;
        }
        if (op->write && !IsResourceError(error)) {
            FailWrite(file, op, chunk, error);
            op->cursor = chunk->next;
            ++op->inFlight;
            continue;
        }
        if (!IsResourceError(error))
            ExeFatal("Disk %s failed %u", RwName(op), error);
        if (!op->split && op->bytes > NT_FILE_PIECE_BYTES) {
            SplitTransfer(op, nullptr);
            continue;
        }
        if (op->inFlight)
            return;
        op->op.opType = op->write ? OP_QUEUED_FILE_WRITE : OP_QUEUED_FILE_READ;
        if (file->conn.opList.Head() == &op->op)
            RetryListAdd(file);
        return;
    }
}

// Waits for events[first..count) in batches the system can wait for at once.
static void WaitEvents (const TArray<HANDLE> & events, unsigned first, unsigned count) {
    while (first < count) {
        unsigned batch = count - first < MAXIMUM_WAIT_OBJECTS ? count - first : MAXIMUM_WAIT_OBJECTS;
        WaitForMultipleObjects(batch, &events[first], TRUE, INFINITE);
        first += batch;
    }
}

// Entered under the file's lock, which it leaves. Issues every chunk of a
// synchronous transfer, waiting out shortages of resources, then waits for
// them all. The worker pool completes the chunks as usual and may free the
// op meanwhile, so only the events are touched after issuing.
static void IssueSyncAndWait (NtFile * file, NtFileRw * op) {
    TArray<HANDLE> events;
    events.Add(op->syncEvent);
    unsigned issued = 0;    // chunks issued; events[waited..issued) are in flight
    unsigned waited = 0;
    while (NtFileRw * chunk = op->cursor) {
        unsigned error = op->record.error ? 0 : IssueChunk(file, op, chunk);
        if (op->record.error && !error)
            FailWrite(file, op, chunk, 0);
        if (op->write && error && !IsResourceError(error)) {
            FailWrite(file, op, chunk, error);
            error = 0;
        }
        if (!error) {
            op->cursor = chunk->next;
            ++op->inFlight;
            ++issued;
            continue;
        }
        if (!IsResourceError(error))
            ExeFatal("Disk %s failed %u", RwName(op), error);
        if (!op->split && op->bytes > NT_FILE_PIECE_BYTES) {
            SplitTransfer(op, &events);
            continue;
        }
        // The chunks still in flight give their resources back as they
        // finish; with none, only time helps.
        OsCritSectLeave(&file->conn.critsect);
        if (waited < issued) {
            WaitEvents(events, waited, issued);
            waited = issued;
        }
        else {
            Sleep(10);
        }
        OsCritSectEnter(&file->conn.critsect);
    }
    OsCritSectLeave(&file->conn.critsect);

    WaitEvents(events, waited, events.Count());
    for (unsigned i = 0; i < events.Count(); ++i)
        CloseHandle(events[i]);
}

//============================================================================
// Completion
//============================================================================
static void NotifyOwner (NtFile * file, NtOp * op, unsigned code, void * record) {
    if (!op->notify)
        return;
    // Cleared first: the owner may close the file from its notify procedure.
    op->notify = 0;
    file->conn.fileNotify(file, code, record, &file->conn.ownerValue);
}

static void FinishTransfer (NtFile * file, NtFileRw * op) {
    NotifyOwner(file, &op->op, op->write ? IO_FILE_NOTIFY_WRITE : IO_FILE_NOTIFY_READ, &op->record);
    ExeIoPerfAdd(RwCounter(op), -(int)op->record.bytes);
}

// A chunk's transfer is done. True when the op the port handed in is
// finished and goes on to ordered completion.
static bool CompleteTransfer (NtFile * file, NtFileRw * chunk, u32 bytes) {
    NtFileRw * op = chunk->parent ? chunk->parent : chunk;

    // A failed transfer arrives with its status in the OVERLAPPED, or with
    // the error it met when it was issued; the packet can come before the
    // issuer, who holds the lock, has noted that. The check reads only the
    // block, never the handle, which may be closed by now.
    OsCritSectEnter(&file->conn.critsect);
    unsigned failure = chunk->issueError;
    OsCritSectLeave(&file->conn.critsect);
    if (!failure && chunk->op.overlapped.Internal) {
        DWORD transferred = 0;
        if (!GetOverlappedResult(file->conn.fileHandle, &chunk->op.overlapped, &transferred, FALSE))
            failure = GetLastError();
    }
    unsigned writeError = 0;
    if (failure) {
        if (op->write)
            writeError = failure;
        else if (failure != ERROR_HANDLE_EOF)
            ExeFatal("Disk %s failed %u", RwName(op), failure);
        bytes = 0;
    }
    // A write the system took only in part found the medium full on the
    // way: the file system wrote what fitted and reported success. It is a
    // failed write all the same, never a reason to end the process.
    if (op->write && !writeError && bytes < chunk->bytes)
        writeError = ERROR_DISK_FULL;
    // A write the system took and then failed (the medium filled up, say)
    // is the owner's to hear of, as a refused one is.
    if (writeError) {
        OsCritSectEnter(&file->conn.critsect);
        if (!op->record.error) {
            SetLastError(writeError);
            op->record.error = ExeIoGetLastError();
            if (!op->record.error)
                op->record.error = EXE_IO_BAD_PATH;
            LogPrint(LOG_ERROR, "Disk write of %u bytes at 0x%llx to %S failed (%u, %u bytes written)", chunk->bytes,
                     (unsigned long long)chunk->offset, file->path, writeError, bytes);
        }
        OsCritSectLeave(&file->conn.critsect);
    }
    if (bytes < chunk->bytes && !op->write) {
        // Only the end of an unbuffered file can cut a read short: a
        // buffered file is read in exactly the sizes asked for.
        if (!file->sectorSizeMask)
            ExeFatal("Disk %s failed", RwName(op));
        MemZero((u8 *)op->record.buffer + (size_t)(chunk->offset - op->offset) + bytes, chunk->bytes - bytes);
    }

    // A synchronous caller may close its event as soon as it is set, and
    // stops looking at the op: it is set only after the last use of either.
    HANDLE syncEvent = chunk->syncEvent;
    OsCritSectEnter(&file->conn.critsect);
    if (op->syncError && op->record.error)
        *op->syncError = op->record.error;
    --op->inFlight;
    bool done = !--op->outstanding;
    if (chunk != op)
        NtOpFree(&chunk->op);
    // A chunk that found resources short while this one was in flight goes now.
    if (!done && op->cursor && !op->sync && op->op.opType <= OP_FILE_WRITE)
        IssueAsync(file, op);
    OsCritSectLeave(&file->conn.critsect);
    if (!done) {
        if (syncEvent)
            SetEvent(syncEvent);
        return false;
    }

    FinishTransfer(file, op);
    if (syncEvent)
        SetEvent(syncEvent);
    if (chunk == op)
        return true;
    // The last piece to finish was not the op the port handed in, so the
    // whole transfer goes through ordered completion here.
    if (NtOp * handOver = NtConnCompleteOp(&file->conn, &op->op))
        NtOpDispatch(&file->conn, handOver, NT_BYTES_HANDED_OVER);
    return false;
}

// A flush at the head of the op list.
static void ExecuteFlush (NtFile * file, NtFileFlushOp * op) {
    HANDLE   handle = file->conn.fileHandle;
    unsigned error  = EXE_IO_SUCCESS;
    if (!FlushFileBuffers(handle))
        error = ExeIoGetLastError();
    if (op->truncateSize != IO_FILE_DONT_TRUNCATE && !TruncateHandle(handle, op->truncateSize) && !error)
        error = ExeIoGetLastError();
    op->record.error = error;
    // Notified before the writes it held back are issued, so that the owner
    // hears of the flush before any of them.
    NotifyOwner(file, &op->op, IO_FILE_NOTIFY_FLUSH, &op->record);

    OsCritSectEnter(&file->conn.critsect);
    --file->queueWrites;
    for (NtOp * next = file->conn.opList.Next(&op->op); next && next->opType != OP_FILE_FLUSH;
         next        = file->conn.opList.Next(next)) {
        if (next->opType == OP_QUEUED_FILE_WRITE)
            IssueAsync(file, (NtFileRw *)next);
    }
    OsCritSectLeave(&file->conn.critsect);
    InterlockedDecrement(&s_pendingOps);
}

static bool FileLayerComplete (NtConn * conn, NtOp * op, u32 bytes) {
    NtFile * file   = FileOf(conn);
    unsigned opType = op->opType;
    switch (opType) {
        case OP_FILE_READ:
        case OP_FILE_WRITE:
            return CompleteTransfer(file, (NtFileRw *)op, bytes);

        case OP_QUEUED_FILE_READ:
        case OP_QUEUED_FILE_WRITE:
            OsCritSectEnter(&conn->critsect);
            IssueAsync(file, (NtFileRw *)op);
            OsCritSectLeave(&conn->critsect);
            return false;

        case OP_FILE_FLUSH:
            ExecuteFlush(file, (NtFileFlushOp *)op);
            return true;

        case OP_FILE_NOTIFY:
            NotifyOwner(file, op, IO_FILE_NOTIFY_BARRIER, &((NtFileBarrierOp *)op)->record);
            InterlockedDecrement(&s_pendingOps);
            return true;

        DEFAULT_FATAL(opType);
    }
}

//============================================================================
// Retry timer
//============================================================================
static int RetryTimerProc (void *) {
    FileLayerState * state = State();
    // The list lock may be held by a thread that waits for this timer.
    if (!TryEnterCriticalSection(&state->listLock))
        return 10;
    NtFile * file = state->retryFiles.Head();
    if (!file) {
        LeaveCriticalSection(&state->listLock);
        return EXE_TIMER_STOP;
    }
    state->retryFiles.Unlink(file);
    // The queued op holds the file, but it may complete before this call ends.
    NtConnAddRef(&file->conn);
    LeaveCriticalSection(&state->listLock);

    OsCritSectEnter(&file->conn.critsect);
    NtOp * head = file->conn.opList.Head();
    ASSERT_TEXT(head && (head->opType == OP_QUEUED_FILE_READ || head->opType == OP_QUEUED_FILE_WRITE),
                "(file->opList.Head()->opType == OP_QUEUED_FILE_READ) || "
                "(file->opList.Head()->opType == OP_QUEUED_FILE_WRITE)");
    IssueAsync(file, (NtFileRw *)head);
    OsCritSectLeave(&file->conn.critsect);
    NtConnRelease(&file->conn);
    return 0;
}

//============================================================================
// Opening and closing
//============================================================================
// Bytes per sector of the disk that holds the path (of the current folder's
// disk when the path has no drive).
static unsigned DiskSectorSize (const wchar_t * path) {
    wchar_t  root[MAX_PATH];
    unsigned driveChars = OsPathDriveLength(path);
    const wchar_t * rootPath = nullptr;
    if (driveChars && driveChars + 2 <= arrsize(root)) {
        StrCopy(root, path, driveChars + 1);
        root[driveChars]     = L'\\';
        root[driveChars + 1] = 0;
        rootPath             = root;
    }
    DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, clusters = 0;
    if (!GetDiskFreeSpaceW(rootPath, &sectorsPerCluster, &bytesPerSector, &freeClusters, &clusters))
        bytesPerSector = 0;
    return bytesPerSector;
}

// Steps shared by both opens once a handle is had; *error already holds
// the open's result. Consumes the handle.
static NtFile * FinishOpen (HANDLE handle, const wchar_t * path, ExeFileNotifyProc notifyProc, unsigned * error,
                            bool unbuffered, void * ownerValue, u64 * size, u64 * lastWriteTime) {
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        *error = EXE_IO_NOT_FOUND;
        CloseHandle(handle);
        return nullptr;
    }
    LARGE_INTEGER length;
    if (!GetFileSizeEx(handle, &length))
        length.QuadPart = 0;
    FILETIME writeTime = {};
    GetFileTime(handle, nullptr, nullptr, &writeTime);

    NtFile * file          = new (MEM_ALLOCZ(sizeof(NtFile))) NtFile;
    file->conn.fileHandle  = handle;
    file->conn.fileNotify  = notifyProc;
    file->conn.ownerValue  = ownerValue;
    StrCopy(file->path, path, arrsize(file->path));
    if (unbuffered) {
        unsigned sectorSize = DiskSectorSize(path);
        ASSERT_TEXT(sectorSize && !(sectorSize & (sectorSize - 1)), "MathIsPow2(sectorSize)");
        file->sectorSizeMask = sectorSize - 1;
    }

    EnsureRetryTimer();
    if (!NtPortJoin(handle, &file->conn)) {
        *error = EXE_IO_NOT_FOUND;
        CloseHandle(handle);
        file->~NtFile();
        MemFree(file);
        return nullptr;
    }

    FileLayerState * state = State();
    EnterCriticalSection(&state->listLock);
    state->openFiles.LinkTail(file);
    LeaveCriticalSection(&state->listLock);
    if (size)
        *size = (u64)length.QuadPart;
    if (lastWriteTime)
        *lastWriteTime = ((u64)writeTime.dwHighDateTime << 32) | writeTime.dwLowDateTime;
    ExeIoPerfAdd(IOPERF_FILES, 1);
    return file;
}

static NtFile * NtFileOpen (const wchar_t * fullPath, ExeFileNotifyProc notifyProc, unsigned * error,
                            unsigned flags, void * ownerValue, u64 * size, u64 * lastWriteTime) {
    const unsigned FLAGS = IO_FILE_OPEN_WRITE | IO_FILE_OPEN_READONLY;
    ASSERT((flags & FLAGS) != FLAGS);
    DWORD systemFlags = FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OVERLAPPED;
    if (flags & IO_FILE_OPEN_UNBUFFERED)
        systemFlags |= FILE_FLAG_NO_BUFFERING | FILE_FLAG_RANDOM_ACCESS;

    HANDLE handle = INVALID_HANDLE_VALUE;
    if (!(flags & IO_FILE_OPEN_READONLY)) {
        DWORD disposition = (flags & IO_FILE_OPEN_WRITE) && !(flags & IO_FILE_OPEN_EXISTING) ? OPEN_ALWAYS
                                                                                              : OPEN_EXISTING;
        handle = CreateFileW(fullPath, GENERIC_READ | GENERIC_WRITE, 0, nullptr, disposition, systemFlags, nullptr);
        *error = handle == INVALID_HANDLE_VALUE ? ExeIoGetLastError() : (unsigned)EXE_IO_SUCCESS;
    }
    else {
        *error = EXE_IO_SHARING_VIOLATION;
    }

    if (handle == INVALID_HANDLE_VALUE) {
        if (flags & IO_FILE_OPEN_WRITE)
            return nullptr;
        // Shared reading; *error keeps the reason write access was not had.
        handle = CreateFileW(fullPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, systemFlags, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            *error = ExeIoGetLastError();
            return nullptr;
        }
    }
    return FinishOpen(handle, fullPath, notifyProc, error, (flags & IO_FILE_OPEN_UNBUFFERED) != 0, ownerValue, size,
                      lastWriteTime);
}

NtFile * NtFileOpenEx (const wchar_t * path, ExeFileNotifyProc notifyProc, unsigned * error, u32 access,
                       u32 disposition, u32 shareMode, u32 systemFlags, void * ownerValue, u64 * size,
                       u64 * lastWriteTime) {
    ASSERT(path);
    ASSERT(notifyProc);
    ASSERT(error);
    ExeInitOnce();
    systemFlags |= FILE_FLAG_OVERLAPPED;
    if (systemFlags & FILE_FLAG_NO_BUFFERING)
        systemFlags |= FILE_FLAG_RANDOM_ACCESS;
    HANDLE handle = CreateFileW(path, access, shareMode, nullptr, disposition, systemFlags, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        *error = ExeIoGetLastError();
        return nullptr;
    }
    *error = EXE_IO_SUCCESS;
    return FinishOpen(handle, path, notifyProc, error, (systemFlags & FILE_FLAG_NO_BUFFERING) != 0, ownerValue,
                      size, lastWriteTime);
}

static void NtFileClose (NtFile * file, u64 truncateSize) {
    ASSERT(file);
    OsCritSectEnter(&file->conn.critsect);
    // The owner would be called about a file it has let go of.
    for (NtOp * op = file->conn.opList.Head(); op; op = file->conn.opList.Next(op)) {
        if (op->notify)
            FATAL("IoFileClose");
    }
    if (truncateSize != IO_FILE_DONT_TRUNCATE)
        TruncateHandle(file->conn.fileHandle, truncateSize);
    CloseHandle(file->conn.fileHandle);
    file->conn.fileHandle = INVALID_HANDLE_VALUE;
    OsCritSectLeave(&file->conn.critsect);

    FileLayerState * state = State();
    EnterCriticalSection(&state->listLock);
    ASSERT(!file->pendLink.IsLinked());
    file->openLink.Unlink();
    LeaveCriticalSection(&state->listLock);
    NtConnRelease(&file->conn);
}

// The last reference is gone: the owner closed the file and its last
// operation has completed.
static void FileLayerDestroy (NtConn * conn) {
    NtFile * file = FileOf(conn);
    if (file->conn.fileHandle != INVALID_HANDLE_VALUE)
        CloseHandle(file->conn.fileHandle);
    FileLayerState * state = State();
    EnterCriticalSection(&state->listLock);
    file->openLink.Unlink();
    file->pendLink.Unlink();
    LeaveCriticalSection(&state->listLock);
    ExeIoPerfAdd(IOPERF_FILES, -1);
    file->~NtFile();
    MemFree(file);
}

//============================================================================
// Reads, writes, flushes, barriers and waits
//============================================================================
static u32 ReadWrite (NtFile * file, bool write, u64 offset, void * buffer, u32 bytes, unsigned flags,
                      void * ownerValue) {
    ASSERT_TEXT(file->conn.ioType == NT_FILE, "file->ioType == NT_FILE");
    ASSERT_TEXT(file->conn.fileHandle != INVALID_HANDLE_VALUE, "file->fileHandle != INVALID_HANDLE_VALUE");
    const unsigned FLAGS = IO_FILE_RW_NOTIFY | IO_FILE_RW_SYNC;
    ASSERT((flags & FLAGS) != FLAGS);
    ASSERT_TEXT(!(offset & file->sectorSizeMask), "! (offset & file->sectorSizeMask)");
    ASSERT_TEXT(!(bytes & file->sectorSizeMask), "! (bytes & file->sectorSizeMask)");
    ASSERT_TEXT(!((unsigned_ptr)buffer & file->sectorSizeMask), "! ((unsigned_ptr) buffer & file->sectorSizeMask)");

    NtFileRw * op          = (NtFileRw *)NtOpAlloc(sizeof(NtFileRw), write ? OP_FILE_WRITE : OP_FILE_READ);
    op->offset             = offset;
    op->bytes              = bytes;
    op->cursor             = op;
    op->outstanding        = 1;
    op->write              = write;
    op->sync               = (flags & IO_FILE_RW_SYNC) != 0;
    op->op.notify          = (flags & IO_FILE_RW_NOTIFY) != 0;
    op->record.ownerValue  = ownerValue;
    op->record.offset      = offset;
    op->record.buffer      = buffer;
    op->record.bytes       = bytes;
    if (op->sync)
        op->syncEvent = CreateManualEvent();
    if (op->sync && !op->op.notify && ownerValue) {
        op->syncError  = (unsigned *)ownerValue;
        *op->syncError = 0;
    }
    NtConnAddRef(&file->conn);
    ExeIoPerfAdd(RwCounter(op), (int)bytes);

    OsCritSectEnter(&file->conn.critsect);
    u32 ioId           = NtConnTakeIoId(&file->conn);
    op->op.ioId        = ioId;
    op->record.ioId    = ioId;
    file->conn.opList.LinkTail(&op->op);
    if (write && file->queueWrites) {
        // A flush ahead of it must reach the disk before this write does;
        // the flush issues it once executed.
        ASSERT_TEXT(!file->queueWrites || !op->syncEvent, "!file->queueWrites || !op->overlapped.hEvent");
        op->op.opType = OP_QUEUED_FILE_WRITE;
        OsCritSectLeave(&file->conn.critsect);
        return ioId;
    }
    if (op->sync) {
        IssueSyncAndWait(file, op);
        return ioId;
    }
    IssueAsync(file, op);
    OsCritSectLeave(&file->conn.critsect);
    return ioId;
}

static u32 NtFileRead (NtFile * file, u64 offset, void * buffer, u32 bytes, unsigned flags, void * ownerValue) {
    return ReadWrite(file, false, offset, buffer, bytes, flags, ownerValue);
}

static u32 NtFileWrite (NtFile * file, u64 offset, const void * buffer, u32 bytes, unsigned flags,
                        void * ownerValue) {
    return ReadWrite(file, true, offset, const_cast<void *>(buffer), bytes, flags, ownerValue);
}

// Appends a deferred op (flush or barrier) and posts it when nothing is ahead of it.
static u32 AppendDeferred (NtFile * file, NtOp * op, u32 * recordIoId, bool flush) {
    InterlockedIncrement(&s_pendingOps);
    NtConnAddRef(&file->conn);
    OsCritSectEnter(&file->conn.critsect);
    u32 ioId    = NtConnTakeIoId(&file->conn);
    op->ioId    = ioId;
    *recordIoId = ioId;
    if (flush)
        ++file->queueWrites;
    file->conn.opList.LinkTail(op);
    bool atHead = file->conn.opList.Head() == op;
    OsCritSectLeave(&file->conn.critsect);
    // Otherwise ordered completion hands it over when it reaches the head.
    if (atHead)
        NtOpPost(&file->conn, op, 0);
    return ioId;
}

static u32 NtFileFlush (NtFile * file, u64 truncateSize, bool notify, void * ownerValue) {
    ASSERT((truncateSize == IO_FILE_DONT_TRUNCATE) || !(truncateSize & file->sectorSizeMask));
    NtFileFlushOp * op     = (NtFileFlushOp *)NtOpAlloc(sizeof(NtFileFlushOp), OP_FILE_FLUSH);
    op->truncateSize       = truncateSize;
    op->op.notify          = notify;
    op->record.ownerValue  = ownerValue;
    return AppendDeferred(file, &op->op, &op->record.ioId, true);
}

static u32 NtFileNotify (NtFile * file, bool notify, void * ownerValue) {
    NtFileBarrierOp * op   = (NtFileBarrierOp *)NtOpAlloc(sizeof(NtFileBarrierOp), OP_FILE_NOTIFY);
    op->op.notify          = notify;
    op->record.ownerValue  = ownerValue;
    return AppendDeferred(file, &op->op, &op->record.ioId, false);
}

static bool NtFileWait (NtFile * file, u32 ioId, unsigned ms) {
    ASSERT(ioId);
    ExeAssertCanWait();
    OsCritSectEnter(&file->conn.critsect);
    if ((i32)(file->conn.lastCompletedIoId - ioId) >= 0) {
        OsCritSectLeave(&file->conn.critsect);
        return true;
    }
    if (!ms) {
        OsCritSectLeave(&file->conn.critsect);
        return false;
    }
    NtOp * op = file->conn.opList.Head();
    while (op && op->ioId != ioId)
        op = file->conn.opList.Next(op);
    if (!op) {
        OsCritSectLeave(&file->conn.critsect);
        return true;
    }
    // One signal serves every waiter of the op; ordered completion drops the op's reference.
    NtSignal * signal = op->signalComplete;
    if (!signal)
        op->signalComplete = signal = NtSignalCreate();
    NtSignalAddRef(signal);
    OsCritSectLeave(&file->conn.critsect);

    bool done = WaitForSingleObject(signal->event, ms) == WAIT_OBJECT_0;
    NtSignalRelease(signal);
    return done;
}

unsigned NtFileGetSectorSize (NtFile * file) {
    ASSERT(file->sectorSizeMask);
    return file->sectorSizeMask + 1;
}

void NtFileSetTime (NtFile * file, u64 lastWriteTime) {
    FILETIME time;
    time.dwLowDateTime  = (DWORD)lastWriteTime;
    time.dwHighDateTime = (DWORD)(lastWriteTime >> 32);
    COsCritSectLock lock(&file->conn.critsect);
    SetFileTime(file->conn.fileHandle, nullptr, nullptr, &time);
}

//============================================================================
// The layer as the worker pool sees it
//============================================================================
static void FileLayerInitialize () {
    EnsureRetryTimer();
}

// Lets the operations in flight end, then refuses files still open: their
// owners never closed them.
static void FileLayerShutdown (unsigned) {
    FileLayerState * state = State();
    for (;;) {
        EnterCriticalSection(&state->listLock);
        bool retrying = !state->retryFiles.Empty();
        LeaveCriticalSection(&state->listLock);
        if (!retrying && !s_pendingOps && !ExeGetIoPerfCounter(IOPERF_FILE_BYTES_READING)
            && !ExeGetIoPerfCounter(IOPERF_FILE_BYTES_WRITING))
            break;
        Sleep(10);
    }

    EnterCriticalSection(&state->listLock);
    if (NtFile * file = state->openFiles.Head()) {
        char text[MAX_PATH + 64];
        StrPrintfA(text, arrsize(text), "Error: file '%S' still open", file->path);
        FATAL(text);
    }
    LeaveCriticalSection(&state->listLock);
}

// The workers have ended; a retry that is still running is waited for.
static void FileLayerCleanup () {
    FileLayerState * state = State();
    EnterCriticalSection(&state->listLock);
    ExeTimer * timer  = state->retryTimer;
    state->retryTimer = nullptr;
    LeaveCriticalSection(&state->listLock);
    if (timer)
        ExeTimerDelete(timer, EXE_TIMER_DELETE_WAIT);
}

static const NtIoLayer s_fileLayer = {
    FileLayerInitialize, FileLayerShutdown, FileLayerCleanup, FileLayerDestroy, FileLayerComplete,
};

void NtFileApiInit (ExeApi * api) {
    State();
    api->fileOpen          = NtFileOpen;
    api->fileOpenEx        = NtFileOpenEx;
    api->fileClose         = NtFileClose;
    api->fileRead          = NtFileRead;
    api->fileWrite         = NtFileWrite;
    api->fileFlush         = NtFileFlush;
    api->fileGetSectorSize = NtFileGetSectorSize;
    api->fileWait          = NtFileWait;
    api->fileNotify        = NtFileNotify;
    api->fileSetTime       = NtFileSetTime;
    NtIoLayerRegister(NT_FILE, &s_fileLayer);
}
