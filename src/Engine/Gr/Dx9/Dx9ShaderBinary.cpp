// Dx9ShaderBinary: precompiled material shaders: a technique of a material's DX9S chunk chosen for the device and applied pass by pass.
#include "Engine/Gr/Dx9/Dx9ForTest.h"

#include "Base/Rtl/Assert.h"
#include "Engine/Gr/Dx9/Dx9Bind.h"
#include "Engine/Gr/Dx9/Dx9ShaderCache.h"
#include "Engine/Gr/Dx/DxShaderChunk.h"

//============================================================================
// The object
//============================================================================
namespace {

class CDx9ShaderBinary : public CDx9Shader {
public:
    CDx9ShaderBinary (DxContext * context, u32 shaderId) : CDx9Shader(context, shaderId) {}
    ~CDx9ShaderBinary () override;

    u32  SetPass (u32 pass, const u32 ** constMap, u32 * stageCount, const u32 ** stageLayers, u32 * texCoordCount,
                  const u32 ** texGen, const u32 ** texTransform, u32 * passFlags) override;
    u32  GetPassCount () override { return m_set.passes.Count(); }
    void GetVertexInfo (u32 pass, u32 * vertexShaderId, u32 * lightKeyBits, u32 * texGenCount,
                        const u32 ** texGen) override;
    bool IsReady () override { return m_set.technique != (u32)-1; }

    DxChunkShaders Shaders () const;

    DxChunkPasses m_set = {};
};

} // namespace

//============================================================================
// Loading
//============================================================================
static u32 BinAdd (void * user, const DxShaderRecord * record) {
    return Dx9ShaderCacheAdd(((DxContext *)user)->shaderCache, record);
}

// The cache may already be gone when the device tears down.
static void BinRelease (void * user, u32 id) {
    DxContext * context = (DxContext *)user;
    if (context->shaderCache)
        Dx9ShaderCacheRelease(context->shaderCache, id);
}

// The programs are made now, so a program the driver refuses is known before anything draws.
static bool BinAccept (void * user, const DxChunkPass * pass) {
    DxContext *         context = (DxContext *)user;
    const TArray<u32> * map;
    if (!Dx9ShaderCacheGetPixel(context->shaderCache, pass->pixelShaderId, &map))
        return false;
    return pass->vertexShaderId == 0xFFFFFFFF
           || Dx9ShaderCacheGetVertex(context->shaderCache, &map, pass->vertexShaderId, 0, 0, 0, nullptr,
                                      context->boneMatrixCount);
}

DxChunkShaders CDx9ShaderBinary::Shaders () const {
    return DxChunkShaders{m_context, BinAdd, BinRelease, BinAccept};
}

CDx9ShaderBinary::~CDx9ShaderBinary () {
    DxShaderChunkUnload(&m_set, Shaders());
}

CDx9Shader * Dx9ShaderBinaryCreate (DxContext * context, u32 shaderId) {
    // The base object takes its slot of the shader array and joins the shader list.
    CDx9ShaderBinary * shader = new CDx9ShaderBinary(context, shaderId);
    const GrDdiUpcallDevice core = { context->upcalls, context->deviceIndex };
    DxShaderChunkLoad(&shader->m_set, core, shaderId, context->shaderQuality, context->info.psVersion & 0xFFFF,
                      context->info.vsVersion & 0xFFFF, DxShaderChunkAnisotropy(core, context->info.capFlags),
                      shader->Shaders());
    return shader;
}

//============================================================================
// Drawing
//============================================================================
u32 CDx9ShaderBinary::SetPass (u32 index, const u32 ** constMap, u32 * stageCount, const u32 ** stageLayers,
                               u32 * texCoordCount, const u32 ** texGen, const u32 ** texTransform, u32 * passFlags) {
    if (index >= m_set.passes.Count())
        return 0;
    ASSERT_TEXT(m_set.data, "m_data");
    ASSERT_TEXT(m_set.technique != (u32)-1, "m_technique != (unsigned)-1");
    ASSERT_TEXT(index < DxShaderChunkTechniquePassCount(&m_set), "index < technique->passCount");
    DxContext *    context = m_context;
    DxChunkPass * pass    = m_set.passes[index];
    u32            n       = pass->stageWords.Count();
    *stageCount    = n;
    *stageLayers   = pass->stageWords.Data();
    *texCoordCount = pass->texGen.Count();
    *texGen        = pass->texGen.Data();
    *texTransform  = pass->layerSources.Data();
    *passFlags     = pass->passFlags;

    u32 block[DXCHUNK_RENDER_BLOCK_WORDS];
    u32 stateWords = DxShaderChunkRenderStates(pass, block);
    Dx9StateApplyRender(context, stateWords, block);
    Dx9StateSetRender(context, D3DRS_CULLMODE, pass->cullMode);

    static const u32 s_projected[2] = {1u << D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_PROJECTED};
    static const u32 s_plain[1]     = {0};
    for (u32 i = 0; i < n; ++i) {
        if (DxShaderChunkProjected(pass, i))
            Dx9StateApplyStage(context, i, 2, s_projected);
        else
            Dx9StateApplyStage(context, i, 1, s_plain);
    }
    for (u32 i = 0; i < n; ++i) {
        u32         words;
        const u32 * samplers = DxShaderChunkSamplerBlock(pass, i, &words);
        Dx9StateApplySampler(context, i, words, samplers);
    }

    const TArray<u32> * map = nullptr;
    IDirect3DPixelShader9 * ps = Dx9ShaderCacheGetPixel(context->shaderCache, pass->pixelShaderId, &map);
    if (ps != context->draw.pixelShader) {
        DX9_ASSERT_RESULT(context->device->SetPixelShader(ps));
        context->draw.pixelShader = ps;
    }

    if (context->fogEnable) {
        u32 fog = DxShaderChunkFogColor(pass->passFlags, context->fogColor);
        // The cached value only: the mark tells whether a block set the state, and this is no block.
        if (context->renderStateValue[D3DRS_FOGCOLOR] != fog) {
            DX9_ASSERT_RESULT(context->device->SetRenderState(D3DRS_FOGCOLOR, fog));
            context->renderStateValue[D3DRS_FOGCOLOR] = fog;
        }
    }

    // The map as the draw code reads it: the pair count, then the pairs.
    if (!pass->constMap.Count()) {
        u32 words = map ? map->Count() : 0;
        pass->constMap.Add(words / 2);
        if (words)
            pass->constMap.Append(map->Data(), words);
    }
    *constMap = pass->constMap.Data();
    return 1;
}

void CDx9ShaderBinary::GetVertexInfo (u32 passIndex, u32 * vertexShaderId, u32 * lightKeyBits, u32 * texGenCount,
                                      const u32 ** texGen) {
    ASSERT_TEXT(passIndex < m_set.passes.Count(), "passIndex < m_passes.Count()");
    ASSERT_TEXT(m_set.technique != (u32)-1, "m_technique != (unsigned)-1");
    ASSERT_TEXT(passIndex < DxShaderChunkTechniquePassCount(&m_set), "passIndex < technique->passCount");
    DxChunkPass * pass = m_set.passes[passIndex];
    *vertexShaderId     = pass->vertexShaderId;
    *lightKeyBits       = pass->lightKeyBits;
    *texGenCount        = pass->texGen.Count();
    *texGen             = pass->texGen.Data();
}

//============================================================================
// TEST SEAMS ONLY
//============================================================================
const u32 * Dx9ShaderBinaryGetSamplerBlocksForTest (CDx9Shader * shader, u32 pass) {
    CDx9ShaderBinary * binary = static_cast<CDx9ShaderBinary *>(shader);
    return pass < binary->m_set.passes.Count() ? binary->m_set.passes[pass]->samplerBlocks.Data() : nullptr;
}

u32 Dx9ShaderBinaryGetTechniqueForTest (CDx9Shader * shader) {
    return static_cast<CDx9ShaderBinary *>(shader)->m_set.technique;
}
