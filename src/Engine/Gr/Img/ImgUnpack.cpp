// ImgUnpack: DXT5 alpha read at a texture coordinate, and the unpackers that stretch one half of an alpha channel.
#include "Engine/Gr/Img/ImgUnpack.h"
#include "Engine/Gr/Img/ImgDxt.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Img/ImgInt.h"
#include "Base/Rtl/Assert.h"

#include <string.h>

enum {
    DXT5_BLOCK_BYTES = 16,
};

//============================================================================
// Sampling
//============================================================================
u32 ImgSampleAlphaDxt5 (const void * bits, unsigned format, Coord2u dims, Vec2 uv) {
    ASSERT(bits);
    ASSERT(format == GR_FORMAT_DXT5);
    ASSERT(dims.x && dims.y);
    ASSERT(uv.x >= 0 && uv.x <= 1 && uv.y >= 0 && uv.y <= 1);

    u32 x = MathFloorPos(uv.x * (float)(dims.x - 1));
    u32 y = MathFloorPos(uv.y * (float)(dims.y - 1));

    // Rows of blocks hold every stored block, the partly used last one too:
    // a level narrower than a block still has one block per row.
    u32        blocksPerRow = (dims.x + 3) / 4;
    const u8 * block        = (const u8 *)bits + ((size_t)(y / 4) * blocksPerRow + x / 4) * DXT5_BLOCK_BYTES;

    u64 codes = 0;
    for (u32 i = 8; i-- > 2; )
        codes = (codes << 8) | block[i];
    u32 m  = (u32)(codes >> (3 * ((y % 4) * 4 + x % 4))) & 7;
    u32 a0 = block[0];
    u32 a1 = block[1];
    if (m == 0)
        return a0;
    if (m == 1)
        return a1;
    if (a0 > a1)
        return ((m - 1) * a1 + (8 - m) * a0 + 3) / 7;
    if (m == 6)
        return 0;
    if (m == 7)
        return 255;
    return ((m - 1) * a1 + (6 - m) * a0 + 2) / 5;
}

//============================================================================
// The unpacker registry
//============================================================================
static THash<CImgUnpacker> & Registry () {
    static THash<CImgUnpacker> s_registry;
    return s_registry;
}

static u32 KeyHash (unsigned format, u32 lowerHalf) {
    return lowerHalf ? format << 1 : format;
}

CImgUnpacker::CImgUnpacker (unsigned format, u32 lowerHalf)
    : m_format(format), m_lowerHalf(lowerHalf), m_link() {
    HashRegisterStatic(Registry(), this, KeyHash(format, lowerHalf));
}

void ImgUnpack (void * const * levelBits, unsigned format, Coord2u dims, u32 levels, bool lowerHalf) {
    u32 half = lowerHalf ? 1 : 0;
    const CImgUnpacker * unpack = (const CImgUnpacker *)Registry().FindIf(KeyHash(format, half),
        [=](void * node) {
            const CImgUnpacker * unpacker = (const CImgUnpacker *)node;
            return unpacker->m_format == format && unpacker->m_lowerHalf == half;
        });
    ASSERT(unpack);

    Coord2u level = dims;
    for (u32 i = 0; i < levels; ++i) {
        unpack->Unpack(levelBits[i], level);
        level.x = level.x > 1 ? level.x >> 1 : 1;
        level.y = level.y > 1 ? level.y >> 1 : 1;
    }
}

//============================================================================
// Unpackers
//============================================================================
static inline u32 UnpackAlpha (u32 alpha, bool lowerHalf) {
    if (lowerHalf)
        return alpha >= 128 ? 255 : 2 * alpha;
    return alpha >= 128 ? 2 * (alpha - 128) : 0;
}

template <bool LOWER>
class CImgUnpackArgb8888 : public CImgUnpacker {
public:
    CImgUnpackArgb8888 () : CImgUnpacker(GR_FORMAT_ARGB8888, LOWER) {}

    void Unpack (void * bits, Coord2u dims) const override {
        u32 * pixel = (u32 *)bits;
        u32 * end   = pixel + (size_t)dims.x * dims.y;
        for (; pixel < end; ++pixel)
            *pixel = (*pixel & 0x00FFFFFF) | (UnpackAlpha(*pixel >> 24, LOWER) << 24);
    }
};

template <bool LOWER>
class CImgUnpackDxt5 : public CImgUnpacker {
public:
    CImgUnpackDxt5 () : CImgUnpacker(GR_FORMAT_DXT5, LOWER) {}

    void Unpack (void * bits, Coord2u dims) const override {
        u8 *   block  = (u8 *)bits;
        size_t blocks = (size_t)((dims.x + 3) / 4) * ((dims.y + 3) / 4);
        for (size_t i = 0; i < blocks; ++i, block += DXT5_BLOCK_BYTES) {
            // A first word of zero marks blocks that hold no mask; they are
            // left exactly as stored.
            u32 first;
            memcpy(&first, block, sizeof(first));
            if (!first)
                continue;
            u32 pixels[16] = {};
            ImgDxtDecodeAlpha(pixels, block);
            for (u32 & pixel : pixels)
                pixel = UnpackAlpha(pixel >> 24, LOWER) << 24;
            ImgDxtEncodeAlpha(block, pixels);
        }
    }
};

static const CImgUnpackArgb8888<true>  s_unpackArgb8888Lower;
static const CImgUnpackArgb8888<false> s_unpackArgb8888Upper;
static const CImgUnpackDxt5<true>      s_unpackDxt5Lower;
static const CImgUnpackDxt5<false>     s_unpackDxt5Upper;
