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
struct AgentSendMsg12 { u32 id; };
static_assert(sizeof(AgentSendMsg12) == 4);
struct AgentSendMsg13 { u32 id; };
static_assert(sizeof(AgentSendMsg13) == 4);

//============================================================================
// Server to client
//============================================================================
struct AgentRecvMsg30 { u32 id; u32 f1; };
static_assert(sizeof(AgentRecvMsg30) == 8);
struct AgentRecvMsg31 { u32 id; u32 f1; };
static_assert(sizeof(AgentRecvMsg31) == 8);
struct AgentRecvMsg32 {
    u32 id; u32 f1; u32 f2; u32 f3; u32 f4; u32 f5[2]; u32 f6; u32 f7[2]; u32 f8; u32 f9; u32 f10; u32 f11; u32 f12;
    u32 f13; u32 f14; u32 f15; u32 f16; u32 f17; u32 f18[2]; u32 f19[2]; u32 f20; u32 f21; u32 f22[2]; u32 f23;
};
static_assert(sizeof(AgentRecvMsg32) == 116);
struct AgentRecvMsg33 { u32 id; u32 f1; };
static_assert(sizeof(AgentRecvMsg33) == 8);
struct AgentRecvMsg34 { u32 id; u32 f1; u32 f2; };
static_assert(sizeof(AgentRecvMsg34) == 12);
struct AgentRecvMsg35 { u32 id; u32 f1; u32 f2; };
static_assert(sizeof(AgentRecvMsg35) == 12);
struct AgentRecvMsg36 { u32 id; u32 f1; u32 f2; };
static_assert(sizeof(AgentRecvMsg36) == 12);
struct AgentRecvMsg37 { u32 id; u32 f1; u32 f2[2]; u32 f3; };
static_assert(sizeof(AgentRecvMsg37) == 20);
struct AgentRecvMsg38 { u32 id; u32 f1; u32 f2; };
static_assert(sizeof(AgentRecvMsg38) == 12);
struct AgentRecvMsg39 { u32 id; u32 f1; u32 f2; };
static_assert(sizeof(AgentRecvMsg39) == 12);
struct AgentRecvMsg40 { u32 id; u32 f1; };
static_assert(sizeof(AgentRecvMsg40) == 8);
struct AgentRecvMsg41 { u32 id; u32 f1; u32 f2[2]; u32 f3; u32 f4; };
static_assert(sizeof(AgentRecvMsg41) == 24);
struct AgentRecvMsg42 { u32 id; u32 f1; u32 f2[2]; u32 f3; u32 f4; u32 f5; };
static_assert(sizeof(AgentRecvMsg42) == 28);
struct AgentRecvMsg43 { u32 id; u32 f1; u32 f2; u32 f3; };
static_assert(sizeof(AgentRecvMsg43) == 16);
struct AgentRecvMsg44 { u32 id; u32 f1; u32 f2[2]; u32 f3; };
static_assert(sizeof(AgentRecvMsg44) == 20);
struct AgentRecvMsg45 { u32 id; u32 f1; };
static_assert(sizeof(AgentRecvMsg45) == 8);
struct AgentRecvMsg46 { u32 id; u32 f1; u32 f2; u32 f3; };
static_assert(sizeof(AgentRecvMsg46) == 16);
struct AgentRecvMsg47 { u32 id; u32 f1; u32 f2; };
static_assert(sizeof(AgentRecvMsg47) == 12);

//============================================================================
// Registration
//============================================================================
// Adds the send and receive tables to the game channel; run once by the start-up table
// before main.
void AgentMsgRegister ();
