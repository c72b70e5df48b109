// TrnTexBlock: DXT blocks blended, chosen, halved and encoded at the end points' precision, never widened to 8 bits.
#include "Engine/Map/Terrain/TrnTexBlock.h"

#include "Base/Rtl/Assert.h"

#include <string.h>

const u8 g_trnTexClearBlock[16] = {};

static u32 Load32 (const u8 * p) {
    u32 v;
    memcpy(&v, p, sizeof(v));
    return v;
}

static u16 Load16 (const u8 * p) {
    u16 v;
    memcpy(&v, p, sizeof(v));
    return v;
}

void TrnTexBlockDecode (TrnTexel texels[16], u16 c0, u16 c1, u32 indices) {
    const u32 e0[3] = { (u32)c0 >> 11, ((u32)c0 >> 5) & 63, (u32)c0 & 31 };
    const u32 e1[3] = { (u32)c1 >> 11, ((u32)c1 >> 5) & 63, (u32)c1 & 31 };
    u8 palette[4][3];
    for (unsigned ch = 0; ch < 3; ++ch) {
        palette[0][ch] = (u8)e0[ch];
        palette[1][ch] = (u8)e1[ch];
        palette[2][ch] = (u8)((2 * e0[ch] + e1[ch] + 1) / 3);
        palette[3][ch] = (u8)((e0[ch] + 2 * e1[ch] + 1) / 3);
    }
    for (unsigned i = 0; i < 16; ++i) {
        const u8 * p = palette[(indices >> (2 * i)) & 3];
        texels[i]    = TrnTexel{ p[0], p[1], p[2] };
    }
}

static u16 Pack (const TrnTexel & t) {
    return (u16)(t.r << 11 | t.g << 5 | t.b);
}

static u32 Key (const TrnTexel & t) {
    return 3u * t.r + 5u * t.g + t.b;
}

void TrnTexBlockEncode (TrnDxt1Block * dest, const TrnTexel texels[16]) {
    u32 keys[16];
    for (unsigned i = 0; i < 16; ++i)
        keys[i] = Key(texels[i]);
    // Ties go by the texel number 4 * column + row: the least key's lowest,
    // the greatest key's highest.
    unsigned lo = 0, hi = 0;
    for (unsigned n = 0; n < 16; ++n) {
        const unsigned i = (n % 4) * 4 + n / 4;
        if (keys[i] < keys[lo])
            lo = i;
        if (keys[i] >= keys[hi])
            hi = i;
    }
    const u32 kmin = keys[lo], range = keys[hi] - kmin;
    u32       scale = 1;
    if (range) {
        scale = 0x30000u / range;
        if (scale > 0xFFFF)
            scale = 0xFFFF;
    }
    const u16 cmin = Pack(texels[lo]), cmax = Pack(texels[hi]);
    // Index of each position 0..3 (least-key colour to greatest-key colour):
    // the greater end point is c0, so that the block has four colours.
    static const u8 s_maxFirst[4] = { 1, 3, 2, 0 };
    static const u8 s_minFirst[4] = { 0, 2, 3, 1 };
    const u8 *      map           = cmax >= cmin ? s_maxFirst : s_minFirst;
    dest->c0                      = cmax >= cmin ? cmax : cmin;
    dest->c1                      = cmax >= cmin ? cmin : cmax;
    u32 indices                   = 0;
    for (unsigned i = 0; i < 16; ++i) {
        const u32 p = ((keys[i] - kmin + 0x8000u / scale) * scale) >> 16;
        indices |= (u32)map[p] << (2 * i);
    }
    dest->indices = indices;
}

// A DXT3 block's alpha nibbles: 0 transparent, 1 opaque, 2 mixed.
static unsigned AlphaKind (const u8 * block) {
    u64 alpha;
    memcpy(&alpha, block, sizeof(alpha));
    return !alpha ? 0 : alpha == ~(u64)0 ? 1 : 2;
}

// The colour half of a DXT3 block as a DXT1 block. A colour half always
// draws four colours; DXT1 would read c0 <= c1 as three colours and a
// transparent black, so such a half is written with its end points swapped
// (indices 0 and 1, 2 and 3 trading places), or, with equal end points, as
// that one colour.
static void CopyColor (TrnDxt1Block * dest, const u8 * block) {
    const u16 c0 = Load16(block + 8), c1 = Load16(block + 10);
    const u32 indices = Load32(block + 12);
    if (c0 > c1)
        *dest = TrnDxt1Block{ c0, c1, indices };
    else if (c0 < c1)
        *dest = TrnDxt1Block{ c1, c0, indices ^ 0x55555555u };
    else
        *dest = TrnDxt1Block{ c0, c1, 0 };
}

void TrnTexBlockCompose (TrnDxt1Block * dest, const u8 * const * blocks, unsigned count) {
    ASSERT(count);
    TrnTexel texels[16];
    TrnTexBlockDecode(texels, Load16(blocks[0] + 8), Load16(blocks[0] + 10), Load32(blocks[0] + 12));
    for (unsigned b = 1; b < count; ++b) {
        const u8 * block = blocks[b];
        if (!AlphaKind(block))
            continue;
        TrnTexel upper[16];
        TrnTexBlockDecode(upper, Load16(block + 8), Load16(block + 10), Load32(block + 12));
        for (unsigned i = 0; i < 16; ++i) {
            const u32 a  = 17u * ((block[i / 2] >> (4 * (i % 2))) & 15);
            TrnTexel & t = texels[i];
            t.r = (u8)(((a * upper[i].r + (255 - a) * t.r) * 258) >> 16);
            t.g = (u8)(((a * upper[i].g + (255 - a) * t.g) * 258) >> 16);
            t.b = (u8)(((a * upper[i].b + (255 - a) * t.b) * 258) >> 16);
        }
    }
    TrnTexBlockEncode(dest, texels);
}

void TrnTexBlockChoose (TrnDxt1Block * dest, const u8 * bottom, const u8 * middle, const u8 * top) {
    const unsigned topKind = AlphaKind(top), middleKind = AlphaKind(middle);
    if (topKind == 1) {
        CopyColor(dest, top);
        return;
    }
    if (!topKind) {
        if (middleKind == 1) {
            CopyColor(dest, middle);
        }
        else if (!middleKind) {
            CopyColor(dest, bottom);
        }
        else {
            const u8 * run[2] = { bottom, middle };
            TrnTexBlockCompose(dest, run, 2);
        }
        return;
    }
    if (middleKind == 1) {
        const u8 * run[2] = { middle, top };
        TrnTexBlockCompose(dest, run, 2);
    }
    else {
        const u8 * run[3] = { bottom, middle, top };
        TrnTexBlockCompose(dest, run, 3);
    }
}

static void DecodeDxt1 (TrnTexel texels[16], const TrnDxt1Block & block) {
    TrnTexBlockDecode(texels, block.c0, block.c1, block.indices);
}

// The 2 x 2 texels of a block from column sx, row sy, summed and shifted
// right by 2 per channel.
static TrnTexel Average (const TrnTexel * in, unsigned sx, unsigned sy) {
    const TrnTexel & a = in[sy * 4 + sx], & b = in[sy * 4 + sx + 1];
    const TrnTexel & c = in[(sy + 1) * 4 + sx], & d = in[(sy + 1) * 4 + sx + 1];
    return TrnTexel{ (u8)((a.r + b.r + c.r + d.r) >> 2), (u8)((a.g + b.g + c.g + d.g) >> 2),
                     (u8)((a.b + b.b + c.b + d.b) >> 2) };
}

void TrnTexBlockReduce (TrnDxt1Block * dest, const TrnDxt1Block * source, unsigned pitch) {
    TrnTexel quad[4][16];
    DecodeDxt1(quad[0], source[0]);
    DecodeDxt1(quad[1], source[1]);
    DecodeDxt1(quad[2], source[pitch]);
    DecodeDxt1(quad[3], source[pitch + 1]);
    TrnTexel out[16];
    for (unsigned y = 0; y < 4; ++y)
        for (unsigned x = 0; x < 4; ++x) {
            out[y * 4 + x] = Average(quad[(y / 2) * 2 + x / 2], (x % 2) * 2, (y % 2) * 2);
        }
    TrnTexBlockEncode(dest, out);
}

void TrnTexBlockReduceSmall (TrnDxt1Block * dest, const TrnDxt1Block * source, unsigned side) {
    ASSERT(side == 1 || side == 2);
    TrnTexel in[16], out[16];
    DecodeDxt1(in, *source);
    // Texels past the level's side repeat its last column and row, so the
    // block holds no colour the level does not.
    for (unsigned y = 0; y < 4; ++y)
        for (unsigned x = 0; x < 4; ++x) {
            out[y * 4 + x] = Average(in, 2 * (x < side ? x : side - 1), 2 * (y < side ? y : side - 1));
        }
    TrnTexBlockEncode(dest, out);
}
