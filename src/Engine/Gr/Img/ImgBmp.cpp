// ImgBmp: BMP files, plain and run-length coded: the probe, the reader and the two writers.
#include "Engine/Gr/Img/ImgBmp.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Img/ImgInt.h"

#include <string.h>

namespace {

// What the probe learns from the headers; the reader works from the same.
struct BmpHeader {
    u32      headerSize;
    u32      dataOffset;
    Coord2u  dims;
    u32      bitCount;
    bool     rle;               // run-length coded pixel data
    u32      imageSize;
    u32      paletteStart;
    u64      stride;            // bytes of one file row
    unsigned format;
};

} // namespace

enum {
    BMP_FILE_HEADER   = 14,
    BMP_INFO_HEADER   = 40,
    BMP_V2_HEADER     = 56,     // the first size that holds an alpha mask
    BMP_MASKS_FILE    = 66,     // the smallest file that holds the three colour masks
    // Below this the compression and image-size words are not in the file.
    BMP_MIN_FILE      = 38,
    BMP_MAX_DIM       = 16384,
    BMP_PALETTE_MAX   = 256,
};

enum { BMP_COMP_PLAIN = 0, BMP_COMP_RLE8 = 1, BMP_COMP_BITFIELDS = 3 };

// Width and height are signed in the file; a negative height would mean
// rows stored top first, which these files never are.
static inline bool DimOk (u32 word) {
    return (i32)word > 0 && word <= BMP_MAX_DIM;
}

static unsigned FormatByBitCount (u32 bitCount) {
    switch (bitCount) {
        case 8:  return GR_FORMAT_P8;
        case 16: return GR_FORMAT_RGB555;
        case 24:
        case 32: return GR_FORMAT_RGB888;
        DEFAULT_FATAL(bitCount);
    }
    return GR_FORMATS;
}

// Every sum over file fields is taken in 64 bits: a 32-bit offset plus a
// 32-bit size must not wrap back inside the file.
static bool ParseHeader (const u8 * bytes, u32 byteCount, BmpHeader * h) {
    if (byteCount < BMP_MIN_FILE)
        return false;
    h->headerSize = ImgLoad32(bytes + 14);
    if (h->headerSize < 16 || h->headerSize > byteCount)
        return false;
    if (bytes[0] != 'B' || bytes[1] != 'M' || ImgLoad32(bytes + 2) != byteCount || ImgLoad32(bytes + 6))
        return false;
    // Pixel data inside the file are checked below; the header itself must
    // lie inside it before any word of it past the first 38 bytes is read.
    h->dataOffset = ImgLoad32(bytes + 10);
    if ((u64)h->dataOffset < (u64)BMP_FILE_HEADER + h->headerSize ||
        (u64)BMP_FILE_HEADER + h->headerSize > byteCount)
        return false;
    if (ImgLoad16(bytes + 26) != 1)
        return false;
    h->bitCount = ImgLoad16(bytes + 28);
    if (h->bitCount != 8 && h->bitCount != 16 && h->bitCount != 24 && h->bitCount != 32)
        return false;
    u32 width  = ImgLoad32(bytes + 18);
    u32 height = ImgLoad32(bytes + 22);
    if (!DimOk(width) || !DimOk(height))
        return false;
    h->dims        = { width, height };
    u32 compression = ImgLoad32(bytes + 30);
    h->imageSize   = ImgLoad32(bytes + 34);
    h->rle         = false;
    h->format      = GR_FORMATS;

    bool infoHeader = h->headerSize >= BMP_INFO_HEADER;
    u32  colorsUsed = infoHeader ? ImgLoad32(bytes + 46) : 0;
    if (infoHeader) {
        if (compression != BMP_COMP_PLAIN && compression != BMP_COMP_BITFIELDS &&
            !(compression == BMP_COMP_RLE8 && h->bitCount == 8))
            return false;
        h->rle = compression == BMP_COMP_RLE8;
        if (compression == BMP_COMP_BITFIELDS && byteCount >= BMP_MASKS_FILE) {
            // {blue, green, red, alpha} as the format table keeps them.
            u32 masks[4] = { ImgLoad32(bytes + 62), ImgLoad32(bytes + 58), ImgLoad32(bytes + 54), 0 };
            if (h->headerSize >= BMP_V2_HEADER)
                masks[3] = ImgLoad32(bytes + 66);
            if (h->bitCount == 8 && colorsUsed && !(masks[0] | masks[1] | masks[2] | masks[3]))
                h->format = GR_FORMAT_P8;
            else
                h->format = ImgFmtFindByMasks(masks, false);
            if (h->format == GR_FORMATS || ImgFmtGetBitCount(h->format) > h->bitCount)
                return false;
        }
    }
    if (h->format == GR_FORMATS)
        h->format = FormatByBitCount(h->bitCount);

    h->paletteStart = BMP_FILE_HEADER + h->headerSize;
    if (h->headerSize == BMP_INFO_HEADER && compression == BMP_COMP_BITFIELDS)
        h->paletteStart += 12;
    if (h->format == GR_FORMAT_P8) {
        if (!infoHeader)
            return false;
        // Signed: masks after the header may reach past the pixel data offset.
        if ((i64)h->dataOffset - (i64)h->paletteStart < 4 * (i64)colorsUsed)
            return false;
    }

    h->stride = (((u64)h->bitCount * width / 8) + 3) & ~(u64)3;
    if ((u64)h->dataOffset + h->imageSize > byteCount)
        return false;
    if (!h->rle) {
        // Every row is read, whatever the image size says (it may be 0, or
        // lie outside a short header).
        u64 rows = (u64)height * h->stride;
        if (h->imageSize && rows > h->imageSize)
            return false;
        if ((u64)h->dataOffset + rows > byteCount)
            return false;
    }
    return true;
}

bool ImgBmpProbe (const void * bytes, u32 byteCount, unsigned * format, Coord2u * dims, u32 * levelCount) {
    BmpHeader h;
    if (!bytes || !ParseHeader((const u8 *)bytes, byteCount, &h))
        return false;
    *format     = h.format;
    *dims       = h.dims;
    *levelCount = 1;
    return true;
}

//============================================================================
// Run-length coding of 8-bit files
//============================================================================
// Moves the cursor count pixels on in file row order.
static void ImgBmpAdvance (Coord2u * pos, u64 count, Coord2u dims) {
    ASSERT_TEXT(pos->y <= dims.y, "pos->y <= dims.y");
    ASSERT_TEXT(pos->x <= dims.x, "pos->x <= dims.x");
    u64 at  = (u64)pos->y * dims.x + pos->x + count;
    u64 end = (u64)dims.y * dims.x;
    if (at >= end) {
        pos->x = 0;
        pos->y = dims.y;
        return;
    }
    pos->y = (u32)(at / dims.x);
    pos->x = (u32)(at % dims.x);
}

// lastRow is the image's last row, where file row 0 goes; file row r lies
// r rows before it. Bytes past end read as 0, which is an end-of-line code,
// so a file cut short decodes its remaining rows as empty lines.
static void ImgBmpDecodeRle8 (u8 * lastRow, const u8 * data, const u8 * end, Coord2u dims) {
    const u32 width = dims.x;
    Coord2u   pos   = { 0, 0 };
    bool      open  = true;
    auto row  = [&](u32 y) { return lastRow - (ptrdiff_t)y * width; };
    auto next = [&]() -> u32 { return data < end ? *data++ : 0; };
    // Pixels that run past a row's end go to the next row, which stays
    // closed until an end-of-line code opens it; a closed row takes them at
    // its first column without moving on.
    auto put = [&](u8 value) {
        row(pos.y)[pos.x] = value;
        if (!open)
            return;
        if (++pos.x == width) {
            pos.x = 0;
            ++pos.y;
            open = false;
        }
    };
    // Fills count pixels from the cursor in file row order with value.
    auto fill = [&](u64 count, u8 value) {
        while (count && pos.y < dims.y) {
            u32 span = width - pos.x;
            if (span > count)
                span = (u32)count;
            memset(row(pos.y) + pos.x, value, span);
            count -= span;
            ImgBmpAdvance(&pos, span, dims);
        }
    };

    while (pos.y < dims.y) {
        u32 count = next();
        u32 value = next();
        if (count) {
            for (u32 i = 0; i < count && pos.y < dims.y; ++i)
                put((u8)value);
            continue;
        }
        switch (value) {
            case 0:     // end of line
                if (pos.x || open)
                    fill(width - pos.x, 255);
                open = true;
                break;
            case 1:     // end of bitmap
                fill((u64)(dims.y - pos.y) * width - pos.x, 255);
                return;
            case 2: {   // delta
                u32 dx = next();
                u32 dy = next();
                fill((u64)dy * width + dx, 0);
                open = true;
                break;
            }
            default: {  // absolute run
                bool store = open;
                for (u32 i = 0; i < value; ++i) {
                    u32 pixel = next();
                    if (store && pos.y < dims.y)
                        put((u8)pixel);
                }
                if (value & 1)
                    next();
                break;
            }
        }
    }
}

// Writes the file's run-length data for a P 8 level, last image row first.
// Returns the bytes the encoding takes, at most end - out: bytes that would
// pass end are not written, so an encoding that does not fit comes out as
// long as the space and the caller writes the file uncompressed.
static u32 ImgBmpEncodeRle8 (u8 * out, u8 * end, const u8 * lastRow, Coord2u dims) {
    const u64 space = (u64)(end - out);
    u64       pos   = 0;
    auto emit = [&](u32 value) {
        if (pos < space)
            out[pos] = (u8)value;
        ++pos;
    };
    auto flush = [&](const u8 * pending, u32 n) {
        if (n >= 3) {
            emit(0);
            emit(n);
            for (u32 i = 0; i < n; ++i)
                emit(pending[i]);
            if (n & 1)
                emit(0);
        }
        else {
            for (u32 i = 0; i < n; ++i) {
                emit(1);
                emit(pending[i]);
            }
        }
    };
    for (u32 r = 0; r < dims.y && pos < space; ++r) {
        const u8 * row     = lastRow - (ptrdiff_t)r * dims.x;
        u32        pending = 0;
        for (u32 x = 0; x < dims.x;) {
            u32 run = 1;
            while (x + run < dims.x && run < 255 && row[x + run] == row[x])
                ++run;
            bool last = x == dims.x - 1;
            if (run < 4 || last) {
                if (++pending == 254) {
                    flush(row + x + 1 - pending, pending);
                    pending = 0;
                }
            }
            if (pending && (run >= 4 || last)) {
                // The pending pixels end just before this one, or with it
                // when it is the row's last.
                const u8 * first = row + x + (last && run < 4 ? 1 : 0) - pending;
                flush(first, pending);
                pending = 0;
            }
            if (run >= 4 && !last) {
                emit(run);
                emit(row[x]);
                x += run;
            }
            else {
                ++x;
            }
        }
        emit(0);
        emit(r == dims.y - 1 ? 1 : 0);
    }
    return (u32)(pos < space ? pos : space);
}

//============================================================================
// Reader
//============================================================================
void ImgBmpReadImage (const void * bytes, u32 byteCount, unsigned format, Coord2u dims, u32 levelCount,
                      void * const * levelTable, u32 * palette) {
    ASSERT_TEXT(levelCount == 1, "levels == 1");
    const u8 * file = (const u8 *)bytes;
    BmpHeader  h;
    bool       accepted = ParseHeader(file, byteCount, &h);
    ASSERT(accepted);
    ASSERT(format == h.format);
    ASSERT(dims.x == h.dims.x && dims.y == h.dims.y);

    if (palette) {
        u32 count = h.dataOffset > h.paletteStart ? (h.dataOffset - h.paletteStart) / 4 : 0;
        if (count > BMP_PALETTE_MAX)
            count = BMP_PALETTE_MAX;
        const u8 * entry = file + h.paletteStart;
        for (u32 i = 0; i < count; ++i, entry += 4)
            palette[i] = 0xFF000000 | (u32)entry[2] << 16 | (u32)entry[1] << 8 | entry[0];
        for (u32 i = count; i < BMP_PALETTE_MAX; ++i)
            palette[i] = 0xFF000000;
    }

    u32  destBytes = ImgFmtGetBitCount(format) / 8;
    u32  rowBytes  = dims.x * destBytes;
    u8 * lastRow   = (u8 *)levelTable[0] + (size_t)(dims.y - 1) * rowBytes;
    const u8 * data = file + h.dataOffset;
    if (h.rle) {
        ASSERT_TEXT(h.bitCount == 8, "sourceBpp == 1");
        ASSERT_TEXT(destBytes == 1, "destBpp == 1");
        const u8 * end = h.imageSize ? data + h.imageSize : file + byteCount;
        ImgBmpDecodeRle8(lastRow, data, end, dims);
        return;
    }

    u32 sourceBytes = h.bitCount / 8;
    for (u32 r = 0; r < dims.y; ++r, data += h.stride) {
        u8 * dest = lastRow - (size_t)r * rowBytes;
        if (sourceBytes == destBytes) {
            memcpy(dest, data, rowBytes);
            continue;
        }
        // Wider file pixels (32-bit files read as RGB 888, masks of a
        // narrower format): their first bytes are the pixel.
        const u8 * source = data;
        for (u32 x = 0; x < dims.x; ++x, source += sourceBytes, dest += destBytes)
            memcpy(dest, source, destBytes);
    }
}

//============================================================================
// Writers
//============================================================================
static bool Write (const void * const * levelTable, const u32 * palette, unsigned format, Coord2u dims,
                   u32 levelCount, bool rle, TArray<u8> * out) {
    if (levelCount != 1 || format >= GR_FORMATS || !dims.x || !dims.y)
        return false;
    u32 flags = ImgFmtClassify(format);
    if (!(flags & (IMG_FMT_PACKED_COLOR | IMG_FMT_PALETTED)))
        return false;
    if ((flags & IMG_FMT_PACKED_COLOR) && (flags & IMG_FMT_ALPHA))
        return false;
    bool paletted  = (flags & IMG_FMT_PALETTED) != 0;
    bool bitFields = (flags & IMG_FMT_PACKED_COLOR) && format != GR_FORMAT_RGB888 && format != GR_FORMAT_RGB555;
    u32  bitCount  = ImgFmtGetBitCount(format);
    u32  headerEnd = 54 + (bitFields ? 12 : 0) + (paletted ? 1024 : 0);
    u32  dataStart = (headerEnd + 3) & ~3u;
    u64  rowBytes  = (u64)dims.x * bitCount / 8;
    u64  stride    = (rowBytes + 3) & ~(u64)3;
    u64  plainSize = dataStart + stride * dims.y;
    if (plainSize > 0xFFFFFFFF || (paletted && !palette))
        return false;

    out->SetCount((unsigned)plainSize);
    u8 * file = out->Data();
    memset(file, 0, dataStart);
    file[0] = 'B';
    file[1] = 'M';
    ImgStore32(file + 14, BMP_INFO_HEADER);
    ImgStore32(file + 18, dims.x);
    ImgStore32(file + 22, dims.y);
    ImgStore16(file + 26, 1);
    ImgStore16(file + 28, bitCount);
    if (bitFields) {
        u32 masks[4];
        ImgFmtGetMasks(masks, format);
        ImgStore32(file + 54, masks[2]);
        ImgStore32(file + 58, masks[1]);
        ImgStore32(file + 62, masks[0]);
    }
    if (paletted) {
        ImgStore32(file + 46, BMP_PALETTE_MAX);
        ImgStore32(file + 50, BMP_PALETTE_MAX);
        u8 * entry = file + 54 + (bitFields ? 12 : 0);
        for (u32 i = 0; i < BMP_PALETTE_MAX; ++i, entry += 4) {
            entry[0] = (u8)palette[i];
            entry[1] = (u8)(palette[i] >> 8);
            entry[2] = (u8)(palette[i] >> 16);
            entry[3] = 0;
        }
    }

    const u8 * lastRow     = (const u8 *)levelTable[0] + (size_t)(dims.y - 1) * rowBytes;
    u32        compression = bitFields ? BMP_COMP_BITFIELDS : BMP_COMP_PLAIN;
    u32        fileSize    = (u32)plainSize;
    u32        dataOffset  = dataStart;
    if (rle && format == GR_FORMAT_P8) {
        u32 encoded = ImgBmpEncodeRle8(file + headerEnd, file + plainSize, lastRow, dims);
        if ((u64)headerEnd + encoded < plainSize) {
            compression = BMP_COMP_RLE8;
            fileSize    = headerEnd + encoded;
            dataOffset  = headerEnd;
            out->SetCount(fileSize);
            file = out->Data();
        }
        else {
            // The encoder used the gap before the plain data start.
            memset(file + headerEnd, 0, dataStart - headerEnd);
        }
    }
    if (compression != BMP_COMP_RLE8) {
        u8 * dest = file + dataStart;
        for (u32 r = 0; r < dims.y; ++r, dest += stride) {
            memcpy(dest, lastRow - (size_t)r * rowBytes, (size_t)rowBytes);
            memset(dest + rowBytes, 0, (size_t)(stride - rowBytes));
        }
    }
    ImgStore32(file + 2, fileSize);
    ImgStore32(file + 10, dataOffset);
    ImgStore32(file + 30, compression);
    ImgStore32(file + 34, fileSize - dataOffset);
    return true;
}

bool ImgBmpWritePlain (const void * const * levelTable, const u32 * palette, unsigned format, Coord2u dims,
                       u32 levelCount, TArray<u8> * out) {
    return Write(levelTable, palette, format, dims, levelCount, false, out);
}

bool ImgBmpWriteRle (const void * const * levelTable, const u32 * palette, unsigned format, Coord2u dims,
                     u32 levelCount, TArray<u8> * out) {
    return Write(levelTable, palette, format, dims, levelCount, true, out);
}
