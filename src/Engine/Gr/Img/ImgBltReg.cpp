// ImgBltReg: the registry of pixel converters, filled by static registrations and read-only afterwards.
#include "Engine/Gr/Img/ImgBlt.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Img/ImgInt.h"
#include "Base/Rtl/Assert.h"

static THash<CImgBltConverter> & Registry () {
    static THash<CImgBltConverter> s_registry;
    return s_registry;
}

// The fields overlap on purpose: the table is small and the full triple is
// compared on lookup.
static u32 KeyHash (unsigned destFormat, unsigned sourceFormat, u32 bltFlags) {
    return (((sourceFormat << 3) | destFormat) << 3) | bltFlags;
}

// Nothing but registrations lives in the converter files; naming them here
// keeps the linker from leaving them out of a program that blits.
[[gnu::used]] static const u8 * const s_converterFiles[] = { &g_imgConvLink, &g_imgConvDxtLink, &g_imgConvBlendLink,
                                                              &g_imgConvDxtBlendLink };

CImgBltConverter::CImgBltConverter (unsigned destFormat, unsigned sourceFormat, u32 bltFlags)
    : m_destFormat(destFormat), m_sourceFormat(sourceFormat), m_bltFlags(bltFlags), m_link() {
    ASSERT(destFormat < GR_FORMATS);
    ASSERT(sourceFormat < GR_FORMATS);
    HashRegisterStatic(Registry(), this, KeyHash(destFormat, sourceFormat, bltFlags));
}

static const CImgBltConverter * Find (unsigned destFormat, unsigned sourceFormat, u32 bltFlags) {
    return (const CImgBltConverter *)Registry().FindIf(KeyHash(destFormat, sourceFormat, bltFlags),
        [=](void * node) {
            const CImgBltConverter * conv = (const CImgBltConverter *)node;
            return conv->m_destFormat == destFormat && conv->m_sourceFormat == sourceFormat
                && conv->m_bltFlags == bltFlags;
        });
}

void ImgBltFindConverters (unsigned destFormat, unsigned sourceFormat, u32 bltFlags, bool samePalette,
                           const CImgBltConverter ** passOne, const CImgBltConverter ** passTwo) {
    // The same format between two different palettes needs a recolouring,
    // which only the way through ARGB 8888 gives.
    if (destFormat != sourceFormat || samePalette || (bltFlags & GR_BLT_BLEND)) {
        if (const CImgBltConverter * direct = Find(destFormat, sourceFormat, bltFlags)) {
            *passOne = direct;
            *passTwo = nullptr;
            return;
        }
    }
    *passOne = Find(GR_FORMAT_ARGB8888, sourceFormat, 0);
    *passTwo = Find(destFormat, GR_FORMAT_ARGB8888, bltFlags);
    ASSERT_TEXT(*passOne, "*passOne");
    ASSERT_TEXT(*passTwo, "*passTwo");
}

void ImgBltCalcPitches (unsigned format, u32 width, u32 levels, u32 * pitches) {
    Coord2u block;
    ImgFmtGetBlockDims(&block, format);
    u32 bitCount = ImgFmtGetBitCount(format);
    for (u32 level = 0; level < levels; ++level) {
        u32 levelWidth = width >> level ? width >> level : 1;
        u64 rounded    = ((u64)levelWidth + block.x - 1) & ~(u64)(block.x - 1);
        u64 pitch      = (rounded * block.y * bitCount) >> 3;
        ASSERT(pitch <= 0xFFFFFFFF);
        pitches[level] = (u32)pitch;
    }
}

const CImgBltConverter * ImgBltFirstConverter () {
    return Registry().Head();
}

const CImgBltConverter * ImgBltNextConverter (const CImgBltConverter * converter) {
    return Registry().Next(converter);
}
