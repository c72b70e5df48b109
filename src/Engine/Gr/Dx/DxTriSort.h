// DxTriSort: the back-to-front triangle order both back-ends draw sorted geometry in.
#pragma once

#include "Base/Rtl/Types.h"

// Item flags that ask for a triangle order, by the least, the sum or the greatest depth of the three vertices.
enum : u32 {
    DX_SORT_BITS     = 0xE0000,
    DX_SORT_NEAREST  = 0x20000,
    DX_SORT_CENTER   = 0x40000,
    DX_SORT_FARTHEST = 0x80000,
};

// Orders the triangles of indices (indexCount / 3 of them; a trailing one or two indices stay) back to front
// by the per-vertex depths: descending key, then ascending indices. sortBits picks the key (the lowest set
// sort bit wins). An index past vertexCount reads depth 0.
void DxSortTriangles (u16 * indices, u32 indexCount, const float * depths, u32 vertexCount, u32 sortBits);

// Whether every vertex's group word (fvf with GR_FVF_GROUP) names one of planeCount camera planes; a set
// without groups always does. A set that fails is drawn unsorted rather than read past the planes.
bool DxSortGroupsWithin (const void * vertices, u32 fvf, u32 vertexCount, u32 planeCount);
