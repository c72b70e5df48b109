// FrameCaptureFile: a captured picture read back by the image file's byte layout, for the capture tests.
#pragma once

#include "Base/Rtl/Types.h"

#include <fstream>
#include <iterator>
#include <string.h>
#include <vector>

// A 24-bit image file: {width, height, rows bottom-up or top-down, B, G, R}; At gives 0xRRGGBB from the top row.
struct FrameCaptureFile {
    bool            ok = false;
    i32             width = 0, height = 0;
    std::vector<u8> bytes;
    u32             dataOffset = 0;

    explicit FrameCaptureFile (const char * path) {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M')
            return;
        memcpy(&dataOffset, &bytes[10], 4);
        memcpy(&width, &bytes[18], 4);
        memcpy(&height, &bytes[22], 4);
        u16 bits;
        memcpy(&bits, &bytes[28], 2);
        ok = bits == 24 && width > 0 && height != 0 &&
             bytes.size() >= dataOffset + (size_t)((width * 3 + 3) & ~3) * (size_t)(height < 0 ? -height : height);
    }
    u32 Rows () const { return (u32)(height < 0 ? -height : height); }
    u32 At (u32 x, u32 y) const {
        u32        row = height < 0 ? y : Rows() - 1 - y;
        const u8 * p   = &bytes[dataOffset + (size_t)row * ((width * 3 + 3) & ~3) + x * 3];
        return ((u32)p[2] << 16) | ((u32)p[1] << 8) | p[0];
    }
};
