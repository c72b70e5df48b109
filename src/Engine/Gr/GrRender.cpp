// GrRender: turns lists of models into sorted draw batches in a device's draw queue.
#include "Engine/Gr/GrRender.h"

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Gr/GrDevInt.h"
#include "Engine/Gr/GrDyn.h"
#include "Engine/Gr/GrGeo.h"
#include "Engine/Gr/GrInt.h"
#include "Engine/Gr/GrLight.h"
#include "Engine/Gr/GrPerf.h"
#include "Engine/Gr/GrTex.h"
#include "Engine/Gr/GrForTest.h"

#include <algorithm>
#include <math.h>
#include <new>
#include <string.h>

// How each sort group orders its submodels.
enum : u32 {
    GR_SORT_TYPE_NONE       = 0,    // group 0: never filed
    GR_SORT_TYPE_NEAR_STATE = 1,    // shaders nearest first, then texture sets nearest first, then state
    GR_SORT_TYPE_FAR_FIRST  = 2,    // submodels farthest first
    GR_SORT_TYPE_STATE      = 3,    // shader, texture set, transform state
};

static const u32 s_sortType[GR_SORTS] = {
    GR_SORT_TYPE_NONE,
    GR_SORT_TYPE_NEAR_STATE, GR_SORT_TYPE_NEAR_STATE, GR_SORT_TYPE_NEAR_STATE,
    GR_SORT_TYPE_FAR_FIRST, GR_SORT_TYPE_FAR_FIRST, GR_SORT_TYPE_FAR_FIRST, GR_SORT_TYPE_FAR_FIRST,
    GR_SORT_TYPE_FAR_FIRST, GR_SORT_TYPE_FAR_FIRST, GR_SORT_TYPE_FAR_FIRST, GR_SORT_TYPE_FAR_FIRST,
    GR_SORT_TYPE_STATE, GR_SORT_TYPE_STATE, GR_SORT_TYPE_STATE,
    GR_SORT_TYPE_FAR_FIRST, GR_SORT_TYPE_FAR_FIRST,
};

#define GR_SORT_STACK 32

// Shared by every device and kept for the whole process, so that a steady
// scene allocates nothing per frame.
static GrSortList *  s_sortLists;
// Nearest depth of each shader and of each texture set, indexed by id.
static TArray<float> s_shaderDepth;
static TArray<float> s_texSetDepth;

//============================================================================
// Orders: each answers whether a is placed after b
//============================================================================
// What the orders read of a submodel, copied side by side so that sorting
// walks one small array instead of jumping between submodel records.
// NEAR_STATE: k0 and k1 are the nearest depths of the shader and of the
// texture set; FAR_FIRST: k0 is the submodel's depth.
struct GrSortEntry {
    float        k0;
    float        k1;
    u32          shaderId;
    u32          texSetId;
    u32          frustumId;
    GrSubmodel * submodel;
};

static TArray<GrSortEntry> s_sortEntries;

// Ids are handed out in order and wrap, so they compare by signed distance.
static inline bool IdAfter (u32 a, u32 b) {
    return (i32)(a - b) > 0;
}

static inline int IdCompare (u32 a, u32 b) {
    i32 diff = (i32)(a - b);
    return (diff > 0) - (diff < 0);
}

static inline int StateCompare (const GrSortEntry & a, const GrSortEntry & b) {
    if (int c = IdCompare(a.shaderId, b.shaderId))
        return c;
    if (int c = IdCompare(a.texSetId, b.texSetId))
        return c;
    return IdCompare(a.frustumId, b.frustumId);
}

// Shader groups nearest first; within a shader, texture sets nearest first;
// equal depths fall back to the ids.
static inline bool AfterNear (const GrSortEntry & a, const GrSortEntry & b) {
    if (a.shaderId != b.shaderId)
        return a.k0 == b.k0 ? IdAfter(a.shaderId, b.shaderId) : a.k0 > b.k0;
    if (a.texSetId != b.texSetId)
        return a.k1 == b.k1 ? IdAfter(a.texSetId, b.texSetId) : a.k1 > b.k1;
    return IdAfter(a.frustumId, b.frustumId);
}

static inline bool AfterFar (const GrSortEntry & a, const GrSortEntry & b) {
    if (a.k0 != b.k0)
        return a.k0 < b.k0;
    return StateCompare(a, b) > 0;
}

static inline bool AfterState (const GrSortEntry & a, const GrSortEntry & b) {
    return StateCompare(a, b) > 0;
}

// Quicksort in place: the middle element is the pivot, the larger part
// waits on the stack and the smaller one is sorted next, so the stack never
// holds more than log2(count) ranges.
template <bool (*After)(const GrSortEntry &, const GrSortEntry &)>
static void SortEntries (GrSortEntry * items, u32 count) {
    struct Range {
        i32 lo, hi;
    };
    Range stack[GR_SORT_STACK];
    u32   depth = 0;
    i32   lo    = 0;
    i32   hi    = (i32)count - 1;
    for (;;) {
        while (lo < hi) {
            const GrSortEntry pivot = items[lo + (hi - lo) / 2];
            i32               i     = lo;
            i32               j     = hi;
            while (i <= j) {
                while (After(pivot, items[i]))
                    ++i;
                while (After(items[j], pivot))
                    --j;
                if (i <= j) {
                    GrSortEntry swap = items[i];
                    items[i]         = items[j];
                    items[j]         = swap;
                    ++i;
                    --j;
                }
            }
            ASSERT(depth < GR_SORT_STACK);
            if (j - lo > hi - i) {
                stack[depth++] = {lo, j};
                lo             = i;
            }
            else {
                stack[depth++] = {i, hi};
                hi             = j;
            }
        }
        if (!depth)
            break;
        --depth;
        lo = stack[depth].lo;
        hi = stack[depth].hi;
    }
}

static void SortGroup (GrSortList & list, u32 sortType) {
    u32 count = list.Count();
    s_sortEntries.SetCount(count);
    GrSortEntry * entries     = s_sortEntries.Data();
    GrSubmodel ** items       = list.Data();
    const float * shaderDepth = s_shaderDepth.Data();
    const float * texSetDepth = s_texSetDepth.Data();
    for (u32 i = 0; i < count; ++i) {
        GrSubmodel *  submodel = items[i];
        GrSortEntry & entry    = entries[i];
        entry.shaderId         = submodel->shaderId;
        entry.texSetId         = submodel->texSetId;
        entry.frustumId        = submodel->frustumId;
        entry.submodel         = submodel;
        if (sortType == GR_SORT_TYPE_NEAR_STATE) {
            entry.k0 = shaderDepth[submodel->shaderId];
            entry.k1 = texSetDepth[submodel->texSetId];
        }
        else {
            entry.k0 = submodel->depth;
            entry.k1 = 0.0f;
        }
    }
    switch (sortType) {
        case GR_SORT_TYPE_NEAR_STATE:
            SortEntries<AfterNear>(entries, count);
            break;
        case GR_SORT_TYPE_FAR_FIRST:
            SortEntries<AfterFar>(entries, count);
            break;
        case GR_SORT_TYPE_STATE:
            SortEntries<AfterState>(entries, count);
            break;
        DEFAULT_FATAL(sortType);
    }
    for (u32 i = 0; i < count; ++i)
        items[i] = entries[i].submodel;
}

//============================================================================
// Depth keys
//============================================================================
static inline void CoverId (TArray<float> & keys, u32 id, float fill) {
    u32 count = keys.Count();
    if (id < count)
        return;
    keys.SetCount(id + 1);
    for (float * key = keys.Data() + count; key != keys.end(); ++key)
        *key = fill;
}

static void UpdateDepthKeys (u32 flags) {
    if (flags & GR_RENDER_KEEP_DEPTHS) {
        // Ids met for the first time sort as nearest of all.
        for (u32 group = 1; group < GR_SORTS; ++group) {
            for (const GrSubmodel * submodel : s_sortLists[group]) {
                CoverId(s_shaderDepth, submodel->shaderId, 0.0f);
                CoverId(s_texSetDepth, submodel->texSetId, 0.0f);
            }
        }
        return;
    }

    for (float & key : s_shaderDepth)
        key = INFINITY;
    for (float & key : s_texSetDepth)
        key = INFINITY;
    for (u32 group = 1; group < GR_SORTS; ++group) {
        for (const GrSubmodel * submodel : s_sortLists[group]) {
            CoverId(s_shaderDepth, submodel->shaderId, INFINITY);
            CoverId(s_texSetDepth, submodel->texSetId, INFINITY);
            float * shaderKey = s_shaderDepth.Data() + submodel->shaderId;
            float * texSetKey = s_texSetDepth.Data() + submodel->texSetId;
            if (submodel->depth < *shaderKey)
                *shaderKey = submodel->depth;
            if (submodel->depth < *texSetKey)
                *texSetKey = submodel->depth;
        }
    }
}

//============================================================================
// Batches
//============================================================================
// The most one submodel adds to a batch: a shader, a material and a draw record.
#define DX_BATCH_BYTES_PER_SUBMODEL (sizeof(DdiCmdBatchShader) + sizeof(DdiCmdBatchMaterial) + sizeof(DdiCmdBatchDraw))
static_assert(sizeof(DdiCmdBatchShader) % DDI_RECORD_ALIGN == 0 && sizeof(DdiCmdBatchMaterial) % DDI_RECORD_ALIGN == 0
                  && sizeof(DdiCmdBatchDraw) % DDI_RECORD_ALIGN == 0 && sizeof(DdiCmdDrawBatch) % DDI_RECORD_ALIGN == 0,
              "batch records are laid end to end without padding");

static inline bool IsLit (const CGrDevice * device, const GrSubmodel * submodel) {
    if (!device->m_debug && !(submodel->shaderFlags & 0x80000))
        return false;
    return submodel->dynamicId == DDI_INVALID_ID || (submodel->dynamic->GetState() & GR_DYN_STATE_LIT);
}

// Steps through the chain of group arrays: a null entry is followed by the
// next group's first entry (or null at the end).
static inline GrSubmodel ** ChainNext (GrSubmodel ** at) {
    ++at;
    if (!*at)
        at = (GrSubmodel **)at[1];
    return at;
}

// One batch: as many submodels from `start` as the lights allow (always at
// least one), each preceded by the shader and material records that change.
// The lights are chosen first: a light that takes a slot appends its record
// to the same queue, which must come before the batch that uses it. The
// queue then grows once for the most the batch could take and gives back
// what it did not use. Answers where the next batch starts (null at the end)
// and lowers *remaining by the submodels written.
static GrSubmodel ** WriteBatch (CGrDevice * device, GrSubmodel ** start, u32 * remaining, u32 ambient) {
    GrLightBatch  lights = {};
    u32           count  = 0;
    GrSubmodel ** end    = start;
    for (; end; end = ChainNext(end), ++count) {
        GrSubmodel * submodel = *end;
        if (!IsLit(device, submodel)) {
            submodel->lightMask = 0;
            continue;
        }
        u32 flag = 0;
        if (!GrLightCollect(device->m_id, submodel->lights, submodel->lightsExtra, &submodel->bound, 1,
                            &submodel->lightMask, &lights, &flag)
            && count)
            break;
    }

    TArray<u8> & bytes = device->m_queues[GR_QUEUE_DRAW].bytes;
    u32          base  = bytes.Count();
    u8 *         out   = bytes.GrowBy(sizeof(DdiCmdDrawBatch) + count * DX_BATCH_BYTES_PER_SUBMODEL);

    DdiCmdDrawBatch * header = (DdiCmdDrawBatch *)out;
    header->hdr              = {sizeof(DdiCmdDrawBatch), DDI_CMD_DRAW_BATCH};
    header->ambient          = ambient;
    u32 batchBytesOffset     = base + sizeof(DdiCmdDrawBatch);
    ASSERT(batchBytesOffset);
    out += sizeof(DdiCmdDrawBatch);

    u32 lastShader    = DDI_INVALID_ID;
    u32 lastTexSet    = DDI_INVALID_ID;
    u32 lastSortOrder = 0;
    u32 run           = 0;
    for (GrSubmodel ** at = start; at != end; at = ChainNext(at)) {
        GrSubmodel * submodel = *at;

        // A debug look draws the submodel with its own material state, chosen by the draw's class.
        u32 shaderId      = submodel->shaderId;
        u32 shaderFlags   = submodel->shaderFlags;
        u32 texSetId      = submodel->texSetId;
        u32 materialFlags = submodel->materialFlags;
        if (device->m_debug)
            GrDebugSubstitute(device->m_debug, &shaderId, &shaderFlags, &texSetId, &materialFlags);

        if (shaderId != lastShader) {
            DdiCmdBatchShader * shader = (DdiCmdBatchShader *)out;
            shader->hdr                = {sizeof(DdiCmdBatchShader), DDI_CMD_BATCH_SHADER};
            shader->shaderId           = shaderId;
            shader->shaderFlags        = shaderFlags;
            lastShader                 = shaderId;
            out += sizeof(DdiCmdBatchShader);
        }
        if (texSetId != lastTexSet) {
            DdiCmdBatchMaterial * material = (DdiCmdBatchMaterial *)out;
            material->hdr                  = {sizeof(DdiCmdBatchMaterial), DDI_CMD_BATCH_MATERIAL};
            material->textureSetId         = texSetId;
            // The debug looks' sets were never queued, so they have no depth of their own.
            material->nearestDepth         = texSetId < s_texSetDepth.Count() ? s_texSetDepth.Data()[texSetId] : 0.0f;
            lastTexSet                     = texSetId;
            out += sizeof(DdiCmdBatchMaterial);
        }
        // Within a run the back-end may regroup draws by vertex buffer; a
        // farthest-first group must keep every draw in its place.
        if (submodel->sortOrder != lastSortOrder || s_sortType[submodel->sortOrder] == GR_SORT_TYPE_FAR_FIRST)
            ++run;
        lastSortOrder = submodel->sortOrder;

        bool              dynamic = submodel->dynamicId != DDI_INVALID_ID;
        DdiCmdBatchDraw * draw    = (DdiCmdBatchDraw *)out;
        draw->hdr           = {sizeof(DdiCmdBatchDraw), dynamic ? (u32)DDI_CMD_BATCH_DRAW_DYNAMIC : (u32)DDI_CMD_BATCH_DRAW};
        draw->modelId       = submodel->modelId;
        draw->submodel      = submodel->index;
        draw->geosetId      = dynamic ? submodel->dynamicId : submodel->geosetId;
        draw->transformId   = submodel->frustumId;
        draw->materialFlags = materialFlags;
        draw->color         = (materialFlags & GR_MATERIAL_HALF_COLOR) ? (submodel->color >> 1) & 0x7F7F7F7F
                                                                                  : submodel->color;
        draw->run           = run;
        draw->lightMask     = submodel->lightMask;
        draw->params        = submodel->params.Data();
        draw->paramCount    = submodel->params.Count();
        draw->pad           = 0;
        out += sizeof(DdiCmdBatchDraw);
    }

    u32 used      = (u32)(out - bytes.Data());
    header->total = used - base;
    bytes.Trim(used);
    *remaining -= count;
    return end;
}

//============================================================================
// The render call
//============================================================================
static CGrDevice * BeginRender (HGrDevice device, u32 modelCount) {
    CGrDevice * ptr = GrDeviceLookup(device);
    // A queue being sent cannot take a batch: its records would move to
    // another queue while the batch's total counts them here.
    ASSERT(ptr->m_queueFlushing != GR_QUEUE_DRAW);
    GrDeviceOpenFrame(ptr);

    GrPerfCount(GR_COUNTER_MODEL_RENDERS, 1);
    GrPerfCount(GR_COUNTER_MODELS_RENDERED, modelCount);

    if (!s_sortLists)
        s_sortLists = new GrSortList[GR_SORTS];
    for (u32 group = 0; group < GR_SORTS; ++group)
        s_sortLists[group].Clear();
    return ptr;
}

static void EndRender (CGrDevice * device, u32 flags) {
    UpdateDepthKeys(flags);
    ASSERT_TEXT(!s_sortLists[GR_SORT_DEFAULT].Count(), "!array[GR_SORT_DEFAULT].Count()");

    for (u32 sortGroup = 1; sortGroup < GR_SORTS; ++sortGroup) {
        GrSortList & list = s_sortLists[sortGroup];
        if (list.Count() < 2)
            continue;
        switch (s_sortType[sortGroup]) {
            case GR_SORT_TYPE_NEAR_STATE:
            case GR_SORT_TYPE_FAR_FIRST:
            case GR_SORT_TYPE_STATE:
                SortGroup(list, s_sortType[sortGroup]);
                break;
            DEFAULT_FATAL(s_sortType[sortGroup]);
        }
    }

    // Chain the non-empty groups, highest first so that each link points at
    // arrays that no longer grow.
    GrSubmodel ** next      = nullptr;
    u32           remaining = 0;
    for (u32 group = GR_SORTS - 1; group >= 1; --group) {
        GrSortList & list = s_sortLists[group];
        if (!list.Count())
            continue;
        remaining += list.Count();
        list.Add(nullptr);
        list.Add((GrSubmodel *)next);
        next = list.Data();
    }
    if (!next)
        return;

    u32 ambient = GrLightGetAmbient();
    for (GrSubmodel ** at = next; at;)
        at = WriteBatch(device, at, &remaining, ambient);
    ASSERT(!remaining);
}

void GrDeviceRenderModels (HGrDevice device, u32 modelCount, const HGrModel models[], u32 flags) {
    CGrDevice * ptr = BeginRender(device, modelCount);
    for (u32 i = 0; i < modelCount; ++i) {
        CGrModel * model = IGrModelFromHandle(models[i]);
        GrModelQueueForRender(ptr->m_id, model, ptr->m_triangles, GR_SORT_GROUPS, 0xFFFFFFFF, flags & 0xFF,
                              s_sortLists);
    }
    EndRender(ptr, flags);
}

void GrDeviceRenderSubmodelsForTest (HGrDevice device, u32 count, GrSubmodel * const submodels[], u32 flags) {
    CGrDevice * ptr = BeginRender(device, 0);
    for (u32 i = 0; i < count; ++i) {
        ASSERT_TEXT(submodels[i]->sortOrder < GR_SORTS, "submodel->sortOrder < GR_SORTS");
        s_sortLists[submodels[i]->sortOrder].Add(submodels[i]);
    }
    EndRender(ptr, flags);
}

//============================================================================
// Memos
//============================================================================
enum : u32 {
    MEMO_EMPTY = 0,     // nothing known
    MEMO_SEEN  = 1,     // called once since it was last emptied; the next call is kept
    MEMO_KEPT  = 2,     // holds a call's filing and batch
};

#define MEMO_RECORD_WORDS (sizeof(GrSubmodel) / sizeof(u64))
static_assert(sizeof(GrSubmodel) % sizeof(u64) == 0, "a submodel record compares word by word");

// One model as the kept call found it.
struct GrMemoModel {
    CGrModel *         model;
    CGrFrustum *       frustum;
    u32                frustumStamp;
    u32                refused;
    CGrLightZone *     lights;
    CGrLightZone *     lightsExtra;
    const GrSubmodel * submodels;
    u32                submodelCount;
    u32                sortGroup;
    u32                filedCount;
};

// One submodel: its record after the call (what the call read and wrote of
// it), and what the call read of its material and geometry.
struct GrMemoSubmodel {
    u64 record[MEMO_RECORD_WORDS];
    u32 ready;          // enabled, and its material ready
    u32 triangles;      // counted when ready
    u32 vertices;
    u32 filed;
};

struct GrMemoKey {
    u32   id;
    float depth;
};

struct GrRenderMemo {
    u32                    state = MEMO_EMPTY;
    u32                    flags = 0;
    CGrDevice *            device = nullptr;
    u32                    ambient = 0;
    TArray<HGrModel>       handles;
    TArray<CGrModel *>     models;          // each counted as cached
    TArray<GrMemoModel>    modelInfo;
    TArray<GrMemoSubmodel> submodels;       // of the models that were not refused, in order
    TArray<CIGrMaterial *> materials;       // of the filed submodels, each once
    TArray<u32>            textureIds;      // what they mark used, while the generation and quality hold
    u32                    generation = 0;
    u32                    quality    = 0;
    TArray<u32>            filedTriangles;  // of each filed submodel, in queue order
    u32                    groupTriangles[GR_SORT_GROUPS] = {};
    u32                    mostTriangles = 0;   // of one filed submodel
    TArray<GrMemoKey>      shaderKeys;
    TArray<GrMemoKey>      texSetKeys;
    TArray<u8>             batch;           // the draw queue's bytes the call wrote
    u32                    considered = 0;
    u32                    filed      = 0;
    u32                    triangles  = 0;
    u32                    vertices   = 0;
};

static void SubmodelCounts (const GrSubmodel & submodel, u32 * triangles, u32 * vertices) {
    if (submodel.geoset) {
        *triangles = submodel.geoset->data->indices.Count() / 3;
        *vertices  = submodel.geoset->data->usedVertexCount;
    }
    else {
        u32 indexCount = submodel.dynamic->GetIndexCount();
        *vertices      = submodel.dynamic->GetVertexCount();
        *triangles     = (indexCount ? indexCount : *vertices) / 3;
    }
}

static bool SameRecord (const GrSubmodel & submodel, const u64 * record) {
    u64 words[MEMO_RECORD_WORDS];
    memcpy(words, (const void *)&submodel, sizeof(words));
    u64 diff = 0;
    for (u32 i = 0; i < MEMO_RECORD_WORDS; ++i)
        diff |= words[i] ^ record[i];
    return !diff;
}

GrRenderMemo * GrRenderMemoCreate () {
    return new GrRenderMemo;
}

void GrRenderMemoReset (GrRenderMemo * memo) {
    for (CGrModel * model : memo->models) {
        ASSERT_TEXT(model->m_cachedCount, "m_cachedCount");
        --model->m_cachedCount;
    }
    memo->models.Clear();
    memo->handles.Clear();
    memo->modelInfo.Clear();
    memo->submodels.Clear();
    memo->materials.Clear();
    memo->textureIds.Clear();
    memo->filedTriangles.Clear();
    memo->shaderKeys.Clear();
    memo->texSetKeys.Clear();
    memo->batch.Clear();
    memo->state = MEMO_EMPTY;
}

void GrRenderMemoDestroy (GrRenderMemo * memo) {
    if (!memo)
        return;
    GrRenderMemoReset(memo);
    delete memo;
}

// Whether queueing the models now would file the same submodels in the same
// order and write the same batch as the kept call did. Reads only what the
// full path reads first (the combined bounds and materials' readiness are
// brought up to date as it would).
static bool MemoHolds (const GrRenderMemo * memo, const CGrDevice * device, u32 modelCount, const HGrModel models[],
                       u32 flags, u32 * work) {
    if (memo->flags != flags || memo->device != device || device->m_debug || memo->handles.Count() != modelCount
        || memo->ambient != GrLightGetAmbient())
        return false;
    const HGrModel *       handles      = memo->handles.Data();
    const GrMemoModel *    info         = memo->modelInfo.Data();
    const GrMemoSubmodel * kept         = memo->submodels.Data();
    const CGrFrustum *     checked      = nullptr;
    for (u32 i = 0; i < modelCount; ++i) {
        // A cached model cannot be closed, so its address names no other.
        if (models[i] != handles[i] || models[i]->object != static_cast<CRefObj *>(info[i].model))
            return false;
        CGrModel * model = info[i].model;
        if (model->m_refused != info[i].refused)
            return false;
        if (model->m_refused)
            continue;
        IGrModelUpdateCombined(model);
        if (model->m_frustum != info[i].frustum || model->m_lights != info[i].lights
            || model->m_lightsExtra != info[i].lightsExtra || model->m_sortGroup != info[i].sortGroup
            || model->m_submodel.Data() != info[i].submodels || model->m_submodel.Count() != info[i].submodelCount)
            return false;
        if (model->m_frustum != checked) {
            if (GrFrustumGetStamp(model->m_frustum) != info[i].frustumStamp)
                return false;
            checked = model->m_frustum;
        }
        *work += model->m_textureTransforms.Count() + model->m_worldToCombined.Count();
        for (const GrSubmodel & submodel : model->m_submodel) {
            if (!SameRecord(submodel, kept->record))
                return false;
            u32 ready = submodel.enabled && GrMaterialObjIsReady(submodel.material);
            if (ready != kept->ready)
                return false;
            if (ready) {
                u32 triangles, vertices;
                SubmodelCounts(submodel, &triangles, &vertices);
                if (triangles != kept->triangles || vertices != kept->vertices)
                    return false;
            }
            ++kept;
        }
    }
    return true;
}

// The group's triangle total as the full path leaves it, adding one filed
// submodel at a time: float sums depend on their order, unless every partial
// sum is a whole number a float holds exactly, or every addend is below half
// a unit of the total's last place and so leaves it as it is (the running
// total soon gets there).
static void AddGroupTriangles (const GrRenderMemo * memo, CGrDevice * device, u32 group) {
    u32     sum   = memo->groupTriangles[group];
    float & total = device->m_triangles[group];
    if (!sum)
        return;
    if (total >= 0.0f && total == floorf(total) && (double)total + sum <= 16777216.0) {
        total += (float)sum;
        return;
    }
    if (total >= 0.0f && 2.0 * memo->mostTriangles < (double)nextafterf(total, INFINITY) - total)
        return;
    const u32 * triangles = memo->filedTriangles.Data();
    for (const GrMemoModel & info : memo->modelInfo) {
        if (info.sortGroup == group)
            for (u32 s = 0; s < info.filedCount; ++s)
                total += (float)triangles[s];
        triangles += info.filedCount;
    }
}

// The side effects of the full path, from what the memo kept.
static void MemoReplay (const GrRenderMemo * memo, CGrDevice * device, u32 work) {
    GrModelHoldForRender(device->m_id, memo->models.Count(), memo->models.Data());
    for (u32 group = 0; group < GR_SORT_GROUPS; ++group)
        AddGroupTriangles(memo, device, group);
    static const u32 counters[] = { GR_COUNTER_TRIANGLES_QUEUED, GR_COUNTER_VERTICES_QUEUED,
                                    GR_COUNTER_SUBMODELS_CONSIDERED, GR_COUNTER_SUBMODELS_QUEUED,
                                    GR_COUNTER_MODEL_WORK };
    const u32 amounts[] = { memo->triangles, memo->vertices, memo->considered, memo->filed, work };
    GrPerfCountEach(5, counters, amounts);

    // Marking a texture used twice marks it once: the kept ids will do while
    // the materials' sets name the same ones.
    if (memo->materials.Count()) {
        u32 quality = GrDeviceGetQualityLevel(device);
        if (quality == memo->quality && IGrTextureGetGeneration() == memo->generation)
            GrIdMarkUsed(device->m_id, memo->textureIds.Count(), memo->textureIds.Data(), 0xFFFFFFFFu, 0.0f);
        else
            for (CIGrMaterial * material : memo->materials)
                GrMaterialMarkTexturesUsed(material, device->m_id, quality, 0.0f);
    }

    // The depth keys as the full path leaves them: only this call's ids have one.
    for (float & key : s_shaderDepth)
        key = INFINITY;
    for (float & key : s_texSetDepth)
        key = INFINITY;
    for (const GrMemoKey & key : memo->shaderKeys)
        s_shaderDepth[key.id] = key.depth;
    for (const GrMemoKey & key : memo->texSetKeys)
        s_texSetDepth[key.id] = key.depth;

    if (memo->batch.Count())
        device->m_queues[GR_QUEUE_DRAW].bytes.Append(memo->batch.Data(), memo->batch.Count());
}

static bool KeyBefore (const GrMemoKey & a, const GrMemoKey & b) {
    return a.id < b.id;
}

static bool SameKeyId (const GrMemoKey & a, const GrMemoKey & b) {
    return a.id == b.id;
}

// Keeps the call just made, when its result is a function of what MemoHolds
// compares: no lit submodel (the lights append to the queue and depend on the
// scene), no debug look, depths not carried over from another call.
static void MemoKeep (GrRenderMemo * memo, CGrDevice * device, u32 base, u32 modelCount, const HGrModel models[],
                      u32 flags) {
    GrRenderMemoReset(memo);
    TArray<u8> & bytes = device->m_queues[GR_QUEUE_DRAW].bytes;
    if ((flags & GR_RENDER_KEEP_DEPTHS) || device->m_debug || bytes.Count() < base)
        return;

    // The filed submodels are the sort lists' entries, each list ending in a
    // null and the link to the next.
    TArray<const GrSubmodel *> filed;
    for (u32 group = 1; group < GR_SORTS; ++group) {
        const GrSortList & list = s_sortLists[group];
        if (list.Count() >= 2)
            filed.Append(list.Data(), list.Count() - 2);
    }
    for (const GrSubmodel * submodel : filed)
        if (submodel->shaderFlags & 0x80000)
            return;
    std::sort(filed.begin(), filed.end());

    memo->flags   = flags;
    memo->device  = device;
    memo->ambient = GrLightGetAmbient();
    memo->handles.Append(models, modelCount);
    memo->models.SetCount(modelCount);
    memo->modelInfo.SetCount(modelCount);
    memo->considered = memo->filed = memo->triangles = memo->vertices = 0;
    for (u32 & sum : memo->groupTriangles)
        sum = 0;
    memo->mostTriangles = 0;
    for (u32 i = 0; i < modelCount; ++i) {
        CGrModel * model = IGrModelFromHandle(models[i]);
        ++model->m_cachedCount;
        memo->models[i]     = model;
        GrMemoModel & info  = memo->modelInfo[i];
        info.model          = model;
        info.frustum        = model->m_frustum;
        info.frustumStamp   = model->m_frustum ? GrFrustumGetStamp(model->m_frustum) : 0;
        info.refused        = model->m_refused;
        info.lights         = model->m_lights;
        info.lightsExtra    = model->m_lightsExtra;
        info.submodels      = model->m_submodel.Data();
        info.submodelCount  = model->m_submodel.Count();
        info.sortGroup      = model->m_sortGroup;
        info.filedCount     = 0;
        if (model->m_refused)
            continue;
        memo->considered += model->m_submodel.Count();
        for (const GrSubmodel & submodel : model->m_submodel) {
            GrMemoSubmodel * kept = memo->submodels.PushSlot();
            memcpy(kept->record, (const void *)&submodel, sizeof(kept->record));
            kept->ready     = submodel.enabled && GrMaterialObjIsReady(submodel.material);
            kept->triangles = 0;
            kept->vertices  = 0;
            if (kept->ready)
                SubmodelCounts(submodel, &kept->triangles, &kept->vertices);
            kept->filed = std::binary_search(filed.begin(), filed.end(), &submodel);
            if (!kept->filed)
                continue;
            ++memo->filed;
            ++info.filedCount;
            memo->filedTriangles.Add(kept->triangles);
            memo->mostTriangles = std::max(memo->mostTriangles, kept->triangles);
            if (info.sortGroup < GR_SORT_GROUPS)
                memo->groupTriangles[info.sortGroup] += kept->triangles;
            memo->triangles += kept->triangles;
            memo->vertices += kept->vertices;
            if (!memo->materials.Count() || memo->materials[memo->materials.Count() - 1] != submodel.material)
                memo->materials.Add(submodel.material);
            memo->shaderKeys.Add(GrMemoKey { submodel.shaderId, s_shaderDepth[submodel.shaderId] });
            memo->texSetKeys.Add(GrMemoKey { submodel.texSetId, s_texSetDepth[submodel.texSetId] });
        }
    }
    for (TArray<GrMemoKey> * keys : { &memo->shaderKeys, &memo->texSetKeys }) {
        std::sort(keys->begin(), keys->end(), KeyBefore);
        GrMemoKey * end = std::unique(keys->begin(), keys->end(), SameKeyId);
        keys->SetCount((u32)(end - keys->begin()));
    }
    memo->quality = GrDeviceGetQualityLevel(device);
    for (CIGrMaterial * material : memo->materials)
        GrMaterialGetUsedTextureIds(material, memo->quality, &memo->textureIds);
    memo->generation = IGrTextureGetGeneration();
    TArray<u32> & ids = memo->textureIds;
    std::sort(ids.begin(), ids.end());
    ids.SetCount((u32)(std::unique(ids.begin(), ids.end()) - ids.begin()));
    memo->batch.Append(bytes.Data() + base, bytes.Count() - base);
    memo->state = MEMO_KEPT;
}

void GrDeviceRenderModelsMemo (HGrDevice device, GrRenderMemo * memo, u32 modelCount, const HGrModel models[],
                               u32 flags) {
    ASSERT_TEXT(memo, "memo");
    CGrDevice * ptr = BeginRender(device, modelCount);
    u32 work = 0;
    if (memo->state == MEMO_KEPT && MemoHolds(memo, ptr, modelCount, models, flags, &work)) {
        MemoReplay(memo, ptr, work);
        return;
    }
    u32 base = ptr->m_queues[GR_QUEUE_DRAW].bytes.Count();
    for (u32 i = 0; i < modelCount; ++i) {
        CGrModel * model = IGrModelFromHandle(models[i]);
        GrModelQueueForRender(ptr->m_id, model, ptr->m_triangles, GR_SORT_GROUPS, 0xFFFFFFFF, flags & 0xFF,
                              s_sortLists);
    }
    EndRender(ptr, flags);
    if (memo->state == MEMO_SEEN)
        MemoKeep(memo, ptr, base, modelCount, models, flags);
    else {
        GrRenderMemoReset(memo);
        memo->state = MEMO_SEEN;
    }
}
