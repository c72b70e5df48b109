// ImgInt: what the image library's modules share among themselves and with their tests.
#pragma once

#include "Base/Rtl/Hash.h"
#include "Engine/Gr/Img/ImgBlt.h"
#include "Engine/Gr/Img/ImgFmt.h"

#include <string.h>

// Little-endian words of files and pixels, at any alignment (the files'
// order is the machine's; memcpy becomes one load or store).
inline u32 ImgLoad16 (const void * p) {
    u16 v;
    memcpy(&v, p, 2);
    return v;
}

inline u32 ImgLoad32 (const void * p) {
    u32 v;
    memcpy(&v, p, 4);
    return v;
}

inline void ImgStore16 (void * p, u32 v) {
    u16 w = (u16)v;
    memcpy(p, &w, 2);
}

inline void ImgStore32 (void * p, u32 v) {
    memcpy(p, &v, 4);
}

// Bytes of one block of a format (one pixel for the uncompressed ones).
inline u32 ImgFmtGetBlockBytes (unsigned format) {
    Coord2u block;
    ImgFmtGetBlockDims(&block, format);
    return ImgFmtGetBitCount(format) * block.x * block.y / 8;
}

// The start-up checks over tables given by the caller, so that a test can
// show that a damaged table ends the process.
void ImgPrecCheckTable (const u32 * table);
void ImgAlphaCheckTables (const u32 (*blendTable)[256], const u32 * expandTable);

// The encoder's colour space: Y, Cb, Cr in 16.16 fixed point, and back.
void ImgDxtRgbToYcc (u32 rgb, u32 (&ycc)[3]);
u32  ImgDxtYccToRgb (const u32 (&ycc)[3]);

// Every registered converter, in registration order (null after the last).
const CImgBltConverter * ImgBltFirstConverter ();
const CImgBltConverter * ImgBltNextConverter (const CImgBltConverter * converter);

// The converter files hold nothing but static registrations: ImgBlt names
// one symbol of each so that the linker keeps them.
extern const u8 g_imgConvLink;
extern const u8 g_imgConvDxtLink;
extern const u8 g_imgConvBlendLink;
extern const u8 g_imgConvDxtBlendLink;

// The per-format registries (converters, flips, mip filters, adjusters,
// unpackers) are hashes of static objects that register themselves from
// their constructors, in no fixed order across files: each registry is a
// function-local static, built on first use and so before the first
// registration, and torn down after its last object has unlinked itself
// (HashRegisterStatic, with 8 slots).
