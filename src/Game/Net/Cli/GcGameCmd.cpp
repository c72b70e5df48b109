// GcGameCmd: the game-server hand-over and the one connection to a game server.
// LEAST STAND-IN: no game connection is ever made; only the leave reason is kept.
#include "Game/Net/Cli/GcGameCmd.h"

static u32 s_leaveReason;

u32 GcGameGetError () {
    return s_leaveReason;
}

void GcGameDisconnect (u32 error) {
    if (!s_leaveReason)
        s_leaveReason = error ? 7 : 1;
}
