// DnSplash: the install-check window: run, reinstall or uninstall the copy installed elsewhere.
#include "Game/Download/DnDlgInt.h"
#include "Game/Download/Download.h"

#include "Base/Os/Win32/OsText.h"
#include "Base/Rtl/Log.h"
#include "Game/Const/Const.h"

// Embedded texts.
enum {
    SPLASH_TXT_INSTALLED_AT = 0,
    SPLASH_TXT_WHAT         = 1,
    SPLASH_TXT_CAFE         = 2,
    SPLASH_TXT_RUN          = 3,
    SPLASH_TXT_REINSTALL    = 4,
    SPLASH_TXT_UNINSTALL    = 5,
    SPLASH_TXT_PATCH        = 6,
};

// Commands of the options.
enum {
    SPLASH_CMD_RUN       = 1,
    SPLASH_CMD_REINSTALL = 2,
    SPLASH_CMD_UNINSTALL = 3,
};

#define SPLASH_TEXT   0xFF464646
#define SPLASH_FOCUS  0xFFE0E0E0
#define SPLASH_CAFE   0xFFCF0000

// noRun: the program was started to uninstall, so running is not offered.
static void BuildSplash (DnDlg * dlg, const wchar_t * installPath, bool noRun, bool cafe) {
    char path[1024];
    OsTextFromWide(path, installPath ? installPath : L"", sizeof(path));
    DnDlgAddBackground(dlg);
    DnCtl * head[] = {
        DnCtlCreateFrame(0, { 54, 204, 466, 228 }, 0xFF949088),
        DnCtlCreateFill(0, { 54, 204, 466, 228 }, 0xFF404040),
        DnCtlCreatePicture(0, { 61, 208, 77, 224 }, g_dnArtFolder),
        DnCtlCreateText(0, { 81, 208, 464, 226 }, 0xFF000000, 0, path),
        DnCtlCreateText(0, { 54, 180, 502, 204 }, SPLASH_TEXT, ALERT_STYLE_MIDDLE,
                        ConstTxtEmbGet(SPLASH_TXT_INSTALLED_AT)),
    };
    DnDlgAddControls(dlg, head, arrsize(head));
    if (noRun) {
        DnCtl * what = DnCtlCreateText(0, { 54, 264, 502, 288 }, SPLASH_TEXT, ALERT_STYLE_MIDDLE,
                                       ConstTxtEmbGet(SPLASH_TXT_WHAT));
        DnDlgAddControls(dlg, &what, 1);
    }
    else {
        DnCtl * run[] = {
            DnCtlCreateText(0, { 54, 240, 502, 264 }, cafe ? SPLASH_CAFE : SPLASH_TEXT, ALERT_STYLE_MIDDLE,
                            ConstTxtEmbGet(cafe ? SPLASH_TXT_CAFE : SPLASH_TXT_WHAT)),
            DnCtlCreateOption(SPLASH_CMD_RUN, { 54, 264, 502, 288 }, SPLASH_TEXT, SPLASH_FOCUS, ALERT_STYLE_MIDDLE, 0,
                              ConstTxtEmbGet(cafe ? SPLASH_TXT_PATCH : SPLASH_TXT_RUN)),
        };
        DnDlgAddControls(dlg, run, arrsize(run));
    }
    DnCtl * options[] = {
        DnCtlCreateOption(SPLASH_CMD_REINSTALL, { 54, 288, 502, 312 }, SPLASH_TEXT, SPLASH_FOCUS, ALERT_STYLE_MIDDLE,
                          0, ConstTxtEmbGet(SPLASH_TXT_REINSTALL)),
        DnCtlCreateOption(SPLASH_CMD_UNINSTALL, { 54, 312, 502, 336 }, SPLASH_TEXT, SPLASH_FOCUS, ALERT_STYLE_MIDDLE,
                          0, ConstTxtEmbGet(SPLASH_TXT_UNINSTALL)),
    };
    DnDlgAddControls(dlg, options, arrsize(options));
}

unsigned DownloadSplashCreate (const wchar_t * installPath, bool uninstall, unsigned flags) {
    DnDlg * dlg = DnDlgCreateWindow(DN_DLG_SPLASH, DN_SMALL_WIDTH, DN_SMALL_HEIGHT, true);
    if (!dlg) {
        // No window, no choice: as if the user had closed it.
        LogPrint(LOG_ERROR, "Download: the install-check window could not be opened");
        return DOWNLOAD_SPLASH_CLOSED;
    }
    BuildSplash(dlg, installPath, uninstall, flags != 0);
    DnDlgRedraw(dlg);

    unsigned choice = DOWNLOAD_SPLASH_CLOSED;
    while (DnDlgWaitCommand(dlg, true, 0)) {
        unsigned command = dlg->command;
        dlg->command     = 0;
        if (command == SPLASH_CMD_RUN)
            choice = DOWNLOAD_SPLASH_RUN;
        else if (command == SPLASH_CMD_REINSTALL)
            choice = DOWNLOAD_SPLASH_REINSTALL;
        else if (command == SPLASH_CMD_UNINSTALL)
            choice = DOWNLOAD_SPLASH_UNINSTALL;
        else
            continue;
        break;
    }
    DnDlgDestroy(dlg);
    return choice;
}
