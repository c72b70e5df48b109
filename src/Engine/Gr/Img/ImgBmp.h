// ImgBmp: BMP files, plain and run-length coded: the probe, the reader and the two writers.
#pragma once

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Math.h"
#include "Base/Rtl/Types.h"

bool ImgBmpProbe (const void * bytes, u32 byteCount, unsigned * format, Coord2u * dims, u32 * levelCount);
void ImgBmpReadImage (const void * bytes, u32 byteCount, unsigned format, Coord2u dims, u32 levelCount,
                    void * const * levelTable, u32 * palette);
bool ImgBmpWritePlain (const void * const * levelTable, const u32 * palette, unsigned format, Coord2u dims, u32 levelCount,
                    TArray<u8> * out);
bool ImgBmpWriteRle (const void * const * levelTable, const u32 * palette, unsigned format, Coord2u dims, u32 levelCount,
                    TArray<u8> * out);
