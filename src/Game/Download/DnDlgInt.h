// DnDlgInt: the download window base that DnDlg, DnError and DnSplash build their windows on.
#pragma once

#include "Game/Alert/AlertInput.h"
#include "Game/Download/DnCtl.h"
#include "Game/Download/DnDlg.h"

// Kinds of window; each has its own command procedure.
enum EDnDlgKind {
    DN_DLG_SPLASH,      // the install check
    DN_DLG_UPDATE,
    DN_DLG_INSTALL,
    DN_DLG_ERROR,
    DN_DLG_REPAIR,
    DN_DLG_DISC,
};

// The background of every 512 x 360 window.
#define DN_STRIPE_COLORS 4
extern const u32 g_dnStripeColors[DN_STRIPE_COLORS];

#define DN_SMALL_WIDTH  512
#define DN_SMALL_HEIGHT 360

struct DnDlg final : public CAlertInputWindow {
    void OnIdle () override;
    void OnPaint (u8 * pixels, int width, int height) override;
    void OnCommand (unsigned id) override;
    void OnDeviceArrival () override;
    // Input changes draw at once, as the alert window's do.
    void OnChanged () override;

    EDnDlgKind kind;
    int        width;           // logical
    int        height;
    unsigned   fonts[ALERT_FONTS] = {};
    bool       redrawNeeded = false;
    unsigned   page         = 0;
    // The last command of a window whose owner waits for one (0: none yet).
    unsigned   command      = 0;
    bool       deviceArrived = false;

    // The update window.
    bool       small        = false;
    bool       refreshed    = false;
    u32        lastRefreshMs = 0;
    u32        signature     = 0;
    // The install window.
    wchar_t *  folder        = nullptr;
    unsigned   folderChars   = 0;
    u32        pageOpenMs    = 0;
    bool       connected     = false;
    u32        connectedMs   = 0;
    bool       shineShown    = false;
    u32        lastBar       = 0;
    bool       barSet        = false;
    // The disc window's percent, kept while the prompt covers the page.
    unsigned   percent       = 0;

    // Where a test wants the next paint's pixels.
    u8 *       capture       = nullptr;
    size_t     captureBytes  = 0;
    bool       captured      = false;
    int        paintWidth    = 0;
    int        paintHeight   = 0;
};

// The window base.
DnDlg * DnDlgCreateWindow (EDnDlgKind kind, int width, int height, bool sysMenu);
// Appends the controls in order, then sets the focus as the alert window does.
void    DnDlgAddControls (DnDlg * dlg, DnCtl * const * controls, unsigned count);
void    DnDlgClearControls (DnDlg * dlg);
DnCtl * DnDlgFindControl (DnDlg * dlg, unsigned id);
// No control with that id is the program's own mistake: fatal.
void    DnDlgSetValue (DnDlg * dlg, unsigned id, const void * bytes, unsigned count);
void    DnDlgSetText (DnDlg * dlg, unsigned id, const char * text);
// The background stripes and the banner (the large one where the system's
// language and code page call for it), kept inside the window.
void    DnDlgAddBackground (DnDlg * dlg);
// Pumps until the window's command is set, a device arrived or the window
// went away, calling the test's pump hook first on every pass; wait as
// OsWindowPump's, else pauses pauseMs between passes. False when the window went away.
bool    DnDlgWaitCommand (DnDlg * dlg, bool wait, unsigned pauseMs);
bool    DnDlgIsOpen (DnDlg * dlg);
void    DnDlgRunPumpHook (DnDlg * dlg);

// The update window's texts for the tracker's figures.
void DnDlgFormatStatus (unsigned phase, u32 bytes, u32 rate, char * text, unsigned chars);
void DnDlgFormatFiles (u32 filesRemaining, char * text, unsigned chars);
// The install window's connecting bar (0 to 4,096) this long after its page opened.
u32  DnDlgConnectingBar (u32 elapsedMs);
