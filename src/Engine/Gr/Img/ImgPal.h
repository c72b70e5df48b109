// ImgPal: inverse palettes (the nearest opaque entry of every RGB 565 colour) and palette queries.
#pragma once

#include "Base/Rtl/Types.h"

// An inverse palette: byte c (0 to 65,535) is the palette index for the RGB
// 565 colour c, byte IMG_PAL_TRANSPARENT the first entry with the least alpha.
enum {
    IMG_PAL_ENTRIES       = 256,
    IMG_PAL_TRANSPARENT   = 65536,
    IMG_PAL_INVERSE_BYTES = 65537,
};

// palette: 256 ARGB 8888 entries; an entry with alpha of 128 or more is opaque.
u8 * ImgPalBuildInverse (const u32 * palette);
void ImgPalFreeInverse (u8 * inverse);
bool ImgPaletteHasAlpha (const u32 * palette);
