// GrTestShaderRecords: the shader records of a material file's DX9S chunk, read by the chunk's layout, for tests
// that take a material's shaders apart.
#pragma once

#include "Base/Rtl/Types.h"
#include "Engine/Gr/Dx/DxShaderRecord.h"
#include "Engine/Gr/GrMatFile.h"

#include <string.h>
#include <string>
#include <vector>

struct GrTestShaderView {
    std::vector<u32>         tokens;
    std::vector<std::string> names;
    std::vector<u32>         registers; // first register | register count << 16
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

//============================================================================
// Writing records as a material's chunk lays them out: seven header words, then the bytecode, the register table,
// the name offsets and the names; every offset counts from its own word.
//============================================================================
struct GrTestRecordConst {
    const char * name;
    u32          reg; // register | count << 16
};

class GrTestRecord {
public:
    GrTestRecord(std::vector<u32> tokens, std::vector<GrTestRecordConst> consts = {}) {
        const u32        tokenAt = 7;
        const u32        regAt   = tokenAt + (u32)tokens.size();
        const u32        nameAt  = regAt + (u32)consts.size();
        const u32        textAt  = nameAt + (u32)consts.size();
        std::string      text;
        std::vector<u32> textStart;
        for (const GrTestRecordConst & c : consts) {
            textStart.push_back((u32)text.size());
            text += c.name;
            text += '\0';
        }
        const u32 words = textAt + (u32)(text.size() + 3) / 4;
        m_words.assign(words, 0);
        m_words[0] = 0x55555555;
        m_words[1] = words * 4 - 8;
        m_words[2] = (u32)tokens.size();
        m_words[3] = (tokenAt - 3) * 4;
        m_words[4] = (u32)consts.size();
        m_words[5] = (regAt - 5) * 4;
        m_words[6] = (nameAt - 6) * 4;
        for (size_t i = 0; i < tokens.size(); ++i)
            m_words[tokenAt + i] = tokens[i];
        for (size_t i = 0; i < consts.size(); ++i) {
            m_words[regAt + i]  = consts[i].reg;
            m_words[nameAt + i] = (textAt - (nameAt + (u32)i)) * 4 + textStart[i];
        }
        memcpy(&m_words[textAt], text.data(), text.size());
    }
    const DxShaderRecord * Get () const { return (const DxShaderRecord *)m_words.data(); }

private:
    std::vector<u32> m_words;
};
