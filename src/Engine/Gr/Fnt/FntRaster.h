// FntRaster: turning a text's glyph coverage into texture pages: colour ramps, effect converters, bands and their quads.
#pragma once

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Hash.h"
#include "Base/Rtl/Math.h"
#include "Base/Rtl/Types.h"

enum {
    FONT_MAX_CX             = 256,  // widest band
    FONT_MAX_CY             = 256,  // rows of a page
    FONT_RAMP_NORMAL        = 0,
    FONT_RAMP_BLENDED_BLACK = 256,  // then 16 tables of 256: a glyph over a dark layer of coverage 16 v
    FONT_RAMP_TABLES        = 17,
    FONT_RAMP_MAX_AGE       = 6000, // ageing calls a ramp survives unused
};

// Effect bits of the converters (the text flags carry the same bits).
enum {
    FONT_EFFECT_BOLD         = 0x01,
    FONT_EFFECT_INVERTED     = 0x04,
    FONT_EFFECT_OUTLINE      = 0x08,
    FONT_EFFECT_SHADOW       = 0x10,
    FONT_EFFECT_LOWER_SHADOW = 0x20,
    FONT_EFFECT_GLOW         = 0x40,
    FONT_EFFECT_MASK         = 0x7D,
};

//============================================================================
// Colour ramps: for every coverage level the texel in the page's format,
// plain and over a dark layer, cached by their parameters
//============================================================================
struct FntRamp {
    u32       format;
    u32       color;        // ARGB
    u8        alphaLevels[2];   // low, high
    u8        colorLevels[2];   // dim end, bright start
    u32       age;
    THashLink m_link;
    u32       m_ramp[FONT_RAMP_TABLES * 256];
};

// The ARGB-to-pixel routine ramps are written with: (format, ARGB 8888 format, colour) -> pixel.
typedef u32 (* FntPixelProc) (unsigned destFormat, unsigned sourceFormat, u32 value);
// Until one is set, the image library's own conversion.
void            FntColorSetConverter (FntPixelProc proc);
const FntRamp * FntColorGet (u32 format, u32 color, const u8 alphaLevels[2], const u8 colorLevels[2]);
// With all, every ramp is freed; else each ages by one and those unused for
// more than FONT_RAMP_MAX_AGE calls are freed.
void            FntColorAge (bool all);
// How many ramps the cache holds.
unsigned        FntColorCount ();

//============================================================================
// Effect converters, registered before main by bytes per texel and effects
//============================================================================
class CFntConverter {
public:
    CFntConverter (u32 bytes, u32 effects);
    virtual ~CFntConverter () {}
    // Coverage of dims.x by dims.y bytes, rows packed; dest rows are destPitch texels apart.
    virtual void Convert (void * dest, u32 destPitch, const u8 * coverage, Coord2u dims, const u32 * ramp) const = 0;

    u32       m_bytes;
    u32       m_effects;
    THashLink m_link;
};

void GrFontConverterRegister (CFntConverter * converter, u32 bytes, u32 effects);

// The device ages the glyph cache once per frame; freeAll empties it after the last device is destroyed.
void GrGlyphCacheAge (bool freeAll);
// The converter registered for the key, null when there is none.
const CFntConverter * FntConverterFind (u32 bytes, u32 effects);

// Converts the levels of one band into a page whose level l is levelDests[l]:
// the band lands at bandPos (in level 0 texels) of a page destWidth texels wide.
void FontConvert (void * const * levelDests, Coord2u bandPos, u32 destWidth, const u8 * const * levelCoverage,
                  Coord2u bandDims, u32 levelCount, u32 effects, const FntRamp * ramp, u32 bytes);

//============================================================================
// Band set: the visible part of one text's coverage strip, cut into bands
// no wider than FONT_MAX_CX texels stacked in pages of FONT_MAX_CY rows
//============================================================================
// Screen rectangle: y grows upward, so top > bottom.
struct FntRectF {
    float left, top, right, bottom;
};

// Texel columns and rows; a band's clip starts one column left of its first
// column, which may be -1.
struct FntClip {
    int x0, y0, x1, y1;
};

class CFntBandSet {
public:
    CFntBandSet ();
    ~CFntBandSet ();
    CFntBandSet (const CFntBandSet &)             = delete;
    CFntBandSet & operator= (const CFntBandSet &) = delete;

    // origin: the strip's bottom-left corner in screen units.
    void FntBandInit (float textHeight, Vec2 origin, const FntRectF & clip, Coord2u strip);
    // False past the last band; at least one output must be asked for.
    bool FntBandClip (u32 band, Coord2u * bandDims, FntClip * bandClip, int * nextClipLeft) const;
    void FntBandPlace (u32 band, u32 * page, Coord2u * pos) const;
    void FntBandPages (u32 * pageCount, Coord2u * fullSize, Coord2u * lastSize, u32 * fullLevels,
                       u32 * lastLevels) const;
    // Level l of the coverage buffer holds max(dims >> l, 1) bytes in each direction.
    u8 * const * FntBandLevels () const { return m_levelTable.Data(); }
    // Clears dims.x * dims.y bytes of level 0.
    void FntBandClear (Coord2u dims);

    u32     BandCount () const { return m_bandCount; }
    u32     LevelCount () const { return m_levels; }
    Coord2u BandDims () const { return m_bandDims; }
    Rect2u  Visible () const { return m_visible; }

private:
    Rect2u       m_visible;
    Coord2u      m_bandDims;
    u32          m_levels;
    u32          m_bandCount;
    TArray<u8 *> m_levelTable;
    TArray<u8>   m_buffer;
};

//============================================================================
// Quads: four vertices and six indices per band, the indices counted from
// the first vertex of the band's page; pageTable[p + 1] is the running
// vertex count at the end of page p
//============================================================================
struct FntVertex {
    float x, y, z, u, v;
};

void FntGeoBuild (float textHeight, Vec3 origin, const FntRectF & clip, Coord2u strip, const CFntBandSet & bands,
                  u32 bandCount, TArray<FntVertex> * vertices, TArray<u16> * indices, TArray<u32> * pageTable);
