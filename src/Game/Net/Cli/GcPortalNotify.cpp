// GcPortalNotify: the game-client API's side of the web-portal log-in: the log-in calls of the screens and the procedure the portal's results reach.
// Results arrive on WinHTTP threads: they are posted to the main context, which alone runs the transactions.
#include "Game/Net/Cli/GcPortalWeb.h"

#include "Base/Os/Win32/OsLock.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Product.h"
#include "Base/Rtl/Str.h"
#include "Game/Net/Cli/GcAccount.h"
#include "Game/Net/Cli/GcApiForTest.h"
#include "Game/Net/Cli/GcAuthTrans.h"
#include "Game/Net/Cli/GcTrans.h"
#include "Game/Net/Cli/Win32/Win32GcPlatform.h"

// Log-in results of the portal path the screens see in kind 14.
enum {
    PORTAL_LOGIN_NO_ACCOUNT        = 244,
    PORTAL_LOGIN_SEVERAL_ACCOUNTS  = 245,
    PORTAL_LOGIN_NO_PORTAL         = 248,
    PORTAL_LOGIN_NO_ACCOUNT_LISTED = 249,   // the list reply itself failed
};
// Posted kind of a second factor the portal asks for: u32 factor type.
#define GC_KIND_SECOND_FACTOR 205

// The client-side log-in values; the values lock guards them, since the
// portal's results read them on WinHTTP threads.
static struct PortalValuesLock {
    PortalValuesLock () { OsCritSectInit(&cs); }
    OsCritSect cs;
} s_values;
static wchar_t s_provider[32];
static wchar_t s_accountName[64];
static wchar_t s_password[101];
static wchar_t s_charName[20];
static wchar_t s_alias[64];
static bool    s_noCharacterNamed;

// What the main context needs to make the log-in transaction.
struct PortalTokenPost {
    u8      userId[16];
    u8      token[16];
    wchar_t provider[32];
    wchar_t charName[20];
    wchar_t accountName[64];
    u32     noCharacterNamed;
};

static void PortalNotify (unsigned kind, unsigned bytes, const void * record, void * param);

static void ValuesLock () {
    OsCritSectEnter(&s_values.cs);
}

static void ValuesUnlock () {
    OsCritSectLeave(&s_values.cs);
}

static void WipePassword () {
    ValuesLock();
    MemZeroSecure(s_password, sizeof(s_password));
    ValuesUnlock();
}

static void PostLoginResult (u32 result, const GcPortalStatus & status, bool withAccount) {
    GcLoginResult record = {};
    record.result        = result;
    record.portalError[0] = status.code;
    record.portalError[1] = status.server;
    record.portalError[2] = status.module;
    record.portalError[3] = status.line;
    if (withAccount) {
        ValuesLock();
        StrCopy(record.accountName, s_accountName, arrsize(record.accountName));
        ValuesUnlock();
    }
    GcAccountPost(GC_KIND_LOGIN, &record, sizeof(record));
}

static void AskToken () {
    wchar_t alias[arrsize(s_alias)];
    ValuesLock();
    StrCopy(alias, s_alias, arrsize(alias));
    ValuesUnlock();
    GcPortalRequestToken(ProductGetShortNameW(), alias);
}

static const char * KindName (unsigned kind) {
    static const char * const s_names[] = {
        "PORTAL_NOTIFY_MIGRATE_ACCOUNT",           // 5
        nullptr,                                   // 6
        "PORTAL_NOTIFY_AUTH_ASSOCIATE_DEVICE",     // 7
        "PORTAL_NOTIFY_AUTH_DISASSOCIATE_DEVICE",  // 8
        "PORTAL_NOTIFY_AUTH_PORTAL_ID",            // 9
        "PORTAL_NOTIFY_REGISTER_PHONE",            // 10
        "PORTAL_NOTIFY_AUTHZ_REQUEST",             // 11
        "PORTAL_NOTIFY_GRANT_AUTHZ",               // 12
        "PORTAL_NOTIFY_DENY_AUTHZ",                // 13
        "PORTAL_NOTIFY_WHITELIST_IP",              // 14
        "PORTAL_NOTIFY_PRESENCE_WHISPER",          // 15
        "PORTAL_NOTIFY_PRESENCE_CHANNEL_TALK",     // 16
    };
    if (kind >= 5 && kind - 5 < arrsize(s_names) && s_names[kind - 5])
        return s_names[kind - 5];
    return "PORTAL_NOTIFY_UNKNOWN_CODE";
}

static void OnAccounts (const GcPortalAccountsNotify & record) {
    if (record.count == 0) {
        LogPrint(LOG_ERROR, "No Vd1 account associated with this portal account");
        GcPortalStatus none = {};
        PostLoginResult(record.status.code ? PORTAL_LOGIN_NO_ACCOUNT_LISTED : PORTAL_LOGIN_NO_ACCOUNT, none, true);
        return;
    }
    if (record.count > 1) {
        LogPrint(LOG_ERROR, "Too many Vd1 accounts associated with this portal account (n=%u)", record.count);
        GcPortalStatus none = {};
        PostLoginResult(PORTAL_LOGIN_SEVERAL_ACCOUNTS, none, false);
        return;
    }
    ValuesLock();
    StrCopy(s_alias, record.aliases[0], arrsize(s_alias));
    ValuesUnlock();
    AskToken();
}

static void OnToken (const GcPortalTokenNotify & record) {
    PortalTokenPost post = {};
    GcPortalGetUserId(post.userId);
    MemCopy(post.token, record.token, sizeof(post.token));
    ValuesLock();
    StrCopy(post.provider, s_provider, arrsize(post.provider));
    StrCopy(post.charName, s_charName, arrsize(post.charName));
    StrCopy(post.accountName, s_accountName, arrsize(post.accountName));
    post.noCharacterNamed = s_noCharacterNamed;
    ValuesUnlock();
    // The transactions belong to the main context: the token is handed
    // over there rather than run from this WinHTTP thread.
    GcAccountPost(GC_PORTAL_POST_TOKEN, &post, sizeof(post));
    MemZeroSecure(&post, sizeof(post));
}

static void PortalNotify (unsigned kind, unsigned bytes, const void * record, void * param) {
    GcPortalStatus status;
    ASSERT(bytes >= sizeof(status));
    MemCopy(&status, record, sizeof(status));
    switch (kind) {
        case PORTAL_NOTIFY_LOGIN:
            if (status.code)
                PostLoginResult(status.code == 42 ? 242 : status.code, status, false);
            else
                GcPortalRequestAccounts(ProductGetShortNameW());
            break;

        case PORTAL_NOTIFY_SECOND_FACTOR:
            if (status.code)
                PostLoginResult(status.code, status, false);
            else {
                u32 factor = ((const GcPortalFactorNotify *)record)->factor;
                GcAccountPost(GC_KIND_SECOND_FACTOR, &factor, sizeof(factor));
            }
            break;

        case PORTAL_NOTIFY_TOKEN:
            if (status.code) {
                PostLoginResult(status.code, status, false);
                LogPrint(LOG_ERROR, "Portal login failure");
            }
            else
                OnToken(*(const GcPortalTokenNotify *)record);
            break;

        case PORTAL_NOTIFY_ACCOUNTS:
            OnAccounts(*(const GcPortalAccountsNotify *)record);
            break;

        case PORTAL_NOTIFY_LOGOUT:
            break;

        default: {
            LogPrint(LOG_ERROR, "Unknown PortalNotify code = %s", KindName(kind));
            GcPortalStatus none = {};
            PostLoginResult(PORTAL_RESULT_UNEXPECTED, none, false);
            break;
        }
    }
}

bool GcPortalNotifyOnPost (u32 code, const void * data, unsigned bytes) {
    if (code != GC_PORTAL_POST_TOKEN)
        return false;
    PortalTokenPost post;
    if (bytes != sizeof(post))
        return true;
    MemCopy(&post, data, sizeof(post));
    GcPortalLoginTransCreate(post.userId, post.token, post.provider, post.charName, post.accountName,
                             post.noCharacterNamed != 0);
    MemZeroSecure(&post, sizeof(post));
    return true;
}

//============================================================================
// The screens' calls
//============================================================================
void NetGameClientPortalLogin (const wchar_t * accountName, const wchar_t * password, const wchar_t * charName) {
    GcTransCancel(GC_CANCEL_ALL);
    GcTransRunQueue();
    if (!GcPortalIsStarted()) {
        GcPortalStatus none = {};
        PostLoginResult(PORTAL_LOGIN_NO_PORTAL, none, false);
        return;
    }

    ValuesLock();
    s_noCharacterNamed = !charName;
    StrCopy(s_charName, charName ? charName : GcAccountCurrentName(), arrsize(s_charName));
    ValuesUnlock();
    GcPortalSetCallback(PortalNotify, nullptr);

    // Missing (null) rather than empty: an empty password with a domain
    // account name is the domain log-in.
    if (!accountName || !password) {
        AskToken();
        return;
    }

    ValuesLock();
    StrCopy(s_provider, L"Portal", arrsize(s_provider));
    StrCopy(s_accountName, accountName, arrsize(s_accountName));
    StrCopy(s_password, password, arrsize(s_password));
    ValuesUnlock();
    GcPortalLogin(s_accountName, s_password);
    // The log-in context holds its Base64 copy now.
    WipePassword();
}

void NetGameClientPlatformLogin (bool create, const wchar_t * alias) {
    const char * ticket = PlatformGetTicket();
    ASSERT_TEXT(ticket, "authToken");
    GcPortalSetCallback(PortalNotify, nullptr);
    const wchar_t * provider = PlatformGetProviderName();
    ValuesLock();
    StrCopy(s_provider, provider, arrsize(s_provider));
    StrCopy(s_accountName, alias ? alias : L"", arrsize(s_accountName));
    StrCopy(s_charName, GcAccountCurrentName(), arrsize(s_charName));
    s_noCharacterNamed = true;
    ValuesUnlock();
    GcPortalLoginPlatform(create, alias, provider, PlatformGetUserIdText(), ticket);
}

void NetGameClientSetPortalAlias (const wchar_t * alias) {
    ValuesLock();
    StrCopy(s_alias, alias ? alias : L"", arrsize(s_alias));
    ValuesUnlock();
    GcPortalSetCallback(PortalNotify, nullptr);
    AskToken();
}

void NetGameClientPortalLoginSecondary (const wchar_t * oneTimePassword, bool allowlist) {
    LogPrint(LOG_DEBUG, "%S", L"NetGameClientPortalLoginSecondary");
    GcPortalLoginSecondary(oneTimePassword, allowlist);
}

void GcPortalNotifyCancel () {
    GcPortalCancel();
    WipePassword();
}

const wchar_t * GcPortalNotifyKeptPasswordForTest () {
    return s_password;
}

void GcPortalNotifySetAliasForTest (const wchar_t * alias) {
    ValuesLock();
    StrCopy(s_alias, alias ? alias : L"", arrsize(s_alias));
    ValuesUnlock();
}
