// DnSplash: the install-check window of the start-up road.
// LEAST STAND-IN: a log line; the download module's install-check window replaces it.
#include "Game/Download/Download.h"

#include "Base/Rtl/Log.h"

unsigned DownloadSplashCreate (const wchar_t * installPath, bool uninstall, unsigned flags) {
    // There is no install-check window yet. Without one the safe choice is
    // to run from here and let the start-up download fill this folder: it
    // neither replaces the installed executable nor removes anything.
    LogPrint(LOG_DEBUG, "Download: install check (installed at %S, uninstall %u): running from here", installPath,
             uninstall ? 1u : 0u);
    return uninstall ? DOWNLOAD_SPLASH_CLOSED : DOWNLOAD_SPLASH_REINSTALL;
}
