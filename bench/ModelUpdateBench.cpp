// ModelUpdateBench: ModelUpdate of 2,000 models at rest (their play-once sequence finished), against 2,000 animated
// models of the same file (a looping sequence: playback, pose of 30 bones, colours and children each frame).
#include "Bench.h"
#include "BenchDevice.h"
#include "BenchModelFile.h"

#include "Engine/Gr/GrProc.h"
#include "Engine/Gr/GrTrans.h"
#include "Engine/Model/ModelInt.h"

#include <math.h>
#include <vector>

static const unsigned kModels = 2000;
static const unsigned kBones  = 30;
static const unsigned kKeys   = 8;
static const i32      kLength = 30000;

// One frame of every model into a render list.
static void Frame (const std::vector<HModel> & models, TArray<HGrModel> * list) {
    list->SetCount(0);
    for (HModel model : models)
        ModelUpdate(model, 0.016f, list, 0);
}

int main () {
    CBenchDevice device("ModelUpdateBench");
    if (!device.Ok())
        return 1;
    // One mesh part whose groups use a world slot per bone.
    BenchMesh mesh;
    mesh.Grouped(kBones);

    // Bones under the root, each turning slowly through its keys.
    std::vector<i32>   times;
    std::vector<float> rotations, positions;
    for (unsigned k = 0; k < kKeys; ++k)
        times.push_back((i32)(k * kLength / (kKeys - 1)));
    std::vector<ModelBone> bones(kBones);
    for (unsigned b = 0; b < kBones; ++b)
        for (unsigned k = 0; k < kKeys; ++k) {
            const float half = 0.1f * (float)k + 0.01f * (float)b;
            const float q[4] = { 0, sinf(half), 0, cosf(half) };
            rotations.insert(rotations.end(), q, q + 4);
            const float p[3] = { 0.01f * (float)k, 0, 0 };
            positions.insert(positions.end(), p, p + 3);
        }
    for (unsigned b = 0; b < kBones; ++b) {
        bones[b].flags    = b ? 1 : 0;
        bones[b].rest     = Vec3 { 0, 0.1f * (float)b, 0 };
        bones[b].position = ModelKeyTrack { kKeys, times.data(), &positions[(size_t)b * kKeys * 3] };
        bones[b].rotation = ModelKeyTrack { kKeys, times.data(), &rotations[(size_t)b * kKeys * 4] };
    }
    ModelSeqRec   seq  = { 10, 0, 0, kLength, 0, {} };
    ModelSkeletonData skel = {};
    skel.m_scale       = 1;
    skel.m_seqCount    = 1;
    skel.m_seqs        = &seq;
    skel.m_boneCount   = kBones;
    skel.m_bones       = bones.data();
    skel.m_finalPop    = 1;
    BenchModelGeom file;
    file.Init(mesh, 1);
    if (!BenchModelServe(L"UpdateBench.mdl", skel, file.geom))
        return 1;
    ModelSetStartFlag(1);
    ModelSetView(0, 0, 0, 0, 1, 0);

    std::vector<HModel> resting, animated;
    for (unsigned i = 0; i < kModels; ++i) {
        const Vec3 at = { (float)(i % 50), (float)(i / 50), 0 };
        resting.push_back(ModelCreate(L"UpdateBench.mdl", at, MODEL_CREATE_NO_IMPOSTOR, nullptr));
        ModelPlaySequence(resting.back(), 10, MODEL_PLAY_ONCE);
        animated.push_back(ModelCreate(L"UpdateBench.mdl", at, MODEL_CREATE_NO_IMPOSTOR, nullptr));
        ModelFromHandle(animated.back())->m_mainPlay.time = (i32)((i * 37u) % (unsigned)kLength);
    }
    if (!(ModelFromHandle(resting[0])->m_stateFlags & MODEL_STATE_READY)) {
        printf("ModelUpdateBench: the model is not ready\n");
        return 1;
    }
    // The resting models play to their end and find they have finished.
    TArray<HGrModel> list;
    GrTransformSetIdentity(GR_TRANSFORM_WORLD);
    for (HModel model : resting)
        ModelUpdate(model, (float)kLength / MODEL_TICKS_PER_SECOND, &list, 0);
    Frame(resting, &list);
    Frame(animated, &list);
    unsigned stillDirty = 0;
    for (HModel model : resting)
        stillDirty += (ModelFromHandle(model)->m_stateFlags & MODEL_STATE_DIRTY) != 0;

    const double rest  = BenchTime([&] { Frame(resting, &list); });
    const size_t drawn = list.Count();
    const double moved = BenchTime([&] { Frame(animated, &list); });
    BenchReport("ModelUpdate at rest", rest / kModels, "ModelUpdate animated", moved / kModels, 1);
    const double ratio = moved / rest;
    printf("goal: the resting path at least 20x cheaper: %.1fx, %s\n", ratio, ratio >= 20 ? "met" : "missed");
    printf("checks: %u resting models still dirty (0 expected); %u and %u models listed per frame\n", stillDirty,
           (unsigned)drawn, list.Count());

    for (HModel model : resting)
        HandleClose(model);
    for (HModel model : animated)
        HandleClose(model);
    ModelShutdown();
    BenchModelWithdraw(L"UpdateBench.mdl");
    return 0;
}
