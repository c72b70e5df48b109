// PartyCliRecv: what the game server's party messages do to the party client: the own party, members, heroes, henchmen, invitations, battles, flags, state and the answers to the party's requests.
#include "Game/Party/PartyCliInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Str.h"
#include "Base/Rtl/Log.h"
#include "Engine/Text/Text.h"
#include "Game/Const/Const.h"
#include "Game/AgentView/AgentView.h"
#include "Game/Char/CharCli.h"
#include "Game/Comm/CommCli.h"
#include "Game/Mission/MissionCli.h"

#include <string.h>

using PartyClient::Party;

// The reason code of an answer that carries its own text or a canned one.
#define PARTY_REASON_TEXT     PARTY_REASON_OK
// Battle ids arrive as bytes: the battle list indexed by them stays below this.
#define PARTY_BATTLE_ID_LIMIT 256
// Texts of the server carried to the windows, terminated within this.
#define PARTY_SERVER_TEXT_CHARS 122

// The canned answers to battle, mission and travel choices, by index.
static const u32 s_selectTexts[] = { 33746, 2620, 2621, 2622, 2623, 2624, 2625, 51804 };

// What a broadcast shows for a reason or index that has no text.
static const wchar_t s_noText[] = L"";

static void Broadcast (u32 msgId) {
    PartyCliBroadcast(msgId, nullptr);
}

static void BroadcastWord (u32 msgId, u32 word) {
    PartyWordRecord record = { word };
    PartyCliBroadcast(msgId, &record);
}

// The server's text, terminated within its field.
template <unsigned N>
static void CopyText (wchar_t (&dest)[N], const wchar_t * source, unsigned sourceChars) {
    StrCopy(dest, source, sourceChars < N - 1 ? sourceChars + 1 : N);
}

static void LockTake (PartyCliContext * context) {
    if (++context->m_membershipLockRefCount == 1)
        BroadcastWord(PARTY_MSG_LOCKED, 1);
}

static void LockRelease (PartyCliContext * context, const char * op) {
    if (!context->m_membershipLockRefCount) {
        LogPrint(LOG_ERROR, "%s: the party's membership is not locked; the count stays 0", op);
        return;
    }
    if (!--context->m_membershipLockRefCount)
        BroadcastWord(PARTY_MSG_LOCKED, 0);
}

static Party * FindOrLog (PartyCliContext * context, const char * op, u32 partyId) {
    Party * party = PartyCliFindParty(context, partyId);
    if (!party)
        LogPrint(LOG_ERROR, "%s (party %u): the party is not known, the message is dropped", op, partyId);
    return party;
}

//============================================================================
// The own party and its flags
//============================================================================
void PartyCliOwnPartySet (PartyCliContext * context, u32 partyId, u32 leader) {
    Party * party = PartyCliFindParty(context, partyId);
    if (!party) {
        LogPrint(LOG_ERROR, "PartyCliOwnPartySet (party %u): message 434 names no known party, dropped", partyId);
        return;
    }
    context->m_partyFlags &= ~(u32)PARTY_FLAGS_PENDING;
    if (party != context->m_partyClient)
        context->m_recentMembers.Clear();      // positions in another party's list
    context->m_partyClient = party;
    if (leader)
        context->m_partyFlags |= PARTY_FLAG_LEADER;
    else
        context->m_partyFlags &= ~(u32)PARTY_FLAG_LEADER;
    PartyOwnPartyRecord record = { partyId, leader };
    PartyCliBroadcast(PARTY_MSG_OWN_PARTY, &record);
    if (leader)
        Broadcast(PARTY_MSG_LEADER);
    AvCharUpdateAllPartyStates();
}

void PartyCliLeaderSet (PartyCliContext * context, u32 leader) {
    if (leader)
        context->m_partyFlags |= PARTY_FLAG_LEADER;
    else
        context->m_partyFlags &= ~(u32)PARTY_FLAG_LEADER;
    Broadcast(PARTY_MSG_LEADER);
}

void PartyCliModeRefused (PartyCliContext * context, u32 reason) {
    context->m_partyFlags &= ~(u32)PARTY_FLAG_MODE_PENDING;
    PartyCliReasonTell(PARTY_MSG_MODE_REFUSED, reason);
}

void PartyCliModeEntered (PartyCliContext * context) {
    LockTake(context);
    context->m_partyFlags = (context->m_partyFlags & ~(u32)PARTY_FLAG_MODE_PENDING) | PARTY_FLAG_MODE;
    BroadcastWord(PARTY_MSG_MODE, 1);
}

void PartyCliModeLeft (PartyCliContext * context) {
    PartyCliBattlesClear(context);
    context->m_partyFlags &= ~(u32)(PARTY_FLAG_MODE_PENDING | PARTY_FLAG_MODE);
    BroadcastWord(PARTY_MSG_MODE, 0);
    LockRelease(context, "PartyCliModeLeft");
}

void PartyCliNoticeSet (PartyCliContext * context, u32 value, u32 flag, const wchar_t * text, unsigned textChars) {
    if (flag)
        context->m_partyFlags |= PARTY_FLAG_NOTICE;
    else
        context->m_partyFlags &= ~(u32)PARTY_FLAG_NOTICE;
    wchar_t copy[PARTY_SERVER_TEXT_CHARS];
    CopyText(copy, text, textChars);
    PartyNoticeRecord record = { copy, flag, value };
    PartyCliBroadcast(PARTY_MSG_NOTICE, &record);
}

void PartyCliRequestRefused (PartyCliContext *, u32 reason) {
    PartyCliReasonTell(PARTY_MSG_REFUSED, reason);
}

void PartyCliPartyWordSet (PartyCliContext * context, u32 word) {
    context->m_partyWord = word;
    MissionCliTournUpdateNotice();
}

void PartyCliOptionSet (PartyCliContext * context, u32 value) {
    if (value)
        context->m_partyFlags |= PARTY_FLAG_OPTION;
    else
        context->m_partyFlags &= ~(u32)PARTY_FLAG_OPTION;
    BroadcastWord(PARTY_MSG_OPTION, value);
}

void PartyCliMarkedSet (PartyCliContext * context) {
    context->m_partyFlags |= PARTY_FLAG_MARKED;
    Broadcast(PARTY_MSG_MARKED);
}

void PartyCliCancelRefused (PartyCliContext * context, u32 reason) {
    context->m_partyFlags &= ~(u32)PARTY_FLAG_CANCEL_PENDING;
    PartyCliReasonTell(PARTY_MSG_CANCEL_REFUSED, reason);
}

void PartyCliStartReadySet (PartyCliContext * context) {
    context->m_partyFlags |= PARTY_FLAG_START_READY;
    Broadcast(PARTY_MSG_START_READY);
}

void PartyCliStateSet (PartyCliContext * context, u32 state, u32 flag, const wchar_t * text, unsigned textChars) {
    context->m_partyFlags &= ~(u32)(PARTY_FLAG_CANCEL_PENDING | PARTY_FLAG_SELECT_PENDING);
    if (state && flag)
        context->m_partyFlags |= PARTY_FLAG_NOTICE;
    else
        context->m_partyFlags &= ~(u32)PARTY_FLAG_NOTICE;
    if (state == context->m_partyState)
        return;
    if (!context->m_partyState) {
        LockTake(context);
        BroadcastWord(PARTY_MSG_STATE, 1);
        wchar_t copy[PARTY_SERVER_TEXT_CHARS];
        CopyText(copy, text, textChars);
        if (copy[0]) {
            PartyNoticeRecord record = { copy, flag, 0 };
            PartyCliBroadcast(PARTY_MSG_NOTICE, &record);
        }
    }
    else if (!state) {
        BroadcastWord(PARTY_MSG_STATE, 0);
        LockRelease(context, "PartyCliStateSet");
    }
    context->m_partyState = state;
    MissionCliTournUpdateNotice();
}

//============================================================================
// Battles
//============================================================================
void PartyCliBattleStore (PartyCliContext * context, u32 battleId, u32 type, const wchar_t * name, unsigned nameChars,
                          u32 value1, u32 value2, u32 tournament, bool broadcast) {
    if (battleId >= PARTY_BATTLE_ID_LIMIT) {
        LogPrint(LOG_ERROR, "PartyCliBattleStore (battle %u): no battle can have this id, the message is dropped", battleId);
        return;
    }
    // The list stops taking entries once it holds its slots; the windows
    // still hear that the list was offered.
    if (context->m_battles.Count() < PARTY_BATTLE_SLOTS) {
        context->m_battles.GrowZeroed(battleId + 1);
        PartyBattleEntry *& slot = context->m_battles[battleId];
        if (!slot)
            slot = (PartyBattleEntry *)MemAlloc(sizeof(PartyBattleEntry), MEM_ZERO, __FILE__, __LINE__);
        slot->battleId   = battleId;
        slot->type       = type;
        CopyText(slot->name, name, nameChars);
        slot->value1     = value1;
        slot->value2     = value2;
        slot->tournament = tournament;
    }
    if (broadcast && type != 6)
        Broadcast(PARTY_MSG_BATTLES);
}

void PartyCliBattlesClear (PartyCliContext * context) {
    for (PartyBattleEntry * entry : context->m_battles)
        MemFree(entry);
    context->m_battles.Clear();
    Broadcast(PARTY_MSG_BATTLES);
}

void PartyCliBattlesChanged (PartyCliContext *) {
    Broadcast(PARTY_MSG_BATTLES);
}

void PartyCliBattleDelete (PartyCliContext * context, u32 battleId) {
    if (battleId >= context->m_battles.Count()) {
        LogPrint(LOG_ERROR, "PartyCliBattleDelete (battle %u): message 439 lies beyond the %u battles, dropped", battleId,
                 context->m_battles.Count());
        return;
    }
    MemFree(context->m_battles[battleId]);
    context->m_battles[battleId] = nullptr;
    Broadcast(PARTY_MSG_BATTLES);
}

//============================================================================
// Henchmen and heroes
//============================================================================
void PartyCliHenchmanAdd (PartyCliContext * context, u32 partyId, PartyAgentId agentId, const wchar_t * name,
                          unsigned nameChars, u32 value1, u32 value2) {
    bool    building;
    Party * party = PartyCliFindForAdd(context, partyId, &building);
    if (!party)
        return;
    for (const PartyHenchman & henchman : party->henchmen) {
        if (henchman.agentId == agentId)
            return;
    }
    if (party->henchmen.Count() >= PARTY_LIST_MAX) {
        LogPrint(LOG_ERROR, "PartyCliHenchmanAdd (party %u, agent %u): message 447 passes %u henchmen, dropped", partyId,
                 agentId, PARTY_LIST_MAX);
        return;
    }
    party->changed           = 1;
    PartyHenchman * henchman = party->henchmen.PushSlot();
    henchman->agentId        = agentId;
    CopyText(henchman->name, name, nameChars);
    henchman->value1 = value1;
    henchman->value2 = value2;
    if (building)
        return;
    PartyHenchmanRecord record = { PartyCliReportedId(context, party), henchman };
    PartyCliBroadcast(PARTY_MSG_HENCHMAN_ADDED, &record);
    AvCharUpdatePartyState(agentId);
}

void PartyCliHenchmanRemove (PartyCliContext * context, u32 partyId, PartyAgentId agentId) {
    Party * party = PartyCliFindParty(context, partyId);
    if (!party)
        return;
    unsigned i = 0;
    while (i < party->henchmen.Count() && party->henchmen[i].agentId != agentId)
        ++i;
    if (i == party->henchmen.Count())
        return;
    party->henchmen.DeleteOrdered(i);
    party->changed          = 1;
    PartyAgentRecord record = { PartyCliReportedId(context, party), agentId };
    PartyCliBroadcast(PARTY_MSG_HENCHMAN_REMOVED, &record);
    AvCharUpdatePartyState(agentId);
}

void PartyCliHenchmenClear (PartyCliContext * context, u32 partyId) {
    Party * party = PartyCliFindParty(context, partyId);
    if (!party)
        return;
    party->henchmen.Clear();
    party->changed = 1;
    BroadcastWord(PARTY_MSG_HENCHMEN_CLEARED, PartyCliReportedId(context, party));
    AvCharUpdateAllPartyStates();
}

void PartyCliHeroAdd (PartyCliContext * context, u32 partyId, PartyPlayerId owner, PartyAgentId heroAgentId, u32 heroId,
                      u32 value) {
    bool    building;
    Party * party = PartyCliFindForAdd(context, partyId, &building);
    if (!party)
        return;
    // The server may name a hero twice; each arrival is kept, up to the cap.
    if (party->heroes.Count() >= PARTY_LIST_MAX) {
        LogPrint(LOG_ERROR, "PartyCliHeroAdd (party %u, hero %u): message 450 passes %u heroes, dropped", partyId,
                 heroAgentId, PARTY_LIST_MAX);
        return;
    }
    party->changed = 1;
    party->heroes.Add({ heroAgentId, owner, heroId, value });
    if (building)
        return;
    PartyHeroRecord record = { PartyCliReportedId(context, party), party->heroes.Top() };
    PartyCliBroadcast(PARTY_MSG_HERO_ADDED, &record);
    AvCharUpdatePartyState(heroAgentId);
}

void PartyCliHeroRemove (PartyCliContext * context, u32 partyId, PartyPlayerId owner, PartyAgentId heroAgentId) {
    Party * party = PartyCliFindParty(context, partyId);
    if (!party)
        return;
    party->changed = 1;
    for (unsigned i = 0; i < party->heroes.Count(); ++i) {
        if (party->heroes[i].heroAgentId != heroAgentId)
            continue;
        u32 heroId = party->heroes[i].heroId;
        party->heroes.DeleteOrdered(i);
        if (heroId) {
            PartyHeroRemovedRecord record = { PartyCliReportedId(context, party), heroAgentId, owner, heroId };
            PartyCliBroadcast(PARTY_MSG_HERO_REMOVED, &record);
        }
        break;
    }
    AvCharUpdatePartyState(heroAgentId);
}

//============================================================================
// Invitations
//============================================================================
// Which invitation list holds the party: 0 none, 1 incoming, 2 outgoing.
static u32 InviteListOf (PartyCliContext * context, Party * party) {
    if (!party->link.IsLinked())
        return 0;
    for (Party * p = context->m_incomingInvites.Head(); p; p = context->m_incomingInvites.Next(p)) {
        if (p == party)
            return 1;
    }
    return 2;
}

void PartyCliInviteAdd (PartyCliContext * context, u32 partyId, bool outgoing) {
    const char * op    = outgoing ? "PartyCliInviteAdd (outgoing)" : "PartyCliInviteAdd (incoming)";
    Party *      party = FindOrLog(context, op, partyId);
    if (!party)
        return;
    if (party->link.IsLinked()) {
        LogPrint(LOG_ERROR, "%s (party %u): the party is in an invitation list already, the message is dropped", op,
                 partyId);
        return;
    }
    if (outgoing) {
        context->m_outgoingInvites.LinkTail(party);
        ++context->m_outgoingInviteCount;
    }
    else {
        context->m_incomingInvites.LinkTail(party);
        ++context->m_incomingInviteCount;
    }
    BroadcastWord(outgoing ? PARTY_MSG_INVITED : PARTY_MSG_INVITED_BY, PartyCliReportedId(context, party));
}

void PartyCliInviteRemove (PartyCliContext * context, u32 partyId, bool outgoing, u32 reason) {
    const char * op    = outgoing ? "PartyCliInviteRemove (outgoing)" : "PartyCliInviteRemove (incoming)";
    Party *      party = FindOrLog(context, op, partyId);
    if (!party)
        return;
    // Unlinking from the other list would leave both counts wrong.
    if (InviteListOf(context, party) != (outgoing ? 2u : 1u)) {
        LogPrint(LOG_ERROR, "%s (party %u): the party is not in that invitation list, the message is dropped", op,
                 partyId);
        return;
    }
    if (outgoing) {
        context->m_outgoingInvites.Unlink(party);
        --context->m_outgoingInviteCount;
    }
    else {
        context->m_incomingInvites.Unlink(party);
        --context->m_incomingInviteCount;
    }
    PartyInviteEndedRecord record = { PartyCliReportedId(context, party), reason };
    PartyCliBroadcast(PARTY_MSG_INVITE_ENDED, &record);
}

//============================================================================
// Members
//============================================================================
void PartyCliMemberAdd (PartyCliContext * context, u32 partyId, PartyPlayerId playerId, u32 flags) {
    bool    building;
    Party * party = PartyCliFindForAdd(context, partyId, &building);
    if (!party) {
        LogPrint(LOG_ERROR, "PartyCliMemberAdd (party %u, player %u): message 459 names no known party, dropped", partyId,
                 playerId);
        return;
    }
    // The server may name a member twice; each arrival is kept, up to the cap.
    if (party->members.Count() >= PARTY_LIST_MAX) {
        LogPrint(LOG_ERROR, "PartyCliMemberAdd (party %u, player %u): message 459 passes %u members, dropped", partyId,
                 playerId, PARTY_LIST_MAX);
        return;
    }
    party->changed = 1;
    party->members.Add({ playerId, 0, flags & (PARTY_MEMBER_FLAG_1 | PARTY_MEMBER_FLAG_READY) });
    if (building)
        return;
    PartyMemberRecord record = { PartyCliReportedId(context, party), party->members.Top() };
    PartyCliBroadcast(PARTY_MSG_MEMBER_ADDED, &record);
}

static int MemberPosition (const Party * party, PartyPlayerId playerId) {
    for (unsigned i = 0; i < party->members.Count(); ++i) {
        if (party->members[i].playerId == playerId)
            return (int)i;
    }
    return -1;
}

void PartyCliMemberFlagSet (PartyCliContext * context, u32 msgId, u32 partyId, PartyPlayerId playerId, u32 flag,
                            bool on) {
    Party * party = PartyCliFindParty(context, partyId);
    if (!party) {
        // Clearing flag 0x1 of an absent party is the one change the server may send for nothing.
        if (msgId != PARTY_MSG_MEMBER_FLAG1_CLEARED)
            LogPrint(LOG_ERROR, "PartyCliMemberFlagSet (party %u, player %u): the party is not known, the message is dropped",
                     partyId, playerId);
        return;
    }
    int at = MemberPosition(party, playerId);
    if (at < 0) {
        LogPrint(LOG_ERROR, "PartyCliMemberFlagSet (party %u, player %u): the player is no member, the message is dropped",
                 partyId, playerId);
        return;
    }
    PartyMember * member = &party->members[(unsigned)at];
    if (on)
        member->flags |= flag;
    else
        member->flags &= ~flag;
    PartyMemberRecord record = { PartyCliReportedId(context, party), member };
    PartyCliBroadcast(msgId, &record);
}

// The own party's recent list follows its member list: the removed
// position goes, the positions after it move up.
static void RecentForget (PartyCliContext * context, u32 position) {
    TArray<u32> & recent = context->m_recentMembers;
    for (unsigned i = recent.Count(); i-- > 0;) {
        if (recent[i] == position)
            recent.DeleteOrdered(i);
        else if (recent[i] > position)
            --recent[i];
    }
}

void PartyCliMemberRemove (PartyCliContext * context, u32 partyId, PartyPlayerId playerId) {
    Party * party = PartyCliFindParty(context, partyId);
    if (!party)
        return;
    int at = MemberPosition(party, playerId);
    if (at < 0) {
        LogPrint(LOG_ERROR, "PartyCliMemberRemove (party %u, player %u): the player is no member, the message is dropped",
                 partyId, playerId);
        return;
    }
    party->members.DeleteOrdered((unsigned)at);
    party->changed = 1;
    if (party == context->m_partyClient)
        RecentForget(context, (u32)at);
    PartyPlayerRecord record = { PartyCliReportedId(context, party), playerId };
    PartyCliBroadcast(PARTY_MSG_MEMBER_REMOVED, &record);
    if (AgentId agent = CharCliPlayerGetAgentId(playerId))
        AvCharUpdatePartyState(agent);
}

void PartyCliExtraCountSet (PartyCliContext * context, u32 partyId, u32 value) {
    Party * party = PartyCliFindParty(context, partyId);
    if (!party)
        return;
    party->extraCount       = value;
    PartyValueRecord record = { PartyCliReportedId(context, party), value };
    PartyCliBroadcast(PARTY_MSG_EXTRA_COUNT, &record);
}

//============================================================================
// Mission choices
//============================================================================
void PartyCliChoicesSet (PartyCliContext * context, u32 idCount, const u16 * ids, u32 entryCount,
                         const PartyChoiceEntry * entries) {
    if (idCount > PARTY_CHOICE_MAX || entryCount > PARTY_CHOICE_MAX) {
        LogPrint(LOG_ERROR, "PartyCliChoicesSet (%u ids, %u entries): message 471 passes %u of either, dropped", idCount,
                 entryCount, PARTY_CHOICE_MAX);
        return;
    }
    context->m_choiceListsReceived |= 1;
    PartyChoiceLists & lists = context->m_choices;
    lists.m_choiceIds.SetCount(idCount);
    for (u32 i = 0; i < idCount; ++i)
        lists.m_choiceIds[i] = ids[i];
    lists.m_choiceEntries.SetCount(entryCount);
    for (u32 i = 0; i < entryCount; ++i)
        lists.m_choiceEntries[i] = entries[i];
    PartyChoiceListsRecord record = { &lists };
    PartyCliBroadcast(PARTY_MSG_CHOICES, &record);
}

//============================================================================
// Answers to battle, mission and travel choices
//============================================================================
// The canned text of an index, or null beyond the table.
static const wchar_t * SelectText (u32 index) {
    if (index >= arrsize(s_selectTexts))
        return nullptr;
    ASSERT_TEXT(s_selectTexts[index] != TEXTSTRS, "textStr != TEXTSTRS");
    return TextBuild(s_selectTexts[index]);
}

void PartyCliSelectRefused (PartyCliContext * context, u32 reason) {
    context->m_partyFlags &= ~(u32)PARTY_FLAG_SELECT_PENDING;
    PartyCliSelectAnswer(reason, PARTY_SELECT_NO_INDEX, PartyReasonText(reason));
}

void PartyCliSelectRefusedText (PartyCliContext * context, const wchar_t * text, unsigned textChars) {
    context->m_partyFlags &= ~(u32)PARTY_FLAG_SELECT_PENDING;
    wchar_t copy[PARTY_SERVER_TEXT_CHARS];
    CopyText(copy, text, textChars);
    PartyCliSelectAnswer(PARTY_REASON_TEXT, PARTY_SELECT_NO_INDEX, copy);
}

void PartyCliSelectRefusedIndex (PartyCliContext * context, u32 index) {
    context->m_partyFlags &= ~(u32)PARTY_FLAG_SELECT_PENDING;
    PartyCliSelectAnswer(PARTY_REASON_TEXT, index, SelectText(index));
}

void PartyCliSelectNotice (PartyCliContext *, u32 index) {
    const wchar_t *      text   = SelectText(index);
    PartyIndexTextRecord record = { index, text ? text : s_noText };
    PartyCliBroadcast(PARTY_MSG_SELECT_NOTICE, &record);
}
