// OsInputInt: state and steps shared by the input module's files.
#pragma once

#include "Base/Os/Win32/OsInput.h"

#include <windows.h>

// Everything here is touched only by the thread that owns the game window.
struct OsInputMouse {
    u32   held;         // bit n: button n is down
    bool  captured;     // relative mouse mode
    POINT saved;        // cursor position when capture began
    int   lastRawX;     // last absolute raw report, 0..65535 space
    int   lastRawY;
    int   screenWidth;
    int   screenHeight;
    bool  tracking;     // a TME_LEAVE request is active
};

extern OsInputMouse            g_osInputMouse;
extern const OsInputImeHooks * g_osInputImeHooks;

// The message buffer.
void OsInputBufferAppend (const OsInputMsg & msg);
bool OsInputBufferRead (OsInputMsg * msg);
void OsInputBufferReset ();

// WM_INPUT: rewrites the message as OS_INPUT_MSG_MOUSE_RELATIVE when the
// raw data is a readable mouse report; otherwise leaves it.
void OsInputRawRewrite (OsInputMsg * msg, HRAWINPUT rawInput);

// WM_TOUCH: the window procedure's result.
bool OsInputTouchMessage (HWND window, WPARAM wParam, LPARAM lParam);
void OsInputTouchReset ();

// The screen size, read from the system when not known yet.
void OsInputEnsureScreenSize ();
