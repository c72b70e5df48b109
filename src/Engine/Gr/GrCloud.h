// GrCloud: particle clouds (smoke, sparks, dust, splashes): emitters, simulation, age ramps, flipbooks and their quads for the back-ends.
#pragma once

#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Math.h"
#include "Base/Rtl/Types.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Gr/GrModel.h"

// Cloud flags.
enum : u32 {
    GR_CLOUD_QUAD_GEOMETRY = 0x1, // a quad per particle instead of one oversized triangle
    GR_CLOUD_FLAT_QUADS    = 0x2, // quads lying in the xy plane, turned by the particle's variant; implies quads
};

// Emitter shapes.
enum : u32 {
    GR_CLOUD_SHAPE_DISC   = 0,
    GR_CLOUD_SHAPE_LINE   = 1,
    GR_CLOUD_SHAPE_MODEL  = 2, // from the vertices of a submodel of a model
    GR_CLOUD_SHAPE_RECT   = 3,
    GR_CLOUD_SHAPE_SPHERE = 4,
};

// What a particle does when it crosses an obstacle plane from the front.
enum : u32 {
    GR_CLOUD_OBSTACLE_BOUNCE = 0,
    GR_CLOUD_OBSTACLE_DAMP   = 1,
    GR_CLOUD_OBSTACLE_STOP   = 2,
    GR_CLOUD_OBSTACLE_KILL   = 3,
};

// A caller's bounds of a random quantity.
struct GrMinMax {
    float min, max;
};

// Kept as {min, extent}: a draw is min + r x extent / 32767, and an extent
// of 0 draws nothing from the generator.
struct GrRange {
    float min, extent;
};

// Asserts "range.min <= range.max".
GrRange GrRangeMake (const GrMinMax & range);
float   GrRangeDraw (const GrRange & range);
bool    GrRangeIsZero (const GrRange & range);
// Extent 0 and min 0: zero, drawing nothing. Min 0: a point uniform in the
// ball of radius extent. Otherwise a random direction at a length drawn
// from the range.
Vec3 GrRangeRandomVector (const GrRange & range);
// The random vector, turned into the half-space that normal points to.
Vec3 GrRangeHemisphereVector (const GrRange & range, const Vec3 & normal);

// What clouds and lightning write for the back-ends.
struct GrCloudVertex {
    float x, y, z;
    u32   color; // ARGB
    float u, v;

    static const u32 Fvf = GR_FVF_POSITION | GR_FVF_DIFFUSE | GR_FVF_TEXCOORD0;
};
static_assert(sizeof(GrCloudVertex) == 24, "position, colour, one texture-coordinate pair");

//============================================================================
// Particle clouds: dynamic geometry (GrDyn.h) on one world slot of a model.
// Emitters spawn particles at their periods along the path their transform
// took during the step; particles move under a constant force, acceleration
// and drag and may hit obstacle planes. Their vertices are final (already in
// world space) when written. Close with HandleClose.
//============================================================================
typedef HandleRec * HGrCloud;

// A rebirth cloud (may be null, then the probability must be 0) is only kept
// alive by this one. Asserts "particleLifetime.min > 0".
HGrCloud GrCloudCreate (i32 transformIndex, float scale, const Vec3 & force, const Vec3 & acceleration, float drag,
                        const GrMinMax & particleLifetime, float rebirthProbability, HGrCloud rebirthCloud, u32 flags);
// The new emitter's index. Asserts "period > 0" and "particleMass.min > 0".
u32 GrCloudAddEmitter (HGrCloud cloud, u32 shape, float period, const GrMinMax & spread, const Vec3 & velocity,
                       const GrMinMax & inherit, const GrMinMax & radial, const GrMinMax & randomSpeed,
                       const GrMinMax & particleMass);
// The emitter takes the current world transform. Bad indices are ignored.
void GrCloudSetTransform (HGrCloud cloud, u32 emitter);
// Shape-2 emitters spawn on the vertices of one of the listed submodels.
void GrCloudSetEmitterModel (HGrCloud cloud, u32 emitter, HGrModel model, u32 submodelCount, const u32 * submodel);
// plane[i]: normal and d, the front being n . p + d > 0. Count 0 removes all.
void GrCloudSetObstacles (HGrCloud cloud, u32 count, const float (*plane)[4], const u32 * type, const float * factor);
// One step of dt seconds; emitter i spawns only when emitterActive[i] is
// non-zero. point is unused. 1 while particles remain, else 0.
i32 GrCloudAdvance (HGrCloud cloud, float dt, const Vec3 & point, u32 emitterCount, const u32 * emitterActive);
// Drops every emitter; the particles live out their lives. Returns the time
// the last of them has left (0 without particles).
float GrCloudStop (HGrCloud cloud);
// The time the last particle has left (0 without particles); the emitters
// keep emitting.
float GrCloudGetTimeLeft (HGrCloud cloud);

// Colour and size by particle age, sampled into tables at creation of the
// ramp: set them after the lifetime is known (it always is).
void GrCloudSetColorRamp (HGrCloud cloud, u32 rampKeyCount, const float * rampTime, const u32 * rampColor);
void GrCloudSetScaleRamp (HGrCloud cloud, u32 rampKeyCount, const float * rampTime, const float * rampScale);
// Animates texture cells of a cellX x cellY sheet (forcing quads): count
// frames from cell start on, at fps frames per second of particle age.
void GrCloudSetFlipbook (HGrCloud cloud, u32 flipbookCellX, u32 flipbookCellY, u32 flipbookStart, u32 flipbookCount,
                         float flipbookFps);
