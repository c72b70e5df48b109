// GrDx9sWriter: precompiled shader chunks (DX9S) of material files written by their byte layout, for the
// tests of both back-ends.
#pragma once

#include "Base/Rtl/Types.h"
#include "Engine/Gr/GrMatFileWriter.h"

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
