// ModelChunkWriter: the expanded header and skeleton chunks of model files written from their byte layouts, for the tests and the fuzz seeds.
#pragma once

#include "ModelFileWriter.h"

#include <array>
#include <stdint.h>
#include <string>
#include <utility>
#include <vector>

namespace ModelChunkWriter {

using ModelFileWriter::Bytes;
using ModelFileWriter::Chunk;

// Little-endian values appended to a byte string.
struct Out : Bytes {
    void Byte (uint32_t b) { data.push_back((char)b); }
    void Half (uint32_t h) {
        Byte(h & 0xff);
        Byte((h >> 8) & 0xff);
    }
    void Raw (const std::string & s) { data += s; }
    void Fill (size_t bytes, uint8_t value = 0) { data.append(bytes, (char)value); }
    void PatchWord (size_t at, uint32_t w) {
        for (int i = 0; i < 4; ++i)
            data[at + i] = (char)(w >> (8 * i));
    }
};

// Bytes a test writes over the finished chunk: {offset, value, width 1, 2 or 4}.
struct Patch {
    size_t   at;
    uint32_t value;
    uint32_t width;
};
inline void ApplyPatches (Out * out, const std::vector<Patch> & patches) {
    for (const Patch & p : patches)
        for (uint32_t i = 0; i < p.width && p.at + i < out->data.size(); ++i)
            out->data[p.at + i] = (char)(p.value >> (8 * i));
}

//============================================================================
// The skeleton chunk (4001)
//============================================================================
struct Cylinder {
    uint32_t slot;
    float    radius, height, third;
};
struct KeyTrack {
    std::vector<uint32_t> times;
    std::vector<float>    values;   // the values' floats, all keys
};
struct Bone {
    uint32_t words[3] = { 0, 0, 0 };
    uint32_t flags    = 0;
    KeyTrack position;   // 3 floats a key
    KeyTrack rotation;   // 4 floats a key
    KeyTrack scale;      // 3 floats a key
};
struct VisTrack {
    uint32_t              group   = 0;
    uint32_t              initial = 0;
    std::vector<uint32_t> times;
    uint32_t              countOverride = UINT32_MAX;
};
struct SeqKey {
    uint32_t time;
    uint8_t  value;
};
struct Sequence {
    uint8_t  source   = 0;
    uint32_t id       = 0;
    uint32_t start    = 0;
    uint32_t end      = 100000;
    uint8_t  firstKey = 0;
    uint8_t  endKey   = 0;
    uint32_t kept     = 0;
    float    value    = 0;
};
struct BoneList {
    uint32_t              word0 = 0;
    uint32_t              seqId = 0;
    uint32_t              sub   = 0;
    std::vector<uint32_t> bones;
};
struct SoundEffect {
    uint32_t seqIndex = 0;
    uint32_t time     = 0;
    uint32_t path     = 0;
    float    value    = 0;
    int16_t  s[3]     = { 0, 0, 0 };
};
struct TexAnim {
    uint32_t id      = 0;
    uint32_t rest[4] = { 0, 0, 0, 0 };
    KeyTrack a;   // 3 floats a key
    KeyTrack b;   // 3 floats a key
};
// A record of the counted sections: an 8-byte head with n at offset 4, then
// n entries of the section's size.
struct Counted {
    uint32_t word0 = 0;
    uint32_t n     = 0;
    std::string entries;   // n x the entry size, or other bytes on purpose
};

struct Skeleton {
    uint32_t version      = 38;
    uint32_t word4        = 0;
    uint32_t sectionFlags = 0;
    uint32_t signature    = 0x51E1;
    uint32_t visSignature = 0x7151;
    uint32_t classFlags   = 0;
    float    viewDistance = 5000;
    uint32_t word36       = 0;
    float    value40      = 1;
    int32_t  lastPop      = 0;
    uint32_t texAnimWord  = 0;

    std::vector<Cylinder>                cylinders;
    std::vector<std::array<uint32_t, 6>> actionPoints;
    std::vector<Bone>                    bones { Bone() };
    std::vector<VisTrack>                visTracks;
    std::vector<SeqKey>                  keys;
    std::vector<Sequence>                sequences { Sequence() };
    std::vector<BoneList>                boneLists;
    std::vector<SoundEffect>             sounds;
    std::vector<std::array<uint32_t, 3>> soundRecords;
    std::vector<TexAnim>                 texAnims;
    std::vector<Counted>                 section40, section400, section800, section2000, section1000;
    std::vector<std::array<uint32_t, 3>> section8000;
    std::vector<Patch>                   patches;
    std::string                          trailing;
};

inline void TrackKeys (Out * b, const KeyTrack & t) {
    for (uint32_t w : t.times)
        b->Word(w);
    for (float f : t.values)
        b->Float(f);
}

// The head's offsets, for the tests' patches.
enum : size_t {
    SKEL_AT_CYLINDERS  = 20,
    SKEL_AT_SEQUENCES  = 24,
    SKEL_AT_BONES      = 44,
    SKEL_AT_ACTIONS    = 52,
    SKEL_AT_VIS        = 56,
    SKEL_AT_KEYS       = 60,
    SKEL_AT_8000       = 62,
    SKEL_AT_SOUNDS     = 64,
    SKEL_AT_SOUND_RECS = 68,
    SKEL_AT_TEXANIMS   = 72,
    SKEL_AT_40         = 80,
    SKEL_AT_BONE_LISTS = 82,
    SKEL_AT_400        = 84,
    SKEL_AT_800        = 85,
    SKEL_AT_2000       = 86,
    SKEL_AT_1000       = 87,
};

inline std::string SkeletonBytes (const Skeleton & s) {
    Out b;
    b.Word(s.version);
    b.Word(s.word4);
    b.Word(s.sectionFlags);
    b.Word(s.signature);
    b.Word(s.visSignature);
    b.Word((uint32_t)s.cylinders.size());
    b.Word((uint32_t)s.sequences.size());
    b.Word(s.classFlags);
    b.Float(s.viewDistance);
    b.Word(s.word36);
    b.Float(s.value40);
    b.Word((uint32_t)s.bones.size());
    b.Word((uint32_t)s.lastPop);
    b.Word((uint32_t)s.actionPoints.size());
    b.Word((uint32_t)s.visTracks.size());
    b.Half((uint32_t)s.keys.size());
    b.Half((uint32_t)s.section8000.size());
    b.Word((uint32_t)s.sounds.size());
    b.Word((uint32_t)s.soundRecords.size());
    b.Word((uint32_t)s.texAnims.size());
    b.Word(s.texAnimWord);
    b.Half((uint32_t)s.section40.size());
    b.Half((uint32_t)s.boneLists.size());
    b.Byte((uint32_t)s.section400.size());
    b.Byte((uint32_t)s.section800.size());
    b.Byte((uint32_t)s.section2000.size());
    b.Byte((uint32_t)s.section1000.size());

    for (const Cylinder & c : s.cylinders) {
        b.Word(c.slot);
        b.Float(c.radius);
        b.Float(c.height);
        b.Float(c.third);
    }
    for (const auto & a : s.actionPoints)
        for (uint32_t w : a)
            b.Word(w);
    for (const Bone & bone : s.bones) {
        for (uint32_t w : bone.words)
            b.Word(w);
        b.Word(bone.flags);
    }
    for (const Bone & bone : s.bones) {
        b.Half((uint32_t)bone.position.times.size());
        b.Half((uint32_t)bone.rotation.times.size());
        b.Half((uint32_t)bone.scale.times.size());
        TrackKeys(&b, bone.position);
        TrackKeys(&b, bone.rotation);
        TrackKeys(&b, bone.scale);
    }
    for (const VisTrack & v : s.visTracks) {
        b.Word(v.group);
        b.Word(v.countOverride != UINT32_MAX ? v.countOverride : (uint32_t)v.times.size());
        b.Word(v.initial);
        for (uint32_t t : v.times)
            b.Word(t);
    }
    for (const SeqKey & k : s.keys)
        b.Word(k.time);
    for (const SeqKey & k : s.keys)
        b.Byte(k.value);
    for (const Sequence & q : s.sequences) {
        b.Byte(q.source);
        b.Word(q.id);
        b.Word(q.start);
        b.Word(q.end);
        b.Byte(q.firstKey);
        b.Byte(q.endKey);
        b.Word(q.kept);
        b.Float(q.value);
    }
    for (const BoneList & l : s.boneLists) {
        b.Word(l.word0);
        b.Word(l.seqId);
        b.Word(l.sub);
        b.Word((uint32_t)l.bones.size());
        for (uint32_t w : l.bones)
            b.Word(w);
    }
    for (const SoundEffect & e : s.sounds)
        b.Word(e.seqIndex);
    for (const SoundEffect & e : s.sounds) {
        b.Word(e.time);
        b.Word(e.path);
        b.Float(e.value);
        for (int16_t v : e.s)
            b.Half((uint16_t)v);
    }
    for (const auto & r : s.soundRecords)
        for (uint32_t w : r)
            b.Word(w);
    for (const TexAnim & t : s.texAnims) {
        b.Word(t.id);
        for (uint32_t w : t.rest)
            b.Word(w);
    }
    for (const TexAnim & t : s.texAnims) {
        b.Half((uint32_t)t.a.times.size());
        b.Half((uint32_t)t.b.times.size());
        TrackKeys(&b, t.a);
        TrackKeys(&b, t.b);
    }
    for (const std::vector<Counted> * section :
         { &s.section40, &s.section400, &s.section800, &s.section2000, &s.section1000 })
        for (const Counted & c : *section) {
            b.Word(c.word0);
            b.Word(c.n);
            b.Raw(c.entries);
        }
    for (const auto & e : s.section8000)
        for (uint32_t w : e)
            b.Word(w);
    b.Raw(s.trailing);
    ApplyPatches(&b, s.patches);
    return b.data;
}

inline Chunk SkeletonChunk (const Skeleton & s) {
    return Chunk { 4001, SkeletonBytes(s) };
}

//============================================================================
// The header chunk (4000)
//============================================================================
struct LightAnim {
    uint32_t lightId = 1;
    uint32_t word4   = 0;
    std::vector<float>                  colourTimes;   // seconds
    std::vector<std::array<uint8_t, 3>> colours;
    std::vector<float>                  times[3];      // seconds
    std::vector<float>                  values[3];
};
struct Shader {
    uint16_t texFlags  = 0;
    int8_t   texArray  = 0;
    uint32_t transform = 0;
    uint8_t  op        = 0;
    uint8_t  path      = 0;
    uint8_t  slot      = 0;
};
struct LayeredMtl {
    uint8_t             flags       = 0;
    uint8_t             shader      = 0;
    uint32_t            kept        = 0;
    uint8_t             pixelShader = 0;
    std::vector<Shader> shaders { Shader() };
};
struct BinaryTexture {
    uint16_t flags = 0;
    uint8_t  path  = 0;
    uint8_t  slot  = 0;
};
struct BinaryConst {
    uint32_t    a = 0, b = 0;
    std::string name;
};
struct BinaryMtl {
    uint8_t                                   flags = 0;
    uint8_t                                   qmat  = 0;
    uint32_t                                  kept  = 0;
    std::vector<BinaryTexture>                textures;
    std::vector<BinaryConst>                  consts;
    std::vector<std::pair<uint32_t, uint32_t>> uvAnims;   // word, texture animation id
};
struct Geoset {
    uint16_t                               material = 0;
    uint16_t                               flag20   = 0;
    uint32_t                               counts[3] = { 3, 3, 3 };
    std::vector<uint16_t>                  lists[3] { { 0, 1, 2 }, {}, {} };   // written when a level's count differs from the previous
    uint32_t                               vertexCount = 3;
    uint32_t                               modelFvf    = 0x1;
    std::string                            vertices;   // vertexCount x the size; zeros when empty
    std::vector<uint32_t>                  groupTransforms { 1 };
    std::vector<uint32_t>                  transforms { 0 };
    std::vector<std::array<uint32_t, 3>>   seams;
    uint32_t                               groupCountOverride = UINT32_MAX;
    uint32_t                               transformCountOverride = UINT32_MAX;
};
struct Collision {
    std::vector<uint16_t> indices { 0, 1, 2 };
    std::vector<float>    positions = std::vector<float>(9, 0.0f);
    uint32_t              indexCountOverride  = UINT32_MAX;
    uint32_t              vertexCountOverride = UINT32_MAX;
};
struct Lightning {
    uint32_t sources = 1, targets = 1;
    std::string record {};                  // bytes 0-39 when given
    std::string sourceBytes {}, targetBytes {};   // 24 and 16 bytes an end when given
};
struct Cloud {
    int32_t  transform = 0;
    uint32_t material  = 0;
    uint32_t emitters  = 1;
    uint32_t tag       = 0;
    std::string body {};   // bytes 12-79 when given
};
struct Emitter {
    uint32_t tag         = 0;   // first word
    uint8_t  actionPoint = 0;   // byte 16
    std::string record {};      // all 80 bytes when given
};
// A cloud's bytes 12-79 and an emitter's record that the model's checks
// take: a scale of 1, a life of 1 s; an emission every 0.01 s of mass 1.
inline std::string PlainCloudBody () {
    Out b;
    b.Float(1);
    b.Fill(28);
    b.Float(1);
    b.Float(1);
    b.Fill(28);
    return b.data;
}
inline std::string PlainEmitterRecord (uint8_t actionPoint) {
    Out b;
    b.Word(0);
    b.Float(0.01f);
    b.Fill(8);
    b.Word(actionPoint);
    b.Fill(36);
    b.Float(1);
    b.Float(1);
    b.Fill(16);
    return b.data;
}
struct ObEntry {
    uint32_t tag  = 0;
    uint32_t type = 0;
};
// An expanded cloth record from its arrays (counts from their sizes).
struct Cloth {
    uint32_t material = 0;
    uint8_t  flags    = 0x02;
    float    param13  = 1;
    uint8_t  param17  = 4;
    uint8_t  bend     = 0;
    uint8_t  sets     = 1;
    uint32_t lockCount = 1;
    std::vector<uint32_t> groupTransforms { 1 };
    std::vector<uint32_t> transforms { 0 };
    std::vector<uint32_t> vertGroups { 0 };            // P entries
    std::vector<float>    vertices = std::vector<float>(3 * 5, 0.0f);   // V x (3 + 2 sets)
    std::vector<uint16_t> indices { 0, 1, 2 };
    std::vector<uint32_t> colliderWords;               // 9 words a collider when given
    std::vector<float>    softLocks;
    std::vector<std::array<uint16_t, 2>> edges { { 1, 2 }, { 0, 2 } };
    std::vector<float>    rests { 1.0f, 1.0f };
    std::vector<std::array<uint16_t, 2>> lodEdges;
    std::vector<float>    lodRests;
    uint32_t              lodVertexCount = 0;
    std::vector<uint16_t> lodIndices;
    std::vector<float>    weights;      // 3 a transition
    std::vector<uint16_t> lodVertices;  // 3 a transition
    uint32_t              vertexCountOverride = UINT32_MAX;
    uint32_t              softLockCountOverride = UINT32_MAX;
};

inline std::string ClothBytes (const Cloth & c) {
    Out b;
    const uint32_t perVertex = 3 + 2 * c.sets;
    const uint32_t V = c.vertexCountOverride != UINT32_MAX ? c.vertexCountOverride : (uint32_t)(c.vertices.size() / perVertex);
    b.Word((uint32_t)c.groupTransforms.size());
    b.Word((uint32_t)c.transforms.size());
    b.Word(c.material);
    b.Byte(c.flags);
    b.Float(c.param13);
    b.Byte(c.param17);
    b.Byte(c.bend);
    b.Byte(c.sets);
    b.Half(V);
    b.Word((uint32_t)c.indices.size());
    b.Word(c.lockCount);
    b.Word((uint32_t)(c.colliderWords.size() / 9));
    b.Half(c.softLockCountOverride != UINT32_MAX ? c.softLockCountOverride : (uint32_t)c.softLocks.size());
    b.Half((uint32_t)c.edges.size());
    b.Half((uint32_t)c.lodEdges.size());
    b.Half(c.lodVertexCount);
    b.Word((uint32_t)c.lodIndices.size());
    for (uint32_t w : c.groupTransforms)
        b.Word(w);
    for (uint32_t w : c.transforms)
        b.Word(w);
    for (uint32_t w : c.vertGroups)
        b.Word(w);
    for (float f : c.vertices)
        b.Float(f);
    for (uint16_t i : c.indices)
        b.Half(i);
    for (uint32_t w : c.colliderWords)
        b.Word(w);
    for (float f : c.softLocks)
        b.Float(f);
    for (const auto & e : c.edges) {
        b.Half(e[0]);
        b.Half(e[1]);
    }
    for (float f : c.rests)
        b.Float(f);
    for (const auto & e : c.lodEdges) {
        b.Half(e[0]);
        b.Half(e[1]);
    }
    for (float f : c.lodRests)
        b.Float(f);
    for (uint16_t i : c.lodIndices)
        b.Half(i);
    for (float f : c.weights)
        b.Float(f);
    for (uint16_t i : c.lodVertices)
        b.Half(i);
    return b.data;
}

struct Header {
    uint32_t version      = 38;
    uint32_t word4        = 0;
    uint32_t extraFlags   = 0;   // section flags beyond those of the sections given
    uint32_t signature    = 0x51E1;
    uint32_t visSignature = 0x7151;
    uint32_t word20       = 0;
    uint32_t option       = 0;
    uint32_t classFlags   = 0;
    float    lod1 = 0.5f, lod2 = 0.25f;
    uint16_t section400Count = 0;

    std::vector<std::string>  lights;      // 28 bytes each
    std::vector<LightAnim>    lightAnims;
    std::vector<LayeredMtl>   layered;
    std::vector<BinaryMtl>    binary;
    std::vector<Cloth>        cloths;
    std::vector<Lightning>    lightnings;
    std::vector<Geoset>       geosets;
    std::vector<Collision>    collisions;
    std::vector<int32_t>      streakSystems;   // transform index of each
    uint32_t                  streakRecords = 1;
    std::string               streakBytes;     // the systems and records when given
    std::vector<std::vector<std::pair<uint32_t, uint32_t>>> visLists;
    std::vector<Cloud>        clouds;
    std::vector<Emitter>      emitters;
    std::vector<ObEntry>      obEntries;
    uint32_t                  cloudBytesOverride = UINT32_MAX;
    std::vector<Patch>        patches;
    std::string               trailing;
};

// The head's offsets, for the tests' patches.
enum : size_t {
    HDR_AT_LAYERED  = 24,
    HDR_AT_BINARY   = 25,
    HDR_AT_CONSTS   = 26,
    HDR_AT_SHADERS  = 28,
    HDR_AT_TEXTURES = 29,
    HDR_AT_UV       = 30,
    HDR_AT_OPTION   = 32,
    HDR_AT_LIGHTS   = 48,
    HDR_AT_STREAK_SYSTEMS = 49,
    HDR_AT_STREAKS  = 50,
    HDR_AT_CLOUD_BYTES = 52,
    HDR_AT_CLOUDS   = 56,
    HDR_AT_EMITTERS = 60,
    HDR_AT_GEOSETS  = 68,
    HDR_AT_VIS      = 72,
    HDR_AT_COLLISIONS = 76,
    HDR_AT_LIGHT_ANIMS = 80,
    HDR_AT_LIGHTNINGS  = 82,
    HDR_HEAD           = 84,
};

// The graphics vertex size of a model vertex-format word, from the layout.
inline uint32_t ModelWordVertexSize (uint32_t modelFvf) {
    uint32_t size = 0;
    if (modelFvf & 0x1) size += 12;
    if (modelFvf & 0x2) size += 4;
    if (modelFvf & 0x4) size += 12;
    if (modelFvf & 0x8) size += 4;
    for (int i = 0; i < 8; ++i)
        if (modelFvf & (0x10u << i))
            size += 8;
    if (modelFvf & 0x1000) size += 12;
    if (modelFvf & 0x2000) size += 12;
    return size;
}

inline std::string HeaderBytes (const Header & h) {
    uint32_t flags = h.extraFlags;
    if (!h.lights.empty()) flags |= 0x2;
    if (!h.clouds.empty()) flags |= 0x4;
    if (!h.geosets.empty()) flags |= 0x8;
    if (!h.collisions.empty()) flags |= 0x10;
    if (!h.cloths.empty()) flags |= 0x20;
    if (!h.lightAnims.empty()) flags |= 0x40;
    if (!h.lightnings.empty()) flags |= 0x80;
    if (!h.visLists.empty()) flags |= 0x100;
    if (!h.streakSystems.empty()) flags |= 0x200;
    uint32_t shaders = 0, textures = 0, consts = 0, uvAnims = 0;
    for (const LayeredMtl & m : h.layered)
        shaders += (uint32_t)m.shaders.size();
    for (const BinaryMtl & m : h.binary) {
        textures += (uint32_t)m.textures.size();
        consts += (uint32_t)m.consts.size();
        uvAnims += (uint32_t)m.uvAnims.size();
    }
    const uint32_t cloudBytes = h.cloudBytesOverride != UINT32_MAX
                                    ? h.cloudBytesOverride
                                    : (uint32_t)(88 * h.clouds.size() + 80 * h.emitters.size() + 24 * h.obEntries.size());
    Out b;
    b.Word(h.version);
    b.Word(h.word4);
    b.Word(flags);
    b.Word(h.signature);
    b.Word(h.visSignature);
    b.Word(h.word20);
    b.Byte((uint32_t)h.layered.size());
    b.Byte((uint32_t)h.binary.size());
    b.Half(consts);
    b.Byte(shaders);
    b.Byte(textures);
    b.Half(uvAnims);
    b.Word(h.option);
    b.Word(h.classFlags);
    b.Float(h.lod1);
    b.Float(h.lod2);
    b.Byte((uint32_t)h.lights.size());
    b.Byte((uint32_t)h.streakSystems.size());
    b.Byte(h.streakSystems.empty() ? 0 : h.streakRecords);
    b.Byte(0);
    b.Word(h.clouds.empty() ? 0 : cloudBytes);
    b.Word((uint32_t)h.clouds.size());
    b.Word((uint32_t)h.emitters.size());
    b.Word((uint32_t)h.obEntries.size());
    b.Word((uint32_t)h.geosets.size());
    b.Word((uint32_t)h.visLists.size());
    b.Half((uint32_t)h.collisions.size());
    b.Half(h.section400Count);
    b.Half((uint32_t)h.lightAnims.size());
    b.Half((uint32_t)h.lightnings.size());

    for (const std::string & l : h.lights)
        b.Raw(l);
    for (const LightAnim & a : h.lightAnims) {
        b.Word(a.lightId);
        b.Word(a.word4);
        b.Word((uint32_t)a.colourTimes.size());
        for (const auto & t : a.times)
            b.Word((uint32_t)t.size());
        for (float t : a.colourTimes)
            b.Float(t);
        for (const auto & c : a.colours)
            for (uint8_t v : c)
                b.Byte(v);
        for (int k = 0; k < 3; ++k) {
            for (float t : a.times[k])
                b.Float(t);
            for (float v : a.values[k])
                b.Float(v);
        }
    }
    for (const LayeredMtl & m : h.layered) {
        b.Byte(m.flags);
        b.Byte(m.shader);
        b.Word(m.kept);
        b.Byte(m.pixelShader);
        b.Byte((uint32_t)m.shaders.size());
    }
    for (const LayeredMtl & m : h.layered)
        for (const Shader & s : m.shaders)
            b.Half(s.texFlags);
    for (const LayeredMtl & m : h.layered)
        for (const Shader & s : m.shaders)
            b.Byte((uint8_t)s.texArray);
    for (const LayeredMtl & m : h.layered)
        for (const Shader & s : m.shaders)
            b.Word(s.transform);
    for (const LayeredMtl & m : h.layered)
        for (const Shader & s : m.shaders)
            b.Byte(s.op);
    for (const LayeredMtl & m : h.layered)
        for (const Shader & s : m.shaders)
            b.Byte(s.path);
    if (h.option)
        for (const LayeredMtl & m : h.layered)
            for (const Shader & s : m.shaders)
                b.Byte(s.slot);
    for (const BinaryMtl & m : h.binary) {
        b.Byte(m.flags);
        b.Byte(m.qmat);
        b.Word(m.kept);
        b.Byte((uint32_t)m.textures.size());
        b.Byte((uint32_t)m.consts.size());
        b.Byte((uint32_t)m.uvAnims.size());
    }
    for (const BinaryMtl & m : h.binary)
        for (const BinaryTexture & t : m.textures)
            b.Half(t.flags);
    for (const BinaryMtl & m : h.binary)
        for (const BinaryTexture & t : m.textures)
            b.Byte(t.path);
    if (h.option)
        for (const BinaryMtl & m : h.binary)
            for (const BinaryTexture & t : m.textures)
                b.Byte(t.slot);
    for (const BinaryMtl & m : h.binary)
        for (const BinaryConst & c : m.consts)
            b.Word(c.a);
    for (const BinaryMtl & m : h.binary)
        for (const BinaryConst & c : m.consts)
            b.Word(c.b);
    for (const BinaryMtl & m : h.binary)
        for (const BinaryConst & c : m.consts) {
            b.Raw(c.name);
            b.Byte(0);
        }
    for (const BinaryMtl & m : h.binary)
        for (const auto & u : m.uvAnims)
            b.Word(u.first);
    for (const BinaryMtl & m : h.binary)
        for (const auto & u : m.uvAnims)
            b.Word(u.second);
    if (!h.cloths.empty()) {
        std::string records;
        for (const Cloth & c : h.cloths)
            records += ClothBytes(c);
        b.Word((uint32_t)records.size());
        b.Word((uint32_t)h.cloths.size());
        b.Raw(records);
    }
    for (const Lightning & l : h.lightnings) {
        if (l.record.empty())
            b.Fill(40);
        else
            b.Raw(l.record);
        b.Word(l.sources);
        b.Word(l.targets);
    }
    for (const Lightning & l : h.lightnings) {
        if (l.sourceBytes.empty())
            b.Fill(24 * (size_t)l.sources, 0x11);
        else
            b.Raw(l.sourceBytes);
    }
    for (const Lightning & l : h.lightnings) {
        if (l.targetBytes.empty())
            b.Fill(16 * (size_t)l.targets, 0x22);
        else
            b.Raw(l.targetBytes);
    }
    for (const Geoset & g : h.geosets) {
        b.Half(g.material);
        b.Half(g.flag20);
        for (uint32_t c : g.counts)
            b.Word(c);
        b.Word(g.vertexCount);
        b.Word(g.modelFvf);
        b.Word(g.groupCountOverride != UINT32_MAX ? g.groupCountOverride : (uint32_t)g.groupTransforms.size());
        b.Word(g.transformCountOverride != UINT32_MAX ? g.transformCountOverride : (uint32_t)g.transforms.size());
        b.Word((uint32_t)g.seams.size());
        for (int level = 0; level < 3; ++level)
            if (!level || g.counts[level] != g.counts[level - 1])
                for (uint16_t i : g.lists[level])
                    b.Half(i);
        if (g.vertices.empty())
            b.Fill((size_t)g.vertexCount * ModelWordVertexSize(g.modelFvf));
        else
            b.Raw(g.vertices);
        for (uint32_t w : g.groupTransforms)
            b.Word(w);
        for (uint32_t w : g.transforms)
            b.Word(w);
        for (const auto & s : g.seams)
            for (uint32_t w : s)
                b.Word(w);
    }
    for (const Collision & c : h.collisions) {
        b.Word(c.indexCountOverride != UINT32_MAX ? c.indexCountOverride : (uint32_t)c.indices.size());
        b.Word(c.vertexCountOverride != UINT32_MAX ? c.vertexCountOverride : (uint32_t)(c.positions.size() / 3));
        for (uint16_t i : c.indices)
            b.Half(i);
        for (float f : c.positions)
            b.Float(f);
    }
    if (!h.streakSystems.empty() && !h.streakBytes.empty())
        b.Raw(h.streakBytes);
    else if (!h.streakSystems.empty()) {
        for (int32_t t : h.streakSystems) {
            b.Word(0);
            b.Word(0);
            b.Word((uint32_t)t);
            b.Word(0);
        }
        b.Fill(84 * (size_t)h.streakRecords, 0x33);
    }
    for (const auto & list : h.visLists) {
        b.Word((uint32_t)list.size());
        for (const auto & o : list) {
            b.Word(o.first);
            b.Word(o.second);
        }
    }
    if (!h.clouds.empty()) {
        for (const Cloud & c : h.clouds) {
            b.Word(c.tag);
            b.Word((uint32_t)c.transform);
            b.Word(c.material);
            if (c.body.empty())
                b.Fill(68);
            else
                b.Raw(c.body);
            b.Word(c.emitters);
            b.Word(0);
        }
        for (const Emitter & e : h.emitters) {
            if (!e.record.empty()) {
                b.Raw(e.record);
                continue;
            }
            b.Word(e.tag);
            b.Fill(12);
            b.Byte(e.actionPoint);
            b.Fill(63);
        }
        for (const ObEntry & o : h.obEntries) {
            b.Word(o.tag);
            b.Fill(16);
        }
        for (const ObEntry & o : h.obEntries)
            b.Word(o.type);
    }
    b.Raw(h.trailing);
    ApplyPatches(&b, h.patches);
    return b.data;
}

inline Chunk HeaderChunk (const Header & h) {
    return Chunk { 4000, HeaderBytes(h) };
}

} // namespace ModelChunkWriter
