// GcAuthCmd: the authentication-server connection's session and the client's messages on it.
// LEAST STAND-IN: no session is made yet; a connected socket is refused, so
// requests see only the connection layer's status.
#include "Game/Net/Cli/GcAuthCmd.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/File.h"
#include "Base/Rtl/Log.h"
#include "Game/Net/Cli/GcAuthMsg.h"
#include "Game/Net/Cli/GcConn.h"
#include "Game/Net/Cli/GcSrv.h"
#include "Game/Net/Cli/GcTrans.h"

// The archive file holding the chat filter list last received; its CRC tells
// the server whether to send the list again.
#define GC_AUTH_FILTER_FILE_ID 10

static HFile s_filterFile;

void GcAuthCmdRegister () {
    GcAuthMsgRegister();
    // Absent before the first list arrives (or without an archive): the check
    // value then stays 0.
    ASSERT(!s_filterFile);
    s_filterFile = FileOpenId(GC_AUTH_FILTER_FILE_ID, FILE_OPEN_READ, nullptr);
}

void GcAuthCmdUnregister () {
    GcAuthMsgUnregister();
    if (s_filterFile) {
        HandleClose(s_filterFile);
        s_filterFile = nullptr;
    }
}

bool GcAuthCmd (unsigned code, NtSocket * sock, unsigned bytes, const void * data, void ** state) {
    switch (code) {
        case GC_SRV_CONNECT_FAILED: {
            // The server that did not answer is no longer the one to try first.
            static const ExeAddr zero = {};
            GcConnSetCachedAddress(&zero);
            return false;
        }
        case GC_SRV_CONNECTED:
        case GC_SRV_DISCONNECTED:
        case GC_SRV_CLOSED:
        case GC_SRV_DATA:
            return false;
        DEFAULT_FATAL(code);
    }
}

int GcAuthCmdQueryServerError (u32 * connectionId) {
    *connectionId = 0;
    int status    = GcConnAuthStatus();
    ASSERT_TEXT(status, "error");
    if (status != GC_STATUS_PENDING)
        LogPrint(LOG_DEBUG, "%S returned %u", L"Gc::GcAuthCmdQueryServerError", (unsigned)status);
    return status;
}

bool NetGameClientIsAuthReady () {
    return false;
}
