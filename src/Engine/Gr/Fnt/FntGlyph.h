// FntGlyph: run-length glyph coverage, the glyph index of a range, kerning profiles, the pen skyline and the glyph blit.
#pragma once

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Math.h"
#include "Base/Rtl/Types.h"

//============================================================================
// Run-length glyphs
//
// A glyph is a nibble stream (low half of a byte first): three header numbers
// (top offset, width - 1, height - 1), a type nibble (0 and 15 two-level,
// 1 levelled), then spans row after row until width x height pixels are
// covered. Glyph bytes come from range files on disk and from downloads, so
// the decoder never trusts them: every read is bounded by the end the caller
// gives, and anything that does not decode (an unknown type, a span longer
// than the pixels left, a stream that stops early) makes the decoder fail:
// it then answers false from every step and Failed() is true.
//============================================================================
enum {
    FNT_RLE_TWO_LEVEL_CLEAR  = 0x0,
    FNT_RLE_LEVELS           = 0x1,
    FNT_RLE_TWO_LEVEL_OPAQUE = 0xF,
};

// The coverage of each level nibble.
extern const u8 g_fntLevels[16];

class CFntRle {
public:
    CFntRle ();

    // Reads the header and the first span of the glyph at data; nothing at
    // or after end is read. False when the glyph does not decode.
    bool Start (const u8 * data, const u8 * end);
    // One pixel; false at the end of the glyph or when it does not decode.
    bool Next (u8 * level);
    // The rest of the current span as one piece; false as Next.
    bool NextSpan (u8 * level, u32 * count);
    // Passes count pixels; false when the glyph ends first or does not decode.
    bool Skip (u32 count);
    // The byte after the last nibble read (a half-used byte counts as used);
    // after the last span it is the end of the glyph.
    const u8 * End () const { return m_data + (m_highHalf ? 1 : 0); }

    bool Failed () const { return m_failed; }
    bool Done () const { return !m_failed && !m_spanCount && !m_remaining; }
    u32  Top () const { return m_top; }
    u32  Width () const { return m_width; }
    u32  Height () const { return m_height; }
    u32  Type () const { return m_rleType; }

private:
    u32  ReadNibble ();
    u32  ReadNumber ();
    bool ReadSpan ();
    bool Fail ();

    const u8 * m_data;
    const u8 * m_end;
    bool       m_highHalf;
    bool       m_failed;
    u32        m_top;
    u32        m_width;
    u32        m_height;
    u32        m_rleType;
    u32        m_remaining;     // pixels after the current span
    u32        m_spanCount;     // pixels left in the current span
    u8         m_spanLevel;
    u8         m_twoLevel;      // the level of the next two-level span
};

//============================================================================
// Glyph records and the glyph index
//============================================================================
// Kerning profile: the ink of each vertical quarter of the cell.
struct FntProfile {
    u32 left[4];    // leftmost inked column
    u32 width[4];   // inked width, 0 for a quarter without ink
    u32 valid;
};

struct FntGlyph {
    u32        offset;  // of the glyph's run-length data in the range's bytes
    FntProfile profile;
    u32        value;   // the front end's own (the advance)
};

struct FntHashEntry {
    FntGlyph glyph;
    u16      ch;        // 0: an empty entry
    u32      next;      // next entry of the same chain, 0 at the end
};

// Addressed by character & mask; chains continue past the home slots.
struct FntHash {
    TArray<FntHashEntry> entries;
    u32                  mask = 2047;
};

// The glyph's dims; false when its header does not decode inside the bytes.
bool FntGlyphSize (const FntGlyph & glyph, const u8 * data, u32 bytes, Coord2u * dims);
// Stores offset and value, decodes the glyph at offset to its end and returns
// its size in bytes; 0 when it does not decode inside the bytes.
u32  FntGlyphBytes (FntGlyph * glyph, const u8 * data, u32 bytes, u32 offset, u32 value);

// The character must not be 0. The newest glyph of a character is found first.
void                 FntHashAdd (FntHash * table, u32 ch, const FntGlyph & glyph);
const FntHashEntry * FntHashFind (const FntHash & table, u32 ch);
FntHashEntry *       FntHashFind (FntHash * table, u32 ch);
// The entry after entry (from the first when null) that holds a character, in array order.
const FntHashEntry * FntHashNext (const FntHash & table, const FntHashEntry * entry, u32 * ch);
// Slots for n characters: n itself when a power of two, else the next one up.
void                 FntHashSetSlots (FntHash * table, u32 n);

// Walks a range's bytes glyph after glyph from firstChar and indexes them
// (values 0, profiles not built). The walk must end exactly at the end of
// the bytes with no code reaching termChar; otherwise the range is
// malformed: the table is emptied and the answer is false, so that the
// range fails like a missing one.
bool FntRangeIndex (FntHash * table, const u8 * data, u32 bytes, u32 firstChar, u32 termChar);

// Without kern: every left 0 and width the glyph's width, not valid. With
// kern: the ink at or above threshold per quarter of a cell of cellDims.y
// rows. False when the glyph does not decode (the profile is then not valid).
bool FntProfileBuild (const FntGlyph & glyph, const u8 * data, u32 bytes, Coord2u cellDims, u32 threshold,
                      bool kern, FntProfile * profile);

//============================================================================
// Coverage histograms: how a font's levels are spread, for its colour thresholds
//============================================================================
// Counts every span's length at its level over the glyphs laid one after
// another from data up to end. False when a glyph does not decode or the
// walk overruns end (the counts then hold what was read before).
bool FntHistBuild (u32 histogram[256], const u8 * data, const u8 * end);
// The level in first..last with the largest count (the lowest on ties).
u32  FntHistPeak (const u32 histogram[256], u32 first, u32 last);
// The level at which the running count from first reaches percent of the
// total of first..last; last when the target lies beyond, first when the
// range is empty.
u32  FntHistPercentile (const u32 histogram[256], u32 first, u32 last, u32 percent);

//============================================================================
// Pen skyline: the pen and the right edge reached in each quarter
//============================================================================
struct FntPen {
    u32 pen;
    u32 right[4];
};

void FntPenSet (FntPen * pen, u32 x);
void FntPenClear (FntPen * pen);
u32  FntPenNewLine (FntPen * pen, u32 advance);
u32  FntPenPlace (FntPen * pen, const FntProfile & profile, u32 spacing, bool force);
u32  FntPenAdvance (FntPen * pen, const FntProfile & profile, u32 x);

//============================================================================
// Glyph blit: the glyph's pixel at column c of cell row y lands on
// dest[y * pitch + c]; only rows top <= y < bottom and columns
// left <= c < right are written, each as the larger of the glyph's level and
// what is there. False when the glyph does not decode (what was written stays).
//============================================================================
bool FntGlyphBlit (const FntGlyph & glyph, const u8 * data, u32 bytes, u8 * dest, u32 pitch, const Rect2u & rect);

//============================================================================
// The built-in glyph range (codes from 33), held in the program
//============================================================================
void FntBuiltinRange (u32 * firstChar, const u8 ** data, u32 * bytes, Coord2u * cellDims);
