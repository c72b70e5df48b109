// ModelFileSeam: what the model file records, their loader and their cameras reach beyond the fuzz build: the model objects, their drawing and their poses, none of which the fuzz build has.
#include "../FuzzUtil.h"

#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Gr/GrProgram.h"
#include "Engine/Gr/GrTrans.h"
#include "Engine/Model/ModelInt.h"
#include "Engine/Model/ModelMatInt.h"

// No model object holds a file here: only the skeletons that name it as an
// animation file do, and it goes as the last lets go (the product keeps it
// a while for the next model that asks).
void ModelFileTakeInstance (CModelFile * file) {
    ++file->m_instanceCount;
}

void ModelFileReleaseInstance (CModelFile * file) {
    FUZZ_CHECK(file->m_instanceCount > 0);
    if (!--file->m_instanceCount)
        delete file;
}

// Nothing here is prepared for drawing: a record goes with nothing built on it.
void ModelGeomReleaseContents (CModelGeom * geom) {
    for (const TArray<HGrGeometry> & level : geom->m_lodGeosets)
        FUZZ_CHECK(!level.Count());
}

void ModelCollisionRelease (CModelGeom * geom) {
    FUZZ_CHECK(!geom->m_collisionGeosets);
}

void ModelHullsRelease (CModelGeom * geom) {
    FUZZ_CHECK(!geom->m_hullGeosets && !geom->m_pathWalls[0] && !geom->m_pathWalls[1]);
}

void ModelSkelReleaseContents (CModelSkel * skel) {
    FUZZ_CHECK(!skel->m_lineage.Count() && !skel->m_parent);
}

void ModelMtlFileRelease (ModelMtlFile * file) {
    FUZZ_CHECK(!file->mtls && !file->baseTexs.Count() && !file->debugTexs.Count());
}

// Only a composed model pairs a header with a skeleton's texture animations.
u32 ModelTexAnimFind (const ModelSkeletonData *, u32) {
    FUZZ_CHECK(!"the fuzz build pairs no header with a skeleton");
    return 0;
}

// The camera query and the pose: no model object exists to ask them. Its
// destructor gives the object its type, which the sanitizer's checks of the
// pose's casts need.
CModel::~CModel () {
    FUZZ_CHECK(!"the fuzz build has no model objects");
}

CModel * ModelFromHandle (HModel, const char *) {
    FUZZ_CHECK(!"the fuzz build has no model objects");
    return nullptr;
}

float ModelAdvanceSequences (CModel *, i32) {
    FUZZ_CHECK(!"the fuzz build plays no sequences");
    return 0;
}

u32 ModelGetTime () {
    FUZZ_CHECK(!"the fuzz build poses no model");
    return 0;
}

void ModelPlaceBoneLight (CModel *, u32) {
    FUZZ_CHECK(!"the fuzz build poses no model");
}

void ModelPlaceBonePoints (CModel *, u32, u32, const GrMatrix *) {
    FUZZ_CHECK(!"the fuzz build poses no model");
}

const CModelSkel * ModelPlaySkeleton (const CModel *, const ModelSeqRec *) {
    FUZZ_CHECK(!"the fuzz build poses no model");
    return nullptr;
}

const ModelView * ModelViewTop () {
    FUZZ_CHECK(!"the fuzz build poses no model");
    return nullptr;
}

u32 GrModelGetWorldSlotCount (HGrModel) {
    FUZZ_CHECK(!"the fuzz build poses no model");
    return 0;
}

void GrTransformSetMatrix (GrTransform, const GrMatrix *) {
    FUZZ_CHECK(!"the fuzz build poses no model");
}

void GrTransformSetProductByRows (GrTransform, const float (*)[4], u32) {
    FUZZ_CHECK(!"the fuzz build poses no model");
}

const GrMatrix * GrTransformGetMatrix (GrTransform) {
    FUZZ_CHECK(!"the fuzz build poses no model");
    return nullptr;
}

void GrTransformPop (GrTransform, u32) {
    FUZZ_CHECK(!"the fuzz build poses no model");
}

void GrTransformPopEx (GrTransform, u32) {
    FUZZ_CHECK(!"the fuzz build poses no model");
}

// The material side builds no material here: the loader only checks the records.
void ModelMtlSetFreeAll () {
    FUZZ_CHECK(!"the fuzz build builds no material");
}

u32 ModelGetTextureQuality () {
    FUZZ_CHECK(!"the fuzz build builds no material");
    return 0;
}

void GrMaterialClose (HGrMaterial) {
    FUZZ_CHECK(!"the fuzz build builds no material");
}

void GrMaterialProgramClose (HGrMaterialProgram) {
    FUZZ_CHECK(!"the fuzz build builds no material");
}

HGrMaterial GrMaterialCreatePasses (unsigned, const i32[], const unsigned[], unsigned, const u32[], const HGrTexture[],
                                    const i32[], const i32[], const u32[], const i32[], const i32[], u32, u32) {
    FUZZ_CHECK(!"the fuzz build builds no material");
    return nullptr;
}
