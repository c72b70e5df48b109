// DnApi: the download API: the game's requests for archive files, their priorities, batching and callbacks.
#include "Game/Download/DnInt.h"
#include "Game/Download/DownloadForTest.h"
#include "Game/Download/Download.h"

#include "Base/Os/Win32/Exe/Exe.h"
#include "Base/Rtl/Array.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/List.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Prop.h"
#include "Game/Const/Const.h"

#include <new>

#define DN_IDS_CHUNK 64
// The sequence of a tracked request that was held back and not submitted.
#define DN_NOT_SUBMITTED ((unsigned)-1)

// The file-client mode word of each batching mode.
#define DN_MODE_WORD_DIRECT  (1u)
#define DN_MODE_WORD_BATCH   (FC_MODE_HOLD_HEAVY | 2u)
#define DN_MODE_WORD_PROFILE (FC_MODE_PROFILE_1 | FC_MODE_HOLD_HEAVY | 2u)

#define DN_CANCELABLE_FLAGS (DOWNLOAD_FLAG_CANCELABLE | DOWNLOAD_FLAG_CANCELABLE_EXTRA)

// A cancelable request, kept so that it can be canceled, or held back and
// submitted again after a cinematic.
struct DnTracked {
    TLink         link;
    TArray<u32>   baseIds;
    unsigned      flags;
    unsigned      sequence;

    DnTracked () : baseIds(DN_IDS_CHUNK), flags(0), sequence(DN_NOT_SUBMITTED) {}
};
typedef LIST_DECL(DnTracked, link) DnTrackedList;

static bool                       s_enabled;
static bool                       s_active;
static bool                       s_cinematicHold;
static unsigned                   s_mode;
static TArray<u32>                s_batch(DN_IDS_CHUNK);
static unsigned                   s_batchFlags;
static DnTrackedList              s_cancelable;       // DOWNLOAD_FLAG_CANCELABLE
static DnTrackedList              s_cancelableExtra;  // DOWNLOAD_FLAG_CANCELABLE_EXTRA
static TArray<DownloadCallback>   s_receivedCallbacks;
static TArray<DownloadCallback>   s_completeCallbacks;

//============================================================================
// What the module reaches outside itself
//============================================================================
static void DnSetAutoCommitThunk (unsigned autoCommit) {
    DnSetAutoCommit(autoCommit);
}

static const DnExtern s_realExtern = {
    FcRequest, FcCancel, FcGetRequestState, FcGetProgress, FcPump, FcSetMode, DnSetAutoCommitThunk, ExeTimeGetMs,
};
static const DnExtern * s_extern = &s_realExtern;

const DnExtern & DnGetExtern () {
    return *s_extern;
}

void DnSetTestExtern (const DnExtern * calls) {
    s_extern = calls ? calls : &s_realExtern;
}

//============================================================================
// Submitting and tracking
//============================================================================
void DownloadEnable (bool enable) {
    s_enabled = enable;
}

bool DownloadIsEnabled () {
    return s_enabled;
}

unsigned DownloadGetRequestFlags (unsigned flags) {
    unsigned result = 1;
    if (flags & DOWNLOAD_FLAG_HIGH_PRIORITY)
        result = 2;
    else if (flags & DOWNLOAD_FLAG_LOW_PRIORITY)
        result = 0;
    if (flags & DOWNLOAD_FLAG_NO_DEPENDS)
        result |= FC_REQUEST_NO_DEPENDS;
    if (flags & DOWNLOAD_FLAG_WHOLE_TABLE)
        result |= FC_REQUEST_WHOLE_TABLE;
    return result;
}

// The file client's sequence, or DN_NOT_SUBMITTED for a cancelable request
// held back by a cinematic.
static unsigned DownloadSubmit (unsigned count, const u32 * baseIds, unsigned flags) {
    ASSERT_TEXT(count && DownloadIsEnabled(), "count && DownloadIsEnabled()");
    ASSERT_TEXT(!(flags & DOWNLOAD_FLAG_LOW_PRIORITY) || (flags & DN_CANCELABLE_FLAGS),
                "!(flags & DOWNLOAD_FLAG_LOW_PRIORITY) || (flags & (DOWNLOAD_FLAG_CANCELABLE | "
                "DOWNLOAD_FLAG_CANCELABLE_EXTRA))");
    // Held back before the loading-screen rule: a low-priority request made
    // under the loading screen during a cinematic is submitted on release,
    // when the screen has gone.
    if (s_cinematicHold && (flags & DN_CANCELABLE_FLAGS))
        return DN_NOT_SUBMITTED;
    ASSERT_TEXT(!(flags & DOWNLOAD_FLAG_LOW_PRIORITY) || !ITrackIsLoadingScreenActive(),
                "!(flags & DOWNLOAD_FLAG_LOW_PRIORITY) || !ITrackIsLoadingScreenActive()");

    unsigned sequence = DnGetExtern().request(baseIds, count, DownloadGetRequestFlags(flags));
    s_active          = true;
    return sequence;
}

static void DownloadTrack (unsigned count, const u32 * baseIds, unsigned flags, unsigned sequence) {
    DnTrackedList * list;
    if (flags & DOWNLOAD_FLAG_CANCELABLE_EXTRA)
        list = &s_cancelableExtra;
    else if (flags & DOWNLOAD_FLAG_CANCELABLE)
        list = &s_cancelable;
    else
        return;
    DnTracked * tracked = new (MemAlloc(sizeof(DnTracked), 0, __FILE__, __LINE__)) DnTracked;
    tracked->baseIds.Append(baseIds, count);
    tracked->flags    = flags;
    tracked->sequence = sequence;
    list->LinkTail(tracked);
}

static void DownloadFreeTracked (DnTrackedList * list, DnTracked * tracked) {
    list->Unlink(tracked);
    tracked->~DnTracked();
    MemFree(tracked);
}

// Cancels what is still running of the list's requests and frees them all.
static void DownloadCancelList (DnTrackedList * list) {
    const DnExtern & ext = DnGetExtern();
    while (DnTracked * tracked = list->Head()) {
        if (tracked->sequence != DN_NOT_SUBMITTED && ext.getRequestState(tracked->sequence) < FILECLI_STATE_DONE)
            ext.cancel(tracked->sequence);
        DownloadFreeTracked(list, tracked);
    }
}

static void DownloadFreeList (DnTrackedList * list) {
    while (DnTracked * tracked = list->Head())
        DownloadFreeTracked(list, tracked);
}

void DownloadBatchFlush () {
    if (!s_batch.Count())
        return;
    unsigned flags    = s_batchFlags;
    unsigned sequence = DownloadSubmit(s_batch.Count(), s_batch.Data(), flags);
    DownloadTrack(s_batch.Count(), s_batch.Data(), flags, sequence);
    s_batch.Clear();
    if (flags & DOWNLOAD_FLAG_UNFREEZE)
        DnTrackClearFrozen();
}

void DownloadRequest (unsigned count, const u32 * baseIds, unsigned flags) {
    if (!count)
        return;
    ASSERT(baseIds);
    if (s_batch.Count() && (!s_mode || flags != s_batchFlags))
        DownloadBatchFlush();
    if (s_mode) {
        s_batch.Append(baseIds, count);
        s_batchFlags = flags;
        return;
    }
    unsigned sequence = DownloadSubmit(count, baseIds, flags);
    DownloadTrack(count, baseIds, flags, sequence);
    if (flags & DOWNLOAD_FLAG_UNFREEZE)
        DnTrackClearFrozen();
}

void DownloadCancelAll () {
    DownloadBatchFlush();
    DownloadCancelList(&s_cancelable);
    DownloadCancelList(&s_cancelableExtra);
}

void DownloadSetMode (unsigned mode) {
    u32 word = 0;
    switch (mode) {
        case 0:
        case 3:
            word = DN_MODE_WORD_DIRECT;
            break;
        case 1:
        case 2:
            word = DN_MODE_WORD_BATCH;
            break;
        case 4:
            word = DN_MODE_WORD_PROFILE;
            break;
        DEFAULT_FATAL(mode);
    }
    DownloadBatchFlush();
    s_mode = mode;
    DnGetExtern().setMode(word);
}

bool DownloadIsActive () {
    return s_active;
}

static void DownloadHoldList (DnTrackedList * list) {
    const DnExtern & ext = DnGetExtern();
    DnTracked *      next;
    for (DnTracked * tracked = list->Head(); tracked; tracked = next) {
        next = list->Next(tracked);
        if (tracked->sequence == DN_NOT_SUBMITTED)
            continue;
        if (ext.getRequestState(tracked->sequence) < FILECLI_STATE_DONE) {
            ext.cancel(tracked->sequence);
            tracked->sequence = DN_NOT_SUBMITTED;
        }
        else
            DownloadFreeTracked(list, tracked);
    }
}

static void DownloadResubmitList (DnTrackedList * list) {
    for (DnTracked * tracked = list->Head(); tracked; tracked = list->Next(tracked))
        tracked->sequence = DownloadSubmit(tracked->baseIds.Count(), tracked->baseIds.Data(), tracked->flags);
}

void DownloadSetCinematicHold (bool hold) {
    if (hold) {
        s_cinematicHold = true;
        DownloadHoldList(&s_cancelable);
        DownloadHoldList(&s_cancelableExtra);
        return;
    }
    // A release without a hold would submit every tracked request twice.
    if (!s_cinematicHold)
        return;
    s_cinematicHold = false;
    // Submitted anew, each request gets its priority as things are now.
    DownloadResubmitList(&s_cancelable);
    DownloadResubmitList(&s_cancelableExtra);
}

//============================================================================
// Callbacks
//============================================================================
// Index of the first entry not below proc.
static unsigned DownloadCallbackFind (const TArray<DownloadCallback> & callbacks, DownloadCallback proc) {
    unsigned low  = 0;
    unsigned high = callbacks.Count();
    while (low < high) {
        unsigned mid = (low + high) / 2;
        if ((uintptr_t)callbacks[mid] < (uintptr_t)proc)
            low = mid + 1;
        else
            high = mid;
    }
    return low;
}

void DownloadAddCallback (DownloadCallback proc, bool complete) {
    ASSERT(proc);
    DownloadBatchFlush();
    if (!s_active) {
        proc();
        return;
    }
    TArray<DownloadCallback> & callbacks = complete ? s_completeCallbacks : s_receivedCallbacks;
    unsigned                   at        = DownloadCallbackFind(callbacks, proc);
    if (at < callbacks.Count() && callbacks[at] == proc)
        return;
    callbacks.Insert(at, proc);
}

static void DownloadRemoveFrom (TArray<DownloadCallback> * callbacks, DownloadCallback proc) {
    unsigned at = DownloadCallbackFind(*callbacks, proc);
    if (at < callbacks->Count() && (*callbacks)[at] == proc)
        callbacks->DeleteOrdered(at);
}

void DownloadRemoveCallback (DownloadCallback proc) {
    DownloadBatchFlush();
    DownloadRemoveFrom(&s_receivedCallbacks, proc);
    DownloadRemoveFrom(&s_completeCallbacks, proc);
}

// Each is removed before it runs, so a callback may add or remove callbacks.
static void DownloadRunCallbacks (TArray<DownloadCallback> * callbacks) {
    while (callbacks->Count())
        callbacks->Pop()();
}

static void DownloadCallbackStep (unsigned state, const FcProgress & progress) {
    if (progress.downloadIndex != progress.totalFileCount)
        return;
    s_active = false;
    DownloadRunCallbacks(&s_receivedCallbacks);
    if (state != FILECLI_STATE_DONE)
        return;
    // The held requests are still wanted after the cinematic.
    if (!s_cinematicHold) {
        DownloadFreeList(&s_cancelable);
        DownloadFreeList(&s_cancelableExtra);
    }
    DownloadRunCallbacks(&s_completeCallbacks);
}

//============================================================================
// Pumping and progress
//============================================================================
void DownloadPump () {
    ASSERT_TEXT(PropIsInteractive(), "PropIsInteractive()");
    DownloadBatchFlush();
    DnGetExtern().pump();
}

void DownloadPumpArchive () {
    DnGetExtern().pump();
}

unsigned DownloadGetStatus (u32 * bytes) {
    DownloadBatchFlush();
    const DnExtern & ext = DnGetExtern();
    ext.pump();
    FcProgress progress;
    unsigned   state = ext.getProgress(&progress);
    u32        got   = DnTrackStatus(state, progress);
    if (bytes)
        *bytes = got;
    DownloadCallbackStep(state, progress);
    return state;
}

void DownloadPoll (u32 * signature, u32 * percent, u32 * phase, u32 * bytes, u32 * rate, u32 * filesRemaining,
                   u32 * bar) {
    DownloadBatchFlush();
    const DnExtern & ext = DnGetExtern();
    ext.pump();
    FcProgress progress;
    unsigned   state = ext.getProgress(&progress);
    DnTrackPoll(state, progress, signature, percent, bar, phase, bytes, rate, filesRemaining);
    DownloadCallbackStep(state, progress);
}

void DownloadTrackStart (bool frozen, bool loadingScreen) {
    DownloadBatchFlush();
    DnTrackBegin(frozen, loadingScreen);
}

//============================================================================
// Prefetching for the interface states
//============================================================================
static void DownloadRequestManifest (unsigned manifest, unsigned flags) {
    unsigned    count = 0;
    const u32 * ids   = ConstManifestGet(manifest, &count);
    DownloadRequest(count, ids, flags);
}

void DownloadUpdateRequests () {
    DownloadCancelList(&s_cancelableExtra);
    DownloadRequestManifest(CONST_MANIFEST_PREFETCH, DOWNLOAD_FLAG_CANCELABLE_EXTRA);
    DownloadRequestManifest(CONST_MANIFEST_EXTRA, DOWNLOAD_FLAG_CANCELABLE_EXTRA | DOWNLOAD_FLAG_LOW_PRIORITY);
}

void DownloadUpdateRequestsLoading () {
    DownloadCancelList(&s_cancelableExtra);
    DownloadRequestManifest(CONST_MANIFEST_PREFETCH, 0);
}

//============================================================================
// The module's life and the start-up road
//============================================================================
void DownloadShutdown () {
    // The file client goes with the program; nothing is canceled, only forgotten.
    DownloadFreeList(&s_cancelable);
    DownloadFreeList(&s_cancelableExtra);
    s_batch.Free();
    s_receivedCallbacks.Free();
    s_completeCallbacks.Free();
    s_batchFlags    = 0;
    s_mode          = 0;
    s_active        = false;
    s_cinematicHold = false;
    DnStartupShutdown();
    DnCloseArchives();
}

void DownloadGameStarted () {
    // The splash path's window stays over the start until the game is up.
    DnStartupGameStarted();
}
