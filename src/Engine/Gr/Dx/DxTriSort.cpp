// DxTriSort: the back-to-front triangle order both back-ends draw sorted geometry in.
#include "Engine/Gr/Dx/DxTriSort.h"

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Gr/GrFvf.h"

// The key as an unsigned number that orders like the float (-0 as +0, so that equal keys tie).
static u32 OrderedKey (float key) {
    key += 0.0f;
    u32 bits;
    MemCopy(&bits, &key, sizeof(bits));
    return (bits & 0x80000000) ? ~bits : bits | 0x80000000;
}

namespace {
struct SortTri {
    u32 key; // ordered key, inverted: ascending order is back to front
    u16 index[3];
};
} // namespace

// a goes before b.
static inline bool TriBefore (const SortTri & a, const SortTri & b) {
    if (a.key != b.key)
        return a.key < b.key;
    if (a.index[0] != b.index[0])
        return a.index[0] < b.index[0];
    if (a.index[1] != b.index[1])
        return a.index[1] < b.index[1];
    return a.index[2] < b.index[2];
}

// Quicksort with the middle element as pivot and an explicit stack: the larger part waits, the smaller goes
// first, so the stack stays below 2 log2 n entries.
static void SortTris (SortTri * tris, u32 count) {
    struct Range {
        u32 first, last;
    };
    Range stack[64];
    u32   depth = 0;
    u32   first = 0, last = count - 1;
    for (;;) {
        while (last > first && last - first >= 8) {
            SortTri pivot = tris[first + (last - first) / 2];
            u32     i = first, j = last;
            for (;;) {
                while (TriBefore(tris[i], pivot))
                    ++i;
                while (TriBefore(pivot, tris[j]))
                    --j;
                if (i >= j)
                    break;
                SortTri t = tris[i];
                tris[i]   = tris[j];
                tris[j]   = t;
                ++i;
                --j;
            }
            // [first, j] and [j + 1, last]
            if (j - first < last - j) {
                ASSERT(depth < 64);
                stack[depth++] = { j + 1, last };
                last           = j;
            }
            else {
                ASSERT(depth < 64);
                stack[depth++] = { first, j };
                first          = j + 1;
            }
        }
        for (u32 k = first + 1; k <= last && last > first; ++k) {
            SortTri t = tris[k];
            u32     m = k;
            for (; m > first && TriBefore(t, tris[m - 1]); --m)
                tris[m] = tris[m - 1];
            tris[m] = t;
        }
        if (!depth)
            return;
        --depth;
        first = stack[depth].first;
        last  = stack[depth].last;
    }
}

void DxSortTriangles (u16 * indices, u32 indexCount, const float * depths, u32 vertexCount, u32 sortBits) {
    u32 key  = sortBits & DX_SORT_BITS;
    u32 func = key & DX_SORT_NEAREST  ? DX_SORT_NEAREST
               : key & DX_SORT_CENTER ? DX_SORT_CENTER
                                             : key & DX_SORT_FARTHEST;
    ASSERT(func);
    if (indexCount < 6)
        return;
    const u32              triCount = indexCount / 3;
    static TArray<SortTri> s_tris;
    s_tris.SetCount(triCount);
    SortTri * tris = s_tris.Data();
    for (u32 t = 0; t < triCount; ++t) {
        float d[3];
        for (u32 k = 0; k < 3; ++k) {
            u16 index        = indices[3 * t + k];
            tris[t].index[k] = index;
            d[k]             = index < vertexCount ? depths[index] : 0.0f;
        }
        float value;
        if (func == DX_SORT_NEAREST) {
            value = d[0] < d[1] ? d[0] : d[1];
            value = d[2] < value ? d[2] : value;
        }
        else if (func == DX_SORT_CENTER) {
            value = d[0] + d[1];
            value = value + d[2];
        }
        else {
            value = d[0] > d[1] ? d[0] : d[1];
            value = d[2] > value ? d[2] : value;
        }
        // Descending depth: the inverted key ascends.
        tris[t].key = ~OrderedKey(value);
    }
    SortTris(tris, triCount);
    for (u32 t = 0; t < triCount; ++t) {
        indices[3 * t + 0] = tris[t].index[0];
        indices[3 * t + 1] = tris[t].index[1];
        indices[3 * t + 2] = tris[t].index[2];
    }
}

bool DxSortGroupsWithin (const void * vertices, u32 fvf, u32 vertexCount, u32 planeCount) {
    if (!(fvf & GR_FVF_GROUP))
        return true;
    const u32  size  = GrFvfGetVertexSize(fvf);
    const u8 * group = (const u8 *)vertices + ((fvf & GR_FVF_POSITION) ? 12 : 0);
    for (u32 i = 0; i < vertexCount; ++i, group += size) {
        u32 word;
        MemCopy(&word, group, 4);
        if (word >= planeCount)
            return false;
    }
    return true;
}
