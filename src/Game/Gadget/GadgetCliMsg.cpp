// GadgetCliMsg: the game-channel message definitions of the gadget client and their handlers.
#include "Game/Gadget/GadgetCliMsg.h"

#include "Net/Msg/Msg.h"

//============================================================================
// Server to client: {id, field words}
//============================================================================
static const u32 s_recv263[] = { 263, 0x10, 0x404, 0x404, 0x104, 0x2017 };
static const u32 s_recv264[] = { 264, 0x10 };
static const u32 s_recv265[] = { 265, 0x404, 0x7a17 };
static const u32 s_recv266[] = { 266, 0x104, 0x7a17, 0x404, 0x204 };
static const u32 s_recv267[] = { 267, 0x7a17 };
static const u32 s_recv268[] = { 268, 0x404 };
static const u32 s_recv269[] = { 269, 0x404 };
static const u32 s_recv270[] = { 270, 0x204, 0x104, 0x404 };
static const u32 s_recv271[] = { 271, 0x204, 0x104 };
static const u32 s_recv272[] = { 272, 0x204, 0x404 };
static const u32 s_recv273[] = { 273, 0x204, 0x404, 0x404 };
static const u32 s_recv274[] = { 274, 0x404, 0x104 };
static const u32 s_recv275[] = { 275, 0x404, 0x2017 };
static const u32 s_recv276[] = { 276, 0x404, 0x404 };
static const u32 s_recv277[] = { 277, 0x404, 0x404 };

//============================================================================
// Handlers
//
// Each takes the record of its message (GadgetCliRecvMsg<id>) and returns
// true to keep the connection reading.
//============================================================================
// LEAST STAND-IN: accepts the message; the gadget client's handler comes later.
static bool Recv263 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the gadget client's handler comes later.
static bool Recv264 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the gadget client's handler comes later.
static bool Recv265 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the gadget client's handler comes later.
static bool Recv266 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the gadget client's handler comes later.
static bool Recv267 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the gadget client's handler comes later.
static bool Recv268 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the gadget client's handler comes later.
static bool Recv269 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the gadget client's handler comes later.
static bool Recv270 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the gadget client's handler comes later.
static bool Recv271 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the gadget client's handler comes later.
static bool Recv272 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the gadget client's handler comes later.
static bool Recv273 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the gadget client's handler comes later.
static bool Recv274 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the gadget client's handler comes later.
static bool Recv275 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the gadget client's handler comes later.
static bool Recv276 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the gadget client's handler comes later.
static bool Recv277 (const void * record, void * userContext) { return true; }

static const MsgRecvDef s_recvDefs[] = {
    { s_recv263, arrsize(s_recv263), Recv263 },
    { s_recv264, arrsize(s_recv264), Recv264 },
    { s_recv265, arrsize(s_recv265), Recv265 },
    { s_recv266, arrsize(s_recv266), Recv266 },
    { s_recv267, arrsize(s_recv267), Recv267 },
    { s_recv268, arrsize(s_recv268), Recv268 },
    { s_recv269, arrsize(s_recv269), Recv269 },
    { s_recv270, arrsize(s_recv270), Recv270 },
    { s_recv271, arrsize(s_recv271), Recv271 },
    { s_recv272, arrsize(s_recv272), Recv272 },
    { s_recv273, arrsize(s_recv273), Recv273 },
    { s_recv274, arrsize(s_recv274), Recv274 },
    { s_recv275, arrsize(s_recv275), Recv275 },
    { s_recv276, arrsize(s_recv276), Recv276 },
    { s_recv277, arrsize(s_recv277), Recv277 },
};

//============================================================================
// Registration
//============================================================================
void GadgetCliMsgRegister () {
    MsgChannelRegister(GAME_CHANNEL, 0, nullptr, 0, s_recvDefs, arrsize(s_recvDefs));
}
