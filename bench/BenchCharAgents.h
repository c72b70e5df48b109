// BenchCharAgents: the character client's property context, a crowd of character agents in both worlds on a grid, and the pseudo-random numbers, as the character benchmarks build them.
#pragma once

#include "Base/Rtl/Prop.h"
#include "Engine/Agent/AgentInt.h"
#include "Game/Char/CharCli.h"
#include "Game/Mission/MissionCli.h"

// A current property context with the agents and the mission and character
// clients, and its end.
inline PropContext * BenchCharContextCreate () {
    AgentRegister();
    MissionCliRegister();
    CharCliRegister();
    PropContext * context = PropContextCreate(PROP_FLAG_INTERACTIVE);
    PropContextSet(context);
    return context;
}

inline void BenchCharContextDestroy (PropContext * context) {
    PropContextSet(nullptr);
    PropContextDestroy(context);
}

// Numbers below n from the generator's state.
inline u32 BenchRandom (u32 * seed, u32 n) {
    *seed = *seed * 1664525u + 1013904223u;
    return (*seed >> 8) % n;
}

// Agents 1..count of the character definition, 300 to a row 100 apart, the
// class and team of agent i from classOf(i) and teamOf(i); their creation
// is dispatched.
template <class ClassOf, class TeamOf>
void BenchCreateCharAgents (unsigned count, ClassOf classOf, TeamOf teamOf) {
    const float rect[4] = { 0.0f, 0.0f, 32768.0f, 32768.0f };
    AgentSetWorldRect(rect);
    for (unsigned i = 1; i <= count; ++i) {
        AgentCreateParams params = {};
        params.id                = i;
        params.def               = VD_AGENTDEF_CHAR;
        params.creationWord      = classOf(i);
        params.flags             = AGENT_FLAG_SOLID;
        params.position          = MapPoint{ 100.0f + (float)(i % 300) * 100.0f, 100.0f + (float)(i / 300) * 100.0f, 0, 0 };
        params.facing[0]         = 1.0f;
        params.maxSpeed          = 300.0f;
        params.moveSpeed         = 1.0f;
        params.boundingRadius    = 30.0f;
        params.teamRadius        = 10.0f;
        params.teamToken         = teamOf(i);
        params.targetPoint       = AgentInvalidPoint();
        params.segmentPoint      = AgentInvalidPoint();
        for (unsigned world = 0; world < WORLD_COUNT; ++world) {
            params.world = world;
            AgentCreate(params);
        }
    }
    AgNotifyDispatch();
}
