// ModelForTest: the Model module's test-only interface; only tests, benchmarks, fuzz seams and the module's own definitions include it.
#pragma once

#include "Engine/Model/ModelInt.h"

//============================================================================
// TEST SEAM ONLY
//============================================================================
// Serves a model file from memory under that name (both parts, either may be
// null for a file of only the other kind); the data must outlive every
// object made from it. Null data removes the name.
void ModelFileSetMemoryForTest (const wchar_t * fileName, const ModelSkelData * skel, const ModelGeomData * geom);
// Until the instance build makes them, the components of a ready model come
// from the test: called once per component in submodel order, it gives the
// component's geometry (the test keeps its own references). The material it
// gives is not used: components draw with the file's material sets. The
// model's graphics model is assembled from them (null: none is made).
typedef void (*ModelComponentProc)(CModel * model, u32 kind, u32 index, HGrGeometry * geometry,
                                   HGrMaterial * material);
void ModelSetComponentsForTest (ModelComponentProc proc);
// The millisecond clock of the file expiry (null: the real one).
void ModelSetClockForTest (u32 (*clock)());
// Live models and the objects on the unused list.
u32  ModelGetLiveCountForTest ();
u32  ModelGetUnusedCountForTest ();
// The model file expander that the collision data's opening calls (null:
// ModelFileDecompress).
typedef int (*ModelExpandProc)(u32 fileId, unsigned bytes, const void * data, void ** slice);
void ModelSetExpanderForTest (ModelExpandProc proc);
