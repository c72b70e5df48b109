// ImgPcx: PCX files and DCX page collections: probes, readers and writers.
#pragma once

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Math.h"
#include "Base/Rtl/Types.h"

bool ImgPcxProbe (const void * bytes, u32 byteCount, unsigned * format, Coord2u * dims, u32 * levelCount);
void ImgPcxReadImage (const void * bytes, u32 byteCount, unsigned format, Coord2u dims, u32 levelCount,
                    void * const * levelTable, u32 * palette);
bool ImgPcxWrite (const void * const * levelTable, const u32 * palette, unsigned format, Coord2u dims, u32 levelCount,
                    TArray<u8> * out);
// Page i of a DCX file is level i.
bool ImgDcxProbe (const void * bytes, u32 byteCount, unsigned * format, Coord2u * dims, u32 * levelCount);
void ImgDcxReadImage (const void * bytes, u32 byteCount, unsigned format, Coord2u dims, u32 levelCount,
                    void * const * levelTable, u32 * palette);
bool ImgDcxWrite (const void * const * levelTable, const u32 * palette, unsigned format, Coord2u dims, u32 levelCount,
                    TArray<u8> * out);
