// SockBench: loopback throughput through the socket layer against a bare blocking Winsock send/receive loop.
#include "Bench.h"

#include "Base/Os/Win32/Nt/NtSocket.h"

#include <algorithm>
#include <atomic>
#include <string.h>

static const unsigned kChunk = 16384;
static const unsigned kTotal = 32u << 20;       // bytes per run and direction
static const unsigned kMinSendBuffer = 1u << 20;
static const unsigned kRounds = 5;

static char s_chunk[kChunk];

//============================================================================
// Plain sockets
//============================================================================
static SOCKET Listen (unsigned * port) {
    SOCKET      sock = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in in   = {};
    in.sin_family      = AF_INET;
    in.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(sock, (sockaddr *)&in, sizeof(in));
    int length = sizeof(in);
    getsockname(sock, (sockaddr *)&in, &length);
    *port = ntohs(in.sin_port);
    listen(sock, 8);
    return sock;
}

static SOCKET PlainConnect (unsigned port) {
    SOCKET      sock = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in in   = {};
    in.sin_family      = AF_INET;
    in.sin_port        = htons((u_short)port);
    in.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connect(sock, (sockaddr *)&in, sizeof(in));
    return sock;
}

static void SendAll (SOCKET sock, unsigned total) {
    for (unsigned sent = 0; sent < total;) {
        int r = send(sock, s_chunk, (int)kChunk, 0);
        if (r <= 0)
            return;
        sent += (unsigned)r;
    }
}

// Bytes per receive call of the bare loop: the send size, or the layer's
// fixed receive buffer for the second reference.
static unsigned s_recvBytes = kChunk;

static void RecvAll (SOCKET sock, unsigned total) {
    static char buffer[kChunk];
    for (unsigned got = 0; got < total;) {
        int r = recv(sock, buffer, (int)s_recvBytes, 0);
        if (r <= 0)
            return;
        got += (unsigned)r;
    }
}

static DWORD WINAPI RecvThread (void * sock) {
    RecvAll((SOCKET)(uintptr_t)sock, kTotal);
    return 0;
}

static DWORD WINAPI SendThread (void * sock) {
    SendAll((SOCKET)(uintptr_t)sock, kTotal);
    return 0;
}

static double Bare (SOCKET from, SOCKET to) {
    return BenchTime([&] {
        HANDLE thread = CreateThread(nullptr, 0, RecvThread, (void *)(uintptr_t)to, 0, nullptr);
        SendAll(from, kTotal);
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
    }, 1);
}

//============================================================================
// Through the socket layer
//============================================================================
static std::atomic<unsigned> s_received;
static HANDLE                s_event;       // connected, all received, closed
static NtSocket *            s_sock;

static bool Notify (NtSocket * sock, unsigned code, void * record, void **) {
    if (code == IO_SOCK_NOTIFY_CONNECTED) {
        s_sock = sock;
        SetEvent(s_event);
    }
    else if (code == IO_SOCK_NOTIFY_DATA) {
        ExeSockReadRecord * read = (ExeSockReadRecord *)record;
        read->consumed           = read->bytes;
        if ((s_received += read->bytes) >= kTotal)
            SetEvent(s_event);
    }
    else if (code == IO_SOCK_NOTIFY_CLOSED || code == IO_SOCK_NOTIFY_CONNECT_FAILED) {
        SetEvent(s_event);
    }
    return true;
}

static void Report (const char * name, double seconds, const char * refName, double bareSeconds) {
    double mb   = (double)kTotal / (1 << 20);
    double rate = mb / seconds, bareRate = mb / bareSeconds;
    printf("%-32s %7.1f MB/s   %-34s %7.1f MB/s   ratio %5.2f (goal >= 0.80)\n", name, rate, refName, bareRate,
           rate / bareRate);
    fflush(stdout);
}

// Seconds of one run of fn.
template <class Fn>
static double TimeOnce (Fn fn) {
    return BenchTime(fn, 1);
}

int main () {
    memset(s_chunk, 'x', sizeof(s_chunk));
    s_event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    unsigned port;
    SOCKET   listener = Listen(&port);
    printf("%u MB each way in %u-byte sends over loopback, best of %u alternating rounds\n", kTotal >> 20, kChunk,
           kRounds);

    SOCKET a = PlainConnect(port);
    SOCKET b = accept(listener, nullptr, nullptr);

    ExeAddr addr;
    ExeAddrFromString(&addr, L"127.0.0.1", port);
    u32 cancelId;
    ExeSockConnect(&cancelId, &addr, Notify, 0, nullptr, nullptr, 0, 0, 0, 0, 0);
    SOCKET peer = accept(listener, nullptr, nullptr);
    WaitForSingleObject(s_event, INFINITE);
    if (!s_sock) {
        printf("connect failed\n");
        return 1;
    }
    // Queued sends pack into large buffers rather than one per call.
    NtSocketSetMinSendBuffer(s_sock, kMinSendBuffer);

    // The machine is shared: the layer and its reference take turns, so
    // that both see the same load, and the best of each counts.
    double bareSend = 1e30, bareRecv = 1e30, bareRecvSmall = 1e30, layerSend = 1e30, layerRecv = 1e30;
    for (unsigned round = 0; round < kRounds; ++round) {
        bareSend = std::min(bareSend, Bare(a, b));
        // Sends never block: the layer queues what the system does not take at once.
        layerSend = std::min(layerSend, TimeOnce([&] {
            HANDLE thread = CreateThread(nullptr, 0, RecvThread, (void *)(uintptr_t)peer, 0, nullptr);
            for (unsigned sent = 0; sent < kTotal; sent += kChunk)
                ExeSockSend(s_sock, s_chunk, kChunk);
            WaitForSingleObject(thread, INFINITE);
            CloseHandle(thread);
        }));
        bareRecv = std::min(bareRecv, Bare(b, a));
        layerRecv = std::min(layerRecv, TimeOnce([&] {
            s_received    = 0;
            HANDLE thread = CreateThread(nullptr, 0, SendThread, (void *)(uintptr_t)peer, 0, nullptr);
            WaitForSingleObject(s_event, INFINITE);
            WaitForSingleObject(thread, INFINITE);
            CloseHandle(thread);
        }));
        s_recvBytes   = NT_SOCK_RECV_BYTES;
        bareRecvSmall = std::min(bareRecvSmall, Bare(b, a));
        s_recvBytes   = kChunk;
    }

    Report("send through the socket layer", layerSend, "bare blocking loop", bareSend);
    Report("receive through the socket layer", layerRecv, "bare blocking loop", bareRecv);
    // The layer hands data over in its fixed 1,460-byte buffer: the same
    // receive size in the bare loop shows how much of the gap that alone is.
    Report("receive through the socket layer", layerRecv, "bare loop, 1,460-byte receives", bareRecvSmall);

    ExeSockDisconnect(s_sock);
    WaitForSingleObject(s_event, INFINITE);
    ExeSockDelete(s_sock);
    closesocket(peer);
    closesocket(a);
    closesocket(b);
    closesocket(listener);
    return 0;
}
