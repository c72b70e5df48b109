// PostProcRender: a frame through post-processing (bloom and grade at 1280 x 720) rendered on the Direct3D 9 back-end against direct drawing of the same scene on it in the same run.
// Both frames are presented. The argument "walk" sends the records to a
// back-end that only walks them instead, which leaves out what drawing
// costs: its ratio says nothing of the goal (within 1.5).
#include "Bench.h"

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Prop.h"
#include "Engine/Gr/GrDdi.h"
#include "Engine/Gr/GrDev.h"
#include "Engine/Gr/GrDevInt.h"
#include "Engine/Gr/GrGeo.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Services/PostProc/GrPostProc.h"
#include "Engine/Gr/GrRender.h"
#include "Engine/Gr/GrForTest.h"
#include "Engine/Gr/GrStage.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Gr/GrTrans.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Window/Win32/GrWindow.h"
#include "Engine/Gr/Window/Win32/GrWindowForTest.h"

#include <string.h>

#include <random>
#include <vector>
#include "Engine/Gr/Dx9/Dx9Ddi.h"

// The back-end this program draws with, handed to the graphics core before any device as the
// game's start-up does (GrDdi.h rule 1).
static const bool s_postProcRenderRegistered = (GrDdiRegisterBackend(GR_INTERFACE_DX9, Dx9DdiEntry), true);

namespace {

const u32 MODELS    = 1000;
const u32 SUBMODELS = 4;
const u32 MATERIALS = 32;

u64 s_walkSum;

// The records are walked as a back-end walks them, and nothing is drawn.
DdiResult WalkRun (void *, const DdiCommand * command) {
    s_walkSum += command->type;
    return DDI_OK;
}

DdiResult WalkEntry (u32, u32 bytes, const void * records) {
    return GrDdiWalk(bytes, records, WalkRun, nullptr);
}

struct Scene {
    std::vector<HGrTexture>  textures;
    std::vector<HGrMaterial> materials;
    std::vector<HGrGeoset>   geosets;
    TArray<HGrModel>         models;
};

// Models of four one-triangle submodels spread through the view, mostly opaque.
void MakeScene (Scene & scene) {
    std::mt19937 rng(25);
    for (GrTransform t = 0; t < GR_TRANSFORMS; ++t)
        GrTransformSetIdentity(t);
    GrTransformFrustum(GR_TRANSFORM_PROJECTION, GrRect{-100.0f, -100.0f, 100.0f, 100.0f}, 100.0f);
    static const u32 kSort[4] = {1, 2, 12, 4};
    for (u32 i = 0; i < MATERIALS; ++i) {
        HGrTexture texture = GrTextureCreateEmpty(GR_FORMAT_ARGB8888, Coord2u{4, 4}, 0, 0);
        u32        sort    = kSort[i % 4];
        i32        op      = sort == 4 ? GR_TEXOP_BLEND : GR_TEXOP_LOAD;
        scene.textures.push_back(texture);
        scene.materials.push_back(GrMaterialCreate(1, &texture, &op, nullptr, nullptr, nullptr, 0, sort));
    }
    for (u32 s = 0; s < SUBMODELS; ++s) {
        float       x              = (float)s * 0.2f;
        const float vertices[3][3] = {{x, 0.0f, 0.0f}, {x + 0.1f, 0.0f, 0.0f}, {x, 0.1f, 0.0f}};
        const u16   indices[3]     = {0, 1, 2};
        scene.geosets.push_back(GrGeosetCreate(3, GR_FVF_POSITION, vertices, 3, indices, 0));
    }
    for (u32 m = 0; m < MODELS; ++m) {
        HGrGeometry geometry[SUBMODELS];
        HGrMaterial material[SUBMODELS];
        for (u32 s = 0; s < SUBMODELS; ++s) {
            geometry[s] = scene.geosets[s];
            material[s] = scene.materials[rng() % MATERIALS];
        }
        HGrModel model = GrModelCreate(SUBMODELS, geometry, material, nullptr, nullptr);
        float    z     = 5.0f + (float)(rng() % 9000) * 0.01f;
        float    x     = ((float)(rng() % 1000) * 0.001f - 0.5f) * z;
        float    y     = ((float)(rng() % 1000) * 0.001f - 0.5f) * z;
        GrTransformSetIdentity(GR_TRANSFORM_WORLD);
        GrTransformTranslate(GR_TRANSFORM_WORLD, Vec3{x, y, z});
        GrModelSetWorldTransform(model, 0);
        GrModelSetCurrentTransforms(model);
        scene.models.Add(model);
    }
    GrTransformSetIdentity(GR_TRANSFORM_WORLD);
}

void FreeScene (Scene & scene) {
    for (HGrModel model : scene.models)
        GrModelClose(model);
    for (HGrMaterial material : scene.materials)
        GrMaterialClose(material);
    for (HGrGeoset geoset : scene.geosets)
        HandleClose(geoset);
    for (HGrTexture texture : scene.textures)
        HandleClose(texture);
}

// The device: the Direct3D 9 back-end in a hidden window; with the
// argument "walk" a back-end that only walks the records.
HGrDevice OpenDevice (bool walk, bool * real) {
    *real = false;
    if (!walk) {
        GrWindowSetHiddenForTest(true);
        HGrDevice device = GrDeviceCreate(GR_INTERFACE_DX9, 0, nullptr);
        if (device)
            *real = true;
        return device;
    }
    GrSetDispatchForTest(WalkEntry);
    return GrDeviceCreate(GR_INTERFACE_NULL, 0, nullptr);
}

} // namespace

int main (int argc, char ** argv) {
    PropContext * context = PropContextCreate(PROP_FLAG_INTERACTIVE);
    PropContextSet(context);
    bool      real   = false;
    bool      walk   = argc > 1 && !strcmp(argv[1], "walk");
    HGrDevice device = OpenDevice(walk, &real);
    if (!device) {
        printf("PostProcRender: no %s device; goal not measured\n", walk ? "walking" : "Direct3D 9");
        return 1;
    }
    GrDeviceSetDefault(device);
    GrDeviceSetMode(device, GR_MODE_WINDOWED);
    GrDeviceSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_WIDTH, 1280);
    GrDeviceSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_HEIGHT, 720);
    GrDeviceSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_SHADER_QUALITY, 3);
    GrDeviceSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_VSYNC, 0);
    GrDeviceSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_FRAME_CAP, 0);
    if (!real) {
        // A shader 3 device with render targets, odd sizes and 256 MB.
        GrDeviceSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_CAPS, 0x4000 | 0x40000 | 0x100000 | 0x400000);
        GrDeviceSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_VIDEO_MEMORY, 256u << 20);
    }
    if (!GrDeviceValidate(device)) {
        printf("PostProcRender: the device cannot be used; goal not measured\n");
        return 1;
    }

    Scene scene;
    MakeScene(scene);
    const u32 black = 0xFF000000;
    const u32 white = 0xFFFFFFFF;

    auto direct = [&] {
        GrDeviceClear(device, GR_CLEAR_COLOR | GR_CLEAR_DEPTH, &black);
        GrDeviceRenderModels(device, scene.models.Count(), scene.models.Data(), 0);
        GrDeviceFlush(device);
        GrDeviceEndFrame(device);
    };

    PostProcConfigure(POST_EFFECT_BLOOM | POST_EFFECT_GRADE);
    PostProcSetBloom(0.4f, 0);
    PostProcSetTintBase(0.3f, &white, 0.8f);
    PostProcUpdate(1.0f / 60.0f);
    PostProcValues values;
    PostProcGetValues(&values);
    auto post = [&] {
        PostProcUpdate(1.0f / 60.0f);
        PostProcRender(&scene.models, nullptr, 1, &black);
        GrDeviceEndFrame(device);
    };

    const int frames = real ? 50 : 20;
    direct();
    post();
    double plain = BenchTime([&] { for (int i = 0; i < frames; ++i) direct(); }, 5);
    double full  = BenchTime([&] { for (int i = 0; i < frames; ++i) post(); }, 5);

    if (real)
        printf("back-end: Direct3D 9 (Wine), frames presented\n");
    else
        printf("back-end: records walked, nothing drawn\n");
    printf("scene: %u models x %u submodels; effects possible 0x%X, active 0x%X\n", MODELS, SUBMODELS,
           values.possibleMask, values.activeMask);
    BenchReport("post-processed frame 1280 x 720", full, "direct drawing, same scene", plain, frames);
    double    ratio = plain > 0 ? full / plain : 0.0;
    const u32 both  = POST_EFFECT_BLOOM | POST_EFFECT_GRADE;
    printf("post-processed %.3f ms, direct %.3f ms a frame, ratio %.2f; goal: within 1.5x of direct drawing: %s\n",
           full * 1000.0 / frames, plain * 1000.0 / frames, ratio,
           !real                     ? "not measured (nothing drawn)"
           : (values.activeMask & both) != both ? "not measured (bloom and grade not both active)"
           : ratio <= 1.5            ? "met"
                                     : "MISSED");
    BenchKeep(s_walkSum);

    PostProcReset();
    FreeScene(scene);
    HandleClose(device);
    GrSetDispatchForTest(nullptr);
    PropContextSet(nullptr);
    PropContextDestroy(context);
    return 0;
}
