// ModelFx: a model's effects each evaluation: particle clouds, cloths, lightning, streaks and light animations, their placing on points and bones, and the stop of effects.
#include "Engine/Model/ModelInt.h"

#include "Base/Rtl/Assert.h"
#include "Engine/Gr/GrTrans.h"

#include <math.h>

static const float kSecondsPerTick = 0.00001f;

// The emit flags of every cloud's emitters, in cloud order; kept between
// evaluations so that none allocates.
static TArray<u32> s_emitFlags;

// The world transform of one of the model's slots; identity for a slot that
// no submodel uses.
static void LoadSlot (const CModel * model, u32 slot) {
    if (model->m_grModel && slot < GrModelGetWorldSlotCount(model->m_grModel))
        GrModelLoadWorldSlot(model->m_grModel, slot);
    else
        GrTransformSetIdentity(GR_TRANSFORM_WORLD);
}

//============================================================================
// Particle clouds
//============================================================================
bool ModelUpdateClouds (CModel * model, i32 ticks) {
    model->m_cloudTime += ticks;
    if (model->m_cloudTime < 500)
        return true;
    const CModelGeom * geom   = model->m_geom;
    bool               active = false;
    // A placeholder has no clouds and nothing prepared.
    if (model->m_clouds.Count() == geom->m_cloudCount && geom->m_cloudCount) {
        s_emitFlags.SetCount(geom->m_emitterCount);
        for (u32 i = 0; i < geom->m_emitterCount; ++i) {
            const ModelEmitterRec & e    = geom->m_emitters[i];
            const u32               emit = model->m_clouds[e.cloud].enabled &&
                                           model->m_actionPoints[e.attachPoint].visible;
            active = active || emit;
            s_emitFlags[geom->m_cloudFirstFlag[e.cloud] + geom->m_emitterInCloud[i]] = emit;
        }
        const float seconds = (float)model->m_cloudTime * kSecondsPerTick;
        for (u32 c = 0; c < geom->m_cloudCount; ++c) {
            const u32 first = geom->m_cloudFirstFlag[c];
            const u32 end   = c + 1 < geom->m_cloudCount ? geom->m_cloudFirstFlag[c + 1] : geom->m_emitterCount;
            if (GrCloudAdvance(model->m_clouds[c].cloud, seconds, ModelGetWind(), end - first,
                               s_emitFlags.Data() + first))
                active = true;
        }
    }
    model->m_cloudTime = 0;
    if (active)
        model->m_stateFlags |= MODEL_STATE_CLOUDS_ACTIVE;
    else
        model->m_stateFlags &= ~MODEL_STATE_CLOUDS_ACTIVE;
    return active;
}

//============================================================================
// Cloths
//============================================================================
void ModelUpdateCloths (CModel * model, i32 ticks, bool detailSwitch) {
    const CModelGeom * geom = model->m_geom;
    if (model->m_iCloths.Count() != geom->m_clothCount)
        return;
    const bool reduced = (model->m_displayFlags & MODEL_DISPLAY_LOD_MASK) > 1;
    if (detailSwitch && ((model->m_displayFlags & MODEL_DISPLAY_CLOTH_REDUCED) != 0) != reduced) {
        for (HGrCloth cloth : model->m_iCloths)
            GrClothSetLod(cloth, reduced ? 1 : 0);
        model->m_displayFlags ^= MODEL_DISPLAY_CLOTH_REDUCED;
    }
    const Vec3 & wind  = ModelGetWind();
    const u32    first = ModelSubmodelFirst(geom, MODEL_SUBMODEL_CLOTH);
    for (u32 i = 0; i < geom->m_clothCount; ++i) {
        const ModelClothRec & rec = geom->m_cloths[i];
        ASSERT_TEXT(rec.rigidness > 0 && rec.rigidness < 32, "pCloth->rigidness > 0 && pCloth->rigidness < 32");
        // A weight of 0 was reported by the validation pass: the cloth hangs unsimulated.
        const float w = rec.weight;
        if (w == 0)
            continue;
        const Vec3 acceleration = { wind.x / w, wind.y / w, wind.z / w + 980.0f * w };
        GrClothUpdate(model->m_iCloths[i], (float)ticks * kSecondsPerTick, rec.rigidness, model->m_grModel, first + i,
                      acceleration, w);
    }
}

//============================================================================
// Lightning
//============================================================================
// p through the current world transform.
static Vec3 WorldPoint (const float p[4]) {
    Vec3 v = { p[0], p[1], p[2] };
    GrTransformPoints(GR_TRANSFORM_WORLD, 0, 1, &v);
    return v;
}

static bool Placed (const Vec3 & p) {
    return isfinite(p.x) && isfinite(p.y) && isfinite(p.z);
}

void ModelUpdateLightnings (CModel * model, i32 ticks) {
    const CModelGeom * geom = model->m_geom;
    if (model->m_iLightnings.Count() != geom->m_lightningCount)
        return;
    for (u32 j = 0; j < geom->m_lightningCount; ++j) {
        const ModelLightningRec & rec       = geom->m_lightnings[j];
        HGrLightning              lightning = model->m_iLightnings[j];
        u32                       sources = 0, targets = 0;
        for (u32 k = 0; k < rec.sourceCount; ++k) {
            const ModelLightningEnd & s     = rec.sources[k];
            const ModelActionPoint &  point = model->m_actionPoints[s.attachPoint];
            const Vec3 position = (rec.flags & MODEL_LIGHTNING_EFFECT_POINTS) ? WorldPoint(model->m_effectParams[1])
                                                                               : point.position;
            // A point not placed yet (at infinity) has nowhere to fire from.
            if (!Placed(position))
                continue;
            GrLightningSetSource(lightning, k, s.kind <= 2 ? s.kind : 0, s.period, GrMinMax { s.spread[0], s.spread[1] },
                                 position, s.targetMask);
            if (point.visible)
                sources |= 1u << k;
        }
        for (u32 k = 0; k < rec.targetCount; ++k) {
            const ModelLightningEnd & t     = rec.targets[k];
            const ModelActionPoint &  point = model->m_actionPoints[t.attachPoint];
            Vec3                      position = point.position;
            if (rec.flags & MODEL_LIGHTNING_EFFECT_POINTS)
                position = WorldPoint(model->m_effectParams[2]);
            else if (rec.flags & MODEL_LIGHTNING_TARGET_Z)
                position.z = WorldPoint(model->m_effectParams[2]).z;
            if (!Placed(position))
                continue;
            GrLightningSetTarget(lightning, k, t.kind <= 2 ? t.kind : 0, GrMinMax { t.spread[0], t.spread[1] },
                                 position);
            if (point.visible)
                targets |= 1u << k;
        }
        GrLightningAdvance(lightning, (float)ticks * kSecondsPerTick, sources, targets);
    }
}

//============================================================================
// Streaks
//============================================================================
static i32 ColourTime (const CModel * model, const ModelKeyTrack & track, bool sequence) {
    if (sequence)
        return model->m_mainPlay.time;
    const i64 length = (i64)track.times[track.keyCount - 1] - track.times[0];
    return length > 0 ? (i32)((u64)ModelGetTime() % (u64)length) : 0;
}

void ModelUpdateStreaks (CModel * model, i32 ticks) {
    const CModelGeom * geom = model->m_geom;
    if (!geom->m_streakSystemCount || model->m_iStreaks.Count() != geom->m_streakSystemCount)
        return;
    const CModelSkel * skel    = model->m_skel;
    const float        seconds = (float)ticks * kSecondsPerTick;
    const Vec3         still   = { 0, 0, 0 };
    for (u32 i = 0; i < geom->m_streakCount; ++i) {
        const ModelStreakEmitterRec & e      = geom->m_streakEmitters[i];
        const ModelStreakState &      state  = model->m_streakStates[i];
        HGrStreak                     streak = model->m_iStreaks[e.system];
        const i32                     slot   = geom->m_streakSystems[e.system].transformSlot;
        // The stored world ends into the system's space.
        GrTransformPush(GR_TRANSFORM_WORLD);
        LoadSlot(model, slot < 0 ? (u32)geom->m_rootSlot : (u32)slot);
        Vec3 ends[2] = { state.ends[0], state.ends[1] };
        GrTransformPoints(GR_TRANSFORM_WORLD, 1, 2, ends);
        GrStreakUpdate(streak, geom->m_streakInSystem[i], seconds, ends[0], still, ends[1], still);
        GrTransformPop(GR_TRANSFORM_WORLD, 1);
        if (state.colourRow && state.colourRow <= skel->m_colourTrackCount) {
            const ModelKeyTrack & track = skel->m_colourTracks[state.colourRow - 1].keys;
            if (track.keyCount) {
                const float opacity = (float)model->m_currentOpacity / 255.0f;
                const u32   colour  = ModelTrackColour(
                    track, ColourTime(model, track, (e.flags & MODEL_STREAK_SEQUENCE_COLOUR) != 0), opacity);
                GrStreakSetColor(streak, geom->m_streakInSystem[i], colour);
            }
        }
    }
    for (HGrStreak streak : model->m_iStreaks)
        GrStreakUpdateBound(streak);
}

//============================================================================
// Lights
//============================================================================
static float Interpolate (const ModelKeyTrack & track, i32 t, float own) {
    return track.keyCount ? ModelTrackScalar(track, t) : own;
}

void ModelUpdateLights (CModel * model, i32 t) {
    const CModelGeom * geom = model->m_geom;
    if (model->m_lights.Count() != geom->m_lightCount)
        return;
    for (u32 i = 0; i < geom->m_lightAnimCount; ++i) {
        const ModelLightAnim & anim       = geom->m_lightAnims[i];
        const u32              lightIndex = anim.lightId - 1;
        // The validation pass holds every id within the lights.
        ASSERT_TEXT(anim.lightId, "anim->lightId");
        ASSERT_TEXT(lightIndex < geom->m_lightCount, "lightIndex<m_geom->m_lightCount");
        const ModelLightRec & rec = geom->m_lights[lightIndex];
        u8                    rgb[3] = { rec.rgb[0], rec.rgb[1], rec.rgb[2] };
        if (anim.colour.keyCount) {
            u32         index;
            float       f;
            const u8 *  keys = static_cast<const u8 *>(anim.colour.values);
            ModelKeyFraction(anim.colour, t, &index, &f);
            for (u32 c = 0; c < 3; ++c) {
                const float a = keys[index * 4 + c], b = keys[(index + 1) * 4 + c];
                const float v = a + (b - a) * f;
                rgb[c]        = v <= 0 ? 0 : v >= 255 ? 255 : (u8)v;
            }
        }
        const float intensity  = Interpolate(anim.intensity, t, rec.intensity);
        const float rangeStart = Interpolate(anim.rangeStart, t, rec.rangeStart);
        const float rangeEnd   = Interpolate(anim.rangeEnd, t, rec.rangeEnd);
        const u32   argb       = 0xff000000u | ((u32)rgb[0] << 16) | ((u32)rgb[1] << 8) | rgb[2];
        GrLightSetColor(model->m_lights[lightIndex], &argb, intensity);
        if (rangeEnd != 0)
            GrLightSetRange(model->m_lights[lightIndex], rangeStart, rangeEnd);
    }
}

//============================================================================
// Placing
//============================================================================
// The first entry of a list kept in point order whose point is not below p.
template <class Rec>
static u32 FirstOnPoint (const Rec * recs, u32 count, u32 p) {
    return ModelLowerBound(recs, count, p, [](const Rec & rec) { return rec.attachPoint; });
}

void ModelPlacePointEmitters (CModel * model, u32 point, const GrMatrix * bone) {
    const CModelGeom * geom   = model->m_geom;
    const Vec3 &       offset = model->m_skel->m_attach[point].offset;
    if (model->m_clouds.Count() == geom->m_cloudCount && model->m_grModel) {
        for (u32 i = FirstOnPoint(geom->m_emitters, geom->m_emitterCount, point);
             i < geom->m_emitterCount && geom->m_emitters[i].attachPoint == point; ++i) {
            const ModelEmitterRec & e    = geom->m_emitters[i];
            const i32               slot = geom->m_clouds[e.cloud].transformSlot;
            // The emitter's place in the space of its cloud's slot.
            GrTransformPush(GR_TRANSFORM_WORLD);
            GrTransformSetMatrix(GR_TRANSFORM_WORLD, bone);
            GrTransformTranslate(GR_TRANSFORM_WORLD, offset);
            GrTransformPush(GR_TRANSFORM_WORLD);
            LoadSlot(model, slot < 0 ? (u32)geom->m_rootSlot : 0u);
            GrTransformRestore(GR_TRANSFORM_WORLD);
            GrCloudSetTransform(model->m_clouds[e.cloud].cloud, geom->m_emitterInCloud[i]);
            GrTransformPop(GR_TRANSFORM_WORLD, 1);
        }
    }
    if (model->m_streakStates.Count() == geom->m_streakCount)
        for (u32 i = FirstOnPoint(geom->m_streakEmitters, geom->m_streakCount, point);
             i < geom->m_streakCount && geom->m_streakEmitters[i].attachPoint == point; ++i) {
            const ModelStreakEmitterRec & e = geom->m_streakEmitters[i];
            for (u32 k = 0; k < 2; ++k)
                model->m_streakStates[i].ends[k] =
                    GrMatrixTransformPoint(bone, Vec3 { offset.x + e.ends[k].x, offset.y + e.ends[k].y, offset.z + e.ends[k].z });
        }
}

void ModelPlaceBoneLight (CModel * model, u32 light) {
    // The validation pass holds the bones with lights within the lights.
    if (light >= model->m_lights.Count())
        return;
    const ModelLightRec & rec = model->m_geom->m_lights[light];
    const float           v[3] = { rec.local.x, rec.local.y, rec.local.z };
    if (rec.type == 1)
        GrLightSetDirection(model->m_lights[light], v, true);
    else
        GrLightSetPosition(model->m_lights[light], v, true);
}

//============================================================================
// Stopping
//============================================================================
static float StopEffects (CModel * model, int stop) {
    if (stop)
        model->m_stateFlags |= MODEL_STATE_EFFECTS_STOP;
    float longest = 0;
    for (const ModelCloudInst & cloud : model->m_clouds) {
        const float left = GrCloudGetTimeLeft(cloud.cloud);
        if (left > longest)
            longest = left;
    }
    for (const ModelActionPoint & point : model->m_actionPoints)
        if (point.children)
            for (CModel * child : *point.children) {
                const float left = StopEffects(child, stop);
                if (left > longest)
                    longest = left;
            }
    return longest;
}

float ModelStopEffects (HModel model, int stop) {
    return StopEffects(ModelFromHandle(model), stop);
}
