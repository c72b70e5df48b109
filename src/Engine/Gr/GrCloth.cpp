// GrCloth: simulated cloth (capes, banners, skirts) as dynamic geometry of the models, and its vertex writers.
#include "Engine/Gr/GrCloth.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Prop.h"
#include "Engine/Gr/GrDyn.h"
#include "Engine/Gr/GrGeo.h"
#include "Engine/Gr/GrModelInt.h"
#include "Engine/Gr/GrTrans.h"

#include <algorithm>
#include <math.h>

// Cloths look writers up often; the table is sized once and never grows.
#define GR_CLOTH_WRITER_SLOTS 1024

static THash<CGrClothWriter> & Registry () {
    static THash<CGrClothWriter> s_registry;
    return s_registry;
}

u32 GrClothWriterHash (u32 texCoordSets, u32 reversedNormal) {
    return reversedNormal ? texCoordSets << 1 : texCoordSets;
}

CGrClothWriter::CGrClothWriter(u32 texCoordSets, u32 reversedNormal)
    : m_texCoordSets(texCoordSets), m_reversedNormal(reversedNormal) {
    ASSERT(texCoordSets >= 1 && texCoordSets <= 4);
    HashRegisterStatic(Registry(), this, GrClothWriterHash(texCoordSets, reversedNormal), GR_CLOTH_WRITER_SLOTS);
}

// The registrations live in GrBuild.
extern const u8                       g_grBuildLink;
[[gnu::used]] static const u8 * const s_clothBuildLink = &g_grBuildLink;

const CGrClothWriter * GrClothWriterFind (u32 texCoordSets, u32 reversedNormal) {
    return (const CGrClothWriter *)Registry().FindIf(
        GrClothWriterHash(texCoordSets, reversedNormal), [&] (void * node) {
            const CGrClothWriter * writer = (const CGrClothWriter *)node;
            return writer->m_texCoordSets == texCoordSets && writer->m_reversedNormal == reversedNormal;
        });
}

const CGrClothWriter * GrClothWriterFirst () {
    return Registry().Head();
}

const CGrClothWriter * GrClothWriterNext (const CGrClothWriter * writer) {
    return Registry().Next(writer);
}

//============================================================================
// Cloth
//============================================================================
// The simulation runs at a fixed rate whatever the frame rate, so that
// stiffness and damping do not change with it.
static const float kStep   = 0.033333335f;
static const float kStepSq = 0.0011111113f;

static u32 s_enabled = 1;
// Shared by every cloth's output; grown to the largest cloth drawn, never
// shrunk, so drawing allocates nothing once warmed up.
static TArray<Vec3> s_skinned;
static TArray<Vec3> s_positions;
static TArray<Vec3> s_normals;

static inline Vec3 Add (const Vec3 & a, const Vec3 & b) {
    return Vec3 { a.x + b.x, a.y + b.y, a.z + b.z };
}
static inline Vec3 Sub (const Vec3 & a, const Vec3 & b) {
    return Vec3 { a.x - b.x, a.y - b.y, a.z - b.z };
}
static inline Vec3 Scale (const Vec3 & a, float s) {
    return Vec3 { a.x * s, a.y * s, a.z * s };
}
static inline float Dot (const Vec3 & a, const Vec3 & b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
static inline Vec3 Lerp (const Vec3 & a, const Vec3 & b, float f) {
    return Vec3 { a.x + f * (b.x - a.x), a.y + f * (b.y - a.y), a.z + f * (b.z - a.z) };
}
static inline Vec3 Cross (const Vec3 & a, const Vec3 & b) {
    return Vec3 { a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x };
}
static inline Vec3 Transform (const GrMatrix & m, const Vec3 & p) {
    return Vec3 { m.m[0][0] * p.x + m.m[0][1] * p.y + m.m[0][2] * p.z + m.m[0][3],
                  m.m[1][0] * p.x + m.m[1][1] * p.y + m.m[1][2] * p.z + m.m[1][3],
                  m.m[2][0] * p.x + m.m[2][1] * p.y + m.m[2][2] * p.z + m.m[2][3] };
}
static inline Vec3 Rotate (const GrMatrix & m, const Vec3 & v) {
    return Vec3 { m.m[0][0] * v.x + m.m[0][1] * v.y + m.m[0][2] * v.z,
                  m.m[1][0] * v.x + m.m[1][1] * v.y + m.m[1][2] * v.z,
                  m.m[2][0] * v.x + m.m[2][1] * v.y + m.m[2][2] * v.z };
}
static inline Vec3 Translation (const GrMatrix & m) {
    return Vec3 { m.m[0][3], m.m[1][3], m.m[2][3] };
}

namespace {

struct ClothLevel {
    TArray<Vec3>              buffer[2];
    u32                       current = 0; // which buffer holds the current points
    u32                       count   = 0;
    TArray<GrClothConstraint> constraints { 21 };
    TArray<Vec3>              lockedRest;
    TArray<Vec3>              lockedTarget;

    Vec3 * Curr () { return buffer[current].Data(); }
    Vec3 * Prev () { return buffer[current ^ 1].Data(); }
    u32    GetPositionCount () const { return count; }
};

struct ClothCollider {
    u32   type;
    u32   transformIndex;
    Vec3  point;
    Vec3  direction;
    float radius;
};

struct ClothRebuild {
    float w[3];
    u16   index[3];
};

class CGrCloth : public CGrDynBase {
public:
    CGrCloth(u32 texCount, u32 vertexCount, const u8 * vertices, u32 indexCount, const u16 * indices, u32 lockCount,
             const u32 * vertGroups, u32 groupCount, const u32 * groupTransformCounts, u32 valueCount,
             const u32 * groupValues, u32 flags);

    u32 GetKindValue () override { return m_modelTag; }
    u32 GetState () override { return m_fvf; }
    u32 GetIndexCount () override { return s_enabled ? m_ib[m_lodLevel].Count() : 0; }
    u32 GetVertexCount () override { return s_enabled ? m_levelVertexCount[m_lodLevel] << (m_doubleSided ? 1 : 0) : 0; }
    void OutputVertices (u32 vertexCount, void * vertices, GrFvf vertexFvf, u32 indexCount, u16 * indices,
                         const GrMatrix * world, const GrMatrix * view, u32 * transformed, u32 drawFlags) override;

    void BuildLevel (u32 level, u32 vertexCount, u32 stride, const u8 * positions, u32 indexCount, const u16 * indices);
    void SetLod (u32 lod);
    void Step (float dt, u32 iterations, const GrMatrix * T, u32 transformCount, u32 tag, Vec3 acceleration,
               float inertia);
    void ScaleRestLengths (float factor);
    void Relax (ClothLevel & level);
    void Collide (ClothLevel & level, const GrMatrix * T);
    void BuildNormals (ClothLevel & level);

    u32                   m_flags;
    u32                   m_doubleSided;
    u32                   m_resetPending = 1;
    u32                   m_modelTag     = 0;
    u32                   m_fvf;
    u32                   m_vertexSize;
    u32                   m_texCount;
    u32                   m_lodLevel            = 0;
    u32                   m_numLodLevels        = 1;
    u32                   m_levelVertexCount[2] = { 0, 0 };
    ClothLevel            m_cps[2];
    TArray<u16>           m_ib[2] = { TArray<u16>(128), TArray<u16>(128) };
    u32                   m_numLockedVerts;
    TArray<u32>           m_vertGroups;
    TArray<Vec3>          m_restPositions;
    TArray<float>         m_texCoords;
    TArray<Vec3>          m_normals { 21 };
    TArray<Vec3>          m_normalsPrev { 21 };
    TArray<float>         m_softLock;
    TArray<ClothCollider> m_colliders { 7 };
    TArray<ClothRebuild>  m_rebuild { 12 };
    float                 m_accumulator = 0;
    GrMatrix              m_currRoot;
    GrMatrix              m_prevRoot;
    float                 m_rootScale = 1;
    // Groups of the base: the transforms a model hands the cloth.
    u32 m_transformLimit;
};

} // namespace

CGrCloth::CGrCloth(u32 texCount, u32 vertexCount, const u8 * vertices, u32 indexCount, const u16 * indices,
                   u32 lockCount, const u32 * vertGroups, u32 groupCount, const u32 * groupTransformCounts,
                   u32 valueCount, const u32 * groupValues, u32 flags)
    : CGrDynBase(groupCount, groupTransformCounts, valueCount, groupValues), m_flags(flags),
      m_doubleSided(flags & GR_CLOTH_DOUBLE_SIDED), m_fvf(GrClothGetFvf(texCount)),
      m_vertexSize(GrFvfGetVertexSize(GrClothGetFvf(texCount))), m_texCount(texCount), m_numLockedVerts(lockCount),
      m_transformLimit(groupCount ? groupCount : 1) {
    GrMatrixSetIdentity(&m_currRoot);
    GrMatrixSetIdentity(&m_prevRoot);

    const u32 stride = 12 + 8 * texCount;
    m_restPositions.SetCountExact(vertexCount);
    m_texCoords.SetCountExact(vertexCount * 2 * texCount);
    for (u32 i = 0; i < vertexCount; ++i) {
        const u8 * v = vertices + (size_t)i * stride;
        MemCopy(&m_restPositions[i], v, sizeof(Vec3));
        MemCopy(m_texCoords.Data() + (size_t)i * 2 * texCount, v + 12, 8 * texCount);
    }

    const u32 groups = (flags & GR_CLOTH_SOFT_LOCK) ? vertexCount : lockCount;
    m_vertGroups.SetCountExact(groups);
    for (u32 i = 0; i < groups; ++i)
        m_vertGroups[i] = vertGroups ? vertGroups[i] : 0;

    m_normals.SetCount(vertexCount);
    m_normalsPrev.SetCount(vertexCount);
    MemZero(m_normals.Data(), m_normals.Bytes());
    MemZero(m_normalsPrev.Data(), m_normalsPrev.Bytes());

    BuildLevel(0, vertexCount, stride, vertices, indexCount, indices);
}

void CGrCloth::BuildLevel(u32 l, u32 vertexCount, u32 stride, const u8 * positions, u32 indexCount,
                          const u16 * indices) {
    ClothLevel & level    = m_cps[l];
    m_levelVertexCount[l] = vertexCount;
    level.count           = vertexCount;
    level.current         = 0;
    for (TArray<Vec3> & buffer : level.buffer) {
        buffer.SetCountExact(vertexCount);
        MemZero(buffer.Data(), buffer.Bytes());
    }

    TArray<u16> & ib = m_ib[l];
    ib.SetCount(0);
    ib.Append(indices, indexCount);
    if (m_doubleSided) {
        // The back faces use the second copy of the vertices, wound the other way.
        for (u32 t = 0; t + 2 < indexCount; t += 3) {
            ib.Add((u16)(vertexCount + indices[t + 2]));
            ib.Add((u16)(vertexCount + indices[t + 1]));
            ib.Add((u16)(vertexCount + indices[t]));
        }
    }

    Vec3 * curr = level.Curr();
    for (u32 i = 0; i < vertexCount; ++i)
        MemCopy(&curr[i], positions + (size_t)i * stride, sizeof(Vec3));
    level.lockedRest.SetCountExact(m_numLockedVerts);
    level.lockedTarget.SetCountExact(m_numLockedVerts);
    for (u32 i = 0; i < m_numLockedVerts; ++i)
        level.lockedRest[i] = curr[i];
    MemCopy(level.Prev(), curr, (size_t)vertexCount * sizeof(Vec3));
}

void CGrCloth::SetLod(u32 lod) {
    const u32 newLod = lod < m_numLodLevels - 1 ? lod : m_numLodLevels - 1;
    if (newLod == m_lodLevel)
        return;
    // The new level has no history of its own: step at the next update.
    m_accumulator     = 0;
    ClothLevel & from = m_cps[m_lodLevel];
    ClothLevel & to   = m_cps[newLod];
    m_normals.SetCount(to.count);
    m_normalsPrev.SetCount(to.count);
    const u32 shared = from.count < to.count ? from.count : to.count;
    MemCopy(to.Curr(), from.Curr(), (size_t)shared * sizeof(Vec3));
    MemCopy(to.Prev(), from.Prev(), (size_t)shared * sizeof(Vec3));
    if (newLod < m_lodLevel) {
        ASSERT(newLod == 0 && m_lodLevel == 1);
        const Vec3 * v    = from.Curr();
        Vec3 *       curr = to.Curr();
        Vec3 *       prev = to.Prev();
        for (u32 i = from.count; i < to.count; ++i) {
            const ClothRebuild & r = m_rebuild[i - from.count];
            const Vec3           p =
                Add(Add(Scale(v[r.index[0]], r.w[0]), Scale(v[r.index[1]], r.w[1])), Scale(v[r.index[2]], r.w[2]));
            // Written to both buffers: the rebuilt vertices start at rest.
            curr[i] = p;
            prev[i] = p;
        }
    }
    m_lodLevel = newLod;
}

void CGrCloth::ScaleRestLengths(float factor) {
    for (u32 l = 0; l < m_numLodLevels; ++l)
        for (GrClothConstraint & c : m_cps[l].constraints)
            c.restLength *= factor;
}

// Lengths are never taken: (c^2 + |d|^2) / 2c is the length to first order
// around the rest length c, and the fast reciprocals do the rest.
void CGrCloth::Relax(ClothLevel & level) {
    Vec3 * p = level.Curr();
    for (const GrClothConstraint & con : level.constraints) {
        Vec3 &      p0 = p[con.index[0]];
        Vec3 &      p1 = p[con.index[1]];
        const Vec3  d  = Sub(p1, p0);
        const float c  = con.restLength;
        const float f  = c * c + Dot(d, d);
        const float a  = f * MathRecipFast(2 * c);
        float       k  = 2 * c * MathRecipFast(f);
        if (k > 1)
            k = 1;
        const float l = k * (a - c) * 0.5f;
        p0            = Add(p0, Scale(d, l));
        p1            = Sub(p1, Scale(d, l));
    }
}

void CGrCloth::Collide(ClothLevel & level, const GrMatrix * T) {
    Vec3 * p = level.Curr();
    for (const ClothCollider & col : m_colliders) {
        const GrMatrix & W  = T[col.transformIndex];
        const Vec3       A  = Transform(W, col.point);
        const float      r  = col.radius * GrMatrixGetMaxScale(&W);
        const float      r2 = r * r;
        Vec3             n  = { 0, 0, 0 };
        if (col.type != GR_CLOTH_COLLIDER_SPHERE) {
            const Vec3 B = Rotate(W, col.direction);
            n            = Scale(B, MathRecipSqrtFast(Dot(B, B)));
        }
        switch (col.type) {
            case GR_CLOTH_COLLIDER_CYLINDER:
                for (u32 i = m_numLockedVerts; i < level.count; ++i) {
                    const Vec3  v = Sub(p[i], A);
                    const float t = Dot(v, n);
                    if (t < 0)
                        continue;
                    const Vec3  w  = Sub(v, Scale(n, t));
                    const float w2 = Dot(w, w);
                    if (w2 < r2)
                        p[i] = Add(Add(A, Scale(n, t)), Scale(w, r / ((r2 + w2) / (2 * r) + 1e-8f)));
                }
                break;
            case GR_CLOTH_COLLIDER_PLANE: {
                const float na = Dot(n, A);
                for (u32 i = m_numLockedVerts; i < level.count; ++i) {
                    const float np = Dot(n, p[i]);
                    if (np < na)
                        p[i] = Add(p[i], Scale(n, na - np));
                }
                break;
            }
            case GR_CLOTH_COLLIDER_SPHERE:
                for (u32 i = m_numLockedVerts; i < level.count; ++i) {
                    const Vec3  v  = Sub(p[i], A);
                    const float v2 = Dot(v, v);
                    if (v2 < r2)
                        p[i] = Add(A, Scale(v, r / ((r2 + v2) / (2 * r) + 1e-8f)));
                }
                break;
                DEFAULT_FATAL(curr->type);
        }
    }
}

void CGrCloth::BuildNormals(ClothLevel & level) {
    TArray<Vec3> swap = static_cast<TArray<Vec3> &&>(m_normals);
    m_normals         = static_cast<TArray<Vec3> &&>(m_normalsPrev);
    m_normalsPrev     = static_cast<TArray<Vec3> &&>(swap);
    MemZero(m_normals.Data(), m_normals.Bytes());

    const Vec3 * q  = level.Curr();
    Vec3 *       n  = m_normals.Data();
    const u16 *  ib = m_ib[m_lodLevel].Data();
    // The back faces' copy is drawn with the normals negated, not summed.
    const u32 count = m_doubleSided ? m_ib[m_lodLevel].Count() / 2 : m_ib[m_lodLevel].Count();
    for (u32 t = 0; t + 2 < count; t += 3) {
        const u32  i0 = ib[t], i1 = ib[t + 1], i2 = ib[t + 2];
        const Vec3 f = Cross(Sub(q[i1], q[i0]), Sub(q[i2], q[i0]));
        n[i0]        = Add(n[i0], f);
        n[i1]        = Add(n[i1], f);
        n[i2]        = Add(n[i2], f);
    }
    if (m_flags & GR_CLOTH_NORMALIZE) {
        for (u32 i = 0; i < m_normals.Count(); ++i) {
            const float m = Dot(n[i], n[i]);
            u32         bits;
            MemCopy(&bits, &m, 4);
            bits = (0xBE800000u - bits) >> 1;
            float y0;
            MemCopy(&y0, &bits, 4);
            n[i] = Scale(n[i], y0 * (1.47f - 0.47f * m * y0 * y0));
        }
    }
}

void CGrCloth::Step(float dt, u32 iterations, const GrMatrix * T, u32 transformCount, u32 tag, Vec3 acceleration,
                    float inertia) {
    if (!s_enabled)
        return;
    if (dt < 1e-8f && !m_resetPending)
        return;
    m_accumulator -= dt;
    if (m_accumulator > 0)
        return;
    // One step at most: a long frame drops the steps it missed rather than
    // running a burst of them.
    m_accumulator += kStep;
    if (m_accumulator < 0)
        m_accumulator = 0;

    if (inertia == 0)
        inertia = 1e-8f;
    m_modelTag = tag;
    ASSERT_TEXT(transformCount >= m_transformLimit, "transformCount >= m_transformLimit");
    const GrMatrix & root  = T[m_vertGroups[0]];
    ClothLevel &     level = m_cps[m_lodLevel];
    bool             jump  = false;

    if (m_resetPending) {
        m_currRoot  = root;
        m_prevRoot  = root;
        m_rootScale = GrMatrixGetMaxScale(&root);
        if (m_rootScale != 1)
            ScaleRestLengths(m_rootScale);
        Vec3 * curr = level.Curr();
        Vec3 * prev = level.Prev();
        for (u32 i = 0; i < level.count; ++i) {
            prev[i] = Transform(root, prev[i]);
            curr[i] = prev[i];
        }
        m_resetPending = 0;
        jump           = true;
    }

    // A teleport: carry the cloth along rather than let it stream across the world.
    const Vec3 delta = Sub(Translation(root), Translation(m_currRoot));
    if (Dot(delta, delta) > 1600) {
        Vec3 * curr = level.Curr();
        Vec3 * prev = level.Prev();
        for (u32 i = 0; i < level.count; ++i) {
            prev[i] = Add(prev[i], delta);
            curr[i] = prev[i];
        }
        jump = true;
    }

    m_prevRoot = jump ? root : m_currRoot;
    m_currRoot = root;

    const float s = GrMatrixGetMaxScale(&root);
    if (fabsf(s - m_rootScale) > 1e-8f) {
        ScaleRestLengths(s / m_rootScale);
        m_rootScale = s;
    }

    // The cloth trails its root's motion.
    const Vec3  V   = Sub(Translation(m_currRoot), Translation(m_prevRoot));
    const float len = sqrtf(Dot(V, V));
    if (len > 1e-8f && !jump)
        acceleration = Sub(acceleration, Scale(V, (1 / len) * (len / kStep) / inertia));

    ASSERT(m_vertGroups.Count() >= m_numLockedVerts);

    {
        const Vec3 * curr = level.Curr();
        Vec3 *       prev = level.Prev();
        const Vec3   a    = Scale(acceleration, kStepSq);
        for (u32 i = 0; i < level.count; ++i)
            prev[i] = Add(Sub(Scale(curr[i], 2), prev[i]), a);
        level.current ^= 1;
    }

    for (u32 i = 0; i < m_numLockedVerts; ++i)
        level.lockedTarget[i] = Transform(T[m_vertGroups[i]], level.lockedRest[i]);

    for (u32 it = 0; it < iterations; ++it) {
        Relax(level);
        Collide(level, T);
        MemCopy(level.Curr(), level.lockedTarget.Data(), (size_t)m_numLockedVerts * sizeof(Vec3));
    }

    if (jump)
        MemCopy(level.Prev(), level.Curr(), (size_t)level.count * sizeof(Vec3));

    if (level.count) {
        const Vec3 * curr = level.Curr();
        Vec3         lo   = curr[0];
        Vec3         hi   = curr[0];
        for (u32 i = 1; i < level.count; ++i) {
            lo = Vec3 { fminf(lo.x, curr[i].x), fminf(lo.y, curr[i].y), fminf(lo.z, curr[i].z) };
            hi = Vec3 { fmaxf(hi.x, curr[i].x), fmaxf(hi.y, curr[i].y), fmaxf(hi.z, curr[i].z) };
        }
        // A rotated root may swap the mapped corners: order them again.
        const Vec3 a = GrMatrixInvTransformPoint(&m_currRoot, lo);
        const Vec3 b = GrMatrixInvTransformPoint(&m_currRoot, hi);
        GrDynGeometrySetBoundFromBox(this, Vec3 { fminf(a.x, b.x), fminf(a.y, b.y), fminf(a.z, b.z) },
                                     Vec3 { fmaxf(a.x, b.x), fmaxf(a.y, b.y), fmaxf(a.z, b.z) });
    }

    BuildNormals(level);
}

void CGrCloth::OutputVertices(u32, void * vertices, GrFvf vertexFvf, u32 indexCount, u16 * indices,
                              const GrMatrix * transforms, const GrMatrix *, u32 * outFlag, u32) {
    ASSERT(vertexFvf == m_fvf);
    ASSERT(indexCount == m_ib[m_lodLevel].Count());
    *outFlag        = 1;
    const u32 verts = m_levelVertexCount[m_lodLevel];
    ASSERT(verts <= m_restPositions.Count());
    ASSERT(verts == m_normals.Count() && verts == m_normalsPrev.Count());

    const float f = 1 - m_accumulator / kStep;
    GrMatrix    R;
    for (u32 r = 0; r < 3; ++r)
        for (u32 c = 0; c < 4; ++c)
            R.m[r][c] = m_prevRoot.m[r][c] + f * (m_currRoot.m[r][c] - m_prevRoot.m[r][c]);
    R.flags = m_prevRoot.flags | m_currRoot.flags;
    GrMatrixInvert(&R);
    GrMatrix X;
    GrMatrixMultiply(&X, &transforms[0], &R);

    s_skinned.SetCount(verts);
    s_positions.SetCount(verts);
    s_normals.SetCount(verts);
    ClothLevel & level = m_cps[m_lodLevel];
    const Vec3 * curr  = level.Curr();
    const Vec3 * prev  = level.Prev();
    for (u32 i = 0; i < m_numLockedVerts && i < verts; ++i) {
        s_skinned[i]   = Transform(transforms[m_vertGroups[i]], m_restPositions[i]);
        s_positions[i] = s_skinned[i];
    }
    if (m_flags & GR_CLOTH_SOFT_LOCK) {
        ASSERT(m_vertGroups.Count() >= verts);
        ASSERT(m_softLock.Count() == m_cps[0].GetPositionCount() - m_numLockedVerts);
        for (u32 i = m_numLockedVerts; i < verts; ++i) {
            s_skinned[i]   = Transform(transforms[m_vertGroups[i]], m_restPositions[i]);
            const Vec3 q   = Transform(X, Lerp(prev[i], curr[i], f));
            s_positions[i] = Add(q, Scale(Sub(s_skinned[i], q), m_softLock[i - m_numLockedVerts]));
        }
    }
    else {
        for (u32 i = m_numLockedVerts; i < verts; ++i)
            s_positions[i] = Transform(X, Lerp(prev[i], curr[i], f));
    }

    if (m_lodLevel == 0) {
        for (u32 i = 0; i < verts; ++i)
            s_normals[i] = Rotate(X, Lerp(m_normalsPrev[i], m_normals[i], f));
    }
    else {
        for (u32 i = 0; i < verts; ++i)
            s_normals[i] = Rotate(X, m_normals[i]);
    }

    const CGrClothWriter * output = GrClothWriterFind(m_texCount, 0);
    ASSERT(output);
    output->Write(vertices, (const float *)s_positions.Data(), (const float *)s_normals.Data(), m_texCoords.Data(),
                  verts);
    if (m_doubleSided) {
        output = GrClothWriterFind(m_texCount, 1);
        ASSERT(output);
        output->Write((u8 *)vertices + (size_t)verts * m_vertexSize, (const float *)s_positions.Data(),
                      (const float *)s_normals.Data(), m_texCoords.Data(), verts);
    }
    if (indexCount)
        MemCopy(indices, m_ib[m_lodLevel].Data(), (size_t)indexCount * sizeof(u16));
}

//============================================================================
// Handles
//============================================================================
static CGrCloth * ClothFromHandle (HGrCloth cloth) {
    CGrIdObject * ptr = GrIdFromHandle(cloth, GR_GEOSET_KEY, DDI_ID_DYNAMIC_VERTEX_SET);
    ASSERT(ptr);
    // The dynamic vertex sets and the effects share the kind and the key.
    CGrCloth * object = dynamic_cast<CGrCloth *>(ptr);
    ASSERT_TEXT(object, "HGrCloth");
    return object;
}

static bool Refuse (const char * what) {
    LogPrint(LOG_ERROR, "Cloth refused: %s.\n", what);
    return false;
}

static bool IndicesBelow (const u16 * indices, u32 count, u32 limit) {
    for (u32 i = 0; i < count; ++i)
        if (indices[i] >= limit)
            return false;
    return true;
}

// Why a record may not become a cloth, or null.
static const char * CreateFault (u32 texCount, u32 vertexCount, u32 indexCount, const u16 * indices, u32 lockCount,
                                 const u32 * vertGroups, u32 groupCount, u32 flags) {
    const u32 transforms = groupCount ? groupCount : 1;
    const u32 groups     = (flags & GR_CLOTH_SOFT_LOCK) ? vertexCount : lockCount;
    // Double-sided cloths index their second copy of the vertices too.
    const u32 indexLimit = (flags & GR_CLOTH_DOUBLE_SIDED) ? 0x8000 : 0x10000;
    if (texCount < 1 || texCount > 4)
        return "texture coordinate sets outside 1 to 4";
    if (vertexCount > indexLimit)
        return "more vertices than its indices reach";
    if (!lockCount)
        return "no locked vertex to follow";
    if (lockCount > vertexCount)
        return "more locked vertices than vertices";
    if (!IndicesBelow(indices, indexCount, vertexCount))
        return "triangle index past the vertices";
    for (u32 i = 0; vertGroups && i < groups; ++i)
        if (vertGroups[i] >= transforms)
            return "vertex group past the cloth's transforms";
    return nullptr;
}

HGrCloth GrClothCreate (u32 texCount, u32 vertexCount, const void * vertices, u32 indexCount, const u16 * indices,
                        u32 lockCount, const u32 * vertGroups, u32 groupCount, const u32 * groupTransformCounts,
                        u32 valueCount, const u32 * groupValues, u32 flags) {
    ASSERT(PropIsInteractive());
    // A model file's record reaches here unchecked; every index the
    // simulation and the output follow is bounded once, now.
    if (const char * fault =
            CreateFault(texCount, vertexCount, indexCount, indices, lockCount, vertGroups, groupCount, flags)) {
        Refuse(fault);
        return nullptr;
    }
    CGrCloth * cloth = new CGrCloth(texCount, vertexCount, (const u8 *)vertices, indexCount, indices, lockCount,
                                    vertGroups, groupCount, groupTransformCounts, valueCount, groupValues, flags);
    return HandleCreate(cloth, "HGrCloth", GR_GEOSET_KEY, nullptr, nullptr);
}

bool GrClothSetConstraints (HGrCloth handle, u32 level, u32 count, const u16 (*pairs)[2], const float * restLength) {
    CGrCloth * cloth = ClothFromHandle(handle);
    if (level >= cloth->m_numLodLevels)
        return Refuse("constraints for a level not built");
    const u32 limit = cloth->m_cps[level].GetPositionCount();
    for (u32 i = 0; i < count; ++i)
        if (pairs[i][0] >= limit || pairs[i][1] >= limit)
            return Refuse("constraint index past the vertices");
    TArray<GrClothConstraint> & constraints = cloth->m_cps[level].constraints;
    constraints.SetCount(count);
    for (u32 i = 0; i < count; ++i)
        constraints[i] = GrClothConstraint { { pairs[i][0], pairs[i][1] }, restLength[i] };
    // In vertex order the relaxation walks memory forward.
    std::stable_sort(constraints.begin(), constraints.end(),
                     [] (const GrClothConstraint & a, const GrClothConstraint & b) {
                         return a.index[0] != b.index[0] ? a.index[0] < b.index[0] : a.index[1] < b.index[1];
                     });
    return true;
}

bool GrClothAddLod (HGrCloth handle, u32 vertexCount, u32 indexCount, const u16 * indices, const float (*weights)[3],
                    const u16 (*vertices)[3]) {
    CGrCloth * cloth = ClothFromHandle(handle);
    ASSERT(cloth->m_numLodLevels == 1);
    const u32 full = cloth->m_cps[0].GetPositionCount();
    if (vertexCount < cloth->m_numLockedVerts)
        return Refuse("reduced level without all locked vertices");
    if (vertexCount > full)
        return Refuse("reduced level with more vertices than the cloth");
    if (!IndicesBelow(indices, indexCount, vertexCount))
        return Refuse("reduced level triangle index past its vertices");
    const u32 n = full - vertexCount;
    if (!IndicesBelow(&vertices[0][0], 3 * n, vertexCount))
        return Refuse("rebuild index past the reduced level's vertices");
    cloth->BuildLevel(1, vertexCount, sizeof(Vec3), (const u8 *)cloth->m_cps[0].Curr(), indexCount, indices);
    cloth->m_rebuild.SetCount(n);
    for (u32 i = 0; i < n; ++i)
        for (u32 k = 0; k < 3; ++k) {
            cloth->m_rebuild[i].w[k]     = weights[i][k];
            cloth->m_rebuild[i].index[k] = vertices[i][k];
        }
    cloth->m_numLodLevels = 2;
    return true;
}

bool GrClothAddCollider (HGrCloth handle, u32 type, u32 transformIndex, const Vec3 & point, const Vec3 & direction,
                         float radius) {
    CGrCloth * cloth = ClothFromHandle(handle);
    if (transformIndex >= cloth->m_transformLimit)
        return Refuse("collider transform past the cloth's transforms");
    if (type > GR_CLOTH_COLLIDER_SPHERE)
        return Refuse("unknown collider type");
    cloth->m_colliders.Add(ClothCollider { type, transformIndex, point, direction, radius });
    return true;
}

void GrClothSetSoftLock (HGrCloth handle, u32 count, const float * weights) {
    CGrCloth * cloth = ClothFromHandle(handle);
    ASSERT(count == cloth->m_cps[0].GetPositionCount() - cloth->m_numLockedVerts);
    cloth->m_softLock.SetCountExact(count);
    if (count)
        MemCopy(cloth->m_softLock.Data(), weights, (size_t)count * sizeof(float));
    cloth->m_flags |= GR_CLOTH_SOFT_LOCK;
}

void GrClothSetLod (HGrCloth cloth, u32 lod) {
    ClothFromHandle(cloth)->SetLod(lod);
}

void GrClothSetEnabled (u32 enabled) {
    s_enabled = enabled;
}

u32 GrClothGetEnabled () {
    return s_enabled;
}

void GrClothUpdate (HGrCloth cloth, float dt, u32 iterations, HandleRec * model, u32 submodel,
                    const Vec3 & acceleration, float inertia) {
    CGrCloth * object = ClothFromHandle(cloth);
    CGrModel * owner  = IGrModelFromHandle(model);
    if (!s_enabled)
        return;
    u32              count;
    const GrMatrix * transforms = IGrModelGetSubmodelMatrices(owner, submodel, &count);
    // A model whose geometry the combiner refused has no matrices to follow
    // (and draws nothing): its cloth waits.
    if (owner->m_refused)
        return;
    object->Step(dt, iterations, transforms, count, IGrModelGetTag(owner), acceleration, inertia);
}

void GrClothUpdateWithTransforms (HGrCloth cloth, float dt, u32 iterations, const GrMatrix * transforms,
                                  u32 transformCount, u32 modelTag, const Vec3 & acceleration, float inertia) {
    ClothFromHandle(cloth)->Step(dt, iterations, transforms, transformCount, modelTag, acceleration, inertia);
}

u32 GrClothGetLod (HGrCloth cloth) {
    return ClothFromHandle(cloth)->m_lodLevel;
}

u32 GrClothGetLevelVertexCount (HGrCloth cloth, u32 level) {
    ASSERT(level < 2);
    return ClothFromHandle(cloth)->m_levelVertexCount[level];
}

const Vec3 * GrClothGetPositions (HGrCloth handle, u32 level, const Vec3 ** previous) {
    ASSERT(level < 2);
    CGrCloth * cloth = ClothFromHandle(handle);
    if (previous)
        *previous = cloth->m_cps[level].Prev();
    return cloth->m_cps[level].Curr();
}

const u16 * GrClothGetIndices (HGrCloth handle, u32 level, u32 * count) {
    ASSERT(level < 2);
    CGrCloth * cloth = ClothFromHandle(handle);
    *count           = cloth->m_ib[level].Count();
    return cloth->m_ib[level].Data();
}

const GrClothConstraint * GrClothGetConstraints (HGrCloth handle, u32 level, u32 * count) {
    ASSERT(level < 2);
    CGrCloth * cloth = ClothFromHandle(handle);
    *count           = cloth->m_cps[level].constraints.Count();
    return cloth->m_cps[level].constraints.Data();
}

float GrClothGetAccumulator (HGrCloth cloth) {
    return ClothFromHandle(cloth)->m_accumulator;
}
