// DnSplash: the windows of the start-up road: the install check and the error window.
// LEAST STAND-IN: a log line and a message box; the download module's install-check and error windows
// replace them.
#include "Game/Download/Download.h"

#include "Base/Os/Win32/OsFatal.h"
#include "Base/Os/Win32/OsWindow.h"
#include "Base/Rtl/Log.h"

unsigned DownloadSplashCreate (const wchar_t * installPath, bool uninstall, unsigned flags) {
    // There is no install-check window yet. Without one the safe choice is
    // to run from here and let the start-up download fill this folder: it
    // neither replaces the installed executable nor removes anything.
    LogPrint(LOG_DEBUG, "Download: install check (installed at %S, uninstall %u): running from here", installPath,
             uninstall ? 1u : 0u);
    return uninstall ? DOWNLOAD_SPLASH_CLOSED : DOWNLOAD_SPLASH_REINSTALL;
}

void DownloadShowError (const char * text) {
    // The title is the text's first line; the rest is the message.
    char        caption[128];
    const char * body = text;
    unsigned    n    = 0;
    while (body[n] && body[n] != '\n' && n + 1 < sizeof(caption)) {
        caption[n] = body[n];
        ++n;
    }
    caption[n] = 0;
    while (body[n] == '\n')
        ++n;
    LogPrint(LOG_ERROR, "%s", text);
    OsMessageBox(OsGetAppWindow(), body + n, caption, OS_MESSAGE_BOX_ERROR);
}
