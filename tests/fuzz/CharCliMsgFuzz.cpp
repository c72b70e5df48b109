// CharCliMsgFuzz: the game server's player, class, agent-name and minion messages of the character client, decoded by the game channel's tables and applied to its tables over a scripted agent world.
#include "FuzzGameConn.h"

#include "Base/Rtl/Prop.h"
#include "Engine/Agent/AgentInt.h"
#include "Engine/Agent/AgentMsg.h"
#include "Engine/Text/Text.h"
#include "Game/Char/CharCliInt.h"
#include "Game/Char/CharCliMsg.h"
#include "Game/Mission/MissionCliForTest.h"
#include "Net/Msg/MsgConnInt.h"

// The agents' objects: the agent id is the user word.
static void FuzzCharNotify (const AgentNotify * notify) {
    FUZZ_CHECK(notify->targetAgent && notify->targetAgent < AGENT_ID_LIMIT);
    FUZZ_CHECK(notify->targetUser == notify->targetAgent);
}

static void FuzzCharFactory (AgentId agent, u32 creationWord, u32 serverData, AgentNotifyProc * notifyProc,
                             uintptr_t * userWord, float visibilityRadius[3], u32 visibilityMask[3]) {
    *notifyProc = FuzzCharNotify;
    *userWord   = agent;
}

// Message 174 reaches only character agents, with a monster class or none.
static void FuzzClassOverride (uintptr_t object, u32 classId) {
    AgentDefId def  = 0;
    uintptr_t  user = 0;
    FUZZ_CHECK(object < AGENT_ID_LIMIT && AgentGetInfo((AgentId)object, &def, &user));
    FUZZ_CHECK(def == VD_AGENTDEF_CHAR && user == object);
    FUZZ_CHECK(!classId || (classId & CHAR_CLASS_BASE_MASK) == CHAR_CLASS_MONSTER_BASE);
}

// What every table holds after any stream: ids within their limits, texts
// that end, coded texts that are valid, and lookups that answer.
static void CheckTables () {
    CharCliContext * context = CharCliGetContext();
    FUZZ_CHECK(context);
    FUZZ_CHECK(context->players.Count() <= CHAR_PLAYER_LIMIT);
    FUZZ_CHECK(context->classes.Count() <= CHAR_MONSTER_CLASS_LIMIT);
    FUZZ_CHECK(context->agents.Count() <= AGENT_ID_LIMIT);
    for (PlayerId playerId = 0; playerId < context->players.Count(); ++playerId) {
        const CharCliPlayer & player = context->players[playerId];
        FUZZ_CHECK(player.agent < AGENT_ID_LIMIT);
        FUZZ_CHECK(!player.displayName == !player.name);
        if (player.name) {
            FUZZ_CHECK(FuzzTextEnds(player.name, 32));
            FUZZ_CHECK(TextValidateCoded(player.displayName));
            // The first record from 1 upwards with the name.
            PlayerId found = CharCliFindPlayerByName(player.name);
            FUZZ_CHECK(!playerId || (found && found <= playerId));
        }
        const wchar_t * name = CharCliPlayerGetName(playerId);
        FUZZ_CHECK(!name || name == context->controlledName || TextValidateCoded(name));
        FUZZ_CHECK(CharCliGetClassRecord(CHAR_CLASS_PLAYER_BASE + playerId) == player.words);
    }
    for (u32 index = 0; index < context->classes.Count(); ++index) {
        const CharCliMonsterClass & monsterClass = context->classes[index];
        FUZZ_CHECK(monsterClass.compositeCount <= MONSTER_COMPOSITE_MAX_DWORDS);
        FUZZ_CHECK(!monsterClass.name || TextValidateCoded(monsterClass.name));
        FUZZ_CHECK(CharCliGetClassRecord(CHAR_CLASS_MONSTER_BASE + index) == monsterClass.words);
    }
    // Minion entries: one per agent, sorted, of monster classes; the agents'
    // names end and are valid coded texts.
    for (unsigned i = 0; i < context->minions.Count(); ++i) {
        const CharCliMinion & minion = context->minions[i];
        FUZZ_CHECK(minion.agent < AGENT_ID_LIMIT);
        FUZZ_CHECK(!i || context->minions[i - 1].agent < minion.agent);
        FUZZ_CHECK((minion.classId & CHAR_CLASS_BASE_MASK) == CHAR_CLASS_MONSTER_BASE);
        FUZZ_CHECK(CharCliAgentIsListed(minion.agent));
    }
    for (AgentId agent = 0; agent < context->agents.Count(); ++agent) {
        const wchar_t * name = context->agents[agent].name;
        FUZZ_CHECK(!name || (FuzzTextEnds(name, 32) && (!name[0] || TextValidateCoded(name))));
    }
    FUZZ_CHECK(!context->controlledName || FuzzTextEnds(context->controlledName, 32));
    // The name callback of coded texts takes any id.
    FUZZ_CHECK(!CharCliPlayerGetName(0x10000000u | context->players.Count()));
    AgentId controlled = CharCliGetControlledAgentId();
    FUZZ_CHECK(controlled < AGENT_ID_LIMIT);
}

// The input: one byte naming the controlled player (the mission client's
// player id), one byte choosing where the stream splits in two (scaled over
// its length), one byte of frame time (x 16 ms) run between the two pieces,
// then the stream as the decoder sees it after deciphering: the agents'
// messages and the character client's.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t * data, size_t size) {
    if (size < 3 || size > 1 << 16)
        return 0;
    static bool s_registered = [] {
        AgentRegister();
        AgentMsgRegister();
        MissionCliRegister();
        CharCliRegister();
        CharCliMsgRegister();
        CharCliSetClassOverrideProc(FuzzClassOverride);
        return true;
    }();
    (void)s_registered;

    PropContext * props = PropContextCreate(PROP_FLAG_INTERACTIVE);
    PropContextSet(props);
    for (AgentDefId def = 1; def <= 3; ++def)
        AgentRegisterDef(def, FuzzCharFactory);
    const float rect[4] = { 0, 0, 4096, 4096 };
    AgentSetWorldRect(rect);
    MissionCliSetPlayerIdForTest(data[0]);

    MsgConn * conn = FuzzGameConnOpen();
    FuzzGameConnFeed(conn, data + 3, (unsigned)size - 3, data[1], (u32)data[2] * 16, CheckTables);
    FuzzGameConnClose(conn);

    // A new game starts from empty tables.
    CharCliContextReset();
    CharCliContext * context = CharCliGetContext();
    FUZZ_CHECK(!context->players.Count() && !context->classes.Count() && !context->agents.Count());
    FUZZ_CHECK(!context->minions.Count() && !context->availableAgents.Count());
    FUZZ_CHECK(!context->controlledName && !CharCliGetControlledAgentId());

    AgentClear(1);
    TextFrameCleanup();
    PropContextSet(nullptr);
    PropContextDestroy(props);
    return 0;
}
