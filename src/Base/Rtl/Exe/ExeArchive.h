// ExeArchive: the data archive engine: blocks, streams by FileId, links and crash-safe commits.
#pragma once

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Exe/ArcDisk.h"
#include "Base/Rtl/File.h"
#include "Base/Rtl/Types.h"

// One open archive. Every call runs under the file lock; the engine has none
// of its own.
struct ExeArchive;

// Writer states (ExeArchiveGetWriteState).
enum {
    STATE_READY    = 0,     // no commit in flight
    STATE_FLUSHING = 1,     // new directory and MFT written, their flush pending
    STATE_HEADER   = 2,     // new header written, its flush and the marker pending
};

//============================================================================
// Opening and closing
//============================================================================
// Loads, repairs or creates the archive in a file of the given length (the
// procedures of `disk` reach it; a read-only open passes no writing ones).
// Null when the file is no archive and the open may not write. `progress`
// (optional) hears of a repair's progress.
ExeArchive * ExeArchiveOpen (u64 fileLength, bool writable, const ArcDisk * disk, ArcProgressProc progress);

// Frees the archive and returns its logical end, to which the caller cuts
// the file when the archive was changed. Requests still in flight are the
// caller's to finish first.
u64 ExeArchiveClose (ExeArchive * archive);

//============================================================================
// Streams
//============================================================================
// MFT index of the stream of the file, 0 when the id or the stream is absent.
unsigned ExeArchiveFindStream (ExeArchive * archive, FileId fileId, unsigned stream);

// False when absent; otherwise the MFT index, stored size (trailer included)
// and trailer bytes of the stream.
bool ExeArchiveGetStreamInfo (ExeArchive * archive, FileId fileId, unsigned stream, unsigned * mftIndex,
                              u32 * size, unsigned * extraBytes);

// Issues the read of a whole non-empty piece into the buffer through the
// active-buffer read procedure; *crc receives the piece's stored check.
// False when the read could not be issued.
bool ExeArchiveReadStream (ExeArchive * archive, unsigned mftIndex, void * buffer, u32 * crc);

// Stores `size` bytes (the last `extraBytes` of them a trailer) as the
// stream of the file, in new blocks; commits when the writer is ready and
// auto-commit is on. Returns the stream's MFT index, or 0 when the data
// could not be written (the stream then stays as it was; an error is logged).
unsigned ExeArchiveWriteStream (ExeArchive * archive, FileId fileId, unsigned stream, const void * data, u32 size,
                                unsigned extraBytes);

//============================================================================
// Ids and links
//============================================================================
// linkFileId names the data of existingFileId from now on (its own old data
// goes when no other id names it). False when existingFileId is absent;
// true at once when both are equal.
bool ExeArchiveLink (ExeArchive * archive, FileId linkFileId, FileId existingFileId);

// Removes the id; the data goes when no other id names it. False when absent.
bool ExeArchiveRemove (ExeArchive * archive, FileId fileId);

// Lowest and highest of the ids that share the file's data; both 0 and false
// when the id is absent.
bool ExeArchiveGetLinkRange (ExeArchive * archive, FileId fileId, FileId * lowestFileId, FileId * highestFileId);

//============================================================================
// Commits
//============================================================================
// Stores the auto-commit word (nonzero: commit after every change). Pending
// changes are committed at once when the writer is ready, whatever the word.
void ExeArchiveSetAutoCommit (ExeArchive * archive, unsigned autoCommit);

// Asks for a full check of the stored streams at the next open.
void ExeArchiveRequestRepair (ExeArchive * archive);

// Completion of a request issued by the engine: ARC_COMPLETE_FLUSH,
// ARC_COMPLETE_MARKER or ARC_COMPLETE_WRITE, with the system error or 0.
// Drives the commit; codes that do not fit the state are ignored.
void ExeArchiveOnIoComplete (ExeArchive * archive, unsigned code, unsigned error);

// The change counters of the writer, for the layers above and tests.
bool     ExeArchiveIsDirty (const ExeArchive * archive);
unsigned ExeArchiveGetWriteState (const ExeArchive * archive);
// End of the highest allocated block.
u64      ExeArchiveGetLogicalEnd (const ExeArchive * archive);

//============================================================================
// Listing for copies between archives
//============================================================================
#pragma pack(push, 1)
struct ArcCopyRecord {
    enum {
        COPY_STREAM = 1,    // set by the copier: copy this stream
        COPY_LINK   = 2,    // with COPY_STREAM on a file's last record: link its ids afterwards
    };

    u64 offset;             // of the piece
    u32 bytes;              // size plus extraBytes: the weight of the record in progress
    u8  stream;
    u8  copyFlags;          // 0 as listed
    u16 zero;
    u32 lowestFileId;       // of the ids that name the file's data
    u32 highestFileId;
};
#pragma pack(pop)

static_assert(sizeof(ArcCopyRecord) == 24, "copy records are 24 bytes");
static_assert(offsetof(ArcCopyRecord, bytes) == 8);
static_assert(offsetof(ArcCopyRecord, stream) == 12);
static_assert(offsetof(ArcCopyRecord, copyFlags) == 13);
static_assert(offsetof(ArcCopyRecord, lowestFileId) == 16);
static_assert(offsetof(ArcCopyRecord, highestFileId) == 20);

// Appends one record per stream of every file; each file once, through its
// highest id, one record per stream along its chain.
void ExeArchiveListStreams (ExeArchive * archive, TArray<ArcCopyRecord> * records);
