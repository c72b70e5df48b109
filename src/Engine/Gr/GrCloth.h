// GrCloth: simulated cloth (capes, banners, skirts) as dynamic geometry of the models, and its vertex writers.
#pragma once

#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Hash.h"
#include "Base/Rtl/Math.h"
#include "Base/Rtl/Types.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Gr/GrMatrix.h"

// The vertex format a cloth's buffer has for its texture-coordinate sets.
inline GrFvf GrClothGetFvf (u32 texCoordSets) {
    return GR_FVF_POSITION | GR_FVF_NORMAL | GR_FVF_TEXCOORDS(texCoordSets);
}

//============================================================================
// CGrClothWriter: writes a cloth's vertices into its vertex buffer from three
// parallel arrays: positions and normals (three floats a vertex) and the
// texture coordinates (the key's count of u, v pairs a vertex, one vertex
// after another). The objects are static and register themselves before
// main; a cloth picks one by its set count, and a second with the normal
// reversed for the back faces of a double-sided cloth.
//============================================================================
class CGrClothWriter {
public:
    CGrClothWriter(u32 texCoordSets, u32 reversedNormal);
    virtual ~CGrClothWriter() {}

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
    TGrClothWriter() : CGrClothWriter(SETS, REVERSED) {}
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

//============================================================================
// Cloth: the first lockCount vertices follow transforms of the model (the
// skeleton); the rest move by Verlet integration at 30 steps a second, held
// together by distance constraints and pushed out of colliders. A handle
// resolves like any dynamic geometry (key 'grgm'); models draw it as
// their submodel's geometry. Close with HandleClose.
//
// Everything that describes a cloth comes from model files: the calls that
// take it check it, log an error and refuse it (null, or false) rather than
// let a bad record index past its arrays; the model then draws without it.
//============================================================================
typedef HandleRec * HGrCloth;

enum : u32 {
    GR_CLOTH_DOUBLE_SIDED = 0x1,
    GR_CLOTH_NORMALIZE    = 0x2,
    GR_CLOTH_SOFT_LOCK    = 0x4, // every vertex has a transform; unlocked ones lean toward it
};

enum : u32 {
    GR_CLOTH_COLLIDER_CYLINDER = 0,
    GR_CLOTH_COLLIDER_PLANE    = 1,
    GR_CLOTH_COLLIDER_SPHERE   = 2,
};

// vertices: vertexCount records of a position and texCount (u, v) pairs.
// vertGroups: per locked vertex (per vertex with GR_CLOTH_SOFT_LOCK) the
// index of its transform among the submodel's group transforms, zeros when
// null. The group arguments are those of CGrDynBase. Refused: no locked
// vertex, more locked vertices than vertices, a group index past the groups,
// a triangle index past the vertices, texCount outside 1 to 4, more
// vertices than 16-bit indices reach.
HGrCloth GrClothCreate (u32 texCount, u32 vertexCount, const void * vertices, u32 indexCount, const u16 * indices,
                        u32 lockCount, const u32 * vertGroups, u32 groupCount, const u32 * groupTransformCounts,
                        u32 valueCount, const u32 * groupValues, u32 flags);
// Replaces the level's constraints (index pairs and rest lengths), kept
// sorted by first index, then second. Refused: a level not built, an index
// past the level's vertices.
bool GrClothSetConstraints (HGrCloth cloth, u32 level, u32 count, const u16 (*pairs)[2], const float * restLength);
// Adds the reduced level from the first vertexCount vertices; each vertex
// past them gets a rebuild record (weights and three level-1 vertices) for
// the way back. Refused: vertexCount below the locked count or above the
// vertex count, a triangle or rebuild index past vertexCount.
bool GrClothAddLod (HGrCloth cloth, u32 vertexCount, u32 indexCount, const u16 * indices, const float (*weights)[3],
                    const u16 (*vertices)[3]);
// Refused: a transform index past the groups, an unknown type.
bool GrClothAddCollider (HGrCloth cloth, u32 type, u32 transformIndex, const Vec3 & point, const Vec3 & direction,
                         float radius);
// One weight per unlocked vertex: 0 simulated, 1 skinned.
void GrClothSetSoftLock (HGrCloth cloth, u32 count, const float * weights);
// Clamped to the highest level built.
void GrClothSetLod (HGrCloth cloth, u32 lod);
// Process-wide: while off no cloth steps, and cloths report no vertices.
void GrClothSetEnabled (u32 enabled);
u32  GrClothGetEnabled ();
// Steps the cloth at most once (missed steps are dropped) against the
// group transforms of the model's submodel.
void GrClothUpdate (HGrCloth cloth, float dt, u32 iterations, HandleRec * model, u32 submodel,
                    const Vec3 & acceleration, float inertia);
// GrClothUpdate with the transforms and the model's tag given directly.
void GrClothUpdateWithTransforms (HGrCloth cloth, float dt, u32 iterations, const GrMatrix * transforms,
                                  u32 transformCount, u32 modelTag, const Vec3 & acceleration, float inertia);

// What the simulation holds, for tools and tests.
u32          GrClothGetLod (HGrCloth cloth);
u32          GrClothGetLevelVertexCount (HGrCloth cloth, u32 level);
const Vec3 * GrClothGetPositions (HGrCloth cloth, u32 level, const Vec3 ** previous);
const u16 *  GrClothGetIndices (HGrCloth cloth, u32 level, u32 * count);
struct GrClothConstraint {
    u32   index[2];
    float restLength;
};
// The level's constraints in their sorted order.
const GrClothConstraint * GrClothGetConstraints (HGrCloth cloth, u32 level, u32 * count);
float                     GrClothGetAccumulator (HGrCloth cloth);
