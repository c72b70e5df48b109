// ModelCompose: private skeleton copies with their lineage, and the recomposition of a model from several geometry files.
#include "Engine/Model/MdlCombineInt.h"
#include "Engine/Model/ModelInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/File.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"

//============================================================================
// Private skeletons
//============================================================================
static CModelSkel * CopyOf (CModelSkel * parent) {
    CModelSkel * copy = new CModelSkel(parent->m_fileName);
    ModelFileTakeInstance(parent);
    copy->m_parent                       = parent;
    *static_cast<ModelSkeletonData *>(copy) = *parent;
    copy->m_valid                        = parent->m_valid;
    return copy;
}

CModelSkel * ModelSkelMakePrivate (CModelSkel * shared) {
    ASSERT_TEXT(!shared->m_parent, "!m_parent");
    CModelSkel * copy = CopyOf(shared);
    for (u32 i = 0; i < shared->m_lineageCount; ++i) {
        CModelSkel * member = nullptr;
        ModelFileLoad(shared->m_lineageNames[i], nullptr, &member);
        ASSERT_TEXT(member, "m_lineage[i]");
        ASSERT_TEXT(!member->m_parent, "!m_lineage[i]->m_parent");
        copy->m_lineage.Add(CopyOf(member));
    }
    return copy;
}

// The arrays of a copy are its parent's: only the lineage and the parent's
// instance are its own.
void ModelSkelReleaseContents (CModelSkel * skel) {
    for (CModelSkel * member : skel->m_lineage)
        delete member;
    skel->m_lineage.SetCountExact(0);
    if (skel->m_parent) {
        ModelFileReleaseInstance(skel->m_parent);
        skel->m_parent = nullptr;
    }
}

const CModelSkel * ModelPlaySkeleton (const CModel * model, const ModelSeqRec * seq) {
    const CModelSkel * skel = model->m_skel;
    if (seq && seq->owner && seq->owner <= skel->m_lineage.Count())
        return skel->m_lineage[seq->owner - 1];
    // A shared skeleton holds the animation files its lineage names.
    if (seq && seq->owner)
        if (const CModelSkel * anim = ModelSkelAnimFile(skel, seq->owner - 1))
            return anim;
    return skel;
}

// The copy's loaded data again from its parent, and each lineage member's
// from its own.
static void Refresh (CModelSkel * skel) {
    ASSERT_TEXT(skel->m_parent, "m_parent");
    *static_cast<ModelSkeletonData *>(skel) = *skel->m_parent;
    skel->m_valid                        = skel->m_parent->m_valid;
    for (CModelSkel * member : skel->m_lineage) {
        ASSERT_TEXT(member->m_parent, "m_lineage[i]->m_parent");
        ASSERT_TEXT(!member->m_parent->m_parent, "!parent->m_lineage[i]->m_parent");
        *static_cast<ModelSkeletonData *>(member) = *member->m_parent;
        member->m_valid                        = member->m_parent->m_valid;
    }
}

//============================================================================
// Recomposition
//============================================================================
// Each file is loaded as a geometry and held while it is combined; the
// combination runs when the skeleton and every lineage member have
// sequences. A file that failed to load or has nothing to combine is left
// out: the character loses that part, never its body. results[i]: 1 when
// file i was combined.
static void Compose (CModel * model, u32 count, const wchar_t * const * names, u32 * results) {
    CModelSkel *          skel = model->m_skel;
    TArray<CModelGeom *>  files;
    TArray<CModelGeom *>  usable;
    bool                  ok   = skel->m_seqCount != 0;
    for (u32 i = 0; i < count; ++i) {
        CModelGeom * file = nullptr;
        ModelFileLoad(names[i], &file, nullptr);
        ModelFileTakeInstance(file);
        files.Add(file);
        const bool use = file->m_valid && ModelSubmodelCount(file);
        if (!use) {
            wchar_t * name = ModelDisplayName(file);
            LogPrint(LOG_ERROR, "Model: part file '%S' left out: nothing to combine", name);
            MemFree(name);
        }
        usable.Add(use ? file : nullptr);
    }
    for (const CModelSkel * member : skel->m_lineage)
        ok = ok && member->m_seqCount;
    for (u32 i = 0; i < count; ++i)
        if (results)
            results[i] = 0;
    if (ok) {
        TArray<u32> flags;
        TArray<u8>  combined;
        flags.SetCountExact(count);
        combined.SetCountExact(count);
        CModelGeom * geom = model->m_geom;
        if (MdlCombineFiles(geom, count, usable.Data(), skel, model->m_mtl.blitTexs, flags.Data(), combined.Data())) {
            // Checked and given its material view as a loaded file is.
            const ModelFileData data = *geom;
            ModelGeomAdopt(geom, &data);
            if (!geom->m_valid)
                Refresh(skel);
        }
        else
            // The skeleton may have been partly rewritten: its own again.
            Refresh(skel);
        for (u32 i = 0; results && i < count; ++i)
            results[i] = geom->m_valid && combined[i] ? 1 : 0;
    }
    for (CModelGeom * file : files)
        ModelFileReleaseInstance(file);
}

void ModelBuildFromFiles (HModel handle, u32 geomCount, const wchar_t * const * geomFileNames, u32 * results) {
    ASSERT_TEXT(geomCount, "geomCount");
    ASSERT_TEXT(geomFileNames, "geomFileNames");
    CModel *     model = ModelFromHandle(handle, "iModel");
    CModelSkel * skel  = model->m_skel;
    CModelGeom * geom  = model->m_geom;
    // Only a private copy (ModelCreateFromSkeleton) is recomposed; a file
    // that is valid but not composited is the caller's data, not ours.
    if (!skel->m_parent || ((skel->m_skeletonFlags & MODEL_SKELETON_FLAG_COMPOSITED) == 0 && skel->m_valid)) {
        wchar_t * name = ModelDisplayName(skel);
        LogPrint(LOG_ERROR, "Model: '%S' is not a composited skeleton: not recomposed", name);
        MemFree(name);
        for (u32 i = 0; results && i < geomCount; ++i)
            results[i] = 0;
        return;
    }

    // The instance goes; its attachment points and extra plays are kept aside.
    if (model->m_mtl.opaque)
        ModelMtlSetRelease(&geom->m_mtlFile, model->m_mtl.opaque);
    if (model->m_mtl.translucent)
        ModelMtlSetRelease(&geom->m_mtlFile, model->m_mtl.translucent);
    model->m_mtl.opaque      = nullptr;
    model->m_mtl.translucent = nullptr;
    if (model->m_grModel) {
        GrModelClose(model->m_grModel);
        model->m_grModel = nullptr;
    }
    ModelReleaseEffects(model);
    TArray<ModelActionPoint> oldPoints;
    oldPoints.SetCountExact(model->m_actionPoints.Count());
    for (u32 i = 0; i < model->m_actionPoints.Count(); ++i) {
        oldPoints[i]    = model->m_actionPoints[i];
        // The old skeleton's ids: a point not yet placed has not copied its own.
        oldPoints[i].id = i < skel->m_attachCount ? skel->m_attach[i].id : 0;
    }
    TArray<ModelExtraPlay> plays;
    for (const ModelExtraPlay & play : model->m_extraPlays)
        plays.Add(play);
    model->m_extraPlays.SetCount(0);

    Refresh(skel);
    ModelGeomAdopt(geom, nullptr);
    if (model->m_displayFlags & MODEL_DISPLAY_FADE_PENDING)
        model->m_stateFlags &= ~MODEL_STATE_SHOWN;
    model->m_displayFlags = (model->m_displayFlags & ~(6u | 0x70000000u)) | 1u;
    if (model->m_stateFlags & 0x1)
        geom->m_flags |= 0x10;
    model->m_stateFlags &= ~MODEL_STATE_READY;

    Compose(model, geomCount, geomFileNames, results);
    ModelBuildInstance(model);
    GrModelSetSortGroup(model->m_grModel, 1);
    if (model->m_grEffectModel)
        GrModelSetSortGroup(model->m_grEffectModel, 1);

    // New points; an old point whose id the new skeleton has moves there
    // with its children, the others drop theirs.
    const float inf = __builtin_inff();
    model->m_actionPoints.SetCountExact(skel->m_attachCount);
    for (ModelActionPoint & point : model->m_actionPoints)
        point = ModelActionPoint { Vec3 { inf, inf, inf }, Vec3 { 0, 0, 0 }, 1, 0, nullptr };
    for (ModelActionPoint & old : oldPoints) {
        for (u32 i = 0; i < skel->m_attachCount; ++i)
            if (skel->m_attach[i].id == old.id && old.children && !model->m_actionPoints[i].children) {
                model->m_actionPoints[i]         = old;
                model->m_actionPoints[i].visible = 1;
                old.children                     = nullptr;
                break;
            }
    }
    // Children left on points that are gone are unlinked.
    for (ModelActionPoint & old : oldPoints) {
        if (!old.children)
            continue;
        for (CModel * child : *old.children) {
            ModelBindHostEmitters(model, child, nullptr);
            child->m_stateFlags = (child->m_stateFlags & ~(MODEL_STATE_LINKED | MODEL_STATE_LINK_REMOVE |
                                                           MODEL_STATE_LINK_POSITION | MODEL_STATE_LINK_SEQUENCE |
                                                           MODEL_STATE_LINK_OPACITY)) |
                                  MODEL_STATE_DIRTY;
            --model->m_linkedChildren;
            ModelRelease(child);
        }
        delete old.children;
    }
    // Host emitters follow the new graphics model.
    for (const ModelActionPoint & point : model->m_actionPoints)
        if (point.children)
            for (CModel * child : *point.children)
                ModelBindHostEmitters(model, child, model->m_grModel);

    for (u32 i = 0; i < plays.Count(); ++i) {
        bool first = true;
        for (u32 k = 0; k < i; ++k)
            first = first && plays[k].seq->id != plays[i].seq->id;
        const ModelSeqRec * seq = first ? ModelSeqFind(model, plays[i].seq->id) : nullptr;
        if (seq)
            ModelSeqStart(model, seq, 0, plays[i].phase, plays[i].flags);
    }
    model->m_visibleBits = 0xffffffffu;
    model->m_stateFlags |= MODEL_STATE_DIRTY;
    if (model->m_currentOpacity != 255)
        model->m_stateFlags |= MODEL_STATE_DIRTY | MODEL_STATE_COLOURS;
}

void ModelBuildFromFileIds (HModel model, u32 count, const u32 * fileIds, u32 * results) {
    ASSERT_TEXT(count, "geomCount");
    struct IdPath {
        wchar_t path[3];
    };
    TArray<IdPath> paths;
    paths.SetCountExact(count);
    TArray<const wchar_t *> names;
    for (u32 i = 0; i < count; ++i) {
        // An id that makes no path names no file.
        if (!MakeArchiveFilePath(fileIds[i], paths[i].path))
            paths[i].path[0] = 0;
        names.Add(paths[i].path);
    }
    ModelBuildFromFiles(model, count, names.Data(), results);
}
