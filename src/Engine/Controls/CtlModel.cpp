// CtlModel: the model controls: the drag-model control, one graphics model put into the frame's content, and the
// 3-D model control, an engine model lit by one directional light and rendered through the frame's own camera.
#include "Engine/Controls/Ctl.h"
#include "Engine/Controls/CtlInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Gr/GrDev.h"
#include "Engine/Gr/GrLight.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Gr/GrRender.h"
#include "Engine/Gr/GrTrans.h"
#include "Engine/Model/Model.h"

// The drag model's content: asked for with bit 0x20, put into layer 4.
#define CTL_DRAG_MODEL_LAYER_MASK  0x20u
#define CTL_DRAG_MODEL_LAYER       4u

#define CTL_3D_MODEL_FOV           0.5235988f     // 30 degrees
#define CTL_3D_MODEL_FAR           1000.0f
#define CTL_3D_MODEL_CREATE_FLAGS  (MODEL_CREATE_NO_IMPOSTOR | MODEL_CREATE_FULL_DETAIL | MODEL_CREATE_SHOW_AT_ONCE)

//============================================================================
// Drag-model control
//============================================================================
struct CtlDragModelInstance {
    HGrModel model = nullptr;     // a duplicate of the one given
};

static CtlDragModelInstance * DragInstance (const FrameMsgHdr * hdr) {
    ASSERT(hdr->param);
    ASSERT_TEXT(*hdr->param, "ptr");
    return (CtlDragModelInstance *)*hdr->param;
}

static void CtlDragModelSetModel (FrameId frameId, CtlDragModelInstance * inst, const HGrModel * prop) {
    ASSERT_TEXT(prop, "prop");
    // Duplicated before the old one goes: the same model given again stays alive.
    HGrModel model = *prop ? (HGrModel)HandleDuplicate(*prop) : nullptr;
    if (inst->model)
        GrModelClose(inst->model);
    inst->model = model;
    FrameClearContent(frameId);
}

i32 CtlDragModelProc (const FrameMsgHdr * hdr, void * data, void * result) {
    FrameId id = hdr->frameId;
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE: {
            CtlDragModelInstance * inst = CtlInstanceCreate<CtlDragModelInstance>(hdr);
            if (const HGrModel * prop = data ? *(const HGrModel * const *)data : nullptr)
                CtlDragModelSetModel(id, inst, prop);
            return 0;
        }

        case FRAME_MSG_DESTROY: {
            CtlDragModelInstance * inst = DragInstance(hdr);
            if (inst->model)
                GrModelClose(inst->model);
            CtlInstanceDestroy(hdr, inst);
            return 0;
        }

        case FRAME_MSG_BUILD_CONTENT: {
            const FrameBuildContent * build = (const FrameBuildContent *)data;
            CtlDragModelInstance *    inst  = DragInstance(hdr);
            if ((build->layers & CTL_DRAG_MODEL_LAYER_MASK) && inst->model)
                FrameSetLayerModels(id, 1, &inst->model, CTL_DRAG_MODEL_LAYER);
            return 0;
        }

        case CTL_DRAG_MODEL_MSG_SET_MODEL:
            CtlDragModelSetModel(id, DragInstance(hdr), (const HGrModel *)data);
            return 0;
    }
    return 0;
}

void CtlDragModelSetModel (FrameId frameId, HGrModel model) {
    ASSERT(frameId);
    FrameSend(frameId, CTL_DRAG_MODEL_MSG_SET_MODEL, &model, nullptr);
}

//============================================================================
// 3-D model control
//============================================================================
Ctl3dModel::~Ctl3dModel () {
    ReleaseLight();
    ReleaseModel();
}

void Ctl3dModel::ReleaseLight () {
    m_light = (HGrLight)HandleCloseSafe(m_light);
    m_zone  = (HGrLightZone)HandleCloseSafe(m_zone);
}

void Ctl3dModel::ReleaseModel () {
    m_model = (HModel)HandleCloseSafe(m_model);
    m_grModels.Clear();
}

void Ctl3dModel::SetLight (const Ctl3dModelLight * light) {
    ASSERT_TEXT(light, "light");
    ReleaseLight();
    // No light at all: the control shows nothing until it is given one again.
    if (light->intensity == 0 && light->intensity2 == 0)
        return;
    m_zone  = GrLightZoneCreate(1);
    m_light = GrLightCreateInZone(m_zone, GR_LIGHT_DIRECTIONAL, &light->color, light->intensity);
    GrLightSetDirection(m_light, light->direction, false);
    GrLightSetDualColor(m_light, &light->color2, light->intensity2);
    // It lights this control's models only, while they render.
    GrLightDeactivate(m_light);
}

void Ctl3dModel::SetModelFile (const wchar_t * fileName) {
    ASSERT_TEXT(fileName, "fileName");
    ReleaseModel();
    m_model = ModelCreate(fileName, Vec3 { 0, 0, 0 }, CTL_3D_MODEL_CREATE_FLAGS, nullptr);
    // The frame's own world transform is left as it was.
    GrTransformPush(GR_TRANSFORM_WORLD);
    GrTransformSetIdentity(GR_TRANSFORM_WORLD);
    ModelUpdate(m_model, 0, &m_grModels, 0);
    // A model whose materials are still loading lists nothing yet; one of unusable data lists its placeholder.
    if (m_grModels.Count())
        GrModelSetWorldTransform(m_grModels[0], 0);
    GrTransformPop(GR_TRANSFORM_WORLD, 1);
}

// Without a direction from the eye to the target, or one along the up vector, the camera is undefined.
static bool CameraIsDefined (const Vec3 & eye, const Vec3 & target) {
    return target.x != eye.x || target.y != eye.y;
}

void Ctl3dModel::Render (const FrameRender3d * render) {
    if (!m_model || !m_light || !CameraIsDefined(m_eye, m_target))
        return;
    m_grModels.Clear();
    GrTransformPush(GR_TRANSFORM_WORLD);
    ModelUpdate(m_model, render->elapsed, &m_grModels, 0);
    GrTransformPop(GR_TRANSFORM_WORLD, 1);

    GrTransformPush(GR_TRANSFORM_PROJECTION);
    GrTransformPush(GR_TRANSFORM_VIEW);
    GrTransformSetIdentity(GR_TRANSFORM_PROJECTION);
    GrTransformSetIdentity(GR_TRANSFORM_VIEW);
    GrTransformLookAt(GR_TRANSFORM_VIEW, m_eye, m_target, Vec3 { 0, 0, -1 });
    FrameSetPerspective(m_frameId, CTL_3D_MODEL_FOV, CTL_3D_MODEL_FAR, 0);

    const u32 count = m_grModels.Count();
    GrModelArraySetCurrentTransforms(count, m_grModels.Data());
    GrModelArraySetLightZone(m_zone, count, m_grModels.Data());

    // The frames drawn before stay; only their depth must not hide the model.
    const u32 none = 0;
    GrDeviceClear(nullptr, GR_CLEAR_DEPTH, &none);
    GrLightActivate(m_light);
    GrDevicePushFog(nullptr);
    GrDeviceSetFog(nullptr, &none, 0, 0);
    GrDeviceSetHaze(nullptr, 0, 0);
    GrDeviceRenderModels(nullptr, count, m_grModels.Data(), 0);
    GrLightDeactivate(m_light);
    GrDevicePopFog(nullptr);
    GrTransformPop(GR_TRANSFORM_PROJECTION, 1);
    GrTransformPop(GR_TRANSFORM_VIEW, 1);
}

void Ctl3dModel::OnMessage (const FrameMsgHdr * hdr, void * data, void * result) {
    switch (hdr->msgId) {
        case FRAME_MSG_RENDER_3D:
            ASSERT_TEXT(data, "data");
            Render((const FrameRender3d *)data);
            break;

        case CTL_3D_MODEL_MSG_SET_EYE:
            ASSERT_TEXT(data, "eye");
            m_eye = *(const Vec3 *)data;
            break;

        case CTL_3D_MODEL_MSG_SET_LIGHT:
            SetLight((const Ctl3dModelLight *)data);
            break;

        case CTL_3D_MODEL_MSG_SET_MODEL_FILE:
            ASSERT_TEXT(data, "file");
            SetModelFile(((const Ctl3dModelFile *)data)->fileName);
            break;

        case CTL_3D_MODEL_MSG_PLAY_SEQUENCE: {
            const Ctl3dModelSequence * play = (const Ctl3dModelSequence *)data;
            ASSERT_TEXT(play, "sequence");
            // A sequence asked for before any model has nothing to play on.
            if (m_model)
                ModelPlaySequence(m_model, play->sequenceId, play->flags);
            break;
        }

        case CTL_3D_MODEL_MSG_SET_TARGET:
            ASSERT_TEXT(data, "target");
            m_target = *(const Vec3 *)data;
            break;
    }
}

i32 Ctl3dModelProc (const FrameMsgHdr * hdr, void * data, void * result) {
    if (hdr->msgId == FRAME_MSG_CREATE) {
        i32 answer = CtlInstance<Ctl3dModel>::Proc(hdr, data, result);
        FrameRegister(hdr->frameId, FRAME_MSG_RENDER_3D);
        return answer;
    }
    return CtlInstance<Ctl3dModel>::Proc(hdr, data, result);
}

void Ctl3dModelSetEye (FrameId frameId, const Vec3 * eye) {
    ASSERT(frameId);
    FrameSend(frameId, CTL_3D_MODEL_MSG_SET_EYE, (void *)eye, nullptr);
}

void Ctl3dModelSetDirectionalLight (FrameId frameId, const Vec3 & direction, u32 color2, float intensity2, u32 color,
                                    float intensity) {
    ASSERT(frameId);
    Ctl3dModelLight light = { color2, intensity2, { direction.x, direction.y, direction.z }, color, intensity };
    FrameSend(frameId, CTL_3D_MODEL_MSG_SET_LIGHT, &light, nullptr);
}

void Ctl3dModelSetModelFile (FrameId frameId, const wchar_t * fileName) {
    ASSERT(frameId);
    Ctl3dModelFile file = { fileName };
    FrameSend(frameId, CTL_3D_MODEL_MSG_SET_MODEL_FILE, &file, nullptr);
}

void Ctl3dModelPlaySequence (FrameId frameId, u32 sequenceId, u32 flags) {
    ASSERT(frameId);
    Ctl3dModelSequence play = { flags, sequenceId };
    FrameSend(frameId, CTL_3D_MODEL_MSG_PLAY_SEQUENCE, &play, nullptr);
}
