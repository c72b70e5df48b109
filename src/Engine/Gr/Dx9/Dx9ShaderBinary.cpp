// Dx9ShaderBinary: precompiled material shaders: a technique of a material's DX9S chunk chosen for the device, its passes turned into shader-cache ids and sampler blocks.
#include "Engine/Gr/Dx9/Dx9ShaderBinary.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Engine/Gr/Dx9/Dx9Bind.h"
#include "Engine/Gr/Dx9/Dx9ShaderCache.h"
#include "Engine/Gr/GrDev.h"
#include "Engine/Gr/GrId.h"
#include "Engine/Gr/GrMatFile.h"
#include "Engine/Gr/GrShader.h"

#include <string.h>

//============================================================================
// Reading the chunk (validated before anything here reads it)
//============================================================================
// Words are read by copy: a chunk starts wherever the file put it.
static u32 BinWord (const u8 * p) {
    u32 v;
    memcpy(&v, p, 4);
    return v;
}

// Where the offset word at `field` leads: offsets count from their own word.
static const u8 * BinFollow (const u8 * field) {
    i32 offset;
    memcpy(&offset, field, 4);
    return field + offset;
}

// Entry `index` of the offset table whose offset word is at `field`.
static const u8 * BinEntry (const u8 * field, u32 index) {
    return BinFollow(BinFollow(field) + 4 * index);
}

// The chunk: word 0 its tag, word 1 its size, then the directory.
enum {
    BIN_STAGE_DEF_COUNT = 8,
    BIN_STAGE_DEFS      = 12,
    BIN_SHADER_COUNT    = 16,
    BIN_SHADERS         = 20,
    BIN_TECH_COUNT      = 24,
    BIN_TECHS           = 28,
};

// A technique: its pass count and the offset to its pass table.
enum {
    BIN_TECH_PASS_COUNT = 16,
    BIN_TECH_PASSES     = 20,
};

// A pass, by word.
enum {
    BIN_PASS_STATE_WORDS = 2,
    BIN_PASS_STATES      = 3,
    BIN_PASS_STAGE_COUNT = 4,
    BIN_PASS_STAGES      = 5,
    BIN_PASS_PIXEL       = 6,
    BIN_PASS_VERTEX      = 7,
    BIN_PASS_LAYER_COUNT = 8,
    BIN_PASS_LAYER_FLAGS = 9,
    BIN_PASS_LAYER_SRCS  = 10,
    BIN_PASS_LIGHT_KEY   = 11,
    BIN_PASS_FLAGS       = 12,
};

static u32 BinPassWord (const u8 * pass, u32 word) {
    return BinWord(pass + 4 * word);
}

// Material flags of the chunk's material that the passes honour.
enum : u32 {
    BIN_MAT_CULL_CCW   = 0x4,
    BIN_MAT_CULL_CW    = 0x8,
    BIN_MAT_CULL_NONE  = 0x10,
    BIN_MAT_HALF_LIGHT = 0x1000,
};

// Pass flags (pass word 12) that this module reads.
enum : u32 {
    BIN_PASS_CULL_CCW   = 0x1,
    BIN_PASS_CULL_CW    = 0x2,
    BIN_PASS_FOG_BLACK  = 0x80,
    BIN_PASS_FOG_GREY   = 0x100,
    BIN_PASS_FOG_WHITE  = 0x200,
};

//============================================================================
// The object
//============================================================================
namespace {

struct BinPass {
    const u8 *  data;               // the pass in the chunk
    u32         cullMode;
    u32         pixelShaderId;
    u32         vertexShaderId;     // 0xFFFFFFFF: generated
    u32         lightKeyBits;
    u32         passFlags;
    TArray<u32> stageWords { 8 };
    TArray<u32> texGen { 8 };       // the layer flag words
    TArray<u32> layerSources { 8 };
    TArray<u32> samplerBlocks { 32 };
    TArray<u32> constMap { 16 };    // pair count, then the pairs; filled on the first use
};

class CDx9ShaderBinary : public CDx9Shader {
public:
    CDx9ShaderBinary (DxContext * context, u32 shaderId) : CDx9Shader(context, shaderId) {}
    ~CDx9ShaderBinary () override;

    u32  SetPass (u32 pass, const u32 ** constMap, u32 * stageCount, const u32 ** stageLayers, u32 * texCoordCount,
                  const u32 ** texGen, const u32 ** texTransform, u32 * passFlags) override;
    u32  GetPassCount () override { return m_passes.Count(); }
    void GetVertexInfo (u32 pass, u32 * vertexShaderId, u32 * lightKeyBits, u32 * texGenCount,
                        const u32 ** texGen) override;
    bool IsReady () override { return m_technique != (u32)-1; }

    void        Load ();
    bool        LoadPass (const u8 * pass);
    void        Unload ();
    const u8 *  Technique () const { return BinEntry(m_data + BIN_TECHS, m_technique); }

    const u8 *        m_data      = nullptr;     // the chunk, from its tag on; null when unusable
    u32               m_technique = (u32)-1;
    u32               m_materialFlags = 0;
    u32               m_layerCount    = 0;       // the material's layers, as the chunk's layer sources name them
    const i32 *       m_layers        = nullptr;
    TArray<BinPass *> m_passes { 4 };
};

} // namespace

//============================================================================
// Sampler blocks
//============================================================================
// The anisotropic level that the device's settings allow precompiled shaders, 0 for none.
static u32 BinAnisotropy (DxContext * context) {
    u32 advanced = 0;
    if (!GrDdiGetModeMetric(context->deviceIndex, GR_METRIC_ADVANCED_OPTION, &advanced) || advanced != 1)
        return 0;
    u32 caps = context->info.capFlags;
    GrDdiGetModeMetric(context->deviceIndex, GR_METRIC_CAPS, &caps);
    return (caps & DEVCAP_ANISO_16) ? 16 : (caps & DEVCAP_ANISO_8) ? 8 : (caps & DEVCAP_ANISO_4) ? 4 : 0;
}

// The value a block sets for a state, or `none` when it leaves the state out.
static u32 BinBlockValue (const u32 * block, u32 state, u32 none) {
    u32 mask = block[0];
    if (!(mask & (1u << state)))
        return none;
    return block[1 + __builtin_popcount(mask & ((1u << state) - 1))];
}

// Whether anisotropic filtering at `level` may replace the block's own filtering: not over point
// minification, point or no mips, or a stronger anisotropy of its own.
static bool BinQualifies (const u32 * block, u32 level) {
    const u32 none = 0xFFFFFFFF;
    u32 minFilter = BinBlockValue(block, D3DSAMP_MINFILTER, none);
    u32 mipFilter = BinBlockValue(block, D3DSAMP_MIPFILTER, none);
    u32 maxAniso  = BinBlockValue(block, D3DSAMP_MAXANISOTROPY, none);
    if (minFilter == D3DTEXF_POINT || mipFilter == D3DTEXF_POINT || mipFilter == D3DTEXF_NONE)
        return false;
    return maxAniso == none || maxAniso <= level;
}

// Rewrites the block in place with anisotropic minification, linear mips and the level, other states kept.
static void BinUpgrade (u32 * block, u32 level) {
    u32 values[32] = {};
    u32 mask       = block[0];
    const u32 * v  = block + 1;
    for (u32 state = 0; state < 32; ++state) {
        if (mask & (1u << state))
            values[state] = *v++;
    }
    values[D3DSAMP_MINFILTER]     = D3DTEXF_ANISOTROPIC;
    values[D3DSAMP_MIPFILTER]     = D3DTEXF_LINEAR;
    values[D3DSAMP_MAXANISOTROPY] = level;
    mask |= (1u << D3DSAMP_MINFILTER) | (1u << D3DSAMP_MIPFILTER) | (1u << D3DSAMP_MAXANISOTROPY);
    u32 * out = block;
    *out++    = mask;
    for (u32 state = 0; state < 32; ++state) {
        if (mask & (1u << state))
            *out++ = values[state];
    }
}

//============================================================================
// Loading
//============================================================================
bool CDx9ShaderBinary::LoadPass (const u8 * data) {
    DxContext * context = m_context;
    BinPass *   pass    = new BinPass;
    pass->data          = data;
    m_passes.Add(pass);

    // Culling: the material's choice over the pass's.
    u32 passFlags = BinPassWord(data, BIN_PASS_FLAGS);
    if (m_materialFlags & BIN_MAT_CULL_CCW)
        pass->cullMode = D3DCULL_CCW;
    else if (m_materialFlags & BIN_MAT_CULL_CW)
        pass->cullMode = D3DCULL_CW;
    else if (m_materialFlags & BIN_MAT_CULL_NONE)
        pass->cullMode = D3DCULL_NONE;
    else
        pass->cullMode = (passFlags & BIN_PASS_CULL_CCW) ? D3DCULL_CCW
                         : (passFlags & BIN_PASS_CULL_CW) ? D3DCULL_CW
                                                          : D3DCULL_NONE;
    pass->passFlags = passFlags;

    u32 stageCount = BinPassWord(data, BIN_PASS_STAGE_COUNT);
    const u8 * stageTable = stageCount ? BinFollow(data + 4 * BIN_PASS_STAGES) : nullptr;
    for (u32 s = 0; s < stageCount; ++s) {
        const u8 * def = BinEntry(m_data + BIN_STAGE_DEFS, BinWord(stageTable + 4 * s));
        pass->stageWords.Add(BinWord(def));
    }

    u32 layerCount = BinPassWord(data, BIN_PASS_LAYER_COUNT);
    if (layerCount) {
        const u8 * flags   = BinFollow(data + 4 * BIN_PASS_LAYER_FLAGS);
        const u8 * sources = BinFollow(data + 4 * BIN_PASS_LAYER_SRCS);
        for (u32 l = 0; l < layerCount; ++l) {
            pass->texGen.Add(BinWord(flags + 4 * l));
            u32 w        = BinWord(sources + 4 * l);
            u32 resolved = 0xFFFFFFFF;
            if (w != 0xFFFFFFFF && (w & 0xFF) < m_layerCount && m_layers[w & 0xFF] >= 0)
                resolved = (u32)m_layers[w & 0xFF] + ((w & 0x100) ? 0x100 : 0);
            pass->layerSources.Add(resolved);
        }
    }

    // The programs go to the cache now, so a program the driver refuses is known before anything draws.
    u32 shaderCount       = BinWord(m_data + BIN_SHADER_COUNT);
    u32 pixel             = BinPassWord(data, BIN_PASS_PIXEL);
    u32 vertex            = BinPassWord(data, BIN_PASS_VERTEX);
    ASSERT_TEXT(pixel < shaderCount, "passData->pixelShader < m_data->shaderCount");
    pass->pixelShaderId   = Dx9ShaderCacheAdd(context->shaderCache,
                                              (const DxShaderRecord *)BinEntry(m_data + BIN_SHADERS, pixel));
    pass->vertexShaderId  = vertex < shaderCount
                                ? Dx9ShaderCacheAdd(context->shaderCache,
                                                    (const DxShaderRecord *)BinEntry(m_data + BIN_SHADERS, vertex))
                                : 0xFFFFFFFF;
    pass->lightKeyBits    = BinPassWord(data, BIN_PASS_LIGHT_KEY) + ((m_materialFlags & BIN_MAT_HALF_LIGHT) ? 0x10 : 0);
    const TArray<u32> * map;
    if (!Dx9ShaderCacheGetPixel(context->shaderCache, pass->pixelShaderId, &map))
        return false;
    if (pass->vertexShaderId != 0xFFFFFFFF
        && !Dx9ShaderCacheGetVertex(context->shaderCache, &map, pass->vertexShaderId, 0, 0, 0, nullptr,
                                    context->boneMatrixCount))
        return false;

    // Sampler blocks: [0] the stage count, then where each stage's block starts, then the blocks, each with
    // room for the three states anisotropic filtering adds.
    u32 level = BinAnisotropy(context);
    u32 extra = level ? 3 : 0;
    TArray<u32> & blocks = pass->samplerBlocks;
    blocks.Add(stageCount);
    u32 at = 1 + stageCount;
    for (u32 s = 0; s < stageCount; ++s) {
        const u8 * def = BinEntry(m_data + BIN_STAGE_DEFS, BinWord(stageTable + 4 * s));
        u32 words = BinWord(def + 4);
        blocks.Add(at);
        at += (words ? words : 1) + extra;
    }
    bool upgrading = level != 0;
    for (u32 s = 0; s < stageCount; ++s) {
        const u8 * def   = BinEntry(m_data + BIN_STAGE_DEFS, BinWord(stageTable + 4 * s));
        u32        words = BinWord(def + 4);
        u32        start = blocks.Count();
        u32 *      block = blocks.GrowBy((words ? words : 1) + extra);
        ASSERT(start == blocks[1 + s]);
        memset(block, 0, ((words ? words : 1) + extra) * 4);
        if (words)
            memcpy(block, BinFollow(def + 8), words * 4);
        // The first stage that keeps its own filtering keeps every later one's too.
        if (upgrading && BinQualifies(block, level))
            BinUpgrade(block, level);
        else
            upgrading = false;
    }
    return true;
}

void CDx9ShaderBinary::Load () {
    DxContext * context = m_context;
    u32         textureMask;
    const void * chunk = GrDdiGetShaderStages(m_shaderId, GR_MATFILE_CHUNK_DX9S, &m_materialFlags, &textureMask,
                                              &m_layerCount, &m_layers);
    if (!chunk || !IGrMatDx9sValidate(chunk, m_shaderId))
        return;
    m_data = (const u8 *)chunk;

    int technique = IGrMatDx9sChooseTechnique(chunk, m_shaderId, context->shaderQuality,
                                              context->info.psVersion & 0xFFFF, context->info.vsVersion & 0xFFFF);
    if (technique >= 0) {
        m_technique       = (u32)technique;
        const u8 * tech   = Technique();
        u32        passes = BinWord(tech + BIN_TECH_PASS_COUNT);
        for (u32 p = 0; p < passes; ++p) {
            if (!LoadPass(BinEntry(tech + BIN_TECH_PASSES, p))) {
                LogPrint(LOG_ERROR, "Shader %u: the device refused a precompiled program; the material draws from its stages.",
                         m_shaderId);
                Unload();
                break;
            }
        }
    }
    if (m_passes.Count()) {
        GrIdSetDeviceBit(context->deviceIndex, DDI_ID_SHADER, m_shaderId);
    } else {
        m_data      = nullptr;
        m_technique = (u32)-1;
    }
}

// Gives back every program id the passes hold and forgets the passes.
void CDx9ShaderBinary::Unload () {
    for (BinPass * pass : m_passes) {
        if (m_context->shaderCache) {
            Dx9ShaderCacheRelease(m_context->shaderCache, pass->pixelShaderId);
            if (pass->vertexShaderId != 0xFFFFFFFF)
                Dx9ShaderCacheRelease(m_context->shaderCache, pass->vertexShaderId);
        }
        delete pass;
    }
    m_passes.SetCountExact(0);
}

CDx9ShaderBinary::~CDx9ShaderBinary () {
    Unload();
}

CDx9Shader * Dx9ShaderBinaryCreate (DxContext * context, u32 shaderId) {
    // The base object takes its slot of the shader array and joins the shader list.
    CDx9ShaderBinary * shader = new CDx9ShaderBinary(context, shaderId);
    shader->Load();
    return shader;
}

//============================================================================
// Drawing
//============================================================================
u32 CDx9ShaderBinary::SetPass (u32 index, const u32 ** constMap, u32 * stageCount, const u32 ** stageLayers,
                               u32 * texCoordCount, const u32 ** texGen, const u32 ** texTransform, u32 * passFlags) {
    if (index >= m_passes.Count())
        return 0;
    ASSERT_TEXT(m_data, "m_data");
    ASSERT_TEXT(m_technique != (u32)-1, "m_technique != (unsigned)-1");
    ASSERT_TEXT(index < BinWord(Technique() + BIN_TECH_PASS_COUNT), "index < technique->passCount");
    DxContext * context = m_context;
    BinPass *   pass    = m_passes[index];
    u32         n       = pass->stageWords.Count();
    *stageCount    = n;
    *stageLayers   = pass->stageWords.Data();
    *texCoordCount = pass->texGen.Count();
    *texGen        = pass->texGen.Data();
    *texTransform  = pass->layerSources.Data();
    *passFlags     = pass->passFlags;

    static const u32 s_noStates[2] = {0, 0};
    u32 stateWords = BinPassWord(pass->data, BIN_PASS_STATE_WORDS);
    if (stateWords) {
        const u8 * states = BinFollow(pass->data + 4 * BIN_PASS_STATES);
        // Copied out: the chunk need not keep the block's words aligned.
        u32 block[2 + 64];
        memcpy(block, states, stateWords * 4);
        Dx9StateApplyRender(context, stateWords, block);
    } else {
        Dx9StateApplyRender(context, 2, s_noStates);
    }
    Dx9StateSetRender(context, D3DRS_CULLMODE, pass->cullMode);

    static const u32 s_projected[2] = {1u << D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_PROJECTED};
    static const u32 s_plain[1]     = {0};
    for (u32 i = 0; i < n; ++i) {
        bool projected = i < pass->texGen.Count() && pass->texGen[i] != 0xFFFFFFFF && (pass->texGen[i] & 0x100);
        if (projected)
            Dx9StateApplyStage(context, i, 2, s_projected);
        else
            Dx9StateApplyStage(context, i, 1, s_plain);
    }
    const u32 * blocks = pass->samplerBlocks.Data();
    for (u32 i = 0; i < n; ++i) {
        const u32 * block = blocks + blocks[1 + i];
        Dx9StateApplySampler(context, i, 1 + (u32)__builtin_popcount(block[0]), block);
    }

    const TArray<u32> * map = nullptr;
    IDirect3DPixelShader9 * ps = Dx9ShaderCacheGetPixel(context->shaderCache, pass->pixelShaderId, &map);
    if (ps != context->draw.pixelShader) {
        DX9_ASSERT_RESULT(context->device->SetPixelShader(ps));
        context->draw.pixelShader = ps;
    }

    if (context->fogEnable) {
        u32 fog = (pass->passFlags & BIN_PASS_FOG_BLACK)   ? 0
                  : (pass->passFlags & BIN_PASS_FOG_GREY)  ? 0xFF7F7F7F
                  : (pass->passFlags & BIN_PASS_FOG_WHITE) ? 0xFFFFFFFF
                                                           : context->fogColor;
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
    ASSERT(passIndex < m_passes.Count());
    ASSERT_TEXT(m_technique != (u32)-1, "m_technique != (unsigned)-1");
    ASSERT_TEXT(passIndex < BinWord(Technique() + BIN_TECH_PASS_COUNT), "passIndex < technique->passCount");
    BinPass * pass  = m_passes[passIndex];
    *vertexShaderId = pass->vertexShaderId;
    *lightKeyBits   = pass->lightKeyBits;
    *texGenCount    = pass->texGen.Count();
    *texGen         = pass->texGen.Data();
}

//============================================================================
// TEST SEAMS ONLY
//============================================================================
const u32 * Dx9ShaderBinaryGetSamplerBlocksForTest (CDx9Shader * shader, u32 pass) {
    CDx9ShaderBinary * binary = static_cast<CDx9ShaderBinary *>(shader);
    return pass < binary->m_passes.Count() ? binary->m_passes[pass]->samplerBlocks.Data() : nullptr;
}

u32 Dx9ShaderBinaryGetTechniqueForTest (CDx9Shader * shader) {
    return static_cast<CDx9ShaderBinary *>(shader)->m_technique;
}
