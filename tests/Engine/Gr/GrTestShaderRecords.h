// GrTestShaderRecords: the shader records of a material file's DX9S chunk, read by the chunk's layout, for tests
// that take a material's shaders apart.
#pragma once

#include "Base/Rtl/Types.h"
#include "Engine/Gr/GrMatFile.h"

#include <string.h>
#include <string>
#include <vector>

struct GrTestShaderView {
    std::vector<u32>         tokens;
    std::vector<std::string> names;
    std::vector<u32>         registers;     // first register | register count << 16
};

// A field holding an offset relative to itself.
inline i64 GrTestChunkFollow (const u8 * base, i64 field) {
    i32 offset;
    memcpy(&offset, base + field, 4);
    return field + offset;
}
inline u32 GrTestChunkWord (const u8 * base, i64 pos) {
    u32 word;
    memcpy(&word, base + pos, 4);
    return word;
}

// The shader records of a validated chunk.
inline std::vector<GrTestShaderView> GrTestShaderRecords (const void * chunk) {
    const u8 *                    d = IGrMatChunkData(chunk);
    std::vector<GrTestShaderView> out;
    u32                           count = GrTestChunkWord(d, 8);
    i64                           table = GrTestChunkFollow(d, 12);
    for (u32 i = 0; i < count; ++i) {
        i64              rec = GrTestChunkFollow(d, table + 4 * i);
        GrTestShaderView view;
        u32              tokens = GrTestChunkWord(d, rec + 8);
        i64              at     = GrTestChunkFollow(d, rec + 12);
        for (u32 t = 0; t < tokens; ++t)
            view.tokens.push_back(GrTestChunkWord(d, at + 4 * t));
        u32 constants = GrTestChunkWord(d, rec + 16);
        if (constants) {
            i64 regs  = GrTestChunkFollow(d, rec + 20);
            i64 names = GrTestChunkFollow(d, rec + 24);
            for (u32 c = 0; c < constants; ++c) {
                view.registers.push_back(GrTestChunkWord(d, regs + 4 * c));
                view.names.push_back((const char *)d + GrTestChunkFollow(d, names + 4 * c));
            }
        }
        out.push_back(view);
    }
    return out;
}
