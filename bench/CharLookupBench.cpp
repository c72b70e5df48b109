// CharLookupBench: the character client's name, class and allegiance lookups over 1,000 players and 4,000 character agents, against indexing plain arrays of the same records.
#include "Bench.h"
#include "BenchCharAgents.h"

#include "Base/Rtl/Str.h"
#include "Game/Char/CharCliInt.h"

#include <vector>

static const unsigned PLAYERS = 1000;
static const unsigned AGENTS  = 4000;
static const unsigned CLASSES = 100;
static const unsigned OPS     = 1000000;
static const u32      OWN     = 0x1234;
static const u32      FOE     = 0x5678;

static u32 s_seed = 12345;
static u32 Random (u32 n) {
    return BenchRandom(&s_seed, n);
}

struct Op {
    u32 kind;   // 0 a player's name, 1 an agent's class words, 2 an agent's allegiance
    u32 id;
};

int main () {
    PropContext * context = BenchCharContextCreate();
    CharCliContext * cli = CharCliGetContext();

    // The tables as the server's messages leave them.
    cli->playerTeamToken = OWN;
    cli->classes.GrowZeroed(CLASSES);
    for (unsigned i = 0; i < CLASSES; ++i)
        cli->classes[i].words[CHAR_CLASS_WORD_FLAGS] = (i % 4 == 0) ? 0x100 : (i % 4 == 1) ? 0x30 : 0;
    cli->players.GrowZeroed(PLAYERS + 1);
    for (unsigned p = 1; p <= PLAYERS; ++p) {
        wchar_t name[32];
        StrPrintf(name, 32, L"Player %u", p);
        cli->players[p].displayName            = StrDup(name);
        cli->players[p].words[CHAR_CLASS_WORD_FLAGS] = CHAR_CLASS_FLAG_PLAYER;
    }

    // Agents 1..1000 are the players', the others monsters of the classes.
    BenchCreateCharAgents(
        AGENTS, [](unsigned i) { return i <= PLAYERS ? CHAR_CLASS_PLAYER_BASE + i : CHAR_CLASS_MONSTER_BASE + i % CLASSES; },
        [](unsigned i) { return (i % 3) ? OWN : FOE; });

    // The plain arrays: the same records, indexed by id.
    std::vector<const wchar_t *> refNames(PLAYERS + 1);
    std::vector<const u32 *>     refClass(AGENTS + 1);
    std::vector<u32>             refAllegiance(AGENTS + 1);
    for (unsigned p = 1; p <= PLAYERS; ++p)
        refNames[p] = cli->players[p].displayName;
    for (unsigned i = 1; i <= AGENTS; ++i) {
        refClass[i]      = CharCliAgentGetClassRecord(i);
        refAllegiance[i] = CharCliAgentGetAllegiance(i);
    }

    std::vector<Op> ops(OPS);
    for (Op & op : ops) {
        op.kind = Random(3);
        op.id   = op.kind == 0 ? 1 + Random(PLAYERS) : 1 + Random(AGENTS);
    }

    uintptr_t sink = 0;
    double lookups = BenchTime([&] {
        for (const Op & op : ops) {
            switch (op.kind) {
                case 0: sink += (uintptr_t)CharCliPlayerGetName(op.id); break;
                case 1: sink += (uintptr_t)CharCliAgentGetClassRecord(op.id); break;
                default: sink += CharCliAgentGetAllegiance(op.id); break;
            }
        }
    }, 3);
    double arrays = BenchTime([&] {
        for (const Op & op : ops) {
            switch (op.kind) {
                case 0: sink += (uintptr_t)refNames[op.id]; break;
                case 1: sink += (uintptr_t)refClass[op.id]; break;
                default: sink += refAllegiance[op.id]; break;
            }
        }
    }, 3);
    BenchKeep(sink);
    BenchReport("CharCli lookups (mixed)", lookups, "plain arrays", arrays, OPS);
    printf("goal: ratio within 3: %s\n", lookups <= 3.0 * arrays ? "met" : "missed");

    AgentClear(1);
    BenchCharContextDestroy(context);
    return 0;
}
