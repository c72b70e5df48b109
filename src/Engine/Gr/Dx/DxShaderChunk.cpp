// DxShaderChunk: a material's precompiled DX9S chunk read into pass records that both back-ends draw from.
#include "Engine/Gr/Dx/DxShaderChunk.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Engine/Gr/GrDdi.h"
#include "Engine/Gr/GrDev.h"
#include "Engine/Gr/GrId.h"
#include "Engine/Gr/GrMatFile.h"
#include "Engine/Gr/GrShader.h"

#include <string.h>

//============================================================================
// Reading the chunk (validated before anything here reads it)
//============================================================================
// Words are read by copy: a chunk starts wherever the file put it.
static u32 PassWordAt (const u8 * p) {
    u32 v;
    memcpy(&v, p, 4);
    return v;
}

// Where the offset word at `field` leads: offsets count from their own word.
static const u8 * PassFollow (const u8 * field) {
    i32 offset;
    memcpy(&offset, field, 4);
    return field + offset;
}

// Entry `index` of the offset table whose offset word is at `field`.
static const u8 * PassEntry (const u8 * field, u32 index) {
    return PassFollow(PassFollow(field) + 4 * index);
}

// The chunk: word 0 its tag, word 1 its size, then the directory.
enum {
    CHUNK_STAGE_DEFS   = 12,
    CHUNK_SHADER_COUNT = 16,
    CHUNK_SHADERS      = 20,
    CHUNK_TECHS        = 28,
};

// A technique: its pass count and the offset to its pass table.
enum {
    TECH_PASS_COUNT = 16,
    TECH_PASSES     = 20,
};

// A pass, by word.
enum {
    PASS_STATE_WORDS = 2,
    PASS_STATES      = 3,
    PASS_STAGE_COUNT = 4,
    PASS_STAGES      = 5,
    PASS_PIXEL       = 6,
    PASS_VERTEX      = 7,
    PASS_LAYER_COUNT = 8,
    PASS_LAYER_FLAGS = 9,
    PASS_LAYER_SRCS  = 10,
    PASS_LIGHT_KEY   = 11,
    PASS_FLAGS       = 12,
};

static u32 PassWord (const u8 * pass, u32 word) {
    return PassWordAt(pass + 4 * word);
}

// Material flags that the passes honour.
enum : u32 {
    MAT_CULL_CCW   = 0x4,
    MAT_CULL_CW    = 0x8,
    MAT_CULL_NONE  = 0x10,
    MAT_HALF_LIGHT = 0x1000,
};

// Pass flags (pass word 12) read here.
enum : u32 {
    PASSFLAG_CULL_CCW  = 0x1,
    PASSFLAG_CULL_CW   = 0x2,
    PASSFLAG_FOG_BLACK = 0x80,
    PASSFLAG_FOG_GREY  = 0x100,
    PASSFLAG_FOG_WHITE = 0x200,
};

static const u8 * PassTechnique (const DxChunkPasses * set) {
    return PassEntry(set->data + CHUNK_TECHS, set->technique);
}

//============================================================================
// Sampler blocks
//============================================================================
u32 DxShaderChunkAnisotropy (const GrDdiUpcallDevice & core, u32 capFlags) {
    u32 advanced = 0;
    if (!GrDdiUpcall::GetMetric(&core, GR_METRIC_ADVANCED_OPTION, &advanced) || advanced != 1)
        return 0;
    u32 caps = capFlags;
    GrDdiUpcall::GetMetric(&core, GR_METRIC_CAPS, &caps);
    return (caps & DEVCAP_ANISO_16) ? 16 : (caps & DEVCAP_ANISO_8) ? 8 : (caps & DEVCAP_ANISO_4) ? 4 : 0;
}

// The value a block sets for a state, or `none` when it leaves the state out.
static u32 PassBlockValue (const u32 * block, u32 state, u32 none) {
    u32 mask = block[0];
    if (!(mask & (1u << state)))
        return none;
    return block[1 + __builtin_popcount(mask & ((1u << state) - 1))];
}

// Whether anisotropic filtering at `level` may replace the block's own filtering: not over point
// minification, point or no mips, or a stronger anisotropy of its own.
static bool PassQualifies (const u32 * block, u32 level) {
    const u32 none      = 0xFFFFFFFF;
    u32       minFilter = PassBlockValue(block, DXCHUNK_SAMP_MINFILTER, none);
    u32       mipFilter = PassBlockValue(block, DXCHUNK_SAMP_MIPFILTER, none);
    u32       maxAniso  = PassBlockValue(block, DXCHUNK_SAMP_MAXANISOTROPY, none);
    if (minFilter == DXCHUNK_FILTER_POINT || mipFilter == DXCHUNK_FILTER_POINT || mipFilter == DXCHUNK_FILTER_NONE)
        return false;
    return maxAniso == none || maxAniso <= level;
}

// Rewrites the block in place with anisotropic minification, linear mips and the level, other states kept.
static void PassUpgrade (u32 * block, u32 level) {
    u32         values[32] = {};
    u32         mask       = block[0];
    const u32 * v          = block + 1;
    for (u32 state = 0; state < 32; ++state) {
        if (mask & (1u << state))
            values[state] = *v++;
    }
    values[DXCHUNK_SAMP_MINFILTER]     = DXCHUNK_FILTER_ANISOTROPIC;
    values[DXCHUNK_SAMP_MIPFILTER]     = DXCHUNK_FILTER_LINEAR;
    values[DXCHUNK_SAMP_MAXANISOTROPY] = level;
    mask |= (1u << DXCHUNK_SAMP_MINFILTER) | (1u << DXCHUNK_SAMP_MIPFILTER) | (1u << DXCHUNK_SAMP_MAXANISOTROPY);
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
static void PassLoad (DxChunkPasses * set, DxChunkPass * pass, u32 anisotropy, const DxChunkShaders & shaders) {
    const u8 * data = pass->data;
    const u8 * chunk = set->data;

    // Culling: the material's choice over the pass's.
    u32 passFlags = PassWord(data, PASS_FLAGS);
    if (set->materialFlags & MAT_CULL_CCW)
        pass->cullMode = DXCHUNK_CULL_CCW;
    else if (set->materialFlags & MAT_CULL_CW)
        pass->cullMode = DXCHUNK_CULL_CW;
    else if (set->materialFlags & MAT_CULL_NONE)
        pass->cullMode = DXCHUNK_CULL_NONE;
    else
        pass->cullMode = (passFlags & PASSFLAG_CULL_CCW)  ? DXCHUNK_CULL_CCW
                         : (passFlags & PASSFLAG_CULL_CW) ? DXCHUNK_CULL_CW
                                                          : DXCHUNK_CULL_NONE;
    pass->passFlags = passFlags;

    u32        stageCount = PassWord(data, PASS_STAGE_COUNT);
    const u8 * stageTable = stageCount ? PassFollow(data + 4 * PASS_STAGES) : nullptr;
    for (u32 s = 0; s < stageCount; ++s) {
        const u8 * def = PassEntry(chunk + CHUNK_STAGE_DEFS, PassWordAt(stageTable + 4 * s));
        pass->stageWords.Add(PassWordAt(def));
    }

    u32 layerCount = PassWord(data, PASS_LAYER_COUNT);
    if (layerCount) {
        const u8 * flags   = PassFollow(data + 4 * PASS_LAYER_FLAGS);
        const u8 * sources = PassFollow(data + 4 * PASS_LAYER_SRCS);
        for (u32 l = 0; l < layerCount; ++l) {
            pass->texGen.Add(PassWordAt(flags + 4 * l));
            u32 w        = PassWordAt(sources + 4 * l);
            u32 resolved = 0xFFFFFFFF;
            if (w != 0xFFFFFFFF && (w & 0xFF) < set->layerCount && set->layers[w & 0xFF] >= 0)
                resolved = (u32)set->layers[w & 0xFF] + ((w & 0x100) ? 0x100 : 0);
            pass->layerSources.Add(resolved);
        }
    }

    u32 shaderCount = PassWordAt(chunk + CHUNK_SHADER_COUNT);
    u32 pixel       = PassWord(data, PASS_PIXEL);
    u32 vertex      = PassWord(data, PASS_VERTEX);
    ASSERT_TEXT(pixel < shaderCount, "passData->pixelShader < m_data->shaderCount");
    pass->pixelShaderId  = shaders.add(shaders.user, (const DxShaderRecord *)PassEntry(chunk + CHUNK_SHADERS, pixel));
    pass->vertexShaderId = vertex < shaderCount
                               ? shaders.add(shaders.user, (const DxShaderRecord *)PassEntry(chunk + CHUNK_SHADERS, vertex))
                               : 0xFFFFFFFF;
    pass->lightKeyBits = PassWord(data, PASS_LIGHT_KEY) + ((set->materialFlags & MAT_HALF_LIGHT) ? 0x10 : 0);

    // Sampler blocks: [0] the stage count, then where each stage's block starts, then the blocks, each with
    // room for the three states anisotropic filtering adds.
    u32           extra  = anisotropy ? 3 : 0;
    TArray<u32> & blocks = pass->samplerBlocks;
    blocks.Add(stageCount);
    u32 at = 1 + stageCount;
    for (u32 s = 0; s < stageCount; ++s) {
        const u8 * def   = PassEntry(chunk + CHUNK_STAGE_DEFS, PassWordAt(stageTable + 4 * s));
        u32        words = PassWordAt(def + 4);
        blocks.Add(at);
        at += (words ? words : 1) + extra;
    }
    bool upgrading = anisotropy != 0;
    for (u32 s = 0; s < stageCount; ++s) {
        const u8 * def   = PassEntry(chunk + CHUNK_STAGE_DEFS, PassWordAt(stageTable + 4 * s));
        u32        words = PassWordAt(def + 4);
        u32        start = blocks.Count();
        u32 *      block = blocks.GrowBy((words ? words : 1) + extra);
        ASSERT(start == blocks[1 + s]);
        memset(block, 0, ((words ? words : 1) + extra) * 4);
        if (words)
            memcpy(block, PassFollow(def + 8), words * 4);
        // The first stage that keeps its own filtering keeps every later one's too.
        if (upgrading && PassQualifies(block, anisotropy))
            PassUpgrade(block, anisotropy);
        else
            upgrading = false;
    }
}

void DxShaderChunkLoad (DxChunkPasses * set, const GrDdiUpcallDevice & core, u32 shaderId, u32 quality, u32 pixelLevel,
                           u32 vertexLevel, u32 anisotropy, const DxChunkShaders & shaders) {
    set->data      = nullptr;
    set->technique = 0xFFFFFFFF;
    const void * chunk = GrDdiUpcall::GetShaderStages(&core, shaderId, GR_MATFILE_CHUNK_DX9S, &set->materialFlags,
                                                      &set->layerMask, &set->layerCount, &set->layers);
    if (!chunk || !IGrMatDx9sValidate(chunk, shaderId))
        return;
    set->data = (const u8 *)chunk;

    int technique = IGrMatDx9sChooseTechnique(chunk, shaderId, quality, pixelLevel, vertexLevel);
    if (technique >= 0) {
        set->technique   = (u32)technique;
        const u8 * tech  = PassTechnique(set);
        ASSERT_TEXT(PassWordAt(tech) == GR_MATFILE_TECHNIQUE, "technique->id == QMAT_DATA_CHUNK_TECHNIQUE");
        u32 passCount = PassWordAt(tech + TECH_PASS_COUNT);
        for (u32 p = 0; p < passCount; ++p) {
            DxChunkPass * pass = new DxChunkPass;
            pass->data          = PassEntry(tech + TECH_PASSES, p);
            ASSERT_TEXT(PassWordAt(pass->data) == GR_MATFILE_PASS, "passData->id == QMAT_DATA_CHUNK_PASS");
            // Kept at once, so that an unload gives back what a refused pass registered.
            set->passes.Add(pass);
            PassLoad(set, pass, anisotropy, shaders);
            if (shaders.accept && !shaders.accept(shaders.user, pass)) {
                LogPrint(LOG_ERROR,
                         "Shader %u: the device refused a precompiled program; the material draws from its stages.",
                         shaderId);
                DxShaderChunkUnload(set, shaders);
                break;
            }
        }
    }
    if (set->passes.Count()) {
        GrDdiUpcall::SetDeviceBit(&core, DDI_ID_SHADER, shaderId);
    } else {
        set->data      = nullptr;
        set->technique = 0xFFFFFFFF;
    }
}

void DxShaderChunkUnload (DxChunkPasses * set, const DxChunkShaders & shaders) {
    for (DxChunkPass * pass : set->passes) {
        shaders.release(shaders.user, pass->pixelShaderId);
        if (pass->vertexShaderId != 0xFFFFFFFF)
            shaders.release(shaders.user, pass->vertexShaderId);
        delete pass;
    }
    set->passes.SetCountExact(0);
}

u32 DxShaderChunkTechniquePassCount (const DxChunkPasses * set) {
    return PassWordAt(PassTechnique(set) + TECH_PASS_COUNT);
}

//============================================================================
// Applying
//============================================================================
u32 DxShaderChunkRenderStates (const DxChunkPass * pass, u32 block[DXCHUNK_RENDER_BLOCK_WORDS]) {
    u32 words = PassWord(pass->data, PASS_STATE_WORDS);
    if (!words) {
        block[0] = 0;
        block[1] = 0;
        return 2;
    }
    ASSERT(words <= DXCHUNK_RENDER_BLOCK_WORDS);
    memcpy(block, PassFollow(pass->data + 4 * PASS_STATES), words * 4);
    return words;
}

const u32 * DxShaderChunkSamplerBlock (const DxChunkPass * pass, u32 stage, u32 * count) {
    const u32 * blocks = pass->samplerBlocks.Data();
    ASSERT(stage < blocks[0]);
    const u32 * block = blocks + blocks[1 + stage];
    *count            = 1 + (u32)__builtin_popcount(block[0]);
    return block;
}

bool DxShaderChunkProjected (const DxChunkPass * pass, u32 stage) {
    return stage < pass->texGen.Count() && pass->texGen[stage] != 0xFFFFFFFF && (pass->texGen[stage] & 0x100);
}

u32 DxShaderChunkFogColor (u32 passFlags, u32 deviceFogColor) {
    return (passFlags & PASSFLAG_FOG_BLACK)   ? 0
           : (passFlags & PASSFLAG_FOG_GREY)  ? 0xFF7F7F7F
           : (passFlags & PASSFLAG_FOG_WHITE) ? 0xFFFFFFFF
                                              : deviceFogColor;
}
