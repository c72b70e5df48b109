// GcGameCmdTest: the transfer to a game server and the game connection, against the scripted game peer.
// The peer runs beside the tests (CTest entry GcGamePeerTests); without it those tests skip.
#include "Engine/Event/EventTestDrive.h"
#include "Base/Os/Win32/OsSysInfo.h"
#include "Base/Rtl/Product.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Gr/GrPerf.h"
#include "Game/Net/Cli/GcAccount.h"
#include "Game/Net/Cli/GcConn.h"
#include "Game/Net/Cli/GcGameCmd.h"
#include "Game/Net/Cli/GcApiForTest.h"
#include "Game/Net/Cli/GcSrv.h"
#include "Game/Net/Cli/GcTrans.h"
#include "Net/GameLib/GcGameMsg.h"
#include "Net/Msg/Msg.h"
#include "GcGamePeerFixture.h"
#include "PeerControl.h"
#include "TestUtil.h"

#include <sstream>
#include <string.h>
#include <winsock2.h>

namespace {

// Every post of the main context: kind and data.
struct GamePost {
    u32             kind;
    std::vector<u8> data;
};
std::vector<GamePost> g_gamePosts;

void GameRecordPost (const EventInfo * info, const void * data) {
    EventPostHeader header;
    memcpy(&header, data, sizeof(header));
    const u8 * body = (const u8 *)data + sizeof(header);
    g_gamePosts.push_back({ header.code, std::vector<u8>(body, body + header.bytes) });
}

const u32 GAME_VALUE1 = 0x11223344;
const u32 GAME_MAP    = 77;
const u32 GAME_VALUE3 = 3;
const u32 GAME_VALUE4 = 0xA0B0C0D0;
const u32 GAME_VALUE5 = 5;

// A post of the test's own that asks for a transfer to g_gameQueuedAddr from
// the turn's queued events.
const u32 GAME_KIND_QUEUED_REQUEST = 0x7E570010;
ExeAddr   g_gameQueuedAddr;

void GameRequestOnPost (const EventInfo *, const void * data) {
    EventPostHeader header;
    memcpy(&header, data, sizeof(header));
    if (header.code == GAME_KIND_QUEUED_REQUEST)
        NetGameClientRequestTransfer(GAME_VALUE1, GAME_MAP, &g_gameQueuedAddr, GAME_VALUE3, GAME_VALUE4, GAME_VALUE5);
}

// The network client's parts a game connection needs, on a driven main
// context; game servers are reached on the given server port.
class GcGameClientTest : public EventDriveTest {
protected:
    void StartClient (unsigned serverPort) {
        g_gamePosts.clear();
        queue = GameClientStart(&drive, serverPort, [] {
            EventSetHandler(EVENT_POST, GameRequestOnPost, 3);
            EventSetHandler(EVENT_POST, GameRecordPost, 2);
            EventSetHandler(EVENT_POST, GcSrvCallback, 1);
        });
        started = true;
    }

    void TearDown () override {
        if (started)
            GameClientStop(&drive, queue);
        EventDriveTest::TearDown();
    }

    void Turn (u32 advanceMs = 1) {
        drive.Turn(advanceMs);
        MsgQueueFlush(queue);
    }

    // Turns until a post of the kind arrived; returns its data.
    std::vector<u8> TurnUntilPost (u32 kind, size_t nth = 1) {
        for (unsigned i = 0; i < 3000; ++i) {
            size_t seen = 0;
            for (const GamePost & post : g_gamePosts) {
                if (post.kind == kind && ++seen == nth)
                    return post.data;
            }
            Turn();
            Sleep(5);
        }
        ADD_FAILURE() << "no post of kind " << kind;
        return {};
    }

    size_t PostCount (u32 kind) {
        size_t count = 0;
        for (const GamePost & post : g_gamePosts)
            count += post.kind == kind;
        return count;
    }

    void RequestTransfer (const ExeAddr & addr) {
        drive.InTurn(
            [&] { NetGameClientRequestTransfer(GAME_VALUE1, GAME_MAP, &addr, GAME_VALUE3, GAME_VALUE4, GAME_VALUE5); });
    }

    // The same, made while the turn delivers its queued events rather than at
    // its start. A turn delivers only what was queued when its delivery began,
    // so nothing the request brings about on the workers (the game socket's
    // connected notification) reaches the main context before the start of
    // the next turn, whatever the workers' timing.
    void RequestTransferFromTheQueue (const ExeAddr & addr) {
        g_gameQueuedAddr = addr;
        size_t before    = PostCount(GAME_KIND_QUEUED_REQUEST);
        drive.InTurn([] { EventPost(EventContextGetActive(), 0, GAME_KIND_QUEUED_REQUEST, nullptr, 0); });
        ASSERT_EQ(PostCount(GAME_KIND_QUEUED_REQUEST), before + 1);
    }

    MsgQueue * queue   = nullptr;
    bool       started = false;
};

// The same against the scripted game peer.
class GcGamePeerTest : public GcGameClientTest {
protected:
    void SetUp () override {
        if (!PeerControlOpen(&peer, "VD_GAME_PEER"))
            GTEST_SKIP() << "VD_GAME_PEER is not set: the game peer runs in GcGamePeerTests";
        ASSERT_EQ(PeerCommand(&peer, "RESET"), "OK");
        StartClient(ExeAddrGetPort(&peer.clientAddr));
    }

    void TearDown () override {
        GcGameClientTest::TearDown();
        if (peer.sock != ~(uintptr_t)0)
            PeerCommand(&peer, "RESET");
        PeerControlClose(&peer);
    }

    void RequestTransfer () { GcGameClientTest::RequestTransfer(peer.clientAddr); }

    // The peer's next event, turning the main context meanwhile; "NONE"
    // after the turns without one.
    std::string PeerNext (unsigned turns = 2000) {
        for (unsigned i = 0; i < turns; ++i) {
            Turn();
            std::string event = PeerCommand(&peer, "NEXT 5");
            if (event != "NONE")
                return event;
        }
        return "NONE";
    }

    // The peer's next event that is none of the run's reports.
    std::string PeerNextMessage (unsigned turns = 2000) {
        for (;;) {
            std::string event = PeerNext(turns);
            if (event.rfind("MSG 10 ", 0) && event.rfind("MSG 11 ", 0))
                return event;
        }
    }

    // A transfer through to its result; the hand-over and the reports of a
    // first connection are read off the peer.
    void Transfer () {
        RequestTransfer();
        std::string connect = PeerNext();
        ASSERT_EQ(connect.rfind("MSG CONNECT x", 0), 0u) << connect;
        std::vector<u8> result = TurnUntilPost(GC_KIND_TRANSFER);
        ASSERT_EQ(GameWord(result, 0), 0u);
        ASSERT_NE(GcGetGameConn(), nullptr);
    }

    PeerControl peer;
};

} // namespace

//============================================================================
// The hand-over
//============================================================================
TEST_F(GcGamePeerTest, TransferSendsTheHandOverFirstAndCompletesOnTheKeyExchange) {
    RequestTransfer();
    EXPECT_TRUE(GcGameIsHandOverRunning());

    u8 accountId[16], characterId[16];
    GcAccountGetIds(accountId, characterId);
    std::vector<u8> expected =
        GameHandOverBytes(GAME_VALUE1, GAME_MAP, GAME_VALUE3, accountId, characterId, GAME_VALUE4, GAME_VALUE5);
    ASSERT_EQ(expected.size(), 64u);
    EXPECT_EQ(PeerNext(), "MSG CONNECT " + PeerBytes(expected.data(), (unsigned)expected.size()));

    std::vector<u8> result = TurnUntilPost(GC_KIND_TRANSFER);
    ASSERT_EQ(result.size(), sizeof(GcTransferResult));
    GcTransferResult record;
    memcpy(&record, result.data(), sizeof(record));
    EXPECT_EQ(record.result, 0u);
    EXPECT_EQ(record.value1, GAME_VALUE1);
    EXPECT_EQ(record.map, GAME_MAP);
    EXPECT_EQ(memcmp(record.address, &peer.clientAddr, sizeof(record.address)), 0);
    EXPECT_EQ(record.value3, GAME_VALUE3);
    EXPECT_EQ(record.value4, GAME_VALUE4);
    EXPECT_EQ(record.value5, GAME_VALUE5);
    EXPECT_NE(GcGetGameConn(), nullptr);
    EXPECT_EQ(GcGameGetError(), 0u);
}

TEST_F(GcGamePeerTest, ReportsGoOutOnTheFirstConnectionOfARunOnly) {
    GcGameCmdResetRunForTest();
    Transfer();
    std::vector<std::string> system   = PeerSplit(PeerNext());
    std::vector<std::string> platform = PeerSplit(PeerNext());
    ASSERT_EQ(system.size(), 2u + 14u);
    ASSERT_EQ(platform.size(), 2u + 7u);
    EXPECT_EQ(system[1], "10");
    EXPECT_EQ(platform[1], "11");

    // Both reports carry the run's GUID, which is no empty one.
    EXPECT_EQ(system[2], platform[2]);
    EXPECT_NE(system[2], "x" + std::string(32, '0'));
    OsSysInfo info;
    OsGetSystemInfo(&info);
    EXPECT_EQ(system[3], std::to_string(info.osMajor));
    EXPECT_EQ(system[4], std::to_string(info.osMinor));
    EXPECT_EQ(system[5], std::to_string(info.osBuild));
    EXPECT_EQ(system[6], PeerBytes(info.cpuVendor, sizeof(info.cpuVendor)));
    EXPECT_EQ(system[8], std::to_string(info.processors));
    EXPECT_EQ(system[9], std::to_string(info.physMemMb));
    EXPECT_EQ(platform[3], "0"); // no handheld without a platform
    EXPECT_EQ(platform[5], std::to_string(info.physMemMb));
    EXPECT_EQ(platform[6], std::to_string(info.processors));
    EXPECT_EQ(platform[7], PeerText(L"Windows"));
    std::wstring agent = L"Vd/" + std::to_wstring(ProgramGetBuild()) + L".0 (Win32)";
    EXPECT_EQ(platform[8], PeerText(agent.c_str()));

    // A second transfer in the same run: the first connection is left and
    // closed after its delay, the second comes up and reports nothing.
    RequestTransfer();
    EXPECT_EQ(PeerNext(), "MSG 8");
    Turn(4001);
    EXPECT_EQ(PeerNext(), "MSG CLOSED");
    EXPECT_EQ(PeerNext().rfind("MSG CONNECT x", 0), 0u);
    EXPECT_EQ(GameWord(TurnUntilPost(GC_KIND_TRANSFER, 2), 0), 0u);
    EXPECT_NE(GcGetGameConn(), nullptr);
    std::string event;
    while ((event = PeerNext(300)) != "NONE") {
        EXPECT_EQ(event.rfind("MSG 10 ", 0), std::string::npos) << event;
        EXPECT_EQ(event.rfind("MSG 11 ", 0), std::string::npos) << event;
    }
}

// A refusal never reads as a hand-over that succeeded, even when its code is 0.
TEST_F(GcGamePeerTest, RefusedKeyExchangeEndsTheTransferWithTheRefusalCode) {
    static const struct {
        const char * command;
        u32          result;
    } cases[] = {
        { "REFUSE 77", 77 },
        { "REFUSE 0", GC_ERROR_NO_CONNECTION },
    };
    size_t results = 0;
    for (const auto & c : cases) {
        SCOPED_TRACE(c.command);
        ASSERT_EQ(PeerCommand(&peer, c.command), "OK");
        RequestTransfer();
        EXPECT_EQ(PeerNext().rfind("MSG CONNECT x", 0), 0u);
        std::vector<u8> result = TurnUntilPost(GC_KIND_TRANSFER, ++results);
        EXPECT_EQ(GameWord(result, 0), c.result);
        EXPECT_EQ(PeerNext(), "MSG CLOSED");
        for (unsigned i = 0; i < 3000 && GcGameIsHandOverRunning(); ++i) {
            Turn();
            Sleep(5);
        }
        EXPECT_FALSE(GcGameIsHandOverRunning());
        EXPECT_EQ(GcGetGameConn(), nullptr);
        // The connection never was the game's: its end is no loss to report.
        EXPECT_EQ(PostCount(GC_KIND_GAME_LOST), 0u);
    }
}

TEST_F(GcGamePeerTest, ConnectionThatComesUpAfterALeaveIsRefused) {
    RequestTransferFromTheQueue(peer.clientAddr);
    // The socket is up (its connect data arrived) before the main context
    // hears of it; the next turn runs the leave at its start, before it
    // delivers the connected notification.
    ASSERT_EQ(PeerCommand(&peer, "NEXT 5000").rfind("MSG CONNECT x", 0), 0u);
    bool unheard = false;
    drive.InTurn([&] {
        unheard = GcGetGameConn() == nullptr && GcGameIsHandOverRunning();
        GcTransCancel(GC_CANCEL_GAME_AND_LEAVE);
    });
    ASSERT_TRUE(unheard) << "the connection was heard of before the leave";
    EXPECT_EQ(GcGameGetError(), 1u);
    std::string event;
    for (unsigned i = 0; i < 3000 && event != "MSG CLOSED"; ++i) {
        Turn();
        EXPECT_EQ(GcGetGameConn(), nullptr);
        event = PeerCommand(&peer, "NEXT 5");
    }
    EXPECT_EQ(event, "MSG CLOSED");
    std::vector<u8> result = TurnUntilPost(GC_KIND_TRANSFER);
    EXPECT_EQ(GameWord(result, 0), (u32)GC_ERROR_CANCELLED);
    EXPECT_EQ(GcGetGameConn(), nullptr);
}

// The other order: the connected notification is handled first (the key
// exchange has begun), then the game is left before the key exchange's answer
// arrives. The answer must not make the connection the game's: the socket
// closes at once (no leave message, no reports, not the leave's delay), no
// loss is reported, and the transfer ends with the leave, not as a success.
TEST_F(GcGamePeerTest, KeyExchangeThatEndsAfterALeaveIsRefused) {
    static const struct {
        const char * name;
        void (*leave)();
    } cases[] = {
        // As a new transfer request or a log-out leaves: the transfer is
        // cancelled too.
        { "transfer cancelled", [] { GcTransCancel(GC_CANCEL_GAME_AND_LEAVE); } },
        // A game module leaves on its own: the transfer sees the leave reason.
        { "game left", [] { GcGameDisconnect(0); } },
    };
    size_t results = 0;
    for (const auto & c : cases) {
        RequestTransfer();
        ASSERT_EQ(PeerCommand(&peer, "NEXT 5000").rfind("MSG CONNECT x", 0), 0u) << c.name;
        // The key exchange's answer can only be queued after the turn that
        // handled the connected notification; the next turn runs the leave
        // at its start, before it delivers that answer.
        for (unsigned i = 0; i < 3000 && !GcGetGameConn(); ++i) {
            Turn();
            Sleep(1);
        }
        ASSERT_NE(GcGetGameConn(), nullptr) << c.name;
        bool pending = false;
        drive.InTurn([&] {
            pending = GcGameIsHandOverRunning() && PostCount(GC_KIND_TRANSFER) == results;
            c.leave();
        });
        ASSERT_TRUE(pending) << c.name << ": the transfer ended before the leave";
        EXPECT_EQ(GcGameGetError(), 1u) << c.name;

        // Each turn moves the game clock by 1 ms: a close seen here is not the
        // leave's 4-second one.
        EXPECT_EQ(PeerNext(), "MSG CLOSED") << c.name;
        std::vector<u8> result = TurnUntilPost(GC_KIND_TRANSFER, ++results);
        EXPECT_EQ(GameWord(result, 0), 1u) << c.name;
        for (unsigned i = 0; i < 3000 && GcGameIsHandOverRunning(); ++i) {
            Turn();
            Sleep(5);
        }
        EXPECT_FALSE(GcGameIsHandOverRunning()) << c.name;
        EXPECT_EQ(GcGetGameConn(), nullptr) << c.name;
        EXPECT_EQ(PostCount(GC_KIND_GAME_LOST), 0u) << c.name;
        EXPECT_EQ(PeerCommand(&peer, "NEXT 100"), "NONE") << c.name;
    }
}

//============================================================================
// The connection's own messages
//============================================================================
TEST_F(GcGamePeerTest, FrameRateQuestionIsAnsweredWithFortyWhileTheCounterIsEmpty) {
    ASSERT_EQ(GrPerfGetCounter(GR_COUNTER_FRAMES, GR_PERIOD_SECOND), 0u);
    Transfer();
    static const struct {
        bool         gamepad;
        const char * answer;
    } cases[] = {
        { false, "MSG 9 40 0" },
        { true, "MSG 9 40 1" },
    };
    for (const auto & c : cases) {
        drive.InTurn([&] {
            FrameEnableGamepadSupport();
            FrameSetGamepadActive(c.gamepad, 0);
        });
        ASSERT_EQ(PeerCommand(&peer, "SEND 12"), "OK");
        EXPECT_EQ(PeerNextMessage(), c.answer);
    }
}

TEST_F(GcGamePeerTest, RateSamplesKeepTheNewestTenUpToFiveSecondsAndEveryOnePosts) {
    Transfer();
    static const struct {
        u32 sample;
        u32 current;
        u32 average;
    } cases[] = {
        { 5001, 0, 0 },       // too long: not kept
        { 120, 120, 120 },    // the first
        { 80, 80, 100 },      // the newest is current, both averaged
        { 5001, 80, 100 },    // too long again: nothing changes
        { 5000, 5000, 1733 }, // the longest kept
    };
    size_t posted = 0;
    for (const auto & c : cases) {
        ASSERT_EQ(PeerCommand(&peer, "SEND 13 " + std::to_string(c.sample)), "OK");
        TurnUntilPost(GC_KIND_RATE_SAMPLE, ++posted);
        u32 current = ~0u, average = ~0u;
        NetGameClientGetRateStats(&current, &average);
        EXPECT_EQ(current, c.current) << c.sample;
        EXPECT_EQ(average, c.average) << c.sample;
    }
    // Ten newer samples push every older one out of the average.
    for (unsigned i = 0; i < 10; ++i) {
        ASSERT_EQ(PeerCommand(&peer, "SEND 13 10"), "OK");
        TurnUntilPost(GC_KIND_RATE_SAMPLE, ++posted);
    }
    u32 current, average;
    NetGameClientGetRateStats(&current, &average);
    EXPECT_EQ(current, 10u);
    EXPECT_EQ(average, 10u);
    for (const GamePost & post : g_gamePosts) {
        if (post.kind == GC_KIND_RATE_SAMPLE) {
            EXPECT_TRUE(post.data.empty());
        }
    }
}

TEST_F(GcGamePeerTest, ServerTextIsPostedWithItsValuesAndTexts) {
    Transfer();
    ASSERT_EQ(PeerCommand(&peer, "SEND 14 7 9 " + PeerText(L"Maintenance at noon") + " " + PeerText(L"")), "OK");
    std::vector<u8> data = TurnUntilPost(GC_KIND_SERVER_TEXT);
    ASSERT_EQ(data.size(), 2056u);
    GcServerTextEvent event;
    memcpy(&event, data.data(), sizeof(event));
    EXPECT_EQ(event.value, 7u);
    EXPECT_EQ(event.value2, 9u);
    EXPECT_STREQ(event.text1, L"Maintenance at noon");
    EXPECT_STREQ(event.text2, L"");
}

TEST_F(GcGamePeerTest, ServerLeaveReasonIsKeptWhenTheConnectionThenDrops) {
    Transfer();
    ASSERT_EQ(PeerCommand(&peer, "SEND 11 9"), "OK");
    ASSERT_EQ(PeerCommand(&peer, "CLOSE"), "OK");
    std::vector<u8> lost = TurnUntilPost(GC_KIND_GAME_LOST);
    EXPECT_EQ(lost.size(), 4u);
    EXPECT_EQ(GameWord(lost, 0), 9u);
    EXPECT_EQ(GcGameGetError(), 9u);
    for (unsigned i = 0; i < 3000 && GcGameIsHandOverRunning(); ++i) {
        Turn();
        Sleep(5);
    }
    EXPECT_EQ(GcGetGameConn(), nullptr);
    EXPECT_EQ(PostCount(GC_KIND_GAME_LOST), 1u);
}

TEST_F(GcGamePeerTest, DisconnectTwiceSendsOneLeaveAndClosesFourSecondsLater) {
    Transfer();
    u32 armedAt = 0;
    drive.InTurn([&] {
        GcGameDisconnect(0);
        GcGameDisconnect(0);
        armedAt = EventContextGetClock(EventContextGetActive());
    });
    EXPECT_EQ(GcGameGetError(), 1u);
    EXPECT_EQ(PeerNextMessage(50), "MSG 8");
    // Without turns nothing more happens: one leave message, no close.
    EXPECT_EQ(PeerCommand(&peer, "NEXT 300"), "NONE");

    // Just short of the delay on the game clock the socket is still open.
    u32 now = EventContextGetClock(drive.context);
    ASSERT_LT(now - armedAt, 3990u);
    Turn(armedAt + 3990 - now);
    EXPECT_EQ(PeerCommand(&peer, "NEXT 300"), "NONE");
    EXPECT_NE(GcGetGameConn(), nullptr);

    Turn(20);
    EXPECT_EQ(PeerNext(), "MSG CLOSED");
    std::vector<u8> lost = TurnUntilPost(GC_KIND_GAME_LOST);
    EXPECT_EQ(GameWord(lost, 0), 1u);
}

//============================================================================
// Without a peer
//============================================================================
// A transfer whose game server cannot be reached ends with the connect
// failure, after the game connection's two retries; one to an address that
// names no server ends the same without a connect.
TEST_F(GcGameClientTest, TransferThatCannotConnectEndsWithTheConnectFailure) {
    WSADATA wsa;
    WSAStartup(MAKEWORD(1, 1), &wsa);
    unsigned port = PeerRefusedPort();
    StartClient(port);
    ExeAddr refused;
    ASSERT_TRUE(ExeAddrFromString(&refused, L"127.0.0.1", port));
    static const ExeAddr none = {};
    const struct {
        const char *    name;
        const ExeAddr * addr;
        int             retries;
    } cases[] = {
        { "refused port", &refused, 2 },
        { "no address", &none, 0 },
    };
    size_t results = 0;
    for (const auto & c : cases) {
        CTestLogCapture log;
        RequestTransfer(*c.addr);
        std::vector<u8> result = TurnUntilPost(GC_KIND_TRANSFER, ++results);
        EXPECT_EQ(GameWord(result, 0), 5u) << c.name;
        EXPECT_EQ(log.Count(L"Retrying game server connection"), c.retries) << c.name;
        EXPECT_FALSE(GcGameIsHandOverRunning()) << c.name;
        EXPECT_EQ(GcGetGameConn(), nullptr) << c.name;
    }
    EXPECT_EQ(GcGameGetError(), 5u);
    EXPECT_EQ(PostCount(GC_KIND_GAME_LOST), 0u);
    WSACleanup();
}

// The network client may be started again in one process: the hand-over's
// tables stay registered and a second registration must not add them twice.
TEST(GcGameCmdTest, RegisteringAgainAfterUnregisteringKeepsOneSetOfTables) {
    GameEnsureChannel();
    GcGameCmdUnregister();
    GcGameCmdRegister();
    unsigned     largest;
    MsgChannel * channel = MsgChannelAcquire(0, 0, &largest);
    ASSERT_NE(channel, nullptr);
    EXPECT_NE(MsgChannelGetRecvDef(channel, 14), nullptr);
    EXPECT_EQ(MsgChannelGetSendDef(channel, 9)->count, 3u);
    MsgChannelRelease(channel);
}
