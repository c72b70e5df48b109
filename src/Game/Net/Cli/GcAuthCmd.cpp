// GcAuthCmd: the authentication-server connection's session and the client's messages on it.
// LEAST STAND-IN: no session is ever made; requests to the authentication
// server end with "no address known" until the connections exist.
#include "Game/Net/Cli/GcAuthCmd.h"

#include "Game/Net/Cli/GcTrans.h"

int GcAuthCmdQueryServerError (u32 * connectionId) {
    *connectionId = 0;
    return GC_ERROR_NO_ADDRESS;
}

bool NetGameClientIsAuthReady () {
    return false;
}
