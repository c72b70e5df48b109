// PropsChunkWriter: the Props chunk of both stages written byte by byte, and the name lists that go with it, for the tests and the fuzz seeds.
#pragma once

#include "Base/Rtl/Types.h"
#include "../MapBytes.h"
#include "../../Model/ModelFileWriter.h"

#include <array>
#include <string.h>
#include <string>
#include <utility>
#include <vector>

// A Stripped prop record: codes and footprint offsets.
struct PropWStrip {
    u32   name = 0;
    float x = 0, y = 0, z = 0;
    u8    angle[3] = { 0, 0, 0 };
    u8    scale = 0;
    u8    flags = 0;
    std::vector<std::array<int, 2>> points;     // signed 16-bit offsets
};

// A Bloated prop record.
struct PropWBloat {
    u32   name = 0;
    float position[3] = { 0, 0, 0 };
    float vecA[3] = { 0, 0, -1 };
    float vecB[3] = { 0, 1, 0 };
    float scale = 1;
    float radius = 0;
    u8    flags = 0;
    std::vector<std::array<float, 2>> points;   // world x, y
};

// The 24-byte collision point.
struct PropWPoint {
    float x = 0, y = 0, z = 0;
    u32   id = 0;
    u32   flags = 0;
    u32   portal = 0;
    u32   secondId = 0;
};

struct PropWChunk {
    unsigned                          stage     = 1;           // 1 Stripped, 2 Bloated
    u32                               signature = 0x39583392;
    u32                               version   = 17;
    std::vector<PropWStrip>           strip;                   // the records of stage 1
    std::vector<PropWBloat>           bloat;                   // the records of stage 2
    long                              recordCount = -1;        // overrides the count when not -1
    std::vector<PropWPoint>           points;                  // stage 2 only
    std::vector<u32>                  owners;
    std::vector<std::array<float, 2>> portals;
    bool                              collision = true;        // stage 2: write the three sections
    std::vector<std::pair<u32, u32>>  ids;                     // (id, prop index)
    bool                              textures = false;
    u32                               texturesLead = 0;
    std::vector<std::pair<u32, u32>>  textureNames;            // (prop index, name index)
    bool                              end = true;

    std::string Build () const {
        MapBytes w;
        w.U32(signature);
        w.U8(version);

        MapBytes records;
        if (stage == 1) {
            records.U16(recordCount < 0 ? (u32)strip.size() : (u32)recordCount);
            for (const PropWStrip & r : strip) {
                records.U16(r.name);
                records.F32(r.x);
                records.F32(r.y);
                records.F32(r.z);
                records.U8(r.angle[0]);
                records.U8(r.angle[1]);
                records.U8(r.angle[2]);
                records.U8(r.scale);
                records.U8(r.flags);
                records.U8((u32)r.points.size());
                for (const auto & p : r.points) {
                    records.U16((u32)(u16)p[0]);
                    records.U16((u32)(u16)p[1]);
                }
            }
        }
        else {
            records.U16(recordCount < 0 ? (u32)bloat.size() : (u32)recordCount);
            for (const PropWBloat & r : bloat) {
                records.U16(r.name);
                for (float f : r.position)
                    records.F32(f);
                for (float f : r.vecA)
                    records.F32(f);
                for (float f : r.vecB)
                    records.F32(f);
                records.F32(r.scale);
                records.F32(r.radius);
                records.U8(r.flags);
                records.U8((u32)r.points.size());
                for (const auto & p : r.points) {
                    records.F32(p[0]);
                    records.F32(p[1]);
                }
            }
        }
        w.Section(stage, 0, records.bytes);

        if (stage != 1 && collision) {
            MapBytes p;
            p.U32((u32)points.size());
            for (const PropWPoint & q : points) {
                p.F32(q.x);
                p.F32(q.y);
                p.F32(q.z);
                p.U32(q.id);
                p.U32(q.flags);
                p.U16(q.portal);
                p.U16(q.secondId);
            }
            w.Section(stage, 1, p.bytes);
            MapBytes o;
            o.U32((u32)owners.size());
            for (u32 owner : owners)
                o.U16(owner);
            w.Section(stage, 2, o.bytes);
            MapBytes q;
            q.U32((u32)portals.size());
            for (const auto & point : portals) {
                q.F32(point[0]);
                q.F32(point[1]);
            }
            w.Section(stage, 3, q.bytes);
        }

        MapBytes idBytes;
        idBytes.U16((u32)ids.size());
        for (const auto & pair : ids) {
            idBytes.U16(pair.first);
            idBytes.U16(pair.second);
        }
        w.Section(stage, 4, idBytes.bytes);

        if (textures) {
            MapBytes t;
            t.U8(texturesLead);
            t.U16((u32)textureNames.size());
            for (const auto & pair : textureNames) {
                t.U16(pair.first);
                t.U16(pair.second);
            }
            w.Section(stage, 6, t.bytes);
        }
        if (end)
            w.Section(stage, 255, "");
        return w.bytes;
    }
};

// The chunk's name list as the map hands it over: each name with its NUL,
// then an empty name. UTF-16 units: the fuzz build's wide characters differ.
inline std::u16string PropWNames (const std::vector<std::u16string> & names) {
    std::u16string list;
    for (const std::u16string & name : names) {
        list += name;
        list.push_back(0);
    }
    list.push_back(0);
    return list;
}

// A point of a prop model's outline as the model file stores it.
struct PropWOutline {
    u32   id;
    u32   flags;
    u32   portal;
    u32   secondId;
    float x, y, z;
};

// A prop model's collision data file: its outline and, unless null, its
// collision list of {key, value} entries.
inline std::string PropWModel (const std::vector<PropWOutline> & outline,
                               const std::vector<std::pair<u32, float>> * list) {
    namespace Cw = ModelFileWriter;
    auto bits = [](float f) {
        u32 word;
        memcpy(&word, &f, 4);
        return word;
    };
    std::vector<std::vector<uint32_t>> records;
    for (const PropWOutline & o : outline)
        records.push_back({ o.id | o.flags << 8 | o.portal << 16 | o.secondId << 24, bits(o.x), bits(o.y), bits(o.z) });
    std::vector<Cw::Chunk> chunks;
    if (!records.empty())
        chunks.push_back(Cw::ListChunk(4004, 2, records));
    if (list) {
        std::vector<std::vector<uint32_t>> entries;
        for (const auto & e : *list)
            entries.push_back({ e.first, bits(e.second), 0, 0 });
        chunks.push_back(Cw::ListChunk(4007, 1, entries));
    }
    return Cw::File(chunks);
}
