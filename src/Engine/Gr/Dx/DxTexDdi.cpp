// DxTexDdi: the rules both back-ends follow alike for their device copies of the core's textures.
#include "Engine/Gr/Dx/DxTexDdi.h"

#include "Engine/Gr/GrTex.h"
#include "Engine/Gr/Img/ImgFmt.h"

#include <algorithm>

u32 DxTexDdiChooseFormat (const GrDdiUpcallDevice & core, u32 textureId, u32 acceptMask, u32 skipBits, u32 * bitsPerPixel) {
    u32 format;
    u32 bits;
    for (u32 choice = 0; GrDdiUpcall::TextureGetFormat(&core, textureId, choice, &format, &bits); ++choice) {
        if (skipBits && bits == skipBits)
            continue;
        if (format < 32 && (acceptMask & (1u << format))) {
            *bitsPerPixel = bits;
            return format;
        }
    }
    *bitsPerPixel = 0;
    return GR_FORMATS;
}

u32 DxTexDdiEstimate (u32 width, u32 height, u32 bitsPerPixel, u32 levels, u32 level) {
    u32 shift = levels == 1 ? 0 : level;
    u32 w     = std::max(width >> shift, 1u);
    u32 h     = std::max(height >> shift, 1u);
    // 32-bit arithmetic, as the budget that compares these figures uses.
    u32 top = h * bitsPerPixel * w / 8;
    return levels < 2 ? top : top * 4 / 3;
}

u32 DxTexDdiSkipLevels (u32 mipSkip, u32 flags) {
    return (mipSkip && (flags & DX_TEXTURE_DDI_SKIP_ONE_LESS)) ? mipSkip - 1 : mipSkip;
}

bool DxTexDdiRecreateBefore (u32 flagsA, u32 bytesA, u32 flagsB, u32 bytesB) {
    // Render targets need whole blocks of video memory, so they go while most of it is free.
    u32 targetA = flagsA & DDI_TEXTURE_RENDER_TARGET;
    u32 targetB = flagsB & DDI_TEXTURE_RENDER_TARGET;
    if (targetA != targetB)
        return targetA != 0;
    u32 priorityA = flagsA & DX_TEXTURE_DDI_HIGH_PRIORITY;
    u32 priorityB = flagsB & DX_TEXTURE_DDI_HIGH_PRIORITY;
    if (priorityA != priorityB)
        return priorityA != 0;
    return bytesA > bytesB;
}
