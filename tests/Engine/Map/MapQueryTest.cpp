// MapQueryTest: the map's altitude, surface and line-of-sight queries over a terrain and a sight layer of the tests' own.
#include "MapTestFixture.h"
#include "Sight/SightChunkWriter.h"

#include "Engine/Map/Sight/Sight.h"
#include "Engine/Map/Terrain/Terrain.h"
#include "Engine/Map/Terrain/TrnTexBlend.h"

#include <functional>
#include <math.h>

namespace {

namespace Sw = SightChunkWriter;

// The terrain's north-west vertex lies so that the vertex boundaries fall
// 0.75 inside the map's west and north edges: a point moved by one unit
// and one moved by half a unit land on different vertices.
constexpr float kTerrainX = 0.75f - 144.0f;
constexpr float kTerrainY = 960.0f - 0.75f + 144.0f;
constexpr u32   kDims     = 20;

// A map whose rectangle the test sets over a terrain of the test's heights
// (z values by vertex column and row).
class MapQueryTest : public MapTest {
protected:
    void TearDown () override {
        MapTest::TearDown();
        TrnClearForTest();
    }

    void Create (const float rect[4], const std::function<float(u32, u32)> & z) {
        std::vector<float> heights(kDims * kDims);
        for (u32 r = 0; r < kDims; ++r)
            for (u32 c = 0; c < kDims; ++c)
                heights[r * kDims + c] = z(c, r);
        TrnSetHeightsForTest(Vec2{ kTerrainX, kTerrainY }, Coord2u{ kDims, kDims }, heights.data());
        MsProgress progress;
        MsProgressInit(&progress, nullptr, nullptr);
        Map * map = MapDataCreate(MAP_TYPE_CLIENT, MapSize{ MAP_DEFAULT_SIZE, MAP_DEFAULT_SIZE }, &progress);
        ASSERT_TRUE(map);
        map->params.x0 = rect[0];
        map->params.y0 = rect[1];
        map->params.x1 = rect[2];
        map->params.y1 = rect[3];
        PropSet(PROP_SLOT_MAP, map);
    }

    // Each vertex's own height: 10 per column, 1000 per row.
    static float Height (u32 c, u32 r) { return 10.0f * c + 1000.0f * r + 1.0f; }
    static float Z (u32 c, u32 r) { return -Height(c, r); }
    // The heights make one plane: the highest ground under a circle of
    // radius 1 about (x, y) lies one unit up its slope.
    static float HighestNear (float x, float y) {
        const float column = (x - kTerrainX) / 96.0f, row = (kTerrainY - y) / 96.0f;
        return 10.0f * column + 1000.0f * row + 1.0f + sqrtf(10.0f * 10.0f + 1000.0f * 1000.0f) / 96.0f;
    }
};

TEST_F(MapQueryTest, APointOffTheMapIsLoggedAndMovedInsideByAtMostOneUnit) {
    const struct {
        const char * what;
        float        width;
        Vec2         point;
        bool         logged;
        Vec2         at;        // where the clamped point stands
    } cases[] = {
        { "10 west of the map answers for x0 + 1", 960, { -10, 480 }, true, { 1, 480 } },
        { "inside, half a unit from the edge: not moved", 960, { 0.5f, 480 }, false, { 0.5f, 480 } },
        { "north of the map answers for y1 - 1", 960, { 480, 970 }, true, { 480, 959 } },
        { "10 west of a 0.5-wide map moves in by 0.5", 0.5f, { -10, 480 }, true, { 0.5f, 480 } },
        { "east of a 0.5-wide map moves in by 0.5 too", 0.5f, { 20, 480 }, true, { 0, 480 } },
    };
    // The slope's up normal: (-10, 1000, -96) / its length.
    const float length = sqrtf(10.0f * 10.0f + 1000.0f * 1000.0f + 96.0f * 96.0f);
    for (const auto & c : cases) {
        const float rect[4] = { 0, 0, c.width, 960 };
        Create(rect, Z);
        const int before = m_log.Count(L"MapQueryAltitude() invalid params");
        float     altitude = -1;
        Vec3      normal   = {};
        EXPECT_TRUE(MapQueryAltitude(MapPoint{ c.point.x, c.point.y, 0, 0 }, 0, &altitude, &normal)) << c.what;
        EXPECT_NEAR(altitude, HighestNear(c.at.x, c.at.y), 0.01f) << c.what;
        EXPECT_NEAR(MapQueryAltitudeOf(MapPoint{ c.point.x, c.point.y, 0, 0 }, 0), HighestNear(c.at.x, c.at.y), 0.01f)
            << c.what;
        EXPECT_NEAR(normal.x, -10.0f / length, 2e-3f) << c.what;
        EXPECT_NEAR(normal.y, 1000.0f / length, 2e-3f) << c.what;
        EXPECT_NEAR(normal.z, -96.0f / length, 2e-3f) << c.what;
        EXPECT_EQ(m_log.Count(L"MapQueryAltitude() invalid params") - before, c.logged ? 2 : 0) << c.what;
        MapDestroy();
    }
}

TEST_F(MapQueryTest, TheInvalidParamsLineNamesPointPlaneAndRectangle) {
    const float rect[4] = { 0, 0, 960, 960 };
    Create(rect, Z);
    MapQueryAltitudeOf(MapPoint{ -10, 480, 0, 0 }, 0);
    bool found = false;
    for (const TestLogLine & line : m_log.Lines())
        found |= line.first == LOG_ERROR &&
                 line.second == L"MapQueryAltitude() invalid params point=(-10.000000,480.000000,0) "
                                L"mapRect=(0.000000,0.000000,960.000000,960.000000)";
    EXPECT_TRUE(found);
}

TEST_F(MapQueryTest, TheTerrainAltitudeOffTheTerrainIsZero) {
    const float rect[4] = { 0, 0, 960, 960 };
    Create(rect, Z);
    EXPECT_NEAR(MapQueryTerrainAltitude(Vec2{ 0.5f, 480 }, 0), HighestNear(0.5f, 480), 0.01f);
    // Far past the terrain's edge: no assertion, height 0.
    EXPECT_EQ(MapQueryTerrainAltitude(Vec2{ 50000, 480 }, 0), 0.0f);
    EXPECT_EQ(MapQueryTerrainAltitude(Vec2{ 480, -50000 }, 0), 0.0f);
}

TEST_F(MapQueryTest, TheGroundGivesItsTileCodeAndNothingOffTheTerrain) {
    const float rect[4] = { 0, 0, 960, 960 };
    Create(rect, [](u32, u32) { return 0.0f; });
    // The terrain's one tile has no surface bits: the default code.
    EXPECT_EQ(MapQuerySurface(MapPoint{ 480, 480, 0, 0 }), 4u);
    EXPECT_EQ(MapQuerySurface(MapPoint{ 50000, 480, 0, 0 }), 0u);
    Vec3 normal = {};
    MapQueryGeometry(MapPoint{ 480, 480, 0, 0 }, 50, &normal);
    EXPECT_EQ(normal.x, 0.0f);
    EXPECT_EQ(normal.y, 0.0f);
    EXPECT_EQ(normal.z, -1.0f);
}

TEST_F(MapQueryTest, GroundRisingEastLeansTheNormalWest) {
    const float rect[4] = { 0, 0, 960, 960 };
    // 96 units higher every column: a slope of one.
    Create(rect, [](u32 c, u32) { return -96.0f * c; });
    Vec3 normal = {};
    MapQueryGeometry(MapPoint{ 480, 480, 0, 0 }, 96, &normal);
    // The circle's average is scaled with the fast reciprocal root: its
    // length is 1 within about 1/500, its direction exact here.
    EXPECT_NEAR(normal.x, -0.70710678f, 3e-3f);
    EXPECT_EQ(normal.y, 0.0f);
    EXPECT_NEAR(normal.z, -0.70710678f, 3e-3f);
    EXPECT_FLOAT_EQ(normal.x, normal.z);
    // A prop's plane is level whatever lies below.
    MapQueryGeometry(MapPoint{ 480, 480, 3, 0 }, 96, &normal);
    EXPECT_EQ(normal.z, -1.0f);
}

TEST_F(MapQueryTest, ARayStopsAtTheGroundAndMissesPastIt) {
    const float rect[4] = { 0, 0, 960, 960 };
    Create(rect, [](u32, u32) { return 0.0f; });
    Vec3 point = { 1, 1, 1 };
    u32  plane = 9;
    EXPECT_TRUE(MapQueryIntersect(Vec3{ 480, 480, -50 }, Vec3{ 0, 0, 1 }, &point, &plane));
    EXPECT_NEAR(point.z, 0.0f, 1e-3f);
    EXPECT_EQ(point.x, 480.0f);
    EXPECT_EQ(plane, 0u);
    // Upwards: nothing.
    plane = 9;
    EXPECT_FALSE(MapQueryIntersect(Vec3{ 480, 480, -50 }, Vec3{ 0, 0, -1 }, &point, &plane));
    EXPECT_EQ(point.x, 0.0f);
    EXPECT_EQ(point.z, 0.0f);
    EXPECT_EQ(plane, 0u);

    float param = 1;
    EXPECT_TRUE(MapQueryTerrainIntersect(Vec3{ 480, 480, -50 }, Vec3{ 480, 480, 150 }, &param));
    EXPECT_NEAR(param, 0.25f, 1e-5f);
    param = 0.2f;   // stops short of the ground
    EXPECT_FALSE(MapQueryTerrainIntersect(Vec3{ 480, 480, -50 }, Vec3{ 480, 480, 150 }, &param));
    // Longer than the terrain's longest ray: cut at 40,000.
    param = 1e6f;
    EXPECT_TRUE(MapQueryTerrainIntersect(Vec3{ 480, 480, -50 }, Vec3{ 480, 480, -49 }, &param));
    EXPECT_NEAR(param, 50.0f, 1e-3f);
}

TEST_F(MapQueryTest, ALineOverGroundWithoutBuiltChunksIsTheFlatPair) {
    const float rect[4] = { 0, 0, 960, 960 };
    Create(rect, [](u32, u32) { return -7.0f; });
    const struct {
        Vec2 a, b;
        bool touches;
    } cases[] = {
        { { 480, 480 }, { 500, 480 }, true },
        { { 50000, 480 }, { 50100, 480 }, false },
    };
    for (const auto & c : cases) {
        TArray<Vec3> line;
        EXPECT_EQ(MapQueryLine(c.a, c.b, &line), c.touches) << c.a.x;
        ASSERT_EQ(line.Count(), 2u);
        EXPECT_EQ(line[0].x, c.a.x);
        EXPECT_EQ(line[0].z, 0.0f);
        EXPECT_EQ(line[1].x, c.b.x);
        EXPECT_EQ(line[1].z, 0.0f);
    }
}

// A box of half-size 1 at (10, 480, 0) under id 77, of the default and A
// classes (and of the given state bits), over flat ground at z 0 (it stands
// half in the ground).
class MapQuerySightTest : public MapQueryTest {
protected:
    void SetUp () override {
        MapQueryTest::SetUp();
        const float rect[4] = { 0, 0, 960, 960 };
        Create(rect, [](u32, u32) { return 0.0f; });
        Layer(0);
    }
    void Layer (u32 stateBits) {
        const std::string chunk = Sw::Chunk(
            Sw::Tree({ Sw::Node{ 0, 0, 500, { 0 } } }), Sw::Placements({ Sw::At(0, 10, 480, 0, 77) }),
            Sw::Models({ { Sw::Solid{ stateBits | ST_CLASS_A | ST_CLASS_DEFAULT, Sw::BoxPlanes(1) } } }));
        const u32 guid[4] = { 1, 2, 3, 4 };
        StDestroy(Current()->sight);
        Current()->sight = StCreateFromBloat(guid, Current()->params, (unsigned)chunk.size(), chunk.data());
        ASSERT_TRUE(Current()->sight);
    }
};

TEST_F(MapQuerySightTest, EqualEndsAreNeverBlockedAndAskNothing) {
    // Inside the box a thick line is blocked at once...
    float param = 7;
    EXPECT_TRUE(MapQuerySight(Vec3{ 10, 480, -0.5f }, Vec3{ 20, 480, -0.5f }, 0, &param, 0.5f));
    EXPECT_EQ(param, 0.0f);
    // ...but a line of no length is not, even inside the box and the ground.
    param = 7;
    EXPECT_FALSE(MapQuerySight(Vec3{ 10, 480, -0.5f }, Vec3{ 10, 480, -0.5f }, MAP_SIGHT_TERRAIN, &param, 0.5f));
    EXPECT_FALSE(MapQuerySight(Vec3{ 10, 480, 0.5f }, Vec3{ 10, 480, 0.5f }, MAP_SIGHT_TERRAIN, &param, 0.5f));
    EXPECT_EQ(param, 7.0f);
}

TEST_F(MapQuerySightTest, TheGroundCountsOnlyWhenAskedAndOnlyWhenNearer) {
    const u32 both = ST_CLASS_DEFAULT | MAP_SIGHT_TERRAIN;
    const struct {
        const char * what;
        Vec3         a, b;
        u32          flags;
        bool         blocked;
        float        param;
    } cases[] = {
        { "the box alone", { 0, 480, -0.5f }, { 20, 480, -0.5f }, ST_CLASS_DEFAULT, true, 0.45f },
        { "the box nearer than the ground", { 0, 480, -0.5f }, { 20, 480, 0.5f }, both, true, 0.45f },
        { "the ground nearer than the box", { 0, 480, -0.2f }, { 20, 480, 1.8f }, both, true, 0.1f },
        { "the same line, ground not asked", { 0, 480, -0.2f }, { 20, 480, 1.8f }, ST_CLASS_DEFAULT, true, 0.45f },
        { "the ground alone", { 0, 480, -1 }, { 20, 480, 19 }, both, true, 0.05f },
        { "over both", { 0, 480, -5 }, { 20, 480, -5 }, both, false, 7 },
        { "a class the box is not of", { 0, 480, -0.5f }, { 20, 480, -0.5f }, 0x20, false, 7 },
    };
    for (const auto & c : cases) {
        float param = 7;
        EXPECT_EQ(MapQuerySight(c.a, c.b, c.flags, &param, 0), c.blocked) << c.what;
        EXPECT_NEAR(param, c.param, 1e-4f) << c.what;
    }
}

TEST_F(MapQuerySightTest, ThePlacementsStateReachesTheSightLayer) {
    Layer(1);   // a solid of state 1 only
    float param = 7;
    EXPECT_FALSE(MapQuerySight(Vec3{ 0, 480, -0.5f }, Vec3{ 20, 480, -0.5f }, 0, &param, 0));
    MapSightSetEnabled(77, 1);
    EXPECT_TRUE(MapQuerySight(Vec3{ 0, 480, -0.5f }, Vec3{ 20, 480, -0.5f }, 0, &param, 0));
    EXPECT_NEAR(param, 0.45f, 1e-5f);
    // An unknown id changes nothing.
    MapSightSetEnabled(78, 0);
    EXPECT_TRUE(MapQuerySight(Vec3{ 0, 480, -0.5f }, Vec3{ 20, 480, -0.5f }, 0, &param, 0));
}

TEST_F(MapQueryTest, ShadowParamsOfAnUnknownTypeAreACallerError) {
    const float rect[4] = { 0, 0, 960, 960 };
    Create(rect, [](u32, u32) { return 0.0f; });
    u32 light[5] = {};
    MapEnvGetShadowParams(0, light);
    MapEnvGetShadowParams(1, light);
    EXPECT_ASSERTION(MapEnvGetShadowParams(2, light), "No valid case for switch variable 'type'");
}

TEST_F(MapQueryTest, RequestsForUnknownPropsAreIgnored) {
    const float rect[4] = { 0, 0, 960, 960 };
    Create(rect, [](u32, u32) { return 0.0f; });
    const float adjust[5] = { 1, 1, 1, 1, 1 };
    MapPropSetState(12345, 1);
    MapPropPlayAnimation(12345, 0, 0);
    MapPropSetTransform(12345, adjust);
    MapPropSetEffect(12345, 1, nullptr);
    MapPropSetBlocking(12345, 0, 0);
    EXPECT_EQ(MapPropGetName(0), nullptr);
    u32   index = 9;
    float dist  = 1000;
    EXPECT_FALSE(MapPropPick(Vec3{ 0, 480, -5 }, Vec3{ 1, 0, 0 }, &dist, &index));
    EXPECT_EQ(index, 0u);
}

} // namespace

TEST_F(MapQueryTest, TheWireframeSwitchFlipsTheTerrainsDebugDrawing) {
    const float rect[4] = { 0, 0, 960, 960 };
    Create(rect, [](u32, u32) { return 0.0f; });
    TrnTerrain * terrain = Current()->terrain;
    ASSERT_TRUE(terrain);
    const bool before = TrnTexGetDebugDisplay(terrain);
    MapTerrainToggleWireframe();
    EXPECT_NE(TrnTexGetDebugDisplay(terrain), before);
    MapTerrainToggleWireframe();
    EXPECT_EQ(TrnTexGetDebugDisplay(terrain), before);
}
