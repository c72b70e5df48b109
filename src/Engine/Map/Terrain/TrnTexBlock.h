// TrnTexBlock: the compressed-block operations of the distant chunks' blending: choose, compose, reduce, encode.
#pragma once

#include "Base/Rtl/Types.h"

// A texel at the end points' precision: red 5, green 6, blue 5 bits.
struct TrnTexel {
    u8 r, g, b;
};

// One DXT1 block: two RGB 5:6:5 end points, sixteen 2-bit indices.
struct TrnDxt1Block {
    u16 c0, c1;
    u32 indices;
};
static_assert(sizeof(TrnDxt1Block) == 8, "DXT1 block");

// Texel i of a block lies at row i / 4, column i % 4, as the blocks store
// them: bits 2i of the indices, nibble i of the alphas.
void TrnTexBlockDecode (TrnTexel texels[16], u16 c0, u16 c1, u32 indices);
// 16 texels into one four-colour DXT1 block.
void TrnTexBlockEncode (TrnDxt1Block * dest, const TrnTexel texels[16]);
// A run of count DXT3 blocks (16 bytes each), lowest first, laid over one another.
void TrnTexBlockCompose (TrnDxt1Block * dest, const u8 * const * blocks, unsigned count);
// Three DXT3 blocks, bottom first, into one DXT1 block.
void TrnTexBlockChoose (TrnDxt1Block * dest, const u8 * bottom, const u8 * middle, const u8 * top);
// Four DXT1 blocks, two by two, pitch blocks from one row to the next, halved into one.
void TrnTexBlockReduce (TrnDxt1Block * dest, const TrnDxt1Block * source, unsigned pitch);
// The same for a level of side texels (1 or 2) from the single block of the level above.
void TrnTexBlockReduceSmall (TrnDxt1Block * dest, const TrnDxt1Block * source, unsigned side);

// A fully transparent DXT3 block: what a missing layer points to.
extern const u8 g_trnTexClearBlock[16];
