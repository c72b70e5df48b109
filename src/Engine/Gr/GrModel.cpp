// GrModel: models: their submodels, world and texture transform slots, camera and lights, and the ray test.
#include "Engine/Gr/GrModelInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Prop.h"
#include "Engine/Gr/GrDyn.h"
#include "Engine/Gr/GrGeo.h"
#include "Engine/Gr/GrLight.h"
#include "Engine/Gr/GrMatInt.h"
#include "Engine/Gr/GrTrans.h"

#include <math.h>
#include <xmmintrin.h>

// Shader flag of materials whose perturbation slots the model must provide.
static const u32 SHADER_FLAG_PERTURB = 0x4000;
// Shader flag of the translucent submodels a ray test may skip.
static const u32 SHADER_FLAG_TRANSLUCENT = 0x4000000;

// Bad world matrices are logged for the first few only: a broken animation
// repeats its matrix every frame on every model that plays it.
static const u32 BAD_TRANSFORM_LOG_LIMIT = 8;
static u32       s_badTransformLogs;

//============================================================================
// Materials as the model sees them
//============================================================================
static CIGrMaterial * ModelMaterialFromHandle (HGrMaterial material) {
    return IGrMaterialFromHandle(material);
}

static void ModelMaterialAddRef (CIGrMaterial * material) {
    IGrMaterialAddRef(material);
}

static void ModelMaterialRelease (CIGrMaterial * material) {
    IGrMaterialRelease(material);
}

// Words 4 and 6 to 9.
static void ModelMaterialDrawInfo (GrSubmodel * sub) {
    IGrMaterialGetDrawInfo(sub->material, &sub->shaderId, &sub->shaderFlags, &sub->texSetId, &sub->materialFlags,
                           &sub->sortOrder);
}

static u32 ModelMaterialTransformRange (CIGrMaterial * material) {
    return IGrMaterialGetTexTransformRange(material);
}

static u32 ModelMaterialTexArrayRange (CIGrMaterial * material) {
    return IGrMaterialGetTexArrayRange(material);
}

//============================================================================
// Geometry references
//============================================================================
static void GeometryAddRef (CGrIdObject * geometry) {
    ++geometry->m_refCount;
}

static void GeometryRelease (CGrIdObject * geometry) {
    if (--geometry->m_refCount == 0)
        delete geometry;
}

// Words 2, 3 and 26 to 28 of a submodel for a geometry object (no references
// taken here).
static void SubmodelSetGeometry (GrSubmodel * sub, CGrIdObject * geometry) {
    if (geometry->m_type == DDI_ID_GEOSET) {
        sub->dynamic   = nullptr;
        sub->dynamicId = DDI_INVALID_ID;
        sub->geoset    = static_cast<CGrGeoset *>(geometry);
        sub->geoset2   = sub->geoset;
        sub->geosetId  = geometry->m_id;
    }
    else {
        sub->dynamic   = static_cast<CGrDynGeometry *>(geometry);
        sub->dynamicId = geometry->m_id;
        sub->geoset    = nullptr;
        sub->geoset2   = nullptr;
        sub->geosetId  = DDI_INVALID_ID;
    }
}

static void SubmodelTakeGeometry (GrSubmodel * sub, CGrIdObject * geometry) {
    SubmodelSetGeometry(sub, geometry);
    GeometryAddRef(geometry);
    // The ray test reads its own word, which holds its own reference.
    if (sub->geoset2)
        GeometryAddRef(geometry);
}

static void SubmodelDropGeometry (GrSubmodel * sub) {
    if (sub->dynamic)
        GeometryRelease(sub->dynamic);
    if (sub->geoset)
        GeometryRelease(sub->geoset);
    if (sub->geoset2)
        GeometryRelease(sub->geoset2);
    sub->dynamic = nullptr;
    sub->geoset  = nullptr;
    sub->geoset2 = nullptr;
}

static CGrIdObject * GeometryFromHandle (HGrGeometry geometry) {
    return static_cast<CGrIdObject *>(HandleGetObject(geometry, GR_GEOSET_KEY));
}

//============================================================================
// Transform slot arrays
//============================================================================
// The texture-transform and perturbation slots a material needs.
static void GrowSlotsForMaterial (CGrModel * model, const GrSubmodel & sub) {
    const u32 range = ModelMaterialTransformRange(sub.material);
    model->m_textureTransforms.GrowZeroed(range);
    if (sub.shaderFlags & SHADER_FLAG_PERTURB)
        model->m_perturbTransforms.GrowZeroed(range);
}

//============================================================================
// The model object
//============================================================================
CGrModel::CGrModel() : CGrIdObject(DDI_ID_MODEL) {}

CGrModel::~CGrModel() {
    if (m_renderRefCount) {
        LogPrint(LOG_ERROR, "Model 0x%x closed while queued for render.\n", m_tag);
        FATAL("Model closed while in render queue");
    }
    if (m_cachedCount) {
        LogPrint(LOG_ERROR, "Model 0x%x closed while cached.\n", m_tag);
        FATAL("Model closed while cached");
    }
    for (GrSubmodel & sub : m_submodel) {
        SubmodelDropGeometry(&sub);
        ModelMaterialRelease(sub.material);
        sub.material = nullptr;
    }
    if (m_frustum)
        GrFrustumRelease(m_frustum);
    if (m_lights)
        GrLightZoneRelease(m_lights);
    if (m_lightsExtra)
        GrLightZoneRelease(m_lightsExtra);
}

CGrModel * IGrModelFromHandle (HGrModel model) {
    CGrModel * ptr = static_cast<CGrModel *>(GrIdFromHandle(model, GR_MODEL_KEY, DDI_ID_MODEL));
    ASSERT(ptr);
    return ptr;
}

void IGrModelAddRef (CGrModel * model) {
    ++model->m_refCount;
}

void IGrModelRelease (CGrModel * model) {
    if (--model->m_refCount == 0)
        delete model;
}

static HGrModel ModelMakeHandle (CGrModel * model) {
    return HandleCreate(model, "HGrModel", GR_MODEL_KEY, nullptr, nullptr);
}

// Builds a model of already resolved geometry and materials; takes its own
// references on both.
static CGrModel * ModelConstruct (unsigned count, CGrIdObject * const geometry[], CIGrMaterial * const material[],
                                  const u32 enabled[], const u32 color[]) {
    ASSERT(PropIsInteractive());
    CGrModel * model = new CGrModel;
    model->m_submodel.SetCount(count);
    for (unsigned i = 0; i < count; ++i) {
        GrSubmodel & sub = model->m_submodel[i];
        sub.modelId      = model->m_id;
        sub.index        = i;
        sub.depth        = 0.0f;
        sub.frustumId    = DDI_INVALID_ID;
        sub.color        = color ? color[i] : 0xFFFFFFFF;
        sub.enabled      = enabled ? enabled[i] : 1;
        sub.lights       = nullptr;
        sub.lightsExtra  = nullptr;
        sub.lightMask    = 0;
        GrBoundClear(&sub.bound);
        SubmodelTakeGeometry(&sub, geometry[i]);
        sub.material = material[i];
        ModelMaterialAddRef(sub.material);
        ModelMaterialDrawInfo(&sub);
        GrowSlotsForMaterial(model, sub);
    }
    IGrModelBuildCombiner(model);
    return model;
}

CGrModel * IGrModelCreate (unsigned count, const HGrGeometry geometry[], const HGrMaterial material[],
                           const u32 enabled[], const u32 color[]) {
    ASSERT_TEXT(geometry, "geoset");
    ASSERT(material);
    // Scratch kept between calls: models are only made on the interactive thread.
    static TArray<CGrIdObject *>  s_geo;
    static TArray<CIGrMaterial *> s_mat;
    TArray<CGrIdObject *> &       geo = s_geo;
    TArray<CIGrMaterial *> &      mat = s_mat;
    geo.SetCount(count);
    mat.SetCount(count);
    for (unsigned i = 0; i < count; ++i) {
        CGrIdObject * result = GeometryFromHandle(geometry[i]);
        ASSERT(result);
        geo[i] = result;
    }
    for (unsigned i = 0; i < count; ++i) {
        CIGrMaterial * result = ModelMaterialFromHandle(material[i]);
        ASSERT(result);
        mat[i] = result;
    }
    CGrModel * model = ModelConstruct(count, geo.Data(), mat.Data(), enabled, color);
    IGrModelAddRef(model);
    return model;
}

HGrModel GrModelCreate (unsigned count, const HGrGeometry geometry[], const HGrMaterial material[], const u32 enabled[],
                        const u32 color[]) {
    CGrModel * model  = IGrModelCreate(count, geometry, material, enabled, color);
    HGrModel   handle = ModelMakeHandle(model);
    IGrModelRelease(model);
    return handle;
}

HGrModel GrModelClone (HGrModel source) {
    ASSERT(PropIsInteractive());
    CGrModel * src   = IGrModelFromHandle(source);
    CGrModel * model = new CGrModel;

    model->m_submodel = src->m_submodel;
    for (GrSubmodel & sub : model->m_submodel) {
        sub.modelId = model->m_id;
        if (sub.dynamic)
            GeometryAddRef(sub.dynamic);
        if (sub.geoset)
            GeometryAddRef(sub.geoset);
        if (sub.geoset2)
            GeometryAddRef(sub.geoset2);
        ModelMaterialAddRef(sub.material);
    }

    model->m_refused                  = src->m_refused;
    model->m_combinedBound            = src->m_combinedBound;
    model->m_combinedDirty            = src->m_combinedDirty;
    model->m_boundsDirty              = src->m_boundsDirty;
    model->m_groupRange               = src->m_groupRange;
    model->m_combined                 = src->m_combined;
    model->m_combinedTransformedBound = src->m_combinedTransformedBound;
    model->m_combineInstructions      = src->m_combineInstructions;
    model->m_worldToCombined          = src->m_worldToCombined;
    // The bounds the dynamic geometry writes are the clone's own copies.
    model->m_dynasetToBound = src->m_dynasetToBound;
    for (CGrModel::DynasetBound & entry : model->m_dynasetToBound)
        entry.bound = model->m_combinedBound.Data() + (entry.bound - src->m_combinedBound.Data());

    model->m_perturbTransforms = src->m_perturbTransforms;
    model->m_textureTransforms = src->m_textureTransforms;

    model->m_frustum = src->m_frustum;
    if (model->m_frustum)
        GrFrustumAddRef(model->m_frustum);
    model->m_lights = src->m_lights;
    if (model->m_lights)
        GrLightZoneAddRef(model->m_lights);
    if (src->m_lightsExtra)
        model->m_lightsExtra = GrLightZoneDuplicate(src->m_lightsExtra);
    return ModelMakeHandle(model);
}

void GrModelClose (HGrModel model) {
    HandleClose(model);
}

//============================================================================
// Baking geometry sets into one
//============================================================================
HGrModel GrModelCreateTransformed (unsigned count, const HGrGeometry geoset[], HGrMaterial material,
                                   const float xWorld[][4], const float yWorld[][4], const float zWorld[][4],
                                   const float xTexture[][3], const float yTexture[][3], u32 texGen) {
    ASSERT(geoset);
    ASSERT_TEXT(xWorld, "xWorldTransform");
    ASSERT_TEXT(yWorld, "yWorldTransform");
    ASSERT_TEXT(zWorld, "zWorldTransform");
    ASSERT_TEXT(xTexture, "xTextureTransform");
    ASSERT_TEXT(yTexture, "yTextureTransform");
    CIGrMaterial * materialPtr = ModelMaterialFromHandle(material);
    ASSERT_TEXT(materialPtr, "result");

    // Scratch kept between calls: the groundcover bakes a model per block of
    // cells as the camera moves, and models are only made on this thread.
    static TArray<CGrGeoset *> s_sets;
    TArray<CGrGeoset *> &      sets = s_sets;
    sets.SetCount(count);
    u32  vertexCount = 0;
    u32  indexCount  = 0;
    bool withNormal  = false;
    for (unsigned i = 0; i < count; ++i) {
        CGrIdObject * result = GeometryFromHandle(geoset[i]);
        ASSERT(result);
        ASSERT_TEXT(result->m_type == DDI_ID_GEOSET, "result->m_type == type");
        CGrGeoset * geo = static_cast<CGrGeoset *>(result);
        ASSERT_TEXT(IGrGeosetGetGroupCount(geo) <= 1, "IGrGeosetGetGroupCount(**geosetCurr) <= 1");
        sets[i] = geo;
        vertexCount += geo->data->vertexCount;
        indexCount += geo->data->indices.Count();
        withNormal = withNormal || (geo->data->vertexFvf & GR_FVF_NORMAL);
    }

    u32 texCount = texGen ? MathHighBitPos(texGen) / 4 + 1 : 0;
    u32 arrays   = ModelMaterialTexArrayRange(materialPtr);
    if (arrays > texCount)
        texCount = arrays;
    GrFvf fvf;
    u32   vertexSize;
    GrFvfMake(withNormal, texCount, 1, &fvf, &vertexSize);

    TArray<u8>  vertices;
    TArray<u16> indices;
    vertices.SetCount(vertexCount * vertexSize);
    indices.SetCount(indexCount);
    if (vertices.Count())
        MemZero(vertices.Data(), vertices.Count());

    u32 vertexOffset = 0;
    u32 indexOffset  = 0;
    for (unsigned i = 0; i < count; ++i) {
        GrMatrix world;
        GrMatrix texture;
        GrMatrixFromRows(&world, xWorld[i], yWorld[i], zWorld[i]);
        GrMatrixFrom2d(&texture, Vec3 { xTexture[i][0], xTexture[i][1], xTexture[i][2] },
                       Vec3 { yTexture[i][0], yTexture[i][1], yTexture[i][2] });
        const u32 first = vertexOffset;
        IGrGeosetAppend(sets[i], vertices.Data(), fvf, indices.Data(), &vertexOffset, &indexOffset, &world, &texture);
        u8 * base = vertices.Data() + (size_t)first * vertexSize;
        for (u32 set = 0; set < 8; ++set) {
            const u32 code = (texGen >> (4 * set)) & 0xF;
            if (code == 1) {
                // Placed by where the piece stands, so that pieces differ.
                const float uv[2] = { xWorld[i][3], yWorld[i][3] };
                IGrGeosetFillTexCoords(sets[i], base, fvf, vertexSize, uv, set);
            }
            else if (code == 2) {
                IGrGeosetClearTexCoords(sets[i], base, fvf, vertexSize, set);
            }
        }
    }
    ASSERT(vertexOffset == vertexCount);
    ASSERT(indexOffset == indexCount);

    // The geoset takes both blocks over rather than copying them.
    u8 *                 vertexBlock = vertices.Detach();
    u16 *                indexBlock  = indices.Detach();
    CGrGeoset *          baked = IGrGeosetCreate(vertexCount, fvf, vertexBlock, indexCount, indexBlock,
                                                 GR_GEOSET_OWN_VERTICES | GR_GEOSET_OWN_INDICES);
    CGrIdObject *        geometry[1]  = { baked };
    CIGrMaterial * const materials[1] = { materialPtr };
    CGrModel *           model        = ModelConstruct(1, geometry, materials, nullptr, nullptr);
    IGrGeosetRelease(baked);
    return ModelMakeHandle(model);
}

//============================================================================
// Settings
//============================================================================
void GrModelSetTag (HGrModel model, u32 tag) {
    IGrModelFromHandle(model)->m_tag = tag;
}

void IGrModelSetSortGroup (CGrModel * model, u32 group) {
    // Kept as given: a group without a counter of the render call still
    // selects its bit of the group mask.
    model->m_sortGroup = group;
}

void GrModelSetSortGroup (HGrModel model, u32 group) {
    IGrModelSetSortGroup(IGrModelFromHandle(model), group);
}

u32 IGrModelGetTag (const CGrModel * model) {
    return model->m_tag;
}

static GrSubmodel * SubmodelAt (CGrModel * model, u32 index) {
    ASSERT_TEXT(index < model->m_submodel.Count(), "index < m_submodel.Count()");
    return model->m_submodel.Element(index);
}

void GrModelSetColor (HGrModel model, const u32 * argb) {
    for (GrSubmodel & sub : IGrModelFromHandle(model)->m_submodel)
        sub.color = *argb;
}

void GrModelSetSubmodelColor (HGrModel model, u32 index, const u32 * argb) {
    SubmodelAt(IGrModelFromHandle(model), index)->color = *argb;
}

void GrModelSetAlpha (HGrModel model, u32 alpha) {
    for (GrSubmodel & sub : IGrModelFromHandle(model)->m_submodel)
        sub.color = (sub.color & 0x00FFFFFF) | (alpha << 24);
}

void GrModelSetVisible (HGrModel model, u32 value) {
    for (GrSubmodel & sub : IGrModelFromHandle(model)->m_submodel)
        sub.enabled = value;
}

void GrModelSetSubmodelEnabled (HGrModel model, u32 index, u32 value) {
    SubmodelAt(IGrModelFromHandle(model), index)->enabled = value;
}

void GrModelSetSubmodelParam (HGrModel model, u32 index, u32 key, const float value[4]) {
    TArray<GrSubmodelParam> & params = SubmodelAt(IGrModelFromHandle(model), index)->params;
    // The first entry whose key is not below the new one.
    unsigned lo = 0;
    unsigned hi = params.Count();
    while (lo < hi) {
        const unsigned mid = (lo + hi) / 2;
        if (params[mid].key < key)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo < params.Count() && params[lo].key == key) {
        MemCopy(params[lo].value, value, sizeof params[lo].value);
        return;
    }
    GrSubmodelParam entry;
    entry.key = key;
    MemCopy(entry.value, value, sizeof entry.value);
    params.Insert(lo, entry);
}

// Devices rebuild their copy of the model on next use.
static void ModelInvalidate (CGrModel * model) {
    GrIdRelease(DDI_ID_MODEL, model->m_id);
}

static void SubmodelSetMaterial (CGrModel * model, GrSubmodel * sub, CIGrMaterial * materialPtr) {
    ModelMaterialAddRef(materialPtr);
    ModelMaterialRelease(sub->material);
    sub->material = materialPtr;
    ModelMaterialDrawInfo(sub);
    GrowSlotsForMaterial(model, *sub);
}

void GrModelSetMaterial (HGrModel model, HGrMaterial material) {
    CGrModel *     ptr         = IGrModelFromHandle(model);
    CIGrMaterial * materialPtr = ModelMaterialFromHandle(material);
    ASSERT(materialPtr);
    ASSERT_TEXT(ptr->m_renderRefCount == 0, "m_renderRefCount == 0");
    for (unsigned i = ptr->m_submodel.Count(); i--;)
        SubmodelSetMaterial(ptr, ptr->m_submodel.Element(i), materialPtr);
    ModelInvalidate(ptr);
}

void GrModelSetSubmodelMaterial (HGrModel model, u32 index, HGrMaterial material) {
    CGrModel *     ptr         = IGrModelFromHandle(model);
    CIGrMaterial * materialPtr = ModelMaterialFromHandle(material);
    ASSERT(materialPtr);
    ASSERT_TEXT(ptr->m_renderRefCount == 0, "m_renderRefCount == 0");
    SubmodelSetMaterial(ptr, SubmodelAt(ptr, index), materialPtr);
    ModelInvalidate(ptr);
}

static void ModelRebuildCombiner (CGrModel * model) {
    IGrModelBuildCombiner(model);
    ModelInvalidate(model);
}

static void SubmodelReplaceGeometry (GrSubmodel * sub, CGrIdObject * geometry) {
    // Take before dropping: the new geometry may be the old one.
    CGrDynGeometry * oldDynamic = sub->dynamic;
    CGrGeoset *      oldGeoset  = sub->geoset;
    CGrGeoset *      oldGeoset2 = sub->geoset2;
    SubmodelTakeGeometry(sub, geometry);
    if (oldDynamic)
        GeometryRelease(oldDynamic);
    if (oldGeoset)
        GeometryRelease(oldGeoset);
    if (oldGeoset2)
        GeometryRelease(oldGeoset2);
}

void GrModelSetSubmodelGeometry (HGrModel model, u32 index, HGrGeometry geometry) {
    CGrModel *    ptr         = IGrModelFromHandle(model);
    CGrIdObject * geometryPtr = GeometryFromHandle(geometry);
    ASSERT(geometryPtr);
    ASSERT_TEXT(ptr->m_renderRefCount == 0, "m_renderRefCount == 0");
    SubmodelReplaceGeometry(SubmodelAt(ptr, index), geometryPtr);
    ModelRebuildCombiner(ptr);
}

void GrModelSetGeosets (HGrModel model, u32 count, const HGrGeometry geosets[]) {
    CGrModel * ptr = IGrModelFromHandle(model);
    ASSERT(count);
    ASSERT_TEXT(geosets, "geoset");
    ASSERT_TEXT(count <= ptr->m_submodel.Count(), "count <= m_submodel.Count()");
    ASSERT_TEXT(ptr->m_renderRefCount == 0, "m_renderRefCount == 0");
    for (u32 i = 0; i < count; ++i) {
        CGrIdObject * result = GeometryFromHandle(geosets[i]);
        ASSERT(result);
        SubmodelReplaceGeometry(ptr->m_submodel.Element(i), result);
    }
    ModelRebuildCombiner(ptr);
}

//============================================================================
// Transform slots
//============================================================================
static void ModelStoreWorld (CGrModel * model, u32 index, const GrMatrix & m) {
    ASSERT_TEXT(index < model->m_worldToCombined.Count(), "index < m_worldToCombined.Count()");
    model->m_combined[model->m_worldToCombined[index]] = m;
    model->m_combinedDirty                             = 1;
}

// Animations set every world slot of every model each frame, so the usual
// handle is resolved here without the calls; anything unusual takes
// IGrModelFromHandle, which logs and asserts.
static inline CGrModel * ModelFromHandleQuick (HGrModel model) {
    // Expected so that the usual handle falls straight through rather than
    // jumping out and back.
    if (__builtin_expect(model && model->accessKey == GR_MODEL_KEY && model->object, 1)) {
        CGrIdObject * object = static_cast<CGrIdObject *>(model->object);
        if (__builtin_expect(object->m_type == DDI_ID_MODEL, 1))
            return static_cast<CGrModel *>(object);
    }
    return IGrModelFromHandle(model);
}

// Out of line: inlined, its logging would make the per-slot setter save and
// restore registers on every call.
static __attribute__((noinline)) void ModelStoreBadWorld (CGrModel * model, u32 index, const GrMatrix & m) {
    if (s_badTransformLogs < BAD_TRANSFORM_LOG_LIMIT) {
        ++s_badTransformLogs;
        float lengthSq[3];
        for (unsigned r = 0; r < 3; ++r)
            lengthSq[r] = m.m[r][0] * m.m[r][0] + m.m[r][1] * m.m[r][1] + m.m[r][2] * m.m[r][2];
        LogPrint(LOG_ERROR, "Bad transform (index %d) set on model 0x%x. (%f, %f, %f)", (int)index, model->m_tag,
                 (double)lengthSq[0], (double)lengthSq[1], (double)lengthSq[2]);
        for (unsigned r = 0; r < 3; ++r)
            LogPrint(LOG_ERROR, "(%f, %f, %f, %f)", (double)m.m[r][0], (double)m.m[r][1], (double)m.m[r][2],
                     (double)m.m[r][3]);
    }
    GrMatrix identity;
    GrMatrixSetIdentity(&identity);
    ModelStoreWorld(model, index, identity);
}

void GrModelSetWorldTransform (HGrModel model, u32 index) {
    CGrModel *       ptr = ModelFromHandleQuick(model);
    const GrMatrix & m   = *GrTransformGetMatrix(GR_TRANSFORM_WORLD);
    ASSERT(!(m.flags & GR_MATRIX_SHEAR));
    ASSERT_TEXT(index < ptr->m_worldToCombined.Count(), "index < m_worldToCombined.Count()");

    // This runs per slot and frame. The matrix is stored first and checked
    // from the same registers afterwards, a bad one then replaced, so that
    // nothing stays live across the check and it fits the registers a call
    // may use freely. The rows are checked side by side, one lane per row:
    // the squares are gathered into lanes rather than the rows transposed,
    // each row's length still summed as (x * x + y * y) + z * z; lane 3 is
    // ignored. The combiner lays out every storage entry a slot names.
    GrMatrix &   slot = ptr->m_combined.Data()[ptr->m_worldToCombined.Data()[index]];
    const __m128 r0   = _mm_loadu_ps(m.m[0]);
    const __m128 r1   = _mm_loadu_ps(m.m[1]);
    const __m128 r2   = _mm_loadu_ps(m.m[2]);
    _mm_storeu_ps(slot.m[0], r0);
    _mm_storeu_ps(slot.m[1], r1);
    _mm_storeu_ps(slot.m[2], r2);
    slot.flags           = m.flags;
    ptr->m_combinedDirty = 1;

    // Ordered compares: a NaN counts as bad too. Each test is taken down to
    // its lane bits at once, which keeps the registers few.
    const __m128 t        = _mm_shuffle_ps(_mm_unpackhi_ps(r0, r1), r2, _MM_SHUFFLE(3, 3, 3, 2));
    const __m128 moveAbs  = _mm_andnot_ps(_mm_set1_ps(-0.0f), t);
    const int    nearMove = _mm_movemask_ps(_mm_cmplt_ps(moveAbs, _mm_set1_ps(1000000.0f)));
    const __m128 s0       = _mm_mul_ps(r0, r0);
    const __m128 s1       = _mm_mul_ps(r1, r1);
    const __m128 s2       = _mm_mul_ps(r2, r2);
    const __m128 xy       = _mm_unpacklo_ps(s0, s1); // x0 x1 y0 y1
    const __m128 zw       = _mm_unpackhi_ps(s0, s1); // z0 z1 w0 w1
    const __m128 xs       = _mm_movelh_ps(xy, s2);
    const __m128 ys       = _mm_shuffle_ps(xy, s2, _MM_SHUFFLE(1, 1, 3, 2));
    const __m128 zs       = _mm_shuffle_ps(zw, s2, _MM_SHUFFLE(2, 2, 1, 0));
    const __m128 lengthSq = _mm_add_ps(_mm_add_ps(xs, ys), zs);
    const int    finite   = _mm_movemask_ps(_mm_cmplt_ps(lengthSq, _mm_set1_ps(INFINITY)));
    if ((nearMove & finite & 7) != 7)
        ModelStoreBadWorld(ptr, index, m);
}

void IGrModelSetWorldIdentity (CGrModel * model, u32 index) {
    GrMatrix m;
    GrMatrixSetIdentity(&m);
    ModelStoreWorld(model, index, m);
}

void GrModelLoadWorldSlot (HGrModel model, u32 index) {
    GrTransformSetMatrix(GR_TRANSFORM_WORLD, IGrModelGetWorldMatrix(IGrModelFromHandle(model), index));
}

u32 GrModelGetWorldSlotCount (HGrModel model) {
    return ModelFromHandleQuick(model)->m_worldToCombined.Count();
}

static void StoreSlot (TArray<GrMatrix> * array, u32 index, GrTransform transform) {
    array->GrowZeroed(index + 1);
    (*array)[index] = *GrTransformGetMatrix(transform);
}

void GrModelSetTextureTransform (HGrModel model, u32 index) {
    StoreSlot(&IGrModelFromHandle(model)->m_textureTransforms, index, GR_TRANSFORM_TEXTURE0);
}

void GrModelSetPerturbTransform (HGrModel model, u32 index) {
    StoreSlot(&IGrModelFromHandle(model)->m_perturbTransforms, index, GR_TRANSFORM_TEXTURE1);
}

//============================================================================
// Camera, lights and caches
//============================================================================
static void ModelBindCurrentFrustum (CGrModel * model) {
    ASSERT_TEXT(model->m_renderRefCount == 0, "m_renderRefCount == 0");
    CGrFrustum * frustum = GrFrustumGetCurrent();
    GrFrustumAddRef(frustum);
    if (model->m_frustum)
        GrFrustumRelease(model->m_frustum);
    model->m_frustum = frustum;
}

void GrModelSetCurrentTransforms (HGrModel model) {
    ModelBindCurrentFrustum(IGrModelFromHandle(model));
}

void GrModelArraySetCurrentTransforms (u32 count, const HGrModel models[]) {
    for (u32 i = 0; i < count; ++i)
        ModelBindCurrentFrustum(IGrModelFromHandle(models[i]));
}

// Takes over the caller's reference on lights.
static void ModelBindLights (CGrModel * model, CGrLightZone * lights) {
    if (model->m_lights)
        GrLightZoneRelease(model->m_lights);
    model->m_lights = lights;
}

void GrModelArraySetCurrentLights (u32 count, const HGrModel models[]) {
    for (u32 i = 0; i < count; ++i) {
        CGrModel * ptr = IGrModelFromHandle(models[i]);
        ASSERT_TEXT(ptr->m_renderRefCount == 0, "m_renderRefCount == 0");
        CGrLightZone * zone = GrLightZoneGetCurrent();
        GrLightZoneAddRef(zone);
        ModelBindLights(ptr, zone);
    }
}

void GrModelArraySetLightZone (HGrLightZone zone, u32 count, const HGrModel models[]) {
    CGrLightZone * zonePtr = zone ? IGrLightZoneFromHandle(zone) : nullptr;
    for (u32 i = 0; i < count; ++i) {
        CGrModel * ptr = IGrModelFromHandle(models[i]);
        ASSERT_TEXT(ptr->m_renderRefCount == 0, "m_renderRefCount == 0");
        if (zonePtr)
            GrLightZoneAddRef(zonePtr);
        ModelBindLights(ptr, zonePtr);
    }
}

void GrModelArrayCache (u32 count, const HGrModel models[]) {
    for (u32 i = 0; i < count; ++i)
        ++IGrModelFromHandle(models[i])->m_cachedCount;
}

void GrModelArrayUncache (u32 count, const HGrModel models[]) {
    for (u32 i = 0; i < count; ++i) {
        CGrModel * ptr = IGrModelFromHandle(models[i]);
        ASSERT_TEXT(ptr->m_cachedCount, "m_cachedCount");
        --ptr->m_cachedCount;
    }
}

//============================================================================
// Queries
//============================================================================
const GrMatrix * IGrModelGetSubmodelMatrices (CGrModel * model, u32 submodel, u32 * count) {
    ASSERT_TEXT(submodel < model->m_submodel.Count(), "submodel < m_submodel.Count()");
    IGrModelUpdateMatrices(model);
    const u32 first = model->m_groupRange[submodel];
    *count          = model->m_groupRange[submodel + 1] - first;
    return model->m_combined.Data() + first;
}

const GrMatrix * IGrModelGetPerturbTransforms (CGrModel * model, u32 * count) {
    *count = model->m_perturbTransforms.Count();
    return model->m_perturbTransforms.Data();
}

const GrMatrix * IGrModelGetTextureTransforms (CGrModel * model, u32 * count) {
    *count = model->m_textureTransforms.Count();
    return model->m_textureTransforms.Data();
}

const GrMatrix * IGrModelGetWorldMatrix (CGrModel * model, u32 index) {
    ASSERT_TEXT(index < model->m_worldToCombined.Count(), "index < m_worldToCombined.Count()");
    return model->m_combined.Element(model->m_worldToCombined[index]);
}

CGrIdObject * IGrModelGetSubmodelGeometry (CGrModel * model, u32 index) {
    ASSERT_TEXT(index < model->m_submodel.Count(), "index < m_submodel.Count()");
    const GrSubmodel & sub = model->m_submodel[index];
    if (sub.dynamic)
        return sub.dynamic;
    return sub.geoset;
}

const GrSphere * IGrModelGetBoundSpheres (CGrModel * model, u32 * count) {
    IGrModelUpdateCombined(model);
    *count = model->m_combinedTransformedBound.Count();
    return model->m_combinedTransformedBound.Data();
}

u32 GrDdiGetModelTag (u32 modelId) {
    return static_cast<CGrModel *>(GrIdDeref(DDI_ID_MODEL, modelId))->m_tag;
}

bool GrModelIntersectRay (HGrModel model, const Vec3 & origin, const Vec3 & direction, float radius, float * distance,
                          u32 flags) {
    CGrModel *  ptr      = IGrModelFromHandle(model);
    const float lengthSq = direction.x * direction.x + direction.y * direction.y + direction.z * direction.z;
    if (!(fabsf(lengthSq - 1.0f) <= 0.02f)) {
        LogPrint(LOG_ERROR, "(%g, %g, %g) magnitude %g", (double)direction.x, (double)direction.y, (double)direction.z,
                 (double)sqrtf(lengthSq));
        FATAL("Invalid unit vector");
    }
    if (ptr->m_refused)
        return false;
    IGrModelUpdateCombined(ptr);
    bool hit = false;
    for (unsigned s = ptr->m_submodel.Count(); s--;) {
        const GrSubmodel & sub = ptr->m_submodel[s];
        if (!sub.enabled || !sub.geoset2)
            continue;
        if ((flags & GR_MODEL_RAY_SKIP_TRANSLUCENT) && (sub.shaderFlags & SHADER_FLAG_TRANSLUCENT))
            continue;
        if (radius == 0.0f) {
            if (!(GrBoundRayDistance(&sub.bound, origin, direction) < *distance))
                continue;
        }
        else if (!GrBoundIntersectsCone(&sub.bound, origin, direction, radius)) {
            continue;
        }
        const GrMatrix * groups = ptr->m_combined.Data() + ptr->m_groupRange[s];
        if (IGrGeosetIntersectRay(sub.geoset2, groups, origin, direction, radius, distance))
            hit = true;
    }
    return hit;
}

//============================================================================
// The vertical cylinder around an array of models
//============================================================================
void GrModelArrayGetBounds (u32 count, HandleRec * const models[], float x, float y, float * radius, float zRange[2]) {
    *radius   = 0.0f;
    zRange[0] = INFINITY;
    zRange[1] = -INFINITY;
    for (u32 i = 0; i < count; ++i) {
        u32              sphereCount;
        const GrSphere * spheres = IGrModelGetBoundSpheres(IGrModelFromHandle(models[i]), &sphereCount);
        for (u32 k = 0; k < sphereCount; ++k) {
            const GrSphere & s = spheres[k];
            if (s.r == 0.0f)
                continue;
            const float dx    = s.x - x;
            const float dy    = s.y - y;
            const float reach = sqrtf(dx * dx + dy * dy) + s.r;
            if (reach > *radius)
                *radius = reach;
            if (s.z - s.r < zRange[0])
                zRange[0] = s.z - s.r;
            if (s.z + s.r > zRange[1])
                zRange[1] = s.z + s.r;
        }
    }
}
