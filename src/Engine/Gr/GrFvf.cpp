// GrFvf: the vertex-format word, vertex sizes, and conversion of vertex arrays between formats.
#include "Engine/Gr/GrFvf.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Gr/GrFvfInt.h"
#include "Engine/Gr/GrMatrix.h"

#include <string.h>

// Bytes of the fields of bits 0-3, of bits 4-6 and of four texture-coordinate bits.
static const u8 s_sizeLow[16]  = { 0, 12, 4, 16, 12, 24, 16, 28, 4, 16, 8, 20, 16, 28, 20, 32 };
static const u8 s_sizeMid[8]   = { 0, 12, 12, 24, 12, 24, 24, 36 };
static const u8 s_sizeSets[16] = { 0, 8, 8, 16, 8, 16, 16, 24, 8, 16, 16, 24, 16, 24, 24, 32 };

u32 GrFvfGetVertexSize (GrFvf fvf) {
    return s_sizeLow[fvf & 0xF] + s_sizeMid[(fvf >> 4) & 7] + s_sizeSets[(fvf >> 8) & 0xF]
           + s_sizeSets[(fvf >> 12) & 0xF];
}

//============================================================================
// The converter registry
//============================================================================
static THash<CGrFvfConverter> & Registry () {
    static THash<CGrFvfConverter> s_registry;
    return s_registry;
}

static u32 KeyHash (GrFvf destFvf, GrFvf sourceFvf, u32 transform) {
    return (sourceFvf * 2) ^ (destFvf >> 4) ^ transform ^ destFvf;
}

CGrFvfConverter::CGrFvfConverter (GrFvf destFvf, GrFvf sourceFvf, u32 transform)
    : m_destFvf(destFvf), m_sourceFvf(sourceFvf), m_transform(transform) {
    ASSERT(transform || (destFvf & GR_FVF_GROUP) || !(sourceFvf & GR_FVF_GROUP));
    HashRegisterStatic(Registry(), this, KeyHash(destFvf, sourceFvf, transform));
}

// The registrations live in GrBuild, which nothing else names: this
// reference keeps it in every program that converts vertices.
extern const u8 g_grBuildLink;
[[gnu::used]] static const u8 * const s_fvfBuildLink = &g_grBuildLink;

const CGrFvfConverter * GrFvfConverterFind (GrFvf destFvf, GrFvf sourceFvf, u32 transform) {
    return (const CGrFvfConverter *)Registry().FindIf(KeyHash(destFvf, sourceFvf, transform), [&](void * node) {
        const CGrFvfConverter * converter = (const CGrFvfConverter *)node;
        return converter->m_destFvf == destFvf && converter->m_sourceFvf == sourceFvf
               && converter->m_transform == transform;
    });
}

const CGrFvfConverter * GrFvfConverterFirst () {
    return Registry().Head();
}

const CGrFvfConverter * GrFvfConverterNext (const CGrFvfConverter * converter) {
    return Registry().Next(converter);
}

//============================================================================
// Conversion
//============================================================================
static void ConvertGeneric (u8 * dest, u8 * destTerm, GrFvf destFvf, const u8 * source, GrFvf sourceFvf, u32 count,
                            const GrMatrix * matrices, bool transform) {
    DebugNoop(__FILE__, __LINE__, "ConvertFvf(): No fast path for conversion from 0x%x to 0x%x transform %s",
              sourceFvf, destFvf, transform ? "true" : "false");
    if (transform)
        ASSERT(!(destFvf & GR_FVF_GROUP));
    dest = GrFvfConvertLoop(dest, source, count, matrices, destFvf, sourceFvf, transform);
    ASSERT(dest == destTerm);
}

void ConvertFvf (void * dest, u32 firstVertex, GrFvf destFvf, const void * source, GrFvf sourceFvf, u32 count,
                 const GrMatrix * matrices, bool transform) {
    u32  destSize = GrFvfGetVertexSize(destFvf);
    u8 * destPtr  = (u8 *)dest + (size_t)firstVertex * destSize;
    u8 * destTerm = destPtr + (size_t)count * destSize;
    if (!transform && destFvf == sourceFvf) {
        memcpy(destPtr, source, (size_t)count * destSize);
        return;
    }

    ASSERT(!transform || !(destFvf & GR_FVF_GROUP));
    // A group may only go away by applying its matrix.
    if (!transform && (sourceFvf & GR_FVF_GROUP) && !(destFvf & GR_FVF_GROUP))
        transform = true;

    if (const CGrFvfConverter * converter = GrFvfConverterFind(destFvf, sourceFvf, transform ? 1 : 0)) {
        converter->Convert(destPtr, destTerm, (const u8 *)source, count, matrices);
        return;
    }
    ConvertGeneric(destPtr, destTerm, destFvf, (const u8 *)source, sourceFvf, count, matrices, transform);
}

void GrFvfCopyVertices (void * dest, u32 firstVertex, GrFvf destFvf, const void * source, GrFvf sourceFvf,
                        u32 count, const GrMatrix * matrices, bool transform) {
    ConvertFvf(dest, firstVertex, destFvf, source, sourceFvf, count, matrices, transform);
}

void GrFvfConvert (void * dest, GrFvf destFvf, const void * source, GrFvf sourceFvf, u32 count,
                   const GrMatrix * matrices) {
    ConvertFvf(dest, 0, destFvf, source, sourceFvf, count, matrices, false);
}

void GrFvfConvertGenericForTest (void * dest, GrFvf destFvf, const void * source, GrFvf sourceFvf, u32 count,
                                 const GrMatrix * matrices, bool transform) {
    u8 * destPtr = (u8 *)dest;
    ConvertGeneric(destPtr, destPtr + (size_t)count * GrFvfGetVertexSize(destFvf), destFvf, (const u8 *)source,
                   sourceFvf, count, matrices, transform);
}

void GrFvfMake (bool withNormal, u32 texCoordSets, u32 groupCount, GrFvf * fvf, u32 * vertexSize) {
    GrFvf made = GR_FVF_POSITION | GR_FVF_TEXCOORDS(texCoordSets);
    if (withNormal)
        made |= GR_FVF_NORMAL;
    if (groupCount > 1)
        made |= GR_FVF_GROUP;
    *fvf = made;
    if (vertexSize)
        *vertexSize = GrFvfGetVertexSize(made);
}

void GrFvfComputeDepths (float * out, const void * vertices, GrFvf fvf, u32 count, const float (*planes)[4]) {
    u32        size   = GrFvfGetVertexSize(fvf);
    const u8 * vertex = (const u8 *)vertices;
    for (u32 i = 0; i < count; ++i, vertex += size) {
        float position[3];
        memcpy(position, vertex, 12);
        // Unlike the conversions, the whole group word picks the plane.
        u32 group = 0;
        if (fvf & GR_FVF_GROUP)
            memcpy(&group, vertex + 12, 4);
        const float * plane = planes[group];
        out[i] = plane[0] * position[0] + plane[1] * position[1] + plane[2] * position[2] + plane[3];
    }
}

//============================================================================
// Texture coordinates
//============================================================================
void GrFvfTransformTexCoords (void * vertices, u32 firstVertex, GrFvf destFvf, u32 texCoord, u32 count,
                              const GrMatrix * matrix) {
    ASSERT(texCoord < GR_FVF_TEXCOORD_COUNT(destFvf));
    const float (*m)[4] = matrix->m;
    if (!matrix->flags && m[0][3] == 0.0f && m[1][3] == 0.0f)
        return;
    u32 size = GrFvfGetVertexSize(destFvf);
    if (!count || !size)
        return;

    // The sets follow the position-to-frame fields.
    u32  offset = s_sizeLow[destFvf & 0xF] + s_sizeMid[(destFvf >> 4) & 7] + 8 * texCoord;
    u8 * vertex = (u8 *)vertices + (size_t)firstVertex * size + offset;
    for (u32 i = 0; i < count; ++i, vertex += size) {
        float uv[2];
        memcpy(uv, vertex, 8);
        float u = uv[0], v = uv[1];
        if (!matrix->flags) {
            u += m[0][3];
            v += m[1][3];
        }
        else if (matrix->flags == GR_MATRIX_SCALE) {
            u = m[0][0] * u + m[0][3];
            v = m[1][1] * v + m[1][3];
        }
        else {
            u = m[0][0] * uv[0] + m[0][1] * uv[1] + m[0][3];
            v = m[1][0] * uv[0] + m[1][1] * uv[1] + m[1][3];
        }
        uv[0] = u;
        uv[1] = v;
        memcpy(vertex, uv, 8);
    }
}
