// TradePeerFixture: a game connection to the scripted game peer on a driven main context whose property context holds the trade client, shared by the trade client's peer tests.
#pragma once

#include "Game/Net/Cli/GcGamePeerFixture.h"
#include "Game/Trade/TradeCli.h"
#include "Game/Trade/TradeCliForTest.h"
#include "Game/Trade/TradeCliInt.h"
#include "Game/Trade/TradeCliMsg.h"

#include <functional>
#include <string>
#include <vector>

// Offers compare entry by entry (found from inside std by the entry's own namespace).
inline bool operator== (const TradeOfferEntry & a, const TradeOfferEntry & b) {
    return a.item == b.item && a.quantity == b.quantity;
}

namespace {

// A broadcast of the trade client with the words of its record (0 where it has none).
struct TradeHeard {
    u32 msgId;
    u32 a;
    u32 b;
    bool operator== (const TradeHeard & other) const { return msgId == other.msgId && a == other.a && b == other.b; }
};
typedef std::vector<TradeHeard> TradeHeardList;

std::vector<TradeHeard> g_tradeHeard;
// Every TRADE_MSG_166 heard since the program started: the scripts' mark.
unsigned                g_tradeMarks;

void TradeHear (u32 msgId, const void * record) {
    TradeHeard heard = { msgId, 0, 0 };
    switch (msgId) {
        case TRADE_MSG_ITEM_ADDED:
        case TRADE_MSG_ITEM_REMOVED:
            heard.a = ((const TradeItemRecord *)record)->item;
            break;
        case TRADE_MSG_SESSION_OPENED:
            heard.a = ((const TradeSessionRecord *)record)->answered;
            heard.b = ((const TradeSessionRecord *)record)->player;
            break;
        case TRADE_MSG_OFFER_COUNT:
            heard.a = ((const TradeValueRecord *)record)->value;
            break;
        case TRADE_MSG_166:
            ++g_tradeMarks;
            break;
    }
    g_tradeHeard.push_back(heard);
}

// What a test reads of the context.
struct TradeState {
    u32                             flags;
    u32                             pending;
    u32                             pendingA;
    u32                             pendingB;
    u32                             ownGold;
    std::vector<TradeOfferEntry>    own;
    u32                             partnerGold;
    std::vector<TradeOfferEntry>    partner;
};

// Two items of the tests' offers.
const u32 ITEM_X = 0x11223344u;
const u32 ITEM_Y = 7u;

// The peer's line of the mark the tests send themselves: client message 0 with a player no test uses.
const u32           TRADE_MARK_PLAYER = 0xC0DE;
const std::string   kTradeMarkSent    = "MSG 0 49374";

class TradePeerTest : public GamePeerClientTest {
protected:
    void SetUp () override {
        GamePeerClientTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        g_tradeHeard.clear();
        static bool s_registered = [] {
            TradeCliRegister();
            return true;
        }();
        (void)s_registered;
        GameEnsureReceives(4, TradeCliMsgRegister);
        TradeCliSetBroadcastForTest(TradeHear);
        Connect();
    }

    void TearDown () override {
        GamePeerClientTest::TearDown();
        TradeCliSetBroadcastForTest(nullptr);
    }

    // The peer sends the lines ("id tokens...") in order, then message 6 as
    // a mark; returns once the client has handled them all, with what they
    // broadcast (the mark's own broadcast left out).
    TradeHeardList Script (const std::vector<std::string> & lines) {
        unsigned marks = 1;
        for (const std::string & line : lines)
            marks += line == "6";
        unsigned before = 0;
        InTurn([&] {
            g_tradeHeard.clear();
            before = g_tradeMarks;
        });
        for (const std::string & line : lines)
            EXPECT_EQ(PeerCommand(&peer, "SEND " + line), "OK") << line;
        EXPECT_EQ(PeerCommand(&peer, "SEND 6"), "OK");
        bool seen = GameTurnUntil(&drive, queue, [&] { return g_tradeMarks == before + marks; });
        EXPECT_TRUE(seen) << "the mark never arrived";
        TradeHeardList result;
        InTurn([&] { result = g_tradeHeard; });
        if (!result.empty() && result.back().msgId == TRADE_MSG_166)
            result.pop_back();
        return result;
    }

    // Runs the command in a turn and returns its result and what it broadcast.
    u32 Run (std::function<u32()> command, TradeHeardList * heard = nullptr) {
        u32 result = 0;
        InTurn([&] {
            g_tradeHeard.clear();
            result = command();
            if (heard)
                *heard = g_tradeHeard;
        });
        return result;
    }

    // Runs the command in a turn, then sends the mark in the same turn: the
    // peer's next message shows whether the command sent anything first.
    std::string SentBeforeMark (std::function<void()> command) {
        InTurn([&] {
            command();
            const TradeCliSendMsg0 mark = { 0, TRADE_MARK_PLAYER };
            MsgConnSend(GcGetGameConn(), sizeof(mark), &mark);
        });
        return NextSent();
    }

    TradeState State () {
        TradeState state = {};
        InTurn([&] {
            const TradeCliContext * context = TradeCliGetContext();
            state.flags    = context->flags;
            state.pending  = context->pending;
            state.pendingA = context->pendingA;
            state.pendingB = context->pendingB;
            u32                     gold, count;
            const TradeOfferEntry * entries;
            TradeCliGetOfferA(&gold, &count, &entries);
            state.ownGold = gold;
            state.own.assign(entries, entries + count);
            TradeCliGetOfferB(&gold, &count, &entries);
            state.partnerGold = gold;
            state.partner.assign(entries, entries + count);
        });
        return state;
    }

    // A session opened by the server's message 5 (no answer goes out).
    void Open (u32 player = 9) {
        EXPECT_EQ(Script({ "5 " + std::to_string(player) }), (TradeHeardList{ { TRADE_MSG_SESSION_OPENED, 0, player } }));
    }

    // The item added to the own offer and granted.
    void OwnItem (u32 item, u32 quantity) {
        EXPECT_EQ(1u, Run([&] { return TradeCliAddItem(item, quantity); }));
        EXPECT_EQ(NextSent(), "MSG 2 " + std::to_string(item) + " " + std::to_string(quantity));
        EXPECT_EQ(Script({ "1 0" }), (TradeHeardList{ { TRADE_MSG_ITEM_ADDED, item, 0 }, { TRADE_MSG_GRANTED, 0, 0 } }));
    }
};

} // namespace
