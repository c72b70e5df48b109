// PartyCliPartyTest: the party records as the windows read them: member slots, lookups, the agents reported for members, minions, the battle list and the rebuilding of a party.
#include "Engine/Text/Text.h"
#include "Game/Mission/MissionCliInt.h"
#include "Game/Mission/MissionCliMsg.h"
#include "PartyRecordFixture.h"

using PartyClient::Party;

namespace {

const PartyPlayerId A = 900, B = 30, C = 77;
const PartyAgentId  H = 5000, H2 = 12, HENCH = 40, MINION = 7;

std::vector<u32> SlotWords (u32 partyIndex) {
    std::vector<u32> words;
    for (u32 n = 0; const PartyMemberSlot * slot = PartyCliGetMemberSlot(partyIndex, n); ++n)
        words.insert(words.end(), { slot->slot, slot->kind, slot->id });
    return words;
}

} // namespace

//============================================================================
// Member slots
//============================================================================
// Heroes follow their owner; a hero whose owner is no member has no slot.
// The ids are out of order so that a lookup in an unsorted index misses.
TEST_F(PartyRecordTest, SlotsPutEachHeroAfterItsOwnerAndHenchmenAndMinionsLast) {
    Party * party = AddParty(3);
    party->members.Add({ A, 0, 0 });
    party->members.Add({ B, 0, 0 });
    party->heroes.Add({ H2, C, 1, 0 });     // owner C is no member
    party->heroes.Add({ H, A, 2, 0 });
    party->henchmen.Add({ HENCH, {}, 0, 0 });

    EXPECT_EQ(SlotWords(3), (std::vector<u32>{ 0, 0, A, 1, 1, H, 2, 0, B, 3, 1, HENCH }));
    EXPECT_EQ(nullptr, PartyCliGetMemberSlotByAgent(3, H2));
    ASSERT_NE(nullptr, PartyCliGetMemberSlotByAgent(3, H));
    EXPECT_EQ(1u, PartyCliGetMemberSlotByAgent(3, H)->slot);
    ASSERT_NE(nullptr, PartyCliGetMemberSlotByAgent(3, HENCH));
    EXPECT_EQ(3u, PartyCliGetMemberSlotByAgent(3, HENCH)->slot);
    ASSERT_NE(nullptr, PartyCliGetMemberSlotByPlayer(3, A));
    EXPECT_EQ(0u, PartyCliGetMemberSlotByPlayer(3, A)->slot);
    ASSERT_NE(nullptr, PartyCliGetMemberSlotByPlayer(3, B));
    EXPECT_EQ(2u, PartyCliGetMemberSlotByPlayer(3, B)->slot);
    EXPECT_EQ(nullptr, PartyCliGetMemberSlotByPlayer(3, C));

    // A minion joins: the slots are rebuilt on the next read.
    PartyCliAddMinion(3, MINION);
    EXPECT_EQ(SlotWords(3), (std::vector<u32>{ 0, 0, A, 1, 1, H, 2, 0, B, 3, 1, HENCH, 4, 1, MINION }));
    ASSERT_NE(nullptr, PartyCliGetMemberSlotByAgent(3, MINION));
    EXPECT_EQ(4u, PartyCliGetMemberSlotByAgent(3, MINION)->slot);
}

// A member the server named twice is walked twice, heroes and all.
TEST_F(PartyRecordTest, AMemberNamedTwiceHasItsHeroesTwice) {
    Party * party = AddParty(3);
    party->members.Add({ A, 0, 0 });
    party->members.Add({ A, 0, 0 });
    party->heroes.Add({ H, A, 1, 0 });
    party->heroes.Add({ H2, A, 2, 0 });
    EXPECT_EQ(SlotWords(3), (std::vector<u32>{ 0, 0, A, 1, 1, H, 2, 1, H2, 3, 0, A, 4, 1, H, 5, 1, H2 }));
}

// The index sort over many ids, with repeats: every id is found at a slot
// that holds it.
TEST_F(PartyRecordTest, SlotLookupsFindEveryIdOfALargeParty) {
    Party * party = AddParty(2);
    for (u32 i = 0; i < PARTY_LIST_MAX; ++i) {
        party->members.Add({ (i * 37) % 50 + 1, 0, 0 });
        party->henchmen.Add({ (i * 53) % 61 + 100, {}, 0, 0 });
    }
    party->changed = 1;
    for (u32 i = 0; i < PARTY_LIST_MAX; ++i) {
        const PartyMemberSlot * byPlayer = PartyCliGetMemberSlotByPlayer(2, party->members[i].playerId);
        ASSERT_NE(nullptr, byPlayer) << i;
        EXPECT_EQ(party->members[i].playerId, byPlayer->id);
        const PartyMemberSlot * byAgent = PartyCliGetMemberSlotByAgent(2, party->henchmen[i].agentId);
        ASSERT_NE(nullptr, byAgent) << i;
        EXPECT_EQ(party->henchmen[i].agentId, byAgent->id);
    }
}

// Without an own party, index 0 names nothing: counts 0, entries null.
TEST_F(PartyRecordTest, IndexZeroWithoutAnOwnPartyReadsEmpty) {
    Party * other = AddParty(0 + 4);
    other->members.Add({ A, 0, PARTY_MEMBER_FLAG_READY });
    EXPECT_EQ(0u, PartyCliCountMembers(0));
    EXPECT_EQ(0u, PartyCliCountHenchmen(0));
    EXPECT_EQ(0u, PartyCliGetHeroCount(0));
    EXPECT_EQ(0u, PartyCliGetMinionCount(0));
    EXPECT_EQ(nullptr, PartyCliGetMemberEntry(0, 0));
    EXPECT_EQ(nullptr, PartyCliGetMemberSlot(0, 0));
    EXPECT_TRUE(PartyCliPlayerGetFlag2(0, A));          // an absent party reads as ready
    u32 position = 9;
    EXPECT_FALSE(PartyCliFindPlayer(0, A, &position));
    EXPECT_EQ(0u, position);

    Context()->m_partyClient = other;
    EXPECT_EQ(1u, PartyCliCountMembers(0));
    EXPECT_TRUE(PartyCliPlayerGetFlag2(0, A));
    EXPECT_EQ(nullptr, PartyCliGetMemberEntry(0, 1));
    EXPECT_EQ(0u, PartyCliCountMembers(5));              // beyond the table
}

TEST_F(PartyRecordTest, FindOperationsGivePositionsAndOwners) {
    Party * party = AddParty(6);
    party->members.Add({ A, 0, 0 });
    party->members.Add({ B, 0, 0 });
    party->henchmen.Add({ HENCH, {}, 0, 0 });
    party->heroes.Add({ H, B, 1, 0 });
    u32 position = 9;
    EXPECT_TRUE(PartyCliFindPlayer(6, B, &position));
    EXPECT_EQ(1u, position);
    EXPECT_TRUE(PartyCliFindHenchman(6, HENCH, &position));
    EXPECT_EQ(0u, position);
    PartyPlayerId owner = 9;
    EXPECT_TRUE(PartyCliFindHero(6, H, &owner));
    EXPECT_EQ(B, owner);
    EXPECT_FALSE(PartyCliFindHero(6, H2, &owner));
    EXPECT_EQ(0u, owner);
}

//============================================================================
// Invitations
//============================================================================
TEST_F(PartyRecordTest, InvitationListsGiveIdsInArrivalOrderAndInvitedPlayers) {
    Party * p8 = AddParty(8);
    Party * p4 = AddParty(4);
    Party * p6 = AddParty(6);
    p6->members.Add({ C, 0, 0 });
    Recv(453, { 8 });
    Recv(453, { 4 });
    Recv(452, { 6 });
    TArray<u32> ids;
    ids.Add(1);
    PartyCliListFirstIds(&ids);
    EXPECT_EQ((std::vector<u32>(ids.begin(), ids.end())), (std::vector<u32>{ 1, 8, 4 }));
    ids.Clear();
    PartyCliListSecondIds(&ids);
    EXPECT_EQ((std::vector<u32>(ids.begin(), ids.end())), (std::vector<u32>{ 6 }));
    EXPECT_TRUE(PartyCliIsInvitedPlayer(C));
    EXPECT_FALSE(PartyCliIsInvitedPlayer(A));
    (void)p8;
    (void)p4;
}

//============================================================================
// Agents reported for the own party's members
//============================================================================
TEST_F(PartyRecordTest, RecentEntryIsTheNewestAndClearingItHandsBackTheEarlier) {
    Party * own = AddParty(2);
    own->members.Add({ A, 0, 0 });
    own->members.Add({ B, 0, 0 });
    own->members.Add({ C, 0, 0 });
    Context()->m_partyClient = own;

    PartyCliSetMemberValue(A, 111);
    PartyCliSetMemberValue(B, 222);
    ASSERT_NE(nullptr, PartyCliGetRecentEntry(0));
    EXPECT_EQ(B, PartyCliGetRecentEntry(0)->playerId);
    EXPECT_EQ(A, PartyCliGetRecentEntry(1)->playerId);
    EXPECT_EQ(nullptr, PartyCliGetRecentEntry(2));

    Seen();
    PartyCliSetMemberValue(B, 0);
    EXPECT_EQ(Seen(), (std::vector<PartySeen>{ { PARTY_MSG_MEMBER_VALUE, { A, 111, B }, {} } }));
    EXPECT_EQ(A, PartyCliGetRecentEntry(0)->playerId);

    // Clearing one that is not the newest hands back nothing.
    PartyCliSetMemberValue(C, 333);
    Seen();
    PartyCliSetMemberValue(A, 0);
    EXPECT_EQ(Seen(), (std::vector<PartySeen>{ { PARTY_MSG_MEMBER_VALUE, { 0, 0, A }, {} } }));
    // A player who is not a member changes nothing.
    PartyCliSetMemberValue(900 + 1, 5);
    EXPECT_TRUE(Seen().empty());
}

// A member who leaves takes his place in the recent list with him, so the
// list names the same members and does not grow with each report.
TEST_F(PartyRecordTest, RecentListFollowsMembersWhoLeave) {
    Party * own = AddParty(2);
    Context()->m_partyClient = own;
    Recv(459, { 0, A, 0 });
    Recv(459, { 0, B, 0 });
    PartyCliSetMemberValue(A, 111);
    PartyCliSetMemberValue(B, 222);
    Recv(464, { 0, A });
    ASSERT_NE(nullptr, PartyCliGetRecentEntry(0));
    EXPECT_EQ(B, PartyCliGetRecentEntry(0)->playerId);
    EXPECT_EQ(nullptr, PartyCliGetRecentEntry(1));
    for (u32 round = 0; round < 100; ++round) {
        Recv(459, { 0, C, 0 });
        PartyCliSetMemberValue(C, 10 + round);
        Recv(464, { 0, C });
    }
    EXPECT_EQ(1u, Context()->m_recentMembers.Count());
}

//============================================================================
// Minions
//============================================================================
TEST_F(PartyRecordTest, AddMinionForAnUnknownPartyMakesARecordLaterMessagesFill) {
    PartyCliAddMinion(12, MINION);
    ASSERT_GT(Context()->m_parties.Count(), 12u);
    ASSERT_NE(nullptr, Context()->m_parties[12]);
    EXPECT_EQ(12u, Context()->m_parties[12]->partyId);
    EXPECT_EQ(1u, PartyCliGetMinionCount(12));
    EXPECT_EQ(MINION, *PartyCliGetMinion(12, 0));
    EXPECT_EQ(Seen(), (std::vector<PartySeen>{ { PARTY_MSG_MINION_ADDED, { 12, MINION }, {} } }));
    EXPECT_EQ(AvCalls(), (std::vector<std::string>{ "AvCharUpdatePartyState 7" }));

    PartyCliAddMinion(12, MINION);          // already there
    EXPECT_TRUE(Seen().empty());
    Recv(459, { 12, A, 0 });
    EXPECT_EQ(1u, PartyCliCountMembers(12));
    Seen();

    PartyCliRemoveMinion(12, MINION);
    EXPECT_EQ(Seen(), (std::vector<PartySeen>{ { PARTY_MSG_MINION_REMOVED, { 12, MINION }, {} } }));
    AvCalls();
    PartyCliRemoveMinion(12, MINION);       // gone: the agent view still hears of it
    EXPECT_TRUE(Seen().empty());
    EXPECT_EQ(AvCalls(), (std::vector<std::string>{ "AvCharUpdatePartyState 7" }));
    PartyCliRemoveMinion(13, MINION);       // no party: nothing at all
    EXPECT_TRUE(AvCalls().empty());
}

// A record under 0 could never be read (0 names the own party), and ids
// beyond 16 bits name no party: neither is made.
TEST_F(PartyRecordTest, AddMinionRefusesPartiesThatCannotBeNamed) {
    CTestLogCapture log;
    PartyCliAddMinion(0, MINION);
    PartyCliAddMinion(PARTY_ID_LIMIT, MINION);
    EXPECT_EQ(0u, Context()->m_parties.Count());
    EXPECT_EQ(2, Errors(log, L"PartyCliAddMinion"));
    for (u32 i = 0; i <= PARTY_LIST_MAX; ++i)
        PartyCliAddMinion(3, 100 + i);
    EXPECT_EQ((u32)PARTY_LIST_MAX, PartyCliGetMinionCount(3));
    EXPECT_EQ(1, Errors(log, L"PartyCliAddMinion"));
}

//============================================================================
// Battles
//============================================================================
// Empty slots and entries the guide does not offer are skipped; the end
// leaves the index at the slot count. No tournament is known to the mission
// client here, so types 6 to 8 and tournament battles are not offered.
TEST_F(PartyRecordTest, EnumBattleEntriesSkipsEmptyAndFilteredSlotsAndEndsAtTheCount) {
    const wchar_t name[] = L"x";
    PartyCliBattleStore(Context(), 0, 1, name, 1, 0, 0, 0, true);
    PartyCliBattleStore(Context(), 2, 6, name, 1, 0, 0, 0, true);
    PartyCliBattleStore(Context(), 3, 1, name, 1, 0, 0, 5, true);
    PartyCliBattleStore(Context(), 4, 7, name, 1, 0, 0, 0, true);
    PartyCliBattleStore(Context(), 5, 8, name, 1, 0, 0, 0, true);
    PartyCliBattleStore(Context(), 6, 2, name, 1, 0, 0, 0, true);
    u32 index = 0;
    const PartyBattleEntry * first = PartyCliEnumBattleEntries(&index);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(0u, first->battleId);
    EXPECT_EQ(1u, index);
    const PartyBattleEntry * second = PartyCliEnumBattleEntries(&index);
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(6u, second->battleId);
    EXPECT_EQ(nullptr, PartyCliEnumBattleEntries(&index));
    EXPECT_EQ(7u, index);
    EXPECT_EQ(nullptr, PartyCliGetBattleEntry(1));
    ASSERT_NE(nullptr, PartyCliGetBattleEntry(2));
    EXPECT_EQ(nullptr, PartyCliGetBattleEntry(7));
}

// Beside a tournament the mission client knows, type 6 is offered while the
// party has no entry in it and types 7 and 8 once it has one; a battle of a
// tournament it does not know stays hidden.
TEST_F(PartyRecordTest, TournamentBattlesAreOfferedByThePartysEntry) {
    TimeContextSet(TIME_EPOCH_2001 + 1000 * TIME_FILETIME_PER_SECOND, 5000);
    MissionCliRecvMsg369 tournament = {};
    tournament.id = 369;
    tournament.f1 = 5;
    MissionCliOnTournAdd(tournament);
    const wchar_t name[] = L"x";
    PartyCliBattleStore(Context(), 1, 6, name, 1, 0, 0, 5, true);
    PartyCliBattleStore(Context(), 2, 7, name, 1, 0, 0, 5, true);
    PartyCliBattleStore(Context(), 3, 8, name, 1, 0, 0, 5, true);
    PartyCliBattleStore(Context(), 4, 1, name, 1, 0, 0, 9, true);
    PartyCliBattleStore(Context(), 5, 1, name, 1, 0, 0, 5, true);
    auto offered = [] {
        std::vector<u32> ids;
        u32 index = 0;
        while (const PartyBattleEntry * entry = PartyCliEnumBattleEntries(&index))
            ids.push_back(entry->battleId);
        return ids;
    };
    EXPECT_EQ(offered(), (std::vector<u32>{ 1, 5 }));
    MissionCliOnTournEntryAdd(5, 3, 1, L"us");
    EXPECT_EQ(offered(), (std::vector<u32>{ 2, 3, 5 }));
}

//============================================================================
// Rebuilding a party
//============================================================================
// Between 466 and 467 the adds go to the record being built, silently;
// 467 hands the members over and tells the agent view once.
TEST_F(PartyRecordTest, MembersOfAPartyUnderConstructionBroadcastOnlyAtTheMerge) {
    Party * party = AddParty(9);
    party->members.Add({ C, 0, 0 });
    party->minions.Add(MINION);
    party->extraCount = 3;
    Recv(466, { 9 });
    Recv(459, { 9, A, 3 });
    Recv(459, { 9, B, 0 });
    RecvHenchman(9, HENCH, L"Kes");
    Recv(450, { 9, A, H, 1, 0 });
    EXPECT_TRUE(Seen().empty());
    EXPECT_TRUE(AvCalls().empty());
    EXPECT_EQ(1u, PartyCliCountMembers(9));

    Recv(467, { 9 });
    EXPECT_TRUE(Seen().empty());
    EXPECT_EQ(AvCalls(), (std::vector<std::string>{ "AvCharUpdateAllPartyStates" }));
    EXPECT_EQ(party, Context()->m_parties[9]);
    EXPECT_EQ(nullptr, Context()->m_partyBuilding);
    EXPECT_EQ(2u, PartyCliCountMembers(9));
    EXPECT_EQ(3u, PartyCliGetMemberEntry(9, 0)->flags);
    EXPECT_EQ(1u, PartyCliCountHenchmen(9));
    EXPECT_EQ(1u, PartyCliGetHeroCount(9));
    EXPECT_EQ(1u, PartyCliGetMinionCount(9));           // minions stay
    EXPECT_EQ(3u, PartyCliGetExtraMemberCount(9));
    EXPECT_EQ(SlotWords(9), (std::vector<u32>{ 0, 0, A, 1, 1, H, 2, 0, B, 3, 1, HENCH, 4, 1, MINION }));
}

TEST_F(PartyRecordTest, ANewPartyBuiltIsStoredUnderItsId) {
    Recv(466, { 20 });
    Recv(459, { 20, A, 0 });
    Recv(467, { 20 });
    ASSERT_GT(Context()->m_parties.Count(), 20u);
    EXPECT_EQ(20u, Context()->m_parties[20]->partyId);
    EXPECT_EQ(1u, PartyCliCountMembers(20));
}

// A second 466 before 467, a 467 for another party or none being built,
// and a rebuild of an own party that does not exist are logged and dropped.
TEST_F(PartyRecordTest, BuildingOutOfOrderIsDroppedAndLogged) {
    CTestLogCapture log;
    Recv(466, { 20 });
    Party * building = Context()->m_partyBuilding;
    Recv(466, { 21 });
    EXPECT_EQ(building, Context()->m_partyBuilding);
    EXPECT_EQ(20u, Context()->m_partyBuilding->partyId);
    EXPECT_EQ(1, Errors(log, L"PartyCliBuildBegin"));
    Recv(467, { 21 });
    EXPECT_EQ(building, Context()->m_partyBuilding);
    EXPECT_EQ(1, Errors(log, L"PartyCliBuildEnd"));
    Recv(467, { 20 });
    Recv(467, { 20 });
    EXPECT_EQ(1, Errors(log, L"PartyCliBuildEnd"));

    Recv(466, { 0 });
    Recv(459, { 0, A, 0 });
    Recv(467, { 0 });
    EXPECT_EQ(nullptr, Context()->m_partyBuilding);
    EXPECT_EQ(nullptr, Context()->m_partyClient);
    EXPECT_EQ(0u, PartyCliCountMembers(0));
    EXPECT_EQ(1, Errors(log, L"PartyCliBuildEnd"));
    EXPECT_TRUE(Seen().empty());
}
