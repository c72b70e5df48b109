// PathEndToEndDemoTest: make run's demo map bloats, imports and is walked over its bridge; its bytes and its
// models' go to the work folder, where CTest compares them with the files checked in under scripts/mapdemo.
#include "Engine/Map/MapInt.h"
#include "Engine/Map/MapTestFixture.h"
#include "Engine/Map/Path/PathInt.h"
#include "PathEndToEndDemo.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <string>
#include <vector>

namespace PathEndToEndDemoNs {

class PathDemoMap : public MapTest {
protected:
    void SetUp () override {
        MapTest::SetUp();
        m_folder = TestScratchFolder(L"PathDemoModels");
    }
    void TearDown () override {
        TestRemoveTree(m_folder);
        MapTest::TearDown();
    }

    std::u16string Model (const wchar_t * name, const std::string & bytes) {
        const std::wstring path = m_folder + L"\\" + name;
        FILE *             out  = _wfopen(path.c_str(), L"wb");
        EXPECT_TRUE(out);
        if (out) {
            fwrite(bytes.data(), 1, bytes.size(), out);
            fclose(out);
        }
        return std::u16string(path.begin(), path.end());
    }

    std::wstring m_folder;
};

TEST_F(PathDemoMap, WritesTheBytesTheCheckedInFilesMustEqual) {
    for (const PathDemo::File & file : PathDemo::Files()) {
        const std::string bytes = file.bytes();
        const std::string name  = std::string("mapdemo-") + file.name;
        FILE *            out   = fopen(name.c_str(), "wb");
        ASSERT_TRUE(out) << name;
        EXPECT_EQ(fwrite(bytes.data(), 1, bytes.size(), out), bytes.size());
        fclose(out);
    }
}

// The served map names its models by archive paths; here they are files of
// the scratch folder, which changes nothing else.
TEST_F(PathDemoMap, BloatsImportsAndIsWalkedFromTheIslandOverTheBridge) {
    const std::string stripped =
        PathDemo::Map({ Model(L"bridge.mdl", PathDemo::BridgeModel()), Model(L"box.mdl", PathDemo::BoxModel()) });
    MsProgress progress;
    MsProgressInit(&progress, nullptr, nullptr);
    TArray<u8> bloated;
    ASSERT_TRUE(MapDataBloat(L"demo.map", (unsigned)stripped.size(), stripped.data(), MAP_TYPE_CLIENT,
                             MAP_STAGE_BLOAT, &progress, &bloated));
    Map * map = MapDataLoad(MAP_TYPE_CLIENT, L"demo.map", bloated.Count(), bloated.Data(), &progress);
    ASSERT_NE(map, nullptr);
    ASSERT_NE(map->path, nullptr);
    EXPECT_EQ(map->path->staticData->map.Count(), 2u);

    const MapPoint start = { PathDemo::kIslandStart[0], PathDemo::kIslandStart[1], 0, 0 };
    const MapPoint goal  = { 2600, -2000, 0, 0 };
    MapPoint       points[64];
    unsigned       count  = 0;
    bool           onDeck = false;
    ASSERT_TRUE(PathFindRoute(map->path, start, goal, 1e6f, 64, &count, points));
    for (unsigned i = 0; i < count; ++i)
        onDeck = onDeck || points[i].plane == 1;
    EXPECT_TRUE(onDeck) << "the island is left over the bridge";
    EXPECT_EQ(points[count - 1].x, goal.x);
    // The box prop's inside is no ground to walk.
    const MapPoint inBox = { PathDemo::kBoxX, PathDemo::kBoxY, 0, 0 };
    EXPECT_EQ(FindTrapezoid(map->path, inBox), nullptr);
    MapDataDestroy(map);
}

} // namespace PathEndToEndDemoNs
