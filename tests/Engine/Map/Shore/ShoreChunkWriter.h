// ShoreChunkWriter: the map's Shore chunk and its dependency list written byte by byte, for the tests and the fuzz seeds.
#pragma once

#include "Base/Rtl/Types.h"
#include "../MapBytes.h"

#include <string>
#include <utility>
#include <vector>

struct ShrWChain {
    u32                                  flags;      // bit 0 loop
    float                                height;
    float                                opacity;
    float                                frequency;
    std::vector<std::pair<float, float>> points;
    u32                                  texture;    // name index
    long                                 count = -1; // overrides the point count when not -1
};

// The whole chunk (Bloated: the end section carries its length). count
// overrides the chain count when not -1.
inline std::string ShrWChunk (const std::vector<ShrWChain> & chains, long count = -1, u32 signature = 0x53484F52,
                              u32 version = 3, bool endSection = true) {
    MapBytes w;
    w.U32(signature);
    w.U32(version);
    w.U32(count < 0 ? (u32)chains.size() : (u32)count);
    for (const ShrWChain & c : chains) {
        w.U32(c.flags);
        w.F32(c.height);
        w.F32(c.opacity);
        w.F32(c.frequency);
        w.U32(c.count < 0 ? (u32)c.points.size() : (u32)c.count);
        for (const auto & p : c.points) {
            w.F32(p.first);
            w.F32(p.second);
        }
        w.U32(c.texture);
    }
    if (endSection)
        w.Section(2, 255, "");
    return w.bytes;
}

// A dependency list as the loader hands it over: each name with its NUL,
// then an empty name.
inline std::u16string ShrWDeps (const std::vector<std::u16string> & names) {
    std::u16string list;
    for (const std::u16string & name : names) {
        list += name;
        list.push_back(0);
    }
    list.push_back(0);
    return list;
}
