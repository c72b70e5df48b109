// AccountPeerFixture: a game connection to the scripted game peer on a driven main context whose property context holds the item and account clients, for the account client's peer tests.
#pragma once

#include "AccountCliFixture.h"

#include "Game/Net/Cli/GcGamePeerFixture.h"

#include <string>
#include <vector>

namespace {

// Every broadcast of the account client while a test runs but the marks, and
// the clock's seconds at each.
AccountHeardList g_accountPeerHeard;
std::vector<u32> g_accountPeerTimes;
std::wstring     g_accountPeerMarkSeen;

// The scripts end with a notice of this text and a number: no test sends one.
const wchar_t ACCOUNT_PEER_MARK[] = L"mark";

void AccountPeerHear (u32 msgId, const void * record) {
    AccountHeard heard = AccountHeardOf(msgId, record);
    if (msgId == ACCOUNT_MSG_NOTICE && !heard.text.rfind(ACCOUNT_PEER_MARK, 0)) {
        g_accountPeerMarkSeen = heard.text;
        return;
    }
    g_accountPeerHeard.push_back(heard);
    g_accountPeerTimes.push_back(TimeGetRealTimeLocal());
}

// Words as the peer writes a counted field of them: their bytes.
std::string AccountPeerWords (std::vector<u32> words) {
    std::vector<u8> bytes;
    for (u32 word : words)
        GamePutLe32(&bytes, word);
    return PeerBytes(bytes.data(), (unsigned)bytes.size());
}

// A repeated part of values: its count, then each.
std::string AccountPeerValues (std::vector<u32> values) {
    std::string text = std::to_string(values.size());
    for (u32 value : values)
        text += " " + std::to_string(value);
    return text;
}

class AccountPeerTest : public GamePeerClientTest {
protected:
    void SetUp () override {
        GamePeerClientTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        g_accountPeerHeard.clear();
        g_accountPeerTimes.clear();
        g_accountPeerMarkSeen.clear();
        AccountTestRegister();
        GameEnsureReceives(15, AccountCliMsgRegister);
        AccountCliSetBroadcastForTest(AccountPeerHear);
        Connect();
    }

    void TearDown () override {
        if (started)
            InTurn([] { EXPECT_TRUE(AccountCliCheckForTest()); });
        GamePeerClientTest::TearDown();
        AccountCliSetBroadcastForTest(nullptr);
    }

    // The peer sends the lines ("id tokens...") in order, then a mark;
    // returns once the client has handled them all, with what they broadcast.
    AccountHeardList Script (const std::vector<std::string> & lines) {
        static unsigned s_mark;
        const std::wstring mark = ACCOUNT_PEER_MARK + std::to_wstring(++s_mark);
        InTurn([] {
            g_accountPeerHeard.clear();
            g_accountPeerTimes.clear();
        });
        for (const std::string & line : lines)
            EXPECT_EQ(PeerCommand(&peer, "SEND " + line), "OK") << line;
        EXPECT_EQ(PeerCommand(&peer, "SEND 22 " + PeerText(mark.c_str())), "OK");
        bool seen = GameTurnUntil(&drive, queue, [&] { return g_accountPeerMarkSeen == mark; });
        EXPECT_TRUE(seen) << "the mark never arrived";
        AccountHeardList result;
        InTurn([&] { result = g_accountPeerHeard; });
        return result;
    }

    // The clock's seconds at each broadcast of the last script.
    std::vector<u32> Times () {
        std::vector<u32> times;
        InTurn([&] { times = g_accountPeerTimes; });
        return times;
    }
};

} // namespace
