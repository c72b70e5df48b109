// AgentMsg: the game-channel message definitions of the engine agents and their handlers.
#include "Engine/Agent/AgentMsg.h"

#include "Net/Msg/Msg.h"

//============================================================================
// Client to server: {id, field words}
//============================================================================
static const u32 s_send12[] = { 12 };
static const u32 s_send13[] = { 13 };

static const MsgSendDef s_sendDefs[] = {
    { s_send12, arrsize(s_send12) },
    { s_send13, arrsize(s_send13) },
};

//============================================================================
// Server to client: {id, field words}
//============================================================================
static const u32 s_recv30[] = { 30, 0x404 };
static const u32 s_recv31[] = { 31, 0x404 };
static const u32 s_recv32[] = {
    32, 0x404, 0x404, 0x104, 0x104, 0x12, 0x204, 0x2, 0x104, 0x21, 0x1, 0x404, 0x404, 0x404, 0x404, 0x404, 0x404,
    0x404, 0x2, 0x12, 0x204, 0x404, 0x12, 0x204,
};
static const u32 s_recv33[] = { 33, 0x404 };
static const u32 s_recv34[] = { 34, 0x404, 0x404 };
static const u32 s_recv35[] = { 35, 0x404, 0x404 };
static const u32 s_recv36[] = { 36, 0x404, 0x404 };
static const u32 s_recv37[] = { 37, 0x404, 0x2, 0x104 };
static const u32 s_recv38[] = { 38, 0x404, 0x104 };
static const u32 s_recv39[] = { 39, 0x404, 0x21 };
static const u32 s_recv40[] = { 40, 0x404 };
static const u32 s_recv41[] = { 41, 0x404, 0x12, 0x204, 0x204 };
static const u32 s_recv42[] = { 42, 0x404, 0x12, 0x204, 0x204, 0x404 };
static const u32 s_recv43[] = { 43, 0x404, 0x1, 0x104 };
static const u32 s_recv44[] = { 44, 0x404, 0x12, 0x204 };
static const u32 s_recv45[] = { 45, 0x404 };
static const u32 s_recv46[] = { 46, 0x404, 0x404, 0x404 };
static const u32 s_recv47[] = { 47, 0x404, 0x404 };

//============================================================================
// Handlers
//
// Each takes the record of its message (AgentRecvMsg<id>) and returns
// true to keep the connection reading.
//============================================================================
// LEAST STAND-IN: accepts the message; the engine agents's handler comes later.
static bool Recv30 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the engine agents's handler comes later.
static bool Recv31 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the engine agents's handler comes later.
static bool Recv32 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the engine agents's handler comes later.
static bool Recv33 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the engine agents's handler comes later.
static bool Recv34 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the engine agents's handler comes later.
static bool Recv35 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the engine agents's handler comes later.
static bool Recv36 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the engine agents's handler comes later.
static bool Recv37 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the engine agents's handler comes later.
static bool Recv38 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the engine agents's handler comes later.
static bool Recv39 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the engine agents's handler comes later.
static bool Recv40 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the engine agents's handler comes later.
static bool Recv41 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the engine agents's handler comes later.
static bool Recv42 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the engine agents's handler comes later.
static bool Recv43 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the engine agents's handler comes later.
static bool Recv44 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the engine agents's handler comes later.
static bool Recv45 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the engine agents's handler comes later.
static bool Recv46 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the engine agents's handler comes later.
static bool Recv47 (const void * record, void * userContext) { return true; }

static const MsgRecvDef s_recvDefs[] = {
    { s_recv30, arrsize(s_recv30), Recv30 },
    { s_recv31, arrsize(s_recv31), Recv31 },
    { s_recv32, arrsize(s_recv32), Recv32 },
    { s_recv33, arrsize(s_recv33), Recv33 },
    { s_recv34, arrsize(s_recv34), Recv34 },
    { s_recv35, arrsize(s_recv35), Recv35 },
    { s_recv36, arrsize(s_recv36), Recv36 },
    { s_recv37, arrsize(s_recv37), Recv37 },
    { s_recv38, arrsize(s_recv38), Recv38 },
    { s_recv39, arrsize(s_recv39), Recv39 },
    { s_recv40, arrsize(s_recv40), Recv40 },
    { s_recv41, arrsize(s_recv41), Recv41 },
    { s_recv42, arrsize(s_recv42), Recv42 },
    { s_recv43, arrsize(s_recv43), Recv43 },
    { s_recv44, arrsize(s_recv44), Recv44 },
    { s_recv45, arrsize(s_recv45), Recv45 },
    { s_recv46, arrsize(s_recv46), Recv46 },
    { s_recv47, arrsize(s_recv47), Recv47 },
};

//============================================================================
// Registration
//============================================================================
void AgentMsgRegister () {
    MsgChannelRegister(GAME_CHANNEL, 0, s_sendDefs, arrsize(s_sendDefs), s_recvDefs, arrsize(s_recvDefs));
}
