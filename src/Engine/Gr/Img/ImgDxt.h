// ImgDxt: the 4 x 4 block codec of the DXT formats, solid blocks, and the alpha blend and expand tables.
#pragma once

#include "Base/Rtl/Types.h"

// Pixels are 16 ARGB 8888 words, pixel i at column i % 4, row i / 4.
// alphaEnc: which alpha block a compressed block starts with.
enum {
    IMG_DXT_ALPHA_NONE     = 0,     // encoder only: colour block, no transparent pixels
    IMG_DXT_ALPHA_1BIT     = 1,     // colour block only, 1-bit alpha by its mode (DXT1)
    IMG_DXT_ALPHA_EXPLICIT = 2,     // 4-bit alphas, then the colour block (DXT2, DXT3)
    IMG_DXT_ALPHA_INTERP   = 3,     // interpolated alphas, then the colour block (DXT4, DXT5, DXTA, DXTL, DXTN)
};

// Colour mode: how the colour block relates to the alpha.
enum {
    IMG_DXT_COLOR_PLAIN      = 0,
    IMG_DXT_COLOR_PREMULT    = 1,   // colours stored multiplied by alpha (DXT2, DXT4)
    IMG_DXT_COLOR_BRIGHTNESS = 2,   // brightness kept in the alpha block (DXTL)
    IMG_DXT_COLOR_NONE       = 3,   // alpha block only (DXTA)
};

// Writes the block as 32-bit words (2 or 4) and their count. The pixels are
// used as scratch and come back changed.
void ImgDxtEncodeBlock (u32 * words, unsigned * count, u32 (&pixels)[16], unsigned alphaEnc, unsigned colorMode);
void ImgDxtDecodeBlock (u32 (&pixels)[16], const void * block, unsigned alphaEnc, unsigned colorMode);

// Only the alpha bytes of the pixels, from or into an 8-byte interpolated alpha block.
void ImgDxtDecodeAlpha (u32 (&pixels)[16], const void * alphaBlock);
void ImgDxtEncodeAlpha (void * alphaBlock, const u32 (&pixels)[16]);

// An 8-byte interpolated alpha block of one alpha (at most 0xff).
void ImgDxtSolidAlphaBlock (void * block, unsigned alpha);
// An 8-byte colour block whose pixels all decode as near one ARGB colour as
// RGB 565 allows; threeColorAllowed for DXT1 blocks.
void ImgDxtSolidColorBlock (void * block, u32 color, bool threeColorAllowed);

// The coding of a compressed format: false for the other formats.
bool ImgDxtGetCoding (unsigned format, unsigned * alphaEnc, unsigned * colorMode);

// g_alphaBlendTable[alpha][v]: v weighted by a 4-bit alpha over 15, so that
// rows alpha and 15 - alpha sum to v exactly. g_alphaExpandTable[a]: a 4-bit
// alpha widened into the alpha byte of an ARGB 8888 word.
extern const u32 g_alphaBlendTable[16][256];
extern const u32 g_alphaExpandTable[16];

// The start-up check of both tables against their formulas (fatal on a mismatch).
void ImgAlphaCheck ();
