// ModelUpdate: a model's evaluation each frame: the impostor decision, detail, placement, playback, first show, pose, colours, effects and children, in that order.
#include "Engine/Model/ModelInt.h"

#include "Base/Rtl/Assert.h"
#include "Engine/Gr/GrTrans.h"

#include <math.h>

// The evaluation's ticks and render list, for the children evaluated
// through ModelEvaluateChildren.
static i32                s_ticks;
static TArray<HGrModel> * s_list;

static i32 TicksOf (float seconds) {
    // The caller's frame time; a wild one must not wrap the plays' times.
    const double ticks = (double)seconds * MODEL_TICKS_PER_SECOND;
    return !(ticks > 0) ? 0 : ticks >= 2147483647.0 ? 0x7fffffff : (i32)ticks;
}

// The model's graphics models, unless the evaluation draws nothing.
static void AppendModels (const CModel * model, TArray<HGrModel> * list, u32 evalFlags) {
    if (evalFlags & MODEL_EVAL_NOT_DRAWN)
        return;
    if (model->m_grModel && model->m_currentOpacity)
        list->Add(model->m_grModel);
    if (model->m_grEffectModel)
        list->Add(model->m_grEffectModel);
}

// A model that needs no evaluation: its models and those of the children
// at its visible points, as they were.
static void AppendStatic (const CModel * model, TArray<HGrModel> * list, u32 evalFlags) {
    AppendModels(model, list, evalFlags);
    for (const ModelActionPoint & point : model->m_actionPoints)
        if (point.visible && point.children)
            for (const CModel * child : *point.children)
                AppendStatic(child, list, evalFlags);
}

static void StoreWorld (CModel * model) {
    if (model->m_grModel)
        GrModelSetWorldTransform(model->m_grModel, 0);
    if (model->m_grEffectModel)
        GrModelSetWorldTransform(model->m_grEffectModel, 0);
}

// The world transform of the model's placement and scale.
static void PlaceWorld (CModel * model) {
    GrMatrix world;
    ModelPlacementMatrix(model, model->m_scale, &world);
    GrTransformSetMatrix(GR_TRANSFORM_WORLD, &world);
    StoreWorld(model);
}

static i32 ImpostorFade (const CModel * model) {
    return model->m_impostor ? ModelImpostorGetFade(model->m_impostor) : -1;
}

static void RestoreOpacity (CModel * model) {
    if (model->m_currentOpacity != model->m_targetOpacity)
        ModelApplyOpacity(model, model->m_targetOpacity, MODEL_OPACITY_CURRENT);
}

// Whether every mesh part's material is loaded.
static bool MeshMaterialsReady (const CModel * model) {
    const CModelGeom *       geom = model->m_geom;
    TArray<ModelMtlSubmodel> subs;
    for (u32 i = 0; i < geom->m_meshPartCount; ++i)
        subs.Add(ModelMtlSubmodel { model->m_grModel, i, geom->m_meshParts[i].material, MODEL_SUBMODEL_GEOSET });
    return ModelMaterialsReady(&model->m_mtl, subs.Data(), subs.Count()) != 0;
}

// The impostor decision; false when the evaluation ends with it.
static bool DecideImpostor (CModel * model, TArray<HGrModel> * list, u32 evalFlags) {
    if (ModelGetNestSyncLoad()) {
        RestoreOpacity(model);
        return true;
    }
    const ModelView * view = ModelViewTop();
    float             direction[2] = { model->m_position.x - view->position.x, model->m_position.y - view->position.y };
    const float       length       = sqrtf(direction[0] * direction[0] + direction[1] * direction[1]);
    if (length > 0) {
        direction[0] /= length;
        direction[1] /= length;
    }
    else {
        direction[0] = 0;
        direction[1] = 1;
    }
    u32       considered = 0;
    const int quad       = ModelImpostorSelect(model->m_impostor, view, model->m_impostorDistance, ModelGetTime(),
                                               evalFlags, &considered);
    const i32 fade       = ModelImpostorGetFade(model->m_impostor);
    if (considered && !fade) {
        RestoreOpacity(model);
        return true;
    }
    if (!quad || !((model->m_displayFlags & MODEL_DISPLAY_SHOWN) || MeshMaterialsReady(model)))
        return true;
    if (!list)
        return false;
    HGrModel impostor = ModelImpostorGetModel(model->m_impostor);
    ASSERT_TEXT(impostor, "impostor");
    list->Add(impostor);
    ModelImpostorSetTransform(model->m_impostor, view->matrixA, direction, &model->m_scale);
    if (evalFlags & MODEL_EVAL_IMPOSTOR_ONLY)
        return false;
    u32 alpha = 0;
    if (ModelImpostorBlend(model->m_impostor, model->m_targetOpacity, &alpha))
        return false;
    // Model and quad are drawn together while the quad fades in.
    ModelApplyOpacity(model, alpha, MODEL_OPACITY_CURRENT);
    return true;
}

void ModelUpdate (HModel handle, float seconds, TArray<HGrModel> * list, u32 evalFlags) {
    CModel * model = ModelFromHandle(handle);
    const i32 ticks = TicksOf(seconds);
    if ((model->m_stateFlags & MODEL_STATE_IMPOSTOR) && ModelImpostorIsEnabled() &&
        !DecideImpostor(model, list, evalFlags))
        return;
    ModelChooseDetail(model, evalFlags);
    // Not dirty, no impostor, no clouds, no colour work: nothing changes.
    if (!(model->m_stateFlags & 0xfc000000u)) {
        if (list)
            AppendStatic(model, list, evalFlags);
        return;
    }
    if (list)
        PlaceWorld(model);
    ModelAnimate(model, ticks, list, evalFlags);
}

static u32 EvaluateChild (CModel * child, u32 evalFlags) {
    return ModelAnimate(child, s_ticks, s_list, evalFlags);
}

// The first evaluation with a render list shows the model once its
// materials are loaded, and starts its fade-in then unless they already were.
static void FirstShow (CModel * model) {
    if (model->m_displayFlags & MODEL_DISPLAY_SHOWN)
        return;
    model->m_stateFlags |= MODEL_STATE_SHOWN;
    if (!MeshMaterialsReady(model)) {
        // Asked again at the next evaluation, even of a model that would
        // otherwise rest before it was ever shown.
        model->m_displayFlags |= MODEL_DISPLAY_FADE_PENDING;
        model->m_stateFlags |= MODEL_STATE_DIRTY;
        return;
    }
    model->m_displayFlags |= MODEL_DISPLAY_SHOWN;
    // 0 means no fade: a clock at 0 starts it a tick later.
    const u32 now        = ModelGetTime();
    model->m_fadeInStart = (i32)(now ? now : 1u);
}

u32 ModelAnimate (CModel * model, i32 ticks, TArray<HGrModel> * list, u32 evalFlags) {
    if (model->m_stateFlags & MODEL_STATE_SOUNDS)
        ModelUpdateSounds(model);
    const u32 state = model->m_stateFlags;
    if (!(state & MODEL_STATE_READY) || !(state & (MODEL_STATE_DIRTY | MODEL_STATE_ANIMATED))) {
        if (list) {
            StoreWorld(model);
            AppendModels(model, list, evalFlags);
        }
        return model->m_stateFlags;
    }
    if (list)
        model->m_stateFlags &= ~MODEL_STATE_DIRTY;
    const float w = ModelAdvanceSequences(model, ticks);
    if ((model->m_stateFlags & (MODEL_STATE_LINK_REMOVE | MODEL_STATE_DIRTY)) == MODEL_STATE_LINK_REMOVE) {
        // A child to be removed when done lets its particles die out.
        HModel self = ModelMakeHandle(model);
        const float left = ModelStopEffects(self, 1);
        HandleClose(self);
        if (left == 0)
            return model->m_stateFlags;
        model->m_stateFlags |= MODEL_STATE_DIRTY;
    }
    if (!list)
        return model->m_stateFlags;
    FirstShow(model);
    if ((model->m_fadeInStart && (model->m_displayFlags & MODEL_DISPLAY_FADE_PENDING)) || ImpostorFade(model) == -1)
        ModelUpdateOpacity(model);
    if (model->m_displayFlags & MODEL_DISPLAY_SHOWN)
        AppendModels(model, list, evalFlags);
    ModelPose(model, w);
    model->m_stateFlags |= MODEL_STATE_COMPLETE;
    ModelApplyColours(model);
    ModelApplyMaterialParams(model);
    ModelApplyVisibility(model);
    if (ModelUpdateClouds(model, ticks))
        model->m_stateFlags |= MODEL_STATE_CLOUDS_ACTIVE;
    else
        model->m_stateFlags &= ~MODEL_STATE_CLOUDS_ACTIVE;
    ModelUpdateCloths(model, ticks, !(evalFlags & MODEL_EVAL_KEEP_DETAIL));
    ModelUpdateLightnings(model, ticks);
    ModelUpdateStreaks(model, ticks);
    ModelUpdateLights(model, model->m_mainPlay.time);
    const i32                saveTicks = s_ticks;
    TArray<HGrModel> * const saveList  = s_list;
    s_ticks                            = ticks;
    s_list                             = list;
    ModelEvaluateChildren(model, evalFlags, EvaluateChild);
    s_ticks = saveTicks;
    s_list  = saveList;
    return model->m_stateFlags;
}
