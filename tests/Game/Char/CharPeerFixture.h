// CharPeerFixture: a game connection to the scripted game peer on a driven main context whose property context holds the mission and character clients, shared by the character client's peer tests.
#pragma once

#include "Game/AgentView/AvCallLines.h"
#include "Game/AgentView/AvForTest.h"
#include "Game/Char/CharCliForTest.h"
#include "Game/Char/CharCliList.h"
#include "Game/Char/CharCliMsg.h"
#include "Game/Mission/MissionCli.h"
#include "Game/Net/Cli/GcGamePeerFixture.h"

#include <string.h>
#include <functional>
#include <string>
#include <vector>

namespace {

// Every broadcast of the character client while a test runs: the ids in
// order, and the test's own procedure, which copies what it reads of the
// record (the record lives only during the call).
std::vector<u32>                         g_charPeerHeard;
std::function<void(u32, const void *)>   g_charPeerOnHeard;
u32                                      g_charPeerMarkSeen;

void CharPeerHear (u32 msgId, const void * record) {
    if (msgId == UI_MSG_CHAR_TRADE_VALUE) {
        u32 words[2];
        memcpy(words, record, sizeof(words));
        if (words[0] == 0xC0DE0000u) {
            g_charPeerMarkSeen = words[1];
            return;
        }
    }
    g_charPeerHeard.push_back(msgId);
    if (g_charPeerOnHeard)
        g_charPeerOnHeard(msgId, record);
}

// The character client's peer tests: the mission and character clients are
// registered and the client is connected; a test's own SetUp may add to it
// after CharPeerTest::SetUp.
class CharPeerTest : public GamePeerClientTest {
protected:
    void SetUp () override {
        GamePeerClientTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        g_charPeerHeard.clear();
        g_charPeerOnHeard  = nullptr;
        g_charPeerMarkSeen = 0;
        static bool s_registered = [] {
            MissionCliRegister();
            CharCliRegister();
            return true;
        }();
        (void)s_registered;
        GameEnsureReceives(48, CharCliMsgRegister);
        CharCliSetGameConnProc(GcGetGameConn);
        CharCliSetBroadcastForTest(CharPeerHear);
        AvResetForTest();
        AvRecordCallsForTest(true);
        Connect();
    }

    void TearDown () override {
        GamePeerClientTest::TearDown();
        CharCliSetBroadcastForTest(nullptr);
        CharCliSetGameConnProc(nullptr);
        CharCliSetHooks(nullptr);
        g_charPeerOnHeard = nullptr;
        AvRecordCallsForTest(false);
        AvResetForTest();
    }

    // The peer sends the lines ("id tokens...") in order, then a mark (message
    // 247 with a first word no server sends); returns once the client has
    // handled them all, with the ids of what they broadcast.
    std::vector<u32> Script (const std::vector<std::string> & lines) {
        static u32 s_mark;
        u32        mark = ++s_mark;
        InTurn([] {
            g_charPeerHeard.clear();
            AvClearCallsForTest();
        });
        for (const std::string & line : lines)
            EXPECT_EQ(PeerCommand(&peer, "SEND " + line), "OK") << line;
        EXPECT_EQ(PeerCommand(&peer, "SEND 247 " + std::to_string(0xC0DE0000u) + " " + std::to_string(mark)), "OK");
        bool seen = GameTurnUntil(&drive, queue, [&] { return g_charPeerMarkSeen == mark; });
        EXPECT_TRUE(seen) << "the mark never arrived";
        std::vector<u32> result;
        InTurn([&] { result = g_charPeerHeard; });
        return result;
    }

    // The agent view's calls made since the last script began, one line each
    // ("name arg arg...").
    std::vector<std::string> AvCalls () {
        std::vector<std::string> out;
        InTurn([&] { out = AvCallLines(); });
        return out;
    }
};

} // namespace
