// MapWaterWriter: Water chunk bodies and dependency lists written by their byte layout, for the water tests and fuzz seeds.
#pragma once

#include <stdint.h>
#include <string>

// The body: a 4-byte version, then the reflection flag byte.
inline std::string MapWaterChunkBody (uint32_t version, uint8_t reflect) {
    std::string out((const char *)&version, 4);
    out += (char)reflect;
    return out;
}

// A dependency list as the map hands it over: each name zero-terminated,
// then an empty name. Wide characters are two bytes, little-endian.
inline std::u16string MapWaterNoiseNames (unsigned count) {
    std::u16string out;
    for (unsigned i = 0; i < count; ++i) {
        std::string name = "noise" + std::to_string(i) + ".dds";
        out.append(name.begin(), name.end());
        out += u'\0';
    }
    return out;
}

// The fuzz target's input: the body's length (2 bytes), the body, then the
// dependency list's characters.
inline std::string MapWaterFuzzInput (const std::string & body, const std::u16string & names) {
    uint16_t    length = (uint16_t)body.size();
    std::string out((const char *)&length, 2);
    out += body;
    out.append((const char *)names.data(), names.size() * 2);
    return out;
}
