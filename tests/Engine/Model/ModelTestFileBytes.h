// ModelTestFileBytes: a test model's records written out as an expanded model file (and its animation files), so the loader reads them as it reads any other file.
#pragma once

#include "Engine/Gr/GrFvf.h"
#include "Engine/Model/ModelFileInt.h"
#include "Engine/Model/ModelHeaderInt.h"
#include "Engine/Model/ModelInt.h"
#include "ModelChunkWriter.h"

#include <math.h>
#include <string.h>
#include <string>
#include <utility>
#include <vector>

namespace ModelTestFileBytes {

namespace Cw = ModelChunkWriter;
namespace Mw = ModelFileWriter;

// One file to write: its name (relative to the model's folder) and its bytes.
struct Written {
    std::wstring name;
    std::string  bytes;
};

inline uint32_t Bits (float f) {
    uint32_t w;
    memcpy(&w, &f, 4);
    return w;
}

inline std::u16string Name16 (const wchar_t * name) {
    std::u16string out;
    for (const wchar_t * c = name; *c; ++c)
        out.push_back((char16_t)*c);
    return out;
}

inline std::vector<std::u16string> Names16 (u32 count, const wchar_t * const * names) {
    std::vector<std::u16string> out;
    for (u32 i = 0; i < count; ++i)
        out.push_back(Name16(names[i]));
    return out;
}

inline Cw::KeyTrack Track (const ModelKeyTrack & t, u32 floatsPerKey) {
    Cw::KeyTrack out;
    const float * values = (const float *)t.values;
    for (u32 k = 0; k < t.keyCount; ++k) {
        out.times.push_back((uint32_t)t.times[k]);
        for (u32 f = 0; f < floatsPerKey; ++f)
            out.values.push_back(values[(size_t)k * floatsPerKey + f]);
    }
    return out;
}

// The graphics vertex word back in the model word's bit order.
inline u32 ModelFvfOf (u32 grFvf) {
    return (grFvf & 0xf) | ((grFvf >> 4) & 0xff0) | ((grFvf & 0x30) << 8);
}

// The stored value among 0..limit-1 that the reader's table turns into want.
template <typename F>
inline bool Invert (u32 limit, u32 want, F table, u32 * stored) {
    for (u32 s = 0; s < limit; ++s)
        if (table(s) == want) {
            *stored = s;
            return true;
        }
    return false;
}

// The bone lists of a deformer table, in its order.
inline std::vector<Cw::BoneList> BoneLists (const ModelDeformerTable & table) {
    std::vector<Cw::BoneList> lists;
    for (u32 i = 0; i < table.count; ++i) {
        Cw::BoneList l;
        l.seqId = table.records[i].seqId;
        l.sub   = table.records[i].variant;
        l.bones.assign(table.records[i].numbers, table.records[i].numbers + table.records[i].count);
        lists.push_back(l);
    }
    return lists;
}

// An animation file that lends its bones to the model's sequences: one
// sequence and as many bones as its bone lists name.
inline std::string AnimFileBytes (const ModelDeformerTable & table) {
    Cw::Skeleton s;
    s.boneLists = BoneLists(table);
    u32 bones   = 1;
    for (const Cw::BoneList & l : s.boneLists)
        for (uint32_t b : l.bones)
            bones = b > bones ? b : bones;
    s.bones.resize(bones);
    return Mw::File({ Cw::SkeletonChunk(s) });
}

inline bool WriteSkeleton (const ModelSkelData & k, Cw::Skeleton * s, std::vector<Written> * anims) {
    // Runtime records the file form has no place for.
    if (k.m_colourTrackCount || k.m_scalarTrackCount || k.m_byteTrackCount || k.m_floatTrackCount ||
        k.m_soundFileCount || k.m_spawns.count || k.m_lineageSpawns || k.m_fileNameCount || k.m_markerCount ||
        k.m_radius != 0 || k.m_flags2 || !k.m_seqCount || !k.m_boneCount)
        return false;
    // The loader marks a skeleton animated unless it is one unkeyed bone
    // with one sequence and nothing else that moves; a flag without the
    // content behind it cannot be written.
    const bool still = k.m_seqCount == 1 && k.m_boneCount == 1 && !k.m_visTrackCount && !k.m_texAnimCount &&
                       !k.m_bones[0].position.keyCount && !k.m_bones[0].rotation.keyCount &&
                       !k.m_bones[0].scale.keyCount;
    if (still && (k.m_skeletonFlags & MODEL_SKELETON_FLAG_ANIMATED))
        return false;
    s->sectionFlags = ((k.m_skeletonFlags & MODEL_SKELETON_FLAG_COMPOSITED) ? 0x1 : 0) |
                      ((k.m_skeletonFlags & MODEL_SKELETON_FLAG_IMPOSTOR) ? 0x2 : 0);
    s->viewDistance = k.m_impostorDistance;
    s->word36       = k.m_attachKey;
    s->value40      = k.m_scale;
    s->lastPop      = (int32_t)k.m_finalPop;
    for (u32 slot = 0; slot < 3; ++slot)
        s->cylinders.push_back(Cw::Cylinder { slot, k.m_bounds[slot].x, k.m_bounds[slot].y, k.m_bounds[slot].z });
    for (u32 i = 0; i < k.m_attachCount; ++i) {
        std::array<uint32_t, 6> words;
        memcpy(words.data(), &k.m_attach[i], sizeof(ModelAttachRec));
        s->actionPoints.push_back(words);
    }
    s->bones.clear();
    for (u32 i = 0; i < k.m_boneCount; ++i) {
        const ModelBone & b = k.m_bones[i];
        Cw::Bone          out;
        out.words[0] = Bits(b.rest.x);
        out.words[1] = Bits(b.rest.y);
        out.words[2] = Bits(b.rest.z);
        out.flags    = b.flags;
        out.position = Track(b.position, 3);
        out.rotation = Track(b.rotation, 4);
        out.scale    = Track(b.scale, 3);
        s->bones.push_back(out);
    }
    for (u32 i = 0; i < k.m_visTrackCount; ++i) {
        Cw::VisTrack v;
        v.group   = k.m_visTracks[i].group;
        v.initial = k.m_visTracks[i].initial;
        for (u32 t = 0; t < k.m_visTracks[i].keys.keyCount; ++t)
            v.times.push_back((uint32_t)k.m_visTracks[i].keys.times[t]);
        s->visTracks.push_back(v);
    }
    s->sequences.clear();
    for (u32 i = 0; i < k.m_seqCount; ++i) {
        const ModelSeqRec & q = k.m_seqs[i];
        // The file form loops the whole sequence and keeps no other words.
        if (q.loopStart || q.reserved[1] || q.reserved[2] || q.owner > 255)
            return false;
        Cw::Sequence out;
        out.source   = (uint8_t)q.owner;
        out.id       = q.id;
        out.start    = (uint32_t)q.startTime;
        out.end      = (uint32_t)q.endTime;
        out.kept     = q.reserved[0];
        out.firstKey = out.endKey = (uint8_t)s->keys.size();
        if (k.m_seqExtras) {
            const ModelSeqExtra & e = k.m_seqExtras[i];
            if (e.word != q.reserved[0])
                return false;
            out.value = e.value;
            for (u32 key = 0; key < e.keyCount; ++key)
                s->keys.push_back(Cw::SeqKey { (uint32_t)lroundf(e.keys[key].time * 100000.0f), (uint8_t)e.keys[key].value });
            if (s->keys.size() > 255)
                return false;
            out.endKey = (uint8_t)s->keys.size();
        }
        s->sequences.push_back(out);
    }
    s->boneLists = BoneLists(k.m_deformers);
    for (u32 i = 0; i < k.m_soundEventCount; ++i) {
        const ModelSoundEvent & e = k.m_soundEvents[i];
        Cw::SoundEffect         out;
        out.seqIndex = k.m_soundEventSeqs[i] < k.m_seqCount ? k.m_soundEventSeqs[i] : 0x10000u;
        out.time     = (uint32_t)e.time;
        out.path     = e.pathIndex;
        out.value    = e.distance;
        for (int c = 0; c < 3; ++c)
            out.s[c] = e.position[c];
        s->sounds.push_back(out);
    }
    for (u32 i = 0; i < k.m_texAnimCount; ++i) {
        const ModelTexAnim & t = k.m_texAnims[i];
        Cw::TexAnim          out;
        out.id      = t.name;
        out.rest[0] = Bits(t.base.x);
        out.rest[1] = Bits(t.base.y);
        out.rest[2] = Bits(t.base.z);
        out.rest[3] = t.flags;
        out.a       = Track(t.translation, 3);
        out.b       = Track(t.scale, 3);
        s->texAnims.push_back(out);
    }
    for (u32 i = 0; i < k.m_lineageCount; ++i)
        anims->push_back(Written { k.m_lineageNames[i], AnimFileBytes(k.m_lineageDeformers[i]) });
    return true;
}

inline bool WriteLayered (const ModelGeomData & g, Cw::Header * h) {
    bool slots = false;
    for (u32 l = 0; l < g.m_layerCount; ++l)
        slots = slots || g.m_layers.selector[l] != 6;
    h->option = slots ? 1 : 0;
    u32 layer = 0;
    for (u32 m = 0; m < g.m_layeredMtlCount; ++m) {
        const ModelLayeredMtl & mtl = g.m_layeredMtls[m];
        Cw::LayeredMtl          out;
        out.shaders.clear();
        u32 all = 0;
        for (u32 s = 0; s < mtl.shaderCount; ++s, ++layer) {
            if (layer >= g.m_layerCount || g.m_layers.unused[layer])
                return false;
            Cw::Shader sh;
            u32        stored;
            if (!Invert(0x10000, g.m_layers.flags[layer], [](u32 v) { return ModelTexFlagsConvert(v); }, &stored))
                return false;
            sh.texFlags  = (uint16_t)stored;
            sh.texArray  = (int8_t)g.m_layers.valueA[layer];
            sh.transform = (uint32_t)g.m_layers.valueB[layer];
            sh.path      = (uint8_t)g.m_layers.pathIndex[layer];
            if (sh.texArray != g.m_layers.valueA[layer] || g.m_layers.pathIndex[layer] > 255)
                return false;
            if (!Invert(13, (u32)g.m_layers.texOp[layer], [](u32 v) { return ModelHdrTexOp(v); }, &stored))
                return false;
            sh.op = (uint8_t)stored;
            if (slots) {
                const u32 path = sh.path;
                if (!Invert(256, g.m_layers.selector[layer], [path](u32 v) { return ModelHdrTexSlot(v, path); }, &stored))
                    return false;
                sh.slot = (uint8_t)stored;
            }
            all |= g.m_layers.flags[layer];
            out.shaders.push_back(sh);
        }
        u32 stored;
        if (!Invert(11, mtl.sortOrder, [](u32 v) { return ModelHdrShaderIndex(v); }, &stored))
            return false;
        out.shader = (uint8_t)stored;
        const bool extra = (all & 0x60) != 0;
        if (!Invert(256, 1, [&mtl, extra](u32 v) {
                u32       second;
                const u32 first = ModelHdrMtlFlags(v, &second);
                return first == mtl.flags && (second | (extra ? 0x1u : 0)) == mtl.texFlags ? 1u : 0u;
            }, &stored))
            return false;
        out.flags = (uint8_t)stored;
        if (mtl.unused[1] || mtl.pixelShaderId > 255)
            return false;
        out.kept        = mtl.unused[0];
        out.pixelShader = (uint8_t)mtl.pixelShaderId;
        h->layered.push_back(out);
    }
    return layer == g.m_layerCount;
}

inline bool WriteMeshParts (const ModelGeomData & g, Cw::Header * h) {
    for (u32 i = 0; i < g.m_meshPartCount; ++i) {
        const ModelMeshPart &     part = g.m_meshParts[i];
        const ModelMeshGeometry * geo  = part.geoset;
        if (part.flags || !geo || !geo->vertices)
            return false;
        Cw::Geoset out;
        out.material    = part.material;
        out.flag20      = part.reserved;
        out.vertexCount = geo->vertexCount;
        out.modelFvf    = ModelFvfOf(geo->vertexFvf);
        for (int level = 0; level < 3; ++level) {
            out.counts[level] = part.indexCounts[level];
            if (level && part.indexCounts[level] == part.indexCounts[level - 1]) {
                // Equal counts share one list in the file.
                if (memcmp(geo->indices[level], geo->indices[level - 1], 2ull * part.indexCounts[level]))
                    return false;
                out.lists[level].clear();
                continue;
            }
            out.lists[level].assign(geo->indices[level], geo->indices[level] + part.indexCounts[level]);
        }
        const size_t size = GrFvfGetVertexSize(geo->vertexFvf);
        out.vertices.assign((const char *)geo->vertices, size * geo->vertexCount);
        out.transforms.clear();
        if (geo->transformIndices)
            out.transforms.assign(geo->transformIndices, geo->transformIndices + geo->transformIndexCount);
        else
            out.transforms = { 0 };
        out.groupTransforms.clear();
        if (!geo->groupCount)
            out.groupTransforms = { (uint32_t)out.transforms.size() };
        else if (geo->groupTransformCounts)
            out.groupTransforms.assign(geo->groupTransformCounts, geo->groupTransformCounts + geo->groupCount);
        else
            out.groupTransforms.assign(geo->groupCount, 1);
        h->geosets.push_back(out);
    }
    return true;
}

inline bool WriteHeader (const ModelGeomData & g, Cw::Header * h) {
    // Runtime records the file form keeps elsewhere or not at all.
    if (g.m_cloudCount || g.m_emitterCount || g.m_clothCount || g.m_lightningCount || g.m_streakSystemCount ||
        g.m_streakCount || g.m_lightAnimCount || g.m_binaryMtlCount || g.m_texRefCount || g.m_constCount ||
        g.m_animConstCount || g.m_paramAnimCount || g.m_layerTexAnims || g.m_mtlColours ||
        g.m_geometryFlags || g.m_rootSlot || g.m_markerWord || g.m_mtlFileCount)
        return false;
    h->classFlags = g.m_fileFlags;
    for (u32 i = 0; i < g.m_lightCount; ++i)
        h->lights.push_back(std::string((const char *)&g.m_lights[i], sizeof(ModelLightRec)));
    for (u32 i = 0; i < g.m_collisionCount; ++i) {
        const ModelCollisionLayer & layer = g.m_collisionLayers[i];
        Cw::Collision               c;
        c.indices.assign(layer.indices, layer.indices + layer.indexCount);
        c.positions.clear();
        for (u32 v = 0; v < layer.vertexCount; ++v) {
            c.positions.push_back(layer.vertices[v].x);
            c.positions.push_back(layer.vertices[v].y);
            c.positions.push_back(layer.vertices[v].z);
        }
        h->collisions.push_back(c);
    }
    for (u32 i = 0; i < g.m_visListCount; ++i) {
        std::vector<std::pair<uint32_t, uint32_t>> list;
        for (u32 o = 0; o < g.m_visLists[i].count; ++o)
            list.push_back({ g.m_visLists[i].objects[o].type, g.m_visLists[i].objects[o].index });
        h->visLists.push_back(list);
    }
    return WriteLayered(g, h) && WriteMeshParts(g, h);
}

// The model file of the records (and the further chunks given), and the
// animation files its skeleton names;
// false when the records hold something the file form cannot say.
inline bool Write (const ModelSkelData & skel, const ModelGeomData & geom, const std::vector<Mw::Chunk> & extra,
                   std::string * bytes, std::vector<Written> * anims) {
    // The loader drops the impostor of a model that shows little or whose
    // cylinder has next to no height: a flag it would drop cannot be written.
    if (skel.m_skeletonFlags & MODEL_SKELETON_FLAG_IMPOSTOR) {
        u64 indices = 0;
        for (u32 i = 0; i < geom.m_meshPartCount; ++i)
            indices += geom.m_meshParts[i].indexCounts[2];
        const Vec3 & cylinder = skel.m_bounds[0];
        if ((indices < 300 && geom.m_meshPartCount < 2) || !(fabsf(cylinder.y - cylinder.z) >= 2.0f))
            return false;
    }
    Cw::Skeleton s;
    Cw::Header   h;
    if (!WriteSkeleton(skel, &s, anims) || !WriteHeader(geom, &h))
        return false;
    std::vector<Mw::Chunk> chunks = { Cw::HeaderChunk(h), Cw::SkeletonChunk(s) };
    if (geom.m_texCount)
        chunks.push_back(Mw::NameList(MDL_CHUNK_TEXTURE_NAMES, Names16(geom.m_texCount, geom.m_texPaths)));
    if (skel.m_soundPathCount)
        chunks.push_back(Mw::NameList(MDL_CHUNK_SOUND_PATHS, Names16(skel.m_soundPathCount, skel.m_soundPaths)));
    if (skel.m_lineageCount)
        chunks.push_back(Mw::NameList(MDL_CHUNK_ANIM_FILES, Names16(skel.m_lineageCount, skel.m_lineageNames)));
    chunks.insert(chunks.end(), extra.begin(), extra.end());
    *bytes = Mw::File(chunks);
    return true;
}

} // namespace ModelTestFileBytes
