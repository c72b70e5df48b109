// GrStreak: streak trails, the fading ribbons that moving pairs of points (a blade's two ends) leave behind.
#include "Engine/Gr/GrStreak.h"

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Prop.h"
#include "Engine/Gr/GrDyn.h"
#include "Engine/Gr/GrGeo.h"

#include <math.h>

// Draw flag that halves the colour (every channel, alpha too).
static const u32 DRAW_FLAG_HALF_COLOR = 1u << 13;

namespace {

// One stored pair.
struct StreakPoint {
    Vec3  a, b;
    Vec3  velA, velB;
    float remaining; // of the lifetime: 1 when dropped, 0 at its end
    float texPos;    // the emitter's distance when dropped
};

struct StreakEmitter {
    u32   color       = 0xFFFFFFFF;
    float accumulator = 0; // seconds (or distance) since the last drop
    float period;
    u32   first = 1;
    u32   flags;
    // The points of the last two updates, for smoothing the drops between.
    Vec3  aPrev2, aPrev1, bPrev2, bPrev1;
    float lifetime;
    Vec3  boxMax, boxMin;
    u32   capacity;
    u32   count = 0;
    // A ring: the oldest pair at head, the newest count - 1 after it.
    TArray<StreakPoint> points;
    u32                 head = 0;
    float               textureScale;
    float               distance = 0; // drop periods dropped so far

    StreakPoint & Point (u32 age) { return points[(head + age) % capacity]; }
    void          Update (float dt, const Vec3 & a0, const Vec3 & velA, const Vec3 & b0, const Vec3 & velB);
    void          Append (const StreakPoint & point);
    void          Widen (const Vec3 & p);
};

class CGrStreak : public CGrDynBase {
public:
    typedef GrStreakVertex Vertex;

    explicit CGrStreak(u32 transformIndex) : CGrDynBase(transformIndex) {}
    ~CGrStreak() override;

    u32  GetState () override { return Vertex::Fvf; }
    u32  GetIndexCount () override;
    u32  GetVertexCount () override { return 2 * m_totalSegments; }
    void OutputVertices (u32 vertexCount, void * vertices, GrFvf vertexFvf, u32 indexCount, u16 * indices,
                         const GrMatrix * world, const GrMatrix * view, u32 * transformed, u32 drawFlags) override;

    StreakEmitter * Emitter (u32 emitter) {
        ASSERT(emitter < m_emitters.Count());
        return m_emitters[emitter];
    }

    TArray<StreakEmitter *> m_emitters { 64 };
    u32                     m_totalSegments = 0;
};

} // namespace

//============================================================================
// Helpers
//============================================================================
static Vec3 Add (const Vec3 & a, const Vec3 & b) {
    return { a.x + b.x, a.y + b.y, a.z + b.z };
}

static Vec3 Scaled (const Vec3 & v, float s) {
    return { v.x * s, v.y * s, v.z * s };
}

// A point s of the way (0 to 1) from the last update's position p1 to this
// one's p0, bent the way p2 -> p1 -> p0 turns so that fast arcs stay round.
static Vec3 Smooth (float s, const Vec3 & p2, const Vec3 & p1, const Vec3 & p0) {
    const float h  = 0.75f * s * s - 0.25f * s * s * s;
    const float w1 = 1 - 2 * h;
    const float w2 = h - s / 2;
    const float w0 = h + s / 2;
    return { w1 * p1.x + w2 * p2.x + w0 * p0.x, w1 * p1.y + w2 * p2.y + w0 * p0.y, w1 * p1.z + w2 * p2.z + w0 * p0.z };
}

//============================================================================
// Emitters
//============================================================================
void StreakEmitter::Widen(const Vec3 & p) {
    boxMin.x = fminf(boxMin.x, p.x);
    boxMin.y = fminf(boxMin.y, p.y);
    boxMin.z = fminf(boxMin.z, p.z);
    boxMax.x = fmaxf(boxMax.x, p.x);
    boxMax.y = fmaxf(boxMax.y, p.y);
    boxMax.z = fmaxf(boxMax.z, p.z);
}

void StreakEmitter::Append(const StreakPoint & point) {
    // The removal of expired pairs and the skipping of long pauses keep a
    // ring of this size from filling.
    ASSERT(count < capacity);
    points[(head + count) % capacity] = point;
    ++count;
}

void StreakEmitter::Update(float dt, const Vec3 & a0, const Vec3 & velA, const Vec3 & b0, const Vec3 & velB) {
    boxMin = { INFINITY, INFINITY, INFINITY };
    boxMax = { -INFINITY, -INFINITY, -INFINITY };

    if (first) {
        aPrev2 = aPrev1 = a0;
        bPrev2 = bPrev1 = b0;
        first           = 0;
    }
    // The last update's newest pair stood for the points of that moment
    // only; this update puts its own in its place.
    if (count > 1)
        --count;

    if (flags & GR_STREAK_BY_DISTANCE) {
        const Vec3 d = { a0.x - aPrev1.x, a0.y - aPrev1.y, a0.z - aPrev1.z };
        dt           = sqrtf(d.x * d.x + d.y * d.y + d.z * d.z);
    }

    // Age the stored pairs. A pair goes once the one after it ends its life
    // in this update, so the ribbon's tail fades out over a whole segment.
    const float r = dt / lifetime;
    while (count > 1 && Point(1).remaining <= r) {
        ASSERT_TEXT(count, "m_count");
        --count;
        head = (head + 1) % capacity;
    }
    for (u32 i = 0; i < count; ++i) {
        StreakPoint & p = Point(i);
        p.remaining     = fmaxf(p.remaining - r, 0.0f);
        p.a             = Add(p.a, Scaled(p.velA, dt));
        p.b             = Add(p.b, Scaled(p.velB, dt));
        Widen(p.a);
        Widen(p.b);
    }

    // After a pause longer than the lifetime, the drops that would already
    // have expired are skipped rather than made.
    accumulator += dt;
    if (accumulator > lifetime)
        accumulator -= MathRoundF((accumulator - lifetime) / period) * period;

    while (accumulator >= period) {
        distance += period;
        accumulator -= period;
        // Where between the last update and this one the drop fell; it has
        // drifted for the rest of the frame since.
        const float s = (dt - accumulator) / dt;
        StreakPoint p;
        p.a         = Add(Smooth(s, aPrev2, aPrev1, a0), Scaled(velA, accumulator));
        p.b         = Add(Smooth(s, bPrev2, bPrev1, b0), Scaled(velB, accumulator));
        p.velA      = velA;
        p.velB      = velB;
        p.remaining = 1 - accumulator / lifetime;
        p.texPos    = distance;
        Append(p);
        // Smoothing can swing a drop past both updates' points.
        Widen(p.a);
        Widen(p.b);
    }

    aPrev2 = aPrev1;
    aPrev1 = a0;
    bPrev2 = bPrev1;
    bPrev1 = b0;

    // The ribbon reaches the points of this moment.
    StreakPoint newest;
    newest.a         = a0;
    newest.b         = b0;
    newest.velA      = velA;
    newest.velB      = velB;
    newest.remaining = 1;
    newest.texPos    = distance + accumulator;
    Append(newest);
    Widen(a0);
    Widen(b0);
}

//============================================================================
// The streak object
//============================================================================
CGrStreak::~CGrStreak() {
    for (StreakEmitter * emitter : m_emitters)
        delete emitter;
}

u32 CGrStreak::GetIndexCount() {
    u32 total = 0;
    for (const StreakEmitter * emitter : m_emitters) {
        if (emitter->count)
            total += 6 * (emitter->count - 1);
    }
    return total;
}

void CGrStreak::OutputVertices(u32 vertexCount, void * vertices, GrFvf vertexFvf, u32 indexCount, u16 * indices,
                               const GrMatrix *, const GrMatrix *, u32 * transformed, u32 drawFlags) {
    ASSERT(vertexCount == m_totalSegments * 2);
    ASSERT(vertexFvf == Vertex::Fvf);
    // In the streak's own space: the renderer applies the model's transform.
    *transformed = 0;

    Vertex *       pv     = (Vertex *)vertices;
    Vertex * const pvTerm = pv + vertexCount;
    for (StreakEmitter * e : m_emitters) {
        const u32   rgb    = e->color & 0x00FFFFFF;
        const u32   alpha  = e->color >> 24;
        const float newest = e->distance + e->accumulator;
        for (u32 i = 0; i < e->count; ++i) {
            const StreakPoint & p     = e->Point(i);
            const u32           a     = (e->flags & GR_STREAK_SOLID) ? 255 : (u32)floorf(p.remaining * (float)alpha);
            u32                 color = (a << 24) | rgb;
            if (drawFlags & DRAW_FLAG_HALF_COLOR)
                color = (color >> 1) & 0x7F7F7F7F;
            // Age-based u runs to 1 at the newest pair, so the texture's end
            // stays on the blade; world-based u stays where it was dropped.
            const float u = (e->flags & GR_STREAK_WORLD_TEXTURE)
                                ? e->textureScale * p.texPos / e->lifetime
                                : (p.texPos - newest) / e->lifetime * e->textureScale + 1;
            *pv++         = { p.a.x, p.a.y, p.a.z, color, u, 0 };
            *pv++         = { p.b.x, p.b.y, p.b.z, color, u, 1 };
        }
    }
    ASSERT(pv == pvTerm);

    u16 *       pi     = indices;
    u16 * const piTerm = indices + indexCount;
    u32         c      = 0;
    for (const StreakEmitter * e : m_emitters) {
        // An emitter not yet updated has no vertices to step over.
        if (!e->count)
            continue;
        for (u32 gap = 0; gap + 1 < e->count; ++gap, c += 2) {
            // An index count short of this streak's is the same fault as a
            // long one, caught before it writes past the caller's memory.
            ASSERT_TEXT(pi + 6 <= piTerm, "pi == piTerm");
            pi[0] = (u16)c;
            pi[1] = (u16)(c + 2);
            pi[2] = (u16)(c + 3);
            pi[3] = (u16)c;
            pi[4] = (u16)(c + 3);
            pi[5] = (u16)(c + 1);
            pi += 6;
        }
        c += 2;
    }
    ASSERT(pi == piTerm);
}

static CGrStreak * StreakFromHandle (HGrStreak streak) {
    CGrIdObject * ptr = GrIdFromHandle(streak, GR_GEOSET_KEY, DDI_ID_DYNAMIC_VERTEX_SET);
    ASSERT(ptr);
    // Dynamic vertex sets, cloth and the other effects share the kind and the key.
    CGrStreak * object = dynamic_cast<CGrStreak *>(ptr);
    ASSERT_TEXT(object, "HGrStreak");
    return object;
}

//============================================================================
// Exported functions
//============================================================================
HGrStreak GrStreakCreate (i32 transformIndex) {
    ASSERT(PropIsInteractive());
    return HandleCreate(new CGrStreak((u32)transformIndex), "HGrStreak", GR_GEOSET_KEY, nullptr, nullptr);
}

i32 GrStreakAddEmitter (HGrStreak streak, float lifeTime, float period, float textureScale, u32 flags) {
    CGrStreak * object = StreakFromHandle(streak);
    ASSERT(period > 0);
    ASSERT(lifeTime > 0);
    StreakEmitter * e = new StreakEmitter;
    e->period         = period;
    e->flags          = flags;
    e->lifetime       = lifeTime;
    e->textureScale   = textureScale;
    e->boxMin         = { INFINITY, INFINITY, INFINITY };
    e->boxMax         = { -INFINITY, -INFINITY, -INFINITY };
    // Pairs younger than the lifetime, the expired one at the tail and the
    // newest that stands for the current points.
    e->capacity = MathCeilPos(lifeTime / period) + 3;
    e->points.SetCountExact(e->capacity);
    object->m_emitters.Add(e);
    return (i32)(object->m_emitters.Count() - 1);
}

void GrStreakUpdate (HGrStreak streak, u32 emitter, float dt, const Vec3 & pointA, const Vec3 & velocityA,
                     const Vec3 & pointB, const Vec3 & velocityB) {
    CGrStreak *     object = StreakFromHandle(streak);
    StreakEmitter * e      = object->Emitter(emitter);
    object->m_totalSegments -= e->count;
    e->Update(dt, pointA, velocityA, pointB, velocityB);
    object->m_totalSegments += e->count;
}

void GrStreakSetColor (HGrStreak streak, u32 emitter, const u32 & color) {
    StreakFromHandle(streak)->Emitter(emitter)->color = color;
}

void GrStreakUpdateBound (HGrStreak streak) {
    CGrStreak * object = StreakFromHandle(streak);
    Vec3        boxMin = { INFINITY, INFINITY, INFINITY };
    Vec3        boxMax = { -INFINITY, -INFINITY, -INFINITY };
    for (const StreakEmitter * e : object->m_emitters) {
        boxMin = { fminf(boxMin.x, e->boxMin.x), fminf(boxMin.y, e->boxMin.y), fminf(boxMin.z, e->boxMin.z) };
        boxMax = { fmaxf(boxMax.x, e->boxMax.x), fmaxf(boxMax.y, e->boxMax.y), fmaxf(boxMax.z, e->boxMax.z) };
    }
    if (boxMin.x > boxMax.x)
        GrDynGeometryClearBound(object);
    else
        GrDynGeometrySetBoundFromBox(object, boxMin, boxMax);
}
