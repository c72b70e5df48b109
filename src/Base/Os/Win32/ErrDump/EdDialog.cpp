// EdDialog: the crash dialog, which offers to mail the report.
// Built in memory on the stack, with no resources, no heap of the system and no UI system.
#include "Base/Os/Win32/ErrDump/EdReport.h"
#include "Base/Os/Win32/ErrDump/ErrDump.h"
#include "Base/Os/Win32/ErrDump/ErrDumpForTest.h"
#include "Base/Rtl/Product.h"
#include "Base/Rtl/Str.h"

#include <atomic>
#include <string.h>

// The device window's class (Engine/Gr registers it): the dialog's owner.
static const wchar_t s_gameWindowClass[] = L"Orvane_Dx_Window_Class";

enum {
    ED_ID_EXPLAIN     = 1000,
    ED_ID_PRIVACY     = 1001,
    ED_ID_NOTES_LABEL = 1002,
    ED_ID_REPORT      = 1003,
    ED_ID_NOTES       = 1004,
    ED_ID_EMAIL       = 1005,
    ED_ID_DETAILS     = 1006,
};

enum {
    ED_TEXT_SEND,
    ED_TEXT_DONT_SEND,
    ED_TEXT_EXPLAIN,
    ED_TEXT_PRIVACY,
    ED_TEXT_NOTES,
    ED_TEXT_EMAIL,
    ED_TEXT_SENT,
    ED_TEXT_NOT_SENT,
    ED_TEXT_COUNTDOWN,
    ED_TEXT_DETAILS,
};

static const char * const s_defaultTexts[ED_DIALOG_TEXTS] = {
    "&Send report to Orvane",
    "Don't send",
    "A serious error has occurred that prevents the program from continuing to run; however, your help can help "
    "prevent this error from occurring in the future by reporting the error to Orvane. Please press the send "
    "button to report this error.",
    "Your assistance in tracking this error is greatly appreciated, and your email address will not be used for "
    "any purpose other than in relation to this error report.",
    "&Please enter any notes you think might be helpful to solving this problem.",
    "&Include email reply address",
    "Your error log has been sent to Orvane. Your help is appreciated!",
    "An error prevented your email from being sent to Orvane!",
    "Cancel send:%u",
    "Sho&w details >>",
};

// The one mail server; its time limit is the countdown.
struct EdMailServer {
    const char * (*server)();
    unsigned     timeLimitMs;
};
static const char * ReportServer () {
    return ProductGetEndpoint(PRODUCT_ENDPOINT_REPORT_SERVER);
}
static const EdMailServer s_mailServers[] = {
    { ReportServer, 60000 },
};

#define ED_TIMER_ID         1
#define ED_TIMER_MS         50
#define ED_NOTES_CHARS      512
#define ED_NOTES_UTF8_BYTES 1536

static std::atomic<EdClockProc> s_clock;

void EdSetCrashClockForTest (EdClockProc clock) {
    s_clock.store(clock);
}

static unsigned Now () {
    EdClockProc clock = s_clock.load();
    return clock ? clock() : GetTickCount();
}

static const char * DialogText (unsigned index) {
    const char * text = EdGetText(index);
    return text ? text : s_defaultTexts[index];
}

// The countdown's text is a format: it may hold one "%u" and no other
// conversion, or it is not used.
static const char * CountdownFormat () {
    const char * format = DialogText(ED_TEXT_COUNTDOWN);
    unsigned     counts = 0;
    for (const char * at = format; *at; ++at) {
        if (*at != '%')
            continue;
        if (at[1] == '%') {
            ++at;
            continue;
        }
        if (at[1] != 'u' || ++counts > 1)
            return s_defaultTexts[ED_TEXT_COUNTDOWN];
        ++at;
    }
    return format;
}

namespace {
struct EdCrashDlgState {
    unsigned     attempts;
    HANDLE       mailThread;
    unsigned     deadline;
    unsigned     lastSeconds;
    const char * caption;
    const char * kind;
    const char * file;
    int          line;
    unsigned     textSize;
    char *       text;
    HFONT        font;
};
}

//============================================================================
// Template
//============================================================================
namespace {
// An extended dialog template written word by word into a buffer on the stack.
struct TemplateWriter {
    WORD *   at;
    WORD *   end;
    unsigned itemsAt;   // where the item count goes

    void Word (WORD value) {
        if (at < end)
            *at++ = value;
    }
    void Dword (DWORD value) {
        Word(LOWORD(value));
        Word(HIWORD(value));
    }
    void Text (const wchar_t * text) {
        do
            Word(*text);
        while (*text++);
    }
    void AlignDword (WORD * base) {
        if ((at - base) & 1)
            Word(0);
    }
};

struct ItemDef {
    WORD  id;
    WORD  classAtom;    // 0x80 button, 0x81 edit, 0x82 static
    short x, y, cx, cy;
    DWORD style;
};
}

#define ED_BUTTON 0x0080
#define ED_EDIT   0x0081
#define ED_STATIC 0x0082

static const ItemDef s_items[] = {
    { ED_ID_EXPLAIN,     ED_STATIC, 10, 3,   399, 24,  WS_CHILD | WS_VISIBLE },
    { ED_ID_PRIVACY,     ED_STATIC, 10, 30,  399, 16,  WS_CHILD | WS_VISIBLE },
    { ED_ID_DETAILS,     ED_BUTTON, 10, 49,  66,  14,  WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON },
    { IDOK,              ED_BUTTON, 212, 49, 120, 14,  WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON },
    { IDCANCEL,          ED_BUTTON, 339, 49, 70,  14,  WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON },
    { ED_ID_EMAIL,       ED_BUTTON, 212, 64, 185, 10,  WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX },
    { ED_ID_NOTES_LABEL, ED_STATIC, 10, 73,  399, 8,   WS_CHILD | WS_VISIBLE },
    { ED_ID_NOTES,       ED_EDIT,   10, 84,  399, 33,
      WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_TABSTOP | ES_MULTILINE | ES_WANTRETURN },
    { ED_ID_REPORT,      ED_EDIT,   10, 121, 399, 126,
      WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_TABSTOP | ES_MULTILINE | ES_READONLY },
};

// Pop-up, visible, caption, system menu, centred, set-foreground, modal
// frame, set-font.
#define ED_DIALOG_STYLE 0x90C80AC0u

// Header, font name and nine items with empty titles fit well inside.
#define ED_TEMPLATE_WORDS 512

static void BuildTemplate (WORD * buffer, unsigned words) {
    TemplateWriter out = { buffer, buffer + words, 0 };
    out.Word(1);                // version
    out.Word(0xFFFF);           // extended
    out.Dword(0);               // help id
    out.Dword(WS_EX_TOPMOST);
    out.Dword(ED_DIALOG_STYLE);
    out.Word((WORD)arrsize(s_items));
    out.Word(0);                // x, y
    out.Word(0);
    out.Word(420);              // width, height in dialog units
    out.Word(122);
    out.Word(0);                // no menu
    out.Word(0);                // the dialog class
    out.Text(L"");              // title: set from the caption
    out.Word(8);                // point size
    out.Word(FW_NORMAL);
    out.Word(0);                // italic, character set
    out.Text(L"MS Shell Dlg");
    for (const ItemDef & item : s_items) {
        out.AlignDword(buffer);
        out.Dword(0);           // help id
        out.Dword(0);           // extended style
        out.Dword(item.style);
        out.Word((WORD)item.x);
        out.Word((WORD)item.y);
        out.Word((WORD)item.cx);
        out.Word((WORD)item.cy);
        out.Dword(item.id);
        out.Word(0xFFFF);
        out.Word(item.classAtom);
        out.Text(L"");          // title: set at initialisation
        out.Word(0);            // no creation data
    }
}

//============================================================================
// Dialog procedure
//============================================================================
typedef HFONT (WINAPI * EdFCreateFontIndirectA)(const LOGFONTA * font);

// Looked up at run time: the dialog must come up even where the graphics
// library cannot be had.
static HFONT CreateReportFont () {
    HMODULE gdi = LoadLibraryW(L"Gdi32.dll");
    if (!gdi)
        return nullptr;
    EdFCreateFontIndirectA create = (EdFCreateFontIndirectA)(void *)GetProcAddress(gdi, "CreateFontIndirectA");
    if (!create)
        return nullptr;
    LOGFONTA font         = {};
    font.lfHeight         = -12;
    font.lfCharSet        = DEFAULT_CHARSET;
    font.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
    StrCopyA(font.lfFaceName, "Courier New", arrsize(font.lfFaceName));
    return create(&font);
}

static void OnInit (HWND dialog, EdCrashDlgState * state) {
    SetWindowLongPtrW(dialog, DWLP_USER, (LONG_PTR)state);
    SetWindowTextA(dialog, state->caption);

    HWND report = GetDlgItem(dialog, ED_ID_REPORT);
    state->font = CreateReportFont();
    if (state->font)
        SendMessageW(report, WM_SETFONT, (WPARAM)state->font, FALSE);
    SendMessageW(report, EM_SETLIMITTEXT, 0, 0);
    SetWindowTextA(report, state->text);
    SendDlgItemMessageW(dialog, ED_ID_NOTES, EM_SETLIMITTEXT, ED_NOTES_CHARS, 0);

    static const struct {
        int      id;
        unsigned text;
    } s_texts[] = {
        { IDOK, ED_TEXT_SEND },           { IDCANCEL, ED_TEXT_DONT_SEND },
        { ED_ID_EXPLAIN, ED_TEXT_EXPLAIN }, { ED_ID_PRIVACY, ED_TEXT_PRIVACY },
        { ED_ID_NOTES_LABEL, ED_TEXT_NOTES }, { ED_ID_EMAIL, ED_TEXT_EMAIL },
        { ED_ID_DETAILS, ED_TEXT_DETAILS },
    };
    for (const auto & item : s_texts)
        SetDlgItemTextA(dialog, item.id, DialogText(item.text));

    ShowWindow(report, SW_HIDE);
    CheckDlgButton(dialog, ED_ID_EMAIL, BST_CHECKED);
    SetFocus(GetDlgItem(dialog, ED_ID_NOTES));
}

static void ShowCountdown (HWND dialog, EdCrashDlgState * state) {
    int      left    = (int)(state->deadline - Now());
    unsigned seconds = left > 0 ? (unsigned)left / 1000 : 0;
    if (seconds == state->lastSeconds)
        return;
    state->lastSeconds = seconds;
    char text[256];
    StrPrintfA(text, arrsize(text), CountdownFormat(), seconds);
    SetDlgItemTextA(dialog, IDOK, text);
}

static void StartSending (HWND dialog, EdCrashDlgState * state) {
    if (state->attempts)
        return;
    state->attempts = 1;
    SetTimer(dialog, ED_TIMER_ID, ED_TIMER_MS, nullptr);
    ShowWindow(GetDlgItem(dialog, ED_ID_EMAIL), SW_HIDE);
    ShowWindow(GetDlgItem(dialog, IDCANCEL), SW_HIDE);
    bool includeEmail = IsDlgButtonChecked(dialog, ED_ID_EMAIL) == BST_CHECKED;
    EnableWindow(GetDlgItem(dialog, ED_ID_EMAIL), FALSE);

    // Read wide: notes in any script reach the mail as they were typed.
    wchar_t notes[ED_NOTES_CHARS + 1];
    GetDlgItemTextW(dialog, ED_ID_NOTES, notes, arrsize(notes));
    char utf8[ED_NOTES_UTF8_BYTES + 4];
    int  bytes = WideCharToMultiByte(CP_UTF8, 0, notes, -1, utf8, (int)sizeof(utf8), nullptr, nullptr);
    utf8[bytes > 0 ? bytes - 1 : 0] = 0;
    utf8[ED_NOTES_UTF8_BYTES]       = 0;
    EnableWindow(GetDlgItem(dialog, ED_ID_NOTES), FALSE);

    const EdMailServer & server = s_mailServers[0];
    state->mailThread = (HANDLE)EdMailStart(state->caption, server.server(), state->kind, state->file, state->line,
                                            utf8, state->textSize, state->text, false, includeEmail, nullptr);
    state->deadline    = Now() + server.timeLimitMs;
    state->lastSeconds = ~0u;
    ShowCountdown(dialog, state);
}

// The mail's outcome ends the countdown; the player is told in a box of its own.
static void Finish (HWND dialog, EdCrashDlgState * state, bool sent) {
    KillTimer(dialog, ED_TIMER_ID);
    ShowWindow(GetDlgItem(dialog, IDOK), SW_HIDE);
    MessageBoxA(nullptr, DialogText(sent ? ED_TEXT_SENT : ED_TEXT_NOT_SENT), state->caption, MB_TASKMODAL | MB_OK);
    if (sent)
        EndDialog(dialog, IDOK);
}

static void OnTimer (HWND dialog, EdCrashDlgState * state) {
    ShowCountdown(dialog, state);
    DWORD code = 1;
    if (!state->mailThread) {
        Finish(dialog, state, false);
    }
    else if (WaitForSingleObject(state->mailThread, 0) == WAIT_OBJECT_0) {
        GetExitCodeThread(state->mailThread, &code);
        Finish(dialog, state, code == 0);
    }
    else if ((int)(Now() - state->deadline) > 0) {
        // No second attempt: the thread is cut off when the dialog closes.
        Finish(dialog, state, false);
    }
}

// Half of the growth upwards, half downwards, so the dialog stays centred.
static void ShowDetails (HWND dialog) {
    RECT report, notes, frame;
    GetWindowRect(GetDlgItem(dialog, ED_ID_REPORT), &report);
    GetWindowRect(GetDlgItem(dialog, ED_ID_NOTES), &notes);
    GetWindowRect(dialog, &frame);
    int growth = report.bottom - notes.bottom;
    int up     = growth / 2;
    MoveWindow(dialog, frame.left, frame.top - up, frame.right - frame.left, frame.bottom - frame.top + growth, TRUE);
    ShowWindow(GetDlgItem(dialog, ED_ID_DETAILS), SW_HIDE);
    ShowWindow(GetDlgItem(dialog, ED_ID_REPORT), SW_SHOW);
}

static INT_PTR CALLBACK EdCrashDlgProc (HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    EdCrashDlgState * state = (EdCrashDlgState *)GetWindowLongPtrW(dialog, DWLP_USER);
    switch (message) {
        case WM_INITDIALOG:
            OnInit(dialog, (EdCrashDlgState *)lparam);
            return FALSE;   // the focus is set

        case WM_COMMAND:
            if (!state)
                return FALSE;
            switch (LOWORD(wparam)) {
                case IDOK:
                    if (state->mailThread || state->attempts)
                        EndDialog(dialog, IDOK);
                    else
                        StartSending(dialog, state);
                    return TRUE;
                case IDCANCEL:
                    EndDialog(dialog, IDCANCEL);
                    return TRUE;
                case ED_ID_DETAILS:
                    ShowDetails(dialog);
                    return TRUE;
            }
            return FALSE;

        case WM_CLOSE:
            EndDialog(dialog, IDCANCEL);
            return TRUE;

        case WM_TIMER:
            if (wparam == ED_TIMER_ID && state)
                OnTimer(dialog, state);
            return TRUE;

        case WM_DESTROY:
            if (!state)
                return FALSE;
            if (state->mailThread) {
                if (WaitForSingleObject(state->mailThread, 0) != WAIT_OBJECT_0)
                    TerminateThread(state->mailThread, 1);
                CloseHandle(state->mailThread);
                state->mailThread = nullptr;
            }
            if (state->font) {
                DeleteObject(state->font);
                state->font = nullptr;
            }
            return FALSE;
    }
    return FALSE;
}

//============================================================================
// Showing
//============================================================================
// The game's own window owns the dialog when it is this process's; a topmost
// one would cover the dialog. Windows of the class in other processes (a
// second copy of the game) may lie above it: the first of this process's own
// is taken, not the first of the class.
static HWND GameWindow () {
    HWND window = nullptr;
    while ((window = FindWindowExW(nullptr, window, s_gameWindowClass, nullptr)) != nullptr) {
        DWORD process = 0;
        if (GetWindowThreadProcessId(window, &process) && process == GetCurrentProcessId())
            break;
    }
    if (!window)
        return nullptr;
    if (GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOPMOST) {
        ShowWindow(window, SW_HIDE);
        if (HWND next = GetWindow(window, GW_HWNDNEXT))
            SetForegroundWindow(next);
    }
    return window;
}

int EdShowCrashDialog (const char * caption, const char * kind, const char * file, int line, unsigned textSize,
                       char * text) {
    WORD buffer[ED_TEMPLATE_WORDS] = {};
    BuildTemplate(buffer, arrsize(buffer));

    EdCrashDlgState state = {};
    state.caption  = caption ? caption : "";
    state.kind     = kind ? kind : "";
    state.file     = file ? file : "";
    state.line     = line;
    state.textSize = textSize;
    state.text     = text;

    HWND owner = GameWindow();
    while (ShowCursor(TRUE) < 0) {
    }
    INT_PTR result = DialogBoxIndirectParamW(GetModuleHandleW(nullptr), (LPCDLGTEMPLATEW)buffer, owner,
                                             EdCrashDlgProc, (LPARAM)&state);
    return result == -1 ? 0 : (int)result;
}
