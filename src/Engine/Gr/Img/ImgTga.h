// ImgTga: TGA files, raw and run-length, true colour, colour-mapped and greyscale: the probe, the reader and the writer.
#pragma once

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Math.h"
#include "Base/Rtl/Types.h"

// Accepts a well-formed file of one level whose raw pixels, colour map and
// footer lie inside the bytes. Run-length data may end early.
bool ImgTgaProbe (const void * bytes, u32 byteCount, unsigned * format, Coord2u * dims, u32 * levelCount);
// Reads level 0, and the colour map when a palette is asked for. Run-length
// packets past the image are cut off; pixels the data do not reach are 0.
void ImgTgaReadImage (const void * bytes, u32 byteCount, unsigned format, Coord2u dims, u32 levelCount,
                    void * const * levelTable, u32 * palette);
// Fills all 256 ARGB 8888 entries of palette from length colour map entries
// of entrySize bits (15, 16, 24 or 32) that stand for entries first on;
// the entries outside them are opaque black.
void ImgTgaReadColorMap (u32 * palette, const void * map, u32 first, u32 length, u32 entrySize);
// One level of ARGB 8888, ARGB 1555, RGB 888, RGB 555, L 8, A 8 or P 8,
// run-length coded when that is smaller, always with the footer.
bool ImgTgaWrite (const void * const * levelTable, const u32 * palette, unsigned format, Coord2u dims, u32 levelCount,
                    TArray<u8> * out);
// Run-length codes the pixels of dims in file order: rows from the one at
// source (the image's last row) upward, each left to right. Stops at end;
// returns the bytes written.
u32 ImgTgaEncodeRle (u8 * out, const u8 * end, const u8 * source, u32 pixelBytes, Coord2u dims);
