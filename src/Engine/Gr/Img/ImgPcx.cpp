// ImgPcx: PCX files and DCX page collections: probes, readers and writers.
#include "Engine/Gr/Img/ImgPcx.h"

#include "Base/Rtl/Assert.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Img/ImgInt.h"
#include "Engine/Gr/Img/ImgMem.h"

#include <string.h>

enum {
    PCX_HEADER_BYTES   = 128,
    PCX_MANUFACTURER   = 10,
    PCX_VERSION        = 5,
    PCX_ENCODING_RLE   = 1,
    PCX_PALETTE_COLOR  = 1,
    PCX_PALETTE_GREY   = 2,
    PCX_RUN_CODE       = 192,   // code bytes from here up are runs of (code - 192)
    PCX_RUN_MAX        = 63,
    PCX_FOOTER_BYTES   = 769,   // the marker and 256 red, green, blue entries
    SIGNATURE2         = 12,    // the footer's marker byte
    PCX_MAX_DIM        = 16384,
    // The 16-bit corner fields hold sides up to this.
    PCX_WRITE_MAX_DIM  = 65535,
    DCX_MAX_PAGES      = 1024,
};

static const u32 DCX_MAGIC = 0x3ADE68B1;

static inline u32 HalfDim (u32 dim) {
    return dim > 1 ? dim / 2 : 1;
}

//============================================================================
// PCX
//============================================================================
bool ImgPcxProbe (const void * bytes, u32 byteCount, unsigned * format, Coord2u * dims, u32 * levelCount) {
    const u8 * file = (const u8 *)bytes;
    if (!file || byteCount < PCX_HEADER_BYTES)
        return false;
    if (file[0] != PCX_MANUFACTURER || file[1] < PCX_VERSION || file[2] != PCX_ENCODING_RLE || file[3] != 8)
        return false;
    u32 xmin = ImgLoad16(file + 4), ymin = ImgLoad16(file + 6);
    u32 xmax = ImgLoad16(file + 8), ymax = ImgLoad16(file + 10);
    if (xmax < xmin || ymax < ymin || file[64])
        return false;
    u32 planes = file[65];
    if (planes != 1 && planes != 3)
        return false;
    u32 width  = xmax - xmin + 1;
    u32 height = ymax - ymin + 1;
    if (ImgLoad16(file + 66) != width)
        return false;
    u32 paletteInfo = ImgLoad16(file + 68);
    if (paletteInfo != PCX_PALETTE_COLOR && paletteInfo != PCX_PALETTE_GREY)
        return false;
    bool paletted = planes == 1 && paletteInfo == PCX_PALETTE_COLOR;
    if (paletted && (byteCount < PCX_HEADER_BYTES + PCX_FOOTER_BYTES ||
                     file[byteCount - PCX_FOOTER_BYTES] != SIGNATURE2))
        return false;
    // Every plane line takes at least one byte.
    u64 least = (u64)PCX_HEADER_BYTES + (u64)planes * height + (paletted ? PCX_FOOTER_BYTES : 0);
    if (byteCount < least)
        return false;
    if (width > PCX_MAX_DIM || height > PCX_MAX_DIM)
        return false;
    *format     = planes == 3 ? GR_FORMAT_RGB888 : paletted ? GR_FORMAT_P8 : GR_FORMAT_L8;
    *dims       = { width, height };
    *levelCount = 1;
    return true;
}

void ImgPcxReadImage (const void * bytes, u32 byteCount, unsigned format, Coord2u dims, u32 levelCount,
                      void * const * levelTable, u32 * palette) {
    ASSERT_TEXT(levelCount == 1, "levels == 1");
    const u8 * file = (const u8 *)bytes;
    const u8 * data = file + PCX_HEADER_BYTES;
    const u8 * end  = file + byteCount;
    if (format == GR_FORMAT_P8) {
        end -= PCX_FOOTER_BYTES;
        ASSERT_TEXT(*end == SIGNATURE2, "footer.signature2 == SIGNATURE2");
        if (palette) {
            const u8 * entry = end + 1;
            for (u32 i = 0; i < 256; ++i, entry += 3)
                palette[i] = 0xFF000000 | (u32)entry[0] << 16 | (u32)entry[1] << 8 | entry[2];
        }
    }
    u32 planes     = format == GR_FORMAT_RGB888 ? 3 : 1;
    u32 pixelBytes = planes;
    u8 * row       = (u8 *)levelTable[0];
    for (u32 y = 0; y < dims.y; ++y, row += (size_t)dims.x * pixelBytes) {
        for (u32 plane = 0; plane < planes; ++plane) {
            // Red, green, blue lines go to bytes 2, 1 and 0 of a pixel.
            u8 * dest = row + (planes == 3 ? 2 - plane : 0);
            // A run is cut at the end of its line: the next line starts afresh.
            for (u32 x = 0; x < dims.x;) {
                if (data >= end) {
                    // Past the data every code is a one-pixel 0.
                    for (; x < dims.x; ++x, dest += pixelBytes)
                        *dest = 0;
                    break;
                }
                u32 code = *data++;
                u32 count = 1;
                u32 value = code;
                if (code >= PCX_RUN_CODE) {
                    count = code - PCX_RUN_CODE;
                    value = data < end ? *data++ : 0;
                    if (count > dims.x - x)
                        count = dims.x - x;
                }
                for (u32 i = 0; i < count; ++i, dest += pixelBytes)
                    *dest = (u8)value;
                x += count;
            }
        }
    }
}

bool ImgPcxWrite (const void * const * levelTable, const u32 * palette, unsigned format, Coord2u dims, u32 levelCount,
                  TArray<u8> * out) {
    if (levelCount != 1)
        return false;
    if (format != GR_FORMAT_RGB888 && format != GR_FORMAT_L8 && format != GR_FORMAT_P8)
        return false;
    if (!dims.x || !dims.y || dims.x > PCX_WRITE_MAX_DIM || dims.y > PCX_WRITE_MAX_DIM)
        return false;
    if (format == GR_FORMAT_P8 && !palette)
        return false;
    u32 planes    = format == GR_FORMAT_RGB888 ? 3 : 1;
    bool eightBit = planes == 1;
    u64 most      = (u64)PCX_HEADER_BYTES + (u64)dims.x * dims.y * planes * 2 + (eightBit ? PCX_FOOTER_BYTES : 0);
    if (most > 0xFFFFFFFF)
        return false;
    out->SetCount((unsigned)most);
    u8 * file = out->Data();
    memset(file, 0, PCX_HEADER_BYTES);
    file[0] = PCX_MANUFACTURER;
    file[1] = PCX_VERSION;
    file[2] = PCX_ENCODING_RLE;
    file[3] = 8;
    ImgStore16(file + 8, dims.x - 1);
    ImgStore16(file + 10, dims.y - 1);
    ImgStore16(file + 12, 72);
    ImgStore16(file + 14, 72);
    file[65] = (u8)planes;
    ImgStore16(file + 66, dims.x);
    ImgStore16(file + 68, format == GR_FORMAT_L8 ? PCX_PALETTE_GREY : PCX_PALETTE_COLOR);

    u8 *       pos = file + PCX_HEADER_BYTES;
    const u8 * row = (const u8 *)levelTable[0];
    for (u32 y = 0; y < dims.y; ++y, row += (size_t)dims.x * planes) {
        for (u32 plane = 0; plane < planes; ++plane) {
            const u8 * line = row + (planes == 3 ? 2 - plane : 0);
            for (u32 x = 0; x < dims.x;) {
                u8  value = line[(size_t)x * planes];
                u32 run   = 1;
                while (x + run < dims.x && run < PCX_RUN_MAX && line[(size_t)(x + run) * planes] == value)
                    ++run;
                if (run > 1 || value >= PCX_RUN_CODE)
                    *pos++ = (u8)(PCX_RUN_CODE + run);
                *pos++ = value;
                x += run;
            }
        }
    }

    if (eightBit) {
        *pos++ = SIGNATURE2;
        u8 * entries = pos;
        for (u32 i = 0; i < 256; ++i) {
            u32 color = format == GR_FORMAT_P8 ? palette[i] : i * 0x010101u;
            *pos++ = (u8)(color >> 16);
            *pos++ = (u8)(color >> 8);
            *pos++ = (u8)color;
        }
        // The header's 16-entry map holds the last sixteen entries.
        memcpy(file + 16, entries + 3 * 240, 48);
    }
    out->SetCount((unsigned)(pos - file));
    return true;
}

//============================================================================
// DCX
//============================================================================
// Reads the page table of a file: the page count, and start and end of each
// page. False when the table or a page lies outside the file.
static bool ReadPages (const u8 * file, u32 byteCount, u32 * pageCount, u32 (*starts)[DCX_MAX_PAGES]) {
    if (!file || byteCount < 12 || ImgLoad32(file) != DCX_MAGIC || !ImgLoad32(file + 4))
        return false;
    u32 count = 0;
    while (count < DCX_MAX_PAGES) {
        u64 at = 4 + 4 * (u64)count;
        // A table without its closing 0 word ends at the end of the file.
        if (at + 4 > byteCount)
            return false;
        u32 offset = ImgLoad32(file + at);
        if (!offset)
            break;
        if (count && offset <= (*starts)[count - 1])
            return false;
        (*starts)[count++] = offset;
    }
    for (u32 i = 0; i < count; ++i) {
        u32 end = i + 1 < count ? (*starts)[i + 1] : byteCount;
        if ((u64)(*starts)[i] < 4 + 4 * (u64)count || end > byteCount || (*starts)[i] > end)
            return false;
    }
    *pageCount = count;
    return true;
}

static inline u32 PageEnd (const u32 (&starts)[DCX_MAX_PAGES], u32 count, u32 page, u32 byteCount) {
    return page + 1 < count ? starts[page + 1] : byteCount;
}

bool ImgDcxProbe (const void * bytes, u32 byteCount, unsigned * format, Coord2u * dims, u32 * levelCount) {
    const u8 * file = (const u8 *)bytes;
    u32        starts[DCX_MAX_PAGES];
    u32        count;
    if (!ReadPages(file, byteCount, &count, &starts))
        return false;
    unsigned firstFormat = GR_FORMATS;
    Coord2u  firstDims   = {};
    Coord2u  want        = {};
    for (u32 i = 0; i < count; ++i) {
        unsigned pageFormat;
        Coord2u  pageDims;
        u32      pageLevels;
        u32      end = PageEnd(starts, count, i, byteCount);
        if (!ImgPcxProbe(file + starts[i], end - starts[i], &pageFormat, &pageDims, &pageLevels) || pageLevels != 1)
            return false;
        if (!i) {
            firstFormat = pageFormat;
            firstDims   = pageDims;
            // Page i fills level i of an image allocated for these dims: a
            // page beyond its levels would be written past the level table.
            if (count > ImgCalcLevelCount(firstDims))
                return false;
        }
        else if (pageFormat != firstFormat || pageDims.x != want.x || pageDims.y != want.y) {
            return false;
        }
        want = { HalfDim(pageDims.x), HalfDim(pageDims.y) };
    }
    *format     = firstFormat;
    *dims       = firstDims;
    *levelCount = count;
    return true;
}

void ImgDcxReadImage (const void * bytes, u32 byteCount, unsigned format, Coord2u dims, u32 levelCount,
                      void * const * levelTable, u32 * palette) {
    const u8 * file = (const u8 *)bytes;
    u32        starts[DCX_MAX_PAGES];
    u32        count;
    bool       accepted = ReadPages(file, byteCount, &count, &starts);
    ASSERT(accepted);
    ASSERT(levelCount <= count);
    Coord2u pageDims = dims;
    for (u32 i = 0; i < levelCount; ++i) {
        u32 end = PageEnd(starts, count, i, byteCount);
        ImgPcxReadImage(file + starts[i], end - starts[i], format, pageDims, 1, levelTable + i, palette);
        pageDims = { HalfDim(pageDims.x), HalfDim(pageDims.y) };
    }
}

bool ImgDcxWrite (const void * const * levelTable, const u32 * palette, unsigned format, Coord2u dims, u32 levelCount,
                  TArray<u8> * out) {
    if (levelCount < 1 || levelCount > DCX_MAX_PAGES)
        return false;
    u32 tableWords = levelCount + (levelCount < DCX_MAX_PAGES ? 1 : 0);
    out->SetCount(4 + 4 * tableWords);
    memset(out->Data(), 0, out->Count());
    ImgStore32(out->Data(), DCX_MAGIC);
    TArray<u8> page;
    Coord2u    pageDims = dims;
    for (u32 i = 0; i < levelCount; ++i) {
        u32 offset = out->Count();
        if (!ImgPcxWrite(levelTable + i, palette, format, pageDims, 1, &page))
            return false;
        ImgStore32(out->Data() + 4 + 4 * i, offset);
        out->Append(page.Data(), page.Count());
        pageDims = { HalfDim(pageDims.x), HalfDim(pageDims.y) };
    }
    return true;
}
