// GrPostProcPass: the post-processing surfaces, the cached pass models and the sequence of passes that draws one frame.
#include "Engine/Services/PostProc/GrPostProc.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Gr/GrGeo.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrMatConst.h"
#include "Engine/Gr/GrMatrix.h"
#include "Engine/Gr/GrProc.h"
#include "Engine/Gr/GrRender.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Gr/GrTrans.h"
#include "Engine/Gr/Img/ImgFmt.h"

#include <math.h>

// Material flags of every pass material and of the fallback quad.
static const u32 kPostMaterialFlags = 992;
static const u32 kPostSlots         = 16;
static const u32 kPostGridSide      = 40;

//============================================================================
// Surfaces
//============================================================================
namespace {

struct PostTargets {
    u32        failed = 0;
    u32        width  = 0;
    u32        height = 0;
    HGrTexture texture[POST_SURFACES] = {};
    u32        generation = (u32)-1;
    u32        request    = 0;
    float      ssaoRadius   = 40.0f;
    float      ssaoAngle    = 15.0f;   // degrees
    float      ssaoExponent = 0.9f;

    Coord2u GetDims (u32 surface) const {
        switch (surface) {
            case POST_SURFACE_HALF_A:
            case POST_SURFACE_HALF_B: return {width >> 1, height >> 1};
            case POST_SURFACE_QUARTER_A:
            case POST_SURFACE_QUARTER_B: return {width >> 2, height >> 2};
            default: return {width, height};
        }
    }
};

struct PostSlot {
    HGrModel     model;
    const void * data;
    u32          grid;
    HGrTexture   texture[2];
};

// Constant ids, in the order the names register.
enum {
    PC_BLOOM_AMOUNT,
    PC_BLOOM_DIMS_INV,
    PC_BLUR_PARAMS,
    PC_DISTORT_AFT,
    PC_MOTION_BLUR,
    PC_LEVELS,
    PC_SATURATION,
    PC_SCREEN_DIMS_INV,
    PC_SCREEN_VIEWPORT,
    PC_TINT_COLOR,
    PC_TINT_COLOR_COMP,
    PC_TRANSFER_AMOUNT,
    PC_PROJ_INV0,
    PC_PROJ_INV1,
    PC_PROJ_INV2,
    PC_PROJ_INV3,
    PC_PROJ_SCALE,
    PC_CAMERA_POSITION,
    PC_SSAO_PARAMS,
    PC_COUNT,
};

const char * const kPostConstNames[PC_COUNT] = {
    "BloomAmount",     "BloomDimsInv",    "BlurParams",        "DistortAFT",         "MotionBlur",
    "Levels",          "PostProcSaturation", "ScreenDimsInv",  "ScreenViewport",     "PostProcTintColor",
    "PostProcTintColorComp", "TransferAmount", "ProjInv0",     "ProjInv1",           "ProjInv2",
    "ProjInv3",        "ProjScale",       "CameraPosition",    "SsaoParams",
};

} // namespace

static PostTargets s_renderTargets;
static PostSlot    s_slots[kPostSlots];
static HGrGeoset   s_quad;
static HGrGeoset   s_grid;
static u32         s_constId[PC_COUNT];
static HGrTexture  s_activeRenderTarget;   // current colour target; null: the back buffer
static HGrTexture  s_activeDepthTarget;
static HGrModel    s_fallbackQuad;

static HGrTexture PostTexture (u32 surface) {
    ASSERT(surface < POST_SURFACES);
    return s_renderTargets.texture[surface];
}

HGrTexture PostProcGetSurface (u32 surface) {
    if (surface >= POST_SURFACES)
        return nullptr;
    return s_renderTargets.texture[surface];
}

static void PostReleaseSurfaces () {
    for (HGrTexture & texture : s_renderTargets.texture) {
        if (texture)
            HandleClose(texture);
        texture = nullptr;
    }
}

// Each surface is bound once: a device that cannot render into one of them
// says so here rather than in the middle of a frame.
static bool PostTargetsValidate () {
    static const u32 kOrder[] = {POST_SURFACE_SCENE, POST_SURFACE_SCENE_B, POST_SURFACE_QUARTER_A,
                                 POST_SURFACE_QUARTER_B};
    bool ok = true;
    for (u32 surface : kOrder) {
        HGrTexture texture = s_renderTargets.texture[surface];
        if (!texture)
            continue;
        GrDeviceSetRenderTarget(nullptr, texture, false, nullptr);
        if (!GrDeviceFlush(nullptr)) {
            ok = false;
            break;
        }
    }
    GrDeviceSetRenderTarget(nullptr, nullptr, true, nullptr);
    s_activeRenderTarget = nullptr;
    s_activeDepthTarget  = nullptr;
    return ok;
}

static u32 PostProcTargetsUpdate () {
    ASSERT(!s_activeRenderTarget);
    PostTargets & rt = s_renderTargets;
    if (rt.failed)
        return 0;
    u32 generation = GrDeviceGetSurfaceGeneration(nullptr);
    u32 width      = GrDeviceGetMetric(nullptr, GR_METRIC_WIDTH);
    u32 height     = GrDeviceGetMetric(nullptr, GR_METRIC_HEIGHT);
    if (width == rt.width && height == rt.height) {
        if (generation == rt.generation)
            return 1;
        if (PostTargetsValidate()) {
            rt.generation = generation;
            return 1;
        }
    }
    rt.width      = width;
    rt.height     = height;
    rt.generation = generation;
    if (!width || !height)
        return 0;

    static const u32 kBuildOrder[] = {POST_SURFACE_SCENE,  POST_SURFACE_SCENE_B, POST_SURFACE_DEPTH,
                                      POST_SURFACE_HALF_A, POST_SURFACE_HALF_B,  POST_SURFACE_QUARTER_A,
                                      POST_SURFACE_QUARTER_B};
    for (u32 surface : kBuildOrder) {
        if (!(rt.request & (1u << surface)))
            continue;
        Coord2u dims   = rt.GetDims(surface);
        u32     format = surface == POST_SURFACE_DEPTH ? GR_FORMAT_INTZ : GR_FORMAT_XRGB8888;
        if (rt.texture[surface])
            GrTextureResizeRenderTarget(rt.texture[surface], dims, format);
        else
            rt.texture[surface] = GrTextureCreateRenderTargetEx(dims, format, 0);
    }
    if (PostTargetsValidate()) {
        GrDeviceRecreateSurface(nullptr);
        rt.generation = GrDeviceGetSurfaceGeneration(nullptr);
        return 1;
    }
    rt.failed = 1;
    PostReleaseSurfaces();
    return 0;
}

//============================================================================
// Resources
//============================================================================
static void PostBuildGeometry () {
    static const float kQuad[4][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    static const u16   kQuadIndices[6] = {0, 1, 2, 2, 1, 3};
    s_quad = GrGeosetCreate(4, GR_FVF_POSITION, kQuad, 6, kQuadIndices, 0);

    const u32 side        = kPostGridSide;
    const u32 cells       = side - 1;
    u32       vertexBytes = side * side * 3 * sizeof(float);
    u32       indexCount  = cells * cells * 6;
    float *   vertices    = (float *)MEM_ALLOC(vertexBytes);
    u16 *     indices     = (u16 *)MEM_ALLOC(indexCount * sizeof(u16));
    for (u32 row = 0; row < side; ++row) {
        for (u32 column = 0; column < side; ++column) {
            float * v = vertices + 3 * (row * side + column);
            v[0]      = (float)column / (float)cells;
            v[1]      = (float)row / (float)cells;
            v[2]      = 0;
        }
    }
    u16 * out = indices;
    for (u32 row = 0; row < cells; ++row) {
        for (u32 column = 0; column < cells; ++column) {
            u16 a  = (u16)(row * side + column);
            *out++ = a;
            *out++ = (u16)(a + 1);
            *out++ = (u16)(a + side);
            *out++ = (u16)(a + side);
            *out++ = (u16)(a + 1);
            *out++ = (u16)(a + side + 1);
        }
    }
    s_grid = GrGeosetCreate(side * side, GR_FVF_POSITION, vertices, indexCount, indices,
                            GR_GEOSET_OWN_INDICES | GR_GEOSET_OWN_VERTICES);
}

void PostProcInitResources (u32 surfaceRequest) {
    if (!s_quad)
        PostBuildGeometry();
    s_renderTargets.request |= surfaceRequest;
    s_renderTargets.failed = 0;
    // Newly requested surfaces are made even when the size has not changed.
    s_renderTargets.width  = 0;
    s_renderTargets.height = 0;
    PostProcTargetsUpdate();
    for (u32 i = 0; i < PC_COUNT; ++i)
        s_constId[i] = GrMatConstRegister(kPostConstNames[i]);
}

void PostProcReleaseResources () {
    if (s_quad)
        HandleClose(s_quad);
    if (s_grid)
        HandleClose(s_grid);
    s_quad = nullptr;
    s_grid = nullptr;
    for (PostSlot & slot : s_slots) {
        if (slot.model)
            GrModelClose(slot.model);
        MemZero(&slot, sizeof(slot));
    }
    if (s_fallbackQuad)
        GrModelClose(s_fallbackQuad);
    s_fallbackQuad = nullptr;
    PostReleaseSurfaces();
    s_renderTargets.width      = 0;
    s_renderTargets.height     = 0;
    s_renderTargets.request    = 0;
    s_renderTargets.generation = (u32)-1;
    s_activeRenderTarget       = nullptr;
    s_activeDepthTarget        = nullptr;
}

// Static destruction after main: the handles go before the runtime does.
namespace {
struct PostResourceGuard {
    ~PostResourceGuard () {
        if (s_quad || s_fallbackQuad)
            PostProcReleaseResources();
    }
};
PostResourceGuard s_postResourceGuard;
} // namespace

//============================================================================
// Targets
//============================================================================
static void PostSetTargetRaw (HGrTexture color, bool useDepth, HGrTexture depth) {
    GrDeviceFlush(nullptr);
    GrDeviceSetRenderTarget(nullptr, color, useDepth, depth);
    s_activeRenderTarget = color;
    s_activeDepthTarget  = depth;
}

static void PostSetTarget (u32 surface) {
    HGrTexture color = PostTexture(surface);
    if (color != s_activeRenderTarget || s_activeDepthTarget)
        PostSetTargetRaw(color, surface == POST_SURFACE_BACK_BUFFER, nullptr);
}

static void PostRenderScene (u32 colorSurface, u32 depthSurface, const TArray<HGrModel> * list, u32 flags) {
    HGrTexture color = PostTexture(colorSurface);
    HGrTexture depth = PostTexture(depthSurface);
    if (color != s_activeRenderTarget || depth != s_activeDepthTarget)
        PostSetTargetRaw(color, true, depth);
    if (list && list->Count())
        GrDeviceRenderModels(nullptr, list->Count(), list->Data(), flags);
}

static void PostSetTargetAndClear (u32 colorSurface, u32 depthSurface, u32 clearFlags, const u32 * color) {
    HGrTexture target   = PostTexture(colorSurface);
    bool       useDepth = (clearFlags & GR_CLEAR_DEPTH) || colorSurface == POST_SURFACE_BACK_BUFFER;
    HGrTexture depth    = (clearFlags & GR_CLEAR_DEPTH) ? PostTexture(depthSurface) : nullptr;
    if (target != s_activeRenderTarget || depth != s_activeDepthTarget)
        PostSetTargetRaw(target, useDepth, depth);
    GrDeviceClear(nullptr, clearFlags, color);
}

//============================================================================
// Passes
//============================================================================
static void PostConst (u32 which, float x, float y, float z, float w) {
    const float value[4] = {x, y, z, w};
    GrDeviceSetConstant(nullptr, s_constId[which], value);
}

static void PostDimsConst (u32 which, u32 surface) {
    Coord2u dims = s_renderTargets.GetDims(surface);
    PostConst(which, 1.0f / (float)dims.x, 1.0f / (float)dims.y, 0, 0);
}

static HGrModel PostMakeModel (HGrGeoset geometry, HGrMaterial material) {
    static const GrTransform kIdentity[] = {GR_TRANSFORM_WORLD, GR_TRANSFORM_VIEW, GR_TRANSFORM_PROJECTION};
    for (GrTransform transform : kIdentity) {
        GrTransformPush(transform);
        GrTransformSetIdentity(transform);
    }
    HGrGeometry geo   = geometry;
    HGrModel    model = GrModelCreate(1, &geo, &material, nullptr, nullptr);
    GrModelSetWorldTransform(model, 0);
    GrModelSetCurrentTransforms(model);
    for (GrTransform transform : kIdentity)
        GrTransformPop(transform, 1);
    return model;
}

// The slot's model, its material rebuilt only when the pass or its textures changed.
static HGrModel PostSlotModel (u32 pass, const HGrTexture * textures, u32 texCount) {
    PostSlot &   slot = s_slots[PostProcPassSlot(pass)];
    u32          bytes;
    const void * data = PostProcPassData(pass, &bytes);
    u32          grid = pass == POST_PASS_DISTORT;
    HGrTexture   tex1 = texCount > 1 ? textures[1] : nullptr;
    if (slot.model && slot.data == data && slot.grid == grid && slot.texture[0] == textures[0]
        && slot.texture[1] == tex1)
        return slot.model;

    HGrMaterial material = GrMaterialCreateFromData(bytes, data, texCount, textures, 0, nullptr, kPostMaterialFlags);
    if (slot.model)
        GrModelSetMaterial(slot.model, material);
    else
        slot.model = PostMakeModel(grid ? s_grid : s_quad, material);
    GrMaterialClose(material);
    slot.data       = data;
    slot.grid       = grid;
    slot.texture[0] = textures[0];
    slot.texture[1] = tex1;
    return slot.model;
}

static void PostRunPass (u32 pass, u32 dest, const u32 * sources, u32 texCount) {
    ASSERT(texCount);
    ASSERT(texCount == PostProcPassTextureCount(pass));
    HGrTexture textures[2];
    for (u32 i = 0; i < texCount; ++i)
        textures[i] = PostTexture(sources[i]);
    HGrModel model = PostSlotModel(pass, textures, texCount);
    PostSetTarget(dest);
    GrDeviceRenderModels(nullptr, 1, &model, 0);
    GrDeviceFlush(nullptr);
}

static void PostRunPass1 (u32 pass, u32 source, u32 dest) {
    PostRunPass(pass, dest, &source, 1);
}

static void PostCopy (u32 source, u32 dest) {
    ASSERT(source != POST_SURFACE_BACK_BUFFER_DEPTH);
    if (source == POST_SURFACE_BACK_BUFFER) {
        Coord2u a = s_renderTargets.GetDims(source);
        Coord2u b = s_renderTargets.GetDims(dest);
        ASSERT_TEXT(a.x == b.x && a.y == b.y, "s_renderTargets.GetDims(source) == s_renderTargets.GetDims(dest)");
        GrDeviceFlush(nullptr);
        GrDeviceCopyBackBuffer(nullptr, PostTexture(dest));
        return;
    }
    PostDimsConst(PC_SCREEN_DIMS_INV, source);
    PostRunPass1(POST_PASS_COPY, source, dest);
}

static void PostBlur (u32 pass, u32 source, u32 dest, float scale) {
    Coord2u dims = s_renderTargets.GetDims(source);
    PostConst(PC_BLUR_PARAMS, 1.0f / (float)dims.x, 1.0f / (float)dims.y, 0, scale);
    PostRunPass1(pass, source, dest);
}

static void PostTransfer (u32 source, u32 dest, float amount) {
    PostConst(PC_TRANSFER_AMOUNT, amount, amount, amount, amount);
    PostDimsConst(PC_SCREEN_DIMS_INV, source);
    PostRunPass1(POST_PASS_TRANSFER, source, dest);
}

static void PostOcclusion (u32 source, u32 dest) {
    PostTargets & rt = s_renderTargets;
    PostDimsConst(PC_SCREEN_DIMS_INV, source);
    PostConst(PC_SSAO_PARAMS, rt.ssaoRadius, rt.ssaoAngle * 3.14159265f / 180.0f, rt.ssaoExponent, 0);
    float view[16], projection[16], inverse[16];
    GrTransformGetViewProjection4x4(view, projection);
    GrMatrix4Invert(projection, inverse);
    for (u32 row = 0; row < 4; ++row)
        PostConst(PC_PROJ_INV0 + row, inverse[4 * row], inverse[4 * row + 1], inverse[4 * row + 2],
                  inverse[4 * row + 3]);
    PostConst(PC_PROJ_SCALE, projection[0], projection[5], projection[6], projection[10]);
    PostRunPass1(POST_PASS_SSAO, source, dest);
}

static void PostMotionTrail (const PostProcValues & v, u32 source, u32 dest) {
    float zoom = v.motion[1];
    PostConst(PC_MOTION_BLUR, (zoom - 1.0f) * 0.5f, 2.0f - zoom, 0, v.motion[0]);
    PostDimsConst(PC_SCREEN_DIMS_INV, source);
    PostRunPass1(POST_PASS_MOTION, source, dest);
}

// A resample halves the content, an upsample doubles it; the viewport keeps
// the written part to the content so the next level reads nothing stale.
static void PostResample (u32 pass, u32 source, u32 dest, Coord2u content) {
    Coord2u src  = s_renderTargets.GetDims(source);
    Coord2u dst  = s_renderTargets.GetDims(dest);
    float   sw   = (float)src.x;
    float   sh   = (float)src.y;
    PostConst(PC_SCREEN_VIEWPORT, 0, 1.0f - (float)content.y / sh, (float)content.x / sw, 1);
    PostConst(PC_SCREEN_DIMS_INV, 1.0f / sw, 1.0f / sh, 0, 0);
    GrViewport viewport = {0, 0, 1, 1};
    if (pass == POST_PASS_UPSAMPLE) {
        viewport.x1 = 2.0f * (float)content.x / (float)dst.x;
        viewport.y1 = 2.0f * (float)content.y / (float)dst.y;
    } else {
        viewport.x1 = (float)(content.x >> 1) / (float)dst.x;
        viewport.y1 = (float)(content.y >> 1) / (float)dst.y;
    }
    if (viewport.x1 > 1)
        viewport.x1 = 1;
    if (viewport.y1 > 1)
        viewport.y1 = 1;
    GrDeviceSetViewport(nullptr, viewport);
    PostRunPass1(pass, source, dest);
    GrDeviceSetViewport(nullptr, GrViewport{0, 0, 1, 1});
}

// The levels of the wide chain: about one per doubling of the diagonal
// beyond 137 pixels; a small screen still gets one.
u32 PostProcWideLevels (u32 width, u32 height) {
    float diagonal = MathSqrt((float)width * (float)width + (float)height * (float)height);
    int   levels   = (int)floorf(log2f(diagonal * 0.021875f / 3.0f) + 0.5f);
    return levels < 1 ? 1 : (u32)levels;
}

static u32 PostWideChain () {
    u32 w     = s_renderTargets.width;
    u32 h     = s_renderTargets.height;
    u32 n     = PostProcWideLevels(w, h);
    u32 last  = POST_SURFACE_HALF_A;
    PostResample(POST_PASS_RESAMPLE_FIRST, POST_SURFACE_SCENE, last, Coord2u{w, h});
    for (u32 i = 1; i < n; ++i) {
        u32 next = last == POST_SURFACE_HALF_A ? POST_SURFACE_HALF_B : POST_SURFACE_HALF_A;
        PostResample(POST_PASS_RESAMPLE, last, next, Coord2u{w >> i, h >> i});
        last = next;
    }
    for (u32 s = n; s >= 2; --s) {
        u32 next = last == POST_SURFACE_HALF_A ? POST_SURFACE_HALF_B : POST_SURFACE_HALF_A;
        PostResample(POST_PASS_UPSAMPLE, last, next, Coord2u{w >> s, h >> s});
        last = next;
    }
    return last;
}

static u32 PostQuarterBlur () {
    PostDimsConst(PC_SCREEN_DIMS_INV, POST_SURFACE_SCENE);
    PostRunPass1(POST_PASS_DOWNSAMPLE, POST_SURFACE_SCENE, POST_SURFACE_QUARTER_A);
    for (u32 round = 0; round < 2; ++round) {
        PostBlur(POST_PASS_BLUR_H, POST_SURFACE_QUARTER_A, POST_SURFACE_QUARTER_B, 1.0f);
        PostBlur(POST_PASS_BLUR_V, POST_SURFACE_QUARTER_B, POST_SURFACE_QUARTER_A, 1.0f);
    }
    return POST_SURFACE_QUARTER_A;
}

static void PostCombine (const PostProcValues & v, u32 mask, u32 bloomSource, u32 dest) {
    float amount = v.bloom * 0.98f + 0.008f;
    float sat    = v.grade[1] * 0.98f + 0.008f;
    float tint   = v.grade[0];
    PostDimsConst(PC_SCREEN_DIMS_INV, POST_SURFACE_SCENE);
    PostDimsConst(PC_BLOOM_DIMS_INV, bloomSource);
    PostConst(PC_BLOOM_AMOUNT, amount, amount, amount, amount);
    PostConst(PC_SATURATION, sat, sat, sat, sat);
    PostConst(PC_TINT_COLOR, v.color[0], v.color[1], v.color[2], tint);
    PostConst(PC_TINT_COLOR_COMP, 1.0f - v.color[0], 1.0f - v.color[1], 1.0f - v.color[2], tint);

    u32 pass;
    if (v.targetFlags & POST_TARGET_DISTORT) {
        PostConst(PC_DISTORT_AFT, v.distort[0] * v.level, v.distort[1] * 3.14159265f, v.phase, 0);
        pass = POST_PASS_DISTORT;
    } else if (!(mask & POST_EFFECT_GRADE)) {
        pass = v.bloomAddSmooth ? POST_PASS_BLOOM_SCREEN : POST_PASS_BLOOM_ADD;
    } else {
        ASSERT_TEXT(!v.bloomAddSmooth, "!s_bloomAddSmooth");
        pass = tint > 0 ? POST_PASS_BLOOM_TINT : POST_PASS_BLOOM_SATURATE;
    }
    const u32 sources[2] = {POST_SURFACE_SCENE, bloomSource};
    PostRunPass(pass, dest, sources, 2);
}

//============================================================================
// Direct drawing
//============================================================================
static HGrModel PostFallbackQuad () {
    if (s_fallbackQuad)
        return s_fallbackQuad;
    static const u32 kWhite = 0xFFFFFFFF;
    HGrTexture       white  = GrBuildSolidColorTexture(&kWhite);
    const i32        op     = 14;
    const u32        flags  = 26;
    HGrMaterial      material = GrMaterialCreate(1, &white, &op, &flags, nullptr, nullptr, kPostMaterialFlags, 15);
    HandleClose(white);

    static const GrTransform kIdentity[] = {GR_TRANSFORM_WORLD, GR_TRANSFORM_PROJECTION, GR_TRANSFORM_VIEW};
    for (GrTransform transform : kIdentity) {
        GrTransformPush(transform);
        GrTransformSetIdentity(transform);
    }
    GrTransformOrtho(GR_TRANSFORM_PROJECTION, GrRect{0, 0, 1, 1}, 1.0f);
    s_fallbackQuad = GrBuildRectModel(GrRect{0, 0, 1, 1}, 0, GR_BUILD_TEXCOORDS_UNIT, material);
    GrModelSetWorldTransform(s_fallbackQuad, 0);
    GrModelSetCurrentTransforms(s_fallbackQuad);
    for (GrTransform transform : kIdentity)
        GrTransformPop(transform, 1);
    GrMaterialClose(material);
    return s_fallbackQuad;
}

// The grey the quad adds for a bloom strength: screen blending gets half as much.
u32 PostProcFallbackGrey (float bloom, u32 addSmooth) {
    float k = addSmooth ? 0.125f : 0.25f;
    float e = bloom * k * 255.0f + 128.0f;
    u32   grey = e >= 255.0f ? 255u : (u32)e;
    return grey;
}

static void PostDrawDirect (const PostProcValues & v, TArray<HGrModel> * scene, u32 clearFlags, const u32 * color) {
    if (v.bloom > 0 && !GrDeviceGetDebugMode(nullptr) && scene) {
        HGrModel quad = PostFallbackQuad();
        u32      e    = PostProcFallbackGrey(v.bloom, v.bloomAddSmooth);
        u32      argb = e << 24 | e << 16 | e << 8 | e;
        GrModelSetColor(quad, &argb);
        scene->Add(quad);
    }
    GrDeviceClear(nullptr, clearFlags, color);
    if (scene && scene->Count())
        GrDeviceRenderModels(nullptr, scene->Count(), scene->Data(), 0);
    GrDeviceFlush(nullptr);
}

//============================================================================
// The frame
//============================================================================
void PostProcRender (TArray<HGrModel> * scene, const TArray<HGrModel> * overlay, u32 clearColor, const u32 * color) {
    PostProcValues v;
    PostProcGetValues(&v);
    bool hasOverlay = overlay && overlay->Count();
    u32  mask       = (v.activeMask | (hasOverlay ? (u32)POST_EFFECT_OVERLAY : 0u)) & v.possibleMask;
    u32  clearFlags = clearColor ? (u32)(GR_CLEAR_COLOR | GR_CLEAR_DEPTH) : (u32)GR_CLEAR_DEPTH;
    u32  debugMode  = GrDeviceGetDebugMode(nullptr);
    if (!GrDeviceGetMetric(nullptr, GR_METRIC_SHADER_QUALITY) || debugMode > 1 || !mask || !PostProcTargetsUpdate()) {
        PostDrawDirect(v, scene, clearFlags, color);
        return;
    }

    bool ssao  = (mask & POST_EFFECT_SSAO) != 0;
    u32  depth = ssao ? POST_SURFACE_DEPTH : POST_SURFACE_BACK_BUFFER_DEPTH;
    u32  aa    = GrDeviceGetMetric(nullptr, GR_METRIC_MULTISAMPLE);

    if (!aa && !(mask & POST_EFFECT_MOTION)) {
        // The scene goes straight into surface 6: no copy of the back buffer.
        PostSetTargetAndClear(POST_SURFACE_SCENE, depth, clearFlags, color);
        if (!ssao) {
            PostRenderScene(POST_SURFACE_SCENE, depth, scene, 0);
        } else {
            PostRenderScene(POST_SURFACE_SCENE, POST_SURFACE_DEPTH, scene, GR_RENDER_ONLY_NEAR_STATE);
            PostOcclusion(POST_SURFACE_DEPTH, POST_SURFACE_SCENE_B);
            PostBlur(POST_PASS_BLUR_H, POST_SURFACE_SCENE_B, POST_SURFACE_HALF_A, 1.0f);
            PostBlur(POST_PASS_BLUR_V, POST_SURFACE_HALF_A, POST_SURFACE_HALF_B, 1.0f);
            PostTransfer(POST_SURFACE_HALF_B, POST_SURFACE_SCENE, 1.0f);
            PostRenderScene(POST_SURFACE_SCENE, POST_SURFACE_DEPTH, scene, GR_RENDER_SKIP_NEAR_STATE);
        }
    } else {
        // Multisampling resolves only into the back buffer, and the trail
        // blends over the previous frame still in surface 6.
        if (ssao) {
            PostSetTargetAndClear(POST_SURFACE_SCENE_B, POST_SURFACE_DEPTH, GR_CLEAR_DEPTH, color);
            PostRenderScene(POST_SURFACE_SCENE_B, POST_SURFACE_DEPTH, scene, GR_RENDER_ONLY_NEAR_STATE);
            PostOcclusion(POST_SURFACE_DEPTH, POST_SURFACE_SCENE_B);
            PostBlur(POST_PASS_BLUR_H, POST_SURFACE_SCENE_B, POST_SURFACE_HALF_B, 1.0f);
            PostBlur(POST_PASS_BLUR_V, POST_SURFACE_HALF_B, POST_SURFACE_HALF_A, 1.0f);
        }
        PostSetTargetAndClear(POST_SURFACE_BACK_BUFFER, POST_SURFACE_BACK_BUFFER_DEPTH, clearFlags, color);
        if (ssao) {
            PostRenderScene(POST_SURFACE_BACK_BUFFER, POST_SURFACE_BACK_BUFFER_DEPTH, scene,
                            GR_RENDER_ONLY_NEAR_STATE);
            PostTransfer(POST_SURFACE_HALF_A, POST_SURFACE_BACK_BUFFER, 1.0f);
            PostRenderScene(POST_SURFACE_BACK_BUFFER, POST_SURFACE_BACK_BUFFER_DEPTH, scene,
                            GR_RENDER_SKIP_NEAR_STATE);
        } else {
            PostRenderScene(POST_SURFACE_BACK_BUFFER, POST_SURFACE_BACK_BUFFER_DEPTH, scene, 0);
        }
        if (mask & POST_EFFECT_MOTION)
            PostMotionTrail(v, POST_SURFACE_SCENE, POST_SURFACE_BACK_BUFFER);
        PostCopy(POST_SURFACE_BACK_BUFFER, POST_SURFACE_SCENE);
    }

    u32 dest = (mask & POST_EFFECT_FXAA) ? POST_SURFACE_SCENE_B : POST_SURFACE_BACK_BUFFER;
    if (!(mask & (POST_EFFECT_BLOOM | POST_EFFECT_GRADE))) {
        PostCopy(POST_SURFACE_SCENE, dest);
    } else {
        u32 bloomSource = (mask & POST_EFFECT_BLOOM_WIDE) ? PostWideChain() : PostQuarterBlur();
        PostCombine(v, mask, bloomSource, dest);
    }
    if (mask & POST_EFFECT_FXAA) {
        PostDimsConst(PC_SCREEN_DIMS_INV, POST_SURFACE_SCENE_B);
        PostRunPass1(POST_PASS_FXAA, POST_SURFACE_SCENE_B, POST_SURFACE_BACK_BUFFER);
        dest = POST_SURFACE_BACK_BUFFER;
    }
    if (aa)
        depth = POST_SURFACE_BACK_BUFFER_DEPTH;
    if (hasOverlay) {
        PostRenderScene(dest, depth, overlay, GR_RENDER_ONLY_SORT_16);
        GrDeviceFlush(nullptr);
    }
    if (s_activeRenderTarget || s_activeDepthTarget)
        PostSetTargetRaw(nullptr, true, nullptr);
}
