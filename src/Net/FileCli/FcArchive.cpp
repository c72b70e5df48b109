// FcArchive: the file client's archive writer: parks, decompresses, verifies, re-expands and stores received files.
#include "Net/FileCli/FcForTest.h"
#include "Net/FileCli/FcInt.h"

#include "Base/Compress/Cmp.h"
#include "Base/Os/Win32/Exe/Exe.h"
#include "Base/Os/Win32/Exe/ExeTimer.h"
#include "Base/Os/Win32/OsLock.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Crc.h"
#include "Base/Rtl/Exe/ExeFile.h"
#include "Base/Rtl/Hash.h"
#include "Base/Rtl/List.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Prop.h"
#include "Base/Rtl/Str.h"
#include "Base/Services/Riff.h"

#include <algorithm>
#include <atomic>
#include <stddef.h>
#include <string.h>

// The stream that holds a received file until it is stored.
#define FC_PARKED_STREAM 255
// Ids below this are the client's own tables and executable, never re-linked.
#define FC_FIRST_GAME_BASE 0x2000u
// Kind flags not yet computed.
#define FC_KIND_UNKNOWN 0x80000000u
// Every link-range walk changes one id per round; an archive that keeps
// answering after this many is not one this writer made.
#define FC_CLEANUP_ROUNDS 64
// Files asked for at this priority (the start-up files, the table, the
// executable) are read once per run through their stored check before they
// count as held: a damaged copy is fetched again rather than started on.
#define FC_VERIFY_PRIORITY (FILECLI_NUM_PRIORITY - 1)

namespace {

struct FcWork {
    u32       fileId;           // 0 for a priority marker
    THashLink hashLink;
    TLink     workLink;
    u32       priority;
    u32       baseId;
    u32       deltaBase;
    bool      deltaFileOpened;
    bool      savedFileOpened;
    bool      savedDataOnDisk;
    bool      verifying;        // held in the archive, to be read through its check
    u32       checksum;
    u32       outputBytes;
    u32       compressedBytes;  // 0: the data in memory is decompressed
    void *    incrementalBloat;
    u8 *      data;
    u32       kindFlags;
    FcArchiveList list;
    ExeFileStream * deltaStream;
    ExeFileStream * savedStream;
    ExeFileStream * verifyStream;
    u32       verifyIndex;      // the stream being read through its check
};

enum EWorkOutcome {
    WORK_DONE,
    WORK_WAIT,
    WORK_NOT_NOW,
    WORK_NEEDS_INTERACTIVE,
};

} // namespace

static OsCritSect                            s_lock;
static HASH_DECL(FcWork, hashLink)           s_pending;
static LIST_DECL(FcWork, workLink)           s_lists[2];
static FcWork                                s_markers[2][FILECLI_NUM_PRIORITY];
static bool                                  s_started;
static HArchive                              s_primary;
static HArchive                              s_snapshot;
static void *                                s_clientContext;
static ExeTimer *                            s_timer;
static unsigned                              s_lowestPriority = 1;
static bool                                  s_holdHeavy;
static std::atomic<bool>                     s_stepGuard;
static const FcArchiveSink *                 s_sink;
static bool                                  s_manual;
// Files of the primary archive read through their check in this run, sorted.
static TArray<u32>                           s_verified;
// The last executable that arrived and passed its checksum in this run: the
// self-update checks the bytes it reads back from the archive against it.
static struct {
    u32      fileId;
    unsigned bytes;
    u32      crc;
} s_program;

//============================================================================
// Helpers
//============================================================================
// Ready before main: the client's first call may come from any thread.
static struct CWriterLockInit {
    CWriterLockInit () { OsCritSectInit(&s_lock); }
} s_lockInit;

static void Lock () {
    OsCritSectEnter(&s_lock);
}

static void Unlock () {
    OsCritSectLeave(&s_lock);
}

// Scoped hold, for the calls whose assertions check the caller's use.
class CWriterLock {
public:
    CWriterLock () { Lock(); }
    ~CWriterLock () { Unlock(); }
    CWriterLock (const CWriterLock &)             = delete;
    CWriterLock & operator= (const CWriterLock &) = delete;
};

// The event context of the calling thread; none outside every property
// context (the timer thread, start-up and shutdown).
static void * ActiveContext () {
    return PropIsDefault() ? nullptr : FcContextActive();
}

static ExeFileArchive * Primary () {
    return s_primary ? FileArchiveGetStore(s_primary) : nullptr;
}

static ExeFileArchive * Snapshot () {
    return s_snapshot ? FileArchiveGetStore(s_snapshot) : nullptr;
}

static void RequestAgain (u32 fileId, u32 baseId) {
    if (s_sink)
        s_sink->requestAgain(fileId, baseId);
    else
        FcRequestAgain(fileId, baseId);
}

static void OnDependTable (u32 baseId, const void * data, unsigned bytes) {
    if (s_sink)
        s_sink->onDependTable(baseId, data, bytes);
    else
        FcOnDependTable(baseId, data, bytes);
}

static void OnArchiveStep (bool finished) {
    if (s_sink)
        s_sink->onArchiveStep(finished);
    else
        FcOnArchiveStep(finished);
}

static bool IsTable (u32 baseId) {
    return baseId == FC_BASE_RESERVED_TABLE || baseId == FC_BASE_DEPEND_TABLE;
}

static void Wake () {
    if (s_timer && !s_manual)
        ExeTimerSet(s_timer, 0, EXE_TIMER_SET_EARLIER);
}

static void InitLists () {
    for (unsigned list = 0; list < 2; ++list) {
        for (unsigned p = FILECLI_NUM_PRIORITY; p-- > 0;) {
            FcWork * marker   = &s_markers[list][p];
            marker->fileId    = 0;
            marker->priority  = p;
            if (!marker->workLink.IsLinked())
                s_lists[list].LinkTail(marker);
        }
    }
}

// Behind the records of its priority: lists run from the highest priority down.
static void LinkWork (FcWork * rec, FcArchiveList list) {
    rec->workLink.Unlink();
    rec->list = list;
    if (rec->priority)
        s_lists[list].Link(rec, LIST_LINK_BEFORE, &s_markers[list][rec->priority - 1]);
    else
        s_lists[list].LinkTail(rec);
}

static FcWork * FindWork (u32 fileId) {
    return (FcWork *)s_pending.FindIf(HashDword(fileId), [fileId](void * node) {
        return ((const FcWork *)node)->fileId == fileId;
    });
}

// A saved id names the data its normal id names, and the normal id is gone:
// an older version kept only as a delta base.
static void MakeSaved (ExeFileArchive * archive, u32 id) {
    u32 saved = id | FC_SAVED_ID_BIT;
    ExeFileArchiveRemove(archive, saved);
    if (!ExeFileArchiveLink(archive, saved, id))
        LogPrint(LOG_ERROR, "FcArchive: cannot keep %#x as %#x", id, saved);
    ExeFileArchiveRemove(archive, id);
}

static void RemoveAll (ExeFileArchive * archive, const u32 * ids, unsigned count) {
    for (unsigned i = 0; i < count; ++i)
        ExeFileArchiveRemove(archive, ids[i]);
}

// Removes every id that shares the data of id.
static void RemoveEntry (ExeFileArchive * archive, u32 id) {
    for (unsigned round = 0; round < FC_CLEANUP_ROUNDS; ++round) {
        FileId lowest, highest;
        if (!ExeFileArchiveGetLinkRange(archive, id, &lowest, &highest))
            return;
        ExeFileArchiveRemove(archive, highest == id ? lowest : highest);
        if (lowest == highest)
            return;
    }
}

//============================================================================
// Check
//============================================================================
// With the writer lock.
static bool IsVerified (u32 fileId) {
    const u32 * at = std::lower_bound(s_verified.begin(), s_verified.end(), fileId);
    return at != s_verified.end() && *at == fileId;
}

static void MarkVerified (u32 fileId) {
    u32 * at = std::lower_bound(s_verified.begin(), s_verified.end(), fileId);
    if (at == s_verified.end() || *at != fileId)
        s_verified.Insert((unsigned)(at - s_verified.begin()), fileId);
}

static bool HoldsCurrent (ExeFileArchive * archive, u32 fileId, u32 baseId) {
    FileId lowest, highest;
    return archive && ExeFileArchiveGetLinkRange(archive, fileId, &lowest, &highest) && lowest == baseId &&
           highest == fileId;
}

// Clears the entry named by id of everything but the wanted file and saved
// ids; true when the walk is over, with *deltaBase set when an older version
// is left to serve as delta base.
static bool CleanUpEntry (ExeFileArchive * archive, u32 id, u32 fileId, u32 baseId, u32 * deltaBase) {
    for (unsigned round = 0; round < FC_CLEANUP_ROUNDS; ++round) {
        FileId lowest, highest;
        if (!ExeFileArchiveGetLinkRange(archive, id, &lowest, &highest))
            return false;
        bool lowNormal  = !(lowest & FC_SAVED_ID_BIT);
        bool highNormal = !(highest & FC_SAVED_ID_BIT);
        if (lowNormal && lowest < baseId) {
            ExeFileArchiveRemove(archive, lowest);
            continue;
        }
        if (highNormal && highest > fileId) {
            ExeFileArchiveRemove(archive, highest);
            continue;
        }
        if (lowNormal && lowest != fileId) {
            MakeSaved(archive, lowest);
            if (id == lowest)
                id = lowest | FC_SAVED_ID_BIT;
            continue;
        }
        if (highNormal && highest != fileId) {
            MakeSaved(archive, highest);
            if (id == highest)
                id = highest | FC_SAVED_ID_BIT;
            continue;
        }
        if (highest == fileId)
            return true;
        // An older version: the highest id first, it is the newest file id.
        u32 high = highest & ~FC_SAVED_ID_BIT;
        u32 low  = lowest & ~FC_SAVED_ID_BIT;
        if (high && high < fileId)
            *deltaBase = high;
        else if (low && low < fileId)
            *deltaBase = low;
        return true;
    }
    LogPrint(LOG_ERROR, "FcArchive: the links of %#x do not settle", id);
    return true;
}

static void RaisePriority (SortFileDepend ** state, unsigned priority, u32 fileId, u32 baseId) {
    TArray<FcDepPair> pairs;
    pairs.Add(FcDepPair{ fileId, baseId });
    FcDepExpand(&pairs, state, false);
    // The record asked for may be missing from the table (the table itself,
    // the executable): it is raised all the same.
    pairs.Add(FcDepPair{ fileId, baseId });
    for (const FcDepPair & pair : pairs) {
        FcWork * rec = FindWork(pair.fileId);
        if (!rec || rec->priority >= priority)
            continue;
        rec->priority = priority;
        LinkWork(rec, rec->list);
    }
    Wake();
}

// Inside the lock: a new record of the file, waiting in the background list.
static FcWork * AddPending (u32 fileId, unsigned priority, u32 baseId) {
    FcWork * rec   = new FcWork();
    rec->fileId    = fileId;
    rec->priority  = priority;
    rec->baseId    = baseId;
    rec->kindFlags = FC_KIND_UNKNOWN;
    s_pending.HashAdd(rec, HashDword(fileId));
    LinkWork(rec, FC_LIST_BACKGROUND);
    return rec;
}

bool FcArchiveCheck (SortFileDepend ** state, unsigned priority, u32 fileId, u32 baseId, u32 * deltaBase,
                     bool * pending) {
    ASSERT(priority < FILECLI_NUM_PRIORITY);
    ASSERT((i32)fileId > 0);
    ASSERT((i32)baseId > 0);
    *deltaBase = 0;
    *pending   = false;

    Lock();
    if (FcWork * rec = FindWork(fileId)) {
        if (priority > rec->priority)
            RaisePriority(state, priority, fileId, baseId);
        *deltaBase = rec->deltaBase;
        *pending   = rec->data || rec->savedDataOnDisk || rec->verifying;
        Unlock();
        return false;
    }

    ExeFileArchive * archive = Primary();
    if (HoldsCurrent(archive, fileId, baseId)) {
        if (priority < FC_VERIFY_PRIORITY || IsVerified(fileId)) {
            Unlock();
            return true;
        }
        // Pending until the step has read it: nothing is asked of the server
        // for a file that may well be sound.
        AddPending(fileId, priority, baseId)->verifying = true;
        *pending = true;
        Wake();
        Unlock();
        return false;
    }
    if (HoldsCurrent(Snapshot(), fileId, baseId)) {
        Unlock();
        return true;
    }

    u32 offered = 0;
    if (archive && !CleanUpEntry(archive, baseId, fileId, baseId, &offered))
        CleanUpEntry(archive, baseId | FC_SAVED_ID_BIT, fileId, baseId, &offered);

    FcWork * rec   = AddPending(fileId, priority, baseId);
    rec->deltaBase = offered;
    *deltaBase     = offered;

    if (archive && ExeFileArchiveFind(archive, fileId, FC_PARKED_STREAM)) {
        rec->savedDataOnDisk = true;
        *pending             = true;
        if (priority >= s_lowestPriority)
            Wake();
    }
    Unlock();
    return false;
}

//============================================================================
// Parking
//============================================================================
static void CloseSaved (FcWork * rec) {
    if (rec->savedFileOpened)
        ExeFileClose(Primary(), rec->fileId, FC_PARKED_STREAM, &rec->savedStream);
    rec->savedFileOpened = false;
    rec->savedStream     = nullptr;
}

static void CloseDelta (FcWork * rec) {
    if (rec->deltaFileOpened)
        ExeFileClose(Primary(), rec->deltaBase | FC_SAVED_ID_BIT, 0, &rec->deltaStream);
    rec->deltaFileOpened = false;
    rec->deltaStream     = nullptr;
}

static void CloseVerify (FcWork * rec) {
    if (rec->verifyStream)
        ExeFileClose(Primary(), rec->fileId, 0, &rec->verifyStream);
    rec->verifyStream = nullptr;
}

static void FreeData (FcWork * rec) {
    MemFree(rec->data);
    rec->data = nullptr;
}

// Nothing received may be lost at exit: the parked copy is found again by
// the next run's check.
static void Park (FcWork * rec) {
    if (!rec->data)
        return;
    ExeFileArchive * archive = Primary();
    if (!rec->savedDataOnDisk && archive) {
        unsigned        dataBytes = rec->compressedBytes ? rec->compressedBytes : rec->outputBytes;
        FcParkedTrailer trailer   = { rec->checksum, rec->outputBytes, rec->compressedBytes };
        unsigned        bytes     = FcParkedBytes(dataBytes);
        u8 *            stream    = (u8 *)MEM_ALLOC(bytes);
        FcParkedBuild(trailer, dataBytes, rec->data, stream);
        ExeFileStream * opened = nullptr;
        if (ExeFileWrite(archive, rec->fileId, FC_PARKED_STREAM, stream, bytes, EXE_FILE_WRITE_UNCOMPRESSED,
                         &opened))
            rec->savedDataOnDisk = true;
        else
            LogPrint(LOG_ERROR, "FcArchive: cannot park file %#x", rec->fileId);
        ExeFileClose(archive, rec->fileId, FC_PARKED_STREAM, &opened);
        MemFree(stream);
    }
    FreeData(rec);
}

//============================================================================
// Hand-over
//============================================================================
void FcArchiveHandOver (u32 fileId, u32 deltaBase, u32 checksum, u32 outputBytes, u32 compressedBytes,
                        void * data) {
    ASSERT(fileId);
    ASSERT(data && outputBytes && compressedBytes);
    CWriterLock lock;
    if (!s_started) {
        MemFree(data);
        return;
    }
    FcWork * rec = FindWork(fileId);
    ASSERT(rec);
    ASSERT(!rec->data);
    ASSERT(!rec->savedDataOnDisk);
    ASSERT(!rec->savedFileOpened);
    ASSERT(!rec->incrementalBloat);
    ASSERT(rec->workLink.IsLinked());

    if (deltaBase != rec->deltaBase) {
        CloseDelta(rec);
        rec->deltaBase = deltaBase;
    }
    if (rec->deltaBase && !rec->deltaFileOpened && Primary()) {
        rec->deltaFileOpened = ExeFileOpen(Primary(), rec->deltaBase | FC_SAVED_ID_BIT, 0, FILE_OPEN_READ,
                                           &rec->deltaStream);
    }
    rec->checksum        = checksum;
    rec->outputBytes     = outputBytes;
    rec->compressedBytes = compressedBytes;
    rec->data            = (u8 *)data;

    if (rec->priority < s_lowestPriority)
        Park(rec);
    else
        Wake();
}

//============================================================================
// Working on a record (without the writer lock: only the guard holder
// touches a record that holds data)
//============================================================================
static bool ReadParked (FcWork * rec, EWorkOutcome * outcome) {
    ExeFileArchive * archive = Primary();
    if (!rec->savedFileOpened) {
        if (!archive || !ExeFileOpen(archive, rec->fileId, FC_PARKED_STREAM, FILE_OPEN_READ, &rec->savedStream)) {
            rec->savedDataOnDisk = false;
            rec->savedStream     = nullptr;
            *outcome             = WORK_NOT_NOW;
            return false;
        }
        rec->savedFileOpened = true;
    }
    if (!ExeFileIsReady(archive, rec->fileId, FC_PARKED_STREAM)) {
        *outcome = WORK_WAIT;
        return false;
    }

    unsigned        bytes  = 0;
    const void *    stream = ExeFileRead(archive, rec->fileId, FC_PARKED_STREAM, &bytes, rec->savedStream);
    FcParkedTrailer trailer;
    unsigned        dataBytes = 0;
    bool            valid     = FcParkedParse(bytes, stream, &trailer, &dataBytes);
    if (valid) {
        rec->checksum        = trailer.checksum;
        rec->outputBytes     = trailer.outputBytes;
        rec->compressedBytes = trailer.compressedBytes;
        rec->data            = (u8 *)MemAllocCopy(stream, dataBytes, 0, __FILE__, __LINE__);
    }
    ExeFileReadRelease(stream);
    CloseSaved(rec);
    if (valid)
        return true;

    LogPrint(LOG_ERROR, "FcArchive: damaged parked copy of file %#x (%u bytes)", rec->fileId, bytes);
    ExeFileArchiveRemove(archive, rec->fileId);
    rec->savedDataOnDisk = false;
    RequestAgain(rec->fileId, rec->baseId);
    *outcome = WORK_NOT_NOW;
    return false;
}

// Both tables are the server's: one that does not list is left alone, and
// the parse of the new one decides what becomes of it.
static void CompareTables (const void * oldData, unsigned oldBytes, const void * newData, unsigned newBytes) {
    TArray<FcDepPair> oldPairs, newPairs;
    if (!FcDepListFile(oldBytes, oldData, &oldPairs) || !FcDepListFile(newBytes, newData, &newPairs)) {
        LogPrint(LOG_ERROR, "FcArchive: a dependency table does not list; files it dropped are kept");
        return;
    }
    auto byBase = [](const FcDepPair & a, const FcDepPair & b) { return a.baseId < b.baseId; };
    std::sort(oldPairs.begin(), oldPairs.end(), byBase);
    std::sort(newPairs.begin(), newPairs.end(), byBase);
    oldPairs.Add(FcDepPair{ (u32)-1, (u32)-1 });
    newPairs.Add(FcDepPair{ (u32)-1, (u32)-1 });

    ExeFileArchive * archive = Primary();
    unsigned         n       = 0;
    for (unsigned o = 0; o + 1 < oldPairs.Count(); ++o) {
        const FcDepPair & old = oldPairs[o];
        while (newPairs[n].baseId < old.baseId)
            ++n;
        if (newPairs[n].baseId == old.baseId)
            continue;
        u32 ids[] = { old.fileId, old.baseId };
        RemoveAll(archive, ids, 2);
        // A saved copy serves only its base id: no id of it may keep its data alive.
        RemoveEntry(archive, old.fileId | FC_SAVED_ID_BIT);
        RemoveEntry(archive, old.baseId | FC_SAVED_ID_BIT);
    }
}

static bool Decompress (FcWork * rec, EWorkOutcome * outcome) {
    ExeFileArchive * archive = Primary();
    if (rec->deltaBase && !rec->deltaFileOpened) {
        rec->deltaFileOpened = archive && ExeFileOpen(archive, rec->deltaBase | FC_SAVED_ID_BIT, 0, FILE_OPEN_READ,
                                                      &rec->deltaStream);
        // The older version went meanwhile: the data then fails its checksum
        // and the whole file is asked for.
        if (!rec->deltaFileOpened) {
            rec->deltaStream = nullptr;
            rec->deltaBase   = 0;
        }
    }
    if (rec->deltaFileOpened && !ExeFileIsReady(archive, rec->deltaBase | FC_SAVED_ID_BIT, 0)) {
        *outcome = WORK_WAIT;
        return false;
    }

    const void * old      = nullptr;
    unsigned     oldBytes = 0;
    if (rec->deltaFileOpened)
        old = ExeFileRead(archive, rec->deltaBase | FC_SAVED_ID_BIT, 0, &oldBytes, rec->deltaStream);

    bool ok     = rec->outputBytes <= FC_FILE_BYTES_MAX;
    u8 * output = nullptr;
    if (ok) {
        output = (u8 *)MEM_ALLOC(rec->outputBytes);
        ok     = CmpDecompress(output, rec->outputBytes, rec->data, rec->compressedBytes, old, oldBytes) != 0;
    }
    if (ok) {
        u8  idBytes[4] = { (u8)rec->fileId, (u8)(rec->fileId >> 8), (u8)(rec->fileId >> 16),
                           (u8)(rec->fileId >> 24) };
        u32 contentCrc = CrcUpdate(0, output, rec->outputBytes);
        u32 crc        = CrcUpdate(contentCrc, idBytes, 4);
        ok             = crc == rec->checksum;
        if (ok && rec->baseId == FC_BASE_PROGRAM) {
            Lock();
            s_program.fileId = rec->fileId;
            s_program.bytes  = rec->outputBytes;
            s_program.crc    = contentCrc;
            Unlock();
        }
    }
    // The old table is compared once its stream is closed: the comparison
    // removes ids, and the server's table may name the old table's own.
    TArray<u8> oldTable;
    if (ok && IsTable(rec->baseId) && old)
        oldTable.Append((const u8 *)old, oldBytes);
    if (old)
        ExeFileReadRelease(old);
    CloseDelta(rec);
    rec->deltaBase = 0;
    if (oldTable.Count())
        CompareTables(oldTable.Data(), oldTable.Count(), output, rec->outputBytes);

    FreeData(rec);
    if (ok) {
        rec->data            = output;
        rec->compressedBytes = 0;
        return true;
    }

    LogPrint(LOG_ERROR, "FcArchive: file %#x fails its checksum", rec->fileId);
    MemFree(output);
    if (rec->savedDataOnDisk) {
        ExeFileArchiveRemove(archive, rec->fileId);
        rec->savedDataOnDisk = false;
    }
    RequestAgain(rec->fileId, rec->baseId);
    *outcome = WORK_NOT_NOW;
    return false;
}

// A server-side map, or a chunk file of a type no download may carry, is
// refused as a damaged download is: its copies go, so that no later start
// finds it, and it is asked for again (from another server the second time).
static bool RefuseForbiddenKind (FcWork * rec) {
    unsigned     type;
    const char * what = FcExpandForbiddenKind(rec->outputBytes, rec->data, &type);
    if (!what)
        return false;
    LogPrint(LOG_ERROR, "FcArchive: %s: file %#x (type %u) is refused", what, rec->fileId, type);
    ExeFileArchive * archive = Primary();
    CloseSaved(rec);
    CloseDelta(rec);
    rec->deltaBase = 0;
    if (archive)
        ExeFileArchiveRemove(archive, rec->fileId);
    rec->savedDataOnDisk = false;
    FreeData(rec);
    RequestAgain(rec->fileId, rec->baseId);
    return true;
}

static bool Store (FcWork * rec, bool final) {
    ExeFileArchive * archive = Primary();
    if (!rec->incrementalBloat) {
        CloseDelta(rec);
        rec->deltaBase       = 0;
        rec->savedDataOnDisk = false;
        if (archive)
            ExeFileArchiveRemove(archive, rec->fileId);
    }

    TArray<u8> newData;
    bool       failed = false;
    // A table is stored as the server sent it: its parse judges it.
    if (!IsTable(rec->baseId)) {
        bool slices = rec->incrementalBloat || (s_holdHeavy && !final);
        do {
            FcExpand(rec->fileId, rec->outputBytes, rec->data, &failed, &newData,
                     slices ? &rec->incrementalBloat : nullptr);
        } while (rec->incrementalBloat && final && !failed);
        if (rec->incrementalBloat && !failed)
            return false;
        rec->incrementalBloat = nullptr;
    }
    if (failed) {
        LogPrint(LOG_ERROR, "FcArchive: file %#x does not expand", rec->fileId);
        FreeData(rec);
        RequestAgain(rec->fileId, rec->baseId);
        return false;
    }

    const void * content = newData.Count() ? (const void *)newData.Data() : rec->data;
    unsigned     bytes   = newData.Count() ? newData.Count() : rec->outputBytes;
    ExeFileStream * opened = nullptr;
    bool written = archive && ExeFileWrite(archive, rec->fileId, 0, content, bytes, 0, &opened);
    if (archive)
        ExeFileClose(archive, rec->fileId, 0, &opened);
    if (!written) {
        LogPrint(LOG_ERROR, "FcArchive: the archive refuses file %#x", rec->fileId);
        FreeData(rec);
        RequestAgain(rec->fileId, rec->baseId);
        return false;
    }

    // The older version served its turn as delta base.
    for (unsigned round = 0; round < FC_CLEANUP_ROUNDS; ++round) {
        FileId lowest, highest;
        if (!ExeFileArchiveGetLinkRange(archive, rec->baseId | FC_SAVED_ID_BIT, &lowest, &highest) ||
            highest <= rec->fileId)
            break;
        ExeFileArchiveRemove(archive, highest);
    }
    if (rec->baseId != rec->fileId) {
        ExeFileArchiveRemove(archive, rec->baseId);
        bool result = ExeFileArchiveLink(archive, rec->baseId, rec->fileId);
        ASSERT(result);
    }

    if (IsTable(rec->baseId))
        OnDependTable(rec->baseId, rec->data, rec->outputBytes);
    return true;
}

// The next stream after `after` that the stored file holds beside the
// download itself (a map's loadable form), its parked copy aside; 0 none.
static u32 NextKeptStream (ExeFileArchive * archive, u32 fileId, u32 after) {
    for (u32 stream = after + 1; stream < FC_PARKED_STREAM; ++stream) {
        if (ExeFileArchiveFind(archive, fileId, stream))
            return stream;
    }
    return 0;
}

// Reads the stored file through its check, every stream of it: the download
// (stream 0) and what its expander keeps beside it, which the game reads in
// its place. A sound one counts as held from now on; a damaged one goes,
// with every id naming its data, and is asked for again whole, to be
// expanded anew.
static EWorkOutcome Verify (FcWork * rec, bool final) {
    ExeFileArchive * archive = Primary();
    if (final || !archive) {
        CloseVerify(rec);
        rec->verifying = false;
        return WORK_DONE;
    }
    bool sound = true;
    while (sound) {
        u32      stream = rec->verifyIndex;
        unsigned bytes  = 0;
        // Gone meanwhile, it is asked for as a damaged one is: the request
        // that found it pending has gone past it and would never ask.
        if (rec->verifyStream || ExeFileOpen(archive, rec->fileId, stream, FILE_OPEN_READ, &rec->verifyStream)) {
            if (!ExeFileIsReady(archive, rec->fileId, stream))
                return WORK_WAIT;
            const void * data = ExeFileRead(archive, rec->fileId, stream, &bytes, rec->verifyStream);
            ExeFileReadRelease(data);
            CloseVerify(rec);
        }
        // A stored download and its expansion are never empty: no bytes is
        // a stream that failed its check.
        if (!bytes) {
            if (stream)
                LogPrint(LOG_ERROR, "FcArchive: stream %u of stored file %#x fails its check", stream, rec->fileId);
            sound = false;
            break;
        }
        rec->verifyIndex = NextKeptStream(archive, rec->fileId, stream);
        if (!rec->verifyIndex)
            break;
    }
    rec->verifying   = false;
    rec->verifyIndex = 0;
    if (sound) {
        Lock();
        MarkVerified(rec->fileId);
        Unlock();
        return WORK_DONE;
    }
    LogPrint(LOG_ERROR, "FcArchive: stored file %#x is damaged or gone; it is fetched again", rec->fileId);
    RemoveEntry(archive, rec->fileId);
    RequestAgain(rec->fileId, rec->baseId);
    return WORK_NOT_NOW;
}

// Whether files asked for at the record's priority or above, other than
// those of its own interactive kind, are still to be stored. A map's
// expansion reads the files it names (its props' models) from the archive;
// asked for with it, they come after it, since a table's dependencies are
// expanded last-listed first, and over a slow connection they are still on
// their way when the map is ready: expanded then, it would fail for want of
// them and be fetched again. It waits for them instead. Files of its kind
// read nothing of each other, so two maps never wait for each other.
static bool AwaitsOtherFiles (const FcWork * rec) {
    Lock();
    bool awaits = false;
    for (FcWork * other = s_pending.Head(); other && !awaits; other = s_pending.Next(other)) {
        awaits = other != rec && other->fileId && other->priority >= rec->priority &&
                 ((other->kindFlags & FC_KIND_UNKNOWN) || !(other->kindFlags & FC_EXPAND_INTERACTIVE));
    }
    Unlock();
    return awaits;
}

static EWorkOutcome Work (FcWork * rec, FcArchiveList list, bool final) {
    if (rec->verifying)
        return Verify(rec, final);
    if (final && !rec->incrementalBloat) {
        Park(rec);
        return WORK_DONE;
    }

    EWorkOutcome outcome = WORK_NOT_NOW;
    if (rec->savedDataOnDisk && !rec->data && !rec->incrementalBloat && !ReadParked(rec, &outcome))
        return outcome;
    if (rec->data && rec->compressedBytes && !Decompress(rec, &outcome))
        return outcome;
    if (!rec->data)
        return WORK_NOT_NOW;

    if (rec->kindFlags & FC_KIND_UNKNOWN) {
        if (IsTable(rec->baseId)) {
            rec->kindFlags = 0;
        }
        else {
            if (RefuseForbiddenKind(rec))
                return WORK_NOT_NOW;
            rec->kindFlags = FcExpandKindFlags(rec->outputBytes, rec->data);
        }
    }
    if (rec->kindFlags & FC_EXPAND_INTERACTIVE) {
        if (!s_clientContext) {
            Park(rec);
            return WORK_DONE;
        }
        if (list == FC_LIST_BACKGROUND || ActiveContext() != s_clientContext)
            return WORK_NEEDS_INTERACTIVE;
        if (!final && AwaitsOtherFiles(rec))
            return WORK_NOT_NOW;
    }
    if (s_holdHeavy && (rec->kindFlags & FC_EXPAND_HEAVY) && !final) {
        // Held back during play: out of memory until the hold ends.
        Park(rec);
        return WORK_NOT_NOW;
    }
    return Store(rec, final) ? WORK_DONE : WORK_WAIT;
}

static bool HasWork (const FcWork * rec) {
    return rec->data || rec->savedDataOnDisk || rec->incrementalBloat || rec->verifying;
}

static void DeleteWork (FcWork * rec) {
    CloseVerify(rec);
    CloseSaved(rec);
    CloseDelta(rec);
    FreeData(rec);
    rec->workLink.Unlink();
    s_pending.HashRemove(rec);
    delete rec;
}

// With the guard held.
static unsigned StepList (FcArchiveList list, bool final) {
    Lock();
    FcWork * rec = s_lists[list].Head();
    for (;;) {
        while (rec && (!rec->fileId || (!final && !HasWork(rec))))
            rec = s_lists[list].Next(rec);
        if (!rec) {
            Unlock();
            return FC_STEP_NOTHING;
        }
        bool held = s_holdHeavy && (rec->kindFlags & FC_EXPAND_HEAVY) && !(rec->kindFlags & FC_KIND_UNKNOWN);
        if (!final && (held || rec->priority < s_lowestPriority)) {
            // What waits for the hold to end waits in the archive, not in memory.
            if (held && !rec->incrementalBloat)
                Park(rec);
            Unlock();
            return FC_STEP_NOTHING;
        }
        Unlock();
        EWorkOutcome outcome = Work(rec, list, final);
        Lock();
        switch (outcome) {
            case WORK_DONE:
                DeleteWork(rec);
                Unlock();
                return FC_STEP_FINISHED;
            case WORK_WAIT:
                if (final) {
                    DeleteWork(rec);
                    Unlock();
                    return FC_STEP_FINISHED;
                }
                Unlock();
                return FC_STEP_WAIT;
            case WORK_NOT_NOW:
                // A file dropped and asked for again must not hold up those
                // behind it until it comes back.
                if (!final && !HasWork(rec)) {
                    rec = s_lists[list].Next(rec);
                    break;
                }
                if (final) {
                    DeleteWork(rec);
                    Unlock();
                    return FC_STEP_FINISHED;
                }
                Unlock();
                return FC_STEP_NOTHING;
            case WORK_NEEDS_INTERACTIVE: {
                ASSERT(list == FC_LIST_BACKGROUND);
                FcWork * next = s_lists[list].Next(rec);
                LinkWork(rec, FC_LIST_FOREGROUND);
                rec = next;
                break;
            }
            DEFAULT_FATAL(outcome);
        }
    }
}

static bool TakeGuard () {
    return !s_stepGuard.exchange(true);
}

static void ReleaseGuard () {
    s_stepGuard.store(false);
}

static void Drain (FcArchiveList list) {
    while (StepList(list, true) != FC_STEP_NOTHING) {
    }
}

//============================================================================
// Steps
//============================================================================
unsigned FcArchiveStep (FcArchiveList list, bool final) {
    if (!s_started)
        return FC_STEP_NOTHING;
    if (list == FC_LIST_FOREGROUND) {
        ASSERT(s_clientContext);
        ASSERT(s_clientContext == ActiveContext());
    }
    if (!TakeGuard())
        return FC_STEP_NOTHING;
    unsigned result = StepList(list, final);
    ReleaseGuard();
    return result;
}

static int TimerProc (void *) {
    if (s_manual)
        return EXE_TIMER_STOP;
    if (!TakeGuard())
        return 1;
    unsigned result = StepList(FC_LIST_BACKGROUND, false);
    ReleaseGuard();
    int next = EXE_TIMER_STOP;
    if (result == FC_STEP_WAIT || result == FC_STEP_FINISHED)
        next = s_holdHeavy ? 1 : 0;
    OnArchiveStep(result == FC_STEP_FINISHED);
    return next;
}

static void OnQuit () {
    while (!TakeGuard())
        ExeSleep(1);
    Lock();
    for (FcWork * rec = s_lists[FC_LIST_FOREGROUND].Head(); rec;) {
        if (!rec->fileId) {
            rec = s_lists[FC_LIST_FOREGROUND].Next(rec);
            continue;
        }
        Unlock();
        EWorkOutcome outcome = Work(rec, FC_LIST_FOREGROUND, true);
        ASSERT(outcome != WORK_NEEDS_INTERACTIVE);
        Lock();
        DeleteWork(rec);
        rec = s_lists[FC_LIST_FOREGROUND].Head();
    }
    s_clientContext = nullptr;
    Unlock();
    ReleaseGuard();
}

//============================================================================
// Life
//============================================================================
void FcArchiveStart (HArchive primary, HArchive snapshot) {
    Lock();
    ASSERT(!s_started);
    InitLists();
    if (!s_pending.SlotCount())
        s_pending.HashSetSlotCount(8);
    s_primary        = primary;
    s_snapshot       = snapshot;
    s_lowestPriority = 1;
    s_holdHeavy      = false;
    s_clientContext  = ActiveContext();
    s_started        = true;
    Unlock();
    if (s_clientContext)
        FcContextOnQuit(OnQuit);
    ExeTimerCreate(&s_timer, TimerProc, EXE_TIMER_STOP, nullptr, FcGetPropContext());
}

void FcArchiveStop () {
    if (!s_started)
        return;
    ExeTimerDelete(s_timer, EXE_TIMER_DELETE_WAIT);
    s_timer = nullptr;
    while (!TakeGuard())
        ExeSleep(1);
    ASSERT(!s_clientContext);
    Drain(FC_LIST_FOREGROUND);
    Drain(FC_LIST_BACKGROUND);
    Lock();
    ASSERT(!s_pending.Head());
    s_verified.Free();
    s_primary  = nullptr;
    s_snapshot = nullptr;
    s_started  = false;
    Unlock();
    ReleaseGuard();
}

void FcArchiveSetMode (unsigned lowestPriority, bool holdHeavy) {
    Lock();
    s_lowestPriority = lowestPriority;
    s_holdHeavy      = holdHeavy;
    Wake();
    Unlock();
}

void FcArchiveDemoteAll () {
    Lock();
    for (FcWork * rec = s_pending.Head(); rec; rec = s_pending.Next(rec)) {
        rec->priority = 0;
        LinkWork(rec, rec->list);
    }
    Unlock();
}

void FcArchiveRelink () {
    ExeFileArchive * archive = Primary();
    if (!archive)
        return;
    TArray<FcDepPair> table;
    FcDepListAll(&table);
    std::sort(table.begin(), table.end(), [](const FcDepPair & a, const FcDepPair & b) { return a.baseId < b.baseId; });
    TArray<ArcCopyRecord> records;

    Lock();
    ExeFileArchiveSetFlushMode(archive, 0);
    ExeFileArchiveListFiles(archive, &records);
    std::sort(records.begin(), records.end(), [](const ArcCopyRecord & a, const ArcCopyRecord & b) {
        return a.lowestFileId < b.lowestFileId;
    });
    u32 last = 0;
    for (const ArcCopyRecord & record : records) {
        u32 baseId = record.lowestFileId;
        if (baseId < FC_FIRST_GAME_BASE || (baseId & FC_SAVED_ID_BIT) || baseId == last)
            continue;
        last = baseId;
        const FcDepPair * entry = std::lower_bound(table.begin(), table.end(), baseId,
                                                   [](const FcDepPair & pair, u32 key) { return pair.baseId < key; });
        if (entry == table.end() || entry->baseId != baseId || entry->fileId == record.highestFileId)
            continue;
        u32 oldFileId = record.highestFileId;
        MakeSaved(archive, baseId);
        if (oldFileId != baseId && !(oldFileId & FC_SAVED_ID_BIT))
            MakeSaved(archive, oldFileId);
    }
    ExeFileArchiveSetFlushMode(archive, 1);
    Unlock();
}

//============================================================================
// Test seams
//============================================================================
void FcArchiveSetSinkForTest (const FcArchiveSink * sink) {
    s_sink = sink;
}

void FcArchiveSetManualForTest (bool manual) {
    s_manual = manual;
}

bool FcGetReceivedProgram (u32 fileId, unsigned * bytes, u32 * crc) {
    CWriterLock lock;
    if (!fileId || s_program.fileId != fileId)
        return false;
    *bytes = s_program.bytes;
    *crc   = s_program.crc;
    return true;
}
