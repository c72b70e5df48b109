// Dx9VsGenTest: generated vertex shaders: exact tokens of small keys, a reader and a small vs_1_1 machine of the test's own, Wine's disassembler and device.
#include "Engine/Gr/Dx9/Dx9ShaderGen.h"

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Log.h"
#include "TestUtil.h"

#include <d3d9.h>
#include <d3dcommon.h>
#include <gtest/gtest.h>
#include <algorithm>
#include <math.h>
#include <stdio.h>
#include <string.h>
#include <string>
#include <vector>
#include <windows.h>

namespace VsGenTest {

//============================================================================
// The token format, written here from the published layout
//============================================================================
static const u32 kVersion = 0xFFFE0101;

enum { RT_TEMP = 0, RT_INPUT = 1, RT_CONST = 2, RT_ADDR = 3, RT_RAST = 4, RT_COLOR = 5, RT_TEX = 6 };

struct VsGenParam {
    u32      token;
    unsigned type;
    unsigned number;
    unsigned mask;        // destinations
    unsigned swizzle;     // sources
    bool     negate;
    bool     relative;
};

struct VsGenIns {
    u32                     op;
    std::vector<VsGenParam> params;
    float                   def[4];
};

static VsGenParam VsGenDecode (u32 token) {
    VsGenParam p;
    p.token    = token;
    p.type     = ((token >> 28) & 7) | ((token >> 8) & 0x18);
    p.number   = token & 0x7FF;
    p.mask     = (token >> 16) & 0xF;
    p.swizzle  = (token >> 16) & 0xFF;
    p.negate   = ((token >> 24) & 0xF) == 1;
    p.relative = (token & 0x2000) != 0;
    return p;
}

// Operands after the opcode (destination first), by opcode.
static int VsGenParamCount (u32 op) {
    switch (op) {
        case 1: case 6: case 7: return 2;                      // mov rcp rsq
        case 2: case 5: case 8: case 9: case 10: case 11: case 12: return 3;   // add mul dp3 dp4 min max slt
        case 4: return 4;                                      // mad
        case 20: case 21: case 23: return 3;                   // m4x4 m4x3 m3x3
        case 31: return 2;                                     // dcl: usage, register
        case 81: return 5;                                     // def: register, four floats
        default: return -1;
    }
}

// Splits a token stream into instructions; false with a reason when it is malformed.
static bool VsGenRead (const u32 * tokens, unsigned count, std::vector<VsGenIns> * out, std::string * why) {
    out->clear();
    if (!count || tokens[0] != kVersion)
        return *why = "no vs_1_1 version token", false;
    unsigned at = 1;
    for (;;) {
        if (at >= count)
            return *why = "no end token", false;
        u32 op = tokens[at++];
        if (op == 0xFFFF)
            break;
        int n = VsGenParamCount(op);
        if (n < 0)
            return *why = "unknown opcode " + std::to_string(op), false;
        if (at + n > count)
            return *why = "instruction runs past the end", false;
        VsGenIns ins = {};
        ins.op       = op;
        for (int i = 0; i < n; ++i) {
            u32 token = tokens[at + i];
            if (op == 81 && i > 0) {
                memcpy(&ins.def[i - 1], &token, 4);
                continue;
            }
            if (!(token & 0x80000000))
                return *why = "operand without bit 31", false;
            ins.params.push_back(VsGenDecode(token));
        }
        at += n;
        out->push_back(ins);
    }
    if (at != count)
        return *why = "tokens after the end token", false;
    return true;
}

//============================================================================
// A small vs_1_1 machine: runs a shader on one vertex
//============================================================================
struct VsGenVec {
    float v[4];
};

struct VsGenMachine {
    VsGenVec c[256];
    VsGenVec in[16];
    VsGenVec r[32];
    VsGenVec oPos, oFog, oD[2], oT[8];
    int      a0;
    bool     wrote[8];     // oPos, oFog, oD0, oD1 ... for checks
};

static VsGenVec VsGenRead (VsGenMachine & m, const VsGenParam & p) {
    VsGenVec value = {};
    switch (p.type) {
        case RT_TEMP: value = m.r[p.number]; break;
        case RT_INPUT: value = m.in[p.number]; break;
        case RT_CONST: value = m.c[(p.number + (p.relative ? m.a0 : 0)) & 255]; break;
        default: ADD_FAILURE() << "source of register type " << p.type; break;
    }
    VsGenVec out;
    for (int i = 0; i < 4; ++i)
        out.v[i] = value.v[(p.swizzle >> (2 * i)) & 3] * (p.negate ? -1.0f : 1.0f);
    return out;
}

static void VsGenWrite (VsGenMachine & m, const VsGenParam & p, const VsGenVec & value) {
    VsGenVec * dst = nullptr;
    switch (p.type) {
        case RT_TEMP: dst = &m.r[p.number]; break;
        case RT_RAST: dst = p.number ? &m.oFog : &m.oPos; break;
        case RT_COLOR: dst = &m.oD[p.number & 1]; break;
        case RT_TEX: dst = &m.oT[p.number & 7]; break;
        case RT_ADDR: m.a0 = (int)floorf(value.v[0]); return;
        default: ADD_FAILURE() << "destination of register type " << p.type; return;
    }
    for (int i = 0; i < 4; ++i)
        if (p.mask & (1 << i))
            dst->v[i] = value.v[i];
}

static float VsGenDot (const VsGenVec & a, const VsGenVec & b, int n) {
    float sum = 0;
    for (int i = 0; i < n; ++i)
        sum += a.v[i] * b.v[i];
    return sum;
}

static void VsGenRun (VsGenMachine & m, const std::vector<VsGenIns> & program) {
    for (const VsGenIns & ins : program) {
        if (ins.op == 31)
            continue;
        if (ins.op == 81) {
            m.c[ins.params[0].number] = { { ins.def[0], ins.def[1], ins.def[2], ins.def[3] } };
            continue;
        }
        const VsGenParam & d = ins.params[0];
        VsGenVec a = VsGenRead(m, ins.params[1]);
        VsGenVec b = ins.params.size() > 2 ? VsGenRead(m, ins.params[2]) : VsGenVec{};
        VsGenVec c = ins.params.size() > 3 ? VsGenRead(m, ins.params[3]) : VsGenVec{};
        VsGenVec out = {};
        switch (ins.op) {
            case 1: out = a; break;
            case 2: for (int i = 0; i < 4; ++i) out.v[i] = a.v[i] + b.v[i]; break;
            case 4: for (int i = 0; i < 4; ++i) out.v[i] = a.v[i] * b.v[i] + c.v[i]; break;
            case 5: for (int i = 0; i < 4; ++i) out.v[i] = a.v[i] * b.v[i]; break;
            case 6: for (int i = 0; i < 4; ++i) out.v[i] = 1.0f / a.v[3]; break;
            case 7: for (int i = 0; i < 4; ++i) out.v[i] = 1.0f / sqrtf(fabsf(a.v[3])); break;
            case 8: for (int i = 0; i < 4; ++i) out.v[i] = VsGenDot(a, b, 3); break;
            case 9: for (int i = 0; i < 4; ++i) out.v[i] = VsGenDot(a, b, 4); break;
            case 10: for (int i = 0; i < 4; ++i) out.v[i] = fminf(a.v[i], b.v[i]); break;
            case 11: for (int i = 0; i < 4; ++i) out.v[i] = fmaxf(a.v[i], b.v[i]); break;
            case 12: for (int i = 0; i < 4; ++i) out.v[i] = a.v[i] < b.v[i] ? 1.0f : 0.0f; break;
            case 20: case 21: case 23: {
                int rows = ins.op == 20 ? 4 : 3;
                int cols = ins.op == 23 ? 3 : 4;
                for (int i = 0; i < rows; ++i) {
                    VsGenParam row = ins.params[2];
                    row.number += i;
                    out.v[i] = VsGenDot(a, VsGenRead(m, row), cols);
                }
                break;
            }
            default: ADD_FAILURE() << "opcode " << ins.op; break;
        }
        VsGenWrite(m, d, out);
    }
}

//============================================================================
// Build helpers
//============================================================================
struct VsGenShader {
    bool             ok;
    std::vector<u32> tokens;
    std::vector<u32> map;
};

static VsGenShader VsGenBuild (u32 key, u32 fvf, std::vector<u32> texGen = {}, unsigned bones = 0) {
    TArray<u32> tokens, map;
    VsGenShader shader;
    shader.ok = Dx9ShaderGenBuild(&tokens, &map, key, fvf, (unsigned)texGen.size(), texGen.data(), bones);
    shader.tokens.assign(tokens.begin(), tokens.end());
    shader.map.assign(map.begin(), map.end());
    return shader;
}

// First register of a named constant in the map, or -1.
static int VsGenMapReg (const VsGenShader & shader, unsigned id) {
    for (size_t i = 0; i + 1 < shader.map.size(); i += 2)
        if (shader.map[i] == id)
            return (int)(shader.map[i + 1] & 0xFFFF);
    return -1;
}

// Vertex formats of the Direct3D word.
static const u32 kFvfPos        = 0x2;
static const u32 kFvfNormal     = 0x10;
static const u32 kFvfSkin       = 0x8006;
static const u32 kFvfColor      = 0x40;
static const u32 kFvfPacked     = 0x40000 | 0x10;
static u32 VsGenTex (unsigned sets) {
    return sets << 8;
}

static u32 VsGenKey (unsigned dirs, unsigned points, unsigned haze, u32 flags) {
    return dirs | points << 3 | haze << 6 | flags;
}

//============================================================================
// Exact tokens
//============================================================================
TEST(VsGen, PlainKeyIsOneTransform) {
    VsGenShader shader = VsGenBuild(VsGenKey(0, 0, 2, 0), kFvfPos);
    ASSERT_TRUE(shader.ok);
    const std::vector<u32> expected = {
        0xFFFE0101,
        31, 0x80000000, 0x900F0000,                     // dcl_position v0
        20, 0xC00F0000, 0x90E40000, 0xA0E40000,         // m4x4 oPos, v0, c0
        0x0000FFFF,
    };
    EXPECT_EQ(expected, shader.tokens);
    EXPECT_EQ((std::vector<u32>{ 5, 0 | 4 << 16 }), shader.map);
}

TEST(VsGen, MapAppendsAndTokensStartAfresh) {
    TArray<u32> tokens, map;
    map.Add(77);
    tokens.Add(1234);
    ASSERT_TRUE(Dx9ShaderGenBuild(&tokens, &map, VsGenKey(0, 0, 2, 0), kFvfPos, 0, nullptr, 0));
    EXPECT_EQ(9u, tokens.Count());
    EXPECT_EQ(kVersion, tokens[0]);
    ASSERT_EQ(3u, map.Count());
    EXPECT_EQ(77u, map[0]);
    EXPECT_EQ(5u, map[1]);
}

TEST(VsGen, SkinnedReadsPaletteAtC53ThroughA0) {
    const unsigned bones = 5;
    VsGenShader shader = VsGenBuild(VsGenKey(0, 0, 2, 0), kFvfSkin, {}, bones);
    ASSERT_TRUE(shader.ok);
    // Literals 768 then 1; grViewProj takes c0-c3, so the literals sit in c4.
    const std::vector<u32> expected = {
        0xFFFE0101,
        81, 0xA00F0004, 0x44400000, 0x3F800000, 0, 0,  // def c4, 768, 1, 0, 0
        31, 0x80000000, 0x900F0000,                    // dcl_position v0
        31, 0x80000002, 0x900F0001,                    // dcl_blendindices v1
        5, 0x80010000, 0x90AA0001, 0xA0000004,         // mul r0.x, v1.z, c4.x
        1, 0xB0010000, 0x80000000,                     // mov a0.x, r0.x
        21, 0x80070000, 0x90E40000, 0xA0E42035,        // m4x3 r0.xyz, v0, c53[a0.x]
        1, 0x80080000, 0xA0550004,                     // mov r0.w, c4.y
        20, 0xC00F0000, 0x80E40000, 0xA0E40000,        // m4x4 oPos, r0, c0
        0x0000FFFF,
    };
    EXPECT_EQ(expected, shader.tokens);
    EXPECT_EQ((std::vector<u32>{ 53, 53 | (bones * 3) << 16, 2, 0 | 4 << 16 }), shader.map);
}

// Distinct literals of a shader, as its definitions hold them.
static std::vector<float> VsGenDefs (const VsGenShader & shader, unsigned * defCount) {
    std::vector<VsGenIns> program;
    std::string           why;
    EXPECT_TRUE(VsGenRead(shader.tokens.data(), (unsigned)shader.tokens.size(), &program, &why)) << why;
    std::vector<float> values;
    *defCount = 0;
    for (const VsGenIns & ins : program)
        if (ins.op == 81) {
            ++*defCount;
            values.insert(values.end(), ins.def, ins.def + 4);
        }
    return values;
}

TEST(VsGen, LiteralPoolSharesValuesAndPacksFourPerRegister) {
    struct Case {
        const char *       name;
        u32                key;
        u32                fvf;
        std::vector<float> literals;    // in order of first use, before padding
    };
    const u32 diffuse = SHADER_KEY_DIFFUSE;
    const Case cases[] = {
        // Wrap reads 0.5 twice per light: one entry.
        { "wrap", VsGenKey(1, 0, 2, diffuse | SHADER_KEY_WRAP), kFvfPos | kFvfNormal, { 0.0f, 0.5f, 1.0f } },
        // 2, -1 expand the frame; 0 and 1 light it: four values, one register.
        { "four", VsGenKey(1, 0, 2, diffuse), kFvfPos | kFvfPacked, { 2.0f, -1.0f, 0.0f, 1.0f } },
        // and 0.5 for the halving makes five: two registers.
        { "five", VsGenKey(1, 0, 2, diffuse | SHADER_KEY_HALF), kFvfPos | kFvfPacked,
          { 2.0f, -1.0f, 0.0f, 0.5f, 1.0f } },
        // 1.0 of the world position and of the depth-height haze is one entry.
        { "one", VsGenKey(0, 0, 1, 0), kFvfSkin, { 768.0f, 1.0f } },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(c.name);
        VsGenShader shader = VsGenBuild(c.key, c.fvf, {}, 2);
        ASSERT_TRUE(shader.ok);
        unsigned           defs;
        std::vector<float> values   = VsGenDefs(shader, &defs);
        std::vector<float> expected = c.literals;
        while (expected.size() % 4)
            expected.push_back(0.0f);
        EXPECT_EQ(expected, values);
        EXPECT_EQ((c.literals.size() + 3) / 4, defs);
    }
}

TEST(VsGen, ProjectedDepthGoesThroughThePositionTemp) {
    // Exactly 13, and 13 with other bits (the copy is made for both).
    for (u32 word : { 13u, 13u | 0x100 | 0x20, 13u | 0x8000 }) {
        SCOPED_TRACE(word);
        VsGenShader shader = VsGenBuild(VsGenKey(0, 0, 2, 0), kFvfPos, { word });
        ASSERT_TRUE(shader.ok);
        std::vector<VsGenIns> program;
        std::string           why;
        ASSERT_TRUE(VsGenRead(shader.tokens.data(), (unsigned)shader.tokens.size(), &program, &why)) << why;
        // m4x4 rN, v0, c0; mov oPos, rN; ... rcp d.y, rN.w; mul d.x, rN.z, d.y
        size_t first = 0;
        while (first < program.size() && (program[first].op == 81 || program[first].op == 31))
            ++first;
        ASSERT_GE(program.size(), first + 4);
        const VsGenIns & m4x4 = program[first + 0];
        ASSERT_EQ(20u, m4x4.op);
        EXPECT_EQ((unsigned)RT_TEMP, m4x4.params[0].type);
        unsigned pos = m4x4.params[0].number;
        EXPECT_EQ(1u, program[first + 1].op);
        EXPECT_EQ((unsigned)RT_RAST, program[first + 1].params[0].type);
        EXPECT_EQ(0u, program[first + 1].params[0].number);
        EXPECT_EQ(0xFu, program[first + 1].params[0].mask);
        EXPECT_EQ(pos, program[first + 1].params[1].number);
        EXPECT_EQ(6u, program[first + 2].op);
        EXPECT_EQ(0x2u, program[first + 2].params[0].mask & 0x3);
        EXPECT_EQ(pos, program[first + 2].params[1].number);
        EXPECT_EQ(0xFFu, program[first + 2].params[1].swizzle);
        EXPECT_EQ(5u, program[first + 3].op);
        EXPECT_EQ(pos, program[first + 3].params[1].number);
        EXPECT_EQ(0xAAu, program[first + 3].params[1].swizzle);

        // And the value is z / w of the position.
        VsGenMachine m = {};
        int          wvp = VsGenMapReg(shader, SHADER_CONST_WORLD_VIEW_PROJ);
        ASSERT_EQ(0, wvp);
        for (int i = 0; i < 4; ++i)
            m.c[i] = { { i == 0 ? 1.0f : 0, i == 1 ? 1.0f : 0, i == 2 ? 0.5f : 0, i == 3 ? 0.25f : 0 } };
        m.in[0] = { { 1, 2, 3, 4 } };
        VsGenRun(m, program);
        EXPECT_FLOAT_EQ(1.5f / 1.0f, m.oPos.v[2] / m.oPos.v[3]);
        if (!(word & 0x8000)) {
            EXPECT_FLOAT_EQ(1.5f, m.oT[0].v[0]);
        }
    }
}

//============================================================================
// Bad input from material data: refused or zero, never fatal
//============================================================================
TEST(VsGen, TooManyConstantsIsARefusal) {
    // Seven lights of each kind and seven transformed coordinates pass c52.
    std::vector<u32> words(7, 12 | 0x30 | 0x10000);
    TArray<u32>      tokens, map;
    map.Add(99);
    EXPECT_FALSE(Dx9ShaderGenBuild(&tokens, &map, VsGenKey(7, 7, 1, SHADER_KEY_DIFFUSE), kFvfPos | kFvfNormal,
                                   (unsigned)words.size(), words.data(), 0));
    EXPECT_EQ(0u, tokens.Count());
    ASSERT_EQ(1u, map.Count());
    EXPECT_EQ(99u, map[0]);
}

TEST(VsGen, LiteralsReachingThePaletteIsARefusal) {
    // Skinned: the named constants fit, the literals would pass c52.
    // grViewProj 4 + ambient 1 + 14 directional + 14 point + haze 2 + grView 3
    // + 5 transformed coordinates (15) = 53; the six literals need two more.
    std::vector<u32> words(5, 12 | 0x30 | 0x10000);
    u32 key = VsGenKey(7, 7, 1, SHADER_KEY_DIFFUSE | SHADER_KEY_WRAP | SHADER_KEY_HALF);
    VsGenShader refused = VsGenBuild(key, kFvfSkin | kFvfPacked, words, 4);
    EXPECT_FALSE(refused.ok);
    // One coordinate fewer fits.
    words.pop_back();
    VsGenShader fits = VsGenBuild(key, kFvfSkin | kFvfPacked, words, 4);
    ASSERT_TRUE(fits.ok);
    unsigned defs;
    VsGenDefs(fits, &defs);
    EXPECT_EQ(2u, defs);
}

TEST(VsGen, InvalidCoordinateIndexWritesZeroWithAnError) {
    for (u32 word : { 14u, 15u, 14u | 0x10 | 0x200 }) {
        SCOPED_TRACE(word);
        CTestLogCapture log;
        VsGenShader     shader = VsGenBuild(VsGenKey(0, 0, 2, 0), kFvfPos | kFvfNormal, { word, 0 | 0x0 });
        ASSERT_TRUE(shader.ok);
        EXPECT_EQ(1, log.Count(L"Unhandled vector / space combination"));
        std::vector<VsGenIns> program;
        std::string           why;
        ASSERT_TRUE(VsGenRead(shader.tokens.data(), (unsigned)shader.tokens.size(), &program, &why)) << why;
        VsGenMachine m = {};
        m.in[0]        = { { 1, 2, 3, 1 } };
        m.in[2]        = { { 0, 0, 1, 0 } };
        m.oT[0]        = { { 9, 9, 9, 9 } };
        VsGenRun(m, program);
        EXPECT_EQ(0.0f, m.oT[0].v[0]);
        EXPECT_EQ(0.0f, m.oT[0].v[1]);
    }
}

TEST(VsGen, ThirdColourOutputIsARefusal) {
    const u32 toColor = 0x20000 | 11 | 0x30;
    EXPECT_TRUE(VsGenBuild(0, kFvfPos | kFvfNormal, { toColor, toColor }).ok);
    EXPECT_FALSE(VsGenBuild(0, kFvfPos | kFvfNormal, { toColor, toColor, toColor }).ok);
}

TEST(VsGen, MoreWordsThanStagesIsFatal) {
    // The count is the caller's own (one word per stage), not material data.
    EXPECT_TRUE(VsGenBuild(0, kFvfPos | VsGenTex(1), std::vector<u32>(7, 0)).ok);
    EXPECT_ASSERTION(VsGenBuild(0, kFvfPos | VsGenTex(1), std::vector<u32>(8, 0)),
                     "texGenCount <= SHADER_GEN_MAX_TEXGEN");
}

TEST(VsGen, HazeModeThreeIsFatal) {
    EXPECT_ASSERTION(VsGenBuild(VsGenKey(0, 0, 3, 0), kFvfPos), "No valid case for switch variable 'hazeMode'");
}



//============================================================================
// What the shaders compute, on the test's machine, against the formulas
//============================================================================
struct VsGen3 {
    float x, y, z;
};

static VsGen3 VsGenSub (VsGen3 a, VsGen3 b) {
    return { a.x - b.x, a.y - b.y, a.z - b.z };
}
static float VsGenDot3 (VsGen3 a, VsGen3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
static VsGen3 VsGenScale (VsGen3 a, float s) {
    return { a.x * s, a.y * s, a.z * s };
}
static VsGen3 VsGenNorm (VsGen3 a) {
    return VsGenScale(a, 1.0f / sqrtf(VsGenDot3(a, a)));
}

// A scene: world transform (rotation about z by 30 degrees, then a shift), view, lights.
struct VsGenScene {
    float  world[3][4];
    float  view[3][4];
    float  ambient[4];
    VsGen3 dirDir[8];
    float  dirColor[8][4];
    VsGen3 ptPos[8];
    float  ptScale[8];
    float  ptColor[8][4];   // w: range
    VsGen3 camera;
};

static VsGenScene VsGenMakeScene () {
    VsGenScene sc = {};
    float      c = cosf(0.5235988f), s = sinf(0.5235988f);
    float      world[3][4] = { { c, -s, 0, 1.0f }, { s, c, 0, -2.0f }, { 0, 0, 1, 0.5f } };
    memcpy(sc.world, world, sizeof(world));
    // The view looks down -z from above: x stays, y and z swap roles.
    float view[3][4] = { { 1, 0, 0, -0.5f }, { 0, 0, 1, -1.0f }, { 0, -1, 0, -6.0f } };
    memcpy(sc.view, view, sizeof(view));
    float ambient[4] = { 0.1f, 0.15f, 0.2f, 0.25f };
    memcpy(sc.ambient, ambient, sizeof(ambient));
    for (int i = 0; i < 8; ++i) {
        sc.dirDir[i]      = VsGenNorm({ 0.3f * (i - 3), -1.0f + 0.1f * i, 0.5f - 0.2f * i });
        sc.dirColor[i][0] = 0.1f + 0.05f * i;
        sc.dirColor[i][1] = 0.3f;
        sc.dirColor[i][2] = 0.5f - 0.04f * i;
        sc.dirColor[i][3] = 0.2f;
        sc.ptPos[i]       = { 1.0f + i, -2.0f + 0.5f * i, 2.0f };
        sc.ptScale[i]     = 1.5f + 0.25f * i;
        sc.ptColor[i][0]  = 0.4f;
        sc.ptColor[i][1]  = 0.1f * i;
        sc.ptColor[i][2]  = 0.2f;
        sc.ptColor[i][3]  = i % 3 == 2 ? 2.0f : 9.0f;    // some lights out of range
    }
    sc.camera = { 3.0f, -4.0f, 5.0f };
    return sc;
}

static void VsGenSet (VsGenMachine & m, const VsGenShader & shader, unsigned id, const float * values, unsigned rows) {
    int reg = VsGenMapReg(shader, id);
    if (reg < 0)
        return;
    for (unsigned r = 0; r < rows; ++r)
        memcpy(m.c[reg + r].v, values + 4 * r, 16);
}

static void VsGenLoad (VsGenMachine & m, const VsGenShader & shader, const VsGenScene & sc) {
    float wvp[4][4] = { { 1, 0, 0, 0 }, { 0, 1, 0, 0 }, { 0, 0, 1, 0 }, { 0, 0, 0, 1 } };
    VsGenSet(m, shader, SHADER_CONST_WORLD_VIEW_PROJ, &wvp[0][0], 4);
    VsGenSet(m, shader, SHADER_CONST_WORLD, &sc.world[0][0], 3);
    VsGenSet(m, shader, SHADER_CONST_VIEW, &sc.view[0][0], 3);
    // World then view, as rows.
    float wv[3][4];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            wv[r][c] = sc.view[r][0] * sc.world[0][c] + sc.view[r][1] * sc.world[1][c] + sc.view[r][2] * sc.world[2][c] +
                       (c == 3 ? sc.view[r][3] : 0);
    VsGenSet(m, shader, SHADER_CONST_WORLD_VIEW, &wv[0][0], 3);
    VsGenSet(m, shader, SHADER_CONST_LIGHT_AMBIENT, sc.ambient, 1);
    for (unsigned i = 0; i < 8; ++i) {
        float dir[4] = { sc.dirDir[i].x, sc.dirDir[i].y, sc.dirDir[i].z, 0 };
        float pos[4] = { sc.ptPos[i].x, sc.ptPos[i].y, sc.ptPos[i].z, sc.ptScale[i] };
        VsGenSet(m, shader, SHADER_CONST_LIGHT_DIR_DIR + i, dir, 1);
        VsGenSet(m, shader, SHADER_CONST_LIGHT_DIR_DIFFUSE + i, sc.dirColor[i], 1);
        VsGenSet(m, shader, SHADER_CONST_LIGHT_PT_POS + i, pos, 1);
        VsGenSet(m, shader, SHADER_CONST_LIGHT_PT_DIFFUSE + i, sc.ptColor[i], 1);
    }
    float camera[4] = { sc.camera.x, sc.camera.y, sc.camera.z, 1 };
    VsGenSet(m, shader, SHADER_CONST_CAMERA_POSITION, camera, 1);
}

static VsGen3 VsGenRows (const float rows[3][4], VsGen3 v, float w) {
    return { rows[0][0] * v.x + rows[0][1] * v.y + rows[0][2] * v.z + rows[0][3] * w,
             rows[1][0] * v.x + rows[1][1] * v.y + rows[1][2] * v.z + rows[1][3] * w,
             rows[2][0] * v.x + rows[2][1] * v.y + rows[2][2] * v.z + rows[2][3] * w };
}

// The lit colours by the formulas: out[0] oD0, out[1] oD1.
static void VsGenExpectLight (const VsGenScene & sc, u32 key, VsGen3 pos, VsGen3 normal, float out[2][4]) {
    unsigned dirs = key & 7, points = (key >> 3) & 7;
    bool     diffuse = key & 0x100, dual = key & 0x200, facing = key & 0x400, wrap = key & 0x800, half = key & 0x1000;
    VsGen3   posW = VsGenRows(sc.world, pos, 1);
    VsGen3   nW   = VsGenNorm(VsGenRows(sc.world, normal, 0));
    float    F    = VsGenDot3(VsGenNorm(VsGenSub(sc.camera, posW)), nW);
    float    acc0[4] = {}, acc1[4] = {};
    float *  single  = diffuse ? acc0 : acc1;
    if (diffuse && dual)
        memcpy(acc1, sc.ambient, 16);
    else
        memcpy(single, sc.ambient, 16);
    for (unsigned i = diffuse ? 0 : 1; i < dirs; ++i) {
        float t = -VsGenDot3(nW, sc.dirDir[i]);
        if (wrap)
            t = (t * 0.5f + 0.5f) * (t * 0.5f + 0.5f);
        t = facing ? t * F : fmaxf(t, 0);
        float * acc = dual && i > 0 ? acc1 : acc0;
        for (int c = 0; c < 4; ++c)
            acc[c] += t * sc.dirColor[i][c];
    }
    for (unsigned i = 0; i < points; ++i) {
        VsGen3 l = VsGenSub(sc.ptPos[i], posW);
        float  d = sqrtf(VsGenDot3(l, l));
        float  t = VsGenDot3(nW, VsGenScale(l, 1 / d));
        t        = facing ? t * F : fmaxf(t, 0);
        t        = t / d * sc.ptScale[i] * (d < sc.ptColor[i][3] ? 1.0f : 0.0f);
        float * acc = dual ? acc1 : acc0;
        for (int c = 0; c < 4; ++c)
            acc[c] += t * sc.ptColor[i][c];
    }
    float h = half ? 0.5f : 1.0f;
    if (!dual) {
        for (int c = 0; c < 3; ++c)
            out[0][c] = acc0[c] * h;
        out[0][3] = 1;
        return;
    }
    if (diffuse)
        for (int c = 0; c < 4; ++c)
            out[0][c] = (acc0[c] + (dirs + points != 1 ? fminf(acc1[c], 0) : 0)) * h;
    for (int c = 0; c < 3; ++c)
        out[1][c] = acc1[c] * h;
    out[1][3] = 1;
}

TEST(VsGen, LightingMatchesTheFormulas) {
    const u32 d = SHADER_KEY_DIFFUSE, u = SHADER_KEY_DUAL_LIGHTING, f = SHADER_KEY_FACING, w = SHADER_KEY_WRAP,
              h = SHADER_KEY_HALF;
    const u32 switches[] = { d, u, d | u, d | f, d | w, d | h, d | u | h, u | f | w, d | u | f | w | h };
    const VsGen3 normals[] = { { 0, 0, 1 }, { 0.6f, -0.8f, 0 }, { -1, 0.2f, -0.3f } };
    VsGenScene   sc        = VsGenMakeScene();
    for (unsigned dirs = 0; dirs < 4; ++dirs)
        for (unsigned points = 0; points < 4; ++points)
            for (u32 sw : switches)
                for (const VsGen3 & n : normals) {
                    u32 key = VsGenKey(dirs, points, 2, sw);
                    SCOPED_TRACE(testing::Message() << "key 0x" << std::hex << key << " normal " << n.x << " " << n.y);
                    VsGenShader shader = VsGenBuild(key, kFvfPos | kFvfNormal);
                    ASSERT_TRUE(shader.ok);
                    std::vector<VsGenIns> program;
                    std::string           why;
                    ASSERT_TRUE(VsGenRead(shader.tokens.data(), (unsigned)shader.tokens.size(), &program, &why));
                    VsGenMachine m = {};
                    for (auto & o : m.oD)
                        o = { { -7, -7, -7, -7 } };
                    VsGenLoad(m, shader, sc);
                    VsGen3 pos = { 0.5f, 1.0f, -0.25f };
                    m.in[0]    = { { pos.x, pos.y, pos.z, 1 } };
                    m.in[2]    = { { n.x, n.y, n.z, 0 } };
                    VsGenRun(m, program);
                    float expected[2][4] = { { -7, -7, -7, -7 }, { -7, -7, -7, -7 } };
                    VsGenExpectLight(sc, key, pos, n, expected);
                    for (int o = 0; o < 2; ++o)
                        for (int c = 0; c < 4; ++c)
                            EXPECT_NEAR(expected[o][c], m.oD[o].v[c], 1e-4f) << "oD" << o << " lane " << c;
                }
}

TEST(VsGen, PrelitAndUnlitFormatsReadNoLights) {
    for (u32 fvf : { kFvfPos | kFvfColor, kFvfPos }) {
        VsGenShader shader = VsGenBuild(VsGenKey(3, 2, 2, SHADER_KEY_DIFFUSE | SHADER_KEY_DUAL_LIGHTING | SHADER_KEY_FACING), fvf);
        ASSERT_TRUE(shader.ok);
        EXPECT_EQ((std::vector<u32>{ 5, 0 | 4 << 16 }), shader.map);
        std::vector<VsGenIns> program;
        std::string           why;
        ASSERT_TRUE(VsGenRead(shader.tokens.data(), (unsigned)shader.tokens.size(), &program, &why));
        VsGenMachine m = {};
        m.in[5]        = { { 0.25f, 0.5f, 0.75f, 0.125f } };
        VsGenRun(m, program);
        float expected = fvf & kFvfColor ? 0.25f : 1.0f;
        EXPECT_EQ(expected, m.oD[0].v[0]);
        EXPECT_EQ(expected, m.oD[1].v[0]);
    }
}

TEST(VsGen, TexCoordsMatchTheFormulas) {
    VsGenScene sc     = VsGenMakeScene();
    VsGen3     pos    = { 0.5f, 1.0f, -0.25f };
    VsGen3     normal = VsGenNorm({ 0.2f, -0.4f, 0.9f });
    VsGen3     posW   = VsGenRows(sc.world, pos, 1);
    VsGen3     nW     = VsGenNorm(VsGenRows(sc.world, normal, 0));
    VsGen3     eyeW   = VsGenNorm(VsGenSub(sc.camera, posW));
    VsGen3     nV     = VsGenNorm(VsGenRows(sc.view, nW, 0));
    VsGen3     reflW  = VsGenSub(VsGenScale(nW, 2 * VsGenDot3(eyeW, nW)), eyeW);
    VsGen3     reflO  = VsGenSub(VsGenScale(normal, 2 * VsGenDot3(pos, normal)), pos);
    struct Case {
        const char * name;
        u32          word;
        bool         toColor;
        float        expected[4];
        unsigned     lanes;
    };
    const Case cases[] = {
        { "set 1", 1, false, { 0.125f, 0.375f, 0, 0 }, 2 },
        { "world eye, three", 8 | 0x30 | 0x200, false, { eyeW.x, eyeW.y, eyeW.z, 0 }, 3 },
        { "world normal", 11 | 0x30, false, { nW.x, nW.y, 0, 0 }, 2 },
        { "world position, four", 12 | 0x30 | 0x100, false, { posW.x, posW.y, posW.z, 1 }, 4 },
        { "reflected world eye", 8 | 0x30 | 0x2000 | 0x200, false, { reflW.x, reflW.y, reflW.z, 0 }, 3 },
        { "view normal sphere", 11 | 0x20 | 0x400 | 0x100, false, { nV.x * 0.5f + 0.5f, -nV.y * 0.5f + 0.5f, 0, 0 }, 2 },
        { "view normal to colour", 11 | 0x20 | 0x20000, true,
          { nV.x * 0.5f + 0.5f, nV.y * 0.5f + 0.5f, nV.z * 0.5f + 0.5f, 0 }, 3 },
        { "tangent normal", 11 | 0x10 | 0x100, false, { 0, 0, 1, 1 }, 4 },
        { "set 3 of two", 3, false, { 0, 0, 0, 0 }, 2 },
        { "object position", 12, false, { pos.x, pos.y, 0, 0 }, 2 },
        // Position and normal are both inputs: one goes through a temp.
        { "reflected object position", 12 | 0x2000 | 0x200, false, { reflO.x, reflO.y, reflO.z, 0 }, 3 },
        { "unhandled, sphere", 8 | 0x400, false, { 0.5f, 0.5f, 0, 0 }, 2 },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(c.name);
        // A second word for set 0 shows the counters advance.
        VsGenShader shader = VsGenBuild(0, kFvfPos | kFvfNormal | VsGenTex(2), { c.word, 0 });
        ASSERT_TRUE(shader.ok);
        std::vector<VsGenIns> program;
        std::string           why;
        ASSERT_TRUE(VsGenRead(shader.tokens.data(), (unsigned)shader.tokens.size(), &program, &why));
        VsGenMachine m = {};
        VsGenLoad(m, shader, sc);
        m.in[0] = { { pos.x, pos.y, pos.z, 1 } };
        m.in[2] = { { normal.x, normal.y, normal.z, 0 } };
        m.in[7] = { { 0.75f, 0.625f, 0, 0 } };
        m.in[8] = { { 0.125f, 0.375f, 0, 0 } };
        for (auto & o : m.oT)
            o = { { -7, -7, -7, -7 } };
        VsGenRun(m, program);
        const VsGenVec & out = c.toColor ? m.oD[0] : m.oT[0];
        for (unsigned lane = 0; lane < c.lanes; ++lane)
            EXPECT_NEAR(c.expected[lane], out.v[lane], 1e-5f) << "lane " << lane;
        for (unsigned lane = c.lanes; lane < 4 && !c.toColor; ++lane)
            EXPECT_EQ(-7.0f, out.v[lane]) << "lane " << lane << " is written";
        // The set-0 word lands on the next texture output.
        const VsGenVec & next = m.oT[c.toColor ? 0 : 1];
        EXPECT_EQ(0.75f, next.v[0]);
        EXPECT_EQ(0.625f, next.v[1]);
    }
}

//============================================================================
// Well-formedness of any build, checked from the tokens alone
//============================================================================
struct VsGenInput {
    u32              key;
    u32              fvf;
    std::vector<u32> texGen;
    unsigned         bones;
};

static std::string VsGenDescribe (const VsGenInput & in) {
    char text[160];
    snprintf(text, sizeof(text), "key 0x%x fvf 0x%x bones %u words", in.key, in.fvf, in.bones);
    std::string out = text;
    for (u32 w : in.texGen) {
        snprintf(text, sizeof(text), " 0x%x", w);
        out += text;
    }
    return out;
}

// Components a source is read at, given the lanes the instruction uses.
static unsigned VsGenLanesRead (const VsGenParam & p, unsigned lanes) {
    unsigned read = 0;
    for (int i = 0; i < 4; ++i)
        if (lanes & (1 << i))
            read |= 1 << ((p.swizzle >> (2 * i)) & 3);
    return read;
}

static void VsGenCheck (const VsGenInput & in, const VsGenShader & shader) {
    std::vector<VsGenIns> program;
    std::string           why;
    ASSERT_TRUE(VsGenRead(shader.tokens.data(), (unsigned)shader.tokens.size(), &program, &why)) << why;

    // The map: unique ids, named constants inside c0-c52 without overlap, the palette at c53.
    ASSERT_EQ(0u, shader.map.size() % 2);
    std::vector<int> owner(256, -1);
    unsigned         namedEnd = 0;
    for (size_t i = 0; i < shader.map.size(); i += 2) {
        unsigned id = shader.map[i], first = shader.map[i + 1] & 0xFFFF, size = shader.map[i + 1] >> 16;
        ASSERT_LT(id, 54u);
        for (size_t j = 0; j < i; j += 2)
            EXPECT_NE(id, shader.map[j]) << "twice in the map";
        if (id == 53) {
            EXPECT_EQ(53u, first);
            EXPECT_EQ(in.bones * 3, size);
            continue;
        }
        EXPECT_LE(first + size, 53u) << "constant " << id;
        for (unsigned r = first; r < first + size && r < 256; ++r) {
            EXPECT_EQ(-1, owner[r]) << "c" << r << " shared";
            owner[r] = (int)id;
        }
        namedEnd = std::max(namedEnd, first + size);
    }

    // Definitions first, on the registers after the named constants; then declarations.
    size_t   at      = 0;
    unsigned defNext = namedEnd;
    std::vector<bool> isDef(256, false);
    for (; at < program.size() && program[at].op == 81; ++at) {
        EXPECT_EQ((unsigned)RT_CONST, program[at].params[0].type);
        EXPECT_EQ(defNext, program[at].params[0].number);
        isDef[defNext++ & 255] = true;
    }
    if ((in.fvf & 0x400E) == 6) {
        EXPECT_LE(defNext, 53u) << "literals run into the palette";
    }

    static const unsigned kUsageOf[16] = { 0, 2, 3, 6, 7, 10, 99, 5, 5, 5, 5, 5, 5, 5, 5, 5 };
    std::vector<bool> declared(16, false);
    for (; at < program.size() && program[at].op == 31; ++at) {
        const VsGenIns & dcl = program[at];
        unsigned         reg = dcl.params[1].number;
        ASSERT_EQ((unsigned)RT_INPUT, dcl.params[1].type);
        ASSERT_LT(reg, 16u);
        EXPECT_EQ(kUsageOf[reg], dcl.params[0].token & 0x1F) << "v" << reg;
        EXPECT_EQ(reg >= 7 ? reg - 7 : 0, (dcl.params[0].token >> 16) & 0xF) << "v" << reg;
        EXPECT_EQ(0xFu, dcl.params[1].mask);
        declared[reg] = true;
    }

    unsigned tempWritten[32] = {};
    bool     a0Written       = false;
    unsigned outWritten[3][8] = {};
    for (; at < program.size(); ++at) {
        const VsGenIns & ins = program[at];
        ASSERT_NE(81u, ins.op) << "definition after the declarations";
        ASSERT_NE(31u, ins.op) << "declaration after the code";
        const VsGenParam & d     = ins.params[0];
        unsigned           lanes = d.mask;
        unsigned           constRegs = 0;
        int                lastConst = -1;
        int                lastInput = -1;
        for (size_t k = 1; k < ins.params.size(); ++k) {
            const VsGenParam & s = ins.params[k];
            unsigned           used;
            if (ins.op == 6 || ins.op == 7)
                used = VsGenLanesRead(s, 0x8);
            else if (ins.op == 8 || (ins.op == 23 && k == 1))
                used = VsGenLanesRead(s, 0x7);
            else if (ins.op == 9 || ((ins.op == 20 || ins.op == 21) && k == 1))
                used = VsGenLanesRead(s, 0xF);
            else if (ins.op >= 20)
                used = 0;   // the matrix rows
            else
                used = VsGenLanesRead(s, lanes);
            switch (s.type) {
                case RT_TEMP:
                    ASSERT_LT(s.number, 32u);
                    EXPECT_EQ(used, used & tempWritten[s.number])
                        << "r" << s.number << " read before it is written, instruction " << at;
                    break;
                case RT_INPUT:
                    EXPECT_TRUE(s.number < 16 && declared[s.number]) << "v" << s.number << " not declared";
                    if (lastInput >= 0) {
                        // vs_1_1 reads one input register per instruction.
                        EXPECT_EQ(lastInput, (int)s.number) << "two inputs read, instruction " << at;
                    }
                    lastInput = (int)s.number;
                    break;
                case RT_CONST: {
                    unsigned rows = ins.op == 20 && k == 2 ? 4 : ins.op >= 21 && k == 2 ? 3 : 1;
                    if (s.relative) {
                        EXPECT_TRUE(a0Written) << "a0 read before it is written";
                        EXPECT_GE(s.number, 53u);
                        EXPECT_LE(s.number + rows, 56u);
                    }
                    else {
                        for (unsigned r = s.number; r < s.number + rows; ++r)
                            EXPECT_TRUE(r < 256 && (owner[r] >= 0 || isDef[r])) << "c" << r << " is never given";
                    }
                    if ((int)s.number != lastConst)
                        ++constRegs;
                    lastConst = (int)s.number;
                    break;
                }
                default:
                    ADD_FAILURE() << "source of register type " << s.type;
            }
        }
        // vs_1_1 reads one constant register per instruction.
        EXPECT_LE(constRegs, 1u) << "instruction " << at;
        switch (d.type) {
            case RT_TEMP:
                ASSERT_LT(d.number, 32u);
                tempWritten[d.number] |= d.mask;
                break;
            case RT_ADDR:
                EXPECT_EQ(1u, ins.op);
                EXPECT_EQ(0x1u, d.mask);
                a0Written = true;
                break;
            case RT_RAST:
            case RT_COLOR:
            case RT_TEX:
                EXPECT_LT(d.number, d.type == RT_TEX ? 8u : 2u);
                outWritten[d.type - RT_RAST][d.number & 7] |= d.mask;
                break;
            default:
                ADD_FAILURE() << "destination of register type " << d.type;
        }
    }
    EXPECT_EQ(0xFu, outWritten[0][0]) << "oPos";
    unsigned haze = (in.key >> 6) & 3;
    EXPECT_EQ(haze != 2, outWritten[0][1] != 0) << "oFog";
    // One texture output per word that is not sent to a colour.
    unsigned texOuts = 0;
    for (u32 w : in.texGen)
        texOuts += w == 0xFFFFFFFF || !(w & 0x20000);
    for (unsigned t = 0; t < 8; ++t)
        EXPECT_EQ(t < texOuts, outWritten[2][t] != 0) << "oT" << t;
}

//============================================================================
// Wine's disassembler and device
//============================================================================
typedef HRESULT (WINAPI * VsGenDisassembleProc)(const void *, SIZE_T, UINT, const char *, ID3DBlob **);
typedef HRESULT (WINAPI * VsGenAssembleProc)(const void *, SIZE_T, const char *, const void *, void *, UINT, ID3DBlob **,
                                              ID3DBlob **);
typedef IDirect3D9 * (WINAPI * VsGenCreate9Proc)(UINT);

class VsGenDevice : public ::testing::Test {
protected:
    static void SetUpTestSuite () {
        s_compiler = LoadLibraryA("d3dcompiler_43.dll");
        if (s_compiler) {
            s_disassemble = (VsGenDisassembleProc)(void *)GetProcAddress(s_compiler, "D3DDisassemble");
            s_assemble    = (VsGenAssembleProc)(void *)GetProcAddress(s_compiler, "D3DAssemble");
        }
        s_d3d9 = LoadLibraryA("d3d9.dll");
        VsGenCreate9Proc create = s_d3d9 ? (VsGenCreate9Proc)(void *)GetProcAddress(s_d3d9, "Direct3DCreate9") : nullptr;
        s_d3d = create ? create(D3D_SDK_VERSION) : nullptr;
        s_window = CreateWindowExW(0, L"STATIC", L"VsGen", WS_POPUP, 0, 0, 64, 64, nullptr, nullptr, nullptr, nullptr);
        if (s_d3d && s_window) {
            D3DPRESENT_PARAMETERS pp = {};
            pp.Windowed              = TRUE;
            pp.SwapEffect            = D3DSWAPEFFECT_DISCARD;
            pp.BackBufferFormat      = D3DFMT_UNKNOWN;
            pp.BackBufferWidth       = 64;
            pp.BackBufferHeight      = 64;
            pp.hDeviceWindow         = s_window;
            s_d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, s_window, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp,
                                &s_device);
        }
    }
    static void TearDownTestSuite () {
        if (s_device)
            s_device->Release();
        if (s_d3d)
            s_d3d->Release();
        if (s_window)
            DestroyWindow(s_window);
        s_device = nullptr;
        s_d3d    = nullptr;
        s_window = nullptr;
    }

    // Built, well formed, parsed by Wine's disassembler and accepted by the device.
    static void Accept (const VsGenInput & in) {
        SCOPED_TRACE(VsGenDescribe(in));
        VsGenShader shader = VsGenBuild(in.key, in.fvf, in.texGen, in.bones);
        if (!shader.ok)
            return;   // refusals are tested on their own
        VsGenCheck(in, shader);
        ID3DBlob * text = nullptr;
        EXPECT_EQ(S_OK, s_disassemble(shader.tokens.data(), shader.tokens.size() * 4, 0, nullptr, &text));
        if (text) {
            std::string listing((const char *)text->GetBufferPointer(), text->GetBufferSize());
            EXPECT_NE(std::string::npos, listing.find("vs_1_1"));
            text->Release();
        }
        IDirect3DVertexShader9 * vs = nullptr;
        EXPECT_EQ(D3D_OK, s_device->CreateVertexShader((const DWORD *)shader.tokens.data(), &vs));
        if (vs)
            vs->Release();
        ++s_accepted;
    }

    static HMODULE              s_compiler;
    static HMODULE              s_d3d9;
    static VsGenDisassembleProc s_disassemble;
    static VsGenAssembleProc    s_assemble;
    static IDirect3D9 *         s_d3d;
    static IDirect3DDevice9 *   s_device;
    static HWND                 s_window;
    static unsigned             s_accepted;
};
HMODULE              VsGenDevice::s_compiler;
HMODULE              VsGenDevice::s_d3d9;
VsGenDisassembleProc VsGenDevice::s_disassemble;
VsGenAssembleProc    VsGenDevice::s_assemble;
IDirect3D9 *         VsGenDevice::s_d3d;
IDirect3DDevice9 *   VsGenDevice::s_device;
HWND                 VsGenDevice::s_window;
unsigned             VsGenDevice::s_accepted;

TEST_F(VsGenDevice, DeviceRefusesGarbage) {
    // The acceptance below means something only if the device checks.
    ASSERT_NE(nullptr, s_device);
    const DWORD garbage[] = { 0xFFFE0101, 0x12345, 0x0000FFFF };
    IDirect3DVertexShader9 * vs = nullptr;
    EXPECT_NE(D3D_OK, s_device->CreateVertexShader(garbage, &vs));
}

TEST_F(VsGenDevice, LightKeysOfEveryKindAndSwitch) {
    ASSERT_NE(nullptr, s_device);
    ASSERT_NE(nullptr, s_disassemble);
    const u32 d = SHADER_KEY_DIFFUSE, u = SHADER_KEY_DUAL_LIGHTING, f = SHADER_KEY_FACING, w = SHADER_KEY_WRAP,
              h = SHADER_KEY_HALF;
    const u32 switches[] = { 0, d, u, d | u, d | f, d | u | w | h, u | f | w, d | h, d | u | f | w | h };
    const struct {
        u32      fvf;
        unsigned bones;
    } formats[] = {
        { kFvfPos | kFvfNormal | VsGenTex(2), 0 },
        { kFvfSkin | kFvfNormal | VsGenTex(1), 4 },
        { kFvfPos | kFvfPacked | 0x20000 | VsGenTex(1), 0 },
        { kFvfSkin | kFvfPacked, 2 },
        { kFvfPos | kFvfColor | VsGenTex(1), 0 },
        { kFvfPos, 0 },
    };
    unsigned before = s_accepted;
    for (unsigned n = 0; n < 8; ++n)
        for (u32 sw : switches)
            for (unsigned haze = 0; haze < 3; ++haze)
                for (const auto & format : formats) {
                    Accept({ VsGenKey(n, 0, haze, sw), format.fvf, {}, format.bones });
                    Accept({ VsGenKey(0, n, haze, sw), format.fvf, {}, format.bones });
                    Accept({ VsGenKey(n, 7 - n, haze, sw), format.fvf, { 0, 13 }, format.bones });
                }
    EXPECT_GT(s_accepted, before);
}

TEST_F(VsGenDevice, TexGenWordsOfEverySpaceAndFlag) {
    ASSERT_NE(nullptr, s_device);
    ASSERT_NE(nullptr, s_disassemble);
    const u32 flags[] = { 0, 0x100, 0x200, 0x400, 0x2000, 0x8000, 0x10000, 0x20000, 0x60000,
                          0x2000 | 0x400 | 0x8000, 0x2000 | 0x10000 | 0x100, 0x20000 | 0x8000, 0x20000 | 0x400 };
    const struct {
        u32      fvf;
        unsigned bones;
    } formats[] = {
        { kFvfPos | kFvfNormal | 0x30000 | VsGenTex(2), 0 },
        { kFvfSkin | kFvfPacked | VsGenTex(1), 3 },
    };
    const u32 key = VsGenKey(1, 1, 0, SHADER_KEY_DIFFUSE);
    for (const auto & format : formats) {
        for (u32 index = 0; index < 16; ++index)
            for (u32 space = 0; space < 4; ++space)
                for (u32 flag : flags)
                    Accept({ key, format.fvf, { index | space << 4 | flag }, format.bones });
        Accept({ key, format.fvf, { 0xFFFFFFFF, 0, 1, 13, 0x2028, 0x20000 | 11 | 0x20, 0x60000 | 8 | 0x30 },
                 format.bones });
        Accept({ VsGenKey(2, 2, 1, SHADER_KEY_DUAL_LIGHTING | SHADER_KEY_FACING), format.fvf,
                 { 0x8019, 0x10029, 0x1002A, 0x2000 | 0x31, 0x400 | 0x2B, 0x100 | 0x1C, 0x20000 | 0x0D },
                 format.bones });
    }
}

// Wine's disassembly does not assemble again (it writes "def c5 = ...", exponent
// floats, "dcl_blend" and "c[a0.x + 53]", which its own assembler refuses), so
// exact tokens come from hand-written text assembled by Wine instead.
//
// Wine's assembler writes the declarations before the definitions; the
// generator puts its definitions first. Either order is valid.
static std::vector<u32> VsGenDefsFirst (const std::vector<u32> & tokens) {
    std::vector<u32> defs, dcls;
    size_t           at = 1;
    while (at < tokens.size() && (tokens[at] == 31 || tokens[at] == 81)) {
        size_t             size = tokens[at] == 31 ? 3 : 6;
        std::vector<u32> & to   = tokens[at] == 31 ? dcls : defs;
        to.insert(to.end(), tokens.begin() + at, tokens.begin() + at + size);
        at += size;
    }
    std::vector<u32> out = { tokens[0] };
    out.insert(out.end(), defs.begin(), defs.end());
    out.insert(out.end(), dcls.begin(), dcls.end());
    out.insert(out.end(), tokens.begin() + at, tokens.end());
    return out;
}

TEST_F(VsGenDevice, SmallKeysAssembleFromTheirText) {
    ASSERT_NE(nullptr, s_assemble);
    struct Case {
        const char *     name;
        u32              key;
        u32              fvf;
        std::vector<u32> texGen;
        const char *     text;
        std::vector<u32> map;
    };
    const Case cases[] = {
        { "one directional light", VsGenKey(1, 0, 2, SHADER_KEY_DIFFUSE), kFvfPos | kFvfNormal, {},
          "vs_1_1\n"
          "def c10, 0, 1, 0, 0\n"
          "dcl_position v0\n"
          "dcl_normal v2\n"
          "m4x4 oPos, v0, c0\n"          // grWorldViewProj
          "mov r0, c4\n"                 // lightAccum := grLightAmbient
          "m3x3 r1.xyz, v2, c5\n"        // normalWorld by grWorld
          "dp3 r1.w, r1, r1\n"
          "rsq r1.w, r1.w\n"
          "mul r1.xyz, r1, r1.w\n"
          "dp3 r2.x, r1, -c8\n"          // grLightDirDir0
          "max r2.x, r2.x, c10.x\n"
          "mad r0, r2.x, c9, r0\n"       // grLightDirDiffuse0
          "mov oD0.xyz, r0\n"
          "mov oD0.w, c10.y\n",
          { 5, 0 | 4 << 16, 6, 4 | 1 << 16, 3, 5 | 3 << 16, 15, 8 | 1 << 16, 7, 9 | 1 << 16 } },
        { "view normal to colour, set 0, depth haze", VsGenKey(0, 0, 0, 0), kFvfPos | kFvfNormal | VsGenTex(1),
          { 0x20000 | 11 | 0x20, 0 },
          "vs_1_1\n"
          "def c8, 0.5, 0, 0, 0\n"
          "dcl_position v0\n"
          "dcl_normal v2\n"
          "dcl_texcoord0 v7\n"
          "m4x4 oPos, v0, c0\n"
          "m3x3 r0.xyz, v2, c4\n"        // normalView by grWorldView
          "dp3 r0.w, r0, r0\n"
          "rsq r0.w, r0.w\n"
          "mul r0.xyz, r0, r0.w\n"
          "mad oD0, r0, c8.x, c8.x\n"
          "mov oT0.xy, v7\n"
          "dp4 r1.z, v0, c6\n"           // view depth: third row of grWorldView
          "mad oFog, -r1.z, c7.z, c7.w\n",   // grHazeParams
          { 5, 0 | 4 << 16, 4, 4 | 3 << 16, 52, 7 | 1 << 16 } },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(c.name);
        ID3DBlob * code = nullptr, * errors = nullptr;
        HRESULT    hr   = s_assemble(c.text, strlen(c.text), nullptr, nullptr, nullptr, 0, &code, &errors);
        if (errors)
            errors->Release();
        ASSERT_EQ(S_OK, hr);
        std::vector<u32> assembled((const u32 *)code->GetBufferPointer(),
                                   (const u32 *)code->GetBufferPointer() + code->GetBufferSize() / 4);
        code->Release();

        VsGenShader shader = VsGenBuild(c.key, c.fvf, c.texGen);
        ASSERT_TRUE(shader.ok);
        EXPECT_EQ(VsGenDefsFirst(assembled), shader.tokens);
        EXPECT_EQ(c.map, shader.map);
    }
}

// Small quads lit through the generated shaders on the device, read back at
// their centres and compared with the formulas. Each quad spans a thousandth
// of a unit around its lit point, blown up to a few pixels by its own
// projection, so the colour hardly varies across it.
TEST_F(VsGenDevice, LitQuadsMatchTheFormulas) {
    ASSERT_NE(nullptr, s_device);
    IDirect3DDevice9 * dev = s_device;
    const u32 d = SHADER_KEY_DIFFUSE, u = SHADER_KEY_DUAL_LIGHTING, f = SHADER_KEY_FACING, w = SHADER_KEY_WRAP,
              h = SHADER_KEY_HALF;
    struct Quad {
        u32    key;
        VsGen3 normal;
        int    output;
    };
    std::vector<Quad> quads;
    const u32    switches[] = { d, d | f, d | w, d | h, d | u, u | f | w, d | u | f | w | h };
    const VsGen3 normals[]  = { { 0, 0, 1 }, { 0.6f, -0.8f, 0 }, { -0.3f, 0.5f, 0.8f } };
    for (unsigned dirs = 0; dirs < 3; ++dirs)
        for (unsigned points = 0; points < 3; ++points)
            for (u32 sw : switches)
                for (const VsGen3 & n : normals)
                    for (int output = 0; output < ((sw & u) ? 2 : 1); ++output)
                        if ((sw & d) || output == 1)
                            quads.push_back({ VsGenKey(dirs, points, 2, sw), n, output });

    VsGenScene sc = VsGenMakeScene();
    // Colours outside 0..1 are clamped by the device, and so by the expectation.
    const float e = 1e-3f, k = 0.09375f / e;
    const VsGen3 at = { 0.5f, 1.0f, -0.25f };

    IDirect3DSurface9 * target = nullptr;
    ASSERT_EQ(D3D_OK, dev->GetRenderTarget(0, &target));
    D3DSURFACE_DESC desc;
    target->GetDesc(&desc);
    IDirect3DSurface9 * copy = nullptr;
    ASSERT_EQ(D3D_OK, dev->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy,
                                                       nullptr));
    dev->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    dev->SetRenderState(D3DRS_FOGENABLE, FALSE);
    dev->SetRenderState(D3DRS_SPECULARENABLE, FALSE);
    dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    dev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    dev->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    dev->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    dev->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL);

    const unsigned perRow = 8, cells = perRow * perRow;
    for (size_t first = 0; first < quads.size(); first += cells) {
        size_t last = std::min(quads.size(), first + cells);
        ASSERT_EQ(D3D_OK, dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF808080, 1.0f, 0));
        ASSERT_EQ(D3D_OK, dev->BeginScene());
        for (size_t q = first; q < last; ++q) {
            const Quad & quad = quads[q];
            VsGenShader  shader = VsGenBuild(quad.key, kFvfPos | kFvfNormal);
            ASSERT_TRUE(shader.ok);
            IDirect3DVertexShader9 * vs = nullptr;
            ASSERT_EQ(D3D_OK, dev->CreateVertexShader((const DWORD *)shader.tokens.data(), &vs));
            dev->SetVertexShader(vs);
            VsGenMachine m = {};
            VsGenLoad(m, shader, sc);
            unsigned cell = (unsigned)(q - first);
            float    cx = ((cell % perRow) * 8 + 4) / 32.0f - 1.0f, cy = 1.0f - ((cell / perRow) * 8 + 4) / 32.0f;
            float    wvp[4][4] = { { k, 0, 0, cx - k * at.x }, { 0, k, 0, cy - k * at.y }, { 0, 0, 0, 0.5f }, { 0, 0, 0, 1 } };
            VsGenSet(m, shader, SHADER_CONST_WORLD_VIEW_PROJ, &wvp[0][0], 4);
            for (size_t i = 0; i < shader.map.size(); i += 2) {
                unsigned reg = shader.map[i + 1] & 0xFFFF, count = shader.map[i + 1] >> 16;
                dev->SetVertexShaderConstantF(reg, m.c[reg].v, count);
            }
            // The second output is read as the stage's specular argument (not
            // added after the stages, which would count it twice).
            if (quad.output == 1)
                dev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_SPECULAR);
            struct {
                float p[3], n[3];
            } v[4];
            for (int i = 0; i < 4; ++i) {
                v[i] = { { at.x + (i & 1 ? e : -e), at.y + (i & 2 ? -e : e), at.z }, { quad.normal.x, quad.normal.y, quad.normal.z } };
            }
            EXPECT_EQ(D3D_OK, dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(v[0])));
            dev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
            dev->SetVertexShader(nullptr);
            vs->Release();
        }
        ASSERT_EQ(D3D_OK, dev->EndScene());
        ASSERT_EQ(D3D_OK, dev->GetRenderTargetData(target, copy));
        D3DLOCKED_RECT lock;
        ASSERT_EQ(D3D_OK, copy->LockRect(&lock, nullptr, D3DLOCK_READONLY));
        for (size_t q = first; q < last; ++q) {
            const Quad & quad = quads[q];
            SCOPED_TRACE(testing::Message() << "key 0x" << std::hex << quad.key << " output " << quad.output << " normal "
                                            << quad.normal.x << " " << quad.normal.y);
            unsigned cell  = (unsigned)(q - first);
            unsigned x     = (cell % perRow) * 8 + 4, y = (cell / perRow) * 8 + 4;
            u32      pixel = *(const u32 *)((const u8 *)lock.pBits + y * lock.Pitch + x * 4);
            float    expected[2][4] = {};
            VsGenExpectLight(sc, quad.key, at, quad.normal, expected);
            for (int c = 0; c < 3; ++c) {
                float want = fminf(fmaxf(expected[quad.output][c], 0.0f), 1.0f);
                float got  = ((pixel >> (16 - 8 * c)) & 0xFF) / 255.0f;
                EXPECT_NEAR(want, got, 1.0f / 255 + 1e-4f) << "channel " << c;
            }
        }
        copy->UnlockRect();
    }
    copy->Release();
    target->Release();
}

} // namespace VsGenTest
