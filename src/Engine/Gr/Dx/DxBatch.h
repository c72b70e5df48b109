// DxBatch: the draw-batch code both back-ends share.
#pragma once

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Types.h"
#include "Engine/Gr/Dx/DxShaderKey.h"
#include "Engine/Gr/GrDdi.h"
#include "Engine/Gr/GrDdiUpcall.h"
#include "Engine/Gr/GrPerf.h"

enum {
    DX_BATCH_LIGHT_SLOTS = 32,
    // The vertex shader key keeps three bits per kind of light, so eight of a kind would read as none.
    DX_BATCH_LIGHTS_PER_KIND = 7,
    // Vertex-format buckets of one group; the last takes every format the first three do not.
    DX_BATCH_BUCKETS = 4,
};

// Seconds within an eight-hour cycle of the 100-ns real time, so that a float keeps its precision.
#define DX_BATCH_TIME_CYCLE_100NS 288000000000ull

//============================================================================
// Flags of the batch records and the depth rules they make
//============================================================================
enum : u32 {
    // Shader flags (the last shader record).
    DX_BATCH_SHADER_NO_DEPTH_TEST        = 0x80,
    DX_BATCH_SHADER_NO_DEPTH_WRITE       = 0x100,
    DX_BATCH_SHADER_FACTOR_ITEM_COLOR    = 0x20000,
    DX_BATCH_SHADER_FACTOR_ZERO          = 0x40000,
    DX_BATCH_SHADER_LIT                  = 0x80000,
    DX_BATCH_SHADER_DEPTH_WRITE_KEEP     = 0x400000,
    DX_BATCH_SHADER_DEPTH_WRITE_OFF      = 0x3800000,
    DX_BATCH_SHADER_DEPTH_WRITE_UNSORTED = 0x4000000,
    DX_BATCH_SHADER_DEPTH_OFFSET         = 0x40000000,

    // Item flags.
    DX_BATCH_ITEM_DEPTH_EQUAL      = 0x4,
    DX_BATCH_ITEM_LATER_LESS_EQUAL = 0x40,
    DX_BATCH_ITEM_NO_FOG           = 0x100,
    DX_BATCH_ITEM_NO_MULTISAMPLE   = 0x200,
    DX_BATCH_ITEM_NO_DIRECTIONAL   = 0x1000,
    DX_BATCH_ITEM_SORT_MODE        = 0xE0000,

    // Pass flags.
    DX_BATCH_PASS_NO_COLOR_WRITE    = 0x4,
    DX_BATCH_PASS_ALPHA_WRITE_ONLY  = 0x8,
    DX_BATCH_PASS_LESS_EQUAL        = 0x10,
    DX_BATCH_PASS_NO_DEPTH_TEST     = 0x20,
    DX_BATCH_PASS_NO_DEPTH_WRITE    = 0x40,
    DX_BATCH_PASS_BUMP_MATRICES     = 0x400,
    DX_BATCH_PASS_TEXCOORD_MATRICES = 0x800,
};

enum DxBatchDepthFunc { DX_BATCH_DEPTH_ALWAYS, DX_BATCH_DEPTH_LESS_EQUAL, DX_BATCH_DEPTH_EQUAL };

// How an item's pass meets the depth buffer: the function, whether it writes and tests, and the offset in
// passes (0 on the first pass; later passes of an offset shader step towards the eye by one per pass).
struct DxBatchDepth {
    DxBatchDepthFunc func;
    bool             write;
    bool             test;
    u32              offsetPasses;
};
DxBatchDepth DxBatchDepthRules (bool depthDisabled, u32 pass, u32 passFlags, u32 shaderFlags, u32 itemFlags);

//============================================================================
// Lights
//============================================================================
// One light of the device as command 29 stores it; both colours red, green, blue and a zero.
struct DxBatchLight {
    u32   type;       // GR_LIGHT_DIRECTIONAL or GR_LIGHT_OMNI
    float vector[3];  // direction or position
    float diffuse[4]; // the record's first colour
    float ambient[4]; // the second colour, summed into a lit item's ambient term
    float invRange;   // 32 / far distance
    float range;      // the far distance, at most 1e19
};

// Command 29's words after the slot: type, colour blue/green/red, second colour blue/green/red, vector, near,
// far. The near distance is not kept.
void DxBatchLightStore (DxBatchLight * light, const u32 data[12]);

// The lights of a lit item, walking the mask from slot 31 down: up to DX_BATCH_LIGHTS_PER_KIND of each kind
// are listed (directionals only when allowed); every light of the mask, listed or not, adds its second colour
// to ambient, which starts from zero.
void DxBatchGatherLights (const DxBatchLight lights[DX_BATCH_LIGHT_SLOTS], u32 mask, bool directionals, u32 * dirList,
                          u32 * dirCount, u32 * pointList, u32 * pointCount, float ambient[4]);

// Engine constant ids of the light vectors, the same in both back-ends' shaders (one id per light).
enum {
    DX_BATCH_CONST_LIGHT_AMBIENT     = 6,
    DX_BATCH_CONST_LIGHT_DIR_DIFFUSE = 7,
    DX_BATCH_CONST_LIGHT_DIR_DIR     = 15,
    DX_BATCH_CONST_LIGHT_PT_DIFFUSE  = 23,
    DX_BATCH_CONST_LIGHT_PT_POS      = 31,
};

// Hands set(constant id, vector) the light vectors of a lit item: the ambient sum; per directional light its
// direction and diffuse colour with w 0 (zero vectors for the first when there is none, so that a shader
// keyed for none reads no stale light); per point light its position with range / 32 and its colour with
// the range.
template <class Set>
void DxBatchLightVectors (const DxBatchLight lights[DX_BATCH_LIGHT_SLOTS], const u32 * dirList, u32 dirCount,
                          const u32 * pointList, u32 pointCount, const float ambient[4], Set && set) {
    static const float zero[4] = {};
    set(DX_BATCH_CONST_LIGHT_AMBIENT, ambient);
    for (u32 i = 0; i < dirCount; ++i) {
        const DxBatchLight & light    = lights[dirList[i]];
        const float          dir[4]   = { light.vector[0], light.vector[1], light.vector[2], 0.0f };
        const float          color[4] = { light.diffuse[0], light.diffuse[1], light.diffuse[2], 0.0f };
        set(DX_BATCH_CONST_LIGHT_DIR_DIR + i, dir);
        set(DX_BATCH_CONST_LIGHT_DIR_DIFFUSE + i, color);
    }
    if (!dirCount) {
        set(DX_BATCH_CONST_LIGHT_DIR_DIR, zero);
        set(DX_BATCH_CONST_LIGHT_DIR_DIFFUSE, zero);
    }
    for (u32 i = 0; i < pointCount; ++i) {
        const DxBatchLight & light    = lights[pointList[i]];
        const float          pos[4]   = { light.vector[0], light.vector[1], light.vector[2], light.range / 32.0f };
        const float          color[4] = { light.diffuse[0], light.diffuse[1], light.diffuse[2], light.range };
        set(DX_BATCH_CONST_LIGHT_PT_POS + i, pos);
        set(DX_BATCH_CONST_LIGHT_PT_DIFFUSE + i, color);
    }
}

//============================================================================
// Items: a batch's draw sub-commands grouped by vertex format and chained
//============================================================================
struct DxBatchItem {
    const DdiCmdBatchDraw *     draw;
    const DdiCmdBatchMaterial * material;        // in force for the item, or null
    const DdiCmdBatchShader *   shader;          // in force for the item, or null
    u32                         fvf;             // the vertex format the back-end draws it with: its bucket key
    u32                         dynamicVertices; // already in world space: the world matrix is the identity
    void *                      vertices;        // the back-end's allocations; null vertices: nothing to draw
    void *                      indices;
    u32                         vertexCount;
    int                         next; // -1 ends the chain
};

// Reused by every batch of a back-end; the array only grows.
struct DxBatch {
    TArray<DxBatchItem> items { 256 };
    int                 first = -1;
};

// Prepares the buffers of a new item (whose draw, material and shader are set) and fills the rest; dynamicSet
// for DDI_CMD_BATCH_DRAW_DYNAMIC.
typedef void (*DxBatchPrepareProc)(void * param, DxBatchItem * item, bool dynamicSet);

// Walks the sub-commands after the header up to the batch's total. Within a run of equal group values the
// items are bucketed by format in arrival order, buckets chained in order 0 to 3 when the group ends.
void DxBatchPrepare (DxBatch * batch, const DdiCmdDrawBatch & cmd, DxBatchPrepareProc prepare, void * param);

// The pass loop: consecutive items with one shader record form a run, drawn whole pass after pass. A pass is
// selected at the run's first item; a selection that fails skips its item and is tried again at the next.
struct DxBatchWalkProcs {
    bool (*stopped)(void * param); // null: the walk never stops early
    bool (*select)(void * param, const DdiCmdBatchShader * shader, u32 pass, bool * lastPass);
    // selected: the first item drawn since the pass was selected.
    void (*draw)(void * param, const DxBatchItem & item, bool selected);
};
void DxBatchWalk (const DxBatch & batch, const DxBatchWalkProcs & procs, void * param);

//============================================================================
// Matrices: 4 x 4, row-major, transforming row vectors (as the core's view and projection are)
//============================================================================
// out := a x b; out may be a or b.
void DxBatchMat4Multiply (float out[16], const float a[16], const float b[16]);
void DxBatchMat4Transpose (float out[16], const float m[16]);

// Folds a world-space clip plane into the projection as its oblique near plane, so that clip z becomes the
// plane's value: the plane through the transposed inverse of view x projection becomes the third column of
// a matrix the projection is multiplied by.
void DxBatchFoldClipPlane (const float view[16], float projection[16], const float plane[4]);

// Bone matrices as the shaders read them: each 4 x 4 row-vector form becomes the three rows of its 3 x 4
// column-vector matrix (rows holds 12 floats per bone).
void DxBatchBoneRows (const float * forms, u32 count, float * rows);

// A 2 x 2 perturbation matrix of model data: entries beyond 1 in magnitude are clamped (NaN becomes 0) and a
// first word 0xFFFFFFFF marks none; either is reported once per model. False: the stage gets nothing.
bool DxBatchBumpMatrix (u32 modelId, const float in[4], float out[4]);

// The shaders' time: seconds of the 100-ns real time, wrapping every eight hours.
float DxBatchTimeSeconds (u64 realTime);

// An ARGB word as (red, green, blue, alpha) / 255.
void DxBatchColorToVector (u32 argb, float out[4]);

// The fog vector of fog that is on (end not 0, end >= start): (start, end,
// slope, end x slope), which the vertex shaders turn into the unfogged share
// end x slope - depth x slope, clamped to 0..1. The slope is 1 / (end - start);
// where start and end meet (or lie closer than float precision resolves),
// fog is a step at end: none nearer, full at and beyond.
void DxBatchFogVector (float start, float end, float out[4]);

//============================================================================
// Constants an item's shaders read, handed to the back-end's setter
//============================================================================
// set(constant id, matrix, rows) gets each matrix transposed, a row of four per shader register, with the
// rows the shaders use of it. The view-side matrices change with the frustum, the world-side ones per item.
template <class Set>
void DxBatchViewMatrices (const float view[16], const float projection[16], const float viewProj[16], Set && set) {
    float t[16];
    DxBatchMat4Transpose(t, projection);
    set(SHADER_CONST_PROJECTION, t, 4);
    DxBatchMat4Transpose(t, view);
    set(SHADER_CONST_VIEW, t, 3);
    DxBatchMat4Transpose(t, viewProj);
    set(SHADER_CONST_VIEW_PROJ, t, 4);
}

template <class Set>
void DxBatchWorldMatrices (const float world[16], const float view[16], const float viewProj[16], Set && set) {
    float t[16];
    DxBatchMat4Transpose(t, world);
    set(SHADER_CONST_WORLD, t, 3);
    float product[16];
    DxBatchMat4Multiply(product, world, view);
    DxBatchMat4Transpose(t, product);
    set(SHADER_CONST_WORLD_VIEW, t, 3);
    DxBatchMat4Multiply(product, world, viewProj);
    DxBatchMat4Transpose(t, product);
    set(SHADER_CONST_WORLD_VIEW_PROJ, t, 4);
}

// The vector of constant id in a pass's material constant map (pixel shader constants or a program's own
// uniforms): the lights' ambient sum, the first directional light's colour (none for an item that refuses
// directionals) and direction, the item's colour, the haze colour, or a material constant: the item's own,
// else the device's, else zero. False for another engine constant, which the pass does not take from here.
template <class Context>
bool DxBatchPassConstant (const Context * context, u32 id, const DdiCmdBatchDraw & draw, const u32 * dirList,
                          u32 dirCount, const float ambient[4], const float hazeColor[4], float value[4]) {
    MemZero(value, 4 * sizeof(float));
    switch (id) {
        case SHADER_CONST_LIGHT_AMBIENT:
            MemCopy(value, ambient, 3 * sizeof(float));
            return true;
        case SHADER_CONST_LIGHT_DIR_DIFFUSE:
            if (dirCount && !(draw.materialFlags & DX_BATCH_ITEM_NO_DIRECTIONAL))
                MemCopy(value, context->lights[dirList[0]].diffuse, 3 * sizeof(float));
            return true;
        case SHADER_CONST_LIGHT_DIR_DIR:
            if (dirCount)
                MemCopy(value, context->lights[dirList[0]].vector, 3 * sizeof(float));
            return true;
        case SHADER_CONST_MODEL_COLOR:
            DxBatchColorToVector(draw.color, value);
            return true;
        case SHADER_CONST_HAZE_COLOR:
            MemCopy(value, hazeColor, 4 * sizeof(float));
            return true;
        default:
            if (id < SHADER_CONSTS)
                return false;
            if (const float * found = GrDdiUpcall::MaterialConst(context, draw, id - SHADER_CONSTS))
                MemCopy(value, found, 4 * sizeof(float));
            return true;
    }
}

//============================================================================
// Materials and the frame's counters
//============================================================================
// The texture ids of a pass's stages for a material: each stage's layer of the material's texture set, none
// (DDI_INVALID_ID) for a stage that takes no layer (0xFFFFFFFF). ids holds count entries.
template <class Context>
void DxBatchMaterialTextures (const Context * context, const DdiCmdBatchMaterial & material, u32 count,
                              const u32 * layers, u32 * ids) {
    u32         layerCount = 0;
    const u32 * layerIds   = nullptr;
    GrDdiUpcall::GetMaterialData(context, material.textureSetId, &layerCount, &layerIds);
    for (u32 stage = 0; stage < count; ++stage) {
        const u32 layer = layers[stage];
        if (layer == 0xFFFFFFFF) {
            ids[stage] = DDI_INVALID_ID;
            continue;
        }
        ASSERT(layer < layerCount);
        ids[stage] = layerIds[layer];
    }
}

// What a batch adds to the frame's counters: items drawn, materials bound for a first pass, and material binds
// of any pass.
struct DxBatchCounts {
    u32 items;
    u32 materials;
    u32 materialPasses;
};

inline void DxBatchCountBind (DxBatchCounts * counts, u32 pass) {
    ++counts->materialPasses;
    if (!pass)
        ++counts->materials;
}

template <class Context>
void DxBatchReportCounts (const Context * context, const DxBatchCounts & counts) {
    GrDdiUpcall::PerfAddCount(context, GR_COUNTER_DRAW_CALLS, counts.items);
    GrDdiUpcall::PerfAddCount(context, GR_COUNTER_MATERIALS, counts.materials);
    GrDdiUpcall::PerfAddCount(context, GR_COUNTER_MATERIAL_PASSES, counts.materialPasses);
}
