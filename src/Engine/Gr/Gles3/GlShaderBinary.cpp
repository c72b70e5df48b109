// GlShaderBinary: precompiled material shaders: a technique of a material's DX9S chunk, its passes registered with the shader cache.
#include "Engine/Gr/Gles3/Gles3ForTest.h"

#include "Base/Rtl/Assert.h"
#include "Engine/Gr/Dx/DxShaderChunk.h"
#include "Engine/Gr/Gles3/GlDdi.h"
#include "Engine/Gr/Gles3/GlShader.h"
#include "Engine/Gr/Gles3/GlShaderCache.h"
#include "Engine/Gr/Gles3/GlState.h"

// The render states set here besides a pass's own block (Direct3D 9 numbering, as GlState takes them).
enum : u32 {
    GLBIN_RS_CULLMODE = 22,
    GLBIN_RS_FOGCOLOR = 34,
};

// GL shading reads every technique's bytecode through the translator, so the lowest shader versions a
// technique names never rule it out.
enum : u32 {
    GLBIN_ANY_VERSION = 0xFFFF,
};

namespace {

class CGlShaderBinary : public CGlShader {
public:
    CGlShaderBinary (GlContext * context, u32 shaderId) : CGlShader(context, shaderId) {}
    ~CGlShaderBinary () override;

    u32  BeginPass (u32 pass, const TArray<u32> ** uniforms, u32 * samplerCount, const u32 ** samplerLayers,
                    u32 * texCoordCount, const u32 ** texCoords, const u32 ** texTransforms, u32 * passFlags) override;
    u32  GetPassCount () override { return m_set.passes.Count(); }
    void GetPassSamplers (u32 pass, u32 * pixelShaderId, u32 * samplerCount) override;
    void GetVertexInputs (u32 pass, u32 * vertexShaderId, u32 * features, u32 * texGenCount,
                          const u32 ** texGen) override;
    bool IsReady () override { return m_set.technique != (u32)-1; }

    DxChunkShaders Shaders () const;
    void          Masks (const DxChunkPass * pass, u32 * flipMask, u32 * projMask) const;

    DxChunkPasses m_set = {};
};

} // namespace

//============================================================================
// Loading
//============================================================================
static u32 GlBinAdd (void * user, const DxShaderRecord * record) {
    return GlShaderCreate(((GlContext *)user)->shaderCache, record);
}

// The cache may already be gone when the device tears down.
static void GlBinRelease (void * user, u32 id) {
    GlContext * context = (GlContext *)user;
    if (context->shaderCache)
        GlShaderRelease(context->shaderCache, id);
}

// A program the driver refuses still draws here: the cache stands its magenta default in for it.
DxChunkShaders CGlShaderBinary::Shaders () const {
    return DxChunkShaders{m_context, GlBinAdd, GlBinRelease, nullptr};
}

CGlShaderBinary::~CGlShaderBinary () {
    DxShaderChunkUnload(&m_set, Shaders());
}

CGlShader * GlShaderBinaryCreate (GlContext * context, u32 shaderId) {
    // The base object takes its slot of the shader array and joins the shader list.
    CGlShaderBinary * shader  = new CGlShaderBinary(context, shaderId);
    u32               quality = context->shaderQuality > 0 ? (u32)context->shaderQuality : 0;
    const GrDdiUpcallDevice core    = { context->upcalls, context->deviceIndex };
    DxShaderChunkLoad(&shader->m_set, core, shaderId, quality, GLBIN_ANY_VERSION, GLBIN_ANY_VERSION,
                      DxShaderChunkAnisotropy(core, context->adapterFlags), shader->Shaders());
    return shader;
}

//============================================================================
// Drawing
//============================================================================
// Render-target textures come out of GL upside down, and GL has no projected texture-stage state: both are
// compiled into the fragment shader.
void CGlShaderBinary::Masks (const DxChunkPass * pass, u32 * flipMask, u32 * projMask) const {
    u32 flip = 0, proj = 0;
    u32 stages = pass->stageWords.Count();
    for (u32 s = 0; s < stages; ++s) {
        u32 layer = pass->stageWords[s];
        if (layer != 0xFFFFFFFF && layer < 32 && (m_set.layerMask & (1u << layer)))
            flip |= 1u << s;
        if (DxShaderChunkProjected(pass, s))
            proj |= 1u << s;
    }
    *flipMask = flip;
    *projMask = proj;
}

u32 CGlShaderBinary::BeginPass (u32 index, const TArray<u32> ** uniforms, u32 * samplerCount,
                                const u32 ** samplerLayers, u32 * texCoordCount, const u32 ** texCoords,
                                const u32 ** texTransforms, u32 * passFlags) {
    if (index >= m_set.passes.Count())
        return 0;
    ASSERT_TEXT(m_set.data, "m_data");
    ASSERT_TEXT(m_set.technique != (u32)-1, "m_technique != (unsigned)-1");
    ASSERT_TEXT(index < DxShaderChunkTechniquePassCount(&m_set), "index < technique->passCount");
    GlContext *    context = m_context;
    DxChunkPass * pass    = m_set.passes[index];
    u32            stages  = pass->stageWords.Count();
    m_pass                 = index;

    u32 block[DXCHUNK_RENDER_BLOCK_WORDS];
    u32 stateWords = DxShaderChunkRenderStates(pass, block);
    GlShaderApplyRenderStates(context, stateWords, block);
    GlShaderSetRenderState(context, GLBIN_RS_CULLMODE, pass->cullMode);

    for (u32 s = 0; s < stages; ++s) {
        u32         words;
        const u32 * samplers = DxShaderChunkSamplerBlock(pass, s, &words);
        GlShaderApplySamplerStates(context, s, words, samplers);
    }

    u32 flipMask, projMask;
    Masks(pass, &flipMask, &projMask);
    const TArray<u32> * bindings = nullptr;
    context->drawSelected.fragmentShader =
        GlShaderGetPixel(context->shaderCache, pass->pixelShaderId, flipMask, projMask, &bindings);

    if (context->fogEnabled)
        GlShaderSetRenderState(context, GLBIN_RS_FOGCOLOR, DxShaderChunkFogColor(pass->passFlags, context->fogColorWord));

    *uniforms      = bindings;
    *samplerCount  = stages;
    *samplerLayers = pass->stageWords.Data();
    *texCoordCount = pass->texGen.Count();
    *texCoords     = pass->texGen.Data();
    *texTransforms = pass->layerSources.Data();
    *passFlags     = pass->passFlags;
    return 1;
}

void CGlShaderBinary::GetPassSamplers (u32 pass, u32 * pixelShaderId, u32 * samplerCount) {
    ASSERT_TEXT(pass < m_set.passes.Count(), "pass < m_passes.Count()");
    ASSERT_TEXT(m_set.technique != (u32)-1, "m_technique != (unsigned)-1");
    ASSERT_TEXT(pass < DxShaderChunkTechniquePassCount(&m_set), "pass < technique->passCount");
    const DxChunkPass * record = m_set.passes[pass];
    *pixelShaderId              = record->pixelShaderId;
    *samplerCount               = record->stageWords.Count();
}

void CGlShaderBinary::GetVertexInputs (u32 passIndex, u32 * vertexShaderId, u32 * features, u32 * texGenCount,
                                       const u32 ** texGen) {
    ASSERT_TEXT(passIndex < m_set.passes.Count(), "passIndex < m_passes.Count()");
    ASSERT_TEXT(m_set.technique != (u32)-1, "m_technique != (unsigned)-1");
    ASSERT_TEXT(passIndex < DxShaderChunkTechniquePassCount(&m_set), "passIndex < technique->passCount");
    const DxChunkPass * pass = m_set.passes[passIndex];
    *vertexShaderId           = pass->vertexShaderId;
    *features                 = pass->lightKeyBits;
    *texGenCount              = pass->texGen.Count();
    *texGen                   = pass->texGen.Data();
}

//============================================================================
// TEST SEAMS ONLY
//============================================================================
u32 GlShaderBinaryGetTechniqueForTest (CGlShader * shader) {
    return static_cast<CGlShaderBinary *>(shader)->m_set.technique;
}

bool GlShaderBinaryGetMasksForTest (CGlShader * shader, u32 pass, u32 * flipMask, u32 * projMask) {
    CGlShaderBinary * binary = static_cast<CGlShaderBinary *>(shader);
    if (pass >= binary->m_set.passes.Count())
        return false;
    binary->Masks(binary->m_set.passes[pass], flipMask, projMask);
    return true;
}

const u32 * GlShaderBinaryGetSamplerBlocksForTest (CGlShader * shader, u32 pass) {
    CGlShaderBinary * binary = static_cast<CGlShaderBinary *>(shader);
    return pass < binary->m_set.passes.Count() ? binary->m_set.passes[pass]->samplerBlocks.Data() : nullptr;
}
