// Win32GcPlatform: the game-store platform client, its log-in ticket, the platform information and the saved log-in.
#pragma once

#include "Base/Rtl/Types.h"

// What the platform report of the game connection carries.
struct PlatformInfo {
    u32     physMemMb;
    u32     processors;
    wchar_t platformName[16];  // "Steam Deck" on one, else "Windows"
    wchar_t clientAgent[128];  // "Vd/<build>.0 (Win32)"
};

// Platform results: {u32 type, ...}.
enum {
    PLATFORM_NOTIFY_TICKET   = 0,   // PlatformTicketNotify
    PLATFORM_NOTIFY_KEYBOARD = 25,  // the floating keyboard was dismissed
};
struct PlatformTicketNotify {
    u32          type;
    const char * ticket;    // lower-case hexadecimal, or null when none came
};
typedef void (*PlatformNotifyProc)(const void * record, void * param);

// Kinds posted to the main context, and their codes.
enum {
    GC_KIND_PLATFORM_LINK    = 209, // u32 code (GC_PLATFORM_LINK) and six zero words
    GC_KIND_SAVED_LOGIN      = 210, // PlatformSavedLogin
    GC_KIND_LOGIN_SAVED      = 211, // u32 0, or GC_PLATFORM_SAVE_FAILED
    GC_KIND_LOGIN_FORGOTTEN  = 212, // u32 0, or GC_PLATFORM_DELETE_FAILED
    GC_KIND_PLATFORM_TICKET  = 213, // u32 0, or GC_PLATFORM_NO_TICKET
};
enum {
    GC_PLATFORM_NO_TICKET     = 250,
    GC_PLATFORM_LINK          = 253,
    GC_PLATFORM_NOTHING_SAVED = 254,
    GC_PLATFORM_SAVE_FAILED   = 255,
    GC_PLATFORM_DELETE_FAILED = 256,
};
#define GC_PLATFORM_LINK_BYTES 28
// The saved log-in. It holds the password: the event engine wipes posted
// records once their handlers ran, and a handler keeps no copy.
struct PlatformSavedLogin {
    u32     result;             // 0, or GC_PLATFORM_NOTHING_SAVED
    wchar_t accountName[64];
    wchar_t password[101];
};

// 1 with a platform, 0 without. *error is set only when installing the
// platform's library failed for lack of rights.
bool PlatformInit (bool * error, PlatformNotifyProc notify, void * param);
void PlatformShutdown ();

const wchar_t * PlatformGetProviderName ();
// The platform user id in decimal; empty without a platform.
const char *    PlatformGetUserIdText ();
bool            PlatformIsHandheld ();
bool            PlatformIsLoginAvailable ();
void            PlatformGetInfo (PlatformInfo * info);

// The log-in ticket: a new request cancels the pending one; the answer comes
// as PLATFORM_NOTIFY_TICKET. Only with a platform.
void         PlatformRequestAuthTicket ();
void         PlatformCancelAuthTicket ();
// The last ticket text, or null.
const char * PlatformGetTicket ();
// Coded text of a platform error type 0..9 (0 gives an empty text).
void         PlatformGetErrorText (unsigned type, wchar_t * text, unsigned chars);

// The saved log-in in the system's credential store; each result is posted
// to the main context (kinds 210, 211 and 212).
void PlatformRegisterCallback ();
void PlatformRequest (const wchar_t * accountName, const wchar_t * password);
void PlatformRegisterLoginCallback ();

// Asks the screens to link the platform account: posts kind 209. Needs a ticket.
void NetGameClientPlatformLink ();
