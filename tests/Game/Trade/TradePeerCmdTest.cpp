// TradePeerCmdTest: the player's trade requests as the scripted game peer reads them, the one request outstanding at a time, and what the server's answers make of each. The peer runs beside the tests (CTest entry TradePeerTests); without it they skip.
#include "TradePeerFixture.h"

namespace {

typedef TradePeerTest TradePeerCmd;

TEST_F(TradePeerCmd, ASecondAddWaitsForTheAnswerToTheFirst) {
    Open();
    EXPECT_EQ(1u, Run([] { return TradeCliAddItem(ITEM_X, 2); }));
    EXPECT_EQ(NextSent(), "MSG 2 287454020 2");
    EXPECT_EQ(0u, Run([] { return TradeCliAddItem(ITEM_Y, 1); }));
    EXPECT_EQ(SentBeforeMark([] {}), kTradeMarkSent);
    EXPECT_EQ(Script({ "1 0" }), (TradeHeardList{ { TRADE_MSG_ITEM_ADDED, ITEM_X, 0 }, { TRADE_MSG_GRANTED, 0, 0 } }));
    EXPECT_EQ(1u, Run([] { return TradeCliAddItem(ITEM_Y, 1); }));
    EXPECT_EQ(NextSent(), "MSG 2 7 1");
}

TEST_F(TradePeerCmd, CancelWithoutASessionSendsNothingAndWithAPendingAddIsRefused) {
    u32 result = 0;
    EXPECT_EQ(SentBeforeMark([&] { result = TradeCliCancel(); }), kTradeMarkSent);
    EXPECT_EQ(1u, result);
    EXPECT_EQ(0u, State().pending);

    Open();
    EXPECT_EQ(1u, Run([] { return TradeCliAddItem(ITEM_X, 2); }));
    EXPECT_EQ(NextSent(), "MSG 2 287454020 2");
    result = 1;
    EXPECT_EQ(SentBeforeMark([&] { result = TradeCliCancel(); }), kTradeMarkSent);
    EXPECT_EQ(0u, result);
    EXPECT_EQ((u32)TRADE_PENDING_ADD, State().pending);

    EXPECT_EQ(Script({ "1 0" }), (TradeHeardList{ { TRADE_MSG_ITEM_ADDED, ITEM_X, 0 }, { TRADE_MSG_GRANTED, 0, 0 } }));
    EXPECT_EQ(1u, Run([] { return TradeCliCancel(); }));
    EXPECT_EQ(NextSent(), "MSG 1");
    EXPECT_EQ((u32)TRADE_PENDING_CANCEL, State().pending);
}

TEST_F(TradePeerCmd, GoldIsOfferedAgainAfterARefusalButNotWhileItStands) {
    Open();
    EXPECT_EQ(1u, Run([] { return TradeCliOfferGold(500); }));
    EXPECT_EQ(NextSent(), "MSG 3 500");
    EXPECT_EQ(TRADE_FLAG_OPEN | TRADE_FLAG_GOLD, State().flags);
    EXPECT_EQ(Script({ "1 1" }), (TradeHeardList{ { TRADE_MSG_REFUSED, 0, 0 } }));
    TradeState refused = State();
    EXPECT_EQ(TRADE_FLAG_OPEN, refused.flags);
    EXPECT_EQ(0u, refused.ownGold);

    EXPECT_EQ(1u, Run([] { return TradeCliOfferGold(600); }));
    EXPECT_EQ(NextSent(), "MSG 3 600");
    EXPECT_EQ(Script({ "1 0" }), (TradeHeardList{ { TRADE_MSG_GRANTED, 0, 0 } }));
    TradeState granted = State();
    EXPECT_EQ(600u, granted.ownGold);
    EXPECT_EQ(TRADE_FLAG_OPEN | TRADE_FLAG_GOLD, granted.flags);
    u32 result = 1;
    EXPECT_EQ(SentBeforeMark([&] { result = TradeCliOfferGold(700); }), kTradeMarkSent);
    EXPECT_EQ(0u, result);
}

// Every request from an open session: what goes out, and what a grant and a
// refusal make of it. Each row starts from a reset session holding item X
// (quantity 3) in the own offer.
TEST_F(TradePeerCmd, EachRequestAndItsAnswers) {
    const u32 OPEN = TRADE_FLAG_OPEN, GOLD = TRADE_FLAG_GOLD, SUBMITTED = TRADE_FLAG_SUBMITTED;
    const struct {
        const char *            name;
        std::function<void()>   before;     // in a turn, after the item is in
        std::function<u32()>    command;
        std::string             sent;
        u32                     pending;
        u32                     status;     // of the answer
        TradeHeardList          heard;
        u32                     flags;      // after the answer
        u32                     ownGold;
        unsigned                ownItems;
    } rows[] = {
        { "add granted", [] {}, [] { return TradeCliAddItem(ITEM_Y, 4); }, "MSG 2 7 4", TRADE_PENDING_ADD, 0,
          { { TRADE_MSG_ITEM_ADDED, ITEM_Y, 0 }, { TRADE_MSG_GRANTED, 0, 0 } }, OPEN, 0, 2 },
        { "add refused", [] {}, [] { return TradeCliAddItem(ITEM_Y, 4); }, "MSG 2 7 4", TRADE_PENDING_ADD, 1,
          { { TRADE_MSG_REFUSED, 0, 0 } }, OPEN, 0, 1 },
        { "remove granted", [] {}, [] { return TradeCliRemoveItem(ITEM_X); }, "MSG 5 287454020 3", TRADE_PENDING_REMOVE, 0,
          { { TRADE_MSG_ITEM_REMOVED, ITEM_X, 0 }, { TRADE_MSG_GRANTED, 0, 0 } }, OPEN, 0, 0 },
        { "remove refused", [] {}, [] { return TradeCliRemoveItem(ITEM_X); }, "MSG 5 287454020 3", TRADE_PENDING_REMOVE, 1,
          { { TRADE_MSG_REFUSED, 0, 0 } }, OPEN, 0, 1 },
        { "gold granted", [] {}, [] { return TradeCliOfferGold(99); }, "MSG 3 99", TRADE_PENDING_GOLD, 0,
          { { TRADE_MSG_GRANTED, 0, 0 } }, OPEN | GOLD, 99, 1 },
        { "submit granted", [] {}, [] { return TradeCliSubmitOffer(); }, "MSG 7", TRADE_PENDING_SUBMIT, 0,
          { { TRADE_MSG_GRANTED, 0, 0 } }, OPEN | SUBMITTED, 0, 1 },
        { "submit refused", [] {}, [] { return TradeCliSubmitOffer(); }, "MSG 7", TRADE_PENDING_SUBMIT, 1,
          { { TRADE_MSG_REFUSED, 0, 0 } }, OPEN, 0, 1 },
        { "4 granted", [] { TradeCliGetContext()->flags |= GOLD | SUBMITTED; }, [] { return TradeCliSendCommand4(); },
          "MSG 4", TRADE_PENDING_COMMAND4, 0, { { TRADE_MSG_GRANTED, 0, 0 } }, OPEN, 0, 1 },
        { "4 refused", [] { TradeCliGetContext()->flags |= GOLD | SUBMITTED; }, [] { return TradeCliSendCommand4(); },
          "MSG 4", TRADE_PENDING_COMMAND4, 1, { { TRADE_MSG_REFUSED, 0, 0 } }, OPEN | GOLD | SUBMITTED, 0, 1 },
        { "6 granted", [] { TradeCliGetContext()->flags |= GOLD | SUBMITTED; }, [] { return TradeCliSendCommand6(); },
          "MSG 6", TRADE_PENDING_COMMAND6, 0, { { TRADE_MSG_GRANTED, 0, 0 } }, OPEN | SUBMITTED, 0, 1 },
        { "6 refused", [] { TradeCliGetContext()->flags |= GOLD; }, [] { return TradeCliSendCommand6(); }, "MSG 6",
          TRADE_PENDING_COMMAND6, 1, { { TRADE_MSG_REFUSED, 0, 0 } }, OPEN | GOLD, 0, 1 },
        { "cancel granted", [] {}, [] { return TradeCliCancel(); }, "MSG 1", TRADE_PENDING_CANCEL, 0,
          { { TRADE_MSG_GRANTED, 0, 0 } }, OPEN, 0, 1 },
    };
    for (const auto & row : rows) {
        InTurn([] { TradeCliReset(); });
        Open();
        OwnItem(ITEM_X, 3);
        InTurn(row.before);
        EXPECT_EQ(1u, Run(row.command)) << row.name;
        EXPECT_EQ(NextSent(), row.sent) << row.name;
        EXPECT_EQ(row.pending, State().pending) << row.name;
        EXPECT_EQ(Script({ "1 " + std::to_string(row.status) }), row.heard) << row.name;
        TradeState state = State();
        EXPECT_EQ(row.flags, state.flags) << row.name;
        EXPECT_EQ(0u, state.pending) << row.name;
        EXPECT_EQ(0u, state.pendingA) << row.name;
        EXPECT_EQ(row.ownGold, state.ownGold) << row.name;
        EXPECT_EQ(row.ownItems, state.own.size()) << row.name;
    }
}

// Requests the flags or the offer do not allow are refused here and send nothing.
TEST_F(TradePeerCmd, RequestsTheSessionDoesNotAllowSendNothing) {
    Open();
    OwnItem(ITEM_X, 3);
    const struct {
        const char *            name;
        std::function<u32()>    command;
    } rows[] = {
        { "remove of an item not offered", [] { return TradeCliRemoveItem(ITEM_Y); } },
        { "4 unsubmitted", [] { return TradeCliSendCommand4(); } },
        { "6 without gold", [] { return TradeCliSendCommand6(); } },
        { "a quantity beyond 8 bits", [] { return TradeCliAddItem(ITEM_Y, 256); } },
    };
    for (const auto & row : rows) {
        TradeState before = State();
        u32        result = 1;
        EXPECT_EQ(SentBeforeMark([&] { result = row.command(); }), kTradeMarkSent) << row.name;
        EXPECT_EQ(0u, result) << row.name;
        TradeState after = State();
        EXPECT_EQ(before.flags, after.flags) << row.name;
        EXPECT_EQ(0u, after.pending) << row.name;
        EXPECT_EQ(before.own, after.own) << row.name;
    }
}

// The removal names the first entry of the item with its quantity; the grant
// takes away the entry equal to both.
TEST_F(TradePeerCmd, RemovalTakesTheFirstEntryOfTheItem) {
    Open();
    OwnItem(ITEM_X, 3);
    OwnItem(ITEM_Y, 1);
    OwnItem(ITEM_X, 5);
    EXPECT_EQ(1u, Run([] { return TradeCliRemoveItem(ITEM_X); }));
    EXPECT_EQ(NextSent(), "MSG 5 287454020 3");
    EXPECT_EQ(Script({ "1 0" }), (TradeHeardList{ { TRADE_MSG_ITEM_REMOVED, ITEM_X, 0 }, { TRADE_MSG_GRANTED, 0, 0 } }));
    EXPECT_EQ(State().own, (std::vector<TradeOfferEntry>{ { ITEM_Y, 1 }, { ITEM_X, 5 } }));
}

// A granted removal whose entry is no longer in the own offer gives nothing
// back: the entry gone, or the item there with another quantity.
TEST_F(TradePeerCmd, AGrantedRemovalOfAVanishedEntryOnlyReportsTheGrant) {
    const struct {
        const char *                    name;
        std::function<void()>           change;
        std::vector<TradeOfferEntry>    left;
    } rows[] = {
        { "gone", [] { TradeCliGetContext()->own.entries.DeleteOrdered(0); }, { { ITEM_Y, 2 } } },
        { "other quantity", [] { TradeCliGetContext()->own.entries[0].quantity = 4; }, { { ITEM_X, 4 }, { ITEM_Y, 2 } } },
    };
    for (const auto & row : rows) {
        InTurn([] { TradeCliReset(); });
        Open();
        OwnItem(ITEM_X, 3);
        OwnItem(ITEM_Y, 2);
        EXPECT_EQ(1u, Run([] { return TradeCliRemoveItem(ITEM_X); })) << row.name;
        EXPECT_EQ(NextSent(), "MSG 5 287454020 3") << row.name;
        InTurn(row.change);
        EXPECT_EQ(Script({ "1 0" }), (TradeHeardList{ { TRADE_MSG_GRANTED, 0, 0 } })) << row.name;
        TradeState state = State();
        EXPECT_EQ(state.own, row.left) << row.name;
        EXPECT_EQ(0u, state.pending) << row.name;
        EXPECT_EQ(0u, state.pendingB) << row.name;
    }
}

TEST_F(TradePeerCmd, TheOpeningIsAnsweredWithThePlayer) {
    EXPECT_EQ(Script({ "0 4242" }), (TradeHeardList{ { TRADE_MSG_SESSION_OPENED, 1, 4242 } }));
    EXPECT_EQ(NextSent(), "MSG 0 4242");
    EXPECT_EQ(TRADE_FLAG_OPEN, State().flags);
}

} // namespace
