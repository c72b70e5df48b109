// DnError: the download module's error window: a message on the banner with an OK button.
#include "Game/Download/DnDlgInt.h"
#include "Game/Download/Download.h"

#include "Base/Os/Win32/OsParent.h"
#include "Base/Rtl/Log.h"
#include "Game/Const/Const.h"

#define ERROR_ID_OK    1
#define ERROR_TXT_OK   13
// The window is served this often; nothing else runs while it is up.
#define ERROR_PUMP_MS  10

static void (*s_beforeWindow)();

void DnSetBeforeErrorWindow (void (*proc)()) {
    s_beforeWindow = proc;
}

void DnErrorShow (const char * text) {
    if (s_beforeWindow)
        s_beforeWindow();
    // Whatever the user is shown is in the log too, window or not.
    LogPrint(LOG_ERROR, "%s", text);
    // And to the parent process: the log may not be open yet (a second copy
    // never opens it) or may not take the line.
    OsParentTellBox(nullptr, text);
    DnDlg * dlg = DnDlgCreateWindow(DN_DLG_ERROR, DN_SMALL_WIDTH, DN_SMALL_HEIGHT, false);
    if (!dlg)
        return;
    DnDlgAddBackground(dlg);
    DnCtl * controls[] = {
        DnCtlCreateFrame(0, { 32, 158, 480, 294 }, 0xF0804040),
        DnCtlCreateFill(0, { 32, 158, 480, 294 }, 0xFF000000),
        DnCtlCreateText(0, { 36, 162, 476, 290 }, 0xFFFFFFFF, ALERT_STYLE_WRAP | ALERT_STYLE_BOLD, text),
        DnCtlCreateButton(ERROR_ID_OK, { 388, 258, 468, 282 }, 0xFFD4D0C8, 0xFF000000, 0,
                          ConstTxtEmbGet(ERROR_TXT_OK)),
    };
    DnDlgAddControls(dlg, controls, arrsize(controls));
    DnDlgRedraw(dlg);
    while (DnDlgWaitCommand(dlg, false, ERROR_PUMP_MS) && dlg->command != ERROR_ID_OK)
        dlg->command = 0;
    DnDlgDestroy(dlg);
}
