// GrCloth: cloth vertex writers, one per texture-coordinate set count and normal direction.
#pragma once

#include "Base/Rtl/Hash.h"
#include "Base/Rtl/Types.h"
#include "Engine/Gr/GrFvf.h"

// The vertex format a cloth's buffer has for its texture-coordinate sets.
inline GrFvf GrClothGetFvf (u32 texCoordSets) {
    return GR_FVF_POSITION | GR_FVF_NORMAL | GR_FVF_TEXCOORDS(texCoordSets);
}

//============================================================================
// CGrClothWriter: writes a cloth's vertices into its vertex buffer from three
// parallel arrays: positions and normals (three floats a vertex) and the
// texture coordinates (the key's count of u, v pairs a vertex, one vertex
// after another). The objects are static and register themselves before
// main. LEAST STAND-IN: the cloth itself, which picks and calls a writer,
// comes later.
//============================================================================
class CGrClothWriter {
public:
    CGrClothWriter (u32 texCoordSets, u32 reversedNormal);
    virtual ~CGrClothWriter () {}

    // Writes count vertices of GrClothGetFvf(m_texCoordSets), the normal
    // negated for the reversed keys.
    virtual void Write (void * dest, const float * positions, const float * normals, const float * texCoords,
                        u32 count) const = 0;

    u32       m_texCoordSets;
    u32       m_reversedNormal;
    THashLink m_link;
};

// The writer of a key, or null.
const CGrClothWriter * GrClothWriterFind (u32 texCoordSets, u32 reversedNormal);
// Every registered writer, in registration order (null after the last).
const CGrClothWriter * GrClothWriterFirst ();
const CGrClothWriter * GrClothWriterNext (const CGrClothWriter * writer);
// The hash a writer's key files under.
u32 GrClothWriterHash (u32 texCoordSets, u32 reversedNormal);

// A writer compiled for one key.
template <u32 SETS, u32 REVERSED>
class TGrClothWriter : public CGrClothWriter {
public:
    TGrClothWriter () : CGrClothWriter(SETS, REVERSED) {}
    void Write (void * dest, const float * positions, const float * normals, const float * texCoords,
                u32 count) const override {
        const float sign = REVERSED ? -1.0f : 1.0f;
        float *     out  = (float *)dest;
        for (u32 i = 0; i < count; ++i) {
            out[0] = positions[0];
            out[1] = positions[1];
            out[2] = positions[2];
            out[3] = sign * normals[0];
            out[4] = sign * normals[1];
            out[5] = sign * normals[2];
            for (u32 c = 0; c < 2 * SETS; ++c)
                out[6 + c] = texCoords[c];
            out += 6 + 2 * SETS;
            positions += 3;
            normals += 3;
            texCoords += 2 * SETS;
        }
    }
};
