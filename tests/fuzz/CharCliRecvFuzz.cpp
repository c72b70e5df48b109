// CharCliRecvFuzz: the game server's character messages 48 to 253, decoded by the game channel's tables and handed to the character client's handlers over a scripted agent world, with the client's tables checked after each piece.
#include "FuzzGameConn.h"

#include "Base/Rtl/Prop.h"
#include "Engine/Agent/AgentInt.h"
#include "Engine/Agent/AgentMsg.h"
#include "Engine/Text/Text.h"
#include "Game/Char/CharCliAttrib.h"
#include "Game/Char/CharCliHero.h"
#include "Game/Char/CharCliInt.h"
#include "Game/Char/CharCliMap.h"
#include "Game/Char/CharCliMsg.h"
#include "Game/Char/CharCliQuest.h"
#include "Game/Char/CharData.h"
#include "Game/Mission/MissionCliForTest.h"

static void FuzzRecvNotify (const AgentNotify * notify) {
    FUZZ_CHECK(notify->targetAgent && notify->targetAgent < AGENT_ID_LIMIT);
}

static void FuzzRecvFactory (AgentId agent, u32 creationWord, u32 serverData, AgentNotifyProc * notifyProc,
                             uintptr_t * userWord, float visibilityRadius[3], u32 visibilityMask[3]) {
    *notifyProc = FuzzRecvNotify;
    *userWord   = agent;
}

static void FuzzRecvClassOverride (uintptr_t object, u32 classId) {
    FUZZ_CHECK(object < AGENT_ID_LIMIT);
}

static bool FuzzRecvTextEnds (const wchar_t * text, unsigned chars) {
    for (unsigned i = 0; i < chars; ++i) {
        if (!text[i])
            return true;
    }
    return false;
}

// What the tables hold after any stream: ids within their limits, texts
// that end, attribute ranks within their range, one current challenge
// among those held.
static void CheckRecvTables () {
    CharCliContext * context = CharCliGetContext();
    FUZZ_CHECK(context);
    FUZZ_CHECK(context->players.Count() <= CHAR_PLAYER_LIMIT);
    FUZZ_CHECK(context->classes.Count() <= CHAR_MONSTER_CLASS_LIMIT);
    FUZZ_CHECK(context->agents.Count() <= AGENT_ID_LIMIT);
    for (u32 index = 0; index < context->classes.Count(); ++index)
        FUZZ_CHECK(context->classes[index].compositeCount <= MONSTER_COMPOSITE_MAX_DWORDS);
    FUZZ_CHECK(CharCliGetControlledAgentId() < AGENT_ID_LIMIT);

    u32 cursor = 0;
    while (const CharCliHeroData * hero = HeroEnumData(&cursor))
        FUZZ_CHECK(FuzzRecvTextEnds(hero->name, CHAR_HERO_NAME_CHARS + 1));

    cursor          = 0;
    bool currentHeld = false;
    u32  currentId   = 0;
    CharCliPoint position;
    u32          map;
    bool         hasCurrent = CharCliGetCurrentMarker(&currentId, &position, &map);
    for (u32 id; (id = CharCliQuestEnum(&cursor)) != CHAR_QUEST_ENUM_END;) {
        CharCliQuestInfo info = {};
        CharCliQuestGetInfo(id, &info);
        FUZZ_CHECK(info.name && info.text2);
        currentHeld = currentHeld || id == currentId;
    }
    FUZZ_CHECK(!hasCurrent || !currentId || currentHeld);

    for (AgentId agent = 0; agent < 16; ++agent) {
        unsigned attribCursor = 0;
        while (const CharCliAttribEntry * entry = CharCliAttribEnum(agent, &attribCursor)) {
            FUZZ_CHECK(entry->attrib < CHAR_ATTRIBS);
            FUZZ_CHECK(entry->baseValue >= 0 && entry->baseValue <= CHAR_ATTRIB_RANK_MAX);
        }
    }
}

// The input: one byte naming the controlled player, one byte choosing where
// the stream splits in two, one byte of frame time (x 16 ms) between the
// pieces, then the stream as the decoder sees it after deciphering: the
// agents' messages and the character client's.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t * data, size_t size) {
    if (size < 3 || size > 1 << 16)
        return 0;
    static bool s_registered = [] {
        AgentRegister();
        AgentMsgRegister();
        MissionCliRegister();
        CharCliRegister();
        CharCliMsgRegister();
        CharCliSetClassOverrideProc(FuzzRecvClassOverride);
        return true;
    }();
    (void)s_registered;

    PropContext * props = PropContextCreate(PROP_FLAG_INTERACTIVE);
    PropContextSet(props);
    for (AgentDefId def = 1; def <= 3; ++def)
        AgentRegisterDef(def, FuzzRecvFactory);
    const float rect[4] = { 0, 0, 4096, 4096 };
    AgentSetWorldRect(rect);
    MissionCliSetPlayerIdForTest(data[0]);

    MsgConn * conn = FuzzGameConnOpen();
    FuzzGameConnFeed(conn, data + 3, (unsigned)size - 3, data[1], (u32)data[2] * 16, CheckRecvTables);
    FuzzGameConnClose(conn);

    CharCliContextReset();
    CheckRecvTables();
    AgentClear(1);
    TextFrameCleanup();
    PropContextSet(nullptr);
    PropContextDestroy(props);
    return 0;
}
