// ImgFmt: the format table, channel masks, packed pixel conversion and the channel precision table.
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Img/ImgInt.h"
#include "Base/Rtl/Assert.h"

//============================================================================
// The format table
//============================================================================
// Field widths are in storage order, lowest bits first: blue, green, red,
// alpha, or red, green, blue, alpha for the BGR-order formats. Luminance
// lives in the red field. Formats with fixed masks (AL 8, VU 88, UV 88) and
// those without channel fields (R 32F's one float, P 8, the block formats,
// INTZ) are handled apart.
struct FormatInfo {
    const wchar_t * name;
    u32             flags;
    u32             bitCount;
    u32             alphaBits;
    u8              width[4];
};

static const FormatInfo s_formats[GR_FORMATS] = {
    { L"ARGB 8888", 0x0b2, 32, 8, { 8, 8, 8, 8 } },
    { L"XRGB 8888", 0x012, 32, 8, { 8, 8, 8, 0 } },
    { L"ARGB 4444", 0x0b2, 16, 4, { 4, 4, 4, 4 } },
    { L"ARGB 1555", 0x072, 16, 1, { 5, 5, 5, 1 } },
    { L"RGB 888",   0x012, 24, 0, { 8, 8, 8, 0 } },
    { L"RGB 565",   0x012, 16, 0, { 5, 6, 5, 0 } },
    { L"RGB 555",   0x012, 16, 0, { 5, 5, 5, 0 } },
    { L"R 32F",     0x100, 32, 0, { 0, 0, 32, 0 } },
    { L"AL 88",     0x1a4, 16, 8, { 0, 0, 8, 8 } },
    { L"AL 44",     0x1a4, 8,  4, { 0, 0, 4, 4 } },
    { L"AL 8",      0x1a4, 8,  8, { 0, 0, 8, 0 } },
    { L"L 8",       0x104, 8,  0, { 0, 0, 8, 0 } },
    { L"A 8",       0x0a2, 8,  8, { 0, 0, 0, 8 } },
    { L"P 8",       0x078, 8,  1, { 0, 0, 0, 0 } },
    { L"VU 88",     0x400, 16, 0, { 0, 0, 0, 0 } },
    { L"DXT1",      0x071, 4,  1, { 0, 0, 0, 0 } },
    { L"DXT2",      0x0b1, 8,  4, { 0, 0, 0, 0 } },
    { L"DXT3",      0x0b1, 8,  4, { 0, 0, 0, 0 } },
    { L"DXT4",      0x0b1, 8,  4, { 0, 0, 0, 0 } },
    { L"DXT5",      0x0b1, 8,  4, { 0, 0, 0, 0 } },
    { L"DXTA",      0x0a1, 4,  4, { 0, 0, 0, 0 } },
    { L"DXTL",      0x011, 8,  0, { 0, 0, 0, 0 } },
    { L"DXTN",      0x201, 8,  0, { 0, 0, 0, 0 } },
    { L"INTZ",      0x100, 32, 0, { 0, 0, 0, 0 } },
    { L"ABGR 8888", 0x8b2, 32, 8, { 8, 8, 8, 8 } },
    { L"BGR 888",   0x812, 24, 0, { 8, 8, 8, 0 } },
    { L"UV 88",     0x400, 16, 0, { 0, 0, 0, 0 } },
};

// Channel positions in an ARGB 8888 word.
enum { CH_BLUE, CH_GREEN, CH_RED, CH_ALPHA };

// The channel that storage field i carries.
static unsigned FieldChannel (unsigned format, unsigned field) {
    static const u8 s_normal[4] = { CH_BLUE, CH_GREEN, CH_RED, CH_ALPHA };
    static const u8 s_bgr[4]    = { CH_RED, CH_GREEN, CH_BLUE, CH_ALPHA };
    return (s_formats[format].flags & IMG_FMT_BGR_ORDER) ? s_bgr[field] : s_normal[field];
}

static const FormatInfo & Info (unsigned format) {
    ASSERT(format < GR_FORMATS);
    return s_formats[format];
}

u32 ImgFmtClassify (unsigned format) {
    return Info(format).flags;
}

u32 ImgFmtGetBitCount (unsigned format) {
    return Info(format).bitCount;
}

u32 ImgFmtGetAlphaBits (unsigned format) {
    return Info(format).alphaBits;
}

void ImgFmtGetBlockDims (Coord2u * dims, unsigned format) {
    u32 side = (Info(format).flags & IMG_FMT_COMPRESSED) ? 4 : 1;
    dims->x = side;
    dims->y = side;
}

const wchar_t * ImgFmtGetName (unsigned format) {
    return Info(format).name;
}

void ImgFmtGetMasks (u32 (&masks)[4], unsigned format) {
    const FormatInfo & info = Info(format);
    masks[0] = masks[1] = masks[2] = masks[3] = 0;
    switch (format) {
        case GR_FORMAT_AL8:     // one byte is both luminance and alpha
            masks[CH_RED]   = 0xFF;
            masks[CH_ALPHA] = 0xFF;
            return;
        case GR_FORMAT_VU88:
            masks[CH_GREEN] = 0xFF00;
            masks[CH_RED]   = 0xFF;
            return;
        case GR_FORMAT_UV88:    // VU 88 with its two bytes exchanged
            masks[CH_GREEN] = 0xFF;
            masks[CH_RED]   = 0xFF00;
            return;
    }
    u32 shift = 0;
    for (unsigned field = 0; field < 4; ++field) {
        u32 width = info.width[field];
        // A 32-bit field (R 32F's float) is no channel of bits.
        if (width && width < 32)
            masks[FieldChannel(format, field)] = ((1u << width) - 1) << shift;
        shift += width;
    }
}

unsigned ImgFmtFindByMasks (const u32 (&masks)[4], bool luminance) {
    u32 wanted = luminance ? IMG_FMT_PACKED_LUMINANCE : IMG_FMT_PACKED_COLOR;
    for (unsigned format = 0; format < GR_FORMATS; ++format) {
        if (!(s_formats[format].flags & wanted))
            continue;
        u32 have[4];
        ImgFmtGetMasks(have, format);
        if (have[0] == masks[0] && have[1] == masks[1] && have[2] == masks[2] && have[3] == masks[3])
            return format;
    }
    return GR_FORMATS;
}

//============================================================================
// Packed pixel conversion, through an ARGB 8888 value
//============================================================================
static u32 WidenField (u32 value, u32 width) {
    switch (width) {
        case 0: return 255;     // a missing channel is full
        case 1: return value ? 255 : 0;
        case 4: return EQ_UP(8, 4, value);
        case 5: return EQ_UP(8, 5, value);
        case 6: return EQ_UP(8, 6, value);
        default: return value;  // 8
    }
}

static u32 NarrowField (u32 channel, u32 width) {
    switch (width) {
        case 1: return channel >> 7;
        case 4: return EQ_DN(4, 8, channel);
        case 5: return EQ_DN(5, 8, channel);
        case 6: return EQ_DN(6, 8, channel);
        default: return channel;    // 8
    }
}

u32 ImgFmtConvert (unsigned destFormat, unsigned sourceFormat, u32 value) {
    ASSERT(destFormat < GR_FORMATS);
    ASSERT(sourceFormat < GR_FORMATS);
    const u32 packed = IMG_FMT_PACKED_COLOR | IMG_FMT_PACKED_LUMINANCE;
    ASSERT_TEXT(s_formats[destFormat].flags & packed,
                "s_flags[destFormat] & (IMG_FMT_PACKED_COLOR | IMG_FMT_PACKED_LUMINANCE)");
    ASSERT_TEXT(s_formats[sourceFormat].flags & packed,
                "s_flags[sourceFormat] & (IMG_FMT_PACKED_COLOR | IMG_FMT_PACKED_LUMINANCE)");

    const FormatInfo & source = s_formats[sourceFormat];
    u32 channel[4];
    for (unsigned field = 0; field < 4; ++field) {
        u32 width = source.width[field];
        channel[FieldChannel(sourceFormat, field)] = WidenField(value & ((1u << width) - 1), width);
        value >>= width;
    }
    if (sourceFormat == GR_FORMAT_AL8)
        channel[CH_ALPHA] = channel[CH_RED];

    bool sourceLum = (source.flags & IMG_FMT_PACKED_LUMINANCE) != 0;
    bool destLum   = (s_formats[destFormat].flags & IMG_FMT_PACKED_LUMINANCE) != 0;
    if (sourceLum && !destLum) {
        channel[CH_GREEN] = channel[CH_RED];
        channel[CH_BLUE]  = channel[CH_RED];
    }
    else if (destLum && !sourceLum) {
        u32 grey = (channel[CH_RED] + channel[CH_GREEN] + channel[CH_BLUE]) / 3;
        channel[CH_RED] = channel[CH_GREEN] = channel[CH_BLUE] = grey;
    }

    const FormatInfo & dest = s_formats[destFormat];
    u32 result = 0;
    u32 shift  = 0;
    for (unsigned field = 0; field < 4; ++field) {
        u32 width = dest.width[field];
        if (!width)
            continue;
        result |= NarrowField(channel[FieldChannel(destFormat, field)], width) << shift;
        shift += width;
    }
    return result;
}

//============================================================================
// The channel precision table, computed at build time and verified at start-up
//============================================================================
static constexpr u32 UpOrDn (unsigned subTable, u32 a) {
    switch (subTable) {
        case 0:  return 2 * a + a / 8;              // EQ_UP(5, 4)
        case 1:  return 4 * a + a / 4;              // EQ_UP(6, 4)
        case 2:  return 17 * a;                     // EQ_UP(8, 4)
        case 3:  return (a - a / 16 + 1) >> 1;      // EQ_DN(4, 5)
        case 4:  return 2 * a + a / 16;             // EQ_UP(6, 5)
        case 5:  return 8 * a + a / 4;              // EQ_UP(8, 5)
        case 6:  return (a - a / 16 + 2) >> 2;      // EQ_DN(4, 6)
        case 7:  return (a - a / 32 + 1) >> 1;      // EQ_DN(5, 6)
        case 8:  return 4 * a + a / 16;             // EQ_UP(8, 6)
        case 9:  return (a - a / 16 + 8) >> 4;      // EQ_DN(4, 8)
        case 10: return (a - a / 32 + 4) >> 3;      // EQ_DN(5, 8)
        default: return (a - a / 64 + 2) >> 2;      // EQ_DN(6, 8)
    }
}

struct SubTable {
    u32          offset;
    u32          entries;
    const char * text;
};

static constexpr SubTable s_subTables[] = {
    { IMG_PREC_UP_5_4, 16,  "g_imgPrecTable[offset] == EQ_UP(5, 4, a)" },
    { IMG_PREC_UP_6_4, 16,  "g_imgPrecTable[offset] == EQ_UP(6, 4, a)" },
    { IMG_PREC_UP_8_4, 16,  "g_imgPrecTable[offset] == EQ_UP(8, 4, a)" },
    { IMG_PREC_DN_4_5, 32,  "g_imgPrecTable[offset] == EQ_DN(4, 5, a)" },
    { IMG_PREC_UP_6_5, 32,  "g_imgPrecTable[offset] == EQ_UP(6, 5, a)" },
    { IMG_PREC_UP_8_5, 32,  "g_imgPrecTable[offset] == EQ_UP(8, 5, a)" },
    { IMG_PREC_DN_4_6, 64,  "g_imgPrecTable[offset] == EQ_DN(4, 6, a)" },
    { IMG_PREC_DN_5_6, 64,  "g_imgPrecTable[offset] == EQ_DN(5, 6, a)" },
    { IMG_PREC_UP_8_6, 64,  "g_imgPrecTable[offset] == EQ_UP(8, 6, a)" },
    { IMG_PREC_DN_4_8, 256, "g_imgPrecTable[offset] == EQ_DN(4, 8, a)" },
    { IMG_PREC_DN_5_8, 256, "g_imgPrecTable[offset] == EQ_DN(5, 8, a)" },
    { IMG_PREC_DN_6_8, 256, "g_imgPrecTable[offset] == EQ_DN(6, 8, a)" },
};

// Entry index of the flat table, from its sub-table's formula.
static constexpr u32 PrecEntry (u32 index) {
    unsigned sub = 0;
    while (index >= s_subTables[sub].offset + s_subTables[sub].entries)
        ++sub;
    return UpOrDn(sub, index - s_subTables[sub].offset);
}

static_assert(s_subTables[11].offset + s_subTables[11].entries == IMG_PREC_ENTRIES, "the sub-tables fill the table");

#define PREC_4(i)   PrecEntry(i), PrecEntry(i + 1), PrecEntry(i + 2), PrecEntry(i + 3)
#define PREC_16(i)  PREC_4(i), PREC_4(i + 4), PREC_4(i + 8), PREC_4(i + 12)
#define PREC_64(i)  PREC_16(i), PREC_16(i + 16), PREC_16(i + 32), PREC_16(i + 48)
#define PREC_256(i) PREC_64(i), PREC_64(i + 64), PREC_64(i + 128), PREC_64(i + 192)

const u32 g_imgPrecTable[IMG_PREC_ENTRIES] = {
    PREC_256(0), PREC_256(256), PREC_256(512), PREC_256(768), PREC_64(1024), PREC_16(1088)
};

void ImgPrecCheckTable (const u32 * table) {
    for (unsigned sub = 0; sub < arrsize(s_subTables); ++sub) {
        for (u32 a = 0; a < s_subTables[sub].entries; ++a) {
            u32 offset = s_subTables[sub].offset + a;
            ASSERT_TEXT(table[offset] == UpOrDn(sub, a), s_subTables[sub].text);
        }
    }
}

void ImgPrecCheck () {
    ImgPrecCheckTable(g_imgPrecTable);
}

// Every pixel routine trusts the table: check it before any of them can run.
static const struct PrecCheckAtStartup {
    PrecCheckAtStartup () { ImgPrecCheck(); }
} s_precCheckAtStartup;
