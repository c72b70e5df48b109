// Dx9Shader: the Direct3D 9 back-end's state blocks and shader objects.
#pragma once

#include "Engine/Gr/Dx9/Dx9Int.h"
#include "Engine/Gr/GrDdi.h"

enum {
    SHADER_RS_COUNT            = 64,
    SHADER_SAMPLER_STATE_COUNT = 32,
    SHADER_TSS_COUNT           = 32,
};

//============================================================================
// Shader objects: one per material shader id; the precompiled kind (Dx9ShaderBinary), the stage-based
// kind (Dx9ShaderStage) and the kind drawn with the material's own programs (Dx9ShaderProgram) derive
// from it.
//============================================================================
class CDx9Shader {
public:
    CDx9Shader (DxContext * context, u32 shaderId);
    // Clears its slot of the context's shader array and leaves the shader list.
    virtual ~CDx9Shader ();

    // Applies the pass's states and answers 1, or 0 when the pass does not exist. The outputs tell the draw
    // code which material constants to load, which textures to bind and how to form texture coordinates.
    virtual u32  SetPass (u32 pass, const u32 ** constMap, u32 * stageCount, const u32 ** stageLayers,
                          u32 * texCoordCount, const u32 ** texGen, const u32 ** texTransform, u32 * passFlags) = 0;
    // 0: the object cannot draw.
    virtual u32  GetPassCount () = 0;
    // What the pass's vertex shader depends on: a precompiled vertex shader id or -1 to generate one, the
    // light key bits from 8 up and the texture-coordinate generation words.
    virtual void GetVertexInfo (u32 pass, u32 * vertexShaderId, u32 * lightKeyBits, u32 * texGenCount,
                                const u32 ** texGen) = 0;
    virtual bool IsReady () = 0;

    TLink       m_link;         // in the context's shaderList
    DxContext * m_context;
    u32         m_shaderId;
};

// The shader object of an id, made on first use.
CDx9Shader * Dx9ShaderGet (DxContext * context, u32 shaderId);
// Command 32: DDI_OK when the object can draw, DDI_NOT_SUPPORTED otherwise.
DdiResult    Dx9ShaderCreate (DxContext * context, u32 shaderId);
// Command 28 kind 7; ids beyond the array are ignored.
void         Dx9ShaderDestroy (DxContext * context, u32 shaderId);
// Every object, then the shader cache (before a device reset and at teardown).
void         Dx9ShaderDestroyAll (DxContext * context);
// The draw code's entry: null when the object has no passes, else what SetPass answers.
u32          Dx9ShaderSetPass (DxContext * context, u32 shaderId, u32 pass, const u32 ** constMap, u32 * stageCount,
                               const u32 ** stageLayers, u32 * texCoordCount, const u32 ** texGen,
                               const u32 ** texTransform, u32 * passFlags, bool * lastPass);
// Per-draw vertex shader binding; fills constReg with the registers of the engine constants.
bool         Dx9ShaderBindVertex (DxContext * context, u32 shaderId, u32 drawFlags, u32 pass, u32 vertexFormat,
                                  u32 dirLights, u32 pointLights, const void * materialConsts, u32 materialConstCount,
                                  u32 * constReg);
// The engine constant id of a constant name, or DX9_ENGINE_CONSTS when it is not one.
u32          Dx9ShaderFindEngineConst (const char * name);

// The three kinds of shader object; each stores itself in the shader array and list.
CDx9Shader * Dx9ShaderBinaryCreate (DxContext * context, u32 shaderId);
CDx9Shader * Dx9ShaderStageCreate (DxContext * context, u32 shaderId);
CDx9Shader * Dx9ShaderProgramCreate (DxContext * context, u32 shaderId);
// Whether the shader's first pass draws with a pixel program of the material's own.
bool         Dx9ShaderIsProgram (DxContext * context, u32 shaderId);

//============================================================================
// State blocks: a mask of the states that differ from the default, then their values
//============================================================================
void Dx9StateSetRender (DxContext * context, u32 state, u32 value);
void Dx9StateApplyRender (DxContext * context, u32 wordCount, const u32 * block);
void Dx9StateApplySampler (DxContext * context, u32 sampler, u32 wordCount, const u32 * block);
void Dx9StateApplyStage (DxContext * context, u32 stage, u32 wordCount, const u32 * block);
// The full reset of the device state and constants (device creation, reset and restore).
void Dx9StateReset (DxContext * context);
// The fixed block the performance overlay draws with.
void Dx9StateOverlay (DxContext * context);
// Defaults; NODEF states have none.
enum : u32 { NODEF = 0xFFFFFFFF };
u32  Dx9StateDefaultRender (u32 state);
u32  Dx9StateDefaultSampler (u32 state);
u32  Dx9StateDefaultStage (u32 stage, u32 state);
