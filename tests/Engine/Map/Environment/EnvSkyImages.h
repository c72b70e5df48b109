// EnvSkyImages: the sky's six programs (shader model 1.1) and its four embedded materials, made with the test
// tree's material and shader writers. scripts/envsky/EnvSkyGen writes them into
// src/Engine/Map/Environment/EnvSkyBuiltin.cpp; the suite builds them again here and compares.
#pragma once

#include "../../Gr/GrDx9sWriter.h"
#include "../../Gr/GrMatFileWriter.h"

#include <string>
#include <utility>
#include <vector>

namespace EnvSkyTok {

// Register types and the token fields of shader model 1.
enum : u32 {
    K_TEMP = 0, K_INPUT = 1, K_CONST = 2, K_TEX = 3, K_RASTOUT = 4, K_ATTROUT = 5, K_TEXCRDOUT = 6,
    K_OP_MOV = 0x01, K_OP_ADD = 0x02, K_OP_MAD = 0x04, K_OP_MUL = 0x05, K_OP_DP4 = 0x09, K_OP_LRP = 0x12,
    K_OP_DCL = 0x1F, K_OP_TEX = 0x42, K_OP_END = 0x0000FFFF,
    K_X = 0x1, K_Y = 0x2, K_Z = 0x4, K_W = 0x8, K_XY = 0x3, K_RGB = 0x7, K_ALL = 0xF,
    K_SWZ = 0xE4, K_REP_X = 0x00, K_REP_Y = 0x55, K_REP_W = 0xFF,
    K_MOD_COMP = 6,   // 1 - x
    K_USAGE_POSITION = 0, K_USAGE_TEXCOORD = 5, K_USAGE_COLOR = 10,
    K_VS_1_1 = 0xFFFE0101, K_PS_1_1 = 0xFFFF0101,
};

inline u32 Reg (u32 type, u32 num) {
    return 0x80000000u | ((type & 7) << 28) | (((type >> 3) & 3) << 11) | num;
}
inline u32 Dst (u32 type, u32 num, u32 mask = K_ALL) {
    return Reg(type, num) | mask << 16;
}
inline u32 Src (u32 type, u32 num, u32 swizzle = K_SWZ, u32 modifier = 0) {
    return Reg(type, num) | swizzle << 16 | modifier << 24;
}

} // namespace EnvSkyTok

// The vertex programs' common head: position v0 (w 1), colour v1 (red: the
// grey level), texture pair v2; the clip position (P.T0, P.T1, P.T2, P.T2)
// puts the dome on the far plane.
inline std::vector<u32> EnvSkyVsHead () {
    using namespace EnvSkyTok;
    return {K_VS_1_1,
            K_OP_DCL, 0x80000000u | K_USAGE_POSITION, Dst(K_INPUT, 0),
            K_OP_DCL, 0x80000000u | K_USAGE_COLOR,    Dst(K_INPUT, 1),
            K_OP_DCL, 0x80000000u | K_USAGE_TEXCOORD, Dst(K_INPUT, 2),
            K_OP_DP4, Dst(K_RASTOUT, 0, K_X),     Src(K_INPUT, 0), Src(K_CONST, 0),
            K_OP_DP4, Dst(K_RASTOUT, 0, K_Y),     Src(K_INPUT, 0), Src(K_CONST, 1),
            K_OP_DP4, Dst(K_RASTOUT, 0, K_Z | K_W), Src(K_INPUT, 0), Src(K_CONST, 2)};
}

// Colour dome: stages 0 and 2 take uv, 1 and 3 uv + skyCloudScroll1 (c3);
// fog factor g H.x + H.y (H = skyHazeScale, c4).
inline std::vector<u32> EnvSkyVsColorTokens () {
    using namespace EnvSkyTok;
    std::vector<u32> t = EnvSkyVsHead();
    t.insert(t.end(), {K_OP_MOV, Dst(K_TEXCRDOUT, 0, K_XY), Src(K_INPUT, 2),
                       K_OP_ADD, Dst(K_TEXCRDOUT, 1, K_XY), Src(K_INPUT, 2), Src(K_CONST, 3),
                       K_OP_MOV, Dst(K_TEXCRDOUT, 2, K_XY), Src(K_INPUT, 2),
                       K_OP_ADD, Dst(K_TEXCRDOUT, 3, K_XY), Src(K_INPUT, 2), Src(K_CONST, 3),
                       K_OP_MAD, Dst(K_RASTOUT, 1, K_X), Src(K_INPUT, 1, K_REP_X), Src(K_CONST, 4, K_REP_X), Src(K_CONST, 4, K_REP_Y),
                       K_OP_END});
    return t;
}

// Cloud dome: stages 0 and 1 take uv + skyCloudScroll2 (c5); the diffuse
// colour is grFogColor (c6) with alpha g H.x + H.y.
inline std::vector<u32> EnvSkyVsCloudTokens () {
    using namespace EnvSkyTok;
    std::vector<u32> t = EnvSkyVsHead();
    t.insert(t.end(), {K_OP_ADD, Dst(K_TEXCRDOUT, 0, K_XY), Src(K_INPUT, 2), Src(K_CONST, 5),
                       K_OP_ADD, Dst(K_TEXCRDOUT, 1, K_XY), Src(K_INPUT, 2), Src(K_CONST, 5),
                       K_OP_MOV, Dst(K_ATTROUT, 0, K_RGB), Src(K_CONST, 6),
                       K_OP_MAD, Dst(K_ATTROUT, 0, K_W), Src(K_INPUT, 1, K_REP_X), Src(K_CONST, 4, K_REP_X), Src(K_CONST, 4, K_REP_Y),
                       K_OP_END});
    return t;
}

// Colour dome, one layer: R' = R R.a; result D.a D + (1 - D.a) R'.
inline std::vector<u32> EnvSkyPsColor1Tokens () {
    using namespace EnvSkyTok;
    return {K_PS_1_1,
            K_OP_TEX, Dst(K_TEX, 0),
            K_OP_TEX, Dst(K_TEX, 1),
            K_OP_MUL, Dst(K_TEMP, 1), Src(K_TEX, 0), Src(K_TEX, 0, K_REP_W),
            K_OP_LRP, Dst(K_TEMP, 0), Src(K_TEX, 1, K_REP_W), Src(K_TEX, 1), Src(K_TEMP, 1),
            K_OP_END};
}

// Colour dome, two layers (w = skyBlendWeights0.w, c7): r = w R1' + (1 - w)
// R2'; d = w D1' + (1 - w) D2' with D' = colour x alpha, alpha kept; result
// r (1 - d.a) + d.
inline std::vector<u32> EnvSkyPsColor2Tokens () {
    using namespace EnvSkyTok;
    return {K_PS_1_1,
            K_OP_TEX, Dst(K_TEX, 0),
            K_OP_TEX, Dst(K_TEX, 1),
            K_OP_TEX, Dst(K_TEX, 2),
            K_OP_TEX, Dst(K_TEX, 3),
            K_OP_MUL, Dst(K_TEMP, 0), Src(K_TEX, 0), Src(K_TEX, 0, K_REP_W),
            K_OP_MUL, Dst(K_TEMP, 1), Src(K_TEX, 2), Src(K_TEX, 2, K_REP_W),
            K_OP_LRP, Dst(K_TEMP, 0), Src(K_CONST, 7, K_REP_W), Src(K_TEMP, 0), Src(K_TEMP, 1),
            K_OP_MUL, Dst(K_TEX, 1, K_RGB), Src(K_TEX, 1), Src(K_TEX, 1, K_REP_W),
            K_OP_MUL, Dst(K_TEX, 3, K_RGB), Src(K_TEX, 3), Src(K_TEX, 3, K_REP_W),
            K_OP_LRP, Dst(K_TEMP, 1), Src(K_CONST, 7, K_REP_W), Src(K_TEX, 1), Src(K_TEX, 3),
            K_OP_MAD, Dst(K_TEMP, 0), Src(K_TEMP, 0), Src(K_TEMP, 1, K_REP_W, K_MOD_COMP), Src(K_TEMP, 1),
            K_OP_END};
}

// Cloud dome, one layer (diffuse F with alpha a): colour (a C + (1 - a) F) C.a, alpha C.a.
inline std::vector<u32> EnvSkyPsCloud1Tokens () {
    using namespace EnvSkyTok;
    return {K_PS_1_1,
            K_OP_TEX, Dst(K_TEX, 0),
            K_OP_LRP, Dst(K_TEMP, 0, K_RGB), Src(K_INPUT, 0, K_REP_W), Src(K_TEX, 0), Src(K_INPUT, 0),
            K_OP_MUL, Dst(K_TEMP, 0, K_RGB), Src(K_TEMP, 0), Src(K_TEX, 0, K_REP_W),
            K_OP_MOV, Dst(K_TEMP, 0, K_W), Src(K_TEX, 0, K_REP_W),
            K_OP_END};
}

// Cloud dome, two layers: c = w C1' + (1 - w) C2'; colour a c + (1 - a) F c.a, alpha c.a.
inline std::vector<u32> EnvSkyPsCloud2Tokens () {
    using namespace EnvSkyTok;
    return {K_PS_1_1,
            K_OP_TEX, Dst(K_TEX, 0),
            K_OP_TEX, Dst(K_TEX, 1),
            K_OP_MUL, Dst(K_TEX, 0, K_RGB), Src(K_TEX, 0), Src(K_TEX, 0, K_REP_W),
            K_OP_MUL, Dst(K_TEX, 1, K_RGB), Src(K_TEX, 1), Src(K_TEX, 1, K_REP_W),
            K_OP_LRP, Dst(K_TEMP, 0), Src(K_CONST, 7, K_REP_W), Src(K_TEX, 0), Src(K_TEX, 1),
            K_OP_MUL, Dst(K_TEMP, 1, K_RGB), Src(K_INPUT, 0), Src(K_TEMP, 0, K_REP_W),
            K_OP_LRP, Dst(K_TEMP, 0, K_RGB), Src(K_INPUT, 0, K_REP_W), Src(K_TEMP, 0), Src(K_TEMP, 1),
            K_OP_END};
}

// In the order of the runtime's program table.
inline std::vector<std::vector<u32>> EnvSkyProgramTokens () {
    return {EnvSkyPsColor1Tokens(), EnvSkyPsColor2Tokens(), EnvSkyPsCloud1Tokens(),
            EnvSkyPsCloud2Tokens(), EnvSkyVsCloudTokens(),  EnvSkyVsColorTokens()};
}

inline std::string EnvSkyTokenBytes (const std::vector<u32> & tokens) {
    return std::string((const char *)tokens.data(), tokens.size() * 4);
}

// A material for devices with programmable stages that take no programs:
// technique "high", the layers' textures in the program material's order,
// the same shaders with the constants the core names itself.
inline std::string EnvSkyMaterialImage (bool cloud, u32 layers) {
    u32 textures = cloud ? layers : 2 * layers;
    MatfHeader header;
    header.textures = textures;
    header.sortCode = cloud ? 7 : 3;
    std::vector<MatfLayer> stages;
    Dx9sChunkDef chunk;
    Dx9sPassDef  pass;
    for (u32 n = 0; n < textures; ++n) {
        stages.push_back({n ? 13u : 0u, 0, -1, 0, (i32)n});
        chunk.stageDefs.push_back({(i32)n, {}});
        pass.stages.push_back(n);
        pass.layerFlags.push_back(0);
        pass.layerSources.push_back(n);
    }
    std::vector<std::pair<u32, std::string>> psConsts;
    if (layers == 2)
        psConsts.push_back({7 | 1u << 16, "skyBlendWeights0"});
    std::vector<std::pair<u32, std::string>> vsConsts = {{0 | 3u << 16, "grWorldViewProj"}, {4 | 1u << 16, "skyHazeScale"}};
    if (cloud) {
        vsConsts.push_back({5 | 1u << 16, "skyCloudScroll2"});
        vsConsts.push_back({6 | 1u << 16, "grHazeColor"});
    } else {
        vsConsts.push_back({3 | 1u << 16, "skyCloudScroll1"});
    }
    std::vector<u32> ps = cloud ? (layers == 2 ? EnvSkyPsCloud2Tokens() : EnvSkyPsCloud1Tokens())
                                : (layers == 2 ? EnvSkyPsColor2Tokens() : EnvSkyPsColor1Tokens());
    std::vector<u32> vs = cloud ? EnvSkyVsCloudTokens() : EnvSkyVsColorTokens();
    chunk.programs = {{ps, psConsts}, {vs, vsConsts}};
    pass.pixel     = 0;
    pass.vertex    = 1;
    // The clouds come premultiplied: D3DRS_SRCBLEND 19 = one 2, DESTBLEND 20
    // = inverse source alpha 6, ALPHABLENDENABLE 27.
    if (cloud)
        pass.renderBlock = {(1u << 19) | (1u << 20) | (1u << 27), 0, 2, 6, 1};
    Dx9sTechDef tech;
    tech.name   = "high";
    tech.ps     = 0x101;
    tech.vs     = 0x101;
    tech.passes = {pass};
    chunk.techs = {tech};
    return MatfFile({{"GRMT", MatfGrmt(header)}, {"GRSN", MatfGrsn(stages)}, {"DX9S", Dx9sWrite(chunk)}});
}

// Colour dome with one and two layers, cloud dome with one and two.
inline std::vector<std::string> EnvSkyMaterialImages () {
    return {EnvSkyMaterialImage(false, 1), EnvSkyMaterialImage(false, 2), EnvSkyMaterialImage(true, 1),
            EnvSkyMaterialImage(true, 2)};
}
