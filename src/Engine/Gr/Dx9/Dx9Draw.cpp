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
#include "Engine/Gr/Dx/DxBatch.h"
#include "Engine/Gr/GrDdiUpcall.h"
#include "Engine/Gr/GrLight.h"
#include "Engine/Gr/GrMatrix.h"
#include "Engine/Gr/GrPerf.h"

#include <math.h>

// Texture coordinates of one pass.
#define DRAW_MAX_TEXCOORDS 7

//============================================================================
// Draw items, reused by every batch
//============================================================================
// An item's vertices and indices are DxBufferAlloc records; dynamicVertices says it is skinned on the processor.
typedef DxBatchItem DxDrawItem;

static DxBatch s_batch;
// The shader record whose pass states the device holds, forgotten after each batch.
static const DdiCmdBatchShader * s_shaderRecord;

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
    DxBatchLightStore(&context->lights[cmd.lightId], cmd.data);
    return DDI_OK;
}

//============================================================================
// Preparation: the batch's items, grouped and chained by vertex format
//============================================================================
static void PrepareItem (void * param, DxDrawItem * item, bool dynamicSet) {
    DxContext *             context = (DxContext *)param;
    const DdiCmdBatchDraw & draw    = *item->draw;
    ASSERT_TEXT(item->shader, "selected->shader");
    u32             skinned  = 0;
    DxBufferAlloc * vertices = nullptr;
    DxBufferAlloc * indices  = nullptr;
    if (dynamicSet)
        Dx9BufferGetDynaset(context, draw, &skinned, &item->fvf, &vertices, &indices, &item->vertexCount);
    else
        Dx9BufferGetGeoset(context, item->shader->shaderFlags, draw, &skinned, &item->fvf, &vertices, &indices,
                           &item->vertexCount);
    item->dynamicVertices = skinned;
    item->vertices        = vertices;
    item->indices         = indices;
}

//============================================================================
// Drawing one item
//============================================================================
static void BindTextures (DxContext * context, const DxDrawItem & item, const DxDrawPass & pass,
                          DxBatchCounts * counts) {
    u32 ids[SHADER_GEN_MAX_TEXGEN + 1];
    ASSERT(item.material);
    ASSERT(pass.stageCount <= arrsize(ids));
    DxBatchMaterialTextures(context, *item.material, pass.stageCount, pass.stageLayers, ids);
    Dx9TexBind(context, pass.stageCount, ids, item.material->nearestDepth);
    DxBatchCountBind(counts, pass.pass);
}

static void GatherLights (DxContext * context, const DxDrawItem & item) {
    DxDrawState & state  = context->draw;
    state.dirLightCount  = 0;
    state.omniLightCount = 0;
    const bool lit       = (item.shader->shaderFlags & DX_BATCH_SHADER_LIT) && !(item.fvf & D3DFVF_DIFFUSE);
    if (!lit)
        return;
    DxBatchGatherLights(context->lights, item.draw->lightMask, !(item.draw->materialFlags & DX_BATCH_ITEM_NO_DIRECTIONAL),
                        state.dirLights, &state.dirLightCount, state.omniLights, &state.omniLightCount, state.ambient);
}

static void SetLightConstants (DxContext * context) {
    const DxDrawState & state = context->draw;
    DxBatchLightVectors(context->lights, state.dirLights, state.dirLightCount, state.omniLights, state.omniLightCount,
                        state.ambient, [context](u32 id, const float * vector) { SetWanted(context, id, vector); });
}

static void SetDepthStates (DxContext * context, const DxDrawItem & item, const DxDrawPass & pass) {
    DxDrawState &      state = context->draw;
    const DxBatchDepth depth = DxBatchDepthRules(context->depthDisabled != 0, pass.pass, pass.passFlags,
                                                 item.shader->shaderFlags, item.draw->materialFlags);

    static const u32 s_funcs[] = { D3DCMP_ALWAYS, D3DCMP_LESSEQUAL, D3DCMP_EQUAL };
    const u32        func      = s_funcs[depth.func];
    if (func != state.depthFunc) {
        SetRender(context, D3DRS_ZFUNC, func);
        state.depthFunc = func;
    }

    const u32 write = depth.write;
    if (write != state.depthWrite) {
        SetRender(context, D3DRS_ZWRITEENABLE, write);
        state.depthWrite = write;
    }

    const u32 test = depth.test;
    if (test != state.depthTest) {
        SetRender(context, D3DRS_ZENABLE, test ? D3DZB_TRUE : D3DZB_FALSE);
        state.depthTest = test;
    }

    // One step of a 16-bit depth buffer per pass towards the eye.
    const float bias = depth.offsetPasses ? (float)depth.offsetPasses / -65535.0f : 0.0f;
    u32         biasBits;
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
        GrDdiUpcall::GetTransform(context, draw.transformId, state.view, state.proj, state.eye);
        const bool planesOffDevice = (context->info.compatFlags & COMPAT_NO_CLIP_PLANES) != 0;
        if (context->clipPlanes && planesOffDevice) {
            ASSERT(context->clipPlanes == 1);
            DxBatchFoldClipPlane(state.view, state.proj, DeviceClipPlane(context));
        }
        DxBatchMat4Multiply(state.viewProj, state.view, state.proj);
        state.transformId = draw.transformId;
        if (context->clipPlanes && !planesOffDevice && context->frustumId != draw.transformId) {
            // Planes are carried by the transposed inverse of the matrix that carries points.
            float toClip[16];
            GrMatrix4Invert(state.viewProj, toClip);
            DxBatchMat4Transpose(toClip, toClip);
            Dx9DevSetFrustumClip(context, draw.transformId, toClip);
        }
    }

    const auto setMatrix = [context] (u32 id, const float * m, u32) { SetWanted(context, id, m); };
    DxBatchViewMatrices(state.view, state.proj, state.viewProj, setMatrix);

    float world[16] = { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 };
    if (!item.dynamicVertices) {
        u32           groupCount = 0;
        const float * forms      = nullptr;
        GrDdiUpcall::GetSubmodelTransforms4x4(context, draw.modelId, draw.submodel, &groupCount, &forms);
        ASSERT(groupCount);
        MemCopy(world, forms, sizeof(world));
        u32 regWord = state.constReg[SHADER_CONST_BONES];
        if (regWord != 0xFFFFFFFF) {
            // Each bone as the three rows a column-vector 3 x 4 matrix has: the 4 x 4 forms' first three columns.
            static TArray<float> s_bones { 64 };
            s_bones.SetCount(12 * groupCount);
            DxBatchBoneRows(forms, groupCount, s_bones.Data());
            Dx9DrawSetVsConstants(context, (regWord & 0xFFFF) | (3 * groupCount) << 16, s_bones.Data());
        }
    }

    SetWanted(context, SHADER_CONST_CAMERA_POSITION, state.eye);
    DxBatchWorldMatrices(world, state.view, state.viewProj, setMatrix);
}

static void SetMaterialConstants (DxContext * context, const DxDrawItem & item, const DxDrawPass & pass) {
    const DxDrawState & state = context->draw;
    const u32           pairs = pass.constMap[0];
    for (u32 i = 0; i < pairs; ++i) {
        const u32 semantic = pass.constMap[1 + 2 * i];
        const u32 reg      = pass.constMap[2 + 2 * i] & 0xFFFF;
        ASSERT(reg < DX9_PS_CONST_CACHED);
        float value[4];
        if (DxBatchPassConstant(context, semantic, *item.draw, state.dirLights, state.dirLightCount, state.ambient,
                                DeviceFogColor(context), value))
            Dx9DrawSetPsConstant(context, reg, value);
    }
}

static void SetTexCoordMatrices (DxContext * context, const DxDrawItem & item, const DxDrawPass & pass) {
    u32 sourceCoords3d[DRAW_MAX_TEXCOORDS];
    ASSERT_TEXT(pass.texCoordCount <= arrsize(sourceCoords3d), "selected->texCoordCount <= arrsize(sourceCoords3d)");
    for (u32 i = 0; i < pass.texCoordCount; ++i)
        sourceCoords3d[i] = (pass.texGen[i] >> 16) & 1;
    const float * matrices = nullptr;
    GrDdiUpcall::GetModelTransformsEx(context, item.draw->modelId, pass.texCoordCount, pass.texTransform,
                                      sourceCoords3d, &matrices);
    for (u32 i = 0; i < pass.texCoordCount; ++i) {
        if (pass.texTransform[i] == 0xFFFFFFFF)
            continue;
        float t[16];
        DxBatchMat4Transpose(t, matrices + 16 * i);
        SetWanted(context, SHADER_CONST_TEX_TRANS + i, t);
    }
}

static void SetBumpMatrices (DxContext * context, const DxDrawItem & item, const DxDrawPass & pass) {
    const float * matrices = nullptr;
    GrDdiUpcall::GetModelTransforms(context, item.draw->modelId, pass.texCoordCount, pass.texTransform, &matrices);
    for (u32 stage = 0; stage < pass.texCoordCount; ++stage) {
        const u32 word = pass.texTransform[stage];
        if (word == 0xFFFFFFFF || !(word & 0x100))
            continue;
        // Model data: a marker or an entry out of range is reported once per model and made harmless.
        float entries[4];
        if (!DxBatchBumpMatrix(item.draw->modelId, matrices + 4 * stage, entries))
            continue;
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
static bool DrawItem (DxContext * context, const DxDrawItem & item, const DxDrawPass & pass, DxBatchCounts * counts) {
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

    if (shaderFlags & DX_BATCH_SHADER_LIT)
        SetLightConstants(context);

    u32 colorWrite = (pass.passFlags & DX_BATCH_PASS_NO_COLOR_WRITE)     ? 0
                     : (pass.passFlags & DX_BATCH_PASS_ALPHA_WRITE_ONLY) ? D3DCOLORWRITEENABLE_ALPHA
                                                                     : 0xF;
    if (colorWrite != state.colorWriteMask) {
        SetRender(context, D3DRS_COLORWRITEENABLE, colorWrite);
        state.colorWriteMask = colorWrite;
    }

    if ((shaderFlags & DX_BATCH_SHADER_FACTOR_ZERO) && state.textureFactor) {
        state.textureFactor = 0;
        SetRender(context, D3DRS_TEXTUREFACTOR, 0);
    }
    else if ((shaderFlags & DX_BATCH_SHADER_FACTOR_ITEM_COLOR) && draw.color != state.textureFactor) {
        state.textureFactor = draw.color;
        SetRender(context, D3DRS_TEXTUREFACTOR, draw.color);
    }
    float color[4];
    DxBatchColorToVector(draw.color, color);
    SetWanted(context, SHADER_CONST_MODEL_COLOR, color);

    u32 fogMultisample = (draw.materialFlags & (DX_BATCH_ITEM_NO_FOG | DX_BATCH_ITEM_NO_MULTISAMPLE)) |
                         (DeviceFogOff(context) ? (u32)DX_BATCH_ITEM_NO_FOG : 0u);
    u32 changed = fogMultisample ^ state.fogMultisample;
    if (changed & DX_BATCH_ITEM_NO_FOG)
        SetRender(context, D3DRS_FOGENABLE, !(fogMultisample & DX_BATCH_ITEM_NO_FOG));
    if ((changed & DX_BATCH_ITEM_NO_MULTISAMPLE) && DeviceMultisampled(context))
        SetRender(context, D3DRS_MULTISAMPLEANTIALIAS, !(fogMultisample & DX_BATCH_ITEM_NO_MULTISAMPLE));
    state.fogMultisample = fogMultisample;

    SetDepthStates(context, item, pass);

    SetWanted(context, SHADER_CONST_HAZE_COLOR, DeviceFogColor(context));
    SetWanted(context, SHADER_CONST_HAZE_HEIGHT, DeviceHazeParams(context));
    SetWanted(context, SHADER_CONST_HAZE_PARAMS, DeviceFogParams(context));

    SetMatrices(context, item);

    if (pass.constMap)
        SetMaterialConstants(context, item, pass);

    if (state.constReg[SHADER_CONST_TIME] != 0xFFFFFFFF) {
        float       t    = DxBatchTimeSeconds(TimeGetReal64());
        const float v[4] = { t, t, t, t };
        SetWanted(context, SHADER_CONST_TIME, v);
    }

    if (pass.passFlags & DX_BATCH_PASS_TEXCOORD_MATRICES)
        SetTexCoordMatrices(context, item, pass);
    if (pass.passFlags & DX_BATCH_PASS_BUMP_MATRICES)
        SetBumpMatrices(context, item, pass);

    DxBufferAlloc * vertices = (DxBufferAlloc *)item.vertices;
    DxBufferAlloc * indices  = (DxBufferAlloc *)item.indices;
    Dx9BufferSetVertices(context, &state, vertices);
    u32     vertexFirst, vertexCount;
    HRESULT result;
    Dx9BufferGetRange(vertices, &vertexFirst, &vertexCount);
    if (indices) {
        u32 indexFirst, indexCount;
        Dx9BufferSetIndices(context, &state, indices);
        Dx9BufferGetRange(indices, &indexFirst, &indexCount);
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
// What the walk's steps share.
struct DxDrawWalk {
    DxContext *  context;
    DxDrawPass   selected;
    DxBatchCounts counts;
};

static bool WalkSelect (void * param, const DdiCmdBatchShader * shader, u32 pass, bool * lastPass) {
    DxDrawWalk * walk = (DxDrawWalk *)param;
    walk->selected    = {};
    DxDrawPass & sel  = walk->selected;
    sel.shader        = shader;
    sel.pass          = pass;
    return Dx9ShaderSetPass(walk->context, shader->shaderId, pass, &sel.constMap, &sel.stageCount, &sel.stageLayers,
                            &sel.texCoordCount, &sel.texGen, &sel.texTransform, &sel.passFlags, lastPass) != 0;
}

static void WalkDraw (void * param, const DxBatchItem & item, bool) {
    DxDrawWalk * walk = (DxDrawWalk *)param;
    DrawItem(walk->context, item, walk->selected, &walk->counts);
}

static bool WalkStopped (void * param) {
    const DxContext * context = ((const DxDrawWalk *)param)->context;
    return context->devLost || context->resetPending;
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

    DxBatchPrepare(&s_batch, cmd, PrepareItem, context);
    if (s_batch.first < 0)
        return DDI_OK;
    if (context->resetPending)
        return DDI_DRIVER_FAILED;

    DxDrawWalk walk              = {};
    walk.context                 = context;
    context->drawInBatch         = 1;
    const DxBatchWalkProcs procs = { WalkStopped, WalkSelect, WalkDraw };
    DxBatchWalk(s_batch, procs, &walk);
    Unbind(context);

    DxBatchReportCounts(context, walk.counts);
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
    // A made or reset device has fog off and multisampling on: remembering fog on instead would leave the
    // first fogged item, and every one after it, drawn without fog.
    state.fogMultisample = DX_BATCH_ITEM_NO_FOG;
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
