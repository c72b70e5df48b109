// ModelLoadInt: what the model loader keeps of a file's chunks beside the records' fields, and its reading of the expanded chunks into the records.
#pragma once

#include "Engine/Model/ModelChunkInt.h"
#include "Engine/Model/ModelFileInt.h"
#include "Engine/Model/ModelInt.h"

// What a loaded header record owns beyond its fields: they point into it.
struct ModelGeomLoad {
    ModelChunkStore store;
    ModelHeaderInfo info      = {};
    ModelNameList   texNames  = {};
    ModelNameList   mtlFiles  = {};
    u32             mtlOption = 0;
};

// What a loaded skeleton record owns: its chunk's store, name lists, the
// sequences' values and keys, and per animation file (a sequence's source k
// names the k-th) its skeleton, path and bone lists; a file skipped is stood
// in for by the model's own skeleton, so that the numbering holds. The
// animation files' skeletons are held (ModelFileTakeInstance) while it lives.
struct ModelSkelLoad {
    ModelChunkStore            store;
    ModelSkelInfo              info       = {};
    ModelNameList              soundPaths = {};
    ModelNameList              skelNames  = {};
    ModelNameList              animNames  = {};
    TArray<ModelSeqExtra>      extras;
    TArray<CModelSkel *>       anims;
    TArray<wchar_t *>          animPaths;
    TArray<ModelDeformerTable> animDeformers;
};

// Reads the texture names, the material files and the header chunk (when
// present) of the open chunk file into the record: 0 or the parse code. On
// failure the record's fields are to be reset.
u32  ModelLoadHeaderChunks (HRiff riff, ModelFileData * geom, ModelGeomLoad * load);
// Reads the sound paths, skeleton names, animation file names and the
// skeleton chunk (when present) into the record: 0 or the parse code. The
// animation files themselves are not loaded here.
u32  ModelLoadSkelChunks (HRiff riff, ModelSkeletonData * skel, ModelSkelLoad * load);
// Frees what they read (not the animation files' skeletons).
void ModelGeomLoadFree (ModelGeomLoad * load);
void ModelSkelLoadFree (ModelSkelLoad * load);
// Whether an impostor skeleton loaded with the header is not worth its
// pictures: little to show, or a cylinder of next to no height.
bool ModelLoadLosesImpostor (const ModelFileData * geom, const ModelGeomLoad * load, const ModelSkeletonData * skel);
