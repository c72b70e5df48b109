// ModelLayer: heights, ray hits and world-space geosets on a model's collision layers.
#include "Engine/Model/ModelInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Gr/GrTrans.h"

#include <math.h>

// Layer queries cast from this far above the point, along the world's down axis.
static const float  LAYER_RISE = 12000.0f;
static const Vec3   DOWN_AXIS  = { 0, 0, 1 };
// The new geoset's indices are 16-bit; whole triangles up to this many corners.
static const u32    MAX_LAYER_VERTICES = 0xffff / 3 * 3;

// Reused by every layer geoset: the collected corners and their index list.
static TArray<Vec3> s_scratchVertices;
static TArray<u16>  s_scratchIndices;

//============================================================================
// The layers' geosets
//============================================================================
HGrGeoset ModelCollisionGeoset (CModelGeom * geom, u32 index) {
    ASSERT(index < geom->m_collisionCount);
    if (!geom->m_collisionGeosets) {
        geom->m_collisionGeosets = (HGrGeoset *)MemAlloc(geom->m_collisionCount * sizeof(HGrGeoset), MEM_ZERO,
                                                         __FILE__, __LINE__);
    }
    HGrGeoset & slot = geom->m_collisionGeosets[index];
    if (!slot) {
        const ModelCollisionLayer & layer = geom->m_collisionLayers[index];
        slot = GrGeosetCreate(layer.vertexCount, GR_FVF_POSITION, layer.vertices, layer.indexCount, layer.indices, 0);
    }
    return slot;
}

void ModelCollisionRelease (CModelGeom * geom) {
    if (!geom->m_collisionGeosets)
        return;
    for (u32 i = 0; i < geom->m_collisionCount; ++i)
        if (geom->m_collisionGeosets[i])
            HandleClose(geom->m_collisionGeosets[i]);
    MemFree(geom->m_collisionGeosets);
    geom->m_collisionGeosets = nullptr;
}

void ModelPlacementMatrix (const CModel * model, float scale, GrMatrix * out) {
    float rows[3][4];
    if (model->m_stateFlags & MODEL_STATE_AXES_VALID)
        MathMatrixFromAxes(model->m_position, model->m_forward, model->m_up, scale, rows[0], rows[1], rows[2]);
    else {
        const float k = scale;
        const float r[3][4] = { { k, 0, 0, model->m_position.x }, { 0, k, 0, model->m_position.y },
                                { 0, 0, k, model->m_position.z } };
        MemCopy(rows, r, sizeof(rows));
    }
    GrMatrixFromRows(out, rows[0], rows[1], rows[2]);
}

// The casts read the current world transform: it is the model's placement
// while the query runs and the caller's again afterwards.
namespace {
class PlacedQuery {
public:
    explicit PlacedQuery (const CModel * model) : m_saved(*GrTransformGetMatrix(GR_TRANSFORM_WORLD)) {
        ModelPlacementMatrix(model, model->m_scale, &m_placement);
        GrTransformSetMatrix(GR_TRANSFORM_WORLD, &m_placement);
    }
    ~PlacedQuery () { GrTransformSetMatrix(GR_TRANSFORM_WORLD, &m_saved); }
    const GrMatrix & Placement () const { return m_placement; }

private:
    GrMatrix m_saved;
    GrMatrix m_placement;
};
} // namespace

//============================================================================
// Queries
//============================================================================
bool ModelGetLayerHeight (HModel model, const Vec3 & point, u32 layer, float value, float * height) {
    CModel * object = ModelFromHandle(model);
    ASSERT_TEXT(height, "height");
    ASSERT_TEXT(layer, "layer");
    CModelGeom * geom = object->m_geom;
    if (layer > geom->m_collisionCount)
        return false;
    PlacedQuery query(object);
    const Vec3  start = { point.x, point.y, point.z - LAYER_RISE };
    float       dist  = INFINITY;
    if (!GrGeosetIntersectCone(ModelCollisionGeoset(geom, layer - 1), start, DOWN_AXIS, value, &dist))
        return false;
    *height = point.z - LAYER_RISE + dist;
    return true;
}

bool ModelIntersectRayLayer (HModel model, const Vec3 & origin, const Vec3 & direction, float value, float * dist,
                             u32 * layer) {
    CModel * object = ModelFromHandle(model);
    ASSERT_TEXT(dist, "dist");
    ASSERT_TEXT(layer, "layer");
    CModelGeom * geom = object->m_geom;
    PlacedQuery  query(object);
    // Layers are ranked by their order, not by distance: the first hit wins.
    for (u32 i = 0; i < geom->m_collisionCount; ++i) {
        float d = *dist;
        if (GrGeosetIntersectCylinder(ModelCollisionGeoset(geom, i), origin, direction, value, &d)) {
            *dist  = d;
            *layer = i + 1;
            return true;
        }
    }
    *layer = 0;
    return false;
}

static u32 FloatBits (float f) {
    u32 bits;
    MemCopy(&bits, &f, sizeof(bits));
    return bits;
}

bool ModelSetLayerGeoset (HModel model, const Vec3 & point, u32 layer, float radius, HGrGeoset * geoset,
                          u32 * checksum, bool * changed) {
    CModel * object = ModelFromHandle(model);
    ASSERT_TEXT(layer, "layer");
    ASSERT_TEXT(geoset, "geoset");
    ASSERT_TEXT(checksum, "checksum");
    ASSERT_TEXT(changed, "geosetChanged");
    CModelGeom * geom = object->m_geom;
    // Layers count from 1, so the last one is the count itself.
    if (layer > geom->m_collisionCount) {
        *changed = false;
        return false;
    }
    s_scratchVertices.Clear();
    bool result;
    {
        PlacedQuery query(object);
        const Vec3  start = { point.x, point.y, point.z - LAYER_RISE };
        GrGeosetGatherTriangles(ModelCollisionGeoset(geom, layer - 1), start, DOWN_AXIS, radius, &s_scratchVertices);
        u32 n = s_scratchVertices.Count();
        if (!n) {
            *checksum = 0;
            if (*geoset)
                HandleClose(*geoset);
            *geoset  = nullptr;
            *changed = true;
            return true;
        }
        if (n > MAX_LAYER_VERTICES)
            n = MAX_LAYER_VERTICES;
        u32 c = n;
        for (u32 i = 0; i < n; ++i) {
            Vec3 & v = s_scratchVertices[i];
            v        = GrMatrixTransformPoint(&query.Placement(), v);
            c        = FloatBits(v.z) ^ FloatBits(v.y) ^ (c * 16) ^ FloatBits(v.x);
        }
        result = c != *checksum;
        if (result) {
            s_scratchIndices.SetCount(n);
            for (u32 i = 0; i < n; ++i)
                s_scratchIndices[i] = (u16)i;
            if (*geoset)
                HandleClose(*geoset);
            *geoset   = GrGeosetCreate(n, GR_FVF_POSITION, s_scratchVertices.Data(), n, s_scratchIndices.Data(), 0);
            *checksum = c;
        }
    }
    *changed = result;
    return result;
}
