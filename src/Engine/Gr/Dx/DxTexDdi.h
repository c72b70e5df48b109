// DxTexDdi: the rules both back-ends follow alike for their device copies of the core's textures.
#pragma once

#include "Base/Rtl/Types.h"
#include "Engine/Gr/GrDdiUpcall.h"

// Texture flags the back-ends read beside the core's own.
enum {
    DX_TEXTURE_DDI_SKIP_ONE_LESS = 0x8,     // one top level less is skipped at reduced detail
    DX_TEXTURE_DDI_HIGH_PRIORITY = 0x200,   // made again early after a loss
};

// Walks the texture's format candidates (choice 0, 1, ...) and answers the first whose bit is in acceptMask,
// passing over candidates of skipBits bits per pixel (0: none passed over); GR_FORMATS and 0 bits when the
// candidates run out.
u32  DxTexDdiChooseFormat (const GrDdiUpcallDevice & core, u32 textureId, u32 acceptMask, u32 skipBits, u32 * bitsPerPixel);
// The bytes of a texture whose top `level` levels are not counted; a one-level texture always counts its only
// level, a chain a third more than its top.
u32  DxTexDdiEstimate (u32 width, u32 height, u32 bitsPerPixel, u32 levels, u32 level);
// The top levels a texture skips when the device asks to skip mipSkip.
u32  DxTexDdiSkipLevels (u32 mipSkip, u32 flags);
// The order in which textures lost by the device are made again: render targets, then high-priority
// textures, then the larger ones.
bool DxTexDdiRecreateBefore (u32 flagsA, u32 bytesA, u32 flagsB, u32 bytesB);
