// GrModel: models: submodels pairing geometry with a material, their transform slots, camera, lights and the ray test.
#pragma once

#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Math.h"
#include "Base/Rtl/Types.h"
#include "Engine/Gr/GrDev.h"
#include "Engine/Gr/GrMatrix.h"

typedef HandleRec * HGrModel;
typedef HandleRec * HGrGeometry;   // a geometry set, dynamic vertex set or cloth ('grgm')
typedef HandleRec * HGrLightZone;

#define GR_MODEL_KEY HANDLE_KEY('g', 'r', 'm', 'd')

// Flags of GrModelIntersectRay.
enum : u32 {
    GR_MODEL_RAY_SKIP_TRANSLUCENT = 0x1,
};

//============================================================================
// Creation (interactive context only)
//============================================================================
// One submodel per entry; enabled (default 1) and color (default 0xFFFFFFFF)
// may be null.
HGrModel GrModelCreate (unsigned count, const HGrGeometry geometry[], const HGrMaterial material[],
                        const u32 enabled[], const u32 color[]);
// Bakes count single-group geometry sets, each placed by its world rows
// (three axis components and the translation) and texture rows (u and v
// factors and the offset), into one geometry set and a one-submodel model.
// texGen: a 4-bit generation code per texture-coordinate set, lowest first.
HGrModel GrModelCreateTransformed (unsigned count, const HGrGeometry geoset[], HGrMaterial material,
                                   const float xWorld[][4], const float yWorld[][4], const float zWorld[][4],
                                   const float xTexture[][3], const float yTexture[][3], u32 texGen);
// A new model with copies of the submodels and transform slots; tag and
// sort group start at 0.
HGrModel GrModelClone (HGrModel model);
void     GrModelClose (HGrModel model);

//============================================================================
// Settings
//============================================================================
void GrModelSetTag (HGrModel model, u32 tag);
void GrModelSetSortGroup (HGrModel model, u32 group);
void GrModelSetColor (HGrModel model, const u32 * argb);
void GrModelSetSubmodelColor (HGrModel model, u32 index, const u32 * argb);
void GrModelSetAlpha (HGrModel model, u32 alpha);
void GrModelSetVisible (HGrModel model, u32 value);
void GrModelSetSubmodelEnabled (HGrModel model, u32 index, u32 value);
void GrModelSetSubmodelParam (HGrModel model, u32 index, u32 key, const float value[4]);

// Not while the model is queued for rendering.
void GrModelSetMaterial (HGrModel model, HGrMaterial material);
void GrModelSetSubmodelMaterial (HGrModel model, u32 index, HGrMaterial material);
void GrModelSetSubmodelGeometry (HGrModel model, u32 index, HGrGeometry geometry);
void GrModelSetGeosets (HGrModel model, u32 count, const HGrGeometry geosets[]);

// Transform slots from the current transforms.
void GrModelSetWorldTransform (HGrModel model, u32 index);
void GrModelLoadWorldSlot (HGrModel model, u32 index);
// The world slots the submodels' geometry uses (slots 0 to count - 1).
u32  GrModelGetWorldSlotCount (HGrModel model);
void GrModelSetTextureTransform (HGrModel model, u32 index);
void GrModelSetPerturbTransform (HGrModel model, u32 index);

// The current camera state and lights; not while queued.
void GrModelSetCurrentTransforms (HGrModel model);
void GrModelArraySetCurrentTransforms (u32 count, const HGrModel models[]);
void GrModelArraySetCurrentLights (u32 count, const HGrModel models[]);
void GrModelArraySetLightZone (HGrLightZone zone, u32 count, const HGrModel models[]);

// Frame render caches holding the models.
void GrModelArrayCache (u32 count, const HGrModel models[]);
void GrModelArrayUncache (u32 count, const HGrModel models[]);

//============================================================================
// Queries
//============================================================================
// direction: a unit vector. Lowers *distance to the nearest hit; true on a hit.
bool GrModelIntersectRay (HGrModel model, const Vec3 & origin, const Vec3 & direction, float radius, float * distance,
                          u32 flags);

// Back-end upcall 19: the owner tag of a model.
u32 GrDdiGetModelTag (u32 modelId);
