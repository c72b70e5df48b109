// ImgMip: mip levels filtered from the level above in the image's own format, through filters registered per format.
#pragma once

#include "Base/Rtl/Hash.h"
#include "Base/Rtl/Math.h"
#include "Base/Rtl/Types.h"

// A filter halves one level into the next. Pitches are the bytes from one
// row (of pixels, or of 4 x 4 blocks) to the next, 0 meaning the natural
// pitch; nextDims are the dims of the level written.
class CImgMipFilter {
public:
    explicit CImgMipFilter (unsigned format);
    virtual ~CImgMipFilter () {}
    CImgMipFilter (const CImgMipFilter &)             = delete;
    CImgMipFilter & operator= (const CImgMipFilter &) = delete;

    // Width and height halve.
    virtual void ShrinkXY (void * dest, u32 destPitch, Coord2u nextDims, const void * source, u32 sourcePitch) const = 0;
    // Only the width halves (the previous level is one pixel high).
    virtual void ShrinkX (void * dest, u32 destPitch, Coord2u nextDims, const void * source, u32 sourcePitch) const = 0;
    // Only the height halves (the previous level is one pixel wide).
    virtual void ShrinkY (void * dest, u32 destPitch, Coord2u nextDims, const void * source, u32 sourcePitch) const = 0;

    u32       m_format;
    THashLink m_link;
};

// Writes levels levelsProvided to levelsRequested - 1 of bits (one address
// per level) from the level before each; pitches is null or one per level.
void ImgMipBuild (void * const * bits, unsigned format, Coord2u dims, const u32 * pitches,
                  u32 levelsProvided, u32 levelsRequested);

// Whether a filter is registered for the format: ImgMipBuild of more levels
// than provided is fatal without one.
bool ImgMipHasFilter (unsigned format);

// Alpha-weighted means of ARGB 8888 pixels (equal alphas: plain means with
// the first pixel's alpha), and one premultiplied pixel made straight.
u32 ImgMipBlendArgb2 (u32 p0, u32 p1);
u32 ImgMipBlendArgb4 (u32 p0, u32 p1, u32 p2, u32 p3);
u32 ImgMipUnpremultiply (u32 pixel);
