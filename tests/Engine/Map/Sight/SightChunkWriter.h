// SightChunkWriter: the Sight chunk written byte by byte from its layout (models, placements, tree), for the tests and the fuzz seeds.
#pragma once

#include "Base/Rtl/Types.h"
#include "../MapBytes.h"

#include <array>
#include <string>
#include <vector>

namespace SightChunkWriter {

struct Solid {
    u32                               flags;
    std::vector<std::array<float, 4>> planes;       // nx, ny, nz, d
};

struct Placement {
    u32   model;            // byte offset in the model bytes
    float matrix[3][4];     // world to local
    i32   id;
};

struct Node {
    u32              first;     // byte offsets, 0 for none
    u32              second;
    float            split;
    std::vector<u32> placements;
};

// An axis-aligned box of half-size h about the origin, as six planes.
inline std::vector<std::array<float, 4>> BoxPlanes (float h) {
    return { { { 1, 0, 0, -h } }, { { -1, 0, 0, -h } }, { { 0, 1, 0, -h } },
             { { 0, -1, 0, -h } }, { { 0, 0, 1, -h } }, { { 0, 0, -1, -h } } };
}

// The world-to-local matrix of an unrotated, unscaled placement at (x, y, z).
inline Placement At (u32 model, float x, float y, float z, i32 id = -1) {
    return Placement { model, { { 1, 0, 0, -x }, { 0, 1, 0, -y }, { 0, 0, 1, -z } }, id };
}

// The model bytes of models placed one after another; offsets receives
// each model's byte offset.
inline std::string Models (const std::vector<std::vector<Solid>> & models, std::vector<u32> * offsets = nullptr) {
    MapBytes w;
    for (const std::vector<Solid> & solids : models) {
        const u32 at = (u32)w.bytes.size();
        if (offsets)
            offsets->push_back(at);
        w.U32((u32)solids.size());
        u32 solidAt = at + 4 + 4 * (u32)solids.size();
        for (const Solid & solid : solids) {
            w.U32(solidAt);
            solidAt += 8 + 16 * (u32)solid.planes.size();
        }
        for (const Solid & solid : solids) {
            w.U32(solid.flags);
            w.U32((u32)solid.planes.size());
            for (const auto & plane : solid.planes)
                for (float f : plane)
                    w.F32(f);
        }
    }
    return w.bytes;
}

inline std::string Placements (const std::vector<Placement> & placements) {
    MapBytes w;
    for (const Placement & p : placements) {
        w.U32(p.model);
        for (const auto & row : p.matrix)
            for (float f : row)
                w.F32(f);
        w.U32((u32)p.id);
    }
    return w.bytes;
}

// Nodes written one after another; their child offsets are given as they stand.
inline std::string Tree (const std::vector<Node> & nodes) {
    MapBytes w;
    for (const Node & node : nodes) {
        w.U32(node.first);
        w.U32(node.second);
        w.F32(node.split);
        w.U32((u32)node.placements.size());
        for (u32 index : node.placements)
            w.U32(index);
    }
    return w.bytes;
}

// The Bloated chunk: header, tags 0, 1 and 2 with their lengths, the end tag.
inline std::string Chunk (const std::string & tree, const std::string & placements, const std::string & models,
                          u32 signature = 0x53474854, u32 version = 2) {
    MapBytes w;
    w.U32(signature);
    w.U32(version);
    w.Section(2, 0, tree);
    w.Section(2, 1, placements);
    w.Section(2, 2, models);
    w.Section(2, 255, "");
    return w.bytes;
}

// The Stripped chunk: the header and the end tag alone.
inline std::string Stripped (u32 signature = 0x53474854, u32 version = 2) {
    MapBytes w;
    w.U32(signature);
    w.U32(version);
    w.U8(255);
    return w.bytes;
}

} // namespace SightChunkWriter
