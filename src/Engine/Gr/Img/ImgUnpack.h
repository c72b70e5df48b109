// ImgUnpack: DXT5 alpha sampled at a texture coordinate, and alpha halves unpacked to the full range.
#pragma once

#include "Base/Rtl/Hash.h"
#include "Base/Rtl/Math.h"
#include "Base/Rtl/Types.h"

// The alpha of a DXT5 level 0 at uv (0 to 1 each), without decoding it.
u32 ImgSampleAlphaDxt5 (const void * bits, unsigned format, Coord2u dims, Vec2 uv);

// One alpha channel may carry two masks, in its lower (0 to 127) and upper
// (128 to 255) half: ImgUnpack stretches the chosen half to the full range
// in every one of `levels` levels, colours untouched.
void ImgUnpack (void * const * levelBits, unsigned format, Coord2u dims, u32 levels, bool lowerHalf);

// A registered unpacker of one format and half.
class CImgUnpacker {
public:
    CImgUnpacker (unsigned format, u32 lowerHalf);
    virtual ~CImgUnpacker () {}
    CImgUnpacker (const CImgUnpacker &)             = delete;
    CImgUnpacker & operator= (const CImgUnpacker &) = delete;

    virtual void Unpack (void * bits, Coord2u dims) const = 0;

    u32       m_format;
    u32       m_lowerHalf;
    THashLink m_link;
};
