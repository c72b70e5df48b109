// Dx9ShaderStage: shaders built from a material's texture-stage plan, compiled once into pass records of states.
#include "Engine/Gr/Dx9/Dx9ShaderStage.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Engine/Gr/Dx9/Dx9Bind.h"
#include "Engine/Gr/Dx9/Dx9Compat.h"
#include "Engine/Gr/GrDev.h"
#include "Engine/Gr/GrId.h"
#include "Engine/Gr/GrShader.h"
#include "Engine/Gr/GrStage.h"

#include <string.h>

enum {
    SHADER_MAX_STAGES = 7,
    SHADER_MAX_PASSES = 8,
};

// Stage flags the compiler reads.
enum : u32 {
    STAGE_ARGS_DIFFUSE_LIT    = 0x60,       // 0x20 or 0x40: the stage reads lit diffuse colour
    STAGE_CLAMP_U             = 0x80,
    STAGE_CLAMP_V             = 0x100,
    STAGE_PROJECTED           = 0x1000,
    STAGE_ANISOTROPIC         = 0x2000,
    STAGE_LOD_BIAS_UP         = 0x4000,
    STAGE_LOD_BIAS_DOWN       = 0x8000,
    STAGE_MIP_POINT           = 0x10000,
    STAGE_MIP_LINEAR          = 0x20000,
    STAGE_RAISED_ALPHA_REF    = 0x40000,
    STAGE_KEEP_PASS_FLAG      = 0x80000,
    STAGE_WIREFRAME           = 0x400000,
    STAGE_TRANSFORM_FLAG      = 0x800000,
    DDI_TEXFLAG_PROCEDURAL_3D = 0x1000000,
};

// Pass flags of a compiled record, as the draw code reads them.
enum : u32 {
    PASS_CULL_FORCED    = 0x4,
    PASS_CULL_CW_FORCED = 0x8,
    PASS_DEPTH_EQUAL    = 0x10,
    PASS_TRANSFORM_FLAG = 0x400,
    PASS_TRANSFORM      = 0x800,
};

// What a texture operation is on this back-end, and how a pass closed by it blends into the frame.
enum { FOG_DEVICE, FOG_BLACK, FOG_WHITE, FOG_GREY };
struct StageOpInfo {
    u8 top;         // D3DTOP, 0: the fixed-function stages cannot do it
    u8 swap;        // arguments 1 and 2 trade places
    u8 complement;  // argument 1 is complemented unless the stage asks otherwise
    u8 srcBlend;
    u8 destBlend;
    u8 alphaTest;
    u8 fog;
};

static const StageOpInfo s_ops[GR_TEXOPS] = {
    /* 0  */ {D3DTOP_SELECTARG1, 0, 0, D3DBLEND_ONE, D3DBLEND_ZERO, 0, FOG_DEVICE},
    /* 1  */ {0, 0, 0, D3DBLEND_ONE, D3DBLEND_ZERO, 1, FOG_DEVICE},
    /* 2  */ {0, 0, 0, D3DBLEND_ONE, D3DBLEND_ZERO, 1, FOG_DEVICE},
    /* 3  */ {D3DTOP_ADD, 0, 0, D3DBLEND_ONE, D3DBLEND_ONE, 0, FOG_BLACK},
    /* 4  */ {0, 0, 0, D3DBLEND_SRCALPHA, D3DBLEND_ONE, 1, FOG_BLACK},
    /* 5  */ {D3DTOP_MODULATEALPHA_ADDCOLOR, 0, 0, D3DBLEND_ONE, D3DBLEND_SRCALPHA, 1, FOG_BLACK},
    /* 6  */ {D3DTOP_ADDSMOOTH, 0, 0, D3DBLEND_ONE, D3DBLEND_INVSRCCOLOR, 0, FOG_BLACK},
    /* 7  */ {D3DTOP_BLENDTEXTUREALPHA, 0, 0, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, 1, FOG_DEVICE},
    /* 8  */ {0, 0, 0, D3DBLEND_INVSRCALPHA, D3DBLEND_SRCALPHA, 1, FOG_DEVICE},
    /* 9  */ {0, 0, 0, D3DBLEND_SRCCOLOR, D3DBLEND_INVSRCCOLOR, 0, FOG_BLACK},
    /* 10 */ {0, 0, 0, D3DBLEND_INVSRCCOLOR, D3DBLEND_SRCCOLOR, 0, FOG_WHITE},
    /* 11 */ {D3DTOP_BLENDTEXTUREALPHAPM, 0, 0, D3DBLEND_ONE, D3DBLEND_INVSRCALPHA, 0, FOG_BLACK},
    /* 12 */ {0, 0, 0, D3DBLEND_INVSRCALPHA, D3DBLEND_ONE, 1, FOG_BLACK},
    /* 13 */ {D3DTOP_MODULATE, 0, 0, D3DBLEND_DESTCOLOR, D3DBLEND_ZERO, 0, FOG_WHITE},
    /* 14 */ {D3DTOP_MODULATE2X, 0, 0, D3DBLEND_DESTCOLOR, D3DBLEND_SRCCOLOR, 0, FOG_GREY},
    /* 15 */ {D3DTOP_MODULATE, 0, 1, D3DBLEND_ZERO, D3DBLEND_INVSRCCOLOR, 0, FOG_BLACK},
    /* 16 */ {D3DTOP_SELECTARG2, 0, 0, D3DBLEND_ZERO, D3DBLEND_ONE, 0, FOG_DEVICE},
    /* 17 */ {0, 0, 0, D3DBLEND_ONE, D3DBLEND_ZERO, 1, FOG_DEVICE},
    /* 18 */ {0, 0, 0, D3DBLEND_ONE, D3DBLEND_ZERO, 1, FOG_DEVICE},
    /* 19 */ {D3DTOP_MODULATEALPHA_ADDCOLOR, 1, 0, D3DBLEND_SRCALPHA, D3DBLEND_ONE, 1, FOG_BLACK},
    /* 20 */ {0, 0, 0, D3DBLEND_ONE, D3DBLEND_SRCALPHA, 1, FOG_BLACK},
    /* 21 */ {D3DTOP_BLENDCURRENTALPHA, 0, 0, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, 1, FOG_DEVICE},
    /* 22 */ {D3DTOP_BLENDCURRENTALPHA, 1, 0, D3DBLEND_INVSRCALPHA, D3DBLEND_SRCALPHA, 1, FOG_DEVICE},
    /* 23 */ {D3DTOP_BUMPENVMAP, 0, 0, D3DBLEND_ZERO, D3DBLEND_ZERO, 0, FOG_DEVICE},
};

//============================================================================
// The object
//============================================================================
namespace {

class CDx9ShaderStage : public CDx9Shader {
public:
    CDx9ShaderStage (DxContext * context, u32 shaderId) : CDx9Shader(context, shaderId) {}

    u32  SetPass (u32 pass, const u32 ** constMap, u32 * stageCount, const u32 ** stageLayers, u32 * texCoordCount,
                  const u32 ** texGen, const u32 ** texTransform, u32 * passFlags) override;
    u32  GetPassCount () override { return m_passCount; }
    void GetVertexInfo (u32 pass, u32 * vertexShaderId, u32 * lightKeyBits, u32 * texGenCount,
                        const u32 ** texGen) override;
    bool IsReady () override { return m_passCount != 0; }

    bool BuildPass (u32 pass, u32 * lastPass);
    bool CompilePass (u32 pass, u32 stageCount, const GrStageRecord stages[], u32 shaderFlags);

    // A pass record: blend op, pass flags, light word, then n generation, n texture and n transform words, the
    // blocks of each stage, the render-state block.
    const u32 * Record (u32 pass) const { return m_passData.Data() + m_stateOffset[pass]; }

    u32         m_stageCount[SHADER_MAX_PASSES]  = {};
    u32         m_stateOffset[SHADER_MAX_PASSES] = {};
    TArray<u32> m_passData { 64 };
    u32         m_passCount = 0;
};

} // namespace

//============================================================================
// Compiling a pass
//============================================================================
static u32 StageFloatBits (float value) {
    u32 bits;
    memcpy(&bits, &value, 4);
    return bits;
}

// A state block of the states set in `mask`, keeping only values that differ from the default.
static void StagePutBlock (TArray<u32> * out, u32 mask, const u32 values[], int stage) {
    unsigned maskAt = out->Add(0);
    u32      stored = 0;
    for (u32 state = 0; state < 32; ++state) {
        if (!(mask & (1u << state)))
            continue;
        u32 def = stage < 0 ? Dx9StateDefaultSampler(state) : Dx9StateDefaultStage((u32)stage, state);
        if (values[state] == def)
            continue;
        stored |= 1u << state;
        out->Add(values[state]);
    }
    (*out)[maskAt] = stored;
}

// One texture argument from the stage's argument flags: the first source its bits name, else the current colour.
static u32 StageArg (u32 flags, u32 texBit, u32 diffuseBit, u32 factorBit, u32 complementBit, bool complement) {
    u32 arg = (flags & texBit)       ? D3DTA_TEXTURE
              : (flags & diffuseBit) ? D3DTA_DIFFUSE
              : (flags & factorBit)  ? D3DTA_TFACTOR
                                     : D3DTA_CURRENT;
    if (((flags & complementBit) != 0) != complement)
        arg |= D3DTA_COMPLEMENT;
    return arg;
}

// Writes COLOROP and its arguments (or ALPHAOP and its own, from `first` on).
static void StageOpStates (u32 values[], u32 * mask, u32 first, const StageOpInfo & op, u32 arg1, u32 arg2, u32 stage) {
    if (!stage) {
        // Stage 0 has nothing before it to be current.
        bool readsArg1 = op.top != D3DTOP_SELECTARG2 && op.top != D3DTOP_BUMPENVMAP;
        ASSERT_TEXT(!readsArg1 || (arg1 & ~(u32)D3DTA_COMPLEMENT) != D3DTA_CURRENT, "stage");
    }
    if (op.swap) {
        u32 t = arg1;
        arg1  = arg2;
        arg2  = t;
    }
    values[first]     = op.top;
    values[first + 1] = arg1;
    values[first + 2] = arg2;
    *mask |= 7u << first;
}

// The fog colour that a pass closed by `op` fogs towards.
static bool StageFogColor (DxContext * context, u32 op, u32 * color) {
    if (!context->fogEnable)
        return false;
    switch (s_ops[op].fog) {
        case FOG_BLACK: *color = 0; break;
        case FOG_WHITE: *color = 0xFFFFFFFF; break;
        case FOG_GREY:  *color = 0xFF7F7F7F; break;
        default:        *color = context->fogColor; break;
    }
    return true;
}

bool CDx9ShaderStage::CompilePass (u32 pass, u32 n, const GrStageRecord stages[], u32 shaderFlags) {
    ASSERT_TEXT(n >= 2, "stage");
    const GrStageRecord & close = stages[n - 1];
    if (close.pixelProgram != -1 || close.vertexProgram != -1)
        return false;
    if (close.colorOp < 0 || close.colorOp >= GR_TEXOPS)
        return false;
    DxContext * context = m_context;
    TArray<u32> & out = m_passData;

    // The words the draw code reads.
    u32 passFlags = 0;
    if (pass && (shaderFlags & 0x44000000))
        passFlags |= PASS_DEPTH_EQUAL;
    if (shaderFlags & 0x1800020)
        passFlags |= PASS_CULL_FORCED;
    else if (shaderFlags & 0x40)
        passFlags |= PASS_CULL_CW_FORCED;
    u32 light = 0;
    for (u32 i = 0; i + 1 < n; ++i) {
        const GrStageRecord & s = stages[i];
        if (s.texFlags & STAGE_KEEP_PASS_FLAG)
            passFlags &= ~(u32)PASS_DEPTH_EQUAL;
        if (s.texTransform != -1) {
            passFlags |= PASS_TRANSFORM;
            if (s.texFlags & STAGE_TRANSFORM_FLAG)
                passFlags |= PASS_TRANSFORM_FLAG;
        }
        if ((s.texFlags & STAGE_ARGS_DIFFUSE_LIT) || (s.texArg & 0x30))
            light = 1;
    }
    unsigned base = out.Count();
    out.Add((u32)close.colorOp);
    out.Add(passFlags);
    out.Add(light);

    // Texture-coordinate generation, textures and transforms, one word per stage. The closing entry has none.
    u32 * words = out.GrowBy(3 * n);
    for (u32 i = 0; i < n; ++i) {
        const GrStageRecord & s = stages[i];
        bool hasTexture = i + 1 < n && s.texLayer >= 0;
        bool hasTransform = i + 1 < n && s.texTransform != -1;
        u32 gen = 0xFFFFFFFF;
        if (hasTexture) {
            i32 texArray = s.texArray;
            if (texArray >= 0) {
                gen = (u32)texArray;
            } else {
                switch (texArray) {
                    case -1: gen = 0x2C; break;     // view-space position
                    case -2: gen = 0x2B; break;     // view-space normal
                    case -3: gen = 0x2028; break;   // view-space reflection, three components
                    DEFAULT_FATAL(texArray);
                }
            }
            if (s.texFlags & STAGE_PROJECTED) {
                ASSERT_TEXT(s.texFlags & DDI_TEXFLAG_PROCEDURAL_3D, "stageDef.texFlags & DDI_TEXFLAG_PROCEDURAL_3D");
                ASSERT_TEXT(texArray < 0, "stageDef.texArray < 0");
                gen |= 0x100;
            }
            if (hasTransform)
                gen |= (s.texFlags & DDI_TEXFLAG_PROCEDURAL_3D) ? 0x10000 : 0x8000;
            else if (texArray < 0)
                gen |= 0x200;
        }
        words[i]         = gen;
        words[n + i]     = (u32)s.texLayer;
        // A transform flag means nothing without a transform to carry it.
        words[2 * n + i] = (u32)s.texTransform + (hasTransform && (s.texFlags & STAGE_TRANSFORM_FLAG) ? 0x100 : 0);
    }

    u32 advanced = 0;
    bool advancedFiltering = GrDdiGetModeMetric(context->deviceIndex, GR_METRIC_ADVANCED_OPTION, &advanced) && advanced == 1;
    u32 caps = context->info.capFlags;
    bool raisedRef = false;
    for (u32 i = 0; i + 1 < n; ++i) {
        const GrStageRecord & s = stages[i];
        i32 c = s.colorOp;
        i32 a = s.alphaOp;
        if (c < 0 || c >= GR_TEXOPS || a < 0 || a >= GR_TEXOPS)
            return false;
        if (!s_ops[c].top || (a != GR_TEXOP_FIRST_EFFECT && !s_ops[a].top))
            return false;
        if ((c == GR_TEXOP_BUMP || a == GR_TEXOP_BUMP) && (context->info.compatFlags & COMPAT_NO_STAGE_OP_23))
            return false;

        u32 tss[32]  = {};
        u32 tssMask  = 0;
        u32 f        = s.texArg;
        StageOpStates(tss, &tssMask, D3DTSS_COLOROP, s_ops[c], StageArg(f, 0x1, 0x10, 0x4, 0x40, s_ops[c].complement),
                      StageArg(f, 0, 0x400, 0x100, 0x1000, false), i);
        if (a == GR_TEXOP_FIRST_EFFECT) {
            tss[D3DTSS_ALPHAOP] = D3DTOP_SELECTARG2;
            tssMask |= 1u << D3DTSS_ALPHAOP;
        } else {
            StageOpStates(tss, &tssMask, D3DTSS_ALPHAOP, s_ops[a],
                          StageArg(f, 0x2, 0x20, 0x8, 0x80, s_ops[a].complement),
                          StageArg(f, 0, 0x800, 0x200, 0x2000, false), i);
            raisedRef = (s.texFlags & STAGE_RAISED_ALPHA_REF) != 0;
        }

        u32 samp[32] = {};
        u32 sampMask = 0;
        samp[D3DSAMP_MAGFILTER] = D3DTEXF_LINEAR;
        samp[D3DSAMP_MINFILTER] = D3DTEXF_LINEAR;
        sampMask |= (1u << D3DSAMP_MAGFILTER) | (1u << D3DSAMP_MINFILTER);
        bool bump = c == GR_TEXOP_BUMP || a == GR_TEXOP_BUMP;
        if (((s.texFlags & STAGE_ANISOTROPIC) || advancedFiltering) && !bump && (caps & DEVCAP_ANISO_4)) {
            samp[D3DSAMP_MINFILTER]     = D3DTEXF_ANISOTROPIC;
            samp[D3DSAMP_MAXANISOTROPY] = (caps & DEVCAP_ANISO_16) ? 16 : (caps & DEVCAP_ANISO_8) ? 8 : 4;
            sampMask |= 1u << D3DSAMP_MAXANISOTROPY;
        }
        bool mipPoint = (!context->trilinear && !(s.texFlags & STAGE_MIP_LINEAR) && !advancedFiltering)
                        || (s.texFlags & STAGE_MIP_POINT);
        samp[D3DSAMP_MIPFILTER] = mipPoint ? D3DTEXF_POINT : D3DTEXF_LINEAR;
        sampMask |= 1u << D3DSAMP_MIPFILTER;
        if (s.texFlags & (STAGE_LOD_BIAS_DOWN | STAGE_LOD_BIAS_UP)) {
            samp[D3DSAMP_MIPMAPLODBIAS] = StageFloatBits((s.texFlags & STAGE_LOD_BIAS_DOWN) ? -0.5f : 0.5f);
            sampMask |= 1u << D3DSAMP_MIPMAPLODBIAS;
        }
        if (s.texLayer >= 0) {
            if (words[i] & 0x100) {
                tss[D3DTSS_TEXTURETRANSFORMFLAGS] = D3DTTFF_PROJECTED;
                tssMask |= 1u << D3DTSS_TEXTURETRANSFORMFLAGS;
            }
            if (s.texFlags & STAGE_CLAMP_U) {
                samp[D3DSAMP_ADDRESSU] = D3DTADDRESS_CLAMP;
                sampMask |= 1u << D3DSAMP_ADDRESSU;
            }
            if (s.texFlags & STAGE_CLAMP_V) {
                samp[D3DSAMP_ADDRESSV] = D3DTADDRESS_CLAMP;
                sampMask |= 1u << D3DSAMP_ADDRESSV;
            }
        }
        StagePutBlock(&out, tssMask, tss, (int)i);
        StagePutBlock(&out, sampMask, samp, -1);
        // The words may have moved with the blocks.
        words = out.Data() + base + 3;
    }

    // The frame blend of the closing operation and the pass's raster states.
    u32 rs[SHADER_RS_COUNT] = {};
    u64 rsMask = 0;
    auto set = [&rs, &rsMask](u32 state, u32 value) {
        rs[state] = value;
        rsMask |= 1ull << state;
    };
    i32 op = close.colorOp;
    if (op != GR_TEXOP_LOAD) {
        set(D3DRS_ALPHABLENDENABLE, TRUE);
        set(D3DRS_SRCBLEND, s_ops[op].srcBlend);
        set(D3DRS_DESTBLEND, s_ops[op].destBlend);
        if (s_ops[op].alphaTest) {
            u32 ref = raisedRef ? 192 : (op == 1 || op == 2) ? 128 : 1;
            set(D3DRS_ALPHATESTENABLE, TRUE);
            if (op == GR_TEXOP_ADD_SCALED) {
                set(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
                set(D3DRS_ALPHAREF, 0);
            } else if (op == 2 || op == 8) {
                set(D3DRS_ALPHAFUNC, D3DCMP_LESSEQUAL);
                set(D3DRS_ALPHAREF, 255 - ref);
            } else {
                set(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
                set(D3DRS_ALPHAREF, ref);
            }
        }
    }
    set(D3DRS_CULLMODE, (shaderFlags & 0x4) ? D3DCULL_CCW : (shaderFlags & 0x8) ? D3DCULL_CW : D3DCULL_NONE);
    if (close.texFlags & STAGE_WIREFRAME)
        set(D3DRS_FILLMODE, D3DFILL_WIREFRAME);
    if (shaderFlags & 0x800000)
        set(D3DRS_STENCILPASS, D3DSTENCILOP_INCRSAT);
    else if (shaderFlags & 0x1000000)
        set(D3DRS_STENCILPASS, D3DSTENCILOP_DECRSAT);
    else if (shaderFlags & 0x2000000)
        set(D3DRS_STENCILFUNC, D3DCMP_LESS);
    else
        set(D3DRS_STENCILPASS, D3DSTENCILOP_REPLACE);

    out.Add(0);
    out.Add(0);
    unsigned masksAt = out.Count();
    out.Add(0);
    out.Add(0);
    for (u32 state = 0; state < SHADER_RS_COUNT; ++state) {
        if (!(rsMask & (1ull << state)) || rs[state] == Dx9StateDefaultRender(state))
            continue;
        out[masksAt + state / 32] |= 1u << (state % 32);
        out.Add(rs[state]);
    }
    return true;
}

//============================================================================
// Building the passes
//============================================================================
bool CDx9ShaderStage::BuildPass (u32 pass, u32 * lastPass) {
    ASSERT(pass < SHADER_MAX_PASSES);
    ASSERT(m_stageCount[pass] <= SHADER_MAX_STAGES);
    ASSERT(!m_stateOffset[pass]);
    u32 limit  = m_context->info.textureStages;
    u32 budget = limit + 1 < (u32)SHADER_MAX_STAGES ? limit + 1 : (u32)SHADER_MAX_STAGES;
    m_stateOffset[pass] = m_passData.Count();
    // A budget below two leaves no room for a texture stage and the closing entry.
    for (; budget >= 2; --budget) {
        GrStageRecord stages[SHADER_MAX_STAGES + 1];
        u32           shaderFlags = 0, layerMask = 0, last = 0;
        m_stageCount[pass] = budget;
        if (!GrDdiGetShaderPassData(m_shaderId, pass, m_stageCount, stages, &shaderFlags, &layerMask, &last))
            return false;
        u32 n = m_stageCount[pass];
        if (n <= budget && CompilePass(pass, n, stages, shaderFlags) && limit >= n - 1) {
            *lastPass = last;
            return true;
        }
        m_passData.SetCount(m_stateOffset[pass]);
    }
    return false;
}

CDx9Shader * Dx9ShaderStageCreate (DxContext * context, u32 shaderId) {
    // The base object takes its slot of the shader array and joins the shader list.
    CDx9ShaderStage * shader = new CDx9ShaderStage(context, shaderId);
    for (u32 pass = 0;; ++pass) {
        // More passes than the draw code can take: the material cannot be drawn this way.
        if (pass == SHADER_MAX_PASSES) {
            LogPrintOnce(LOG_ERROR, __FILE__, __LINE__, "Shader %u needs more than %u passes.", shaderId,
                         (unsigned)SHADER_MAX_PASSES);
            break;
        }
        u32 last = 0;
        if (!shader->BuildPass(pass, &last))
            break;
        if (last) {
            shader->m_passCount = pass + 1;
            shader->m_passData.SetCountExact(shader->m_passData.Count());
            GrIdSetDeviceBit(context->deviceIndex, DDI_ID_SHADER, shaderId);
            break;
        }
    }
    return shader;
}

//============================================================================
// Drawing
//============================================================================
u32 CDx9ShaderStage::SetPass (u32 pass, const u32 ** constMap, u32 * stageCount, const u32 ** stageLayers,
                              u32 * texCoordCount, const u32 ** texGen, const u32 ** texTransform, u32 * passFlags) {
    if (pass >= m_passCount)
        return 0;
    DxContext * context = m_context;
    u32         n       = m_stageCount[pass];
    const u32 * record  = Record(pass);
    *constMap      = nullptr;
    *stageCount    = n - 1;
    *stageLayers   = record + 3 + n;
    *texCoordCount = n - 1;
    *texGen        = record + 3;
    *texTransform  = record + 3 + 2 * n;
    *passFlags     = record[1];

    // The fog colour is the device's own cached value, not a block state: blocks would return it to black.
    u32 fog;
    if (StageFogColor(context, record[0], &fog) && context->renderStateValue[D3DRS_FOGCOLOR] != fog) {
        DX9_ASSERT_RESULT(context->device->SetRenderState(D3DRS_FOGCOLOR, fog));
        context->renderStateValue[D3DRS_FOGCOLOR] = fog;
    }
    const u32 * block = record + 3 + 3 * n;
    for (u32 i = 0; i < n; ++i) {
        u32 words = 1 + (u32)__builtin_popcount(block[0]);
        Dx9StateApplyStage(context, i, words, block);
        block += words;
        words = 1 + (u32)__builtin_popcount(block[0]);
        Dx9StateApplySampler(context, i, words, block);
        block += words;
    }
    Dx9StateApplyRender(context, 2 + (u32)__builtin_popcount(block[0]) + (u32)__builtin_popcount(block[1]), block);
    if (context->draw.pixelShader) {
        DX9_ASSERT_RESULT(context->device->SetPixelShader(nullptr));
        context->draw.pixelShader = nullptr;
    }
    return 1;
}

void CDx9ShaderStage::GetVertexInfo (u32 pass, u32 * vertexShaderId, u32 * lightKeyBits, u32 * texGenCount,
                                     const u32 ** texGen) {
    ASSERT(pass < m_passCount);
    const u32 * record = Record(pass);
    *vertexShaderId    = (u32)-1;
    *lightKeyBits      = record[2];
    *texGenCount       = m_stageCount[pass] - 1;
    *texGen            = record + 3;
}

//============================================================================
// TEST SEAMS ONLY
//============================================================================
const u32 * Dx9ShaderStageGetRecordForTest (CDx9Shader * shader, u32 pass, u32 * wordCount) {
    CDx9ShaderStage * stage = static_cast<CDx9ShaderStage *>(shader);
    if (pass >= stage->m_passCount)
        return nullptr;
    u32 end    = pass + 1 < stage->m_passCount ? stage->m_stateOffset[pass + 1] : stage->m_passData.Count();
    *wordCount = end - stage->m_stateOffset[pass];
    return stage->Record(pass);
}
