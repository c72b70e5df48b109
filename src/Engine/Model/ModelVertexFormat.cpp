// ModelVertexFormat: the model vertex-format word, its graphics word, interleaving of attribute streams and texture-coordinate comparison.
#include "Engine/Model/ModelChunkInt.h"
#include "Engine/Model/ModelInt.h"

#include "Base/Rtl/Assert.h"

#include <math.h>
#include <string.h>

// Texture coordinates closer than this weld together.
#define TEXCOORD_TOLERANCE 0.00390625f

GrFvf MdlFvfToGrFvf (u32 modelFvf) {
    u32 fvf = modelFvf & 0xf;
    fvf |= (modelFvf & 0xff0) << 4;
    fvf |= (modelFvf & 0x3000) >> 8;
    return fvf & 0xffff;
}

u32 MdlFvfMake (bool hasNormal, bool hasTangent, bool hasBitangent, bool hasGroupFlag, u32 texCoordSetCount,
                u32 groupCount, u32 * grVertexSize) {
    // A ninth set would spill into the tangent bit: the count comes from a
    // stored file, so it is refused rather than asserted.
    if (texCoordSetCount > MDL_FVF_TEXCOORD_SETS) {
        if (grVertexSize)
            *grVertexSize = 0;
        return 0;
    }
    u32 word = MDL_FVF_POSITION | ((((u32)1 << texCoordSetCount) - 1) << 4);
    if (hasNormal)
        word |= MDL_FVF_NORMAL;
    if (hasTangent)
        word |= MDL_FVF_TANGENT;
    if (hasBitangent)
        word |= MDL_FVF_BITANGENT;
    if (hasGroupFlag || groupCount > 1)
        word |= MDL_FVF_GROUP;
    if (grVertexSize)
        *grVertexSize = GrFvfGetVertexSize(MdlFvfToGrFvf(word));
    return word;
}

// The byte offset of an element: the size of the word's bits below it.
static u32 ElementOffset (GrFvf fvf, u32 bitsBelow) {
    return GrFvfGetVertexSize(fvf & bitsBelow);
}

static u32 TexSetCount (GrFvf fvf) {
    u32 sets = 0;
    while (sets < MDL_FVF_TEXCOORD_SETS && (fvf & (GR_FVF_TEXCOORD0 << sets)))
        ++sets;
    return sets;
}

static bool Fits (u32 offset, u32 bytes, u32 stride) {
    return (u64)offset + bytes <= stride;
}

static void CopyStream (u8 * dest, u32 destStride, u32 offset, const void * source, u32 bytes, u32 vertexCount) {
    const u8 * from = (const u8 *)source;
    for (u32 v = 0; v < vertexCount; ++v)
        memcpy(dest + (size_t)v * destStride + offset, from + (size_t)v * bytes, bytes);
}

bool MdlFvfInterleave (void * dest, GrFvf grFvf, u32 destStride, u32 vertexCount, const void * positions,
                       const void * normals, const void * tangents, const void * bitangents,
                       const void * const texCoordSets[], u32 groupCount, const u32 groupSizes[]) {
    const u32 texSets     = TexSetCount(grFvf);
    const u32 normalAt    = ElementOffset(grFvf, 0x3);
    const u32 texAt       = ElementOffset(grFvf, 0xff);
    const u32 tangentAt   = ElementOffset(grFvf, 0xf);
    const u32 bitangentAt = ElementOffset(grFvf, 0x1f);
    const u32 groupAt     = ElementOffset(grFvf, 0x1);

    // Every element is checked before anything is written, so a rejected
    // geoset leaves the buffer as it was.
    if ((grFvf & GR_FVF_POSITION) && !Fits(0, 12, destStride))
        return false;
    if ((grFvf & GR_FVF_NORMAL) && !Fits(normalAt, 12, destStride))
        return false;
    if (texSets && !Fits(texAt, 8 * texSets, destStride))
        return false;
    if ((grFvf & GR_FVF_TANGENT) && !Fits(tangentAt, 12, destStride))
        return false;
    if ((grFvf & GR_FVF_BITANGENT) && !Fits(bitangentAt, 12, destStride))
        return false;
    if ((grFvf & GR_FVF_GROUP) && !Fits(groupAt, 4, destStride))
        return false;

    u8 * out = (u8 *)dest;
    if (grFvf & GR_FVF_POSITION)
        CopyStream(out, destStride, 0, positions, 12, vertexCount);
    if (grFvf & GR_FVF_NORMAL)
        CopyStream(out, destStride, normalAt, normals, 12, vertexCount);
    for (u32 i = 0; i < texSets; ++i)
        CopyStream(out, destStride, texAt + 8 * i, texCoordSets[i], 8, vertexCount);
    if (grFvf & GR_FVF_TANGENT)
        CopyStream(out, destStride, tangentAt, tangents, 12, vertexCount);
    if (grFvf & GR_FVF_BITANGENT)
        CopyStream(out, destStride, bitangentAt, bitangents, 12, vertexCount);
    if (grFvf & GR_FVF_GROUP) {
        u32 first = 0;
        for (u32 g = 0; g < groupCount && first < vertexCount; ++g) {
            u32 run = groupSizes[g];
            if (run > vertexCount - first)
                run = vertexCount - first;
            for (u32 v = first; v < first + run; ++v)
                memcpy(out + (size_t)v * destStride + groupAt, &g, 4);
            first += run;
        }
    }
    return true;
}

bool MdlFvfTexCoordsEqual (GrFvf grFvf, u32 vertexSize, const void * vertexA, const void * vertexB) {
    ASSERT_TEXT(GR_FVF_TEXCOORDS(8) & grFvf, "GR_FVF_TEXCOORDS(8) & grFvf");
    const u8 * a = (const u8 *)vertexA;
    const u8 * b = (const u8 *)vertexB;
    for (u32 at = ElementOffset(grFvf, 0xff); at + 8 <= vertexSize; at += 8) {
        float ua, va, ub, vb;
        memcpy(&ua, a + at, 4);
        memcpy(&va, a + at + 4, 4);
        memcpy(&ub, b + at, 4);
        memcpy(&vb, b + at + 4, 4);
        if (!(fabsf(ua - ub) <= TEXCOORD_TOLERANCE))
            return false;
        if (!(fabsf(va - vb) <= TEXCOORD_TOLERANCE))
            return false;
    }
    return true;
}

float MdlSkeletonDefaultViewDistance (const ModelSkeletonData * skel) {
    // Slot 0 holds (radius, height, third value).
    const double radius = skel->m_bounds[0].x;
    const double height = skel->m_bounds[0].y;
    const double size   = height > 2.0 * radius ? height : 2.0 * radius;
    float distance      = (float)(size * 5.2083335 / 0.767327);
    if (!(distance >= 3000.0f))
        distance = 3000.0f;
    if (distance > 16000.0f)
        distance = 16000.0f;
    return distance;
}
