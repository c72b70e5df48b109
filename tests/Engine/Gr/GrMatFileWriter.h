// GrMatFileWriter: material files written byte by byte, for the tests and the fuzz seeds.
#pragma once

#include "Base/Rtl/Types.h"

#include <string.h>
#include <string>
#include <vector>

//============================================================================
// A writer of material files, byte by byte
//============================================================================
struct MatfBytes {
    std::string bytes;

    size_t Pos () const { return bytes.size(); }
    void U8 (u32 v) { bytes.push_back((char)(u8)v); }
    void U16 (u32 v) {
        U8(v);
        U8(v >> 8);
    }
    void U32 (u32 v) {
        U16(v);
        U16(v >> 16);
    }
    void Tag (const char * tag) { bytes.append(tag, 4); }
    void Str (const char * text) { bytes.append(text, strlen(text) + 1); }
    void Align () {
        while (bytes.size() % 4)
            U8(0);
    }
    void Put (size_t at, u32 v) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = (char)(u8)(v >> (8 * i));
    }
    u32 Get (size_t at) const {
        u32 v = 0;
        for (int i = 0; i < 4; ++i)
            v |= (u32)(u8)bytes[at + i] << (8 * i);
        return v;
    }
    // An offset field at `field` leading to `target`, counted from the field.
    void Link (size_t field, size_t target) { Put(field, (u32)(i32)((i64)target - (i64)field)); }
};

struct MatfChunk {
    const char * tag;
    std::string  data;
};

inline std::string MatfFile (const std::vector<MatfChunk> & chunks, u32 version = 4, const char * magic = "QMAT") {
    MatfBytes w;
    w.Tag(magic);
    w.U32(version);
    for (const MatfChunk & c : chunks) {
        w.Tag(c.tag);
        w.U32((u32)c.data.size());
        w.bytes += c.data;
    }
    return w.bytes;
}

struct MatfHeader {
    u32 texArrayRange     = 1;
    u32 textures          = 1;
    u32 texTransformRange = 0;
    u32 sortCode          = 0;
    u32 flags             = 0;
    u32 typeMask          = 0;
    u32 masks[4]          = {0x1, 0x1, 0x1, 0x1};
};

inline std::string MatfGrmt (const MatfHeader & h) {
    MatfBytes w;
    w.U8(h.texArrayRange);
    w.U8(h.textures);
    w.U8(h.texTransformRange);
    w.U8(h.sortCode);
    w.U16(h.flags);
    w.U16(h.typeMask);
    for (u32 m : h.masks)
        w.U32(m);
    return w.bytes;
}

struct MatfLayer {
    u32 op;
    i32 texArray;
    i32 transform;
    u32 flags;
    i32 texture;
};

// The five arrays follow the six-word head in the order of the offset fields.
inline std::string MatfGrsn (const std::vector<MatfLayer> & layers) {
    MatfBytes w;
    u32 n = (u32)layers.size();
    w.U32(n);
    for (u32 i = 0; i < 5; ++i)
        w.U32(0);
    for (u32 i = 0; i < 5; ++i) {
        w.Link(4 + 4 * i, w.Pos());
        for (const MatfLayer & l : layers) {
            const u32 v[5] = {l.op, (u32)l.texArray, (u32)l.transform, l.flags, (u32)l.texture};
            w.U32(v[i]);
        }
    }
    return w.bytes;
}

//============================================================================
// A precompiled-shader chunk: one sampler block, one shader, techniques of
// one pass each. The positions of the fields let cases break one at a time.
//============================================================================
struct MatfTech {
    char name;
    u16  min0;
    u16  min1;
};

struct MatfDx9s {
    MatfBytes   w;
    size_t      samplerRec = 0, shaderRec = 0, tokens = 0, descriptor = 0, nameField = 0;
    size_t      passRec = 0, stateBlock = 0, techRec = 0, trailer = 0;
};

inline void MatfBuildDx9s (MatfDx9s & d, const std::vector<MatfTech> & techs) {
    MatfBytes & w = d.w;
    w.U32(1); w.U32(0);
    w.U32(1); w.U32(0);
    w.U32((u32)techs.size()); w.U32(0);

    w.Link(4, w.Pos());
    size_t samplerTable = w.Pos();
    w.U32(0);
    d.samplerRec = w.Pos();
    w.Link(samplerTable, d.samplerRec);
    w.U32(0x51);  // key
    w.U32(3);     // mask and two values
    w.U32(0);
    w.Link(d.samplerRec + 8, w.Pos());
    w.U32(0x6); w.U32(2); w.U32(2);

    w.Link(12, w.Pos());
    size_t shaderTable = w.Pos();
    w.U32(0);
    d.shaderRec = w.Pos();
    w.Link(shaderTable, d.shaderRec);
    w.U32(1); w.U32(0); w.U32(2); w.U32(0); w.U32(1); w.U32(0); w.U32(0);
    d.tokens = w.Pos();
    w.Link(d.shaderRec + 12, d.tokens);
    w.U32(0xFFFF0200); w.U32(0x0000FFFF);
    d.descriptor = w.Pos();
    w.Link(d.shaderRec + 20, d.descriptor);
    w.U32(0x10000);
    d.nameField = w.Pos();
    w.Link(d.shaderRec + 24, d.nameField);
    w.U32(0);
    w.Link(d.nameField, w.Pos());
    w.Str("c0");
    w.Align();
    w.Put(d.shaderRec + 4, (u32)(w.Pos() - d.shaderRec - 8));

    // Every technique shares one pass record.
    d.passRec = w.Pos();
    w.Tag("PASS");
    w.U32(0);
    w.U32(3);   // two masks and one value
    w.U32(0);
    w.U32(1);   // samplers
    w.U32(0);
    w.U32(0);   // pixel shader
    w.U32(1);   // no vertex shader
    w.U32(1);   // coordinate entries
    w.U32(0); w.U32(0); w.U32(0); w.U32(0);
    d.stateBlock = w.Pos();
    w.Link(d.passRec + 12, d.stateBlock);
    w.U32(1u << 15); w.U32(0); w.U32(1);   // alpha test on
    w.Link(d.passRec + 20, w.Pos());
    w.U32(0);
    w.Link(d.passRec + 36, w.Pos());
    w.U32((u32)-1);
    w.Link(d.passRec + 40, w.Pos());
    w.U32((u32)-1);

    w.Link(20, w.Pos());
    size_t techTable = w.Pos();
    for (size_t i = 0; i < techs.size(); ++i)
        w.U32(0);
    for (size_t i = 0; i < techs.size(); ++i) {
        size_t rec = w.Pos();
        if (!i)
            d.techRec = rec;
        w.Link(techTable + 4 * i, rec);
        w.Tag("TECH");
        w.U32(0); w.U32(0); w.U32(0);
        w.U32(1);
        w.U32(0);
        w.U16(techs[i].min0);
        w.U16(techs[i].min1);
        size_t passTable = w.Pos();
        w.Link(rec + 20, passTable);
        w.U32(0);
        w.Link(passTable, d.passRec);
        w.Link(rec + 8, w.Pos());
        char name[] = {techs[i].name, 'i', 0};
        w.Str(name);
        w.Align();
    }
    // Bytes that end the chunk without a terminator.
    d.trailer = w.Pos();
    w.Tag("abcd");
}

// The chunk as the chunk reader hands it out: tag, size, data.
inline std::string MatfDx9sChunk (const MatfBytes & w) {
    MatfBytes c;
    c.Tag("DX9S");
    c.U32((u32)w.bytes.size());
    return c.bytes + w.bytes;
}
