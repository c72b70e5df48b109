// ExeFatal: fatal errors of the executive and the topmost-window drop before a message box.
#include "Base/Os/Win32/Exe/Exe.h"
#include "Base/Rtl/Assert.h"

#include <stdarg.h>
#include <stdio.h>
#include <windows.h>

void ExeFatal (const char * format, ...) {
    char text[256];
    va_list args;
    va_start(args, format);
    int result = vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    if (result < 0)
        text[0] = 0;
    EdAssertFailed(text, nullptr, 0);
}

void ExeDropTopmost () {
    HWND window = GetActiveWindow();
    if (!window)
        return;
    LONG style   = GetWindowLongW(window, GWL_STYLE);
    LONG exStyle = GetWindowLongW(window, GWL_EXSTYLE);
    if ((style & WS_POPUP) && (style & WS_VISIBLE) && (exStyle & WS_EX_TOPMOST)) {
        ShowWindow(window, SW_HIDE);
        SetWindowPos(window, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
}
