// GcPortalWeb: the web-portal log-in: its session with the portal's web gate, its operations and the game-client API's calls that start them.
#pragma once

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Types.h"
#include "Game/Net/Cli/Win32/Win32GcWeb.h"

// Characters of the web gate's host name, terminator included.
#define GC_PORTAL_HOST_CHARS 128
// The web gate's port and path prefix with the `portal` option.
#define GC_PORTAL_OPTION_PORT   6601
#define GC_PORTAL_OPTION_PREFIX "/Spawned/Lumbrel"
// Bytes of the Authorization value, terminator included.
#define GC_PORTAL_AUTH_BYTES 128

//============================================================================
// Operations and notifications
//============================================================================
// The running operation, and the kind of the notification it ends with.
enum {
    PORTAL_NOTIFY_LOGIN         = 0,
    PORTAL_NOTIFY_SECOND_FACTOR = 1,
    PORTAL_NOTIFY_TOKEN         = 2,
    PORTAL_NOTIFY_ACCOUNTS      = 4,
    PORTAL_NOTIFY_LOGOUT        = 6,
    PORTAL_NOTIFIES             = 17,   // no operation
};

// Second-factor types of PORTAL_NOTIFY_SECOND_FACTOR.
enum {
    PORTAL_FACTOR_NONE,
    PORTAL_FACTOR_SMS,
    PORTAL_FACTOR_SMARTPHONE,
    PORTAL_FACTOR_VASCO,
    PORTAL_FACTOR_EMAIL,
    PORTAL_FACTOR_TOTP,
};

// Result codes of the portal's own.
enum {
    PORTAL_RESULT_CANCELLED   = 1,
    PORTAL_RESULT_UNAVAILABLE = 48,   // status 500-599
    PORTAL_RESULT_NOT_FOUND   = 52,   // status 404
    PORTAL_RESULT_UNREACHABLE = 58,   // no complete response
    PORTAL_RESULT_UNEXPECTED  = 243,  // any other status, or a reply that does not read
};

// Every notification record begins with it; code 0 is success.
struct GcPortalStatus {
    u16 code;
    u16 server;
    u16 module;
    u16 line;
};
struct GcPortalLoginNotify    { GcPortalStatus status; };
struct GcPortalFactorNotify   { GcPortalStatus status; u32 factor; };
struct GcPortalTokenNotify    { GcPortalStatus status; u8 token[16]; };
// The list stays the portal's; it lives until the next list reply.
struct GcPortalAccountsNotify { GcPortalStatus status; const wchar_t * const * aliases; u32 count; };
static_assert(sizeof(GcPortalLoginNotify) == 8);
static_assert(sizeof(GcPortalFactorNotify) == 12);
static_assert(sizeof(GcPortalTokenNotify) == 24);

// Called outside the portal lock, on the thread that ended the operation (a
// WinHTTP thread, or the caller's for an at-once answer).
typedef void (*GcPortalNotifyProc)(unsigned kind, unsigned bytes, const void * record, void * param);

//============================================================================
// The portal
//============================================================================
// Opens the HTTPS session and takes the web gate: the option text (option
// `portal`) when it is not empty, else the product's web gate.
void GcPortalInit (const wchar_t * hostOption);
// True between GcPortalInit and GcPortalShutdown.
bool GcPortalIsStarted ();
// The web gate's host in use.
const wchar_t * GcPortalGetHost ();
// Frees the game-account alias list of the last reply and ends the portal's
// life; later replies of requests still on their way are dropped.
void GcPortalShutdown ();

// How the web gate is reached: plain HTTP is used only for a loopback host.
struct GcPortalGate {
    char     host[GC_PORTAL_HOST_CHARS];
    bool     secure;
    unsigned port;      // 0: the scheme's default
    char     prefix[32];
};
// The gate the host option names (empty or null: the product's web gate).
void GcPortalChooseGate (const wchar_t * hostOption, GcPortalGate * gate);
void GcPortalGetGate (GcPortalGate * gate);

void GcPortalSetCallback (GcPortalNotifyProc proc, void * param);

// One request to the web gate with the single header "Authorization": the
// session's value, or "Velm 0" when useSession is false. The body (a
// terminated text, or null) is copied.
void GcPortalRequest (const char * path, const char * body, GcWebReplyProc proc, void * context, bool useSession,
                      unsigned method);

// The password log-in (operation 0); the portal keeps a Base64 copy of the
// password, so the caller may wipe its own at once.
void GcPortalLogin (const wchar_t * accountName, const wchar_t * password);
// The platform log-in: the ticket goes as the password with <NoSync />, and
// <NoCreate /> unless create is set. The login name is the alias when one is
// given, else the platform's user id text.
void GcPortalLoginPlatform (bool create, const wchar_t * alias, const wchar_t * provider, const char * userIdText,
                            const char * ticket);
// Second factor (operation 1).
void GcPortalLoginSecondary (const wchar_t * oneTimePassword, bool allowlist);
// Game-account list (operation 4) and token (operation 2).
void GcPortalRequestAccounts (const wchar_t * gameCode);
void GcPortalRequestToken (const wchar_t * gameCode, const wchar_t * alias);
// Abandons the running operation: it is notified with code 1; the session
// ends.
void GcPortalCancel ();

// The last game-account list.
void GcPortalGetSession (const wchar_t * const ** aliases, unsigned * count);
// The portal user id of the last log-in.
void GcPortalGetUserId (u8 userId[16]);
bool GcPortalIsSessionValid ();

//============================================================================
// Pieces the operations are made of
//============================================================================
// The result code of an HTTP reply; a 4xx reply whose root element is
// "Error" fills the status from its attributes.
void GcPortalClassify (unsigned error, const GcWebReply * reply, GcPortalStatus * status);
// Appends the text with & < > " ' written as entities.
void GcPortalAppendEscaped (TArray<char> * out, const char * text);
// The Authorization value for the portal's session text; false when the
// text holds a control character or the value would not fit.
bool GcPortalMakeAuthorization (const char * session, unsigned bytes, char value[GC_PORTAL_AUTH_BYTES]);

enum {
    GC_PORTAL_FLAG_NO_CREATE = 1 << 0,
    GC_PORTAL_FLAG_NO_SYNC   = 1 << 1,
};
// The log-in request's body: a provider name makes it a platform log-in
// (secret: the Base64 ticket); else keyData (Base64) makes it a domain
// log-in; else the Base64 password.
void GcPortalBuildLoginBody (TArray<char> * body, const char * gameCode, const char * loginName, const char * provider,
                             const char * secret, const char * keyData, unsigned flags);

//============================================================================
// The game-client API's calls (the log-in screens')
//============================================================================
// Log-in by account name and password; without either, a token for the
// remembered alias. charName null: the current character.
void NetGameClientPortalLogin (const wchar_t * accountName, const wchar_t * password, const wchar_t * charName);
// Log-in with the store platform's ticket, which must exist.
void NetGameClientPlatformLogin (bool create, const wchar_t * alias);
// Keeps the alias and asks for its token.
void NetGameClientSetPortalAlias (const wchar_t * alias);
void NetGameClientPortalLoginSecondary (const wchar_t * oneTimePassword, bool allowlist);

// The portal's side of NetGameClientCancel (type 1): the running operation
// is abandoned and the kept password wiped.
void GcPortalNotifyCancel ();
// The main context's handler of the token's hand-over to the log-in
// transaction (posted as GC_PORTAL_POST_TOKEN); true when the code was it.
bool GcPortalNotifyOnPost (u32 code, const void * data, unsigned bytes);
// The post code of the hand-over: above every kind the screens see.
#define GC_PORTAL_POST_TOKEN 0x7A11
