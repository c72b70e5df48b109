// ModelForTest: the Model module's test-only interface; only tests, benchmarks, fuzz seams and the module's own definitions include it.
#pragma once

#include "Engine/Model/ModelInt.h"

//============================================================================
// TEST SEAM ONLY
//============================================================================
// Serves a model file from memory under that name (both parts, either may be
// null for a file of only the other kind); the data must outlive every
// object made from it. Null data removes the name.
void ModelFileSetMemoryForTest (const wchar_t * fileName, const ModelSkeletonData * skel, const ModelFileData * geom);
// The millisecond clock of the file expiry (null: the real one).
void ModelSetClockForTest (u32 (*clock)());
// Live models and the objects on the unused list.
u32  ModelGetLiveCountForTest ();
u32  ModelGetUnusedCountForTest ();
// The model file expander that the collision data's opening calls (null:
// ModelFileDecompress).
typedef int (*ModelExpandProc)(u32 fileId, unsigned bytes, const void * data, void ** slice);
void ModelSetExpanderForTest (ModelExpandProc proc);
// Whether a preloaded file can be read without waiting (null: the file layer's answer).
void ModelSetPreloadReadyForTest (bool (*ready)(FileId id));
// Preload entries, pending and resident, and whether the id has one.
u32  ModelPreloadGetCountForTest ();
bool ModelPreloadHasForTest (FileId id);
