// ImgDxt: the DXT block codec: colour and alpha blocks both ways, solid blocks, and the alpha tables.
#include "Engine/Gr/Img/ImgDxt.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Img/ImgInt.h"
#include "Base/Rtl/Assert.h"

#include <math.h>
#include <string.h>

//============================================================================
// The alpha tables, computed by the compiler and verified at start-up.
//============================================================================
static constexpr u32 AlphaBlendEntry (unsigned alpha, unsigned value) {
    // The upper rows are the complements of the lower ones, so that blending
    // by alpha and by 15 - alpha never loses or gains a unit.
    return alpha < 8 ? (value * alpha + 8) / 15 : value - (value * (15 - alpha) + 8) / 15;
}

#define ALPHA_BLEND_4(a, v)   AlphaBlendEntry(a, v), AlphaBlendEntry(a, v + 1), AlphaBlendEntry(a, v + 2), AlphaBlendEntry(a, v + 3)
#define ALPHA_BLEND_16(a, v)  ALPHA_BLEND_4(a, v), ALPHA_BLEND_4(a, v + 4), ALPHA_BLEND_4(a, v + 8), ALPHA_BLEND_4(a, v + 12)
#define ALPHA_BLEND_64(a, v)  ALPHA_BLEND_16(a, v), ALPHA_BLEND_16(a, v + 16), ALPHA_BLEND_16(a, v + 32), ALPHA_BLEND_16(a, v + 48)
#define ALPHA_BLEND_ROW(a)    { ALPHA_BLEND_64(a, 0), ALPHA_BLEND_64(a, 64), ALPHA_BLEND_64(a, 128), ALPHA_BLEND_64(a, 192) }

constexpr u32 g_alphaBlendTable[16][256] = {
    ALPHA_BLEND_ROW(0),  ALPHA_BLEND_ROW(1),  ALPHA_BLEND_ROW(2),  ALPHA_BLEND_ROW(3),
    ALPHA_BLEND_ROW(4),  ALPHA_BLEND_ROW(5),  ALPHA_BLEND_ROW(6),  ALPHA_BLEND_ROW(7),
    ALPHA_BLEND_ROW(8),  ALPHA_BLEND_ROW(9),  ALPHA_BLEND_ROW(10), ALPHA_BLEND_ROW(11),
    ALPHA_BLEND_ROW(12), ALPHA_BLEND_ROW(13), ALPHA_BLEND_ROW(14), ALPHA_BLEND_ROW(15),
};

#undef ALPHA_BLEND_ROW
#undef ALPHA_BLEND_64
#undef ALPHA_BLEND_16
#undef ALPHA_BLEND_4

constexpr u32 g_alphaExpandTable[16] = {
    0x00000000, 0x11000000, 0x22000000, 0x33000000, 0x44000000, 0x55000000, 0x66000000, 0x77000000,
    0x88000000, 0x99000000, 0xAA000000, 0xBB000000, 0xCC000000, 0xDD000000, 0xEE000000, 0xFF000000,
};

void ImgAlphaCheckTables (const u32 (*blendTable)[256], const u32 * expandTable) {
    for (u32 alpha = 0; alpha < 8; ++alpha) {
        for (u32 value = 0; value < 256; ++value) {
            ASSERT_TEXT(blendTable[alpha][value] == (value * alpha + 0x8) / 0xf,
                        "g_alphaBlendTable[alpha][value] == (value * alpha + 0x8) / 0xf");
            ASSERT_TEXT(blendTable[0xf - alpha][value] == value - blendTable[alpha][value],
                        "g_alphaBlendTable[0xf - alpha][value] == value - g_alphaBlendTable[alpha][value]");
        }
    }
    for (u32 alpha = 0; alpha < 16; ++alpha)
        ASSERT_TEXT(expandTable[alpha] == 0x11000000 * alpha, "g_alphaExpandTable[alpha] == 0x11000000 * alpha");
}

void ImgAlphaCheck () {
    ImgAlphaCheckTables(g_alphaBlendTable, g_alphaExpandTable);
}

static const struct CImgAlphaCheckAtStart {
    CImgAlphaCheckAtStart () { ImgAlphaCheck(); }
} s_alphaCheckAtStart;

//============================================================================
// The encoder's colour space
//============================================================================
// Every component lies in 0 to 2^24 - 1: the offsets outweigh the negative
// terms exactly at their extremes.
static inline void YccOf (i32 r, i32 g, i32 b, i32 * ycc) {
    ycc[0] = 13992 * r + 47053 * g + 4748 * b;
    ycc[1] = 32897 * b - 7540 * r - 25356 * g + 0x7FFF80;
    ycc[2] = 32897 * r - 3015 * b - 29881 * g + 0x7FFF80;
}

static inline void RgbToYcc (u32 rgb, u32 (&ycc)[3]) {
    i32 v[3];
    YccOf((i32)((rgb >> 16) & 0xFF), (i32)((rgb >> 8) & 0xFF), (i32)(rgb & 0xFF), v);
    for (unsigned k = 0; k < 3; ++k)
        ycc[k] = (u32)v[k];
}

void ImgDxtRgbToYcc (u32 rgb, u32 (&ycc)[3]) {
    RgbToYcc(rgb, ycc);
}

static inline u32 ClampByte (i64 value) {
    return value < 0 ? 0 : value > 255 ? 255 : (u32)value;
}

static inline u32 YccToRgb (const u32 (&ycc)[3]) {
    i64 y  = (i64)ycc[0] * 65536;
    i64 cb = ycc[1];
    i64 cr = ycc[2];
    u32 r  = ClampByte((y + 103197 * cr - 0xC98E600000LL) >> 32);
    u32 g  = ClampByte((y - 30688 * cr - 12272 * cb + 0x53E8400000LL) >> 32);
    u32 b  = ClampByte((y + 121613 * cb - 0xED86500000LL) >> 32);
    return (r << 16) | (g << 8) | b;
}

u32 ImgDxtYccToRgb (const u32 (&ycc)[3]) {
    return YccToRgb(ycc);
}

//============================================================================
// Decoding
//============================================================================
//============================================================================
// Colour block palettes
//============================================================================
namespace {

// A palette entry as 8-bit channels and, for the encoder, in its colour space.
struct DxtEntry {
    i32 bgr[3];
    i32 ycc[3];
};

} // namespace

// The four entries a colour block's end points stand for; entry 3 of a block
// with c0 <= c1 is the midpoint again. The colour space is filled for the
// first `entries` only.
static inline void EntryPalette (DxtEntry (&pal)[4], u32 c0, u32 c1, unsigned entries) {
    i32 * e0 = pal[0].bgr;
    i32 * e1 = pal[1].bgr;
    e0[0] = (i32)EQ_UP(8, 5, c0 & 0x1F);
    e0[1] = (i32)EQ_UP(8, 6, (c0 >> 5) & 0x3F);
    e0[2] = (i32)EQ_UP(8, 5, c0 >> 11);
    e1[0] = (i32)EQ_UP(8, 5, c1 & 0x1F);
    e1[1] = (i32)EQ_UP(8, 6, (c1 >> 5) & 0x3F);
    e1[2] = (i32)EQ_UP(8, 5, c1 >> 11);
    if (c0 > c1) {
        for (unsigned ch = 0; ch < 3; ++ch) {
            pal[2].bgr[ch] = (2 * e0[ch] + e1[ch] + 1) / 3;
            pal[3].bgr[ch] = (e0[ch] + 2 * e1[ch] + 1) / 3;
        }
    }
    else {
        for (unsigned ch = 0; ch < 3; ++ch)
            pal[2].bgr[ch] = pal[3].bgr[ch] = (e0[ch] + e1[ch] + 1) / 2;
    }
    for (unsigned e = 0; e < entries; ++e)
        YccOf(pal[e].bgr[2], pal[e].bgr[1], pal[e].bgr[0], pal[e].ycc);
}

// The four entries as ARGB 8888 with alpha 255: the same arithmetic as
// EntryPalette, on unsigned channels packed straight away, since every
// decoded block of every texture passes here.
static inline void ColorPalette (u32 (&palette)[4], u32 c0, u32 c1) {
    u32 b0 = EQ_UP(8, 5, c0 & 0x1F), g0 = EQ_UP(8, 6, (c0 >> 5) & 0x3F), r0 = EQ_UP(8, 5, c0 >> 11);
    u32 b1 = EQ_UP(8, 5, c1 & 0x1F), g1 = EQ_UP(8, 6, (c1 >> 5) & 0x3F), r1 = EQ_UP(8, 5, c1 >> 11);
    palette[0] = 0xFF000000 | (r0 << 16) | (g0 << 8) | b0;
    palette[1] = 0xFF000000 | (r1 << 16) | (g1 << 8) | b1;
    if (c0 > c1) {
        palette[2] = 0xFF000000 | (((2 * r0 + r1 + 1) / 3) << 16) | (((2 * g0 + g1 + 1) / 3) << 8)
                   | ((2 * b0 + b1 + 1) / 3);
        palette[3] = 0xFF000000 | (((r0 + 2 * r1 + 1) / 3) << 16) | (((g0 + 2 * g1 + 1) / 3) << 8)
                   | ((b0 + 2 * b1 + 1) / 3);
    }
    else {
        palette[2] = 0xFF000000 | (((r0 + r1 + 1) / 2) << 16) | (((g0 + g1 + 1) / 2) << 8) | ((b0 + b1 + 1) / 2);
        palette[3] = palette[2];
    }
}

static void DecodeColor (u32 (&pixels)[16], const u8 * block, bool oneBitAlpha) {
    u32 c0 = ImgLoad16(block);
    u32 c1 = ImgLoad16(block + 2);
    u32 indices = ImgLoad32(block + 4);
    u32 palette[4];
    ColorPalette(palette, c0, c1);
    if (oneBitAlpha && c0 <= c1)
        palette[3] &= 0x00FFFFFF;
    for (unsigned i = 0; i < 16; ++i)
        pixels[i] = palette[(indices >> (2 * i)) & 3];
}

static void DecodeExplicitAlpha (u32 (&pixels)[16], const u8 * block) {
    u32 words[2] = { ImgLoad32(block), ImgLoad32(block + 4) };
    for (unsigned i = 0; i < 16; ++i) {
        u32 nibble = (words[i >> 3] >> (4 * (i & 7))) & 0xF;
        pixels[i] = (pixels[i] & 0x00FFFFFF) | g_alphaExpandTable[nibble];
    }
}

// The eight alphas an interpolated alpha block's codes stand for.
static void AlphaPalette (u32 (&alphas)[8], u32 a0, u32 a1) {
    alphas[0] = a0;
    alphas[1] = a1;
    if (a0 > a1) {
        for (u32 k = 2; k < 8; ++k)
            alphas[k] = ((8 - k) * a0 + (k - 1) * a1 + 3) / 7;
    }
    else {
        for (u32 k = 2; k < 6; ++k)
            alphas[k] = ((6 - k) * a0 + (k - 1) * a1 + 2) / 5;
        alphas[6] = 0;
        alphas[7] = 255;
    }
}

void ImgDxtDecodeAlpha (u32 (&pixels)[16], const void * alphaBlock) {
    const u8 * block = (const u8 *)alphaBlock;
    u32 alphas[8];
    AlphaPalette(alphas, block[0], block[1]);
    u64 codes = 0;
    for (unsigned i = 0; i < 6; ++i)
        codes |= (u64)block[2 + i] << (8 * i);
    for (unsigned i = 0; i < 16; ++i)
        pixels[i] = (pixels[i] & 0x00FFFFFF) | (alphas[(codes >> (3 * i)) & 7] << 24);
}

void ImgDxtDecodeBlock (u32 (&pixels)[16], const void * block, unsigned alphaEnc, unsigned colorMode) {
    const u8 * bytes = (const u8 *)block;
    const u8 * color = bytes;
    switch (alphaEnc) {
        case IMG_DXT_ALPHA_1BIT:
            break;
        case IMG_DXT_ALPHA_EXPLICIT:
        case IMG_DXT_ALPHA_INTERP:
            color = bytes + 8;
            break;
        DEFAULT_FATAL(alphaEnc);
    }

    if (colorMode == IMG_DXT_COLOR_NONE) {
        for (unsigned i = 0; i < 16; ++i)
            pixels[i] = 0xFF000000;
    }
    else {
        DecodeColor(pixels, color, alphaEnc == IMG_DXT_ALPHA_1BIT);
    }
    if (alphaEnc == IMG_DXT_ALPHA_EXPLICIT)
        DecodeExplicitAlpha(pixels, bytes);
    else if (alphaEnc == IMG_DXT_ALPHA_INTERP)
        ImgDxtDecodeAlpha(pixels, bytes);

    switch (colorMode) {
        case IMG_DXT_COLOR_PLAIN:
        case IMG_DXT_COLOR_NONE:
            break;

        case IMG_DXT_COLOR_PREMULT:
            for (unsigned i = 0; i < 16; ++i) {
                u32 a = pixels[i] >> 24;
                if (!a)
                    continue;
                u32 out = pixels[i] & 0xFF000000;
                for (unsigned shift = 0; shift < 24; shift += 8) {
                    u32 c = (((pixels[i] >> shift) & 0xFF) * 255 + a / 2) / a;
                    out |= (c > 255 ? 255 : c) << shift;
                }
                pixels[i] = out;
            }
            break;

        case IMG_DXT_COLOR_BRIGHTNESS:
            for (unsigned i = 0; i < 16; ++i) {
                u32 a = pixels[i] >> 24;
                u32 out = 0xFF000000;
                for (unsigned shift = 0; shift < 24; shift += 8)
                    out |= ((((pixels[i] >> shift) & 0xFF) * a + 128) / 255) << shift;
                pixels[i] = out;
            }
            break;

        DEFAULT_FATAL(colorMode);
    }
}

//============================================================================
// Alpha encoding
//============================================================================
static void EncodeInterpAlpha (u32 (&words)[2], const u32 (&pixels)[16]) {
    u32 amin = 255, lo = 255, amax = 0, hi = 0;
    for (unsigned i = 0; i < 16; ++i) {
        u32 a = pixels[i] >> 24;
        if (a && a < amin)
            amin = a;
        if (a < lo)
            lo = a;
        if (a < 255 && a > amax)
            amax = a;
        if (a > hi)
            hi = a;
    }

    u32 a0, a1;
    u64 codes = 0;
    if (amin < amax && 7 * (amax - amin) >= 5 * (hi - lo)) {
        // Eight values spread over the whole range: the codes in order of
        // rising alpha from a1 = lo up to a0 = hi.
        static const u8 remapTable[] = { 1, 7, 6, 5, 4, 3, 2, 0 };
        a0 = hi;
        a1 = lo;
        u32 range = hi - lo;
        u32 half  = range / 14;
        for (unsigned i = 0; i < 16; ++i) {
            u32 index = (half + ((pixels[i] >> 24) - lo)) * 7 / range;
            ASSERT(index < arrsize(remapTable));
            codes |= (u64)remapTable[index] << (3 * i);
        }
    }
    else {
        // Six values between the extremes, with 0 and 255 exact: what
        // cut-out edges and mostly opaque blocks need.
        static const u8 remapTable[] = { 0, 2, 3, 4, 5, 1 };
        u32 e = amin < 254 ? amin : 254;
        u32 f = amax > e + 1 ? amax : e + 1;
        a0 = e;
        a1 = f;
        u32 range = f - e;
        u32 half  = range / 10;
        for (unsigned i = 0; i < 16; ++i) {
            u32 a = pixels[i] >> 24;
            u32 code;
            if (a == 0)
                code = 6;
            else if (a == 255)
                code = 7;
            else {
                u32 index = (half + (a - e)) * 5 / range;
                ASSERT(index <= 5);
                code = remapTable[index];
            }
            codes |= (u64)code << (3 * i);
        }
    }
    words[0] = a0 | (a1 << 8) | (u32)(codes << 16);
    words[1] = (u32)(codes >> 16);
}

void ImgDxtEncodeAlpha (void * alphaBlock, const u32 (&pixels)[16]) {
    u32 words[2];
    EncodeInterpAlpha(words, pixels);
    memcpy(alphaBlock, words, sizeof(words));
}

static void EncodeExplicitAlpha (u32 (&words)[2], const u32 (&pixels)[16]) {
    words[0] = words[1] = 0;
    for (unsigned i = 0; i < 16; ++i) {
        u32 nibble = ((pixels[i] >> 24) * 15 + 128) / 255;
        words[i >> 3] |= nibble << (4 * (i & 7));
    }
}

void ImgDxtSolidAlphaBlock (void * block, unsigned alpha) {
    ASSERT(alpha <= 0xff);
    u8 * bytes = (u8 *)block;
    bytes[0] = bytes[1] = (u8)alpha;
    memset(bytes + 2, 0, 6);
}

//============================================================================
// Colour encoding
//============================================================================
namespace {

// Interface art is mostly flat areas, edges and strokes: blocks of at most
// this many distinct colours are measured colour by colour with weights
// rather than pixel by pixel.
const unsigned DXT_FEW_COLORS = 4;

// The opaque pixels of a block, prepared once for every trial. Lanes are
// either the distinct colours (few) or all 16 pixels; then lanes past count
// repeat lane 0, so that the distances to one entry are one straight loop.
struct DxtColorSet {
    unsigned count;             // opaque pixels
    bool     transparent;       // three-colour mode: some pixel is transparent
    bool     few;               // lanes are the distinct colours
    unsigned lanes;             // distinct colours when few
    u32      opaqueMask;        // 3 in the index field of each opaque pixel
    u8       pixel[16];         // block position of each opaque pixel
    u32      weight[DXT_FEW_COLORS];        // pixels of each distinct colour
    u32      laneMask[DXT_FEW_COLORS];      // their index fields
    i32      ycc[3][16];        // component by component
    i32      bgrSum[3];         // of the opaque pixels
};

// One pair of end points with its indices, error and per-channel error sums.
struct DxtColorTrial {
    u32 endpoint[2];
    u32 indices;
    u32 error;
    i32 sum[3];                 // blue, green, red: pixel minus entry
};

} // namespace

static inline u32 Pack565Down (u32 rgb) {
    u32 r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    return ((31 * r / 255) << 11) | ((63 * g / 255) << 5) | (31 * b / 255);
}

static inline u32 Pack565Up (u32 rgb) {
    u32 r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    return (((31 * r + 254) / 255) << 11) | (((63 * g + 254) / 255) << 5) | ((31 * b + 254) / 255);
}

// The RGB 565 value that the decoder widens to exactly this colour, or
// 0xFFFFFFFF when there is none.
static inline u32 Pack565Exact (u32 rgb) {
    u32 r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    u32 c = (EQ_DN(5, 8, r) << 11) | (EQ_DN(6, 8, g) << 5) | EQ_DN(5, 8, b);
    bool exact = EQ_UP(8, 5, c >> 11) == r && EQ_UP(8, 6, (c >> 5) & 0x3F) == g && EQ_UP(8, 5, c & 0x1F) == b;
    return exact ? c : 0xFFFFFFFF;
}

static inline i32 AbsDiff (i32 a, i32 b) {
    i32 d = a - b;
    return d < 0 ? -d : d;
}

// The distance of lane i from an entry: components are below 2^24, so the
// sum stays below 2^27.
static inline i32 Distance (const DxtColorSet & set, unsigned i, const DxtEntry & entry) {
    return AbsDiff(set.ycc[2][i], entry.ycc[2]) + 2 * AbsDiff(set.ycc[0][i], entry.ycc[0])
         + AbsDiff(set.ycc[1][i], entry.ycc[1]);
}

static inline void Distances (i32 (&dist)[16], const DxtColorSet & set, const DxtEntry & entry) {
    for (unsigned i = 0; i < 16; ++i)
        dist[i] = Distance(set, i, entry);
}

// Indexes the pixels against the palette the decoder will build from these
// end points, measuring in the encoder's colour space; the lowest index wins
// a tie. Only a block whose error is below the bound can become the best
// one, so a worse block returns false as soon as its error is known, with
// the trial left unfilled.
static bool EvaluateTrial (DxtColorTrial * trial, const DxtColorSet & set, u32 endpoint0, u32 endpoint1, u32 bound) {
    bool transparent = set.transparent;
    u32 endpoint[2]  = { endpoint0, endpoint1 };
    if (endpoint[0] != endpoint[1])
        ASSERT_TEXT((endpoint[0] > endpoint[1]) == (!transparent), "(endpoint[0] > endpoint[1]) == (!transparent)");

    unsigned entries = transparent ? 3 : 4;
    DxtEntry pal[4];
    EntryPalette(pal, endpoint0, endpoint1, entries);

    // Pixels that are not opaque keep index 3.
    u32 indices   = transparent ? ~set.opaqueMask : 0;
    u32 error     = 0;
    u32 counts[4] = { 0, 0, 0, 0 };
    if (set.few) {
        unsigned best[DXT_FEW_COLORS];
        for (unsigned i = 0; i < set.lanes; ++i) {
            i32 bestDist = Distance(set, i, pal[0]);
            best[i]      = 0;
            for (unsigned e = 1; e < entries; ++e) {
                i32 dist = Distance(set, i, pal[e]);
                if (dist < bestDist) {
                    bestDist = dist;
                    best[i]  = e;
                }
            }
            error += (u32)bestDist * set.weight[i];
        }
        if (error >= bound)
            return false;
        for (unsigned i = 0; i < set.lanes; ++i) {
            indices |= (best[i] * 0x55555555) & set.laneMask[i];
            counts[best[i]] += set.weight[i];
        }
    }
    else {
        i32 bestDist[16], bestIndex[16];
        Distances(bestDist, set, pal[0]);
        for (i32 & index : bestIndex)
            index = 0;
        for (unsigned e = 1; e < entries; ++e) {
            i32 dist[16];
            Distances(dist, set, pal[e]);
            for (unsigned i = 0; i < 16; ++i) {
                i32 closer   = -(i32)(dist[i] < bestDist[i]);     // all ones or zero
                bestDist[i]  = (dist[i] & closer) | (bestDist[i] & ~closer);
                bestIndex[i] = ((i32)e & closer) | (bestIndex[i] & ~closer);
            }
        }
        for (unsigned i = 0; i < 16; ++i)
            error += (u32)bestDist[i];
        error -= (16 - set.count) * (u32)bestDist[0];
        if (error >= bound)
            return false;
        for (unsigned i = 0; i < set.count; ++i) {
            indices |= (u32)bestIndex[i] << (2 * set.pixel[i]);
            ++counts[bestIndex[i]];
        }
    }

    // The sum of pixel minus entry is the pixels' sum minus the entries'.
    for (unsigned ch = 0; ch < 3; ++ch) {
        i32 sum = set.bgrSum[ch];
        for (unsigned e = 0; e < entries; ++e)
            sum -= (i32)counts[e] * pal[e].bgr[ch];
        trial->sum[ch] = sum;
    }
    trial->endpoint[0] = endpoint0;
    trial->endpoint[1] = endpoint1;
    trial->indices     = indices;
    trial->error       = error;
    return true;
}

static inline void OrderEndpoints (u32 * endpoint0, u32 * endpoint1, bool transparent) {
    if (transparent ? *endpoint0 > *endpoint1 : *endpoint0 < *endpoint1) {
        u32 swap   = *endpoint0;
        *endpoint0 = *endpoint1;
        *endpoint1 = swap;
    }
}

// Least-squares line of one component against the main one, read off at
// the main component's extremes. The sums are exact integers (components
// are below 2^24, sixteen pixels at most), scaled by n; only the slope and
// the line are computed in double.
static void FitLine (u32 (&ends)[2], const DxtColorSet & set, unsigned axis, unsigned other, u32 lo, u32 hi) {
    i64 n = set.count;
    i64 sx = 0, sy = 0, sxx = 0, sxy = 0;
    unsigned lanes = set.few ? set.lanes : set.count;
    for (unsigned i = 0; i < lanes; ++i) {
        i64 w = set.few ? set.weight[i] : 1;
        i64 x = set.ycc[axis][i], y = set.ycc[other][i];
        sx += w * x;
        sy += w * y;
        sxx += w * x * x;
        sxy += w * x * y;
    }
    // n * sum (x - mean)^2 and n * sum (x - mean) y.
    i64 varN = n * sxx - sx * sx;
    i64 covN = n * sxy - sx * sy;
    double slope = 0, intercept = (double)sy / (double)n;
    if (varN >= n) {
        slope = (double)covN / (double)varN;
        if (fabs(slope) > 100)
            slope = 0;
        else
            intercept = ((double)sy - slope * (double)sx) / (double)n;
    }
    double at[2] = { intercept + slope * (double)lo, intercept + slope * (double)hi };
    for (unsigned e = 0; e < 2; ++e)
        ends[e] = at[e] <= 0 ? 0 : at[e] >= 4294967295.0 ? 0xFFFFFFFF : (u32)at[e];
}

static void EncodeColor (u32 (&words)[2], const u32 (&pixels)[16], u32 threshold) {
    DxtColorSet set;
    set.count      = 0;
    set.opaqueMask = 0;
    set.few        = true;
    set.lanes      = 0;
    i32 sum[3]     = { 0, 0, 0 };
    u32 rgb[16];
    u32 colors[DXT_FEW_COLORS];
    for (unsigned i = 0; i < 16; ++i) {
        u32 p = pixels[i];
        if ((p >> 24) < threshold)
            continue;
        p &= 0x00FFFFFF;
        u32 field = 3u << (2 * i);
        set.opaqueMask |= field;
        set.pixel[set.count] = (u8)i;
        rgb[set.count++]     = p;
        sum[0] += (i32)(p & 0xFF);
        sum[1] += (i32)((p >> 8) & 0xFF);
        sum[2] += (i32)(p >> 16);

        if (!set.few)
            continue;
        unsigned lane = 0;
        while (lane < set.lanes && colors[lane] != p)
            ++lane;
        if (lane == set.lanes) {
            if (lane == DXT_FEW_COLORS) {
                set.few = false;
                continue;
            }
            colors[lane]       = p;
            set.weight[lane]   = 0;
            set.laneMask[lane] = 0;
            ++set.lanes;
        }
        ++set.weight[lane];
        set.laneMask[lane] |= field;
    }

    if (!set.count) {
        // Nothing shows: keep pixel 0's colour in the block all the same, in
        // three-colour order so that index 3 is transparent.
        u32 p = pixels[0];
        u32 c = (EQ_DN(5, 8, (p >> 16) & 0xFF) << 11) | (EQ_DN(6, 8, (p >> 8) & 0xFF) << 5) | EQ_DN(5, 8, p & 0xFF);
        u32 c0 = c ? c - 1 : 0;
        u32 c1 = c ? c : 1;
        words[0] = c0 | (c1 << 16);
        words[1] = 0xFFFFFFFF;
        return;
    }
    set.transparent = set.count < 16;
    for (unsigned ch = 0; ch < 3; ++ch)
        set.bgrSum[ch] = sum[ch];

    u32 endpoint0, endpoint1;
    if (set.few && set.lanes == 1) {
        // The line through one point is the point: both end points are the
        // colour itself, rounded down and up.
        u32 ycc[3];
        RgbToYcc(colors[0], ycc);
        for (unsigned k = 0; k < 3; ++k)
            set.ycc[k][0] = (i32)ycc[k];
        u32 back  = YccToRgb(ycc);
        endpoint0 = Pack565Down(back);
        endpoint1 = Pack565Up(back);
        // Rounding by 31/255 does not undo the decoder's widening: red 49
        // (level 6) rounds down to level 5, and the refinement may stop at
        // a third of a level off. A colour that RGB 565 holds exactly is
        // its own level both ways, so that the end points meet below and
        // the block decodes to it unchanged; a flat texture keeps its
        // colour in every mip level it is filtered into.
        u32 exact = Pack565Exact(colors[0]);
        if (exact != 0xFFFFFFFF)
            endpoint0 = endpoint1 = exact;
    }
    else {
        unsigned lanes = set.few ? set.lanes : 16;
        const u32 * source = set.few ? colors : rgb;
        for (unsigned i = set.count; i < 16; ++i)
            rgb[i] = rgb[0];
        for (unsigned i = 0; i < lanes; ++i) {
            i32 v[3];
            YccOf((i32)(source[i] >> 16), (i32)((source[i] >> 8) & 0xFF), (i32)(source[i] & 0xFF), v);
            set.ycc[0][i] = v[0];
            set.ycc[1][i] = v[1];
            set.ycc[2][i] = v[2];
        }
        i32 lo[3], hi[3];
        for (unsigned k = 0; k < 3; ++k) {
            lo[k] = hi[k] = set.ycc[k][0];
            for (unsigned i = 1; i < lanes; ++i) {
                i32 v = set.ycc[k][i];
                lo[k] = v < lo[k] ? v : lo[k];
                hi[k] = v > hi[k] ? v : hi[k];
            }
        }

        // Luma counts double in the distance, so it counts double in the
        // choice of the axis too.
        u32 rangeY = 2 * (u32)(hi[0] - lo[0]), rangeCb = (u32)(hi[1] - lo[1]), rangeCr = (u32)(hi[2] - lo[2]);
        unsigned axis = (rangeCr > rangeY && rangeCr > rangeCb) ? 2 : rangeCb > rangeY ? 1 : 0;

        u32 ends[2][3];
        ends[0][axis] = (u32)lo[axis];
        ends[1][axis] = (u32)hi[axis];
        for (unsigned other = 0; other < 3; ++other) {
            if (other == axis)
                continue;
            u32 line[2];
            FitLine(line, set, axis, other, (u32)lo[axis], (u32)hi[axis]);
            ends[0][other] = line[0];
            ends[1][other] = line[1];
        }

        // Rounding the low end down and the high end up keeps the pixels
        // inside the span of the stored end points.
        endpoint0 = Pack565Down(YccToRgb(ends[0]));
        endpoint1 = Pack565Up(YccToRgb(ends[1]));
    }
    if (endpoint0 == endpoint1) {
        if ((endpoint1 & 0x1F) == 0x1F)
            endpoint0 -= 1;
        else
            endpoint1 += 1;
    }
    OrderEndpoints(&endpoint0, &endpoint1, set.transparent);

    // Coordinate descent: one unit of one channel of one end point at a
    // time, toward where the pixels lie from their entries.
    static const u32 s_unit[3] = { 0x0001, 0x0020, 0x0800 };
    static const u32 s_mask[3] = { 0x001F, 0x07E0, 0xF800 };
    const u32 goodEnough = set.count * 0x80000;
    DxtColorTrial best = {}, trial;
    best.error = 0xFFFFFFFF;
    for (unsigned t = 0;;) {
        if (EvaluateTrial(&trial, set, endpoint0, endpoint1, best.error)) {
            best = trial;
            if (best.error < goodEnough)
                break;
            if (t)
                --t;
        }
        if (t >= 6)
            break;

        unsigned channel = t >> 1;
        unsigned which   = t & 1;
        u32 moved = best.endpoint[which];
        u32 step  = best.sum[channel] > 0 ? moved + s_unit[channel] : moved - s_unit[channel];
        moved     = (moved & ~s_mask[channel]) | (step & s_mask[channel]);
        endpoint0 = which == 0 ? moved : best.endpoint[0];
        endpoint1 = which == 1 ? moved : best.endpoint[1];
        OrderEndpoints(&endpoint0, &endpoint1, set.transparent);
        ++t;
    }

    words[0] = best.endpoint[0] | (best.endpoint[1] << 16);
    words[1] = best.indices;
}

//============================================================================
// Encoding a block
//============================================================================
void ImgDxtEncodeBlock (u32 * words, unsigned * count, u32 (&pixels)[16], unsigned alphaEnc, unsigned colorMode) {
    switch (colorMode) {
        case IMG_DXT_COLOR_PLAIN:
        case IMG_DXT_COLOR_PREMULT:
        case IMG_DXT_COLOR_BRIGHTNESS:
        case IMG_DXT_COLOR_NONE:
            break;
        DEFAULT_FATAL(colorMode);
    }

    if (colorMode == IMG_DXT_COLOR_BRIGHTNESS) {
        for (unsigned i = 0; i < 16; ++i) {
            u32 p = pixels[i];
            u32 r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            u32 m = r > g ? r : g;
            m     = m > b ? m : b;
            pixels[i] = (m << 24) | (p & 0x00FFFFFF);
        }
    }

    u32 alpha[2];
    bool alphaBlock = false;
    switch (alphaEnc) {
        case IMG_DXT_ALPHA_NONE:
        case IMG_DXT_ALPHA_1BIT:
            break;
        case IMG_DXT_ALPHA_EXPLICIT:
            EncodeExplicitAlpha(alpha, pixels);
            alphaBlock = true;
            break;
        case IMG_DXT_ALPHA_INTERP:
            EncodeInterpAlpha(alpha, pixels);
            alphaBlock = true;
            break;
        DEFAULT_FATAL(alphaEnc);
    }
    if (alphaBlock) {
        words[0] = alpha[0];
        words[1] = alpha[1];
    }
    if (colorMode == IMG_DXT_COLOR_NONE) {
        *count = 2;
        return;
    }

    if (colorMode == IMG_DXT_COLOR_PREMULT || colorMode == IMG_DXT_COLOR_BRIGHTNESS) {
        // The colour must match the alphas the decoder will see, not the
        // ones it was given.
        if (alphaEnc == IMG_DXT_ALPHA_EXPLICIT)
            DecodeExplicitAlpha(pixels, (const u8 *)alpha);
        else if (alphaEnc == IMG_DXT_ALPHA_INTERP)
            ImgDxtDecodeAlpha(pixels, alpha);

        for (unsigned i = 0; i < 16; ++i) {
            u32 p = pixels[i];
            u32 a = p >> 24;
            u32 out = p & 0xFF000000;
            if (colorMode == IMG_DXT_COLOR_PREMULT) {
                for (unsigned shift = 0; shift < 24; shift += 8)
                    out |= ((((p >> shift) & 0xFF) * a + 128) / 255) << shift;
            }
            else if (a) {
                for (unsigned shift = 0; shift < 24; shift += 8) {
                    u32 c = (((p >> shift) & 0xFF) * 255 + a / 2) / a;
                    out |= (c > 255 ? 255 : c) << shift;
                }
            }
            pixels[i] = out;
        }
    }

    u32 * color = alphaBlock ? words + 2 : words;
    u32 colorWords[2];
    EncodeColor(colorWords, pixels, alphaEnc == IMG_DXT_ALPHA_1BIT ? 128 : 0);
    color[0] = colorWords[0];
    color[1] = colorWords[1];
    *count   = alphaBlock ? 4 : 2;
}

//============================================================================
// Solid colour block
//============================================================================
void ImgDxtSolidColorBlock (void * block, u32 color, bool threeColorAllowed) {
    static const u32 s_bits[3]  = { 5, 6, 5 };     // blue, green, red
    static const u32 s_shift[3] = { 0, 5, 11 };
    u32 lower = 0, upper = 0;                      // U and T
    u32 sum = 0, w = 0;
    for (unsigned ch = 0; ch < 3; ++ch) {
        u32 v = (color >> (8 * ch)) & 0xFF;
        u32 q, top, low, high;
        if (s_bits[ch] == 5) {
            q   = (v - v / 32) >> 3;
            top = 31;
            low = EQ_UP(8, 5, q);
            // The top level has no level above it: v sits exactly on it.
            high = q < top ? EQ_UP(8, 5, q + 1) : low;
        }
        else {
            q   = (v - v / 64) >> 2;
            top = 63;
            low = EQ_UP(8, 6, q);
            high = q < top ? EQ_UP(8, 6, q + 1) : low;
        }
        u32 p = q < top ? (v - low) * 12 / (high - low) : 0;

        u32 u, t;
        if (p <= 1)
            u = q, t = q;
        else if (p <= 5)
            u = q, t = q + 1;
        else if (p <= 9)
            u = q + 1, t = q;
        else
            u = q + 1, t = q + 1;
        lower |= u << s_shift[ch];
        upper |= t << s_shift[ch];
        if (u != t) {
            sum += u == q ? p : 12 - p;
            ++w;
        }
    }
    u32 m = w ? (sum + w / 2) / w : 0;

    u32 c0, c1, indices;
    if (threeColorAllowed && (m == 5 || m == 6 || w == 0)) {
        c0      = lower < upper ? lower : upper;
        c1      = lower < upper ? upper : lower;
        indices = 0xAAAAAAAA;
    }
    else {
        if (lower == upper) {
            if (upper == 0xFFFF) {
                lower -= 1;
                m = 12;
            }
            else {
                upper += 1;
                m = 0;
            }
        }
        c0 = lower > upper ? lower : upper;
        c1 = lower > upper ? upper : lower;
        u32 position = c0 == lower ? m : 12 - m;
        u32 index    = position <= 1 ? 0 : position <= 5 ? 2 : position <= 9 ? 3 : 1;
        indices      = index * 0x55555555;
    }

    u32 words[2] = { c0 | (c1 << 16), indices };
    memcpy(block, words, sizeof(words));
}

//============================================================================
// Codings
//============================================================================
bool ImgDxtGetCoding (unsigned format, unsigned * alphaEnc, unsigned * colorMode) {
    static const struct {
        u8 alphaEnc;
        u8 colorMode;
    } s_codings[] = {
        { IMG_DXT_ALPHA_1BIT,     IMG_DXT_COLOR_PLAIN },       // DXT1
        { IMG_DXT_ALPHA_EXPLICIT, IMG_DXT_COLOR_PREMULT },     // DXT2
        { IMG_DXT_ALPHA_EXPLICIT, IMG_DXT_COLOR_PLAIN },       // DXT3
        { IMG_DXT_ALPHA_INTERP,   IMG_DXT_COLOR_PREMULT },     // DXT4
        { IMG_DXT_ALPHA_INTERP,   IMG_DXT_COLOR_PLAIN },       // DXT5
        { IMG_DXT_ALPHA_INTERP,   IMG_DXT_COLOR_NONE },        // DXTA
        { IMG_DXT_ALPHA_INTERP,   IMG_DXT_COLOR_BRIGHTNESS },  // DXTL
        { IMG_DXT_ALPHA_INTERP,   IMG_DXT_COLOR_PLAIN },       // DXTN: its converters arrange the channels
    };
    static_assert(arrsize(s_codings) == GR_FORMAT_DXTN - GR_FORMAT_DXT1 + 1, "one coding per compressed format");
    if (format < GR_FORMAT_DXT1 || format > GR_FORMAT_DXTN)
        return false;
    *alphaEnc  = s_codings[format - GR_FORMAT_DXT1].alphaEnc;
    *colorMode = s_codings[format - GR_FORMAT_DXT1].colorMode;
    return true;
}
