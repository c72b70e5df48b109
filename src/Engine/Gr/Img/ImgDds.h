// ImgDds: DDS files: the probe, the readers of a level chain and of six cube faces, and the writer.
#pragma once

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Math.h"
#include "Base/Rtl/Types.h"

// Surface kinds the probe reports. A volume reads as its first slice.
enum : u32 {
    DDS_KIND_2D     = 0,
    DDS_KIND_VOLUME = 1,
    DDS_KIND_CUBE   = 2,
};

// Accepts a well-formed header of sides 1 to 16,384 whose level 0 lies inside
// the bytes; the level count is what the bytes hold of the count claimed,
// within what the dims allow. A cube map must hold six faces of every level
// it claims (within the dims). Nothing is logged.
bool ImgDdsProbe (const void * bytes, u32 byteCount, unsigned * format, Coord2u * dims, u32 * levelCount, u32 * kind);
// Levels of the first or only face; palette must be null.
void ImgDdsReadImage (const void * bytes, u32 byteCount, unsigned format, Coord2u dims, u32 levelCount,
                    void * const * levelTable, u32 * palette);
// Six faces of levelCount levels into a six-face block (ImgMemAllocCubeFormat).
void ImgDdsReadLevels (const void * bytes, u32 byteCount, unsigned format, Coord2u dims, u32 levelCount, void ** cube);
// The palette is ignored.
bool ImgDdsWrite (const void * const * levelTable, const u32 * palette, unsigned format, Coord2u dims, u32 levelCount,
                    TArray<u8> * out);
