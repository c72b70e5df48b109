// GlShader: the OpenGL ES 3 back-end's shader objects, the programs they link and the engine uniforms an item needs.
#pragma once

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Hash.h"
#include "Base/Rtl/List.h"
#include "Base/Rtl/Types.h"
#include "Engine/Gr/GrDdi.h"
#include "Engine/Gr/Gles3/GlApi.h"

struct GlContext;

enum {
    GL_SHADER_MAX_STAGES   = 7,
    GL_SHADER_MAX_PASSES   = 8,
    GL_UNIFORM_CACHE_SLOTS = 256, // uniform locations at or past this bypass the value caches
};

// One linked pair of a shader object. The draw code compares uniform values against the caches before it
// uploads: the first for the material shader's own constants, the second for everything else.
struct GlProgramRecord {
    THashLink link;
    GLuint    fragmentShader;
    GLuint    vertexShader;
    GLuint    program;
    float     passValues[GL_UNIFORM_CACHE_SLOTS][4];
    float     values[GL_UNIFORM_CACHE_SLOTS][4];
};

//============================================================================
// Shader objects: one per material shader id; the precompiled kind (GlShaderBinary) and the stage-based
// kind (GlShaderStage) derive from it.
//============================================================================
class CGlShader {
public:
    // Stores itself in the context's shader array (the id must lie inside it) and list.
    CGlShader (GlContext * context, u32 shaderId);
    // Clears its slot, deletes its programs (not the cache's default one) and leaves the list.
    virtual ~CGlShader ();

    // Selects the pass's fragment shader into the draw state and applies its states; 0 when the pass
    // cannot be drawn. uniforms: the material shader's binding list (null for none); samplerLayers: the
    // material layer of each sampler (-1 none); texCoords: per coordinate its generation word (bit 0: a
    // three-dimensional source, 0x100: perturbed; -1 none); texTransforms: per coordinate its transform.
    virtual u32  BeginPass (u32 pass, const TArray<u32> ** uniforms, u32 * samplerCount, const u32 ** samplerLayers,
                            u32 * texCoordCount, const u32 ** texCoords, const u32 ** texTransforms,
                            u32 * passFlags) = 0;
    virtual u32  GetPassCount () = 0;
    // The pass's pixel shader id in the shader cache (-1 for a stage-built one) and its sampler count.
    virtual void GetPassSamplers (u32 pass, u32 * pixelShaderId, u32 * samplerCount) = 0;
    // What the pass's vertex shader depends on: a precompiled vertex shader id or -1 to generate one, the
    // light key feature bits and the texture-coordinate generation words.
    virtual void GetVertexInputs (u32 pass, u32 * vertexShaderId, u32 * features, u32 * texGenCount,
                                  const u32 ** texGen) = 0;
    virtual bool IsReady () = 0;

    TLink                   m_link;       // in the context's shaderList
    GlContext *             m_context;
    u32                     m_shaderId;
    u32                     m_pass;       // the pass BeginPass last selected
    THash<GlProgramRecord>  m_programs;   // by (fragment shader, vertex shader)
};

// The shader object of an id, made on first use.
CGlShader *       GlShaderGet (GlContext * context, u32 shaderId);
// Command 32: DDI_OK when the object can draw, DDI_NOT_SUPPORTED otherwise.
DdiResult         GlShaderObjectCreate (GlContext * context, u32 shaderId);
// Command 28 kind 7; ids beyond the array are ignored.
void              GlShaderDestroy (GlContext * context, u32 shaderId);
// 0 when the shader has no passes or the pass cannot be drawn; else what BeginPass answers.
u32               GlShaderSelectPass (GlContext * context, u32 shaderId, u32 pass, const TArray<u32> ** uniforms,
                                      u32 * samplerCount, const u32 ** samplerLayers, u32 * texCoordCount,
                                      const u32 ** texCoords, const u32 ** texTransforms, u32 * passFlags,
                                      bool * lastPass);
// Per drawn item after its pass is selected: the vertex shader and program, the uniform location table
// (one word per engine uniform id: -1, or vec4 count << 16 | location) and the material constants.
// constants: the item's sorted list of {u32 id, float[4]} entries. False, with one Error line per
// key, when no vertex shader compiles for the item even after every reduction: the draw skips it.
bool              GlShaderSetupProgram (GlContext * context, u32 shaderId, u32 shaderFlags, u32 pass,
                                        u32 vertexFormat, u32 dirLights, u32 pointLights,
                                        const void * constants, u32 constantCount, u32 * uniformLocations);
// The generated vertex shader's key for an item: haze mode (2 without fog or with shader flag 0x100, else
// 1 with haze), the pass's feature bits (plus the wrap term of shader flag 0x800), its point and
// directional light counts.
u32               GlShaderLightKey (const GlContext * context, u32 shaderFlags, u32 features, u32 dirLights,
                                    u32 pointLights);
// The program record of the draw state's fragment and vertex shaders, linked on first use.
GlProgramRecord * GlShaderGetProgram (CGlShader * shader);
// Every shader object, the shader cache and the state objects go (teardown and device updates).
void              GlShaderReleaseAll (GlContext * context);
// Render states, samplers and the fragment uniform block back to their defaults (GlState).
void              GlShaderResetStates (GlContext * context);

// The two kinds of shader object; each stores itself in the shader array and list.
CGlShader *       GlShaderBinaryCreate (GlContext * context, u32 shaderId);
CGlShader *       GlShaderStageCreate (GlContext * context, u32 shaderId);
