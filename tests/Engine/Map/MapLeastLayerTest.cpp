// MapLeastLayerTest: the flat terrain the tests set, and the layers' bloats that fail, as the map's layers answer them.
#include "Engine/Map/MapInt.h"
#include "Engine/Map/Terrain/Terrain.h"
#include "Engine/Map/Zones/Zones.h"
#include "Engine/Map/Zones/ZonesForTest.h"
#include "MapFileWriter.h"
#include "MapTestFixture.h"

#include "Base/Rtl/Str.h"

#include <math.h>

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
    // Cell (0, 0) is one plane, z = -(10 east + 30 south) / 96 from its
    // north-west corner; cell (2, 1) is flat, its east and south vertices
    // repeating the last column and row.
    struct Case {
        Circle circle;
        int    found;
        float  z;
    };
    const float rim = sqrtf(10.0f * 10.0f + 30.0f * 30.0f) / 96.0f;
    const Case  cases[] = {
        { { -48, -48, 0 }, 1, -20.0f - rim },   // radius 1: the highest point on its rim
        { { 144, -144, 10 }, 1, -50.0f },
        { { 90, 100, 0 }, 0, 0 },               // north of the first row
        { { -200, 0, 0 }, 0, 0 },
        { { 0, -300, 0 }, 0, 0 },
    };
    for (const Case & c : cases) {
        float z = -1;
        EXPECT_EQ(TrnQueryAlt(terrain, c.circle, &z, nullptr), c.found) << c.circle.x << "," << c.circle.y;
        EXPECT_NEAR(z, c.z, 1e-4f) << c.circle.x << "," << c.circle.y;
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
    float z      = -1;
    Vec3  normal = {};
    EXPECT_TRUE(TrnQueryAlt(Current()->terrain, Circle{ 1000, -1000, 0 }, &z, &normal));
    EXPECT_EQ(z, -100.0f);
    EXPECT_NEAR(normal.z, -1.0f, 4e-3f);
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
