// GcRequestBench: one request from transaction to posted result through the authentication peer, against a bare Winsock request and answer with the same peer.
// Run it under tests/peers/run_with_peer.py VD_AUTH_PEER tests/peers/auth_peer.py (scripts/run-benchmarks.sh does).
#include "Bench.h"
#include "BenchArchive.h"

#include "Base/Os/Win32/Exe/Exe.h"
#include "Base/Rtl/File.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Time.h"
#include "Engine/Event/Event.h"
#include "Engine/Event/EventForTest.h"
#include "Game/Net/Cli/GcAccount.h"
#include "Game/Net/Cli/GcApi.h"
#include "Game/Net/Cli/GcAuthCmd.h"
#include "Game/Net/Cli/GcAuthInt.h"
#include "Game/Param/Param.h"
#include "Game/Net/Cli/NetGameClient.h"
#include "PeerControl.h"

#include <functional>
#include <string.h>
#include <string>
#include <winsock2.h>

static const unsigned kRequests = 200;          // per timed run
static const u32      kPromotionsKind = 193;    // the promotions result
// The main context is turned by this thread; no executive worker has this number.
static const unsigned kDriverWorker = 1000;

//============================================================================
// The peer's control socket (the tests' own client): commands, and the
// reference request
//============================================================================
static PeerControl s_peer;

static std::string Command (const std::string & line) {
    return PeerCommand(&s_peer, line);
}

//============================================================================
// The main context, turned from this thread as the screens' frame would
//============================================================================
static std::function<void()> s_inTurn;
static unsigned              s_results;
static u32                   s_lastResult;

static void OnPost (const EventInfo *, const void * data) {
    EventPostHeader header;
    memcpy(&header, data, sizeof(header));
    if (header.code == kPromotionsKind) {
        ++s_results;
        memcpy(&s_lastResult, (const u8 *)data + sizeof(header), 4);
    }
}

static void OnStart (const EventInfo *, const void *) {
    EventSetHandler(EVENT_POST, OnPost, 2);
}

static void Poll (EventContext *) {
    if (s_inTurn) {
        std::function<void()> fn = std::move(s_inTurn);
        s_inTurn                 = nullptr;
        fn();
    }
}

// The flush interval the screens pass each frame: 16 ms as at start-up, or 0
// to flush at every turn (the client's own cost, without the batching wait).
static unsigned s_sendDelay = 16;

static void Turn () {
    EventSchedulerIdleProc(TimeGetSystemMs(), kDriverWorker);
    GcSetSendDelay(s_sendDelay);
}

// Turns until fn ran inside a turn (a turn may find the context not yet due).
static void InTurn (std::function<void()> fn) {
    bool ran = false;
    s_inTurn = [&] {
        fn();
        ran = true;
    };
    for (unsigned i = 0; i < 100000 && !ran; ++i)
        Turn();
    s_inTurn = nullptr;
}

// Turns until cond holds, for at most about ten seconds.
static bool TurnUntil (std::function<bool()> cond) {
    u32 start = TimeGetSystemMs();
    while (!cond()) {
        if (TimeGetSystemMs() - start > 10000)
            return false;
        Turn();
    }
    return true;
}

int main () {
    if (!GetEnvironmentVariableA("VD_AUTH_PEER_CONTROL", nullptr, 0)) {
        printf("GcRequestBench: skipped, no authentication peer (run it under tests/peers/run_with_peer.py "
               "VD_AUTH_PEER tests/peers/auth_peer.py)\n");
        return 0;
    }
    if (!PeerControlOpen(&s_peer, "VD_AUTH_PEER") || Command("RESET") != "OK") {
        printf("GcRequestBench: the peer's control socket does not answer\n");
        return 1;
    }
    // The server answers every promotions request at once: the value, then
    // the completion.
    Command("ON 53 38 $T 7; 3 $T 0");

    // A scratch archive of the bench's own holds the client's GUID record.
    BenchArchive scratch(L"VdGcRequestBench", FILE_OPEN_WRITE);
    ParamParse(L"");

    EventSetFrameRate(0);
    EventSetInputPoll(Poll);
    // Bound to this thread from the start, so that no executive worker
    // takes the context's turns.
    EventBindMainForTest(kDriverWorker);
    EventStartMain(OnStart, 0, nullptr);
    EventBindMainForTest(0);
    Turn();

    std::wstring wide(s_peer.clientText.begin(), s_peer.clientText.end());
    GcSetAuthServerAddress(wide.c_str());
    bool started = false;
    InTurn([&] { started = GcApiInit(6112); });
    // Connect data, messages 1 and 2: then the hello makes the session current.
    for (unsigned seen = 0; started && seen < 3;) {
        Turn();
        if (Command("NEXT 1") != "NONE")
            ++seen;
    }
    Command("SEND 1 7 0");
    u32 connectionId = 0;
    if (!started || !TurnUntil([&] { return GcAuthCmdQueryServerError(&connectionId) == 0; })) {
        printf("GcRequestBench: no session with the peer\n");
        return 1;
    }

    bool lost = false;
    auto requests = [&] {
        for (unsigned i = 0; i < kRequests && !lost; ++i) {
            unsigned before = s_results;
            InTurn([] { NetGameClientQueryPromotions(); });
            lost = !TurnUntil([&] { return s_results != before; }) || s_lastResult != 0;
        }
    };
    auto pings = [&] {
        for (unsigned i = 0; i < kRequests && !lost; ++i)
            lost = Command("PING") != "OK";
    };
    requests(); // warm-up: the first request's allocations and the peer's threads
    double bare    = BenchTime(pings);
    double request = BenchTime(requests);
    s_sendDelay    = 0;
    double eager   = BenchTime(requests);
    s_sendDelay    = 16;
    if (lost) {
        printf("GcRequestBench: a request or a ping went unanswered\n");
        return 1;
    }

    double bareUs    = bare * 1e6 / kRequests;
    printf("%u requests per run, best of 5\n", kRequests);
    printf("%-60s %9.1f us/request\n", "reference: bare Winsock PING and answer, same peer", bareUs);
    const struct {
        const char * name;
        double       seconds;
    } rows[] = {
        { "promotions requests back to back, 16 ms flush interval", request },
        { "promotions request, flushed every turn (interval 0)", eager },
    };
    for (const auto & row : rows) {
        double us = row.seconds * 1e6 / kRequests;
        printf("%-60s %9.1f us/request   added %9.1f us   ratio %7.2fx\n", row.name, us, us - bareUs,
               bare > 0 ? row.seconds / bare : 0.0);
    }
    // Back to back, each request waits in the flush queue until the interval
    // since the previous flush has passed: most of the first row's added time
    // is that wait, by design (messages leave in batches, one per interval; a
    // request after a quiet spell leaves at the next turn). The second row is
    // the client's own cost.
    fflush(stdout);

    InTurn([] { GcApiShutdown(); });
    EventQuit();
    TurnUntil([] { return EventContextGetMain() == nullptr; });
    EventSetInputPoll(nullptr);
    Command("RESET");
    PeerControlClose(&s_peer);
    WSACleanup();
    return 0;
}
