// EventBench: the main context's empty turn and event traffic against a bare completion-port loop.
// The loop does the same number of packets as events posted and delivered.
#include "Bench.h"

#include "Engine/Event/Event.h"
#include "Base/Os/Win32/Exe/Exe.h"
#include "Base/Rtl/Time.h"

static const unsigned kTurns  = 100000;
static const unsigned kEvents = 100000;

static unsigned s_delivered;
static u32      s_now;

static void OnPost (const EventInfo *, const void *) {
    ++s_delivered;
}

static void OnStart (const EventInfo *, const void *) {
    EventSetHandler(EVENT_POST, OnPost, 0);
}

// One scheduler call of the bound worker; unpaced, that is one turn.
static void Turn () {
    ++s_now;
    EventSchedulerIdleProc(s_now, 1);
}

//============================================================================
// The reference: one packet through a port of our own per turn or event.
//============================================================================
static void PortRoundTrips (HANDLE port, unsigned count) {
    static OVERLAPPED overlapped;
    for (unsigned i = 0; i < count; ++i) {
        PostQueuedCompletionStatus(port, 0, 0, &overlapped);
        DWORD        bytes;
        ULONG_PTR    key;
        OVERLAPPED * got = nullptr;
        GetQueuedCompletionStatus(port, &bytes, &key, &got, INFINITE);
        BenchKeep(got);
    }
}

static void PortPostThenGet (HANDLE port, unsigned count) {
    static OVERLAPPED overlapped;
    for (unsigned i = 0; i < count; ++i)
        PostQueuedCompletionStatus(port, 0, 0, &overlapped);
    for (unsigned i = 0; i < count; ++i) {
        DWORD        bytes;
        ULONG_PTR    key;
        OVERLAPPED * got = nullptr;
        GetQueuedCompletionStatus(port, &bytes, &key, &got, INFINITE);
        BenchKeep(got);
    }
}

int main () {
    HANDLE port = CreateIoCompletionPort(INVALID_HANDLE_VALUE, nullptr, 0, 1);

    EventSetFrameRate(0);
    EventStartMain(OnStart, 0, nullptr);
    EventContext * context = EventContextGetMain();
    s_now = TimeGetSystemMs();
    Turn();     // the start event

    // An empty turn: frame update with no handlers, an empty queue, no timers.
    double turnSeconds = BenchTime([] {
        for (unsigned i = 0; i < kTurns; ++i)
            Turn();
    });
    double portSeconds = BenchTime([port] { PortRoundTrips(port, kTurns); });
    BenchReport("empty turn of the main context", turnSeconds, "port post + get", portSeconds, kTurns);

    // Posting and delivering: every post from this thread, then one turn.
    s_delivered = 0;
    double postSeconds = BenchTime([context] {
        for (unsigned i = 0; i < kEvents; ++i)
            EventPost(context, 0, i, nullptr, 0);
        Turn();
    });
    double portBatchSeconds = BenchTime([port] { PortPostThenGet(port, kEvents); });
    BenchReport("post + deliver one event", postSeconds, "port post, then get", portBatchSeconds, kEvents);

    // Port operations under some systems are server round trips: the ratios are small.
    printf("ratios: turn / port round trip %.5f, event / port packet %.5f\n", turnSeconds / portSeconds,
           postSeconds / portBatchSeconds);
    double turnUs = turnSeconds * 1e6 / kTurns;
    printf("engine cost of one turn: %.3f us (goal under 5 us: %s); events delivered: %u of %u\n", turnUs,
           turnUs < 5.0 ? "met" : "missed", s_delivered, 5 * kEvents);

    // End the context so that the executive's exit finds no idle procedure.
    EventQuit();
    s_now = TimeGetSystemMs() + 1;
    while (EventContextGetMain())
        Turn();
    CloseHandle(port);
    return 0;
}
