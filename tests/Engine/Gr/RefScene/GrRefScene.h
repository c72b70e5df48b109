// GrRefScene: the reference scene (lit boxes of three solid-colour materials), described once, built and drawn through the graphics core on any back-end, and written out for the independent rasteriser.
#pragma once

// The scene's one description lives here: the drawing tests and the
// benchmarks of every back-end build it from Describe, and the rasteriser
// reads what WriteDescription writes. Nothing of the graphics core decides
// a value of the description; the placement checks below use their own
// projection of the camera, so that the description stays what it is
// whatever the code under test does.

#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Math.h"
#include "Base/Rtl/Types.h"
#include "Engine/Gr/GrDev.h"
#include "Engine/Gr/GrGeo.h"
#include "Engine/Gr/GrLight.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Gr/GrProc.h"
#include "Engine/Gr/GrRender.h"
#include "Engine/Gr/GrStage.h"
#include "Engine/Gr/GrTrans.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Window/Win32/GrWindow.h"
#include "Engine/Gr/Window/Win32/GrWindowForTest.h"

#include <math.h>
#include <stdio.h>
#include <string.h>
#include <vector>

namespace GrRefScene {

const u32 WIDTH  = 800;
const u32 HEIGHT = 600;
const u32 BOXES  = 500;
const u32 LIGHTS = 6;

// The three materials: one solid colour each, lit, differing in how they
// meet the frame.
enum : u32 {
    MATERIAL_OPAQUE   = 0,
    MATERIAL_ADDITIVE = 1,
    MATERIAL_BLEND    = 2,
    MATERIALS         = 3,
};

// The layer modulates (bit 1) with the lit vertex colour as its second
// argument (bit 5): the texture's colour times the lights.
const u32 LAYER_FLAGS_LIT = 0x2 | 0x20;
// The material flag that asks the draws to gather the lights.
const u32 MATERIAL_FLAGS_LIT = 0x1000000;

struct Material {
    i32 texOp;   // the layer's (and so the frame's) operation
    u32 color;   // ARGB 8888
};

struct Light {
    u32   type;          // GR_LIGHT_DIRECTIONAL or GR_LIGHT_OMNI
    u32   color;         // ARGB 8888; alpha ignored
    float intensity;
    u32   dualColor;     // the ambient share
    float dualIntensity;
    float vector[3];     // direction it shines in, or position
    float nearDist;      // point lights only
    float farDist;
};

struct Box {
    u32   material;
    float half[3];       // half extents along the box's own axes
    float axis[3];       // unit rotation axis
    float angle;         // radians
    float position[3];   // world position of the centre
};

struct Camera {
    float eye[3];
    float target[3];
    float up[3];
    float fov;           // vertical, radians
    float farDist;
};

struct Desc {
    u32      width  = WIDTH;
    u32      height = HEIGHT;
    u32      clearColor;
    Camera   camera;
    Material materials[MATERIALS];
    Light    lights[LIGHTS];
    Box      boxes[BOXES];
};

//============================================================================
// The description
//============================================================================
// A fixed linear congruential sequence: the scene is the same on every
// machine and in every build.
struct Random {
    u32 state;
    u32 Next (u32 range) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % range;
    }
};

// Colours whose channels a 5-6-5 texel holds exactly, so that the texture
// compression of the solid colours changes nothing.
static const Material s_materials[MATERIALS] = {
    { GR_TEXOP_LOAD,  0xFFDEBE94u },
    { GR_TEXOP_ADD,   0xFF214184u },
    { GR_TEXOP_BLEND, 0x8042C363u },
};

static const Light s_lights[LIGHTS] = {
    { GR_LIGHT_DIRECTIONAL, 0xFFFFF0E0u, 0.5f, 0xFF384048u, 1.0f, { 0.3f, 0.5f, -0.8f }, 0.0f, 0.0f },
    { GR_LIGHT_DIRECTIONAL, 0xFFFF9050u, 0.35f, 0, 0.0f, { -0.9f, 0.2f, -0.3f }, 0.0f, 0.0f },
    { GR_LIGHT_DIRECTIONAL, 0xFF5070FFu, 0.3f, 0xFF100808u, 1.0f, { 0.6f, -0.3f, 0.7f }, 0.0f, 0.0f },
    { GR_LIGHT_OMNI, 0xFFFF5030u, 1.0f, 0, 0.0f, { -20.0f, 0.0f, 18.0f }, 0.0f, 160.0f },
    { GR_LIGHT_OMNI, 0xFF30FF60u, 1.0f, 0, 0.0f, { 18.0f, 10.0f, 16.0f }, 0.0f, 96.0f },
    // Short reach and bright: where its range ends is a visible edge.
    { GR_LIGHT_OMNI, 0xFF60A0FFu, 10.0f, 0, 0.0f, { 2.0f, 4.0f, 14.0f }, 0.0f, 18.0f },
};

static inline void Normalize (float v[3]) {
    float len = sqrtf(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    for (u32 i = 0; i < 3; ++i)
        v[i] /= len;
}

static inline void Cross (const float a[3], const float b[3], float out[3]) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

static inline float Dot (const float a[3], const float b[3]) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Where a box lands: its screen rectangle (from its corners) and the spans of
// its bounding sphere in view depth and in distance from the eye. The
// camera looks along f with r to the right and u up; the rectangle of the
// field of view at distance z is 2 z tan(fov / 2) high.
struct Footprint {
    float x0, y0, x1, y1;
    float z0, z1;
    float d0, d1;
};

static inline Footprint Place (const Camera & cam, u32 width, u32 height, const Box & box) {
    float f[3] = { cam.target[0] - cam.eye[0], cam.target[1] - cam.eye[1], cam.target[2] - cam.eye[2] };
    Normalize(f);
    float r[3];
    Cross(cam.up, f, r);
    Normalize(r);
    float u[3];
    Cross(f, r, u);
    float tanHalf = tanf(cam.fov * 0.5f);
    float aspect  = (float)width / (float)height;

    Footprint out = { 1e30f, 1e30f, -1e30f, -1e30f, 0, 0, 0, 0 };
    // Corners need no rotation for a bound: the sphere holds them all.
    float radius = sqrtf(Dot(box.half, box.half));
    for (u32 c = 0; c < 8; ++c) {
        float p[3];
        for (u32 k = 0; k < 3; ++k) {
            float sign = (c >> k) & 1 ? 1.0f : -1.0f;
            p[k]       = box.position[k] + sign * radius - cam.eye[k];
        }
        float z  = Dot(p, f);
        float sx = (Dot(p, r) / (z * tanHalf * aspect) + 1.0f) * 0.5f * (float)width;
        float sy = (1.0f - Dot(p, u) / (z * tanHalf)) * 0.5f * (float)height;
        out.x0   = fminf(out.x0, sx);
        out.x1   = fmaxf(out.x1, sx);
        out.y0   = fminf(out.y0, sy);
        out.y1   = fmaxf(out.y1, sy);
    }
    float c[3] = { box.position[0] - cam.eye[0], box.position[1] - cam.eye[1], box.position[2] - cam.eye[2] };
    float zc   = Dot(c, f);
    float dc   = sqrtf(Dot(c, c));
    out.z0     = zc - radius;
    out.z1     = zc + radius;
    out.d0     = dc - radius;
    out.d1     = dc + radius;
    return out;
}

// Two translucent boxes of which one blends over what lies behind it draw in
// an order that changes the picture; the renderer draws them farthest first.
// Any two such boxes that can cover one pixel are kept apart in depth by
// both measures of distance, so that every reasonable sort key agrees on
// their order.
static inline bool OrderIsClear (const Footprint & a, const Footprint & b) {
    const float pad = 2.0f;
    bool apartOnScreen = a.x1 + pad < b.x0 || b.x1 + pad < a.x0 || a.y1 + pad < b.y0 || b.y1 + pad < a.y0;
    if (apartOnScreen)
        return true;
    const float gap = 0.25f;
    bool apartInDepth    = a.z1 + gap < b.z0 || b.z1 + gap < a.z0;
    bool apartInDistance = a.d1 + gap < b.d0 || b.d1 + gap < a.d0;
    return apartInDepth && apartInDistance;
}

static inline void Describe (Desc * desc) {
    desc->width      = WIDTH;
    desc->height     = HEIGHT;
    desc->clearColor = 0xFF182028u;
    desc->camera     = { { 0.0f, -60.0f, 35.0f }, { 0.0f, 10.0f, 0.0f }, { 0.0f, 0.0f, 1.0f }, 0.87266463f, 400.0f };
    memcpy(desc->materials, s_materials, sizeof(s_materials));
    memcpy(desc->lights, s_lights, sizeof(s_lights));
    for (Light & light : desc->lights) {
        if (light.type == GR_LIGHT_DIRECTIONAL)
            Normalize(light.vector);
    }

    Random                 random = { 0x5EED2400u };
    std::vector<Footprint> placed(BOXES);
    for (u32 i = 0; i < BOXES; ++i) {
        Box & box = desc->boxes[i];
        // Seven in ten opaque, the rest additive and blended in turn.
        u32 kind     = i % 20;
        box.material = kind < 14 ? MATERIAL_OPAQUE : kind < 17 ? MATERIAL_ADDITIVE : MATERIAL_BLEND;
        for (float & half : box.half)
            half = (float)(4 + random.Next(13)) / 8.0f;
        for (;;) {
            i32 a = (i32)random.Next(7) - 3, b = (i32)random.Next(7) - 3, c = (i32)random.Next(7) - 3;
            if (a || b || c) {
                box.axis[0] = (float)a;
                box.axis[1] = (float)b;
                box.axis[2] = (float)c;
                Normalize(box.axis);
                break;
            }
        }
        box.angle = (float)random.Next(628) / 100.0f;
        for (u32 attempt = 0;; ++attempt) {
            box.position[0] = (float)((i32)random.Next(641) - 320) / 8.0f;
            box.position[1] = (float)((i32)random.Next(481) - 160) / 8.0f;
            box.position[2] = (float)((i32)random.Next(161) - 40) / 8.0f;
            placed[i]       = Place(desc->camera, desc->width, desc->height, box);
            if (box.material == MATERIAL_OPAQUE)
                break;
            bool clear = true;
            for (u32 j = 0; j < i && clear; ++j) {
                u32 other = desc->boxes[j].material;
                bool orderMatters = other != MATERIAL_OPAQUE
                                 && (other == MATERIAL_BLEND || box.material == MATERIAL_BLEND);
                if (orderMatters)
                    clear = OrderIsClear(placed[i], placed[j]);
            }
            // A box that finds no clear place stays where the last try put it:
            // the scene would then say so through the comparison, never hang.
            if (clear || attempt == 10000)
                break;
        }
    }
}

//============================================================================
// The description as text, for the rasteriser
//============================================================================
// One record per line: a keyword, then numbers. Floats are written with
// nine significant digits, which carries every float exactly.
static inline bool WriteDescription (const Desc & desc, const char * path) {
    // Binary, so that every platform writes the same bytes.
    FILE * file = fopen(path, "wb");
    if (!file)
        return false;
    fprintf(file, "size %u %u\n", desc.width, desc.height);
    fprintf(file, "clear 0x%08X\n", desc.clearColor);
    const Camera & c = desc.camera;
    fprintf(file, "camera %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g\n", c.eye[0], c.eye[1], c.eye[2],
            c.target[0], c.target[1], c.target[2], c.up[0], c.up[1], c.up[2], c.fov, c.farDist);
    for (u32 m = 0; m < MATERIALS; ++m)
        fprintf(file, "material %u %d 0x%08X\n", m, desc.materials[m].texOp, desc.materials[m].color);
    for (const Light & l : desc.lights) {
        fprintf(file, "light %u 0x%08X %.9g 0x%08X %.9g %.9g %.9g %.9g %.9g %.9g\n", l.type, l.color, l.intensity,
                l.dualColor, l.dualIntensity, l.vector[0], l.vector[1], l.vector[2], l.nearDist, l.farDist);
    }
    for (const Box & b : desc.boxes) {
        fprintf(file, "box %u %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g\n", b.material, b.half[0], b.half[1],
                b.half[2], b.axis[0], b.axis[1], b.axis[2], b.angle, b.position[0], b.position[1], b.position[2]);
    }
    return fclose(file) == 0;
}

// Pixels as ARGB 8888 words, rows from the top, as a binary PPM.
static inline bool WriteImage (const char * path, u32 width, u32 height, const u32 * pixels) {
    FILE * file = fopen(path, "wb");
    if (!file)
        return false;
    fprintf(file, "P6\n%u %u\n255\n", width, height);
    std::vector<u8> row(width * 3);
    for (u32 y = 0; y < height; ++y) {
        for (u32 x = 0; x < width; ++x) {
            u32 p          = pixels[y * width + x];
            row[3 * x]     = (u8)(p >> 16);
            row[3 * x + 1] = (u8)(p >> 8);
            row[3 * x + 2] = (u8)p;
        }
        fwrite(row.data(), 1, row.size(), file);
    }
    return fclose(file) == 0;
}

//============================================================================
// The scene through the graphics core
//============================================================================
struct Scene {
    HGrDevice   device = nullptr;
    HGrMaterial materials[MATERIALS] = {};
    HGrLight    lights[LIGHTS]       = {};
    HGrModel    models[BOXES]        = {};
};

// The device of a back-end (a GR_INTERFACE_* id) at the description's size,
// in a hidden window; null when the back-end has no usable device here.
static inline HGrDevice OpenDevice (u32 interfaceId, const Desc & desc) {
    GrWindowSetHiddenForTest(true);
    HGrDevice device = GrDeviceCreate(interfaceId, 0, nullptr);
    if (!device)
        return nullptr;
    GrDeviceSetDefault(device);
    GrDeviceSetMode(device, GR_MODE_WINDOWED);
    GrDeviceSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_WIDTH, desc.width);
    GrDeviceSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_HEIGHT, desc.height);
    GrDeviceSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_VSYNC, 0);
    GrDeviceSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_FRAME_CAP, 0);
    if (!GrDeviceValidate(device)) {
        HandleClose(device);
        return nullptr;
    }
    return device;
}

// Materials, lights, camera and models of the description on a device of
// the given back-end. False (and nothing left made) when there is no device.
static inline bool Build (u32 interfaceId, const Desc & desc, Scene * scene) {
    scene->device = OpenDevice(interfaceId, desc);
    if (!scene->device)
        return false;

    for (u32 m = 0; m < MATERIALS; ++m) {
        HGrTexture texture    = GrBuildSolidColorTexture(&desc.materials[m].color);
        i32        op         = desc.materials[m].texOp;
        u32        layerFlags = LAYER_FLAGS_LIT;
        scene->materials[m]   = GrMaterialCreate(1, &texture, &op, &layerFlags, nullptr, nullptr, MATERIAL_FLAGS_LIT, 0);
        HandleClose(texture);
    }

    for (u32 i = 0; i < LIGHTS; ++i) {
        const Light & l = desc.lights[i];
        HGrLight light  = GrLightCreate(l.type, &l.color, l.intensity);
        if (l.dualIntensity > 0.0f)
            GrLightSetDualColor(light, &l.dualColor, l.dualIntensity);
        if (l.type == GR_LIGHT_DIRECTIONAL) {
            GrLightSetDirection(light, l.vector, false);
        }
        else {
            GrLightSetPosition(light, l.vector, false);
            GrLightSetRange(light, l.nearDist, l.farDist);
        }
        scene->lights[i] = light;
    }

    const Camera & cam = desc.camera;
    GrTransformSetIdentity(GR_TRANSFORM_PROJECTION);
    GrTransformPerspective(GR_TRANSFORM_PROJECTION, cam.fov, cam.farDist, (float)desc.width / (float)desc.height,
                           GR_PERSPECTIVE_VERTICAL);
    GrTransformSetIdentity(GR_TRANSFORM_VIEW);
    GrTransformLookAt(GR_TRANSFORM_VIEW, Vec3 { cam.eye[0], cam.eye[1], cam.eye[2] },
                      Vec3 { cam.target[0], cam.target[1], cam.target[2] }, Vec3 { cam.up[0], cam.up[1], cam.up[2] });

    for (u32 i = 0; i < BOXES; ++i) {
        const Box & b        = desc.boxes[i];
        HGrGeoset   geoset   = GrBuildBoxGeoset(Vec3 { -b.half[0], -b.half[1], -b.half[2] },
                                                Vec3 { b.half[0], b.half[1], b.half[2] });
        HGrGeometry geometry = geoset;
        HGrMaterial material = scene->materials[b.material];
        HGrModel    model    = GrModelCreate(1, &geometry, &material, nullptr, nullptr);
        HandleClose(geoset);
        GrTransformSetIdentity(GR_TRANSFORM_WORLD);
        GrTransformTranslate(GR_TRANSFORM_WORLD, Vec3 { b.position[0], b.position[1], b.position[2] });
        GrTransformRotate(GR_TRANSFORM_WORLD, b.angle, Vec3 { b.axis[0], b.axis[1], b.axis[2] });
        GrModelSetWorldTransform(model, 0);
        GrModelSetCurrentTransforms(model);
        scene->models[i] = model;
    }
    GrTransformSetIdentity(GR_TRANSFORM_WORLD);
    GrModelArraySetCurrentLights(BOXES, scene->models);
    return true;
}

// One frame's drawing, left in the back buffer.
static inline void Draw (const Desc & desc, Scene * scene) {
    GrDeviceClear(scene->device, GR_CLEAR_COLOR | GR_CLEAR_DEPTH, &desc.clearColor);
    GrDeviceRenderModels(scene->device, BOXES, scene->models, 0);
}

// The back buffer as ARGB 8888 words, rows from the top.
static inline void ReadBack (const Desc & desc, Scene * scene, std::vector<u32> * pixels) {
    pixels->assign((size_t)desc.width * desc.height, 0);
    Coord2u dims = { desc.width, desc.height };
    GrDeviceReadPixels(scene->device, GR_FORMAT_ARGB8888, &dims, pixels->data());
}

static inline void Free (Scene * scene) {
    for (HGrModel & model : scene->models) {
        if (model)
            GrModelClose(model);
        model = nullptr;
    }
    for (HGrLight & light : scene->lights) {
        if (light)
            GrLightClose(light);
        light = nullptr;
    }
    for (HGrMaterial & material : scene->materials) {
        if (material)
            GrMaterialClose(material);
        material = nullptr;
    }
    scene->device = HandleCloseSafe(scene->device);
}

} // namespace GrRefScene
