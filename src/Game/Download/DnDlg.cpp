// DnDlg: the download window base and the start-up road's windows: update, install, repair and disc install.
#include "Game/Download/DnDlgInt.h"
#include "Game/Download/DnInt.h"
#include "Game/Download/DownloadForTest.h"
#include "Game/Download/Download.h"

#include "Base/Os/Win32/Exe/Exe.h"
#include "Base/Os/Win32/Install/Install.h"
#include "Base/Os/Win32/OsLocale.h"
#include "Base/Os/Win32/OsText.h"
#include "Base/Os/Win32/OsWindow.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Product.h"
#include "Base/Rtl/Str.h"
#include "Game/Const/Const.h"

#include <string.h>

const u32 g_dnStripeColors[DN_STRIPE_COLORS] = { 0xFF737373, 0xFF737373, 0xFF7D7D7D, 0xFF7D7D7D };

// Embedded texts.
enum {
    TXT_UNABLE_TO_CONNECT = 8,
    TXT_UNABLE_TO_INSTALL = 9,
    TXT_CHANGE            = 12,
    TXT_OK                = 13,
    TXT_CONNECTING        = 14,
    TXT_CONNECTING_DOTS   = 15,
    TXT_DOWNLOADING_DOTS  = 16,
    TXT_DOWNLOADING_MB    = 17,
    TXT_DOWNLOADING_KB    = 18,
    TXT_DECOMPRESSING     = 19,
    TXT_LOADING           = 20,
    TXT_FAILED            = 21,
    TXT_FILE_REMAINING    = 22,
    TXT_FILES_REMAINING   = 23,
    TXT_INSTALLING        = 24,
    TXT_INSERT_DISC       = 25,
    TXT_VIRUS_SCANNER     = 26,
    TXT_REPAIRING         = 7,
};

// The banner's place; a larger banner is centred on it and kept inside the window.
static const AlertCtlRect s_bannerRect = { 28, 50, 488, 186 };

// The update window refreshes its texts at most this often while below 100%.
#define DN_REFRESH_MS 200
// From a million bytes on, the update window counts in megabytes.
#define DN_MEGABYTE   1024000u

static DnDlgPollProc     s_poll;
static DnDlgPumpHook     s_pumpHook;
static void *            s_pumpHookParam;
static DnDlgValidateProc s_validate;
static DnDlgBrowseProc   s_browse;
static DnDlgRegisteredProc s_registered;

static u32 Now () {
    return DnGetExtern().timeMs();
}

static void Poll (unsigned state, const FcProgress & progress, u32 * signature, u32 * percent, u32 * bar, u32 * phase,
                  u32 * bytes, u32 * rate, u32 * filesRemaining) {
    (s_poll ? s_poll : DnTrackPoll)(state, progress, signature, percent, bar, phase, bytes, rate, filesRemaining);
}

//============================================================================
// The window base
//============================================================================
static DnCtl * AsDn (AlertCtl * ctl) {
    return reinterpret_cast<DnCtl *>(ctl);
}

DnDlg * DnDlgCreateWindow (EDnDlgKind kind, int width, int height, bool sysMenu) {
    DnDlg * dlg  = new DnDlg;
    dlg->kind    = kind;
    dlg->width   = width;
    dlg->height  = height;
    if (!OsWindowCreate(dlg, PRODUCT_TITLE, width, height, sysMenu)) {
        LogPrint(LOG_ERROR, "Download: a window of %d x %d could not be created", width, height);
        delete dlg;
        return nullptr;
    }
    for (unsigned size = 0; size < ALERT_FONT_SIZES; ++size)
        for (unsigned face = 0; face < 3; ++face)
            dlg->fonts[size * 3 + face] = OsWindowAddFont(dlg, g_alertFontHeights[size], face == 1, face == 2);
    return dlg;
}

void DnDlgAddControls (DnDlg * dlg, DnCtl * const * controls, unsigned count) {
    for (unsigned i = 0; i < count; ++i)
        dlg->m_controls.Add(&controls[i]->base);
    AlertInputSetInitialFocus(dlg);
    dlg->redrawNeeded = true;
}

void DnDlgClearControls (DnDlg * dlg) {
    AlertInputForgetControls(dlg);
    for (unsigned i = dlg->m_controls.Count(); i--; )
        DnCtlDestroy(AsDn(dlg->m_controls[i]));
    dlg->m_controls.SetCountExact(0);
    dlg->redrawNeeded = true;
}

DnCtl * DnDlgFindControl (DnDlg * dlg, unsigned id) {
    for (AlertCtl * ctl : dlg->m_controls)
        if (ctl->id == id)
            return AsDn(ctl);
    return nullptr;
}

void DnDlgSetValue (DnDlg * dlg, unsigned id, const void * bytes, unsigned count) {
    DnCtl * ctl = DnDlgFindControl(dlg, id);
    if (!ctl)
        FATAL("control");
    ASSERT(count <= sizeof(ctl->value));
    ctl->value = 0;
    memcpy(&ctl->value, bytes, count);
    dlg->redrawNeeded = true;
}

void DnDlgSetText (DnDlg * dlg, unsigned id, const char * text) {
    DnCtl * ctl = DnDlgFindControl(dlg, id);
    if (!ctl)
        FATAL("control");
    AlertCtlSetText(&ctl->base, text);
    dlg->redrawNeeded = true;
}

static void SetNumber (DnDlg * dlg, unsigned id, u32 value) {
    DnDlgSetValue(dlg, id, &value, sizeof(value));
}

void DnDlgAddBackground (DnDlg * dlg) {
    bool              large   = OsGetCodePageCharset() == OS_CHARSET_CHINESE_TRAD &&
                                OsGetLanguage() == OS_LANGUAGE_CHINESE_TRAD;
    const DnPicture & picture = large ? g_dnArtBannerLarge : g_dnArtBanner;
    int w    = (int)picture.width;
    int h    = (int)picture.height;
    int left = (s_bannerRect.left + s_bannerRect.right - w) / 2;
    int top  = (s_bannerRect.top + s_bannerRect.bottom - h) / 2;
    left     = left + w > dlg->width ? dlg->width - w : left;
    top      = top + h > dlg->height ? dlg->height - h : top;
    left     = left < 0 ? 0 : left;
    top      = top < 0 ? 0 : top;
    DnCtl * controls[] = {
        DnCtlCreateStripes(0, { 0, 0, dlg->width, dlg->height }, g_dnStripeColors, DN_STRIPE_COLORS),
        DnCtlCreatePicture(0, { left, top, left + w, top + h }, picture),
    };
    DnDlgAddControls(dlg, controls, arrsize(controls));
}

void DnDlg::OnIdle () {
    if (redrawNeeded)
        OsWindowRedraw(this);
}

void DnDlg::OnChanged () {
    OsWindowRedraw(this);
}

void DnDlg::OnPaint (u8 * pixels, int w, int h) {
    redrawNeeded = false;
    AlertCanvas canvas;
    canvas.owner  = this;
    canvas.pixels = pixels;
    canvas.width  = w;
    canvas.height = h;
    canvas.dpi    = OsWindowGetDpi(this);
    memcpy(canvas.fonts, fonts, sizeof(canvas.fonts));
    for (AlertCtl * ctl : m_controls)
        DnCtlDraw(AsDn(ctl), canvas);

    AlertInputPainted(this, pixels, w, h);
}

void DnDlgRedraw (DnDlg * dlg) {
    if (dlg)
        OsWindowRedraw(dlg);
}

bool DnDlgIsOpen (DnDlg * dlg) {
    return dlg && OsWindowGetHandle(dlg) != nullptr;
}

bool DnDlgPump (DnDlg * dlg, bool wait) {
    if (!DnDlgIsOpen(dlg))
        return false;
    OsWindowPump(wait);
    return DnDlgIsOpen(dlg);
}

void DnDlgRunPumpHook (DnDlg * dlg) {
    if (s_pumpHook)
        s_pumpHook(dlg, s_pumpHookParam);
}

bool DnDlgWaitCommand (DnDlg * dlg, bool wait, unsigned pauseMs) {
    for (;;) {
        DnDlgRunPumpHook(dlg);
        if (!DnDlgIsOpen(dlg))
            return false;
        if (dlg->command || dlg->deviceArrived)
            return true;
        OsWindowPump(wait);
        if (pauseMs)
            ExeSleep(pauseMs);
    }
}

void DnDlgDestroy (DnDlg * dlg) {
    if (!dlg)
        return;
    DnDlgClearControls(dlg);
    OsWindowDestroy(dlg);
    delete dlg;
}

//============================================================================
// Commands
//============================================================================
static void InstallCommand (DnDlg * dlg, unsigned id);

void DnDlg::OnCommand (unsigned id) {
    switch (kind) {
        case DN_DLG_INSTALL:
            InstallCommand(this, id);
        break;

        // The owners of these windows wait for the command and act on it.
        default:
            command = id;
        break;
    }
}

void DnDlg::OnDeviceArrival () {
    if (kind == DN_DLG_DISC)
        deviceArrived = true;
}

//============================================================================
// The update window
//============================================================================
enum {
    UPDATE_ID_BACKGROUND = 0,
    UPDATE_ID_LOGO       = 1,
    UPDATE_ID_BAR        = 2,
    UPDATE_ID_STATUS     = 3,
    UPDATE_ID_FILES      = 4,
    UPDATE_ID_FAILURE_OK = 6,
};

// The small window halves every coordinate.
static AlertCtlRect UpdateRect (const DnDlg * dlg, int left, int top, int right, int bottom) {
    int shift = dlg->small ? 1 : 0;
    return { left >> shift, top >> shift, right >> shift, bottom >> shift };
}

static void BuildProgressPage (DnDlg * dlg) {
    unsigned style = dlg->small ? 0xA0 : 0x220;
    DnCtl * controls[] = {
        DnCtlCreateImage(UPDATE_ID_BACKGROUND, UpdateRect(dlg, 0, 0, 1280, 800), g_dnArtBackground),
        DnCtlCreateImage(UPDATE_ID_LOGO, UpdateRect(dlg, 0, 20, 740, 270), g_dnArtUpdateLogo),
        DnCtlCreateText(UPDATE_ID_STATUS, UpdateRect(dlg, 60, 645, 1225, 715), 0xFFFFFFFF, style,
                        ConstTxtEmbGet(TXT_CONNECTING)),
        DnCtlCreateText(UPDATE_ID_FILES, UpdateRect(dlg, 60, 645, 1225, 715), 0xFFFFFFFF, style | ALERT_STYLE_RIGHT,
                        ""),
        DnCtlCreateImageBar(UPDATE_ID_BAR, UpdateRect(dlg, 60, 715, 1225, 740), 0xFF1F2433, g_dnArtBarFill),
    };
    DnDlgAddControls(dlg, controls, arrsize(controls));
}

static void AddFailureBox (DnDlg * dlg) {
    DnCtl * controls[] = {
        DnCtlCreateFill(0, UpdateRect(dlg, 60, 260, 1220, 620), 0xFFC02040),
        DnCtlCreateFrame(0, UpdateRect(dlg, 60, 260, 1220, 620), 0xC0C02040),
        DnCtlCreateText(0, UpdateRect(dlg, 76, 276, 1180, 604), 0xFFFFFFE0, dlg->small ? 0xB0 : 0x230,
                        ConstTxtEmbGet(TXT_UNABLE_TO_CONNECT)),
        DnCtlCreateButton(UPDATE_ID_FAILURE_OK, UpdateRect(dlg, 1096, 564, 1204, 604), 0xE0E0E0C0, 0x20202020,
                          ALERT_CTL_DEFAULT, ConstTxtEmbGet(TXT_OK)),
    };
    DnDlgAddControls(dlg, controls, arrsize(controls));
}

void DnDlgFormatStatus (unsigned phase, u32 bytes, u32 rate, char * text, unsigned chars) {
    u32 rateKb = (rate + 512) / 1024;
    switch (phase) {
        case DOWNLOAD_PHASE_DOWNLOADING:
            if (bytes < DN_MEGABYTE)
                StrPrintfA(text, chars, ConstTxtEmbGet(TXT_DOWNLOADING_KB), bytes / 1024, rateKb);
            else
                StrPrintfA(text, chars, ConstTxtEmbGet(TXT_DOWNLOADING_MB), bytes / DN_MEGABYTE,
                           (bytes / (DN_MEGABYTE / 10)) % 10, rateKb);
        break;
        case DOWNLOAD_PHASE_DECOMPRESSING:
            StrCopyA(text, ConstTxtEmbGet(TXT_DECOMPRESSING), chars);
        break;
        case DOWNLOAD_PHASE_LOADING:
            StrCopyA(text, ConstTxtEmbGet(TXT_LOADING), chars);
        break;
        case DOWNLOAD_PHASE_FAILED:
            StrCopyA(text, ConstTxtEmbGet(TXT_FAILED), chars);
        break;
        default:
            StrCopyA(text, ConstTxtEmbGet(TXT_CONNECTING), chars);
        break;
    }
}

void DnDlgFormatFiles (u32 filesRemaining, char * text, unsigned chars) {
    if (filesRemaining == (u32)-1)
        text[0] = 0;
    else
        StrPrintfA(text, chars, ConstTxtEmbGet(filesRemaining == 1 ? TXT_FILE_REMAINING : TXT_FILES_REMAINING),
                   filesRemaining);
}

static void RefreshUpdate (DnDlg * dlg, unsigned state, const FcProgress & progress) {
    u32 signature = 0, percent = 0, bar = 0, phase = 0, bytes = 0, rate = 0, files = 0;
    Poll(state, progress, &signature, &percent, &bar, &phase, &bytes, &rate, &files);
    u32 now = Now();
    if (dlg->refreshed && ((now - dlg->lastRefreshMs < DN_REFRESH_MS && percent != 100) ||
                           signature == dlg->signature))
        return;
    dlg->refreshed     = true;
    dlg->lastRefreshMs = now;
    dlg->signature     = signature;

    char text[128];
    SetNumber(dlg, UPDATE_ID_BAR, percent > 100 ? 100 : percent);
    DnDlgFormatStatus(phase, bytes, rate, text, sizeof(text));
    DnDlgSetText(dlg, UPDATE_ID_STATUS, text);
    DnDlgFormatFiles(files, text, sizeof(text));
    DnDlgSetText(dlg, UPDATE_ID_FILES, text);
    DnDlgRedraw(dlg);
}

DnDlg * DnDlgCreateUpdate (bool small) {
    DnDlg * dlg = DnDlgCreateWindow(DN_DLG_UPDATE, small ? 640 : 1280, small ? 400 : 800, true);
    if (dlg)
        dlg->small = small;
    return dlg;
}

static bool UpdateStep (DnDlg * dlg, unsigned state, const FcProgress & progress) {
    switch (dlg->page) {
        case 0:
            BuildProgressPage(dlg);
            DnDlgRedraw(dlg);
            dlg->page = 1;
        break;

        case 1:
            RefreshUpdate(dlg, state, progress);
            if (state > FILECLI_STATE_DONE) {
                AddFailureBox(dlg);
                DnDlgRedraw(dlg);
                dlg->page = 2;
            }
        break;

        case 2:
            DnDlgRunPumpHook(dlg);
            if (dlg->command == UPDATE_ID_FAILURE_OK) {
                dlg->page = 3;
                return true;
            }
            return DnDlgPump(dlg, true);

        default:
        return false;
    }
    return DnDlgPump(dlg, false);
}

//============================================================================
// The install window
//============================================================================
enum {
    INSTALL_PAGE_START       = 0,
    INSTALL_PAGE_CONNECTING  = 1,
    INSTALL_PAGE_FOLDER      = 2,
    INSTALL_PAGE_CHECK       = 3,
    INSTALL_PAGE_DOWNLOADING = 4,
    INSTALL_PAGE_ERROR       = 5,
    INSTALL_PAGE_INSTALL_ERR = 6,
    INSTALL_PAGE_END         = 7,
};

enum {
    INSTALL_ID_SHINE  = 1,
    INSTALL_ID_CHANGE = 2,
    INSTALL_ID_OK     = 3,
    INSTALL_ID_ERR_OK = 4,
    INSTALL_ID_BAR    = 5,
};

// The shine shows this long after the page opened, and the animation ends
// this long after the connection; the shine's position moves one unit per 2 ms.
#define INSTALL_SHINE_AFTER_MS 750
#define INSTALL_DONE_AFTER_MS  500

static const AlertCtlRect s_logoRect = { 415, 292, 495, 356 };

u32 DnDlgConnectingBar (u32 elapsedMs) {
    // Steps get dearer by 1/1,024 each, so the bar slows as it fills.
    u64 budget = (u64)elapsedMs * 4096;
    u32 cost   = 4000;
    u32 steps  = 0;
    while (steps < DOWNLOAD_BAR_FULL && budget >= cost) {
        budget -= cost;
        cost   += cost / 1024;
        ++steps;
    }
    return steps;
}

static void ShowInstallPage (DnDlg * dlg, unsigned page) {
    DnDlgClearControls(dlg);
    DnDlgAddBackground(dlg);
    bool logo = page == INSTALL_PAGE_FOLDER || page == INSTALL_PAGE_CHECK || page == INSTALL_PAGE_INSTALL_ERR;
    if (logo) {
        DnCtl * picture = DnCtlCreatePicture(0, s_logoRect, g_dnArtLogo);
        DnDlgAddControls(dlg, &picture, 1);
    }
    switch (page) {
        case INSTALL_PAGE_CONNECTING:
        case INSTALL_PAGE_CHECK: {
            DnCtl * controls[] = {
                DnCtlCreateText(0, { 60, 298, 502, 326 }, 0xFF464646, ALERT_STYLE_LARGE,
                                ConstTxtEmbGet(page == INSTALL_PAGE_CHECK ? TXT_DOWNLOADING_DOTS
                                                                          : TXT_CONNECTING_DOTS)),
                DnCtlCreateBar(INSTALL_ID_BAR, { 80, 330, 404, 334 }, 0xFF464646),
            };
            DnDlgAddControls(dlg, controls, arrsize(controls));
            dlg->pageOpenMs  = Now();
            dlg->shineShown  = false;
            dlg->barSet      = false;
        }
        break;

        case INSTALL_PAGE_FOLDER: {
            char folder[1024];
            OsTextFromWide(folder, dlg->folder, sizeof(folder));
            DnCtl * controls[] = {
                DnCtlCreateFrame(0, { 15, 230, 404, 254 }, 0xFFD4D0C8),
                DnCtlCreateFill(0, { 15, 230, 404, 254 }, 0xFF404040),
                DnCtlCreatePicture(0, { 22, 234, 38, 252 }, g_dnArtFolder),
                DnCtlCreateText(0, { 42, 234, 402, 252 }, 0xFF000000, 0, folder),
                DnCtlCreateButton(INSTALL_ID_OK, { 417, 258, 496, 282 }, 0xFFD4D0C8, 0xFF000000, ALERT_CTL_DEFAULT,
                                  ConstTxtEmbGet(TXT_OK)),
                DnCtlCreateButton(INSTALL_ID_CHANGE, { 417, 230, 496, 254 }, 0xFFD4D0C8, 0xFF000000, 0,
                                  ConstTxtEmbGet(TXT_CHANGE)),
            };
            DnDlgAddControls(dlg, controls, arrsize(controls));
        }
        break;

        case INSTALL_PAGE_ERROR:
        case INSTALL_PAGE_INSTALL_ERR: {
            DnCtl * controls[] = {
                DnCtlCreateFrame(0, { 32, 158, 480, 294 }, 0xF0804040),
                DnCtlCreateFill(0, { 32, 158, 480, 294 }, 0xFF000000),
                DnCtlCreateText(0, { 36, 162, 458, 290 }, 0xFFFFFFFF, ALERT_STYLE_WRAP | ALERT_STYLE_BOLD,
                                ConstTxtEmbGet(page == INSTALL_PAGE_ERROR ? TXT_UNABLE_TO_CONNECT
                                                                          : TXT_UNABLE_TO_INSTALL)),
                DnCtlCreateButton(INSTALL_ID_ERR_OK, { 388, 258, 468, 282 }, 0xFFD4D0C8, 0xFF000000, 0,
                                  ConstTxtEmbGet(TXT_OK)),
            };
            DnDlgAddControls(dlg, controls, arrsize(controls));
        }
        break;

        DEFAULT_FATAL(page);
    }
    // The check page draws as the downloading page; the step after it decides.
    dlg->page = page;
    DnDlgRedraw(dlg);
}

static bool ValidateFolder (DnDlg * dlg) {
    OsWindowHandle owner = OsWindowGetHandle(dlg);
    return s_validate ? s_validate(owner, dlg->folderChars, dlg->folder)
                      : InValidateFolder(owner, dlg->folderChars, dlg->folder);
}

static bool BrowseForFolder (DnDlg * dlg) {
    return s_browse ? s_browse(dlg->folderChars, dlg->folder) : InBrowseForFolder(dlg->folderChars, dlg->folder);
}

static void InstallCommand (DnDlg * dlg, unsigned id) {
    switch (id) {
        case INSTALL_ID_CHANGE:
            if (dlg->page == INSTALL_PAGE_FOLDER && BrowseForFolder(dlg))
                ShowInstallPage(dlg, INSTALL_PAGE_FOLDER);
        break;

        case INSTALL_ID_OK:
            if (dlg->page == INSTALL_PAGE_FOLDER)
                ShowInstallPage(dlg, INSTALL_PAGE_CHECK);
        break;

        case INSTALL_ID_ERR_OK:
            dlg->page = INSTALL_PAGE_END;
        break;

        default:
        break;
    }
}

// True once the animation has run its course after the connection.
static bool Connecting (DnDlg * dlg, bool connected) {
    u32 now     = Now();
    u32 elapsed = now - dlg->pageOpenMs;
    if (connected && !dlg->connected) {
        dlg->connected   = true;
        dlg->connectedMs = now;
    }
    if (!dlg->connected || elapsed < INSTALL_SHINE_AFTER_MS) {
        SetNumber(dlg, INSTALL_ID_BAR, DnDlgConnectingBar(elapsed));
        return false;
    }
    if (!dlg->shineShown) {
        DnCtl * controls[] = {
            DnCtlCreatePicture(0, s_logoRect, g_dnArtLogo),
            DnCtlCreateShine(INSTALL_ID_SHINE, s_logoRect, 0xFFE0E0E0, 0xFF404040, 0xFF6A6A6A),
        };
        DnDlgAddControls(dlg, controls, arrsize(controls));
        dlg->shineShown = true;
    }
    SetNumber(dlg, INSTALL_ID_SHINE, (now - dlg->connectedMs) / 2);
    SetNumber(dlg, INSTALL_ID_BAR, DOWNLOAD_BAR_FULL);
    return now - dlg->connectedMs >= INSTALL_DONE_AFTER_MS;
}

static bool RegisteredInstallPath () {
    if (s_registered)
        return s_registered();
    wchar_t path[260];
    path[0] = 0;
    InGetInstallPath(arrsize(path), path);
    return path[0] != 0;
}

static bool InstallStep (DnDlg * dlg, unsigned state, const FcProgress & progress) {
    bool wait = false;
    switch (dlg->page) {
        case INSTALL_PAGE_START:
            ShowInstallPage(dlg, INSTALL_PAGE_CONNECTING);
        [[fallthrough]];

        case INSTALL_PAGE_CONNECTING:
            if (state > FILECLI_STATE_DONE)
                ShowInstallPage(dlg, INSTALL_PAGE_ERROR);
            else if (Connecting(dlg, state >= FILECLI_STATE_CONNECTED))
                ShowInstallPage(dlg, RegisteredInstallPath() ? INSTALL_PAGE_CHECK : INSTALL_PAGE_FOLDER);
        break;

        case INSTALL_PAGE_FOLDER:
            wait = true;
        break;

        case INSTALL_PAGE_CHECK:
            if (ValidateFolder(dlg)) {
                ShowInstallPage(dlg, INSTALL_PAGE_CHECK);
                dlg->page = INSTALL_PAGE_DOWNLOADING;
            }
            else
                ShowInstallPage(dlg, INSTALL_PAGE_FOLDER);
        break;

        case INSTALL_PAGE_DOWNLOADING:
            if (state > FILECLI_STATE_DONE)
                ShowInstallPage(dlg, INSTALL_PAGE_ERROR);
            else {
                u32 signature = 0, percent = 0, bar = 0, phase = 0, bytes = 0, rate = 0, files = 0;
                Poll(state, progress, &signature, &percent, &bar, &phase, &bytes, &rate, &files);
                if (!dlg->barSet || bar != dlg->lastBar) {
                    dlg->barSet  = true;
                    dlg->lastBar = bar;
                    SetNumber(dlg, INSTALL_ID_BAR, bar > DOWNLOAD_BAR_FULL ? DOWNLOAD_BAR_FULL : bar);
                }
            }
        break;

        case INSTALL_PAGE_END:
        return false;

        default:
        break;
    }
    if (dlg->redrawNeeded)
        DnDlgRedraw(dlg);
    DnDlgRunPumpHook(dlg);
    if (dlg->page == INSTALL_PAGE_END)
        return false;
    if (wait && !DnDlgIsOpen(dlg))
        return false;
    return DnDlgPump(dlg, wait);
}

DnDlg * DnDlgCreateInstall (wchar_t * installFolder, unsigned chars) {
    ASSERT(installFolder && chars);
    DnDlg * dlg = DnDlgCreateWindow(DN_DLG_INSTALL, DN_SMALL_WIDTH, DN_SMALL_HEIGHT, true);
    if (dlg) {
        dlg->folder      = installFolder;
        dlg->folderChars = chars;
    }
    return dlg;
}

bool DnDlgUpdate (DnDlg * dlg, unsigned state, const FcProgress & progress) {
    if (!dlg)
        return false;
    switch (dlg->kind) {
        case DN_DLG_UPDATE:
            return UpdateStep(dlg, state, progress);
        case DN_DLG_INSTALL:
            return InstallStep(dlg, state, progress);
        default:
            return DnDlgPump(dlg, false);
    }
}

bool DnDlgAllowsInstall (const DnDlg * dlg) {
    if (!dlg)
        return false;
    if (dlg->kind == DN_DLG_UPDATE)
        return dlg->page == 1;
    return dlg->kind == DN_DLG_INSTALL && dlg->page == INSTALL_PAGE_DOWNLOADING;
}

void DnDlgShowInstallError (DnDlg * dlg) {
    if (dlg && dlg->kind == DN_DLG_INSTALL)
        ShowInstallPage(dlg, INSTALL_PAGE_INSTALL_ERR);
}

//============================================================================
// The archive set-up's windows
//============================================================================
enum {
    REPAIR_ID_BAR  = 1,
    DISC_ID_OK     = 1,
    DISC_ID_PERCENT = 2,
};

DnDlg * DnDlgCreateRepair () {
    DnDlg * dlg = DnDlgCreateWindow(DN_DLG_REPAIR, DN_SMALL_WIDTH, DN_SMALL_HEIGHT, false);
    if (!dlg)
        return nullptr;
    DnDlgAddBackground(dlg);
    DnCtl * controls[] = {
        DnCtlCreateText(0, { 80, 298, 404, 326 }, 0xFF464646, ALERT_STYLE_LARGE, ConstTxtEmbGet(TXT_REPAIRING)),
        DnCtlCreateBar(REPAIR_ID_BAR, { 80, 330, 404, 334 }, 0xFF464646),
    };
    DnDlgAddControls(dlg, controls, arrsize(controls));
    DnDlgRedraw(dlg);
    return dlg;
}

static void ShowDiscPage (DnDlg * dlg) {
    DnDlgClearControls(dlg);
    DnDlgAddBackground(dlg);
    DnCtl * controls[] = {
        DnCtlCreateText(0, { 28, 234, 484, 254 }, 0xFFE0E0E0, ALERT_STYLE_BOLD, ConstTxtEmbGet(TXT_INSTALLING)),
        DnCtlCreatePercentBar(DISC_ID_PERCENT, { 28, 254, 484, 278 }, 0xFF464646, 0xFFE0E0E0),
        DnCtlCreateText(0, { 56, 310, 484, 350 }, 0xFFE0E0E0, ALERT_STYLE_WRAP | ALERT_STYLE_BOLD,
                        ConstTxtEmbGet(TXT_VIRUS_SCANNER)),
    };
    DnDlgAddControls(dlg, controls, arrsize(controls));
    SetNumber(dlg, DISC_ID_PERCENT, dlg->percent);
    DnDlgRedraw(dlg);
}

DnDlg * DnDlgCreateDisc () {
    DnDlg * dlg = DnDlgCreateWindow(DN_DLG_DISC, DN_SMALL_WIDTH, DN_SMALL_HEIGHT, true);
    if (dlg)
        ShowDiscPage(dlg);
    return dlg;
}

void DnDlgSetBar (DnDlg * dlg, unsigned value) {
    if (!dlg)
        return;
    SetNumber(dlg, REPAIR_ID_BAR, value > DOWNLOAD_BAR_FULL ? DOWNLOAD_BAR_FULL : value);
    DnDlgRedraw(dlg);
}

void DnDlgSetPercent (DnDlg * dlg, unsigned percent) {
    if (!dlg)
        return;
    dlg->percent = percent > 100 ? 100 : percent;
    SetNumber(dlg, DISC_ID_PERCENT, dlg->percent);
    DnDlgRedraw(dlg);
}

bool DnDlgAskForDisc (DnDlg * dlg, unsigned disc) {
    if (!DnDlgIsOpen(dlg))
        return false;
    char text[128];
    StrPrintfA(text, sizeof(text), ConstTxtEmbGet(TXT_INSERT_DISC), disc);
    DnCtl * controls[] = {
        DnCtlCreateStripes(0, { 0, 230, DN_SMALL_WIDTH, DN_SMALL_HEIGHT }, g_dnStripeColors, DN_STRIPE_COLORS),
        DnCtlCreateText(0, { 28, 250, 484, 300 }, 0xFFE0E0E0, ALERT_STYLE_LARGE | ALERT_STYLE_WRAP, text),
        DnCtlCreateButton(DISC_ID_OK, { 350, 308, 484, 332 }, 0xFF464646, 0xFFE0E0E0, ALERT_CTL_DEFAULT,
                          ConstTxtEmbGet(TXT_OK)),
    };
    DnDlgAddControls(dlg, controls, arrsize(controls));
    DnDlgRedraw(dlg);
    dlg->command       = 0;
    dlg->deviceArrived = false;
    bool again = DnDlgWaitCommand(dlg, true, 0);
    dlg->command       = 0;
    dlg->deviceArrived = false;
    if (DnDlgIsOpen(dlg))
        ShowDiscPage(dlg);
    return again;
}

//============================================================================
// Test seams
//============================================================================
bool DnDlgReadBitmapForTest (DnDlg * dlg, u8 * buffer, size_t bytes, int * width, int * height) {
    return AlertInputReadBitmap(dlg, buffer, bytes, width, height);
}

OsWindowHandle DnDlgHandleForTest (DnDlg * dlg) {
    return OsWindowGetHandle(dlg);
}

void DnDlgInputForTest (DnDlg * dlg, const OsInputRecord & record) {
    dlg->OnInput(record);
}

void DnDlgSetPollForTest (DnDlgPollProc poll) {
    s_poll = poll;
}

void DnDlgSetPumpHookForTest (DnDlgPumpHook hook, void * param) {
    s_pumpHook      = hook;
    s_pumpHookParam = param;
}

void DnDlgSetFolderCallsForTest (DnDlgValidateProc validate, DnDlgBrowseProc browse, DnDlgRegisteredProc registered) {
    s_validate   = validate;
    s_browse     = browse;
    s_registered = registered;
}
