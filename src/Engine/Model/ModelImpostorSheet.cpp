// ModelImpostorSheet: the impostor pictures' texture sheets: placing, rendering, re-rendering and rebalancing the pictures of the target sets.
#include "Engine/Model/ModelImpostorInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Engine/Gr/GrDdi.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrProc.h"
#include "Engine/Gr/GrRender.h"
#include "Engine/Gr/GrTex.h"
#include "Engine/Gr/GrTrans.h"

#include <stdlib.h>

static HGrMaterial      s_dummyMtl;
static u32              s_perfCounts[IMP_COUNTERS];
static u32              s_surfaceGeneration;
static u32              s_lastPass;
static TArray<HGrModel> s_modelArray;

// One entry of the balancing pass's ranking.
struct ImpostorRank {
    u32 key;
    u32 setId;
    u32 angle;
    u32 ready;
};
// Reused by every pass: its length follows the target sets, which are not bounded.
static TArray<ImpostorRank> s_ranking;

// The temporary model of a picture: no impostor, no sounds, full detail, shown at once.
static const u32 kPictureModelFlags = MODEL_CREATE_NO_IMPOSTOR | MODEL_CREATE_NO_SOUNDS | MODEL_CREATE_FULL_DETAIL |
                                      MODEL_CREATE_SHOW_AT_ONCE;
static const u32 kPictureSequence   = 0x8985FC36;
// The material effect that a picture of a layered geometry is drawn with again.
static const u32 kPictureEffect     = 2;
static const u32 kHousekeepingTicks = 50000;

HGrMaterial ImpostorDummyMaterial () {
    return s_dummyMtl;
}

u32 * ImpostorPerfCounts () {
    return s_perfCounts;
}

static u32 DeviceCaps () {
    return GrDeviceIsCreated() ? GrDeviceGetMetric(nullptr, GR_METRIC_CAPS) : 0;
}

static ImpostorTarget & TargetOf (u32 setId, u32 angle) {
    ImpostorCache & c = ImpostorGetCache();
    ASSERT_TEXT(setId < c.m_targetSetRef.Count(), "id < m_targetSetRef.Count()");
    ASSERT_TEXT(angle < c.m_targetSetRef[setId]->numAngles, "angle < m_targetSetRef[targetId]->numAngles");
    return c.m_targetSetRef[setId]->targets[angle];
}

//============================================================================
// The pool
//============================================================================
void ImpostorCacheInit (u32 count, u32 width, u32 height) {
    ImpostorCache & c = ImpostorGetCache();
    ASSERT_TEXT(!c.m_freeSheetCount, "!m_freeSheetCount");
    if (!(DeviceCaps() & DEVCAP_RENDER_TARGET_ALPHA))
        return;
    c.m_enabled        = 1;
    c.m_allocated      = 1;
    c.m_freeSheetCount = count;
    c.m_fullSheetCount = 0;
    c.m_sheetWidth     = width;
    c.m_sheetHeight    = height;
    TArray<HGrTexture> textures(count);
    for (u32 i = 0; i < count; ++i) {
        HGrTextureSheet sheet = GrTextureSheetCreate(Coord2u { width, height });
        c.m_freeSheets.Add(ImpostorSheetNode { sheet });
        textures.Add(GrTextureSheetGetTexture(sheet));
    }
    GrDeviceMarkTexturesUsed(nullptr, textures.Count(), textures.Data());
    for (HGrTexture texture : textures)
        HandleClose(texture);
    const u32  white   = 0xFFFFFFFF;
    HGrTexture texture = GrBuildSolidColorTexture(&white);
    const i32  op      = 0;
    const u32  flags   = 0x12;
    s_dummyMtl         = GrMaterialCreate(1, &texture, &op, &flags, nullptr, nullptr, 0, 0);
    HandleClose(texture);
}

void ImpostorCacheShutdown () {
    ImpostorCache & c = ImpostorGetCache();
    for (ImpostorTargetSet * set : c.m_targetSetRef)
        for (ImpostorTarget & t : set->targets) {
            if (t.mtl)
                GrMaterialClose(t.mtl);
            if (t.renderTarget)
                HandleClose(t.renderTarget);
            t.mtl          = nullptr;
            t.renderTarget = nullptr;
            t.status       = IMP_STATUS_NOT_AVAILABLE;
            t.useCount     = 0;
        }
    for (Impostor * impostor : c.m_impostors) {
        if (impostor->quad)
            GrModelClose(impostor->quad);
        impostor->quad     = nullptr;
        impostor->material = nullptr;
    }
    for (const ImpostorSheetNode & node : c.m_freeSheets)
        HandleClose(node.sheet);
    for (const ImpostorSheetNode & node : c.m_fullSheets)
        HandleClose(node.sheet);
    c.m_freeSheets.Free();
    c.m_fullSheets.Free();
    c.m_freeSheetCount = 0;
    c.m_fullSheetCount = 0;
    MemZero(s_perfCounts, sizeof(s_perfCounts));
    c.m_enabled   = 0;
    c.m_allocated = 0;
    if (s_dummyMtl)
        GrMaterialClose(s_dummyMtl);
    s_dummyMtl = nullptr;
    s_modelArray.Free();
    s_ranking.Free();
}

void ModelImpostorInitialize () {
    ImpostorCacheInit(14, 256, 256);
}

void ModelImpostorShutdown () {
    ImpostorCacheShutdown();
}

void ImpostorSheetsMoveFull () {
    ImpostorCache & c = ImpostorGetCache();
    for (u32 i = 0; i < c.m_freeSheets.Count();) {
        ASSERT_TEXT(c.m_freeSheets[i].sheet, "(*curr).sheet");
        if (!GrTextureSheetIsFull(c.m_freeSheets[i].sheet)) {
            ++i;
            continue;
        }
        c.m_fullSheets.Add(c.m_freeSheets[i]);
        c.m_freeSheets.DeleteOrdered(i);
        --c.m_freeSheetCount;
        ++c.m_fullSheetCount;
    }
}

void ImpostorSheetsMoveFree () {
    ImpostorCache & c = ImpostorGetCache();
    for (u32 i = 0; i < c.m_fullSheets.Count();) {
        ASSERT_TEXT(c.m_fullSheets[i].sheet, "(*curr).sheet");
        if (GrTextureSheetIsFull(c.m_fullSheets[i].sheet)) {
            ++i;
            continue;
        }
        ASSERT_TEXT(c.m_fullSheetCount, "m_fullSheetCount");
        c.m_freeSheets.Add(c.m_fullSheets[i]);
        c.m_fullSheets.DeleteOrdered(i);
        --c.m_fullSheetCount;
        ++c.m_freeSheetCount;
    }
}

//============================================================================
// Angles
//============================================================================
static void Count (const ImpostorTargetSet * set, const ImpostorTarget & t, i32 step) {
    const u32 bySize = t.width == 32 && t.height == 32   ? IMP_COUNTER_32
                       : t.width == 64 && t.height == 64 ? IMP_COUNTER_64
                                                         : IMP_COUNTER_OTHER;
    s_perfCounts[bySize] += (u32)step;
    s_perfCounts[set->noLayered ? IMP_COUNTER_PLAIN : IMP_COUNTER_LAYERED] += (u32)step;
    s_perfCounts[IMP_COUNTER_TARGETS] += (u32)step;
}

int ImpostorTargetAllocate (u32 setId, u32 angle) {
    ImpostorCache &     c   = ImpostorGetCache();
    ImpostorTarget &    t   = TargetOf(setId, angle);
    ImpostorTargetSet * set = c.m_targetSetRef[setId];
    ASSERT_TEXT(t.status == IMP_STATUS_NOT_AVAILABLE,
                "m_targetSetRef[id]->targets[angle].status == IMP_STATUS_NOT_AVAILABLE");
    ASSERT_TEXT(!t.renderTarget, "!impostor->renderTarget");
    for (const ImpostorSheetNode & node : c.m_freeSheets) {
        Rect2u     rect;
        HGrTexture texture = GrTextureSheetCreateTexture(node.sheet, Coord2u { t.width, t.height }, &rect);
        if (!texture)
            continue;
        t.renderTarget = texture;
        t.uv[0]        = (float)rect.x0 / (float)c.m_sheetWidth;
        t.uv[1]        = (float)rect.y0 / (float)c.m_sheetHeight;
        t.uv[2]        = (float)rect.x1 / (float)c.m_sheetWidth;
        t.uv[3]        = (float)rect.y1 / (float)c.m_sheetHeight;
        t.status       = IMP_STATUS_READY;
        Count(set, t, 1);
        c.m_allocated = 1;
        return 1;
    }
    return 0;
}

HGrTexture ImpostorRenderModel (HModel model, u32 setId, u32 angle) {
    ImpostorCache &          c   = ImpostorGetCache();
    const ImpostorTargetSet * set = c.m_targetSetRef[setId];
    const ImpostorTarget &   t   = TargetOf(setId, angle);
    s_modelArray.Clear();
    ModelUpdate(model, 0, &s_modelArray, 0);
    // A geometry its skeleton refuses builds no model to draw: the picture
    // stays clear rather than ending the game.
    if (!s_modelArray.Count())
        LogPrint(LOG_ERROR, "ImpostorRenderModel: nothing to draw for angle %u of target set %u", angle, setId);
    GrModelArraySetCurrentTransforms(s_modelArray.Count(), s_modelArray.Data());

    const u32 black = 0;
    GrDeviceSetRenderTarget(nullptr, t.renderTarget, true, nullptr);
    GrDevicePushFog(nullptr);
    GrDeviceSetFog(nullptr, &black, 0, 0);
    GrDeviceSetHaze(nullptr, 0, 0);
    const u32 debugMode = GrDeviceGetDebugMode(nullptr);
    if (debugMode != 1)
        GrDeviceSetDebugMode(nullptr, 0);
    GrDeviceSetViewport(nullptr, GrViewport { t.uv[0], t.uv[1], t.uv[2], t.uv[3] });
    GrDeviceClear(nullptr, GR_CLEAR_COLOR | GR_CLEAR_DEPTH, &black);
    const bool programmable = (DeviceCaps() & DEVCAP_PS_1_1) != 0;
    const bool drawable = s_modelArray.Count() != 0;
    if (drawable && (!programmable || !set->noLayered)) {
        GrDeviceRenderModels(nullptr, s_modelArray.Count(), s_modelArray.Data(), 0);
        GrDeviceFlush(nullptr);
    }
    if (drawable && programmable) {
        ModelAddEffect(model, kPictureEffect);
        GrDeviceRenderModels(nullptr, s_modelArray.Count(), s_modelArray.Data(), 0);
        GrDeviceFlush(nullptr);
    }
    GrDeviceSetRenderTarget(nullptr, nullptr, true, nullptr);
    GrDeviceSetViewport(nullptr, GrViewport { 0, 0, 1, 1 });
    GrDevicePopFog(nullptr);
    GrDeviceSetDebugMode(nullptr, debugMode);
    ++s_perfCounts[IMP_COUNTER_RENDERS];
    s_modelArray.Clear();
    return t.renderTarget;
}

void ImpostorTargetRender (u32 setId, u32 angle, u32 flags) {
    ImpostorCache & c = ImpostorGetCache();
    ASSERT_TEXT(setId != 0, "targetId != 0");
    ImpostorTargetSet * set = c.m_targetSetRef[setId];
    ImpostorTarget &    t   = TargetOf(setId, angle);
    ASSERT_TEXT(t.status != IMP_STATUS_NOT_AVAILABLE,
                "m_targetSetRef[targetId]->targets[angle].status != IMP_STATUS_NOT_AVAILABLE");
    // The set holds the files through the impostors of its models.
    CModel * object = new CModel(const_cast<CModelSkel *>(set->skel), const_cast<CModelGeom *>(set->geom),
                                 kPictureModelFlags | (flags & 0x40), set->position);
    ModelBuildInstance(object);
    HModel model = ModelMakeHandle(object);
    ModelPlace(object, set->position, set->forward, Vec3 { 0, 0, -1 }, MODEL_STATE_DIRTY | MODEL_STATE_AXES_VALID);
    ModelPlaySequence(model, kPictureSequence, MODEL_PLAY_NO_CROSSFADE);

    GrTransformPush(GR_TRANSFORM_PROJECTION);
    GrTransformPush(GR_TRANSFORM_VIEW);
    GrTransformSetIdentity(GR_TRANSFORM_PROJECTION);
    const GrRect rect { set->rect[0], set->rect[1], set->rect[2], set->rect[3] };
    GrTransformFrustum(GR_TRANSFORM_PROJECTION, rect, set->depth);
    GrTransformSetIdentity(GR_TRANSFORM_VIEW);
    GrTransformLookAt(GR_TRANSFORM_VIEW, t.eye, Vec3 { set->position.x, set->position.y, set->position.z - 76.0f },
                      Vec3 { 0, 0, -1 });
    HGrTexture target = ImpostorRenderModel(model, setId, angle);
    GrTransformPop(GR_TRANSFORM_VIEW, 1);
    GrTransformPop(GR_TRANSFORM_PROJECTION, 1);
    HandleClose(model);

    ASSERT_TEXT(!t.mtl, "!m_targetSetRef[targetId]->targets[angle].mtl");
    u32          bytes;
    const void * image     = ModelMtlBuiltinImage(MODEL_MTL_IMAGE_IMPOSTOR, &bytes);
    const i32    constant  = 0;
    t.mtl = GrMaterialCreateFromData(bytes, image, 1, &target, 1, &constant, 0x40);
}

void ImpostorTargetRelease (u32 setId, u32 angle) {
    ImpostorCache &     c   = ImpostorGetCache();
    ImpostorTarget &    t   = TargetOf(setId, angle);
    ImpostorTargetSet * set = c.m_targetSetRef[setId];
    ASSERT_TEXT(t.renderTarget, "m_targetSetRef[targetId]->targets[angle].renderTarget");
    ASSERT_TEXT(s_perfCounts[IMP_COUNTER_TARGETS], "s_perfCounts[IMP_COUNTER_TARGETS]");
    ASSERT_TEXT(s_dummyMtl, "s_dummyMtl");
    for (unsigned i = 1; i < c.m_impostors.Count(); ++i) {
        Impostor * impostor = c.m_impostors[i];
        if (impostor->setId != setId || !impostor->quad || impostor->material == s_dummyMtl)
            continue;
        GrModelSetMaterial(impostor->quad, s_dummyMtl);
        impostor->material = s_dummyMtl;
    }
    if (t.mtl)
        GrMaterialClose(t.mtl);
    HandleClose(t.renderTarget);
    t.mtl          = nullptr;
    t.renderTarget = nullptr;
    t.status       = IMP_STATUS_NOT_AVAILABLE;
    t.useCount     = 0;
    Count(set, t, -1);
}

void ImpostorRerenderAll () {
    ImpostorCache & c = ImpostorGetCache();
    if (!(DeviceCaps() & DEVCAP_RENDER_TARGET_ALPHA)) {
        ImpostorCacheShutdown();
        return;
    }
    if (c.m_enabled && !c.m_freeSheetCount && !c.m_fullSheetCount)
        ImpostorCacheInit(14, 256, 256);
    for (u32 id = 0; id < c.m_targetSetRef.Count(); ++id)
        for (u32 angle = 0; angle < c.m_targetSetRef[id]->numAngles; ++angle) {
            ImpostorTarget & t = c.m_targetSetRef[id]->targets[angle];
            if (t.status == IMP_STATUS_NOT_AVAILABLE)
                continue;
            ASSERT_TEXT(t.mtl, "m_targetSetRef[id]->targets[angle].mtl");
            GrMaterialClose(t.mtl);
            t.mtl = nullptr;
            ImpostorTargetRender(id, angle, c.m_targetSetRef[id]->flags);
        }
}

//============================================================================
// Housekeeping
//============================================================================
// Largest key first; among equal keys the pictures already rendered come
// first (so the pass keeps them rather than others), then by set and angle,
// so that a pass is the same on every run.
static int CompareRank (const void * a, const void * b) {
    const ImpostorRank & x = *(const ImpostorRank *)a;
    const ImpostorRank & y = *(const ImpostorRank *)b;
    if (x.key != y.key)
        return x.key > y.key ? -1 : 1;
    if (x.ready != y.ready)
        return x.ready > y.ready ? -1 : 1;
    if (x.setId != y.setId)
        return x.setId < y.setId ? -1 : 1;
    return x.angle < y.angle ? -1 : x.angle > y.angle ? 1 : 0;
}

void ImpostorBalance (u32 now) {
    ImpostorCache & c = ImpostorGetCache();
    s_ranking.Clear();
    for (u32 id = 0; id < c.m_targetSetRef.Count(); ++id) {
        const ImpostorTargetSet * set = c.m_targetSetRef[id];
        ASSERT_TEXT(set->numAngles == MODEL_IMPOSTOR_ANGLES, "(*imp)->numAngles == MODEL_IMPOSTOR_ANGLES");
        for (u32 angle = 0; angle < MODEL_IMPOSTOR_ANGLES; ++angle) {
            const ImpostorTarget & t = set->targets[angle];
            s_ranking.Add(ImpostorRank { t.useStamp == now && set->count ? t.useCount : 0, id, angle,
                                         t.status != IMP_STATUS_NOT_AVAILABLE });
        }
    }
    qsort(s_ranking.Data(), s_ranking.Count(), sizeof(ImpostorRank), CompareRank);

    const i32 limit = (i32)s_perfCounts[IMP_COUNTER_TARGETS] - 1;
    i32       i     = (i32)s_ranking.Count() - 1;
    auto      ready = [&c](const ImpostorRank & r) {
        return c.m_targetSetRef[r.setId]->targets[r.angle].status != IMP_STATUS_NOT_AVAILABLE;
    };
    for (; i > limit && !s_ranking[(u32)i].key; --i)
        if (ready(s_ranking[(u32)i]))
            ImpostorTargetRelease(s_ranking[(u32)i].setId, s_ranking[(u32)i].angle);
    ImpostorSheetsMoveFree();
    if (i == limit || limit < 1)
        return;
    for (i32 j = 0; j < limit; ++j) {
        const ImpostorRank & wanted = s_ranking[(u32)j];
        if (!wanted.setId || ready(wanted))
            continue;
        bool placed = false;
        for (i32 k = i; k > limit && !placed; --k) {
            if (!ready(s_ranking[(u32)k]))
                continue;
            ImpostorTargetRelease(s_ranking[(u32)k].setId, s_ranking[(u32)k].angle);
            ImpostorSheetsMoveFree();
            if (ImpostorTargetAllocate(wanted.setId, wanted.angle)) {
                placed = true;
                i      = k;
            }
        }
        if (!placed)
            return;
        ImpostorTargetRender(wanted.setId, wanted.angle, c.m_targetSetRef[wanted.setId]->flags);
        ImpostorSheetsMoveFull();
    }
}

void ModelImpostorUpdate (u32 now) {
    ImpostorCache & c = ImpostorGetCache();
    if (GrDeviceIsCreated()) {
        const u32 generation = GrDeviceGetSurfaceGeneration(nullptr);
        if (generation != s_surfaceGeneration) {
            s_surfaceGeneration = generation;
            ImpostorRerenderAll();
        }
    }
    if (!(ModelTimeDiff(now, s_lastPass) > (i32)kHousekeepingTicks))
        return;
    s_lastPass                        = now;
    s_perfCounts[IMP_COUNTER_RENDERS] = 0;
    if (!c.m_allocated)
        return;
    ImpostorSheetsMoveFull();
    ImpostorSheetsMoveFree();
    for (const ImpostorSheetNode & node : c.m_freeSheets)
        if (GrTextureSheetHasRoom(node.sheet, Coord2u { 32, 32 })) {
            c.m_allocated = 0;
            return;
        }
    ImpostorBalance(now);
    c.m_allocated = 0;
}
