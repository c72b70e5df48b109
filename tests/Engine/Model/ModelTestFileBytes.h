// ModelTestFileBytes: a test model's records written out as an expanded model file (and its animation files), so the loader reads them as it reads any other file.
#pragma once

#include "Engine/Gr/GrFvf.h"
#include "Engine/Model/ModelFileInt.h"
#include "Engine/Model/ModelHeaderInt.h"
#include "Engine/Model/ModelInt.h"
#include "ModelChunkWriter.h"

#include <algorithm>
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

// Named tracks as the records of a counted section: the name, the key
// count, then each key's time and value.
inline bool WriteTracks (u32 count, const ModelNamedTrack * tracks, u32 valueBytes, std::vector<Cw::Counted> * out) {
    for (u32 i = 0; i < count; ++i) {
        const ModelKeyTrack & keys = tracks[i].keys;
        Cw::Out               b;
        for (u32 n = 0; n < keys.keyCount; ++n) {
            if (keys.times[n] < 0)
                return false;
            b.Word((uint32_t)keys.times[n]);
            b.data.append((const char *)keys.values + (size_t)n * valueBytes, valueBytes);
        }
        out->push_back(Cw::Counted { tracks[i].name, keys.keyCount, b.data });
    }
    return true;
}

inline bool WriteSkeleton (const ModelSkeletonData & k, Cw::Skeleton * s, std::vector<Written> * anims) {
    if (!WriteTracks(k.m_colourTrackCount, k.m_colourTracks, 4, &s->section40) ||
        !WriteTracks(k.m_scalarTrackCount, k.m_scalarTracks, 4, &s->section400) ||
        !WriteTracks(k.m_byteTrackCount, k.m_byteTracks, 1, &s->section2000) ||
        !WriteTracks(k.m_floatTrackCount, k.m_floatTracks, 16, &s->section1000) ||
        s->section40.size() > 0xffff || s->section400.size() > 255 || s->section2000.size() > 255 ||
        s->section1000.size() > 255)
        return false;
    // Runtime records the file form has no place for.
    if (k.m_soundFileCount || k.m_spawns.count > 0xffff || k.m_lineageSpawns || k.m_markerCount ||
        k.m_radius != 0 || k.m_flags2 || !k.m_seqCount || !k.m_boneCount)
        return false;
    // The loader marks a skeleton animated unless it is one unkeyed bone
    // with one sequence and nothing else that moves; a flag without the
    // content behind it cannot be written.
    const bool still = k.m_seqCount == 1 && k.m_boneCount == 1 && !k.m_visTrackCount && !k.m_texAnimCount &&
                       !k.m_colourTrackCount &&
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
    for (u32 i = 0; i < k.m_spawns.count; ++i) {
        const ModelSpawnEvent & e = k.m_spawns.events[i];
        s->section8000.push_back({ (uint32_t)e.time, e.kind, e.fileIndex });
    }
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

inline bool WriteLayered (const ModelFileData & g, Cw::Header * h) {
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

inline bool WriteMeshParts (const ModelFileData & g, Cw::Header * h) {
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

// The effect records in the file's own byte layout: the word at 0 of a
// cloud is its flags, then transform, material, scale, force, acceleration,
// drag, lifetime, scale track, flipbook and its rate, and at 80 the count
// of its emitters.
inline void Vec (Cw::Out * b, const Vec3 & v) {
    b->Float(v.x);
    b->Float(v.y);
    b->Float(v.z);
}
inline void Pair (Cw::Out * b, const float pair[2]) {
    b->Float(pair[0]);
    b->Float(pair[1]);
}

inline bool WriteClouds (const ModelFileData & g, Cw::Header * h) {
    if (!g.m_cloudCount && !g.m_emitterCount)
        return true;
    if (!g.m_cloudCount || !g.m_emitterCount || g.m_cloudCount > 256)
        return false;
    // In the file the clouds take the emitters one after the other; the
    // loader then orders them by point, keeping the file order of equals.
    std::vector<u32> fileOrder, uses(g.m_cloudCount);
    for (u32 c = 0; c < g.m_cloudCount; ++c)
        for (u32 e = 0; e < g.m_emitterCount; ++e)
            if (g.m_emitters[e].cloud == c) {
                fileOrder.push_back(e);
                ++uses[c];
            }
    if (fileOrder.size() != g.m_emitterCount)
        return false;
    std::vector<u32> loaded = fileOrder;
    std::stable_sort(loaded.begin(), loaded.end(),
                     [&g](u32 a, u32 b) { return g.m_emitters[a].attachPoint < g.m_emitters[b].attachPoint; });
    for (u32 e = 0; e < g.m_emitterCount; ++e)
        if (loaded[e] != e || g.m_emitters[e].attachPoint > 255)
            return false;
    for (u32 i = 0; i < g.m_cloudCount; ++i) {
        const ModelCloudRec & c = g.m_clouds[i];
        if (c.transformSlot < -1 || c.material >= g.m_layeredMtlCount || uses[i] > 256)
            return false;
        Cw::Out b;
        b.Float(c.scale);
        Vec(&b, c.force);
        Vec(&b, c.acceleration);
        b.Float(c.drag);
        Pair(&b, c.lifetime);
        b.Word(c.scaleAnim);
        for (u32 f : c.flipbook)
            b.Word(f);
        b.Float(c.flipbookFps);
        b.Word(0);
        h->clouds.push_back(Cw::Cloud { c.transformSlot, c.material, uses[i], c.flags, b.data });
    }
    for (u32 at : fileOrder) {
        const ModelEmitterRec & e = g.m_emitters[at];
        Cw::Out                 b;
        b.Word(e.shape);
        b.Float(e.period);
        Pair(&b, e.spread);
        b.Word(e.attachPoint);
        Vec(&b, e.velocity);
        Pair(&b, e.inherit);
        Pair(&b, e.radial);
        Pair(&b, e.randomSpeed);
        Pair(&b, e.mass);
        b.Fill(16);
        Cw::Emitter out;
        out.record = b.data;
        h->emitters.push_back(out);
    }
    return true;
}

// A streak system: material, a word, transform, a word; a streak: system,
// point, flags, colour track, both ends, life time, period, texture scale.
inline bool WriteStreaks (const ModelFileData & g, Cw::Header * h) {
    if (!g.m_streakSystemCount && !g.m_streakCount)
        return true;
    if (!g.m_streakSystemCount || g.m_streakSystemCount > 32 || !g.m_streakCount || g.m_streakCount > 255)
        return false;
    Cw::Out b;
    for (u32 i = 0; i < g.m_streakSystemCount; ++i) {
        if (g.m_streakSystems[i].transformSlot < -1)
            return false;
        b.Word(g.m_streakSystems[i].material);
        b.Word(0);
        b.Word((uint32_t)g.m_streakSystems[i].transformSlot);
        b.Word(0);
        h->streakSystems.push_back(g.m_streakSystems[i].transformSlot);
    }
    for (u32 i = 0; i < g.m_streakCount; ++i) {
        const ModelStreakEmitterRec & s = g.m_streakEmitters[i];
        b.Word(s.system);
        b.Word(s.attachPoint);
        b.Word(s.flags);
        b.Word(s.colourTrack);
        Vec(&b, s.ends[0]);
        Vec(&b, s.ends[1]);
        b.Float(s.lifeTime);
        b.Float(s.period);
        b.Float(s.textureScale);
        b.Fill(32);
    }
    h->streakRecords = g.m_streakCount;
    h->streakBytes   = b.data;
    return true;
}

// A lightning system: material, flags (the graphics flags in the upper
// half), lifetime, rejitter rate, segments, scroll rate, repeat length,
// half width, jitter; its sources {point, kind, period, spread, target
// mask} and targets {point, kind, spread}.
inline bool WriteLightnings (const ModelFileData & g, Cw::Header * h) {
    u64 sources = 0, targets = 0;
    for (u32 i = 0; i < g.m_lightningCount; ++i) {
        const ModelLightningRec & l = g.m_lightnings[i];
        if (l.flags > 0xffff || l.grFlags > 0xffff || (l.sourceCount && !l.sources) || (l.targetCount && !l.targets))
            return false;
        Cw::Out r;
        r.Word(l.material);
        r.Word(l.flags | (l.grFlags << 16));
        Pair(&r, l.lifetime);
        r.Float(l.rejitterRate);
        r.Word(l.segments);
        r.Float(l.scrollRate);
        r.Float(l.repeatLength);
        r.Float(l.halfWidth);
        r.Float(l.jitter);
        Cw::Out s, t;
        for (u32 k = 0; k < l.sourceCount; ++k) {
            const ModelLightningEnd & e = l.sources[k];
            s.Word(e.attachPoint);
            s.Word(e.kind);
            s.Float(e.period);
            Pair(&s, e.spread);
            s.Word(e.targetMask);
        }
        for (u32 k = 0; k < l.targetCount; ++k) {
            const ModelLightningEnd & e = l.targets[k];
            if (e.period != 0 || e.targetMask)
                return false;
            t.Word(e.attachPoint);
            t.Word(e.kind);
            Pair(&t, e.spread);
        }
        sources += l.sourceCount;
        targets += l.targetCount;
        h->lightnings.push_back(Cw::Lightning { l.sourceCount, l.targetCount, r.data, s.data, t.data });
    }
    return !g.m_lightningCount || (sources && targets);
}

// Seconds the loader turns back into the ticks given (it truncates).
inline bool Seconds (i32 ticks, float * seconds) {
    if (ticks < 0)
        return false;
    const float guess = (float)(ticks / 100000.0);
    for (float s : { guess, nextafterf(guess, INFINITY), nextafterf(guess, 0.0f) })
        if ((i32)((double)s * 100000.0) == ticks) {
            *seconds = s;
            return true;
        }
    return false;
}

inline bool WriteLightAnims (const ModelFileData & g, Cw::Header * h) {
    for (u32 i = 0; i < g.m_lightAnimCount; ++i) {
        const ModelLightAnim & a = g.m_lightAnims[i];
        Cw::LightAnim          out;
        if (!a.lightId || a.lightId > g.m_lightCount)
            return false;
        out.lightId = a.lightId;
        for (u32 k = 0; k < a.colour.keyCount; ++k) {
            const u8 * c = (const u8 *)a.colour.values + 4 * k;
            float      t;
            if (c[3] || !Seconds(a.colour.times[k], &t))
                return false;
            out.colourTimes.push_back(t);
            out.colours.push_back({ c[0], c[1], c[2] });
        }
        const ModelKeyTrack * tracks[3] = { &a.intensity, &a.rangeStart, &a.rangeEnd };
        for (int n = 0; n < 3; ++n)
            for (u32 k = 0; k < tracks[n]->keyCount; ++k) {
                float t;
                if (!Seconds(tracks[n]->times[k], &t))
                    return false;
                out.times[n].push_back(t);
                out.values[n].push_back(((const float *)tracks[n]->values)[k]);
            }
        h->lightAnims.push_back(out);
    }
    return true;
}

// A cloth record as the loader reads it back; false for one it would
// refuse or could not give back whole (the loader keeps no reduced edges).
inline bool WriteCloth (const ModelClothRec & c, Cw::Cloth * out) {
    const bool reduced = !(c.flags & MODEL_CLOTH_NO_REDUCED);
    const u32  P       = (c.flags & 0x40) ? c.vertexCount : c.lockCount;
    if (c.flags > 255 || c.rigidness > 255 || c.texCount > 8 || c.vertexCount > 0xffff || c.lockCount > c.vertexCount ||
        c.constraintCount > 0xffff || c.softLockCount > 0xffff || (P && !c.vertGroups) ||
        (c.vertexCount && !c.vertices) || (c.indexCount && !c.indices) || (c.groupCount && !c.groupTransformCounts) ||
        (c.valueCount && !c.groupValues) || (c.constraintCount && (!c.constraintPairs || !c.restLengths)) ||
        (c.colliderCount && !c.colliders) || (c.softLockCount && !c.softLocks) ||
        (c.softLockCount && c.softLockCount != c.vertexCount - c.lockCount))
        return false;
    if (reduced ? (c.lodVertexCount < c.lockCount || c.lodVertexCount > c.vertexCount ||
                   (c.lodIndexCount && !c.lodIndices) ||
                   (c.lodVertexCount < c.vertexCount && (!c.lodWeights || !c.lodVertices)))
                : (c.lodVertexCount || c.lodIndexCount))
        return false;
    u64 sum = 0;
    for (u32 i = 0; i < c.groupCount; ++i)
        sum += c.groupTransformCounts[i];
    if (sum != c.valueCount)
        return false;
    for (u32 i = 0; i < P; ++i)
        if (c.vertGroups[i] >= c.groupCount)
            return false;
    for (u32 i = 0; i < c.indexCount; ++i)
        if (c.indices[i] >= c.vertexCount)
            return false;
    for (u32 i = 0; i < c.constraintCount; ++i)
        if (c.constraintPairs[i][0] >= c.constraintPairs[i][1] || c.constraintPairs[i][1] >= c.vertexCount ||
            !(c.restLengths[i] > 0.001f) || isinf(c.restLengths[i]))
            return false;
    const u32 D = reduced ? c.vertexCount - c.lodVertexCount : 0;
    for (u32 i = 0; i < c.lodIndexCount; ++i)
        if (c.lodIndices[i] >= c.lodVertexCount)
            return false;
    for (u32 i = 0; i < D; ++i)
        for (int k = 0; k < 3; ++k)
            if (c.lodVertices[i][k] >= c.lodVertexCount)
                return false;
    out->material  = c.material;
    out->flags     = (uint8_t)c.flags;
    out->param13   = c.weight;
    out->param17   = (uint8_t)c.rigidness;
    out->sets      = (uint8_t)c.texCount;
    out->lockCount = c.lockCount;
    out->groupTransforms.assign(c.groupTransformCounts, c.groupTransformCounts + c.groupCount);
    out->transforms.assign(c.groupValues, c.groupValues + c.valueCount);
    out->vertGroups.assign(c.vertGroups, c.vertGroups + P);
    const float * v = (const float *)c.vertices;
    out->vertices.assign(v, v + (size_t)c.vertexCount * (3 + 2 * c.texCount));
    out->indices.assign(c.indices, c.indices + c.indexCount);
    out->colliderWords.clear();
    for (u32 i = 0; i < c.colliderCount; ++i) {
        const ModelClothCollider & r = c.colliders[i];
        out->colliderWords.insert(out->colliderWords.end(),
                                  { r.transform, r.kind, Bits(r.point.x), Bits(r.point.y), Bits(r.point.z),
                                    Bits(r.direction.x), Bits(r.direction.y), Bits(r.direction.z), Bits(r.radius) });
    }
    out->softLocks.assign(c.softLocks, c.softLocks + c.softLockCount);
    out->edges.clear();
    for (u32 i = 0; i < c.constraintCount; ++i)
        out->edges.push_back({ c.constraintPairs[i][0], c.constraintPairs[i][1] });
    out->rests.assign(c.restLengths, c.restLengths + c.constraintCount);
    out->lodVertexCount = c.lodVertexCount;
    out->lodIndices.assign(c.lodIndices, c.lodIndices + c.lodIndexCount);
    for (u32 i = 0; i < D; ++i)
        for (int k = 0; k < 3; ++k) {
            out->weights.push_back(c.lodWeights[i][k]);
            out->lodVertices.push_back(c.lodVertices[i][k]);
        }
    return true;
}

inline bool WriteHeader (const ModelFileData & g, Cw::Header * h) {
    // Runtime records the file form keeps elsewhere or not at all.
    if (g.m_binaryMtlCount || g.m_texRefCount || g.m_constCount ||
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
    for (u32 i = 0; i < g.m_clothCount; ++i) {
        h->cloths.emplace_back();
        if (!WriteCloth(g.m_cloths[i], &h->cloths.back()))
            return false;
    }
    return WriteLayered(g, h) && WriteMeshParts(g, h) && WriteClouds(g, h) && WriteStreaks(g, h) &&
           WriteLightnings(g, h) && WriteLightAnims(g, h);
}

// The model file of the records (and the further chunks given), and the
// animation files its skeleton names;
// false when the records hold something the file form cannot say.
inline bool Write (const ModelSkeletonData & skel, const ModelFileData & geom, const std::vector<Mw::Chunk> & extra,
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
    if (skel.m_fileNameCount)
        chunks.push_back(Mw::NameList(MDL_CHUNK_SKEL_NAMES, Names16(skel.m_fileNameCount, skel.m_fileNames)));
    if (skel.m_lineageCount)
        chunks.push_back(Mw::NameList(MDL_CHUNK_ANIM_FILES, Names16(skel.m_lineageCount, skel.m_lineageNames)));
    chunks.insert(chunks.end(), extra.begin(), extra.end());
    *bytes = Mw::File(chunks);
    return true;
}

} // namespace ModelTestFileBytes
