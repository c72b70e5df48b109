// ModelPose: key tracks and their interpolation, and the pose: one world transform per bone and one texture transform per texture animation.
#include "Engine/Model/ModelInt.h"

#include "Base/Rtl/Assert.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Gr/GrTrans.h"

#include <math.h>

//============================================================================
// Key search and interpolation
//============================================================================
// Largest lo with time[lo] <= t, for time[0] <= t < time[n - 1].
static u32 KeySearch (const i32 * time, u32 n, i32 t) {
    u32 lo = 0;
    u32 hi = n - 1;
    while (hi - lo >= 2) {
        u32 mid = lo + (hi - lo) / 2;
        if (time[mid] <= t)
            lo = mid;
        else
            hi = mid;
    }
    return lo;
}

// Inline in the pose, which runs it twice per bone per frame.
static inline void KeyFraction (const ModelKeyTrack & track, i32 t, u32 * index, float * fraction) {
    const u32   n    = track.keyCount;
    const i32 * time = track.times;
    ASSERT_TEXT(n >= 2, "keyCount >= 2");
    if (t <= time[0]) {
        *index    = 0;
        *fraction = 0;
        return;
    }
    if (t >= time[n - 1]) {
        *index    = n - 2;
        *fraction = 1;
        return;
    }
    const u32 lo = KeySearch(time, n, t);
    ASSERT_TEXT(time[lo + 1] > time[lo], "keyTimes[lo+1]>keyTimes[lo]");
    *index = lo;
    // Wide differences: key times may span more than half the i32 range.
    *fraction = (float)((i64)t - time[lo]) / (float)((i64)time[lo + 1] - time[lo]);
}

void ModelKeyFraction (const ModelKeyTrack & track, i32 t, u32 * index, float * fraction) {
    KeyFraction(track, t, index, fraction);
}

u32 ModelKeyStep (const ModelKeyTrack & track, i32 t) {
    const u32   n    = track.keyCount;
    const i32 * time = track.times;
    ASSERT_TEXT(n >= 2, "keyCount >= 2");
    if (t >= time[n - 1])
        return n - 1;
    if (t < time[0])
        return 0;
    return KeySearch(time, n, t);
}

static Vec3 Lerp3 (const float * a, float f) {
    return Vec3 { a[0] + f * (a[3] - a[0]), a[1] + f * (a[4] - a[1]), a[2] + f * (a[5] - a[2]) };
}

static inline Vec3 TrackVector (const ModelKeyTrack & track, i32 t) {
    u32   i;
    float f;
    KeyFraction(track, t, &i, &f);
    return Lerp3(static_cast<const float *>(track.values) + 3 * (size_t)i, f);
}

Vec3 ModelTrackVector (const ModelKeyTrack & track, i32 t) {
    return TrackVector(track, t);
}

float ModelTrackScalar (const ModelKeyTrack & track, i32 t) {
    u32   i;
    float f;
    KeyFraction(track, t, &i, &f);
    const float * v = static_cast<const float *>(track.values) + i;
    return v[0] + f * (v[1] - v[0]);
}

static u32 LerpByte (u32 a, u32 b, float f) {
    float v = (float)a + f * ((float)b - (float)a);
    return v >= 255.0f ? 255u : v > 0 ? (u32)v : 0u;
}

u32 ModelTrackColour (const ModelKeyTrack & track, i32 t, float opacity) {
    u32   i;
    float f;
    KeyFraction(track, t, &i, &f);
    const u8 * c = static_cast<const u8 *>(track.values) + 4 * (size_t)i;
    const u32  r = LerpByte(c[0], c[4], f), g = LerpByte(c[1], c[5], f), b = LerpByte(c[2], c[6], f);
    const float alpha = opacity * ((float)c[3] + f * ((float)c[7] - (float)c[3]));
    const u32   a     = alpha >= 255.0f ? 255u : alpha > 0 ? (u32)alpha : 0u;
    return (a << 24) | (r << 16) | (g << 8) | b;
}

static inline void QuatNlerp (const float a[4], const float b[4], float f, float out[4]) {
    const float dot = a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
    const float g   = 1.0f - f;
    const float s   = dot < 0 ? -f : f;
    float       q[4];
    for (int k = 0; k < 4; ++k)
        q[k] = g * a[k] + s * b[k];
    const float n = q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3];
    float       scale;
    if (n > 1.1f || n < 0.9f)
        // A zero quaternion in a file has no direction: it reads as none.
        scale = n > 1e-20f ? 1.0f / sqrtf(n) : 0.0f;
    else {
        // Near unit length one Newton-like polynomial step stands in for the root.
        const float m = 3.0f - n;
        scale         = m * (12.0f - n * m * m) * 0.0625f;
    }
    if (!scale) {
        out[0] = out[1] = out[2] = 0;
        out[3]                  = 1;
        return;
    }
    for (int k = 0; k < 4; ++k)
        out[k] = q[k] * scale;
}

void ModelQuatNlerp (const float a[4], const float b[4], float f, float out[4]) {
    QuatNlerp(a, b, f, out);
}

static inline void QuatRows (const float q[4], const Vec3 & p, float rows[3][4]) {
    const float x = q[0], y = q[1], z = q[2], w = q[3];
    rows[0][0] = 1 - 2 * (y * y + z * z);
    rows[0][1] = 2 * (x * y + z * w);
    rows[0][2] = 2 * (x * z - y * w);
    rows[0][3] = p.x;
    rows[1][0] = 2 * (x * y - z * w);
    rows[1][1] = 1 - 2 * (x * x + z * z);
    rows[1][2] = 2 * (y * z + x * w);
    rows[1][3] = p.y;
    rows[2][0] = 2 * (x * z + y * w);
    rows[2][1] = 2 * (y * z - x * w);
    rows[2][2] = 1 - 2 * (x * x + y * y);
    rows[2][3] = p.z;
}

void ModelQuatRows (const float q[4], const Vec3 & p, float rows[3][4]) {
    QuatRows(q, p, rows);
}

static void TrackQuat (const ModelKeyTrack & track, i32 t, float out[4]) {
    u32   i;
    float f;
    KeyFraction(track, t, &i, &f);
    const float * q = static_cast<const float *>(track.values) + 4 * (size_t)i;
    QuatNlerp(q, q + 4, f, out);
}

//============================================================================
// Bones
//============================================================================
static const float kIdentityQuat[4] = { 0, 0, 0, 1 };

static Vec3 Mix (const Vec3 & a, const Vec3 & b, float w) {
    return Vec3 { a.x + w * (b.x - a.x), a.y + w * (b.y - a.y), a.z + w * (b.z - a.z) };
}

// The bone's local transform composed onto the world transform. The bone
// gives the layout (rest offset, flags); the tracks at t1 are k1's and, with
// blend set, those at t2 are k2's, mixed in with weight w (the blend play or
// an extra play, whose sequence may read another lineage member's bones). A
// bone without a track reads its rest. With backRest the step back by the
// rest offset that follows the bone is folded into its matrix (no
// billboard, no scale).
static Vec3 PositionAt (const ModelBone & k, i32 t) {
    return k.position.keyCount ? TrackVector(k.position, t) : Vec3 { 0, 0, 0 };
}

static void RotationAt (const ModelBone & k, i32 t, float q[4]) {
    if (k.rotation.keyCount)
        TrackQuat(k.rotation, t, q);
    else
        for (int i = 0; i < 4; ++i)
            q[i] = kIdentityQuat[i];
}

static Vec3 ScaleAt (const ModelBone & k, i32 t) {
    return k.scale.keyCount ? ModelTrackVector(k.scale, t) : Vec3 { 1, 1, 1 };
}

static void ApplyBone (const ModelBone & bone, const ModelBone & k1, const ModelBone & k2, i32 t1, i32 t2, float w,
                       bool blend, bool backRest) {
    Vec3 position = bone.rest;
    if (k1.position.keyCount || (blend && k2.position.keyCount)) {
        Vec3 p = PositionAt(k1, t1);
        if (blend) {
            const Vec3 p2 = PositionAt(k2, t2);
            p             = Vec3 { (1 - w) * p.x + w * p2.x, (1 - w) * p.y + w * p2.y, (1 - w) * p.z + w * p2.z };
        }
        position = Vec3 { position.x + p.x, position.y + p.y, position.z + p.z };
    }
    if (k1.rotation.keyCount || (blend && k2.rotation.keyCount)) {
        float q[4];
        RotationAt(k1, t1, q);
        if (blend) {
            float q2[4], mixed[4];
            RotationAt(k2, t2, q2);
            QuatNlerp(q, q2, w, mixed);
            for (int k = 0; k < 4; ++k)
                q[k] = mixed[k];
        }
        float rows[3][4];
        QuatRows(q, position, rows);
        if (backRest)
            for (int r = 0; r < 3; ++r)
                rows[r][3] -= rows[r][0] * bone.rest.x + rows[r][1] * bone.rest.y + rows[r][2] * bone.rest.z;
        // Not by GrTransformMultiplyRows, which also builds the inverse that
        // only projections need.
        GrTransformSetProductByRows(GR_TRANSFORM_WORLD, rows, GR_MATRIX_ROTATION);
    }
    else if (backRest)
        GrTransformTranslate(GR_TRANSFORM_WORLD, Vec3 { position.x - bone.rest.x, position.y - bone.rest.y,
                                                        position.z - bone.rest.z });
    else
        GrTransformTranslate(GR_TRANSFORM_WORLD, position);
    if (bone.flags & (MODEL_BONE_BILLBOARD | MODEL_BONE_BILLBOARD_UP)) {
        // The bone keeps its place and takes the view's turn outright.
        const ModelView * view = ModelViewTop();
        const float(*a)[4]     = (bone.flags & MODEL_BONE_BILLBOARD_UP) ? view->matrixB : view->matrixA;
        GrMatrix m             = *GrTransformGetMatrix(GR_TRANSFORM_WORLD);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                m.m[r][c] = a[r][c];
        GrMatrixFromRows(&m, m.m[0], m.m[1], m.m[2]);
        GrTransformSetMatrix(GR_TRANSFORM_WORLD, &m);
    }
    if (k1.scale.keyCount || (blend && k2.scale.keyCount)) {
        Vec3 s = ScaleAt(k1, t1);
        if (blend)
            s = Mix(s, ScaleAt(k2, t2), w);
        GrTransformScaleNonUniform(GR_TRANSFORM_WORLD, s);
    }
}

// Bone b of the skeleton a sequence reads; a lineage member with fewer bones
// leaves the others to the model's own.
static const ModelBone & TrackBone (const CModelSkel * reads, const CModelSkel * own, u32 b) {
    return b < reads->m_boneCount ? reads->m_bones[b] : own->m_bones[b];
}

//============================================================================
// Texture animations
//============================================================================
static i32 LastKeyTime (const ModelKeyTrack & track) {
    return track.keyCount ? track.times[track.keyCount - 1] : 0;
}

static Vec3 TexTrack (const ModelKeyTrack & track, i32 t1, i32 t2, float w, bool blend) {
    Vec3 v = ModelTrackVector(track, t1);
    return blend ? Mix(v, ModelTrackVector(track, t2), w) : v;
}

static void PoseTextures (CModel * model, const CModelSkel * skel, float w) {
    for (u32 i = 0; i < skel->m_texAnimCount; ++i) {
        const ModelTexAnim & anim = skel->m_texAnims[i];
        GrTransformSetIdentity(GR_TRANSFORM_TEXTURE0);
        i32  t1     = model->m_mainPlay.time;
        i32  t2     = model->m_blendPlay.time;
        bool blend  = w != 0;
        if (anim.flags & MODEL_TEXANIM_GLOBAL) {
            // The model clock, so that it runs while the sequence is frozen.
            i32 a   = LastKeyTime(anim.translation);
            i32 b   = LastKeyTime(anim.scale);
            i32 len = a > b ? a : b;
            t1      = len > 0 ? (i32)(ModelGetTime() % (u32)len) : 0;
            blend   = false;
        }
        Vec3 offset = anim.base;
        if (anim.translation.keyCount) {
            const Vec3 v = TexTrack(anim.translation, t1, t2, w, blend);
            offset       = Vec3 { offset.x + v.x, offset.y + v.y, offset.z + v.z };
        }
        GrTransformTranslate(GR_TRANSFORM_TEXTURE0, offset);
        if (anim.scale.keyCount)
            GrTransformScaleNonUniform(GR_TRANSFORM_TEXTURE0, TexTrack(anim.scale, t1, t2, w, blend));
        GrTransformTranslate(GR_TRANSFORM_TEXTURE0, Vec3 { -0.5f, -0.5f, 0 });
        // A layer that reads the animation projected marks it in the geometry.
        const TArray<u8> & projected = model->m_geom->m_texAnimProjected;
        if ((anim.flags & MODEL_TEXANIM_PROJECTION) || (i < projected.Count() && projected[i])) {
            GrTransformTranslate(GR_TRANSFORM_TEXTURE0, Vec3 { 0.5f, 0.5f, 0 });
            GrTransformScaleNonUniform(GR_TRANSFORM_TEXTURE0, Vec3 { 0.5f, -0.5f, 1 });
        }
        if (model->m_grModel)
            GrModelSetTextureTransform(model->m_grModel, i);
    }
}

//============================================================================
// The pose
//============================================================================
void ModelPose (CModel * model, float w) {
    if (!(model->m_stateFlags & MODEL_STATE_READY))
        return;
    // Each play's sequence reads the bone tracks of its own skeleton (the
    // model's or a lineage member's); the layout is the model's.
    const CModelSkel * skel      = model->m_skel;
    const CModelSkel * mainSkel  = ModelPlaySkeleton(model, model->m_mainPlay.seq);
    const CModelSkel * blendSkel = w != 0 ? ModelPlaySkeleton(model, model->m_blendPlay.seq) : mainSkel;
    ASSERT_TEXT(model->m_mainPlay.seq && (w == 0 || model->m_blendPlay.seq), "skel1&&skel2");
    const i32              mainTime  = model->m_mainPlay.time;
    const i32              blendTime = model->m_blendPlay.time;
    const ModelExtraPlay * extra     = model->m_extraPlays.Data();
    const ModelExtraPlay * extraEnd  = extra + model->m_extraPlays.Count();
    const bool             effect    = (model->m_stateFlags & MODEL_STATE_EFFECT_MODEL) && model->m_grEffectModel;
    // A geometry may use fewer slots than the skeleton has bones: the bones
    // past them are posed for their children and points but not stored.
    const u32 slots       = model->m_grModel ? GrModelGetWorldSlotCount(model->m_grModel) : 0;
    const u32 effectSlots = effect ? GrModelGetWorldSlotCount(model->m_grEffectModel) : 0;
    u32       depth       = 0;
    u32       slot        = 0;
    u32       point       = 0;
    u32       light       = 0;
    for (u32 b = 0; b < skel->m_boneCount; ++b) {
        const ModelBone & bone = skel->m_bones[b];
        const u32         pop  = bone.flags & MODEL_BONE_POP_MASK;
        // The validation pass keeps every pop within the levels pushed.
        GrTransformPopEx(GR_TRANSFORM_WORLD, pop);
        depth = depth + 1 - pop;
        while (extra < extraEnd && extra->deformer < b)
            ++extra;
        const u32 points = (bone.flags & MODEL_BONE_ATTACH_MASK) >> MODEL_BONE_ATTACH_SHIFT;
        bool      extras = extra < extraEnd && extra->deformer == b;
        // The points, billboards and scales need the bone's own transform.
        const ModelBone & k1 = TrackBone(mainSkel, skel, b);
        const ModelBone & k2 = TrackBone(blendSkel, skel, b);
        const bool backRest = !points && !extras && !k1.scale.keyCount && !(w != 0 && k2.scale.keyCount) &&
                              !(bone.flags & (MODEL_BONE_BILLBOARD | MODEL_BONE_BILLBOARD_UP));
        if (extras)
            for (; extra < extraEnd && extra->deformer == b; ++extra)
                ApplyBone(bone, k1, TrackBone(ModelPlaySkeleton(model, extra->seq), skel, b), mainTime, extra->time,
                          extra->phase, true, false);
        else if (w != 0)
            ApplyBone(bone, k1, k2, mainTime, blendTime, w, true, backRest);
        else
            ApplyBone(bone, k1, k1, mainTime, 0, 0, false, backRest);
        if (bone.flags & MODEL_BONE_LIGHT)
            ModelPlaceBoneLight(model, light++);
        if (points) {
            ModelPlaceBonePoints(model, point, points, GrTransformGetMatrix(GR_TRANSFORM_WORLD));
            point += points;
        }
        if (!backRest)
            GrTransformTranslate(GR_TRANSFORM_WORLD, Vec3 { -bone.rest.x, -bone.rest.y, -bone.rest.z });
        if (bone.flags & MODEL_BONE_NO_SLOT)
            continue;
        if (slot < slots)
            GrModelSetWorldTransform(model->m_grModel, slot);
        if (slot < effectSlots)
            GrModelSetWorldTransform(model->m_grEffectModel, slot);
        ++slot;
    }
    // Every level the bones pushed, which for a well-formed file is the
    // skeleton's final count: a smaller one must not leave the caller's
    // stack deeper than it was.
    if (depth)
        GrTransformPop(GR_TRANSFORM_WORLD, depth);
    PoseTextures(model, skel, w);
}
