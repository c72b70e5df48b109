// TrnCodecShadow: the run-length codec of the terrain's shadow bit maps, and the DXT5 block encoder of its light and shadow texels.
#include "Engine/Map/Terrain/TrnCodec.h"

#include "Base/Rtl/Assert.h"

#include <string.h>

// A run byte of 0 .. 254 is that many bits followed by a flip of the value;
// 255 is 254 bits without a flip, for longer runs.
#define RUN_LONG     255u
#define RUN_LONG_LEN 254u

static unsigned GetBit (const u8 * line, unsigned x) {
    return (line[x >> 3] >> (7 - (x & 7))) & 1;
}

unsigned TrnCodecShadowEncode (const u8 * bits, unsigned width, unsigned stride, unsigned lines, u8 * out,
                               unsigned capacity) {
    ASSERT(bits || !lines);
    ASSERT(out || !capacity);
    unsigned written = 0;
    auto     put     = [&](u8 byte) {
        if (written < capacity)
            out[written++] = byte;
    };
    for (unsigned y = 0; y < lines; ++y) {
        const u8 * line = bits + (size_t)y * stride;
        if (width && GetBit(line, 0))
            put(0);
        unsigned x = 0;
        while (x < width) {
            const unsigned value = GetBit(line, x);
            unsigned       run   = 1;
            while (x + run < width && GetBit(line, x + run) == value)
                ++run;
            x += run;
            while (run >= RUN_LONG) {
                put((u8)RUN_LONG);
                run -= RUN_LONG_LEN;
            }
            put((u8)run);
        }
    }
    return written;
}

// Sets or clears bits [from, from + count) of a line.
static void FillBits (u8 * line, unsigned from, unsigned count, unsigned value) {
    while (count && (from & 7)) {
        const u8 mask = (u8)(0x80 >> (from & 7));
        line[from >> 3] = value ? (u8)(line[from >> 3] | mask) : (u8)(line[from >> 3] & ~mask);
        ++from;
        --count;
    }
    if (count >= 8) {
        memset(line + (from >> 3), value ? 0xFF : 0, count >> 3);
        from += count & ~7u;
        count &= 7;
    }
    while (count) {
        const u8 mask = (u8)(0x80 >> (from & 7));
        line[from >> 3] = value ? (u8)(line[from >> 3] | mask) : (u8)(line[from >> 3] & ~mask);
        ++from;
        --count;
    }
}

bool TrnCodecShadowDecode (unsigned bytes, const u8 * in, u8 * bits, unsigned width, unsigned stride,
                           unsigned lines) {
    ASSERT(in || !bytes);
    ASSERT(bits || !lines);
    ASSERT(stride * 8 >= width);
    const u8 * end = in + bytes;
    for (unsigned y = 0; y < lines; ++y) {
        u8 * line = bits + (size_t)y * stride;
        memset(line, 0, (width + 7) / 8);
        unsigned value = 0, total = 0;
        while (total < width) {
            if (in >= end)
                return false;
            const unsigned run   = *in++;
            const unsigned count = run == RUN_LONG ? RUN_LONG_LEN : run;
            if (count > width - total)
                return false;
            FillBits(line, total, count, value);
            total += count;
            if (run != RUN_LONG)
                value ^= 1;
        }
    }
    return true;
}

//============================================================================
// DXT5 block
//============================================================================
void TrnCodecBlockEncode (const u8 * src, unsigned stride, u32 colorPair, u8 block[16], u8 * half) {
    ASSERT(src && block && half);
    static const u8 s_alphaCode[8] = { 0, 2, 3, 4, 5, 6, 7, 1 };
    unsigned p[16];
    for (unsigned r = 0; r < 4; ++r)
        for (unsigned c = 0; c < 4; ++c)
            p[4 * r + c] = src[r * stride + c];

    for (unsigned r = 0; r < 2; ++r)
        for (unsigned c = 0; c < 2; ++c) {
            const unsigned i = 8 * r + 2 * c;
            half[r * stride + c] = (u8)((p[i] + p[i + 1] + p[i + 4] + p[i + 5]) >> 2);
        }

    unsigned lo = 255, hi = 0;
    for (unsigned i = 0; i < 16; ++i) {
        lo = p[i] < lo ? p[i] : lo;
        hi = p[i] > hi ? p[i] : hi;
    }
    const unsigned range = hi - lo;
    const u32      q     = range ? 458752u / range : 0;
    u64            codes = 0;
    for (unsigned i = 0; i < 16; ++i) {
        const u32 pos = ((p[i] - lo) * q + 32768u) >> 16;
        codes |= (u64)s_alphaCode[pos] << (3 * i);
    }
    block[0] = (u8)(255 - lo);
    block[1] = (u8)(255 - hi);
    for (unsigned i = 0; i < 6; ++i)
        block[2 + i] = (u8)(codes >> (8 * i));
    for (unsigned i = 0; i < 4; ++i)
        block[8 + i] = (u8)(colorPair >> (8 * i));
    memset(block + 12, 0, 4);
}
