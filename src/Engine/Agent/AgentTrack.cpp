// AgentTrack: the position track that plays the server's movements into the predicted world and checks the client's own against them.
#include "Engine/Agent/AgentInt.h"
#include "Engine/Agent/AgentMsg.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Prop.h"
#include "Net/Msg/Msg.h"

#include <string.h>

// Backlog thresholds (ms of frame time without a server time message): from
// the first the predicted clock slows down and the server hears of the stall,
// at the second it stands still.
#define BACKLOG_SLOW          1250
#define BACKLOG_STOP          3250
// Drift (sync minus async, ms) beyond which the predicted clock runs a 32nd
// faster or slower.
#define DRIFT_AHEAD           250
#define DRIFT_BEHIND          (-50)

// A standing record extends the newest node only while that node is this young (ms).
#define RECORD_MERGE_MS       2500
// A history whose newest node is older than this is refreshed from its agent.
#define RECORD_REFRESH_MS     3333
// A full block is recycled once its newest node is this old.
#define BLOCK_RECYCLE_MS      5001

// An unsteered agent closer than this (walking units) to its replay point keeps walking.
#define REPLAY_NEAR           25.0f
// A server position this close to the client's path confirms the prediction.
#define RECONCILE_NEAR        100.0f
// Farther than this from the client position, the prediction is given up.
#define RECONCILE_FAR         300.0f
#define RECONCILE_WAYPOINTS   4

// The facing mode with which an agent follows its movement rather than its order.
#define FACING_MODE_FOLLOW    9

static inline AgTrack * Track () {
    return &AgentGetContext()->track;
}

static inline bool SameXy (const MapPoint & a, const MapPoint & b) {
    return a.x == b.x && a.y == b.y;
}

static inline float DistSq (const MapPoint & a, const MapPoint & b) {
    float dx = a.x - b.x;
    float dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// Where the node puts its agent at time u (hint 0).
static MapPoint NodePositionAt (const AgTrackNode * node, u32 u) {
    float    s = (float)((double)(int)(u - node->time) * 0.001);
    MapPoint p;
    p.x     = node->point.x + node->velocity[0] * s;
    p.y     = node->point.y + node->velocity[1] * s;
    p.plane = node->point.plane;
    p.hint  = 0;
    return p;
}

static inline bool NodeMoves (const AgTrackNode * node) {
    return node->velocity[0] != 0.0f || node->velocity[1] != 0.0f;
}

// The walking distance on the current map. The worlds outlive the map at
// quit (the closing update of AgentClear replays too): without one, the
// ground is taken as open.
static float WalkDistance (const MapPoint & a, const MapPoint & b, float limit) {
    if (PropGet(PROP_SLOT_MAP))
        return MapPathDistance(a, b, limit, false);
    float d = sqrtf(DistSq(a, b));
    return a.plane == b.plane && d <= limit ? d : limit + 1.0f;
}

//============================================================================
// Playback rate of the predicted clock
//============================================================================
static void SendToSink (u32 messageId) {
    MsgConn * sink = Track()->sink;
    if (!sink)
        return;
    AgentSendMsg12 record = { messageId };
    MsgConnSend(sink, sizeof(record), &record);
}

void AgTrackAdvanceClock (u32 * elapsedMs) {
    AgentContext * context = AgentGetContext();
    AgTrack *      track   = &context->track;
    // Saturates: a server silent for weeks keeps the world standing, not wrapping back to full speed.
    u32 backlog      = context->backlog + *elapsedMs;
    if (backlog < context->backlog)
        backlog = 0xFFFFFFFF;
    context->backlog = backlog;

    u32 rate;
    if (backlog >= BACKLOG_STOP)
        rate = 0;
    else if (backlog >= BACKLOG_SLOW) {
        rate = RATE_DENOM - (backlog * RATE_DENOM - BACKLOG_SLOW * RATE_DENOM) / 2000;
        ASSERT_TEXT(rate <= RATE_DENOM + 1, "rate <= RATE_DENOM + 1");
    }
    else if (context->drift > DRIFT_AHEAD)
        rate = RATE_DENOM + 1;
    else if (context->drift < DRIFT_BEHIND)
        rate = RATE_DENOM - 1;
    else
        rate = RATE_DENOM;

    // 64 bits: a frame of 2^27 ms or more times the rate passes 32 bits.
    u64 scaled       = (u64)*elapsedMs * rate + track->remainder;
    *elapsedMs       = (u32)(scaled / RATE_DENOM);
    track->remainder = (u32)(scaled % RATE_DENOM);

    if (backlog >= BACKLOG_SLOW && track->prevBacklog < BACKLOG_SLOW)
        SendToSink(12);
    else if (backlog < BACKLOG_SLOW && track->prevBacklog >= BACKLOG_SLOW)
        SendToSink(13);
    track->prevBacklog = backlog;
}

//============================================================================
// History node storage
//============================================================================
static bool NodeInBlock (const AgTrackNode * node, const AgTrackBlock * block) {
    return node >= block->nodes && node < block->nodes + AGTRACK_BLOCK_NODES;
}

// Cuts every link into the block: other blocks' older links and the states' newest nodes.
static void CutReferences (AgTrack * track, const AgTrackBlock * block) {
    for (AgTrackBlock * other : track->blocks) {
        if (other == block)
            continue;
        for (unsigned i = 0; i < other->used; ++i) {
            if (other->nodes[i].older && NodeInBlock(other->nodes[i].older, block))
                other->nodes[i].older = nullptr;
        }
    }
    for (AgTrackState & state : track->states) {
        if (state.history && NodeInBlock(state.history, block))
            state.history = nullptr;
    }
}

static AgTrackNode * AllocNode (u32 time) {
    AgTrack *      track  = Track();
    unsigned       count  = track->blocks.Count();
    AgTrackBlock * newest = count ? track->blocks[count - 1] : nullptr;
    if (!newest || newest->used == AGTRACK_BLOCK_NODES) {
        AgTrackBlock * oldest = count ? track->blocks[0] : nullptr;
        bool           reuse  = false;
        if (oldest) {
            // A block fills in time order: its last node is its newest.
            reuse = !oldest->used ||
                    (int)(time - oldest->nodes[oldest->used - 1].time) >= BLOCK_RECYCLE_MS;
        }
        if (reuse) {
            CutReferences(track, oldest);
            oldest->used = 0;
            track->blocks.DeleteOrdered(0);
            track->blocks.Add(oldest);
            newest = oldest;
        }
        else {
            newest       = new AgTrackBlock;
            newest->used = 0;
            track->blocks.Add(newest);
        }
    }
    AgTrackNode * node = &newest->nodes[newest->used++];
    memset(node, 0, sizeof(*node));
    node->time = time;
    return node;
}

static void FreeStorage (AgTrack * track) {
    for (AgTrackBlock * block : track->blocks)
        delete block;
    track->blocks.SetCountExact(0);
    track->states.SetCountExact(0);
}

void AgTrackFree (AgTrack * track) {
    FreeStorage(track);
}

//============================================================================
// States and client control
//============================================================================
static AgTrackState * State (AgentId agent) {
    AgTrack * track = Track();
    ASSERT(agent < track->states.Count());
    return &track->states[agent];
}

void AgTrackTakeControl (AgentId agent) {
    AgTrackState * state = State(agent);
    if (state->clientControlled)
        return;
    Track()->lastControlled = agent;
    state->clientControlled = 1;
    state->history          = nullptr;
}

void AgTrackReleaseControl (AgentId agent) {
    AgTrackState * state = State(agent);
    if (!state->clientControlled)
        return;
    state->clientControlled = 0;
    state->history          = nullptr;
}

void AgTrackClockReset () {
    for (AgTrackState & state : Track()->states)
        state.history = nullptr;
}

bool AgTrackIsControlled (AgentId agent) {
    const AgTrack * track = Track();
    return agent < track->states.Count() && track->states[agent].clientControlled;
}

void AgTrackAgentCreated (AgentId agent) {
    AgTrack * track = Track();
    track->states.GrowZeroed(agent + 1);
    ++track->agentCount;
    if (track->lastControlled == agent)
        track->lastControlled = 0;
}

void AgTrackAgentDeleted (AgentId agent) {
    AgTrack * track = Track();
    if (agent < track->states.Count())
        track->states[agent] = AgTrackState{};
    ASSERT_TEXT(track->agentCount, "m_agentCount");
    if (--track->agentCount)
        return;
    FreeStorage(track);
    track->remainder      = 0;
    track->lastControlled = 0;
    track->prevBacklog    = 0;
}

//============================================================================
// Recording
//============================================================================
static void Record (AgTrackState * state, const Agent * agent) {
    if (!AgentPointIsValid(agent->m_point))
        return;
    u32      t = AgentWorldTime(agent->m_world);
    MapPoint p = AgPositionNow(agent, t);
    MapPoint d = p;
    u32      dt = t;
    if (AgIsMoving(agent)) {
        d  = agent->m_segmentPoint;
        dt = agent->m_timeStopMovement;
    }

    AgTrackNode * n = state->history;
    if (n && (int)(t - n->time) <= RECORD_MERGE_MS && SameXy(d, state->lastPoint) &&
        d.plane == state->lastPoint.plane && agent->velocity[0] == n->velocity[0] &&
        agent->velocity[1] == n->velocity[1] && agent->maxSpeed == n->maxSpeed &&
        agent->moveSpeed == n->moveSpeed && agent->facingMode == n->facingMode) {
        // The same course as the newest node: a standing agent only stays longer.
        if (!AgIsMoving(agent)) {
            ASSERT_TEXT(!n->velocity[0], "!state->history->velocity.x");
            ASSERT_TEXT(!n->velocity[1], "!state->history->velocity.y");
            state->lastPoint = d;
            state->lastTime  = dt;
        }
        return;
    }

    state->lastPoint       = d;
    state->lastTime        = dt;
    AgTrackNode * node     = AllocNode(t);
    node->point            = p;
    node->velocity[0]      = agent->velocity[0];
    node->velocity[1]      = agent->velocity[1];
    node->maxSpeed         = agent->maxSpeed;
    node->moveSpeed        = agent->moveSpeed;
    node->facingMode       = agent->facingMode;
    // Allocation may have recycled the block that held the previous newest node.
    node->older            = state->history;
    state->history         = node;
}

static void DropOlder (AgTrackNode * node) {
    node->older = nullptr;
}

//============================================================================
// Reconciling the server's movement with the client's own
//============================================================================
static bool NearSegment (const MapPoint & x, const MapPoint & a, const MapPoint & b, float tol) {
    float tol2 = tol * tol;
    if (SameXy(a, b))
        return DistSq(x, a) < tol2;
    float abx = b.x - a.x;
    float aby = b.y - a.y;
    float f   = ((x.x - a.x) * abx + (x.y - a.y) * aby) / (abx * abx + aby * aby);
    if (f < 0.0f)
        f = 0.0f;
    else if (f > 1.0f)
        f = 1.0f;
    MapPoint onSegment = { a.x + f * abx, a.y + f * aby, a.plane, 0 };
    if (DistSq(x, onSegment) >= tol2)
        return false;
    MapPoint nearest = b;
    if (f < 0.99f)
        nearest = onSegment;
    return WalkDistance(x, nearest, tol) <= tol;
}

static bool Reconcile (AgTrackState * state, Agent * sync) {
    ASSERT_TEXT(state->clientControlled, "state->clientControlled");
    ASSERT_TEXT(sync->m_world == WORLD_SYNC, "source.GetWorld() == WORLD_SYNC");
    if ((AgIsMoving(sync) && sync->facingMode == FACING_MODE_FOLLOW) || !AgentPointIsValid(sync->m_point))
        return true;

    MapPoint      prev       = state->lastPoint;
    AgTrackNode * remembered = nullptr;
    for (AgTrackNode * n = state->history; n; n = n->older) {
        if (AgentPointIsValid(prev) && NearSegment(sync->m_point, n->point, prev, RECONCILE_NEAR))
            remembered = n;
        prev = n->point;
    }
    if (remembered) {
        DropOlder(remembered);
        return true;
    }

    Agent * async = AgentFindOrNull(WORLD_ASYNC, sync->id);
    ASSERT_TEXT(async, "asyncPtr");
    MapPoint gp = AgPositionNow(sync, AgentWorldTime(WORLD_SYNC));
    MapPoint ap = AgPositionNow(async, AgentWorldTime(WORLD_ASYNC));
    // Without a map no way can be traced: the server's word stands.
    if (!PropGet(PROP_SLOT_MAP) || MapPathDistance(gp, ap, RECONCILE_FAR, true) > RECONCILE_FAR)
        return false;
    MapPoint way[RECONCILE_WAYPOINTS];
    unsigned count = 0;
    MapPathTraceTo(gp, ap, RECONCILE_FAR, RECONCILE_WAYPOINTS, &count, way);
    if (!count)
        return false;
    return AgIsSegmentClear(sync, gp, way[0]);
}

static void ResynchroniseAll () {
    AgentContext * context = AgentGetContext();
    TArray<Agent *> & asyncAgents = context->world[WORLD_ASYNC].agentArray;
    for (unsigned i = 0; i < asyncAgents.Count(); ++i) {
        Agent * async = asyncAgents[i];
        if (!async || AgIsDestroying(async))
            continue;
        Agent * sync = AgentFindOrNull(WORLD_SYNC, i);
        AgTrackReleaseControl(i);
        if (sync)
            AgResynchronise(async, sync, i != context->track.lastControlled);
    }
}

void AgTrackAgentMoved (Agent * agent) {
    AgTrack * track = Track();
    if (agent->id >= track->states.Count())
        return;
    AgTrackState * state = &track->states[agent->id];
    if (!state->clientControlled) {
        if (agent->m_world == WORLD_SYNC)
            Record(state, agent);
        return;
    }
    if (agent->m_world == WORLD_ASYNC) {
        Record(state, agent);
        return;
    }
    if (Reconcile(state, agent))
        return;
    AgTrackReleaseControl(agent->id);
    Record(state, agent);
    ResynchroniseAll();
}

//============================================================================
// Replay into the predicted world
//============================================================================
struct ReplayPoint {
    AgTrackNode * node;     // null when the history has run out
    MapPoint      point;    // where the agent should be now
    MapPoint      next;     // where it should walk to; invalid when standing
};

static ReplayPoint FindReplayPoint (u32 t, const MapPoint & q, const float v[2], AgTrackState * state) {
    ASSERT_TEXT(state->history, "historyState->history");
    ReplayPoint result = { nullptr, AgentInvalidPoint(), AgentInvalidPoint() };
    if ((int)(t - state->lastTime) > TOLERANCE_TIME) {
        result.point = AgentPointIsValid(state->lastPoint) ? state->lastPoint : state->history->point;
        return result;
    }

    // Past the nodes that lie wholly in the future.
    MapPoint      np = state->lastPoint;
    u32           nt = state->lastTime;
    AgTrackNode * n  = state->history;
    while ((int)(n->time - t) > TOLERANCE_TIME) {
        if (!n->older) {
            result.node  = n;
            result.point = n->point;
            return result;
        }
        np = n->point;
        nt = n->time;
        n  = n->older;
    }

    float best = REPLAY_NEAR * REPLAY_NEAR;
    for (; n; n = n->older) {
        u32 w = t;
        if ((int)(t - n->time) < 0)
            w = n->time;
        else if (nt && (int)(nt - t) < 0)
            w = nt;
        ASSERT_TEXT(abs((int)(w - t)) <= TOLERANCE_TIME, "MathAbs((int)(nearestTime - compareTime)) <= TOLERANCE_TIME");

        bool moves = NodeMoves(n);
        if (best == REPLAY_NEAR * REPLAY_NEAR && (!result.node || (int)(w - t) >= 0)) {
            result.node = n;
            if (!AgentPointIsValid(np))
                result.point = n->point;
            else if (w == nt)
                result.point = np;
            else
                result.point = NodePositionAt(n, w);
            result.next = moves ? np : AgentInvalidPoint();
        }

        // A moving node whose end is unknown (a clock that stood at 0) has no
        // segment to project onto; it is judged by its start alone.
        if (moves && nt && AgentPointIsValid(np)) {
            float sx = np.x - n->point.x;
            float sy = np.y - n->point.y;
            float l2 = sx * sx + sy * sy;
            float f  = 0.0f;
            if (l2 >= 1.0f) {
                f = ((q.x - n->point.x) * sx + (q.y - n->point.y) * sy) / l2;
                f = f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
            }
            u32 l = n->time + (u32)(int)lrintf(f * (float)(int)(nt - n->time));
            if ((int)(l - (t - TOLERANCE_TIME)) < 0)
                l = t - TOLERANCE_TIME;
            else if ((int)(l - (t + TOLERANCE_TIME)) > 0)
                l = t + TOLERANCE_TIME;
            if ((int)(l - n->time) >= 0 && (int)(nt - l) >= 0) {
                MapPoint p  = NodePositionAt(n, l);
                float    d2 = DistSq(q, p);
                if (d2 <= best) {
                    best         = d2;
                    result.node  = n;
                    result.point = p;
                    result.next  = np;
                }
            }
        }
        else if (!moves) {
            float d2 = DistSq(q, n->point);
            if (d2 <= best) {
                best         = d2;
                result.node  = n;
                result.point = n->point;
                result.next  = AgentInvalidPoint();
            }
        }

        if ((v[0] == 0.0f && v[1] == 0.0f && best < REPLAY_NEAR * REPLAY_NEAR) ||
            (int)(t - n->time) > TOLERANCE_TIME)
            break;
        np = n->point;
        nt = n->time;
    }
    ASSERT_TEXT(result.node, "returnedSegment");
    DropOlder(result.node);
    return result;
}

static void Steer (Agent * agent, const AgTrackNode * node, const MapPoint & next) {
    AgSetMoveSpeed(agent, node->moveSpeed, node->facingMode);
    AgMoveTo(agent, next, 0, ~0u);
}

void AgTrackUpdate () {
    AgTrack * track = Track();
    u32       t     = AgentWorldTime(WORLD_ASYNC);
    // Steering may create no agents, but a replay step may record: index by count each time.
    for (unsigned i = 0; i < track->states.Count(); ++i) {
        AgTrackState * state = &track->states[i];
        if (state->history && !state->clientControlled) {
            Agent * async = AgentFindOrNull(WORLD_ASYNC, i);
            if (async && !AgIsDestroying(async)) {
                MapPoint    q  = AgPositionNow(async, t);
                ReplayPoint rp = FindReplayPoint(t, q, async->velocity, state);
                ASSERT_TEXT(AgentPointIsValid(rp.point), "historyPoint.position != AGENT_INVALID_POSITION");
                if (WalkDistance(rp.point, q, REPLAY_NEAR) <= REPLAY_NEAR) {
                    if (rp.node && AgentPointIsValid(rp.next) && !SameXy(rp.next, q) &&
                        !SameXy(rp.next, async->m_targetPoint))
                        Steer(async, rp.node, rp.next);
                }
                else {
                    AgPlace(async, rp.point);
                    if (rp.node && AgentPointIsValid(rp.next) && !SameXy(rp.next, rp.point))
                        Steer(async, rp.node, rp.next);
                }
                state = &track->states[i];
            }
        }
        if (state->history && (int)(t - state->history->time) > RECORD_REFRESH_MS) {
            Agent * source;
            if (state->clientControlled) {
                source = AgentFindOrNull(WORLD_ASYNC, i);
                ASSERT_TEXT(source, "asyncPtr");
            }
            else {
                source = AgentFindOrNull(WORLD_SYNC, i);
                ASSERT_TEXT(source, "syncPtr");
            }
            Record(state, source);
        }
    }
}
