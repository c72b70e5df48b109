// MapQueryPropTest: the map's queries where props stand: intersections, picks, surface codes and altitudes on prop planes.
#include "Props/PrLayerFixture.h"
#include "Path/PathGridFixture.h"

#include "Engine/Map/Path/Path.h"
#include "Engine/Map/Props/Props.h"
#include "Engine/Map/Terrain/Terrain.h"

#include <math.h>

namespace MapQueryPropTestNs {

using namespace PrLayerFixture;

// Four props drawn once, 300 units apart eastward, their models' file flags
// 0x190, 0x90, 0x80 and 0; the first has a collision layer. The map over
// them has flat ground and path planes 1 to 4 on the props' first layers,
// and plane 5 on a prop that is not there.
class MapQueryPropTest : public Fixture {
protected:
    static constexpr u32 kProps = 4;

    void SetUp () override {
        Fixture::SetUp();
        Layer();
        const u32 flags[kProps] = { 0x190, 0x90, 0x80, 0 };
        for (u32 i = 0; i < kProps; ++i) {
            ModelDesc desc;
            desc.classFlags = flags[i];
            if (i == 0)
                desc.layerZ = -50;
            const Vec3 at = Where(i);
            m_prop[i]     = Add(Model(0x101 + i, desc), Record(at.x, at.y));
        }

        MsProgress progress;
        MsProgressInit(&progress, nullptr, nullptr);
        m_map = MapDataCreate(MAP_TYPE_CLIENT, MapSize{ kMapSize, kMapSize }, &progress);
        ASSERT_TRUE(m_map);
        m_map->params.x0 = 0;
        m_map->params.y0 = 0;
        m_map->params.x1 = kMapSize;
        m_map->params.y1 = kMapSize;
        PrDestroy(m_map->props);
        m_map->props = m_props;     // the map owns the fixture's layer now
        TestGroundAndBridge paths = TestMakeGroundAndBridge();
        // Plane 5 names a prop this map's props lack: the path chunk and the
        // props chunk come from the file and need not agree.
        paths.desc.maps  = { paths.ground.map, paths.bridge.map, paths.bridge.map, paths.bridge.map,
                             paths.bridge.map, paths.bridge.map };
        paths.desc.props = { 0, 0, 1, 2, 3, 9 };
        PathDestroy(m_map->path);
        m_map->path = TestPathBuild(paths.desc);
        PropSet(PROP_SLOT_MAP, m_map);
        Ground(0);
    }
    void TearDown () override {
        if (MapIsCreated())
            MapDestroy();
        m_props = nullptr;
        TrnClearForTest();
        Fixture::TearDown();
    }

    static Vec3 Where (u32 i) {
        const Vec3 middle = CellMiddle(2, 2);
        return Vec3{ middle.x + 300.0f * i, middle.y, 0 };
    }
    void Draw () {
        SeeAll(0);
        Frame(CellMiddle(2, 2, -500), CellMiddle(3, 3), 0.1f, 1);
    }
    // Flat ground at z over the props.
    void Ground (float z) {
        const Coord2u   dims = { 30, 30 };
        std::vector<float> heights(dims.x * dims.y, z);
        TrnSetHeightsForTest(Vec2{ Where(0).x - 960, Where(0).y + 960 }, dims, heights.data());
        TrnDestroy(m_map->terrain);
        m_map->terrain = TrnCreateFromStrip(m_map->params, 0);
    }
    // The z of the first prop's collision layer, as the props answer it.
    float LayerZ () {
        const Vec3 p     = Where(0);
        float      dist  = 25000;
        u32        index = 0;
        PrProps *  layer = nullptr;
        EXPECT_TRUE(PrIntersectVisible(m_map->props, Vec3{ p.x, p.y, -2000 }, Vec3{ 0, 0, 1 }, &dist, &index, &layer));
        return -2000 + dist;
    }

    Map *          m_map = nullptr;
    IProps::Prop * m_prop[kProps] = {};
};

TEST_F(MapQueryPropTest, TheNearerOfPropAndGroundAnswersTheIntersection) {
    Draw();
    const float layerZ = LayerZ();
    ASSERT_NEAR(fabsf(layerZ), 50, 0.01f);
    const Vec3 p     = Where(0);
    const Vec3 start = { p.x, p.y, layerZ - 100 };   // the prop's layer 100 below
    const struct {
        const char * what;
        float        ground;    // relative to the layer
        float        t;
        u32          plane;
    } cases[] = {
        { "prop at 100, ground at 50: the ground", -50, 50, 0 },
        { "prop at 100, ground at 200: the prop's plane", 100, 100, 1 },
    };
    for (const auto & c : cases) {
        Ground(layerZ + c.ground);
        Vec3 point = {};
        u32  plane = 99;
        EXPECT_TRUE(MapQueryIntersect(start, Vec3{ 0, 0, 1 }, &point, &plane)) << c.what;
        EXPECT_NEAR(point.z, start.z + c.t, 0.01f) << c.what;
        EXPECT_EQ(point.x, p.x) << c.what;
        EXPECT_EQ(plane, c.plane) << c.what;
    }
}

TEST_F(MapQueryPropTest, SurfaceCodesComeFromThePlanesPropModel) {
    EXPECT_EQ(MapQuerySurface(MapPoint{ Where(0).x, Where(0).y, 1, 0 }), 0u) << "not drawn: no model";
    Draw();
    const struct {
        u32 plane;
        u32 code;
    } cases[] = {
        { 1, 28 },   // 0x100 wins over 0x10 and 0x80
        { 2, 40 },   // 0x10 over 0x80
        { 3, 12 },
        { 4, 0 },
        { 5, 0 },    // a prop the props layer lacks
        { 99, 0 },   // a plane the path layer lacks
    };
    for (const auto & c : cases)
        EXPECT_EQ(MapQuerySurface(MapPoint{ Where(0).x, Where(0).y, c.plane, 0 }), c.code) << c.plane;
    EXPECT_EQ(MapQuerySurface(MapPoint{ Where(0).x, Where(0).y, 0, 0 }), 4u) << "the ground";
}

TEST_F(MapQueryPropTest, OnAPropsPlaneTheHigherOfDeckAndGroundCounts) {
    Draw();
    const float layerZ = LayerZ();
    const Vec3  p      = Where(0);
    const struct {
        const char * what;
        float        ground;    // relative to the layer
        float        altitude;  // the height answered, relative to the layer's
    } cases[] = {
        { "ground below the deck", 100, 0 },
        { "ground above the deck", -100, 100 },
    };
    for (const auto & c : cases) {
        Ground(layerZ + c.ground);
        float altitude = 0;
        Vec3  normal   = { 1, 1, 1 };
        EXPECT_TRUE(MapQueryAltitude(MapPoint{ p.x + 10, p.y, 1, 0 }, 0, &altitude, &normal)) << c.what;
        EXPECT_NEAR(altitude, -layerZ + c.altitude, 0.01f) << c.what;
        EXPECT_EQ(normal.z, -1.0f) << c.what;
    }
    // The second prop has no collision layer: its plane has no altitude.
    float altitude = 5;
    EXPECT_FALSE(MapQueryAltitude(MapPoint{ Where(1).x, p.y, 2, 0 }, 0, &altitude, nullptr));
    EXPECT_EQ(MapQueryAltitudeOf(MapPoint{ Where(1).x, p.y, 2, 0 }, 0), 0.0f);
    // A plane on a prop the props lack has none either.
    EXPECT_FALSE(MapQueryAltitude(MapPoint{ p.x, p.y, 5, 0 }, 0, &altitude, nullptr));
    // Without an altitude wanted, the terrain's answer.
    EXPECT_TRUE(MapQueryAltitude(MapPoint{ Where(1).x, p.y, 2, 0 }, 0, nullptr, nullptr));
}

TEST_F(MapQueryPropTest, APickTakesTheNearestDrawnProp) {
    const Vec3 east = { 1, 0, 0 };
    const Vec3 west = { -1, 0, 0 };
    u32        index = 9;
    float      dist  = 5000;
    EXPECT_FALSE(MapPropPick(Vec3{ Where(0).x - 1000, Where(0).y, -50 }, east, &dist, &index)) << "nothing drawn";
    EXPECT_EQ(index, 0u);
    Draw();
    dist = 5000;
    EXPECT_TRUE(MapPropPick(Vec3{ Where(0).x - 1000, Where(0).y, -50 }, east, &dist, &index));
    EXPECT_EQ(index, 0u);
    EXPECT_LT(dist, 1000.0f);
    dist = 5000;
    EXPECT_TRUE(MapPropPick(Vec3{ Where(3).x + 1000, Where(0).y, -50 }, west, &dist, &index));
    EXPECT_EQ(index, 3u);
    dist = 5000;
    EXPECT_FALSE(MapPropPick(Vec3{ Where(0).x - 1000, Where(0).y + 500, -50 }, east, &dist, &index));
    EXPECT_NE(MapPropGetName(0), nullptr);
    EXPECT_EQ(MapPropGetName(kProps), nullptr);
}

} // namespace MapQueryPropTestNs
