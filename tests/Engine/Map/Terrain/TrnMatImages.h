// TrnMatImages: the terrain's built-in shader model 1.1 programs and material data, made with the test tree's writers.
// scripts/trnmat/TrnMatGen writes them into src/Engine/Map/Terrain/TrnMatBuiltin.cpp;
// the suite builds them again here and compares.
//
// What they draw. Albedo: the three atlas layers, each over the one before
// by its own alpha (coordinate sets 0, 1, 2), or a distant chunk's own
// texture; a is the light map's alpha, the darkness (high-detail vertices
// carry the light map's coordinates in set 3, distant ones in set 0).
//   programs:       lerp(albedo c0, albedo c1, a), c0 and c1 the vertex
//                   colours v0 (full light) and v1 (ambient alone);
//   data:           albedo saturate((1 - a) c0 + c1);
//   data alternate: 2 albedo (saturate(1 - a) c0 + c1).
// The data read the terrain's light constants "lightAmbient" (A) and
// "lightDiffusePlusAmbient" (D) themselves: c0 = D - A and c1 = A, or
// their halves in the alternate form, so that a = 0 lights with D and
// a = 1 with A alone in both forms.
#pragma once

#include "Engine/Gr/GrDx9sWriter.h"
#include "Engine/Gr/GrMatFileWriter.h"
#include "Engine/Map/Terrain/TrnMatBuiltin.h"

#include <string>
#include <vector>

inline std::string TrnMatTokenBytes (const std::vector<u32> & tokens) {
    return std::string((const char *)tokens.data(), tokens.size() * 4);
}

inline void TrnMatAppend (std::vector<u32> * t, const std::vector<u32> & more) {
    t->insert(t->end(), more.begin(), more.end());
}

// The albedo into r0, after the version and any definitions: tex t0.. and
// the layers over one another by alpha.
inline std::vector<u32> TrnMatAlbedoTokens (bool hi, const std::vector<u32> & defs = {}) {
    using namespace Sm1;
    std::vector<u32> t = {0xFFFF0101};
    TrnMatAppend(&t, defs);
    for (u32 n = 0; n < (hi ? 4u : 2u); ++n)
        TrnMatAppend(&t, {TEX, Dst(T, n)});
    if (hi) {
        // lrp d, s0, s1, s2 = s0 s1 + (1 - s0) s2.
        TrnMatAppend(&t, {LRP, Dst(R, 0), Src(T, 1, SW), Src(T, 1), Src(T, 0)});
        TrnMatAppend(&t, {LRP, Dst(R, 0), Src(T, 2, SW), Src(T, 2), Src(R, 0)});
    } else {
        TrnMatAppend(&t, {MOV, Dst(R, 0), Src(T, 0)});
    }
    return t;
}

// The light map is the last texture read: t3 high, t1 low.
inline u32 TrnMatLightStage (bool hi) {
    return hi ? 3 : 1;
}

// ps_1_1 of the program variants: r0 = albedo lerp(v0, v1, a).
inline std::vector<u32> TrnMatProgramPixelTokens (bool hi) {
    using namespace Sm1;
    std::vector<u32> t = TrnMatAlbedoTokens(hi);
    const u32        a = TrnMatLightStage(hi);
    TrnMatAppend(&t, {LRP, Dst(R, 1), Src(T, a, SW), Src(V, 1), Src(V, 0)});
    TrnMatAppend(&t, {MUL, Dst(R, 0), Src(R, 0), Src(R, 1), END});
    return t;
}

// The data variants' pixel program and the names of its constants: c0
// lightAmbient (A), c1 lightDiffusePlusAmbient (D).
//   plain:     r1 = D - A; r1 = sat((1 - a) r1 + A); r0 = albedo r1
//   alternate: r1 = (D - A) / 2; r2 = A / 2; r1 = (1 - a) r1 + r2; r0 = 2 albedo r1
inline std::vector<u32> TrnMatDataPixelTokens (bool hi, bool alt) {
    using namespace Sm1;
    std::vector<u32> t = TrnMatAlbedoTokens(hi, alt ? Def(2, 0.5f, 0.5f, 0.5f, 0.5f) : std::vector<u32>{});
    const u32        a = TrnMatLightStage(hi);
    if (alt) {
        TrnMatAppend(&t, {SUB, Dst(R, 1) | D2, Src(C, 1), Src(C, 0)});
        TrnMatAppend(&t, {MUL, Dst(R, 2), Src(C, 0), Src(C, 2)});
        TrnMatAppend(&t, {MAD, Dst(R, 1), Src(T, a, SW, COMP), Src(R, 1), Src(R, 2)});
        TrnMatAppend(&t, {MUL, Dst(R, 0) | X2, Src(R, 0), Src(R, 1), END});
    } else {
        TrnMatAppend(&t, {SUB, Dst(R, 1), Src(C, 1), Src(C, 0)});
        TrnMatAppend(&t, {MAD, Dst(R, 1) | SAT, Src(T, a, SW, COMP), Src(R, 1), Src(C, 0)});
        TrnMatAppend(&t, {MUL, Dst(R, 0), Src(R, 0), Src(R, 1), END});
    }
    return t;
}

inline std::vector<std::pair<u32, std::string>> TrnMatDataPixelConstants () {
    return {{0 | 1u << 16, "lightAmbient"}, {1 | 1u << 16, "lightDiffusePlusAmbient"}};
}

// ps_1_1 of mode 4's second pass: the constant grey (0.5, 0.5, 0.5, 0.5).
inline std::vector<u32> TrnMatGreyPixelTokens () {
    using namespace Sm1;
    std::vector<u32> t = {0xFFFF0101};
    TrnMatAppend(&t, Def(0, 0.5f, 0.5f, 0.5f, 0.5f));
    TrnMatAppend(&t, {MOV, Dst(R, 0), Src(C, 0), END});
    return t;
}

// ps_1_1 of the shine pass: the cube map's colour times the fade (v0).
// With the normal map, t0 is the normal map, t1..t3 carry the rows of the
// tangent frame and the eye vector in their w, and texm3x3vspec reflects the
// eye about the frame's normal and samples the cube map (stage 3); without
// it, t0 is the cube map over the reflected vector.
inline std::vector<u32> TrnMatShinePixelTokens (bool normalMap) {
    using namespace Sm1;
    if (!normalMap)
        return {0xFFFF0101, TEX, Dst(T, 0), MUL, Dst(R, 0), Src(T, 0), Src(V, 0), END};
    return {0xFFFF0101,
            TEX, Dst(T, 0),
            TEXM3X3PAD, Dst(T, 1), Src(T, 0, SWZ, BX2),
            TEXM3X3PAD, Dst(T, 2), Src(T, 0, SWZ, BX2),
            TEXM3X3VSPEC, Dst(T, 3), Src(T, 0, SWZ, BX2),
            MUL, Dst(R, 0), Src(T, 3), Src(V, 0),
            END};
}

// ps_2_0 of the shine pass with the normal map, the lookup of texm3x3vspec
// written out: t0 the normal map's coordinates (s0), t1..t3 the frame's rows
// with the eye vector e in their w, s1 the cube map, v0 the fade.
//   n = 2 normal - 1; u = (t1.n, t2.n, t3.n)
//   r = 2 (u.e) / (u.u) u - e; r0 = cube(r) v0
inline std::vector<u32> TrnMatShinePixelTokens20 () {
    using namespace Sm1;
    auto op = [](u32 opcode, u32 args) { return opcode | args << 24; };
    std::vector<u32> t = {0xFFFF0200};
    TrnMatAppend(&t, Def(0, 2.0f, -1.0f, 0.0f, 0.0f));
    t[1] = op(DEF, 5);
    for (u32 n = 0; n < 4; ++n)
        TrnMatAppend(&t, {op(DCL, 2), 0x80000000, Dst(T, n)});
    TrnMatAppend(&t, {op(DCL, 2), 0x80000000, Dst(V, 0)});
    // Samplers: register type 10 (0x800 | 2 << 28), 2-D 0x90000000, cube 0x98000000.
    TrnMatAppend(&t, {op(DCL, 2), 0x90000000, 0xA00F0800});
    TrnMatAppend(&t, {op(DCL, 2), 0x98000000, 0xA00F0801});
    const u32 s0 = 0xA0E40800, s1 = 0xA0E40801, oC0 = 0x800F0800;
    TrnMatAppend(&t, {op(TEX, 3), Dst(R, 0), Src(T, 0), s0});
    TrnMatAppend(&t, {op(MAD, 4), Dst(R, 0, XYZ), Src(R, 0), Src(C, 0, SX), Src(C, 0, SY)});
    for (u32 row = 0; row < 3; ++row)
        TrnMatAppend(&t, {op(DP3, 3), Dst(R, 1, 1u << row), Src(T, 1 + row), Src(R, 0)});
    for (u32 row = 0; row < 3; ++row)
        TrnMatAppend(&t, {op(MOV, 2), Dst(R, 2, 1u << row), Src(T, 1 + row, SW)});
    TrnMatAppend(&t, {op(DP3, 3), Dst(R, 3, X), Src(R, 1), Src(R, 2)});
    TrnMatAppend(&t, {op(DP3, 3), Dst(R, 3, Y), Src(R, 1), Src(R, 1)});
    TrnMatAppend(&t, {op(RCP, 2), Dst(R, 3, Y), Src(R, 3, SY)});
    TrnMatAppend(&t, {op(MUL, 3), Dst(R, 3, X), Src(R, 3, SX), Src(R, 3, SY)});
    TrnMatAppend(&t, {op(ADD, 3), Dst(R, 3, X), Src(R, 3, SX), Src(R, 3, SX)});
    TrnMatAppend(&t, {op(MAD, 4), Dst(R, 4, XYZ), Src(R, 1), Src(R, 3, SX), Src(R, 2, SWZ, NEG)});
    TrnMatAppend(&t, {op(TEX, 3), Dst(R, 4), Src(R, 4), s1});
    TrnMatAppend(&t, {op(MUL, 3), Dst(R, 4), Src(R, 4), Src(V, 0)});
    TrnMatAppend(&t, {op(MOV, 2), oC0, Src(R, 4), END});
    return t;
}

// The constant names every program is made with, bound to c0.. in order.
inline std::vector<std::string> TrnMatConstantNames () {
    return {"grWorldViewProjT0", "grWorldViewProjT1", "grWorldViewProjT2", "grWorldViewProjT3", "grWorldT0",
            "grWorldT1",         "grWorldT2",         "trnShinyHeight",    "trnShinyStep",      "grZhot",
            "trnShinyStrength",  "grCamera",          "trnShinyScale",     "trnConst0",         "trnNScale"};
}

// The material data's shine pass also reads the fog, after the 15 names:
// c15-c17 the world-view rows and c18 the fog vector (start, end, 1 / (end -
// start), end / (end - start)), as the core's own vertex shaders read them.
inline std::vector<std::string> TrnMatFogConstantNames () {
    std::vector<std::string> names = TrnMatConstantNames();
    names.insert(names.end(), {"grWorldViewT0", "grWorldViewT1", "grWorldViewT2", "grHazeParams"});
    return names;
}

// vs_1_1 of the shine pass over the 15 constants (c0-c3 the clip rows, c4-c6
// the world rows, c7 (k, 0, 0, 0), c8 (-0.472, 17.857141, -2, 3), c9 (0, 0.5,
// 1, 2), c10 the strength, c11 the camera, c12 1 / scale, c13 (1, 0, 0, 0),
// c14 (normal scale, 0, 0, 0)):
//   p = world position (r0); t = clamp((p.z k - 0.472) 17.857141, 0, 1)
//   oD0 = strength (1 - (3 - 2t) t^2)
//   the fog factor: with `fog` (c15-c18 of TrnMatFogConstantNames) the
//   core's linear fog by view depth, (end - depth) / (end - start) with
//   depth = -(the view-space z); without, 1 (the Part's 15 names of the
//   program variants carry no fog range)
//   e = normalize(camera - p) (r2); n = normalize(world rows x normal) (r3)
// without the normal map: oT0 = 2 (n.e) n - e, the reflected eye;
// with it: oT0 = p.xy / scale; the tangent T = normalize(X - (n.X) n) with
// X = trnConst0, the binormal B = T x n, both scaled by the normal scale;
// oT1..oT3 = the rows (T, B, n) of the frame, each with e's component in w.
// The clip position is m4x4 over the world-view-projection rows, as the
// core's own vertex shaders make it, so the pass meets the base pass's depth.
inline std::vector<u32> TrnMatShineVertexTokens (bool normalMap, bool fog = false) {
    using namespace Sm1;
    std::vector<u32> t = {0xFFFE0101};
    TrnMatAppend(&t, Dcl(POSITION, 0, 0));
    TrnMatAppend(&t, Dcl(NORMAL, 0, 3));
    TrnMatAppend(&t, {M4X4, Dst(RAST, 0), Src(V, 0), Src(C, 0)});
    for (u32 i = 0; i < 3; ++i)
        TrnMatAppend(&t, {DP4, Dst(R, 0, 1u << i), Src(V, 0), Src(C, 4 + i)});
    // The fade; an instruction of vs_1_1 reads one constant register, so
    // the step's four values go through r6.
    TrnMatAppend(&t, {MOV, Dst(R, 6), Src(C, 8)});
    TrnMatAppend(&t, {MAD, Dst(R, 1, X), Src(R, 0, SZ), Src(C, 7, SX), Src(R, 6, SX)});
    TrnMatAppend(&t, {MUL, Dst(R, 1, X), Src(R, 1, SX), Src(R, 6, SY)});
    TrnMatAppend(&t, {MAX, Dst(R, 1, X), Src(R, 1, SX), Src(C, 9, SX)});
    TrnMatAppend(&t, {MIN, Dst(R, 1, X), Src(R, 1, SX), Src(C, 9, SZ)});
    TrnMatAppend(&t, {MAD, Dst(R, 1, Y), Src(R, 1, SX), Src(R, 6, SZ), Src(R, 6, SW)});
    TrnMatAppend(&t, {MUL, Dst(R, 1, Z), Src(R, 1, SX), Src(R, 1, SX)});
    TrnMatAppend(&t, {MUL, Dst(R, 1, Y), Src(R, 1, SY), Src(R, 1, SZ)});
    TrnMatAppend(&t, {ADD, Dst(R, 1, Y), Src(C, 9, SZ), Src(R, 1, SY, NEG)});
    TrnMatAppend(&t, {MUL, Dst(ATTR, 0), Src(R, 1, SY), Src(C, 10)});
    if (fog) {
        // The shine is added over ground the base pass already fogged: it
        // fades with the same factor (its pass fogs towards black).
        TrnMatAppend(&t, {DP4, Dst(R, 7, Z), Src(V, 0), Src(C, 17)});
        TrnMatAppend(&t, {MAD, Dst(RAST, 1, X), Src(R, 7, SZ, NEG), Src(C, 18, SZ), Src(C, 18, SW)});
    } else {
        TrnMatAppend(&t, {MOV, Dst(RAST, 1, X), Src(C, 9, SZ)});
    }
    // The eye vector and the world normal.
    TrnMatAppend(&t, {ADD, Dst(R, 2, XYZ), Src(C, 11), Src(R, 0, SWZ, NEG)});
    TrnMatAppend(&t, {DP3, Dst(R, 2, W), Src(R, 2), Src(R, 2)});
    TrnMatAppend(&t, {RSQ, Dst(R, 2, W), Src(R, 2, SW)});
    TrnMatAppend(&t, {MUL, Dst(R, 2, XYZ), Src(R, 2), Src(R, 2, SW)});
    for (u32 i = 0; i < 3; ++i)
        TrnMatAppend(&t, {DP3, Dst(R, 3, 1u << i), Src(V, 3), Src(C, 4 + i)});
    TrnMatAppend(&t, {DP3, Dst(R, 3, W), Src(R, 3), Src(R, 3)});
    TrnMatAppend(&t, {RSQ, Dst(R, 3, W), Src(R, 3, SW)});
    TrnMatAppend(&t, {MUL, Dst(R, 3, XYZ), Src(R, 3), Src(R, 3, SW)});
    if (!normalMap) {
        TrnMatAppend(&t, {DP3, Dst(R, 4, X), Src(R, 3), Src(R, 2)});
        TrnMatAppend(&t, {ADD, Dst(R, 4, X), Src(R, 4, SX), Src(R, 4, SX)});
        TrnMatAppend(&t, {MAD, Dst(OT, 0, XYZ), Src(R, 3), Src(R, 4, SX), Src(R, 2, SWZ, NEG)});
        t.push_back(END);
        return t;
    }
    TrnMatAppend(&t, {MUL, Dst(OT, 0, XY), Src(R, 0), Src(C, 12)});
    TrnMatAppend(&t, {DP3, Dst(R, 4, W), Src(R, 3), Src(C, 13)});
    TrnMatAppend(&t, {MAD, Dst(R, 4, XYZ), Src(R, 3, SWZ, NEG), Src(R, 4, SW), Src(C, 13)});
    TrnMatAppend(&t, {DP3, Dst(R, 4, W), Src(R, 4), Src(R, 4)});
    TrnMatAppend(&t, {RSQ, Dst(R, 4, W), Src(R, 4, SW)});
    TrnMatAppend(&t, {MUL, Dst(R, 4, XYZ), Src(R, 4), Src(R, 4, SW)});
    TrnMatAppend(&t, {MUL, Dst(R, 5, XYZ), Src(R, 4, SYZX), Src(R, 3, SZXY)});
    TrnMatAppend(&t, {MAD, Dst(R, 5, XYZ), Src(R, 4, SZXY, NEG), Src(R, 3, SYZX), Src(R, 5)});
    TrnMatAppend(&t, {MUL, Dst(R, 4, XYZ), Src(R, 4), Src(C, 14, SX)});
    TrnMatAppend(&t, {MUL, Dst(R, 5, XYZ), Src(R, 5), Src(C, 14, SX)});
    for (u32 row = 0; row < 3; ++row) {
        const u32 lane = row * 0x55;   // the swizzle that replicates component `row`
        TrnMatAppend(&t, {MOV, Dst(OT, 1 + row, X), Src(R, 4, lane)});
        TrnMatAppend(&t, {MOV, Dst(OT, 1 + row, Y), Src(R, 5, lane)});
        TrnMatAppend(&t, {MOV, Dst(OT, 1 + row, Z), Src(R, 3, lane)});
        TrnMatAppend(&t, {MOV, Dst(OT, 1 + row, W), Src(R, 2, lane)});
    }
    t.push_back(END);
    return t;
}

// The shine pass's vertex program as the material data binds it.
inline Dx9sBoundProgram TrnMatDataShineVertex (bool normalMap) {
    return Dx9sBindProgram(TrnMatShineVertexTokens(normalMap, true), TrnMatFogConstantNames());
}

// In the order of TrnMatProgram.
inline std::vector<std::string> TrnMatPrograms () {
    return {TrnMatTokenBytes(TrnMatProgramPixelTokens(true)), TrnMatTokenBytes(TrnMatProgramPixelTokens(false)),
            TrnMatTokenBytes(TrnMatShinePixelTokens(true)),   TrnMatTokenBytes(TrnMatShinePixelTokens(false)),
            TrnMatTokenBytes(TrnMatShineVertexTokens(true)),  TrnMatTokenBytes(TrnMatShineVertexTokens(false))};
}

//============================================================================
// Material data
//============================================================================
// What a data variant draws and from which textures.
struct TrnMatDataShape {
    bool hi;
    bool mode4;
    u32  shine;   // 0 none, 1 the cube map alone, 2 with the normal map
};

inline TrnMatDataShape TrnMatShapeOf (u32 which) {
    switch (which) {
        case TRN_MAT_DATA_HI: return {true, false, 0};
        case TRN_MAT_DATA_LO: return {false, false, 0};
        case TRN_MAT_DATA_HI_SHINY_NORMAL: return {true, false, 2};
        case TRN_MAT_DATA_LO_SHINY_NORMAL: return {false, false, 2};
        case TRN_MAT_DATA_HI_SHINY: return {true, false, 1};
        case TRN_MAT_DATA_LO_SHINY: return {false, false, 1};
        case TRN_MAT_DATA_HI_MODE4: return {true, true, 0};
        default: return {false, true, 0};
    }
}

// The textures the material takes: the base pass's (atlas x3 and the light
// map, or the chunk texture and the light map), then the normal map and the
// cube map of a shine.
inline u32 TrnMatTextureCount (const TrnMatDataShape & s) {
    return (s.hi ? 4 : 2) + s.shine;
}

// Sampler blocks (state mask, then values in state order): D3DSAMP_ADDRESSU
// 1, ADDRESSV 2 clamped (3), as every terrain stage is; MAGFILTER 5,
// MINFILTER 6, MIPFILTER 7 linear (2). The normal map repeats over the
// ground and the cube map has no edge, so theirs only filter.
inline std::vector<u32> TrnMatClampBlock () {
    return {(1u << 1) | (1u << 2) | (1u << 5) | (1u << 6) | (1u << 7), 3, 3, 2, 2, 2};
}
inline std::vector<u32> TrnMatFilterBlock () {
    return {(1u << 5) | (1u << 6) | (1u << 7), 2, 2, 2};
}

// D3DRS_SRCBLEND 19, DESTBLEND 20, ALPHABLENDENABLE 27.
inline std::vector<u32> TrnMatBlend (u32 source, u32 dest) {
    return {(1u << 19) | (1u << 20) | (1u << 27), 0, source, dest, 1};
}

// A pass flag of the chunk: the pass fogs towards black, so that an added
// pass adds no fog colour of its own.
#define TRN_MAT_PASS_FOG_BLACK 0x80u

inline std::string TrnMatData (u32 which, bool alt) {
    using namespace Sm1;
    const TrnMatDataShape s        = TrnMatShapeOf(which);
    const u32             textures = TrnMatTextureCount(s);
    const u32             base     = s.hi ? 4 : 2;   // the base pass's textures
    MatfHeader            header;
    header.texArrayRange = s.hi ? 4 : 1;
    header.textures      = textures;
    header.sortCode      = 0;   // sort group 1, as the terrain's other variants
    header.typeMask      = s.shine ? 1u << (textures - 1) : 0;   // the cube map
    for (u32 & mask : header.masks)
        mask = (1u << textures) - 1;

    Dx9sChunkDef chunk;
    chunk.programs.push_back({TrnMatDataPixelTokens(s.hi, alt), TrnMatDataPixelConstants()});

    // The base pass: the core's own vertex shader gives the coordinate sets
    // (atlas layers 0, 1, 2 and the light map's 3; distant chunks set 0 for
    // both) and the haze; no lighting, the pixel program lights.
    Dx9sPassDef basePass;
    for (u32 n = 0; n < base; ++n) {
        chunk.stageDefs.push_back({(i32)n, TrnMatClampBlock()});
        basePass.stages.push_back(n);
        basePass.layerFlags.push_back(s.hi ? n : 0);
        basePass.layerSources.push_back(0xFFFFFFFF);
    }
    Dx9sTechDef tech;
    tech.name   = "lit";
    tech.ps     = 0x101;
    tech.passes = {basePass};

    if (s.mode4) {
        // Mode 4 then lays the constant grey over the ground at half its
        // alpha (D3DBLEND_SRCALPHA 5, INVSRCALPHA 6): half way to grey.
        chunk.programs.push_back({TrnMatGreyPixelTokens(), {}});
        Dx9sPassDef grey;
        grey.pixel       = 1;
        grey.renderBlock = TrnMatBlend(5, 6);
        tech.passes.push_back(grey);
    }
    std::vector<Dx9sTechDef> techs = {tech};
    if (s.shine) {
        // The shine is added over the base pass (D3DBLEND_ONE 2, ONE 2) with
        // its own vertex program, fogged as the base pass is.
        const bool             normal = s.shine == 2;
        const Dx9sBoundProgram vertex = TrnMatDataShineVertex(normal);
        const u32              first  = (u32)chunk.programs.size();
        chunk.programs.push_back({vertex.tokens, vertex.consts});
        chunk.programs.push_back({TrnMatShinePixelTokens(normal), {}});
        Dx9sPassDef shine;
        shine.pixel       = first + 1;
        shine.vertex      = first;
        shine.renderBlock = TrnMatBlend(2, 2);
        shine.flags       = TRN_MAT_PASS_FOG_BLACK;
        const u32 stage   = (u32)chunk.stageDefs.size();
        chunk.stageDefs.push_back({(i32)base, TrnMatFilterBlock()});
        if (normal) {
            // The normal map at stage 0, its texture again at the two stages
            // that only carry the frame's rows, the cube map at stage 3.
            chunk.stageDefs.push_back({(i32)base + 1, TrnMatFilterBlock()});
            shine.stages = {stage, stage, stage, stage + 1};
        } else {
            shine.stages = {stage};
        }
        for (size_t n = 0; n < shine.stages.size(); ++n) {
            shine.layerFlags.push_back(0);
            shine.layerSources.push_back(0xFFFFFFFF);
        }
        techs[0].vs = 0x101;
        techs[0].passes.push_back(shine);
        if (normal) {
            // First, for devices of pixel programs 2.0 (and back-ends that
            // translate programs, which have no texm3x3 of their own): the
            // same passes, the shine's lookup written out with the normal
            // map at stage 0 and the cube map at stage 1.
            Dx9sTechDef two = techs[0];
            two.name        = "lit20";
            two.ps          = 0x200;
            chunk.programs.push_back({TrnMatShinePixelTokens20(), {}});
            two.passes.back().pixel  = (u32)chunk.programs.size() - 1;
            two.passes.back().stages = {stage, stage + 1};
            two.passes.back().layerFlags.resize(2);
            two.passes.back().layerSources.resize(2);
            techs.insert(techs.begin(), two);
        }
    }
    chunk.techs = techs;

    // Devices without programs draw the atlas layers over one another by
    // alpha (file operations 0 load, 6 blend), or the chunk texture, clamped
    // (file stage flags 0xC0), unlit, like the layer variants.
    std::vector<MatfLayer> layers;
    for (u32 n = 0; n < (s.hi ? 3u : 1u); ++n)
        layers.push_back({n ? 6u : 0u, (i32)n, -1, 0xC0, (i32)n});
    return MatfFile({{"GRMT", MatfGrmt(header)}, {"GRSN", MatfGrsn(layers)}, {"DX9S", Dx9sWrite(chunk)}});
}

// Every data variant, plain then alternate, in the order of TrnMatData.
inline std::vector<std::string> TrnMatDatas () {
    std::vector<std::string> out;
    for (u32 which = 0; which < TRN_MAT_DATAS; ++which) {
        out.push_back(TrnMatData(which, false));
        out.push_back(TrnMatData(which, true));
    }
    return out;
}
