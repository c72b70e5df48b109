// ImgPsd: PSD files (probe, reader, writer) and raw pixel dumps (writer only).
#pragma once

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Math.h"
#include "Base/Rtl/Types.h"

bool ImgPsdProbe (const void * bytes, u32 byteCount, unsigned * format, Coord2u * dims, u32 * levelCount);
void ImgPsdReadImage (const void * bytes, u32 byteCount, unsigned format, Coord2u dims, u32 levelCount,
                    void * const * levelTable, u32 * palette);
bool ImgPsdWrite (const void * const * levelTable, const u32 * palette, unsigned format, Coord2u dims, u32 levelCount,
                    TArray<u8> * out);
bool ImgRawWrite (const void * const * levelTable, const u32 * palette, unsigned format, Coord2u dims, u32 levelCount,
                    TArray<u8> * out);
