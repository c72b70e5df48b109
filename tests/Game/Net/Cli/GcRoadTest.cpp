// GcRoadTest: a player's way from start-up to the game server and back, and requests through the real connection layer.
// Both scripted peers run beside these tests (CTest entry GcRoadPeerTests); without them the tests skip.
#include "GcAuthPeerFixture.h"
#include "GcGamePeerFixture.h"
#include "Game/Net/Cli/GcAccount.h"
#include "Game/Net/Cli/GcAuthTrans.h"
#include "Game/Net/Cli/GcGameCmd.h"
#include "Game/Net/Cli/GcApiForTest.h"
#include "Game/Net/Cli/GcTrans.h"

#include <winsock2.h>

namespace {

const std::string ROAD_ZERO8  = "x0000000000000000";
const std::string ROAD_ZERO16 = "x00000000000000000000000000000000";


// The authentication peer as the fixture drives it, and the game peer beside
// it. Game servers are reached on the client's server port whatever port the
// authentication server names, so the client is started with the game peer's
// port as its server port.
class GcRoadPeerTest : public GcAuthPeerTest {
protected:
    void SetUp () override {
        if (!PeerControlOpen(&m_game, "VD_GAME_PEER"))
            GTEST_SKIP() << "no game peer (VD_GAME_PEER): these run in GcRoadPeerTests";
        ASSERT_EQ(PeerCommand(&m_game, "RESET"), "OK");
        m_serverPort = ExeAddrGetPort(&m_game.clientAddr);
        WSADATA wsa;
        WSAStartup(MAKEWORD(1, 1), &wsa);
        GameEnsureReportTables();
        GcAuthPeerTest::SetUp();
    }

    void TearDown () override {
        GcAuthPeerTest::TearDown();
        if (m_game.sock != ~(uintptr_t)0)
            PeerCommand(&m_game, "RESET");
        PeerControlClose(&m_game);
        WSACleanup();
    }

    // The game peer's next event ("MSG ..."), turning the main context meanwhile.
    std::string GameNext () {
        for (unsigned i = 0; i < 500; ++i) {
            Turn();
            std::string answer = PeerCommand(&m_game, "NEXT 20");
            if (answer != "NONE")
                return answer;
        }
        return "NONE";
    }

    // The data of the nth post of the kind, after turning until it came.
    std::vector<u8> Posted (u32 kind, size_t nth = 1) {
        for (unsigned i = 0; i < 1000; ++i) {
            size_t seen = 0;
            for (const AuthPost & post : g_authPosts) {
                if (post.kind == kind && ++seen == nth)
                    return post.data;
            }
            Turn();
            Sleep(10);
        }
        ADD_FAILURE() << "no post of kind " << kind;
        return {};
    }

    // Where the first post of the kind at or after position `from` stands; -1 when none.
    int PostIndex (u32 kind, size_t from = 0) const {
        for (size_t i = from; i < g_authPosts.size(); ++i) {
            if (g_authPosts[i].kind == kind)
                return (int)i;
        }
        return -1;
    }

    // The transaction id of a request the peer just received ("<id> <transId> ...").
    u32 ReceivedTransId (const std::string & event, const std::string & expectedRest) {
        std::vector<std::string> words = PeerSplit(event);
        EXPECT_GE(words.size(), 2u) << event;
        if (words.size() < 2)
            return 0;
        std::string seen = words[0];
        for (size_t i = 2; i < words.size(); ++i)
            seen += " " + words[i];
        EXPECT_EQ(seen, expectedRest) << event;
        return (u32)std::stoul(words[1]);
    }

    void Send (const std::string & line) { ASSERT_EQ(PeerCommand(&m_peer, "SEND " + line), "OK") << line; }

    PeerControl m_game;
};

} // namespace

//============================================================================
// The road to the game server
//============================================================================
TEST_F(GcRoadPeerTest, GcRoadPeerFromStartUpToTheGameServerAndOut) {
    GcGameCmdResetRunForTest();
    NetGameClientSetLanguage(6);

    // Start-up: the explicit address, the connect data, the key exchange,
    // the identity messages and the language; the hello is answered with 0
    // and 35 and posts kind 10.
    ConnectAndIdentify();
    EXPECT_EQ(Next(), "22 6");
    EXPECT_TRUE(g_authLookups.empty());
    Hello(0x600D5A17, 0, 0);

    const u8 userId[16]  = { 0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E, 0x1F };
    const u8 token[16]   = { 0xF0, 0xE1, 0xD2, 0xC3, 0xB4, 0xA5, 0x96, 0x87, 0x78, 0x69, 0x5A, 0x4B, 0x3C, 0x2D, 0x1E, 0x0F };
    const u8 accountId[16] = { 0xAC, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 0xCA };
    const u8 annId[16]   = { 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0xAA, 0xAB, 0xAC, 0xAD, 0xAE, 0xAF, 0xB0 };
    const u8 boId[16]    = { 0xB1, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0xB7, 0xB8, 0xB9, 0xBA, 0xBB, 0xBC, 0xBD, 0xBE, 0xBF, 0xC0 };
    const u8 accessMask[8] = { 1, 2, 3, 4, 5, 6, 7, 8 };
    const u8 rightsMask[8] = { 0x80, 0, 0, 0, 0, 0, 0, 0x01 };
    const u8 accountData[5] = { 0xDE, 0xAD, 0xBE, 0xEF, 0x42 };
    const u8 annLooks[3] = { 7, 8, 9 };

    // The portal log-in as the portal makes it, completed by message 3 and
    // again (on the same session) by message 27 with its two values.
    // A log-in that names its character plays that one and leaves the
    // friends' status to the screens.
    const struct {
        const char *    name;
        u32             completion;
        u32             first, second;
        const wchar_t * character;  // asked for; empty: none named
        const wchar_t * current;    // the current character after it
    } logins[] = {
        { "completed by 3", 3, 0, 0, L"", L"Ann Lee" },
        { "completed by 27", 27, 0x1111, 0x2222, L"", L"Ann Lee" },
        { "character named", 3, 0, 0, L"Bo Kim", L"Bo Kim" },
    };
    for (const auto & login : logins) {
        SCOPED_TRACE(login.name);
        g_authPosts.clear();
        u32 transId = 0;
        const bool named = login.character[0] != 0;
        InTurn([&] {
            transId = GcPortalLoginTransCreate(userId, token, L"Portal", login.character, L"ann@example.com", !named);
        });
        EXPECT_EQ(Next(), "56 " + std::to_string(transId) + " " + PeerBytes(userId, 16) + " " + PeerBytes(token, 16) +
                              " " + PeerText(login.character) + " sPortal");
        const std::string id = std::to_string(transId) + " ";
        Send("7 " + id + PeerBytes(annId, 16) + " 5 sAnn%20Lee " + PeerBytes(annLooks, 3));
        Send("7 " + id + PeerBytes(boId, 16) + " 6 sBo%20Kim x");
        Send("20 " + id + "3");
        Send("22 " + id + PeerBytes(accountData, sizeof(accountData)));
        Send("17 " + id + "4 99 " + PeerBytes(accessMask, 8) + " " + PeerBytes(rightsMask, 8) + " " +
             PeerBytes(accountId, 16) + " " + PeerBytes(annId, 16) + " 0x30 x 200 2");
        if (login.completion == 3)
            Send("3 " + id + "0");
        else
            Send("27 " + id + std::to_string(login.first) + " " + std::to_string(login.second) + " 0");

        std::vector<u8> data = Posted(GC_KIND_LOGIN);
        ASSERT_EQ(data.size(), sizeof(GcLoginResult));
        GcLoginResult record;
        memcpy(&record, data.data(), sizeof(record));
        EXPECT_EQ(record.result, 0u);
        EXPECT_STREQ(record.provider, L"Portal");
        EXPECT_STREQ(record.accountName, L"ann@example.com");
        EXPECT_EQ(record.region, 4u);
        EXPECT_EQ(record.accountStatus, 3u);
        EXPECT_EQ(record.replyValue, 99u);
        EXPECT_EQ(record.accountFlags, 0x30u);
        EXPECT_EQ(memcmp(record.accountId, accountId, 16), 0);
        EXPECT_EQ(memcmp(record.charId, annId, 16), 0);
        EXPECT_EQ(record.accessMask, 0x0807060504030201ull);
        EXPECT_EQ(record.rightsMask, 0x0100000000000080ull);
        EXPECT_EQ(record.oneByteValue, 200u);
        EXPECT_EQ(record.paidRenamesUsed, 2u);
        EXPECT_EQ(record.completion[0], login.first);
        EXPECT_EQ(record.completion[1], login.second);

        // Kind 15 came with the status before the result; kind 43 follows
        // it: logged in, and the first character became the current one.
        int result = PostIndex(GC_KIND_LOGIN);
        EXPECT_TRUE(PostIndex(GC_KIND_ACCOUNT_STATUS) >= 0 && PostIndex(GC_KIND_ACCOUNT_STATUS) < result);
        std::vector<u8> ready = Posted(GC_KIND_AUTH_READY);
        EXPECT_GT(PostIndex(GC_KIND_AUTH_READY), result);
        EXPECT_EQ(GameWord(ready, 0), 1u);
        EXPECT_TRUE(NetGameClientIsAuthReady());

        GcCharSummary summary;
        ASSERT_TRUE(NetGameClientGetCharacter(0, &summary));
        EXPECT_STREQ(summary.name, L"Ann Lee");
        EXPECT_EQ(memcmp(summary.charId, annId, 16), 0);
        EXPECT_EQ(summary.value, 5u);
        EXPECT_EQ(summary.dataBytes, 3u);
        EXPECT_EQ(memcmp(summary.data, annLooks, 3), 0);
        ASSERT_TRUE(NetGameClientGetCharacter(1, &summary));
        EXPECT_STREQ(summary.name, L"Bo Kim");
        EXPECT_FALSE(NetGameClientGetCharacter(2, &summary));
        NetGameClientGetCharacterByName(nullptr, &summary);
        EXPECT_STREQ(summary.name, login.current);
        EXPECT_STREQ(record.charName, login.character);
        TArray<u8> blob;
        NetGameClientGetAuthData(&blob);
        ASSERT_EQ(blob.Count(), sizeof(accountData));
        EXPECT_EQ(memcmp(blob.Data(), accountData, sizeof(accountData)), 0);
        EXPECT_EQ(NetGameClientGetRegion(), 4u);
        EXPECT_EQ(NetGameClientGetAccountValue(), 1u);

        // No character was named: the friends hear the player is on.
        if (!named) {
            EXPECT_EQ(Next(), "14 1");
        } else {
            for (unsigned i = 0; i < 5; ++i)
                Turn();
            EXPECT_EQ(PeerCommand(&m_peer, "NEXT 200"), "NONE");
        }
    }

    // Select character: 10, answered by the log-in reply (only its character
    // id counts) and 3; kind 35 with the new id, then kind 43.
    g_authPosts.clear();
    InTurn([] { NetGameClientSelectCharacter(L"Bo Kim"); });
    u32 selectId = ReceivedTransId(Next(), "10 sBo%20Kim");
    EXPECT_FALSE(NetGameClientIsAuthReady()); // the choice is being made
    Send("17 " + std::to_string(selectId) + " 4 0 " + ROAD_ZERO8 + " " + ROAD_ZERO8 + " " + ROAD_ZERO16 + " " +
         PeerBytes(boId, 16) + " 0 x 0 0");
    Send("3 " + std::to_string(selectId) + " 0");
    std::vector<u8> selected = Posted(GC_KIND_SELECT_CHARACTER);
    ASSERT_EQ(selected.size(), sizeof(GcSelectResult));
    GcSelectResult select;
    memcpy(&select, selected.data(), sizeof(select));
    EXPECT_EQ(select.result, 0u);
    EXPECT_STREQ(select.charName, L"Bo Kim");
    EXPECT_EQ(memcmp(select.charId, boId, 16), 0);
    EXPECT_GT(PostIndex(GC_KIND_AUTH_READY), PostIndex(GC_KIND_SELECT_CHARACTER));

    // Join: message 37 for a game kind whose low five bits are 2 (with the
    // target), 41 for any other; the server's 9 names the game server. Its
    // port is not the one the client will use.
    ExeAddr gameAddr = m_game.clientAddr;
    ExeAddrSetPort(&gameAddr, 1);
    const u8 target[16] = { 0x7A, 0x7B, 0x7C, 0x7D, 0x7E, 0x7F, 0x70, 0x71, 0x72, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79 };
    const struct {
        u32         gameType;
        std::string sent;
    } joins[] = {
        { 0x22, "37 34 7 1 2 " + PeerBytes(target, 16) },
        { 0x23, "41 35 7 1 2 6" },
    };
    GcJoinResult join = {};
    for (const auto & j : joins) {
        SCOPED_TRACE(j.sent);
        g_authPosts.clear();
        InTurn([&] { NetGameClientJoinGame(j.gameType, 7, 1, 2, L"Bo Kim", boId, target, 6); });
        u32 joinId = ReceivedTransId(Next(), j.sent);
        Send("9 " + std::to_string(joinId) + " 12 3 " + PeerBytes((const u8 *)&gameAddr, sizeof(gameAddr)) + " 0x5150");
        std::vector<u8> joined = Posted(GC_KIND_JOIN_GAME);
        ASSERT_EQ(joined.size(), sizeof(GcJoinResult));
        memcpy(&join, joined.data(), sizeof(join));
        EXPECT_EQ(join.result, 0u);
        EXPECT_EQ(join.gameType, j.gameType);
        EXPECT_EQ(join.map, 12u);   // the server's choice
        EXPECT_EQ(join.number, 3u);
        EXPECT_EQ(join.region, 2u);
        EXPECT_EQ(join.value, 6u);
        EXPECT_EQ(memcmp(join.charId, boId, 16), 0);
        EXPECT_EQ(memcmp(join.targetId, target, 16), 0);
        EXPECT_EQ(memcmp(join.serverAddress, &gameAddr, sizeof(gameAddr)), 0);
        EXPECT_EQ(join.third, 0x5150u);
        EXPECT_EQ(NetGameClientGetRegion(), 2u);
        EXPECT_GT(PostIndex(GC_KIND_AUTH_READY), PostIndex(GC_KIND_JOIN_GAME));
    }

    // The transfer to the named server: the hand-over first, byte for byte,
    // then the key exchange and kind 30, then the run's two reports.
    g_authPosts.clear();
    ExeAddr named;
    memcpy(&named, join.serverAddress, sizeof(named));
    InTurn([&] { NetGameClientRequestTransfer(0x0A0B0C0D, join.map, &named, join.third, 0xFEEDF00D, 9); });
    std::vector<u8> handOver = GameHandOverBytes(0x0A0B0C0D, 12, 0x5150, accountId, boId, 0xFEEDF00D, 9);
    EXPECT_EQ(GameNext(), "MSG CONNECT " + PeerBytes(handOver.data(), (unsigned)handOver.size()));
    std::vector<u8> transferred = Posted(GC_KIND_TRANSFER);
    ASSERT_EQ(transferred.size(), sizeof(GcTransferResult));
    GcTransferResult transfer;
    memcpy(&transfer, transferred.data(), sizeof(transfer));
    EXPECT_EQ(transfer.result, 0u);
    EXPECT_EQ(transfer.map, 12u);
    EXPECT_EQ(memcmp(transfer.address, &named, sizeof(named)), 0);
    EXPECT_NE(GcGetGameConn(), nullptr);
    std::vector<std::string> system   = PeerSplit(GameNext());
    std::vector<std::string> platform = PeerSplit(GameNext());
    ASSERT_GE(system.size(), 3u);
    ASSERT_GE(platform.size(), 3u);
    EXPECT_EQ(system[1], "10");
    EXPECT_EQ(platform[1], "11");
    EXPECT_EQ(system[2], platform[2]); // the run's GUID

    // Leaving the game: one message 8.
    InTurn([] { GcGameDisconnect(0); });
    EXPECT_EQ(GameNext(), "MSG 8");

    // Log-out: message 13, kind 43 with 0, no characters left; leaving the
    // game again sends no second 8.
    g_authPosts.clear();
    InTurn([] { NetGameClientLogout(); });
    EXPECT_EQ(Next(), "13 0");
    EXPECT_EQ(GameWord(Posted(GC_KIND_AUTH_READY), 0), 0u);
    GcCharSummary summary;
    EXPECT_FALSE(NetGameClientGetCharacter(0, &summary));
    EXPECT_FALSE(NetGameClientIsAuthReady());

    // The game socket closes (after its delay or at shutdown) with no
    // second leave before it.
    Stop();
    EXPECT_EQ(Next(), "CLOSED");
    EXPECT_EQ(PeerCommand(&m_game, "NEXT 5000"), "MSG CLOSED");
}

//============================================================================
// Requests through the real connection layer
//============================================================================
// A request made at start-up ends with the connection layer's verdict when
// no server can be reached: no address from the look-up gives 26; a port
// that refuses gives 58, each connection tried twice (one retry line, then
// kind 4). Whether the start's connection has already failed when the
// request asks for one is the threads' choice: when it has, the request
// starts a second, which is tried twice as well.
TEST_F(GcRoadPeerTest, GcRoadPeerRequestWithoutAServerEndsWithTheConnectionError) {
    const std::wstring refused = L"127.0.0.1:" + std::to_wstring(PeerRefusedPort());
    const struct {
        const char *    name;
        const wchar_t * authsrv;    // empty: the name is looked up
        u32             result;
        bool            refused;
    } cases[] = {
        { "look-up finds nothing", L"", GC_ERROR_NO_ADDRESS, false },
        { "refused", refused.c_str(), GC_ERROR_NO_CONNECTION, true },
    };
    for (const auto & c : cases) {
        SCOPED_TRACE(c.name);
        g_authPosts.clear();
        g_authLookups.clear();
        CTestLogCapture log;
        GcSetAuthServerAddress(c.authsrv);
        InTurn([this] {
            m_startResult = GcApiInit(m_serverPort);
            NetGameClientSelectCharacter(L"Ann Lee");
        });
        m_started = true;
        ASSERT_TRUE(m_startResult);
        if (!c.authsrv[0]) {
            ASSERT_EQ(g_authLookups, std::vector<unsigned> { 0 });
            GcConnLookupDone(0, 0, nullptr);
        }
        std::vector<u8> data = Posted(GC_KIND_SELECT_CHARACTER);
        ASSERT_EQ(data.size(), sizeof(GcSelectResult));
        EXPECT_EQ(GameWord(data, 0), c.result);
        EXPECT_STREQ(((const GcSelectResult *)data.data())->charName, L"Ann Lee");
        int failures = 0;
        for (const AuthPost & post : g_authPosts)
            failures += post.kind == GC_CONN_FAILED;
        EXPECT_EQ(failures > 0, c.refused);
        EXPECT_LE(failures, 2);
        EXPECT_EQ(log.Count(L"Retrying auth server connection"), failures);
        EXPECT_EQ(log.Count(L"Retrying"), failures);
        int failed = PostIndex(GC_CONN_FAILED);
        if (failed >= 0) {
            EXPECT_EQ(g_authPosts[failed].Word(), (u32)GC_PROTOCOL_AUTH);
            EXPECT_LT(failed, PostIndex(GC_KIND_SELECT_CHARACTER));
        }
        EXPECT_EQ(PostIndex(GC_KIND_AUTH_READY), -1);
        Stop();
    }
}

// A session that ends while a request awaits its reply ends that request at
// once instead of leaving it waiting: a hang-up leaves only the address
// (58). Bytes that no table knows are refused and the socket is closed; the
// request ends with 7 while the connection is still going, or with 58 when a
// worker already saw the socket go (which of the two the threads decide).
// The next request opens a new session and is answered on it; late answers
// for the ended one are nobody's.
TEST_F(GcRoadPeerTest, GcRoadPeerEndedSessionEndsTheWaitingRequestAndTheNextOneReconnects) {
    const struct {
        const char * name;
        const char * command;   // what the peer does to the session
        u32          result;
        u32          orResult;  // the other outcome a thread race allows
    } cases[] = {
        { "the server hangs up", "CLOSE", GC_ERROR_NO_CONNECTION, GC_ERROR_NO_CONNECTION },
        { "the server sends an unknown message", "RAW x6300", GC_ERROR_LOST, GC_ERROR_NO_CONNECTION },
        { "the server hangs up again", "CLOSE", GC_ERROR_NO_CONNECTION, GC_ERROR_NO_CONNECTION },
    };
    ConnectAndIdentify();
    Hello(21, 0, 0);
    u32 salt = 22;
    for (const auto & c : cases) {
        SCOPED_TRACE(c.name);
        g_authPosts.clear();
        u32 first = 0;
        ASSERT_EQ(GcAuthCmdQueryServerError(&first), 0);
        InTurn([] { NetGameClientQueryPromotions(); });
        u32 waiting = ReceivedTransId(Next(), "53");
        ASSERT_EQ(PeerCommand(&m_peer, c.command), "OK");
        EXPECT_EQ(Next(), "CLOSED");
        std::vector<u8> ended = Posted(GC_KIND_PROMOTIONS);
        ASSERT_EQ(ended.size(), sizeof(GcValueResult));
        u32 result = GameWord(ended, 0);
        EXPECT_TRUE(result == c.result || result == c.orResult) << result;
        u32 none = 1;
        EXPECT_NE(GcAuthCmdQueryServerError(&none), 0);

        g_authPosts.clear();
        InTurn([] { NetGameClientQueryPromotions(); });
        const u32 connect[4] = { 0x000C0400, ProgramGetBuild(), ProgramGetId(), 4 };
        EXPECT_EQ(Next(), "CONNECT " + PeerBytes(connect, sizeof(connect)));
        EXPECT_EQ(Next().substr(0, 2), "1 ");
        EXPECT_EQ(Next().substr(0, 2), "2 ");
        Hello(salt++, 0, 0);
        u32 second = 0;
        ASSERT_EQ(GcAuthCmdQueryServerError(&second), 0);
        EXPECT_NE(second, first);
        u32 next = ReceivedTransId(Next(), "53");
        EXPECT_NE(next, waiting);
        Send("38 " + std::to_string(waiting) + " 5");
        Send("3 " + std::to_string(waiting) + " 0");
        Send("38 " + std::to_string(next) + " 0x1234");
        Send("3 " + std::to_string(next) + " 0");
        std::vector<u8> answered = Posted(GC_KIND_PROMOTIONS);
        ASSERT_EQ(answered.size(), sizeof(GcValueResult));
        EXPECT_EQ(GameWord(answered, 0), 0u);
        EXPECT_EQ(GameWord(answered, 4), 0x1234u);
        for (unsigned i = 0; i < 10; ++i)
            Turn();
        EXPECT_EQ(PostIndex(GC_KIND_PROMOTIONS, (size_t)PostIndex(GC_KIND_PROMOTIONS) + 1), -1);
    }
}

// A look-up that ends once the client has stopped listening (the only way a
// look-up outlives its name choice here: start-up always picks the one name)
// connects nothing, posts nothing and still lets the shutdown's wait end.
TEST_F(GcRoadPeerTest, GcRoadPeerLookUpEndingAfterTheStopChangesNothing) {
    Start();
    ASSERT_EQ(g_authLookups, std::vector<unsigned> { 0 });
    EXPECT_EQ(GcConnAuthStatus(), GC_STATUS_PENDING);
    InTurn([] { GcConnStop(); });
    GcConnLookupDone(0, 1, &m_peer.clientAddr);
    for (unsigned i = 0; i < 20; ++i)
        Turn();
    EXPECT_EQ(PeerCommand(&m_peer, "NEXT 300"), "NONE");
    EXPECT_EQ(PostIndex(GC_CONN_LOOKUP_DONE), -1);
    // Its addresses were not taken: none is known and none is being found.
    EXPECT_EQ(GcConnAuthStatus(), GC_ERROR_NO_ADDRESS);
    Stop(); // returns only once the look-up no longer counts as pending
    EXPECT_EQ(PeerCommand(&m_peer, "NEXT 300"), "NONE");
}
