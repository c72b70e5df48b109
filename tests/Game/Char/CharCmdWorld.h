// CharCmdWorld: where the character command tests stand the controlled character: a game map of 0..960 by 0..480 in the current property context.
#pragma once

#include "Engine/Agent/AgentFixture.h"
#include "Engine/Agent/AgentInt.h"
#include "Engine/Map/MapInt.h"
#include "Game/Char/CharCliInt.h"
#include "Game/Mission/MissionCliForTest.h"

#include <gtest/gtest.h>

// The map without paths, the mission client on it as a game map with the
// player's id, and the player's character of the team at (x, y) in both
// worlds, its creation dispatched: the controlled character.
inline void CharCmdWorldCreate (u32 player, AgentId agent, u32 team, float x, float y) {
    const float rect[4] = { 0, 0, 4096, 4096 };
    AgentSetWorldRect(rect);
    MsProgress progress;
    MsProgressInit(&progress, nullptr, nullptr);
    Map * map = MapDataCreate(MAP_TYPE_CLIENT, MapSize{ MAP_DEFAULT_SIZE, MAP_DEFAULT_SIZE }, &progress);
    ASSERT_TRUE(map);
    map->params.x0 = 0.0f;
    map->params.y0 = 0.0f;
    map->params.x1 = 960.0f;
    map->params.y1 = 480.0f;
    PropSet(PROP_SLOT_MAP, map);
    MissionCliSetMapForTest(MISSION_MAP_GAME);
    MissionCliSetPlayerIdForTest(player);
    AgentCreateParams params = AgentFixture::Params(agent, x, y, VD_AGENTDEF_CHAR);
    params.creationWord      = CHAR_CLASS_PLAYER_BASE + player;
    params.teamToken         = team;
    for (unsigned world = 0; world < WORLD_COUNT; ++world) {
        params.world = world;
        ASSERT_NE(AgentCreate(params), nullptr);
    }
    AgNotifyDispatch();
    ASSERT_NE(CharCliGetContext()->playerControlledChar, nullptr);
}

inline void CharCmdWorldDestroy () {
    AgentClear(1);
    if (MapIsCreated())
        MapDestroy();
}
