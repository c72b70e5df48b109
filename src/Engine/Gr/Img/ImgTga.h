// ImgTga: TGA files, raw and run-length, true colour, colour-mapped and greyscale: the probe, the reader and the writer.
#pragma once

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Math.h"
#include "Base/Rtl/Types.h"

bool ImgTgaProbe (const void * bytes, u32 byteCount, unsigned * format, Coord2u * dims, u32 * levelCount);
void ImgTgaReadImage (const void * bytes, u32 byteCount, unsigned format, Coord2u dims, u32 levelCount,
                    void * const * levelTable, u32 * palette);
bool ImgTgaWrite (const void * const * levelTable, const u32 * palette, unsigned format, Coord2u dims, u32 levelCount,
                    TArray<u8> * out);
