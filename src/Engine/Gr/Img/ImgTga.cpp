// ImgTga: TGA files, raw and run-length, true colour, colour-mapped and greyscale: the probe, the reader and the writer.
#include "Engine/Gr/Img/ImgTga.h"

#include "Base/Rtl/Assert.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Img/ImgInt.h"
#include "Engine/Gr/Img/ImgPal.h"

#include <string.h>

static const u32 TGA_HEADER_BYTES       = 18;
static const u32 TGA_FOOTER_BYTES       = 26;
static const u32 TGA_SIGNATURE_BYTES    = 18;    // the text and its zero byte, at the very end
// Sides a loader accepts; beyond this a short run-length file would make
// allocations of gigabytes.
static const u32 TGA_MAX_DIM            = 16384;
static const u32 TGA_MAX_WRITE_DIM      = 0xFFFF;

static const u32 TGA_MAP_PRESENT        = 0x1;
static const u32 TGA_TYPE_MAPPED        = 1;
static const u32 TGA_TYPE_TRUE_COLOR    = 2;
static const u32 TGA_TYPE_GREY          = 3;
static const u32 TGA_TYPE_RLE           = 0x8;

static const u32 TGA_DESC_ALPHA_BITS    = 0x0F;
static const u32 TGA_DESC_RIGHT_TO_LEFT = 0x10;
static const u32 TGA_DESC_TOP_DOWN      = 0x20;

static const u32 TGA_PACKET_RUN         = 0x80;
static const u32 TGA_PACKET_COUNT       = 0x7F;

static const char s_signature[TGA_SIGNATURE_BYTES] = "TRUEVISION-XFILE.";

namespace {

// What the header says of where things lie.
struct TgaLayout {
    unsigned format;
    Coord2u  dims;
    u32      pixelBytes;
    bool     rle;
    bool     topDown;
    bool     rightToLeft;
    bool     hasMap;
    u32      mapFirst;
    u32      mapLength;
    u32      mapEntryBits;
    u64      mapStart;
    u64      dataStart;
    u64      need;          // the bytes the header, map and raw pixels take
};

// Where the run-length reader puts the next pixel: file rows map to image
// rows bottom up unless the file says top down, and run right to left when
// it says so.
struct TgaCursor {
    u8 * level;
    u8 * rowStart;      // image row of the current file row
    u32  rowBytes;
    u32  pixelBytes;
    u32  width;
    u32  height;
    u32  row;           // file rows filled
    u32  col;           // pixels filled in the current file row
    bool topDown;
    bool rightToLeft;
};

// Walks the pixels of an image in file order for the encoder.
struct TgaPixelWalk {
    const u8 * rowStart;
    u32        rowBytes;
    u32        pixelBytes;
    u32        width;
    u32        height;
    u32        row;
    u32        col;

    const u8 * Pixel () const { return rowStart + (size_t)col * pixelBytes; }
    void Next () {
        if (++col < width)
            return;
        col = 0;
        // The row above the image's first is never formed.
        if (++row < height)
            rowStart -= rowBytes;
    }
};

} // namespace

//============================================================================
// Header, footer and the probe
//============================================================================
static unsigned TrueColorFormat (u32 depth, u32 alphaBits) {
    switch (depth) {
        case 32: return GR_FORMAT_ARGB8888;
        case 24: return GR_FORMAT_RGB888;
        case 16: return alphaBits ? GR_FORMAT_ARGB1555 : GR_FORMAT_RGB555;
        case 15: return GR_FORMAT_RGB555;
        case 8:  return alphaBits == 8 ? GR_FORMAT_A8 : GR_FORMAT_L8;
        default: return GR_FORMATS;
    }
}

// Steps 1 to 4 of the probe: a header whose map and raw pixels lie inside
// the bytes.
static bool ParseHeader (const u8 * file, u32 byteCount, TgaLayout * layout) {
    if (!file || byteCount < TGA_HEADER_BYTES)
        return false;
    u32 type      = file[2];
    u32 depth     = file[16];
    u32 alphaBits = file[17] & TGA_DESC_ALPHA_BITS;
    layout->hasMap = (file[1] & TGA_MAP_PRESENT) != 0;
    layout->rle    = (type & TGA_TYPE_RLE) != 0;
    switch (type & ~(u32)TGA_TYPE_RLE) {
        case TGA_TYPE_MAPPED:
            if (!layout->hasMap || depth != 8)
                return false;
            layout->format = GR_FORMAT_P8;
            break;
        case TGA_TYPE_TRUE_COLOR:
            layout->format = TrueColorFormat(depth, alphaBits);
            if (layout->format == GR_FORMATS)
                return false;
            break;
        case TGA_TYPE_GREY:
            if (depth != 8)
                return false;
            layout->format = TrueColorFormat(depth, alphaBits);
            break;
        default:
            return false;
    }
    if (alphaBits > depth || alphaBits > 8)
        return false;
    if ((depth == 15 || depth == 16 || depth == 24) && alphaBits > 1)
        return false;

    u64 mapBytes = 0;
    layout->mapFirst     = ImgLoad16(file + 3);
    layout->mapLength    = ImgLoad16(file + 5);
    layout->mapEntryBits = file[7];
    if (layout->hasMap) {
        u32 entryBits = layout->mapEntryBits;
        if (!layout->mapLength || layout->mapFirst + layout->mapLength > 256)
            return false;
        if (entryBits != 15 && entryBits != 16 && entryBits != 24 && entryBits != 32)
            return false;
        mapBytes = (u64)layout->mapLength * ((entryBits + 7) / 8);
    }

    layout->dims = { ImgLoad16(file + 12), ImgLoad16(file + 14) };
    if (!layout->dims.x || !layout->dims.y || layout->dims.x > TGA_MAX_DIM || layout->dims.y > TGA_MAX_DIM)
        return false;
    layout->pixelBytes  = (depth + 7) / 8;
    layout->topDown     = (file[17] & TGA_DESC_TOP_DOWN) != 0;
    layout->rightToLeft = (file[17] & TGA_DESC_RIGHT_TO_LEFT) != 0;
    layout->mapStart    = TGA_HEADER_BYTES + (u64)file[0];
    layout->dataStart   = layout->mapStart + mapBytes;
    layout->need        = layout->dataStart;
    if (!layout->rle)
        layout->need += (u64)layout->dims.x * layout->dims.y * layout->pixelBytes;
    return layout->need <= byteCount;
}

static bool HasFooter (const u8 * file, u32 byteCount) {
    if (byteCount <= TGA_FOOTER_BYTES)
        return false;
    const u8 * text = file + byteCount - TGA_SIGNATURE_BYTES;
    for (u32 n = 0; n < TGA_SIGNATURE_BYTES; ++n) {
        u32 c = text[n];
        if (c >= 'a' && c <= 'z')
            c -= 'a' - 'A';
        if (c != (u8)s_signature[n])
            return false;
    }
    return true;
}

// Where the image data end: before the footer and before whatever its
// offsets point at.
static u64 TermOffset (const u8 * file, u32 byteCount) {
    if (!HasFooter(file, byteCount))
        return byteCount;
    u64 term = byteCount - TGA_FOOTER_BYTES;
    for (u32 n = 0; n < 2; ++n) {
        u32 offset = ImgLoad32(file + byteCount - TGA_FOOTER_BYTES + 4 * n);
        if (offset && offset < term)
            term = offset;
    }
    return term;
}

// Where run-length data of pixels pixels that start at start end, reading
// no further than limit.
static u64 RleEnd (const u8 * file, u64 start, u64 limit, u64 pixels, u32 pixelBytes) {
    u64 pos = start;
    while (pixels && pos < limit) {
        u32 header = file[pos++];
        u32 count  = (header & TGA_PACKET_COUNT) + 1;
        pos += (header & TGA_PACKET_RUN) ? pixelBytes : (u64)count * pixelBytes;
        pixels -= count < pixels ? count : pixels;
    }
    return pos < limit ? pos : limit;
}

bool ImgTgaProbe (const void * bytes, u32 byteCount, unsigned * format, Coord2u * dims, u32 * levelCount) {
    const u8 * file = (const u8 *)bytes;
    TgaLayout  layout;
    if (!ParseHeader(file, byteCount, &layout))
        return false;
    if (HasFooter(file, byteCount)) {
        if (layout.need + TGA_FOOTER_BYTES > byteCount)
            return false;
        // An offset into the image data would cut it short. Run-length data
        // have no size of their own: walk their packets to find their end.
        u64 dataEnd = layout.need;
        if (layout.rle) {
            dataEnd = RleEnd(file, layout.dataStart, byteCount - TGA_FOOTER_BYTES,
                             (u64)layout.dims.x * layout.dims.y, layout.pixelBytes);
        }
        for (u32 n = 0; n < 2; ++n) {
            u32 offset = ImgLoad32(file + byteCount - TGA_FOOTER_BYTES + 4 * n);
            if (offset > byteCount || (offset && offset < dataEnd))
                return false;
        }
    }
    *format     = layout.format;
    *dims       = layout.dims;
    *levelCount = 1;
    return true;
}

//============================================================================
// Reader
//============================================================================
static inline u32 Widen5 (u32 x) {
    return (x << 3) | (x >> 2);
}

void ImgTgaReadColorMap (u32 * palette, const void * map, u32 first, u32 length, u32 entrySize) {
    u32 depth = entrySize;
    u32 entryBytes;
    switch (depth) {
        case 15:
        case 16: entryBytes = 2; break;
        case 24: entryBytes = 3; break;
        case 32: entryBytes = 4; break;
        DEFAULT_FATAL(depth);
    }
    for (u32 e = 0; e < 256; ++e)
        palette[e] = 0xFF000000;
    const u8 * entry = (const u8 *)map;
    for (u32 e = first; e < 256 && e - first < length; ++e, entry += entryBytes) {
        if (entryBytes == 2) {
            u32 v     = ImgLoad16(entry);
            u32 alpha = depth == 15 || (v & 0x8000) ? 0xFF000000 : 0;
            palette[e] = alpha | Widen5(v >> 10 & 31) << 16 | Widen5(v >> 5 & 31) << 8 | Widen5(v & 31);
        }
        else if (entryBytes == 3) {
            palette[e] = 0xFF000000 | (u32)entry[2] << 16 | (u32)entry[1] << 8 | entry[0];
        }
        else {
            palette[e] = ImgLoad32(entry);
        }
    }
}

static void CursorSetRow (TgaCursor * c) {
    if (c->row < c->height) {
        u32 imageRow = c->topDown ? c->row : c->height - 1 - c->row;
        c->rowStart  = c->level + (size_t)imageRow * c->rowBytes;
    }
}

static inline void CursorAdvance (TgaCursor * c, u32 pixels) {
    c->col += pixels;
    if (c->col == c->width) {
        c->col = 0;
        ++c->row;
        CursorSetRow(c);
    }
}

// count copies of one pixel value, contiguous in memory.
static inline void FillPixels (u8 * dest, const u8 * value, u32 count, u32 pixelBytes) {
    switch (pixelBytes) {
        case 1:
            memset(dest, value[0], count);
            break;
        case 2: {
            u16 v;
            memcpy(&v, value, 2);
            for (u32 n = 0; n < count; ++n)
                memcpy(dest + 2 * n, &v, 2);
            break;
        }
        case 4: {
            u32 v;
            memcpy(&v, value, 4);
            for (u32 n = 0; n < count; ++n)
                memcpy(dest + 4 * n, &v, 4);
            break;
        }
        default:
            for (u32 n = 0; n < count; ++n, dest += 3) {
                dest[0] = value[0];
                dest[1] = value[1];
                dest[2] = value[2];
            }
            break;
    }
}

// A run: pixels past the image are dropped.
static inline void PutRun (TgaCursor * c, const u8 * value, u32 count) {
    while (count && c->row < c->height) {
        u32 n = c->width - c->col;
        if (n > count)
            n = count;
        // A run fills a contiguous stretch whichever way the row runs.
        u32 first = c->rightToLeft ? c->width - c->col - n : c->col;
        FillPixels(c->rowStart + (size_t)first * c->pixelBytes, value, n, c->pixelBytes);
        count -= n;
        CursorAdvance(c, n);
    }
}

// count literal pixels from source: pixels past the image are dropped.
static inline void PutLiteral (TgaCursor * c, const u8 * source, u32 count) {
    u32 pixelBytes = c->pixelBytes;
    while (count && c->row < c->height) {
        u32 n = c->width - c->col;
        if (n > count)
            n = count;
        if (!c->rightToLeft) {
            memcpy(c->rowStart + (size_t)c->col * pixelBytes, source, (size_t)n * pixelBytes);
        }
        else {
            u8 * dest = c->rowStart + (size_t)(c->width - 1 - c->col) * pixelBytes;
            for (u32 p = 0; p < n; ++p, dest -= pixelBytes)
                memcpy(dest, source + (size_t)p * pixelBytes, pixelBytes);
        }
        source += (size_t)n * pixelBytes;
        count -= n;
        CursorAdvance(c, n);
    }
}

static void ReadRle (TgaCursor * c, const u8 * data, const u8 * end) {
    u32 pixelBytes = c->pixelBytes;
    while (c->row < c->height && data < end) {
        u32 header = *data++;
        u32 count  = (header & TGA_PACKET_COUNT) + 1;
        if (header & TGA_PACKET_RUN) {
            if ((size_t)(end - data) < pixelBytes)
                break;
            PutRun(c, data, count);
            data += pixelBytes;
        }
        else {
            size_t held = (size_t)(end - data) / pixelBytes;
            u32    n    = held < count ? (u32)held : count;
            PutLiteral(c, data, n);
            data += (size_t)n * pixelBytes;
            if (n < count)
                break;
        }
    }
    // Data that end early leave the rest of the image black and clear.
    static const u8 s_zero[4] = {};
    while (c->row < c->height)
        PutRun(c, s_zero, c->width - c->col);
}

void ImgTgaReadImage (const void * bytes, u32 byteCount, unsigned format, Coord2u dims, u32 levelCount,
                      void * const * levelTable, u32 * palette) {
    ASSERT_TEXT(levelCount == 1, "levels == 1");
    const u8 * file = (const u8 *)bytes;
    TgaLayout  layout;
    bool       parsed = ParseHeader(file, byteCount, &layout);
    ASSERT(parsed);
    if (palette) {
        if (layout.hasMap)
            ImgTgaReadColorMap(palette, file + layout.mapStart, layout.mapFirst, layout.mapLength,
                               layout.mapEntryBits);
        else
            ImgTgaReadColorMap(palette, nullptr, 0, 0, 32);
    }

    u64       termOffset = TermOffset(file, byteCount);
    TgaCursor c;
    c.level       = (u8 *)levelTable[0];
    c.pixelBytes  = ImgFmtGetBitCount(format) / 8;
    c.rowBytes    = dims.x * c.pixelBytes;
    c.width       = dims.x;
    c.height      = dims.y;
    c.row         = 0;
    c.col         = 0;
    c.topDown     = layout.topDown;
    c.rightToLeft = layout.rightToLeft;
    CursorSetRow(&c);
    u64 offset = layout.dataStart;
    if (layout.rle) {
        ReadRle(&c, file + (offset < termOffset ? offset : termOffset), file + termOffset);
        return;
    }
    u64 bytesPerScanLine = c.rowBytes;
    ASSERT(offset + dims.y * bytesPerScanLine <= termOffset);
    const u8 * source = file + offset;
    for (u32 row = 0; row < dims.y; ++row, source += bytesPerScanLine) {
        c.row = row;
        c.col = 0;
        CursorSetRow(&c);
        PutLiteral(&c, source, dims.x);
    }
}

//============================================================================
// Writer
//============================================================================
// Copies n bytes while they fit before end; false when they did not all fit.
static inline bool Put (u8 ** out, const u8 * end, const u8 * source, u32 n) {
    size_t room = (size_t)(end - *out);
    if (n > room) {
        memcpy(*out, source, room);
        *out += room;
        return false;
    }
    memcpy(*out, source, n);
    *out += n;
    return true;
}

u32 ImgTgaEncodeRle (u8 * out, const u8 * end, const u8 * source, u32 pixelBytes, Coord2u dims) {
    u8 *         start = out;
    TgaPixelWalk at    = { source, dims.x * pixelBytes, pixelBytes, dims.x, dims.y, 0, 0 };
    u64          left  = (u64)dims.x * dims.y;
    u8 *         literal = nullptr;     // header of the open literal packet
    while (left) {
        const u8 *   pixel = at.Pixel();
        TgaPixelWalk ahead = at;
        ahead.Next();
        u64 most = left - 1 < TGA_PACKET_COUNT ? left - 1 : TGA_PACKET_COUNT;
        u32 same = 0;
        while (same < most && !memcmp(ahead.Pixel(), pixel, pixelBytes)) {
            ++same;
            ahead.Next();
        }
        if (same) {
            literal = nullptr;
            u8 header = (u8)(TGA_PACKET_RUN | same);
            if (!Put(&out, end, &header, 1) || !Put(&out, end, pixel, pixelBytes))
                break;
            at = ahead;
            left -= same + 1;
            continue;
        }
        // A header counts only pixels written whole.
        if (literal && *literal < TGA_PACKET_COUNT) {
            if (!Put(&out, end, pixel, pixelBytes))
                break;
            ++*literal;
        }
        else {
            static const u8 s_open = 0;
            literal = out;
            if (!Put(&out, end, &s_open, 1) || !Put(&out, end, pixel, pixelBytes))
                break;
        }
        at.Next();
        --left;
    }
    return (u32)(out - start);
}

bool ImgTgaWrite (const void * const * levelTable, const u32 * palette, unsigned format, Coord2u dims, u32 levelCount,
                  TArray<u8> * out) {
    if (levelCount != 1)
        return false;
    u32 imageType;
    switch (format) {
        case GR_FORMAT_ARGB8888:
        case GR_FORMAT_ARGB1555:
        case GR_FORMAT_RGB888:
        case GR_FORMAT_RGB555:
            imageType = TGA_TYPE_TRUE_COLOR;
            break;
        case GR_FORMAT_L8:
        case GR_FORMAT_A8:
            imageType = TGA_TYPE_GREY;
            break;
        case GR_FORMAT_P8:
            imageType = TGA_TYPE_MAPPED;
            break;
        default:
            return false;
    }
    // The header holds 16-bit sides.
    if (!dims.x || !dims.y || dims.x > TGA_MAX_WRITE_DIM || dims.y > TGA_MAX_WRITE_DIM)
        return false;
    bool mapped = format == GR_FORMAT_P8;
    if (mapped && !palette)
        return false;
    bool mapAlpha   = mapped && ImgPaletteHasAlpha(palette);
    u32  mapBytes   = mapped ? (mapAlpha ? 1024 : 768) : 0;
    u32  bitCount   = ImgFmtGetBitCount(format);
    u32  pixelBytes = bitCount / 8;
    u64  rowBytes   = (u64)dims.x * pixelBytes;
    u64  rawBytes   = rowBytes * dims.y;
    u64  total      = TGA_HEADER_BYTES + mapBytes + rawBytes + TGA_FOOTER_BYTES;
    // The array counts in 32 bits.
    if (total > 0xFFFFFFFF)
        return false;
    out->SetCount((unsigned)total);
    u8 * file = out->Data();

    memset(file, 0, TGA_HEADER_BYTES);
    file[1] = mapped ? TGA_MAP_PRESENT : 0;
    file[2] = (u8)imageType;
    if (mapped) {
        ImgStore16(file + 5, 256);
        file[7] = mapAlpha ? 32 : 24;
    }
    ImgStore16(file + 12, dims.x);
    ImgStore16(file + 14, dims.y);
    file[16] = (u8)bitCount;
    file[17] = (u8)(mapped ? 8 : ImgFmtGetAlphaBits(format));

    u8 * map = file + TGA_HEADER_BYTES;
    if (mapAlpha) {
        memcpy(map, palette, 1024);
    }
    else if (mapped) {
        for (u32 e = 0; e < 256; ++e) {
            map[3 * e]     = (u8)palette[e];
            map[3 * e + 1] = (u8)(palette[e] >> 8);
            map[3 * e + 2] = (u8)(palette[e] >> 16);
        }
    }

    u8 *       data     = map + mapBytes;
    const u8 * level    = (const u8 *)levelTable[0];
    const u8 * lastRow  = level + rowBytes * (dims.y - 1);
    u64        dataBytes = ImgTgaEncodeRle(data, file + total, lastRow, pixelBytes, dims);
    if (dataBytes < rawBytes) {
        file[2] |= TGA_TYPE_RLE;
    }
    else {
        for (u32 row = 0; row < dims.y; ++row)
            memcpy(data + rowBytes * row, lastRow - rowBytes * row, (size_t)rowBytes);
        dataBytes = rawBytes;
    }

    u8 * footer = data + dataBytes;
    memset(footer, 0, 8);
    memcpy(footer + 8, s_signature, TGA_SIGNATURE_BYTES);
    out->SetCount((unsigned)(footer + TGA_FOOTER_BYTES - file));
    return true;
}
