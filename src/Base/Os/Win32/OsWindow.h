// OsWindow: plain native windows drawn from a memory bitmap: registry, procedure and message pump.
#pragma once

#include "Base/Os/Win32/OsInput.h"
#include "Base/Rtl/Types.h"

// The owner object a client derives. The slot order of the three operations is fixed.
class OsWindow {
public:
    // While the pump finds no message.
    virtual void OnIdle () = 0;
    // Positions of mouse and touch records are in logical (96-DPI) units.
    virtual void OnInput (const OsInputRecord & record) = 0;
    // pixels: top-down rows of 24-bit blue, green, red; width a multiple of 4.
    virtual void OnPaint (u8 * pixels, int width, int height) = 0;

    unsigned m_windowIndex = 0;     // the owner's record in the registry
};

// Returns false when the window could not be created.
bool OsWindowCreate (OsWindow * owner, const char * title, int logicalWidth, int logicalHeight, bool sysMenu);
void OsWindowDestroy (OsWindow * owner);
// Destroys the window handle only; the record stays until OsWindowDestroy.
bool OsWindowClose (OsWindow * owner);
// One step of the message pump; false when no window is left.
bool OsWindowPump (bool wait);
// Timer id 1 of the window; its ticks arrive as OS_INPUT_TIMER records.
void OsWindowStartTimer (OsWindow * owner, unsigned ms);
void OsWindowStopTimer (OsWindow * owner);
// Repaints at once when the window exists.
void OsWindowRedraw (OsWindow * owner);
OsWindowHandle OsWindowGetHandle (OsWindow * owner);
unsigned       OsWindowGetDpi (OsWindow * owner);
// The most recently created native window, or null.
OsWindowHandle OsGetAppWindow ();
