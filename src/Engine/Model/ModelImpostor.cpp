// ModelImpostor: impostors: a distant model drawn as one quad showing a picture of it taken from the nearest of eight directions.
#include "Engine/Model/ModelImpostorInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/File.h"
#include "Base/Rtl/Hash.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Gr/GrGeo.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrProc.h"
#include "Engine/Gr/GrStage.h"
#include "Engine/Gr/GrTrans.h"

#include <math.h>
#include <new>

// The records outlive every sheet; the static destructor frees the memory
// alone, as the device and its handles are gone by then.
namespace {
struct CacheHolder {
    ImpostorCache cache;
    CacheHolder () {
        cache.m_impostors.Add(new Impostor {});
        ImpostorTargetSet * dummy = new ImpostorTargetSet {};
        new (&dummy->link) THashLink();
        dummy->numAngles = MODEL_IMPOSTOR_ANGLES;
        cache.m_targetSetRef.Add(dummy);
        cache.m_sets.HashSetSlotCount(8);
    }
    ~CacheHolder () {
        for (Impostor * impostor : cache.m_impostors)
            delete impostor;
        while (ImpostorTargetSet * set = cache.m_sets.Head())
            cache.m_sets.HashRemove(set);
        for (ImpostorTargetSet * set : cache.m_targetSetRef)
            delete set;
    }
};
} // namespace

ImpostorCache & ImpostorGetCache () {
    static CacheHolder s_holder;
    return s_holder.cache;
}

static const float kEyeDirs[MODEL_IMPOSTOR_ANGLES][2] = {
    { 0.8923990f, -0.3696440f },  { 0.3696440f, -0.8923990f },  { -0.3696440f, -0.8923990f },
    { -0.8923990f, -0.3696440f }, { -0.8923990f, 0.3696440f },  { -0.3696440f, 0.8923990f },
    { 0.3696440f, 0.8923990f },   { 0.8923990f, 0.3696440f },
};
// The look-at target lies this far above the model's origin, the eyes
// this much higher again.
static const float kTargetHeight = -76.0f;
static const float kEyeHeight    = -76.0f - 129.4f;
static const float kUvInset      = 0.006f;

static Impostor * ImpostorFromId (u32 id) {
    ImpostorCache & c = ImpostorGetCache();
    ASSERT_TEXT(id, "impostorId");
    ASSERT_TEXT(id < c.m_impostors.Count(), "impostorId < m_impostors.Count()");
    return c.m_impostors[id];
}

static ImpostorTargetSet * SetFromId (u32 id) {
    ImpostorCache & c = ImpostorGetCache();
    ASSERT_TEXT(id, "targetId");
    ASSERT_TEXT(id < c.m_targetSetRef.Count(), "targetId < m_targetSetRef.Count()");
    return c.m_targetSetRef[id];
}

//============================================================================
// Geometry
//============================================================================
u32 ImpostorOctant (float x, float y) {
    if (fabsf(x) <= fabsf(y)) {
        if (y > 0)
            return x >= 0 ? 2 : 1;
        return x >= 0 ? 5 : 6;
    }
    if (y > 0)
        return x >= 0 ? 3 : 0;
    return x >= 0 ? 4 : 7;
}

// The horizontal part of v at unit length; (0, 1) for a vertical or zero one.
static void Horizontal (float x, float y, float * outX, float * outY) {
    const float len = sqrtf(x * x + y * y);
    if (!(len > 0)) {
        *outX = 0;
        *outY = 1;
        return;
    }
    *outX = x / len;
    *outY = y / len;
}

void ImpostorProjectBounds (const CModelSkel * skel, float rect[4], float * depth) {
    const Vec3 & b = skel->m_bounds[0];
    const float  d = skel->m_impostorDistance * IMP_EYE_COS;
    GrTransformPush(GR_TRANSFORM_WORLD);
    GrTransformSetIdentity(GR_TRANSFORM_WORLD);
    GrTransformLookAt(GR_TRANSFORM_WORLD, Vec3 { d, 0, kEyeHeight }, Vec3 { 0, 0, kTargetHeight }, Vec3 { 0, 0, -1 });
    Vec3 corners[8];
    for (u32 i = 0; i < 8; ++i)
        corners[i] = Vec3 { (i & 1) ? b.x : -b.x, (i & 2) ? b.x : -b.x, (i & 4) ? -b.y : -b.z };
    GrTransformPoints(GR_TRANSFORM_WORLD, 0, 8, corners);
    GrTransformPop(GR_TRANSFORM_WORLD, 1);
    // Bounds reaching behind the eye (a distance too short for the model)
    // give a poor picture but finite numbers.
    float deepest = 1.0f;
    for (const Vec3 & c : corners)
        deepest = fmaxf(deepest, c.z);
    rect[0] = rect[1] = INFINITY;
    rect[2] = rect[3] = -INFINITY;
    for (const Vec3 & c : corners) {
        const float s = deepest / fmaxf(c.z, 1.0f);
        rect[0]       = fminf(rect[0], c.x * s);
        rect[1]       = fminf(rect[1], c.y * s);
        rect[2]       = fmaxf(rect[2], c.x * s);
        rect[3]       = fmaxf(rect[3], c.y * s);
    }
    *depth = deepest;
}

void ImpostorSetTilt (Impostor * impostor, const Vec3 & up, const Vec3 & forward) {
    float a = up.x * forward.y - up.y * forward.x;
    float b = up.x * forward.x + up.y * forward.y;
    a *= fabsf(a);
    b *= fabsf(b);
    float qa[4], qb[4];
    if (up.z > 0) {
        const float ta[4] = { 0, -1, 0, a }, tb[4] = { 0, -1, 0, b };
        MemCopy(qa, ta, sizeof(qa));
        MemCopy(qb, tb, sizeof(qb));
    }
    else {
        const float ta[4] = { 0, a, 0, -1 }, tb[4] = { 0, b, 0, -1 };
        MemCopy(qa, ta, sizeof(qa));
        MemCopy(qb, tb, sizeof(qb));
    }
    const float la = 1.0f / sqrtf(qa[0] * qa[0] + qa[1] * qa[1] + qa[2] * qa[2] + qa[3] * qa[3]);
    const float lb = 1.0f / sqrtf(qb[0] * qb[0] + qb[1] * qb[1] + qb[2] * qb[2] + qb[3] * qb[3]);
    for (u32 i = 0; i < 4; ++i) {
        impostor->tiltA[i] = qa[i] * la;
        impostor->tiltB[i] = qb[i] * lb;
    }
}

static HGrMaterial TemporaryDummy () {
    const u32  white   = 0xFFFFFFFF;
    HGrTexture texture = GrBuildSolidColorTexture(&white);
    const i32  op      = 0;
    const u32  flags   = 0x12;
    HGrMaterial mtl    = GrMaterialCreate(1, &texture, &op, &flags, nullptr, nullptr, 0, 0);
    HandleClose(texture);
    return mtl;
}

void ImpostorBuildQuad (Impostor * impostor, const CModelSkel * skel) {
    const ImpostorTargetSet * set = SetFromId(impostor->setId);
    const float k    = skel->m_impostorDistance * IMP_EYE_COS / set->depth;
    const float x0   = k * set->rect[0], x1 = k * set->rect[2];
    const float mid  = -(skel->m_bounds[0].y + skel->m_bounds[0].z) / 2;
    const float half = k * (set->rect[3] - set->rect[1]) / 2;
    const float zLo = mid - half, zHi = mid + half;
    struct Vertex {
        float x, y, z, u, v;
    };
    const Vertex vertices[4] = {
        { x0, 0, zLo, 1, 1 },
        { x1, 0, zLo, 0, 1 },
        { x0, 0, zHi, 1, 0 },
        { x1, 0, zHi, 0, 0 },
    };
    const u16 indices[6] = { 0, 2, 1, 1, 2, 3 };
    HGrGeoset geoset     = GrGeosetCreate(4, GR_FVF_POSITION | GR_FVF_TEXCOORD0, vertices, 6, indices, 0);
    HGrMaterial dummy    = ImpostorDummyMaterial();
    HGrMaterial temp     = dummy ? nullptr : TemporaryDummy();
    HGrMaterial mtl      = dummy ? dummy : temp;
    HGrGeometry geometry = geoset;
    impostor->quad       = GrModelCreate(1, &geometry, &mtl, nullptr, nullptr);
    impostor->material   = dummy;
    // A new quad is opaque white: the blend must know, or a fade whose quad
    // alpha rounds to 0 would leave it showing in full.
    impostor->lastAlpha  = 255;
    HandleClose(geoset);
    if (temp)
        GrMaterialClose(temp);
    GrModelSetSortGroup(impostor->quad, 3);
    GrModelSetTag(impostor->quad, ExtractArchiveFileId(skel->m_fileName) | 0xC0000000u);
}

//============================================================================
// Target sets
//============================================================================
static u32 KeyHash (const CModelGeom * geom, const CModelSkel * skel) {
    const u32 ids[2] = { (u32)geom->m_serial, (u32)skel->m_serial };
    return HashDataContinue(0x325D1EAE, ids, sizeof(ids));
}

static u32 NewId (TArray<u32> * freeIds, u32 count) {
    if (freeIds->Count())
        return freeIds->Pop();
    return count;
}

void ImpostorTargetSetAcquire (Impostor * impostor, const CModelGeom * geom, const CModelSkel * skel,
                               const Vec3 & position, float forwardX, float forwardY, u32 flags) {
    ImpostorCache & c = ImpostorGetCache();
    float fx, fy;
    Horizontal(forwardX, forwardY, &fx, &fy);
    const u32 octant = ImpostorOctant(fx, fy);
    const u32 hash   = KeyHash(geom, skel);
    ImpostorTargetSet * existing = (ImpostorTargetSet *)c.m_sets.FindIf(hash, [&](void * node) {
        const ImpostorTargetSet * s = (const ImpostorTargetSet *)node;
        return s->geom == geom && s->skel == skel && s->flags == flags && s->octant == octant;
    });
    if (existing) {
        ASSERT_TEXT(existing->count, "existing->count");
        ASSERT_TEXT(existing->skel == skel, "existing->skel == skel");
        ++existing->count;
        impostor->setId = existing->id;
        return;
    }
    const u32 id = NewId(&c.m_freeSets, c.m_targetSetRef.Count());
    if (id == c.m_targetSetRef.Count())
        c.m_targetSetRef.Add(nullptr);
    delete c.m_targetSetRef[id];
    ImpostorTargetSet * set = new ImpostorTargetSet {};
    new (&set->link) THashLink();
    c.m_targetSetRef[id] = set;
    ASSERT_TEXT(impostor->numAngles, "m_impostors[impostorId]->numAngles");
    set->keyHash   = hash;
    set->geom      = geom;
    set->skel      = skel;
    set->octant    = octant;
    set->count     = 1;
    set->flags     = flags;
    set->id        = id;
    set->numAngles = impostor->numAngles;
    set->position  = position;
    set->noLayered = geom->m_layeredMtlCount == 0;
    set->forward   = Vec3 { fx, fy, 0 };
    ImpostorProjectBounds(skel, set->rect, &set->depth);

    const Vec3 & b = skel->m_bounds[0];
    const float  E = b.x, C = fabsf(b.y - b.z);
    u32 width = 32, height = 32;
    if (!(E <= 45 && C <= 90)) {
        width = height = 64;
        if (E > 2 * C)
            height = 32;
        else if (4 * E < C)
            width = 32;
    }
    const float D = skel->m_impostorDistance;
    for (u32 i = 0; i < MODEL_IMPOSTOR_ANGLES; ++i) {
        ImpostorTarget & t = set->targets[i];
        t.width            = width;
        t.height           = height;
        t.eye = Vec3 { position.x + D * kEyeDirs[i][0], position.y + D * kEyeDirs[i][1], position.z + kEyeHeight };
        t.status           = IMP_STATUS_NOT_AVAILABLE;
    }
    c.m_sets.HashAdd(set, hash);
    impostor->setId = id;
}

void ImpostorTargetSetRelease (u32 setId) {
    ImpostorCache &     c   = ImpostorGetCache();
    ImpostorTargetSet * set = SetFromId(setId);
    ASSERT_TEXT(setId != 0, "targetId != 0");
    ASSERT(set->count);
    if (--set->count)
        return;
    for (u32 angle = 0; angle < set->numAngles; ++angle)
        if (set->targets[angle].renderTarget)
            ImpostorTargetRelease(setId, angle);
    if (c.m_freeSheetCount || c.m_fullSheetCount)
        ImpostorSheetsMoveFree();
    c.m_sets.HashRemove(set);
    c.m_freeSets.Add(setId);
}

bool ImpostorHasRoom (u32 id, u32 angle, u32 * status) {
    ImpostorCache &     c   = ImpostorGetCache();
    ImpostorTargetSet * set = SetFromId(id);
    ASSERT_TEXT(angle < set->numAngles, "angle < m_targetSetRef[targetId]->numAngles");
    const ImpostorTarget & t = set->targets[angle];
    *status                  = t.status;
    for (const ImpostorSheetNode & node : c.m_freeSheets)
        if (GrTextureSheetHasRoom(node.sheet, Coord2u { t.width, t.height }))
            return true;
    return false;
}

//============================================================================
// Public operations
//============================================================================
int ModelImpostorIsEnabled () {
    return ImpostorGetCache().m_enabled != 0;
}

u32 ModelImpostorCreate (const CModelGeom * geom, const CModelSkel * skel, const Vec3 * position, float forwardX,
                         float forwardY, float forwardZ, const Vec3 * up, u32 numAngles, u32 flags) {
    ImpostorCache & c  = ImpostorGetCache();
    const u32       id = NewId(&c.m_freeImpostors, c.m_impostors.Count());
    ASSERT_TEXT(id, "newIndex");
    if (id == c.m_impostors.Count())
        c.m_impostors.Add(new Impostor {});
    Impostor * impostor  = c.m_impostors[id];
    *impostor            = Impostor {};
    impostor->index      = id;
    impostor->numAngles  = numAngles;
    impostor->position   = *position;
    impostor->fadeClock  = (u32)-1;
    impostor->fade       = -1;
    float fx, fy;
    Horizontal(forwardX, forwardY, &fx, &fy);
    (void)forwardZ;
    ImpostorSetTilt(impostor, *up, Vec3 { fx, fy, 0 });
    ImpostorTargetSetAcquire(impostor, geom, skel, *position, forwardX, forwardY, flags);
    ImpostorBuildQuad(impostor, skel);
    return id;
}

int ModelImpostorDestroy (u32 id) {
    if (!id)
        return 0;
    ImpostorCache & c        = ImpostorGetCache();
    Impostor *      impostor = ImpostorFromId(id);
    ImpostorTargetSetRelease(impostor->setId);
    if (impostor->quad)
        GrModelClose(impostor->quad);
    impostor->quad     = nullptr;
    impostor->material = nullptr;
    impostor->setId    = 0;
    ASSERT_TEXT(c.m_impostors[id]->index == id, "m_impostors[impostorId]->index == impostorId");
    c.m_freeImpostors.Add(id);
    return 1;
}

void ModelImpostorSetPlacement (u32 id, const Vec3 * position, float forwardX, float forwardY, float forwardZ,
                                const Vec3 * up) {
    if (!id)
        return;
    Impostor *                impostor = ImpostorFromId(id);
    const ImpostorTargetSet * set      = SetFromId(impostor->setId);
    impostor->position                 = *position;
    float fx, fy;
    Horizontal(forwardX, forwardY, &fx, &fy);
    if (ImpostorOctant(fx, fy) == set->octant)
        return;
    const CModelGeom * geom  = set->geom;
    const CModelSkel * skel  = set->skel;
    const u32          flags = set->flags;
    ImpostorTargetSetRelease(impostor->setId);
    ImpostorTargetSetAcquire(impostor, geom, skel, *position, forwardX, forwardY, flags);
    ImpostorSetTilt(impostor, *up, Vec3 { forwardX, forwardY, forwardZ });
}

int ModelImpostorSelect (u32 id, const ModelView * view, float thresholdSq, u32 now, u32 drawFlags,
                         u32 * considered) {
    Impostor * impostor = ImpostorFromId(id);
    const Vec3 d        = Vec3 { impostor->position.x - view->position.x, impostor->position.y - view->position.y,
                                 impostor->position.z - view->position.z };
    const float distSq = d.x * d.x + d.y * d.y + d.z * d.z;
    float dx, dy;
    {
        const float len = sqrtf(d.x * d.x + d.y * d.y);
        dx              = len > 0 ? d.x / len : 0;
        dy              = len > 0 ? d.y / len : 0;
    }
    const u32 angle = ImpostorOctant(dx, dy);
    u32       status;
    const bool room = ImpostorHasRoom(impostor->setId, angle, &status);
    const bool beyond = distSq >= thresholdSq;
    const bool want = beyond && (room || status == IMP_STATUS_READY);

    if (impostor->fade == -1) {
        impostor->fade      = want ? IMP_FADE_FULL : 0;
        impostor->fadeClock = now;
    }
    if (!(drawFlags & MODEL_UPDATE_FREEZE)) {
        const i32 delta     = ModelTimeDiff(now, impostor->fadeClock);
        i64       fade      = (i64)impostor->fade + (want ? delta : -(i64)delta);
        impostor->fadeClock = now;
        impostor->fade      = (i32)(fade < 0 ? 0 : fade > IMP_FADE_FULL ? IMP_FADE_FULL : fade);
    }
    if ((drawFlags & MODEL_UPDATE_IMPOSTOR_ONLY) && !beyond)
        return 0;

    ImpostorTargetSet * set    = SetFromId(impostor->setId);
    ImpostorTarget &    target = set->targets[angle];
    if (!(drawFlags & MODEL_UPDATE_FREEZE) && (beyond || impostor->fade != 0)) {
        if (target.useStamp != now) {
            target.useStamp = now;
            target.useCount = 0;
            target.peakFade = 0;
        }
        ++target.useCount;
        if ((u32)impostor->fade > target.peakFade)
            target.peakFade = (u32)impostor->fade;
    }
    *considered = 1;
    if (status == IMP_STATUS_NOT_AVAILABLE && !room) {
        // A picture wanted and refused asks the next housekeeping pass to
        // balance the full sheets, as a placement does.
        if (beyond && !(drawFlags & MODEL_UPDATE_FREEZE))
            ImpostorGetCache().m_allocated = 1;
        return 0;
    }

    if (!impostor->quad)
        ImpostorBuildQuad(impostor, set->skel);
    if (target.status == IMP_STATUS_NOT_AVAILABLE && ImpostorTargetAllocate(impostor->setId, angle))
        ImpostorTargetRender(impostor->setId, angle, set->flags);
    // The allocation may have moved the arrays' records: look again.
    ImpostorTarget & shown = SetFromId(impostor->setId)->targets[angle];
    // The room test answers large sizes from the free texel count alone, so
    // a placement can still fail: the model is drawn instead.
    if (!shown.mtl)
        return 0;
    if (impostor->material == shown.mtl)
        return 1;
    GrModelSetSubmodelMaterial(impostor->quad, 0, shown.mtl);
    impostor->material = shown.mtl;
    const float a = shown.uv[0] + kUvInset, b = shown.uv[1] + kUvInset;
    const float c = shown.uv[2] - kUvInset, e = shown.uv[3] - kUvInset;
    GrTransformPush(GR_TRANSFORM_TEXTURE0);
    GrTransformSetIdentity(GR_TRANSFORM_TEXTURE0);
    GrTransformTranslate(GR_TRANSFORM_TEXTURE0, Vec3 { a, 1 - b, 0 });
    GrTransformScaleNonUniform(GR_TRANSFORM_TEXTURE0, Vec3 { c - a, -(e - b), 1 });
    GrModelSetTextureTransform(impostor->quad, 0);
    GrTransformPop(GR_TRANSFORM_TEXTURE0, 1);
    return 1;
}

i32 ModelImpostorGetFade (u32 id) {
    return ImpostorFromId(id)->fade;
}

HGrModel ModelImpostorGetModel (u32 id) {
    return ImpostorFromId(id)->quad;
}

void ModelImpostorSetTransform (u32 id, const float cameraRows[3][4], const float direction[2], const float * scale) {
    Impostor * impostor = ImpostorFromId(id);
    float      rows[3][4];
    MemCopy(rows, cameraRows, sizeof(rows));
    rows[0][3] = impostor->position.x;
    rows[1][3] = impostor->position.y;
    rows[2][3] = impostor->position.z;
    GrTransformPush(GR_TRANSFORM_WORLD);
    GrTransformSetIdentity(GR_TRANSFORM_WORLD);
    GrTransformMultiplyRows(GR_TRANSFORM_WORLD, rows[0], rows[1], rows[2]);

    const float y = direction[1], t = y * y;
    float       a[4];
    MemCopy(a, impostor->tiltA, sizeof(a));
    if (y > 0)
        a[1] = -a[1];
    const float * b   = impostor->tiltB;
    const float   dot = a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
    if (dot < 0)
        for (float & v : a)
            v = -v;
    float q[4];
    for (u32 i = 0; i < 4; ++i)
        q[i] = b[i] * (1 - t) + a[i] * t;
    const float s = q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3];
    const float f = s >= 0.9f && s <= 1.1f ? (3 - s) * (12 - s * (3 - s) * (3 - s)) / 16 : 1.0f / sqrtf(s);
    for (float & v : q)
        v *= f;
    float rot[3][4];
    ModelQuatRows(q, Vec3 { 0, 0, 0 }, rot);
    GrTransformMultiplyRows(GR_TRANSFORM_WORLD, rot[0], rot[1], rot[2]);
    if (scale && *scale != 1.0f)
        GrTransformScale(GR_TRANSFORM_WORLD, *scale);
    if (!impostor->quad)
        ImpostorBuildQuad(impostor, SetFromId(impostor->setId)->skel);
    ASSERT_TEXT(impostor->quad, "grImpostor");
    GrModelSetWorldTransform(impostor->quad, 0);
    GrTransformPop(GR_TRANSFORM_WORLD, 1);
}

int ModelImpostorBlend (u32 id, u32 alpha, u32 * modelAlpha) {
    ASSERT_TEXT(id != 0, "impostorId != 0");
    Impostor *  impostor = ImpostorFromId(id);
    const float k        = (float)impostor->fade / IMP_FADE_FULL;
    const u8    qa       = (u8)(u32)((float)alpha * k);
    *modelAlpha          = (u8)(alpha - qa);
    if (qa != impostor->lastAlpha && impostor->quad) {
        const u32 colour = 0x00FFFFFFu | (u32)qa << 24;
        GrModelSetSubmodelColor(impostor->quad, 0, &colour);
        impostor->lastAlpha = qa;
    }
    return impostor->fade >= IMP_FADE_FULL;
}
