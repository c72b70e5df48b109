// MapSmallLoadTest: the small chunks as the map's load and bloat drivers meet them in whole map files.
#include "Engine/Map/MapInt.h"

#include "Base/Rtl/Hash.h"
#include "Engine/Model/Model.h"
#include "MapFileWriter.h"
#include "MapTestFixture.h"

#include <string.h>

#include <string>
#include <vector>

namespace {

class MapSmallLoadTest : public MapTest {
protected:
    // Maps load in the game's interactive context, where the map's lights
    // can be made.
    void SetUp () override {
        MapTest::SetUp();
        m_context->notInteractive = 0;
    }
    static Map * Load (const std::string & bytes, const wchar_t * name = L"small.map") {
        MsProgress progress;
        MsProgressInit(&progress, nullptr, nullptr);
        return MapDataLoad(MAP_TYPE_CLIENT, name, (unsigned)bytes.size(), bytes.data(), &progress);
    }
    // The Bloated file of a Stripped one; empty when the bloat fails.
    static std::string Bloat (const std::string & bytes) {
        MsProgress progress;
        MsProgressInit(&progress, nullptr, nullptr);
        TArray<u8> out;
        if (!MapDataBloat(L"small.map", (unsigned)bytes.size(), bytes.data(), MAP_TYPE_CLIENT, MAP_STAGE_BLOAT,
                          &progress, &out))
            return std::string();
        return std::string((const char *)out.Data(), out.Count());
    }
    static MapWFile WithChunk (u32 chunk, const std::string & data, unsigned stage = MAP_STAGE_BLOAT) {
        MapWFile file = MapWClientFile(stage);
        file.Put(MapWId(chunk, stage), data);
        return file;
    }
};

} // namespace

TEST_F(MapSmallLoadTest, FormatLevelSetsTheTextureQualityOfTheLoadedMap) {
    struct Case {
        u32 flags, loaded, quality;
    };
    const Case cases[] = {
        { 0x00000000, 0x01000000, 0 },
        { 0x02000000, 0x02000000, 0 },
        { 0x03000000, 0x03000020, 1 },
    };
    for (const Case & c : cases) {
        MapWParamsFields params;
        params.flags = c.flags;
        ModelSetTextureQuality(1 - c.quality);
        Map * map = Load(WithChunk(MAP_CHUNK_PARAMS, MapWParamsChunk(params)).Bytes());
        ASSERT_NE(map, nullptr) << c.flags;
        EXPECT_EQ(map->params.flags, c.loaded);
        EXPECT_EQ(ModelGetTextureQuality(), c.quality);
        MapDataDestroy(map);
    }
}

TEST_F(MapSmallLoadTest, GuidIsKeyedByTheNameTheMapLoadsUnder) {
    MapWParamsFields params;
    params.stored[1]  = 0xCAFEF00D;
    const std::string bytes = WithChunk(MAP_CHUNK_PARAMS, MapWParamsChunk(params)).Bytes();
    const wchar_t *   names[] = { L"east.map", L"west.map" };
    u32               second[2];
    for (int n = 0; n < 2; ++n) {
        Map * map = Load(bytes, names[n]);
        ASSERT_NE(map, nullptr);
        const u32 key = (StrHashI(names[n] + 1) * 2) ^ StrHashI(names[n]);
        EXPECT_EQ(map->params.guid[0], key);
        EXPECT_EQ(map->params.guid[1], 0xCAFEF00D ^ key);
        second[n] = map->params.guid[1];
        MapDataDestroy(map);
    }
    EXPECT_NE(second[0], second[1]);
}

TEST_F(MapSmallLoadTest, UnusableRectangleFailsTheLoadAndTheBloat) {
    MapWParamsFields params;
    params.rect[2] = 3000;
    EXPECT_EQ(Load(WithChunk(MAP_CHUNK_PARAMS, MapWParamsChunk(params)).Bytes()), nullptr);
    EXPECT_EQ(m_log.Count(L"Map 'small.map' corrupt chunk 'Map Parameters Bloated Data'"), 1);

    EXPECT_EQ(Bloat(WithChunk(MAP_CHUNK_PARAMS, MapWParamsChunk(params), MAP_STAGE_STRIP).Bytes()), "");
    EXPECT_EQ(m_log.Count(L"Map 'small.map' corrupt chunk 'Map Parameters Stripped Data'"), 1);
}

TEST_F(MapSmallLoadTest, HeightsLoadOnlyFromAWholeTable) {
    // The default rectangle is 2 x 2 terrain chunks.
    std::vector<MapWVisCell> cells(4);
    cells[3].codes = MapWVisCodes(std::vector<u8>(256, 2));
    cells[3].base  = -50;
    cells[0].present = cells[1].present = cells[2].present = false;
    const std::string heights = MapWVisHeights(cells);

    Map * map = Load(WithChunk(MAP_CHUNK_VISDATA, MapWVisChunk(heights, 321.0f)).Bytes());
    ASSERT_NE(map, nullptr);
    ASSERT_NE(map->visData, nullptr);
    EXPECT_EQ(MapVisGetObjectAllowance(), 321.0f);
    std::vector<MapVisHeight> slots(MAP_VIS_HEIGHT_SLOTS, MapVisHeight{ 0, 0 });
    MapVisDataGetHeights(map->visData, Coord2u{ 1, 1 }, slots.data());
    EXPECT_EQ(slots[0].height, -48.0f);
    EXPECT_EQ(slots[255].height, -48.0f);
    MapDataDestroy(map);

    const std::string bad[] = { MapWVisChunk(heights, 321.0f, 1), MapWVisChunk(heights.substr(0, 12)),
                                MapWVisChunk(heights.substr(0, heights.size() - 1)) };
    for (const std::string & chunk : bad) {
        map = Load(WithChunk(MAP_CHUNK_VISDATA, chunk).Bytes());
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(map->visData, nullptr);
        MapDataDestroy(map);
    }
}

TEST_F(MapSmallLoadTest, MissionWithACutListStillLoads) {
    MapWMissionFields mission;
    mission.starts[0] = { { 1, 2, 0, 3 }, { 4, 5, 0, 6 } };
    mission.starts[1] = { { 7, 8, 0, 9 } };
    std::string chunk = MapWMissionChunk(mission);
    chunk.pop_back();
    Map * map = Load(WithChunk(MAP_CHUNK_MISSION, chunk).Bytes());
    ASSERT_NE(map, nullptr);
    PropSet(PROP_SLOT_MAP, map);
    EXPECT_EQ(MapMissionGetStartCount(0), 2u);
    EXPECT_EQ(MapMissionGetStartCount(1), 0u);
    ASSERT_NE(MapMissionGetStart(0, 1), nullptr);
    EXPECT_EQ(MapMissionGetStart(0, 1)->value, 6u);
    // The fixture's end destroys the map in the slot.
}

TEST_F(MapSmallLoadTest, StrippedLocationsAreWidenedByTheBloatAndLoad) {
    MapBytes stripped;
    MapWLocationsHeader(&stripped);
    MapWStrippedLocationSection(&stripped, 1, { { 100, 200, 128, 32768 } });
    stripped.U8(255);
    const std::string bloated = Bloat(WithChunk(MAP_CHUNK_LOCATIONS, stripped.bytes, MAP_STAGE_STRIP).Bytes());
    ASSERT_FALSE(bloated.empty());
    Map * map = Load(bloated);
    ASSERT_NE(map, nullptr);
    ASSERT_NE(map->locations, nullptr);
    ASSERT_EQ(map->locations->kinds[1].Count(), 1u);
    const MapLocation & l = map->locations->kinds[1][0];
    EXPECT_EQ(l.x, 100.0f);
    EXPECT_EQ(l.y, 200.0f);
    EXPECT_FLOAT_EQ(l.value, (float)(32768.0 * 65535.0 / 65536.0));
    EXPECT_FLOAT_EQ(l.angle, 3.14159265f);
    MapDataDestroy(map);

    MapBytes noEnd;
    MapWLocationsHeader(&noEnd);
    MapWStrippedLocationSection(&noEnd, 0, {});
    EXPECT_EQ(Bloat(WithChunk(MAP_CHUNK_LOCATIONS, noEnd.bytes, MAP_STAGE_STRIP).Bytes()), "");
    EXPECT_EQ(m_log.Count(L"Map 'small.map' corrupt chunk 'Locations Stripped Data'"), 1);
}

TEST_F(MapSmallLoadTest, LightsLiveAsLongAsTheMap) {
    const std::string chunk =
        MapWLightChunk({ { 1, 2, 3, 4, 5, { 6, 7, 8 }, 200 }, { 9, 10, 11, 12, 13, { 1, 1, 1 }, 0 } });
    Map * map = Load(WithChunk(MAP_CHUNK_LIGHT, chunk).Bytes());
    ASSERT_NE(map, nullptr);
    ASSERT_NE(map->light, nullptr);
    ASSERT_EQ(map->light->lights.Count(), 2u);
    EXPECT_EQ(map->light->records[0].intensity, 200 * 0.234375f - 30);
    MapDataDestroy(map);

    EXPECT_EQ(Load(WithChunk(MAP_CHUNK_LIGHT, chunk.substr(0, chunk.size() - 1)).Bytes()), nullptr);
    EXPECT_EQ(m_log.Count(L"Map 'small.map' corrupt chunk 'Light Bloated Data'"), 1);
}

TEST_F(MapSmallLoadTest, CollisionIsCopiedByTheBloatAndNotReadByTheLoad) {
    const std::string lines = MapWCollisionChunk({ { { 0, 0, 1 }, { 5, 0, 0 } }, { { 9, 9, 0 } } });
    const std::string bloated = Bloat(WithChunk(MAP_CHUNK_COLLISION, lines, MAP_STAGE_STRIP).Bytes());
    ASSERT_FALSE(bloated.empty());
    EXPECT_EQ(MapWFile::Find(bloated, MapWId(MAP_CHUNK_COLLISION, MAP_STAGE_BLOAT)), lines);
    Map * map = Load(bloated);
    ASSERT_NE(map, nullptr);
    ASSERT_NE(map->collision, nullptr);
    EXPECT_EQ(map->collision->lines.Count(), 0u);
    MapDataDestroy(map);

    EXPECT_EQ(Bloat(WithChunk(MAP_CHUNK_COLLISION, lines.substr(0, lines.size() - 1), MAP_STAGE_STRIP).Bytes()), "");
    EXPECT_EQ(m_log.Count(L"Map 'small.map' corrupt chunk 'Collision Stripped Data'"), 1);
}
