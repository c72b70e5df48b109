// PartyPeerCmdTest: the party commands as the scripted game peer reads them, and the party search's messages from the peer, over a real game connection. The peer runs beside the tests (CTest entry PartyPeerTests); without it they skip.
#include "Engine/Text/Text.h"
#include "Game/Const/Const.h"
#include "Game/Party/PartyCliMsg.h"
#include "Net/Msg/Msg.h"
#include "PartyPeerFixture.h"
#include "PartyTestFixture.h"

#include <string.h>
#include <string>
#include <vector>

namespace {

// The listing whose values C each script ends with: every message before it
// has been handled once its change is heard.
const u32 PARTY_PEER_MARK_LISTING = 900;

// Message 478 as the peer sends it, with the listing's text.
std::string PartyPeerListing (u32 listingId, const wchar_t * text = L"come") {
    return "478 " + std::to_string(listingId) + " 1200 3 14 15 16 17 " + PeerText(text) + " " + PeerText(L"Ann") +
           " 4 6 20 7";
}

// A game connection to the peer on a driven main context whose property
// context holds the party client.
class PartyPeerCmdTest : public PartyPeerTest {
protected:
    void SetUp () override {
        PartyPeerTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        g_partyCmdSeen.clear();
        g_partyChat.clear();
        PartyCliRegister();
        GameEnsureReceives(476, PartyCliMsgRegister);
        PartyCliSetBroadcastForTest(PartyCmdHear);
        CommCliSetBroadcastForTest(PartyChatHear);
        Connect();
        if (HasFatalFailure())
            return;
        ASSERT_EQ(PeerCommand(&peer, "SEND " + PartyPeerListing(PARTY_PEER_MARK_LISTING)), "OK");
        ASSERT_TRUE(GameTurnUntil(&drive, queue, [] { return PartyCliSearchGetListing(PARTY_PEER_MARK_LISTING); }));
        InTurn([] { g_partyCmdSeen.clear(); });
    }

    void TearDown () override {
        PartyPeerTest::TearDown();
        PartyCliSetBroadcastForTest(nullptr);
        CommCliSetBroadcastForTest(nullptr);
    }

    // The peer sends the messages in order, then the marker; returns once
    // the client has handled them all, with what they broadcast.
    std::vector<PartyCmdSeen> Script (const std::vector<std::string> & lines) {
        InTurn([] { g_partyCmdSeen.clear(); });
        for (const std::string & line : lines)
            EXPECT_EQ(PeerCommand(&peer, "SEND " + line), "OK") << line;
        const u32 mark = ++m_mark & 0xFF;
        EXPECT_EQ(PeerCommand(&peer, "SEND 481 " + std::to_string(PARTY_PEER_MARK_LISTING) + " " +
                                         std::to_string(mark) + " 0"),
                  "OK");
        bool seen = GameTurnUntil(&drive, queue, [&] {
            if (g_partyCmdSeen.empty())
                return false;
            const PartyCmdSeen & last = g_partyCmdSeen.back();
            return last.msgId == PARTY_MSG_LISTING_CHANGED && last.listing &&
                   last.listing->listingId == PARTY_PEER_MARK_LISTING && last.listing->valueC == mark;
        });
        EXPECT_TRUE(seen) << "the marker never arrived";
        std::vector<PartyCmdSeen> result;
        InTurn([&] { result.assign(g_partyCmdSeen.begin(), g_partyCmdSeen.end() - (seen ? 1 : 0)); });
        return result;
    }

    std::string PeerNextMessage () { return GamePeerNextMessage(&drive, queue, &peer, 2000); }

    // Runs the command in a turn, then a travel command 178 of its own: the
    // peer's next message shows whether the command sent anything before it.
    std::string SentBefore178 (std::function<void()> command) {
        InTurn([&] {
            command();
            PartyCliTravelCommand178(99);
        });
        return PeerNextMessage();
    }

    u32 m_mark = 0;
};

} // namespace

//============================================================================
// Commands, as the peer reads them
//============================================================================
TEST_F(PartyPeerCmdTest, ALeadersModeRequestGoesOutOnceAndTheSecondIsRefusedAsPending) {
    InTurn([] { PartyTestOwnParty(true, 2); });
    InTurn([] { PartyCliSendCommand152(); });
    EXPECT_EQ(PeerNextMessage(), "MSG 152");
    EXPECT_EQ(SentBefore178([] { PartyCliSendCommand152(); }), "MSG 178 99");
    InTurn([] {
        const std::wstring text = TextBuild(2599);
        EXPECT_EQ((std::vector<PartyChatLine>{ { 10, text } }), g_partyChat);
        EXPECT_EQ((std::vector<PartyCmdSeen>{ { PARTY_MSG_REFUSED, { 2 }, text } }), g_partyCmdSeen);
    });
}

TEST_F(PartyPeerCmdTest, ANonLeadersModeRequestIsRefusedWith56) {
    InTurn([] { PartyTestOwnParty(false, 2); });
    EXPECT_EQ(SentBefore178([] { PartyCliSendCommand152(); }), "MSG 178 99");
    InTurn([] {
        const std::wstring text = TextBuild(2610);
        EXPECT_EQ((std::vector<PartyChatLine>{ { 10, text } }), g_partyChat);
        EXPECT_EQ((std::vector<PartyCmdSeen>{ { PARTY_MSG_REFUSED, { 56 }, text } }), g_partyCmdSeen);
    });
}

TEST_F(PartyPeerCmdTest, Battle0IsRefusedWith43AndAKnownBattleGoesOut) {
    InTurn([] {
        PartyTestOwnParty(true, 2);
        PartyCliContext * context = PartyCliGetContext();
        context->m_partyFlags |= PARTY_FLAG_MODE;
        context->m_battles.GrowZeroed(4);
        context->m_battles[3] = (PartyBattleEntry *)MemAlloc(sizeof(PartyBattleEntry), MEM_ZERO, __FILE__, __LINE__);
        context->m_battles[3]->battleId = 3;
    });
    EXPECT_EQ(SentBefore178([] { PartyCliBattleGuideSend(0, L"go"); }), "MSG 178 99");
    InTurn([] {
        EXPECT_EQ((std::vector<PartyCmdSeen>{ { PARTY_MSG_SELECT_ANSWER, { 43, 8 }, TextBuild(2599) } }), g_partyCmdSeen);
        EXPECT_TRUE(g_partyChat.empty());
    });
    InTurn([] { PartyCliBattleGuideSend(3, L"go"); });
    EXPECT_EQ(PeerNextMessage(), "MSG 164 3 sgo");
}

TEST_F(PartyPeerCmdTest, TheTravelTargetWithoutAMapSends165AndWithOne166) {
    InTurn([] { PartyTestOwnParty(true, 2); });
    InTurn([] { PartyCliSetTravelTarget(MISSIONS, 5, 1); });
    EXPECT_EQ(PeerNextMessage(), "MSG 165 1");
    InTurn([] {
        PartyCliGetContext()->m_partyFlags &= ~PARTY_FLAG_SELECT_PENDING;
        PartyCliSetTravelTarget(12, 5, 1);
    });
    EXPECT_EQ(PeerNextMessage(), "MSG 166 12 5 1");
}

TEST_F(PartyPeerCmdTest, TheStartGoesOutWithTheOptionSet) {
    InTurn([] {
        PartyTestOwnParty(true, 2);
        PartyCliGetContext()->m_partyFlags |= PARTY_FLAG_START_READY | PARTY_FLAG_OPTION;
        PartyCliSendCommand167();
    });
    EXPECT_EQ(PeerNextMessage(), "MSG 167");
}

TEST_F(PartyPeerCmdTest, LeavingAPartyOfOneSendsNothing) {
    InTurn([] { PartyTestOwnParty(false, 1); });
    EXPECT_EQ(SentBefore178([] { PartyCliLeave(); }), "MSG 178 99");
    InTurn([] { PartyCliGetContext()->m_partyClient->members.Add(PartyMember{ 101, 0, 0 }); });
    InTurn([] { PartyCliLeave(); });
    EXPECT_EQ(PeerNextMessage(), "MSG 162");
}

TEST_F(PartyPeerCmdTest, EveryCommandCarriesItsFields) {
    Script({ PartyPeerListing(9) });
    InTurn([] {
        PartyTestOwnParty(true, 2);
        PartyCliContext * context = PartyCliGetContext();
        context->m_incomingInvites.LinkTail(PartyTestAddParty(21));
        context->m_outgoingInvites.LinkTail(PartyTestAddParty(22));
        context->m_incomingInviteCount = 1;
        context->m_outgoingInviteCount = 1;
        context->m_search.ownListingId = 9;
    });
    struct Case {
        std::function<void()> send;
        std::string           seen;
    };
    const u8  key[PARTY_MAP_KEY_BYTES] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16 };
    const Case cases[] = {
        { [] { PartyCliRequestMissionChoices(); }, "MSG 154" },
        { [] { PartyCliSendCommand155(1); }, "MSG 155 1" },
        { [] { PartyCliInvitationCommand156(21); }, "MSG 156 21" },
        { [] { PartyCliWithdrawInvitation(22); }, "MSG 157 22" },
        { [] { PartyCliInvitationCommand158(21); }, "MSG 158 21" },
        { [] { PartyCliAddHenchman(31); }, "MSG 159 31" },
        { [] { PartyCliInvitePlayer(32); }, "MSG 160 32" },
        { [] { PartyCliInviteByName(L"Ann Lee"); }, "MSG 161 sAnn%20Lee" },
        { [] { PartyCliLeave(); }, "MSG 162" },
        { [] { PartyCliSendCommand163(); }, "MSG 163" },
        { [] { PartyCliRemoveHenchman(33); }, "MSG 168 33" },
        { [] { PartyCliKickPlayer(34); }, "MSG 169 34" },
        { [] { PartyCliSearchPost(2, L"come", 9); }, "MSG 170 2 scome 9" },
        { [] { PartyCliSearchWithdraw(); }, "MSG 171" },
        { [] { PartyCliSearchCommand172(9); }, "MSG 172 9" },
        { [] { PartyCliSearchCommand173(9); }, "MSG 173 9" },
        { [] { PartyCliSearchCommand174(5); }, "MSG 174 5" },
        { [] { PartyCliSetReadyFlag(1); }, "MSG 175 1" },
        { [&] { PartyCliTravelToMapKey(key, 7); }, "MSG 176 " + PeerBytes(key, sizeof(key)) + " 7" },
        { [] { PartyCliTravelToMap(40, 1, 0x1234, 0x1FF, 9); }, "MSG 177 40 1 4660 255 9" },
        { [] { PartyCliTravelCommand178(6); }, "MSG 178 6" },
    };
    for (const Case & c : cases) {
        InTurn(c.send);
        EXPECT_EQ(PeerNextMessage(), c.seen);
    }
    // A leader's mode requests, each from a party waiting on nothing.
    InTurn([] {
        PartyCliGetContext()->m_partyFlags = PARTY_FLAG_LEADER;
        PartyCliSendCommand152();
    });
    EXPECT_EQ(PeerNextMessage(), "MSG 152");
    InTurn([] {
        PartyCliGetContext()->m_partyFlags = PARTY_FLAG_LEADER | PARTY_FLAG_MODE;
        PartyCliSendCommand153();
    });
    EXPECT_EQ(PeerNextMessage(), "MSG 153");
}

//============================================================================
// The party search's messages from the peer
//============================================================================
TEST_F(PartyPeerCmdTest, RequestsBetweenOtherListingsOrOntoAMissingOneChangeNothing) {
    Script({ PartyPeerListing(2), PartyPeerListing(5), PartyPeerListing(9), "479 5" });
    EXPECT_TRUE(Script({ "477 2 9", "476 5 7", "476 7 5" }).empty());
    InTurn([] {
        for (u32 id : { 2u, 5u, 7u, 9u }) {
            EXPECT_FALSE(PartyCliSearchHasFlagA(id)) << id;
            EXPECT_FALSE(PartyCliSearchHasFlagB(id)) << id;
        }
    });
    EXPECT_EQ(Script({ "476 5 9", "476 2 5" }),
              (std::vector<PartyCmdSeen>{ { PARTY_MSG_REQUEST_OUT, { 9 }, {} }, { PARTY_MSG_REQUEST_IN, { 2 }, {} } }));
    InTurn([] {
        EXPECT_TRUE(PartyCliSearchHasFlagB(9));
        EXPECT_TRUE(PartyCliSearchHasFlagA(2));
    });
    // Between two other listings an end changes nothing either.
    EXPECT_TRUE(Script({ "477 2 9" }).empty());
    InTurn([] { EXPECT_TRUE(PartyCliSearchHasFlagB(9)); });
}

TEST_F(PartyPeerCmdTest, APresentListingIsRewrittenInPlaceWithMask0) {
    Script({ PartyPeerListing(4) });
    const PartyListing * first = nullptr;
    InTurn([&] { first = PartyCliSearchGetListing(4); });
    ASSERT_NE(nullptr, first);
    std::vector<PartyCmdSeen> heard = Script({ PartyPeerListing(4, L"again") });
    PartyCmdSeen changed = { PARTY_MSG_LISTING_CHANGED, { 0 }, {} };
    changed.listing      = first;
    EXPECT_EQ(std::vector<PartyCmdSeen>{ changed }, heard);
    InTurn([&] {
        EXPECT_EQ(first, PartyCliSearchGetListing(4));
        EXPECT_EQ(std::wstring(L"again"), first->text);
        EXPECT_EQ(1200u, first->region);
        EXPECT_EQ(7u, first->valueE);
    });
}

TEST_F(PartyPeerCmdTest, AnUnchanged482IsSilentAnd481AlwaysBroadcasts) {
    Script({ PartyPeerListing(4) });
    EXPECT_TRUE(Script({ "482 4 16 17" }).empty());
    std::vector<PartyCmdSeen> heard = Script({ "481 4 14 15", "482 4 16 30" });
    ASSERT_EQ(2u, heard.size());
    EXPECT_EQ(std::vector<u32>{ 1 }, heard[0].words);
    EXPECT_EQ(std::vector<u32>{ 2 }, heard[1].words);
    InTurn([] { EXPECT_EQ(30u, PartyCliSearchGetListing(4)->valueB); });
}

TEST_F(PartyPeerCmdTest, AfterANewOwnListingEveryRequestFlagReads0) {
    Script({ PartyPeerListing(2), PartyPeerListing(5), "479 5", "476 5 2", "476 2 5" });
    InTurn([] {
        EXPECT_TRUE(PartyCliSearchHasFlagA(2));
        EXPECT_TRUE(PartyCliSearchHasFlagB(2));
    });
    EXPECT_EQ(Script({ "479 2" }), (std::vector<PartyCmdSeen>{ { PARTY_MSG_OWN_LISTING, { 2 }, {} } }));
    InTurn([] {
        EXPECT_EQ(2u, PartyCliSearchGetOwnListingId());
        for (u32 id : { 2u, 5u }) {
            EXPECT_FALSE(PartyCliSearchHasFlagA(id)) << id;
            EXPECT_FALSE(PartyCliSearchHasFlagB(id)) << id;
        }
    });
}

TEST_F(PartyPeerCmdTest, PostingAMissingListingSendsId0) {
    Script({ PartyPeerListing(4) });
    InTurn([] {
        PartyTestOwnParty(true, 2);
        PartyCliSearchPost(1, L"come", 3);
    });
    EXPECT_EQ(PeerNextMessage(), "MSG 170 1 scome 0");
    InTurn([] { PartyCliSearchPost(1, L"come", 4); });
    EXPECT_EQ(PeerNextMessage(), "MSG 170 1 scome 4");
}

// A removal or change of a listing the client lacks is logged and the connection reads on.
TEST_F(PartyPeerCmdTest, SearchMessagesOfMissingListingsAreRefusedAndTheConnectionReadsOn) {
    CTestLogCapture log;
    EXPECT_TRUE(Script({ "480 33", "481 60000 1 1", "482 60000 1 1" }).empty());
    int errors = 0;
    for (const TestLogLine & line : log.Lines())
        errors += line.first == LOG_ERROR && line.second.find(L"PartyCliSearchOn") != std::wstring::npos;
    EXPECT_EQ(3, errors);
    EXPECT_EQ(Script({ "479 4" }), (std::vector<PartyCmdSeen>{ { PARTY_MSG_OWN_LISTING, { 4 }, {} } }));
}
