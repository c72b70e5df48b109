// PartyTestFixture: a property context of its own with the party client, and what the client broadcast and sent.
#pragma once

#include "Base/Rtl/Prop.h"
#include "Base/Rtl/Time.h"
#include "Game/Party/PartyCliForTest.h"
#include "Game/Party/PartyCliInt.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

#include <functional>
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
    static PartyClient::Party * AddParty (u32 partyId) {
        PartyCliContext * context = Context();
        if (context->m_parties.Count() <= partyId)
            context->m_parties.GrowZeroed(partyId + 1);
        PartyClient::Party * party = PartyCliPartyNew(context, partyId);
        context->m_parties[partyId] = party;
        return party;
    }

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
