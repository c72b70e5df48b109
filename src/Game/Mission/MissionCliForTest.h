// MissionCliForTest: the mission client's test-only interface; only tests, benchmarks, fuzz seams and the module's own definitions include it.
#pragma once

#include "Game/Mission/MissionCli.h"

// TEST SEAM ONLY: the player id the server names on entering a map, set in
// the current context's mission client.
void MissionCliSetPlayerIdForTest (u32 playerId);

// TEST SEAM ONLY: the kind of the current map (MISSION_MAP_*), set in the
// current context's mission client.
void MissionCliSetMapForTest (u32 mapKind);

// TEST SEAM ONLY: every broadcast of the mission client, with its message id
// and record, is also handed to the procedure (null: none is).
typedef void (*MissionCliBroadcastProc)(u32 msgId, const void * data);
void MissionCliSetBroadcastForTest (MissionCliBroadcastProc proc);

// TEST SEAM ONLY: every record the mission client sends goes to the
// procedure instead of the game connection (null: to the connection).
typedef void (*MissionCliSendProc)(unsigned bytes, const void * record);
void MissionCliSetSendForTest (MissionCliSendProc proc);
