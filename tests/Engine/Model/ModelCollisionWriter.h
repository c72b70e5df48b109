// ModelCollisionWriter: collision data files and the model file's camera chunk written from their chunk layouts, for the tests and the fuzz seeds.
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

// Cameras: id, base position, rotation and field of view, then per track
// (positions, rotations, fields of view) its key times in seconds and values.
struct CameraKeys {
    std::vector<float> seconds;
    std::vector<float> values;
};
struct CameraSpec {
    uint32_t           id;
    float              base[8];   // position, rotation, field of view
    CameraKeys         tracks[3];
};

// The model file's camera chunk: version 1, count, then per record its 48-byte head and key arrays.
inline Chunk CameraChunk (const std::vector<CameraSpec> & cams, uint32_t countOverride = UINT32_MAX) {
    Bytes b;
    b.Word(1);
    b.Word(countOverride != UINT32_MAX ? countOverride : (uint32_t)cams.size());
    for (const CameraSpec & c : cams) {
        b.Word(c.id);
        for (float f : c.base)
            b.Float(f);
        for (const CameraKeys & k : c.tracks)
            b.Word((uint32_t)k.seconds.size());
        for (const CameraKeys & k : c.tracks) {
            for (float s : k.seconds)
                b.Float(s);
            for (float v : k.values)
                b.Float(v);
        }
    }
    return Chunk { 4009, b.data };
}

} // namespace ModelCollisionWriter
