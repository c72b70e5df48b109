// PartyCliCmd: the player's party actions, checked against what the client knows and sent to the game server; a refusal tells the player why and nothing else changes until the server answers.
#include "Game/Party/PartyCliInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Str.h"
#include "Game/Const/Const.h"
#include "Game/Party/PartyCliMsg.h"

#include <string.h>

using PartyClient::Party;

// Reasons the commands give themselves.
#define PARTY_REASON_PENDING    2       // a request of the same kind is unanswered
#define PARTY_REASON_NOT_NOW    43      // the mode or state forbids it, or no such battle
#define PARTY_REASON_NOT_LEADER 56
// The start (167) needs these flags to read exactly leader and start-ready:
// nothing pending; the mode, notice and option bits do not matter.
#define PARTY_START_MASK        (PARTY_FLAG_LEADER | PARTY_FLAG_START_READY | PARTY_FLAGS_PENDING)
#define PARTY_START_READY       (PARTY_FLAG_LEADER | PARTY_FLAG_START_READY)
// Travel value 3 goes out as a byte.
#define PARTY_TRAVEL_VALUE3_MASK 0xFFu

static PartyCliContext * Context () {
    PartyCliContext * context = PartyCliGetContext();
    ASSERT_TEXT(context, "PartyCliGetContext()");
    return context;
}

// The commands that act for the player's own party are offered only to a player in one.
static PartyCliContext * ContextWithParty () {
    PartyCliContext * context = Context();
    ASSERT_TEXT(context->m_partyClient, "m_partyClient");
    return context;
}

static bool IsLeader (const PartyCliContext * context) {
    return (context->m_partyFlags & PARTY_FLAG_LEADER) != 0;
}

static bool IsPending (const PartyCliContext * context) {
    return (context->m_partyFlags & PARTY_FLAGS_PENDING) != 0;
}

//============================================================================
// Refusals
//============================================================================
static void RefuseInChat (u32 code) {
    PartyCliReasonTell(PARTY_MSG_REFUSED, code);
}

// The selection's own answer channel: the selection slot is free again, so
// the player can try once more at once.
static void RefuseSelection (PartyCliContext * context, u32 code) {
    context->m_partyFlags &= ~PARTY_FLAG_SELECT_PENDING;
    PartyCliSelectAnswer(code, PARTY_SELECT_NO_INDEX, PartyReasonText(code));
}

//============================================================================
// The party's mode
//============================================================================
// True when the request may go out; the caller sends it.
static bool ModeRequest (bool modeRefuses) {
    PartyCliContext * context = ContextWithParty();
    u32 code = IsLeader(context) ? PARTY_REASON_OK : PARTY_REASON_NOT_LEADER;
    if (modeRefuses)
        code = PARTY_REASON_NOT_NOW;
    if (IsPending(context))
        code = PARTY_REASON_PENDING;
    if (code != PARTY_REASON_OK) {
        RefuseInChat(code);
        return false;
    }
    context->m_partyFlags |= PARTY_FLAG_MODE_PENDING;
    return true;
}

void PartyCliSendCommand152 () {
    if (ModeRequest((Context()->m_partyFlags & PARTY_FLAG_MODE) != 0))
        PartyCliSendRecord(PartyCliSendMsg152{ 152 });
}

void PartyCliSendCommand153 () {
    if (ModeRequest((Context()->m_partyFlags & PARTY_FLAG_MODE) == 0))
        PartyCliSendRecord(PartyCliSendMsg153{ 153 });
}

void PartyCliSendCommand163 () {
    PartyCliContext * context = Context();
    if (context->m_partyFlags & (PARTY_FLAG_CANCEL_PENDING | PARTY_FLAG_SELECT_PENDING)) {
        RefuseInChat(PARTY_REASON_NOT_NOW);
        return;
    }
    ASSERT_TEXT(context->m_partyClient, "m_partyClient");
    PartyCliSendRecord(PartyCliSendMsg163{ 163 });
    context->m_partyFlags |= PARTY_FLAG_CANCEL_PENDING;
}

void PartyCliRequestMissionChoices () {
    PartyCliContext * context = Context();
    if (context->m_choiceListsReceived & 1) {
        const PartyChoiceListsRecord msg = { &context->m_choices };
        PartyCliBroadcast(PARTY_MSG_CHOICES, &msg);
        return;
    }
    PartyCliSendRecord(PartyCliSendMsg154{ 154 });
}

void PartyCliSendCommand155 (u32 value) {
    PartyCliContext * context = ContextWithParty();
    PartyCliSendRecord(PartyCliSendMsg155{ 155, value });
    if (value)
        context->m_partyFlags |= PARTY_FLAG_OPTION;
    else
        context->m_partyFlags &= ~PARTY_FLAG_OPTION;
}

//============================================================================
// Invitations and members
//============================================================================
// The windows answer only invitations they were shown, from the list they
// read; true when the leader's answer may go out.
static bool InvitationAnswer (bool incoming, u32 partyId) {
    PartyCliContext * context = ContextWithParty();
    if (!IsLeader(context))
        return false;
    bool found = false;
    if (incoming) {
        for (Party * p = context->m_incomingInvites.Head(); p && !found; p = context->m_incomingInvites.Next(p))
            found = p->partyId == partyId;
    }
    else {
        for (Party * p = context->m_outgoingInvites.Head(); p && !found; p = context->m_outgoingInvites.Next(p))
            found = p->partyId == partyId;
    }
    ASSERT_TEXT(found, "found");
    return true;
}

void PartyCliInvitationCommand156 (u32 partyId) {
    if (InvitationAnswer(true, partyId))
        PartyCliSendRecord(PartyCliSendMsg156{ 156, partyId });
}

void PartyCliWithdrawInvitation (u32 partyId) {
    if (InvitationAnswer(false, partyId))
        PartyCliSendRecord(PartyCliSendMsg157{ 157, partyId });
}

void PartyCliInvitationCommand158 (u32 partyId) {
    if (InvitationAnswer(true, partyId))
        PartyCliSendRecord(PartyCliSendMsg158{ 158, partyId });
}

// The commands only the party's leader gives; for anyone else they do nothing at all.
static bool LeaderOnly () {
    return IsLeader(ContextWithParty());
}

void PartyCliAddHenchman (PartyAgentId agentId) {
    if (LeaderOnly())
        PartyCliSendRecord(PartyCliSendMsg159{ 159, agentId });
}

void PartyCliInvitePlayer (PartyPlayerId playerId) {
    if (LeaderOnly())
        PartyCliSendRecord(PartyCliSendMsg160{ 160, playerId });
}

void PartyCliRemoveHenchman (PartyAgentId agentId) {
    if (LeaderOnly())
        PartyCliSendRecord(PartyCliSendMsg168{ 168, agentId });
}

void PartyCliKickPlayer (PartyPlayerId playerId) {
    if (LeaderOnly())
        PartyCliSendRecord(PartyCliSendMsg169{ 169, playerId });
}

void PartyCliInviteByName (const wchar_t * name) {
    if (!LeaderOnly())
        return;
    PartyCliSendMsg161 msg = {};
    msg.id = 161;
    StrCopy(msg.f1, name ? name : L"", arrsize(msg.f1));
    PartyCliSendRecord(msg);
}

void PartyCliLeave () {
    PartyCliContext * context = ContextWithParty();
    const Party *     party   = context->m_partyClient;
    if (party->members.Count() + party->henchmen.Count() + party->heroes.Count() > 1)
        PartyCliSendRecord(PartyCliSendMsg162{ 162 });
}

void PartyCliSetReadyFlag (u32 ready) {
    ContextWithParty();
    PartyCliSendRecord(PartyCliSendMsg175{ 175, ready });
}

void PartyCliBattleGuideSend (u32 battleId, const wchar_t * text) {
    PartyCliContext * context = ContextWithParty();
    // Each later check overrides the code of an earlier one.
    bool known = battleId && battleId < context->m_battles.Count() && context->m_battles[battleId];
    u32  code  = known ? PARTY_REASON_OK : PARTY_REASON_NOT_NOW;
    if (!IsLeader(context))
        code = PARTY_REASON_NOT_LEADER;
    if (!(context->m_partyFlags & PARTY_FLAG_MODE))
        code = PARTY_REASON_NOT_NOW;
    if (context->m_partyState)
        code = PARTY_REASON_NOT_NOW;
    if (IsPending(context))
        code = PARTY_REASON_PENDING;
    if (code != PARTY_REASON_OK) {
        RefuseSelection(context, code);
        return;
    }
    PartyCliSendMsg164 msg = {};
    msg.id = 164;
    msg.f1 = battleId;
    StrCopy(msg.f2, text ? text : L"", arrsize(msg.f2));
    PartyCliSendRecord(msg);
    context->m_partyFlags |= PARTY_FLAG_SELECT_PENDING;
}

void PartyCliSetMission (u32 tournament) {
    PartyCliContext * context  = ContextWithParty();
    u32               battleId = 0;
    for (u32 id = 0; id < context->m_battles.Count(); ++id) {
        const PartyBattleEntry * entry = context->m_battles[id];
        if (entry && entry->tournament == tournament && PartyCliBattlePasses(entry)) {
            battleId = id;
            break;
        }
    }
    PartyCliBattleGuideSend(battleId, L"");
}

void PartyCliSetTravelTarget (u32 mapId, u32 value, u32 flag) {
    PartyCliContext * context = Context();
    u32 code = IsLeader(context) ? PARTY_REASON_OK : PARTY_REASON_NOT_LEADER;
    if (context->m_partyState)
        code = PARTY_REASON_NOT_NOW;
    if (IsPending(context))
        code = PARTY_REASON_PENDING;
    if (code != PARTY_REASON_OK) {
        RefuseSelection(context, code);
        return;
    }
    ASSERT_TEXT(context->m_partyClient, "m_partyClient");
    if (mapId == MISSIONS)
        PartyCliSendRecord(PartyCliSendMsg165{ 165, flag });
    else
        PartyCliSendRecord(PartyCliSendMsg166{ 166, mapId, value, flag });
    context->m_partyFlags |= PARTY_FLAG_SELECT_PENDING;
}

void PartyCliClearTravelTarget (u32 flag) {
    PartyCliSetTravelTarget(MISSIONS, 0, flag);
}

void PartyCliSendCommand167 () {
    PartyCliContext * context = Context();
    if ((context->m_partyFlags & PARTY_START_MASK) != PARTY_START_READY || context->m_partyState)
        return;
    PartyCliSendRecord(PartyCliSendMsg167{ 167 });
    context->m_partyFlags |= PARTY_FLAG_SELECT_PENDING;
}

void PartyCliTravelToMapKey (const u8 mapKey[PARTY_MAP_KEY_BYTES], u32 value) {
    PartyCliSendMsg176 msg = {};
    msg.id = 176;
    memcpy(msg.f1, mapKey, sizeof(msg.f1));
    msg.f2 = value;
    PartyCliSendRecord(msg);
}

void PartyCliTravelToMap (u32 mapId, u32 value1, u32 value2, u32 value3, u32 value4) {
    PartyCliSendRecord(PartyCliSendMsg177{ 177, mapId, value1, value2, value3 & PARTY_TRAVEL_VALUE3_MASK, value4 });
}

void PartyCliTravelCommand178 (u32 value) {
    PartyCliSendRecord(PartyCliSendMsg178{ 178, value });
}
