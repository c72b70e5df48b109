// MissionCliForTest: the mission client's test-only interface; only tests, benchmarks, fuzz seams and the module's own definitions include it.
#pragma once

#include "Game/Mission/MissionCli.h"

// TEST SEAM ONLY: the player id the server names on entering a map, set in
// the current context's mission client until its map messages are handled.
void MissionCliSetPlayerIdForTest (u32 playerId);

// TEST SEAM ONLY: the kind of the current map (MISSION_MAP_*), set in the
// current context's mission client until its map messages are handled.
void MissionCliSetMapForTest (u32 mapKind);
