// ModelPackedWriter: stored (compact) model files written from their byte layouts: the header with packed normals and coordinate runs, cloth records, the skeleton with coded times and angles, and expanded skeletons of animation files, for the tests and the fuzz seeds.
#pragma once

#include "ModelFileWriter.h"

#include <math.h>
#include <stdint.h>
#include <string>
#include <vector>

namespace ModelPackedWriter {

using ModelFileWriter::Chunk;
using ModelFileWriter::File;

struct Out {
    std::string data;
    void U8 (uint32_t v) { data.push_back((char)v); }
    void U16 (uint32_t v) {
        U8(v & 0xff);
        U8((v >> 8) & 0xff);
    }
    void U32 (uint32_t v) {
        for (int i = 0; i < 4; ++i)
            U8((v >> (8 * i)) & 0xff);
    }
    void F32 (float f) {
        uint32_t w;
        memcpy(&w, &f, 4);
        U32(w);
    }
    void Raw (const std::string & s) { data += s; }
    void Zeros (size_t n) { data.append(n, '\0'); }
};

//============================================================================
// Codes
//============================================================================
// The two words of a packed direction: x over 16 bits, y over 15, the sign
// of z in the top bit.
inline void PackDirection (float x, float y, float z, uint16_t * w0, uint16_t * w1) {
    *w0 = (uint16_t)lround((x + 1.0) * 65535.0 / 2.0);
    *w1 = (uint16_t)(lround((y + 1.0) * 32767.0 / 2.0) | (z < 0 ? 0x8000 : 0));
}

// A word coded relative to base (always with the sign bit clear: the sum wraps).
inline std::string SignedWord (uint16_t value, uint16_t base) {
    const uint32_t v = (uint16_t)(value - base);
    Out            o;
    o.U8((v & 0x3f) | (v > 0x3f ? 0x80 : 0));
    if (v > 0x3f) {
        o.U8(((v >> 6) & 0x7f) | (v >> 13 ? 0x80 : 0));
        if (v >> 13)
            o.U8(v >> 13);
    }
    return o.data;
}

// Times coded as changes of their differences.
inline std::string DeltaDeltaTimes (const std::vector<uint32_t> & times) {
    Out     o;
    int64_t last = 0, before = 0;
    for (uint32_t t : times) {
        const int64_t  step  = (int64_t)t - 2 * last + before;
        const uint32_t value = (uint32_t)(step < 0 ? -step : step);
        const uint32_t sign  = step >= 0 ? 0x40 : 0;
        uint32_t       more  = value > 0x3f ? 0x80 : 0;
        o.U8((value & 0x3f) | sign | more);
        for (int level = 0; more && level < 4; ++level) {
            if (level == 3) {
                o.U8(value >> 27);
                break;
            }
            const uint32_t bits = (value >> (6 + 7 * level)) & 0x7f;
            more                = (value >> (13 + 7 * level)) ? 0x80 : 0;
            o.U8(bits | more);
        }
        before = last;
        last   = t;
    }
    return o.data;
}

//============================================================================
// Header
//============================================================================
struct Runs {
    std::vector<uint16_t> lengths;
    std::vector<int16_t>  values;
};

struct Geoset {
    uint32_t                           flags    = 0;
    uint16_t                           material = 0;
    std::vector<uint16_t>              indices;
    std::vector<float>                 positions;      // three a vertex
    std::vector<std::pair<uint16_t, uint16_t>> normals, tangents, bitangents;
    uint32_t                           sets = 1;
    Runs                               u, v;
    std::vector<std::pair<uint16_t, uint16_t>> fractions;   // sets x vertices
    std::vector<uint16_t>              groupSizes;
    std::vector<uint8_t>               groupTransforms;
    std::vector<uint8_t>               transformIndices;
    std::vector<std::vector<uint32_t>> seams;          // vertex, key A, key B
    uint32_t                           indexCountOverride  = UINT32_MAX;
    uint32_t                           vertexCountOverride = UINT32_MAX;
};

inline uint32_t VertexCount (const Geoset & g) {
    return g.vertexCountOverride != UINT32_MAX ? g.vertexCountOverride : (uint32_t)(g.positions.size() / 3);
}

// A geoset of a grid of w x h vertices in the plane z = 0, one group,
// coordinates (x / w, y / h) in one set, two triangles a cell.
inline Geoset GridGeoset (uint32_t w, uint32_t h, float cell = 1.0f) {
    Geoset g;
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            g.positions.insert(g.positions.end(), { x * cell, y * cell, 0.0f });
            g.normals.push_back({ 0x7FFF, 0x3FFF });
            g.fractions.push_back({ (uint16_t)(x * 65535 / w), (uint16_t)(y * 65535 / h) });
        }
    for (uint32_t y = 0; y + 1 < h; ++y)
        for (uint32_t x = 0; x + 1 < w; ++x) {
            const uint16_t a = (uint16_t)(y * w + x), b = (uint16_t)(a + 1), c = (uint16_t)(a + w),
                           d = (uint16_t)(a + w + 1);
            g.indices.insert(g.indices.end(), { a, c, b, b, c, d });
        }
    g.u = Runs { { (uint16_t)(w * h) }, { 0 } };
    g.v = Runs { { (uint16_t)(w * h) }, { 0 } };
    g.groupSizes       = { (uint16_t)(w * h) };
    g.groupTransforms  = { 1 };
    g.transformIndices = { 0 };
    return g;
}

inline std::string GeosetBytes (const Geoset & g) {
    Out o;
    o.U32(g.flags);
    o.U16(g.material);
    o.U16(0);
    o.U32(g.indexCountOverride != UINT32_MAX ? g.indexCountOverride : (uint32_t)g.indices.size());
    o.U32(VertexCount(g));
    o.U32(g.sets);
    o.U32((uint32_t)g.groupSizes.size());
    o.U32((uint32_t)g.transformIndices.size());
    o.U32((uint32_t)g.seams.size());
    for (uint16_t i : g.indices)
        o.U16(i);
    for (float f : g.positions)
        o.F32(f);
    for (const auto * list : { &g.normals, &g.tangents, &g.bitangents })
        for (const auto & p : *list) {
            o.U16(p.first);
            o.U16(p.second);
        }
    o.U16((uint32_t)g.u.lengths.size());
    o.U16((uint32_t)g.v.lengths.size());
    for (uint16_t l : g.u.lengths)
        o.U16(l);
    for (uint16_t l : g.v.lengths)
        o.U16(l);
    for (int16_t s : g.u.values)
        o.U16((uint16_t)s);
    for (int16_t s : g.v.values)
        o.U16((uint16_t)s);
    for (const auto & f : g.fractions) {
        o.U16(f.first);
        o.U16(f.second);
    }
    for (uint16_t s : g.groupSizes)
        o.U16(s);
    for (uint8_t t : g.groupTransforms)
        o.U8(t);
    for (uint8_t t : g.transformIndices)
        o.U8(t);
    for (const auto & s : g.seams)
        for (uint32_t w : s)
            o.U32(w);
    return o.data;
}

// The stored header: its 48-byte head, then the sections the flags name,
// given as their stored bytes (geosets are written from their records).
struct Header {
    uint32_t            version     = 38;
    uint32_t            flags       = 0;
    uint32_t            skelSig     = 0x51;
    uint32_t            visSig      = 0x52;
    uint8_t             counts[8]   = { 0, 0, 0, 0, 0, 0, 0, 0 };   // bytes 24..31
    uint32_t            option      = 0;
    uint32_t            classFlags  = 0;
    float               target1     = 0;
    float               target2     = 0;
    std::string         lights, lightAnims, layered, binary, cloths, lightning;
    std::vector<Geoset> geosets;
    std::string         collision, section400, streaks, visLists, clouds;
    std::string         tail;   // bytes after the last section
};

inline Chunk HeaderChunk (const Header & h) {
    Out o;
    o.U32(h.version);
    o.U32(0);
    o.U32(h.flags);
    o.U32(h.skelSig);
    o.U32(h.visSig);
    o.U32(0);
    for (uint8_t c : h.counts)
        o.U8(c);
    o.U32(h.option);
    o.U32(h.classFlags);
    o.F32(h.target1);
    o.F32(h.target2);
    o.Raw(h.lights);
    o.Raw(h.lightAnims);
    o.Raw(h.layered);
    o.Raw(h.binary);
    o.Raw(h.cloths);
    o.Raw(h.lightning);
    if (h.flags & 0x8) {
        o.U32((uint32_t)h.geosets.size());
        for (const Geoset & g : h.geosets)
            o.Raw(GeosetBytes(g));
    }
    o.Raw(h.collision);
    o.Raw(h.section400);
    o.Raw(h.streaks);
    o.Raw(h.visLists);
    o.Raw(h.clouds);
    o.Raw(h.tail);
    return Chunk { 3000, o.data };
}

//============================================================================
// Cloth
//============================================================================
struct Cloth {
    uint32_t                           material = 0;
    uint8_t                            flags    = 0;
    uint8_t                            bend     = 0;
    uint8_t                            sets     = 0;
    std::vector<float>                 vertices;   // position (and sets x (u, v)) a vertex
    std::vector<uint16_t>              indices;
    uint16_t                           locked = 0;
    std::vector<uint32_t>              groupTransforms { 1 };
    std::vector<uint32_t>              transforms { 0 };
    std::vector<uint32_t>              vertexGroups;   // empty: group 0 for each entry due
    uint8_t                            bones = 0;
    std::vector<std::pair<uint16_t, uint8_t>> softs;
};

inline uint32_t ClothVertexCount (const Cloth & c) {
    return (uint32_t)(c.vertices.size() / (3 + 2 * c.sets));
}

inline std::string ClothRecord (const Cloth & c) {
    const uint32_t V = ClothVertexCount(c);
    const uint32_t P = (c.flags & 0x40) ? V : c.locked;
    Out            o;
    o.U32((uint32_t)c.groupTransforms.size());
    o.U32((uint32_t)c.transforms.size());
    o.U32(c.material);
    o.U8(c.flags);
    o.F32(0.5f);
    o.U8(7);
    o.U8(c.bend);
    o.U8(c.sets);
    o.U16(V);
    o.U32((uint32_t)c.indices.size());
    o.U16(c.locked);
    o.U8(c.bones);
    o.U16((uint32_t)c.softs.size());
    for (uint32_t g : c.groupTransforms)
        o.U32(g);
    for (uint32_t t : c.transforms)
        o.U32(t);
    for (uint32_t i = 0; i < P; ++i)
        o.U32(i < c.vertexGroups.size() ? c.vertexGroups[i] : 0);
    for (float f : c.vertices)
        o.F32(f);
    for (uint16_t i : c.indices)
        o.U16(i);
    for (uint32_t b = 0; b < c.bones; ++b) {
        o.U32(0);
        o.U32(1);
        for (int k = 0; k < 7; ++k)
            o.F32((float)k);
    }
    for (const auto & s : c.softs) {
        o.U16(s.first);
        o.U8(s.second);
    }
    return o.data;
}

// The cloth section: stored byte count, cloth count, the records.
inline std::string ClothSection (const std::vector<Cloth> & cloths) {
    std::string records;
    for (const Cloth & c : cloths)
        records += ClothRecord(c);
    Out o;
    o.U32((uint32_t)records.size());
    o.U32((uint32_t)cloths.size());
    o.Raw(records);
    return o.data;
}

//============================================================================
// Skeleton
//============================================================================
struct Bone {
    std::vector<uint32_t>              tTimes;
    std::vector<uint32_t>              rTimes;
    std::vector<std::vector<uint16_t>> rWords;   // three angle words a key
    std::vector<uint32_t>              sTimes;
};

struct Sequence {
    uint32_t id, start, end;
    uint8_t  firstKey = 0, endKey = 0;
};

struct Sound {
    uint32_t time, sequenceId;
    uint8_t  occurrence, path;
};

struct Skeleton {
    uint32_t                           version    = 38;
    uint32_t                           skelSig    = 0x51;
    uint32_t                           visSig     = 0x52;
    uint32_t                           classFlags = 0;
    std::vector<std::vector<float>>    cylinders;   // slot (as a float's bits), radius, height, third
    std::vector<Bone>                  bones;
    bool                               hasBones = true;
    std::vector<uint32_t>              keyTimes;
    std::vector<uint8_t>               keyValues;
    std::vector<Sequence>              sequences;
    std::vector<Sound>                 sounds;
    std::vector<std::vector<uint32_t>> visTracks;
    std::string                        tail;
};

inline uint32_t SkeletonFlags (const Skeleton & s) {
    return (s.hasBones ? 0x10 : 0) | (s.keyTimes.empty() ? 0 : 0x100) | (s.sounds.empty() ? 0 : 0x200)
           | (s.visTracks.empty() ? 0 : 0x80);
}

inline Chunk SkeletonChunk (const Skeleton & s) {
    Out o;
    o.U32(s.version);
    o.U32(0);
    o.U32(SkeletonFlags(s));
    o.U32(s.skelSig);
    o.U32(s.visSig);
    o.U32((uint32_t)s.cylinders.size());
    o.U32((uint32_t)s.sequences.size());
    o.U32(s.classFlags);
    o.F32(0);
    o.U32(9);
    o.F32(1.5f);
    for (const auto & c : s.cylinders) {
        o.U32((uint32_t)c[0]);
        for (size_t i = 1; i < 4; ++i)
            o.F32(c[i]);
    }
    if (s.hasBones) {
        o.U32((uint32_t)s.bones.size());
        o.U32(0);
        for (size_t b = 0; b < s.bones.size(); ++b) {
            const Bone & bone = s.bones[b];
            o.U32((uint32_t)b);
            o.U32(0);
            o.U32(0);
            o.U32(0);
            o.U16((uint32_t)bone.tTimes.size());
            o.U16((uint32_t)bone.rTimes.size());
            o.U16((uint32_t)bone.sTimes.size());
            o.Raw(DeltaDeltaTimes(bone.tTimes));
            for (size_t k = 0; k < bone.tTimes.size(); ++k)
                for (int j = 0; j < 3; ++j)
                    o.F32((float)(k + j));
            o.Raw(DeltaDeltaTimes(bone.rTimes));
            uint16_t prev[3] = { 0, 0, 0 };
            for (const auto & w : bone.rWords)
                for (int j = 0; j < 3; ++j) {
                    o.Raw(SignedWord(w[j], prev[j]));
                    prev[j] = w[j];
                }
            o.Raw(DeltaDeltaTimes(bone.sTimes));
            for (size_t k = 0; k < bone.sTimes.size(); ++k)
                for (int j = 0; j < 3; ++j)
                    o.F32(1.0f);
        }
    }
    if (!s.keyTimes.empty()) {
        o.U32((uint32_t)s.keyTimes.size());
        for (uint32_t t : s.keyTimes)
            o.U32(t);
        for (uint8_t v : s.keyValues)
            o.U8(v);
    }
    for (const Sequence & q : s.sequences) {
        o.U32(q.id);
        o.U32(q.start);
        o.U32(q.end);
        o.U8(q.firstKey);
        o.U8(q.endKey);
        o.F32(2.5f);      // expanded offset 19
        o.U32(0xABCD);    // expanded offset 15
    }
    if (!s.sounds.empty()) {
        o.U32((uint32_t)s.sounds.size());
        o.U32(0);
        for (const Sound & e : s.sounds) {
            o.U32(e.time);
            o.U32(e.sequenceId);
            o.U8(e.occurrence);
            o.U8(e.path);
            o.F32(1.0f);
            o.U16(1);
            o.U16(2);
            o.U16(3);
        }
    }
    if (!s.visTracks.empty()) {
        o.U32((uint32_t)s.visTracks.size());
        for (const auto & t : s.visTracks) {
            o.U32(0);
            o.U32((uint32_t)t.size());
            o.U32(0);
            for (uint32_t w : t)
                o.U32(w);
        }
    }
    o.Raw(s.tail);
    return Chunk { 3001, o.data };
}

// An animation file's expanded skeleton: head, bone heads without keys,
// its keys and sequences (23 bytes each, source byte 0).
inline Chunk ExpandedSkeletonChunk (uint32_t skelSig, uint32_t visSig, uint32_t bones,
                                    const std::vector<Sequence> & sequences, const std::vector<uint32_t> & keyTimes,
                                    const std::vector<uint8_t> & keyValues) {
    Out o;
    o.U32(38);
    o.U32(0);
    o.U32(0);
    o.U32(skelSig);
    o.U32(visSig);
    o.U32(0);
    o.U32((uint32_t)sequences.size());
    o.Zeros(16);
    o.U32(bones);
    o.U32(0);
    o.U32(0);
    o.U32(0);
    o.U16((uint32_t)keyTimes.size());
    o.Zeros(26);
    for (uint32_t b = 0; b < bones; ++b)
        o.Zeros(16);
    for (uint32_t b = 0; b < bones; ++b)
        o.Zeros(6);
    for (uint32_t t : keyTimes)
        o.U32(t);
    for (uint8_t v : keyValues)
        o.U8(v);
    for (const Sequence & q : sequences) {
        o.U8(0);
        o.U32(q.id);
        o.U32(q.start);
        o.U32(q.end);
        o.U8(q.firstKey);
        o.U8(q.endKey);
        o.U32(0x77);
        o.F32(1.0f);
    }
    return Chunk { 4001, o.data };
}

// A stored animation file list (3005): version, count, names.
inline Chunk AnimList (const std::vector<std::u16string> & names) {
    return Chunk { 3005, std::string("\x01\0\0\0", 4) + ModelFileWriter::NameListBytes(names) };
}

// Error lines taken once from a log reader, for counting several texts.
struct ErrorLines {
    std::vector<std::string> lines;
    size_t Count (const char * part) const {
        size_t count = 0;
        for (const std::string & line : lines)
            count += line.find(part) != std::string::npos;
        return count;
    }
};

}  // namespace ModelPackedWriter
