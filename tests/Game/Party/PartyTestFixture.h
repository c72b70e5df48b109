// PartyTestFixture: a property context of its own with the party client, and what the client broadcast and sent.
#pragma once

#include "Base/Rtl/Prop.h"
#include "Base/Rtl/Time.h"
#include "Game/Comm/CommCliForTest.h"
#include "Game/Party/PartyCliForTest.h"
#include "Game/Party/PartyCliInt.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

// One broadcast: its id and, for the records a test decodes, its words.
struct PartyHeard {
    u32              msgId;
    std::vector<u32> words;
};

struct PartySent {
    std::vector<u8> bytes;
    u32             Id () const { return bytes.size() >= 4 ? *(const u32 *)bytes.data() : 0; }
};

inline std::vector<PartyHeard> g_partyHeard;
inline std::vector<PartySent>  g_partySent;
// Run for each broadcast as it happens, while its record lives.
inline std::function<void(u32, const void *)> g_partyOnHeard;

inline void PartyTestHear (u32 msgId, const void * record) {
    g_partyHeard.push_back({ msgId, {} });
    if (g_partyOnHeard)
        g_partyOnHeard(msgId, record);
}

inline void PartyTestSend (unsigned bytes, const void * record) {
    g_partySent.push_back({ std::vector<u8>((const u8 *)record, (const u8 *)record + bytes) });
}

// A party record stored in the current context's table under its id.
inline PartyClient::Party * PartyTestAddParty (u32 partyId) {
    PartyCliContext * context = PartyCliGetContext();
    if (context->m_parties.Count() <= partyId)
        context->m_parties.GrowZeroed(partyId + 1);
    PartyClient::Party * party = PartyCliPartyNew(context, partyId);
    context->m_parties[partyId] = party;
    return party;
}

class PartyTest : public ::testing::Test {
protected:
    void SetUp () override {
        static bool s_registered = [] {
            PartyCliRegister();
            return true;
        }();
        (void)s_registered;
        m_context = PropContextCreate(PROP_FLAG_INTERACTIVE);
        PropContextSet(m_context);
        EventContextMarkCreated();
        g_partyHeard.clear();
        g_partySent.clear();
        g_partyOnHeard = nullptr;
        PartyCliSetBroadcastForTest(PartyTestHear);
        PartyCliSetSendForTest(PartyTestSend);
    }

    void TearDown () override {
        PartyCliSetBroadcastForTest(nullptr);
        PartyCliSetSendForTest(nullptr);
        g_partyOnHeard = nullptr;
        EventContextMarkDestroyed();
        PropContextSet(nullptr);
        PropContextDestroy(m_context);
    }

    static PartyCliContext * Context () { return PartyCliGetContext(); }

    // A party record stored in the table under its id.
    static PartyClient::Party * AddParty (u32 partyId) { return PartyTestAddParty(partyId); }

    static std::vector<u32> HeardIds () {
        std::vector<u32> ids;
        for (const PartyHeard & heard : g_partyHeard)
            ids.push_back(heard.msgId);
        return ids;
    }

    static std::vector<u32> SentIds () {
        std::vector<u32> ids;
        for (const PartySent & sent : g_partySent)
            ids.push_back(sent.Id());
        return ids;
    }

    PropContext * m_context = nullptr;
};

//============================================================================
// The commands' and the search's broadcasts, decoded, and their chat lines
//============================================================================
struct PartyCmdSeen {
    u32                  msgId;
    std::vector<u32>     words;
    std::wstring         text;                  // L"(null)" for a null text
    const PartyListing * listing = nullptr;
    bool operator== (const PartyCmdSeen & other) const {
        return msgId == other.msgId && words == other.words && text == other.text && listing == other.listing;
    }
};

inline std::ostream & operator<< (std::ostream & out, const PartyCmdSeen & seen) {
    out << std::hex << "0x" << seen.msgId << std::dec << "{";
    for (u32 word : seen.words)
        out << " " << word;
    out << " text of " << seen.text.size() << " units, listing " << (const void *)seen.listing << " }";
    return out;
}

struct PartyChatLine {
    u32          channel;
    std::wstring text;
    bool operator== (const PartyChatLine & other) const { return channel == other.channel && text == other.text; }
};

inline std::vector<PartyCmdSeen>  g_partyCmdSeen;
inline std::vector<PartyChatLine> g_partyChat;

inline std::wstring PartyTextOf (const wchar_t * text) {
    return text ? std::wstring(text) : std::wstring(L"(null)");
}

// Words of the records of ids the commands and the search broadcast; others are kept by id alone.
inline void PartyCmdHear (u32 msgId, const void * record) {
    PartyCmdSeen seen = { msgId, {}, {} };
    switch (msgId) {
    case PARTY_MSG_REFUSED: {
        const PartyReasonRecord * msg = (const PartyReasonRecord *)record;
        seen.words                 = { msg->reason };
        seen.text                  = PartyTextOf(msg->text);
        break;
    }
    case PARTY_MSG_SELECT_ANSWER: {
        const PartySelectRecord * msg = (const PartySelectRecord *)record;
        seen.words                 = { msg->reason, msg->subIndex };
        seen.text                  = PartyTextOf(msg->text);
        break;
    }
    case PARTY_MSG_LISTING_ADDED:
        seen.listing = ((const PartyListingRecord *)record)->listing;
        break;
    case PARTY_MSG_LISTING_CHANGED:
        seen.listing = ((const PartyListingRecord *)record)->listing;
        seen.words   = { ((const PartyListingRecord *)record)->mask };
        break;
    case PARTY_MSG_OWN_LISTING:
    case PARTY_MSG_LISTING_REMOVED:
    case PARTY_MSG_REQUEST_IN:
    case PARTY_MSG_REQUEST_ENDED:
    case PARTY_MSG_REQUEST_OUT:
        seen.words = { ((const PartyListingIdRecord *)record)->listingId };
        break;
    }
    g_partyCmdSeen.push_back(seen);
}

inline void PartyChatHear (u32 msgId, const CommCliTextMsg * msg) {
    if (msgId == COMM_CLI_MSG_TEXT)
        g_partyChat.push_back({ msg->channel, PartyTextOf(msg->text) });
}

// The player's own party (id 7) of players 100 and up, the player leading it
// or not; every other flag clear.
inline PartyClient::Party * PartyTestOwnParty (bool leader, u32 members) {
    PartyClient::Party * party = PartyTestAddParty(7);
    for (u32 i = 0; i < members; ++i)
        party->members.Add(PartyMember{ 100 + i, 0, 0 });
    PartyCliContext * context = PartyCliGetContext();
    context->m_partyClient    = party;
    context->m_partyFlags     = leader ? PARTY_FLAG_LEADER : 0;
    return party;
}

// The party test with the commands' broadcasts decoded and the chat window's lines caught.
class PartyCmdTest : public PartyTest {
protected:
    void SetUp () override {
        PartyTest::SetUp();
        g_partyCmdSeen.clear();
        g_partyChat.clear();
        g_partyOnHeard = PartyCmdHear;
        CommCliSetBroadcastForTest(PartyChatHear);
    }

    void TearDown () override {
        CommCliSetBroadcastForTest(nullptr);
        PartyTest::TearDown();
    }

    static PartyClient::Party * OwnParty (bool leader, u32 members = 2) { return PartyTestOwnParty(leader, members); }

    // A battle entry under its id, the battle list growing to hold it.
    static PartyBattleEntry * AddBattle (u32 battleId, u32 type = 0, u32 tournament = 0) {
        PartyCliContext * context = Context();
        if (context->m_battles.Count() <= battleId)
            context->m_battles.GrowZeroed(battleId + 1);
        PartyBattleEntry * entry = (PartyBattleEntry *)MemAlloc(sizeof(PartyBattleEntry), MEM_ZERO, __FILE__, __LINE__);
        entry->battleId          = battleId;
        entry->type              = type;
        entry->tournament        = tournament;
        context->m_battles[battleId] = entry;
        return entry;
    }
};
