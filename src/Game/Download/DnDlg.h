// DnDlg: the download windows as the start-up road drives them: update, install, repair, disc and error windows.
#pragma once

#include "Base/Os/Win32/OsInput.h"
#include "Base/Rtl/Types.h"
#include "Net/FileCli/FileCli.h"

struct DnDlg;

//============================================================================
// The splash path's window
//============================================================================
// The install window (512 x 360) of a first installation. The folder buffer
// (chars wide characters) is the install folder: the window's folder page
// shows it and the folder picker changes it in place; it must outlive the
// window. Null when the window cannot be made.
DnDlg * DnDlgCreateInstall (wchar_t * installFolder, unsigned chars);
// The update window of the normal start: 1280 x 800 logical units, or
// 640 x 400 with the smaller fonts when small is set.
DnDlg * DnDlgCreateUpdate (bool small);
// One step of the window's update procedure with the file client's state
// (EFileCliState) and progress. False when the user closed the window or
// ended the start from it: the caller then destroys it and ends the check.
bool    DnDlgUpdate (DnDlg * dlg, unsigned state, const FcProgress & progress);
// True while the window's page allows installing the fetched executable.
bool    DnDlgAllowsInstall (const DnDlg * dlg);
// The install window's installation error page (the executable could not be installed).
void    DnDlgShowInstallError (DnDlg * dlg);

//============================================================================
// The archive set-up's windows
//============================================================================
// The repair window: a text and a bar (DnDlgSetBar, 0 to 4,096).
DnDlg *  DnDlgCreateRepair ();
// The disc-install window on its install page: a percent bar (DnDlgSetPercent, 0 to 100).
DnDlg *  DnDlgCreateDisc ();
void     DnDlgSetBar (DnDlg * dlg, unsigned value);
void     DnDlgSetPercent (DnDlg * dlg, unsigned percent);
// Asks for disc n over the install page until OK is pressed or a device
// arrives (true: try again) or the window is closed (false: cancel); the
// install page is then shown again.
bool     DnDlgAskForDisc (DnDlg * dlg, unsigned disc);

//============================================================================
// Every window
//============================================================================
void DnDlgRedraw (DnDlg * dlg);
// One pass of the message pump (waiting for a message when wait is set);
// false once the window has been closed.
bool DnDlgPump (DnDlg * dlg, bool wait);
void DnDlgDestroy (DnDlg * dlg);

// The error window: the message (an embedded text, its first line the
// heading) with an OK button; returns when OK is pressed or the window is closed.
void DnErrorShow (const char * text);
