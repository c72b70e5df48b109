// GcPortalWeb: the web-portal log-in's session with the portal's web gate and its operations.
// Replies arrive on WinHTTP threads: the portal lock guards the running operation, its id and the session; notifications run outside it.
#include "Game/Net/Cli/GcPortalWeb.h"

#include "Base/Os/Win32/OsLock.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Guid.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Product.h"
#include "Base/Rtl/Str.h"
#include "Base/Services/Base64.h"
#include "Game/Net/Cli/GcPortalXml.h"
#include "Net/Sspi/Win32/Sspi.h"

// What a request carries before any session exists.
#define PORTAL_NO_SESSION "Velm 0"
// The security package of the domain log-in.
#define PORTAL_DOMAIN_PACKAGE "NTLM"
// Bytes of a password in UTF-8: 101 characters of which 100 are text, at
// most two bytes each for the characters a password may hold.
#define PORTAL_PASSWORD_BYTES 203
#define PORTAL_PROVIDER_BYTES 64
#define PORTAL_LOGIN_BYTES    128
// Characters of a game code and an alias as the requests take them.
#define PORTAL_CODE_BYTES  32
#define PORTAL_ALIAS_BYTES 256

//============================================================================
// State
//============================================================================
// Ready before main: a cancel may come before the portal was started.
static struct PortalLockInit {
    PortalLockInit () { OsCritSectInit(&cs); }
    OsCritSect cs;
} s_portalLock;
static bool               s_started;
static unsigned           s_activeOperation = PORTAL_NOTIFIES;
static u32                s_operationId;
static bool               s_sessionValid;
static GcPortalNotifyProc s_notify;
static void *             s_notifyParam;
static char               s_authorization[GC_PORTAL_AUTH_BYTES] = PORTAL_NO_SESSION;
static GcPortalGate       s_gate;
static wchar_t            s_host[GC_PORTAL_HOST_CHARS];
static u8                 s_userId[16];
// Alias texts of the last game-account reply.
static TArray<wchar_t *>  s_aliases;

// One log-in attempt; freed when it ends.
struct PortalLogin {
    u32           operationId;
    unsigned      flags;
    SspiContext * sspi;
    char          provider[PORTAL_PROVIDER_BYTES];
    char          loginName[PORTAL_LOGIN_BYTES];
    char *        secret;       // the password or ticket in Base64
    unsigned      secretBytes;
};

// What a request of the other operations carries to its reply.
struct PortalRequest {
    u32 operationId;
};

static void PortalLock () {
    OsCritSectEnter(&s_portalLock.cs);
}

static void PortalUnlock () {
    OsCritSectLeave(&s_portalLock.cs);
}

//============================================================================
// Operations: start and delivery
//============================================================================
static u32 PortalStart (unsigned operation) {
    PortalLock();
    ASSERT_TEXT(s_activeOperation == PORTAL_NOTIFIES, "s_activeOperation == PORTAL_NOTIFIES");
    s_activeOperation = operation;
    u32 id            = s_operationId;
    PortalUnlock();
    return id;
}

// Ends the operation and notifies, unless the request is stale (cancelled
// since it started). False when dropped.
static bool PortalDeliver (u32 operationId, unsigned kind, unsigned bytes, const void * record) {
    PortalLock();
    if (operationId != s_operationId) {
        PortalUnlock();
        return false;
    }
    s_activeOperation       = PORTAL_NOTIFIES;
    GcPortalNotifyProc proc = s_notify;
    void * param            = s_notifyParam;
    PortalUnlock();
    if (proc)
        proc(kind, bytes, record, param);
    return true;
}

// An answer that needs no request: no operation ran.
static void PortalNotifyAtOnce (unsigned kind, unsigned bytes, const void * record) {
    PortalLock();
    GcPortalNotifyProc proc = s_notify;
    void * param            = s_notifyParam;
    PortalUnlock();
    if (proc)
        proc(kind, bytes, record, param);
}

static bool PortalIsCurrent (u32 operationId) {
    PortalLock();
    bool current = operationId == s_operationId;
    PortalUnlock();
    return current;
}

static void PortalDeliverStatus (u32 operationId, unsigned kind, const GcPortalStatus & status) {
    switch (kind) {
        case PORTAL_NOTIFY_SECOND_FACTOR: {
            GcPortalFactorNotify record = { status, 0 };
            PortalDeliver(operationId, kind, sizeof(record), &record);
            break;
        }
        case PORTAL_NOTIFY_TOKEN: {
            GcPortalTokenNotify record = { status, {} };
            PortalDeliver(operationId, kind, sizeof(record), &record);
            break;
        }
        case PORTAL_NOTIFY_ACCOUNTS: {
            GcPortalAccountsNotify record = { status, nullptr, 0 };
            PortalDeliver(operationId, kind, sizeof(record), &record);
            break;
        }
        default: {
            GcPortalLoginNotify record = { status };
            PortalDeliver(operationId, kind, sizeof(record), &record);
            break;
        }
    }
}

static void PortalDeliverCode (u32 operationId, unsigned kind, unsigned code) {
    GcPortalStatus status = { (u16)code, 0, 0, 0 };
    PortalDeliverStatus(operationId, kind, status);
}

//============================================================================
// Reply reading
//============================================================================
// A whole decimal number of the span; false leaves *value unchanged.
static bool PortalReadNumber (const GcXmlSpan & span, bool isSigned, u16 * value) {
    unsigned at       = 0;
    bool     negative = false;
    if (isSigned && span.bytes && span.text[0] == '-') {
        negative = true;
        at       = 1;
    }
    if (at >= span.bytes || span.bytes - at > 10)
        return false;
    u64 number = 0;
    for (; at < span.bytes; ++at) {
        char ch = span.text[at];
        if (ch < '0' || ch > '9')
            return false;
        number = number * 10 + (unsigned)(ch - '0');
    }
    if (number > (isSigned ? 0x80000000ull : 0xFFFFFFFFull))
        return false;
    *value = (u16)(negative ? (u32)(0 - number) : (u32)number);
    return true;
}

void GcPortalClassify (unsigned error, const GcWebReply * reply, GcPortalStatus * status) {
    MemZero(status, sizeof(*status));
    if (error || !reply) {
        status->code = PORTAL_RESULT_UNREACHABLE;
        return;
    }
    unsigned code = reply->status;
    if (code >= 200 && code <= 299)
        return;
    if (code == 404) {
        status->code = PORTAL_RESULT_NOT_FOUND;
        return;
    }
    if (code >= 500 && code <= 599) {
        status->code = PORTAL_RESULT_UNAVAILABLE;
        return;
    }
    status->code = PORTAL_RESULT_UNEXPECTED;
    if (code < 400 || code > 499)
        return;
    // The root's name is compared over its own length, as the portal's
    // clients always have.
    GcXmlElement root;
    if (!GcXmlRoot((const char *)reply->data, reply->bytes, &root) || root.name.bytes > 5 ||
        StrCmpIA(root.name.text, "Error", root.name.bytes))
        return;
    static const struct {
        const char * name;
        bool         isSigned;
    } s_words[] = { { "code", true }, { "server", false }, { "module", false }, { "line", true } };
    u16 * words[] = { &status->code, &status->server, &status->module, &status->line };
    for (unsigned i = 0; i < arrsize(s_words); ++i) {
        GcXmlSpan value;
        if (GcXmlAttribute(root, s_words[i].name, &value))
            PortalReadNumber(value, s_words[i].isSigned, words[i]);
    }
}

// The root of a "Reply" document.
static bool PortalReplyRoot (const GcWebReply * reply, GcXmlElement * root) {
    return GcXmlRoot((const char *)reply->data, reply->bytes, root) && GcXmlNameIs(root->name, "Reply");
}

static bool PortalFindText (const GcXmlElement & root, const char * name, GcXmlSpan * text) {
    GcXmlElement element;
    if (!GcXmlFind(root.content, name, &element))
        return false;
    *text = element.content;
    return true;
}

static bool PortalReadGuid (const GcXmlSpan & text, u8 guid[16]) {
    wchar_t wide[64];
    if (text.bytes >= arrsize(wide))
        return false;
    StrFromUtf8N(wide, text.text, arrsize(wide), text.bytes);
    Guid value;
    if (!GuidFromString(wide, &value))
        return false;
    MemCopy(guid, &value, sizeof(value));
    return true;
}

bool GcPortalMakeAuthorization (const char * session, unsigned bytes, char value[GC_PORTAL_AUTH_BYTES]) {
    const unsigned prefix = sizeof("Velm ") - 1;
    if (bytes >= GC_PORTAL_AUTH_BYTES - prefix)
        return false;
    for (unsigned i = 0; i < bytes; ++i) {
        u8 ch = (u8)session[i];
        if (ch < 0x20 || ch == 0x7F)
            return false;
    }
    MemCopy(value, "Velm ", prefix);
    MemCopy(value + prefix, session, bytes);
    value[prefix + bytes] = 0;
    return true;
}

//============================================================================
// Requests
//============================================================================
void GcPortalAppendEscaped (TArray<char> * out, const char * text) {
    for (const char * at = text ? text : ""; *at; ++at) {
        switch (*at) {
            case '&':  StrAppendfA(out, "&amp;"); break;
            case '<':  StrAppendfA(out, "&lt;"); break;
            case '>':  StrAppendfA(out, "&gt;"); break;
            case '"':  StrAppendfA(out, "&quot;"); break;
            case '\'': StrAppendfA(out, "&apos;"); break;
            default:   StrAppendfA(out, "%c", *at); break;
        }
    }
}

// One element with its escaped value: "\t<name>value</name>\n".
static void PortalAppendElement (TArray<char> * out, const char * name, const char * value) {
    StrAppendfA(out, "\t<%s>", name);
    GcPortalAppendEscaped(out, value);
    StrAppendfA(out, "</%s>\n", name);
}

static void PortalWipeBody (TArray<char> * body) {
    if (body->Count())
        MemZeroSecure(body->Data(), body->Count());
    body->Free();
}

void GcPortalRequest (const char * path, const char * body, GcWebReplyProc proc, void * context, bool useSession,
                      unsigned method) {
    ASSERT(path && proc);
    GcPortalGate gate;
    wchar_t      authorization[GC_PORTAL_AUTH_BYTES];
    PortalLock();
    gate = s_gate;
    StrFromUtf8(authorization, useSession ? s_authorization : PORTAL_NO_SESSION, arrsize(authorization));
    PortalUnlock();

    wchar_t widePath[256];
    StrFromUtf8(widePath, path, arrsize(widePath));
    LogPrint(LOG_DEBUG, "%S host %S target %S", L"BeginRequest", s_host, widePath);
    char target[512];
    StrPrintfA(target, arrsize(target), "%s%s", gate.prefix, path);
    GcWebHeader header   = { L"Authorization", authorization };
    unsigned    bytes    = body ? StrLenA(body) : 0;
    void *      copy     = bytes ? MemAllocCopy(body, bytes, 0, __FILE__, __LINE__) : nullptr;
    GcWebRequest(gate.host, gate.secure, method, gate.port, target, 1, &header, bytes, copy, proc, context);
}

//============================================================================
// The gate
//============================================================================
// Loopback only: "localhost", 127.0.0.0/8 written as four decimal numbers,
// and ::1. Any other name may resolve anywhere, so it gets HTTPS.
static bool PortalIsLoopback (const char * host) {
    if (!StrCmpIA(host, "localhost") || !StrCmpA(host, "::1") || !StrCmpA(host, "[::1]"))
        return true;
    unsigned parts[4];
    unsigned count = 0;
    for (const char * at = host; count < 4;) {
        unsigned digits = 0;
        unsigned value  = 0;
        while (*at >= '0' && *at <= '9' && digits < 4) {
            value = value * 10 + (unsigned)(*at++ - '0');
            ++digits;
        }
        if (!digits || digits > 3 || value > 255)
            return false;
        parts[count++] = value;
        if (count < 4) {
            if (*at++ != '.')
                return false;
        }
        else if (*at)
            return false;
    }
    return parts[0] == 127;
}

void GcPortalChooseGate (const wchar_t * hostOption, GcPortalGate * gate) {
    MemZero(gate, sizeof(*gate));
    if (hostOption && hostOption[0]) {
        // An option text longer than a host name is cut, like any stored option.
        StrToUtf8(gate->host, hostOption, sizeof(gate->host));
        gate->port   = GC_PORTAL_OPTION_PORT;
        gate->secure = !PortalIsLoopback(gate->host);
        StrCopyA(gate->prefix, GC_PORTAL_OPTION_PREFIX, sizeof(gate->prefix));
        return;
    }
    StrCopyA(gate->host, ProductGetEndpoint(PRODUCT_ENDPOINT_PORTAL_HOST), sizeof(gate->host));
    gate->secure = true;
}

void GcPortalGetGate (GcPortalGate * gate) {
    PortalLock();
    *gate = s_gate;
    PortalUnlock();
}

void GcPortalInit (const wchar_t * hostOption) {
    GcWebOpen();
    GcPortalGate gate;
    GcPortalChooseGate(hostOption, &gate);
    PortalLock();
    s_gate = gate;
    StrFromUtf8(s_host, gate.host, arrsize(s_host));
    s_activeOperation = PORTAL_NOTIFIES;
    s_sessionValid    = false;
    StrCopyA(s_authorization, PORTAL_NO_SESSION, sizeof(s_authorization));
    s_started = true;
    PortalUnlock();
    if (!gate.secure)
        LogPrint(LOG_DEBUG, "Portal: plain HTTP to the loopback gate %s", gate.host);
}

bool GcPortalIsStarted () {
    return s_started;
}

const wchar_t * GcPortalGetHost () {
    return s_host;
}

static void PortalFreeAliases () {
    for (unsigned i = 0; i < s_aliases.Count(); ++i)
        MemFree(s_aliases[i]);
    s_aliases.Free();
}

void GcPortalShutdown () {
    PortalLock();
    // Requests still on their way find a newer id and are dropped.
    ++s_operationId;
    s_activeOperation = PORTAL_NOTIFIES;
    s_sessionValid    = false;
    s_notify          = nullptr;
    s_notifyParam     = nullptr;
    PortalFreeAliases();
    s_started = false;
    PortalUnlock();
}

void GcPortalSetCallback (GcPortalNotifyProc proc, void * param) {
    PortalLock();
    s_notify      = proc;
    s_notifyParam = param;
    PortalUnlock();
}

void GcPortalGetSession (const wchar_t * const ** aliases, unsigned * count) {
    PortalLock();
    *aliases = s_aliases.Data();
    *count   = s_aliases.Count();
    PortalUnlock();
}

void GcPortalGetUserId (u8 userId[16]) {
    PortalLock();
    MemCopy(userId, s_userId, sizeof(s_userId));
    PortalUnlock();
}

bool GcPortalIsSessionValid () {
    PortalLock();
    bool valid = s_sessionValid;
    PortalUnlock();
    return valid;
}

void GcPortalCancel () {
    PortalLock();
    ++s_operationId;
    s_sessionValid = false;
    StrCopyA(s_authorization, PORTAL_NO_SESSION, sizeof(s_authorization));
    unsigned aborted  = s_activeOperation;
    s_activeOperation = PORTAL_NOTIFIES;
    PortalUnlock();
    if (aborted == PORTAL_NOTIFIES)
        return;
    GcPortalLoginNotify record = { { PORTAL_RESULT_CANCELLED, 0, 0, 0 } };
    PortalNotifyAtOnce(aborted, sizeof(record), &record);
}

//============================================================================
// Log-in
//============================================================================
static void PortalLoginFree (PortalLogin * login) {
    if (login->sspi)
        SspiDestroy(login->sspi);
    MemZeroSecure(login->loginName, sizeof(login->loginName));
    if (login->secret) {
        MemZeroSecure(login->secret, login->secretBytes);
        MemFree(login->secret);
    }
    MemZeroSecure(login, sizeof(*login));
    MemFree(login);
}

static PortalLogin * PortalLoginCreate (unsigned flags, const char * provider, const char * loginName,
                                        const u8 * secret, unsigned secretBytes) {
    PortalLogin * login = (PortalLogin *)MemAlloc(sizeof(PortalLogin), MEM_ZERO, __FILE__, __LINE__);
    login->flags        = flags;
    StrCopyA(login->provider, provider, sizeof(login->provider));
    StrCopyA(login->loginName, loginName, sizeof(login->loginName));
    login->secretBytes = Base64EncodeSize(secretBytes);
    login->secret      = (char *)MemAlloc(login->secretBytes, MEM_ZERO, __FILE__, __LINE__);
    Base64Encode(secretBytes, secret, login->secretBytes, login->secret);
    return login;
}

void GcPortalBuildLoginBody (TArray<char> * body, const char * gameCode, const char * loginName, const char * provider,
                             const char * secret, const char * keyData, unsigned flags) {
    StrAppendfA(body, "<Request>\n");
    PortalAppendElement(body, "GameCode", gameCode);
    PortalAppendElement(body, "LoginName", loginName);
    if (provider && provider[0]) {
        PortalAppendElement(body, "Provider", provider);
        PortalAppendElement(body, "Password", secret);
    }
    else if (keyData) {
        PortalAppendElement(body, "Provider", "Ad");
        PortalAppendElement(body, "KeyData", keyData);
    }
    else {
        PortalAppendElement(body, "Provider", "Portal");
        PortalAppendElement(body, "Password", secret);
    }
    if (flags & GC_PORTAL_FLAG_NO_CREATE)
        StrAppendfA(body, "\t<NoCreate />\n");
    if (flags & GC_PORTAL_FLAG_NO_SYNC)
        StrAppendfA(body, "\t<NoSync />\n");
    StrAppendfA(body, "</Request>\n");
}

static void PortalOnLoginReply (unsigned error, const GcWebReply * reply, void * context);

// The package's token in Base64 into text; false when there is none.
static bool PortalEncodeToken (const TArray<u8> & token, TArray<char> * text) {
    if (!token.Count())
        return false;
    text->SetCount(Base64EncodeSize(token.Count()));
    text->SetCount(Base64Encode(token.Count(), token.Data(), text->Count(), text->Data()));
    return true;
}

// The domain log-in's first token: "domain\user[;...]" with an empty
// password, the logged-on user's credentials through the package.
static unsigned PortalDomainFirstToken (PortalLogin * login, TArray<char> * keyData) {
    const char * slash  = StrChrA(login->loginName, '\\');
    const char * user   = slash + 1;
    const char * finish = StrChrA(user, ';');
    unsigned userChars  = finish ? (unsigned)(finish - user) : StrLenA(user);
    login->sspi         = SspiCreate(PORTAL_DOMAIN_PACKAGE, SSPI_MODE_CLIENT);
    unsigned result     = SspiAcquireCredentials(login->sspi, user, userChars, login->loginName,
                                                 (unsigned)(slash - login->loginName), "", 0);
    if (result != SSPI_OK)
        return result;
    TArray<u8> token;
    bool       done = false;
    result          = SspiStep(login->sspi, nullptr, 0, &token, &done);
    if (result != SSPI_OK)
        return result;
    if (!PortalEncodeToken(token, keyData))
        return SSPI_FAILED;
    return SSPI_OK;
}

static void PortalOnSessionReply (unsigned error, const GcWebReply * reply, void * context) {
    PortalLogin *  login = (PortalLogin *)context;
    GcPortalStatus status;
    GcPortalClassify(error, reply, &status);
    if (!PortalIsCurrent(login->operationId)) {
        PortalLoginFree(login);
        return;
    }
    if (status.code) {
        PortalDeliverStatus(login->operationId, PORTAL_NOTIFY_LOGIN, status);
        PortalLoginFree(login);
        return;
    }
    GcXmlElement root;
    GcXmlSpan    session;
    char         authorization[GC_PORTAL_AUTH_BYTES];
    if (!PortalReplyRoot(reply, &root) || !PortalFindText(root, "Session", &session) ||
        !GcPortalMakeAuthorization(session.text, session.bytes, authorization)) {
        LogPrint(LOG_ERROR, "Portal: the session reply holds no usable session");
        PortalDeliverCode(login->operationId, PORTAL_NOTIFY_LOGIN, PORTAL_RESULT_UNEXPECTED);
        PortalLoginFree(login);
        return;
    }
    PortalLock();
    bool current = login->operationId == s_operationId;
    if (current) {
        StrCopyA(s_authorization, authorization, sizeof(s_authorization));
        s_sessionValid = true;
    }
    PortalUnlock();
    if (!current) {
        PortalLoginFree(login);
        return;
    }

    TArray<char> keyData;
    bool         domain = !login->provider[0] && login->secret[0] == 0 && StrChrA(login->loginName, '\\');
    if (domain) {
        unsigned result = PortalDomainFirstToken(login, &keyData);
        if (result != SSPI_OK) {
            LogPrint(LOG_ERROR, "Portal: the domain log-in's package gave no token (%u)", result);
            PortalDeliverCode(login->operationId, PORTAL_NOTIFY_LOGIN, result);
            PortalLoginFree(login);
            return;
        }
    }
    else if (login->sspi) {
        SspiDestroy(login->sspi);
        login->sspi = nullptr;
    }
    TArray<char> body;
    GcPortalBuildLoginBody(&body, ProductGetShortNameA(), login->loginName, login->provider, login->secret,
                           domain ? keyData.Data() : nullptr, login->flags);
    GcPortalRequest("/users/login.xml", body.Data(), PortalOnLoginReply, login, true, GC_WEB_POST);
    PortalWipeBody(&body);
}

// A further round of the domain log-in, or its end.
static void PortalOnDomainReply (PortalLogin * login, const GcXmlElement & root) {
    GcXmlSpan session;
    GcXmlSpan keyData;
    if (!PortalFindText(root, "Session", &session) || !PortalFindText(root, "KeyData", &keyData)) {
        PortalDeliverCode(login->operationId, PORTAL_NOTIFY_LOGIN, PORTAL_RESULT_UNEXPECTED);
        PortalLoginFree(login);
        return;
    }
    TArray<u8> input;
    input.SetCount(Base64DecodeSize(keyData.bytes));
    input.SetCount(Base64Decode(keyData.bytes, keyData.text, input.Count(), input.Data()));
    TArray<u8> token;
    bool       done   = false;
    unsigned   result = SspiStep(login->sspi, input.Data(), input.Count(), &token, &done);
    TArray<char> text;
    if (result != SSPI_OK || !PortalEncodeToken(token, &text)) {
        PortalDeliverCode(login->operationId, PORTAL_NOTIFY_LOGIN, result);
        PortalLoginFree(login);
        return;
    }
    TArray<char> sessionText;
    sessionText.Append(session.text, session.bytes);
    sessionText.Add(0);
    TArray<char> body;
    StrAppendfA(&body, "<Request>\n");
    PortalAppendElement(&body, "Session", sessionText.Data());
    PortalAppendElement(&body, "KeyData", text.Data());
    StrAppendfA(&body, "</Request>\n");
    GcPortalRequest("/my_account/upgrade_login.xml", body.Data(), PortalOnLoginReply, login, true, GC_WEB_POST);
}

// The second-factor type an AuthType names, or -1.
static int PortalFactorOf (const GcXmlSpan & text) {
    static const char * const s_factors[] = { "None", "SMS", "Smartphone", "Vasco", "Email", "Totp" };
    for (unsigned i = 0; i < arrsize(s_factors); ++i) {
        if (GcXmlNameIs(text, s_factors[i]))
            return (int)i;
    }
    return -1;
}

static void PortalOnLoginReply (unsigned error, const GcWebReply * reply, void * context) {
    PortalLogin *  login = (PortalLogin *)context;
    GcPortalStatus status;
    GcPortalClassify(error, reply, &status);
    if (status.code) {
        PortalDeliverStatus(login->operationId, PORTAL_NOTIFY_LOGIN, status);
        PortalLoginFree(login);
        return;
    }
    if (!PortalIsCurrent(login->operationId)) {
        PortalLoginFree(login);
        return;
    }
    GcXmlElement root;
    if (!PortalReplyRoot(reply, &root)) {
        PortalDeliverCode(login->operationId, PORTAL_NOTIFY_LOGIN, PORTAL_RESULT_UNEXPECTED);
        PortalLoginFree(login);
        return;
    }
    if (login->sspi) {
        PortalOnDomainReply(login, root);
        return;
    }

    GcXmlSpan userId;
    GcXmlSpan authType;
    bool      hasUser = PortalFindText(root, "UserId", &userId);
    if (PortalFindText(root, "AuthType", &authType)) {
        int factor = PortalFactorOf(authType);
        if (factor < 0)
            PortalDeliverCode(login->operationId, PORTAL_NOTIFY_LOGIN, PORTAL_RESULT_UNEXPECTED);
        else {
            GcPortalFactorNotify record = { {}, (u32)factor };
            PortalDeliver(login->operationId, PORTAL_NOTIFY_SECOND_FACTOR, sizeof(record), &record);
        }
        PortalLoginFree(login);
        return;
    }
    u8 guid[16];
    if (!hasUser || !PortalReadGuid(userId, guid)) {
        PortalDeliverCode(login->operationId, PORTAL_NOTIFY_LOGIN, PORTAL_RESULT_UNEXPECTED);
        PortalLoginFree(login);
        return;
    }
    PortalLock();
    if (login->operationId == s_operationId)
        MemCopy(s_userId, guid, sizeof(s_userId));
    PortalUnlock();
    PortalDeliverCode(login->operationId, PORTAL_NOTIFY_LOGIN, 0);
    PortalLoginFree(login);
}

static void PortalLoginBegin (PortalLogin * login) {
    login->operationId = PortalStart(PORTAL_NOTIFY_LOGIN);
    GcPortalRequest("/session/create.xml", nullptr, PortalOnSessionReply, login, false, GC_WEB_GET);
}

void GcPortalLogin (const wchar_t * accountName, const wchar_t * password) {
    char loginName[PORTAL_LOGIN_BYTES];
    char secret[PORTAL_PASSWORD_BYTES];
    StrToUtf8(loginName, accountName ? accountName : L"", sizeof(loginName));
    unsigned bytes      = StrToUtf8(secret, password ? password : L"", sizeof(secret));
    PortalLogin * login = PortalLoginCreate(0, "", loginName, (const u8 *)secret, bytes);
    MemZeroSecure(secret, sizeof(secret));
    MemZeroSecure(loginName, sizeof(loginName));
    PortalLoginBegin(login);
}

void GcPortalLoginPlatform (bool create, const wchar_t * alias, const wchar_t * provider, const char * userIdText,
                            const char * ticket) {
    char providerText[PORTAL_PROVIDER_BYTES];
    char loginName[PORTAL_LOGIN_BYTES];
    StrToUtf8(providerText, provider ? provider : L"", sizeof(providerText));
    if (alias && alias[0])
        StrToUtf8(loginName, alias, sizeof(loginName));
    else
        StrCopyA(loginName, userIdText ? userIdText : "", sizeof(loginName));
    unsigned flags = GC_PORTAL_FLAG_NO_SYNC | (create ? 0 : GC_PORTAL_FLAG_NO_CREATE);
    const char * secret = ticket ? ticket : "";
    PortalLoginBegin(PortalLoginCreate(flags, providerText, loginName, (const u8 *)secret, StrLenA(secret)));
}

//============================================================================
// Second factor, game accounts and token
//============================================================================
static PortalRequest * PortalRequestCreate (unsigned operation) {
    PortalRequest * request = (PortalRequest *)MemAlloc(sizeof(PortalRequest), MEM_ZERO, __FILE__, __LINE__);
    request->operationId    = PortalStart(operation);
    return request;
}

static void PortalOnSecondReply (unsigned error, const GcWebReply * reply, void * context) {
    PortalRequest * request = (PortalRequest *)context;
    u32             id      = request->operationId;
    MemFree(request);
    GcPortalStatus status;
    GcPortalClassify(error, reply, &status);
    if (status.code) {
        PortalDeliverStatus(id, PORTAL_NOTIFY_SECOND_FACTOR, status);
        return;
    }
    GcXmlElement root;
    GcXmlSpan    userId;
    u8           guid[16];
    if (!PortalReplyRoot(reply, &root) || !PortalFindText(root, "UserId", &userId) || !PortalReadGuid(userId, guid)) {
        PortalDeliverCode(id, PORTAL_NOTIFY_SECOND_FACTOR, PORTAL_RESULT_UNEXPECTED);
        return;
    }
    PortalLock();
    if (id == s_operationId)
        MemCopy(s_userId, guid, sizeof(s_userId));
    PortalUnlock();
    PortalDeliverCode(id, PORTAL_NOTIFY_LOGIN, 0);
}

void GcPortalLoginSecondary (const wchar_t * oneTimePassword, bool allowlist) {
    if (!GcPortalIsSessionValid()) {
        GcPortalFactorNotify record = { { PORTAL_RESULT_CANCELLED, 0, 0, 0 }, 0 };
        PortalNotifyAtOnce(PORTAL_NOTIFY_SECOND_FACTOR, sizeof(record), &record);
        return;
    }
    char otp[PORTAL_ALIAS_BYTES];
    StrToUtf8(otp, oneTimePassword ? oneTimePassword : L"", sizeof(otp));
    TArray<char> body;
    StrAppendfA(&body, "<Request>\n");
    PortalAppendElement(&body, "Otp", otp);
    StrAppendfA(&body, "\t%s\n</Request>\n", allowlist ? "<AllowlistIp/>" : "");
    MemZeroSecure(otp, sizeof(otp));
    PortalRequest * request = PortalRequestCreate(PORTAL_NOTIFY_SECOND_FACTOR);
    GcPortalRequest("/my_account/upgrade_login.xml", body.Data(), PortalOnSecondReply, request, true, GC_WEB_POST);
    PortalWipeBody(&body);
}

static void PortalOnAccountsReply (unsigned error, const GcWebReply * reply, void * context) {
    PortalRequest * request = (PortalRequest *)context;
    u32             id      = request->operationId;
    MemFree(request);
    GcPortalStatus status;
    GcPortalClassify(error, reply, &status);
    GcXmlElement root;
    if (!status.code && !GcXmlRoot((const char *)reply->data, reply->bytes, &root))
        status.code = PORTAL_RESULT_UNEXPECTED;

    PortalLock();
    if (id != s_operationId) {
        PortalUnlock();
        return;
    }
    PortalFreeAliases();
    if (!status.code) {
        const char * cursor = nullptr;
        GcXmlElement row;
        while (GcXmlFind(root.content, "Row", &row, &cursor)) {
            GcXmlElement alias;
            if (!GcXmlFind(row.content, "Alias", &alias))
                continue;
            // Aliases are at most 64 characters; a longer text is cut.
            wchar_t text[64];
            StrFromUtf8N(text, alias.content.text, arrsize(text), alias.content.bytes);
            s_aliases.Add(StrDup(text));
        }
    }
    GcPortalAccountsNotify record = { status, s_aliases.Data(), s_aliases.Count() };
    PortalUnlock();
    PortalDeliver(id, PORTAL_NOTIFY_ACCOUNTS, sizeof(record), &record);
}

void GcPortalRequestAccounts (const wchar_t * gameCode) {
    if (!GcPortalIsSessionValid()) {
        GcPortalAccountsNotify record = { { PORTAL_RESULT_CANCELLED, 0, 0, 0 }, nullptr, 0 };
        PortalNotifyAtOnce(PORTAL_NOTIFY_ACCOUNTS, sizeof(record), &record);
        return;
    }
    char code[PORTAL_CODE_BYTES];
    StrToUtf8(code, gameCode ? gameCode : L"", sizeof(code));
    TArray<char> body;
    StrAppendfA(&body, "<Request>\n");
    PortalAppendElement(&body, "GameCode", code);
    StrAppendfA(&body, "</Request>\n");
    PortalRequest * request = PortalRequestCreate(PORTAL_NOTIFY_ACCOUNTS);
    GcPortalRequest("/my_account/game_accounts.xml", body.Data(), PortalOnAccountsReply, request, true, GC_WEB_POST);
}

static void PortalOnTokenReply (unsigned error, const GcWebReply * reply, void * context) {
    PortalRequest * request = (PortalRequest *)context;
    u32             id      = request->operationId;
    MemFree(request);
    GcPortalTokenNotify record = {};
    GcPortalClassify(error, reply, &record.status);
    GcXmlElement root;
    GcXmlSpan    token;
    if (!record.status.code &&
        (!PortalReplyRoot(reply, &root) || !PortalFindText(root, "Token", &token) || !PortalReadGuid(token, record.token)))
        record.status.code = PORTAL_RESULT_UNEXPECTED;
    PortalDeliver(id, PORTAL_NOTIFY_TOKEN, sizeof(record), &record);
    MemZeroSecure(&record, sizeof(record));
}

void GcPortalRequestToken (const wchar_t * gameCode, const wchar_t * alias) {
    if (!GcPortalIsSessionValid()) {
        GcPortalTokenNotify record = { { PORTAL_RESULT_CANCELLED, 0, 0, 0 }, {} };
        PortalNotifyAtOnce(PORTAL_NOTIFY_TOKEN, sizeof(record), &record);
        return;
    }
    char code[PORTAL_CODE_BYTES];
    char aliasText[PORTAL_ALIAS_BYTES];
    StrToUtf8(code, gameCode ? gameCode : L"", sizeof(code));
    StrToUtf8(aliasText, alias ? alias : L"", sizeof(aliasText));
    TArray<char> body;
    StrAppendfA(&body, "<Request>\n");
    PortalAppendElement(&body, "GameCode", code);
    PortalAppendElement(&body, "AccountAlias", aliasText);
    StrAppendfA(&body, "</Request>\n");
    PortalRequest * request = PortalRequestCreate(PORTAL_NOTIFY_TOKEN);
    GcPortalRequest("/my_account/token.xml", body.Data(), PortalOnTokenReply, request, true, GC_WEB_POST);
}
