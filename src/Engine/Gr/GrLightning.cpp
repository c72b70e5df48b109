// GrLightning: lightning bolts: sources firing jagged, flickering ribbons at random targets of a model.
#include "Engine/Gr/GrLightning.h"

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Prop.h"
#include "Engine/Gr/GrCloudInt.h"
#include "Engine/Gr/GrDyn.h"
#include "Engine/Gr/GrGeo.h"

#include <math.h>

static const float TWO_PI = 6.28318531f;

// Colour tables hold at most this many samples, at this many per second of
// the longest life.
static const u32   COLOR_SAMPLES_MAX  = 16;
static const float SAMPLES_PER_SECOND = 60.0f;
// Shortest period of a new source: faster firing is indistinguishable and
// would fill the bolt array.
static const float PERIOD_MIN = 0.01f;
// A frame longer than this ages and fires as if it were this long.
static const float STEP_MAX = 1.0f;
// Draw flag that halves the colour (every channel, alpha too).
static const u32 DRAW_FLAG_HALF_COLOR = 1u << 13;

namespace {

struct LightningParams {
    float lifetimeMin;
    float lifetimeMax;
    u32   flags;
    float rejitterRate;
    u32   numSegments;
    float scrollRate;
    float repeatLength;
    float halfWidth;
    float jitterAmplitude;
};
static_assert(sizeof(LightningParams) == 9 * 4, "nine words");

struct LightningEndpoint {
    Vec3    position;
    u32     shape;
    GrRange spread;
};

struct LightningSource {
    LightningEndpoint ep;
    float             accumulator;
    float             period;
    u32               targetMask;
};

struct LightningBolt {
    Vec3   start;
    Vec3   end;
    float  age;
    float  lifetime;
    Vec2 * offsets; // numSegments + 2 pairs, the ends 0
    float  phase;
    u32    source;
    u32    target;
};

class CGrLightning : public CGrDynBase {
public:
    typedef GrLightningVertex Vertex;

    CGrLightning(u32 transformIndex, const LightningParams & params);
    ~CGrLightning() override;

    u32  GetState () override { return Vertex::Fvf; }
    u32  GetIndexCount () override { return m_bolts.Count() * m_params.numSegments * 6; }
    u32  GetVertexCount () override { return m_bolts.Count() * (m_params.numSegments + 1) * 2; }
    void OutputVertices (u32 vertexCount, void * vertices, GrFvf vertexFvf, u32 indexCount, u16 * indices,
                         const GrMatrix * world, const GrMatrix * view, u32 * transformed, u32 drawFlags) override;

    void Fire (u32 sourceIndex, u32 mask);
    void Rejitter (LightningBolt * bolt);
    void Displace (Vec2 * offsets, u32 a, u32 b);

    LightningParams           m_params;
    TArray<LightningSource>   m_sources { 7 };
    TArray<LightningEndpoint> m_targets { 10 };
    TArray<LightningBolt>     m_bolts { 5 };
    TArray<Vec2 *>            m_freeOffsets { 64 };
    TArray<u32>               m_colorTable;
    float                     m_colorRate = 0;
    float                     m_rejitterTimer;
    float                     m_textureOffset = 0;
};

} // namespace

//============================================================================
// Helpers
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

static inline Vec3 Cross (const Vec3 & a, const Vec3 & b) {
    return { a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x };
}

// A random point of the end point's shape; dir points toward the other end.
static Vec3 EndpointPosition (const LightningEndpoint & ep, const Vec3 & dir) {
    switch (ep.shape) {
        case GR_LIGHTNING_SHAPE_DISC: {
            const float theta = TWO_PI * (float)MathRand() / (float)MATH_RAND_MAX;
            const float r     = GrRangeDraw(ep.spread);
            return Add(ep.position, Vec3 { r * cosf(theta), r * sinf(theta), 0 });
        }
        case GR_LIGHTNING_SHAPE_HEMISPHERE:
            return Add(ep.position, GrRangeHemisphereVector(ep.spread, dir));
        case GR_LIGHTNING_SHAPE_BALL:
            return Add(ep.position, GrRangeRandomVector(ep.spread));
            DEFAULT_FATAL(ep.shape);
    }
    return ep.position;
}

// The index of the k-th lowest set bit of bits.
static u32 NthSetBit (u32 bits, u32 k) {
    const u32 origBits = bits;
    for (u32 i = 0; i < k; ++i)
        bits &= bits - 1;
    const u32 index = MathLowBitPos(bits);
    ASSERT((1 << index) & origBits);
    return index;
}

//============================================================================
// The lightning object
//============================================================================
CGrLightning::CGrLightning(u32 transformIndex, const LightningParams & params)
    : CGrDynBase(transformIndex), m_params(params) {
    m_colorTable.Add(0xFFFFFFFF);
    m_rejitterTimer = 1 / params.rejitterRate;
}

CGrLightning::~CGrLightning() {
    for (LightningBolt & bolt : m_bolts)
        delete[] bolt.offsets;
    for (Vec2 * offsets : m_freeOffsets)
        delete[] offsets;
}

// Midpoint displacement: each midpoint leaves the straight line between its
// neighbours by up to the amplitude, scaled by the span it halves, so that
// the big kinks are the long ones.
void CGrLightning::Displace(Vec2 * offsets, u32 a, u32 b) {
    if (b - a <= 1)
        return;
    const u32   m  = a + (b - a) / 2;
    const float g  = (float)(b - a) / (float)m_params.numSegments;
    const u32   r1 = MathRand();
    const u32   r2 = MathRand();
    const float am = m_params.jitterAmplitude;
    offsets[m].x   = (offsets[a].x + offsets[b].x) / 2 + am * ((float)r2 * 2 / (float)MATH_RAND_MAX - 1) * g;
    offsets[m].y   = (offsets[a].y + offsets[b].y) / 2 + am * ((float)r1 * 2 / (float)MATH_RAND_MAX - 1) * g;
    Displace(offsets, a, m);
    Displace(offsets, m, b);
}

void CGrLightning::Rejitter(LightningBolt * bolt) {
    const u32 last      = m_params.numSegments + 1;
    bolt->offsets[0]    = { 0, 0 };
    bolt->offsets[last] = { 0, 0 };
    Displace(bolt->offsets, 0, last);
    bolt->phase = (float)MathRand() / (float)MATH_RAND_MAX;
}

void CGrLightning::Fire(u32 sourceIndex, u32 mask) {
    if (!mask)
        return;
    const LightningSource & source   = m_sources[sourceIndex];
    const u32               eligible = source.targetMask & mask;
    const u32               n        = (u32)__builtin_popcount(eligible);
    if (!n)
        return;
    const u32                 k      = MathRand() % n;
    const u32                 index  = NthSetBit(eligible, k);
    const LightningEndpoint & target = m_targets[index];

    const Vec3    d = Sub(target.position, source.ep.position);
    LightningBolt bolt;
    bolt.age      = 0;
    bolt.phase    = 0;
    bolt.source   = sourceIndex;
    bolt.target   = index;
    bolt.end      = EndpointPosition(target, Scale(d, -1));
    bolt.lifetime = GrRangeDraw(GrRangeMake(GrMinMax { m_params.lifetimeMin, m_params.lifetimeMax }));
    bolt.start    = EndpointPosition(source.ep, d);
    if (m_freeOffsets.Count()) {
        bolt.offsets = m_freeOffsets[m_freeOffsets.Count() - 1];
        m_freeOffsets.SetCount(m_freeOffsets.Count() - 1);
    }
    else {
        bolt.offsets = new Vec2[m_params.numSegments + 2];
    }
    const u32 added = m_bolts.Add(bolt);
    Rejitter(&m_bolts[added]);
}

void CGrLightning::OutputVertices(u32 vertexCount, void * vertices, GrFvf vertexFvf, u32 indexCount, u16 * indices,
                                  const GrMatrix * world, const GrMatrix * view, u32 * transformed, u32 drawFlags) {
    ASSERT(vertexFvf == Vertex::Fvf);
    ASSERT(vertexCount == m_bolts.Count() * (m_params.numSegments * 2 + 2));
    ASSERT(indexCount == m_bolts.Count() * ((m_params.numSegments - 1) * 6 + 6));
    // In the lightning's own space: the renderer applies the model's transform.
    *transformed = 0;

    // The viewer in the bolts' space, for turning each ribbon to face it.
    const Vec3 eye = GrMatrixInverseTransformPoint(world, GrMatrixInverseTransformPoint(view, Vec3 { 0, 0, 0 }));

    const u32 n  = m_params.numSegments;
    Vertex *  pv = (Vertex *)vertices;
    u16 *     pi = indices;
    for (const LightningBolt & bolt : m_bolts) {
        const Vec3  s     = bolt.start;
        const Vec3  e     = bolt.end;
        const Vec3  along = Sub(e, s);
        const float len   = MathSqrt(along.x * along.x + along.y * along.y + along.z * along.z);
        const Vec3  u     = Scale(along, 1 / len);
        Vec3        side  = Cross(Sub(eye, s), u);
        side              = Scale(side, MathRecipSqrtFast(side.x * side.x + side.y * side.y + side.z * side.z));
        // Two axes across the bolt for the offsets to displace along; a1
        // lies flat, so a bolt along z has none and is drawn straight.
        const Vec3 a1 = { u.y, -u.x, 0 };
        const Vec3 a2 = Cross(u, a1);

        float t0 = m_textureOffset;
        if (m_params.scrollRate != 0)
            t0 += fmodf(-bolt.age, 1 / m_params.scrollRate) * m_params.scrollRate;
        if (m_params.flags & GR_LIGHTNING_PHASE)
            t0 += bolt.phase;
        const float segment = len / (float)(n + 1);
        const float step    = segment / m_params.repeatLength;

        const u32 sample = MathRoundPos(m_colorRate * bolt.age);
        ASSERT_TEXT(sample < m_colorTable.Count(), "index < m_count");
        u32 color = m_colorTable[sample];
        if (drawFlags & DRAW_FLAG_HALF_COLOR)
            color = (color >> 1) & 0x7F7F7F7F;

        const u32 base = (u32)(pv - (Vertex *)vertices);
        *pv++          = { s.x, s.y, s.z, color, t0, 0.5f };
        const Vec3 w   = Scale(side, m_params.halfWidth);
        for (u32 k = 1; k <= n; ++k) {
            const Vec2 & o = bolt.offsets[k];
            const Vec3   c = Add(Add(s, Scale(u, (float)k * segment)), Scale(Add(Scale(a1, o.y), Scale(a2, o.x)), len));
            const float  t = t0 + (float)k * step;
            *pv++          = { c.x + w.x, c.y + w.y, c.z + w.z, color, t, 0 };
            *pv++          = { c.x - w.x, c.y - w.y, c.z - w.z, color, t, 1 };
        }
        *pv++ = { e.x, e.y, e.z, color, t0 + (float)(n + 1) * step, 0.5f };

        // A fan at each end, a strip of quads between.
        const u16 b = (u16)base;
        *pi++       = b;
        *pi++       = (u16)(b + 2);
        *pi++       = (u16)(b + 1);
        for (u32 j = 0; j + 1 < n; ++j) {
            const u16 c = (u16)(b + 1 + 2 * j);
            *pi++       = c;
            *pi++       = (u16)(c + 1);
            *pi++       = (u16)(c + 2);
            *pi++       = (u16)(c + 1);
            *pi++       = (u16)(c + 3);
            *pi++       = (u16)(c + 2);
        }
        *pi++ = (u16)(b + 2 * n - 1);
        *pi++ = (u16)(b + 2 * n);
        *pi++ = (u16)(b + 2 * n + 1);
    }
    ASSERT(pv == (Vertex *)vertices + vertexCount);
    ASSERT(pi == indices + indexCount);
}

static CGrLightning * LightningFromHandle (HGrLightning lightning) {
    CGrIdObject * ptr = GrIdFromHandle(lightning, GR_GEOSET_KEY, DDI_ID_DYNAMIC_VERTEX_SET);
    ASSERT(ptr);
    // Dynamic vertex sets, cloth and the other effects share the kind and the key.
    CGrLightning * object = dynamic_cast<CGrLightning *>(ptr);
    ASSERT_TEXT(object, "HGrLightning");
    return object;
}

//============================================================================
// Exported functions
//============================================================================
HGrLightning GrLightningCreate (i32 transformIndex, const GrMinMax & lifetime, float rejitterRate, u32 numSegments,
                                float scrollRate, float repeatLength, float halfWidth, float jitterAmplitude,
                                u32 flags) {
    // Every bolt has at least one joint; the output counts rely on it.
    ASSERT(numSegments >= 1);
    const LightningParams params = { lifetime.min, lifetime.max, flags,     rejitterRate,   numSegments,
                                     scrollRate,   repeatLength, halfWidth, jitterAmplitude };
    CGrLightning *        object = new CGrLightning((u32)transformIndex, params);
    ASSERT(PropIsInteractive());
    return HandleCreate(object, "HGrLightning", GR_GEOSET_KEY, nullptr, nullptr);
}

u32 GrLightningAddSource (HGrLightning lightning, u32 shape, float period, const GrMinMax & spread,
                          const Vec3 & position, u32 targetMask) {
    CGrLightning *  object = LightningFromHandle(lightning);
    LightningSource source;
    source.ep.position = position;
    source.ep.shape    = shape;
    source.ep.spread   = GrRangeMake(spread);
    source.period      = period > PERIOD_MIN ? period : PERIOD_MIN;
    // Sources made together do not fire together.
    source.accumulator = source.period * (float)MathRand() / (float)MATH_RAND_MAX;
    source.targetMask  = targetMask;
    return object->m_sources.Add(source);
}

void GrLightningAddTarget (HGrLightning lightning, u32 shape, const GrMinMax & spread, const Vec3 & position) {
    CGrLightning * object = LightningFromHandle(lightning);
    ASSERT_TEXT(object->m_targets.Count() < GR_LIGHTNING_TARGETS_MAX, "m_targets.Count() < 32");
    LightningEndpoint target;
    target.position = position;
    target.shape    = shape;
    target.spread   = GrRangeMake(spread);
    object->m_targets.Add(target);
}

void GrLightningSetSource (HGrLightning lightning, u32 index, u32 shape, float period, const GrMinMax & spread,
                           const Vec3 & position, u32 targetMask) {
    CGrLightning * object = LightningFromHandle(lightning);
    ASSERT_TEXT(index < object->m_sources.Count(), "index < m_sources.Count()");
    // A period of 0 or less would fire without end in one step.
    ASSERT(period > 0);
    LightningSource & source = object->m_sources[index];
    source.ep.shape          = shape;
    source.ep.spread         = GrRangeMake(spread);
    source.period            = period;
    source.targetMask        = targetMask;
    const Vec3 moved         = Sub(position, source.ep.position);
    source.ep.position       = position;
    for (LightningBolt & bolt : object->m_bolts) {
        if (bolt.source == index)
            bolt.start = Add(bolt.start, moved);
    }
}

void GrLightningSetTarget (HGrLightning lightning, u32 index, u32 shape, const GrMinMax & spread,
                           const Vec3 & position) {
    CGrLightning * object = LightningFromHandle(lightning);
    ASSERT_TEXT(index < object->m_targets.Count(), "index < m_targets.Count()");
    LightningEndpoint & target = object->m_targets[index];
    target.shape               = shape;
    target.spread              = GrRangeMake(spread);
    const Vec3 moved           = Sub(position, target.position);
    target.position            = position;
    for (LightningBolt & bolt : object->m_bolts) {
        if (bolt.target == index)
            bolt.end = Add(bolt.end, moved);
    }
}

void GrLightningSetColorRamp (HGrLightning lightning, u32 keyCount, const float * times, const u32 * colors) {
    CGrLightning * object = LightningFromHandle(lightning);
    // Keys come from model files; without one there is no colour to hold.
    ASSERT(keyCount && times && colors);
    if (keyCount < 2) {
        object->m_colorTable.SetCountExact(1);
        object->m_colorTable[0] = colors[0];
        object->m_colorRate     = 0;
        return;
    }
    const float longest = object->m_params.lifetimeMax;
    const float wanted  = floorf(SAMPLES_PER_SECOND * longest) + 1;
    const u32   count   = wanted < (float)COLOR_SAMPLES_MAX ? (u32)wanted : COLOR_SAMPLES_MAX;
    object->m_colorRate = (float)(count - 1) / longest;
    object->m_colorTable.SetCountExact(count);
    GrRampSampleColors(object->m_colorTable.Data(), count, object->m_colorRate, keyCount, times, colors);
}

i32 GrLightningAdvance (HGrLightning lightning, float dt, u32 sourceMask, u32 targetMask) {
    CGrLightning * object = LightningFromHandle(lightning);
    if (dt > STEP_MAX)
        dt = STEP_MAX;

    // Age the bolts; the dead give their offsets back for the next to fire.
    Vec3                    boxMin = { INFINITY, INFINITY, INFINITY };
    Vec3                    boxMax = { -INFINITY, -INFINITY, -INFINITY };
    TArray<LightningBolt> & bolts  = object->m_bolts;
    for (u32 i = 0; i < bolts.Count();) {
        LightningBolt & bolt = bolts[i];
        bolt.age += dt;
        if (bolt.age > bolt.lifetime) {
            object->m_freeOffsets.Add(bolt.offsets);
            bolts.DeleteUnordered(i);
            continue;
        }
        for (const Vec3 * position : { &bolt.start, &bolt.end }) {
            ASSERT_TEXT(position->x != (float)HUGE_VAL, "position.x != (float)HUGE_VAL");
            boxMin = { fminf(boxMin.x, position->x), fminf(boxMin.y, position->y), fminf(boxMin.z, position->z) };
            boxMax = { fmaxf(boxMax.x, position->x), fmaxf(boxMax.y, position->y), fmaxf(boxMax.z, position->z) };
        }
        ++i;
    }
    // With no bolts left nothing is drawn, and the last bound does no harm.
    if (bolts.Count())
        GrBoundFromBox(&object->m_bound, boxMin, boxMax);

    object->m_rejitterTimer -= dt;
    if (object->m_rejitterTimer <= 0 && object->m_params.rejitterRate > 0) {
        object->m_textureOffset = (float)MathRand() * 2 / (float)MATH_RAND_MAX - 1;
        object->m_rejitterTimer = 1 / object->m_params.rejitterRate;
        for (LightningBolt & bolt : bolts)
            object->Rejitter(&bolt);
    }

    const u32 targetCount = object->m_targets.Count();
    const u32 targets     = targetCount >= 32 ? targetMask : targetMask & ((1u << targetCount) - 1);
    const u32 sourceCount = object->m_sources.Count();
    for (u32 bits = sourceMask; bits; bits &= bits - 1) {
        const u32 s = MathLowBitPos(bits);
        if (s >= sourceCount)
            break;
        LightningSource & source = object->m_sources[s];
        source.accumulator += dt;
        while (source.period < source.accumulator) {
            source.accumulator -= source.period;
            object->Fire(s, targets);
        }
    }
    return bolts.Count() ? 1 : 0;
}
