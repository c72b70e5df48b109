// Dx9Draw: the Direct3D 9 back-end's draw batches and lights, the draw state and the shader constant caches.
#include "Engine/Gr/Dx9/Dx9Draw.h"

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Math.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Time.h"
#include "Engine/Gr/Dx9/Dx9Bind.h"
#include "Engine/Gr/Dx9/Dx9Buffer.h"
#include "Engine/Gr/Dx9/Dx9Compat.h"
#include "Engine/Gr/Dx9/Dx9Dev.h"
#include "Engine/Gr/Dx9/Dx9Shader.h"
#include "Engine/Gr/Dx9/Dx9ShaderGen.h"
#include "Engine/Gr/Dx9/Dx9Tex.h"
#include "Engine/Gr/GrLight.h"
#include "Engine/Gr/GrPerf.h"

#include <math.h>

//============================================================================
// Flags of the batch records
//============================================================================
enum : u32 {
    // Shader flags (the last shader record).
    SHADER_FLAG_NO_DEPTH_TEST        = 0x80,
    SHADER_FLAG_NO_DEPTH_WRITE       = 0x100,
    SHADER_FLAG_FACTOR_ITEM_COLOR    = 0x20000,
    SHADER_FLAG_FACTOR_ZERO          = 0x40000,
    SHADER_FLAG_LIT                  = 0x80000,
    SHADER_FLAG_DEPTH_WRITE_KEEP     = 0x400000,
    SHADER_FLAG_DEPTH_WRITE_OFF      = 0x3800000,
    SHADER_FLAG_DEPTH_WRITE_UNSORTED = 0x4000000,
    SHADER_FLAG_DEPTH_BIAS           = 0x40000000,

    // Item flags.
    ITEM_FLAG_DEPTH_EQUAL      = 0x4,
    ITEM_FLAG_LATER_LESS_EQUAL = 0x40,
    ITEM_FLAG_NO_FOG           = 0x100,
    ITEM_FLAG_NO_MULTISAMPLE   = 0x200,
    ITEM_FLAG_NO_DIRECTIONAL   = 0x1000,
    ITEM_FLAG_SORT_MODE        = 0xE0000,

    // Pass flags.
    PASS_FLAG_NO_COLOR_WRITE    = 0x4,
    PASS_FLAG_ALPHA_WRITE_ONLY  = 0x8,
    PASS_FLAG_LESS_EQUAL        = 0x10,
    PASS_FLAG_NO_DEPTH_TEST     = 0x20,
    PASS_FLAG_NO_DEPTH_WRITE    = 0x40,
    PASS_FLAG_BUMP_MATRICES     = 0x400,
    PASS_FLAG_TEXCOORD_MATRICES = 0x800,
};

// The light key keeps three bits per kind, so eight lights of a kind would read as none.
#define DRAW_MAX_LIGHTS_OF_KIND   7
// Texture coordinates of one pass.
#define DRAW_MAX_TEXCOORDS        7
// Semantics of the engine constants a pixel shader may name, and the first material constant.
#define DRAW_MATERIAL_CONST_FIRST SHADER_CONSTS
// Time constant: seconds within an eight-hour cycle, so that floats keep their precision.
#define DRAW_TIME_CYCLE_100NS     288000000000ull

//============================================================================
// Draw items, reused by every batch
//============================================================================
struct DxDrawItem {
    const DdiCmdBatchDraw *     draw;
    const DdiCmdBatchMaterial * material;
    const DdiCmdBatchShader *   shader;
    u32                         softwareSkinned;
    u32                         fvf;
    DxBufferAlloc *             vertices;
    DxBufferAlloc *             indices;
    u32                         vertexCount;
    int                         next;
};

// Items of one vertex format within a group; the last chain takes every format the first three do not.
struct DxDrawChain {
    u32 fvf;
    int head;
    int tail;
};
#define DRAW_CHAINS 4

static TArray<DxDrawItem> s_items { 256 };
static int                s_firstItem = -1;
// The shader record whose pass states the device holds, forgotten after each batch.
static const DdiCmdBatchShader * s_shaderRecord;
// Models whose bump matrices were found broken, each reported once.
static TArray<u32> s_badBumpModels { 16 };

// What the selected pass reported.
struct DxDrawPass {
    const DdiCmdBatchShader * shader;
    u32                       pass;
    const u32 *               constMap; // pair count, then (semantic, register) pairs; or null
    u32                       stageCount;
    const u32 *               stageLayers;
    u32                       texCoordCount;
    const u32 *               texGen;
    const u32 *               texTransform;
    u32                       passFlags;
};

// The counts a batch adds to the frame's counters.
struct DxDrawCounts {
    u32 items;
    u32 materialChanges;
    u32 textureBindings;
};

//============================================================================
// Upcalls, through the table the device was made with
//============================================================================
typedef void (*MaterialDataProc)(u32 textureSetId, u32 * count, const u32 ** ids);
typedef void (*ConstantsProc)(u32 deviceIndex, u32 * count, const float (**constants)[4]);
typedef void (*PerfAddCountProc)(u32 counter, u32 amount);
typedef void (*TransformProc)(u32 frustumId, float view[16], float projection[16], Vec3 * eye);
typedef const float * (*SubmodelTransformsProc)(u32 modelId, u32 submodel, u32 * count, const float ** out);
typedef void (*ModelTransformsProc)(u32 modelId, u32 count, const u32 * indices, const float ** out);
typedef void (*ModelTransformsExProc)(u32 modelId, u32 count, const u32 * indices, const u32 * is3d,
                                      const float ** out);

template <class Proc>
static Proc Upcall (const DxContext * context, u32 index) {
    ASSERT(context->upcalls);
    return (Proc)(void *)context->upcalls->entry[index];
}

//============================================================================
// What the device module keeps of fog, haze, multisampling and clip planes
//============================================================================
static const float s_zeroVector[4] = { 0, 0, 0, 0 };

static bool DeviceFogOff (const DxContext * context) {
    return !context->fogEnable;
}

static bool DeviceMultisampled (const DxContext * context) {
    return context->multisampleType != D3DMULTISAMPLE_NONE;
}

static const float * DeviceFogColor (const DxContext * context) {
    return context->fogColorF;
}

static const float * DeviceFogParams (const DxContext * context) {
    return context->fogParams;
}

static const float * DeviceHazeParams (const DxContext * context) {
    return context->hazeParams;
}

static const float * DeviceClipPlane (const DxContext * context) {
    return context->clipPlaneArray[0].plane;
}

//============================================================================
// 4 x 4 matrices, row-major, transforming row vectors (as the core's view and projection are)
//============================================================================
static void MatMul (const float a[16], const float b[16], float out[16]) {
    float r[16];
    for (unsigned i = 0; i < 4; ++i) {
        for (unsigned j = 0; j < 4; ++j) {
            r[4 * i + j] =
                a[4 * i + 0] * b[0 + j] + a[4 * i + 1] * b[4 + j] + a[4 * i + 2] * b[8 + j] + a[4 * i + 3] * b[12 + j];
        }
    }
    MemCopy(out, r, sizeof(r));
}

static void MatTranspose (const float m[16], float out[16]) {
    float r[16];
    for (unsigned i = 0; i < 4; ++i) {
        for (unsigned j = 0; j < 4; ++j)
            r[4 * j + i] = m[4 * i + j];
    }
    MemCopy(out, r, sizeof(r));
}

// By cofactors. A determinant this close to zero, of either sign, gives the zero matrix: mirrored matrices
// have negative determinants and must still invert.
static void MatInverse (const float m[16], float out[16]) {
    float inv[16];
    inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
             m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] -
             m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
             m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] -
              m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
    inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] -
             m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
             m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
             m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
              m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
             m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
    inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
             m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
              m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
              m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] -
             m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
    inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
             m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
    inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
              m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
    inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] + m[8] * m[1] * m[6] -
              m[8] * m[2] * m[5];
    float det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
    if (fabsf(det) <= 1e-8f) {
        MemZero(out, 16 * sizeof(float));
        return;
    }
    float scale = 1.0f / det;
    for (unsigned i = 0; i < 16; ++i)
        out[i] = inv[i] * scale;
}

// The transpose of the inverse, which carries planes as the matrix carries points.
static void MatPlaneTransform (const float m[16], float out[16]) {
    float inv[16];
    MatInverse(m, inv);
    MatTranspose(inv, out);
}

// plane as a row: out = plane x matrix.
static void PlaneTransform (const float plane[4], const float m[16], float out[4]) {
    for (unsigned j = 0; j < 4; ++j)
        out[j] = plane[0] * m[j] + plane[1] * m[4 + j] + plane[2] * m[8 + j] + plane[3] * m[12 + j];
}

static void ColorToVector (u32 argb, float out[4]) {
    const float k = 1.0f / 255.0f;
    out[0]        = (float)((argb >> 16) & 0xFF) * k;
    out[1]        = (float)((argb >> 8) & 0xFF) * k;
    out[2]        = (float)(argb & 0xFF) * k;
    out[3]        = (float)(argb >> 24) * k;
}

static void SetRender (DxContext * context, D3DRENDERSTATETYPE state, u32 value) {
    DX9_ASSERT_RESULT(context->device->SetRenderState(state, value));
}

// An engine constant the bound vertex shader reads.
static void SetWanted (DxContext * context, u32 id, const float * vectors) {
    u32 regWord = context->draw.constReg[id];
    if (regWord != 0xFFFFFFFF)
        Dx9DrawSetVsConstants(context, regWord, vectors);
}

//============================================================================
// Lights
//============================================================================
DdiResult Dx9DrawSetLight (DxContext * context, const DdiCmdSetLight & cmd) {
    ASSERT(cmd.lightId < DX9_LIGHT_SLOTS);
    // The record: type, colour blue/green/red, second colour blue/green/red, vector, near, far.
    float values[11];
    MemCopy(values, cmd.data + 1, sizeof(values));
    DxLight & light = context->lights[cmd.lightId];
    light.type      = cmd.data[0];
    for (unsigned i = 0; i < 3; ++i) {
        light.color[i]  = values[2 - i];
        light.color2[i] = values[5 - i];
        light.vector[i] = values[6 + i];
    }
    light.color[3]  = 0.0f;
    light.color2[3] = 0.0f;
    float farDist   = values[10];
    light.invRange  = 32.0f / farDist;
    light.range     = farDist < 1e19f ? farDist : 1e19f;
    return DDI_OK;
}

//============================================================================
// Preparation: the batch's items, grouped and chained by vertex format
//============================================================================
static void CloseGroup (DxDrawChain chains[DRAW_CHAINS], int * listTail) {
    for (unsigned c = 0; c < DRAW_CHAINS; ++c) {
        DxDrawChain & chain = chains[c];
        if (chain.head < 0)
            continue;
        if (*listTail < 0)
            s_firstItem = chain.head;
        else
            s_items[(unsigned)*listTail].next = chain.head;
        *listTail  = chain.tail;
        chain.head = -1;
        chain.tail = -1;
        chain.fvf  = 0;
    }
}

static void JoinChain (DxDrawChain chains[DRAW_CHAINS], int index) {
    const u32     fvf   = s_items[(unsigned)index].fvf;
    DxDrawChain * chain = nullptr;
    for (unsigned c = 0; c < DRAW_CHAINS && !chain; ++c) {
        if (chains[c].head >= 0 && chains[c].fvf == fvf)
            chain = &chains[c];
    }
    for (unsigned c = 0; c < DRAW_CHAINS && !chain; ++c) {
        if (chains[c].head < 0)
            chain = &chains[c];
    }
    if (!chain)
        chain = &chains[DRAW_CHAINS - 1];
    chain->fvf = fvf;
    if (chain->head < 0)
        chain->head = index;
    else
        s_items[(unsigned)chain->tail].next = index;
    chain->tail = index;
}

static void PrepareItems (DxContext * context, const DdiCmdDrawBatch & cmd) {
    s_items.SetCount(0);
    s_firstItem = -1;

    DxDrawChain chains[DRAW_CHAINS];
    for (DxDrawChain & chain : chains)
        chain = { 0, -1, -1 };
    int listTail = -1;

    const DdiCmdBatchShader *   shader    = nullptr;
    const DdiCmdBatchMaterial * material  = nullptr;
    u32                         prevGroup = 0;
    const u8 *                  curr      = (const u8 *)&cmd + cmd.hdr.size;
    const u8 *                  term      = (const u8 *)&cmd + cmd.total;
    while (curr < term) {
        const DdiCommand * sub = (const DdiCommand *)curr;
        ASSERT(sub->size);
        if (sub->type == DDI_CMD_BATCH_SHADER) {
            shader = (const DdiCmdBatchShader *)sub;
            curr += sub->size;
            ASSERT(curr != term);
            continue;
        }
        if (sub->type == DDI_CMD_BATCH_MATERIAL) {
            material = (const DdiCmdBatchMaterial *)sub;
            curr += sub->size;
            ASSERT(curr != term);
            continue;
        }
        curr += sub->size;
        if (sub->type != DDI_CMD_BATCH_DRAW && sub->type != DDI_CMD_BATCH_DRAW_DYNAMIC)
            continue;

        const DdiCmdBatchDraw * draw = (const DdiCmdBatchDraw *)sub;
        if (draw->run != prevGroup)
            CloseGroup(chains, &listTail);
        prevGroup = draw->run;

        ASSERT_TEXT(shader, "selected->shader");
        DxDrawItem item = {};
        item.draw       = draw;
        item.material   = material;
        item.shader     = shader;
        item.next       = -1;
        if (sub->type == DDI_CMD_BATCH_DRAW) {
            Dx9BufferGetGeoset(context, shader->shaderFlags, *draw, &item.softwareSkinned, &item.fvf, &item.vertices,
                               &item.indices, &item.vertexCount);
        }
        else {
            Dx9BufferGetDynaset(context, *draw, &item.softwareSkinned, &item.fvf, &item.vertices, &item.indices,
                                &item.vertexCount);
        }
        int index = (int)s_items.Add(item);
        JoinChain(chains, index);
    }
    CloseGroup(chains, &listTail);
}

//============================================================================
// Drawing one item
//============================================================================
static void BindTextures (DxContext * context, const DxDrawItem & item, const DxDrawPass & pass,
                          DxDrawCounts * counts) {
    u32         layerCount = 0;
    const u32 * layerIds   = nullptr;
    u32         ids[SHADER_GEN_MAX_TEXGEN + 1];
    ASSERT(item.material);
    Upcall<MaterialDataProc>(context, GR_UPCALL_GET_MATERIAL_DATA)(item.material->textureSetId, &layerCount, &layerIds);
    ASSERT(pass.stageCount <= arrsize(ids));
    for (u32 stage = 0; stage < pass.stageCount; ++stage) {
        u32 layer = pass.stageLayers[stage];
        if (layer == 0xFFFFFFFF) {
            ids[stage] = DDI_INVALID_ID;
            continue;
        }
        ASSERT(layer < layerCount);
        ids[stage] = layerIds[layer];
    }
    Dx9TexBind(context, pass.stageCount, ids, item.material->nearestDepth);
    ++counts->textureBindings;
    if (!pass.pass)
        ++counts->materialChanges;
}

static void GatherLights (DxContext * context, const DxDrawItem & item) {
    DxDrawState & state  = context->draw;
    state.dirLightCount  = 0;
    state.omniLightCount = 0;
    const bool lit       = (item.shader->shaderFlags & SHADER_FLAG_LIT) && !(item.fvf & D3DFVF_DIFFUSE);
    if (!lit)
        return;
    const bool noDirectional = (item.draw->materialFlags & ITEM_FLAG_NO_DIRECTIONAL) != 0;
    const u32  mask          = item.draw->lightMask;
    MemZero(state.ambient, sizeof(state.ambient));
    for (int slot = DX9_LIGHT_SLOTS - 1; slot >= 0; --slot) {
        if (!(mask & (1u << slot)))
            continue;
        const DxLight & light = context->lights[slot];
        ASSERT_TEXT((light.type == GR_LIGHT_DIRECTIONAL) || (light.type == GR_LIGHT_OMNI),
                    "(light.type == GR_LIGHT_DIRECTIONAL) || (light.type == GR_LIGHT_OMNI)");
        if (light.type == GR_LIGHT_DIRECTIONAL) {
            if (!noDirectional && state.dirLightCount < DRAW_MAX_LIGHTS_OF_KIND)
                state.dirLights[state.dirLightCount++] = (u32)slot;
        }
        else if (state.omniLightCount < DRAW_MAX_LIGHTS_OF_KIND) {
            state.omniLights[state.omniLightCount++] = (u32)slot;
        }
        // Every light of the mask adds its second colour, listed or not.
        for (unsigned i = 0; i < 3; ++i)
            state.ambient[i] += light.color2[i];
    }
}

static void SetLightConstants (DxContext * context) {
    DxDrawState & state = context->draw;
    SetWanted(context, SHADER_CONST_LIGHT_AMBIENT, state.ambient);
    for (u32 i = 0; i < state.dirLightCount; ++i) {
        const DxLight & light    = context->lights[state.dirLights[i]];
        const float     dir[4]   = { light.vector[0], light.vector[1], light.vector[2], 0.0f };
        const float     color[4] = { light.color[0], light.color[1], light.color[2], 0.0f };
        SetWanted(context, SHADER_CONST_LIGHT_DIR_DIR + i, dir);
        SetWanted(context, SHADER_CONST_LIGHT_DIR_DIFFUSE + i, color);
    }
    if (!state.dirLightCount) {
        SetWanted(context, SHADER_CONST_LIGHT_DIR_DIR, s_zeroVector);
        SetWanted(context, SHADER_CONST_LIGHT_DIR_DIFFUSE, s_zeroVector);
    }
    for (u32 i = 0; i < state.omniLightCount; ++i) {
        const DxLight & light    = context->lights[state.omniLights[i]];
        const float     pos[4]   = { light.vector[0], light.vector[1], light.vector[2], light.range / 32.0f };
        const float     color[4] = { light.color[0], light.color[1], light.color[2], light.range };
        SetWanted(context, SHADER_CONST_LIGHT_PT_POS + i, pos);
        SetWanted(context, SHADER_CONST_LIGHT_PT_DIFFUSE + i, color);
    }
}

static void SetDepthStates (DxContext * context, const DxDrawItem & item, const DxDrawPass & pass) {
    DxDrawState & state       = context->draw;
    const u32     shaderFlags = item.shader->shaderFlags;
    const u32     itemFlags   = item.draw->materialFlags;

    u32 func;
    if (context->depthDisabled)
        func = D3DCMP_ALWAYS;
    else if (!pass.pass || (pass.passFlags & PASS_FLAG_LESS_EQUAL) || (itemFlags & ITEM_FLAG_LATER_LESS_EQUAL))
        func = D3DCMP_LESSEQUAL;
    else
        func = D3DCMP_EQUAL;
    if (itemFlags & ITEM_FLAG_DEPTH_EQUAL)
        func = D3DCMP_EQUAL;
    if (func != state.depthFunc) {
        SetRender(context, D3DRS_ZFUNC, func);
        state.depthFunc = func;
    }

    u32 write;
    if (context->depthDisabled) {
        write = 0;
    }
    else {
        write = 1;
        if (shaderFlags & SHADER_FLAG_DEPTH_WRITE_OFF)
            write = 0;
        else if ((shaderFlags & SHADER_FLAG_DEPTH_WRITE_UNSORTED) &&
                 (!(shaderFlags & SHADER_FLAG_DEPTH_WRITE_KEEP) || (itemFlags & ITEM_FLAG_SORT_MODE)))
            write = 0;
        if ((shaderFlags & SHADER_FLAG_NO_DEPTH_WRITE) || (pass.passFlags & PASS_FLAG_NO_DEPTH_WRITE))
            write = 0;
    }
    if (write != state.depthWrite) {
        SetRender(context, D3DRS_ZWRITEENABLE, write);
        state.depthWrite = write;
    }

    u32 test = !((shaderFlags & SHADER_FLAG_NO_DEPTH_TEST) || (pass.passFlags & PASS_FLAG_NO_DEPTH_TEST));
    if (test != state.depthTest) {
        SetRender(context, D3DRS_ZENABLE, test ? D3DZB_TRUE : D3DZB_FALSE);
        state.depthTest = test;
    }

    float bias = 0.0f;
    if (pass.pass && (shaderFlags & SHADER_FLAG_DEPTH_BIAS))
        bias = (float)pass.pass / -65535.0f;
    u32 biasBits;
    MemCopy(&biasBits, &bias, sizeof(biasBits));
    if (biasBits != state.depthBias) {
        SetRender(context, D3DRS_DEPTHBIAS, biasBits);
        state.depthBias = biasBits;
    }
}

static void SetMatrices (DxContext * context, const DxDrawItem & item) {
    DxDrawState &           state = context->draw;
    const DdiCmdBatchDraw & draw  = *item.draw;

    if (draw.transformId != state.transformId) {
        Vec3 eye;
        Upcall<TransformProc>(context, GR_UPCALL_GET_TRANSFORM)(draw.transformId, state.view, state.proj, &eye);
        state.eye[0]               = eye.x;
        state.eye[1]               = eye.y;
        state.eye[2]               = eye.z;
        state.eye[3]               = 1.0f;
        const bool planesOffDevice = (context->info.compatFlags & COMPAT_NO_CLIP_PLANES) != 0;
        if (context->clipPlanes && planesOffDevice) {
            ASSERT(context->clipPlanes == 1);
            // The plane into clip space, then as the near plane: clip z becomes the distance to it.
            float viewProj[16], toClip[16], plane[4];
            MatMul(state.view, state.proj, viewProj);
            MatPlaneTransform(viewProj, toClip);
            PlaneTransform(DeviceClipPlane(context), toClip, plane);
            float oblique[16] = { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 };
            for (unsigned r = 0; r < 4; ++r)
                oblique[4 * r + 2] = plane[r];
            MatMul(state.proj, oblique, state.proj);
        }
        MatMul(state.view, state.proj, state.viewProj);
        state.transformId = draw.transformId;
        if (context->clipPlanes && !planesOffDevice && context->frustumId != draw.transformId) {
            float toClip[16];
            MatPlaneTransform(state.viewProj, toClip);
            Dx9DevSetFrustumClip(context, draw.transformId, toClip);
        }
    }

    float t[16];
    MatTranspose(state.proj, t);
    SetWanted(context, SHADER_CONST_PROJECTION, t);
    MatTranspose(state.view, t);
    SetWanted(context, SHADER_CONST_VIEW, t);
    MatTranspose(state.viewProj, t);
    SetWanted(context, SHADER_CONST_VIEW_PROJ, t);

    float world[16] = { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 };
    if (!item.softwareSkinned) {
        u32           groupCount = 0;
        const float * forms      = nullptr;
        Upcall<SubmodelTransformsProc>(context, GR_UPCALL_GET_SUBMODEL_TRANSFORMS_4X4)(draw.modelId, draw.submodel,
                                                                                       &groupCount, &forms);
        ASSERT(groupCount);
        MemCopy(world, forms, sizeof(world));
        u32 regWord = state.constReg[SHADER_CONST_BONES];
        if (regWord != 0xFFFFFFFF) {
            // Each bone as the three rows a column-vector 3 x 4 matrix has: the 4 x 4 forms' first three columns.
            static TArray<float> s_bones { 64 };
            s_bones.SetCount(12 * groupCount);
            for (u32 b = 0; b < groupCount; ++b) {
                const float * m   = forms + 16 * b;
                float *       out = s_bones.Element(12 * b);
                for (unsigned r = 0; r < 3; ++r) {
                    for (unsigned c = 0; c < 4; ++c)
                        out[4 * r + c] = m[4 * c + r];
                }
            }
            Dx9DrawSetVsConstants(context, (regWord & 0xFFFF) | (3 * groupCount) << 16, s_bones.Data());
        }
    }

    SetWanted(context, SHADER_CONST_CAMERA_POSITION, state.eye);
    MatTranspose(world, t);
    SetWanted(context, SHADER_CONST_WORLD, t);
    float product[16];
    MatMul(world, state.view, product);
    MatTranspose(product, t);
    SetWanted(context, SHADER_CONST_WORLD_VIEW, t);
    MatMul(world, state.viewProj, product);
    MatTranspose(product, t);
    SetWanted(context, SHADER_CONST_WORLD_VIEW_PROJ, t);
}

// Material constant k: the item's own (sorted by id), else the device's, else zero.
static void FindMaterialConst (DxContext * context, const DdiCmdBatchDraw & draw, u32 k, float out[4]) {
    struct Entry {
        u32   id;
        float value[4];
    };
    const Entry * entries = (const Entry *)draw.params;
    u32           lo = 0, hi = entries ? draw.paramCount : 0;
    while (lo < hi) {
        u32 mid = (lo + hi) / 2;
        if (entries[mid].id < k)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo < (entries ? draw.paramCount : 0) && entries[lo].id == k) {
        MemCopy(out, entries[lo].value, 4 * sizeof(float));
        return;
    }
    u32 count                  = 0;
    const float(*constants)[4] = nullptr;
    Upcall<ConstantsProc>(context, GR_UPCALL_GET_CONSTANTS)(context->deviceIndex, &count, &constants);
    if (k < count) {
        MemCopy(out, constants[k], 4 * sizeof(float));
        return;
    }
    MemZero(out, 4 * sizeof(float));
}

static void SetMaterialConstants (DxContext * context, const DxDrawItem & item, const DxDrawPass & pass) {
    const DxDrawState & state = context->draw;
    const u32           pairs = pass.constMap[0];
    for (u32 i = 0; i < pairs; ++i) {
        const u32 semantic = pass.constMap[1 + 2 * i];
        const u32 reg      = pass.constMap[2 + 2 * i] & 0xFFFF;
        ASSERT(reg < DX9_PS_CONST_CACHED);
        float value[4] = { 0, 0, 0, 0 };
        switch (semantic) {
            case SHADER_CONST_LIGHT_AMBIENT:
                MemCopy(value, state.ambient, sizeof(value));
                value[3] = 0.0f;
                break;
            case SHADER_CONST_LIGHT_DIR_DIFFUSE:
                if (state.dirLightCount && !(item.draw->materialFlags & ITEM_FLAG_NO_DIRECTIONAL)) {
                    const DxLight & light = context->lights[state.dirLights[0]];
                    MemCopy(value, light.color, 3 * sizeof(float));
                }
                break;
            case SHADER_CONST_LIGHT_DIR_DIR:
                if (state.dirLightCount) {
                    const DxLight & light = context->lights[state.dirLights[0]];
                    MemCopy(value, light.vector, 3 * sizeof(float));
                }
                break;
            case SHADER_CONST_MODEL_COLOR:
                ColorToVector(item.draw->color, value);
                break;
            case SHADER_CONST_HAZE_COLOR:
                MemCopy(value, DeviceFogColor(context), sizeof(value));
                break;
            default:
                if (semantic < DRAW_MATERIAL_CONST_FIRST)
                    continue;
                FindMaterialConst(context, *item.draw, semantic - DRAW_MATERIAL_CONST_FIRST, value);
                break;
        }
        Dx9DrawSetPsConstant(context, reg, value);
    }
}

static void SetTexCoordMatrices (DxContext * context, const DxDrawItem & item, const DxDrawPass & pass) {
    u32 sourceCoords3d[DRAW_MAX_TEXCOORDS];
    ASSERT_TEXT(pass.texCoordCount <= arrsize(sourceCoords3d), "selected->texCoordCount <= arrsize(sourceCoords3d)");
    for (u32 i = 0; i < pass.texCoordCount; ++i)
        sourceCoords3d[i] = (pass.texGen[i] >> 16) & 1;
    const float * matrices = nullptr;
    Upcall<ModelTransformsExProc>(context, GR_UPCALL_GET_MODEL_TRANSFORMS_EX)(
        item.draw->modelId, pass.texCoordCount, pass.texTransform, sourceCoords3d, &matrices);
    for (u32 i = 0; i < pass.texCoordCount; ++i) {
        if (pass.texTransform[i] == 0xFFFFFFFF)
            continue;
        float t[16];
        MatTranspose(matrices + 16 * i, t);
        SetWanted(context, SHADER_CONST_TEX_TRANS + i, t);
    }
}

static void SetBumpMatrices (DxContext * context, const DxDrawItem & item, const DxDrawPass & pass) {
    const float * matrices = nullptr;
    Upcall<ModelTransformsProc>(context, GR_UPCALL_GET_MODEL_TRANSFORMS)(item.draw->modelId, pass.texCoordCount,
                                                                         pass.texTransform, &matrices);
    for (u32 stage = 0; stage < pass.texCoordCount; ++stage) {
        const u32 word = pass.texTransform[stage];
        if (word == 0xFFFFFFFF || !(word & 0x100))
            continue;
        // Model data: a marker or an entry out of range is reported once per model and made harmless.
        const float * m = matrices + 4 * stage;
        u32           marker;
        MemCopy(&marker, m, sizeof(marker));
        bool  bad = marker == 0xFFFFFFFF;
        float entries[4];
        for (unsigned e = 0; e < 4 && !bad; ++e) {
            entries[e] = m[e];
            if (!(fabsf(entries[e]) <= 1.0f)) {
                bad        = bad || !(entries[e] == entries[e]);
                entries[e] = entries[e] > 1.0f ? 1.0f : entries[e] < -1.0f ? -1.0f : 0.0f;
            }
        }
        if (bad || memcmp(entries, m, sizeof(entries))) {
            bool known = false;
            for (u32 modelId : s_badBumpModels)
                known = known || modelId == item.draw->modelId;
            if (!known) {
                s_badBumpModels.Add(item.draw->modelId);
                LogPrint(LOG_ERROR, "Bump matrix of model %u out of range.\n", item.draw->modelId);
            }
            if (marker == 0xFFFFFFFF)
                continue;
        }
        static const D3DTEXTURESTAGESTATETYPE s_states[4] = { D3DTSS_BUMPENVMAT00, D3DTSS_BUMPENVMAT01,
                                                              D3DTSS_BUMPENVMAT10, D3DTSS_BUMPENVMAT11 };
        for (unsigned e = 0; e < 4; ++e) {
            DWORD bits;
            MemCopy(&bits, &entries[e], sizeof(bits));
            DX9_ASSERT_RESULT(context->device->SetTextureStageState(stage, s_states[e], bits));
        }
    }
}

// False when the item was not drawn.
static bool DrawItem (DxContext * context, const DxDrawItem & item, const DxDrawPass & pass, DxDrawCounts * counts) {
    if (!item.vertices)
        return false;
    DxDrawState &           state       = context->draw;
    const u32               shaderFlags = item.shader->shaderFlags;
    const DdiCmdBatchDraw & draw        = *item.draw;

    if (s_shaderRecord != pass.shader || state.material != item.material || state.pass != pass.pass) {
        BindTextures(context, item, pass, counts);
        s_shaderRecord = pass.shader;
        state.shaderId = pass.shader->shaderId;
        state.material = item.material;
        state.pass     = pass.pass;
    }
    state.item = &item;

    GatherLights(context, item);

    if (!Dx9ShaderBindVertex(context, pass.shader->shaderId, draw.materialFlags, pass.pass, item.fvf,
                             state.dirLightCount, state.omniLightCount, draw.params, draw.paramCount, state.constReg))
        return false;

    if (shaderFlags & SHADER_FLAG_LIT)
        SetLightConstants(context);

    u32 colorWrite = (pass.passFlags & PASS_FLAG_NO_COLOR_WRITE)     ? 0
                     : (pass.passFlags & PASS_FLAG_ALPHA_WRITE_ONLY) ? D3DCOLORWRITEENABLE_ALPHA
                                                                     : 0xF;
    if (colorWrite != state.colorWriteMask) {
        SetRender(context, D3DRS_COLORWRITEENABLE, colorWrite);
        state.colorWriteMask = colorWrite;
    }

    if ((shaderFlags & SHADER_FLAG_FACTOR_ZERO) && state.textureFactor) {
        state.textureFactor = 0;
        SetRender(context, D3DRS_TEXTUREFACTOR, 0);
    }
    else if ((shaderFlags & SHADER_FLAG_FACTOR_ITEM_COLOR) && draw.color != state.textureFactor) {
        state.textureFactor = draw.color;
        SetRender(context, D3DRS_TEXTUREFACTOR, draw.color);
    }
    float color[4];
    ColorToVector(draw.color, color);
    SetWanted(context, SHADER_CONST_MODEL_COLOR, color);

    u32 fogMultisample = (draw.materialFlags & (ITEM_FLAG_NO_FOG | ITEM_FLAG_NO_MULTISAMPLE)) |
                         (DeviceFogOff(context) ? (u32)ITEM_FLAG_NO_FOG : 0u);
    u32 changed = fogMultisample ^ state.fogMultisample;
    if (changed & ITEM_FLAG_NO_FOG)
        SetRender(context, D3DRS_FOGENABLE, !(fogMultisample & ITEM_FLAG_NO_FOG));
    if ((changed & ITEM_FLAG_NO_MULTISAMPLE) && DeviceMultisampled(context))
        SetRender(context, D3DRS_MULTISAMPLEANTIALIAS, !(fogMultisample & ITEM_FLAG_NO_MULTISAMPLE));
    state.fogMultisample = fogMultisample;

    SetDepthStates(context, item, pass);

    SetWanted(context, SHADER_CONST_HAZE_COLOR, DeviceFogColor(context));
    SetWanted(context, SHADER_CONST_HAZE_HEIGHT, DeviceHazeParams(context));
    SetWanted(context, SHADER_CONST_HAZE_PARAMS, DeviceFogParams(context));

    SetMatrices(context, item);

    if (pass.constMap)
        SetMaterialConstants(context, item, pass);

    if (state.constReg[SHADER_CONST_TIME] != 0xFFFFFFFF) {
        float       t    = (float)(TimeGetReal64() % DRAW_TIME_CYCLE_100NS) / 10000000.0f;
        const float v[4] = { t, t, t, t };
        SetWanted(context, SHADER_CONST_TIME, v);
    }

    if (pass.passFlags & PASS_FLAG_TEXCOORD_MATRICES)
        SetTexCoordMatrices(context, item, pass);
    if (pass.passFlags & PASS_FLAG_BUMP_MATRICES)
        SetBumpMatrices(context, item, pass);

    Dx9BufferSetVertices(context, &state, item.vertices);
    u32     vertexFirst, vertexCount;
    HRESULT result;
    Dx9BufferGetRange(item.vertices, &vertexFirst, &vertexCount);
    if (item.indices) {
        u32 indexFirst, indexCount;
        Dx9BufferSetIndices(context, &state, item.indices);
        Dx9BufferGetRange(item.indices, &indexFirst, &indexCount);
        result = context->device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, (INT)vertexFirst, 0, item.vertexCount,
                                                       indexFirst, indexCount / 3);
    }
    else {
        result = context->device->DrawPrimitive(D3DPT_TRIANGLELIST, vertexFirst, vertexCount / 3);
    }
    if (result == D3DERR_DRIVERINTERNALERROR)
        Dx9DevMarkResetPending(context);
    ++counts->items;
    return true;
}

//============================================================================
// The batch
//============================================================================
static bool SelectPass (DxContext * context, const DdiCmdBatchShader * shader, u32 pass, DxDrawPass * selected,
                        bool * lastPass) {
    *lastPass        = true;
    selected->shader = shader;
    selected->pass   = pass;
    return Dx9ShaderSetPass(context, shader->shaderId, pass, &selected->constMap, &selected->stageCount,
                            &selected->stageLayers, &selected->texCoordCount, &selected->texGen,
                            &selected->texTransform, &selected->passFlags, lastPass) != 0;
}

static bool WalkStopped (const DxContext * context) {
    return context->devLost || context->resetPending;
}

static void WalkItems (DxContext * context, DxDrawCounts * counts) {
    int curr = s_firstItem;
    while (curr >= 0 && !WalkStopped(context)) {
        const DdiCmdBatchShader * runShader = s_items[(unsigned)curr].shader;
        const int                 runFirst  = curr;
        int                       runEnd    = -1;
        for (u32 pass = 0;; ++pass) {
            DxDrawPass selected   = {};
            bool       isSelected = false;
            bool       lastPass   = true;
            int        i          = runFirst;
            for (; i >= 0 && s_items[(unsigned)i].shader == runShader; i = s_items[(unsigned)i].next) {
                if (WalkStopped(context))
                    return;
                // A selection that fails skips its item and is tried again at the next.
                if (!isSelected) {
                    isSelected = SelectPass(context, runShader, pass, &selected, &lastPass);
                    if (!isSelected)
                        continue;
                }
                DrawItem(context, s_items[(unsigned)i], selected, counts);
            }
            runEnd = i;
            if (lastPass)
                break;
        }
        curr = runEnd;
    }
}

static void Unbind (DxContext * context) {
    DxDrawState & state = context->draw;
    DX9_ASSERT_RESULT(context->device->SetStreamSource(0, nullptr, 0, 0));
    DX9_ASSERT_RESULT(context->device->SetIndices(nullptr));
    context->drawInBatch = 0;
    Dx9TexUnbindAll(context);
    DX9_ASSERT_RESULT(context->device->SetPixelShader(nullptr));
    DX9_ASSERT_RESULT(context->device->SetVertexShader(nullptr));
    s_shaderRecord     = nullptr;
    state.item         = nullptr;
    state.material     = nullptr;
    state.transformId  = 0xFFFFFFFF;
    state.indexBuffer  = nullptr;
    state.vertexBuffer = nullptr;
    state.vertexShader = nullptr;
    state.pixelShader  = nullptr;
}

DdiResult Dx9DrawBatch (DxContext * context, const DdiCmdDrawBatch & cmd) {
    ASSERT(context->device);
    if (!context->inScene) {
        DdiResult result = Dx9DevBeginScene(context);
        if (result != DDI_OK)
            return result;
    }
    if (context->devLost)
        return DDI_DEVICE_LOST;

    if (cmd.ambient != context->draw.ambientColor) {
        SetRender(context, D3DRS_AMBIENT, cmd.ambient);
        context->draw.ambientColor = cmd.ambient;
    }

    PrepareItems(context, cmd);
    if (s_firstItem < 0)
        return DDI_OK;
    if (context->resetPending)
        return DDI_DRIVER_FAILED;

    DxDrawCounts counts  = {};
    context->drawInBatch = 1;
    WalkItems(context, &counts);
    Unbind(context);

    PerfAddCountProc addCount = Upcall<PerfAddCountProc>(context, GR_UPCALL_PERF_ADD_COUNT);
    addCount(GR_COUNTER_DRAW_CALLS, counts.items);
    addCount(GR_COUNTER_MATERIALS, counts.materialChanges);
    addCount(GR_COUNTER_MATERIAL_PASSES, counts.textureBindings);
    return context->resetPending ? DDI_DRIVER_FAILED : DDI_OK;
}

//============================================================================
// Draw state
//============================================================================
void Dx9DrawResetState (DxContext * context) {
    DxDrawState & state = context->draw;
    MemZero(&state, sizeof(state));
    state.eye[3] = 1.0f;
    // All ones differs from whatever the first item asks for, so that it sets both.
    state.colorWriteMask = 0xFFFFFFFF;
    state.textureFactor  = 0xFFFFFFFF;
    state.depthFunc      = D3DCMP_LESSEQUAL;
    state.depthWrite     = 1;
    state.depthTest      = 1;
    state.transformId    = 0xFFFFFFFF;
}

void Dx9DrawForgetVertexFormat (DxContext * context) {
    context->draw.vertexFormat = 0;
}

//============================================================================
// Constant caches
//============================================================================
// Bit for bit, so that a NaN the cache holds is replaced and -0 is sent once.
static bool VectorBitsEqual (const float a[4], const float b[4]) {
    return !MemCmp(a, b, 4 * sizeof(float));
}

void Dx9DrawSetVsConstant (DxContext * context, u32 regWord, const float vector[4]) {
    u32 reg = regWord & 0xFFFF;
    ASSERT(reg < DX9_VS_CONST_CACHED);
    if (VectorBitsEqual(context->vsConst[reg], vector))
        return;
    MemCopy(context->vsConst[reg], vector, 4 * sizeof(float));
    DX9_ASSERT_RESULT(context->device->SetVertexShaderConstantF(reg, vector, 1));
}

void Dx9DrawSetVsConstants (DxContext * context, u32 regWord, const float * vectors) {
    u32 reg   = regWord & 0xFFFF;
    u32 count = regWord >> 16;
    if (!count)
        return;
    if (reg >= DX9_VS_CONST_CACHED) {
        DX9_ASSERT_RESULT(context->device->SetVertexShaderConstantF(reg, vectors, count));
        return;
    }
    ASSERT(reg + count <= DX9_VS_CONST_CACHED);
    for (u32 i = 0; i < count; ++i) {
        if (!VectorBitsEqual(context->vsConst[reg + i], vectors + 4 * i)) {
            MemCopy(context->vsConst[reg], vectors, count * 4 * sizeof(float));
            DX9_ASSERT_RESULT(context->device->SetVertexShaderConstantF(reg, vectors, count));
            return;
        }
    }
}

void Dx9DrawSetPsConstant (DxContext * context, u32 reg, const float vector[4]) {
    ASSERT(reg < DX9_PS_CONST_CACHED);
    float * cached = context->psConst[reg];
    if (cached[0] == vector[0] && cached[1] == vector[1] && cached[2] == vector[2] && cached[3] == vector[3])
        return;
    MemCopy(cached, vector, 4 * sizeof(float));
    DX9_ASSERT_RESULT(context->device->SetPixelShaderConstantF(reg, vector, 1));
}
