// ExeFileInt: the cached file layer's shared insides.
// The file lock, content buffers and their requests, disk-file objects and their registry, archives and streams.
#pragma once

#include "Base/Os/Win32/Exe/Exe.h"
#include "Base/Rtl/Exe/ExeFile.h"
#include "Base/Rtl/Hash.h"
#include "Base/Rtl/List.h"

#include <atomic>

//============================================================================
// The file lock
//============================================================================
void     ExeFileLockEnter ();
void     ExeFileLockLeave ();
// Times the calling thread holds the lock.
unsigned ExeFileLockDepth ();

class CExeFileLock {
public:
    CExeFileLock () { ExeFileLockEnter(); }
    ~CExeFileLock () { ExeFileLockLeave(); }
    CExeFileLock (const CExeFileLock &)             = delete;
    CExeFileLock & operator= (const CExeFileLock &) = delete;
};

//============================================================================
// Content buffers: the header, then the bytes, then two zero bytes that are
// not counted. A buffer has at most one request in flight; the request holds
// a reference on the buffer and one on the object that issued it.
//============================================================================
struct ExeFileObj;

enum {
    OP_READY   = 0,
    OP_READING = 1,
    OP_WRITING = 2,
};

struct alignas(16) ExeFileBuffer {
    std::atomic<i32> m_refCount;
    u32              m_lockCount;       // data pointers handed out
    u32              m_totalBytes;
    u32              m_crc;             // to verify when the read completes; 0 for none
    u16              extraBytes;        // trailer bytes at the end
    u8               m_op;
    bool             m_corrupt;
    bool             m_intact;          // corrupt to readers, yet the stored bytes pass their check
    // The request in flight.
    u32              m_ioId;
    u32              m_ioBytes;
    u64              m_ioOffset;        // in the file
    NtFile *         m_conn;
    ExeFileObj *     m_issuer;
    TLink            m_writingLink;     // an archive's pieces being written
};
static_assert(sizeof(ExeFileBuffer) % 16 == 0, "content stays 16-byte aligned");

// The largest content a buffer holds: an allocation is a signed 32-bit size.
const u64 EXE_FILE_BUFFER_MAX = 0x7FFFFFFE - sizeof(ExeFileBuffer) - 2;

// A zero-filled header with one reference, OP_READY, and room for the bytes.
ExeFileBuffer * ExeFileBufferCreate (u64 bytes);
// The same, or null when memory for it cannot be had: for sizes that a
// stored stream names, so that a lack of memory reads as a corrupt stream
// rather than ending the process.
ExeFileBuffer * ExeFileBufferTryCreate (u64 bytes);
void            ExeFileBufferAddRef (ExeFileBuffer * buffer);
void            ExeFileBufferRelease (ExeFileBuffer * buffer);
// A pointer handed out to a reader: raises both counts.
const void *    ExeFileBufferLock (ExeFileBuffer * buffer);

inline u8 * ExeFileBufferData (ExeFileBuffer * buffer) {
    return (u8 *)(buffer + 1);
}

//============================================================================
// Disk-file objects: one per open path, shared, plain or archive.
//============================================================================
enum EExeFileKind {
    EXE_FILE_PLAIN,
    EXE_FILE_ARCHIVE,
};

struct ExeFileObj {
    explicit ExeFileObj (unsigned kind);
    ~ExeFileObj ();
    ExeFileObj (const ExeFileObj &)             = delete;
    ExeFileObj & operator= (const ExeFileObj &) = delete;

    THashLink        m_hashLink;        // in the registry
    unsigned         m_kind;
    wchar_t *        m_path;
    NtFile *         m_conn;
    u64              m_openLength;      // length and last-write time at the open
    u64              m_writeTime;
    u64              m_diskLength;      // the open length or the highest end written since
    unsigned         m_fallbackError;   // why the file is read-only, 0 when it is not
    std::atomic<unsigned> m_writeError; // the executive's code of its first failed write, 0 none
    std::atomic<i32> m_refCount;        // openers, streams' requests, requests in flight
    unsigned         m_requests;        // requests in flight
    u32              m_lastIoId;        // of the request issued last

    const wchar_t * GetString () const { return m_path; }
};

// A request of a plain file waiting its turn.
struct ExeFileRequest {
    u64             offset;         // a length change: the new length
    u32             bytes;
    bool            flushBefore;
    ExeFileBuffer * buffer;         // null: a length change
};

struct ExeFileDisk : ExeFileObj {
    ExeFileDisk () : ExeFileObj(EXE_FILE_PLAIN) {}

    ExeFileBuffer *        m_buffer = nullptr;
    u64                    m_length = 0;        // logical: of the last content written
    u64                    m_highEnd = 0;       // highest end on disk
    unsigned               m_flushCount = 0;    // flushes and length changes in flight
    unsigned               m_writeCount = 0;    // writes in flight (one at most)
    TArray<ExeFileRequest> m_queue;
};

struct ExeFileStream {
    THashLink        m_hashLink;        // in the archive's hash, by MFT index
    bool             m_set = false;     // in the hash
    u32              m_mftIndex = 0;
    ExeFileArchive * m_archive = nullptr;
    FileId           m_fileId = 0;
    u8               m_stream = 0;
    ExeFileBuffer *  m_buffer = nullptr;
    i32              m_refCount = 0;    // one per open

    u32 GetValue () const { return m_mftIndex; }
};

struct ExeFileArchive : ExeFileObj {
    ExeFileArchive ();

    ExeArchive *    m_engine = nullptr;
    ArcDisk         m_disk = {};
    // The buffer whose bytes the engine reads or writes at this moment
    // (the active file's).
    ExeFileBuffer * m_activeFile = nullptr;
    bool            m_writable = false;
    bool            m_modified = false;
    HASH_DECL(ExeFileStream, m_hashLink)        m_hashTable;
    LIST_DECL(ExeFileBuffer, m_writingLink)     m_writing;
};

// Registry (under the lock): the object open at the full path, or null.
ExeFileObj * ExeFileRegistryFind (const wchar_t * fullPath);
// Opens the path through the executive for the open flags and enters the
// object; false with *error set when the system refuses.
bool         ExeFileObjOpen (ExeFileObj * obj, const wchar_t * fullPath, unsigned flags, unsigned * error);

void         ExeFileObjAddRef (ExeFileObj * obj);
// Drops a reference; the last one closes the object (ExeFileDiskClose or
// ExeFileArchiveClose).
void         ExeFileObjRelease (ExeFileObj * obj);
// An opener's release: the last opener on a thread that may block first
// waits until the object has no request in flight.
void         ExeFileObjReleaseOpener (ExeFileObj * obj);

// The closes, under the lock, when the last reference is gone.
void         ExeFileDiskClose (ExeFileDisk * file);
void         ExeFileArchiveClose (ExeFileArchive * archive);

//============================================================================
// Requests (under the lock). Each holds a reference on the object and, for
// reads and writes, on the buffer, and counts in the bytes in flight.
//============================================================================
// Reads `bytes` of the file at `offset` into the buffer's bytes.
void ExeFileIssueRead (ExeFileObj * obj, ExeFileBuffer * buffer, u64 offset, u32 bytes);
// Writes `bytes` from the buffer's bytes at `from` to the file at `offset`.
void ExeFileIssueWrite (ExeFileObj * obj, ExeFileBuffer * buffer, u32 from, u64 offset, u32 bytes);
// A flush (truncate IO_FILE_DONT_TRUNCATE) or a length change.
void ExeFileIssueFlush (ExeFileObj * obj, u64 truncateSize);
void ExeFileIssueMarker (ExeFileObj * obj);

// Waits (outside the lock) for the buffer's read, when one is in flight.
// True when it had to wait: the caller then looks again at what it holds.
bool ExeFileWaitRead (ExeFileBuffer * buffer);

// Completions, under the lock, after the buffer has been settled.
void ExeFileDiskOnComplete (ExeFileDisk * file, unsigned code, ExeFileBuffer * buffer, unsigned error);
void ExeFileArchiveOnComplete (ExeFileArchive * archive, unsigned code, ExeFileBuffer * buffer, unsigned error);

//============================================================================
// Streams
//============================================================================
// Stores the buffer's bytes (its last extraBytes the trailer) as the stream,
// the write going straight from the buffer. The MFT index, 0 on failure.
unsigned ExeFileWriteStored (ExeFileArchive * archive, FileId fileId, unsigned stream, ExeFileBuffer * buffer);

//============================================================================
// Throttle and trace
//============================================================================
// Under the lock: sleeps outside it while the bytes in flight reach the throttle.
void ExeFileThrottleWait ();
// A write of the file failed with the executive error code: logged, and kept
// as the program's write failure when it is the first.
void ExeFileNoteWriteFailure (ExeFileObj * obj, unsigned error);
void ExeFileTrace (unsigned kind, bool done, u64 offset, u32 bytes, const ExeFileObj * obj);
