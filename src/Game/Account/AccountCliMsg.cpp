// AccountCliMsg: the game-channel message definitions of the account client and their handlers.
#include "Game/Account/AccountCliMsg.h"

#include "Net/Msg/Msg.h"

//============================================================================
// Server to client: {id, field words}
//============================================================================
static const u32 s_recv15[] = { 15, 0x204, 0x204, 0x204 };
static const u32 s_recv16[] = { 16, 0x104 };
static const u32 s_recv17[] = { 17, 0x204 };
static const u32 s_recv18[] = { 18, 0x204 };
static const u32 s_recv19[] = { 19, 0x104 };
static const u32 s_recv20[] = { 20, 0x104, 0x404, 0x404 };
static const u32 s_recv21[] = { 21, 0x104, 0x404 };
static const u32 s_recv22[] = { 22, 0x7a17 };
static const u32 s_recv23[] = { 23, 0x104, 0x104, 0x404, 0x404, 0x104 };
static const u32 s_recv24[] = { 24, 0x82b, 0x6 };
static const u32 s_recv25[] = { 25, 0x204, 0x104, 0x400c, 0x404 };
static const u32 s_recv26[] = { 26, 0x204, 0x400c, 0x404 };
static const u32 s_recv27[] = { 27 };
static const u32 s_recv28[] = { 28, 0x204, 0x104 };
static const u32 s_recv29[] = { 29, 0x802b, 0x6 };

//============================================================================
// Handlers
//
// Each takes the record of its message (AccountCliRecvMsg<id>) and returns
// true to keep the connection reading.
//============================================================================
// LEAST STAND-IN: accepts the message; the account client's handler comes later.
static bool Recv15 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the account client's handler comes later.
static bool Recv16 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the account client's handler comes later.
static bool Recv17 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the account client's handler comes later.
static bool Recv18 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the account client's handler comes later.
static bool Recv19 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the account client's handler comes later.
static bool Recv20 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the account client's handler comes later.
static bool Recv21 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the account client's handler comes later.
static bool Recv22 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the account client's handler comes later.
static bool Recv23 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the account client's handler comes later.
static bool Recv24 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the account client's handler comes later.
static bool Recv25 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the account client's handler comes later.
static bool Recv26 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the account client's handler comes later.
static bool Recv27 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the account client's handler comes later.
static bool Recv28 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the account client's handler comes later.
static bool Recv29 (const void * record, void * userContext) { return true; }

static const MsgRecvDef s_recvDefs[] = {
    { s_recv15, arrsize(s_recv15), Recv15 },
    { s_recv16, arrsize(s_recv16), Recv16 },
    { s_recv17, arrsize(s_recv17), Recv17 },
    { s_recv18, arrsize(s_recv18), Recv18 },
    { s_recv19, arrsize(s_recv19), Recv19 },
    { s_recv20, arrsize(s_recv20), Recv20 },
    { s_recv21, arrsize(s_recv21), Recv21 },
    { s_recv22, arrsize(s_recv22), Recv22 },
    { s_recv23, arrsize(s_recv23), Recv23 },
    { s_recv24, arrsize(s_recv24), Recv24 },
    { s_recv25, arrsize(s_recv25), Recv25 },
    { s_recv26, arrsize(s_recv26), Recv26 },
    { s_recv27, arrsize(s_recv27), Recv27 },
    { s_recv28, arrsize(s_recv28), Recv28 },
    { s_recv29, arrsize(s_recv29), Recv29 },
};

//============================================================================
// Registration
//============================================================================
void AccountCliMsgRegister () {
    MsgChannelRegister(GAME_CHANNEL, 0, nullptr, 0, s_recvDefs, arrsize(s_recvDefs));
}
