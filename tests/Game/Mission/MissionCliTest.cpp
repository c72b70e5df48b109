// MissionCliTest: the mission client's map state, the player's role, the content access words and the game reset.
#include "MissionTestFixture.h"

#include "Game/Const/Const.h"

#include <string>

namespace {

MissionMapEntry Entry (u32 playerId, u32 mapId, u32 kind, u32 observer = 0) {
    return MissionMapEntry{ playerId, mapId, kind, 4, 2, observer };
}

struct MapState {
    u32  map, mapId, home, district, language, playerId;
    bool observer;
    bool operator== (const MapState & o) const {
        return map == o.map && mapId == o.mapId && home == o.home && district == o.district &&
               language == o.language && playerId == o.playerId && observer == o.observer;
    }
};

std::ostream & operator<< (std::ostream & out, const MapState & s) {
    return out << "{kind " << s.map << " map " << s.mapId << " home " << s.home << " district " << s.district
               << " language " << s.language << " player " << s.playerId << " observer " << s.observer << "}";
}

MapState State () {
    return { MissionCliGetMap(),      MissionCliGetMapId(),    MissionCliGetHomeMap(), MissionCliGetDistrict(),
             MissionCliGetDistrictLanguage(), MissionCliGetPlayerId(), MissionCliIsObserver() };
}

const MapState kNoMap = { MISSION_MAPS, MISSIONS, MISSIONS, 0xFFFFFFFF, 18, 0, false };

TEST_F(MissionTest, BeforeAnyMapThereIsNone) {
    EXPECT_EQ(kNoMap, State());
    EXPECT_FALSE(MissionCliGetPlayerFlag1());
    EXPECT_FALSE(MissionCliIsGameMaster());
    EXPECT_STREQ(L"", MissionCliGetPlayerName());
    // The map's data is read only on a map.
    EXPECT_ASSERTION(MissionCliGetMapType(), "index < arrsize(s_missionClientData)");
}

TEST_F(MissionTest, WithoutAMissionClientEveryReaderAnswersNoMap) {
    PropContext * bare = PropContextCreate(PROP_FLAG_NO_CREATE);
    PropContextSet(bare);
    EXPECT_EQ(kNoMap, State());
    EXPECT_EQ(16u, MissionCliConfigGetInt(L"MsgQueueFlushMs", 16));
    PropContextSet(m_context);
    PropContextDestroy(bare);
}

TEST_F(MissionTest, AnObserverEntryKeepsTheHomeMap) {
    MissionCliOnMapEntered(Entry(7, 248, MISSION_MAP_OUTPOST));
    EXPECT_EQ((MapState{ MISSION_MAP_OUTPOST, 248, 248, 4, 2, 7, false }), State());
    EXPECT_EQ(13u, MissionCliGetMapType());
    EXPECT_EQ(3u, MissionCliGetMapDataWord1());

    MissionCliOnMapEntered(Entry(9, 100, MISSION_MAP_GAME, 1));
    EXPECT_EQ((MapState{ MISSION_MAP_GAME, 100, 248, 4, 2, 9, true }), State());

    // Playing again moves home; only the game reset ends observing.
    MissionCliOnMapEntered(Entry(9, 300, MISSION_MAP_GAME));
    EXPECT_EQ((MapState{ MISSION_MAP_GAME, 300, 300, 4, 2, 9, true }), State());
}

TEST_F(MissionTest, EnteringWithTheLoadSetsTheServerTimeAndThePlayerName) {
    const u64 local = TimeGetReal64();
    MissionCliOnMapLoad(Entry(3, 55, MISSION_MAP_GAME), L"Kessa Vane", local + 123456789);
    EXPECT_EQ(55u, MissionCliGetMapId());
    EXPECT_STREQ(L"Kessa Vane", MissionCliGetPlayerName());
    EXPECT_EQ(local + 123456789, MissionCliGetServerTime());
    Advance(1000);
    EXPECT_EQ(local + 123456789 + 1000 * TIME_FILETIME_PER_MS, MissionCliGetServerTime());
    // An earlier server clock is a negative offset.
    MissionCliOnMapLoad(Entry(3, 55, MISSION_MAP_GAME), L"Kessa Vane", TimeGetReal64() - 5);
    EXPECT_EQ(TimeGetReal64() - 5, MissionCliGetServerTime());
}

// Map ids index the mission table; kinds and languages are read as theirs.
TEST_F(MissionTest, AnEntryNoTableHoldsIsRefusedAndTheClientStaysWhereItWas) {
    MissionCliOnMapEntered(Entry(7, 248, MISSION_MAP_OUTPOST));
    const MapState before = State();
    struct Case {
        MissionMapEntry entry;
        const wchar_t * logged;
    };
    const Case cases[] = {
        { { 8, MISSIONS, 1, 5, 2, 0 }, L"MissionCliOnMapEntered (map 877," },
        { { 8, 0xFFFF, 1, 5, 2, 1 }, L"MissionCliOnMapEntered (map 65535," },
        { { 8, 10, MISSION_MAPS, 5, 2, 0 }, L"kind 2," },
        { { 8, 10, 1, 5, 19, 0 }, L"language 19)" },
    };
    for (const Case & c : cases) {
        CTestLogCapture log;
        MissionCliOnMapEntered(c.entry);
        EXPECT_EQ(before, State());
        EXPECT_EQ(1, log.Count(c.logged)) << std::wstring(c.logged);
        CTestLogCapture log420;
        MissionCliOnMapLoad(c.entry, L"Other", 1);
        EXPECT_EQ(before, State());
        EXPECT_STREQ(L"", MissionCliGetPlayerName());
        EXPECT_EQ(1, log420.Count(L"MissionCliOnMapLoad (map")) << std::wstring(c.logged);
    }
    MissionCliOnMapEntered({ 8, MISSIONS - 1, 1, 5, 18, 0 });
    EXPECT_EQ(MISSIONS - 1u, MissionCliGetMapId());
}

TEST_F(MissionTest, PlayerFlagsSetTheToolsAndGameMasterBitsOnly) {
    MissionCliOnMapEntered(Entry(7, 248, MISSION_MAP_GAME, 1));
    struct Case {
        u32  flags;
        bool tools, gameMaster;
    };
    const Case cases[] = { { 0x6, true, true }, { 0x1, false, false }, { 0x2, true, false },
                           { 0x4, false, true }, { 0xF9, false, false } };
    for (const Case & c : cases) {
        g_missionHeard.clear();
        MissionCliOnPlayerFlags(c.flags);
        EXPECT_EQ(c.tools, MissionCliGetPlayerFlag2()) << c.flags;
        EXPECT_EQ(c.gameMaster, MissionCliIsGameMaster()) << c.flags;
        EXPECT_TRUE(MissionCliIsObserver()) << c.flags;
        EXPECT_EQ(std::vector<u32>{ UI_MSG_MISSION_PLAYER_FLAGS }, HeardIds());
    }
    MissionCliContext * context = MissionCliGetContext();
    context->playerFlags |= MISSION_PLAYER_FLAG_CONNECTED;
    MissionCliOnPlayerFlags(0x6);
    EXPECT_EQ(0x2u | 0x4 | 0x8 | 0x10, context->playerFlags);
    EXPECT_TRUE(MissionCliGetPlayerFlag1());
}

TEST_F(MissionTest, DistrictStateWordAndPlayerName) {
    MissionCliOnDistrict(12);
    EXPECT_EQ(12u, MissionCliGetDistrict());
    EXPECT_EQ((std::vector<MissionHeard>{ { UI_MSG_MISSION_DISTRICT, { 12 } } }), g_missionHeard);
    MissionCliOnStateWord(0x55);
    EXPECT_EQ(0x55u, MissionCliGetStateWord());
    MissionCliOnPlayerName(L"A name of more than nineteen units");
    EXPECT_STREQ(L"A name of more than", MissionCliGetPlayerName());
    MissionCliSetCharName(L"Character");
    EXPECT_STREQ(L"Character", MissionCliGetCharName());
}

//============================================================================
// Content access words
//============================================================================
u64 g_accessMask;
u64 g_rightsMask;
unsigned g_region;
unsigned g_homeRegion;
const MissionCliHooks kAccountHooks = {
    nullptr, [] { return g_accessMask; }, [] { return g_rightsMask; }, [] { return g_region; },
    [] { return g_homeRegion; }, nullptr, nullptr, nullptr, nullptr,
};

TEST_F(MissionTest, AccessWordsFromTheAccountsMasks) {
    MissionCliSetHooks(&kAccountHooks);
    struct Case {
        u64 access, rights;
        u32 a, b, c;
    };
    const Case cases[] = {
        { 0x9, 0, 0, 0x3, 0x3 },
        { 0, 0x200000000ull, 0, 0x21, 0x21 },
        { 0, 0, 0, 0, 0 },
        { 0x2, 0, 0, 0x5, 0x5 },
        { 0x24, 0, 0, 0x9, 0x9 },
        { 0x100000, 0, 0x3, 0, 0 },
        { 0x700000, 0x40000, 0x1F, 0, 0 },
        { 0, 0x20000, 0, 0x11, 0x11 },
        { 0, 0x100000000ull, 0, 0, 0x11 },
        { 0x10, 0, 0, 0, 0x5 },
    };
    for (const Case & c : cases) {
        g_accessMask = c.access;
        g_rightsMask = c.rights;
        MissionCliResetAccessCache();
        EXPECT_EQ(c.a | c.b, MissionCliGetAccessBits()) << std::hex << c.access << " " << c.rights;
        EXPECT_EQ(c.b, MissionCliGetAccessBitsB()) << std::hex << c.access << " " << c.rights;
        EXPECT_EQ(c.c, MissionCliGetAccessBitsC()) << std::hex << c.access << " " << c.rights;
    }
}

TEST_F(MissionTest, AccessWordsAreKeptUntilTheCacheIsReset) {
    MissionCliSetHooks(&kAccountHooks);
    g_accessMask = 0x9;
    g_rightsMask = 0;
    EXPECT_EQ(0x3u, MissionCliGetAccessBitsB());
    g_accessMask = 0;
    g_rightsMask = 0x200000000ull;
    EXPECT_EQ(0x3u, MissionCliGetAccessBitsC());
    MissionCliResetAccessCache();
    EXPECT_EQ(0x21u, MissionCliGetAccessBitsB());

    // The server's words stand until the next reset of the cache, and a game reset keeps them.
    MissionCliOnAccessWords(0x7, 0x0, 0x40);
    EXPECT_EQ(std::vector<u32>{ UI_MSG_MISSION_ACCESS_CHANGED }, HeardIds());
    MissionCliContextReset(MissionCliGetContext());
    EXPECT_EQ(0x47u, MissionCliGetAccessBits());
    EXPECT_EQ(0x0u, MissionCliGetAccessBitsC());
}

TEST_F(MissionTest, OpenChatMapsAndRegionClass) {
    MissionCliSetHooks(&kAccountHooks);
    // Maps of the table by their type and flags.
    unsigned type4 = MISSIONS, type6 = MISSIONS, flagged = MISSIONS, closed = MISSIONS;
    for (unsigned map = 0; map < MISSIONS; ++map) {
        const ConstMissionClientData * data = ConstMissionGetClientData(map);
        bool                           flag = (data->flags & CONST_MISSION_FLAG_SKILLS_OPEN_CHAT) != 0;
        if (data->mapType == 4)
            type4 = map;
        else if (data->mapType == 6 && !flag)
            type6 = map;
        else if (flag)
            flagged = map;
        else
            closed = map;
    }
    ASSERT_TRUE(type4 < MISSIONS && type6 < MISSIONS && flagged < MISSIONS && closed < MISSIONS);
    struct Case {
        unsigned map, kind, region;
        bool     open;
    };
    const Case cases[] = {
        { type4, 0, 0, true },  { type6, 1, 0, true },     { type6, 0, 0, false },     { flagged, 1, 0, true },
        { flagged, 0, 0, false }, { closed, 1, 0, false }, { closed, 0, (unsigned)-2, true },
    };
    for (const Case & c : cases) {
        g_region = c.region;
        MissionCliOnMapEntered(Entry(1, c.map, c.kind));
        EXPECT_EQ(c.open, MissionCliIsOpenChatMap()) << c.map << " " << c.kind << " " << c.region;
    }
    for (unsigned region : { 4u, 5u, 6u, 7u }) {
        g_homeRegion = region;
        EXPECT_EQ(region == 5 || region == 6, MissionCliGetRegionClass()) << region;
    }
}

//============================================================================
// The game reset
//============================================================================
TEST_F(MissionTest, AGameResetEmptiesTheMapButKeepsWhatOutlivesAGame) {
    MissionMapKey key = { { 1, 2, 3, 4 } };
    MissionCliSetMapKey(key);
    MissionCliSetCharName(L"Character");
    MissionCliOnConfigInt2(L"MsgQueueFlushMs", 40);
    MissionCliOnMapLoad(Entry(7, 248, MISSION_MAP_GAME), L"Player", TimeGetReal64() + 50);
    MissionCliOnMapEntered(Entry(7, 300, MISSION_MAP_GAME, 1));
    MissionCliOnPlayerFlags(0x6);
    MissionCliOnStateWord(9);
    MissionCliOnClockStart(L"Clock", 0, 0, 0);

    MissionCliContextReset(MissionCliGetContext());
    EXPECT_EQ((MapState{ MISSION_MAPS, MISSIONS, 248, 0xFFFFFFFF, 18, 7, false }), State());
    EXPECT_STREQ(L"", MissionCliGetPlayerName());
    EXPECT_STREQ(L"Character", MissionCliGetCharName());
    EXPECT_EQ(0, memcmp(&key, MissionCliGetRequestedMapKey(), sizeof(key)));
    EXPECT_EQ(40u, MissionCliConfigGetInt(L"MsgQueueFlushMs", 16));
    EXPECT_FALSE(MissionCliIsGameMaster());
    EXPECT_EQ(0u, MissionCliGetStateWord());
    EXPECT_EQ(TimeGetReal64(), MissionCliGetServerTime());
    u32 clock = 1;
    EXPECT_FALSE(MissionCliGetClock(&clock));
    // The clock goes without a word to the windows.
    EXPECT_EQ(std::vector<u32>({ UI_MSG_MISSION_PLAYER_FLAGS, UI_MSG_MISSION_CLOCK_CHANGED }), HeardIds());
}

}  // namespace
