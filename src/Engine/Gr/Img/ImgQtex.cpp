// ImgQtex: the client's own compressed texture files: probe, reader, writer, terrain borders and the download expansion.
#include "Engine/Gr/Img/ImgQtex.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Gr/Img/Img.h"
#include "Engine/Gr/Img/ImgBlt.h"
#include "Engine/Gr/Img/ImgDxt.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Img/ImgInt.h"
#include "Engine/Gr/Img/ImgMem.h"
#include "Engine/Gr/Img/ImgScale.h"

#include <emmintrin.h>
#include <string.h>

namespace {

// What the codec needs to know of one block format.
struct QtexFormat {
    u32  fourCC;
    u32  blockWords;    // 2 or 4
    u32  colorOffset;   // word of the colour half inside a block
    bool hasFirst;
    bool hasColor;
    u32  coders;        // coder flags that apply to the format
};

// One level being coded or decoded: its blocks and the two level masks.
struct QtexLevel {
    u32 *       blocks;
    u32         blockCount;
    u32         stride;         // words per block
    u32         colorOffset;
    u32 *       firstMask;      // first halves that need no explicit data
    u32 *       colorMask;      // colour halves that need none
};

// Appends values most significant bit first into 32-bit little-endian words.
struct QtexBitWriter {
    u8 * out;
    u8 * end;
    u32  rack;
    u32  bits;
};

// Reads them back through a 64-bit rack whose top bit is the next bit;
// words past the end of the data read as 0.
struct QtexBitReader {
    const u8 * data;
    u32        words;
    u32        next;
    u64        rack;
    u32        avail;
    u32        consumed;
};

// The expansion's state between calls.
struct QtexExpandState {
    void ** block;
    u32     format;
    Coord2u dims;
    u32     levelsProvided;
    u32     levelsTotal;
    u32     nextGenerate;
    u32     nextNarrow;
    void ** work;
    bool    widened;
};

} // namespace

static const u32 RUN_MAX = 18;

static inline u32 MakeFourCC (char a, char b, char c, char d) {
    return (u32)(u8)a | (u32)(u8)b << 8 | (u32)(u8)c << 16 | (u32)(u8)d << 24;
}

static bool GetFormat (unsigned format, QtexFormat * info) {
    if (format < GR_FORMAT_DXT1 || format > GR_FORMAT_DXTN)
        return false;
    static const char s_digits[] = "12345ALN";
    u32 classes        = ImgFmtClassify(format);
    info->fourCC       = MakeFourCC('D', 'X', 'T', s_digits[format - GR_FORMAT_DXT1]);
    info->hasFirst     = (classes & (IMG_FMT_ALPHA_MULTIBIT | IMG_FMT_NORMAL_MAP)) || format == GR_FORMAT_DXTL;
    info->hasColor     = (classes & (IMG_FMT_COLOR | IMG_FMT_NORMAL_MAP)) != 0;
    info->blockWords   = info->hasFirst && info->hasColor ? 4 : 2;
    info->colorOffset  = info->hasFirst ? 2 : 0;
    switch (format) {
        case GR_FORMAT_DXT1:
            info->coders = QTEX_CODE_CLEAR | QTEX_CODE_COLOR;
            break;
        case GR_FORMAT_DXT2:
        case GR_FORMAT_DXT3:
            info->coders = QTEX_CODE_ALPHA4 | QTEX_CODE_COLOR | QTEX_CODE_BORDERS;
            break;
        case GR_FORMAT_DXT4:
        case GR_FORMAT_DXT5:
        case GR_FORMAT_DXTL:
            info->coders = QTEX_CODE_ALPHA8 | QTEX_CODE_COLOR;
            break;
        case GR_FORMAT_DXTA:
            info->coders = QTEX_CODE_ALPHA8;
            break;
        case GR_FORMAT_DXTN:
            info->coders = QTEX_CODE_COLOR;
            break;
        DEFAULT_FATAL(format);
    }
    return true;
}

static unsigned FormatFromFourCC (u32 fourCC) {
    for (unsigned format = GR_FORMAT_DXT1; format <= GR_FORMAT_DXTN; ++format) {
        QtexFormat info;
        GetFormat(format, &info);
        if (info.fourCC == fourCC)
            return format;
    }
    return GR_FORMATS;
}

static inline u32 LevelDim (u32 dim, u32 level) {
    return dim >> level ? dim >> level : 1;
}

static inline bool IsTerrainLevel (unsigned format, Coord2u levelDims) {
    return (format == GR_FORMAT_DXT2 || format == GR_FORMAT_DXT3) && levelDims.x == QTEX_TERRAIN_DIM &&
           levelDims.y == QTEX_TERRAIN_DIM;
}

static inline bool IsBorderCoord (u32 coord) {
    return (TERRAIN_BORDERS >> (coord & 31)) & 1;
}

static inline bool MaskTest (const u32 * mask, u32 block) {
    return (mask[block >> 5] >> (block & 31)) & 1;
}

static inline void MaskSet (u32 * mask, u32 block) {
    mask[block >> 5] |= 1u << (block & 31);
}

static u32 MaskCountClear (const u32 * mask, u32 blockCount) {
    u32 set = 0;
    for (u32 w = 0; w < blockCount / 32; ++w)
        set += (u32)__builtin_popcount(mask[w]);
    if (blockCount & 31)
        set += (u32)__builtin_popcount(mask[blockCount / 32] & ((1u << (blockCount & 31)) - 1));
    return blockCount - set;
}

// fn(block) for every block not in the mask, in block order.
template <class Fn>
static inline void ForEachClear (const u32 * mask, u32 blockCount, Fn fn) {
    u32 words = (blockCount + 31) / 32;
    for (u32 w = 0; w < words; ++w) {
        u32 base  = 32 * w;
        u32 valid = blockCount - base >= 32 ? ~0u : (1u << (blockCount - base)) - 1;
        u32 clear = ~mask[w] & valid;
        if (clear == ~0u) {
            for (u32 i = 0; i < 32; ++i)
                fn(base + i);
            continue;
        }
        while (clear) {
            fn(base + (u32)__builtin_ctz(clear));
            clear &= clear - 1;
        }
    }
}

// The explicit first halves, one after another in the source, into the
// blocks not in the mask; returns the end of what was read.
static const u8 * CopyFirstHalves (u8 * blocks, u32 strideBytes, const u32 * mask, u32 blockCount,
                                   const u8 * source) {
    ForEachClear(mask, blockCount, [&](u32 b) {
        memcpy(blocks + (size_t)b * strideBytes, source, 8);
        source += 8;
    });
    return source;
}

// The explicit colour halves: end points from one list, indices from the
// other, joined into one 8-byte store per block.
static void CopyColorHalves (u8 * halves, u32 strideBytes, const u32 * mask, u32 blockCount, const u8 * ends,
                             const u8 * indices) {
    u32 words = (blockCount + 31) / 32;
    for (u32 w = 0; w < words; ++w) {
        u32  base  = 32 * w;
        u32  valid = blockCount - base >= 32 ? ~0u : (1u << (blockCount - base)) - 1;
        u32  clear = ~mask[w] & valid;
        u8 * dest  = halves + (size_t)base * strideBytes;
        if (clear == ~0u) {
            // Whole words of stored blocks are the common case: four blocks
            // at a time, their end points and indices interleaved.
            for (u32 i = 0; i < 32; i += 4) {
                __m128i e  = _mm_loadu_si128((const __m128i *)ends);
                __m128i x  = _mm_loadu_si128((const __m128i *)indices);
                __m128i lo = _mm_unpacklo_epi32(e, x);
                __m128i hi = _mm_unpackhi_epi32(e, x);
                _mm_storel_epi64((__m128i *)dest, lo);
                _mm_storel_epi64((__m128i *)(dest + strideBytes), _mm_unpackhi_epi64(lo, lo));
                _mm_storel_epi64((__m128i *)(dest + 2 * strideBytes), hi);
                _mm_storel_epi64((__m128i *)(dest + 3 * strideBytes), _mm_unpackhi_epi64(hi, hi));
                dest += 4 * strideBytes;
                ends += 16;
                indices += 16;
            }
            continue;
        }
        while (clear) {
            u32 i    = (u32)__builtin_ctz(clear);
            u64 half = ImgLoad32(ends) | (u64)ImgLoad32(indices) << 32;
            memcpy(dest + (size_t)i * strideBytes, &half, 8);
            ends += 4;
            indices += 4;
            clear &= clear - 1;
        }
    }
}

static void MarkBorders (QtexLevel * level) {
    for (u32 b = 0; b < level->blockCount; ++b) {
        if (IsBorderCoord(b & 63) || IsBorderCoord(b >> 6)) {
            MaskSet(level->firstMask, b);
            MaskSet(level->colorMask, b);
        }
    }
}

//============================================================================
// Block queries
//============================================================================
u32 ImgQtexBlockAlpha (const u32 * half) {
    u32 a0 = half[0] & 0xFF;
    u32 a1 = (half[0] >> 8) & 0xFF;
    u32 k  = (half[0] >> 16) & 7;
    if (k == 0)
        return a0;
    if (k == 1)
        return a1;
    if (a0 > a1)
        return ((8 - k) * a0 + (k - 1) * a1 + 3) / 7;
    if (k <= 5)
        return ((6 - k) * a0 + (k - 1) * a1 + 2) / 5;
    return k == 6 ? 0 : 255;
}

bool ImgQtexIsSolidAlpha (const u32 * half) {
    u64 indices = (half[0] >> 16) | ((u64)half[1] << 16);
    return indices == (indices & 7) * 0x249249249249ull;
}

static inline u32 Widen5 (u32 v) {
    return (v << 3) | (v >> 2);
}

static inline u32 Widen6 (u32 v) {
    return (v << 2) | (v >> 4);
}

u32 ImgQtexBlockColor (const u32 * half) {
    u32 c0 = half[0] & 0xFFFF;
    u32 c1 = half[0] >> 16;
    u32 p0[3] = { Widen5(c0 >> 11), Widen6((c0 >> 5) & 0x3F), Widen5(c0 & 0x1F) };
    u32 p1[3] = { Widen5(c1 >> 11), Widen6((c1 >> 5) & 0x3F), Widen5(c1 & 0x1F) };
    u32 index = half[1] & 3;
    u32 rgb[3];
    u32 alpha = 255;
    for (unsigned ch = 0; ch < 3; ++ch) {
        switch (index) {
            case 0: rgb[ch] = p0[ch]; break;
            case 1: rgb[ch] = p1[ch]; break;
            case 2: rgb[ch] = c0 > c1 ? (2 * p0[ch] + p1[ch] + 1) / 3 : (p0[ch] + p1[ch] + 1) / 2; break;
            default: rgb[ch] = c0 > c1 ? (p0[ch] + 2 * p1[ch] + 1) / 3 : (p0[ch] + p1[ch] + 1) / 2; break;
        }
    }
    if (index == 3 && c0 <= c1)
        alpha = 0;
    return alpha << 24 | rgb[0] << 16 | rgb[1] << 8 | rgb[2];
}

static inline bool IsSolidIndices (u32 indices) {
    return indices == 0 || indices == 0x55555555 || indices == 0xAAAAAAAA || indices == 0xFFFFFFFF;
}

u32 ImgQtexColorToStore (u32 bestColor, bool threeColorAllowed, ImgQtexSolidProc solid) {
    u32 color = bestColor;
    for (unsigned round = 0; round < 4; ++round) {
        u32 half[2];
        solid(half, color, threeColorAllowed);
        u32 made = ImgQtexBlockColor(half);
        if (made == color)
            break;
        color = made;
    }
    return color;
}

//============================================================================
// Bit stream
//============================================================================
static void BitWrite (QtexBitWriter * writer, u32 value, u32 bitCount) {
    ASSERT_TEXT(bitCount < 32, "bitCount < 8 * sizeof(value)");
    ASSERT_TEXT(!(value & ~((1u << bitCount) - 1)), "!(value & ~((1 << bitCount) - 1))");
    if (writer->bits + bitCount < 32) {
        writer->rack = (writer->rack << bitCount) | value;
        writer->bits += bitCount;
        return;
    }
    u32 first = 32 - writer->bits;
    u32 rest  = bitCount - first;
    u32 word  = first == 32 ? value : (writer->rack << first) | (value >> rest);
    ASSERT(writer->out + 4 <= writer->end);
    ImgStore32(writer->out, word);
    writer->out += 4;
    writer->rack = rest ? value & ((1u << rest) - 1) : 0;
    writer->bits = rest;
}

static void BitFlush (QtexBitWriter * writer) {
    if (!writer->bits)
        return;
    ASSERT(writer->out + 4 <= writer->end);
    ImgStore32(writer->out, writer->rack << (32 - writer->bits));
    writer->out += 4;
    writer->rack = 0;
    writer->bits = 0;
}

static void BitFill (QtexBitReader * reader) {
    while (reader->avail <= 32) {
        u32 word = reader->next < reader->words ? ImgLoad32(reader->data + 4 * (size_t)reader->next) : 0;
        if (reader->next < reader->words)
            ++reader->next;
        reader->rack |= (u64)word << (32 - reader->avail);
        reader->avail += 32;
    }
}

static inline u32 BitRead (QtexBitReader * reader, u32 bitCount) {
    if (!bitCount)
        return 0;
    BitFill(reader);
    u32 value = (u32)(reader->rack >> (64 - bitCount));
    reader->rack <<= bitCount;
    reader->avail -= bitCount;
    reader->consumed += bitCount;
    return value;
}

static inline u32 RunCodeBits (u32 run) {
    return run == 1 ? 1 : run == RUN_MAX ? 2 : 6;
}

static void WriteRun (QtexBitWriter * writer, u32 run) {
    if (run == 1)
        BitWrite(writer, 1, 1);
    else if (run == RUN_MAX)
        BitWrite(writer, 1, 2);
    else
        BitWrite(writer, RUN_MAX - 1 - run, 6);
}

static u32 ReadRun (QtexBitReader * reader) {
    BitFill(reader);
    u32 code = (u32)(reader->rack >> 58);
    if (code & 0x20) {
        BitRead(reader, 1);
        return 1;
    }
    if (code & 0x10) {
        BitRead(reader, 2);
        return RUN_MAX;
    }
    BitRead(reader, 6);
    return RUN_MAX - 1 - code;
}

static inline u32 KindCodeBits (u32 kind, bool threeKinds) {
    return threeKinds && kind ? 2 : 1;
}

static void WriteKind (QtexBitWriter * writer, u32 kind, bool threeKinds) {
    if (!threeKinds)
        BitWrite(writer, kind, 1);
    else if (!kind)
        BitWrite(writer, 0, 1);
    else
        BitWrite(writer, kind == 1 ? 2 : 3, 2);
}

static u32 ReadKind (QtexBitReader * reader, bool threeKinds) {
    if (!BitRead(reader, 1))
        return 0;
    if (!threeKinds)
        return 1;
    return BitRead(reader, 1) ? 2 : 1;
}

//============================================================================
// Coders
//============================================================================
// Runs of scanned blocks (not in skip) of one kind, at most RUN_MAX long.
template <class KindFn, class RunFn>
static void WalkRuns (const u32 * skip, u32 blockCount, KindFn kindOf, RunFn onRun) {
    u32 runKind = 0;
    u32 runLength = 0;
    for (u32 b = 0; b < blockCount; ++b) {
        if (MaskTest(skip, b))
            continue;
        u32 kind = kindOf(b);
        if (runLength && (kind != runKind || runLength == RUN_MAX)) {
            onRun(runLength, runKind);
            runLength = 0;
        }
        runKind = kind;
        ++runLength;
    }
    if (runLength)
        onRun(runLength, runKind);
}

// Codes the level when that saves bits: writes the value, then the runs,
// marking each coded block in markA (and markB). False leaves all untouched.
template <class KindFn>
static bool EncodeRuns (QtexBitWriter * writer, const u32 * skip, u32 blockCount, u32 valueBits, u32 value,
                        bool threeKinds, KindFn kindOf, u32 * markA, u32 * markB) {
    u64 cost   = valueBits;
    u64 saving = 0;
    WalkRuns(skip, blockCount, kindOf, [&](u32 run, u32 kind) {
        cost += RunCodeBits(run) + KindCodeBits(kind, threeKinds);
        if (kind)
            saving += 64 * (u64)run;
    });
    if (cost >= saving)
        return false;

    if (valueBits)
        BitWrite(writer, value, valueBits);
    auto kindAndMark = [&](u32 b) {
        u32 kind = kindOf(b);
        if (kind) {
            MaskSet(markA, b);
            if (markB)
                MaskSet(markB, b);
        }
        return kind;
    };
    WalkRuns(skip, blockCount, kindAndMark, [&](u32 run, u32 kind) {
        WriteRun(writer, run);
        WriteKind(writer, kind, threeKinds);
    });
    return true;
}

// The first block at or after `block` that is not in the mask.
static inline u32 MaskNextClear (const u32 * mask, u32 block, u32 blockCount) {
    while (block < blockCount) {
        u32 clear = ~mask[block >> 5] >> (block & 31);
        if (clear)
            return block + (u32)__builtin_ctz(clear);
        block = (block | 31) + 1;
    }
    return blockCount;
}

// Calls fn(word, bits) for the pieces of [first, last) that lie in one mask
// word, bits being the piece's bits in that word.
template <class Fn>
static inline void MaskPieces (u32 first, u32 last, Fn fn) {
    while (first < last) {
        u32 low   = first & 31;
        u32 count = last - first < 32 - low ? last - first : 32 - low;
        fn(first >> 5, count == 32 ? ~0u : ((1u << count) - 1) << low);
        first += count;
    }
}

static bool MaskRangeClear (const u32 * mask, u32 first, u32 last) {
    bool clear = true;
    MaskPieces(first, last, [&](u32 word, u32 bits) { clear &= !(mask[word] & bits); });
    return clear;
}

static void MaskSetRange (u32 * mask, u32 first, u32 last) {
    MaskPieces(first, last, [&](u32 word, u32 bits) { mask[word] |= bits; });
}

// Gives each run of blocks not in skip the kind read: a coded kind k writes
// kindHalves[k] into the block's half (halves + block x stride words) and
// marks the block in markA (and markB). A run that meets no masked block is
// written whole, as most runs are.
static void DecodeRuns (QtexBitReader * reader, const u32 * skip, u32 blockCount, bool threeKinds, u32 * markA,
                        u32 * markB, u32 * halves, u32 stride, const u64 (&kindHalves)[3]) {
    u32 b = 0;
    for (;;) {
        b = MaskNextClear(skip, b, blockCount);
        if (b >= blockCount)
            return;
        u32 run  = ReadRun(reader);
        u32 kind = ReadKind(reader, threeKinds);
        u32 end  = blockCount - b < run ? blockCount : b + run;
        if (MaskRangeClear(skip, b, end)) {
            if (kind) {
                u64   words = kindHalves[kind];
                u32 * half  = halves + (size_t)b * stride;
                for (u32 i = b; i < end; ++i, half += stride)
                    memcpy(half, &words, 8);
                MaskSetRange(markA, b, end);
                if (markB)
                    MaskSetRange(markB, b, end);
            }
            b = end;
            continue;
        }
        while (run && b < blockCount) {
            if (!MaskTest(skip, b)) {
                if (kind) {
                    memcpy(halves + (size_t)b * stride, &kindHalves[kind], 8);
                    MaskSet(markA, b);
                    if (markB)
                        MaskSet(markB, b);
                }
                --run;
            }
            ++b;
        }
    }
}

static inline u32 * ColorHalf (const QtexLevel * level, u32 block) {
    return level->blocks + (size_t)block * level->stride + level->colorOffset;
}

static inline u32 * FirstHalf (const QtexLevel * level, u32 block) {
    return level->blocks + (size_t)block * level->stride;
}

static bool ImgQtexEncodeClear (QtexBitWriter * writer, QtexLevel * level) {
    auto kindOf = [level](u32 b) -> u32 {
        const u32 * half = ColorHalf(level, b);
        return half[1] == 0xFFFFFFFF && (half[0] & 0xFFFF) <= (half[0] >> 16);
    };
    return EncodeRuns(writer, level->colorMask, level->blockCount, 0, 0, false, kindOf, level->firstMask,
                      level->colorMask);
}

static void ImgQtexDecodeClear (QtexBitReader * reader, QtexLevel * level) {
    const u64 halves[3] = { 0, 0xFFFFFFFFFFFFFFFEull, 0 };
    DecodeRuns(reader, level->colorMask, level->blockCount, false, level->firstMask, level->colorMask,
               ColorHalf(level, 0), level->stride, halves);
}

static bool ImgQtexEncodeAlpha4 (QtexBitWriter * writer, QtexLevel * level) {
    u32 counts[16] = {};
    u32 best = 0, bestCount = 0;
    for (u32 b = 0; b < level->blockCount; ++b) {
        if (MaskTest(level->firstMask, b))
            continue;
        const u32 * half = FirstHalf(level, b);
        u32 v = half[0] & 0xF;
        if (v && half[0] == half[1] && half[0] == v * 0x11111111u && ++counts[v] > bestCount) {
            best      = v;
            bestCount = counts[v];
        }
    }
    auto kindOf = [level, best](u32 b) -> u32 {
        const u32 * half = FirstHalf(level, b);
        if (!half[0] && !half[1])
            return 1;
        if (best && half[0] == best * 0x11111111u && half[1] == half[0])
            return 2;
        return 0;
    };
    return EncodeRuns(writer, level->firstMask, level->blockCount, 4, best, true, kindOf, level->firstMask, nullptr);
}

static void ImgQtexDecodeAlpha4 (QtexBitReader * reader, QtexLevel * level) {
    u32 value = BitRead(reader, 4);
    const u64 halves[3] = { 0, 0, value * 0x1111111111111111ull };
    DecodeRuns(reader, level->firstMask, level->blockCount, true, level->firstMask, nullptr, FirstHalf(level, 0),
               level->stride, halves);
}

static bool ImgQtexEncodeAlpha8 (QtexBitWriter * writer, QtexLevel * level) {
    u32 counts[256] = {};
    u32 best = 0, bestCount = 0;
    for (u32 b = 0; b < level->blockCount; ++b) {
        if (MaskTest(level->firstMask, b))
            continue;
        const u32 * half = FirstHalf(level, b);
        if (!ImgQtexIsSolidAlpha(half))
            continue;
        u32 v = ImgQtexBlockAlpha(half);
        if (v && ++counts[v] > bestCount) {
            best      = v;
            bestCount = counts[v];
        }
    }
    auto kindOf = [level, best](u32 b) -> u32 {
        const u32 * half = FirstHalf(level, b);
        if (!ImgQtexIsSolidAlpha(half))
            return 0;
        u32 v = ImgQtexBlockAlpha(half);
        if (!v)
            return 1;
        return best && v == best ? 2 : 0;
    };
    return EncodeRuns(writer, level->firstMask, level->blockCount, 8, best, true, kindOf, level->firstMask, nullptr);
}

static void ImgQtexDecodeAlpha8 (QtexBitReader * reader, QtexLevel * level) {
    u32 value = BitRead(reader, 8);
    const u64 halves[3] = { 0, 0, value * 0x0101 };
    DecodeRuns(reader, level->firstMask, level->blockCount, true, level->firstMask, nullptr, FirstHalf(level, 0),
               level->stride, halves);
}

// The most frequent colour, the smallest red-green-blue value among equals:
// a radix sort of the low 24 bits, then one scan.
static u32 FindBestColor (u32 * colors, u32 * scratch, u32 count) {
    if (!count)
        return 0;
    for (u32 shift = 0; shift < 24; shift += 8) {
        u32 offsets[257] = {};
        for (u32 i = 0; i < count; ++i)
            ++offsets[((colors[i] >> shift) & 0xFF) + 1];
        for (u32 d = 1; d < 257; ++d)
            offsets[d] += offsets[d - 1];
        for (u32 i = 0; i < count; ++i)
            scratch[offsets[(colors[i] >> shift) & 0xFF]++] = colors[i];
        u32 * swap = colors;
        colors     = scratch;
        scratch    = swap;
    }
    // Three passes leave the sorted colours in the scratch given.
    u32 best = colors[0], bestCount = 0;
    for (u32 i = 0; i < count;) {
        u32 j = i + 1;
        while (j < count && colors[j] == colors[i])
            ++j;
        if (j - i > bestCount) {
            best      = colors[i];
            bestCount = j - i;
        }
        i = j;
    }
    return best;
}

static bool ImgQtexEncodeColor (QtexBitWriter * writer, QtexLevel * level, bool dxt1) {
    u32 * colors = (u32 *)MemAlloc(2 * (size_t)level->blockCount * sizeof(u32), 0, __FILE__, __LINE__);
    u32   count  = 0;
    for (u32 b = 0; b < level->blockCount; ++b) {
        if (MaskTest(level->colorMask, b))
            continue;
        const u32 * half = ColorHalf(level, b);
        if (!IsSolidIndices(half[1]))
            continue;
        u32 color = ImgQtexBlockColor(half);
        if (color >> 24)
            colors[count++] = color;
    }
    u32 best = FindBestColor(colors, colors + level->blockCount, count);
    MemFree(colors);

    // The reader rebuilds every coded block from the stored 24 bits, and not
    // every colour a block shows survives that: an interpolated one may come
    // back a step off. Blocks are coded only when the rebuilt half shows the
    // best colour exactly; otherwise none is, and they keep their own halves.
    u32 stored = ImgQtexColorToStore(best, dxt1, ImgDxtSolidColorBlock) & 0xFFFFFF;
    u32 rebuilt[2];
    ImgDxtSolidColorBlock(rebuilt, 0xFF000000 | stored, dxt1);
    bool exact = ImgQtexBlockColor(rebuilt) == best;
    // A colour of alpha 0 is never collected, so no block may match it: with
    // nothing collected the best colour 0 would otherwise turn transparent
    // blocks into opaque ones.
    auto kindOf = [level, best, exact](u32 b) -> u32 {
        const u32 * half = ColorHalf(level, b);
        return exact && (best >> 24) && IsSolidIndices(half[1]) && ImgQtexBlockColor(half) == best;
    };
    return EncodeRuns(writer, level->colorMask, level->blockCount, 24, stored, false, kindOf, level->colorMask,
                      nullptr);
}

static void ImgQtexDecodeColor (QtexBitReader * reader, QtexLevel * level, bool dxt1) {
    u32 value = BitRead(reader, 24);
    u32 solid[2];
    ImgDxtSolidColorBlock(solid, 0xFF000000 | value, dxt1);
    const u64 halves[3] = { 0, solid[0] | (u64)solid[1] << 32, 0 };
    DecodeRuns(reader, level->colorMask, level->blockCount, false, level->colorMask, nullptr, ColorHalf(level, 0),
               level->stride, halves);
}

//============================================================================
// Terrain borders
//============================================================================
static inline u32 MirrorAlphaRows (u32 word) {
    // The four nibbles of each 16-bit row reversed.
    u32 out = 0;
    for (unsigned row = 0; row < 2; ++row) {
        u32 r = (word >> (16 * row)) & 0xFFFF;
        r = ((r & 0x000F) << 12) | ((r & 0x00F0) << 4) | ((r & 0x0F00) >> 4) | ((r & 0xF000) >> 12);
        out |= r << (16 * row);
    }
    return out;
}

static inline u32 MirrorIndexRows (u32 word) {
    // The four 2-bit indices of each byte reversed.
    word = ((word & 0x33333333) << 2) | ((word >> 2) & 0x33333333);
    word = ((word & 0x0F0F0F0F) << 4) | ((word >> 4) & 0x0F0F0F0F);
    return word;
}

static inline u32 SwapHalves (u32 word) {
    return (word << 16) | (word >> 16);
}

void ImgQtexRebuildBorders (u32 * levelData, u32 blockCount) {
    const u32 blocksPerRow = QTEX_TERRAIN_DIM / 4;
    ASSERT(blockCount == blocksPerRow * blocksPerRow);
    for (u32 b = 0; b < blockCount; ++b) {
        u32  bx = b % blocksPerRow;
        u32  by = b / blocksPerRow;
        bool mirrorX = IsBorderCoord(bx);
        bool mirrorY = IsBorderCoord(by);
        if (!mirrorX && !mirrorY)
            continue;
        u32 xSource = mirrorX ? bx ^ 3 : bx;
        u32 ySource = mirrorY ? by ^ 3 : by;
        ASSERT_TEXT(!(1 << (xSource & 31) & TERRAIN_BORDERS), "!(1 << (xSource & 31) & TERRAIN_BORDERS)");
        ASSERT_TEXT(!(1 << (ySource & 31) & TERRAIN_BORDERS), "!(1 << (ySource & 31) & TERRAIN_BORDERS)");
        const u32 * source = levelData + 4 * (size_t)(ySource * blocksPerRow + xSource);
        u32 words[4] = { source[0], source[1], source[2], source[3] };
        if (mirrorX) {
            words[0] = MirrorAlphaRows(words[0]);
            words[1] = MirrorAlphaRows(words[1]);
            words[3] = MirrorIndexRows(words[3]);
        }
        if (mirrorY) {
            u32 alpha0 = words[0];
            words[0]   = SwapHalves(words[1]);
            words[1]   = SwapHalves(alpha0);
            words[3]   = __builtin_bswap32(words[3]);
        }
        memcpy(levelData + 4 * (size_t)b, words, sizeof(words));
    }
}

//============================================================================
// Probe
//============================================================================
bool ImgQtexProbe (const void * bytes, u32 byteCount, unsigned * format, Coord2u * dims, u32 * levelCount) {
    const u8 * file = (const u8 *)bytes;
    if (!file || byteCount < 4)
        return false;
    u32 magic = ImgLoad32(file);
    if (magic != QTEX_MAGIC && magic != QTTX_MAGIC)
        return false;
    if (byteCount < QTEX_HEADER_BYTES + QTEX_LEVEL_BYTES) {
        LogPrint(LOG_ERROR, "Texture file refused: %u bytes are too few", byteCount);
        return false;
    }
    u32        fourCC = ImgLoad32(file + 4);
    unsigned   fileFormat = FormatFromFourCC(fourCC);
    if (fileFormat == GR_FORMATS) {
        LogPrint(LOG_ERROR, "Texture file refused: unknown block format 0x%08x", fourCC);
        return false;
    }
    QtexFormat info;
    GetFormat(fileFormat, &info);
    Coord2u fileDims = { (u32)file[8] | (u32)file[9] << 8, (u32)file[10] | (u32)file[11] << 8 };
    // Such a texture has no pixels to read, and nothing downstream can size it.
    if (!fileDims.x || !fileDims.y) {
        LogPrint(LOG_ERROR, "Texture file refused: dims %u x %u", fileDims.x, fileDims.y);
        return false;
    }

    u64 offset = QTEX_HEADER_BYTES;
    u32 n = 0;
    while ((fileDims.x >> n) || (fileDims.y >> n)) {
        if (offset + QTEX_LEVEL_BYTES > byteCount) {
            LogPrint(LOG_ERROR, "Texture file refused: level %u header past the end", n);
            return false;
        }
        u32 recordBytes = ImgLoad32(file + offset);
        u32 flags       = ImgLoad32(file + offset + 4);
        if (recordBytes <= QTEX_LEVEL_BYTES || offset + recordBytes > byteCount) {
            LogPrint(LOG_ERROR, "Texture file refused: level %u claims %u bytes", n, recordBytes);
            return false;
        }
        // The writer never sets a coder flag its format cannot use. The
        // border flag is taken on any level: the reader applies it by the
        // level's size and format and passes over it elsewhere.
        u32 allowed = info.coders | QTEX_CODE_BORDERS;
        if (flags & ~allowed) {
            LogPrint(LOG_ERROR, "Texture file refused: level %u has coder flags 0x%x", n, flags);
            return false;
        }
        ++n;
        offset += recordBytes;
        if (offset == byteCount)
            break;
    }
    *format     = fileFormat;
    *dims       = fileDims;
    *levelCount = n;
    return true;
}

// One level's blocks, with both masks (the halves that need no explicit
// data) cleared in the shared mask area.
static QtexLevel LevelOf (const void * bits, Coord2u levelDims, const QtexFormat & info, u32 * masks, u32 maskWords) {
    QtexLevel level;
    level.blocks      = (u32 *)bits;
    level.blockCount  = ((levelDims.x + 3) / 4) * ((levelDims.y + 3) / 4);
    level.stride      = info.blockWords;
    level.colorOffset = info.colorOffset;
    level.firstMask   = masks;
    level.colorMask   = masks + maskWords;
    u32 levelWords    = (level.blockCount + 31) / 32;
    memset(level.firstMask, 0, levelWords * sizeof(u32));
    memset(level.colorMask, 0, levelWords * sizeof(u32));
    return level;
}

//============================================================================
// Reader
//============================================================================
void ImgQtexReadLevels (const void * bytes, u32 byteCount, unsigned format, Coord2u dims, u32 levelCount,
                        void * const * levelTable, u32 * palette) {
    ASSERT(!palette);
    QtexFormat info;
    bool       known = GetFormat(format, &info);
    ASSERT_TEXT(known, "format >= GR_FORMAT_DXT1 && format <= GR_FORMAT_DXTN");
    const u8 * file = (const u8 *)bytes;

    u32   maskWords = ((((dims.x + 3) / 4) * ((dims.y + 3) / 4)) + 31) / 32;
    u32 * masks     = (u32 *)MemAlloc(2 * (size_t)maskWords * sizeof(u32), 0, __FILE__, __LINE__);
    u32 * padded    = nullptr;
    u32   offset    = QTEX_HEADER_BYTES;
    for (u32 n = 0; n < levelCount; ++n) {
        ASSERT_TEXT((u64)offset + QTEX_LEVEL_BYTES < byteCount, "offset + sizeof(QtexLevel) < bytes");
        u32 recordBytes = ImgLoad32(file + offset);
        u32 flags       = ImgLoad32(file + offset + 4);
        ASSERT_TEXT(recordBytes > QTEX_LEVEL_BYTES, "levelInfo.bytes > sizeof(QtexLevel)");
        ASSERT_TEXT((u64)offset + recordBytes <= byteCount, "offset + levelInfo.bytes <= bytes");

        Coord2u   levelDims = { LevelDim(dims.x, n), LevelDim(dims.y, n) };
        QtexLevel level = LevelOf(levelTable[n], levelDims, info, masks, maskWords);

        QtexBitReader reader = {};
        reader.data  = file + offset + QTEX_LEVEL_BYTES;
        reader.words = (recordBytes - QTEX_LEVEL_BYTES) / 4;
        bool borders = (flags & QTEX_CODE_BORDERS) && IsTerrainLevel(format, levelDims);
        if (borders)
            MarkBorders(&level);
        flags &= info.coders;
        if (flags & QTEX_CODE_CLEAR)
            ImgQtexDecodeClear(&reader, &level);
        if (flags & QTEX_CODE_ALPHA4)
            ImgQtexDecodeAlpha4(&reader, &level);
        if (flags & QTEX_CODE_ALPHA8)
            ImgQtexDecodeAlpha8(&reader, &level);
        if (flags & QTEX_CODE_COLOR)
            ImgQtexDecodeColor(&reader, &level, format == GR_FORMAT_DXT1);

        // The explicit data: a damaged record may hold fewer words than the
        // masks leave, and the missing ones read as 0.
        u32 start  = (reader.consumed + 31) / 32;
        u32 avail  = reader.words > start ? reader.words - start : 0;
        u32 firsts = info.hasFirst ? MaskCountClear(level.firstMask, level.blockCount) : 0;
        u32 colors = info.hasColor ? MaskCountClear(level.colorMask, level.blockCount) : 0;
        u64 needed = 2 * (u64)firsts + 2 * (u64)colors;
        const u8 * source = reader.data + 4 * (size_t)(start < reader.words ? start : reader.words);
        if (needed > avail) {
            MemFree(padded);
            padded = (u32 *)MemAlloc((size_t)needed * sizeof(u32), 2, __FILE__, __LINE__);
            memcpy(padded, source, (size_t)avail * sizeof(u32));
            source = (const u8 *)padded;
        }
        if (info.hasFirst)
            source = CopyFirstHalves((u8 *)level.blocks, 4 * level.stride, level.firstMask, level.blockCount, source);
        if (info.hasColor)
            CopyColorHalves((u8 *)(level.blocks + level.colorOffset), 4 * level.stride, level.colorMask,
                            level.blockCount, source, source + 4 * (size_t)colors);
        if (borders)
            ImgQtexRebuildBorders(level.blocks, level.blockCount);
        offset += recordBytes;
    }
    MemFree(padded);
    MemFree(masks);
}

//============================================================================
// Writer
//============================================================================
bool ImgQtexWrite (const void * const * levelTable, unsigned format, Coord2u dims, u32 levelCount, u32 magic,
                   TArray<u8> * out) {
    if (format >= GR_FORMATS || !(ImgFmtClassify(format) & IMG_FMT_COMPRESSED) || dims.x >= 65536 ||
        dims.y >= 65536 || !levelCount)
        return false;
    QtexFormat info;
    if (!GetFormat(format, &info))
        FATAL("No valid case for switch variable 'format'");
    Coord2u blockDims = { 4, 4 };
    u32     bitCount  = ImgFmtGetBitCount(format);

    u64 total = QTEX_HEADER_BYTES;
    for (u32 n = 0; n < levelCount; ++n)
        total += QTEX_LEVEL_BYTES + (u64)ImgCalcLevelSize(bitCount, blockDims, dims, n);
    ASSERT_TEXT(total <= 0xFFFFFFFF, "fileBytes <= 0xffffffff");
    out->SetCount((unsigned)total);
    u8 * base = out->Data();
    ImgStore32(base, magic);
    ImgStore32(base + 4, info.fourCC);
    base[8]  = (u8)dims.x;
    base[9]  = (u8)(dims.x >> 8);
    base[10] = (u8)dims.y;
    base[11] = (u8)(dims.y >> 8);

    u32   level0Blocks = ((dims.x + 3) / 4) * ((dims.y + 3) / 4);
    u32   maskWords    = (level0Blocks + 31) / 32;
    u32 * masks        = (u32 *)MemAlloc(2 * (size_t)maskWords * sizeof(u32), 0, __FILE__, __LINE__);
    u8 *  record       = base + QTEX_HEADER_BYTES;
    u8 *  end          = base + total;
    for (u32 n = 0; n < levelCount; ++n) {
        Coord2u   levelDims = { LevelDim(dims.x, n), LevelDim(dims.y, n) };
        // The coders only read the source level; the decoders share the type.
        QtexLevel level = LevelOf(levelTable[n], levelDims, info, masks, maskWords);

        u32 flags = 0;
        if (magic == QTTX_MAGIC && n == 0 && IsTerrainLevel(format, levelDims)) {
            flags |= QTEX_CODE_BORDERS;
            MarkBorders(&level);
        }
        QtexBitWriter writer = { record + QTEX_LEVEL_BYTES, end, 0, 0 };
        if ((info.coders & QTEX_CODE_CLEAR) && ImgQtexEncodeClear(&writer, &level))
            flags |= QTEX_CODE_CLEAR;
        if ((info.coders & QTEX_CODE_ALPHA4) && ImgQtexEncodeAlpha4(&writer, &level))
            flags |= QTEX_CODE_ALPHA4;
        if ((info.coders & QTEX_CODE_ALPHA8) && ImgQtexEncodeAlpha8(&writer, &level))
            flags |= QTEX_CODE_ALPHA8;
        if ((info.coders & QTEX_CODE_COLOR) && ImgQtexEncodeColor(&writer, &level, format == GR_FORMAT_DXT1))
            flags |= QTEX_CODE_COLOR;
        BitFlush(&writer);

        u8 * data = writer.out;
        if (info.hasFirst) {
            for (u32 b = 0; b < level.blockCount; ++b) {
                if (MaskTest(level.firstMask, b))
                    continue;
                ASSERT(data + 8 <= end);
                memcpy(data, FirstHalf(&level, b), 8);
                data += 8;
            }
        }
        if (info.hasColor) {
            for (unsigned word = 0; word < 2; ++word) {
                for (u32 b = 0; b < level.blockCount; ++b) {
                    if (MaskTest(level.colorMask, b))
                        continue;
                    ASSERT(data + 4 <= end);
                    ImgStore32(data, ColorHalf(&level, b)[word]);
                    data += 4;
                }
            }
        }
        u32 recordBytes = (u32)(data - record);
        ASSERT_TEXT(recordBytes <= QTEX_LEVEL_BYTES + ImgCalcLevelSize(bitCount, blockDims, dims, n),
                    "levelInfo->bytes <= 2 * sizeof(dword) + ImgCalcLevelSize(bitCount, Coord2u(DXT_BLOCK_CX, "
                    "DXT_BLOCK_CY), dims, level)");
        ImgStore32(record, recordBytes);
        ImgStore32(record + 4, flags);
        record = data;
    }
    MemFree(masks);
    out->SetCount((unsigned)(record - base));
    return true;
}

bool ImgQtexWriteTexture (const void * const * levelTable, const u32 * palette, unsigned format, Coord2u dims,
                          u32 levelCount, TArray<u8> * out) {
    return ImgQtexWrite(levelTable, format, dims, levelCount, QTEX_MAGIC, out);
}

bool ImgQtexWriteTerrain (const void * const * levelTable, const u32 * palette, unsigned format, Coord2u dims,
                          u32 levelCount, TArray<u8> * out) {
    return ImgQtexWrite(levelTable, format, dims, levelCount, QTTX_MAGIC, out);
}

//============================================================================
// Download expansion
//============================================================================
static void ExpandFree (QtexExpandState * state) {
    MemFree(state->block);
    MemFree(state->work);
    MemFree(state);
}

// The blocks a level record of dataBytes after its header can really give:
// a coder's run passes at most 18 blocks in no fewer than 3 bits (2 for the
// run, 1 for its kind), and a block outside the runs takes 8 bytes or more
// of explicit data. A terrain level's border blocks are not stored at all.
static u64 HeldBlocks (u32 dataBytes, u32 flags, unsigned format, Coord2u levelDims) {
    u64 held = 8 * (u64)dataBytes * RUN_MAX / 3;
    if ((flags & QTEX_CODE_BORDERS) && IsTerrainLevel(format, levelDims)) {
        const u32 side  = QTEX_TERRAIN_DIM / 4;
        const u32 inner = side - 2 * (u32)__builtin_popcount(TERRAIN_BORDERS);
        held += side * side - inner * inner;
    }
    return held;
}

// Whether the expansion may size its images by the file's dims: a file too
// short for the level 0 it declares is damaged or made to claim memory (the
// reader would fill it out with zeros), and past QTEX_EXPAND_BUDGET even a
// real one is refused.
static bool ExpandFits (const void * bytes, unsigned format, Coord2u dims, u32 levels) {
    const u8 * file        = (const u8 *)bytes;
    u32        recordBytes = ImgLoad32(file + QTEX_HEADER_BYTES);
    u32        flags       = ImgLoad32(file + QTEX_HEADER_BYTES + 4);
    u64        blocks      = (u64)((dims.x + 3) / 4) * ((dims.y + 3) / 4);
    if (blocks > HeldBlocks(recordBytes - QTEX_LEVEL_BYTES, flags, format, dims)) {
        LogPrint(LOG_ERROR, "Texture file refused: %u x %u cannot be held in a level of %u bytes", dims.x, dims.y,
                 recordBytes);
        return false;
    }
    // The block of every level, the file written from it, the padding of a
    // short level 0 while reading and, when levels are made, the ARGB 8888
    // work image of every level.
    u32 total = ImgCalcLevelCount(dims);
    u64 chain = 0, work = 0;
    for (u32 n = 0; n < total; ++n) {
        chain += ImgCalcFormatLevelSize(format, dims, n);
        work += ImgCalcFormatLevelSize(GR_FORMAT_ARGB8888, dims, n);
    }
    u64 need = 2 * chain + ImgCalcFormatLevelSize(format, dims, 0) + (levels < total ? work : 0);
    if (need > QTEX_EXPAND_BUDGET) {
        LogPrint(LOG_ERROR, "Texture file refused: expanding %u x %u takes %u MB, above %u MB", dims.x, dims.y,
                 (u32)(need >> 20), (u32)(QTEX_EXPAND_BUDGET >> 20));
        return false;
    }
    return true;
}

// Decodes the file the same way the image loader would for these bytes: the
// texture format is the only one that starts with this magic.
static bool ExpandDecode (QtexExpandState * state, u32 byteCount, const void * bytes) {
    unsigned format;
    Coord2u  dims;
    u32      levels;
    if (!ImgQtexProbe(bytes, byteCount, &format, &dims, &levels))
        return false;
    if (dims.x > QTEX_MAX_DIM || dims.y > QTEX_MAX_DIM) {
        LogPrint(LOG_ERROR, "Texture file refused: dims %u x %u", dims.x, dims.y);
        return false;
    }
    if (!ExpandFits(bytes, format, dims, levels))
        return false;
    state->block = ImgMemAllocFormat(format, dims, 0, nullptr);
    ImgQtexReadLevels(bytes, byteCount, format, dims, levels, state->block, nullptr);
    state->format         = format;
    state->dims           = dims;
    state->levelsProvided = levels;
    state->levelsTotal    = ImgCalcLevelCount(dims);
    // Levels the file holds are kept as decoded, whatever the format; only
    // the missing ones are made.
    if (state->levelsProvided > state->levelsTotal)
        state->levelsProvided = state->levelsTotal;
    state->nextGenerate = state->levelsProvided;
    state->nextNarrow   = state->levelsProvided;
    return true;
}

static void ExpandWiden (QtexExpandState * state) {
    state->widened = true;
    if (state->levelsProvided >= state->levelsTotal)
        return;
    state->work = ImgMemAllocFormat(GR_FORMAT_ARGB8888, state->dims, state->levelsTotal, nullptr);
    // Only the last provided level feeds the generated ones, and the levels
    // above it are never converted back, so only it is widened (which also
    // keeps the blit below its level limit for large files).
    u32     n    = state->levelsProvided - 1;
    Coord2u dims = { LevelDim(state->dims.x, n), LevelDim(state->dims.y, n) };
    u32     passes;
    ImgBlt(state->work + n, nullptr, GR_FORMAT_ARGB8888, nullptr, state->block + n, nullptr, state->format, nullptr,
           dims, 1, 0, &passes);
}

static void ExpandGenerate (QtexExpandState * state) {
    u32     n          = state->nextGenerate++;
    Coord2u sourceDims = { LevelDim(state->dims.x, n - 1), LevelDim(state->dims.y, n - 1) };
    Coord2u destDims   = { LevelDim(state->dims.x, n), LevelDim(state->dims.y, n) };
    ImgScale((u32 *)state->work[n], destDims, (const u32 *)state->work[n - 1], sourceDims, 1.0f);
}

static void ExpandNarrow (QtexExpandState * state) {
    u32     n    = state->nextNarrow++;
    Coord2u dims = { LevelDim(state->dims.x, n), LevelDim(state->dims.y, n) };
    u32     passes;
    ImgBlt(state->block + n, nullptr, state->format, nullptr, state->work + n, nullptr, GR_FORMAT_ARGB8888, nullptr,
           dims, 1, 0, &passes);
}

int ImgQtexExpand (u32 byteCount, const void * bytes, TArray<u8> * out, void ** holder) {
    QtexExpandState * state = holder ? (QtexExpandState *)*holder : nullptr;
    if (!state) {
        state = (QtexExpandState *)MemAlloc(sizeof(QtexExpandState), 2, __FILE__, __LINE__);
        if (holder)
            *holder = state;
    }
    for (;;) {
        if (!state->block) {
            if (!ExpandDecode(state, byteCount, bytes)) {
                ExpandFree(state);
                if (holder)
                    *holder = nullptr;
                return 0;
            }
        }
        else if (!state->widened) {
            ExpandWiden(state);
        }
        else if (state->nextGenerate < state->levelsTotal) {
            ExpandGenerate(state);
        }
        else if (state->nextNarrow < state->levelsTotal) {
            ExpandNarrow(state);
        }
        else {
            out->SetChunk(65536);
            out->SetCount(0);
            bool written = ImgQtexWriteTexture(state->block, nullptr, state->format, state->dims,
                                               state->levelsTotal, out);
            ExpandFree(state);
            if (holder)
                *holder = nullptr;
            return written;
        }
        if (holder)
            return 1;
    }
}

int ImgIsQtex (unsigned bytes, const void * data, TArray<u8> * newData, void ** slice) {
    if (bytes > 3 && ImgLoad32(data) == QTEX_MAGIC)
        return ImgQtexExpand(bytes, data, newData, slice);
    return 0;
}
