// DiagApi: the network diagnostic tool's entry, its modal window and the window's procedure.
#include "Net/DiagLib/Diag.h"
#include "Net/DiagLib/DiagInt.h"
#include "Net/DiagLib/DiagLibForTest.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Product.h"
#include "Base/Rtl/Str.h"
#include "Base/Services/Url.h"

#include <string.h>

// The template is built in a fixed buffer; it needs about half of it.
#define DLG_BYTES 1024

#define DIAG_ID_BUTTON  IDCANCEL    // 2: the one button, also what closing sends
#define DIAG_ID_LABEL   2000        // + test
#define DIAG_ID_STATUS  3000        // + test

// Pop-up, visible, caption, system menu, centred, set-foreground, modal
// frame, set-font, fixed system font.
#define DIAG_DIALOG_STYLE (WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_CENTER | DS_SETFOREGROUND | \
                           DS_MODALFRAME | DS_SETFONT | DS_FIXEDSYS)
static_assert(DIAG_DIALOG_STYLE == 0x90C80AC8, "the window's style word");

static unsigned       s_dlgState;
static DiagDialogHook s_dialogHook;

//============================================================================
// The template
//============================================================================
struct DiagTemplate {
    u8 *     base;
    u8 *     curr;
};

static void Put (DiagTemplate * t, const void * data, unsigned bytes) {
    if (!(t->curr + bytes <= t->base + DLG_BYTES))
        FATAL("dlgCurr < dlgBase + DLG_BYTES");
    memcpy(t->curr, data, bytes);
    t->curr += bytes;
}
static void PutWord (DiagTemplate * t, u16 value) { Put(t, &value, sizeof(value)); }
static void PutDword (DiagTemplate * t, u32 value) { Put(t, &value, sizeof(value)); }
static void PutText (DiagTemplate * t, const wchar_t * text) {
    Put(t, text, (unsigned)((wcslen(text) + 1) * sizeof(wchar_t)));
}
static void Align (DiagTemplate * t) {
    while ((t->curr - t->base) & 3)
        PutWord(t, 0);
}

static void PutItem (DiagTemplate * t, u32 style, short x, short y, short cx, short cy, u32 id, u16 classAtom) {
    Align(t);
    PutDword(t, 0);                                 // help id
    PutDword(t, 0);                                 // extended style
    PutDword(t, style | WS_CHILD | WS_VISIBLE);
    PutWord(t, (u16)x);
    PutWord(t, (u16)y);
    PutWord(t, (u16)cx);
    PutWord(t, (u16)cy);
    PutDword(t, id);
    PutWord(t, 0xFFFF);                             // a predefined class by its atom
    PutWord(t, classAtom);
    PutText(t, L"");
    PutWord(t, 0);                                  // no creation data
}

static unsigned BuildTemplate (u8 * buffer) {
    DiagTemplate t = { buffer, buffer };
    PutWord(&t, 1);                                 // extended template, version 1
    PutWord(&t, 0xFFFF);
    PutDword(&t, 0);                                // help id
    PutDword(&t, 0);                                // extended style
    PutDword(&t, DIAG_DIALOG_STYLE);
    PutWord(&t, 1 + 2 * DIAG_TESTS);
    PutWord(&t, 0);                                 // x, y: centred
    PutWord(&t, 0);
    PutWord(&t, 190);
    PutWord(&t, 100);
    PutWord(&t, 0);                                 // no menu
    PutWord(&t, 0);                                 // the dialog class
    PutText(&t, ProductGetName());
    PutWord(&t, 11);                                // points
    PutWord(&t, FW_NORMAL);
    PutWord(&t, 0);                                 // not italic, default character set
    PutText(&t, L"MS Sans Serif");

    PutItem(&t, BS_DEFPUSHBUTTON | WS_TABSTOP, 70, 80, 50, 12, DIAG_ID_BUTTON, 0x0080);
    for (unsigned i = 0; i < DIAG_TESTS; ++i) {
        short y = (short)(10 + 10 * i);
        PutItem(&t, SS_LEFT, 10, y, 130, 8, DIAG_ID_LABEL + i, 0x0082);
        PutItem(&t, SS_LEFT, 140, y, 170, 8, DIAG_ID_STATUS + i, 0x0082);
    }
    return (unsigned)(t.curr - t.base);
}

//============================================================================
// The dialog procedure
//============================================================================
static void SetButton (HWND dialog, const wchar_t * text, bool enable) {
    HWND button = GetDlgItem(dialog, DIAG_ID_BUTTON);
    SetWindowTextW(button, text);
    EnableWindow(button, enable);
    if (enable)
        SendMessageW(dialog, WM_NEXTDLGCTL, (WPARAM)button, TRUE);
}

static void OnButton (HWND dialog) {
    switch (s_dlgState) {
        case DIAG_STATE_RUNNING:
            DiagTestsCancel();
            SetButton(dialog, L"Canceling", false);
            s_dlgState = DIAG_STATE_CANCELLING;
            break;
        case DIAG_STATE_FINISHED:
            EndDialog(dialog, 1);
            break;
        default:
            // Cancelling: the tests say when they have stopped.
            break;
    }
}

static void OnInit (HWND dialog, const wchar_t * logPath) {
    s_dlgState = DIAG_STATE_RUNNING;
    SetButton(dialog, L"&Cancel", true);
    for (unsigned i = 0; i < DIAG_TESTS; ++i)
        SetDlgItemTextA(dialog, DIAG_ID_LABEL + i, DiagGetTestTitle(i));
    if (HICON icon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1)))
        SetClassLongPtrW(dialog, GCLP_HICON, (LONG_PTR)icon);
    DiagTestsStart(dialog, logPath);
    if (DiagDialogHook hook = s_dialogHook)
        hook(dialog);
}

static INT_PTR CALLBACK DiagDlgProc (HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            OnInit(dialog, (const wchar_t *)lParam);
            // The button has the focus already.
            return FALSE;

        case WM_COMMAND:
            if (LOWORD(wParam) == DIAG_ID_BUTTON)
                OnButton(dialog);
            return TRUE;

        case DIAG_MSG_TEST:
            if (wParam < DIAG_TESTS)
                SetDlgItemTextW(dialog, DIAG_ID_STATUS + (int)wParam, lParam ? L"Complete" : L"Testing...");
            return TRUE;

        case DIAG_MSG_STATE:
            s_dlgState = (unsigned)wParam;
            SetButton(dialog, L"&View results", true);
            return TRUE;

        case DIAG_MSG_CANCELLED:
            EndDialog(dialog, 0);
            return TRUE;

        case WM_DESTROY:
            DiagTestsStop();
            return FALSE;
    }
    return FALSE;
}

static INT_PTR RunDialog (HWND owner, const wchar_t * logPath) {
    alignas(4) u8 buffer[DLG_BYTES];
    BuildTemplate(buffer);
    return DialogBoxIndirectParamW(GetModuleHandleW(nullptr), (const DLGTEMPLATE *)buffer, owner, DiagDlgProc,
                                   (LPARAM)logPath);
}

//============================================================================
// Exported
//============================================================================
const wchar_t * DiagGetLogFileName () {
    return L"NetworkDiag.log";
}

void DiagRun (const wchar_t * logPath) {
    ASSERT(logPath);
    LogPrint(LOG_DEBUG, "Diag: network diagnostic tool (log %S)", logPath);
    // The game's window steps aside while the tool runs, and stays out of
    // the way of the browser that shows the results.
    HWND game = GetActiveWindow();
    if (game)
        ShowWindow(game, SW_HIDE);
    INT_PTR result = RunDialog(game, logPath);
    LogPrint(LOG_DEBUG, "Diag: closed (result %d)", (int)result);
    if (result > 0) {
        if (game)
            ShowWindow(game, SW_MINIMIZE);
        UrlOpen(logPath);
    }
    else if (game) {
        ShowWindow(game, SW_SHOW);
    }
}

//============================================================================
// Test seams
//============================================================================
INT_PTR DiagDialogRunForTest (HWND owner, const wchar_t * logPath, DiagDialogHook hook) {
    s_dialogHook    = hook;
    INT_PTR result  = RunDialog(owner, logPath);
    s_dialogHook    = nullptr;
    return result;
}

unsigned DiagBuildTemplateForTest (void * buffer, unsigned bytes) {
    ASSERT(bytes >= DLG_BYTES);
    return BuildTemplate((u8 *)buffer);
}
