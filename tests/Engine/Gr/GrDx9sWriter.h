// GrDx9sWriter: precompiled shader chunks (DX9S) of material files written by their byte layout, for the
// tests of both back-ends.
#pragma once

#include "Base/Rtl/Types.h"
#include "Engine/Gr/GrMatFileWriter.h"

#include <string.h>

#include <string>
#include <utility>
#include <vector>

struct Dx9sStageDef {
    i32              layer;
    std::vector<u32> block;     // mask, then values; empty: no block
};

struct Dx9sProgram {
    std::vector<u32>                          tokens;
    std::vector<std::pair<u32, std::string>> consts;     // register | count << 16, name
};

struct Dx9sPassDef {
    std::vector<u32> renderBlock;   // two masks, then values; empty: none
    std::vector<u32> stages;        // stage definition indexes
    u32              pixel  = 0;
    u32              vertex = 0xFFFFFFFF;
    std::vector<u32> layerFlags;
    std::vector<u32> layerSources;
    u32              lightKey = 0;
    u32              flags    = 0;
};

struct Dx9sTechDef {
    std::string             name;
    u16                     ps = 0, vs = 0;
    std::vector<Dx9sPassDef> passes;
};

struct Dx9sChunkDef {
    std::vector<Dx9sStageDef> stageDefs;
    std::vector<Dx9sProgram>  programs;
    std::vector<Dx9sTechDef>  techs;
};

// The chunk's data (what follows its tag and size), every offset counted from its own word.
inline std::string Dx9sWrite (const Dx9sChunkDef & c) {
    MatfBytes w;
    w.U32((u32)c.stageDefs.size()); w.U32(0);
    w.U32((u32)c.programs.size());  w.U32(0);
    w.U32((u32)c.techs.size());     w.U32(0);

    w.Link(4, w.Pos());
    size_t table = w.Pos();
    for (size_t i = 0; i < c.stageDefs.size(); ++i)
        w.U32(0);
    for (size_t i = 0; i < c.stageDefs.size(); ++i) {
        const Dx9sStageDef & d = c.stageDefs[i];
        size_t rec = w.Pos();
        w.Link(table + 4 * i, rec);
        w.U32((u32)d.layer); w.U32((u32)d.block.size()); w.U32(0);
        w.Link(rec + 8, w.Pos());
        for (u32 v : d.block)
            w.U32(v);
    }

    w.Link(12, w.Pos());
    table = w.Pos();
    for (size_t i = 0; i < c.programs.size(); ++i)
        w.U32(0);
    for (size_t i = 0; i < c.programs.size(); ++i) {
        const Dx9sProgram & p = c.programs[i];
        size_t rec = w.Pos();
        w.Link(table + 4 * i, rec);
        w.U32(0); w.U32(0); w.U32((u32)p.tokens.size()); w.U32(0); w.U32((u32)p.consts.size()); w.U32(0); w.U32(0);
        w.Link(rec + 12, w.Pos());
        for (u32 t : p.tokens)
            w.U32(t);
        w.Link(rec + 20, w.Pos());
        for (auto & k : p.consts)
            w.U32(k.first);
        w.Link(rec + 24, w.Pos());
        size_t names = w.Pos();
        for (size_t k = 0; k < p.consts.size(); ++k)
            w.U32(0);
        for (size_t k = 0; k < p.consts.size(); ++k) {
            w.Link(names + 4 * k, w.Pos());
            w.Str(p.consts[k].second.c_str());
        }
        w.Align();
        w.Put(rec + 4, (u32)(w.Pos() - rec - 8));
    }

    w.Link(20, w.Pos());
    table = w.Pos();
    for (size_t i = 0; i < c.techs.size(); ++i)
        w.U32(0);
    for (size_t i = 0; i < c.techs.size(); ++i) {
        const Dx9sTechDef & t = c.techs[i];
        size_t rec = w.Pos();
        w.Link(table + 4 * i, rec);
        w.Tag("TECH"); w.U32(0); w.U32(0); w.U32(0); w.U32((u32)t.passes.size()); w.U32(0);
        w.U16(t.ps); w.U16(t.vs);
        w.Link(rec + 8, w.Pos());
        w.Str(t.name.c_str());
        w.Align();
        w.Link(rec + 20, w.Pos());
        size_t passTable = w.Pos();
        for (size_t p = 0; p < t.passes.size(); ++p)
            w.U32(0);
        for (size_t p = 0; p < t.passes.size(); ++p) {
            const Dx9sPassDef & d = t.passes[p];
            size_t prec = w.Pos();
            w.Link(passTable + 4 * p, prec);
            w.Tag("PASS"); w.U32(0); w.U32((u32)d.renderBlock.size()); w.U32(0); w.U32((u32)d.stages.size()); w.U32(0);
            w.U32(d.pixel); w.U32(d.vertex); w.U32((u32)d.layerFlags.size()); w.U32(0); w.U32(0);
            w.U32(d.lightKey); w.U32(d.flags);
            w.Link(prec + 12, w.Pos());
            for (u32 v : d.renderBlock)
                w.U32(v);
            w.Link(prec + 20, w.Pos());
            for (u32 v : d.stages)
                w.U32(v);
            w.Link(prec + 36, w.Pos());
            for (u32 v : d.layerFlags)
                w.U32(v);
            w.Link(prec + 40, w.Pos());
            for (u32 v : d.layerSources)
                w.U32(v);
        }
    }
    return w.bytes;
}

//============================================================================
// Shader model 1 token streams
//============================================================================
namespace Sm1 {

// Register files of the 1.x token stream.
enum : u32 { R = 0, V = 1, C = 2, T = 3, RAST = 4, ATTR = 5, OT = 6 };
// Write masks and swizzles.
enum : u32 { X = 0x1, Y = 0x2, Z = 0x4, W = 0x8, XY = 0x3, XYZ = 0x7, XYZW = 0xF };
enum : u32 { SWZ = 0xE4, SX = 0x00, SY = 0x55, SZ = 0xAA, SW = 0xFF, SYZX = 0xC9, SZXY = 0xD2 };
// Source modifiers.
enum : u32 { NONE = 0, NEG = 1, BX2 = 4, COMP = 6 };
// Result modifiers of a destination: saturate, and the scales x2 and d2.
enum : u32 { SAT = 0x100000, X2 = 0x1000000, D2 = 0xF000000 };
// Opcodes.
enum : u32 { MOV = 1, ADD = 2, SUB = 3, MAD = 4, MUL = 5, RCP = 6, RSQ = 7, DP3 = 8, DP4 = 9, MIN = 10, MAX = 11, LRP = 0x12,
             M4X4 = 0x14, DCL = 0x1F, TEX = 0x42, TEXBEM = 0x43, TEXM3X3PAD = 0x49, TEXM3X3VSPEC = 0x4D, DEF = 0x51,
             END = 0xFFFF, COISSUE = 0x40000000 };
// Vertex input usages of dcl.
enum : u32 { POSITION = 0, NORMAL = 3, TEXCOORD = 5 };

inline u32 Dst (u32 file, u32 reg, u32 mask = XYZW) {
    return 0x80000000 | file << 28 | mask << 16 | reg;
}
inline u32 Src (u32 file, u32 reg, u32 swizzle = SWZ, u32 mod = NONE) {
    return 0x80000000 | file << 28 | mod << 24 | swizzle << 16 | reg;
}
// dcl of vertex input register `reg` with a usage and its index.
inline std::vector<u32> Dcl (u32 usage, u32 index, u32 reg) {
    return {DCL, 0x80000000 | index << 16 | usage, Dst(V, reg)};
}
// def of constant register `reg`.
inline std::vector<u32> Def (u32 reg, float x, float y, float z, float w) {
    const float v[4] = {x, y, z, w};
    u32         words[4];
    memcpy(words, v, sizeof(words));
    return {DEF, Dst(C, reg), words[0], words[1], words[2], words[3]};
}

} // namespace Sm1

// A program's constants as the material's passes bind them: the back-end
// resolves a material's names against the engine's whole matrices and its
// own material constants, and knows no literals. So rows of one matrix in
// consecutive registers become that matrix, the camera and the fog colour
// take the engine's names, and the literals become definitions in the
// program's own code.
struct Dx9sBoundProgram {
    std::vector<u32>                         tokens;
    std::vector<std::pair<u32, std::string>> consts;   // register | count << 16, name
};

inline Dx9sBoundProgram Dx9sBindProgram (const std::vector<u32> & tokens,
                                                     const std::vector<std::string> & names) {
    static const struct {
        const char * name;
        float        value[4];
    } literals[] = {{"grZhot", {0.0f, 0.5f, 1.0f, 2.0f}}, {"grOne", {1.0f, 1.0f, 1.0f, 1.0f}}};
    static const char * const aliases[][2] = {{"grCamera", "grCameraPosition"}, {"grFogColor", "grHazeColor"}};
    Dx9sBoundProgram out;
    std::vector<u32>     defs;
    u32                  rowBase = 0;   // register of row 0 of the matrix being gathered
    for (u32 reg = 0; reg < names.size(); ++reg) {
        std::string name    = names[reg];
        bool        literal = false;
        for (const auto & l : literals) {
            if (name != l.name)
                continue;
            u32 words[4];
            memcpy(words, l.value, sizeof(words));
            defs.insert(defs.end(), {0x51, 0xA00F0000 | reg, words[0], words[1], words[2], words[3]});
            literal = true;
        }
        if (literal)
            continue;
        for (const auto & a : aliases) {
            if (name == a[0])
                name = a[1];
        }
        const size_t length = name.size();
        if (length > 2 && name[length - 2] == 'T' && name[length - 1] >= '0' && name[length - 1] <= '3') {
            const u32         row  = (u32)(name[length - 1] - '0');
            const std::string base = name.substr(0, length - 2);
            if (row && !out.consts.empty() && out.consts.back().second == base && rowBase + row == reg) {
                out.consts.back().first += 1u << 16;
                continue;
            }
            rowBase = reg - row;
            out.consts.push_back({rowBase | (row + 1) << 16, base});
            continue;
        }
        out.consts.push_back({reg | 1u << 16, name});
    }
    out.tokens = tokens;
    out.tokens.insert(out.tokens.begin() + 1, defs.begin(), defs.end());
    return out;
}
