// CineCliMsg: the game-channel message definitions of the cinematic client and their handlers.
#include "Game/Cinematic/CineCliMsg.h"

#include "Net/Msg/Msg.h"

//============================================================================
// Client to server: {id, field words}
//============================================================================
static const u32 s_send99[] = { 99 };

static const MsgSendDef s_sendDefs[] = {
    { s_send99, arrsize(s_send99) },
};

//============================================================================
// Server to client: {id, field words}
//============================================================================
static const u32 s_recv254[] = { 254 };
static const u32 s_recv255[] = { 255, 0x104, 0x104 };
static const u32 s_recv256[] = { 256, 0x104 };
static const u32 s_recv257[] = { 257, 0x104 };
static const u32 s_recv258[] = { 258, 0x404, 0x204, 0x5017 };
static const u32 s_recv259[] = { 259 };
static const u32 s_recv260[] = { 260, 0x4000b, 0x6 };
static const u32 s_recv261[] = { 261 };

//============================================================================
// Handlers
//
// Each takes the record of its message (CineCliRecvMsg<id>) and returns
// true to keep the connection reading.
//============================================================================
// LEAST STAND-IN: accepts the message; the cinematic client's handler comes later.
static bool Recv254 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the cinematic client's handler comes later.
static bool Recv255 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the cinematic client's handler comes later.
static bool Recv256 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the cinematic client's handler comes later.
static bool Recv257 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the cinematic client's handler comes later.
static bool Recv258 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the cinematic client's handler comes later.
static bool Recv259 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the cinematic client's handler comes later.
static bool Recv260 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the cinematic client's handler comes later.
static bool Recv261 (const void * record, void * userContext) { return true; }

static const MsgRecvDef s_recvDefs[] = {
    { s_recv254, arrsize(s_recv254), Recv254 },
    { s_recv255, arrsize(s_recv255), Recv255 },
    { s_recv256, arrsize(s_recv256), Recv256 },
    { s_recv257, arrsize(s_recv257), Recv257 },
    { s_recv258, arrsize(s_recv258), Recv258 },
    { s_recv259, arrsize(s_recv259), Recv259 },
    { s_recv260, arrsize(s_recv260), Recv260 },
    { s_recv261, arrsize(s_recv261), Recv261 },
};

//============================================================================
// Registration
//============================================================================
void CineCliMsgRegister () {
    MsgChannelRegister(GAME_CHANNEL, 0, s_sendDefs, arrsize(s_sendDefs), s_recvDefs, arrsize(s_recvDefs));
}
