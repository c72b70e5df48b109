// FrameCursorArtFile: cursor art files of one colour for the cursor tests.
#pragma once

#include "Base/Rtl/Math.h"
#include "Base/Rtl/Types.h"

#include <gtest/gtest.h>
#include <stdio.h>

// A picture file of one colour: an uncompressed 32-bit image file written by hand, closed before the test goes on.
inline void WriteArt (const wchar_t * path, u32 argb, Coord2u dims = Coord2u { 32, 32 }) {
    u8 header[18] = {};
    header[2]     = 2;                      // true colour, uncompressed
    header[12]    = (u8)dims.x;
    header[13]    = (u8)(dims.x >> 8);
    header[14]    = (u8)dims.y;
    header[15]    = (u8)(dims.y >> 8);
    header[16]    = 32;
    header[17]    = 0x28;                   // eight alpha bits, top row first
    FILE * out    = _wfopen(path, L"wb");
    ASSERT_NE(out, nullptr);
    fwrite(header, 1, sizeof(header), out);
    for (u32 i = 0; i < dims.x * dims.y; ++i)
        fwrite(&argb, 4, 1, out);
    fclose(out);
}

