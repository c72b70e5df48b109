// GrWindow: the top-level window a graphics device draws into, and the notifications it hands its device.
#pragma once

#include "Base/Os/Win32/OsInput.h"
#include "Base/Rtl/Types.h"

#include <stdint.h>

// Display modes of the window, numbered as the device's modes.
enum {
    GR_WINDOW_MODE_FULLSCREEN = 0,
    GR_WINDOW_MODE_HIDDEN     = 1,
    GR_WINDOW_MODE_WINDOWED   = 2,
};

// Creation flags.
enum {
    GR_WINDOW_FLAG_KEEP_CURSOR = 0x1,   // swallow WM_SETCURSOR so the class cursor is never re-applied
};

// Notifications to the device.
enum {
    GR_WINDOW_EVENT_CREATE         = 0,     // a = the window object
    GR_WINDOW_EVENT_DESTROY        = 1,
    GR_WINDOW_EVENT_MOVE           = 2,     // a = x, b = y
    GR_WINDOW_EVENT_SIZE           = 3,     // a = width, b = height
    GR_WINDOW_EVENT_DISPLAY_CHANGE = 4,
    GR_WINDOW_EVENT_FULL_SCREEN    = 5,
    GR_WINDOW_EVENT_WINDOWED       = 6,
    GR_WINDOW_EVENT_TAB            = 7,     // a = 1 with Shift held
    GR_WINDOW_EVENT_SYSCHAR        = 8,     // a = the character's low byte
};

struct GrWindowEvent {
    u32       kind;
    intptr_t  a;        // wide enough for the window object of GR_WINDOW_EVENT_CREATE
    intptr_t  b;
};

struct GrWindow;
typedef void (*GrWindowCallback)(const GrWindowEvent & event, void * callbackData);

// Registers the class "Orvane_Dx_Window_Class" and creates the window on the
// calling thread, windowed and not shown; that thread must then pump its
// messages. Null when the window cannot be made. The window procedure frees
// the object when the window is destroyed: after GrWindowDestroy, or after
// the user closed it, which also tells the message loop to quit when no
// other device window is left.
GrWindow *     GrWindowCreate (const char * title, u32 flags, GrWindowCallback callback, void * callbackData);
void           GrWindowDestroy (GrWindow * window);
OsWindowHandle GrWindowGetHwnd (const GrWindow * window);
u32            GrWindowGetMode (const GrWindow * window);
bool           GrWindowIsMinimized (const GrWindow * window);
void           GrWindowSetTitle (GrWindow * window, const char * title);
// SW_HIDE in the hidden mode, else SW_SHOW.
void           GrWindowShow (GrWindow * window);
// Device windows alive and not hidden.
unsigned       GrWindowGetLiveCount ();

//============================================================================
// TEST SEAMS ONLY
//============================================================================
// GrWindowShow leaves the window invisible, so tests do not take the focus.
void GrWindowSetHiddenForTest (bool hidden);
// GrWindowCreate fails as it would on a machine without a usable desktop.
void GrWindowFailCreateForTest (bool fail);
