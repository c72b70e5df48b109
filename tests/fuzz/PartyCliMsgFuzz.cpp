// PartyCliMsgFuzz: the game server's party messages as decoded records, with any field values, handed to the party client's handlers between the character client's reports of agents, and the party records checked after each.
#include "FuzzUtil.h"

#include "Base/Rtl/Prop.h"
#include "Engine/Text/Text.h"
#include "Game/Char/CharCli.h"
#include "Game/Party/PartyCliForTest.h"
#include "Game/Party/PartyCliInt.h"
#include "Game/Party/PartyCliMsg.h"

#include <string.h>

using PartyClient::Party;

// The record size of each server message of the party client; 0 for an id it does not receive.
static unsigned RecordBytes (u32 id) {
    switch (id) {
#define PARTY_RECORD(n) \
    case n:             \
        return sizeof(PartyCliRecvMsg##n);
        PARTY_RECORD(434) PARTY_RECORD(435) PARTY_RECORD(436) PARTY_RECORD(437) PARTY_RECORD(438) PARTY_RECORD(439)
        PARTY_RECORD(440) PARTY_RECORD(441) PARTY_RECORD(442) PARTY_RECORD(443) PARTY_RECORD(444) PARTY_RECORD(445)
        PARTY_RECORD(446) PARTY_RECORD(447) PARTY_RECORD(448) PARTY_RECORD(449) PARTY_RECORD(450) PARTY_RECORD(451)
        PARTY_RECORD(452) PARTY_RECORD(453) PARTY_RECORD(454) PARTY_RECORD(455) PARTY_RECORD(456) PARTY_RECORD(457)
        PARTY_RECORD(458) PARTY_RECORD(459) PARTY_RECORD(460) PARTY_RECORD(461) PARTY_RECORD(462) PARTY_RECORD(463)
        PARTY_RECORD(464) PARTY_RECORD(465) PARTY_RECORD(466) PARTY_RECORD(467) PARTY_RECORD(468) PARTY_RECORD(469)
        PARTY_RECORD(470) PARTY_RECORD(471) PARTY_RECORD(472) PARTY_RECORD(473) PARTY_RECORD(475) PARTY_RECORD(476)
        PARTY_RECORD(477) PARTY_RECORD(478) PARTY_RECORD(479) PARTY_RECORD(480) PARTY_RECORD(481) PARTY_RECORD(482)
        PARTY_RECORD(483) PARTY_RECORD(484) PARTY_RECORD(485) PARTY_RECORD(486)
#undef PARTY_RECORD
    default:
        return 0;
    }
}

// The largest record above.
#define PARTY_FUZZ_RECORD_BYTES 256

// Which invitation list each party sits in, and the counts.
static void CheckInvites (PartyCliContext * context) {
    u32 incoming = 0, outgoing = 0;
    for (Party * p = context->m_incomingInvites.Head(); p; p = context->m_incomingInvites.Next(p)) {
        ++incoming;
        for (Party * q = context->m_outgoingInvites.Head(); q; q = context->m_outgoingInvites.Next(q))
            FUZZ_CHECK(p != q);
        FUZZ_CHECK(p != context->m_partyBuilding);
    }
    for (Party * q = context->m_outgoingInvites.Head(); q; q = context->m_outgoingInvites.Next(q)) {
        ++outgoing;
        FUZZ_CHECK(q != context->m_partyBuilding);
    }
    FUZZ_CHECK(incoming == context->m_incomingInviteCount);
    FUZZ_CHECK(outgoing == context->m_outgoingInviteCount);
}

// The slot list against the four lists it is built from.
static void CheckSlots (Party * party) {
    PartyCliRefreshSlots(party);
    FUZZ_CHECK(!party->changed);
    unsigned owned = 0;
    for (const PartyHero & hero : party->heroes) {
        for (const PartyMember & member : party->members)
            owned += member.playerId == hero.ownerPlayerId;
    }
    FUZZ_CHECK(party->slots.Count() ==
               party->members.Count() + owned + party->henchmen.Count() + party->minions.Count());
    FUZZ_CHECK(party->playerIndex.Count() == party->members.Count());
    FUZZ_CHECK(party->agentIndex.Count() + party->playerIndex.Count() == party->slots.Count());
    for (unsigned i = 0; i < party->slots.Count(); ++i)
        FUZZ_CHECK(party->slots[i].slot == i);
    for (const auto * index : { &party->playerIndex, &party->agentIndex }) {
        for (unsigned i = 0; i < index->Count(); ++i) {
            const Party::IndexEntry & entry = (*index)[i];
            FUZZ_CHECK(!i || (*index)[i - 1].id <= entry.id);
            FUZZ_CHECK(entry.slot < party->slots.Count() && party->slots[entry.slot].id == entry.id);
            FUZZ_CHECK((party->slots[entry.slot].kind == PARTY_SLOT_PLAYER) == (index == &party->playerIndex));
        }
    }
}

static void CheckParty (Party * party) {
    FUZZ_CHECK(party->members.Count() <= PARTY_LIST_MAX);
    FUZZ_CHECK(party->henchmen.Count() <= PARTY_LIST_MAX);
    FUZZ_CHECK(party->heroes.Count() <= PARTY_LIST_MAX);
    FUZZ_CHECK(party->minions.Count() <= PARTY_LIST_MAX);
    for (const PartyHenchman & henchman : party->henchmen) {
        unsigned chars = 0;
        while (henchman.name[chars])
            FUZZ_CHECK(++chars < PARTY_NAME_CHARS);
    }
    CheckSlots(party);
}

static void CheckContext () {
    PartyCliContext * context = PartyCliGetContext();
    FUZZ_CHECK(context);
    FUZZ_CHECK(context->m_parties.Count() <= PARTY_ID_LIMIT);
    bool ownFound = !context->m_partyClient;
    for (unsigned id = 0; id < context->m_parties.Count(); ++id) {
        Party * party = context->m_parties[id];
        if (!party)
            continue;
        FUZZ_CHECK(id && party->partyId == id);
        FUZZ_CHECK(party != context->m_partyBuilding);
        ownFound |= party == context->m_partyClient;
        CheckParty(party);
    }
    FUZZ_CHECK(ownFound);
    if (context->m_partyBuilding)
        CheckParty(context->m_partyBuilding);
    CheckInvites(context);
    // The recent list names distinct positions of the own party's members.
    const TArray<u32> & recent = context->m_recentMembers;
    for (unsigned i = 0; i < recent.Count(); ++i) {
        FUZZ_CHECK(context->m_partyClient && recent[i] < context->m_partyClient->members.Count());
        for (unsigned j = 0; j < i; ++j)
            FUZZ_CHECK(recent[j] != recent[i]);
    }
    FUZZ_CHECK(context->m_battles.Count() <= 256);      // battle ids are bytes
    for (unsigned id = 0; id < context->m_battles.Count(); ++id) {
        const PartyBattleEntry * entry = context->m_battles[id];
        FUZZ_CHECK(!entry || entry->battleId == id);
    }
    u32 index = 0;
    while (PartyCliEnumBattleEntries(&index))
        FUZZ_CHECK(index <= context->m_battles.Count());
    FUZZ_CHECK(index == context->m_battles.Count());
    FUZZ_CHECK(context->m_choices.m_choiceIds.Count() <= PARTY_CHOICE_MAX);
    FUZZ_CHECK(context->m_choices.m_choiceEntries.Count() <= PARTY_CHOICE_MAX);
}

// The input is a run of steps, each a selector byte and what follows. A
// selector below 0xF0 picks the message 434 + selector % 53, whose record
// after its id is taken from the next bytes (zeros past the end); 0xF0 to
// 0xF2 report a minion joining or leaving a party or a member's agent
// (two u16 words); 0xF3 runs the game reset.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t * data, size_t size) {
    if (size > 1 << 16)
        return 0;
    static bool s_registered = [] {
        CharCliRegister();
        PartyCliRegister();
        return true;
    }();
    (void)s_registered;

    PropContext * props = PropContextCreate(PROP_FLAG_INTERACTIVE);
    PropContextSet(props);
    size_t at = 0;
    while (at < size) {
        u8 selector = data[at++];
        if (selector >= 0xF0) {
            u16 words[2] = {};
            size_t take  = size - at < sizeof(words) ? size - at : sizeof(words);
            memcpy(words, data + at, take);
            at += take;
            switch (selector) {
            case 0xF0: PartyCliAddMinion(words[0], words[1]); break;
            case 0xF1: PartyCliRemoveMinion(words[0], words[1]); break;
            case 0xF2: PartyCliSetMemberValue(words[0], words[1]); break;
            case 0xF3: PartyCliContextReset(); break;
            default: break;
            }
        }
        else {
            u32      id    = 434 + selector % 53;
            unsigned bytes = RecordBytes(id);
            if (!bytes)
                continue;
            FUZZ_CHECK(bytes <= PARTY_FUZZ_RECORD_BYTES);
            alignas(8) u8 record[PARTY_FUZZ_RECORD_BYTES] = {};
            memcpy(record, &id, sizeof(id));
            size_t take = size - at < bytes - 4 ? size - at : bytes - 4;
            memcpy(record + 4, data + at, take);
            at += take;
            FUZZ_CHECK(PartyCliMsgHandleForTest(record));
        }
        CheckContext();
        TextFrameCleanup();
    }

    PartyCliContextReset();
    PartyCliContext * context = PartyCliGetContext();
    FUZZ_CHECK(!context->m_parties.Count() && !context->m_partyClient && !context->m_partyBuilding);
    FUZZ_CHECK(!context->m_incomingInviteCount && !context->m_outgoingInviteCount && !context->m_battles.Count());
    PropContextSet(nullptr);
    PropContextDestroy(props);
    return 0;
}
