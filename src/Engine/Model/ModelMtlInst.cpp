// ModelMtlInst: a model instance's material side: its opaque and translucent sets, blit slots, effect ids and settings, and the effect results on its graphics models.
#include "Engine/Model/ModelMatInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Log.h"
#include "Engine/Gr/GrMatConst.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Gr/GrTex.h"
#include "Engine/Gr/GrTrans.h"

#include <string.h>

// The model's state flags this side reads and writes.
enum : u32 {
    INST_FLAG_TINT        = 0x1000,
    INST_FLAG_TEX_XFORM   = 0x800,
    INST_FLAG_READY       = 0x1000000,
    INST_FLAG_RESEND      = 0x20000000,
};

void ModelMtlInstanceRelease (ModelMtlInstance * inst, ModelMtlFile * file) {
    if (inst->opaque)
        ModelMtlSetRelease(file, inst->opaque);
    if (inst->translucent)
        ModelMtlSetRelease(file, inst->translucent);
    inst->opaque      = nullptr;
    inst->translucent = nullptr;
    for (HGrTexture & texture : inst->blitTexs)
        texture = (HGrTexture)HandleCloseSafe(texture);
}

// The opaque set for the current effect ids (or the texture mode's variant).
static u32 InstOpaqueVariant (const ModelMtlInstance * inst) {
    if (inst->texMode == 1)
        return (u32)-1;
    if (inst->texMode == 2)
        return (u32)-2;
    return ModelEffectIdWord(inst->effectIds);
}

void ModelApplyTintColor (const ModelMtlInstance * inst, const ModelMtlSubmodel * subs, u32 count) {
    const u32 * w = inst->settings[0];
    float       rgb[3];
    memcpy(rgb, w, sizeof(rgb));
    u32 argb = 0xFF000000;
    for (u32 i = 0; i < 3; ++i) {
        float v    = rgb[i] * 255.0f;
        u32   byte = v >= 255.0f ? 255 : v > 0.0f ? (u32)v : 0;     // NaN reads as 0
        argb |= byte << (16 - 8 * i);
    }
    for (u32 s = 0; s < count; ++s)
        if (subs[s].kind == MODEL_SUBMODEL_GEOSET || subs[s].kind == MODEL_SUBMODEL_THIRD)
            GrModelSetSubmodelColor(subs[s].model, subs[s].index, &argb);
}

void ModelApplyEffectConstants (const ModelMtlInstance * inst, const ModelMtlFile * file, const ModelMtlSubmodel * subs,
                                u32 count) {
    ASSERT_TEXT(inst->opaque, "iMtls&&m_iOpaqueMtls");
    const ModelEffectTable * table = ModelEffectTableFor(file->geomFlags);
    for (u32 s = 0; s < count; ++s) {
        if (subs[s].mtlIndex >= ModelMtlSetCount(inst->opaque))
            continue;
        const ModelEffectEntry * entry = ModelMtlSetEntry(inst->opaque, subs[s].mtlIndex);
        if (!entry)
            continue;
        for (u32 c = 0; c < entry->constCount; ++c) {
            if (entry->constKind[c] != MODEL_EFFECT_CONST_NAMED)
                continue;
            const char * name  = ModelEffectConstName(table, entry->constName[c]);
            const u32 *  value = ModelEffectConstValue(table, entry->constValue[c]);
            if (!name || !value)
                continue;
            float vector[4];
            memcpy(vector, value, sizeof(vector));
            GrModelSetSubmodelParam(subs[s].model, subs[s].index, GrMatConstRegister(name), vector);
        }
    }
}

// The opaque set again, with what its effects give the graphics models.
static void InstOpaqueChanged (ModelMtlInstance * inst, ModelMtlFile * file, u32 skelTexCount, u32 * flags,
                               const ModelMtlSubmodel * subs, u32 count) {
    ModelMtlSetAcquire(file, InstOpaqueVariant(inst), inst->blitTexs, skelTexCount, &inst->opaque, flags);
    ModelApplyEffectConstants(inst, file, subs, count);
    if (*flags & INST_FLAG_TINT)
        ModelApplyTintColor(inst, subs, count);
    if ((*flags & INST_FLAG_TEX_XFORM) && !(file->geomFlags & 0x8)) {
        GrTransformSetIdentity(GR_TRANSFORM_TEXTURE0);
        GrTransformTranslate(GR_TRANSFORM_TEXTURE0, Vec3{0.5f, 0.5f, 0.0f});
        GrTransformScaleNonUniform(GR_TRANSFORM_TEXTURE0, Vec3{0.5f, -0.5f, 1.0f});
        u32 slot = skelTexCount + ((file->geomFlags & 0x4) ? 1 : 0);
        HGrModel last = nullptr;
        for (u32 s = 0; s < count; ++s)
            if (subs[s].model != last) {
                last = subs[s].model;
                GrModelSetTextureTransform(last, slot);
            }
    }
}

bool ModelEffectIdAdd (ModelMtlInstance * inst, ModelMtlFile * file, u32 skelTexCount, u32 * flags, u32 id,
                       const ModelMtlSubmodel * subs, u32 count) {
    ASSERT_TEXT(id <= 255, "id<=255");
    if (!(*flags & INST_FLAG_READY) || !ModelEffectIdInsert(inst->effectIds, id))
        return false;
    InstOpaqueChanged(inst, file, skelTexCount, flags, subs, count);
    return true;
}

bool ModelEffectIdRemove (ModelMtlInstance * inst, ModelMtlFile * file, u32 skelTexCount, u32 * flags, u32 id,
                          const ModelMtlSubmodel * subs, u32 count) {
    ASSERT_TEXT(id <= 255, "id<=255");
    if (!(*flags & INST_FLAG_READY) || !ModelEffectIdErase(inst->effectIds, id))
        return false;
    ModelMtlSetAcquire(file, InstOpaqueVariant(inst), inst->blitTexs, skelTexCount, &inst->opaque, flags);
    ModelApplyEffectConstants(inst, file, subs, count);
    return true;
}

void ModelBlitTextureApply (ModelMtlInstance * inst, ModelMtlFile * file, u32 skelTexCount, u32 * flags,
                            u32 blitTexId, HGrTexture texture) {
    ASSERT_TEXT(blitTexId < MODEL_NUM_TEX_BLITIDS, "blitTexId<MODEL_NUM_TEX_BLITIDS");
    if (inst->opaque) {
        *flags &= ~ModelMtlSetResultFlags(inst->opaque);
        ModelMtlSetRelease(file, inst->opaque);
        inst->opaque = nullptr;
    }
    if (inst->translucent) {
        ModelMtlSetRelease(file, inst->translucent);
        inst->translucent = nullptr;
    }
    HandleCloseSafe(inst->blitTexs[blitTexId]);
    inst->blitTexs[blitTexId] = texture ? GrTextureDuplicate(texture) : nullptr;
    ModelTexLoadForFile(file, (*flags & 0x80) != 0, inst->blitTexs, *flags);
    ModelMtlSetAcquire(file, InstOpaqueVariant(inst), inst->blitTexs, skelTexCount, &inst->opaque, flags);
    inst->translucentFlags = 0;
    ModelMtlSetAcquire(file, 1, inst->blitTexs, skelTexCount, &inst->translucent, &inst->translucentFlags);
}

u32 ModelSetEffectParam (ModelMtlInstance * inst, u32 * flags, u32 index, const u32 value[4],
                         const ModelMtlSubmodel * subs, u32 count) {
    ASSERT_TEXT(index < 4, "No valid case for switch variable 'param'");
    memcpy(inst->settings[index], value, sizeof(inst->settings[index]));
    if (!(*flags & INST_FLAG_READY))
        return *flags;
    if (index == 0 && (*flags & INST_FLAG_TINT))
        ModelApplyTintColor(inst, subs, count);
    else if (index == 3)
        *flags |= INST_FLAG_RESEND;
    return *flags;
}

int ModelMaterialsReady (const ModelMtlInstance * inst, const ModelMtlSubmodel * subs, u32 count) {
    if (ModelTexGetNestSyncLoad())
        return 1;
    if (!inst->opaque)
        return 0;
    for (u32 s = 0; s < count; ++s) {
        if (subs[s].kind != MODEL_SUBMODEL_GEOSET)
            continue;
        // A material index the validation pass let through that the set
        // does not have draws nothing: it is not waited for.
        if (subs[s].mtlIndex >= ModelMtlSetCount(inst->opaque))
            continue;
        HGrMaterial material = ModelMtlSetMaterial(inst->opaque, subs[s].mtlIndex);
        ASSERT_TEXT(material, "mtls[mtlIndex]");
        if (!GrMaterialIsReady(material))
            return 0;
    }
    return 1;
}
