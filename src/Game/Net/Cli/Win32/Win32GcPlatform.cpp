// Win32GcPlatform: the game-store platform client, its log-in ticket and the platform information.
// LEAST STAND-IN: the store client is never found, so the game runs without a
// platform; the information record is the one of a plain Windows machine.
#include "Game/Net/Cli/Win32/Win32GcPlatform.h"

#include "Base/Os/Win32/OsSysInfo.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Product.h"
#include "Base/Rtl/Str.h"

#include <string.h>

bool PlatformInit (bool * error, PlatformNotifyProc notify, void * param) {
    ASSERT(error);
    *error = false;
    return false;
}

void PlatformShutdown () {
}

const wchar_t * PlatformGetProviderName () {
    return L"Steam";
}

const char * PlatformGetUserIdText () {
    return "";
}

bool PlatformIsHandheld () {
    return false;
}

bool PlatformIsLoginAvailable () {
    return false;
}

void PlatformGetInfo (PlatformInfo * info) {
    ASSERT(info);
    memset(info, 0, sizeof(*info));
    OsSysInfo sys;
    OsGetSystemInfo(&sys);
    info->physMemMb  = sys.physMemMb;
    info->processors = sys.processors;
    StrCopy(info->platformName, L"Windows", arrsize(info->platformName));
    StrPrintf(info->clientAgent, arrsize(info->clientAgent), L"%s/%u.0 (Win32)", ProductGetTag(), ProgramGetBuild());
}

void PlatformRequestAuthTicket () {
    ASSERT(!"s_steamManager");
}

void PlatformCancelAuthTicket () {
    ASSERT(!"s_steamManager");
}

const char * PlatformGetTicket () {
    ASSERT(!"s_steamManager");
    return nullptr;
}

void PlatformGetErrorText (unsigned type, wchar_t * text, unsigned chars) {
    ASSERT(text && chars);
    text[0] = 0;
}

void PlatformRegisterCallback () {
}

void PlatformRequest (const wchar_t * accountName, const wchar_t * password) {
}

void PlatformRegisterLoginCallback () {
}

void NetGameClientPlatformLink () {
    ASSERT(!"authToken");
}
