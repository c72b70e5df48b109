// CubeMapWriter: the CubeMap chunk and the DDS cube images of its samples written byte by byte, for the tests and the fuzz seeds.
#pragma once

#include "Base/Rtl/Types.h"
#include "../MapBytes.h"

#include <string.h>
#include <string>
#include <vector>

struct CubeWSample {
    float       x, y, z;
    u32         flags;
    std::string image;
};

// A DDS cube of 8 x 8 DXT1 faces with two levels: the 128-byte header
// (magic, size 124, flags caps | height | width | pixel format | mip count |
// linear size, pixel format by four-character code, the cube caps with all
// six faces), then each face's two levels. Byte n of face f is 0x10 f + n + seed.
inline std::string CubeWDds (u8 seed = 0, u32 faceBits = 0xFC00) {
    MapBytes w;
    w.Tag("DDS ");
    w.U32(124);
    w.U32(0xA1007);
    w.U32(8);       // height
    w.U32(8);       // width
    w.U32(32);      // linear size
    w.U32(0);       // depth
    w.U32(2);       // levels
    while (w.bytes.size() < 76)
        w.U32(0);
    w.U32(32);
    w.U32(0x4);
    w.Tag("DXT1");
    while (w.bytes.size() < 108)
        w.U32(0);
    w.U32(0x401008);
    w.U32(0x200 | faceBits);
    while (w.bytes.size() < 128)
        w.U32(0);
    for (u32 face = 0; face < 6; ++face)
        for (u32 n = 0; n < 40; ++n)
            w.U8(0x10 * face + n + seed);
    return w.bytes;
}

// The whole chunk: header, the list section (Stripped form: tag, no length),
// the end tag. count overrides the sample count when not -1.
inline std::string CubeWChunk (const std::vector<CubeWSample> & samples, long count = -1, u32 signature = 0x45425543,
                               u32 version = 2, bool endTag = true) {
    MapBytes w;
    w.U32(signature);
    w.U32(version);
    w.U8(0);
    w.U16(count < 0 ? (u32)samples.size() : (u32)count);
    for (const CubeWSample & s : samples) {
        w.U32((u32)s.image.size());
        w.F32(s.x);
        w.F32(s.y);
        w.F32(s.z);
        w.U32(s.flags);
        w.bytes += s.image;
    }
    if (endTag)
        w.U8(255);
    return w.bytes;
}
