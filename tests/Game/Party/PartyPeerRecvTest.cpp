// PartyPeerRecvTest: the server's party messages sent by the scripted game peer over a real game connection, and what the party client makes of them. The peer runs beside the tests (CTest entry PartyPeerTests); without it they skip.
#include "Engine/Text/Text.h"
#include "Game/AgentView/AvCallLines.h"
#include "Game/Party/PartyCliMsg.h"
#include "PartyPeerFixture.h"
#include "PartyRecordFixture.h"

#include <string.h>
#include <string>
#include <vector>

namespace {

// The canned-text index of message 486 that closes each script: it changes
// nothing, and every message before it has been handled once it is seen.
const u32 PARTY_PEER_MARK = 255;

// A game connection to the peer on a driven main context whose property
// context holds the party and character clients.
class PartyPeerRecvTest : public PartyPeerTest {
protected:
    void SetUp () override {
        PartyPeerTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        g_partySeen.clear();
        CharCliRegister();
        PartyCliRegister();
        GameEnsureReceives(434, PartyCliMsgRegister);
        PartyCliSetBroadcastForTest(PartyTestHear);
        g_partyOnHeard = PartyRecordHeard;
        AvResetForTest();
        AvRecordCallsForTest(true);
        Connect();
    }

    void TearDown () override {
        PartyPeerTest::TearDown();
        PartyCliSetBroadcastForTest(nullptr);
        g_partyOnHeard = nullptr;
        AvRecordCallsForTest(false);
    }

    // The peer sends the messages in order, then the marker; returns once
    // the client has handled them all, with what they broadcast.
    std::vector<PartySeen> Script (const std::vector<std::string> & lines) {
        InTurn([] {
            g_partySeen.clear();
            AvClearCallsForTest();
        });
        for (const std::string & line : lines)
            EXPECT_EQ(PeerCommand(&peer, "SEND " + line), "OK") << line;
        EXPECT_EQ(PeerCommand(&peer, "SEND 486 " + std::to_string(PARTY_PEER_MARK)), "OK");
        const PartySeen mark = { PARTY_MSG_SELECT_NOTICE, { PARTY_PEER_MARK }, L"" };
        bool            seen = GameTurnUntil(&drive, queue, [&] {
            return !g_partySeen.empty() && g_partySeen.back() == mark;
        });
        EXPECT_TRUE(seen) << "the marker never arrived";
        std::vector<PartySeen> result;
        InTurn([&] { result.assign(g_partySeen.begin(), g_partySeen.end() - (seen ? 1 : 0)); });
        return result;
    }

    // The agent view's calls made by the last script.
    std::vector<std::string> AvCalls () {
        std::vector<std::string> out;
        InTurn([&] { out = AvCallLines(); });
        return out;
    }
};

typedef std::vector<PartySeen> SeenList;

} // namespace

// Party 6 is built and named the player's own party, with the player as leader.
static const std::vector<std::string> kOwnParty = { "466 6", "459 6 31 0", "467 6", "434 6 1" };

// The server names the same member twice: both arrivals are kept.
TEST_F(PartyPeerRecvTest, AMemberNamedTwiceIsAppendedTwice) {
    Script(kOwnParty);
    EXPECT_EQ(Script({ "459 0 40 1", "459 0 40 3" }),
              (SeenList{ { PARTY_MSG_MEMBER_ADDED, { 0, 40, 1 }, {} }, { PARTY_MSG_MEMBER_ADDED, { 0, 40, 3 }, {} } }));
    InTurn([] {
        EXPECT_EQ(3u, PartyCliCountMembers(0));
        EXPECT_EQ(40u, PartyCliGetMemberEntry(0, 2)->playerId);
    });
}

// A hero the party does not hold: the agent view hears of it, no window does.
TEST_F(PartyPeerRecvTest, RemovingAForeignHeroCallsOnlyTheAgentView) {
    Script(kOwnParty);
    InTurn([] {
        PartyCliGetMemberSlot(0, 0);
        EXPECT_EQ(0u, PartyCliGetContext()->m_partyClient->changed);
    });
    EXPECT_TRUE(Script({ "451 0 31 700" }).empty());
    EXPECT_EQ(AvCalls(), (std::vector<std::string>{ "AvCharUpdatePartyState 700" }));
    InTurn([] { EXPECT_EQ(1u, PartyCliGetContext()->m_partyClient->changed); });
}

// In state 1, state 2 with a flag and a text changes the state and the
// notice bit only.
TEST_F(PartyPeerRecvTest, StateChangeBetweenBusyStatesOnlyMovesStateAndNotice) {
    EXPECT_EQ(Script({ "473 1 0 s" }), (SeenList{ { PARTY_MSG_LOCKED, { 1 }, {} }, { PARTY_MSG_STATE, { 1 }, {} } }));
    EXPECT_TRUE(Script({ "473 2 1 sWait%20here" }).empty());
    InTurn([] {
        EXPECT_EQ(2u, PartyCliGetContext()->m_partyState);
        EXPECT_EQ(1u, PartyCliGetContext()->m_membershipLockRefCount);
        EXPECT_EQ((u32)PARTY_FLAG_NOTICE, PartyCliGetContext()->m_partyFlags);
    });
}

// An empty 471 still marks the lists received and hands them over.
TEST_F(PartyPeerRecvTest, AnEmptyChoiceListMarksTheListsReceived) {
    EXPECT_EQ(Script({ "471 x 0" }), (SeenList{ { PARTY_MSG_CHOICES, { 0, 0 }, {} } }));
    InTurn([] { EXPECT_EQ(1u, PartyCliGetContext()->m_choiceListsReceived); });
    // A later request is answered here: the peer's next message is the
    // travel command sent after it, not a request for the lists.
    InTurn([] {
        g_partySeen.clear();
        PartyCliRequestMissionChoices();
        EXPECT_EQ((SeenList{ { PARTY_MSG_CHOICES, { 0, 0 }, {} } }), g_partySeen);
        PartyCliTravelCommand178(99);
    });
    EXPECT_EQ(GamePeerNextMessage(&drive, queue, &peer, 2000), "MSG 178 99");
    EXPECT_EQ(Script({ "471 x0500ffff 2 1 2 3 4 5 6" }), (SeenList{ { PARTY_MSG_CHOICES, { 2, 2 }, {} } }));
    InTurn([] {
        const PartyChoiceLists & lists = PartyCliGetContext()->m_choices;
        EXPECT_EQ(5u, lists.m_choiceIds[0]);
        EXPECT_EQ(0xFFFFu, lists.m_choiceIds[1]);
        EXPECT_EQ(6u, lists.m_choiceEntries[1].c);
    });
}

// The adds for a party being rebuilt are silent; 467 tells the agent view once.
TEST_F(PartyPeerRecvTest, APartyUnderConstructionIsHeardOfOnlyAtTheMerge) {
    Script({ "466 9", "467 9" });
    EXPECT_TRUE(Script({ "466 9", "459 9 31 0", "450 9 31 800 2 0", "447 9 41 sKes 1 2" }).empty());
    EXPECT_TRUE(AvCalls().empty());
    InTurn([] { EXPECT_EQ(0u, PartyCliCountMembers(9)); });
    EXPECT_TRUE(Script({ "467 9" }).empty());
    EXPECT_EQ(AvCalls(), (std::vector<std::string>{ "AvCharUpdateAllPartyStates" }));
    InTurn([] {
        EXPECT_EQ(1u, PartyCliCountMembers(9));
        EXPECT_EQ(1u, PartyCliGetHeroCount(9));
        ASSERT_EQ(1u, PartyCliCountHenchmen(9));
        EXPECT_EQ(std::wstring(L"Kes"), PartyCliGetHenchmanEntry(9, 0)->name);
    });
}

// The answers' fields arrive in their places: a battle's name and values,
// a reason's text, an answer's text.
TEST_F(PartyPeerRecvTest, BattlesAndAnswersArriveWithTheirFields) {
    EXPECT_EQ(Script({ "435 4 1 sFort%20Aspen 70000 9 0", "483 3", "484 sNot%20now" }),
              (SeenList{ { PARTY_MSG_BATTLES, {}, {} },
                         { PARTY_MSG_SELECT_ANSWER, { 3, 8 }, TextBuild(2582) },
                         { PARTY_MSG_SELECT_ANSWER, { 81, 8 }, L"Not now" } }));
    InTurn([] {
        const PartyBattleEntry * entry = PartyCliGetBattleEntry(4);
        ASSERT_NE(nullptr, entry);
        EXPECT_EQ(std::wstring(L"Fort Aspen"), entry->name);
        EXPECT_EQ(70000u, entry->value1);
        EXPECT_EQ(9u, entry->value2);
    });
}
