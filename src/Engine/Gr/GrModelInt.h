// GrModelInt: the model object and its submodel records, shared by the model module, the render queue and the renderer.
#pragma once

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Types.h"
#include "Engine/Gr/GrBound.h"
#include "Engine/Gr/GrId.h"
#include "Engine/Gr/GrMatrix.h"
#include "Engine/Gr/GrModel.h"

class CGrDynGeometry;
class CGrFrustum;
class CGrGeoset;
class CGrLightZone;
class CIGrMaterial;

// A shader constant of a submodel: register 54 + key takes value.
struct GrSubmodelParam {
    u32   key;
    float value[4];
};
static_assert(sizeof(GrSubmodelParam) == 20, "key and four floats");

// What the renderer and the back-ends read of one geometry-and-material pair.
struct GrSubmodel {
    u32                     modelId;
    u32                     index;          // position in the model's submodel array
    u32                     dynamicId;      // dynamic geometry id, or DDI_INVALID_ID
    u32                     geosetId;       // geometry set id, or DDI_INVALID_ID
    u32                     sortOrder;      // below GR_SORTS
    float                   depth;          // view depth, written when queued
    u32                     shaderId;
    u32                     shaderFlags;
    u32                     texSetId;
    u32                     materialFlags;
    u32                     frustumId;      // written when queued; DDI_INVALID_ID at creation
    u32                     color;          // ARGB
    CGrLightZone *          lights;         // written when queued
    CGrLightZone *          lightsExtra;    // written when queued
    GrBound                 bound;
    u32                     lightMask;      // written by the renderer
    TArray<GrSubmodelParam> params{12};     // ascending keys
    CGrDynGeometry *        dynamic;        // one reference, or null
    CGrGeoset *             geoset;         // one reference, or null
    CGrGeoset *             geoset2;        // a second reference on geoset; the ray test reads it
    CIGrMaterial *          material;       // one reference
    u32                     enabled;
};

// A world slot's matrix drives the groups that reference it; see the model
// module for how group matrices are combined.
class CGrModel : public CGrIdObject {
public:
    CGrModel ();
    ~CGrModel () override;

    u32 m_cachedCount = 0;

    // Combined-transform state.
    struct DynasetBound {
        CGrDynGeometry * dynamic;
        GrBound *        bound;     // the submodel's first group bound in m_combinedBound
    };
    TArray<DynasetBound> m_dynasetToBound;
    TArray<GrBound>      m_combinedBound;             // one per group, submodel after submodel
    u32                  m_combinedDirty = 1;
    // Set when the group matrices were brought up to date without the
    // spheres and submodel bounds that follow from them.
    u32                  m_boundsDirty = 0;
    // Set when the combiner refused the geometry's group data (it comes from
    // model files): the model has no groups, so nothing of it is drawn or
    // hit, but its world slots still take matrices.
    u32                  m_refused = 0;
    TArray<u32>          m_groupRange;                // submodel count + 1 entries
    TArray<GrMatrix>     m_combined;                  // group matrices, then extra slot storage
    TArray<GrSphere>     m_combinedTransformedBound;  // one per group
    TArray<u32>          m_combineInstructions;
    TArray<u32>          m_worldToCombined;           // storage entry of each world slot

    u32             m_tag         = 0;
    CGrFrustum *    m_frustum     = nullptr;
    CGrLightZone *  m_lights      = nullptr;
    CGrLightZone *  m_lightsExtra = nullptr;
    u32             m_sortGroup   = 0;
    TArray<GrMatrix>   m_perturbTransforms{4};
    u32                m_renderRefCount = 0;
    TArray<GrSubmodel> m_submodel;
    TArray<GrMatrix>   m_textureTransforms{4};
};

// The model behind a handle: asserts "ptr", and for another kind logs
// "Unexpected type on id object.  Expected %u, got %u.\n" and asserts
// "ptr->m_type == type".
CGrModel * IGrModelFromHandle (HGrModel model);
// For the font code: the object-level create, one reference for the caller.
CGrModel * IGrModelCreate (unsigned count, const HGrGeometry geometry[], const HGrMaterial material[],
                           const u32 enabled[], const u32 color[]);
void       IGrModelAddRef (CGrModel * model);
void       IGrModelRelease (CGrModel * model);
void       IGrModelSetSortGroup (CGrModel * model, u32 group);
void       IGrModelSetWorldIdentity (CGrModel * model, u32 index);
u32        IGrModelGetTag (const CGrModel * model);

// Brings group matrices, group spheres and submodel bounds up to date when a
// world slot or a dynamic geometry may have moved them.
void IGrModelUpdateCombined (CGrModel * model);
// Brings only the group matrices up to date, for callers that read no
// bounds; the bounds follow on the next IGrModelUpdateCombined.
void IGrModelUpdateMatrices (CGrModel * model);
// Lays out the world-slot storage, group bounds and combine instructions for
// the submodels' current geometry; world slots both layouts have keep their
// matrices, the others start zeroed.
void IGrModelBuildCombiner (CGrModel * model);

// For the transform upcalls: count and first entry of each array (the
// submodel's group matrices brought up to date first).
const GrMatrix * IGrModelGetSubmodelMatrices (CGrModel * model, u32 submodel, u32 * count);
const GrMatrix * IGrModelGetPerturbTransforms (CGrModel * model, u32 * count);
const GrMatrix * IGrModelGetTextureTransforms (CGrModel * model, u32 * count);
const GrMatrix * IGrModelGetWorldMatrix (CGrModel * model, u32 index);
// The dynamic geometry, else the geometry set (both CGrIdObject).
CGrIdObject *    IGrModelGetSubmodelGeometry (CGrModel * model, u32 index);
const GrSphere * IGrModelGetBoundSpheres (CGrModel * model, u32 * count);

//============================================================================
// Rendering (the render queue)
//============================================================================
// Sort lists: one array of submodel pointers per sort order.
typedef TArray<GrSubmodel *> GrSortList;

// Takes a render reference, remembers the model in the device's render list
// and files its visible submodels into sortLists[sortOrder] (GR_SORTS lists),
// adding their triangles to groupTotals[m_sortGroup] when the group has a
// counter (groupCount of them).
void GrModelQueueForRender (u32 deviceIndex, CGrModel * model, float * groupTotals, u32 groupCount, u32 groupMask,
                            u32 flags, GrSortList * sortLists);
// Only the render references and the device's list of GrModelQueueForRender,
// for a call whose filing is already known.
void GrModelHoldForRender (u32 deviceIndex, u32 count, CGrModel * const models[]);
// Drops the render references the device's list holds; the list empties.
void GrModelReleaseRenderList (u32 deviceIndex);
