// ImgMem: image blocks: one allocation holding the level slot table, an optional palette and every mip level.
#pragma once

#include "Base/Rtl/Math.h"
#include "Base/Rtl/Types.h"

// An image block starts with its slot table: slot i holds the address of
// level i (level 0 the largest), the slots after the last level are null.
// The level data lie smallest level first, so levels can be added on top or
// dropped by resizing the block in place. Slots are pointer-sized. Dims are
// those of level 0; a level count of 0, or above what the dims allow, means
// every level the dims allow.
enum {
    IMG_MEM_MIN_SLOTS   = 12,
    IMG_MEM_SPARE_SLOTS = 5,
    IMG_MEM_PALETTE_BYTES = 1024,
    IMG_MEM_CUBE_FACES  = 6,
    IMG_MEM_SLACK_BYTES = 4096,     // what the allocator may add and a block still verifies
};

// Level arithmetic. Sizes that do not fit 32 bits are fatal.
u32  ImgCalcLevelCount (Coord2u dims);
u32  ImgCalcLevelSize (u32 bitCount, Coord2u blockDims, Coord2u dims, u32 level);
u32  ImgCalcFormatLevelSize (unsigned format, Coord2u dims, u32 level);

void ImgMemCalcSizes (u32 bitCount, Coord2u blockDims, Coord2u dims, u32 levels, u32 levelSlots, bool hasPalette,
                      u32 * slotBytes, u32 * paletteBytes, u32 * dataBytes);
void ImgMemSetLevelPointers (void ** block, u32 bitCount, Coord2u blockDims, Coord2u dims, u32 levels,
                             u32 levelSlots, u32 dataOffset);

// palette: null for none; else it receives the palette's address (null for a
// format that is not paletted).
void ** ImgMemAlloc (u32 bitCount, Coord2u blockDims, Coord2u dims, u32 levels, u32 ** palette);
void ** ImgMemAllocFormat (unsigned format, Coord2u dims, u32 levels, u32 ** palette);

// Six-face blocks: six face addresses, then six faces of equal size, each a
// slot table and its levels (no palette).
void ** ImgMemAllocCube (u32 bitCount, Coord2u blockDims, Coord2u dims, u32 levels);
void ** ImgMemAllocCubeFormat (unsigned format, Coord2u dims, u32 levels);

// Gives the image `levels` levels, dims being those of the new level 0; the
// result replaces the block, whose address may change. Kept levels keep
// their pixels.
void ** ImgMemSetLevels (void ** block, u32 bitCount, Coord2u blockDims, Coord2u dims, u32 levels);
void ** ImgMemSetLevelsFormat (void ** block, unsigned format, Coord2u dims, u32 levels);

// Whether a block has exactly the layout these arguments give; false for a
// malformed block, never an assertion on its contents.
bool ImgMemIsValid (const void * block, u32 bitCount, Coord2u blockDims, Coord2u dims, u32 levels, bool hasPalette);
bool ImgMemIsValidFormat (const void * block, unsigned format, Coord2u dims, u32 levels, bool hasPalette);
bool ImgMemIsValidCube (const void * block, u32 bitCount, Coord2u blockDims, Coord2u dims, u32 levels);
bool ImgMemIsValidCubeFormat (const void * block, unsigned format, Coord2u dims, u32 levels);
