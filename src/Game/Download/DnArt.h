// DnArt: the download windows' embedded pictures (DXT1 blocks, packed) and image files.
#pragma once

#include "Base/Rtl/Types.h"

// Width and height in texels, multiples of 4; the DXT1 blocks (8 bytes per
// 4 x 4 texels, rows of blocks top down) packed by CmpCompress.
struct DnPicture {
    unsigned   width;
    unsigned   height;
    unsigned   blockBytes;
    unsigned   packedBytes;
    const u8 * packed;
};

// A whole image file (PNG) as stb_image reads it.
struct DnImageFile {
    unsigned   bytes;
    const u8 * data;
};

extern const DnPicture   g_dnArtFolder;         // 16 x 16
extern const DnPicture   g_dnArtLogo;           // 80 x 64
extern const DnPicture   g_dnArtBanner;         // 460 x 136
extern const DnPicture   g_dnArtBannerLarge;    // 512 x 360
extern const DnImageFile g_dnArtBackground;     // the update window's background
extern const DnImageFile g_dnArtUpdateLogo;
extern const DnImageFile g_dnArtBarFill;
