// GrShader: material shaders, the device-independent stage and pass description that back-ends ask for one pass at a time.
#pragma once

#include "Base/Rtl/Types.h"
#include "Engine/Gr/GrStage.h"

class CIGrShader;
class CIGrMaterialData;
class CIGrMaterialProgram;

// Shader flags that come from the material and make part of its identity;
// the others are derived from the stages.
#define GR_SHADER_IDENTITY_MASK     0xB381B9FEu
enum : u32 {
    GR_SHADER_BUMP              = 0x4000,
    GR_SHADER_CONSTANT_ARG      = 0x20000,
    GR_SHADER_DXTL              = 0x40000,
    GR_SHADER_VERTEX_ARG        = 0x80000,
    GR_SHADER_GENERATED_COORDS  = 0x100000,
    GR_SHADER_SORTED_BLEND      = 0x400000,
    GR_SHADER_TRANSLUCENT       = 0x4000000,
    GR_SHADER_NOT_REPLACING     = 0x8000000,
    GR_SHADER_PROGRAM           = 0x10000000,
    GR_SHADER_VERTEX_PROGRAM    = 0x20000000,
    GR_SHADER_NEW_PASS          = 0x40000000,
};

// Each creation returns the shader with one reference for the caller;
// an equal shader made earlier is shared.

// Layer 0's op is the frame blend, the others stage ops. texArray,
// texTransform and texFlags may be null (zeros).
CIGrShader * IGrShaderCreateLayers (
    u32             flags,
    u32             renderTargetMask,
    unsigned        layerCount,
    const i32       texOp[],
    const i32       texArray[],
    const i32       texTransform[],
    const u32       texFlags[]
);

// Stages of every pass in order, stagesPerPass[p] of pass p. texFlags,
// texArray and texTransform may be null (zeros).
CIGrShader * IGrShaderCreatePasses (
    u32             flags,
    u32             renderTargetMask,
    unsigned        passCount,
    const unsigned  stagesPerPass[],
    const i32       bufferOp[],
    const u32       texArg[],
    const i32       texColorOp[],
    const i32       texAlphaOp[],
    const u32       texFlags[],
    const i32       texIndex[],
    const i32       texArray[],
    const i32       texTransform[]
);

// Textures of every pass in order, texturesPerPass[p] of pass p; each pass
// has a pixel program and optionally a vertex program (vertex or its entries
// may be null). The shader holds a reference on each program.
CIGrShader * IGrShaderCreateWithProgram (
    u32                         flags,
    u32                         renderTargetMask,
    unsigned                    passCount,
    const unsigned              texturesPerPass[],
    const i32                   frameBlend[],
    CIGrMaterialProgram * const pixel[],
    CIGrMaterialProgram * const vertex[],
    const u32                   texFlags[],
    const i32                   texArray[],
    const i32                   texTransform[]
);

// Over material data (one reference taken): the stages come from the data,
// the caller's texture-transform list maps the data's transform entries.
// Equal when the data, the identity bits of the flags and the transform
// lists are.
CIGrShader * IGrShaderCreateData (
    u32                 flags,
    u32                 renderTargetMask,
    CIGrMaterialData *  data,
    unsigned            texTransformCount,
    const i32           texTransform[]
);
// Data shaders only: the data, the caller's transform list, and what binding
// learns from the data (flags added, the coordinate-set range).
CIGrMaterialData * IGrShaderGetData (const CIGrShader * shader);
unsigned           IGrShaderGetTransformList (const CIGrShader * shader, const i32 ** texTransform);
void               IGrShaderBindData (CIGrShader * shader, u32 addFlags, u32 texArrayRange);

void IGrShaderAddRef (CIGrShader * shader);
void IGrShaderRelease (CIGrShader * shader);
u32  IGrShaderGetId (const CIGrShader * shader);
u32  IGrShaderGetFlags (const CIGrShader * shader);
u32  IGrShaderGetRenderTargetMask (const CIGrShader * shader);
u32  IGrShaderGetTexArrayRange (const CIGrShader * shader);
u32  IGrShaderGetTransformRange (const CIGrShader * shader);
// True only for shaders built from material data or a material file.
bool IGrShaderIsBinary (const CIGrShader * shader);
// The layers a shader reads at a device quality level (0 to 3).
u32  IGrShaderGetTextureMask (const CIGrShader * shader, u32 qualityLevel);

// Back-end upcalls (23, 26, 29). On entry stageCount[pass] is how many
// records the caller can take; a pass that does not fit yields the two
// default records and 0.
u32 GrDdiGetShaderPassData (
    u32             shaderId,
    u32             pass,
    u32             stageCount[],
    GrStageRecord   records[],
    u32 *           shaderFlags,
    u32 *           renderTargetMask,
    u32 *           lastPass
);
const void * GrDdiGetShaderStages (
    u32             shaderId,
    u32             tag,
    u32 *           shaderFlags,
    u32 *           renderTargetMask,
    u32 *           texTransformCount,
    const i32 **    texTransform
);
u32 GrDdiShaderIsBinary (u32 shaderId);
