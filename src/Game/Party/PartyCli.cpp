// PartyCli: the party client's context in its property slot: its life cycle, the party records' pool and lookup, and its plain readers.
#include "Game/Party/PartyCliInt.h"
#include "Game/Party/PartyCliForTest.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Prop.h"
#include "Engine/Frame/Frame.h"
#include "Game/Net/Cli/GcGameCmd.h"
#include "Net/Msg/Msg.h"

#include <new>

using PartyClient::Party;

static PartyCliBroadcastProc s_broadcastForTest;
static PartyCliSendProc      s_sendForTest;

void PartyCliSetBroadcastForTest (PartyCliBroadcastProc proc) {
    s_broadcastForTest = proc;
}

void PartyCliSetSendForTest (PartyCliSendProc proc) {
    s_sendForTest = proc;
}

void PartyCliBroadcast (u32 msgId, const void * record) {
    if (s_broadcastForTest)
        s_broadcastForTest(msgId, record);
    FrameBroadcast(msgId, (void *)record, nullptr);
}

void PartyCliSend (unsigned bytes, const void * record) {
    if (s_sendForTest) {
        s_sendForTest(bytes, record);
        return;
    }
    if (MsgConn * conn = GcGetGameConn())
        MsgConnSend(conn, bytes, record);
    else
        LogPrint(LOG_ERROR, "PartyCliSend: no game connection, message %u is not sent", *(const u32 *)record);
}

//============================================================================
// Party records
//============================================================================
Party * PartyCliPartyNew (PartyCliContext * context, u32 partyId) {
    Party * party   = new (PoolAlloc(&context->m_partyPool, sizeof(Party), __FILE__)) Party;
    party->partyId  = partyId;
    party->extraCount = 0;
    party->changed  = 1;
    return party;
}

void PartyCliPartyDelete (PartyCliContext * context, Party * party) {
    ASSERT(party);
    if (party->link.IsLinked()) {
        // A record sits in at most one invitation list; find which by walking the shorter.
        bool incoming = false;
        for (Party * p = context->m_incomingInvites.Head(); p; p = context->m_incomingInvites.Next(p)) {
            if (p == party) {
                incoming = true;
                break;
            }
        }
        if (incoming) {
            context->m_incomingInvites.Unlink(party);
            --context->m_incomingInviteCount;
        }
        else {
            context->m_outgoingInvites.Unlink(party);
            --context->m_outgoingInviteCount;
        }
    }
    party->~Party();
    PoolFree(&context->m_partyPool, party);
}

Party * PartyCliFindParty (PartyCliContext * context, u32 partyIndex) {
    if (!partyIndex)
        return context->m_partyClient;
    if (partyIndex >= context->m_parties.Count())
        return nullptr;
    return context->m_parties[partyIndex];
}

//============================================================================
// Life cycle
//============================================================================
static void * PartyCliContextCreate () {
    PartyCliContext * context = new (MemAlloc(sizeof(PartyCliContext), MEM_ZERO, __FILE__, __LINE__)) PartyCliContext;
    PoolInit(&context->m_partyPool);
    return context;
}

// Everything the game reset empties.
static void ResetParties (PartyCliContext * context) {
    context->m_membershipLockRefCount = 0;
    context->m_partyClient            = nullptr;
    context->m_partyFlags             = 0;
    context->m_partyState             = 0;
    if (context->m_partyBuilding) {
        PartyCliPartyDelete(context, context->m_partyBuilding);
        context->m_partyBuilding = nullptr;
    }
    for (Party * party : context->m_parties) {
        if (party)
            PartyCliPartyDelete(context, party);
    }
    context->m_parties.Free();
    ASSERT(!context->m_incomingInviteCount && !context->m_outgoingInviteCount);
    for (PartyBattleEntry * entry : context->m_battles)
        MemFree(entry);
    context->m_battles.Free();
    PoolFreeAll(&context->m_partyPool);
    PoolInit(&context->m_partyPool);
    context->m_recentMembers.Free();
    context->m_choices.m_choiceIds.Free();
    context->m_choices.m_choiceEntries.Free();
    context->m_choiceListsReceived = 0;
}

static void PartyCliContextDestroy (void * object) {
    PartyCliContext * context = (PartyCliContext *)object;
    ASSERT(context);
    ResetParties(context);
    PartyCliSearchClear(&context->m_search, true);
    PoolFreeAll(&context->m_partyPool);
    context->~PartyCliContext();
    MemFree(context);
}

void PartyCliContextReset () {
    PartyCliContext * context = PartyCliGetContext();
    if (!context)
        return;
    ResetParties(context);
    PartyCliSearchClear(&context->m_search, false);
}

void PartyCliRegister () {
    PropRegisterCreateProc(PROP_SLOT_PARTY, PartyCliContextCreate);
    PropRegisterDestroyProc(PROP_SLOT_PARTY, PartyCliContextDestroy);
}

PartyCliContext * PartyCliGetContext () {
    return (PartyCliContext *)PropGet(PROP_SLOT_PARTY);
}

PartyCliContext * PartyCliContextFor (const char * op) {
    PartyCliContext * context = PartyCliGetContext();
    if (!context)
        LogPrint(LOG_ERROR, "%s: no party client in this context, the message is dropped", op);
    return context;
}

//============================================================================
// Plain readers
//============================================================================
static u32 Flag (u32 flag) {
    PartyCliContext * context = PartyCliGetContext();
    return context && (context->m_partyFlags & flag) ? 1 : 0;
}

u32 PartyCliGetOwnPartyId () {
    PartyCliContext * context = PartyCliGetContext();
    return context && context->m_partyClient ? context->m_partyClient->partyId : 0;
}

bool PartyCliIsLeader () {
    return Flag(PARTY_FLAG_LEADER);
}

bool PartyCliGetFlag4 () {
    return Flag(PARTY_FLAG_OPTION);
}

bool PartyCliGetFlag6 () {
    return Flag(PARTY_FLAG_MODE);
}

bool PartyCliGetFlag8 () {
    return Flag(PARTY_FLAG_MARKED);
}

bool PartyCliIsMembershipLocked () {
    PartyCliContext * context = PartyCliGetContext();
    return context && context->m_membershipLockRefCount > 0;
}

bool PartyCliHasPartyState () {
    PartyCliContext * context = PartyCliGetContext();
    return context && context->m_partyState != 0;
}

bool PartyCliCheckStateWord () {
    PartyCliContext * context = PartyCliGetContext();
    return context && (context->m_partyState == 3 || (context->m_partyWord & 1));
}
