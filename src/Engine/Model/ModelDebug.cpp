// ModelDebug: the debug overlays drawn with a model (collision hulls and layers, normals, skin weights, bounds, markers) and its texture modes.
#include "Engine/Model/ModelInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/File.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Gr/GrProc.h"
#include "Engine/Gr/GrTrans.h"

#include <math.h>

static const u32 SOLID_SEGMENTS = 30;

//============================================================================
// Colours
//============================================================================
u32 ModelHullColour (u32 flags) {
    u32 rgb;
    if (flags & 0x1)
        rgb = 0x00FF00;
    else if (flags & 0x2)
        rgb = 0x0000FF;
    else if (flags == 12)
        rgb = 0xCF6060;
    else if (flags & 0x4)
        rgb = 0xFFFF00;
    else if (flags & 0x8)
        rgb = 0x00FFFF;
    else
        rgb = 0;
    return (flags ? 0x60000000u : 0xFF000000u) | rgb;
}

u32 ModelSkinWeightColour (u32 bones) {
    // The shift stays inside the word whatever the count the file gives.
    const u32 n = bones < 1 ? 1 : bones > 4 ? 4 : bones;
    const u32 c = (0xFF000000u >> (8 * (n - 1))) | 0xFF000000u;
    return c == 0xFF000000u ? 0xFFFFFFFFu : c;
}

//============================================================================
// Collision hulls, cached with the geometry
//============================================================================
void ModelHullsRelease (CModelGeom * geom) {
    for (i32 i = 0; i < geom->m_hullCount; ++i)
        if (geom->m_hullGeosets[i])
            HandleClose(geom->m_hullGeosets[i]);
    MemFree(geom->m_hullGeosets);
    MemFree(geom->m_hullColours);
    geom->m_hullGeosets = nullptr;
    geom->m_hullColours = nullptr;
    geom->m_hullCount   = 0;
    geom->m_hullsBuilt  = false;
    for (HGrGeoset & g : geom->m_pathWalls)
        g = (HGrGeoset)HandleCloseSafe(g);
    for (HGrGeoset & g : geom->m_pathFlat)
        g = (HGrGeoset)HandleCloseSafe(g);
    geom->m_pathBuilt = false;
}

static void BuildCollisionGeosets (CModelGeom * geom) {
    if (geom->m_hullsBuilt)
        return;
    geom->m_hullsBuilt = true;
    geom->m_hullCount  = -1;
    TArray<u8>    flags;
    TArray<u32>   counts;
    TArray<Plane> planes;
    HFile         file = ModelLoadCollision(geom->m_fileName, nullptr);
    ModelGetCollisionPlanes(file, &flags, &counts, &planes);
    if (file)
        HandleClose(file);
    TArray<HGrGeoset> geosets;
    TArray<u32>       colours;
    u32               first = 0;
    for (u32 h = 0; h < flags.Count(); ++h) {
        HGrGeoset geoset = counts[h] ? ModelBuildHullGeoset(planes.Data() + first, counts[h]) : nullptr;
        first += counts[h];
        if (!geoset)
            continue;
        geosets.Add(geoset);
        colours.Add(ModelHullColour(flags[h]));
    }
    geom->m_hullCount = (i32)geosets.Count();
    if (geosets.Count()) {
        geom->m_hullGeosets = (HGrGeoset *)MemAlloc(geosets.Count() * sizeof(HGrGeoset), 0, __FILE__, __LINE__);
        geom->m_hullColours = (u32 *)MemAlloc(colours.Count() * sizeof(u32), 0, __FILE__, __LINE__);
        MemCopy(geom->m_hullGeosets, geosets.Data(), geosets.Count() * sizeof(HGrGeoset));
        MemCopy(geom->m_hullColours, colours.Data(), colours.Count() * sizeof(u32));
    }
}

//============================================================================
// Overlays
//============================================================================
namespace {
// The submodels of an overlay while it is gathered.
struct OverlayParts {
    TArray<HGrGeometry> geosets;
    TArray<HGrMaterial> materials;
    TArray<u32>         colours;
    void Add (HGrGeometry g, HGrMaterial m, u32 colour) {
        geosets.Add(g);
        materials.Add(m);
        colours.Add(colour);
    }
    HGrModel Create (bool coloured) const {
        ASSERT_TEXT(geosets.Count() == materials.Count(), "geosets.Count()==materials.Count()");
        ASSERT_TEXT(geosets.Count() == colours.Count(), "geosets.Count()==colors.Count()");
        if (!geosets.Count())
            return nullptr;
        return GrModelCreate(geosets.Count(), geosets.Data(), materials.Data(), nullptr,
                             coloured ? colours.Data() : nullptr);
    }
};
} // namespace

static void AddLayers (CModel * model, OverlayParts * parts) {
    CModelGeom * geom = model->m_geom;
    for (u32 i = 0; i < geom->m_collisionCount; ++i)
        parts->Add(ModelCollisionGeoset(geom, i), ModelMtlShared(MODEL_MTL_TRANSLUCENT_BLUE), 0xFFFFFFFFu);
    ModelBuildPathGeosets(geom);
    const u32 wallMaterials[2] = { MODEL_MTL_TRANSLUCENT_RED, MODEL_MTL_TRANSLUCENT_GREEN };
    for (u32 i = 0; i < 2; ++i)
        if (geom->m_pathWalls[i])
            parts->Add(geom->m_pathWalls[i], ModelMtlShared(wallMaterials[i]), 0xFFFFFFFFu);
}

static void AddFlatPath (CModel * model, OverlayParts * parts) {
    CModelGeom * geom = model->m_geom;
    ModelBuildPathGeosets(geom);
    const u32 materials[3] = { MODEL_MTL_RED, MODEL_MTL_GREEN, MODEL_MTL_WHITE };
    for (u32 i = 0; i < 3; ++i)
        if (geom->m_pathFlat[i])
            parts->Add(geom->m_pathFlat[i], ModelMtlShared(materials[i]), 0xFFFFFFFFu);
}

static void AddHulls (CModel * model, OverlayParts * parts) {
    CModelGeom * geom = model->m_geom;
    BuildCollisionGeosets(geom);
    for (i32 i = 0; i < geom->m_hullCount; ++i)
        parts->Add(geom->m_hullGeosets[i], ModelMtlShared(MODEL_MTL_DEBUG_WHITE), geom->m_hullColours[i]);
}

// An upright solid around the vertical through (x, y) with a one-colour material.
static HGrModel UprightSolid (const Vec2 & centre, float radius, float z0, float z1, u32 argb, u32 mtlFlags,
                              bool plain) {
    if (!(radius > 0) || !isfinite(radius) || !isfinite(z0) || !isfinite(z1))
        return nullptr;
    const float range[2] = { z0, z1 };
    HGrMaterial material = plain ? GrBuildSolidColorMaterialPlain(&argb) : GrBuildSolidColorMaterial(&argb, mtlFlags, 0);
    HGrModel    solid    = GrBuildCylinderModel(centre, radius, range, SOLID_SEGMENTS, material);
    GrMaterialClose(material);
    return solid;
}

static HGrModel BoundsSolid (const CModelSkel * skel, u32 which) {
    const Vec3 & b = skel->m_bounds[which];
    float        z0, z1;
    if (b.y < 0) {
        z0 = 0;
        z1 = -b.y;
    }
    else if (b.z > 0) {
        z0 = -b.y;
        z1 = -b.z;
    }
    else {
        z0 = -b.y;
        z1 = 0;
    }
    HGrModel solid = UprightSolid(Vec2 { 0, 0 }, b.x, z0, z1, 0x80808080u, 0, true);
    if (!solid) {
        // The bounds come from the file: a solid that cannot be built is no overlay.
        LogPrint(LOG_ERROR, "Model: bounds %u (%f, %f, %f) cannot be shown", which, b.x, b.y, b.z);
        return nullptr;
    }
    const GrMatrix saved = *GrTransformGetMatrix(GR_TRANSFORM_WORLD);
    GrTransformSetIdentity(GR_TRANSFORM_WORLD);
    GrModelSetWorldTransform(solid, 0);
    GrTransformSetMatrix(GR_TRANSFORM_WORLD, &saved);
    return solid;
}

static HGrModel MarkerModel (const CModelSkel * skel) {
    if (!skel->m_markerCount)
        return nullptr;
    TArray<HGrGeometry> geosets;
    TArray<HGrMaterial> materials;
    const u32   boxColour  = 0xA80000FFu, ringColour = 0x7F00FF00u;
    HGrMaterial box        = GrBuildSolidColorMaterial(&boxColour, 0x180, 0);
    HGrMaterial ring       = GrBuildSolidColorMaterial(&ringColour, 0x140, 0);
    for (u32 i = 0; i < skel->m_markerCount; ++i) {
        const ModelMarkerRec & m = skel->m_markers[i];
        const Vec3 p     = { (float)m.x, (float)m.y, (float)m.z };
        const float range[2] = { p.z, p.z - 50 };
        geosets.Add(GrBuildBoxGeoset(Vec3 { p.x - 5, p.y - 5, p.z - 5 }, Vec3 { p.x + 5, p.y + 5, p.z + 5 }));
        materials.Add(box);
        geosets.Add(GrBuildCylinderGeoset(Vec2 { p.x, p.y }, m.range ? m.range : 1080.0f, range, SOLID_SEGMENTS));
        materials.Add(ring);
    }
    HGrModel model = GrModelCreate(geosets.Count(), geosets.Data(), materials.Data(), nullptr, nullptr);
    for (HGrGeometry g : geosets)
        HandleClose(g);
    GrMaterialClose(box);
    GrMaterialClose(ring);
    return model;
}

//============================================================================
// Vertex views (normals and skin weights), cached with the geometry
//============================================================================
void ModelVertexViewsRelease (CModelGeom * geom) {
    for (HGrGeoset g : geom->m_normalGeosets)
        if (g)
            HandleClose(g);
    for (HGrGeoset g : geom->m_skinGeosets)
        if (g)
            HandleClose(g);
    geom->m_normalGeosets.SetCountExact(0);
    geom->m_skinGeosets.SetCountExact(0);
    geom->m_normalsBuilt = false;
    geom->m_skinBuilt    = false;
}

// The vertex data comes from the file: the validation pass held its format
// to the known fields and its count to 65,536, and every size and offset
// below is derived from that format.
// Where the field of a format bit starts: the fields lie in bit order, so it
// is the size of the fields below it.
static u32 FieldOffset (u32 fvf, u32 bit) {
    return GrFvfGetVertexSize(fvf & (bit - 1));
}

static Vec3 ReadVec3 (const u8 * at) {
    float f[3];
    MemCopy(f, at, sizeof(f));
    return Vec3 { f[0], f[1], f[2] };
}

// The segments are lines drawn as degenerate triangles: per vertex its own
// position, then one end per vector shown, each 4 units along the vector.
// The groups and their transforms are the part's, so the segments follow
// its bones. Null when the segments cannot be held in one geoset.
static HGrGeoset NormalsGeoset (const ModelMeshGeometry * g) {
    const u32  fvf      = g->vertexFvf;
    const u32  size     = GrFvfGetVertexSize(fvf);
    const bool grouped  = (fvf & GR_FVF_GROUP) != 0;
    const u32  kinds[3] = { GR_FVF_NORMAL, GR_FVF_TANGENT, GR_FVF_BITANGENT };
    u32        shown[3];
    u32        ends = 0;
    // The normal, or straight down without one; then the two stored vectors.
    shown[ends++] = fvf & GR_FVF_NORMAL;
    for (u32 k = 1; k < 3; ++k)
        if (fvf & kinds[k])
            shown[ends++] = kinds[k];
    const u64 outCount = (u64)g->vertexCount * (1 + ends);
    if (outCount > 65536)
        return nullptr;
    const u32 outFvf   = GR_FVF_POSITION | (grouped ? (u32)GR_FVF_GROUP : 0u);
    const u32 outSize  = GrFvfGetVertexSize(outFvf);
    const u32 groupAt  = FieldOffset(fvf, GR_FVF_GROUP);
    const u32 outGroup = FieldOffset(outFvf, GR_FVF_GROUP);
    u32       vectorAt[3];
    for (u32 e = 0; e < ends; ++e)
        vectorAt[e] = shown[e] ? FieldOffset(fvf, shown[e]) : 0;
    TArray<u8>  vertices;
    TArray<u16> indices;
    vertices.SetCountExact((u32)outCount * outSize);
    indices.SetCountExact(g->vertexCount * ends * 3);
    const u8 * in  = static_cast<const u8 *>(g->vertices);
    u8 *       out = vertices.Data();
    u16 *      idx = indices.Data();
    u32        at  = 0;
    for (u32 i = 0; i < g->vertexCount; ++i, in += size) {
        const Vec3 p    = ReadVec3(in);
        const u32  base = at;
        for (u32 e = 0; e <= ends; ++e, out += outSize, ++at) {
            Vec3 q = p;
            if (e) {
                const Vec3 d = shown[e - 1] ? ReadVec3(in + vectorAt[e - 1]) : Vec3 { 0, 0, -1 };
                q            = Vec3 { p.x + 4.0f * d.x, p.y + 4.0f * d.y, p.z + 4.0f * d.z };
                *idx++       = (u16)base;
                *idx++       = (u16)at;
                *idx++       = (u16)at;
            }
            MemCopy(out, &q, sizeof(q));
            if (grouped)
                MemCopy(out + outGroup, in + groupAt, sizeof(u32));
        }
    }
    return GrGeosetCreateGrouped((u32)outCount, outFvf, vertices.Data(), indices.Count(), indices.Data(), g->groupCount,
                                 g->groupTransformCounts, g->transformIndexCount, g->transformIndices, 0);
}

// A copy of the part whose vertex colours give the bone count of each
// vertex's group.
static HGrGeoset SkinGeoset (const ModelMeshGeometry * g, u32 indexCount) {
    const u32  fvf      = g->vertexFvf;
    const u32  size     = GrFvfGetVertexSize(fvf);
    const u32  outFvf   = fvf | GR_FVF_DIFFUSE;
    const u32  outSize  = GrFvfGetVertexSize(outFvf);
    const u32  groupAt  = FieldOffset(fvf, GR_FVF_GROUP);
    const u32  colourAt = FieldOffset(outFvf, GR_FVF_DIFFUSE);
    const u32  groups   = g->groupCount ? g->groupCount : 1;
    TArray<u8> vertices;
    vertices.SetCountExact(g->vertexCount * outSize);
    ConvertFvf(vertices.Data(), 0, outFvf, g->vertices, fvf, g->vertexCount, nullptr, false);
    const u8 * in  = static_cast<const u8 *>(g->vertices);
    u8 *       out = vertices.Data();
    for (u32 i = 0; i < g->vertexCount; ++i, in += size, out += outSize) {
        u32 group;
        MemCopy(&group, in + groupAt, sizeof(group));
        // As the geoset does, a group past the table counts as the last.
        if (group >= groups)
            group = groups - 1;
        const u32 colour = ModelSkinWeightColour(g->groupTransformCounts ? g->groupTransformCounts[group] : 1);
        MemCopy(out + colourAt, &colour, sizeof(colour));
    }
    return GrGeosetCreateGrouped(g->vertexCount, outFvf, vertices.Data(), indexCount, g->indices[0], g->groupCount,
                                 g->groupTransformCounts, g->transformIndexCount, g->transformIndices, 0);
}

static void BuildVertexViews (CModelGeom * geom, bool normals) {
    bool &              built = normals ? geom->m_normalsBuilt : geom->m_skinBuilt;
    TArray<HGrGeoset> & views = normals ? geom->m_normalGeosets : geom->m_skinGeosets;
    if (built)
        return;
    built = true;
    for (u32 i = 0; i < geom->m_meshPartCount; ++i) {
        const ModelMeshPart & part = geom->m_meshParts[i];
        HGrGeoset             view = nullptr;
        if (normals) {
            view = NormalsGeoset(part.geoset);
            if (!view) {
                wchar_t * name = ModelDisplayName(geom);
                LogPrint(LOG_ERROR, "Model: '%S' part %u has too many vertices (%u) to show its normals", name, i,
                         part.geoset->vertexCount);
                MemFree(name);
            }
        }
        else if (part.geoset->vertexFvf & GR_FVF_GROUP)
            view = SkinGeoset(part.geoset, part.indexCounts[0]);
        views.Add(view);
    }
}

// Per mesh part its view, or its own geometry and material where it has
// none; then the model's other submodels. Nothing for a placeholder.
static void AddVertexViews (CModel * model, bool normals, OverlayParts * parts) {
    CModelGeom * geom = model->m_geom;
    if (!(model->m_stateFlags & MODEL_STATE_READY) || !geom->m_prepared)
        return;
    BuildVertexViews(geom, normals);
    const TArray<HGrGeoset> & views = normals ? geom->m_normalGeosets : geom->m_skinGeosets;
    for (u32 i = 0; i < geom->m_meshPartCount; ++i) {
        if (views[i])
            parts->Add(views[i], ModelMtlShared(normals ? MODEL_MTL_WHITE_40 : MODEL_MTL_FALLBACK), 0xFFFFFFFFu);
        else
            parts->Add(geom->m_lodGeosets[0][i], ModelComponentMaterial(model, MODEL_SUBMODEL_MESH, i), 0xFFFFFFFFu);
    }
    for (u32 i = 0; i < model->m_clouds.Count(); ++i)
        parts->Add(model->m_clouds[i].cloud, ModelComponentMaterial(model, MODEL_SUBMODEL_CLOUD, i), 0xFFFFFFFFu);
    for (u32 i = 0; i < model->m_iCloths.Count(); ++i)
        parts->Add(model->m_iCloths[i], ModelComponentMaterial(model, MODEL_SUBMODEL_CLOTH, i), 0xFFFFFFFFu);
    for (u32 i = 0; i < model->m_iLightnings.Count(); ++i)
        parts->Add(model->m_iLightnings[i], ModelComponentMaterial(model, MODEL_SUBMODEL_LIGHTNING, i), 0xFFFFFFFFu);
    for (u32 i = 0; i < model->m_iStreaks.Count(); ++i)
        parts->Add(model->m_iStreaks[i], ModelComponentMaterial(model, MODEL_SUBMODEL_STREAK, i), 0xFFFFFFFFu);
}

int ModelEffectModelBuild (CModel * model, u32 type) {
    ASSERT_TEXT(!model->m_grEffectModel, "!m_grEffectModel");
    HGrModel     overlay = nullptr;
    OverlayParts parts;
    switch (type) {
        case 1:
            AddHulls(model, &parts);
            overlay = parts.Create(true);
            break;
        case 2:
            AddLayers(model, &parts);
            overlay = parts.Create(false);
            break;
        case 3:
            AddLayers(model, &parts);
            AddHulls(model, &parts);
            overlay = parts.Create(true);
            break;
        case 4:
            AddFlatPath(model, &parts);
            overlay = parts.Create(false);
            break;
        case 7:
        case 8: overlay = BoundsSolid(model->m_skel, type - 7); break;
        case 9:
            if (model->m_geom->m_markerWord)
                overlay = UprightSolid(Vec2 { 0, 0 }, 100, -5000, 5000, 0xA8FFFF00u, 0x100, false);
            break;
        case 5:
        case 6:
            AddVertexViews(model, type == 5, &parts);
            overlay = parts.Create(false);
            // The overlay holds the model's own parts: the pose stores its
            // bone transforms in it too.
            if (overlay)
                model->m_stateFlags |= MODEL_STATE_EFFECT_MODEL;
            break;
        case 10:
            overlay = MarkerModel(model->m_skel);
            break;
        default: return 0;
    }
    if (!overlay)
        return 0;
    model->m_grEffectModel = overlay;
    model->m_stateFlags |= MODEL_STATE_DIRTY;
    GrModelSetTag(overlay, ExtractArchiveFileId(model->m_skel->m_fileName) | 0xD0000000u);
    return 1;
}

void ModelEffectModelSet (CModel * model, u32 type) {
    if (model->m_grEffectModel) {
        GrModelClose(model->m_grEffectModel);
        model->m_grEffectModel = nullptr;
    }
    model->m_stateFlags &= ~MODEL_STATE_EFFECT_MODEL;
    model->m_overlayType = type;
    ModelEffectModelBuild(model, type);
}

void ModelEffectModelRebuild (CModel * model) {
    if (model->m_overlayType)
        ModelEffectModelSet(model, model->m_overlayType);
}

void ModelSetDebugOverlay (HModel model, u32 type) {
    ModelEffectModelSet(ModelFromHandle(model), type);
}

//============================================================================
// Texture modes
//============================================================================
// Green that turns white for few submodels and yellow, then red, for many.
static u32 SubmodelCountColour (u32 count) {
    const u32 b = count > 15 ? 15 : count;
    u32       r, g, bl;
    if (b <= 5) {
        r  = 255 - 51 * b;
        g  = 255;
        bl = 255 - 51 * b;
    }
    else if (b <= 10) {
        r  = 51 * (b - 5);
        g  = 255;
        bl = 0;
    }
    else {
        r  = 255;
        g  = 255 - 51 * (b - 10);
        bl = 0;
    }
    return 0xFF000000u | (r << 16) | (g << 8) | bl;
}

int ModelTextureModeApply (CModel * model, u32 mode) {
    if (mode > 2)
        return 0;
    CModelGeom * geom = model->m_geom;
    model->m_textureMode = mode;
    model->m_mtl.texMode = mode;
    if (model->m_mtl.opaque || geom->m_valid)
        ModelMtlSetAcquire(&geom->m_mtlFile, mode == 1 ? (u32)-1 : mode == 2 ? (u32)-2 : ModelEffectIdWord(model->m_mtl.effectIds),
                           model->m_mtl.blitTexs, model->m_skel->m_texAnimCount, &model->m_mtl.opaque,
                           &model->m_stateFlags);
    if (mode == 2 && model->m_grModel) {
        const u32 colour = SubmodelCountColour(ModelSubmodelCount(geom));
        const u32 meshes = geom->m_meshPartCount;
        for (u32 i = 0; i < meshes; ++i)
            GrModelSetSubmodelColor(model->m_grModel, i, &colour);
        const u32 cloths = ModelSubmodelFirst(geom, MODEL_SUBMODEL_CLOTH);
        for (u32 i = 0; i < geom->m_clothCount; ++i)
            GrModelSetSubmodelColor(model->m_grModel, cloths + i, &colour);
        model->m_stateFlags |= MODEL_STATE_TINTED;
    }
    ModelApplyMaterials(model);
    return 1;
}

void ModelSetTextureMode (HModel model, u32 mode) {
    CModel * object = ModelFromHandle(model);
    if (mode == 2)
        object->m_stateFlags &= ~MODEL_STATE_TINTED;
    ModelTextureModeApply(object, mode);
    if (object->m_textureMode == 2)
        object->m_stateFlags |= MODEL_STATE_TINTED;
}
