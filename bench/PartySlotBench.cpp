// PartySlotBench: the party client's member slot list, with its indexes by player and agent, rebuilt for 12 parties of 8 members and 2 heroes, against the same walk over a flat array of the members.
#include "Bench.h"

#include "Base/Rtl/Prop.h"
#include "Game/Party/PartyCliInt.h"

#include <vector>

static const unsigned PARTIES = 12;
static const unsigned MEMBERS = 8;
static const unsigned HEROES  = 2;
static const unsigned ROUNDS  = 10000;

// Ids below n, from a xorshift state.
static u32 s_state = 4321;
static u32 RandomId (u32 n) {
    s_state ^= s_state << 13;
    s_state ^= s_state >> 17;
    s_state ^= s_state << 5;
    return s_state % n;
}

struct FlatMember {
    u32 playerId;
};
struct FlatHero {
    u32 heroAgentId;
    u32 ownerPlayerId;
};

int main () {
    PartyCliRegister();
    PropContext * context = PropContextCreate(PROP_FLAG_INTERACTIVE);
    PropContextSet(context);
    PartyCliContext * cli = PartyCliGetContext();

    // The parties as the server's messages leave them, ids in no order.
    std::vector<PartyClient::Party *> parties;
    std::vector<FlatMember>           flatMembers;
    std::vector<FlatHero>             flatHeroes;
    cli->m_parties.GrowZeroed(PARTIES + 1);
    for (unsigned p = 1; p <= PARTIES; ++p) {
        PartyClient::Party * party = PartyCliPartyNew(cli, p);
        cli->m_parties[p]          = party;
        parties.push_back(party);
        for (unsigned m = 0; m < MEMBERS; ++m) {
            u32 player = 1 + RandomId(60000);
            party->members.Add({ player, 0, 0 });
            flatMembers.push_back({ player });
        }
        for (unsigned h = 0; h < HEROES; ++h) {
            u32 agent = 1 + RandomId(60000);
            u32 owner = party->members[h].playerId;
            party->heroes.Add({ agent, owner, h + 1, 0 });
            flatHeroes.push_back({ agent, owner });
        }
    }

    u64    sink  = 0;
    double slots = BenchTime([&] {
        for (unsigned round = 0; round < ROUNDS; ++round) {
            for (PartyClient::Party * party : parties) {
                party->changed = 1;
                PartyCliRefreshSlots(party);
                sink += party->slots.Count();
            }
        }
    }, 3);

    // The reference: the same slots and index entries written to flat arrays.
    std::vector<PartyMemberSlot>           flatSlots(MEMBERS + HEROES);
    std::vector<PartyClient::Party::IndexEntry> flatPlayers(MEMBERS), flatAgents(HEROES);
    double flat = BenchTime([&] {
        for (unsigned round = 0; round < ROUNDS; ++round) {
            for (unsigned p = 0; p < PARTIES; ++p) {
                const FlatMember * members = &flatMembers[p * MEMBERS];
                const FlatHero *   heroes  = &flatHeroes[p * HEROES];
                unsigned           n = 0, players = 0, agents = 0;
                for (unsigned m = 0; m < MEMBERS; ++m) {
                    flatSlots[n]             = { n, PARTY_SLOT_PLAYER, members[m].playerId };
                    flatPlayers[players++]   = { members[m].playerId, n };
                    ++n;
                    for (unsigned h = 0; h < HEROES; ++h) {
                        if (heroes[h].ownerPlayerId == members[m].playerId) {
                            flatSlots[n]          = { n, PARTY_SLOT_AGENT, heroes[h].heroAgentId };
                            flatAgents[agents++]  = { heroes[h].heroAgentId, n };
                            ++n;
                        }
                    }
                }
                sink += n + flatPlayers[players - 1].id + flatAgents[agents - 1].id;
            }
        }
    }, 3);
    BenchKeep(sink);
    BenchReport("PartyCli member slots (12 parties)", slots, "flat arrays", flat, (u64)ROUNDS * PARTIES);
    printf("goal: ratio within 4: %s\n", slots <= 4.0 * flat ? "met" : "missed");

    PropContextSet(nullptr);
    PropContextDestroy(context);
    return 0;
}
