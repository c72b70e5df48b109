// GrFont: fonts: glyph ranges loaded on demand, text measuring, text models on shared glyph pages, the font clock.
#pragma once

#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Math.h"
#include "Base/Rtl/Types.h"
#include "Engine/Gr/GrModel.h"

typedef HandleRec * HGrFont;

#define GR_FONT_KEY HANDLE_KEY('g', 'r', 'f', 'o')

// Text flags; the effect bits of the glyph converters (0x1, 0x4 to 0x40) ride along.
enum {
    GR_FONT_TEXT_EXTRA_SPACE = 0x1,     // one more texel between glyphs
    GR_FONT_TEXT_ESCAPE      = 0x2,     // '_' marks the next character; "__" shows one
    GR_FONT_TEXT_STRIKE      = 0x80,
    GR_FONT_TEXT_UNDERLINE   = 0x100,
};

// Range files not used for this long are dropped by GrFontFlushCaches.
enum { GR_FONT_RANGE_IDLE_MS = 300000 };

// The built-in font, its glyphs held in the program.
HGrFont GrFontCreate ();
// A font of that pixel cell and no ranges yet.
HGrFont GrFontCreateWithExtents (Coord2u extents);
// Codes firstChar <= code < termChar come from the file, read when first needed.
void    GrFontAddRange (HGrFont font, u32 firstChar, u32 termChar, const wchar_t * fileName);
void    GrFontGetExtents (HGrFont font, Coord2u * extents);
// Measures text drawn height units high; maxWidth in the same units. Stops
// at charCount characters or a 0 code.
void    GrFontMeasureText (HGrFont font, const wchar_t * text, u32 charCount, float maxWidth, float height, u32 flags,
                           u32 * chars, float * width);
void    GrFontFlushCaches ();
// A model of the text drawn height units high from origin (its bottom-left
// corner; y grows upward), clipped to clipRect {left, top, right, bottom}:
// one submodel per glyph page the text's bands went to. Null when nothing
// of it is visible.
HGrModel GrFontBuildModel (HGrFont font, const wchar_t * text, u32 charCount, float height, Vec2 origin,
                           const float clipRect[4], u32 color, u32 flags);
