// EnvChunkWriter: writes Environment chunk bodies and their dependency lists byte by byte, for tests and fuzz seeds.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <initializer_list>
#include <vector>

namespace EnvChunkWriter {

typedef std::vector<uint8_t> Bytes;

enum {
    kCloud, kPost, kFog, kLight, kAux, kSky, kWater, kWind, kTables
};

const uint32_t kSignature = 0x92991030u;
const uint16_t kNone      = 0xFFFF;   // no name / the global record

inline void Put8 (Bytes & b, uint32_t v) {
    b.push_back((uint8_t)v);
}
inline void Put16 (Bytes & b, uint32_t v) {
    Put8(b, v);
    Put8(b, v >> 8);
}
inline void Put32 (Bytes & b, uint32_t v) {
    Put16(b, v);
    Put16(b, v >> 16);
}
inline void PutF32 (Bytes & b, float f) {
    uint32_t v;
    memcpy(&v, &f, 4);
    Put32(b, v);
}

//============================================================================
// Table entries
//============================================================================
inline Bytes CloudEntry (uint8_t opacity, uint8_t alphaBand, uint32_t altitude, uint8_t tiling, uint8_t scroll,
                         uint16_t texture = kNone) {
    Bytes b;
    Put8(b, opacity);
    Put8(b, alphaBand);
    Put32(b, altitude);
    Put8(b, tiling);
    Put8(b, scroll);
    Put16(b, texture);
    return b;
}

inline Bytes PostEntry (uint8_t bloom, uint8_t tintAmount, uint8_t tintLevel, uint8_t b_, uint8_t g, uint8_t r) {
    return Bytes{bloom, tintAmount, tintLevel, b_, g, r};
}

inline Bytes FogEntry (uint8_t b_, uint8_t g, uint8_t r, uint32_t start, uint32_t end, int32_t hazeStart, int32_t hazeEnd) {
    Bytes b{b_, g, r};
    Put32(b, start);
    Put32(b, end);
    Put32(b, (uint32_t)hazeStart);
    Put32(b, (uint32_t)hazeEnd);
    return b;
}

inline Bytes LightEntry (const uint8_t ambientBgr[3], uint8_t ambient, const uint8_t sunBgr[3], uint8_t sun) {
    return Bytes{ambientBgr[0], ambientBgr[1], ambientBgr[2], ambient, sunBgr[0], sunBgr[1], sunBgr[2], sun};
}

inline Bytes AuxEntry (uint16_t name) {
    Bytes b;
    Put16(b, name);
    return b;
}

// ramp, dome texture, cloud texture, sun texture; the 16th byte only with the extension.
inline Bytes SkyEntry (uint8_t domeSize, const uint16_t names[4], uint8_t hazeScale, uint16_t scroll1, uint16_t scroll2,
                       uint8_t sunSize, bool extension = false, uint8_t hazeOffset = 0) {
    Bytes b;
    Put8(b, domeSize);
    for (int i = 0; i < 4; ++i)
        Put16(b, names[i]);
    Put8(b, hazeScale);
    Put16(b, scroll1);
    Put16(b, scroll2);
    Put8(b, sunSize);
    if (extension)
        Put8(b, hazeOffset);
    return b;
}

// floats: depth, amplitude, perturbation scale, strength, speed, pattern scale, speed, fresnel, specular, glint.
inline Bytes WaterEntry (uint8_t kind, uint8_t flags, const float floats[10], uint32_t absorption, uint32_t surface,
                         uint16_t pattern = kNone, uint16_t perturbation = kNone) {
    Bytes b{kind, flags, 0xAA, 0xBB, 0xCC};
    for (int i = 0; i < 10; ++i)
        PutF32(b, floats[i]);
    Put32(b, absorption);
    Put32(b, surface);
    Put16(b, pattern);
    Put16(b, perturbation);
    return b;
}

inline Bytes WindEntry (uint8_t azimuth, uint8_t elevation, uint8_t gustiness, uint8_t speed) {
    return Bytes{azimuth, elevation, gustiness, speed};
}

//============================================================================
// Records: an index block of eight u16 (cloud, post, fog, light, aux, sky, water, wind)
//============================================================================
struct Indices {
    uint16_t at[kTables] = {};
};

inline Bytes GlobalEntry (const Indices & idx, uint8_t sunAngle) {
    Bytes b;
    for (int i = 0; i < kTables; ++i)
        Put16(b, idx.at[i]);
    Put8(b, sunAngle);
    return b;
}

inline Bytes LocalEntry (const Indices & idx, int32_t x, int32_t y, uint32_t inner, uint32_t outer) {
    Bytes b;
    for (int i = 0; i < kTables; ++i)
        Put16(b, idx.at[i]);
    Put32(b, (uint32_t)x);
    Put32(b, (uint32_t)y);
    Put32(b, inner);
    Put32(b, outer);
    return b;
}

inline Bytes TagEntry (uint16_t id, uint16_t index, uint8_t flags) {
    Bytes b;
    Put16(b, id);
    Put16(b, index);
    Put8(b, flags);
    return b;
}

struct Point {
    float x, y;
};

inline Bytes PolygonEntry (uint16_t record, std::initializer_list<Point> points) {
    Bytes b;
    Put8(b, (uint32_t)points.size());
    Put16(b, record);
    for (const Point & p : points) {
        PutF32(b, p.x);
        PutF32(b, p.y);
    }
    return b;
}

//============================================================================
// A whole body
//============================================================================
struct Chunk {
    uint32_t           signature = kSignature;
    uint16_t           version   = 16;
    uint16_t           extension = 0;
    std::vector<Bytes> tables[kTables];
    Bytes              global;
    std::vector<Bytes> locals;
    std::vector<Bytes> tags;
    bool               hasPolygons = false;
    std::vector<Bytes> polygons;
    bool               endTag = true;

    Bytes Build () const {
        Bytes b;
        Put32(b, signature);
        Put16(b, version);
        Put16(b, extension);
        for (int t = 0; t < kTables; ++t) {
            Put8(b, (uint32_t)t);
            Put16(b, (uint32_t)tables[t].size());
            for (const Bytes & e : tables[t])
                b.insert(b.end(), e.begin(), e.end());
        }
        Put8(b, 8);
        b.insert(b.end(), global.begin(), global.end());
        auto list = [&b](uint32_t tag, const std::vector<Bytes> & entries) {
            Put8(b, tag);
            Put16(b, (uint32_t)entries.size());
            for (const Bytes & e : entries)
                b.insert(b.end(), e.begin(), e.end());
        };
        list(9, locals);
        list(11, tags);
        if (hasPolygons)
            list(12, polygons);
        if (endTag)
            Put8(b, 255);
        return b;
    }
};

// Every table holds one plain entry 0 and the global record uses them all.
inline Chunk Minimal () {
    static const uint8_t  grey[3]    = {128, 128, 128};
    static const uint16_t noNames[4] = {kNone, kNone, kNone, kNone};
    static const float    water[10]  = {0, 1, 1, 1, 1, 1, 1, 0.5f, 0, 0.5f};
    Chunk c;
    c.tables[kCloud].push_back(CloudEntry(128, 0, 1600, 51, 128));
    c.tables[kPost].push_back(PostEntry(0, 128, 0, 255, 255, 255));
    c.tables[kFog].push_back(FogEntry(128, 128, 96, 5000, 15000, -1000, -1000));
    c.tables[kLight].push_back(LightEntry(grey, 128, grey, 128));
    c.tables[kAux].push_back(AuxEntry(kNone));
    c.tables[kSky].push_back(SkyEntry(128, noNames, 0, 32768, 32768, 0));
    c.tables[kWater].push_back(WaterEntry(1, 7, water, 0xC080B0D0u, 0x60808080u));
    c.tables[kWind].push_back(WindEntry(0, 0, 0, 0));
    c.global = GlobalEntry(Indices(), 32);
    return c;
}

// A dependency list: each name zero-terminated, then an empty name.
inline std::vector<wchar_t> Deps (std::initializer_list<const wchar_t *> names) {
    std::vector<wchar_t> out;
    for (const wchar_t * name : names) {
        for (; *name; ++name)
            out.push_back(*name);
        out.push_back(0);
    }
    out.push_back(0);
    return out;
}

} // namespace EnvChunkWriter
