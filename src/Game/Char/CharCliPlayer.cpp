// CharCliPlayer: what the server's messages tell of players, monster classes and the controlled character's name.
#include "Game/Char/CharCliInt.h"
#include "Game/Char/CharCliForTest.h"
#include "Game/Char/CharCliMorale.h"
#include "Game/Char/CharCliStat.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"
#include "Engine/Text/Text.h"
#include "Game/AgentView/AgentView.h"

#include "Engine/Frame/Frame.h"

#include <string.h>

// Broadcasts to the windows.
#define UI_MSG_MINION_NAMED      0x1000001Eu    // {agent, name}
#define UI_MSG_AVAILABLE_REMOVED 0x10000037u    // {agent}

static CharCliClassOverrideProc s_classOverride;
static CharCliBroadcastProc     s_broadcastForTest;

void CharCliSetBroadcastForTest (CharCliBroadcastProc proc) {
    s_broadcastForTest = proc;
}

void CharCliBroadcast (u32 msgId, void * data) {
    if (s_broadcastForTest)
        s_broadcastForTest(msgId, data);
    FrameBroadcast(msgId, data, nullptr);
}

void CharCliSetClassOverrideProc (CharCliClassOverrideProc proc) {
    s_classOverride = proc;
}

//============================================================================
// Checks of the server's fields
//
// Each logs one Error naming the operation and refuses the message.
//============================================================================
CharCliContext * CharCliContextFor (const char * op) {
    CharCliContext * context = CharCliGetContext();
    if (!context)
        LogPrint(LOG_ERROR, "%s: no character client in this context, the message is dropped", op);
    return context;
}

static bool PlayerIdFits (const char * op, u32 playerId) {
    if (playerId & CHAR_CLASS_BASE_MASK) {
        LogPrint(LOG_ERROR, "%s (player 0x%08x): not a player id, the message is dropped", op, playerId);
        return false;
    }
    if (playerId >= CHAR_PLAYER_LIMIT) {
        LogPrint(LOG_ERROR, "%s (player %u): beyond the %u players the table holds, the message is dropped", op,
                 playerId, CHAR_PLAYER_LIMIT);
        return false;
    }
    return true;
}

static bool ClassIndexFits (const char * op, u32 classIndex) {
    if (classIndex >= CHAR_MONSTER_CLASS_LIMIT) {
        LogPrint(LOG_ERROR, "%s (class %u): beyond the %u classes the table holds, the message is dropped", op,
                 classIndex, CHAR_MONSTER_CLASS_LIMIT);
        return false;
    }
    return true;
}

bool CharCliAgentIdFits (const char * op, AgentId agent) {
    if (agent >= AGENT_ID_LIMIT) {
        LogPrint(LOG_ERROR, "%s (agent %u): no agent can have this id, the message is dropped", op, agent);
        return false;
    }
    return true;
}

// A text ends within its field.
static bool TextFits (const char * op, const wchar_t * text, unsigned chars) {
    for (unsigned i = 0; i < chars; ++i) {
        if (!text[i])
            return true;
    }
    LogPrint(LOG_ERROR, "%s: a text without its end, the message is dropped", op);
    return false;
}

//============================================================================
// Records
//============================================================================
static wchar_t * DupOrNull (const wchar_t * text) {
    return text[0] ? StrDup(text) : nullptr;
}

static void PlayerSetNames (CharCliPlayer * player, const wchar_t * name) {
    MemFree(player->name);
    MemFree(player->displayName);
    player->name = StrDup(name);
    // A literal parameter cannot break the coded string, whatever it holds.
    player->displayName = StrDup(TextBuildParams(CHAR_TEXT_PLAYER_NAME, TEXT_PARAM_STR1, name, TEXT_PARAM_END));
}

static CharCliPlayer * PlayerGrow (CharCliContext * context, PlayerId playerId) {
    context->players.GrowZeroed(playerId + 1);
    return &context->players[playerId];
}

static CharCliMonsterClass * ClassGrow (CharCliContext * context, u32 classIndex) {
    context->classes.GrowZeroed(classIndex + 1);
    return &context->classes[classIndex];
}

//============================================================================
// Monster classes (86, 87)
//============================================================================
void CharCliOnMonsterClass (u32 classIndex, const u32 words[CHAR_CLASS_WORDS], const wchar_t * name,
                            unsigned nameChars) {
    static const char kOp[] = "CharCliOnMonsterClass";
    CharCliContext * context = CharCliContextFor(kOp);
    if (!context || !ClassIndexFits(kOp, classIndex) || !TextFits(kOp, name, nameChars))
        return;
    // The name is shown as a coded text: one that is not would end the
    // process where it is built into another.
    if (name[0] && !TextValidateCoded(name)) {
        LogPrint(LOG_ERROR, "%s (class %u): the name is not a coded text, the message is dropped", kOp, classIndex);
        return;
    }
    CharCliMonsterClass * monsterClass = ClassGrow(context, classIndex);
    memcpy(monsterClass->words, words, sizeof(monsterClass->words));
    MemFree(monsterClass->name);
    monsterClass->name           = DupOrNull(name);
    monsterClass->compositeCount = 0;
}

void CharCliOnMonsterComposite (u32 classIndex, u32 count, const u32 * ids) {
    static const char kOp[] = "CharCliOnMonsterComposite";
    CharCliContext * context = CharCliContextFor(kOp);
    if (!context || !ClassIndexFits(kOp, classIndex))
        return;
    if (count > MONSTER_COMPOSITE_MAX_DWORDS) {
        LogPrint(LOG_ERROR, "%s (class %u): %u composite ids, at most %u, the message is dropped", kOp, classIndex,
                 count, MONSTER_COMPOSITE_MAX_DWORDS);
        return;
    }
    CharCliMonsterClass * monsterClass = ClassGrow(context, classIndex);
    memcpy(monsterClass->composite, ids, count * sizeof(u32));
    monsterClass->compositeCount = count;
}

//============================================================================
// Players (88, 89, 90) and the controlled character's name (175)
//============================================================================
void CharCliOnPlayerName (u32 playerId, const wchar_t * name, unsigned nameChars) {
    static const char kOp[] = "CharCliOnPlayerName";
    CharCliContext * context = CharCliContextFor(kOp);
    if (!context || !PlayerIdFits(kOp, playerId) || !TextFits(kOp, name, nameChars))
        return;
    CharCliPlayer * player = PlayerGrow(context, playerId);
    player->agent          = 0;
    memset(player->words, 0, sizeof(player->words));
    PlayerSetNames(player, name);
}

void CharCliOnPlayerData (u32 playerId, AgentId agent, const u32 words[CHAR_CLASS_WORDS], const wchar_t * name,
                          unsigned nameChars) {
    static const char kOp[] = "CharCliOnPlayerData";
    CharCliContext * context = CharCliContextFor(kOp);
    if (!context || !PlayerIdFits(kOp, playerId) || !CharCliAgentIdFits(kOp, agent) || !TextFits(kOp, name, nameChars))
        return;
    CharCliPlayer * player = PlayerGrow(context, playerId);
    player->agent          = agent;
    memcpy(player->words, words, sizeof(player->words));
    player->words[CHAR_CLASS_WORD_FLAGS] |= CHAR_CLASS_FLAG_PLAYER;
    PlayerSetNames(player, name);
    if (agent)
        AvCharSetStatusBytes(agent, player->words[CHAR_CLASS_WORD_STATUS_A], player->words[CHAR_CLASS_WORD_STATUS_B]);
}

void CharCliOnPlayerRemove (u32 playerId) {
    static const char kOp[] = "CharCliOnPlayerRemove";
    CharCliContext * context = CharCliContextFor(kOp);
    if (!context || !PlayerIdFits(kOp, playerId))
        return;
    AgentId agent = PlayerGrow(context, playerId)->agent;
    if (agent)
        CharCliOnAgentRemove(agent);
    // The agent's removal may have grown a table: take the record afresh.
    CharCliPlayer * player = &context->players[playerId];
    player->agent          = 0;
    memset(player->words, 0, sizeof(player->words));
    player->leader         = 0;
    player->displayedTitle = 0;
    player->flags          = 0;
    MemFree(player->group.members);
    player->group = CharCliPlayerGroup{};
    // The names stay: chat lines of the player still name it.
}

//============================================================================
// Player groups (176, 177)
//============================================================================
void PlayerGroupSetState (CharCliPlayerGroup * group, PlayerId leader, u32 state) {
    group->leader = leader;
    group->state  = state;
    for (unsigned i = 0; i < group->memberCount; ++i)
        CharCliBroadcast(UI_MSG_CHAR_PLAYER_GROUP, (void *)(uintptr_t)group->members[i]);
}

bool PlayerGroupAddMember (CharCliPlayerGroup * group, PlayerId playerId) {
    // A player joins a group once, so that the list stays within the player
    // ids however the server's links come.
    for (unsigned i = 0; i < group->memberCount; ++i) {
        if (group->members[i] == playerId) {
            LogPrint(LOG_ERROR, "PlayerGroupAddMember (player %u, leader %u): already a member, not added again",
                     playerId, group->leader);
            return false;
        }
    }
    group->members = (PlayerId *)MEM_REALLOC(group->members, (group->memberCount + 1) * sizeof(PlayerId));
    group->members[group->memberCount++] = playerId;
    return true;
}

bool PlayerGroupRemoveMember (CharCliPlayerGroup * group, PlayerId playerId) {
    for (unsigned i = 0; i < group->memberCount; ++i) {
        if (group->members[i] == playerId) {
            group->members[i] = group->members[--group->memberCount];
            return true;
        }
    }
    return false;
}

void CharCliOnPlayerGroupState (u32 playerId, u32 state) {
    static const char kOp[] = "CharCliOnPlayerGroupState";
    CharCliContext * context = CharCliContextFor(kOp);
    if (!context || !PlayerIdFits(kOp, playerId))
        return;
    PlayerGroupSetState(&PlayerGrow(context, playerId)->group, playerId, state);
}

void CharCliOnPlayerLink (u32 playerId, u32 leader) {
    static const char kOp[] = "CharCliOnPlayerLink";
    CharCliContext * context = CharCliContextFor(kOp);
    if (!context || !PlayerIdFits(kOp, playerId) || !PlayerIdFits(kOp, leader))
        return;
    // Both records at once: growing for one must not move the other.
    PlayerGrow(context, playerId > leader ? playerId : leader);
    CharCliPlayer * player = &context->players[playerId];
    PlayerId        old    = player->leader;
    if (old == leader)
        return;
    // Leader 0 is nobody: it has no group to leave or join.
    if (old)
        PlayerGroupRemoveMember(&context->players[old].group, playerId);
    player->leader = leader;
    if (leader)
        PlayerGroupAddMember(&context->players[leader].group, playerId);
    CharCliBroadcast(UI_MSG_CHAR_PLAYER_GROUP, (void *)(uintptr_t)playerId);
}

void CharCliOnControlledName (const wchar_t * name, unsigned nameChars) {
    static const char kOp[] = "CharCliOnControlledName";
    CharCliContext * context = CharCliContextFor(kOp);
    if (!context || !TextFits(kOp, name, nameChars))
        return;
    MemFree(context->controlledName);
    context->controlledName = StrDup(name);
}

//============================================================================
// Agents (62, 174)
//============================================================================
void CharCliOnAgentRemove (AgentId agent) {
    static const char kOp[] = "CharCliOnAgentRemove";
    CharCliContext * context = CharCliContextFor(kOp);
    if (!context)
        return;
    CharCliMinionRemove(context, agent);
    AvCharResetPending(agent);
    if (agent < context->agents.Count()) {
        CharCliAgentRecord * record = &context->agents[agent];
        MemFree(record->name);
        *record = CharCliAgentRecord{};
    }
    if (CharCliAvailableRemove(context, agent)) {
        u32 data[1] = { agent };
        CharCliBroadcast(UI_MSG_AVAILABLE_REMOVED, data);
    }
}

void CharCliOnAgentForget (AgentId agent) {
    CharCliContext * context = CharCliContextFor("CharCliOnAgentForget");
    if (!context)
        return;
    CharCliAttribForget(context, agent);
    CharCliBuffForget(context, agent);
    CharCliHeroForget(context, agent);
    CharCliPetForget(context, agent);
    CharCliProfessionForget(context, agent);
    CharCliSkillRemoveAgent(context, agent);
    CharCliStatForget(context, agent);
}

void CharCliOnAgentWord (AgentId agent, u32 appearance) {
    static const char kOp[] = "CharCliOnAgentWord";
    CharCliContext * context = CharCliContextFor(kOp);
    if (!context)
        return;
    if (CharCliAgentRecord * record = CharCliAgentRecordGrow(context, kOp, agent))
        record->appearanceOverride = appearance;
}

void CharCliOnAgentName (AgentId agent, const wchar_t * name, unsigned nameChars) {
    static const char kOp[] = "CharCliOnAgentName";
    CharCliContext * context = CharCliContextFor(kOp);
    if (!context || !CharCliAgentIdFits(kOp, agent) || !TextFits(kOp, name, nameChars))
        return;
    // Shown as a coded text, as the class names are.
    if (name[0] && !TextValidateCoded(name)) {
        LogPrint(LOG_ERROR, "%s (agent %u): the name is not a coded text, the message is dropped", kOp, agent);
        return;
    }
    CharCliAgentRecord * record  = CharCliAgentRecordGrow(context, kOp, agent);
    bool                 changed = !record->name || StrCmp(record->name, name);
    MemFree(record->name);
    record->name = StrDup(name);
    if (changed && CharCliAgentIsListed(agent)) {
        struct {
            u32             agent;
            const wchar_t * name;
        } data = { agent, record->name };
        CharCliBroadcast(UI_MSG_MINION_NAMED, &data);
    }
}

void CharCliOnMinionAdd (AgentId agent, u32 owner, u32 classId) {
    static const char kOp[] = "CharCliOnMinionAdd";
    CharCliContext * context = CharCliContextFor(kOp);
    if (!context || !CharCliAgentIdFits(kOp, agent))
        return;
    // The entry's class is read as a monster's.
    if ((classId & CHAR_CLASS_BASE_MASK) != CHAR_CLASS_MONSTER_BASE) {
        LogPrint(LOG_ERROR, "%s (agent %u): class 0x%08x is not a monster's, the message is dropped", kOp, agent,
                 classId);
        return;
    }
    if (CharCliAgentIsListed(agent))
        return;
    unsigned index = 0;
    while (index < context->minions.Count() && context->minions[index].agent < agent)
        ++index;
    context->minions.Insert(index, CharCliMinion{ agent, owner, classId });
    CharCliMinionTellParties(context->minions[index], true);
}

void CharCliOnOwnTeam (u32 teamToken) {
    if (CharCliContext * context = CharCliContextFor("CharCliOnOwnTeam"))
        context->playerTeamToken = teamToken;
}

void CharCliOnAgentClassOverride (AgentId agent, u32 classIndex) {
    static const char kOp[] = "CharCliOnAgentClassOverride";
    if (!CharCliContextFor(kOp) || !ClassIndexFits(kOp, classIndex))
        return;
    AgentDefId def    = 0;
    uintptr_t  object = 0;
    if (!AgentGetInfo(agent, &def, &object)) {
        LogPrint(LOG_ERROR, "%s (agent %u): no such agent, the message is dropped", kOp, agent);
        return;
    }
    if (def != VD_AGENTDEF_CHAR) {
        LogPrint(LOG_ERROR, "%s (agent %u): an agent of definition %u, not a character, the message is dropped", kOp,
                 agent, def);
        return;
    }
    u32 classId = classIndex ? CHAR_CLASS_MONSTER_BASE + classIndex : 0;
    if (s_classOverride)
        s_classOverride(object, classId);
    if (classIndex)
        AvCharSetScale(agent, classId);
    else
        AvCharRecreateComposite(agent);
}

//============================================================================
// Player flags (60) and displayed titles (244)
//============================================================================
#define UI_MSG_PLAYER_TITLE 0x10000064u     // {player, title}
#define UI_MSG_PLAYER_FLAGS 0x10000067u     // {player, set, clear, flags}

void CharCliOnPlayerFlags (u32 playerId, u32 set, u32 clear) {
    static const char kOp[] = "CharCliOnPlayerFlags";
    CharCliContext * context = CharCliContextFor(kOp);
    if (!context || !PlayerIdFits(kOp, playerId))
        return;
    CharCliPlayer * player = PlayerGrow(context, playerId);
    player->flags          = (player->flags & ~clear) | set;
    u32 data[4]            = { playerId, set, clear, player->flags };
    CharCliBroadcast(UI_MSG_PLAYER_FLAGS, data);
}

void CharCliOnPlayerTitle (u32 playerId, u32 title) {
    static const char kOp[] = "CharCliOnPlayerTitle";
    CharCliContext * context = CharCliContextFor(kOp);
    if (!context || !PlayerIdFits(kOp, playerId))
        return;
    PlayerGrow(context, playerId)->displayedTitle = title;
    u32 data[2]                                   = { playerId, title };
    CharCliBroadcast(UI_MSG_PLAYER_TITLE, data);
}
