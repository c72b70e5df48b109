// TestHex: the published test vectors, written as hex, turned into bytes.
#pragma once

#include "Base/Rtl/Types.h"

#include <string>
#include <vector>

// Two hex digits a byte, most significant first; an odd digit at the end is dropped.
inline std::vector<u8> TestHexBytes (const char * hex) {
    std::vector<u8> out;
    for (size_t i = 0; hex[i] && hex[i + 1]; i += 2)
        out.push_back((u8)std::stoul(std::string(hex + i, 2), nullptr, 16));
    return out;
}
