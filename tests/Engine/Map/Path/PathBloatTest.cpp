// PathBloatTest: the client's own path build end to end: a Stripped path chunk over terrain and collision lines
// bloated, imported and walked; start points, portals and the sections as written.
#include "Engine/Map/MapInt.h"
#include "Engine/Map/Path/PathBuildInt.h"
#include "Engine/Map/Terrain/Terrain.h"
#include "Engine/Map/MapFileWriter.h"
#include "PathBuildSegments.h"
#include "PathChunkWriter.h"
#include "TestUtil.h"

#include "Base/Rtl/Crc.h"

#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>
#include <string>
#include <vector>

using namespace IPath::IBuild;

namespace {

const u32   kBloatGuid[4] = { 5, 6, 7, 8 };
const float kBloatCell     = 96.0f;

// A flat terrain of cells x cells, the map's south-west corner at (0, 0).
struct BloatMap {
    MapParams          params = {};
    std::vector<float> heights;
    TrnTerrain *       terrain   = nullptr;
    MapCollision *     collision = nullptr;

    explicit BloatMap (u32 cells = 32) : heights(cells * cells, 0.0f) {
        params.x1 = params.y1 = cells * kBloatCell;
        TrnSetHeightsForTest(Vec2{ 0.0f, params.y1 }, Coord2u{ cells, cells }, heights.data());
        terrain = TrnCreateFromStrip(params, 0);
    }
    ~BloatMap () {
        if (collision)
            MapCollisionFree(collision);
        TrnDestroy(terrain);
        TrnClearForTest();
    }

    void Lines (const std::vector<std::vector<MapWCollisionPoint>> & lines) {
        const std::string chunk = MapWCollisionChunk(lines);
        collision               = MapCollisionImport((unsigned)chunk.size(), chunk.data());
        ASSERT_NE(collision, nullptr);
    }

    bool Bloat (const std::vector<Vec2> & starts, u32 checksum, TArray<u8> * out) const {
        std::vector<TestPathPoint> points;
        for (const Vec2 & s : starts)
            points.push_back({ s.x, s.y });
        const std::string strip = TestStrippedPath(points, checksum, 9);
        return PathDataBloat(0, params, params.flags, (unsigned)strip.size(), strip.data(), terrain, nullptr, nullptr,
                             collision, out);
    }
};

// A closed square line from (x0, y0) to (x1, y1).
std::vector<MapWCollisionPoint> Box (i32 x0, i32 y0, i32 x1, i32 y1) {
    return { { x0, y0, 0 }, { x1, y0, 0 }, { x1, y1, 0 }, { x0, y1, 0 }, { x0, y0, 0 } };
}

// The sections of a Bloated chunk after its 12-byte header, tag by tag.
struct Section {
    u8         tag;
    u32        length;
    const u8 * body;
};

u32 U32At (const u8 * p) {
    return (u32)p[0] | (u32)p[1] << 8 | (u32)p[2] << 16 | (u32)p[3] << 24;
}

std::vector<Section> Sections (const u8 * p, const u8 * end) {
    std::vector<Section> all;
    while (p + 5 <= end) {
        Section s = { p[0], U32At(p + 1), p + 5 };
        all.push_back(s);
        p += 5 + (s.tag == PATH_TAG_MAP_STARTS ? s.length / 2 : s.length);
        if (s.tag == PATH_TAG_END)
            break;
    }
    return all;
}

const Section * Find (const std::vector<Section> & sections, u8 tag) {
    for (const Section & s : sections)
        if (s.tag == tag)
            return &s;
    return nullptr;
}

struct Imported {
    PathState * path = nullptr;
    ~Imported () {
        if (path)
            PathDestroy(path);
    }
};

MapPoint At (float x, float y) {
    return MapPoint{ x, y, 0, 0 };
}

TEST(PathBloat, BoxOnFlatGroundIsWalkedAround) {
    BloatMap map;
    map.Lines({ Box(1000, 1000, 1500, 1500) });
    TArray<u8> first, second;
    ASSERT_TRUE(map.Bloat({ { 500, 1250 } }, 0, &first));
    ASSERT_TRUE(map.Bloat({ { 500, 1250 } }, 0, &second));
    ASSERT_EQ(first.Count(), second.Count());
    EXPECT_EQ(memcmp(first.Data(), second.Data(), first.Count()), 0) << "the same data bloats to the same bytes";

    Imported imported;
    imported.path = PathCreateFromBloat(kBloatGuid, first.Count(), first.Data(), nullptr);
    ASSERT_NE(imported.path, nullptr);
    EXPECT_NE(FindTrapezoid(imported.path, At(500, 1250)), nullptr);
    EXPECT_NE(FindTrapezoid(imported.path, At(2500, 2500)), nullptr);
    EXPECT_EQ(FindTrapezoid(imported.path, At(1250, 1250)), nullptr) << "the box's inside is not reached";

    MapPoint points[32];
    unsigned count = 0;
    ASSERT_TRUE(PathFindRoute(imported.path, At(500, 1250), At(2000, 1250), 1e6f, 32, &count, points));
    ASSERT_GT(count, 1u) << "the route turns around a corner of the box";
    float length = 0;
    MapPoint from = At(500, 1250);
    for (unsigned i = 0; i < count; ++i) {
        length += hypotf(points[i].x - from.x, points[i].y - from.y);
        from = points[i];
    }
    EXPECT_GT(length, 1500.0f + 1.0f);
    EXPECT_FLOAT_EQ(points[count - 1].x, 2000.0f);
}

// Start points keep a grid of 4: rounded first, then divided toward zero; a
// map of three writes its starts section with the length 48 over 24 bytes.
TEST(PathBloat, StartPointsQuantised) {
    BloatMap   map;
    TArray<u8> out;
    ASSERT_TRUE(map.Bloat({ { 501.5f, 700.4f }, { 1000.0f, 1001.9f }, { 1500.0f, 1500.0f } }, 0, &out));
    const std::vector<Section> top = Sections(out.Data() + 12, out.Data() + out.Count());
    const Section *            maps = Find(top, PATH_TAG_MAPS);
    ASSERT_TRUE(maps);
    const std::vector<Section> inMap = Sections(maps->body + 4, maps->body + maps->length);
    const Section *            starts = Find(inMap, PATH_TAG_MAP_STARTS);
    ASSERT_TRUE(starts);
    EXPECT_EQ(starts->length, 48u);
    float xy[6];
    memcpy(xy, starts->body, sizeof(xy));
    const float expected[6] = { 500, 700, 1000, 1000, 1500, 1500 };
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(xy[i], expected[i]) << i;
}

TEST(PathBloat, StartPointQuantisationTable) {
    struct Case {
        float  in;
        double out;
    } cases[] = { { -5.5f, -4 }, { 5.5f, 4 }, { 7.4f, 4 }, { 131070.6f, 131068 }, { -131070.6f, -131068 }, { 0.4f, 0 } };
    for (const Case & c : cases)
        EXPECT_EQ(PathQuantiseStart(c.in), c.out) << c.in;
}

TEST(PathBloat, StartPointAtTheLimitFailsTheBloat) {
    BloatMap         map;
    TArray<u8>       out;
    CTestLogCapture  log;
    EXPECT_FALSE(map.Bloat({ { 131071.0f, 10.0f } }, 0, &out));
    EXPECT_EQ(log.Count(L"131071"), 1);
}

// Two points alike in a row make no segment, and say so once.
TEST(PathBloat, RepeatedPointMakesNoSegment) {
    BloatMap map;
    map.Lines({ { { 1000, 1000, 0 }, { 1000, 1000, 0 }, { 1500, 1000, 0 } } });
    CTestLogCapture log;
    TArray<u8>      out;
    ASSERT_TRUE(map.Bloat({ { 500, 500 } }, 0, &out));
    EXPECT_EQ(log.Count(L"Degenerate pathing segment at (1000, 1000)"), 1);
}

// A portal edge of the collision lines across open ground (target map 0) is
// walkable on both sides: one definition per side.
TEST(PathBloat, TerrainPortalWalkableOnBothSidesGivesTwoDefinitions) {
    BloatMap map;
    // Flag bit 0 on a vertex makes the edge to the next vertex a portal.
    map.Lines({ { { 1000, 500, 1 }, { 1000, 2500, 0 } } });
    TArray<u8> out;
    ASSERT_TRUE(map.Bloat({ { 500, 1500 } }, 0, &out));
    Imported imported;
    imported.path = PathCreateFromBloat(kBloatGuid, out.Count(), out.Data(), nullptr);
    ASSERT_NE(imported.path, nullptr);
    const PathMap & ground = imported.path->staticData->map[0];
    ASSERT_EQ(ground.portalCount, 2u);
    EXPECT_NE(FindTrapezoid(imported.path, At(1500, 1500)), nullptr) << "the far side is reached around the line";
}

//----------------------------------------------------------------------------
// Portals between maps, built map by map as the bloat does
//----------------------------------------------------------------------------
struct MapBuild {
    std::vector<PathBuildSegment> segments;
    std::vector<PathPortalDefIn>  defs;
    std::vector<PathVec2d>        starts;

    void Loop (std::vector<PathVec2d> points, int portalEdge = -1, i16 targetMap = 0, i16 portalId = 0, u16 map = 0) {
        for (size_t i = 0; i < points.size(); ++i) {
            const PathVec2d & a = points[i];
            const PathVec2d & b = points[(i + 1) % points.size()];
            const bool        aFirst = a.y > b.y || (a.y == b.y && a.x > b.x);
            PathBuildSegment  s = aFirst ? PathSeg(a.x, a.y, b.x, b.y) : PathSeg(b.x, b.y, a.x, a.y);
            s.map               = map;
            if ((int)i == portalEdge) {
                s.def = (u16)defs.size();
                defs.push_back(PathPortalDefIn{ (i16)map, targetMap, portalId, 0, { 0, 0 } });
            }
            segments.push_back(s);
        }
    }

    bool Build (u16 mapIndex, PathLinkTable * links, TArray<u8> * out) {
        MsProgress progress;
        MsProgressInit(&progress, nullptr, nullptr);
        return PathBuildMap(mapIndex, segments.data(), (unsigned)segments.size(), defs.data(), (unsigned)defs.size(),
                            starts.data(), (unsigned)starts.size(), &progress, links, out);
    }
};

// The portal definitions of a written map: {count, first, target, id, flags}.
struct WrittenPortal {
    u16 count, first;
    i16 target, id;
    u8  flags;
};

std::vector<WrittenPortal> Portals (const TArray<u8> & map, std::vector<u32> * list) {
    const std::vector<Section> sections = Sections(map.Data(), map.Data() + map.Count());
    std::vector<WrittenPortal> out;
    if (const Section * s = Find(sections, PATH_TAG_PORTALS)) {
        for (u32 at = 0; at + 9 <= s->length; at += 9) {
            const u8 * p = s->body + at;
            out.push_back({ (u16)(p[0] | p[1] << 8), (u16)(p[2] | p[3] << 8), (i16)(p[4] | p[5] << 8),
                            (i16)(p[6] | p[7] << 8), p[8] });
        }
    }
    if (const Section * s = Find(sections, PATH_TAG_PORTAL_LIST); s && list) {
        for (u32 at = 0; at + 4 <= s->length; at += 4)
            list->push_back(U32At(s->body + at));
    }
    return out;
}

// The trapezoids of a written map: top y and bottom y.
std::vector<std::pair<float, float>> Heights (const TArray<u8> & map) {
    const std::vector<Section>           sections = Sections(map.Data(), map.Data() + map.Count());
    std::vector<std::pair<float, float>> out;
    if (const Section * s = Find(sections, PATH_TAG_TRAPEZOIDS)) {
        for (u32 at = 0; at + 44 <= s->length; at += 44) {
            float ys[2];
            memcpy(ys, s->body + at + 20, sizeof(ys));
            out.push_back({ ys[0], ys[1] });
        }
    }
    return out;
}

// The ground's portal (x = 100, y 40..60) and a prop layer's portal on the
// same line reaching from y 0 to 100: the layer's portal trapezoids are cut
// to the overlap.
TEST(PathBloat, PropPortalIsSplitToTheOverlap) {
    PathLinkTable links;
    MapBuild      ground;
    // The ground west of x = 100; its east edge, y 40..60, is portal 7 to map 1.
    ground.Loop({ { 0, 0 }, { 100, 0 }, { 100, 40 }, { 100, 60 }, { 100, 100 }, { 0, 100 } }, 2, 1, 7, 0);
    ground.starts = { { 50, 50 } };
    TArray<u8> groundOut;
    ASSERT_TRUE(ground.Build(0, &links, &groundOut));

    MapBuild layer;
    // The layer east of x = 100 from y 0 to 100; its west edge is portal 7 to the ground.
    layer.Loop({ { 100, 0 }, { 200, 0 }, { 200, 100 }, { 100, 100 } }, 3, 0, 7, 1);
    layer.starts = { { 150, 50 } };
    TArray<u8> layerOut;
    ASSERT_TRUE(layer.Build(1, &links, &layerOut));

    std::vector<u32>                 list;
    const std::vector<WrittenPortal> portals = Portals(layerOut, &list);
    ASSERT_EQ(portals.size(), 1u);
    ASSERT_EQ(portals[0].count, 1u);
    const std::vector<std::pair<float, float>> heights = Heights(layerOut);
    ASSERT_LT(list[portals[0].first], heights.size());
    EXPECT_EQ(heights[list[portals[0].first]].first, 60.0f);
    EXPECT_EQ(heights[list[portals[0].first]].second, 40.0f);
}

// A portal on the map's edge with a box resting against its middle: the
// trapezoids beside it above and below the box are not contiguous, and only
// the upper run is kept.
TEST(PathBloat, OnlyTheFirstContiguousRunOfPortalTrapezoidsStays) {
    PathLinkTable links;
    MapBuild      ground;
    ground.Loop({ { 0, 0 }, { 100, 0 }, { 100, 100 }, { 0, 100 } }, 1, 3, 9, 0);
    // The box against the east edge from y 40 to 60.
    ground.segments.push_back(PathSeg(60, 60, 100, 60));
    ground.segments.push_back(PathSeg(60, 60, 60, 40));
    ground.segments.push_back(PathSeg(100, 40, 60, 40));
    ground.starts = { { 20, 50 } };
    TArray<u8> out;
    ASSERT_TRUE(ground.Build(0, &links, &out));
    std::vector<u32>                 list;
    const std::vector<WrittenPortal> portals = Portals(out, &list);
    ASSERT_EQ(portals.size(), 1u);
    const std::vector<std::pair<float, float>> heights = Heights(out);
    ASSERT_GE(portals[0].count, 1u);
    for (u32 i = 0; i < portals[0].count; ++i)
        EXPECT_GE(heights[list[portals[0].first + i]].second, 60.0f) << "trapezoid " << i << " lies above the box";
    EXPECT_EQ(heights[list[portals[0].first]].first, 100.0f);
}

} // namespace
