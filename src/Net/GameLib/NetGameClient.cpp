// NetGameClient: the game-client API's life and session words.
// LEAST STAND-IN: no network client behind these calls; the game-client API connects, logs in and
// carries the account blob.
#include "Net/GameLib/NetGameClient.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Str.h"

#define GC_DEFAULT_PORT 6112

static bool     s_running;
static unsigned s_serverPort;
static u32      s_installFlag;
static bool     s_authAddressSet;
static u32      s_authAddress;      // host order
static unsigned s_authPort;

bool GcApiInit (unsigned serverPort) {
    s_running    = true;
    s_serverPort = serverPort;
    LogPrint(LOG_DEBUG, "Gc: client started (server port %u)", serverPort);
    return true;
}

void GcApiShutdown () {
    if (!s_running)
        return;
    s_running = false;
    LogPrint(LOG_DEBUG, "Gc: client stopped");
}

// "a.b.c.d[:port]" with every part decimal and in range; nothing else.
static bool ParseAddress (const wchar_t * text, u32 * address, unsigned * port) {
    u32 value = 0;
    for (unsigned part = 0; part < 4; ++part) {
        if (part && *text++ != L'.')
            return false;
        if (*text < L'0' || *text > L'9')
            return false;
        unsigned octet = 0;
        for (unsigned digits = 0; *text >= L'0' && *text <= L'9'; ++digits, ++text) {
            octet = octet * 10 + (unsigned)(*text - L'0');
            if (digits == 3 || octet > 255)
                return false;
        }
        value = value << 8 | octet;
    }

    unsigned p = GC_DEFAULT_PORT;
    if (*text == L':') {
        ++text;
        if (*text < L'0' || *text > L'9')
            return false;
        p = 0;
        for (; *text >= L'0' && *text <= L'9'; ++text) {
            p = p * 10 + (unsigned)(*text - L'0');
            if (p > 65535)
                return false;
        }
        if (!p)
            return false;
    }
    if (*text)
        return false;
    *address = value;
    *port    = p;
    return true;
}

void GcSetAuthServerAddress (const wchar_t * text) {
    ASSERT(text);
    u32      address;
    unsigned port;
    s_authAddressSet = ParseAddress(text, &address, &port);
    if (!s_authAddressSet)
        return;
    s_authAddress = address;
    s_authPort    = port;
    LogPrint(LOG_DEBUG, "AuthSrv (%S)", text);
}

bool GcHasAuthServerAddress () {
    return s_authAddressSet;
}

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
