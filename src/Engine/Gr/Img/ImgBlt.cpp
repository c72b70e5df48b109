// ImgBlt: the whole-level and rectangle blits, run through the converter registry.
#include "Engine/Gr/Img/ImgBlt.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Img/ImgInt.h"
#include "Engine/Gr/Img/ImgMip.h"
#include "Engine/Gr/Img/ImgPal.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"

// What one blit runs for every level: the converters, the ARGB 8888 scratch
// area between two passes (sized once for the largest level) and the
// destination's inverse palette (built once, not per level).
struct BltPasses {
    const CImgBltConverter * one;
    const CImgBltConverter * two;
    u32 *                    scratch;
    u8 *                     inverse;
};

static void BltBegin (BltPasses * passes, unsigned destFormat, const u32 * destPalette, unsigned sourceFormat,
                      const u32 * sourcePalette, u32 bltFlags, Coord2u scratchDims) {
    ImgBltFindConverters(destFormat, sourceFormat, bltFlags, destPalette == sourcePalette, &passes->one,
                         &passes->two);
    if (passes->two)
        DebugNoop(__FILE__, __LINE__, "Converting format %u to %u in two passes through ARGB 8888\n", sourceFormat,
                  destFormat);
    passes->scratch = passes->two ? (u32 *)MEM_ALLOC((size_t)scratchDims.x * scratchDims.y * 4) : nullptr;
    passes->inverse = nullptr;
}

static void BltEnd (BltPasses * passes, u32 * passCount) {
    if (passes->inverse)
        ImgPalFreeInverse(passes->inverse);
    if (passCount)
        *passCount = passes->two ? 2 : 1;
    MemFree(passes->scratch);
}

static void BltRun (const BltPasses & passes, void * dest, const u32 * destPalette, u32 destPitch,
                    const void * source, const u32 * sourcePalette, u32 sourcePitch, Coord2u dims) {
    if (!passes.two) {
        passes.one->Convert(dest, destPalette, passes.inverse, destPitch, source, sourcePalette, sourcePitch, dims);
        return;
    }
    u32 scratchPitch = dims.x * 4;
    passes.one->Convert(passes.scratch, nullptr, nullptr, scratchPitch, source, sourcePalette, sourcePitch, dims);
    passes.two->Convert(dest, destPalette, passes.inverse, destPitch, passes.scratch, nullptr, scratchPitch, dims);
}

static inline bool BltIsPaletted (unsigned format) {
    return (ImgFmtClassify(format) & IMG_FMT_PALETTED) != 0;
}

static inline u32 BltHalf (u32 v) {
    return v > 1 ? v >> 1 : 1;
}

// The caller's pitch table, or the natural one of each level written into natural.
static const u32 * BltPitches (const u32 * given, u32 * natural, unsigned format, u32 width, u32 levels) {
    if (given)
        return given;
    ImgBltCalcPitches(format, width, levels, natural);
    return natural;
}

void ImgBlt (void * const * destBits, const u32 * destPalette, unsigned destFormat, const u32 * destPitches,
             const void * const * sourceBits, const u32 * sourcePalette, unsigned sourceFormat,
             const u32 * sourcePitches, Coord2u dims, u32 levels, u32 bltFlags, u32 * passes) {
    if (!BltIsPaletted(destFormat))
        destPalette = nullptr;
    else
        ASSERT(destPalette);
    if (!BltIsPaletted(sourceFormat))
        sourcePalette = nullptr;
    else
        ASSERT(sourcePalette);

    ASSERT(levels < MAX_LEVEL_COUNT);
    u32 destNatural[MAX_LEVEL_COUNT];
    u32 sourceNatural[MAX_LEVEL_COUNT];
    destPitches   = BltPitches(destPitches, destNatural, destFormat, dims.x, levels);
    sourcePitches = BltPitches(sourcePitches, sourceNatural, sourceFormat, dims.x, levels);

    BltPasses run;
    BltBegin(&run, destFormat, destPalette, sourceFormat, sourcePalette, bltFlags, dims);
    if (destPalette)
        run.inverse = ImgPalBuildInverse(destPalette);

    for (u32 level = 0; level < levels; ++level) {
        ASSERT(destBits[level]);
        ASSERT(sourceBits[level]);
        BltRun(run, destBits[level], destPalette, destPitches[level], sourceBits[level], sourcePalette,
               sourcePitches[level], dims);
        dims.x = BltHalf(dims.x);
        dims.y = BltHalf(dims.y);
    }

    BltEnd(&run, passes);
}

//============================================================================
// Rectangles over mip levels
//
// Positions are kept in blocks of each image's level, with an exact binary
// fraction, because halving a position that is not a multiple of a block
// leaves part of a block. A level is copied from the source only while the
// source and destination positions keep the same sub-block offset; from the
// first level where they no longer do, the destination is filtered from its
// own level above instead.
//============================================================================

// One axis of a rectangle blit.
struct BltAxis {
    u32 d, rd, nd;          // destination start: d + rd / nd blocks
    u32 s, rs, ns;          // source start: s + rs / ns blocks
    u32 inner, outer;       // destination end, rounded down and up to blocks
    u32 destBlock;          // block size in pixels
    u32 sourceBlock;
};

static void BltAxisInit (BltAxis * axis, u32 destStart, u32 destEnd, u32 sourceStart, u32 destBlock,
                         u32 sourceBlock) {
    axis->d           = destStart / destBlock;
    axis->rd          = 0;
    axis->nd          = 1;
    axis->s           = sourceStart / sourceBlock;
    axis->rs          = 0;
    axis->ns          = 1;
    axis->inner       = destEnd / destBlock;
    axis->outer       = destEnd / destBlock;
    axis->destBlock   = destBlock;
    axis->sourceBlock = sourceBlock;
}

// The first whole destination block and the source block that lines up with it.
static void BltAxisFirstWhole (const BltAxis & axis, u32 * ad, u32 * as) {
    *ad    = axis.d + (axis.rd != 0);
    *as    = axis.s + (axis.rs != 0);
    i64 gd = axis.rd ? (i64)(axis.nd - axis.rd) : 0;
    i64 gs = axis.rs ? (i64)(axis.ns - axis.rs) : 0;
    i64 nd = axis.nd;
    i64 ns = axis.ns;
    if (axis.sourceBlock < axis.destBlock) {
        u32 k = MathHighBitPos(axis.destBlock / axis.sourceBlock);
        *as   = (u32)((i64)*as + (((ns * gd) << k) - nd * gs) / (ns * nd));
    }
    else if (axis.sourceBlock > axis.destBlock) {
        u32 k = MathHighBitPos(axis.sourceBlock / axis.destBlock);
        *ad   = (u32)((i64)*ad + (((nd * gs) << k) - ns * gd) / (ns * nd));
    }
}

static void BltHalveStart (u32 * whole, u32 * num, u32 * den) {
    if (*whole & 1)
        *num += *den;
    if (*num)
        *den <<= 1;
    *whole >>= 1;
}

static void BltAxisHalve (BltAxis * axis) {
    BltHalveStart(&axis->d, &axis->rd, &axis->nd);
    BltHalveStart(&axis->s, &axis->rs, &axis->ns);
    axis->inner >>= 1;
    axis->outer = (axis->outer + 1) >> 1;
}

// Whether two fractions num / den (den powers of two) agree modulo one.
static bool BltSameFraction (u64 numA, u64 denA, u64 numB, u64 denB) {
    return (numA % denA) * denB == (numB % denB) * denA;
}

// Whether the two starts still lie at the same offset within a pixel and,
// with blocks wider than a pixel, within the smaller block.
static bool BltAxisLinesUp (const BltAxis & axis) {
    if (!BltSameFraction((u64)axis.rd * axis.destBlock, axis.nd, (u64)axis.rs * axis.sourceBlock, axis.ns))
        return false;
    if (axis.destBlock > 1 || axis.sourceBlock > 1) {
        u32 smaller = axis.destBlock < axis.sourceBlock ? axis.destBlock : axis.sourceBlock;
        if (!BltSameFraction((u64)axis.rd * (axis.destBlock / smaller), axis.nd,
                             (u64)axis.rs * (axis.sourceBlock / smaller), axis.ns))
            return false;
    }
    return true;
}

static void BltRebuildStrip (void * const * destBits, unsigned destFormat, Coord2u destDims,
                             const u32 * destPitches, Coord2u blockDims, u32 blockBytes, u32 x0, u32 y0, u32 x1,
                             u32 y1, u32 level) {
    if (x1 <= x0 || y1 <= y0)
        return;
    Rect2u rect = { x0, y0, x1, y1 };
    ImgBltRebuildRect(destBits, destFormat, destDims, destPitches, blockDims, blockBytes, rect, level);
}

void ImgBltRect (void * const * destBits, const u32 * destPalette, unsigned destFormat, Coord2u destPos,
                 Coord2u destDims, const u32 * destPitches, const void * const * sourceBits,
                 const u32 * sourcePalette, unsigned sourceFormat, const Rect2u & sourceRectIn, Coord2u sourceDims,
                 const u32 * sourcePitches, u32 levels, u32 bltFlags, u32 * passes) {
    if (!BltIsPaletted(destFormat))
        destPalette = nullptr;
    else
        ASSERT(destPalette);
    if (!BltIsPaletted(sourceFormat))
        sourcePalette = nullptr;
    else
        ASSERT(sourcePalette);

    Rect2u sourceRect = sourceRectIn;
    ASSERT(MathIsPow2(destDims.x));
    ASSERT(MathIsPow2(destDims.y));
    ASSERT(MathIsPow2(sourceDims.x));
    ASSERT(MathIsPow2(sourceDims.y));
    ASSERT(destPos.x <= destDims.x);
    ASSERT(destPos.y <= destDims.y);
    ASSERT(sourceRect.x0 <= sourceDims.x);
    ASSERT(sourceRect.y0 <= sourceDims.y);
    ASSERT(sourceRect.x1 >= sourceRect.x0);
    ASSERT(sourceRect.y1 >= sourceRect.y0);
    // A far corner past the source would be read from memory beyond the
    // image: keep it inside, as the destination side is kept inside below.
    if (sourceRect.x1 > sourceDims.x)
        sourceRect.x1 = sourceDims.x;
    if (sourceRect.y1 > sourceDims.y)
        sourceRect.y1 = sourceDims.y;

    ASSERT(!(bltFlags & GR_BLT_PRESERVE_DEST_RGB) || !(bltFlags & GR_BLT_PRESERVE_DEST_ALPHA));
    ASSERT(!(bltFlags & GR_BLT_PRESERVE_DEST_RGB) || (ImgFmtClassify(destFormat) & IMG_FMT_COLOR));
    ASSERT(!(bltFlags & GR_BLT_PRESERVE_DEST_ALPHA) || (ImgFmtClassify(destFormat) & IMG_FMT_ALPHA));

    Coord2u destBlock, sourceBlock;
    ImgFmtGetBlockDims(&destBlock, destFormat);
    ImgFmtGetBlockDims(&sourceBlock, sourceFormat);
    u32 destBlockBytes   = ImgFmtGetBlockBytes(destFormat);
    u32 sourceBlockBytes = ImgFmtGetBlockBytes(sourceFormat);
    u32 destBlockMaskX   = destBlock.x - 1;
    u32 destBlockMaskY   = destBlock.y - 1;
    u32 sourceBlockMaskX = sourceBlock.x - 1;
    u32 sourceBlockMaskY = sourceBlock.y - 1;
    ASSERT(!(destDims.x & destBlockMaskX));
    ASSERT(!(destDims.y & destBlockMaskY));
    ASSERT(!(sourceDims.x & sourceBlockMaskX));
    ASSERT(!(sourceDims.y & sourceBlockMaskY));

    // The part that fits right of and below destPos; the source corners
    // checked are those of the part actually read.
    u32 width  = sourceRect.x1 - sourceRect.x0;
    u32 height = sourceRect.y1 - sourceRect.y0;
    if (width > destDims.x - destPos.x)
        width = destDims.x - destPos.x;
    if (height > destDims.y - destPos.y)
        height = destDims.y - destPos.y;
    Rect2u destRect = { destPos.x, destPos.y, destPos.x + width, destPos.y + height };
    sourceRect.x1   = sourceRect.x0 + width;
    sourceRect.y1   = sourceRect.y0 + height;
    ASSERT(levels);
    ASSERT(!(destRect.x0 & destBlockMaskX));
    ASSERT(!(destRect.y0 & destBlockMaskY));
    ASSERT(!(destRect.x1 & destBlockMaskX));
    ASSERT(!(destRect.y1 & destBlockMaskY));
    ASSERT(!(sourceRect.x0 & sourceBlockMaskX));
    ASSERT(!(sourceRect.y0 & sourceBlockMaskY));
    ASSERT(!(sourceRect.x1 & sourceBlockMaskX));
    ASSERT(!(sourceRect.y1 & sourceBlockMaskY));

    BltPasses run;
    BltBegin(&run, destFormat, destPalette, sourceFormat, sourcePalette, bltFlags, { width, height });
    ASSERT(levels < MAX_LEVEL_COUNT);
    u32 destNatural[MAX_LEVEL_COUNT];
    u32 sourceNatural[MAX_LEVEL_COUNT];
    destPitches   = BltPitches(destPitches, destNatural, destFormat, destDims.x, levels);
    sourcePitches = BltPitches(sourcePitches, sourceNatural, sourceFormat, sourceDims.x, levels);
    if (destPalette)
        run.inverse = ImgPalBuildInverse(destPalette);

    BltAxis x, y;
    BltAxisInit(&x, destRect.x0, destRect.x1, sourceRect.x0, destBlock.x, sourceBlock.x);
    BltAxisInit(&y, destRect.y0, destRect.y1, sourceRect.y0, destBlock.y, sourceBlock.y);

    u32  level    = 0;
    bool finished = false;
    for (;;) {
        u32 adx, asx, ady, asy;
        BltAxisFirstWhole(x, &adx, &asx);
        BltAxisFirstWhole(y, &ady, &asy);
        if (adx >= x.inner || ady >= y.inner) {
            ASSERT(level);
            break;
        }

        ASSERT(destBits[level]);
        ASSERT(sourceBits[level]);
        u8 *       dest   = (u8 *)destBits[level] + (size_t)adx * destBlockBytes + (size_t)ady * destPitches[level];
        const u8 * source = (const u8 *)sourceBits[level] + (size_t)asx * sourceBlockBytes
                            + (size_t)asy * sourcePitches[level];
        Coord2u dims = { (x.inner - adx) * destBlock.x, (y.inner - ady) * destBlock.y };
        BltRun(run, dest, destPalette, destPitches[level], source, sourcePalette, sourcePitches[level], dims);

        // The partial blocks around the copy: top, bottom, left, right.
        BltRebuildStrip(destBits, destFormat, destDims, destPitches, destBlock, destBlockBytes, x.d, y.d, x.outer,
                        ady, level);
        BltRebuildStrip(destBits, destFormat, destDims, destPitches, destBlock, destBlockBytes, x.d, y.inner,
                        x.outer, y.outer, level);
        BltRebuildStrip(destBits, destFormat, destDims, destPitches, destBlock, destBlockBytes, x.d, ady, adx,
                        y.inner, level);
        BltRebuildStrip(destBits, destFormat, destDims, destPitches, destBlock, destBlockBytes, x.inner, ady,
                        x.outer, y.inner, level);

        if (level + 1 == levels) {
            finished = true;
            break;
        }
        BltAxisHalve(&x);
        BltAxisHalve(&y);
        ++level;
        if (x.inner <= x.d || y.inner <= y.d || !BltAxisLinesUp(x) || !BltAxisLinesUp(y))
            break;
    }

    if (!finished) {
        for (; level < levels; ++level) {
            BltRebuildStrip(destBits, destFormat, destDims, destPitches, destBlock, destBlockBytes, x.d, y.d,
                            x.outer, y.outer, level);
            x.d >>= 1;
            y.d >>= 1;
            x.outer = (x.outer + 1) >> 1;
            y.outer = (y.outer + 1) >> 1;
        }
    }

    BltEnd(&run, passes);
}

void ImgBltRebuildRect (void * const * destBits, unsigned destFormat, Coord2u destDims, const u32 * destPitches,
                        Coord2u blockDims, u32 blockBytes, const Rect2u & rect, u32 level) {
    ASSERT(MathIsPow2(destDims.x));
    ASSERT(MathIsPow2(destDims.y));
    ASSERT(rect.x1 > rect.x0);
    ASSERT(rect.y1 > rect.y0);
    ASSERT(level);

    u32 above = level - 1;
    u32 pitches[2];
    if (destPitches) {
        pitches[0] = destPitches[above];
        pitches[1] = destPitches[level];
    }
    else {
        u32 aboveWidth = destDims.x >> above;
        ImgBltCalcPitches(destFormat, aboveWidth ? aboveWidth : 1, 2, pitches);
    }

    void * bits[2] = {
        (u8 *)destBits[above] + 2 * ((size_t)rect.y0 * pitches[0] + (size_t)rect.x0 * blockBytes),
        (u8 *)destBits[level] + (size_t)rect.y0 * pitches[1] + (size_t)rect.x0 * blockBytes,
    };

    // The area of the level above that the rectangle comes from; a level
    // smaller than a block or a one-pixel side stops at the image's edge.
    Coord2u area  = { 2 * (rect.x1 - rect.x0) * blockDims.x, 2 * (rect.y1 - rect.y0) * blockDims.y };
    u32     limitX = destDims.x >> above ? destDims.x >> above : 1;
    u32     limitY = destDims.y >> above ? destDims.y >> above : 1;
    if (area.x > limitX)
        area.x = limitX;
    if (area.y > limitY)
        area.y = limitY;
    ImgMipBuild(bits, destFormat, area, pitches, 1, 2);
}
