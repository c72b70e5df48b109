// ExeFileArchive: data archives on the cached file layer.
// Opening and closing, the disk procedures binding the archive engine to the executive, archive-wide operations.
#include "Base/Rtl/Exe/ExeFileInt.h"

#include "Base/Os/Win32/ErrDump/ErrDump.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"

#include <new>

static void SetError (unsigned * error, unsigned code) {
    if (error)
        *error = code;
}

static ExeFileArchive * ArchiveOf (void * user) {
    return (ExeFileArchive *)user;
}

// Whether the disk holds these bytes; the executive ends the process on a
// short read of a buffered file, so nothing past the end is ever asked for.
static bool OnDisk (const ExeFileArchive * archive, u64 offset, u32 bytes) {
    return offset <= archive->m_diskLength && bytes <= archive->m_diskLength - offset;
}

//============================================================================
// The engine's disk procedures, called under the file lock
//============================================================================
static EArcIo ReadActive (void * user, u64 offset, void * buffer, u32 bytes) {
    ExeFileArchive * archive = ArchiveOf(user);
    ExeFileBuffer *  active  = archive->m_activeFile;
    ASSERT(active && buffer == ExeFileBufferData(active));
    if (!OnDisk(archive, offset, bytes))
        return ARC_IO_FAILED;
    ExeFileIssueRead(archive, active, offset, bytes);
    return ARC_IO_PENDING;
}

// While the archive is being opened nothing else can reach it, so its
// synchronous transfers leave the file lock: a long repair scan does not
// hold up every other file, and workers waiting for the lock to report
// other files' completions cannot starve the transfer's own completion.
// Once a request of its own is in flight, its completion needs the engine
// as it stands, and the lock stays.
class CTransferWithoutLock {
public:
    explicit CTransferWithoutLock (ExeFileArchive * archive)
        : m_left(!archive->m_engine && !archive->m_requests && ExeFileLockDepth() == 1) {
        if (m_left)
            ExeFileLockLeave();
    }
    ~CTransferWithoutLock () {
        if (m_left)
            ExeFileLockEnter();
    }
    CTransferWithoutLock (const CTransferWithoutLock &)             = delete;
    CTransferWithoutLock & operator= (const CTransferWithoutLock &) = delete;

private:
    bool m_left;
};

static bool ReadWait (void * user, u64 offset, void * buffer, u32 bytes) {
    ExeFileArchive * archive = ArchiveOf(user);
    if (!bytes)
        return true;
    if (!OnDisk(archive, offset, bytes))
        return false;
    CTransferWithoutLock unlocked(archive);
    ExeIoFileRead(archive->m_conn, offset, buffer, bytes, IO_FILE_RW_SYNC, nullptr);
    return true;
}

static EArcIo Write (void * user, u64 offset, const void * data, u32 bytes) {
    ExeFileArchive * archive = ArchiveOf(user);
    if (!bytes)
        return ARC_IO_DONE;
    ExeFileBuffer * active = archive->m_activeFile;
    if (active && data == ExeFileBufferData(active)) {
        // A stream's stored bytes go straight from its buffer; until the
        // write completes, an open of the stream takes them from there.
        ExeFileIssueWrite(archive, active, 0, offset, bytes);
        archive->m_writing.LinkTail(active);
        return ARC_IO_PENDING;
    }
    // The engine rewrites its own records in place: they go from a copy.
    ExeFileBuffer * copy = ExeFileBufferCreate(bytes);
    MemCopy(ExeFileBufferData(copy), data, bytes);
    ExeFileIssueWrite(archive, copy, 0, offset, bytes);
    ExeFileBufferRelease(copy);
    return ARC_IO_PENDING;
}

static bool WriteWait (void * user, u64 offset, const void * data, u32 bytes) {
    ExeFileArchive * archive = ArchiveOf(user);
    if (!bytes)
        return true;
    unsigned error = 0;
    {
        CTransferWithoutLock unlocked(archive);
        ExeIoFileWrite(archive->m_conn, offset, data, bytes, IO_FILE_RW_SYNC, &error);
    }
    if (error) {
        ExeFileNoteWriteFailure(archive, error);
        return false;
    }
    if (offset + bytes > archive->m_diskLength)
        archive->m_diskLength = offset + bytes;
    return true;
}

static EArcIo Flush (void * user) {
    ExeFileIssueFlush(ArchiveOf(user), IO_FILE_DONT_TRUNCATE);
    return ARC_IO_PENDING;
}

static EArcIo Marker (void * user) {
    ExeFileIssueMarker(ArchiveOf(user));
    return ARC_IO_PENDING;
}

void ExeFileArchiveOnComplete (ExeFileArchive * archive, unsigned code, ExeFileBuffer * buffer, unsigned error) {
    // An open that failed after the engine had issued requests leaves no
    // engine for their completions.
    if (!archive->m_engine && code != IO_FILE_NOTIFY_WRITE)
        return;
    switch (code) {
        case IO_FILE_NOTIFY_WRITE:
            if (buffer->m_writingLink.IsLinked())
                archive->m_writing.Unlink(buffer);
            // The commit these bytes belong to must not name them.
            if (error && archive->m_engine)
                ExeArchiveOnIoComplete(archive->m_engine, ARC_COMPLETE_WRITE, error);
            break;
        case IO_FILE_NOTIFY_FLUSH:
            ExeArchiveOnIoComplete(archive->m_engine, ARC_COMPLETE_FLUSH, error);
            break;
        case IO_FILE_NOTIFY_BARRIER:
            ExeArchiveOnIoComplete(archive->m_engine, ARC_COMPLETE_MARKER, 0);
            break;
    }
}

//============================================================================
// Opening and closing
//============================================================================
ExeFileArchive * ExeFileArchiveOpen (const wchar_t * fullPath, unsigned flags, unsigned * error,
                                     FileProgressProc progress) {
    ASSERT(fullPath);
    CExeFileLock lock;
    ExeFileThrottleWait();

    bool writable = (flags & FILE_OPEN_WRITE) != 0;
    if (ExeFileObj * open = ExeFileRegistryFind(fullPath)) {
        ExeFileArchive * archive = open->m_kind == EXE_FILE_ARCHIVE ? (ExeFileArchive *)open : nullptr;
        // One still being opened by another thread is not to be had yet.
        if (!archive || !archive->m_engine || (writable && !archive->m_writable)) {
            SetError(error, FILE_ERROR_SHARING);
            return nullptr;
        }
        ExeFileObjAddRef(archive);
        SetError(error, FILE_SUCCESS);
        return archive;
    }

    ExeFileArchive * archive = new ExeFileArchive;
    unsigned         code;
    if (!ExeFileObjOpen(archive, fullPath, flags | FILE_OPEN_READ, &code)) {
        delete archive;
        SetError(error, code);
        return nullptr;
    }
    archive->m_writable        = writable;
    archive->m_disk.user       = archive;
    archive->m_disk.readActive = ReadActive;
    archive->m_disk.readWait   = ReadWait;
    // A file that could be had only for reading gets no writing procedures.
    if (!archive->m_fallbackError) {
        archive->m_disk.write     = Write;
        archive->m_disk.writeWait = WriteWait;
        archive->m_disk.flush     = Flush;
        archive->m_disk.marker    = Marker;
    }
    // A writer is refused by the executive rather than given read-only access.
    ASSERT(!writable || !archive->m_fallbackError);
    archive->m_engine = ExeArchiveOpen(archive->m_openLength, writable, &archive->m_disk, progress);
    if (!archive->m_engine) {
        // A new archive whose first records found no room is no stranger's
        // file: the caller is told the disk is full.
        bool full = archive->m_writeError.load() == EXE_IO_DISK_FULL;
        ExeFileObjRelease(archive);
        SetError(error, full ? FILE_ERROR_DISK_FULL : FILE_ERROR_NOT_ARCHIVE);
        return nullptr;
    }
    // An archive created or mended by the open has written: its file is
    // brought to its logical end at the close like that of any change.
    if (writable)
        archive->m_modified = ExeArchiveIsDirty(archive->m_engine)
                           || ExeArchiveGetWriteState(archive->m_engine) != STATE_READY;
    SetError(error, FILE_SUCCESS);
    return archive;
}

void ExeFileArchiveClose (ExeFileArchive * archive) {
    if (archive->m_hashTable.Head()) {
        // Streams that outlive their archive are a fault of their owners:
        // the report names them.
        char text[1024];
        text[0]     = 0;
        size_t used = 0;
        for (ExeFileStream * s = archive->m_hashTable.Head(); s && used + 32 < sizeof(text);
             s                 = archive->m_hashTable.Next(s)) {
            used += (size_t)StrPrintfA(text + used, sizeof(text) - used, "File 0x%x:0x%x\r\n", s->m_fileId,
                                       s->m_stream);
        }
        EdPrintText("Open files", text);
    }
    ASSERT_TEXT(!archive->m_hashTable.Head(), "!m_hashTable.Head()");
    ASSERT(!archive->m_writing.Head());

    u64 cut = IO_FILE_DONT_TRUNCATE;
    if (archive->m_engine) {
        u64 end = ExeArchiveClose(archive->m_engine);
        if (archive->m_modified)
            cut = end;
        archive->m_engine = nullptr;
    }
    ExeIoFileClose(archive->m_conn, cut);
    delete archive;
}

void ExeFileArchiveRelease (ExeFileArchive * archive) {
    ASSERT(archive);
    CExeFileLock lock;
    ExeFileObjReleaseOpener(archive);
}

void ExeFileArchiveAddRef (ExeFileArchive * archive) {
    ASSERT(archive);
    ExeFileObjAddRef(archive);
}

bool ExeFileArchiveIsWritable (ExeFileArchive * archive) {
    ASSERT(archive);
    return archive->m_writable;
}

u64 ExeFileArchiveGetWriteTime (ExeFileArchive * archive) {
    ASSERT(archive);
    return archive->m_writeTime;
}

//============================================================================
// Archive-wide operations
//============================================================================
unsigned ExeFileArchiveFind (ExeFileArchive * archive, FileId fileId, unsigned stream) {
    ASSERT(archive);
    CExeFileLock lock;
    return ExeArchiveFindStream(archive->m_engine, fileId, stream);
}

// Dropping the last id of a file frees its streams and their MFT entries,
// which a later write may reuse: an open stream would then stand for another
// file's data.
static void AssertNotOpen (ExeFileArchive * archive, FileId fileId) {
    FileId lowest, highest;
    if (!ExeArchiveGetLinkRange(archive->m_engine, fileId, &lowest, &highest) || lowest != highest)
        return;
    for (ExeFileStream * s = archive->m_hashTable.Head(); s; s = archive->m_hashTable.Next(s)) {
        bool open = ExeArchiveFindStream(archive->m_engine, fileId, s->m_stream) == s->m_mftIndex;
        if (open)
            LogPrint(LOG_ERROR, "File 0x%x stream 0x%x deleted while open for reading", fileId, s->m_stream);
        ASSERT(!open);
    }
}

bool ExeFileArchiveLink (ExeFileArchive * archive, FileId linkFileId, FileId existingFileId) {
    ASSERT(archive);
    CExeFileLock lock;
    ASSERT(archive->m_writable);
    if (linkFileId != existingFileId)
        AssertNotOpen(archive, linkFileId);
    archive->m_modified = true;
    return ExeArchiveLink(archive->m_engine, linkFileId, existingFileId);
}

bool ExeFileArchiveRemove (ExeFileArchive * archive, FileId fileId) {
    ASSERT(archive);
    CExeFileLock lock;
    ASSERT(archive->m_writable);
    AssertNotOpen(archive, fileId);
    archive->m_modified = true;
    return ExeArchiveRemove(archive->m_engine, fileId);
}

bool ExeFileArchiveGetLinkRange (ExeFileArchive * archive, FileId fileId, FileId * lowestFileId,
                                 FileId * highestFileId) {
    ASSERT(archive);
    CExeFileLock lock;
    return ExeArchiveGetLinkRange(archive->m_engine, fileId, lowestFileId, highestFileId);
}

void ExeFileArchiveSetFlushMode (ExeFileArchive * archive, unsigned autoCommit) {
    ASSERT(archive);
    CExeFileLock lock;
    // A read-only archive has nothing to commit.
    if (archive->m_writable)
        ExeArchiveSetAutoCommit(archive->m_engine, autoCommit);
}

bool ExeFileArchiveIsCommitted (ExeFileArchive * archive) {
    ASSERT(archive);
    CExeFileLock lock;
    if (!archive->m_writable)
        return true;
    return !ExeArchiveIsDirty(archive->m_engine) && ExeArchiveGetWriteState(archive->m_engine) == STATE_READY;
}

bool ExeFileArchiveCommitWait (ExeFileArchive * archive) {
    ASSERT(archive);
    {
        CExeFileLock lock;
        if (!archive->m_writable)
            return true;
        // Commits at once unless a commit is in flight; that one's end
        // commits what changed meanwhile, auto-commit being on. Started once
        // only: asked again on each turn, a disk that refuses every write
        // would see a new commit started before the failed one is noticed.
        ExeArchiveSetAutoCommit(archive->m_engine, 1);
    }
    for (;;) {
        {
            CExeFileLock lock;
            // Ready and still dirty with auto-commit on: the commit just
            // made failed, and nothing will try again before the next change.
            if (ExeArchiveGetWriteState(archive->m_engine) == STATE_READY)
                return !ExeArchiveIsDirty(archive->m_engine);
        }
        // The flushes and the marker complete on the executive's workers.
        ExeSleep(1);
    }
}

void ExeFileArchiveListFiles (ExeFileArchive * archive, TArray<ArcCopyRecord> * records) {
    ASSERT(archive);
    CExeFileLock lock;
    ExeArchiveListStreams(archive->m_engine, records);
}
