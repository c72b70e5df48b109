// MdlCombineSkel: the combined model's skeleton: visibility lists, action points of the skeleton and of emitters, bones pruned to those in use and renumbered, and the texture animations still named.
#include "Engine/Model/MdlCombineInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"

using MdlCombine::TransformRemap;

static bool BlitRule (const ComboTable * t) {
    return ((t->dest->m_flags | t->dest->m_geometryFlags) & MDL_COMBINE_GEOM_BLIT_RULE) != 0;
}

//============================================================================
// Visibility lists
//============================================================================
void MdlCombineVisLists (ComboTable * t, CModelSkel * skel) {
    const u32                      tracks = skel->m_visTrackCount;
    TArray<TArray<ModelVisObject>> lists;
    lists.SetCountExact(tracks);
    if (!BlitRule(t))
        for (u32 i = 0; i < skel->m_attachCount; ++i) {
            const ModelAttachRec & a = skel->m_attach[i];
            // The skeleton's check kept every point's track within the tracks.
            if (a.id && a.words[1])
                lists[a.words[1] - 1].Add(ModelVisObject { MODEL_VIS_ATTACHMENT, i });
        }
    u32 geoset = 0, cloth = 0, cloud = 0;
    for (const ComboSet * c : t->sets) {
        const bool shown = c->visTrack && c->visTrack <= tracks;
        if (c->vertexCount) {
            if (shown)
                lists[c->visTrack - 1].Add(ModelVisObject { MODEL_VIS_MESH, geoset });
            ++geoset;
        }
        for (u32 k = 0; k < c->cloths.Count(); ++k, ++cloth)
            if (shown)
                lists[c->visTrack - 1].Add(ModelVisObject { MODEL_VIS_CLOTH, cloth });
        for (u32 k = 0; k < c->clouds.Count(); ++k, ++cloud)
            if (shown)
                lists[c->visTrack - 1].Add(ModelVisObject { MODEL_VIS_CLOUD, cloud });
    }
    ModelVisList * out = (ModelVisList *)MdlCombineAlloc(t, (u64)tracks * sizeof(ModelVisList));
    for (u32 k = 0; k < tracks; ++k) {
        ModelVisObject * objects = (ModelVisObject *)MdlCombineAlloc(t, (u64)lists[k].Count() * sizeof(ModelVisObject));
        if (lists[k].Count())
            MemCopy(objects, lists[k].Data(), lists[k].Count() * sizeof(ModelVisObject));
        out[k] = ModelVisList { lists[k].Count(), objects };
    }
    t->dest->m_visListCount = tracks;
    t->dest->m_visLists     = out;
}

//============================================================================
// Action points
//============================================================================
struct PointRec {
    ModelAttachRec point;
    i32            emitter;   // running emitter number, -1 for the skeleton's own
};

void MdlCombineActionPoints (ComboTable * t, CModelSkel * skel, TransformRemap * remap, TArray<u32> * emitterActPtMap) {
    TArray<PointRec> recs;
    if (!BlitRule(t))
        for (u32 i = 0; i < skel->m_attachCount; ++i)
            recs.Add(PointRec { skel->m_attach[i], -1 });
    u32 emitters = 0;
    for (const ComboSet * c : t->sets)
        for (const ComboEmitter & e : c->emitters) {
            PointRec rec {};
            rec.point.words[0] = e.bone;
            // The emitter's three carried words are where it sits on its bone.
            const ModelHeaderInfo * info  = e.file->info;
            const u32               index = (u32)(e.emitter - e.file->geom->m_emitters);
            if (info && info->emitterBlock && info->emitterCount == e.file->geom->m_emitterCount)
                MemCopy(&rec.point.offset, (const u8 *)info->emitterBlock + 80 * index + 4, 12);
            rec.emitter = (i32)emitters++;
            recs.Add(rec);
        }
    for (const PointRec & r : recs) {
        TransformRemap & bone = remap[r.point.words[0]];
        if (bone.BoneFlags == MdlCombine::BONE_UNUSED)
            bone.BoneFlags = MdlCombine::BONE_HOLDER;
        ++bone.actionPtCount;
    }
    // By bone, keeping the order within a bone: the skeleton's points first.
    for (u32 i = 1; i < recs.Count(); ++i) {
        const PointRec moving = recs[i];
        u32            j      = i;
        for (; j > 0 && recs[j - 1].point.words[0] > moving.point.words[0]; --j)
            recs[j] = recs[j - 1];
        recs[j] = moving;
    }
    ModelAttachRec * points = (ModelAttachRec *)MdlCombineAlloc(t, (u64)recs.Count() * sizeof(ModelAttachRec));
    emitterActPtMap->SetCountExact(emitters);
    u32 mapped = 0;
    for (u32 i = 0; i < recs.Count(); ++i) {
        points[i] = recs[i].point;
        // Each emitter takes the point made from it.
        if (recs[i].emitter >= 0) {
            (*emitterActPtMap)[(u32)recs[i].emitter] = i;
            ++mapped;
        }
    }
    ASSERT_TEXT(mapped == emitters, "j==emitterActionPointCount");
    skel->m_attachCount = recs.Count();
    skel->m_attach      = points;
}

//============================================================================
// Bones
//============================================================================
// The matrix-stack encoding of the kept bones: false when the parents do not
// make one (a parent that is no longer on the stack when its child comes).
static bool Encode (const CModelSkel * skel, TransformRemap * remap, u32 * keptCount, u32 * transformCount,
                    u32 * lastPop) {
    const u32 count = skel->m_boneCount;
    for (u32 b = count; b-- > 0;) {
        if (remap[b].BoneFlags == MdlCombine::BONE_UNUSED)
            continue;
        const u32 parent = skel->m_bones[b].flags & 0xff;
        if (parent && remap[parent - 1].BoneFlags == MdlCombine::BONE_UNUSED)
            remap[parent - 1].BoneFlags = MdlCombine::BONE_HOLDER;
    }
    TArray<u32> stack;
    u32         kept = 0, transforms = 0;
    for (u32 b = 0; b < count; ++b) {
        TransformRemap & r = remap[b];
        const u32        old = skel->m_bones[b].flags;
        r.rest               = skel->m_bones[b].rest;
        u32 noTransform      = 0;
        switch (r.BoneFlags) {
            case MdlCombine::BONE_UNUSED:
                r.bone      = -1;
                r.transform = -1;
                continue;
            case MdlCombine::BONE_USED:
                r.transform = (i32)transforms++;
                break;
            case MdlCombine::BONE_HOLDER:
                r.transform = -1;
                noTransform = MDL_COMBINE_NO_TRANSFORM;
                break;
            default:
                ASSERT_TEXT(false, "No valid case for switch variable 'BoneFlags'");
                return false;
        }
        r.bone            = (i32)kept++;
        const u32 parent  = old & 0xff;
        u32       pop     = stack.Count();
        for (u32 k = stack.Count(); k-- > 0;)
            if (stack[k] == parent) {
                pop = stack.Count() - 1 - k;
                break;
            }
        if (parent && pop == stack.Count())
            return false;
        if (pop > MDLEXP_GEOANIMFLAG_POPCOUNTMASK || r.actionPtCount >= MDLEXP_MAX_ANIM_ACTIONPOINTS)
            return false;
        stack.SetCountExact(stack.Count() - pop);
        stack.Add(b + 1);
        r.flags = (old & MDL_COMBINE_CARRIED_BONE_FLAGS) | noTransform | pop | (r.actionPtCount << MODEL_BONE_ATTACH_SHIFT);
    }
    if (stack.Count() > MDLEXP_CHUNKFLAG_LASTPOPCOUNTMASK)
        return false;
    *keptCount      = kept;
    *transformCount = transforms;
    *lastPop        = stack.Count();
    return true;
}

// Bone numbers (1-based) through the remap; a dropped bone becomes 0.
static ModelDeformerTable RemapLists (ComboTable * t, const ModelDeformerTable & table, const TransformRemap * remap,
                                      u32 oldCount) {
    if (!table.count || !table.records)
        return table;
    u64 numbers = 0;
    for (u32 i = 0; i < table.count; ++i)
        numbers += table.records[i].count;
    ModelDeformerRec * recs = (ModelDeformerRec *)MdlCombineAlloc(t, (u64)table.count * sizeof(ModelDeformerRec) + 4 * numbers);
    u32 *              out  = (u32 *)(recs + table.count);
    for (u32 i = 0; i < table.count; ++i) {
        recs[i]         = table.records[i];
        recs[i].numbers = out;
        for (u32 k = 0; k < table.records[i].count; ++k) {
            const u32 b = table.records[i].numbers[k];
            *out++      = (b && b <= oldCount && remap[b - 1].bone >= 0) ? (u32)remap[b - 1].bone + 1 : 0;
        }
    }
    return ModelDeformerTable { table.count, recs };
}

static const ModelBone * KeptBones (ComboTable * t, const ModelBone * tracks, u32 trackCount, const CModelSkel * skel,
                                    const TransformRemap * remap, u32 oldCount, u32 kept) {
    ModelBone * bones = (ModelBone *)MdlCombineAlloc(t, (u64)kept * sizeof(ModelBone));
    u32         at    = 0;
    for (u32 b = 0; b < oldCount; ++b) {
        if (remap[b].bone < 0)
            continue;
        // A member short of bones moves the missing ones with the skeleton's tracks.
        bones[at]       = b < trackCount ? tracks[b] : skel->m_bones[b];
        bones[at].rest  = remap[b].rest;
        bones[at].flags = remap[b].flags;
        ++at;
    }
    return bones;
}

bool MdlCombineBones (ComboTable * t, CModelSkel * skel, TransformRemap * remap, u32 * transformCount) {
    const u32 oldCount = skel->m_boneCount;
    u32       kept = 0, lastPop = 0;
    if (!Encode(skel, remap, &kept, transformCount, &lastPop)) {
        LogPrint(LOG_ERROR, "Model: '%S' bones cannot be combined: their parents make no stack", t->skelName);
        return false;
    }
    const ModelBone * own = KeptBones(t, skel->m_bones, oldCount, skel, remap, oldCount, kept);
    for (CModelSkel * member : skel->m_lineage) {
        if (member->m_boneCount != oldCount)
            LogPrint(LOG_ERROR, "Model: '%S' lineage member has %u bones, the skeleton %u", t->skelName,
                     member->m_boneCount, oldCount);
        member->m_bones     = KeptBones(t, member->m_bones, member->m_boneCount, skel, remap, oldCount, kept);
        member->m_boneCount = kept;
        member->m_finalPop  = lastPop;
        member->m_deformers = RemapLists(t, member->m_deformers, remap, oldCount);
    }
    if (skel->m_lineageDeformers && skel->m_lineageCount) {
        ModelDeformerTable * tables = (ModelDeformerTable *)MdlCombineAlloc(t, (u64)skel->m_lineageCount * sizeof(ModelDeformerTable));
        for (u32 k = 0; k < skel->m_lineageCount; ++k)
            tables[k] = RemapLists(t, skel->m_lineageDeformers[k], remap, oldCount);
        skel->m_lineageDeformers = tables;
    }
    skel->m_deformers = RemapLists(t, skel->m_deformers, remap, oldCount);
    skel->m_bones     = own;
    skel->m_boneCount = kept;
    skel->m_finalPop  = lastPop;
    return true;
}

//============================================================================
// Texture animations
//============================================================================
void MdlCombineTexAnims (ComboTable * t, CModelSkel * skel) {
    const ModelGeomData * g = t->dest;
    TArray<u8>            keep;
    keep.SetCountExact(skel->m_texAnimCount);
    for (u8 & k : keep)
        k = 0;
    auto mark = [&](u32 id) {
        if (!id)
            return;
        for (u32 i = 0; i < skel->m_texAnimCount; ++i)
            if (skel->m_texAnims[i].name == id) {
                keep[i] = 1;
                return;
            }
    };
    for (u32 l = 0; l < g->m_layerCount; ++l)
        mark((u32)g->m_layers.valueB[l]);
    const ModelHeaderInfo & info = t->dest->m_load->info;
    for (u32 k = 0; k < info.uvAnimCount; ++k)
        mark(info.uvAnims[2 * k + 1]);
    u32 kept = 0;
    for (u8 k : keep)
        kept += k;
    ModelTexAnim * anims = (ModelTexAnim *)MdlCombineAlloc(t, (u64)kept * sizeof(ModelTexAnim));
    u32            at    = 0;
    for (u32 i = 0; i < skel->m_texAnimCount; ++i)
        if (keep[i])
            anims[at++] = skel->m_texAnims[i];
    ASSERT_TEXT(at == kept, "newTexAnimCount==texRemapCount");
    skel->m_texAnimCount = kept;
    skel->m_texAnims     = anims;
}
