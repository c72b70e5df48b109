// CharCliRecvFuzz: the game server's character messages 48 to 253, decoded by the game channel's tables and handed to the character client's handlers beside the agents they name, with the client's tables checked after each piece.
#include "FuzzGameConn.h"

#include "Base/Rtl/Prop.h"
#include "Engine/Agent/AgentInt.h"
#include "Engine/Agent/AgentMsg.h"
#include "Engine/Text/Text.h"
#include "Game/AgentView/AvForTest.h"
#include "Game/Char/CharCliHero.h"
#include "Game/Char/CharCliInt.h"
#include "Game/Char/CharCliMsg.h"
#include "Game/Char/CharCliQuest.h"
#include "Game/Mission/MissionCliForTest.h"

// Agents of the other clients' kinds: the agent id is the user word.
static void FuzzRecvNotify (const AgentNotify * notify) {
    FUZZ_CHECK(notify->targetAgent && notify->targetAgent < AGENT_ID_LIMIT);
}

static void FuzzRecvFactory (AgentId agent, u32 creationWord, u32 serverData, AgentNotifyProc * notifyProc,
                             uintptr_t * userWord, float visibilityRadius[3], u32 visibilityMask[3]) {
    *notifyProc = FuzzRecvNotify;
    *userWord   = agent;
}

// What the tables hold after any stream: ids within their limits, texts
// that end, and one current challenge among those held.
static void CheckRecvTables () {
    CharCliContext * context = CharCliGetContext();
    FUZZ_CHECK(context);
    FUZZ_CHECK(context->players.Count() <= CHAR_PLAYER_LIMIT);
    FUZZ_CHECK(context->classes.Count() <= CHAR_MONSTER_CLASS_LIMIT);
    FUZZ_CHECK(context->agents.Count() <= AGENT_ID_LIMIT);
    for (u32 index = 0; index < context->classes.Count(); ++index)
        FUZZ_CHECK(context->classes[index].compositeCount <= MONSTER_COMPOSITE_MAX_DWORDS);
    FUZZ_CHECK(CharCliGetControlledAgentId() < AGENT_ID_LIMIT);
    for (unsigned i = 1; i < context->availableAgents.Count(); ++i)
        FUZZ_CHECK(context->availableAgents[i - 1] < context->availableAgents[i]);

    u32 cursor = 0;
    while (const CharCliHeroData * hero = HeroEnumData(&cursor))
        FUZZ_CHECK(FuzzTextEnds(hero->name, CHAR_HERO_NAME_CHARS + 1));
    cursor = 0;
    while (const CharCliHeroActive * active = HeroEnumActivated(&cursor)) {
        FUZZ_CHECK(active->agent && active->aiMode < CHAR_AI_MODES);
        const CharCliHeroData * hero = HeroGetData(active->hero);
        FUZZ_CHECK(hero && hero->agentId == active->agent);
    }

    cursor           = 0;
    bool currentHeld = false;
    u32  currentId   = 0;
    bool hasCurrent  = CharCliGetCurrentMarker(&currentId, nullptr, nullptr);
    for (u32 id; (id = CharCliQuestEnum(&cursor)) != CHAR_QUEST_ENUM_END;) {
        CharCliQuestInfo info = {};
        CharCliQuestGetInfo(id, &info);
        FUZZ_CHECK(info.name && info.text2);
        currentHeld = currentHeld || id == currentId;
    }
    FUZZ_CHECK(!hasCurrent || currentHeld);
}

// The input: one byte naming the controlled player (the mission client's
// player id), one byte choosing where the stream splits in two, one byte of
// frame time (x 16 ms) between the pieces, then the stream as the decoder
// sees it after deciphering: the agents' messages and the character
// client's. Characters are the character client's own objects.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t * data, size_t size) {
    if (size < 3 || size > 1 << 16)
        return 0;
    static bool s_registered = [] {
        AgentRegister();
        AgentMsgRegister();
        MissionCliRegister();
        CharCliRegister();
        CharCliMsgRegister();
        return true;
    }();
    (void)s_registered;

    PropContext * props = PropContextCreate(PROP_FLAG_INTERACTIVE);
    PropContextSet(props);
    for (AgentDefId def = VD_AGENTDEF_CHAR + 1; def <= 3; ++def)
        AgentRegisterDef(def, FuzzRecvFactory);
    const float rect[4] = { 0, 0, 4096, 4096 };
    AgentSetWorldRect(rect);
    MissionCliSetPlayerIdForTest(data[0]);

    MsgConn * conn = FuzzGameConnOpen();
    FuzzGameConnFeed(conn, data + 3, (unsigned)size - 3, data[1], (u32)data[2] * 16, CheckRecvTables);
    FuzzGameConnClose(conn);

    // A new game starts from empty tables (the controlled character's
    // lookup in the check grows the player table again).
    CharCliContextReset();
    CharCliContext * context = CharCliGetContext();
    FUZZ_CHECK(!context->players.Count() && !context->classes.Count() && !context->availableAgents.Count());
    u32 cursor = 0;
    FUZZ_CHECK(!HeroEnumData(&cursor) && CharCliQuestEnum(&cursor) == CHAR_QUEST_ENUM_END);
    CheckRecvTables();

    AgentClear(1);
    TextFrameCleanup();
    PropContextSet(nullptr);
    PropContextDestroy(props);
    AvResetForTest();
    return 0;
}
