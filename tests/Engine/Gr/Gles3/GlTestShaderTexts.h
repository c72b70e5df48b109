// GlTestShaderTexts: bytecode written from the published token layout, and the GLSL ES texts the translator makes
// of every generated vertex shader, the post-processing passes' shaders and the tests' own programs.
#pragma once

#include "Engine/Gr/Gles3/GlShaderGlsl.h"

#include "Base/Rtl/Array.h"
#include "Engine/Gr/Dx9/Dx9ShaderGen.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Gr/GrMatFile.h"
#include "Engine/Services/PostProc/GrPostProc.h"
#include "../GrTestShaderRecords.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>
#include <string>
#include <vector>

namespace GlTestShaderTexts {

//============================================================================
// Tokens
//============================================================================
enum {
    T_TEMP     = 0,
    T_INPUT    = 1,
    T_CONST    = 2,
    T_ADDR     = 3,
    T_RAST     = 4,
    T_ATTR     = 5,
    T_TEXOUT   = 6,
    T_COLOROUT = 8,
    T_SAMPLER  = 10
};

static const u32 kVs11 = 0xFFFE0101, kVs30 = 0xFFFE0300, kPs11 = 0xFFFF0101, kPs20 = 0xFFFF0200;
static const u32 kEnd = 0x0000FFFF;

inline u32 Reg (u32 type, u32 number) {
    return 0x80000000u | (type & 7) << 28 | (type & 0x18) << 8 | number;
}
// Destination with mask bits (x = 1 ... w = 8), result modifier and shift.
inline u32 Dst (u32 type, u32 number, u32 mask = 0xF, u32 saturate = 0, u32 shift = 0) {
    return Reg(type, number) | mask << 16 | saturate << 20 | shift << 24;
}
// Source with swizzle letters (0 x ... 3 w) and modifier.
inline u32 Src (u32 type, u32 number, const char * swz = "xyzw", u32 mod = 0) {
    u32 bits = 0;
    for (int i = 0; i < 4; ++i)
        bits |= (u32)(strchr("xyzw", swz[i]) - "xyzw") << (2 * i);
    return Reg(type, number) | bits << 16 | mod << 24;
}
// Instruction tokens of shader model 2 and up carry their length in tokens.
inline u32 L0 (u32 opcode) {
    return opcode;
}
inline u32 L5 (u32 opcode) {
    return 0x05000000 | opcode;
}
inline u32 Dcl (u32 usage, u32 index = 0) {
    return 0x80000000u | index << 16 | usage;
}

struct GlslXlatProgram {
    std::vector<u32>         tokens;
    std::vector<std::string> names;
    std::vector<u32>         ranges;
    u32                      fvf      = GR_FVF_POSITION;
    u32                      flipMask = 0;
    u32                      projMask = 0;
};

// Translates through a buffer of exactly the program's size.
inline bool GlslXlatRun (const GlslXlatProgram & p, std::string * text) {
    std::vector<const char *> names;
    for (const std::string & n : p.names)
        names.push_back(n.c_str());
    GlShaderGlslInput in = {};
    in.tokens            = p.tokens.data();
    in.tokenCount        = (u32)p.tokens.size();
    in.constCount        = (u32)names.size();
    in.constNames        = names.data();
    in.constRanges       = p.ranges.data();
    in.fvf               = p.fvf;
    in.flipMask          = p.flipMask;
    in.projMask          = p.projMask;
    TArray<char> out;
    bool         ok = GlShaderGlslTranslate(in, &out);
    *text           = ok ? std::string(out.Data()) : std::string();
    return ok;
}

//============================================================================
// The texts
//============================================================================
struct GlTestShaderText {
    std::string name;       // the file name the validator step reads (its suffix gives the stage)
    std::string source;     // what it was made from, for reports
    bool        fragment;   // the version token's stage
    bool        translated; // false when the translator refused the bytecode (text empty)
    std::string text;
};

inline std::string GlTestTextHex (u32 value) {
    char text[16];
    snprintf(text, sizeof(text), "0x%x", value);
    return text;
}

inline void GlTestTextAdd (std::vector<GlTestShaderText> * out, const std::string & name, const std::string & source,
                           const GlslXlatProgram & p) {
    GlTestShaderText t;
    t.name       = name;
    t.source     = source;
    t.fragment   = !p.tokens.empty() && GlShaderGlslIsFragment(p.tokens[0]);
    t.translated = GlslXlatRun(p, &t.text);
    out->push_back(t);
}

// The Direct3D vertex-format word the generator reads, and the graphics
// core's word for the same components.
struct GlTestGenFormat {
    u32      d3dFvf;
    u32      grFvf;
    unsigned bones;
};

inline void GlTestTextGenerated (std::vector<GlTestShaderText> * out, u32 key, const GlTestGenFormat & format,
                                 const std::vector<u32> & texGen) {
    TArray<u32> tokens, map;
    if (!Dx9ShaderGenBuild(&tokens, &map, key, format.d3dFvf, (unsigned)texGen.size(), texGen.data(), format.bones))
        return; // a refused key: the caller reduces it
    GlslXlatProgram p;
    p.tokens.assign(tokens.Data(), tokens.Data() + tokens.Count());
    for (unsigned i = 0; i + 1 < map.Count(); i += 2) {
        p.names.push_back(g_shaderConstNames[map[i]]);
        p.ranges.push_back(map[i + 1]);
    }
    p.fvf = format.grFvf;
    char name[32];
    snprintf(name, sizeof(name), "gen%05u.vert", (unsigned)out->size());
    std::string source = "key " + GlTestTextHex(key) + ", format " + GlTestTextHex(format.d3dFvf) + ", bones " +
                         std::to_string(format.bones) + ", texGen {";
    for (size_t i = 0; i < texGen.size(); ++i)
        source += (i ? ", " : " ") + GlTestTextHex(texGen[i]) + (i + 1 == texGen.size() ? " " : "");
    source += "}";
    GlTestTextAdd(out, name, source, p);
}

// The generator's keys over its formats: every light count with every
// switch and haze mode, and every coordinate generation word on two formats.
inline std::vector<GlTestShaderText> GlTestTextsGenerated () {
    std::vector<GlTestShaderText> out;
    const u32             pos = GR_FVF_POSITION, skin = GR_FVF_POSITION | GR_FVF_GROUP, tc = GR_FVF_TEXCOORD0;
    const GlTestGenFormat formats[] = {
        { 0x2 | 0x10 | 0x200, pos | GR_FVF_NORMAL | tc | tc << 1, 0 },
        { 0x8006 | 0x10 | 0x100, skin | GR_FVF_NORMAL | tc, 4 },
        { 0x2 | 0x40000 | 0x10 | 0x20000 | 0x100, pos | GR_FVF_TANGENT_FRAME | tc, 0 },
        { 0x8006 | 0x40000 | 0x10, skin | GR_FVF_TANGENT_FRAME, 2 },
        { 0x2 | 0x40 | 0x100, pos | GR_FVF_DIFFUSE | tc, 0 },
        { 0x2, pos, 0 },
        { 0x2 | 0x10 | 0x30000 | 0x200, pos | GR_FVF_NORMAL | GR_FVF_TANGENT | GR_FVF_BITANGENT | tc | tc << 1, 0 },
    };
    const u32 d = SHADER_KEY_DIFFUSE, u = SHADER_KEY_DUAL_LIGHTING, f = SHADER_KEY_FACING, w = SHADER_KEY_WRAP,
              h          = SHADER_KEY_HALF;
    const u32 switches[] = { 0, d, u, d | u, d | f, d | u | w | h, u | f | w, d | h, d | u | f | w | h };
    for (unsigned n = 0; n < 8; n += 3)
        for (u32 sw : switches)
            for (unsigned haze = 0; haze < 3; ++haze)
                for (const GlTestGenFormat & format : formats) {
                    GlTestTextGenerated(&out, n | haze << 6 | sw, format, {});
                    GlTestTextGenerated(&out, (7 - n) << 3 | haze << 6 | sw, format, {});
                    GlTestTextGenerated(&out, n | (7 - n) << 3 | haze << 6 | sw, format, { 0, 13 });
                }
    const u32 flags[] = { 0,
                          0x100,
                          0x200,
                          0x400,
                          0x2000,
                          0x8000,
                          0x10000,
                          0x20000,
                          0x60000,
                          0x2000 | 0x400 | 0x8000,
                          0x2000 | 0x10000 | 0x100,
                          0x20000 | 0x8000,
                          0x20000 | 0x400 };
    for (const GlTestGenFormat & format : { formats[6], formats[3] }) {
        for (u32 index = 0; index < 16; ++index)
            for (u32 space = 0; space < 4; ++space)
                for (u32 flag : flags)
                    GlTestTextGenerated(&out, 1 | 1 << 3 | d, format, { index | space << 4 | flag });
        GlTestTextGenerated(&out, 2 | 2 << 3 | 1 << 6 | u | f, format,
                            { 0x8019, 0x10029, 0x1002A, 0x2000 | 0x31, 0x400 | 0x2B, 0x100 | 0x1C, 0x20000 | 0x0D });
    }
    return out;
}

// Pixel shaders of every lookup form, and shader model 2 and 3 forms: loops,
// branches, derivatives and lookups by level.
inline std::vector<GlTestShaderText> GlTestTextsPrograms () {
    std::vector<GlTestShaderText> out;
    const struct {
        const char *     name;
        std::vector<u32> tokens;
        u32              flip, proj;
    } pixels[] = {
        { "ps11_modulate",
          { kPs11, 66, Dst(T_ADDR, 0), 66, Dst(T_ADDR, 1), 5, Dst(T_TEMP, 0), Src(T_ADDR, 0), Src(T_ADDR, 1), 4,
            Dst(T_TEMP, 0, 8, 1), Src(T_INPUT, 0, "wwww"), Src(T_ADDR, 0, "wwww"), Src(T_INPUT, 1, "wwww", 6), kEnd },
          2,
          1 },
        { "ps11_bump",
          { kPs11, 66, Dst(T_ADDR, 0), 67, Dst(T_ADDR, 1), Src(T_ADDR, 0), 1, Dst(T_TEMP, 0), Src(T_ADDR, 1), kEnd },
          0,
          0 },
        { "ps11_cnd",
          { kPs11, 1, Dst(T_TEMP, 1), Src(T_INPUT, 0), 80, Dst(T_TEMP, 0), Src(T_TEMP, 1), Src(T_INPUT, 0),
            Src(T_INPUT, 1), kEnd },
          0,
          0 },
        { "ps14_texld",
          { 0xFFFF0104, 66, Dst(T_TEMP, 0), Src(T_ADDR, 0), 64, Dst(T_TEMP, 1), Src(T_ADDR, 1), 88, Dst(T_TEMP, 0),
            Src(T_TEMP, 1), Src(T_TEMP, 0), Src(T_INPUT, 0), kEnd },
          1,
          0 },
        { "ps20_texld",
          { kPs20, 0x02000000 | 31, 0x80000000, Dst(T_ADDR, 0), 0x02000000 | 31, 0x80000000 | 2u << 27,
            Dst(T_SAMPLER, 0), 0x03000000 | 66, Dst(T_TEMP, 0), Src(T_ADDR, 0), Src(T_SAMPLER, 0), 0x03010000 | 66,
            Dst(T_TEMP, 1), Src(T_ADDR, 0), Src(T_SAMPLER, 0), 0x02000000 | 1, Dst(T_COLOROUT, 0), Src(T_TEMP, 1),
            kEnd },
          1,
          0 },
    };
    for (const auto & ps : pixels) {
        GlslXlatProgram p;
        p.tokens   = ps.tokens;
        p.flipMask = ps.flip;
        p.projMask = ps.proj;
        GlTestTextAdd(&out, std::string(ps.name) + ".frag", ps.name, p);
    }

    const u32 L1 = 0x01000000, L2 = 0x02000000, L3 = 0x03000000, L4 = 0x04000000;
    const u32 f1 = 0x3F800000, f0 = 0;
    const struct {
        const char *     name;
        std::vector<u32> tokens;
    } models[] = {
        { "vs20_flow.vert",
          { 0xFFFE0200,
            L2 | 31,
            Dcl(0),
            Dst(T_INPUT, 0),
            L2 | 31,
            Dcl(3),
            Dst(T_INPUT, 3),
            L5(48),
            Dst(7, 0),
            3,
            0,
            0,
            0,
            L4 | 4,
            Dst(T_TEMP, 0),
            Src(T_INPUT, 3),
            Src(T_CONST, 4),
            Src(T_CONST, 5),
            L1 | 38,
            Src(7, 0),
            L3 | 2,
            Dst(T_TEMP, 0),
            Src(T_TEMP, 0),
            Src(T_CONST, 5),
            L0(39),
            L2 | 1u << 16 | 41,
            Src(T_TEMP, 0, "xxxx"),
            Src(T_CONST, 5, "yyyy"),
            L2 | 36,
            Dst(T_TEMP, 1, 7),
            Src(T_TEMP, 0),
            L0(42),
            L3 | 33,
            Dst(T_TEMP, 1, 7),
            Src(T_TEMP, 0),
            Src(T_INPUT, 3),
            L0(43),
            L3 | 32,
            Dst(T_TEMP, 2, 1),
            Src(T_TEMP, 0, "xxxx", 11),
            Src(T_CONST, 5, "zzzz"),
            L2 | 35,
            Dst(T_ATTR, 0),
            Src(T_TEMP, 1),
            L3 | 20,
            Dst(T_RAST, 0),
            Src(T_INPUT, 0),
            Src(T_CONST, 0),
            L2 | 19,
            Dst(T_TEXOUT, 0, 3),
            Src(T_TEMP, 2, "xxxx"),
            L2 | 1,
            Dst(T_RAST, 2, 1),
            Src(T_TEMP, 2, "xxxx"),
            kEnd } },
        { "ps20_math.frag",
          { kPs20,
            L2 | 31,
            0x80000000,
            Dst(T_ADDR, 0),
            L2 | 31,
            0x80000000,
            Dst(T_INPUT, 0),
            L2 | 31,
            0x80000000 | 2u << 27,
            Dst(T_SAMPLER, 0),
            L2 | 31,
            0x80000000 | 4u << 27,
            Dst(T_SAMPLER, 1),
            L5(81),
            Dst(T_CONST, 7),
            f1,
            f0,
            f1,
            f1,
            L3 | 66,
            Dst(T_TEMP, 0),
            Src(T_ADDR, 0),
            Src(T_SAMPLER, 0),
            L3 | 66,
            Dst(T_TEMP, 1),
            Src(T_ADDR, 0),
            Src(T_SAMPLER, 1),
            L4 | 90,
            Dst(T_TEMP, 2, 1),
            Src(T_TEMP, 0),
            Src(T_TEMP, 1),
            Src(T_CONST, 7, "wwww"),
            L4 | 88,
            Dst(T_TEMP, 3),
            Src(T_TEMP, 2, "xxxx", 1),
            Src(T_TEMP, 0),
            Src(T_TEMP, 1),
            L4 | 18,
            Dst(T_TEMP, 3),
            Src(T_INPUT, 0, "wwww"),
            Src(T_TEMP, 3),
            Src(T_CONST, 7),
            L1 | 65,
            Dst(T_TEMP, 1),
            L2 | 6,
            Dst(T_TEMP, 4, 1),
            Src(T_CONST, 7, "wwww"),
            L2 | 37,
            Dst(T_TEMP, 4, 3),
            Src(T_TEMP, 4, "xxxx"),
            L2 | 91,
            Dst(T_TEMP, 5),
            Src(T_TEMP, 3),
            L2 | 92,
            Dst(T_TEMP, 6),
            Src(T_TEMP, 3),
            L3 | 2,
            Dst(T_TEMP, 3),
            Src(T_TEMP, 5),
            Src(T_TEMP, 6),
            L2 | 1,
            Dst(T_COLOROUT, 0, 0xF, 1),
            Src(T_TEMP, 3),
            kEnd } },
        { "vs30_texldl.vert",
          { kVs30,
            L2 | 31,
            Dcl(0),
            Dst(T_INPUT, 0),
            L2 | 31,
            Dcl(5),
            Dst(T_INPUT, 1),
            L2 | 31,
            0x80000000 | 2u << 27,
            Dst(T_SAMPLER, 0),
            L2 | 31,
            Dcl(0),
            Dst(T_TEXOUT, 0),
            L2 | 31,
            Dcl(10),
            Dst(T_TEXOUT, 1),
            L3 | 95,
            Dst(T_TEMP, 0),
            Src(T_INPUT, 1),
            Src(T_SAMPLER, 0),
            L2 | 1,
            Dst(T_TEXOUT, 1),
            Src(T_TEMP, 0),
            L2 | 1,
            Dst(T_TEXOUT, 0),
            Src(T_INPUT, 0),
            kEnd } },
    };
    for (const auto & model : models) {
        GlslXlatProgram p;
        p.tokens = model.tokens;
        p.names  = { "grWorldViewProj", "grLight" };
        p.ranges = { 0 | 4u << 16, 4 | 2u << 16 };
        p.fvf    = GR_FVF_POSITION | GR_FVF_NORMAL | GR_FVF_TEXCOORD0;
        GlTestTextAdd(&out, model.name, model.name, p);
    }
    return out;
}

// The post-processing passes' own shaders: each material file holds a pixel
// and a vertex shader.
inline std::vector<GlTestShaderText> GlTestTextsPostProc () {
    std::vector<GlTestShaderText> out;
    for (u32 pass = 0; pass < POST_PASSES; ++pass) {
        u32          bytes = 0;
        const void * data  = PostProcPassData(pass, &bytes);
        const void * chunk = IGrMatFindChunkInBytes(data, bytes, GR_MATFILE_CHUNK_DX9S);
        EXPECT_NE(chunk, nullptr) << "pass " << pass;
        if (!chunk)
            continue;
        std::vector<GrTestShaderView> shaders = GrTestShaderRecords(chunk);
        EXPECT_FALSE(shaders.empty()) << "pass " << pass;
        for (size_t i = 0; i < shaders.size(); ++i) {
            GlslXlatProgram p;
            p.tokens = shaders[i].tokens;
            p.names  = shaders[i].names;
            p.ranges = shaders[i].registers;
            p.fvf    = GR_FVF_POSITION | GR_FVF_TEXCOORD0;
            char name[32];
            snprintf(name, sizeof(name), "post%02u_%u.%s", pass, (unsigned)i,
                     !p.tokens.empty() && GlShaderGlslIsFragment(p.tokens[0]) ? "frag" : "vert");
            GlTestTextAdd(&out, name, "post-processing pass " + std::to_string(pass) + " shader " + std::to_string(i),
                          p);
        }
    }
    return out;
}

} // namespace GlTestShaderTexts
