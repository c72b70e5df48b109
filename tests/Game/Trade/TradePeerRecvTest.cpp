// TradePeerRecvTest: the server's trade messages sent by the scripted game peer over a real game connection, and what the trade client makes of them, bad ones included. The peer runs beside the tests (CTest entry TradePeerTests); without it they skip.
#include "TradePeerFixture.h"

namespace {

typedef TradePeerTest TradePeerRecv;

// Errors logged since the capture began whose text names the operation.
int TradeErrors (CTestLogCapture * log, const wchar_t * op) {
    int errors = 0;
    for (const TestLogLine & line : log->Lines())
        errors += line.first == LOG_ERROR && line.second.find(op) != std::wstring::npos;
    return errors;
}

TEST_F(TradePeerRecv, AnAnswerWithoutASessionChangesNothing) {
    EXPECT_EQ(1u, Run([] { return TradeCliAddItem(ITEM_X, 2); }));
    EXPECT_EQ(NextSent(), "MSG 2 287454020 2");
    EXPECT_TRUE(Script({ "1 0", "1 1", "1 2", "1 3" }).empty());
    TradeState state = State();
    EXPECT_EQ(0u, state.flags);
    EXPECT_EQ((u32)TRADE_PENDING_ADD, state.pending);
    EXPECT_EQ(ITEM_X, state.pendingA);
    EXPECT_EQ(2u, state.pendingB);
    EXPECT_TRUE(state.own.empty());
    InTurn([] { EXPECT_EQ(1u, TradeCliIsRequestPending()); });
}

// 7 also takes back the own submission; 8 only empties the partner's offer.
// Neither touches the own offer or the pending request.
TEST_F(TradePeerRecv, ThePartnersOfferIsEmptiedAndSevenWithdrawsTheSubmission) {
    const struct {
        const char *    line;
        u32             flags;
    } rows[] = {
        { "7", TRADE_FLAG_OPEN },
        { "8", TRADE_FLAG_OPEN | TRADE_FLAG_SUBMITTED },
    };
    for (const auto & row : rows) {
        InTurn([] { TradeCliReset(); });
        Open();
        OwnItem(ITEM_X, 3);
        EXPECT_EQ(Script({ "3 500", "4 21 2", "4 22 255" }), (TradeHeardList{ { TRADE_MSG_PARTNER_GOLD, 0, 0 } }));
        TradeState filled = State();
        EXPECT_EQ(500u, filled.partnerGold);
        EXPECT_EQ(filled.partner, (std::vector<TradeOfferEntry>{ { 21, 2 }, { 22, 255 } }));
        EXPECT_EQ(1u, Run([] { return TradeCliSubmitOffer(); }));
        EXPECT_EQ(NextSent(), "MSG 7");
        EXPECT_EQ(TRADE_FLAG_OPEN | TRADE_FLAG_SUBMITTED, State().flags);

        EXPECT_EQ(Script({ row.line }), (TradeHeardList{ { TRADE_MSG_PARTNER_CLEARED, 0, 0 } })) << row.line;
        TradeState state = State();
        EXPECT_EQ(row.flags, state.flags) << row.line;
        EXPECT_EQ(0u, state.partnerGold) << row.line;
        EXPECT_TRUE(state.partner.empty()) << row.line;
        EXPECT_EQ(state.own, (std::vector<TradeOfferEntry>{ { ITEM_X, 3 } })) << row.line;
        EXPECT_EQ((u32)TRADE_PENDING_SUBMIT, state.pending) << row.line;
    }
}

// Message 9 and the answer "session over" give back each own item in order,
// then close with their own broadcast.
TEST_F(TradePeerRecv, TheSessionEndsGivingBackTheOwnItems) {
    const struct {
        const char *    line;
        u32             closing;
    } rows[] = {
        { "9", TRADE_MSG_SESSION_ENDED },
        { "1 2", TRADE_MSG_SESSION_OVER },
    };
    for (const auto & row : rows) {
        InTurn([] { TradeCliReset(); });
        Open();
        OwnItem(ITEM_X, 3);
        OwnItem(ITEM_Y, 1);
        EXPECT_EQ(1u, Run([] { return TradeCliOfferGold(40); }));
        EXPECT_EQ(NextSent(), "MSG 3 40");
        Script({ "1 0", "3 70", "4 21 2" });
        EXPECT_EQ(1u, Run([] { return TradeCliSubmitOffer(); }));
        EXPECT_EQ(NextSent(), "MSG 7");

        EXPECT_EQ(Script({ row.line }), (TradeHeardList{ { TRADE_MSG_ITEM_REMOVED, ITEM_X, 0 },
                                                         { TRADE_MSG_ITEM_REMOVED, ITEM_Y, 0 },
                                                         { row.closing, 0, 0 } }))
            << row.line;
        TradeState state = State();
        EXPECT_EQ(0u, state.flags) << row.line;
        EXPECT_EQ(0u, state.pending) << row.line;
        EXPECT_EQ(0u, state.ownGold) << row.line;
        EXPECT_TRUE(state.own.empty()) << row.line;
        EXPECT_EQ(0u, state.partnerGold) << row.line;
        EXPECT_TRUE(state.partner.empty()) << row.line;
        // Closed: a new answer finds no session.
        EXPECT_TRUE(Script({ "1 0" }).empty()) << row.line;
    }
}

TEST_F(TradePeerRecv, StatusThreeKeepsTheRequestPending) {
    Open();
    EXPECT_EQ(1u, Run([] { return TradeCliAddItem(ITEM_X, 2); }));
    EXPECT_EQ(NextSent(), "MSG 2 287454020 2");
    EXPECT_EQ(Script({ "1 3" }), (TradeHeardList{ { TRADE_MSG_KEPT, 0, 0 } }));
    TradeState state = State();
    EXPECT_EQ((u32)TRADE_PENDING_ADD, state.pending);
    EXPECT_EQ(ITEM_X, state.pendingA);
    EXPECT_TRUE(state.own.empty());
    EXPECT_EQ(Script({ "1 0" }), (TradeHeardList{ { TRADE_MSG_ITEM_ADDED, ITEM_X, 0 }, { TRADE_MSG_GRANTED, 0, 0 } }));
}

TEST_F(TradePeerRecv, TheOtherOpeningSendsNoAnswer) {
    EXPECT_EQ(Script({ "5 31" }), (TradeHeardList{ { TRADE_MSG_SESSION_OPENED, 0, 31 } }));
    EXPECT_EQ(SentBeforeMark([] {}), kTradeMarkSent);
    EXPECT_EQ(TRADE_FLAG_OPEN, State().flags);
}

// The offer count comes only with status 0, and an answer's status is at
// most 3: anything else is dropped with an Error naming the operation, and
// the pending request is untouched.
TEST_F(TradePeerRecv, BadStatusesAreDroppedWithAnError) {
    Open();
    EXPECT_EQ(1u, Run([] { return TradeCliAddItem(ITEM_X, 2); }));
    EXPECT_EQ(NextSent(), "MSG 2 287454020 2");
    const struct {
        std::string     line;
        TradeHeardList  heard;
        const wchar_t * op;
        int             errors;
    } rows[] = {
        { "2 0 55", { { TRADE_MSG_OFFER_COUNT, 55, 0 } }, L"TradeCliOnOfferCount", 0 },
        { "2 1 55", {}, L"TradeCliOnOfferCount", 1 },
        { "2 255 4294967295", {}, L"TradeCliOnOfferCount", 1 },
        { "1 4", {}, L"TradeCliOnAnswer", 1 },
        { "1 255", {}, L"TradeCliOnAnswer", 1 },
    };
    for (const auto & row : rows) {
        CTestLogCapture log;
        EXPECT_EQ(Script({ row.line }), row.heard) << row.line;
        EXPECT_EQ(row.errors, TradeErrors(&log, row.op)) << row.line;
        TradeState state = State();
        EXPECT_EQ((u32)TRADE_PENDING_ADD, state.pending) << row.line;
        EXPECT_EQ(TRADE_FLAG_OPEN, state.flags) << row.line;
        EXPECT_TRUE(state.own.empty()) << row.line;
    }
}

// A server that never stops adding to the partner's offer is cut off at the
// cap, with one Error per entry refused; emptying the offer makes room again.
TEST_F(TradePeerRecv, ThePartnersOfferStopsAtItsCap) {
    Open();
    CTestLogCapture log;
    InTurn([] {
        for (u32 i = 0; i < TRADE_PARTNER_ENTRIES_MAX + 2; ++i) {
            const TradeCliRecvMsg4 msg = { 4, 1000 + i, 1 };
            EXPECT_TRUE(TradeCliMsgHandleForTest(&msg));
        }
    });
    TradeState state = State();
    ASSERT_EQ(TRADE_PARTNER_ENTRIES_MAX, state.partner.size());
    EXPECT_EQ(1000u + TRADE_PARTNER_ENTRIES_MAX - 1, state.partner.back().item);
    EXPECT_EQ(2, TradeErrors(&log, L"TradeCliOnPartnerItem"));
    Script({ "8", "4 5 6" });
    EXPECT_EQ(State().partner, (std::vector<TradeOfferEntry>{ { 5, 6 } }));
}

TEST_F(TradePeerRecv, ThePartnerIsKnownByItsExactName) {
    const struct {
        const wchar_t * kept;
        const wchar_t * asked;
        u32             partner;
    } rows[] = {
        { L"Ann Lee", L"Ann Lee", 1 },
        { L"Ann Lee", L"ann lee", 0 },
        { L"Ann Lee", L"Ann", 0 },
        { L"Ann", L"Ann Lee", 0 },
        { L"Ann Lee", nullptr, 0 },
        { nullptr, L"Ann Lee", 0 },
        { nullptr, nullptr, 0 },
    };
    for (const auto & row : rows) {
        InTurn([&] {
            TradeCliSetPartnerName(L"Someone Else");
            TradeCliSetPartnerName(row.kept);
            EXPECT_EQ(row.partner, TradeCliIsPartner(row.asked));
        });
    }
}

} // namespace
