// ModelOpacity: a model's opacity with its choice between the opaque and the translucent material set, the colours from colour tracks, the animated material parameters and the visibility tracks.
#include "Engine/Model/ModelInt.h"

#include "Base/Rtl/Assert.h"
#include "Engine/Gr/GrModel.h"

// The fade-in of a newly shown model lasts 0.4 s.
#define MODEL_FADE_TICKS 40000

//============================================================================
// Opacity and the material sets
//============================================================================
bool ModelUsesTranslucentSet (const CModel * model) {
    return !(model->m_stateFlags & MODEL_STATE_TINTED) && model->m_currentOpacity < 255;
}

// Only mesh parts and cloths change sets (ModelComponentMaterial).
void ModelSelectMaterials (CModel * model) {
    if (!model->m_grModel || !model->m_mtl.opaque)
        return;
    const CModelGeom * geom = model->m_geom;
    for (u32 i = 0; i < geom->m_meshPartCount; ++i)
        GrModelSetSubmodelMaterial(model->m_grModel, i, ModelComponentMaterial(model, MODEL_SUBMODEL_MESH, i));
    const u32 firstCloth = ModelSubmodelFirst(geom, MODEL_SUBMODEL_CLOTH);
    for (u32 i = 0; i < geom->m_clothCount; ++i)
        GrModelSetSubmodelMaterial(model->m_grModel, firstCloth + i,
                                   ModelComponentMaterial(model, MODEL_SUBMODEL_CLOTH, i));
}

void ModelApplyOpacity (CModel * model, u32 value, u32 which) {
    if (!(model->m_stateFlags & MODEL_STATE_READY))
        return;
    if (which == MODEL_OPACITY_TARGET) {
        if (value == model->m_targetOpacity)
            return;
        model->m_targetOpacity = value;
    }
    else if (value != model->m_currentOpacity) {
        // Only a step to or from opaque changes the set.
        const bool reselect     = value == 255 || model->m_currentOpacity == 255;
        model->m_currentOpacity = value;
        if (reselect)
            ModelSelectMaterials(model);
    }
    model->m_stateFlags |= MODEL_STATE_DIRTY | MODEL_STATE_COLOURS;
    for (const ModelActionPoint & point : model->m_actionPoints)
        if (point.children)
            for (CModel * child : *point.children)
                if (child->m_stateFlags & MODEL_STATE_LINK_OPACITY)
                    ModelApplyOpacity(child, value, which);
}

void ModelUpdateOpacity (CModel * model) {
    if (model->m_fadeInStart && (model->m_displayFlags & MODEL_DISPLAY_FADE_PENDING)) {
        const i32 elapsed = ModelTimeDiff(ModelGetTime(), (u32)model->m_fadeInStart);
        if (elapsed >= MODEL_FADE_TICKS || elapsed < 0) {
            model->m_displayFlags &= ~MODEL_DISPLAY_FADE_PENDING;
            ModelApplyOpacity(model, model->m_targetOpacity, MODEL_OPACITY_CURRENT);
        }
        else
            ModelApplyOpacity(model, (u32)((u64)model->m_targetOpacity * (u32)elapsed / MODEL_FADE_TICKS),
                              MODEL_OPACITY_CURRENT);
    }
    else if (model->m_targetOpacity != model->m_currentOpacity)
        ModelApplyOpacity(model, model->m_targetOpacity, MODEL_OPACITY_CURRENT);
}

//============================================================================
// Colours
//============================================================================
static u32 ColourByte (float component) {
    float value = 255.0f * component;
    return value >= 255.0f ? 255u : value > 0 ? (u32)value : 0u;
}

// The track's time: the main play's for a sequence-bound track, else the
// model clock around the track's length.
static i32 TrackTime (const CModel * model, const ModelKeyTrack & track, bool sequenceBound) {
    if (sequenceBound)
        return model->m_mainPlay.time;
    const i64 length = (i64)track.times[track.keyCount - 1] - track.times[0];
    return length > 0 ? (i32)((u64)ModelGetTime() % (u64)length) : 0;
}

void ModelApplyColours (CModel * model) {
    if (!(model->m_stateFlags & (MODEL_STATE_COLOURS | MODEL_STATE_SKEL_COLOURS)) || !model->m_grModel)
        return;
    const float   o      = (float)model->m_currentOpacity / 255.0f;
    const float * base   = model->m_effectParams[3];
    const u32     plain  = (model->m_currentOpacity << 24) | (ColourByte(base[0]) << 16) | (ColourByte(base[1]) << 8) |
                      ColourByte(base[2]);
    const bool    resend = (model->m_stateFlags & MODEL_STATE_COLOURS) != 0;
    model->m_stateFlags &= ~MODEL_STATE_COLOURS;
    if (model->m_stateFlags & MODEL_STATE_TINTED)
        return;
    const CModelSkel * skel = ModelPlaySkeleton(model, model->m_mainPlay.seq);
    const CModelGeom * geom = model->m_geom;
    const u32 counts[4] = { geom->m_meshPartCount, geom->m_cloudCount, geom->m_clothCount, geom->m_lightningCount };
    u32       submodel  = 0;
    for (u32 kind = MODEL_SUBMODEL_MESH; kind <= MODEL_SUBMODEL_LIGHTNING; ++kind)
        for (u32 i = 0; i < counts[kind]; ++i, ++submodel) {
            u32 mtl = 0;
            switch (kind) {
                case MODEL_SUBMODEL_MESH: mtl = geom->m_meshParts[i].material; break;
                case MODEL_SUBMODEL_CLOUD: mtl = geom->m_clouds[i].material; break;
                case MODEL_SUBMODEL_CLOTH: mtl = geom->m_cloths[i].material; break;
                default: mtl = geom->m_lightnings[i].material; break;
            }
            const ModelMtlColour look  = geom->m_mtlColours ? geom->m_mtlColours[mtl] : ModelMtlColour {};
            const bool           carry = kind == MODEL_SUBMODEL_CLOUD || kind == MODEL_SUBMODEL_LIGHTNING;
            u32                  argb;
            if (!look.track || (carry && (look.flags & MODEL_MTL_COLOUR_NOT_CARRIED))) {
                if (!resend)
                    continue;
                argb = plain;
            }
            else if (look.track > skel->m_colourTrackCount)
                // No such track (a skeleton without colour tracks, or a
                // lineage member with fewer): it reads as white.
                argb = ((u32)(255.0f * o) << 24) | 0xffffff;
            else {
                const ModelKeyTrack & track = skel->m_colourTracks[look.track - 1].keys;
                argb = ModelTrackColour(track, TrackTime(model, track, (look.flags & MODEL_MTL_COLOUR_SEQUENCE) != 0), o);
            }
            GrModelSetSubmodelColor(model->m_grModel, submodel, &argb);
        }
}

//============================================================================
// Animated material parameters
//============================================================================
// The value of parameter animation i at the model's time, four floats; false
// when it names no track of the playing skeleton, or one without keys: the
// submodels then keep what they were last given.
static bool ParamValue (const CModel * model, const CModelSkel * skel, u32 i, float value[4]) {
    const CModelGeom *     geom  = model->m_geom;
    const ModelParamAnim & anim  = geom->m_paramAnims[i];
    const u32              track = geom->m_paramAnimTracks[i];
    u32                     count;
    const ModelNamedTrack * tracks;
    ModelParamAnimTracks(skel, anim.flags, &count, &tracks);
    // A lineage member may have fewer tracks than the skeleton the names were resolved against.
    if (!track || track > count || !tracks[track - 1].keys.keyCount)
        return false;
    const ModelKeyTrack & keys = tracks[track - 1].keys;
    const i32             t    = TrackTime(model, keys, (anim.flags & MODEL_PARAM_SEQUENCE) != 0);
    u32                   k;
    float                 f;
    ModelKeyFraction(keys, t, &k, &f);
    switch (anim.flags & (MODEL_PARAM_SCALAR | MODEL_PARAM_COLOUR)) {
        case MODEL_PARAM_SCALAR | MODEL_PARAM_COLOUR: {
            const u8 * b    = static_cast<const u8 *>(keys.values) + k;
            const float v   = (float)b[0] + f * ((float)b[1] - (float)b[0]);
            const float out = (float)(v >= 255.0f ? 255u : v > 0 ? (u32)v : 0u) / 255.0f;
            value[0] = value[1] = value[2] = value[3] = out;
            break;
        }
        case MODEL_PARAM_SCALAR:
            value[0] = value[1] = value[2] = value[3] = ModelTrackScalar(keys, t);
            break;
        case MODEL_PARAM_COLOUR: {
            const u32 argb = ModelTrackColour(keys, t, (float)model->m_currentOpacity / 255.0f);
            value[0]       = (float)((argb >> 16) & 0xff) / 255.0f;
            value[1]       = (float)((argb >> 8) & 0xff) / 255.0f;
            value[2]       = (float)(argb & 0xff) / 255.0f;
            value[3]       = (float)(argb >> 24) / 255.0f;
            break;
        }
        default: {
            const float * v = static_cast<const float *>(keys.values) + 4 * (size_t)k;
            for (u32 c = 0; c < 4; ++c)
                value[c] = v[c] + f * (v[4 + c] - v[c]);
            break;
        }
    }
    return true;
}

// The material index of each component, in submodel order.
static u32 SubmodelMaterial (const CModelGeom * geom, u32 kind, u32 index) {
    switch (kind) {
        case MODEL_SUBMODEL_MESH: return geom->m_meshParts[index].material;
        case MODEL_SUBMODEL_CLOUD: return geom->m_clouds[index].material;
        case MODEL_SUBMODEL_CLOTH: return geom->m_cloths[index].material;
        case MODEL_SUBMODEL_LIGHTNING: return geom->m_lightnings[index].material;
        default: return geom->m_streakSystems[index].material;
    }
}

void ModelApplyMaterialParams (CModel * model) {
    if (!(model->m_stateFlags & MODEL_STATE_MTL_PARAMS) || !model->m_grModel)
        return;
    const ModelMtlSet * set = ModelUsesTranslucentSet(model) ? model->m_mtl.translucent : model->m_mtl.opaque;
    const CModelGeom *  geom = model->m_geom;
    if (!set || !geom->m_paramAnimCount || geom->m_paramAnimTracks.Count() != geom->m_paramAnimCount)
        return;
    const CModelSkel * skel = ModelPlaySkeleton(model, model->m_mainPlay.seq);
    const u32 counts[MODEL_SUBMODEL_KINDS] = { geom->m_meshPartCount, geom->m_cloudCount, geom->m_clothCount,
                                               geom->m_lightningCount, geom->m_streakSystemCount };
    u32 submodel = 0;
    for (u32 kind = 0; kind < MODEL_SUBMODEL_KINDS; ++kind)
        for (u32 i = 0; i < counts[kind]; ++i, ++submodel) {
            const u32 mtl = SubmodelMaterial(geom, kind, i);
            if (mtl >= ModelMtlSetCount(set))
                continue;
            const u32 * anims;
            u32         animCount;
            ModelMtlSetAnimConsts(set, mtl, &anims, &animCount);
            for (u32 a = 0; a < animCount; ++a) {
                float value[4];
                // The set records indices below the file's animated-constant count, which need not be the
                // count of parameter animations.
                if (anims[a] < geom->m_paramAnimCount && ParamValue(model, skel, anims[a], value))
                    GrModelSetSubmodelParam(model->m_grModel, submodel, geom->m_paramAnims[anims[a]].key, value);
            }
        }
}

//============================================================================
// Visibility
//============================================================================
static void SwitchObjects (CModel * model, const ModelVisList & list, u32 on) {
    const CModelGeom * geom   = model->m_geom;
    const bool         effect = (model->m_stateFlags & MODEL_STATE_EFFECT_MODEL) && model->m_grEffectModel;
    for (u32 k = 0; k < list.count; ++k) {
        const ModelVisObject & o = list.objects[k];
        switch (o.type) {
            case MODEL_VIS_MESH:
            case MODEL_VIS_MESH_ALSO:
            case MODEL_VIS_CLOTH: {
                const u32 submodel =
                    o.type == MODEL_VIS_CLOTH ? ModelSubmodelFirst(geom, MODEL_SUBMODEL_CLOTH) + o.index : o.index;
                if (model->m_grModel)
                    GrModelSetSubmodelEnabled(model->m_grModel, submodel, on);
                if (effect)
                    GrModelSetSubmodelEnabled(model->m_grEffectModel, submodel, on);
                break;
            }
            case MODEL_VIS_ATTACHMENT:
                model->m_actionPoints[o.index].visible = (i32)on;
                break;
            case MODEL_VIS_LIGHT:
                if (o.index < model->m_lights.Count()) {
                    if (on)
                        GrLightActivate(model->m_lights[o.index]);
                    else
                        GrLightDeactivate(model->m_lights[o.index]);
                }
                break;
            case MODEL_VIS_CLOUD:
                // Its emitters stop; the particles live on.
                if (o.index < model->m_clouds.Count())
                    model->m_clouds[o.index].enabled = (i32)on;
                break;
            default:
                ASSERT_TEXT(false, "No valid case for switch variable 'vo->type'");
        }
    }
}

void ModelApplyVisibility (CModel * model) {
    const CModelSkel * skel = model->m_skel;
    const CModelGeom * geom = model->m_geom;
    const i32          t    = model->m_mainPlay.time;
    for (u32 i = 0; i < skel->m_visTrackCount; ++i) {
        const ModelVisTrack & track = skel->m_visTracks[i];
        const u32             bit   = 1u << i;
        bool                  on    = false;
        if ((model->m_visibleBits & (1u << (track.group & 31))) && track.keys.keyCount)
            on = (ModelKeyStep(track.keys, t) & 1) != track.initial;
        if (on == ((model->m_visibleBits & bit) != 0))
            continue;
        model->m_visibleBits ^= bit;
        if (i < geom->m_visListCount)
            SwitchObjects(model, geom->m_visLists[i], on ? 1 : 0);
    }
}
