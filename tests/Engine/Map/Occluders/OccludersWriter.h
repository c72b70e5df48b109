// OccludersWriter: the Occluders chunk written byte by byte, for the tests and the fuzz seeds.
#pragma once

#include "Base/Rtl/Types.h"
#include "../MapBytes.h"

#include <array>
#include <string.h>
#include <string>
#include <vector>

struct OccWEntry {
    u32                      id;
    std::vector<std::array<float, 3>> points;
};

// The whole chunk: header, the list section (Stripped form: tag, no length),
// the end tag. count overrides the entry count when not -1.
inline std::string OccWChunk (const std::vector<OccWEntry> & entries, long count = -1, u32 signature = 0x46554342,
                              u32 version = 1, bool endTag = true) {
    MapBytes w;
    w.U32(signature);
    w.U32(version);
    w.U8(0);
    w.U16(count < 0 ? (u32)entries.size() : (u32)count);
    for (const OccWEntry & entry : entries) {
        w.U8((u32)entry.points.size());
        w.U32(entry.id);
        for (const auto & p : entry.points) {
            w.F32(p[0]);
            w.F32(p[1]);
            w.F32(p[2]);
        }
    }
    if (endTag)
        w.U8(255);
    return w.bytes;
}

// A quad of side 2 about a centre, in the plane z = centre z.
inline OccWEntry OccWQuad (u32 id, float x, float y, float z) {
    return OccWEntry { id, { { x - 1, y - 1, z }, { x + 1, y - 1, z }, { x + 1, y + 1, z }, { x - 1, y + 1, z } } };
}
