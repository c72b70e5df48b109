// ImgDxtTest: the DXT block codec against a decoder of its own, the encoder's cases, solid blocks and the alpha tables.
#include "Engine/Gr/Img/ImgDxt.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Img/ImgInt.h"
#include "TestUtil.h"

#include <array>
#include <cmath>
#include <random>
#include <string.h>

namespace ImgDxtTest {

//============================================================================
// A decoder of the block layouts written apart from the codec: channels widen
// by bit replication, the alpha codes are read bit by bit from the bytes.
//============================================================================
u32 Widen5 (u32 v) { return (v << 3) | (v >> 2); }
u32 Widen6 (u32 v) { return (v << 2) | (v >> 4); }

// Narrowing of an 8-bit channel to n bits: ((a + 1)(2^n - 1) + 128) >> 8.
u32 Narrow (u32 a, u32 bits) { return ((a + 1) * ((1u << bits) - 1) + 128) >> 8; }

u32 Rgb565 (u32 argb) {
    return (Narrow((argb >> 16) & 0xFF, 5) << 11) | (Narrow((argb >> 8) & 0xFF, 6) << 5) | Narrow(argb & 0xFF, 5);
}

// The RGB 565 colour widened to ARGB 8888 with alpha 255.
u32 Widen565 (u32 c) {
    return 0xFF000000 | (Widen5(c >> 11) << 16) | (Widen6((c >> 5) & 0x3F) << 8) | Widen5(c & 0x1F);
}

u32 Channel (u32 argb, unsigned i) { return (argb >> (8 * i)) & 0xFF; }

u32 Pack (const u32 (&ch)[4]) { return (ch[3] << 24) | (ch[2] << 16) | (ch[1] << 8) | ch[0]; }

void RefDecode (u32 (&out)[16], const u8 * block, unsigned alphaEnc, unsigned colorMode) {
    u32 alpha[16];
    const u8 * color = block;
    if (alphaEnc == IMG_DXT_ALPHA_EXPLICIT) {
        for (unsigned i = 0; i < 16; ++i) {
            u32 byte = block[i / 2];
            alpha[i] = ((i & 1) ? byte >> 4 : byte & 0xF) * 17;
        }
        color = block + 8;
    }
    else if (alphaEnc == IMG_DXT_ALPHA_INTERP) {
        u32 a0 = block[0], a1 = block[1];
        u32 values[8] = { a0, a1 };
        for (u32 k = 2; k < 8; ++k) {
            if (a0 > a1)
                values[k] = ((8 - k) * a0 + (k - 1) * a1 + 3) / 7;
            else if (k < 6)
                values[k] = ((6 - k) * a0 + (k - 1) * a1 + 2) / 5;
            else
                values[k] = k == 6 ? 0 : 255;
        }
        for (unsigned i = 0; i < 16; ++i) {
            u32 code = 0;
            for (unsigned b = 0; b < 3; ++b) {
                unsigned bit = 16 + 3 * i + b;
                code |= ((block[bit / 8] >> (bit % 8)) & 1) << b;
            }
            alpha[i] = values[code];
        }
        color = block + 8;
    }

    u32 rgb[16][3];
    if (colorMode == IMG_DXT_COLOR_NONE) {
        memset(rgb, 0, sizeof(rgb));
    }
    else {
        u32 c0 = color[0] | (color[1] << 8);
        u32 c1 = color[2] | (color[3] << 8);
        u32 e[4][3] = {
            { Widen5(c0 & 0x1F), Widen6((c0 >> 5) & 0x3F), Widen5(c0 >> 11) },
            { Widen5(c1 & 0x1F), Widen6((c1 >> 5) & 0x3F), Widen5(c1 >> 11) },
        };
        for (unsigned ch = 0; ch < 3; ++ch) {
            if (c0 > c1) {
                e[2][ch] = (2 * e[0][ch] + e[1][ch] + 1) / 3;
                e[3][ch] = (e[0][ch] + 2 * e[1][ch] + 1) / 3;
            }
            else {
                e[2][ch] = e[3][ch] = (e[0][ch] + e[1][ch] + 1) / 2;
            }
        }
        for (unsigned i = 0; i < 16; ++i) {
            u32 index = (color[4 + i / 4] >> (2 * (i % 4))) & 3;
            for (unsigned ch = 0; ch < 3; ++ch)
                rgb[i][ch] = e[index][ch];
            if (alphaEnc == IMG_DXT_ALPHA_1BIT)
                alpha[i] = (c0 <= c1 && index == 3) ? 0 : 255;
        }
    }

    for (unsigned i = 0; i < 16; ++i) {
        u32 ch[4] = { rgb[i][0], rgb[i][1], rgb[i][2], alpha[i] };
        if (colorMode == IMG_DXT_COLOR_PREMULT && ch[3]) {
            for (unsigned c = 0; c < 3; ++c)
                ch[c] = std::min(255u, (ch[c] * 255 + ch[3] / 2) / ch[3]);
        }
        else if (colorMode == IMG_DXT_COLOR_BRIGHTNESS) {
            for (unsigned c = 0; c < 3; ++c)
                ch[c] = (ch[c] * ch[3] + 128) / 255;
            ch[3] = 255;
        }
        out[i] = Pack(ch);
    }
}

//============================================================================
// The encoder's colour space and distance, for measuring its blocks.
//============================================================================
void Ycc (u32 argb, i64 (&ycc)[3]) {
    i64 r = Channel(argb, 2), g = Channel(argb, 1), b = Channel(argb, 0);
    ycc[0] = 13992 * r + 47053 * g + 4748 * b;
    ycc[1] = 32897 * b - 7540 * r - 25356 * g + 0x7FFF80;
    ycc[2] = 32897 * r - 3015 * b - 29881 * g + 0x7FFF80;
}

i64 YccDistance (u32 a, u32 b) {
    i64 ya[3], yb[3];
    Ycc(a, ya);
    Ycc(b, yb);
    return std::abs(ya[2] - yb[2]) + 2 * std::abs(ya[0] - yb[0]) + std::abs(ya[1] - yb[1]);
}

// The error of a decoded block against the pixels it came from.
i64 BlockError (const u32 (&pixels)[16], const u32 (&decoded)[16]) {
    i64 error = 0;
    for (unsigned i = 0; i < 16; ++i)
        error += YccDistance(pixels[i], decoded[i]);
    return error;
}

// The simple reference: the per-channel bounding box narrowed to RGB 565 as
// the end points, each pixel at its nearest of the four entries.
i64 BoundingBoxError (const u32 (&pixels)[16]) {
    u32 lo[3] = { 255, 255, 255 }, hi[3] = { 0, 0, 0 };
    for (u32 p : pixels) {
        for (unsigned ch = 0; ch < 3; ++ch) {
            lo[ch] = std::min(lo[ch], Channel(p, ch));
            hi[ch] = std::max(hi[ch], Channel(p, ch));
        }
    }
    u32 c0 = Rgb565(0xFF000000 | (hi[2] << 16) | (hi[1] << 8) | hi[0]);
    u32 c1 = Rgb565(0xFF000000 | (lo[2] << 16) | (lo[1] << 8) | lo[0]);
    if (c0 < c1)
        std::swap(c0, c1);
    u8 block[8] = { (u8)c0, (u8)(c0 >> 8), (u8)c1, (u8)(c1 >> 8), 0, 0, 0, 0 };
    u32 entries[16];
    for (unsigned i = 0; i < 4; ++i)
        block[4 + i] = 0xE4;    // indices 0, 1, 2, 3 in every row
    RefDecode(entries, block, IMG_DXT_ALPHA_1BIT, IMG_DXT_COLOR_PLAIN);
    i64 error = 0;
    for (u32 p : pixels) {
        i64 best = INT64_MAX;
        for (unsigned e = 0; e < 4; ++e)
            best = std::min(best, YccDistance(p, entries[e]));
        error += best;
    }
    return error;
}

struct Coding {
    const char * name;
    unsigned     format;
    unsigned     alphaEnc;
    unsigned     colorMode;
    unsigned     bytes;
};

const Coding s_codings[] = {
    { "DXT1", GR_FORMAT_DXT1, IMG_DXT_ALPHA_1BIT,     IMG_DXT_COLOR_PLAIN,      8 },
    { "DXT2", GR_FORMAT_DXT2, IMG_DXT_ALPHA_EXPLICIT, IMG_DXT_COLOR_PREMULT,    16 },
    { "DXT3", GR_FORMAT_DXT3, IMG_DXT_ALPHA_EXPLICIT, IMG_DXT_COLOR_PLAIN,      16 },
    { "DXT4", GR_FORMAT_DXT4, IMG_DXT_ALPHA_INTERP,   IMG_DXT_COLOR_PREMULT,    16 },
    { "DXT5", GR_FORMAT_DXT5, IMG_DXT_ALPHA_INTERP,   IMG_DXT_COLOR_PLAIN,      16 },
    { "DXTA", GR_FORMAT_DXTA, IMG_DXT_ALPHA_INTERP,   IMG_DXT_COLOR_NONE,       8 },
    { "DXTL", GR_FORMAT_DXTL, IMG_DXT_ALPHA_INTERP,   IMG_DXT_COLOR_BRIGHTNESS, 16 },
    { "DXTN", GR_FORMAT_DXTN, IMG_DXT_ALPHA_INTERP,   IMG_DXT_COLOR_PLAIN,      16 },
};

// Encodes a copy of the pixels and returns the block's bytes.
std::vector<u8> Encode (const u32 (&pixels)[16], unsigned alphaEnc, unsigned colorMode) {
    u32 scratch[16];
    memcpy(scratch, pixels, sizeof(scratch));
    u32 words[4] = {};
    unsigned count = 0;
    ImgDxtEncodeBlock(words, &count, scratch, alphaEnc, colorMode);
    std::vector<u8> bytes(count * 4);
    memcpy(bytes.data(), words, bytes.size());
    return bytes;
}

// The colour block's words of an encoded block (the last 8 bytes).
void ColorWords (const std::vector<u8> & block, u32 * c0, u32 * c1, u32 * indices) {
    const u8 * color = block.data() + block.size() - 8;
    *c0      = color[0] | (color[1] << 8);
    *c1      = color[2] | (color[3] << 8);
    *indices = color[4] | (color[5] << 8) | (color[6] << 16) | ((u32)color[7] << 24);
}

std::string Hex (u32 value) {
    char text[16];
    snprintf(text, sizeof(text), "0x%08X", value);
    return text;
}


// Blocks the encoder must handle well: noise, smooth ramps, hard edges, a
// few flat colours, one flat colour.
const char * const s_blockKinds[] = { "noise", "ramp", "noisy ramp", "edge", "few colours", "flat" };

void MakeBlock (u32 (&pixels)[16], unsigned kind, std::mt19937 & rng) {
    u32 colors[4] = { rng(), rng(), rng(), rng() };
    unsigned distinct = 2 + rng() % 3;
    for (unsigned i = 0; i < 16; ++i) {
        unsigned x = i % 4, y = i / 4;
        u32 ch[4];
        for (unsigned c = 0; c < 3; ++c) {
            int a = (int)Channel(colors[0], c), b = (int)Channel(colors[1], c);
            int v;
            switch (kind) {
                case 0: v = (int)(rng() % 256); break;
                case 1: v = a + (b - a) * (int)(x + y) / 6; break;
                case 2: v = a + (b - a) * (int)(x + y) / 6 + (int)(rng() % 17) - 8; break;
                case 3: v = (x + (y & 1) >= 2) ? b : a; break;
                case 4: v = (int)Channel(colors[(i * 7 + i / 5) % distinct], c); break;
                default: v = a; break;
            }
            ch[c] = (u32)std::min(255, std::max(0, v));
        }
        ch[3] = 255;
        pixels[i] = Pack(ch);
    }
}

//============================================================================
// The colour block encoder taken step by step, plainly and slowly, to hold
// the codec's fast paths to the same blocks.
//============================================================================
i64 RefClamp (i64 v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

u32 RefYccToRgb (const i64 (&ycc)[3]) {
    i64 y = ycc[0] * 65536, cb = ycc[1], cr = ycc[2];
    i64 r = RefClamp((y + 103197 * cr - 0xC98E600000LL) >> 32);
    i64 g = RefClamp((y - 30688 * cr - 12272 * cb + 0x53E8400000LL) >> 32);
    i64 b = RefClamp((y + 121613 * cb - 0xED86500000LL) >> 32);
    return (u32)((r << 16) | (g << 8) | b);
}

struct RefTrial {
    u32 c0, c1, indices;
    i64 error;
    i64 sum[3];
};

RefTrial RefEvaluate (const u32 (&pixels)[16], const std::vector<unsigned> & opaque, bool transparent, u32 c0, u32 c1) {
    u8 block[8] = { (u8)c0, (u8)(c0 >> 8), (u8)c1, (u8)(c1 >> 8), 0xE4, 0xE4, 0xE4, 0xE4 };
    u32 palette[16];
    RefDecode(palette, block, IMG_DXT_ALPHA_NONE, IMG_DXT_COLOR_PLAIN);
    RefTrial trial = { c0, c1, transparent ? 0xFFFFFFFFu : 0u, 0, { 0, 0, 0 } };
    for (unsigned i : opaque) {
        unsigned best = 0;
        for (unsigned e = 1; e < (transparent ? 3u : 4u); ++e)
            best = YccDistance(pixels[i], palette[e]) < YccDistance(pixels[i], palette[best]) ? e : best;
        trial.indices = (trial.indices & ~(3u << (2 * i))) | (best << (2 * i));
        trial.error += YccDistance(pixels[i], palette[best]);
        for (unsigned ch = 0; ch < 3; ++ch)
            trial.sum[ch] += (i64)Channel(pixels[i], ch) - (i64)Channel(palette[best], ch);
    }
    return trial;
}

void RefEncodeColor (u32 (&words)[2], const u32 (&pixels)[16], u32 threshold) {
    std::vector<unsigned> opaque;
    for (unsigned i = 0; i < 16; ++i) {
        if (pixels[i] >> 24 >= threshold)
            opaque.push_back(i);
    }
    if (opaque.empty()) {
        u32 c    = Rgb565(pixels[0]);
        words[0] = (c ? c - 1 : 0) | ((c ? c : 1) << 16);
        words[1] = 0xFFFFFFFF;
        return;
    }

    double n = (double)opaque.size();
    std::vector<std::array<i64, 3>> ycc;
    i64 lo[3] = { INT64_MAX, INT64_MAX, INT64_MAX }, hi[3] = { 0, 0, 0 };
    for (unsigned i : opaque) {
        i64 v[3];
        Ycc(pixels[i], v);
        ycc.push_back({ v[0], v[1], v[2] });
        for (unsigned k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], v[k]);
            hi[k] = std::max(hi[k], v[k]);
        }
    }
    i64 range[3] = { 2 * (hi[0] - lo[0]), hi[1] - lo[1], hi[2] - lo[2] };
    unsigned axis = (range[2] > range[0] && range[2] > range[1]) ? 2 : range[1] > range[0] ? 1 : 0;
    i64 ends[2][3];
    ends[0][axis] = lo[axis];
    ends[1][axis] = hi[axis];
    for (unsigned k = 0; k < 3; ++k) {
        if (k == axis)
            continue;
        double sumX = 0, sumY = 0;
        for (const auto & v : ycc) {
            sumX += (double)v[axis];
            sumY += (double)v[k];
        }
        double meanX = sumX / n, num = 0, den = 0;
        for (const auto & v : ycc) {
            num += ((double)v[axis] - meanX) * (double)v[k];
            den += ((double)v[axis] - meanX) * ((double)v[axis] - meanX);
        }
        double slope = den < 1 ? 0 : num / den;
        if (std::fabs(slope) > 100)
            slope = 0;
        double intercept = (sumY - slope * sumX) / n;
        for (unsigned e = 0; e < 2; ++e) {
            double at = intercept + slope * (double)ends[e][axis];
            ends[e][k] = (i64)std::min(4294967295.0, std::max(0.0, at));
        }
    }
    u32 low = RefYccToRgb(ends[0]), high = RefYccToRgb(ends[1]);
    u32 c0 = ((31 * Channel(low, 2) / 255) << 11) | ((63 * Channel(low, 1) / 255) << 5) | (31 * Channel(low, 0) / 255);
    u32 c1 = (((31 * Channel(high, 2) + 254) / 255) << 11) | (((63 * Channel(high, 1) + 254) / 255) << 5)
           | ((31 * Channel(high, 0) + 254) / 255);
    // One colour that RGB 565 holds exactly is both end points.
    bool flat = true;
    for (unsigned i : opaque)
        flat = flat && ((pixels[i] ^ pixels[opaque[0]]) & 0x00FFFFFF) == 0;
    const u32 only = pixels[opaque[0]] | 0xFF000000;
    if (flat && Widen565(Rgb565(only)) == only)
        c0 = c1 = Rgb565(only);
    if (c0 == c1) {
        if ((c1 & 0x1F) == 0x1F)
            --c0;
        else
            ++c1;
    }
    bool transparent = opaque.size() < 16;
    auto order = [&](u32 & a, u32 & b) {
        if (transparent ? a > b : a < b)
            std::swap(a, b);
    };
    order(c0, c1);

    static const u32 s_unit[3] = { 0x0001, 0x0020, 0x0800 }, s_field[3] = { 0x001F, 0x07E0, 0xF800 };
    bool     haveBest = false;
    RefTrial best     = {};
    for (unsigned t = 0;;) {
        RefTrial trial = RefEvaluate(pixels, opaque, transparent, c0, c1);
        if (!haveBest || trial.error < best.error) {
            haveBest = true;
            best     = trial;
            if (best.error < (i64)opaque.size() * 0x80000)
                break;
            if (t > 0)
                --t;
        }
        if (t >= 6)
            break;
        unsigned channel = t / 2;
        u32 ep[2] = { best.c0, best.c1 };
        u32 moved = best.sum[channel] > 0 ? ep[t % 2] + s_unit[channel] : ep[t % 2] - s_unit[channel];
        ep[t % 2] = (ep[t % 2] & ~s_field[channel]) | (moved & s_field[channel]);
        c0 = ep[0];
        c1 = ep[1];
        order(c0, c1);
        ++t;
    }
    words[0] = best.c0 | (best.c1 << 16);
    words[1] = best.indices;
}

// The interpolated alpha block taken step by step.
void RefEncodeAlpha (u8 (&block)[8], const u32 (&pixels)[16]) {
    u32 amin = 255, lo = 255, amax = 0, hi = 0;
    for (u32 p : pixels) {
        u32 a = p >> 24;
        amin  = a ? std::min(amin, a) : amin;
        amax  = a < 255 ? std::max(amax, a) : amax;
        lo    = std::min(lo, a);
        hi    = std::max(hi, a);
    }
    u64 codes = 0;
    if (amin < amax && 7 * (amax - amin) >= 5 * (hi - lo)) {
        static const u32 s_codes[8] = { 1, 7, 6, 5, 4, 3, 2, 0 };
        block[0] = (u8)hi;
        block[1] = (u8)lo;
        for (unsigned i = 0; i < 16; ++i)
            codes |= (u64)s_codes[((hi - lo) / 14 + (pixels[i] >> 24) - lo) * 7 / (hi - lo)] << (3 * i);
    }
    else {
        static const u32 s_codes[6] = { 0, 2, 3, 4, 5, 1 };
        u32 e = std::min(amin, 254u), f = std::max(e + 1, amax);
        block[0] = (u8)e;
        block[1] = (u8)f;
        for (unsigned i = 0; i < 16; ++i) {
            u32 a = pixels[i] >> 24;
            u32 code = a == 0 ? 6 : a == 255 ? 7 : s_codes[((f - e) / 10 + a - e) * 5 / (f - e)];
            codes |= (u64)code << (3 * i);
        }
    }
    for (unsigned i = 0; i < 6; ++i)
        block[2 + i] = (u8)(codes >> (8 * i));
}


//============================================================================
// Decoding
//============================================================================
TEST(ImgDxtDecode, RandomBlocksOfEveryCodingMatchTheReference) {
    std::mt19937 rng(0x0D7C0DE5);
    for (const Coding & coding : s_codings) {
        SCOPED_TRACE(coding.name);
        unsigned mismatches = 0;
        for (unsigned n = 0; n < 100000; ++n) {
            u8 block[16];
            for (unsigned i = 0; i < 16; i += 4) {
                u32 r = rng();
                memcpy(block + i, &r, 4);
            }
            // Equal end points are one case in 65,536 of random data: make
            // them often, with the equal alpha pair as well.
            u8 * color = coding.bytes == 16 ? block + 8 : block;
            if (n % 8 == 1) {
                color[2] = color[0];
                color[3] = color[1];
            }
            if (n % 7 == 2)
                block[1] = block[0];

            u32 expected[16], actual[16];
            RefDecode(expected, block, coding.alphaEnc, coding.colorMode);
            ImgDxtDecodeBlock(actual, block, coding.alphaEnc, coding.colorMode);
            if (memcmp(expected, actual, sizeof(actual)) != 0 && ++mismatches <= 3) {
                for (unsigned i = 0; i < 16; ++i)
                    EXPECT_EQ(Hex(expected[i]), Hex(actual[i])) << "block " << n << " pixel " << i;
            }
        }
        EXPECT_EQ(0u, mismatches);
    }
}

TEST(ImgDxtDecode, ThreeColourBlockDecodesIndexThreeToTransparentMidpoint) {
    // Red 31 and blue 31 as end points in three-colour order.
    const u8 block[8] = { 0x1F, 0x00, 0x00, 0xF8, 0xE4, 0xE4, 0xE4, 0xE4 };
    u32 pixels[16];
    ImgDxtDecodeBlock(pixels, block, IMG_DXT_ALPHA_1BIT, IMG_DXT_COLOR_PLAIN);
    EXPECT_EQ(Hex(0xFF0000FF), Hex(pixels[0]));
    EXPECT_EQ(Hex(0xFFFF0000), Hex(pixels[1]));
    EXPECT_EQ(Hex(0xFF800080), Hex(pixels[2]));
    EXPECT_EQ(Hex(0x00800080), Hex(pixels[3]));
}

TEST(ImgDxtDecode, AlphaOnlyReplacesTheAlphaBytes) {
    std::mt19937 rng(77);
    for (unsigned n = 0; n < 1000; ++n) {
        u8 block[8];
        for (u8 & b : block)
            b = (u8)rng();
        u32 pixels[16], reference[16];
        for (u32 & p : pixels)
            p = rng();
        RefDecode(reference, block, IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_NONE);
        u32 before[16];
        memcpy(before, pixels, sizeof(before));
        ImgDxtDecodeAlpha(pixels, block);
        for (unsigned i = 0; i < 16; ++i)
            ASSERT_EQ(Hex((before[i] & 0x00FFFFFF) | (reference[i] & 0xFF000000)), Hex(pixels[i]));
    }
}

TEST(ImgDxtDecode, AnUnknownAlphaCodingIsFatal) {
    u8  block[16] = {};
    u32 pixels[16];
    for (unsigned alphaEnc : { 0u, 4u })
        EXPECT_ASSERTION(ImgDxtDecodeBlock(pixels, block, alphaEnc, IMG_DXT_COLOR_PLAIN),
                         "No valid case for switch variable 'alphaEnc'");
}

TEST(ImgDxtCoding, EveryFormatHasItsCodingOrNone) {
    for (unsigned format = 0; format <= GR_FORMATS; ++format) {
        const Coding * expected = nullptr;
        for (const Coding & coding : s_codings)
            expected = coding.format == format ? &coding : expected;
        unsigned alphaEnc = 99, colorMode = 99;
        bool found = ImgDxtGetCoding(format, &alphaEnc, &colorMode);
        ASSERT_EQ(expected != nullptr, found) << "format " << format;
        if (expected) {
            EXPECT_EQ(expected->alphaEnc, alphaEnc) << expected->name;
            EXPECT_EQ(expected->colorMode, colorMode) << expected->name;
        }
    }
}

//============================================================================
// The colour space
//============================================================================
TEST(ImgDxtColorSpace, WhiteBlackAndPrimariesSurviveTheRoundTrip) {
    static const u32 s_colors[] = { 0xFFFFFF, 0x000000, 0xFF0000, 0x00FF00, 0x0000FF };
    for (u32 color : s_colors) {
        u32 ycc[3];
        ImgDxtRgbToYcc(color, ycc);
        i64 expected[3];
        Ycc(color, expected);
        for (unsigned k = 0; k < 3; ++k)
            EXPECT_EQ(expected[k], (i64)ycc[k]) << Hex(color) << " component " << k;
        EXPECT_EQ(Hex(color), Hex(ImgDxtYccToRgb(ycc) & 0xFFFFFF));
    }
}

TEST(ImgDxtColorSpace, GreysStayNearTheirValue) {
    // The fixed-point inverse is exact only at the corners; a grey must not
    // drift more than one unit in any channel.
    for (u32 v = 0; v < 256; ++v) {
        u32 ycc[3];
        ImgDxtRgbToYcc(v * 0x010101, ycc);
        u32 back = ImgDxtYccToRgb(ycc);
        for (unsigned ch = 0; ch < 3; ++ch)
            EXPECT_LE(std::abs((int)Channel(back, ch) - (int)v), 1) << "grey " << v << " channel " << ch;
    }
}

//============================================================================
// Alpha encoding
//============================================================================
TEST(ImgDxtAlpha, ExplicitAlphaRoundsToTheNearestNibble) {
    static const u32 s_alphas[16] = { 8, 9, 0, 255, 17, 16, 25, 26, 127, 128, 136, 137, 238, 239, 246, 247 };
    u32 pixels[16];
    for (unsigned i = 0; i < 16; ++i)
        pixels[i] = (s_alphas[i] << 24) | 0x404040;
    std::vector<u8> block = Encode(pixels, IMG_DXT_ALPHA_EXPLICIT, IMG_DXT_COLOR_PLAIN);
    ASSERT_EQ(16u, block.size());
    for (unsigned i = 0; i < 16; ++i) {
        u32 nibble = (i & 1) ? block[i / 2] >> 4 : block[i / 2] & 0xF;
        EXPECT_EQ((s_alphas[i] * 15 + 128) / 255, nibble) << "alpha " << s_alphas[i];
    }
    EXPECT_EQ(0u, block[0] & 0xF);          // 8 gives 0
    EXPECT_EQ(1u, block[0] >> 4);           // 9 gives 1
}

TEST(ImgDxtAlpha, OnlyZeroAndFullUseTheSixValueModeExtremes) {
    u32 pixels[16];
    for (unsigned i = 0; i < 16; ++i)
        pixels[i] = ((i % 3) ? 0xFF000000 : 0) | 0x123456;
    u8 block[8];
    ImgDxtEncodeAlpha(block, pixels);
    EXPECT_LT(block[0], block[1]) << "six-value mode";
    u32 decoded[16];
    RefDecode(decoded, block, IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_NONE);
    for (unsigned i = 0; i < 16; ++i) {
        unsigned bit  = 16 + 3 * i;
        u32      code = ((block[bit / 8] | (block[bit / 8 + 1] << 8)) >> (bit % 8)) & 7;
        EXPECT_EQ((i % 3) ? 7u : 6u, code) << "pixel " << i;
        EXPECT_EQ(pixels[i] >> 24, decoded[i] >> 24);
    }
}

TEST(ImgDxtAlpha, EvenlySpreadAlphasUseEightValuesOverTheWholeRange) {
    u32 pixels[16];
    for (unsigned i = 0; i < 16; ++i)
        pixels[i] = (i * 17) << 24;
    u8 block[8];
    ImgDxtEncodeAlpha(block, pixels);
    EXPECT_EQ(255, block[0]);
    EXPECT_EQ(0, block[1]);
    u32 decoded[16];
    RefDecode(decoded, block, IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_NONE);
    // Eight values 255 / 7 apart: every alpha lands on its nearest one.
    for (unsigned i = 0; i < 16; ++i)
        EXPECT_LE(std::abs((int)(decoded[i] >> 24) - (int)(i * 17)), 19) << "pixel " << i;
    EXPECT_EQ(0u, decoded[0] >> 24);
    EXPECT_EQ(255u, decoded[15] >> 24);
}

TEST(ImgDxtAlpha, RandomAlphasDecodeNearTheirValues) {
    // Whatever the mode, an alpha is never further from its decoded value
    // than about half a step of the mode's spacing over the range used.
    std::mt19937 rng(4242);
    for (unsigned n = 0; n < 20000; ++n) {
        u32 pixels[16];
        u32 lo = rng() % 256, hi = rng() % 256;
        if (lo > hi)
            std::swap(lo, hi);
        for (u32 & p : pixels) {
            u32 pick = rng() % 8;
            u32 a    = pick == 0 ? 0 : pick == 1 ? 255 : lo + rng() % (hi - lo + 1);
            p        = a << 24;
        }
        u8 block[8];
        ImgDxtEncodeAlpha(block, pixels);
        u32 decoded[16];
        RefDecode(decoded, block, IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_NONE);
        u32 amin = 255, amax = 0, alo = 255, ahi = 0;
        for (u32 p : pixels) {
            u32 a = p >> 24;
            alo   = std::min(alo, a);
            ahi   = std::max(ahi, a);
            if (a)
                amin = std::min(amin, a);
            if (a < 255)
                amax = std::max(amax, a);
        }
        // Six values between the inner extremes beat eight over the whole
        // range only when their spacing is finer: the bound of both is the
        // whole range over seven, half of it, plus rounding.
        int bound = (int)(ahi - alo) / 14 + 2;
        for (unsigned i = 0; i < 16; ++i) {
            int a = (int)(pixels[i] >> 24), d = (int)(decoded[i] >> 24);
            ASSERT_LE(std::abs(a - d), bound) << "block " << n << " pixel " << i;
            if (a == 0 || a == 255) {
                ASSERT_EQ(a, d) << "block " << n << " pixel " << i;
            }
        }
    }
}

TEST(ImgDxtAlpha, SolidAlphaBlockBytes) {
    u8 block[8];
    memset(block, 0xCC, sizeof(block));
    ImgDxtSolidAlphaBlock(block, 0x80);
    const u8 expected[8] = { 0x80, 0x80, 0, 0, 0, 0, 0, 0 };
    EXPECT_EQ(0, memcmp(expected, block, 8));
    EXPECT_ASSERTION(ImgDxtSolidAlphaBlock(block, 0x100), "alpha <= 0xff");
}

//============================================================================
// Colour encoding
//============================================================================
TEST(ImgDxtEncode, TransparentDxt1BlockKeepsPixelZerosColour) {
    static const u32 s_colors[] = { 0x7F336699, 0x00000000, 0x40FFFFFF, 0x10080408 };
    for (u32 color : s_colors) {
        u32 pixels[16];
        for (unsigned i = 0; i < 16; ++i)
            pixels[i] = i ? (color & 0x00FFFFFF) | ((i * 7) << 24) : color;
        std::vector<u8> block = Encode(pixels, IMG_DXT_ALPHA_1BIT, IMG_DXT_COLOR_PLAIN);
        ASSERT_EQ(8u, block.size());
        u32 c0, c1, indices;
        ColorWords(block, &c0, &c1, &indices);
        u32 c = Rgb565(color);
        EXPECT_EQ(c ? c - 1 : 0, c0) << Hex(color);
        EXPECT_EQ(c ? c : 1, c1) << Hex(color);
        EXPECT_EQ(Hex(0xFFFFFFFF), Hex(indices));
        u32 decoded[16];
        ImgDxtDecodeBlock(decoded, block.data(), IMG_DXT_ALPHA_1BIT, IMG_DXT_COLOR_PLAIN);
        for (u32 p : decoded)
            EXPECT_EQ(0u, p >> 24);
    }
}

TEST(ImgDxtEncode, EqualPixelsOfAnExactColourStayInFourColourMode) {
    // Every colour that RGB 565 holds exactly: the end points start at that
    // colour, collide and move apart by one in blue, and the block decodes
    // exactly. (Rounding by 31/255 alone would start red 49, level 6, a
    // level apart, and the refinement could stop a third of a level off.)
    for (unsigned alphaEnc : { (unsigned)IMG_DXT_ALPHA_1BIT, (unsigned)IMG_DXT_ALPHA_INTERP }) {
        unsigned failures = 0;
        for (u32 c = 0; c < 0x10000 && failures < 5; ++c) {
            u32 color = Widen565(c);
            u32 pixels[16];
            for (u32 & p : pixels)
                p = color;
            std::vector<u8> block = Encode(pixels, alphaEnc, IMG_DXT_COLOR_PLAIN);
            u32 c0, c1, indices;
            ColorWords(block, &c0, &c1, &indices);
            u32 decoded[16];
            RefDecode(decoded, block.data(), alphaEnc, IMG_DXT_COLOR_PLAIN);

            bool ok = c0 > c1 && c0 == c1 + 1 && (c0 == c || c1 == c) && memcmp(decoded, pixels, sizeof(pixels)) == 0;
            if (!ok && ++failures <= 5)
                ADD_FAILURE() << "colour " << Hex(c) << " alphaEnc " << alphaEnc << ": c0 " << Hex(c0) << " c1 "
                              << Hex(c1) << " indices " << Hex(indices) << " first pixel " << Hex(decoded[0]);
        }
    }
}

TEST(ImgDxtEncode, ACutOutBlockOfAnExactColourKeepsItInThreeColourMode) {
    unsigned failures = 0;
    for (u32 c = 0; c < 0x10000 && failures < 5; c += 7) {
        u32 color = Widen565(c);
        u32 pixels[16];
        for (unsigned i = 0; i < 16; ++i)
            pixels[i] = i % 5 ? color : color & 0x00FFFFFF;     // pixels 0, 5, 10 and 15 cut out
        std::vector<u8> block = Encode(pixels, IMG_DXT_ALPHA_1BIT, IMG_DXT_COLOR_PLAIN);
        u32 c0, c1, indices;
        ColorWords(block, &c0, &c1, &indices);
        u32 decoded[16];
        RefDecode(decoded, block.data(), IMG_DXT_ALPHA_1BIT, IMG_DXT_COLOR_PLAIN);
        bool ok = c0 < c1;
        for (unsigned i = 0; i < 16; ++i)
            ok = ok && (i % 5 ? decoded[i] == color : decoded[i] >> 24 == 0);
        if (!ok && ++failures <= 5)
            ADD_FAILURE() << "colour " << Hex(c) << ": c0 " << Hex(c0) << " c1 " << Hex(c1) << " indices "
                          << Hex(indices) << " second pixel " << Hex(decoded[1]);
    }
}

TEST(ImgDxtEncode, ColourBlocksMatchTheStepByStepEncoder) {
    // Every kind of block, opaque and with cut-out pixels under 128.
    std::mt19937 rng(8086);
    for (unsigned kind = 0; kind < arrsize(s_blockKinds); ++kind) {
        for (unsigned alphaEnc : { (unsigned)IMG_DXT_ALPHA_NONE, (unsigned)IMG_DXT_ALPHA_1BIT }) {
            SCOPED_TRACE(::testing::Message() << s_blockKinds[kind] << ", alphaEnc " << alphaEnc);
            unsigned mismatches = 0;
            for (unsigned n = 0; n < 4000; ++n) {
                u32 pixels[16];
                MakeBlock(pixels, kind, rng);
                if (alphaEnc == IMG_DXT_ALPHA_1BIT && n % 2) {
                    u32 holes = rng() & rng();
                    for (unsigned i = 0; i < 16; ++i)
                        pixels[i] = (holes >> i) & 1 ? (pixels[i] & 0x00FFFFFF) | ((rng() % 128) << 24) : pixels[i];
                }
                u32 expected[2];
                RefEncodeColor(expected, pixels, alphaEnc == IMG_DXT_ALPHA_1BIT ? 128 : 0);
                std::vector<u8> block = Encode(pixels, alphaEnc, IMG_DXT_COLOR_PLAIN);
                u32 c0, c1, indices;
                ColorWords(block, &c0, &c1, &indices);
                if ((expected[0] != (c0 | (c1 << 16)) || expected[1] != indices) && ++mismatches <= 3)
                    ADD_FAILURE() << "block " << n << ": " << Hex(c0 | (c1 << 16)) << " " << Hex(indices)
                                  << " against " << Hex(expected[0]) << " " << Hex(expected[1]);
            }
        }
    }
}

TEST(ImgDxtAlpha, InterpolatedBlocksMatchTheStepByStepEncoder) {
    std::mt19937 rng(6502);
    for (unsigned n = 0; n < 50000; ++n) {
        u32 pixels[16];
        u32 lo = rng() % 256, hi = rng() % 256;
        if (lo > hi)
            std::swap(lo, hi);
        for (u32 & p : pixels) {
            u32 pick = rng() % 8;
            p = ((pick == 0 ? 0 : pick == 1 ? 255 : lo + rng() % (hi - lo + 1)) << 24) | (rng() & 0xFFFFFF);
        }
        u8 expected[8], actual[8];
        RefEncodeAlpha(expected, pixels);
        ImgDxtEncodeAlpha(actual, pixels);
        ASSERT_EQ(0, memcmp(expected, actual, 8)) << "block " << n;
    }
}

TEST(ImgDxtEncode, BeatsTheBoundingBoxEndPoints) {
    // The refinement stops once the average distance is under 8 and moves
    // each end point one way only, so a single block can come out behind the
    // bounding box; over many blocks it must come out ahead, and no block may
    // be worse than twice the box's error plus that allowance.
    std::mt19937 rng(31337);
    for (unsigned kind = 0; kind < 4; ++kind) {
        SCOPED_TRACE(s_blockKinds[kind]);
        i64 oursTotal = 0, boxTotal = 0;
        unsigned bad = 0;
        for (unsigned n = 0; n < 5000; ++n) {
            u32 pixels[16];
            MakeBlock(pixels, kind, rng);
            std::vector<u8> block = Encode(pixels, IMG_DXT_ALPHA_NONE, IMG_DXT_COLOR_PLAIN);
            u32 decoded[16];
            RefDecode(decoded, block.data(), IMG_DXT_ALPHA_1BIT, IMG_DXT_COLOR_PLAIN);
            i64 ours = BlockError(pixels, decoded), box = BoundingBoxError(pixels);
            oursTotal += ours;
            boxTotal += box;
            if (ours > 2 * box + 16 * 0x80000 && ++bad <= 3)
                ADD_FAILURE() << "block " << n << ": error " << ours << " against " << box;
        }
        EXPECT_LT(oursTotal, boxTotal);
    }
}

TEST(ImgDxtEncode, EveryCodingRoundTripsABlockItCanHold) {
    // Each block lies on a line in the colour the coding stores, so a pixel
    // is at most half a palette step (60 / 3 / 2 = 10, alphas 105 / 7 / 2 or
    // 17 / 2) from its entry, plus rounding; the premultiplied codings scale
    // the colour error by 255 / 204 on the way back.
    u32 ramp[16], premult[16], bright[16];
    for (unsigned i = 0; i < 16; ++i) {
        u32 a[4] = { 40 + 4 * i, 90 + 3 * i, 200 - 4 * i, 136 + 7 * i };
        u32 b[4] = { 40 + 4 * i, 90 + 3 * i, 200 - 4 * i, 204 };
        u32 v    = 100 + 10 * i;
        u32 c[4] = { v / 2, v * 3 / 4, v, 255 };
        ramp[i]    = Pack(a);
        premult[i] = Pack(b);
        bright[i]  = Pack(c);
    }
    struct {
        unsigned    coding;     // into s_codings
        const u32 * pixels;
        int         colorBound, alphaBound;
    } const s_cases[] = {
        { 0, ramp, 11, 0 },         // DXT1: every alpha is 128 or more, so 255
        { 1, premult, 14, 0 },
        { 2, ramp, 11, 8 },
        { 3, premult, 14, 0 },
        { 4, ramp, 11, 8 },
        { 5, ramp, 0, 8 },          // DXTA: colours decode as 0
        { 6, bright, 10, 0 },       // DXTL: alpha decodes as 255
        { 7, ramp, 11, 8 },
    };
    for (const auto & test : s_cases) {
        const Coding & coding = s_codings[test.coding];
        SCOPED_TRACE(coding.name);
        u32 pixels[16];
        memcpy(pixels, test.pixels, sizeof(pixels));
        std::vector<u8> block = Encode(pixels, coding.alphaEnc, coding.colorMode);
        ASSERT_EQ(coding.bytes, block.size());
        u32 decoded[16];
        ImgDxtDecodeBlock(decoded, block.data(), coding.alphaEnc, coding.colorMode);
        for (unsigned i = 0; i < 16; ++i) {
            for (unsigned ch = 0; ch < 4; ++ch) {
                int want = (int)Channel(pixels[i], ch), got = (int)Channel(decoded[i], ch);
                if (ch == 3 && (coding.alphaEnc == IMG_DXT_ALPHA_1BIT || coding.colorMode == IMG_DXT_COLOR_BRIGHTNESS))
                    want = 255;
                else if (ch < 3 && coding.colorMode == IMG_DXT_COLOR_NONE)
                    want = 0;
                EXPECT_LE(std::abs(want - got), ch == 3 ? test.alphaBound : test.colorBound)
                    << "pixel " << i << " channel " << ch;
            }
        }
    }
}

TEST(ImgDxtEncode, Dxt1CutOutKeepsTheOpaquePixelsInThreeColourMode) {
    u32 pixels[16];
    for (unsigned i = 0; i < 16; ++i) {
        unsigned x = i % 4;
        u32 ch[4] = { 30 + 50 * x, 200 - 40 * x, 100, (i % 5 == 0) ? 100u : 200u };
        pixels[i] = Pack(ch);
    }
    std::vector<u8> block = Encode(pixels, IMG_DXT_ALPHA_1BIT, IMG_DXT_COLOR_PLAIN);
    u32 c0, c1, indices;
    ColorWords(block, &c0, &c1, &indices);
    EXPECT_LT(c0, c1);
    u32 decoded[16];
    RefDecode(decoded, block.data(), IMG_DXT_ALPHA_1BIT, IMG_DXT_COLOR_PLAIN);
    for (unsigned i = 0; i < 16; ++i) {
        if (i % 5 == 0) {
            EXPECT_EQ(3u, (indices >> (2 * i)) & 3) << "pixel " << i;
            EXPECT_EQ(0u, decoded[i] >> 24);
            continue;
        }
        // Four evenly spaced columns on three entries: a sixth of the
        // 150-unit blue range at best, plus a level of rounding.
        EXPECT_EQ(255u, decoded[i] >> 24);
        for (unsigned ch = 0; ch < 3; ++ch)
            EXPECT_LE(std::abs((int)Channel(pixels[i], ch) - (int)Channel(decoded[i], ch)), 150 / 6 + 4)
                << "pixel " << i << " channel " << ch;
    }
}

//============================================================================
// Solid colour blocks
//============================================================================
TEST(ImgDxtSolid, BlackBlocks) {
    struct {
        bool threeColorAllowed;
        u8   bytes[8];
    } const s_cases[] = {
        { true,  { 0, 0, 0, 0, 0xAA, 0xAA, 0xAA, 0xAA } },
        { false, { 1, 0, 0, 0, 0x55, 0x55, 0x55, 0x55 } },
    };
    for (const auto & test : s_cases) {
        u8 block[8];
        ImgDxtSolidColorBlock(block, 0xFF000000, test.threeColorAllowed);
        EXPECT_EQ(0, memcmp(test.bytes, block, 8)) << "three-colour " << test.threeColorAllowed;
    }
}

TEST(ImgDxtSolid, EveryRgb565ColourDecodesToItself) {
    // White and the other colours whose channels sit on the top level read
    // no level above the top one.
    for (bool three : { true, false }) {
        unsigned failures = 0;
        for (u32 c = 0; c < 0x10000 && failures < 5; ++c) {
            u32 color = Widen565(c);
            u8  block[8];
            ImgDxtSolidColorBlock(block, color, three);
            u32 decoded[16];
            RefDecode(decoded, block, IMG_DXT_ALPHA_1BIT, IMG_DXT_COLOR_PLAIN);
            for (u32 p : decoded) {
                if (p != color) {
                    ++failures;
                    ADD_FAILURE() << "colour " << Hex(c) << " three-colour " << three << " decodes " << Hex(p);
                    break;
                }
            }
        }
    }
}

TEST(ImgDxtSolid, AnyColourDecodesNearIt) {
    // One index for all three channels: each channel lands within a third of
    // its level spacing (plus the rounding of the entries) of the colour.
    std::mt19937 rng(555);
    for (unsigned n = 0; n < 200000; ++n) {
        u32 color = 0xFF000000 | (rng() & 0xFFFFFF);
        for (bool three : { true, false }) {
            u8 block[8];
            ImgDxtSolidColorBlock(block, color, three);
            u32 decoded[16];
            RefDecode(decoded, block, IMG_DXT_ALPHA_1BIT, IMG_DXT_COLOR_PLAIN);
            ASSERT_EQ(255u, decoded[0] >> 24);
            for (unsigned ch = 0; ch < 3; ++ch)
                ASSERT_LE(std::abs((int)Channel(color, ch) - (int)Channel(decoded[0], ch)), ch == 1 ? 2 : 4)
                    << Hex(color) << " three-colour " << three << " channel " << ch;
        }
    }
}

//============================================================================
// The alpha tables
//============================================================================
TEST(ImgDxtTables, BlendAndExpandTablesHoldTheirFormulas) {
    for (u32 alpha = 0; alpha < 16; ++alpha) {
        for (u32 v = 0; v < 256; ++v) {
            u32 low = (v * std::min(alpha, 15 - alpha) + 8) / 15;
            ASSERT_EQ(alpha < 8 ? low : v - low, g_alphaBlendTable[alpha][v]) << alpha << " " << v;
            ASSERT_EQ(v, g_alphaBlendTable[alpha][v] + g_alphaBlendTable[15 - alpha][v]);
        }
        EXPECT_EQ(alpha * 17u << 24, g_alphaExpandTable[alpha]);
    }
    ImgAlphaCheck();
}

TEST(ImgDxtTables, EachDamageFailsWithItsText) {
    static u32 s_blend[16][256];
    static u32 s_expand[16];
    struct {
        unsigned     alpha, value;      // the blend entry to damage, or alpha 16 for the expand table
        const char * text;
    } const s_cases[] = {
        { 3, 200, "g_alphaBlendTable[alpha][value] == (value * alpha + 0x8) / 0xf" },
        { 12, 17, "g_alphaBlendTable[0xf - alpha][value] == value - g_alphaBlendTable[alpha][value]" },
        { 16, 9, "g_alphaExpandTable[alpha] == 0x11000000 * alpha" },
    };
    for (const auto & test : s_cases) {
        memcpy(s_blend, g_alphaBlendTable, sizeof(s_blend));
        memcpy(s_expand, g_alphaExpandTable, sizeof(s_expand));
        if (test.alpha < 16)
            s_blend[test.alpha][test.value] += 1;
        else
            s_expand[test.value] ^= 0x01000000;
        EXPECT_ASSERTION(ImgAlphaCheckTables(s_blend, s_expand), test.text);
    }
}

TEST(ImgDxtTablesDeathTest, DamagedBlendTableEndsTheProcess) {
    static u32 s_blend[16][256];
    memcpy(s_blend, g_alphaBlendTable, sizeof(s_blend));
    s_blend[5][100] = 0;
    EXPECT_ASSERTION_DEATH(ImgAlphaCheckTables(s_blend, g_alphaExpandTable),
                           "g_alphaBlendTable[alpha][value] == (value * alpha + 0x8) / 0xf");
}

} // namespace ImgDxtTest
