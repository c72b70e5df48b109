// GcGameMsg: the game-channel message definitions of the game-server hand-over.
#include "Net/GameLib/GcGameMsg.h"

#include "Net/Msg/Msg.h"

//============================================================================
// Client to server: {id, field words}
//============================================================================
static const u32 s_send10[] = {
    10, 0x1005, 0x404, 0x404, 0x404, 0xc05, 0x404, 0x404, 0x404, 0x404, 0x404, 0x404, 0x404, 0x4017, 0x1417,
};
static const u32 s_send11[] = { 11, 0x1005, 0x404, 0x404, 0x404, 0x404, 0x1017, 0x8017 };

static const MsgSendDef s_sendDefs[] = {
    { s_send10, arrsize(s_send10) },
    { s_send11, arrsize(s_send11) },
};

//============================================================================
// Registration
//============================================================================
void GcGameMsgRegister () {
    MsgChannelRegister(GAME_CHANNEL, 0, s_sendDefs, arrsize(s_sendDefs), nullptr, 0);
}
