// GcAuthCmdTest: the authentication session from start-up to loss, the client GUID record and the cached server address.
// The GcAuthPeer tests run against tests/peers/auth_peer.py (CTest entry GcAuthPeerTests) and skip without it.
#include "Engine/Event/EventTestDrive.h"
#include "Base/Os/Win32/OsGuid.h"
#include "Base/Rtl/File.h"
#include "Base/Rtl/Hash.h"
#include "Base/Rtl/Product.h"
#include "Game/Net/Cli/GcApi.h"
#include "Game/Net/Cli/GcAuthCmd.h"
#include "Game/Net/Cli/GcAuthInt.h"
#include "Game/Net/Cli/GcConn.h"
#include "Game/Net/Cli/GcApiForTest.h"
#include "Game/Net/Cli/GcSrv.h"
#include "Game/Net/Cli/GcTrans.h"
#include "Game/Param/Param.h"
#include "Game/Net/Cli/NetGameClient.h"
#include "Net/Msg/Msg.h"
#include "GcAuthPeerFixture.h"
#include "PeerControl.h"
#include "TestUtil.h"

#include <memory>
#include <sstream>
#include <string.h>
#include <winsock2.h>

namespace {

struct AuthGuidRecord {
    u8  guid[16];
    u32 count;
    u32 nameHash;
};

u32 AuthComputerHash () {
    wchar_t computer[256];
    OsGetComputerName(255, computer);
    return StrHashI(computer);
}

} // namespace

//============================================================================
// The client GUID record (archive file 2, stream 1)
//============================================================================
// A record is kept when it was made on this computer, or once three were made
// (a computer whose name keeps changing); otherwise a new GUID replaces it and
// the count goes up. A record of another size is no record.
TEST(GcAuthClientGuid, KeepsOrReplacesTheStoredRecord) {
    struct Case {
        const char * name;
        unsigned     bytes;    // 0: no record
        bool         sameComputer;
        u32          count;
        bool         kept;
        u32          countAfter;
    };
    const Case cases[] = {
        { "no record", 0, false, 0, false, 1 },
        { "same computer", 24, true, 1, true, 1 },
        { "same computer, many made", 24, true, 7, true, 7 },
        { "another computer at 2", 24, false, 2, false, 3 },
        { "another computer at 3", 24, false, 3, true, 3 },
        { "another computer at 0", 24, false, 0, false, 1 },
        { "short record", 20, true, 1, false, 1 },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(c.name);
        CScratchArchive archive(L"GcAuthGuid");
        AuthGuidRecord      stored = {};
        for (unsigned i = 0; i < 16; ++i)
            stored.guid[i] = (u8)(0xA0 + i);
        stored.count    = c.count;
        stored.nameHash = c.sameComputer ? AuthComputerHash() : AuthComputerHash() ^ 0x5A5A5A5A;
        if (c.bytes)
            CScratchArchive::Put(2, 1, &stored, c.bytes);

        GcAuthCmdResetGuidForTest();
        u8 guid[16];
        NetGameClientGetClientGuid(guid);
        EXPECT_EQ(memcmp(guid, stored.guid, 16) == 0, c.kept);
        const u8 zero[16] = {};
        EXPECT_NE(memcmp(guid, zero, 16), 0);

        // Made once per run: asking again changes nothing.
        u8 again[16];
        NetGameClientGetClientGuid(again);
        EXPECT_EQ(memcmp(again, guid, 16), 0);

        std::string after = CScratchArchive::Get(2, 1);
        ASSERT_EQ(after.size(), 24u);
        AuthGuidRecord record;
        memcpy(&record, after.data(), sizeof(record));
        EXPECT_EQ(memcmp(record.guid, guid, 16), 0);
        EXPECT_EQ(record.count, c.countAfter);
        if (!c.kept) {
            EXPECT_EQ(record.nameHash, AuthComputerHash());
        }
    }
    GcAuthCmdResetGuidForTest();
}

//============================================================================
// The cached authentication-server address (archive file 2, stream 2)
//============================================================================
namespace {

u32 g_authClockSeconds;
u32 AuthTestClock () {
    return g_authClockSeconds;
}

struct AuthCachedRecord {
    ExeAddr addr;
    u32     seconds;
};

ExeAddr AuthAddr (const wchar_t * text) {
    ExeAddr addr = {};
    EXPECT_TRUE(ExeAddrFromString(&addr, text, 6112));
    return addr;
}

} // namespace

// Read when the connections start: less than 43,199 seconds old is kept,
// exactly that old or older (or from the future) is no address, and a record
// of another size is ignored.
TEST(GcAuthCachedAddress, IsReadBackWhileYoungerThanHalfADay) {
    struct Case {
        const char * name;
        unsigned     bytes;
        u32          age;
        bool         kept;
    };
    const Case cases[] = {
        { "fresh", 28, 0, true },
        { "a second short of the limit", 28, 43198, true },
        { "exactly the limit", 28, 43199, false },
        { "older", 28, 90000, false },
        { "from the future", 28, (u32)-5, false },
        { "short", 24, 0, false },
        { "long", 32, 0, false },
    };
    g_authClockSeconds = 1000000;
    GcConnSetClockForTest(AuthTestClock);
    for (const Case & c : cases) {
        SCOPED_TRACE(c.name);
        CScratchArchive archive(L"GcAuthCached");
        u8           bytes[32] = {};
        AuthCachedRecord record    = { AuthAddr(L"127.0.0.9:7000"), g_authClockSeconds - c.age };
        memcpy(bytes, &record, sizeof(record));
        CScratchArchive::Put(2, 2, bytes, c.bytes);

        GcConnInit(nullptr, 6112);
        ExeAddr cached;
        EXPECT_EQ(GcConnGetCachedAddress(&cached), c.kept);
        if (c.kept) {
            EXPECT_EQ(memcmp(&cached, &record.addr, sizeof(cached)), 0);
        }
    }
    GcConnSetClockForTest(nullptr);
    static const ExeAddr zero = {};
    GcConnSetCachedAddress(&zero);
}

// The record is written with the time of the change, and only when the
// address differs from the one in memory.
TEST(GcAuthCachedAddress, IsRewrittenOnlyWhenItChanges) {
    CScratchArchive archive(L"GcAuthCachedWrite");
    GcConnSetClockForTest(AuthTestClock);
    g_authClockSeconds = 5000;
    GcConnInit(nullptr, 6112);
    const ExeAddr first  = AuthAddr(L"127.0.0.9:7000");
    const ExeAddr second = AuthAddr(L"127.0.0.10:7000");
    struct Step {
        const ExeAddr * addr;
        u32             now;
        u32             storedTime;
        const ExeAddr * stored;
    };
    static const ExeAddr zero = {};
    const Step steps[] = {
        { &first, 5000, 5000, &first },
        { &first, 6000, 5000, &first },    // the same address: not rewritten
        { &second, 7000, 7000, &second },
        { &zero, 8000, 8000, &zero },      // forgetting it is a change too
        { &zero, 9000, 8000, &zero },
    };
    for (const Step & step : steps) {
        SCOPED_TRACE(step.now);
        g_authClockSeconds = step.now;
        GcConnSetCachedAddress(step.addr);
        std::string stored = CScratchArchive::Get(2, 2);
        ASSERT_EQ(stored.size(), 28u);
        AuthCachedRecord record;
        memcpy(&record, stored.data(), sizeof(record));
        EXPECT_EQ(record.seconds, step.storedTime);
        EXPECT_EQ(memcmp(&record.addr, step.stored, sizeof(ExeAddr)), 0);
    }
    GcConnSetClockForTest(nullptr);
}

//============================================================================
// The session against the authentication peer
//============================================================================

// The road to a current session, twice in one process: the explicit address
// (no look-up), the connect data, the key exchange, messages 1, 2 and 22 (a
// language was set), and the hello answered by 0 and 35 with the CRC of the
// cached filter list, which posts kind 10 with the server status.
TEST_F(GcAuthPeerTest, GcAuthPeerHelloMakesTheSessionCurrent) {
    const char filterList[] = "a filter list as the server sent it";
    CScratchArchive::Put(10, 0, filterList, sizeof(filterList));
    const u32 crc = CrcUpdate(0, filterList, sizeof(filterList));
    NetGameClientSetLanguage(3);

    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        g_authPosts.clear();
        ConnectAndIdentify();
        EXPECT_EQ(Next(), "22 3");
        EXPECT_TRUE(g_authLookups.empty());
        u32 connectionId = 99;
        EXPECT_EQ(GcAuthCmdQueryServerError(&connectionId), GC_STATUS_PENDING);
        int value = 0;
        EXPECT_EQ(NetGameClientGetLoginError(&value), GC_STATUS_PENDING);

        Hello(0x1234, 5, crc);
        for (const AuthPost & post : g_authPosts) {
            if (post.kind == 10) {
                EXPECT_EQ(post.Word(), 5u);
            }
        }
        EXPECT_EQ(GcAuthCmdQueryServerError(&connectionId), 0);
        EXPECT_NE(connectionId, 0u);
        EXPECT_EQ(NetGameClientGetLoginError(&value), 0);
        EXPECT_EQ(value, 5);
        EXPECT_EQ(GcAuthCmdGetFilterCheckValue(), crc);

        // The language changes on the live session: one message 22, none for
        // the same word again or for one beyond the languages.
        NetGameClientSetLanguage(4);
        NetGameClientSetLanguage(4);
        NetGameClientSetLanguage(11);
        EXPECT_EQ(Next(), "22 4");
        NetGameClientSetLanguage(3);
        EXPECT_EQ(Next(), "22 3");

        Stop();
        EXPECT_EQ(Next(), "CLOSED");
        EXPECT_EQ(GcConnGetFlushQueue(), nullptr);
    }
}

// A second authentication socket while a session is current is refused, and
// the current one stays.
TEST_F(GcAuthPeerTest, GcAuthPeerSecondSocketIsRefused) {
    ConnectAndIdentify();
    Hello(7, 0, 0);
    u32 before = 0;
    ASSERT_EQ(GcAuthCmdQueryServerError(&before), 0);

    GcConnUp up     = {};
    up.protocol     = GC_PROTOCOL_AUTH;
    up.connectionId = before + 100;
    void * state    = nullptr;
    InTurn([&] { EXPECT_FALSE(GcAuthCmd(GC_SRV_CONNECTED, nullptr, sizeof(up), &up, &state)); });
    EXPECT_EQ(state, nullptr);
    u32 after = 0;
    EXPECT_EQ(GcAuthCmdQueryServerError(&after), 0);
    EXPECT_EQ(after, before);
}

// A refused key exchange sends nothing: the client drops the connection
// without a message, and no hello is posted.
TEST_F(GcAuthPeerTest, GcAuthPeerRefusedKeyExchangeSendsNothing) {
    ASSERT_EQ(PeerCommand(&m_peer, "REFUSE 5"), "OK");
    GcSetAuthServerAddress(std::wstring(m_peer.clientText.begin(), m_peer.clientText.end()).c_str());
    Start();
    EXPECT_EQ(Next().substr(0, 8), "CONNECT ");
    EXPECT_EQ(Next(), "CLOSED");
    for (unsigned i = 0; i < 20; ++i)
        Turn();
    for (u32 kind : Kinds())
        EXPECT_NE(kind, 10u);
    u32 connectionId = 0;
    EXPECT_NE(GcAuthCmdQueryServerError(&connectionId), 0);
}

// Losing the session: once logged in (message 17) the loss is logged and
// kind 43 posted with the authentication-ready value; without the log-in it
// is silent.
TEST_F(GcAuthPeerTest, GcAuthPeerLostSessionIsReportedOnlyWhenLoggedIn) {
    struct Case {
        bool loggedIn;
    };
    const Case cases[] = { { true }, { false } };
    for (const Case & c : cases) {
        SCOPED_TRACE(c.loggedIn);
        ASSERT_EQ(PeerCommand(&m_peer, "RESET"), "OK");
        g_authPosts.clear();
        CTestLogCapture log;
        ConnectAndIdentify();
        Hello(9, 0, 0);
        if (c.loggedIn) {
            const std::string zero8 = "x0000000000000000";
            const std::string zero16 = "x00000000000000000000000000000000";
            ASSERT_EQ(PeerCommand(&m_peer, "SEND 17 0 0 0 " + zero8 + " " + zero8 + " " + zero16 + " " + zero16 +
                                               " 0 x 0 0"),
                      "OK");
            for (unsigned i = 0; i < 300 && !GcAuthCmdIsLoggedIn(); ++i) {
                Turn();
                Sleep(10);
            }
            ASSERT_TRUE(GcAuthCmdIsLoggedIn());
        }
        ASSERT_EQ(PeerCommand(&m_peer, "CLOSE"), "OK");
        EXPECT_EQ(Next(), "CLOSED");
        for (unsigned i = 0; i < 300 && GcAuthCheckNoop() == 0; ++i) {
            Turn();
            Sleep(10);
        }
        for (unsigned i = 0; i < 10; ++i)
            Turn();
        EXPECT_EQ(log.Count(L"Login server connection lost"), c.loggedIn ? 1 : 0);
        unsigned lostPosts = 0;
        for (const AuthPost & post : g_authPosts) {
            if (post.kind == GC_KIND_AUTH_READY) {
                ++lostPosts;
                EXPECT_EQ(post.Word(), 0u);
            }
        }
        EXPECT_EQ(lostPosts, c.loggedIn ? 1u : 0u);
        EXPECT_FALSE(GcAuthCmdIsLoggedIn());
        Stop();
    }
}

// Message 25: a fresh salt and the proof of the stored hash for the server
// salt of the hello, as GmPasswordProof makes it; the new hash as given.
TEST_F(GcAuthPeerTest, GcAuthPeerPasswordChangeCarriesTheProof) {
    const u32 serverSalt = 0x5EED1234;
    ConnectAndIdentify();
    Hello(serverSalt, 0, 0);
    u32 oldHash[5];
    u32 newHash[5];
    GmPasswordHash(L"ann@example.com", L"old secret", oldHash);
    GmPasswordHash(L"ann@example.com", L"new secret", newHash);
    InTurn([&] { GcAuthCmdSendAccountChangePass(77, oldHash, newHash); });
    std::vector<std::string> fields = PeerSplit(Next());
    ASSERT_EQ(fields.size(), 5u);
    EXPECT_EQ(fields[0], "25");
    EXPECT_EQ(fields[1], "77");
    u32 salt = (u32)std::stoul(fields[2]);
    u32 proof[5];
    GmPasswordProof(salt, serverSalt, oldHash, proof);
    EXPECT_EQ(fields[3], PeerBytes(proof, sizeof(proof)));
    EXPECT_EQ(fields[4], PeerBytes(newHash, sizeof(newHash)));

    // Two changes draw two salts.
    InTurn([&] { GcAuthCmdSendAccountChangeName(78, oldHash, newHash, L"Ann Lee"); });
    fields = PeerSplit(Next());
    ASSERT_EQ(fields.size(), 6u);
    EXPECT_EQ(fields[0], "5");
    EXPECT_NE((u32)std::stoul(fields[2]), salt);
    GmPasswordProof((u32)std::stoul(fields[2]), serverSalt, oldHash, proof);
    EXPECT_EQ(fields[3], PeerBytes(proof, sizeof(proof)));
    EXPECT_EQ(fields[5], PeerText(L"Ann Lee"));
}

// The senders put each message's fields on the wire in the table's order.
TEST_F(GcAuthPeerTest, GcAuthPeerSendersFollowTheirMessages) {
    ConnectAndIdentify();
    Hello(1, 0, 0);
    const u8 id[16] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16 };
    const std::string idText = PeerBytes(id, 16);
    const u32 items[2] = { 501, 502 };
    const u32 counts[2] = { 1, 3 };
    const u8 summary[3] = { 9, 8, 7 };
    struct Case {
        std::function<void()> send;
        std::string           expected;
    };
    const std::vector<Case> cases = {
        { [] { GcAuthCmdSendShopInit(11); }, "4 11" },
        { [] { GcAuthCmdSendDeleteCharacter(12, L"Ann Lee"); }, "7 12 sAnn%20Lee" },
        { [&] { GcAuthCmdSendCharacterSummary(13, L"Ann", 3, summary); }, "9 13 sAnn x090807" },
        { [] { GcAuthCmdSendSelectCharacter(14, L"Kim"); }, "10 14 sKim" },
        { [] { GcAuthCmdSendDistrictCounts(15, 1, 2, 3); }, "11 15 1 2 3" },
        { [&] { GcAuthCmdSendFriendChange(16, 2, id); }, "12 16 2 " + idText },
        { [] { GcAuthCmdSendLogout(); }, "13 0" },
        { [] { NetGameClientSetFriendStatus(2); }, "14 2" },
        { [] { NetGameClientSendCommValue(L"hi"); }, "17 shi" },
        { [] { GcAuthCmdSendAccountResendEmail(17); }, "23 17" },
        { [] { GcAuthCmdSendAccountResetPass(18, L"ann@example.com"); }, "24 18 sann%40example.com" },
        { [] { GcAuthCmdSendFriendAdd(19, 1, L"Ann", L"Bo"); }, "26 19 1 sAnn sBo" },
        { [&] { GcAuthCmdSendFriendUpdate(20, id, L"Bo"); }, "27 20 " + idText + " sBo" },
        { [&] { GcAuthCmdSendJoinGame(21, 0x22, 7, 1, 2, id, 0); }, "37 21 34 7 1 2 " + idText },
        { [&] { GcAuthCmdSendJoinGame(22, 0x23, 7, 1, 2, id, 6); }, "41 22 35 7 1 2 6" },
        { [&] { GcAuthCmdSendJoinGame(23, 0xFFFFFFE2, 7, 1, 2, id, 6); }, "41 23 4294967266 7 1 2 6" },
        { [] { NetGameClientSendLoginOption(1); }, "38 1" },
        { [] { GcAuthCmdSendShopCatalog(24); }, "39 24" },
        { [] { GcAuthCmdSendCharacterRename(25, L"Ann", L"Bo"); }, "42 25 sAnn sBo" },
        { [&] { GcAuthCmdSendShopCheckout(26, 0x0102030405060708ull, 9, 2, items, counts); },
          "44 26 x0807060504030201 9 xf5010000f6010000 x0100000003000000" },
        { [] { GcAuthCmdSendShopEnd(27); }, "45 27" },
        { [] { GcAuthCmdSendPromotions(28); }, "53 28" },
        { [] { GcAuthCmdSendCharacterPaidRename(29, L"Ann", L"Bo"); }, "55 29 sAnn sBo" },
        { [&] { GcAuthCmdSendPortalLogin(30, id, id, L"Ann", L"Portal"); },
          "56 30 " + idText + " " + idText + " sAnn sPortal" },
        // A name longer than its field is cut to it.
        { [] { GcAuthCmdSendSelectCharacter(31, L"Abcdefghijklmnopqrstuvwxyz"); }, "10 31 sAbcdefghijklmnopqrs" },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(c.expected);
        InTurn(c.send);
        EXPECT_EQ(Next(), c.expected);
    }

    // Account data: the total, then chunks of at most 512 bytes.
    std::vector<u8> data(600, 0x5A);
    InTurn([&] { GcAuthCmdSendAccountData(32, (unsigned)data.size(), data.data()); });
    EXPECT_EQ(Next(), "33 32 600");
    EXPECT_EQ(Next(), "32 32 " + PeerBytes(data.data(), 512));
    EXPECT_EQ(Next(), "32 32 " + PeerBytes(data.data(), 88));
    InTurn([&] { GcAuthCmdSendAccountData(33, 0, nullptr); });
    EXPECT_EQ(Next(), "33 33 0");
    EXPECT_EQ(Next(), "32 33 x");
}

// Shutting down while the connection is being made ends at once, and a new
// start connects again.
TEST_F(GcAuthPeerTest, GcAuthPeerShutdownDuringAConnectEndsCleanly) {
    GcSetAuthServerAddress(std::wstring(m_peer.clientText.begin(), m_peer.clientText.end()).c_str());
    Start();
    Stop(); // returns only once GcConnWait saw every connection go
    // Whatever of the first connection reached the peer ends closed; its
    // events may still be on their way, so they are drained to the end.
    std::string last;
    for (std::string event; (event = PeerCommand(&m_peer, "NEXT 300")) != "NONE";)
        last = event;
    EXPECT_TRUE(last.empty() || last == "MSG CLOSED") << last;
    ConnectAndIdentify();
}

// Shutting down during a look-up of the server's name (answered by the host
// table, never a name server) ends cleanly too.
TEST_F(GcAuthPeerTest, GcAuthPeerShutdownDuringALookUpEndsCleanly) {
    GcConnSetLookupForTest(nullptr);
    ExeAddrSetHostTable(L"*.valdren.com=127.0.0.1;*.valdren.net=127.0.0.1");
    for (int run = 0; run < 3; ++run) {
        Start();
        // The host table answers at once: on a busy machine the refused
        // connect may already have ended (58, addresses known) by now.
        int status = GcConnAuthStatus();
        EXPECT_TRUE(status == GC_STATUS_PENDING || status == 58) << status;
        Stop();
    }
    ExeAddrSetHostTable(nullptr);
}

// The cached address from the archive is tried first when the look-up lists
// it: among candidates that all refuse, the connection goes straight to it.
TEST_F(GcAuthPeerTest, GcAuthPeerCachedAddressIsTriedFirst) {
    const ExeAddr peerAddr = m_peer.clientAddr;
    AuthCachedRecord record = { peerAddr, TimeGetRealTimeLocal() - 60 };
    CScratchArchive::Put(2, 2, &record, sizeof(record));

    std::vector<ExeAddr> candidates;
    for (unsigned i = 0; i < 11; ++i) {
        std::wstring text = L"127.0.0.1:" + std::to_wstring(PeerRefusedPort());
        candidates.push_back(AuthAddr(text.c_str()));
    }
    candidates.insert(candidates.begin() + 5, peerAddr);

    CTestLogCapture log;
    Start();
    ASSERT_EQ(g_authLookups, std::vector<unsigned> { 0 });
    ExeAddr cached;
    ASSERT_TRUE(GcConnGetCachedAddress(&cached));
    GcConnLookupDone(0, (unsigned)candidates.size(), candidates.data());
    EXPECT_EQ(Next().substr(0, 8), "CONNECT ");
    EXPECT_EQ(Next().substr(0, 2), "1 ");
    EXPECT_EQ(log.Count(L"Retrying"), 0);
    for (u32 kind : Kinds())
        EXPECT_NE(kind, (u32)GC_CONN_FAILED);
}

// A server that no longer answers is forgotten in the archive too, so the
// next start does not try it first again.
TEST_F(GcAuthPeerTest, GcAuthPeerFailedConnectForgetsTheCachedAddress) {
    std::wstring     text   = L"127.0.0.1:" + std::to_wstring(PeerRefusedPort());
    AuthCachedRecord record = { AuthAddr(text.c_str()), TimeGetRealTimeLocal() - 60 };
    CScratchArchive::Put(2, 2, &record, sizeof(record));
    GcSetAuthServerAddress(text.c_str());
    Start();
    ASSERT_TRUE(TurnUntilPosted(GC_CONN_FAILED));
    for (unsigned i = 0; i < 5; ++i)
        Turn();
    std::string stored = CScratchArchive::Get(2, 2);
    ASSERT_EQ(stored.size(), 28u);
    AuthCachedRecord after;
    memcpy(&after, stored.data(), sizeof(after));
    static const ExeAddr zero = {};
    EXPECT_EQ(memcmp(&after.addr, &zero, sizeof(zero)), 0);
}

// The current session sends message 0 again every 120 seconds of the game
// clock (the drive's clock, not the machine's), and not before.
TEST_F(GcAuthPeerTest, GcAuthPeerKeepAliveRepeatsEveryTwoMinutes) {
    ConnectAndIdentify();
    Hello(3, 0, 0);
    CatchUp();
    drive.Turn(119000);
    GcSetSendDelay(16);
    EXPECT_EQ(PeerCommand(&m_peer, "NEXT 100"), "NONE");
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        CatchUp();
        drive.Turn(round ? 120001 : 1001);
        GcSetSendDelay(16);
        std::vector<std::string> keepAlive = PeerSplit(Next());
        ASSERT_EQ(keepAlive.size(), 2u);
        EXPECT_EQ(keepAlive[0], "0");
        EXPECT_EQ(std::stoul(keepAlive[1]) & 1, 1u);
    }
}

// Without the screens' frame the network client flushes at each frame update
// itself: the hello's answers leave all the same.
TEST_F(GcAuthPeerTest, GcAuthPeerAnswersLeaveWithoutTheScreensFlush) {
    m_flushEachTurn = false;
    ConnectAndIdentify();
    Hello(4, 0, 0);
}
