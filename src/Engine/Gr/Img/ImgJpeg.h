// ImgJpeg: the JPEG writer, through the platform's image encoder.
#pragma once

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Math.h"
#include "Base/Rtl/Types.h"

// The palette is ignored.
bool ImgJpegWrite (const void * const * levelTable, const u32 * palette, unsigned format, Coord2u dims, u32 levelCount,
                    TArray<u8> * out);
