// OsText: the fonts of native windows and the lines of text drawn during a paint.
#pragma once

#include "Base/Rtl/Types.h"

class OsWindow;

// Returns the font index.
unsigned OsWindowAddFont (OsWindow * owner, int logicalHeight, bool bold, bool underline);
int      OsWindowGetFontHeight (OsWindow * owner, unsigned font);
// 0 for English or an unknown code page; else 1 up to 11, 2 up to 17, 3 above.
unsigned OsWindowGetFontSizeClass (OsWindow * owner, unsigned font);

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

// The line breaking of OsWindowDrawText, apart from the measuring: the bytes
// of a line of lineBytes to draw when fitChars characters fit. At least one
// character is drawn, so that a caller stepping through next always moves on.
unsigned OsWindowWrapLine (const char * line, unsigned lineBytes, unsigned fitChars, unsigned codePage);
// Where the text after the drawn bytes goes on: blanks skipped, then one line feed.
const char * OsWindowNextLine (const char * text, unsigned drawnBytes);
// True when the byte starts a double-byte character of the ANSI code page
// (932, 936, 949, 950 and 1361 have them; every other page is single-byte).
bool OsWindowIsLeadByte (unsigned codePage, u8 byte);

// A wide text (a path) in the ANSI code page that OsWindowDrawText draws;
// characters the page lacks become '?'. Always terminated; returns the bytes written.
unsigned OsTextFromWide (char * dest, const wchar_t * source, unsigned destBytes);
