// ModelView: the model-view stack, the placement of models, the level of detail and the runtime's global switches.
#include "Engine/Model/ModelInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"

#include <math.h>

#define MODEL_VIEW_ABUSE 10

static int  s_syncLoad;
static int  s_fullDetail;
static Vec3 s_wind;
static bool s_debugDraw;

// Holds its start-up record from the first use on.
static TArray<ModelView> & ViewStack () {
    static TArray<ModelView> s_modelView(2);
    if (!s_modelView.Count())
        s_modelView.GrowZeroed(1);
    return s_modelView;
}

const ModelView * ModelViewTop () {
    TArray<ModelView> & stack = ViewStack();
    return stack.Top();
}

void ModelSetView (float x, float y, float z, float dirX, float dirY, float dirZ) {
    TArray<ModelView> & stack = ViewStack();
    ASSERT_TEXT(stack.Count(), "m_count");
    ModelView * view = stack.Top();
    ASSERT_TEXT(view, "view");
    view->position = Vec3 { x, y, z };
    const Vec3 d   = { -dirX, -dirY, -dirZ };
    // Looking straight up or down leaves no horizontal axis: the billboards
    // keep facing as they did.
    if (d.x == 0 && d.y == 0)
        return;
    const float dLen = sqrtf(d.x * d.x + d.y * d.y + d.z * d.z);
    const Vec3  v    = { d.x / dLen, d.y / dLen, d.z / dLen };
    const float hLen = sqrtf(d.y * d.y + d.x * d.x);
    const Vec3  h    = { d.y / hLen, -d.x / hLen, 0 };
    const Vec3  c    = { h.y * v.z - h.z * v.y, h.z * v.x - h.x * v.z, h.x * v.y - h.y * v.x };
    const float a[3][4] = { { h.x, v.x, c.x, 0 }, { h.y, v.y, c.y, 0 }, { 0, v.z, c.z, 0 } };
    const float b[3][4] = { { h.x, -h.y, 0, 0 }, { h.y, h.x, 0, 0 }, { 0, 0, 1, 0 } };
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 4; ++k) {
            view->matrixA[r][k] = a[r][k];
            view->matrixB[r][k] = b[r][k];
        }
}

void ModelViewPush () {
    TArray<ModelView> & stack = ViewStack();
    ModelView           top   = *stack.Top();
    stack.Add(top);
    ASSERT_TEXT(stack.Count() < MODEL_VIEW_ABUSE, "s_modelView.Count()<MODEL_VIEW_ABUSE");
}

void ModelViewPop () {
    TArray<ModelView> & stack = ViewStack();
    stack.Pop();
    ASSERT_TEXT(stack.Count(), "s_modelView.Count()");
}

//============================================================================
// Placement
//============================================================================
void ModelPlace (CModel * model, const Vec3 & position, const Vec3 & forward, const Vec3 & up, u32 bits) {
    model->m_position   = position;
    model->m_forward    = forward;
    model->m_up         = up;
    model->m_stateFlags = bits | (model->m_stateFlags & ~MODEL_STATE_AXES_VALID);
    ModelImpostorSetPlacement(model->m_impostor, &position, forward.x, forward.y, forward.z, &up);
}

static float LengthSquared (const Vec3 & v) {
    return v.x * v.x + v.y * v.y + v.z * v.z;
}

// False for NaN as well.
static bool IsUnit (float lengthSquared) {
    return fabsf(lengthSquared - 1.0f) <= 0.01f;
}

void ModelSetPosition (HModel model, const Vec3 & position, const Vec3 & forward, const Vec3 & up) {
    CModel *    object = ModelFromHandle(model);
    const float f2     = LengthSquared(forward);
    const float u2     = LengthSquared(up);
    if (IsUnit(f2) && IsUnit(u2)) {
        ModelPlace(object, position, forward, up, MODEL_STATE_DIRTY | MODEL_STATE_AXES_VALID);
        return;
    }
    LogPrint(LOG_ERROR, "ModelSetPosition: Invalid forward(%f,%f,%f) mag %f or up(%f,%f,%f) mag %f", forward.x,
             forward.y, forward.z, f2, up.x, up.y, up.z, u2);
    ModelPlace(object, position, Vec3 { 0, 1, 0 }, Vec3 { 0, 0, -1 }, MODEL_STATE_DIRTY | MODEL_STATE_AXES_VALID);
}

void ModelSetPosition (HModel model, const Vec3 & position, const Vec3 & forward) {
    CModel * object = ModelFromHandle(model);
    if (!IsUnit(LengthSquared(forward)))
        LogPrint(LOG_ERROR, "ModelSetPosition: Invalid forward(%f,%f,%f)", forward.x, forward.y, forward.z);
    ModelPlace(object, position, forward, Vec3 { 0, 0, -1 }, MODEL_STATE_DIRTY | MODEL_STATE_AXES_VALID);
}

void ModelSetPositionOnly (HModel model, const Vec3 & position) {
    ModelPlace(ModelFromHandle(model), position, Vec3 { 0, 1, 0 }, Vec3 { 0, 0, -1 }, MODEL_STATE_DIRTY);
}

//============================================================================
// Global switches
//============================================================================
int ModelNestSyncLoad (int flag) {
    int delta = flag ? 1 : -1;
    s_syncLoad += delta;
    return delta;
}

void ModelNestCounter (int flag) {
    s_fullDetail += flag ? 1 : -1;
}

int ModelGetNestCounter () {
    return s_fullDetail;
}

int ModelGetNestSyncLoad () {
    return s_syncLoad;
}

void ModelSetWind (const Vec3 & wind) {
    s_wind = wind;
}

const Vec3 & ModelGetWind () {
    return s_wind;
}

void ModelToggleDebugDraw () {
    s_debugDraw = !s_debugDraw;
}

//============================================================================
// Level of detail
//============================================================================
static void SetSubmodels (CModel * model, u32 first, u32 count, u32 enabled) {
    if (!model->m_grModel)
        return;
    for (u32 i = 0; i < count; ++i)
        GrModelSetSubmodelEnabled(model->m_grModel, first + i, enabled);
}

void ModelChooseDetail (CModel * model, u32 evalFlags) {
    if (!(model->m_stateFlags & MODEL_STATE_READY))
        return;
    const CModelGeom * geom = model->m_geom;
    if (!(evalFlags & MODEL_EVAL_KEEP_DETAIL)) {
        const Vec3 & eye  = ModelViewTop()->position;
        const Vec3   to   = { model->m_position.x - eye.x, model->m_position.y - eye.y, model->m_position.z - eye.z };
        const Vec3 & b    = model->m_skel->m_bounds[0];
        const float  size = fmaxf(b.y - b.z, 2.0f * b.x);
        const float  m    = LengthSquared(to) * 72.0f / size;
        u32          level = m < 250000.0f ? 1 : m < 1562500.0f ? 2 : 4;
        if (s_fullDetail || (model->m_stateFlags & MODEL_STATE_FULL_DETAIL))
            level = 1;
        if (level != (model->m_displayFlags & MODEL_DISPLAY_LOD_MASK)) {
            if (model->m_grModel)
                for (u32 i = 0; i < geom->m_meshPartCount; ++i)
                    if (geom->m_meshParts[i].flags & 1)
                        GrModelSetSubmodelEnabled(model->m_grModel, i, level != 4);
            // Levels 1, 2 and 4 draw the geoset sets 0, 1 and 2.
            const u32 set = level == 1 ? 0 : level == 2 ? 1 : 2;
            if (model->m_grModel && geom->m_meshPartCount && geom->m_lodGeosets[set].Count() == geom->m_meshPartCount)
                GrModelSetGeosets(model->m_grModel, geom->m_meshPartCount, geom->m_lodGeosets[set].Data());
            model->m_stateFlags |= MODEL_STATE_DIRTY;
            model->m_displayFlags = (model->m_displayFlags & ~MODEL_DISPLAY_LOD_MASK) | level;
        }
    }
    if (model->m_stateFlags & MODEL_STATE_EFFECTS_STOP)
        evalFlags |= MODEL_EVAL_NO_MESHES;
    const u32 firstCloud = ModelSubmodelFirst(geom, MODEL_SUBMODEL_CLOUD);
    if (evalFlags & MODEL_EVAL_NO_PARTICLES) {
        SetSubmodels(model, firstCloud, geom->m_cloudCount, 0);
        model->m_displayFlags |= MODEL_DISPLAY_PARTICLE_HIDDEN;
    }
    else if (model->m_displayFlags & MODEL_DISPLAY_PARTICLE_HIDDEN) {
        SetSubmodels(model, firstCloud, geom->m_cloudCount, 1);
        model->m_displayFlags &= ~MODEL_DISPLAY_PARTICLE_HIDDEN;
    }
    if (evalFlags & MODEL_EVAL_NO_MESHES) {
        SetSubmodels(model, 0, geom->m_meshPartCount, 0);
        model->m_displayFlags |= MODEL_DISPLAY_MESH_HIDDEN;
    }
    else if (model->m_displayFlags & MODEL_DISPLAY_MESH_HIDDEN) {
        SetSubmodels(model, 0, geom->m_meshPartCount, 1);
        model->m_displayFlags &= ~MODEL_DISPLAY_MESH_HIDDEN;
    }
}
