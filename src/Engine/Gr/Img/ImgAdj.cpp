// ImgAdj: recolouring of images in place through a 3 x 4 colour matrix, the ready-made adjustments and the per-format adjusters.
#include "Engine/Gr/Img/ImgAdj.h"
#include "Engine/Gr/Img/ImgDxt.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Img/ImgInt.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"

#include <math.h>
#include <stdint.h>

//============================================================================
// The registry of adjusters, keyed by format.
//============================================================================
static THash<CImgColorAdjuster> & AdjRegistry () {
    static THash<CImgColorAdjuster> s_colorAdjusters;
    return s_colorAdjusters;
}

CImgColorAdjuster::CImgColorAdjuster (unsigned format) : m_format(format), m_link() {
    HashRegisterStatic(AdjRegistry(), this, format);
}

static const CImgColorAdjuster * AdjFind (unsigned format) {
    return (const CImgColorAdjuster *)AdjRegistry().FindIf(format, [format](void * node) {
        return ((const CImgColorAdjuster *)node)->m_format == format;
    });
}

//============================================================================
// Matrices. They are built in double precision and kept as floats, so that a
// chain of adjustments gives the same entries on every machine.
//============================================================================
void ImgAdjMatrixIdentity (ImgAdjMatrix * matrix) {
    for (unsigned k = 0; k < 3; ++k) {
        for (unsigned c = 0; c < 4; ++c)
            matrix->m[k][c] = k == c ? 1.0f : 0.0f;
    }
}

void ImgAdjMatrixConcat (const ImgAdjMatrix & adjustment, ImgAdjMatrix * matrix) {
    // Copies of both: a caller may concatenate a matrix onto itself.
    const ImgAdjMatrix a = adjustment;
    const ImgAdjMatrix m = *matrix;
    for (unsigned k = 0; k < 3; ++k) {
        for (unsigned c = 0; c < 4; ++c) {
            double sum = (double)a.m[k][0] * m.m[0][c] + (double)a.m[k][1] * m.m[1][c]
                       + (double)a.m[k][2] * m.m[2][c];
            // The implicit fourth row (0, 0, 0, 1) carries the adjustment's offset.
            if (c == 3)
                sum += a.m[k][3];
            matrix->m[k][c] = (float)sum;
        }
    }
}

static void AdjClear (ImgAdjMatrix * adjustment) {
    MemSet(adjustment, 0, sizeof(*adjustment));
}

void ImgAdjBrightnessContrast (float offsetBlue, float offsetGreen, float offsetRed, float contrast,
                               ImgAdjMatrix * matrix) {
    // Contrast scales about mid-grey 128; the offsets shift by 256 per unit.
    const float offsets[3] = { offsetBlue, offsetGreen, offsetRed };
    ImgAdjMatrix adjustment;
    AdjClear(&adjustment);
    for (unsigned k = 0; k < 3; ++k) {
        adjustment.m[k][k] = contrast;
        adjustment.m[k][3] = (float)((2.0 * offsets[k] + 1.0 - contrast) * 128.0);
    }
    ImgAdjMatrixConcat(adjustment, matrix);
}

void ImgAdjBrightnessContrast2 (float offset, float contrast, ImgAdjMatrix * matrix) {
    ImgAdjBrightnessContrast(offset, offset, offset, contrast, matrix);
}

void ImgAdjColorScale (float scaleBlue, float scaleGreen, float scaleRed, ImgAdjMatrix * matrix) {
    ImgAdjMatrix adjustment;
    AdjClear(&adjustment);
    adjustment.m[0][0] = scaleBlue;
    adjustment.m[1][1] = scaleGreen;
    adjustment.m[2][2] = scaleRed;
    ImgAdjMatrixConcat(adjustment, matrix);
}

// An orthonormal basis whose first two axes span the colour differences
// (blue against red; green against blue and red) and whose third is grey.
// The constants are the floats of these decimals, not exact square roots, so
// that every build gives the same matrices.
static const float s_adjBasis[3][3] = {
    {  0.707107f,  0.0f,      -0.707107f },
    { -0.408248f,  0.816497f, -0.408248f },
    {  0.57735f,   0.57735f,   0.57735f  },
};

void ImgAdjHueRotate (float angle, float saturation, float value, ImgAdjMatrix * matrix) {
    ImgAdjMatrix basis, rotation, back;
    AdjClear(&basis);
    AdjClear(&back);
    for (unsigned r = 0; r < 3; ++r) {
        for (unsigned c = 0; c < 3; ++c) {
            basis.m[r][c] = s_adjBasis[r][c];
            back.m[r][c]  = s_adjBasis[c][r];
        }
    }

    const float cosine = (float)cos((double)angle);
    const float sine   = (float)sin((double)angle);
    AdjClear(&rotation);
    rotation.m[0][0] = (float)((double)saturation * cosine);
    rotation.m[0][1] = (float)((double)saturation * sine);
    rotation.m[1][0] = (float)(-(double)saturation * sine);
    rotation.m[1][1] = (float)((double)saturation * cosine);
    rotation.m[2][2] = value;

    ImgAdjMatrixConcat(basis, matrix);
    ImgAdjMatrixConcat(rotation, matrix);
    ImgAdjMatrixConcat(back, matrix);
}

//============================================================================
// The pixel core: 16.16 fixed point. Entries are saturated to the i32 range
// and the sums kept in 64 bits, so that a huge weight or offset clamps to 0
// or 255 as intended instead of wrapping into some other colour.
//============================================================================
static i32 AdjToFixed (float value) {
    double scaled = (double)value * 65536.0;
    if (scaled != scaled)
        return 0;
    if (scaled >= 2147483647.0)
        return INT32_MAX;
    if (scaled <= -2147483648.0)
        return INT32_MIN;
    return (i32)scaled;
}

static inline unsigned AdjChannel (const i32 (&row)[4], unsigned blue, unsigned green, unsigned red) {
    i64 t = (i64)row[0] * blue + (i64)row[1] * green + (i64)row[2] * red + row[3];
    if (t < 0)
        t = 0;
    else if (t > 0xFFFFFF)
        t = 0xFFFFFF;
    return (unsigned)(t >> 16);
}

struct AdjBgr {
    unsigned blue, green, red;
};

static inline AdjBgr AdjCore (const ImgAdjFixedMatrix & fixed, unsigned blue, unsigned green, unsigned red) {
    AdjBgr out;
    out.blue  = AdjChannel(fixed.m[0], blue, green, red);
    out.green = AdjChannel(fixed.m[1], blue, green, red);
    out.red   = AdjChannel(fixed.m[2], blue, green, red);
    return out;
}

// The weights add up to 65,793 so that white stays 255 and a grey g stays g.
static inline unsigned AdjLuminance (const AdjBgr & c) {
    return (IMG_ADJ_LUM_RED * c.red + IMG_ADJ_LUM_GREEN * c.green + IMG_ADJ_LUM_BLUE * c.blue) >> 16;
}

static inline unsigned AdjGrey (const ImgAdjFixedMatrix & fixed, unsigned grey) {
    return AdjLuminance(AdjCore(fixed, grey, grey, grey));
}

// An RGB 565 colour (the end points of the DXT blocks too) through the core.
static inline unsigned AdjRgb565 (const ImgAdjFixedMatrix & fixed, unsigned color) {
    AdjBgr out = AdjCore(fixed, EQ_UP(8, 5, color & 0x1F), EQ_UP(8, 6, (color >> 5) & 0x3F),
                         EQ_UP(8, 5, (color >> 11) & 0x1F));
    return EQ_DN(5, 8, out.blue) | (EQ_DN(6, 8, out.green) << 5) | (EQ_DN(5, 8, out.red) << 11);
}

static inline size_t AdjPixelCount (Coord2u dims) {
    return (size_t)dims.x * dims.y;
}

static inline size_t AdjBlockCount (Coord2u dims) {
    return (((size_t)dims.x + 3) >> 2) * (((size_t)dims.y + 3) >> 2);
}

//============================================================================
// Uncompressed adjusters.
//============================================================================
class CImgAdjArgb8888 : public CImgColorAdjuster {
public:
    explicit CImgAdjArgb8888 (unsigned format) : CImgColorAdjuster(format) {}
    void Adjust (void * bits, Coord2u dims, const ImgAdjFixedMatrix & fixed) const override {
        u8 * pixel = (u8 *)bits;
        for (size_t i = AdjPixelCount(dims); i; --i, pixel += 4) {
            AdjBgr out = AdjCore(fixed, pixel[0], pixel[1], pixel[2]);
            pixel[0]   = (u8)out.blue;
            pixel[1]   = (u8)out.green;
            pixel[2]   = (u8)out.red;
        }
    }
};

class CImgAdjArgb4444 : public CImgColorAdjuster {
public:
    explicit CImgAdjArgb4444 (unsigned format) : CImgColorAdjuster(format) {}
    void Adjust (void * bits, Coord2u dims, const ImgAdjFixedMatrix & fixed) const override {
        u16 * pixel = (u16 *)bits;
        for (size_t i = AdjPixelCount(dims); i; --i, ++pixel) {
            unsigned v = *pixel;
            AdjBgr out = AdjCore(fixed, EQ_UP(8, 4, v & 0xF), EQ_UP(8, 4, (v >> 4) & 0xF),
                                 EQ_UP(8, 4, (v >> 8) & 0xF));
            *pixel = (u16)((v & 0xF000) | (EQ_DN(4, 8, out.red) << 8) | (EQ_DN(4, 8, out.green) << 4)
                           | EQ_DN(4, 8, out.blue));
        }
    }
};

// ARGB 1555 keeps its alpha bit; RGB 555 has none and clears the bit.
class CImgAdj555 : public CImgColorAdjuster {
public:
    CImgAdj555 (unsigned format, unsigned keepMask) : CImgColorAdjuster(format), m_keepMask(keepMask) {}
    void Adjust (void * bits, Coord2u dims, const ImgAdjFixedMatrix & fixed) const override {
        u16 * pixel = (u16 *)bits;
        for (size_t i = AdjPixelCount(dims); i; --i, ++pixel) {
            unsigned v = *pixel;
            AdjBgr out = AdjCore(fixed, EQ_UP(8, 5, v & 0x1F), EQ_UP(8, 5, (v >> 5) & 0x1F),
                                 EQ_UP(8, 5, (v >> 10) & 0x1F));
            *pixel = (u16)((v & m_keepMask) | (EQ_DN(5, 8, out.red) << 10) | (EQ_DN(5, 8, out.green) << 5)
                           | EQ_DN(5, 8, out.blue));
        }
    }
private:
    unsigned m_keepMask;
};

class CImgAdjArgb1555 : public CImgAdj555 {
public:
    explicit CImgAdjArgb1555 (unsigned format) : CImgAdj555(format, 0x8000) {}
};

class CImgAdjRgb555 : public CImgAdj555 {
public:
    explicit CImgAdjRgb555 (unsigned format) : CImgAdj555(format, 0) {}
};

class CImgAdjRgb888 : public CImgColorAdjuster {
public:
    explicit CImgAdjRgb888 (unsigned format) : CImgColorAdjuster(format) {}
    void Adjust (void * bits, Coord2u dims, const ImgAdjFixedMatrix & fixed) const override {
        u8 * pixel = (u8 *)bits;
        for (size_t i = AdjPixelCount(dims); i; --i, pixel += 3) {
            AdjBgr out = AdjCore(fixed, pixel[0], pixel[1], pixel[2]);
            pixel[0]   = (u8)out.blue;
            pixel[1]   = (u8)out.green;
            pixel[2]   = (u8)out.red;
        }
    }
};

class CImgAdjRgb565 : public CImgColorAdjuster {
public:
    explicit CImgAdjRgb565 (unsigned format) : CImgColorAdjuster(format) {}
    void Adjust (void * bits, Coord2u dims, const ImgAdjFixedMatrix & fixed) const override {
        u16 * pixel = (u16 *)bits;
        for (size_t i = AdjPixelCount(dims); i; --i, ++pixel)
            *pixel = (u16)AdjRgb565(fixed, *pixel);
    }
};

class CImgAdjAl88 : public CImgColorAdjuster {
public:
    explicit CImgAdjAl88 (unsigned format) : CImgColorAdjuster(format) {}
    void Adjust (void * bits, Coord2u dims, const ImgAdjFixedMatrix & fixed) const override {
        u8 * pixel = (u8 *)bits;
        for (size_t i = AdjPixelCount(dims); i; --i, pixel += 2)
            pixel[0] = (u8)AdjGrey(fixed, pixel[0]);
    }
};

class CImgAdjAl44 : public CImgColorAdjuster {
public:
    explicit CImgAdjAl44 (unsigned format) : CImgColorAdjuster(format) {}
    void Adjust (void * bits, Coord2u dims, const ImgAdjFixedMatrix & fixed) const override {
        u8 * pixel = (u8 *)bits;
        for (size_t i = AdjPixelCount(dims); i; --i, ++pixel) {
            unsigned grey = AdjGrey(fixed, EQ_UP(8, 4, *pixel & 0xF));
            *pixel        = (u8)((*pixel & 0xF0) | EQ_DN(4, 8, grey));
        }
    }
};

class CImgAdj8Bit : public CImgColorAdjuster {
public:
    explicit CImgAdj8Bit (unsigned format) : CImgColorAdjuster(format) {}
    void Adjust (void * bits, Coord2u dims, const ImgAdjFixedMatrix & fixed) const override {
        u8 * pixel = (u8 *)bits;
        for (size_t i = AdjPixelCount(dims); i; --i, ++pixel)
            *pixel = (u8)AdjGrey(fixed, *pixel);
    }
};

//============================================================================
// Compressed adjusters: the end points go through the core and the indices
// follow with bit operations, so that no block is decoded (but DXTL's).
//============================================================================
static inline unsigned AdjGet16 (const u8 * p) {
    return p[0] | (p[1] << 8);
}

static inline u32 AdjGet32 (const u8 * p) {
    return (u32)p[0] | ((u32)p[1] << 8) | ((u32)p[2] << 16) | ((u32)p[3] << 24);
}

// A colour block: end points at bytes 0 and 2, index word at byte 4.
static inline void AdjPutColorBlock (u8 * p, unsigned c0, unsigned c1, u32 indices) {
    p[0] = (u8)c0;
    p[1] = (u8)(c0 >> 8);
    p[2] = (u8)c1;
    p[3] = (u8)(c1 >> 8);
    p[4] = (u8)indices;
    p[5] = (u8)(indices >> 8);
    p[6] = (u8)(indices >> 16);
    p[7] = (u8)(indices >> 24);
}

// A four-colour block stays one: larger end point first. Swapping the end
// points swaps entries 0 with 1 and 2 with 3, which flipping each index's low
// bit undoes. Equal end points leave no four-colour order, and index 3 would
// read as transparent in a three-colour block: every pixel takes entry 0.
static void AdjStoreFourColor (u8 * p, unsigned e0, unsigned e1, u32 indices) {
    if (e0 > e1)
        AdjPutColorBlock(p, e0, e1, indices);
    else if (e0 < e1)
        AdjPutColorBlock(p, e1, e0, indices ^ 0x55555555);
    else
        AdjPutColorBlock(p, e0, e1, 0);
}

class CImgAdjDxt1 : public CImgColorAdjuster {
public:
    explicit CImgAdjDxt1 (unsigned format) : CImgColorAdjuster(format) {}
    void Adjust (void * bits, Coord2u dims, const ImgAdjFixedMatrix & fixed) const override {
        u8 * block = (u8 *)bits;
        for (size_t i = AdjBlockCount(dims); i; --i, block += 8) {
            unsigned c0      = AdjGet16(block);
            unsigned c1      = AdjGet16(block + 2);
            u32      indices = AdjGet32(block + 4);
            unsigned e0      = AdjRgb565(fixed, c0);
            unsigned e1      = AdjRgb565(fixed, c1);
            if (c0 > c1)
                AdjStoreFourColor(block, e0, e1, indices);
            else if (e0 < e1)
                AdjPutColorBlock(block, e0, e1, indices);
            else {
                // Smaller first keeps the three-colour mode; exchanging the
                // end points exchanges indices 0 and 1 (high bit clear: flip
                // the low bit), while the mid-point 2 and transparent 3 stay.
                AdjPutColorBlock(block, e1, e0, indices ^ (~(indices >> 1) & 0x55555555));
            }
        }
    }
};

class CImgAdjDxt2To5 : public CImgColorAdjuster {
public:
    explicit CImgAdjDxt2To5 (unsigned format) : CImgColorAdjuster(format) {}
    void Adjust (void * bits, Coord2u dims, const ImgAdjFixedMatrix & fixed) const override {
        // The alpha half (bytes 0 to 7) is left as it is.
        u8 * color = (u8 *)bits + 8;
        for (size_t i = AdjBlockCount(dims); i; --i, color += 16) {
            AdjStoreFourColor(color, AdjRgb565(fixed, AdjGet16(color)), AdjRgb565(fixed, AdjGet16(color + 2)),
                              AdjGet32(color + 4));
        }
    }
};

// The brightness lives in the alpha block, so the colours are only known
// after decoding: this format alone is decoded and encoded again.
class CImgAdjDxtL : public CImgColorAdjuster {
public:
    explicit CImgAdjDxtL (unsigned format) : CImgColorAdjuster(format) {}
    void Adjust (void * bits, Coord2u dims, const ImgAdjFixedMatrix & fixed) const override {
        u8 * block = (u8 *)bits;
        for (size_t i = AdjBlockCount(dims); i; --i) {
            u32 pixels[16];
            ImgDxtDecodeBlock(pixels, block, IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_BRIGHTNESS);
            for (u32 & pixel : pixels) {
                AdjBgr out = AdjCore(fixed, pixel & 0xFF, (pixel >> 8) & 0xFF, (pixel >> 16) & 0xFF);
                pixel      = (pixel & 0xFF000000) | (out.red << 16) | (out.green << 8) | out.blue;
            }
            u32      words[4];
            unsigned count = 0;
            ImgDxtEncodeBlock(words, &count, pixels, IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_BRIGHTNESS);
            MemCopy(block, words, count * sizeof(u32));
            block += count * sizeof(u32);
        }
    }
};

// The registrations, in this order.
static const CImgAdjArgb8888 s_adjArgb8888(GR_FORMAT_ARGB8888);
static const CImgAdjArgb8888 s_adjXrgb8888(GR_FORMAT_XRGB8888);
static const CImgAdjArgb4444 s_adjArgb4444(GR_FORMAT_ARGB4444);
static const CImgAdjArgb1555 s_adjArgb1555(GR_FORMAT_ARGB1555);
static const CImgAdjRgb888   s_adjRgb888(GR_FORMAT_RGB888);
static const CImgAdjRgb565   s_adjRgb565(GR_FORMAT_RGB565);
static const CImgAdjRgb555   s_adjRgb555(GR_FORMAT_RGB555);
static const CImgAdjAl88     s_adjAl88(GR_FORMAT_AL88);
static const CImgAdjAl44     s_adjAl44(GR_FORMAT_AL44);
static const CImgAdj8Bit     s_adjAl8(GR_FORMAT_AL8);
static const CImgAdj8Bit     s_adjL8(GR_FORMAT_L8);
static const CImgAdjDxt1     s_adjDxt1(GR_FORMAT_DXT1);
static const CImgAdjDxt2To5  s_adjDxt2(GR_FORMAT_DXT2);
static const CImgAdjDxt2To5  s_adjDxt3(GR_FORMAT_DXT3);
static const CImgAdjDxt2To5  s_adjDxt4(GR_FORMAT_DXT4);
static const CImgAdjDxt2To5  s_adjDxt5(GR_FORMAT_DXT5);
static const CImgAdjDxtL     s_adjDxtL(GR_FORMAT_DXTL);

//============================================================================
// Applying a matrix.
//============================================================================
void ImgAdjApplyMatrix (void * const * bits, unsigned format, Coord2u dims, u32 levels, const ImgAdjMatrix * matrix) {
    ASSERT(ImgFmtClassify(format) & (IMG_FMT_COLOR | IMG_FMT_LUMINANCE));
    ASSERT(!(ImgFmtClassify(format) & IMG_FMT_PALETTED));
    ASSERT(levels);
    ASSERT(matrix);
    const CImgColorAdjuster * adj = AdjFind(format);
    ASSERT(adj);

    ImgAdjFixedMatrix fixed;
    for (unsigned k = 0; k < 3; ++k) {
        for (unsigned c = 0; c < 4; ++c)
            fixed.m[k][c] = AdjToFixed(matrix->m[k][c]);
    }

    Coord2u d = dims;
    for (u32 level = 0; level < levels; ++level) {
        adj->Adjust(bits[level], d, fixed);
        d.x = d.x >> 1 ? d.x >> 1 : 1;
        d.y = d.y >> 1 ? d.y >> 1 : 1;
    }
}
