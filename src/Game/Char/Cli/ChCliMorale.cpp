// ChCliMorale: the morale module: the morale of each agent.
#include "Game/Char/CharCliInt.h"
#include "Game/Char/CharCliMorale.h"

#include "Base/Rtl/Hash.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"

#include <new>

// The table starts with this many slots, an agent's slot its low bits.
#define MORALE_SLOTS 8

// One agent's morale; made on its first value, kept until the game ends.
struct MoraleNode {
    AgentId   agent;
    THashLink hashLink;
    int       morale;
};

struct CharMoraleModule {
    HASH_DECL(MoraleNode, hashLink) table;
};

//============================================================================
// The table
//============================================================================
static MoraleNode * MoraleFind (const CharMoraleModule * module, AgentId agent) {
    // The agent id is its own hash: agents spread over the slots by their low bits.
    return (MoraleNode *)module->table.FindIf(agent, [agent](void * node) {
        return ((const MoraleNode *)node)->agent == agent;
    });
}

static void MoraleEmpty (CharMoraleModule * module) {
    while (MoraleNode * node = module->table.Head()) {
        module->table.HashRemove(node);
        node->~MoraleNode();
        MemFree(node);
    }
}

static void MoraleSet (CharMoraleModule * module, AgentId agent, int morale) {
    MoraleNode * node = MoraleFind(module, agent);
    if (!node) {
        node        = new (MEM_ALLOCZ(sizeof(MoraleNode))) MoraleNode;
        node->agent = agent;
        module->table.HashAdd(node, agent);
    }
    node->morale = morale;
    u32 data[2]  = { agent, (u32)morale };
    CharCliBroadcast(UI_MSG_CHAR_MORALE, data);
}

static int MoraleGet (const CharMoraleModule * module, AgentId agent) {
    const MoraleNode * node = MoraleFind(module, agent);
    return node ? node->morale : 0;
}

//============================================================================
// The context's module
//============================================================================
void CharCliMoraleInit (CharCliContext * context) {
    CharCliAreaNew(context->morale);
    context->morale->table.HashSetSlotCount(MORALE_SLOTS);
}

void CharCliMoraleFree (CharCliContext * context) {
    if (!context->morale)
        return;
    MoraleEmpty(context->morale);
    CharCliAreaDelete(context->morale);
}

void CharCliMoraleReset (CharCliContext * context) {
    MoraleEmpty(context->morale);
}

//============================================================================
// Operations
//============================================================================
void CharCliOnMorale (AgentId agent, int morale) {
    static const char kOp[] = "CharCliOnMorale";
    CharCliContext * context = CharCliContextFor(kOp);
    if (!context)
        return;
    // Every agent ever reported keeps a node: only real agent ids may make one.
    if (agent >= AGENT_ID_LIMIT) {
        LogPrint(LOG_ERROR, "%s (agent %u, morale %d): no agent can have this id, the message is dropped", kOp, agent,
                 morale);
        return;
    }
    MoraleSet(context->morale, agent, morale);
}

int CharCliGetMorale (AgentId agent) {
    CharCliContext * context = CharCliGetContext();
    return context ? MoraleGet(context->morale, agent) : 0;
}
