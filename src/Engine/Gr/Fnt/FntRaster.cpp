// FntRaster: turning a text's glyph coverage into texture pages: colour ramps, effect converters, bands and their quads.
#include "Engine/Gr/Fnt/FntRaster.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Gr/Img/ImgFmt.h"

#include <new>
#include <stddef.h>
#include <string.h>
#include <type_traits>

//============================================================================
// Colour ramps
//============================================================================
static FntPixelProc s_pixelProc = ImgFmtConvert;

static THash<FntRamp> & RampCache () {
    static THash<FntRamp> s_ramps(offsetof(FntRamp, m_link));
    return s_ramps;
}

void FntColorSetConverter (FntPixelProc proc) {
    s_pixelProc = proc ? proc : ImgFmtConvert;
}

static u32 RampHash (u32 format, u32 color, const u8 alphaLevels[2], const u8 colorLevels[2]) {
    return format + (color & 0xFF) + (color >> 8 & 0xFF) + (color >> 16 & 0xFF) + (color >> 24) + alphaLevels[0]
         + alphaLevels[1] + colorLevels[0] + colorLevels[1];
}

namespace {
struct RampRgb {
    int c[3];   // red, green, blue
};
} // namespace

static u32 RampAlpha (u32 alpha, u32 low, u32 high, u32 coverage) {
    if (coverage <= low)
        return 0;
    if (coverage >= high)
        return alpha;
    return alpha * (coverage - low) / (high - low);
}

static RampRgb RampBlend (const RampRgb & from, const RampRgb & to, int step, int denom) {
    ASSERT(denom);
    RampRgb out;
    for (unsigned i = 0; i < 3; ++i)
        out.c[i] = from.c[i] + (to.c[i] - from.c[i]) * step / denom;
    return out;
}

static u32 RampPixel (u32 format, u32 alpha, const RampRgb & rgb) {
    return s_pixelProc(format, GR_FORMAT_ARGB8888, alpha << 24 | (u32)rgb.c[0] << 16 | (u32)rgb.c[1] << 8 | (u32)rgb.c[2]);
}

static void RampBuild (FntRamp * ramp) {
    u32     alpha = ramp->color >> 24;
    u32     low   = ramp->alphaLevels[0];
    u32     high  = ramp->alphaLevels[1];
    int     dimEnd      = ramp->colorLevels[0];
    int     brightStart = ramp->colorLevels[1];
    RampRgb color = { { (int)(ramp->color >> 16 & 0xFF), (int)(ramp->color >> 8 & 0xFF), (int)(ramp->color & 0xFF) } };

    // Ink below the high alpha level is darkened towards the dim end; ink
    // past the bright start is lifted towards a lighter tint of the colour.
    int     dimLevel = (int)high < dimEnd ? (int)high : dimEnd;
    RampRgb dim, bright;
    for (unsigned i = 0; i < 3; ++i) {
        // A dim end of 0 leaves no room to darken: the colour stays.
        dim.c[i]   = dimEnd ? color.c[i] * dimLevel / dimEnd : color.c[i];
        int others = color.c[(i + 1) % 3] > color.c[(i + 2) % 3] ? color.c[(i + 1) % 3] : color.c[(i + 2) % 3];
        int lifted = (others + 5 * color.c[i]) / 3;
        bright.c[i] = lifted < 255 ? lifted : 255;
    }

    RampRgb colors[256];
    u32     alphas[256];
    for (int j = 0; j < 256; ++j) {
        alphas[j] = RampAlpha(alpha, low, high, (u32)j);
        if (j <= (int)high)
            colors[j] = dim;
        else if (j <= dimEnd)
            colors[j] = RampBlend(dim, color, j - (int)high, dimEnd - (int)high);
        else if (j <= brightStart)
            colors[j] = RampBlend(color, bright, j - dimEnd, brightStart - dimEnd);
        else
            colors[j] = bright;
        ramp->m_ramp[FONT_RAMP_NORMAL + j] = RampPixel(ramp->format, alphas[j], colors[j]);
    }

    for (u32 blackIndex = 0; blackIndex < 16; ++blackIndex) {
        u32 under = alphas[16 * blackIndex];
        for (u32 index = 0; index < 256; ++index) {
            u32     over     = alphas[index];
            u32     combined = 255 - (255 - under) * (255 - over) / 255;
            RampRgb rgb      = colors[index];
            // The dark layer adds alpha but no colour: the glyph's colour is
            // thinned by the share of the combined alpha that is its own.
            if (combined) {
                for (unsigned i = 0; i < 3; ++i)
                    rgb.c[i] = (int)((u32)rgb.c[i] * over / combined);
            }
            u32 * table = ramp->m_ramp + FONT_RAMP_BLENDED_BLACK + 256 * blackIndex;
            table[index] = RampPixel(ramp->format, combined, rgb);
            ASSERT_TEXT(blackIndex || table[index] == ramp->m_ramp[FONT_RAMP_NORMAL + index],
                        "blackIndex || (m_ramp[index + FONT_RAMP_BLENDED_BLACK] == m_ramp[index + FONT_RAMP_NORMAL])");
        }
    }
}

const FntRamp * FntColorGet (u32 format, u32 color, const u8 alphaLevels[2], const u8 colorLevels[2]) {
    THash<FntRamp> & cache = RampCache();
    if (!cache.SlotCount())
        cache.HashSetSlotCount(8);
    u32       hash = RampHash(format, color, alphaLevels, colorLevels);
    FntRamp * ramp = (FntRamp *)cache.FindIf(hash, [&](void * node) {
        const FntRamp * r = (const FntRamp *)node;
        return r->format == format && r->color == color && r->alphaLevels[0] == alphaLevels[0]
            && r->alphaLevels[1] == alphaLevels[1] && r->colorLevels[0] == colorLevels[0]
            && r->colorLevels[1] == colorLevels[1];
    });
    if (ramp) {
        ramp->age = 0;
        return ramp;
    }
    ramp                 = new (MEM_ALLOC(sizeof(FntRamp))) FntRamp;
    ramp->format         = format;
    ramp->color          = color;
    ramp->alphaLevels[0] = alphaLevels[0];
    ramp->alphaLevels[1] = alphaLevels[1];
    ramp->colorLevels[0] = colorLevels[0];
    ramp->colorLevels[1] = colorLevels[1];
    ramp->age            = 0;
    RampBuild(ramp);
    cache.HashAdd(ramp, hash);
    return ramp;
}

static void RampFree (FntRamp * ramp) {
    RampCache().HashRemove(ramp);
    ramp->~FntRamp();
    MemFree(ramp);
}

void FntColorAge (bool all) {
    THash<FntRamp> & cache = RampCache();
    for (FntRamp * ramp = cache.Head(), * next; ramp; ramp = next) {
        next = cache.Next(ramp);
        if (all || ++ramp->age > FONT_RAMP_MAX_AGE)
            RampFree(ramp);
    }
}

unsigned FntColorCount () {
    unsigned count = 0;
    for (FntRamp * ramp = RampCache().Head(); ramp; ramp = RampCache().Next(ramp))
        ++count;
    return count;
}

// The device ages the glyph cache once per frame and empties it when its last device goes.
void GrGlyphCacheAge (bool freeAll) {
    FntColorAge(freeAll);
}

//============================================================================
// Effect converters
//============================================================================
static THash<CFntConverter> & ConverterRegistry () {
    static THash<CFntConverter> s_registry;
    return s_registry;
}

static u32 ConverterHash (u32 bytes, u32 effects) {
    return effects << 2 ^ bytes;
}

CFntConverter::CFntConverter (u32 bytes, u32 effects) : m_bytes(0), m_effects(0) {
    GrFontConverterRegister(this, bytes, effects);
}

void GrFontConverterRegister (CFntConverter * converter, u32 bytes, u32 effects) {
    converter->m_bytes   = bytes;
    converter->m_effects = effects;
    HashRegisterStatic(ConverterRegistry(), converter, ConverterHash(bytes, effects));
}

const CFntConverter * FntConverterFind (u32 bytes, u32 effects) {
    return (const CFntConverter *)ConverterRegistry().FindIf(ConverterHash(bytes, effects), [&](void * node) {
        const CFntConverter * conv = (const CFntConverter *)node;
        return conv->m_bytes == bytes && conv->m_effects == effects;
    });
}

namespace {

// The ramp entry of the texel at (x, y) for one effect; each reads only the
// coverage inside the band, so the band's edges count as empty.
template <u32 EFFECTS>
u32 FntConvEntry (const u8 * coverage, Coord2u dims, u32 x, u32 y) {
    u32 c = coverage[y * dims.x + x];
    if constexpr (EFFECTS == 0) {
        return FONT_RAMP_NORMAL + c;
    }
    else if constexpr (EFFECTS == FONT_EFFECT_BOLD) {
        // Thickened to the right: a texel takes its left neighbour's stronger ink.
        u32 left = x ? coverage[y * dims.x + x - 1] : 0;
        return FONT_RAMP_NORMAL + (left && left >= c ? left : c);
    }
    else if constexpr (EFFECTS == FONT_EFFECT_INVERTED) {
        return FONT_RAMP_NORMAL + 255 - c;
    }
    else if constexpr (EFFECTS == FONT_EFFECT_OUTLINE || EFFECTS == FONT_EFFECT_GLOW) {
        constexpr int reach = EFFECTS == FONT_EFFECT_OUTLINE ? 1 : 2;
        u32           sum   = 0;
        for (int dy = -reach; dy <= reach; ++dy) {
            int row = (int)y + dy;
            if (row < 0 || row >= (int)dims.y)
                continue;
            for (int dx = -reach; dx <= reach; ++dx) {
                int column = (int)x + dx;
                if (column >= 0 && column < (int)dims.x)
                    sum += coverage[row * dims.x + column];
            }
        }
        u32 table;
        if constexpr (EFFECTS == FONT_EFFECT_OUTLINE) {
            if (sum >= 512)
                table = 15;
            else if (sum > 1)
                table = sum / 32;
            else
                return FONT_RAMP_NORMAL + c;
        }
        else {
            if (sum / 12 >= 256)
                table = 15;
            else if (sum / 12 >= 1)
                table = sum / 192;
            else
                return FONT_RAMP_NORMAL + c;
        }
        return FONT_RAMP_BLENDED_BLACK + 256 * table + c;
    }
    else {
        static_assert(EFFECTS == FONT_EFFECT_SHADOW || EFFECTS == FONT_EFFECT_LOWER_SHADOW);
        u32 b = 0;
        if (EFFECTS == FONT_EFFECT_SHADOW && x && y)
            b = coverage[(y - 1) * dims.x + x - 1];
        else if (EFFECTS == FONT_EFFECT_LOWER_SHADOW && x + 1 < dims.x && y + 1 < dims.y)
            b = coverage[(y + 1) * dims.x + x + 1];
        return b ? FONT_RAMP_BLENDED_BLACK + 256 * (b / 16) + c : FONT_RAMP_NORMAL + c;
    }
}

template <u32 BYTES, u32 EFFECTS>
class TFntConverter : public CFntConverter {
public:
    TFntConverter () : CFntConverter(BYTES, EFFECTS) {}
    void Convert (void * dest, u32 destPitch, const u8 * coverage, Coord2u dims, const u32 * ramp) const override {
        if constexpr (EFFECTS == 0) {
            ConvertPlain(dest, destPitch, coverage, dims, ramp);
            return;
        }
        for (u32 y = 0; y < dims.y; ++y) {
            for (u32 x = 0; x < dims.x; ++x) {
                u32    texel = ramp[FntConvEntry<EFFECTS>(coverage, dims, x, y)];
                size_t at    = (size_t)y * destPitch + x;
                if constexpr (BYTES == 1)
                    ((u8 *)dest)[at] = (u8)texel;
                else if constexpr (BYTES == 2)
                    ((u16 *)dest)[at] = (u16)texel;
                else
                    ((u32 *)dest)[at] = texel;
            }
        }
    }

private:
    typedef std::conditional_t<BYTES == 1, u8, std::conditional_t<BYTES == 2, u16, u32>> Texel;

    // Most of a band is empty: eight empty texels at a time take the one
    // texel of coverage 0 without a lookup each.
    static void ConvertPlain (void * dest, u32 destPitch, const u8 * coverage, Coord2u dims, const u32 * ramp) {
        const Texel empty = (Texel)ramp[FONT_RAMP_NORMAL];
        for (u32 y = 0; y < dims.y; ++y) {
            const u8 * in  = coverage + (size_t)y * dims.x;
            Texel *    out = (Texel *)dest + (size_t)y * destPitch;
            u32        x   = 0;
            for (; x + 8 <= dims.x; x += 8) {
                u64 eight;
                memcpy(&eight, in + x, sizeof(eight));
                if (!eight) {
                    for (u32 i = 0; i < 8; ++i)
                        out[x + i] = empty;
                    continue;
                }
                for (u32 i = 0; i < 8; ++i)
                    out[x + i] = (Texel)ramp[FONT_RAMP_NORMAL + in[x + i]];
            }
            for (; x < dims.x; ++x)
                out[x] = (Texel)ramp[FONT_RAMP_NORMAL + in[x]];
        }
    }
};

} // namespace

// Four-byte pages register plain, inverted and shadowed text twice: the
// lookup takes whichever it meets first, and they convert alike.
static TFntConverter<1, 0>                        s_fntConv1;
static TFntConverter<2, 0>                        s_fntConv2;
static TFntConverter<4, 0>                        s_fntConv3;
static TFntConverter<4, 0>                        s_fntConv4;
static TFntConverter<2, FONT_EFFECT_BOLD>         s_fntConv5;
static TFntConverter<1, FONT_EFFECT_INVERTED>     s_fntConv6;
static TFntConverter<2, FONT_EFFECT_INVERTED>     s_fntConv7;
static TFntConverter<4, FONT_EFFECT_INVERTED>     s_fntConv8;
static TFntConverter<4, FONT_EFFECT_INVERTED>     s_fntConv9;
static TFntConverter<2, FONT_EFFECT_OUTLINE>      s_fntConv10;
static TFntConverter<1, FONT_EFFECT_SHADOW>       s_fntConv11;
static TFntConverter<2, FONT_EFFECT_SHADOW>       s_fntConv12;
static TFntConverter<4, FONT_EFFECT_SHADOW>       s_fntConv13;
static TFntConverter<4, FONT_EFFECT_SHADOW>       s_fntConv14;
static TFntConverter<2, FONT_EFFECT_LOWER_SHADOW> s_fntConv15;
static TFntConverter<2, FONT_EFFECT_GLOW>         s_fntConv16;

void FontConvert (void * const * levelDests, Coord2u bandPos, u32 destWidth, const u8 * const * levelCoverage,
                  Coord2u bandDims, u32 levelCount, u32 effects, const FntRamp * ramp, u32 bytes) {
    ASSERT(destWidth >= bandDims.x);
    u32                   masked = effects & FONT_EFFECT_MASK;
    const CFntConverter * conv   = FntConverterFind(bytes, masked);
    if (!conv) {
        LogPrint(2, "FontConvert(): No converter available for effects 0x%x", masked);
        conv = FntConverterFind(bytes, 0);
    }
    ASSERT(conv);
    for (u32 level = 0; level < levelCount; ++level) {
        u32     width = destWidth >> level ? destWidth >> level : 1;
        Coord2u dims  = { bandDims.x >> level ? bandDims.x >> level : 1, bandDims.y >> level ? bandDims.y >> level : 1 };
        u8 *    dest  = (u8 *)levelDests[level] + (size_t)bytes * ((size_t)(bandPos.y >> level) * width + (bandPos.x >> level));
        conv->Convert(dest, width, levelCoverage[level], dims, ramp->m_ramp);
    }
}

//============================================================================
// Band set
//============================================================================
// At least 4 (the smallest texture side the pages use), at most FONT_MAX_CX.
static u32 BandSide (u32 texels) {
    if (texels > FONT_MAX_CX)
        texels = FONT_MAX_CX;
    u32 side = MathIsPow2(texels) ? texels : 2u << MathHighBitPos(texels);
    return side < 4 ? 4 : side;
}

static u32 LevelsOf (Coord2u dims) {
    u32 a = MathHighBitPos(dims.x), b = MathHighBitPos(dims.y);
    return (a > b ? a : b) + 1;
}

CFntBandSet::CFntBandSet () : m_visible{ 0, 0, 0, 0 }, m_bandDims{ 4, 4 }, m_levels(0), m_bandCount(0) {
}

CFntBandSet::~CFntBandSet () {
}

void CFntBandSet::FntBandInit (float textHeight, Vec2 origin, const FntRectF & clip, Coord2u strip) {
    float W = (float)strip.x, H = (float)strip.y, h = textHeight;
    int   x0 = 0, y0 = 0, x1 = (int)strip.x, y1 = (int)strip.y;
    if (strip.x && strip.y && h > 0) {
        float width = W * h / H;
        if (clip.left > origin.x)
            x0 = MathFloorInt((clip.left - origin.x) * W / width);
        if (clip.right < origin.x + width)
            x1 = MathCeilInt(W * (clip.right - origin.x > 0 ? clip.right - origin.x : 0) / width);
        if (clip.top < origin.y + h)
            y0 = MathFloorInt((origin.y + h - clip.top) * H / h);
        if (clip.bottom > origin.y)
            y1 = (int)strip.y - MathFloorInt(H * (clip.bottom - origin.y) / h);
    }
    if (x1 > (int)strip.x)
        x1 = (int)strip.x;
    if (y1 > (int)strip.y)
        y1 = (int)strip.y;
    if (x0 < 0 || y0 < 0 || x0 >= x1 || y0 >= y1)
        x0 = y0 = x1 = y1 = 0;
    m_visible = { (u32)x0, (u32)y0, (u32)x1, (u32)y1 };

    // Neighbouring bands share a column and a band reaches one column past
    // the visible texels on each side, hence the width's 2.
    m_bandDims  = { BandSide((u32)(x1 - x0) + 2), BandSide((u32)(y1 - y0) + 1) };
    m_levels    = LevelsOf(m_bandDims);
    m_bandCount = x1 > x0 ? (u32)(x1 - x0 + 255) / 255 : 0;

    size_t bytes = 0;
    for (u32 level = 0; level < m_levels; ++level) {
        u32 w = m_bandDims.x >> level ? m_bandDims.x >> level : 1;
        u32 r = m_bandDims.y >> level ? m_bandDims.y >> level : 1;
        bytes += (size_t)w * r;
    }
    m_buffer.SetCount((unsigned)bytes);
    m_levelTable.SetCount(m_levels);
    u8 * at = m_buffer.Data();
    for (u32 level = 0; level < m_levels; ++level) {
        m_levelTable[level] = at;
        u32 w = m_bandDims.x >> level ? m_bandDims.x >> level : 1;
        u32 r = m_bandDims.y >> level ? m_bandDims.y >> level : 1;
        at += (size_t)w * r;
    }
}

bool CFntBandSet::FntBandClip (u32 band, Coord2u * bandDims, FntClip * bandClip, int * nextClipLeft) const {
    ASSERT(bandDims || bandClip || nextClipLeft);
    if (band >= m_bandCount)
        return false;
    int x0    = (int)m_visible.x0;
    int x1    = (int)m_visible.x1;
    int first = x0 + (int)band * ((int)m_bandDims.x - 1);
    if (first > x1)
        return false;
    int  end  = first + (int)m_bandDims.x - 1;
    bool last = band + 1 == m_bandCount;
    if (bandDims)
        *bandDims = { last ? BandSide((u32)(x1 - first) + 2) : m_bandDims.x, m_bandDims.y };
    if (bandClip)
        *bandClip = { first - 1, (int)m_visible.y0, last ? x1 + 1 : end, (int)m_visible.y1 };
    if (nextClipLeft)
        *nextClipLeft = end - 1;
    return true;
}

void CFntBandSet::FntBandPlace (u32 band, u32 * page, Coord2u * pos) const {
    u32 bandsPerPage = FONT_MAX_CY / m_bandDims.y;
    ASSERT(bandsPerPage * m_bandDims.y == FONT_MAX_CY);
    *page = band / bandsPerPage;
    *pos  = { 0, band % bandsPerPage * m_bandDims.y };
}

void CFntBandSet::FntBandPages (u32 * pageCount, Coord2u * fullSize, Coord2u * lastSize, u32 * fullLevels,
                                u32 * lastLevels) const {
    u32 bandsPerPage = FONT_MAX_CY / m_bandDims.y;
    ASSERT(bandsPerPage * m_bandDims.y == FONT_MAX_CY);
    u32 pages = (m_bandCount + bandsPerPage - 1) / bandsPerPage;
    Coord2u full = { FONT_MAX_CX, FONT_MAX_CY };
    Coord2u last = { 0, 0 };
    u32     lastLevelCount = 0;
    if (pages) {
        u32 inLast = m_bandCount - (pages - 1) * bandsPerPage;
        if (inLast > 1) {
            last = { FONT_MAX_CX, BandSide(inLast * m_bandDims.y) };
        }
        else {
            Coord2u dims;
            FntBandClip(m_bandCount - 1, &dims, nullptr, nullptr);
            last = { dims.x > m_bandDims.y ? dims.x : m_bandDims.y, m_bandDims.y };
        }
        // Long thin textures are kept within an aspect of 8 to 1.
        while (last.x > 8 * last.y)
            last.y *= 2;
        u32 levels     = LevelsOf(last);
        lastLevelCount = levels < m_levels ? levels : m_levels;
    }
    if (pageCount)
        *pageCount = pages;
    if (fullSize)
        *fullSize = full;
    if (lastSize)
        *lastSize = last;
    if (fullLevels)
        *fullLevels = m_levels;
    if (lastLevels)
        *lastLevels = lastLevelCount;
}

void CFntBandSet::FntBandClear (Coord2u dims) {
    size_t bytes = (size_t)dims.x * dims.y;
    size_t level = (size_t)m_bandDims.x * m_bandDims.y;
    if (m_levelTable.Count())
        MemZero(m_levelTable[0], bytes < level ? bytes : level);
}

//============================================================================
// Quads
//============================================================================
void FntGeoBuild (float textHeight, Vec3 origin, const FntRectF & clip, Coord2u strip, const CFntBandSet & bands,
                  u32 bandCount, TArray<FntVertex> * vertices, TArray<u16> * indices, TArray<u32> * pageTable) {
    u32     pages, fullLevels, lastLevels;
    Coord2u fullSize, lastSize;
    bands.FntBandPages(&pages, &fullSize, &lastSize, &fullLevels, &lastLevels);
    if (bandCount > bands.BandCount())
        bandCount = bands.BandCount();
    vertices->SetCount(4 * bandCount);
    indices->SetCount(6 * bandCount);
    pageTable->SetCount(pages + 1);
    MemZero(pageTable->Data(), pageTable->Bytes());

    float left   = origin.x > clip.left ? origin.x : clip.left;
    float bottom = origin.y > clip.bottom ? origin.y : clip.bottom;
    float z      = origin.z;
    float D      = strip.y ? textHeight / (float)strip.y : 0;
    u32   lastPage = 0;
    u32   running  = 0;
    for (u32 band = 0; band < bandCount; ++band) {
        FntClip bandClip;
        u32     page;
        Coord2u pos;
        bands.FntBandClip(band, nullptr, &bandClip, nullptr);
        bands.FntBandPlace(band, &page, &pos);
        ASSERT(page >= lastPage);
        lastPage = page;

        float   tw   = (float)(bandClip.x1 - bandClip.x0);
        float   th   = (float)(bandClip.y1 - bandClip.y0);
        Coord2u size = page + 1 == pages ? lastSize : fullSize;
        float   u0 = (float)pos.x / (float)size.x, u1 = ((float)pos.x + tw) / (float)size.x;
        float   v0 = (float)pos.y / (float)size.y, v1 = ((float)pos.y + th) / (float)size.y;
        float   right = left + D * (tw - 1);
        float   top   = bottom + D * th;
        FntVertex * v = vertices->Data() + 4 * band;
        v[0] = { left, top, z, u0, v0 };
        v[1] = { right, top, z, u1, v0 };
        v[2] = { left, bottom, z, u0, v1 };
        v[3] = { right, bottom, z, u1, v1 };

        u16   k = (u16)(running - (*pageTable)[page]);
        u16 * i = indices->Data() + 6 * band;
        i[0] = k;
        i[1] = (u16)(k + 1);
        i[2] = (u16)(k + 2);
        i[3] = (u16)(k + 2);
        i[4] = (u16)(k + 1);
        i[5] = (u16)(k + 3);
        running += 4;
        (*pageTable)[page + 1] = running;
        left = right;
    }
}
