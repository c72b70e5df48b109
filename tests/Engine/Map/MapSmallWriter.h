// MapSmallWriter: the map's small chunks (parameters, mission, locations, light, visibility heights, collision) written from their layouts, for the tests and the fuzz seeds.
#pragma once

#include <stdint.h>
#include <string.h>
#include <string>
#include <vector>

namespace MapSmallWriter {

// Little-endian values appended to a byte string.
struct Bytes {
    std::string data;

    void U8 (uint32_t v) { data.push_back((char)(uint8_t)v); }
    void U16 (uint32_t v) {
        U8(v);
        U8(v >> 8);
    }
    void U32 (uint32_t v) {
        U16(v);
        U16(v >> 16);
    }
    void F32 (float f) {
        uint32_t w;
        memcpy(&w, &f, 4);
        U32(w);
    }
    void Text (const char * text) { data.append(text, strlen(text)); }
    void Put32 (size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            data[at + i] = (char)(uint8_t)(v >> (8 * i));
    }
};

//============================================================================
// Parameters: signature, version, rectangle, flags, the GUID words as stored
//============================================================================
struct Params {
    float    rect[4]   = { -3072, -3072, 3072, 3072 };
    uint32_t flags     = 3u << 24;
    uint32_t stored[4] = { 0, 0, 0, 0 };
    uint32_t signature = 0x5943EEEF;
    uint32_t version   = 2;
};

inline std::string ParamsChunk (const Params & p) {
    Bytes b;
    b.U32(p.signature);
    b.U8(p.version);
    for (float f : p.rect)
        b.F32(f);
    b.U32(p.flags);
    for (uint32_t w : p.stored)
        b.U32(w);
    return b.data;
}

//============================================================================
// Mission: the view, the start lists of types 0 and 1, the optional extra
// list of type 2
//============================================================================
struct Start {
    int32_t  x, y;
    int8_t   angleCode;
    uint32_t value;
};

struct Mission {
    float                         eye[3]    = { 1, 2, -3 };
    float                         target[3] = { 4, 5, 6 };
    std::vector<Start>            starts[2];
    bool                          extra = false;          // write the type 2 count
    std::vector<std::vector<uint32_t>> extraPoints;       // {x, y} stored words each
    uint32_t                      signature = 0x40010020;
    uint32_t                      version   = 10;
};

inline std::string MissionChunk (const Mission & m) {
    Bytes b;
    b.U32(m.signature);
    b.U8(m.version);
    for (float f : m.eye)
        b.F32(f);
    for (float f : m.target)
        b.F32(f);
    for (const std::vector<Start> & list : m.starts) {
        b.U16((uint32_t)list.size());
        for (const Start & s : list) {
            b.U32((uint32_t)s.x);
            b.U32((uint32_t)s.y);
            b.U8((uint8_t)s.angleCode);
            b.U32(s.value);
        }
    }
    if (m.extra) {
        b.U16((uint32_t)m.extraPoints.size());
        for (const std::vector<uint32_t> & point : m.extraPoints) {
            b.U32(point[0]);
            b.U32(point[1]);
        }
    }
    return b.data;
}

//============================================================================
// Locations: header, then tagged sections (Bloated: tag, length, body;
// Stripped: tag, body)
//============================================================================
struct StrippedLocation {
    float    x, y;
    uint8_t  angleCode;
    uint16_t valueCode;
};

struct BloatedLocation {
    float x, y, value, angle;
};

inline void LocationsHeader (Bytes * b) {
    b->U32(0x090923F8);
    b->U32(0);
}

inline void StrippedLocationSection (Bytes * b, uint32_t tag, const std::vector<StrippedLocation> & list) {
    b->U8(tag);
    b->U16((uint32_t)list.size());
    for (const StrippedLocation & l : list) {
        b->F32(l.x);
        b->F32(l.y);
        b->U8(l.angleCode);
        b->U16(l.valueCode);
    }
}

inline void BloatedLocationSection (Bytes * b, uint32_t tag, const std::vector<BloatedLocation> & list) {
    b->U8(tag);
    b->U32(2 + 16 * (uint32_t)list.size());
    b->U16((uint32_t)list.size());
    for (const BloatedLocation & l : list) {
        b->F32(l.x);
        b->F32(l.y);
        b->F32(l.value);
        b->F32(l.angle);
    }
}

inline void BloatedLocationEnd (Bytes * b) {
    b->U8(255);
    b->U32(0);
}

//============================================================================
// Light: "LITE", version, count, 24-byte stored lights
//============================================================================
struct Light {
    float    x, y;
    int32_t  z;
    uint32_t rangeNear, rangeFar;
    uint8_t  color[3];    // B, G, R
    uint8_t  intensityCode;
};

inline std::string LightChunk (const std::vector<Light> & lights, uint32_t version = 2, int countOverride = -1) {
    Bytes b;
    b.Text("LITE");
    b.U8(version);
    b.U16(countOverride >= 0 ? (uint32_t)countOverride : (uint32_t)lights.size());
    for (const Light & l : lights) {
        b.F32(l.x);
        b.F32(l.y);
        b.U32((uint32_t)l.z);
        b.U32(l.rangeNear);
        b.U32(l.rangeFar);
        b.U8(l.color[0]);
        b.U8(l.color[1]);
        b.U8(l.color[2]);
        b.U8(l.intensityCode);
    }
    return b.data;
}

//============================================================================
// Visibility heights: "VISD", version, height parameter, byte count, then
// the offset table and per chunk base, scale and run-length codes
//============================================================================
// The run-length form of 256 codes: a code equal to the one before it is
// followed by the number of further slots with that code.
inline std::string VisCodes (const std::vector<uint8_t> & codes) {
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

struct VisCell {
    bool        present = true;
    float       base    = 0;
    float       scale   = 1;
    std::string codes;        // the coded bytes as stored
};

// The height data (offset table then cells, in cell order).
inline std::string VisHeights (const std::vector<VisCell> & cells) {
    Bytes table, body;
    size_t tableBytes = 4 * cells.size();
    for (const VisCell & c : cells) {
        if (!c.present) {
            table.U32(0xFFFFFFFF);
            continue;
        }
        table.U32((uint32_t)(tableBytes + body.data.size()));
        body.F32(c.base);
        body.F32(c.scale);
        body.data += c.codes;
    }
    return table.data + body.data;
}

inline std::string VisChunk (const std::string & heights, float allowance = 200.0f, uint32_t version = 0,
                             int64_t countOverride = -1) {
    Bytes b;
    b.Text("VISD");
    b.U32(version);
    b.F32(allowance);
    b.U32(countOverride >= 0 ? (uint32_t)countOverride : (uint32_t)heights.size());
    b.data += heights;
    return b.data;
}

//============================================================================
// Collision: signature, version, line count, total point count, lines of
// 9-byte points
//============================================================================
struct CollisionPoint {
    int32_t x, y;
    uint8_t flags;
};

inline std::string CollisionChunk (const std::vector<std::vector<CollisionPoint>> & lines) {
    Bytes    b;
    uint32_t total = 0;
    for (const std::vector<CollisionPoint> & line : lines)
        total += (uint32_t)line.size();
    b.U32(0xFA9A8550);
    b.U8(0);
    b.U16((uint32_t)lines.size());
    b.U16(total);
    for (const std::vector<CollisionPoint> & line : lines) {
        b.U8((uint32_t)line.size());
        for (const CollisionPoint & p : line) {
            b.U32((uint32_t)p.x);
            b.U32((uint32_t)p.y);
            b.U8(p.flags);
        }
    }
    return b.data;
}

} // namespace MapSmallWriter
