// PathChunkWriter: the tests' own description of a Bloated path chunk and its writer, byte by byte from the layout.
#pragma once

#include <stdint.h>
#include <string.h>
#include <string>
#include <vector>

// File-level records: indices as stored, so that a test can make them lie.
struct TestPathPoint {
    float x, y;
};

struct TestPathTrap {
    int32_t  above[2]  = { -1, -1 };
    int32_t  below[2]  = { -1, -1 };
    uint16_t portalLeft  = 0xFFFF;
    uint16_t portalRight = 0xFFFF;
    float    topY = 0, bottomY = 0;
    float    topLeftX = 0, topRightX = 0, bottomLeftX = 0, bottomRightX = 0;
};

struct TestPathXNode {
    uint32_t start, end, left, right;
};

struct TestPathYNode {
    uint32_t vertex, above, below;
};

struct TestPathPortal {
    uint16_t trapCount;
    uint16_t first;         // into the map's portal list
    int16_t  targetMap;
    int16_t  portalId;
    uint8_t  flags;
};

#define TEST_PATH_NO_NODE 0xFFFFFFFFu
#define TEST_PATH_Y(i)    (0x40000000u + (uint32_t)(i))
#define TEST_PATH_SINK(i) (0x80000000u + (uint32_t)(i))

struct TestPathMapDesc {
    std::vector<TestPathPoint>  starts;
    std::vector<TestPathPoint>  vertices;
    std::vector<TestPathTrap>   traps;
    uint8_t                     rootType = 2;      // 0 X node, 1 Y node, 2 sink
    std::vector<TestPathXNode>  xNodes;
    std::vector<TestPathYNode>  yNodes;
    std::vector<uint32_t>       sinks;
    std::vector<uint32_t>       portalList;
    std::vector<TestPathPortal> portals;
};

struct TestPathDesc {
    uint32_t                     magic    = 0xEEFE704Cu;
    uint32_t                     version  = 12;
    uint32_t                     sequence = 1;
    std::vector<TestPathPoint>   starts;            // tag 7
    std::vector<TestPathMapDesc> maps;
    std::vector<uint16_t>        props;             // tag 12; empty writes the ground's single entry
    bool                         propsAsGiven = false;  // write props even when empty
    std::vector<uint8_t>         obstacles;         // tag 13 body; empty writes an empty grid
    uint32_t                     checksum = 0x12345678u;
    uint8_t                      mismatch = 0;
};

// Counts of a map header, written as given when a test overrides them.
struct TestPathCountOverride {
    bool     use = false;
    uint32_t counts[8];
};

class TestPathWriter {
public:
    std::vector<uint8_t> out;

    void U8 (uint8_t v) { out.push_back(v); }
    void U16 (uint16_t v) {
        U8((uint8_t)v);
        U8((uint8_t)(v >> 8));
    }
    void U32 (uint32_t v) {
        U16((uint16_t)v);
        U16((uint16_t)(v >> 16));
    }
    void I32 (int32_t v) { U32((uint32_t)v); }
    void F32 (float v) {
        uint32_t bits;
        memcpy(&bits, &v, 4);
        U32(bits);
    }
    // Tag and length; returns the length field's offset for Patch.
    size_t Tag (uint8_t tag) {
        U8(tag);
        size_t at = out.size();
        U32(0);
        return at;
    }
    void Patch (size_t at) { PatchTo(at, (uint32_t)(out.size() - at - 4)); }
    void PatchTo (size_t at, uint32_t length) {
        for (int i = 0; i < 4; ++i)
            out[at + i] = (uint8_t)(length >> (8 * i));
    }

    void Map (const TestPathMapDesc & m, const TestPathCountOverride * counts = nullptr) {
        size_t at = Tag(0);
        if (counts && counts->use) {
            for (uint32_t c : counts->counts)
                U32(c);
        } else {
            U32((uint32_t)m.starts.size());
            U32((uint32_t)m.vertices.size());
            U32((uint32_t)m.traps.size());
            U32((uint32_t)m.xNodes.size());
            U32((uint32_t)m.yNodes.size());
            U32((uint32_t)m.sinks.size());
            U32((uint32_t)m.portals.size());
            U32((uint32_t)m.portalList.size());
        }
        Patch(at);
        // The start points' length field counts 16 bytes a point.
        at = Tag(11);
        for (const TestPathPoint & p : m.starts) {
            F32(p.x);
            F32(p.y);
        }
        PatchTo(at, (uint32_t)(16 * m.starts.size()));
        at = Tag(1);
        for (const TestPathPoint & p : m.vertices) {
            F32(p.x);
            F32(p.y);
        }
        Patch(at);
        at = Tag(2);
        for (const TestPathTrap & t : m.traps) {
            I32(t.above[0]);
            I32(t.above[1]);
            I32(t.below[0]);
            I32(t.below[1]);
            U16(t.portalLeft);
            U16(t.portalRight);
            F32(t.topY);
            F32(t.bottomY);
            F32(t.topLeftX);
            F32(t.topRightX);
            F32(t.bottomLeftX);
            F32(t.bottomRightX);
        }
        Patch(at);
        at = Tag(3);
        U8(m.rootType);
        Patch(at);
        at = Tag(4);
        for (const TestPathXNode & n : m.xNodes) {
            U32(n.start);
            U32(n.end);
            U32(n.left);
            U32(n.right);
        }
        Patch(at);
        at = Tag(5);
        for (const TestPathYNode & n : m.yNodes) {
            U32(n.vertex);
            U32(n.above);
            U32(n.below);
        }
        Patch(at);
        at = Tag(6);
        for (uint32_t s : m.sinks)
            U32(s);
        Patch(at);
        at = Tag(10);
        for (uint32_t e : m.portalList)
            U32(e);
        Patch(at);
        at = Tag(9);
        for (const TestPathPortal & p : m.portals) {
            U16(p.trapCount);
            U16(p.first);
            U16((uint16_t)p.targetMap);
            U16((uint16_t)p.portalId);
            U8(p.flags);
        }
        Patch(at);
    }
};

// The whole Bloated chunk. The trailing sections after the maps can be left
// out (a truncated chunk) with `stopAfterMaps`.
inline std::vector<uint8_t> TestPathChunk (const TestPathDesc & d, bool stopAfterMaps = false) {
    TestPathWriter w;
    w.U32(d.magic);
    w.U32(d.version);
    w.U32(d.sequence);
    size_t at = w.Tag(7);
    w.U16((uint16_t)d.starts.size());
    for (const TestPathPoint & p : d.starts) {
        w.F32(p.x);
        w.F32(p.y);
    }
    w.Patch(at);
    at = w.Tag(8);
    w.U32((uint32_t)d.maps.size());
    for (const TestPathMapDesc & m : d.maps)
        w.Map(m);
    w.Patch(at);
    if (stopAfterMaps)
        return w.out;
    at = w.Tag(12);
    if (d.props.empty() && !d.propsAsGiven) {
        w.U16(1);
        w.U16(0);
    } else {
        w.U16((uint16_t)d.props.size());
        for (uint16_t p : d.props)
            w.U16(p);
    }
    w.Patch(at);
    at = w.Tag(13);
    if (d.obstacles.empty()) {
        w.U16(0);
        w.U16(0);
        w.U16(0);
    } else {
        w.out.insert(w.out.end(), d.obstacles.begin(), d.obstacles.end());
    }
    w.Patch(at);
    at = w.Tag(14);
    w.U32(d.checksum);
    w.U8(d.mismatch);
    w.Patch(at);
    at = w.Tag(255);
    w.Patch(at);
    return w.out;
}

// A Stripped path chunk: the header, the start points (tag 7), the expected
// checksum (tag 14, then a byte the bloat ignores) and the end.
inline std::string TestStrippedPath (const std::vector<TestPathPoint> & starts, uint32_t checksum,
                                     uint32_t sequence = 1) {
    TestPathWriter w;
    w.U32(0xEEFE704Cu);
    w.U8(12);
    w.U32(sequence);
    w.U8(7);
    w.U16((uint16_t)starts.size());
    for (const TestPathPoint & s : starts) {
        w.F32(s.x);
        w.F32(s.y);
    }
    w.U8(14);
    w.U32(checksum);
    w.U8(0);
    w.U8(255);
    return std::string(w.out.begin(), w.out.end());
}
