// SmallDiskUtil: what the tests on a real small file system share: incompressible filler and the room left.
#pragma once

#include "Base/Rtl/Types.h"
#include <string>
#include <windows.h>

// Bytes no compressor shrinks: a file of them takes its whole size on disk.
inline std::string SmallDiskNoise (size_t bytes, u32 seed) {
    std::string out(bytes, '\0');
    u32         x = seed * 2654435761u + 1;
    for (char & ch : out) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        ch = (char)x;
    }
    return out;
}

// The bytes the folder's file system still takes, or all ones when unknown.
inline u64 SmallDiskFree (const std::wstring & folder) {
    ULARGE_INTEGER available = {}, total = {}, free = {};
    if (!GetDiskFreeSpaceExW(folder.c_str(), &available, &total, &free))
        return ~0ull;
    return available.QuadPart;
}
