// ModelCollisionWriter: collision data files written from their chunk layouts, for the tests and the fuzz seeds.
#pragma once

#include <stdint.h>
#include <string.h>
#include <string>
#include <vector>

namespace ModelCollisionWriter {

// Little-endian words and floats appended to a byte string.
struct Bytes {
    std::string data;
    void Word (uint32_t w) {
        for (int i = 0; i < 4; ++i)
            data.push_back((char)(w >> (8 * i)));
    }
    void Float (float f) {
        uint32_t w;
        memcpy(&w, &f, 4);
        Word(w);
    }
};

struct Hull {
    uint32_t                        kind;
    std::vector<std::vector<float>> planes;   // four floats each: normal, distance
    uint32_t                        countOverride = UINT32_MAX;   // a plane count other than the planes given
};

struct Chunk {
    uint32_t    id;
    std::string data;
};

// The chunk file: the signature "ffxq", the type byte, then {id, length, data} per chunk.
inline std::string File (const std::vector<Chunk> & chunks, uint8_t type = 2) {
    Bytes out;
    out.data = "ffxq";
    out.data.push_back((char)type);
    for (const Chunk & c : chunks) {
        out.Word(c.id);
        out.Word((uint32_t)c.data.size());
        out.data += c.data;
    }
    return out.data;
}

// Hulls: version 1, the group count, then per group its kind, plane count and planes.
inline Chunk HullChunk (const std::vector<Hull> & hulls, uint32_t version = 1) {
    Bytes b;
    b.Word(version);
    b.Word((uint32_t)hulls.size());
    for (const Hull & h : hulls) {
        b.Word(h.kind);
        b.Word(h.countOverride != UINT32_MAX ? h.countOverride : (uint32_t)h.planes.size());
        for (const std::vector<float> & p : h.planes)
            for (float f : p)
                b.Float(f);
    }
    return Chunk { 4011, b.data };
}

// The information words: version 1, then B and A.
inline Chunk InfoChunk (uint32_t a, uint32_t b, uint32_t version = 1) {
    Bytes out;
    out.Word(version);
    out.Word(b);
    out.Word(a);
    return Chunk { 4012, out.data };
}

// A list of 16-byte records: version, count, records (the count may differ
// from the records given).
inline Chunk ListChunk (uint32_t id, uint32_t version, const std::vector<std::vector<uint32_t>> & records,
                        uint32_t count = UINT32_MAX) {
    Bytes out;
    out.Word(version);
    out.Word(count != UINT32_MAX ? count : (uint32_t)records.size());
    for (const std::vector<uint32_t> & r : records)
        for (uint32_t w : r)
            out.Word(w);
    return Chunk { id, out.data };
}

// A unit cube's six faces, outward normals, as hull planes n . p + d = 0.
inline std::vector<std::vector<float>> CubePlanes (float half) {
    return { { 1, 0, 0, -half }, { -1, 0, 0, -half }, { 0, 1, 0, -half },
             { 0, -1, 0, -half }, { 0, 0, 1, -half }, { 0, 0, -1, -half } };
}

} // namespace ModelCollisionWriter
