// NetGameClient: the game-client API's session words and account blob.
// LEAST STAND-IN: the session words and the account blob are not yet the
// log-in's; the network client's start and stop live in Game/Net/Cli/GcApi.
#include "Net/GameLib/NetGameClient.h"

#include "Base/Rtl/Assert.h"

static u32 s_installFlag;

void NetGameClientSetInstallFlag (u32 value) {
    s_installFlag = value;
}

u32 NetGameClientGetInstallFlag () {
    return s_installFlag;
}

unsigned NetGameClientGetRegion () {
    return 0;
}

unsigned NetGameClientGetHomeRegion () {
    return 0;
}

bool NetGameClientSetAuthData (unsigned bytes, const void * data) {
    ASSERT_TEXT(bytes <= NET_AUTH_DATA_MAX, "bytes <= sizeof(trans->m_authData)");
    // No session is logged in: the caller keeps the blob pending.
    return false;
}
