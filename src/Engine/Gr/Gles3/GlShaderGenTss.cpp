// GlShaderGenTss: fragment shaders written from the texture-stage states of a stage-based pass.
#include "Engine/Gr/Gles3/GlShaderGenTss.h"

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Str.h"
#include "Engine/Gr/Gles3/GlShader.h"
#include "Engine/Gr/Gles3/GlShaderGlsl.h"
#include "Engine/Gr/Gles3/GlState.h"

#include <stdio.h>

// Texture-stage states and their values as Direct3D 9 numbers them; the pass records carry them so.
enum : u32 {
    TSS_COLOROP       = 1,
    TSS_COLORARG1     = 2,
    TSS_COLORARG2     = 3,
    TSS_ALPHAOP       = 4,
    TSS_ALPHAARG1     = 5,
    TSS_ALPHAARG2     = 6,
    TSS_TEXCOORDINDEX = 11,
    TSS_CONSTANT      = 32,
    TSS_STATES        = 33,
};

enum : u32 {
    TOP_DISABLE                = 1,
    TOP_SELECTARG1             = 2,
    TOP_SELECTARG2             = 3,
    TOP_MODULATE               = 4,
    TOP_MODULATE2X             = 5,
    TOP_MODULATE4X             = 6,
    TOP_ADD                    = 7,
    TOP_ADDSIGNED              = 8,
    TOP_ADDSIGNED2X            = 9,
    TOP_SUBTRACT               = 10,
    TOP_ADDSMOOTH              = 11,
    TOP_BLENDDIFFUSEALPHA      = 12,
    TOP_BLENDTEXTUREALPHA      = 13,
    TOP_BLENDTEXTUREALPHAPM    = 15,
    TOP_BLENDCURRENTALPHA      = 16,
    TOP_MODULATEALPHA_ADDCOLOR = 18,
    TOP_BUMPENVMAP             = 22,
};

enum : u32 {
    TA_SELECTMASK     = 0xF,
    TA_DIFFUSE        = 0,
    TA_CURRENT        = 1,
    TA_TEXTURE        = 2,
    TA_TFACTOR        = 3,
    TA_CONSTANT       = 6,
    TA_COMPLEMENT     = 0x10,
    TA_ALPHAREPLICATE = 0x20,
};

// Pass flag: coordinates move half a texel, as Direct3D 9 places texel centres.
#define TSS_PASS_HALF_TEXEL 0x1000u

// What the words say: each stage's states (GLSTATE_NODEF where not given) and the coordinate sets read.
struct TssStages {
    u32 state[GL_SHADER_MAX_STAGES][TSS_STATES];
    u32 set[GL_SHADER_MAX_STAGES];
    u32 stageCount;
    u32 setMask;
};

// One text for every build: the builds run on the back-end's thread only.
static TArray<char> & Text () {
    static TArray<char> s_text(256);
    if (!s_text.Alloc())
        s_text.SetAllocCount(512, 0);
    return s_text;
}

static void ReadStages (u32 count, const u32 * words, TssStages * out) {
    out->stageCount = 0;
    out->setMask    = 0;
    u32 at          = 0;
    while (at < count && out->stageCount < GL_SHADER_MAX_STAGES) {
        u32   stage  = out->stageCount;
        u32 * states = out->state[stage];
        for (u32 i = 0; i < TSS_STATES; ++i)
            states[i] = GLSTATE_NODEF;
        u32 mask = words[at++];
        for (u32 rest = mask; rest && at < count; rest &= rest - 1)
            states[__builtin_ctz(rest)] = words[at++];
        // The empty block that closes every pass record.
        if (stage && (states[TSS_COLOROP] == GLSTATE_NODEF || states[TSS_COLOROP] == TOP_DISABLE))
            break;
        // The generation flags above the index are the vertex shader's business; an index past the eight
        // sets is read as the stage's own.
        u32 set = states[TSS_TEXCOORDINDEX] == GLSTATE_NODEF ? stage : states[TSS_TEXCOORDINDEX] & 0xFFFF;
        if (set >= 8)
            set = stage;
        out->set[stage] = set;
        out->setMask |= 1u << set;
        ++out->stageCount;
        // The stage's sampler block: the samplers carry it, not the text.
        if (at < count)
            at += 1 + __builtin_popcount(words[at]);
    }
}

static u32 StateOf (const TssStages & stages, u32 stage, u32 state) {
    u32 value = stages.state[stage][state];
    return value != GLSTATE_NODEF ? value : GlTssDefault(state, stage);
}

// The text of one argument for a line of the given channel (".rgb" or ".a").
static void ArgText (char * out, size_t size, const TssStages & stages, u32 stage, u32 arg, const char * suffix,
                     bool diffuse) {
    const char * prefix = (arg & TA_COMPLEMENT) ? "1.0 - " : "";
    bool         alpha  = suffix[1] == 'a' && !suffix[2];
    if (arg & TA_ALPHAREPLICATE)
        suffix = alpha ? ".a" : ".aaa";
    switch (arg & TA_SELECTMASK) {
        case TA_CURRENT:
            if (stage) {
                // A bump stage only perturbs the next lookup: its colour is not the current one.
                u32 previous = stage - 1;
                if (stage != 1 && StateOf(stages, previous, alpha ? TSS_ALPHAOP : TSS_COLOROP) == TOP_BUMPENVMAP)
                    previous = stage - 2;
                snprintf(out, size, "%ss%u%s", prefix, previous, suffix);
                return;
            }
            [[fallthrough]];
        case TA_DIFFUSE:
            snprintf(out, size, diffuse ? "%sv_output0%s" : "%svec4(1.0)%s", prefix, suffix);
            return;
        case TA_TEXTURE:
            snprintf(out, size, "%ss%u%s", prefix, stage, suffix);
            return;
        case TA_TFACTOR:
            snprintf(out, size, "%sgr_fragmentRenderState.textureFactor%s", prefix, suffix);
            return;
        case TA_CONSTANT: {
            // A block's mask reaches state 31 only, so the constant is never given: opaque white.
            u32 c = stages.state[stage][TSS_CONSTANT];
            if (c == GLSTATE_NODEF)
                c = 0xFFFFFFFF;
            snprintf(out, size, "%svec4(%f, %f, %f, %f)%s", prefix, ((c >> 16) & 0xFF) / 255.0,
                     ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0, (c >> 24) / 255.0, suffix);
            return;
        }
        default:
            LogPrint(LOG_DEBUG, "TSS texture argument type 0x%x not implemented", arg);
            snprintf(out, size, "%svec4(1.0)%s", prefix, suffix);
            return;
    }
}

// "    s<stage><suffix> = <value>;" for the channel's operation and arguments.
static void WriteLine (TArray<char> * text, const TssStages & stages, u32 stage, bool alpha, bool diffuse) {
    const char * suffix = alpha ? ".a" : ".rgb";
    u32          op     = StateOf(stages, stage, alpha ? TSS_ALPHAOP : TSS_COLOROP);
    u32          arg1   = StateOf(stages, stage, alpha ? TSS_ALPHAARG1 : TSS_COLORARG1);
    u32          arg2   = StateOf(stages, stage, alpha ? TSS_ALPHAARG2 : TSS_COLORARG2);
    ASSERT_TEXT(op != TOP_DISABLE, "op != D3DTOP_DISABLE");
    char a1[128], a2[128], a1Alpha[128];
    ArgText(a1, sizeof(a1), stages, stage, arg1, suffix, diffuse);
    ArgText(a2, sizeof(a2), stages, stage, arg2, suffix, diffuse);

    StrAppendfA(text, "    s%u%s = ", stage, suffix);
    switch (op) {
        case TOP_SELECTARG1:
            StrAppendfA(text, "(%s)", a1);
            break;
        case TOP_SELECTARG2:
            StrAppendfA(text, "(%s)", a2);
            break;
        case TOP_MODULATE:
            StrAppendfA(text, "(%s) * (%s)", a1, a2);
            break;
        case TOP_MODULATE2X:
            StrAppendfA(text, "2.0 * (%s) * (%s)", a1, a2);
            break;
        case TOP_MODULATE4X:
            StrAppendfA(text, "4.0 * (%s) * (%s)", a1, a2);
            break;
        case TOP_ADD:
            StrAppendfA(text, "(%s) + (%s)", a1, a2);
            break;
        case TOP_ADDSIGNED:
            StrAppendfA(text, "(%s) + (%s) - 0.5", a1, a2);
            break;
        case TOP_ADDSIGNED2X:
            StrAppendfA(text, "2.0 * ((%s) + (%s) - 0.5)", a1, a2);
            break;
        case TOP_SUBTRACT:
            StrAppendfA(text, "(%s) - (%s)", a1, a2);
            break;
        case TOP_ADDSMOOTH:
            StrAppendfA(text, "(%s) + (%s) * (1.0 - %s)", a1, a2, a1);
            break;
        case TOP_BLENDDIFFUSEALPHA:
            StrAppendfA(text, "mix((%s), (%s), %s)", a2, a1, diffuse ? "v_output0.a" : "1.0");
            break;
        case TOP_BLENDTEXTUREALPHA:
            StrAppendfA(text, "mix((%s), (%s), s%u.a)", a2, a1, stage);
            break;
        case TOP_BLENDTEXTUREALPHAPM:
            StrAppendfA(text, "(%s) + (%s) * (1.0 - s%u.a)", a1, a2, stage);
            break;
        case TOP_BLENDCURRENTALPHA:
            StrAppendfA(text, "mix((%s), (%s), s%u.a)", a2, a1, stage ? stage - 1 : 0);
            break;
        case TOP_MODULATEALPHA_ADDCOLOR:
            ArgText(a1Alpha, sizeof(a1Alpha), stages, stage, arg1, ".a", diffuse);
            StrAppendfA(text, "(%s) + (%s) * (%s)", a1, a1Alpha, a2);
            break;
        default:
            // The stage keeps its texture: better a drawn texel than no draw.
            LogPrint(LOG_DEBUG, "TSS texture operation 0x%x not implemented", op);
            StrAppendfA(text, "(s%u%s)", stage, suffix);
            break;
    }
    StrAppendfA(text, ";\n");
}

const char * GlShaderGenTssText (u32 flipMask, u32 projMask, u32 lightWord, u32 passFlags, u32 count,
                                 const u32 * words) {
    TssStages stages;
    ReadStages(count, words, &stages);
    bool           diffuse = (lightWord & 1) != 0;
    TArray<char> & text    = Text();
    text.Clear();

    StrAppendfA(&text, "#version 300 es\nprecision highp float;\n%s", GlShaderGlslRenderStateBlock());
    for (u32 i = 0; i < stages.stageCount; ++i)
        StrAppendfA(&text, "uniform sampler2D s_tex%u;\n", i);
    StrAppendfA(&text, "in vec4 v_fog;\n");
    if (diffuse)
        StrAppendfA(&text, "in vec4 v_output0;\n");
    for (u32 t = 0; t < 8; ++t) {
        if (stages.setMask & (1u << t))
            StrAppendfA(&text, "in vec4 v_texcoord%u;\n", t);
    }
    StrAppendfA(&text, "out vec4 fragColor;\nvoid main() {\n");

    for (u32 i = 0; i < stages.stageCount; ++i) {
        u32 t = stages.set[i];
        StrAppendfA(&text, "    vec4 s%u = texture(s_tex%u, ", i, i);
        if (flipMask & (1u << t))
            StrAppendfA(&text, "vec2(v_texcoord%u.x, 1.0 - v_texcoord%u.y)", t, t);
        else
            StrAppendfA(&text, "v_texcoord%u.xy", t);
        if (projMask & (1u << t))
            StrAppendfA(&text, " / v_texcoord%u.w", t);
        if (passFlags & TSS_PASS_HALF_TEXEL)
            StrAppendfA(&text, " - vec2(0.5, 0.5) / vec2(textureSize(s_tex%u, 0))", i);
        StrAppendfA(&text, ");\n");
        WriteLine(&text, stages, i, false, diffuse);
        WriteLine(&text, stages, i, true, diffuse);
    }

    // Without a stage there is nothing to draw with: the text fails to compile and the cache's default
    // shader shows the fault.
    if (stages.stageCount)
        StrAppendfA(&text, "    fragColor = s%u;\n%s}\n", stages.stageCount - 1, GlShaderGlslFragmentEpilogue());
    else
        StrAppendfA(&text, "#error no texture stage\n}\n");
    return text.Data();
}

GLuint GlShaderGenTssBuild (u32 flipMask, u32 projMask, u32 lightWord, u32 passFlags, u32 count, const u32 * words) {
    const char * text = GlShaderGenTssText(flipMask, projMask, lightWord, passFlags, count, words);
    return GlShaderCompile(GL_FRAGMENT_SHADER, (int)Text().Count() - 1, text);
}
