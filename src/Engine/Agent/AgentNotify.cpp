// AgentNotify: the notification registry of the agents' owners and the double-buffered queue that delivers what happens to agents.
#include "Engine/Agent/AgentInt.h"

#include "Base/Rtl/Assert.h"

static AgNotifyQueue * GetQueue () {
    return &AgentGetContext()->notifyQueue;
}

void AgNotifyRegister (AgentId agent, AgentNotifyProc func, uintptr_t userWord) {
    ASSERT_TEXT(agent, "agent");
    ASSERT_TEXT(func, "func");
    AgNotifyQueue * queue = GetQueue();
    queue->registry.GrowZeroed(agent + 1);
    queue->registry[agent].func     = func;
    queue->registry[agent].userWord = userWord;
}

void AgNotifyUnregister (AgentId agent) {
    ASSERT_TEXT(agent, "agent");
    AgNotifyQueue * queue = GetQueue();
    if (agent >= queue->registry.Count())
        return;
    queue->registry[agent].func     = nullptr;
    queue->registry[agent].userWord = 0;
}

static AgNotifyReg Registered (const AgNotifyQueue * queue, AgentId agent) {
    if (agent < queue->registry.Count())
        return queue->registry[agent];
    return AgNotifyReg{ nullptr, 0 };
}

void AgNotifyRaise (u32 code, const Agent * target, const Agent * other, u32 data) {
    ASSERT_TEXT(target, "target");
    // An agent on its way out hears nothing more, and nobody hears of it.
    if (AgIsDestroying(target) || (other && AgIsDestroying(other)))
        return;
    AgNotifyQueue * queue = GetQueue();
    AgNotifyReg     reg   = Registered(queue, target->id);

    AgNotifyEntry entry;
    entry.func = reg.func;
    ASSERT_TEXT(entry.func, "entry.func");
    entry.record.code        = code;
    entry.record.targetAgent = target->id;
    entry.record.targetDef   = target->def;
    entry.record.targetUser  = reg.userWord;
    entry.record.otherAgent  = 0;
    entry.record.otherDef    = 0;
    entry.record.otherUser   = 0;
    if (other) {
        entry.record.otherAgent = other->id;
        entry.record.otherDef   = other->def;
        entry.record.otherUser  = Registered(queue, other->id).userWord;
    }
    entry.record.data = data;
    queue->buffers[queue->current].Add(entry);
}

static void DeleteAgent (unsigned world, AgentId agentId) {
    Agent * agent = AgentFindOrNull(world, agentId);
    ASSERT_TEXT(agent, "agentPtr");
    AgentDelete(agent);
}

static void Pass (AgNotifyQueue * queue, unsigned buffer) {
    TArray<AgNotifyEntry> & entries = queue->buffers[buffer];
    // New notifications go to the other buffer, so this one neither grows nor moves.
    for (unsigned index = 0; index < entries.Count(); ++index) {
        AgNotifyEntry entry = entries[index];
        entry.func(&entry.record);
        if (entry.record.code == NOTIFY_DESTROY) {
            DeleteAgent(WORLD_SYNC, entry.record.targetAgent);
            DeleteAgent(WORLD_ASYNC, entry.record.targetAgent);
        }
    }
    entries.Clear();
}

void AgNotifyDispatch () {
    AgNotifyQueue * queue = GetQueue();
    Pass(queue, queue->current ^ 1);
    if (!queue->buffers[queue->current].Count())
        return;
    // What the functions raise from now on waits for the next dispatch.
    unsigned filled = queue->current;
    queue->current  = filled ^ 1;
    Pass(queue, filled);
}

bool AgNotifyIsEmpty () {
    AgNotifyQueue * queue = GetQueue();
    return !queue->buffers[0].Count() && !queue->buffers[1].Count();
}
