// GrRender: turns lists of models into sorted draw batches in a device's draw queue.
#include "Engine/Gr/GrRender.h"

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Assert.h"
#include "Engine/Gr/GrDevInt.h"
#include "Engine/Gr/GrDyn.h"
#include "Engine/Gr/GrInt.h"
#include "Engine/Gr/GrLight.h"
#include "Engine/Gr/GrPerf.h"

#include <math.h>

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
// Ids are handed out in order and wrap, so they compare by signed distance.
static inline bool IdAfter (u32 a, u32 b) {
    return (i32)(a - b) > 0;
}

// Equal keys (ids met in neither order) fall through to the next id.
static inline int IdCompare (u32 a, u32 b) {
    i32 diff = (i32)(a - b);
    return (diff > 0) - (diff < 0);
}

static bool AfterNear (const GrSubmodel * a, const GrSubmodel * b) {
    if (a->shaderId != b->shaderId) {
        float da = s_shaderDepth.Data()[a->shaderId];
        float db = s_shaderDepth.Data()[b->shaderId];
        if (da == db)
            return IdAfter(a->shaderId, b->shaderId);
        return da > db;
    }
    if (a->texSetId != b->texSetId) {
        float da = s_texSetDepth.Data()[a->texSetId];
        float db = s_texSetDepth.Data()[b->texSetId];
        if (da == db)
            return IdAfter(a->texSetId, b->texSetId);
        return da > db;
    }
    return IdAfter(a->frustumId, b->frustumId);
}

static inline int StateCompare (const GrSubmodel * a, const GrSubmodel * b) {
    if (int c = IdCompare(a->shaderId, b->shaderId))
        return c;
    if (int c = IdCompare(a->texSetId, b->texSetId))
        return c;
    return IdCompare(a->frustumId, b->frustumId);
}

static bool AfterFar (const GrSubmodel * a, const GrSubmodel * b) {
    if (a->depth != b->depth)
        return a->depth < b->depth;
    return StateCompare(a, b) > 0;
}

static bool AfterState (const GrSubmodel * a, const GrSubmodel * b) {
    return StateCompare(a, b) > 0;
}

// Quicksort in place: the middle element is the pivot, the larger part
// waits on the stack and the smaller one is sorted next, so the stack never
// holds more than log2(count) ranges.
template <bool (*After)(const GrSubmodel *, const GrSubmodel *)>
static void SortSubmodels (GrSubmodel ** items, u32 count) {
    struct Range {
        i32 lo, hi;
    };
    Range stack[GR_SORT_STACK];
    u32   depth = 0;
    i32   lo    = 0;
    i32   hi    = (i32)count - 1;
    for (;;) {
        while (lo < hi) {
            const GrSubmodel * pivot = items[lo + (hi - lo) / 2];
            i32                i     = lo;
            i32                j     = hi;
            while (i <= j) {
                while (After(pivot, items[i]))
                    ++i;
                while (After(items[j], pivot))
                    --j;
                if (i <= j) {
                    GrSubmodel * swap = items[i];
                    items[i]          = items[j];
                    items[j]          = swap;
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
static DdiCommand * Append (CGrDevice * device, u32 bytes, u32 type) {
    DdiCommand * command = GrDeviceQueueAppend(device, GR_QUEUE_DRAW, bytes);
    command->type        = type;
    return command;
}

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

// Fits as many submodels from `start` as the lights allow into one batch
// (always at least one); answers how many.
static u32 CollectBatchLights (CGrDevice * device, GrSubmodel ** start) {
    GrLightBatch   batch = {};
    u32            count = 0;
    for (GrSubmodel ** at = start; at; at = ChainNext(at), ++count) {
        GrSubmodel * submodel = *at;
        if (!IsLit(device, submodel)) {
            submodel->lightMask = 0;
            continue;
        }
        u32 flag = 0;
        if (!GrLightCollect(device->m_id, submodel->lights, submodel->lightsExtra, &submodel->bound, 1,
                            &submodel->lightMask, &batch, &flag)
            && count)
            break;
    }
    return count;
}

static GrSubmodel ** WriteBatch (CGrDevice * device, GrSubmodel ** start, u32 count, u32 ambient) {
    DdiCmdDrawBatch * header = (DdiCmdDrawBatch *)Append(device, sizeof(DdiCmdDrawBatch), DDI_CMD_DRAW_BATCH);
    header->ambient          = ambient;
    header->total            = 0;
    // The queue may move while the batch grows: remember where the header ends.
    TArray<u8> & bytes            = device->m_queues[GR_QUEUE_DRAW].bytes;
    u32          batchBytesOffset = bytes.Count();
    ASSERT(batchBytesOffset);

    u32            lastShader    = DDI_INVALID_ID;
    u32            lastTexSet    = DDI_INVALID_ID;
    u32            lastSortOrder = 0;
    u32            run           = 0;
    GrSubmodel **  at            = start;
    for (u32 n = 0; n < count; ++n, at = ChainNext(at)) {
        const GrSubmodel * submodel = *at;
        if (submodel->shaderId != lastShader) {
            DdiCmdBatchShader * shader =
                (DdiCmdBatchShader *)Append(device, sizeof(DdiCmdBatchShader), DDI_CMD_BATCH_SHADER);
            shader->shaderId    = submodel->shaderId;
            shader->shaderFlags = submodel->shaderFlags;
            lastShader          = submodel->shaderId;
        }
        if (submodel->texSetId != lastTexSet) {
            DdiCmdBatchMaterial * material =
                (DdiCmdBatchMaterial *)Append(device, sizeof(DdiCmdBatchMaterial), DDI_CMD_BATCH_MATERIAL);
            material->textureSetId = submodel->texSetId;
            material->nearestDepth = s_texSetDepth.Data()[submodel->texSetId];
            lastTexSet             = submodel->texSetId;
        }
        // Within a run the back-end may regroup draws by vertex buffer; a
        // farthest-first group must keep every draw in its place.
        if (submodel->sortOrder != lastSortOrder || s_sortType[submodel->sortOrder] == GR_SORT_TYPE_FAR_FIRST)
            ++run;
        lastSortOrder = submodel->sortOrder;

        bool            dynamic = submodel->dynamicId != DDI_INVALID_ID;
        DdiCmdBatchDraw * draw  = (DdiCmdBatchDraw *)Append(
            device, sizeof(DdiCmdBatchDraw), dynamic ? DDI_CMD_BATCH_DRAW_DYNAMIC : DDI_CMD_BATCH_DRAW);
        draw->modelId       = submodel->modelId;
        draw->submodel      = submodel->index;
        draw->geosetId      = dynamic ? submodel->dynamicId : submodel->geosetId;
        draw->transformId   = submodel->frustumId;
        draw->materialFlags = submodel->materialFlags;
        draw->color         = (submodel->materialFlags & GR_MATERIAL_HALF_COLOR) ? (submodel->color >> 1) & 0x7F7F7F7F
                                                                                  : submodel->color;
        draw->run           = run;
        draw->lightMask     = submodel->lightMask;
        draw->params        = submodel->params.Data();
        draw->paramCount    = submodel->params.Count();
        draw->pad           = 0;
    }

    header        = (DdiCmdDrawBatch *)(bytes.Data() + batchBytesOffset - sizeof(DdiCmdDrawBatch));
    header->total = bytes.Count() - batchBytesOffset + sizeof(DdiCmdDrawBatch);
    return at;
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
                SortSubmodels<AfterNear>(list.Data(), list.Count());
                break;
            case GR_SORT_TYPE_FAR_FIRST:
                SortSubmodels<AfterFar>(list.Data(), list.Count());
                break;
            case GR_SORT_TYPE_STATE:
                SortSubmodels<AfterState>(list.Data(), list.Count());
                break;
            DEFAULT_FATAL(s_sortType[sortGroup]);
        }
    }

    // Chain the non-empty groups, highest first so that each link points at
    // arrays that no longer grow.
    GrSubmodel ** next = nullptr;
    for (u32 group = GR_SORTS - 1; group >= 1; --group) {
        GrSortList & list = s_sortLists[group];
        if (!list.Count())
            continue;
        list.Add(nullptr);
        list.Add((GrSubmodel *)next);
        next = list.Data();
    }
    if (!next)
        return;

    u32 ambient = GrLightGetAmbient();
    for (GrSubmodel ** at = next; at;) {
        u32 count = CollectBatchLights(device, at);
        at        = WriteBatch(device, at, count, ambient);
    }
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
