// OsWindowInt: the record a native window keeps (private to the window modules).
#pragma once

#include "Base/Os/Win32/OsWindow.h"
#include "Base/Rtl/Array.h"

#include <windows.h>

struct OsWindowFont {
    HFONT font;
    int   height;       // logical (96-DPI) units
    bool  bold;
    bool  underline;
};

struct OsWindowData {
    HBITMAP               bitmap;
    int                   bitmapWidth;
    int                   bitmapHeight;
    u8 *                  pixels;
    HDC                   memDc;          // only while a paint is in progress
    TArray<OsWindowFont>  fonts { 16 };
    OsWindow *            owner;
    int                   logicalWidth;
    int                   logicalHeight;
    unsigned              dpi;
    u32                   style;
    HWND                  window;
};

// The owner's record; asserts that the owner has a live one.
OsWindowData * OsWindowOwnerRecord (OsWindow * owner);

// Fonts of a record: every font made again at a new DPI (one that cannot be
// made keeps the old), and all of them deleted.
void OsWindowScaleFonts (OsWindowData * data, unsigned dpi);
void OsWindowDeleteFonts (OsWindowData * data);
