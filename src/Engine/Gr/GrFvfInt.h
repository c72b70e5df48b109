// GrFvfInt: what the field-by-field conversion and the registered converters must compute alike.
#pragma once

#include "Engine/Gr/GrFvf.h"
#include "Engine/Gr/GrMatrix.h"

#include <string.h>

// The byte of one tangent-frame component: the top eight mantissa bits of
// 1.5 + v / 2 are (v + 1) / 2 in 8 bits, with no multiply by 255, no
// conversion to integer and no clamp.
inline u32 GrFvfPackByte (float v) {
    float biased = 1.5f + 0.49999952f * v;
    u32   bits;
    memcpy(&bits, &biased, 4);
    return (bits >> 15) & 0xFF;
}

// x in the third byte, z in the first: in memory z, y, x, 0 like a D3DCOLOR.
inline u32 GrFvfPackVector (const float v[3]) {
    return (GrFvfPackByte(v[0]) << 16) | (GrFvfPackByte(v[1]) << 8) | GrFvfPackByte(v[2]);
}

// The matrix of a vertex's group byte. A byte past the palette takes its
// last matrix: the vertex is still written (the caller's buffer expects
// every vertex) and nothing beyond the palette is read.
inline const GrMatrix * GrFvfGroupMatrix (const GrMatrix * matrices, u32 matrixCount, u8 group) {
    u32 last = matrixCount - 1;
    return &matrices[group < last ? group : last];
}
