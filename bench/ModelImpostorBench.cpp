// ModelImpostorBench: a frame of 5,000 distant models of 20 files on the Direct3D 9 device drawn as impostors (one
// quad each, pictures on the shared sheets), against the same frame drawn as the models themselves.
// Goal: the impostor frame within a fifth of the model frame's time.
#include "Bench.h"

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Prop.h"
#include "Engine/Gr/Dx9/Dx9Ddi.h"
#include "Engine/Gr/GrDdi.h"
#include "Engine/Gr/GrDev.h"
#include "Engine/Gr/GrForTest.h"
#include "Engine/Gr/GrGeo.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrProc.h"
#include "Engine/Gr/GrRender.h"
#include "Engine/Gr/GrTrans.h"
#include "Engine/Gr/Window/Win32/GrWindowForTest.h"
#include "Engine/Model/ModelForTest.h"

#include <math.h>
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

HGrGeoset   s_geoset;
HGrMaterial s_material;

void Components (CModel *, u32, u32, HGrGeometry * geometry, HGrMaterial * material) {
    *geometry = s_geoset;
    *material = s_material;
}

HGrGeoset SphereGeoset () {
    std::vector<float> v;
    std::vector<u16>   idx;
    for (u32 r = 0; r <= kRings; ++r)
        for (u32 s = 0; s <= kRings; ++s) {
            const float a = 3.14159265f * r / kRings, b = 6.2831853f * s / kRings;
            v.insert(v.end(), { 30 * sinf(a) * cosf(b), 30 * sinf(a) * sinf(b), -30 - 30 * cosf(a) });
        }
    for (u32 r = 0; r < kRings; ++r)
        for (u32 s = 0; s < kRings; ++s) {
            const u16 a = (u16)(r * (kRings + 1) + s), b = (u16)(a + kRings + 1);
            idx.insert(idx.end(), { a, b, (u16)(a + 1), (u16)(a + 1), b, (u16)(b + 1) });
        }
    return GrGeosetCreate((u32)v.size() / 3, GR_FVF_POSITION, v.data(), (u32)idx.size(), idx.data(), 0);
}

struct Files {
    struct One {
        std::wstring          name;
        ModelSkelData         skel {};
        ModelGeomData         geom {};
        ModelSeqRec           seq { 10, 0, 0, 1000, 0, {} };
        ModelBone             bone { Vec3 { 0, 0, 0 }, 0, {}, {}, {} };
        ModelMeshPart         parts[2] = { { nullptr, 0, 0, { 3, 3, 3 }, 0 }, { nullptr, 0, 0, { 3, 3, 3 }, 0 } };
        ModelLayeredMtl       layered { GR_MATERIAL_DISABLE_CULLING, 0, 1, 0, {}, 0 };
        u32                   selector = 6, flags = 0, unused = 0, path = 0;
        i32                   a = 0, b = 0, op = 0;
        const wchar_t *       tex = L"Skin.tex";
    };
    std::vector<One> files { kFiles };

    void Serve () {
        for (u32 i = 0; i < kFiles; ++i) {
            One & f = files[i];
            f.name  = L"ImpBench" + std::to_wstring(i) + L".mdl";
            f.skel.m_skeletonFlags    = MODEL_SKELETON_FLAG_IMPOSTOR;
            f.skel.m_impostorDistance = kDistance;
            f.skel.m_scale            = 1.0f;
            for (Vec3 & bound : f.skel.m_bounds)
                bound = Vec3 { 30, 60, 0 };
            f.skel.m_seqCount          = 1;
            f.skel.m_seqs              = &f.seq;
            f.skel.m_boneCount         = 1;
            f.skel.m_bones             = &f.bone;
            f.geom.m_meshPartCount     = 2;
            f.geom.m_meshParts         = f.parts;
            f.geom.m_texCount          = 1;
            f.geom.m_texPaths          = &f.tex;
            f.geom.m_layeredMtlCount   = 1;
            f.geom.m_layeredMtls       = &f.layered;
            f.geom.m_layerCount        = 1;
            f.geom.m_layers = ModelMtlLayers { &f.selector, &f.flags, &f.a, &f.unused, &f.b, &f.op, &f.path };
            ModelFileSetMemoryForTest(f.name.c_str(), &f.skel, &f.geom);
        }
    }
    void Withdraw () {
        for (One & f : files)
            ModelFileSetMemoryForTest(f.name.c_str(), nullptr, nullptr);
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
    s_geoset         = SphereGeoset();
    const u32 grey   = 0xFF808080;
    s_material       = GrBuildSolidColorMaterialPlain(&grey);
    ModelSetComponentsForTest(Components);
    ModelSetStartFlag(1);
    Files files;
    files.Serve();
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
        models.push_back(ModelCreate(files.files[i % kFiles].name.c_str(), Vec3 { x, y, 0 }, 0, nullptr));
    }

    const ModelView * view = ModelViewTop();
    TArray<HGrModel>  list(kModels * 2);
    const u32         clear = 0xFF203040;
    u32               drawn = 0;
    auto modelFrame = [&] {
        list.Clear();
        for (HModel model : models)
            ModelUpdate(model, 0, &list, 0);
        GrModelArraySetCurrentTransforms(list.Count(), list.Data());
        GrDeviceClear(nullptr, GR_CLEAR_COLOR | GR_CLEAR_DEPTH, &clear);
        GrDeviceRenderModels(nullptr, list.Count(), list.Data(), 0);
        GrDeviceFlush(nullptr);
        GrDeviceEndFrame(nullptr);
        drawn = list.Count();
    };
    auto impostorFrame = [&] {
        list.Clear();
        const u32 now = ModelGetTime();
        for (HModel model : models) {
            CModel * object = ModelFromHandle(model);
            u32      considered = 0;
            if (!ModelImpostorSelect(object->m_impostor, view, object->m_impostorDistance, now, 0, &considered)) {
                ModelUpdate(model, 0, &list, 0);
                continue;
            }
            const float dx = object->m_position.x - view->position.x, dy = object->m_position.y - view->position.y;
            const float len = sqrtf(dx * dx + dy * dy), direction[2] = { dx / len, dy / len };
            ModelImpostorSetTransform(object->m_impostor, view->matrixA, direction, nullptr);
            u32 modelAlpha;
            ModelImpostorBlend(object->m_impostor, 255, &modelAlpha);
            list.Add(ModelImpostorGetModel(object->m_impostor));
        }
        GrModelArraySetCurrentTransforms(list.Count(), list.Data());
        GrDeviceClear(nullptr, GR_CLEAR_COLOR | GR_CLEAR_DEPTH, &clear);
        GrDeviceRenderModels(nullptr, list.Count(), list.Data(), 0);
        GrDeviceFlush(nullptr);
        GrDeviceEndFrame(nullptr);
        ModelAdvanceTime(0.016f);
        drawn = list.Count();
    };
    // The pictures are rendered at the first frames; the timed ones reuse them.
    for (u32 i = 0; i < 4; ++i)
        impostorFrame();
    const double modelSeconds = BenchTime([&] {
        for (u32 i = 0; i < kFrames; ++i)
            modelFrame();
    }, 2);
    const u32    modelDrawn       = drawn;
    const double impostorSeconds  = BenchTime([&] {
        for (u32 i = 0; i < kFrames; ++i)
            impostorFrame();
    }, 2);
    const u32 impostorDrawn = drawn;
    printf("graphics models a frame: %u as models (%u triangles each), %u as impostors (2 triangles each)\n", modelDrawn,
           kRings * kRings * 2 * 2, impostorDrawn);
    BenchReport("frame of impostors", impostorSeconds, "frame of models", modelSeconds, kFrames);
    const double ratio = modelSeconds > 0 ? impostorSeconds / modelSeconds : 0;
    printf("goal: impostor frame within 0.20x of the model frame: %s (%.2fx)\n", ratio <= 0.2 ? "met" : "missed", ratio);

    for (HModel model : models)
        HandleClose(model);
    ModelImpostorShutdown();
    ModelShutdown();
    files.Withdraw();
    ModelSetComponentsForTest(nullptr);
    HandleClose(s_geoset);
    GrMaterialClose(s_material);
    HandleClose(device);
    PropContextSet(nullptr);
    PropContextDestroy(context);
    return 0;
}
