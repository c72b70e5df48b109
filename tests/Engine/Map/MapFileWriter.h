// MapFileWriter: map files and their chunks written byte by byte, for the tests and the fuzz seeds.
#pragma once

#include "Base/Rtl/Types.h"
#include "MapBytes.h"
#include "CubeMap/CubeMapWriter.h"
#include "Environment/EnvChunkWriter.h"
#include "Occluders/OccludersWriter.h"
#include "Shore/ShoreChunkWriter.h"
#include "Sound/SoundChunkWriter.h"
#include "Props/PropsChunkWriter.h"
#include "Sight/SightChunkWriter.h"
#include "Zones/ZonesWriter.h"
#include "Terrain/TrnPayloadWriter.h"

#include <map>
#include <string.h>
#include <string>
#include <vector>

//============================================================================
// Chunk ids and chunks
//============================================================================
inline u32 MapWId (u32 base, unsigned stage, bool deps = false) {
    return base | (deps ? 1u << 24 : 0) | (u32)stage << 28;
}

inline std::string MapWHeader (u32 version = 3, u32 signature = 0x39871124) {
    MapBytes w;
    w.U32(signature);
    w.U32(version);
    return w.bytes;
}

// A dependency list; lastTerminated false leaves off the last name's NUL.
inline std::string MapWDeps (const std::vector<std::u16string> & names, u32 signature = 0x29939830, u32 version = 1,
                             bool lastTerminated = true) {
    MapBytes w;
    w.U32(signature);
    w.U8(version);
    for (size_t i = 0; i < names.size(); ++i)
        w.Name(names[i], lastTerminated || i + 1 < names.size());
    return w.bytes;
}

// The parameters chunk with the GUID words as stored (already keyed).
inline std::string MapWParams (float x0, float y0, float x1, float y1, u32 flags, const u32 (&stored)[4]) {
    MapBytes w;
    w.U32(0x5943EEEF);
    w.U8(2);
    w.F32(x0);
    w.F32(y0);
    w.F32(x1);
    w.F32(y1);
    w.U32(flags);
    for (u32 word : stored)
        w.U32(word);
    return w.bytes;
}

inline std::string MapWParams () {
    const u32 guid[4] = {};
    return MapWParams(-3072, -3072, 3072, 3072, 3u << 24, guid);
}

struct MapWStart {
    i32 x, y;
    i8  angleCode;
    u32 value;
};

// The Bloated mission chunk: view, start lists of types 0 and 1, then the
// optional type-2 list (x, y as stored 32-bit values).
inline std::string MapWMission (const std::vector<MapWStart> & type0 = {}, const std::vector<MapWStart> & type1 = {},
                                const std::vector<std::pair<u32, u32>> & type2 = {}) {
    MapBytes w;
    w.U32(0x40010020);
    w.U8(10);
    const float view[6] = { 0, 0, -7000.0f, 0, 1.0f, 0 };
    for (float f : view)
        w.F32(f);
    for (const std::vector<MapWStart> * list : { &type0, &type1 }) {
        w.U16((u32)list->size());
        for (const MapWStart & s : *list) {
            w.U32((u32)s.x);
            w.U32((u32)s.y);
            w.U8((u8)s.angleCode);
            w.U32(s.value);
        }
    }
    if (!type2.empty()) {
        w.U16((u32)type2.size());
        for (const auto & p : type2) {
            w.U32(p.first);
            w.U32(p.second);
        }
    }
    return w.bytes;
}

// Locations with no records; `ended` false leaves off the end section.
inline std::string MapWLocations (unsigned stage, bool ended = true) {
    MapBytes w;
    w.U32(0x090923F8);
    w.U32(0);
    MapBytes empty;
    empty.U16(0);
    w.Section(stage, 0, empty.bytes);
    if (ended)
        w.Section(stage, 255, "");
    return w.bytes;
}

inline std::string MapWLight () {
    MapBytes w;
    w.Tag("LITE");
    w.U8(2);
    w.U16(0);
    return w.bytes;
}

inline std::string MapWCollision () {
    MapBytes w;
    w.U32(0xFA9A8550);
    w.U8(0);
    w.U16(0);
    w.U16(0);
    return w.bytes;
}

inline std::string MapWVisData () {
    MapBytes w;
    w.Tag("VISD");
    w.U32(0);
    w.F32(240.0f);
    w.U32(0);
    return w.bytes;
}

//============================================================================
// Map files
//============================================================================
// The chunks of a file in the order they are written.
struct MapWFile {
    unsigned                                 riffType = 3;
    std::vector<std::pair<u32, std::string>> chunks;

    void Put (u32 id, const std::string & data) {
        for (auto & chunk : chunks)
            if (chunk.first == id) {
                chunk.second = data;
                return;
            }
        chunks.emplace_back(id, data);
    }
    void Remove (u32 id) {
        for (size_t i = 0; i < chunks.size(); ++i)
            if (chunks[i].first == id) {
                chunks.erase(chunks.begin() + (long)i);
                return;
            }
    }
    std::string Bytes () const {
        MapBytes w;
        w.Tag("ffxq");
        w.U8(riffType);
        for (const auto & chunk : chunks) {
            w.U32(chunk.first);
            w.U32((u32)chunk.second.size());
            w.bytes += chunk.second;
        }
        return w.bytes;
    }
    // The data of a chunk, or "<none>".
    static std::string Find (const std::string & file, u32 id) {
        size_t at = 5;
        while (at + 8 <= file.size()) {
            u32 chunkId = 0, length = 0;
            memcpy(&chunkId, file.data() + at, 4);
            memcpy(&length, file.data() + at + 4, 4);
            if (chunkId == id)
                return file.substr(at + 8, length);
            at += 8 + length;
        }
        return "<none>";
    }
};

// The path chunk with one start point: Stripped (stage 1) as downloaded,
// Bloated (stage 2) a ground map without trapezoids, as the least path bloat
// writes it.
inline std::string MapWPath (unsigned stage) {
    MapBytes w;
    w.U32(0xEEFE704C);
    if (stage == 1) {
        w.U8(12);
        w.U32(1);
        w.U8(7);
        w.U16(1);
        w.F32(10.0f);
        w.F32(20.0f);
        w.U8(14);
        w.U32(0xC0FFEE);
        w.U8(0);
        w.U8(255);
        return w.bytes;
    }
    auto section = [&w] (u32 tag, u32 length) {
        w.U8(tag);
        w.U32(length);
    };
    w.U32(12);
    w.U32(1);
    section(7, 10);
    w.U16(1);
    w.F32(10.0f);
    w.F32(20.0f);
    section(8, 4 + 5 + 32 + 5 + 8 + 5 + 5 + 6 + 5 * 5);
    w.U32(1);
    section(0, 32);
    w.U32(1);
    for (int i = 1; i < 8; ++i)
        w.U32(0);
    section(11, 16);
    w.F32(10.0f);
    w.F32(20.0f);
    section(1, 0);
    section(2, 0);
    section(3, 1);
    w.U8(2);
    for (u32 tag : { 4u, 5u, 6u, 10u, 9u })
        section(tag, 0);
    section(12, 4);
    w.U16(1);
    w.U16(0);
    section(13, 6);
    w.U16(0);
    w.U16(0);
    w.U16(0);
    section(14, 5);
    w.U32(0xC0FFEE);
    w.U8(0);
    section(255, 0);
    return w.bytes;
}

// A client map with every one of its 19 chunks, at the stage given (2 the
// Bloated form the map loads, 1 the Stripped form as downloaded). The layers
// without a format of their own yet carry a few marker bytes; the terrain is
// flat.
inline MapWFile MapWClientFile (unsigned stage = 2) {
    MapWFile file;
    file.Put(MapWId(0, stage), MapWHeader());
    file.Put(MapWId(12, stage), MapWParams());
    PropWChunk props;
    props.stage = stage;
    file.Put(MapWId(4, stage), props.Build());
    ZnWChunk zones;
    zones.stage = stage;
    file.Put(MapWId(3, stage), zones.Build());
    file.Put(MapWId(14, stage), MapWCollision());
    file.Put(MapWId(19, stage), CubeWChunk({}));
    // The parameters' rectangle is 2 x 2 terrain chunks.
    file.Put(MapWId(2, stage), stage == 1 ? TrnWFlatStripped(2, 2) : TrnWFlatBloated(2, 2));
    file.Put(MapWId(7, stage), MapWMission());
    file.Put(MapWId(6, stage), "water");
    file.Put(MapWId(8, stage), MapWPath(stage));
    const EnvChunkWriter::Bytes environment = EnvChunkWriter::Minimal().Build();
    file.Put(MapWId(9, stage), std::string(environment.begin(), environment.end()));
    file.Put(MapWId(10, stage), MapWLocations(stage));
    file.Put(MapWId(15, stage), MapWLight());
    file.Put(MapWId(16, stage), ShrWChunk({}));
    file.Put(MapWId(17, stage), stage == 1 ? SightChunkWriter::Stripped()
                                           : SightChunkWriter::Chunk(SightChunkWriter::Tree({ { 0, 0, 0, {} } }), "", ""));
    file.Put(MapWId(18, stage), SndWChunk(SNDW_NONE, SNDW_NONE, {}));
    file.Put(MapWId(20, stage), MapWVisData());
    file.Put(MapWId(21, stage), OccWChunk({ OccWQuad(1, 0, 0, 0) }));
    file.Put(MapWId(22, stage), "pathengine");
    return file;
}

//============================================================================
// The small chunks field by field: parameters, mission, locations in both
// stages, light, visibility heights, collision lines
//============================================================================
// Parameters: signature, version, rectangle, flags, the GUID words as stored
//----------------------------------------------------------------------------
struct MapWParamsFields {
    float rect[4]   = { -3072, -3072, 3072, 3072 };
    u32   flags     = 3u << 24;
    u32   stored[4] = { 0, 0, 0, 0 };
    u32   signature = 0x5943EEEF;
    u32   version   = 2;
};

inline std::string MapWParamsChunk (const MapWParamsFields & p) {
    MapBytes b;
    b.U32(p.signature);
    b.U8(p.version);
    for (float f : p.rect)
        b.F32(f);
    b.U32(p.flags);
    for (u32 w : p.stored)
        b.U32(w);
    return b.bytes;
}

//----------------------------------------------------------------------------
// Mission: the view, the start lists of types 0 and 1, the optional extra
// list of type 2
//----------------------------------------------------------------------------
struct MapWMissionFields {
    float                         eye[3]    = { 1, 2, -3 };
    float                         target[3] = { 4, 5, 6 };
    std::vector<MapWStart>        starts[2];
    bool                          extra = false; // write the type 2 count
    std::vector<std::vector<u32>> extraPoints;   // {x, y} stored words each
    u32                           signature = 0x40010020;
    u32                           version   = 10;
};

inline std::string MapWMissionChunk (const MapWMissionFields & m) {
    MapBytes b;
    b.U32(m.signature);
    b.U8(m.version);
    for (float f : m.eye)
        b.F32(f);
    for (float f : m.target)
        b.F32(f);
    for (const std::vector<MapWStart> & list : m.starts) {
        b.U16((u32)list.size());
        for (const MapWStart & s : list) {
            b.U32((u32)s.x);
            b.U32((u32)s.y);
            b.U8((u8)s.angleCode);
            b.U32(s.value);
        }
    }
    if (m.extra) {
        b.U16((u32)m.extraPoints.size());
        for (const std::vector<u32> & point : m.extraPoints) {
            b.U32(point[0]);
            b.U32(point[1]);
        }
    }
    return b.bytes;
}

//----------------------------------------------------------------------------
// Locations: header, then tagged sections (Bloated: tag, length, body;
// Stripped: tag, body)
//----------------------------------------------------------------------------
struct MapWStrippedLocation {
    float x, y;
    u8    angleCode;
    u16   valueCode;
};

struct MapWBloatedLocation {
    float x, y, value, angle;
};

inline void MapWLocationsHeader (MapBytes * b) {
    b->U32(0x090923F8);
    b->U32(0);
}

inline void MapWStrippedLocationSection (MapBytes * b, u32 tag, const std::vector<MapWStrippedLocation> & list) {
    b->U8(tag);
    b->U16((u32)list.size());
    for (const MapWStrippedLocation & l : list) {
        b->F32(l.x);
        b->F32(l.y);
        b->U8(l.angleCode);
        b->U16(l.valueCode);
    }
}

inline void MapWBloatedLocationSection (MapBytes * b, u32 tag, const std::vector<MapWBloatedLocation> & list) {
    b->U8(tag);
    b->U32(2 + 16 * (u32)list.size());
    b->U16((u32)list.size());
    for (const MapWBloatedLocation & l : list) {
        b->F32(l.x);
        b->F32(l.y);
        b->F32(l.value);
        b->F32(l.angle);
    }
}

inline void MapWBloatedLocationEnd (MapBytes * b) {
    b->U8(255);
    b->U32(0);
}

//----------------------------------------------------------------------------
// Light: "LITE", version, count, 24-byte stored lights
//----------------------------------------------------------------------------
struct MapWLightRec {
    float x, y;
    i32   z;
    u32   rangeNear, rangeFar;
    u8    color[3]; // B, G, R
    u8    intensityCode;
};

inline std::string MapWLightChunk (const std::vector<MapWLightRec> & lights, u32 version = 2, int countOverride = -1) {
    MapBytes b;
    b.Tag("LITE");
    b.U8(version);
    b.U16(countOverride >= 0 ? (u32)countOverride : (u32)lights.size());
    for (const MapWLightRec & l : lights) {
        b.F32(l.x);
        b.F32(l.y);
        b.U32((u32)l.z);
        b.U32(l.rangeNear);
        b.U32(l.rangeFar);
        b.U8(l.color[0]);
        b.U8(l.color[1]);
        b.U8(l.color[2]);
        b.U8(l.intensityCode);
    }
    return b.bytes;
}

//----------------------------------------------------------------------------
// Visibility heights: "VISD", version, height parameter, byte count, then
// the offset table and per chunk base, scale and run-length codes
//----------------------------------------------------------------------------
// The run-length form of 256 codes: a code equal to the one before it is
// followed by the number of further slots with that code.
inline std::string MapWVisCodes (const std::vector<u8> & codes) {
    std::string out;
    size_t      i = 0;
    while (i < codes.size()) {
        out.push_back((char)codes[i]);
        if (i + 1 < codes.size() && codes[i + 1] == codes[i]) {
            out.push_back((char)codes[i]);
            size_t run = i + 2;
            while (run < codes.size() && codes[run] == codes[i] && run - (i + 2) < 255)
                ++run;
            out.push_back((char)(run - (i + 2)));
            i = run;
        }
        else {
            ++i;
        }
    }
    return out;
}

struct MapWVisCell {
    bool        present = true;
    float       base    = 0;
    float       scale   = 1;
    std::string codes; // the coded bytes as stored
};

// The height data (offset table then cells, in cell order).
inline std::string MapWVisHeights (const std::vector<MapWVisCell> & cells) {
    MapBytes table, body;
    size_t   tableBytes = 4 * cells.size();
    for (const MapWVisCell & c : cells) {
        if (!c.present) {
            table.U32(0xFFFFFFFF);
            continue;
        }
        table.U32((u32)(tableBytes + body.bytes.size()));
        body.F32(c.base);
        body.F32(c.scale);
        body.bytes += c.codes;
    }
    return table.bytes + body.bytes;
}

inline std::string MapWVisChunk (const std::string & heights, float allowance = 200.0f, u32 version = 0,
                                 i64 countOverride = -1) {
    MapBytes b;
    b.Tag("VISD");
    b.U32(version);
    b.F32(allowance);
    b.U32(countOverride >= 0 ? (u32)countOverride : (u32)heights.size());
    b.bytes += heights;
    return b.bytes;
}

//----------------------------------------------------------------------------
// Collision: signature, version, line count, total point count, lines of
// 9-byte points
//----------------------------------------------------------------------------
struct MapWCollisionPoint {
    i32 x, y;
    u8  flags;
};

inline std::string MapWCollisionChunk (const std::vector<std::vector<MapWCollisionPoint>> & lines) {
    MapBytes b;
    u32      total = 0;
    for (const std::vector<MapWCollisionPoint> & line : lines)
        total += (u32)line.size();
    b.U32(0xFA9A8550);
    b.U8(0);
    b.U16((u32)lines.size());
    b.U16(total);
    for (const std::vector<MapWCollisionPoint> & line : lines) {
        b.U8((u32)line.size());
        for (const MapWCollisionPoint & p : line) {
            b.U32((u32)p.x);
            b.U32((u32)p.y);
            b.U8(p.flags);
        }
    }
    return b.bytes;
}
