// GrCloud: particle clouds (smoke, sparks, dust, splashes): emitters, simulation, age ramps, flipbooks and their quads for the back-ends.
#include "Engine/Gr/GrCloud.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Prop.h"
#include "Engine/Gr/GrCloudInt.h"
#include "Engine/Gr/GrGeo.h"
#include "Engine/Gr/GrModelInt.h"
#include "Engine/Gr/GrPerf.h"
#include "Engine/Gr/GrTrans.h"

#include <math.h>

static const float TWO_PI = 6.28318531f;

// The performance counter that counts simulated particles per frame.
static const u32 COUNTER_PARTICLES = 5;
// At most this many spawns of one emitter are reserved for: a fast emitter
// with long-lived particles grows the array as it goes instead.
static const u32 RESERVE_PER_EMITTER = 128;
// A box reaching this far (a particle flung away by a bad force or
// transform) gives no bound rather than one that culls nothing.
static const float BOX_LIMIT = 1000000.0f;

// What a model-shaped emitter spawns on: the submodel's vertices in world space.
struct CloudModelVertex {
    Vec3             position;
    Vec3             normal;
    static const u32 Fvf = GR_FVF_POSITION | GR_FVF_NORMAL;
};
static_assert(sizeof(CloudModelVertex) == 24, "position and normal");

//============================================================================
// Vectors
//============================================================================
static inline Vec3 Add (const Vec3 & a, const Vec3 & b) {
    return { a.x + b.x, a.y + b.y, a.z + b.z };
}

static inline Vec3 Sub (const Vec3 & a, const Vec3 & b) {
    return { a.x - b.x, a.y - b.y, a.z - b.z };
}

static inline Vec3 Scale (const Vec3 & v, float s) {
    return { v.x * s, v.y * s, v.z * s };
}

static inline float Dot (const Vec3 & a, const Vec3 & b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// x - n (n . x) k: k 1 removes the part along the unit normal, 2 mirrors it.
static inline Vec3 Reflect (const Vec3 & x, const Vec3 & n, float k) {
    return Sub(x, Scale(n, k * Dot(n, x)));
}

static inline Vec3 MatrixRow (const GrMatrix & m, u32 row) {
    return { m.m[row][0], m.m[row][1], m.m[row][2] };
}

static inline Vec3 MatrixTranslation (const GrMatrix & m) {
    return { m.m[0][3], m.m[1][3], m.m[2][3] };
}

//============================================================================
// Ranges
//============================================================================
GrRange GrRangeMake (const GrMinMax & range) {
    ASSERT(range.min <= range.max);
    return { range.min, range.max - range.min };
}

float GrRangeDraw (const GrRange & range) {
    if (range.extent == 0)
        return range.min;
    return range.min + (float)MathRand() * range.extent / (float)MATH_RAND_MAX;
}

bool GrRangeIsZero (const GrRange & range) {
    return range.min == 0 && range.extent == 0;
}

Vec3 GrRangeRandomVector (const GrRange & range) {
    if (range.min == 0) {
        if (range.extent == 0)
            return { 0, 0, 0 };
        // Rejection from the cube keeps the ball's density uniform.
        const float e    = range.extent;
        const float step = 2 * e / (float)MATH_RAND_MAX;
        for (;;) {
            const float z = (float)MathRand() * step - e;
            const float y = (float)MathRand() * step - e;
            const float x = (float)MathRand() * step - e;
            if (x * x + y * y + z * z <= e * e)
                return { x, y, z };
        }
    }
    Vec3  dir;
    float lenSq;
    for (;;) {
        dir.z = (float)MathRand() * 2 / (float)MATH_RAND_MAX - 1;
        dir.y = (float)MathRand() * 2 / (float)MATH_RAND_MAX - 1;
        dir.x = (float)MathRand() * 2 / (float)MATH_RAND_MAX - 1;
        lenSq = Dot(dir, dir);
        if (lenSq > 0 && lenSq <= 1)
            break;
    }
    const float length = GrRangeDraw(range) / MathSqrt(lenSq);
    return Scale(dir, length);
}

Vec3 GrRangeHemisphereVector (const GrRange & range, const Vec3 & normal) {
    const Vec3 v = GrRangeRandomVector(range);
    return Dot(v, normal) < 0 ? Scale(v, -1) : v;
}

//============================================================================
// The cloud object
//============================================================================
CGrCloud::CGrCloud(u32 transformIndex) : CGrDynBase(transformIndex) {
    m_colorTable.Add(0xFFFFFFFF);
}

CGrCloud::~CGrCloud() {
    float remaining;
    Stop(&remaining);
    if (m_rebirthCloud && --m_rebirthCloud->m_refCount == 0)
        delete m_rebirthCloud;
    delete m_flipbook;
}

u32 CGrCloud::GetIndexCount() {
    return (m_flags & GR_CLOUD_QUAD_GEOMETRY) ? 6 * m_particleArray.Count() : 0;
}

u32 CGrCloud::GetVertexCount() {
    return (m_flags & GR_CLOUD_QUAD_GEOMETRY) ? 4 * m_particleArray.Count() : 3 * m_particleArray.Count();
}

void CGrCloud::Stop(float * remaining) {
    for (CloudEmitter & e : m_emitters) {
        if (e.model)
            IGrModelRelease(e.model);
        e.model = nullptr;
    }
    m_emitters.Free();
    float longest = 0;
    for (const CloudParticle & p : m_particleArray) {
        if (p.lifetime - p.age > longest)
            longest = p.lifetime - p.age;
    }
    *remaining = longest;
}

CGrCloud * IGrCloudFromHandle (HGrCloud cloud) {
    CGrIdObject * ptr = GrIdFromHandle(cloud, GR_GEOSET_KEY, DDI_ID_DYNAMIC_VERTEX_SET);
    ASSERT(ptr);
    // Dynamic vertex sets, cloth and the other effects share the kind and the key.
    CGrCloud * object = dynamic_cast<CGrCloud *>(ptr);
    ASSERT_TEXT(object, "HGrCloud");
    return object;
}

//============================================================================
// Simulation
//============================================================================
namespace {

// One step's moving state: the box every surviving particle widens.
struct CloudStep {
    CGrCloud * cloud;
    Vec3       boxMin;
    Vec3       boxMax;

    void Widen (const Vec3 & p) {
        boxMin = { fminf(boxMin.x, p.x), fminf(boxMin.y, p.y), fminf(boxMin.z, p.z) };
        boxMax = { fmaxf(boxMax.x, p.x), fmaxf(boxMax.y, p.y), fmaxf(boxMax.z, p.z) };
    }
    void Move (float dt, u32 first);
    bool Collide (CloudParticle * particle, const Vec3 & prevPosition, Vec3 prevVelocity, float dt);
    void Spawn (CloudEmitter * e, float dt);
};

} // namespace

// Plane by plane in order: a particle that crossed from the front this step
// goes back to the crossing and reacts there. False when it dies.
bool CloudStep::Collide(CloudParticle * particle, const Vec3 & prevPosition, Vec3 prevVelocity, float dt) {
    Vec3 p = particle->position;
    Vec3 v = particle->velocity;
    Vec3 a = particle->acceleration;
    for (const CloudObstacle * obstacle = cloud->m_obstacles.begin(); obstacle != cloud->m_obstacles.end();
         ++obstacle) {
        const Vec3 & n     = obstacle->normal;
        const float  after = Dot(n, p) + obstacle->d;
        if (after > 0)
            continue;
        // A particle already behind the plane was never in its way.
        const float before = Dot(n, prevPosition) + obstacle->d;
        if (before <= 0)
            continue;
        if (obstacle->type == GR_CLOUD_OBSTACLE_KILL)
            return false;
        const float s = before / (before - after);
        p             = Add(Scale(p, s), Scale(prevPosition, 1 - s));
        v             = Add(Scale(v, s), Scale(prevVelocity, 1 - s));
        // Still heading through the plane: what pushes it on is taken away.
        if (Dot(n, Add(p, v)) + obstacle->d > 0) {
            v            = Reflect(v, n, 1);
            a            = Reflect(a, n, 1);
            prevVelocity = Reflect(prevVelocity, n, 1);
        }
        switch (obstacle->type) {
            case GR_CLOUD_OBSTACLE_BOUNCE:
                v            = Reflect(v, n, 2);
                prevVelocity = Reflect(prevVelocity, n, 2);
                [[fallthrough]];
            case GR_CLOUD_OBSTACLE_DAMP:
                v            = Scale(v, 1 - obstacle->factor);
                p            = Add(p, Scale(v, dt * (1 - s)));
                prevVelocity = Scale(prevVelocity, 1 - obstacle->factor);
                break;
            case GR_CLOUD_OBSTACLE_STOP:
                v            = { 0, 0, 0 };
                a            = { 0, 0, 0 };
                prevVelocity = { 0, 0, 0 };
                break;
                DEFAULT_FATAL(obstacle->type);
        }
    }
    particle->position     = p;
    particle->velocity     = v;
    particle->acceleration = a;
    return true;
}

void CloudStep::Move(float dt, u32 first) {
    TArray<CloudParticle> & particles = cloud->m_particleArray;
    if (!particles.Count())
        return;
    if (first == 0)
        boxMin = boxMax = particles[0].position;
    const float drag = cloud->m_drag;
    for (u32 i = particles.Count(); i-- > first;) {
        CloudParticle & q = particles[i];
        q.age += dt;
        if (q.lifetime < q.age) {
            particles.DeleteUnordered(i);
            continue;
        }
        const Vec3 prevPosition = q.position;
        const Vec3 prevVelocity = q.velocity;
        // Exact for constant acceleration with the drag held over the step.
        const Vec3 dv = Scale(Sub(q.acceleration, Scale(q.velocity, drag)), dt);
        q.position    = Add(q.position, Scale(Add(q.velocity, Scale(dv, 0.5f)), dt));
        q.velocity    = Add(q.velocity, dv);
        if (cloud->m_obstacles.Count() && !Collide(&q, prevPosition, prevVelocity, dt)) {
            particles.DeleteUnordered(i);
            continue;
        }
        Widen(q.position);
    }
}

void CloudStep::Spawn(CloudEmitter * emitter, float dt) {
    CloudEmitter * e = emitter;
    if (e->period > e->accumulator + dt) {
        e->accumulator += dt;
        return;
    }

    // The emitter's path over the step: a cubic from where it was to where it
    // is, leaving and arriving with its velocities, so that a fast swing
    // spawns along an arc rather than in a clump at the end.
    const Vec3 p1 = MatrixTranslation(e->transform);
    const Vec3 p0 = e->prevPosition;
    const Vec3 v0 = e->prevVelocity;
    const Vec3 v1 = Scale(Sub(p1, p0), 1 / dt);
    const Vec3 t0 = Scale(v0, dt);
    const Vec3 t1 = Scale(v1, dt);
    const Vec3 c2 = Sub(Sub(Scale(Sub(p1, p0), 3), Scale(t0, 2)), t1);
    const Vec3 c3 = Add(Add(Scale(Sub(p0, p1), 2), t0), t1);

    TArray<CloudModelVertex> vertices { 10 };
    if (e->shape == GR_CLOUD_SHAPE_MODEL && e->model) {
        const u32        k        = MathRand() % e->submodel.Count();
        const u32        index    = e->submodel[k];
        u32              count    = 0;
        const GrMatrix * xform    = IGrModelGetSubmodelMatrices(e->model, index, &count);
        CGrIdObject *    geometry = IGrModelGetSubmodelGeometry(e->model, index);
        // Dynamic geometry has no vertices at rest to spawn on.
        if (geometry && geometry->m_type == DDI_ID_GEOSET) {
            u32          vertexCount = 0;
            const void * data        = nullptr;
            u32          vertexFvf   = 0;
            GrDdiGetGeosetData(geometry->m_id, &vertexCount, &data, &vertexFvf);
            // A model whose geometry the combiner refused has no group
            // matrices to place the vertices with: spawn as without a model.
            if (vertexCount && count) {
                vertices.SetCount(vertexCount);
                ConvertFvfPalette(vertices.Data(), 0, CloudModelVertex::Fvf, data, vertexFvf, vertexCount, xform, count,
                                  true);
            }
        }
    }

    // Spawns older than the longest life would be dead already.
    const float longest = cloud->LongestLifetime();
    e->accumulator += dt;
    if (e->accumulator > longest)
        e->accumulator -= MathRoundF((e->accumulator - longest) / e->period) * e->period;

    const Vec3 r0 = MatrixRow(e->transform, 0);
    const Vec3 r1 = MatrixRow(e->transform, 1);
    while (e->accumulator >= e->period) {
        e->accumulator -= e->period;
        const float s      = (dt - e->accumulator) / dt;
        const Vec3  onPath = Add(p0, Add(Scale(t0, s), Add(Scale(c2, s * s), Scale(c3, s * s * s))));
        const Vec3  slope  = Add(t0, Add(Scale(c2, 2 * s), Scale(c3, 3 * s * s)));

        CloudParticle q;
        Vec3          o = { 0, 0, 0 };
        q.position      = onPath;
        switch (e->shape) {
            case GR_CLOUD_SHAPE_DISC:
                if (!GrRangeIsZero(e->spread)) {
                    const float theta = TWO_PI * (float)MathRand() / (float)MATH_RAND_MAX;
                    const float r     = GrRangeDraw(e->spread);
                    o                 = Add(Scale(r0, r * cosf(theta)), Scale(r1, r * sinf(theta)));
                    q.position        = Add(onPath, o);
                }
                break;
            case GR_CLOUD_SHAPE_LINE:
                if (!GrRangeIsZero(e->spread)) {
                    o          = Scale(r0, GrRangeDraw(e->spread));
                    q.position = Add(onPath, o);
                }
                break;
            case GR_CLOUD_SHAPE_MODEL:
                if (vertices.Count()) {
                    const CloudModelVertex & w = vertices[MathRand() % vertices.Count()];
                    q.position                 = w.position;
                    if (!GrRangeIsZero(e->spread)) {
                        o          = GrRangeHemisphereVector(e->spread, w.normal);
                        q.position = Add(q.position, o);
                    }
                }
                break;
            case GR_CLOUD_SHAPE_RECT:
                if (!GrRangeIsZero(e->spread)) {
                    const float u = 2 * ((float)MathRand() / (float)MATH_RAND_MAX - 0.5f);
                    const float v = 2 * ((float)MathRand() / (float)MATH_RAND_MAX - 0.5f);
                    const float w = e->spread.min + e->spread.extent;
                    o             = Add(Scale(r0, w * u), Scale(r1, e->spread.min * v));
                    q.position    = Add(onPath, o);
                }
                break;
            case GR_CLOUD_SHAPE_SPHERE:
                if (!GrRangeIsZero(e->spread)) {
                    o          = GrRangeRandomVector(e->spread);
                    q.position = Add(onPath, o);
                }
                break;
                DEFAULT_FATAL(emitter->shape);
        }

        q.velocity = e->velocity;
        if (!GrRangeIsZero(e->inherit))
            q.velocity = Add(q.velocity, Scale(slope, GrRangeDraw(e->inherit) / dt));
        if (!GrRangeIsZero(e->radial))
            q.velocity = Add(q.velocity, Scale(o, GrRangeDraw(e->radial)));
        if (!GrRangeIsZero(e->randomSpeed))
            q.velocity = Add(q.velocity, GrRangeRandomVector(e->randomSpeed));

        const float mass = GrRangeDraw(e->particleMass);
        q.invMass        = 1 / mass;
        q.age            = 0;
        q.lifetime       = GrRangeDraw(cloud->m_particleLifetime);
        q.acceleration   = Add(Scale(cloud->m_force, 1 / mass), cloud->m_acceleration);
        q.variant        = MathRand() & 15;

        // Born part-way through the step: it has lived the rest of it.
        const u32 index = cloud->m_particleArray.Add(q);
        Move(e->accumulator, index);
    }

    e->prevPosition = p1;
    e->prevVelocity = v1;
}

//============================================================================
// Exported functions
//============================================================================
HGrCloud GrCloudCreate (i32 transformIndex, float scale, const Vec3 & force, const Vec3 & acceleration, float drag,
                        const GrMinMax & particleLifetime, float rebirthProbability, HGrCloud rebirthCloud, u32 flags) {
    CGrCloud * rebirthCloudPtr = rebirthCloud ? IGrCloudFromHandle(rebirthCloud) : nullptr;
    ASSERT(rebirthCloudPtr || !rebirthProbability);
    ASSERT(particleLifetime.min > 0);
    const GrRange lifetime = GrRangeMake(particleLifetime);
    ASSERT(PropIsInteractive());

    CGrCloud * cloud = new CGrCloud((u32)transformIndex);
    // Flat quads are quads.
    cloud->m_flags            = (flags & GR_CLOUD_FLAT_QUADS) ? (flags | GR_CLOUD_QUAD_GEOMETRY) : flags;
    cloud->m_force            = force;
    cloud->m_acceleration     = acceleration;
    cloud->m_drag             = drag;
    cloud->m_particleLifetime = lifetime;
    cloud->m_scale            = scale;
    if (rebirthCloudPtr) {
        cloud->m_rebirthProbability = MathRoundPos(rebirthProbability * (float)MATH_RAND_MAX);
        cloud->m_rebirthCloud       = rebirthCloudPtr;
        ++rebirthCloudPtr->m_refCount;
    }
    return HandleCreate(cloud, "HGrCloud", GR_GEOSET_KEY, nullptr, nullptr);
}

u32 GrCloudAddEmitter (HGrCloud cloud, u32 shape, float period, const GrMinMax & spread, const Vec3 & velocity,
                       const GrMinMax & inherit, const GrMinMax & radial, const GrMinMax & randomSpeed,
                       const GrMinMax & particleMass) {
    CGrCloud * object = IGrCloudFromHandle(cloud);
    ASSERT(period > 0);
    ASSERT(particleMass.min > 0);

    CloudEmitter e;
    e.shape        = shape;
    e.accumulator  = period; // a new emitter spawns on its first step
    e.period       = period;
    e.spread       = GrRangeMake(spread);
    e.velocity     = velocity;
    e.inherit      = GrRangeMake(inherit);
    e.radial       = GrRangeMake(radial);
    e.randomSpeed  = GrRangeMake(randomSpeed);
    e.particleMass = GrRangeMake(particleMass);
    e.prevPosition = { 0, 0, 0 };
    e.prevVelocity = { 0, 0, 0 };
    e.model        = nullptr;
    GrMatrixSetIdentity(&e.transform);
    const u32 index = object->m_emitters.Add(e);

    // Room for about one lifetime of every emitter's spawns, so that steady
    // emission does not reallocate.
    const float longest = object->LongestLifetime();
    u32         room    = object->m_particleArray.Count();
    for (const CloudEmitter & each : object->m_emitters) {
        const float spawns = floorf(longest / each.period) + 1;
        room += spawns < (float)RESERVE_PER_EMITTER ? (u32)spawns : RESERVE_PER_EMITTER;
    }
    if (room > object->m_particleArray.Alloc())
        object->m_particleArray.SetAllocCount(room, object->m_particleArray.Count());
    return index;
}

void GrCloudSetTransform (HGrCloud cloud, u32 emitter) {
    CGrCloud * object = IGrCloudFromHandle(cloud);
    if (emitter >= object->m_emitters.Count())
        return;
    CloudEmitter & e = object->m_emitters[emitter];
    e.transform      = *GrTransformGetMatrix(GR_TRANSFORM_WORLD);
    // Until the first step the emitter has not moved: its path starts here.
    if (!object->m_advanced)
        e.prevPosition = MatrixTranslation(e.transform);
}

void GrCloudSetEmitterModel (HGrCloud cloud, u32 emitter, HGrModel model, u32 submodelCount, const u32 * submodel) {
    CGrCloud *    object   = IGrCloudFromHandle(cloud);
    CGrIdObject * modelPtr = model ? GrIdFromHandle(model, GR_MODEL_KEY, DDI_ID_MODEL) : nullptr;
    ASSERT(!model || modelPtr);
    ASSERT(emitter != (unsigned)-1);
    ASSERT(submodelCount && submodel);
    if (emitter >= object->m_emitters.Count())
        return;
    CloudEmitter & e    = object->m_emitters[emitter];
    CGrModel *     next = static_cast<CGrModel *>(modelPtr);
    if (next)
        IGrModelAddRef(next);
    if (e.model)
        IGrModelRelease(e.model);
    e.model = next;
    e.submodel.SetCount(0);
    e.submodel.Append(submodel, submodelCount);
}

void GrCloudSetObstacles (HGrCloud cloud, u32 count, const float (*plane)[4], const u32 * type, const float * factor) {
    CGrCloud * object = IGrCloudFromHandle(cloud);
    object->m_obstacles.SetCountExact(count);
    for (u32 i = 0; i < count; ++i) {
        CloudObstacle & o = object->m_obstacles[i];
        o.normal          = { plane[i][0], plane[i][1], plane[i][2] };
        o.d               = plane[i][3];
        o.type            = type[i];
        o.factor          = factor[i];
    }
}

i32 GrCloudAdvance (HGrCloud cloud, float dt, const Vec3 &, u32 emitterCount, const u32 * emitterActive) {
    CGrCloud * object  = IGrCloudFromHandle(cloud);
    object->m_advanced = 1;
    GrPerfCount(COUNTER_PARTICLES, object->m_particleArray.Count());
    if (dt == 0)
        return object->m_particleArray.Count() ? 1 : 0;

    CloudStep step;
    step.cloud  = object;
    step.boxMin = { INFINITY, INFINITY, INFINITY };
    step.boxMax = { -INFINITY, -INFINITY, -INFINITY };
    step.Move(dt, 0);

    const u32 emitters = emitterCount < object->m_emitters.Count() ? emitterCount : object->m_emitters.Count();
    for (u32 i = emitters; i-- > 0;) {
        if (emitterActive[i])
            step.Spawn(&object->m_emitters[i], dt);
    }

    const Vec3 & lo = step.boxMin;
    const Vec3 & hi = step.boxMax;
    // Written so that NaN coordinates fail the test as well.
    const bool inReach = lo.x > -BOX_LIMIT && lo.y > -BOX_LIMIT && lo.z > -BOX_LIMIT && lo.x < BOX_LIMIT &&
                         lo.y < BOX_LIMIT && lo.z < BOX_LIMIT && hi.x > -BOX_LIMIT && hi.y > -BOX_LIMIT &&
                         hi.z > -BOX_LIMIT && hi.x < BOX_LIMIT && hi.y < BOX_LIMIT && hi.z < BOX_LIMIT;
    if (inReach) {
        // The box holds the particles' centres; their quads reach past them.
        const float margin = 1.5f * object->m_scale;
        GrBoundFromBox(&object->m_bound, Sub(lo, Vec3 { margin, margin, margin }),
                       Add(hi, Vec3 { margin, margin, margin }));
    }
    else {
        GrBoundClear(&object->m_bound);
    }
    return object->m_particleArray.Count() ? 1 : 0;
}

float GrCloudStop (HGrCloud cloud) {
    float remaining;
    IGrCloudFromHandle(cloud)->Stop(&remaining);
    return remaining;
}

float GrCloudGetTimeLeft (HGrCloud cloud) {
    float longest = 0;
    for (const CloudParticle & p : IGrCloudFromHandle(cloud)->m_particleArray)
        if (p.lifetime - p.age > longest)
            longest = p.lifetime - p.age;
    return longest;
}
