// ModelBuild: the instance build: a model's graphics model with its mesh parts, clouds, cloths, lightning and streaks, materials, colours, lights, and the placeholder of unusable data.
#include "Engine/Model/ModelInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/File.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrProc.h"
#include "Engine/Gr/GrStage.h"
#include "Engine/Gr/GrTrans.h"

//============================================================================
// Once per geometry
//============================================================================
// A geoset of each level for every mesh part: level 0 carries the vertices
// and groups, the others only their index lists; a level whose count equals
// the previous level's shares its geoset.
static void PrepareGeometry (CModelGeom * geom) {
    if (geom->m_prepared)
        return;
    geom->m_prepared = true;
    geom->m_cloudFirstFlag.SetCountExact(geom->m_cloudCount);
    TArray<u32> perCloud;
    perCloud.SetCountExact(geom->m_cloudCount);
    for (u32 & n : perCloud)
        n = 0;
    for (u32 i = 0; i < geom->m_emitterCount; ++i)
        geom->m_emitterInCloud.Add(perCloud[geom->m_emitters[i].cloud]++);
    TArray<u32> perSystem;
    perSystem.SetCountExact(geom->m_streakSystemCount);
    for (u32 & n : perSystem)
        n = 0;
    for (u32 i = 0; i < geom->m_streakCount; ++i)
        geom->m_streakInSystem.Add(perSystem[geom->m_streakEmitters[i].system]++);
    u32 first = 0;
    for (u32 c = 0; c < geom->m_cloudCount; ++c) {
        geom->m_cloudFirstFlag[c] = first;
        first += perCloud[c];
    }
    for (u32 i = 0; i < geom->m_meshPartCount; ++i) {
        const ModelMeshPart &     part = geom->m_meshParts[i];
        const ModelMeshGeometry * g    = part.geoset;
        HGrGeoset full = GrGeosetCreateGrouped(g->vertexCount, g->vertexFvf, g->vertices, part.indexCounts[0],
                                               g->indices[0], g->groupCount, g->groupTransformCounts,
                                               g->transformIndexCount, g->transformIndices, 0);
        geom->m_lodGeosets[0].Add(full);
        for (u32 level = 1; level < 3; ++level) {
            HGrGeoset previous = geom->m_lodGeosets[level - 1][i];
            HGrGeoset geoset   = part.indexCounts[level] == part.indexCounts[level - 1]
                                     ? HandleDuplicate(previous)
                                     : GrGeosetCreateWithIndices(full, part.indexCounts[level], g->indices[level], 0);
            geom->m_lodGeosets[level].Add(geoset);
        }
    }
}

void ModelGeomPrepare (CModelGeom * geom) {
    PrepareGeometry(geom);
}

//============================================================================
// Track names and texture-transform slots, once per geometry
//============================================================================
// The first skeleton track of the name, 1-based; 0 for none.
static u32 FindTrack (u32 count, const ModelNamedTrack * tracks, u32 name) {
    if (!name)
        return 0;
    for (u32 i = 0; i < count; ++i)
        if (tracks[i].name == name)
            return i + 1;
    return 0;
}

u32 ModelTexAnimFind (const ModelSkeletonData * skel, u32 name) {
    if (!name)
        return 0;
    for (u32 i = 0; i < skel->m_texAnimCount; ++i)
        if (skel->m_texAnims[i].name == name)
            return i + 1;
    return 0;
}

u32 ModelTexIdentitySlot (const ModelFileData *, const ModelSkeletonData * skel) {
    return skel->m_texAnimCount;
}

u32 ModelTexProjectionSlot (const ModelFileData * geom, const ModelSkeletonData * skel) {
    return skel->m_texAnimCount + ((geom->m_geometryFlags & MODEL_GEOMETRY_FLAG_RESERVE_TEX_IDENTITY_TRANSFORM) ? 1 : 0);
}

void ModelParamAnimTracks (const ModelSkeletonData * skel, u32 flags, u32 * count, const ModelNamedTrack ** tracks) {
    switch (flags & (MODEL_PARAM_SCALAR | MODEL_PARAM_COLOUR)) {
        case MODEL_PARAM_SCALAR | MODEL_PARAM_COLOUR:
            *count  = skel->m_byteTrackCount;
            *tracks = skel->m_byteTracks;
            break;
        case MODEL_PARAM_SCALAR:
            *count  = skel->m_scalarTrackCount;
            *tracks = skel->m_scalarTracks;
            break;
        case MODEL_PARAM_COLOUR:
            *count  = skel->m_colourTrackCount;
            *tracks = skel->m_colourTracks;
            break;
        default:
            *count  = skel->m_floatTrackCount;
            *tracks = skel->m_floatTracks;
            break;
    }
}

// The validation pass has checked every name and index against this
// skeleton (PairProblem), so each lookup below finds what it needs.
static void BindTracks (CModelGeom * geom, const CModelSkel * skel) {
    if (geom->m_tracksBound)
        return;
    geom->m_tracksBound   = true;
    const u32  identity   = ModelTexIdentitySlot(geom, skel);
    const bool reserveI   = (geom->m_geometryFlags & MODEL_GEOMETRY_FLAG_RESERVE_TEX_IDENTITY_TRANSFORM) != 0;
    geom->m_texAnimProjected.SetCountExact(skel->m_texAnimCount);
    for (u8 & projected : geom->m_texAnimProjected)
        projected = 0;
    geom->m_layerFlagsBound.SetCountExact(geom->m_layerCount);
    geom->m_layerValuesBBound.SetCountExact(geom->m_layerCount);
    for (u32 i = 0; i < geom->m_layerCount; ++i) {
        u32       flags  = geom->m_layers.flags[i];
        i32       valueB = geom->m_layers.valueB[i];
        const u32 name   = geom->m_layerTexAnims ? geom->m_layerTexAnims[i] : 0;
        if (flags & GR_TEXFLAG_TRANSFORM)
            geom->m_texAnimProjected[(u32)valueB] = 1;
        else if (name) {
            valueB = (i32)ModelTexAnimFind(skel, name) - 1;
            flags |= GR_TEXFLAG_TRANSFORM;
        }
        // A layer without a transform draws untransformed, which is what
        // the identity slot holds; without that slot it stays as it is.
        else if (reserveI) {
            valueB = (i32)identity;
            flags |= GR_TEXFLAG_TRANSFORM;
        }
        geom->m_layerFlagsBound[i]   = flags;
        geom->m_layerValuesBBound[i] = valueB;
    }
    geom->m_constsBound.SetCountExact(geom->m_constCount);
    for (u32 i = 0; i < geom->m_constCount; ++i) {
        ModelConstRec & b = geom->m_constsBound[i];
        b                 = geom->m_consts[i];
        b.value           = b.name ? ModelTexAnimFind(skel, b.name) - 1
                            : (b.flags & MODEL_TEX_BINDING_PROJECTION) ? ModelTexProjectionSlot(geom, skel)
                                                                       : identity;
    }
    geom->m_paramAnimTracks.SetCountExact(geom->m_paramAnimCount);
    for (u32 i = 0; i < geom->m_paramAnimCount; ++i) {
        u32                     count;
        const ModelNamedTrack * tracks;
        ModelParamAnimTracks(skel, geom->m_paramAnims[i].flags, &count, &tracks);
        geom->m_paramAnimTracks[i] = FindTrack(count, tracks, geom->m_paramAnims[i].track);
    }
    geom->m_mtlFile.layers.flags  = geom->m_layerFlagsBound.Data();
    geom->m_mtlFile.layers.valueB = geom->m_layerValuesBBound.Data();
    geom->m_mtlFile.consts        = geom->m_constsBound.Data();
}

static void UnbindTracks (CModelGeom * geom) {
    geom->m_mtlFile.layers.flags  = geom->m_layers.flags;
    geom->m_mtlFile.layers.valueB = geom->m_layers.valueB;
    geom->m_mtlFile.consts        = geom->m_consts;
    geom->m_layerFlagsBound.SetCountExact(0);
    geom->m_layerValuesBBound.SetCountExact(0);
    geom->m_constsBound.SetCountExact(0);
    geom->m_texAnimProjected.SetCountExact(0);
    geom->m_paramAnimTracks.SetCountExact(0);
    geom->m_tracksBound = false;
}

void ModelGeomReleaseContents (CModelGeom * geom) {
    UnbindTracks(geom);
    for (TArray<HGrGeometry> & level : geom->m_lodGeosets) {
        for (HGrGeometry geoset : level)
            HandleClose(geoset);
        level.SetCountExact(0);
    }
    geom->m_emitterInCloud.SetCountExact(0);
    geom->m_cloudFirstFlag.SetCountExact(0);
    geom->m_streakInSystem.SetCountExact(0);
    geom->m_prepared = false;
    ModelVertexViewsRelease(geom);
}

//============================================================================
// Effects
//============================================================================
// A colour track's key times in seconds and its colours.
struct ColourRamp {
    TArray<float> times;
    TArray<u32>   colours;
};
static bool MaterialRamp (const CModel * model, u32 material, ColourRamp * ramp) {
    const CModelGeom * geom = model->m_geom;
    const CModelSkel * skel = model->m_skel;
    if (!geom->m_mtlColours)
        return false;
    const u32 track = geom->m_mtlColours[material].track;
    // The validation pass keeps a track within the skeleton's colour tracks when it has any.
    if (!track || track > skel->m_colourTrackCount)
        return false;
    const ModelKeyTrack & keys = skel->m_colourTracks[track - 1].keys;
    if (!keys.keyCount)
        return false;
    // Keys are red, green, blue and alpha bytes.
    const u8 * c = static_cast<const u8 *>(keys.values);
    for (u32 k = 0; k < keys.keyCount; ++k, c += 4) {
        ramp->times.Add((float)keys.times[k] * 0.00001f);
        ramp->colours.Add(((u32)c[3] << 24) | ((u32)c[0] << 16) | ((u32)c[1] << 8) | c[2]);
    }
    return true;
}

static GrMinMax Range (const float r[2]) {
    return GrMinMax { r[0], r[1] };
}

static const u32 kCloudShapes[5] = { GR_CLOUD_SHAPE_DISC, GR_CLOUD_SHAPE_LINE, GR_CLOUD_SHAPE_MODEL,
                                     GR_CLOUD_SHAPE_SPHERE, GR_CLOUD_SHAPE_RECT };

static HGrCloud BuildCloud (const CModel * model, u32 index) {
    const CModelGeom *    geom  = model->m_geom;
    const CModelSkel *    skel  = model->m_skel;
    const ModelCloudRec & rec   = geom->m_clouds[index];
    ASSERT_TEXT(rec.scale >= 0, "m_sClouds[i].scale >= 0");
    HGrCloud cloud = GrCloudCreate(rec.transformSlot < 0 ? geom->m_rootSlot : rec.transformSlot, rec.scale, rec.force,
                                   rec.acceleration, rec.drag, Range(rec.lifetime), 0, nullptr, rec.flags);
    if (rec.scaleAnim) {
        u32 track = FindTrack(skel->m_scalarTrackCount, skel->m_scalarTracks, rec.scaleAnim);
        if (!track) {
            wchar_t * name = ModelDisplayName(skel);
            LogPrintOnce(LOG_ERROR, __FILE__, __LINE__, "%S: missing cloud scale anim", name);
            MemFree(name);
        }
        else if (skel->m_scalarTracks[track - 1].keys.keyCount) {
            const ModelKeyTrack & keys = skel->m_scalarTracks[track - 1].keys;
            TArray<float>         times;
            for (u32 k = 0; k < keys.keyCount; ++k)
                times.Add((float)keys.times[k] * 0.00001f);
            GrCloudSetScaleRamp(cloud, keys.keyCount, times.Data(), static_cast<const float *>(keys.values));
        }
    }
    if (rec.flipbook[0])
        GrCloudSetFlipbook(cloud, rec.flipbook[0], rec.flipbook[1], rec.flipbook[2], rec.flipbook[3], rec.flipbookFps);
    ColourRamp ramp;
    if (MaterialRamp(model, rec.material, &ramp))
        GrCloudSetColorRamp(cloud, ramp.times.Count(), ramp.times.Data(), ramp.colours.Data());
    for (u32 i = 0; i < geom->m_emitterCount; ++i) {
        const ModelEmitterRec & e = geom->m_emitters[i];
        if (e.cloud != index)
            continue;
        GrCloudAddEmitter(cloud, kCloudShapes[e.shape < 5 ? e.shape : 4], e.period, Range(e.spread), e.velocity,
                          Range(e.inherit), Range(e.radial), Range(e.randomSpeed), Range(e.mass));
    }
    return cloud;
}

// Null when the graphics core refuses the cloth's data (it says why).
static HGrCloth BuildCloth (const ModelClothRec & rec) {
    u32 flags = 0;
    if (rec.flags & MODEL_CLOTH_DOUBLE_SIDED)
        flags |= GR_CLOTH_DOUBLE_SIDED;
    if (rec.flags & MODEL_CLOTH_NORMALIZE)
        flags |= GR_CLOTH_NORMALIZE;
    if (rec.flags & MODEL_CLOTH_SOFT_LOCKS)
        flags |= GR_CLOTH_SOFT_LOCK;
    HGrCloth cloth = GrClothCreate(rec.texCount, rec.vertexCount, rec.vertices, rec.indexCount, rec.indices,
                                   rec.lockCount, rec.vertGroups, rec.groupCount, rec.groupTransformCounts,
                                   rec.valueCount, rec.groupValues, flags);
    if (!cloth)
        return nullptr;
    bool ok = GrClothSetConstraints(cloth, 0, rec.constraintCount, rec.constraintPairs, rec.restLengths);
    if (ok && !(rec.flags & MODEL_CLOTH_NO_REDUCED))
        ok = GrClothAddLod(cloth, rec.lodVertexCount, rec.lodIndexCount, rec.lodIndices, rec.lodWeights,
                           rec.lodVertices);
    for (u32 i = 0; ok && i < rec.colliderCount; ++i) {
        const ModelClothCollider & c = rec.colliders[i];
        ok = GrClothAddCollider(cloth, c.kind, c.transform, c.point, c.direction, c.radius);
    }
    if (ok && (rec.flags & MODEL_CLOTH_SOFT_LOCKS))
        GrClothSetSoftLock(cloth, rec.softLockCount, rec.softLocks);
    if (!ok) {
        HandleClose(cloth);
        return nullptr;
    }
    return cloth;
}

static HGrLightning BuildLightning (const CModel * model, u32 index) {
    const ModelLightningRec & rec       = model->m_geom->m_lightnings[index];
    HGrLightning              lightning = GrLightningCreate(model->m_geom->m_rootSlot, Range(rec.lifetime),
                                                            rec.rejitterRate, rec.segments, rec.scrollRate,
                                                            rec.repeatLength, rec.halfWidth, rec.jitter, rec.grFlags);
    for (u32 k = 0; k < rec.sourceCount; ++k) {
        const ModelLightningEnd & s = rec.sources[k];
        GrLightningAddSource(lightning, s.kind <= 2 ? s.kind : 0, s.period, Range(s.spread), Vec3 { -100, 0, 0 },
                             s.targetMask);
    }
    for (u32 k = 0; k < rec.targetCount; ++k) {
        const ModelLightningEnd & t = rec.targets[k];
        GrLightningAddTarget(lightning, t.kind <= 2 ? t.kind : 0, Range(t.spread), Vec3 { 100, 0, 0 });
    }
    ColourRamp ramp;
    if (MaterialRamp(model, rec.material, &ramp))
        GrLightningSetColorRamp(lightning, ramp.times.Count(), ramp.times.Data(), ramp.colours.Data());
    return lightning;
}

static void BuildStreaks (CModel * model) {
    const CModelGeom * geom = model->m_geom;
    const CModelSkel * skel = model->m_skel;
    ASSERT_TEXT(!model->m_iStreaks.Count(), "iStreaks&&!*iStreaks");
    for (u32 i = 0; i < geom->m_streakSystemCount; ++i) {
        const i32 slot = geom->m_streakSystems[i].transformSlot;
        model->m_iStreaks.Add(GrStreakCreate(slot < 0 ? geom->m_rootSlot : slot));
    }
    model->m_streakStates.SetCountExact(geom->m_streakCount);
    for (u32 i = 0; i < geom->m_streakCount; ++i) {
        const ModelStreakEmitterRec & e = geom->m_streakEmitters[i];
        GrStreakAddEmitter(model->m_iStreaks[e.system], e.lifeTime, e.period, e.textureScale,
                           e.flags & MODEL_STREAK_MODE_MASK);
        model->m_streakStates[i] =
            ModelStreakState { FindTrack(skel->m_colourTrackCount, skel->m_colourTracks, e.colourTrack), {} };
    }
}

// Effect objects in submodel order; false when the graphics core refused one.
static bool BuildEffects (CModel * model) {
    const CModelGeom * geom = model->m_geom;
    for (u32 i = 0; i < geom->m_cloudCount; ++i)
        model->m_clouds.Add(ModelCloudInst { 1, BuildCloud(model, i) });
    ASSERT_TEXT(!model->m_iCloths.Count(), "!m_iCloths");
    for (u32 i = 0; i < geom->m_clothCount; ++i) {
        HGrCloth cloth = BuildCloth(geom->m_cloths[i]);
        if (!cloth)
            return false;
        model->m_iCloths.Add(cloth);
    }
    for (u32 i = 0; i < geom->m_lightningCount; ++i)
        model->m_iLightnings.Add(BuildLightning(model, i));
    BuildStreaks(model);
    return true;
}

void ModelReleaseEffects (CModel * model) {
    for (HGrLight light : model->m_lights)
        GrLightClose(light);
    model->m_lights.SetCountExact(0);
    ModelReleaseSounds(model);
    for (HGrCloth cloth : model->m_iCloths)
        HandleClose(cloth);
    model->m_iCloths.SetCountExact(0);
    for (ModelCloudInst & cloud : model->m_clouds)
        HandleClose(cloud.cloud);
    model->m_clouds.SetCountExact(0);
    for (HGrLightning lightning : model->m_iLightnings)
        HandleClose(lightning);
    model->m_iLightnings.SetCountExact(0);
    for (HGrStreak streak : model->m_iStreaks)
        HandleClose(streak);
    model->m_iStreaks.SetCountExact(0);
    model->m_streakStates.SetCountExact(0);
    model->m_cloudTime = 0;
}

//============================================================================
// Host-surface emitters
//============================================================================
void ModelBindHostEmitters (CModel * parent, CModel * child, HGrModel host) {
    const u32 parts = parent->m_geom->m_meshPartCount;
    if (!parts)
        return;
    // A placeholder is not the geometry's parts: nothing to emit from.
    if (!(parent->m_stateFlags & MODEL_STATE_READY))
        host = nullptr;
    const CModelGeom * geom = child->m_geom;
    // Emitters of a built child only: a placeholder has no clouds.
    if (child->m_clouds.Count() != geom->m_cloudCount)
        return;
    TArray<u32> submodels;
    for (u32 i = 0; i < parts; ++i)
        submodels.Add(i);
    for (u32 i = 0; i < geom->m_emitterCount; ++i) {
        const ModelEmitterRec & e = geom->m_emitters[i];
        if (e.shape == MODEL_EMIT_HOST)
            GrCloudSetEmitterModel(child->m_clouds[e.cloud].cloud, geom->m_emitterInCloud[i], host, parts,
                                   submodels.Data());
    }
}

//============================================================================
// The build
//============================================================================
static HGrModel Placeholder () {
    const u32   white   = 0xffffffffu;
    HGrMaterial mtl     = GrBuildSolidColorMaterialPlain(&white);
    const float z[2]    = { -72.0f, 0.0f };
    HGrModel    sphere  = GrBuildCylinderModel(Vec2 { 0, 0 }, 36.0f, z, 4, mtl);
    GrMaterialClose(mtl);
    return sphere;
}

// The file's textures and the model's opaque and translucent sets; the
// translucent set's result flags are not the model's.
static void AcquireMaterials (CModel * model) {
    ModelMtlFile * file     = &model->m_geom->m_mtlFile;
    u32            texCount = model->m_skel->m_texAnimCount;
    ModelTexLoadForFile(file, (model->m_stateFlags & 0x80) != 0, model->m_mtl.blitTexs, model->m_stateFlags);
    ModelMtlSetAcquire(file, 0, model->m_mtl.blitTexs, texCount, &model->m_mtl.opaque, &model->m_stateFlags);
    u32 dropped = model->m_stateFlags;
    ModelMtlSetAcquire(file, 1, model->m_mtl.blitTexs, texCount, &model->m_mtl.translucent, &dropped);
}

// 255 x the component, truncated; the base colour is set by callers, so a
// value outside 0..1 (or not a number) is held to a byte.
static u32 ColourByte (float component) {
    float value = 255.0f * component;
    return value >= 255.0f ? 255u : value > 0 ? (u32)value : 0u;
}

// The lists handed to the graphics model, kept between builds: a model is
// built on the interactive thread only, and groundcover builds many a frame.
static TArray<HGrGeometry> s_components;
static TArray<HGrMaterial> s_materials;
static TArray<u32>         s_colours;

static HGrModel Assemble (CModel * model) {
    const CModelGeom *    geom       = model->m_geom;
    TArray<HGrGeometry> & components = s_components;
    components.SetCount(0);
    for (u32 i = 0; i < geom->m_meshPartCount; ++i)
        components.Add(geom->m_lodGeosets[0][i]);
    for (const ModelCloudInst & cloud : model->m_clouds)
        components.Add(cloud.cloud);
    for (HGrCloth cloth : model->m_iCloths)
        components.Add(cloth);
    for (HGrLightning lightning : model->m_iLightnings)
        components.Add(lightning);
    for (HGrStreak streak : model->m_iStreaks)
        components.Add(streak);
    const u32 kinds[MODEL_SUBMODEL_KINDS] = { geom->m_meshPartCount, geom->m_cloudCount, geom->m_clothCount,
                                              geom->m_lightningCount, geom->m_streakSystemCount };
    TArray<HGrMaterial> & materials = s_materials;
    materials.SetCount(0);
    for (u32 kind = 0; kind < MODEL_SUBMODEL_KINDS; ++kind)
        for (u32 i = 0; i < kinds[kind]; ++i)
            materials.Add(ModelComponentMaterial(model, kind, i));
    ASSERT_TEXT(materials.Count() == components.Count(), "grCompMtls.Count() == components.Count()");
    const float * base   = model->m_effectParams[3];
    const u32     colour = (model->m_currentOpacity << 24) | (ColourByte(base[0]) << 16) | (ColourByte(base[1]) << 8) |
                       ColourByte(base[2]);
    TArray<u32> & colours = s_colours;
    colours.SetCount(0);
    for (u32 i = 0; i < components.Count(); ++i)
        colours.Add(colour);
    return GrModelCreate(components.Count(), components.Data(), materials.Data(), nullptr, colours.Data());
}

static void BuildLights (CModel * model) {
    const CModelGeom * geom = model->m_geom;
    for (u32 i = 0; i < geom->m_lightCount; ++i) {
        const ModelLightRec & rec  = geom->m_lights[i];
        const u32             argb = 0xff000000u | ((u32)rec.rgb[0] << 16) | ((u32)rec.rgb[1] << 8) | rec.rgb[2];
        HGrLight light = GrLightCreate(rec.type == 1 ? GR_LIGHT_DIRECTIONAL : GR_LIGHT_OMNI, &argb, rec.intensity);
        if (rec.rangeEnd != 0)
            GrLightSetRange(light, rec.rangeStart, rec.rangeEnd);
        model->m_lights.Add(light);
    }
}

static void ReservedTransforms (CModel * model) {
    const CModelGeom * geom     = model->m_geom;
    GrTransformPush(GR_TRANSFORM_TEXTURE0);
    if (geom->m_geometryFlags & MODEL_GEOMETRY_FLAG_RESERVE_TEX_IDENTITY_TRANSFORM) {
        GrTransformSetIdentity(GR_TRANSFORM_TEXTURE0);
        GrModelSetTextureTransform(model->m_grModel, ModelTexIdentitySlot(geom, model->m_skel));
    }
    if (geom->m_geometryFlags & MODEL_GEOMETRY_FLAG_RESERVE_TEX_PROJECTION_TRANSFORM) {
        GrTransformSetIdentity(GR_TRANSFORM_TEXTURE0);
        GrTransformTranslate(GR_TRANSFORM_TEXTURE0, Vec3 { 0.5f, 0.5f, 0 });
        GrTransformScaleNonUniform(GR_TRANSFORM_TEXTURE0, Vec3 { 0.5f, -0.5f, 1 });
        GrModelSetTextureTransform(model->m_grModel, ModelTexProjectionSlot(geom, model->m_skel));
    }
    GrTransformPop(GR_TRANSFORM_TEXTURE0, 1);
    // Slots read before the first pose stores them (emitters placed on a
    // bone's points, the first cloth step) read as identity.
    GrTransformPush(GR_TRANSFORM_WORLD);
    GrTransformSetIdentity(GR_TRANSFORM_WORLD);
    const u32 slots = GrModelGetWorldSlotCount(model->m_grModel);
    for (u32 i = 0; i < slots; ++i)
        GrModelSetWorldTransform(model->m_grModel, i);
    GrTransformPop(GR_TRANSFORM_WORLD, 1);
    if (geom->m_geometryFlags & MODEL_GEOMETRY_FLAG_ROOT_TRANSFORM) {
        GrTransformPush(GR_TRANSFORM_WORLD);
        GrTransformSetIdentity(GR_TRANSFORM_WORLD);
        // A root slot that no submodel uses has no transform to store.
        if ((u32)geom->m_rootSlot < GrModelGetWorldSlotCount(model->m_grModel))
            GrModelSetWorldTransform(model->m_grModel, (u32)geom->m_rootSlot);
        GrModelSetWorldTransform(model->m_grModel, 0);
        GrTransformPop(GR_TRANSFORM_WORLD, 1);
    }
}

static void BuildPlaceholder (CModel * model) {
    model->m_stateFlags &= ~MODEL_STATE_READY;
    model->m_grModel = Placeholder();
}

void ModelBuildInstance (CModel * model) {
    ASSERT_TEXT(!model->m_grModel, "!m_grModel");
    CModelGeom * geom = model->m_geom;
    CModelSkel * skel = model->m_skel;
    if (!ModelValidatePair(geom, skel) || !skel->m_seqCount || !ModelSubmodelCount(geom)) {
        BuildPlaceholder(model);
        return;
    }
    model->m_stateFlags |= MODEL_STATE_READY;
    if ((skel->m_skeletonFlags & MODEL_SKELETON_FLAG_ANIMATED) || (geom->m_geometryFlags & MODEL_GEOMETRY_FLAG_ANIMATED) ||
        geom->m_lightCount || geom->m_lightAnimCount || geom->m_clothCount || geom->m_streakCount ||
        skel->m_texAnimCount)
        model->m_stateFlags |= MODEL_STATE_ANIMATED;
    if (skel->m_colourTrackCount)
        model->m_stateFlags |= MODEL_STATE_SKEL_COLOURS | MODEL_STATE_ANIMATED;
    if (geom->m_binaryMtlCount)
        model->m_stateFlags |= MODEL_STATE_MTL_PARAMS | MODEL_STATE_ANIMATED;
    BindTracks(geom, skel);
    PrepareGeometry(geom);
    if (!BuildEffects(model)) {
        wchar_t * name = ModelDisplayName(geom);
        LogPrint(LOG_ERROR, "Model: invalid model file '%S' (cloth)", name);
        MemFree(name);
        ModelReleaseEffects(model);
        model->m_stateFlags &= ~(MODEL_STATE_ANIMATED | MODEL_STATE_SKEL_COLOURS | MODEL_STATE_MTL_PARAMS);
        BuildPlaceholder(model);
        return;
    }
    AcquireMaterials(model);
    model->m_grModel = Assemble(model);
    if (model->m_currentOpacity != 255)
        ModelSelectMaterials(model);
    model->m_displayFlags = 1u | ((model->m_stateFlags & MODEL_CREATE_SHOW_AT_ONCE) ? (u32)MODEL_DISPLAY_SHOWN : 0u);
    GrModelSetTag(model->m_grModel, (u32)ExtractArchiveFileId(skel->m_fileName) |
                                        (geom->m_fileName[0] ? 0xf0000000u : 0xe0000000u));
    ReservedTransforms(model);
    BuildLights(model);
    if (!(model->m_stateFlags & MODEL_STATE_NO_SOUNDS))
        ModelStartAmbientSounds(model);
    if (model->m_overlayType)
        ModelEffectModelRebuild(model);
    if (model->m_linkedChildren)
        for (const ModelActionPoint & point : model->m_actionPoints)
            if (point.children)
                for (CModel * child : *point.children)
                    ModelBindHostEmitters(model, child, model->m_grModel);
    ModelFireBuildSpawn(model);
}
