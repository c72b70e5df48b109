// DxShaderPass: pass records of stage-based shaders, compiled from the planner's stage definitions for both back-ends.
#pragma once

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Types.h"
#include "Engine/Gr/GrDdiUpcall.h"

enum {
    DX_STAGE_MAX_STAGES = 7, // the closing entry included
    DX_STAGE_MAX_PASSES = 8,
};

// Pass flags of a compiled record, as the draw code reads them.
enum : u32 {
    DX_PASS_CULL_FORCED    = 0x4,
    DX_PASS_CULL_CW_FORCED = 0x8,
    DX_PASS_DEPTH_EQUAL    = 0x10,
    DX_PASS_TRANSFORM_FLAG = 0x400,
    DX_PASS_TRANSFORM      = 0x800,
    DX_PASS_HALF_TEXEL     = 0x1000, // OpenGL ES only: coordinates move half a texel
};

// What the back-ends do differently while they compile the same records.
struct DxStagePassParams {
    GrDdiUpcallDevice core; // whose stages are read and whose display mode's filtering metric counts
    u32  budget;      // the first stage budget of a pass, the closing entry included
    u32  stageLimit;  // texture stages the device draws at once; a pass needing more is planned again
    u32  anisotropy;  // the maximum anisotropy of an anisotropic stage; 0: the device filters no stage so
    u32  trilinear;   // the device's trilinear setting
    bool refuseBump;  // the device's stages cannot bump-map (op 23)
    bool halfTexel;   // the upcall's pass flag bit 31 becomes DX_PASS_HALF_TEXEL
    // The back-end's state defaults: only values that differ from them are stored.
    u32 (*renderDefault)(u32 state);
    u32 (*samplerDefault)(u32 state);
    u32 (*stageDefault)(u32 stage, u32 state);
};

// Every pass of one stage-based shader. A record: blend op, pass flags, light word, then n generation, n
// texture and n transform words (n stages, the closing entry included), the texture-stage and sampler
// block of each stage, the render-state block.
struct DxStagePasses {
    u32         stageCount[DX_STAGE_MAX_PASSES];
    u32         stateOffset[DX_STAGE_MAX_PASSES];
    TArray<u32> data { 64 };
    u32         passCount; // 0 until the last pass compiled: the shader cannot draw
    u32         layerMask; // every pass's layer mask
};

// Builds the passes of a shader id from pass 0 until the last one or the first that no budget compiles.
void DxShaderPassBuild (DxStagePasses * passes, u32 shaderId, const DxStagePassParams & params);

// Where a pass's words lie; pass below passCount.
inline const u32 * DxShaderPassRecord (const DxStagePasses & passes, u32 pass) {
    return passes.data.Data() + passes.stateOffset[pass];
}
inline const u32 * DxShaderPassTexGen (const u32 * record) {
    return record + 3;
}
// A pass's whole record and its length in words; null for a pass at or beyond passCount.
inline const u32 * DxShaderPassRecordWords (const DxStagePasses & passes, u32 pass, u32 * wordCount) {
    if (pass >= passes.passCount)
        return nullptr;
    const u32 end = pass + 1 < passes.passCount ? passes.stateOffset[pass + 1] : passes.data.Count();
    *wordCount    = end - passes.stateOffset[pass];
    return DxShaderPassRecord(passes, pass);
}
// What a pass's vertex shader is built from: its light word and its stages' generation words, the closing
// entry left out. Pass below passCount.
inline void DxShaderPassVertexInputs (const DxStagePasses & passes, u32 pass, u32 * lightWord, u32 * texGenCount,
                                      const u32 ** texGen) {
    const u32 * record = DxShaderPassRecord(passes, pass);
    *lightWord         = record[2];
    *texGenCount       = passes.stageCount[pass] - 1;
    *texGen            = DxShaderPassTexGen(record);
}
inline const u32 * DxShaderPassTextures (const u32 * record, u32 stageCount) {
    return record + 3 + stageCount;
}
inline const u32 * DxShaderPassTransforms (const u32 * record, u32 stageCount) {
    return record + 3 + 2 * stageCount;
}
// Stage 0's texture-stage block; the blocks follow one another, the render-state block after the last.
inline const u32 * DxShaderPassBlocks (const u32 * record, u32 stageCount) {
    return record + 3 + 3 * stageCount;
}
// Words of a one-mask block (texture-stage or sampler) and of the two-mask render-state block.
inline u32 DxShaderPassBlockWords (const u32 * block) {
    return 1 + (u32)__builtin_popcount(block[0]);
}
inline u32 DxShaderPassRenderWords (const u32 * block) {
    return 2 + (u32)__builtin_popcount(block[0]) + (u32)__builtin_popcount(block[1]);
}

// The draw code's pass flags that follow from the pass number and the shader flags alone.
u32 DxShaderPassFlags (u32 pass, u32 shaderFlags);
// Appends the render-state block (two masks, then the values that differ from renderDefault) of a pass
// closed by blend op `op`: the frame blend, alpha test, culling, fill and stencil.
void DxShaderPassRenderBlock (TArray<u32> * out, i32 op, bool raisedRef, u32 shaderFlags, u32 closeTexFlags,
                              u32 (*renderDefault)(u32 state));

// The ARGB colour a pass closed by blendOp fogs towards; deviceFog when the blend keeps the device's.
u32 DxShaderPassFogColor (u32 blendOp, u32 deviceFog);
