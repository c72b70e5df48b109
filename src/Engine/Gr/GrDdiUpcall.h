// GrDdiUpcall: the core's mode and window services as a back-end reaches them, through the upcall table that
// came with its device's creation command.
#pragma once

#include "Base/Rtl/Math.h"
#include "Engine/Gr/GrDdi.h"
#include "Engine/Gr/GrMatConst.h"

struct DdiTextureBltArgs;
struct DdiTextureCubeBltArgs;
struct GrPerfRange;
struct GrStageRecord;

// A device as code shared by the back-ends sees it, when it has no back-end context at hand.
struct GrDdiUpcallDevice {
    const GrUpcallTable * upcalls;
    u32                   deviceIndex;
};

// Through the table rather than by direct calls, so that a back-end driven by another core (the tests' fake
// ones) reaches that core's services. An entry the table lacks reads as absent. Context is a back-end's
// device context: it holds `upcalls` and `deviceIndex`.
namespace GrDdiUpcall {

template <class Context>
GrUpcall Entry (const Context * context, u32 index) {
    return context->upcalls ? context->upcalls->entry[index] : nullptr;
}

// The core's current mode; false when it has none.
template <class Context>
bool GetMode (const Context * context, u32 * mode) {
    typedef bool (*Proc)(u32, u32 *);
    Proc proc = (Proc)Entry(context, GR_UPCALL_GET_MODE);
    return proc && proc(context->deviceIndex, mode);
}

template <class Context>
void SetMode (const Context * context, u32 mode, bool markUpdate) {
    typedef void (*Proc)(u32, u32, bool);
    if (Proc proc = (Proc)Entry(context, GR_UPCALL_SET_MODE))
        proc(context->deviceIndex, mode, markUpdate);
}

// A metric of the core's current mode; false when the mode does not set it (or there is no mode).
template <class Context>
bool GetMetric (const Context * context, u32 metric, u32 * value) {
    typedef bool (*Proc)(u32, u32, u32 *);
    Proc proc = (Proc)Entry(context, GR_UPCALL_GET_MODE_METRIC);
    u32  mode;
    return proc && GetMode(context, &mode) && proc(context->deviceIndex, metric, value);
}

template <class Context>
u32 GetMetricOr (const Context * context, u32 metric, u32 absent) {
    u32 value;
    return GetMetric(context, metric, &value) ? value : absent;
}

template <class Context>
void SetMetric (const Context * context, u32 mode, u32 metric, u32 value, bool markUpdate) {
    typedef void (*Proc)(u32, u32, u32, u32, bool);
    if (Proc proc = (Proc)Entry(context, GR_UPCALL_SET_MODE_METRIC))
        proc(context->deviceIndex, mode, metric, value, markUpdate);
}

// The word the core keeps with the mode (the parent window handed to the device window), 0 without one.
template <class Context>
u32 GetModeState (const Context * context) {
    typedef u32 (*Proc)(u32);
    Proc proc = (Proc)Entry(context, GR_UPCALL_GET_MODE_STATE);
    return proc ? proc(context->deviceIndex) : 0;
}

template <class Context>
const char * GetTitle (const Context * context, const char * absent) {
    typedef const char * (*Proc)(u32);
    Proc         proc  = (Proc)Entry(context, GR_UPCALL_GET_WINDOW_TITLE);
    const char * title = proc ? proc(context->deviceIndex) : nullptr;
    return title ? title : absent;
}

//============================================================================
// Shader constants, shaders and ids
//============================================================================
// The device's constant values; none without the entry.
template <class Context>
void GetConstants (const Context * context, u32 * count, const float (**constants)[4]) {
    typedef void (*Proc)(u32, u32 *, const float (**)[4]);
    *count     = 0;
    *constants = nullptr;
    if (Proc proc = (Proc)Entry(context, GR_UPCALL_GET_CONSTANTS))
        proc(context->deviceIndex, count, constants);
}

// The material constant number of a name (registers: how many it takes).
template <class Context>
u32 MatConstLookup (const Context * context, const char * name, u32 registerCount) {
    typedef u32 (*Proc)(const char *, u32);
    Proc proc = (Proc)Entry(context, GR_UPCALL_MAT_CONST_LOOKUP);
    return proc ? proc(name, registerCount) : 0;
}

// The name of a constant id; "" without the entry.
template <class Context>
const char * ConstGetName (const Context * context, u32 id) {
    typedef const char * (*Proc)(u32);
    Proc         proc = (Proc)Entry(context, GR_UPCALL_CONST_GET_NAME);
    const char * name = proc ? proc(id) : nullptr;
    return name ? name : "";
}

template <class Context>
u32 ShaderIsBinary (const Context * context, u32 shaderId) {
    typedef u32 (*Proc)(u32);
    Proc proc = (Proc)Entry(context, GR_UPCALL_SHADER_IS_BINARY);
    return proc ? proc(shaderId) : 0;
}

// A pixel (vertexFlag 0) or vertex program's bytes and constant names; false without the entry.
template <class Context>
bool GetProgram (const Context * context, u32 vertexFlag, u32 programId, u32 * size, const void ** bytes,
                 u32 * constantCount, const char * const ** constantNames) {
    typedef void (*Proc)(u32, u32 *, const void **, u32 *, const char * const **);
    Proc proc = (Proc)Entry(context, vertexFlag ? GR_UPCALL_GET_VERTEX_PROGRAM : GR_UPCALL_GET_PIXEL_PROGRAM);
    if (!proc)
        return false;
    proc(programId, size, bytes, constantCount, constantNames);
    return true;
}

// A shader's chunk with the tag, null when it has none (or the entry is absent).
template <class Context>
const void * GetShaderStages (const Context * context, u32 shaderId, u32 tag, u32 * shaderFlags,
                              u32 * renderTargetMask, u32 * texTransformCount, const i32 ** texTransform) {
    typedef const void * (*Proc)(u32, u32, u32 *, u32 *, u32 *, const i32 **);
    Proc proc = (Proc)Entry(context, GR_UPCALL_GET_SHADER_STAGES);
    return proc ? proc(shaderId, tag, shaderFlags, renderTargetMask, texTransformCount, texTransform) : nullptr;
}

// A pass's stage records; 0 when it yields none (or the entry is absent).
template <class Context>
u32 GetShaderPassData (const Context * context, u32 shaderId, u32 pass, u32 stageCount[], GrStageRecord records[],
                       u32 * shaderFlags, u32 * renderTargetMask, u32 * lastPass) {
    typedef u32 (*Proc)(u32, u32, u32[], GrStageRecord[], u32 *, u32 *, u32 *);
    Proc proc = (Proc)Entry(context, GR_UPCALL_GET_SHADER_PASS_DATA);
    return proc ? proc(shaderId, pass, stageCount, records, shaderFlags, renderTargetMask, lastPass) : 0;
}

// Material constant k of a draw item: its own (sorted by id), else the device's; null when neither has it.
template <class Context>
const float * MaterialConst (const Context * context, const DdiCmdBatchDraw & draw, u32 k) {
    u32 count                  = 0;
    const float(*constants)[4] = nullptr;
    GetConstants(context, &count, &constants);
    return GrMatConstItemValue(draw.params, draw.paramCount, k, count, constants);
}

// Marks the object as held by the device, so that the core tells the device when it goes.
template <class Context>
void SetDeviceBit (const Context * context, u32 type, u32 id) {
    typedef void (*Proc)(u32, u32, u32);
    if (Proc proc = (Proc)Entry(context, GR_UPCALL_ID_SET_DEVICE_BIT))
        proc(context->deviceIndex, type, id);
}

//============================================================================
// Performance counters and graphs
//============================================================================
template <class Context>
void PerfAddCount (const Context * context, u32 counter, u32 amount) {
    typedef void (*Proc)(u32, u32);
    if (Proc proc = (Proc)Entry(context, GR_UPCALL_PERF_ADD_COUNT))
        proc(counter, amount);
}

// A graph's look and state; a series count of 0 when it is not a live graph (or the entry is absent).
template <class Context>
void GetPerfGraph (const Context * context, u32 graphId, const wchar_t ** title, u32 * seriesCount,
                   const wchar_t * const ** seriesNames, const u32 ** seriesColors, GrPerfRange * range,
                   u32 * toggleCount, const wchar_t * const ** toggleNames, u32 * toggles) {
    typedef void (*Proc)(u32, const wchar_t **, u32 *, const wchar_t * const **, const u32 **, GrPerfRange *, u32 *,
                         const wchar_t * const **, u32 *);
    *seriesCount = 0;
    if (Proc proc = (Proc)Entry(context, GR_UPCALL_GET_PERF_GRAPH))
        proc(graphId, title, seriesCount, seriesNames, seriesColors, range, toggleCount, toggleNames, toggles);
}

template <class Context>
void SetPerfGraphToggles (const Context * context, u32 graphId, u32 toggles) {
    typedef void (*Proc)(u32, u32);
    if (Proc proc = (Proc)Entry(context, GR_UPCALL_SET_PERF_GRAPH_TOGGLES))
        proc(graphId, toggles);
}

//============================================================================
// Textures
//============================================================================
template <class Context>
void TextureBlt (const Context * context, const DdiTextureBltArgs * args) {
    typedef void (*Proc)(const DdiTextureBltArgs *);
    if (Proc proc = (Proc)Entry(context, GR_UPCALL_TEXTURE_BLT))
        proc(args);
}

template <class Context>
void TextureCubeBlt (const Context * context, const DdiTextureCubeBltArgs * args) {
    typedef void (*Proc)(const DdiTextureCubeBltArgs *);
    if (Proc proc = (Proc)Entry(context, GR_UPCALL_TEXTURE_CUBE_BLT))
        proc(args);
}

template <class Context>
void TextureLoad (const Context * context, u32 id, void * const * destBits, u32 destFormat, Coord2u destPos,
                  Coord2u destDims, const u32 * destPitches, const Rect2u * sourceRect, u32 levelCount) {
    typedef void (*Proc)(u32, void * const *, u32, Coord2u, Coord2u, const u32 *, const Rect2u *, u32);
    if (Proc proc = (Proc)Entry(context, GR_UPCALL_TEXTURE_LOAD))
        proc(id, destBits, destFormat, destPos, destDims, destPitches, sourceRect, levelCount);
}

// The core may drop its copy of the texture's pixels once the device holds them.
template <class Context>
void TextureReleaseBits (const Context * context, u32 id) {
    typedef void (*Proc)(u32);
    if (Proc proc = (Proc)Entry(context, GR_UPCALL_TEXTURE_GET_VALUE))
        proc(id);
}

// The texture's type; 0 without the entry.
template <class Context>
u32 TextureGetType (const Context * context, u32 id) {
    typedef u32 (*Proc)(u32);
    Proc proc = (Proc)Entry(context, GR_UPCALL_TEXTURE_GET_VALUE2);
    return proc ? proc(id) : 0;
}

// The texture's width and height (dims), levels and flags; all 0 without the entry.
template <class Context>
void TextureGetLevels (const Context * context, u32 id, u32 * dims, u32 * levels, u32 * flags) {
    typedef void (*Proc)(u32, u32 *, u32 *, u32 *);
    if (Proc proc = (Proc)Entry(context, GR_UPCALL_TEXTURE_GET_LEVELS)) {
        proc(id, dims, levels, flags);
        return;
    }
    dims[0] = dims[1] = 0;
    *levels = *flags = 0;
}

// The texture's format candidate `choice`; false when the candidates (or the entry) run out.
template <class Context>
bool TextureGetFormat (const Context * context, u32 id, u32 choice, u32 * format, u32 * bitsPerPixel) {
    typedef bool (*Proc)(u32, u32, u32 *, u32 *);
    Proc proc = (Proc)Entry(context, GR_UPCALL_TEXTURE_GET_FORMAT);
    return proc && proc(id, choice, format, bitsPerPixel);
}

//============================================================================
// Drawing: materials and transforms
//============================================================================
// The texture ids of a material's layers; none without the entry.
template <class Context>
void GetMaterialData (const Context * context, u32 textureSetId, u32 * count, const u32 ** ids) {
    typedef void (*Proc)(u32, u32 *, const u32 **);
    *count = 0;
    *ids   = nullptr;
    if (Proc proc = (Proc)Entry(context, GR_UPCALL_GET_MATERIAL_DATA))
        proc(textureSetId, count, ids);
}

// A frustum's view and projection, and its eye as a point (w 1); without the entry the matrices are left as
// they are and the eye is the origin.
template <class Context>
void GetTransform (const Context * context, u32 frustumId, float view[16], float projection[16], float eye[4]) {
    typedef void (*Proc)(u32, float *, float *, Vec3 *);
    Vec3 at {};
    if (Proc proc = (Proc)Entry(context, GR_UPCALL_GET_TRANSFORM))
        proc(frustumId, view, projection, &at);
    eye[0] = at.x;
    eye[1] = at.y;
    eye[2] = at.z;
    eye[3] = 1.0f;
}

// A submodel's 4 x 4 forms, one a bone group; none without the entry.
template <class Context>
void GetSubmodelTransforms4x4 (const Context * context, u32 modelId, u32 submodel, u32 * count, const float ** forms) {
    typedef const float * (*Proc)(u32, u32, u32 *, const float **);
    *count = 0;
    *forms = nullptr;
    if (Proc proc = (Proc)Entry(context, GR_UPCALL_GET_SUBMODEL_TRANSFORMS_4X4))
        proc(modelId, submodel, count, forms);
}

// The model's transforms by index, four floats each (a bump stage's matrix); null without the entry.
template <class Context>
void GetModelTransforms (const Context * context, u32 modelId, u32 count, const u32 * indices, const float ** out) {
    typedef void (*Proc)(u32, u32, const u32 *, const float **);
    *out = nullptr;
    if (Proc proc = (Proc)Entry(context, GR_UPCALL_GET_MODEL_TRANSFORMS))
        proc(modelId, count, indices, out);
}

// The model's 4 x 4 texture-coordinate transforms by index, each for 2-D or 3-D sources; null without the entry.
template <class Context>
void GetModelTransformsEx (const Context * context, u32 modelId, u32 count, const u32 * indices, const u32 * is3d,
                           const float ** out) {
    typedef void (*Proc)(u32, u32, const u32 *, const u32 *, const float **);
    *out = nullptr;
    if (Proc proc = (Proc)Entry(context, GR_UPCALL_GET_MODEL_TRANSFORMS_EX))
        proc(modelId, count, indices, is3d, out);
}

} // namespace GrDdiUpcall
