// MapOverlay: the overlay record, its layers and material, and the operations of its handle.
#include "Engine/Map/MapOverlay.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Prop.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrTex.h"
#include "Engine/Map/MapInt.h"

#include <math.h>

static const float s_defaultParams[MAP_OVERLAY_PARAMS] = { 0.5f, 0.0f, 0.5f, 0.1f, 0.0f, 2.0f, 0.7853982f };
// The layer's stage: blended over what lies below, its coordinates through
// the layer's texture transform.
static const u32   OVERLAY_STAGE       = 0x980;
static const u32   OVERLAY_STAGE_ALT   = 0x99A;
static const i32   OVERLAY_OP          = 7;
static const u32   OVERLAY_MTL_FLAGS   = 64;
static const u32   OVERLAY_SORT_ORDER  = 4;

MapOverlay::MapOverlay ()
    : geometryCount(0), colour{ 255, 255, 255, 255 }, rotation{ 0, 0 }, flags(0), geometry(nullptr), m_layerArray(4),
      material(nullptr), model(nullptr), position{}, size(0), rect{}, texScale{ 0, 0 }, scale(1.0f), m_set(nullptr) {}

MapOverlay::~MapOverlay () {
    ASSERT_TEXT(!m_refCount, "!m_refCount");
    if (model)
        GrModelClose(model);
    if (geometry)
        HandleClose(geometry);
    if (material)
        GrMaterialClose(material);
    for (MapOverlayLayer & layer : m_layerArray)
        if (layer.texture)
            HandleClose(layer.texture);
    if (m_set)
        for (unsigned i = 0; i < m_set->m_list.Count(); ++i)
            if (m_set->m_list[i] == this) {
                m_set->m_list.DeleteOrdered(i);
                break;
            }
}

MapOverlay * MapOverlayFromHandle (HMapOverlay overlay) {
    MapOverlay * object = static_cast<MapOverlay *>(HandleGetObject(overlay, MAP_OVERLAY_KEY));
    ASSERT_TEXT(object, "overlay");
    return object;
}

//============================================================================
// Layers and material
//============================================================================
static void BuildMaterial (MapOverlay * overlay) {
    const unsigned     count = overlay->m_layerArray.Count();
    TArray<HGrTexture> textures;
    TArray<i32>        ops, arrays, transforms;
    TArray<u32>        stageFlags;
    for (unsigned i = 0; i < count; ++i) {
        const MapOverlayLayer & layer = overlay->m_layerArray[i];
        textures.Add(layer.texture);
        ops.Add(OVERLAY_OP + (i32)(layer.layerFlags & MAP_OVERLAY_LAYER_ADDRESSING));
        stageFlags.Add(layer.layerFlags & MAP_OVERLAY_LAYER_ALT_COMBINE ? OVERLAY_STAGE_ALT : OVERLAY_STAGE);
        arrays.Add(-1);
        transforms.Add((i32)i);
    }
    if (overlay->material)
        GrMaterialClose(overlay->material);
    overlay->material = GrMaterialCreate(count, textures.Data(), ops.Data(), stageFlags.Data(), arrays.Data(),
                                         transforms.Data(), OVERLAY_MTL_FLAGS, OVERLAY_SORT_ORDER);
}

static void SetUpLayers (MapOverlay * overlay, unsigned layerCount, const HGrTexture textures[], const u32 layerFlags[]) {
    ASSERT(!layerCount || textures);
    for (unsigned i = 0; i < layerCount; ++i) {
        MapOverlayLayer layer;
        layer.texture    = textures[i] ? GrTextureDuplicate(textures[i]) : nullptr;
        layer.layerFlags = layerFlags ? layerFlags[i] : 0;
        MemCopy(layer.params, s_defaultParams, sizeof(layer.params));
        overlay->m_layerArray.Add(layer);
    }
    BuildMaterial(overlay);
}

bool MapOverlayValidateLayers (const MapOverlay * overlay) {
    ASSERT(overlay);
    const MapOverlayLayer * pulse = nullptr;
    for (const MapOverlayLayer & layer : overlay->m_layerArray) {
        const float * p = layer.params;
        if (layer.layerFlags & MAP_OVERLAY_LAYER_ALPHA_PULSE) {
            if (!(p[MAP_OVERLAY_ALPHA_DEPTH] > 0.0f && p[MAP_OVERLAY_ALPHA_DEPTH] <= 1.0f) ||
                !(p[MAP_OVERLAY_ALPHA_FREQ] >= 0.0f))
                return false;
            // The layers share the model's one colour.
            if (pulse && (pulse->params[MAP_OVERLAY_ALPHA_DEPTH] != p[MAP_OVERLAY_ALPHA_DEPTH] ||
                          pulse->params[MAP_OVERLAY_ALPHA_PHASE] != p[MAP_OVERLAY_ALPHA_PHASE] ||
                          pulse->params[MAP_OVERLAY_ALPHA_FREQ] != p[MAP_OVERLAY_ALPHA_FREQ]))
                return false;
            pulse = &layer;
        }
        if (layer.layerFlags & MAP_OVERLAY_LAYER_SCALE_PULSE) {
            if (!(p[MAP_OVERLAY_SCALE_DEPTH] > 0.0f && p[MAP_OVERLAY_SCALE_DEPTH] <= 1.0f) ||
                !(p[MAP_OVERLAY_SCALE_FREQ] >= 0.0f))
                return false;
        }
    }
    return true;
}

//============================================================================
// Creation
//============================================================================
static MapOverlaySet * CurrentSet () {
    Map * map = static_cast<Map *>(PropGet(PROP_SLOT_MAP));
    ASSERT_TEXT(map, "map");
    return &map->overlays;
}

static void SetRectShape (MapOverlay * overlay, const MapOverlayRect & rect) {
    const float w       = rect.x1 - rect.x0;
    const float h       = rect.y1 - rect.y0;
    overlay->rect        = rect;
    overlay->size        = sqrtf(w * w + h * h) * 0.5f;
    overlay->texScale[0] = 1.0f / w;
    overlay->texScale[1] = -1.0f / h;
}

static void SetCircleShape (MapOverlay * overlay, float radius) {
    overlay->flags      |= MAP_OVERLAY_CIRCLE;
    overlay->size        = radius;
    overlay->rect        = MapOverlayRect{ -radius, -radius, radius, radius };
    overlay->texScale[0] = 0.5f / radius;
    overlay->texScale[1] = 0.5f / radius;
}

static HMapOverlay Link (MapOverlay * overlay) {
    MapOverlaySet * set = CurrentSet();
    overlay->m_set      = set;
    set->m_list.Add(overlay);
    return HandleCreate(overlay, "HMapOverlay", MAP_OVERLAY_KEY, nullptr, nullptr);
}

HMapOverlay MapOverlayCreateRect (const MapOverlayRect & rect, unsigned layerCount, const HGrTexture textures[],
                                  const u32 layerFlags[]) {
    ASSERT_TEXT(rect.x0 < rect.x1 && rect.y0 < rect.y1, "!MathRectIsEmpty(rect)");
    CurrentSet();
    MapOverlayRect shape = rect;
    shape.x1             = shape.x1 < shape.x0 + 1.0f ? shape.x0 + 1.0f : shape.x1;
    shape.y1             = shape.y1 < shape.y0 + 1.0f ? shape.y0 + 1.0f : shape.y1;
    MapOverlay * overlay = new MapOverlay;
    SetRectShape(overlay, shape);
    SetUpLayers(overlay, layerCount, textures, layerFlags);
    return Link(overlay);
}

HMapOverlay MapOverlayCreateScaled (float radius, unsigned layerCount, const HGrTexture textures[],
                                    const u32 layerFlags[]) {
    CurrentSet();
    MapOverlay * overlay = new MapOverlay;
    SetCircleShape(overlay, radius > 1.0f ? radius : 1.0f);
    SetUpLayers(overlay, layerCount, textures, layerFlags);
    return Link(overlay);
}

//============================================================================
// Settings
//============================================================================
HGrTexture MapOverlayGetLayer (HMapOverlay handle, unsigned index) {
    MapOverlay * overlay = MapOverlayFromHandle(handle);
    ASSERT_TEXT(index < overlay->m_layerArray.Count(), "index < m_count");
    HGrTexture texture = overlay->m_layerArray[index].texture;
    return texture ? GrTextureDuplicate(texture) : nullptr;
}

void MapOverlaySetLayerModel (HMapOverlay handle, unsigned layerIndex, HGrTexture texture) {
    MapOverlay * overlay = MapOverlayFromHandle(handle);
    ASSERT_TEXT(layerIndex < overlay->m_layerArray.Count(), "layerIndex < m_layerArray.Count()");
    MapOverlayLayer & layer = overlay->m_layerArray[layerIndex];
    HGrTexture        old   = layer.texture;
    layer.texture           = texture ? GrTextureDuplicate(texture) : nullptr;
    if (old)
        HandleClose(old);
    BuildMaterial(overlay);
    if (overlay->model)
        GrModelSetMaterial(overlay->model, overlay->material);
    overlay->flags |= MAP_OVERLAY_DIRTY;
}

void MapOverlaySetLayerParams (HMapOverlay handle, unsigned count, const MapOverlayParam entries[]) {
    MapOverlay * overlay = MapOverlayFromHandle(handle);
    ASSERT(!count || entries);
    for (const MapOverlayParam * ptr = entries; ptr < entries + count; ++ptr) {
        ASSERT_TEXT(ptr->layerIndex < overlay->m_layerArray.Count(), "ptr->layerIndex < m_layerArray.Count()");
        ASSERT_TEXT(ptr->param < MAP_OVERLAY_PARAMS, "ptr->param < MAP_OVERLAY_PARAMS");
        MemCopy(&overlay->m_layerArray[ptr->layerIndex].params[ptr->param], &ptr->value, sizeof(float));
    }
    const bool validated = MapOverlayValidateLayers(overlay);
    ASSERT_TEXT(validated, "validated");
}

void MapOverlaySetPosition (HMapOverlay handle, const MapPoint & position, const float rotation[2]) {
    MapOverlay * overlay = MapOverlayFromHandle(handle);
    ASSERT(rotation);
    if (position.x == overlay->position.x && position.y == overlay->position.y &&
        position.plane == overlay->position.plane && rotation[0] == overlay->rotation[0] &&
        rotation[1] == overlay->rotation[1])
        return;
    overlay->position    = position;
    overlay->rotation[0] = rotation[0];
    overlay->rotation[1] = rotation[1];
    overlay->flags      |= MAP_OVERLAY_DIRTY;
}

void MapOverlaySetRect (HMapOverlay handle, const MapOverlayRect & rect) {
    MapOverlay * overlay = MapOverlayFromHandle(handle);
    overlay->flags       = (overlay->flags & ~MAP_OVERLAY_CIRCLE) | MAP_OVERLAY_DIRTY;
    SetRectShape(overlay, rect);
}

void MapOverlaySetSize (HMapOverlay handle, float radius) {
    MapOverlay * overlay = MapOverlayFromHandle(handle);
    overlay->flags      |= MAP_OVERLAY_DIRTY;
    SetCircleShape(overlay, radius);
}

void MapOverlaySetScale (HMapOverlay handle, float scale) {
    MapOverlay * overlay = MapOverlayFromHandle(handle);
    ASSERT_TEXT(scale <= 1.0f, "scale <= 1.0f");
    overlay->scale  = 1.0f / scale;
    overlay->flags |= MAP_OVERLAY_DIRTY;
}

static void ApplyColour (MapOverlay * overlay) {
    if (!overlay->model)
        return;
    const u8 * c    = overlay->colour;
    const u32  argb = (u32)c[3] << 24 | (u32)c[0] << 16 | (u32)c[1] << 8 | c[2];
    GrModelSetSubmodelColor(overlay->model, 0, &argb);
}

void MapOverlaySetColor (HMapOverlay handle, const u8 rgba[4]) {
    MapOverlay * overlay = MapOverlayFromHandle(handle);
    ASSERT(rgba);
    if (!MemCmp(overlay->colour, rgba, 4))
        return;
    MemCopy(overlay->colour, rgba, 4);
    ApplyColour(overlay);
}

void MapOverlaySetAlpha (HMapOverlay handle, u8 alpha) {
    MapOverlay * overlay = MapOverlayFromHandle(handle);
    if (overlay->colour[3] == alpha)
        return;
    overlay->colour[3] = alpha;
    ApplyColour(overlay);
}

void MapOverlayHide (HMapOverlay handle) {
    MapOverlayFromHandle(handle)->flags |= MAP_OVERLAY_HIDDEN;
}

void MapOverlayShow (HMapOverlay handle) {
    MapOverlayFromHandle(handle)->flags &= ~MAP_OVERLAY_HIDDEN;
}
