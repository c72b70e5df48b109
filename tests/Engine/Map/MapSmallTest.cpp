// MapSmallTest: the map's small chunks: parameters, mission, locations, light, visibility heights and collision lines.
#include "Engine/Map/MapInt.h"

#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Hash.h"
#include "Base/Rtl/Prop.h"
#include "Engine/Model/Model.h"
#include "MapFileWriter.h"
#include "TestUtil.h"

#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <string>
#include <vector>

namespace MapSmallTest {

static const float kPi = 3.14159265358979f;

static u32 GuidKey (const wchar_t * name) {
    return (StrHashI(name + 1) * 2) ^ StrHashI(name);
}

static u32 FloatBits (float f) {
    u32 w;
    memcpy(&w, &f, 4);
    return w;
}

//============================================================================
// Parameters
//============================================================================
TEST(MapParamsTest, DefaultMapSpansWholeChunksAroundTheOrigin) {
    struct Case {
        MapSize size;
        float   rect[4];
    };
    const Case cases[] = {
        { { 6144, 6144 }, { -3072, -3072, 3072, 3072 } },
        { { 9216, 3072 }, { -3072, 0, 6144, 3072 } },
        { { 3072, 15360 }, { 0, -6144, 3072, 9216 } },
    };
    for (const Case & c : cases) {
        MapParams params;
        memset(&params, 0xCD, sizeof(params));
        ModelSetTextureQuality(0);
        MapParamsInit(&params, c.size);
        EXPECT_EQ(params.x0, c.rect[0]);
        EXPECT_EQ(params.y0, c.rect[1]);
        EXPECT_EQ(params.x1, c.rect[2]);
        EXPECT_EQ(params.y1, c.rect[3]);
        EXPECT_EQ(params.flags, (3u << 24) | 0x20u);
        for (u32 word : params.guid)
            EXPECT_EQ(word, 0u);
        EXPECT_EQ(ModelGetTextureQuality(), 1u);
    }
    ModelSetTextureQuality(0);
}

TEST(MapParamsTest, SizeOfPartChunksIsACallerError) {
    MapParams params;
    EXPECT_ASSERTION(MapParamsInit(&params, MapSize{ 6000, 6144 }), "chunkDims.x * CHUNK_DIMS == dims.x");
    EXPECT_ASSERTION(MapParamsInit(&params, MapSize{ 6144, 3100 }), "chunkDims.y * CHUNK_DIMS == dims.y");
}

TEST(MapParamsTest, FormatLevelSetsTextureQualityAndHighBit) {
    struct Case {
        u32 level;
        u32 flagsIn;
        u32 flagsOut;
        u32 quality;    // after starting from 1
    };
    const Case cases[] = {
        { 0, 0x00000005, 0x01000005, 0 },
        { 1, 0x01000000, 0x01000000, 1 },
        { 2, 0x02000001, 0x02000001, 1 },
        { 3, 0x03000000, 0x03000020, 1 },
        { 7, 0x07000100, 0x07000120, 1 },
    };
    for (const Case & c : cases) {
        MapWParamsFields p;
        p.flags = c.flagsIn;
        std::string chunk = MapWParamsChunk(p);
        ModelSetTextureQuality(1);
        MapParams params = {};
        ASSERT_TRUE(MapParamsImport(&params, L"Map", (unsigned)chunk.size(), chunk.data())) << c.level;
        EXPECT_EQ(params.flags, c.flagsOut) << c.level;
        EXPECT_EQ(ModelGetTextureQuality(), c.quality) << c.level;
    }
    ModelSetTextureQuality(0);
}

TEST(MapParamsTest, GuidWordsAreKeyedByTheFileName) {
    MapWParamsFields p;
    const u32 guid[4] = { 0x01234567, 0x89ABCDEF, 0xDEADBEEF, 0x00000000 };
    memcpy(p.stored, guid, sizeof(guid));
    p.rect[0] = -6144;
    p.rect[3] = 9216;
    std::string chunk = MapWParamsChunk(p);

    const wchar_t * names[] = { L"\x0101\x0203", L"maps\\Kessel.map" };
    MapParams       read[2];
    for (int n = 0; n < 2; ++n) {
        ASSERT_TRUE(MapParamsImport(&read[n], names[n], (unsigned)chunk.size(), chunk.data()));
        const u32 key = GuidKey(names[n]);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(read[n].guid[i], guid[i] ^ key) << n << " " << i;
        EXPECT_EQ(read[n].x0, -6144.0f);
        EXPECT_EQ(read[n].y0, -3072.0f);
        EXPECT_EQ(read[n].x1, 3072.0f);
        EXPECT_EQ(read[n].y1, 9216.0f);
    }
    for (int i = 0; i < 4; ++i)
        EXPECT_NE(read[0].guid[i], read[1].guid[i]);
    // The key tells letters' case apart no more than the hash does.
    MapParams upper;
    ASSERT_TRUE(MapParamsImport(&upper, L"MAPS\\KESSEL.MAP", (unsigned)chunk.size(), chunk.data()));
    EXPECT_EQ(upper.guid[0], read[1].guid[0]);
}

TEST(MapParamsTest, ShortOrForeignChunksFail) {
    std::string good = MapWParamsChunk(MapWParamsFields());
    MapWParamsFields wrongSig;
    wrongSig.signature = 0x5943EEEE;
    MapWParamsFields wrongVersion;
    wrongVersion.version = 3;
    const std::string chunks[] = {
        good.substr(0, 16),        good.substr(0, 40),            good.substr(0, 5),
        MapWParamsChunk(wrongSig), MapWParamsChunk(wrongVersion),
    };
    for (const std::string & chunk : chunks) {
        MapParams params;
        memset(&params, 0x5A, sizeof(params));
        MapParams before = params;
        EXPECT_FALSE(MapParamsImport(&params, L"Map", (unsigned)chunk.size(), chunk.data())) << chunk.size();
        EXPECT_EQ(memcmp(&params, &before, sizeof(params)), 0);
    }
    MapParams params;
    EXPECT_TRUE(MapParamsImport(&params, L"Map", (unsigned)good.size(), good.data()));
    std::string longer = good + std::string(7, '\0');
    EXPECT_TRUE(MapParamsImport(&params, L"Map", (unsigned)longer.size(), longer.data()));
}

TEST(MapParamsTest, RectangleTheMapCannotHoldIsRefused) {
    const float inf = __builtin_inff();
    const float nan = __builtin_nanf("");
    struct Case {
        float rect[4];
        bool  good;
    };
    const Case cases[] = {
        { { -3072, -3072, 3072, 3072 }, true },
        // The agents' cells reach 258048 units from the middle, the layers
        // 127 chunks of 3072 a side.
        { { -193536, -196608, 196608, 193536 }, true },
        { { -196608, -3072, 196608, 3072 }, false },
        { { -3072, -196608, 3072, 196608 }, false },
        { { -258048, -258048, 258048, 258048 }, false },
        { { 0, 0, 3072, 3072 }, true },
        { { 1000, 0, 4072, 3072 }, true },
        { { nan, -3072, 3072, 3072 }, false },
        { { -3072, -3072, inf, 3072 }, false },
        { { -3072, -inf, 3072, 3072 }, false },
        { { 3072, -3072, 3072, 3072 }, false },
        { { 3072, -3072, -3072, 3072 }, false },
        { { -3072, 3072, 3072, 0 }, false },
        { { -3072, -3072, 3000, 3072 }, false },
        { { -3072, -3072, 3072, 3072.5f }, false },
        { { -261120, -3072, 3072, 3072 }, false },
        { { -3072, -3072, 3072, 261120 }, false },
    };
    for (const Case & c : cases) {
        MapWParamsFields p;
        memcpy(p.rect, c.rect, sizeof(p.rect));
        std::string     chunk = MapWParamsChunk(p);
        MapParams       params;
        CTestLogCapture log;
        EXPECT_EQ(MapParamsImport(&params, L"Map", (unsigned)chunk.size(), chunk.data()), c.good)
            << c.rect[0] << " " << c.rect[1] << " " << c.rect[2] << " " << c.rect[3];
        if (!c.good) {
            std::vector<TestLogLine> lines = log.Lines();
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ(lines[0].first, LOG_ERROR);
        }
    }
}

TEST(MapParamsTest, EmptyFileNameIsACallerError) {
    std::string chunk = MapWParamsChunk(MapWParamsFields());
    MapParams   params;
    EXPECT_ASSERTION(MapParamsImport(&params, L"", (unsigned)chunk.size(), chunk.data()), "filename[0]");
}

//============================================================================
// Mission
//============================================================================
static void ExpectStart (const MapStartPoint & s, float x, float y, float angle, u32 value) {
    EXPECT_EQ(s.x, x);
    EXPECT_EQ(s.y, y);
    EXPECT_FLOAT_EQ(s.angle, angle);
    EXPECT_EQ(s.value, value);
}

static MapWMissionFields TwoListMission () {
    MapWMissionFields m;
    m.starts[0] = { { 100, -200, 127, 7 }, { -2147483647 - 1, 5, -127, 0xFFFFFFFF } };
    m.starts[1] = { { 3, 4, 0, 1 }, { 5, 6, 64, 2 }, { 7, 8, -1, 3 } };
    return m;
}

TEST(MapMissionTest, InitGivesOneZeroStartPerTypeAndTheDefaultView) {
    MapMission mission;
    MapMissionInit(&mission);
    for (const TArray<MapStartPoint> & starts : mission.starts) {
        ASSERT_EQ(starts.Count(), 1u);
        ExpectStart(starts[0], 0, 0, 0, 0);
    }
    EXPECT_EQ(mission.viewEye.x, 0.0f);
    EXPECT_EQ(mission.viewEye.y, 0.0f);
    EXPECT_EQ(mission.viewEye.z, -7000.0f);
    EXPECT_EQ(mission.viewTarget.x, 0.0f);
    EXPECT_EQ(mission.viewTarget.y, 1.0f);
    EXPECT_EQ(mission.viewTarget.z, 0.0f);
}

TEST(MapMissionTest, ImportReadsViewStartsAndStoredExtraPoints) {
    MapWMissionFields m = TwoListMission();
    m.extra   = true;
    m.extraPoints = { { FloatBits(1.5f), FloatBits(-2.25f) }, { 0x00000001, 0x7F7FFFFF } };
    std::string chunk = MapWMissionChunk(m);
    MapMission  mission;
    MapMissionInit(&mission);
    ASSERT_TRUE(MapMissionImport(&mission, (unsigned)chunk.size(), chunk.data()));
    EXPECT_EQ(mission.viewEye.x, 1.0f);
    EXPECT_EQ(mission.viewEye.z, -3.0f);
    EXPECT_EQ(mission.viewTarget.y, 5.0f);
    ASSERT_EQ(mission.starts[0].Count(), 2u);
    ExpectStart(mission.starts[0][0], 100, -200, kPi, 7);
    ExpectStart(mission.starts[0][1], -2147483648.0f, 5, -kPi, 0xFFFFFFFF);
    ASSERT_EQ(mission.starts[1].Count(), 3u);
    ExpectStart(mission.starts[1][1], 5, 6, 64 * kPi / 127, 2);
    ExpectStart(mission.starts[1][2], 7, 8, -kPi / 127, 3);
    // Type 2 holds the stored words as floats, bit for bit.
    ASSERT_EQ(mission.starts[2].Count(), 2u);
    ExpectStart(mission.starts[2][0], 1.5f, -2.25f, 0, 0);
    EXPECT_EQ(FloatBits(mission.starts[2][1].x), 0x00000001u);
    EXPECT_EQ(FloatBits(mission.starts[2][1].y), 0x7F7FFFFFu);
}

TEST(MapMissionTest, ListCutShortKeepsTheListsBeforeIt) {
    std::string whole = MapWMissionChunk(TwoListMission());
    // Cut inside type 1's records, inside its count, and just after type 0.
    const size_t type1 = 29 + 2 + 2 * 13;
    const size_t cuts[] = { whole.size() - 1, type1 + 2 + 13, type1 + 1, type1 };
    for (size_t cut : cuts) {
        std::string chunk = whole.substr(0, cut);
        MapMission  mission;
        MapMissionInit(&mission);
        ASSERT_TRUE(MapMissionImport(&mission, (unsigned)chunk.size(), chunk.data())) << cut;
        ASSERT_EQ(mission.starts[0].Count(), 2u) << cut;
        ExpectStart(mission.starts[0][1], -2147483648.0f, 5, -kPi, 0xFFFFFFFF);
        EXPECT_EQ(mission.starts[1].Count(), 0u) << cut;
    }
}

TEST(MapMissionTest, NextListStartsWhereTheRecordsThatDidNotFitWouldHaveBegun) {
    // Type 0 claims 1000 records; the bytes after its count read as type 1.
    MapBytes b;
    b.bytes = MapWMissionChunk(MapWMissionFields()).substr(0, 29);
    b.U16(1000);
    b.U16(1);
    b.U32(11);
    b.U32(12);
    b.U8(0);
    b.U32(13);
    MapMission mission;
    MapMissionInit(&mission);
    ASSERT_TRUE(MapMissionImport(&mission, (unsigned)b.bytes.size(), b.bytes.data()));
    EXPECT_EQ(mission.starts[0].Count(), 0u);
    ASSERT_EQ(mission.starts[1].Count(), 1u);
    ExpectStart(mission.starts[1][0], 11, 12, 0, 13);
}

TEST(MapMissionTest, ZeroOrTooLongExtraCountEndsTheImport) {
    MapWMissionFields zero = TwoListMission();
    zero.extra   = true;
    std::string chunk = MapWMissionChunk(zero);
    MapMission  mission;
    MapMissionInit(&mission);
    ASSERT_TRUE(MapMissionImport(&mission, (unsigned)chunk.size(), chunk.data()));
    EXPECT_EQ(mission.starts[2].Count(), 0u);

    MapWMissionFields cut     = zero;
    cut.extraPoints = { { 1, 2 }, { 3, 4 } };
    chunk           = MapWMissionChunk(cut);
    chunk.pop_back();
    ASSERT_TRUE(MapMissionImport(&mission, (unsigned)chunk.size(), chunk.data()));
    EXPECT_EQ(mission.starts[1].Count(), 3u);
    EXPECT_EQ(mission.starts[2].Count(), 0u);
}

TEST(MapMissionTest, ShortOrForeignChunksFail) {
    MapWMissionFields wrongSig;
    wrongSig.signature = 0x40010021;
    MapWMissionFields wrongVersion;
    wrongVersion.version = 9;
    const std::string chunks[] = { MapWMissionChunk(MapWMissionFields()).substr(0, 28), MapWMissionChunk(wrongSig),
                                   MapWMissionChunk(wrongVersion), std::string() };
    for (const std::string & chunk : chunks) {
        MapMission mission;
        MapMissionInit(&mission);
        EXPECT_FALSE(MapMissionImport(&mission, (unsigned)chunk.size(), chunk.data())) << chunk.size();
        EXPECT_EQ(mission.viewEye.z, -7000.0f);
    }
    std::string views = MapWMissionChunk(MapWMissionFields()).substr(0, 29);
    MapMission  mission;
    MapMissionInit(&mission);
    EXPECT_TRUE(MapMissionImport(&mission, (unsigned)views.size(), views.data()));
    for (const TArray<MapStartPoint> & starts : mission.starts)
        EXPECT_EQ(starts.Count(), 0u);
}

TEST(MapMissionTest, StartAccessorsReadTheCurrentMap) {
    Map         map{};
    std::string chunk = MapWMissionChunk(TwoListMission());
    ASSERT_TRUE(MapMissionImport(&map.mission, (unsigned)chunk.size(), chunk.data()));
    PropSet(PROP_SLOT_MAP, &map);
    EXPECT_EQ(MapMissionGetStartCount(0), 2u);
    EXPECT_EQ(MapMissionGetStartCount(1), 3u);
    EXPECT_EQ(MapMissionGetStartCount(2), 0u);
    const MapStartPoint * start = MapMissionGetStart(1, 2);
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->x, 7.0f);
    EXPECT_EQ(MapMissionGetStart(1, 3), nullptr);
    EXPECT_EQ(MapMissionGetStart(2, 0), nullptr);
    EXPECT_ASSERTION(MapMissionGetStart(3, 0), "type < MAP_MISSION_START_TYPES");
    EXPECT_ASSERTION(MapMissionGetStartCount(3), "type < MAP_MISSION_START_TYPES");
    PropSet(PROP_SLOT_MAP, nullptr);
}

//============================================================================
// Locations
//============================================================================
static std::string StrippedLocations (bool end) {
    MapBytes b;
    MapWLocationsHeader(&b);
    MapWStrippedLocationSection(&b, 1, { { 10.5f, -20, 64, 65535 }, { 1, 2, 255, 0 } });
    MapWStrippedLocationSection(&b, 0, { { -3, 4, 0, 32768 } });
    MapWStrippedLocationSection(&b, 1, { { 5, 6, 128, 1 } });
    if (end)
        b.U8(255);
    return b.bytes;
}

TEST(MapLocationsTest, BloatWidensRecordsAndImportReadsThem) {
    std::string stripped = StrippedLocations(true);
    TArray<u8>  bloated;
    ASSERT_TRUE(MapLocationsBloat((unsigned)stripped.size(), stripped.data(), &bloated));
    // Header, three sections of 5 + 2 + 16 n bytes, the empty end section.
    ASSERT_EQ(bloated.Count(), 8u + (7 + 32) + (7 + 16) + (7 + 16) + 5);
    EXPECT_EQ(memcmp(bloated.Data(), stripped.data(), 8), 0);
    const u8 * end = bloated.Data() + bloated.Count() - 5;
    EXPECT_EQ(end[0], 255);
    EXPECT_EQ(end[1] | end[2] | end[3] | end[4], 0);

    MapLocations * locations = MapLocationsImport(bloated.Count(), bloated.Data());
    ASSERT_NE(locations, nullptr);
    ASSERT_EQ(locations->kinds[0].Count(), 1u);
    ASSERT_EQ(locations->kinds[1].Count(), 3u);
    struct Want {
        u32   kind, index;
        float x, y, value, angle;
    };
    const Want wants[] = {
        { 1, 0, 10.5f, -20, (float)(65535.0 * 65535.0 / 65536.0), 64 * 2 * kPi / 256 },
        { 1, 1, 1, 2, 0, 255 * 2 * kPi / 256 },
        { 0, 0, -3, 4, (float)(32768.0 * 65535.0 / 65536.0), 0 },
        { 1, 2, 5, 6, (float)(65535.0 / 65536.0), kPi },
    };
    for (const Want & w : wants) {
        const MapLocation & l = locations->kinds[w.kind][w.index];
        EXPECT_EQ(l.x, w.x);
        EXPECT_EQ(l.y, w.y);
        EXPECT_FLOAT_EQ(l.value, w.value);
        EXPECT_FLOAT_EQ(l.angle, w.angle);
    }
    MapLocationsFree(locations);
}

TEST(MapLocationsTest, BloatFailsWithoutTheEndOrOnAForeignTag) {
    TArray<u8>  out;
    std::string noEnd = StrippedLocations(false);
    EXPECT_FALSE(MapLocationsBloat((unsigned)noEnd.size(), noEnd.data(), &out));
    MapBytes b;
    MapWLocationsHeader(&b);
    MapWStrippedLocationSection(&b, 2, {});
    b.U8(255);
    out.Clear();
    EXPECT_FALSE(MapLocationsBloat((unsigned)b.bytes.size(), b.bytes.data(), &out));
    std::string cut = StrippedLocations(true).substr(0, 8 + 1 + 2 + 11 + 5);
    out.Clear();
    EXPECT_FALSE(MapLocationsBloat((unsigned)cut.size(), cut.data(), &out));
    out.Clear();
    EXPECT_FALSE(MapLocationsBloat(7, cut.data(), &out));
}

TEST(MapLocationsTest, ImportFailsWithoutTheEndOnAForeignTagOrAShortBody) {
    MapBytes good;
    MapWLocationsHeader(&good);
    MapWBloatedLocationSection(&good, 0, { { 1, 2, 3, 4 } });
    MapWBloatedLocationSection(&good, 1, {});
    MapBytes noEnd = good;
    MapWBloatedLocationEnd(&good);
    MapLocations * locations = MapLocationsImport((unsigned)good.bytes.size(), good.bytes.data());
    ASSERT_NE(locations, nullptr);
    EXPECT_EQ(locations->kinds[0].Count(), 1u);
    EXPECT_EQ(locations->kinds[0][0].angle, 4.0f);
    EXPECT_EQ(locations->kinds[1].Count(), 0u);
    MapLocationsFree(locations);

    MapBytes foreign;
    MapWLocationsHeader(&foreign);
    MapWBloatedLocationSection(&foreign, 2, {});
    MapWBloatedLocationEnd(&foreign);
    MapBytes shortBody;
    MapWLocationsHeader(&shortBody);
    shortBody.U8(0);
    shortBody.U32(2 + 15);
    shortBody.U16(1);
    shortBody.bytes += std::string(15, '\0');
    MapWBloatedLocationEnd(&shortBody);
    MapBytes wrongVersion;
    wrongVersion.U32(0x090923F8);
    wrongVersion.U32(1);
    MapWBloatedLocationEnd(&wrongVersion);
    const std::string bad[] = { noEnd.bytes, foreign.bytes, shortBody.bytes, wrongVersion.bytes,
                                good.bytes.substr(0, good.bytes.size() - 1) };
    for (const std::string & chunk : bad)
        EXPECT_EQ(MapLocationsImport((unsigned)chunk.size(), chunk.data()), nullptr) << chunk.size();
}

//============================================================================
// Light
//============================================================================
TEST(MapLightTest, ImportConvertsLightsAndMakesOneGraphicsLightEach) {
    const std::vector<MapWLightRec> stored = {
        { 1.5f, -2, -300, 10, 0xFFFFFFFF, { 0x10, 0x20, 0x30 }, 0 },
        { 0, 0, 0, 0, 0, { 0, 0, 0 }, 128 },
        { 7, 8, 9, 100, 200, { 0xFF, 0xFE, 0xFD }, 255 },
    };
    std::string chunk = MapWLightChunk(stored);
    MapLight *  light = MapLightCreate();
    EXPECT_EQ(light->records.Count(), 0u);
    ASSERT_TRUE(MapLightImport(light, (unsigned)chunk.size(), chunk.data()));
    ASSERT_EQ(light->records.Count(), 3u);
    ASSERT_EQ(light->lights.Count(), 3u);
    const float intensities[] = { -30.0f, 0.0f, 255 * 0.234375f - 30 };
    for (u32 i = 0; i < 3; ++i) {
        const MapLightRecord & r = light->records[i];
        EXPECT_EQ(r.x, stored[i].x);
        EXPECT_EQ(r.y, stored[i].y);
        EXPECT_EQ(r.z, (float)stored[i].z);
        EXPECT_EQ(r.rangeNear, (float)stored[i].rangeNear);
        EXPECT_EQ(r.rangeFar, (float)stored[i].rangeFar);
        EXPECT_EQ(memcmp(r.color, stored[i].color, 3), 0);
        EXPECT_EQ(r.color[3], 0);
        EXPECT_EQ(r.intensity, intensities[i]);
        EXPECT_NE(HandleGetObject(light->lights[i], GR_LIGHT_KEY), nullptr);
    }
    EXPECT_EQ(light->records[0].rangeFar, 4294967296.0f);
    MapLightFree(light);
}

TEST(MapLightTest, ShortOrForeignChunksFailWithNothingMade) {
    const std::vector<MapWLightRec> two = { { 1, 2, 3, 4, 5, { 1, 2, 3 }, 4 }, { 1, 2, 3, 4, 5, { 1, 2, 3 }, 4 } };
    std::string              full = MapWLightChunk(two);
    std::string              sig  = full;
    sig[0]                        = 'l';
    const std::string bad[] = { full.substr(0, full.size() - 1), MapWLightChunk(two, 3), MapWLightChunk(two, 2, 3), sig,
                                full.substr(0, 6) };
    for (const std::string & chunk : bad) {
        MapLight * light = MapLightCreate();
        EXPECT_FALSE(MapLightImport(light, (unsigned)chunk.size(), chunk.data())) << chunk.size();
        EXPECT_EQ(light->records.Count(), 0u);
        EXPECT_EQ(light->lights.Count(), 0u);
        MapLightFree(light);
    }
    MapLight *  light = MapLightCreate();
    std::string none  = MapWLightChunk({});
    EXPECT_TRUE(MapLightImport(light, (unsigned)none.size(), none.data()));
    MapLightFree(light);
}

//============================================================================
// Visibility heights
//============================================================================
static MapParams ParamsOf (float x0, float y0, float x1, float y1) {
    MapParams params = {};
    params.x0        = x0;
    params.y0        = y0;
    params.x1        = x1;
    params.y1        = y1;
    return params;
}

static std::vector<MapVisHeight> Slots (float height) {
    return std::vector<MapVisHeight>(MAP_VIS_HEIGHT_SLOTS, MapVisHeight{ height, 0x5A5A5A5A });
}

TEST(MapVisDataTest, ImportKeepsTheHeightsOfTheRectanglesChunks) {
    std::vector<uint8_t> codes(256, 3);
    std::vector<MapWVisCell> cells(6);
    cells[4].codes = MapWVisCodes(codes);
    cells[4].base  = -100;
    cells[4].scale = 2;
    for (int i : { 0, 1, 2, 3, 5 })
        cells[i].present = false;
    std::string chunk = MapWVisChunk(MapWVisHeights(cells), 150.0f);
    MapVisData * vis  = MapVisDataImport(ParamsOf(-6144, -3072, 3072, 3072), (unsigned)chunk.size(), chunk.data());
    ASSERT_NE(vis, nullptr);
    EXPECT_EQ(vis->cellsX, 3u);
    EXPECT_EQ(vis->cellsY, 2u);
    EXPECT_EQ(vis->heights.Count(), chunk.size() - 16);
    EXPECT_EQ(MapVisGetObjectAllowance(), 150.0f);

    std::vector<MapVisHeight> slots = Slots(0);
    MapVisDataGetHeights(vis, Coord2u{ 1, 1 }, slots.data());
    for (const MapVisHeight & s : slots) {
        EXPECT_EQ(s.height, -94.0f);
        EXPECT_EQ(s.data, 0x5A5A5A5Au);
    }
    // No heights: the slots stay as they were.
    const Coord2u untouched[] = { { 0, 0 }, { 2, 1 }, { 3, 0 }, { 0, 2 }, { 0xFFFFFFFF, 1 } };
    for (Coord2u cell : untouched) {
        slots = Slots(5);
        MapVisDataGetHeights(vis, cell, slots.data());
        for (const MapVisHeight & s : slots)
            EXPECT_EQ(s.height, 5.0f);
    }
    MapVisDataFree(vis);
}

TEST(MapVisDataTest, CodesLowerSlotsAndRunsRepeatTheirCode) {
    // Slot i gets code i % 4 for the first 64 slots, then a run of 0 over
    // 100 slots, then 9 over the rest.
    std::vector<uint8_t> codes;
    for (int i = 0; i < 64; ++i)
        codes.push_back((uint8_t)(i % 4));
    codes.insert(codes.end(), 100, 0);
    codes.insert(codes.end(), 92, 9);
    std::string coded = MapWVisCodes(codes);
    // The runs are coded as pairs: 0 0 98 and 9 9 90.
    ASSERT_EQ(coded.size(), 64u + 3 + 3);

    std::vector<MapWVisCell> cells(1);
    cells[0].codes    = coded;
    cells[0].base     = 10;
    cells[0].scale    = -1;
    std::string  chunk = MapWVisChunk(MapWVisHeights(cells));
    MapVisData * vis   = MapVisDataImport(ParamsOf(0, 0, 3072, 3072), (unsigned)chunk.size(), chunk.data());
    ASSERT_NE(vis, nullptr);
    std::vector<MapVisHeight> slots = Slots(8.5f);
    for (int i = 0; i < 64; i += 8)
        slots[i].height = 7.0f;    // already higher than code 1 and 2 reach
    MapVisDataGetHeights(vis, Coord2u{ 0, 0 }, slots.data());
    for (int i = 0; i < 256; ++i) {
        float want = i < 64 && i % 8 == 0 ? 7.0f : 8.5f;
        if (i < 64 && i % 4) {
            const float value = 10.0f - (float)(i % 4);
            want              = value < want ? value : want;
        }
        if (i >= 164)
            want = 1.0f;
        EXPECT_EQ(slots[i].height, want) << i;
    }
    MapVisDataFree(vis);
}

TEST(MapVisDataTest, ZeroRunSkipsItsSlots) {
    // 5, then 0 0 r=200: slots 1..202 untouched, then 7 over the rest.
    std::string coded = std::string("\x05\x00\x00", 3) + (char)200;
    coded += std::string("\x07\x07", 2) + (char)51;
    std::vector<MapWVisCell> cells(1);
    cells[0].codes     = coded;
    std::string  chunk = MapWVisChunk(MapWVisHeights(cells));
    MapVisData * vis   = MapVisDataImport(ParamsOf(0, 0, 3072, 3072), (unsigned)chunk.size(), chunk.data());
    ASSERT_NE(vis, nullptr);
    std::vector<MapVisHeight> slots = Slots(100);
    MapVisDataGetHeights(vis, Coord2u{ 0, 0 }, slots.data());
    EXPECT_EQ(slots[0].height, 5.0f);
    for (int i = 1; i < 203; ++i)
        EXPECT_EQ(slots[i].height, 100.0f) << i;
    for (int i = 203; i < 256; ++i)
        EXPECT_EQ(slots[i].height, 7.0f) << i;
    MapVisDataFree(vis);
}

TEST(MapVisDataTest, BadTablesLeaveTheMapWithoutHeights) {
    const MapParams params = ParamsOf(0, 0, 6144, 3072);    // two cells
    std::vector<MapWVisCell> cells(2);
    cells[0].codes = MapWVisCodes(std::vector<uint8_t>(256, 1));
    cells[1].codes = MapWVisCodes(std::vector<uint8_t>(256, 2));
    const std::string heights = MapWVisHeights(cells);
    ASSERT_NE(MapVisDataImport(params, (unsigned)MapWVisChunk(heights).size(), MapWVisChunk(heights).data()), nullptr);

    auto withWord = [&](size_t at, u32 value) {
        std::string changed = heights;
        memcpy(&changed[at], &value, 4);
        return changed;
    };
    std::vector<MapWVisCell> overrun(2);
    overrun[0].codes = std::string("\x01\x01", 2) + (char)255;    // 257 slots
    overrun[1].present = false;
    std::vector<MapWVisCell> shortRun(2);
    shortRun[0].codes   = std::string("\x01\x01", 2) + (char)200;
    shortRun[1].present = false;
    std::vector<MapWVisCell> noCount(2);
    noCount[0].present = false;
    noCount[1].codes   = std::string("\x04\x04", 2);    // a repeat without its count
    std::vector<MapWVisCell> headOnly(2);
    headOnly[0].present = false;
    headOnly[1].codes   = "";

    const std::string bad[] = {
        MapWVisChunk(heights, 200, 1),                                   // version 1
        MapWVisChunk(heights, 200, 0, (int64_t)heights.size() + 1),      // byte count past the chunk
        MapWVisChunk(heights.substr(0, 7)),                              // offset table cut
        MapWVisChunk(withWord(4, (u32)heights.size())),                  // offset at the end
        MapWVisChunk(withWord(0, (u32)heights.size() - 7)),              // base and scale cut
        MapWVisChunk(withWord(0, 0xFFFFFFF0)),                           // offset far outside
        MapWVisChunk(MapWVisHeights(overrun)),
        MapWVisChunk(MapWVisHeights(shortRun)),
        MapWVisChunk(MapWVisHeights(noCount)),
        MapWVisChunk(MapWVisHeights(headOnly)),
        MapWVisChunk(heights).substr(0, 15),
    };
    for (const std::string & chunk : bad) {
        CTestLogCapture log;
        EXPECT_EQ(MapVisDataImport(params, (unsigned)chunk.size(), chunk.data()), nullptr) << &chunk - bad;
    }
    // A cell without heights needs no data at all.
    std::vector<MapWVisCell> none(2);
    none[0].present = none[1].present = false;
    std::string empty = MapWVisChunk(MapWVisHeights(none));
    MapVisData * vis  = MapVisDataImport(params, (unsigned)empty.size(), empty.data());
    ASSERT_NE(vis, nullptr);
    MapVisDataFree(vis);
}

//============================================================================
// Collision
//============================================================================
TEST(MapCollisionTest, ImportParsesLinesIntoPoints) {
    std::string chunk = MapWCollisionChunk({ { { 1, 2, 0 }, { -3, 4, 1 } }, {}, { { 5, 6, 2 } } });
    MapCollision * collision = MapCollisionImport((unsigned)chunk.size(), chunk.data());
    ASSERT_NE(collision, nullptr);
    ASSERT_EQ(collision->lines.Count(), 3u);
    ASSERT_EQ(collision->points.Count(), 3u);
    const MapCollisionLine lines[] = { { 0, 2, 0, 1 }, { 1, 0, 2, 1 }, { 2, 1, 2, 1 } };
    for (u32 i = 0; i < 3; ++i)
        EXPECT_EQ(memcmp(&collision->lines[i], &lines[i], sizeof(lines[i])), 0) << i;
    EXPECT_EQ(collision->points[1].x, -3.0f);
    EXPECT_EQ(collision->points[1].y, 4.0f);
    EXPECT_EQ(collision->points[1].flags, 1u);
    EXPECT_EQ(collision->points[2].flags, 2u);
    MapCollisionFree(collision);

    MapCollision * empty = MapCollisionCreate();
    EXPECT_EQ(empty->lines.Count(), 0u);
    MapCollisionFree(empty);
}

TEST(MapCollisionTest, ShortOrForeignChunksFail) {
    std::string chunk = MapWCollisionChunk({ { { 1, 2, 0 }, { 3, 4, 0 } }, { { 5, 6, 0 } } });
    std::string sig   = chunk;
    sig[0] ^= 1;
    std::string version = chunk;
    version[4]          = 1;
    const std::string bad[] = { chunk.substr(0, chunk.size() - 1), chunk.substr(0, chunk.size() - 10),
                                chunk.substr(0, 8), sig, version };
    for (const std::string & data : bad)
        EXPECT_EQ(MapCollisionImport((unsigned)data.size(), data.data()), nullptr) << data.size();
}

TEST(MapCollisionTest, SegmentsNumberPortalsAndEndEachLine) {
    std::string chunk = MapWCollisionChunk({
        { { 0, 0, 0 }, { 10, 0, 1 }, { 20, 0, 0 }, { 30, 0, 2 }, { 40, 0, 0 } },
        { { 0, 5, 3 }, { 1, 5, 0 } },
        { { 7, 7, 0 } },
    });
    MapCollision * collision = MapCollisionImport((unsigned)chunk.size(), chunk.data());
    ASSERT_NE(collision, nullptr);
    TArray<PathPoint> points;
    TArray<Vec2>      portals;
    points.Add(PathPoint{ 99, 99, 0, 0, 0, 0, 0 });
    MapCollisionAppendSegments(collision, &points, &portals);
    ASSERT_EQ(points.Count(), 1u + 8);
    struct Want {
        float x, y;
        u32   flags;
        i16   portalId;
    };
    const Want wants[] = {
        { 0, 0, 0, 0 },        { 10, 0, 4 | 8, (i16)0x8000 }, { 20, 0, 0, 0 },
        { 30, 0, 4 | 16, (i16)0x8001 }, { 40, 0, 2, 0 },
        { 0, 5, 4 | 8 | 16, (i16)0x8002 }, { 1, 5, 2, 0 },
        { 7, 7, 2, 0 },
    };
    for (u32 i = 0; i < 8; ++i) {
        const PathPoint & p = points[1 + i];
        EXPECT_EQ(p.x, wants[i].x) << i;
        EXPECT_EQ(p.y, wants[i].y) << i;
        EXPECT_EQ(p.z, 0.0f);
        EXPECT_EQ(p.map, 0u);
        EXPECT_EQ(p.flags, wants[i].flags) << i;
        EXPECT_EQ(p.portalId, wants[i].portalId) << i;
        EXPECT_EQ(p.targetMap, 0);
    }
    const Vec2 pairs[] = { { 10, 0 }, { 20, 0 }, { 30, 0 }, { 40, 0 }, { 0, 5 }, { 1, 5 } };
    ASSERT_EQ(portals.Count(), 6u);
    for (u32 i = 0; i < 6; ++i) {
        EXPECT_EQ(portals[i].x, pairs[i].x) << i;
        EXPECT_EQ(portals[i].y, pairs[i].y) << i;
    }
    MapCollisionFree(collision);
}

TEST(MapCollisionTest, PortalOnALastVertexLeavesNoHalfEdge) {
    std::string chunk = MapWCollisionChunk({ { { 0, 0, 0 }, { 10, 0, 1 } }, { { 50, 50, 0 }, { 60, 50, 0 } } });
    MapCollision * collision = MapCollisionImport((unsigned)chunk.size(), chunk.data());
    ASSERT_NE(collision, nullptr);
    TArray<PathPoint> points;
    TArray<Vec2>      portals;
    MapCollisionAppendSegments(collision, &points, &portals);
    ASSERT_EQ(points.Count(), 4u);
    EXPECT_EQ(points[1].flags, 4u | 8 | 2);
    EXPECT_EQ(points[1].portalId, (i16)0x8000);
    EXPECT_EQ(portals.Count(), 0u);
    MapCollisionFree(collision);
}

} // namespace MapSmallTest
