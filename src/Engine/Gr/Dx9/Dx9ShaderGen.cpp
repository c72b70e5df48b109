// Dx9ShaderGen: the vertex shader generator's core: inputs, registers, constants, literals, position, derived vectors and haze.
#include "Engine/Gr/Dx9/Dx9ShaderGen.h"

#include "Base/Rtl/Assert.h"
#include "Engine/Gr/Dx9/Dx9ShaderGenInt.h"

#include <string.h>

const char * const g_shaderConstNames[SHADER_CONSTS] = {
    "grProjection",       "grView",             "grViewProj",         "grWorld",
    "grWorldView",        "grWorldViewProj",    "grLightAmbient",     "grLightDirDiffuse0",
    "grLightDirDiffuse1", "grLightDirDiffuse2", "grLightDirDiffuse3", "grLightDirDiffuse4",
    "grLightDirDiffuse5", "grLightDirDiffuse6", "grLightDirDiffuse7", "grLightDirDir0",
    "grLightDirDir1",     "grLightDirDir2",     "grLightDirDir3",     "grLightDirDir4",
    "grLightDirDir5",     "grLightDirDir6",     "grLightDirDir7",     "grLightPtDiffuse0",
    "grLightPtDiffuse1",  "grLightPtDiffuse2",  "grLightPtDiffuse3",  "grLightPtDiffuse4",
    "grLightPtDiffuse5",  "grLightPtDiffuse6",  "grLightPtDiffuse7",  "grLightPtPos0",
    "grLightPtPos1",      "grLightPtPos2",      "grLightPtPos3",      "grLightPtPos4",
    "grLightPtPos5",      "grLightPtPos6",      "grLightPtPos7",      "grTexTrans0",
    "grTexTrans1",        "grTexTrans2",        "grTexTrans3",        "grTexTrans4",
    "grTexTrans5",        "grTexTrans6",        "grTexTrans7",        "grCameraPosition",
    "grModelColor",       "grTime",             "grHazeColor",        "grHazeHeight",
    "grHazeParams",       "grBones",
};

// Usages of the input declarations.
enum {
    VS_USAGE_POSITION     = 0,
    VS_USAGE_BLENDINDICES = 2,
    VS_USAGE_NORMAL       = 3,
    VS_USAGE_TEXCOORD     = 5,
    VS_USAGE_TANGENT      = 6,
    VS_USAGE_BINORMAL     = 7,
    VS_USAGE_COLOR        = 10,
};

// Input registers; v6 stays unused.
enum {
    VS_IN_POSITION = 0,
    VS_IN_BLEND    = 1,
    VS_IN_NORMAL   = 2,
    VS_IN_TANGENT  = 3,
    VS_IN_BINORMAL = 4,
    VS_IN_COLOR    = 5,
    VS_IN_TEXCOORD = 7,
};

//============================================================================
// Allocation
//============================================================================
CShaderGenVertex::CShaderGenVertex (TArray<u32> * tokens, TArray<u32> * constMap, u32 lightKey,
                                    const VsFormat & format, unsigned boneCount)
    : m_tokens(tokens),
      m_constMap(constMap),
      m_key(lightKey),
      m_format(format),
      m_boneCount(boneCount),
      m_constRegIndex(0),
      m_literals(64),
      m_tempRegisters(0),
      m_tangent(VSREG_INPUT | VS_IN_TANGENT),
      m_binormal(VSREG_INPUT | VS_IN_BINORMAL),
      m_normal(VSREG_INPUT | VS_IN_NORMAL),
      m_colorOut(0),
      m_failed(false) {
    memset(m_constReg, 0xFF, sizeof(m_constReg));
    memset(&m_temp, 0xFF, sizeof(m_temp));
}

unsigned CShaderGenVertex::AllocTemp () {
    ASSERT(m_tempRegisters != (unsigned)-1);
    unsigned reg = 0;
    while (m_tempRegisters & (1u << reg))
        ++reg;
    m_tempRegisters |= 1u << reg;
    return reg;
}

void CShaderGenVertex::FreeTemp (unsigned reg) {
    u32 bit = 1u << reg;
    ASSERT(bit & m_tempRegisters);
    m_tempRegisters &= ~bit;
}

u32 CShaderGenVertex::AllocConst (unsigned id, unsigned size) {
    ASSERT(id < SHADER_CONSTS);
    if (m_constReg[id] != (u32)-1)
        return m_constReg[id];

    unsigned regIndex;
    if (id == SHADER_CONST_BONES) {
        regIndex = SHADER_MAX_VS_CONST;
    }
    else {
        regIndex = m_constRegIndex;
        // Keys come from material data: a key that needs more registers than
        // the shader has is refused rather than fatal, and the caller reduces it.
        if (regIndex + size > SHADER_MAX_VS_CONST) {
            Overflow();
            regIndex = 0;
        }
        else {
            m_constRegIndex += size;
        }
    }
    m_constMap->Add(id);
    m_constMap->Add(regIndex | size << 16);
    m_constReg[id] = VSREG_CONST | regIndex;
    return m_constReg[id];
}

VsSrc CShaderGenVertex::Literal (float value) {
    unsigned k = 0;
    while (k < m_literals.Count() && m_literals[k] != value)
        ++k;
    if (k == m_literals.Count())
        m_literals.Add(value);
    return VsS(VSREG_CONST | (CONST_FLOAT_OFFSET + k));
}

//============================================================================
// Emission
//============================================================================
void CShaderGenVertex::Emit (u32 token) {
    m_tokens->Add(token);
}

static u32 Dst (u32 reg, u32 mask) {
    return VS_TOKEN_PARAM | mask << 16 | reg;
}

static u32 Src (VsSrc src) {
    return VS_TOKEN_PARAM | (src.negate ? VS_SRC_NEGATE : 0) | src.swizzle << 16 | src.reg;
}

// The register a source reads through vs_1_1's single read port of its kind
// (inputs, constants), or 0 for temporaries. Literals share a register with
// the three others of their group of four once they are placed.
static u32 ReadPort (VsSrc src) {
    u32 type = src.reg & VSREG_TYPE;
    if (type == VSREG_INPUT)
        return src.reg | 0x80000000;
    if (type != VSREG_CONST)
        return 0;
    u32 number = src.reg & VSREG_NUMBER;
    if (number >= CONST_FLOAT_OFFSET)
        return VSREG_CONST | 0x1000000 | (number - CONST_FLOAT_OFFSET) / 4;
    return src.reg | 0x80000000;
}

// vs_1_1 reads one input register and one constant register per instruction:
// a source that would read a second one is copied to a temp first.
void CShaderGenVertex::OpN (u32 opcode, u32 dst, u32 mask, VsSrc * srcs, unsigned count) {
    unsigned copies[3];
    unsigned copyCount = 0;
    for (unsigned i = 1; i < count; ++i) {
        u32 port = ReadPort(srcs[i]);
        if (!port)
            continue;
        for (unsigned j = 0; j < i; ++j) {
            u32 other = ReadPort(srcs[j]);
            if (other && (other & VSREG_TYPE) == (port & VSREG_TYPE) && other != port) {
                unsigned t = AllocTemp();
                OpN(VSOP_MOV, t, VSMASK_XYZW, &srcs[i], 1);
                srcs[i]              = VsS(t);
                copies[copyCount++] = t;
                break;
            }
        }
    }
    Emit(opcode);
    Emit(Dst(dst, mask));
    for (unsigned i = 0; i < count; ++i)
        Emit(Src(srcs[i]));
    for (unsigned i = 0; i < copyCount; ++i)
        FreeTemp(copies[i]);
}

void CShaderGenVertex::Op (u32 opcode, u32 dst, u32 mask, VsSrc a) {
    OpN(opcode, dst, mask, &a, 1);
}

void CShaderGenVertex::Op (u32 opcode, u32 dst, u32 mask, VsSrc a, VsSrc b) {
    VsSrc srcs[2] = { a, b };
    OpN(opcode, dst, mask, srcs, 2);
}

void CShaderGenVertex::Op (u32 opcode, u32 dst, u32 mask, VsSrc a, VsSrc b, VsSrc c) {
    VsSrc srcs[3] = { a, b, c };
    OpN(opcode, dst, mask, srcs, 3);
}

void CShaderGenVertex::Normalise (unsigned reg) {
    Op(VSOP_DP3, reg, VSMASK_W, VsS(reg), VsS(reg));
    Op(VSOP_RSQ, reg, VSMASK_W, VsS(reg, VSSWZ_W));
    Op(VSOP_MUL, reg, VSMASK_XYZ, VsS(reg), VsS(reg, VSSWZ_W));
}

static void Declare (CShaderGenVertex * gen, u32 usage, unsigned usageIndex, unsigned input) {
    gen->Emit(VSOP_DCL);
    gen->Emit(VS_TOKEN_PARAM | usageIndex << 16 | usage);
    gen->Emit(Dst(VSREG_INPUT | input, VSMASK_XYZW));
}

//============================================================================
// Derived values
//============================================================================
// Row `row` of the object's rotation: the bone's rows in the palette, else the world transform's.
u32 CShaderGenVertex::RotationRow (unsigned row) {
    if (m_format.skinned)
        return (AllocConst(SHADER_CONST_BONES, m_boneCount * 3) + row) | VSREG_RELATIVE;
    return AllocConst(SHADER_CONST_WORLD, 3) + row;
}

// The transpose product with the rotation's rows: world vectors back into the object's space.
unsigned CShaderGenVertex::InvRotate (VsSrc v) {
    unsigned r = AllocTemp();
    Op(VSOP_MUL, r, VSMASK_XYZW, VsSwz(v, VSSWZ_X), VsS(RotationRow(0)));
    Op(VSOP_MAD, r, VSMASK_XYZW, VsSwz(v, VSSWZ_Y), VsS(RotationRow(1)), VsS(r));
    Op(VSOP_MAD, r, VSMASK_XYZW, VsSwz(v, VSSWZ_Z), VsS(RotationRow(2)), VsS(r));
    return r;
}

unsigned CShaderGenVertex::PosWorld () {
    if (m_temp.posWorld != VS_UNSET)
        return m_temp.posWorld;
    unsigned r = AllocTemp();
    Op(VSOP_M4X3, r, VSMASK_XYZ, VsS(VSREG_INPUT | VS_IN_POSITION), VsS(RotationRow(0)));
    Op(VSOP_MOV, r, VSMASK_W, Literal(1.0f));
    return m_temp.posWorld = r;
}

unsigned CShaderGenVertex::PosView () {
    if (m_temp.posView != VS_UNSET)
        return m_temp.posView;
    unsigned r;
    if (m_format.skinned) {
        unsigned world = PosWorld();
        r              = AllocTemp();
        Op(VSOP_M4X3, r, VSMASK_XYZ, VsS(world), VsS(AllocConst(SHADER_CONST_VIEW, 3)));
    }
    else {
        r = AllocTemp();
        Op(VSOP_M4X3, r, VSMASK_XYZ, VsS(VSREG_INPUT | VS_IN_POSITION), VsS(AllocConst(SHADER_CONST_WORLD_VIEW, 3)));
    }
    Op(VSOP_MOV, r, VSMASK_W, Literal(1.0f));
    return m_temp.posView = r;
}

unsigned CShaderGenVertex::ViewDepth () {
    if (m_temp.posView != VS_UNSET)
        return m_temp.posView;
    unsigned t = AllocTemp();
    if (m_temp.posWorld == VS_UNSET)
        Op(VSOP_DP4, t, VSMASK_Z, VsS(VSREG_INPUT | VS_IN_POSITION), VsS(AllocConst(SHADER_CONST_WORLD_VIEW, 3) + 2));
    else
        Op(VSOP_DP4, t, VSMASK_Z, VsS(m_temp.posWorld), VsS(AllocConst(SHADER_CONST_VIEW, 3) + 2));
    return t;
}

unsigned CShaderGenVertex::NormalWorld () {
    if (m_temp.normalWorld != VS_UNSET)
        return m_temp.normalWorld;
    unsigned r = AllocTemp();
    Op(VSOP_M3X3, r, VSMASK_XYZ, VsS(m_normal), VsS(RotationRow(0)));
    Normalise(r);
    return m_temp.normalWorld = r;
}

unsigned CShaderGenVertex::NormalView () {
    if (m_temp.normalView != VS_UNSET)
        return m_temp.normalView;
    unsigned r;
    if (m_format.skinned) {
        unsigned world = NormalWorld();
        r              = AllocTemp();
        Op(VSOP_M3X3, r, VSMASK_XYZ, VsS(world), VsS(AllocConst(SHADER_CONST_VIEW, 3)));
    }
    else {
        r = AllocTemp();
        Op(VSOP_M3X3, r, VSMASK_XYZ, VsS(m_normal), VsS(AllocConst(SHADER_CONST_WORLD_VIEW, 3)));
    }
    Normalise(r);
    return m_temp.normalView = r;
}

unsigned CShaderGenVertex::NormalTangent () {
    if (m_temp.normalTangent != VS_UNSET)
        return m_temp.normalTangent;
    unsigned r = AllocTemp();
    Op(VSOP_MOV, r, VSMASK_XY, Literal(0.0f));
    Op(VSOP_MOV, r, VSMASK_ZW, Literal(1.0f));
    return m_temp.normalTangent = r;
}

unsigned CShaderGenVertex::EyeDirWorld () {
    if (m_temp.eyeDirWorld != VS_UNSET)
        return m_temp.eyeDirWorld;
    unsigned world = PosWorld();
    u32      eye   = AllocConst(SHADER_CONST_CAMERA_POSITION, 1);
    unsigned r     = AllocTemp();
    Op(VSOP_ADD, r, VSMASK_XYZ, VsS(eye), VsNeg(VsS(world)));
    Normalise(r);
    return m_temp.eyeDirWorld = r;
}

unsigned CShaderGenVertex::EyeDirView () {
    if (m_temp.eyeDirView != VS_UNSET)
        return m_temp.eyeDirView;
    unsigned view = PosView();
    unsigned r    = AllocTemp();
    Op(VSOP_DP3, r, VSMASK_W, VsS(view), VsS(view));
    Op(VSOP_RSQ, r, VSMASK_W, VsS(r, VSSWZ_W));
    Op(VSOP_MUL, r, VSMASK_XYZ, VsNeg(VsS(view)), VsS(r, VSSWZ_W));
    return m_temp.eyeDirView = r;
}

unsigned CShaderGenVertex::EyeDirTangent () {
    if (m_temp.eyeDirTangent != VS_UNSET)
        return m_temp.eyeDirTangent;
    unsigned eye = EyeDirWorld();
    unsigned r   = AllocTemp();
    unsigned o   = InvRotate(VsS(eye));
    // Pointing from the eye to the vertex.
    Op(VSOP_DP3, r, VSMASK_X, VsS(m_tangent), VsNeg(VsS(o)));
    Op(VSOP_DP3, r, VSMASK_Y, VsS(m_binormal), VsNeg(VsS(o)));
    Op(VSOP_DP3, r, VSMASK_Z, VsS(m_normal), VsNeg(VsS(o)));
    FreeTemp(o);
    Normalise(r);
    return m_temp.eyeDirTangent = r;
}

unsigned CShaderGenVertex::HalfAngleWorld () {
    if (m_temp.halfAngleWorld != VS_UNSET)
        return m_temp.halfAngleWorld;
    unsigned eye = EyeDirWorld();
    u32      dir = AllocConst(SHADER_CONST_LIGHT_DIR_DIR, 1);
    unsigned r   = AllocTemp();
    Op(VSOP_ADD, r, VSMASK_XYZ, VsS(eye), VsNeg(VsS(dir)));
    Normalise(r);
    return m_temp.halfAngleWorld = r;
}

unsigned CShaderGenVertex::HalfAngleView () {
    if (m_temp.halfAngleView != VS_UNSET)
        return m_temp.halfAngleView;
    unsigned half = HalfAngleWorld();
    u32      view = AllocConst(SHADER_CONST_VIEW, 3);
    unsigned r    = AllocTemp();
    Op(VSOP_DP3, r, VSMASK_X, VsS(half), VsS(view + 0));
    Op(VSOP_DP3, r, VSMASK_Y, VsS(half), VsS(view + 1));
    Op(VSOP_DP3, r, VSMASK_Z, VsS(half), VsS(view + 2));
    return m_temp.halfAngleView = r;
}

unsigned CShaderGenVertex::HalfAngleTangent () {
    if (m_temp.halfAngleTangent != VS_UNSET)
        return m_temp.halfAngleTangent;
    unsigned half = HalfAngleWorld();
    unsigned r    = AllocTemp();
    unsigned o    = InvRotate(VsS(half));
    Op(VSOP_DP3, r, VSMASK_X, VsS(m_tangent), VsS(o));
    Op(VSOP_DP3, r, VSMASK_Y, VsS(m_binormal), VsS(o));
    Op(VSOP_DP3, r, VSMASK_Z, VsS(m_normal), VsS(o));
    FreeTemp(o);
    Normalise(r);
    return m_temp.halfAngleTangent = r;
}

unsigned CShaderGenVertex::LightDirWorld () {
    if (m_temp.lightDirWorld != VS_UNSET)
        return m_temp.lightDirWorld;
    u32      dir = AllocConst(SHADER_CONST_LIGHT_DIR_DIR, 1);
    unsigned r   = AllocTemp();
    Op(VSOP_MOV, r, VSMASK_XYZW, VsS(dir));
    Op(VSOP_MOV, r, VSMASK_XYZW, VsNeg(VsS(r)));
    return m_temp.lightDirWorld = r;
}

unsigned CShaderGenVertex::LightDirObject () {
    if (m_temp.lightDirObject != VS_UNSET)
        return m_temp.lightDirObject;
    u32      dir = AllocConst(SHADER_CONST_LIGHT_DIR_DIR, 1);
    unsigned s   = AllocTemp();
    Op(VSOP_MOV, s, VSMASK_XYZW, VsS(dir));
    unsigned r = InvRotate(VsNeg(VsS(s)));
    FreeTemp(s);
    return m_temp.lightDirObject = r;
}

unsigned CShaderGenVertex::LightDirTangent () {
    if (m_temp.lightDirTangent != VS_UNSET)
        return m_temp.lightDirTangent;
    u32      dir = AllocConst(SHADER_CONST_LIGHT_DIR_DIR, 1);
    unsigned r   = AllocTemp();
    Op(VSOP_MOV, r, VSMASK_XYZW, VsS(dir));
    unsigned o = InvRotate(VsNeg(VsS(r)));
    Op(VSOP_DP3, r, VSMASK_X, VsS(m_tangent), VsS(o));
    Op(VSOP_DP3, r, VSMASK_Y, VsS(m_binormal), VsS(o));
    Op(VSOP_DP3, r, VSMASK_Z, VsS(m_normal), VsS(o));
    FreeTemp(o);
    Normalise(r);
    return m_temp.lightDirTangent = r;
}

unsigned CShaderGenVertex::Facing () {
    if (m_temp.facing != VS_UNSET)
        return m_temp.facing;
    unsigned normal = NormalWorld();
    unsigned eye    = EyeDirWorld();
    unsigned r      = AllocTemp();
    Op(VSOP_DP3, r, VSMASK_X, VsS(eye), VsS(normal));
    return m_temp.facing = r;
}

//============================================================================
// Stages
//============================================================================
void CShaderGenVertex::Position (bool copy) {
    unsigned dst  = VSREG_RASTOUT | 0;
    unsigned temp = VS_UNSET;
    if (copy)
        dst = temp = AllocTemp();
    if (m_format.skinned) {
        unsigned world = PosWorld();
        Op(VSOP_M4X4, dst, VSMASK_XYZW, VsS(world), VsS(AllocConst(SHADER_CONST_VIEW_PROJ, 4)));
    }
    else {
        Op(VSOP_M4X4, dst, VSMASK_XYZW, VsS(VSREG_INPUT | VS_IN_POSITION),
           VsS(AllocConst(SHADER_CONST_WORLD_VIEW_PROJ, 4)));
    }
    if (copy) {
        Op(VSOP_MOV, VSREG_RASTOUT | 0, VSMASK_XYZW, VsS(temp));
        m_temp.oPos = temp;
    }
}

void CShaderGenVertex::Haze () {
    u32 hazeMode = (m_key & SHADER_KEY_HAZE_MASK) >> SHADER_KEY_HAZE_SHIFT;
    u32 fog      = VSREG_RASTOUT | 1;
    switch (hazeMode) {
        case SHADER_HAZE_DEPTH: {
            unsigned t = ViewDepth();
            u32      p = AllocConst(SHADER_CONST_HAZE_PARAMS, 1);
            Op(VSOP_MAD, fog, VSMASK_XYZW, VsNeg(VsS(t, VSSWZ_Z)), VsS(p, VSSWZ_Z), VsS(p, VSSWZ_W));
            if (t != m_temp.posView)
                FreeTemp(t);
            break;
        }

        case SHADER_HAZE_DEPTH_HEIGHT: {
            unsigned world = PosWorld();
            u32      p     = AllocConst(SHADER_CONST_HAZE_PARAMS, 1);
            u32      h     = AllocConst(SHADER_CONST_HAZE_HEIGHT, 1);
            VsSrc    one   = Literal(1.0f);
            unsigned d     = AllocTemp();
            unsigned t     = ViewDepth();
            Op(VSOP_MAD, d, VSMASK_X, VsNeg(VsS(t, VSSWZ_Z)), VsS(p, VSSWZ_Z), VsS(p, VSSWZ_W));
            Op(VSOP_MAD, d, VSMASK_Y, VsNeg(VsS(world, VSSWZ_Z)), VsS(h, VSSWZ_Z), VsS(h, VSSWZ_W));
            Op(VSOP_MOV, d, VSMASK_W, one);
            Op(VSOP_MAD, d, VSMASK_Z, VsNeg(VsS(t, VSSWZ_Z)), VsS(h, VSSWZ_Y), VsS(d, VSSWZ_W));
            Op(VSOP_MIN, d, VSMASK_X, VsS(d, VSSWZ_X), VsS(d, VSSWZ_Y));
            Op(VSOP_MAX, fog, VSMASK_XYZW, VsS(d, VSSWZ_X), VsS(d, VSSWZ_Z));
            FreeTemp(d);
            if (t != m_temp.posView)
                FreeTemp(t);
            break;
        }

        case SHADER_HAZE_NONE:
            break;

        DEFAULT_FATAL(hazeMode);
    }
}

// Literals wait in registers 512 and up; now that the named constants are
// known they move to the registers after them, each component read through
// a replicate swizzle, and their definitions go right after the version.
bool CShaderGenVertex::PlaceLiterals () {
    while (m_literals.Count() % 4)
        m_literals.Add(0.0f);
    unsigned base = m_constRegIndex;
    unsigned regs = m_literals.Count() / 4;
    m_constRegIndex += regs;
    ASSERT(m_constRegIndex <= CONST_FLOAT_OFFSET);
    // On a skinned format the palette starts at c53: the literals must end below it.
    if (m_format.skinned && m_constRegIndex > SHADER_MAX_VS_CONST)
        return false;

    static const u32 s_replicate[4] = { 0, 0x550000, 0xAA0000, 0xFF0000 };
    for (u32 & token : *m_tokens) {
        if (!(token & VS_TOKEN_PARAM) || (token & VSREG_TYPE) != VSREG_CONST)
            continue;
        unsigned number = token & VSREG_NUMBER;
        if (number < CONST_FLOAT_OFFSET)
            continue;
        unsigned k = number - CONST_FLOAT_OFFSET;
        token      = VS_TOKEN_PARAM | VSREG_CONST | (base + k / 4) | s_replicate[k % 4];
    }

    TArray<u32> defs;
    for (unsigned j = 0; j < regs; ++j) {
        defs.Add(VSOP_DEF);
        defs.Add(Dst(VSREG_CONST | (base + j), VSMASK_XYZW));
        u32 bits[4];
        memcpy(bits, &m_literals[j * 4], sizeof(bits));
        defs.Append(bits, 4);
    }
    unsigned count = m_tokens->Count();
    m_tokens->SetCount(count + defs.Count());
    u32 * data = m_tokens->Data();
    memmove(data + 1 + defs.Count(), data + 1, (count - 1) * sizeof(u32));
    if (defs.Count())
        memcpy(data + 1, defs.Data(), defs.Count() * sizeof(u32));
    return true;
}

bool CShaderGenVertex::Build (unsigned texGenCount, const u32 * texGen) {
    m_tokens->Resize(512, 0);
    Emit(VS_VERSION_1_1);

    Declare(this, VS_USAGE_POSITION, 0, VS_IN_POSITION);
    if (m_format.skinned)
        Declare(this, VS_USAGE_BLENDINDICES, 0, VS_IN_BLEND);
    if (m_format.normal)
        Declare(this, VS_USAGE_NORMAL, 0, VS_IN_NORMAL);
    if (m_format.tangent)
        Declare(this, VS_USAGE_TANGENT, 0, VS_IN_TANGENT);
    if (m_format.binormal)
        Declare(this, VS_USAGE_BINORMAL, 0, VS_IN_BINORMAL);
    if (m_format.color)
        Declare(this, VS_USAGE_COLOR, 0, VS_IN_COLOR);
    for (unsigned n = 0; n < m_format.texCount; ++n)
        Declare(this, VS_USAGE_TEXCOORD, n, VS_IN_TEXCOORD + n);

    if (m_format.skinned) {
        // Blend indices arrive as a colour in 0..1; three registers per bone.
        unsigned t     = AllocTemp();
        VsSrc    scale = Literal(768.0f);
        Op(VSOP_MUL, t, VSMASK_X, VsS(VSREG_INPUT | VS_IN_BLEND, VSSWZ_Z), scale);
        Op(VSOP_MOV, VSREG_ADDRESS | 0, VSMASK_X, VsS(t, VSSWZ_X));
        FreeTemp(t);
    }

    if (m_format.packedFrame) {
        m_temp.tangent  = AllocTemp();
        m_temp.binormal = AllocTemp();
        m_temp.normal   = AllocTemp();
        VsSrc two      = Literal(2.0f);
        VsSrc minusOne = Literal(-1.0f);
        // All four lanes: a coordinate word may copy the vector whole, and
        // must not read a lane nothing wrote.
        Op(VSOP_MAD, m_temp.tangent, VSMASK_XYZW, VsS(m_tangent), two, minusOne);
        Op(VSOP_MAD, m_temp.binormal, VSMASK_XYZW, VsS(m_binormal), two, minusOne);
        Op(VSOP_MAD, m_temp.normal, VSMASK_XYZW, VsS(m_normal), two, minusOne);
        m_tangent  = m_temp.tangent;
        m_binormal = m_temp.binormal;
        m_normal   = m_temp.normal;
    }

    if (texGenCount) {
        // Projected depth reads the position back, so it goes through a temp
        // whenever a word names that coordinate, whatever its other bits.
        bool copy = false;
        for (unsigned i = 0; i < texGenCount; ++i)
            copy |= texGen[i] != SHADER_TEXGEN_ZERO && (texGen[i] & SHADER_TEXGEN_INDEX_MASK) == SHADER_TEXGEN_DEPTH;
        Position(copy);
        Lighting();
        TexCoords(texGenCount, texGen);
    }
    else {
        Position(false);
        Lighting();
    }

    Haze();
    Emit(VSOP_END);
    if (!PlaceLiterals())
        Overflow();
    return !m_failed;
}

//============================================================================
// Entry
//============================================================================
bool Dx9ShaderGenBuildFormat (TArray<u32> * tokens, TArray<u32> * constMap, u32 lightKey, const VsFormat & format,
                              unsigned texGenCount, const u32 * texGen, unsigned boneCount) {
    ASSERT(texGenCount <= SHADER_GEN_MAX_TEXGEN);
    unsigned mapCount = constMap->Count();
    tokens->Clear();
    CShaderGenVertex gen(tokens, constMap, lightKey, format, boneCount);
    if (gen.Build(texGenCount, texGen))
        return true;
    tokens->Clear();
    constMap->Trim(mapCount);
    return false;
}

bool Dx9ShaderGenBuild (TArray<u32> * tokens, TArray<u32> * constMap, u32 lightKey, u32 fvf, unsigned texGenCount,
                        const u32 * texGen, unsigned boneCount) {
    VsFormat format;
    format.skinned     = (fvf & 0x400E) == 6;
    format.normal      = (fvf & 0x40010) != 0;
    format.tangent     = (fvf & 0x50000) != 0;
    format.binormal    = (fvf & 0x60000) != 0;
    format.packedFrame = (fvf & 0x40000) != 0;
    format.color       = (fvf & 0x40) != 0;
    format.texCount    = (fvf >> 8) & 0xF;
    return Dx9ShaderGenBuildFormat(tokens, constMap, lightKey, format, texGenCount, texGen, boneCount);
}
