// ModelFileWriter: model files written from their chunk layouts (the container, name lists, the interface picture, record lists, nodes, collision planes and class flags), for the tests and the fuzz seeds.
#pragma once

#include <stdint.h>
#include <string.h>
#include <string>
#include <vector>

namespace ModelFileWriter {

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

// The class flags: version 1, then the header's (B) and the skeleton's (A).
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
struct CameraDesc {
    uint32_t           id;
    float              base[8];   // position, rotation, field of view
    CameraKeys         tracks[3];
};

// The model file's node chunk (the stored one has the same bytes): version,
// count, then per record its 48-byte head and key arrays.
inline Chunk CameraChunk (const std::vector<CameraDesc> & cams, uint32_t countOverride = UINT32_MAX,
                          uint32_t id = 4009, uint32_t version = 1) {
    Bytes b;
    b.Word(version);
    b.Word(countOverride != UINT32_MAX ? countOverride : (uint32_t)cams.size());
    for (const CameraDesc & c : cams) {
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
    return Chunk { id, b.data };
}

// A name list's bytes: the count, then the names, UTF-16LE, each ending in a
// zero character (the last one's may be left off).
inline std::string NameListBytes (const std::vector<std::u16string> & names, uint32_t countOverride = UINT32_MAX,
                                  bool terminateLast = true) {
    Bytes b;
    b.Word(countOverride != UINT32_MAX ? countOverride : (uint32_t)names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        for (char16_t c : names[i]) {
            b.data.push_back((char)(c & 0xff));
            b.data.push_back((char)(c >> 8));
        }
        if (terminateLast || i + 1 < names.size())
            b.data.append(2, '\0');
    }
    return b.data;
}

// An expanded name list chunk (4005, 4006, 4008, 4013, 4014).
inline Chunk NameList (uint32_t id, const std::vector<std::u16string> & names) {
    return Chunk { id, NameListBytes(names) };
}

// A stored name list (3003, 3004, 3008, 3009) or animation file list
// (3005): the version word, then the expanded list's bytes.
inline Chunk StoredNameList (uint32_t id, const std::vector<std::u16string> & names, uint32_t version = 1) {
    Bytes b;
    b.Word(version);
    return Chunk { id, b.data + NameListBytes(names) };
}

// The interface picture (4003): version, a word of its own, a word that must
// be 1, the image's offset; gap filler bytes; the image. The offset written
// is where the image starts unless one is given.
struct UiImageDesc {
    std::string image;
    uint32_t    gap       = 0;
    uint32_t    offset    = UINT32_MAX;
    uint32_t    version   = 1;
    uint32_t    mustBeOne = 1;
};
inline Chunk UiImageChunk (const UiImageDesc & desc, uint32_t id = 4003) {
    Bytes b;
    b.Word(desc.version);
    b.Word(0x5a5a5a5a);
    b.Word(desc.mustBeOne);
    b.Word(desc.offset != UINT32_MAX ? desc.offset : 16 + desc.gap);
    b.data.append(desc.gap, (char)0xcd);
    b.data += desc.image;
    return Chunk { id, b.data };
}

} // namespace ModelFileWriter
