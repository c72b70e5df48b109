// GcGameCmd: the game-server hand-over and the one connection to a game server.
// LEAST STAND-IN: no game connection is kept; a connected socket is refused
// and only the leave reason is tracked.
#include "Game/Net/Cli/GcGameCmd.h"

#include "Base/Rtl/Assert.h"
#include "Game/Net/Cli/GcSrv.h"

static u32 s_leaveReason;

void GcGameCmdRegister () {
}

void GcGameCmdUnregister () {
}

bool GcGameCmd (unsigned code, NtSocket * sock, unsigned bytes, const void * data, void ** state) {
    switch (code) {
        case GC_SRV_CONNECT_FAILED:
            if (!s_leaveReason)
                s_leaveReason = 5;
            return false;
        case GC_SRV_CONNECTED:
        case GC_SRV_DISCONNECTED:
        case GC_SRV_CLOSED:
        case GC_SRV_DATA:
            return false;
        DEFAULT_FATAL(code);
    }
}

u32 GcGameGetError () {
    return s_leaveReason;
}

void GcGameDisconnect (u32 error) {
    if (!s_leaveReason)
        s_leaveReason = error ? 7 : 1;
}
