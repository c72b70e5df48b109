// NetGameClient: the game-client API's life and session words.
// LEAST STAND-IN: no network client behind these calls; the game-client API connects, logs in and
// carries the account blob.
#include "Net/GameLib/NetGameClient.h"

#include "Base/Os/Win32/Exe/Exe.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Str.h"
#include "Game/Net/Cli/GcAuthCmd.h"

// The authentication server's port when the address names none.
#define GC_DEFAULT_PORT 6112

static bool     s_running;
static unsigned s_serverPort;
static bool     s_authAddressSet;
static ExeAddr  s_authAddress;      // all zero while none is set

bool GcApiInit (unsigned serverPort) {
    ASSERT(!s_running);
    s_running    = true;
    s_serverPort = serverPort;
    // At run time rather than before main, so that a client stopped and
    // started again in one process finds the channel free.
    GcAuthCmdRegister();
    LogPrint(LOG_DEBUG, "Gc: client started (server port %u)", serverPort);
    return true;
}

void GcApiShutdown () {
    if (!s_running)
        return;
    s_running = false;
    GcAuthCmdUnregister();
    LogPrint(LOG_DEBUG, "Gc: client stopped");
}

void GcSetAuthServerAddress (const wchar_t * text) {
    ASSERT(text);
    // The option is outside data: a text that is no numeric address clears the
    // choice, so the look-up of the server's name is used instead.
    s_authAddressSet = ExeAddrFromString(&s_authAddress, text, GC_DEFAULT_PORT);
    if (!s_authAddressSet) {
        LogPrint(LOG_ERROR, "Gc: authsrv is no numeric address (%S)", text);
        return;
    }
    LogPrint(LOG_DEBUG, "AuthSrv (%S)", text);
}

bool GcHasAuthServerAddress () {
    return s_authAddressSet;
}

bool GcGetAuthServerAddress (ExeAddr * addr) {
    ASSERT(addr);
    if (!s_authAddressSet)
        return false;
    *addr = s_authAddress;
    return true;
}
