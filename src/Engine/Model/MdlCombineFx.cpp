// MdlCombineFx: the combined model's effects: clouds with their emitters and ob entries, and cloths, copied out of the part files with transforms and materials renumbered.
#include "Engine/Model/MdlCombineInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"

using MdlCombine::TransformRemap;

// A bone's new transform; a bone without one keeps the root's.
static u32 NewTransform (const TransformRemap * remap, u32 boneCount, u32 bone) {
    return bone < boneCount && remap[bone].transform >= 0 ? (u32)remap[bone].transform : 0;
}

//============================================================================
// Clouds, emitters and ob entries
//============================================================================
void MdlCombineClouds (ComboTable * t, const TransformRemap * remap, u32 boneCount, const TArray<u32> & emitterActPtMap) {
    u32 clouds = 0, emitters = 0, obs = 0;
    for (const ComboSet * c : t->sets) {
        ASSERT_TEXT(c->obPlanes.Count() == c->obDrags.Count(), "combo.obPlanes.Count()==combo.obDrags.Count()");
        ASSERT_TEXT(c->obDrags.Count() == c->obTypes.Count(), "combo.obDrags.Count()==combo.obTypes.Count()");
        clouds += c->clouds.Count();
        emitters += c->emitters.Count();
        obs += c->obTypes.Count();
    }
    ModelCloudRec *   outClouds   = (ModelCloudRec *)MdlCombineAlloc(t, (u64)clouds * sizeof(ModelCloudRec));
    ModelEmitterRec * copied      = (ModelEmitterRec *)MdlCombineAlloc(t, (u64)emitters * sizeof(ModelEmitterRec));
    ModelEmitterRec * outEmitters = (ModelEmitterRec *)MdlCombineAlloc(t, (u64)emitters * sizeof(ModelEmitterRec));
    u8 *              obBlock     = (u8 *)MdlCombineAlloc(t, 20ull * obs);
    u32 *             obTypes     = (u32 *)MdlCombineAlloc(t, 4ull * obs);

    u32 cloudAt = 0, emitterAt = 0, obAt = 0;
    for (const ComboSet * c : t->sets) {
        const u32 firstCloud = cloudAt;
        for (const ComboCloud & cloud : c->clouds) {
            ModelCloudRec & out = outClouds[cloudAt++];
            out                 = *cloud.cloud;
            if (out.transformSlot > 0)
                out.transformSlot = (i32)NewTransform(remap, boneCount, (u32)out.transformSlot);
            out.material = (u32)c->mtlIndex;
        }
        for (const ComboEmitter & e : c->emitters) {
            ModelEmitterRec & out = copied[emitterAt];
            out                   = *e.emitter;
            out.cloud             = firstCloud + e.cloud;
            out.attachPoint       = emitterActPtMap[emitterAt];
            ++emitterAt;
        }
        for (u32 k = 0; k < c->obTypes.Count(); ++k, ++obAt) {
            MemCopy(obBlock + 20ull * obAt, c->obPlanes[k], 16);
            MemCopy(obBlock + 20ull * obAt + 16, &c->obDrags[k], 4);
            obTypes[obAt] = c->obTypes[k];
        }
    }
    ASSERT_TEXT(emitterAt == emitterActPtMap.Count(), "j==emitterActPtMap.Count()");

    // Stored in action point order, the order among equal points kept: the
    // whole index, since a low byte alone would misplace points past 255.
    u32 written = 0;
    for (u32 i = 0; i < emitters; ++i) {
        const ModelEmitterRec moving = copied[i];
        u32                   j      = written++;
        for (; j > 0 && outEmitters[j - 1].attachPoint > moving.attachPoint; --j)
            outEmitters[j] = outEmitters[j - 1];
        outEmitters[j] = moving;
    }

    CModelGeom * dest   = t->dest;
    dest->m_cloudCount   = clouds;
    dest->m_clouds       = outClouds;
    dest->m_emitterCount = emitters;
    dest->m_emitters     = outEmitters;
    ModelHeaderInfo & info = dest->m_load->info;
    info.cloudCount   = clouds;
    info.emitterCount = emitters;
    info.emitterUsed  = emitters;
    info.obEntryCount = obs;
    info.obEntries    = obBlock;
    info.obTypes      = obTypes;
}

//============================================================================
// Cloths: copied whole, since the part files go once the model is combined
//============================================================================
template <class T>
static const T * CopyOut (ComboTable * t, const T * source, u64 count) {
    if (!count || !source)
        return nullptr;
    T * out = (T *)MdlCombineAlloc(t, count * sizeof(T));
    MemCopy(out, source, (size_t)(count * sizeof(T)));
    return out;
}

void MdlCombineCloths (ComboTable * t, const TransformRemap * remap, u32 boneCount) {
    u32 count = 0;
    for (const ComboSet * c : t->sets)
        count += c->cloths.Count();
    ModelClothRec * out   = (ModelClothRec *)MdlCombineAlloc(t, (u64)count * sizeof(ModelClothRec));
    u32             index = 0;
    for (const ComboSet * c : t->sets)
        for (const ComboCloth & entry : c->cloths) {
            const ModelClothRec & src = *entry.cloth;
            ModelClothRec &       dst = out[index++];
            dst                       = src;
            dst.material              = (u32)c->mtlIndex;
            const u64 groupsOf        = (src.flags & 0x40) ? src.vertexCount : src.lockCount;
            const u64 transitions     = (src.flags & MODEL_CLOTH_NO_REDUCED) || src.lodVertexCount > src.vertexCount
                                            ? 0
                                            : src.vertexCount - src.lodVertexCount;
            dst.vertices             = CopyOut(t, (const u8 *)src.vertices, (u64)src.vertexCount * (12 + 8 * src.texCount));
            dst.indices              = CopyOut(t, src.indices, src.indexCount);
            dst.vertGroups           = CopyOut(t, src.vertGroups, groupsOf);
            dst.groupTransformCounts = CopyOut(t, src.groupTransformCounts, src.groupCount);
            dst.constraintPairs      = CopyOut(t, src.constraintPairs, src.constraintCount);
            dst.restLengths          = CopyOut(t, src.restLengths, src.constraintCount);
            dst.lodIndices           = CopyOut(t, src.lodIndices, src.lodIndexCount);
            dst.lodWeights           = CopyOut(t, src.lodWeights, transitions);
            dst.lodVertices          = CopyOut(t, src.lodVertices, transitions);
            dst.softLocks            = CopyOut(t, src.softLocks, src.softLockCount);
            if (src.valueCount && src.groupValues) {
                u32 * values = (u32 *)MdlCombineAlloc(t, 4ull * src.valueCount);
                for (u32 k = 0; k < src.valueCount; ++k)
                    values[k] = NewTransform(remap, boneCount, src.groupValues[k]);
                dst.groupValues = values;
            }
            if (src.colliderCount && src.colliders) {
                ModelClothCollider * colliders =
                    (ModelClothCollider *)MdlCombineAlloc(t, (u64)src.colliderCount * sizeof(ModelClothCollider));
                for (u32 k = 0; k < src.colliderCount; ++k) {
                    colliders[k]           = src.colliders[k];
                    colliders[k].transform = NewTransform(remap, boneCount, src.colliders[k].transform);
                }
                dst.colliders = colliders;
            }
        }
    ASSERT_TEXT(index == count, "clothIndex==count");
    t->dest->m_clothCount = count;
    t->dest->m_cloths     = out;
}
