// ImgFlip: in-place mirror flips of image levels, uncompressed ones by pixels, compressed ones by blocks and their fields.
#include "Engine/Gr/Img/ImgFlip.h"
#include "Engine/Gr/Img/ImgBlt.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Img/ImgInt.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"

#include <string.h>

static const u32 DXT_BLOCK_CX = 4;
static const u32 DXT_BLOCK_CY = 4;

//============================================================================
// The registry
//============================================================================
static THash<CImgFlipper> & Registry () {
    static THash<CImgFlipper> s_registry;
    return s_registry;
}

// Sizes 8 to 32 and kinds 0 to 3 must not share a slot pattern, hence the
// bit position folded into the sizes and left out of the kinds.
static u32 KeyHash (u32 size, u32 flipX, u32 flipY) {
    u32 highBit = size >= 8 ? MathHighBitPos(size) : 0;
    return (flipY + flipX) ^ (size << 2) ^ highBit;
}

CImgFlipper::CImgFlipper (u32 size, u32 flipX, u32 flipY)
    : m_size(size), m_flipX(flipX), m_flipY(flipY), m_link() {
    HashRegisterStatic(Registry(), this, KeyHash(size, flipX, flipY));
}

const CImgFlipper * ImgFlipFindFlipper (u32 size, bool flipX, bool flipY) {
    u32 x = flipX ? 1 : 0;
    u32 y = flipY ? 1 : 0;
    return (const CImgFlipper *)Registry().FindIf(KeyHash(size, x, y), [=](void * node) {
        const CImgFlipper * flipper = (const CImgFlipper *)node;
        return flipper->m_size == size && flipper->m_flipX == x && flipper->m_flipY == y;
    });
}

//============================================================================
// Uncompressed flips: pixels of S bytes. Rows may be padded, so nothing
// assumes more alignment than a byte and nothing past w x S bytes of a row
// is touched.
//============================================================================
template <u32 S>
static inline void SwapPixels (u8 * a, u8 * b) {
    u8 t[S];
    memcpy(t, a, S);
    memcpy(a, b, S);
    memcpy(b, t, S);
}

template <u32 S>
static void MirrorRow (u8 * row, u32 width) {
    u8 * left  = row;
    u8 * right = row + (width - 1) * S;
    for (u32 x = 0; x < width / 2; ++x, left += S, right -= S)
        SwapPixels<S>(left, right);
}

static void SwapRows (u8 * a, u8 * b, u32 bytes) {
    u32 done = 0;
    for (; done + 4 <= bytes; done += 4)
        SwapPixels<4>(a + done, b + done);
    for (; done < bytes; ++done)
        SwapPixels<1>(a + done, b + done);
}

template <u32 S, u32 FLIP_X, u32 FLIP_Y>
class CImgFlipPixels : public CImgFlipper {
public:
    CImgFlipPixels () : CImgFlipper(S * 8, FLIP_X, FLIP_Y) {}

    void Flip (void * bits, Coord2u dims, u32 pitch) const override {
        u8 * base = (u8 *)bits;
        u32  w    = dims.x;
        u32  h    = dims.y;
        if (!w || !h)
            return;
        if (!FLIP_Y) {
            for (u32 y = 0; y < h; ++y)
                MirrorRow<S>(base + (size_t)y * pitch, w);
            return;
        }
        for (u32 top = 0, bottom = h - 1; top < bottom; ++top, --bottom) {
            u8 * a = base + (size_t)top * pitch;
            u8 * b = base + (size_t)bottom * pitch;
            if (!FLIP_X) {
                SwapRows(a, b, w * S);
                continue;
            }
            u8 * right = b + (w - 1) * S;
            for (u32 x = 0; x < w; ++x, a += S, right -= S)
                SwapPixels<S>(a, right);
        }
        // The pairs above never reach the middle row of an odd height: a
        // half turn mirrors it within itself.
        if (FLIP_X && (h & 1))
            MirrorRow<S>(base + (size_t)(h / 2) * pitch, w);
    }
};

static const CImgFlipPixels<1, 1, 0> s_flip8X;
static const CImgFlipPixels<1, 0, 1> s_flip8Y;
static const CImgFlipPixels<1, 1, 1> s_flip8XY;
static const CImgFlipPixels<2, 1, 0> s_flip16X;
static const CImgFlipPixels<2, 0, 1> s_flip16Y;
static const CImgFlipPixels<2, 1, 1> s_flip16XY;
static const CImgFlipPixels<3, 1, 0> s_flip24X;
static const CImgFlipPixels<3, 0, 1> s_flip24Y;
static const CImgFlipPixels<3, 1, 1> s_flip24XY;
static const CImgFlipPixels<4, 1, 0> s_flip32X;
static const CImgFlipPixels<4, 0, 1> s_flip32Y;
static const CImgFlipPixels<4, 1, 1> s_flip32XY;

//============================================================================
// Compressed flips. A block's pixel i is column i % 4, row i / 4; each pixel
// owns one field in every part of the block: a 2-bit colour index, a 4-bit
// explicit alpha or a 3-bit interpolated alpha code. End points never move.
//============================================================================

// How the fields of one block move: the full 4 x 4 mirror, which the
// bit operations below do in a few steps, or a pixel map for blocks where
// the level covers fewer than 4 pixels in some direction (field i takes the
// field of pixel from[i]).
struct FlipMap {
    bool full;
    bool flipX;
    bool flipY;
    u8   from[16];
};

// extent: the pixels of the level inside this block in each direction. In a
// flipped direction that is 4, or the whole level when it is narrower than a
// block; pixels outside the extent keep their fields.
static void FlipMapInit (FlipMap * map, Coord2u extent, bool flipX, bool flipY) {
    map->full  = extent.x == DXT_BLOCK_CX && extent.y == DXT_BLOCK_CY;
    map->flipX = flipX;
    map->flipY = flipY;
    if (map->full)
        return;
    for (u32 y = 0; y < DXT_BLOCK_CY; ++y) {
        for (u32 x = 0; x < DXT_BLOCK_CX; ++x) {
            u32 pixel = y * DXT_BLOCK_CX + x;
            if (x < extent.x && y < extent.y) {
                u32 fromX = flipX ? extent.x - 1 - x : x;
                u32 fromY = flipY ? extent.y - 1 - y : y;
                map->from[pixel] = (u8)(fromY * DXT_BLOCK_CX + fromX);
            }
            else {
                map->from[pixel] = (u8)pixel;
            }
        }
    }
}

static u64 PermuteFields (u64 fields, u32 fieldBits, const u8 (&from)[16]) {
    u64 mask = ((u64)1 << fieldBits) - 1;
    u64 out  = 0;
    for (u32 i = 0; i < 16; ++i)
        out |= ((fields >> (from[i] * fieldBits)) & mask) << (i * fieldBits);
    return out;
}

static u64 LoadBytes (const u8 * bytes, u32 count) {
    u64 value = 0;
    for (u32 i = count; i--; )
        value = (value << 8) | bytes[i];
    return value;
}

static void StoreBytes (u8 * bytes, u64 value, u32 count) {
    for (u32 i = 0; i < count; ++i, value >>= 8)
        bytes[i] = (u8)value;
}

// Colour block: c0, c1, then 32 bits of indices, one byte per row.
static void FlipColorBlock (u8 * block, const FlipMap & map) {
    u64 indices = LoadBytes(block + 4, 4);
    if (!map.full) {
        indices = PermuteFields(indices, 2, map.from);
    }
    else {
        if (map.flipX) {
            indices = ((indices & 0x03030303) << 6) | ((indices & 0x0C0C0C0C) << 2)
                    | ((indices >> 2) & 0x0C0C0C0C) | ((indices >> 6) & 0x03030303);
        }
        if (map.flipY)
            indices = __builtin_bswap32((u32)indices);
    }
    StoreBytes(block + 4, indices, 4);
}

// Explicit alpha block: 64 bits of nibbles, 16 bits per row.
static void FlipExplicitAlphaBlock (u8 * block, const FlipMap & map) {
    u64 alphas = LoadBytes(block, 8);
    if (!map.full) {
        alphas = PermuteFields(alphas, 4, map.from);
    }
    else {
        if (map.flipX) {
            alphas = ((alphas & 0x00FF00FF00FF00FFull) << 8) | ((alphas >> 8) & 0x00FF00FF00FF00FFull);
            alphas = ((alphas & 0x0F0F0F0F0F0F0F0Full) << 4) | ((alphas >> 4) & 0x0F0F0F0F0F0F0F0Full);
        }
        if (map.flipY) {
            alphas = (alphas << 32) | (alphas >> 32);
            alphas = ((alphas & 0x0000FFFF0000FFFFull) << 16) | ((alphas >> 16) & 0x0000FFFF0000FFFFull);
        }
    }
    StoreBytes(block, alphas, 8);
}

// The four 3-bit codes of one 12-bit row in reverse order.
static u64 MirrorCodeRow (u64 row) {
    return ((row & 0x7) << 9) | ((row & 0x38) << 3) | ((row >> 3) & 0x38) | ((row >> 9) & 0x7);
}

// Interpolated alpha block: a0, a1, then 48 bits of codes, 12 bits per row.
static void FlipInterpAlphaBlock (u8 * block, const FlipMap & map) {
    u64 codes = LoadBytes(block + 2, 6);
    if (!map.full) {
        codes = PermuteFields(codes, 3, map.from);
    }
    else {
        u64 rows[4];
        for (u32 r = 0; r < 4; ++r) {
            rows[r] = (codes >> (12 * r)) & 0xFFF;
            if (map.flipX)
                rows[r] = MirrorCodeRow(rows[r]);
        }
        codes = 0;
        for (u32 r = 0; r < 4; ++r)
            codes |= rows[map.flipY ? 3 - r : r] << (12 * r);
    }
    StoreBytes(block + 2, codes, 6);
}

static u32 FlipBlockBytes (u32 kind) {
    return kind == IMG_FLIP_DXT1 || kind == IMG_FLIP_DXTA ? 8 : 16;
}

static void FlipBlockFields (u32 kind, u8 * block, const FlipMap & map) {
    switch (kind) {
        case IMG_FLIP_DXT1:
            FlipColorBlock(block, map);
        break;

        case IMG_FLIP_DXT3:
            FlipExplicitAlphaBlock(block, map);
            FlipColorBlock(block + 8, map);
        break;

        case IMG_FLIP_DXT5:
            FlipInterpAlphaBlock(block, map);
            FlipColorBlock(block + 8, map);
        break;

        case IMG_FLIP_DXTA:
            FlipInterpAlphaBlock(block, map);
        break;

        DEFAULT_FATAL(kind);
    }
}

// The pixels of a level inside block column (or row) `index` in a direction
// that is not flipped: the last block of a level whose extent is no multiple
// of 4 is only partly used.
static u32 FlipUsedExtent (u32 levelExtent, u32 index, u32 blockExtent) {
    u32 left = levelExtent - index * blockExtent;
    return left < blockExtent ? left : blockExtent;
}

// Blocks move like the pixels of an image of blocks, and each one is then
// mirrored inside itself, the middle ones in place. A flipped extent must be
// whole blocks, or less than one block: a level narrower than a block is one
// stored block column (a lower one one block row), so mirroring its pixels
// inside that block is exact.
static void FlipBlocks (u32 kind, void * bits, Coord2u dims, u32 pitch, bool flipX, bool flipY) {
    if (flipX)
        ASSERT_TEXT(!(dims.x % DXT_BLOCK_CX) || dims.x < DXT_BLOCK_CX, "!(dims.x % DXT_BLOCK_CX)");
    if (flipY)
        ASSERT_TEXT(!(dims.y % DXT_BLOCK_CY) || dims.y < DXT_BLOCK_CY, "!(dims.y % DXT_BLOCK_CY)");
    if (!dims.x || !dims.y)
        return;

    u32 blockBytes = FlipBlockBytes(kind);
    u32 across     = (dims.x + DXT_BLOCK_CX - 1) / DXT_BLOCK_CX;
    u32 down       = (dims.y + DXT_BLOCK_CY - 1) / DXT_BLOCK_CY;
    u8  buffer[16];
    for (u32 by = 0; by < down; ++by) {
        u32 pairY = flipY ? down - 1 - by : by;
        for (u32 bx = 0; bx < across; ++bx) {
            u32 pairX = flipX ? across - 1 - bx : bx;
            // Each pair once, from its first block in memory.
            if (pairY < by || (pairY == by && pairX < bx))
                continue;

            Coord2u extent;
            extent.x = flipX ? (dims.x < DXT_BLOCK_CX ? dims.x : DXT_BLOCK_CX)
                             : FlipUsedExtent(dims.x, bx, DXT_BLOCK_CX);
            extent.y = flipY ? (dims.y < DXT_BLOCK_CY ? dims.y : DXT_BLOCK_CY)
                             : FlipUsedExtent(dims.y, by, DXT_BLOCK_CY);
            FlipMap map;
            FlipMapInit(&map, extent, flipX, flipY);

            u8 * block = (u8 *)bits + (size_t)by * pitch + (size_t)bx * blockBytes;
            u8 * pair  = (u8 *)bits + (size_t)pairY * pitch + (size_t)pairX * blockBytes;
            if (pair != block) {
                memcpy(buffer, block, blockBytes);
                memcpy(block, pair, blockBytes);
                memcpy(pair, buffer, blockBytes);
                FlipBlockFields(kind, pair, map);
            }
            FlipBlockFields(kind, block, map);
        }
    }
}

template <u32 KIND, u32 FLIP_X, u32 FLIP_Y>
class CImgFlipBlocks : public CImgFlipper {
public:
    CImgFlipBlocks () : CImgFlipper(KIND, FLIP_X, FLIP_Y) {}

    void Flip (void * bits, Coord2u dims, u32 pitch) const override {
        FlipBlocks(KIND, bits, dims, pitch, FLIP_X, FLIP_Y);
    }
};

static const CImgFlipBlocks<IMG_FLIP_DXT1, 1, 0> s_flipDxt1X;
static const CImgFlipBlocks<IMG_FLIP_DXT1, 0, 1> s_flipDxt1Y;
static const CImgFlipBlocks<IMG_FLIP_DXT1, 1, 1> s_flipDxt1XY;
static const CImgFlipBlocks<IMG_FLIP_DXT3, 1, 0> s_flipDxt3X;
static const CImgFlipBlocks<IMG_FLIP_DXT3, 0, 1> s_flipDxt3Y;
static const CImgFlipBlocks<IMG_FLIP_DXT3, 1, 1> s_flipDxt3XY;
static const CImgFlipBlocks<IMG_FLIP_DXT5, 1, 0> s_flipDxt5X;
static const CImgFlipBlocks<IMG_FLIP_DXT5, 0, 1> s_flipDxt5Y;
static const CImgFlipBlocks<IMG_FLIP_DXT5, 1, 1> s_flipDxt5XY;
static const CImgFlipBlocks<IMG_FLIP_DXTA, 1, 0> s_flipDxtAX;
static const CImgFlipBlocks<IMG_FLIP_DXTA, 0, 1> s_flipDxtAY;
static const CImgFlipBlocks<IMG_FLIP_DXTA, 1, 1> s_flipDxtAXY;

//============================================================================
// Flips of a level inside its one block
//============================================================================
static void FlipSingleBlock (u32 kind, void * block, Coord2u dims, bool flipX, bool flipY) {
    ASSERT(dims.x);
    ASSERT(dims.y);
    ASSERT(dims.x <= DXT_BLOCK_CX && dims.y <= DXT_BLOCK_CY);
    FlipMap map;
    FlipMapInit(&map, dims, flipX, flipY);
    FlipBlockFields(kind, (u8 *)block, map);
}

void ImgFlipBlockDxt1 (void * block, Coord2u dims, bool flipX, bool flipY) {
    FlipSingleBlock(IMG_FLIP_DXT1, block, dims, flipX, flipY);
}

void ImgFlipBlockDxt3 (void * block, Coord2u dims, bool flipX, bool flipY) {
    FlipSingleBlock(IMG_FLIP_DXT3, block, dims, flipX, flipY);
}

void ImgFlipBlockDxt5 (void * block, Coord2u dims, bool flipX, bool flipY) {
    FlipSingleBlock(IMG_FLIP_DXT5, block, dims, flipX, flipY);
}

void ImgFlipBlockDxtA (void * block, Coord2u dims, bool flipX, bool flipY) {
    FlipSingleBlock(IMG_FLIP_DXTA, block, dims, flipX, flipY);
}

//============================================================================
// ImgFlip
//============================================================================
static u32 FlipKindOf (unsigned format) {
    switch (format) {
        case GR_FORMAT_DXT1:
        return IMG_FLIP_DXT1;

        case GR_FORMAT_DXT2:
        case GR_FORMAT_DXT3:
        return IMG_FLIP_DXT3;

        case GR_FORMAT_DXT4:
        case GR_FORMAT_DXT5:
        case GR_FORMAT_DXTL:
        case GR_FORMAT_DXTN:
        return IMG_FLIP_DXT5;

        case GR_FORMAT_DXTA:
        return IMG_FLIP_DXTA;

        DEFAULT_FATAL(format);
    }
}

static u32 FlipRoundUp (u32 value, u32 multiple) {
    ASSERT(multiple);
    ASSERT(MathIsPow2(multiple));
    return (value + multiple - 1) & ~(multiple - 1);
}

// Whether a level is whole blocks in each flipped direction, so that its
// blocks can be moved and mirrored. Across the flip any extent will do: a
// level narrower or lower than a block is the one block column or row it is
// stored in, and its rows or columns keep their places.
static bool FlipWholeBlocks (Coord2u dims, Coord2u block, bool flipX, bool flipY) {
    return (!flipX || !(dims.x % block.x)) && (!flipY || !(dims.y % block.y));
}

static void FlipHalve (Coord2u * dims) {
    dims->x = dims->x > 1 ? dims->x >> 1 : 1;
    dims->y = dims->y > 1 ? dims->y >> 1 : 1;
}

void ImgFlip (void * const * levelBits, unsigned format, Coord2u dims, u32 levels, bool flipX, bool flipY) {
    if (!flipX && !flipY)
        return;

    Coord2u block;
    ImgFmtGetBlockDims(&block, format);
    u32  bitCount   = ImgFmtGetBitCount(format);
    bool compressed = (ImgFmtClassify(format) & IMG_FMT_COMPRESSED) != 0;
    u32  size       = compressed ? FlipKindOf(format) : bitCount;

    const CImgFlipper * fullFlip = ImgFlipFindFlipper(size, flipX, flipY);
    ASSERT(fullFlip);

    // Levels made of whole blocks first, then the small levels that fit in
    // one block; once a level is neither, it and every level after it are
    // decoded, flipped and encoded again through ARGB 8888.
    Coord2u level = dims;
    u32     i     = 0;
    for (; i < levels && FlipWholeBlocks(level, block, flipX, flipY); ++i, FlipHalve(&level)) {
        u32 pitch = FlipRoundUp(level.x, block.x) * block.y * bitCount / 8;
        fullFlip->Flip(levelBits[i], level, pitch);
    }
    for (; compressed && i < levels && level.x <= block.x && level.y <= block.y; ++i, FlipHalve(&level))
        FlipSingleBlock(size, levelBits[i], level, flipX, flipY);
    if (i == levels)
        return;

    const CImgFlipper * bufferedFlip = ImgFlipFindFlipper(32, flipX, flipY);
    ASSERT(bufferedFlip);
    // The levels shrink, so the first one's area holds every later one.
    void * scratch = MEM_ALLOC((size_t)level.x * level.y * 4);
    for (; i < levels; ++i, FlipHalve(&level)) {
        u32 passes;
        ImgBlt(&scratch, nullptr, GR_FORMAT_ARGB8888, nullptr, &levelBits[i], nullptr, format, nullptr, level, 1, 0,
               &passes);
        bufferedFlip->Flip(scratch, level, level.x * 4);
        ImgBlt(&levelBits[i], nullptr, format, nullptr, &scratch, nullptr, GR_FORMAT_ARGB8888, nullptr, level, 1, 0,
               &passes);
    }
    MemFree(scratch);
}
