// DxShaderChunk: a material's precompiled DX9S chunk read into pass records that both back-ends draw from.
#pragma once

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Types.h"
#include "Engine/Gr/Dx/DxShaderRecord.h"
#include "Engine/Gr/GrDdiUpcall.h"

// Cull modes as the render state takes them (the Direct3D 9 values, which the OpenGL ES back-end translates).
enum : u32 {
    DXCHUNK_CULL_NONE = 1,
    DXCHUNK_CULL_CW   = 2,
    DXCHUNK_CULL_CCW  = 3,
};

// Sampler states and values the anisotropic override reads and writes (Direct3D 9 numbering).
enum : u32 {
    DXCHUNK_SAMP_MINFILTER     = 6,
    DXCHUNK_SAMP_MIPFILTER     = 7,
    DXCHUNK_SAMP_MAXANISOTROPY = 10,
    DXCHUNK_FILTER_NONE        = 0,
    DXCHUNK_FILTER_POINT       = 1,
    DXCHUNK_FILTER_LINEAR      = 2,
    DXCHUNK_FILTER_ANISOTROPIC = 3,
};

// One pass of the chosen technique.
struct DxChunkPass {
    const u8 *  data;               // the pass in the chunk
    u32         cullMode;           // DXCHUNK_CULL_*
    u32         pixelShaderId;      // in the back-end's shader cache
    u32         vertexShaderId;     // 0xFFFFFFFF: generated
    u32         lightKeyBits;
    u32         passFlags;
    TArray<u32> stageWords { 8 };   // per stage, the material layer it binds (-1 none)
    TArray<u32> texGen { 8 };       // per layer, its flag word (the generation word; 0x100 projected)
    TArray<u32> layerSources { 8 }; // per layer, the material layer it reads (-1 none), 0x100 kept
    TArray<u32> samplerBlocks { 32 }; // [0] stage count, [1 + s] where stage s's block starts, then the blocks
    TArray<u32> constMap { 16 };    // for a back-end that hands out constant maps: filled on first use
};

// How a back-end keeps the programs of its passes.
struct DxChunkShaders {
    void * user;    // handed to every call
    u32  (*add)(void * user, const DxShaderRecord * record);
    void (*release)(void * user, u32 id);
    // Null, or false when the device refuses a pass's programs: then no pass is kept.
    bool (*accept)(void * user, const DxChunkPass * pass);
};

// A precompiled material shader's chunk and the passes of its technique.
struct DxChunkPasses {
    const u8 *             data;          // the chunk from its tag on; null when unusable
    u32                    technique;     // 0xFFFFFFFF: none
    u32                    materialFlags;
    u32                    layerMask;     // material layers that are render targets
    u32                    layerCount;    // the material's layers, as layer sources name them
    const i32 *            layers;
    TArray<DxChunkPass *> passes { 4 };
};

// Reads the chunk of the shader, chooses a technique for the quality level among those whose lowest
// versions the two levels reach (0xFFFF reaches all of them), loads its passes and marks the id as held by
// the device; without a pass the set is left unusable. anisotropy: the level folded into the samplers, or 0.
void DxShaderChunkLoad (DxChunkPasses * set, const GrDdiUpcallDevice & core, u32 shaderId, u32 quality, u32 pixelLevel,
                           u32 vertexLevel, u32 anisotropy, const DxChunkShaders & shaders);
// Gives back every program id the passes hold and forgets the passes.
void DxShaderChunkUnload (DxChunkPasses * set, const DxChunkShaders & shaders);
// The chosen technique's pass count as the chunk says it.
u32  DxShaderChunkTechniquePassCount (const DxChunkPasses * set);

// The anisotropic level the device's settings allow precompiled shaders (metric 12 at 1, then the
// strongest of metric 19's bits, else capFlags's), 0 for none.
u32  DxShaderChunkAnisotropy (const GrDdiUpcallDevice & core, u32 capFlags);

enum { DXCHUNK_RENDER_BLOCK_WORDS = 2 + 64 };
// The pass's render-state block copied out (the chunk need not keep it aligned); an empty block when the
// pass has none, so that every state returns to its default. Answers the word count.
u32  DxShaderChunkRenderStates (const DxChunkPass * pass, u32 block[DXCHUNK_RENDER_BLOCK_WORDS]);
// Stage s's sampler block (mask, then values) and its word count.
const u32 * DxShaderChunkSamplerBlock (const DxChunkPass * pass, u32 stage, u32 * count);
// Whether the layer at the stage asks for projected texture coordinates.
bool DxShaderChunkProjected (const DxChunkPass * pass, u32 stage);
// The fog colour a pass draws with under the device's fog colour.
u32  DxShaderChunkFogColor (u32 passFlags, u32 deviceFogColor);
