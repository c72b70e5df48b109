// OsWindow: plain native windows drawn from a memory bitmap (alerts, the download window), their fonts and text, the screen, DPI, the application caption and the fatal hardware message.
#pragma once

#include "Base/Os/Win32/OsInput.h"
#include "Base/Rtl/Types.h"

//============================================================================
// Native windows
//============================================================================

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

//============================================================================
// Fonts and text
//============================================================================

// Returns the font index.
unsigned OsWindowAddFont (OsWindow * owner, int logicalHeight, bool bold, bool underline);
// A font at that pixel height; the caller deletes it.
struct HFONT__;
HFONT__ * OsWindowCreateFont (int pixelHeight, bool bold, bool underline);

struct OsWindowRect {
    int left, top, right, bottom;
};

// Text flags.
enum {
    OS_TEXT_CENTER   = 0x01,
    OS_TEXT_RIGHT    = 0x02,
    OS_TEXT_VCENTER  = 0x04,
    OS_TEXT_BOTTOM   = 0x08,
    OS_TEXT_WRAP     = 0x10,
};

// Draws the first line of text during a paint (red, green, blue); next gets
// the text that follows the drawn part. Outside a paint or with a bad font
// nothing is drawn and next gets the text. Returns whether it drew.
bool OsWindowDrawText (OsWindow * owner, unsigned font, const u8 rgb[3], const OsWindowRect & rect, unsigned flags,
                       const char * text, const char ** next);
// Logical width; 0 outside a paint or with a bad font.
int OsWindowMeasureText (OsWindow * owner, unsigned font, const char * text);
int OsWindowGetFontHeight (OsWindow * owner, unsigned font);
// 0 for English or an unknown code page; else 1 up to 11, 2 up to 17, 3 above.
unsigned OsWindowGetFontSizeClass (OsWindow * owner, unsigned font);

// The line breaking of OsWindowDrawText, apart from the measuring: the bytes
// of a line of lineBytes to draw when fitChars characters fit. At least one
// character is drawn, so that a caller stepping through next always moves on.
unsigned OsWindowWrapLine (const char * line, unsigned lineBytes, unsigned fitChars, unsigned codePage);
// Where the text after the drawn bytes goes on: blanks skipped, then one line feed.
const char * OsWindowNextLine (const char * text, unsigned drawnBytes);

//============================================================================
// Screen and DPI
//============================================================================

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
// The most recently created native window, or null.
OsWindowHandle OsGetAppWindow ();

//============================================================================
// Application caption and fatal messages
//============================================================================
void         OsSetAppCaption (const char * text);
const char * OsGetAppCaption ();

// Shows the message box and ends the process with exit code 1.
[[noreturn]] void OsFatalHardwareMalfunction ();

// The message box the fatal messages show (MessageBoxA by default).
typedef int (* OsMessageBoxProc)(OsWindowHandle owner, const char * text, const char * caption, unsigned flags);
// Null restores the system's box. Returns the one replaced.
OsMessageBoxProc OsSetMessageBoxProc (OsMessageBoxProc proc);
// Shows a message box through the box above; its result.
int OsMessageBox (OsWindowHandle owner, const char * text, const char * caption, unsigned flags);
// The flags of a plain error box (OK button, error icon, task-modal).
#define OS_MESSAGE_BOX_ERROR 0x2010

//============================================================================
// Stress test
//============================================================================
// One slice of the floating-point stress test, about msPerFrame long and at
// least 10 steps; false once a fault was found (and from then on).
bool OsRunHardwareCheck (unsigned msPerFrame);

//============================================================================
// TEST SEAMS ONLY -- the product reaches these through the functions above.
//============================================================================
// Replaces the monitor's DPI (0: ask the system).
void     OsWindowSetDpiForTest (unsigned dpi);
// Windows are created without WS_VISIBLE.
void     OsWindowSetHiddenForTest (bool hidden);
// Records in the registry (free ones included), and free ones.
unsigned OsWindowRecordCountForTest ();
unsigned OsWindowFreeCountForTest ();
// Stress test: pass (-1 in the fill phase), block and the step total; back
// to the start with the fault cleared; one cell changed as a fault would;
// the table of expected hashes; the rounds of one pass step over one block.
void OsStressGetStateForTest (int * pass, unsigned * block, u32 * stepTotal);
void OsStressResetForTest ();
void OsStressCorruptForTest (unsigned cell);
u32  OsStressExpectedForTest (unsigned pass);
u32  OsStressRoundsForTest (double * cells, u32 hash);
