// ImgFmt: the 27 pixel formats, their classes, sizes and channel masks, and the channel precision table.
#pragma once

#include "Base/Rtl/Math.h"
#include "Base/Rtl/Types.h"

// Format numbers; GR_FORMATS also stands for "no format".
enum {
    GR_FORMAT_ARGB8888,
    GR_FORMAT_XRGB8888,
    GR_FORMAT_ARGB4444,
    GR_FORMAT_ARGB1555,
    GR_FORMAT_RGB888,
    GR_FORMAT_RGB565,
    GR_FORMAT_RGB555,
    GR_FORMAT_R32F,
    GR_FORMAT_AL88,
    GR_FORMAT_AL44,
    GR_FORMAT_AL8,
    GR_FORMAT_L8,
    GR_FORMAT_A8,
    GR_FORMAT_P8,
    GR_FORMAT_VU88,
    GR_FORMAT_DXT1,
    GR_FORMAT_DXT2,
    GR_FORMAT_DXT3,
    GR_FORMAT_DXT4,
    GR_FORMAT_DXT5,
    GR_FORMAT_DXTA,
    GR_FORMAT_DXTL,
    GR_FORMAT_DXTN,
    GR_FORMAT_INTZ,
    GR_FORMAT_ABGR8888,
    GR_FORMAT_BGR888,
    GR_FORMAT_UV88,
    GR_FORMATS
};

// Class flags of a format (ImgFmtClassify).
enum {
    IMG_FMT_COMPRESSED       = 0x001,
    IMG_FMT_PACKED_COLOR     = 0x002,
    IMG_FMT_PACKED_LUMINANCE = 0x004,
    IMG_FMT_PALETTED         = 0x008,
    IMG_FMT_COLOR            = 0x010,
    IMG_FMT_ALPHA            = 0x020,
    IMG_FMT_ALPHA_1BIT       = 0x040,
    IMG_FMT_ALPHA_MULTIBIT   = 0x080,
    IMG_FMT_LUMINANCE        = 0x100,
    IMG_FMT_NORMAL_MAP       = 0x200,
    IMG_FMT_BUMP             = 0x400,
    IMG_FMT_BGR_ORDER        = 0x800,
};

// Every format routine asserts "format < GR_FORMATS".
u32             ImgFmtClassify (unsigned format);
u32             ImgFmtGetBitCount (unsigned format);
// What the TGA writer declares: XRGB 8888 has 8 (its fourth byte).
u32             ImgFmtGetAlphaBits (unsigned format);
// 4 x 4 for the compressed formats, else 1 x 1.
void            ImgFmtGetBlockDims (Coord2u * dims, unsigned format);
const wchar_t * ImgFmtGetName (unsigned format);
// {blue, green, red, alpha}; luminance in the red word.
void            ImgFmtGetMasks (u32 (&masks)[4], unsigned format);
// The lowest-numbered packed colour (or, with luminance, packed luminance)
// format with exactly these masks; GR_FORMATS when none has them.
unsigned        ImgFmtFindByMasks (const u32 (&masks)[4], bool luminance);
// One packed pixel value converted between two packed colour or luminance formats.
u32             ImgFmtConvert (unsigned destFormat, unsigned sourceFormat, u32 value);

//============================================================================
// The channel precision table: twelve sub-tables that widen (EQ_UP) and
// narrow (EQ_DN) 4-, 5-, 6- and 8-bit channels. EQ_UP(8, 5, a) is channel a
// of 5 bits widened to 8; EQ_DN(5, 8, a) is channel a of 8 bits narrowed to 5.
//============================================================================
enum {
    IMG_PREC_UP_5_4 = 0,
    IMG_PREC_UP_6_4 = 16,
    IMG_PREC_UP_8_4 = 32,
    IMG_PREC_DN_4_5 = 48,
    IMG_PREC_UP_6_5 = 80,
    IMG_PREC_UP_8_5 = 112,
    IMG_PREC_DN_4_6 = 144,
    IMG_PREC_DN_5_6 = 208,
    IMG_PREC_UP_8_6 = 272,
    IMG_PREC_DN_4_8 = 336,
    IMG_PREC_DN_5_8 = 592,
    IMG_PREC_DN_6_8 = 848,
    IMG_PREC_ENTRIES = 1104,
};

extern const u32 g_imgPrecTable[IMG_PREC_ENTRIES];

#define EQ_UP(to, from, a) (g_imgPrecTable[IMG_PREC_UP_##to##_##from + (a)])
#define EQ_DN(to, from, a) (g_imgPrecTable[IMG_PREC_DN_##to##_##from + (a)])

// The start-up check of the table against its formulas (fatal on a mismatch).
void ImgPrecCheck ();
