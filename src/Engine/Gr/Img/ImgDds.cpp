// ImgDds: DDS files: the probe, the readers of a level chain and of six cube faces, and the writer.
#include "Engine/Gr/Img/ImgDds.h"

#include "Base/Rtl/Assert.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Img/ImgInt.h"
#include "Engine/Gr/Img/ImgMem.h"

#include <string.h>

static const u32 DDS_MAGIC             = 0x20534444;     // "DDS "
static const u32 DDS_MAGIC_BYTES       = 4;
static const u32 DDS_HEADER_BYTES      = 124;
static const u32 DDS_OLD_HEADER_BYTES  = 120;            // an older writer's size, still valid
static const u32 DDS_FILE_MIN_BYTES    = DDS_MAGIC_BYTES + DDS_HEADER_BYTES;
static const u32 DDS_PIXEL_FORMAT_BYTES = 32;
// Sides a loader accepts; beyond this a small header would make
// allocations of gigabytes.
static const u32 DDS_MAX_DIM           = 16384;

// Header flags.
static const u32 DDSD_CAPS             = 0x1;
static const u32 DDSD_HEIGHT           = 0x2;
static const u32 DDSD_WIDTH            = 0x4;
static const u32 DDSD_PITCH            = 0x8;
static const u32 DDSD_PIXELFORMAT      = 0x1000;
static const u32 DDSD_MIPMAPCOUNT      = 0x20000;
static const u32 DDSD_LINEARSIZE       = 0x80000;
static const u32 DDSD_REQUIRED         = DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;

// Pixel format flags.
static const u32 DDPF_ALPHAPIXELS      = 0x1;
static const u32 DDPF_ALPHA            = 0x2;
static const u32 DDPF_FOURCC           = 0x4;
static const u32 DDPF_RGB              = 0x40;
static const u32 DDPF_LUMINANCE        = 0x20000;
static const u32 DDPF_BUMPDUDV         = 0x80000;

// Caps words.
static const u32 DDSCAPS_COMPLEX       = 0x8;
static const u32 DDSCAPS_TEXTURE       = 0x1000;
static const u32 DDSCAPS_MIPMAP        = 0x400000;
static const u32 DDSCAPS2_CUBEMAP      = 0x200;
static const u32 DDSCAPS2_ALL_FACES    = 0xFC00;
static const u32 DDSCAPS2_VOLUME       = 0x200000;

// Field offsets from the start of the file.
static const u32 DDS_OFS_SIZE          = 4;
static const u32 DDS_OFS_FLAGS         = 8;
static const u32 DDS_OFS_HEIGHT        = 12;
static const u32 DDS_OFS_WIDTH         = 16;
static const u32 DDS_OFS_PITCH         = 20;
static const u32 DDS_OFS_MIPMAPS       = 28;
static const u32 DDS_OFS_PF_SIZE       = 76;
static const u32 DDS_OFS_PF_FLAGS      = 80;
static const u32 DDS_OFS_FOURCC        = 84;
static const u32 DDS_OFS_BITS          = 88;
static const u32 DDS_OFS_RED           = 92;
static const u32 DDS_OFS_GREEN         = 96;
static const u32 DDS_OFS_BLUE          = 100;
static const u32 DDS_OFS_ALPHA         = 104;
static const u32 DDS_OFS_CAPS          = 108;
static const u32 DDS_OFS_CAPS2         = 112;

// The block formats under their own FourCC names, in format order from DXT1.
static const char s_fourCCs[][5] = { "DXT1", "DXT2", "DXT3", "DXT4", "DXT5", "DXTA", "DXTL", "DXTN" };

static inline u32 FourCCWord (const char * name) {
    return ImgLoad32((const u8 *)name);
}

static u32 FourCCOf (unsigned format) {
    switch (format) {
        case GR_FORMAT_DXT1:
        case GR_FORMAT_DXT2:
        case GR_FORMAT_DXT3:
        case GR_FORMAT_DXT4:
        case GR_FORMAT_DXT5:
        case GR_FORMAT_DXTA:
        case GR_FORMAT_DXTL:
        case GR_FORMAT_DXTN:
            return FourCCWord(s_fourCCs[format - GR_FORMAT_DXT1]);
        DEFAULT_FATAL(format);
    }
    return 0;
}

// The format a pixel format block describes; GR_FORMATS when none.
static unsigned FormatOf (const u8 * file) {
    u32 flags  = ImgLoad32(file + DDS_OFS_PF_FLAGS);
    u32 fourCC = ImgLoad32(file + DDS_OFS_FOURCC);
    u32 bits   = ImgLoad32(file + DDS_OFS_BITS);
    u32 red    = ImgLoad32(file + DDS_OFS_RED);
    u32 green  = ImgLoad32(file + DDS_OFS_GREEN);
    if (flags & DDPF_FOURCC) {
        for (unsigned n = 0; n < arrsize(s_fourCCs); ++n) {
            if (fourCC == FourCCWord(s_fourCCs[n]))
                return GR_FORMAT_DXT1 + n;
        }
        return GR_FORMATS;
    }
    if (flags & DDPF_BUMPDUDV)
        return bits == 16 && red == 0xFF && green == 0xFF00 ? (unsigned)GR_FORMAT_VU88 : (unsigned)GR_FORMATS;

    bool alphaOnly = (flags & DDPF_ALPHA) != 0;
    bool luminance = (flags & DDPF_LUMINANCE) != 0;
    u32  masks[4];  // blue, green, red, alpha
    if (!alphaOnly && !luminance) {
        masks[0] = ImgLoad32(file + DDS_OFS_BLUE);
        masks[1] = green;
        masks[2] = red;
    }
    else {
        masks[0] = 0;
        masks[1] = 0;
        masks[2] = alphaOnly ? 0 : red;
    }
    masks[3] = (flags & (DDPF_ALPHAPIXELS | DDPF_ALPHA)) ? ImgLoad32(file + DDS_OFS_ALPHA) : 0;
    unsigned format = ImgFmtFindByMasks(masks, luminance);
    if (format == GR_FORMATS || ImgFmtGetBitCount(format) == bits)
        return format;
    // XRGB 8888 and RGB 888 share their masks; the bit count tells them
    // apart. Any other disagreement would read pixels of the wrong size.
    if (format == GR_FORMAT_XRGB8888 && bits == 24)
        return GR_FORMAT_RGB888;
    return GR_FORMATS;
}

static u64 ChainBytes (unsigned format, Coord2u dims, u32 levels) {
    u64 bytes = 0;
    for (u32 level = 0; level < levels; ++level)
        bytes += ImgCalcFormatLevelSize(format, dims, level);
    return bytes;
}

bool ImgDdsProbe (const void * bytes, u32 byteCount, unsigned * format, Coord2u * dims, u32 * levelCount, u32 * kind) {
    const u8 * file = (const u8 *)bytes;
    if (!file || byteCount < DDS_FILE_MIN_BYTES || ImgLoad32(file) != DDS_MAGIC)
        return false;
    u32 headerBytes = ImgLoad32(file + DDS_OFS_SIZE);
    if (headerBytes < DDS_HEADER_BYTES && headerBytes != DDS_OLD_HEADER_BYTES)
        return false;
    u32 flags   = ImgLoad32(file + DDS_OFS_FLAGS);
    u32 mipmaps = ImgLoad32(file + DDS_OFS_MIPMAPS);
    if ((flags & DDSD_REQUIRED) != DDSD_REQUIRED || ((flags & DDSD_MIPMAPCOUNT) && !mipmaps))
        return false;
    if (ImgLoad32(file + DDS_OFS_PF_SIZE) != DDS_PIXEL_FORMAT_BYTES)
        return false;
    if (!(ImgLoad32(file + DDS_OFS_PF_FLAGS) & DDPF_FOURCC) != !ImgLoad32(file + DDS_OFS_FOURCC))
        return false;

    u32 caps2 = ImgLoad32(file + DDS_OFS_CAPS2);
    u32 fileKind;
    if (caps2 & DDSCAPS2_CUBEMAP) {
        if ((caps2 & DDSCAPS2_ALL_FACES) != DDSCAPS2_ALL_FACES)
            return false;
        fileKind = DDS_KIND_CUBE;
    }
    else {
        fileKind = (caps2 & DDSCAPS2_VOLUME) ? DDS_KIND_VOLUME : DDS_KIND_2D;
    }

    unsigned fileFormat = FormatOf(file);
    if (fileFormat == GR_FORMATS)
        return false;
    Coord2u fileDims = { ImgLoad32(file + DDS_OFS_WIDTH), ImgLoad32(file + DDS_OFS_HEIGHT) };
    if (!fileDims.x || !fileDims.y || fileDims.x > DDS_MAX_DIM || fileDims.y > DDS_MAX_DIM)
        return false;

    // A claimed count beyond the chain says nothing more: bound it before
    // any level is sized, so a count near 2^32 costs nothing.
    u32 chain  = ImgCalcLevelCount(fileDims);
    u32 levels = (flags & DDSD_MIPMAPCOUNT) ? mipmaps : 1;
    if (levels > chain)
        levels = chain;
    u64 start = (u64)DDS_MAGIC_BYTES + headerBytes;
    if (fileKind == DDS_KIND_CUBE) {
        // Faces lie one after another, each with every level claimed, so a
        // face's size is fixed by the header: all six must be there.
        if (start + IMG_MEM_CUBE_FACES * ChainBytes(fileFormat, fileDims, levels) > byteCount)
            return false;
    }
    else {
        // Keep the levels the data hold.
        u64 end  = start;
        u32 held = 0;
        while (held < levels) {
            end += ImgCalcFormatLevelSize(fileFormat, fileDims, held);
            if (end > byteCount)
                break;
            ++held;
        }
        if (!held)
            return false;
        levels = held;
    }
    *format     = fileFormat;
    *dims       = fileDims;
    *levelCount = levels;
    *kind       = fileKind;
    return true;
}

// Copies levelCount levels from offset on and returns the offset after them.
static u64 ReadChain (const u8 * file, u32 byteCount, u64 offset, unsigned format, Coord2u dims, u32 levelCount,
                      void * const * levelTable) {
    for (u32 level = 0; level < levelCount; ++level) {
        u32 size = ImgCalcFormatLevelSize(format, dims, level);
        ASSERT_TEXT(offset + size <= byteCount, "offset + size <= bytes");
        memcpy(levelTable[level], file + offset, size);
        offset += size;
    }
    return offset;
}

void ImgDdsReadImage (const void * bytes, u32 byteCount, unsigned format, Coord2u dims, u32 levelCount,
                      void * const * levelTable, u32 * palette) {
    ASSERT(!palette);
    const u8 * file = (const u8 *)bytes;
    ReadChain(file, byteCount, (u64)DDS_MAGIC_BYTES + ImgLoad32(file + DDS_OFS_SIZE), format, dims, levelCount,
              levelTable);
}

void ImgDdsReadLevels (const void * bytes, u32 byteCount, unsigned format, Coord2u dims, u32 levelCount,
                       void ** cube) {
    const u8 * file   = (const u8 *)bytes;
    u64        offset = (u64)DDS_MAGIC_BYTES + ImgLoad32(file + DDS_OFS_SIZE);
    for (u32 face = 0; face < IMG_MEM_CUBE_FACES; ++face)
        offset = ReadChain(file, byteCount, offset, format, dims, levelCount, (void * const *)cube[face]);
}

bool ImgDdsWrite (const void * const * levelTable, const u32 * palette, unsigned format, Coord2u dims,
                  u32 levelCount, TArray<u8> * out) {
    u32 classes = ImgFmtClassify(format);
    if (classes & IMG_FMT_PALETTED)
        return false;
    u64 dataBytes = ChainBytes(format, dims, levelCount);
    // The array counts in 32 bits.
    if (DDS_FILE_MIN_BYTES + dataBytes > 0xFFFFFFFF)
        return false;
    out->SetCount((unsigned)(DDS_FILE_MIN_BYTES + dataBytes));
    u8 * file = out->Data();
    memset(file, 0, DDS_FILE_MIN_BYTES);

    bool compressed = (classes & IMG_FMT_COMPRESSED) != 0;
    bool chained    = levelCount > 1;
    u32  bits       = ImgFmtGetBitCount(format);
    ImgStore32(file, DDS_MAGIC);
    ImgStore32(file + DDS_OFS_SIZE, DDS_HEADER_BYTES);
    ImgStore32(file + DDS_OFS_FLAGS, DDSD_CAPS | DDSD_REQUIRED | (compressed ? DDSD_LINEARSIZE : DDSD_PITCH) |
                                      (chained ? DDSD_MIPMAPCOUNT : 0));
    ImgStore32(file + DDS_OFS_HEIGHT, dims.y);
    ImgStore32(file + DDS_OFS_WIDTH, dims.x);
    // Rows are stored without alignment.
    ImgStore32(file + DDS_OFS_PITCH, compressed ? ImgCalcFormatLevelSize(format, dims, 0) : (u32)((u64)dims.x * bits / 8));
    ImgStore32(file + DDS_OFS_MIPMAPS, chained ? levelCount : 0);
    ImgStore32(file + DDS_OFS_PF_SIZE, DDS_PIXEL_FORMAT_BYTES);

    u32 pixelFlags;
    if (compressed)
        pixelFlags = DDPF_FOURCC;
    else if (classes & IMG_FMT_BUMP)
        pixelFlags = DDPF_BUMPDUDV;
    else if ((classes & IMG_FMT_ALPHA) && !(classes & (IMG_FMT_COLOR | IMG_FMT_LUMINANCE)))
        pixelFlags = DDPF_ALPHA;
    else
        pixelFlags = ((classes & IMG_FMT_ALPHA) ? DDPF_ALPHAPIXELS : 0) | ((classes & IMG_FMT_COLOR) ? DDPF_RGB : 0) |
                     ((classes & IMG_FMT_LUMINANCE) ? DDPF_LUMINANCE : 0);
    ImgStore32(file + DDS_OFS_PF_FLAGS, pixelFlags);
    if (compressed) {
        ImgStore32(file + DDS_OFS_FOURCC, FourCCOf(format));
    }
    else {
        u32 masks[4];
        ImgFmtGetMasks(masks, format);
        ImgStore32(file + DDS_OFS_BITS, bits);
        ImgStore32(file + DDS_OFS_RED, masks[2]);
        ImgStore32(file + DDS_OFS_GREEN, masks[1]);
        ImgStore32(file + DDS_OFS_BLUE, masks[0]);
        ImgStore32(file + DDS_OFS_ALPHA, masks[3]);
    }
    ImgStore32(file + DDS_OFS_CAPS, DDSCAPS_TEXTURE | (chained ? DDSCAPS_COMPLEX | DDSCAPS_MIPMAP : 0));

    u64 offset = DDS_FILE_MIN_BYTES;
    for (u32 level = 0; level < levelCount; ++level) {
        u32 size = ImgCalcFormatLevelSize(format, dims, level);
        ASSERT_TEXT(offset + size <= out->Count(), "offset + size <= bytes");
        memcpy(file + offset, levelTable[level], size);
        offset += size;
    }
    return true;
}
