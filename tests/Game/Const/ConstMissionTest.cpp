// ConstMissionTest: the mission, world and map tables: client data, chapters, worlds, world-map tiles, observer and ticket texts.
#include "Game/Const/ConstInt.h"

#include "Base/Rtl/File.h"
#include "Engine/Text/Text.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(ConstMission, ClientDataOfMap248AndTheTableEnd) {
    const u32 expected[31] = { 0,   3,   21,  13,  32768, 167881, 1,   8,   1,   8, 0, 4, 1, 20,   1452, 877,
                               664, 884, 544, 640, 896,   960,    544, 640, 896, 960, 0, 0, 0, 2974, 2975 };
    const ConstMissionClientData * data = ConstMissionGetClientData(248);
    EXPECT_EQ(0, memcmp(data, expected, sizeof(expected)));
    EXPECT_EQ(21u, data->data2);
    EXPECT_EQ(13u, data->mapType);
    EXPECT_EQ(32768u, data->flags);
    EXPECT_EQ(167881u, data->pictureFile);
    EXPECT_EQ(20u - 1, data->partyValues[1] - data->partyValues[0]);
    EXPECT_EQ((u32)MISSIONS, data->successor);
    EXPECT_EQ(664u, data->position[0]);
    EXPECT_EQ(960u, data->rects[1][3]);
    EXPECT_EQ(2975u, data->descText);
    EXPECT_NE(nullptr, ConstMissionGetClientData(MISSIONS - 1));
    EXPECT_ASSERTION(ConstMissionGetClientData(MISSIONS), "index < arrsize(s_missionClientData)");
}

// The windows follow successors and name maps by their texts.
TEST(ConstMission, EverySuccessorIsAMapOrNone) {
    for (unsigned map = 0; map < MISSIONS; ++map) {
        u32 successor = ConstMissionGetClientData(map)->successor;
        EXPECT_TRUE(successor == MISSIONS || (successor > map && successor < MISSIONS)) << map;
    }
}

TEST(ConstMission, ChaptersAndWorldMissions) {
    struct Case {
        unsigned chapter;
        u32      title, name, third;
        u32      maps[3];
        u32      worldCount;
        u32      worlds[3];
    };
    const Case cases[] = {
        { 0, 41844, 2153, 2154, { 248, 315, 280 }, 2, { 3, 0 } },
        { 2, 41846, 40924, 40925, { 194, 317, 416 }, 1, { 2 } },
        { 3, 41847, 40926, 40927, { 449, 498, 514 }, 2, { 4, 5 } },
        { 5, 72577, 72578, 72579, { 877, 877, 877 }, 3, { 0, 2, 4 } },
    };
    for (const Case & c : cases) {
        EXPECT_EQ(c.title, ConstChapterGetTitleText(c.chapter));
        EXPECT_EQ(c.name, ConstChapterGetNameText(c.chapter));
        EXPECT_EQ(c.third, ConstChapterGetData(c.chapter));
        const ConstMissionChapterData * data = ConstMissionGetChapterData(c.chapter);
        EXPECT_EQ(0, memcmp(data->maps, c.maps, sizeof(c.maps))) << c.chapter;
        ASSERT_EQ(c.worldCount, data->worldCount);
        EXPECT_EQ(0, memcmp(data->worlds, c.worlds, c.worldCount * sizeof(u32))) << c.chapter;
    }
    EXPECT_ASSERTION(ConstChapterGetTitleText(CHAPTERS), "chapter < CHAPTERS");
    EXPECT_ASSERTION(ConstMissionGetChapterData(CHAPTERS), "index < arrsize(s_missionChapterData)");

    const u32 worldMaps[CONST_WORLD_MISSIONS] = { 362, 16, 168, 183, 123, 24 };
    for (unsigned index = 0; index < CONST_WORLD_MISSIONS; ++index) {
        u32                 mapId = 0;
        const ConstIdList * list  = ConstMissionGetWorldMission(index, &mapId);
        EXPECT_EQ(worldMaps[index], mapId);
        ASSERT_NE(0u, list->count);
        for (unsigned i = 0; i < list->count; ++i)
            EXPECT_LT(list->ids[i], (u32)MISSIONS);
    }
    u32 mapId = 0;
    EXPECT_ASSERTION(ConstMissionGetWorldMission(CONST_WORLD_MISSIONS, &mapId), "index < arrsize(s_worldMissions)");
}

//============================================================================
// Worlds and their tiles
//============================================================================
TEST(ConstWorld, RecordsAndTheirEnd) {
    const ConstWorldData * world1 = ConstWorldGet(1);
    const u32 expected[12] = { 1, 4, 8, 1, 2, 512, 1, 2, 286, 190, 1536, 1440 };
    EXPECT_EQ(0, memcmp(world1, expected, sizeof(expected)));
    EXPECT_EQ(3072u, ConstWorldGet(6)->height);
    EXPECT_ASSERTION(ConstWorldGet(WORLDS), "index < arrsize(s_worldData)");
}

typedef const wchar_t * (*TileProc)(unsigned world, Coord2u chunk);

// Tiles lie in rows: each is its own file, and the row's next tile the next file.
TEST(ConstWorldMap, TilesInRowOrder) {
    struct Kind {
        TileProc proc;
        u32 ConstWorldData::*cx;
        u32 ConstWorldData::*cy;
    };
    const Kind kinds[] = {
        { ConstWorldMapGetChunkFile, &ConstWorldData::chunkCX, &ConstWorldData::chunkCY },
        { ConstWorldMapGetParchmentFile, &ConstWorldData::parchmentCX, &ConstWorldData::parchmentCY },
        { ConstWorldMapGetSatelliteFile, &ConstWorldData::satelliteCX, &ConstWorldData::satelliteCY },
    };
    std::set<FileId> seen;
    for (const Kind & kind : kinds) {
        for (unsigned world = 0; world < 7; ++world) {
            const ConstWorldData & data  = *ConstWorldGet(world);
            const wchar_t *        first = kind.proc(world, { 0, 0 });
            ASSERT_NE(nullptr, first);
            for (u32 y = 0; y < data.*kind.cy; ++y) {
                for (u32 x = 0; x < data.*kind.cx; ++x) {
                    const wchar_t * path = kind.proc(world, { x, y });
                    EXPECT_EQ(path, first + 3 * (y * (data.*kind.cx) + x)) << world << " " << x << " " << y;
                    FileId          id   = ExtractArchiveFileId(path);
                    EXPECT_NE(0u, id) << world << " " << x << " " << y;
                    EXPECT_TRUE(seen.insert(id).second) << world << " " << x << " " << y;
                }
            }
        }
    }
}

TEST(ConstWorldMap, CornersWorldsWithoutTilesAndBounds) {
    const wchar_t * first = ConstWorldMapGetChunkFile(0, { 0, 0 });
    EXPECT_EQ(first + 3 * 511, ConstWorldMapGetChunkFile(0, { 15, 31 }));
    EXPECT_EQ(first + 3 * 1, ConstWorldMapGetChunkFile(0, { 1, 0 }));
    EXPECT_EQ(first + 3 * 16, ConstWorldMapGetChunkFile(0, { 0, 1 }));
    for (unsigned world : { 7u, 8u }) {
        EXPECT_EQ(nullptr, ConstWorldMapGetChunkFile(world, { 0, 0 }));
        EXPECT_EQ(nullptr, ConstWorldMapGetParchmentFile(world, { 0, 0 }));
        EXPECT_EQ(nullptr, ConstWorldMapGetSatelliteFile(world, { 0, 0 }));
    }
    EXPECT_ASSERTION(ConstWorldMapGetChunkFile(0, { 16, 0 }), "chunk.x < worldData.chunkCX");
    EXPECT_ASSERTION(ConstWorldMapGetChunkFile(0, { 0, 32 }), "chunk.y < worldData.chunkCY");
    EXPECT_ASSERTION(ConstWorldMapGetParchmentFile(1, { 1, 0 }), "chunk.x < worldData.parchmentCX");
    EXPECT_ASSERTION(ConstWorldMapGetSatelliteFile(6, { 0, 4 }), "chunk.y < worldData.satelliteCY");
    EXPECT_ASSERTION(ConstWorldMapGetChunkFile(WORLDS, { 0, 0 }), "world < WORLDS");
    // Worlds without tiles answer before any tile's place is read.
    EXPECT_EQ(nullptr, ConstWorldMapGetChunkFile(8, { 99, 99 }));
}

//============================================================================
// Manifests, observer and ticket texts
//============================================================================
TEST(ConstManifest, TheGroupsAndTheirSizes) {
    const unsigned expected[CONST_MANIFESTS] = { 6, 5640, 109 };
    std::set<u32>  seen;
    for (unsigned manifest = 0; manifest < CONST_MANIFESTS; ++manifest) {
        unsigned    count = 0;
        const u32 * ids   = ConstManifestGet(manifest, &count);
        EXPECT_EQ(expected[manifest], count);
        for (unsigned i = 0; i < count; ++i)
            EXPECT_TRUE(seen.insert(ids[i]).second) << manifest << " " << ids[i];
    }
}

TEST(ConstObserve, StageAndCategoryTexts) {
    struct Case {
        unsigned stage;
        u32      text;
    };
    const Case cases[] = {
        { 0, TEXTSTRS }, { 1, 2684 },  { 13, 2696 }, { 14, 34457 }, { 15, 59961 }, { 19, 59957 }, { 20, 59966 },
        { 24, 59962 },   { 25, TEXTSTRS }, { 99, TEXTSTRS }, { 100, 2697 }, { 101, 2698 }, { 102, 31743 },
        { 103, TEXTSTRS }, { 0xFFFFFFFF, TEXTSTRS },
    };
    for (const Case & c : cases)
        EXPECT_EQ(c.text, ConstObserveGetStageText(c.stage)) << c.stage;
    EXPECT_EQ(2663u, ConstObserveGetCategoryText(0));
    EXPECT_EQ(69104u, ConstObserveGetCategoryText(9));
    EXPECT_ASSERTION(ConstObserveGetCategoryText(CONST_OBSERVE_CATEGORIES), "category < arrsize(s_categoryName)");
}

TEST(ConstTournament, TicketNames) {
    struct Case {
        unsigned type;
        u32      text;
    };
    const Case cases[] = { { 0, 59135 }, { 1, 75506 }, { 2, 81892 }, { 3, 81893 }, { 31, 81921 } };
    for (const Case & c : cases)
        EXPECT_EQ(c.text, ConstTournamentGetTicketName(c.type)) << c.type;
    EXPECT_ASSERTION(ConstTournamentGetTicketName(CONST_TICKET_TYPES), "ticketType < arrsize(s_ticketName)");
}

// Each state's text carries the two numbers as parameters 1 and 2.
TEST(ConstTournament, StateTexts) {
    struct Case {
        u32 state;
        u32 text;
    };
    const Case cases[] = { { 0, 73504 }, { 1, 73499 }, { 2, 73500 }, { 3, 73501 }, { 4, 73497 },
                           { 5, 73496 }, { 0xFFFFFFFF, 73496 } };
    for (const Case & c : cases) {
        std::wstring want = TextBuildParams(c.text, TEXT_PARAM_NUM1, 7u, TEXT_PARAM_NUM1 + 1, 0xFFFFFFFFu, 0);
        EXPECT_EQ(want, ConstTournamentFormatState(c.state, 7, 0xFFFFFFFF)) << c.state;
    }
}

}  // namespace
