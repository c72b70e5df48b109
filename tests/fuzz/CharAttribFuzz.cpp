// CharAttribFuzz: the server's attribute and profession messages, mixed with the windows' raises, lowerings and distributions, applied to the character client's attribute states.
#include "FuzzUtil.h"

#include "Base/Rtl/Prop.h"
#include "Game/Char/CharCliAttrib.h"
#include "Game/Char/CharCliForTest.h"
#include "Game/Char/CharData.h"
#include "Game/Mission/MissionCliForTest.h"
#include "Game/Mission/MissionCliInt.h"

#include <set>

enum {
    OP_CREATE, OP_POINTS, OP_COUNTER, OP_LIST, OP_SET, OP_ACK, OP_BITS, OP_PROFESSIONS, OP_FORGET,
    OP_RAISE, OP_LOWER, OP_APPLY, OP_RESET, OP_ACCESS, OP_COUNT
};

static void FuzzSend (unsigned bytes, const void * record) {
    FUZZ_CHECK(bytes >= 4 && record);
}

// What every state shows after any stream: its points, and its list
// ascending, each entry of its own id at a rank the costs know, with the
// costs of that rank.
static void CheckState (AgentId agent) {
    FUZZ_CHECK(CharCliAttribGetInfo(agent) >= 0);
    FUZZ_CHECK(CharCliAttribGetSecondCounter(agent) >= 0);
    const bool described = CharCliGetProfessionPrimary(agent) < CHAR_PROFESSIONS;
    unsigned   cursor    = 0;
    u32        last      = 0;
    while (const CharCliAttribEntry * entry = CharCliAttribEnum(agent, &cursor)) {
        FUZZ_CHECK(entry->attrib < CHAR_ATTRIBS);
        FUZZ_CHECK(cursor == 1 || entry->attrib > last);
        FUZZ_CHECK(entry == CharCliAttribGet(agent, entry->attrib));
        FUZZ_CHECK(entry->baseValue >= 0 && entry->baseValue <= CHAR_ATTRIB_RANK_MAX);
        FUZZ_CHECK(entry->lastCost == CharDataAttribGetLastCost((unsigned)entry->baseValue));
        FUZZ_CHECK(entry->nextCost == -1 || entry->nextCost == CharDataAttribGetNextCost((unsigned)entry->baseValue));
        FUZZ_CHECK(described || entry->nextCost == -1);
        last = entry->attrib;
    }
}

// A list message's three runs from one seed: ids and ranks mostly in range.
static void FuzzList (AgentId agent, unsigned count, u32 seed) {
    u32 ids[CHAR_ATTRIBS + 8], bases[CHAR_ATTRIBS + 8], values[CHAR_ATTRIBS + 8];
    for (unsigned i = 0; i < count; ++i) {
        seed      = seed * 1103515245u + 12345u;
        ids[i]    = (seed >> 8) % (CHAR_ATTRIBS + 2);
        bases[i]  = (seed >> 16) % (CHAR_ATTRIB_RANK_MAX + 2);
        values[i] = seed >> 24;
    }
    CharCliOnAttribList(agent, count, ids, bases, values);
}

// The input: records of CHAR_ATTRIB_FUZZ_RECORD bytes, {operation, agent, a,
// b, word A, word B}: the agent is the byte's value below 6, or with its top
// bit an id at or above the agents' limit; a and b are an attribute id and a
// rank, two professions, a list's count or a distribution's; the words are
// points, counters, values, sequences, bits or a list's seed. Agent 1 is the
// controlled character.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t * data, size_t size) {
    if (size > 1 << 14)
        return 0;
    static bool s_registered = [] {
        MissionCliRegister();
        CharCliRegister();
        ConstStartupInit();
        return true;
    }();
    (void)s_registered;

    PropContext * props = PropContextCreate(PROP_FLAG_INTERACTIVE);
    PropContextSet(props);
    CharCliSetSendForTest(FuzzSend);
    const u32 words[CHAR_CLASS_WORDS] = {};
    CharCliOnPlayerData(1, 1, words, L"P", 2);
    MissionCliSetPlayerIdForTest(1);

    FuzzBlock         block(data, (unsigned)size);
    std::set<AgentId> states;
    for (unsigned at = 0; at + CHAR_ATTRIB_FUZZ_RECORD <= block.bytes; at += CHAR_ATTRIB_FUZZ_RECORD) {
        const uint8_t * r     = block.data + at;
        const AgentId   agent = (r[1] & 0x80) ? AGENT_ID_LIMIT + r[1] : r[1] % 6;
        const u32       a = r[2], b = r[3];
        const u32       wordA = FuzzReadWord(r + 4), wordB = FuzzReadWord(r + 8);
        const bool      has   = states.count(agent) != 0;
        switch (r[0] % OP_COUNT) {
            case OP_CREATE: {
                const u32 points = wordA & 0x1FF, counter = wordB & 0x1FF;
                CharCliOnAttribCreate(agent, points, counter);
                if (!has && agent < AGENT_ID_LIMIT && points <= 255 && counter <= 255)
                    states.insert(agent);
                break;
            }
            case OP_POINTS: CharCliOnAttribPoints(agent, wordA & 0x1FF); break;
            case OP_COUNTER: CharCliOnAttribSecondCounter(agent, wordA & 0x1FF); break;
            case OP_LIST: FuzzList(agent, a % (CHAR_ATTRIBS + 8), wordA); break;
            case OP_SET: CharCliOnAttribSet(agent, (b & 0x80) ? a : a % (CHAR_ATTRIBS + 2), b % 14, wordA & 0x1FF); break;
            case OP_ACK: CharCliOnAttribAck(agent, wordA % 8); break;
            case OP_BITS: CharCliOnProfessionValue(agent, wordA); break;
            case OP_PROFESSIONS: CharCliOnProfessionSet(agent, a % 13, b % 13, wordA & 0xFF); break;
            case OP_FORGET:
                CharCliOnAgentForget(agent);
                states.erase(agent);
                break;
            case OP_RAISE:
                if (has)
                    CharCliAttribIncrease(agent, a % CHAR_ATTRIBS);
                break;
            case OP_LOWER:
                if (has)
                    CharCliAttribDecrease(agent, a % CHAR_ATTRIBS);
                break;
            case OP_APPLY:
                if (has) {
                    u32 ids[CHAR_ATTRIB_APPLY_MAX] = { wordA, wordB };
                    CharCliAttribApply(agent, a % (CHAR_ATTRIB_APPLY_MAX + 1), ids, ids);
                }
                break;
            case OP_RESET:
                CharCliContextReset();
                states.clear();
                CharCliOnPlayerData(1, 1, words, L"P", 2);
                break;
            case OP_ACCESS: MissionCliOnAccessWords(wordA, wordB, a); break;
        }
        for (AgentId held : states)
            CheckState(held);
    }

    CharCliSetSendForTest(nullptr);
    PropContextSet(nullptr);
    PropContextDestroy(props);
    return 0;
}
