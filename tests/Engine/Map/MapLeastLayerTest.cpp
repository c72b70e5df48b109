// MapLeastLayerTest: the flat terrain the tests set, and the layers' bloats that fail, as the map's layers answer them.
#include "Engine/Map/MapInt.h"
#include "Engine/Map/Terrain/Terrain.h"
#include "Engine/Map/Zones/Zones.h"
#include "Engine/Map/Zones/ZonesForTest.h"
#include "MapFileWriter.h"
#include "MapTestFixture.h"

#include "Base/Rtl/Str.h"

namespace {

class MapLeastLayerTest : public MapTest {
protected:
    void TearDown () override {
        TrnClearForTest();
        ZnClearForTest();
        MapTest::TearDown();
    }
};

} // namespace

// Rows run south from the north-west vertex, as the flood reads the copy.
TEST_F(MapLeastLayerTest, TerrainAnswersFromTheHeightsSet) {
    const float heights[6] = { 0, -10, -20, -30, -40, -50 };   // 3 x 2 vertices
    TrnSetHeightsForTest(Vec2{ -96, 0 }, Coord2u{ 3, 2 }, heights);
    EXPECT_TRUE(MapLoad(L"(null)", nullptr, nullptr));
    TrnTerrain * terrain = Current()->terrain;
    ASSERT_NE(terrain, nullptr);
    struct Case {
        Vec3  point;
        bool  found;
        float altitude;
    };
    const Case cases[] = {
        { { -96, 0, 0 }, true, 0 },
        { { 0, 0, 0 }, true, 10 },
        { { 90, -100, 0 }, true, 50 },   // nearest vertex (1 row down, last column)
        { { 230, -190, 0 }, true, 50 },  // the extra column and row repeat the last ones
        { { 90, 100, 0 }, false, 0 },    // north of the first row
        { { -200, 0, 0 }, false, 0 },
        { { 0, -300, 0 }, false, 0 },
    };
    for (const Case & c : cases) {
        float altitude = -1;
        EXPECT_EQ(TrnQueryAlt(terrain, c.point, &altitude, nullptr), c.found) << c.point.x << "," << c.point.y;
        if (c.found) {
            EXPECT_EQ(altitude, c.altitude) << c.point.x << "," << c.point.y;
        }
    }
    TArray<float> copy;
    Coord2u       dims = TrnMapCopyHeights(terrain, &copy);
    EXPECT_EQ(dims.x, 3u);
    EXPECT_EQ(copy.Count(), 6u);
    EXPECT_EQ(copy[5], -50.0f);
}

// A map without a file has the flat default terrain, its ground at z = -100.
TEST_F(MapLeastLayerTest, FlatTerrainWithoutHeights) {
    EXPECT_TRUE(MapLoad(L"(null)", nullptr, nullptr));
    float altitude = -1;
    Vec3  normal   = {};
    EXPECT_TRUE(TrnQueryAlt(Current()->terrain, Vec3{ 1000, -1000, 0 }, &altitude, &normal));
    EXPECT_EQ(altitude, 100.0f);
    EXPECT_EQ(normal.z, -1.0f);
}

// The bytes a terrain or zones bloat has just written are read back for the
// chunks after them; bytes that do not read back make the chunk corrupt.
TEST_F(MapLeastLayerTest, BloatedBytesThatDoNotReadBackFailTheBloat) {
    struct Case {
        void (*fail)(bool);
        const wchar_t * message;
    };
    const Case cases[] = {
        { TrnFailForTest, L"Map 'bloat.map' corrupt chunk 'Terrain Stripped Data'" },
        { ZnFailForTest, L"Map 'bloat.map' corrupt chunk 'Zones Stripped Data'" },
    };
    const std::string stripped = MapWClientFile(1).Bytes();
    for (const Case & c : cases) {
        c.fail(true);
        MsProgress progress;
        MsProgressInit(&progress, nullptr, nullptr);
        TArray<u8> out;
        EXPECT_FALSE(MapDataBloat(L"bloat.map", (unsigned)stripped.size(), stripped.data(), MAP_TYPE_CLIENT,
                                  MAP_STAGE_BLOAT, &progress, &out));
        EXPECT_EQ(out.Count(), 0u);
        EXPECT_EQ(progress.m_tasks.Count(), 1u);
        EXPECT_EQ(m_log.Count(c.message), 1);
        c.fail(false);
    }
}
