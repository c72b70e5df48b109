// OsDpi: the screen, the DPI of native windows and the game window's place and state.
#pragma once

#include "Base/Os/Win32/OsInput.h"
#include "Base/Rtl/Types.h"

// The window DPI from the monitor's effective DPI (0 on either axis: unavailable).
unsigned OsDpiFromMonitor (unsigned dpiX, unsigned dpiY);
// Logical units to pixels and back.
int OsDpiScale (int logical, unsigned dpi);
int OsDpiUnscale (int pixels, unsigned dpi);
// The primary monitor's DPI (96 when unavailable).
unsigned OsGetPrimaryDpi ();
float    OsGetDpiScale ();
void     OsGetScreenSize (int * width, int * height);
void     OsWindowCenter (OsWindowHandle window);
bool     OsWindowMinimize (OsWindowHandle window);
void     OsWindowRestore (OsWindowHandle window);
