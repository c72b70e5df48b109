// DnDlg: the download windows as the start-up road drives them.
// LEAST STAND-IN: no windows; the error window is a message box. The download windows replace these.
#include "Game/Download/DnDlg.h"

#include "Base/Os/Win32/OsFatal.h"
#include "Base/Os/Win32/OsWindow.h"
#include "Base/Rtl/Log.h"

DnDlg * DnDlgCreateInstall (wchar_t *, unsigned) {
    return nullptr;
}

DnDlg * DnDlgCreateUpdate (bool) {
    return nullptr;
}

bool DnDlgUpdate (DnDlg *, unsigned, const FcProgress &) {
    return true;
}

bool DnDlgAllowsInstall (const DnDlg *) {
    return true;
}

void DnDlgShowInstallError (DnDlg *) {
}

DnDlg * DnDlgCreateRepair () {
    return nullptr;
}

DnDlg * DnDlgCreateDisc () {
    return nullptr;
}

void DnDlgSetBar (DnDlg *, unsigned) {
}

void DnDlgSetPercent (DnDlg *, unsigned) {
}

bool DnDlgAskForDisc (DnDlg *, unsigned) {
    return false;
}

void DnDlgRedraw (DnDlg *) {
}

bool DnDlgPump (DnDlg *, bool) {
    return true;
}

void DnDlgDestroy (DnDlg *) {
}

void DnErrorShow (const char * text) {
    // The title is the text's first line; the rest is the message.
    char         caption[128];
    const char * body = text;
    unsigned     n    = 0;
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
