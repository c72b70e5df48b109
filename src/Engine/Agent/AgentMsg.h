// AgentMsg: the message records of the engine agents on the game channel, and the registration of its tables.
#pragma once

#include "Base/Rtl/Types.h"

// A record is what the sender hands to the connection and what a handler
// receives: the u32 message id, then each field in its record form with no
// padding (strings and counted data at full capacity, a repeated part at its
// most repetitions); fields are numbered by their place in the definition.

//============================================================================
// Client to server
//============================================================================
// The server clock has stalled (12) and runs again (13); no fields.
struct AgentSendMsg12 { u32 id; };
static_assert(sizeof(AgentSendMsg12) == 4);
struct AgentSendMsg13 { u32 id; };
static_assert(sizeof(AgentSendMsg13) == 4);

//============================================================================
// Server to client
//============================================================================
// Time: f1 elapsed ms of the server clock.
struct AgentRecvMsg30 { u32 id; u32 f1; };
static_assert(sizeof(AgentRecvMsg30) == 8);
// Time reset: f1 the new time of both clocks.
struct AgentRecvMsg31 { u32 id; u32 f1; };
static_assert(sizeof(AgentRecvMsg31) == 8);
// Create: f1 agent, f2 creation word, f3 definition, f4 flags, f5 position,
// f6 plane, f7 facing vector, f8 facing mode, f9 max speed, f10 move speed,
// f11 bounding radius, f12 team token, f13 team radius, f14 movement stop
// time, f15 rotation stop time, f16 start time, f17 avoid count, f18
// velocity, f19 target position, f20 target plane, f21 target agent, f22
// segment position, f23 segment plane. Every f32 travels as its bit pattern.
struct AgentRecvMsg32 {
    u32 id; u32 f1; u32 f2; u32 f3; u32 f4; u32 f5[2]; u32 f6; u32 f7[2]; u32 f8; u32 f9; u32 f10; u32 f11; u32 f12;
    u32 f13; u32 f14; u32 f15; u32 f16; u32 f17; u32 f18[2]; u32 f19[2]; u32 f20; u32 f21; u32 f22[2]; u32 f23;
};
static_assert(sizeof(AgentRecvMsg32) == 116);
// Destroy: f1 agent.
struct AgentRecvMsg33 { u32 id; u32 f1; };
static_assert(sizeof(AgentRecvMsg33) == 8);
// Notify: f1 agent (0: clear both worlds), f2 data.
struct AgentRecvMsg34 { u32 id; u32 f1; u32 f2; };
static_assert(sizeof(AgentRecvMsg34) == 12);
// Position check: f1 agent, f2 check value.
struct AgentRecvMsg35 { u32 id; u32 f1; u32 f2; };
static_assert(sizeof(AgentRecvMsg35) == 12);
// Creation word: f1 agent, f2 word.
struct AgentRecvMsg36 { u32 id; u32 f1; u32 f2; };
static_assert(sizeof(AgentRecvMsg36) == 12);
// Facing: f1 agent, f2 direction, f3 facing mode.
struct AgentRecvMsg37 { u32 id; u32 f1; u32 f2[2]; u32 f3; };
static_assert(sizeof(AgentRecvMsg37) == 20);
// Flags: f1 agent, f2 flags.
struct AgentRecvMsg38 { u32 id; u32 f1; u32 f2; };
static_assert(sizeof(AgentRecvMsg38) == 12);
// Max speed: f1 agent, f2 max speed.
struct AgentRecvMsg39 { u32 id; u32 f1; u32 f2; };
static_assert(sizeof(AgentRecvMsg39) == 12);
// Stop movement: f1 agent.
struct AgentRecvMsg40 { u32 id; u32 f1; };
static_assert(sizeof(AgentRecvMsg40) == 8);
// Move to a point: f1 agent, f2 target position, f3 target plane, f4 current plane.
struct AgentRecvMsg41 { u32 id; u32 f1; u32 f2[2]; u32 f3; u32 f4; };
static_assert(sizeof(AgentRecvMsg41) == 24);
// Move to an agent: as 41, f5 target agent.
struct AgentRecvMsg42 { u32 id; u32 f1; u32 f2[2]; u32 f3; u32 f4; u32 f5; };
static_assert(sizeof(AgentRecvMsg42) == 28);
// Move speed: f1 agent, f2 move speed, f3 facing mode.
struct AgentRecvMsg43 { u32 id; u32 f1; u32 f2; u32 f3; };
static_assert(sizeof(AgentRecvMsg43) == 16);
// Teleport: f1 agent, f2 position, f3 plane.
struct AgentRecvMsg44 { u32 id; u32 f1; u32 f2[2]; u32 f3; };
static_assert(sizeof(AgentRecvMsg44) == 20);
// Stop rotation: f1 agent.
struct AgentRecvMsg45 { u32 id; u32 f1; };
static_assert(sizeof(AgentRecvMsg45) == 8);
// Rotate: f1 agent, f2 target angle, f3 rotation rate.
struct AgentRecvMsg46 { u32 id; u32 f1; u32 f2; u32 f3; };
static_assert(sizeof(AgentRecvMsg46) == 16);
// Team token: f1 agent, f2 token.
struct AgentRecvMsg47 { u32 id; u32 f1; u32 f2; };
static_assert(sizeof(AgentRecvMsg47) == 12);

//============================================================================
// Registration
//============================================================================
// Adds the send and receive tables to the game channel; run once by the start-up table
// before main.
void AgentMsgRegister ();
