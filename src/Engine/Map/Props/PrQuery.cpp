// PrQuery: the props layer's read side: picking and intersecting rays, prop altitudes, models and names, and the data the path and sight builds take.
#include "Engine/Map/Props/PrLayerInt.h"

#include "Base/Rtl/Handle.h"

#include <math.h>

// Rays shorter than this hit nothing: the mouse sits on the near plane.
#define PROPS_MIN_RAY 0.1f

u32 PrGetCount (const PrProps * props) {
    ASSERT_TEXT(props, "props");
    return props->propArray.Count();
}

const wchar_t * PrGetModelName (const PrProps * props, u32 index) {
    const IProps::Prop * prop = PrPropAt(props, index);
    return prop->model ? prop->modelData->fileName : nullptr;
}

HModel PrGetModel (const PrProps * props, u32 index) {
    const IProps::Prop * prop = PrPropAt(props, index);
    return prop->model ? HandleDuplicate(prop->model) : nullptr;
}

bool PrQueryAltitude (const PrProps * props, u32 index, u32 layer, const Vec3 & point, float limit, float * altitude) {
    const IProps::Prop * prop = PrPropAt(props, index);
    ASSERT_TEXT(altitude, "altitude");
    *altitude = 0;
    if (!prop->model || layer + 1 == 0)
        return false;
    return ModelGetLayerHeight(prop->model, point, layer + 1, limit, altitude);
}

bool PrIntersectBounds (const PrProps * props, u32 index, const Vec3 & origin, const Vec3 & direction, float * dist) {
    const IProps::Prop * prop = PrPropAt(props, index);
    ASSERT_TEXT(dist, "dist");
    if (!(*dist >= PROPS_MIN_RAY))
        return false;
    const PrModelData * data   = prop->modelData;
    const float         top    = prop->position.z - prop->scale * data->top;
    const float         bottom = prop->position.z - prop->scale * data->bottom;
    const Circle        circle = { prop->position.x, prop->position.y, prop->scale * data->radius };
    const Vec2          start  = { origin.x, origin.y };
    const Vec2          along  = { direction.x * *dist, direction.y * *dist };
    float               t0, t1;
    if (!MathSegmentHitsCircle(circle, start, along, &t0, &t1))
        return false;
    // Only the part of the cylinder's span that the segment covers counts.
    t0 = t0 < 0 ? 0 : t0;
    t1 = t1 > 1 ? 1 : t1;
    const float zIn  = origin.z + direction.z * *dist * t0;
    const float zOut = origin.z + direction.z * *dist * t1;
    if ((zIn < top && zOut < top) || (zIn > bottom && zOut > bottom))
        return false;
    *dist = t0 * sqrtf(along.x * along.x + along.y * along.y);
    return true;
}

bool PrIntersectModels (const PrProps * props, u32 index, const Vec3 & origin, const Vec3 & direction, float * dist) {
    const IProps::Prop * prop = PrPropAt(props, index);
    ASSERT_TEXT(dist, "dist");
    if (!prop->model || !prop->grCount || prop->lastPass != props->passCounter)
        return false;
    bool hit = false;
    for (u32 i = 0; i < prop->grCount; ++i)
        hit |= GrModelIntersectRay(props->grModels[prop->grIndex + i], origin, direction, 0, dist, 0);
    return hit;
}

bool PrIntersectVisible (PrProps * props, const Vec3 & origin, const Vec3 & direction, float * dist, u32 * propIndex,
                         PrProps ** propLayer) {
    ASSERT_TEXT(props, "props");
    ASSERT_TEXT(dist, "dist");
    ASSERT_TEXT(propIndex, "propIndex");
    ASSERT_TEXT(propLayer, "propLayer");
    *propIndex = 0;
    *propLayer = nullptr;
    bool hit   = false;
    for (IProps::Prop * prop : props->listA) {
        // Listed since the last update but not drawn yet: nothing to hit.
        if (!prop->model)
            continue;
        u32 layer;
        if (ModelIntersectRayLayer(prop->model, origin, direction, 0, dist, &layer)) {
            *propIndex = prop->index;
            *propLayer = props;
            hit        = true;
        }
    }
    return hit;
}
