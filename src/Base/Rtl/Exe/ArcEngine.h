// ArcEngine: the archive object and the engine's inner procedures.
// Shared by the operations, the opener and the repair.

//============================================================================
// Design notes. The crash, open and repair tests cite them by number.
//
// 1. Commit order. Changes go to fresh blocks only. A commit writes the
//    directory and the MFT to fresh blocks, flushes, and only then rewrites
//    header bytes 16..31 to name them, followed by a flush and a marker. So
//    at every instant the header on disk names a complete, flushed MFT and
//    directory, and a crash at any moment leaves the archive as it was before
//    the commit or as it is after it; header flag bit 0 found set therefore
//    never asks for a repair. A write or flush that fails stops the commit
//    before its header: the archive stays dirty and the next commit retries.
//
// 2. Reuse of freed blocks. A freed piece (a replaced stream, a removed
//    file, the directory and MFT a commit replaces) waits in the pending
//    list. A commit moves that list to the committing list, and its ranges
//    enter the free-space index only when the commit's marker completes,
//    once the header that no longer names them is on the medium. No block
//    that the header on disk names is ever handed out again. A commit that
//    stops, or whose header may not have reached the disk, puts the
//    committing ranges back in front of the pending ones.
//
// 3. What repair keeps. Every open mends disagreements between MFT and
//    directory in memory (an id naming no file goes, a file no id names
//    goes), drops a file with a trailer longer than its piece, and clears
//    what the reader's rules let pass but no writer leaves (unknown header
//    and entry flags, nonzero entries 4..15 and descriptor word, the offset
//    of an empty stream, a stream number repeated in a file), so that what
//    a commit writes keeps every rule of the format. A repair
//    (the MFT the header names does not load, or header flag bit 1 is set
//    because a reader found a stream corrupt) keeps the loadable MFT copy
//    of the highest generation (signed wrap-around) whose directory passes
//    its check, then every file whose pieces lie in the file, match their
//    CRC and end in a trailer this version can read or one whose
//    must-understand type it does not know: a later version may have
//    written it, so its bytes stay and readers here find the stream
//    corrupt. A file with a failing stream or a malformed known trailer
//    goes whole, with all its ids. A writable open commits the mended state
//    at once; a read-only open mends in memory only and writes nothing.
//============================================================================
#pragma once

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/BTree.h"
#include "Base/Rtl/Exe/ArcFormat.h"
#include "Base/Rtl/Exe/ExeArchive.h"

#include <stdlib.h>

//============================================================================
// ArcVec: the engine's arrays. Unlike TArray, growth can be asked to fail
// softly: arrays sized from numbers read from the file must turn a failed
// allocation into "corrupt archive", never into the out-of-memory end.
// Trivially copyable items only.
//============================================================================
template <class T>
struct ArcVec {
    T * data  = nullptr;
    u32 count = 0;
    u32 alloc = 0;

    // Room for n items; false when it cannot be had.
    bool TryReserve (u64 n) {
        if (n <= alloc)
            return true;
        u64 want = alloc ? (u64)alloc * 2 : 16;
        if (want < n)
            want = n;
        if (want * sizeof(T) >= 0x7FFFFFFF) {
            want = n;
            if (want * sizeof(T) >= 0x7FFFFFFF)
                return false;
        }
        T * grown = (T *)realloc(data, (size_t)want * sizeof(T));
        if (!grown)
            return false;
        data  = grown;
        alloc = (u32)want;
        return true;
    }
    // Room for n items, or the out-of-memory end.
    void Reserve (u64 n) {
        if (!TryReserve(n))
            MemOutOfMemory(__FILE__, __LINE__);
    }
    T & Push () {
        Reserve((u64)count + 1);
        return data[count++];
    }
    void Push (const T & item) {
        Reserve((u64)count + 1);
        data[count++] = item;
    }
    T Pop () {
        return data[--count];
    }
    T & operator[] (u32 index) {
        ASSERT(index < count);
        return data[index];
    }
    const T & operator[] (u32 index) const {
        ASSERT(index < count);
        return data[index];
    }
    void Clear () {
        count = 0;
    }
    void Free () {
        free(data);
        data  = nullptr;
        count = alloc = 0;
    }
};

//============================================================================
// The archive object
//============================================================================
// A run of free blocks. Sizes are 64-bit in memory: merged neighbours can
// pass 4 GiB in a large archive.
struct ArcFreeRange {
    u64 offset;
    u64 size;
};

// A node of the file-id hash. Nodes live in one array and name each other
// by index, so growing the array keeps every link. Node 0 is never used, so
// that zero-filled links and heads mean "none".
enum { ARC_NO_NODE = 0 };

struct ArcHashNode {
    u32 prevInMft;      // nodes of the same MFT index, in both directions
    u32 nextInMft;
    u32 nextInBucket;   // also the pool's free list
    u32 fileId;
    u32 recordIndex;    // directory record holding the id
    u32 mftIndex;
};

static_assert(sizeof(ArcHashNode) == 24);

// Per MFT index: the ids that name it.
struct ArcMftRef {
    u32 head;           // first node, ARC_NO_NODE when none
    u32 refCount;
};

struct ExeArchive {
    ArcDisk         disk;
    bool            writable;
    ArcProgressProc progress;
    u64             fileLength;         // of the file at open

    // Space
    u32                  m_blockSize;
    u64                  m_logicalEnd;
    BTree                m_freeBySize;      // ArcFreeRange by (size, offset)
    BTree                m_freeByOffset;    // ArcFreeRange by (offset, size)
    ArcVec<ArcFreeRange> m_pending;         // freed since the last commit began
    ArcVec<ArcFreeRange> m_committing;      // freed before the commit in flight began

    // Header copy; bytes 16..31 are what the engine writes.
    ArcHeader m_context;
    u64       m_newMftOffset;           // of the commit in flight, written to the header after its flush
    u32       m_newMftSize;

    // MFT
    ArcVec<ArcEntry> m_entryArray;
    ArcVec<u32>      m_freeEntries;     // unused indices from 16 up, last freed on top

    // Directory
    ArcVec<ArcDirRecord> m_dirRecords;
    ArcVec<u32>          m_freeRecords; // record indices holding id 0, last freed on top
    u32 *                hashBuckets;
    u32                  m_bucketCount; // power of two, 0 before the first growth
    ArcHashNode *        m_nodes;
    u32                  m_nodeCount;   // nodes allocated
    u32                  m_hashUnusedList;
    ArcVec<ArcMftRef>    m_mftArray;

    // Writer
    bool     m_dirty;
    unsigned m_writeState;
    unsigned m_autoCommit;
    bool     m_commitFailed;            // a request of the commit in flight failed

    // Completions that arrive while the engine itself issues requests wait
    // here, so a synchronous disk never re-enters the commit.
    u8       m_completions[8];
    u32      m_completionErrors[8];
    unsigned m_completionCount;
    bool     m_driving;
};

//============================================================================
// Object (ArcEngine.cpp)
//============================================================================
// Empty lists and indexes, auto-commit on, not dirty, STATE_READY, block
// size 512, header copy zero.
ExeArchive * ArcObjectCreate (u64 fileLength, bool writable, const ArcDisk * disk, ArcProgressProc progress);
void         ArcObjectDestroy (ExeArchive * archive);
// Empties the MFT, the directory, the hash and the space index, as before a
// load from scratch.
void         ArcObjectReset (ExeArchive * archive);

//============================================================================
// Space (ArcAlloc.cpp)
//============================================================================
// Best fit: the smallest free range that holds the rounded size, lowest
// offset on ties, the rest split off; else at the logical end. bytes > 0.
u64  ArcSpaceAlloc (ExeArchive * archive, u32 bytes);
// Onto the pending list: reusable once the next commit has completed.
void ArcSpaceFree (ExeArchive * archive, u64 offset, u32 bytes);
// Into the free index now (merging neighbours, lowering the logical end).
void ArcSpaceRelease (ExeArchive * archive, u64 offset, u64 size);
// Releases the committing list, in list order.
void ArcSpaceReleaseCommitting (ExeArchive * archive);
// A failed commit gives its committing list back: those ranges may still be
// named by the header on disk.
void ArcSpaceRestoreCommitting (ExeArchive * archive);
// The free-space index from the entries of a loaded MFT: every gap between
// pieces is free, the end of the last piece the logical end. False on an
// overlap or when scratch memory cannot be had.
bool ArcSpaceRebuild (ExeArchive * archive);
void ArcSpaceClear (ExeArchive * archive);
void ArcSpaceInit (ExeArchive * archive);

//============================================================================
// MFT entries and the directory (ArcDir.cpp)
//============================================================================
// A zeroed entry: a first stream (firstIndex 0) or a further stream linked
// behind the first entry. Returns its index.
unsigned ArcEntryAlloc (ExeArchive * archive, unsigned firstIndex, unsigned stream);
// Frees the pieces of every stream of the file and its entries.
void     ArcEntryFreeStreams (ExeArchive * archive, unsigned firstIndex);
// The entry of the stream in the chain of firstIndex, or 0.
unsigned ArcEntryFindStream (const ExeArchive * archive, unsigned firstIndex, unsigned stream);
// Puts every unused entry from 16 up on the free list (after a load).
void     ArcEntryCollectFree (ExeArchive * archive);

// The MFT index a file id names, 0 when absent.
unsigned ArcDirFind (const ExeArchive * archive, FileId fileId);
// Adds a record {fileId, mftIndex}. The id must be nonzero and absent.
void     ArcDirAdd (ExeArchive * archive, FileId fileId, unsigned mftIndex);
// Removes the id's record; returns the MFT index when no id names it any
// more (the caller frees the streams), else 0. The id must be present.
unsigned ArcDirRemove (ExeArchive * archive, FileId fileId);
// Removes every id that names the MFT index.
void     ArcDirRemoveIndex (ExeArchive * archive, unsigned mftIndex);
// Hash and pool for at least `records` ids; false when memory cannot be had.
bool     ArcDirGrowHash (ExeArchive * archive, u32 records);
// Takes directory records as loaded: free records go to the free list, the
// others into the hash. Records that name an index outside 1..entries-1
// cannot be right: they are dropped (logged) rather than allowed to size
// the per-index array. False on a duplicate id or when memory cannot be had.
bool     ArcDirAdopt (ExeArchive * archive, const ArcDirRecord * records, u32 count);
void     ArcDirClear (ExeArchive * archive);
// Number of ids naming the MFT index.
u32      ArcDirRefCount (const ExeArchive * archive, unsigned mftIndex);

//============================================================================
// Writer (ArcCommit.cpp)
//============================================================================
// Sets m_dirty; with no commit in flight also header flag bit 0, written.
void ArcMarkModified (ExeArchive * archive);
// Starts a commit; needs m_dirty, STATE_READY and header flag bit 0.
void ArcCommit (ExeArchive * archive);
// Commits when the writer is ready and auto-commit is on.
void ArcCommitIfReady (ExeArchive * archive);
// Writes header bytes 16..31 from the copy.
bool ArcWriteHeaderTail (ExeArchive * archive);
