// ModelLink: models carried at the attachment points of others: linking, unlinking, placing the points and reading them.
#include "Engine/Model/ModelInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Gr/GrTrans.h"

#define MODEL_BOUNDING_POINT_ID 0x64b0b3fa

// The first attachment point of the skeleton with that id, or -1.
static int FindPoint (const CModel * model, u32 id) {
    const CModelSkel * skel = model->m_skel;
    for (u32 i = 0; i < skel->m_attachCount && i < model->m_actionPoints.Count(); ++i)
        if (skel->m_attach[i].id == id)
            return (int)i;
    return -1;
}

static const u32 kLinkBits = MODEL_STATE_LINKED | MODEL_STATE_LINK_REMOVE | MODEL_STATE_LINK_POSITION |
                             MODEL_STATE_LINK_SEQUENCE | MODEL_STATE_LINK_OPACITY;

void ModelApplyTargetOpacity (CModel * model, u32 opacity) {
    ModelApplyOpacity(model, opacity, MODEL_OPACITY_TARGET);
}

void ModelLink (HModel parentHandle, u32 attachmentId, HModel childHandle, u32 linkFlags) {
    CModel * parent = ModelFromHandle(parentHandle, "iModel");
    CModel * child  = ModelFromHandle(childHandle, "iLink");
    ModelLinkObj(parent, attachmentId, child, linkFlags);
}

void ModelLinkObj (CModel * parent, u32 attachmentId, CModel * child, u32 linkFlags) {
    if (child->m_stateFlags & MODEL_STATE_LINKED) {
        LogPrint(LOG_ERROR, "ModelLink(): Trying to link model that is already linked");
        return;
    }
    int index = FindPoint(parent, attachmentId);
    if (index < 0)
        return;
    // A child that must be removed when done needs data to finish with: one
    // that is not ready is refused before anything changes, so no list entry
    // exists without its linked bit and its reference.
    if ((linkFlags & MODEL_LINK_REMOVE_WHEN_DONE) && !(child->m_stateFlags & MODEL_STATE_READY)) {
        wchar_t * name = ModelDisplayName(child->m_skel);
        LogPrint(LOG_ERROR, "Model %S: invalid model file cannot be linked", name);
        MemFree(name);
        return;
    }
    ModelActionPoint & point = parent->m_actionPoints[(unsigned)index];
    if (!point.children)
        point.children = new TArray<CModel *>(64);
    point.children->Add(child);
    child->m_stateFlags |= MODEL_STATE_LINKED;
    if (linkFlags & MODEL_LINK_REMOVE_WHEN_DONE)
        child->m_stateFlags |= MODEL_STATE_LINK_REMOVE;
    ++parent->m_linkedChildren;
    ModelAddRef(child);

    if (linkFlags & MODEL_LINK_UPDATE_HIDDEN)
        child->m_stateFlags |= MODEL_STATE_LINK_HIDDEN;
    if (!(linkFlags & MODEL_LINK_NO_OPACITY)) {
        child->m_stateFlags |= MODEL_STATE_LINK_OPACITY;
        ModelApplyTargetOpacity(child, parent->m_targetOpacity);
    }
    if (!(linkFlags & MODEL_LINK_NO_SEQUENCE)) {
        child->m_stateFlags |= MODEL_STATE_LINK_SEQUENCE;
        if (child->m_skel->m_seqCount && parent->m_mainPlay.seq)
            ModelPlaySequenceObj(child, parent->m_mainPlay.seq->id,
                                 (linkFlags & MODEL_LINK_REMOVE_WHEN_DONE) ? 6u : 2u);
    }
    if (linkFlags & MODEL_LINK_POSITION_ONLY)
        child->m_stateFlags |= MODEL_STATE_LINK_POSITION;
    ModelBindHostEmitters(parent, child, parent->m_grModel);
    parent->m_stateFlags |= MODEL_STATE_DIRTY;
    if (parent->m_stateFlags & MODEL_STATE_FULL_DETAIL)
        child->m_stateFlags |= MODEL_STATE_FULL_DETAIL;
}


void ModelUnlink (HModel parentHandle, u32 attachmentId, HModel childHandle) {
    CModel * parent = ModelFromHandle(parentHandle, "iModel");
    CModel * child  = ModelFromHandle(childHandle, "iLink");
    if (!(child->m_stateFlags & MODEL_STATE_LINKED))
        return;
    int index = FindPoint(parent, attachmentId);
    if (index < 0)
        return;
    TArray<CModel *> * children = parent->m_actionPoints[(unsigned)index].children;
    if (!children)
        return;
    for (unsigned i = 0; i < children->Count(); ++i) {
        if ((*children)[i] != child)
            continue;
        ModelBindHostEmitters(parent, child, nullptr);
        children->DeleteOrdered(i);
        child->m_stateFlags = (child->m_stateFlags & ~kLinkBits) | MODEL_STATE_DIRTY;
        --parent->m_linkedChildren;
        ModelRelease(child);
        return;
    }
}

void ModelUnlinkAll (CModel * model) {
    for (ModelActionPoint & point : model->m_actionPoints) {
        if (!point.children)
            continue;
        while (point.children->Count()) {
            CModel * child = point.children->Pop();
            child->m_stateFlags = (child->m_stateFlags & ~kLinkBits) | MODEL_STATE_DIRTY;
            --model->m_linkedChildren;
            ModelRelease(child);
        }
    }
}

// Second-word skeleton flags of a child.
enum : u32 {
    MODEL_SKEL2_UPDATE_HIDDEN = 0x4,
    MODEL_SKEL2_AT_PARENT     = 0x40,
    MODEL_SKEL2_AS_PARENT     = 0x80,
    MODEL_SKEL2_NOT_DRAWN     = 0xf2,
};

static void StoreWorld (CModel * child, const GrMatrix & world) {
    GrTransformSetMatrix(GR_TRANSFORM_WORLD, &world);
    if (child->m_grModel)
        GrModelSetWorldTransform(child->m_grModel, 0);
}

u32 ModelEvaluateChildren (CModel * parent, u32 evalFlags, ModelEvaluateProc evaluate) {
    u32 collected = 0;
    for (ModelActionPoint & point : parent->m_actionPoints) {
        // A child may be unlinked below, and with it the list entry.
        for (unsigned i = 0; point.children && i < point.children->Count();) {
            CModel *  child  = (*point.children)[i];
            const u32 flags2 = child->m_skel->m_flags2;
            if ((!point.visible && !(child->m_stateFlags & MODEL_STATE_LINK_HIDDEN) &&
                 !(flags2 & MODEL_SKEL2_UPDATE_HIDDEN)) ||
                (child->m_stateFlags & MODEL_STATE_LINK_POSITION)) {
                ++i;
                continue;
            }
            u32 childFlags = evalFlags;
            if ((evalFlags & MODEL_EVAL_NO_PARTICLES) && (flags2 & MODEL_SKEL2_NOT_DRAWN))
                childFlags |= MODEL_EVAL_NOT_DRAWN;
            GrTransformPush(GR_TRANSFORM_WORLD);
            if (child->m_grModel) {
                GrModelLoadWorldSlot(child->m_grModel, 0);
                if (child->m_scale != 1.0f)
                    GrTransformScale(GR_TRANSFORM_WORLD, child->m_scale);
            }
            child->m_position = parent->m_position;
            if (flags2 & (MODEL_SKEL2_AT_PARENT | MODEL_SKEL2_AS_PARENT)) {
                const Vec3 & p     = parent->m_position;
                float        r0[4] = { 1, 0, 0, p.x }, r1[4] = { 0, 1, 0, p.y }, r2[4] = { 0, 0, 1, p.z };
                if (flags2 & MODEL_SKEL2_AS_PARENT)
                    MathMatrixFromAxes(p, parent->m_forward, parent->m_up, 1.0f, r0, r1, r2);
                GrMatrix world;
                GrMatrixFromRows(&world, r0, r1, r2);
                StoreWorld(child, world);
            }
            ModelChooseDetail(child, childFlags);
            u32 result = evaluate(child, childFlags);
            GrTransformPop(GR_TRANSFORM_WORLD, 1);
            if ((child->m_stateFlags & MODEL_STATE_LINK_REMOVE) && !(result & MODEL_STATE_DIRTY)) {
                // Nothing left to show: the same removal as ModelUnlink.
                point.children->DeleteOrdered(i);
                child->m_stateFlags = (child->m_stateFlags & ~kLinkBits) | MODEL_STATE_DIRTY;
                --parent->m_linkedChildren;
                ModelRelease(child);
                continue;
            }
            collected |= result;
            ++i;
        }
    }
    if (collected >= MODEL_STATE_DIRTY)
        parent->m_stateFlags |= MODEL_STATE_DIRTY;
    return collected;
}

void ModelGetAttachments (HModel model, u32 attachmentId, TArray<float> * positions, TArray<float> * orientations) {
    CModel * object = ModelFromHandle(model);
    if (!(object->m_stateFlags & MODEL_STATE_READY))
        return;
    const bool placed = (object->m_stateFlags & MODEL_STATE_COMPLETE) != 0;
    for (unsigned i = 0; i < object->m_actionPoints.Count(); ++i) {
        if (object->m_skel->m_attach[i].id != attachmentId)
            continue;
        const ModelActionPoint & point = object->m_actionPoints[i];
        const Vec3 &            p     = placed ? point.position : object->m_position;
        const Vec3 &            o     = placed ? point.orientation : object->m_forward;
        const float             pf[3] = { p.x, p.y, p.z };
        positions->Append(pf, 3);
        if (orientations) {
            const float of[3] = { o.x, o.y, o.z };
            orientations->Append(of, 3);
        }
    }
}

bool ModelGetBoundingRadius (HModel model, u32 kind, Vec3 * centre, float * radius) {
    CModel * object = ModelFromHandle(model);
    ASSERT_TEXT(radius, "radius");
    if (kind != 2)
        return false;
    int found = -1;
    for (unsigned i = 0; i < object->m_actionPoints.Count(); ++i)
        if (object->m_skel->m_attach[i].id == MODEL_BOUNDING_POINT_ID) {
            if (found >= 0)
                return false;
            found = (int)i;
        }
    if (found < 0)
        return false;
    *centre = object->m_actionPoints[(unsigned)found].position;
    *radius = object->m_skel->m_radius;
    return true;
}

//============================================================================
// Placing the points while the pose is evaluated
//============================================================================
static Vec3 TransformDirection (const GrMatrix * m, const Vec3 & v) {
    return Vec3 { m->m[0][0] * v.x + m->m[0][1] * v.y + m->m[0][2] * v.z,
                  m->m[1][0] * v.x + m->m[1][1] * v.y + m->m[1][2] * v.z,
                  m->m[2][0] * v.x + m->m[2][1] * v.y + m->m[2][2] * v.z };
}

void ModelPlaceBonePoints (CModel * model, u32 firstPoint, u32 pointCount, const GrMatrix * bone) {
    ASSERT(firstPoint <= model->m_actionPoints.Count() && pointCount <= model->m_actionPoints.Count() - firstPoint);
    for (u32 i = firstPoint; i < firstPoint + pointCount; ++i) {
        ModelActionPoint &     point  = model->m_actionPoints[i];
        const ModelAttachRec & entry  = model->m_skel->m_attach[i];
        const Vec3             world  = GrMatrixTransformPoint(bone, entry.offset);
        if (point.children)
            for (CModel * child : *point.children) {
                if (child->m_stateFlags & MODEL_STATE_LINK_POSITION) {
                    ModelPlace(child, world, TransformDirection(bone, Vec3 { 0, 1, 0 }),
                               TransformDirection(bone, Vec3 { 0, 0, -1 }), MODEL_STATE_DIRTY | MODEL_STATE_AXES_VALID);
                    continue;
                }
                // The child is drawn in the bone's space, moved to the point.
                GrMatrix placed = *bone;
                placed.m[0][3]  = world.x;
                placed.m[1][3]  = world.y;
                placed.m[2][3]  = world.z;
                if (child->m_grModel) {
                    GrTransformPush(GR_TRANSFORM_WORLD);
                    GrTransformSetMatrix(GR_TRANSFORM_WORLD, &placed);
                    GrModelSetWorldTransform(child->m_grModel, 0);
                    GrTransformPop(GR_TRANSFORM_WORLD, 1);
                }
                child->m_position = entry.offset;
            }
        point.position = world;
        point.id       = entry.id;
        ModelPlacePointEmitters(model, i, bone);
        point.orientation = TransformDirection(bone, Vec3 { 0, 1, 0 });
    }
}
