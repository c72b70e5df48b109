// DxShaderPass: pass records of stage-based shaders, compiled from the planner's stage definitions for both back-ends.
// The records keep Direct3D 9 state numbers: the OpenGL ES back-end translates them as it applies them.
#include "Engine/Gr/Dx/DxShaderPass.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Engine/Gr/GrDev.h"
#include "Engine/Gr/GrShader.h"
#include "Engine/Gr/GrStage.h"

#include <string.h>

// Direct3D 9 numbering, written out so that this module builds without Direct3D.
enum : u32 {
    TOP_SELECTARG1             = 2,
    TOP_SELECTARG2             = 3,
    TOP_MODULATE               = 4,
    TOP_MODULATE2X             = 5,
    TOP_ADD                    = 7,
    TOP_ADDSMOOTH              = 11,
    TOP_BLENDTEXTUREALPHA      = 13,
    TOP_BLENDTEXTUREALPHAPM    = 15,
    TOP_BLENDCURRENTALPHA      = 16,
    TOP_MODULATEALPHA_ADDCOLOR = 18,
    TOP_BUMPENVMAP             = 22,

    TA_DIFFUSE    = 0,
    TA_CURRENT    = 1,
    TA_TEXTURE    = 2,
    TA_TFACTOR    = 3,
    TA_COMPLEMENT = 0x10,

    TSS_COLOROP               = 1,
    TSS_ALPHAOP               = 4,
    TSS_TEXTURETRANSFORMFLAGS = 24,
    TTFF_PROJECTED            = 0x100,

    SAMP_ADDRESSU      = 1,
    SAMP_ADDRESSV      = 2,
    SAMP_MAGFILTER     = 5,
    SAMP_MINFILTER     = 6,
    SAMP_MIPFILTER     = 7,
    SAMP_MIPMAPLODBIAS = 8,
    SAMP_MAXANISOTROPY = 10,
    TEXF_POINT         = 1,
    TEXF_LINEAR        = 2,
    TEXF_ANISOTROPIC   = 3,
    TADDRESS_CLAMP     = 3,

    RS_FILLMODE         = 8,
    RS_ALPHATESTENABLE  = 15,
    RS_SRCBLEND         = 19,
    RS_DESTBLEND        = 20,
    RS_CULLMODE         = 22,
    RS_ALPHAREF         = 24,
    RS_ALPHAFUNC        = 25,
    RS_ALPHABLENDENABLE = 27,
    RS_STENCILPASS      = 55,
    RS_STENCILFUNC      = 56,
    RS_COUNT            = 64,

    BLEND_ZERO         = 1,
    BLEND_ONE          = 2,
    BLEND_SRCCOLOR     = 3,
    BLEND_INVSRCCOLOR  = 4,
    BLEND_SRCALPHA     = 5,
    BLEND_INVSRCALPHA  = 6,
    BLEND_DESTCOLOR    = 9,
    BLEND_INVDESTCOLOR = 10,

    CMP_LESS          = 2,
    CMP_LESSEQUAL     = 4,
    CMP_GREATEREQUAL  = 7,
    CULL_NONE         = 1,
    CULL_CW           = 2,
    CULL_CCW          = 3,
    FILL_WIREFRAME    = 2,
    STENCILOP_REPLACE = 3,
    STENCILOP_INCRSAT = 4,
    STENCILOP_DECRSAT = 5,
};

// Stage flags the compiler reads.
enum : u32 {
    STAGE_ARGS_DIFFUSE_LIT    = 0x60, // 0x20 or 0x40: the stage reads lit diffuse colour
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

// What a texture operation is in the stages, and how a pass closed by it blends into the frame.
enum {
    FOG_DEVICE,
    FOG_BLACK,
    FOG_WHITE,
    FOG_GREY
};
struct StageOpInfo {
    u8 top;        // D3DTOP, 0: the fixed-function stages cannot do it
    u8 swap;       // arguments 1 and 2 trade places
    u8 complement; // argument 1 is complemented unless the stage asks otherwise
    u8 srcBlend;
    u8 destBlend;
    u8 alphaTest;
    u8 fog;
};

static const StageOpInfo s_ops[GR_TEXOPS] = {
    /* 0  */ { TOP_SELECTARG1, 0, 0, BLEND_ONE, BLEND_ZERO, 0, FOG_DEVICE },
    /* 1  */ { 0, 0, 0, BLEND_ONE, BLEND_ZERO, 1, FOG_DEVICE },
    /* 2  */ { 0, 0, 0, BLEND_ONE, BLEND_ZERO, 1, FOG_DEVICE },
    /* 3  */ { TOP_ADD, 0, 0, BLEND_ONE, BLEND_ONE, 0, FOG_BLACK },
    /* 4  */ { 0, 0, 0, BLEND_SRCALPHA, BLEND_ONE, 1, FOG_BLACK },
    /* 5  */ { TOP_MODULATEALPHA_ADDCOLOR, 0, 0, BLEND_ONE, BLEND_SRCALPHA, 1, FOG_BLACK },
    /* 6  */ { TOP_ADDSMOOTH, 0, 0, BLEND_ONE, BLEND_INVSRCCOLOR, 0, FOG_BLACK },
    /* 7  */ { TOP_BLENDTEXTUREALPHA, 0, 0, BLEND_SRCALPHA, BLEND_INVSRCALPHA, 1, FOG_DEVICE },
    /* 8  */ { 0, 0, 0, BLEND_INVSRCALPHA, BLEND_SRCALPHA, 1, FOG_DEVICE },
    /* 9  */ { 0, 0, 0, BLEND_SRCCOLOR, BLEND_INVSRCCOLOR, 0, FOG_BLACK },
    /* 10 */ { 0, 0, 0, BLEND_INVSRCCOLOR, BLEND_SRCCOLOR, 0, FOG_WHITE },
    /* 11 */ { TOP_BLENDTEXTUREALPHAPM, 0, 0, BLEND_ONE, BLEND_INVSRCALPHA, 0, FOG_BLACK },
    /* 12 */ { 0, 0, 0, BLEND_INVSRCALPHA, BLEND_ONE, 1, FOG_BLACK },
    /* 13 */ { TOP_MODULATE, 0, 0, BLEND_DESTCOLOR, BLEND_ZERO, 0, FOG_WHITE },
    /* 14 */ { TOP_MODULATE2X, 0, 0, BLEND_DESTCOLOR, BLEND_SRCCOLOR, 0, FOG_GREY },
    /* 15 */ { TOP_MODULATE, 0, 1, BLEND_ZERO, BLEND_INVSRCCOLOR, 0, FOG_BLACK },
    /* 16 */ { TOP_SELECTARG2, 0, 0, BLEND_ZERO, BLEND_ONE, 0, FOG_DEVICE },
    /* 17 */ { 0, 0, 0, BLEND_ONE, BLEND_ZERO, 1, FOG_DEVICE },
    /* 18 */ { 0, 0, 0, BLEND_ONE, BLEND_ZERO, 1, FOG_DEVICE },
    /* 19 */ { TOP_MODULATEALPHA_ADDCOLOR, 1, 0, BLEND_SRCALPHA, BLEND_ONE, 1, FOG_BLACK },
    /* 20 */ { 0, 0, 0, BLEND_ONE, BLEND_SRCALPHA, 1, FOG_BLACK },
    /* 21 */ { TOP_BLENDCURRENTALPHA, 0, 0, BLEND_SRCALPHA, BLEND_INVSRCALPHA, 1, FOG_DEVICE },
    /* 22 */ { TOP_BLENDCURRENTALPHA, 1, 0, BLEND_INVSRCALPHA, BLEND_SRCALPHA, 1, FOG_DEVICE },
    /* 23 */ { TOP_BUMPENVMAP, 0, 0, BLEND_ZERO, BLEND_ZERO, 0, FOG_DEVICE },
};

u32 DxShaderPassFogColor (u32 blendOp, u32 deviceFog) {
    ASSERT(blendOp < GR_TEXOPS);
    switch (s_ops[blendOp].fog) {
        case FOG_BLACK:
            return 0;
        case FOG_WHITE:
            return 0xFFFFFFFF;
        case FOG_GREY:
            return 0xFF7F7F7F;
        default:
            return deviceFog;
    }
}

//============================================================================
// Compiling a pass
//============================================================================
static u32 StageFloatBits (float value) {
    u32 bits;
    memcpy(&bits, &value, 4);
    return bits;
}

// A state block of the states set in `mask`, keeping only values that differ from the default.
template <class Default>
static void StagePutBlock (TArray<u32> * out, u32 mask, const u32 values[], Default def) {
    unsigned maskAt = out->Add(0);
    u32      stored = 0;
    for (u32 state = 0; state < 32; ++state) {
        if (!(mask & (1u << state)) || values[state] == def(state))
            continue;
        stored |= 1u << state;
        out->Add(values[state]);
    }
    (*out)[maskAt] = stored;
}

// One texture argument from the stage's argument flags: the first source its bits name, else the current colour.
static u32 StageArg (u32 flags, u32 texBit, u32 diffuseBit, u32 factorBit, u32 complementBit, bool complement) {
    u32 arg = (flags & texBit)       ? TA_TEXTURE
              : (flags & diffuseBit) ? TA_DIFFUSE
              : (flags & factorBit)  ? TA_TFACTOR
                                     : TA_CURRENT;
    if (((flags & complementBit) != 0) != complement)
        arg |= TA_COMPLEMENT;
    return arg;
}

// Writes COLOROP and its arguments (or ALPHAOP and its own, from `first` on).
static void StageOpStates (u32 values[], u32 * mask, u32 first, const StageOpInfo & op, u32 arg1, u32 arg2, u32 stage) {
    if (!stage) {
        // Stage 0 has nothing before it to be current.
        bool readsArg1 = op.top != TOP_SELECTARG2 && op.top != TOP_BUMPENVMAP;
        ASSERT_TEXT(!readsArg1 || (arg1 & ~(u32)TA_COMPLEMENT) != TA_CURRENT, "stage");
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

u32 DxShaderPassFlags (u32 pass, u32 shaderFlags) {
    u32 passFlags = 0;
    if (pass && (shaderFlags & 0x44000000))
        passFlags |= DX_PASS_DEPTH_EQUAL;
    if (shaderFlags & 0x1800020)
        passFlags |= DX_PASS_CULL_FORCED;
    else if (shaderFlags & 0x40)
        passFlags |= DX_PASS_CULL_CW_FORCED;
    return passFlags;
}

void DxShaderPassRenderBlock (TArray<u32> * out, i32 op, bool raisedRef, u32 shaderFlags, u32 closeTexFlags,
                              u32 (*renderDefault)(u32 state)) {
    ASSERT(op >= 0 && op < GR_TEXOPS);
    // The frame blend of the closing operation and the pass's raster states.
    u32  rs[RS_COUNT] = {};
    u64  rsMask       = 0;
    auto set          = [&rs, &rsMask] (u32 state, u32 value) {
        rs[state] = value;
        rsMask |= 1ull << state;
    };
    if (op != GR_TEXOP_LOAD) {
        set(RS_ALPHABLENDENABLE, 1);
        set(RS_SRCBLEND, s_ops[op].srcBlend);
        set(RS_DESTBLEND, s_ops[op].destBlend);
        if (s_ops[op].alphaTest) {
            u32 ref = raisedRef ? 192 : (op == 1 || op == 2) ? 128 : 1;
            set(RS_ALPHATESTENABLE, 1);
            if (op == GR_TEXOP_ADD_SCALED) {
                set(RS_ALPHAFUNC, CMP_GREATEREQUAL);
                set(RS_ALPHAREF, 0);
            }
            else if (op == 2 || op == 8) {
                set(RS_ALPHAFUNC, CMP_LESSEQUAL);
                set(RS_ALPHAREF, 255 - ref);
            }
            else {
                set(RS_ALPHAFUNC, CMP_GREATEREQUAL);
                set(RS_ALPHAREF, ref);
            }
        }
    }
    set(RS_CULLMODE, (shaderFlags & 0x4) ? CULL_CCW : (shaderFlags & 0x8) ? CULL_CW : CULL_NONE);
    if (closeTexFlags & STAGE_WIREFRAME)
        set(RS_FILLMODE, FILL_WIREFRAME);
    if (shaderFlags & 0x800000)
        set(RS_STENCILPASS, STENCILOP_INCRSAT);
    else if (shaderFlags & 0x1000000)
        set(RS_STENCILPASS, STENCILOP_DECRSAT);
    else if (shaderFlags & 0x2000000)
        set(RS_STENCILFUNC, CMP_LESS);
    else
        set(RS_STENCILPASS, STENCILOP_REPLACE);

    unsigned masksAt = out->Count();
    out->Add(0);
    out->Add(0);
    for (u32 state = 0; state < RS_COUNT; ++state) {
        if (!(rsMask & (1ull << state)) || rs[state] == renderDefault(state))
            continue;
        (*out)[masksAt + state / 32] |= 1u << (state % 32);
        out->Add(rs[state]);
    }
}

static bool StageCompilePass (DxStagePasses * passes, u32 pass, u32 n, const GrStageRecord stages[], u32 shaderFlags,
                              const DxStagePassParams & params) {
    ASSERT_TEXT(n >= 2, "stage");
    const GrStageRecord & close = stages[n - 1];
    if (close.pixelProgram != -1 || close.vertexProgram != -1)
        return false;
    if (close.colorOp < 0 || close.colorOp >= GR_TEXOPS)
        return false;
    TArray<u32> & out = passes->data;

    // The words the draw code reads.
    u32 passFlags = DxShaderPassFlags(pass, shaderFlags);
    if (params.halfTexel && (shaderFlags & 0x80000000))
        passFlags |= DX_PASS_HALF_TEXEL;
    u32 light = 0;
    for (u32 i = 0; i + 1 < n; ++i) {
        const GrStageRecord & s = stages[i];
        if (s.texFlags & STAGE_KEEP_PASS_FLAG)
            passFlags &= ~(u32)DX_PASS_DEPTH_EQUAL;
        if (s.texTransform != -1) {
            passFlags |= DX_PASS_TRANSFORM;
            if (s.texFlags & STAGE_TRANSFORM_FLAG)
                passFlags |= DX_PASS_TRANSFORM_FLAG;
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
        const GrStageRecord & s            = stages[i];
        bool                  hasTexture   = i + 1 < n && s.texLayer >= 0;
        bool                  hasTransform = i + 1 < n && s.texTransform != -1;
        u32                   gen          = 0xFFFFFFFF;
        if (hasTexture) {
            i32 texArray = s.texArray;
            if (texArray >= 0) {
                gen = (u32)texArray;
            }
            else {
                switch (texArray) {
                    case -1:
                        gen = 0x2C;
                        break; // view-space position
                    case -2:
                        gen = 0x2B;
                        break; // view-space normal
                    case -3:
                        gen = 0x2028;
                        break; // view-space reflection, three components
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
        words[i]     = gen;
        words[n + i] = (u32)s.texLayer;
        // A transform flag means nothing without a transform to carry it.
        words[2 * n + i] = (u32)s.texTransform + (hasTransform && (s.texFlags & STAGE_TRANSFORM_FLAG) ? 0x100 : 0);
    }

    u32  advanced = 0;
    bool advancedFiltering =
        GrDdiUpcall::GetMetric(&params.core, GR_METRIC_ADVANCED_OPTION, &advanced) && advanced == 1;
    bool raisedRef = false;
    for (u32 i = 0; i + 1 < n; ++i) {
        const GrStageRecord & s = stages[i];
        i32                   c = s.colorOp;
        i32                   a = s.alphaOp;
        if (c < 0 || c >= GR_TEXOPS || a < 0 || a >= GR_TEXOPS)
            return false;
        if (!s_ops[c].top || (a != GR_TEXOP_FIRST_EFFECT && !s_ops[a].top))
            return false;
        bool bump = c == GR_TEXOP_BUMP || a == GR_TEXOP_BUMP;
        if (bump && params.refuseBump)
            return false;

        u32 tss[32] = {};
        u32 tssMask = 0;
        u32 f       = s.texArg;
        StageOpStates(tss, &tssMask, TSS_COLOROP, s_ops[c], StageArg(f, 0x1, 0x10, 0x4, 0x40, s_ops[c].complement),
                      StageArg(f, 0, 0x400, 0x100, 0x1000, false), i);
        if (a == GR_TEXOP_FIRST_EFFECT) {
            tss[TSS_ALPHAOP] = TOP_SELECTARG2;
            tssMask |= 1u << TSS_ALPHAOP;
        }
        else {
            StageOpStates(tss, &tssMask, TSS_ALPHAOP, s_ops[a], StageArg(f, 0x2, 0x20, 0x8, 0x80, s_ops[a].complement),
                          StageArg(f, 0, 0x800, 0x200, 0x2000, false), i);
            raisedRef = (s.texFlags & STAGE_RAISED_ALPHA_REF) != 0;
        }

        u32 samp[32]         = {};
        u32 sampMask         = 0;
        samp[SAMP_MAGFILTER] = TEXF_LINEAR;
        samp[SAMP_MINFILTER] = TEXF_LINEAR;
        sampMask |= (1u << SAMP_MAGFILTER) | (1u << SAMP_MINFILTER);
        if (((s.texFlags & STAGE_ANISOTROPIC) || advancedFiltering) && !bump && params.anisotropy) {
            samp[SAMP_MINFILTER]     = TEXF_ANISOTROPIC;
            samp[SAMP_MAXANISOTROPY] = params.anisotropy;
            sampMask |= 1u << SAMP_MAXANISOTROPY;
        }
        bool mipPoint = (!params.trilinear && !(s.texFlags & STAGE_MIP_LINEAR) && !advancedFiltering) ||
                        (s.texFlags & STAGE_MIP_POINT);
        samp[SAMP_MIPFILTER] = mipPoint ? TEXF_POINT : TEXF_LINEAR;
        sampMask |= 1u << SAMP_MIPFILTER;
        if (s.texFlags & (STAGE_LOD_BIAS_DOWN | STAGE_LOD_BIAS_UP)) {
            samp[SAMP_MIPMAPLODBIAS] = StageFloatBits((s.texFlags & STAGE_LOD_BIAS_DOWN) ? -0.5f : 0.5f);
            sampMask |= 1u << SAMP_MIPMAPLODBIAS;
        }
        if (s.texLayer >= 0) {
            if (words[i] & 0x100) {
                tss[TSS_TEXTURETRANSFORMFLAGS] = TTFF_PROJECTED;
                tssMask |= 1u << TSS_TEXTURETRANSFORMFLAGS;
            }
            if (s.texFlags & STAGE_CLAMP_U) {
                samp[SAMP_ADDRESSU] = TADDRESS_CLAMP;
                sampMask |= 1u << SAMP_ADDRESSU;
            }
            if (s.texFlags & STAGE_CLAMP_V) {
                samp[SAMP_ADDRESSV] = TADDRESS_CLAMP;
                sampMask |= 1u << SAMP_ADDRESSV;
            }
        }
        StagePutBlock(&out, tssMask, tss, [&params, i] (u32 state) { return params.stageDefault(i, state); });
        StagePutBlock(&out, sampMask, samp, params.samplerDefault);
        // The words may have moved with the blocks.
        words = out.Data() + base + 3;
    }

    // The closing entry's empty texture-stage and sampler blocks.
    out.Add(0);
    out.Add(0);
    DxShaderPassRenderBlock(&out, close.colorOp, raisedRef, shaderFlags, close.texFlags, params.renderDefault);
    return true;
}

//============================================================================
// Building the passes
//============================================================================
static bool StageBuildPass (DxStagePasses * passes, u32 shaderId, u32 pass, const DxStagePassParams & params,
                            u32 * lastPass) {
    ASSERT_TEXT(pass < DX_STAGE_MAX_PASSES, "pass < SHADER_MAX_PASSES");
    ASSERT_TEXT(passes->stageCount[pass] <= DX_STAGE_MAX_STAGES, "m_stageCount[pass] <= SHADER_MAX_STAGES");
    ASSERT_TEXT(!passes->stateOffset[pass], "!m_stateOffset[pass]");
    u32 budget                = params.budget < (u32)DX_STAGE_MAX_STAGES ? params.budget : (u32)DX_STAGE_MAX_STAGES;
    passes->stateOffset[pass] = passes->data.Count();
    // A budget below two leaves no room for a texture stage and the closing entry.
    for (; budget >= 2; --budget) {
        GrStageRecord stages[DX_STAGE_MAX_STAGES + 1];
        u32           shaderFlags = 0, layerMask = 0, last = 0;
        passes->stageCount[pass] = budget;
        if (!GrDdiUpcall::GetShaderPassData(&params.core, shaderId, pass, passes->stageCount, stages, &shaderFlags,
                                            &layerMask, &last))
            return false;
        u32 n = passes->stageCount[pass];
        if (n <= budget && StageCompilePass(passes, pass, n, stages, shaderFlags, params) &&
            params.stageLimit >= n - 1) {
            *lastPass = last;
            passes->layerMask |= layerMask;
            return true;
        }
        passes->data.SetCount(passes->stateOffset[pass]);
    }
    return false;
}

void DxShaderPassBuild (DxStagePasses * passes, u32 shaderId, const DxStagePassParams & params) {
    for (u32 pass = 0;; ++pass) {
        // More passes than the draw code can take: the material cannot be drawn this way.
        if (pass == DX_STAGE_MAX_PASSES) {
            LogPrintOnce(LOG_ERROR, __FILE__, __LINE__, "Shader %u needs more than %u passes.", shaderId,
                         (unsigned)DX_STAGE_MAX_PASSES);
            return;
        }
        u32 last = 0;
        if (!StageBuildPass(passes, shaderId, pass, params, &last))
            return;
        if (last) {
            passes->passCount = pass + 1;
            passes->data.SetCountExact(passes->data.Count());
            return;
        }
    }
}
