// PartyCliCmdTest: the party commands: what each checks before it sends, the records it sends, the pending requests it marks and how a refusal reaches the player.
#include "PartyTestFixture.h"

#include "Engine/Text/Text.h"
#include "Game/Const/Const.h"
#include "Game/Party/PartyCliMsg.h"

#include <algorithm>
#include <string.h>

using PartyClient::Party;

namespace {

// The text a refusal with this reason's own text id shows.
std::wstring PartyCmdReasonText (u32 textId) {
    return TextBuild(textId);
}

template <class T>
T PartyCmdSentAs (unsigned index) {
    T record = {};
    EXPECT_LT(index, g_partySent.size());
    if (index < g_partySent.size()) {
        EXPECT_EQ(sizeof(T), g_partySent[index].bytes.size());
        memcpy(&record, g_partySent[index].bytes.data(), std::min(sizeof(T), g_partySent[index].bytes.size()));
    }
    return record;
}

} // namespace

//============================================================================
// The party's mode (152, 153) and the cancel (163): chat-form refusals
//============================================================================
TEST_F(PartyCmdTest, ALeadersModeRequestGoesOutOnceAndTheSecondIsRefusedAsPending) {
    OwnParty(true);
    PartyCliSendCommand152();
    EXPECT_EQ(std::vector<u32>{ 152 }, SentIds());
    EXPECT_EQ(4u, g_partySent[0].bytes.size());
    EXPECT_EQ((u32)PARTY_FLAG_LEADER | PARTY_FLAG_MODE_PENDING, Context()->m_partyFlags);
    EXPECT_TRUE(g_partyCmdSeen.empty());

    PartyCliSendCommand152();
    EXPECT_EQ(1u, g_partySent.size());
    const std::wstring text = PartyCmdReasonText(2599);
    EXPECT_EQ((std::vector<PartyChatLine>{ { 10, text } }), g_partyChat);
    EXPECT_EQ((std::vector<PartyCmdSeen>{ { PARTY_MSG_REFUSED, { 2 }, text } }), g_partyCmdSeen);
    EXPECT_EQ((u32)PARTY_FLAG_LEADER | PARTY_FLAG_MODE_PENDING, Context()->m_partyFlags);
}

// Each later check overrides the earlier one's code: pending beats the mode,
// the mode beats leadership.
TEST_F(PartyCmdTest, ModeRequestsAreRefusedWithTheLastFailingChecksCode) {
    struct Case {
        bool enter;             // 152, else 153
        bool leader;
        u32  flags;
        u32  code;              // 81: sent
        u32  textId;
    };
    const Case cases[] = {
        { true, false, 0, 56, 2610 },
        { true, true, PARTY_FLAG_MODE, 43, 2599 },
        { true, false, PARTY_FLAG_MODE, 43, 2599 },
        { true, true, PARTY_FLAG_SELECT_PENDING, 2, 2599 },
        { true, false, PARTY_FLAG_MODE | PARTY_FLAG_CANCEL_PENDING, 2, 2599 },
        { true, true, PARTY_FLAG_OPTION | PARTY_FLAG_NOTICE, 81, 0 },
        { false, true, 0, 43, 2599 },
        { false, false, PARTY_FLAG_MODE, 56, 2610 },
        { false, true, PARTY_FLAG_MODE | PARTY_FLAG_MODE_PENDING, 2, 2599 },
        { false, true, PARTY_FLAG_MODE, 81, 0 },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(testing::Message() << (c.enter ? 152 : 153) << " leader " << c.leader << " flags " << c.flags);
        PartyCliContextReset();
        OwnParty(c.leader);
        Context()->m_partyFlags |= c.flags;
        g_partySent.clear();
        g_partyCmdSeen.clear();
        g_partyChat.clear();
        if (c.enter)
            PartyCliSendCommand152();
        else
            PartyCliSendCommand153();
        if (c.code == PARTY_REASON_OK) {
            EXPECT_EQ(std::vector<u32>{ c.enter ? 152u : 153u }, SentIds());
            EXPECT_TRUE(Context()->m_partyFlags & PARTY_FLAG_MODE_PENDING);
            EXPECT_TRUE(g_partyCmdSeen.empty());
            continue;
        }
        EXPECT_TRUE(g_partySent.empty());
        const std::wstring text = PartyCmdReasonText(c.textId);
        EXPECT_EQ((std::vector<PartyChatLine>{ { 10, text } }), g_partyChat);
        EXPECT_EQ((std::vector<PartyCmdSeen>{ { PARTY_MSG_REFUSED, { c.code }, text } }), g_partyCmdSeen);
        // A chat-form refusal leaves every flag as it was.
        EXPECT_EQ((c.leader ? (u32)PARTY_FLAG_LEADER : 0u) | c.flags, Context()->m_partyFlags);
    }
}

TEST_F(PartyCmdTest, TheCancelIsRefusedOnlyWhileACancelOrSelectionIsPending) {
    struct Case {
        u32  flags;
        bool sent;
    };
    const Case cases[] = {
        { 0, true },
        { PARTY_FLAG_MODE_PENDING, true },
        { PARTY_FLAG_CANCEL_PENDING, false },
        { PARTY_FLAG_SELECT_PENDING, false },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(c.flags);
        PartyCliContextReset();
        OwnParty(false);
        Context()->m_partyFlags = c.flags;
        g_partySent.clear();
        g_partyCmdSeen.clear();
        g_partyChat.clear();
        PartyCliSendCommand163();
        if (c.sent) {
            EXPECT_EQ(std::vector<u32>{ 163 }, SentIds());
            EXPECT_EQ(c.flags | PARTY_FLAG_CANCEL_PENDING, Context()->m_partyFlags);
        }
        else {
            EXPECT_TRUE(g_partySent.empty());
            EXPECT_EQ((std::vector<PartyCmdSeen>{ { PARTY_MSG_REFUSED, { 43 }, PartyCmdReasonText(2599) } }), g_partyCmdSeen);
            EXPECT_EQ(1u, g_partyChat.size());
            EXPECT_EQ(c.flags, Context()->m_partyFlags);
        }
    }
}

//============================================================================
// The battle guide, the mission and the travel target: selection-form refusals
//============================================================================
TEST_F(PartyCmdTest, ABattleChoiceFollowsTheSelectionRule) {
    struct Case {
        const char * what;
        u32          battleId;
        bool         leader;
        u32          flags;
        u32          state;
        u32          code;
    };
    // Battle 3 exists; 2 is an empty slot; 9 lies beyond the list.
    const Case cases[] = {
        { "battle 0", 0, true, PARTY_FLAG_MODE, 0, 43 },
        { "empty slot", 2, true, PARTY_FLAG_MODE, 0, 43 },
        { "beyond the list", 9, true, PARTY_FLAG_MODE, 0, 43 },
        { "not the leader", 3, false, PARTY_FLAG_MODE, 0, 56 },
        { "out of the mode", 3, true, 0, 0, 43 },
        { "in a state", 3, true, PARTY_FLAG_MODE, 1, 43 },
        { "pending beats all", 0, false, PARTY_FLAG_MODE_PENDING, 2, 2 },
        { "a selection pending", 3, true, PARTY_FLAG_MODE | PARTY_FLAG_SELECT_PENDING, 0, 2 },
        { "sent", 3, true, PARTY_FLAG_MODE, 0, 81 },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(c.what);
        PartyCliContextReset();
        OwnParty(c.leader);
        AddBattle(1);
        AddBattle(3);
        Context()->m_partyFlags |= c.flags;
        Context()->m_partyState = c.state;
        g_partySent.clear();
        g_partyCmdSeen.clear();
        PartyCliBattleGuideSend(c.battleId, L"go");
        if (c.code == PARTY_REASON_OK) {
            const PartyCliSendMsg164 msg = PartyCmdSentAs<PartyCliSendMsg164>(0);
            EXPECT_EQ(164u, msg.id);
            EXPECT_EQ(c.battleId, msg.f1);
            EXPECT_EQ(std::wstring(L"go"), msg.f2);
            EXPECT_TRUE(Context()->m_partyFlags & PARTY_FLAG_SELECT_PENDING);
            EXPECT_TRUE(g_partyCmdSeen.empty());
            continue;
        }
        EXPECT_TRUE(g_partySent.empty());
        EXPECT_EQ((std::vector<PartyCmdSeen>{ { PARTY_MSG_SELECT_ANSWER, { c.code, 8 }, PartyCmdReasonText(c.code == 56 ? 2610 : 2599) } }),
                  g_partyCmdSeen);
        // The selection slot is free again; nothing went to the chat.
        EXPECT_FALSE(Context()->m_partyFlags & PARTY_FLAG_SELECT_PENDING);
        EXPECT_EQ(c.flags & ~PARTY_FLAG_SELECT_PENDING, Context()->m_partyFlags & ~PARTY_FLAG_LEADER);
        EXPECT_TRUE(g_partyChat.empty());
    }
}

// After a refusal for a pending selection the next attempt goes out.
TEST_F(PartyCmdTest, ARefusedSelectionFreesTheSlotForTheNextAttempt) {
    OwnParty(true);
    AddBattle(3);
    Context()->m_partyFlags |= PARTY_FLAG_MODE | PARTY_FLAG_SELECT_PENDING;
    PartyCliBattleGuideSend(3, L"");
    EXPECT_TRUE(g_partySent.empty());
    PartyCliBattleGuideSend(3, L"");
    EXPECT_EQ(std::vector<u32>{ 164 }, SentIds());
}

TEST_F(PartyCmdTest, TextsAreCutToWhatTheirFieldsHold) {
    OwnParty(true);
    AddBattle(1);
    Context()->m_partyFlags |= PARTY_FLAG_MODE;
    const std::wstring longText(200, L'x');
    PartyCliBattleGuideSend(1, longText.c_str());
    PartyCliInviteByName(longText.c_str());
    Context()->m_search.listings.GrowZeroed(1);
    PartyCliSearchPost(3, longText.c_str(), 0);
    ASSERT_EQ((std::vector<u32>{ 164, 161, 170 }), SentIds());
    EXPECT_EQ(std::wstring(63, L'x'), PartyCmdSentAs<PartyCliSendMsg164>(0).f2);
    EXPECT_EQ(std::wstring(19, L'x'), PartyCmdSentAs<PartyCliSendMsg161>(1).f1);
    EXPECT_EQ(std::wstring(31, L'x'), PartyCmdSentAs<PartyCliSendMsg170>(2).f2);
}

TEST_F(PartyCmdTest, TheMissionIsTheFirstShownBattleOfTheTournament) {
    OwnParty(true);
    Context()->m_partyFlags |= PARTY_FLAG_MODE;
    // Types 6 to 8 show only beside a known tournament: none is known here.
    AddBattle(1, 6);
    AddBattle(2, 7);
    AddBattle(3, 8);
    AddBattle(4, 5, 9);          // of a tournament the mission client does not know
    AddBattle(5, 2);
    AddBattle(6, 0);
    PartyCliSetMission(0);
    ASSERT_EQ(std::vector<u32>{ 164 }, SentIds());
    EXPECT_EQ(5u, PartyCmdSentAs<PartyCliSendMsg164>(0).f1);
    EXPECT_EQ(std::wstring(), PartyCmdSentAs<PartyCliSendMsg164>(0).f2);

    // No battle of tournament 9 is shown: battle 0 is refused.
    Context()->m_partyFlags &= ~PARTY_FLAG_SELECT_PENDING;
    g_partySent.clear();
    PartyCliSetMission(9);
    EXPECT_TRUE(g_partySent.empty());
    EXPECT_EQ((std::vector<PartyCmdSeen>{ { PARTY_MSG_SELECT_ANSWER, { 43, 8 }, PartyCmdReasonText(2599) } }), g_partyCmdSeen);
}

TEST_F(PartyCmdTest, TheTravelTargetWithoutAMapSends165AndWithOne166) {
    OwnParty(true);
    PartyCliSetTravelTarget(MISSIONS, 5, 1);
    ASSERT_EQ(std::vector<u32>{ 165 }, SentIds());
    EXPECT_EQ(1u, PartyCmdSentAs<PartyCliSendMsg165>(0).f1);
    EXPECT_TRUE(Context()->m_partyFlags & PARTY_FLAG_SELECT_PENDING);

    Context()->m_partyFlags &= ~PARTY_FLAG_SELECT_PENDING;
    PartyCliSetTravelTarget(12, 5, 1);
    ASSERT_EQ((std::vector<u32>{ 165, 166 }), SentIds());
    const PartyCliSendMsg166 msg = PartyCmdSentAs<PartyCliSendMsg166>(1);
    EXPECT_EQ(12u, msg.f1);
    EXPECT_EQ(5u, msg.f2);
    EXPECT_EQ(1u, msg.f3);

    Context()->m_partyFlags &= ~PARTY_FLAG_SELECT_PENDING;
    PartyCliClearTravelTarget(0);
    ASSERT_EQ((std::vector<u32>{ 165, 166, 165 }), SentIds());
    EXPECT_EQ(0u, PartyCmdSentAs<PartyCliSendMsg165>(2).f1);
}

// The party's mode does not matter to the travel target; leadership, the state and pending requests do.
TEST_F(PartyCmdTest, ARefusedTravelTargetIsAnsweredInSelectionForm) {
    struct Case {
        bool leader;
        u32  flags;
        u32  state;
        u32  code;
    };
    const Case cases[] = {
        { false, 0, 0, 56 },
        { true, 0, 3, 43 },
        { false, 0, 3, 43 },
        { true, PARTY_FLAG_CANCEL_PENDING, 3, 2 },
        { true, PARTY_FLAG_SELECT_PENDING, 0, 2 },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(testing::Message() << c.leader << " " << c.flags << " " << c.state);
        PartyCliContextReset();
        OwnParty(c.leader);
        Context()->m_partyFlags |= c.flags;
        Context()->m_partyState = c.state;
        g_partySent.clear();
        g_partyCmdSeen.clear();
        PartyCliSetTravelTarget(12, 5, 1);
        EXPECT_TRUE(g_partySent.empty());
        EXPECT_EQ((std::vector<PartyCmdSeen>{ { PARTY_MSG_SELECT_ANSWER, { c.code, 8 }, PartyCmdReasonText(c.code == 56 ? 2610 : 2599) } }),
                  g_partyCmdSeen);
        EXPECT_FALSE(Context()->m_partyFlags & PARTY_FLAG_SELECT_PENDING);
        EXPECT_TRUE(g_partyChat.empty());
    }
}

// The start looks at the leader, start-ready and pending bits only.
TEST_F(PartyCmdTest, TheStartGoesOutOnlyForAReadyLeaderWaitingOnNothing) {
    const u32 ready = PARTY_FLAG_LEADER | PARTY_FLAG_START_READY;
    struct Case {
        u32  flags;
        u32  state;
        bool sent;
    };
    const Case cases[] = {
        { ready, 0, true },
        { ready | PARTY_FLAG_OPTION, 0, true },
        { ready | PARTY_FLAG_MODE | PARTY_FLAG_NOTICE | PARTY_FLAG_MARKED, 0, true },
        { PARTY_FLAG_START_READY, 0, false },
        { PARTY_FLAG_LEADER, 0, false },
        { ready | PARTY_FLAG_MODE_PENDING, 0, false },
        { ready | PARTY_FLAG_CANCEL_PENDING, 0, false },
        { ready | PARTY_FLAG_SELECT_PENDING, 0, false },
        { ready, 1, false },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(testing::Message() << c.flags << " state " << c.state);
        PartyCliContextReset();
        OwnParty(false);
        Context()->m_partyFlags = c.flags;
        Context()->m_partyState = c.state;
        g_partySent.clear();
        g_partyCmdSeen.clear();
        PartyCliSendCommand167();
        EXPECT_EQ(c.sent ? std::vector<u32>{ 167 } : std::vector<u32>{}, SentIds());
        EXPECT_EQ(c.sent ? c.flags | PARTY_FLAG_SELECT_PENDING : c.flags, Context()->m_partyFlags);
        EXPECT_TRUE(g_partyCmdSeen.empty());
        EXPECT_TRUE(g_partyChat.empty());
    }
}

//============================================================================
// Invitations, members and leaving
//============================================================================
TEST_F(PartyCmdTest, OnlyALeaderSendsTheLeadersCommands) {
    struct Case {
        std::function<void()> send;
        u32                   id;
        u32                   value;
    };
    const Case cases[] = {
        { [] { PartyCliAddHenchman(31); }, 159, 31 },
        { [] { PartyCliInvitePlayer(32); }, 160, 32 },
        { [] { PartyCliRemoveHenchman(33); }, 168, 33 },
        { [] { PartyCliKickPlayer(34); }, 169, 34 },
        { [] { PartyCliInvitationCommand156(21); }, 156, 21 },
        { [] { PartyCliWithdrawInvitation(22); }, 157, 22 },
        { [] { PartyCliInvitationCommand158(23); }, 158, 23 },
    };
    OwnParty(false);
    Context()->m_incomingInvites.LinkTail(AddParty(21));
    Context()->m_outgoingInvites.LinkTail(AddParty(22));
    Context()->m_incomingInvites.LinkTail(AddParty(23));
    Context()->m_incomingInviteCount = 2;
    Context()->m_outgoingInviteCount = 1;
    for (const Case & c : cases)
        c.send();
    PartyCliInviteByName(L"Ann");
    EXPECT_TRUE(g_partySent.empty());
    EXPECT_TRUE(g_partyCmdSeen.empty());
    EXPECT_TRUE(g_partyChat.empty());

    Context()->m_partyFlags = PARTY_FLAG_LEADER;
    for (const Case & c : cases) {
        g_partySent.clear();
        c.send();
        ASSERT_EQ(std::vector<u32>{ c.id }, SentIds());
        EXPECT_EQ(c.value, PartyCmdSentAs<PartyCliSendMsg159>(0).f1) << c.id;
    }
}

TEST_F(PartyCmdTest, LeavingIsSentOnlyFromAPartyOfMoreThanOne) {
    struct Case {
        u32  members, henchmen, heroes;
        bool sent;
    };
    const Case cases[] = {
        { 1, 0, 0, false }, { 0, 1, 0, false }, { 0, 0, 1, false }, { 2, 0, 0, true }, { 1, 1, 0, true }, { 1, 0, 1, true },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(testing::Message() << c.members << " " << c.henchmen << " " << c.heroes);
        PartyCliContextReset();
        Party * party = OwnParty(false, c.members);
        for (u32 i = 0; i < c.henchmen; ++i)
            party->henchmen.Add(PartyHenchman{ 200 + i, {}, 0, 0 });
        for (u32 i = 0; i < c.heroes; ++i)
            party->heroes.Add(PartyHero{ 300 + i, 100, 1, 0 });
        g_partySent.clear();
        PartyCliLeave();
        EXPECT_EQ(c.sent ? std::vector<u32>{ 162 } : std::vector<u32>{}, SentIds());
    }
}

TEST_F(PartyCmdTest, TheOptionIsSentAndTakenAtOnce) {
    OwnParty(false);
    PartyCliSendCommand155(1);
    EXPECT_TRUE(PartyCliGetFlag4());
    PartyCliSendCommand155(0);
    EXPECT_FALSE(PartyCliGetFlag4());
    ASSERT_EQ((std::vector<u32>{ 155, 155 }), SentIds());
    EXPECT_EQ(1u, PartyCmdSentAs<PartyCliSendMsg155>(0).f1);
    EXPECT_EQ(0u, PartyCmdSentAs<PartyCliSendMsg155>(1).f1);
}

// Once message 471 has filled the lists, the window's request is answered here.
TEST_F(PartyCmdTest, TheMissionChoicesAreAskedForUntilTheyHaveArrived) {
    PartyCliRequestMissionChoices();
    EXPECT_EQ(std::vector<u32>{ 154 }, SentIds());
    EXPECT_TRUE(g_partyCmdSeen.empty());

    Context()->m_choiceListsReceived = 1;
    const PartyChoiceLists * heard = nullptr;
    g_partyOnHeard = [&](u32 msgId, const void * record) {
        if (msgId == PARTY_MSG_CHOICES)
            heard = ((const PartyChoiceListsRecord *)record)->lists;
    };
    PartyCliRequestMissionChoices();
    EXPECT_EQ(std::vector<u32>{ 154 }, SentIds());
    EXPECT_EQ(std::vector<u32>{ PARTY_MSG_CHOICES }, HeardIds());
    EXPECT_EQ(&Context()->m_choices, heard);
}

TEST_F(PartyCmdTest, TheTravelValuesPassUnchangedButValue3IsAByte) {
    const u8 key[PARTY_MAP_KEY_BYTES] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16 };
    PartyCliTravelToMapKey(key, 7);
    PartyCliTravelToMap(40, 1, 0x1234, 0x1FF, 9);
    PartyCliTravelCommand178(6);
    OwnParty(false);
    PartyCliSetReadyFlag(1);
    ASSERT_EQ((std::vector<u32>{ 176, 177, 178, 175 }), SentIds());
    const PartyCliSendMsg176 keyed = PartyCmdSentAs<PartyCliSendMsg176>(0);
    EXPECT_EQ(0, memcmp(key, keyed.f1, sizeof(key)));
    EXPECT_EQ(7u, keyed.f2);
    const PartyCliSendMsg177 travel = PartyCmdSentAs<PartyCliSendMsg177>(1);
    EXPECT_EQ(40u, travel.f1);
    EXPECT_EQ(1u, travel.f2);
    EXPECT_EQ(0x1234u, travel.f3);
    EXPECT_EQ(0xFFu, travel.f4);
    EXPECT_EQ(9u, travel.f5);
    EXPECT_EQ(6u, PartyCmdSentAs<PartyCliSendMsg178>(2).f1);
    EXPECT_EQ(1u, PartyCmdSentAs<PartyCliSendMsg175>(3).f1);
}
