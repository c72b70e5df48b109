// GlRefScene: the reference scene's frame through the whole graphics core on the OpenGL ES back-end (over the driver stand-in) against the same scene on Direct3D 9 in the same run.
// Goal: the OpenGL ES frame time within 1.5 times the Direct3D 9 frame time.
#include "Bench.h"

#include "Base/Rtl/Prop.h"
#include "Engine/Gr/Dx9/Dx9Ddi.h"
#include "Engine/Gr/Gles3/GlDdi.h"
#include "Engine/Gr/GrDdi.h"
#include "Engine/Gr/GrDev.h"
#include "Engine/Gr/RefScene/GrRefScene.h"

#include <stdio.h>
#include <vector>

// The back-ends this program draws with, handed to the graphics core before any device as the
// game's start-up does (GrDdi.h rule 1).
static const bool s_glRefSceneRegistered =
    (GrDdiRegisterBackend(GR_INTERFACE_DX9, Dx9DdiEntry), GrDdiRegisterBackend(GR_INTERFACE_GLES, GlDdiEntry), true);

namespace {

const u32 FRAMES = 100;

using GrRefScene::Desc;

// One back-end's scene, one frame a call as the game makes it: draw, flush,
// end the frame.
struct Engine {
    GrRefScene::Scene scene;
    const Desc *      desc = nullptr;

    bool Open (u32 interfaceId, const Desc & d) {
        desc = &d;
        return GrRefScene::Build(interfaceId, d, &scene);
    }
    void Frames (u32 count) {
        for (u32 i = 0; i < count; ++i) {
            GrRefScene::Draw(*desc, &scene);
            GrDeviceFlush(scene.device);
            GrDeviceEndFrame(scene.device);
        }
    }
    void Read (std::vector<u32> * pixels) {
        GrRefScene::Draw(*desc, &scene);
        GrRefScene::ReadBack(*desc, &scene, pixels);
        GrDeviceEndFrame(scene.device);
    }
    void Close () { GrRefScene::Free(&scene); }
};

// Times one back-end's frames after warming it (the first frames upload the
// geometry and textures and build the shaders); false without a device.
bool Measure (u32 interfaceId, const Desc & desc, double * seconds, std::vector<u32> * pixels) {
    Engine engine;
    if (!engine.Open(interfaceId, desc))
        return false;
    engine.Frames(5);
    engine.Read(pixels);
    *seconds = BenchTime([&] { engine.Frames(FRAMES); }, 3);
    engine.Close();
    return true;
}

} // namespace

int main () {
    PropContext * context = PropContextCreate(PROP_FLAG_INTERACTIVE);
    PropContextSet(context);
    static Desc desc;
    GrRefScene::Describe(&desc);

    // One device at a time: each back-end has the machine to itself while it
    // is timed.
    double           dx9Time = 0.0, glTime = 0.0;
    std::vector<u32> dx9Pixels, glPixels;
    if (!Measure(GR_INTERFACE_DX9, desc, &dx9Time, &dx9Pixels)) {
        printf("GlRefScene: skipped, no Direct3D 9 device on this machine\n");
        return 0;
    }
    if (!Measure(GR_INTERFACE_GLES, desc, &glTime, &glPixels)) {
        printf("GlRefScene: skipped, no OpenGL ES device on this machine\n");
        return 0;
    }

    // The two must draw the same picture (up to the half-pixel offset of the
    // two APIs' pixel centres), or the figures compare different work.
    if (dx9Pixels.size() == glPixels.size()) {
        size_t same = 0;
        for (u32 y = 0; y < desc.height; ++y) {
            for (u32 x = 0; x < desc.width; ++x) {
                u32  a   = glPixels[y * desc.width + x];
                bool hit = false;
                for (i32 dy = -1; dy <= 1 && !hit; ++dy) {
                    for (i32 dx = -1; dx <= 1 && !hit; ++dx) {
                        i32 nx = (i32)x + dx, ny = (i32)y + dy;
                        if (nx < 0 || ny < 0 || nx >= (i32)desc.width || ny >= (i32)desc.height)
                            continue;
                        u32 b     = dx9Pixels[ny * desc.width + nx];
                        u32 worst = 0;
                        for (u32 shift = 0; shift < 24; shift += 8) {
                            i32 d = (i32)((a >> shift) & 255) - (i32)((b >> shift) & 255);
                            u32 m = (u32)(d < 0 ? -d : d);
                            worst = m > worst ? m : worst;
                        }
                        hit = worst <= 2;
                    }
                }
                same += hit;
            }
        }
        printf("pictures: %.2f%% of the OpenGL ES pixels within 2/255 of a Direct3D 9 pixel of their 3 x 3 "
               "neighbourhood\n",
               100.0 * (double)same / (double)glPixels.size());
    }

    printf("reference scene: %u boxes, %u lights, %u materials at %u x %u, %u frames a run\n", GrRefScene::BOXES,
           GrRefScene::LIGHTS, GrRefScene::MATERIALS, desc.width, desc.height, FRAMES);
    BenchReport("core frame on OpenGL ES (stand-in)", glTime, "core frame on Direct3D 9", dx9Time, FRAMES);
    double ratio = dx9Time > 0 ? glTime / dx9Time : 0.0;
    printf("frame time: %.3f ms against %.3f ms, ratio %.2f; goal: within 1.50 (%s)\n", glTime * 1e3 / FRAMES,
           dx9Time * 1e3 / FRAMES, ratio, ratio <= 1.5 ? "met" : "NOT met");

    PropContextSet(nullptr);
    PropContextDestroy(context);
    return 0;
}
