// MapDriverTest: loading, creating, destroying and bloating maps chunk by chunk through the chunk table.
#include "Engine/Map/MapInt.h"
#include "Engine/Map/Path/PathInt.h"
#include "Engine/Map/Terrain/TrnData.h"
#include "MapFileWriter.h"
#include "MapTestFixture.h"

#include <math.h>
#include <string>
#include <vector>

namespace {

class MapDriverTest : public MapTest {
protected:
    Map * Load (const std::string & bytes, MsProgress * progress = nullptr) {
        MsProgress own;
        MsProgressInit(&own, nullptr, nullptr);
        return MapDataLoad(MAP_TYPE_CLIENT, L"driver.map", (unsigned)bytes.size(), bytes.data(),
                           progress ? progress : &own);
    }
    // The Stripped file bloated; "<failed>" when the bloat fails.
    std::string Bloat (const std::string & bytes) {
        MsProgress progress;
        MsProgressInit(&progress, nullptr, nullptr);
        TArray<u8> out;
        if (!MapDataBloat(L"driver.map", (unsigned)bytes.size(), bytes.data(), MAP_TYPE_CLIENT, MAP_STAGE_BLOAT,
                          &progress, &out))
            return "<failed>";
        return std::string((const char *)out.Data(), out.Count());
    }
};

std::vector<float> g_reported;

void Collect (unsigned reserved, void * userData, float fraction) {
    EXPECT_EQ(reserved, 0u);
    EXPECT_EQ(userData, &g_reported);
    g_reported.push_back(fraction);
}

} // namespace

TEST_F(MapDriverTest, ClientMapReportsOneValuePerChunk) {
    MsProgress progress;
    MsProgressInit(&progress, Collect, &g_reported);
    g_reported.clear();
    Map * map = Load(MapWClientFile().Bytes(), &progress);
    ASSERT_NE(map, nullptr);
    // One value per chunk, and the path chunk's seven readers and the
    // terrain import's eleven steps report within their chunks' shares.
    ASSERT_EQ(g_reported.size(), 19u + 7u + 11u);
    unsigned k = 1;
    for (size_t i = 0; i < g_reported.size(); ++i) {
        if (i) {
            EXPECT_LE(g_reported[i - 1], g_reported[i]) << i;
        }
        if (k <= 19 && fabsf(g_reported[i] - k / 19.0f) < 1e-5f)
            ++k;
    }
    EXPECT_EQ(k, 20u);
    EXPECT_FLOAT_EQ(g_reported.back(), 1.0f);
    EXPECT_LE(g_reported.back(), 1.0f);
    EXPECT_EQ(progress.m_tasks.Count(), 1u);
    // Every chunk was there: each one was loaded, none created.
    EXPECT_EQ(Calls(MAP_CALL_LOAD).size(), 19u);
    EXPECT_TRUE(Calls(MAP_CALL_CREATE).empty());
    MapDataDestroy(map);
}

TEST_F(MapDriverTest, NestedTasksShareTheChunksPart) {
    MsProgress progress;
    MsProgressInit(&progress, Collect, &g_reported);
    g_reported.clear();
    MsProgressPush(&progress, 0.5f);
    MsProgressPush(&progress, 0.5f);
    MsProgressSet(&progress, 0.5f);
    MsProgressPop(&progress);
    MsProgressPop(&progress);
    EXPECT_EQ(g_reported, (std::vector<float>{ 0.125f, 0.25f, 0.5f }));
    EXPECT_ASSERTION(MsProgressPop(&progress), "m_tasks.Count() > 1");
    EXPECT_ASSERTION(MsProgressPush(&progress, 1.5f), "cost <= 1.0f");
}

TEST_F(MapDriverTest, AbsentOptionalChunksAreCreated) {
    MapWFile file = MapWClientFile();
    file.Remove(MapWId(MAP_CHUNK_SOUND, 2));
    file.Remove(MapWId(MAP_CHUNK_WATER, 2));
    Map * map = Load(file.Bytes());
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(Calls(MAP_CALL_CREATE), (std::vector<u32>{ MAP_CHUNK_WATER, MAP_CHUNK_SOUND }));
    EXPECT_NE(map->sound, nullptr);
    EXPECT_NE(map->water, nullptr);
    MapDataDestroy(map);
}

TEST_F(MapDriverTest, MissingHeaderFailsTheLoad) {
    MapWFile file = MapWClientFile();
    file.Remove(MapWId(MAP_CHUNK_HEADER, 2));
    EXPECT_EQ(Load(file.Bytes()), nullptr);
    EXPECT_EQ(m_log.Count(L"Map 'driver.map' missing chunk 'Header Bloated Data'"), 1);
    EXPECT_TRUE(Calls(MAP_CALL_LOAD).empty());
}

TEST_F(MapDriverTest, DependenciesAloneStillLoad) {
    MapWFile file = MapWClientFile();
    file.Remove(MapWId(MAP_CHUNK_CUBEMAP, 2));
    file.Put(MapWId(MAP_CHUNK_CUBEMAP, 2, true), MapWDeps({ u"sky.tga" }));
    Map * map = Load(file.Bytes());
    ASSERT_NE(map, nullptr);
    for (const MapCallForTest & call : MapGetCallsForTest())
        if (call.chunk == MAP_CHUNK_CUBEMAP) {
            EXPECT_EQ(call.op, (u32)MAP_CALL_LOAD);
            EXPECT_FALSE(call.hasData);
            EXPECT_TRUE(call.hasDeps);
        }
    EXPECT_NE(map->cubeMap, nullptr);
    MapDataDestroy(map);
}

TEST_F(MapDriverTest, FailedChunkDestroysTheLayersBeforeItLastFirst) {
    MapWFile file = MapWClientFile();
    file.Put(MapWId(MAP_CHUNK_LOCATIONS, 2), MapWLocations(2, false));
    MsProgress progress;
    MsProgressInit(&progress, nullptr, nullptr);
    EXPECT_EQ(Load(file.Bytes(), &progress), nullptr);
    // The tracker is as it was, ready for the next attempt.
    EXPECT_EQ(progress.m_tasks.Count(), 1u);
    EXPECT_EQ(m_log.Count(L"Map 'driver.map' corrupt chunk 'Locations Bloated Data'"), 1);
    // Header, parameters and mission have nothing to free.
    EXPECT_EQ(Calls(MAP_CALL_DESTROY),
              (std::vector<u32>{ MAP_CHUNK_ENVIRONMENT, MAP_CHUNK_PATH, MAP_CHUNK_WATER, MAP_CHUNK_TERRAIN,
                                 MAP_CHUNK_CUBEMAP, MAP_CHUNK_COLLISION, MAP_CHUNK_ZONES, MAP_CHUNK_PROPS }));
}

TEST_F(MapDriverTest, BadDependencyListIsCorrupt) {
    MapWFile file = MapWClientFile();
    file.Put(MapWId(MAP_CHUNK_PROPS, 2, true), MapWDeps({ u"tree" }, 0x29939830, 1, false));
    EXPECT_EQ(Load(file.Bytes()), nullptr);
    EXPECT_EQ(m_log.Count(L"Map 'driver.map' corrupt chunk 'Props Bloated Dependencies'"), 1);
    EXPECT_TRUE(Calls(MAP_CALL_DESTROY).empty());
}

TEST_F(MapDriverTest, NotAMapFile) {
    const std::string bytes[] = { "ffxq\x02", "RIFF\x03xxxx", "ffxq\x09" };
    for (const std::string & b : bytes) {
        EXPECT_EQ(Load(b), nullptr);
        MsProgress progress;
        MsProgressInit(&progress, nullptr, nullptr);
        TArray<u8> out;
        EXPECT_FALSE(MapDataBloat(L"driver.map", (unsigned)b.size(), b.data(), MAP_TYPE_CLIENT, MAP_STAGE_BLOAT,
                                  &progress, &out));
        EXPECT_EQ(out.Count(), 0u);
    }
    EXPECT_EQ(m_log.Count(L"Map 'driver.map' is not a valid riff type"), 6);
}

TEST_F(MapDriverTest, DefaultMapIsCreatedAndDestroyedInReverse) {
    MsProgress progress;
    MsProgressInit(&progress, nullptr, nullptr);
    Map * map = MapDataCreate(MAP_TYPE_CLIENT, MapSize{ MAP_DEFAULT_SIZE, MAP_DEFAULT_SIZE }, &progress);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->params.x0, -3072.0f);
    EXPECT_EQ(map->params.y1, 3072.0f);
    EXPECT_EQ(map->drawFlags, ~0u);
    EXPECT_NE(map->terrain, nullptr);
    EXPECT_NE(map->environment, nullptr);
    EXPECT_EQ(map->visData, nullptr);
    std::vector<u32> created = Calls(MAP_CALL_CREATE);
    EXPECT_EQ(created.size(), 18u);     // every chunk but the Header
    MapDataDestroy(map);
    std::vector<u32> destroyed = Calls(MAP_CALL_DESTROY);
    EXPECT_EQ(destroyed.front(), (u32)MAP_CHUNK_PATHENGINE);
    EXPECT_EQ(destroyed.back(), (u32)MAP_CHUNK_PROPS);
}

TEST_F(MapDriverTest, BloatCopiesChunksWithoutHandlerAndTheirDependencies) {
    MapWFile file = MapWClientFile(1);
    file.Put(MapWId(MAP_CHUNK_WATER, 1), "water bytes \x01\x02");
    file.Put(MapWId(MAP_CHUNK_PROPS, 1, true), MapWDeps({ u"tree.mdl", u"rock.mdl" }, 0x76981124));
    std::string bloated = Bloat(file.Bytes());
    ASSERT_NE(bloated, "<failed>");
    EXPECT_EQ(bloated.substr(0, 5), std::string("ffxq\x03", 5));
    EXPECT_EQ(MapWFile::Find(bloated, MapWId(MAP_CHUNK_WATER, 2)), "water bytes \x01\x02");
    EXPECT_EQ(MapWFile::Find(bloated, MapWId(MAP_CHUNK_PROPS, 2, true)), MapWDeps({ u"tree.mdl", u"rock.mdl" }));
    EXPECT_EQ(MapWFile::Find(bloated, MapWId(MAP_CHUNK_WATER, 1)), "<none>");
    // The bloat state's scratch layers are gone; the result loads.
    Map * map = Load(bloated);
    ASSERT_NE(map, nullptr);
    MapDataDestroy(map);
}

TEST_F(MapDriverTest, BloatOfAbsentOptionalChunkWritesNothing) {
    MapWFile file = MapWClientFile(1);
    file.Remove(MapWId(MAP_CHUNK_SOUND, 1));
    std::string bloated = Bloat(file.Bytes());
    EXPECT_EQ(MapWFile::Find(bloated, MapWId(MAP_CHUNK_SOUND, 2)), "<none>");
    file.Remove(MapWId(MAP_CHUNK_HEADER, 1));
    EXPECT_EQ(Bloat(file.Bytes()), "<failed>");
    EXPECT_EQ(m_log.Count(L"Map 'driver.map' missing chunk 'Header Stripped Data'"), 1);
}

TEST_F(MapDriverTest, BloatOfAMapWithoutZonesKeepsGoing) {
    // The terrain's bloat hands its terrain to the zones of the run, which a
    // map without a Zones chunk does not have.
    MapWFile file = MapWClientFile(1);
    file.Remove(MapWId(MAP_CHUNK_ZONES, 1));
    std::string bloated = Bloat(file.Bytes());
    ASSERT_NE(bloated, "<failed>");
    EXPECT_EQ(MapWFile::Find(bloated, MapWId(MAP_CHUNK_TERRAIN, 2)), TrnWFlatBloated(2, 2));
}

TEST_F(MapDriverTest, PathBloatNeedsTerrainAndProps) {
    MapWFile file = MapWClientFile(1);
    file.Remove(MapWId(MAP_CHUNK_PROPS, 1));
    EXPECT_EQ(Bloat(file.Bytes()), "<failed>");
    EXPECT_EQ(m_log.Count(L"Map 'driver.map' corrupt chunk 'Path Stripped Data'"), 1);
}

TEST_F(MapDriverTest, StrippedPathBloatsIntoALoadablePath) {
    std::string bloated = Bloat(MapWClientFile(1).Bytes());
    ASSERT_NE(bloated, "<failed>");
    Map * map = Load(bloated);
    ASSERT_NE(map, nullptr);
    ASSERT_NE(map->path, nullptr);
    const PathStaticData & data = *map->path->staticData;
    ASSERT_EQ(data.map.Count(), 1u);
    ASSERT_EQ(data.map[0].startPointCount, 1u);
    // The Stripped start point (10, 20) on the path maps' grid of 4.
    EXPECT_EQ(data.map[0].startPoints[0].x, 8.0f);
    EXPECT_EQ(data.map[0].startPoints[0].y, 20.0f);
    EXPECT_GT(data.map[0].trapezoidCount, 0u) << "the ground around the start point is walkable";
    MapDataDestroy(map);
}

TEST_F(MapDriverTest, BadPathChunkFailsTheLoad) {
    // A quick-save sequence, which no map's chunk carries: the map is to be bloated again.
    MapWFile    file = MapWClientFile();
    std::string path = MapWPath(2);
    path[8] = path[9] = path[10] = path[11] = (char)0xFF;
    file.Put(MapWId(MAP_CHUNK_PATH, 2), path);
    EXPECT_EQ(Load(file.Bytes()), nullptr);
    EXPECT_EQ(m_log.Count(L"Path: invalid path chunk: quick-save sequence"), 1);
    EXPECT_EQ(m_log.Count(L"Map 'driver.map' corrupt chunk 'Path Bloated Data'"), 1);
}

TEST_F(MapDriverTest, ReportNamesStageAndKind) {
    MapDataReportChunk(LOG_ERROR, L"x.map", "corrupt", L"Sight", MAP_STAGE_RAW, MAP_KIND_DEPENDENCIES);
    EXPECT_EQ(m_log.Count(L"Map 'x.map' corrupt chunk 'Sight Raw Dependencies'"), 1);
    EXPECT_ASSERTION(MapDataReportChunk(LOG_ERROR, L"x", "corrupt", L"S", MAP_STAGES, 0),
                     "mapStage < arrsize(s_stageText)");
    EXPECT_ASSERTION(MapDataReportChunk(LOG_ERROR, L"x", "corrupt", L"S", 0, MAP_KINDS),
                     "chunkType < arrsize(s_typeText)");
}

// The parameters take rectangles up to 258048 units from the middle; the
// layers hold less. The zones' partition holds fewer than 256 cells of 1536
// units, and a map without a Terrain chunk gets a flat terrain of at most
// 4096 cells of 96: 127 chunks of 3072 units a side load, 128 fail the load
// as a bad map does, and end nothing.
TEST_F(MapDriverTest, RectangleWiderThanTheLayersHoldFailsTheLoad) {
    const u32 guid[4] = {};
    const struct {
        const char * what;
        float        x0, y0, x1, y1;
        bool         loads;
    } cases[] = {
        { "127 chunks by 1", -193536, 0, 196608, 3072, true },
        { "1 chunk by 127", 0, -193536, 3072, 196608, true },
        { "128 chunks by 1", -196608, 0, 196608, 3072, false },
        { "1 chunk by 128", 0, -196608, 3072, 196608, false },
        { "the widest rectangle", -258048, -258048, 258048, 258048, false },
    };
    for (const auto & c : cases) {
        SCOPED_TRACE(c.what);
        MapWFile file;
        file.Put(MapWId(MAP_CHUNK_HEADER, 2), MapWHeader());
        file.Put(MapWId(MAP_CHUNK_PARAMS, 2), MapWParams(c.x0, c.y0, c.x1, c.y1, 3u << 24, guid));
        CTestLogCapture log;
        Map *           map = Load(file.Bytes());
        EXPECT_EQ(map != nullptr, c.loads);
        if (map) {
            ASSERT_NE(map->terrain, nullptr);
            EXPECT_EQ(map->terrain->dims.x, (u32)((c.x1 - c.x0) / 96));
            EXPECT_EQ(map->terrain->dims.y, (u32)((c.y1 - c.y0) / 96));
            MapDataDestroy(map);
            continue;
        }
        EXPECT_EQ(log.Count(L"Map parameters: unusable rectangle"), 1);
        EXPECT_EQ(log.Count(L"Map 'driver.map' corrupt chunk 'Map Parameters Bloated Data'"), 1);
    }
}
