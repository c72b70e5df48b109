// GrFvf: the vertex-format word, vertex sizes, and conversion of vertex arrays between formats.
#pragma once

#include "Base/Rtl/Hash.h"
#include "Base/Rtl/Types.h"

struct GrMatrix;

// The fields of a vertex lie in the order of these bits, packed.
typedef u32 GrFvf;
enum {
    GR_FVF_POSITION      = 0x1,   // three floats
    GR_FVF_GROUP         = 0x2,   // u32; its first byte picks the vertex's matrix
    GR_FVF_NORMAL        = 0x4,   // three floats
    GR_FVF_DIFFUSE       = 0x8,   // u32 ARGB
    GR_FVF_TANGENT       = 0x10,  // three floats
    GR_FVF_BITANGENT     = 0x20,  // three floats
    GR_FVF_TANGENT_FRAME = 0x40,  // three packed u32: normal, tangent, bitangent
    GR_FVF_TEXCOORD0     = 0x100, // texture-coordinate set s is bit 0x100 << s, two floats
    GR_FVF_TEXCOORD_MASK = 0xFF00,
};

// n texture-coordinate sets from set 0 up.
#define GR_FVF_TEXCOORDS(n) ((((u32)1 << (n)) - 1) << 8)
// Sets up to the highest present one (0x100 gives 1, 0x8000 gives 8).
constexpr u32 GR_FVF_TEXCOORD_COUNT (GrFvf fvf) {
    u32 sets  = (fvf & GR_FVF_TEXCOORD_MASK) >> 8;
    u32 count = 0;
    while (sets) {
        ++count;
        sets >>= 1;
    }
    return count;
}

u32 GrFvfGetVertexSize (GrFvf fvf);

// A palette that every group byte may index: the caller vouches for it.
enum {
    GR_FVF_PALETTE_ANY = 256
};

// Converts count vertices into dest + firstVertex x the destination size,
// transforming positions and directions by the vertex's matrix when asked
// (the group's when the source has GR_FVF_GROUP, else matrices[0]). A source
// group that the destination lacks is always applied. Matrices may be null
// when nothing transforms. The palette holds matrixCount matrices; a group
// byte past it takes the last one, so that bad vertex data never reads
// beyond the palette.
void ConvertFvfPalette (void * dest, u32 firstVertex, GrFvf destFvf, const void * source, GrFvf sourceFvf, u32 count,
                        const GrMatrix * matrices, u32 matrixCount, bool transform);
// ConvertFvfPalette with a palette for every group byte.
void ConvertFvf (void * dest, u32 firstVertex, GrFvf destFvf, const void * source, GrFvf sourceFvf, u32 count,
                 const GrMatrix * matrices, bool transform);
// Upcall 14: ConvertFvf for the back-ends.
void GrFvfCopyVertices (void * dest, u32 firstVertex, GrFvf destFvf, const void * source, GrFvf sourceFvf, u32 count,
                        const GrMatrix * matrices, bool transform);
// Upcall 15: from vertex 0, no transform asked.
void GrFvfConvert (void * dest, GrFvf destFvf, const void * source, GrFvf sourceFvf, u32 count,
                   const GrMatrix * matrices);

// The highest first byte of the group word over the vertices (0 without
// GR_FVF_GROUP or vertices): a palette needs that many matrices plus one.
u32 GrFvfHighestGroup (const void * vertices, GrFvf fvf, u32 count);

// Position, n texture-coordinate sets, a normal when asked, a group when
// more than one matrix is in use; vertexSize (may be null) gets its size.
void GrFvfMake (bool withNormal, u32 texCoordSets, u32 groupCount, GrFvf * fvf, u32 * vertexSize);

// out[i] := plane . position + plane w of each vertex, the plane being
// planes[the whole group u32] when the format has GR_FVF_GROUP, else planes[0].
void GrFvfComputeDepths (float * out, const void * vertices, GrFvf fvf, u32 count, const float (*planes)[4]);

// Applies a texture matrix's first two rows to one texture-coordinate set in place.
void GrFvfTransformTexCoords (void * vertices, u32 firstVertex, GrFvf destFvf, u32 texCoord, u32 count,
                              const GrMatrix * matrix);

//============================================================================
// CGrFvfConverter: a straight-line conversion for one (destination, source,
// transform) key. The objects are static and register themselves before
// main; ConvertFvf looks them up and falls back to its field-by-field path.
//============================================================================
class CGrFvfConverter {
public:
    // Asserts that a group is dropped only by a transforming converter.
    CGrFvfConverter(GrFvf destFvf, GrFvf sourceFvf, u32 transform);
    virtual ~CGrFvfConverter() {}

    // Writes count vertices from dest to destTerm ("dest == destTerm" at the
    // end); a transforming one reads only the palette's matrixCount matrices.
    virtual void Convert (u8 * dest, u8 * destTerm, const u8 * source, u32 count, const GrMatrix * matrices,
                          u32 matrixCount) const = 0;

    GrFvf     m_destFvf;
    GrFvf     m_sourceFvf;
    u32       m_transform;
    THashLink m_link;
};

// The registered converter of a key, or null.
const CGrFvfConverter * GrFvfConverterFind (GrFvf destFvf, GrFvf sourceFvf, u32 transform);
// Every registered converter, in registration order (null after the last).
const CGrFvfConverter * GrFvfConverterFirst ();
const CGrFvfConverter * GrFvfConverterNext (const CGrFvfConverter * converter);
