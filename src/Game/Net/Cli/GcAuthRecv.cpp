// GcAuthRecv: the handlers of the authentication server's messages and the client-wide tables they keep.
// LEAST STAND-IN: every message is accepted and changes nothing, but the hello,
// which makes the session current.
#include "Game/Net/Cli/GcAuthRecv.h"

#include "Game/Net/Cli/GcAuthCmd.h"
#include "Game/Net/Cli/GcAuthMsg.h"

bool GcAuthRecv0 (const void *, void *) { return true; }
bool GcAuthRecv1 (const void * record, void * session) {
    const GcAuthRecvMsg1 * msg = (const GcAuthRecvMsg1 *)record;
    GcAuthCmdAcceptHello((GcAuthSession *)session, msg->serverSalt, msg->serverStatus);
    return true;
}
bool GcAuthRecv2 (const void *, void *) { return true; }
bool GcAuthRecv3 (const void *, void *) { return true; }
bool GcAuthRecv4 (const void *, void *) { return true; }
bool GcAuthRecv7 (const void *, void *) { return true; }
bool GcAuthRecv8 (const void *, void *) { return true; }
bool GcAuthRecv9 (const void *, void *) { return true; }
bool GcAuthRecv10 (const void *, void *) { return true; }
bool GcAuthRecv11 (const void *, void *) { return true; }
bool GcAuthRecv12 (const void *, void *) { return true; }
bool GcAuthRecv13 (const void *, void *) { return true; }
bool GcAuthRecv16 (const void *, void *) { return true; }
bool GcAuthRecv17 (const void *, void * session) {
    GcAuthCmdSetLoggedIn((GcAuthSession *)session);
    return true;
}
bool GcAuthRecv18 (const void *, void *) { return true; }
bool GcAuthRecv19 (const void *, void *) { return true; }
bool GcAuthRecv20 (const void *, void *) { return true; }
bool GcAuthRecv22 (const void *, void *) { return true; }
bool GcAuthRecv23 (const void *, void *) { return true; }
bool GcAuthRecv24 (const void *, void *) { return true; }
bool GcAuthRecv26 (const void *, void *) { return true; }
bool GcAuthRecv27 (const void *, void *) { return true; }
bool GcAuthRecv28 (const void *, void *) { return true; }
bool GcAuthRecv29 (const void *, void *) { return true; }
bool GcAuthRecv32 (const void *, void *) { return true; }
bool GcAuthRecv33 (const void *, void *) { return true; }
bool GcAuthRecv35 (const void *, void *) { return true; }
bool GcAuthRecv38 (const void *, void *) { return true; }
