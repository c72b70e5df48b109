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

#include <string.h>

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

int GcAuthCheckNoop () {
    u32 connectionId;
    return GcAuthCmdQueryServerError(&connectionId);
}

// No session exists yet, so nothing below is ever reached with one.
void GcAuthCmdAcceptHello (GcAuthSession *, u32, u32) {}
void GcAuthCmdSetLoggedIn (GcAuthSession *) {}
bool GcAuthCmdIsLoggedIn () { return false; }
TArray<u8> * GcAuthCmdFilterBuffer (GcAuthSession *) { FATAL("no session"); }
static u32 s_filterCheck;
void GcAuthCmdSetFilterCheckValue (u32 value) { s_filterCheck = value; }
u32  GcAuthCmdGetFilterCheckValue () { return s_filterCheck; }

void GcAuthCmdSendShopInit (u32) {}
void GcAuthCmdSendAccountChangeName (u32, const u32[5], const u32[5], const wchar_t[]) {}
void GcAuthCmdSendDeleteCharacter (u32, const wchar_t[]) {}
void GcAuthCmdSendCharacterSummary (u32, const wchar_t[], unsigned, const void *) {}
void GcAuthCmdSendSelectCharacter (u32, const wchar_t[]) {}
void GcAuthCmdSendDistrictCounts (u32, u32, u32, u32) {}
void GcAuthCmdSendFriendChange (u32, u32, const u8[16]) {}
void GcAuthCmdSendLogout () {}
void GcAuthCmdSendAccountResendEmail (u32) {}
void GcAuthCmdSendAccountResetPass (u32, const wchar_t[]) {}
void GcAuthCmdSendAccountChangePass (u32, const u32[5], const u32[5]) {}
void GcAuthCmdSendFriendAdd (u32, u32, const wchar_t[], const wchar_t[]) {}
void GcAuthCmdSendFriendUpdate (u32, const u8[16], const wchar_t[]) {}
void GcAuthCmdSendAccountData (u32, unsigned, const void *) {}
void GcAuthCmdSendJoinGame (u32, u32, u32, u32, u32, const u8[16], u32) {}
void GcAuthCmdSendShopCatalog (u32) {}
void GcAuthCmdSendCharacterRename (u32, const wchar_t[], const wchar_t[]) {}
void GcAuthCmdSendShopCheckout (u32, u64, u32, unsigned, const u32[], const u32[]) {}
void GcAuthCmdSendShopEnd (u32) {}
void GcAuthCmdSendPromotions (u32) {}
void GcAuthCmdSendCharacterPaidRename (u32, const wchar_t[], const wchar_t[]) {}
void GcAuthCmdSendPortalLogin (u32, const u8[16], const u8[16], const wchar_t[], const wchar_t[]) {}
void NetGameClientSetFriendStatus (u32) {}
void NetGameClientSendCommValue (const wchar_t[]) {}
void NetGameClientSendLoginOption (u8) {}
void NetGameClientSetLanguage (u32) {}

int NetGameClientGetLoginError (int * value) {
    *value = -1;
    return GcAuthCheckNoop();
}

void NetGameClientGetClientGuid (u8 guid[16]) {
    ASSERT_TEXT(guid, "guid");
    memset(guid, 0, 16);
}
