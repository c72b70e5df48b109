// ImgFlip: in-place horizontal, vertical and half-turn flips of every level, in every format.
#pragma once

#include "Base/Rtl/Hash.h"
#include "Base/Rtl/Math.h"
#include "Base/Rtl/Types.h"

// Flips `levels` levels of the image whose level pointer table is levelBits
// and whose level 0 has dims. Compressed levels are flipped by moving blocks
// and permuting the fields inside them; a level is decoded, flipped and
// encoded again only when a flipped extent is larger than a block and ends
// inside one (6 pixels, say), which no moving of blocks can mirror.
void ImgFlip (void * const * levelBits, unsigned format, Coord2u dims, u32 levels, bool flipX, bool flipY);

// DXT kinds of the flippers: the block layout a compressed format has.
enum {
    IMG_FLIP_DXT1,      // 8-byte colour blocks
    IMG_FLIP_DXT3,      // explicit alpha, then colour (DXT2, DXT3)
    IMG_FLIP_DXT5,      // interpolated alpha, then colour (DXT4, DXT5, DXTL, DXTN)
    IMG_FLIP_DXTA,      // 8-byte interpolated alpha blocks
};

// A registered flip of one size (bits per pixel 8, 16, 24 or 32, or a DXT
// kind) and direction.
class CImgFlipper {
public:
    CImgFlipper (u32 size, u32 flipX, u32 flipY);
    virtual ~CImgFlipper () {}
    CImgFlipper (const CImgFlipper &)             = delete;
    CImgFlipper & operator= (const CImgFlipper &) = delete;

    virtual void Flip (void * bits, Coord2u dims, u32 pitch) const = 0;

    u32       m_size;
    u32       m_flipX;
    u32       m_flipY;
    THashLink m_link;
};

// The registered flipper of a size or DXT kind and direction, null when there
// is none. ImgFlip looks its flippers up here; tests reach them directly to
// flip rows with padding.
const CImgFlipper * ImgFlipFindFlipper (u32 size, bool flipX, bool flipY);

// Flips of a level that fits in one block (dims 1 to 4 each): the fields of
// the pixels outside the level and the end points stay.
void ImgFlipBlockDxt1 (void * block, Coord2u dims, bool flipX, bool flipY);
void ImgFlipBlockDxt3 (void * block, Coord2u dims, bool flipX, bool flipY);
void ImgFlipBlockDxt5 (void * block, Coord2u dims, bool flipX, bool flipY);
void ImgFlipBlockDxtA (void * block, Coord2u dims, bool flipX, bool flipY);
