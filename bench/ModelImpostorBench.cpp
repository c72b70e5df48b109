// ModelImpostorBench: a frame of 5,000 distant models of 20 files on the Direct3D 9 device, each evaluated with
// ModelUpdate and drawn as its impostor (one quad, pictures on the shared sheets), against the same frame with the
// models' impostors off, so that they are drawn as themselves. Goal: the impostor frame within a fifth of the model
// frame's time.
#include "Bench.h"
#include "BenchModelFile.h"

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Prop.h"
#include "Engine/Gr/Dx9/Dx9Ddi.h"
#include "Engine/Gr/GrDdi.h"
#include "Engine/Gr/GrDev.h"
#include "Engine/Gr/GrForTest.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrPerf.h"
#include "Engine/Gr/GrProc.h"
#include "Engine/Gr/GrRender.h"
#include "Engine/Gr/GrTrans.h"
#include "Engine/Gr/Window/Win32/GrWindowForTest.h"
#include "Engine/Model/ModelInt.h"

#include <math.h>
#include <memory>
#include <string>
#include <vector>

static const bool s_modelImpostorBenchRegistered = (GrDdiRegisterBackend(GR_INTERFACE_DX9, Dx9DdiEntry), true);

namespace {

const u32   kFiles    = 20;
const u32   kModels   = 5000;
// Mesa draws a frame of the models in seconds: few frames, and the best of two runs.
const u32   kFrames   = 4;
const float kDistance = 400;   // the files' impostor distance
// A sphere of 16 x 16 segments per mesh part, two parts a model: the cost a
// distant creature or prop has when drawn as itself.
const u32 kRings = 16;

struct Files {
    struct One {
        std::wstring   name;
        ModelSkeletonData  skel {};
        ModelSeqRec    seq { 10, 0, 0, 1000, 0, {} };
        ModelBone      bone { Vec3 { 0, 0, 0 }, 0, {}, {}, {} };
        BenchModelGeom geom;
    };
    BenchMesh                         sphere;
    std::vector<std::unique_ptr<One>> files;

    bool Serve () {
        bool served = true;
        sphere.Sphere(kRings, 30);
        for (u32 i = 0; i < kFiles; ++i) {
            files.emplace_back(new One);
            One & f = *files.back();
            f.name  = L"ImpBench" + std::to_wstring(i) + L".mdl";
            f.skel.m_skeletonFlags    = MODEL_SKELETON_FLAG_IMPOSTOR;
            f.skel.m_impostorDistance = kDistance;
            f.skel.m_scale            = 1.0f;
            for (Vec3 & bound : f.skel.m_bounds)
                bound = Vec3 { 30, 60, 0 };
            f.skel.m_seqCount  = 1;
            f.skel.m_seqs      = &f.seq;
            f.skel.m_boneCount = 1;
            f.skel.m_bones     = &f.bone;
            f.geom.Init(sphere, 2, GR_MATERIAL_DISABLE_CULLING);
            served = BenchModelServe(f.name.c_str(), f.skel, f.geom.geom) && served;
        }
        return served;
    }
    void Withdraw () {
        for (const std::unique_ptr<One> & f : files)
            BenchModelWithdraw(f->name.c_str());
    }
};

} // namespace

int main () {
    PropContext * context = PropContextCreate(PROP_FLAG_INTERACTIVE);
    PropContextSet(context);
    GrWindowSetHiddenForTest(true);
    HGrDevice device = GrDeviceCreate(GR_INTERFACE_DX9, 0, nullptr);
    if (!device) {
        printf("ModelImpostorBench: no Direct3D 9 device\n");
        return 0;
    }
    GrDeviceSetDefault(device);
    GrDeviceSetMode(device, GR_MODE_WINDOWED);
    GrDeviceSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_WIDTH, 800);
    GrDeviceSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_HEIGHT, 600);
    GrDeviceSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_VSYNC, 0);
    GrDeviceSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_FRAME_CAP, 0);
    if (!GrDeviceValidate(device)) {
        printf("ModelImpostorBench: the device does not validate\n");
        return 0;
    }
    ModelSetStartFlag(1);
    Files files;
    if (!files.Serve())
        return 1;
    ModelImpostorInitialize();
    if (!ModelImpostorIsEnabled())
        printf("ModelImpostorBench: no render-target sheets on this device: impostors stay off\n");

    // The camera at the origin looking along +y; the models on a grid
    // from 500 to 2,500 ahead, beyond the impostor distance.
    GrTransformSetIdentity(GR_TRANSFORM_PROJECTION);
    GrTransformPerspective(GR_TRANSFORM_PROJECTION, 1.0f, 4000.0f, 800.0f / 600.0f, GR_PERSPECTIVE_VERTICAL);
    GrTransformSetIdentity(GR_TRANSFORM_VIEW);
    GrTransformLookAt(GR_TRANSFORM_VIEW, Vec3 { 0, 0, -100 }, Vec3 { 0, 1000, -100 }, Vec3 { 0, 0, -1 });
    ModelSetView(0, 0, -100, 0, 1, 0);
    std::vector<HModel> models;
    for (u32 i = 0; i < kModels; ++i) {
        const float x = -1500.0f + 3000.0f * (float)(i % 100) / 99.0f;
        const float y = 500.0f + 2000.0f * (float)(i / 100) / 49.0f;
        models.push_back(ModelCreate(files.files[i % kFiles]->name.c_str(), Vec3 { x, y, 0 }, 0, nullptr));
    }
    if (!ModelIsReady(models[0])) {
        printf("ModelImpostorBench: the model is not ready\n");
        return 1;
    }

    // Both frames are the product's: every model evaluated by ModelUpdate,
    // then the device's render of the list; only the impostors' switch differs.
    TArray<HGrModel> list(kModels * 2);
    const u32        clear = 0xFF203040;
    u32              listed = 0, quads = 0, drawCalls = 0;
    auto frame = [&] {
        const u32 calls = GrPerfGetCounter(GR_COUNTER_DRAW_CALLS, GR_PERIOD_TOTAL);
        list.Clear();
        for (HModel model : models)
            ModelUpdate(model, 0.016f, &list, 0);
        GrModelArraySetCurrentTransforms(list.Count(), list.Data());
        GrDeviceClear(nullptr, GR_CLEAR_COLOR | GR_CLEAR_DEPTH, &clear);
        GrDeviceRenderModels(nullptr, list.Count(), list.Data(), 0);
        GrDeviceFlush(nullptr);
        GrDeviceEndFrame(nullptr);
        ModelAdvanceTime(0.016f);
        drawCalls = GrPerfGetCounter(GR_COUNTER_DRAW_CALLS, GR_PERIOD_TOTAL) - calls;
        listed    = list.Count();
    };
    auto countQuads = [&] {
        quads = 0;
        for (HModel model : models) {
            const CModel * object = ModelFromHandle(model);
            for (HGrModel drawn : list)
                if (object->m_impostor && drawn == ModelImpostorGetModel(object->m_impostor)) {
                    ++quads;
                    break;
                }
        }
    };
    auto impostorsOff = [&](bool off) {
        // Infinity turns a model's impostor off; 0 gives it back its file's distance.
        for (HModel model : models)
            ModelSetCullDistance(model, off ? INFINITY : 0.0f);
    };

    // The pictures are rendered at the first frames; the timed ones reuse them.
    for (u32 i = 0; i < 4; ++i)
        frame();
    countQuads();
    impostorsOff(true);
    frame();
    const double modelSeconds = BenchTime([&] {
        for (u32 i = 0; i < kFrames; ++i)
            frame();
    }, 2);
    const u32 modelListed = listed, modelCalls = drawCalls;
    impostorsOff(false);
    frame();
    const double impostorSeconds = BenchTime([&] {
        for (u32 i = 0; i < kFrames; ++i)
            frame();
    }, 2);
    const u32 impostorListed = listed, impostorCalls = drawCalls;

    printf("graphics models listed a frame: %u as models (%u triangles each), %u as impostors (%u of them quads of "
           "2 triangles)\n",
           modelListed, kRings * kRings * 2 * 2, impostorListed, quads);
    printf("draw calls a frame (the Direct3D 9 back-end's count of its batched draws): %u as models, %u as "
           "impostors\n",
           modelCalls, impostorCalls);
    BenchReport("frame of impostors", impostorSeconds, "frame of models", modelSeconds, kFrames);
    const double ratio = modelSeconds > 0 ? impostorSeconds / modelSeconds : 0;
    printf("goal: impostor frame within 0.20x of the model frame: %s (%.2fx)\n", ratio <= 0.2 ? "met" : "missed", ratio);

    for (HModel model : models)
        HandleClose(model);
    ModelImpostorShutdown();
    ModelShutdown();
    files.Withdraw();
    HandleClose(device);
    PropContextSet(nullptr);
    PropContextDestroy(context);
    return 0;
}
