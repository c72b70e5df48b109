// CommPeerTest: chat lines to the scripted game peer in message 100 and the peer's message 262 asking for a kept
// text, over a real game connection. The peer runs beside the tests (CTest entry CommPeerTests); without it they skip.
#include "Engine/Event/EventTestDrive.h"
#include "Base/Rtl/Log.h"
#include "Game/Comm/CommCli.h"
#include "Game/Comm/CommCliForTest.h"
#include "Game/Comm/CommMsg.h"
#include "Game/Net/Cli/GcGameCmd.h"
#include "Game/Net/Cli/GcSrv.h"
#include "Game/Net/Cli/GcGamePeerFixture.h"
#include "Net/Msg/Msg.h"
#include "TestUtil.h"

#include <string.h>
#include <string>
#include <vector>

namespace {

std::vector<std::wstring> g_commPassedOn;

void CommPeerPassOn (const wchar_t * text) {
    g_commPassedOn.push_back(text);
}

bool g_commTransferred;

void CommPeerOnPost (const EventInfo *, const void * data) {
    EventPostHeader header;
    memcpy(&header, data, sizeof(header));
    if (header.code == GC_KIND_TRANSFER)
        g_commTransferred = true;
}

// The communication client's tables on the game channel, once per program.
void CommEnsureTables () {
    GameEnsureReceives(262, CommMsgRegister);
}

// A game connection to the peer on a driven main context, with the kept
// texts passed on to the test rather than to an authentication server.
class CommPeerTest : public EventDriveTest {
protected:
    void SetUp () override {
        if (!PeerControlOpen(&peer, "VD_GAME_PEER"))
            GTEST_SKIP() << "VD_GAME_PEER is not set: the game peer runs in CommPeerTests";
        ASSERT_EQ(PeerCommand(&peer, "RESET"), "OK");
        g_commPassedOn.clear();
        g_commTransferred = false;
        CommCliReset();
        CommCliSetPassOnForTest(CommPeerPassOn);
        CommEnsureTables();
        queue   = GameClientStart(&drive, ExeAddrGetPort(&peer.clientAddr), [] {
            EventSetHandler(EVENT_POST, CommPeerOnPost, 2);
            EventSetHandler(EVENT_POST, GcSrvCallback, 1);
        });
        started = true;
        ASSERT_NO_FATAL_FAILURE(Transfer());
    }

    void TearDown () override {
        if (started)
            GameClientStop(&drive, queue);
        EventDriveTest::TearDown();
        CommCliReset();
        CommCliSetPassOnForTest(nullptr);
        if (peer.sock != ~(uintptr_t)0)
            PeerCommand(&peer, "RESET");
        PeerControlClose(&peer);
    }

    void Transfer () {
        std::string connect = GameConnectToPeer(&drive, queue, &peer);
        ASSERT_EQ(connect.rfind("MSG CONNECT x", 0), 0u) << connect;
        ASSERT_TRUE(GameTurnUntil(&drive, queue, [] { return g_commTransferred; }));
        ASSERT_NE(GcGetGameConn(), nullptr);
    }

    // The chat window's send, inside a turn of the main context.
    void Say (const std::wstring & text, u32 channel) {
        GameInTurn(&drive, queue, [&] { CommCliSend(text.c_str(), channel); });
    }

    std::string PeerNextMessage () { return GamePeerNextMessage(&drive, queue, &peer, 2000); }

    // The peer asks for the kept texts of the slots, in order.
    void Ask (std::initializer_list<u32> slots) {
        for (u32 slot : slots)
            ASSERT_EQ(PeerCommand(&peer, "SEND 262 " + std::to_string(slot)), "OK") << slot;
    }

    // Waits until the client has passed on count texts in all.
    void PassedOn (size_t count) {
        ASSERT_TRUE(GameTurnUntil(&drive, queue, [count] { return g_commPassedOn.size() >= count; }))
            << g_commPassedOn.size() << " passed on, " << count << " awaited";
    }

    static std::string Line (const std::wstring & text, u32 channel) {
        return "MSG 100 " + std::to_string(channel) + " " + PeerText(text.c_str());
    }

    PeerControl peer;
    MsgQueue *  queue   = nullptr;
    bool        started = false;
};

TEST_F(CommPeerTest, SeventeenthTextReplacesSlotZeroAndTheServerGetsItPassedOn) {
    for (unsigned i = 1; i <= 17; ++i) {
        std::wstring text = L"line " + std::to_wstring(i);
        Say(text, 4);
        EXPECT_EQ(PeerNextMessage(), Line(text, 4)) << i;
    }
    // A slot the ring has not come round to again keeps its own text.
    Ask({ 0, 1, 15 });
    ASSERT_NO_FATAL_FAILURE(PassedOn(3));
    EXPECT_EQ(g_commPassedOn, (std::vector<std::wstring>{ L"line 17", L"line 2", L"line 16" }));
    // The slot keeps its text after passing it on.
    Ask({ 0 });
    ASSERT_NO_FATAL_FAILURE(PassedOn(4));
    EXPECT_EQ(g_commPassedOn.back(), L"line 17");
}

TEST_F(CommPeerTest, LongLineIsKeptWholeButLeavesCutTo137Characters) {
    std::wstring text;
    for (unsigned i = 0; i < 200; ++i)
        text += (wchar_t)(L'a' + i % 26);
    Say(text, 9);
    EXPECT_EQ(PeerNextMessage(), Line(text.substr(0, 137), 9));
    Ask({ 0 });
    ASSERT_NO_FATAL_FAILURE(PassedOn(1));
    EXPECT_EQ(g_commPassedOn[0], text);
}

TEST_F(CommPeerTest, ClearingKeepsTheNextSlotAndResettingStartsAtSlotZero) {
    Say(L"a", 1);
    Say(L"b", 1);
    Say(L"c", 1);
    drive.InTurn([] { CommCliClearHistory(); });
    Say(L"d", 1);
    // Emptied slots pass on nothing; each answered request waits for those before it.
    Ask({ 1, 2, 3 });
    ASSERT_NO_FATAL_FAILURE(PassedOn(1));
    drive.InTurn([] { CommCliReset(); });
    Say(L"e", 1);
    Ask({ 3, 1, 0 });
    ASSERT_NO_FATAL_FAILURE(PassedOn(2));
    EXPECT_EQ(g_commPassedOn, (std::vector<std::wstring>{ L"d", L"e" }));
    for (const char * text : { "a", "b", "c", "d", "e" })
        EXPECT_EQ(PeerNextMessage(), std::string("MSG 100 1 s") + text);
}

TEST_F(CommPeerTest, SlotsBeyondTheRingAreRefusedAndTheConnectionReadsOn) {
    Say(L"kept", 2);
    CTestLogCapture log;
    Ask({ 16, 0xFFFFFFFF, 0 });
    ASSERT_NO_FATAL_FAILURE(PassedOn(1));
    EXPECT_EQ(g_commPassedOn, std::vector<std::wstring>{ L"kept" });
    int errors = 0;
    for (const TestLogLine & line : log.Lines())
        errors += line.first == LOG_ERROR && line.second.find(L"CommCliPassOnText (message 262") != std::wstring::npos;
    EXPECT_EQ(errors, 2);
}

}  // namespace
