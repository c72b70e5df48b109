// ModelObjMtl: a model object's materials: the component materials from its sets, their application to its graphics model, and the effect calls.
#include "Engine/Model/ModelInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Gr/GrModel.h"

// The material index of a component of the geometry.
static u32 ComponentMtlIndex (const CModelGeom * geom, u32 kind, u32 index) {
    switch (kind) {
        case MODEL_SUBMODEL_MESH: ASSERT(index < geom->m_meshPartCount); return geom->m_meshParts[index].material;
        case MODEL_SUBMODEL_CLOUD: ASSERT(index < geom->m_cloudCount); return geom->m_clouds[index].material;
        case MODEL_SUBMODEL_CLOTH: ASSERT(index < geom->m_clothCount); return geom->m_cloths[index].material;
        case MODEL_SUBMODEL_LIGHTNING:
            ASSERT(index < geom->m_lightningCount);
            return geom->m_lightnings[index].material;
        default:
            ASSERT(kind == MODEL_SUBMODEL_STREAK && index < geom->m_streakSystemCount);
            return geom->m_streakSystems[index].material;
    }
}

// How the material side sees a component: mesh parts are the geoset parts,
// cloths the part list that is tinted with them.
static u32 ComponentMtlKind (u32 kind) {
    switch (kind) {
        case MODEL_SUBMODEL_MESH: return MODEL_SUBMODEL_GEOSET;
        case MODEL_SUBMODEL_CLOUD: return MODEL_SUBMODEL_SECOND;
        case MODEL_SUBMODEL_CLOTH: return MODEL_SUBMODEL_THIRD;
        default: return MODEL_SUBMODEL_OTHER;
    }
}

HGrMaterial ModelComponentMaterial (const CModel * model, u32 kind, u32 index) {
    // Mesh parts and cloths draw from the translucent set while the model
    // fades, unless an effect tints it.
    bool translucent = (kind == MODEL_SUBMODEL_MESH || kind == MODEL_SUBMODEL_CLOTH) && ModelUsesTranslucentSet(model);
    const ModelMtlSet * set = translucent ? model->m_mtl.translucent : model->m_mtl.opaque;
    if (!set)
        return nullptr;
    u32 mtlIndex = ComponentMtlIndex(model->m_geom, kind, index);
    // The validation pass held every material index below the material count.
    ASSERT_TEXT(mtlIndex < ModelMtlSetCount(set), "mtlIndex < mtlCount");
    HGrMaterial material = ModelMtlSetMaterial(set, mtlIndex);
    ASSERT_TEXT(material, "mtls[mtlIndex]");
    return material;
}

// Every component of the model's graphics model in submodel order: fn(submodel, kind, index).
template <class Fn>
static void ForEachComponent (const CModel * model, Fn fn) {
    const CModelGeom * geom = model->m_geom;
    const u32 counts[MODEL_SUBMODEL_KINDS] = { geom->m_meshPartCount, geom->m_cloudCount, geom->m_clothCount,
                                               geom->m_lightningCount, geom->m_streakSystemCount };
    u32 submodel = 0;
    for (u32 kind = 0; kind < MODEL_SUBMODEL_KINDS; ++kind)
        for (u32 i = 0; i < counts[kind]; ++i)
            fn(submodel++, kind, i);
}

void ModelApplyMaterials (CModel * model) {
    if (!model->m_grModel || !model->m_mtl.opaque)
        return;
    ForEachComponent(model, [model] (u32 submodel, u32 kind, u32 index) {
        GrModelSetSubmodelMaterial(model->m_grModel, submodel, ModelComponentMaterial(model, kind, index));
    });
}

// The submodels of the model's graphics model as the material side reads
// them (none while it has no graphics model).
static void Submodels (const CModel * model, TArray<ModelMtlSubmodel> * subs) {
    if (!model->m_grModel)
        return;
    ForEachComponent(model, [model, subs] (u32 submodel, u32 kind, u32 index) {
        subs->Add(ModelMtlSubmodel { model->m_grModel, submodel, ComponentMtlIndex(model->m_geom, kind, index),
                                     ComponentMtlKind(kind) });
    });
}

void ModelAddEffect (HModel model, u32 id) {
    CModel *                 object = ModelFromHandle(model);
    TArray<ModelMtlSubmodel> subs;
    Submodels(object, &subs);
    if (ModelEffectIdAdd(&object->m_mtl, &object->m_geom->m_mtlFile, object->m_skel->m_texAnimCount,
                         &object->m_stateFlags, id, subs.Data(), subs.Count()))
        ModelApplyMaterials(object);
}

void ModelRemoveEffect (HModel model, u32 id) {
    CModel *                 object = ModelFromHandle(model);
    TArray<ModelMtlSubmodel> subs;
    Submodels(object, &subs);
    if (ModelEffectIdRemove(&object->m_mtl, &object->m_geom->m_mtlFile, object->m_skel->m_texAnimCount,
                            &object->m_stateFlags, id, subs.Data(), subs.Count()))
        ModelApplyMaterials(object);
}

void ModelSetEffectSetting (HModel model, u32 index, const float value[4]) {
    CModel * object = ModelFromHandle(model);
    ASSERT_TEXT(index < 4, "No valid case for switch variable 'param'");
    ASSERT(value);
    MemCopy(object->m_effectParams[index], value, sizeof(object->m_effectParams[index]));
    u32 words[4];
    MemCopy(words, value, sizeof(words));
    TArray<ModelMtlSubmodel> subs;
    Submodels(object, &subs);
    ModelSetEffectParam(&object->m_mtl, &object->m_stateFlags, index, words, subs.Data(), subs.Count());
}
