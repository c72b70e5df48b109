// ModelQmetWriter: model effects tables (QMET files) written byte by byte, for the tests and the fuzz seeds.
#pragma once

#include "Base/Rtl/Types.h"
#include "../Gr/GrMatFileWriter.h"

#include <array>
#include <string>
#include <vector>

struct QmetLayer {
    u32 op;         // the file's own operation code
    u32 texType;    // 0 colour, 1 table texture, 2 none
    u32 texIndex;
    u32 flags;      // the file's own flag bits
    i32 value;
};

struct QmetKey {
    u32                    key;
    u32                    flags = 0;
    std::vector<QmetLayer> layers;
};

struct QmetConst {
    u32 nameIndex;
    u32 kind;       // 3 named, 4 animated
    u32 value;
};

struct QmetEntry {
    u32                              replacementId = 0;
    std::u16string                   replacementPath;
    std::vector<std::pair<u32, u32>> textures;      // {kind, index}
    std::vector<QmetConst>           consts;
};

struct QmetTable {
    u32                                 version = 1;
    u32                                 flags   = 0;       // bit 0: archive ids
    std::vector<QmetKey>                keys;              // ascending
    std::vector<u32>                    mtlIds;            // archive tables
    std::vector<std::u16string>         mtlPaths;          // path tables, sorted without case
    std::vector<std::vector<QmetEntry>> entries;           // [key][material key], when there are material keys
    std::vector<std::string>            constNames;
    std::vector<u32>                    texIds;
    std::vector<std::u16string>         texPaths;
    std::vector<u32>                    colors;
    std::vector<std::array<u32, 4>>     constValues;
};

// Where the writer put things, so that a case can break one field.
struct QmetLayout {
    size_t firstRecord = 0;    // the first key's layer record
    size_t firstEntry  = 0;    // the first key's first binary entry
};

inline void QmetWide (MatfBytes & w, const std::u16string & text) {
    for (char16_t ch : text)
        w.U16(ch);
    w.U16(0);
    w.Align();
}

inline std::string QmetWrite (const QmetTable & t, QmetLayout * layout = nullptr) {
    MatfBytes w;
    w.Tag("QMET");
    w.U32(t.version);
    w.U32(0);
    w.U32(t.flags);
    bool archive   = t.flags & 1;
    u32  mtlCount  = (u32)(archive ? t.mtlIds.size() : t.mtlPaths.size());
    u32  texCount  = (u32)(archive ? t.texIds.size() : t.texPaths.size());
    w.U32((u32)t.keys.size());
    w.U32(0);   // 20 keys
    w.U32(0);   // 24
    w.U32(0);   // 28 layer records
    w.U32(mtlCount);
    w.U32(0);   // 36 material keys
    w.U32(0);   // 40 entry arrays
    w.U32(0);   // 44
    w.U32(0);   // 48 constant names
    w.U32(texCount);
    w.U32(0);   // 56 textures
    w.U32((u32)t.colors.size());
    w.U32(0);   // 64 colours
    w.U32(0);   // 68
    w.U32(0);   // 72 constant values
    w.Put(8, 76);

    w.Link(20, w.Pos());
    for (const QmetKey & k : t.keys)
        w.U32(k.key);
    w.Link(28, w.Pos());
    size_t recTable = w.Pos();
    for (size_t i = 0; i < t.keys.size(); ++i)
        w.U32(0);
    for (size_t i = 0; i < t.keys.size(); ++i) {
        const QmetKey & k = t.keys[i];
        size_t rec = w.Pos();
        if (!i && layout)
            layout->firstRecord = rec;
        w.Link(recTable + 4 * i, rec);
        w.U32(k.flags);
        w.U32((u32)k.layers.size());
        for (int a = 0; a < 5; ++a)
            w.U32(0);
        for (int a = 0; a < 5; ++a) {
            w.Link(rec + 8 + 4 * a, w.Pos());
            for (const QmetLayer & l : k.layers) {
                const u32 v[5] = {l.op, l.texType, l.texIndex, l.flags, (u32)l.value};
                w.U32(v[a]);
            }
        }
    }

    w.Link(36, w.Pos());
    size_t mtlTable = w.Pos();
    for (u32 m = 0; m < mtlCount; ++m)
        w.U32(archive ? t.mtlIds[m] : 0);
    if (!archive)
        for (u32 m = 0; m < mtlCount; ++m) {
            w.Link(mtlTable + 4 * m, w.Pos());
            QmetWide(w, t.mtlPaths[m]);
        }

    w.Link(40, w.Pos());
    size_t arrays = w.Pos();
    if (mtlCount) {
        for (size_t k = 0; k < t.keys.size(); ++k)
            w.U32(0);
        for (size_t k = 0; k < t.keys.size(); ++k) {
            size_t array = w.Pos();
            w.Link(arrays + 4 * k, array);
            for (u32 m = 0; m < mtlCount; ++m)
                for (int i = 0; i < 8; ++i)
                    w.U32(0);
            if (!k && layout)
                layout->firstEntry = array;
            for (u32 m = 0; m < mtlCount; ++m) {
                QmetEntry none;
                const QmetEntry & e = k < t.entries.size() && m < t.entries[k].size() ? t.entries[k][m] : none;
                size_t at = array + 32 * m;
                if (archive)
                    w.Put(at, e.replacementId);
                else if (!e.replacementPath.empty()) {
                    w.Link(at, w.Pos());
                    QmetWide(w, e.replacementPath);
                }
                w.Put(at + 4, (u32)e.textures.size());
                w.Link(at + 8, w.Pos());
                for (auto & x : e.textures)
                    w.U32(x.first);
                w.Link(at + 12, w.Pos());
                for (auto & x : e.textures)
                    w.U32(x.second);
                w.Put(at + 16, (u32)e.consts.size());
                w.Link(at + 20, w.Pos());
                for (auto & c : e.consts)
                    w.U32(c.nameIndex);
                w.Link(at + 24, w.Pos());
                for (auto & c : e.consts)
                    w.U32(c.kind);
                w.Link(at + 28, w.Pos());
                for (auto & c : e.consts)
                    w.U32(c.value);
            }
        }
    }

    w.Link(48, w.Pos());
    size_t names = w.Pos();
    for (size_t i = 0; i < t.constNames.size(); ++i)
        w.U32(0);
    for (size_t i = 0; i < t.constNames.size(); ++i) {
        w.Link(names + 4 * i, w.Pos());
        w.Str(t.constNames[i].c_str());
    }
    w.Align();

    w.Link(56, w.Pos());
    size_t texTable = w.Pos();
    for (u32 i = 0; i < texCount; ++i)
        w.U32(archive ? t.texIds[i] : 0);
    if (!archive)
        for (u32 i = 0; i < texCount; ++i) {
            w.Link(texTable + 4 * i, w.Pos());
            QmetWide(w, t.texPaths[i]);
        }

    w.Link(64, w.Pos());
    for (u32 c : t.colors)
        w.U32(c);
    w.Link(72, w.Pos());
    for (auto & v : t.constValues)
        for (u32 x : v)
            w.U32(x);
    return w.bytes;
}
