// AgentTrackPending: the least position track the agent API and lifecycle call, until the track files land.
// LEAST STAND-IN: client control and the backlog only; no history, replay, reconciliation or playback rate.
#include "Engine/Agent/AgentInt.h"

#include "Base/Rtl/Assert.h"

void AgTrackAdvanceClock (u32 * elapsedMs) {
    AgentGetContext()->backlog += *elapsedMs;
}

void AgTrackUpdate () {
}

static AgTrackState * State (AgentId agent) {
    AgTrack * track = &AgentGetContext()->track;
    track->states.GrowZeroed(agent + 1);
    return &track->states[agent];
}

void AgTrackTakeControl (AgentId agent) {
    AgTrackState * state = State(agent);
    if (state->clientControlled)
        return;
    AgentGetContext()->track.lastControlled = agent;
    state->clientControlled                 = 1;
    state->history                          = nullptr;
}

void AgTrackReleaseControl (AgentId agent) {
    AgTrackState * state = State(agent);
    state->clientControlled = 0;
    state->history          = nullptr;
}

bool AgTrackIsControlled (AgentId agent) {
    const AgTrack * track = &AgentGetContext()->track;
    return agent < track->states.Count() && track->states[agent].clientControlled;
}

void AgTrackAgentCreated (AgentId agent) {
    AgTrack * track = &AgentGetContext()->track;
    track->states.GrowZeroed(agent + 1);
    ++track->agentCount;
    if (track->lastControlled == agent)
        track->lastControlled = 0;
}

void AgTrackAgentDeleted (AgentId agent) {
    AgTrack * track = &AgentGetContext()->track;
    if (agent < track->states.Count())
        track->states[agent] = AgTrackState{};
    ASSERT_TEXT(track->agentCount, "m_agentCount");
    if (--track->agentCount)
        return;
    track->states.SetCountExact(0);
    track->remainder      = 0;
    track->lastControlled = 0;
    track->prevBacklog    = 0;
}

void AgTrackAgentMoved (Agent * agent) {
}

void AgTrackFree (AgTrack * track) {
    for (AgTrackBlock * block : track->blocks)
        delete block;
    track->blocks.SetCountExact(0);
    track->states.SetCountExact(0);
}
