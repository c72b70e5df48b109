// Dx9ShaderProgram: program shaders: each pass draws with its own pixel and vertex programs, taken into the shader cache with their constants bound by name.
#include "Engine/Gr/Dx9/Dx9ForTest.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Str.h"
#include "Engine/Gr/Dx9/Dx9Bind.h"
#include "Engine/Gr/Dx9/Dx9ShaderCache.h"
#include "Engine/Gr/Dx/DxShaderPass.h"
#include "Engine/Gr/GrDdiUpcall.h"
#include "Engine/Gr/GrId.h"
#include "Engine/Gr/GrStage.h"

#include <string.h>
#include <string>
#include <vector>

// Texture flags a program pass reads.
enum : u32 {
    PROGRAM_CLAMP_U = 0x80,
    PROGRAM_CLAMP_V = 0x100,
    PROGRAM_3D      = 0x1000000,
};

//============================================================================
// The object
//============================================================================
namespace {

struct ProgramPass {
    u32         textures = 0;   // stages the pass binds
    u32         texGen[DX_STAGE_MAX_STAGES]     = {};
    u32         layers[DX_STAGE_MAX_STAGES]     = {};
    u32         transforms[DX_STAGE_MAX_STAGES] = {};
    u32         clamp[DX_STAGE_MAX_STAGES]      = {};
    u32         projected = 0;  // stages whose coordinates are divided by their w
    u32         passFlags = 0;
    u32         blendOp   = 0;
    u32         pixelId   = 0xFFFFFFFF;   // ids of the shader cache
    u32         vertexId  = 0xFFFFFFFF;
    TArray<u32> renderBlock;
    TArray<u32> constMap;       // the pair count, then the pixel program's pairs: made at the first SetPass
};

class CDx9ShaderProgram : public CDx9Shader {
public:
    CDx9ShaderProgram (DxContext * context, u32 shaderId) : CDx9Shader(context, shaderId) {}
    ~CDx9ShaderProgram () override;

    u32  SetPass (u32 pass, const u32 ** constMap, u32 * stageCount, const u32 ** stageLayers, u32 * texCoordCount,
                  const u32 ** texGen, const u32 ** texTransform, u32 * passFlags) override;
    u32  GetPassCount () override { return m_ready ? (u32)m_passes.size() : 0; }
    void GetVertexInfo (u32 pass, u32 * vertexShaderId, u32 * lightKeyBits, u32 * texGenCount,
                        const u32 ** texGen) override;
    bool IsReady () override { return m_ready; }

    std::vector<ProgramPass> m_passes;
    bool                     m_ready = false;
};

} // namespace

//============================================================================
// Programs as shader records
//============================================================================
// Constant values no caller sets: the programs name them for their literals.
struct ProgramLiteral {
    const char * name;
    float        value[4];
};
static const ProgramLiteral s_literals[] = {
    {"grZhot", {0.0f, 0.5f, 1.0f, 2.0f}},
    {"grOne",  {1.0f, 1.0f, 1.0f, 1.0f}},
};

// Program names of values the draw code fills under the engine's own name.
static const char * const s_aliases[][2] = {
    {"grCamera",   "grCameraPosition"},
    {"grFogColor", "grHazeColor"},
};

struct ProgramConst {
    std::string name;
    u32         reg;
    u32         count;
};

// A row of an engine matrix: "<engine name>T<row>", the row in the register the program names.
static bool EngineRow (const char * name, std::string * base, u32 * row) {
    size_t length = strlen(name);
    if (length < 3 || name[length - 2] != 'T' || name[length - 1] < '0' || name[length - 1] > '3')
        return false;
    base->assign(name, length - 2);
    *row = (u32)(name[length - 1] - '0');
    return Dx9ShaderFindEngineConst(base->c_str()) < DX9_ENGINE_CONSTS;
}

// Constant i of a program lives in register i. Literals become definitions in the code; rows of one engine
// matrix in consecutive registers become that matrix; everything else is bound by its name.
static bool ProgramConsts (u32 shaderId, bool pixel, u32 count, const char * const names[],
                           std::vector<ProgramConst> * consts, std::vector<u32> * defs) {
    for (u32 reg = 0; reg < count; ++reg) {
        const char * name = names[reg];
        // A 1.x pixel program reads eight registers: a name beyond them has nothing to read it.
        if (pixel && reg >= DX9_PS_CONST_CACHED)
            break;
        bool literal = false;
        for (const ProgramLiteral & l : s_literals) {
            if (StrCmpA(name, l.name))
                continue;
            u32 words[4];
            memcpy(words, l.value, sizeof(words));
            defs->insert(defs->end(), {81, 0xA00F0000 | reg, words[0], words[1], words[2], words[3]});
            literal = true;
        }
        if (literal)
            continue;
        for (const auto & alias : s_aliases) {
            if (!StrCmpA(name, alias[0]))
                name = alias[1];
        }
        std::string base;
        u32         row;
        if (!EngineRow(name, &base, &row)) {
            consts->push_back({name, reg, 1});
            continue;
        }
        ProgramConst * matrix = nullptr;
        for (ProgramConst & c : *consts) {
            if (c.name == base)
                matrix = &c;
        }
        if (!matrix && reg >= row) {
            consts->push_back({base, reg - row, row + 1});
            continue;
        }
        if (!matrix || matrix->reg + row != reg) {
            LogPrint(LOG_ERROR, "Shader %u: program constant %s is not in the register its row needs.\n", shaderId,
                     names[reg]);
            return false;
        }
        if (matrix->count < row + 1)
            matrix->count = row + 1;
    }
    return true;
}

// The byte code must be whole tokens, of the kind asked for, version 1.x, closed by the end token.
static bool ProgramCodeValid (bool pixel, u32 size, const void * bytes) {
    if (!bytes || size < 8 || size % 4)
        return false;
    const u32 * tokens = (const u32 *)bytes;
    u32 kind = tokens[0] >> 16;
    if (kind != (pixel ? 0xFFFFu : 0xFFFEu) || ((tokens[0] >> 8) & 0xFF) != 1)
        return false;
    return tokens[size / 4 - 1] == 0xFFFF;
}

// The record the shader cache takes: header, tokens (definitions after the version), register words, name
// offsets, names.
static void ProgramRecordBuild (const u32 * tokens, u32 tokenCount, const std::vector<u32> & defs,
                                const std::vector<ProgramConst> & consts, std::vector<u32> * out) {
    const u32 headerWords = 7;
    const u32 codeWords   = tokenCount + (u32)defs.size();
    const u32 constCount  = (u32)consts.size();
    u32       nameBytes   = 0;
    for (const ProgramConst & c : consts)
        nameBytes += (u32)c.name.size() + 1;
    const u32 regsAt  = headerWords + codeWords;
    const u32 namesAt = regsAt + constCount;
    const u32 textAt  = namesAt + constCount;
    out->assign(textAt + (nameBytes + 3) / 4, 0);
    u32 * w = out->data();
    w[1]    = (u32)(out->size() * 4 - 8);
    w[2]    = codeWords;
    w[3]    = (headerWords - 3) * 4;
    w[4]    = constCount;
    w[5]    = (regsAt - 5) * 4;
    w[6]    = (namesAt - 6) * 4;
    w[headerWords] = tokens[0];
    memcpy(w + headerWords + 1, defs.data(), defs.size() * 4);
    memcpy(w + headerWords + 1 + defs.size(), tokens + 1, (tokenCount - 1) * 4);
    u32 text = textAt * 4;
    for (u32 i = 0; i < constCount; ++i) {
        w[regsAt + i]  = consts[i].reg | consts[i].count << 16;
        w[namesAt + i] = text - (namesAt + i) * 4;
        memcpy((u8 *)w + text, consts[i].name.c_str(), consts[i].name.size() + 1);
        text += (u32)consts[i].name.size() + 1;
    }
}

// Arguments per opcode of the 1.1 vertex programs (the destination first); 0xFF: an opcode not read here.
static u32 VsArgs (u32 opcode) {
    switch (opcode) {
        case 0: return 0;
        case 1: case 6: case 7: case 14: case 15: case 16: case 19: case 78: case 79: return 2;
        case 2: case 3: case 5: case 8: case 9: case 10: case 11: case 12: case 13: case 17:
        case 20: case 21: case 22: case 23: case 24: return 3;
        case 4: case 18: return 4;
        case 31: return 2;
        case 81: return 5;
        default: return 0xFF;
    }
}

// The 1.x pixel programs divide a coordinate by its w only when its stage says so: a vertex program that
// writes the w of a texture coordinate asks for that division.
static u32 ProgramProjectedStages (u32 size, const u32 * tokens) {
    u32 mask  = 0;
    u32 count = size / 4;
    for (u32 i = 1; i < count;) {
        u32 token  = tokens[i];
        u32 opcode = token & 0xFFFF;
        if (opcode == 0xFFFF)
            break;
        if (opcode == 0xFFFE) {
            i += 1 + ((token >> 16) & 0x7FFF);
            continue;
        }
        u32 args = VsArgs(opcode);
        if (args == 0xFF || i + args >= count)
            break;
        if (opcode != 31 && opcode != 81 && args) {
            u32 dst = tokens[i + 1];
            if (((dst >> 28) & 7) == 6 && (dst & 0x80000) && (dst & 0x7FF) < 32)
                mask |= 1u << (dst & 0x7FF);
        }
        i += 1 + args;
    }
    return mask;
}

// Takes a program into the cache: its id, or 0xFFFFFFFF when it cannot be drawn (logged).
static u32 ProgramAdd (DxContext * context, u32 shaderId, bool pixel, i32 programId, u32 * projected) {
    u32                 size  = 0, count = 0;
    const void *        bytes = nullptr;
    const char * const * names = nullptr;
    if (!GrDdiUpcall::GetProgram(context, pixel ? 0 : 1, (u32)programId, &size, &bytes, &count, &names))
        return 0xFFFFFFFF;
    if (!ProgramCodeValid(pixel, size, bytes)) {
        LogPrint(LOG_ERROR, "Shader %u: %s program %d is no shader model 1 byte code.\n", shaderId,
                 pixel ? "pixel" : "vertex", programId);
        return 0xFFFFFFFF;
    }
    std::vector<ProgramConst> consts;
    std::vector<u32>          defs;
    if (!ProgramConsts(shaderId, pixel, names ? count : 0, names, &consts, &defs))
        return 0xFFFFFFFF;
    std::vector<u32> record;
    ProgramRecordBuild((const u32 *)bytes, size / 4, defs, consts, &record);
    if (!pixel)
        *projected = ProgramProjectedStages(size, (const u32 *)bytes);
    return Dx9ShaderCacheAdd(context->shaderCache, (const DxShaderRecord *)record.data());
}

//============================================================================
// Building the passes
//============================================================================
static bool ProgramBuildPass (CDx9ShaderProgram * shader, u32 pass, u32 * lastPass) {
    DxContext *   context = shader->m_context;
    GrStageRecord stages[DX_STAGE_MAX_STAGES + 1];
    u32           stageCount[DX_STAGE_MAX_PASSES] = {};
    u32           shaderFlags = 0, targetMask = 0;
    stageCount[pass] = DX_STAGE_MAX_STAGES;
    if (!GrDdiUpcall::GetShaderPassData(context, shader->m_shaderId, pass, stageCount, stages, &shaderFlags,
                                        &targetMask, lastPass))
        return false;
    const u32             n     = stageCount[pass];
    const GrStageRecord & close = stages[n - 1];
    if (n < 1 || n - 1 > context->info.textureStages || close.pixelProgram == -1 || close.colorOp < 0 ||
        close.colorOp >= GR_TEXOPS)
        return false;

    shader->m_passes.emplace_back();
    ProgramPass & p = shader->m_passes.back();
    p.textures      = n - 1;
    p.blendOp       = (u32)close.colorOp;
    p.passFlags     = DxShaderPassFlags(pass, shaderFlags);
    p.pixelId       = ProgramAdd(context, shader->m_shaderId, true, close.pixelProgram, nullptr);
    if (close.vertexProgram != -1)
        p.vertexId = ProgramAdd(context, shader->m_shaderId, false, close.vertexProgram, &p.projected);
    if (p.pixelId == 0xFFFFFFFF || (close.vertexProgram != -1 && p.vertexId == 0xFFFFFFFF))
        return false;

    for (u32 i = 0; i + 1 < n; ++i) {
        const GrStageRecord & s = stages[i];
        p.layers[i]             = (u32)s.texLayer;
        p.clamp[i]              = s.texFlags & (PROGRAM_CLAMP_U | PROGRAM_CLAMP_V);
        p.transforms[i]         = 0xFFFFFFFF;
        u32 gen                 = s.texArray >= 0 ? (u32)s.texArray : 0;
        if (s.texTransform != -1) {
            // A vertex program transforms positions, not two-component coordinates.
            bool is3d       = close.vertexProgram != -1 || (s.texFlags & PROGRAM_3D);
            gen            |= is3d ? 0x10000 : 0x8000;
            p.transforms[i] = (u32)s.texTransform;
            p.passFlags    |= DX_PASS_TRANSFORM;
        }
        p.texGen[i] = gen;
    }
    // A bump texture displaces the lookup of the stage after it, whose own matrix the program's instruction
    // reads: the matrix goes to that stage.
    for (u32 i = 0; i + 2 < n; ++i) {
        if ((stages[i].texFlags & GR_TEXFLAG_BUMP) && p.transforms[i + 1] != 0xFFFFFFFF) {
            p.transforms[i + 1] |= 0x100;
            p.passFlags |= DX_PASS_TRANSFORM_FLAG;
        }
    }
    DxShaderPassRenderBlock(&p.renderBlock, close.colorOp, false, shaderFlags, close.texFlags, Dx9StateDefaultRender);

    // Made now, so that a program the driver refuses is known before anything draws.
    const TArray<u32> * map;
    if (!Dx9ShaderCacheGetPixel(context->shaderCache, p.pixelId, &map))
        return false;
    return p.vertexId == 0xFFFFFFFF || Dx9ShaderCacheGetVertex(context->shaderCache, &map, p.vertexId, 0, 0, 0,
                                                                nullptr, context->boneMatrixCount);
}

CDx9ShaderProgram::~CDx9ShaderProgram () {
    // The cache may already be gone when the device tears down.
    if (!m_context->shaderCache)
        return;
    for (ProgramPass & p : m_passes) {
        if (p.pixelId != 0xFFFFFFFF)
            Dx9ShaderCacheRelease(m_context->shaderCache, p.pixelId);
        if (p.vertexId != 0xFFFFFFFF)
            Dx9ShaderCacheRelease(m_context->shaderCache, p.vertexId);
    }
}

bool Dx9ShaderIsProgram (DxContext * context, u32 shaderId) {
    GrStageRecord stages[DX_STAGE_MAX_STAGES + 1];
    u32           stageCount[DX_STAGE_MAX_PASSES] = {DX_STAGE_MAX_STAGES};
    u32           shaderFlags = 0, targetMask = 0, last = 0;
    if (!GrDdiUpcall::GetShaderPassData(context, shaderId, 0, stageCount, stages, &shaderFlags, &targetMask, &last))
        return false;
    return stageCount[0] >= 1 && stages[stageCount[0] - 1].pixelProgram != -1;
}

CDx9Shader * Dx9ShaderProgramCreate (DxContext * context, u32 shaderId) {
    // The base object takes its slot of the shader array and joins the shader list.
    CDx9ShaderProgram * shader = new CDx9ShaderProgram(context, shaderId);
    for (u32 pass = 0; pass < DX_STAGE_MAX_PASSES; ++pass) {
        u32 last = 0;
        if (!ProgramBuildPass(shader, pass, &last))
            return shader;
        if (last) {
            shader->m_ready = true;
            GrDdiUpcall::SetDeviceBit(context, DDI_ID_SHADER, shaderId);
            return shader;
        }
    }
    LogPrintOnce(LOG_ERROR, __FILE__, __LINE__, "Shader %u needs more than %u passes.", shaderId,
                 (unsigned)DX_STAGE_MAX_PASSES);
    return shader;
}

//============================================================================
// Drawing
//============================================================================
u32 CDx9ShaderProgram::SetPass (u32 index, const u32 ** constMap, u32 * stageCount, const u32 ** stageLayers,
                                u32 * texCoordCount, const u32 ** texGen, const u32 ** texTransform, u32 * passFlags) {
    if (!m_ready || index >= m_passes.size())
        return 0;
    DxContext *   context = m_context;
    ProgramPass & p       = m_passes[index];
    *stageCount           = p.textures;
    *stageLayers          = p.layers;
    *texCoordCount        = p.textures;
    *texGen               = p.texGen;
    *texTransform         = p.transforms;
    *passFlags            = p.passFlags;

    Dx9StateApplyRender(context, DxShaderPassRenderWords(p.renderBlock.Data()), p.renderBlock.Data());
    static const u32 s_projected[2] = {1u << D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_PROJECTED};
    static const u32 s_plain[1]     = {0};
    for (u32 i = 0; i < p.textures; ++i) {
        if (p.projected & (1u << i))
            Dx9StateApplyStage(context, i, 2, s_projected);
        else
            Dx9StateApplyStage(context, i, 1, s_plain);
        // Sampler states in state order, after their mask.
        u32 block[6] = {0};
        u32 words    = 1;
        if (p.clamp[i] & PROGRAM_CLAMP_U) {
            block[0] |= 1u << D3DSAMP_ADDRESSU;
            block[words++] = D3DTADDRESS_CLAMP;
        }
        if (p.clamp[i] & PROGRAM_CLAMP_V) {
            block[0] |= 1u << D3DSAMP_ADDRESSV;
            block[words++] = D3DTADDRESS_CLAMP;
        }
        block[0] |= 1u << D3DSAMP_MAGFILTER | 1u << D3DSAMP_MINFILTER | 1u << D3DSAMP_MIPFILTER;
        block[words++] = D3DTEXF_LINEAR;
        block[words++] = D3DTEXF_LINEAR;
        block[words++] = context->trilinear ? D3DTEXF_LINEAR : D3DTEXF_POINT;
        Dx9StateApplySampler(context, i, words, block);
    }

    // The fog colour is the device's own cached value, not a block state: blocks would return it to black.
    if (context->fogEnable) {
        u32 fog = DxShaderPassFogColor(p.blendOp, context->fogColor);
        if (context->renderStateValue[D3DRS_FOGCOLOR] != fog) {
            DX9_ASSERT_RESULT(context->device->SetRenderState(D3DRS_FOGCOLOR, fog));
            context->renderStateValue[D3DRS_FOGCOLOR] = fog;
        }
    }

    const TArray<u32> *     map = nullptr;
    IDirect3DPixelShader9 * ps  = Dx9ShaderCacheGetPixel(context->shaderCache, p.pixelId, &map);
    if (ps != context->draw.pixelShader) {
        DX9_ASSERT_RESULT(context->device->SetPixelShader(ps));
        context->draw.pixelShader = ps;
    }
    // The map as the draw code reads it: the pair count, then the pairs.
    if (!p.constMap.Count()) {
        u32 words = map ? map->Count() : 0;
        p.constMap.Add(words / 2);
        if (words)
            p.constMap.Append(map->Data(), words);
    }
    *constMap = p.constMap.Data();
    return 1;
}

void CDx9ShaderProgram::GetVertexInfo (u32 pass, u32 * vertexShaderId, u32 * lightKeyBits, u32 * texGenCount,
                                       const u32 ** texGen) {
    ASSERT(pass < m_passes.size());
    const ProgramPass & p = m_passes[pass];
    *vertexShaderId       = p.vertexId;
    *lightKeyBits         = 0;
    *texGenCount          = p.textures;
    *texGen               = p.texGen;
}

//============================================================================
// TEST SEAMS ONLY
//============================================================================
const u32 * Dx9ShaderProgramGetTransformsForTest (CDx9Shader * shader, u32 pass, u32 * count) {
    CDx9ShaderProgram * program = static_cast<CDx9ShaderProgram *>(shader);
    if (pass >= program->m_passes.size())
        return nullptr;
    *count = program->m_passes[pass].textures;
    return program->m_passes[pass].transforms;
}

u32 Dx9ShaderProgramGetProjectedForTest (CDx9Shader * shader, u32 pass) {
    CDx9ShaderProgram * program = static_cast<CDx9ShaderProgram *>(shader);
    return pass < program->m_passes.size() ? program->m_passes[pass].projected : 0;
}
