// ChCliObserver: the observer module: the observed agent or marker and the teams ranked around it.
#include "Game/Char/CharCliInt.h"
#include "Game/Char/CharCliMorale.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Prop.h"
#include "Game/AgentView/AgentView.h"

#include <new>
#include <stdlib.h>

// What a character near the observed point adds to its team's weight, by
// squared distance; the observed and the selected character count most.
#define OBSERVER_WEIGHT_FOCUS  100.0f
#define OBSERVER_NEAR_D2       1562500.0f       // 1250 units
#define OBSERVER_WEIGHT_NEAR   1.0f
#define OBSERVER_MIDDLE_D2     4000000.0f       // 2000 units
#define OBSERVER_WEIGHT_MIDDLE 0.5f
#define OBSERVER_WEIGHT_FAR    0.25f

// A team of the current game and how much of it stands near the observed point.
struct ObserverWeight {
    u32   teamToken;                    // the sort key
    float weight;
};

// The engine's timer entry, laid out so that the timer procedure finds its module.
struct ObserverTimer {
    AgTimer          timer;             // first
    CharCliContext * context;
};

struct CharObserverModule {
    ObserverTimer          timer;
    bool                   armed;
    u32                    due;         // agent-world ms, while armed
    TArray<ObserverWeight> weights;     // sorted by team token
    AgentId                observedAgent;   // 0 = none
    u32                    observedMarker;  // 0 = none
};

//============================================================================
// The timer
//============================================================================
// Puts the engine's entry where the armed bit says: due, or out of the queue.
static void ObserverSchedule (CharObserverModule * observer) {
    if (observer->armed)
        AgTimerSchedule(&observer->timer.timer, observer->due);
    else
        AgTimerDestroy(&observer->timer.timer);
}

static void ObserverArm (CharObserverModule * observer) {
    // A context without engine agents has no clock to wait on, and no
    // visible agent that a later ranking could weigh.
    if (!PropGet(PROP_SLOT_AGENT))
        return;
    observer->armed = true;
    observer->due   = AgentGetTime() + OBSERVER_REFRESH_MS;
    ObserverSchedule(observer);
}

static void ObserverRecompute (CharCliContext * context);

static void ObserverOnTimer (AgTimer * timer) {
    CharObserverModule * observer = ((ObserverTimer *)timer)->context->observer;
    ASSERT_TEXT(observer->timer.timer.queue, "IsLinked()");
    u32 now = AgentGetTime();
    if (observer->armed && (int)(observer->due - now) <= 0) {
        observer->armed = false;
        ObserverRecompute(observer->timer.context);
    }
    ObserverSchedule(observer);
    ASSERT_TEXT(!observer->timer.timer.queue || ((int)(observer->timer.timer.due - now) >= 0),
                "!IsLinked() || ((int)(GetTargetMs() - currTime) >= 0)");
}

//============================================================================
// The ranking
//============================================================================
// Where the observer looks: the observed agent while it is visible, else the
// observed marker; false when there is neither.
static bool ObservedPoint (const CharObserverModule * observer, float point[2]) {
    if (observer->observedAgent && AgentIsVisible(observer->observedAgent)) {
        AgentGetPosition2d(point, observer->observedAgent);
        return true;
    }
    if (!observer->observedMarker)
        return false;
    CharCliMarker marker;
    if (!CharCliMarkerGet(observer->observedMarker, &marker)) {
        // The marker id came from the server: one the table does not hold
        // leaves nothing to look at, as no marker does.
        LogPrint(LOG_ERROR, "ObserverRecompute (marker %u): no such marker, the ranking is kept",
                 observer->observedMarker);
        return false;
    }
    point[0] = marker.position.x;
    point[1] = marker.position.y;
    return true;
}

// The teams of the visible players, each once, at weight 0.
static void ObserverCollectTeams (const CharCliContext * context, CharObserverModule * observer) {
    observer->weights.Clear();
    for (const CharCliPlayer & player : context->players) {
        if (!player.agent || !AgentIsVisible(player.agent))
            continue;
        u32 token = AgentGetTeamToken(player.agent);
        if (!token)
            continue;
        unsigned index = 0;
        if (!observer->weights.FindSorted(token, &index))
            observer->weights.Insert(index, ObserverWeight{ token, 0.0f });
    }
}

static float ObserverWeightOf (AgentId agent, AgentId focus, AgentId selected, const float point[2]) {
    if (agent == focus || (selected && agent == selected))
        return OBSERVER_WEIGHT_FOCUS;
    float position[2];
    AgentGetPosition2d(position, agent);
    float dx = position[0] - point[0];
    float dy = position[1] - point[1];
    float d2 = dx * dx + dy * dy;
    if (d2 <= OBSERVER_NEAR_D2)
        return OBSERVER_WEIGHT_NEAR;
    if (d2 <= OBSERVER_MIDDLE_D2)
        return OBSERVER_WEIGHT_MIDDLE;
    return OBSERVER_WEIGHT_FAR;
}

// Heaviest first; equal weights by token, so that a ranking is the same
// however the teams were found.
static int CompareByWeight (const void * a, const void * b) {
    const ObserverWeight * left  = (const ObserverWeight *)a;
    const ObserverWeight * right = (const ObserverWeight *)b;
    if (left->weight != right->weight)
        return left->weight > right->weight ? -1 : 1;
    return left->teamToken < right->teamToken ? -1 : left->teamToken > right->teamToken;
}

static void ObserverBroadcast (const CharObserverModule * observer) {
    TArray<ObserverWeight> ranked = observer->weights;
    qsort(ranked.Data(), ranked.Count(), sizeof(ObserverWeight), CompareByWeight);
    TArray<u32> record;
    record.SetCount(1 + ranked.Count());
    record[0] = ranked.Count();
    for (unsigned i = 0; i < ranked.Count(); ++i)
        record[1 + i] = ranked[i].teamToken;
    CharCliBroadcast(UI_MSG_CHAR_OBSERVER_RANKING, record.Data());
}

static void ObserverRecompute (CharCliContext * context) {
    CharObserverModule * observer = context->observer;
    ObserverCollectTeams(context, observer);
    float point[2];
    if (!ObservedPoint(observer, point))
        return;
    // The selected character counts as the observed one, for the team the
    // viewer is looking at.
    AgentId selected = AvSelectGetSelectedAgent();
    for (CCharCliBase * object = context->objects.Head(); object; object = context->objects.Next(object)) {
        bool counted = (object->m_flags & (CHAR_BASE_FLAG_CLASS_4 | CHAR_BASE_FLAG_CLASS_5 | CHAR_BASE_FLAG_MINION)) ||
                       object->IsPlayer();
        if (!counted || !AgentIsVisible(object->m_agent))
            continue;
        ObserverWeight * entry = observer->weights.FindSorted(AgentGetTeamToken(object->m_agent));
        if (entry)
            entry->weight += ObserverWeightOf(object->m_agent, observer->observedAgent, selected, point);
    }
    ObserverBroadcast(observer);
    ObserverArm(observer);
}

//============================================================================
// The context's module
//============================================================================
static void ObserverReset (CharObserverModule * observer) {
    observer->weights.Free();
    observer->observedAgent  = 0;
    observer->observedMarker = 0;
    // Nothing is left to follow: a due ranking would end at once.
    observer->armed = false;
    AgTimerDestroy(&observer->timer.timer);
}

void CharCliObserverInit (CharCliContext * context) {
    CharCliAreaNew(context->observer);
    context->observer->timer.timer.onTimer = ObserverOnTimer;
    context->observer->timer.context       = context;
}

void CharCliObserverFree (CharCliContext * context) {
    if (!context->observer)
        return;
    // The agents' context, whose queue holds the entry, goes after this one.
    AgTimerDestroy(&context->observer->timer.timer);
    CharCliAreaDelete(context->observer);
}

void CharCliObserverReset (CharCliContext * context) {
    ObserverReset(context->observer);
}

//============================================================================
// Operations
//============================================================================
void ObserverFollowAgent (AgentId agent) {
    static const char kOp[] = "ObserverFollowAgent";
    CharCliContext * context = CharCliContextFor(kOp);
    if (!context)
        return;
    if (!CharCliAgentIdFits(kOp, agent))
        return;
    context->observer->observedAgent  = agent;
    context->observer->observedMarker = 0;
    AvSetMarkedAgent(agent);
    ObserverRecompute(context);
}

void ObserverFollowMarker (u32 markerId) {
    CharCliContext * context = CharCliContextFor("ObserverFollowMarker");
    if (!context)
        return;
    context->observer->observedAgent  = 0;
    context->observer->observedMarker = markerId;
    AvSetActiveMarker(markerId);
    ObserverRecompute(context);
}

void CharCliObserverRefresh () {
    if (CharCliContext * context = CharCliContextFor("CharCliObserverRefresh"))
        ObserverRecompute(context);
}
