// AlertCtl: the alert window's own small controls: panel, wrapped text, push button and web link.
#pragma once

#include "Base/Rtl/Types.h"

class OsWindow;

// Control flags.
enum {
    ALERT_CTL_PUSH      = 0x001,    // keyboard activation applies to it
    ALERT_CTL_DEFAULT   = 0x004,    // the default button
    ALERT_CTL_HOVER     = 0x008,    // follows the mouse
    ALERT_CTL_TAB_STOP  = 0x010,
    ALERT_CTL_DEF_FRAME = 0x020,    // drawn with the default frame
    ALERT_CTL_PRESSED   = 0x040,
    ALERT_CTL_FOCUS     = 0x080,
    ALERT_CTL_MOUSE     = 0x100,    // under the mouse
};

// Text style bits.
enum {
    ALERT_STYLE_CENTER    = 0x001,
    ALERT_STYLE_RIGHT     = 0x002,
    ALERT_STYLE_VCENTER   = 0x004,
    ALERT_STYLE_BOTTOM    = 0x008,
    ALERT_STYLE_WRAP      = 0x010,
    ALERT_STYLE_BOLD      = 0x020,
    ALERT_STYLE_UNDERLINE = 0x040,
    ALERT_STYLE_MIDDLE    = 0x080,
    ALERT_STYLE_LARGE     = 0x100,
    ALERT_STYLE_HUGE      = 0x200,  // the download windows' headings
};

enum EAlertCtlKind {
    ALERT_CTL_PANEL,
    ALERT_CTL_TEXT,
    ALERT_CTL_BUTTON,
    ALERT_CTL_LINK,
};

// The fonts a window makes for its controls, in this order: small, middle,
// large and huge size, each plain, bold and underlined. The alert window
// makes the first nine; only the download windows use the huge size.
#define ALERT_FONT_SIZES 4
#define ALERT_FONTS      (ALERT_FONT_SIZES * 3)
extern const int g_alertFontHeights[ALERT_FONT_SIZES];     // logical units

struct AlertCtlRect {
    int left, top, right, bottom;           // logical units
};

struct AlertCtl {
    EAlertCtlKind kind;
    unsigned      id;           // the command; 0 = none
    AlertCtlRect  rect;
    int           width;
    int           height;
    unsigned      flags;
    char *        text;         // own copy, or null
    u32           color;        // ARGB: fill, text, button face or link colour
    u32           color2;       // ARGB: the button's text, the link's hover colour
    unsigned      style;
};

// What a paint draws into: top-down rows of blue, green, red, width * 3 bytes
// each. Text needs the window (in its paint); without one only shapes are drawn.
struct AlertCanvas {
    OsWindow * owner;
    u8 *       pixels;
    int        width;
    int        height;
    unsigned   dpi;
    unsigned   fonts[ALERT_FONTS];
};

// Texts are copied; null gives none.
AlertCtl * AlertCtlCreatePanel (const AlertCtlRect & rect, u32 fill);
AlertCtl * AlertCtlCreateText (const AlertCtlRect & rect, u32 color, unsigned style, const char * text);
AlertCtl * AlertCtlCreateButton (unsigned id, const AlertCtlRect & rect, u32 face, u32 textColor, unsigned bits,
                                 const char * text);
AlertCtl * AlertCtlCreateLink (unsigned id, const AlertCtlRect & rect, u32 normal, u32 hover, unsigned style,
                               const char * text);
void       AlertCtlDestroy (AlertCtl * ctl);
// Replaces the control's text with a copy of the given one (null: none).
void       AlertCtlSetText (AlertCtl * ctl, const char * text);

bool     AlertCtlContains (const AlertCtl * ctl, int x, int y);
// The font index of a text style.
unsigned AlertCtlFontOfStyle (unsigned style);
void     AlertCtlDraw (const AlertCtl * ctl, const AlertCanvas & canvas);

// Shapes and texts for controls of other windows drawn on the same canvas;
// rectangles are logical units, scaled by the canvas's DPI.
void AlertCanvasFill (const AlertCanvas & canvas, const AlertCtlRect & rect, u32 argb);
// An outline of that many units inside the rectangle.
void AlertCanvasFrame (const AlertCanvas & canvas, const AlertCtlRect & rect, int units, u32 argb);
void AlertCanvasText (const AlertCanvas & canvas, const AlertCtlRect & rect, unsigned style, u32 argb,
                      const char * text);
// One pixel blended by the colour's alpha; pixels outside are skipped.
void AlertCanvasBlendPixel (const AlertCanvas & canvas, int x, int y, u32 argb);
