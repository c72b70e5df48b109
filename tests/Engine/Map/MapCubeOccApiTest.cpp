// MapCubeOccApiTest: the map's entries to its cube-map samples and occluders, with and without a map.
#include "Engine/Map/MapInt.h"
#include "MapTestFixture.h"
#include "CubeMap/CubeMapWriter.h"
#include "Engine/Map/CubeMap/CubeMap.h"

#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Math.h"

namespace {

// Cube textures are made on the interactive context only.
class MapCubeOccApiTest : public MapTest {
protected:
    void SetUp () override {
        m_context = PropContextCreate(PROP_FLAG_INTERACTIVE);
        PropContextSet(m_context);
        MapRecordForTest(true);
    }
};

} // namespace

// The map's set answers: the nearest sample, and the first one handed out
// with a reference of the caller's; without a map nothing is handed out.
TEST_F(MapCubeOccApiTest, TheCurrentMapsSamplesAnswer) {
    EXPECT_EQ(MapCubeMapGet(1), nullptr);
    const std::string chunk = CubeWChunk({ { 0, 0, 0, 1, CubeWDds(1) }, { 100, 0, 0, 0, CubeWDds(2) } });
    Map map;
    map.cubeMap = CubeMapCreateFromData((unsigned)chunk.size(), chunk.data(), L"");
    ASSERT_NE(map.cubeMap, nullptr);
    PropSet(PROP_SLOT_MAP, &map);
    EXPECT_EQ(MapCubeMapFind(Vec3 { 90, 0, 0 }), CubeMapFindNearest(map.cubeMap, Vec3 { 100, 0, 0 }));
    EXPECT_NE(MapCubeMapFind(Vec3 { 10, 0, 0 }), MapCubeMapFind(Vec3 { 90, 0, 0 }));
    HGrTexture first = MapCubeMapGet(1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(MapCubeMapGet(2), nullptr);
    PropSet(PROP_SLOT_MAP, nullptr);
    CubeMapDestroy(map.cubeMap);
    HandleClose(first);
}

TEST_F(MapCubeOccApiTest, OccluderDebugOnlySaysItIsOff) {
    MapOccludersDebug();
    int found = 0;
    for (const TestLogLine & line : m_log.Lines()) {
        if (line.second.find(L"Occlusion plane rendering is only enabled for Dev. build versions.") == std::wstring::npos)
            continue;
        ++found;
        EXPECT_EQ(line.first, LOG_DEBUG);
    }
    EXPECT_EQ(found, 1);
}
