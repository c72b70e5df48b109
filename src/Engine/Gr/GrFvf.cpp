// GrFvf: the vertex-format word, vertex sizes, and conversion of vertex arrays between formats.
#include "Engine/Gr/GrFvf.h"
#include "Engine/Gr/GrForTest.h"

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
    return s_sizeLow[fvf & 0xF] + s_sizeMid[(fvf >> 4) & 7] + s_sizeSets[(fvf >> 8) & 0xF] +
           s_sizeSets[(fvf >> 12) & 0xF];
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

CGrFvfConverter::CGrFvfConverter(GrFvf destFvf, GrFvf sourceFvf, u32 transform)
    : m_destFvf(destFvf), m_sourceFvf(sourceFvf), m_transform(transform) {
    ASSERT(transform || (destFvf & GR_FVF_GROUP) || !(sourceFvf & GR_FVF_GROUP));
    HashRegisterStatic(Registry(), this, KeyHash(destFvf, sourceFvf, transform));
}

// The registrations live in GrBuild and GrFvfConv, which nothing else
// names: these references keep them in every program that converts vertices.
extern const u8                       g_grBuildLink;
extern const u8                       g_grFvfConvLink;
[[gnu::used]] static const u8 * const s_fvfBuildLink = &g_grBuildLink;
[[gnu::used]] static const u8 * const s_fvfConvLink  = &g_grFvfConvLink;

const CGrFvfConverter * GrFvfConverterFind (GrFvf destFvf, GrFvf sourceFvf, u32 transform) {
    return (const CGrFvfConverter *)Registry().FindIf(KeyHash(destFvf, sourceFvf, transform), [&] (void * node) {
        const CGrFvfConverter * converter = (const CGrFvfConverter *)node;
        return converter->m_destFvf == destFvf && converter->m_sourceFvf == sourceFvf &&
               converter->m_transform == transform;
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
// The field-by-field path: every field of every vertex is tested, so it
// serves any pair of formats; the registered converters must match it byte
// for byte.
static void ConvertGeneric (u8 * dest, u8 * destTerm, GrFvf destFvf, const u8 * source, GrFvf sourceFvf, u32 count,
                            const GrMatrix * matrices, u32 matrixCount, bool transform) {
    DebugNoop(__FILE__, __LINE__, "ConvertFvf(): No fast path for conversion from 0x%x to 0x%x transform %s", sourceFvf,
              destFvf, transform ? "true" : "false");
    if (transform)
        ASSERT(!(destFvf & GR_FVF_GROUP));

    // The source group's byte follows the position.
    const u32 groupOffset = (sourceFvf & GR_FVF_POSITION) ? 12 : 0;
    for (u32 vertex = 0; vertex < count; ++vertex) {
        const float * m = nullptr;
        if (transform) {
            const GrMatrix * matrix = (sourceFvf & GR_FVF_GROUP)
                                          ? GrFvfGroupMatrix(matrices, matrixCount, source[groupOffset])
                                          : &matrices[0];
            m                       = &matrix->m[0][0];
        }
        float normal[3] = {}, tangent[3] = {}, bitangent[3] = {};

        auto vector = [&] (u32 bit, float * out, bool point) {
            if (sourceFvf & bit) {
                float v[3];
                memcpy(v, source, 12);
                source += 12;
                if (transform) {
                    float t[3];
                    t[0] = m[0] * v[0] + m[1] * v[1] + m[2] * v[2];
                    t[1] = m[4] * v[0] + m[5] * v[1] + m[6] * v[2];
                    t[2] = m[8] * v[0] + m[9] * v[1] + m[10] * v[2];
                    if (point) {
                        t[0] = t[0] + m[3];
                        t[1] = t[1] + m[7];
                        t[2] = t[2] + m[11];
                    }
                    memcpy(v, t, 12);
                }
                if (out)
                    memcpy(out, v, 12);
                if (destFvf & bit) {
                    memcpy(dest, v, 12);
                    dest += 12;
                }
            }
            else if (destFvf & bit) {
                memset(dest, 0, 12);
                dest += 12;
            }
        };
        auto word = [&] (u32 bit, u32 bytes) {
            if ((sourceFvf & bit) && (destFvf & bit))
                memcpy(dest, source, bytes);
            else if (destFvf & bit)
                memset(dest, 0, bytes);
            if (sourceFvf & bit)
                source += bytes;
            if (destFvf & bit)
                dest += bytes;
        };

        vector(GR_FVF_POSITION, nullptr, true);
        word(GR_FVF_GROUP, 4);
        vector(GR_FVF_NORMAL, normal, false);
        word(GR_FVF_DIFFUSE, 4);
        vector(GR_FVF_TANGENT, tangent, false);
        vector(GR_FVF_BITANGENT, bitangent, false);

        if ((destFvf & GR_FVF_TANGENT_FRAME) && !(sourceFvf & GR_FVF_TANGENT_FRAME)) {
            const u32 frameParts = GR_FVF_NORMAL | GR_FVF_TANGENT | GR_FVF_BITANGENT;
            u32       packed[3]  = { 0, 0, 0 };
            if ((sourceFvf & frameParts) == frameParts) {
                packed[0] = GrFvfPackVector(normal);
                packed[1] = GrFvfPackVector(tangent);
                packed[2] = GrFvfPackVector(bitangent);
            }
            memcpy(dest, packed, 12);
            dest += 12;
        }
        else {
            word(GR_FVF_TANGENT_FRAME, 12);
        }

        for (u32 set = 0; set < 8; ++set)
            word(GR_FVF_TEXCOORD0 << set, 8);
    }
    ASSERT(dest == destTerm);
}

void ConvertFvfPalette (void * dest, u32 firstVertex, GrFvf destFvf, const void * source, GrFvf sourceFvf, u32 count,
                        const GrMatrix * matrices, u32 matrixCount, bool transform) {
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
    // Every transformed vertex reads at least matrix 0.
    if (transform && count)
        ASSERT(matrices && matrixCount);

    if (const CGrFvfConverter * converter = GrFvfConverterFind(destFvf, sourceFvf, transform ? 1 : 0)) {
        converter->Convert(destPtr, destTerm, (const u8 *)source, count, matrices, matrixCount);
        return;
    }
    ConvertGeneric(destPtr, destTerm, destFvf, (const u8 *)source, sourceFvf, count, matrices, matrixCount, transform);
}

void ConvertFvf (void * dest, u32 firstVertex, GrFvf destFvf, const void * source, GrFvf sourceFvf, u32 count,
                 const GrMatrix * matrices, bool transform) {
    ConvertFvfPalette(dest, firstVertex, destFvf, source, sourceFvf, count, matrices, GR_FVF_PALETTE_ANY, transform);
}

void GrFvfCopyVertices (void * dest, u32 firstVertex, GrFvf destFvf, const void * source, GrFvf sourceFvf, u32 count,
                        const GrMatrix * matrices, bool transform) {
    ConvertFvf(dest, firstVertex, destFvf, source, sourceFvf, count, matrices, transform);
}

void GrFvfConvert (void * dest, GrFvf destFvf, const void * source, GrFvf sourceFvf, u32 count,
                   const GrMatrix * matrices) {
    ConvertFvf(dest, 0, destFvf, source, sourceFvf, count, matrices, false);
}

void GrFvfConvertGenericForTest (void * dest, GrFvf destFvf, const void * source, GrFvf sourceFvf, u32 count,
                                 const GrMatrix * matrices, u32 matrixCount, bool transform) {
    u8 * destPtr = (u8 *)dest;
    ConvertGeneric(destPtr, destPtr + (size_t)count * GrFvfGetVertexSize(destFvf), destFvf, (const u8 *)source,
                   sourceFvf, count, matrices, matrixCount, transform);
}

u32 GrFvfHighestGroup (const void * vertices, GrFvf fvf, u32 count) {
    if (!(fvf & GR_FVF_GROUP))
        return 0;
    u32        size    = GrFvfGetVertexSize(fvf);
    const u8 * group   = (const u8 *)vertices + ((fvf & GR_FVF_POSITION) ? 12 : 0);
    u32        highest = 0;
    for (u32 i = 0; i < count; ++i, group += size)
        highest = *group > highest ? *group : highest;
    return highest;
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
        out[i]              = plane[0] * position[0] + plane[1] * position[1] + plane[2] * position[2] + plane[3];
    }
}

//============================================================================
// Texture coordinates
//============================================================================
void GrFvfTransformTexCoords (void * vertices, u32 firstVertex, GrFvf destFvf, u32 texCoord, u32 count,
                              const GrMatrix * matrix) {
    ASSERT(texCoord < GR_FVF_TEXCOORD_COUNT(destFvf));
    const float(*m)[4] = matrix->m;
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
