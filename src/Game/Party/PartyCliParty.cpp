// PartyCliParty: the party records as the windows read them: members, heroes, henchmen and minions, the numbered member slots, the battle list, the agents reported for members, and the rebuilding of a party.
#include "Game/Party/PartyCliInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Game/AgentView/AgentView.h"
#include "Game/Mission/MissionCli.h"

using PartyClient::Party;

//============================================================================
// Lookup
//============================================================================
static Party * Find (u32 partyIndex) {
    PartyCliContext * context = PartyCliGetContext();
    return context ? PartyCliFindParty(context, partyIndex) : nullptr;
}

u32 PartyCliReportedId (const PartyCliContext * context, const Party * party) {
    return party == context->m_partyClient ? 0 : party->partyId;
}

Party * PartyCliFindForAdd (PartyCliContext * context, u32 partyId, bool * building) {
    *building = context->m_partyBuilding && context->m_partyBuilding->partyId == partyId;
    return *building ? context->m_partyBuilding : PartyCliFindParty(context, partyId);
}

template <class T>
static const T * EntryAt (const TArray<T> & list, u32 position) {
    return position < list.Count() ? &list[position] : nullptr;
}

//============================================================================
// Reading
//============================================================================
// A count or an entry of one of a party's lists, by party index.
template <class T>
static u32 CountOf (u32 partyIndex, TArray<T> Party::*list) {
    Party * party = Find(partyIndex);
    return party ? (party->*list).Count() : 0;
}

template <class T>
static const T * EntryOf (u32 partyIndex, TArray<T> Party::*list, u32 position) {
    Party * party = Find(partyIndex);
    return party ? EntryAt(party->*list, position) : nullptr;
}

u32 PartyCliCountMembers (u32 partyIndex) {
    return CountOf(partyIndex, &Party::members);
}

const PartyMember * PartyCliGetMemberEntry (u32 partyIndex, u32 position) {
    return EntryOf(partyIndex, &Party::members, position);
}

u32 PartyCliCountHenchmen (u32 partyIndex) {
    return CountOf(partyIndex, &Party::henchmen);
}

const PartyHenchman * PartyCliGetHenchmanEntry (u32 partyIndex, u32 position) {
    return EntryOf(partyIndex, &Party::henchmen, position);
}

u32 PartyCliGetHeroCount (u32 partyIndex) {
    return CountOf(partyIndex, &Party::heroes);
}

const PartyHero * PartyCliGetHeroEntry (u32 partyIndex, u32 position) {
    return EntryOf(partyIndex, &Party::heroes, position);
}

u32 PartyCliGetMinionCount (u32 partyIndex) {
    return CountOf(partyIndex, &Party::minions);
}

const PartyAgentId * PartyCliGetMinion (u32 partyIndex, u32 position) {
    return EntryOf(partyIndex, &Party::minions, position);
}

u32 PartyCliGetExtraMemberCount (u32 partyIndex) {
    Party * party = Find(partyIndex);
    return party ? party->extraCount : 0;
}

// Position of the first entry whose first word is the id, or -1.
template <class T>
static int PositionOf (const TArray<T> & list, u32 id) {
    for (unsigned i = 0; i < list.Count(); ++i) {
        if (GetFirstDword(&list[i]) == id)
            return (int)i;
    }
    return -1;
}

// *position := the entry's position in the party's list, 0 when absent.
template <class T>
static bool FindIn (u32 partyIndex, TArray<T> Party::*list, u32 id, u32 * position) {
    *position     = 0;
    Party * party = Find(partyIndex);
    int     at    = party ? PositionOf(party->*list, id) : -1;
    if (at < 0)
        return false;
    *position = (u32)at;
    return true;
}

bool PartyCliFindPlayer (u32 partyIndex, PartyPlayerId playerId, u32 * position) {
    return FindIn(partyIndex, &Party::members, playerId, position);
}

bool PartyCliFindHenchman (u32 partyIndex, PartyAgentId agentId, u32 * position) {
    return FindIn(partyIndex, &Party::henchmen, agentId, position);
}

bool PartyCliFindHero (u32 partyIndex, PartyAgentId heroAgentId, PartyPlayerId * owner) {
    u32 position;
    *owner = 0;
    if (!FindIn(partyIndex, &Party::heroes, heroAgentId, &position))
        return false;
    *owner = Find(partyIndex)->heroes[position].ownerPlayerId;
    return true;
}

bool PartyCliPlayerGetFlag2 (u32 partyIndex, PartyPlayerId playerId) {
    Party * party = Find(partyIndex);
    if (!party)
        return true;
    int at = PositionOf(party->members, playerId);
    ASSERT_TEXT(at >= 0, "player != term");
    return (party->members[(unsigned)at].flags & PARTY_MEMBER_FLAG_READY) != 0;
}

bool PartyCliIsInvitedPlayer (PartyPlayerId playerId) {
    PartyCliContext * context = PartyCliGetContext();
    if (!context)
        return false;
    for (Party * p = context->m_outgoingInvites.Head(); p; p = context->m_outgoingInvites.Next(p)) {
        if (PositionOf(p->members, playerId) >= 0)
            return true;
    }
    return false;
}

static void ListIds (TArray<u32> * ids, bool outgoing) {
    PartyCliContext * context = PartyCliGetContext();
    if (!context)
        return;
    auto & list = outgoing ? context->m_outgoingInvites : context->m_incomingInvites;
    u32    count = outgoing ? context->m_outgoingInviteCount : context->m_incomingInviteCount;
    ids->Resize(ids->Count() + count, ids->Count());
    for (Party * p = list.Head(); p; p = list.Next(p))
        ids->Add(p->partyId);
}

void PartyCliListFirstIds (TArray<u32> * ids) {
    ListIds(ids, false);
}

void PartyCliListSecondIds (TArray<u32> * ids) {
    ListIds(ids, true);
}

//============================================================================
// The member slots
//============================================================================
// Below this many entries a partition is finished by insertion: a party's
// indexes are a few entries, where the partitioning costs more than it saves.
#define PARTY_SORT_SMALL 12

// Ids compare as unsigned numbers; equal ids keep no particular order.
static void SortIndex (Party::IndexEntry * entries, int count) {
    while (count > PARTY_SORT_SMALL) {
        u32 pivot = entries[count / 2].id;
        int i = 0, j = count - 1;
        while (i <= j) {
            while (entries[i].id < pivot)
                ++i;
            while (entries[j].id > pivot)
                --j;
            if (i <= j) {
                Party::IndexEntry swap = entries[i];
                entries[i++]           = entries[j];
                entries[j--]           = swap;
            }
        }
        // Recurse into the smaller side, loop on the larger: the depth stays logarithmic.
        if (j + 1 < count - i) {
            SortIndex(entries, j + 1);
            entries += i;
            count   -= i;
        }
        else {
            SortIndex(entries + i, count - i);
            count = j + 1;
        }
    }
    for (int i = 1; i < count; ++i) {
        Party::IndexEntry entry = entries[i];
        int               j     = i;
        for (; j > 0 && entries[j - 1].id > entry.id; --j)
            entries[j] = entries[j - 1];
        entries[j] = entry;
    }
}

void PartyCliRefreshSlots (Party * party) {
    ASSERT(party);
    // Written in place over storage sized first: the HUD rebuilds these
    // after each change, and the slots are a bounded few.
    unsigned members    = party->members.Count();
    unsigned agentSlots = party->heroes.Count() + party->henchmen.Count() + party->minions.Count();
    party->slots.SetCount(members + agentSlots);
    party->playerIndex.SetCount(members);
    party->agentIndex.SetCount(agentSlots);
    PartyMemberSlot *   slots   = party->slots.Data();
    Party::IndexEntry * players = party->playerIndex.Data();
    Party::IndexEntry * agents  = party->agentIndex.Data();
    u32                 n = 0, agentCount = 0, heroSlots = 0;
    for (const PartyMember & member : party->members) {
        slots[n]   = { n, PARTY_SLOT_PLAYER, member.playerId };
        *players++ = { member.playerId, n++ };
        // A hero follows its owner; one whose owner is no member has no slot.
        for (const PartyHero & hero : party->heroes) {
            if (hero.ownerPlayerId != member.playerId)
                continue;
            // A member the server named twice gets its heroes twice.
            if (++heroSlots > party->heroes.Count()) {
                party->slots.SetCount(party->slots.Count() + 1);
                party->agentIndex.SetCount(party->agentIndex.Count() + 1);
                slots  = party->slots.Data();
                agents = party->agentIndex.Data();
            }
            slots[n]             = { n, PARTY_SLOT_AGENT, hero.heroAgentId };
            agents[agentCount++] = { hero.heroAgentId, n++ };
        }
    }
    for (const PartyHenchman & henchman : party->henchmen) {
        slots[n]             = { n, PARTY_SLOT_AGENT, henchman.agentId };
        agents[agentCount++] = { henchman.agentId, n++ };
    }
    for (PartyAgentId minion : party->minions) {
        slots[n]             = { n, PARTY_SLOT_AGENT, minion };
        agents[agentCount++] = { minion, n++ };
    }
    // Heroes of no member leave room unused.
    ASSERT(n <= party->slots.Count() && agentCount <= party->agentIndex.Count());
    party->slots.SetCount(n);
    party->agentIndex.SetCount(agentCount);
    SortIndex(party->agentIndex.Data(), (int)agentCount);
    SortIndex(party->playerIndex.Data(), (int)members);
    party->changed = 0;
}

static Party * Refreshed (u32 partyIndex) {
    Party * party = Find(partyIndex);
    if (party && party->changed)
        PartyCliRefreshSlots(party);
    return party;
}

const PartyMemberSlot * PartyCliGetMemberSlot (u32 partyIndex, u32 slot) {
    Party * party = Refreshed(partyIndex);
    return party ? EntryAt(party->slots, slot) : nullptr;
}

static const PartyMemberSlot * SlotByIndex (Party * party, const TArray<Party::IndexEntry> & index, u32 id) {
    const Party::IndexEntry * entry = index.FindSorted(id);
    return entry ? &party->slots[entry->slot] : nullptr;
}

const PartyMemberSlot * PartyCliGetMemberSlotByAgent (u32 partyIndex, PartyAgentId agentId) {
    Party * party = Refreshed(partyIndex);
    return party ? SlotByIndex(party, party->agentIndex, agentId) : nullptr;
}

const PartyMemberSlot * PartyCliGetMemberSlotByPlayer (u32 partyIndex, PartyPlayerId playerId) {
    Party * party = Refreshed(partyIndex);
    return party ? SlotByIndex(party, party->playerIndex, playerId) : nullptr;
}

//============================================================================
// Agents reported for the own party's members
//============================================================================
const PartyMember * PartyCliGetRecentEntry (u32 n) {
    PartyCliContext * context = PartyCliGetContext();
    if (!context || !context->m_partyClient || n >= context->m_recentMembers.Count())
        return nullptr;
    u32 position = context->m_recentMembers[context->m_recentMembers.Count() - 1 - n];
    return EntryAt(context->m_partyClient->members, position);
}

static int RecentFind (const PartyCliContext * context, u32 position) {
    for (unsigned i = 0; i < context->m_recentMembers.Count(); ++i) {
        if (context->m_recentMembers[i] == position)
            return (int)i;
    }
    return -1;
}

void PartyCliSetMemberValue (PartyPlayerId playerId, u32 value) {
    PartyCliContext * context = PartyCliGetContext();
    if (!context || !context->m_partyClient)
        return;
    Party * own = context->m_partyClient;
    int     at  = PositionOf(own->members, playerId);
    if (at < 0)
        return;
    u32 position = (u32)at;
    u32 old      = own->members[position].value;
    own->members[position].value = value;

    bool removedLast = false;
    if (old) {
        int found = RecentFind(context, position);
        if (found >= 0) {
            removedLast = (unsigned)found == context->m_recentMembers.Count() - 1;
            context->m_recentMembers.DeleteOrdered((unsigned)found);
        }
    }
    if (value) {
        // A position is listed once: a stale entry left by a removed member
        // would otherwise let the list grow with every report.
        int stale = RecentFind(context, position);
        if (stale >= 0)
            context->m_recentMembers.DeleteOrdered((unsigned)stale);
        context->m_recentMembers.Add(position);
        PartyMemberValueRecord record = { playerId, value, 0 };
        PartyCliBroadcast(PARTY_MSG_MEMBER_VALUE, &record);
        return;
    }
    PartyMemberValueRecord record = { 0, 0, playerId };
    if (removedLast && context->m_recentMembers.Count()) {
        if (const PartyMember * current = EntryAt(own->members, *context->m_recentMembers.Top())) {
            record.playerId = current->playerId;
            record.value    = current->value;
        }
    }
    PartyCliBroadcast(PARTY_MSG_MEMBER_VALUE, &record);
}

//============================================================================
// Minions
//============================================================================
void PartyCliAddMinion (u32 partyIndex, PartyAgentId agentId) {
    PartyCliContext * context = PartyCliGetContext();
    if (!context)
        return;
    Party * party = PartyCliFindParty(context, partyIndex);
    if (!party) {
        // A record under 0 could never be found again: 0 names the own party.
        if (!partyIndex || partyIndex >= PARTY_ID_LIMIT) {
            LogPrint(LOG_ERROR, "PartyCliAddMinion (party %u, agent %u): no such party can be made", partyIndex, agentId);
            return;
        }
        context->m_parties.GrowZeroed(partyIndex + 1);
        party = context->m_parties[partyIndex] = PartyCliPartyNew(context, partyIndex);
    }
    if (PositionOf(party->minions, agentId) >= 0)
        return;
    if (party->minions.Count() >= PARTY_LIST_MAX) {
        LogPrint(LOG_ERROR, "PartyCliAddMinion (party %u, agent %u): the party has %u minions already", partyIndex,
                 agentId, PARTY_LIST_MAX);
        return;
    }
    party->minions.Add(agentId);
    party->changed           = 1;
    PartyMinionRecord record = { PartyCliReportedId(context, party), party->minions.Top() };
    PartyCliBroadcast(PARTY_MSG_MINION_ADDED, &record);
    AvCharUpdatePartyState(agentId);
}

void PartyCliRemoveMinion (u32 partyIndex, PartyAgentId agentId) {
    PartyCliContext * context = PartyCliGetContext();
    Party *           party   = context ? PartyCliFindParty(context, partyIndex) : nullptr;
    if (!party)
        return;
    int at = PositionOf(party->minions, agentId);
    if (at >= 0) {
        party->minions.DeleteOrdered((unsigned)at);
        party->changed          = 1;
        PartyAgentRecord record = { PartyCliReportedId(context, party), agentId };
        PartyCliBroadcast(PARTY_MSG_MINION_REMOVED, &record);
    }
    AvCharUpdatePartyState(agentId);
}

//============================================================================
// Battles
//============================================================================
// Tournament battles are offered only while the mission client knows their
// tournament: type 6 before the party has an entry in it, 7 and 8 after.
bool PartyCliBattlePasses (const PartyBattleEntry * entry) {
    ASSERT(entry);
    const MissionTournament * tournament = entry->tournament ? MissionCliTournGet(entry->tournament) : nullptr;
    if (entry->tournament && !tournament)
        return false;
    switch (entry->type) {
    case PARTY_BATTLE_TYPE_UNENTERED:
        return tournament && !MissionCliGetEntryValue(entry->tournament);
    case PARTY_BATTLE_TYPE_ENTERED_1:
    case PARTY_BATTLE_TYPE_ENTERED_2:
        return tournament && MissionCliGetEntryValue(entry->tournament);
    default:
        return true;
    }
}

const PartyBattleEntry * PartyCliGetBattleEntry (u32 battleId) {
    PartyCliContext * context = PartyCliGetContext();
    if (!context || battleId >= context->m_battles.Count())
        return nullptr;
    return context->m_battles[battleId];
}

const PartyBattleEntry * PartyCliEnumBattleEntries (u32 * index) {
    ASSERT(index);
    PartyCliContext * context = PartyCliGetContext();
    if (!context) {
        *index = 0;
        return nullptr;
    }
    u32 count = context->m_battles.Count();
    for (; *index < count; ++*index) {
        const PartyBattleEntry * entry = context->m_battles[*index];
        if (entry && PartyCliBattlePasses(entry)) {
            ++*index;
            return entry;
        }
    }
    *index = count;
    return nullptr;
}

//============================================================================
// Rebuilding a party (messages 466 and 467)
//============================================================================
void PartyCliBuildBegin (PartyCliContext * context, u32 partyId) {
    if (context->m_partyBuilding) {
        LogPrint(LOG_ERROR, "PartyCliBuildBegin (party %u): message 466 while party %u is being built, dropped", partyId,
                 context->m_partyBuilding->partyId);
        return;
    }
    if (partyId >= PARTY_ID_LIMIT) {
        LogPrint(LOG_ERROR, "PartyCliBuildBegin (party %u): message 466 names no possible party, dropped", partyId);
        return;
    }
    context->m_partyBuilding = PartyCliPartyNew(context, partyId);
}

void PartyCliBuildEnd (PartyCliContext * context, u32 partyId) {
    Party * built = context->m_partyBuilding;
    if (!built || built->partyId != partyId) {
        LogPrint(LOG_ERROR, "PartyCliBuildEnd (party %u): message 467 ends no party being built, dropped", partyId);
        return;
    }
    context->m_partyBuilding = nullptr;
    Party * party = PartyCliFindParty(context, partyId);
    if (party) {
        // Minions, the extra count and invitations belong to the record that stays.
        party->members.Copy(built->members);
        party->henchmen.Copy(built->henchmen);
        party->heroes.Copy(built->heroes);
        party->changed = 1;
        PartyCliPartyDelete(context, built);
        // The recent list names positions in the member list just replaced.
        if (party == context->m_partyClient)
            context->m_recentMembers.Clear();
    }
    else if (!partyId) {
        LogPrint(LOG_ERROR, "PartyCliBuildEnd (party 0): message 467 rebuilds the own party, but there is none; dropped");
        PartyCliPartyDelete(context, built);
        return;
    }
    else {
        context->m_parties.GrowZeroed(partyId + 1);
        context->m_parties[partyId] = built;
    }
    AvCharUpdateAllPartyStates();
}
