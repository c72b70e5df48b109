// MapBytes: little-endian bytes appended to a map chunk under construction, for the tests' writers of map files and their chunks.
#pragma once

#include "Base/Rtl/Types.h"

#include <string.h>
#include <string>

struct MapBytes {
    std::string bytes;

    void U8 (u32 v) { bytes.push_back((char)(u8)v); }
    void U16 (u32 v) {
        U8(v);
        U8(v >> 8);
    }
    void U32 (u32 v) {
        U16(v);
        U16(v >> 16);
    }
    void F32 (float f) {
        u32 v;
        memcpy(&v, &f, 4);
        U32(v);
    }
    void Tag (const char * tag) { bytes.append(tag, 4); }
    // A UTF-16 name with its NUL (or without, for a damaged list). Names are
    // char16_t strings: the fuzz build's wide characters differ from the
    // standard library's.
    void Name (const std::u16string & name, bool terminated = true) {
        for (char16_t c : name)
            U16(c);
        if (terminated)
            U16(0);
    }
    // A tagged section: tag, then (outside the Stripped stage) the body's length.
    void Section (unsigned stage, unsigned tag, const std::string & body) {
        U8(tag);
        if (stage != 1)
            U32((u32)body.size());
        bytes += body;
    }
};
