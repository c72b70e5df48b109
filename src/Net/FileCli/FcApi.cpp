// FcApi: the file client's request logic: tasks, file records, the in-flight window, completion and cancellation.
#include "Net/FileCli/FcInt.h"

#include "Base/Os/Win32/Exe/Exe.h"
#include "Base/Os/Win32/Exe/ExeTimer.h"
#include "Base/Os/Win32/OsLock.h"
#include "Base/Rtl/Exe/ExeFile.h"
#include "Base/Rtl/Hash.h"
#include "Base/Rtl/List.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Prop.h"

#include <new>
#include <stddef.h>

//============================================================================
// Settings
//============================================================================
// The server sends what is asked in the order asked, so the window only has
// to keep it busy: 32 files in flight, asked for in batches of 16 pairs (the
// most one request message carries). A new batch waits until a whole one
// fits, so that requests stay few and full.
#define FC_IN_FLIGHT_MAX  32u
#define FC_BATCH_PAIRS    FC_REQUEST_PAIRS_MAX

// How long a fatal end waits for the archive to commit the removal of a
// corrupt table; a medium that takes longer loses it, and the next start
// ends the same way.
#define FC_COMMIT_WAIT_MS 10000

// Client flags.
enum {
    FC_FLAG_SERVER      = 0x01,   // a current server is chosen
    FC_FLAG_INFO_SEEN   = 0x02,   // server information arrived at least once
    FC_FLAG_REQUESTED   = 0x04,   // the first request was made
    FC_FLAG_TABLE_TIMER = 0x08,   // the one-shot table load timer was created
    FC_FLAG_TABLE       = 0x10,   // the dependency table is loaded
    FC_FLAG_APPLYING    = 0x40,   // the table is being applied to the archive
};

// Record flags.
enum : u32 {
    FC_FILE_COUNTED = 0x80000000u,  // counted in downloadIndex
    FC_FILE_CORRUPT = 0x40000000u,  // once received corrupt: ask for it whole
};

// Task flags.
enum {
    FC_TASK_NO_DEPENDS  = 0x01,
    FC_TASK_WHOLE_TABLE = 0x04,
};

//============================================================================
// Records
//============================================================================
struct FcFile {
    THashLink hashLink;     // keyed by file id; markers are never hashed
    TLink     reqLink;      // the in-flight list
    unsigned  refs;
    u32       fileId;       // 0: a cancel marker
    u32       baseId;
    u32       deltaBase;
    u32       flags;
};

struct FcTask {
    TLink            link;
    unsigned         priority;
    unsigned         sequence;
    unsigned         cursor;
    void *           eventContext;
    PropContext *    propContext;
    unsigned         flags;
    TArray<u32>      baseIds{64};
    TArray<FcFile *> files{64};
};

//============================================================================
// State, under s_lock
//============================================================================
static OsCritSect           s_lock;
static TList<FcTask>        s_tasks(offsetof(FcTask, link));
static THash<FcFile>        s_files(offsetof(FcFile, hashLink));
static TList<FcFile>        s_inFlight(offsetof(FcFile, reqLink));
static unsigned             s_inFlightCount;     // records of the in-flight list, markers not counted
static unsigned             s_flags;
static u32                  s_build;
static u32                  s_tableFileId;
static u32                  s_spare;
static HArchive             s_primary;
static HArchive             s_snapshot;
static PropContext *        s_propContext;
static ExeTimer *           s_tableTimer;
static SortFileDepend *     s_sortState;

static unsigned             s_indexTotal;
static unsigned             s_downloadIndex;
static unsigned             s_noTransferCount;
static unsigned             s_bloatIndex;

static void FcContextDestroy (void * slotValue);

// The lock must work before FcInitialize: property contexts end, and ask for
// their tasks to be freed, whether or not the client ever started.
static struct FcApiStatics {
    FcApiStatics () {
        OsCritSectInit(&s_lock);
        s_files.HashSetSlotCount(8);
        PropRegisterDestroyProc(PROP_SLOT_FILECLI, FcContextDestroy);
    }
} s_statics;

//============================================================================
// The client lock
//
// The server layer delivers its notices when it leaves its own lock, which
// may be inside a call this client makes while it walks its lists: a notice
// that arrives so waits until the outermost holder of the client lock is
// done, and is handled then, before the lock is left.
//============================================================================
enum {
    FC_NOTICE_SERVER_INFO,
    FC_NOTICE_CANCEL_ACK,
};
struct FcNotice {
    unsigned kind;
    u32      a;
    u32      b;
    u32      c;
};
static TArray<FcNotice> s_notices;
static unsigned         s_lockDepth;

static void ServerInfo (u32 build, u32 tableFileId, u32 spare);
static void CancelAck (u32 fileId);

static void DrainNotices () {
    while (s_notices.Count()) {
        FcNotice notice = s_notices[0];
        s_notices.DeleteOrdered(0);
        if (notice.kind == FC_NOTICE_SERVER_INFO)
            ServerInfo(notice.a, notice.b, notice.c);
        else
            CancelAck(notice.a);
    }
}

class CFcLock {
public:
    CFcLock () {
        OsCritSectEnter(&s_lock);
        ++s_lockDepth;
    }
    ~CFcLock () {
        if (s_lockDepth == 1)
            DrainNotices();
        --s_lockDepth;
        OsCritSectLeave(&s_lock);
    }
    CFcLock (const CFcLock &)             = delete;
    CFcLock & operator= (const CFcLock &) = delete;
    // True inside another holder's work on this thread.
    static bool Nested () { return s_lockDepth > 1; }
};

//============================================================================
// File records
//============================================================================
static FcFile * FileFind (u32 fileId) {
    return (FcFile *)s_files.FindIf(HashDword(fileId), [fileId](void * node) {
        return ((const FcFile *)node)->fileId == fileId;
    });
}

static FcFile * FileCreate (u32 fileId, u32 baseId) {
    FcFile * file    = new (MemAlloc(sizeof(FcFile), 0, __FILE__, __LINE__)) FcFile;
    file->refs       = 0;
    file->fileId     = fileId;
    file->baseId     = baseId;
    file->deltaBase  = 0;
    file->flags      = 0;
    if (fileId) {
        s_files.HashAdd(file, HashDword(fileId));
        ++s_indexTotal;
    }
    return file;
}

static void FileRelease (FcFile * file) {
    ASSERT(file->refs);
    if (--file->refs)
        return;
    ASSERT(!file->reqLink.IsLinked());
    if (file->fileId) {
        s_files.HashRemove(file);
        // A record that ends without its data having arrived still counts as
        // downloaded, so that the progress figures meet at the end.
        if (!(file->flags & FC_FILE_COUNTED)) {
            ++s_downloadIndex;
            ++s_noTransferCount;
        }
        ++s_bloatIndex;
    }
    file->~FcFile();
    MemFree(file);
}

static void InFlightAdd (FcFile * file) {
    ++file->refs;
    s_inFlight.LinkTail(file);
    if (file->fileId && ++s_inFlightCount == 1)
        FcSrvSetTransfersActive(true);
}

static void InFlightRemove (FcFile * file) {
    s_inFlight.Unlink(file);
    if (file->fileId && --s_inFlightCount == 0)
        FcSrvSetTransfersActive(false);
    FileRelease(file);
}

static void InFlightRemoveAll () {
    while (FcFile * file = s_inFlight.Head())
        InFlightRemove(file);
}

//============================================================================
// Tasks
//============================================================================
static FcTask * TaskFind (unsigned sequence, PropContext * context) {
    for (FcTask * task = s_tasks.Head(); task; task = s_tasks.Next(task)) {
        if (task->propContext == context && (!sequence || task->sequence == sequence))
            return task;
    }
    return nullptr;
}

static void TaskFree (FcTask * task) {
    for (FcFile * file : task->files)
        FileRelease(file);
    task->files.SetCount(0);
    s_tasks.Unlink(task);
    task->~FcTask();
    MemFree(task);
}

static void ResetCursors () {
    for (FcTask * task = s_tasks.Head(); task; task = s_tasks.Next(task))
        task->cursor = 0;
}

// Sequence numbers count in the requesting context's file-client slot.
static unsigned TaskNextSequence () {
    unsigned sequence = (unsigned)(uintptr_t)PropGet(PROP_SLOT_FILECLI) + 1;
    if (!sequence)
        sequence = 1;
    PropSet(PROP_SLOT_FILECLI, (void *)(uintptr_t)sequence);
    return sequence;
}

static FcTask * TaskCreate (unsigned priority, bool atHead) {
    ASSERT(priority < FILECLI_NUM_PRIORITY);
    FcTask * task       = new (MemAlloc(sizeof(FcTask), 0, __FILE__, __LINE__)) FcTask;
    task->priority      = priority;
    task->sequence      = TaskNextSequence();
    task->cursor        = 0;
    // Outside every property context (start-up code, tools) nobody hears the bit.
    task->eventContext  = PropContextGet() ? FcContextActive() : nullptr;
    task->propContext   = PropContextGet();
    task->flags         = 0;
    ASSERT_TEXT(!TaskFind(task->sequence, task->propContext), "!TaskFind(sequence)");

    FcTask * before = nullptr;
    if (!atHead) {
        for (before = s_tasks.Head(); before; before = s_tasks.Next(before)) {
            if (before->priority < priority)
                break;
        }
        s_tasks.Link(task, LIST_LINK_BEFORE, before);
    }
    else {
        s_tasks.LinkHead(task);
    }
    return task;
}

// Appends the file to the task unless the archive already holds it.
static void TaskAddFile (FcTask * task, u32 fileId, u32 baseId) {
    if (!fileId)
        return;
    u32  deltaBase = 0;
    bool pending   = false;
    if (FcArchiveCheck(&s_sortState, task->priority, fileId, baseId, &deltaBase, &pending))
        return;
    FcFile * file = FileFind(fileId);
    if (!file) {
        file = FileCreate(fileId, baseId);
        if (pending) {
            // Its data already waits in the archive: no transfer will count it.
            file->flags |= FC_FILE_COUNTED;
            ++s_downloadIndex;
            ++s_noTransferCount;
        }
    }
    ++file->refs;
    task->files.Add(file);
}

// The executable, the table and a file asked for again work before the table
// is loaded: they need no expansion and go ahead of every other task.
static FcTask * TaskCreateInternal (u32 fileId, u32 baseId) {
    FcTask * task = TaskCreate(2, true);
    TaskAddFile(task, fileId, baseId);
    return task;
}

// False stops the walk over the tasks: base ids wait for the table.
static bool TaskExpand (FcTask * task) {
    if (!task->baseIds.Count())
        return true;
    if (!(s_flags & FC_FLAG_TABLE))
        return false;

    TArray<FcDepPair> pairs;
    if (task->flags & FC_TASK_WHOLE_TABLE) {
        FcDepListAll(&pairs);
    }
    else {
        for (u32 baseId : task->baseIds) {
            ASSERT(baseId);
            pairs.Add(FcDepPair{ 0, baseId });
        }
    }
    FcDepExpand(&pairs, &s_sortState, (task->flags & FC_TASK_NO_DEPENDS) != 0);
    for (const FcDepPair & pair : pairs)
        TaskAddFile(task, pair.fileId, pair.baseId);
    task->baseIds.SetCount(0);
    return true;
}

//============================================================================
// Issuing and completing
//============================================================================
static void IssueRequests () {
    if (!(s_flags & FC_FLAG_SERVER))
        return;

    FcFilePair batch[FC_BATCH_PAIRS];
    unsigned   batchCount = 0;
    bool       full       = false;
    for (FcTask * task = s_tasks.Head(); task && !full; task = s_tasks.Next(task)) {
        if (!TaskExpand(task))
            break;
        for (; task->cursor < task->files.Count(); ++task->cursor) {
            FcFile * file = task->files[task->cursor];
            if (file->reqLink.IsLinked())
                continue;
            u32  deltaBase = 0;
            bool pending   = false;
            if (FcArchiveCheck(&s_sortState, task->priority, file->fileId, file->baseId, &deltaBase, &pending)
                || pending)
                continue;
            if (s_inFlightCount >= FC_IN_FLIGHT_MAX
                || (!batchCount && FC_IN_FLIGHT_MAX - s_inFlightCount < FC_BATCH_PAIRS)) {
                full = true;
                break;
            }
            file->deltaBase = (file->flags & FC_FILE_CORRUPT) ? 0 : deltaBase;
            InFlightAdd(file);
            batch[batchCount++] = FcFilePair{ file->fileId, file->deltaBase };
            if (batchCount == FC_BATCH_PAIRS) {
                FcSrvSendRequest(batch, batchCount);
                batchCount = 0;
            }
        }
    }
    if (batchCount)
        FcSrvSendRequest(batch, batchCount);
}

// Drops from every expanded task the files the archive now holds, and ends
// the tasks left with none. Records past the cursor were never sent and need
// no look unless minIndex asks for them (after a cancel).
static void CompleteTasks (unsigned minIndex) {
    FcTask * next;
    for (FcTask * task = s_tasks.Head(); task; task = next) {
        next = s_tasks.Next(task);
        if (task->baseIds.Count())
            continue;
        unsigned limit = task->cursor > minIndex ? task->cursor : minIndex;
        if (limit > task->files.Count())
            limit = task->files.Count();
        for (unsigned index = 0; index < limit;) {
            FcFile * file      = task->files[index];
            u32      deltaBase = 0;
            bool     pending   = false;
            bool present = FcArchiveCheck(&s_sortState, task->priority, file->fileId, file->baseId, &deltaBase,
                                          &pending);
            if (!present || pending) {
                ++index;
                continue;
            }
            task->files.DeleteOrdered(index);
            FileRelease(file);
            --limit;
            if (index < task->cursor)
                --task->cursor;
        }
        if (!task->files.Count()) {
            FcContextSetBit(task->eventContext, task->sequence);
            TaskFree(task);
        }
    }
}

static void IssueAndComplete () {
    IssueRequests();
    CompleteTasks(0);
}

//============================================================================
// The dependency table
//============================================================================
static void TableApply () {
    s_flags |= FC_FLAG_APPLYING;
    FcArchiveRelink();
    s_flags |= FC_FLAG_TABLE | FC_FLAG_APPLYING;
}

// A table that does not parse would end every later start the same way:
// remove it, so that the next start downloads it again, and commit first.
[[noreturn]] static void TableCorrupt (u32 fileId, unsigned code) {
    FileArchiveRemove(s_primary, fileId);
    FileArchiveRemove(s_primary, FC_BASE_DEPEND_TABLE);
    FileArchiveSetFlushMode(s_primary, 1);
    // The commit runs on the executive's workers; ending before it is on the
    // medium would keep the table for the next start.
    if (ExeFileArchive * store = s_primary ? FileArchiveGetStore(s_primary) : nullptr) {
        u32 start = ExeTimeGetMs();
        while (!ExeFileArchiveIsCommitted(store) && (i32)(ExeTimeGetMs() - start) < FC_COMMIT_WAIT_MS)
            ExeSleep(1);
    }
    ExeFatal("File %#x:%#x corrupt (%u)", fileId, FC_BASE_DEPEND_TABLE, code);
}

// The parse code of the table held by the archive as fileId, or false when
// the archive cannot give its content.
static bool TableParseFrom (HArchive archive, u32 fileId, unsigned * code) {
    unsigned error = 0;
    HFile    file  = FileOpenArchive(archive, fileId, 0, FILE_OPEN_READ, &error);
    if (!file) {
        LogPrint(LOG_ERROR, "FcApi: dependency table %#x unreadable (%u)", fileId, error);
        return false;
    }
    unsigned     bytes = 0;
    const void * data  = FileRead(file, &bytes);
    *code = data ? FcDepParse(bytes, data) : (unsigned)FC_DEP_SHORT;
    if (data)
        FileReadRelease(file, data);
    HandleClose(file);
    return true;
}

static void TableLoad () {
    u32      fileId = s_tableFileId;
    unsigned code   = 0;
    if (s_snapshot && FileArchiveFileExists(s_snapshot, fileId, 0) && TableParseFrom(s_snapshot, fileId, &code)) {
        if (code == FC_DEP_OK) {
            TableApply();
            return;
        }
        LogPrint(LOG_ERROR,
                 "Static archive contained corrupt depend table for file %u. Attempting to load from primary archive.",
                 fileId);
    }
    if (!s_primary || !FileArchiveFileExists(s_primary, fileId, 0) || !TableParseFrom(s_primary, fileId, &code)) {
        TaskCreateInternal(fileId, FC_BASE_DEPEND_TABLE);
        return;
    }
    if (code != FC_DEP_OK)
        TableCorrupt(fileId, code);
    TableApply();
}

static int TableTimerProc (void *) {
    CFcLock lock;
    if (s_tableFileId && !(s_flags & FC_FLAG_TABLE)) {
        TableLoad();
        IssueAndComplete();
    }
    return EXE_TIMER_STOP;
}

// The table is loaded once a server has told its file id and someone wants files.
static void TableTimerRule () {
    if ((s_flags & (FC_FLAG_INFO_SEEN | FC_FLAG_REQUESTED)) != (FC_FLAG_INFO_SEEN | FC_FLAG_REQUESTED))
        return;
    if (s_flags & FC_FLAG_TABLE_TIMER)
        return;
    s_flags |= FC_FLAG_TABLE_TIMER;
    ExeTimerCreate(&s_tableTimer, TableTimerProc, 0, nullptr, s_propContext);
}

//============================================================================
// Property contexts
//============================================================================
// Called with the ending context current.
static void FcContextDestroy (void *) {
    CFcLock lock;
    PropContext *   context = PropContextGet();
    while (FcTask * task = TaskFind(0, context))
        TaskFree(task);
}

//============================================================================
// Public calls
//============================================================================
void FcInitialize (HArchive primary, HArchive snapshot, bool fqdn) {
    ASSERT(!s_propContext);
    s_primary     = primary;
    s_snapshot    = snapshot;
    s_propContext = PropContextCreate(PROP_FLAG_NO_CREATE);
    FcArchiveStart(primary, snapshot);
    FcSrvInitialize(fqdn);
}

void FcShutdown () {
    // The server layer and the timer call in under the client lock: stop them
    // without holding it.
    FcSrvShutdown();
    if (s_tableTimer) {
        ExeTimerDelete(s_tableTimer, EXE_TIMER_DELETE_WAIT);
        s_tableTimer = nullptr;
    }
    FcArchiveStop();

    {
        CFcLock lock;
        InFlightRemoveAll();
        while (FcTask * task = s_tasks.Head())
            TaskFree(task);
    }
    if (s_propContext) {
        PropContextDestroy(s_propContext);
        s_propContext = nullptr;
    }

    CFcLock lock;
    s_build       = 0;
    s_tableFileId = 0;
    s_spare       = 0;
    s_flags       = 0;
    s_primary     = nullptr;
    s_snapshot    = nullptr;
    if (s_sortState) {
        FcDepFreeState(s_sortState);
        s_sortState = nullptr;
    }
    FcDepClear();
}

unsigned FcRequest (const u32 * baseIds, unsigned count, unsigned flags) {
    ASSERT(baseIds);
    for (unsigned index = 0; index < count; ++index)
        ASSERT_TEXT(baseIds[index], "baseId");

    CFcLock lock;
    FcTask * task = TaskCreate(flags & FC_REQUEST_PRIORITY_MASK, false);
    task->baseIds.Append(baseIds, count);
    if (flags & FC_REQUEST_NO_DEPENDS)
        task->flags |= FC_TASK_NO_DEPENDS;
    if (flags & FC_REQUEST_WHOLE_TABLE)
        task->flags |= FC_TASK_WHOLE_TABLE;
    unsigned sequence = task->sequence;

    s_flags |= FC_FLAG_REQUESTED;
    TableTimerRule();
    IssueAndComplete();
    return sequence;
}

unsigned FcRequestProgram () {
    CFcLock lock;
    ASSERT_TEXT(s_build, "s_programFileId");
    unsigned sequence = TaskCreateInternal(s_build, FC_BASE_PROGRAM)->sequence;
    IssueAndComplete();
    return sequence;
}

void FcCancel (unsigned sequence) {
    CFcLock lock;
    FcTask * task = TaskFind(sequence, PropContextGet());
    if (!task)
        return;
    TaskFree(task);
    if (s_tasks.Empty() && (s_flags & FC_FLAG_SERVER)) {
        // Files already on their way are still taken up to this marker; the
        // server's acknowledgement says where its sending stopped.
        InFlightAdd(FileCreate(0, 0));
        FcSrvSendCancelAll();
    }
    FcArchiveDemoteAll();
    CompleteTasks((unsigned)-1);
}

unsigned FcGetRequestState (unsigned sequence) {
    CFcLock lock;
    if (!TaskFind(sequence, PropContextGet()))
        return FILECLI_STATE_DONE;
    return FcSrvGetState();
}

unsigned FcGetBuild (unsigned * build) {
    ASSERT(build);
    CFcLock lock;
    *build = s_build;
    if (s_build)
        return FILECLI_STATE_DONE;
    return FcSrvGetState();
}

unsigned FcGetProgress (FcProgress * progress) {
    ASSERT_TEXT(progress, "progress");
    CFcLock lock;
    FcSrvGetProgress(&progress->fileBytes, &progress->fileSize, &progress->totalBytes);
    progress->downloadIndex   = s_downloadIndex;
    progress->noTransferCount = s_noTransferCount;
    progress->bloatIndex      = s_bloatIndex;
    progress->totalFileCount  = s_indexTotal;
    bool unexpanded = false;
    for (FcTask * task = s_tasks.Head(); task && !unexpanded; task = s_tasks.Next(task))
        unexpanded = task->baseIds.Count() != 0;
    progress->waiting = (!s_build || unexpanded) ? 1 : 0;

    if (s_build && s_tasks.Empty() && !s_files.Head()) {
        ASSERT_TEXT(progress->downloadIndex == s_indexTotal, "progress->downloadIndex == s_indexTotal");
        ASSERT_TEXT(progress->bloatIndex == s_indexTotal, "progress->bloatIndex == s_indexTotal");
        return FILECLI_STATE_DONE;
    }
    return FcSrvGetState();
}

void FcSetMode (u32 mode) {
    FcArchiveSetMode(mode & FC_MODE_PRIORITY_MASK, (mode & FC_MODE_HOLD_HEAVY) != 0);
    FcSrvSetProfile((mode & FC_MODE_PROFILE_1) ? 1 : 0);
}

bool FcPump () {
    bool finished = FcArchiveStep(FC_LIST_FOREGROUND, false) == FC_STEP_FINISHED;
    FcOnArchiveStep(finished);
    return finished;
}

PropContext * FcGetPropContext () {
    return s_propContext;
}

unsigned FcGetClientPort () {
    return FcSrvGetClientPort();
}

//============================================================================
// Calls of the server layer and the archive writer
//============================================================================
static void ServerInfo (u32 build, u32 tableFileId, u32 spare) {
    if (!build) {
        // The current server is lost: what was in flight is asked again of the next one.
        s_flags &= ~FC_FLAG_SERVER;
        ResetCursors();
        InFlightRemoveAll();
        return;
    }
    if (!(s_flags & FC_FLAG_INFO_SEEN)) {
        s_build       = build;
        s_tableFileId = tableFileId;
        s_spare       = spare;
    }
    s_flags |= FC_FLAG_SERVER | FC_FLAG_INFO_SEEN;
    TableTimerRule();
    IssueAndComplete();
}

void FcOnServerInfo (u32 build, u32 tableFileId, u32 spare) {
    CFcLock lock;
    if (CFcLock::Nested())
        s_notices.Add(FcNotice{ FC_NOTICE_SERVER_INFO, build, tableFileId, spare });
    else
        ServerInfo(build, tableFileId, spare);
}

bool FcOnFileReceived (u32 fileId, u32 checksum, u32 outputBytes, u32 compressedBytes, void * data) {
    ASSERT(data);
    ASSERT(outputBytes);
    ASSERT(compressedBytes);
    CFcLock lock;
    // Only what is still asked for reaches the archive writer: a file sent
    // twice, or never asked for, finds no record in flight.
    FcFile * file = FileFind(fileId);
    if (!file || !file->reqLink.IsLinked()) {
        LogPrint(LOG_ERROR, "FcApi: file %#x was not asked for", fileId);
        MemFree(data);
        return false;
    }
    FcArchiveHandOver(fileId, file->deltaBase, checksum, outputBytes, compressedBytes, data);
    if (!(file->flags & FC_FILE_COUNTED)) {
        file->flags |= FC_FILE_COUNTED;
        ++s_downloadIndex;
    }
    InFlightRemove(file);
    IssueAndComplete();
    return true;
}

static void CancelAck (u32 fileId) {
    FcFile * marker = s_inFlight.Head();
    while (marker && marker->fileId)
        marker = s_inFlight.Next(marker);
    if (!marker) {
        LogPrint(LOG_ERROR, "FcApi: cancel acknowledged for %#x without a cancel", fileId);
        return;
    }
    // The file the server was still sending stays: it is taken when it ends.
    FcFile * first = s_inFlight.Head();
    for (FcFile * file = first; file != marker; file = s_inFlight.Next(file)) {
        if (file->fileId == fileId) {
            first = s_inFlight.Next(file);
            break;
        }
    }
    for (FcFile * file = first;;) {
        FcFile * next = s_inFlight.Next(file);
        InFlightRemove(file);
        if (file == marker)
            break;
        file = next;
    }
    ResetCursors();
    IssueAndComplete();
}

void FcOnCancelAck (u32 fileId) {
    CFcLock lock;
    if (CFcLock::Nested())
        s_notices.Add(FcNotice{ FC_NOTICE_CANCEL_ACK, fileId, 0, 0 });
    else
        CancelAck(fileId);
}

void FcRequestAgain (u32 fileId, u32 baseId) {
    if (PropIsDefault())
        return;
    CFcLock lock;
    FcFile * file   = FileFind(fileId);
    bool     second = file && (file->flags & FC_FILE_CORRUPT);
    // The task holds the record before the server is dropped; the loss
    // empties the in-flight list once this call is done.
    TaskCreateInternal(fileId, baseId);
    if ((file = FileFind(fileId)) != nullptr)
        file->flags |= FC_FILE_CORRUPT;
    if (second) {
        // The second bad copy: the server may be the fault.
        FcSrvDropCurrent();
    }
    IssueAndComplete();
}

void FcOnDependTable (u32 baseId, const void * data, unsigned bytes) {
    CFcLock lock;
    switch (baseId) {
        case FC_BASE_DEPEND_TABLE:
            break;
        DEFAULT_FATAL(baseId);
    }
    unsigned code = FcDepParse(bytes, data);
    if (code != FC_DEP_OK)
        TableCorrupt(s_tableFileId, code);
    TableApply();
    IssueAndComplete();
}

void FcOnArchiveStep (bool finished) {
    CFcLock lock;
    IssueRequests();
    if (finished)
        CompleteTasks(0);
}

