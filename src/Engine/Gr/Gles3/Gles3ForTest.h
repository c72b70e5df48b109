// Gles3ForTest: the Gles3 module's test-only interface; only tests, benchmarks, fuzz seams and the module's own definitions include it.
#pragma once

#include "Base/Rtl/Types.h"
#include "Engine/Gr/Gles3/GlApi.h"
#include "Engine/Gr/Gles3/GlBind.h"
#include "Engine/Gr/Gles3/GlDdi.h"
#include "Engine/Gr/Gles3/GlDraw.h"
#include "Engine/Gr/Gles3/GlShader.h"
#include "Engine/Gr/Gles3/GlShaderCache.h"

//============================================================================
// GlApi.h
//============================================================================
// Test seam: the library file names that the next load uses (null restores libEGL.dll and libGLESv2.dll).
void GlApiTestSetLibraries (const wchar_t * egl, const wchar_t * gles);

//============================================================================
// GlBind.h
//============================================================================
// Test seams: the reference count; forgetting the display while no reference is held, so that the next
// reference initialises again.
u32  GlBindTestRefCount ();
void GlBindTestForget ();

//============================================================================
// GlDdi.h
//============================================================================
// Test seams.
GlContext * GlDdiGetContextForTest (u32 deviceIndex);
unsigned    GlDdiGetSlotCountForTest ();

//============================================================================
// GlDraw.h
//============================================================================
// Test seams: the shader calls the draw makes (GlShaderSelectPass, GlShaderSetupProgram), replaced by a
// test's own; null restores the shader module's.
typedef u32 (*GlDrawSelectPassProc)(GlContext * context, u32 shaderId, u32 pass, const TArray<u32> ** uniforms,
                                    u32 * samplerCount, const u32 ** samplerLayers, u32 * texCoordCount,
                                    const u32 ** texCoords, const u32 ** texTransforms, u32 * passFlags,
                                    bool * lastPass);
typedef bool (*GlDrawSetupProgramProc)(GlContext * context, u32 shaderId, u32 shaderFlags, u32 pass, u32 vertexFormat,
                                       u32 dirLights, u32 pointLights, const void * constants, u32 constantCount,
                                       u32 * uniformLocations);
void GlDrawSetShaderProcsForTest (GlDrawSelectPassProc selectPass, GlDrawSetupProgramProc setupProgram);

//============================================================================
// GlShaderBinary.h
//============================================================================
class CGlShader;

//============================================================================
// TEST SEAMS ONLY
//============================================================================
// The chosen technique's index, 0xFFFFFFFF for none.
u32  GlShaderBinaryGetTechniqueForTest (CGlShader * shader);
// The samplers of a pass that read flipped and the stages that divide by w, as the fragment shader is
// asked for them; false for a pass past the records.
bool GlShaderBinaryGetMasksForTest (CGlShader * shader, u32 pass, u32 * flipMask, u32 * projMask);
// A pass's sampler-block array: [0] the stage count, [1 + s] where stage s's block starts in the array.
const u32 * GlShaderBinaryGetSamplerBlocksForTest (CGlShader * shader, u32 pass);

//============================================================================
// GlShaderCache.h
//============================================================================
// Test seams: the light keys the last generated vertex shader was tried with, in order; the default
// shaders' texts (GL_VERTEX_SHADER or GL_FRAGMENT_SHADER).
u32          GlShaderCacheTriedKeysForTest (const u32 ** keys);
const char * GlShaderCacheDefaultTextForTest (GLenum type);

//============================================================================
// GlShaderStage.h
//============================================================================
// The words of a stage-based shader's compiled pass and their count; null for a pass it does not have.
const u32 * GlShaderStageGetRecordForTest (CGlShader * shader, u32 pass, u32 * wordCount);
// The union of the layer masks of its passes: layers whose textures are sampled upside down.
u32 GlShaderStageGetFlipMaskForTest (CGlShader * shader);
