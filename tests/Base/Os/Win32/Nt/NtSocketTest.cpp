// NtSocketTest: tests of overlapped sockets over loopback against plain Winsock peers of the test's own.
// Connect data, failed and expired connects, cancelling, the send queue, the backlog rule, receiving, disconnects, identification.
#include "Base/Os/Win32/Nt/NtSocket.h"
#include "Base/Os/Win32/Nt/NtForTest.h"
#include "TestUtil.h"
#include "Base/Os/Win32/Exe/ExeForTest.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace {

// An address record as the executive carries it: a sockaddr_in and zeros.
struct TestAddr {
    alignas(4) u8 bytes[sizeof(ExeAddr)];
    const ExeAddr * Get () const { return (const ExeAddr *)bytes; }
};

TestAddr LoopbackAddr (unsigned port) {
    TestAddr    addr = {};
    sockaddr_in in   = {};
    in.sin_family      = AF_INET;
    in.sin_port        = htons((u_short)port);
    in.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    memcpy(addr.bytes, &in, sizeof(in));
    return addr;
}

// A plain blocking Winsock listener on a free loopback port.
struct PlainListener {
    SOCKET   sock = INVALID_SOCKET;
    unsigned port = 0;

    explicit PlainListener (int backlog = 8, int recvBufferBytes = 0) {
        sock = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        if (recvBufferBytes)
            setsockopt(sock, SOL_SOCKET, SO_RCVBUF, (const char *)&recvBufferBytes, sizeof(recvBufferBytes));
        sockaddr_in in     = {};
        in.sin_family      = AF_INET;
        in.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(0, bind(sock, (sockaddr *)&in, sizeof(in)));
        int length = sizeof(in);
        getsockname(sock, (sockaddr *)&in, &length);
        port = ntohs(in.sin_port);
        EXPECT_EQ(0, listen(sock, backlog));
    }
    ~PlainListener () { closesocket(sock); }

    // INVALID_SOCKET when nobody came within 10 s.
    SOCKET Accept () {
        fd_set set;
        FD_ZERO(&set);
        FD_SET(sock, &set);
        timeval wait = { 10, 0 };
        if (select(0, &set, nullptr, nullptr, &wait) != 1)
            return INVALID_SOCKET;
        return accept(sock, nullptr, nullptr);
    }
};

// Reads what the peer gets until `bytes` arrived, the stream ended or 10 s passed.
// *result is the last recv result (0 closed, SOCKET_ERROR with *error).
std::string PeerRead (SOCKET sock, size_t bytes, int * result = nullptr, int * error = nullptr) {
    std::string data;
    int         r = 1;
    while (data.size() < bytes) {
        fd_set set;
        FD_ZERO(&set);
        FD_SET(sock, &set);
        timeval wait = { 10, 0 };
        if (select(0, &set, nullptr, nullptr, &wait) != 1) {
            r = -2;
            break;
        }
        char buffer[4096];
        r = recv(sock, buffer, sizeof(buffer), 0);
        if (r <= 0)
            break;
        data.append(buffer, (size_t)r);
    }
    if (result)
        *result = r;
    if (error)
        *error = r == SOCKET_ERROR ? WSAGetLastError() : 0;
    return data;
}

// The peer's side of an abortive close. Windows delivers it as a reset;
// Wine ends the stream in order whatever the linger option says, so what
// the layer controls is checked where it closes: linger on, time-out 0.
std::mutex          s_closedLock;
std::vector<linger> s_closedLinger;

void RecordClose (SOCKET sock) {
    linger value = {};
    int    size  = sizeof(value);
    getsockopt(sock, SOL_SOCKET, SO_LINGER, (char *)&value, &size);
    std::lock_guard<std::mutex> lock(s_closedLock);
    s_closedLinger.push_back(value);
}

class CloseWatch {
public:
    CloseWatch () {
        std::lock_guard<std::mutex> lock(s_closedLock);
        s_closedLinger.clear();
        m_previous = NtSockSetCloseHookForTest(RecordClose);
    }
    ~CloseWatch () { NtSockSetCloseHookForTest(m_previous); }
    // Every close so far was abortive, and there was one.
    ::testing::AssertionResult AllAbortive () {
        std::lock_guard<std::mutex> lock(s_closedLock);
        if (s_closedLinger.empty())
            return ::testing::AssertionFailure() << "nothing closed";
        for (const linger & value : s_closedLinger) {
            if (!value.l_onoff || value.l_linger)
                return ::testing::AssertionFailure() << "linger " << value.l_onoff << "," << value.l_linger;
        }
        return ::testing::AssertionSuccess();
    }

private:
    NtSockCloseHook m_previous;
};

void ExpectPeerSeesAbortiveEnd (SOCKET peer) {
    int result, error;
    PeerRead(peer, 1u << 30, &result, &error);
    EXPECT_LE(result, 0);
    if (result == SOCKET_ERROR) {
        EXPECT_EQ(WSAECONNRESET, error);
    }
}

// A port nobody listens on.
unsigned ClosedPort () {
    PlainListener listener;
    return listener.port;
}

//============================================================================
// The owner under test
//============================================================================
struct SockSeen {
    unsigned    code;
    NtSocket *  sock;
    bool        ownerNull;
    void *      resultOwner;
    std::string remote;
    unsigned    connType;
    std::string data;           // code 4: what was held; code 3: data after the header
    u32         key, value;
    u32         ioId;
    void *      sendOwner;
};

enum EConsume { CONSUME_ALL, CONSUME_NONE };

class Owner {
public:
    void Add (const SockSeen & n) {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_seen.push_back(n);
        }
        m_changed.notify_all();
    }
    // The notifications once one of the code has come (after 10 s without).
    std::vector<SockSeen> WaitFor (unsigned code, size_t count = 1) {
        std::unique_lock<std::mutex> lock(m_lock);
        m_changed.wait_for(lock, std::chrono::seconds(10), [&] { return CountLocked(code) >= count; });
        return m_seen;
    }
    std::vector<SockSeen> Seen () {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_seen;
    }
    size_t Count (unsigned code) {
        std::lock_guard<std::mutex> lock(m_lock);
        return CountLocked(code);
    }
    // Waits for data until `bytes` arrived in all.
    std::string WaitData (size_t bytes) {
        std::unique_lock<std::mutex> lock(m_lock);
        m_changed.wait_for(lock, std::chrono::seconds(10), [&] { return m_data.size() >= bytes; });
        return m_data;
    }
    void AddData (const std::string & data) {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_data += data;
        }
        m_changed.notify_all();
    }
    NtSocket * Sock () {
        std::lock_guard<std::mutex> lock(m_lock);
        for (const SockSeen & n : m_seen) {
            if (n.code == IO_SOCK_NOTIFY_CONNECTED || n.code == IO_SOCK_NOTIFY_IDENTIFIED)
                return n.sock;
        }
        return nullptr;
    }

    EConsume consume = CONSUME_ALL;

private:
    size_t CountLocked (unsigned code) {
        size_t count = 0;
        for (const SockSeen & n : m_seen)
            count += n.code == code;
        return count;
    }

    std::mutex              m_lock;
    std::condition_variable m_changed;
    std::vector<SockSeen>   m_seen;
    std::string             m_data;
};

// Takes the incoming connections that identify themselves.
Owner * s_incomingOwner;

Owner * OwnerOf (unsigned code, void * record, void ** ownerValue) {
    if (code == IO_SOCK_NOTIFY_CONNECT_FAILED)
        return (Owner *)((ExeSockConnectResult *)record)->ownerValue;
    if (code == IO_SOCK_NOTIFY_IDENTIFIED && !*ownerValue)
        *ownerValue = s_incomingOwner;
    return (Owner *)*ownerValue;
}

bool OwnerNotify (NtSocket * sock, unsigned code, void * record, void ** ownerValue) {
    Owner *  owner = OwnerOf(code, record, ownerValue);
    SockSeen n     = {};
    n.code         = code;
    n.sock         = sock;
    n.ownerNull    = !ownerValue;
    if (code == IO_SOCK_NOTIFY_CONNECT_FAILED || code == IO_SOCK_NOTIFY_CONNECTED) {
        const ExeSockConnectResult * result = (const ExeSockConnectResult *)record;
        n.resultOwner                       = result->ownerValue;
        n.remote.assign((const char *)&result->remoteAddr, sizeof(ExeAddr));
        n.connType = result->connType;
    }
    else if (code == IO_SOCK_NOTIFY_DATA) {
        ExeSockReadRecord * read = (ExeSockReadRecord *)record;
        n.data.assign((const char *)read->data, read->bytes);
        if (owner->consume == CONSUME_ALL) {
            read->consumed = read->bytes;
            owner->AddData(n.data);
        }
    }
    else if (code == IO_SOCK_NOTIFY_IDENTIFIED) {
        const ExeSockAcceptRecord * accept = (const ExeSockAcceptRecord *)record;
        n.connType                         = accept->connType;
        n.key                              = accept->key;
        n.value                            = accept->value;
        n.data.assign((const char *)accept->data, accept->bytes);
    }
    else if (code == IO_SOCK_NOTIFY_SEND_WRITTEN) {
        const ExeSockSendNotifyRecord * send = (const ExeSockSendNotifyRecord *)record;
        n.ioId                               = send->ioId;
        n.sendOwner                          = send->ownerValue;
    }
    owner->Add(n);
    return true;
}

// A second procedure, to tell connects apart when cancelling.
bool OtherNotify (NtSocket * sock, unsigned code, void * record, void ** ownerValue) {
    return OwnerNotify(sock, code, record, ownerValue);
}

u32 Connect (Owner * owner, unsigned port, const std::string & data = "", unsigned timeoutMs = 0,
             ExeSockNotifyProc proc = OwnerNotify, unsigned sendBufferBytes = 0) {
    TestAddr addr     = LoopbackAddr(port);
    u32      cancelId = 0;
    ExeSockConnect(&cancelId, addr.Get(), proc, 0, owner, data.data(), (unsigned)data.size(), timeoutMs, 0,
                   sendBufferBytes, 0);
    return cancelId;
}

// Ends a connection the test opened and frees the object after its close.
void CloseAndDelete (Owner * owner, NtSocket * sock) {
    ExeSockDisconnect(sock);
    owner->WaitFor(IO_SOCK_NOTIFY_CLOSED);
    ASSERT_EQ(1u, owner->Count(IO_SOCK_NOTIFY_CLOSED));
    ExeSockDelete(sock);
}

// The layer's clock, while a test holds it.
std::atomic<u32> s_testNow;
u32 TestClock () {
    return s_testNow;
}

class TestClockScope {
public:
    explicit TestClockScope (u32 now) {
        s_testNow  = now;
        m_previous = NtSockSetClockForTest(TestClock);
    }
    ~TestClockScope () { NtSockSetClockForTest(m_previous); }
    void Set (u32 now) { s_testNow = now; }

private:
    NtSockClockProc m_previous;
};

// A listener whose backlog is full: further connects get no answer.
struct FullListener {
    PlainListener       listener{ 1 };
    std::vector<SOCKET> fillers;

    FullListener () {
        for (int i = 0; i < 4; ++i) {
            SOCKET sock = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
            u_long on   = 1;
            ioctlsocket(sock, FIONBIO, &on);
            sockaddr_in in     = {};
            in.sin_family      = AF_INET;
            in.sin_port        = htons((u_short)listener.port);
            in.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            connect(sock, (sockaddr *)&in, sizeof(in));
            fillers.push_back(sock);
        }
        Sleep(200);
    }
    ~FullListener () {
        for (SOCKET sock : fillers)
            closesocket(sock);
    }
};

// A connected socket whose sends block: the peer reads nothing, and both
// sides' buffers are small. Returns the peer, or INVALID_SOCKET.
SOCKET ConnectBlocked (Owner * owner, PlainListener * listener, NtSocket ** sock) {
    Connect(owner, listener->port, "", 0, OwnerNotify, 4096);
    SOCKET peer = listener->Accept();
    owner->WaitFor(IO_SOCK_NOTIFY_CONNECTED);
    *sock = owner->Sock();
    if (peer == INVALID_SOCKET || !*sock)
        return INVALID_SOCKET;
    std::string chunk(8192, 'q');
    for (int i = 0; i < 4096; ++i) {
        NtSockOpInfo ops[4];
        if (NtSockGetSendOpsForTest(*sock, ops, 4))
            return peer;
        if (!ExeSockSend(*sock, chunk.data(), (unsigned)chunk.size()))
            break;
    }
    closesocket(peer);
    return INVALID_SOCKET;
}

} // namespace

//============================================================================
// Connecting
//============================================================================
TEST(NtSocket, ConnectDataArriveFirstThenSendsAndData) {
    PlainListener listener;
    Owner         owner;
    u32           cancelId = Connect(&owner, listener.port, "HELLO");
    EXPECT_EQ(1u, cancelId & 1);
    SOCKET peer = listener.Accept();
    ASSERT_NE(INVALID_SOCKET, peer);

    std::vector<SockSeen> seen = owner.WaitFor(IO_SOCK_NOTIFY_CONNECTED);
    ASSERT_EQ(1u, seen.size());
    EXPECT_EQ(&owner, seen[0].resultOwner);
    EXPECT_EQ((unsigned)'H', seen[0].connType);
    TestAddr remote = LoopbackAddr(listener.port);
    EXPECT_EQ(std::string((const char *)remote.bytes, sizeof(ExeAddr)), seen[0].remote);
    NtSocket * sock = seen[0].sock;
    ASSERT_TRUE(sock);

    EXPECT_TRUE(ExeSockSend(sock, "world", 5));
    EXPECT_EQ("HELLOworld", PeerRead(peer, 10));

    EXPECT_EQ(3, send(peer, "abc", 3, 0));
    EXPECT_EQ("abc", owner.WaitData(3));

    CloseAndDelete(&owner, sock);
    EXPECT_FALSE(owner.Count(IO_SOCK_NOTIFY_CONNECT_FAILED));
    closesocket(peer);
}

// The connection type comes from the first byte, or from the second after a 0
// when a long header of 12 bytes or more could follow.
TEST(NtSocket, ConnectionTypeFromConnectData) {
    const struct {
        std::string data;
        unsigned    connType;
    } cases[] = {
        { "", 0 },
        { std::string("\x07", 1), 7 },
        { std::string("\x00\x05", 2), 0 },
        { std::string("\x00\x05", 2) + std::string(9, 'x'), 0 },
        { std::string("\x00\x05", 2) + std::string(10, 'x'), 5 },
    };
    unsigned port = ClosedPort();
    for (const auto & c : cases) {
        Owner owner;
        Connect(&owner, port, c.data);
        std::vector<SockSeen> seen = owner.WaitFor(IO_SOCK_NOTIFY_CONNECT_FAILED);
        ASSERT_EQ(1u, seen.size()) << c.data.size();
        EXPECT_EQ(c.connType, seen[0].connType) << c.data.size();
    }
}

TEST(NtSocket, ClosedPortFailsWithNotificationZero) {
    Owner    owner;
    unsigned port = ClosedPort();
    Connect(&owner, port, "x");
    std::vector<SockSeen> seen = owner.WaitFor(IO_SOCK_NOTIFY_CONNECT_FAILED);
    ASSERT_EQ(1u, seen.size());
    EXPECT_EQ(IO_SOCK_NOTIFY_CONNECT_FAILED, seen[0].code);
    EXPECT_EQ(nullptr, seen[0].sock);
    EXPECT_TRUE(seen[0].ownerNull);
    EXPECT_EQ(&owner, seen[0].resultOwner);
    TestAddr remote = LoopbackAddr(port);
    EXPECT_EQ(std::string((const char *)remote.bytes, sizeof(ExeAddr)), seen[0].remote);
    // The object went away without a close notification.
    Sleep(100);
    EXPECT_EQ(1u, owner.Seen().size());
}

// The deadline is the layer clock's: nothing fails before it, and it fails at
// it. A time-out of 0 means 10 s.
TEST(NtSocket, FullBacklogFailsAtTheDeadlineNotBefore) {
    const struct {
        unsigned timeoutMs;
        u32      deadlineMs;
    } cases[] = {
        { 1000, 1000 },
        { 0, 10000 },
    };
    FullListener full;
    for (const auto & c : cases) {
        const u32      start = 0x7FFFF000u;
        TestClockScope clock(start);
        Owner          owner;
        Connect(&owner, full.listener.port, "", c.timeoutMs);
        // The "NtListen" thread looks at deadlines at least every 250 ms.
        Sleep(600);
        EXPECT_EQ(0u, owner.Seen().size()) << c.timeoutMs;
        clock.Set(start + c.deadlineMs - 1);
        Sleep(600);
        EXPECT_EQ(0u, owner.Seen().size()) << c.timeoutMs;
        clock.Set(start + c.deadlineMs);
        std::vector<SockSeen> seen = owner.WaitFor(IO_SOCK_NOTIFY_CONNECT_FAILED);
        ASSERT_EQ(1u, seen.size()) << c.timeoutMs;
        EXPECT_EQ(IO_SOCK_NOTIFY_CONNECT_FAILED, seen[0].code);
    }
}

TEST(NtSocket, CancelIdZeroFailsEveryPendingConnectOfTheProcedure) {
    FullListener full;
    Owner        a, b, other;
    u32          idA    = Connect(&a, full.listener.port);
    u32          idB    = Connect(&b, full.listener.port);
    u32          idOther = Connect(&other, full.listener.port, "", 0, OtherNotify);
    EXPECT_NE(idA, idB);
    EXPECT_EQ(1u, idA & idB & idOther & 1);
    Sleep(100);
    EXPECT_EQ(0u, a.Seen().size() + b.Seen().size() + other.Seen().size());

    ExeSockConnectCancel(OwnerNotify, 0);
    EXPECT_EQ(1u, a.WaitFor(IO_SOCK_NOTIFY_CONNECT_FAILED).size());
    EXPECT_EQ(1u, b.WaitFor(IO_SOCK_NOTIFY_CONNECT_FAILED).size());
    Sleep(100);
    EXPECT_EQ(0u, other.Seen().size());

    // A cancel id names one connect; another procedure's id does nothing.
    ExeSockConnectCancel(OwnerNotify, idOther);
    Sleep(100);
    EXPECT_EQ(0u, other.Seen().size());
    ExeSockConnectCancel(OtherNotify, idOther);
    EXPECT_EQ(1u, other.WaitFor(IO_SOCK_NOTIFY_CONNECT_FAILED).size());
}

//============================================================================
// Sending
//============================================================================
TEST(NtSocket, BlockedSendsQueueIntoOneOperation) {
    PlainListener listener(8, 4096);
    Owner         owner;
    NtSocket *    sock = nullptr;
    SOCKET        peer = ConnectBlocked(&owner, &listener, &sock);
    ASSERT_NE(INVALID_SOCKET, peer);
    NtSockOpInfo ops[4];
    ASSERT_EQ(1u, NtSockGetSendOpsForTest(sock, ops, 4));
    EXPECT_EQ((unsigned)OP_SOCK_WRITE, ops[0].opType);

    std::string big(10000, 'b');
    EXPECT_TRUE(ExeSockSend(sock, big.data(), (unsigned)big.size()));
    ASSERT_EQ(2u, NtSockGetSendOpsForTest(sock, ops, 4));
    EXPECT_EQ((unsigned)OP_SOCK_QUEUED_WRITE, ops[1].opType);
    EXPECT_EQ(10000u, ops[1].bytes);

    std::string small(100, 's');
    EXPECT_TRUE(ExeSockSend(sock, small.data(), (unsigned)small.size()));
    ASSERT_EQ(2u, NtSockGetSendOpsForTest(sock, ops, 4));
    EXPECT_EQ(10100u, ops[1].bytes);

    CloseWatch closes;
    CloseAndDelete(&owner, sock);
    EXPECT_TRUE(closes.AllAbortive());
    ExpectPeerSeesAbortiveEnd(peer);
    closesocket(peer);
}

// A send waiting 120 s on a connection 180 s old drops the connection, and
// the send that finds it so is refused.
TEST(NtSocket, BacklogRule) {
    const struct {
        u32  blockedAt;     // connection age when the sends first block
        u32  later;         // queue age at the next send
        bool dropped;
    } cases[] = {
        { 0, 179999, false },
        { 0, 180000, true },
        { 100000, 119999, false },
        { 100000, 120000, true },
    };
    const u32 start = 0xFFFFF000u;  // across the clock's wrap
    for (const auto & c : cases) {
        TestClockScope clock(start);
        PlainListener  listener(8, 4096);
        Owner          owner;
        Connect(&owner, listener.port, "\x09", 0, OwnerNotify, 4096);
        SOCKET peer = listener.Accept();
        ASSERT_NE(INVALID_SOCKET, peer);
        owner.WaitFor(IO_SOCK_NOTIFY_CONNECTED);
        NtSocket * sock = owner.Sock();
        ASSERT_TRUE(sock);
        clock.Set(start + c.blockedAt);
        std::string  chunk(8192, 'q');
        NtSockOpInfo ops[4];
        // Until a send waits behind one in flight: a lone write in flight may
        // still be taken in by the system a moment later, one behind it is
        // the queue the rule measures.
        for (int i = 0; i < 4096 && NtSockGetSendOpsForTest(sock, ops, 4) < 2; ++i)
            ASSERT_TRUE(ExeSockSend(sock, chunk.data(), (unsigned)chunk.size()));
        ASSERT_GE(NtSockGetSendOpsForTest(sock, ops, 4), 2u);
        // A little more than the system may yet take in as it packs its
        // buffers, so that the queue is still there at the next send.
        for (int i = 0; i < 16; ++i)
            ASSERT_TRUE(ExeSockSend(sock, chunk.data(), (unsigned)chunk.size()));

        int             dropsBefore = ExeGetIoPerfCounter(IOPERF_DROPPED_BACKLOG);
        CTestLogCapture log;
        clock.Set(start + c.blockedAt + c.later);
        EXPECT_EQ(!c.dropped, ExeSockSend(sock, "z", 1)) << c.blockedAt << " " << c.later;
        EXPECT_EQ(dropsBefore + (c.dropped ? 1 : 0), ExeGetIoPerfCounter(IOPERF_DROPPED_BACKLOG));
        std::wstring line = L"Backlog, c:9 q:" + std::to_wstring(c.later) + L", i:"
                          + std::to_wstring(c.blockedAt + c.later);
        EXPECT_EQ(c.dropped ? 1 : 0, log.Count(line.c_str()));
        if (c.dropped) {
            // Dropped: the connection closes without being asked to.
            owner.WaitFor(IO_SOCK_NOTIFY_CLOSED);
            EXPECT_EQ(1u, owner.Count(IO_SOCK_NOTIFY_CLOSED));
            EXPECT_FALSE(ExeSockSend(sock, "z", 1));
            ExeSockDelete(sock);
        }
        else {
            CloseAndDelete(&owner, sock);
        }
        closesocket(peer);
    }
}

TEST(NtSocket, NotifiedSendReportsItsIoIdOnceWritten) {
    PlainListener listener;
    Owner         owner;
    Connect(&owner, listener.port);
    SOCKET peer = listener.Accept();
    ASSERT_NE(INVALID_SOCKET, peer);
    owner.WaitFor(IO_SOCK_NOTIFY_CONNECTED);
    NtSocket * sock = owner.Sock();
    ASSERT_TRUE(sock);

    static const char text[] = "notified";
    int               tag;
    EXPECT_TRUE(NtSocketSendNotify(sock, text, 8, &tag));
    EXPECT_EQ("notified", PeerRead(peer, 8));
    std::vector<SockSeen> seen = owner.WaitFor(IO_SOCK_NOTIFY_SEND_WRITTEN);
    ASSERT_EQ(2u, seen.size());
    EXPECT_EQ(&tag, seen[1].sendOwner);
    EXPECT_EQ(1u, seen[1].ioId);

    CloseAndDelete(&owner, sock);
    closesocket(peer);
}

TEST(NtSocket, MisuseIsFatal) {
    PlainListener listener;
    Owner         owner;
    Connect(&owner, listener.port);
    SOCKET peer = listener.Accept();
    ASSERT_NE(INVALID_SOCKET, peer);
    owner.WaitFor(IO_SOCK_NOTIFY_CONNECTED);
    NtSocket * sock = owner.Sock();
    ASSERT_TRUE(sock);

    // Not a socket: a file connection's header.
    NtConn     file(NT_FILE);
    NtSocket * notSock = reinterpret_cast<NtSocket *>(&file);
    EXPECT_ASSERTION(ExeSockSend(nullptr, "x", 1), "sock");
    EXPECT_ASSERTION(ExeSockSend(sock, nullptr, 1), "data");
    EXPECT_ASSERTION(ExeSockSend(sock, "x", 0), "bytes");
    EXPECT_ASSERTION(ExeSockSend(notSock, "x", 1), "sock->ioType == NT_SOCKET");
    EXPECT_ASSERTION(NtSocketSendNotify(notSock, "x", 1, nullptr), "sock->ioType == NT_SOCKET");

    // Deleting what is not a live socket is refused and logged, not done.
    CTestLogCapture log;
    ExeSockDelete(notSock);
    EXPECT_EQ(1, log.Count(L"NtSocketDelete 0 "));

    CloseAndDelete(&owner, sock);
    closesocket(peer);
}

//============================================================================
// Receiving and closing
//============================================================================
TEST(NtSocket, ConsumingNothingOfAFullBufferStopsReceiving) {
    PlainListener listener;
    Owner         owner;
    owner.consume = CONSUME_NONE;
    Connect(&owner, listener.port);
    SOCKET peer = listener.Accept();
    ASSERT_NE(INVALID_SOCKET, peer);
    owner.WaitFor(IO_SOCK_NOTIFY_CONNECTED);
    std::string data(3000, 'd');
    ASSERT_EQ(3000, send(peer, data.data(), (int)data.size(), 0));

    // Receiving stops, so the last operation ends and the socket closes.
    std::vector<SockSeen> seen = owner.WaitFor(IO_SOCK_NOTIFY_CLOSED);
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(IO_SOCK_NOTIFY_CLOSED, seen.back().code);
    const SockSeen & last = seen[seen.size() - 2];
    EXPECT_EQ(IO_SOCK_NOTIFY_DATA, last.code);
    EXPECT_EQ(NT_SOCK_RECV_BYTES, last.data.size());
    size_t held = 0;
    for (const SockSeen & n : seen) {
        if (n.code != IO_SOCK_NOTIFY_DATA)
            continue;
        // Nothing consumed: every call sees the earlier bytes again, and more.
        EXPECT_GT(n.data.size(), held);
        held = n.data.size();
    }
    Sleep(100);
    EXPECT_EQ(seen.size(), owner.Seen().size());
    ExeSockDelete(owner.Sock());
    closesocket(peer);
}

TEST(NtSocket, DisconnectEndsTheReadAndClosesOnceWithAReset) {
    PlainListener listener;
    Owner         owner;
    Connect(&owner, listener.port);
    SOCKET peer = listener.Accept();
    ASSERT_NE(INVALID_SOCKET, peer);
    owner.WaitFor(IO_SOCK_NOTIFY_CONNECTED);
    NtSocket * sock = owner.Sock();
    ASSERT_TRUE(sock);

    CloseWatch closes;
    ExeSockDisconnect(sock);
    owner.WaitFor(IO_SOCK_NOTIFY_CLOSED);
    EXPECT_TRUE(closes.AllAbortive());
    // A second disconnect changes nothing; the read ended without data.
    ExeSockDisconnect(sock);
    Sleep(200);
    std::vector<SockSeen> seen = owner.Seen();
    ASSERT_EQ(2u, seen.size());
    EXPECT_EQ(IO_SOCK_NOTIFY_CLOSED, seen[1].code);
    EXPECT_EQ(sock, seen[1].sock);
    EXPECT_FALSE(ExeSockSend(sock, "x", 1));
    ExeSockDelete(sock);
    ExpectPeerSeesAbortiveEnd(peer);
    closesocket(peer);
}

//============================================================================
// Listening and identification
//============================================================================
TEST(NtSocket, IncomingConnectionIdentifiedByItsFirstByte) {
    Owner owner;
    s_incomingOwner = &owner;
    ExeConnHashAddForTest(9, 0, 0, OwnerNotify, CONNHASH_FLAGS_IGNORE);
    NtListen * listen = NtSocketListen(0, nullptr, 0, 0, htonl(INADDR_LOOPBACK));
    ASSERT_TRUE(listen);
    unsigned port = NtSocketListenGetPort(listen);
    ASSERT_NE(0u, port);

    // An unknown type is refused and counted.
    int         unknownBefore = ExeGetIoPerfCounter(IOPERF_UNKNOWN_CONN_TYPE);
    SOCKET      stranger      = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in in            = {};
    in.sin_family             = AF_INET;
    in.sin_port               = htons((u_short)port);
    in.sin_addr.s_addr        = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(0, connect(stranger, (sockaddr *)&in, sizeof(in)));
    ASSERT_EQ(1, send(stranger, "\x2a", 1, 0));
    int result;
    PeerRead(stranger, 1, &result);
    EXPECT_LE(result, 0);
    EXPECT_EQ(unknownBefore + 1, ExeGetIoPerfCounter(IOPERF_UNKNOWN_CONN_TYPE));
    closesocket(stranger);

    SOCKET client = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    ASSERT_EQ(0, connect(client, (sockaddr *)&in, sizeof(in)));
    ASSERT_EQ(3, send(client, "\x09xy", 3, 0));
    std::vector<SockSeen> seen = owner.WaitFor(IO_SOCK_NOTIFY_IDENTIFIED);
    ASSERT_GE(seen.size(), 1u);
    EXPECT_EQ(9u, seen[0].connType);
    EXPECT_EQ("xy", seen[0].data);
    EXPECT_EQ("xy", owner.WaitData(2));

    CloseAndDelete(&owner, owner.Sock());
    closesocket(client);
    NtSocketListenClose(listen);
    ExeConnHashClearForTest();
}
