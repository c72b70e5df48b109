// MapFileWriter: map files and their chunks written byte by byte, for the tests and the fuzz seeds.
#pragma once

#include "Base/Rtl/Types.h"

#include <map>
#include <string.h>
#include <string>
#include <vector>

//============================================================================
// Bytes
//============================================================================
struct MapBytes {
    std::string bytes;

    void U8 (u32 v) { bytes.push_back((char)(u8)v); }
    void U16 (u32 v) {
        U8(v);
        U8(v >> 8);
    }
    void U32 (u32 v) {
        U16(v);
        U16(v >> 16);
    }
    void F32 (float f) {
        u32 v;
        memcpy(&v, &f, 4);
        U32(v);
    }
    void Tag (const char * tag) { bytes.append(tag, 4); }
    // A UTF-16 name with its NUL (or without, for a damaged list).
    void Name (const std::wstring & name, bool terminated = true) {
        for (wchar_t c : name)
            U16(c);
        if (terminated)
            U16(0);
    }
    // A tagged section: tag, then (outside the Stripped stage) the body's length.
    void Section (unsigned stage, unsigned tag, const std::string & body) {
        U8(tag);
        if (stage != 1)
            U32((u32)body.size());
        bytes += body;
    }
};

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
inline std::string MapWDeps (const std::vector<std::wstring> & names, u32 signature = 0x29939830, u32 version = 1,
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

// A client map with every one of its 19 chunks, at the stage given (2 the
// Bloated form the map loads, 1 the Stripped form as downloaded). The layers
// without a format of their own yet carry a few marker bytes.
inline MapWFile MapWClientFile (unsigned stage = 2) {
    MapWFile file;
    file.Put(MapWId(0, stage), MapWHeader());
    file.Put(MapWId(12, stage), MapWParams());
    file.Put(MapWId(4, stage), "props");
    file.Put(MapWId(3, stage), "zones");
    file.Put(MapWId(14, stage), MapWCollision());
    file.Put(MapWId(19, stage), "cubemap");
    file.Put(MapWId(2, stage), "terrain");
    file.Put(MapWId(7, stage), MapWMission());
    file.Put(MapWId(6, stage), "water");
    file.Put(MapWId(8, stage), "path");
    file.Put(MapWId(9, stage), "environment");
    file.Put(MapWId(10, stage), MapWLocations(stage));
    file.Put(MapWId(15, stage), MapWLight());
    file.Put(MapWId(16, stage), "shore");
    file.Put(MapWId(17, stage), "sight");
    file.Put(MapWId(18, stage), "sound");
    file.Put(MapWId(20, stage), MapWVisData());
    file.Put(MapWId(21, stage), "occluders");
    file.Put(MapWId(22, stage), "pathengine");
    return file;
}
