// ModelPoseBench: the pose of 1,000 models of 100 bones each (key search, quaternion interpolation, bone matrices into
// the graphics models' world slots), against a plain loop doing the same on flat arrays.
#include "Bench.h"
#include "BenchDevice.h"
#include "BenchModelFile.h"

#include "../tests/Engine/Gr/GrTestBackend.h"

#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Prop.h"
#include "Engine/Gr/GrForTest.h"
#include "Engine/Gr/GrGeo.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrModelInt.h"
#include "Engine/Gr/GrProc.h"
#include "Engine/Gr/GrTrans.h"
#include "Engine/Model/ModelInt.h"

#include <math.h>
#include <vector>

static const unsigned kModels = 1000;
static const unsigned kBones  = 100;
static const unsigned kKeys   = 16;
static const i32      kLength = 15000;
static const unsigned kChain  = 3;   // bones hang in chains of three under the root


static unsigned PopOf (unsigned bone) {
    return bone > 1 && (bone - 1) % kChain == 0 ? kChain : 0;
}

//============================================================================
// The plain loop: the same search, interpolation and matrices on flat arrays
//============================================================================
struct Flat {
    std::vector<i32>   times;      // kKeys
    std::vector<float> positions;  // bone, key, 3
    std::vector<float> rotations;  // bone, key, 4
    std::vector<float> rest;       // bone, 3
    std::vector<int>   parent;     // bone: parent bone or -1
};

static void Fraction (const i32 * time, unsigned n, i32 t, unsigned * index, float * f) {
    if (t <= time[0]) {
        *index = 0;
        *f     = 0;
        return;
    }
    if (t >= time[n - 1]) {
        *index = n - 2;
        *f     = 1;
        return;
    }
    unsigned lo = 0, hi = n - 1;
    while (hi - lo >= 2) {
        unsigned mid = lo + (hi - lo) / 2;
        if (time[mid] <= t)
            lo = mid;
        else
            hi = mid;
    }
    *index = lo;
    *f     = (float)(t - time[lo]) / (float)(time[lo + 1] - time[lo]);
}

static void PlainPose (const Flat & flat, i32 t, float (*out)[3][4]) {
    for (unsigned b = 0; b < kBones; ++b) {
        // Each track has its own key times, searched on its own (here they
        // happen to be equal).
        unsigned i, j;
        float    f, g;
        Fraction(flat.times.data(), kKeys, t, &i, &f);
        Fraction(flat.times.data(), kKeys, t, &j, &g);
        const float * p  = &flat.positions[((size_t)b * kKeys + i) * 3];
        const float * qa = &flat.rotations[((size_t)b * kKeys + j) * 4];
        const float * qb = qa + 4;
        const float * r  = &flat.rest[(size_t)b * 3];
        float pos[3];
        for (int k = 0; k < 3; ++k)
            pos[k] = r[k] + p[k] + f * (p[k + 3] - p[k]);
        const float dot = qa[0] * qb[0] + qa[1] * qb[1] + qa[2] * qb[2] + qa[3] * qb[3];
        const float s   = dot < 0 ? -g : g;
        float       q[4];
        for (int k = 0; k < 4; ++k)
            q[k] = (1 - g) * qa[k] + s * qb[k];
        const float n = q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3];
        const float m = 3 - n;
        const float c = (n > 1.1f || n < 0.9f) ? 1.0f / sqrtf(n) : m * (12 - n * m * m) * 0.0625f;
        const float x = q[0] * c, y = q[1] * c, z = q[2] * c, w = q[3] * c;
        const float local[3][4] = {
            { 1 - 2 * (y * y + z * z), 2 * (x * y + z * w), 2 * (x * z - y * w), pos[0] },
            { 2 * (x * y - z * w), 1 - 2 * (x * x + z * z), 2 * (y * z + x * w), pos[1] },
            { 2 * (x * z + y * w), 2 * (y * z - x * w), 1 - 2 * (x * x + y * y), pos[2] },
        };
        static const float identity[3][4] = { { 1, 0, 0, 0 }, { 0, 1, 0, 0 }, { 0, 0, 1, 0 } };
        const float(*parent)[4]           = flat.parent[b] < 0 ? identity : out[flat.parent[b]];
        float(*dst)[4]                    = out[b];
        for (int row = 0; row < 3; ++row) {
            for (int col = 0; col < 4; ++col)
                dst[row][col] = parent[row][0] * local[0][col] + parent[row][1] * local[1][col] +
                                parent[row][2] * local[2][col] + (col == 3 ? parent[row][3] : 0.0f);
            // Back by the rest offset.
            dst[row][3] -= dst[row][0] * r[0] + dst[row][1] * r[1] + dst[row][2] * r[2];
        }
    }
}

int main () {
    CBenchDevice device("ModelPoseBench");
    if (!device.Ok())
        return 1;

    // One mesh part whose groups use a world slot per bone.
    BenchMesh mesh;
    mesh.Grouped(kBones);

    // Keys: slow turns about changing axes and small moves, the same for both paths.
    Flat flat;
    for (unsigned k = 0; k < kKeys; ++k)
        flat.times.push_back((i32)(k * kLength / (kKeys - 1)));
    std::vector<ModelBone> bones(kBones);
    flat.parent.assign(kBones, -1);
    std::vector<int> stack;
    for (unsigned b = 0; b < kBones; ++b) {
        for (unsigned p = 0; p < PopOf(b); ++p)
            stack.pop_back();
        flat.parent[b] = stack.empty() ? -1 : stack.back();
        stack.push_back((int)b);
        const float rest[3] = { 0.1f * (float)(b % 7), 0.2f, 0.05f * (float)(b % 3) };
        flat.rest.insert(flat.rest.end(), rest, rest + 3);
        for (unsigned k = 0; k < kKeys; ++k) {
            const float a    = 0.3f * (float)k + 0.01f * (float)b;
            const float ax[3] = { sinf(a), cosf(a), 0.5f };
            const float len  = sqrtf(ax[0] * ax[0] + ax[1] * ax[1] + ax[2] * ax[2]);
            const float half = 0.2f * (float)k;
            flat.rotations.push_back(ax[0] / len * sinf(half));
            flat.rotations.push_back(ax[1] / len * sinf(half));
            flat.rotations.push_back(ax[2] / len * sinf(half));
            flat.rotations.push_back(cosf(half));
            flat.positions.push_back(0.01f * (float)k);
            flat.positions.push_back(0.02f * (float)(k % 3));
            flat.positions.push_back(0);
        }
    }
    for (unsigned b = 0; b < kBones; ++b) {
        bones[b].rest     = Vec3 { flat.rest[b * 3], flat.rest[b * 3 + 1], flat.rest[b * 3 + 2] };
        bones[b].flags    = PopOf(b);
        bones[b].position = ModelKeyTrack { kKeys, flat.times.data(), &flat.positions[(size_t)b * kKeys * 3] };
        bones[b].rotation = ModelKeyTrack { kKeys, flat.times.data(), &flat.rotations[(size_t)b * kKeys * 4] };
    }
    ModelSeqRec   seq  = { 10, 0, 0, kLength, 0, {} };
    ModelSkeletonData skel = {};
    skel.m_scale       = 1;
    skel.m_seqCount    = 1;
    skel.m_seqs        = &seq;
    skel.m_boneCount   = kBones;
    skel.m_bones       = bones.data();
    skel.m_finalPop    = (u32)stack.size();
    BenchModelGeom file;
    file.Init(mesh, 1);
    if (!BenchModelServe(L"PoseBench.mdl", skel, file.geom))
        return 1;
    ModelSetStartFlag(1);

    std::vector<HModel>   handles;
    std::vector<CModel *> models;
    for (unsigned i = 0; i < kModels; ++i) {
        handles.push_back(ModelCreate(L"PoseBench.mdl", Vec3 { 0, 0, 0 }, 0, nullptr));
        models.push_back(ModelFromHandle(handles.back()));
        models.back()->m_mainPlay.time = (i32)((i * 37u) % (unsigned)kLength);
    }
    if (!(models[0]->m_stateFlags & MODEL_STATE_READY)) {
        printf("ModelPoseBench: the model is not ready\n");
        return 1;
    }

    GrTransformSetIdentity(GR_TRANSFORM_WORLD);
    double pose = BenchTime([&] {
        for (CModel * model : models)
            ModelPose(model, 0);
    });
    std::vector<float> out((size_t)kModels * kBones * 12);
    double plain = BenchTime([&] {
        for (unsigned i = 0; i < kModels; ++i)
            PlainPose(flat, models[i]->m_mainPlay.time, reinterpret_cast<float(*)[3][4]>(&out[(size_t)i * kBones * 12]));
        BenchKeep(out);
    });
    BenchReport("ModelPose (100 bones)", pose / kModels, "plain loop on flat arrays", plain / kModels, 1);
    const double ratio = pose / plain;
    printf("goal: within 1.5x of the plain loop: %.2fx, %s\n", ratio, ratio <= 1.5 ? "met" : "missed");

    // Both paths computed the same bones.
    float worst = 0;
    for (unsigned b = 0; b < kBones; ++b) {
        const GrMatrix * m = IGrModelGetWorldMatrix(IGrModelFromHandle(models[5]->m_grModel), b);
        const float *    p = &out[((size_t)5 * kBones + b) * 12];
        for (int k = 0; k < 12; ++k)
            worst = fmaxf(worst, fabsf(m->m[k / 4][k % 4] - p[k]));
    }
    printf("checks: largest difference of the two paths' bone matrices %.2e\n", worst);

    for (HModel handle : handles)
        HandleClose(handle);
    ModelShutdown();
    BenchModelWithdraw(L"PoseBench.mdl");
    return 0;
}
