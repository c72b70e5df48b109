// ImgScale: resampling of one ARGB 8888 level with a cubic filter of chosen sharpness, the image tiling the plane.
#pragma once

#include "Base/Rtl/Math.h"
#include "Base/Rtl/Types.h"

// Levels are rows of width x 4 bytes, top to bottom. Sharpness 0 is a smooth
// step, 0.5 Catmull-Rom, 1.0 gives negative lobes. ImgScale takes the halving
// path for a power-of-two destination half the source's size, else the
// general path; both give the same pixels up to float rounding.
void ImgScale (u32 * destBits, Coord2u destDims, const u32 * sourceBits, Coord2u sourceDims, float sharpness);
void ImgScaleGeneral (u32 * destBits, Coord2u destDims, const u32 * sourceBits, Coord2u sourceDims, float sharpness);
void ImgScaleHalve (u32 * destBits, Coord2u destDims, const u32 * sourceBits, Coord2u sourceDims, float sharpness);
