// Dx9Draw: the Direct3D 9 back-end's draw batches and lights, the draw state and the shader constant caches.
// LEAST STAND-IN: batches and lights are not on the device yet and answer 9; the draw state and the constant
// caches are whole.
#include "Engine/Gr/Dx9/Dx9Draw.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Gr/Dx9/Dx9Bind.h"

DdiResult Dx9DrawBatch (DxContext *, const DdiCmdDrawBatch &) {
    return DDI_UNKNOWN_COMMAND;
}

DdiResult Dx9DrawSetLight (DxContext *, const DdiCmdSetLight &) {
    return DDI_UNKNOWN_COMMAND;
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
