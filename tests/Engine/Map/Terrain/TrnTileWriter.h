// TrnTileWriter: tile texture files written from their byte layouts (plain DDS, chunk file, trailer), for the tests and the fuzz seeds.
#pragma once

#include "Base/Rtl/Types.h"

#include <string.h>
#include <string>
#include <vector>

// One DXT3 block as its 16 bytes.
struct TrnWBlock {
    u8  alpha[8];
    u16 c0, c1;
    u32 indices;
};
static_assert(sizeof(TrnWBlock) == 16, "DXT3 block");

inline TrnWBlock TrnWUniform (u16 color, bool opaque) {
    TrnWBlock b;
    memset(b.alpha, opaque ? 0xFF : 0x00, sizeof(b.alpha));
    b.c0 = b.c1 = color;
    b.indices = 0;
    return b;
}

inline void TrnWPut32 (std::string & s, u32 v) {
    for (unsigned i = 0; i < 4; ++i)
        s.push_back((char)(u8)(v >> (8 * i)));
}

// A DDS file of DXT3 blocks: every level's blocks one after another.
inline std::string TrnWDds (u32 width, u32 height, u32 levels, const std::vector<TrnWBlock> & blocks,
                            const char * fourCC = "DXT3") {
    std::string s = "DDS ";
    TrnWPut32(s, 124);
    TrnWPut32(s, 0x1 | 0x2 | 0x4 | 0x1000 | 0x80000 | (levels > 1 ? 0x20000 : 0));
    TrnWPut32(s, height);
    TrnWPut32(s, width);
    TrnWPut32(s, (width / 4) * (height / 4) * 16);     // linear size of level 0
    TrnWPut32(s, 0);                                    // depth
    TrnWPut32(s, levels);
    for (unsigned i = 0; i < 11; ++i)
        TrnWPut32(s, 0);
    TrnWPut32(s, 32);                                   // pixel format
    TrnWPut32(s, 0x4);                                  // four-character code
    s.append(fourCC, 4);
    for (unsigned i = 0; i < 5; ++i)
        TrnWPut32(s, 0);
    TrnWPut32(s, 0x1000 | (levels > 1 ? 0x400008 : 0));
    for (unsigned i = 0; i < 4; ++i)
        TrnWPut32(s, 0);
    s.append((const char *)blocks.data(), blocks.size() * sizeof(TrnWBlock));
    return s;
}

// Blocks of a level chain of a square DXT3 image of `side` texels.
inline unsigned TrnWChainBlocks (u32 side, u32 levels) {
    unsigned n = 0;
    for (u32 l = 0; l < levels; ++l) {
        u32 s = side >> l;
        n += ((s + 3) / 4) * ((s + 3) / 4);
    }
    return n;
}

// A plain tile texture: 256 x 256 DXT3, level 0 only, block(x, y) per block.
template <class F>
std::string TrnWPlainTile (F block) {
    std::vector<TrnWBlock> blocks;
    for (unsigned y = 0; y < 64; ++y)
        for (unsigned x = 0; x < 64; ++x)
            blocks.push_back(block(x, y));
    return TrnWDds(256, 256, 1, blocks);
}

// A chunk file: signature, type byte, then {id, length, data} per chunk.
inline std::string TrnWRiff (u8 type, const std::vector<std::pair<u32, std::string>> & chunks) {
    std::string s = "ffxq";
    s.push_back((char)type);
    for (const auto & chunk : chunks) {
        TrnWPut32(s, chunk.first);
        TrnWPut32(s, (u32)chunk.second.size());
        s += chunk.second;
    }
    return s;
}

// The parts of a bloated file, each replaceable to make it damaged.
struct TrnWBloated {
    std::string image;          // default: a white 256 x 256 DDS of 9 levels
    std::string cells;          // default: a white 128 x 128 DDS of 4 levels
    std::string color = std::string("\x1F\x00", 2);
    u32         riffType = 7;
    int         offsetDelta = 0;
    u32         zero = 0;
    u32         tag  = 0x51545458;

    std::string Bytes () const {
        std::string im = image, ce = cells;
        if (im.empty())
            im = TrnWDds(256, 256, 9, std::vector<TrnWBlock>(TrnWChainBlocks(256, 9), TrnWUniform(0xFFFF, true)));
        if (ce.empty())
            ce = TrnWDds(128, 128, 4, std::vector<TrnWBlock>(TrnWChainBlocks(128, 4), TrnWUniform(0xFFFF, true)));
        std::string s = im;
        s += TrnWRiff((u8)riffType, { { 1, ce }, { 2, color } });
        TrnWPut32(s, (u32)((int)im.size() + offsetDelta));
        TrnWPut32(s, zero);
        TrnWPut32(s, tag);
        return s;
    }
};
