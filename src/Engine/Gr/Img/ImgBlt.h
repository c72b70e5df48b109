// ImgBlt: the registry of pixel converters, and the whole-level and rectangle blits built on it.
#pragma once

#include "Base/Rtl/Hash.h"
#include "Base/Rtl/Math.h"
#include "Base/Rtl/Types.h"

// Blit flags, carried out by the converters.
enum {
    GR_BLT_BLEND               = 1,
    GR_BLT_PRESERVE_DEST_ALPHA = 2,
    GR_BLT_PRESERVE_DEST_RGB   = 4,
};

// A blit handles fewer levels than this.
enum { MAX_LEVEL_COUNT = 13 };

// A registered converter of one (destination, source, flags) triple. Its
// instances are static objects whose constructor registers them; Convert
// turns one rectangle of whole blocks (dims in pixels) of the source into the
// destination, row of blocks by row of blocks. Palettes are 256 ARGB 8888
// words and the inverse palette that of ImgPal; only P 8 sides get them.
class CImgBltConverter {
public:
    CImgBltConverter (unsigned destFormat, unsigned sourceFormat, u32 bltFlags);
    virtual ~CImgBltConverter () {}
    CImgBltConverter (const CImgBltConverter &)             = delete;
    CImgBltConverter & operator= (const CImgBltConverter &) = delete;

    virtual void Convert (void * destBits, const u32 * destPalette, const u8 * destInverse, u32 destPitch,
                          const void * sourceBits, const u32 * sourcePalette, u32 sourcePitch,
                          Coord2u dims) const = 0;

    u32       m_destFormat;
    u32       m_sourceFormat;
    u32       m_bltFlags;
    THashLink m_link;
};

// The pitch of each level: one row of blocks of max(1, width >> level) pixels.
void ImgBltCalcPitches (unsigned format, u32 width, u32 levels, u32 * pitches);

// The converter to run, or the two through ARGB 8888 (passTwo null for one pass).
void ImgBltFindConverters (unsigned destFormat, unsigned sourceFormat, u32 bltFlags, bool samePalette,
                           const CImgBltConverter ** passOne, const CImgBltConverter ** passTwo);

// Converts `levels` whole levels. Bits are level pointer tables (ImgMem);
// dims are those of level 0; pitch tables may be null; passes gets 1 or 2.
void ImgBlt (void * const * destBits, const u32 * destPalette, unsigned destFormat, const u32 * destPitches,
             const void * const * sourceBits, const u32 * sourcePalette, unsigned sourceFormat,
             const u32 * sourcePitches, Coord2u dims, u32 levels, u32 bltFlags, u32 * passes);

// Copies sourceRect of the source to destPos of the destination over
// `levels` levels, copying the levels that still line up with the source and
// rebuilding the rest from the level above.
void ImgBltRect (void * const * destBits, const u32 * destPalette, unsigned destFormat, Coord2u destPos,
                 Coord2u destDims, const u32 * destPitches, const void * const * sourceBits,
                 const u32 * sourcePalette, unsigned sourceFormat, const Rect2u & sourceRect, Coord2u sourceDims,
                 const u32 * sourcePitches, u32 levels, u32 bltFlags, u32 * passes);

// Recomputes rect (in blocks of `level`) of level `level` from level - 1 with the mip filter.
void ImgBltRebuildRect (void * const * destBits, unsigned destFormat, Coord2u destDims, const u32 * destPitches,
                        Coord2u blockDims, u32 blockBytes, const Rect2u & rect, u32 level);
