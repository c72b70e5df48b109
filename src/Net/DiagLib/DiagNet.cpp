// DiagNet: the diagnostic tool's look-ups and its web and connection tests over the executive's sockets.
#include "Net/DiagLib/DiagInt.h"
#include "Net/DiagLib/DiagLibForTest.h"
#include "Net/DiagLib/DiagScan.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Str.h"

#include <string.h>

static unsigned s_portGame = DIAG_PORT_GAME;
static unsigned s_portWeb  = DIAG_PORT_WEB;

//============================================================================
// Waiting
//============================================================================
// True when the work signalled done before the time limit and the cancel.
static bool WaitDoneOrCancel () {
    HANDLE   events[2] = { DiagDoneEvent(), DiagCancelEvent() };
    unsigned count     = events[1] ? 2 : 1;
    return WaitForMultipleObjects(count, events, FALSE, DIAG_WAIT_MS) == WAIT_OBJECT_0;
}

// After a time-out or a cancel the work still owns buffers of the caller:
// it is told to stop (again at every step, for work that started meanwhile)
// until it says it is done.
typedef void (*DiagStopProc)(void * param);
static void WaitDoneAfterStop (DiagStopProc stop, void * param) {
    for (;;) {
        stop(param);
        if (WaitForSingleObject(DiagDoneEvent(), DIAG_WAIT_STEP_MS) == WAIT_OBJECT_0)
            return;
    }
}

//============================================================================
// Resolving
//============================================================================
struct DiagLookup {
    ExeAddr *  addrs;
    unsigned   count;
    u32        cancelId;
};

static void LookupProc (void * param, const wchar_t *, unsigned addrCount, const ExeAddr addrs[]) {
    DiagLookup * lookup = (DiagLookup *)param;
    unsigned     count  = addrCount < DIAG_MAX_ADDRS ? addrCount : DIAG_MAX_ADDRS;
    memcpy(lookup->addrs, addrs, count * sizeof(ExeAddr));
    lookup->count = count;
    SetEvent(DiagDoneEvent());
}

static void LookupStop (void * param) {
    ExeAddrLookupCancel(LookupProc, ((DiagLookup *)param)->cancelId);
}

unsigned DiagResolve (const char * host, unsigned defaultPort, ExeAddr (&addrs)[DIAG_MAX_ADDRS]) {
    ASSERT(host);
    wchar_t name[256];
    StrFromUtf8(name, host, arrsize(name));
    DiagLookup lookup = { addrs, 0, 0 };
    ExeAddrLookup(&lookup.cancelId, LookupProc, name, defaultPort, &lookup);
    if (!WaitDoneOrCancel())
        WaitDoneAfterStop(LookupStop, &lookup);
    return lookup.count;
}

static void WriteLookupFailed (DiagText * log, const char * host) {
    DiagTextPrintf(log, "%s - address lookup failed\n", host);
}

//============================================================================
// "A": the external address as a web service sees it
//============================================================================
struct DiagAnswer {
    DiagText *       log;
    CRITICAL_SECTION lock;          // guards sock and abandoned against the closing worker
    NtSocket *       sock;          // the open connection, until it closes
    bool             abandoned;     // the wait is over: a late connection is closed at once
    u32              cancelId;
    TArray<char>     response;
};

static void WriteAnswer (DiagAnswer * answer) {
    unsigned     bodyBytes = 0;
    const char * body      = DiagAnswerBody(answer->response.Data(), answer->response.Count(), &bodyBytes);
    if (!body) {
        DiagTextPrintf(answer->log, "Invalid http response\n");
        return;
    }
    DiagTextPrintf(answer->log, "%.*s\n\n", (int)bodyBytes, body);
}

static bool AnswerNotify (NtSocket * sock, unsigned code, void * record, void ** ownerValue) {
    switch (code) {
        case IO_SOCK_NOTIFY_CONNECT_FAILED: {
            DiagAnswer * answer = (DiagAnswer *)((ExeSockConnectResult *)record)->ownerValue;
            DiagTextPrintf(answer->log, "Connect failed\n");
            SetEvent(DiagDoneEvent());
            return false;
        }
        case IO_SOCK_NOTIFY_CONNECTED: {
            DiagAnswer * answer = (DiagAnswer *)*ownerValue;
            EnterCriticalSection(&answer->lock);
            answer->sock = sock;
            bool keep    = !answer->abandoned;
            LeaveCriticalSection(&answer->lock);
            return keep;
        }
        case IO_SOCK_NOTIFY_DATA: {
            DiagAnswer *        answer = (DiagAnswer *)*ownerValue;
            ExeSockReadRecord * read   = (ExeSockReadRecord *)record;
            read->consumed             = read->bytes;
            unsigned have              = answer->response.Count();
            unsigned room              = DIAG_ANSWER_MAX_BYTES - have;
            if (read->bytes > room) {
                // A service that never stops talking is cut off; what it sent
                // so far is judged as it is.
                answer->response.Append((const char *)read->data, room);
                ExeSockDisconnect(sock);
                return false;
            }
            answer->response.Append((const char *)read->data, read->bytes);
            return true;
        }
        case IO_SOCK_NOTIFY_CLOSED: {
            DiagAnswer * answer = (DiagAnswer *)*ownerValue;
            EnterCriticalSection(&answer->lock);
            answer->sock = nullptr;
            LeaveCriticalSection(&answer->lock);
            WriteAnswer(answer);
            ExeSockDelete(sock);
            SetEvent(DiagDoneEvent());
            return false;
        }
        default:
            return true;
    }
}

// A connection still open at the time limit would never close by itself
// (a server may keep it alive): it is closed here, so the wait ends.
static void AnswerStop (void * param) {
    DiagAnswer * answer = (DiagAnswer *)param;
    ExeSockConnectCancel(AnswerNotify, answer->cancelId);
    EnterCriticalSection(&answer->lock);
    answer->abandoned = true;
    if (answer->sock)
        ExeSockDisconnect(answer->sock);
    LeaveCriticalSection(&answer->lock);
}

void DiagTestAddress (DiagText * log, const char * host) {
    ExeAddr  addrs[DIAG_MAX_ADDRS];
    unsigned count = DiagResolve(host, DIAG_PORT_WEB, addrs);
    if (!count) {
        WriteLookupFailed(log, host);
        return;
    }

    char request[512];
    int  bytes = StrPrintfA(request, arrsize(request), "GET /index.html HTTP/1.1\r\nHost: %s\r\n\r\n", host);

    DiagAnswer answer;
    answer.log       = log;
    answer.sock      = nullptr;
    answer.abandoned = false;
    answer.cancelId  = 0;
    InitializeCriticalSection(&answer.lock);
    // The connect's own time limit applies (no time-out given).
    ExeSockConnect(&answer.cancelId, &addrs[0], AnswerNotify, 0, &answer, request, (unsigned)bytes, 0, 0,
                   DIAG_SOCK_BUFFER_BYTES, DIAG_SOCK_BUFFER_BYTES);
    if (!WaitDoneOrCancel())
        WaitDoneAfterStop(AnswerStop, &answer);
    DeleteCriticalSection(&answer.lock);
}

//============================================================================
// "T": connections to the service hosts
//============================================================================
struct DiagConnects {
    DiagText *    log;
    volatile LONG pending;
};

static void ConnectFinished (DiagConnects * connects) {
    if (InterlockedDecrement(&connects->pending))
        return;
    DiagTextPrintf(connects->log, "\n");
    SetEvent(DiagDoneEvent());
}

static void WriteConnectLine (DiagConnects * connects, const ExeAddr & addr, bool succeeded) {
    wchar_t text[EXE_ADDR_STRING_CHARS];
    ExeAddrToString(&addr, text, arrsize(text), EXE_ADDR_FORMAT_IP_PORT);
    DiagTextPrintf(connects->log, "% 20S - connect %s\n", text, succeeded ? "succeeded" : "failed");
}

static bool ConnectNotify (NtSocket * sock, unsigned code, void * record, void ** ownerValue) {
    switch (code) {
        case IO_SOCK_NOTIFY_CONNECT_FAILED: {
            ExeSockConnectResult * result   = (ExeSockConnectResult *)record;
            DiagConnects *         connects = (DiagConnects *)result->ownerValue;
            WriteConnectLine(connects, result->remoteAddr, false);
            ConnectFinished(connects);
            return false;
        }
        case IO_SOCK_NOTIFY_CONNECTED: {
            ExeSockConnectResult * result = (ExeSockConnectResult *)record;
            WriteConnectLine((DiagConnects *)*ownerValue, result->remoteAddr, true);
            // Reaching the port is all the test asks; the attempt ends when
            // the connection has closed again.
            return false;
        }
        case IO_SOCK_NOTIFY_CLOSED: {
            DiagConnects * connects = (DiagConnects *)*ownerValue;
            ExeSockDelete(sock);
            ConnectFinished(connects);
            return false;
        }
        default:
            return false;
    }
}

static void ConnectStop (void *) {
    ExeSockConnectCancel(ConnectNotify, 0);
}

void DiagTestConnect (DiagText * log, const char * host) {
    ExeAddr  addrs[DIAG_MAX_ADDRS];
    unsigned count = DiagResolve(host, DIAG_PORT_GAME, addrs);
    if (!count) {
        WriteLookupFailed(log, host);
        return;
    }
    DiagTextPrintf(log, "%s\n", host);

    DiagConnects connects;
    connects.log     = log;
    connects.pending = (LONG)(2 * count);
    const unsigned ports[2] = { s_portGame, s_portWeb };
    for (unsigned i = 0; i < count; ++i) {
        for (unsigned port : ports) {
            ExeAddr addr = addrs[i];
            ExeAddrSetPort(&addr, port);
            u32 cancelId;
            ExeSockConnect(&cancelId, &addr, ConnectNotify, 0, &connects, nullptr, 0, 0, 0, 0, 0);
        }
    }
    if (!WaitDoneOrCancel())
        WaitDoneAfterStop(ConnectStop, nullptr);
}

void DiagSetConnectPortsForTest (unsigned gamePort, unsigned webPort) {
    s_portGame = gamePort ? gamePort : DIAG_PORT_GAME;
    s_portWeb  = webPort ? webPort : DIAG_PORT_WEB;
}
