// ExeCompletionBench: the executive's worker callbacks against a bare completion-port loop.
#include "Bench.h"

#include "Base/Os/Win32/Nt/Nt.h"
#include "Base/Rtl/Mem.h"

#include <atomic>

// Under Wine every port operation is a server round trip, so a modest count suffices.
static const unsigned   kCallbacks = 20000;
static std::atomic<u32> s_done;
static HANDLE           s_finished;

static void Count (void *) {
    if (++s_done == kCallbacks)
        SetEvent(s_finished);
}

static void PostAndWait (void (*post)(void * param), void * param) {
    s_done = 0;
    for (unsigned i = 0; i < kCallbacks; ++i)
        post(param);
    WaitForSingleObject(s_finished, INFINITE);
}

//============================================================================
// The reference: the same number of threads on a port of their own, each
// packet an allocated record whose procedure is called and the record freed.
//============================================================================
struct BareOp {
    OVERLAPPED      overlapped;
    ExeCallbackProc proc;
    void *          param;
};

static DWORD WINAPI BareWorker (void * port) {
    for (;;) {
        DWORD        bytes;
        ULONG_PTR    key;
        OVERLAPPED * overlapped = nullptr;
        GetQueuedCompletionStatus((HANDLE)port, &bytes, &key, &overlapped, INFINITE);
        if (!overlapped)
            return 0;
        BareOp * op = CONTAINING_RECORD(overlapped, BareOp, overlapped);
        op->proc(op->param);
        MemFree(op);
    }
}

static void BarePost (void * port) {
    BareOp * op = (BareOp *)MEM_ALLOCZ(sizeof(BareOp));
    op->proc    = Count;
    PostQueuedCompletionStatus((HANDLE)port, 0, 0, &op->overlapped);
}

static void ExePost (void *) {
    NtPostCallback(Count, nullptr);
}

int main () {
    s_finished = CreateEventW(nullptr, FALSE, FALSE, nullptr);

    SYSTEM_INFO info;
    GetSystemInfo(&info);
    long     gate;
    unsigned workers = NtCalcWorkerCount(info.dwNumberOfProcessors, &gate);
    printf("%u callbacks, %u workers\n", kCallbacks, workers);

    HANDLE port = CreateIoCompletionPort(INVALID_HANDLE_VALUE, nullptr, 0, 0);
    HANDLE threads[32];
    for (unsigned i = 0; i < workers; ++i)
        threads[i] = CreateThread(nullptr, 0, BareWorker, port, 0, nullptr);
    double bare = BenchTime([&] { PostAndWait(BarePost, port); }, 3);
    for (unsigned i = 0; i < workers; ++i)
        PostQueuedCompletionStatus(port, 0, 0, nullptr);
    WaitForMultipleObjects(workers, threads, TRUE, INFINITE);
    for (unsigned i = 0; i < workers; ++i)
        CloseHandle(threads[i]);
    CloseHandle(port);

    // The executive's workers also pass the idle gate after every burst.
    ExeInitOnce();
    double exe = BenchTime([] { PostAndWait(ExePost, nullptr); }, 3);

    BenchReport("executive posted callback", exe, "bare completion port", bare, kCallbacks);
    CloseHandle(s_finished);
    return 0;
}
