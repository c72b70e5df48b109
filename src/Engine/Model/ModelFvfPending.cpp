// ModelFvfPending: the least vertex-format word and interleaving the geoset expansion needs until the vertex-format module is merged.
#include "Engine/Model/ModelBloatInt.h"

#include "Base/Rtl/Mem.h"

GrFvf MdlFvfToGrFvf (u32 modelFvf) {
    return ((modelFvf & 0xf) | ((modelFvf & 0xff0) << 4) | ((modelFvf & 0x3000) >> 8)) & 0xffff;
}

u32 MdlFvfMake (bool hasNormal, bool hasTangent, bool hasBitangent, bool hasGroupFlag, u32 texCoordSetCount,
                u32 groupCount, u32 * grVertexSize) {
    u32 word = 0x1 | ((((u32)1 << texCoordSetCount) - 1) << 4);
    word |= hasNormal ? 0x4 : 0;
    word |= hasTangent ? 0x1000 : 0;
    word |= hasBitangent ? 0x2000 : 0;
    word |= (hasGroupFlag || groupCount > 1) ? 0x2 : 0;
    if (grVertexSize)
        *grVertexSize = GrFvfGetVertexSize(MdlFvfToGrFvf(word));
    return word;
}

static void Copy (u8 * dest, u32 stride, u32 at, const void * from, u32 bytes, u32 count) {
    for (u32 v = 0; v < count; ++v)
        MemCopy(dest + (size_t)v * stride + at, (const u8 *)from + (size_t)v * bytes, bytes);
}

bool MdlFvfInterleave (void * dest, GrFvf grFvf, u32 destStride, u32 vertexCount, const void * positions,
                       const void * normals, const void * tangents, const void * bitangents,
                       const void * const texCoordSets[], u32 groupCount, const u32 groupSizes[]) {
    u8 * out = (u8 *)dest;
    if (GrFvfGetVertexSize(grFvf) > destStride)
        return false;
    Copy(out, destStride, 0, positions, 12, vertexCount);
    if (grFvf & GR_FVF_NORMAL)
        Copy(out, destStride, GrFvfGetVertexSize(grFvf & 0x3), normals, 12, vertexCount);
    for (u32 i = 0; i < 8 && (grFvf & (0x100u << i)); ++i)
        Copy(out, destStride, GrFvfGetVertexSize(grFvf & 0xff) + 8 * i, texCoordSets[i], 8, vertexCount);
    if (grFvf & GR_FVF_TANGENT)
        Copy(out, destStride, GrFvfGetVertexSize(grFvf & 0xf), tangents, 12, vertexCount);
    if (grFvf & GR_FVF_BITANGENT)
        Copy(out, destStride, GrFvfGetVertexSize(grFvf & 0x1f), bitangents, 12, vertexCount);
    if (grFvf & GR_FVF_GROUP) {
        u32 first = 0;
        for (u32 g = 0; g < groupCount && first < vertexCount; ++g) {
            u32 run = groupSizes[g] < vertexCount - first ? groupSizes[g] : vertexCount - first;
            for (u32 v = first; v < first + run; ++v)
                MemCopy(out + (size_t)v * destStride + GrFvfGetVertexSize(grFvf & 0x1), &g, 4);
            first += run;
        }
    }
    return true;
}
