// GrDx9sBind: a program's constant name table turned into the constants a precompiled material's programs bind.
#pragma once

#include "Base/Rtl/Types.h"

#include <string.h>

#include <string>
#include <utility>
#include <vector>

// A constant whose value never changes: written into the program as a definition.
struct Dx9sLiteral {
    const char * name;
    float        value[4];
};

// A name the draw code fills under another name.
struct Dx9sAlias {
    const char * from;
    const char * to;
};

struct Dx9sBoundProgram {
    std::vector<u32>                         tokens;
    std::vector<std::pair<u32, std::string>> consts;   // register | count << 16, name
};

// Constant i of a program table lives in register i. The back-end resolves a
// material's names against the engine's whole matrices and its own material
// constants, and knows no literals: rows of one matrix in consecutive
// registers ("<name>T<row>") become that matrix, aliases take the engine's
// names, and literals become definitions in the program's own code, right
// after its version token.
inline Dx9sBoundProgram Dx9sBindProgram (const std::vector<u32> & tokens, const std::vector<std::string> & names,
                                         const std::vector<Dx9sLiteral> & literals,
                                         const std::vector<Dx9sAlias> & aliases) {
    Dx9sBoundProgram out;
    std::vector<u32> defs;
    u32              rowBase = 0;   // register of row 0 of the matrix being gathered
    for (u32 reg = 0; reg < names.size(); ++reg) {
        std::string name    = names[reg];
        bool        literal = false;
        for (const Dx9sLiteral & l : literals) {
            if (name != l.name)
                continue;
            u32 words[4];
            memcpy(words, l.value, sizeof(words));
            defs.insert(defs.end(), {0x51, 0xA00F0000 | reg, words[0], words[1], words[2], words[3]});
            literal = true;
        }
        if (literal)
            continue;
        for (const Dx9sAlias & a : aliases) {
            if (name == a.from)
                name = a.to;
        }
        const size_t length = name.size();
        if (length > 2 && name[length - 2] == 'T' && name[length - 1] >= '0' && name[length - 1] <= '3') {
            const u32         row  = (u32)(name[length - 1] - '0');
            const std::string base = name.substr(0, length - 2);
            if (row && !out.consts.empty() && out.consts.back().second == base && rowBase + row == reg) {
                out.consts.back().first += 1u << 16;
                continue;
            }
            rowBase = reg - row;
            out.consts.push_back({rowBase | (row + 1) << 16, base});
            continue;
        }
        out.consts.push_back({reg | 1u << 16, name});
    }
    out.tokens = tokens;
    out.tokens.insert(out.tokens.begin() + 1, defs.begin(), defs.end());
    return out;
}
