// GcConnTest: a request's road through the connection layer when no authentication server can be reached.
// A failed look-up and a refused loopback port, with the notifications run on the main context.
#include "Engine/Event/EventTestDrive.h"
#include "Base/Rtl/Product.h"
#include "Game/Net/Cli/GcConn.h"
#include "Game/Net/Cli/GcApiForTest.h"
#include "Game/Net/Cli/GcSrv.h"
#include "Game/Net/Cli/GcTrans.h"
#include "PeerControl.h"
#include "TestUtil.h"

#include <string.h>
#include <winsock2.h>

namespace {

std::vector<std::array<u32, 2>> g_connPosts; // {kind, first word}
std::vector<unsigned>           g_lookups;   // name choices looked up
std::vector<std::wstring>       g_lookupNames;

void RecordPost (const EventInfo * info, const void * data) {
    EventPostHeader header;
    memcpy(&header, data, sizeof(header));
    u32 word = 0;
    memcpy(&word, (const u8 *)data + sizeof(header), header.bytes < 4 ? header.bytes : 4);
    g_connPosts.push_back({ header.code, word });
}

void FakeLookup (const wchar_t * name, unsigned defaultPort, unsigned choice) {
    g_lookups.push_back(choice);
    g_lookupNames.push_back(name);
}

class CSelect : public GcTrans {
public:
    CSelect() : GcTrans(GC_TRANS_WORD(GC_TRANS_SELECT_CHARACTER), GC_PROTOCOL_AUTH) {}
    void OnSendTrans () override { ADD_FAILURE() << "no server was reached, yet the request was sent"; }
    void OnPostEvent () override { PostResult(35, &m_event, sizeof(m_event)); }
    u32  m_event[2] = {};
};

class GcConnTest : public EventDriveTest {
protected:
    void SetUp () override {
        WSADATA wsa;
        WSAStartup(MAKEWORD(1, 1), &wsa);
        g_connPosts.clear();
        g_lookups.clear();
        g_lookupNames.clear();
        GcTransSetLinks(nullptr);
        GcConnSetLookupForTest(FakeLookup);
        GcConnSetExplicitAddress(nullptr);
        drive.Start([] {
            EventSetHandler(EVENT_POST, RecordPost, 2);
            EventSetHandler(EVENT_POST, GcSrvCallback, 1);
        });
        GcTransInit(drive.context);
        GcConnInit(drive.context, 6112);
    }
    void TearDown () override {
        GcConnStop();
        GcSrvCloseAll();
        GcConnWait();
        GcTransDestroyAll();
        GcConnSetLookupForTest(nullptr);
        GcConnSetExplicitAddress(nullptr);
        EventDriveTest::TearDown();
        WSACleanup();
    }

    // Turns until a post of the kind arrived; socket events come from the
    // workers, so this waits for them without a deadline of its own beyond
    // a generous bound against a hang.
    void TurnUntilSeen (u32 kind) {
        for (unsigned i = 0; i < 3000; ++i) {
            drive.Turn();
            for (const auto & post : g_connPosts) {
                if (post[0] == kind)
                    return;
            }
            Sleep(10);
        }
        ADD_FAILURE() << "no post of kind " << kind;
    }
};

} // namespace

TEST_F(GcConnTest, FailedLookUpEndsTheRequestWithNoAddress) {
    CTestLogCapture log;
    GcConnAuthConnect(0); // start-up picks the only name
    ASSERT_EQ(g_lookups, std::vector<unsigned> { 0 });
    EXPECT_NE(g_lookupNames[0].find(L"Auth"), std::wstring::npos);

    new CSelect;
    GcTransRunQueue();
    EXPECT_EQ(GcConnAuthStatus(), GC_STATUS_PENDING);
    EXPECT_EQ(GcTransHead()->m_state, (u32)GC_TRANS_STATE_CONNECTING);
    // A request made while the look-up runs starts no second one.
    EXPECT_EQ(g_lookups.size(), 1u);

    GcConnLookupDone(0, 0, nullptr);
    TurnUntilSeen(35);
    EXPECT_EQ(g_connPosts,
              (std::vector<std::array<u32, 2>> { { GC_CONN_LOOKUP_DONE, 0 }, { 35, GC_ERROR_NO_ADDRESS } }));
    EXPECT_EQ(log.Count(L"Gc::GcAuthCmdQueryServerError returned 26"), 1);
}

TEST_F(GcConnTest, TwoFailedConnectsRetryOnceThenEndTheRequestWithNoConnection) {
    CTestLogCapture log;
    ExeAddr         addr;
    ASSERT_TRUE(ExeAddrFromString(&addr, (L"127.0.0.1:" + std::to_wstring(PeerRefusedPort())).c_str(), 6112));
    GcConnSetExplicitAddress(&addr);
    // Only the request connects: a connect made before the queue ran could fail twice before the request
    // looked, and the request then connected again.
    new CSelect;
    GcTransRunQueue();

    TurnUntilSeen(35);
    // An explicit address needs no look-up.
    EXPECT_TRUE(g_lookups.empty());
    EXPECT_EQ(g_connPosts, (std::vector<std::array<u32, 2>> { { GC_CONN_FAILED, GC_PROTOCOL_AUTH },
                                                              { 35, GC_ERROR_NO_CONNECTION } }));
    EXPECT_EQ(log.Count(L"Retrying auth server connection"), 1);
    EXPECT_EQ(log.Count(L"Retrying"), 1);
}

// The server hears the connect data first; its hanging up goes through the
// socket record's close, and the waiting request ends without a session.
TEST_F(GcConnTest, ConnectDataFirstAndAClosedConnectionIsReleased) {
    SOCKET      listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in in       = {};
    in.sin_family        = AF_INET;
    in.sin_addr.s_addr   = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(0, bind(listener, (sockaddr *)&in, sizeof(in)));
    int length = sizeof(in);
    getsockname(listener, (sockaddr *)&in, &length);
    ASSERT_EQ(0, listen(listener, 1));

    ExeAddr addr;
    ASSERT_TRUE(ExeAddrFromString(&addr, (L"127.0.0.1:" + std::to_wstring(ntohs(in.sin_port))).c_str(), 6112));
    GcConnSetExplicitAddress(&addr);
    GcConnAuthConnect(0);
    new CSelect;
    GcTransRunQueue();

    fd_set set;
    FD_ZERO(&set);
    FD_SET(listener, &set);
    timeval wait = { 10, 0 };
    ASSERT_EQ(1, select(0, &set, nullptr, nullptr, &wait));
    SOCKET peer = accept(listener, nullptr, nullptr);
    u8     received[16];
    int    got = 0;
    while (got < 16) {
        int r = recv(peer, (char *)received + got, 16 - got, 0);
        if (r <= 0)
            break;
        got += r;
    }
    ASSERT_EQ(got, 16);
    const u32 expected[4] = { 0x000C0400, ProgramGetBuild(), ProgramGetId(), 4 };
    EXPECT_EQ(memcmp(received, expected, sizeof(expected)), 0);
    closesocket(peer);
    closesocket(listener);

    TurnUntilSeen(35);
    TurnUntilSeen(GC_CONN_CLOSE);
    // The request may end as soon as the socket is gone, before or after the
    // socket record is closed on a later turn.
    std::vector<u32> kinds;
    u32              result = 0;
    for (const auto & post : g_connPosts) {
        if (post[0] == 35)
            result = post[1];
        else
            kinds.push_back(post[0]);
    }
    EXPECT_EQ(kinds, (std::vector<u32> { GC_CONN_UP, GC_CONN_DOWN, GC_CONN_CLOSE }));
    EXPECT_EQ(result, (u32)GC_ERROR_NO_CONNECTION);
    // TearDown's wait returns only once the record is gone.
}
