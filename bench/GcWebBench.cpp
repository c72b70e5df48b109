// GcWebBench: a portal-sized document fetched through GcWebRequest, against a bare synchronous WinHTTP GET of the same document from the same peer.
// Run it under tests/peers/run_with_peer.py VD_WEB_PEER tests/peers/web_peer.py (scripts/run-benchmarks.sh does).
#include "Bench.h"

#include "Base/Rtl/Product.h"
#include "Game/Net/Cli/Win32/Win32GcWeb.h"
#include "Game/Net/Cli/Win32/GcApiWin32ForTest.h"

#include <stdlib.h>
#include <string.h>
#include <string>
#include <winhttp.h>

static const unsigned kRequests = 200;     // per timed run, one after the other
static const unsigned kRounds   = 9;       // timed runs of each, best counts
static const DWORD    kWaitMs   = 60000;   // a lost reply, not a slow one
static const char     kPath[]   = "/doc";  // 512 bytes, the size of a portal reply
static const u32      kDocBytes = 512;

static std::string s_host;
static unsigned    s_port;

//============================================================================
// Through the client's asynchronous layer
//============================================================================
struct BenchWebWait {
    HANDLE   done;
    unsigned error;
    u32      status;
    u32      bytes;
};

static void BenchWebReply (unsigned error, const GcWebReply * reply, void * context) {
    BenchWebWait * wait = (BenchWebWait *)context;
    wait->error         = error;
    wait->status        = reply ? reply->status : 0;
    wait->bytes         = reply ? reply->bytes : 0;
    SetEvent(wait->done);
}

static bool ClientGet (BenchWebWait * wait) {
    ResetEvent(wait->done);
    GcWebRequest(s_host.c_str(), false, GC_WEB_GET, s_port, kPath, 0, nullptr, 0, nullptr, BenchWebReply, wait);
    return WaitForSingleObject(wait->done, kWaitMs) == WAIT_OBJECT_0 && !wait->error && wait->status == 200
        && wait->bytes == kDocBytes;
}

//============================================================================
// The reference: WinHTTP used plainly, synchronous, one session
//============================================================================
static HINTERNET s_bareSession;

static bool BareGet () {
    wchar_t host[64];
    MultiByteToWideChar(CP_UTF8, 0, s_host.c_str(), -1, host, 64);
    HINTERNET connection = WinHttpConnect(s_bareSession, host, (INTERNET_PORT)s_port, 0);
    HINTERNET request    = connection ? WinHttpOpenRequest(connection, L"GET", L"/doc", L"HTTP/1.1", WINHTTP_NO_REFERER,
                                                           WINHTTP_DEFAULT_ACCEPT_TYPES, 0)
                                      : nullptr;
    bool ok = request && WinHttpSendRequest(request, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, 0)
           && WinHttpReceiveResponse(request, nullptr);
    DWORD status = 0;
    DWORD size   = sizeof(status);
    ok = ok && WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                                   WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX);
    u8    buffer[4096];
    DWORD total = 0;
    for (DWORD read = 1; ok && read;) {
        ok = WinHttpReadData(request, buffer, sizeof(buffer), &read);
        total += read;
    }
    if (request)
        WinHttpCloseHandle(request);
    if (connection)
        WinHttpCloseHandle(connection);
    return ok && status == 200 && total == kDocBytes;
}

int main () {
    char  text[64];
    DWORD chars = GetEnvironmentVariableA("VD_WEB_PEER", text, sizeof(text));
    const char * colon = chars && chars < sizeof(text) ? strchr(text, ':') : nullptr;
    if (!colon) {
        printf("GcWebBench: skipped, no web peer (run it under tests/peers/run_with_peer.py "
               "VD_WEB_PEER tests/peers/web_peer.py)\n");
        return 0;
    }
    s_host.assign(text, colon - text);
    s_port = (unsigned)atoi(colon + 1);

    wchar_t agent[64];
    swprintf(agent, 64, L"%ls/%u.0 (Win32)", ProductGetTag(), ProgramGetBuild());
    s_bareSession = WinHttpOpen(agent, WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                                WINHTTP_NO_PROXY_BYPASS, 0);
    GcWebOpen();
    BenchWebWait wait = { CreateEventW(nullptr, TRUE, FALSE, nullptr), 0, 0, 0 };

    // Both warm up: the first request opens the connection that the rest reuse.
    bool lost = !s_bareSession || !BareGet() || !ClientGet(&wait);
    // The two take turns, so that a busy spell of the machine falls on both.
    double bare   = 1e30;
    double client = 1e30;
    for (unsigned round = 0; round < kRounds; ++round) {
        double seconds = BenchTime([&] {
            for (unsigned i = 0; i < kRequests; ++i)
                lost |= !BareGet();
        }, 1);
        bare    = seconds < bare ? seconds : bare;
        seconds = BenchTime([&] {
            for (unsigned i = 0; i < kRequests; ++i)
                lost |= !ClientGet(&wait);
        }, 1);
        client = seconds < client ? seconds : client;
    }
    if (lost) {
        printf("GcWebBench: a request failed or went unanswered\n");
        return 1;
    }

    double bareRate   = kRequests / bare;
    double clientRate = kRequests / client;
    printf("%u GET requests of a %u-byte document per run, best of %u\n", kRequests, kDocBytes, kRounds);
    printf("%-58s %9.0f requests/s\n", "reference: bare synchronous WinHTTP GET, same peer", bareRate);
    printf("%-58s %9.0f requests/s   ratio %5.2fx (goal 0.80x or more)\n", "GcWebRequest, asynchronous, one after the other",
           clientRate, clientRate / bareRate);
    fflush(stdout);

    // Every record is freed just after its reply procedure returns.
    while (GcWebTestLiveRequests())
        Sleep(1);
    GcWebClose();
    WinHttpCloseHandle(s_bareSession);
    CloseHandle(wait.done);
    return 0;
}
