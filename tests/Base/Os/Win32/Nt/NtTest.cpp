// NtTest: tests of the worker pool.
// Worker count and idle gate, ordered completion, dispatch through the port, idle procedures, the no-wait rule.
#include "Base/Os/Win32/Nt/Nt.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Prop.h"
#include "TestUtil.h"

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace {

// A file connection whose ops the test issues by hand, as the file layer would.
struct TestConn : NtConn {
    TestConn () : NtConn(NT_FILE) {}
};

NtOp * Issue (NtConn * conn, unsigned opType, bool withIoId = true) {
    NtOp * op = (NtOp *)NtOpAlloc(sizeof(NtOp), opType);
    COsCritSectLock lock(&conn->critsect);
    if (withIoId)
        op->ioId = NtConnTakeIoId(conn);
    conn->opList.LinkTail(op);
    NtConnAddRef(conn);
    return op;
}

NtSignal * Attach (NtOp * op) {
    NtSignal * signal = NtSignalCreate();
    NtSignalAddRef(signal);
    op->signalComplete = signal;
    return signal;
}

bool IsSignalled (NtSignal * signal) {
    return WaitForSingleObject(signal->event, 0) == WAIT_OBJECT_0;
}

unsigned ListCount (NtConn * conn) {
    COsCritSectLock lock(&conn->critsect);
    unsigned count = 0;
    for (NtOp * op = conn->opList.Head(); op; op = conn->opList.Next(op))
        ++count;
    return count;
}

// Stands in for the file layer: records what the workers hand it.
struct Handled {
    unsigned opType;
    u32      ioId;
    u32      bytes;
    bool operator== (const Handled &) const = default;
};

std::mutex           s_handledLock;
std::vector<Handled> s_handled;
NtConn *             s_destroyed;

bool TestLayerComplete (NtConn * conn, NtOp * op, u32 bytes) {
    std::lock_guard<std::mutex> lock(s_handledLock);
    s_handled.push_back({ op->opType, op->ioId, bytes });
    return true;
}

void TestLayerDestroy (NtConn * conn) {
    s_destroyed = conn;
}

const NtIoLayer s_testLayer = { nullptr, nullptr, nullptr, TestLayerDestroy, TestLayerComplete };

class NtFileLayer : public ::testing::Test {
protected:
    void SetUp () override {
        m_previous = NtIoLayerRegister(NT_FILE, &s_testLayer);
        std::lock_guard<std::mutex> lock(s_handledLock);
        s_handled.clear();
        s_destroyed = nullptr;
    }
    void TearDown () override { NtIoLayerRegister(NT_FILE, m_previous); }

    std::vector<Handled> HandledSoFar () {
        std::lock_guard<std::mutex> lock(s_handledLock);
        return s_handled;
    }

    const NtIoLayer * m_previous = nullptr;
};

// Polls until the op has been completed out of turn; workers do that after the handler returns.
bool WaitInactive (NtConn * conn, NtOp * op) {
    for (int i = 0; i < 10000; ++i) {
        {
            COsCritSectLock lock(&conn->critsect);
            if (!op->active)
                return true;
        }
        Sleep(1);
    }
    return false;
}

} // namespace

//============================================================================
// Worker count and idle gate
//============================================================================
TEST(NtWorkers, CountAndGateFollowTheProcessors) {
    struct Case {
        unsigned processors;
        unsigned workers;
        long     gate;
    };
    const Case cases[] = {
        { 1, 2, -1 },   { 2, 4, -2 },    { 3, 6, -3 },     { 8, 16, -8 },
        // The product 32 does not exceed 33 and is kept; 34 does and is capped.
        { 16, 32, -16 }, { 17, 32, -16 }, { 64, 32, -16 }, { 0x80000000u, 32, -16 },
    };
    for (const Case & c : cases) {
        long gate = 12345;
        EXPECT_EQ(NtCalcWorkerCount(c.processors, &gate), c.workers) << c.processors;
        EXPECT_EQ(gate, c.gate) << c.processors;
    }
}

TEST(NtWorkers, GateAdmitsHalfTheWorkers) {
    for (unsigned processors : { 1u, 3u, 16u, 40u }) {
        long              gateInit;
        unsigned          workers = NtCalcWorkerCount(processors, &gateInit);
        volatile long     gate    = gateInit;
        unsigned          inside  = 0;
        while (inside <= workers && NtIdleGateEnter(&gate))
            ++inside;
        EXPECT_EQ(inside, workers / 2) << processors;
        // A worker turned away leaves the gate as it found it.
        EXPECT_EQ(gate, 0) << processors;
        EXPECT_FALSE(NtIdleGateEnter(&gate));
        NtIdleGateLeave(&gate);
        EXPECT_TRUE(NtIdleGateEnter(&gate));
    }
}

//============================================================================
// Io ids and ordered completion
//============================================================================
TEST(NtConn, IoIdsSkipZeroOnTheWrap) {
    EXPECT_EQ(NtIoIdNext(0), 1u);
    EXPECT_EQ(NtIoIdNext(1), 2u);
    EXPECT_EQ(NtIoIdNext(0xFFFFFFFEu), 0xFFFFFFFFu);
    EXPECT_EQ(NtIoIdNext(0xFFFFFFFFu), 1u);

    TestConn conn;
    EXPECT_EQ(NtConnTakeIoId(&conn), 1u);
    EXPECT_EQ(NtConnTakeIoId(&conn), 2u);

    // The completed count wraps the same way, so waits on ids stay exact.
    conn.nextIoId          = 0xFFFFFFFEu;
    conn.lastCompletedIoId = 0xFFFFFFFEu;
    NtOp * ops[3];
    for (NtOp *& op : ops)
        op = Issue(&conn, OP_FILE_WRITE);
    EXPECT_EQ(ops[0]->ioId, 0xFFFFFFFFu);
    EXPECT_EQ(ops[1]->ioId, 1u);
    EXPECT_EQ(ops[2]->ioId, 2u);
    const u32 expect[] = { 0xFFFFFFFFu, 1u, 2u };
    for (unsigned i = 0; i < 3; ++i) {
        EXPECT_EQ(NtConnCompleteOp(&conn, ops[i]), nullptr);
        EXPECT_EQ(conn.lastCompletedIoId, expect[i]);
    }
    EXPECT_EQ(conn.refCount, 1);
}

TEST(NtConn, ReverseCompletionFinishesInIssueOrder) {
    TestConn   conn;
    NtOp *     first   = Issue(&conn, OP_FILE_READ);
    NtOp *     second  = Issue(&conn, OP_FILE_WRITE);
    NtSignal * signal1 = Attach(first);
    NtSignal * signal2 = Attach(second);
    EXPECT_EQ(conn.refCount, 3);

    // The later op finishes first: nothing is freed, counted or signalled.
    EXPECT_EQ(NtConnCompleteOp(&conn, second), nullptr);
    EXPECT_EQ(second->active, 0);
    EXPECT_EQ(ListCount(&conn), 2u);
    EXPECT_EQ(conn.lastCompletedIoId, 0u);
    EXPECT_FALSE(IsSignalled(signal2));
    EXPECT_EQ(conn.refCount, 3);

    // The earlier one finishing completes both.
    EXPECT_EQ(NtConnCompleteOp(&conn, first), nullptr);
    EXPECT_EQ(ListCount(&conn), 0u);
    EXPECT_EQ(conn.lastCompletedIoId, 2u);
    EXPECT_TRUE(IsSignalled(signal1));
    EXPECT_TRUE(IsSignalled(signal2));
    EXPECT_EQ(conn.refCount, 1);
    // Each signal now has only the waiter's reference.
    EXPECT_EQ(signal1->refCount, 1);
    EXPECT_EQ(signal2->refCount, 1);
    NtSignalRelease(signal1);
    NtSignalRelease(signal2);
}

TEST(NtConn, DeferredOpIsHandedOverAtTheHead) {
    TestConn conn;
    NtOp *   read    = Issue(&conn, OP_FILE_READ);
    NtOp *   barrier = Issue(&conn, OP_FILE_NOTIFY);
    NtOp *   write   = Issue(&conn, OP_FILE_WRITE);
    NtOp *   flush   = Issue(&conn, OP_FILE_FLUSH, false);

    EXPECT_EQ(NtConnCompleteOp(&conn, read), barrier);
    // Handing over does not complete it: it waits for its own dispatch.
    EXPECT_EQ(ListCount(&conn), 3u);
    EXPECT_EQ(conn.lastCompletedIoId, 1u);

    // A read or write behind the head is already issued and is not handed over.
    EXPECT_EQ(NtConnCompleteOp(&conn, barrier), nullptr);
    EXPECT_EQ(conn.lastCompletedIoId, 2u);
    EXPECT_EQ(NtConnCompleteOp(&conn, write), flush);
    EXPECT_EQ(conn.lastCompletedIoId, 3u);
    // An op without an io id is not counted.
    EXPECT_EQ(NtConnCompleteOp(&conn, flush), nullptr);
    EXPECT_EQ(conn.lastCompletedIoId, 3u);
    EXPECT_EQ(conn.refCount, 1);
}

TEST_F(NtFileLayer, LastReferenceDestroysThroughTheLayer) {
    TestConn conn;
    NtOp *   op = Issue(&conn, OP_FILE_READ);
    NtConnRelease(&conn);   // the owner lets go first
    EXPECT_EQ(s_destroyed, nullptr);
    NtConnCompleteOp(&conn, op);
    EXPECT_EQ(s_destroyed, &conn);
}

TEST(NtConn, DeletedSocketIsLoggedNotDestroyed) {
    NtConn     conn(NT_SOCKET_DELETED);
    LogQueue * reader = LogQueueCreate(0);
    NtConnRelease(&conn);
    int             severity = -1;
    const wchar_t * line     = LogQueueRead(reader, &severity);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(severity, LOG_ERROR);
    EXPECT_EQ(std::wstring(line).rfind(L"NtConnCompleteOp ", 0), 0u) << line;
    EXPECT_EQ(std::wstring(line).substr(std::wstring(line).size() - 2), L" 2") << line;
    LogQueueDestroy(reader);
}

TEST(NtConn, FreeingAnOpWithASignalIsFatal) {
    EXPECT_ASSERTION(
        {
            NtOp * op          = (NtOp *)NtOpAlloc(sizeof(NtOp), OP_FILE_READ);
            op->signalComplete = NtSignalCreate();
            NtOpFree(op);
        },
        "!signalComplete");
}

//============================================================================
// Dispatch through the port
//============================================================================
TEST_F(NtFileLayer, WorkersCompleteOutOfOrderPacketsInIssueOrder) {
    ExeInitOnce();
    TestConn   conn;
    NtOp *     read    = Issue(&conn, OP_FILE_READ);
    NtOp *     write   = Issue(&conn, OP_FILE_WRITE);
    NtOp *     barrier = Issue(&conn, OP_FILE_NOTIFY);
    NtSignal * written = Attach(write);
    NtSignal * reached = Attach(barrier);

    NtOpPost(&conn, write, 20);
    ASSERT_TRUE(WaitInactive(&conn, write));
    // Its handler ran, but it is neither freed, counted nor signalled.
    EXPECT_EQ(ListCount(&conn), 3u);
    EXPECT_EQ(conn.lastCompletedIoId, 0u);
    EXPECT_FALSE(IsSignalled(written));

    NtOpPost(&conn, read, 10);
    ASSERT_EQ(WaitForSingleObject(reached->event, 10000), WAIT_OBJECT_0);
    // The worker signals before it lets go of the connection: wait for that.
    for (int i = 0; i < 10000 && conn.refCount != 1; ++i)
        Sleep(1);
    EXPECT_TRUE(IsSignalled(written));
    EXPECT_EQ(ListCount(&conn), 0u);
    EXPECT_EQ(conn.lastCompletedIoId, 3u);
    EXPECT_EQ(conn.refCount, 1);
    // The barrier was never posted: the read's completion handed it over.
    const std::vector<Handled> expect = {
        { OP_FILE_WRITE, 2, 20 },
        { OP_FILE_READ, 1, 10 },
        { OP_FILE_NOTIFY, 3, NT_BYTES_HANDED_OVER },
    };
    EXPECT_EQ(HandledSoFar(), expect);
    NtSignalRelease(written);
    NtSignalRelease(reached);
}

TEST(NtDispatch, BadOpTypeIsFatal) {
    EXPECT_ASSERTION_DEATH(
        {
            ExeInitOnce();
            NtOpPost(nullptr, (NtOp *)NtOpAlloc(sizeof(NtOp), NUM_OP_TYPES), 0);
            Sleep(20000);
        },
        "No valid case for switch variable 'opType'");
}

TEST(NtDispatch, HandedOverReadIsFatal) {
    EXPECT_ASSERTION_DEATH(
        {
            TestConn conn;
            NtOpDispatch(&conn, Issue(&conn, OP_FILE_READ), NT_BYTES_HANDED_OVER);
        },
        "bytes != (dword) -1");
}

//============================================================================
// Idle procedures
//============================================================================
namespace {

PropContext           s_someContext;
std::atomic<DWORD>    s_callbackThread;
std::atomic<bool>     s_callbackFailWait;
std::atomic<int>      s_idleCalls;
std::atomic<bool>     s_idleFailWait;
std::atomic<bool>     s_idleHadContext;
std::atomic<unsigned> s_idleWorker;
HANDLE                s_idleDone;

void MarkWorker (void *) {
    s_callbackFailWait = ExeGetFailWaitCall();
    // Left behind on purpose: the idle round must not run under it.
    PropContextSet(&s_someContext);
    s_callbackThread = GetCurrentThreadId();
}

u32 RecordIdle (u32 nowMs, unsigned workerNumber) {
    if (GetCurrentThreadId() != s_callbackThread || s_idleCalls++)
        return EXE_IDLE_INFINITE;
    s_idleFailWait   = ExeGetFailWaitCall();
    s_idleHadContext = PropContextGet() != nullptr;
    s_idleWorker     = workerNumber;
    SetEvent(s_idleDone);
    return EXE_IDLE_INFINITE;
}

std::atomic<int> s_pollCalls;
HANDLE           s_pollDone;

u32 PollFiveTimes (u32 nowMs, unsigned workerNumber) {
    int calls = ++s_pollCalls;
    if (calls < 5)
        return 0;
    if (calls == 5)
        SetEvent(s_pollDone);
    return EXE_IDLE_INFINITE;
}

void Nothing (void *) {}

void SleepOnWorker (void *) {
    ExeSleep(1);
}

// Procedures called on the test thread append their name; workers are ignored.
std::string s_calls;
DWORD       s_testThread;

template <char NAME, u32 RESULT>
u32 Named (u32 nowMs, unsigned workerNumber) {
    if (GetCurrentThreadId() == s_testThread && nowMs == 1234 && workerNumber == 7)
        s_calls += NAME;
    return RESULT;
}

std::string RunRound (u32 * result = nullptr) {
    s_calls.clear();
    u32 r = ExeRunIdleProcs(1234, 7);
    if (result)
        *result = r;
    return s_calls;
}

} // namespace

TEST(NtIdle, RunsOnAWorkerWithWaitingAllowedAndNoContext) {
    s_idleDone      = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    s_idleCalls     = 0;
    s_callbackThread = 0;
    ExeIdleProcAdd(RecordIdle);
    // A worker that took a packet polls once more and, finding none, idles.
    NtPostCallback(MarkWorker, nullptr);
    EXPECT_EQ(WaitForSingleObject(s_idleDone, 10000), WAIT_OBJECT_0);
    ExeIdleProcRemove(RecordIdle);
    CloseHandle(s_idleDone);

    EXPECT_TRUE(s_callbackFailWait);
    EXPECT_FALSE(s_idleFailWait);
    EXPECT_FALSE(s_idleHadContext);
    EXPECT_GE(s_idleWorker, 1u);
    EXPECT_LE(s_idleWorker, 32u);
}

TEST(NtIdle, ZeroKeepsTheWorkerPolling) {
    s_pollDone  = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    s_pollCalls = 0;
    ExeIdleProcAdd(PollFiveTimes);
    // One wake-up; the further rounds come only from the result 0.
    NtPostCallback(Nothing, nullptr);
    EXPECT_EQ(WaitForSingleObject(s_pollDone, 10000), WAIT_OBJECT_0);
    ExeIdleProcRemove(PollFiveTimes);
    CloseHandle(s_pollDone);
}

TEST(NtIdle, RoundReturnsTheSmallestResult) {
    s_testThread = GetCurrentThreadId();
    u32 result   = 0;
    EXPECT_EQ(RunRound(&result), "");
    EXPECT_EQ(result, EXE_IDLE_INFINITE);

    ExeIdleProcAdd(Named<'a', 500>);
    ExeIdleProcAdd(Named<'b', 20>);
    ExeIdleProcAdd(Named<'c', EXE_IDLE_INFINITE>);
    EXPECT_EQ(RunRound(&result), "abc");
    EXPECT_EQ(result, 20u);
    ExeIdleProcAdd(Named<'d', 0>);
    EXPECT_EQ(RunRound(&result), "abcd");
    EXPECT_EQ(result, 0u);

    ExeIdleProcRemove(Named<'a', 500>);
    ExeIdleProcRemove(Named<'b', 20>);
    ExeIdleProcRemove(Named<'c', EXE_IDLE_INFINITE>);
    ExeIdleProcRemove(Named<'d', 0>);
    EXPECT_EQ(ExeIdleProcCount(), 0u);
    // The round leaves the caller's no-wait flag as it found it.
    EXPECT_FALSE(ExeGetFailWaitCall());
}

TEST(NtIdle, RemoveMovesTheLastIntoPlace) {
    s_testThread = GetCurrentThreadId();
    ExeIdleProcAdd(Named<'a', 1>);
    ExeIdleProcAdd(Named<'b', 1>);
    ExeIdleProcAdd(Named<'c', 1>);
    ExeIdleProcAdd(Named<'a', 1>);
    ExeIdleProcAdd(Named<'d', 1>);
    EXPECT_EQ(RunRound(), "abcad");

    ExeIdleProcRemove(Named<'a', 1>);      // the first of the two
    EXPECT_EQ(RunRound(), "dbca");
    ExeIdleProcRemove(Named<'e', 1>);      // never added
    EXPECT_EQ(RunRound(), "dbca");
    ExeIdleProcRemove(Named<'a', 1>);      // the last entry
    EXPECT_EQ(RunRound(), "dbc");
    ExeIdleProcRemove(Named<'d', 1>);
    EXPECT_EQ(RunRound(), "cb");
    ExeIdleProcRemove(Named<'b', 1>);
    ExeIdleProcRemove(Named<'c', 1>);
    EXPECT_EQ(ExeIdleProcCount(), 0u);
}

TEST(NtIdle, SleepingOnAWorkerIsFatal) {
    EXPECT_ASSERTION_DEATH(
        {
            ExeInitOnce();
            NtPostCallback(SleepOnWorker, nullptr);
            Sleep(20000);
        },
        "AssertCanWait");
}
