// PartyCliTest: the party client's context: its game reset and its plain readers.
#include "PartyTestFixture.h"

using PartyClient::Party;

// The game reset forgets every party and invitation but keeps the party word,
// the own listing and its requests; the next game starts from there.
TEST_F(PartyTest, ResetForgetsThePartiesAndKeepsTheWordAndListing) {
    PartyCliContext * context = Context();
    Party * own   = AddParty(7);
    Party * other = AddParty(9);
    context->m_partyClient = own;
    context->m_incomingInvites.LinkTail(other);
    context->m_incomingInviteCount = 1;
    context->m_partyFlags             = PARTY_FLAG_LEADER | PARTY_FLAG_MODE;
    context->m_partyState             = 2;
    context->m_membershipLockRefCount = 1;
    context->m_partyWord              = 1;
    context->m_partyBuilding          = PartyCliPartyNew(context, 12);
    context->m_search.ownListingId    = 5;
    context->m_search.outgoing.SetBit(3);
    EXPECT_EQ(7u, PartyCliGetOwnPartyId());
    EXPECT_TRUE(PartyCliIsLeader());
    EXPECT_TRUE(PartyCliIsMembershipLocked());

    PartyCliContextReset();

    EXPECT_EQ(0u, PartyCliGetOwnPartyId());
    EXPECT_FALSE(PartyCliIsLeader());
    EXPECT_FALSE(PartyCliHasPartyState());
    EXPECT_FALSE(PartyCliIsMembershipLocked());
    EXPECT_EQ(0u, context->m_parties.Count());
    EXPECT_TRUE(context->m_incomingInvites.Empty());
    EXPECT_EQ(0u, context->m_incomingInviteCount);
    EXPECT_EQ(nullptr, context->m_partyBuilding);
    EXPECT_TRUE(PartyCliCheckStateWord());      // the party word stays
    EXPECT_EQ(5u, context->m_search.ownListingId);
    EXPECT_TRUE(context->m_search.outgoing.Test(3));
    EXPECT_TRUE(g_partyHeard.empty());

    // The pool serves the next game.
    EXPECT_EQ(4u, AddParty(4)->partyId);
}

// State 3 or bit 0 of the party word: the tournament notice asks the
// leader to act.
TEST_F(PartyTest, StateWordCheck) {
    struct Case {
        u32  state;
        u32  word;
        bool expected;
    };
    const Case cases[] = { { 0, 0, false }, { 3, 0, true }, { 2, 0, false }, { 0, 1, true }, { 1, 2, false } };
    for (const Case & c : cases) {
        Context()->m_partyState = c.state;
        Context()->m_partyWord  = c.word;
        EXPECT_EQ(c.expected, PartyCliCheckStateWord()) << c.state << " " << c.word;
    }
}
