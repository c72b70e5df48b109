// PathEndToEndDemo: the demo map that make run serves and its prop models, written with the tests' writers; the
// generator in scripts/mapdemo writes them to the checked-in files, and the path tests check those against these.
#pragma once

#include "Engine/Map/MapFileWriter.h"
#include "Engine/Map/MapWaterWriter.h"
#include "PathChunkWriter.h"

#include <math.h>
#include <string>
#include <vector>

namespace PathDemo {

// The data set's base ids; a file's id is its base id + 0x100000, and the
// map names its models by the archive paths of those ids.
const u32 kMapBase    = 0x30100;
const u32 kBridgeBase = 0x30101;
const u32 kBoxBase    = 0x30102;
const u32 kFileIdOf   = 0x100000;

// The bridge stands unturned at the map's centre over a moat round an island
// west of it; the scale code nearest to 1 (128) gives this scale.
const float kScale   = 0.0078125f + 128 * 0.0077819824f;
const float kBridgeX = 0, kBridgeY = 0;
const float kBoxX = 2000, kBoxY = -2000;

// The island, the moat's outer bank, the deck and the start points (whole units).
const i32 kIslandWest = -2400, kIslandEast = -150, kIslandSouth = -1900, kIslandNorth = 1900;
const i32 kBankWest = -2600, kBankEast = 150, kBankSouth = -2100, kBankNorth = 2100;
const i32 kDeckSouth = -100, kDeckNorth = 100;
const float kIslandStart[2] = { -1200, 600 };
const float kGroundStart[2] = { 1500, 1500 };

// The archive path of a file id, as a name of a dependency list.
inline std::u16string ArchiveName (u32 fileId) {
    std::u16string name;
    name.push_back((char16_t)((fileId - 1) % 65280 + 256));
    name.push_back((char16_t)((fileId - 1) / 65280 + 256));
    return name;
}

inline PropWOutline Point (u32 id, u32 flags, u32 portal, u32 second, float x, float y, float atX, float atY) {
    return PropWOutline{ id, flags, portal, second, (x - atX) / kScale, (y - atY) / kScale, 40.0f / kScale };
}

// The bridge: on the ground the two banks' gaps are portals 1 and 2 onto the
// deck; the deck is a closed loop whose ends are the same portals back, with
// a start point of its own.
inline std::string BridgeModel () {
    auto p = [] (u32 id, u32 flags, u32 portal, u32 second, i32 x, i32 y) {
        return Point(id, flags, portal, second, (float)x, (float)y, kBridgeX, kBridgeY);
    };
    const std::vector<PropWOutline> outline = {
        p(0, 0, 1, 1, kIslandEast, kDeckSouth), p(0, 2, 0, 0, kIslandEast, kDeckNorth),
        p(0, 0, 2, 1, kBankEast, kDeckSouth),   p(0, 2, 0, 0, kBankEast, kDeckNorth),
        p(1, 0, 0, 0, kIslandEast, kDeckSouth), p(1, 0, 2, 0, kBankEast, kDeckSouth),
        p(1, 0, 0, 0, kBankEast, kDeckNorth),   p(1, 0, 1, 0, kIslandEast, kDeckNorth),
        p(1, 2, 0, 0, kIslandEast, kDeckSouth), p(1, 1, 0, 0, 0, 0),
    };
    const std::vector<std::pair<u32, float>> list = { { 0, 200.0f } };
    return PropWModel(outline, &list);
}

// A box of 200 units a side, walked around.
inline std::string BoxModel () {
    auto p = [] (u32 flags, i32 x, i32 y) { return Point(0, flags, 0, 0, (float)x, (float)y, 0, 0); };
    const std::vector<PropWOutline>          outline = { p(0, -100, -100), p(0, 100, -100), p(0, 100, 100),
                                                         p(0, -100, 100), p(2, -100, -100) };
    const std::vector<std::pair<u32, float>> list    = { { 0, 142.0f } };
    return PropWModel(outline, &list);
}

inline std::vector<MapWCollisionPoint> Box (i32 x0, i32 y0, i32 x1, i32 y1) {
    return { { x0, y0, 0 }, { x1, y0, 0 }, { x1, y1, 0 }, { x0, y1, 0 }, { x0, y0, 0 } };
}

// The banks open where the deck meets them; the boxes stand on the ground.
inline std::vector<std::vector<MapWCollisionPoint>> CollisionLines () {
    return {
        { { kIslandEast, kDeckSouth, 0 }, { kIslandEast, kIslandSouth, 0 }, { kIslandWest, kIslandSouth, 0 },
          { kIslandWest, kIslandNorth, 0 }, { kIslandEast, kIslandNorth, 0 }, { kIslandEast, kDeckNorth, 0 } },
        { { kBankEast, kDeckSouth, 0 }, { kBankEast, kBankSouth, 0 }, { kBankWest, kBankSouth, 0 },
          { kBankWest, kBankNorth, 0 }, { kBankEast, kBankNorth, 0 }, { kBankEast, kDeckNorth, 0 } },
        Box(1000, -500, 1400, -100),
        Box(1800, 800, 2200, 1200),
        Box(-1800, -1000, -1500, -700),
    };
}

inline std::string StrippedPath (u32 checksum) {
    return TestStrippedPath({ { kIslandStart[0], kIslandStart[1] }, { kGroundStart[0], kGroundStart[1] } }, checksum);
}

// The Stripped demo map, 6144 units a side, its props' models named by the
// list given (bridge, box).
inline std::string Map (const std::vector<std::u16string> & models) {
    const u32 guid[4] = { 0x6D656430, 0x70616D6F, 0x00000001, 0x00000002 };
    MapWFile  file    = MapWClientFile(1);
    file.Put(MapWId(12, 1), MapWParams(-3072, -3072, 3072, 3072, 3u << 24, guid));
    PropWChunk props;
    props.stage = 1;
    PropWStrip bridge;
    bridge.name  = 0;
    bridge.x     = kBridgeX;
    bridge.y     = kBridgeY;
    bridge.scale = 128;
    PropWStrip box;
    box.name    = 1;
    box.x       = kBoxX;
    box.y       = kBoxY;
    box.scale   = 128;
    props.strip = { bridge, box };
    file.Put(MapWId(4, 1), props.Build());
    file.Put(MapWId(4, 1, true), MapWDeps(models, 0x76981124));
    file.Put(MapWId(14, 1), MapWCollisionChunk(CollisionLines()));
    // The moat's water and the island's shore.
    file.Put(MapWId(6, 1), MapWaterChunkBody(1, 1));
    ShrWChain shore = { 1, 8.0f, 0.75f, 0.5f, {}, 0 };
    for (const auto & p : { std::pair<float, float>{ -2500.0f, -2000.0f }, { -50.0f, -2000.0f }, { -50.0f, 2000.0f },
                            { -2500.0f, 2000.0f } })
        shore.points.push_back(p);
    file.Put(MapWId(16, 1), ShrWChunk({ shore }));
    file.Put(MapWId(16, 1, true), MapWDeps({ u"shore.dds" }, 0x76981124));
    // Occluders behind the ground's boxes.
    file.Put(MapWId(21, 1), OccWChunk({ OccWQuad(1, 1200, -300, 0), OccWQuad(2, 2000, 1000, 0) }));
    file.Put(MapWId(8, 1), StrippedPath(0));
    return file.Bytes();
}

// The map as served: its models named by their archive paths.
inline std::string ServedMap () {
    return Map({ ArchiveName(kBridgeBase + kFileIdOf), ArchiveName(kBoxBase + kFileIdOf) });
}

struct File {
    const char * name;
    std::string (*bytes) ();
};

// The checked-in files of scripts/mapdemo.
inline std::vector<File> Files () {
    return { { "demo-map.bin", ServedMap }, { "demo-bridge.bin", BridgeModel }, { "demo-box.bin", BoxModel } };
}

} // namespace PathDemo
