// GrTestReadBack: records made for sending straight to a back-end, and what a frame read-back handed its callback.
#pragma once

#include "Base/Rtl/Types.h"

#include <vector>

namespace GrTestReadBack {

// A command record of type T with its header filled in and every other field zero.
template <class T>
T Record (u32 type) {
    T record        = {};
    record.hdr.size = sizeof(T);
    record.hdr.type = type;
    return record;
}

// What the read-back callback was handed: bytes holds the rows with their pitch; rows the pixels of the 32-bit
// format 0, row by row without the pitch's padding.
struct Seen {
    u32              calls;
    u32              format;
    u32              dims[2];
    u32              pitch;
    bool             pixels;
    std::vector<u8>  bytes;
    std::vector<u32> rows;
};
inline Seen s_seen;

inline void Callback (void *, u32, const u32 *, const void * bits, u32 format, const u32 * dims, u32 pitch) {
    ++s_seen.calls;
    s_seen.format  = format;
    s_seen.dims[0] = dims[0];
    s_seen.dims[1] = dims[1];
    s_seen.pitch   = pitch;
    s_seen.pixels  = bits != nullptr;
    s_seen.bytes.clear();
    s_seen.rows.clear();
    if (!bits)
        return;
    s_seen.bytes.assign((const u8 *)bits, (const u8 *)bits + (size_t)pitch * dims[1]);
    if (format != 0)
        return;
    for (u32 y = 0; y < dims[1]; ++y) {
        const u32 * row = (const u32 *)((const u8 *)bits + (size_t)y * pitch);
        s_seen.rows.insert(s_seen.rows.end(), row, row + dims[0]);
    }
}

} // namespace GrTestReadBack
