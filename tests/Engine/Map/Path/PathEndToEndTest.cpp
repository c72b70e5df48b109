// PathEndToEndTest: a whole Stripped map with heights, collision lines and a bridge prop bloated through the map's
// chunk table, imported and walked over the bridge; the Bloated path chunks go to the work folder for path_checksum.py.
#include "Engine/Map/MapInt.h"
#include "Engine/Map/MapFileWriter.h"
#include "Engine/Map/MapTestFixture.h"
#include "Engine/Map/Path/PathInt.h"
#include "Engine/Map/Props/PropsInt.h"
#include "Engine/Map/Terrain/Terrain.h"
#include "PathChunkWriter.h"

#include "Base/Rtl/Crc.h"

#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>
#include <string>
#include <vector>

namespace PathEndToEndNs {

// One terrain chunk of flat ground, its south-west corner at (0, 0).
const u32   kCells = 32;
const float kSide  = 3072.0f;

// The bridge prop stands at (1450, 1100) unturned; its scale code is the
// nearest to 1, and its model's points are divided by that scale so that the
// deck's corners land on whole units.
const float kPropX = 1450, kPropY = 1100;
const u8    kScaleCode = 128;

// The island (x 300..1300) inside the moat's outer bank (x 200..1600); the
// bridge's deck spans the moat from x 1300 to 1600 between y 1000 and 1200.
// The moat has no start point, so only the bridge joins the island to the
// ground beyond the bank.
std::vector<std::vector<MapWCollisionPoint>> Banks () {
    return {
        { { 1300, 1000, 0 }, { 1300, 300, 0 }, { 300, 300, 0 }, { 300, 2700, 0 }, { 1300, 2700, 0 }, { 1300, 1200, 0 } },
        { { 1600, 1000, 0 }, { 1600, 200, 0 }, { 200, 200, 0 }, { 200, 2800, 0 }, { 1600, 2800, 0 }, { 1600, 1200, 0 } },
    };
}

// The bridge model's outline: on the ground (id 0) the two banks' gaps are
// portals 1 and 2 onto the deck (second id 1); the deck (id 1) is a closed
// loop whose ends are the same portals back to the ground, and a start point.
std::string BridgeModel () {
    const float s = PrScaleOfCode(kScaleCode);
    auto        p = [s] (u32 id, u32 flags, u32 portal, u32 second, float x, float y) {
        return PropWOutline{ id, flags, portal, second, (x - kPropX) / s, (y - kPropY) / s, 40.0f / s };
    };
    const std::vector<PropWOutline> outline = {
        p(0, 0, 1, 1, 1300, 1000), p(0, 2, 0, 0, 1300, 1200),   // the island's gap
        p(0, 0, 2, 1, 1600, 1000), p(0, 2, 0, 0, 1600, 1200),   // the outer bank's gap
        p(1, 0, 0, 0, 1300, 1000), p(1, 0, 2, 0, 1600, 1000), p(1, 0, 0, 0, 1600, 1200),
        p(1, 0, 1, 0, 1300, 1200), p(1, 2, 0, 0, 1300, 1000),
        p(1, 1, 0, 0, 1450, 1100),                               // the deck's start point
    };
    const std::vector<std::pair<u32, float>> list = { { 0, 200.0f } };
    return PropWModel(outline, &list);
}


u32 U32At (const u8 * p) {
    return (u32)p[0] | (u32)p[1] << 8 | (u32)p[2] << 16 | (u32)p[3] << 24;
}

// The body of a top-level section of a Bloated path chunk (after its 12-byte
// header), empty when the chunk has none.
std::string SectionBody (const std::string & chunk, u8 tag) {
    size_t at = 12;
    while (at + 5 <= chunk.size()) {
        const u8 * p      = (const u8 *)chunk.data() + at;
        const u32  length = U32At(p + 1);
        if (at + 5 + length > chunk.size())
            break;
        if (p[0] == tag)
            return chunk.substr(at + 5, length);
        if (p[0] == PATH_TAG_END)
            break;
        at += 5 + length;
    }
    return std::string();
}

u32 Crc (const std::string & bytes) {
    return CrcUpdate(0, bytes.data(), (unsigned)bytes.size());
}

class PathEndToEnd : public MapTest {
protected:
    void SetUp () override {
        MapTest::SetUp();
        std::vector<float> heights(kCells * kCells, 0.0f);
        TrnSetHeightsForTest(Vec2{ 0.0f, kSide }, Coord2u{ kCells, kCells }, heights.data());
        m_folder                  = TestScratchFolder(L"PathEndToEndModels");
        const std::wstring path   = m_folder + L"\\bridge.mdl";
        const std::string  model  = BridgeModel();
        FILE *             out    = _wfopen(path.c_str(), L"wb");
        ASSERT_TRUE(out);
        fwrite(model.data(), 1, model.size(), out);
        fclose(out);
        m_model = std::u16string(path.begin(), path.end());
    }
    void TearDown () override {
        TestRemoveTree(m_folder);
        TrnClearForTest();
        MapTest::TearDown();
    }

    // The Stripped map: one bridge prop, the banks, a start point on the
    // island and one beyond the outer bank.
    std::string Stripped (u32 checksum) const {
        const u32 guid[4] = { 11, 12, 13, 14 };
        MapWFile  file    = MapWClientFile(1);
        file.Put(MapWId(MAP_CHUNK_PARAMS, 1), MapWParams(0, 0, kSide, kSide, 3u << 24, guid));
        file.Put(MapWId(MAP_CHUNK_TERRAIN, 1), TrnWFlatStripped(1, 1));
        PropWChunk props;
        props.stage = 1;
        PropWStrip bridge;
        bridge.x     = kPropX;
        bridge.y     = kPropY;
        bridge.scale = kScaleCode;
        props.strip  = { bridge };
        file.Put(MapWId(MAP_CHUNK_PROPS, 1), props.Build());
        file.Put(MapWId(MAP_CHUNK_PROPS, 1, true), MapWDeps({ m_model }, 0x76981124));
        file.Put(MapWId(MAP_CHUNK_COLLISION, 1), MapWCollisionChunk(Banks()));
        file.Put(MapWId(MAP_CHUNK_PATH, 1), TestStrippedPath({ { 800, 1500 }, { 2400, 1500 } }, checksum, 3));
        return file.Bytes();
    }

    // The Bloated map, or "<failed>".
    static std::string Bloat (const std::string & bytes) {
        MsProgress progress;
        MsProgressInit(&progress, nullptr, nullptr);
        TArray<u8> out;
        if (!MapDataBloat(L"bridge.map", (unsigned)bytes.size(), bytes.data(), MAP_TYPE_CLIENT, MAP_STAGE_BLOAT,
                          &progress, &out))
            return "<failed>";
        return std::string((const char *)out.Data(), out.Count());
    }

    static Map * Load (const std::string & bytes) {
        MsProgress progress;
        MsProgressInit(&progress, nullptr, nullptr);
        return MapDataLoad(MAP_TYPE_CLIENT, L"bridge.map", (unsigned)bytes.size(), bytes.data(), &progress);
    }

    static void Write (const char * name, const std::string & bytes) {
        FILE * out = fopen(name, "wb");
        ASSERT_TRUE(out) << name;
        EXPECT_EQ(fwrite(bytes.data(), 1, bytes.size(), out), bytes.size());
        fclose(out);
    }

    std::wstring   m_folder;
    std::u16string m_model;
};

TEST_F(PathEndToEnd, BridgeMapBloatsAlikeImportsAndIsWalkedOverTheBridge) {
    const std::string stripped = Stripped(0x12345678);
    const std::string first    = Bloat(stripped);
    ASSERT_NE(first, "<failed>");
    EXPECT_EQ(Bloat(stripped), first) << "the same map bloats to the same bytes";

    const std::string path = MapWFile::Find(first, MapWId(MAP_CHUNK_PATH, 2));
    ASSERT_NE(path, "<none>");
    Map * map = Load(first);
    ASSERT_NE(map, nullptr);
    ASSERT_NE(map->path, nullptr);
    EXPECT_EQ(map->path->staticData->map.Count(), 2u) << "the ground and the bridge's deck";

    // From the island to the ground beyond the moat: the only way leads over
    // the deck, onto it through one portal and off it through the other.
    const MapPoint start = { 800, 1500, 0, 0 }, goal = { 2400, 1500, 0, 0 };
    MapPoint       points[64];
    unsigned       count = 0;
    ASSERT_TRUE(PathFindRoute(map->path, start, goal, 1e6f, 64, &count, points));
    ASSERT_GE(count, 2u);
    bool onDeck = false;
    for (unsigned i = 0; i < count; ++i) {
        if (points[i].plane == 1) {
            onDeck = true;
            EXPECT_GE(points[i].x, 1300.0f) << i;
            EXPECT_LE(points[i].x, 1600.0f) << i;
            EXPECT_GE(points[i].y, 1000.0f) << i;
            EXPECT_LE(points[i].y, 1200.0f) << i;
        }
    }
    EXPECT_TRUE(onDeck) << "the route crosses the portal onto the deck";
    EXPECT_EQ(points[count - 1].plane, 0u);
    EXPECT_EQ(points[count - 1].x, goal.x);
    EXPECT_EQ(points[count - 1].y, goal.y);
    // Into the moat no route leads.
    const MapPoint moat = { 1450, 500, 0, 0 };
    EXPECT_FALSE(PathFindRoute(map->path, start, moat, 1e6f, 64, &count, points));
    MapDataDestroy(map);
}

// The checksum covers the maps' and the obstacle grid's bodies: a Stripped
// chunk carrying another value is recorded as a mismatch, one carrying the
// client's own value is not. Both Bloated chunks are left for the script.
TEST_F(PathEndToEnd, ChecksumMismatchIsRecordedAgainstTheStrippedValue) {
    const std::string wrong = MapWFile::Find(Bloat(Stripped(0x12345678)), MapWId(MAP_CHUNK_PATH, 2));
    ASSERT_NE(wrong, "<none>");
    const std::string maps = SectionBody(wrong, PATH_TAG_MAPS), grid = SectionBody(wrong, PATH_TAG_OBSTACLES);
    ASSERT_FALSE(maps.empty());
    ASSERT_FALSE(grid.empty());
    std::string check = SectionBody(wrong, PATH_TAG_CHECK);
    ASSERT_EQ(check.size(), 5u);
    EXPECT_EQ(U32At((const u8 *)check.data()), 0x12345678u);
    EXPECT_EQ(check[4], 1);

    const u32         own   = Crc(maps) ^ Crc(grid);
    const std::string right = MapWFile::Find(Bloat(Stripped(own)), MapWId(MAP_CHUNK_PATH, 2));
    ASSERT_NE(right, "<none>");
    check = SectionBody(right, PATH_TAG_CHECK);
    ASSERT_EQ(check.size(), 5u);
    EXPECT_EQ(U32At((const u8 *)check.data()), own);
    EXPECT_EQ(check[4], 0);
    EXPECT_EQ(SectionBody(right, PATH_TAG_MAPS), maps);

    Write("path-checksum-mismatch.bin", wrong);
    Write("path-checksum-match.bin", right);

    Map * map = Load(Bloat(Stripped(own)));
    ASSERT_NE(map, nullptr);
    EXPECT_TRUE(PathIsValid(map->path));
    MapDataDestroy(map);
    map = Load(Bloat(Stripped(own ^ 1)));
    ASSERT_NE(map, nullptr);
    EXPECT_FALSE(PathIsValid(map->path));
    MapDataDestroy(map);
}

} // namespace PathEndToEndNs
