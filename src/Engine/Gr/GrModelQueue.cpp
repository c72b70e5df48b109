// GrModelQueue: the models each device renders in a sub-frame, and the filing of their visible submodels into sort lists.
#include "Engine/Gr/GrInt.h"

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Assert.h"
#include "Engine/Gr/GrBound.h"
#include "Engine/Gr/GrDyn.h"
#include "Engine/Gr/GrGeo.h"
#include "Engine/Gr/GrPerf.h"
#include "Engine/Gr/GrRender.h"
#include "Engine/Gr/GrTrans.h"

// Per device index: the models queued since the device last closed a
// sub-frame. Each holds a render reference so that its submodel records
// stay put until the back-end has drawn them.
static TArray<TArray<CGrModel *>> s_renderLists(4);

void GrModelQueueForRender (u32 deviceIndex, CGrModel * model, float * groupTotals, u32 groupCount, u32 groupMask,
                            u32 flags, GrSortList * sortLists) {
    ++model->m_renderRefCount;
    if (deviceIndex >= s_renderLists.Count())
        s_renderLists.SetCount(deviceIndex + 1);
    s_renderLists[deviceIndex].Add(model);

    // Any group is accepted; its bit of the mask is taken modulo 32.
    if (!(groupMask & (1u << (model->m_sortGroup & 31))))
        return;
    // Its geometry was refused: it has nothing to draw.
    if (model->m_refused)
        return;

    // It knows what is stale: the matrices, only the bounds (after the
    // transform upcalls read the matrices), or a dynamic geometry's shape.
    IGrModelUpdateCombined(model);
    ASSERT_TEXT(model->m_frustum, "m_frustum");
    u32           frustumId;
    const Plane * planes;
    float         fadeDepth;
    u32           cullCount;
    const Plane * cullPlanes;
    GrFrustumGetInfo(model->m_frustum, &frustumId, &planes, &fadeDepth, &cullCount, &cullPlanes);
    u32 quality = GrDdiGetQualityLevel(deviceIndex);

    // Only groups with a counter of their own total their triangles.
    float * groupTotal = model->m_sortGroup < groupCount ? groupTotals + model->m_sortGroup : nullptr;

    u32 filed         = 0;
    u32 triangleTotal = 0;
    u32 vertexTotal   = 0;
    for (GrSubmodel & submodel : model->m_submodel) {
        if (!submodel.enabled || !GrMaterialObjIsReady(submodel.material))
            continue;
        if (!GrBoundCullFrustum(&submodel.bound, planes, fadeDepth, cullCount / 5, (const Plane(*)[5])cullPlanes,
                                &submodel.depth))
            continue;
        // Both a negative and a NaN depth sort as nearest.
        if (!(submodel.depth >= 0.0f))
            submodel.depth = 0.0f;

        u32 sortOrder = submodel.sortOrder;
        if (flags & GR_RENDER_ONLY_SORT_16) {
            if (sortOrder != 16)
                continue;
        }
        else if (sortOrder == 16) {
            continue;
        }
        bool nearState = sortOrder >= 1 && sortOrder <= 3;
        if ((flags & GR_RENDER_ONLY_NEAR_STATE) && !nearState)
            continue;
        if ((flags & GR_RENDER_SKIP_NEAR_STATE) && nearState)
            continue;

        u32 triangles;
        u32 vertexCount;
        if (submodel.geoset) {
            triangles   = IGrGeosetGetIndexCount(submodel.geoset) / 3;
            vertexCount = IGrGeosetGetVertexCount(submodel.geoset);
        }
        else {
            u32 indexCount = submodel.dynamic->GetIndexCount();
            vertexCount    = submodel.dynamic->GetVertexCount();
            triangles      = (indexCount ? indexCount : vertexCount) / 3;
        }
        if (!triangles)
            continue;
        ASSERT(vertexCount);

        submodel.frustumId   = frustumId;
        submodel.lights      = model->m_lights;
        submodel.lightsExtra = model->m_lightsExtra;
        ASSERT_TEXT(submodel.sortOrder < GR_SORTS, "submodel->sortOrder < GR_SORTS");
        sortLists[sortOrder].Add(&submodel);
        GrMaterialMarkTexturesUsed(submodel.material, deviceIndex, quality, submodel.depth);
        if (groupTotal)
            *groupTotal += (float)triangles;

        triangleTotal += triangles;
        vertexTotal += vertexCount;
        ++filed;
    }
    GrPerfCount(GR_COUNTER_TRIANGLES_QUEUED, triangleTotal);
    GrPerfCount(GR_COUNTER_VERTICES_QUEUED, vertexTotal);
    GrPerfCount(GR_COUNTER_SUBMODELS_CONSIDERED, model->m_submodel.Count());
    GrPerfCount(GR_COUNTER_SUBMODELS_QUEUED, filed);
    GrPerfCount(GR_COUNTER_MODEL_WORK, model->m_textureTransforms.Count() + model->m_worldToCombined.Count());
}

void GrModelHoldForRender (u32 deviceIndex, u32 count, CGrModel * const models[]) {
    for (u32 i = 0; i < count; ++i)
        ++models[i]->m_renderRefCount;
    if (deviceIndex >= s_renderLists.Count())
        s_renderLists.SetCount(deviceIndex + 1);
    s_renderLists[deviceIndex].Append(models, count);
}

void GrModelReleaseRenderList (u32 deviceIndex) {
    if (deviceIndex >= s_renderLists.Count())
        return;
    TArray<CGrModel *> & list = s_renderLists[deviceIndex];
    for (CGrModel * model : list) {
        ASSERT_TEXT(model->m_renderRefCount, "m_renderRefCount");
        --model->m_renderRefCount;
    }
    list.Clear();
}
