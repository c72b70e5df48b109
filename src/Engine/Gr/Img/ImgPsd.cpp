// ImgPsd: PSD files (probe, reader, writer) and raw pixel dumps (writer only).
#include "Engine/Gr/Img/ImgPsd.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Gr/Img/ImgFmt.h"

#include <string.h>

namespace {

// Where the sections of a file lie, as the probe found them.
struct PsdLayout {
    unsigned format;
    Coord2u  dims;
    u32      channels;          // of the file
    u32      colorModeLength;
    u32      compression;
    u32      dataOffset;        // the image data, after the compression word
};

} // namespace

enum {
    PSD_HEADER_BYTES = 26,
    PSD_WRITE_HEAD   = 40,      // header, three empty section lengths, compression
    PSD_PALETTE_BYTES = 0x300,
    PSD_MAX_DIM      = 16384,
};

enum { PSD_MODE_GREY = 1, PSD_MODE_INDEXED = 2, PSD_MODE_RGB = 3 };
enum { PSD_COMP_RAW = 0, PSD_COMP_RLE = 1 };

static inline u32 Load16 (const u8 * p) {
    return (u32)p[0] << 8 | p[1];
}

static inline u32 Load32 (const u8 * p) {
    return (u32)p[0] << 24 | (u32)p[1] << 16 | (u32)p[2] << 8 | p[3];
}

static inline void Store16 (u8 * p, u32 v) {
    p[0] = (u8)(v >> 8);
    p[1] = (u8)v;
}

static inline void Store32 (u8 * p, u32 v) {
    p[0] = (u8)(v >> 24);
    p[1] = (u8)(v >> 16);
    p[2] = (u8)(v >> 8);
    p[3] = (u8)v;
}

// The byte of a pixel that channel i of a file goes to: red, green, blue
// and alpha in ARGB order, or the one byte of a one-channel image.
static inline u32 ChannelByte (u32 channel, u32 pixelBytes) {
    static const u8 s_bytes[4] = { 2, 1, 0, 3 };
    return pixelBytes == 1 ? 0 : s_bytes[channel];
}

static unsigned FormatOf (u32 mode, u32 channels) {
    switch (mode) {
        case PSD_MODE_GREY:
            return channels ? GR_FORMAT_L8 : GR_FORMATS;
        case PSD_MODE_INDEXED:
            return channels == 1 ? GR_FORMAT_P8 : GR_FORMATS;
        case PSD_MODE_RGB:
            return channels == 3 ? GR_FORMAT_RGB888 : channels > 3 ? GR_FORMAT_ARGB8888 : GR_FORMATS;
        default:
            return GR_FORMATS;
    }
}

// The probe walks every section and the row table, so that the reader finds
// all it reads inside the file. Sums are 64-bit: section lengths are 32-bit
// words of the file.
static bool ParseLayout (const u8 * file, u32 byteCount, PsdLayout * layout) {
    if (!file || byteCount < PSD_HEADER_BYTES)
        return false;
    if (memcmp(file, "8BPS", 4) || Load16(file + 4) != 1 || Load16(file + 22) != 8)
        return false;
    layout->channels = Load16(file + 12);
    layout->format   = FormatOf(Load16(file + 24), layout->channels);
    if (layout->format == GR_FORMATS)
        return false;
    u32 height = Load32(file + 14);
    u32 width  = Load32(file + 18);
    if (!width || !height || width > PSD_MAX_DIM || height > PSD_MAX_DIM)
        return false;
    layout->dims = { width, height };

    u64 at = PSD_HEADER_BYTES;
    if (at + 4 > byteCount)
        return false;
    layout->colorModeLength = Load32(file + at);
    // A paletted image is always read with its palette.
    if (layout->format == GR_FORMAT_P8 && layout->colorModeLength != PSD_PALETTE_BYTES)
        return false;
    at += 4 + (u64)layout->colorModeLength;
    for (u32 section = 0; section < 2; ++section) {     // image resources, layers and masks
        if (at + 4 > byteCount)
            return false;
        at += 4 + (u64)Load32(file + at);
    }
    if (at + 2 > byteCount)
        return false;
    layout->compression = Load16(file + at);
    at += 2;
    layout->dataOffset = (u32)at;

    u32 readChannels = ImgFmtGetBitCount(layout->format) / 8;
    u64 plane        = (u64)width * height;
    if (layout->compression == PSD_COMP_RAW)
        return at + readChannels * plane <= byteCount;
    if (layout->compression != PSD_COMP_RLE)
        return false;
    // The row table counts every channel of the file; the rows read are
    // those of the first channels, which come first.
    u64 table = 2 * (u64)height * layout->channels;
    if (at + table > byteCount)
        return false;
    u64 rows = 0;
    const u8 * count = file + at;
    for (u32 r = 0; r < readChannels * height; ++r, count += 2)
        rows += Load16(count);
    return at + table + rows <= byteCount;
}

bool ImgPsdProbe (const void * bytes, u32 byteCount, unsigned * format, Coord2u * dims, u32 * levelCount) {
    PsdLayout layout;
    if (!ParseLayout((const u8 *)bytes, byteCount, &layout))
        return false;
    *format     = layout.format;
    *dims       = layout.dims;
    *levelCount = 1;
    return true;
}

// One PackBits row into width bytes. The row reads nothing past its byte
// count and writes nothing past its width; bytes it does not give are 0.
static void DecodeRow (u8 * dest, u32 width, const u8 * source, const u8 * rowTerm) {
    u32 x = 0;
    while (x < width && source < rowTerm) {
        i32 header = (i8)*source++;
        if (header >= 0) {
            u32 count = (u32)header + 1;
            u32 avail = (u32)(rowTerm - source);
            if (count > avail)
                count = avail;
            u32 take = count < width - x ? count : width - x;
            memcpy(dest + x, source, take);
            x += take;
            source += count;
        }
        else if (header != -128) {
            if (source >= rowTerm)
                break;
            u32 count = (u32)(1 - header);
            if (count > width - x)
                count = width - x;
            memset(dest + x, *source++, count);
            x += count;
        }
    }
    memset(dest + x, 0, width - x);
}

// One row of pixels from the rows of its channels (red, green, blue, alpha).
static void Interleave (u8 * dest, const u8 * const * lines, u32 pixelBytes, u32 width) {
    const u8 * r = lines[0];
    const u8 * g = lines[1];
    const u8 * b = lines[2];
    if (pixelBytes == 3) {
        for (u32 x = 0; x < width; ++x, dest += 3) {
            dest[0] = b[x];
            dest[1] = g[x];
            dest[2] = r[x];
        }
        return;
    }
    const u8 * a = lines[3];
    for (u32 x = 0; x < width; ++x) {
        u32 pixel = (u32)a[x] << 24 | (u32)r[x] << 16 | (u32)g[x] << 8 | b[x];
        memcpy(dest + 4 * (size_t)x, &pixel, 4);
    }
}

void ImgPsdReadImage (const void * bytes, u32 byteCount, unsigned format, Coord2u dims, u32 levelCount,
                      void * const * levelTable, u32 * palette) {
    ASSERT_TEXT(levelCount == 1, "levels == 1");
    const u8 * file = (const u8 *)bytes;
    PsdLayout  layout;
    bool       accepted = ParseLayout(file, byteCount, &layout);
    ASSERT(accepted);
    ASSERT(format == layout.format);
    ASSERT(dims.x == layout.dims.x && dims.y == layout.dims.y);
    u32 colorModeLength = layout.colorModeLength;
    if (palette) {
        ASSERT(colorModeLength == 0x300);
        const u8 * reds = file + PSD_HEADER_BYTES + 4;
        for (u32 i = 0; i < 256; ++i)
            palette[i] = 0xFF000000 | (u32)reds[i] << 16 | (u32)reds[256 + i] << 8 | reds[512 + i];
    }
    u32 compression = layout.compression;
    ASSERT((compression == PSD_COMP_RAW) || (compression == PSD_COMP_RLE));

    // Only the channels the format holds are placed: the first four of an
    // RGB file, the first of a greyscale one whatever its count. Rows are
    // put together one image row at a time, so each pixel is written once.
    u32        pixelBytes = ImgFmtGetBitCount(format) / 8;
    size_t     plane      = (size_t)dims.x * dims.y;
    size_t     rowBytes   = (size_t)dims.x * pixelBytes;
    u8 *       dest       = (u8 *)levelTable[0];
    const u8 * data       = file + layout.dataOffset;
    const u8 * lines[4];
    if (compression == PSD_COMP_RAW) {
        for (u32 channel = 0; channel < pixelBytes; ++channel)
            lines[channel] = data + channel * plane;
        for (u32 y = 0; y < dims.y; ++y, dest += rowBytes) {
            if (pixelBytes == 1)
                memcpy(dest, lines[0], dims.x);
            else
                Interleave(dest, lines, pixelBytes, dims.x);
            for (u32 channel = 0; channel < pixelBytes; ++channel)
                lines[channel] += dims.x;
        }
        return;
    }

    // Each channel's rows follow those of the channels before it: find
    // where each placed channel's first row starts.
    const u8 * counts[4];
    const u8 * sources[4];
    const u8 * source = data + 2 * (size_t)dims.y * layout.channels;
    const u8 * count  = data;
    for (u32 channel = 0; channel < pixelBytes; ++channel) {
        counts[channel]  = count;
        sources[channel] = source;
        for (u32 y = 0; y < dims.y; ++y, count += 2)
            source += Load16(count);
    }
    u8 * scratch = pixelBytes > 1 ? (u8 *)MEM_ALLOC(rowBytes) : nullptr;
    for (u32 channel = 0; channel < pixelBytes; ++channel)
        lines[channel] = scratch + channel * (size_t)dims.x;
    for (u32 y = 0; y < dims.y; ++y, dest += rowBytes) {
        for (u32 channel = 0; channel < pixelBytes; ++channel) {
            const u8 * rowTerm = sources[channel] + Load16(counts[channel]);
            DecodeRow(pixelBytes == 1 ? dest : (u8 *)lines[channel], dims.x, sources[channel], rowTerm);
            sources[channel] = rowTerm;
            counts[channel] += 2;
        }
        if (pixelBytes > 1)
            Interleave(dest, lines, pixelBytes, dims.x);
    }
    MemFree(scratch);
}

//============================================================================
// Writers
//============================================================================
bool ImgPsdWrite (const void * const * levelTable, const u32 * palette, unsigned format, Coord2u dims, u32 levelCount,
                  TArray<u8> * out) {
    if (levelCount != 1 || !dims.x || !dims.y)
        return false;
    u32 channels, mode;
    switch (format) {
        case GR_FORMAT_ARGB8888: channels = 4; mode = PSD_MODE_RGB; break;
        case GR_FORMAT_RGB888:   channels = 3; mode = PSD_MODE_RGB; break;
        case GR_FORMAT_L8:       channels = 1; mode = PSD_MODE_GREY; break;
        case GR_FORMAT_P8:       channels = 1; mode = PSD_MODE_INDEXED; break;
        default:                 return false;
    }
    if (format == GR_FORMAT_P8 && !palette)
        return false;
    u32 colorModeLength = format == GR_FORMAT_P8 ? PSD_PALETTE_BYTES : 0;
    u64 plane           = (u64)dims.x * dims.y;
    u64 size            = PSD_WRITE_HEAD + colorModeLength + plane * channels;
    if (size > 0xFFFFFFFF)
        return false;
    out->SetCount((unsigned)size);
    u8 * file = out->Data();
    memset(file, 0, PSD_WRITE_HEAD + colorModeLength);
    memcpy(file, "8BPS", 4);
    Store16(file + 4, 1);
    Store16(file + 12, channels);
    Store32(file + 14, dims.y);
    Store32(file + 18, dims.x);
    Store16(file + 22, 8);
    Store16(file + 24, mode);
    Store32(file + 26, colorModeLength);
    if (colorModeLength) {
        u8 * reds = file + 30;
        for (u32 i = 0; i < 256; ++i) {
            reds[i]       = (u8)(palette[i] >> 16);
            reds[256 + i] = (u8)(palette[i] >> 8);
            reds[512 + i] = (u8)palette[i];
        }
    }
    // The image resources, layer and mask lengths and compression 0 stay 0.
    u8 *       dest   = file + PSD_WRITE_HEAD + colorModeLength;
    const u8 * pixels = (const u8 *)levelTable[0];
    for (u32 channel = 0; channel < channels; ++channel, dest += plane) {
        const u8 * source = pixels + ChannelByte(channel, channels);
        if (channels == 1) {
            memcpy(dest, source, (size_t)plane);
            continue;
        }
        for (size_t i = 0; i < plane; ++i)
            dest[i] = source[i * channels];
    }
    return true;
}

bool ImgRawWrite (const void * const * levelTable, const u32 * palette, unsigned format, Coord2u dims, u32 levelCount,
                  TArray<u8> * out) {
    if (levelCount != 1 || format >= GR_FORMATS || (ImgFmtClassify(format) & IMG_FMT_PALETTED))
        return false;
    u64 bytes = (u64)dims.x * dims.y * ImgFmtGetBitCount(format) / 8;
    if (bytes > 0xFFFFFFFF)
        return false;
    out->SetCount((unsigned)bytes);
    if (bytes)
        memcpy(out->Data(), levelTable[0], (size_t)bytes);
    return true;
}
