// SoundChunkWriter: the map's Sound chunk and its dependency list written byte by byte, for the tests and the fuzz seeds.
#pragma once

#include "Base/Rtl/Types.h"
#include "../MapBytes.h"

#include <string>
#include <vector>

#define SNDW_NONE 0xFFFFu

struct SndWSource {
    u32 ambient;    // name index, SNDW_NONE for none
    u32 music;
    i32 x, y;
    u32 inner, outer, middle;
};

// The whole chunk. count overrides the source count when not -1; endTag
// false leaves the end section off.
inline std::string SndWChunk (u32 defaultAmbient, u32 defaultMusic, const std::vector<SndWSource> & sources,
                              long count = -1, const char * signature = "dnsm", u32 version = 2,
                              bool endTag = true) {
    MapBytes w;
    w.Tag(signature);
    w.U32(version);
    w.U8(0);
    w.U16(defaultAmbient);
    w.U16(defaultMusic);
    w.U8(1);
    w.U16(count < 0 ? (u32)sources.size() : (u32)count);
    for (const SndWSource & s : sources) {
        w.U16(s.ambient);
        w.U16(s.music);
        w.U32((u32)s.x);
        w.U32((u32)s.y);
        w.U32(s.inner);
        w.U32(s.outer);
        w.U32(s.middle);
    }
    if (endTag)
        w.U8(255);
    return w.bytes;
}

// A dependency list as the loader hands it over: each name with its NUL,
// then an empty name.
inline std::u16string SndWDeps (const std::vector<std::u16string> & names) {
    std::u16string list;
    for (const std::u16string & name : names) {
        list += name;
        list.push_back(0);
    }
    list.push_back(0);
    return list;
}
