// AvQueue: the views' action queues, emptied once per frame, and the procedures deferred until they are empty.
// LEAST STAND-IN: an action is played by leaving its queue (a level change sets the shown level); the agent view's
// animation and effects replace that.
#include "Game/AgentView/AvInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Engine/Map/Map.h"

#include <string.h>

// Actions on every queue together, so that "nothing queued" is one test.
static unsigned             s_queuedTotal;
static TArray<AvDeferProc>  s_deferred;

//============================================================================
// Queues
//============================================================================
void AvQueueAction (const char * name, AgentId agent, u32 kind, std::initializer_list<u32> args) {
    AvNote(name, args);
    AvView * view = AvViewFindKind(agent, kind);
    if (!view)
        return;
    if (view->queue.Count() >= AV_QUEUE_MAX_ACTIONS) {
        LogPrint(LOG_ERROR, "%s (agent %u): %u actions wait already, the action is dropped", name, agent,
                 view->queue.Count());
        return;
    }
    AvCall action = {};
    action.name   = name;
    for (u32 arg : args) {
        ASSERT(action.argCount < AV_CALL_MAX_ARGS);
        action.args[action.argCount++] = arg;
    }
    view->queue.Add(action);
    ++s_queuedTotal;
}

void AvQueueDrop (AvView * view) {
    ASSERT(s_queuedTotal >= view->queue.Count());
    s_queuedTotal -= view->queue.Count();
    view->queue.Free();
}

static void Play (AvView * view, const AvCall & action) {
    // The only action whose end state a view keeps: the level it shows.
    if (action.argCount == 2 && !strcmp(action.name, "AvCharQueueLevelChange"))
        view->level = action.args[1];
}

void AvFrameUpdate () {
    if (s_queuedTotal) {
        for (AgentId agent = 1; agent < AvViewCount() && s_queuedTotal; ++agent) {
            AvView * view = AvViewFind(agent);
            if (!view || !view->queue.Count())
                continue;
            for (const AvCall & action : view->queue)
                Play(view, action);
            s_queuedTotal -= view->queue.Count();
            view->queue.Clear();
        }
        ASSERT(!s_queuedTotal);
    }
    // Procedures deferred during the calls below wait for the next frame
    // only when those calls queue actions again.
    TArray<AvDeferProc> deferred(std::move(s_deferred));
    for (AvDeferProc proc : deferred)
        proc();
}

void AvDeferCallback (AvDeferProc proc) {
    AvNote("AvDeferCallback", {});
    ASSERT(proc);
    // Behind one that still waits for its frame, even when the actions it
    // waited for went with their view.
    if (!s_queuedTotal && !s_deferred.Count())
        proc();
    else
        s_deferred.Add(proc);
}

void AvQueueResetForTest () {
    s_queuedTotal = 0;
    s_deferred.Free();
}

unsigned AvGetQueuedForTest (AgentId agent) {
    const AvView * view = AvViewFind(agent);
    return view ? view->queue.Count() : 0;
}

unsigned AvGetQueuedTotalForTest () {
    return s_queuedTotal;
}

//============================================================================
// Character actions
//============================================================================
void AvCharQueueAction0 (AgentId agent) {
    AvQueueAction("AvCharQueueAction0", agent, AV_VIEW_CHAR, { agent });
}

void AvCharQueueAction1 (AgentId agent) {
    AvQueueAction("AvCharQueueAction1", agent, AV_VIEW_CHAR, { agent });
}

void AvCharQueueAction2 (AgentId agent) {
    AvQueueAction("AvCharQueueAction2", agent, AV_VIEW_CHAR, { agent });
}

void AvCharQueueAction3 (AgentId agent, AgentId source, u32 value) {
    // The action carries the mark set before it, which it uses up.
    u32 mark = 0;
    if (AvView * view = AvViewFindKind(agent, AV_VIEW_CHAR)) {
        mark                  = view->markNextAction3;
        view->markNextAction3 = false;
    }
    AvQueueAction("AvCharQueueAction3", agent, AV_VIEW_CHAR, { agent, source, value, mark });
}

void AvCharQueueAction5 (AgentId agent, u32 value, u32 a, u32 flags) {
    AvQueueAction("AvCharQueueAction5", agent, AV_VIEW_CHAR, { agent, value, a, flags });
}

void AvCharQueueAction6 (AgentId agent, u32 value, u32 a) {
    AvQueueAction("AvCharQueueAction6", agent, AV_VIEW_CHAR, { agent, value, a });
}

void AvCharQueueAction7 (AgentId agent, u32 value, u32 a) {
    AvQueueAction("AvCharQueueAction7", agent, AV_VIEW_CHAR, { agent, value, a });
}

void AvCharQueueAction8 (AgentId agent, u32 value, u32 a) {
    AvQueueAction("AvCharQueueAction8", agent, AV_VIEW_CHAR, { agent, value, a });
}

void AvCharQueueAction11 (AgentId agent, const MapPoint & position, float value, u32 a, u32 b) {
    AvQueueAction("AvCharQueueAction11", agent, AV_VIEW_CHAR,
                  { agent, AvBits(position.x), AvBits(position.y), position.plane, AvBits(value), a, b });
}

void AvCharQueueAction12 (AgentId agent, u32 a, u32 b) {
    AvQueueAction("AvCharQueueAction12", agent, AV_VIEW_CHAR, { agent, a, b });
}

void AvCharQueueAction13 (AgentId agent, u32 value) {
    AvQueueAction("AvCharQueueAction13", agent, AV_VIEW_CHAR, { agent, value });
}

void AvCharQueueAction15 (AgentId agent) {
    AvQueueAction("AvCharQueueAction15", agent, AV_VIEW_CHAR, { agent });
}

void AvCharQueueAction17 (AgentId agent) {
    AvQueueAction("AvCharQueueAction17", agent, AV_VIEW_CHAR, { agent });
}

void AvCharQueueAction18 (AgentId agent) {
    AvQueueAction("AvCharQueueAction18", agent, AV_VIEW_CHAR, { agent });
}

void AvCharQueueAction19 (AgentId agent) {
    AvQueueAction("AvCharQueueAction19", agent, AV_VIEW_CHAR, { agent });
}

void AvCharQueueAction21 (AgentId agent, AgentId source, u32 value) {
    AvQueueAction("AvCharQueueAction21", agent, AV_VIEW_CHAR, { agent, source, value });
}

void AvCharQueueAction22 (AgentId agent) {
    AvQueueAction("AvCharQueueAction22", agent, AV_VIEW_CHAR, { agent });
}

void AvCharQueueAction23 (AgentId agent) {
    AvQueueAction("AvCharQueueAction23", agent, AV_VIEW_CHAR, { agent });
}

void AvCharQueueAction24 (AgentId agent, float value) {
    AvQueueAction("AvCharQueueAction24", agent, AV_VIEW_CHAR, { agent, AvBits(value) });
}

void AvCharQueueAction25 (AgentId agent, AgentId source, u32 value) {
    AvQueueAction("AvCharQueueAction25", agent, AV_VIEW_CHAR, { agent, source, value });
}

void AvCharQueueEnergyChange (AgentId agent, u32 zero, float value) {
    AvQueueAction("AvCharQueueEnergyChange", agent, AV_VIEW_CHAR, { agent, zero, AvBits(value) });
}

void AvCharQueueLevelChange (AgentId agent, u32 level) {
    AvQueueAction("AvCharQueueLevelChange", agent, AV_VIEW_CHAR, { agent, level });
}

void AvCharQueueSideAction0 (AgentId agent, u32 value, bool on) {
    AvQueueAction("AvCharQueueSideAction0", agent, AV_VIEW_CHAR, { agent, value, on });
}

void AvCharQueueSideAction1 (AgentId agent) {
    AvQueueAction("AvCharQueueSideAction1", agent, AV_VIEW_CHAR, { agent });
}

void AvCharQueueSideAction2 (AgentId agent, AgentId source, float value, u32 pending, u32 kind) {
    AvQueueAction("AvCharQueueSideAction2", agent, AV_VIEW_CHAR, { agent, source, AvBits(value), pending, kind });
}

void AvCharQueueSideAction4 (AgentId agent, u32 value) {
    AvQueueAction("AvCharQueueSideAction4", agent, AV_VIEW_CHAR, { agent, value });
}

void AvCharQueueSideAction5 (AgentId agent, u32 index, u32 value) {
    AvQueueAction("AvCharQueueSideAction5", agent, AV_VIEW_CHAR, { agent, index, value });
}

void AvCharQueueSideAction7 (AgentId agent, AgentId source, u32 value) {
    AvQueueAction("AvCharQueueSideAction7", agent, AV_VIEW_CHAR, { agent, source, value });
}

void AvCharQueueSideAction8 (AgentId agent, u32 value) {
    AvQueueAction("AvCharQueueSideAction8", agent, AV_VIEW_CHAR, { agent, value });
}

void AvCharQueueSideAction9 (AgentId agent, AgentId source, u32 value) {
    AvQueueAction("AvCharQueueSideAction9", agent, AV_VIEW_CHAR, { agent, source, value });
}

void AvCharQueueSideAction10 (const MapPoint & position, AgentId agent, u32 value, u32 a, u32 b) {
    AvQueueAction("AvCharQueueSideAction10", agent, AV_VIEW_CHAR,
                  { agent, AvBits(position.x), AvBits(position.y), position.plane, value, a, b });
}

void AvCharQueueSideAction11 (AgentId agent, AgentId source, u32 mode, float value, u32 pending, u32 kind) {
    AvQueueAction("AvCharQueueSideAction11", agent, AV_VIEW_CHAR,
                  { agent, source, mode, AvBits(value), pending, kind });
}

void AvCharQueueSideAction12 (AgentId agent, u32 zero, u32 a, u32 b) {
    AvQueueAction("AvCharQueueSideAction12", agent, AV_VIEW_CHAR, { agent, zero, a, b });
}

void AvCharQueueSideAction13 (AgentId agent, u32 kind, u32 value) {
    AvQueueAction("AvCharQueueSideAction13", agent, AV_VIEW_CHAR, { agent, kind, value });
}

void AvCharQueueSideAction14 (AgentId agent, u32 kind, u32 value) {
    AvQueueAction("AvCharQueueSideAction14", agent, AV_VIEW_CHAR, { agent, kind, value });
}

void AvCharQueueSideAction17 (AgentId agent, u32 status) {
    AvQueueAction("AvCharQueueSideAction17", agent, AV_VIEW_CHAR, { agent, status });
}

void AvCharQueueSideAction18 (AgentId agent, u32 status) {
    AvQueueAction("AvCharQueueSideAction18", agent, AV_VIEW_CHAR, { agent, status });
}

void AvCharQueueSideAction19 (AgentId agent, float value) {
    AvQueueAction("AvCharQueueSideAction19", agent, AV_VIEW_CHAR, { agent, AvBits(value) });
}

//============================================================================
// Gadget and item actions
//============================================================================
void AvGadgetQueueAction11 (AgentId agent, const MapPoint & position, float value, u32 a, u32 b) {
    AvQueueAction("AvGadgetQueueAction11", agent, AV_VIEW_GADGET,
                  { agent, AvBits(position.x), AvBits(position.y), position.plane, AvBits(value), a, b });
}

void AvGadgetQueueAction12 (AgentId agent, u32 a, u32 b) {
    AvQueueAction("AvGadgetQueueAction12", agent, AV_VIEW_GADGET, { agent, a, b });
}

void AvItemQueueDropFrom (AgentId itemAgent, AgentId droppingAgent) {
    // The drop is shown only between two views.
    if (AvViewFind(droppingAgent))
        AvQueueAction("AvItemQueueDropFrom", itemAgent, AV_VIEW_ITEM, { itemAgent, droppingAgent });
    else
        AvNote("AvItemQueueDropFrom", { itemAgent, droppingAgent });
}

void AvQueueItemPickup (AgentId itemAgent, AgentId receivingAgent) {
    AvQueueAction("AvQueueItemPickup", itemAgent, AV_VIEW_ITEM, { itemAgent, receivingAgent });
}
