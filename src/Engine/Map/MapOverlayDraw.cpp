// MapOverlayDraw: the overlays' collection each frame: geometry rebuilt from the terrain or the prop under them, layers animated.
#include "Engine/Map/MapOverlay.h"

#include "Base/Rtl/Assert.h"
#include "Engine/Gr/GrTrans.h"
#include "Engine/Map/MapInt.h"
#include "Engine/Map/Path/Path.h"
#include "Engine/Map/Props/Props.h"
#include "Engine/Map/Terrain/Terrain.h"
#include "Engine/Model/Model.h"

#include <math.h>

// A new reference to a prop's model, null when it has none (the prop queries).

static const float OVERLAY_LIFT = -0.5f;    // half a unit above the ground (z grows down)
static const double OVERLAY_TWO_PI = 6.283185307179586;

void MapOverlayViewChanged (Map * map) {
    ASSERT(map);
    map->overlays.viewChanged = 1;
}

// The geometry under the overlay; true when it changed.
static bool QueryGeometry (Map * map, MapOverlay * overlay) {
    const MapPoint & pos = overlay->position;
    if (pos.plane) {
        if (!map->path || !map->props)
            return false;
        i32 propIndex = -1, propLayer = -1;
        PathGetProp(map->path, pos.plane, &propIndex, &propLayer);
        if (propIndex < 0 || propLayer < 0)
            return false;
        HModel model = PrGetModel(map->props, (u32)propIndex);
        if (!model)
            return false;
        const Vec3 centre  = { pos.x, pos.y, -MapQueryAltitudeOf(pos, overlay->size) };
        bool       changed = false;
        ModelSetLayerGeoset(model, centre, (u32)propLayer + 1, overlay->size, &overlay->geometry,
                            &overlay->geometryCount, &changed);
        HandleClose(model);
        return changed;
    }
    if (!map->terrain)
        return false;
    int changed = 0;
    if (overlay->flags & MAP_OVERLAY_CIRCLE) {
        TrnQueryGeoPoint(map->terrain, Circle{ pos.x, pos.y, overlay->size }, &overlay->geometry,
                         &overlay->geometryCount, &changed);
        return changed != 0;
    }
    const MapOverlayRect & r = overlay->rect;
    const float s = overlay->rotation[0], c = overlay->rotation[1];
    const Vec2 local[4] = { { r.x0, r.y0 }, { r.x0, r.y1 }, { r.x1, r.y1 }, { r.x1, r.y0 } };
    Vec2 corners[4];
    for (unsigned i = 0; i < 4; ++i)
        corners[i] = Vec2{ pos.x + c * local[i].x - s * local[i].y, pos.y + s * local[i].x + c * local[i].y };
    TrnQueryGeoRect(map->terrain, corners, &overlay->geometry, &overlay->geometryCount, &changed);
    return changed != 0;
}

static void Rebuild (Map * map, MapOverlay * overlay) {
    if (!QueryGeometry(map, overlay))
        return;
    if (overlay->model)
        GrModelClose(overlay->model);
    overlay->model = nullptr;
    if (!overlay->geometry)
        return;
    const u8 * c    = overlay->colour;
    const u32  argb = (u32)c[3] << 24 | (u32)c[0] << 16 | (u32)c[1] << 8 | c[2];
    HGrGeometry geometry = overlay->geometry;
    overlay->model       = GrModelCreate(1, &geometry, &overlay->material, nullptr, &argb);
    GrTransformPush(GR_TRANSFORM_WORLD);
    GrTransformSetIdentity(GR_TRANSFORM_WORLD);
    GrTransformTranslate(GR_TRANSFORM_WORLD, Vec3{ 0.0f, 0.0f, OVERLAY_LIFT });
    GrModelSetWorldTransform(overlay->model, 0);
    GrTransformPop(GR_TRANSFORM_WORLD, 1);
}

static void Animate (MapOverlay * overlay, double t) {
    for (unsigned i = 0; i < overlay->m_layerArray.Count(); ++i) {
        const MapOverlayLayer & layer = overlay->m_layerArray[i];
        const float *           p     = layer.params;
        if (layer.layerFlags & MAP_OVERLAY_LAYER_ALPHA_PULSE) {
            const double s     = sin((t + p[MAP_OVERLAY_ALPHA_PHASE]) * OVERLAY_TWO_PI * p[MAP_OVERLAY_ALPHA_FREQ]);
            const double alpha = floor(overlay->colour[3] * (1.0 - (s + 1.0) * p[MAP_OVERLAY_ALPHA_DEPTH] * 0.5) + 0.5);
            const u8 * c       = overlay->colour;
            const u32  argb    = (u32)(alpha < 0 ? 0 : alpha > 255 ? 255 : alpha) << 24 | (u32)c[0] << 16 |
                                 (u32)c[1] << 8 | c[2];
            GrModelSetSubmodelColor(overlay->model, 0, &argb);
        }
        float sine = overlay->rotation[0], cosine = overlay->rotation[1];
        if (layer.layerFlags & MAP_OVERLAY_LAYER_ROTATION) {
            const double angle = t * p[MAP_OVERLAY_ROTATE_RATE];
            sine               = (float)sin(angle);
            cosine             = (float)cos(angle);
        }
        float sx = overlay->scale * overlay->texScale[0];
        float sy = overlay->scale * overlay->texScale[1];
        if (layer.layerFlags & MAP_OVERLAY_LAYER_SCALE_PULSE) {
            const double s      = sin((p[MAP_OVERLAY_SCALE_PHASE] + t) * OVERLAY_TWO_PI * p[MAP_OVERLAY_SCALE_FREQ]);
            const float  factor = (float)(2.0 / (2.0 - (s + 1.0) * p[MAP_OVERLAY_SCALE_DEPTH]));
            sx *= factor;
            sy *= factor;
        }
        const MapOverlayRect & r = overlay->rect;
        const float row0[4] = { cosine, -sine, 0, 0 };
        const float row1[4] = { sine, cosine, 0, 0 };
        const float row2[4] = { 0, 0, 1, 0 };
        GrTransformPush(GR_TRANSFORM_TEXTURE0);
        GrTransformSetIdentity(GR_TRANSFORM_TEXTURE0);
        GrTransformScaleAbout(GR_TRANSFORM_TEXTURE0, Vec3{ sx, sy, 1.0f }, Vec3{ 0.5f, 0.5f, 0.0f });
        GrTransformMultiplyRows(GR_TRANSFORM_TEXTURE0, row0, row1, row2);
        GrTransformTranslate(GR_TRANSFORM_TEXTURE0,
                             Vec3{ -overlay->position.x - r.x0 - (r.x1 - r.x0) / 2,
                                   -overlay->position.y - r.y0 - (r.y1 - r.y0) / 2, 0.0f });
        GrModelSetTextureTransform(overlay->model, i);
        GrTransformPop(GR_TRANSFORM_TEXTURE0, 1);
    }
}

void MapOverlayCollect (Map * map, float seconds, TArray<HGrModel> * models) {
    ASSERT(map && models);
    MapOverlaySet & set = map->overlays;
    set.time += seconds;
    if (!set.m_list.Count())
        set.time = 0.0;
    for (unsigned i = 0; i < set.m_list.Count(); ++i) {
        MapOverlay * overlay = set.m_list[i];
        if ((overlay->flags & MAP_OVERLAY_HIDDEN) || !overlay->colour[3])
            continue;
        if ((overlay->flags & MAP_OVERLAY_DIRTY) || set.viewChanged) {
            overlay->flags &= ~MAP_OVERLAY_DIRTY;
            Rebuild(map, overlay);
        }
        if (!overlay->model)
            continue;
        Animate(overlay, set.time);
        models->Add(overlay->model);
    }
    set.viewChanged = 0;
}
