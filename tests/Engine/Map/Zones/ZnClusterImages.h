// ZnClusterImages: the groundcover clusters' programs and precompiled material blocks, made with the test tree's writers.
// scripts/zncluster/ZnClusterGen writes them into src/Engine/Map/Zones/ZnClusterBuiltin.cpp;
// the suite builds them again here and compares.
#pragma once

#include "../../Gr/GrDx9sBind.h"
#include "../../Gr/GrDx9sWriter.h"
#include "../../Gr/GrMatFileWriter.h"

#include <string>
#include <vector>

namespace ZnClusterAsm {

// Register files of the 1.x token stream.
enum : u32 { R = 0, V = 1, C = 2, T = 3, RAST = 4, OT = 6 };
// Write masks and swizzles.
enum : u32 { X = 0x1, Y = 0x2, Z = 0x4, W = 0x8, XY = 0x3, XYZ = 0x7, ZW = 0xC, XYZW = 0xF };
enum : u32 { SWZ = 0xE4, SX = 0x00, SY = 0x55, SZ = 0xAA, SW = 0xFF };
// Opcodes; SHIFT_X2 is the result modifier that doubles.
enum : u32 { MOV = 1, ADD = 2, MAD = 4, MUL = 5, DP4 = 9, FRC = 0x13, LRP = 0x12, DCL = 0x1F, TEX = 0x42,
             END = 0xFFFF, COISSUE = 0x40000000, SHIFT_X2 = 0x01000000 };
// Declaration usages.
enum : u32 { USAGE_POSITION = 0, USAGE_TEXCOORD = 5 };

inline u32 Dst (u32 file, u32 reg, u32 mask = XYZW, u32 modifier = 0) {
    return 0x80000000 | file << 28 | modifier | mask << 16 | reg;
}
inline u32 Src (u32 file, u32 reg, u32 swizzle = SWZ) {
    return 0x80000000 | file << 28 | swizzle << 16 | reg;
}
inline u32 Usage (u32 usage, u32 index) {
    return 0x80000000 | index << 16 | usage;
}

// Registers of the constant name table.
enum : u32 { C_COLOR = 0, C_AMBIENT = 1, C_DIFFUSE_AMBIENT = 2, C_AFS = 3, C_CONST3 = 4, C_CONST1 = 5, C_CONST2 = 6,
             C_ZHOT = 7, C_VIEW_PROJ = 8, C_WORLD_VIEW = 12, C_TEX_TRANS0 = 15 };

} // namespace ZnClusterAsm

// The constant name table of both programs: constant i in register i.
inline std::vector<std::string> ZnClusterProgramConstants () {
    return {"grConstColor",  "lightAmbient",  "lightDiffusePlusAmbient", "znAfs",         "znConst3",
            "znConst1",      "znConst2",      "grZhot",                  "grViewProjT0",  "grViewProjT1",
            "grViewProjT2",  "grViewProjT3",  "grWorldViewT0",           "grWorldViewT1", "grWorldViewT2",
            "grTexTrans0T0", "grTexTrans0T1"};
}

// The values the program path sets once the device took its material; the
// precompiled blocks carry them as literals.
inline std::vector<Dx9sLiteral> ZnClusterLiterals () {
    return {{"znConst1", {6.2831855f, -3.1415927f, 1.0f, -0.5f}},
            {"znConst2", {-2.5239851e-07f, 2.4760900e-05f, -0.0013888397f, 0.041666642f}},
            {"znConst3", {0.15915494f, 0.25f, 0.001f, 0.0f}},
            {"grZhot", {0.0f, 0.5f, 1.0f, 2.0f}}};
}

// ps_1_1. t0 the terrain's light texel (its alpha the darkness), t1 the
// atlas texel; c0 the submodel colour (whose alpha is the fade), c1
// lightAmbient, c2 lightDiffusePlusAmbient (alpha 1 both):
//   r1 = lerp(t0.a, c1, c2) = t0.a c1 + (1 - t0.a) c2
//   r0 = t1 x r1
//   r0.rgb = r0 x c0 (doubled in the alternate variant), r0.a = r0.a x c0.a
inline std::vector<u32> ZnClusterPixelTokens (bool alternate) {
    using namespace ZnClusterAsm;
    return {0xFFFF0101,
            TEX, Dst(T, 0),
            TEX, Dst(T, 1),
            MOV, Dst(R, 1), Src(C, C_DIFFUSE_AMBIENT),
            LRP, Dst(R, 1), Src(T, 0, SW), Src(C, C_AMBIENT), Src(R, 1),
            MUL, Dst(R, 0), Src(T, 1), Src(R, 1),
            MUL, Dst(R, 0, XYZ, alternate ? (u32)SHIFT_X2 : 0u), Src(R, 0), Src(C, C_COLOR),
            MUL | COISSUE, Dst(R, 0, W), Src(R, 0, SW), Src(C, C_COLOR, SW),
            END};
}

// vs_1_1. v0 the baked world position (the cluster's world transform is
// the identity), v7 coordinate set 0 (the instance's rectangle of the
// atlas). Swaying (texture generation 288 of the cluster model): v8.x
// (set 1) the vertex's sway weight, which a swaying model's geometry
// brings (0 at its root, 1 at its tips; a geometry without the set has 0
// there and stands still), v9.xy (set 2) the instance's position. The sway:
//   a = phase + 0.001 (x + y)                      znAfs.w, znConst3.z
//   s = sin(a) = cos(frac(a / 2 pi + 1/4) 2 pi - pi)   znConst3.x, .y, znConst1.x, .y
//       cos(y) by its even polynomial in y^2       znConst2, znConst1.w, .z
//   p.xy += weight x znAfs.x x znAfs.y x s
// Then the clip position through grViewProj (c8..c11), the light-map
// coordinate from (p.x, p.y, 1, 1) through texture transform 0's rows
// (c15, c16) into oT0, the atlas coordinate into oT1, and no fog (oFog 1).
// One constant register per instruction, as vs_1_1 reads them.
inline std::vector<u32> ZnClusterVertexTokens (bool sway) {
    using namespace ZnClusterAsm;
    std::vector<u32> t = {0xFFFE0101, DCL, Usage(USAGE_POSITION, 0), Dst(V, 0), DCL, Usage(USAGE_TEXCOORD, 0), Dst(V, 7)};
    u32 position = Src(V, 0);
    if (sway) {
        t.insert(t.end(), {DCL, Usage(USAGE_TEXCOORD, 1), Dst(V, 8), DCL, Usage(USAGE_TEXCOORD, 2), Dst(V, 9)});
        t.insert(t.end(), {ADD, Dst(R, 0, X), Src(V, 9, SX), Src(V, 9, SY)});
        t.insert(t.end(), {MUL, Dst(R, 0, X), Src(R, 0, SX), Src(C, C_CONST3, SZ)});
        t.insert(t.end(), {ADD, Dst(R, 0, X), Src(R, 0, SX), Src(C, C_AFS, SW)});
        t.insert(t.end(), {MUL, Dst(R, 0, X), Src(R, 0, SX), Src(C, C_CONST3, SX)});
        t.insert(t.end(), {ADD, Dst(R, 0, X), Src(R, 0, SX), Src(C, C_CONST3, SY)});
        t.insert(t.end(), {FRC, Dst(R, 0, Y), Src(R, 0, SX)});
        t.insert(t.end(), {MUL, Dst(R, 0, Y), Src(R, 0, SY), Src(C, C_CONST1, SX)});
        t.insert(t.end(), {ADD, Dst(R, 0, Y), Src(R, 0, SY), Src(C, C_CONST1, SY)});
        t.insert(t.end(), {MUL, Dst(R, 0, Y), Src(R, 0, SY), Src(R, 0, SY)});
        t.insert(t.end(), {MUL, Dst(R, 0, Z), Src(R, 0, SY), Src(C, C_CONST2, SX)});
        t.insert(t.end(), {ADD, Dst(R, 0, Z), Src(R, 0, SZ), Src(C, C_CONST2, SY)});
        t.insert(t.end(), {MAD, Dst(R, 0, Z), Src(R, 0, SZ), Src(R, 0, SY), Src(C, C_CONST2, SZ)});
        t.insert(t.end(), {MAD, Dst(R, 0, Z), Src(R, 0, SZ), Src(R, 0, SY), Src(C, C_CONST2, SW)});
        t.insert(t.end(), {MAD, Dst(R, 0, Z), Src(R, 0, SZ), Src(R, 0, SY), Src(C, C_CONST1, SW)});
        t.insert(t.end(), {MAD, Dst(R, 0, Z), Src(R, 0, SZ), Src(R, 0, SY), Src(C, C_CONST1, SZ)});
        t.insert(t.end(), {MUL, Dst(R, 0, Z), Src(R, 0, SZ), Src(V, 8, SX)});
        t.insert(t.end(), {MUL, Dst(R, 0, Z), Src(R, 0, SZ), Src(C, C_AFS, SX)});
        t.insert(t.end(), {MUL, Dst(R, 0, Z), Src(R, 0, SZ), Src(C, C_AFS, SY)});
        t.insert(t.end(), {ADD, Dst(R, 1, XY), Src(V, 0), Src(R, 0, SZ)});
        t.insert(t.end(), {MOV, Dst(R, 1, ZW), Src(V, 0)});
        position = Src(R, 1);
    }
    for (u32 i = 0; i < 4; ++i)
        t.insert(t.end(), {DP4, Dst(RAST, 0, 1u << i), position, Src(C, C_VIEW_PROJ + i)});
    t.insert(t.end(), {MOV, Dst(R, 2, XY), position});
    t.insert(t.end(), {MOV, Dst(R, 2, ZW), Src(C, C_ZHOT, SZ)});
    t.insert(t.end(), {DP4, Dst(OT, 0, X), Src(R, 2), Src(C, C_TEX_TRANS0)});
    t.insert(t.end(), {DP4, Dst(OT, 0, Y), Src(R, 2), Src(C, C_TEX_TRANS0 + 1)});
    t.insert(t.end(), {MOV, Dst(OT, 1, XY), Src(V, 7)});
    t.insert(t.end(), {MOV, Dst(RAST, 1, X), Src(C, C_ZHOT, SZ)});
    t.push_back(END);
    return t;
}

inline std::string ZnClusterTokenBytes (const std::vector<u32> & tokens) {
    return std::string((const char *)tokens.data(), tokens.size() * 4);
}

// The material block for devices that take images rather than programs:
// one technique over the light texture (layer 0, coordinates through the
// model's texture transform 0) and the atlas (layer 1), with the programs
// above, blended over the frame by alpha, both sides drawn.
inline std::string ZnClusterMaterial (bool animated, bool alternate) {
    MatfHeader header;
    header.textures          = 2;
    header.texTransformRange = 1;
    header.sortCode          = 4;
    Dx9sChunkDef chunk;
    Dx9sPassDef  pass;
    for (u32 n = 0; n < 2; ++n) {
        // D3DSAMP_ADDRESSU 1, ADDRESSV 2 (clamp 3); MAGFILTER 5, MINFILTER 6, MIPFILTER 7 (linear 2).
        chunk.stageDefs.push_back({(i32)n, {(1u << 1) | (1u << 2) | (1u << 5) | (1u << 6) | (1u << 7), 3, 3, 2, 2, 2}});
        pass.stages.push_back(n);
        pass.layerSources.push_back(n);
    }
    // The light coordinate through its transform in two dimensions; the atlas coordinate as baked.
    pass.layerFlags = {0x8000, 0};
    const std::vector<std::string> names  = ZnClusterProgramConstants();
    const std::vector<Dx9sAlias>   alias  = {{"grConstColor", "grModelColor"}};
    const Dx9sBoundProgram         pixel  = Dx9sBindProgram(ZnClusterPixelTokens(alternate), names, ZnClusterLiterals(), alias);
    const Dx9sBoundProgram         vertex = Dx9sBindProgram(ZnClusterVertexTokens(animated), names, ZnClusterLiterals(), alias);
    // A 1.x pixel program reads eight registers: it names only those.
    std::vector<std::pair<u32, std::string>> pixelConsts;
    for (const auto & c : pixel.consts)
        if ((c.first & 0xFFFF) < 8)
            pixelConsts.push_back(c);
    chunk.programs = {{pixel.tokens, pixelConsts}, {vertex.tokens, vertex.consts}};
    pass.pixel     = 0;
    pass.vertex    = 1;
    pass.flags     = 0x800;   // the pass takes the model's texture matrices
    // D3DRS_ALPHATESTENABLE 15 on, SRCBLEND 19 = source alpha 5, DESTBLEND 20 = inverse source alpha 6,
    // ALPHAREF 24 = 0, ALPHAFUNC 25 = greater 5, ALPHABLENDENABLE 27 on.
    pass.renderBlock = {(1u << 15) | (1u << 19) | (1u << 20) | (1u << 24) | (1u << 25) | (1u << 27), 0, 1, 5, 6, 0, 5, 1};
    Dx9sTechDef tech;
    tech.name   = "z";
    tech.ps     = 0x101;
    tech.vs     = 0x101;
    tech.passes = {pass};
    chunk.techs = {tech};
    std::vector<MatfLayer> layers = {{7, 0, 0, 0x800, 0}, {13, 0, -1, 0, 1}};
    return MatfFile({{"GRMT", MatfGrmt(header)}, {"GRSN", MatfGrsn(layers)}, {"DX9S", Dx9sWrite(chunk)}});
}

// In the order of ZN_CLUSTER_MATERIAL_*: still, still alternate, swaying, swaying alternate.
inline std::vector<std::string> ZnClusterMaterials () {
    return {ZnClusterMaterial(false, false), ZnClusterMaterial(false, true), ZnClusterMaterial(true, false),
            ZnClusterMaterial(true, true)};
}

// The program path's programs: the pixel program, the swaying vertex program.
inline std::string ZnClusterPixelProgram () {
    return ZnClusterTokenBytes(ZnClusterPixelTokens(false));
}
inline std::string ZnClusterVertexProgram () {
    return ZnClusterTokenBytes(ZnClusterVertexTokens(true));
}
