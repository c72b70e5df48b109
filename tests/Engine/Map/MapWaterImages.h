// MapWaterImages: the water's shader model 1.1 programs and its embedded material, made with the test tree's writers.
// scripts/mapwater/MapWaterGen writes them into src/Engine/Map/MapWaterBuiltin.cpp;
// the suite builds them again here and compares.
#pragma once

#include "../Gr/GrDx9sWriter.h"
#include "../Gr/GrMatFileWriter.h"

#include <string.h>

#include <string>
#include <vector>

// The shader model 1 assembler words of the test tree's writer.
namespace WaterAsm = Sm1;

// Constant registers of the vertex programs, in the order of their names.
inline std::vector<std::string> MapWaterVertexConstants () {
    return {"grWorldViewProjT0", "grWorldViewProjT1", "grWorldViewProjT2", "grWorldViewProjT3", "grWorldViewT0",
            "grWorldViewT1",     "grWorldViewT2",     "grZhot",            "grTexTrans0T0",     "grTexTrans0T1",
            "grTexTrans1T0",     "grTexTrans1T1",     "grTexTrans1T2",     "grTexTrans3T0",     "grTexTrans3T1",
            "grWorldT0",         "grWorldT1",         "grWorldT2",         "grCamera",          "waterFresnel",
            "waterPattern",      "waterAbsorption",   "grFogColor",        "grOne",             "waterSpecularColor"};
}

// A 1.1 pixel program has eight constant registers: each names only what it reads.
inline std::vector<std::string> MapWaterPixelConstants (u32 pass) {
    if (pass == 1)
        return {"waterPattern", "waterAbsorption", "grFogColor", "grOne"};
    return {"waterSpecularColor"};
}

// vs_1_1. Clip position through the world-view-projection rows (c0..c3);
// both fog outputs (oFog and the colour's alpha, which the pixel program
// reads as its fog factor) carry the z of grZhot (c7); the view-space point
// (w := grZhot.z) through the texture rows: set 0 the perturbation
// (c8, c9), set 1 the projected reflection (c10..c12 into x, y, w), set 3
// the pattern (c13, c14, pass 1 only); set 2 the fresnel coordinate: the
// z of the unit vector from the camera (c18) to the world point (c15..c17)
// times the fresnel value (c19).
inline std::vector<u32> MapWaterVertexTokens (u32 pass) {
    using namespace WaterAsm;
    std::vector<u32> t = {0xFFFE0101, DCL, 0x80000000, Dst(V, 0)};
    for (u32 i = 0; i < 4; ++i)
        t.insert(t.end(), {DP4, Dst(RAST, 0, 1u << i), Src(V, 0), Src(C, i)});
    t.insert(t.end(), {MOV, Dst(RAST, 1, X), Src(C, 7, SZ)});
    t.insert(t.end(), {MOV, Dst(ATTR, 0), Src(C, 7, SZ)});
    for (u32 i = 0; i < 3; ++i)
        t.insert(t.end(), {DP4, Dst(R, 0, 1u << i), Src(V, 0), Src(C, 4 + i)});
    t.insert(t.end(), {MOV, Dst(R, 0, W), Src(C, 7, SZ)});
    t.insert(t.end(), {DP4, Dst(OT, 0, X), Src(R, 0), Src(C, 8)});
    t.insert(t.end(), {DP4, Dst(OT, 0, Y), Src(R, 0), Src(C, 9)});
    t.insert(t.end(), {DP4, Dst(OT, 1, X), Src(R, 0), Src(C, 10)});
    t.insert(t.end(), {DP4, Dst(OT, 1, Y), Src(R, 0), Src(C, 11)});
    t.insert(t.end(), {DP4, Dst(OT, 1, W), Src(R, 0), Src(C, 12)});
    if (pass == 1) {
        t.insert(t.end(), {DP4, Dst(OT, 3, X), Src(R, 0), Src(C, 13)});
        t.insert(t.end(), {DP4, Dst(OT, 3, Y), Src(R, 0), Src(C, 14)});
    }
    for (u32 i = 0; i < 3; ++i)
        t.insert(t.end(), {DP4, Dst(R, 1, 1u << i), Src(V, 0), Src(C, 15 + i)});
    t.insert(t.end(), {ADD, Dst(R, 1, XYZ), Src(R, 1), Src(C, 18, SWZ, NEG)});
    t.insert(t.end(), {DP3, Dst(R, 1, W), Src(R, 1), Src(R, 1)});
    t.insert(t.end(), {RSQ, Dst(R, 1, W), Src(R, 1, SW)});
    t.insert(t.end(), {MUL, Dst(R, 1, Z), Src(R, 1, SZ), Src(R, 1, SW)});
    t.insert(t.end(), {MUL, Dst(OT, 2, XY), Src(R, 1, SZ), Src(C, 19)});
    t.push_back(END);
    return t;
}

// ps_1_1, pass 1: t0 perturbation, t1 reflection displaced by it (texbem),
// t2 fresnel, t3 pattern; c0 waterPattern, c1 waterAbsorption, c2
// grFogColor, c3 grOne; v0.a the fog factor f, 1 where there is no fog.
// lerp(t, a, b) = t a + (1 - t) b, the order of lrp's operands: an opaque
// pattern shows the pattern, and f = 1 shows the water, not the fog.
//   r0 = pattern x c0
//   r1.rgb = reflection x c1, r1.a = fresnel.a x c1.a
//   r1.rgb *= r1.a
//   r0.rgb = lerp(r0.a, r0, r1), r0.a = (1 - r0.a)(1 - r1.a)
//   r0.rgb = lerp(f, r0, c2),    r0.a = 1 - r0.a f
inline std::vector<u32> MapWaterPixelTokens1 () {
    using namespace WaterAsm;
    return {0xFFFF0101,
            TEX, Dst(T, 0),
            TEXBEM, Dst(T, 1), Src(T, 0),
            TEX, Dst(T, 2),
            TEX, Dst(T, 3),
            MUL, Dst(R, 0), Src(T, 3), Src(C, 0),
            MUL, Dst(R, 1, XYZ), Src(T, 1), Src(C, 1),
            MUL | COISSUE, Dst(R, 1, W), Src(T, 2, SW), Src(C, 1, SW),
            MUL, Dst(R, 1, XYZ), Src(R, 1), Src(R, 1, SW),
            LRP, Dst(R, 0, XYZ), Src(R, 0, SW), Src(R, 0), Src(R, 1),
            MUL | COISSUE, Dst(R, 0, W), Src(R, 0, SW, COMP), Src(R, 1, SW, COMP),
            LRP, Dst(R, 0, XYZ), Src(V, 0, SW), Src(R, 0), Src(C, 2),
            MAD | COISSUE, Dst(R, 0, W), Src(R, 0, SW, NEG), Src(V, 0, SW), Src(C, 3),
            END};
}

// ps_1_1, pass 2: t0 perturbation, t1 specular displaced by it; result =
// specular x c0 (waterSpecularColor) x v0.
inline std::vector<u32> MapWaterPixelTokens2 () {
    using namespace WaterAsm;
    return {0xFFFF0101,
            TEX, Dst(T, 0),
            TEXBEM, Dst(T, 1), Src(T, 0),
            MUL, Dst(R, 0), Src(T, 1), Src(C, 0),
            MUL, Dst(R, 0), Src(R, 0), Src(V, 0),
            END};
}

inline std::string MapWaterTokenBytes (const std::vector<u32> & tokens) {
    return std::string((const char *)tokens.data(), tokens.size() * 4);
}

// In the order of MAP_WATER_PROGRAM_*.
inline std::vector<std::string> MapWaterPrograms () {
    return {MapWaterTokenBytes(MapWaterPixelTokens1()), MapWaterTokenBytes(MapWaterVertexTokens(1)),
            MapWaterTokenBytes(MapWaterPixelTokens2()), MapWaterTokenBytes(MapWaterVertexTokens(2))};
}

inline std::vector<std::string> MapWaterProgramConstants (u32 which) {
    return which % 2 ? MapWaterVertexConstants() : MapWaterPixelConstants(which / 2 + 1);
}

// The material for devices that take images rather than programs: pass 1's
// programs in one technique "high" over the four layers perturbation,
// reflection, fresnel and pattern, blended over the frame by alpha.
inline std::string MapWaterMaterial () {
    MatfHeader header;
    header.textures          = 4;
    header.texTransformRange = 4;
    header.sortCode          = 5;
    Dx9sChunkDef chunk;
    Dx9sPassDef  pass;
    for (u32 n = 0; n < 4; ++n) {
        // D3DSAMP_MAGFILTER 5, MINFILTER 6, MIPFILTER 7; D3DTEXF_LINEAR 2.
        chunk.stageDefs.push_back({(i32)n, {(1u << 5) | (1u << 6) | (1u << 7), 2, 2, 2}});
        pass.stages.push_back(n);
        pass.layerFlags.push_back(0);
        pass.layerSources.push_back(n);
    }
    const Dx9sBoundProgram pixel  = Dx9sBindProgram(MapWaterPixelTokens1(), MapWaterPixelConstants(1));
    const Dx9sBoundProgram vertex = Dx9sBindProgram(MapWaterVertexTokens(1), MapWaterVertexConstants());
    chunk.programs = {{pixel.tokens, pixel.consts}, {vertex.tokens, vertex.consts}};
    pass.pixel     = 0;
    pass.vertex    = 1;
    pass.flags     = 0x800;   // the pass takes the model's texture matrices
    // D3DRS_SRCBLEND 19 = source alpha 5, DESTBLEND 20 = inverse source alpha 6, ALPHABLENDENABLE 27.
    pass.renderBlock = {(1u << 19) | (1u << 20) | (1u << 27), 0, 5, 6, 1};
    Dx9sTechDef tech;
    tech.name   = "high";
    tech.ps     = 0x101;
    tech.vs     = 0x101;
    tech.passes = {pass};
    chunk.techs = {tech};
    // Each layer takes the model's texture slot its coordinate is made for:
    // the perturbation 2, the reflection 1, the pattern 0; the fresnel
    // coordinate comes from the vertex program untransformed.
    static const i32       slots[4] = {2, 1, -1, 0};
    std::vector<MatfLayer> layers;
    for (u32 n = 0; n < 4; ++n)
        layers.push_back({n ? 13u : 0u, 0, slots[n], 0x800, (i32)n});
    return MatfFile({{"GRMT", MatfGrmt(header)}, {"GRSN", MatfGrsn(layers)}, {"DX9S", Dx9sWrite(chunk)}});
}
