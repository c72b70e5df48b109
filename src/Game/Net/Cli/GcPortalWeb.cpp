// GcPortalWeb: the web-portal log-in's session with the portal's web gate.
// LEAST STAND-IN: only the web gate's host is kept; no portal request is made
// yet, so the alias list stays empty and freeing it frees nothing.
#include "Game/Net/Cli/GcPortalWeb.h"

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"
#include "Game/Net/Cli/Win32/Win32GcWeb.h"

// The web gate when no `portal` option names another host.
#define GC_PORTAL_DEFAULT_HOST L"portal.valdren.com"

static bool    s_started;
static wchar_t s_host[GC_PORTAL_HOST_CHARS];
// Alias texts of the last game-account reply.
static TArray<wchar_t *> s_aliases;

void GcPortalInit (const wchar_t * hostOption) {
    GcWebOpen();
    // An option text longer than a host name is cut, like any stored option.
    StrCopy(s_host, hostOption && hostOption[0] ? hostOption : GC_PORTAL_DEFAULT_HOST, arrsize(s_host));
    s_started = true;
}

bool GcPortalIsStarted () {
    return s_started;
}

const wchar_t * GcPortalGetHost () {
    return s_host;
}

void GcPortalShutdown () {
    for (unsigned i = 0; i < s_aliases.Count(); ++i)
        MemFree(s_aliases[i]);
    s_aliases.Free();
    s_started = false;
}
