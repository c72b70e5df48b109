// GrMat: materials: texture layers with the shader that combines them, their flags and sort order, interned and shared by everything that draws.
#pragma once

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Types.h"
#include "Engine/Gr/GrDev.h"
#include "Engine/Gr/GrProgram.h"

class CIGrTexture;
class CIGrMaterial;

#define GR_MATERIAL_KEY HANDLE_KEY('g', 'r', 'm', 't')

// Sort groups: the renderer draws group by group, 1 to 16; 0 asks the create
// call to choose.
enum : u32 {
    GR_SORT_DEFAULT = 0,
    GR_SORTS        = 17,
};

// Material flags the graphics core itself reads; the others select
// fixed-function state that the back-ends apply.
enum : u32 {
    GR_MATERIAL_WAIT_FOR_TEXTURES = 0x2,     // ready only once every texture is loaded
    GR_MATERIAL_DISABLE_CULLING   = 0x80,
    GR_MATERIAL_HALF_COLOR        = 0x2000,  // draws halve each channel of the submodel colour
    GR_MATERIAL_SORT_12           = 0x100000,
    GR_MATERIAL_SORT_13           = 0x200000,
    GR_MATERIAL_SORT_14           = 0x400000,
};

//============================================================================
// Creation (interactive context only). Arrays are indexed by layer, stage or
// pass; the optional ones may be null (all zeros).
//============================================================================
// Layer 0's op is the frame blend; layers below the highest load layer are dropped.
HGrMaterial GrMaterialCreate (
    unsigned            layerCount,
    const HGrTexture    texture[],
    const i32           texOp[],
    const u32           texFlags[],      // optional
    const i32           texArray[],      // optional
    const i32           texTransform[],  // optional
    u32                 flags,
    u32                 sortOrder
);

// A null texture handle gives its stage no texture (texture layer -1).
HGrMaterial GrMaterialCreatePasses (
    unsigned            passCount,
    const i32           bufferOp[],
    const unsigned      stageCount[],
    unsigned            stageTotalCount,
    const u32           texArg[],
    const HGrTexture    texture[],
    const i32           texColorOp[],
    const i32           texAlphaOp[],
    const u32           texFlags[],      // optional
    const i32           texArray[],      // optional
    const i32           texTransform[],  // optional
    u32                 flags,
    u32                 sortOrder
);

// textureCount[pass] textures per pass, in pass order; vertexProgram and any
// of its entries may be null.
HGrMaterial GrMaterialCreateWithProgram (
    unsigned                    passCount,
    const HGrMaterialProgram    pixelProgram[],
    const HGrMaterialProgram    vertexProgram[],
    const unsigned              textureCount[],
    const HGrTexture            texture[],
    const u32                   texFlags[],      // optional
    const i32                   texArray[],      // optional
    const i32                   texTransform[],  // optional
    const i32                   frameBlend[],
    u32                         flags,
    u32                         sortOrder
);

// Material bytes (a material file's contents) in memory; bound at once.
HGrMaterial GrMaterialCreateFromData (
    u32                 bytes,
    const void *        data,
    unsigned            textureCount,
    const HGrTexture    texture[],
    unsigned            texTransformCount,
    const i32           texTransform[],
    u32                 flags
);

// A material file by path or archive-id path; its bytes may arrive later.
HGrMaterial GrMaterialLoad (
    const wchar_t *     filename,
    unsigned            textureCount,
    const HGrTexture    texture[],
    unsigned            texTransformCount,
    const i32           texTransform[],
    u32                 flags
);

void GrMaterialClose (HGrMaterial material);

//============================================================================
// Queries. Each binds a material made from bytes or a file on first use.
//============================================================================
bool GrMaterialIsReady (HGrMaterial material);
bool GrMaterialIsValid (HGrMaterial material);
void GrMaterialGetDrawInfo (HGrMaterial material, u32 * shaderId, u32 * shaderFlags, u32 * textureSetId, u32 * flags,
                            u32 * sortOrder);
u32  GrMaterialGetTexArrayRange (HGrMaterial material);
u32  GrMaterialGetTexTransformRange (HGrMaterial material);

// One non-blocking load step on every pending material file; the device
// calls it at the end of every frame.
void GrMaterialPollFiles ();

//============================================================================
// Object level, for models, fonts and debug drawing
//============================================================================
// Asserts "ptr" for a handle that is not a material.
CIGrMaterial * IGrMaterialFromHandle (HGrMaterial material);
void           IGrMaterialAddRef (CIGrMaterial * material);
void           IGrMaterialRelease (CIGrMaterial * material);

// As GrMaterialCreate over texture objects, without the layer trimming; one
// reference for the caller.
CIGrMaterial * GrMaterialCreateFromTextures (
    unsigned            layerCount,
    CIGrTexture * const texture[],
    const i32           texOp[],
    const u32           texFlags[],      // optional
    const i32           texArray[],      // optional
    const i32           texTransform[],  // optional
    u32                 flags,
    u32                 sortOrder
);

bool GrMaterialObjIsReady (CIGrMaterial * material);
bool IGrMaterialIsValid (CIGrMaterial * material);
void IGrMaterialGetDrawInfo (CIGrMaterial * material, u32 * shaderId, u32 * shaderFlags, u32 * textureSetId,
                             u32 * flags, u32 * sortOrder);
u32  IGrMaterialGetTexArrayRange (CIGrMaterial * material);
u32  IGrMaterialGetTexTransformRange (CIGrMaterial * material);
// For each drawn submodel: the textures the shader uses at the device's
// quality level (0 to 3) count as used at that depth.
void GrMaterialMarkTexturesUsed (CIGrMaterial * material, u32 deviceIndex, u32 qualityLevel, float depth);
// The texture ids GrMaterialMarkTexturesUsed marks, appended to ids; they
// stay the same while the texture generation and the quality level do.
void GrMaterialGetUsedTextureIds (CIGrMaterial * material, u32 qualityLevel, TArray<u32> * ids);

//============================================================================
// Back-end upcall 0: the current data ids of a texture set's layers.
//============================================================================
void GrDdiGetMaterialData (u32 textureSetId, u32 * count, const u32 ** ids);
