// GlShaderGlsl: Direct3D 9 shader bytecode (vs_1_1 to ps_3_0) translated to GLSL ES 3.00 text.
#include "Engine/Gr/Gles3/GlShaderGlsl.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Gr/Gles3/GlFvf.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

//============================================================================
// Fixed texts
//============================================================================
static const char s_renderStateBlock[] = "layout (std140) uniform GlFragmentRenderState {\n"
                                         "    vec4  textureFactor;\n"
                                         "    vec4  fogColor;\n"
                                         "    vec4  samplerBiases[2];\n"
                                         "    vec4  bumpEnvMat[8];\n"
                                         "    vec4  discardSettings;\n"
                                         "} gr_fragmentRenderState;\n"
                                         "uniform highp sampler2DShadow s_fragmentDepth;\n";

// The alpha test keeps x * alpha >= y: x = 1 and y = reference for greater-equal, x = -1 and
// y = -reference for less-equal (GlState writes them).
// The depthUV line has no line break of its own: the compilers read the two
// statements on one line the same.
static const char s_fragmentEpilogue[] =
    "    // Handle alpha testing\n"
    "    if (gr_fragmentRenderState.discardSettings.x != 0.0) {\n"
    "       if (gr_fragmentRenderState.discardSettings.x * fragColor.a <"
    " gr_fragmentRenderState.discardSettings.y) {\n"
    "            discard;\n"
    "       }\n"
    "    }\n"
    "    // Handle fragment depth testing\n"
    "    if (gr_fragmentRenderState.discardSettings.z != 0.0) {\n"
    "        vec2 depthUV = gl_FragCoord.xy / vec2(textureSize(s_fragmentDepth, 0));"
    "        float fragmentCompare = texture(s_fragmentDepth, vec3(depthUV, gl_FragCoord.z));\n"
    "        if (fragmentCompare == 0.0) {\n"
    "            discard;\n"
    "        }\n"
    "    }\n"
    "    // Handle fog shading\n"
    "    if (gr_fragmentRenderState.fogColor.r >= 0.0) {\n"
    "       fragColor.rgb = mix(gr_fragmentRenderState.fogColor.rgb, fragColor.rgb, clamp(v_fog.x, 0.0, 1.0));\n"
    "    }\n";

const char * GlShaderGlslRenderStateBlock () {
    return s_renderStateBlock;
}

const char * GlShaderGlslFragmentEpilogue () {
    return s_fragmentEpilogue;
}

//============================================================================
// The bytecode's published encoding
//============================================================================
enum {
    OP_NOP = 0,
    OP_MOV,
    OP_ADD,
    OP_SUB,
    OP_MAD,
    OP_MUL,
    OP_RCP,
    OP_RSQ,
    OP_DP3,
    OP_DP4,
    OP_MIN,
    OP_MAX,
    OP_SLT,
    OP_SGE,
    OP_EXP,
    OP_LOG,
    OP_LIT,
    OP_DST,
    OP_LRP,
    OP_FRC,
    OP_M4X4,
    OP_M4X3,
    OP_M3X4,
    OP_M3X3,
    OP_M3X2,
    OP_DCL = 31,
    OP_POW,
    OP_CRS,
    OP_SGN,
    OP_ABS,
    OP_NRM,
    OP_SINCOS,
    OP_REP,
    OP_ENDREP,
    OP_IF,
    OP_IFC,
    OP_ELSE,
    OP_ENDIF,
    OP_MOVA = 46,
    OP_DEFB,
    OP_DEFI,
    OP_TEXCOORD = 64,
    OP_TEXKILL,
    OP_TEX,
    OP_TEXBEM,
    OP_TEXBEML,
    OP_TEXREG2AR,
    OP_TEXREG2GB,
    OP_TEXM3X2PAD,
    OP_TEXM3X2TEX,
    OP_TEXM3X3PAD,
    OP_TEXM3X3TEX,
    OP_TEXM3X3SPEC = 76,
    OP_TEXM3X3VSPEC,
    OP_EXPP,
    OP_LOGP,
    OP_CND,
    OP_DEF,
    OP_CMP = 88,
    OP_BEM,
    OP_DP2ADD,
    OP_DSX,
    OP_DSY,
    OP_TEXLDD,
    OP_SETP,
    OP_TEXLDL,
    OP_PHASE   = 0xFFFD,
    OP_COMMENT = 0xFFFE,
    OP_END     = 0xFFFF,
};

enum {
    REG_TEMP = 0,
    REG_INPUT,
    REG_CONST,
    REG_ADDR,
    REG_RASTOUT,
    REG_ATTROUT,
    REG_TEXCRDOUT,
    REG_CONSTINT,
    REG_COLOROUT,
    REG_DEPTHOUT,
    REG_SAMPLER,
    REG_CONST2,
    REG_CONST3,
    REG_CONST4,
    REG_CONSTBOOL,
    REG_LOOP,
    REG_TEMPFLOAT16,
    REG_MISCTYPE,
    REG_LABEL,
    REG_PREDICATE,
};

#define TOK_RELATIVE   0x2000u
#define TOK_SATURATE   0x100000u
#define TOK_TEXLD_PROJ 0x10000u
#define TOK_TEXLD_BIAS 0x20000u
#define TOK_PREDICATED 0x10000000u

static u32 RegType (u32 token) {
    return ((token >> 28) & 7) | ((token >> 8) & 0x18);
}

static u32 RegNumber (u32 token) {
    return token & 0x7FF;
}

// Rows: the first whose opcode matches and whose version is not above the
// shader's. Counts are operands (destination first); -1: the case reads its
// own tokens.
struct XlatOp {
    u32          version;
    u32          opcode;
    const char * name;
    int          count;
};

static const XlatOp s_ops[] = {
    { 0, OP_NOP, "nop", 0 },
    { 0, OP_MOV, "mov", 2 },
    { 0, OP_ADD, "add", 3 },
    { 0, OP_SUB, "sub", 3 },
    { 0, OP_MAD, "mad", 4 },
    { 0, OP_MUL, "mul", 3 },
    { 0, OP_RCP, "rcp", 2 },
    { 0, OP_RSQ, "rsq", 2 },
    { 0, OP_DP3, "dp3", 3 },
    { 0, OP_DP4, "dp4", 3 },
    { 0, OP_MIN, "min", 3 },
    { 0, OP_MAX, "max", 3 },
    { 0, OP_SLT, "slt", 3 },
    { 0, OP_SGE, "sge", 3 },
    { 0, OP_EXP, "exp", 2 },
    { 0, OP_LOG, "log", 2 },
    { 0, OP_LIT, "lit", 2 },
    { 0, OP_DST, "dst", 3 },
    { 0, OP_LRP, "lrp", 4 },
    { 0, OP_FRC, "frc", 2 },
    { 0, OP_M4X4, "m4x4", 3 },
    { 0, OP_M4X3, "m4x3", 3 },
    { 0, OP_M3X4, "m3x4", 3 },
    { 0, OP_M3X3, "m3x3", 3 },
    { 0, OP_M3X2, "m3x2", 3 },
    { 0, OP_DCL, "dcl", -1 },
    { 0xFFFE0200, OP_POW, "pow", 3 },
    { 0, OP_CRS, "crs", 3 },
    { 0, OP_SGN, "sgn", 4 },
    { 0xFFFE0200, OP_ABS, "abs", 2 },
    { 0, OP_NRM, "nrm", 2 },
    { 0xFFFE0300, OP_SINCOS, "sincos", 2 },
    { 0, OP_SINCOS, "sincos", 4 },
    { 0, OP_REP, "rep", 1 },
    { 0, OP_ENDREP, "endrep", 0 },
    { 0, OP_IF, "if", 1 },
    { 0, OP_IFC, "ifc", 2 },
    { 0, OP_ELSE, "else", 0 },
    { 0, OP_ENDIF, "endif", 0 },
    { 0xFFFE0200, OP_MOVA, "mova", 2 },
    { 0, OP_DEFB, "defb", -1 },
    { 0, OP_DEFI, "defi", -1 },
    { 0xFFFF0104, OP_TEXCOORD, "texcrd", 2 },
    { 0, OP_TEXCOORD, "texcoord", 1 },
    { 0, OP_TEXKILL, "texkill", 1 },
    { 0xFFFF0200, OP_TEX, "texld", 3 },
    { 0xFFFF0104, OP_TEX, "texld", 2 },
    { 0, OP_TEX, "tex", 1 },
    { 0, OP_TEXBEM, "texbem", 2 },
    { 0, OP_TEXBEML, "texbeml", 2 },
    { 0, OP_TEXREG2AR, "texreg2ar", 2 },
    { 0, OP_TEXREG2GB, "texreg2gb", 2 },
    { 0, OP_TEXM3X2PAD, "texm3x2pad", 2 },
    { 0, OP_TEXM3X2TEX, "texm3x2tex", 2 },
    { 0, OP_TEXM3X3PAD, "texm3x3pad", 2 },
    { 0, OP_TEXM3X3TEX, "texm3x3tex", 2 },
    { 0, OP_TEXM3X3SPEC, "texm3x3spec", 3 },
    { 0, OP_TEXM3X3VSPEC, "texm3x3vspec", 2 },
    { 0, OP_EXPP, "expp", 2 },
    { 0, OP_LOGP, "logp", 2 },
    { 0, OP_CND, "cnd", 4 },
    { 0, OP_DEF, "def", -1 },
    { 0, OP_CMP, "cmp", 4 },
    { 0, OP_BEM, "bem", 3 },
    { 0, OP_DP2ADD, "dp2add", 4 },
    { 0, OP_DSX, "dsx", 2 },
    { 0, OP_DSY, "dsy", 2 },
    { 0, OP_TEXLDD, "texldd", 5 },
    { 0, OP_SETP, "setp", 3 },
    { 0xFFFE0300, OP_TEXLDL, "texldl", 3 },
    { 0xFFFF0104, OP_PHASE, "phase", -1 },
    { 0, OP_COMMENT, "comment", -1 },
};

static const XlatOp * FindOp (u32 opcode, u32 version) {
    for (const XlatOp & op : s_ops) {
        if (op.opcode == opcode && op.version <= version)
            return &op;
    }
    return nullptr;
}

struct XlatMod {
    const char * prefix;
    const char * suffix;
};

static const XlatMod s_modMap[] = {
    { "", "" },
    { "-", "" },
    { "(", " - 0.5)" },
    { "-(", " - 0.5)" },
    { "((", " - 0.5) * 2.0)" },
    { "-((", " - 0.5) * 2.0)" },
    { "1.0 - ", "" },
    { "2.0 * ", "" },
    { "-2.0 * ", "" },
    { "", "" },
    { "", "" },
    { "abs(", ")" },
    { "-abs(", ")" },
    { "!", "" },
};

static const char * const s_usageNames[] = {
    "_position", "_blendweight", "_blendindices", "_normal", "_psize", "_texcoord", "_tangent",
    "_binormal", "_tessfactor",  "_positiont",    "_color",  "_fog",   "_depth",    "_sample",
};

static const char * const s_compares[] = {
    nullptr, "greaterThan", "equal", "greaterThanEqual", "lessThan", "notEqual", "lessThanEqual",
};

//============================================================================
// Text
//============================================================================
static void Print (TArray<char> * out, const char * format, ...) {
    va_list args;
    va_start(args, format);
    char small[256];
    int  length = vsnprintf(small, sizeof(small), format, args);
    va_end(args);
    if (length <= 0)
        return;
    if ((unsigned)length < sizeof(small)) {
        out->Append(small, (unsigned)length);
        return;
    }
    unsigned at = out->Count();
    out->SetCount(at + (unsigned)length + 1);
    va_start(args, format);
    vsnprintf(out->Data() + at, (size_t)length + 1, format, args);
    va_end(args);
    out->Trim(at + (unsigned)length);
}

static void PrintText (TArray<char> * out, const char * text) {
    out->Append(text, (unsigned)strlen(text));
}

// Names and operands stay short: constant names are at most 32 characters.
struct XlatName {
    char text[64];
};

struct XlatOperand {
    char text[160];
};

// A register as read: name parts and its swizzle letters.
struct XlatSource {
    char prefix[16];
    char name[96];
    char suffix[24];
    char swizzle[5];
    bool position;   // the vec3 position attribute
    bool sampler;    // written without swizzle
    bool constArray; // a named constant range of more than one register
    u32  type;
    u32  number;
};

//============================================================================
// Translator
//============================================================================
class CGlXlat {
public:
    CGlXlat(const GlShaderGlslInput & input) : m_in(input) {}
    bool Run (TArray<char> * text);

private:
    // Reading
    bool Read (u32 * token);
    bool Fail (const char * what, u32 value);

    // Names
    bool RegisterName (u32 token, bool destination, XlatName * name);
    int  FindConst (u32 reg) const;
    void DeclareConst (int index);
    void DeclareIo (const char * name, int location);
    void DeclareLocal (const char * name);
    bool DeclareSampler (u32 number, u32 kind);
    u32  SamplerKind (u32 number) const;
    bool Declared (TArray<XlatName> & set, const char * name);

    // Operands
    bool ReadSource (XlatSource * source);
    bool ReadDest (u32 * token, XlatName * name);
    void SourceText (const XlatSource & s, unsigned letters, XlatOperand * out) const;

    // Instructions
    bool Instruction (u32 token, const XlatOp * op);
    bool Dcl ();
    bool Def (u32 opcode);
    void Line (const char * text);
    void Indent (TArray<char> * out) const;
    void Assign (u32 dest, const XlatName & target, const char * value, const XlatSource * sources, unsigned count);
    void MatrixValue (u32 opcode, const XlatSource & s0, const XlatSource & s1, TArray<char> * value);
    bool Texture (u32 token, u32 opcode, unsigned operands);

    const GlShaderGlslInput & m_in;
    u32                       m_at       = 0;
    u32                       m_limit    = 0; // end of the current instruction (shader model 2 and up), else tokenCount
    u32                       m_version  = 0;
    bool                      m_fragment = false;
    bool                      m_failed   = false;
    unsigned                  m_level    = 1;
    unsigned                  m_loopDepth        = 0;
    u32                       m_texMask          = 0; // ps_1 t registers that hold a sampled colour
    bool                      m_fogDeclared      = false;
    XlatName                  m_inputs[32]       = {};
    XlatName                  m_outputs[32]      = {};
    u32                       m_samplerKinds[16] = {};
    TArray<XlatName>          m_ioSet;
    TArray<XlatName>          m_localSet;
    TArray<u32>               m_constSet;
    TArray<char>              m_samplers;
    TArray<char>              m_uniforms;
    TArray<char>              m_io;
    TArray<char>              m_defs;
    TArray<char>              m_locals;
    TArray<char>              m_body;
};

bool CGlXlat::Fail(const char * what, u32 value) {
    if (!m_failed)
        LogPrint(LOG_ERROR, "GlShaderGlsl: %s 0x%x at token %u\n", what, value, m_at);
    m_failed = true;
    return false;
}

bool CGlXlat::Read(u32 * token) {
    if (m_at >= m_limit)
        return Fail("bytecode ends inside an instruction", m_at);
    *token = m_in.tokens[m_at++];
    return true;
}

bool CGlXlat::Declared(TArray<XlatName> & set, const char * name) {
    for (const XlatName & n : set) {
        if (!strcmp(n.text, name))
            return true;
    }
    XlatName * slot = set.PushSlot();
    snprintf(slot->text, sizeof(slot->text), "%s", name);
    return false;
}

int CGlXlat::FindConst(u32 reg) const {
    for (u32 i = 0; i < m_in.constCount; ++i) {
        u32 first = m_in.constRanges[i] & 0xFFFF;
        u32 count = m_in.constRanges[i] >> 16;
        if (reg >= first && reg < first + count)
            return (int)i;
    }
    return -1;
}

void CGlXlat::DeclareConst(int index) {
    for (u32 declared : m_constSet) {
        if (declared == (u32)index)
            return;
    }
    m_constSet.Add((u32)index);
    u32 count = m_in.constRanges[index] >> 16;
    if (count > 1)
        Print(&m_uniforms, "uniform vec4 %s[%u];\n", m_in.constNames[index], count);
    else
        Print(&m_uniforms, "uniform vec4 %s;\n", m_in.constNames[index]);
}

void CGlXlat::DeclareIo(const char * fullName, int location) {
    char         name[64];
    const char * dot    = strchr(fullName, '.');
    size_t       length = dot ? (size_t)(dot - fullName) : strlen(fullName);
    snprintf(name, sizeof(name), "%.*s", (int)length, fullName);
    if (!strncmp(name, "gl_", 3))
        return;
    XlatName n;
    snprintf(n.text, sizeof(n.text), "%s", name);
    if (Declared(m_ioSet, n.text))
        return;
    if (!strcmp(name, "v_fog"))
        m_fogDeclared = true;
    char layout[32] = "";
    if (location >= 0)
        snprintf(layout, sizeof(layout), "layout(location = %d) ", location);
    if (!strncmp(name, "v_", 2))
        Print(&m_io, "%s%s vec4 %s;\n", layout, m_fragment ? "in" : "out", name);
    else if (!strcmp(name, "a_position"))
        Print(&m_io, "%sin vec3 %s;\n", layout, name);
    else
        Print(&m_io, "%sin vec4 %s;\n", layout, name);
}

void CGlXlat::DeclareLocal(const char * name) {
    if (!strncmp(name, "gl_", 3) || !strcmp(name, "oC0") || !strncmp(name, "v_", 2) || !strncmp(name, "u_", 2) ||
        !strcmp(name, "fragColor"))
        return;
    if (!Declared(m_localSet, name))
        Print(&m_locals, "    vec4 %s = vec4(0.0);\n", name);
}

bool CGlXlat::DeclareSampler(u32 number, u32 kind) {
    if (number >= arrsize(m_samplerKinds))
        return Fail("sampler register out of range", number);
    char name[32];
    snprintf(name, sizeof(name), "s_tex%u", number);
    if (m_samplerKinds[number])
        return true;
    switch (kind) {
        case 1:
            Print(&m_samplers, "uniform sampler1D %s;\n", name);
            break;
        case 2:
            Print(&m_samplers, "uniform sampler2D%s %s;\n", "", name);
            break;
        case 3:
            Print(&m_samplers, "uniform samplerCube %s;\n", name);
            break;
        // GLSL ES gives 3-D samplers no default precision.
        case 4:
            Print(&m_samplers, "uniform highp sampler3D %s;\n", name);
            break;
        default:
            return Fail("sampler kind outside 1-4", kind);
    }
    m_samplerKinds[number] = kind;
    return true;
}

u32 CGlXlat::SamplerKind(u32 number) const {
    return number < arrsize(m_samplerKinds) ? m_samplerKinds[number] : 0;
}

// The register's name in the text; declares what reading or writing it needs.
bool CGlXlat::RegisterName(u32 token, bool destination, XlatName * out) {
    u32    type   = RegType(token);
    u32    number = RegNumber(token);
    char * name   = out->text;
    size_t size   = sizeof(out->text);
    bool   ps1    = m_fragment && m_version < 0xFFFF0200;
    switch (type) {
        case REG_TEMP:
            if (ps1 && number == 0)
                snprintf(name, size, "fragColor");
            else
                snprintf(name, size, "r%u", number);
            return true;
        case REG_INPUT:
            if (m_fragment) {
                snprintf(name, size, "v_output%u", number);
                DeclareIo(name, -1);
            }
            else if (number < 32 && m_inputs[number].text[0])
                snprintf(name, size, "%s", m_inputs[number].text);
            else
                snprintf(name, size, "v%u", number);
            return true;
        case REG_CONST:
        case REG_CONST2:
        case REG_CONST3:
        case REG_CONST4: {
            u32 reg   = number + (type == REG_CONST ? 0 : (type - REG_CONST2 + 1) * 2048);
            int index = FindConst(reg);
            if (index < 0) {
                snprintf(name, size, "c_%04u", reg);
                return true;
            }
            DeclareConst(index);
            if ((m_in.constRanges[index] >> 16) > 1)
                snprintf(name, size, "%s[%u]", m_in.constNames[index], reg - (m_in.constRanges[index] & 0xFFFF));
            else
                snprintf(name, size, "%s", m_in.constNames[index]);
            return true;
        }
        case REG_ADDR:
            if (!m_fragment)
                snprintf(name, size, "a%u", number);
            else if (ps1 && number < 32 && (m_texMask & (1u << number)))
                snprintf(name, size, "s%u", number);
            else {
                snprintf(name, size, "v_texcoord%u", number);
                DeclareIo(name, -1);
            }
            return true;
        case REG_RASTOUT:
            if (m_fragment || number > 2)
                return Fail("rasteriser output register", number);
            snprintf(name, size, "%s", number == 0 ? "gl_Position" : number == 1 ? "v_fog" : "gl_PointSize");
            DeclareIo(name, -1);
            return true;
        case REG_ATTROUT:
            if (m_fragment)
                return Fail("colour output in a fragment shader", number);
            snprintf(name, size, "v_output%u", number);
            DeclareIo(name, -1);
            return true;
        case REG_TEXCRDOUT:
            if (m_fragment)
                return Fail("coordinate output in a fragment shader", number);
            if (number < 32 && m_outputs[number].text[0])
                snprintf(name, size, "%s", m_outputs[number].text);
            else
                snprintf(name, size, "v_texcoord%u", number);
            DeclareIo(name, -1);
            return true;
        case REG_CONSTINT:
            snprintf(name, size, "i%u", number);
            return true;
        case REG_COLOROUT:
            snprintf(name, size, "fragColor");
            return true;
        case REG_DEPTHOUT:
            snprintf(name, size, "oDepth%u", number);
            return true;
        case REG_SAMPLER:
            snprintf(name, size, "s_tex%u", number);
            return true;
        case REG_CONSTBOOL:
            snprintf(name, size, "b%u", number);
            return true;
        case REG_LOOP:
            snprintf(name, size, "aL");
            return true;
        case REG_LABEL:
            snprintf(name, size, "l%u", number);
            return true;
        case REG_PREDICATE:
            snprintf(name, size, "p%u", number);
            return true;
        case REG_MISCTYPE:
            if (number > 1)
                return Fail("misc register", number);
            snprintf(name, size, "%s", number ? "vFace" : "gl_FragCoord");
            if (number)
                DeclareIo(name, -1);
            return true;
    }
    (void)destination;
    return Fail("register type", type);
}

bool CGlXlat::ReadSource(XlatSource * s) {
    u32 token;
    if (!Read(&token))
        return false;
    memset(s, 0, sizeof(*s));
    s->type   = RegType(token);
    s->number = RegNumber(token);
    u32 mod   = (token >> 24) & 0xF;
    if (mod >= arrsize(s_modMap))
        return Fail("source modifier", mod);
    // Shader model 2 and up carry the relative register in a token of its own.
    if ((token & TOK_RELATIVE) && m_version >= 0xFFFE0200 && (m_version & 0xFF00) >= 0x200) {
        u32 relative;
        if (!Read(&relative))
            return false;
    }
    XlatName name;
    if (!RegisterName(token, false, &name))
        return false;
    snprintf(s->prefix, sizeof(s->prefix), "%s", s_modMap[mod].prefix);
    snprintf(s->suffix, sizeof(s->suffix), "%s", s_modMap[mod].suffix);
    bool isConst = s->type == REG_CONST || s->type == REG_CONST2 || s->type == REG_CONST3 || s->type == REG_CONST4;
    if ((token & TOK_RELATIVE) && isConst) {
        u32 reg   = s->number + (s->type == REG_CONST ? 0 : (s->type - REG_CONST2 + 1) * 2048);
        int index = FindConst(reg);
        if (index >= 0)
            snprintf(s->name, sizeof(s->name), "%s[int(a0.x) + %u]", m_in.constNames[index],
                     reg - (m_in.constRanges[index] & 0xFFFF));
        else
            snprintf(s->name, sizeof(s->name), "c[int(a0.x) + %u]", reg);
    }
    else {
        snprintf(s->name, sizeof(s->name), "%s", name.text);
        if (isConst) {
            int index     = FindConst(s->number);
            s->constArray = index >= 0 && (m_in.constRanges[index] >> 16) > 1;
        }
    }
    s->position = !strcmp(s->name, "a_position");
    s->sampler  = s->type == REG_SAMPLER;
    for (unsigned i = 0; i < 4; ++i)
        s->swizzle[i] = "xyzw"[(token >> (16 + 2 * i)) & 3];
    return true;
}

bool CGlXlat::ReadDest(u32 * token, XlatName * name) {
    if (!Read(token))
        return false;
    if ((*token & TOK_RELATIVE) && (m_version & 0xFF00) >= 0x200) {
        u32 relative;
        if (!Read(&relative))
            return false;
    }
    return RegisterName(*token, true, name);
}

// prefix + name + suffix + swizzle cut to letters (0: all four; samplers
// drop the identity swizzle).
void CGlXlat::SourceText(const XlatSource & s, unsigned letters, XlatOperand * out) const {
    char swizzle[6] = "";
    bool identity   = !strcmp(s.swizzle, "xyzw");
    if (!(s.sampler && identity && !letters))
        snprintf(swizzle, sizeof(swizzle), ".%.*s", (int)(letters ? letters : 4), s.swizzle);
    if (s.position)
        snprintf(out->text, sizeof(out->text), "%svec4(%s, 1.0)%s%s", s.prefix, s.name, s.suffix, swizzle);
    else
        snprintf(out->text, sizeof(out->text), "%s%s%s%s", s.prefix, s.name, s.suffix, swizzle);
}

void CGlXlat::Indent(TArray<char> * out) const {
    for (unsigned i = 0; i < m_level; ++i)
        PrintText(out, "    ");
}

void CGlXlat::Line(const char * text) {
    Indent(&m_body);
    PrintText(&m_body, text);
    PrintText(&m_body, "\n");
}

static void MaskText (u32 token, char mask[6]) {
    u32    bits = (token >> 16) & 0xF;
    char * at   = mask;
    if (bits) {
        *at++ = '.';
        for (unsigned i = 0; i < 4; ++i) {
            if (bits & (1u << i))
                *at++ = "xyzw"[i];
        }
    }
    *at = 0;
}

void CGlXlat::Assign(u32 dest, const XlatName & target, const char * value, const XlatSource * sources,
                     unsigned count) {
    char mask[6];
    MaskText(dest, mask);
    char selector[6];
    memcpy(selector, mask, sizeof(mask));
    if (mask[0] && mask[2] == 0 && mask[1] != 'x') {
        bool scalar = true;
        for (unsigned i = 0; i < count; ++i) {
            const char * z = sources[i].swizzle;
            if (!(z[0] == z[1] && z[1] == z[2] && z[2] == z[3]) && !sources[i].sampler)
                scalar = false;
        }
        if (scalar)
            strcpy(selector, ".x");
    }
    u32  shift    = (dest >> 24) & 0xF;
    bool saturate = (dest & TOK_SATURATE) && !shift;
    char name[96];
    snprintf(name, sizeof(name), "%s", target.text);
    if (!strncmp(target.text, "u_", 2)) {
        char alias[96];
        snprintf(alias, sizeof(alias), "alias_%s", target.text);
        for (char * c = alias; *c; ++c) {
            if (*c == '[' || *c == ']')
                *c = '_';
        }
        if (!Declared(m_localSet, alias))
            Print(&m_locals, "    vec4 %s = %s;\n", alias, target.text);
        snprintf(name, sizeof(name), "%s", alias);
    }
    else
        DeclareLocal(name);
    if (!strcmp(name, "gl_PointSize")) {
        // The one scalar output: GLSL ES has no swizzle on a float.
        mask[0] = 0;
        strcpy(selector, ".x");
    }
    Indent(&m_body);
    Print(&m_body, "%s%s = %s(%s)%s%s;\n", name, mask, saturate ? "clamp(" : "", value, selector,
          saturate ? ", 0.0, 1.0)" : "");
    if (!shift)
        return;
    static const char * const scales[16] = {
        nullptr, "2.0",   "4.0",   "8.0",      "16.0",     "32.0",    nullptr,   nullptr,
        nullptr, nullptr, nullptr, "1.0/32.0", "1.0/16.0", "1.0/8.0", "1.0/4.0", "1.0/2.0",
    };
    if (!scales[shift])
        Line("#error wtf?");
    else {
        Indent(&m_body);
        Print(&m_body, "%s%s = %s%s * %s;\n", name, mask, name, mask, scales[shift]);
    }
}

void CGlXlat::MatrixValue(u32 opcode, const XlatSource & s0, const XlatSource & s1, TArray<char> * value) {
    unsigned    inputs  = opcode == OP_M4X4 || opcode == OP_M4X3 ? 4 : 3;
    unsigned    outputs = opcode == OP_M4X4 || opcode == OP_M3X4 ? 4 : opcode == OP_M3X2 ? 2 : 3;
    XlatOperand v;
    SourceText(s0, inputs, &v);
    Print(value, "(%s) * ", v.text);
    if (inputs == outputs)
        Print(value, "mat%u(\n    ", outputs);
    else
        Print(value, "mat%ux%u(\n    ", outputs, inputs);
    char swizzle[6];
    snprintf(swizzle, sizeof(swizzle), ".%.*s", (int)inputs, s1.swizzle);
    size_t length  = strlen(s1.name);
    bool   indexed = length && s1.name[length - 1] == ']';
    for (unsigned col = 0; col < outputs; ++col) {
        if (col)
            PrintText(value, ",\n    ");
        if (indexed)
            Print(value, "vec%u(%.*s + %u]%s)", inputs, (int)(length - 1), s1.name, col, swizzle);
        else
            Print(value, "vec%u(%.*s[%u]%s)", inputs, (int)length, s1.name, col, swizzle);
    }
    PrintText(value, "\n)");
}

bool CGlXlat::Dcl() {
    u32 usage, dest;
    if (!Read(&usage) || !Read(&dest))
        return false;
    u32 type   = RegType(dest);
    u32 number = RegNumber(dest);
    // vs_3_0 reads textures too.
    if (type == REG_SAMPLER)
        return DeclareSampler(number, (usage >> 27) & 0xF);
    if (m_fragment) {
        XlatName name;
        return RegisterName(dest, true, &name);
    }
    u32 use   = usage & 0x1F;
    u32 index = (usage >> 16) & 0xF;
    if (use >= arrsize(s_usageNames))
        return Fail("vertex input usage", use);
    if (number >= 32)
        return Fail("declared register", number);
    if (type == REG_TEXCRDOUT) {
        // vs_3_0 outputs: named by usage so that the fragment side can match them.
        if (use == 0)
            snprintf(m_outputs[number].text, sizeof(m_outputs[number].text), "gl_Position");
        else
            snprintf(m_outputs[number].text, sizeof(m_outputs[number].text), "v%s%u", s_usageNames[use], index);
        DeclareIo(m_outputs[number].text, -1);
        return true;
    }
    if (type != REG_INPUT)
        return Fail("declared register type", type);
    u32  flag   = 0;
    bool frame  = (m_in.fvf & GR_FVF_TANGENT_FRAME) != 0;
    int  extra  = 0;
    bool packed = false;
    switch (use) {
        case 0:
            flag = GR_FVF_POSITION;
            break;
        case 2:
            flag   = GR_FVF_GROUP;
            packed = true;
            break;
        case 3:
            flag = frame ? GR_FVF_TANGENT_FRAME : GR_FVF_NORMAL;
            break;
        case 5:
            if (index > 7)
                return Fail("coordinate set", index);
            flag = GR_FVF_TEXCOORD0 << index;
            break;
        case 6:
            flag  = frame ? GR_FVF_TANGENT_FRAME : GR_FVF_TANGENT;
            extra = frame ? 1 : 0;
            break;
        case 7:
            flag  = frame ? GR_FVF_TANGENT_FRAME : GR_FVF_BITANGENT;
            extra = frame ? 2 : 0;
            break;
        case 10:
            flag   = GR_FVF_DIFFUSE;
            packed = true;
            break;
        default:
            return Fail("vertex input usage", use);
    }
    if (frame && flag == GR_FVF_TANGENT_FRAME)
        packed = true;
    // The locations GlFvfSetAttributes points the vertex arrays at; the packed frame takes three.
    int location = (int)GlFvfAttribIndex(m_in.fvf, flag) + extra;
    char base[48];
    if (use == 5)
        snprintf(base, sizeof(base), "a%s%u", s_usageNames[use], index);
    else if (frame && flag == GR_FVF_TANGENT_FRAME)
        snprintf(base, sizeof(base), "a%s", use == 3 ? "_normal" : use == 6 ? "_tangent" : "_binormal");
    else
        snprintf(base, sizeof(base), "a%s", s_usageNames[use]);
    snprintf(m_inputs[number].text, sizeof(m_inputs[number].text), "%s%s", base, packed ? ".zyxw" : "");
    DeclareIo(base, location);
    return true;
}

bool CGlXlat::Def(u32 opcode) {
    u32 dest;
    if (!Read(&dest))
        return false;
    u32      v[4];
    unsigned values = opcode == OP_DEFB ? 1 : 4;
    for (unsigned i = 0; i < values; ++i) {
        if (!Read(&v[i]))
            return false;
    }
    if (opcode == OP_DEFB)
        return true;
    XlatName name;
    if (!RegisterName(dest, true, &name))
        return false;
    if (Declared(m_localSet, name.text))
        return true;
    if (opcode == OP_DEFI) {
        Print(&m_defs, "    vec4 %s = vec4(%d.0, %d.0, %d.0, %d.0);\n", name.text, (int)v[0], (int)v[1], (int)v[2],
              (int)v[3]);
        return true;
    }
    float f[4];
    memcpy(f, v, sizeof(f));
    Print(&m_defs, "    vec4 %s = vec4(%f, %f, %f, %f);\n", name.text, f[0], f[1], f[2], f[3]);
    return true;
}

// Lookups: a sampler, its coordinate (cut by the sampler's kind, maybe
// divided by w or flipped), an optional offset and bias.
bool CGlXlat::Texture(u32 token, u32 opcode, unsigned operands) {
    u32      dest;
    XlatName target;
    if (!ReadDest(&dest, &target))
        return false;
    char        coord[320];
    char        offset[256] = "";
    char        bias[80]    = "";
    u32         stage;
    XlatSource  sources[2];
    XlatOperand c;
    if (m_version >= 0xFFFF0200) {
        // texld r, coordinate, sampler
        if (operands < 3 || !ReadSource(&sources[0]) || !ReadSource(&sources[1]))
            return m_failed ? false : Fail("texture lookup operands", operands);
        stage    = sources[1].number;
        u32 kind = SamplerKind(stage);
        SourceText(sources[0], kind == 1 ? 1 : kind == 2 || kind == 0 ? 2 : 3, &c);
        if (token & TOK_TEXLD_PROJ) {
            XlatOperand whole;
            SourceText(sources[0], 0, &whole);
            snprintf(coord, sizeof(coord), "%s / %s.w", c.text, whole.text);
        }
        else
            snprintf(coord, sizeof(coord), "%s", c.text);
        if (token & TOK_TEXLD_BIAS)
            snprintf(bias, sizeof(bias), ", gr_fragmentRenderState.samplerBiases[%u].%c", stage / 4, "xyzw"[stage % 4]);
    }
    else if (m_version >= 0xFFFF0104 && opcode == OP_TEX) {
        // ps_1_4: texld r_n, t_m
        if (!ReadSource(&sources[0]))
            return false;
        stage = RegNumber(dest);
        SourceText(sources[0], 2, &c);
        snprintf(coord, sizeof(coord), "%s", c.text);
    }
    else {
        // ps_1_1 to 1_3: tex t_n (texbem t_n, t_m); the colour lands in s_n.
        stage = RegNumber(dest);
        if (stage >= 8)
            return Fail("texture stage", stage);
        snprintf(coord, sizeof(coord), "v_texcoord%u.xy", stage);
        char varying[16];
        snprintf(varying, sizeof(varying), "v_texcoord%u", stage);
        DeclareIo(varying, -1);
        if (m_in.projMask & (1u << stage))
            snprintf(coord, sizeof(coord), "v_texcoord%u.xy / v_texcoord%u.w", stage, stage);
        if (opcode == OP_TEXBEM) {
            if (!ReadSource(&sources[0]))
                return false;
            SourceText(sources[0], 2, &c);
            snprintf(offset, sizeof(offset),
                     " + vec2(dot(%s, gr_fragmentRenderState.bumpEnvMat[%u].xz), dot(%s, "
                     "gr_fragmentRenderState.bumpEnvMat[%u].yw))",
                     c.text, stage, c.text, stage);
        }
        m_texMask |= 1u << stage;
        snprintf(target.text, sizeof(target.text), "s%u", stage);
    }
    char sampler[16];
    snprintf(sampler, sizeof(sampler), "s_tex%u", stage);
    if (!SamplerKind(stage) && !DeclareSampler(stage, 2))
        return false;
    if (stage < 32 && (m_in.flipMask & (1u << stage))) {
        char flipped[400];
        snprintf(flipped, sizeof(flipped), "vec2((%s).x, 1.0 - (%s).y) + (vec2(-0.5, 0.5) / vec2(textureSize(%s, 0)))",
                 coord, coord, sampler);
        snprintf(coord, sizeof(coord), "%s", flipped);
    }
    char value[800];
    snprintf(value, sizeof(value), "texture(%s, %s%s%s)", sampler, coord, offset, bias);
    XlatSource none[1] = {};
    memcpy(none[0].swizzle, "xyzw", 5);
    Assign(dest, target, value, none, 1);
    return true;
}

bool CGlXlat::Instruction(u32 token, const XlatOp * op) {
    u32 opcode = token & 0xFFFF;
    switch (opcode) {
        case OP_DCL:
            return Dcl();
        case OP_DEF:
        case OP_DEFI:
        case OP_DEFB:
            return Def(opcode);
        case OP_NOP:
            return true;
        case OP_PHASE:
            PrintText(&m_body, "\n// phase\n");
            return true;
        case OP_ENDREP:
        case OP_ENDIF:
            if (m_level > 1)
                --m_level;
            if (opcode == OP_ENDREP && m_loopDepth)
                --m_loopDepth;
            Indent(&m_body);
            PrintText(&m_body, opcode == OP_ENDREP ? "}\n\n" : "}\n");
            return true;
        case OP_ELSE:
            if (m_level > 1)
                --m_level;
            Indent(&m_body);
            PrintText(&m_body, "}\n");
            Indent(&m_body);
            PrintText(&m_body, "else {\n");
            ++m_level;
            return true;
        case OP_REP: {
            XlatSource count;
            if (!ReadSource(&count))
                return false;
            char loop = (char)('i' + m_loopDepth++);
            PrintText(&m_body, "\n");
            Indent(&m_body);
            Print(&m_body, "for (float %c = %s.x; %c > 0.0; %c -= 1.0)\n", loop, count.name, loop, loop);
            Indent(&m_body);
            PrintText(&m_body, "{\n");
            ++m_level;
            return true;
        }
        case OP_IF:
        case OP_IFC: {
            XlatSource a, b;
            if (!ReadSource(&a))
                return false;
            PrintText(&m_body, "\n");
            Indent(&m_body);
            if (opcode == OP_IF) {
                // Boolean registers have no uniforms behind them here.
                PrintText(&m_body, "#error if on a boolean register\n");
                Indent(&m_body);
                PrintText(&m_body, "if (true) {\n");
            }
            else {
                u32 compare = (token >> 16) & 7;
                if (!ReadSource(&b))
                    return false;
                if (compare < 1 || compare > 6)
                    return Fail("comparison", compare);
                XlatOperand ta, tb;
                SourceText(a, 3, &ta);
                SourceText(b, 3, &tb);
                Print(&m_body, "if (all(%s(%s, %s))) {\n", s_compares[compare], ta.text, tb.text);
            }
            ++m_level;
            return true;
        }
        case OP_COMMENT:
            return true;
        case OP_TEXKILL: {
            u32      dest;
            XlatName name;
            if (!ReadDest(&dest, &name))
                return false;
            PrintText(&m_body, "\n");
            Indent(&m_body);
            Print(&m_body, "if (any(lessThan(%s.xyz, vec3(0.0)))) {\n", name.text);
            Indent(&m_body);
            PrintText(&m_body, "    discard;\n");
            Indent(&m_body);
            PrintText(&m_body, "}\n");
            return true;
        }
        case OP_TEX:
        case OP_TEXBEM:
            if (!m_fragment)
                return Fail("texture lookup in a vertex shader", opcode);
            return Texture(token, opcode, (unsigned)op->count);
        case OP_TEXCOORD:
            if (op->count == 1) {
                // ps_1_1 to 1_3 texcoord: the clamped coordinate as a colour.
                u32      dest;
                XlatName name;
                if (!ReadDest(&dest, &name))
                    return false;
                Line("#error Not implemented GLSL function texcoord.");
                return true;
            }
            break;
        case OP_LIT:
        case OP_DST:
        case OP_TEXBEML:
        case OP_TEXREG2AR:
        case OP_TEXREG2GB:
        case OP_TEXM3X2PAD:
        case OP_TEXM3X2TEX:
        case OP_TEXM3X3PAD:
        case OP_TEXM3X3TEX:
        case OP_TEXM3X3SPEC:
        case OP_TEXM3X3VSPEC:
        case OP_BEM:
        case OP_TEXLDD:
        case OP_SETP: {
            // The destination is still declared: later reads of it must not
            // add faults of their own to the error line.
            u32      dest;
            XlatName target;
            if (!ReadDest(&dest, &target))
                return false;
            DeclareLocal(target.text);
            char line[96];
            snprintf(line, sizeof(line), "#error Not implemented GLSL function %s.", op->name);
            Line(line);
            // Shader model 2 and up move on by the length field; before it the
            // sources are passed over here.
            if ((m_version & 0xFF00) < 0x200) {
                for (int i = 1; i < op->count; ++i) {
                    u32 source;
                    if (!Read(&source))
                        return false;
                }
            }
            return true;
        }
    }

    // Ordinary instructions: a destination, then sources.
    u32      dest;
    XlatName target;
    if (!ReadDest(&dest, &target))
        return false;
    XlatSource s[4];
    unsigned   sources = op->count > 1 ? (unsigned)op->count - 1 : 0;
    for (unsigned i = 0; i < sources; ++i) {
        if (!ReadSource(&s[i]))
            return false;
    }
    XlatOperand t[4];
    for (unsigned i = 0; i < sources; ++i)
        SourceText(s[i], 0, &t[i]);
    TArray<char> value;
    switch (opcode) {
        case OP_MOV:
        case OP_MOVA:
        case OP_TEXCOORD:
            PrintText(&value, t[0].text);
            break;
        case OP_ADD:
            Print(&value, "(%s) + (%s)", t[0].text, t[1].text);
            break;
        case OP_SUB:
            Print(&value, "(%s) - (%s)", t[0].text, t[1].text);
            break;
        case OP_MAD:
            Print(&value, "(%s) * (%s) + (%s)", t[0].text, t[1].text, t[2].text);
            break;
        case OP_MUL:
            Print(&value, "(%s) * (%s)", t[0].text, t[1].text);
            break;
        case OP_RCP:
            Print(&value, "1.0/(%s)", t[0].text);
            break;
        case OP_RSQ:
            Print(&value, "inversesqrt(%s)", t[0].text);
            break;
        case OP_DP3: {
            XlatOperand a, b;
            SourceText(s[0], 3, &a);
            SourceText(s[1], 3, &b);
            Print(&value, "vec4(dot(%s, %s))", a.text, b.text);
            break;
        }
        case OP_DP4:
            Print(&value, "vec4(dot(%s, %s))", t[0].text, t[1].text);
            break;
        case OP_DP2ADD: {
            XlatOperand a, b;
            SourceText(s[0], 2, &a);
            SourceText(s[1], 2, &b);
            Print(&value, "vec4(dot(%s, %s)) + %s", a.text, b.text, t[2].text);
            break;
        }
        case OP_MIN:
            Print(&value, "min(%s, %s)", t[0].text, t[1].text);
            break;
        case OP_MAX:
            Print(&value, "max(%s, %s)", t[0].text, t[1].text);
            break;
        case OP_SLT:
            Print(&value, "vec4(lessThan(%s, %s))", t[0].text, t[1].text);
            break;
        case OP_SGE:
            Print(&value, "vec4(greaterThanEqual(%s, %s))", t[0].text, t[1].text);
            break;
        case OP_EXP:
        case OP_EXPP:
            Print(&value, "exp2(%s)", t[0].text);
            break;
        case OP_LOG:
        case OP_LOGP:
            Print(&value, "log2(abs(%s))", t[0].text);
            break;
        case OP_LRP:
            Print(&value, "mix(%s, %s, %s)", t[2].text, t[1].text, t[0].text);
            break;
        case OP_FRC:
            Print(&value, "fract(%s)", t[0].text);
            break;
        case OP_POW:
            Print(&value, "pow(abs(%s), %s)", t[0].text, t[1].text);
            break;
        case OP_CRS:
            Print(&value, "vec4(cross(%s.xyz, %s.xyz), 0.0)", t[0].text, t[1].text);
            break;
        case OP_SGN:
            Print(&value, "sign(%s /*??? %s, %s*/ )", t[0].text, t[1].text, t[2].text);
            break;
        case OP_ABS:
            Print(&value, "abs(%s)", t[0].text);
            break;
        case OP_NRM: {
            XlatOperand a;
            SourceText(s[0], 3, &a);
            Print(&value, "normalize(%s)", a.text);
            break;
        }
        case OP_SINCOS:
            Print(&value, "vec4(cos((%s).x), sin((%s).x), 0.0, 0.0)", t[0].text, t[0].text);
            break;
        case OP_M4X4:
        case OP_M4X3:
        case OP_M3X4:
        case OP_M3X3:
        case OP_M3X2:
            MatrixValue(opcode, s[0], s[1], &value);
            break;
        case OP_CND:
            if (m_version < 0xFFFF0104)
                Print(&value, "mix((%s), (%s), bvec4((%s).w > 0.5))", t[2].text, t[1].text, t[0].text);
            else
                Print(&value, "mix((%s), (%s), greaterThan((%s), vec4(0.5)))", t[2].text, t[1].text, t[0].text);
            break;
        case OP_CMP:
            Print(&value, "mix(%s, %s, vec4(lessThan(%s, vec4(0.0))))", t[1].text, t[2].text, t[0].text);
            break;
        case OP_DSX:
            Print(&value, "dFdx(%s)", t[0].text);
            break;
        case OP_DSY:
            Print(&value, "dFdy(-(%s))", t[0].text);
            break;
        case OP_TEXLDL: {
            u32 kind = SamplerKind(s[1].number);
            if (kind < 1 || kind > 4) {
                char line[48];
                snprintf(line, sizeof(line), "// EmitTexldl %u", kind);
                Line(line);
                return true;
            }
            XlatOperand coord, whole;
            SourceText(s[0], kind == 1 ? 1 : kind == 2 ? 2 : 3, &coord);
            SourceText(s[0], 0, &whole);
            Print(&value, "textureLod(%s, %s, %s.w)", s[1].name, coord.text, whole.text);
            break;
        }
        default: {
            char line[96];
            snprintf(line, sizeof(line), "#error Not implemented GLSL function %s.", op->name);
            Line(line);
            DeclareLocal(target.text);
            return true;
        }
    }
    value.Add(0);
    Assign(dest, target, value.Data(), s, sources);
    return true;
}

bool CGlXlat::Run(TArray<char> * text) {
    for (u32 i = 0; i < m_in.constCount; ++i) {
        if (!GlShaderGlslNameIsSafe(m_in.constNames[i])) {
            LogPrint(LOG_ERROR, "GlShaderGlsl: constant name %u is not an identifier\n", i);
            return false;
        }
    }
    m_limit = m_in.tokenCount;
    u32 token;
    if (!m_in.tokens || !Read(&m_version))
        return Fail("no version token", 0);
    m_fragment = GlShaderGlslIsFragment(m_version);
    if ((m_version & 0xFFFE0000) != 0xFFFE0000)
        return Fail("version token", m_version);
    if (((m_version >> 8) & 0xFF) > 3)
        return Fail("Shader 4.0 not support yet: version", m_version);
    bool sm2   = ((m_version >> 8) & 0xFF) >= 2;
    bool ended = false;
    while (!ended) {
        m_limit = m_in.tokenCount;
        if (!Read(&token))
            return false;
        u32 opcode = token & 0xFFFF;
        if (opcode == OP_END) {
            ended = true;
            break;
        }
        if (opcode == OP_COMMENT) {
            u32 length = (token >> 16) & 0x7FFF;
            if (length > m_in.tokenCount - m_at)
                return Fail("comment runs past the end", length);
            // Comments may carry binary tables: only their leading printable text is kept.
            const char * bytes = (const char *)(m_in.tokens + m_at);
            u32          n     = 0;
            while (n < length * 4 && bytes[n] >= 0x20 && bytes[n] < 0x7F)
                ++n;
            Print(&m_body, "\n// %.*s\n", (int)n, bytes);
            m_at += length;
            continue;
        }
        const XlatOp * op  = FindOp(opcode, m_version);
        u32            end = m_in.tokenCount;
        if (sm2) {
            u32 length = (token >> 24) & 0xF;
            if (length > m_in.tokenCount - m_at)
                return Fail("instruction runs past the end", length);
            end     = m_at + length;
            m_limit = end;
        }
        if (sm2 && op && (token & TOK_PREDICATED)) {
            // The predicate's token sits among the operands, and no text
            // here tests it: refuse the text rather than drop the test. The
            // destination is declared all the same, so that the error line
            // stays the text's one fault.
            if (op->count >= 2 && opcode != OP_IFC) {
                u32      dest;
                XlatName target;
                if (!ReadDest(&dest, &target))
                    return false;
                DeclareLocal(target.text);
            }
            Indent(&m_body);
            Print(&m_body, "#error predicated %s\n", op->name);
            m_at = end;
            continue;
        }
        if (!op) {
            Indent(&m_body);
            Print(&m_body, "#error unknown opcode 0x%08x\n", token);
            // Without a length field there is no knowing where the next
            // instruction starts: the error line already fails the text.
            if (!sm2)
                break;
            m_at = end;
            continue;
        }
        if (!Instruction(token, op))
            return false;
        if (sm2)
            m_at = end;
    }

    if (!m_fogDeclared) {
        bool own = !m_fragment;
        DeclareIo("v_fog", -1);
        if (own) {
            Indent(&m_body);
            PrintText(&m_body, "v_fog = vec4(0.0);\n");
        }
    }

    text->Clear();
    Print(text, "#version 300 es // %s shader\nprecision highp float;\n", m_fragment ? "fragment" : "vertex");
    if (m_fragment)
        PrintText(text, s_renderStateBlock);
    const TArray<char> * declarations[] = { &m_samplers, &m_uniforms, &m_io };
    for (const TArray<char> * section : declarations) {
        if (section->Count()) {
            text->Append(section->Data(), section->Count());
            PrintText(text, "\n");
        }
    }
    if (m_fragment)
        PrintText(text, "out vec4 fragColor;\n");
    PrintText(text, "void main () {\n\n");
    const TArray<char> * locals[] = { &m_defs, &m_locals };
    for (const TArray<char> * section : locals) {
        if (section->Count()) {
            text->Append(section->Data(), section->Count());
            PrintText(text, "\n");
        }
    }
    text->Append(m_body.Data(), m_body.Count());
    if (m_fragment)
        PrintText(text, s_fragmentEpilogue);
    PrintText(text, "}\n");
    text->Add(0);
    return true;
}

//============================================================================
// Entry points
//============================================================================
bool GlShaderGlslNameIsSafe (const char * name) {
    if (!name || !name[0] || (name[0] >= '0' && name[0] <= '9') || !strncmp(name, "gl_", 3))
        return false;
    size_t length = 0;
    for (; name[length]; ++length) {
        char c  = name[length];
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok || length >= 32)
            return false;
    }
    return true;
}

bool GlShaderGlslTranslate (const GlShaderGlslInput & input, TArray<char> * text) {
    text->Clear();
    CGlXlat xlat(input);
    if (xlat.Run(text))
        return true;
    text->Clear();
    return false;
}
