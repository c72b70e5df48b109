// GrCloudInt: the particle cloud object shared by the simulation and the drawing halves, and the age ramps lightning samples the same way.
#pragma once

#include "Base/Rtl/Array.h"
#include "Engine/Gr/GrCloud.h"
#include "Engine/Gr/GrDyn.h"
#include "Engine/Gr/GrMatrix.h"

class CGrModel;

struct CloudEmitter {
    u32         shape;
    float       accumulator; // seconds since the last spawn
    float       period;
    GrRange     spread;
    Vec3        velocity;
    GrRange     inherit;
    GrRange     radial;
    GrRange     randomSpeed;
    GrRange     particleMass;
    Vec3        prevPosition;
    Vec3        prevVelocity;
    CGrModel *  model; // one reference, or null
    TArray<u32> submodel;
    GrMatrix    transform;
};

struct CloudParticle {
    Vec3  position;
    Vec3  velocity;
    Vec3  acceleration; // fixed at spawn, save for obstacle hits
    float invMass;
    float age;
    float lifetime;
    u32   variant; // 0..15
};
static_assert(sizeof(CloudParticle) == 13 * 4, "thirteen words");

struct CloudObstacle {
    Vec3  normal;
    float d;
    u32   type;
    float factor; // share of the speed lost at a hit
};

struct CloudFlipbook {
    u32          cellX, cellY;
    u32          start, count;
    float        fps;
    TArray<Vec2> uv { 16 }; // four corners per frame
};

class CGrCloud : public CGrDynBase {
public:
    typedef GrCloudVertex CloudVertex;
    typedef GrCloudVertex Vertex;

    explicit CGrCloud(u32 transformIndex);
    ~CGrCloud() override;

    u32  GetState () override { return Vertex::Fvf; }
    u32  GetIndexCount () override;
    u32  GetVertexCount () override;
    void OutputVertices (u32 vertexCount, void * vertices, GrFvf vertexFvf, u32 indexCount, u16 * indices,
                         const GrMatrix * world, const GrMatrix * view, u32 * transformed, u32 drawFlags) override;

    float LongestLifetime () const { return m_particleLifetime.min + m_particleLifetime.extent; }
    void  Stop (float * remaining);

    u32                   m_flags    = 0;
    u32                   m_advanced = 0;
    Vec3                  m_force;
    Vec3                  m_acceleration;
    float                 m_drag;
    GrRange               m_particleLifetime;
    u32                   m_rebirthProbability = 0;
    CGrCloud *            m_rebirthCloud       = nullptr; // one reference
    CloudFlipbook *       m_flipbook           = nullptr;
    TArray<CloudEmitter>  m_emitters { 1 };
    TArray<CloudParticle> m_particleArray { 4 };
    TArray<CloudObstacle> m_obstacles;
    TArray<u32>           m_colorTable;
    TArray<float>         m_scaleTable;
    float                 m_scale;
    float                 m_sampleRate = 0;
};

CGrCloud * IGrCloudFromHandle (HGrCloud cloud);

// Age tables: count samples from age 0 at 1/rate apart, each the keys'
// value at that age (linear between keys, held before the first and after
// the last; colours blend per byte, truncating).
void GrRampSampleColors (u32 * out, u32 count, float rate, u32 keyCount, const float * keyTime, const u32 * keyColor);
void GrRampSampleScales (float * out, u32 count, float rate, u32 keyCount, const float * keyTime,
                         const float * keyScale);
