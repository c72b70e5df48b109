// CharCliEventFuzz: the server's agent events, agent values, equipment, statuses and ceilings fed to the character client over real character base objects, the item client and the agent view.
#include "FuzzUtil.h"

#include "Base/Rtl/Prop.h"
#include "Engine/Agent/AgentInt.h"
#include "Game/AgentView/AvForTest.h"
#include "Game/Char/CharCliInt.h"
#include "Game/Item/ItemCliInt.h"
#include "Game/Mission/MissionCliForTest.h"

// The characters every run starts with, agents 1..FUZZ_CHARS.
#define FUZZ_CHARS 8

// The items every run starts with, ids 1..FUZZ_ITEMS: {model file, kind}:
// bundles, costumes of the body and the head with and without auras, and a
// plain item; ids above them are items the item client does not know.
static const u32 kItems[][2] = {
    { 1, 6 }, { 2, 6 }, { 3803, 12 }, { 3843, 12 }, { 3980, 12 }, { 4350, 12 }, { 4360, 12 }, { 77, 2 },
};
#define FUZZ_ITEMS (sizeof(kItems) / sizeof(kItems[0]))

static void CreateChar (AgentId id) {
    AgentCreateParams params = {};
    params.id                = id;
    params.def               = VD_AGENTDEF_CHAR;
    params.creationWord      = CHAR_CLASS_MONSTER_BASE + 1;
    params.position          = MapPoint{ 100.0f + id, 100.0f, 0, 0 };
    params.facing[0]         = 1;
    params.maxSpeed          = 300;
    params.moveSpeed         = 1;
    params.boundingRadius    = 10;
    params.targetPoint       = AgentInvalidPoint();
    params.segmentPoint      = AgentInvalidPoint();
    for (unsigned world = 0; world < WORLD_COUNT; ++world) {
        params.world = world;
        FUZZ_CHECK(AgentCreate(params));
    }
    AgNotifyDispatch();
}

// What holds after any record: tables within their limits, nothing staged
// after an event that consumes the staging, props only as told.
static void CheckContext (const CharCliContext * context, u32 op, AgentId agent, u32 type) {
    FUZZ_CHECK(context->pools.count <= CHAR_POOL_AGENT_LIMIT);
    FUZZ_CHECK(context->agents.Count() <= AGENT_ID_LIMIT);
    FUZZ_CHECK(context->positionalSounds.Count() <= CHAR_POSITIONAL_SOUNDS_MAX);
    if (op == 0 && agent < CHAR_POOL_AGENT_LIMIT && (type == 22 || type == 28) &&
        !(context->clientFlags & CHAR_CLIENT_FLAG_SYNTH)) {
        for (u32 word : context->staging)
            FUZZ_CHECK(!word);
    }
}

// The input: records of CHAR_EVENT_FUZZ_RECORD bytes, {operation, agent,
// code, source, word a, word b}: the agent is the byte's low 6 bits (1..8
// are characters), or with its top bit an id at or above the agents' limit;
// the code is the event type, value channel or prop; the words are the
// value (a float for values, ceilings and their second word), the item ids
// of the equipment (a byte each) or the client flags.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t * data, size_t size) {
    if (size > 1 << 14)
        return 0;
    static bool s_registered = [] {
        AgentRegister();
        MissionCliRegister();
        ItemCliRegister();
        CharCliRegister();
        return true;
    }();
    (void)s_registered;

    PropContext * props = PropContextCreate(PROP_FLAG_INTERACTIVE);
    PropContextSet(props);
    const float rect[4] = { 0, 0, 4096, 4096 };
    AgentSetWorldRect(rect);
    MissionCliSetPlayerIdForTest(0);
    const u32 words[CHAR_CLASS_WORDS] = {};
    CharCliOnMonsterClass(1, words, L"", 1);
    for (AgentId id = 1; id <= FUZZ_CHARS; ++id)
        CreateChar(id);
    for (ItemId id = 1; id <= FUZZ_ITEMS; ++id) {
        bool existed = false;
        FUZZ_CHECK(ItemCliItemDefine(id, kItems[id - 1][0], kItems[id - 1][1], 0, 0, 0, 0, 0, 1, &existed));
    }

    CharCliContext * context = CharCliGetContext();
    FuzzBlock        block(data, (unsigned)size);
    for (unsigned at = 0; at + CHAR_EVENT_FUZZ_RECORD <= block.bytes; at += CHAR_EVENT_FUZZ_RECORD) {
        const uint8_t * r      = block.data + at;
        const AgentId   agent  = (r[1] & 0x80) ? AGENT_ID_LIMIT + (r[1] & 0x7F) * 0x01000000u : (r[1] & 0x3F);
        const u32       code   = r[2];
        const AgentId   source = r[3] == 0xFF ? FuzzReadWord(r + 8) : r[3];
        const u32       op     = r[0] % 10;
        switch (op) {
            case 0: CharCliOnAgentEvent(code, agent, source, FuzzReadWord(r + 4)); break;
            case 1: CharCliOnAgentFloat(code, agent, source, FuzzReadFloat(r + 4)); break;
            case 2: CharCliOnEquipProp(agent, code, r[4]); break;
            case 3: {
                const u32 items[9] = { r[4], r[5], r[6], r[7], r[8], r[9], r[10], r[11], r[3] };
                CharCliOnEquipAll(agent, items);
                break;
            }
            case 4: CharCliOnAgentValueA(agent, FuzzReadWord(r + 4)); break;
            case 5: CharCliOnAgentValueB(agent, FuzzReadWord(r + 4)); break;
            case 6: CharCliOnAgentScale(agent, FuzzReadFloat(r + 4), FuzzReadFloat(r + 8)); break;
            case 7: context->clientFlags = FuzzReadWord(r + 4); break;
            case 8: CharCliOnPositionalSound(MapPoint{ FuzzReadFloat(r + 4), FuzzReadFloat(r + 8), code, 0 }, source); break;
            case 9: AvFrameUpdate(); break;
        }
        CheckContext(context, op, agent, code);
    }
    CharCliContextReset();
    FUZZ_CHECK(!context->positionalSounds.Count());

    AgentClear(1);
    PropContextSet(nullptr);
    PropContextDestroy(props);
    AvResetForTest();
    return 0;
}
