// CommMsg: the game-channel message definitions of the communication component and their handlers.
#include "Game/Comm/CommMsg.h"

#include "Game/Comm/CommCli.h"
#include "Net/Msg/Msg.h"

//============================================================================
// Client to server: {id, field words}
//============================================================================
static const u32 s_send100[] = { 100, 0x10, 0x8a17 };

static const MsgSendDef s_sendDefs[] = {
    { s_send100, arrsize(s_send100) },
};

//============================================================================
// Server to client: {id, field words}
//============================================================================
static const u32 s_recv262[] = { 262, 0x404 };

//============================================================================
// Handlers
//
// Each takes the record of its message (CommRecvMsg<id>) and returns
// true to keep the connection reading.
//============================================================================
static bool Recv262 (const void * record, void * userContext) {
    (void)userContext;
    CommCliPassOnText(((const CommRecvMsg262 *)record)->f1);
    return true;
}

static const MsgRecvDef s_recvDefs[] = {
    { s_recv262, arrsize(s_recv262), Recv262 },
};

//============================================================================
// Registration
//============================================================================
void CommMsgRegister () {
    MsgChannelRegister(GAME_CHANNEL, 0, s_sendDefs, arrsize(s_sendDefs), s_recvDefs, arrsize(s_recvDefs));
}
