// GrWindow: the top-level window a graphics device draws into, and the notifications it hands its device.
#pragma once

#include "Base/Os/Win32/OsInput.h"
#include "Base/Rtl/Types.h"

#include <stdint.h>

struct HMONITOR__;
typedef HMONITOR__ * GrMonitorHandle;

// Display modes of the window, numbered as the device's modes.
enum {
    GR_WINDOW_MODE_FULLSCREEN = 0,
    GR_WINDOW_MODE_HIDDEN     = 1,
    GR_WINDOW_MODE_WINDOWED   = 2,
};

// Frame styles of the windowed mode.
enum {
    GR_WINDOW_STYLE_FRAMED    = 0,  // caption and sizing border
    GR_WINDOW_STYLE_WORK_AREA = 1,  // borderless, filling the monitor's work area
    GR_WINDOW_STYLE_MONITOR   = 2,  // borderless, covering the whole monitor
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

// Laid out as the system's RECT.
struct GrWindowRect {
    i32 left;
    i32 top;
    i32 right;
    i32 bottom;
};

// Image formats a cursor can be made from.
enum {
    GR_WINDOW_CURSOR_ARGB8888 = 0,
    GR_WINDOW_CURSOR_RGB565   = 5,
};
#define GR_WINDOW_CURSOR_SIZE 32

struct CGrWindow;
typedef void (*GrWindowCallback)(const GrWindowEvent & event, void * callbackData);

// Registers the class "Orvane_Dx_Window_Class" and creates the window on the
// calling thread, windowed and not shown; that thread must then pump its
// messages. Null when the window cannot be made. The window procedure frees
// the object when the window is destroyed: after GrWindowDestroy, or after
// the input layer carried out a user's close, which also tells the message
// loop to quit when no other device window is left. A close request alone
// never destroys the window.
CGrWindow *     GrWindowCreate (const char * title, u32 flags, GrWindowCallback callback, void * callbackData);
void            GrWindowDestroy (CGrWindow * window);
OsWindowHandle  GrWindowGetHwnd (const CGrWindow * window);
GrMonitorHandle GrWindowGetMonitor (const CGrWindow * window);
bool            GrWindowIsMinimized (const CGrWindow * window);
// Full screen: {0, 0, full-screen size}; otherwise the client area in screen coordinates.
void            GrWindowGetClientArea (const CGrWindow * window, GrWindowRect * out);
// Fits a wanted client rectangle (screen coordinates) to the window's monitor.
void            GrWindowFitToWorkArea (const CGrWindow * window, GrWindowRect * out, const GrWindowRect & in,
                                       bool toCorner);
void            GrWindowSetFullScreenSize (CGrWindow * window, i32 width, i32 height);
// Parent: null for a top-level window.
void            GrWindowSetMode (CGrWindow * window, u32 mode, u32 style, OsWindowHandle parent);
// Places the client area (screen coordinates).
void            GrWindowMove (CGrWindow * window, i32 x, i32 y, i32 width, i32 height);
void            GrWindowSetTitle (CGrWindow * window, const char * title);
// SW_HIDE in the hidden mode, else SW_SHOW.
void            GrWindowShow (CGrWindow * window);
void            GrWindowResetCursor (CGrWindow * window);
// A 32 x 32 cursor from pixels of one of the cursor formats; a coverage byte
// (one per pixel, rows from the top) below 128 lets the screen show through.
// Any other format leaves the window without a custom cursor.
void            GrWindowSetCursorImage (CGrWindow * window, u32 format, const void * pixels, const u8 * coverage,
                                        i32 hotX, i32 hotY);

u32             GrWindowGetMode (const CGrWindow * window);
u32             GrWindowGetStyle (const CGrWindow * window);
// Effective DPI of the window's monitor (the smaller axis); 96 when unknown.
u32             GrWindowGetDpi (const CGrWindow * window);
// Device windows alive and not hidden.
unsigned        GrWindowGetLiveCount ();
