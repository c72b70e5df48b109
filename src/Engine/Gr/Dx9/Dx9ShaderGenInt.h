// Dx9ShaderGenInt: the vertex shader generator's working state, shared by its core and its lighting stage.
#pragma once

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Types.h"
#include "Engine/Gr/Dx9/Dx9ShaderGen.h"

//============================================================================
// Token format (vs_1_1)
//============================================================================
enum {
    VSOP_MOV  = 1,
    VSOP_ADD  = 2,
    VSOP_MAD  = 4,
    VSOP_MUL  = 5,
    VSOP_RCP  = 6,
    VSOP_RSQ  = 7,
    VSOP_DP3  = 8,
    VSOP_DP4  = 9,
    VSOP_MIN  = 10,
    VSOP_MAX  = 11,
    VSOP_SLT  = 12,
    VSOP_M4X4 = 20,
    VSOP_M4X3 = 21,
    VSOP_M3X3 = 23,
    VSOP_DCL  = 31,
    VSOP_DEF  = 81,
    VSOP_END  = 0xFFFF,
};

#define VS_VERSION_1_1 0xFFFE0101u

// Register words: type | number (| relative addressing on a constant).
constexpr u32 VSREG_TEMP     = 0x00000000;
constexpr u32 VSREG_INPUT    = 0x10000000;
constexpr u32 VSREG_CONST    = 0x20000000;
constexpr u32 VSREG_ADDRESS  = 0x30000000;
constexpr u32 VSREG_RASTOUT  = 0x40000000;   // oPos 0, oFog 1
constexpr u32 VSREG_COLOROUT = 0x50000000;   // oD0, oD1
constexpr u32 VSREG_TEXOUT   = 0x60000000;   // oT0-oT7
constexpr u32 VSREG_TYPE     = 0x70001800;
constexpr u32 VSREG_NUMBER   = 0x000007FF;
constexpr u32 VSREG_RELATIVE = 0x00002000;

enum {
    VSMASK_X    = 0x1,
    VSMASK_Y    = 0x2,
    VSMASK_Z    = 0x4,
    VSMASK_W    = 0x8,
    VSMASK_XY   = 0x3,
    VSMASK_XYZ  = 0x7,
    VSMASK_ZW   = 0xC,
    VSMASK_XYZW = 0xF,
};

enum {
    VSSWZ_XYZW = 0xE4,
    VSSWZ_X    = 0x00,
    VSSWZ_Y    = 0x55,
    VSSWZ_Z    = 0xAA,
    VSSWZ_W    = 0xFF,
    VSSWZ_WYZX = 0x27,
};

#define VS_TOKEN_PARAM   0x80000000u
#define VS_SRC_NEGATE    0x01000000u

// Literals live in constant registers from here until they are placed after the named constants.
#define CONST_FLOAT_OFFSET 512

#define VS_UNSET ((unsigned)-1)

// One source operand: a register word with its swizzle and negation.
struct VsSrc {
    u32  reg;
    u32  swizzle;
    bool negate;
};

inline VsSrc VsS (u32 reg, u32 swizzle = VSSWZ_XYZW) {
    return { reg, swizzle, false };
}
inline VsSrc VsNeg (VsSrc src) {
    src.negate = !src.negate;
    return src;
}
inline VsSrc VsSwz (VsSrc src, u32 swizzle) {
    src.swizzle = swizzle;
    return src;
}

//============================================================================
// CShaderGenVertex: one build's working state
//============================================================================
class CShaderGenVertex {
public:
    CShaderGenVertex (TArray<u32> * tokens, TArray<u32> * constMap, u32 lightKey, const VsFormat & format,
                      unsigned boneCount);

    bool Build (unsigned texGenCount, const u32 * texGen);

    // Allocation
    unsigned AllocTemp ();
    void     FreeTemp (unsigned reg);
    u32      AllocConst (unsigned id, unsigned size);
    VsSrc    Literal (float value);

    // Emission
    void Emit (u32 token);
    void OpN (u32 opcode, u32 dst, u32 mask, VsSrc * srcs, unsigned count);
    void Op (u32 opcode, u32 dst, u32 mask, VsSrc a);
    void Op (u32 opcode, u32 dst, u32 mask, VsSrc a, VsSrc b);
    void Op (u32 opcode, u32 dst, u32 mask, VsSrc a, VsSrc b, VsSrc c);
    void Normalise (unsigned reg);

    // Derived values, computed on first demand and kept for the build
    unsigned PosWorld ();
    unsigned PosView ();
    unsigned ViewDepth ();      // a fresh temp unless it is posView
    unsigned NormalWorld ();
    unsigned NormalView ();
    unsigned NormalTangent ();
    unsigned EyeDirWorld ();
    unsigned EyeDirView ();
    unsigned EyeDirTangent ();
    unsigned HalfAngleWorld ();
    unsigned HalfAngleView ();
    unsigned HalfAngleTangent ();
    unsigned LightDirWorld ();
    unsigned LightDirObject ();
    unsigned LightDirTangent ();
    unsigned Facing ();
    unsigned InvRotate (VsSrc v);
    u32      RotationRow (unsigned row);

    // Stages (lighting and texture coordinates live in their own file)
    void Position (bool copy);
    void Lighting ();
    void DirLights (unsigned count, u32 k);
    void PointLights (unsigned count, u32 k);
    void TexCoords (unsigned texGenCount, const u32 * texGen);
    void Haze ();
    bool PlaceLiterals ();

    // A build that cannot fit its registers goes on to the end and then fails.
    void Overflow () { m_failed = true; }

    struct Temps {
        unsigned posWorld;
        unsigned posView;
        unsigned normalWorld;
        unsigned normalView;
        unsigned normalTangent;
        unsigned eyeDirWorld;
        unsigned eyeDirView;
        unsigned eyeDirTangent;
        unsigned halfAngleWorld;
        unsigned halfAngleView;
        unsigned halfAngleTangent;
        unsigned lightDirWorld;
        unsigned lightDirObject;
        unsigned lightDirTangent;
        unsigned facing;
        unsigned oPos;
        unsigned lightAccum;
        unsigned lightAccumDual;
        unsigned tangent;
        unsigned binormal;
        unsigned normal;
        unsigned spare;
    };

    TArray<u32> *  m_tokens;
    TArray<u32> *  m_constMap;
    u32            m_key;
    VsFormat       m_format;
    unsigned       m_boneCount;
    u32            m_constReg[54];
    unsigned       m_constRegIndex;
    TArray<float>  m_literals;
    u32            m_tempRegisters;
    Temps          m_temp;
    u32            m_tangent;       // register words of the frame: inputs or their expanded temps
    u32            m_binormal;
    u32            m_normal;
    unsigned       m_colorOut;      // next oDn of the texture coordinates
    bool           m_failed;
};
