// Win32GcPlatform: the game-store platform client, its log-in ticket and the platform information.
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
typedef void (*PlatformNotifyProc)(const void * record, void * param);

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
