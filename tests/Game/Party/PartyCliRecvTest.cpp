// PartyCliRecvTest: the server's party messages through their handlers: what each changes, broadcasts, posts and tells the agent view, and what a message naming what the client does not hold is refused.
#include "Engine/Text/Text.h"
#include "PartyRecordFixture.h"

#include <algorithm>

using PartyClient::Party;

namespace {

const PartyPlayerId PLAYER_1 = 31, PLAYER_2 = 32;
const PartyAgentId  HERO = 500;

typedef std::vector<PartySeen> SeenList;

} // namespace

//============================================================================
// The own party
//============================================================================
TEST_F(PartyRecordTest, OwnPartyIsNamedClearsThePendingFlagsAndReportsItsLeader) {
    Party * party = AddParty(4);
    Context()->m_partyFlags = PARTY_FLAGS_PENDING | PARTY_FLAG_OPTION;
    Recv(434, { 4, 1 });
    EXPECT_EQ(party, Context()->m_partyClient);
    EXPECT_EQ(4u, PartyCliGetOwnPartyId());
    EXPECT_EQ((u32)(PARTY_FLAG_OPTION | PARTY_FLAG_LEADER), Context()->m_partyFlags);
    EXPECT_EQ(Seen(), (SeenList{ { PARTY_MSG_OWN_PARTY, { 4, 1 }, {} }, { PARTY_MSG_LEADER, {}, {} } }));
    EXPECT_EQ(AvCalls(), (std::vector<std::string>{ "AvCharUpdateAllPartyStates" }));

    // Id 0 keeps the own party; no leader, no leader broadcast.
    Recv(434, { 0, 0 });
    EXPECT_EQ(party, Context()->m_partyClient);
    EXPECT_FALSE(PartyCliIsLeader());
    EXPECT_EQ(Seen(), (SeenList{ { PARTY_MSG_OWN_PARTY, { 0, 0 }, {} } }));

    // The own party is reported as 0 in the broadcasts of its changes.
    Recv(459, { 4, PLAYER_1, 0 });
    EXPECT_EQ(Seen(), (SeenList{ { PARTY_MSG_MEMBER_ADDED, { 0, PLAYER_1, 0 }, {} } }));
}

// PLAYER_1 434 that names no party is refused whole: the flags stay as they were.
TEST_F(PartyRecordTest, OwnPartyNamingNoPartyIsDropped) {
    CTestLogCapture log;
    Context()->m_partyFlags = PARTY_FLAGS_PENDING;
    Recv(434, { 0, 1 });
    Recv(434, { 7, 1 });
    EXPECT_EQ(nullptr, Context()->m_partyClient);
    EXPECT_EQ((u32)PARTY_FLAGS_PENDING, Context()->m_partyFlags);
    EXPECT_TRUE(Seen().empty());
    EXPECT_EQ(2, Errors(log, L"PartyCliOwnPartySet"));
}

//============================================================================
// Flags, mode and state
//============================================================================
TEST_F(PartyRecordTest, ModeEnteredAndLeftTakeAndReleaseTheLock) {
    Recv(441, {});
    EXPECT_TRUE(PartyCliGetFlag6());
    EXPECT_TRUE(PartyCliIsMembershipLocked());
    EXPECT_EQ(Seen(), (SeenList{ { PARTY_MSG_LOCKED, { 1 }, {} }, { PARTY_MSG_MODE, { 1 }, {} } }));
    const wchar_t name[] = L"b";
    PartyCliBattleStore(Context(), 1, 0, name, 1, 0, 0, 0, false);
    Recv(442, {});
    EXPECT_FALSE(PartyCliGetFlag6());
    EXPECT_FALSE(PartyCliIsMembershipLocked());
    EXPECT_EQ(nullptr, PartyCliGetBattleEntry(1));
    EXPECT_EQ(Seen(), (SeenList{ { PARTY_MSG_BATTLES, {}, {} }, { PARTY_MSG_MODE, { 0 }, {} }, { PARTY_MSG_LOCKED, { 0 }, {} } }));
}

// 442 without a 441 leaves the party's mode as the server says but cannot
// take the lock count below 0.
TEST_F(PartyRecordTest, ModeLeftWithoutTheLockKeepsTheCountAtZero) {
    CTestLogCapture log;
    Context()->m_partyFlags = PARTY_FLAG_MODE | PARTY_FLAG_MODE_PENDING;
    Recv(442, {});
    EXPECT_EQ(0u, Context()->m_membershipLockRefCount);
    EXPECT_EQ(0u, Context()->m_partyFlags);
    EXPECT_EQ(1, Errors(log, L"PartyCliModeLeft"));
    Recv(441, {});
    EXPECT_EQ(1u, Context()->m_membershipLockRefCount);
}

TEST_F(PartyRecordTest, StateLeavingIdleLocksAndTellsTheNoticeAndReturningUnlocks) {
    Context()->m_partyFlags = PARTY_FLAG_CANCEL_PENDING | PARTY_FLAG_SELECT_PENDING;
    RecvText<PartyCliRecvMsg473>(473, { 1, 1 }, L"go");
    EXPECT_EQ((u32)PARTY_FLAG_NOTICE, Context()->m_partyFlags);
    EXPECT_EQ(1u, Context()->m_membershipLockRefCount);
    EXPECT_EQ(Seen(), (SeenList{ { PARTY_MSG_LOCKED, { 1 }, {} },
                                 { PARTY_MSG_STATE, { 1 }, {} },
                                 { PARTY_MSG_NOTICE, { 1, 0 }, L"go" } }));

    // Between two busy states only the state and the notice bit change.
    RecvText<PartyCliRecvMsg473>(473, { 2, 0 }, L"again");
    EXPECT_EQ(2u, Context()->m_partyState);
    EXPECT_EQ(0u, Context()->m_partyFlags);
    EXPECT_EQ(1u, Context()->m_membershipLockRefCount);
    EXPECT_TRUE(Seen().empty());

    RecvText<PartyCliRecvMsg473>(473, { 0, 1 }, L"");
    EXPECT_FALSE(PartyCliHasPartyState());
    EXPECT_FALSE(PartyCliIsMembershipLocked());
    EXPECT_EQ(0u, Context()->m_partyFlags);
    EXPECT_EQ(Seen(), (SeenList{ { PARTY_MSG_STATE, { 0 }, {} }, { PARTY_MSG_LOCKED, { 0 }, {} } }));
}

// In state 1, a 473 of state 2 with a flag and a text moves only the state
// and the notice bit: the lock count stays and nothing is broadcast.
TEST_F(PartyRecordTest, StateChangeBetweenBusyStatesBroadcastsNothing) {
    RecvText<PartyCliRecvMsg473>(473, { 1, 0 }, L"");
    Seen();
    RecvText<PartyCliRecvMsg473>(473, { 2, 1 }, L"text");
    EXPECT_EQ(2u, Context()->m_partyState);
    EXPECT_EQ((u32)PARTY_FLAG_NOTICE, Context()->m_partyFlags);
    EXPECT_EQ(1u, Context()->m_membershipLockRefCount);
    EXPECT_TRUE(Seen().empty());
}

TEST_F(PartyRecordTest, FlagMessagesWriteTheirBits) {
    struct Case {
        u32                   id;
        std::vector<u32>      words;
        u32                   flags;
        SeenList              seen;
    };
    const Case cases[] = {
        { 446, { 1 }, PARTY_FLAG_OPTION, { { PARTY_MSG_OPTION, { 1 }, {} } } },
        { 446, { 0 }, 0, { { PARTY_MSG_OPTION, { 0 }, {} } } },
        { 458, { 1 }, PARTY_FLAG_LEADER, { { PARTY_MSG_LEADER, {}, {} } } },
        { 458, { 0 }, 0, { { PARTY_MSG_LEADER, {}, {} } } },
        { 469, {}, PARTY_FLAG_MARKED, { { PARTY_MSG_MARKED, {}, {} } } },
        { 472, {}, PARTY_FLAG_START_READY, { { PARTY_MSG_START_READY, {}, {} } } },
    };
    for (const Case & c : cases) {
        Context()->m_partyFlags = 0;
        u32 record[4] = { c.id };
        for (unsigned i = 0; i < c.words.size(); ++i)
            record[1 + i] = c.words[i];
        ASSERT_TRUE(PartyCliMsgHandleForTest(record));
        EXPECT_EQ(c.flags, Context()->m_partyFlags) << c.id;
        EXPECT_EQ(Seen(), c.seen) << c.id;
    }
    Context()->m_partyFlags = 0;
    RecvText<PartyCliRecvMsg443>(443, { 9, 1 }, L"n");
    EXPECT_EQ((u32)PARTY_FLAG_NOTICE, Context()->m_partyFlags);
    EXPECT_EQ(Seen(), (SeenList{ { PARTY_MSG_NOTICE, { 1, 9 }, L"n" } }));
    Recv(445, { 1 });
    EXPECT_EQ(1u, Context()->m_partyWord);
}

//============================================================================
// Reasons
//============================================================================
// PLAYER_1 reason with a text posts it on channel 10 and broadcasts it; a reason
// beyond the table posts nothing and broadcasts its number with no text.
TEST_F(PartyRecordTest, ReasonsPostTheirTextAndAReasonBeyondTheTablePostsNothing) {
    struct Case {
        u32 id;
        u32 msgId;
        u32 pendingCleared;
    };
    const Case cases[] = {
        { 440, PARTY_MSG_MODE_REFUSED, PARTY_FLAG_MODE_PENDING },
        { 444, PARTY_MSG_REFUSED, 0 },
        { 470, PARTY_MSG_CANCEL_REFUSED, PARTY_FLAG_CANCEL_PENDING },
    };
    for (const Case & c : cases) {
        Context()->m_partyFlags = PARTY_FLAGS_PENDING;
        g_partyPosted.clear();
        Recv(c.id, { 2 });
        const std::wstring text = Text(2599);
        EXPECT_EQ(Seen(), (SeenList{ { c.msgId, { 2 }, text } })) << c.id;
        ASSERT_EQ(1u, g_partyPosted.size()) << c.id;
        EXPECT_EQ(10u, g_partyPosted[0].first);
        EXPECT_EQ((u32)PARTY_FLAGS_PENDING & ~c.pendingCleared, Context()->m_partyFlags) << c.id;

        g_partyPosted.clear();
        Recv(c.id, { PARTY_REASON_CODES });
        EXPECT_EQ(Seen(), (SeenList{ { c.msgId, { PARTY_REASON_CODES }, L"" } })) << c.id;
        EXPECT_TRUE(g_partyPosted.empty()) << c.id;
    }
}

TEST_F(PartyRecordTest, AnswersToChoicesCarryTheirTextsAndIndexesBeyondTheTableNone) {
    Context()->m_partyFlags = PARTY_FLAG_SELECT_PENDING | PARTY_FLAG_MODE_PENDING;
    Recv(483, { 3 });
    EXPECT_EQ((u32)PARTY_FLAG_MODE_PENDING, Context()->m_partyFlags);
    EXPECT_EQ(Seen(), (SeenList{ { PARTY_MSG_SELECT_ANSWER, { 3, 8 }, Text(2582) } }));
    Recv(483, { 200 });
    EXPECT_EQ(Seen(), (SeenList{ { PARTY_MSG_SELECT_ANSWER, { 200, 8 }, L"" } }));

    Context()->m_partyFlags = PARTY_FLAG_SELECT_PENDING;
    RecvText<PartyCliRecvMsg484>(484, {}, L"server says");
    EXPECT_EQ(0u, Context()->m_partyFlags);
    EXPECT_EQ(Seen(), (SeenList{ { PARTY_MSG_SELECT_ANSWER, { 81, 8 }, L"server says" } }));

    Context()->m_partyFlags = PARTY_FLAG_SELECT_PENDING;
    Recv(485, { 7 });
    EXPECT_EQ(0u, Context()->m_partyFlags);
    Recv(485, { 8 });
    EXPECT_EQ(Seen(), (SeenList{ { PARTY_MSG_SELECT_ANSWER, { 81, 7 }, Text(51804) },
                                 { PARTY_MSG_SELECT_ANSWER, { 81, 8 }, L"" } }));
    Recv(486, { 0 });
    Recv(486, { 255 });
    EXPECT_EQ(Seen(), (SeenList{ { PARTY_MSG_SELECT_NOTICE, { 0 }, Text(33746) },
                                 { PARTY_MSG_SELECT_NOTICE, { 255 }, L"" } }));
    EXPECT_TRUE(g_partyPosted.empty());
}

//============================================================================
// Members, heroes and henchmen
//============================================================================
TEST_F(PartyRecordTest, AMemberArrivingTwiceIsAppendedTwice) {
    AddParty(3);
    Recv(459, { 3, PLAYER_1, 7 });
    Recv(459, { 3, PLAYER_1, 0 });
    EXPECT_EQ(2u, PartyCliCountMembers(3));
    EXPECT_EQ(3u, PartyCliGetMemberEntry(3, 0)->flags);     // flags & 3
    EXPECT_EQ(Seen(), (SeenList{ { PARTY_MSG_MEMBER_ADDED, { 3, PLAYER_1, 3 }, {} }, { PARTY_MSG_MEMBER_ADDED, { 3, PLAYER_1, 0 }, {} } }));
}

// The server appends without checking, so each list stops at its cap.
TEST_F(PartyRecordTest, EachListOfAPartyStopsAtItsCap) {
    CTestLogCapture log;
    AddParty(3);
    for (u32 i = 0; i <= PARTY_LIST_MAX; ++i) {
        Recv(459, { 3, PLAYER_1, 0 });
        Recv(450, { 3, PLAYER_1, HERO, 1, 0 });
        RecvHenchman(3, 100 + i, L"h");
    }
    EXPECT_EQ((u32)PARTY_LIST_MAX, PartyCliCountMembers(3));
    EXPECT_EQ((u32)PARTY_LIST_MAX, PartyCliGetHeroCount(3));
    EXPECT_EQ((u32)PARTY_LIST_MAX, PartyCliCountHenchmen(3));
    std::vector<TestLogLine> lines = log.Lines();
    for (const wchar_t * op : { L"PartyCliMemberAdd", L"PartyCliHeroAdd", L"PartyCliHenchmanAdd" }) {
        EXPECT_EQ(1, std::count_if(lines.begin(), lines.end(), [&](const TestLogLine & line) {
                      return line.first == LOG_ERROR && line.second.find(op) != std::wstring::npos;
                  }));
    }
}

// PLAYER_1 hero not in the party: the record is marked changed and the agent view
// hears of the agent, but no window does.
TEST_F(PartyRecordTest, RemovingAForeignHeroTellsOnlyTheAgentView) {
    Party * party = AddParty(3);
    party->heroes.Add({ HERO, PLAYER_1, 4, 0 });
    PartyCliGetMemberSlot(3, 0);
    ASSERT_EQ(0u, party->changed);
    Recv(451, { 3, PLAYER_1, HERO + 1 });
    EXPECT_EQ(1u, party->changed);
    EXPECT_EQ(1u, PartyCliGetHeroCount(3));
    EXPECT_TRUE(Seen().empty());
    EXPECT_EQ(AvCalls(), (std::vector<std::string>{ "AvCharUpdatePartyState 501" }));

    Recv(451, { 3, PLAYER_1, HERO });
    EXPECT_EQ(0u, PartyCliGetHeroCount(3));
    EXPECT_EQ(Seen(), (SeenList{ { PARTY_MSG_HERO_REMOVED, { 3, HERO, PLAYER_1, 4 }, {} } }));
    EXPECT_EQ(AvCalls(), (std::vector<std::string>{ "AvCharUpdatePartyState 500" }));
}

TEST_F(PartyRecordTest, HenchmenArriveOnceLeaveAndClear) {
    AddParty(3);
    RecvHenchman(3, 40, L"Alesia", 5, 6);
    RecvHenchman(3, 40, L"Other");
    RecvHenchman(3, 41, L"0123456789012345678901234");     // longer than the field
    ASSERT_EQ(2u, PartyCliCountHenchmen(3));
    EXPECT_EQ(5u, PartyCliGetHenchmanEntry(3, 0)->value1);
    EXPECT_EQ(6u, PartyCliGetHenchmanEntry(3, 0)->value2);
    EXPECT_EQ(std::wstring(L"0123456789012345678"), PartyCliGetHenchmanEntry(3, 1)->name);
    EXPECT_EQ(Seen(), (SeenList{ { PARTY_MSG_HENCHMAN_ADDED, { 3, 40 }, L"Alesia" },
                                 { PARTY_MSG_HENCHMAN_ADDED, { 3, 41 }, L"0123456789012345678" } }));
    EXPECT_EQ(AvCalls(), (std::vector<std::string>{ "AvCharUpdatePartyState 40", "AvCharUpdatePartyState 41" }));
    Recv(448, { 3, 40 });
    Recv(448, { 3, 40 });
    EXPECT_EQ(Seen(), (SeenList{ { PARTY_MSG_HENCHMAN_REMOVED, { 3, 40 }, {} } }));
    Recv(449, { 3 });
    EXPECT_EQ(0u, PartyCliCountHenchmen(3));
    EXPECT_EQ(Seen(), (SeenList{ { PARTY_MSG_HENCHMEN_CLEARED, { 3 }, {} } }));
    AvCalls();
    Recv(449, { 4 });                       // no such party: nothing
    EXPECT_TRUE(Seen().empty());
    EXPECT_TRUE(AvCalls().empty());
}

TEST_F(PartyRecordTest, MemberFlagsAreWrittenAndBroadcast) {
    AddParty(3);
    Recv(459, { 3, PLAYER_1, 0 });
    Seen();
    struct Case {
        u32 id;
        u32 extra;
        u32 flags;
        u32 msgId;
    };
    const Case cases[] = {
        { 461, 0, 0x4, PARTY_MSG_MEMBER_FLAG4_SET },   { 462, 0, 0x5, PARTY_MSG_MEMBER_FLAG1_SET },
        { 465, 1, 0x7, PARTY_MSG_MEMBER_READY },       { 460, 0, 0x3, PARTY_MSG_MEMBER_FLAG4_CLEARED },
        { 463, 0, 0x2, PARTY_MSG_MEMBER_FLAG1_CLEARED }, { 465, 0, 0x0, PARTY_MSG_MEMBER_READY },
    };
    for (const Case & c : cases) {
        Recv(c.id, { 3, PLAYER_1, c.extra });
        EXPECT_EQ(c.flags, PartyCliGetMemberEntry(3, 0)->flags) << c.id;
        EXPECT_EQ(Seen(), (SeenList{ { c.msgId, { 3, PLAYER_1, c.flags }, {} } })) << c.id;
    }
    Recv(465, { 3, PLAYER_1, 1 });
    EXPECT_TRUE(PartyCliPlayerGetFlag2(3, PLAYER_1));
}

// What the table asserts of parties and members is refused and logged:
// flag messages for an absent party or a player who is no member, a removal
// of a non-member. 463 and 464 for an absent party are ignored quietly.
TEST_F(PartyRecordTest, MemberMessagesNamingWhatIsNotHeldAreDropped) {
    CTestLogCapture log;
    AddParty(3);
    Recv(459, { 3, PLAYER_1, 0 });
    Seen();
    for (u32 id : { 460u, 461u, 462u, 465u }) {
        Recv(id, { 4, PLAYER_1, 1 });
        Recv(id, { 3, PLAYER_2, 1 });
    }
    Recv(463, { 3, PLAYER_2 });
    EXPECT_EQ(9, Errors(log, L"PartyCliMemberFlagSet"));
    Recv(463, { 4, PLAYER_1 });
    EXPECT_EQ(0, Errors(log, L"PartyCliMemberFlagSet"));
    Recv(464, { 3, PLAYER_2 });
    EXPECT_EQ(1, Errors(log, L"PartyCliMemberRemove"));
    Recv(464, { 4, PLAYER_1 });
    Recv(459, { 4, PLAYER_1, 0 });
    EXPECT_EQ(1, Errors(log, L"PartyCliMemberAdd"));
    EXPECT_EQ(0u, PartyCliGetMemberEntry(3, 0)->flags);
    EXPECT_TRUE(Seen().empty());
}

// PLAYER_1 removed member's agent, as the character client knows it, is told.
TEST_F(PartyRecordTest, RemovingAMemberTellsTheAgentViewOfItsAgent) {
    AddParty(3);
    Recv(459, { 3, PLAYER_1, 0 });
    Recv(459, { 3, PLAYER_2, 0 });
    AgentForPlayer(PLAYER_1, 4321);
    AvCalls();
    Seen();
    Recv(464, { 3, PLAYER_1 });
    Recv(464, { 3, PLAYER_2 });                    // no agent: the view is not told
    EXPECT_EQ(Seen(), (SeenList{ { PARTY_MSG_MEMBER_REMOVED, { 3, PLAYER_1 }, {} }, { PARTY_MSG_MEMBER_REMOVED, { 3, PLAYER_2 }, {} } }));
    EXPECT_EQ(AvCalls(), (std::vector<std::string>{ "AvCharUpdatePartyState 4321" }));
    EXPECT_EQ(0u, PartyCliCountMembers(3));
}

//============================================================================
// Invitations
//============================================================================
TEST_F(PartyRecordTest, InvitationsJoinAndLeaveTheirLists) {
    AddParty(5);
    AddParty(6);
    Recv(452, { 5 });
    Recv(453, { 6 });
    EXPECT_EQ(1u, Context()->m_outgoingInviteCount);
    EXPECT_EQ(1u, Context()->m_incomingInviteCount);
    EXPECT_EQ(Seen(), (SeenList{ { PARTY_MSG_INVITED, { 5 }, {} }, { PARTY_MSG_INVITED_BY, { 6 }, {} } }));
    struct Case {
        u32 join;
        u32 leave;
        u32 reason;
    };
    const Case cases[] = { { 0, 454, 1 }, { 453, 455, 0 }, { 453, 456, 2 }, { 452, 457, 3 } };
    for (const Case & c : cases) {
        if (c.join)
            Recv(c.join, { 5 });
        Seen();
        Recv(c.leave, { 5 });
        EXPECT_FALSE(Context()->m_parties[5]->link.IsLinked()) << c.leave;
        EXPECT_EQ(Seen(), (SeenList{ { PARTY_MSG_INVITE_ENDED, { 5, c.reason }, {} } })) << c.leave;
    }
    EXPECT_EQ(0u, Context()->m_outgoingInviteCount);
    EXPECT_EQ(1u, Context()->m_incomingInviteCount);
}

// PLAYER_1 party in a list already, one leaving a list it is not in (the other
// list's count must not move), or no party at all: refused and logged.
TEST_F(PartyRecordTest, InvitationsOfTheWrongLinkStateAreDropped) {
    CTestLogCapture log;
    AddParty(5);
    Recv(453, { 5 });
    Seen();
    Recv(453, { 5 });
    Recv(452, { 5 });
    Recv(452, { 9 });
    EXPECT_EQ(3, Errors(log, L"PartyCliInviteAdd"));
    Recv(454, { 5 });
    Recv(457, { 5 });
    Recv(455, { 9 });
    EXPECT_EQ(3, Errors(log, L"PartyCliInviteRemove"));
    EXPECT_EQ(1u, Context()->m_incomingInviteCount);
    EXPECT_EQ(0u, Context()->m_outgoingInviteCount);
    EXPECT_TRUE(Context()->m_parties[5]->link.IsLinked());
    EXPECT_TRUE(Seen().empty());
}

//============================================================================
// Battles, choices and the extra count
//============================================================================
TEST_F(PartyRecordTest, BattleEntriesAreStoredWhileTheListIsShort) {
    PartyCliRecvMsg435 msg = {};
    msg.id = 435;
    msg.f1 = 3;
    msg.f2 = 2;
    wcscpy(msg.f3, L"Fort");
    msg.f4 = 11;
    msg.f5 = 12;
    Recv(msg);
    const PartyBattleEntry * entry = PartyCliGetBattleEntry(3);
    ASSERT_NE(nullptr, entry);
    EXPECT_EQ(std::wstring(L"Fort"), entry->name);
    EXPECT_EQ(11u, entry->value1);
    EXPECT_EQ(12u, entry->value2);
    EXPECT_EQ(4u, Context()->m_battles.Count());
    EXPECT_EQ(Seen(), (SeenList{ { PARTY_MSG_BATTLES, {}, {} } }));

    msg.id = 437;                           // stored, never broadcast
    msg.f1 = 25;
    Recv(msg);
    EXPECT_NE(nullptr, PartyCliGetBattleEntry(25));
    EXPECT_TRUE(Seen().empty());
    msg.id = 435;
    msg.f1 = 2;
    msg.f2 = 6;                             // type 6: not broadcast
    Recv(msg);
    EXPECT_TRUE(Seen().empty());
    // The list holds 26 slots now: entries are dropped, the broadcast stays.
    msg.f1 = 1;
    msg.f2 = 0;
    Recv(msg);
    EXPECT_EQ(nullptr, PartyCliGetBattleEntry(1));
    EXPECT_EQ(Seen(), (SeenList{ { PARTY_MSG_BATTLES, {}, {} } }));

    Recv(439, { 25 });
    EXPECT_EQ(nullptr, PartyCliGetBattleEntry(25));
    EXPECT_EQ(Seen(), (SeenList{ { PARTY_MSG_BATTLES, {}, {} } }));
    CTestLogCapture log;
    Recv(439, { 26 });
    EXPECT_EQ(1, Errors(log, L"PartyCliBattleDelete"));
    EXPECT_TRUE(Seen().empty());
    Recv(436, {});
    EXPECT_EQ(0u, Context()->m_battles.Count());
    Seen();
    msg.f1 = 256;                           // no byte: refused before the list grows
    Recv(msg);
    EXPECT_EQ(0u, Context()->m_battles.Count());
    EXPECT_EQ(1, Errors(log, L"PartyCliBattleStore"));
    EXPECT_TRUE(Seen().empty());
    Recv(438, {});
    EXPECT_EQ(Seen(), (SeenList{ { PARTY_MSG_BATTLES, {}, {} } }));
}

// Even an empty 471 marks the lists received and hands them over.
TEST_F(PartyRecordTest, ChoiceListsAreReplacedAndAnEmptyOneStillMarksThemReceived) {
    PartyCliRecvMsg471 msg = {};
    msg.id       = 471;
    msg.f1       = 2;
    msg.f2[0]    = 0xFFFF;
    msg.f2[1]    = 4;
    msg.f3       = 1;
    msg.items[0] = { 7, 8, 9 };
    Recv(msg);
    EXPECT_EQ(1u, Context()->m_choiceListsReceived);
    ASSERT_EQ(2u, Context()->m_choices.m_choiceIds.Count());
    EXPECT_EQ(0xFFFFu, Context()->m_choices.m_choiceIds[0]);
    ASSERT_EQ(1u, Context()->m_choices.m_choiceEntries.Count());
    EXPECT_EQ(9u, Context()->m_choices.m_choiceEntries[0].c);
    EXPECT_EQ(Seen(), (SeenList{ { PARTY_MSG_CHOICES, { 2, 1 }, {} } }));

    Context()->m_choiceListsReceived = 0;
    PartyCliRecvMsg471 empty = {};
    empty.id = 471;
    Recv(empty);
    EXPECT_EQ(1u, Context()->m_choiceListsReceived);
    EXPECT_EQ(0u, Context()->m_choices.m_choiceIds.Count());
    EXPECT_EQ(0u, Context()->m_choices.m_choiceEntries.Count());
    EXPECT_EQ(Seen(), (SeenList{ { PARTY_MSG_CHOICES, { 0, 0 }, {} } }));

    CTestLogCapture log;
    msg.f1 = 17;
    Recv(msg);
    EXPECT_EQ(1, Errors(log, L"Recv471"));
    EXPECT_TRUE(Seen().empty());
}

TEST_F(PartyRecordTest, ExtraCountIsStoredForAKnownParty) {
    AddParty(3);
    Recv(475, { 3, 6 });
    Recv(475, { 4, 6 });
    EXPECT_EQ(6u, PartyCliGetExtraMemberCount(3));
    EXPECT_EQ(Seen(), (SeenList{ { PARTY_MSG_EXTRA_COUNT, { 3, 6 }, {} } }));
}
